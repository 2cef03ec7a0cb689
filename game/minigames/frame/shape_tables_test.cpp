// The collision-shape tables: the shipped files keep their form and their bodies' counts,
// properties, filters and extents; loads at different scales stay apart; the mirrored copy,
// the bird's outline at the jumper's scale, and what a missing table or body gets.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/display/node.hpp"
#include "game/core/core_test_support.hpp"
#include "game/minigames/frame/shape_tables.hpp"

namespace game::shape_tables {
namespace {

namespace ph = engine::physics;

// Parses the shipped file straight from the source tree, so expected values come from the file and
// not from the loader under test. Parsing is asked not to throw: a missing or broken file gives a
// discarded value, which then fails the is_object assertion.
Json read(const std::string& module) {
  std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/" + file_of(module));
  return Json::parse(f, nullptr, false);
}

// The defaults are the values a fixture has for filter fields its file leaves out. The same three
// numbers are the fallbacks in the filter checks below, so a table naming just the group is still
// compared on all three.
struct Filter {
  int category = 1, mask = 65535, group = 0;
};

struct Body {
  const char* name;
  std::vector<std::size_t> vertices;  // per fixture
  // Left as {} this means the extent is not checked for that body.
  Extent extent;                      // before shift and scale
};

struct Table {
  const char* module;
  double density;
  Filter filter;
  // One letter per field; the test uses the length of this text, so "g" demands exactly one filter
  // field and "cmg" three.
  const char* filter_fields;  // the filter fields the file names
  double shift_x, shift_y;
  bool mirrored;
  std::vector<Body> bodies;
  std::size_t body_count;
};

const double kBirdDensity = 13.0 / 30.0;

// An empty body list, as for the black bird, still has its form, body count and shared fixture
// properties checked; it just adds no check of single outlines. The numbers are in the files' own
// units, so editing a shape file means editing its row here.
const std::vector<Table>& tables() {
  static const std::vector<Table> t = {
      {"images.minigames.minigame_jumper.bird", kBirdDensity, {}, "cmg", -10, -87, false,
       {{"bird", {6, 3}, {-44, 75, -54, 79}}}, 1},
      {"images.minigames.minigame_jumper.sprite_black_cat.cat", 2, {}, "cmg", 0, 0, true,
       {{"1", {5, 5}, {-136, 230, -207, 224}}, {"2", {4, 6}, {}}, {"3", {5, 5}, {}}, {"4", {5, 5}, {}}, {"5", {5, 5}, {}}},
       32},
      {"images.minigames.minigame_jumper.sprite_black_bird.black_bird", 2, {}, "cmg", 0, 0, true, {}, 13},
      {"images.minigames.minigame_pirate_battle.ship", 0, {1, 65535, -1}, "g", -7, -75, false,
       {{"pet_ship", {6, 6, 4, 5}, {-199.5, 143.5, -111, 169}}}, 1},
      {"images.minigames.minigame_pirate_battle.ships", 0, {1, 65535, -2}, "cmg", 0, 0, false,
       {{"ship1", {5, 5, 4}, {-73, 60, -27, 52}},
        {"ship2", {4, 6, 4, 4, 4}, {-86, 96, -74.5, 94.5}},
        {"ship3", {7, 3}, {-98, 115, -71.5, 92.5}}},
       3},
      {"images.minigames.minigame_pirate_battle.zepellin", 0, {1, 65535, -2}, "g", 0, 0, false,
       {{"zepellin-hd", {5, 7, 7}, {-112.5, 110.5, -76.5, 78.5}}}, 1},
  };
  return t;
}

TEST(ShapeTables, EveryShippedTableKeepsItsFormCountsPropertiesAndExtents) {
  for (const auto& t : tables()) {
    SCOPED_TRACE(t.module);
    const Json doc = read(t.module);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(check_form(doc), std::vector<std::string>{});
    // At scale 1 the shift must come back as the file's own numbers.
    const auto o = options_of(doc, 1);
    EXPECT_EQ(o.shift_x, t.shift_x);
    EXPECT_EQ(o.shift_y, t.shift_y);
    EXPECT_EQ(o.mirrored, t.mirrored);
    const Json& bodies = doc["bodies"];
    EXPECT_EQ(bodies.size(), t.body_count);
    // The mirror flag doubles here as the sign of a frame-keyed table. Together with the count
    // check, finding 1 to n proves that the names have no gap and no extra body.
    if (t.mirrored)  // frame-keyed: bodies 1 to n
      for (std::size_t f = 1; f <= t.body_count; ++f) { EXPECT_TRUE(bodies.contains(std::to_string(f))) << "frame " << f; }
    for (auto body = bodies.begin(); body != bodies.end(); ++body)
      for (const auto& f : *body) {
        SCOPED_TRACE(body.key());
        EXPECT_EQ(f["pe_fixture_id"], "");
        EXPECT_DOUBLE_EQ(f["density"].get<double>(), t.density);
        EXPECT_EQ(f["friction"], 0);
        EXPECT_EQ(f["bounce"], 0);
        EXPECT_FALSE(f.contains("radius"));
        const Json& filter = f["filter"];
        // Comparing the size catches a field added to or dropped from the file even where its
        // value equals the default, which the three value checks would let through.
        EXPECT_EQ(filter.size(), std::string(t.filter_fields).size());
        EXPECT_EQ(filter.value("categoryBits", 1), t.filter.category);
        EXPECT_EQ(filter.value("maskBits", 65535), t.filter.mask);
        EXPECT_EQ(filter.value("groupIndex", 0), t.filter.group);
        if (t.mirrored) { EXPECT_EQ(body->size(), 2u); }
      }
    for (const auto& b : t.bodies) {
      SCOPED_TRACE(b.name);
      ASSERT_TRUE(bodies.contains(b.name));
      const Json& list = bodies[b.name];
      ASSERT_EQ(list.size(), b.vertices.size());
      // The shape is a flat list of x, y pairs, so a polygon of 6 corners holds 12 numbers. The
      // failure message counts fixtures from 1.
      for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]["shape"].size(), 2 * b.vertices[i]) << i + 1;
      if (b.extent.min_x == 0 && b.extent.max_x == 0) continue;
      const auto e = extent_of(list);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->min_x, b.extent.min_x);
      EXPECT_EQ(e->max_x, b.extent.max_x);
      EXPECT_EQ(e->min_y, b.extent.min_y);
      EXPECT_EQ(e->max_y, b.extent.max_y);
    }
  }
}

class ShapeTablesLoaded : public game::testing::CoreTest {};

// The expected points are (file value + shift) * scale. The table's y extent of -54 to 79 with a
// shift of -87 gives (-54 - 87) * 0.3 = -42.3 and (79 - 87) * 0.3 = -2.4, the two bounds checked
// for both fixtures. With y growing downward, both being negative puts the whole outline above the
// origin.
TEST_F(ShapeTablesLoaded, TheBirdAtTheJumpersScaleLiesAboveItsOrigin) {
  auto bird = physicsData("images.minigames.minigame_jumper.bird", 0.3);
  ASSERT_TRUE(bird);
  const auto fx = bird->get("bird");
  ASSERT_EQ(fx.size(), 2u);
  const std::vector<double> six = {6.9, -2.4, -16.2, -13.8, -7.2, -37.8, 0.6, -42.3, 11.1, -39.6, 19.5, -19.5};
  ASSERT_EQ(fx[0].points.size(), six.size());
  for (std::size_t i = 0; i < six.size(); ++i) EXPECT_NEAR(fx[0].points[i], six[i], 1e-9) << i;
  EXPECT_NEAR(fx[0].density, 0.43333333, 1e-6);
  for (const auto& f : fx)
    for (std::size_t i = 1; i < f.points.size(); i += 2) {
      EXPECT_GE(f.points[i], -42.3 - 1e-9);
      EXPECT_LE(f.points[i], -2.4 + 1e-9);
    }
  EXPECT_EQ(bird->getFixtureId("bird", 1), "");
}

// All five loads are held at once and read after the last one, so a load that altered numbers
// shared with an earlier one would show. The first corner must be 52 * 0.425 = 22.1 in the first
// ship and 52 * 0.525 = 27.3 in the last.
TEST_F(ShapeTablesLoaded, LoadsAtDifferentScalesAreIndependent) {
  const double scales[] = {0.425, 0.45, 0.475, 0.5, 0.525};
  std::vector<ShapeObject> ships;
  for (double s : scales) ships.push_back(*physicsData("images.minigames.minigame_pirate_battle.ships", s));
  for (std::size_t k = 0; k < ships.size(); ++k) {
    const auto fx = ships[k].get("ship3");
    ASSERT_EQ(fx.size(), 2u);
    EXPECT_NEAR(fx[0].points[0], 52 * scales[k], 1e-9);  // every load keeps its own scale
    EXPECT_EQ(fx[0].filter.group_index, -2);
  }
  // A plain load (no scale) is the file's own numbers; the ship's shift is in its outline.
  EXPECT_NEAR(physicsData("images.minigames.minigame_pirate_battle.zepellin")->get("zepellin-hd")[0].points[0], 106.5, 1e-9);
  const auto pet = physicsData("images.minigames.minigame_pirate_battle.ship", 0.25)->get("pet_ship");
  ASSERT_EQ(pet.size(), 4u);
  // The shift comes before the scale: 0.25 * (-30.5 - 7) = -9.375. Scaling first and shifting
  // afterwards would give -14.625.
  EXPECT_NEAR(pet[0].points[0], 0.25 * (-30.5 - 7), 1e-9);
  EXPECT_NEAR(pet[0].points[1], 0.25 * (-3 - 75), 1e-9);
  EXPECT_EQ(pet[0].filter.group_index, -1);
  EXPECT_EQ(pet[0].filter.mask_bits, 65535);  // only the group is named
}

TEST_F(ShapeTablesLoaded, AMirroredFrameIsTheScaledOneWithXNegated) {
  for (const char* module : {"images.minigames.minigame_jumper.sprite_black_cat.cat",
                             "images.minigames.minigame_jumper.sprite_black_bird.black_bird"}) {
    SCOPED_TRACE(module);
    auto t = physicsData(module, 0.25);
    ASSERT_TRUE(t);
    const Json raw = read(module);
    for (int frame = 1; frame <= static_cast<int>(raw["bodies"].size()); ++frame) {
      // Both orientations are taken from one load, so the flipped outline is compared with the
      // very numbers it should be made from.
      const auto plain = t->get(frame, false), flipped = t->get(frame, true);
      ASSERT_EQ(plain.size(), 2u);
      ASSERT_EQ(flipped.size(), 2u);
      for (std::size_t f = 0; f < 2; ++f) {
        const Json& shape = raw["bodies"][std::to_string(frame)][f]["shape"];
        for (std::size_t i = 0; i < plain[f].points.size(); ++i) {
          // Both mirrored tables have a shift of 0, so a plain point is simply the file's number
          // times the scale.
          EXPECT_NEAR(plain[f].points[i], 0.25 * shape[i].get<double>(), 1e-9);
          // Even places hold x and odd places y; just the x changes sign, which also reverses the
          // winding of the outline.
          EXPECT_DOUBLE_EQ(flipped[f].points[i], i % 2 == 0 ? -plain[f].points[i] : plain[f].points[i]);
        }
        // Ids are asked for by a position counted from 1, while the file's list counts from 0.
        EXPECT_EQ(t->getFixtureId(std::to_string(frame), int(f) + 1), raw["bodies"][std::to_string(frame)][f]["pe_fixture_id"]);
      }
    }
  }
  // The physics world takes the mirrored (counter-clockwise) outlines as they are.
  ph::World world(*rt_);
  world.start();
  auto cat = physicsData("images.minigames.minigame_jumper.sprite_black_cat.cat", 0.25);
  for (bool flipped : {false, true}) {
    auto owner = std::make_shared<engine::display::Group>();
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    auto body = world.add_body(owner, def, cat->get(1, flipped));
    ASSERT_TRUE(body);
    // A fixture refused by the physics would lower this count, so both windings have to be
    // accepted.
    EXPECT_EQ(body->fixture_count(), 2) << flipped;
  }
}

TEST_F(ShapeTablesLoaded, AMissingTableOrBodyGetsThePicturesBoxWithOneLogLine) {
  EXPECT_FALSE(physicsData("images.minigames.no_such.table"));
  auto cat = physicsData("images.minigames.minigame_jumper.sprite_black_cat.cat", 0.25);
  // Counted after the two loads above, so a line logged for the missing module does not enter the
  // sum below.
  const auto before = lines_.size();
  // Asking three times for a frame beyond the table's 32 must give the box each time but log once.
  // The box is stored by its halves: 30 by 20 becomes 15 and 10.
  for (int i = 0; i < 3; ++i) {
    const auto box = fixtures_or_box(&*cat, 40, false, 30, 20);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].kind, ph::ShapeKind::box);
    EXPECT_EQ(box[0].half_width, 15);
    EXPECT_EQ(box[0].half_height, 10);
  }
  EXPECT_EQ(fixtures_or_box(nullptr, "bird", 10, 10).size(), 1u);
  EXPECT_EQ(lines_.size(), before + 2);  // once for frame 40, once for the absent bird table
  // A frame the table does have gets its two real fixtures and not the box.
  EXPECT_EQ(fixtures_or_box(&*cat, 3, true, 30, 20).size(), 2u);
}

TEST(ShapeTables, TheFormCheckNamesEachFault) {
  const Json good = Json::parse(R"({"shift": [1, 2], "mirrored": false, "bodies": {"b": [
      {"pe_fixture_id": "", "density": 1, "friction": 0, "bounce": 0, "filter": {"groupIndex": -2},
       "shape": [0, 0, 10, 0, 10, 10]}]}})");
  // The starting document has to be free of faults, or the cases below would count its fault along
  // with their own.
  ASSERT_EQ(check_form(good), std::vector<std::string>{});
  struct Case {
    const char* pointer;
    Json value;
    const char* fault;
  };
  // Each row changes one place of the sound document. The outline with 8 corners is convex and
  // clockwise, so that its count, one above the default limit of 7, is the single thing wrong with
  // it.
  const std::vector<Case> cases = {
      {"/bodies/b/0/shape", {0, 0, 10, 10, 10, 0}, "not convex and clockwise"},  // counter-clockwise
      {"/bodies/b/0/shape", {0, 0, 10, 0, 5, 5, 10, 10, 0, 10}, "not convex"},
      {"/bodies/b/0/shape", {0, 0, 10, 0, 20, 0}, "not convex"},  // no area
      {"/bodies/b/0/shape", {0, 0, 10, 0}, "2 vertices"},
      {"/bodies/b/0/shape", {0, 0, 4, -3, 8, -3, 11, 0, 11, 4, 8, 7, 4, 7, 0, 4}, "8 vertices"},
      {"/bodies/b/0/shape", {0, 0, 10, 0, 10}, "flat list"},
      {"/bodies/b/0/shape", {0, 0, 10, "x", 10, 10}, "not a number"},
      {"/bodies/b/0/density", "1", "number density"},
      {"/bodies/b/0/pe_fixture_id", 3, "pe_fixture_id"},
      {"/bodies/b/0/filter/maskBits", 70000, "out of range"},
      {"/bodies/b/0/filter/groupIndex", 1.5, "whole number"},
      {"/bodies/b/0/radius", 4, "either shape or radius"},
      {"/bodies/b/0", 7, "not an object"},
      {"/bodies/b", Json::array(), "not a list of fixtures"},
      {"/bodies", Json::object(), "bodies is not"},
      {"/shift", {1}, "shift"},
      {"/mirrored", "yes", "mirrored"},
      {"/extra", 1, "unknown field extra"},
  };
  for (const auto& c : cases) {
    Json doc = good;
    // Assigning through a pointer replaces a value or adds a missing member, which is how radius,
    // maskBits and extra get into the copy.
    doc[Json::json_pointer(c.pointer)] = c.value;
    const auto faults = check_form(doc);
    // Exactly one line is expected: a fault must not set off further messages about the same
    // place.
    ASSERT_EQ(faults.size(), 1u) << c.pointer << " " << c.value;
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
  EXPECT_EQ(check_form(Json::array()).size(), 1u);
}

}  // namespace
}  // namespace game::shape_tables
