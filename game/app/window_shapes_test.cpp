// One window, one layout: every place the game registers, and every overlay a player opens over
// a room or the games menu, opened in a window that already has a shape, and opened at 16:9 and
// then given that shape (4:3, 600 by 700, and 16:9 again), with ads on. Each shown object must
// stand where it stands in the other, within half a unit.
//
// The runs keep the same clock: each opens the same things at the same instants, so what moves
// by itself moves alike in both. What still moves in the window that had the shape from the
// start (a creature walking, a ball in flight) is left out of the comparison.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/devtools/cf_debug_lib.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace ls = game::lib_stats;
namespace hli = game::home_lib_interface;
using engine::display::Group;
using engine::display::Node;
using Bounds = Node::Bounds;

// The window's shapes in pixels: 16:9 first, then those it is given.
struct Shape {
  int w, h;
  const char* name;
};
const Shape k_wide{1138, 640, "16:9"};
const Shape k_shapes[] = {{960, 720, "4:3"}, {600, 700, "600 by 700"}, k_wide};

// Whole frames at 60 a second, so that both runs step the clock alike.
constexpr double k_open_ms = 1500;   // from opening a place to the first change of shape
constexpr double k_shape_ms = 600;   // from a change of shape to the look at it
constexpr double k_still_ms = 400;   // what moved in this time before the look moves by itself
constexpr int k_still_looks = 4;     // the looks over that time
constexpr double k_tolerance = 0.5;  // content units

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

// Every shown object with a name that is drawn itself (not a group), by its path of names from
// the stage, with the part of its bounds in the view: what the player sees of it.
using Look = std::map<std::string, Bounds>;

void look_at(const Node& n, const std::string& path, const game::lib_overlay::VisibleArea& v, Look& out) {
  if (!n.is_visible || n.alpha <= 0) return;
  if (!n.is_group()) {
    const Bounds b = n.content_bounds();
    const Bounds seen{std::max(b.x_min, v.left), std::max(b.y_min, v.top), std::min(b.x_max, v.right),
                      std::min(b.y_max, v.bottom)};
    if (!n.name.empty() && seen.x_max > seen.x_min && seen.y_max > seen.y_min) out[path] = seen;
    return;
  }
  std::map<std::string, int> seen;
  for (const auto& c : static_cast<const Group&>(n).children())
    look_at(*c, path + "/" + (c->name.empty() ? "." : c->name) + "#" + std::to_string(seen[c->name]++), v, out);
}

Look look(Game& g) {
  Look out;
  look_at(g.app->stage(), "", game::lib_overlay::visible_area(), out);
  return out;
}

bool apart(const Bounds& a, const Bounds& b) {
  return std::abs(a.x_min - b.x_min) > k_tolerance || std::abs(a.x_max - b.x_max) > k_tolerance ||
         std::abs(a.y_min - b.y_min) > k_tolerance || std::abs(a.y_max - b.y_max) > k_tolerance;
}

std::string text(const Bounds& b) {
  std::ostringstream s;
  s << "(" << b.x_min << ", " << b.y_min << ")-(" << b.x_max << ", " << b.y_max << ")";
  return s.str();
}

// Drawn by their own play, not by the layout: the bones of creatures (their clips), the
// glints that come and go at random over the free-coins button, the butterflies of the bush
// game, which fly at random to and fro across the view and past its edges, the clouds of
// circle pong, which drift across the view from random places beyond its edges, and the paws of
// the sink close-up, which sway at random: where one rests between two glides follows what the
// places opened before drew at random (seeding the random source alike before the close-up
// would change what the places after it draw by the shape).
bool plays_by_itself(const std::string& path) {
  return path.find("/skeleton#") != std::string::npos || path.find("/shine_coins_") != std::string::npos ||
         path.find("/minigame_bush#0/front#0/butterfly_") != std::string::npos ||
         path.find("/minigame_circle_pong#0/front#0/clouds#0/") != std::string::npos ||
         path.find("/sink_scene#0/sink#0/hands#0/hands#0/") != std::string::npos;
}

// The pet in the bedroom: the room opens with it at the view's centre, and then it stands where
// it is in the room, which the camera moves under when the window takes another shape (to keep
// the light switch clear of the HUD's column).
bool stands_in_the_room(const std::string& path) {
  return path.find("/home_bedroom#0/room_frame#0/room#0/character#0/character#0/") != std::string::npos;
}

// What differs between the place opened at the shape (`fresh`) and the place given it
// (`followed`), but for what moved in the fresh window in the looks just before (`before`), what
// plays by itself and what stands in the room.
std::vector<std::string> differences(const Look& fresh, const std::vector<Look>& before, const Look& followed) {
  auto moves = [&](const std::string& k, const Bounds& b) {
    if (plays_by_itself(k) || stands_in_the_room(k)) return true;
    for (const auto& l : before) {
      auto it = l.find(k);
      if (it == l.end() || apart(it->second, b)) return true;
    }
    return false;
  };
  std::vector<std::string> out;
  for (const auto& [k, b] : fresh) {
    if (moves(k, b)) continue;
    auto it = followed.find(k);
    if (it == followed.end()) out.push_back(k + " is not shown after the change, at " + text(b));
    else if (apart(it->second, b)) out.push_back(k + " stands at " + text(it->second) + ", not " + text(b));
  }
  for (const auto& [k, b] : followed) {
    if (fresh.count(k) || plays_by_itself(k) || stands_in_the_room(k)) continue;
    if (std::all_of(before.begin(), before.end(), [&](const Look& l) { return l.count(k) == 0; }))
      out.push_back(k + " is shown only after the change, at " + text(b));
  }
  return out;
}

// Closes whatever is open over the current place.
void close_all(Game& g) {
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

bool go(Game& g, const std::string& scene) {
  if (g.app->composer().current_name() == scene) return true;
  const bool ok = g.app->composer().goto_scene(scene);
  g.harness->frames(2);
  return ok;
}

// A place to open: a scene, or an overlay over a room or the games menu.
struct Target {
  std::string name;
  std::function<void(Game&)> open;
};

std::vector<Target> overlays() {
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

std::vector<Target> all_targets() {
  std::vector<Target> out;
  {
    // The scenes, as the game registers them.
    Game g(k_wide, "names");
    auto names = g.app->composer().scene_names();
    std::sort(names.begin(), names.end());
    for (const auto& n : names) out.push_back({n, [n](Game& g) { go(g, n); }});
  }
  for (auto& t : overlays()) out.push_back(std::move(t));
  return out;
}

const std::vector<Target>& targets() {
  static const std::vector<Target> list = all_targets();
  return list;
}

// Places that do not follow a change of shape yet, with what of them stays behind: they are
// opened like the others, so that every run keeps the same clock, but not compared.
const std::map<std::string, const char*> k_not_yet = {
};

// Places that draw their scenery at random when they open (bricks, lanes, clouds, far lands,
// ships). The places opened before them in a shard draw a count of random numbers of their own
// at each shape, so each run gives these the same random source as they open: seeded alike just
// before. Only these: other places draw by the shape they open in (a skyline, the pet's shadow)
// and must keep the draws of their own run.
const char* const k_drawn_at_random[] = {"minigame_brick_breaker", "minigame_crossy", "minigame_globe_trotters",
                                         "minigame_moto_racer", "minigame_treasure_island"};
constexpr std::uint64_t k_scenery_seed = 7;

void open(Game& g, const Target& t) {
  if (std::find_if(std::begin(k_drawn_at_random), std::end(k_drawn_at_random),
                   [&](const char* n) { return t.name == n; }) != std::end(k_drawn_at_random))
    g.harness->rt().random().seed(k_scenery_seed);
  t.open(g);
}

constexpr int k_parts = 16;

class EveryPlace : public ::testing::TestWithParam<int> {};

TEST_P(EveryPlace, GivenAnotherShapeLooksAsWhenOpenedInIt) {
  std::vector<const Target*> mine;
  for (std::size_t i = 0; i < targets().size(); ++i)
    if (int(i % k_parts) == GetParam()) mine.push_back(&targets()[i]);
  // Looks of each target at each shape: opened in it, and a little before (to see what moves).
  std::map<std::pair<const Target*, int>, std::pair<Look, std::vector<Look>>> fresh;
  for (int k = 0; k < int(std::size(k_shapes)); ++k) {
    Game g(k_shapes[k], std::to_string(GetParam()) + "-" + std::to_string(k));
    for (const Target* t : mine) {
      close_all(g);
      open(g, *t);
      g.harness->advance(k_open_ms + (k + 1) * k_shape_ms - k_still_ms);
      std::vector<Look> before;
      for (int i = 0; i < k_still_looks; ++i) {
        before.push_back(look(g));
        g.harness->advance(k_still_ms / k_still_looks);
      }
      fresh[{t, k}] = {look(g), std::move(before)};
      g.harness->advance((std::size(k_shapes) - k - 1) * k_shape_ms);
    }
  }
  Game g(k_wide, std::to_string(GetParam()) + "-followed");
  for (const Target* t : mine) {
    SCOPED_TRACE(t->name);
    close_all(g);
    open(g, *t);
    g.harness->advance(k_open_ms);
    for (int k = 0; k < int(std::size(k_shapes)); ++k) {
      g.harness->resize_window(k_shapes[k].w, k_shapes[k].h);
      g.harness->advance(k_shape_ms);
      if (k_not_yet.count(t->name)) continue;
      const auto& [want, before] = fresh[{t, k}];
      const auto diff = differences(want, before, look(g));
      std::string list;
      for (std::size_t i = 0; i < diff.size() && i < 12; ++i) list += "\n  " + diff[i];
      if (diff.size() > 12) list += "\n  and " + std::to_string(diff.size() - 12) + " more";
      EXPECT_TRUE(diff.empty()) << t->name << " at " << k_shapes[k].name << ":" << list;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Share, EveryPlace, ::testing::Range(0, k_parts));

}  // namespace
