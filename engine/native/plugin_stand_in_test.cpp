#include "engine/native/plugin_stand_in.hpp"

#include <filesystem>
#include <fstream>

#include "engine/core/json_file.hpp"
#include "engine/native/ad_plugins.hpp"
#include "engine/native/gpgs_stand_in.hpp"
#include "engine/native/icloud_stand_in.hpp"
#include "engine/native/notifications_stand_in.hpp"
#include "engine/native/paths.hpp"
#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;
namespace fs = std::filesystem;

namespace {
// A stand-in the way later ones are written: calls that answer, and state kept on disk.
class FakeRewards : public PluginStandIn {
 public:
  FakeRewards(Runtime& rt, const Paths& p) : PluginStandIn(rt, p, "rewards") {}
  void load(Done done) { call("load", {{"placement", "shop"}}, {{"loaded", true}}, std::move(done)); }
  // An absent total counts as 0. Without save_state the sum would not be there for another
  // FakeRewards opened on the same paths.
  void grant(int coins) {
    record("grant", {{"coins", coins}});
    state()["coins"] = state().value("coins", 0) + coins;
    save_state();
  }
};
}  // namespace

class StandInTest : public test_support::NativeFixture {
 protected:
  Paths paths{{scratch / "docs", {}, {}}};
  FakeRewards rewards{*rt, paths};
  std::vector<StandInAnswer> answers;
  FakeRewards::Done keep() {
    return [this](const StandInAnswer& a) { answers.push_back(a); };
  }
};

TEST_F(StandInTest, AnswersOnALaterFrameAndRecordsEveryCall) {
  step();
  rewards.load(keep());
  EXPECT_TRUE(answers.empty());
  step();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[0].value, (Json{{"loaded", true}}));
  rewards.grant(5);
  ASSERT_EQ(rewards.calls().size(), 2u);
  EXPECT_EQ(rewards.calls()[0].method, "load");
  EXPECT_EQ(rewards.calls()[0].args["placement"], "shop");
  // The clock had run one frame when load was called, so its time is 1000 / 60 = 16.67 ms; the
  // frame that brought the answer does not count.
  EXPECT_NEAR(rewards.calls()[0].time_ms, 1000.0 / 60, 1e-9);
  EXPECT_EQ(rewards.call_count("grant"), 1u);
  EXPECT_EQ(rewards.calls_of("grant")[0].args["coins"], 5);
}

TEST_F(StandInTest, ScriptedFillFailureAndDelayAreTakenInOrderAndTheLastStays) {
  rewards.script_fill("load", {{"loaded", false}, {"reason", "no fill"}});
  rewards.script_failure("load", "network", 100);
  rewards.script_delay("load", 50);
  // The four calls take the fill, the failure at 100 ms, the 50 ms delay and, with the script used
  // up, that delay again. Answers come by due time, not call order: one after one frame, three
  // after four frames (66.7 ms), and the second call's failure last, within seven frames (116.7
  // ms).
  for (int i = 0; i < 4; ++i) rewards.load(keep());
  step();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].value["reason"], "no fill");
  step(3);  // 66 ms: the 50 ms ones are due
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[1].ok);
  EXPECT_EQ(answers[1].value, (Json{{"loaded", true}}));  // a delay alone keeps the default answer
  EXPECT_EQ(answers[2].value, answers[1].value);            // the last outcome stays in force
  step(3);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_FALSE(answers[3].ok);
  EXPECT_EQ(answers[3].error, "network");

  // Without this the 50 ms delay would still be in force, one step of 16.7 ms would bring no
  // answer, and back() would be the old failure.
  rewards.clear_script("load");
  rewards.load(keep());
  step();
  EXPECT_TRUE(answers.back().ok);
}

TEST_F(StandInTest, StateIsKeptInTheDocumentsFolder) {
  // A stand-in's record never waits for the disk: a disk whose syncs all fail keeps it too.
  int syncs = 0;
  // Takes the failing sync hook away however the test ends. Being declared after syncs it is
  // destroyed first, so the hook does not outlive the counter it refers to.
  struct DiskBack {
    ~DiskBack() { set_disk_sync(nullptr); }
  } disk_back;
  set_disk_sync([&](int) {
    ++syncs;
    return -1;
  });
  rewards.grant(3);
  rewards.grant(4);
  EXPECT_EQ(syncs, 0);
  EXPECT_EQ(rewards.state_path(), scratch / "docs" / "stand_ins" / "rewards.json");
  FakeRewards again(*rt, paths);
  EXPECT_EQ(again.state()["coins"], 7);
  EXPECT_TRUE(again.calls().empty());  // calls are a record of this run only

  std::ofstream(rewards.state_path()) << "not json";
  FakeRewards fresh(*rt, paths);
  EXPECT_EQ(fresh.state(), Json::object());
  EXPECT_TRUE(std::filesystem::exists(rewards.state_path().string() + ".broken"));  // kept, not overwritten
  EXPECT_TRUE(logged("state file does not parse"));
}

TEST_F(StandInTest, NoAnswerOnceTheStandInIsGone) {
  auto own = std::make_unique<FakeRewards>(*rt, paths);
  own->script_delay("load", 30);
  own->load(keep());
  own->clear_scripts();
  own->load(keep());
  // One delayed and one undelayed answer are pending here. Five frames (83 ms) pass both due
  // times, so an empty list means both were dropped.
  own.reset();
  step(5);
  EXPECT_TRUE(answers.empty());
}

// A stand-in file edited by hand: a value of the wrong kind keeps the file aside and the
// stand-in starts anew (one log line); a number beyond its range is brought within it; the
// stand-in goes on working either way.
TEST_F(StandInTest, ADamagedFileIsKeptAsideAndNumbersAreClamped) {
  const fs::path dir = scratch / "docs" / "stand_ins";
  fs::create_directories(dir);
  auto kept_aside = [&](const char* name) { return fs::exists(dir / (std::string(name) + ".json.broken")); };
  const struct {
    const char* name;
    const char* text;
    bool kept;
  } cases[] = {
      {"notifications", R"({"next_id": "one", "scheduled": []})", true},
      {"notifications", R"({"scheduled": {"id": 1}})", true},
      {"notifications", R"({"scheduled": [5]})", true},
      {"gpgs", R"({"achievements": {"a": "lots"}})", true},
      {"gpgs", R"({"snapshots": {"s": {"contents": 7}}})", true},
      {"gpgs", R"({"unavailable": "yes"})", true},
      {"icloud", R"({"records": {"r": {"type": 1}}})", true},
      {"sfbx", R"({"subject": "maybe"})", true},
      {"notifications", R"({"next_id": 2147483647, "badge": -4})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    // Several cases share a name, so a .broken file left by an earlier one would satisfy the check
    // of a later one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / (std::string(c.name) + ".json")) << c.text;
    engine::testing::LogCapture cap;
    const std::string what = c.name;
    if (what == "notifications") {
      NotificationsStandIn n(*rt, paths);
      const int id = n.schedule_notification(Json{{"text", "hi"}});
      // With next_id at 2147483647, the largest 32-bit int, the upper limit holds only if the
      // number was lowered before use; a badge of -4 must likewise come out as at least 0.
      EXPECT_GE(id, 1);
      EXPECT_LE(id, 1000000000);
      EXPECT_GE(n.state().value("badge", 0.0), 0);
      EXPECT_EQ(n.state()["scheduled"].size(), 1u);
    } else if (what == "gpgs") {
      GpgsStandIn g(*rt, paths);
      EXPECT_FALSE(g.unavailable());
    } else if (what == "icloud") {
      ICloudStandIn i(*rt, paths);
      EXPECT_TRUE(i.state()["records"].empty());
    } else {
      SfbxStandIn s(*rt, paths);
      EXPECT_FALSE(s.is_subject_to_gdpr());
    }
    EXPECT_EQ(kept_aside(c.name), c.kept);
    EXPECT_EQ(cap.count("started anew"), c.kept ? 1 : 0);
  }
}
