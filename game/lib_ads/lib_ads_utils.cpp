/*
 * Holds the settings and helpers that ad code shares, in one State kept in the game's globals.
 * load() fills it from the settings on first use, and the functions that depend on settings go
 * through it, while state() gives the fields as they are. The rest builds on that: the filter for
 * analytics events, the test-device lookup and the reading, writing and deleting of the
 * advertising-id file.
 */
#include "game/lib_ads/lib_ads_utils.hpp"

#include <filesystem>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::lib_ads_utils {
namespace {
engine::log::Logger LOG{"LIB_ADS_UTILS"};

// Strict: the text "true" or the number 1 counts as off. The contains test has to come first,
// because reading an absent key of a const JSON object is undefined.
bool setting_true(const char* key) {
  const auto& s = game::globals().zerilo_settings;
  return s.contains(key) && s[key] == true;
}
}  // namespace

State& state() { return game::globals().module<State>(); }

State& load() {
  State& s = state();
  if (s.loaded) return s;
  s.loaded = true;
  const auto& cfg = game::globals().zerilo_settings;
  if (auto it = cfg.find("ads_test_devices"); it != cfg.end() && it->is_object()) s.TEST_DEVICES = *it;
  const std::string store = settings::text(cfg, "targetPlatform");
  s.use_android_plugins = store == "play" || store == "amazon" || store == "huawei";
  // Without the debug setting both consent flags keep their default, false.
  if (setting_true("debug")) {
    s.gdpr_request = setting_true("gdpr_request");
    s.gdpr_consent = setting_true("gdpr_consent");
  }
  s.logging_disabled = setting_true("lib_ads_logging_disabled");
  return s;
}

bool child_directed() {
  const auto& g = game::globals();
  return utils::is_true(g.session, "coppa") || settings::flag(g.zerilo_settings, "child_directed");
}

void get_lib_ads_config_json() {
  static const char* const k_providers[] = {"adcolony", "admob",     "applovin", "avocarrot",    "chartboost", "fyber",
                                            "inmobi",   "ironsource", "kidoz",    "mobvista",     "mytarget",   "startapp",
                                            "superawesome", "unityads", "vungle", "smaato",       "onemobile"};
  Json stores = Json::object();
  for (const char* store : {"play", "amazon"})
    for (const char* p : k_providers) stores[store][p] = true;
  LOG(stores.dump());
}

// Passes on five actions and drops the rest, as well as events without a category or a text
// action. An "interstitial_displayed" of "ads_admob" sends two events, itself and "ad_displayed"
// with ad_type "interstitial"; the same action of "ads_zerilo" sends the first alone.
void log(const Json& event) {
  const State& s = load();
  if (s.logging_disabled || !event.is_object()) return;
  if (!event.contains("category") || !event.contains("action") || !event["action"].is_string()) return;
  const std::string category = utils::to_text(event["category"]);
  const std::string action = event["action"].get<std::string>();
  static const char* const k_sent[] = {"interstitial_displayed", "interstitial_clicked", "rewarded_finished",
                                       "rewarded_displayed", "rewarded_clicked"};
  bool sent = false;
  for (const char* a : k_sent) sent = sent || action == a;
  if (!sent) return;
  utils::logEvent(action, Json{{"network", category}});
  if (category == "ads_zerilo") return;
  if (action == "interstitial_displayed") utils::logEvent("ad_displayed", Json{{"network", category}, {"ad_type", "interstitial"}});
  if (action == "rewarded_displayed") utils::logEvent("ad_displayed", Json{{"network", category}, {"ad_type", "rewarded"}});
}

std::optional<Json> get_test_devices(const std::string& store_arg) {
  const State& s = load();
  std::string store = store_arg.empty() ? settings::text(game::globals().zerilo_settings, "targetPlatform") : store_arg;
  // Amazon and Huawei builds share the list kept under "play".
  if (store == "amazon" || store == "huawei") store = "play";
  auto it = s.TEST_DEVICES.find(store);
  if (it == s.TEST_DEVICES.end() || !it->is_array()) return std::nullopt;
  return *it;
}

std::optional<std::string> load_adid() {
  State& s = load();
  auto file = utils::loadTable(s.ADID_FILENAME);
  if (!file || !file->is_object()) return std::nullopt;
  auto it = file->find("adid");
  if (it == file->end() || !it->is_string() || it->get<std::string>().empty()) {
    s.ADID.reset();
    return std::nullopt;
  }
  s.ADID = it->get<std::string>();
  return s.ADID;
}

// An empty id is ignored, so it cannot replace a stored one. If the file cannot be written, the id
// still holds in memory for this run.
void save_adid(const std::string& id, bool uuid) {
  if (id.empty()) return;
  State& s = load();
  if (!utils::saveTable(Json{{"adid", id}, {"uuid", uuid}}, s.ADID_FILENAME)) LOG("could not write " + s.ADID_FILENAME);
  s.ADID = id;
}

void delete_adid() {
  std::error_code ec;
  // With the error code, a file that does not exist raises no exception.
  std::filesystem::remove(game::globals().documents_dir / state().ADID_FILENAME, ec);
}

engine::native::Paths stand_in_paths() {
  engine::native::PathOptions o;
  o.documents = game::globals().documents_dir;
  return engine::native::Paths(o);
}

}  // namespace game::lib_ads_utils
