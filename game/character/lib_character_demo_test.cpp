/*
 * Checks the pet's requested effects and its developer aids through what a player would see:
 * running emitters, the current clip and nodes on the stage. The aids start from settings while
 * the pet is being made, so those tests fill the clip and sequence tables and the settings before
 * calling make_pet. Button presses go through the simulated touch path and not straight to the
 * pet's methods.
 */
#include <gtest/gtest.h>

#include "engine/particles/kit.hpp"
#include "game/character/character_test_support.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/def_animations.hpp"
#include "game/state/def_sequences.hpp"

namespace game::testing {
namespace {

using engine::TouchPhase;
namespace lc = lib_character;

class PetAids : public PetTest {
 protected:
  engine::particles::Kit& kit() { return lib_particles::particles(); }
  // Looks only at the stage's direct children and gives null when none has the name.
  engine::display::NodePtr on_stage(const std::string& name) {
    for (auto& n : stage_->children())
      if (n->name == name) return n;
    return nullptr;
  }
  // Taps a stage button at its own position. A failed assertion here leaves only this helper, and
  // the calling test carries on.
  void press(const std::string& name) {
    auto n = on_stage(name);
    ASSERT_TRUE(n) << name;
    touch(TouchPhase::began, n->x, n->y);
    touch(TouchPhase::ended, n->x, n->y);
  }
};

TEST_F(PetAids, HeartsAndSplashesStartOnRequestAndGoWithThePet) {
  auto pet = make_pet();
  pet->start_particles(Json{{"which", "hearts"}});
  ASSERT_TRUE(kit().has_emitter("E_HEARTS"));
  EXPECT_TRUE(kit().is_running("E_HEARTS"));
  pet->start_particles(Json{{"which", "fishing"}});
  EXPECT_TRUE(kit().is_running("FISH_E_WATERDROPS"));
  pet->clear_particles("E_HEARTS");
  EXPECT_FALSE(kit().is_running("E_HEARTS"));
  pet->sleep(true);
  run_for(100);
  ASSERT_TRUE(kit().has_emitter("E_ZZZ"));
  pet->destroy();
  // The hearts were only stopped above, yet destroying the pet must delete that emitter as well as
  // the running ones.
  for (const char* e : {"E_HEARTS", "FISH_E_WATERDROPS", "E_ZZZ"}) EXPECT_FALSE(kit().has_emitter(e)) << e;
}

TEST_F(PetAids, ClipBrowserStepsThroughTheClipTableOncePerRun) {
  def_animations::load(Json::array({Json{{"name", "idle_normal_01"}}, Json{{"name", "angry_01"}}, Json{{"name", "angry_02"}}}));
  g_.zerilo_settings["debug"] = true;
  // Names the second row, so the browser must open there and not at row 1.
  g_.zerilo_settings["animations_demo"] = "angry_01";
  auto pet = make_pet();
  EXPECT_EQ(pet->current_clip(), "angry_01");
  press("demo_next");
  EXPECT_EQ(pet->current_clip(), "angry_02");
  press("demo_next");
  EXPECT_EQ(pet->current_clip(), "idle_normal_01") << "the last row wraps to the first";
  press("demo_previous");
  EXPECT_EQ(pet->current_clip(), "angry_02");
  pet->destroy();
  EXPECT_FALSE(on_stage("demo_next"));
  make_pet();
  EXPECT_FALSE(on_stage("demo_next")) << "once per run";
}

TEST_F(PetAids, SequenceWalkPlaysEveryVariantInTurn) {
  def_animations::load(Json::array({Json{{"name", "angry_01"}}, Json{{"name", "angry_02"}}}));
  // The two variants start with different clip rows, so the current clip tells which variant is
  // playing.
  def_sequences::load(Json{{"a_seq", Json::array({Json{{"id_animation_start", Json::array({1})}}, Json{{"id_animation_start", Json::array({2})}}})}});
  g_.zerilo_settings["debug"] = true;
  g_.zerilo_settings["animations_demo"] = "all_sequences";
  auto pet = make_pet();
  EXPECT_EQ(pet->current_clip(), "angry_01");
  auto label = std::dynamic_pointer_cast<engine::display::Text>(on_stage("demo_label"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "a_seq (1)");
  // The frame limit turns a walk that never moves on into a failed check instead of an endless
  // loop.
  for (int i = 0; i < 600 && pet->current_clip() != "angry_02"; ++i) frame();
  EXPECT_EQ(pet->current_clip(), "angry_02");
}

}  // namespace
}  // namespace game::testing
