/*
 * Checks how settings::load builds one JSON table from the files of a config folder, a platform
 * overlay, local secrets and environment variables. The fixture's options() names the folder and
 * supplies a lookup over env_. A test either loads the shipped folder or writes its own files
 * under docs_, then inspects the resulting table. Log lines add up over a whole test, so the
 * counts given by lines_with include the loads made earlier in the same test.
 */
#include <filesystem>
#include <map>
#include <set>

#include "game/core/core_test_support.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing::CoreTest;

class Settings : public CoreTest {
 protected:
  settings::LoadOptions options(const fs::path& dir) {
    settings::LoadOptions o;
    o.config_dir = dir;
    // The lookup reads env_ instead of the process environment, and does so at each call, so
    // entries added after options() still count. It captures this, so the options must not outlive
    // the fixture.
    o.getenv = [this](const std::string& name) -> std::optional<std::string> {
      auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
    return o;
  }
  fs::path shipped() const { return fs::path(TOLVY_SOURCE_DIR) / "assets" / "config"; }
  std::map<std::string, std::string> env_;
};

TEST_F(Settings, TheShippedTableIsCompleteAndHasNoSecrets) {
  Json t = settings::load(options(shipped()));
  EXPECT_EQ(t["targetPlatform"], "play");
  EXPECT_EQ(t["is_gpgs_platform"], true);  // the store's overlay
  EXPECT_TRUE(settings::missing_required(t).empty());
  for (const auto& key : settings::secret_keys()) EXPECT_FALSE(t.contains(key)) << key;
  EXPECT_EQ(settings::network_mode(t), "https://");
  // Every key the files use is a known key, so a misspelt one shows up here.
  for (const char* file : {"settings.json", "settings_play.json", "settings_itunes.json", "settings_windows.json"}) {
    Json j = Json::parse(*utils::read_file(shipped() / file));
    for (auto it = j.begin(); it != j.end(); ++it) EXPECT_TRUE(settings::rule_for(it.key())) << file << ": " << it.key();
  }
}

TEST_F(Settings, RulesAreUniqueAndCoverTheSecrets) {
  // insert().second is false for a key already in the set, so a duplicate rule fails under its own
  // name. The filled set then serves to check that each secret key has a rule.
  std::set<std::string> seen;
  for (const auto& r : settings::rules()) EXPECT_TRUE(seen.insert(r.key).second) << r.key;
  for (const auto& key : settings::secret_keys()) EXPECT_TRUE(seen.count(key)) << key;
}

TEST_F(Settings, AnotherStoreTakesItsOverlay) {
  auto o = options(shipped());
  o.target_platform = "itunes";
  Json t = settings::load(o);
  EXPECT_EQ(t["targetPlatform"], "itunes");
  // The play overlay's key must be absent here: choosing itunes replaces that overlay and does not
  // add to it.
  EXPECT_FALSE(t.contains("is_gpgs_platform"));
  EXPECT_EQ(t["ios_use_vendor_identifier_for_gameanalytics"], true);
}

TEST_F(Settings, ABrokenFileGivesTheDefaultsAndIsLeftAlone) {
  struct Case {
    const char* name;
    const char* text;
  };
  // The cases are no text, an object cut off in the middle, and valid JSON whose top level is a
  // list. The last one parses, so load must also check the kind of the result.
  for (const Case& c : {Case{"empty", ""}, Case{"not json", "{\"debug\": "}, Case{"a list", "[1]"}}) {
    write("settings.json", c.text);
    Json t = settings::load(options(docs_));
    EXPECT_EQ(t, settings::defaults()) << c.name;
    // Reading the file back shows that load did not write the defaults over the user's broken
    // text.
    EXPECT_EQ(*utils::read_file(docs_ / "settings.json"), c.text) << c.name;
  }
  EXPECT_EQ(lines_with("is not a JSON object"), 3);
  // A missing file gives the same defaults but has its own message, so it does not raise the count
  // of three above.
  fs::remove(docs_ / "settings.json");
  EXPECT_EQ(settings::load(options(docs_)), settings::defaults());
  EXPECT_EQ(lines_with("no settings file"), 1);
}

// The platform name is data: one that climbs out of the folder names no overlay.
TEST_F(Settings, APlatformNameThatLeavesTheFolderReadsNoOverlay) {
  fs::create_directories(docs_ / "config");
  write("settings_evil.json", R"({"debug": true})");
  fs::create_directories(docs_ / "config" / "settings_");
  write("config/settings.json", R"({"targetPlatform": "/../../settings_evil", "debug": false})");
  write("config/settings_plain.json", R"({"debug": true})");
  Json t = settings::load(options(docs_ / "config"));
  // Both other files set debug to true, so false proves that neither was merged.
  EXPECT_EQ(t["debug"], false);
  EXPECT_EQ(lines_with("does not name a settings file"), 1);
  // Nested too deep: refused like text that does not parse.
  write("config/settings.json", "{\"x\":" + std::string(200, '[') + std::string(200, ']') + "}");
  // The 200 nested lists are well-formed JSON; it is their depth alone that makes load fall back
  // to the defaults.
  EXPECT_EQ(settings::load(options(docs_ / "config")), settings::defaults());
}

TEST_F(Settings, RequiredKeysMissingFromTheFileComeFromTheDefaults) {
  write("settings.json", R"({"appName": "Other", "debug": true})");
  Json t = settings::load(options(docs_));
  EXPECT_EQ(t["appName"], "Other");
  EXPECT_EQ(t["session_data_file"], "session.dat");
  EXPECT_TRUE(settings::missing_required(t).empty());
}

TEST_F(Settings, WrongKindsDoNotStopTheLoad) {
  write("settings.json", R"({"targetPlatform": 5, "network_mode": 7, "session_data_file": false})");
  Json t = settings::load(options(docs_));
  EXPECT_EQ(t["targetPlatform"], "play");
  EXPECT_EQ(t["network_mode"], "https://");
  // saveSession takes no argument, so the loaded table has to be placed in g_ before the call.
  g_.zerilo_settings = t;
  utils::saveSession();  // no session file name: nothing is written
  EXPECT_EQ(lines_with("the session is not saved"), 1);
}

TEST_F(Settings, SecretsComeFromTheLocalFileAndTheEnvironmentOnly) {
  // The three sources overlap on purpose. singular_secret is in the settings file and the secrets
  // file, and the latter wins; cmp_sfbx_appkey is in the secrets file and the environment, and the
  // environment wins. An empty variable counts as not set, so singular_api_key stays absent.
  write("settings.json", R"({"singular_secret": "shipped-secret"})");
  write("secrets.local.json", R"({"singular_secret": "file-secret", "cmp_sfbx_appkey": "file-cmp", "debug": true})");
  env_["TOLVY_CMP_SFBX_APPKEY"] = "env-cmp";
  env_["TOLVY_SINGULAR_API_KEY"] = "";
  Json t = settings::load(options(docs_));
  EXPECT_EQ(t["singular_secret"], "file-secret");
  EXPECT_EQ(t["cmp_sfbx_appkey"], "env-cmp");
  EXPECT_FALSE(t.contains("singular_api_key"));
  EXPECT_FALSE(t.contains("debug"));  // the secrets file holds secrets only
  for (const auto& line : lines_)
    for (const char* v : {"shipped-secret", "file-secret", "file-cmp", "env-cmp"}) EXPECT_EQ(line.find(v), std::string::npos);

  g_.zerilo_settings = t;
  g_.zerilo_settings["debug"] = true;
  utils::print_r(g_.zerilo_settings, "SETTINGS");
  // The hyphen matters: it matches the value "file-secret" but not the key name singular_secret,
  // which may be printed.
  for (const auto& line : lines_) EXPECT_EQ(line.find("-secret"), std::string::npos) << line;
}

TEST_F(Settings, PlainHttpOnlyWhenExplicitlyAllowed) {
  write("settings.json", R"({"network_mode": "http://"})");
  EXPECT_EQ(settings::load(options(docs_))["network_mode"], "https://");
  write("settings.json", R"({"network_mode": "ftp://", "allow_plain_http": true})");
  EXPECT_EQ(settings::load(options(docs_))["network_mode"], "https://");
  write("settings.json", R"({"network_mode": "http://", "allow_plain_http": true})");
  EXPECT_EQ(settings::load(options(docs_))["network_mode"], "http://");
  EXPECT_EQ(settings::network_mode(Json::object()), "https://");
}

TEST_F(Settings, AbsenceRules) {
  // The table is built by hand, without load, so these answers come from the rule of each key and
  // not from merged defaults.
  Json t = Json::object();
  EXPECT_FALSE(settings::flag(t, "showAds"));
  EXPECT_TRUE(settings::flag(t, "ironsource_demandOnly"));
  t["ironsource_demandOnly"] = "yes";  // "on" readers act on anything but false
  EXPECT_TRUE(settings::flag(t, "ironsource_demandOnly"));
  t["ironsource_demandOnly"] = false;
  EXPECT_FALSE(settings::flag(t, "ironsource_demandOnly"));
  t["showAds"] = 1;  // "off" readers act only on true
  EXPECT_FALSE(settings::flag(t, "showAds"));
  EXPECT_EQ(settings::number(t, "design_game_width"), 360);
  EXPECT_EQ(settings::number(t, "banner_sticker"), 2);
  // A stored 0 is a real value and must not be taken for absence, which would give 2.
  t["banner_sticker"] = 0;
  EXPECT_EQ(settings::number(t, "banner_sticker"), 0);
  EXPECT_EQ(settings::text(t, "banner_size"), "BANNER");
  EXPECT_EQ(settings::value(t, "gaId"), nullptr);
}

}  // namespace
}  // namespace game
