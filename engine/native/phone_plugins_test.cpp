#include <fstream>

#include "engine/core/runtime.hpp"
#include "engine/native/gpgs_stand_in.hpp"
#include "engine/native/icloud_stand_in.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/notifications_stand_in.hpp"
#include "engine/native/paths.hpp"
#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;

class PhonePlugins : public test_support::NativeFixture {
 protected:
  // Uses the base fixture's scratch, which is set up before this member.
  Paths paths{{scratch / "docs", {}, {}}};
  void write_state(const std::string& name, const Json& j) {
    std::filesystem::create_directories(scratch / "docs" / "stand_ins");
    std::ofstream(scratch / "docs" / "stand_ins" / (name + ".json")) << j.dump();
  }
  std::vector<Json> news;
  void listen() {
    rt->bus().add("gpgs_event", [this](Json& e) { news.push_back(e); });
  }
};

TEST_F(PhonePlugins, GpgsSignsInKeepsSnapshotsAndAnswersNotFound) {
  listen();
  GpgsStandIn gpgs(*rt, paths);
  gpgs.init();
  gpgs.sign_in({{"silent", true}});  // no account has signed in on this device yet
  step();
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0]["action"], "init");
  EXPECT_EQ(news[1]["status"], "error");
  EXPECT_EQ(news[1]["mode"], "silent");
  gpgs.sign_in({{"silent", false}});
  step();
  EXPECT_TRUE(gpgs.is_connected());

  std::vector<Json> answers;
  auto keep = [&](const Json& e) { answers.push_back(e); };
  // The open is asked before the save, so it finds no snapshot even though both are answered after
  // the same step.
  gpgs.snapshots_open({{"filename", "save"}, {"create", false}}, keep);
  gpgs.snapshots_save({{"filename", "save"}, {"create", true}, {"contents", "{}"}, {"description", "d"}}, keep);
  step();
  gpgs.snapshots_open({{"filename", "save"}, {"create", false}}, keep);
  step();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0]["info"], "SNAPSHOT_NOT_FOUND");
  EXPECT_EQ(answers[1]["status"], "success");
  EXPECT_EQ(answers[2]["data"]["contents"], "{}");
  // The state survives a restart: the account and the snapshot.
  GpgsStandIn again(*rt, paths);
  EXPECT_EQ(again.state()["snapshots"]["save"]["description"], "d");
  EXPECT_EQ(again.state()["account"], true);
}

TEST_F(PhonePlugins, TheFileScriptAndTheUnavailableModeAreReadAtStart) {
  write_state("gpgs", {{"unavailable", true}, {"script", {{"achievements_load", {{"failure", "busy"}, {"delay_ms", 100}}}}}});
  listen();
  GpgsStandIn gpgs(*rt, paths);
  gpgs.init();
  step();
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0]["action"], "availability");
  EXPECT_EQ(news[0]["info"], "gpgs_not_available");
  EXPECT_EQ(news[1]["status"], "error");

  // Replaces the whole file, which also drops "unavailable" for the next object.
  write_state("gpgs", {{"account", true}, {"script", {{"achievements_load", {{"failure", "busy"}, {"delay_ms", 100}}}}}});
  GpgsStandIn scripted(*rt, paths);
  scripted.init();
  scripted.sign_in({{"silent", true}});
  step();
  std::vector<Json> answers;
  // The file holds one entry but both calls fail with it, because the last outcome of a method
  // stays in force.
  for (int i = 0; i < 2; ++i) scripted.achievements_load({}, [&](const Json& e) { answers.push_back(e); });
  // The scripted 100 ms have not passed after these steps, and have after the four that follow.
  step(3);
  EXPECT_TRUE(answers.empty());
  step(4);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1]["info"], "busy");

  // A malformed script is logged and skipped; construction still succeeds.
  write_state("icloud", {{"script", "not a table"}});
  ICloudStandIn bad(*rt, paths);
  EXPECT_TRUE(logged("\"script\" is not an object"));
}

TEST_F(PhonePlugins, ICloudAnswersUnknownRecordsWithElevenAndScriptedOutagesWithThree) {
  ICloudStandIn icloud(*rt, paths);
  std::vector<StandInAnswer> answers;
  auto keep = [&](const StandInAnswer& a) { answers.push_back(a); };
  icloud.fetch("save", keep);
  Json r = ICloudStandIn::create("save_game", "save");
  ICloudStandIn::set_field(r, "contents", "x");
  icloud.save(r, keep);
  step();
  icloud.fetch("save", keep);
  // Scripted between two fetches with no step: the earlier one still answers from the state, since
  // an outcome is taken when the call is made.
  icloud.script_failure("fetch", "3");
  icloud.fetch("save", keep);
  step();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].error, "11");
  EXPECT_TRUE(answers[1].ok);
  // set_field was given a plain string and stores it together with its type.
  EXPECT_EQ(answers[2].value["fields"]["contents"], (Json{{"type", "string"}, {"string", "x"}}));
  EXPECT_EQ(answers[3].error, "3");
}

TEST_F(PhonePlugins, NotificationsAreListedWithTheirDeviceTime) {
  NotificationsStandIn n(*rt, paths);
  const int a = n.schedule_notification({{"text", "hi"}, {"delay", 3600}});
  const int b = n.schedule_notification({{"text", "yo"}, {"delay", 7200}});
  EXPECT_NE(a, b);
  // Read without a step, as scheduling writes the file at once.
  const auto file = read_json(scratch / "docs" / "stand_ins" / "notifications.json");
  ASSERT_TRUE(file);
  ASSERT_EQ((*file)["scheduled"].size(), 2u);
  // Holds only while the device clock stands still between scheduling and this read.
  EXPECT_EQ((*file)["scheduled"][0]["scheduled_at"], rt->device_clock().seconds());
  // The delay is stored as a floating-point number; the JSON comparison is by value, so 7200.0
  // equals 7200.
  EXPECT_EQ((*file)["scheduled"][1]["delay"], 7200);
  n.cancel_all();
  EXPECT_TRUE(n.scheduled().empty());
}
