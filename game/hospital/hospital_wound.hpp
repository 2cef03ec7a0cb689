#pragma once
// The wound game (`hospital_wound`): the wound seen through a magnifying glass on a disc of the
// pet's fur, treated with five tools in a fixed order: the shaver takes the fur off, the spray
// takes the red glow away, the aloe balm is rubbed on, the tool box opens a shelf of ten
// plasters, and a plaster of the player's colour dragged onto the wound ends the treatment.
// Every hand tool can be held and moved in any step; out of its step it changes nothing but
// makes the right tool bounce. The values are the "wound" section of
// assets/data/hospital/treatment_rooms.json.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/sprite.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/hospital/hospital_overlay.hpp"

namespace game::hospital {

// A tool of the wound game (the shaver, the spray, the balm and the tool box).
class WoundTool : public lib_object::LibObject {
 public:
  std::string type;
  double rest_x = 0, rest_y = 0;
  bool rest_known = false;
  double grab_dx = 0, grab_dy = 0;
  int touch_id = -1;
  bool held = false;
  NodePtr shadow;
  std::optional<int> count;  // made at the first touch within the tool's own step
  int goal = 0;
  bool active = false, is_done = false;  // the spray
  std::optional<double> last_bounce;
  // Held, flying home or bouncing.
  bool moving() const;
};
using WoundToolPtr = std::shared_ptr<WoundTool>;

// A plaster: base, shine and shade, in the shelf's list or draggable.
class Plaster : public lib_object::LibObject {
 public:
  enum class State { waiting, held, flying, applied };
  int id = 0;
  State state = State::waiting;
  int touch_id = -1;
};
using PlasterPtr = std::shared_ptr<Plaster>;

// The plaster shelf: the board and the scrolled list of ten plasters.
class PlasterShelf : public lib_object::LibObject {
 public:
  bool inside = false;
  std::shared_ptr<engine::widgets::ScrollView> list;
  std::array<PlasterPtr, 10> list_plasters;
};

class WoundGame : public OverlayGame {
 public:
  std::string current_step;  // "shaver", "spray", "balm", "tool_box", "plaster", "finished"
  int chosen_plaster = 0;    // 1..10 once a plaster is on the wound
  int tool_channel = 0, cut_channel = 0;
  WoundToolPtr shaver, spray, balm, tool_box;
  std::shared_ptr<lib_object::LibObject> wound;
  std::shared_ptr<PlasterShelf> shelf;
  std::array<PlasterPtr, 10> plasters;  // the draggable twins
  std::shared_ptr<engine::display::Sprite> blades;
  bool box_open = false;

  void init_particles() override;
  void build() override;
  void start() override;
  void on_destroy() override;

  // The row of the backdrop table for the pet's fur (11 and none are row 1).
  static Json fur_row(const Json* color);
  // The colour of plaster n (1..10) in the display's 0-to-1 form.
  static std::array<double, 3> plaster_color(int n);

  void add_wound();
  WoundToolPtr add_shaver_tool(double x, double y);
  WoundToolPtr add_spray_tool(double x, double y);
  WoundToolPtr add_balm_tool(double x, double y);
  WoundToolPtr add_tool_box(double x, double y);
  std::shared_ptr<PlasterShelf> add_shelf();
  // The tools' rest places from the view.
  void lay_out_tools();

  // The tool of the current step, or none.
  WoundToolPtr step_tool() const;
  void show_hint(const std::string& type);
  void set_step(const std::string& step);

  bool tool_touch(WoundTool& t, const engine::TouchEvent& e);
  bool box_touch(const engine::TouchEvent& e);
  bool list_plaster_touch(Plaster& p, const engine::TouchEvent& e);
  bool plaster_touch(Plaster& p, const engine::TouchEvent& e);
  void stop_spray();
  void stop_balm();
  void come_in();
  void get_out();

 private:
  void pick_up_tool(WoundTool& t, const engine::TouchEvent& e);
  void put_back_tool(WoundTool& t);
  void bounce_tool(WoundTool& t);
  void schedule_hint(double delay);
  void shaver_move(WoundTool& t);
  void spray_move(WoundTool& t);
  void balm_move(WoundTool& t);
  void bar_for(WoundTool& t);
  void stop_loop(int& channel);
  bool hint_made_ = false;
};

}  // namespace game::hospital
