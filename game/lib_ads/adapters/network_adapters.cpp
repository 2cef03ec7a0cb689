/*
 * Adapts eight ad networks to the common NetworkAdapter flow, each class overriding only the steps
 * where its network differs. make_own_adapter() picks the class by network id. From there the init
 * overrides extend the start arguments, load_own() can prepare a load or take it over by returning
 * true, and before_dispatch() sees a status before it goes out. Work put on a timer may outlive
 * its adapter, so those callbacks check a weak token first. The plug-in can be absent, and the
 * methods then do without it.
 */
#include "game/lib_ads/adapters/network_adapters.hpp"

#include <sstream>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/adapters/networks.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"

namespace game::lib_ads_adapters {
namespace {
const Json& cfg() { return game::globals().zerilo_settings; }
bool setting(const char* key) { return settings::flag(cfg(), key); }
std::string store() { return settings::text(cfg(), "targetPlatform"); }
const char* yes_no(bool on) { return on ? "true" : "false"; }

// What the plug-in gets in place of an account key: that one is set, never the key itself.
Json masked(const char* secret_key) { return settings::text(cfg(), secret_key).empty() ? Json() : Json("(set)"); }

// Gives each adapter class a plain function of one signature, so the table below can hold them as
// pointers.
template <class T>
std::shared_ptr<NetworkAdapter> made(const Network& n) {
  return std::make_shared<T>(n);
}
}  // namespace

// Returns null for an id with no class in the table, so the caller has to handle that case. The
// table is built once, on the first call.
std::shared_ptr<NetworkAdapter> make_own_adapter(const Network& n) {
  using Maker = std::shared_ptr<NetworkAdapter> (*)(const Network&);
  static const std::map<std::string, Maker> own = {
      {"adcolony", made<AdcolonyAdapter>}, {"applovin", made<ApplovinAdapter>}, {"vungle", made<VungleAdapter>},
      {"unityads", made<UnityAdsAdapter>}, {"huawei", made<HuaweiAdapter>},     {"inmobi", made<InmobiAdapter>},
      {"mobvista", made<MobvistaAdapter>}, {"kidoz", made<KidozAdapter>}};
  auto it = own.find(n.id);
  return it == own.end() ? nullptr : it->second(n);
}

// ---- AdColony ----

void AdcolonyAdapter::set_test_mode(bool on) {
  // A null plug-in makes this a no-op, so callers need not check.
  if (plugin_) plugin_->set_test_mode(on);
}

// The zones come as a list, or as one text of comma-separated zones.
Json AdcolonyAdapter::init_args(const Json& params) const {
  Json a = NetworkAdapter::init_args(params);
  Json zones = Json::array();
  if (params["sid"].is_string()) {
    debug("Convert zones to table");
    // Empty pieces are dropped but spaces are kept: "a,,b" gives a and b, while "a, b" gives "a"
    // and " b". An empty text gives an empty list.
    std::stringstream in(params["sid"].get<std::string>());
    for (std::string z; std::getline(in, z, ',');)
      if (!z.empty()) zones.push_back(z);
  } else {
    zones = params["sid"];
  }
  utils::print_r(zones, "adcolony zones");
  // Replaces the base's `sid`, so the plug-in receives a list even when the hook held a text.
  a["sid"] = zones;
  return a;
}

// Android builds set the test mode at the start too; every build sets it again when the
// network reports its start.
void AdcolonyAdapter::after_init(const Json& params) {
  if (plugin_ && has_init_ids(params) && store() != "itunes") set_test_mode(setting("ads_test_mode"));
}

// ---- AppLovin ----

bool ApplovinAdapter::show_rewarded(const Json& hook) {
  // The line below tells a plug-in with no ad ready from no plug-in at all, which returns false
  // silently.
  if (NetworkAdapter::show_rewarded(hook)) return true;
  if (plugin_) debug("Rewarded not ready");
  return false;
}

// ---- Vungle ----

VungleAdapter::VungleAdapter(const Network& n) : NetworkAdapter(n), delay_ms_(store() == "itunes" ? 15000 : 10000) {}

// The pending checks capture `this`, so they are cancelled along with the adapter.
VungleAdapter::~VungleAdapter() {
  for (const auto& [kind, id] : checks_)
    if (rt_) rt_->timers().cancel(id);
}

void VungleAdapter::init(const Json& params) {
  // Printed on the first start only. The type test is needed because value() works on objects and
  // throws on other JSON types.
  if (!initialized) utils::print_r(params.is_object() ? params.value("sid", Json()) : Json(), "vungle placements");
  NetworkAdapter::init(params);
}

Json VungleAdapter::init_args(const Json& params) const {
  Json a = NetworkAdapter::init_args(params);
  auto it = params.find("restrict_device_id");
  // Only a real boolean in the hook overrides the configured value; a text such as "true" or a
  // number falls back to it.
  a["restrict_device_id"] =
      it != params.end() && it->is_boolean() ? it->get<bool>() : lib_ads_utils::load().vungle_restrict_device_id;
  a["flag"] = true;
  return a;
}

bool VungleAdapter::load_own(const std::string& kind, const Json& hook) {
  // On "itunes" builds a load also arms a delayed check, so that the game gets an answer even if
  // the network reports none. A hook without a `sid` arms nothing.
  if (store() == "itunes" && plugin_)
    set_loaded_check_timer(true, kind == "rewarded" ? "rewardedVideo" : "interstitial", utils::text_field(hook, "sid"));
  return false;
}

bool VungleAdapter::before_dispatch(const StatusRow& row, Json&) {
  // The network has answered by itself, so the pending check is dropped; otherwise the game could
  // get a second preload event for one load.
  if (row.action == "preload") set_loaded_check_timer(false, row.event == "video_event" ? "rewardedVideo" : "interstitial", "");
  return true;
}

void VungleAdapter::onSystemEvent(const std::string& type) {
  NetworkAdapter::onSystemEvent(type);
  if (type == "applicationExit") set_loaded_check_timer(false, "", "");
}

// Keeps at most one pending check per kind. An empty kind with `start` false cancels them all; a
// named kind first cancels its old timer and then starts a new one if asked. Two interstitial
// loads in quick succession thus leave one check, for the second placement.
void VungleAdapter::set_loaded_check_timer(bool start, const std::string& kind, const std::string& placement) {
  if (kind.empty()) {
    if (start) return debug("timer name not specified");
    debug("cancel all check timers");
    for (const auto& [k, id] : checks_) {
      debug("cancel timer " + k);
      if (rt_) rt_->timers().cancel(id);
    }
    // Cleared after the loop, since erasing entries inside it would invalidate the iteration.
    checks_.clear();
    return;
  }
  if (auto it = checks_.find(kind); it != checks_.end()) {
    debug("cancel timer " + kind);
    if (rt_) rt_->timers().cancel(it->second);
    checks_.erase(it);
  }
  if (!start || placement.empty() || !rt_) return;
  debug("start timer " + kind + " " + placement);
  std::weak_ptr<int> alive = alive_;
  checks_[kind] = rt_->timers().after(delay_ms_, [this, alive, kind, placement](const engine::TimerEvent&) {
    if (alive.expired()) return;
    // Erased before the dispatch: a listener may start a new load in response, and erasing
    // afterwards would lose the entry of its new timer.
    checks_.erase(kind);
    debug("execute timer " + kind + " " + placement);
    const bool rewarded = kind == "rewardedVideo";
    // A missing plug-in counts as not loaded, so the event still goes out with `success` false.
    const bool loaded = plugin_ && plugin_->is_loaded(rewarded ? "rewarded" : "interstitial");
    dispatch(rewarded ? "video_event" : "interstitial_event",
             Json{{"provider", net_.id}, {"action", "preload"}, {"success", loaded}});
  });
}

bool VungleAdapter::toggle_logging() {
  logging_enabled = !logging_enabled;
  if (plugin_ && plugin_->has("SetSDKLogging")) plugin_->command("SetSDKLogging", Json{{"on", logging_enabled}});
  // The new state is returned even when the plug-in has no logging switch.
  return logging_enabled;
}

// ---- Unity Ads ----

void UnityAdsAdapter::init(const Json& params) {
  if (plugin_) return NetworkAdapter::init(params);
  // Without the plug-in the start still counts once it has its id, but nothing listens.
  debug("init");
  // A start without a pid leaves the adapter uninitialised, so a later call with one can still
  // succeed.
  if (initialized || !hook_has(params, "pid")) return;
  log("init");
  initialized = true;
}

Json UnityAdsAdapter::init_args(const Json& params) const {
  Json a = NetworkAdapter::init_args(params);
  a["test_mode"] = setting("ads_test_mode");
  return a;
}

void UnityAdsAdapter::set_api_debug(bool on) {
  // The wish is stored even without a plug-in. When there is one, it gets the game's debug setting
  // and this flag together.
  api_debug = on;
  debug(std::string("set API debug (wont work if global debug is off): ") + yes_no(on));
  if (plugin_) plugin_->SetDebugMode(setting("debug"), api_debug);
}

void UnityAdsAdapter::unmatched(const Json& event) {
  const std::string type = utils::text_field(event, "type");
  // Events of the two known types pass silently; anything else, including an empty type, is
  // reported.
  if (type != "interstitial" && type != "rewardedVideo")
    debug("placement type not set yet (no load or show was called): " + type);
}

// ---- Huawei ----

HuaweiAdapter::HuaweiAdapter(const Network& n) : NetworkAdapter(n), banners_enabled(!setting("banners_disabled")) {}

void HuaweiAdapter::after_init(const Json&) {
  if (!plugin_) return;
  // The key is tested first because indexing a const JSON object with a missing key is undefined.
  // Both a missing and a null value end up as 60.
  Json refresh = cfg().contains("huawei_banner_refresh_time") ? cfg()["huawei_banner_refresh_time"] : Json();
  plugin_->command("set_banner_refresh_time", Json{{"value", refresh.is_null() ? Json(60) : refresh}});
}

Json HuaweiAdapter::load_args(const std::string& kind, const Json& hook) const {
  Json a = NetworkAdapter::load_args(kind, hook);
  // Uses the slot load_own() chose, so that step must come before the arguments are built. With no
  // test slot the hook's pid goes out, or null if it has none.
  a["slot"] = test_slot_.empty() ? hook.value("pid", Json()) : Json(test_slot_);
  if (kind == "banner") {
    a["size"] = banner_size(hook);
    a["width"] = hook_number(hook, "banner_width", 320);
    a["height"] = hook_number(hook, "banner_height", 50);
  }
  return a;
}

bool HuaweiAdapter::load_own(const std::string& kind, const Json&) {
  if (kind == "banner" && !banners_enabled) {
    debug("banners disabled");
    // True ends the load here, so a disabled banner never reaches the plug-in.
    return true;
  }
  // Cleared on each load that gets this far, or the test slot of an earlier load would stick after
  // the setting is turned off or another kind is loaded.
  test_slot_.clear();
  if (!setting("huawei_ads_test_ids")) return false;
  // The network's published test slots stand in for the hook's slot.
  if (kind == "interstitial") {
    // Alternates between 1 and 2: from 1 it gives 1 + 1 % 2 = 2, and from 2 it gives 1 + 2 % 2 =
    // 1. Successive interstitial loads therefore use the two slots in turn.
    test_pid_index = 1 + test_pid_index % 2;
    test_slot_ = test_pid_index == 1 ? "teste9ih9j0rc3" : "testb4znbuh3n2";
    debug("Warning: using test id for interstitial - " + test_slot_);
  } else if (kind == "rewarded") {
    test_slot_ = "testx9dtjwj8hp";
    debug("Warning: using test id for rewarded video - " + test_slot_);
  } else if (kind == "banner") {
    test_slot_ = "testw6vs28auh3";
    debug("Warning: using test id for banner - " + test_slot_);
  }
  return false;
}

void HuaweiAdapter::show_interstitial(const Json& hook) {
  if (!show("interstitial", "show_interstitial", hook) && plugin_) debug("interstitial not ready");
}

bool HuaweiAdapter::show_rewarded(const Json& hook) {
  if (NetworkAdapter::show_rewarded(hook)) return true;
  if (plugin_) debug("rewarded not ready");
  return false;
}

bool HuaweiAdapter::banner_op(const char* op) {
  debug(op);
  if (!banners_enabled) {
    debug("banners disabled");
    return false;
  }
  // True implies a non-null plug-in that has the command, which is why the three callers below use
  // `plugin_` without a check.
  return plugin_ && plugin_->has(op);
}

void HuaweiAdapter::show_banner(const Json&) {
  if (banner_op("show_banner")) plugin_->show_banner();
}

void HuaweiAdapter::hide_banner(const Json&) {
  if (banner_op("hide_banner")) plugin_->hide_banner();
}

void HuaweiAdapter::destroy_banner(const Json&) {
  if (banner_op("destroy_banner")) plugin_->destroy_banner();
}

void HuaweiAdapter::set_content_rating(const std::string& code) {
  debug("Set ad content rating: " + (code.empty() ? std::string("UNKNOWN") : code));
  if (!plugin_) return;
  // An empty code is still sent, as an object without `code`, rather than skipped.
  plugin_->command("set_content_rating", code.empty() ? Json::object() : Json{{"code", code}});
}

// ---- InMobi ----

Json InmobiAdapter::init_args(const Json& params) const {
  Json a = NetworkAdapter::init_args(params);
  const int gdpr = lib_ads_utils::load().gdpr_request ? 1 : 0;
  // The plug-in learns only whether the account id is set: "(set)" if so, null if not.
  a["account_id"] = masked("inmobi_account_id");
  a["gdpr_request"] = gdpr;
  a["age_restricted"] = true;
  debug("gdpr: " + std::to_string(gdpr));
  debug("age restricted: true");
  return a;
}

// Older InMobi plug-ins have no banners.
bool InmobiAdapter::load_own(const std::string& kind, const Json&) {
  // Only a banner load with no plug-in, or with one lacking `load_banner`, is taken over here. It
  // is still logged as a load but produces no event.
  if (kind != "banner" || (plugin_ && plugin_->has("load_banner"))) return false;
  log("banner_load");
  debug("load_banner not implemented");
  return true;
}

void InmobiAdapter::show_banner(const Json&) {
  debug("show_banner");
  if (plugin_ && plugin_->has("show_banner")) plugin_->show_banner();
  else debug("show_banner not implemented");
}

void InmobiAdapter::hide_banner(const Json&) {
  debug("hide_banner");
  if (plugin_ && plugin_->has("hide_banner")) plugin_->hide_banner();
  else debug("hide_banner not implemented");
}

// ---- Mobvista ----

Json MobvistaAdapter::init_args(const Json& params) const {
  Json a = NetworkAdapter::init_args(params);
  a["app_key"] = masked("mobvista_app_key");
  return a;
}

bool MobvistaAdapter::show_skippable(const Json& hook) {
  NetworkAdapter::show_skippable(hook);
  // The result says that a plug-in exists, not that an ad was shown; the base's own answer is
  // dropped.
  return plugin_ != nullptr;
}

// ---- Kidoz ----

void KidozAdapter::init(const Json& params) {
  debug("init");
  if (initialized) return;
  // Set before the ids are checked, so a first start without ids counts too: the adapter listens,
  // and a later init with ids does nothing.
  initialized = true;
  if (has_init_ids(params)) {
    log("init");
    if (plugin_) plugin_->init(start_args(params));
  }
  listen();
}

bool KidozAdapter::show_rewarded(const Json& hook) {
  NetworkAdapter::show_rewarded(hook);
  return plugin_ != nullptr;
}

// A banner the network loaded of its own accord: once its answer is out, the network is
// asked, a moment later, to show it. The plug-in shows its banners itself, so that step ends
// in a debug line.
bool KidozAdapter::before_dispatch(const StatusRow& row, Json&) {
  if (row.event != "banner_event" || row.success != true || !rt_) return true;
  std::weak_ptr<int> alive = alive_;
  // A delay of 0 still runs from the timer queue and not inside this call, so the event being
  // dispatched goes out first.
  rt_->timers().after(0, [this, alive](const engine::TimerEvent&) {
    if (!alive.expired()) debug("show_banner: the network shows its banners itself");
  });
  return true;
}

}  // namespace game::lib_ads_adapters
