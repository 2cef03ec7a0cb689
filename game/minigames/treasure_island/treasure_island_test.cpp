// Treasure island: the rules as plain functions (points, gaps, bursts, bombs, the launch
// solver) and the built game under its frame: throws, the lid, contacts, health, the bomb
// lock, the end and the continue, the pools and the pause.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>

#include "engine/core/random.hpp"
#include "engine/physics/physics.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/minigames/treasure_island/treasure_island.hpp"

namespace game::minigame_treasure_island {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace ph = engine::physics;

Json shipped_doc() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_treasure_island.json");
  return Json::parse(f, nullptr, false);
}

TEST(TreasureIslandTables, TheShippedTableAndItsFaults) {
  const Tables t = read_tables(shipped_doc());
  ASSERT_TRUE(t.ok()) << t.error;
  EXPECT_EQ(t.bomb_damage, 25);
  EXPECT_EQ(t.miss_damage, 20);
  EXPECT_EQ(t.health_bonus, 20);
  EXPECT_EQ(t.health_chance, 10);
  ASSERT_EQ(t.palette.size(), 11u);
  EXPECT_EQ(t.palette[0], (std::array<int, 3>{224, 53, 39}));
  EXPECT_EQ(t.palette[10], (std::array<int, 3>{255, 143, 103}));
  for (const char* pointer : {"/constants/bomb_damage", "/spawn/gap_low", "/launch/speed", "/palette/3", "/particles/Stars/fade_in",
                              "/bomb_sheet/sequence", "/scenery/chest"}) {
    Json doc = shipped_doc();
    if (std::string(pointer) == "/scenery/chest") doc["scenery"].erase("chest");
    else doc[Json::json_pointer(pointer)] = "x";
    const Tables bad = read_tables(doc);
    EXPECT_FALSE(bad.ok()) << pointer;
    EXPECT_NE(bad.error.find("minigame_treasure_island.json"), std::string::npos) << bad.error;
  }
  EXPECT_FALSE(read_tables(Json()).ok());
}

TEST(TreasureIslandRules, GoldPointsFollowTheTable) {
  const Tables t = read_tables(shipped_doc());
  const int combos[] = {1, 10, 50, 100, 150, 300};
  const struct {
    double d;
    int points[6];
  } rows[] = {{10, {10, 10, 14, 18, 23, 43}}, {15, {12, 13, 18, 24, 32, 65}}, {20, {15, 16, 22, 30, 41, 90}}, {25, {17, 19, 26, 37, 51, 117}}};
  for (const auto& r : rows)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gold_points(t, r.d, combos[i]), r.points[i]) << "d " << r.d << " combo " << combos[i];
}

TEST(TreasureIslandRules, GapsBurstsAndBombs) {
  const Tables t = read_tables(shipped_doc());
  EXPECT_EQ(spawn_gap(t, 10).low, 850);
  EXPECT_EQ(spawn_gap(t, 10).high, 1000);
  EXPECT_EQ(spawn_gap(t, 25).low, 625);
  EXPECT_EQ(spawn_gap(t, 25).high, 700);
  EXPECT_EQ(spawn_gap(t, 10.1).low, 848);  // the bounds are cut to whole numbers
  EXPECT_EQ(burst_max(t, 11.9), 1);
  EXPECT_EQ(burst_max(t, 12), 2);
  EXPECT_EQ(burst_max(t, 23.9), 2);
  EXPECT_EQ(burst_max(t, 24), 3);
  // At d 10 the first four after a bomb never are one, the 14th always is; at d 25: 3 and 12.
  const struct {
    double d;
    int since, draw;
    bool bomb;
  } cases[] = {{10, 4, 1, false}, {10, 5, 1, true}, {10, 5, 10, false}, {10, 13, 100, false}, {10, 14, 100, true},
               {25, 3, 1, false}, {25, 4, 1, true}, {25, 11, 100, false}, {25, 12, 100, true}};
  for (const auto& c : cases) EXPECT_EQ(is_bomb(t, c.d, c.draw, c.since), c.bomb) << c.d << " " << c.since << " " << c.draw;
}

TEST(TreasureIslandRules, EveryLaunchLandsWithinItsToleranceOfItsTarget) {
  const Tables t = read_tables(shipped_doc());
  engine::Random random(7);
  for (int n = 0; n < 400; ++n) {
    const bool left = n % 2 == 0;
    const double o = double(random(25, 70));
    const double y0 = double(random(200, 250));
    const double a = double(random(60, static_cast<long long>(80 - o / 10)));
    const double target = left ? 160 + double(random(10, 30)) : 160 - double(random(10, 30));
    const Launch l = solve_launch(t, left ? -o : 320 + o, y0, target, left ? -a : a, left ? 9 : -9);
    SCOPED_TRACE(n);
    EXPECT_LT(std::abs(l.end_x - target), 2 + l.tries / 5.0);
    EXPECT_LE(l.tries, 12);
    EXPECT_LT(l.vy, 0);  // upwards
    EXPECT_EQ(l.vx > 0, left);  // towards the middle
  }
}

class TreasureIsland : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    ui = enter("minigame_treasure_island");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameTreasureIsland>(s->game().object);
    ASSERT_TRUE(game);
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_treasure_island") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  // The newest item thrown, held still at a point of the game.
  ItemPtr throw_one(double x = 160, double y = 370) {
    game->add_item();
    return hold(newest(), x, y);
  }
  // The item thrown last: the topmost in flight.
  ItemPtr newest() {
    const auto& kids = game->layers["game_front"]->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (auto i = std::dynamic_pointer_cast<Item>(*it)) return i;
    return nullptr;
  }
  ItemPtr hold(ItemPtr item, double x, double y) {
    if (!item) return item;
    item->x = x;
    item->y = y;
    if (item->body) {
      item->body->set_position(x, y);
      item->body->set_linear_velocity(0, 0);
    }
    return item;
  }
  // An item of the given kind (the draws give it its type; the kind is forced after), whose
  // contacts the test reports itself.
  ItemPtr item_of(const std::string& type, double y = 370) {
    auto i = throw_one(160, y);
    if (i && i->body) i->body->collision = nullptr;
    i->type = type;
    i->props["type"] = type;
    i->name = type;
    i->bomb = type == "bomb";
    i->health = type == "health";
    return i;
  }
  void press(engine::TouchPhase phase) {
    h->touch(0, phase, 240, 160);
    h->frame();
  }
  double flag_amount() const {
    double v = -1;
    game->find("flag")->effect.get("amount", v);
    return v;
  }
  bool controller_ran() const { return ui && ui->current_state != "game"; }
  std::shared_ptr<MinigameTreasureIsland> game;
};

TEST_F(TreasureIsland, TheBuiltGameNamesItsPartsAndStartsFull) {
  for (const char* n : {"touch", "chest", "chest_shadow", "chest_back", "chest_top_opened", "chest_top_closed", "chest_front", "dog",
                        "combo_text", "bg_1", "bg_2", "sea_back", "sea_front", "island", "stars", "ship", "flag"})
    EXPECT_TRUE(game->find(n)) << n;
  EXPECT_EQ(game->health, 100);
  EXPECT_FALSE(game->paused);
  EXPECT_DOUBLE_EQ(game->y, (game->H - 704) / 4);
  EXPECT_FALSE(game->layers["recycled"]->is_visible);
  EXPECT_FALSE(game->layers["game"]->is_visible);
  ASSERT_TRUE(game->layers["game"]->mask);
  EXPECT_EQ(game->layers["game"]->mask->file, "images/minigames/minigame_block_puzzle/mask.png");
  EXPECT_DOUBLE_EQ(game->layers["game"]->mask->x_scale, 2);
  // The game's own world: gravity 5 down at 100 units a metre; put back when it leaves.
  auto& w = h->rt().single<ph::World>();
  EXPECT_TRUE(w.running());
  EXPECT_DOUBLE_EQ(w.gravity().y, 5);
  EXPECT_DOUBLE_EQ(w.scale(), 100);
  ASSERT_TRUE(ui && ui->bar_fill);
  EXPECT_DOUBLE_EQ(ui->bar_fill->x_scale, 1);
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  EXPECT_FALSE(w.running());
  EXPECT_DOUBLE_EQ(w.scale(), 30);
}

TEST_F(TreasureIsland, ThrowsSidesAndBombsByTheirRules) {
  std::vector<bool> from_left;
  std::vector<std::string> types;
  for (int n = 0; n < 14; ++n) {
    game->add_item();
    auto item = newest();
    ASSERT_TRUE(item);
    from_left.push_back(item->x < 0);
    types.push_back(item->type);
  }
  const std::vector<bool> sides{false, false, false, false, true, false, true, false, true, false, true, false, true, false};
  EXPECT_EQ(from_left, sides);
  for (int n = 0; n < 4; ++n) EXPECT_NE(types[std::size_t(n)], "bomb") << n;
  // Without a bomb among the first 13, the 14th is forced at d 10.
  if (std::find(types.begin(), types.end() - 1, "bomb") == types.end() - 1) {
    EXPECT_EQ(types.back(), "bomb");
  }
}

TEST_F(TreasureIsland, TheSpawnClockAndTheDifficulty) {
  // The first tick comes 600 ms after the start.
  EXPECT_EQ(game->spawn_ticks, 0);
  h->advance(500);
  EXPECT_EQ(game->spawn_ticks, 0);
  h->advance(200);
  EXPECT_EQ(game->spawn_ticks, 1);
  EXPECT_NEAR(game->difficulty, 10.1, 1e-9);
  // The next gap is drawn with d before the tick: 848 to 998 ms at d 10.1.
  for (int n = 0; n < 20; ++n) {
    const double d = game->difficulty;
    game->spawn_tick();
    const auto gap = lib_object::timers().remaining(game->timers.get("spawn0"));
    EXPECT_GE(gap, spawn_gap(tables(), d).low);
    EXPECT_LE(gap, spawn_gap(tables(), d).high);
  }
  while (game->spawn_ticks < 149) game->spawn_tick();
  EXPECT_LT(game->difficulty, 25);
  game->spawn_tick();
  EXPECT_DOUBLE_EQ(game->difficulty, 25);
  game->spawn_tick();
  EXPECT_DOUBLE_EQ(game->difficulty, 25);
}

TEST_F(TreasureIsland, ContactsByTagLidAndKind) {
  // A gold over the closed lid breaks the combo; caught under the open lid it scores 10.
  game->combo = 2;
  game->item_contact(item_of("gold1"), "pickup");
  EXPECT_EQ(game->combo, 0);
  EXPECT_EQ(game->score, 0);
  press(engine::TouchPhase::began);
  EXPECT_TRUE(game->catching);
  EXPECT_TRUE(game->layers["game"]->is_visible);
  EXPECT_EQ(game->find("chest_top_opened")->alpha, 1);
  auto gold = item_of("gold2", 375);
  game->item_contact(gold, "pickup");
  EXPECT_TRUE(gold->picked);
  EXPECT_EQ(gold->parent(), game->layers["game"].get());
  EXPECT_EQ(game->combo, 1);
  EXPECT_EQ(game->score, 10);
  game->item_contact(gold, "pickup");  // later reports of a caught item count for nothing
  EXPECT_EQ(game->score, 10);
  // A gold whose centre is below the catch line is not caught, and breaks the combo again.
  auto low = item_of("gold3", 376);
  game->item_contact(low, "pickup");
  EXPECT_FALSE(low->picked);
  EXPECT_EQ(game->combo, 0);
  // A health item at 90 gives 100, and leaves the combo alone.
  game->health = 90;
  game->combo = 3;
  game->item_contact(item_of("health"), "pickup");
  EXPECT_EQ(game->health, 100);
  EXPECT_EQ(game->combo, 3);
  press(engine::TouchPhase::ended);
  EXPECT_FALSE(game->catching);
  EXPECT_FALSE(game->layers["game"]->is_visible);
  // In the sea a gold costs 20; a bomb or health item only splashes.
  game->item_contact(item_of("gold4", 480), "water");
  EXPECT_EQ(game->health, 80);
  game->item_contact(item_of("bomb", 480), "water");
  game->item_contact(item_of("health", 480), "water");
  EXPECT_EQ(game->health, 80);
  EXPECT_EQ(game->combo, 3);
  EXPECT_EQ(std::count_if(game->sounds_played.begin(), game->sounds_played.end(),
                          [](const std::string& n) { return n.rfind("pirate_splash_0", 0) == 0; }),
            3);
  // Beyond the view an item goes back to its pool.
  auto away = item_of("gold5", 700);
  game->item_contact(away, "outside");
  EXPECT_FALSE(away->is_visible);
  EXPECT_EQ(game->pool_size("gold5"), 1u);
}

TEST_F(TreasureIsland, AGoldThatStartsToCrossTheClosedLidCannotBeCaughtByOpeningIt) {
  auto gold = item_of("gold1", 368);
  game->combo = 1;
  game->item_contact(gold, "pickup");  // the contact begins with the lid closed
  EXPECT_EQ(game->combo, 0);
  press(engine::TouchPhase::began);
  game->combo = 1;
  hold(gold, 160, 380);  // the end report comes with the centre below the line
  game->item_contact(gold, "pickup");
  EXPECT_FALSE(gold->picked);
  EXPECT_EQ(game->combo, 0);
}

TEST_F(TreasureIsland, ACaughtBombLocksTheLidForASecondAndAPauseKeepsTheRest) {
  press(engine::TouchPhase::began);
  game->combo = 4;
  game->item_contact(item_of("bomb", 370), "pickup");
  EXPECT_EQ(game->health, 75);
  EXPECT_EQ(game->combo, 0);
  EXPECT_FALSE(game->catching);
  EXPECT_TRUE(game->locked);
  EXPECT_EQ(game->find("chest_top_opened")->alpha, 1);  // the open lid stays while catching is off
  EXPECT_TRUE(lib_object::timers().is_paused(game->timers.get("spawn0")));
  ASSERT_FALSE(game->clips_played.empty());
  const std::string hit = game->clips_played.back();
  EXPECT_TRUE(hit == "hit_03" || hit == "hit_07" || hit == "hit_08" || hit == "random_35") << hit;
  // Touches are ignored during the lock.
  press(engine::TouchPhase::ended);
  press(engine::TouchPhase::began);
  EXPECT_FALSE(game->catching);
  h->advance(600);
  game->pause_callback();
  h->advance(2000);
  EXPECT_TRUE(game->locked);
  game->pause_callback();
  EXPECT_TRUE(lib_object::timers().is_paused(game->timers.get("spawn0")));  // still held by the lock
  h->advance(300);
  EXPECT_TRUE(game->locked);
  h->advance(200);
  EXPECT_FALSE(game->locked);
  EXPECT_EQ(game->find("chest_top_closed")->alpha, 1);
  EXPECT_FALSE(lib_object::timers().is_paused(game->timers.get("spawn0")));
  // A finger that stayed down must touch again.
  press(engine::TouchPhase::began);
  EXPECT_TRUE(game->catching);
}

TEST_F(TreasureIsland, TheEndAndTheContinue) {
  // Four bombs without healing end a game; the frame hears it 1000 ms after the last one.
  game->cancel_timer(std::string("spawn0"));  // nothing else thrown meanwhile
  press(engine::TouchPhase::began);
  for (int n = 0; n < 4; ++n) {
    game->item_contact(item_of("bomb", 370), "pickup");
    if (n < 3) {
      h->advance(1100);
      press(engine::TouchPhase::began);
    }
  }
  EXPECT_EQ(game->health, 0);
  EXPECT_TRUE(game->out_of_health);
  EXPECT_DOUBLE_EQ(ui->bar_fill->x_scale, 0.001);
  h->advance(900);
  EXPECT_FALSE(controller_ran());
  h->advance(200);
  EXPECT_TRUE(controller_ran());
  EXPECT_TRUE(game->paused);
  EXPECT_TRUE(game->resume);
  // The continue keeps score, combo and difficulty and always gives back exactly 100.
  game->score = 321;
  game->combo = 7;
  game->difficulty = 14;
  game->health = -140;
  game->continue_callback();
  EXPECT_EQ(game->health, 100);
  EXPECT_DOUBLE_EQ(ui->bar_fill->x_scale, 1);
  EXPECT_FALSE(game->paused);
  EXPECT_FALSE(game->out_of_health);
  EXPECT_EQ(game->score, 321);
  EXPECT_EQ(game->combo, 7);
  EXPECT_EQ(game->difficulty, 14);
}

TEST_F(TreasureIsland, FiveGoldsInTheSeaEndAfter250MsAndClearTheSky) {
  auto flying = throw_one(100, 200);
  for (int n = 0; n < 5; ++n) game->item_contact(item_of("gold1", 480), "water");
  EXPECT_EQ(game->health, 0);
  EXPECT_TRUE(game->out_of_health);
  h->advance(200);
  EXPECT_FALSE(controller_ran());
  h->advance(100);
  EXPECT_TRUE(controller_ran());
  EXPECT_FALSE(flying->is_visible);
  EXPECT_EQ(flying->parent(), game->layers["recycled"].get());
  // Running out again while the end is under way starts nothing more; the bar keeps its scale.
  const std::string state = ui->current_state;
  game->item_contact(item_of("gold1", 480), "water");
  h->advance(300);
  EXPECT_EQ(ui->current_state, state);
  EXPECT_DOUBLE_EQ(ui->bar_fill->x_scale, 0.001);
}

TEST_F(TreasureIsland, PoolsAreFirstInFirstOutAndTakingCancelsTheParking) {
  auto a = item_of("gold6", 200), b = item_of("gold6", 210);
  a->is_visible = b->is_visible = false;
  game->return_to_pool(a);
  game->return_to_pool(a);  // twice does nothing
  game->return_to_pool(b);
  EXPECT_EQ(game->pool_size("gold6"), 2u);
  EXPECT_EQ(a->parent(), game->layers["recycled"].get());
  // Taken before its parking ran: the launch keeps its place.
  auto taken = game->take_from_pool("gold6");
  EXPECT_EQ(taken, a);
  a->y = 222;
  h->frame();
  h->frame();
  EXPECT_LT(a->y, 230);
  EXPECT_EQ(b->y, 1000);  // the other one was parked
  // Something without a type is not pooled.
  auto plain = std::make_shared<engine::display::Rect>(10, 4);
  game->return_to_pool(plain);
  EXPECT_EQ(plain->parent(), nullptr);
}

TEST_F(TreasureIsland, ThePauseHoldsTheWorldTheClocksAndThePet) {
  h->advance(700);
  const int ticks = game->spawn_ticks;
  game->pause_callback();
  EXPECT_TRUE(game->paused);
  EXPECT_TRUE(h->rt().single<ph::World>().paused());
  EXPECT_DOUBLE_EQ(flag_amount(), 0);
  h->advance(5000);
  EXPECT_EQ(game->spawn_ticks, ticks);
  game->pause_callback();
  EXPECT_FALSE(h->rt().single<ph::World>().paused());
  EXPECT_DOUBLE_EQ(flag_amount(), 0.07);
  // The pet's first step after the pause covers the paused time.
  h->frame();
  ASSERT_TRUE(game->dog);
  EXPECT_GT(game->dog->last_step(), 4.9);
}

}  // namespace
}  // namespace game::minigame_treasure_island

namespace game::minigame_treasure_island {
namespace {

// Real throws followed through the world to the solver's end line, y 500. Each thrown piece
// lands in the sea and goes back to its pool, so later throws re-use pieces: some taken again
// in the very frame they were given back, some after their parking, some after a while.
TEST_F(TreasureIsland, RealThrowsComeDownOnTheirTargetsReusedPiecesToo) {
  game->cancel_timer(std::string("spawn0"));  // the test throws
  const double end_y = tables().launch.end_y;
  const double g = h->rt().single<ph::World>().gravity().y * h->rt().single<ph::World>().scale();
  std::set<const Item*> seen;
  int reused = 0;
  const int waits[] = {0, 1, 2, 20};
  for (int n = 0; n < 120; ++n) {
    game->health = 100;  // golds in the sea cost health; the game must not end
    game->add_item();
    auto item = newest();
    ASSERT_TRUE(item && item->body);
    const bool again = !seen.insert(item.get()).second;
    reused += again;
    const double target = item->props["target_x"].get<double>();
    const double x0 = item->x;
    // Follow it to 40 units above the end line, then carry the flight on to the line.
    std::optional<double> landed;
    for (int f = 0; f < 400 && item->is_visible; ++f) {
      h->frame();
      if (!item->is_visible) break;
      if (item->y >= end_y - 40) {
        const auto v = item->body->linear_velocity();
        const double gs = g * item->body->gravity_scale(), dy = end_y - item->y;
        const double t = (-v.y + std::sqrt(v.y * v.y + 2 * gs * dy)) / gs;
        landed = item->x + v.x * t;
        break;
      }
    }
    SCOPED_TRACE(testing::Message() << "throw " << n << " " << item->type << (again ? " re-used" : " new") << " from " << x0);
    ASSERT_TRUE(landed) << "the throw never came down";
    // The solver's tolerance (2 + tries / 5, at most 4.4) and the world's own steps, under 2
    // more; a bomb falls at 0.9 of the weight the solver reckons with and comes down up to 27
    // units further on.
    EXPECT_LT(std::abs(*landed - target), item->bomb ? 30 : 6) << "landed at " << *landed << " for " << target;
    for (int f = 0; f < 200 && item->is_visible; ++f) h->frame();
    h->frames(waits[n % 4]);
  }
  EXPECT_GT(reused, 60);
}

}  // namespace
}  // namespace game::minigame_treasure_island
