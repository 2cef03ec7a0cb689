/*
 * Builds grey push buttons and stacks them in a panel. Column::add wraps the caller's action in a
 * check of the owner's life token and hands it to button, whose touch listener runs it on release
 * with the label as argument.
 */
#include "game/core/debug_buttons.hpp"

#include "engine/display/shapes.hpp"
#include "engine/input/input.hpp"

namespace game::debug_buttons {

std::shared_ptr<engine::display::Group> button(const std::string& name, const std::string& label, double x, double y, Action act,
                                               double width) {
  auto b = std::make_shared<engine::display::Group>();
  b->name = name;
  b->x = x;
  b->y = y;
  // The outline keeps rows that overlap (25 apart in the ad networks' panels) apart.
  auto r = std::make_shared<engine::display::Rect>(width, 30, 3);
  r->fill = {0.86f, 0.86f, 0.86f, 1};
  r->stroke = {0.55f, 0.55f, 0.55f, 1};
  r->stroke_width = 1;
  b->insert(r);
  auto t = std::make_shared<engine::display::Text>(label, "native.systemFontBold", 12);
  t->color = {0.12f, 0.12f, 0.12f, 1};
  t->name = "label";
  b->insert(t);
  // Held weakly, so the listener does not keep the label alive; a release after it is gone does
  // nothing.
  std::weak_ptr<engine::display::Text> wt = t;
  b->add_touch_listener([act, wt](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::ended)
      if (auto text = wt.lock()) act(*text);
    return true;
  });
  return b;
}

Column::Column(const std::string& name, double x, double y, std::weak_ptr<int> alive)
    : panel(lib_object::new_object()), alive_(std::move(alive)) {
  panel->name = name;
  panel->x = x;
  panel->y = y;
}

std::shared_ptr<engine::display::Text> Column::add(const std::string& label, Action act) {
  ++count_;
  // The centre at x 75 puts the left edge of a 150 wide button at the panel's origin. Centres go
  // 15, 47, 79: 30 of height and a gap of 2.
  auto b = button(panel->name + "_" + std::to_string(count_), label, 75, 15 + 32.0 * (count_ - 1),
                  [alive = alive_, act = std::move(act)](engine::display::Text& text) {
                    // Checked at the release, not when the button is made, because the owner may
                    // go in between.
                    if (!alive.expired()) act(text);
                  });
  panel->insert(b);
  return std::static_pointer_cast<engine::display::Text>(b->find("label"));
}

}  // namespace game::debug_buttons
