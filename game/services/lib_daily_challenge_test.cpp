/*
 * Drives the daily challenge through the event bus and a movable device clock, then checks the
 * live record and the files left in the documents folder. The fixture opens the stats database and
 * sets a fixed date. Tests install their own definitions, choose a challenge, post
 * "daily_challenge" events and read the result. Those that send events must first switch the
 * listener on, while those that only choose can do without it. The stored-record tests write a
 * file and then let the start read it back. The last test uses no fixture and checks the shipped
 * definitions and language tables instead.
 */
#include "game/services/lib_daily_challenge.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "engine/core/runtime.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/core_test_support.hpp"
#include "game/services/lib_daily_challenge_def.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

namespace dc = lib_daily_challenge;

// Builds a definition that asks for `count` events named `task`. `extra` is merged into the task
// part last, so its fields replace those set here. Level and day are 1, low enough not to hold the
// choice back.
Json counted(const std::string& task, int count, Json extra = Json::object()) {
  Json t{{"event_name", task}, {"count", count}};
  t.update(extra);
  return {{"level", 1}, {"day", 1}, {"text", task}, {"task", t}};
}

class DailyChallenge : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    lib_stats::init();
    // Every fixture test starts from the same local morning, so none depends on the real date of
    // the run.
    set_date(2026, 5, 3, 10);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the database goes first, while what the base class set up still
    // exists.
    lib_stats::close_database();
    CoreTest::TearDown();
  }
  // Moves the device clock to a local date and hour.
  void set_date(int y, int m, int d, int hour = 12) {
    // `std::tm` counts years from 1900 and months from 0, so 3 May 2026 is stored as 126, 4 and 3.
    // An `isdst` of -1 lets mktime() work out daylight saving for that date, which keeps the local
    // hour right all year.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    // The clock takes a step and not a time, so the target is turned into a difference, which is
    // negative when a test goes back in time.
    device_clock_->advance(static_cast<double>(std::mktime(&t)) - device_clock_->seconds());
  }
  // One definition only, so that the choice is known.
  // (A challenge done today stays: the record is dropped first.)
  void only(Json def) {
    lib_dictionary(Json::array({std::move(def)}));
    dc::get_challenge() = Json::object();
    dc::choose_new_task();
  }
  void lib_dictionary(Json table) { lib_daily_challenge_def::set_table(std::move(table)); }
  void send(Json e) { rt_->bus().post("daily_challenge", e); }
  // A record without the field, such as the empty one, counts as not completed.
  bool completed() { return dc::get_challenge().value("is_completed", false); }
};

TEST_F(DailyChallenge, TheStreakGrowsOnlyForACompletedChallengeOfTheDayBefore) {
  struct Case {
    int y0, m0, d0;
    bool done;
    int y1, m1, d1;
    int day;
  };
  lib_dictionary(Json::array({counted("radio_on", 1)}));
  // Rows are the start date, completed or not, the next date and the expected streak day.
  // Completed on 3 May gives 2 on 4 May but 1 on 5 May, because a day was missed; an open
  // challenge gives 1. From 31 December to 1 January is one day and gives 2, while from 30
  // December the streak starts again.
  for (const Case c : {Case{2026, 5, 3, true, 2026, 5, 4, 2}, {2026, 5, 3, true, 2026, 5, 5, 1},
                       {2026, 5, 3, false, 2026, 5, 4, 1}, {2026, 12, 31, true, 2027, 1, 1, 2},
                       {2026, 12, 30, true, 2027, 1, 1, 1}}) {
    set_date(c.y0, c.m0, c.d0);
    // Dropping the record cuts the tie to the previous row, so each row begins at day 1.
    dc::get_challenge() = Json::object();
    dc::choose_new_task();
    ASSERT_EQ(dc::get_challenge()["current_day"], 1);
    dc::get_challenge()["is_completed"] = c.done;
    set_date(c.y1, c.m1, c.d1, 9);
    EXPECT_FALSE(dc::is_challenge_valid());
    dc::choose_new_task();
    EXPECT_EQ(dc::get_challenge()["current_day"], c.day) << c.m0 << "/" << c.d0 << " -> " << c.m1 << "/" << c.d1;
  }
  // A date table without its day of the year cannot be measured, hence -1.
  EXPECT_EQ(dc::day_difference({{"year", 2026}, {"month", 5}}, device_clock_->seconds()), -1);
}

// Done and paid today, then the clock set back a day: no new challenge, neither on the earlier
// day nor back on the real one; the next real day brings the next, and the streak goes on.
TEST_F(DailyChallenge, AClockSetBackBringsNothingNewUntilTheDayHasPassed) {
  dc::start_listening(true);
  only(counted("radio_on", 1));
  send({{"task", "radio_on"}});
  ASSERT_TRUE(completed());
  const Json chosen = dc::get_challenge()["current_date"];
  // Two earlier days, then the day of the choice again. On each the challenge still counts as
  // valid, and neither a new choice nor another event may touch its date or its completed mark.
  for (int day : {2, 1, 3}) {
    set_date(2026, 5, day, 15);
    EXPECT_TRUE(dc::is_challenge_valid()) << "5/" << day;
    dc::choose_new_task();  // as the HUD's countdown does at its midnight
    send({{"task", "radio_on"}});
    EXPECT_EQ(dc::get_challenge()["current_date"], chosen) << "5/" << day;
    EXPECT_TRUE(completed()) << "5/" << day;
  }
  set_date(2026, 5, 4, 9);
  EXPECT_FALSE(dc::is_challenge_valid());
  dc::choose_new_task();
  EXPECT_FALSE(completed());
  EXPECT_EQ(dc::get_challenge()["current_day"], 2);
}

TEST_F(DailyChallenge, EachKindCountsItsOwnWay) {
  dc::start_listening(true);
  // `wait_ms` passes before the event is sent, so a duration belongs to the step that ends it.
  struct Step {
    Json event;
    double wait_ms;
    bool done_after;
  };
  struct Case {
    const char* what;
    Json def;
    std::vector<Step> steps;
  };
  const Json games = Json::array({{{"mng_name", "minigame_golf"}, {"count", 0}}, {{"mng_name", "minigame_hen"}, {"count", 0}}});
  // `more` replaces the defaults of 10 points and 5 coins, which are too low for the goals of 50
  // and 20 below.
  auto end = [](const char* game, Json more = Json::object()) {
    Json e{{"task", "minigame_end"}, {"minigame_name", game}, {"score", 10}, {"earned", 5}, {"is_hiscore", false}};
    e.update(more);
    return e;
  };
  // Most cases mix in events that must not count. The timed task ignores an end without a
  // beginning, and for 20 s it accepts 19.6 but not 19.4. With parts, a second bedroom door does
  // not stand in for the missing kitchen door. `play_different` counts golf once, skips archer,
  // which is not in `games`, and ends with hen. The score goal ignores 90 points from another game
  // and is met by exactly 50. For coins, 5 fall short of 20 and the next 20 reach it.
  const std::vector<Case> cases = {
      {"count 3", counted("open_doors", 3),
       {{{{"task", "radio_on"}}, 0, false}, {{{"task", "open_doors"}}, 0, false}, {{{"task", "open_doors"}}, 0, false},
        {{{"task", "open_doors"}}, 0, true}}},
      {"timed 19.6 s", {{"level", 1}, {"day", 1}, {"task", {{"event_name", "shower_event"}, {"time", 20}}}},
       {{{{"task", "shower_event"}, {"mode", "ended"}}, 0, false},
        {{{"task", "shower_event"}, {"mode", "began"}}, 0, false},
        {{{"task", "shower_event"}, {"mode", "ended"}}, 19400, false},
        {{{"task", "shower_event"}, {"mode", "began"}}, 0, false},
        {{{"task", "shower_event"}, {"mode", "ended"}}, 19600, true}}},
      {"parts in any order",
       {{"level", 1},
        {"day", 1},
        {"task", {{"event_name", "open_doors"}, {"multiple", true},
                  {"subtask", {{{"event_name", "kitchen_doors"}, {"count", 2}}, {{"event_name", "bedroom_doors"}, {"count", 1}}}}}}},
       {{{{"task", "open_doors"}, {"subtask", "kitchen_doors"}}, 0, false},
        {{{"task", "open_doors"}, {"subtask", "bedroom_doors"}}, 0, false},
        {{{"task", "open_doors"}, {"subtask", "bedroom_doors"}}, 0, false},
        {{{"task", "open_doors"}, {"subtask", "kitchen_doors"}}, 0, true}}},
      {"play_different goal 2",
       {{"level", 1}, {"day", 1}, {"task", {{"event_name", "minigame_end"}, {"play_different", true}, {"goal", 2}, {"games", games}}}},
       {{end("minigame_golf"), 0, false}, {end("minigame_golf"), 0, false}, {end("minigame_archer"), 0, false},
        {end("minigame_hen"), 0, true}}},
      {"tied score",
       {{"level", 1}, {"day", 1}, {"task", {{"event_name", "minigame_end"}, {"minigame_name", "minigame_golf"}, {"get_score", true}, {"goal", 50}}}},
       {{end("minigame_golf"), 0, false}, {end("minigame_hen", {{"score", 90}}), 0, false},
        {end("minigame_golf", {{"score", 50}}), 0, true}}},
      {"earn coins",
       {{"level", 1}, {"day", 1}, {"task", {{"event_name", "minigame_end"}, {"earn_coins", true}, {"goal", 20}}}},
       {{end("minigame_golf"), 0, false}, {end("minigame_hen", {{"earned", 20}}), 0, true}}},
  };
  for (const auto& c : cases) {
    only(c.def);
    int i = 0;
    for (const auto& s : c.steps) {
      run_for(s.wait_ms);
      send(s.event);
      EXPECT_EQ(completed(), s.done_after) << c.what << ", step " << i++;
    }
    // Read from disk, because completion has to reach the data file without the test calling
    // save().
    const auto stored = engine::native::read_json(docs_ / dc::kDataFile);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["is_completed"], true) << c.what;
  }
}

TEST_F(DailyChallenge, AFriendVisitCountsOnlyItsOwnTasksAndMidnightReplacesTheChallenge) {
  dc::start_listening(true);
  only(counted("pick_up_trash", 1));
  // On a visit `pick_up_trash` does not count, although it is the very task asked for, while
  // `hidden_item_friend` does.
  lib_stats::state().friend_mode = true;
  send({{"task", "pick_up_trash"}});
  EXPECT_FALSE(completed());
  only(counted("hidden_item_friend", 1));
  send({{"task", "hidden_item_friend"}});
  EXPECT_TRUE(completed());
  lib_stats::state().friend_mode = false;

  // Yesterday's open challenge is replaced by the first event after midnight, which counts.
  only(counted("radio_on", 2));
  // The day changes while the challenge is still open. The single definition is copied afresh with
  // a count of 2, and the event lowers it to 1; had the event only triggered the change, the count
  // would still be 2.
  set_date(2026, 5, 4, 0);
  send({{"task", "radio_on"}});
  EXPECT_EQ(dc::get_challenge()["task"]["count"], 1);
  EXPECT_EQ(dc::get_challenge()["current_date"]["day"], 4);
}

TEST_F(DailyChallenge, TheUsedListKeepsFiveAndTheChoiceAvoidsThem) {
  Json table = Json::array();
  // With eight entries and at most five used, three or more are free in every round, so the choice
  // can always avoid the list.
  for (int i = 0; i < 8; ++i) table.push_back(counted("radio_on", i + 1));
  lib_dictionary(table);
  for (int round = 0; round < 20; ++round) {
    // This has to be a copy: used() returns a reference to the list that the choice then changes.
    const Json before = dc::used();
    dc::choose_new_task();
    const Json idx = dc::get_challenge()["index"];
    for (const auto& u : before) EXPECT_NE(u, idx);
    EXPECT_LE(dc::used().size(), 5u);
  }
  const auto file = engine::native::read_json(docs_ / dc::kUsedFile);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, dc::used());
  std::set<int> distinct;
  for (const auto& u : *file) distinct.insert(u.get<int>());
  // Twenty rounds are enough to fill the list, and it must hold no index twice.
  EXPECT_EQ(distinct.size(), 5u);
}

TEST_F(DailyChallenge, NoCandidateFallsBackToTheLowestLevelsAndBadFilesCountAsEmpty) {
  // Every entry was used lately, or needs a later day: the lowest-level enabled ones are taken.
  Json table = Json::array({counted("radio_on", 1), counted("fire_start", 1), counted("globe_spin", 1)});
  // Entry 2 is disabled and entry 3 asks for level 5. With 1 and 3 in the used list, no regular
  // candidate is left, so entry 1, the lowest level still enabled, is taken although it was used.
  table[1]["disabled"] = true;
  table[2]["level"] = 5;
  lib_dictionary(table);
  // The text and the fraction are not whole numbers, and each brings a log line, while 1 and 3
  // remain as used entries.
  write(dc::kUsedFile, "[1, \"two\", 3.5, 3]");
  dc::choose_new_task();
  EXPECT_EQ(dc::get_challenge()["index"], 1);
  EXPECT_GE(lines_with("is not an index"), 2);

}

// A stored record beyond the table, and a data file that does not parse, are replaced.
class DailyChallengeStored : public DailyChallenge, public ::testing::WithParamInterface<const char*> {};

TEST_P(DailyChallengeStored, IsReplacedByANewChoice) {
  lib_dictionary(Json::array({counted("radio_on", 1)}));
  // Must be in place before init(), which reads the record only once a run.
  write(dc::kDataFile, GetParam());
  dc::init();
  EXPECT_EQ(dc::get_challenge()["index"], 1);
  EXPECT_EQ(dc::get_challenge()["is_completed"], false);
}

INSTANTIATE_TEST_SUITE_P(Records, DailyChallengeStored,
                         ::testing::Values(R"({"index": 40, "real_index": 40, "is_completed": false})", "{broken"));

// A stored record of the wrong shape (valid JSON), or without a field the challenge needs, is
// kept aside with one line, and a new challenge is chosen; the kept file is never written over.
TEST_F(DailyChallenge, AStoredRecordOfTheWrongShapeIsKeptAside) {
  lib_dictionary(Json::array({counted("radio_on", 1)}));
  // In turn: a text as the completed mark, a text as index, a list as task, a list as the whole
  // record, an empty object, an unknown field alone, and a record without `current_date`.
  const char* const records[] = {R"({"index": 1, "real_index": 1, "is_completed": "no", "task": {"event_name": "radio_on"}})",
                                 R"({"index": "1", "real_index": 1, "is_completed": false})",
                                 R"({"index": 1, "task": [], "is_completed": false})", "[1, 2]", "{}",
                                 R"({"asd": "sdf"})",
                                 R"({"index": 1, "is_completed": false, "current_day": 1, "task": {"event_name": "radio_on"}})"};
  for (const char* record : records) {
    SCOPED_TRACE(record);
    // The copy kept in the previous round is removed, so the comparison below cannot pass on an
    // old file.
    std::filesystem::remove(docs_ / "lib_challenge_data.json.broken");
    write(dc::kDataFile, record);
    const int before = lines_with("lib_challenge_data.json");
    // init() alone would do nothing from the second round on; restart() forgets the start and
    // reads the new file.
    dc::restart();
    EXPECT_EQ(lines_with("lib_challenge_data.json"), before + 1);
    // Both sides are parsed and dumped again, so content is compared and layout is not.
    EXPECT_EQ(engine::native::read_json(docs_ / "lib_challenge_data.json.broken")->dump(),
              engine::native::parse_json(record)->dump());
    EXPECT_EQ(dc::get_challenge()["index"], 1);
    EXPECT_EQ(dc::get_challenge()["is_completed"], false);
  }
}

// The shipped definitions follow the rules the challenge and the language tables rely on.
TEST(DailyChallengeData, TheShippedTableIsComplete) {
  const auto root = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
  const auto defs = engine::native::read_json(root / "data" / "lib_daily_challenge_def.json");
  ASSERT_TRUE(defs && defs->is_array());
  EXPECT_GE(defs->size(), 96u);
  const auto levels = engine::native::read_json(root / "data" / "levels_def.json");
  ASSERT_TRUE(levels && levels->is_array());
  // The closed list of plain event names a task may wait for. A misspelt name in a definition
  // would match no event and leave a challenge nobody could complete, so a new event has to be
  // added here as well.
  const std::set<std::string> vocabulary = {
      "food_made", "eat_cooked_food", "food_cooked", "cutlery_swing", "shake_pots", "kitchen_light",
      "bathroom_light", "livingroom_light", "open_doors", "toilet_flush", "toilet_broom", "wash_clothes",
      "shower_event", "pet_shower", "spawn_foam", "teeth_brush", "brush_event", "toy_in_bed", "put_at_comp",
      "bird_play", "radio_on", "take_selfie", "put_on_chair", "fire_start", "globe_spin", "window_closed",
      "window_opened", "gift_collected", "pick_up_trash", "hidden_item_home", "hidden_item_friend",
      "trick_performed", "friend_visit", "doctor_visit", "pet_cuddle", "use_sink_soap", "hands_washed",
      "picture_painted", "gym_played", "dance_move", "play_drums", "play_piano", "ingredient_picked",
      "ingredient_used", "day_night", "cannon_shot", "coconut_give", "hammoc_jump", "dog_in_hammock", "cliff_jump",
      "dog_swim", "outside_pee", "waterfall_shower", "collect_egg", "minigame_end"};
  const std::set<std::string> wardrobe = {"skins", "eyes",   "clothes", "bottoms",  "hats",  "neck",
                                          "shoes", "glasses", "earings", "necklace", "wings", "costume"};
  std::set<std::string> kinds;
  int disabled = 0;
  for (std::size_t i = 0; i < defs->size(); ++i) {
    const Json& d = (*defs)[i];
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    ASSERT_TRUE(d.is_object() && d["task"].is_object());
    // The fallback of 0 makes a missing level fail here, just as a missing day fails below.
    EXPECT_GE(d.value("level", 0), 1);
    EXPECT_LE(d.value("level", 0), static_cast<int>(levels->size()));
    EXPECT_GE(d.value("day", 0), 1);
    disabled += d.value("disabled", false);
    const Json& t = d["task"];
    const std::string ev = t.value("event_name", "");
    const bool eat = ev.size() > 4 && ev.ends_with("_eat");
    // For example, "hats_change" without its last seven characters is "hats", which is in the set.
    // The length checks keep a bare "_eat" or "_change" from passing.
    const bool change = ev.size() > 7 && ev.ends_with("_change") && wardrobe.count(ev.substr(0, ev.size() - 7));
    EXPECT_TRUE(vocabulary.count(ev) || eat || change) << ev;
    // A mini-game task may carry several marks, and each one that is set is collected. Other tasks
    // are sorted by the first match among `count`, `time` and `multiple`.
    if (ev == "minigame_end") {
      for (const char* k : {"get_hiscore", "get_score", "get_level", "earn_coins", "play_different", "play_same"})
        if (t.value(k, false)) kinds.insert(k);
      if (t.contains("count")) kinds.insert("minigame_count");
    } else if (t.contains("count")) {
      kinds.insert("count");
      EXPECT_GE(t["count"].get<int>(), 1);
    } else if (t.contains("time")) {
      kinds.insert("time");
    } else if (t.value("multiple", false)) {
      kinds.insert("multiple");
      EXPECT_FALSE(t["subtask"].empty());
    }
  }
  // Six mini-game marks plus `minigame_count`, `count`, `time` and `multiple` make ten, so the
  // shipped table must use each kind at least once.
  EXPECT_EQ(kinds.size(), 10u);
  EXPECT_GE(disabled, 2);
  for (const char* lang : {"eng", "deu", "fra", "spa", "ita", "por", "ptb"}) {
    const auto table = engine::native::read_json(root / "languages" / (std::string("language_") + lang + ".json"));
    ASSERT_TRUE(table);
    const Json& names = (*table)["daily_challenge"];
    ASSERT_TRUE(names.is_array()) << lang;
    // Names are found by the definition's position, so a shorter list would leave the last
    // challenges without a name. A longer one does no harm.
    EXPECT_GE(names.size(), defs->size()) << lang;
    for (const auto& n : names) EXPECT_FALSE(n.value("text", "").empty()) << lang;
  }
}

}  // namespace
}  // namespace game
