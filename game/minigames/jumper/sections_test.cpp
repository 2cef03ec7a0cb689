// The jumper's platform sections over many seeded sections: what each climb height allows,
// the first and last rows, pairs, gifts, moving platforms' trips and the runs of sections.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "game/minigames/jumper/sections.hpp"

namespace game::minigame_jumper {
namespace {

constexpr double kWidth = 320;

struct Seeded {
  explicit Seeded(std::uint64_t seed) : random(seed) {}
  engine::Random random;
  Draw draw() {
    return [this](long long a, long long b) { return random(a, b); };
  }
};

TEST(JumperSections, EachKindAppearsOnlyAboveItsClimbHeight) {
  struct Case {
    double climb;
    bool ice, cat, cracked, moving;
  };
  for (const Case c : {Case{5000, false, false, false, false}, Case{5001, true, false, false, false},
                       Case{10001, true, true, false, false}, Case{15001, true, true, true, false},
                       Case{25001, true, true, true, true}}) {
    SCOPED_TRACE(c.climb);
    bool ice = false, cat = false, cracked = false, moving = false;
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
      Seeded s(seed);
      const SectionPlan p = plan_platform_section({}, -95, c.climb, kWidth, 75, s.draw());
      for (const auto& pl : p.platforms) {
        ice |= pl.kind == Kind::ice_brick;
        cat |= pl.cat_shown;
        cracked |= pl.kind == Kind::cracked_brick;
        moving |= pl.kind == Kind::moving_brick;
      }
    }
    EXPECT_EQ(ice, c.ice);
    EXPECT_EQ(cat, c.cat);
    EXPECT_EQ(cracked, c.cracked);
    EXPECT_EQ(moving, c.moving);
  }
}

TEST(JumperSections, RowsPairsAndTheOpening) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    Seeded s(seed);
    const SectionPlan p = plan_platform_section({}, -95, 40000, kWidth, 75, s.draw());
    ASSERT_EQ(p.rows, 10);
    ASSERT_FALSE(p.platforms.empty());
    // The first row is one platform at the centre, just left of it (a moving one sets off from
    // where its trip begins).
    EXPECT_EQ(p.platforms[0].row, 1);
    if (p.platforms[0].kind != Kind::moving_brick) { EXPECT_EQ(p.platforms[0].x, kWidth / 2 - 3); }
    if (p.platforms.size() > 1) { EXPECT_NE(p.platforms[1].row, 1); }
    double y = 1e9;
    for (std::size_t k = 0; k < p.platforms.size(); ++k) {
      const auto& pl = p.platforms[k];
      if (pl.row == p.rows) {
        EXPECT_FALSE(pl.cat || pl.gift || pl.kind == Kind::ice_brick) << "seed " << seed;
        EXPECT_FALSE(!p.all_cracked && !p.all_moving && pl.kind != Kind::brick);
      }
      if (pl.cat) { EXPECT_GE(std::abs(pl.x - kWidth / 2), 100); }
      if (k > 0 && p.platforms[k - 1].row == pl.row && pl.kind != Kind::moving_brick && !pl.cat) {
        EXPECT_GE(pl.x, p.platforms[k - 1].max_x + 80) << "seed " << seed;
      }
      EXPECT_LT(pl.y, y + 50) << "the cursor climbs but for small steps back";
      y = pl.y;
    }
    EXPECT_LT(p.cursor, -95);
  }
  // The opening: rows 2 to 20, plain, the first under the bird.
  Seeded s(3);
  const SectionPlan open = plan_platform_section(opening_section(), -95, 0, kWidth, 50, s.draw());
  EXPECT_EQ(open.platforms.front().row, 2);
  EXPECT_EQ(open.platforms.front().x, kWidth / 2 - 3);
  EXPECT_EQ(open.platforms.back().row, 20);
  for (const auto& pl : open.platforms) EXPECT_TRUE(pl.kind == Kind::brick && !pl.cat && !pl.gift);
}

TEST(JumperSections, GiftChancesFallWithTheClimb) {
  SectionOptions o;
  o.enemies = o.breakable = o.moveable = o.chocolate = false;
  o.max_powerups = 1000;
  for (const auto& [climb, rate] : {std::pair{0.0, 0.14}, std::pair{12000.0, 0.04}}) {
    int gifts = 0, candidates = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
      Seeded s(seed);
      const SectionPlan p = plan_platform_section(o, -95, climb, kWidth, 50, s.draw());
      for (const auto& pl : p.platforms)
        if (pl.row != 1 && pl.row != p.rows) {
          ++candidates;
          gifts += pl.gift;
        }
    }
    EXPECT_NEAR(double(gifts) / candidates, rate, 0.015) << climb;
  }
}

TEST(JumperSections, AMovingPlatformsTrip) {
  Seeded s(9);
  for (int k = 0; k < 300; ++k) {
    const std::optional<double> previous = k % 3 == 0 ? std::nullopt : std::optional<double>(40.0 + k % 240);
    const Travel t = plan_travel(previous, 100, kWidth, s.draw());
    EXPECT_EQ(t.max_x, std::max(t.x, t.turn_x));
    EXPECT_GE(t.first_delay_ms, 1);
    EXPECT_LE(t.first_delay_ms, 250);
    const double span = std::abs(t.turn_x - t.x);
    EXPECT_GE(t.trip_ms, span * 15);
    EXPECT_LE(t.trip_ms, span * 20);
  }
}

TEST(JumperSections, RunsOfSections) {
  Seeded s(4);
  Runs r;
  section_built(r, "platform");  // the opening
  std::vector<std::string> kinds;
  for (int k = 0; k < 400; ++k) {
    const std::string kind = choose_section(r, 1000.0 * k, s.draw());
    section_built(r, kind);
    kinds.push_back(kind);
  }
  EXPECT_EQ(r.enemy_chance, 75);
  // Runs: platform runs of one to three after the opening, candy runs of one or two.
  int run = 1;
  for (std::size_t k = 1; k <= kinds.size(); ++k) {
    if (k < kinds.size() && kinds[k] == kinds[k - 1]) {
      ++run;
      continue;
    }
    EXPECT_LE(run, kinds[k - 1] == "candy" ? 2 : 3);
    run = 1;
  }
  EXPECT_EQ(kinds.front(), "platform") << "the opening run goes on";
}

TEST(JumperSections, TheTableAgreesWithThePlanner) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/data/minigames/minigame_jumper.json");
  const auto doc = nlohmann::json::parse(f, nullptr, false);
  ASSERT_TRUE(doc.is_object());
  const auto& platforms = doc["platforms"];
  ASSERT_EQ(platforms.size(), 4u);
  for (Kind k : {Kind::brick, Kind::moving_brick, Kind::cracked_brick, Kind::ice_brick})
    EXPECT_EQ(platforms[static_cast<std::size_t>(k)]["type"], type_of(k));
  const SectionOptions o;
  const auto& d = doc["section_defaults"];
  EXPECT_EQ(d["height"], o.height);
  EXPECT_EQ(d["spacing"], o.spacing);
  EXPECT_EQ(d["start_at_i"], o.start_at_i);
  EXPECT_EQ(d["max_enemies"], o.max_enemies);
  EXPECT_EQ(doc["background_colours"].size(), 9u);
  EXPECT_EQ(doc["clouds"].size(), 9u);
  EXPECT_EQ(doc["powerups"].size(), 4u);
}

}  // namespace
}  // namespace game::minigame_jumper
