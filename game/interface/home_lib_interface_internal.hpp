#pragma once
// Shared by the HUD's module sources: the module's state, its log, the ring of rooms, and the
// scene manager's current scene, overlay and stage places.
#include "game/interface/home_lib_interface.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/interface/room_hooks.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_notification.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface::detail {

inline engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

struct State {
  Fields fields;
  std::shared_ptr<Interface> hud;
  std::uint64_t app_listener = 0, update_listener = 0, video_listener = 0;
  std::optional<std::vector<std::string>> scenes_def;
  std::map<std::string, int> scenes_num_def;
  engine::display::GroupPtr popups_layer;
  std::optional<Defs> defs;
  std::uint64_t video_offers = 0;  // ids of rewarded-video offers
};
inline State& state() { return game::globals().module<State>(); }

[[maybe_unused]] inline void debug(const std::string& message) { utils::debug_print("HOME_LIB_INTERFACE", message, true); }

inline void build_ring(State& s) {
  if (s.scenes_def) return;
  s.scenes_def = std::vector<std::string>{};
  const bool land = constants::flag("tolvyland_enabled", true);
  std::vector<std::string> rooms = defs().rooms;
  if (rooms.empty()) {
    // Without its table the HUD still walks the house.
    LOG.always("no room list in home_lib_interface_defs; the house rooms are used");
    rooms = {"home_bathroom", "home_kitchen", "home_livingroom", "home_bedroom", "home_tolvyland"};
  }
  for (const std::string& room : rooms)
    if (land || room != "home_tolvyland") s.scenes_def->push_back(room);
  s.scenes_num_def.clear();
  for (std::size_t i = 0; i < s.scenes_def->size(); ++i) s.scenes_num_def[(*s.scenes_def)[i]] = static_cast<int>(i) + 1;
}

// Only in these rooms does the shop button open the furniture editor.
inline bool is_furniture_room(const std::string& scene) { return scenes_num_def().count(scene) != 0; }

inline rooms::RoomHooks* room_scene(const std::string& name) {
  auto* sm = game::globals().composer;
  if (!sm || !sm->current() || sm->current_name() != name) return nullptr;
  return dynamic_cast<rooms::RoomHooks*>(sm->current());
}
inline rooms::RoomHooks* current_room_scene() {
  auto* sm = game::globals().composer;
  return sm ? dynamic_cast<rooms::RoomHooks*>(sm->current()) : nullptr;
}
inline std::string current_name() {
  auto* sm = game::globals().composer;
  return sm ? sm->current_name() : std::string();
}
inline std::string overlay_name() {
  auto* sm = game::globals().composer;
  return sm ? sm->overlay_name() : std::string();
}
inline void close_overlay() {
  auto* sm = game::globals().composer;
  if (sm && !sm->overlay_name().empty()) sm->hide_overlay();
}
inline bool open_overlay(const std::string& name, const std::string& effect, double time) {
  auto* sm = game::globals().composer;
  if (!sm || !sm->has_scene(name)) {
    LOG("overlay " + name + " is not there");
    return false;
  }
  engine::scene::OverlayOptions o;
  o.effect = effect;
  o.time = time;
  o.is_modal = true;
  return sm->show_overlay(name, o);
}
// The HUD and the popups layer go above the scenes and below the native services' layer, so a
// scene change neither covers nor removes them.
inline void place_on_stage(const std::shared_ptr<Interface>& hud) {
  auto& stage = game::globals().stage;
  if (!stage) return;
  auto& popups = state().popups_layer;
  if (popups) popups->remove_self();
  popups = std::make_shared<engine::display::Group>();
  popups->name = "popups_layer";
  int at = static_cast<int>(stage->num_children());
  for (std::size_t i = 0; i < stage->num_children(); ++i)
    if (stage->child(i)->name == "native") at = static_cast<int>(i);
  stage->insert(static_cast<std::size_t>(at), hud);
  stage->insert(static_cast<std::size_t>(at) + 1, popups);
}
// A place off the house ring that declares where the HUD's home button leads (the school,
// the leisure rooms, the receptions) shows that button in place of the need bars; a room of
// the ring shows the need bars and not the button; other places keep their menu, and so do
// shops and friends' homes.
void check_home_button(Interface& hud);

}  // namespace game::home_lib_interface::detail
