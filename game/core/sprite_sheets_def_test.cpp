/*
 * Checks the stored sheet data by building real engine objects from it: options must make an
 * ImageSheet with frames, and sequence lists must make Sprites that accept the expected sequence
 * names. The rest covers copies, module names and the frame ranges of the seed-pop sequences.
 */
#include "game/core/sprite_sheets_def.hpp"

#include "engine/display/sprite.hpp"
#include "game/core/toolkit_test_support.hpp"

namespace game::sprite_sheets_def {
namespace {

class SpriteSheetsTest : public testing::ToolkitTest {};

// Sheet options make a sheet with frames; sequence lists make sequences whose frames the
// sheet holds.
void expect_sheet(const Json& options, const std::string& where) {
  auto sheet = engine::display::ImageSheet::make("x.png", options);
  EXPECT_GT(sheet->frame_count(), 0) << where;
}

TEST_F(SpriteSheetsTest, EveryGetterAnswers) {
  // A name listed in getter_names() but missing from the data file answers null and fails here
  // under its own name.
  for (const auto& name : getter_names()) EXPECT_FALSE(get(name).is_null()) << name;
  expect_sheet(getFleasSplashData(), "splash");
  for (const char* part : {"jump", "splat"}) {
    ASSERT_TRUE(getFleasSheetData()[part].is_array());
    // Sheets and sequences are parallel lists, so their lengths have to agree for each sheet to
    // have its sequences.
    EXPECT_EQ(getFleasSheetData()[part].size(), getFleasSequencesData()[part].size());
    EXPECT_TRUE(getFleasSequencesData()[part][0][0].contains("time"));
  }
  auto bug_sheet = engine::display::ImageSheet::make("bug.png", getBugsSheetData(1));
  engine::display::Sprite bug(bug_sheet, getBugsSequences(1));
  EXPECT_TRUE(bug.set_sequence("walk"));
  EXPECT_TRUE(bug.set_sequence("dead"));
  EXPECT_TRUE(getBirdFeatherSequences(1).contains("time"));  // one sequence, not a list
  // An index beyond the list answers null instead of reading past its end.
  EXPECT_TRUE(getBugsSheetData(99).is_null());
  for (const auto& seqs : getCrossyPlayerSequences()) {
    // The same sheet data must serve every entry of the sequence list, so a new Sprite is made for
    // each one.
    engine::display::Sprite dog(engine::display::ImageSheet::make("top.png", getTopViewData()), seqs);
    EXPECT_TRUE(dog.set_sequence("idle"));
    EXPECT_TRUE(dog.set_sequence("tail"));
  }
  for (const auto& seqs : getLudoPlayerSequences()) {
    engine::display::Sprite dog(engine::display::ImageSheet::make("ludo.png", getLudoCharacterData()), seqs);
    EXPECT_TRUE(dog.set_sequence("walk") && dog.set_sequence("home"));
  }
  EXPECT_EQ(getSliderSheetData()["frames"].size(), 5u);
}

TEST_F(SpriteSheetsTest, EachCallAnswersAFreshCopy) {
  Json a = getTouchCircleSequence();
  // The change goes into a only. The second call must still show the stored loopCount of 0; a
  // shared table would show 1.
  a[0]["loopCount"] = 1;
  EXPECT_EQ(getTouchCircleSequence()[0]["loopCount"], 0);
}

TEST_F(SpriteSheetsTest, SpriteModules) {
  for (const char* name : {"sprite_fire", "sprite_globe", "sprite_newton_balls", "dream", "dream_potion", "spa_water",
                           "spa_bucket", "spa_flower", "spa_firefly", "spa_water_can", "spa_spoon", "spa_splash",
                           "spa_broom", "spa_clock", "spa_swirl"}) {
    // The names are asked for with the "sprites." prefix here, which sprite_module has to strip
    // before its lookup.
    Json m = sprite_module(std::string("sprites.") + name);
    ASSERT_TRUE(m.is_object()) << name;
    expect_sheet(m["sheet"], name);
    EXPECT_TRUE(m["sequenceData"][0].contains("time")) << name;
  }
  EXPECT_TRUE(sprite_module("no_such").is_null());
}

// The two seed-pop sheets: sequence k shows frames 5k - 4 to 5k, so that 1 to 4 also play on
// the smaller sheet, and every pop is over within 300 ms.
TEST_F(SpriteSheetsTest, SeedPopSheetsHoldEverySequence) {
  auto old_sheet = engine::display::ImageSheet::make("seed_particles.png", getBubblesSheetDataOld());
  auto new_sheet = engine::display::ImageSheet::make("seed_particles_2.png", getBubblesSheetDataNew());
  // The minimum sizes follow from the last frames used: 5 * 8 = 40 on the old sheet, and 5 * 4 =
  // 20 on the new one.
  EXPECT_GE(old_sheet->frame_count(), 40);
  EXPECT_GE(new_sheet->frame_count(), 20);
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const Json seqs = getBubblesSequences(k);
    // These assertions stop the test before seqs[0] is read from something that is not a list or
    // is empty.
    ASSERT_TRUE(seqs.is_array() && seqs.size() == 1u);
    engine::display::SpriteSequence s;
    ASSERT_TRUE(engine::display::SpriteSequence::from_json(seqs[0], s));
    ASSERT_EQ(s.frames.size(), 5u);
    // For k = 3 the five frames run from 11 to 15; for k = 8 from 36 to 40.
    EXPECT_EQ(s.frames.front(), 5 * k - 4);
    EXPECT_EQ(s.frames.back(), 5 * k);
    EXPECT_LE(s.time, 300);
    EXPECT_GT(s.loop_count, 0);  // plays once, never without end
    EXPECT_LE(s.frames.back(), old_sheet->frame_count());
    // Sequences 5 to 8 end at frames 25 to 40, beyond the 20 required of the new sheet, so they
    // are checked against the old one only.
    if (k <= 4) {
      EXPECT_LE(s.frames.back(), new_sheet->frame_count());
    }
  }
}

}  // namespace
}  // namespace game::sprite_sheets_def
