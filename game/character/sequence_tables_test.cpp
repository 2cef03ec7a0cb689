// The sequence tables as the pet sees them: every action's animation names a sequence, and
// every clip a variant plays exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "game/core/utils.hpp"
#include "game/character/character_test_support.hpp"
#include "game/rooms/bird.hpp"

namespace game::testing {
namespace {

class SequenceTables : public PetTest {};

TEST_F(SequenceTables, EveryActionNamesASequenceWhoseClipsExist) {
  auto events = utils::loadTable("data/lib_stats_events_def.json", utils::Base::resource);
  auto seqs = utils::loadTable("data/def_sequences.json", utils::Base::resource);
  auto clips = utils::loadTable("data/def_animations.json", utils::Base::resource);
  ASSERT_TRUE(events && seqs && clips);
  for (auto& [action, rec] : events->items()) {
    if (!rec.is_object() || !rec.contains("animation") || !rec["animation"].is_object()) continue;
    const Json& a = rec["animation"];
    const std::string name = a.value("anim_name", "");
    if (name.empty()) continue;
    ASSERT_TRUE(seqs->contains(name)) << action << " plays " << name << ", which is no sequence";
    // A need the action checks must be bounded on some variant, or the action never plays.
    for (const auto& need : a.value("check_stats", Json::array())) {
      bool bounded = false;
      for (const auto& v : (*seqs)[name])
        bounded |= v.contains(need.get<std::string>() + "_min") && v.contains(need.get<std::string>() + "_max");
      EXPECT_TRUE(bounded) << action << " checks " << need << " but no variant of " << name << " bounds it";
    }
  }
  for (auto& [name, variants] : seqs->items())
    for (const auto& v : variants)
      for (const char* part : {"id_animation_start", "id_animation_loop", "id_animation_end"})
        for (const auto& id : v.value(part, Json::array())) {
          const long long n = id.get<long long>();
          EXPECT_TRUE(n >= 1 && n <= (long long)clips->size()) << name << " plays clip id " << n << ", which has no row";
        }
}

// A sleeping pet stays lying: every sequence its sleep and dream actions reach goes on to a
// next one (a chain that runs dry falls back to the standing idle clips) and plays only clips
// made in bed.
TEST_F(SequenceTables, TheSleepAndDreamChainsNeverReachAStandingClip) {
  auto events = utils::loadTable("data/lib_stats_events_def.json", utils::Base::resource);
  auto seqs = utils::loadTable("data/def_sequences.json", utils::Base::resource);
  auto clips = utils::loadTable("data/def_animations.json", utils::Base::resource);
  ASSERT_TRUE(events && seqs && clips);
  std::vector<std::string> todo;
  for (const char* action : {"sleep", "deep_sleep", "deep_nightmare"})
    todo.push_back((*events)[action]["animation"].value("anim_name", ""));
  std::set<std::string> seen;
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    if (!seen.insert(name).second) continue;
    ASSERT_TRUE(seqs->contains(name)) << name;
    for (const auto& v : (*seqs)[name]) {
      const Json next = v.value("next_animations", Json::array());
      EXPECT_FALSE(next.empty()) << name << " variant " << v.value("id", 0) << " has no next sequence";
      for (const auto& n : next) todo.push_back(n.get<std::string>());
      for (const char* part : {"id_animation_start", "id_animation_loop", "id_animation_end"})
        for (const auto& id : v.value(part, Json::array())) {
          const std::string clip = (*clips)[id.get<std::size_t>() - 1].value("name", "");
          EXPECT_TRUE(clip.rfind("bed_", 0) == 0 || clip.rfind("deep_", 0) == 0)
              << name << " plays " << clip << ", a clip not made in bed";
        }
    }
  }
  EXPECT_TRUE(seen.count("deep_nightmare"));
}

// The living room's bird: every action of its event table plays a sequence, every clip of a
// sequence is a clip of its skeleton, its events are feathers or sound groups, and every image
// of every skin is drawn.
TEST_F(SequenceTables, TheBirdsTablesSkeletonSkinsAndImagesAgree) {
  const std::string folder = home_lib_inventory::kBirdImages;
  auto events = utils::loadTable("data/def_events_bird.json", utils::Base::resource);
  auto seqs = utils::loadTable("images/home/livingroom/bird/def_sequences_bird.json", utils::Base::resource);
  auto clips = utils::loadTable("images/home/livingroom/bird/def_animations_bird.json", utils::Base::resource);
  auto skel = utils::loadTable(folder + "bird_skeleton.json", utils::Base::resource);
  auto sounds = utils::loadTable("data/sounds_def.json", utils::Base::resource);
  auto catalogue = utils::loadTable("data/home_lib_inventory_def.json", utils::Base::resource);
  ASSERT_TRUE(events && seqs && clips && skel && sounds && catalogue);
  EXPECT_EQ(events->size(), 22u);
  for (auto& [action, row] : events->items()) {
    const std::string name = row["animation"].value("anim_name", "");
    EXPECT_TRUE(seqs->contains(name)) << action << " plays " << name << ", which is no sequence";
  }
  const Json& anims = (*skel)["animations"];
  for (const auto& c : *clips) EXPECT_TRUE(anims.contains(c.value("name", ""))) << c.dump() << " is no clip of the skeleton";
  for (auto& [name, variants] : seqs->items()) {
    ASSERT_FALSE(variants.empty()) << name;
    for (const auto& v : variants) {
      for (const char* part : {"id_animation_start", "id_animation_loop", "id_animation_end"})
        for (const auto& id : v.value(part, Json::array()))
          EXPECT_TRUE(id.get<long long>() >= 1 && id.get<long long>() <= (long long)clips->size()) << name << " plays " << id;
      for (const auto& n : v.value("next_animations", Json::array()))
        EXPECT_TRUE(seqs->contains(n.get<std::string>())) << name << " is followed by " << n << ", which is no sequence";
    }
  }
  bool eyes = false;
  for (const auto& b : (*skel)["bones"]) eyes |= b.value("name", "") == "eyes";
  EXPECT_TRUE(eyes) << "the feathers puff from the bone eyes";
  ASSERT_TRUE((*skel)["events"].contains("b_particle"));
  for (auto& [ev, _] : (*skel)["events"].items())
    if (ev != "b_particle") { EXPECT_TRUE((*sounds)["event_sound_groups"].contains(ev)) << ev << " is no sound group"; }
  // One skin per variant, and a drawing for every part of every skin and for its feathers.
  const auto art = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets/art";
  auto drawn = [&](const std::string& png) {
    return std::filesystem::exists(art / (png.substr(0, png.size() - 4) + ".svg"));
  };
  const Json& rows = (*catalogue)["livingroom_bird"];
  ASSERT_GE(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string skin = rows[i].value("skin", "");
    ASSERT_TRUE((*skel)["skins"].contains(skin)) << "variant " << i + 1 << " names skin " << skin;
    for (const auto& s : {std::string("default"), skin})
      for (auto& [slot, attachments] : (*skel)["skins"][s].items())
        for (auto& [key, a] : attachments.items()) {
          const std::string png = home_lib_inventory::bird_image(a.value("name", key), skin);
          EXPECT_TRUE(drawn(png)) << png << " (slot " << slot << ") has no drawing";
        }
    for (const char* f : {"tuft.png", "tail.png"})
      EXPECT_TRUE(drawn(folder + std::to_string(i + 1) + "/" + f)) << "feather " << f << " of bird " << i + 1;
  }
  EXPECT_EQ(home_lib_inventory::bird_image("legs", "2"), folder + "0/legs.png");
  EXPECT_EQ(home_lib_inventory::bird_image("0/tear", "2"), folder + "0/tear.png");
  EXPECT_EQ(home_lib_inventory::bird_image("body", "2"), folder + "2/body.png");
}

}  // namespace
}  // namespace game::testing
