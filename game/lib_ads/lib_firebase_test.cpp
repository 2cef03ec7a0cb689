// The remote-values wrapper with and without its plug-in.
#include "game/lib_ads/lib_firebase.hpp"

#include <gtest/gtest.h>

#include "engine/native/paths.hpp"
#include "engine/native/remote_services_stand_in.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::lib_firebase {
namespace {

class Firebase : public rooms::testing::RoomsTest {};

TEST_F(Firebase, WithoutThePlugInAFetchFailsAtOnceAndValuesAreNone) {
  // A null plug-in still counts as loaded, so the settings and the device play no part in this
  // test.
  set_plugin(nullptr);
  std::vector<std::string> results;
  init_remote_config();
  fetch_remote_config([&](const std::string& r) { results.push_back(r); });
  // No frame has been advanced: the callback ran inside the fetch itself.
  EXPECT_EQ(results, std::vector<std::string>{"failed"});
  fetch_remote_config(nullptr);  // no callback: only the debug line
  EXPECT_FALSE(get_remote_config_value("level_xp_factor", "double"));
  get_firebase_installation_id();
  // The installation calls write this longer line themselves instead of using missing().
  EXPECT_GE(lines_with("firebase not initialised or function does not exist"), 1);
}

TEST_F(Firebase, ThePlugInAnswersOnALaterFrameAndConvertsByKind) {
  engine::native::PathOptions o;
  o.documents = docs;
  auto p = std::make_shared<engine::native::FirebaseStandIn>(h->rt(), engine::native::Paths(o));
  // Texts and numbers are mixed on purpose, so the reads below show that the requested kind
  // decides the result type, not the stored one.
  p->set_values({{"level_xp_factor", "1.5"}, {"time_between_ads", 44.6}, {"minigames_order", "[1]"}, {"on", "1"}});
  set_plugin(p);
  std::vector<std::string> results;
  fetch_remote_config([&](const std::string& r) { results.push_back(r); });
  // With a plug-in the answer needs a frame, unlike the immediate "failed" without one.
  EXPECT_TRUE(results.empty());
  h->advance(20);
  EXPECT_EQ(results, std::vector<std::string>{"success"});
  EXPECT_EQ(*get_remote_config_value("level_xp_factor", "double"), 1.5);
  // 44.6 is rounded to 45; cutting off the fraction would give 44.
  EXPECT_EQ(*get_remote_config_value("time_between_ads", "integer"), 45);
  EXPECT_EQ(*get_remote_config_value("minigames_order", "string"), "[1]");
  EXPECT_EQ(*get_remote_config_value("on", "boolean"), true);
  // The plug-in's null becomes an empty optional, until the default set next supplies 3.
  EXPECT_FALSE(get_remote_config_value("missing", "string"));
  set_remote_config_defaults({{"missing", 3}});
  EXPECT_EQ(*get_remote_config_value("missing", "integer"), 3);
  // A scripted failure answers "failed"; the calls are kept in the state file.
  p->script_failure("fetch_remote_config", "offline");
  fetch_remote_config([&](const std::string& r) { results.push_back(r); });
  h->advance(20);
  // The earlier "success" is still in the list, so only the last entry is compared.
  EXPECT_EQ(results.back(), "failed");
  EXPECT_FALSE(p->state()["calls"].empty());
  // Without the installation calls, none is made.
  p->installation_calls = false;
  get_firebase_installation_id();
  // The wrapper tests `installation_calls` before it calls, so the plug-in records nothing.
  EXPECT_EQ(p->call_count("get_firebase_installation_id"), 0u);
  p->installation_calls = true;
  get_firebase_installation_auth_token();
  EXPECT_EQ(p->call_count("get_firebase_installation_auth_token"), 1u);
}

}  // namespace
}  // namespace game::lib_firebase
