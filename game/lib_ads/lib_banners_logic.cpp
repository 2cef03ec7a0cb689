#include "game/lib_ads/lib_banners_logic.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"

namespace game::lib_banners_logic {
namespace {
engine::log::Logger LOG{"LIB_BANNERS_LOGIC"};
struct State {
  bool loaded = false;
};
}  // namespace

void load() {
  auto& g = game::globals();
  auto& s = g.module<State>();
  if (s.loaded) return;
  s.loaded = true;
  if (g.composer) {
    using engine::scene::HookKind;
    g.composer->add_hook(HookKind::scene_created, [](const engine::scene::HookEvent& e) { LOG("scene " + e.name); });
    g.composer->add_hook(HookKind::overlay_shown, [](const engine::scene::HookEvent& e) { LOG("overlay " + e.name + " shown"); });
    g.composer->add_hook(HookKind::overlay_hidden, [](const engine::scene::HookEvent& e) { LOG("overlay " + e.name + " hidden"); });
  }
  g.utils.check_show_banner = [](const std::string& reason, const std::string& phase) {
    auto& gl = game::globals();
    if (reason == "crosspromo" && phase == "open" && gl.lib_ads) LOG("banner hidden for the cross-promotion");
  };
}

bool loaded() { return game::globals().module<State>().loaded; }

}  // namespace game::lib_banners_logic
