// The hint over the cauldron in each of its pictures, and a plant leaning after the finger, drawn
// at 16:9 and 4:3. The pictures are left in the temporary folder ("tolvy-hint-MODE-WxH.png",
// "tolvy-plant-lean-WxH.png") to be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/land/brewing/plant.hpp"
#include "game/land/brewing/recipe_hint.hpp"
#include "game/land/home_tolvyland.hpp"

namespace {

using game::Json;
using namespace game::land;
using namespace game::land::brewing;

// Each shape gets its own game, and one cauldron is taken through the hint's modes in order, so
// every step relies on the contents and fire left by the one before.
TEST(BrewingScreens, TheHintInEachModeAndALeaningPlant) {
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 720}}) {
    const std::string shape = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(shape);
    game::testing::LaunchedGame g;
    auto ho = game::testing::LaunchedGame::drawn();
    ho.window_width = w;
    ho.window_height = h;
    g.start("brewing-screens-" + shape, false, "", Json::object(), ho);
    game::testing::LaunchedGame::past_first_run();
    // Without this flag a new cauldron returns its stored contents to the stock, so it is set
    // before the land is opened.
    game::globals().session["updated_cauldron_2021"] = true;
    ASSERT_TRUE(g.app->composer().goto_scene("home_tolvyland"));
    g.harness->advance(2500);
    auto* land = dynamic_cast<HomeTolvyland*>(g.app->composer().get_scene("home_tolvyland"));
    ASSERT_NE(land, nullptr);
    auto world = land->world();
    ASSERT_NE(world, nullptr);
    // Finds the first map record with the id; an empty name means there is none, since 0 could be
    // a real place.
    const auto x_of = [&](const std::string& id) {
      for (const auto& e : world->world_map)
        if (e.id == id) return std::pair{e.x, e.name};
      return std::pair{0.0, std::string()};
    };
    const auto shot = [&](const std::string& what) {
      const auto file = std::filesystem::temp_directory_path() / ("tolvy-" + what + "-" + shape + ".png");
      EXPECT_TRUE(g.app->screenshot(file.string())) << what;
    };
    const auto& s = g.harness->rt().screen();
    // The origin is the view's left and top edge in content units; right and bottom take the same
    // margin on the opposite sides.
    const double left = s.screen_origin_x(), top = s.screen_origin_y();
    const double right = s.content_width() - left, bottom = s.content_height() - top;

    // A plant the new game grew, pulled to the right and held.
    const auto [plant_x, plant_name] = x_of("growing_ingredient");
    ASSERT_FALSE(plant_name.empty());
    world->load_map(plant_x);
    g.harness->advance(1500);
    auto plant = std::dynamic_pointer_cast<Plant>(world->object(plant_name));
    ASSERT_NE(plant, nullptr);
    double ox = 0, oy = 0;
    plant->local_to_content(0, 0, ox, oy);
    // The finger goes from 30 units straight above the plant's origin to 8 right and 29 above,
    // about 15 degrees off the vertical, which clears the 10 checked below. Moving slightly down
    // rather than up leans the plant without stretching it.
    engine::TouchEvent t;
    t.phase = engine::TouchPhase::began;
    t.x = ox;
    t.y = oy - 30;
    plant->handle_touch(t);
    t.phase = engine::TouchPhase::moved;
    t.x = ox + 8;
    t.y = oy - 29;
    plant->handle_touch(t);
    EXPECT_GT(plant->layers["main"]->rotation, 10);
    // The picture is taken while the finger still holds, because the release springs the plant
    // back upright.
    g.harness->advance(100);
    shot("plant-lean");
    t.phase = engine::TouchPhase::ended;
    plant->handle_touch(t);

    // The cauldron with its table open, then each picture of the hint.
    world->load_map(x_of("cauldron").first - 100);
    g.harness->advance(1500);
    world->setup_potion_cooking(Json{{"target", {{"idx", "door"}}}});
    g.harness->advance(2500);
    auto o = world->object("cauldron");
    ASSERT_NE(o, nullptr);
    auto c = cauldron_of(o.get());
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->is_shown);
    // The wait outlasts the hint's 150 ms fade, so the picture shows one mode only. A failed
    // ASSERT in here leaves just this lambda, and the test goes on to the next mode.
    const auto mode = [&](const std::string& file, const std::optional<std::string>& expected) {
      g.harness->advance(400);
      auto hint = c->hint();
      ASSERT_NE(hint, nullptr);
      EXPECT_EQ(hint->mode, expected) << file;
      EXPECT_TRUE(hint->is_shown) << file;
      // The whole parchment is on the screen.
      const auto b = hint->items["parchment"]->content_bounds();
      EXPECT_GE(b.x_min, left);
      EXPECT_LE(b.x_max, right);
      EXPECT_GE(b.y_min, top);
      EXPECT_LE(b.y_max, bottom);
      shot("hint-" + file);
    };
    // With the fire out a complete pot waits in "fire" instead of starting its clock.
    c->set_fire(false, true);
    // 28 leaves recipes 6 and 10, the following 3 leaves only 6, and 9 completes it.
    c->add_ingredient(28);
    mode("potions-two", "potions");
    c->add_ingredient(3);
    mode("potions-one", "potions");
    c->add_ingredient(9);
    mode("fire", "fire");
    c->set_fire(true, true);
    // With the 400 ms inside mode() this is 4 s into a 10 s cooking, so the clock picture is
    // partly run; the 7 s after it pass the end.
    g.harness->advance(3600);
    mode("wait", "wait");
    g.harness->advance(7000);
    mode("done", "done");
    c->collect_potion("cauldron");
    // Lets the collected potion finish its flight out of the pot before the next brew.
    g.harness->advance(2500);
    // The fire is still lit from the last brew, and a misfit over a burning fire explodes at once,
    // leaving no "boom" warning to draw.
    c->set_fire(false, true);
    c->add_ingredient(28);
    // No recipe takes 28 and 1 together, so the pot is now a misfit.
    c->add_ingredient(1);
    mode("boom", "boom");
    // Lighting the fire sets off the explosion, which is run here without a check of its own.
    c->set_fire(true, true);
    g.harness->advance(1000);
    world.reset();  // the world goes before the runtime its scroll views run on
    g.stop();
  }
}

}  // namespace
