#pragma once
// Tools for the game's authors while they build and tune screens and data: dragging an
// object to read its coordinates, outlines from point lists, data exporters (JSON only)
// and timer listings. They exist in debug builds only; in release builds every one does
// nothing and answers empty.
#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/build_info.hpp"

namespace game::dev_aids {

using Json = nlohmann::json;

using game::k_debug_build;

// Makes the object draggable, printing its coordinates (setting `debug` only).
void show_coords(const std::shared_ptr<engine::display::Node>& object, double offset_x = 0, double offset_y = 0);
// A line through the points of a flat list x1, y1, x2, y2, ...; none for fewer than two points.
std::shared_ptr<engine::display::Line> draw_outline(const std::vector<double>& flat);
struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
std::vector<double> polygon2outline(const std::vector<Point>& points);
std::vector<Point> outline2polygon(const std::vector<double>& flat);
// A table as indented JSON text: the prefix, "{" and a line break, one entry per line with
// four more blanks of indent, "}" and a line break; compact writes no breaks or indent.
// Something that is not a table answers the prefix unchanged (logged).
std::string table_2_kel(const Json& table, const std::string& indent = "", const std::string& prefix = "",
                        bool compact = false);
// Reads the resource file name + ".json" and writes its JSON text as output + ".json" under
// the folder of the resource folder (the documents folder when that cannot be written).
bool json_2_kel(const std::string& name, const std::string& output = "", const std::string& folder = "");
// The pending timers: their count, and every one with its fields.
std::string print_timers();
std::string list_timers();

// A coordinate grid over the visible area (at most 100 lines each way), labelled.
std::shared_ptr<engine::display::Group> grid(double step_x = 20, double step_y = 20);
// The outline of a 480 by 320 rectangle centred on the content.
std::shared_ptr<engine::display::Rect> safe_frame();
// A placeholder banner at the top of the visible area while the settings `simulateAds` and
// `showAds` are on; the previous one goes first.
void simulateAds(engine::display::Node::TouchListener touch = nullptr, bool plain = false);
void removeSimulateAds();
// Memory readings: the process's resident memory in MB and the texture memory reported by
// `texture_bytes` (0 without it), with their highs; printed and answered.
std::string memUsage(const std::string& prefix = "");
void monitorMem(bool stop = false);
// Removes the memory overlay; unless hide, builds it again. The cheat panel passes
// `mem_running`, so each call toggles it.
void displayMemUsage(bool hide);
// Records a shape by taps anywhere on the screen: options {color, terminal, filename} and
// the group the points are taken in.
void create_polygon(const Json& options = Json::object(), std::shared_ptr<engine::display::Group> group = nullptr);
// Splits a skeleton JSON file of the resource folder into one JSON file per clip and a clip
// list (documents folder, or under the folder's "animations/" of the resource folder with
// the as-module flag); with a skeleton output name, also the skeleton without its clips.
bool skeleton_export_animations(const std::string& skeleton_file, const std::string& skeleton_output = "",
                                const std::string& prefix = "", bool as_module = false,
                                const std::string& folder = "");

// An almost invisible strip across the top of the visible area, 50 tall; each touch that
// begins on it saves the screen (mode 1), the current scene's view (2) or the whole stage (3)
// as "shots_android_<n>.jpg" in the documents folder through `save_screen`.
std::shared_ptr<engine::display::Rect> screenshotButton(int mode = 1);

struct State {
  std::shared_ptr<engine::display::Node> ad;
  bool mem_running = false;
  std::shared_ptr<engine::display::Group> mem_group;
  double mem_high = 0, mem_low = 100, tex_high = 0, tex_low = 100;
  std::uint64_t mem_stage = 0, monitor_stage = 0;
  std::function<double()> texture_bytes;
  int screenshot_counter = 1;
  // Installed by whoever owns the renderer: writes the picture of that mode to the path.
  std::function<bool(const std::string& path, int mode)> save_screen;
};
State& state();

// The coordinate texts of the last dragged object.
struct CoordTexts {
  std::shared_ptr<engine::display::Node> coord_name, coord_x, coord_y;
};
CoordTexts& coord_texts();

}  // namespace game::dev_aids
