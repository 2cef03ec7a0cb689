/*
 * Builds pets from saved data and options and checks what they wear, how dirt and burns wash off
 * and where their eyes look. The tests write character or game data, make a pet, change its state
 * and compare the attached skin names, the images in its slots or the saved values. Timed washes
 * and eye targets need the simulated clock or a frame to run first. The wardrobe table is also put
 * through its validator, both as shipped and with faults added, and a second fixture replaces
 * three data files with text that does not parse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/runtime.hpp"
#include "game/character/character_test_support.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "engine/particles/kit.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing {
namespace {

using lib_character::Character;
using lib_character::Options;

class Looks : public PetTest {
 protected:
  // The saved look: costume 2, hat 3 (with a shower cap), earrings 2, clothes 1, bottoms 1,
  // glasses 1, shoes 1, neck 1, eyelashes 1.
  void SetUp() override {
    PetTest::SetUp();
    // Written before any pet is made, so the pets start from this look unless a test writes over
    // it.
    for (auto [k, v] : {std::pair{"costume", 2}, {"hat", 3}, {"earings", 2}, {"clothes", 1}, {"bottoms", 1},
                        {"glasses", 1}, {"shoes", 1}, {"neck", 1}, {"eyelashes", 1}, {"color", 4}})
      lib_stats::set_character_data(k, v);
  }
  static bool has(const Character& pet, const std::string& s) {
    const auto& a = pet.attached_skins();
    return std::find(a.begin(), a.end(), s) != a.end();
  }
};

// One table for the rules of set_full_skin. State such as in_gym has no effect on the skin until
// it is rebuilt, so each case changes the pet first and calls set_full_skin afterwards.
TEST_F(Looks, TheCombinedSkin) {
  // These are the saved names, "color" and "hat"; the override of set_full_skin goes by category,
  // "skins" and "hats".
  const Json saved_look{{"color", 4},   {"eyes_color", 1}, {"costume", 2}, {"hat", 3},    {"earings", 2},
                        {"clothes", 1}, {"bottoms", 1},    {"glasses", 1}, {"shoes", 1}, {"neck", 1}, {"eyelashes", 1}};
  struct Case {
    const char* what;
    std::function<void(Options&)> opts;
    std::function<void(Character&)> after;  // then set_full_skin(override)
    Json override;
    std::vector<std::string> want, not_want;
  };
  // Many cases set costume_index to 0, because the saved costume 2 would hide the very pieces they
  // look for. Hat 3 has a shower cap, which is why "shower_cap" stands in for "hats_03" in
  // hospital and in the gym.
  const Case cases[] = {
      {"a saved costume hides the rest", {}, {}, Json(), {"c4", "pupil_01", "costume_02", "eyelashes"},
       {"hats_03", "earings_02", "clothes_01", "glasses_01"}},
      {"the same look as custom_skin_data", [&](Options& o) { o.custom_skin_data = saved_look; }, {}, Json(),
       {"costume_02", "hats_03", "earings_02", "clothes_01", "bottoms_01", "glasses_01", "shoes_01", "neck_01"}, {}},
      {"in hospital", {}, [](Character& p) { p.in_hospital = true, p.skin_data.costume_index = 0; }, Json(),
       {"shower_cap"}, {"hats_03", "earings_02", "clothes_01", "glasses_01"}},
      {"in the gym", {}, [](Character& p) { p.in_gym = true, p.skin_data.costume_index = 0; }, Json(),
       {"shower_cap", "clothes_01", "glasses_01"}, {"hats_03"}},
      {"special mode", {}, [](Character& p) { p.special_mode = true, p.skin_data.costume_index = 0; }, Json(),
       {"neck_01", "glasses_01", "shoes_01"}, {"clothes_01", "bottoms_01"}},
      {"fully naked", {}, [](Character& p) { p.fully_naked = true, p.skin_data.costume_index = 0; }, Json(), {},
       {"hats_03", "earings_02", "clothes_01"}},
      {"an override with glasses and shoes", {}, [](Character& p) { p.skin_data.costume_index = 0; },
       Json{{"glasses", 2}, {"shoes", 3}}, {"glasses_02", "shoes_01"}, {"glasses_01", "shoes_03"}},
      {"an override with phone first", {}, [](Character& p) { p.skin_data.costume_index = 0; },
       Json{{"phone", 2}, {"glasses", 2}}, {"glasses_01"}, {"glasses_02"}},
      {"a costume key counts in any case", {}, [](Character& p) { p.skin_data.costume_index = 0; },
       Json{{"glasses", 2}, {"costume", 5}}, {"costume_05"}, {"glasses_02"}},
      {"a mini-game draws no marks", {}, [](Character& p) { p.is_dirty = true, p.sick_index = 1; },
       Json{{"costume", 17}, {"is_minigame", true}}, {"costume_17"}, {"dirt_03", "doctor_belly"}},
      {"fur 4 dirty", {}, [](Character& p) { p.is_dirty = true; }, Json(), {"dirt_03"}, {}},
      {"fur 11 dirty", {}, [](Character& p) { p.is_dirty = true, p.skin_data.fur_index = 11; }, Json(), {"c11", "dirt_05"}, {}},
      {"disease 2", {}, [](Character& p) { p.sick_index = 2; }, Json(), {}, {"doctor_nose"}},
      {"disease 4", {}, [](Character& p) { p.sick_index = 4; }, Json(), {}, {"doctor_nose"}},
      {"disease 6", {}, [](Character& p) { p.sick_index = 6; }, Json(), {}, {"doctor_leg_f"}},
      {"disease 3", {}, [](Character& p) { p.sick_index = 3; }, Json(), {"doctor_virus"}, {}},
      {"burned", {}, [](Character&) { lib_stats::set_game_data("burned", 1, true); }, Json(), {"explosion"}, {}},
      {"burned in a shop", {}, [](Character&) { home_lib_interface::shop_mode() = true; }, Json(), {}, {"explosion"}},
  };
  // The order of the last two cases matters: the burn saved by "burned" is still in the game data
  // when "burned in a shop" runs, and shop mode is what keeps it from being drawn.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o;
    if (c.opts) c.opts(o);
    auto pet = make_pet(o);
    if (c.after) c.after(*pet);
    pet->set_full_skin(c.override);
    for (auto& s : c.want) EXPECT_TRUE(has(*pet, s)) << s;
    for (auto& s : c.not_want) EXPECT_FALSE(has(*pet, s)) << s;
    // The skeleton must wear the very object the pet holds, since later washes take entries out of
    // pet->skin.
    EXPECT_EQ(pet->char_skeleton->skin(), pet->skin);
    pet->destroy();
  }
}

// A top and bottoms worn together both show: the top over the body, the bottoms over the belly,
// sleeves in place of the upper arms, trouser legs in place of the thighs (and shins for long
// trousers); what a piece does not cover stays fur.
TEST_F(Looks, ATopAndBottomsAreDrawnTogether) {
  struct Case {
    int clothes, bottoms;
    bool sleeves, shins;
  };
  const Case cases[] = {
      {1, 1, true, true},     // a shirt and jeans
      {19, 6, true, true},    // the glitter shirt and flares
      {3, 2, false, false},   // a sleeveless top and shorts
      {37, 9, true, false},   // a dress over a skirt
      {64, 22, true, false},  // the sports shirt and shorts
  };
  // A costume would hide both the top and the bottoms.
  lib_stats::set_character_data("costume", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clothes) + "/" + std::to_string(c.bottoms));
    lib_stats::set_character_data("clothes", c.clothes);
    lib_stats::set_character_data("bottoms", c.bottoms);
    auto pet = make_pet();
    const auto& data = *pet->skeleton_data;
    // Takes the slot's setup attachment name and looks it up in the combined skin. An empty string
    // means that the slot or the piece is not there, which fails the comparisons below.
    const auto image = [&](const char* slot) {
      const int s = data.find_slot(slot);
      auto a = s >= 0 ? pet->skin->find(s, data.slots[std::size_t(s)].attachment) : nullptr;
      return a ? a->image_name() : std::string();
    };
    char top[32], bottoms[32];
    // Two digits: clothes 1 gives "wardrobe/clothes_01", and its right sleeve
    // "wardrobe/clothes_01_sleeve_r".
    std::snprintf(top, sizeof top, "wardrobe/clothes_%02d", c.clothes);
    std::snprintf(bottoms, sizeof bottoms, "wardrobe/bottoms_%02d", c.bottoms);
    EXPECT_EQ(image("top"), top);
    EXPECT_EQ(image("doctor_body"), bottoms);
    EXPECT_EQ(image("r_leg_up"), std::string(bottoms) + "_thigh_r");
    // The saved fur is 4, so an arm without a sleeve shows "c4/r_arm_up", and a leg under shorts
    // shows "c4/l_leg_middle".
    EXPECT_EQ(image("r_arm_up"), c.sleeves ? std::string(top) + "_sleeve_r" : "c4/r_arm_up");
    EXPECT_EQ(image("l_leg_middle"), c.shins ? std::string(bottoms) + "_shin_l" : "c4/l_leg_middle");
    pet->destroy();
  }
}

// Hat 999 falls back to 0 and draws nothing, while colour 40 falls back to 1, since the pet needs
// some fur.
TEST_F(Looks, AnUnknownLookIndexDrawsNothingOrTheFirst) {
  lib_stats::set_character_data("costume", 0);
  lib_stats::set_character_data("hat", 999);
  lib_stats::set_character_data("color", 40);
  auto pet = make_pet();
  EXPECT_TRUE(has(*pet, "c1"));
  EXPECT_FALSE(has(*pet, "hats_999"));
  EXPECT_EQ(lines_with("of \"hat\" is no item"), 1);
  EXPECT_EQ(lines_with("of \"color\" is no item"), 1);
  // A second build of the same pet meets the same bad index and must not log it again.
  pet->set_full_skin();
  EXPECT_EQ(lines_with("of \"hat\" is no item"), 1);  // once per pet
  EXPECT_EQ(*lib_stats::get_character_data("hat"), 999);  // nothing written back
}

// Each case saves its own state, washes a new pet and expects both flags down at the end,
// whichever way the wash ran. The clean pet is there to show that washing it does no harm to the
// flags.
TEST_F(Looks, WashingDirtAndBurns) {
  lib_stats::set_character_data("costume", 0);
  struct Case {
    const char* what;
    bool dirty, burned, immediate;
  } cases[] = {{"clean, at once", false, false, true},      {"dirty, at once", true, false, true},
               {"dirty, fading", true, false, false},       {"burned, at once", false, true, true},
               {"burned, fading", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lib_stats::set_game_data("is_dirty", c.dirty);
    // Null, not 0, is how a pet without a burn is saved, the same value the wash writes.
    lib_stats::set_game_data("burned", c.burned ? Json(1) : Json(), true);
    // Set to 0 so that the comparison below proves clean_dirt wrote the time.
    lib_stats::set_game_data("last_shower", 0);
    Options o;
    o.is_dirty = c.dirty;
    auto pet = make_pet(o);
    run_for(20);
    pet->clean_dirt(c.immediate);
    EXPECT_EQ(*lib_stats::get_game_data("last_shower"), lib_stats::now());
    if (!c.immediate) {
      // Still inside the 40 ms wait and 3000 ms fade, so a dirty pet stays dirty. The 2500 ms that
      // follow bring the total to 3500, past the end at about 3040.
      run_for(1000);  // fading
      EXPECT_EQ(pet->is_dirty, c.dirty);
      run_for(2500);
    }
    EXPECT_FALSE(pet->is_dirty);
    // A missing value and a null both count as no burn.
    EXPECT_FALSE(lib_stats::get_game_data("burned", true) && !lib_stats::get_game_data("burned", true)->is_null());
    if (c.dirty) { EXPECT_EQ(*lib_stats::get_game_data("is_dirty"), false); }
    pet->destroy();
  }
}

TEST_F(Looks, SetDirtyTwiceChangesNothing) {
  auto pet = make_pet();
  pet->set_dirty();
  const Json first = *lib_stats::get_game_data("got_dirty_time");
  // The clock has to move, otherwise a second write would store the same time and go unnoticed.
  device_clock_->advance(100);
  pet->set_dirty();
  EXPECT_EQ(*lib_stats::get_game_data("got_dirty_time"), first);
  // The skin was not rebuilt after set_dirty, so there is no dirt to wash off; the flag and the
  // saved value must fall all the same.
  pet->set_clean();
  EXPECT_FALSE(pet->is_dirty);
  EXPECT_EQ(*lib_stats::get_game_data("is_dirty"), false);
}

// Two parts: first the pupil's distance from rest for a near and a far target, then the turn of
// the pet for touches on either side of the 48 unit limit.
TEST_F(Looks, PupilsFollowAPointAndThePetTurnsBeyond48Units) {
  auto pet = make_pet();
  auto* bone = pet->char_skeleton->find_bone("l_pupil");
  double rx = 0, ry = 0;
  // The rest position, taken before any target exists, is what the later distances are measured
  // from.
  pet->char_skeleton->bone_position("l_pupil", rx, ry);
  // The look point at a distance from the anchor in the pet's layer (which sits at the pet).
  for (auto [dist, moved] : {std::pair{2.0, 2.0}, {100.0, 4.0}}) {
    pet->set_follow_eyes(true);
    auto target = std::make_shared<engine::display::Group>();
    // With the pet at (240, 250) this puts the target level with the anchor and dist units to its
    // right, so the pupil should move along x only.
    target->x = 240 + 10 + dist;  // the left pupil's anchor lies at (10, -128)
    target->y = 250 - 128;
    scenes_->current()->view()->insert(target);
    pet->eyes_target = target;
    // The target is read when the pet updates, so a frame has to pass before the bone is measured.
    frame();
    double x = 0, y = 0;
    pet->char_skeleton->bone_position("l_pupil", x, y);
    // Two units away is within reach and gives 2; a hundred units away is cut to the limit of 4.
    EXPECT_NEAR(std::hypot(x - rx, y - ry), moved, 1e-6);
    EXPECT_GT(x, rx);  // toward the point
    target->remove_self();
  }
  (void)bone;
  struct Case {
    double dx;
    bool turns;
  } cases[] = {{48, false}, {49, true}};
  for (auto c : cases) {
    // Each case starts with the pet facing left, so a touch to the right is behind it. 48 is not
    // more than 48 and leaves it alone; 49 turns it and calls on_turn once.
    pet->x_scale = -1;
    pet->char_flip = true;
    engine::TouchEvent e;
    e.phase = engine::TouchPhase::began;
    e.x = 240 + c.dx;
    e.y = 100;
    int turned = 0;
    pet->on_turn = [&](Character&) { ++turned; };
    // False even when the pet turns, because the touch must go on to what lies below.
    EXPECT_FALSE(pet->on_eyes_touch(e));
    EXPECT_EQ(pet->x_scale > 0, c.turns) << c.dx;
    EXPECT_EQ(turned, c.turns ? 1 : 0);
  }
}

TEST_F(Looks, TheWardrobeFollowsItsRules) {
  // The validator needs all three: the wardrobe rows, the skeleton holding the skins they name,
  // and a language table for their names.
  auto rec = utils::loadTable("data/items_def_wardrobe.json", utils::Base::resource);
  auto sk = utils::loadTable("images/tolvy_spine/tolvy_skeleton.json", utils::Base::resource);
  auto eng = utils::loadTable("languages/language_eng.json", utils::Base::resource);
  ASSERT_TRUE(rec && sk && eng);
  // Every image a row or its skin names is drawn (or shipped as a picture).
  const auto assets = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
  // Cuts the four characters of ".png" and looks for the drawing with the same name under art,
  // then for the picture itself among the assets.
  const auto drawn = [&](const std::string& png) {
    const std::string svg = png.substr(0, png.size() - 4) + ".svg";
    return std::filesystem::exists(assets / "art" / svg) || std::filesystem::exists(assets / png);
  };
  // An empty result means no faults; each fault found becomes a failure of its own, so one run
  // shows them all.
  for (auto& f : items_def_wardrobe::validate(*rec, *sk, *eng, drawn)) ADD_FAILURE() << f;
  // Each row has its name in every language's table.
  for (const char* lang : {"deu", "fra", "spa", "ita", "por", "ptb"}) {
    auto table = utils::loadTable(std::string("languages/language_") + lang + ".json", utils::Base::resource);
    ASSERT_TRUE(table) << lang;
    for (auto& f : items_def_wardrobe::validate(*rec, *sk, *table)) ADD_FAILURE() << lang << ": " << f;
  }
  // The rows other places name by position.
  EXPECT_EQ(items_def_wardrobe::item("costume", 17)->skin, "costume_17");
  // These costumes must stay on in hospital and in the shower, where others are taken off.
  for (int i : {34, 35, 36}) EXPECT_TRUE(items_def_wardrobe::item("costume", i)->always_on);
  EXPECT_EQ(items_def_wardrobe::item("eyelashes", 1)->skin, "eyelashes");
  bool christmas = false, cap = false;
  // The loop only gathers: at least one hat must have the shower cap, and at least one must belong
  // to the christmas pack.
  for (auto& h : items_def_wardrobe::list("hats")) cap |= h.shower_hair == "shower_cap", christmas |= h.pack == "christmas";
  EXPECT_TRUE(christmas && cap);
  // A broken record is caught.
  Json bad = *rec;
  // Three separate faults, in three categories, so the expected count of 3 shows that none hides
  // another: a skin that does not exist, a row taken out and a field left out.
  bad["hats"][0]["skin"] = "hats_999";
  bad["eyes"].erase(0);
  bad["shoes"][1].erase("sort_index");
  EXPECT_EQ(items_def_wardrobe::validate(bad, *sk, *eng).size(), 3u);
  // Trousers drawn into the shirt's attachment would hide it; an undrawn sleeve; a name missing.
  Json clash = *rec;
  clash["bottoms"][2]["skin"] = "clothes_02";
  clash["clothes"][9]["sleeve"] = "clothes_99_sleeve";
  clash["bottoms"][21]["name_index"] = 23;
  // The drawn check is passed here, unlike in the call above, because the missing sleeve picture
  // can only be noticed through it.
  const auto faults = items_def_wardrobe::validate(clash, *sk, *eng, drawn);
  ASSERT_EQ(faults.size(), 3u);
  // Picked out by its wording, so the test does not depend on the order of the faults.
  EXPECT_EQ(std::count_if(faults.begin(), faults.end(),
                          [](const std::string& f) { return f.find("as bottoms does") != std::string::npos; }),
            1);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The shipped assets with the pet's own data files broken.
class BrokenData : public PetTest {
 protected:
  // Builds a copy of the assets out of links. The data directory is a real one with a link for
  // each file, so that single files can be replaced without touching the shipped ones.
  void SetUp() override {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's directory; remove_all
    // then clears what an earlier run with the same id may have left.
    dir = fs::temp_directory_path() / ("tolvy-broken-pet-data-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path assets = fs::path(TOLVY_SOURCE_DIR) / "assets";
    fs::create_directories(dir / "data");
    for (const auto& e : fs::directory_iterator(assets))
      if (e.path().filename() != "data") fs::create_directory_symlink(e.path(), dir / e.path().filename());
    for (const auto& e : fs::directory_iterator(assets / "data")) fs::create_symlink(e.path(), dir / "data" / e.path().filename());
    for (const char* f : {"items_def_wardrobe.json", "character_skins.json", "particles_character.json"}) {
      // The link has to go first: opening it for writing would follow it and overwrite the shipped
      // file.
      fs::remove(dir / "data" / f);
      std::ofstream(dir / "data" / f) << "{ not json";
    }
    PetTest::SetUp();
    // Set before any pet is made, so that the pet's tables are read from the broken copy.
    g_.resource_dir = dir;
  }
  void TearDown() override {
    PetTest::TearDown();
    // Removes the links themselves, not the assets they point to.
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

// With no wardrobe rows to be found, colour 5 falls back to 1 and hat 2 to nothing, and without
// the skins file the dirt adds no skin. The pet must still be built.
TEST_F(BrokenData, ThePetIsBuiltPlainWithOneLineForEachFile) {
  lib_stats::set_character_data("color", 5);
  lib_stats::set_character_data("hat", 2);
  lib_character::Options o;
  o.is_dirty = true;
  auto pet = make_pet(o);
  // Asks for an effect so that the particles file is read too and its line is logged.
  pet->play_any_particles("DropsEmitter");
  // The second pet shows that each file is reported once in the run, not once for each pet.
  auto pet2 = make_pet();
  EXPECT_EQ(pet->attached_skins(), (std::vector<std::string>{"c1", "pupil_01"}));
  EXPECT_EQ(lines_with("items_def_wardrobe.json is missing or does not parse"), 1);
  EXPECT_EQ(lines_with("character_skins.json is missing or does not parse"), 1);
  EXPECT_EQ(lines_with("particles_character.json is missing or does not parse"), 1);
  EXPECT_FALSE(lib_particles::particles().has_emitter("DropsEmitter"));
}

}  // namespace
}  // namespace game::testing
