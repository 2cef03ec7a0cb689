/*
 * Runs the shared life of a leisure scene: open_room assembles the room and its callbacks, show
 * and hide switch the HUD over by phase, and the rest answers input. The `loaded` flag ties these
 * together: show sets it once the HUD is ready, hide clears it in the will phase, and back_key
 * does nothing without it. The room's own callbacks refer to it weakly.
 */
#include "game/leisure/leisure_room.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/door.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/state/lib_stats.hpp"

namespace game::leisure_room {

namespace inv = home_lib_inventory;

void LeisureRoom::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did || !room) return;
  // Must precede set_interface, which does nothing while there is no HUD.
  home_lib_interface::new_interface(nlohmann::json{{"current_scene", scene_name()}});
  on_show();
  set_interface(true);
  loaded = true;
  room->on_scene_show();
  // Strips a leading "home_" so the friend prefix does not double it: "home_gym" gives "gym",
  // logged as "friend_home_gym" in friend mode and as plain "home_gym" otherwise.
  const std::string kind = scene_name().rfind("home_", 0) == 0 ? scene_name().substr(5) : scene_name();
  utils::logScreen(room->friend_mode ? "friend_home_" + kind : scene_name());
}

void LeisureRoom::hide(const engine::scene::SceneEvent& e) {
  if (room) room->on_scene_hide(e.phase);
  // Leaving starts here, so back presses stop counting at once; the arrows return only in the
  // later phase.
  if (e.phase == engine::scene::Phase::will) {
    loaded = false;
    return;
  }
  set_interface(false);
  on_hidden();
  RoomScene::hide(e);
}

void LeisureRoom::edit(bool on) {
  if (!room) return;
  if (on)
    if (auto door = std::dynamic_pointer_cast<inv::Door>(room->items[door_key()]); door && door->opened) door->open(false);
  room->edit(on, {});
}

void LeisureRoom::set_interface(bool on) {
  auto& hud = home_lib_interface::main_interface();
  if (!hud) return;
  for (const char* b : {"button_next", "button_prev"})
    if (auto it = hud->items.find(b); it != hud->items.end()) it->second->is_visible = !on;
}

void LeisureRoom::back_key() {
  if (!loaded) return;
  // Cleared during the call so that a nested back press is ignored. The handler's result then
  // decides: after false, further presses are dropped until show runs again.
  loaded = false;
  loaded = home_lib_interface::onBackButtonPressed();
}

void LeisureRoom::open_room(std::function<void()> built, std::function<void()> ending, std::function<void()> placed) {
  auto frame = new_room_frame(1);
  room = inv::new_room(params_);
  room->friend_mode = lib_stats::state().friend_mode;
  room->create = [this, built] {
    build(*room);
    cache_still_layers();
    room->on_create();
    if (built) built();
  };
  // Weak, because a shared pointer captured in the room's own callback would keep the room alive
  // forever.
  std::weak_ptr<engine::display::Node> wr = room;
  room->on_destroy = [wr, ending] {
    auto r = std::static_pointer_cast<inv::Room>(wr.lock());
    if (!r) return;
    if (ending) ending();
    r->super_on_destroy();
  };
  room->on_set_dirty = [](const nlohmann::json&) {};
  room->create();
  const auto& screen = rt().screen();
  // Shifts the room half a screen left and up: a content width of 480 gives x = -240.
  room->x = -screen.content_width() / 2;
  room->y = -screen.content_height() / 2;
  frame->insert(room);
  if (placed) placed();
  lib_stats::wake_up_character();
  add_scene_char(!home_lib_interface::fields().shop_mode);
  add_debug_zoom(frame);
  onBackButtonPressed = [this] { back_key(); };
  return_scene_data = "home_tolvyland";
}

std::function<void(bool)> door_to_land(inv::Room& room) {
  std::weak_ptr<engine::display::Node> w = room.shared_from_this();
  return [w](bool) {
    auto r = std::static_pointer_cast<inv::Room>(w.lock());
    if (!r || r->destroyed()) return;
    r->cancel_timer("change_room");
    auto go = r->guard([] {
      if (auto& hud = home_lib_interface::main_interface()) hud->_button_handler(nlohmann::json{{"name", "button_world"}});
    });
    r->timers.set("change_room", lib_object::timers().after(100, [go](const engine::TimerEvent&) { go(); }));
  };
}

void walk_on_floor(inv::Room& room, const engine::TouchEvent& e, double min_y) {
  if (e.phase != engine::TouchPhase::began) return;
  auto p = room.character();
  // Two coordinate spaces are in play: `min_y` is compared in room space, while the walk target is
  // an x in the character layer.
  double rx = e.x, ry = e.y;
  room.content_to_local(e.x, e.y, rx, ry);
  if (!p || !p->check_condition("walk") || ry < min_y) return;
  double lx = e.x, ly = e.y;
  room.layers["character"]->content_to_local(e.x, e.y, lx, ly);
  p->walk_to(lx);
}

}  // namespace game::leisure_room
