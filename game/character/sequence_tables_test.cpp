// The sequence tables as the pet sees them: every action's animation names a sequence, and
// every clip a variant plays exists.
#include <gtest/gtest.h>

#include "game/core/utils.hpp"
#include "game/character/character_test_support.hpp"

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

}  // namespace
}  // namespace game::testing
