// Five games laid about the view's middle (the archer, the bush game, the ant smasher, the hen
// and tap the dog), followed through the window's shapes beside the ad band and played on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.hpp"
#include "engine/input/touch_devices.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/minigames/ant_smasher/ant_smasher.hpp"
#include "game/minigames/archer/archer.hpp"
#include "game/minigames/bush/bush.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/minigames/hen/hen.hpp"
#include "game/minigames/tap_the_dog/tap_the_dog.hpp"

namespace game {
namespace {

namespace shapes = game::testing::shapes;
using engine::display::Node;

// Where a display object's origin stands in the content.
std::pair<double, double> placed(const Node& n) {
  double x = n.x, y = n.y;
  if (auto* p = n.parent()) p->local_to_content(n.x, n.y, x, y);
  return {x, y};
}
std::pair<double, double> view_middle() {
  const auto v = lib_overlay::visible_area();
  return {(v.left + v.right) / 2, (v.top + v.bottom) / 2};
}
std::pair<double, double> centre(const Node& n) {
  const auto b = n.content_bounds();
  return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}

// A game, an object it lays about the view's middle, and one move a player makes at what the
// view shows: the move answers what went wrong, or nothing when it landed.
struct MiddleGame {
  const char* scene;
  const char* at_middle;
  std::function<std::string(shapes::Game&, lib_object::LibObject&)> move;
};

std::string throw_a_dart(shapes::Game& g, lib_object::LibObject& o) {
  auto& a = dynamic_cast<minigame_archer::MinigameArcher&>(o);
  // The target held still and bare, so that the dart sticks where it meets the rim.
  a.target_body->set_angular_velocity(0);
  for (const auto& c : a.layers["game"]->children())
    if (auto d = std::dynamic_pointer_cast<minigame_archer::Dart>(c); d && d->stuck) d->destroy();
  g.harness->frame();
  const int stuck = a.darts_stuck;
  const auto [x, y] = view_middle();
  g.harness->tap(x, y);
  g.harness->advance(600);
  return a.darts_stuck == stuck + 1 ? "" : "the dart did not stick in the target";
}

std::string open_a_bush(shapes::Game& g, lib_object::LibObject& o) {
  auto& level = *dynamic_cast<minigame_bush::MinigameBush&>(o).level;
  for (int i = 1; i <= level.row.width; ++i)
    for (int j = 1; j <= level.row.height; ++j) {
      if (level.is_opened(i, j) || !level.takes_taps(i, j)) continue;
      const auto [x, y] = centre(*level.items["bush_top_" + std::to_string(i) + std::to_string(j)]);
      g.harness->tap(x, y - 5);
      g.harness->advance(600);
      return level.is_opened(i, j) ? "" : "the bush tapped did not open";
    }
  return "no bush left to tap";
}

std::string smash_a_bug(shapes::Game& g, lib_object::LibObject& o) {
  auto& a = dynamic_cast<minigame_ant_smasher::MinigameAntSmasher&>(o);
  for (int wait = 0; wait < 100; ++wait) {
    const auto v = lib_overlay::visible_area();
    for (const auto& b : a.live_bugs()) {
      const auto [x, y] = placed(*b);
      if (b->dead || x < v.left + 30 || x > v.right - 30 || y < v.top + 60 || y > v.bottom - 30) continue;
      // Where a finger reaches what is drawn of it (a tap is tested against the picture).
      const int lives = b->lives;
      if (!g.harness->tap(b->name)) return "the bug is not on screen";
      g.harness->frame();
      return b->lives < lives ? "" : "the tap did not reach the bug";
    }
    g.harness->advance(100);
  }
  return "no bug came into the view";
}

std::string push_the_hen(shapes::Game& g, lib_object::LibObject& o) {
  auto& hen = dynamic_cast<minigame_hen::MinigameHen&>(o);
  for (int wait = 0; wait < 50 && !hen.touchable; ++wait) g.harness->advance(100);
  for (int i = 0; i < 3; ++i) {
    const auto [x, y] = centre(*hen.hen);
    g.harness->tap(x, y);
    g.harness->advance(50);
  }
  if (hen.progress <= 0) return "the taps did not reach the hen";
  g.harness->advance(1500);
  // Back at rest she sits on her nest, as when the game opens at this shape.
  const double on_nest = placed(*hen.hen).second - placed(*hen.items["nest_back"]).second;
  return std::abs(on_nest + 18) < 1e-6 ? "" : "the hen rests " + std::to_string(on_nest + 18) + " units off her nest";
}

std::string pair_two_dogs(shapes::Game& g, lib_object::LibObject& o) {
  auto& t = dynamic_cast<minigame_tap_the_dog::MinigameTapTheDog&>(o);
  std::vector<std::string> dogs;
  for (const auto& [k, v] : t.items)
    if (v && k.rfind("dog_", 0) == 0 && k.find("_sprite") == std::string::npos) dogs.push_back(k);
  auto colour = [&](const std::string& d) { return t.items[d]->props.value("color_index", 0); };
  for (std::size_t i = 0; i < dogs.size(); ++i)
    for (std::size_t j = i + 1; j < dogs.size(); ++j) {
      if (colour(dogs[i]) != colour(dogs[j])) continue;
      for (const auto& d : {dogs[i], dogs[j]}) {
        const auto [x, y] = centre(*t.items[d]);
        g.harness->tap(x, y);
        g.harness->advance(100);
      }
      g.harness->advance(400);
      return t.items.count(dogs[i]) || t.items.count(dogs[j]) ? "the pair tapped is still on the board" : "";
    }
  return "no pair on the board";
}

// Opened at 16:9 with ads on and given the shapes a player gives the window (at 4:3 the view
// grows upwards only, beside the band, and its middle moves up), each game keeps what it laid
// about the middle as far from it as at the opening, and a move aimed at what the view shows
// still lands: a dart sticks, a bush opens, a bug is hit, the hen comes back onto her nest, a
// pair of dogs goes.
TEST(GamesAboutTheMiddle, FollowTheMiddleThroughEveryShapeAndPlayOn) {
  const MiddleGame games[] = {
      {"minigame_archer", "bg", throw_a_dart},
      {"minigame_bush", "current_level", open_a_bush},
      {"minigame_ant_smasher", "donut", smash_a_bug},
      {"minigame_hen", "nest_back", push_the_hen},
      {"minigame_tap_the_dog", "bg_decor_1", pair_two_dogs},
  };
  const shapes::Shape given[] = {{960, 720, "4:3"}, {600, 700, "600 by 700"}, shapes::k_wide};
  shapes::Game g(shapes::k_wide, "about-the-middle");
  // One finger: the pair window is then a second and a half, and the taps of a pair come well
  // within it.
  engine::touch_devices(g.harness->rt()).set_answer(false);
  for (const auto& played : games) {
    SCOPED_TRACE(played.scene);
    shapes::close_all(g);
    ASSERT_TRUE(shapes::go(g, played.scene));
    g.harness->advance(1500);
    auto field = shapes::game_of<lib_object::LibObject>(g);
    ASSERT_TRUE(field);
    const auto mark = field->items[played.at_middle];
    ASSERT_TRUE(mark);
    const auto [x0, y0] = placed(*mark);
    const auto [mx0, my0] = view_middle();
    for (const auto& shape : given) {
      SCOPED_TRACE(shape.name);
      g.harness->resize_window(shape.w, shape.h);
      g.harness->advance(600);
      const auto [x, y] = placed(*mark);
      const auto [mx, my] = view_middle();
      if (std::string(shape.name) == "4:3") {
        ASSERT_LT(my, my0 - 5) << "the middle moves up beside the band";
      }
      EXPECT_NEAR(x - mx, x0 - mx0, 1e-6);
      EXPECT_NEAR(y - my, y0 - my0, 1e-6);
      EXPECT_EQ(played.move(g, *field), "");
    }
  }
}

}  // namespace
}  // namespace game
