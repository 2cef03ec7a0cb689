/*
 * Checks how options records turn into node properties: both key spellings, the two scale modes,
 * and records with bad values. Each test applies small records to fresh images or a rectangle and
 * reads the fields back; no screen or running game is set up.
 */
#include "game/core/display_options.hpp"

#include <gtest/gtest.h>

#include "engine/display/shapes.hpp"

namespace game::display_options {
namespace {

using engine::display::Image;
using Json = nlohmann::json;

TEST(DisplayOptions, BothSpellingsGiveTheSameObject) {
  // The two records differ only in spelling and colour range: tint 51 of 255 and fillColor 0.2 are
  // the same blue. Neither gives an alpha channel, so the test expects 1 for it.
  const Json looks[] = {
      {{"anchor_x", 0}, {"anchor_y", 1}, {"blend", "add"}, {"tint", {255, 0, 51}}, {"params", {{"name", "cup"}, {"alpha", 0.25}, {"kind", "mug"}}}},
      {{"anchorX", 0}, {"anchorY", 1}, {"blendMode", "add"}, {"fillColor", {1, 0, 0.2}}, {"properties", {{"name", "cup"}, {"alpha", 0.25}, {"kind", "mug"}}}},
  };
  for (const Json& look : looks) {
    // Names the record in a failure message, since both run through the same checks.
    SCOPED_TRACE(look.dump());
    Image img("cup.png", 10, 10);
    display_options::apply(img, look);
    EXPECT_DOUBLE_EQ(img.anchor_x, 0);
    EXPECT_DOUBLE_EQ(img.anchor_y, 1);
    EXPECT_EQ(img.blend, engine::display::BlendMode::add);
    EXPECT_FLOAT_EQ(img.tint.r, 1);
    EXPECT_FLOAT_EQ(img.tint.b, 0.2f);
    EXPECT_FLOAT_EQ(img.tint.a, 1);
    EXPECT_EQ(img.name, "cup");
    EXPECT_DOUBLE_EQ(img.alpha, 0.25);  // copied last, over the record's own alpha
    // A string under a key other than "name" is kept in props.
    EXPECT_EQ(img.props["kind"], "mug");
  }
}

TEST(DisplayOptions, ScaleFallsBackOrMultiplies) {
  const Json o = {{"scale_x", 2}, {"scale", 0.5}};
  // Two equal images get the same record, so any difference comes from the scale mode alone.
  Image look("a.png", 1, 1), built("a.png", 1, 1);
  display_options::apply(look, o);
  display_options::apply(built, o, Scale::multiplies);
  EXPECT_DOUBLE_EQ(look.x_scale, 2);
  EXPECT_DOUBLE_EQ(look.y_scale, 0.5);
  EXPECT_DOUBLE_EQ(built.x_scale, 1);
  // The record has no scale_y, so multiplying starts from 1 and gives the same 0.5 as falling
  // back.
  EXPECT_DOUBLE_EQ(built.y_scale, 0.5);
}

TEST(DisplayOptions, ColourFillsAShapeAndBadValuesChangeNothing) {
  engine::display::Rect rect(10, 10);
  display_options::apply(rect, {{"tint", {0, 255, 0}}});
  EXPECT_FLOAT_EQ(rect.fill.g, 1);
  EXPECT_FLOAT_EQ(rect.tint.r, 1);  // the tint stays white

  Image img("a.png", 1, 1);
  // Hidden beforehand, so the test would notice if the string "yes" were taken for true.
  img.is_visible = false;
  // An unknown blend name, a colour of two channels and a string for a boolean leave their
  // properties alone; the string for x gives the default 0.
  display_options::apply(img, {{"blend", "no such mode"}, {"fillColor", {1, 0}}, {"visible", "yes"}, {"x", "far"}});
  EXPECT_EQ(img.blend, engine::display::BlendMode::normal);
  EXPECT_FLOAT_EQ(img.tint.g, 1);  // fewer than three channels are no colour
  EXPECT_FALSE(img.is_visible);
  EXPECT_DOUBLE_EQ(img.x, 0);
  display_options::apply(img, Json::array({1, 2}));  // not a record: nothing at all
  EXPECT_DOUBLE_EQ(img.anchor_x, 0.5);
}

}  // namespace
}  // namespace game::display_options
