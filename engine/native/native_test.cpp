/*
 * Follows one set of settings from JSON through the command-line flags into a NativeServices, then
 * checks that each choice reached the service that uses it.
 */
#include "engine/native/native.hpp"

#include "engine/native/test_support.hpp"

using namespace engine;
using namespace engine::native;

class NativeServicesTest : public test_support::NativeFixture {};

TEST_F(NativeServicesTest, SetUpFromSettingsAndFlags) {
  auto s = NativeSettings::from_json({{"allow_http", true},
                                      {"open_in_browser", "yes"},  // not a boolean: ignored
                                      {"http_timeout_ms", 5000},
                                      {"documents", (scratch / "from_settings").string()},
                                      {"system", {{"platform", "ios"}, {"app_version", "2.0"}}}});
  EXPECT_TRUE(s.allow_http);
  EXPECT_FALSE(s.open_in_browser);
  EXPECT_EQ(s.http_timeout_ms, 5000);
  s.app = {"Rex", "rex"};
  // The flag is applied on top of the folders already read, so its documents path replaces the one
  // from the JSON.
  s.paths = path_options_from_args({"--documents", (scratch / "from_flag" / "docs").string()}, s.paths);

  NativeServices n(*rt, layer, s);
  EXPECT_TRUE(std::filesystem::is_directory(scratch / "from_flag" / "docs"));
  // The replaced folder must not be created on the way.
  EXPECT_FALSE(std::filesystem::exists(scratch / "from_settings"));
  EXPECT_TRUE(n.system.is_ios());
  EXPECT_TRUE(n.http.options().allow_http);
  // The name comes from the app identity, the version from the "system" override.
  EXPECT_EQ(n.http.options().user_agent, "Rex/2.0");
  EXPECT_TRUE(n.launcher.open_url("http://example.com"));
  EXPECT_FALSE(n.launcher.requests().back().sent_to_browser);
  n.alerts.show({"t", "x", {}}, nullptr);
  n.activity.set(true);
  // The alert and the indicator each add one child to the shared overlay.
  EXPECT_EQ(layer->num_children(), 2u);
}
