// The day's gift and the settings drawn in the windows players have (the first 16:9 windows of
// a 1280 by 720 and of a 1024 by 576 display, a 4:3 one, a tall one and the scripted runs' own,
// each with the ad banner's band): the gift's box with its reward row and the settings' frame
// with the privacy button stay inside the view, clear of the band. The pictures are left in the
// temporary folder ("tolvy-shapes-WHAT-LANG-WxH.png") to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {

engine::display::NodePtr shown_node(const std::string& name) {
  auto* stage = dynamic_cast<engine::display::Group*>(game::globals().stage.get());
  if (!stage) return nullptr;
  auto n = stage->find(name);
  return n && n->is_visible ? n : nullptr;
}

// The part `name` of the shown object `root` lies inside the visible area.
void expect_inside(const std::string& root, const std::string& name, const lib_overlay::VisibleArea& v) {
  auto r = shown_node(root);
  ASSERT_TRUE(r && r->is_group()) << root;
  auto n = static_cast<engine::display::Group&>(*r).find(name);
  ASSERT_TRUE(n && n->is_visible) << name;
  const auto b = n->content_bounds();
  EXPECT_GE(b.x_min, v.left - 0.5) << name;
  EXPECT_LE(b.x_max, v.right + 0.5) << name;
  EXPECT_GE(b.y_min, v.top - 0.5) << name;
  EXPECT_LE(b.y_max, v.bottom + 0.5) << name;
}

TEST(DialogsAtBothShapes, TheDaysGiftAndTheSettingsStayInsideTheVisibleArea) {
  // French has the longest privacy label.
  const std::string code = "fra";
  const int number = 3;
  struct Shape {
    int w, h;
    bool ads;
  };
  for (const auto& [w, h, ads] : {Shape{1152, 648, true}, Shape{921, 518, true}, Shape{640, 480, true},
                                  Shape{600, 700, true}, Shape{640, 416, true}, Shape{1152, 648, false},
                                  Shape{640, 480, false}, Shape{600, 700, false}}) {
    {
      const std::string shape = std::to_string(w) + "x" + std::to_string(h) + (ads ? "" : "-no-ads");
      SCOPED_TRACE(shape + " " + code);
      auto picture = [&](const std::string& what) {
        return (std::filesystem::temp_directory_path() / ("tolvy-shapes-" + what + "-" + code + "-" + shape + ".png")).string();
      };
      game::testing::LaunchedGame game;
      auto window = game::testing::LaunchedGame::drawn();
      window.window_width = w;
      window.window_height = h;
      game.start(std::string("shapes-") + code, false, "",
                 {{"use_device_language", false}, {"default_language", number}, {"local_game_services", true},
                  {"is_gpgs_platform", true}, {"showAds", ads}},
                 window);
      lib_stats::set_game_data("tutorial_mode", false, true);
      lib_stats::state().tutorial_mode = false;
      // The age is known: the ads start, as the age gate starts them.
      if (ads && !game::globals().lib_ads) game::globals().lib_ads = lib_ads_v2::load();
      game.harness->advance(100);
      if (auto hud = main_interface()) {
        hud->show_startup_dialog(false);
        hud->destroy_popup();
      }
      ASSERT_TRUE(game.app->composer().goto_scene("home_kitchen"));
      game.harness->advance(2500);
      const auto v = lib_overlay::visible_area();
      EXPECT_EQ(lib_overlay::band().shown, ads);  // while ads run the banner has its band beside the view
      ASSERT_TRUE(shown_node("daily_reward_dialog"));
      expect_inside("daily_reward_dialog", "bg_rect", v);
      expect_inside("daily_reward_dialog", "figures", v);
      expect_inside("daily_reward_dialog", "collect_button", v);
      EXPECT_TRUE(game.app->screenshot(picture("gift")));
      if (auto hud = main_interface()) hud->destroy_popup();
      show_settings(true);
      game.harness->advance(1000);
      expect_inside("settings_overlay", "settings_frame", v);
      expect_inside("settings_overlay", "button_privacy", v);
      expect_inside("settings_overlay", "privacy_text", v);
      EXPECT_TRUE(game.app->screenshot(picture("settings")));
      game.stop();
    }
  }
}

}  // namespace
}  // namespace game::home_lib_interface
