/*
 * Round-trips settings through `set_setting` and `get_setting`, with a fresh `Settings` for each
 * case. A second test reads the defaults, then sends one shared `Settings` a run of bad values,
 * which must leave it unchanged and log one line each.
 */
#include "engine/particles/settings.hpp"

#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"

namespace {

using engine::particles::Json;
using engine::particles::Settings;
using engine::particles::get_setting;
using engine::particles::set_setting;

TEST(ParticleSettings, EveryNameReadsBackWhatWasSet) {
  struct Case {
    const char* name;
    Json value;
    Json read;  // null: the value itself
  };
  // Three cases read back in another form than they were set: a lone text becomes a list of one,
  // the number 1 becomes true for a flag, and a tint of three numbers gains an alpha of 1.
  const Case cases[] = {
      {"images", "a.png", Json::array({"a.png"})},
      {"images", Json::array({"a.png", "b.png"}), nullptr},
      {"sheet", "sheet.png", nullptr},
      {"sheet_frames", Json::array({Json::array({1, 1, 20, 9}), Json::array({1, 12, 20, 9})}), nullptr},
      {"frames", Json::array({1, 3}), nullptr},
      {"lifetime", 450, nullptr},
      {"speed_change", -3, nullptr},
      {"weight", -0.05, nullptr},
      {"turns_with_emitter", false, nullptr},
      {"faces_motion", 1, true},
      {"alpha_cap", 0.5, nullptr},
      {"fade_out_delay", 700, nullptr},
      {"scale_cap", 0.75, nullptr},
      {"shrink", -2, nullptr},
      {"shape", "disc", nullptr},
      {"blend", "add", nullptr},
      {"tint", Json::array({0.5, 0.25, 1}), Json::array({0.5, 0.25, 1, 1})},
      {"tint_end", Json::array({0, 0, 0, 0.5}), nullptr},
      {"area", Json::array({-20, -20, 340, 500}), nullptr},
      {"bounce_y", true, nullptr},
      {"sounds", Json::array({"s1", "s2"}), nullptr},
  };
  for (const auto& c : cases) {
    Settings s;
    // A refused value ends the test here, before the next line dereferences the result.
    ASSERT_TRUE(set_setting(s, c.name, c.value)) << c.name;
    EXPECT_EQ(*get_setting(s, c.name), c.read.is_null() ? c.value : c.read) << c.name;
  }
}

TEST(ParticleSettings, DefaultsAndRefusals) {
  engine::testing::LogCapture log;
  const auto& lines = log.lines;
  Settings s;
  EXPECT_EQ(*get_setting(s, "width"), 16);
  EXPECT_EQ(*get_setting(s, "lifetime"), 1000);
  EXPECT_EQ(*get_setting(s, "area"), nullptr);
  EXPECT_EQ(*get_setting(s, "bounciness"), 1);
  EXPECT_EQ(*get_setting(s, "turns_with_emitter"), true);
  EXPECT_FALSE(get_setting(s, "colour"));

  // Besides unknown names and wrong kinds, this covers lists of the wrong length and a frame
  // number with a fraction.
  const std::pair<const char*, Json> bad[] = {
      {"colour", 1}, {"speed", "fast"}, {"shape", "star"}, {"blend", "erase"}, {"tint", Json::array({1, 2})},
      {"images", Json::array({"a.png", 3})}, {"area", Json::array({0, 0, 1})}, {"frames", Json::array({1.5})},
  };
  for (const auto& [name, value] : bad) EXPECT_FALSE(set_setting(s, name, value)) << name;
  EXPECT_EQ(lines.size(), std::size(bad));
  EXPECT_EQ(s.shape, engine::particles::Shape::point);
  // "a.png" came before the bad entry, so an empty list shows that a refused list is not taken in
  // part.
  EXPECT_TRUE(s.images.empty());
  EXPECT_FALSE(s.area);
  EXPECT_EQ(lines[0], "PARTICLES: unknown particle setting \"colour\" ignored");
}

}  // namespace
