// Crossy: its table, the swipes, the lane generator and the lane kinds' rules, the hops with
// their landings, scoring and record, the deaths, the rescue and the pause.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/particles/kit.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/minigames/crossy/crossy.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_crossy {
namespace {

using minigame_lib_ui::testing::FrameTest;

Json shipped() {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_crossy.json");
  return Json::parse(f, nullptr, false);
}

TEST(CrossyTables, TheShippedTableLoadsAndAFaultNamesItsFile) {
  const Json doc = shipped();
  const Tables t = read_tables(doc);
  ASSERT_TRUE(t.error.empty()) << t.error;
  ASSERT_EQ(t.levels.size(), 5u);
  EXPECT_EQ(t.levels[2].max_lane, 150);
  EXPECT_EQ(t.levels[2].weight, (std::array<int, 4>{3, 2, 3, 2}));
  EXPECT_EQ(t.levels[4].max_size, (std::array<int, 4>{12, 10, 5, 5}));
  EXPECT_DOUBLE_EQ(t.obstacles[1].width, 108);
  EXPECT_DOUBLE_EQ(t.obstacles[3].gap, 57);
  EXPECT_EQ(t.obstacles[2].snap_points, (std::vector<double>{-18.75, 18.75}));
  EXPECT_EQ(t.background, (engine::display::Color{178 / 255.f, 209 / 255.f, 0, 1}));
  EXPECT_EQ(t.last_colour, (engine::display::Color{1, 0.5, 0, 1}));
  for (const char* key : {"lane_levels", "obstacles", "grid", "record", "water"}) {
    Json bad = doc;
    bad.erase(key);
    EXPECT_NE(read_tables(bad).error.find("minigame_crossy.json"), std::string::npos) << key;
  }
  Json bad = doc;
  bad["swipe"]["table"]["up"] = "sideways";
  EXPECT_FALSE(read_tables(bad).error.empty());
  bad = doc;
  bad["lane_levels"][0]["kinds"][1]["max_size"] = 0;
  EXPECT_FALSE(read_tables(bad).error.empty());
}

TEST(CrossyRules, SwipesLoopVolumesAndDistances) {
  const Tables t = read_tables(shipped());
  struct Swipe {
    double dx, dy;
    std::optional<Hop> hop;
  } swipes[] = {
      {0, 0, std::nullopt},     {15, 0, std::nullopt}, {0, -15, std::nullopt}, {-16, 0, Hop::forward}, {16, 0, Hop::back},
      {0, -16, Hop::right},     {0, 16, Hop::left},
      {-30, 20, Hop::left},  // past the distance on both axes: the vertical one counts
  };
  for (const auto& s : swipes) EXPECT_EQ(swipe_hop(t, s.dx, s.dy), s.hop) << s.dx << "," << s.dy;
  const double volumes[] = {0.2, 0.15, 0.1, 0.05, 0, 0, 0};
  for (int d = 0; d < 7; ++d) EXPECT_NEAR(loop_volume(t, d), volumes[d], 1e-12) << d;
  EXPECT_EQ(lane_distance(5, 8, 6), 0);
  EXPECT_EQ(lane_distance(5, 8, 5), 0);  // the row below the lane's first: d 0 as well
  EXPECT_EQ(lane_distance(5, 8, 2), 3);
  EXPECT_EQ(lane_distance(5, 8, 10), 2);
}

class Crossy : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    h->rt().random().seed(47);
  }
  void TearDown() override {
    leave();
    FrameTest::TearDown();
  }
  void leave() {
    if (scenes && scenes->current_name() == "minigame_crossy") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    game.reset();
    ui.reset();
  }
  void play() {
    ui = enter("minigame_crossy");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameCrossy>(s->game().object);
    ASSERT_TRUE(game);
  }
  void save_record(double best, double last) { utils::saveTable(Json{{"best", best}, {"last", last}}, "crossy_stats"); }
  // A lane of our own over the world rows start + 1 .. start + size, replacing whatever was there.
  LanePtr own_lane(const std::string& type, int start, int size) {
    for (const auto& l : game->lanes()) game->destroy_item(l->name);
    auto lane = std::make_shared<Lane>();
    lane->name = "lane_test";
    lane->lane_type = type;
    lane->lane_size = size;
    lane->lane_count_start = start;
    lane->lane_count_end = start + size;
    lane->game = game;
    for (const char* l : {"lane_back", "lane_middle", "lane_front"}) lane->add_layer(l);
    lane->x = game->cx;
    lane->y = game->player->y - 40 * (start + 1 - game->current_line);
    game->layers["lanes"]->insert(lane);
    game->items[lane->name] = lane;
    game->last_added_name.clear();  // no more generated lanes
    return lane;
  }
  std::shared_ptr<MinigameCrossy> game;
};

TEST_F(Crossy, EveryFurColourHasItsFourSequencesOnTheDrawnSheets) {
  const Json top = sprite_sheets_def::getTopViewData();
  const Json sets = sprite_sheets_def::getCrossyPlayerSequences();
  ASSERT_EQ(sets.size(), 11u);
  const int frames = top["numFrames"].get<int>();
  EXPECT_EQ(frames, top["sheetContentWidth"].get<int>() / 40 * (top["sheetContentHeight"].get<int>() / 40));
  auto sheet = engine::display::ImageSheet::make("top.png", top);
  for (const auto& seqs : sets) {
    engine::display::Sprite dog(sheet, seqs);
    for (const char* s : {"idle", "tail", "traffic", "water"}) EXPECT_TRUE(dog.set_sequence(s)) << s;
    // The tail wag ends on the standing frame, since nothing plays "idle" again.
    for (const auto& s : seqs) {
      for (const auto& f : s.value("frames", Json::array())) EXPECT_LE(f.get<int>(), frames);
      if (s["name"] == "tail") { EXPECT_EQ(s["frames"].back(), seqs[0]["frames"][0]); }
    }
  }
  const Json splash = sprite_sheets_def::getSplashData();
  EXPECT_GE(splash["numFrames"].get<int>(), 11);
  // The drawings are as wide as their sheets say.
  auto svg_width = [](const std::string& rel) {
    std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/art/" + rel);
    std::string head(400, '\0');
    f.read(head.data(), 400);
    const auto at = head.find("width=\"");
    return std::stod(head.substr(at + 7));
  };
  EXPECT_EQ(svg_width("images/minigames/minigame_piano_tiles/splash_1.svg"), splash["sheetContentWidth"].get<double>());
  EXPECT_EQ(svg_width("images/minigames/minigame_surf_race/character_top_top_view.svg"), top["sheetContentWidth"].get<double>());
}

TEST_F(Crossy, TheFirstLaneIsLane5AndTheScreenFillsALaneAFrame) {
  play();
  auto first = std::dynamic_pointer_cast<Lane>(game->items["lane_5"]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->lane_count_start, 5);
  EXPECT_DOUBLE_EQ(first->y, game->player->y - 40 * 5);  // row 6
  EXPECT_EQ(game->current_level, 1);
  for (int i = 0; i < 5; ++i) {
    const std::size_t before = game->lanes().size();
    game->frame();
    EXPECT_LE(game->lanes().size(), before + 2);  // at most one lane and its grass strip a frame
  }
  h->advance(2000);
  const auto all = game->lanes();
  const auto& top = all.back();
  EXPECT_LE(top->y - 40 * top->lane_size, game->top - 100);
  for (const auto& l : all)
    if (l->lane_type == "empty") { EXPECT_GE(l->lane_count_start, 10) << l->name; }  // bare grass up to row 10
  EXPECT_NEAR(game->scroll_speed, 0.25 + 0.01 * static_cast<double>(all.size() - std::count_if(all.begin(), all.end(), [](const LanePtr& l) {
                                                                           return l->lane_type == "empty";
                                                                         })),
              1e-9);
  EXPECT_FALSE(game->is_scrolling);
  // Past the bare strips every row belongs to exactly one lane.
  for (int row = 12; row <= all.back()->lane_count_end; ++row) {
    int holders = 0;
    for (const auto& l : all) holders += l->holds(row);
    EXPECT_EQ(holders, 1) << "row " << row;
  }
}

TEST_F(Crossy, TheGeneratorsLevelsStripsAndLaneSizes) {
  play();
  game->cancel_timer();
  for (const auto& l : game->lanes()) game->destroy_item(l->name);
  std::set<int> kinds_seen;
  int previous_level = game->current_level;
  for (int i = 0; i < 400 && game->lane_count < 260; ++i) {
    const int before = game->lane_count;
    game->add_new_lane(-1000);
    auto lane = std::dynamic_pointer_cast<Lane>(game->items[game->last_added_name]);
    ASSERT_TRUE(lane);
    const int strip = lane->lane_count_start - before;
    if (before + 1 <= 25) { EXPECT_EQ(strip, 1) << "strip before " << lane->name; }
    EXPECT_GE(strip, 1);
    EXPECT_LE(strip, 3);
    // The level rises with the first lane past the threshold; that lane's bound is the old level's.
    const int level = game->current_level;
    const auto& t = tables();
    if (level != previous_level) {
      EXPECT_EQ(level, previous_level + 1);
      EXPECT_GT(lane->lane_count_start, t.levels[static_cast<std::size_t>(previous_level - 1)].max_lane);
    }
    const int bound_level = level != previous_level ? previous_level : level;
    const int kind = lane->lane_type == "bush" ? 1 : lane->lane_type == "water" ? 2 : lane->lane_type == "road" ? 3 : 4;
    kinds_seen.insert(kind);
    const int bound = t.levels[static_cast<std::size_t>(bound_level - 1)].max_size[static_cast<std::size_t>(kind - 1)];
    if (kind == 3) {
      EXPECT_EQ(lane->lane_size % 2, 0) << lane->name;
      EXPECT_LE(lane->lane_size, 2 * bound);
    } else {
      EXPECT_LE(lane->lane_size, bound) << lane->name;
    }
    EXPECT_GE(lane->lane_size, 1);
    previous_level = level;
    game->destroy_item(lane->name);
  }
  EXPECT_EQ(game->current_level, 5);
  EXPECT_EQ(kinds_seen.size(), 4u);
}

TEST_F(Crossy, BushPathsAndStoneRowsKeepTheirRules) {
  play();
  for (int i = 0; i < 150; ++i) {
    auto bush = game->new_bush_lane("lane_b", 1 + i % 12);
    // A tree-free path from the bottom row to the top that moves at most one column a row.
    std::array<bool, 9> reach{};
    for (int c = 1; c <= 9; ++c) {
      const auto& trees = bush->bush_positions[1];
      reach[static_cast<std::size_t>(c - 1)] = std::find(trees.begin(), trees.end(), c) == trees.end();
    }
    for (int k = 2; k <= bush->lane_size; ++k) {
      std::array<bool, 9> next{};
      const auto& trees = bush->bush_positions[k];
      for (int c = 1; c <= 9; ++c) {
        if (std::find(trees.begin(), trees.end(), c) != trees.end()) continue;
        for (int d = -1; d <= 1; ++d)
          if (c + d >= 1 && c + d <= 9 && reach[static_cast<std::size_t>(c + d - 1)]) next[static_cast<std::size_t>(c - 1)] = true;
      }
      reach = next;
    }
    EXPECT_TRUE(std::find(reach.begin(), reach.end(), true) != reach.end()) << "bush lane " << i;
    bush->destroy();

    auto water = game->new_water_lane("lane_w", 1 + i % 10);
    for (int k = 1; k <= water->lane_size; ++k) {
      const auto& def = water->lanes_def[static_cast<std::size_t>(k - 1)];
      if (def.obstacle_type != "stone") {
        EXPECT_TRUE(def.obstacle_type == "log" || def.obstacle_type == "raft");
        EXPECT_GE(std::abs(def.speed), 0.65);
        EXPECT_LE(std::abs(def.speed), 1.15);
        continue;
      }
      if (k > 1) { EXPECT_NE(water->lanes_def[static_cast<std::size_t>(k - 2)].obstacle_type, "stone") << "two stone rows"; }
      const auto& stones = water->stone_positions[k];
      ASSERT_TRUE(stones.size() == 2 || stones.size() == 3);
      for (int c : stones) EXPECT_TRUE(c != 1 && c != 9);
      if (stones.size() == 3) {
        EXPECT_TRUE(stones[0] >= 4 && stones[0] <= 6);
        for (std::size_t j = 1; j < 3; ++j) EXPECT_GT(std::abs(stones[j] - stones[0]), 1);
        EXPECT_NE(stones[1], stones[2]);
      }
    }
    if (water->lane_size == 1 && water->lanes_def[0].obstacle_type == "stone") { EXPECT_FALSE(water->do_update); }
    water->destroy();
  }
}

TEST_F(Crossy, HopsScoreNewRowsAndTheRecordKeepsTheDistance) {
  struct Case {
    std::vector<Hop> hops;
    double score;
    int furthest;
  } cases[] = {
      {{}, 0, 0},
      {{Hop::forward}, 1, 2},
      {{Hop::back, Hop::forward}, 1, 1},  // row 1 again is new: furthest starts at 0
      {{Hop::back, Hop::forward, Hop::forward}, 2, 2},
      {{Hop::left, Hop::right, Hop::forward, Hop::back, Hop::forward}, 1, 2},
  };
  for (const auto& c : cases) {
    save_record(5, 3);
    play();
    own_lane("empty", 1, 40);  // safe grass everywhere
    for (Hop hop : c.hops) game->jump(hop);
    EXPECT_DOUBLE_EQ(game->score, c.score);
    EXPECT_EQ(game->furthest_line, c.furthest);
    leave();
    auto saved = utils::loadTable("crossy_stats");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["last"], c.furthest - 1);
    EXPECT_EQ((*saved)["best"], 5);
  }
  // A sideways hop at the edge column stays but is still a hop.
  play();
  own_lane("empty", 1, 40);
  game->player->current_collum = 1;
  const double x = game->player->x;
  game->jump(Hop::left);
  EXPECT_EQ(game->player->current_collum, 1);
  EXPECT_DOUBLE_EQ(game->player->x, x);
  EXPECT_TRUE(game->is_scrolling);
}

TEST_F(Crossy, MarkersAndMessagesOfTheSavedRecord) {
  // Best 3: the marker lies in the first lane, 79 below its first row's centre.
  save_record(3, 0);
  play();
  auto first = std::dynamic_pointer_cast<Lane>(game->items["lane_5"]);
  ASSERT_TRUE(first);
  auto line = first->find("best_line");
  ASSERT_TRUE(line);
  EXPECT_DOUBLE_EQ(line->y, 79);
  EXPECT_FALSE(game->find("last_line")) << "a record of 0 has no marker";
  leave();

  struct Case {
    double best, last;
    int hops;  // forward hops from row 1
    bool new_record, better;
  } cases[] = {
      {7, 0, 7, false, false}, {7, 0, 8, true, false},   // the hop onto row 9
      {7, 7, 8, true, false},                            // equal: only the new record
      {7, 4, 4, false, false}, {7, 4, 5, false, true},  // the hop onto row 6
      {-1, -1, 3, false, false},
  };
  for (const auto& c : cases) {
    save_record(c.best, c.last);
    play();
    own_lane("empty", 1, 40);
    for (int i = 0; i < c.hops; ++i) game->jump(Hop::forward);
    EXPECT_EQ(static_cast<bool>(game->items.count("new_record")), c.new_record) << c.best << "/" << c.last << " " << c.hops;
    EXPECT_EQ(static_cast<bool>(game->items.count("better_than_last")), c.better) << c.best << "/" << c.last << " " << c.hops;
    EXPECT_DOUBLE_EQ(game->score, c.hops);
    leave();
  }
  // With best 7 the best line runs through row 8, a unit above its centre.
  save_record(7, 0);
  play();
  h->advance(500);
  LanePtr holder;
  for (const auto& l : game->lanes())
    if (l->find("best_line")) holder = l;
  ASSERT_TRUE(holder);
  const double row8 = game->player->y - 40 * (8 - game->current_line);
  EXPECT_DOUBLE_EQ(holder->y + holder->find("best_line")->y, row8 - 1);
  leave();
  // A better-than-last message still growing is cut short by the new record.
  save_record(3, 2);
  play();
  own_lane("empty", 1, 40);
  for (int i = 0; i < 3; ++i) game->jump(Hop::forward);
  ASSERT_TRUE(game->items.count("better_than_last"));
  h->advance(50);
  game->jump(Hop::forward);
  ASSERT_TRUE(game->items.count("new_record"));
  h->advance(250);
  EXPECT_NEAR(game->items["better_than_last"]->alpha, 0, 1e-9);
}

TEST_F(Crossy, LandingsOnTreesStonesFloatsAndStars) {
  play();
  // A tree in the target cell undoes the hop: the pet stays on bare row 2.
  auto bush = own_lane("bush", 2, 1);
  bush->bush_positions[1] = {5};
  game->jump(Hop::forward);
  const double y = game->player->y;
  game->jump(Hop::forward);
  EXPECT_EQ(game->current_line, 2);
  EXPECT_DOUBLE_EQ(game->player->y, y);
  EXPECT_DOUBLE_EQ(game->score, 1);
  EXPECT_TRUE(game->is_alive);
  leave();

  // A star in the pet's column: the row's point and the star's.
  play();
  auto grass = own_lane("empty", 1, 2);
  auto star = game->new_star();
  star->name = "star_1";
  grass->insert(star);
  grass->items["star_1"] = star;
  grass->stars_positions[1] = 5;
  game->jump(Hop::forward);
  EXPECT_DOUBLE_EQ(game->score, 6);
  EXPECT_FALSE(star->is_visible);
  game->jump(Hop::back);
  game->jump(Hop::forward);
  EXPECT_DOUBLE_EQ(game->score, 6) << "a star is taken once";
  leave();

  // A stone row without a stone in the column drowns the pet, and the row still counts.
  play();
  auto water = own_lane("water", 1, 2);
  water->lanes_def = {RowDef{"stone"}, RowDef{"raft", 3, 1, 0, 0, 1, -40}};
  water->stone_positions[1] = {2, 7};
  game->jump(Hop::forward);
  EXPECT_EQ(game->player->death_type, "water");
  EXPECT_DOUBLE_EQ(game->score, 1);
  EXPECT_EQ(game->furthest_line, 2);
  EXPECT_FALSE(game->is_scrolling);
  leave();

  // A raft at rest catches within 0.75 of its half width (38.0625) plus the pet's half width.
  for (double off : {-0.01, 0.01}) {
    play();
    auto river = own_lane("water", 1, 1);
    river->lanes_def = {RowDef{"raft", 3, 1, 0, 0, 1, 0}};
    auto raft = game->new_still_obstacle(3);
    raft->index = 1;
    raft->wake->x_scale = 1;
    raft->wake->y_scale = 1;
    lib_object::cancel_tween_slot(*raft->wake, "transition");
    EXPECT_DOUBLE_EQ(raft->drawn_width(), 101.5);
    const double hw = game->player->half_width;
    raft->x = game->player->x - river->x + 38.0625 + hw + off;
    river->layers["lane_front"]->insert(raft);
    game->current_line = 2;
    auto snap = river->jump_check(*game->player, hw, game->player->half_height);
    EXPECT_EQ(snap.has_value(), off < 0) << off;
    if (snap) { EXPECT_DOUBLE_EQ(*snap, river->x + raft->x - 18.75); }
    leave();
  }
}

TEST_F(Crossy, DeathsComeOnceAndTheRescueClimbsToGrass) {
  play();
  auto road = own_lane("road", 1, 2);
  road->lanes_def = {RowDef{"road"}, RowDef{"road"}};
  game->jump(Hop::forward);
  ASSERT_TRUE(game->player->frame_collision_check);
  auto car = game->new_still_obstacle(1);
  car->index = 1;
  car->x = game->player->x - road->x;
  road->layers["lane_front"]->insert(car);
  game->update_player(0);
  EXPECT_FALSE(game->is_alive);
  EXPECT_EQ(game->player->death_type, "traffic");
  EXPECT_EQ(game->player->parent(), road->layers["lane_back"].get()) << "under the traffic";
  // A second death does only the first step; the frame hears of it once, 1100 ms on.
  game->player_death(Death::water);
  EXPECT_EQ(game->player->death_type, "traffic");
  h->advance(1000);
  EXPECT_EQ(ui->current_state, "game");
  h->advance(200);
  EXPECT_NE(ui->current_state, "game");

  // The rescue: rows climbed do not score, the pet stands on grass again and fades in.
  const double score = game->score;
  const int furthest = game->furthest_line;
  game->continue_callback();
  EXPECT_TRUE(game->is_alive);
  EXPECT_EQ(game->player->parent(), game->layers["front"].get());
  EXPECT_GT(game->current_line, 3);
  EXPECT_EQ(game->player->current_collum, 5);
  EXPECT_DOUBLE_EQ(game->player->alpha, 0);
  EXPECT_DOUBLE_EQ(game->score, score);
  EXPECT_EQ(game->furthest_line, furthest);
  h->advance(1100);
  EXPECT_DOUBLE_EQ(game->player->alpha, 1);
  EXPECT_FALSE(game->is_scrolling);
  game->jump(Hop::forward);
  EXPECT_DOUBLE_EQ(game->score, score + 1);
  EXPECT_EQ(game->furthest_line, game->current_line);
}

TEST_F(Crossy, ARidePastTheSideDiesAndSlidesOut) {
  play();
  own_lane("empty", 1, 40);
  game->player->move_speed = -60;  // carried right
  game->player->x = game->right + 9;
  game->update_player(0.01);
  EXPECT_TRUE(game->is_alive);
  game->update_player(0.01);
  EXPECT_FALSE(game->is_alive);
  EXPECT_FALSE(game->player->move_speed);
  h->advance(400);
  EXPECT_NEAR(game->player->x, game->right + 35, 1e-6);
}

TEST_F(Crossy, StarsRiseInWorthEveryFifth) {
  play();
  double before = 0;
  std::vector<double> worth;
  for (int i = 0; i < 11; ++i) {
    game->award_star(0, 0);
    worth.push_back(game->score - before);
    before = game->score;
  }
  EXPECT_EQ(worth, (std::vector<double>{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15}));
}

TEST_F(Crossy, LaneLoopsFollowThePetsRowAtThePlayersSoundVolume) {
  sounds::load();
  play();
  auto* audio = sounds::audio();
  ASSERT_TRUE(audio);
  auto bush = own_lane("bush", 3, 2);
  bush->lane_sound = sounds::play_sound("crossy_forest", 0.0, -1);
  ASSERT_GT(bush->lane_sound, 0);
  audio->set_volume(bush->lane_sound, 0);
  sounds::setVolumes("sound", 0.5);
  struct Step {
    Hop hop;
    double volume;
  } steps[] = {{Hop::forward, 0.2 * 0.5 - 0.05 * 0.5}, {Hop::forward, 0.2 * 0.5}, {Hop::back, 0.15 * 0.5}};
  for (const auto& s : steps) {
    game->jump(s.hop);
    EXPECT_NEAR(audio->volume(bush->lane_sound), s.volume, 1e-9) << game->current_line;
  }
  sounds::setVolumes("sound", 0);
  game->jump(Hop::forward);
  EXPECT_NEAR(audio->volume(bush->lane_sound), 0, 1e-12) << "no loop plays on with the slider at 0";
}

TEST_F(Crossy, ThePauseStopsTheWorldAndFreezesTheParticles) {
  play();
  own_lane("empty", 1, 40);
  game->jump(Hop::forward);
  h->advance(100);
  const double y = game->player->y;
  game->pause_callback();
  auto& kit = engine::particles::Kit::global(h->rt());
  EXPECT_TRUE(kit.frozen());
  h->advance(500);
  EXPECT_DOUBLE_EQ(game->player->y, y);
  game->pause_callback();
  EXPECT_FALSE(kit.frozen());
  h->advance(100);
  EXPECT_GT(game->player->y, y);
}

// A row of our own in a lane of our own: the row moves left at speed 2 from the right edge.
RowDef row_rule(const std::string& kind, int type_index, double half_width) {
  return RowDef{kind, type_index, 2, half_width + 75, -half_width - 75, 1, 0};
}

// Each kind's spawn timer fires within its range and starts again whether or not it added
// anything; a new obstacle waits until the one before it is its half width plus the gap away.
TEST_F(Crossy, SpawnersKeepTheirTimersAndGaps) {
  play();
  struct Timing {
    const char* lane;
    bool first;
    double low, high;
  } timings[] = {{"road", false, 400, 4000}, {"water", false, 500, 3000}, {"rail", true, 1, 5000}, {"rail", false, 3000, 6000}};
  for (const auto& c : timings) {
    double earliest = 1e9, latest = 0;
    for (int trial = 0; trial < 12; ++trial) {
      auto lane = own_lane(c.lane, 3, 1);
      const std::string kind = c.lane == std::string("road") ? "road" : c.lane == std::string("rail") ? "rail" : "raft";
      lane->lanes_def = {row_rule(kind, 3, game->W / 2)};
      lane->spawn_new_obstacle(1, c.first);
      double waited = 0;
      auto came = [&] { return c.lane == std::string("rail") ? lane->train(1) != nullptr : !lane->obstacles().empty(); };
      const double t0 = h->clock().now_ms();
      while (!came() && waited < c.high + 100) {
        h->advance(10);
        waited = h->clock().now_ms() - t0;
      }
      ASSERT_TRUE(came()) << c.lane << " " << c.high;
      earliest = std::min(earliest, waited);
      latest = std::max(latest, waited);
      // Floats and vehicles keep coming; a rail row waits until its train has crossed.
      if (c.lane != std::string("rail")) { EXPECT_TRUE(lane->timers.contains("spawn_delay_1")) << c.lane; }
    }
    EXPECT_GE(earliest, c.low - 20) << c.lane << " first " << c.first;
    EXPECT_LE(latest, c.high + 20) << c.lane << " first " << c.first;
    EXPECT_GT(latest - earliest, (c.high - c.low) / 4) << c.lane << ": the delays are drawn";
  }

  // The gaps, with the one before at rest distance d from the start point: a car is 55.5 wide,
  // a raft with its wake at rest 101.5. A truck behind a car needs 27.75 + 54 + 15 = 96.75.
  struct Gap {
    const char* lane;
    int before;
    double d;
    bool car, truck, raft;
  } gaps[] = {
      {"road", 1, 70.75, false, false, false}, {"road", 1, 70.76, true, false, false},
      {"road", 1, 96.75, true, false, false},  {"road", 1, 96.76, true, true, false},
      {"water", 3, 88.74, false, false, false}, {"water", 3, 88.76, false, false, true},  // 50.75 + 38
  };
  for (const auto& c : gaps) {
    std::set<int> came;
    for (int trial = 0; trial < 24; ++trial) {
      auto lane = own_lane(c.lane, 3, 1);
      lane->lanes_def = {row_rule(c.before == 3 ? "raft" : "road", c.before, game->W / 2)};
      auto before = game->new_still_obstacle(c.before);
      if (before->wake) {
        lib_object::cancel_tween_slot(*before->wake, "transition");
        before->wake->x_scale = before->wake->y_scale = 1;
      }
      before->name = "before";
      before->index = 1;
      before->speed = 2;
      before->x = lane->lanes_def[0].start_x - c.d;
      lane->layers["lane_front"]->insert(before);
      lane->items["before"] = before;
      lane->lanes_def[0].last_name = "before";
      lane->spawn_new_obstacle(1);
      h->advance(4100);  // every spawn timer of the row has fired at least once
      for (const auto& o : lane->obstacles())
        if (o != before) came.insert(o->type);
    }
    EXPECT_EQ(came.count(1) > 0, c.car) << c.lane << " " << c.d;
    EXPECT_EQ(came.count(2) > 0, c.truck) << c.lane << " " << c.d;
    EXPECT_EQ(came.count(3) > 0, c.raft) << c.lane << " " << c.d;
  }

  // A train past its far border goes, its smoke with it, and the row waits for the next one.
  auto rail = own_lane("rail", 3, 1);
  rail->do_update = true;
  rail->lanes_def = {row_rule("rail", 0, game->W / 2)};
  rail->spawn_new_obstacle(1, true);
  h->advance(5100);
  auto train = rail->train(1);
  ASSERT_TRUE(train);
  const std::string smoke = train->emitter;
  EXPECT_TRUE(lib_particles::particles().has_emitter(smoke));
  train->x = train->out_border - train->speed;  // one step from the border
  h->advance(100);
  EXPECT_FALSE(rail->train(1));
  EXPECT_FALSE(lib_particles::particles().has_emitter(smoke));
  EXPECT_TRUE(rail->timers.contains("spawn_delay_1"));
}

// A vehicle comes with its sound only within 5 rows of the pet, quieter by 0.05 a row; a train
// within 7, quieter by 0.075 a row. Farther ones come silently.
TEST_F(Crossy, FarVehiclesAndTrainsComeSilently) {
  sounds::load();
  sounds::setVolumes("sound", 1);
  play();
  auto* audio = sounds::audio();
  ASSERT_TRUE(audio);
  struct Case {
    const char* lane;
    int d;
    double volume;  // 0: silent
  } cases[] = {{"road", 0, 0.5}, {"road", 4, 0.3}, {"road", 5, 0}, {"road", 9, 0}, {"rail", 0, 1}, {"rail", 6, 0.55}, {"rail", 7, 0}};
  for (const auto& c : cases) {
    auto lane = own_lane(c.lane, c.d, 1);  // its row is c.d rows above the pet's row 1
    lane->lanes_def = {row_rule(c.lane, 0, game->W / 2)};
    // A play is told apart by its id: a channel may end and be played on again meanwhile.
    std::vector<std::uint64_t> before(engine::audio::Audio::channel_count + 1);
    for (int ch = 1; ch <= engine::audio::Audio::channel_count; ++ch) before[static_cast<std::size_t>(ch)] = audio->play_id(ch);
    lane->spawn_new_obstacle(1, true);
    auto came = [&] { return c.lane == std::string("rail") ? lane->train(1) != nullptr : !lane->obstacles().empty(); };
    for (int ms = 0; ms < 5100 && !came(); ms += 10) h->advance(10);
    ASSERT_TRUE(came()) << c.lane << " " << c.d;
    std::vector<double> started;
    for (int ch = 1; ch <= engine::audio::Audio::channel_count; ++ch)
      if (audio->is_active(ch) && audio->play_id(ch) != before[static_cast<std::size_t>(ch)]) started.push_back(audio->volume(ch));
    if (c.volume == 0) {
      EXPECT_TRUE(started.empty()) << c.lane << " " << c.d;
    } else {
      ASSERT_EQ(started.size(), 1u) << c.lane << " " << c.d;
      EXPECT_NEAR(started[0], c.volume, 1e-9) << c.lane << " " << c.d;
    }
    audio->stop_all();
  }
}

// Per-frame amounts: the scroll moves by its speed every frame, so it starts twice as large at
// 30 frames per second; obstacles move by the frame factor. Either way a second covers the same.
TEST_F(Crossy, ThirtyFramesASecondCoverWhatSixtyDo) {
  const Tables& t = tables();
  EXPECT_DOUBLE_EQ(scroll_start(t, 60), 0.25);
  EXPECT_DOUBLE_EQ(scroll_start(t, 30), 0.5);
  for (int fps : {60, 30}) {
    play();
    auto road = own_lane("road", 5, 2);
    road->do_update = true;
    road->lanes_def = {row_rule("road", 0, game->W / 2), row_rule("road", 0, game->W / 2)};
    auto car = game->new_still_obstacle(1);
    car->index = 1;
    car->speed = 2;
    car->name = "car_test";
    car->out_border = -1e6;
    road->layers["lane_front"]->insert(car);
    road->items["car_test"] = car;
    game->scroll_speed = scroll_start(t, fps);
    game->is_scrolling = true;
    const double y = game->player->y, x = car->x;
    if (fps == 60) {
      h->advance(1000);
    } else {
      // The runtime stands still while frames come every 1/30 s on the game's own clock.
      for (int i = 0; i < 30; ++i) {
        h->clock().advance(1000.0 / 30);
        game->frame();
      }
    }
    EXPECT_NEAR(game->player->y - y, 15, 0.6) << fps;  // 0.5 a frame at 30, 0.25 at 60
    EXPECT_NEAR(x - car->x, 60 * 2, 2.5) << fps;        // 60 x speed units a second
    leave();
  }
}

// A suspend changes nothing once play has stopped: in the pause, the continue offer or over
// the game-over panel the game stays as it is and the particles are not frozen by it.
TEST_F(Crossy, ASuspendOutsidePlayChangesNothing) {
  set_diamonds(5);
  play();
  auto* scene = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
  ASSERT_TRUE(scene);
  auto water = own_lane("water", 1, 1);
  water->lanes_def = {RowDef{"stone"}};
  water->stone_positions[1] = {2, 7};
  game->jump(Hop::forward);
  ASSERT_EQ(game->player->death_type, "water");
  h->advance(1200);
  auto& kit = engine::particles::Kit::global(h->rt());
  for (const char* state : {"continue", "game_over"}) {
    ASSERT_EQ(ui->current_state, state);
    scene->onApplicationEvent("suspend");
    EXPECT_EQ(ui->current_state, state);
    EXPECT_FALSE(game->paused) << state;
    EXPECT_FALSE(kit.frozen()) << state;
    scene->onApplicationEvent("resume");
    EXPECT_EQ(ui->current_state, state);
    EXPECT_FALSE(game->paused) << state;
    if (ui->current_state == "continue") h->advance(4500);  // the offer's clock runs out
  }
}

}  // namespace
}  // namespace game::minigame_crossy
