// The places a window-shape check opens: the game past its first run with ads on, in a window of
// a shape, and every scene the game registers and every overlay a player opens over a room or
// the games menu, each with how to open it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/devtools/cf_debug_lib.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing::shapes {

namespace ls = game::lib_stats;
namespace hli = game::home_lib_interface;

// A window's shape in pixels.
struct Shape {
  int w, h;
  const char* name;
};
inline const Shape k_wide{1138, 640, "16:9"};

// The game past its first run, with ads on (the second start has them), in a window of a shape.
struct Game {
  std::filesystem::path docs;
  std::unique_ptr<engine::testing::Harness> harness;
  std::unique_ptr<game::App> app;

  Game(const Shape& s, const std::string& tag) {
    docs = std::filesystem::temp_directory_path() / ("tolvy-shapes-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    launch(s);
    ls::set_game_data("tutorial_mode", false, true);
    ls::save();
    launch(s);
    ls::get_daily_reward_subscription_date();
    ls::set_daily_reward_subscription_date(ls::now());
    if (auto& hud = hli::main_interface()) {
      hud->show_startup_dialog(false);
      hud->destroy_popup(false);
    }
  }
  ~Game() {
    app.reset();
    harness.reset();
    std::filesystem::remove_all(docs);
  }
  void launch(const Shape& s) {
    app.reset();
    harness.reset();
    engine::testing::HarnessOptions ho;
    ho.window_width = s.w;
    ho.window_height = s.h;
    ho.window_max_width = 1200, ho.window_max_height = 1000;
    harness = std::make_unique<engine::testing::Harness>(ho);
    game::AppOptions o;
    o.documents = docs;
    o.seed = 3;
    app = std::make_unique<game::App>(harness->rt(), nullptr, o);
    app->launch();
    harness->advance(1000);
  }
};

// Closes whatever is open over the current place.
inline void close_all(Game& g) {
  game::lib_crosspromo_icon::destroy();
  // A carousel opened by another caller than the icon is the caller's to close.
  while (auto c = g.app->stage().find("crosspromo_carousel")) {
    if (auto* o = dynamic_cast<game::lib_object::LibObject*>(c.get())) o->destroy();
    else c->remove_self();
  }
  if (auto n = game::lib_gdpr_notice::notice()) n->destroy();
  game::parental_gate::close();
  if (auto& hud = hli::main_interface()) hud->destroy_popup(false);
  auto& c = g.app->composer();
  if (!c.overlay_name().empty()) c.hide_overlay("", 0);
  g.harness->frames(2);
}

inline bool go(Game& g, const std::string& scene) {
  if (g.app->composer().current_name() == scene) return true;
  const bool ok = g.app->composer().goto_scene(scene);
  g.harness->frames(2);
  return ok;
}

// The game object of the mini-game on show, as its class; null in another scene.
template <class G>
std::shared_ptr<G> game_of(Game& g) {
  auto* s = dynamic_cast<game::minigame_scene::MinigameScene*>(g.app->composer().current());
  return s ? std::dynamic_pointer_cast<G>(s->game().object) : nullptr;
}

// A place to open: a scene, or an overlay over a room or the games menu.
struct Target {
  std::string name;
  std::function<void(Game&)> open;
};

inline std::vector<Target> overlays() {
  auto over = [](const char* scene, std::function<void(Game&)> then) {
    return [scene, then](Game& g) {
      go(g, scene);
      g.harness->advance(500);
      then(g);
    };
  };
  auto hud = [](std::function<void(hli::Interface&)> fn) {
    return [fn](Game&) {
      if (auto& h = hli::main_interface()) fn(*h);
    };
  };
  return {
      {"settings over a room", over("home_livingroom", [](Game&) { hli::show_settings(true); })},
      {"achievements over the games menu", over("minigame_choose_menu", [](Game&) { hli::show_achievements(true); })},
      {"daily gift", over("home_livingroom", hud([](hli::Interface& h) { h.show_daily_reward_dialog(true); }))},
      {"level-up", over("home_bedroom", hud([](hli::Interface& h) {
                          h.show_rewards_dialog(true, int(ls::stat("level", true)), true, true);
                        }))},
      {"locked dialog", over("minigame_choose_menu", hud([](hli::Interface& h) {
                               hli::LockedParams p;
                               p.name = "games";
                               p.locked_item = {{"scene_name", "minigame_archer"}, {"sort_index", 1}};
                               h.show_locked_dialog(true, std::move(p));
                             }))},
      {"parental gate", over("home_kitchen", [](Game&) { game::parental_gate::show_dialog(); })},
      {"carousel", over("home_livingroom", [](Game&) {
                     nlohmann::json data = {{"assets_data", nlohmann::json::array()}};
                     for (const char* sku : {"one", "two", "three"})
                       data["assets_data"].push_back({{"app_sku", sku}, {"app_name", sku}, {"app_url", ""}});
                     game::lib_crosspromo_icon::set_games_data(data);
                     game::lib_crosspromo_icon::new_crosspromo(std::string("two"));
                   })},
      {"consent strip", over("home_livingroom", [](Game&) {
                          game::lib_gdpr_notice::Options o;
                          o.text = "We care about your privacy.\\nTap here to read how.";
                          game::lib_gdpr_notice::show_notice(o);
                        })},
#if TOLVY_DEVTOOLS
      // Once loaded, the panel stays over every place after it.
      {"developer panel", over("home_livingroom", [](Game&) {
                            game::cf_debug_lib::load();
                            if (auto& p = game::cf_debug_lib::panel()) p->show(true, true);
                          })},
#endif
  };
}

inline std::vector<Target> all_targets() {
  std::vector<Target> out;
  {
    // The scenes, as the game registers them.
    Game g(k_wide, "names");
    auto names = g.app->composer().scene_names();
    std::sort(names.begin(), names.end());
    for (const auto& n : names) out.push_back({n, [n](Game& g) { go(g, n); }});
  }
  for (auto& t : overlays()) out.push_back(std::move(t));
  // TOLVY_SHAPES_ONLY="a,b": only the places named, for a quick look at a few while working.
  if (const char* only = std::getenv("TOLVY_SHAPES_ONLY"); only && *only) {
    const std::string list = std::string(",") + only + ",";
    std::erase_if(out, [&](const Target& t) { return list.find("," + t.name + ",") == std::string::npos; });
  }
  return out;
}

inline const std::vector<Target>& targets() {
  static const std::vector<Target> list = all_targets();
  return list;
}

// Places that draw their scenery at random when they open (bricks, lanes, clouds, far lands,
// ships). The places opened before them in a shard draw a count of random numbers of their own
// at each shape, so each run gives these the same random source as they open: seeded alike just
// before. Only these: other places draw by the shape they open in (a skyline, the pet's shadow)
// and must keep the draws of their own run.
inline const char* const k_drawn_at_random[] = {"minigame_brick_breaker", "minigame_crossy", "minigame_globe_trotters",
                                         "minigame_moto_racer", "minigame_treasure_island"};
inline constexpr std::uint64_t k_scenery_seed = 7;

inline void open(Game& g, const Target& t) {
  if (std::find_if(std::begin(k_drawn_at_random), std::end(k_drawn_at_random),
                   [&](const char* n) { return t.name == n; }) != std::end(k_drawn_at_random))
    g.harness->rt().random().seed(k_scenery_seed);
  t.open(g);
}

}  // namespace game::testing::shapes
