// The pool: the darkness the candles lift, the pet's action rules (forced touches, the idle
// chain, the tea block), the home button's exit question and the back key.
#include "game/spa/spa_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
namespace ls = game::lib_stats;
using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::NodePtr;
using game::spa::PoolProp;

class SpaPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("spa-pool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    game::globals().session["spa_firefly_tutorial"] = !first_visit();
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e); });
    auto& c = game_.app->composer();
    ASSERT_TRUE(c.goto_scene("spa_reception"));
    game_.harness->advance(600);
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    ASSERT_TRUE(c.goto_scene("spa_pool"));
    game_.harness->advance(600);
    pool = dynamic_cast<game::spa::SpaPool*>(c.get_scene("spa_pool"));
    ASSERT_TRUE(pool);
    room = pool->room();
    ASSERT_TRUE(room);
  }
  void TearDown() override {
    if (room) room->destroy();
    game_.stop();
  }
  virtual bool first_visit() const { return false; }
  TouchEvent at(TouchPhase phase, double x, double y) {
    TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    return e;
  }
  // The prop's origin in content coordinates.
  std::pair<double, double> place(const game::spa::PoolProp& p) {
    double cx = 0, cy = 0;
    p.parent()->local_to_content(p.x, p.y, cx, cy);
    return {cx, cy};
  }
  // Picks the prop up, lets the grab glide end, puts its origin at pool-local (x, y) and lets go.
  void release_at(game::spa::PoolProp& p, double x, double y, const NodePtr& part = nullptr) {
    auto [cx, cy] = place(p);
    NodePtr target = part ? part : p.shared_from_this();
    target->dispatch_touch(at(TouchPhase::began, cx, cy));
    game_.harness->advance(400);
    double px = 0, py = 0;
    room->pool()->local_to_content(x, y, px, py);
    double lx = 0, ly = 0;
    p.parent()->content_to_local(px, py, lx, ly);
    p.x = lx;
    p.y = ly;
    target->dispatch_touch(at(TouchPhase::ended, px, py));
  }
  int count(const std::string& action) const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action;
    return n;
  }
  void tap_candle(int i) {
    TouchEvent e;
    e.phase = TouchPhase::began;
    auto c = room->candle(i);
    ASSERT_TRUE(c);
    for (auto& child : c->children())
      if (child->name == "touch_area") child->dispatch_touch(e);
  }
  game::testing::LaunchedGame game_;
  game::spa::SpaPool* pool = nullptr;
  std::shared_ptr<game::spa::PoolRoom> room;
  std::vector<Json> actions;
};

TEST_F(SpaPoolTest, CandlesLiftTheDarknessInTenthsUntilFourAreLit) {
  auto filter = room->items.at("filter");
  EXPECT_DOUBLE_EQ(filter->alpha, 0.4);
  const double expected[] = {0.3, 0.2, 0.1, 0, 0};
  for (int i = 1; i <= 5; ++i) {
    tap_candle(i);
    game_.harness->advance(300);
    EXPECT_NEAR(filter->alpha, expected[i - 1], 1e-9) << i << " lit";
  }
  EXPECT_EQ(count("pool_candle"), 1);  // sent once while it stays the current action
  for (int i = 5; i >= 3; --i) tap_candle(i);
  game_.harness->advance(300);
  EXPECT_NEAR(filter->alpha, 0.2, 1e-9);
}

TEST_F(SpaPoolTest, TheIdleChainAndTheTeaBlock) {
  ASSERT_GE(count("pool_idle"), 1);
  Json idle;
  for (const auto& e : actions)
    if (e.value("action", "") == "pool_idle") idle = e;
  ASSERT_TRUE(idle.contains("anim_callback"));
  game::event_callbacks::call(idle["anim_callback"]);
  EXPECT_EQ(count("pool_touch") + count("pool_random"), 1);
  // A touch on the pet asks for "pool_touch" every time, forced.
  auto pet = room->get_character();
  ASSERT_TRUE(pet && pet->touch_override);
  TouchEvent e;
  e.phase = TouchPhase::began;
  const int touches = count("pool_touch");
  EXPECT_TRUE(pet->touch_override(e));
  EXPECT_TRUE(pet->touch_override(e));
  EXPECT_EQ(count("pool_touch"), touches + 2);
  e.phase = TouchPhase::moved;
  EXPECT_TRUE(pet->touch_override(e));  // every phase is taken: the pet is never lifted here
  // "pool_tea" blocks everything, forced or not, until its end.
  room->set_character_animation("pool_tea");
  const std::size_t n = actions.size();
  room->set_character_animation("pool_touch", true);
  tap_candle(1);
  EXPECT_EQ(actions.size(), n);
  game::event_callbacks::call(actions.back()["anim_callback"]);
  EXPECT_FALSE(room->block_animations);
  EXPECT_EQ(actions.back().value("action", ""), "pool_idle");
}

TEST_F(SpaPoolTest, TheHomeButtonAsksFirstAndADeclineLetsItBePressedAgain) {
  ASSERT_TRUE(pool->home);
  pool->home_release();
  game_.harness->advance(400);
  auto& hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud && hud->popup());
  EXPECT_TRUE(pool->home->is_pressed);
  // The back key closes the open question as a decline.
  pool->onBackButtonPressed();
  game_.harness->advance(400);
  EXPECT_FALSE(pool->home->is_pressed);
  EXPECT_EQ(game_.app->composer().current_name(), "spa_pool");
  pool->home_release();
  game_.harness->advance(400);
  EXPECT_TRUE(hud->popup());
}

TEST_F(SpaPoolTest, TheBackKeyIsIgnoredUntilTheSceneIsShown) {
  pool->is_loaded = false;
  pool->onBackButtonPressed();
  game_.harness->advance(400);
  EXPECT_FALSE(pool->home->is_pressed);
  auto& hud = game::home_lib_interface::main_interface();
  EXPECT_FALSE(hud && hud->popup());
}

// A window given another shape moves what stands by the lower edge, with its resting place: a
// toy held meanwhile stays under the finger and, let go, glides back to the moved place; a toy
// in the water stays where it floats.
TEST_F(SpaPoolTest, AnotherShapeOfTheWindowMovesTheRestingPlacesWithTheLowerEdge) {
  auto held = room->item<PoolProp>("toy_1");
  auto floating = room->item<PoolProp>("toy_2");
  auto cup = room->item<PoolProp>("teacup");
  ASSERT_TRUE(held && floating && cup);
  release_at(*floating, 20, -60);
  game_.harness->advance(1000);
  ASSERT_TRUE(floating->in_pool);
  auto [hx, hy] = place(*held);
  held->dispatch_touch(at(TouchPhase::began, hx, hy));
  game_.harness->advance(400);
  const double held_y = held->y, floating_y = floating->y, cup_y = cup->y, tall = game::spa::tall_shift();
  const double rest_y = held->original_y.value();
  game_.harness->resize_window(426, 320);  // 4:3: a taller view
  game_.harness->advance(100);
  const double dy = game::spa::tall_shift() - tall;
  ASSERT_GT(dy, 10);
  EXPECT_EQ(held->y, held_y);
  EXPECT_EQ(floating->y, floating_y);
  EXPECT_EQ(cup->y, cup_y + dy);
  auto [px, py] = place(*held);
  held->dispatch_touch(at(TouchPhase::ended, px, py));
  game_.harness->advance(400);
  EXPECT_FALSE(held->in_pool);
  EXPECT_NEAR(held->y, rest_y + dy, 1e-6);
}

// Toys and bombs let go over the water drop in; elsewhere they glide back.
TEST_F(SpaPoolTest, TheWaterEntryZoneAndItsEdges) {
  struct Case {
    double x, y;
    bool in;
  } cases[] = {{-102, 29, true}, {146, -140, true}, {-103, 0, false}, {147, 0, false}, {0, 30, false}, {20, -60, true}};
  for (const auto& c : cases) {
    auto toy = room->item<PoolProp>("toy_1");
    if (!toy) toy = std::dynamic_pointer_cast<PoolProp>(room->pool()->items["toy_1"]);
    ASSERT_TRUE(toy);
    const int toys = count("pool_toy");
    release_at(*toy, c.x, c.y);
    game_.harness->advance(400);
    EXPECT_EQ(toy->in_pool, c.in) << c.x << "," << c.y;
    EXPECT_EQ(count("pool_toy"), toys + (c.in ? 1 : 0)) << c.x << "," << c.y;
    if (!c.in) {
      auto [cx, cy] = place(*toy);
      EXPECT_NEAR(cx, toy->original_x.value(), 1e-6);  // back on the floor, in the room's layer
      EXPECT_NEAR(cy, toy->original_y.value(), 1e-6);
    } else {
      EXPECT_NEAR(toy->y, 30, 1e-6);
      EXPECT_GE(toy->x, -78 + 65 / 2.0 - 1e-6);
      EXPECT_LE(toy->x, 122 - 65 / 2.0 + 1e-6);
      EXPECT_TRUE(room->pool()->items.count("toy_1"));
      EXPECT_FALSE(room->items.count("toy_1"));
    }
  }
}

TEST_F(SpaPoolTest, PickingAToyOutWhileItGlidesDownCancelsTheLanding) {
  auto toy = room->item<PoolProp>("toy_2");
  ASSERT_TRUE(toy);
  const int toys = count("pool_toy");
  release_at(*toy, 0, -120);
  game_.harness->advance(20);
  auto [cx, cy] = place(*toy);
  toy->dispatch_touch(at(TouchPhase::began, cx, cy));
  game_.harness->advance(1000);
  EXPECT_EQ(count("pool_toy"), toys);
  EXPECT_FALSE(toy->in_pool);
  EXPECT_TRUE(room->items.count("toy_2"));
}

// A bomb in clear water spreads its colour: 399 launches over about 27.8 s, then the rings freeze.
TEST_F(SpaPoolTest, ABathBombSpreadsItsRingsAndComesBack) {
  auto bomb = room->item<PoolProp>("bath_bomb_2");
  ASSERT_TRUE(bomb);
  auto pool = room->pool();
  EXPECT_EQ(pool->get_water_particle()[0], "fn_water_particle1.png");
  release_at(*bomb, 10, -60);
  EXPECT_TRUE(bomb->props.value("is_busy", false));
  // Touches on a busy bomb pass through.
  auto [bx, by] = place(*bomb);
  EXPECT_FALSE(bomb->dispatch_touch(at(TouchPhase::began, bx, by)));
  game_.harness->advance(400);
  EXPECT_EQ(count("pool_bomb"), 1);
  ASSERT_EQ(pool->mesh_cnt, 1);
  auto r = pool->meshes.at(1);
  EXPECT_EQ(r->color_id, 2);
  EXPECT_TRUE(pool->items.count("mesh_1"));
  EXPECT_EQ(pool->get_water_particle()[0], "spa_pool/fn_water_particle1-green.png");
  for (const std::string& q : r->mesh->draw_order())
    if (q.rfind("p", 0) == 0) {
      auto f = r->mesh->quad(q);
      const int y = static_cast<int>(std::lround(f->tex_y1 * 889));
      EXPECT_TRUE(y == 2 || y == 101 || y == 200) << q << " shows the frame at " << y;  // green frames only
    }
  game_.harness->advance(6000);
  EXPECT_FALSE(bomb->props.value("is_busy", false));  // dissolved and fallen back
  EXPECT_FALSE(bomb->in_pool);
  EXPECT_TRUE(room->items.count("bath_bomb_2"));
  // The launches run on frames, so the 400th comes a little after 27.8 s.
  game_.harness->advance(26000);
  EXPECT_EQ(r->launches, 400);
  EXPECT_EQ(r->launch_timer, 0u);
  EXPECT_EQ(r->decay_runs, 25);
  EXPECT_TRUE(pool->items.count("mesh_1"));  // the colour stays in the water
}

TEST_F(SpaPoolTest, ANewerColourWipesTheOlderAndTheFaucetWashesEverythingOut) {
  auto pool = room->pool();
  pool->bath_bomb(1, 0);
  game_.harness->advance(3000);
  pool->bath_bomb(1, 20);  // the same colour takes over the emitters
  EXPECT_TRUE(pool->meshes.at(1)->dont_stop_particles);
  EXPECT_EQ(pool->meshes.at(1)->decay_timer, 0u);
  // Within 1000 ms the splashes keep the older colour while it is still fully opaque.
  EXPECT_EQ(pool->get_water_particle()[0], "spa_pool/fn_water_particle1-pink.png");
  pool->bath_bomb(3, 40);
  game_.harness->advance(8000);
  EXPECT_FALSE(pool->meshes.count(1));  // the first rings of the newer ones have spread
  EXPECT_FALSE(pool->meshes.count(2));
  ASSERT_TRUE(pool->meshes.count(3));
  EXPECT_EQ(pool->get_water_particle()[0], "spa_pool/fn_water_particle1-orange.png");
  auto pipe = pool->items.at("pipe");
  double cx = 0, cy = 0;
  pipe->local_to_content(0, 0, cx, cy);
  pipe->dispatch_touch(at(TouchPhase::began, cx, cy));
  EXPECT_EQ(actions.back().value("action", ""), "pool_water_pour");
  EXPECT_TRUE(pool->meshes.at(3)->is_hiding);
  game_.harness->advance(5300);
  EXPECT_FALSE(pool->meshes.count(3));
  EXPECT_EQ(pool->get_water_particle()[0], "fn_water_particle1.png");
  // With the faucet open a new colour starts faint and fades once its first ring has spread.
  auto r = pool->bath_bomb(2, 0);
  EXPECT_NEAR(r->mesh->alpha, 0.7, 1e-9);
  game_.harness->advance(15000);
  EXPECT_FALSE(pool->meshes.count(4));
}

TEST_F(SpaPoolTest, AFullQueueLaunchesNothingAndThePatternMovesOn) {
  auto pool = room->pool();
  auto r = pool->bath_bomb(1, 0);
  r->available_particles.clear();
  game_.harness->advance(2000);
  EXPECT_GT(r->launches, 10);
  EXPECT_TRUE(r->available_particles.empty());
  for (int q = 1; q <= 171; ++q) EXPECT_EQ(r->mesh->transition_count("p" + std::to_string(q)), 0) << q;
}

TEST_F(SpaPoolTest, TheTeaBrewsPoursAndIsDrunk) {
  auto stand = room->items.at("teapot_stand");
  auto pot = room->item<PoolProp>("teapot");
  auto cup = room->item<PoolProp>("teacup");
  ASSERT_TRUE(pot && cup);
  auto area = std::static_pointer_cast<engine::display::Group>(stand)->find("touch_area");
  ASSERT_TRUE(area);
  // The empty teapot leaves its touch to the stand below.
  auto [px, py] = place(*pot);
  EXPECT_FALSE(pot->dispatch_touch(at(TouchPhase::began, px, py)));
  EXPECT_TRUE(area->dispatch_touch(at(TouchPhase::began, px, py)));
  EXPECT_FALSE(area->dispatch_touch(at(TouchPhase::began, px, py)));  // brewing: nothing more
  game_.harness->advance(5400);
  EXPECT_GT(pot->items.at("water")->alpha, 0);
  game_.harness->advance(200);
  EXPECT_EQ(pot->items.at("water")->alpha, 0);
  // A tap on the brewed teapot pours at once into the cup in its place.
  auto fire = std::static_pointer_cast<game::lib_object::LibObject>(stand)->layers.at("fire");
  EXPECT_GT(fire->alpha, 0.5);  // still lit, 2000 ms after the tea is ready
  EXPECT_TRUE(pot->dispatch_touch(at(TouchPhase::began, px, py)));
  EXPECT_TRUE(pot->dispatch_touch(at(TouchPhase::ended, px + 1, py)));
  game_.harness->advance(300);
  EXPECT_EQ(actions.back().value("action", ""), "pool_water_pour");
  EXPECT_FALSE(pot->dispatch_touch(at(TouchPhase::began, px, py)));  // busy pouring
  EXPECT_EQ(fire->alpha, 0);  // picked up: the stand went out at once
  EXPECT_FALSE(pot->timers.contains("stop_shaking"));
  game_.harness->advance(5000);
  EXPECT_NEAR(pot->x, pot->original_x.value(), 1e-6);  // back on the stand
  // The full cup to the mouth and away, then let go at the mouth: the pet drinks.
  auto pet = room->get_character();
  auto [cx, cy] = place(*cup);
  EXPECT_TRUE(cup->dispatch_touch(at(TouchPhase::began, cx, cy)));
  game_.harness->advance(400);
  ASSERT_TRUE(pet->mouth_point);
  auto mouth = *pet->mouth_point;
  auto to_mouth = [&](double dx) {
    cup->dispatch_touch(at(TouchPhase::moved, mouth.first + dx - cup->move_offset_x, mouth.second - cup->move_offset_y));
  };
  to_mouth(0);
  EXPECT_EQ(actions.back().value("action", ""), "pool_open_mouth");
  to_mouth(60);
  EXPECT_EQ(actions.back().value("action", ""), "pool_idle");
  to_mouth(0);
  cup->dispatch_touch(at(TouchPhase::ended, mouth.first - cup->move_offset_x, mouth.second - cup->move_offset_y));
  game_.harness->advance(600);
  EXPECT_EQ(actions.back().value("action", ""), "pool_tea");
  EXPECT_TRUE(room->block_animations);
  game_.harness->advance(1500);
  EXPECT_FALSE(room->block_animations);
  EXPECT_FALSE(cup->dispatch_touch(at(TouchPhase::began, cx, cy)));  // empty now
}

TEST_F(SpaPoolTest, TheSoapWashesADirtyPetOnceAndTheRubEndsAfterHalfASecond) {
  auto soap = room->item<PoolProp>("soap");
  auto pet = room->get_character();
  ASSERT_TRUE(soap && pet);
  auto bar = soap->items.at("bar");
  pet->is_dirty = true;
  ls::set_game_data("is_dirty", true);
  double hx = 0, hy = 0;
  pet->local_to_content((pet->coords_head[0] + pet->coords_head[1]) / 2, (pet->coords_head[2] + pet->coords_head[3]) / 2, hx, hy);
  double bx = 0, by = 0;
  bar->parent()->local_to_content(bar->x, bar->y, bx, by);
  bar->dispatch_touch(at(TouchPhase::began, bx, by));
  game_.harness->advance(400);
  bar->dispatch_touch(at(TouchPhase::moved, hx - soap->move_offset_x, hy - soap->move_offset_y));
  EXPECT_EQ(actions.back().value("action", ""), "pool_soap");
  EXPECT_FALSE(pet->is_dirty);
  ASSERT_TRUE(ls::get_game_data("is_dirty"));
  EXPECT_EQ(*ls::get_game_data("is_dirty"), Json(false));
  EXPECT_TRUE(pet->props.value("cleaning", false));
  game_.harness->advance(600);
  EXPECT_FALSE(pet->props.value("cleaning", false));
  EXPECT_EQ(actions.back().value("action", ""), "pool_idle");
  EXPECT_NEAR(soap->items.at("dish")->x, 0, 1e-9);  // only the bar moves
}

TEST_F(SpaPoolTest, TheBucketPoursOnTheHeadAndStopsAQuarterSecondAfterMovingAway) {
  auto bucket = room->item<PoolProp>("bucket");
  auto pet = room->get_character();
  ASSERT_TRUE(bucket && pet);
  auto upright = bucket->items.at("upright");
  auto [bx, by] = place(*bucket);
  upright->dispatch_touch(at(TouchPhase::began, bx, by - 10));
  game_.harness->advance(400);
  EXPECT_EQ(count("pool_water_bowl_start"), 0);  // pouring, but not on the pet
  double hx = 0, hy = 0;
  pet->local_to_content((pet->coords_head[0] + pet->coords_head[1]) / 2, (pet->coords_head[2] + pet->coords_head[3]) / 2, hx, hy);
  // The pouring point sits at the upright image's (-80, 10): put it on the head.
  for (int i = 0; i < 2; ++i) {
    double ox = 0, oy = 0;
    upright->local_to_content(-80, 10, ox, oy);
    double fx = bx, fy = by - 10;
    fx += hx - ox;
    fy += hy - oy;
    upright->dispatch_touch(at(TouchPhase::moved, fx, fy));
    bx = fx;
    by = fy + 10;
  }
  EXPECT_EQ(actions.back().value("action", ""), "pool_water_bowl_start");
  EXPECT_EQ(count("pool_water_bowl_start"), 1);  // sent once while it stays the current action
  upright->dispatch_touch(at(TouchPhase::moved, bx - 150, by));
  game_.harness->advance(200);
  EXPECT_EQ(actions.back().value("action", ""), "pool_water_bowl_start");
  game_.harness->advance(100);
  EXPECT_EQ(actions.back().value("action", ""), "pool_idle");
}

class SpaPoolFirstVisit : public SpaPoolTest {
 protected:
  bool first_visit() const override { return true; }
};

TEST_F(SpaPoolFirstVisit, TheTutorialFireflyLightsCandleTwoAndIsRememberedOnce) {
  EXPECT_TRUE(room->items.count("firefly"));
  game_.harness->advance(1000);
  EXPECT_FALSE(room->candle(2)->is_on);
  game_.harness->advance(700);
  EXPECT_TRUE(room->candle(2)->is_on);
  EXPECT_EQ(count("pool_candle"), 1);
  EXPECT_FALSE(game::globals().session.contains("spa_firefly_tutorial") && game::globals().session["spa_firefly_tutorial"] == true);
  game_.harness->advance(1500);
  EXPECT_EQ(game::globals().session.value("spa_firefly_tutorial", false), true);
  // Fireflies keep coming, never more than ten.
  game_.harness->advance(60000);
  EXPECT_LE(room->firefly_cnt, 10);
  EXPECT_GE(room->firefly_cnt, 1);
  for (int i = 0; i < 30; ++i) room->spawn_new_firefly();
  EXPECT_EQ(room->firefly_cnt, 10);
}

// Candle 2 lit by the player before the tutorial firefly reaches it stays lit, with the one
// sound of the tap: the firefly finds it burning.
TEST_F(SpaPoolFirstVisit, ACandleLitBeforeTheFireflyComesSoundsOnce) {
  auto c = room->candle(2);
  ASSERT_TRUE(c);
  NodePtr area;
  for (auto& child : c->children())
    if (child->name == "touch_area") area = child;
  ASSERT_TRUE(area);
  const auto b = area->content_bounds();
  game::rooms::clear_played();
  game_.harness->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  ASSERT_TRUE(c->is_on);
  game_.harness->advance(3000);
  EXPECT_TRUE(c->is_on);
  EXPECT_EQ(std::count(game::rooms::played().begin(), game::rooms::played().end(), "candle_on"), 1);
  EXPECT_EQ(count("pool_candle"), 1);
}

TEST_F(SpaPoolTest, LaterVisitsStartWithTwoFireflies) {
  EXPECT_FALSE(room->items.count("firefly"));
  EXPECT_EQ(room->firefly_cnt, 2);
}

}  // namespace
