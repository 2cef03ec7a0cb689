/*
 * Gives individual ad networks their own adapter classes and picks the right one for a table
 * entry. make_network_adapter chooses by provider id and falls back to the plain NetworkAdapter,
 * whose start, load and show steps the classes override where their plug-in differs. Mostly they
 * shape the arguments through init_args and load_args, or take over a load in load_own. Many first
 * ask whether the plug-in has a function before calling it. Options come from the shared settings,
 * read through the small helpers at the top. Callbacks that may outlive an adapter hold a weak
 * pointer and do nothing once it has expired.
 */
#include "game/lib_ads/adapters/networks.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_singular.hpp"
#include "engine/core/json_file.hpp"
#if TOLVY_DEVTOOLS
#include "engine/display/stage.hpp"
#include "game/core/debug_buttons.hpp"
#include "game/lib_ads/adapters/adapter_panel.hpp"
#endif
#include "game/lib_ads/adapters/admob_adapter.hpp"
#include "game/lib_ads/adapters/network_adapters.hpp"

namespace game::lib_ads_adapters {
namespace {
// A reference to the live settings, not a copy, so each helper sees the value at the moment of its
// call.
const Json& cfg() { return game::globals().zerilo_settings; }
bool setting(const char* key) { return settings::flag(cfg(), key); }
// A setting that is on unless it is set to false.
bool setting_unless_false(const char* key) { return !(cfg().contains(key) && cfg()[key] == false); }
std::string store() { return settings::text(cfg(), "targetPlatform"); }
// 2 when the setting has no number. Ironsource takes 0 to mean that the automatic sticker is off.
int sticker_image() { return static_cast<int>(utils::number_field(cfg(), "banner_sticker", 2)); }

// Ironsource runs in one of several modes fixed from the settings at construction. Mediation rules
// out demand-only and is a condition for banners: with mediation on, demand_only_ is false
// whatever "ironsource_demandOnly" says; with it off, demand_only_ is true unless that setting is
// false, and banners_ is false.
class Ironsource : public NetworkAdapter {
 public:
  explicit Ironsource(const Network& n) : NetworkAdapter(n) {
    mediation_ = setting("ironsource_mediation");
    demand_only_ = !mediation_ && setting_unless_false("ironsource_demandOnly");
    banners_ = mediation_ && !setting("banners_disabled");
    banner_sticker_image = sticker_image();
    auto_banner_sticker = banner_sticker_image != 0;
  }
  // The impression handler on the bus captures `this`, so it must be removed before the adapter
  // goes. The button is taken off the screen because the stage may hold it as well.
  ~Ironsource() override {
    if (impressions_ && rt_) rt_->bus().remove(impressions_);
    if (test_suite_button) test_suite_button->remove_self();
  }

  int banner_sticker_image = 2;
  bool auto_banner_sticker = true;
  std::shared_ptr<engine::display::Group> test_suite_button;

  // Hands out the address of the member itself, so a caller can read or change the switch by name;
  // null for an unknown name. The pointer is good only as long as the adapter lives. Most of these
  // values are sent to the plug-in during init, so a change meant for the plug-in has to come
  // before it.
  bool* own_switch(const std::string& name) override {
    if (name == "demand_only") return &demand_only_;
    if (name == "banners_enabled") return &banners_;
    if (name == "auto_banner_sticker") return &auto_banner_sticker;
    return nullptr;
  }

  // The plug-in starts once, with the application key; until then every call logs its start.
  void init(const Json& params) override {
    debug("init (demandOnly_mode = " + yes_no(demand_only_) + ", mediation = " + yes_no(mediation_) + ")");
    if (initialized) return;
    log("init");
    // Returns before `initialized` is set, so a start without the key or without a plug-in can be
    // tried again later.
    if (!hook_has(params, "pid") || !plugin_) return;
    initialized = true;
    // Options the plug-in takes only before its start.
    const std::pair<const char*, const char*> options[] = {{"ironsource_rv_manual_mode", "rv_manual_mode"},
                                                           {"ironsource_level_play_listeners", "level_play_listeners"}};
    // An option is sent when the plug-in has its setter and the setting is neither absent nor
    // null. A false counts as a value: "ironsource_rv_manual_mode": false calls set_rv_manual_mode
    // with false, while leaving it out keeps the plug-in's own default.
    for (const auto& [key, option] : options) {
      const std::string fn = std::string("set_") + option;
      if (!plugin_->has(fn) || !cfg().contains(key) || cfg()[key].is_null()) continue;
      debug(std::string("Set ironsource ") + option + " to: " + utils::to_text(cfg()[key]));
      plugin_->command(fn, Json{{"value", cfg()[key]}});
    }
    if (plugin_->has("set_banners_enabled")) {
      debug("Set ironsource banners_enabled to: " + yes_no(banners_));
      plugin_->command("set_banners_enabled", Json{{"on", banners_}});
    }
    // Either destination is enough to switch the listener on; on_impression decides again for each
    // of them when a report arrives.
    if ((setting("ironsource_impressions_log_singular") || setting("ironsource_impressions_log_firebase")) &&
        plugin_->has("enable_impression_listener")) {
      plugin_->command("enable_impression_listener", Json{{"on", true}});
      if (rt_) {
        // Drops an earlier subscription first, since two handlers would log the same earnings
        // twice.
        if (impressions_) rt_->bus().remove(impressions_);
        impressions_ = rt_->bus().add("IronsourceImpressionEvent", [this](Json& e) { on_impression(e); });
      }
    }
    // Comes ahead of plugin_->init so that enable_test_suite reaches the plug-in before its start.
    if (setting("debug")) load_test_suite(false);
    plugin_->init(start_args(params));
    if (plugin_->has("set_auto_banner_sticker")) {
      plugin_->command("set_auto_banner_sticker", Json{{"on", auto_banner_sticker}, {"image", banner_sticker_image}});
      debug("auto_banner_sticker: " + utils::to_text(plugin_->answer("get_auto_banner_sticker")));
    }
    listen();
    if (setting("debug") && mediation_ && plugin_->has("check_integration")) plugin_->command("check_integration");
  }

  // The three banner calls share two gates: the mode must allow banners, and a plug-in that is
  // present must have the function. With no plug-in at all the call still goes to the base method.
  void show_banner(const Json& hook) override {
    if (!banners_) return debug("banners disabled");
    if (plugin_ && !plugin_->has("show_banner")) return debug("show_banner");
    NetworkAdapter::show_banner(hook);
  }
  void hide_banner(const Json& hook) override {
    if (!banners_) return debug("banners disabled");
    if (plugin_ && !plugin_->has("hide_banner")) return debug("hide_banner");
    NetworkAdapter::hide_banner(hook);
  }
  void destroy_banner(const Json& hook) override {
    if (!banners_) return debug("banners disabled");
    if (plugin_ && !plugin_->has("destroy_banner")) return debug("destroy_banner");
    NetworkAdapter::destroy_banner(hook);
  }

  // The network's own test suite: readied in the plug-in, opened from a button at the foot of
  // the screen. Only with `ironsource_test_suite`, and in debug builds unless forced.
  std::shared_ptr<engine::display::Group> load_test_suite(bool force, bool fresh = false) override {
    // Returns null when the test suite is not set up, and also in a debug-less run that is not
    // forced. A repeated call returns the button already made.
    if (!cfg().contains("ironsource_test_suite") || cfg()["ironsource_test_suite"].is_null()) return nullptr;
    if (!setting("debug") && !force) return nullptr;
    // `fresh` discards the present button so that the code below builds and inserts a new one.
    if (fresh && test_suite_button) {
      test_suite_button->remove_self();
      test_suite_button.reset();
    }
    debug("load_test_suite");
    // This runs in builds without the developer tools too; there no button is made and the answer
    // is null.
    if (plugin_ && plugin_->has("enable_test_suite")) plugin_->command("enable_test_suite", Json{{"on", true}});
    else debug("test suite not available");
#if TOLVY_DEVTOOLS
    auto& g = game::globals();
    if (!test_suite_button && g.rt) {
      const auto& screen = g.rt->screen();
      // The stage shares ownership of the button, so a press could come after the adapter is gone.
      // The weak pointer lets the handler notice that before it touches `this`.
      std::weak_ptr<int> alive = alive_;
      // Centred, 15 units above the lower edge of the actual screen: the origin's y plus the
      // actual height gives that edge, also where the screen reaches beyond the content area.
      test_suite_button = debug_buttons::button("adapter_test_is_test_suite", "IS Test Suite", screen.content_width() / 2,
                                                screen.screen_origin_y() + screen.actual_content_height() - 15,
                                                [this, alive](engine::display::Text&) {
                                                  if (alive.expired()) return;
                                                  if (plugin_ && plugin_->has("launch_test_suite")) plugin_->command("launch_test_suite");
                                                  else debug("test suite not available");
                                                });
      if (g.stage) g.stage->insert(test_suite_button);
    }
#endif
    return test_suite_button;
  }

 protected:
  // Extends the base arguments rather than replacing them. demand_only_ is read at this point, so
  // a change made through own_switch beforehand is included.
  Json init_args(const Json& params) const override {
    Json a = NetworkAdapter::init_args(params);
    a["mediation"] = mediation_;
    a["fifth"] = true;
    a["demand_only"] = demand_only_;
    a["disable_dff"] = setting("ironsource_disable_dff");
    return a;
  }
  // Only banners get extra fields. Width and height fall back to 320 by 50, and hook_number also
  // accepts them as text, so "728" gives 728.
  Json load_args(const std::string& kind, const Json& hook) const override {
    Json a = NetworkAdapter::load_args(kind, hook);
    if (kind != "banner") return a;
    a["size"] = banner_size(hook);
    a["width"] = hook_number(hook, "banner_width", 320);
    a["height"] = hook_number(hook, "banner_height", 50);
    return a;
  }
  // True means the load has been dealt with here and must go no further; false leaves it to the
  // usual path. A plug-in without load_banner still gets the load logged.
  bool load_own(const std::string& kind, const Json&) override {
    if (kind != "banner") return false;
    if (!banners_) {
      debug("banners disabled");
      return true;
    }
    if (plugin_ && !plugin_->has("load_banner")) {
      log("banner_load");
      return true;
    }
    return false;
  }

 private:
  static std::string yes_no(bool v) { return v ? "true" : "false"; }
  // Passes one shown ad's earnings on to analytics. The record arrives as JSON text inside the
  // event; anything that does not parse to an object is dropped.
  void on_impression(const Json& e) {
    debug("on_IronsourceImpressionEvent()");
    const Json rec = engine::native::parse_json_value(utils::text_field(e, "impressionData"));
    if (!rec.is_object()) return;
    utils::print_r(rec, "impressionData");
    // Singular needs both its own setting and the impression setting. The two destinations are
    // independent: with only the firebase setting on, this block is skipped and the event below is
    // still logged.
    if (setting("ironsource_impressions_log_singular") && setting("singular_enabled")) {
      debug("log impression to singular");
      lib_singular::log_impression("ironsource", rec);
    }
    if (!setting("ironsource_impressions_log_firebase")) return;
    debug("log impression to firebase");
    // Wraps each parameter with the type it is to be logged as: a revenue of 0.012 becomes
    // {"value": 0.012, "kind": "double"}. Fields missing from the record become empty text or 0;
    // the currency is a constant and is not read from the record.
    auto typed = [](const Json& v, const char* kind) { return Json{{"value", v}, {"kind", kind}}; };
    utils::logEvent("ad_impression", Json{{"ad_platform", typed("ironSource", "string")},
                                          {"ad_source", typed(rec.value("adNetwork", Json("")), "string")},
                                          {"ad_format", typed(rec.value("adUnit", Json("")), "string")},
                                          {"ad_unit_name", typed(rec.value("instanceName", Json("")), "string")},
                                          {"currency", typed("USD", "string")},
                                          {"value", typed(rec.value("revenue", Json(0)), "double")}});
  }
  bool mediation_ = false, demand_only_ = true, banners_ = false;
  std::uint64_t impressions_ = 0;
  // Its number is never used. The adapter is the only owner, so weak copies held by callbacks
  // expire when the adapter is destroyed.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// SuperAwesome starts without ids or consent flags; with the game's own parental gate on, the
// network's gate is switched on too.
class Superawesome : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  // A hook without pid ends before the log, so it does not count as a show. With a pid the show is
  // logged even if no ad turns out to be loaded.
  void show_rewarded_video(const Json& hook) override {
    debug("show_rewarded_video");
    if (!hook_has(hook, "pid")) return;
    log("rewarded_show");
    if (!plugin_) return;
    if (!plugin_->is_loaded("rewarded")) return debug("Rewarded not ready " + utils::to_text(hook.value("pid", Json())));
    plugin_->show("rewarded");
  }
  bool is_rewarded_video_ready(const Json& hook) override {
    // The && keeps the base from being asked when there is no pid; the line below writes the debug
    // text for that case instead.
    const bool ready = hook_has(hook, "pid") && NetworkAdapter::is_rewarded_video_ready(hook);
    if (!hook_has(hook, "pid")) debug("is_rewarded_video_ready: false");
    return ready;
  }

 protected:
  // Deliberately empty: none of the base's arguments are passed on.
  Json init_args(const Json&) const override { return Json::object(); }
  // Sends the gate switch once the start is done, and only to a plug-in that has the function.
  // With the setting off nothing is sent, so the plug-in keeps its default.
  void after_init(const Json&) override {
    if (plugin_ && setting("parental_gate") && plugin_->has("set_parental_gate_mode"))
      plugin_->command("set_parental_gate_mode", Json{{"on", true}});
  }
};

// Chartboost: a start with both ids, readiness asked of the plug-in, an interstitial shown only
// once loaded, and a rewarded load that a network without one answers with a no-fill of its own
// making. On Windows the native module follows the application's pause, resume and exit.
class Chartboost : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  bool sdk_logging = false;
  bool* own_switch(const std::string& name) override { return name == "sdk_logging" ? &sdk_logging : nullptr; }

  // The Windows module has no start of its own.
  void init(const Json& params) override { init_marked(params, false, !windows_); }
  bool isLoaded() const { return plugin_ && plugin_->is_loaded("interstitial"); }
  // The state is asked once and used for both the debug text and the decision, so the two cannot
  // disagree. `loaded` also implies that there is a plug-in, which makes the last call valid.
  void show_interstitial(const Json&) override {
    const bool loaded = isLoaded();
    debug(std::string("show_interstitial ") + (loaded ? "true" : "false"));
    log("interstitial_show");
    if (loaded) plugin_->show("interstitial");
  }
  void load_rewarded_video(const Json& hook) override {
    debug("load_rewarded_video");
    log("rewarded_load");
    if (native_plugin("load_video")) return plugin_->load("rewarded", request_args("rewarded", hook));
    // No rewarded video here (always so on Windows): the network's own no-fill, at once, so
    // the core's waterfall moves on.
    if (!rt_) return;
    // Shaped like a report of the plug-in itself, with the name and provider that the event check
    // looks at, and sent over the bus. It is then translated by the network's status table like
    // any other, which relies on a row for rewardedVideo/noads.
    rt_->bus().post(net_.event_name, Json{{"name", net_.event_name}, {"provider", net_.id}, {"type", "rewardedVideo"},
                                          {"status", "noads"}});
  }
  // native_plugin comes first because it also proves that plugin_ is not null.
  bool is_rewarded_video_ready(const Json&) override {
    const bool ready = native_plugin("is_video_loaded") && plugin_->is_loaded("rewarded");
    debug(std::string("is_rewarded_video_ready: ") + (ready ? "true" : "false"));
    return ready;
  }
  void show_rewarded_video(const Json& hook) override {
    debug("show_rewarded_video");
    log("rewarded_show");
    if (!native_plugin("show_video") || !is_rewarded_video_ready(hook)) return;
    // Cleared before the show, so the ad being shown is not still taken for a preloaded one. A
    // show refused by the line above leaves the flag as it was.
    rewarded_video_preloaded = false;
    plugin_->show("rewarded");
  }
  // The base handles the event first; the exit, suspend and resume that follow reach the plug-in
  // only where bridge() holds, and otherwise just write a debug text.
  void onSystemEvent(const std::string& type) override {
    NetworkAdapter::onSystemEvent(type);
    if (type == "applicationExit") on_destroy();
    if (type == "applicationSuspend") on_pause(true);
    if (type == "applicationResume") on_pause(false);
  }
  void on_pause(bool paused) {
    debug(std::string("pause_chartboost ") + (paused ? "true" : "false"));
    if (bridge()) plugin_->command(paused ? "on_pause" : "on_resume");
  }
  void on_destroy() {
    debug("destroy chartboost");
    if (bridge()) plugin_->command("destroy");
  }

 protected:
  Json init_args(const Json& params) const override { return Json{{"pid", params.value("pid", Json())}, {"sid", params.value("sid", Json())}}; }

 private:
  // The phone plug-in (not the Windows module) with the function.
  bool native_plugin(const std::string& fn) const { return plugin_ && !windows_ && plugin_->has(fn); }
  // The opposite side of native_plugin: true only for the Windows module, and not when the target
  // store is "itunes".
  bool bridge() const { return plugin_ && windows_ && store() != "itunes"; }
};

// Fyber listens before it starts, starts its network only with both ids, shows without asking,
// and answers readiness from what its network reported.
class Fyber : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  // The `true` puts listening ahead of the start, so a report raised during the start is not
  // missed; Chartboost passes false here.
  void init(const Json& params) override { init_marked(params, true); }
  // No readiness question is put to the plug-in. The flag is cleared even when there is no
  // plug-in, so readiness turns false after any attempt to show.
  void show_rewarded_video(const Json&) override {
    debug("show_rewarded_video");
    log("rewarded_show");
    rewarded_video_preloaded = false;
    if (plugin_) plugin_->show("rewarded");
  }
  void destroy_banner(const Json&) override {
    debug("destroy_fyber_banner");
    if (plugin_) plugin_->destroy_banner();
  }
  // The banner is taken down when the application exits; the empty hook will do because
  // destroy_banner does not read it.
  void onSystemEvent(const std::string& type) override {
    NetworkAdapter::onSystemEvent(type);
    if (type == "applicationExit") destroy_banner(Json::object());
  }

 protected:
  Json init_args(const Json& params) const override { return Json{{"pid", params.value("pid", Json())}, {"sid", params.value("sid", Json())}}; }
  // Only banners take arguments: the edge, "top" by default, and the orientation from the
  // settings, "portrait" when that is empty.
  Json load_args(const std::string& kind, const Json& hook) const override {
    if (kind != "banner") return Json::object();
    const std::string orientation = settings::text(cfg(), "orientation");
    return Json{{"yAlign", utils::text_field(hook, "yAlign", "top")}, {"orientation", orientation.empty() ? "portrait" : orientation}};
  }
};

// myTarget's banner calls exist only in some versions of its plug-in.
class Mytarget : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  // has() is false without a plug-in too, so the base method is reached only when the call can
  // really be made.
  void show_banner(const Json& hook) override {
    if (!has("show_banner")) return debug("show_banner not implemented");
    NetworkAdapter::show_banner(hook);
  }
  void hide_banner(const Json& hook) override {
    if (!has("hide_banner")) return debug("hide_banner not implemented");
    NetworkAdapter::hide_banner(hook);
  }

 protected:
  // Steps in just for a banner the plug-in cannot load: the attempt is logged and true ends the
  // load. Other kinds take the usual path.
  bool load_own(const std::string& kind, const Json&) override {
    if (kind != "banner" || has("load_banner")) return false;
    log("banner_load");
    debug("load_banner not implemented");
    return true;
  }

 private:
  bool has(const std::string& fn) const { return plugin_ && plugin_->has(fn); }
};

// Avocarrot starts with the test mode alone and sizes its banners by name ("small").
class Avocarrot : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  // The plug-in answers through a callback; nothing is sent.
  void is_rewarded_video_ready_check_async() override {
    if (!plugin_) return;
    // The answer may come after the adapter is gone, hence the weak pointer. weak_from_this works
    // only on an object owned by a shared_ptr, which make_shared in `made` provides.
    std::weak_ptr<NetworkAdapter> self = weak_from_this();
    plugin_->ask_loaded("is_video_loaded", "rewarded", [this, self](bool loaded) {
      if (self.expired()) return;
      debug(std::string("is_rewarded_video_ready_check_native: ") + (loaded ? "true" : "false"));
      // The result is stored, not returned: until the callback runs, the flag keeps its earlier
      // value.
      rewarded_video_preloaded = loaded;
    });
  }

 protected:
  Json init_args(const Json&) const override { return Json{{"test_mode", setting("ads_test_mode")}}; }
  // Keeps the base arguments and adds the size for banners alone, "small" when the hook names
  // none.
  Json load_args(const std::string& kind, const Json& hook) const override {
    Json a = NetworkAdapter::load_args(kind, hook);
    if (kind == "banner") a["size"] = utils::text_field(hook, "size", "small");
    return a;
  }
};

// ONE by AOL, Smaato and StartApp start with the application id alone; ONE by AOL and Smaato
// load with both ids and size their banners by name.
class PidNetwork : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  void init(const Json& params) override {
    // The table decides between two ways to start. Networks whose first start counts even without
    // ids use the base method; the rest go through the steps below.
    if (net_.init_marks_always) return NetworkAdapter::init(params);
    // Until a start with the id, every start logs and nothing more happens.
    debug("init");
    if (initialized) return;
    log("init");
    // Leaves `initialized` false, so a later call that brings the ids can still start the network.
    if (!has_init_ids(params)) return;
    initialized = true;
    if (plugin_) plugin_->init(start_args(params));
    listen();
  }

 protected:
  Json init_args(const Json& params) const override { return Json{{"pid", params.value("pid", Json())}}; }
  // Without a pid the load is answered as missing and goes no further; for a banner the operation
  // is named "load_banner". StartApp is let through because its loads take no ids.
  bool load_own(const std::string& kind, const Json& hook) override {
    if (net_.id == "startapp" || hook_has(hook, "pid")) return false;
    answer_missing(kind, "load_" + kind, "pid");
    return true;
  }
  // StartApp gets at most the banner's edge. For the others load_own has already made sure of the
  // pid, but not of the sid, which is passed as null when the hook lacks it.
  Json load_args(const std::string& kind, const Json& hook) const override {
    if (net_.id == "startapp") return kind == "banner" ? Json{{"yAlign", utils::text_field(hook, "yAlign", "top")}} : Json::object();
    Json a{{"pid", hook.value("pid", Json())}, {"sid", hook.value("sid", Json())}};
    if (kind == "banner") {
      a["yAlign"] = utils::text_field(hook, "yAlign", "top");
      a["size"] = utils::text_field(hook, "size", "small");
    }
    return a;
  }
};

// Appodeal picks ads by kind and caches them by itself: a load answers at once from the
// plug-in's cache, and the plug-in reports to the listener handed to it at its start.
class Appodeal : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;

  void init(const Json& params) override {
    debug("init");
    if (initialized) return;
    // Set before the id is checked, unlike in Ironsource: a start without pid uses up the one
    // start, and later calls return at once.
    initialized = true;
    if (!hook_has(params, "pid")) return;
    log("init");
    // Collects the kinds the start parameters switch on. With banner and rewarded_video true the
    // list is ["banner", "rewardedVideo"]; if it is empty, ad_types is left out of the options
    // altogether.
    Json kinds = Json::array();
    if (params.value("banner", false)) kinds.push_back("banner");
    if (params.value("interstitial", false)) kinds.push_back("interstitial");
    if (params.value("rewarded_video", false)) kinds.push_back("rewardedVideo");
    utils::print_r(kinds, "supported ad types:");
    if (!plugin_) return;
    Json options{{"app_key", params["pid"]}, {"test_mode", setting("ads_test_mode")}, {"auto_cache", true}};
    if (!kinds.empty()) options["ad_types"] = kinds;
    // The plug-in keeps the listener, perhaps longer than the adapter lives, so each report first
    // checks that the adapter still exists.
    std::weak_ptr<int> alive = alive_;
    plugin_->start_with_listener(options, [this, alive](const Json& e) {
      if (!alive.expired()) on_adsRequest(e);
    }, true);
  }
  // No load request goes to the plug-in, which fills its cache itself; the two loads differ only
  // in the names handed to answer().
  void load_interstitial(const Json&) override { answer("interstitial", "load_interstitial", "interstitial_load"); }
  void load_rewarded_video(const Json&) override { answer("rewarded", "load_rewarded_video", "rewarded_load"); }
  void load_banner(const Json& hook) override {
    debug("load_banner");
    log("banner_load");
    // A cached banner is shown straight away and the core hears success true; otherwise nothing is
    // requested and it hears false. The dispatch belongs here because show_banner reports nothing
    // itself and is also called on its own.
    const bool cached = cached_query("banner");
    if (cached) show_banner(hook);
    else debug("banner not available - load");
    dispatch("banner_event", Json{{"provider", net_.id}, {"action", "show"}, {"success", cached}});
  }
  void show_banner(const Json& hook) override {
    debug("show_banner");
    // The banner's options name the edge it stands at.
    if (cached_query("banner")) plugin_->show("banner", Json{{"yAlign", utils::text_field(hook, "yAlign", "top")}});
    else debug("banner not available - show");
  }
  void show_interstitial(const Json&) override {
    debug("show_interstitial");
    log("interstitial_show");
    if (cached_query("interstitial")) plugin_->show("interstitial");
    else debug("interstitial not available");
  }
  void show_rewarded_video(const Json&) override {
    debug("show_rewarded_video");
    log("rewarded_show");
    if (cached_query("rewarded")) plugin_->show("rewarded");
    else debug("rewardedVideo not available");
  }
  bool is_rewarded_video_ready(const Json&) override {
    const bool ready = cached_query("rewarded");
    debug(std::string("is_rewarded_video_ready: ") + (ready ? "true" : "false"));
    return ready;
  }

 private:
  // False without a plug-in, so callers may use plugin_ freely after a true.
  bool cached_query(const std::string& kind) const { return plugin_ && plugin_->is_loaded(kind); }
  // Answered before the call returns, from what the plug-in holds now.
  void answer(const std::string& kind, const std::string& op, const std::string& action) {
    debug(op);
    log(action);
    // Dispatches the normalised event directly, without a detour through the status table. For
    // "rewarded" with nothing cached that is a video_event with preload and success false.
    dispatch(kind == "rewarded" ? "video_event" : "interstitial_event",
             Json{{"provider", net_.id}, {"action", "preload"}, {"success", cached_query(kind)}});
  }
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Gives each class a plain function of one common type, so that they can stand side by side in the
// factory's map. The return type is the base pointer for that reason.
template <class T>
std::shared_ptr<NetworkAdapter> made(const Network& n) {
  return std::make_shared<T>(n);
}
}  // namespace

// A number of the hook, also when it is written as text; the fallback otherwise.
double hook_number(const Json& hook, const char* key, double fallback) {
  // "320" gives 320, while "320px" gives the fallback, because the whole text must be consumed.
  // Empty text needs its own test: strtod reads nothing there, yet `end` already points at the
  // terminator.
  auto it = hook.find(key);
  if (it == hook.end()) return fallback;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    const std::string t = *it;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (!t.empty() && end && *end == '\0') return v;
  }
  return fallback;
}

// The hook's banner size name, else the setting's, else "BANNER".
std::string banner_size(const Json& hook) {
  std::string size = utils::text_field(hook, "banner_size");
  if (size.empty()) size = settings::text(game::globals().zerilo_settings, "banner_size");
  return size.empty() ? "BANNER" : size;
}

// Converts the top inset to content units, rounded up so that the inset is fully cleared: 50 at a
// scale of 0.75 is 66.67 and gives 67. Subtracting 1e-9 keeps a rounding error such as
// 88.0000000001 at 88 instead of 89. A scale of zero or less gives 0 and avoids the division;
// "itunes" gets 0 as well.
int safe_area_offset(const std::string& target, double inset_top, double content_scale_y) {
  if (target == "itunes" || content_scale_y <= 0) return 0;
  return static_cast<int>(std::ceil(inset_top / content_scale_y - 1e-9));
}

std::shared_ptr<NetworkAdapter> make_network_adapter(const Network& n) {
  using Maker = std::shared_ptr<NetworkAdapter> (*)(const Network&);
  // The order matters: "admob" first, then whatever make_own_adapter provides, then the classes
  // above. A null from make_own_adapter means the search goes on.
  if (n.id == "admob") return std::make_shared<AdmobAdapter>(n);
  if (auto a = make_own_adapter(n)) return a;
  static const std::map<std::string, Maker> own = {
      {"ironsource", made<Ironsource>}, {"superawesome", made<Superawesome>}, {"appodeal", made<Appodeal>},
      {"chartboost", made<Chartboost>}, {"fyber", made<Fyber>},         {"mytarget", made<Mytarget>},
      {"avocarrot", made<Avocarrot>},   {"onemobile", made<PidNetwork>}, {"smaato", made<PidNetwork>},
      {"startapp", made<PidNetwork>}};
  auto it = own.find(n.id);
  // An id without a class of its own gets the plain adapter, driven by its table entry alone, so a
  // new network needs code here only if it departs from that behaviour.
  return it == own.end() ? std::make_shared<NetworkAdapter>(n) : it->second(n);
}

}  // namespace game::lib_ads_adapters
