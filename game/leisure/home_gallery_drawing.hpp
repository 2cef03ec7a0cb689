#pragma once
// The drawing overlay "home_gallery_drawing" and its board: an easel with a 270 by 270 canvas
// in front of a dimmed landscape with drifting clouds, the tools at the left (pencil, rubber,
// marker, three pattern brushes, undo, clear, the size slider), the colours or the stickers at
// the right and the exit button at the top left. The canvas is three render surfaces: the
// picture being saved, the baked picture and the last five undo steps.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/containers.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"
#include "game/leisure/gallery_files.hpp"

namespace game::home_gallery_drawing {

using Json = nlohmann::json;
using engine::display::NodePtr;
using engine::display::SnapshotPtr;

struct Pt {
  double x = 0, y = 0;
};

// The gallery's table (data/leisure/gallery.json), a colour of it, the documents folder, and an
// image made, placed, named and put into a parent.
const Json& def();
engine::display::Color rgb(const Json& c);
std::filesystem::path docs();
std::shared_ptr<engine::display::Image> image(const std::string& file, double w, double h, engine::display::Group* parent,
                                              double x = 0, double y = 0, const std::string& name = "");

// hsv_to_rgb: hue in degrees, saturation and value 0..1; red, green, blue, opacity 0..1.
std::array<double, 4> hsv_to_rgb(double h, double s, double v);
// The brush size for a slider value 0..100: pencil, rubber and marker 2..35, patterns 15..82.
int brush_size(int tool, int slider);

class Board : public lib_object::LibObject {
 public:
  explicit Board(int slot);
  static std::shared_ptr<Board> make(int slot);

  void create_board();
  void destroy() override;

  // ---- canvas ----
  void update_snapshot(int limit = 5, bool discard = false);
  void on_reset_scene();
  void commit_base_picture();
  void apply_pending_clear();
  void finish_stroke();
  void undo_step();
  void clear_pressed();
  int undo_steps() const;

  // ---- strokes ----
  bool touch(const engine::TouchEvent& e);
  void draw_line();

  // ---- controls ----
  void select_tool(int mode);
  void select_colour(int n);
  void set_slider(int value);
  void update_brush();
  void switch_colors_stickers();

  // ---- files ----
  void reset_scene();
  void save_temp_snapshot(bool keep_previous);
  // True when a new picture was written.
  bool save();
  void exit_pressed();

  // State.
  int id = 1;
  int colour = 27;
  int tool = 1;
  int slider = 50;
  double size = 19;
  bool drawing = false;
  bool changed = false;
  bool pending_clear = false;
  bool eraser_undo = false;
  bool isPressed = false;
  bool stickers_shown = false;
  double last_touch_x = 0, last_touch_y = 0;
  double hue = 0;
  gallery_files::SnapshotList files;
  int temp_counter = 0;
  std::optional<int> newest_temp, previous_temp;

  SnapshotPtr saving_snapshot, final_snapshot, drawing_snapshot, stroke;
  NodePtr snapshot_bg, base_picture, catcher, undo_on, clear_on, preview, preview_rim;
  std::vector<Pt> points, trail;
  std::vector<std::vector<double>> grid;  // 300 by 300 stamp sizes
  bool catcher_focus = false;
  int catcher_touch = -1;
  std::function<void()> on_leave;  // hides the overlay

 private:
  void build_landscape();
  void load_clouds();
  void build_easel();
  void add_tools();
  void add_undo_button(double x, double y);
  void add_clear_button(double x, double y);
  void add_slider(double x, double y);
  void add_color_pallete();
  void add_stickers_pallete();
  void draw_stroke(engine::display::Snapshot& target);
  void draw_pattern(engine::display::Snapshot& target);
  NodePtr make_base_picture();
  // Takes the newest or the oldest undo step out of drawing_snapshot.
  NodePtr take_step(bool newest);
  bool write_layer_png(const std::string& name);
  void sticker_dropped(const NodePtr& copy);
  double left_column() const;
  double right_column() const;
  std::vector<std::string> clouds;
  double clouds_speed_factor = 0.5;
  std::uint64_t cloud_mover = 0;
  NodePtr colours_panel, stickers_panel, colours_on, stickers_on;
  std::shared_ptr<engine::display::Group> slider_widget;
};

using BoardPtr = std::shared_ptr<Board>;

// The scene under the overlay, told when the overlay starts to hide.
class DrawingParent {
 public:
  virtual ~DrawingParent() = default;
  virtual void back_from_drawing() = 0;
};

class DrawingScene : public GameScene {
 public:
  void create(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;
  void DrawingBackButton();
  BoardPtr board;

 private:
  std::uint64_t back_listener_ = 0, app_listener_ = 0;
  engine::scene::Scene* parent_ = nullptr;
};

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::home_gallery_drawing
