/*
 * Turns events on the game's bus into calls to the attribution plug-in. `init` needs a plug-in and
 * both credentials; it sets the plug-in up, attaches the bus listeners and then loads the data
 * file, whose absence marks a first start. From then on displayed ads are counted and reported
 * with their milestones, and analytics events pass if their name is on the forwarded list. All of
 * these sends go through `log_event`, whose result decides whether a milestone is marked as done.
 * The shared `State` holds the plug-in, the listener ids and the data, which has no value until
 * `init` loads it.
 */
#include "game/lib_ads/lib_singular.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/native.hpp"
#include "engine/native/remote_services_stand_in.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::lib_singular {
namespace {

constexpr const char* kFile = "singular.json";
// The milestones, in the order they are tested, with the displayed ads that reach them.
constexpr std::pair<const char*, int> kMilestones[] = {
    {"ads_displayed_01", 1}, {"ads_displayed_05", 5}, {"ads_displayed_10", 10}, {"ads_displayed_20", 20}};

struct State {
  // Set on the first choice even if it yields no plug-in, so the settings are read for it just
  // once.
  bool chosen = false;
  bool substitute = false;
  std::shared_ptr<engine::native::SingularStandIn> plugin;
  // No value means not loaded yet, and ads are then not counted; an empty object is loaded data.
  std::optional<Json> data;
  bool log_first_open_event = true;
  std::vector<std::string> forwarded;
  // Bus ids, kept so that `start` can remove exactly what it added.
  std::vector<std::uint64_t> listeners;
};
State& state() { return globals().module<State>(); }

void log(const std::string& line) { utils::debug_print("LIB_SINGULAR", line, true); }

// Whole seconds of the device clock, or 0 without a runtime.
double now_seconds() {
  auto* rt = globals().rt;
  return rt ? std::floor(rt->device_clock().seconds()) : 0;
}

void save() {
  State& s = state();
  if (!s.data) {
    log("set_data: missing singular data");
    return;
  }
  utils::saveTable(*s.data, kFile);
}

void on_ad(const std::string& kind, const Json& e) {
  if (e.value("action", "") != "displayed") return;
  State& s = state();
  if (!s.data) {
    log("set_data: missing singular data");
    return;
  }
  // A copy, changed below and written back after the loop. Anything but an object starts again as
  // an empty one.
  Json counter = s.data->contains("ads_counter") && (*s.data)["ads_counter"].is_object() ? (*s.data)["ads_counter"]
                                                                                         : Json::object();
  const double cnt = (counter.contains("cnt") && counter["cnt"].is_number() ? counter["cnt"].get<double>() : 0) + 1;
  counter["cnt"] = cnt;
  for (const auto& [name, at] : kMilestones) {
    // Testing for "reached" instead of "equal" lets a milestone be caught up later. With 7 ads on
    // file and no marks, the next ad makes 8 and sends both 01 and 05. A failed send leaves no
    // mark, so the next displayed ad tries it again.
    if (counter.value(name, false) == true || at > cnt) continue;
    if (log_event(name)) counter[name] = true;
  }
  (*s.data)["ads_counter"] = counter;
  save();
  const std::string provider = e.value("provider", "");
  // Ads of provider "zerilo" count towards the milestones but are not reported one by one. For
  // "admob" the network sent is "ads_admob".
  if (provider != "zerilo")
    log_event("ad_displayed", {{"ad_type", kind == "video_event" ? "rewarded" : "interstitial"},
                               {"network", "ads_" + provider}});
}

void on_analytics(const Json& e) {
  State& s = state();
  const std::string name = e.value("log_name", "");
  if (std::find(s.forwarded.begin(), s.forwarded.end(), name) == s.forwarded.end()) {
    log("Event not set to forward to singular: " + name);
    return;
  }
  // Put in first, so a `_timestamp` among the event's own parameters replaces it.
  Json params{{"_timestamp", now_seconds()}};
  if (e.contains("log_params") && e["log_params"].is_object()) {
    for (auto it = e["log_params"].begin(); it != e["log_params"].end(); ++it) {
      const Json& v = it.value();
      // A typed parameter is unwrapped: {"value": 3, "kind": "integer"} becomes 3. An object
      // lacking either key passes unchanged.
      params[it.key()] = v.is_object() && v.contains("value") && v.contains("kind") ? v["value"] : v;
    }
  }
  log_event(name, params);
}

void load_data() {
  State& s = state();
  auto loaded = utils::loadTable(kFile);
  // A file whose content is not an object is treated like a missing one.
  if (loaded && loaded->is_object()) {
    s.data = *loaded;
    return;
  }
  s.data = Json::object();
  if (s.log_first_open_event) {
    // One reading serves both the file and the event, so the two times agree.
    const double t = now_seconds();
    (*s.data)["first_open"] = t;
    log_event("first_open", {{"_timestamp", t}});
  }
  // Saved even when first_open is switched off, so the next start finds a file and does not count
  // as the first.
  save();
}

}  // namespace

engine::native::SingularStandIn* plugin() {
  State& s = state();
  if (!s.chosen) {
    s.chosen = true;
    auto& g = globals();
    const Json& st = g.zerilo_settings;
    // The list is read whether or not a plug-in is chosen, since `set_plugin` relies on it.
    const Json list = settings::value(st, "singular_forwarded_events");
    if (list.is_array())
      for (const auto& n : list)
        if (n.is_string()) s.forwarded.push_back(n.get<std::string>());
    if (g.rt && settings::flag(st, "singular_enabled") && (g.device.simulator || settings::flag(st, "vantorEnterprise"))) {
      engine::native::PathOptions o;
      o.documents = g.native ? g.native->paths.documents() : g.documents_dir;
      s.plugin = std::make_shared<engine::native::SingularStandIn>(*g.rt, engine::native::Paths(o));
      // In the simulator the object exists, but `init`, `log_event` and `log_impression` test this
      // flag and do not call it.
      s.substitute = g.device.simulator;
      if (!s.substitute) s.plugin->SetDebugMode(settings::flag(st, "debug"));
    }
  }
  return s.plugin.get();
}

void set_plugin(std::shared_ptr<engine::native::SingularStandIn> p, bool substitute) {
  State& s = state();
  // This also marks the choice as made; otherwise a later `plugin()` call could replace the one
  // set here.
  plugin();  // the forwarded list, as when the module loads
  s.plugin = std::move(p);
  s.substitute = substitute;
}

void init() {
  auto* p = plugin();
  const Json& st = globals().zerilo_settings;
  if (!p) {
    log("plugin not ready");
    return;
  }
  const std::string key = settings::text(st, "singular_api_key"), secret = settings::text(st, "singular_secret");
  if (key.empty() || secret.empty()) {
    log("missing credentials data");
    return;
  }
  if (state().substitute) {
    engine::log::always("LIB_SINGULAR", "WARNING: Singular.init not available on simulator");
  } else {
    p->init({{"api_key", key}, {"api_secret", secret}, {"logging", settings::flag(st, "debug")},
             {"limit_data_sharing", "true"}});
  }
  // Comes after the plug-in's own init, because `load_data` may send first_open at once. The early
  // returns above leave no listeners and no data file.
  start(true);
  load_data();
  if (TOLVY_DEVTOOLS && !state().substitute && p->offers_get_limit_data_sharing)
    log(std::string("get_limit_data_sharing: ") + (p->get_limit_data_sharing() ? "true" : "false"));
}

void start(bool on) {
  State& s = state();
  auto* rt = globals().rt;
  if (!rt) return;
  // Removing first makes repeated calls harmless: one ad is never counted by two sets of
  // listeners.
  for (auto id : s.listeners) rt->bus().remove(id);
  s.listeners.clear();
  if (!on) return;
  s.listeners.push_back(rt->bus().add("interstitial_event", [](Json& e) { on_ad("interstitial_event", e); }));
  s.listeners.push_back(rt->bus().add("video_event", [](Json& e) { on_ad("video_event", e); }));
  s.listeners.push_back(rt->bus().add("analytics_event", [](Json& e) { on_analytics(e); }));
}

bool log_event(const std::string& name, const Json& params) {
  auto* p = plugin();
  if (!p) {
    log("plugin not ready");
    return false;
  }
  if (name.empty()) {
    log("missing event name");
    return false;
  }
  if (state().substitute) {
    engine::log::always("LIB_SINGULAR", "WARNING: Singular.log_event not available on simulator");
    // Reported as sent, so milestones are marked in the simulator too.
    return true;
  }
  Json payload{{"name", name}};
  // The parameters travel as JSON text inside `data`, which is left out when they are null or an
  // empty object.
  if (!params.is_null() && !(params.is_object() && params.empty())) payload["data"] = params.dump();
  log("log_event " + name);
  return p->log_event(payload);
}

bool log_impression(const std::string& provider, const Json& impression) {
  auto* p = plugin();
  if (!p) {
    log("plugin not ready");
    return false;
  }
  if (impression.is_null()) {
    log("missing impressionData");
    return false;
  }
  if (provider != "ironsource") {
    log("WARNING: log_impression - bad provider: " + provider);
    return false;
  }
  // Unlike `log_event`, the substitute answers false here.
  if (state().substitute || !p->offers_log_impression_ironsource) {
    log("missing plugin_singular.log_impression_ironsource()");
    return false;
  }
  p->log_impression_ironsource(impression);
  return true;
}

const std::optional<Json>& singular_data() { return state().data; }
// Read in `load_data`, so it has to be set before `init`.
void set_log_first_open_event(bool on) { state().log_first_open_event = on; }

}  // namespace game::lib_singular
