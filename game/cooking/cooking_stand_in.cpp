/*
 * Builds a plain screen whose two buttons and back key all end in leave(), which stores the dish
 * only when finished and then switches to home_kitchen. Once the scene is off screen, hide()
 * queues its removal on the main thread.
 */
#include "game/cooking/cooking_stand_in.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace game::cooking {

namespace {
engine::Runtime& rt() { return *globals().rt; }

void add_button(engine::display::Group& view, const std::string& name, const std::string& label, double x, double y,
                std::function<void()> on_release) {
  auto b = std::make_shared<engine::display::Rect>(120, 40, 8);
  b->name = name;
  b->fill = {0.35f, 0.76f, 0.43f, 1};
  b->stroke = {0.2f, 0.125f, 0.094f, 1};
  b->stroke_width = 1.25;
  b->x = x;
  b->y = y;
  // Returns true for every phase, not just the release that runs the callback, so the button
  // claims the whole touch.
  b->add_touch_listener([on_release](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::ended && on_release) on_release();
    return true;
  });
  view.insert(b);
  auto t = std::make_shared<engine::display::Text>(label, "", 16);
  t->name = name + "_label";
  t->x = x;
  t->y = y;
  t->align = engine::display::TextAlign::center;
  view.insert(t);
}
}  // namespace

void CookingStandIn::create(const engine::scene::SceneEvent&) {
  auto& v = *view();
  const double w = rt().screen().content_width(), h = rt().screen().content_height();
  auto bg = std::make_shared<engine::display::Rect>(570, 360);
  bg->name = "background";
  bg->fill = {0.97f, 0.95f, 0.89f, 1};
  bg->x = w / 2;
  bg->y = h / 2;
  v.insert(bg);
  auto title = std::make_shared<engine::display::Text>(name(), "", 20);
  title->name = "title";
  title->color = {0.2f, 0.125f, 0.094f, 1};
  title->align = engine::display::TextAlign::center;
  title->x = w / 2;
  title->y = h / 2 - 60;
  v.insert(title);
  // The buttons live in this scene's view, so they never outlive it.
  auto go = [this](bool finished) { leave(finished); };
  add_button(v, "finish", "finish", w / 2 - 70, h / 2 + 30, [go] { go(true); });
  add_button(v, "button_home", "home", w / 2 + 70, h / 2 + 30, [go] { go(false); });
  onBackButtonPressed = [go] { go(false); };
}

void CookingStandIn::leave(bool finished) {
  // Stored before the switch so the kitchen can find it on entry; leaving unfinished keeps
  // whatever value was there.
  if (finished) lib_stats::set_game_data("cooking_mng", dish_);
  if (auto* c = globals().composer) c->goto_scene("home_kitchen");
}

void CookingStandIn::hide(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did || !globals().composer) return;
  auto* composer = globals().composer;
  const std::string me = name();
  // Removal is deferred, so the lambda captures the composer and a copy of the name instead of
  // this, which may be gone when it runs.
  rt().post_to_main([composer, me] {
    // If the player has come back to this scene before the posted call runs, it is current again
    // and must stay.
    if (composer->current_name() != me) composer->remove_scene(me);
  });
}

void register_cooking_stand_ins(engine::scene::SceneManager& composer) {
  for (const auto& [scene, dish] : std::vector<std::pair<std::string, std::string>>{
           {"cooking_pancakes", "pancake"}, {"cooking_pie", "pie"}, {"cooking_pizza", "pizza"}}) {
    if (composer.has_scene(scene)) continue;
    // The factory outlives this loop and its temporary vector, so it captures its own copy of the
    // dish name.
    const std::string d = dish;
    composer.register_scene(scene, [d] { return std::make_shared<CookingStandIn>(d); });
  }
}

}  // namespace game::cooking
