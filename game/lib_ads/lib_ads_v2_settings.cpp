// The ad settings document: its request, its cached copy and built-in default, its check,
// and how it is parsed into provider records and one waterfall per ad kind; and the ad
// core's small data file "lib_ads_data.json".
#include <algorithm>
#include <cmath>

#include "engine/native/native.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/build_info.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/devtools/simulated_ads.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/lib_ads/lib_ads_v2_internal.hpp"

namespace game::lib_ads_v2 {

using detail::LOG;
using detail::number_of;
using detail::setting_on;

namespace {
// Obtains the ad settings document, checks it and turns it into the tables the ad core serves
// from. An accepted download is stamped, written to the cache and loaded back from there;
// on_settings_updated() then follows, as it does after a refused or failed one. Where there is no
// usable cached copy, the built-in default stands in. parse_settings() relies on a document that
// validate_settings() has passed, because it indexes the store's list directly and reads
// priorities as numbers. The data file holds the time of the last accepted download beside values
// stored by key.
const char* const k_settings_file = "lib_ads_settings.json";
const char* const k_data_file = "lib_ads_data.json";

std::string store() { return settings::text(game::globals().zerilo_settings, "targetPlatform"); }

// Both interstitial types share one kind, so they compete in one waterfall. An unknown type gives
// an empty string, which parse_settings() takes as "no waterfall".
std::string kind_of_type(const std::string& ty) {
  if (ty == "interstitial" || ty == "interstitial_video") return "interstitial";
  if (ty == "banner") return "banner";
  if (ty == "rewarded_video") return "video";
  if (ty == "panel") return "panel";
  return "";
}
}  // namespace

// Also converts: each "pr" is rewritten in place as a number ("2" becomes 2), which is why the
// document is not const. An empty hook list is valid.
bool Facade::validate_settings(Json& doc) const {
  if (!doc.is_object()) return false;
  const auto& s = game::globals().zerilo_settings;
  // Without an app id of its own the build takes any document meant for its store.
  if (s.contains("more_games_app_id") && !s["more_games_app_id"].is_null()) {
    // JSON values are compared with their types, so the number 123 does not match the text "123".
    if (!doc.contains("a") || doc["a"] != s["more_games_app_id"]) return false;
  }
  auto sit = doc.find("s");
  if (sit == doc.end() || !sit->is_object()) return false;
  auto list = sit->find(store());
  if (list == sit->end() || !list->is_array()) return false;
  for (auto& h : *list) {
    if (!h.is_object() || !h.contains("p") || !h.contains("pid") || !h.contains("pr") || !h.contains("ty")) return false;
    // A priority that does not read as a number cannot be ordered: the document is refused.
    auto pr = number_of(h["pr"]);
    if (!pr) return false;
    h["pr"] = *pr;
  }
  return true;
}

// Returns true on both paths; the result does not tell a cached document from the default one.
bool Facade::load_settings() {
  if (auto cached = utils::loadTable(k_settings_file); cached && validate_settings(*cached)) {
    settings = std::move(*cached);
    return true;
  }
  settings = default_settings_document();
  return true;
}

// The version sits in the "v" of the store's first hook. 0 stands for no document, an invalid one,
// an empty list or an unreadable "v", and is sent as such in the request.
double Facade::get_settings_version() {
  if (settings.is_null() || !validate_settings(settings)) return 0;
  const auto& list = settings["s"][store()];
  if (list.empty() || !list[0].contains("v")) return 0;
  return number_of(list[0]["v"]).value_or(0);
}

bool Facade::should_update_settings() {
  bool update = true;
  if (data.contains("last_update") && data["last_update"].is_number() && !setting_on("debug")) {
    double uh = 0;
    if (settings.is_object() && settings.contains("uh")) uh = number_of(settings["uh"]).value_or(0);
    // The absolute difference also covers a clock that was set back. With "uh" at 24, a stamp 23
    // hours old or 23 hours ahead holds the request back, while one 30 hours ahead lets it
    // through. Without "uh" the window is 0 and an update is always due.
    if (std::fabs(now() - data["last_update"].get<double>()) < 3600 * uh) update = false;
  }
  // Comes last so that it overrides everything above, the debug setting included.
  if (get_remote_settings_disabled) update = false;
  return update;
}

std::optional<std::string> Facade::settings_request_url() const {
  auto& g = game::globals();
  const auto& s = g.zerilo_settings;
  const std::string host = settings::text(s, "ads_server_host");
  // A full download URL makes the host unnecessary, but the store and the app id key are needed
  // either way.
  if ((host.empty() && download_settings_url.empty()) || store().empty() || !s.contains("more_games_app_id")) return std::nullopt;
  const std::string base =
      download_settings_url.empty() ? detail::scheme_for(host) + host + "/ads/get_settings_v3.php" : download_settings_url;
  std::vector<std::pair<std::string, std::string>> q;
  q.emplace_back("app", utils::to_text(s["more_games_app_id"]));
  q.emplace_back("store", store());
  auto version = const_cast<Facade*>(this)->get_settings_version();
  q.emplace_back("version", utils::number_text(version));
  q.emplace_back("app_version", s.contains("app_version") ? utils::to_text(s["app_version"]) : "nil");
  q.emplace_back("app_version_string", game_version());
  q.emplace_back("build", game_version());
  if (g.device.android) q.emplace_back("api", std::to_string(g.device.api_level));
  // Only an explicit false counts: a missing "coppa" sends "as=0", just like true.
  const bool not_child = g.session.contains("coppa") && utils::to_text(g.session["coppa"]) == "false";
  q.emplace_back("as", not_child ? "1" : "0");
  if (setting_on("admob_mediation") || setting_on("ironsource_mediation")) q.emplace_back("med", "1");
  std::string url = base;
  char sep = '?';
  for (auto& [k, v] : q) {
    url += sep + k + "=" + detail::percent_encode(v);
    sep = '&';
  }
  return url;
}

// Without a URL nothing further happens here; without an HTTP client the update step runs at once
// on the settings already held. A client set in http goes before the native one.
void Facade::get_remote_settings() {
  auto url = settings_request_url();
  if (!url) return;
  auto& g = game::globals();
  engine::native::Http* client = http ? http : (g.native ? &g.native->http : nullptr);
  if (!client) {
    on_settings_updated();
    return;
  }
  // The answer can arrive after this object is gone. The callback holds only a weak reference and
  // tests it before touching any member; a shared one would keep the token alive and defeat the
  // test.
  std::weak_ptr<int> alive = alive_;
  settings_client_ = client;
  settings_request_ = client->get(*url, [this, alive](const engine::native::HttpEvent& e) {
    if (alive.expired()) return;
    settings_request_ = 0;
    on_settings_downloaded(e);
  });
}

void Facade::on_settings_downloaded(const engine::native::HttpEvent& e) {
  if (e.is_error || e.status < 200 || e.status > 299) {
    LOG("ad settings request failed: " + (e.error.empty() ? "status " + std::to_string(e.status) : e.error));
  } else {
    Json doc = engine::native::parse_json_value(e.body);
    if (!doc.is_discarded() && validate_settings(doc)) {
      // Stamped only for an accepted document, so a failed or refused answer does not start the
      // waiting hours.
      data["last_update"] = now();
      save_data_file();
      utils::saveTable(doc, k_settings_file);
      load_settings();
    } else {
      // Nothing of an unusable answer is kept: the next start asks again.
      LOG("ad settings answer ignored: not a document for this app and store");
    }
  }
  on_settings_updated();
}

// Rebuilds every table from nothing, so it can run again after the settings or flags change. Hooks
// are first renamed and filtered, then grouped by provider and by kind.
void Facade::parse_settings() {
  providers_data = Json::object();
  road_map = Json::object();
  hook_names.clear();
  adapters.clear();
  is_eu = settings.contains("eu") && utils::to_text(settings["eu"]) == "1";
  lib_ads_utils::load().gdpr_request = is_eu;
  // Stays true unless ads are on and "h" names at least one placement; the filter below then drops
  // all interstitial hooks.
  interstitials_disabled = true;
  const bool ads = setting_on("showAds");
  if (ads && settings.contains("h") && settings["h"].is_string()) {
    std::string h = settings["h"].get<std::string>();
    h.erase(std::remove_if(h.begin(), h.end(), [](unsigned char c) { return std::isspace(c); }), h.end());
    std::size_t start = 0;
    // Splits at commas and skips empty pieces: " minigame_exit ,, exit_shop " gives minigame_exit
    // and exit_shop. The <= admits the empty piece after a trailing comma.
    while (start <= h.size()) {
      const std::size_t comma = h.find(',', start);
      const std::string name = h.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!name.empty()) {
        hook_names.insert(name);
        interstitials_disabled = false;
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  Json list = settings["s"][store()];
  Json kept = Json::array();
  // Walks backwards and inserts at the front, so kept ends up in document order.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Json hook = *it;
    std::string p = utils::to_text(hook["p"]);
    const std::string tid = hook.contains("tid") ? utils::to_text(hook["tid"]) : "";
    // The renamed entry is dropped below unless provider_set lists the new name. The else-if chain
    // keeps "mobvista3", which becomes "mobvista", from being renamed twice.
    if (p == "mobvista") p = "mobvista_disabled";
    else if (p == "mobvista3") p = "mobvista";
    else if (p == "superawesome") p = "superawesome_disabled";
    else if (p == "superawesome2") p = "superawesome";
    else if (p == "chartboost" && !tid.empty()) {
      // A chartboost hook with a "tid" is served by zerilo under that id: "house1" becomes both
      // its "pid" and its "sid".
      p = "zerilo";
      hook["pid"] = hook["tid"];
      hook["sid"] = hook["tid"];
    }
    hook["p"] = p;
    const std::string ty = utils::to_text(hook["ty"]);
    bool drop = !provider_set.count(p);
    if (!drop && banners_disabled && ty == "banner") drop = true;
    if (!drop && interstitials_disabled && (ty == "interstitial" || ty == "interstitial_video")) drop = true;
    // With ads off, only rewarded videos survive, and only while show_rewarded is set.
    if (!drop && !ads && !(ty == "rewarded_video" && show_rewarded)) drop = true;
    if (!drop) kept.insert(kept.begin(), hook);
  }
  std::map<std::string, Json> by_kind;
  for (const auto& original : kept) {
    Json hook = original;
    const std::string p = hook["p"].get<std::string>();
    const std::string ty = utils::to_text(hook["ty"]);
    auto ids = [&] {
      Json ip = Json::object();
      for (const char* k : {"pid", "sid", "tid"})
        if (hook.contains(k)) ip[k] = hook[k];
      return ip;
    };
    // A provider's first hook creates its one record and adapter; later hooks only add to the init
    // parameters.
    if (!providers_data.contains(p)) {
      Json rec{{"provider", p}, {"lib", provider_set[p]}, {"init_params", ids()}, {"initialized", false}};
      if (p == "appodeal") rec["init_params"][ty] = true;
      // These two take a list of units: hooks with "z1" and "z2" end up as ["z1", "z2"] in one
      // record.
      if (p == "adcolony" || p == "vungle")
        rec["init_params"]["sid"] = hook.contains("sid") ? Json::array({hook["sid"]}) : Json::array();
      providers_data[p] = rec;
      adapters[p] = simulated_mode ? simulated_ads::get_lib_ads_simulated_plugin(Json{{"provider", p}})
                                    : ad_provider::make_adapter(p);
    } else {
      auto& ip = providers_data[p]["init_params"];
      // The interstitial's ids replace those of whichever admob hook came earlier.
      if (p == "admob" && ty == "interstitial") ip = ids();
      if (p == "appodeal") ip[ty] = true;
      if ((p == "adcolony" || p == "vungle") && hook.contains("sid")) ip["sid"].push_back(hook["sid"]);
    }
    const std::string kind = kind_of_type(ty);
    // Placed after the record is made: a hook of an unknown type such as "native" still registers
    // its provider but joins no waterfall.
    if (kind.empty()) continue;
    // "par" is a JSON object held as text. It fills only keys the hook lacks or has as false, so a
    // "pid" of "own" survives a different one in "par", while a new "yAlign" is added.
    if (hook.contains("par") && hook["par"].is_string() && !hook["par"].get<std::string>().empty()) {
      Json par = engine::native::parse_json_value(hook["par"].get<std::string>());
      if (par.is_object())
        for (auto& [k, v] : par.items())
          if (!hook.contains(k) || hook[k] == false) hook[k] = v;
    }
    by_kind[kind].push_back(hook);
  }
  for (auto& [kind, hooks] : by_kind) {
    // Lowest priority number first; the stable sort leaves equal ones in document order.
    std::stable_sort(hooks.begin(), hooks.end(), [](const Json& a, const Json& b) {
      return a["pr"].get<double>() < b["pr"].get<double>();
    });
    road_map[kind] = Json{{"hooks", hooks}, {"counter", 0}};
    reset_roadmap(kind);
  }
}

// Starts a waterfall afresh: its hooks and their order stay, while the display marks, the position
// and the state of the last pass go.
void Facade::reset_roadmap(const std::string& kind) {
  auto* m = map_of(kind);
  if (!m) return;
  for (auto& h : (*m)["hooks"]) h["displayed"] = 0;
  (*m)["counter"] = 0;
  for (const char* k : {"listen_to", "last_provider_shown", "skipped", "mode"}) m->erase(k);
}

// A missing file leaves data as it is; one that exists but does not hold an object empties it.
void Facade::load_data_file() {
  if (!std::filesystem::exists(game::globals().documents_dir / k_data_file)) return;
  auto file = utils::loadTable(k_data_file);
  data = file && file->is_object() ? *file : Json::object();
}

void Facade::save_data_file() { utils::saveTable(data, k_data_file); }

// Writes the file on every call. A category that holds something other than an object is replaced
// by one, losing its old value.
void Facade::set_data(const std::string& key, const Json& value, const std::string& category) {
  if (!category.empty()) {
    if (!data.contains(category) || !data[category].is_object()) data[category] = Json::object();
    data[category][key] = value;
  } else {
    data[key] = value;
  }
  save_data_file();
}

// Returns null for a missing key or category, so a stored null looks the same as an absent one.
Json Facade::get_data(const std::string& key, const std::string& category) const {
  const Json* where = &data;
  if (!category.empty()) {
    auto c = data.find(category);
    if (c == data.end() || !c->is_object()) return nullptr;
    where = &*c;
  }
  auto it = where->find(key);
  return it == where->end() ? Json() : *it;
}

}  // namespace game::lib_ads_v2
