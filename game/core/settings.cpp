/*
 * Builds the settings table of one build and answers questions about its keys. load() layers the
 * sources: the common file or the defaults, the platform's overlay, defaults for required keys,
 * then secrets from a local file and the environment. One rule list says what an absent key means,
 * and the readers flag(), number(), text() and value() consult it at each lookup instead of
 * writing fallbacks into the table. An absent key therefore stays absent after loading, unless it
 * is a required one.
 */
#include "game/core/settings.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/json_file.hpp"
#include "engine/native/paths.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::settings {
namespace {

const engine::log::Logger k_log{"SETTINGS"};

// These helpers keep the list below to one short entry per key. Only def() carries a value; the
// others hold null. The key is kept as a bare pointer, so pass string literals.
KeyRule off(const char* k) { return {k, Absence::off, nullptr}; }
KeyRule on(const char* k) { return {k, Absence::on, nullptr}; }
KeyRule req(const char* k) { return {k, Absence::required, nullptr}; }
KeyRule cond(const char* k) { return {k, Absence::conditional, nullptr}; }
KeyRule skip(const char* k) { return {k, Absence::skip, nullptr}; }
KeyRule def(const char* k, Json v) { return {k, Absence::fallback, std::move(v)}; }

// A key must stand here once: rule_for() returns the first match, so a second entry would have no
// effect.
std::vector<KeyRule> make_rules() {
  return {
      // Build and platform.
      req("targetPlatform"), off("vantorEnterprise"), req("appName"), req("app_version"),
      cond("sku"), skip("more_games_app_id"), def("orientation", "portrait"),
      def("network_mode", "https://"), off("allow_plain_http"), off("nativeutils_disabled"),
      req("session_data_file"),
      // Display and language.
      def("design_game_width", 360), def("design_game_height", 570), def("lib_system_ui_min_api", 29),
      skip("ui_direction"), def("ads_offset", 50), def("default_language", 1), off("use_device_language"),
      // Ads.
      off("showAds"), off("force_show_rewarded"), off("banners_disabled"), skip("ads_provider_mode"),
      skip("time_between_ads"), def("change_scene_max_counter", 7), def("preload_time_banner", 1),
      def("preload_time_interstitial", 7), def("preload_time_video", 5), def("preload_time_panel", 5),
      def("fo_delay_banner", 0), def("fo_delay_interstitial", 0), off("show_ad_loading_screen"),
      off("banner_border"), skip("lib_ads_apply_audio_fix"), off("lib_ads_logging_disabled"),
      off("ads_test_mode"), def("exit_shop_interstitial_cnt", 0), def("exit_shop_crosspromo_cnt", 0),
      off("admob_mediation"), off("child_directed"), off("dff"), def("banner_size", "BANNER"),
      def("banner_sticker", 2), off("huawei_ads_test_ids"), def("huawei_banner_refresh_time", 60),
      off("ironsource_mediation"), on("ironsource_demandOnly"), off("ironsource_disable_dff"),
      off("ironsource_impressions_log_singular"), off("ironsource_impressions_log_firebase"),
      skip("ironsource_level_play_listeners"), skip("ironsource_rv_manual_mode"), off("ironsource_test_suite"),
      off("ironsource_adquality"), skip("ironsource_adquality_app_key"), skip("inmobi_account_id"), skip("mobvista_app_key"), off("force_simulated_ads"),
      off("simulateAds"), on("ads_fake_fill"), def("ads_test_devices", Json::object()), skip("ads_server_host"),
      // Consent, age and privacy.
      off("show_age_gate"), off("coppa"), off("show_cmp"), skip("cmp_sfbx_appkey"), off("hide_gdpr_notice"),
      off("hide_privacy_button"), off("parental_gate"), off("gdpr_request"), off("gdpr_consent"),
      // The maker's servers and pages behind the gate; without a host nothing is asked.
      skip("remote_config_host"), skip("remote_config_local_host"), skip("gdpr_notice_host"),
      skip("privacy_policy_url"), skip("more_games_host"), off("parental_gate_inapp"),
      // Analytics, attribution and remote values.
      off("google_analytics"), skip("gaId"), off("google_firebase"), skip("gameanalytics_game_key"),
      skip("gameanalytics_secret_key"), off("ios_use_vendor_identifier_for_gameanalytics"),
      off("firebase_remote_config"), off("disable_remote_config"), off("singular_enabled"),
      skip("singular_api_key"), skip("singular_secret"), def("singular_forwarded_events", Json::array()),
      // Game services and cloud save.
      off("is_gpgs_platform"), off("game_services_enabled"), off("local_game_services"), skip("backup_help_url"),
      cond("snapshot_file_name"), def("achievements", Json::object()), def("leaderboards", Json::object()),
      def("events", Json::object()),
      // Notifications.
      off("push_notifications"), def("push_notifications_delay", 0), off("push_notifications_duplicates"),
      off("push_notifications_smart"), def("notifications", Json::array()),
      // Rate dialog.
      off("rateDialog"), cond("rate_after_days"), skip("rate_after_first_run"), cond("ReviewURL"),
      // Cross-promotion.
      off("show_crosspromo_button"), skip("show_crosspromo_icon"), off("force_show_crosspromo_icon"),
      off("hide_crosspromo"), skip("selko_url"), skip("crosspromo_host"),
      // Content and economy.
      req("item_packs"), off("give_free_gift_box"), cond("subscription_daily_rewards"),
      def("level_xp_factor", 1), skip("minigame_coins_factor"), off("allow_pitch"),
      // Debug.
      off("debug"), off("cf_debug"), skip("debug_osd"), off("print_debug"), skip("animations_demo"),
      skip("export_debug_data_email"),
  };
}

struct SecretSource {
  const char* key;
  const char* env;
};
// Drives both secret_keys() and the environment step of load(). A new row is enough to have its
// key dropped from the shipped files and taken from the local file or the variable.
const SecretSource k_secret_sources[] = {
    {"gameanalytics_secret_key", "TOLVY_GAMEANALYTICS_SECRET_KEY"},
    {"singular_api_key", "TOLVY_SINGULAR_API_KEY"},
    {"singular_secret", "TOLVY_SINGULAR_SECRET"},
    {"ironsource_adquality_app_key", "TOLVY_IRONSOURCE_ADQUALITY_APP_KEY"},
    {"cmp_sfbx_appkey", "TOLVY_CMP_SFBX_APPKEY"},
    {"inmobi_account_id", "TOLVY_INMOBI_ACCOUNT_ID"},
    {"mobvista_app_key", "TOLVY_MOBVISTA_APP_KEY"},
};

// Reads a settings file that must hold a JSON object; none (with a log line) otherwise.
std::optional<Json> read_object(const std::filesystem::path& path, bool missing_is_fine) {
  auto text = utils::read_file(path);
  if (!text) {
    // Only the common file is reported when absent; overlays and the local secrets file are
    // optional.
    if (!missing_is_fine) k_log.always("no settings file " + path.string() + ", using the defaults");
    return std::nullopt;
  }
  // Turns a failed parse into a discarded value, so the next test covers broken text and a wrong
  // top-level type alike.
  Json j = engine::native::parse_json(*text).value_or(Json(Json::value_t::discarded));
  if (j.is_discarded() || !j.is_object()) {
    k_log.always("settings file " + path.string() + " is not a JSON object; left as it is and not used");
    return std::nullopt;
  }
  return j;
}

}  // namespace

// Built on first use and never changed afterwards, so references and the pointers from rule_for()
// stay good for the rest of the run.
const std::vector<KeyRule>& rules() {
  static const std::vector<KeyRule> r = make_rules();
  return r;
}

// Null for a key without a rule; callers must check it. The comparison is by text, not by pointer.
const KeyRule* rule_for(const std::string& key) {
  for (const auto& r : rules())
    if (key == r.key) return &r;
  return nullptr;
}

const std::vector<std::string>& secret_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const auto& s : k_secret_sources) k.emplace_back(s.key);
    return k;
  }();
  return keys;
}

bool is_secret(const std::string& key) {
  const auto& k = secret_keys();
  return std::find(k.begin(), k.end(), key) != k.end();
}

// Has a value for each key marked required in the rules. Give a new required key an entry here
// too, otherwise load() leaves it missing without a log line.
Json defaults() {
  return Json{{"targetPlatform", "play"},
              {"appName", "Tolvy"},
              {"app_version", "1.82"},
              {"session_data_file", "session.dat"},
              {"item_packs", Json::object()}};
}

// The order of the steps matters. Secrets are removed from the shipped files before the trusted
// sources add theirs, the overlay comes before the check for required keys because it can supply
// or blank them, and the network mode is settled last on the finished table. No failure stops the
// load: a file that is missing or broken is skipped.
Json load(const LoadOptions& options) {
  auto getenv = options.getenv;
  if (!getenv)
    getenv = [](const std::string& name) -> std::optional<std::string> {
      // An unset variable gives null, which must not reach the string constructor.
      const char* v = std::getenv(name.c_str());
      if (!v) return std::nullopt;
      return std::string(v);
    };

  Json table = defaults();
  if (auto base = read_object(options.config_dir / "settings.json", false)) {
    // Replaces the defaults whole, without merging. Required keys the file lacks come back further
    // down.
    table = std::move(*base);
  }
  // Secrets never come from the shipped files.
  for (const auto& key : secret_keys()) {
    // erase() returns how many entries went, so the line appears only for a key that was there. It
    // names the key and not its value.
    if (table.erase(key)) k_log.always("ignored the secret key " + key + " in the shipped settings");
  }

  std::string platform = options.target_platform;
  // The caller's choice comes first, then the table's own platform, then "play". With no choice
  // and "play" in the table, the overlay is settings_play.json.
  if (platform.empty()) platform = utils::text_field(table, "targetPlatform", "play");
  // The platform name comes from data: its overlay is joined with the checked join.
  const auto overlay_path = engine::native::join_checked(options.config_dir, "settings_" + platform + ".json");
  if (!overlay_path) k_log.always("the platform name " + platform + " does not name a settings file; no overlay read");
  if (auto overlay = overlay_path ? read_object(*overlay_path, true) : std::nullopt) {
    // Must come before the update, or an overlay could bring back the keys just removed.
    for (const auto& key : secret_keys()) overlay->erase(key);
    // Replaces top-level keys whole: an overlay with its own `item_packs` drops the packs of the
    // common file instead of adding to them. A null in the overlay also overwrites.
    table.update(*overlay);
  }
  // Set after the update, so an overlay that names another platform cannot change the one it was
  // chosen for.
  table["targetPlatform"] = platform;

  Json fallback = defaults();
  // The names are a separate list, so the table may change inside the loop. A required key set to
  // null by the overlay is filled here as well.
  for (const auto& key : missing_required(table)) {
    if (fallback.contains(key)) {
      k_log.always("required setting " + key + " is missing; using the default");
      table[key] = fallback[key];
    }
  }

  // Secrets: the local settings file, then the environment.
  std::filesystem::path secrets_file = options.secrets_file;
  if (secrets_file.empty()) {
    // The caller's path wins over the variable, and the variable over the file in the config
    // folder.
    if (auto named = getenv("TOLVY_SECRETS_FILE")) secrets_file = *named;
    else secrets_file = options.config_dir / "secrets.local.json";
  }
  if (auto secrets = read_object(secrets_file, true)) {
    // Goes through the known secret keys, so other entries of the local file never reach the
    // table. An empty or non-text value counts as not given.
    for (const auto& key : secret_keys()) {
      auto it = secrets->find(key);
      if (it != secrets->end() && it->is_string() && !it->get<std::string>().empty()) table[key] = *it;
    }
  }
  // Runs after the local file, so the environment wins. An empty variable does not clear a value
  // from the file.
  for (const auto& s : k_secret_sources) {
    if (auto v = getenv(s.env); v && !v->empty()) table[s.key] = *v;
  }

  // Plain http only when the table says so explicitly.
  if (table.contains("network_mode")) {
    std::string mode = network_mode(table);
    if (table["network_mode"] != mode) {
      k_log.always("network_mode " + utils::to_text(table["network_mode"]) + " is not allowed; using " + mode);
      table["network_mode"] = mode;
    }
  }
  return table;
}

// Null in the table counts as absent. A null result means there is neither a value nor a fallback.
Json value(const Json& table, const std::string& key) {
  auto it = table.find(key);
  if (it != table.end() && !it->is_null()) return *it;
  const KeyRule* r = rule_for(key);
  if (r && r->absence == Absence::fallback) return r->fallback;
  return nullptr;
}

// Compares with real booleans and converts nothing. For an ordinary key the number 1 or the text
// "true" reads as off; for a key whose rule is `on`, anything but false reads as on, even 0. A
// fallback rule plays no part here.
bool flag(const Json& table, const std::string& key) {
  auto it = table.find(key);
  const KeyRule* r = rule_for(key);
  if (it == table.end() || it->is_null()) return r && r->absence == Absence::on;
  if (r && r->absence == Absence::on) return *it != false;
  return *it == true;
}

// The fallback stands in for an absent key, not for one of the wrong type: `preload_time_video`
// gives 5 when absent but 0 when it holds the text "5".
double number(const Json& table, const std::string& key) {
  Json v = value(table, key);
  return v.is_number() ? v.get<double>() : 0.0;
}

// Like number(), with empty text for a wrong type or for a key that has no text to fall back on.
std::string text(const Json& table, const std::string& key) {
  Json v = value(table, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// These look at the globals at the time of the call, so a changed setting takes effect at the next
// read.
bool flag(const std::string& key) { return flag(globals().zerilo_settings, key); }
double number(const std::string& key) { return number(globals().zerilo_settings, key); }
std::string text(const std::string& key) { return text(globals().zerilo_settings, key); }

// Lists the keys in the order of the rules. The contains() test has to come first, because
// indexing a const table with an absent key is undefined.
std::vector<std::string> missing_required(const Json& table) {
  std::vector<std::string> out;
  for (const auto& r : rules())
    if (r.absence == Absence::required && (!table.contains(r.key) || table[r.key].is_null())) out.emplace_back(r.key);
  return out;
}

std::string network_mode(const Json& table) {
  auto it = table.find("network_mode");
  if (it != table.end() && *it == "http://" && flag(table, "allow_plain_http")) return "http://";
  return "https://";
}

}  // namespace game::settings
