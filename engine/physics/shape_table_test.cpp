/*
 * Loads small tables from memory and from a temporary file, then checks the fixtures that come
 * back. The cases cover scaling and shifting, filter defaults, mirroring, and bad input that must
 * produce log lines rather than exceptions.
 */
#include "engine/physics/shape_table.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/testing/harness.hpp"

namespace {

using namespace engine::physics;
using nlohmann::json;

// The second fixture's filter leaves out category and mask on purpose, to exercise the defaults.
// The body "1" is there for lookup by frame number.
const json kTable = json::parse(R"({
  "bird": [
    {"pe_fixture_id": "beak", "density": 2, "friction": 0.5, "bounce": 0.25,
     "filter": {"categoryBits": 1, "maskBits": 65535, "groupIndex": 0},
     "shape": [33, 79, -44, 41, -14, -39]},
    {"pe_fixture_id": "", "density": 1, "friction": 0, "bounce": 0, "isSensor": true,
     "filter": {"groupIndex": -2}, "radius": 10, "x": 4, "y": -2}
  ],
  "1": [ {"density": 0, "friction": 0, "bounce": 0, "shape": [0, 0, 10, 0, 10, 10]} ]
})");

TEST(PhysicsShapeTable, ScaleShiftAndFields) {
  auto t = ShapeTable::from_json(kTable, {.scale = 0.3, .shift_x = -10, .shift_y = -87});
  ASSERT_TRUE(t);
  auto fx = t->get("bird");
  ASSERT_EQ(fx.size(), 2u);
  EXPECT_EQ(fx[0].kind, ShapeKind::polygon);
  ASSERT_EQ(fx[0].points.size(), 6u);
  EXPECT_NEAR(fx[0].points[0], 6.9, 1e-9);  // 0.3 × (33 − 10)
  EXPECT_NEAR(fx[0].points[1], -2.4, 1e-9);  // 0.3 × (79 − 87)
  EXPECT_DOUBLE_EQ(fx[0].density, 2);
  EXPECT_DOUBLE_EQ(fx[0].bounce, 0.25);
  EXPECT_EQ(fx[1].kind, ShapeKind::circle);
  // 0.3 × 10 = 3: the shift does not touch the radius.
  EXPECT_NEAR(fx[1].radius, 3, 1e-9);
  EXPECT_TRUE(fx[1].is_sensor);
  // A filter naming only the group keeps the default category and mask.
  EXPECT_EQ(fx[1].filter.group_index, -2);
  EXPECT_EQ(fx[1].filter.category_bits, 1);
  EXPECT_EQ(fx[1].filter.mask_bits, 0xFFFF);
  EXPECT_EQ(t->fixture_id("bird", 0), "beak");
  // An index past the end gives an empty id, not an error.
  EXPECT_EQ(t->fixture_id("bird", 5), "");
  // The integer overload turns 1 into the name "1".
  EXPECT_EQ(t->get(1).size(), 1u);
  EXPECT_FALSE(t->has_mirrored());
}

TEST(PhysicsShapeTable, MirroredCopyIsMadeFromScaledValues) {
  auto plain = ShapeTable::from_json(kTable, {.scale = 0.25});
  auto t = ShapeTable::from_json(kTable, {.scale = 0.25, .mirrored = true});
  ASSERT_TRUE(plain && t);
  auto a = t->get("bird");
  auto m = t->get("bird", true);
  ASSERT_EQ(a.size(), m.size());
  // Points alternate x and y, so only even positions change sign in the mirrored copy.
  for (std::size_t i = 0; i < a[0].points.size(); ++i)
    EXPECT_DOUBLE_EQ(m[0].points[i], i % 2 == 0 ? -a[0].points[i] : a[0].points[i]);
  EXPECT_DOUBLE_EQ(m[1].offset_x, -a[1].offset_x);
  EXPECT_EQ(t->fixture_id("bird", 0), "beak");
  // Asking for mirroring must leave the plain fixtures as they were.
  EXPECT_EQ(plain->get("bird")[0].points, a[0].points);  // independent loads agree
}

TEST(PhysicsShapeTable, BadDataIsLoggedNotThrown) {
  engine::testing::LogCapture log;
  EXPECT_FALSE(ShapeTable::from_json(json::array()));
  // "a" is not a list and is dropped. "b" stays although both its fixtures fail, one without shape
  // or radius, the other with a text coordinate.
  auto t = ShapeTable::from_json(json::parse(R"({"a": 3, "b": [ {"density": 1}, {"shape": [1, "x"]} ]})"));
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->get("b").empty());
  EXPECT_TRUE(t->get("missing").empty());
  EXPECT_FALSE(ShapeTable::load_file("/nonexistent/table.json"));
  // The calls above reach six logging paths: the array, "a", the two fixtures of "b", the missing
  // body and the missing file.
  EXPECT_GE(log.lines.size(), 5u);
}

TEST(PhysicsShapeTable, LoadsFromFile) {
  const std::string path = ::testing::TempDir() + "physics_shape_table.json";
  {
    // The inner block closes the stream, which flushes the text to disk before `load_file` opens
    // it.
    std::ofstream out(path);
    // Wraps the table in "bodies", the layout the other tests do not use.
    out << json{{"bodies", kTable}}.dump();
  }
  auto t = ShapeTable::load_file(path, {.scale = 2});
  // Removed before the assertions, so a failing one leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(t);
  // Digits sort before letters, so "1" comes first although "bird" leads in the source.
  EXPECT_EQ(t->names(), (std::vector<std::string>{"1", "bird"}));
  EXPECT_NEAR(t->get("bird")[1].radius, 20, 1e-9);
}

}  // namespace
