// Globe trotters: its table and the bird's document, the spawn, colour, combo and points rules,
// and the game played by touches: the colour switch, the first seed, a wrong seed held through,
// the third life with its result, a continue, and the counter that fits the globe; and the game
// at the view's middle in every shape the window takes beside the ad band.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/random.hpp"
#include "engine/skeleton/skeleton_data.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/minigames/globe_trotters/globe_trotters.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_globe_trotters {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace fs = std::filesystem;

Json read(const std::string& path) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/" + path);
  return Json::parse(f, nullptr, false);
}
Json shipped() { return read("assets/data/minigames/minigame_globe_trotters.json"); }

TEST(GlobeTrottersTables, TheShippedTableLoadsAndAFaultNamesItsFile) {
  const Json doc = shipped();
  const Tables t = read_tables(doc);
  ASSERT_TRUE(t.error.empty()) << t.error;
  EXPECT_EQ(t.state.lives, 3);
  EXPECT_DOUBLE_EQ(t.state.last_spawn_angle, -360);
  EXPECT_DOUBLE_EQ(t.gap_step, 0.005);
  ASSERT_EQ(t.clouds.size(), 2u);
  EXPECT_EQ(t.clouds[0].count + t.clouds[1].count, 8);
  EXPECT_DOUBLE_EQ(t.clouds[0].anchor_y, 1);
  EXPECT_EQ(t.clouds[1].images.size(), 5u);
  EXPECT_DOUBLE_EQ(t.clouds[1].images[4].width, 54);
  for (const char* key : {"state", "constants", "clouds", "images"}) {
    Json bad = doc;
    bad.erase(key);
    EXPECT_NE(read_tables(bad).error.find("minigame_globe_trotters.json"), std::string::npos) << key;
  }
  Json bad = doc;
  bad["clouds"][0]["images"][1].erase("height");
  EXPECT_FALSE(read_tables(bad).error.empty());
}

// The bird's document serves the game: eight skins with a drawing for every image the lookup
// makes of them, and the four clips.
TEST(GlobeTrottersBird, TheDocumentHoldsEightSkinsAndTheFourClips) {
  const Json doc = read("assets/images/minigames/minigame_globe_trotters/bird/bird_skeleton.json");
  auto data = engine::skeleton::SkeletonData::read(doc, 0.25);
  ASSERT_TRUE(data);
  for (const char* clip : {"idle", "fly", "collect", "end"}) EXPECT_TRUE(data->find_animation(clip)) << clip;
  const fs::path art = fs::path(TOLVY_SOURCE_DIR) / "assets/art";
  for (int c = 1; c <= 8; ++c) {
    const std::string skin = std::to_string(c);
    ASSERT_TRUE(doc["skins"].contains(skin)) << skin;
    EXPECT_EQ(doc["skins"][skin]["body"]["body"].value("name", ""), skin + "/body");
    for (const auto& s : {std::string("default"), skin})
      for (auto& [slot, attachments] : doc["skins"][s].items())
        for (auto& [key, a] : attachments.items()) {
          const std::string png = bird_image(a.value("name", key), c);
          EXPECT_TRUE(fs::exists(art / (png.substr(0, png.size() - 4) + ".svg"))) << png << " in skin " << skin;
        }
  }
  const Json catalogue = read("assets/data/home_lib_inventory_def.json");
  ASSERT_EQ(catalogue["livingroom_bird"].size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(catalogue["livingroom_bird"][i].value("skin", ""), std::to_string(i + 1));
}

TEST(GlobeTrottersBird, TheImageLookupKeepsItsFourRules) {
  const std::string d = "images/minigames/minigame_globe_trotters/bird/";
  struct Case {
    const char* name;
    int color;
    std::string want;
  } cases[] = {{"legs", 4, d + "0/legs.png"},       {"eyes_on", 4, d + "0/eyes_on.png"},
               {"1/body", 4, d + "4/body.png"},      {"0/tear", 4, d + "0/tear.png"},
               {"head", 6, d + "6/head.png"},        {"wing", 2, d + "2/wing.png"}};
  for (const auto& c : cases) EXPECT_EQ(bird_image(c.name, c.color), c.want) << c.name;
}

TEST(GlobeTrottersRules, TheOwnColourFromTheLivingRoomAndTheSecondNeverAClashingPair) {
  struct Case {
    Json entry;
    int want;
  } cases[] = {{Json(), 1}, {Json(5), 5}, {Json(8), 8}, {Json(9), 1}, {Json(0), 1}, {Json(2.5), 1}, {Json("3"), 1}};
  for (const auto& c : cases) EXPECT_EQ(own_colour(c.entry), c.want) << c.entry.dump();
  for (int own = 1; own <= 8; ++own)
    for (int first = 1; first <= 8; ++first) {
      int n = first - 1;
      const int got = second_colour(own, [&] { return n++ % 8 + 1; });  // first, first + 1, ... round 1..8
      EXPECT_TRUE(colours_allowed(own, got)) << own << " and " << got;
    }
  EXPECT_FALSE(colours_allowed(2, 3));
  EXPECT_FALSE(colours_allowed(3, 2));
  EXPECT_FALSE(colours_allowed(1, 7));
  EXPECT_FALSE(colours_allowed(7, 1));
  EXPECT_FALSE(colours_allowed(4, 4));
  EXPECT_TRUE(colours_allowed(1, 2));
}

// The slot rules over seeded draws: 74 in 100 from 3 to 7 seeds in a row, none from 8 on, and
// always a seed when the last lies more than four gaps behind or a new colour has just begun.
TEST(GlobeTrottersRules, SlotChancesOverSeededRuns) {
  const Tables t = read_tables(shipped());
  engine::Random random;
  random.seed(11);
  auto draw = [&] { return static_cast<int>(random(1, 100)); };
  State s;
  s.last_spawn_angle = 0;
  s.colour_run = 2;
  for (int run : {3, 7, 8}) {
    s.spawn_run = run;
    int got = 0;
    for (int i = 0; i < 10000; ++i) got += slot_gets_seed(t, s, 100, draw);
    if (run < 8) { EXPECT_NEAR(got / 10000.0, 0.74, 0.02) << run; }
    else EXPECT_EQ(got, 0);
  }
  s.spawn_run = 8;
  EXPECT_TRUE(slot_gets_seed(t, s, 201, [] { return 100; }));  // more than four gaps of 50 behind
  EXPECT_FALSE(slot_gets_seed(t, s, 200, [] { return 1; }));
  s.colour_run = 1;
  EXPECT_TRUE(slot_gets_seed(t, s, 100, [] { return 100; }));
  s.eaten = 50;
  EXPECT_FALSE(slot_gets_seed(t, s, 100, [] { return 1; }));
  s.spawn_run = 2;
  EXPECT_TRUE(slot_gets_seed(t, s, 100, [] { return 100; }));
}

TEST(GlobeTrottersRules, AfterAGapTheOtherColourComesEightyNineTimesInAHundred) {
  engine::Random random;
  random.seed(5);
  int other = 0;
  for (int i = 0; i < 10000; ++i) {
    State s;
    s.last_colour = 3;
    s.colour_run = 0;
    const int c = spawn_colour(s, 3, 5, [&] { return random(1, 2) == 1; }, [&] { return static_cast<int>(random(1, 100)); });
    other += c == 5;
    EXPECT_EQ(s.colour_run, 1);
    EXPECT_EQ(s.last_colour, c);
  }
  EXPECT_NEAR(other / 10000.0, 0.89, 0.015);
  // No last colour yet: the bird's own.
  State s;
  EXPECT_EQ(spawn_colour(s, 3, 5, [] { return false; }, [] { return 1; }), 3);
  EXPECT_EQ(s.last_colour, 3);
  // Within the limit a run keeps its colour; at the limit the coin decides.
  State run;
  run.last_colour = 5;
  run.colour_run = 3;
  EXPECT_EQ(spawn_colour(run, 3, 5, [] { return true; }, [] { return 1; }), 5);
  EXPECT_EQ(run.colour_run, 4);
  EXPECT_EQ(spawn_colour(run, 3, 5, [] { return true; }, [] { return 1; }), 3);
  EXPECT_EQ(run.colour_run, 1);
  // No colour yet and the draw not taken: one of the two at random, the last colour still none.
  State none;
  const int c = spawn_colour(none, 3, 5, [] { return false; }, [] { return 95; });
  EXPECT_EQ(c, 5);
  EXPECT_EQ(none.last_colour, 0);
}

TEST(GlobeTrottersRules, CombosAndPoints) {
  struct Combo {
    double combo, rotation, last_rotation;
    int colour, last_colour;
    double want;
  } combos[] = {
      {5, 150, 100, 1, 1, 5 + 1.0 / 3},   // the neighbouring slot
      {6, 150, 100, 2, 1, 7},             // the neighbouring slot, the colour changed
      {10, 200, 100, 1, 1, 6},            // 100 back keeps a fifth of the excess
      {10, 225, 100, 1, 1, 5},            // 125 back drops to 5
      {10, 400, 100, 1, 1, 5},            // never below 5
  };
  for (const auto& c : combos)
    EXPECT_NEAR(combo_after(c.combo, 50, c.rotation, c.last_rotation, c.colour, c.last_colour), c.want, 1e-9) << c.rotation;
  struct Points {
    double combo;
    int eaten, want;
  } points[] = {{5, 100, 5}, {6, 100, 6}, {5, 1000, 8}, {5.1, 0, 5}, {5.5, 0, 6}};
  for (const auto& p : points) EXPECT_EQ(seed_points(p.combo, p.eaten), p.want) << p.combo << " at " << p.eaten;
}

TEST(GlobeTrottersRules, TheCollectSoundAvoidsTheLastThreeWithinElevenDraws) {
  std::deque<int> recent{1, 2, 3};
  int n = 0;
  EXPECT_EQ(collect_sound(recent, [&] { return ++n <= 2 ? 2 : 6; }), 6);
  EXPECT_EQ(n, 3);
  n = 0;
  EXPECT_EQ(collect_sound(recent, [&] { return ++n, 1; }), 1);  // the last draw stands
  EXPECT_EQ(n, 11);
}

class GlobeTrotters : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    h->rt().random().seed(49);
  }
  void TearDown() override {
    if (scenes && scenes->current_name() == "minigame_globe_trotters") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    FrameTest::TearDown();
  }
  void play() {
    ui = enter("minigame_globe_trotters");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameGlobeTrotter>(s->game().object);
    ASSERT_TRUE(game);
    h->advance(1100);  // the fly-in
  }
  // A seed of `colour` just ahead of the bird.
  SeedPtr seed_ahead(int colour) {
    auto seed = game->spawn_seed();
    seed->color = colour;
    seed->rotation = game->bird_rotation() + 5;
    return seed;
  }
  std::shared_ptr<MinigameGlobeTrotter> game;
};

TEST_F(GlobeTrotters, TheFirstTouchStartsTheFlightAndAShortOneKeepsTheOwnColour) {
  play();
  ASSERT_TRUE(game->bird->dead);
  EXPECT_TRUE(game->items["touch"]->is_hit_testable);
  const int own = game->own;
  h->touch(0, engine::TouchPhase::began, 240, 160);
  h->advance(60);
  h->touch(0, engine::TouchPhase::ended, 240, 160);
  h->advance(200);
  EXPECT_TRUE(game->s.flying);
  EXPECT_FALSE(game->bird->dead);
  EXPECT_EQ(game->bird->color, own);
  // In flight a touch shows the second colour at once, until it ends.
  h->touch(0, engine::TouchPhase::began, 240, 160);
  h->frame();
  EXPECT_EQ(game->bird->color, game->second);
  h->touch(0, engine::TouchPhase::ended, 240, 160);
  h->frame();
  EXPECT_EQ(game->bird->color, own);
}

TEST_F(GlobeTrotters, AStartingHoldOverATenthShowsTheSecondColourAndTheFirstSlotHasASeed) {
  play();
  h->touch(0, engine::TouchPhase::began, 240, 160);
  h->advance(150);
  EXPECT_EQ(game->bird->color, game->second);
  ASSERT_FALSE(game->seeds.empty()) << "the first slot check spawns a seed";
  EXPECT_EQ(game->seeds[0]->name, "seed_1");
  EXPECT_NEAR(game->seeds[0]->rotation, -90 + 120, 2);
  h->touch(0, engine::TouchPhase::ended, 240, 160);
  h->frame();
  EXPECT_EQ(game->bird->color, game->own);
}

TEST_F(GlobeTrotters, HoldingThroughAWrongSeedEndsTheBlinkInTheOwnColour) {
  play();
  h->touch(0, engine::TouchPhase::began, 240, 160);
  h->advance(150);
  ASSERT_EQ(game->bird->color, game->second);
  seed_ahead(game->own);  // shown the second colour, the own-coloured seed is wrong
  h->frame();
  EXPECT_FALSE(game->s.flying);
  EXPECT_EQ(game->s.lives, 2);
  EXPECT_DOUBLE_EQ(game->s.combo_points, 5);
  h->advance(600);
  EXPECT_EQ(game->bird->color, game->own);
  h->touch(0, engine::TouchPhase::ended, 240, 160);
  h->frame();
  EXPECT_EQ(game->bird->color, game->own) << "the blink released the touch";
  h->advance(500);
  EXPECT_TRUE(game->bird->dead);
  EXPECT_TRUE(game->items["touch"]->is_hit_testable);
}

TEST_F(GlobeTrotters, EatingCountsScoresAndTheCounterFitsTheGlobe) {
  play();
  h->tap(240, 160);
  h->advance(50);
  for (auto& s : game->seeds) s->is_visible = false;
  seed_ahead(game->own);
  h->frame();
  EXPECT_EQ(game->s.eaten, 1);
  EXPECT_DOUBLE_EQ(game->s.score, 5);
  EXPECT_EQ(game->bird->clip(), "collect");
  // A long count shrinks to 0.8 of the globe once wider than 0.85 of it.
  game->s.eaten = 99999998;
  seed_ahead(game->own);
  h->frame();
  auto text = game->items["text"];
  h->advance(500);
  EXPECT_LE(text->width() * text->x_scale, 0.85 * 155 + 1e-6);
  EXPECT_LT(text->x_scale, 1);
}

TEST_F(GlobeTrotters, TheThirdLifeEndsTheGameTwoSecondsLaterAndAContinueGivesOneLife) {
  play();
  for (int life = 3; life >= 1; --life) {
    h->tap(240, 160);
    h->advance(50);
    ASSERT_TRUE(game->s.flying) << life;
    seed_ahead(game->second);
    h->frame();
    ASSERT_EQ(game->s.lives, life - 1);
    if (life > 1) h->advance(1100);
  }
  h->advance(1900);
  EXPECT_EQ(ui->current_state, "game");
  h->advance(200);
  EXPECT_NE(ui->current_state, "game");
  EXPECT_TRUE(game->paused);
  EXPECT_TRUE(game->resume);
  game->continue_callback();
  EXPECT_FALSE(game->paused);
  EXPECT_EQ(game->s.lives, 1);
  EXPECT_TRUE(game->bird->dead);
  EXPECT_FALSE(game->s.flying) << "the continue waits for a touch";
  game->continue_callback();
  EXPECT_TRUE(game->s.flying);
}

TEST_F(GlobeTrotters, LongFlightsNeverLeaveTwoSlotsEmptyAndThreeSeedsFollowAGap) {
  play();
  h->tap(240, 160);
  h->advance(50);
  // Every seed of the bird's current colour, so nothing is lost; the slots are counted.
  int empty_in_row = 0, seeds_since_gap = 99, slots = 0;
  int checks = 0;
  double last_check = game->s.last_check_angle;
  for (int i = 0; i < 6000 && checks < 300; ++i) {
    const auto before = game->seeds.size();
    const int run_before = game->s.spawn_run;
    for (auto& s : game->seeds)
      if (!s->poped) s->color = game->bird->color;
    h->frame();
    if (game->s.last_check_angle == last_check) continue;
    last_check = game->s.last_check_angle;
    ++checks;
    ++slots;
    const bool spawned = game->s.spawn_run == run_before + 1 || game->seeds.size() > before;
    if (spawned) {
      empty_in_row = 0;
      ++seeds_since_gap;
    } else {
      ASSERT_EQ(++empty_in_row, 1) << "slot " << slots;
      EXPECT_GE(seeds_since_gap, 3) << "slot " << slots;
      seeds_since_gap = 0;
    }
  }
  EXPECT_GT(checks, 100);
  EXPECT_EQ(game->s.lives, 3);
}

TEST_F(GlobeTrotters, APauseStopsTheFlightAndItsEndRestoresIt) {
  play();
  h->tap(240, 160);
  h->advance(100);
  ASSERT_TRUE(game->s.flying);
  game->pause_callback();
  const double r = game->bird_rotation();
  h->advance(500);
  EXPECT_DOUBLE_EQ(game->bird_rotation(), r);
  game->pause_callback();
  EXPECT_TRUE(game->s.flying);
  // Names the scripts look for.
  for (const char* n : {"bird", "globe", "text", "bg1", "bg2", "touch", "cloud_1", "cloud_8"}) EXPECT_TRUE(game->items.count(n)) << n;
  for (const char* l : {"back", "clouds", "game", "seeds", "front"}) EXPECT_TRUE(game->layers.count(l)) << l;
}

// Beside the ad band the view grows upwards only at 4:3, so its middle moves: a window given that
// shape while the bird flies in, then others, keeps the field at the view's middle and the whole
// view taking touches.
TEST(GlobeTrottersShapes, TheFieldStaysAtTheViewsMiddleAndTheWholeViewTakesTouches) {
  namespace shapes = game::testing::shapes;
  shapes::Game g(shapes::k_wide, "globe");
  ASSERT_TRUE(shapes::go(g, "minigame_globe_trotters"));
  auto game = shapes::game_of<MinigameGlobeTrotter>(g);
  ASSERT_TRUE(game);
  g.harness->advance(400);  // the bird is on its way in
  bool first = true;
  for (const auto& [w, ht] : {std::pair{960, 720}, std::pair{600, 700}, std::pair{1138, 640}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(ht));
    g.harness->resize_window(w, ht);
    g.harness->advance(1000);
    const auto v = lib_overlay::visible_area();
    const double mx = (v.left + v.right) / 2, my = (v.top + v.bottom) / 2;
    if (first) {
      ASSERT_LT(v.top, -1) << "the view grows upwards beside the band";
    }
    std::vector<engine::display::NodePtr> at_middle{game->items["globe"], game->items["text"], game->bird_group,
                                                    game->items["bg1"], game->items["touch"]};
    for (const auto& seed : game->seeds) at_middle.push_back(seed);
    for (const auto& n : at_middle) {
      ASSERT_TRUE(n);
      double x = 0, y = 0;
      n->local_to_content(0, 0, x, y);
      EXPECT_NEAR(x, mx, 1e-6) << n->name;
      EXPECT_NEAR(y, my, 1e-6) << n->name;
    }
    const auto area = game->items["touch"]->content_bounds();
    EXPECT_NEAR(area.y_min, v.top, 1e-6);
    EXPECT_NEAR(area.y_max, v.bottom, 1e-6);
    if (first) {
      // A touch at the view's top starts the flight, which lays seeds at the middle.
      ASSERT_TRUE(game->bird->dead);
      g.harness->tap(mx, v.top + 2);
      g.harness->advance(400);
      EXPECT_TRUE(game->s.flying);
      EXPECT_FALSE(game->seeds.empty());
      first = false;
    }
  }
}

}  // namespace
}  // namespace game::minigame_globe_trotters
