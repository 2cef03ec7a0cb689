#pragma once
// The disco's dance panel: two columns of five buttons at the screen's sides (eight moves, the
// dancers switch and a whistle) and a queue of at most 20 moves shown as a pile of icons at the
// bottom centre. Queued moves play one after another, two seconds each; the owner hears which
// move starts, the switch, the whistle and when the queue has run empty.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/lib_object.hpp"

namespace game::disco_panel {

using Json = nlohmann::json;

// One row of the button table.
struct DanceButton {
  int id = 0;
  std::string name, kind, image_off, image_on, button_type;
  double width = 60, height = 60;
  bool dj = false;
};
const std::vector<DanceButton>& dance_buttons();
const DanceButton* dance_button(int id);

class MoveIcon : public lib_object::LibObject {
 public:
  MoveIcon(const DanceButton& row);
  int id;
  std::string kind;
  bool is_fading = false;
  void move_to(double x, double y, std::function<void()> on_arrival = nullptr, double time = 250);
  void fade_out(double time = 1000, std::function<void()> on_end = nullptr);
  void turn_on(bool on);
};
using MoveIconPtr = std::shared_ptr<MoveIcon>;

struct PanelParams {
  double x = 0, y = 0;
  engine::display::Group* group = nullptr;
  // id and object: the switch (id 1), the whistle, a move that starts; none when the queue ran empty.
  std::function<void(std::optional<int> id, const engine::display::NodePtr& object)> callback;
  std::function<bool(const engine::TouchEvent&)> condition;
  std::function<void(const engine::TouchEvent&)> touch_callback;
};

class DancePanel;
using DancePanelPtr = std::shared_ptr<DancePanel>;

class DancePanel : public lib_object::LibObject {
 public:
  explicit DancePanel(PanelParams p);
  std::vector<std::string> queue;
  int moves_cnt = 0;
  bool enabled = false;
  double W = 0, H = 0;

  void display_move(std::optional<int> id, const engine::display::NodePtr& button);
  void shift();
  void check_move();
  void enable(bool on);
  void reset(bool keep);
  void destroy() override;
  // Where queue slot k (1 for the oldest) lies.
  std::pair<double, double> slot(std::size_t k) const;
  void press(int id, const engine::TouchEvent& e);

 private:
  friend DancePanelPtr new_dance_panel(PanelParams p);
  void build();
  void lay_out();
  PanelParams p_;
  bool queue_alive_ = false;
};

DancePanelPtr new_dance_panel(PanelParams p);

}  // namespace game::disco_panel
