#include "game/services/lib_notification.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/runtime.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/notifications_stand_in.hpp"
#include "game/core/core_test_support.hpp"

namespace game {
namespace {

namespace ln = lib_notification;

class Reminders : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // choose_plugin() makes the maker's plug-in only with vantorEnterprise on; without it nothing
    // would be scheduled.
    g_.zerilo_settings.update({{"push_notifications", true}, {"vantorEnterprise", true}});
    g_.session["notifications"] = true;
  }
  // The two lists are worded differently on purpose of the check below: a scheduled text beginning
  // with "reminder " proves that the translation replaced the "alert".
  void texts(int n) {
    Json records = Json::array(), lang = Json::array();
    for (int i = 0; i < n; ++i) {
      records.push_back({{"alert", "text " + std::to_string(i)}});
      lang.push_back({{"text", "reminder " + std::to_string(i)}});
    }
    g_.zerilo_settings["notifications"] = records;
    g_.curr_lang["notifications"] = lang;
  }
  // What the plug-in's file lists.
  Json scheduled() {
    auto j = engine::native::read_json(docs_ / "stand_ins" / "notifications.json");
    return j ? (*j)["scheduled"] : Json();
  }
};

TEST_F(Reminders, ASeriesTakesEachTextOnceUpToSixteen) {
  struct Case {
    int texts;
    bool duplicates;
    std::size_t scheduled, distinct;
  };
  // The cases run on one fixture without a reset, so each count also shows that the series before
  // it was cancelled. The last case must bring 16 down to 0.
  for (const Case c : {Case{10, false, 10, 10}, {10, true, 16, 10}, {20, false, 16, 16}, {0, true, 0, 0}}) {
    texts(c.texts);
    g_.zerilo_settings["push_notifications_duplicates"] = c.duplicates;
    ASSERT_TRUE(ln::register_notifications());
    const Json s = scheduled();
    ASSERT_EQ(s.size(), c.scheduled) << c.texts;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s[i]["delay"].get<double>(), ln::time_def[i]);
      seen.insert(s[i]["text"].get<std::string>());
      EXPECT_EQ(s[i]["text"].get<std::string>().rfind("reminder ", 0), 0u);
    }
    EXPECT_EQ(seen.size(), c.distinct) << c.texts;
    // The first ten of a series with repeats still differ from each other.
    if (c.duplicates && c.texts == 10) {
      std::set<std::string> first;
      for (std::size_t i = 0; i < 10; ++i) first.insert(s[i]["text"].get<std::string>());
      EXPECT_EQ(first.size(), 10u);
    }
  }
}

TEST_F(Reminders, AResumeAfterMoreThanHalfAnHourSchedulesAgainAndTheSwitchCancels) {
  texts(3);
  ASSERT_TRUE(ln::init());
  frame();  // the first series, at once on this store
  ASSERT_EQ(scheduled().size(), 3u);
  auto* p = ln::plugin();
  ASSERT_NE(p, nullptr);
  // The two values stand on either side of the strict comparison with kResumeAfter.
  for (const double away : {1800.0, 1801.0}) {
    p->clear_calls();
    rt_->suspend();
    frame();
    device_clock_->advance(away);
    rt_->resume();
    frame();
    EXPECT_EQ(p->call_count("cancel_all"), away > 1800 ? 1u : 0u) << away;
    EXPECT_EQ(scheduled().size(), 3u);
  }
  EXPECT_TRUE(g_.utils.error_description.empty());

  // Cancelling must still work with the switch off, and the resume after 4000 s, long enough in
  // itself, must not bring the series back.
  g_.session["notifications"] = false;
  ln::cancel_notifications();
  EXPECT_TRUE(scheduled().empty());
  rt_->suspend();
  frame();
  device_clock_->advance(4000);
  rt_->resume();
  frame();
  EXPECT_TRUE(scheduled().empty());
  EXPECT_FALSE(ln::register_notifications());
}

TEST_F(Reminders, SpacedSchedulingIsCancelledWithTheSeries) {
  texts(4);
  ln::set_schedule_delay(1000);
  ln::set_schedule_delay(-5);  // refused: the spacing stays
  ASSERT_TRUE(ln::register_notifications());
  EXPECT_TRUE(scheduled().empty());
  // The four positions are due at 1000, 2000, 3000 and 4000 ms, so two have been scheduled by now.
  // The other two would come up in the 5000 ms below if their timers survived the cancel.
  run_for(2100);
  EXPECT_EQ(scheduled().size(), 2u);
  ln::cancel_notifications();
  run_for(5000);
  EXPECT_TRUE(scheduled().empty());
}

}  // namespace
}  // namespace game
