/*
 * Checks the pet's dirt and sickness rolls, and which particle emitters a pet creates, shares and
 * deletes. Making a pet already runs the dirt and sickness checks, so the tests arrange the store
 * and the scratch flags first and make the pet afterwards. Chances are tested by counting
 * successes over many pets against wide bounds. The effect tests look into the shared particle
 * kit, where an emitter's name shows whether it belongs to one pet or is shared.
 */
#include <gtest/gtest.h>

#include "engine/particles/kit.hpp"
#include "game/character/character_test_support.hpp"
#include "game/character/lib_character.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing {
namespace {

using lib_character::Options;

// The store out of its tutorial, healthy, with no protection time running.
class Rolls : public PetTest {
 protected:
  // The base set-up runs first because the store must exist before it is changed. A next_sick_time
  // one second in the past lets the rolls through; if it were unset, the first check would start a
  // new protection time instead.
  void SetUp() override {
    PetTest::SetUp();
    lib_stats::state().tutorial_mode = false;
    lib_stats::set_stats_data("health", 90, true);
    lib_stats::set_game_data("next_sick_time", now() - 1, true);
  }
  double now() { return lib_stats::now(); }
  std::string disease() {
    Json d = lib_stats::health_priority();
    return d.is_object() ? d.value("name", "") : "";
  }
  // Healing starts a protection time, so next_sick_time has to be moved into the past after it,
  // not before.
  void cure() {
    lib_stats::set_disease(Json());
    lib_stats::set_game_data("next_sick_time", now() - 1, true);
  }
  Json& scratch() { return lib_stats::state().scratch; }
  // A fresh pet (fresh counters), destroyed at once.
  lib_character::CharacterPtr fresh(Options o = {}) {
    // The pet is returned alive, and the tests call destroy() on it themselves.
    auto pet = make_pet(o);
    return pet;
  }
};

TEST_F(Rolls, DirtComesOnlyAfterTheWashDelayAtItsChance) {
  // Counts how many of 100 new pets turn dirty while being made. The saved flag is reset each
  // round, since a leftover true would make the next pet dirty without a roll.
  auto dirty_after = [&](double since_wash, bool tutorial) {
    lib_stats::state().tutorial_mode = tutorial;
    int n = 0;
    for (int i = 0; i < 100; ++i) {
      lib_stats::set_game_data("is_dirty", false);
      lib_stats::set_game_data("last_shower", now() - since_wash);
      auto pet = fresh();
      n += pet->is_dirty;
      pet->destroy();
    }
    return n;
  };
  // One second short of the delay gives no roll at all, while exactly 900 below does, because the
  // limit itself counts.
  EXPECT_EQ(dirty_after(899, false), 0);
  EXPECT_EQ(dirty_after(5000, true), 0);  // the tutorial
  const int n = dirty_after(900, false);
  EXPECT_GT(n, 15);  // 30 in 100, seeded
  EXPECT_LT(n, 45);
}

// Cases with an empty reason are decided by the check that runs while the pet is made. The others
// are blocked or do nothing at that point and get their result from the explicit call.
TEST_F(Rolls, CasesInOrder) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string reason;
    Json options;
    std::string want;  // the disease after the check; empty: none
    double health;
  };
  const Case cases[] = {
      {"a friend's fleas come home", [&] { scratch()["return_from_visit"] = true, scratch()["friend_disease"] = "fleas"; },
       "", Json::object(), "fleas", 40},
      {"a mini-game with diseases", [&] { scratch()["return_from_minigame"] = "minigame_golf"; }, "", Json::object(),
       "leg", 40},
      {"a mini-game without them", [&] { scratch()["return_from_minigame"] = "minigame_hen"; }, "", Json::object(), "", 90},
      {"the shark in the protection time", [&] { lib_stats::set_game_data("next_sick_time", now() + 500, true); },
       "shark", Json{{"skip_time_check", true}}, "wound", 40},
      {"the sea too soon", [] {}, "sea", Json::object(), "", 90},
      {"six days away", [&] { lib_stats::set_game_data("last_play_time", now() - 6 * 86400, true); }, "", Json::object(),
       "?", 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts healthy, at health 90 and outside the protection time, so an earlier
    // case's disease cannot leak into it.
    cure();
    lib_stats::set_stats_data("health", 90, true);
    c.arrange();
    auto pet = fresh();
    if (!c.reason.empty()) pet->check_get_sick(c.reason, c.options);
    // The mark "?" accepts whichever disease was drawn from the list for a long absence.
    if (c.want == "?") { EXPECT_NE(disease(), ""); }
    else EXPECT_EQ(disease(), c.want);
    // A disease from a visit, a mini-game or the shark costs 50, so 90 becomes 40; the one from a
    // long absence leaves health at 90.
    EXPECT_EQ(lib_stats::stat("health", true), c.health);
    pet->destroy();
  }
  // Coming home after six days keeps the visit flags for the next check.
  cure();
  // The absence is tested before the visit and returns early when it makes the pet ill, so the
  // code that erases the flags is not reached.
  scratch()["return_from_visit"] = true;
  lib_stats::set_game_data("last_play_time", now() - 6 * 86400, true);
  fresh()->destroy();
  EXPECT_TRUE(scratch().contains("return_from_visit"));
}

TEST_F(Rolls, AnExtraDogNeverRollsAndKeepsTheFlags) {
  scratch()["return_from_visit"] = true;
  scratch()["friend_disease"] = "virus";
  Options o;
  // The event_id makes this an extra dog, which must leave both the disease and the flags alone.
  o.event_id = "dj";
  fresh(o)->destroy();
  EXPECT_EQ(disease(), "");
  EXPECT_EQ(scratch()["friend_disease"], "virus");
  fresh()->destroy();  // the player's pet takes the disease and clears the flags
  EXPECT_EQ(disease(), "virus");
  EXPECT_FALSE(scratch().contains("friend_disease"));
}

TEST_F(Rolls, OverEatingWaitsForTheProtectionTimeThenTheThirdMealRolls) {
  lib_stats::set_stats_data("food", 100, true);
  int ill_at_third = 0;
  for (int i = 0; i < 40; ++i) {
    // The three meals that follow fall into the protection time, so they must not be counted
    // either.
    lib_stats::set_disease(Json());  // a heal: 300 to 600 s of protection
    auto pet = fresh();
    for (int m = 0; m < 3; ++m) pet->check_get_sick("eat");
    EXPECT_EQ(disease(), "");
    // 601 is just past the longest protection of 600. The count then starts from 0, so two meals
    // stay harmless and the third is the first to roll.
    device_clock_->advance(601);
    pet->check_get_sick("eat");
    pet->check_get_sick("eat");
    EXPECT_EQ(disease(), "");
    pet->check_get_sick("eat");
    if (disease() == "belly") ++ill_at_third;
    pet->destroy();
  }
  // The roll has an even chance, so about 20 of the 40 pets should fall ill.
  EXPECT_GT(ill_at_third, 10);
  EXPECT_LT(ill_at_third, 30);
}

TEST_F(Rolls, AGymMachineRaisesItsChanceUntilThePetFallsIll) {
  auto pet = fresh();
  int checks = 0;
  while (disease().empty() && checks < 10) {
    pet->check_get_sick("gym_halfball", Json{{"repeats", 5}});
    ++checks;
    // After one failed roll the chance is 40, after two 60. The fifth roll is made at 100, hence
    // the limit of five checks below.
    if (disease().empty()) { EXPECT_EQ(*pet->get_sick_halfbal_probability, 20 + 20 * checks); }
  }
  EXPECT_LE(checks, 5);
  EXPECT_NE(disease(), "");
  // The squat machine has a separate chance that stays unset until a roll there needs it. Neither
  // an ill pet nor 4 repeats gets that far.
  pet->check_get_sick("gym_squat_machine", Json{{"repeats", 4}});
  EXPECT_FALSE(pet->get_sick_squat_probability);
}

// ---- effects ----

class Effects : public PetTest {
 protected:
  engine::particles::Kit& kit() { return lib_particles::particles(); }
};

TEST_F(Effects, EmittersAreMadeOnceAndMovedAfter) {
  auto pet = make_pet();
  auto group = std::make_shared<engine::display::Group>();
  pet->play_any_particles("DropsEmitter");
  ASSERT_TRUE(kit().has_emitter("DropsEmitter"));
  EXPECT_EQ(kit().emitter_node("DropsEmitter")->parent(), pet->layers["char_front"].get());
  // The second call moves the existing emitter: x becomes 30, and the y left out gives -135.
  pet->play_any_particles("DropsEmitter", 30, std::nullopt, group);
  EXPECT_EQ(kit().emitter_node("DropsEmitter")->x, 30);
  EXPECT_EQ(kit().emitter_node("DropsEmitter")->y, -135);
  EXPECT_EQ(kit().emitter_node("DropsEmitter")->parent(), pet->layers["char_front"].get());  // group ignored
  EXPECT_TRUE(kit().is_running("DropsEmitter"));
}

TEST_F(Effects, ExtraDogsGetTheirOwnSweatAndFurAndNoSharedEffects) {
  auto pet = make_pet();
  Options o;
  o.event_id = "spa_dog";
  auto dog = make_pet(o, 100);
  dog->play_any_particles("DropsEmitter");
  EXPECT_FALSE(kit().has_emitter("DropsEmitter"));
  // The last argument ends up as the emission rate. The pet's own tag in the emitter and particle
  // names keeps this from changing the other dog's sweat.
  dog->play_any_particles("SweatEmitter", std::nullopt, std::nullopt, nullptr, 10);
  pet->play_any_particles("SweatEmitter");
  EXPECT_TRUE(kit().has_emitter("SweatEmitter_" + dog->tag()));
  EXPECT_TRUE(kit().has_emitter("SweatEmitter_" + pet->tag()));
  EXPECT_EQ(kit().rate("SweatEmitter_" + dog->tag(), "SweatParticles_" + dog->tag()), 10);
  // An extra dog without a fur colour gets no fur emitter; setting the colour is enough to allow
  // it.
  dog->play_any_particles("fur_emitter");
  EXPECT_FALSE(kit().has_emitter("fur_emitter_" + dog->tag()));
  dog->fur_particles_color = "beige";
  dog->play_any_particles("fur_emitter");
  pet->play_any_particles("fur_emitter");
  EXPECT_TRUE(kit().has_emitter("fur_emitter_" + dog->tag()));
  EXPECT_TRUE(kit().has_emitter("fur_emitter_" + pet->tag()));
}

TEST_F(Effects, APetDeletesOnlyTheEmittersItMade) {
  auto pet = make_pet();
  pet->play_any_particles("DropsEmitter");
  pet->play_any_particles("SpaSoapEmitter");
  Options o;
  o.event_id = "reflection";
  auto mirror = make_pet(o, 100);
  mirror->play_any_particles("SweatEmitter");
  // The mirror goes first, while the main pet still lives, to show that its destruction takes its
  // own sweat emitter and leaves the other pet's two.
  mirror->destroy();
  EXPECT_TRUE(kit().has_emitter("DropsEmitter"));
  EXPECT_TRUE(kit().has_emitter("SpaSoapEmitter"));
  EXPECT_FALSE(kit().has_emitter("SweatEmitter_" + mirror->tag()));
  pet->destroy();
  EXPECT_FALSE(kit().has_emitter("DropsEmitter"));
  // The particle type goes along with the emitter, and so does the sparkle emitter that belongs to
  // the soap.
  EXPECT_FALSE(kit().has_type("Drops"));
  EXPECT_FALSE(kit().has_emitter("SpaSoapSparkleEmitter"));
}

TEST_F(Effects, EveryDyingSoapBubbleBurstsTenSparksAndPlaysABathSound) {
  std::vector<std::string> sounds;
  // The hook collects the sound names, so the bursts can be counted without playing audio.
  lib_particles::set_sound_hooks({[&](const std::string& n) { sounds.push_back(n); }, {}});
  auto pet = make_pet();
  pet->play_any_particles("SpaSoapEmitter", 240, 100);
  run_for(100);
  const std::size_t bubbles = kit().particle_count("SpaSoapEmitter");
  ASSERT_GT(bubbles, 0u);
  run_for(2600);  // every bubble's life ends
  // One sound per counted bubble also means that no further bubble came out after the first 100.
  EXPECT_EQ(sounds.size(), bubbles);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  for (auto& s : sounds) EXPECT_EQ(s.rfind("bubble_bath_0", 0), 0u) << s;
  // Sparks come in tens, so what remains is a multiple of 10, or 0 if they have all gone.
  EXPECT_EQ(kit().particle_count("SpaSoapSparkleEmitter") % 10, 0u);
}

}  // namespace
}  // namespace game::testing
