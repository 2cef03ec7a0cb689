#pragma once
// Tools for the game's authors while they build and tune screens and data: dragging an
// object to read its coordinates, outlines from point lists, data exporters (JSON only)
// and timer listings. They exist in debug builds only; in release builds every one does
// nothing and answers empty.
#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"

namespace game::dev_aids {

using Json = nlohmann::json;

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

// The coordinate texts of the last dragged object.
struct CoordTexts {
  std::shared_ptr<engine::display::Node> coord_name, coord_x, coord_y;
};
CoordTexts& coord_texts();

}  // namespace game::dev_aids
