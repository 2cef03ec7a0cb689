// The animation test scene driven through the whole game, as a script drives it.
#include "game/character/test_animations.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "engine/testing/inspect.hpp"
#include "game/core/app.hpp"

namespace fs = std::filesystem;

namespace game {
namespace {

const Json* find(const Json& node, const std::string& name) {
  if (node.value("name", "") == name) return &node;
  for (const Json& c : node["children"])
    if (const Json* f = find(c, name)) return f;
  return nullptr;
}

class TestScene : public ::testing::Test {
 protected:
  void SetUp() override {
    docs = fs::temp_directory_path() / ("tolvy-test-animations-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    h = std::make_unique<engine::testing::Harness>();
    AppOptions o;
    o.documents = docs;
    o.seed = 3;
    o.scene = "test_animations";
    o.settings_overrides = {{"debug", false}};
    app = std::make_unique<App>(h->rt(), nullptr, o);
    app->launch();
    h->advance(1000);
    h->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e.value("action", "")); });
  }
  void TearDown() override {
    app.reset();
    h.reset();
    fs::remove_all(docs);
  }
  test_animations::TestAnimations* scene() {
    return dynamic_cast<test_animations::TestAnimations*>(app->composer().get_scene("test_animations"));
  }
  int pets() {
    int n = 0;
    for (auto& c : scene()->content()->children()) n += std::dynamic_pointer_cast<lib_character::Character>(c) != nullptr;
    return n;
  }
  void tap(const std::string& name) {
    auto n = h->rt().single<engine::testing::Inspector>().find_on_screen(name);
    ASSERT_TRUE(n) << name;
    double x = 0, y = 0;
    engine::testing::Inspector::centre(*n, x, y);
    h->tap(x, y);
  }
  fs::path docs;
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<App> app;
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
  h->advance(8000);
  EXPECT_NE(h->dump()["pet"]["sequence"], "test_animation");  // its end asked for what follows
  EXPECT_GE(std::count(actions.begin(), actions.end(), "idle"), 1);
}

TEST_F(TestScene, ThePetIsReplacedAndRebuiltOnReturn) {
  scene()->add_scene_char(false);
  EXPECT_EQ(pets(), 0);
  scene()->add_scene_char(true);
  scene()->add_scene_char(true);
  EXPECT_EQ(pets(), 1);
  auto* first = scene()->content().get();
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
  h->drag(pet->x, y0 - 40, pet->x, y0 - 120, 300);
  EXPECT_LT(pet->y, y0 - 40);
  h->advance(1500);
  EXPECT_DOUBLE_EQ(pet->y, y0);
}

}  // namespace
}  // namespace game
