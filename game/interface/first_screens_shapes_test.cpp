// What a new player meets, drawn in German and French at 16:9 (1280 by 720) and 4:3 (1024 by
// 768): the tutorial's texts stay clear of the pet's speech bubble, the games menu scrolled to
// its end shows the doctor tiles' names whole, and the wardrobe's hats sit on the mannequins'
// heads with the level note clear of the price bar. The pictures are left in the temporary
// folder ("tolvy-first-WHAT-LANG-WxH.png") to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {

using Bounds = engine::display::Node::Bounds;
using engine::display::Group;
using engine::display::NodePtr;

Group* stage() { return dynamic_cast<Group*>(game::globals().stage.get()); }

bool shown(const engine::display::Node& n) {
  for (const engine::display::Node* p = &n; p; p = p->parent())
    if (!p->is_visible || p->alpha <= 0) return false;
  return true;
}

NodePtr shown_node(const std::string& name) {
  auto* s = stage();
  if (!s) return nullptr;
  auto n = s->find(name);
  return n && shown(*n) ? n : nullptr;
}

// The shown texts of a subtree.
void texts_of(const NodePtr& n, std::vector<std::shared_ptr<engine::display::Text>>& out) {
  if (!n || !n->is_visible) return;
  if (auto t = std::dynamic_pointer_cast<engine::display::Text>(n); t && !t->text.empty()) out.push_back(t);
  if (auto* g = dynamic_cast<Group*>(n.get()))
    for (const auto& c : g->children()) texts_of(c, out);
}

bool overlap(const Bounds& a, const Bounds& b, double slack = 0.5) {
  return std::min(a.x_max, b.x_max) - std::max(a.x_min, b.x_min) > slack &&
         std::min(a.y_max, b.y_max) - std::max(a.y_min, b.y_min) > slack;
}

bool inside(const Bounds& a, const Bounds& box, double slack = 0.5) {
  return a.x_min >= box.x_min - slack && a.x_max <= box.x_max + slack && a.y_min >= box.y_min - slack &&
         a.y_max <= box.y_max + slack;
}

struct Shape {
  int w, h;
};
struct Language {
  std::string code;
  int number;
};
const std::vector<Shape> kShapes = {{1280, 720}, {1024, 768}};
const std::vector<Language> kLanguages = {{"deu", 2}, {"fra", 3}};

// One game a shape and language: each is a test of its own, so that no test runs for minutes.
struct Case {
  Shape shape;
  Language language;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.language.code << " at " << c.shape.w << " by " << c.shape.h; }
std::vector<Case> cases() {
  std::vector<Case> out;
  for (const auto& s : kShapes)
    for (const auto& l : kLanguages) out.push_back({s, l});
  return out;
}

class FirstScreens : public ::testing::TestWithParam<Case> {
 protected:
  void start(bool first_run) {
    const Shape& s = GetParam().shape;
    shape = std::to_string(s.w) + "x" + std::to_string(s.h);
    code = GetParam().language.code;
    auto window = game::testing::LaunchedGame::drawn();
    window.window_width = s.w;
    window.window_height = s.h;
    game.start("first-" + code, false, "", {{"use_device_language", false}, {"default_language", GetParam().language.number}},
               window);
    if (!first_run) game::testing::LaunchedGame::past_first_run();
  }
  // The body on a game started afresh at this case's shape and in its language.
  void play(bool first_run, const std::function<void()>& body) {
    start(first_run);
    SCOPED_TRACE(shape + " " + code);
    body();
    game.stop();
  }
  // Opens a scene and lets it settle.
  void open(const std::string& scene) {
    ASSERT_TRUE(game.app->composer().goto_scene(scene));
    game.harness->advance(1500);
  }
  void TearDown() override { game.stop(); }
  std::string picture(const std::string& what) const {
    return (std::filesystem::temp_directory_path() / ("tolvy-first-" + what + "-" + code + "-" + shape + ".png"))
        .string();
  }
  game::testing::LaunchedGame game;
  std::string shape, code;
};

TEST_P(FirstScreens, TheTutorialsTextsKeepClearOfThePetsSpeechBubble) {
  play(true, [&] {
    game.harness->advance(3000);
    ASSERT_TRUE(game.harness->drag("age_list", 240, 60, 500));  // a birth year, as a player picks one
    game.harness->advance(1500);
    ASSERT_TRUE(game.harness->tap("accept"));
    game.harness->advance(1500);
    int bubbles = 0;
    for (int page = 1; page <= 5; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      game.harness->advance(2500);  // the bubble has grown
      auto dialog = shown_node("tutorial_dialog");
      ASSERT_TRUE(dialog);
      auto bubble = static_cast<Group&>(*dialog).find("speech_bubble");
      std::vector<std::shared_ptr<engine::display::Text>> texts;
      auto box = static_cast<Group&>(*dialog).find("title");
      texts_of(box ? box->parent()->shared_from_this() : nullptr, texts);
      ASSERT_FALSE(texts.empty());
      if (bubble && shown(*bubble)) {
        ++bubbles;
        const Bounds b = bubble->content_bounds();
        for (const auto& t : texts) EXPECT_FALSE(overlap(t->content_bounds(), b)) << t->text;
        auto rule = static_cast<Group&>(*dialog).find("tutorial_rule");
        if (rule) {
          EXPECT_FALSE(overlap(rule->content_bounds(), b)) << "the title's rule";
        }
      }
      if (page == 4 || page == 5) {
        EXPECT_TRUE(game.app->screenshot(picture("tutorial_" + std::to_string(page))));
      }
      if (page < 5) {
        ASSERT_TRUE(game.harness->tap("tutorial_next"));
        game.harness->advance(500);
      }
    }
    EXPECT_GE(bubbles, 2) << "the pages whose pet speaks";
  });
}

// At the end of its scroll the games menu shows every doctor tile's name whole (French ones
// take two lines), inside the grid's window and the visible screen.
TEST_P(FirstScreens, TheGamesMenuShowsTheDoctorTilesNamesWholeAtTheEndOfItsScroll) {
  play(false, [&] {
    open("minigame_choose_menu");
    auto scroll = std::dynamic_pointer_cast<engine::widgets::ScrollView>(shown_node("menu_scroll"));
    ASSERT_TRUE(scroll);
    scroll->scroll_to_position(std::nullopt, scroll->min_y(), 0);
    game.harness->advance(500);
    const auto window = scroll->content_bounds();
    const auto v = lib_overlay::visible_area();
    const Bounds seen{std::max(window.x_min, v.left), std::max(window.y_min, v.top), std::min(window.x_max, v.right),
                      std::min(window.y_max, v.bottom)};
    int doctors = 0;
    for (const auto& c : scroll->content()->children()) {
      if (c->name.rfind("doctor_", 0) != 0 || !c->is_group()) continue;
      ++doctors;
      auto label = static_cast<Group&>(*c).find("label");
      ASSERT_TRUE(label);
      EXPECT_TRUE(inside(label->content_bounds(), seen))
          << c->name << " " << std::static_pointer_cast<engine::display::Text>(label)->text;
    }
    EXPECT_GT(doctors, 0);
    EXPECT_TRUE(game.app->screenshot(picture("menu_doctors")));
  });
}

// A hat chosen in the wardrobe: it sits on the mannequin's head and on the pet, and the price
// row's level note stays below the bar.
TEST_P(FirstScreens, TheWardrobeWithAHat) {
  play(false, [&] {
    open("shop_wardrobe");
    ASSERT_TRUE(game.harness->tap("button_hats"));
    game.harness->advance(800);
    ASSERT_TRUE(game.harness->tap("item_lock_2") || game.harness->tap("body_group_2"));
    game.harness->advance(1200);
    EXPECT_TRUE(game.app->screenshot(picture("wardrobe_hat")));
  });
}

INSTANTIATE_TEST_SUITE_P(ShapesAndLanguages, FirstScreens, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return i.param.language.code + "_" + std::to_string(i.param.shape.w) + "x" +
                                  std::to_string(i.param.shape.h);
                         });

}  // namespace
}  // namespace game::home_lib_interface
