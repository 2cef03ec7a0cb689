/*
 * Gives each listed room that has no scene yet a simple one with a background, a title and a text
 * of the pet's stats. create() builds the display objects, show() opens the HUD and subscribes to
 * "update_interface", and from then on each such event runs refresh(), which rewrites the text
 * from lib_stats. A nonzero listener_ means subscribed; hide() and destroy() give the subscription
 * up, because its callback holds a bare pointer to the scene.
 */
#include "game/rooms/placeholder_room.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

const std::vector<std::string>& room_names() {
  static const std::vector<std::string> names = {"home_livingroom", "home_bedroom", "home_kitchen",
                                                 "home_bathroom",   "home_tolvyland", "home_school"};
  return names;
}

void register_placeholder_rooms(engine::scene::SceneManager& composer) {
  // A name that already has a scene is skipped, so a room registered before this call keeps its
  // own.
  for (const auto& n : room_names())
    if (!composer.has_scene(n)) composer.register_scene(n, [] { return std::make_shared<PlaceholderRoom>(); });
}

void PlaceholderRoom::create(const engine::scene::SceneEvent&) {
  auto& v = *view();
  const auto& screen = globals().rt->screen();
  const double w = screen.content_width();
  // The room's drawn background, over the whole design area (570 by 360) around the centre.
  const std::string kind = name().rfind("home_", 0) == 0 ? name().substr(5) : name();
  // "home_kitchen" loses its first five characters and gives "images/home/stand_in/kitchen.png"; a
  // name without the prefix is used whole.
  auto background = std::make_shared<engine::display::Image>("images/home/stand_in/" + kind + ".png", 570, 360);
  background->name = "background";
  background->x = w / 2;
  background->y = screen.content_height() / 2;
  v.insert(background);
  auto title = std::make_shared<engine::display::Text>(name(), "", 20);
  title->name = "room_name";
  title->color = {0.1f, 0.15f, 0.3f, 1};
  title->x = w / 2;
  title->y = 80;  // below the HUD's top row of buttons
  v.insert(title);
  needs_ = std::make_shared<engine::display::Text>("", "", 12);
  needs_->name = "room_needs";
  needs_->color = {0.1f, 0.1f, 0.1f, 1};
  needs_->align = engine::display::TextAlign::center;
  needs_->wrap_width = w - 20;
  needs_->x = w / 2;
  needs_->y = 140;
  v.insert(needs_);
  onBackButtonPressed = [] { home_lib_interface::onBackButtonPressed(); };
}

// The HUD is called once the room is on show, as every room does: called while the router
// is still changing rooms, it would reopen a carried-over editor that the router then closes.
void PlaceholderRoom::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  home_lib_interface::new_interface({{"current_scene", name()}});
  lib_stats::start_updating(true);
  auto& rt = *globals().rt;
  // The test keeps a repeated show() from subscribing twice, which would also lose the first
  // handle.
  if (!listener_) listener_ = rt.bus().add("update_interface", [this](nlohmann::json&) { refresh(); });
  // The text starts empty, so it is filled now and does not wait for the next event.
  refresh();
}

void PlaceholderRoom::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::did && listener_) {
    globals().rt->bus().remove(listener_);
    listener_ = 0;
  }
}

void PlaceholderRoom::destroy(const engine::scene::SceneEvent&) {
  // Covers a room destroyed before its hide() reached the did phase; the bus would otherwise call
  // into a dead scene.
  if (listener_) globals().rt->bus().remove(listener_);
  listener_ = 0;
}

std::string PlaceholderRoom::needs_text() const { return needs_ ? needs_->text : ""; }

void PlaceholderRoom::refresh() {
  if (!needs_) return;
  // Stats are rounded, not cut: 49.6 shows as 50.
  auto n = [](const char* k) { return std::to_string(int(std::lround(lib_stats::stat(k, true)))); };
  needs_->text = std::string("food ") + n("food") + "  health " + n("health") + "  fun " + n("fun") + "\nsleep " +
                 n("sleep") + "  toilet " + n("wc") + "\nlevel " + n("level") + "  coins " + n("coins") +
                 "  diamonds " + n("diamonds");
}

}  // namespace game::rooms
