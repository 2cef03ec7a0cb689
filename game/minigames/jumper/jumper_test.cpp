// The jumper: the crow's wrapped spans, the candy colour bag and sound channels, and the scene
// itself against a manual clock with physics stepped by the test: bounces, contacts, power-ups,
// the frame loop's fall, wrap and height points, and the record written on leaving.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <fstream>

#include "engine/core/random.hpp"
#include "engine/input/tilt_keys.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/jumper/jumper.hpp"
#include "game/minigames/frame/record.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_jumper {
namespace {

using minigame_lib_ui::testing::FrameTest;
namespace ph = engine::physics;
using Json = nlohmann::json;

CandyFigures shipped_figures(double width) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_jumper_candies.json");
  return read_candy_figures(Json::parse(f, nullptr, false), width);
}

TEST(JumperCrow, TheSpansMeetAcrossTheWrapOnly) {
  struct Case {
    double bird, crow;
    bool hit;
  };
  const Case cases[] = {
      {160, 160, true},  {160, 240, false}, {160, 230, true},  // both whole
      {5, 300, true},    {5, 10, true},    {5, 150, false},      // the bird's left edge wraps to the right
      {315, 20, true},   {315, 300, true},  {315, 100, false},  // the bird's right edge wraps to the left
      {300, 10, false},                                         // the crow is cut at the edge, not wrapped
      {300, -40, false}, {-10, 30, true},
  };
  for (const auto& c : cases) EXPECT_EQ(crow_overlaps(c.bird, c.crow, 320), c.hit) << c.bird << " " << c.crow;
}

TEST(JumperCandies, SectionsAndColoursKeepTheirRules) {
  const CandyFigures f = shipped_figures(320);
  ASSERT_TRUE(f.ok()) << f.error;
  int bag_eights = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    engine::Random random(seed);
    const Draw draw = [&](long long a, long long b) { return random(a, b); };
    for (double climb : {500.0, 20000.0, 200000.0}) {
      const auto plan = plan_goodie_section(f, climb, 570, draw);
      ASSERT_FALSE(plan.empty());
      double total = 0;
      for (std::size_t i = 0; i < plan.size(); ++i) {
        total += f.figures[plan[i] - 1].height;
        if (i > 0) {
          EXPECT_NE(plan[i], plan[i - 1]) << "no figure twice running";
        }
        if (climb <= 1000) {
          EXPECT_TRUE(plan[i] == 2 || plan[i] == 8 || plan[i] == 14 || plan[i] == 15 || plan[i] == 16) << plan[i];
        }
      }
      EXPECT_GT(total, 570) << "a section stops once its figures pass its height";
    }
    ColourBag bag;
    for (int n = 0; n < 30; ++n) {
      const int count = 1 + n % 3;
      const std::vector<int> taken = take_colours(bag, count, draw);
      EXPECT_EQ(static_cast<int>(taken.size()), count);
      for (std::size_t i = 0; i < taken.size(); ++i)
        for (std::size_t j = i + 1; j < taken.size(); ++j) {
          EXPECT_NE(taken[i], taken[j]);
          EXPECT_FALSE(colours_clash(taken[i], taken[j])) << taken[i] << " with " << taken[j];
        }
      bag_eights += static_cast<int>(std::count(taken.begin(), taken.end(), 8));
    }
  }
  EXPECT_GT(bag_eights, 0);
  EXPECT_TRUE(colours_clash(2, 3) && colours_clash(6, 2) && colours_clash(5, 6));
  EXPECT_FALSE(colours_clash(3, 6) || colours_clash(1, 8));

  // The first refill brings colour 8, the second does not.
  engine::Random random(7);
  const Draw draw = [&](long long a, long long b) { return random(a, b); };
  ColourBag bag;
  take_colours(bag, 1, draw);
  EXPECT_EQ(bag.colours.size(), 7u);
  EXPECT_FALSE(bag.with_eight);
  take_colours(bag, 1, draw);
  EXPECT_EQ(bag.colours.size(), 13u) << "seven more colours, and no 8";
  EXPECT_LE(std::count(bag.colours.begin(), bag.colours.end(), 8), 1);
}

TEST(JumperCandies, SmallCandySoundsShareChannelsFourToThirtyTwo) {
  std::set<int> busy;
  std::vector<int> stopped;
  auto active = [&](int c) { return busy.count(c) > 0; };
  auto stop = [&](int c) { stopped.push_back(c); };
  std::vector<SoundRecord> records;
  // Every channel playing: nothing plays and the records stay.
  for (int c = 4; c <= 32; ++c) busy.insert(c);
  records.push_back({4, 0, false});
  EXPECT_FALSE(candy_channel(records, 1000, true, active, stop));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(stopped.empty());
  busy.clear();
  records.clear();
  // A small candy holds its channel; the next pickup 350 ms on cuts it; a later one over 500 ms frees it.
  EXPECT_EQ(candy_channel(records, 0, true, active, stop), 4);
  busy.insert(4);
  EXPECT_EQ(candy_channel(records, 100, true, active, stop), 5);
  busy.insert(5);
  EXPECT_TRUE(stopped.empty());
  EXPECT_EQ(candy_channel(records, 360, true, active, stop), 6);
  EXPECT_EQ(stopped, std::vector<int>{4});
  busy.erase(4);
  EXPECT_EQ(candy_channel(records, 400, false, active, stop), 7) << "channel 4 is still held by its record";
  EXPECT_EQ(records.size(), 3u) << "a big candy is not recorded";
  EXPECT_EQ(candy_channel(records, 600, false, active, stop), 7);
  EXPECT_EQ(records.front().channel, 5) << "the stopped record of channel 4 went after 500 ms";
}

class Jumper : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
  }
  void start(const std::optional<minigame_record::Record>& stored = std::nullopt) {
    if (stored) utils::saveTable(Json{{"best", stored->best}, {"last", stored->last}}, "jumper_stats");
    ui = enter("minigame_jumper");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    game = std::dynamic_pointer_cast<MinigameJumper>(s->game().object);
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->bird && game->bird->body);
    h->advance(100);
  }
  void leave() {
    if (scenes && scenes->current_name() == "minigame_jumper") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
  }
  void TearDown() override {
    leave();
    game.reset();
    FrameTest::TearDown();
  }
  void contact(const engine::display::NodePtr& with) {
    ph::CollisionEvent e;
    e.phase = ph::Phase::began;
    e.self = game->bird->body;
    e.self_node = game->bird;
    e.other_node = with;
    game->bird->collision(e);
  }
  std::shared_ptr<Platform> platform() {
    for (const auto& c : game->layers["front"]->children())
      if (auto p = std::dynamic_pointer_cast<Platform>(c)) return p;
    return nullptr;
  }
  void velocity(double vx, double vy) { game->bird->body->set_linear_velocity(vx, vy); }
  double vy() { return game->bird->body->linear_velocity().y; }
  // The bird at a climb height; the world stays paused, so it stays there.
  void climb_to(double height) {
    game->bird->y = (game->bottom - 100) - height;
    h->frame();
    h->frame();
  }
  std::shared_ptr<Enemy> cat_above() {
    auto cat = std::make_shared<Enemy>();
    cat->type = "cat";
    cat->enemy = true;
    cat->game = game;
    cat->x = game->bird->x;
    cat->y = game->bird->y - 10;
    game->layers["bad_guys"]->insert(cat);
    return cat;
  }
  ph::World& world() { return h->rt().single<ph::World>(); }
  std::shared_ptr<MinigameJumper> game;
};

TEST_F(Jumper, TheBuiltGameWaitsForTheFirstTouch) {
  start();
  for (const char* n : {"bird", "left", "right", "bg1", "bg2", "steer_touch", "start_touch", "brick", "cube", "fly_balloons",
                        "pop_balloons", "rainbow_particle", "line_1", "line_20"})
    EXPECT_TRUE(game->find(n)) << n;
  EXPECT_EQ(world().gravity().y, 8);
  EXPECT_EQ(world().scale(), 100);
  EXPECT_TRUE(world().paused());
  EXPECT_NEAR(game->bird->body->mass(), 0.117, 0.002) << "three copies of the bird's first fixture";
  EXPECT_EQ(game->bird->left->x, -game->width);
  EXPECT_EQ(game->bird->right->x, game->width);
  EXPECT_FALSE(game->bird->left->body);
  // The first platform lies under the bird, at centre x - 3.
  auto first = platform();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->x, game->cx - 3);
  const double y0 = game->bird->y;
  h->advance(300);
  EXPECT_EQ(game->bird->y, y0);
  // Any touch starts the world and takes the start area away.
  game->start_touch();
  EXPECT_FALSE(world().paused());
  EXPECT_FALSE(game->find("start_touch"));
  h->advance(200);
  EXPECT_NE(game->bird->y, y0) << "the bird moves once the world runs";
}

// The desktop's tilt: the game asks for 100 readings a second, and a held arrow key steers
// the bird that way, even before the world runs.
TEST_F(Jumper, AHeldArrowKeyTiltsTheBirdThatWay) {
  start();
  EXPECT_EQ(h->rt().single<engine::TiltKeys>().interval(), 100);
  for (auto [key, sign] : {std::pair{"right", 1.0}, std::pair{"left", -1.0}}) {
    h->rt().input().push_key(key, engine::KeyPhase::down);
    h->advance(300);
    EXPECT_NEAR(game->bird->body->linear_velocity().x, sign * engine::TiltKeys::kGravity * 650, 1e-6) << key;
    h->rt().input().push_key(key, engine::KeyPhase::up);
    h->advance(300);
    EXPECT_NEAR(game->bird->body->linear_velocity().x, 0, 1e-6) << key;
  }
}

TEST_F(Jumper, BouncesByTheirRules) {
  start();
  auto p = platform();
  ASSERT_TRUE(p);
  struct Case {
    const char* what;
    double vy_before;
    bool ice;
    double vy_after;
  };
  const double mass = game->bird->body->mass();
  const double plain = -0.75 / mass * 100;
  const Case cases[] = {
      {"from rest", 0, false, plain},
      {"falling fast", 900, false, plain},
      {"with the ice cube", 0, true, plain * 0.85},
      {"rising through", -300, false, -300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game->bird->ice_cube = c.ice;
    velocity(0, c.vy_before);
    contact(p);
    EXPECT_NEAR(vy(), c.vy_after, 1);
  }
  EXPECT_NEAR(plain, -643, 8);
  game->bird->ice_cube = false;

  // A small candy's 0.2 grows back by (250000 - v²) / 50000 at rest; rising over 600 a tenth.
  auto candy = game->place_candy(game->bird->x, game->bird->y, "c3");
  velocity(0, 0);
  contact(candy);
  EXPECT_NEAR(vy(), -0.15 * 5 / mass * 100, 1);
  EXPECT_TRUE(candy->is_sensor());
  EXPECT_EQ(candy->parent(), game->layers["recycled"].get());
  EXPECT_EQ(game->score_total, 5);
  auto big = game->place_candy(game->bird->x, game->bird->y, "cc2");
  velocity(0, -700);
  contact(big);
  EXPECT_NEAR(vy(), -700 - 0.075 / mass * 100, 1);
  contact(big);
  EXPECT_EQ(game->score_total, 20) << "a picked candy counts once";
}

TEST_F(Jumper, ThePuffShowsAtTheCopyThatLanded) {
  start();
  auto p = platform();
  ASSERT_TRUE(p);
  p->x = game->width - 20;
  game->bird->x = 5;
  velocity(0, 10);
  contact(p);
  const double px = game->data.value("last_puff_x", 0.0);
  EXPECT_GE(px, p->x - p->half_width + 10);
  EXPECT_LE(px, p->x + p->half_width - 10);
  EXPECT_NEAR(vy(), -0.75 / game->bird->body->mass() * 100, 1);
}

TEST_F(Jumper, HitsFromBelowTakeTheCubeThenTheHelmetThenTheBird) {
  start();
  game->bird->add_powerup(1);
  game->bird->add_powerup(2);
  ASSERT_TRUE(game->bird->ice_cube && game->bird->helmet);
  EXPECT_TRUE(game->bird->left->ice_cube && game->bird->right->helmet) << "the copies take the power-ups";
  auto hit = [&] {
    auto cat = cat_above();
    velocity(0, -200);
    contact(cat);
    return cat;
  };
  auto first = hit();
  EXPECT_FALSE(first->enemy) << "the cat is beaten";
  EXPECT_EQ(game->score_total, 20);
  h->advance(300);
  EXPECT_FALSE(game->bird->ice_cube);
  EXPECT_FALSE(game->bird->right->ice_cube) << "the copies lose the cube too";
  EXPECT_TRUE(game->bird->helmet);
  hit();
  EXPECT_FALSE(game->bird->helmet);
  EXPECT_FALSE(game->bird->dead);
  hit();
  EXPECT_TRUE(game->bird->dead);
  EXPECT_TRUE(game->bird->left->dead);
  EXPECT_LT(game->bird->y_scale, 0) << "the dead bird turns over";
}

TEST_F(Jumper, EnemiesFromAboveAndTheRainbow) {
  start();
  // Landing on a cat: 20 points and no bounce.
  auto cat = cat_above();
  cat->y = game->bird->y + 20;
  velocity(0, 300);
  contact(cat);
  EXPECT_EQ(game->score_total, 20);
  EXPECT_NEAR(vy(), 300, 1);
  // The cat spins away, goes to the recycled layer and is gone the frame after.
  std::weak_ptr<Enemy> gone = cat;
  cat.reset();
  h->advance(900);
  EXPECT_TRUE(gone.expired() || gone.lock()->destroyed());
  // With the rainbow a cat above is beaten and the rainbow stays.
  game->bird->add_powerup(4);
  EXPECT_TRUE(game->bird->rainbow && game->bird->draw_rainbow);
  auto high = cat_above();
  velocity(0, -200);
  contact(high);
  EXPECT_FALSE(high->enemy);
  EXPECT_TRUE(game->bird->rainbow);
  EXPECT_FALSE(game->bird->dead);
  // A crow out of reach across the wrap does not hurt though the world says they touch.
  auto crow = cat_above();
  crow->type = "bird";
  game->bird->x = 5;
  crow->x = game->width / 2;
  game->bird->rainbow = false;
  contact(crow);
  EXPECT_TRUE(crow->enemy);
  EXPECT_FALSE(game->bird->dead);
}

TEST_F(Jumper, PowerUpsKeepTheirRules) {
  start();
  auto& b = *game->bird;
  // A second helmet becomes balloons or the rainbow.
  b.add_powerup(2);
  b.add_powerup(2);
  EXPECT_TRUE(b.balloons || b.rainbow);
  // Balloons: a second gain restarts their time; they pop 3000 ms after the last.
  b.add_powerup(3);
  h->advance(2000);
  b.add_powerup(3);
  h->advance(2000);
  EXPECT_TRUE(b.balloons);
  h->advance(1200);
  EXPECT_FALSE(b.balloons);
  // The rainbow: 3000 ms of trail, 250 ms of immunity after it; the start sound once.
  h->advance(4000);
  const auto starts = [&] { return std::count(game->sounds_played.begin(), game->sounds_played.end(), "jump_rainbow_start"); };
  const auto before = starts();
  b.add_powerup(4);
  h->advance(1000);
  b.add_powerup(4);
  EXPECT_EQ(starts(), before + 1);
  h->advance(3100);
  EXPECT_FALSE(b.draw_rainbow);
  EXPECT_TRUE(b.rainbow);
  h->advance(300);
  EXPECT_FALSE(b.rainbow);
  // The ice cube melts 2750 ms after its last gain.
  b.add_powerup(1);
  h->advance(2500);
  EXPECT_TRUE(b.ice_cube);
  h->advance(600);
  EXPECT_FALSE(b.ice_cube);
  // A dead bird gains nothing; a continue revives it at the top with the rainbow.
  b.remove_helmet();
  game->death_callback();
  b.add_powerup(2);
  EXPECT_FALSE(b.helmet);
  h->advance(1300);
  EXPECT_TRUE(game->paused);
  game->continue_callback();
  EXPECT_FALSE(b.dead);
  EXPECT_TRUE(b.rainbow);
  EXPECT_EQ(b.y, -game->y);
  EXPECT_EQ(b.clips.back(), "idle");
}

TEST_F(Jumper, TheFrameLoopWrapsFallsAndCountsHeightUpwardOnly) {
  start();
  // The wrap at -41, with the trail's previous x.
  game->bird->x = -41;
  game->bird->last_x = -41;
  h->frame();
  EXPECT_EQ(game->bird->x, game->width - 41);
  EXPECT_EQ(game->bird->last_x, game->width - 41);
  // Height points only upward.
  climb_to(500);
  const double at_500 = game->score_total;
  EXPECT_GE(at_500, 49);
  climb_to(200);
  climb_to(500);
  EXPECT_EQ(game->score_total, at_500);
  climb_to(600);
  EXPECT_NEAR(game->score_total, at_500 + 10, 1);
  // The fall: 150 below the oldest thing of the front layer while falling.
  const auto& front = game->layers["front"]->children();
  ASSERT_FALSE(front.empty());
  game->bird->y = front.front()->y + 149;
  velocity(0, 50);
  h->frame();
  EXPECT_FALSE(game->bird->dead);
  game->bird->y = front.front()->y + 151;
  velocity(0, 50);
  h->frame();
  EXPECT_TRUE(game->bird->dead);
}

TEST_F(Jumper, TheRecordsMessagesAndTheWrittenRecord) {
  start(minigame_record::Record{1200, 800});
  EXPECT_EQ(game->record.best, 1200);
  climb_to(900);
  EXPECT_TRUE(game->items.count("better_than_last"));
  EXPECT_FALSE(game->items.count("new_record"));
  climb_to(1300);
  EXPECT_TRUE(game->items.count("new_record"));
  climb_to(3000);
  climb_to(2500);
  game->death_callback();
  h->frames(20);
  game->bird->y -= 2000;  // tracking stopped: the climb stays as it was
  h->frame();
  EXPECT_NEAR(game->climb(), 2500, 1);
  leave();
  const auto r = minigame_record::read("jumper_stats");
  EXPECT_NEAR(r.last, 2500, 1);
  EXPECT_NEAR(r.best, 2500, 1);
  EXPECT_EQ(world().scale(), 30) << "the world's scale is back";
  EXPECT_EQ(world().gravity().y, 9.8);
}

TEST_F(Jumper, AFallBelowTheStartWritesNoNegativeLast) {
  start(minigame_record::Record{500, 300});
  climb_to(-200);
  leave();
  const auto r = minigame_record::read("jumper_stats");
  EXPECT_EQ(r.last, 0);
  EXPECT_EQ(r.best, 500);
}

TEST_F(Jumper, BadVariantsAndRecordsDrawTheDefaults) {
  struct Case {
    Json variant;
    std::string skin;
  };
  for (const auto& c : {Case{Json(5), "5"}, Case{Json(9), "1"}, Case{Json("3"), "1"}, Case{Json(), "1"}}) {
    lib_stats::state().data["rooms"]["livingroom"]["bird"] = c.variant;
    {
      std::ofstream bad(globals().documents_dir / "jumper_stats");
      bad << "{not json";
    }
    start();
    EXPECT_EQ(game->bird->variant, c.skin) << c.variant.dump();
    EXPECT_EQ(game->record, (minigame_record::Record{0, 0}));
    leave();
  }
}

TEST(JumperBird, TheSkeletonHasEverySkinSlotAndClip) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/images/minigames/minigame_globe_trotters/bird/bird_skeleton.json");
  const Json doc = Json::parse(f, nullptr, false);
  auto data = engine::skeleton::SkeletonData::read(doc, 0.3125);
  ASSERT_TRUE(data);
  engine::skeleton::Skeleton s(data);
  for (int v = 1; v <= 8; ++v) EXPECT_TRUE(s.set_skin(std::to_string(v))) << v;
  auto* slot = s.find_slot("0/ice_cube");
  ASSERT_TRUE(slot);
  EXPECT_TRUE(s.attachment(slot->index, "0/helmet"));
  for (const char* clip : {"idle", "collect2", "dead", "fly_rainbow", "fly", "collect"})
    EXPECT_TRUE(doc["animations"].contains(clip)) << clip;
  // Every picture a variant's attachment asks for is drawn.
  for (int v = 1; v <= 8; ++v)
    for (const auto& [slot_name, attachments] : doc["skins"][std::to_string(v)].items())
      for (const auto& [name, a] : attachments.items()) {
        const std::string file = std::string(TOLVY_SOURCE_DIR) + "/assets/art/images/minigames/minigame_globe_trotters/bird/" +
                                 std::to_string(v) + "/" + name + ".svg";
        EXPECT_TRUE(std::ifstream(file).good()) << file;
      }
  EXPECT_TRUE(std::ifstream(std::string(TOLVY_SOURCE_DIR) + "/assets/art/images/minigames/minigame_globe_trotters/bird/0/helmet.svg").good());
}

}  // namespace
}  // namespace game::minigame_jumper
