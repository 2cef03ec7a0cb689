// The rooms with the ad banner up, on a 16:9 and a 4:3 window: the banner stands in the
// window's band beside the view, so it covers none of the HUD's controls nor a room's, and the
// HUD's top row lies over no room's controls, so a press goes to what the player sees. The HUD
// follows a window the player resizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <filesystem>
#include <unistd.h>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace ls = game::lib_stats;
using Bounds = engine::display::Node::Bounds;
using engine::display::Node;

struct Control {
  std::string name;
  Bounds b;
};

// The shown objects under n that take touches, with their bounds.
void touchable(const Node& n, std::vector<Control>& out) {
  if (!n.is_visible || n.alpha <= 0) return;
  if (n.has_touch_listeners() && !n.name.empty()) out.push_back({n.name, n.content_bounds()});
  if (n.is_group())
    for (const auto& c : static_cast<const engine::display::Group&>(n).children()) touchable(*c, out);
}

double area(const Bounds& b) { return std::max(0.0, b.x_max - b.x_min) * std::max(0.0, b.y_max - b.y_min); }

Bounds cut(const Bounds& a, const Bounds& b) {
  return {std::max(a.x_min, b.x_min), std::max(a.y_min, b.y_min), std::min(a.x_max, b.x_max), std::min(a.y_max, b.y_max)};
}

bool inside(double x, double y, const Bounds& b) { return x > b.x_min && x < b.x_max && y > b.y_min && y < b.y_max; }

// Room objects that take touches without being controls: a press on them does nothing.
const char* const k_touch_guards[] = {
    "table",  // the kitchen table's top keeps presses from the room behind it
};

// Starts the game past its first run, on a window of w by h pixels.
struct Game {
  std::filesystem::path docs;
  std::unique_ptr<engine::testing::Harness> harness;
  std::unique_ptr<game::App> app;

  Game(int w, int h) {
    docs = std::filesystem::temp_directory_path() / ("tolvy-hud-banner-" + std::to_string(::getpid()));
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    launch(w, h);
    ls::set_game_data("tutorial_mode", false, true);
    ls::save();
    launch(w, h);  // the second start has its ads
  }
  ~Game() {
    app.reset();
    harness.reset();
    std::filesystem::remove_all(docs);
  }
  void launch(int w, int h) {
    app.reset();
    harness.reset();
    engine::testing::HarnessOptions ho;
    ho.window_width = w;
    ho.window_height = h;
    harness = std::make_unique<engine::testing::Harness>(ho);
    game::AppOptions o;
    o.documents = docs;
    o.seed = 3;
    app = std::make_unique<game::App>(harness->rt(), nullptr, o);
    app->launch();
    harness->advance(1000);
  }
};

TEST(HudBannerLayout, NoRoomControlLiesUnderTheBannerOrTheHudsTopRow) {
  // The home places show the banner; the others hide it, and their HUD is checked as it is.
  const char* const home[] = {"home_livingroom", "home_kitchen", "home_bedroom", "home_bathroom",
                              "home_tolvyland", "home_hospital_reception", "home_school", "home_gym"};
  const char* const other[] = {"spa_reception", "spa_pool", "spa_sauna", "music_room", "home_disco", "home_gallery"};
  // 4:3 with the band beside it: the view keeps the 4:3 shape (480 by 360 units seen).
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 820}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(h));
    Game game(w, h);
    auto& c = game.app->composer();
    const auto v = game::lib_overlay::visible_area();
    const Bounds screen{v.left, v.top, v.right, v.bottom};
    std::vector<std::string> places(std::begin(home), std::end(home));
    places.insert(places.end(), std::begin(other), std::end(other));
    for (const std::string& place : places) {
      SCOPED_TRACE(place);
      if (c.current_name() != place) {
        ASSERT_TRUE(c.goto_scene(place));
      }
      game.harness->advance(1500);
      auto& hud = game::home_lib_interface::main_interface();
      ASSERT_TRUE(hud);
      const auto& ads = game::globals().lib_ads;
      ASSERT_TRUE(ads);
      const bool shows = std::find(std::begin(home), std::end(home), place) != std::end(home);
      // The daily gift of the first room is collected; it closes by itself.
      if (game.harness->tap("daily_reward_dialog")) game.harness->advance(6000);
      hud->destroy_popup(false);
      auto banner_node = game.app->stage().find("ad_banner");
      for (int i = 0; i < 100 && shows && !(banner_node && banner_node->is_visible); ++i) {
        game.harness->advance(100);
        banner_node = game.app->stage().find("ad_banner");
      }
      game.harness->advance(300);
      // The band stays while ads run, banner or not; a banner stands in it, over none of the view.
      const auto band = game::lib_overlay::band();
      ASSERT_TRUE(band.shown);
      EXPECT_FALSE(ads->banner_strip());
      EXPECT_TRUE(band.y_bottom <= v.top + 1e-6 || band.y_top >= v.bottom - 1e-6);
      const Bounds band_box{band.left, band.y_top, band.right, band.y_bottom};
      const Bounds content{0, 0, 480, 320};
      if (shows) {
        ASSERT_TRUE(banner_node && banner_node->is_visible);
        const Bounds b = banner_node->content_bounds();
        EXPECT_GE(b.y_min, band.y_top - 0.5);
        EXPECT_LE(b.y_max, band.y_bottom + 0.5);
      }
      std::vector<Control> covers;  // what lies over the room: the HUD's top row
      // Every HUD control stands clear of the band; the top row's cover the room (the arrows,
      // the furniture sticks and the free-coins button below the row are not the row's).
      std::vector<Control> controls;
      for (const auto& [layer, group] : hud->layers) {
        if (!hud->is_visible || hud->alpha <= 0) break;
        std::vector<Control> found;
        touchable(*group, found);
        for (const auto& f : found) {
          if (area(cut(f.b, screen)) <= 0) continue;
          // Art may run past the view's edge into the band, as past any screen's edge; the
          // control's middle and its part in the content area stay clear of it.
          EXPECT_LE(area(cut(cut(f.b, content), band_box)), 0) << f.name << " meets the banner's band";
          EXPECT_FALSE(inside((f.b.x_min + f.b.x_max) / 2, (f.b.y_min + f.b.y_max) / 2, band_box)) << f.name;
          if (layer != "next_prev" && layer != "edit_buttons" && f.name != "rewarded_coins") covers.push_back(f);
        }
      }
      ASSERT_EQ(covers.empty(), !hud->is_visible);
      // A room's control is covered where a tap aimed at its middle, or a third of it, meets
      // a cover. Backdrops as wide or tall as most of the screen take touches anywhere.
      std::vector<Control> room;
      touchable(*c.current()->view(), room);
      int checked = 0;
      for (const auto& r : room) {
        const Bounds seen = cut(r.b, screen);
        if (area(seen) <= 0) continue;
        if (seen.x_max - seen.x_min > 0.6 * (v.right - v.left) || seen.y_max - seen.y_min > 0.6 * (v.bottom - v.top)) continue;
        if (std::find(std::begin(k_touch_guards), std::end(k_touch_guards), r.name) != std::end(k_touch_guards)) continue;
        ++checked;
        double covered = 0;
        const double cx = (r.b.x_min + r.b.x_max) / 2, cy = (r.b.y_min + r.b.y_max) / 2;
        EXPECT_LE(area(cut(cut(r.b, content), band_box)), 0) << r.name << " meets the banner's band";
        EXPECT_FALSE(inside(cx, cy, band_box)) << r.name << "'s middle lies in the banner's band";
        for (const auto& k : covers) {
          covered += area(cut(seen, k.b));
          EXPECT_FALSE(inside(cx, cy, k.b)) << r.name << "'s middle lies under " << k.name;
        }
        EXPECT_LE(covered, area(seen) / 3) << r.name << " lies a third or more under the HUD";
      }
      EXPECT_GT(checked, 1);
    }
  }
}

// Every shown HUD control, by name, with its bounds.
std::map<std::string, Bounds> hud_controls() {
  std::map<std::string, Bounds> out;
  auto& hud = game::home_lib_interface::main_interface();
  if (!hud) return out;
  for (const auto& [layer, group] : hud->layers) {
    std::vector<Control> found;
    touchable(*group, found);
    for (const auto& f : found) out[f.name] = f.b;
  }
  return out;
}

// In the living room, the day's gift taken and no dialog open.
void in_the_living_room(Game& game) {
  if (game.app->composer().current_name() != "home_livingroom") {
    EXPECT_TRUE(game.app->composer().goto_scene("home_livingroom"));
  }
  game.harness->advance(1500);
  if (game.harness->tap("daily_reward_dialog")) game.harness->advance(6000);
  game::home_lib_interface::main_interface()->destroy_popup(false);
  game.harness->advance(500);
}

TEST(HudBannerLayout, TheHudFollowsAResizedWindow) {
  // A 16:9 window with its band, made tall and narrow while playing, then 16:9 again.
  Game game(1138, 740);
  in_the_living_room(game);
  const auto first = hud_controls();
  for (const char* name : {"button_next", "button_prev", "coins_display", "diamonds_display", "button_settings",
                           "button_friend", "level_bg"})
    EXPECT_TRUE(first.count(name)) << name;
  for (const auto& [w, h] : {std::pair{600, 700}, std::pair{1138, 740}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(h));
    game.harness->resize_window(w, h);
    game.harness->advance(100);
    const auto v = game::lib_overlay::visible_area();
    const auto now = hud_controls();
    EXPECT_GE(now.size(), first.size() - 1);  // the friend button leaves a narrow row
    // Every control lies in the view, but for a little glow; the level badge wholly.
    for (const auto& [name, b] : now) {
      const double slack = name == "level_bg" ? 1e-6 : 5;
      EXPECT_GE(b.x_min, v.left - slack) << name;
      EXPECT_LE(b.x_max, v.right + slack) << name;
      EXPECT_GE(b.y_min, v.top - slack) << name;
      EXPECT_LE(b.y_max, v.bottom + slack) << name;
    }
  }
  // Back at the first shape, every control is where it was (the free-coins button bounces).
  for (const auto& [name, b] : hud_controls()) {
    ASSERT_TRUE(first.count(name)) << name;
    if (name == "rewarded_coins") continue;
    EXPECT_NEAR(b.x_min, first.at(name).x_min, 0.5) << name;
    EXPECT_NEAR(b.y_min, first.at(name).y_min, 0.5) << name;
  }
}

// Whether the banner stands on the screen, given a few seconds to come.
bool banner_up(Game& game, double wait_ms = 5000) {
  for (double t = 0;; t += 100) {
    if (game.harness->inspector().find_on_screen("ad_banner")) return true;
    if (t >= wait_ms) return false;
    game.harness->advance(100);
  }
}

// A shop hides the banner and gives it back as it closes, in a window that took another shape
// while the coins shop's tab was open too: at once when the exit ad's turn opens nothing (the
// cross-promotion's data is not there), as the interstitial closes when it shows one.
TEST(HudBannerLayout, TheBannerComesBackAsAShopCloses) {
  struct Case {
    const char* tab;
    int w, h;  // the window's shape while the shop is open (0: the first)
    bool interstitial;
  };
  for (const Case& c : {Case{"shop_button_coins", 0, 0, false}, Case{"shop_button_coins", 600, 700, false},
                        Case{"shop_button_coins", 853, 740, false}, Case{"shop_button_food", 600, 700, false},
                        Case{"shop_button_coins", 600, 700, true}}) {
    SCOPED_TRACE(std::string(c.tab) + " " + std::to_string(c.w) + " by " + std::to_string(c.h) +
                 (c.interstitial ? ", an interstitial's turn" : ""));
    Game game(1138, 740);
    in_the_living_room(game);
    ASSERT_TRUE(banner_up(game));
    ASSERT_TRUE(game.harness->tap("button_shop"));
    game.harness->advance(1500);
    ASSERT_TRUE(game.harness->tap(c.tab));
    game.harness->advance(1500);
    EXPECT_FALSE(banner_up(game, 0)) << "a shop hides the banner";
    if (c.w) {
      game.harness->resize_window(c.w, c.h);
      game.harness->advance(500);
    }
    if (c.interstitial) {
      game::globals().lib_ads->cpr_cnt = 0;
      game::globals().lib_ads->int_cnt = 1;
    }
    ASSERT_TRUE(game.harness->tap("button_close"));
    game.harness->advance(1500);
    if (c.interstitial) {
      EXPECT_FALSE(banner_up(game, 0)) << "no banner over the interstitial";
      ASSERT_TRUE(game.harness->tap("ad_close"));
      game.harness->advance(1500);
    }
    EXPECT_TRUE(banner_up(game)) << "the banner comes back as the shop closes";
  }
}

// Where each named object's left and right sides stand, in content units; NaN when it is not shown.
std::vector<double> sides(Game& game, const std::vector<std::string>& names) {
  std::vector<double> out;
  for (const auto& n : names) {
    auto node = game.harness->inspector().find_on_screen(n);
    out.push_back(node ? node->content_bounds().x_min : std::nan(""));
    out.push_back(node ? node->content_bounds().x_max : std::nan(""));
  }
  return out;
}

TEST(HudBannerLayout, AnOpenShopFollowsAResizedWindow) {
  // Each shop open at 16:9; the window made narrow, tall and 16:9 again. At each shape the tabs,
  // the wall, the shelves and what scrolls on them stand where a shop opened at that shape has them.
  const std::vector<std::string> tabs{"shop_button_furniture", "shop_button_clothes", "shop_button_food",
                                      "shop_button_meds", "shop_button_coins"};
  const std::vector<std::pair<std::string, std::vector<std::string>>> shops{
      {"shop_button_clothes", {"background", "button_skins", "button_eyes", "button_costume"}},
      {"shop_button_food", {"background", "shelf", "shop_food_shelves"}},
      {"shop_button_meds", {"background", "shelf", "scroll_menu"}},
      {"shop_button_coins", {"background", "shop_scroll"}},
  };
  auto shown = [&](Game& game, const std::vector<std::string>& names) {
    auto at = sides(game, tabs);
    for (const double x : sides(game, names)) at.push_back(x);
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_FALSE(std::isnan(at[i])) << i;
    return at;
  };
  auto open = [](Game& game, const std::string& tab) {
    EXPECT_TRUE(game.harness->tap(tab));
    game.harness->advance(1500);
  };
  auto in_the_shop = [](Game& game) {
    in_the_living_room(game);
    EXPECT_TRUE(game.harness->tap("button_shop"));
    game.harness->advance(1500);
  };
  const std::pair<int, int> shapes[] = {{853, 740}, {600, 900}, {1138, 740}};
  std::map<std::pair<std::string, int>, std::vector<double>> fresh;
  for (int k = 0; k < int(std::size(shapes)); ++k) {
    Game game(shapes[k].first, shapes[k].second);
    in_the_shop(game);
    for (const auto& [tab, names] : shops) {
      open(game, tab);
      fresh[{tab, k}] = shown(game, names);
    }
  }
  Game game(1138, 740);
  in_the_shop(game);
  for (const auto& [tab, names] : shops) {
    SCOPED_TRACE(tab);
    open(game, tab);
    for (int k = 0; k < int(std::size(shapes)); ++k) {
      SCOPED_TRACE(std::to_string(shapes[k].first) + " by " + std::to_string(shapes[k].second));
      game.harness->resize_window(shapes[k].first, shapes[k].second);
      game.harness->advance(100);
      const auto followed = shown(game, names);
      const auto& want = fresh[{tab, k}];
      ASSERT_EQ(followed.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(followed[i], want[i], 0.5) << i;
    }
  }
}

}  // namespace
