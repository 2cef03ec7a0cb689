#pragma once
// Interface parts of the older screens: a panel of buttons and toggles, a test scene, a
// full-screen touch target, a step-by-step image display, a scrolling side menu and a masked
// progress bar.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/widgets/scroll_view.hpp"
#include "game/core/lib_object.hpp"

namespace game::lib_items {

using Json = nlohmann::json;
using engine::display::Node;
using engine::display::NodePtr;

// What a panel's or a step display's control tells its callback: "toggle" (a toggle
// changed), or a button's "began", "moved", "ended", "cancelled".
struct ItemEvent {
  std::string phase;
  Node* target = nullptr;
};
using ItemCallback = std::function<void(const ItemEvent&)>;

class Panel : public lib_object::LibObject {
 public:
  // Turns every toggle off, without callbacks, except the one under the key.
  void clear_toggle(const std::string& keep);
};
// Definitions by key: {toggle, image_on, image_off, width, height, x, y, id}. None without them.
std::shared_ptr<Panel> new_interface(const Json& defs, ItemCallback callback);

lib_object::ObjectPtr new_scene();
// An invisible rectangle as large as the visible screen that still takes touches.
std::shared_ptr<engine::display::Rect> new_eyes_target();

class StepsDisplay : public lib_object::LibObject {
 public:
  int current_step = 0;
  int total_steps = 0;
  void next(std::function<void()> callback = nullptr, bool finish = false);
  void hide(std::function<void()> callback = nullptr);
  void show(std::function<void()> callback = nullptr);

 private:
  NodePtr step(int n);
  void come_in(int n, bool finish, std::function<void()> callback);
  void pop_out(int n, std::function<void()> then);
};
// Steps: [{image_on, image_off, width, height, name, id}, ...]. None without them.
std::shared_ptr<StepsDisplay> new_steps_display(const Json& defs, ItemCallback callback);

struct SideMenuOptions {
  Json items = Json::array();  // [{menu: {image, width, height}, out_image}, ...]
  double spacing = 0;
  std::optional<double> scroll_distance;
  std::function<void(const engine::widgets::ScrollEvent&)> scroll_callback;
  std::function<void()> button_callback;
  std::function<void(Node& entry)> began_callback;
  std::function<void(const engine::TouchEvent&)> pullout_callback;
  std::function<void(Node& entry)> ended_callback;
};

class SideMenu : public lib_object::LibObject {
 public:
  SideMenuOptions options;
  bool enabled = false;
  double top_limit = 0, bottom_limit = 0;
  double scroll_distance = 60;
  std::shared_ptr<engine::widgets::ScrollView> list;
  void show(bool on, std::function<void()> callback = nullptr, bool instant = false);
  void enable(bool on) { enabled = on; }
  void load_items();
  bool touch(Node& entry, const engine::TouchEvent& e);
  // Scrolls by scroll_distance: direction 1 up (the up arrow), -1 down, within the limits.
  void scroll_by(double direction);

 private:
  std::set<int> let_go_;  // touches handed on by a pull-out or a scroll
};
std::shared_ptr<SideMenu> new_side_menu(SideMenuOptions o);

struct SetOptions {
  bool no_transition = false;
  double time = 200;
  std::function<void()> callback;
};

class ProgressBar : public lib_object::LibObject {
 public:
  static constexpr double pos_min = 7, pos_max = 174;
  double value = 0;
  bool is_active = false;
  NodePtr fill;
  void set(double v = 0, SetOptions o = {});
  void reset();
  void stop();
  void show(bool on);
};
std::shared_ptr<ProgressBar> new_progress_bar();

// The controls' shared engine context (runtime, tweens, touch focus).
engine::widgets::Context widget_context();

}  // namespace game::lib_items
