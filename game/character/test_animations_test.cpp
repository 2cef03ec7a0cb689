// The animation test scene driven through the whole game, as a script drives it.
#include "game/character/test_animations.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "engine/testing/inspect.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"

namespace fs = std::filesystem;

namespace game {
namespace {

// A short name for the inspector's search through a dumped tree, used below to look nodes up by
// name.
const auto& find = engine::testing::Inspector::first_in_tree;

// Starts the whole game directly in this scene for each test and records the actions sent on
// stats_update.
class TestScene : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("test-animations", false, "test_animations");
    h = game_.harness.get();
    app = game_.app.get();
    // Added after the start, so whatever the game sent while starting is not in the list and a
    // single tap can be checked to add exactly one entry.
    h->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e.value("action", "")); });
  }
  void TearDown() override { game_.stop(); }
  // Gives null once the scene has been removed, which the return test relies on.
  test_animations::TestAnimations* scene() {
    return dynamic_cast<test_animations::TestAnimations*>(app->composer().get_scene("test_animations"));
  }
  // Counts by type among the children rather than through items, which has room for one "pet" only
  // and would not show a leftover.
  int pets() {
    int n = 0;
    for (auto& c : scene()->content()->children()) n += std::dynamic_pointer_cast<lib_character::Character>(c) != nullptr;
    return n;
  }
  void tap(const std::string& name) { ASSERT_TRUE(h->tap(name)) << name; }
  testing::LaunchedGame game_;
  engine::testing::Harness* h = nullptr;
  App* app = nullptr;
  std::vector<std::string> actions;
};

TEST_F(TestScene, TheArrowAsksForTheTestAnimationAndTheChainGoesOn) {
  Json d = h->dump();
  EXPECT_EQ(d["scene"], "test_animations");
  EXPECT_TRUE(find(d["tree"], "pet"));
  EXPECT_TRUE(find(d["tree"], "button_next"));
  ASSERT_TRUE(d["pet"].is_object());
  tap("button_next");
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "test_animation"), 1);
  EXPECT_EQ(actions.size(), 1u);  // the release alone sends
  h->advance(100);
  EXPECT_EQ(h->dump()["pet"]["sequence"], "test_animation");
  // Long enough for test_animation to end and for the pet to ask for idle by itself.
  h->advance(8000);
  EXPECT_NE(h->dump()["pet"]["sequence"], "test_animation");  // its end asked for what follows
  EXPECT_GE(std::count(actions.begin(), actions.end(), "idle"), 1);
}

TEST_F(TestScene, ThePetIsReplacedAndRebuiltOnReturn) {
  scene()->add_scene_char(false);
  EXPECT_EQ(pets(), 0);
  scene()->add_scene_char(true);
  // Called twice in a row on purpose: the second call has to remove the first pet.
  scene()->add_scene_char(true);
  EXPECT_EQ(pets(), 1);
  auto* first = scene()->content().get();
  // Leaving removes the scene, so the later goto_scene runs create() again and yields new content
  // with one pet.
  app->composer().goto_scene("home_livingroom");
  h->advance(500);
  EXPECT_FALSE(app->composer().get_scene("test_animations"));
  app->composer().goto_scene("test_animations");
  h->advance(500);
  ASSERT_TRUE(scene());
  EXPECT_NE(scene()->content().get(), first);
  EXPECT_EQ(pets(), 1);
}

TEST_F(TestScene, ThePetIsLiftedAndFallsBack) {
  auto pet = std::dynamic_pointer_cast<lib_character::Character>(scene()->content()->items["pet"]);
  ASSERT_TRUE(pet);
  const double y0 = pet->y;
  // The finger takes the pet 40 above its origin and moves up 80. After release the pet has 1.5 s
  // to come down to exactly where it stood.
  h->drag(pet->x, y0 - 40, pet->x, y0 - 120, 300);
  EXPECT_LT(pet->y, y0 - 40);
  h->advance(1500);
  EXPECT_DOUBLE_EQ(pet->y, y0);
}

}  // namespace
}  // namespace game
