#include "game/interface/home_lib_interface.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
struct State {
  Fields fields;
  std::shared_ptr<Interface> hud;
  std::uint64_t app_listener = 0, update_listener = 0;
  bool shop_mode = false;
};
State& state() { return game::globals().module<State>(); }
}  // namespace

std::shared_ptr<Interface>& main_interface() { return state().hud; }

bool& shop_mode() { return state().shop_mode; }

std::shared_ptr<Interface> new_interface(const nlohmann::json&) {
  State& s = state();
  if (s.hud) return s.hud;
  s.hud = std::make_shared<Interface>();
  lib_stats::fix_offline_stats();
  game::globals().utils.show_rate_dialog = [](std::function<void(int)> handler) {
    if (state().hud) state().hud->show_rate_dialog(true, std::move(handler));
  };
  auto& rt = *game::globals().rt;
  // The store follows suspend and resume itself; the HUD refreshes after a resume.
  s.app_listener = rt.on_app_event([](engine::AppEvent e) {
    if (e == engine::AppEvent::resume && state().hud) state().hud->refreshes++;
  });
  s.update_listener = rt.bus().add("update_interface", [](nlohmann::json&) {
    if (state().hud) state().hud->refreshes++;
  });
  return s.hud;
}

void destroy_interface() {
  State& s = state();
  if (!s.hud) return;
  lib_stats::start_updating(false);
  auto& rt = *game::globals().rt;
  rt.remove_app_listener(s.app_listener);
  rt.bus().remove(s.update_listener);
  s.app_listener = s.update_listener = 0;
  game::globals().utils.show_rate_dialog = nullptr;
  s.hud.reset();
}

void onBackButtonPressed() { LOG("back key: no popup is open"); }

Fields& fields() { return state().fields; }

const std::map<std::string, int>& scenes_num_def() {
  static const std::map<std::string, int> ring = {
      {"home_bathroom", 1}, {"home_kitchen", 2}, {"home_livingroom", 3}, {"home_bedroom", 4}, {"home_tolvyland", 5}};
  return ring;
}

void enable_interface(bool on) {
  if (auto& hud = state().hud) hud->enable(on);
}

void Interface::_button_handler(const nlohmann::json& target) {
  const std::string name = target.value("name", "");
  if (name != "button_prev" && name != "button_next") {
    LOG("button " + name + ": not in the stand-in HUD");
    return;
  }
  auto& g = game::globals();
  g.rt->bus().post("stop_character_runtime");
  const int step = name == "button_prev" ? -1 : 1;
  fields().scene_direction = step;
  if (!g.composer) return;
  const auto& ring = scenes_num_def();
  const int count = static_cast<int>(ring.size());
  auto here = ring.find(g.composer->current_name());
  int place = here == ring.end() ? 3 : here->second;
  place = (place - 1 + step + count) % count + 1;
  for (const auto& [scene, at] : ring) {
    if (at != place) continue;
    engine::scene::GotoOptions o;
    o.effect = g.effect_next;
    o.time = g.effect_time;
    g.composer->goto_scene(scene, o);
  }
}

}  // namespace game::home_lib_interface
