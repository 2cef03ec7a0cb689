/*
 * Starts and steers the ad core. load() makes a Facade that waits a second and then runs init,
 * which checks whether ads may run, prepares the advertising id and goes on to start_mediation.
 * That loads the settings; on_settings_updated applies them, starts the networks one second apart
 * and sets a preload timer for each ad kind. A kind can be served once its timer has fired.
 * Callbacks hold a weak reference to alive_, so that they do nothing after shut_down. The ad
 * loading screen and the banner border are drawn here too.
 */
#include "game/lib_ads/lib_ads_v2.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/native/native.hpp"
#include "game/core/build_info.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_ads_v2_internal.hpp"
#include "game/lib_ads/lib_cmp.hpp"

namespace game::lib_ads_v2 {

using detail::LOG;
using detail::number_of;
using detail::setting_on;

namespace detail {
engine::log::Logger LOG{"LIB_ADS_V2"};

bool setting_on(const std::string& key) {
  const auto& s = game::globals().zerilo_settings;
  auto it = s.find(key);
  return it != s.end() && *it == true;
}

// Takes a JSON number, or text that is a number to its last character: "2.5" gives 2.5, while
// "2.5s", "" and "inf" give none.
std::optional<double> number_of(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  const std::string t = v.get<std::string>();
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (!end || *end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes; "a b&" gives
// "a%20b%26". The unsigned char keeps bytes above 127 from turning negative, which isalnum must
// not be given and which would spoil the index into hex.
std::string percent_encode(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Cuts off the path, then the port: "localhost:8080/list" is compared as "localhost". The
// bracketed form is handled before the cut at ":", since an IPv6 address has colons of its own.
bool is_loopback_host(const std::string& host) {
  std::string h = host.substr(0, host.find('/'));
  if (!h.empty() && h[0] == '[') return h.rfind("[::1]", 0) == 0;
  h = h.substr(0, h.find(':'));
  return h == "localhost" || h == "127.0.0.1";
}

// Plain HTTP needs both the setting and a loopback host; any other pair gives https.
std::string scheme_for(const std::string& host) {
  const std::string mode = settings::text(game::globals().zerilo_settings, "network_mode");
  if (mode == "http://" && is_loopback_host(host)) return mode;
  return "https://";
}

}  // namespace detail

// ---- the build's data ----

Json default_settings_document() {
  // Gives null JSON when the resource cannot be loaded, while provider_config below gives an empty
  // object, which callers can search without a test.
  auto doc = utils::loadTable("data/lib_ads_default_settings.json", utils::Base::resource);
  return doc ? *doc : Json();
}

Json provider_config() {
  auto doc = utils::loadTable("data/lib_ads_config.json", utils::Base::resource);
  return doc && doc->is_object() ? *doc : Json::object();
}

// ---- loading the module ----

Facade::Facade() {
  auto& g = game::globals();
  rt_ = g.rt;
  const auto& s = g.zerilo_settings;
  // A setting that is absent or no number gives the fallback.
  auto num = [&](const char* key, double fallback) {
    auto v = s.find(key);
    auto n = v == s.end() ? std::nullopt : number_of(*v);
    return n ? *n : fallback;
  };
  PRELOAD_AFTER_TIME = {{"banner", num("preload_time_banner", 1)},
                        {"interstitial", num("preload_time_interstitial", 7)},
                        {"video", num("preload_time_video", 5)},
                        {"panel", num("preload_time_panel", 5)}};
  const bool debug = setting_on("debug");
  if (debug) {
    suspension_limit = 600;
    no_fill_pause = 10;
  }
  if (setting_on("ironsource_mediation")) {
    // Set after the values above, so with this mediation preload_time_interstitial and
    // preload_time_video have no effect; banner and panel keep theirs.
    PRELOAD_AFTER_TIME["interstitial"] = 10;
    PRELOAD_AFTER_TIME["video"] = 12;
    preload_delay["video"] = 2;
    end_of_pass_wait = 5;
  }
  // Copied after the mediation's values are in, because on_settings_updated works out the waits
  // from this copy.
  base_preload_after_time_ = PRELOAD_AFTER_TIME;
  change_scene_max_counter = num("change_scene_max_counter", 7);
  banner_border_offset = settings::text(s, "orientation") == "landscape" ? -8 : 0;
  simulated_mode = debug && setting_on("force_simulated_ads");
  if (simulated_mode && !TOLVY_DEVTOOLS) {
    LOG.always("force_simulated_ads: this build has no developer tools: the networks stay real");
    simulated_mode = false;
  }
  provider_mode = s.contains("ads_provider_mode") && s["ads_provider_mode"].is_string()
                      ? s["ads_provider_mode"].get<std::string>()
                      : "";
  banners_disabled = setting_on("banners_disabled");
  show_rewarded = setting_on("force_show_rewarded");
  banner_border_enabled = setting_on("banner_border");
  // Needed before a network starts: start_provider reads the consent flags through state(), which
  // does not load them itself.
  lib_ads_utils::load();
  if (provider_mode == "fyber") {
    provider_set = {{"fyber", "lib_ads.lib_ads_fyber"}, {"admob", "lib_ads.lib_ads_admob"}};
  } else if (provider_mode == "appodeal") {
    provider_set = {{"appodeal", "lib_ads.lib_ads_appodeal"}, {"chartboost", "lib_ads.lib_ads_chartboost"}};
  } else if (provider_mode == "config") {
    // Takes the networks of this store whose value is exactly true: {"play": {"admob": true,
    // "vungle": false}} in a play build gives "admob" alone. A store without an entry leaves
    // provider_set empty.
    const Json config = provider_config();
    const std::string store = settings::text(s, "targetPlatform");
    if (auto it = config.find(store); it != config.end() && it->is_object())
      for (auto& [p, on] : it->items())
        if (on == true) provider_set[p] = "lib_ads.lib_ads_" + p;
  }
}

Facade::~Facade() {
  *alive_ = 1;
  if (ad_loading_screen) ad_loading_screen->remove_self();
  if (banner_bg) banner_bg->remove_self();
}

void Facade::shut_down() {
  // Everything under way ends here, while the game's globals and its HTTP client still
  // stand: the owners of pending requests and views cancel and remove them as they go.
  cancel_all_timers();
  remove_event_listeners();
  if (rt_ && app_listener_) rt_->remove_app_listener(app_listener_);
  app_listener_ = 0;
  if (settings_request_ && settings_client_) settings_client_->cancel(settings_request_);
  settings_request_ = 0;
  adapters.clear();
  // init_providers passes over a network marked as started, so a mark left behind would keep it
  // from starting again.
  for (auto& [p, record] : providers_data.items())
    if (record.is_object()) record["initialized"] = false;
  if (ad_loading_screen) ad_loading_screen->remove_self();
  ad_loading_screen.reset();
  if (banner_bg) banner_bg->remove_self();
  banner_bg.reset();
  banner_on_screen = false;
  initialized = false;
  alive_ = std::make_shared<int>(0);  // callbacks made until now do nothing
}

// Device time in whole seconds, or 0 without a runtime.
double Facade::now() const { return rt_ ? std::floor(rt_->device_clock().seconds()) : 0; }

// Runs fn after ms unless the facade has been shut down or destroyed by then. With a slot the
// caller gets the id and can cancel this one timer; without one the id goes into other_timers_,
// which cancel_all_timers clears as a whole. The slot is written before the call returns and not
// kept.
void Facade::after(double ms, std::function<void()> fn, engine::TimerId* slot) {
  if (!rt_) return;
  std::weak_ptr<int> alive = alive_;
  const auto id = rt_->timers().after(ms, [alive, fn = std::move(fn)](const engine::TimerEvent&) {
    if (!alive.expired()) fn();
  });
  if (slot) *slot = id;
  else other_timers_.push_back(id);
}

void Facade::cancel_all_timers() {
  if (!rt_) return;
  auto& t = rt_->timers();
  if (autoinit_timer_) t.cancel(autoinit_timer_);
  autoinit_timer_ = 0;
  for (auto& [k, id] : provider_init_timers_) t.cancel(id);
  provider_init_timers_.clear();
  for (auto& [k, id] : preload_timers_) t.cancel(id);
  preload_timers_.clear();
  preload_recorded_.clear();
  for (auto id : other_timers_) t.cancel(id);
  other_timers_.clear();
}

void Facade::start_autoinit() {
  if (!rt_) return;
  // The listener for app events is added together with init, so system events before that moment
  // do not reach the facade. An earlier listener is removed first, or each event would be handled
  // twice.
  after(1000, [this] {
    autoinit_timer_ = 0;
    if (app_listener_) rt_->remove_app_listener(app_listener_);
    std::weak_ptr<int> alive = alive_;
    app_listener_ = rt_->on_app_event([this, alive](engine::AppEvent e) {
      if (!alive.expired()) on_system_event(e);
    });
    init();
  }, &autoinit_timer_);
}

std::shared_ptr<Facade> load() {
  LOG("ad core loaded");
  auto f = std::make_shared<Facade>();
  // Set before the start, since ad_unit_enabled answers true for kinds not switched off as long as
  // the facade is not live.
  f->live = true;
  f->start_autoinit();
  return f;
}

// ---- start-up ----

namespace {
void send_core_event(const Json& e) {
  if (auto* rt = game::globals().rt) rt->bus().post("lib_ads_v2_event", Json(e));
}
}  // namespace

// Each refusal sends an event with its reason. These checks come before the test of initialized,
// so a repeated call in a build without ads reports again, while one on a running core does
// nothing. With showAds off, show_rewarded alone is enough to go on, and ad_unit_enabled then
// admits just the video.
void Facade::init() {
  const bool ads = setting_on("showAds");
  if (!ads && !show_rewarded) {
    send_core_event({{"phase", "init"}, {"result", "ads_disabled"}, {"info", "ads_disabled"}});
    return;
  }
  if (game::globals().device.simulator && !simulated_mode && !skip_simulator_check) {
    engine::log::always("LIB_ADS_V2", "WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ...");
    send_core_event({{"phase", "init"}, {"result", "ads_disabled"}, {"info", "is_simulator"}});
    return;
  }
  if (provider_mode.empty()) {
    send_core_event({{"phase", "init"}, {"result", "ads_disabled"}, {"info", "no_provider_mode"}});
    return;
  }
  if (initialized) return;
  // Set before the steps that may wait for an answer, so that a second init in the meantime
  // returns above instead of starting the mediation twice.
  initialized = true;
  send_core_event({{"phase", "pre_init"}});
  audio_fix(false);
  apply_adid_step();
  // The ad-quality plug-in starts before the networks when the build uses it.
  if (setting_on("ironsource_adquality") && !game::globals().device.simulator && setting_on("vantorEnterprise")) {
    if (!adquality_) adquality_ = std::make_unique<engine::native::AdQualityStandIn>(*rt_, lib_ads_utils::stand_in_paths());
    adquality_->set_debug_mode(setting_on("debug"));
    if (!adquality_->is_initialized()) {
      std::weak_ptr<int> alive = alive_;
      const std::string key = settings::text(game::globals().zerilo_settings, "ironsource_adquality_app_key");
      // On this path the mediation starts from the callback, hence the return; a plug-in that is
      // already initialized falls through to the direct start below.
      adquality_->init(key, setting_on("debug") ? "VERBOSE" : "", [this, alive](const Json&) {
        if (!alive.expired()) start_mediation();
      });
      return;
    }
  }
  start_mediation();
}

void Facade::apply_adid_step() {
  auto& g = game::globals();
  // The stored id is deleted once, and the session remembers it across runs. In that run load_adid
  // then finds no file and a new id is made below; later runs keep the one they find.
  if (!utils::is_true(g.session, "adid_removed")) {
    lib_ads_utils::delete_adid();
    g.session["adid_removed"] = true;
    utils::saveSession();
  }
  if (lib_ads_utils::load_adid()) return;
  const auto& s = g.zerilo_settings;
  if (!setting_on("vantorEnterprise") || g.device.simulator || s.contains("nativeutils_disabled")) return;
  if (!nativeutils_) {
    nativeutils_ = std::make_unique<engine::native::NativeUtilsStandIn>(*rt_, lib_ads_utils::stand_in_paths());
    nativeutils_->set_debug_mode(setting_on("debug"));
  }
  if (auto id = nativeutils_->get_random_UUID(); !id.empty()) lib_ads_utils::save_adid(id, true);
}

engine::native::NativeUtilsStandIn& Facade::native_utils() {
  if (!nativeutils_) nativeutils_ = std::make_unique<engine::native::NativeUtilsStandIn>(*rt_, lib_ads_utils::stand_in_paths());
  return *nativeutils_;
}

void Facade::start_mediation() {
  xp_position_counter = 0;
  last_suspended = global_last_ad_shown = now();
  cancel_all_timers();
  // With no set at all, can_serve is false for every kind and a preload timer that fires does
  // nothing. on_settings_updated puts an empty set here, and the timers fill it.
  can_serve_ads.reset();
  load_data_file();
  load_settings();
  // Without an update that is due, or without an address to ask, the settings loaded above are
  // applied at once.
  if (should_update_settings() && settings_request_url()) get_remote_settings();
  else on_settings_updated();
}

void Facade::remove_event_listeners() {
  if (!rt_) return;
  for (auto& [name, id] : listeners_) rt_->bus().remove(id);
  listeners_.clear();
}

void Facade::add_event_listeners() {
  // Starting from none means that applying a document again does not register a handler twice.
  // Kinds the road map lacks get no listener.
  remove_event_listeners();
  if (!rt_) return;
  std::weak_ptr<int> alive = alive_;
  auto add = [&](const std::string& kind, const std::string& event, void (Facade::*fn)(const Json&)) {
    if (!map_of(kind)) return;
    listeners_[event] = rt_->bus().add(event, [this, alive, fn](Json& e) {
      if (!alive.expired()) (this->*fn)(e);
    });
  };
  add("banner", "banner_event", &Facade::on_banner_event);
  add("interstitial", "interstitial_event", &Facade::on_interstitial_event);
  add("video", "video_event", &Facade::on_video_event);
  add("panel", "panel_event", &Facade::on_panel_event);
}

void Facade::on_settings_updated() {
  // Without a valid document the core stops here: no network is started, no timer is set and no
  // "initialized" event is sent.
  if (settings.is_null() || !validate_settings(settings)) return;
  const auto tba = settings.contains("tba") ? number_of(settings["tba"]) : std::nullopt;
  // A "tba" of "90" gives 90; 0, a negative value or none gives 60. The build's time_between_ads,
  // if positive, then takes precedence over both.
  MIN_TIME_BETWEEN_ADS = tba && *tba > 0 ? *tba : 60;
  const auto& s = game::globals().zerilo_settings;
  if (s.contains("time_between_ads")) set_min_time_between_ads(s["time_between_ads"]);
  parse_settings();
  add_event_listeners();
  // Has to follow add_event_listeners, which empties listeners_ and with it the window_resized
  // entry that showing the border adds again.
  if (auto* m = map_of("banner"); m && !(*m)["hooks"].empty()) show_banner_border(true, (*m)["hooks"][0]);
  if (setting_on("showAds") || show_rewarded) {
    // The networks' stagger is added to the starting values, so a second application
    // of a document waits as long as the first.
    stagger_s_ = init_providers() / 1000;
    for (auto& [kind, t] : PRELOAD_AFTER_TIME) t = base_preload_after_time_[kind] + stagger_s_;
  }
  // An empty set, unlike none, lets the timers set on the next line add their kind when they fire.
  can_serve_ads = std::set<std::string>{};
  for (const auto& kind : ad_kinds()) set_preload_timer(kind, PRELOAD_AFTER_TIME[kind]);
  send_core_event({{"phase", "init"}, {"result", "initialized"}});
}

double Facade::init_providers() {
  // Starts still pending are cancelled and queued anew, so the function can be called again, as it
  // is when the consent answer comes; networks already started are passed over below.
  if (rt_)
    for (auto& [p, id] : provider_init_timers_) rt_->timers().cancel(id);
  provider_init_timers_.clear();
  std::vector<std::string> order;
  for (auto& [p, rec] : providers_data.items()) {
    if (rec.value("initialized", false)) continue;
    auto a = adapters.find(p);
    if (a == adapters.end() || !a->second || !rec.contains("init_params") || !a->second->offers("init")) continue;
    order.push_back(p);
  }
  // The networks start only once the consent manager has answered, with its answer.
  std::weak_ptr<int> alive = alive_;
  const bool waiting = !lib_cmp::when_answered([this, alive] {
    if (!alive.expired()) init_providers();
  });
  double last = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    last = double(k) * 1000;
    // No timer is set while the answer is awaited, but the loop still works out the last start, so
    // the preload waits include the stagger either way.
    if (waiting) continue;
    const std::string p = order[k];
    after(last, [this, p] {
      provider_init_timers_.erase(p);
      start_provider(p);
    }, &provider_init_timers_[p]);
  }
  return last;
}

void Facade::start_provider(const std::string& p) {
  auto a = adapters.find(p);
  if (a == adapters.end() || !a->second || !providers_data.contains(p)) return;
  // A copy, so the flags added here do not end up in providers_data and are read afresh at the
  // next start.
  Json params = providers_data[p]["init_params"];
  const auto& utils_state = lib_ads_utils::state();
  params["gdpr_request"] = utils_state.gdpr_request;
  params["gdpr_consent"] = utils_state.gdpr_consent;
  params["child_directed"] = lib_ads_utils::child_directed();
  params["test_mode"] = setting_on("ads_test_mode");
  a->second->init(params);
  // Says that init was called, not that the network reported success; provider_ready relies on
  // this mark.
  providers_data[p]["initialized"] = true;
}

// Replaces the timer of a kind. Without a number of seconds, or for a kind that is switched off,
// it merely cancels the old one.
void Facade::set_preload_timer(const std::string& kind, std::optional<double> seconds) {
  if (auto it = preload_timers_.find(kind); it != preload_timers_.end()) {
    if (rt_) rt_->timers().cancel(it->second);
    preload_timers_.erase(it);
    preload_recorded_.erase(kind);
  }
  if (!ad_unit_enabled(kind) || !seconds || !rt_) return;
  preload_recorded_[kind] = true;
  after(*seconds * 1000, [this, kind] {
    // Checked again when the timer fires, because the road map or the state of the core may have
    // changed during the wait.
    auto* m = map_of(kind);
    if (!initialized || !m || (*m)["hooks"].empty() || !can_serve_ads) return;
    can_serve_ads->insert(kind);
    if (kind == "interstitial") preload_interstitial();
    else if (kind == "panel") preload_panel();
    else if (kind == "video") preload_video();
    else if (kind == "banner") show_banner(false, true);
  }, &preload_timers_[kind]);
}

// Tells that a timer was set for the kind, not that it is still running: the mark stays after it
// has fired, until the timer is replaced or all timers are cancelled.
bool Facade::preload_timer_recorded(const std::string& kind) const {
  auto it = preload_recorded_.find(kind);
  return it != preload_recorded_.end() && it->second;
}

void Facade::set_min_time_between_ads(const Json& value) {
  if (auto n = number_of(value); n && *n > 0) MIN_TIME_BETWEEN_ADS = *n;
}

void Facade::restart_ads() {
  cancel_all_timers();
  // Banner and panel are hidden while the adapters still exist. The marks are cleared before init
  // is called, which would otherwise return at once.
  hide_banner(true);
  hide_panel();
  initialized = false;
  for (auto& [p, rec] : providers_data.items()) rec["initialized"] = false;
  adapters.clear();
  init();
}

// The first rule that applies decides: the override, then the kinds switched off, then a facade
// that is not live (true). For a live one the settings must allow the kind and the road map must
// hold at least one hook for it.
bool Facade::ad_unit_enabled(const std::string& kind) const {
  if (overrides.ad_unit_enabled) return overrides.ad_unit_enabled(kind);
  if (std::find(units_off.begin(), units_off.end(), kind) != units_off.end()) return false;
  if (!live) return true;
  const bool on = setting_on("showAds") || (show_rewarded && kind == "video");
  auto it = road_map.find(kind);
  return on && it != road_map.end() && (*it)["hooks"].is_array() && !(*it)["hooks"].empty();
}

bool Facade::can_serve(const std::string& kind) const {
  return initialized && ad_unit_enabled(kind) && can_serve_ads && can_serve_ads->count(kind);
}

bool Facade::provider_ready(const std::string& p) const {
  auto it = providers_data.find(p);
  auto a = adapters.find(p);
  return it != providers_data.end() && a != adapters.end() && a->second && it->value("initialized", false);
}

Json* Facade::map_of(const std::string& kind) {
  auto it = road_map.find(kind);
  return it == road_map.end() ? nullptr : &*it;
}

Json* Facade::hook_at(const std::string& kind, int position) {
  auto* m = map_of(kind);
  // Positions count from 1: with three hooks, 1 to 3 give a hook, while 0 and 4 give null. The
  // pointer leads into road_map and must not be kept across a change of it.
  if (!m || position < 1) return nullptr;
  auto& hooks = (*m)["hooks"];
  if (!hooks.is_array() || position > int(hooks.size())) return nullptr;
  return &hooks[std::size_t(position - 1)];
}

void Facade::audio_fix(bool force) {
  const auto& s = game::globals().zerilo_settings;
  bool apply = force;
  if (!force) {
    // A boolean in the settings decides either way; without one the fix is for iTunes builds that
    // use ironsource.
    if (s.contains("lib_ads_apply_audio_fix") && s["lib_ads_apply_audio_fix"].is_boolean())
      apply = s["lib_ads_apply_audio_fix"].get<bool>();
    else
      apply = settings::text(s, "targetPlatform") == "itunes" && provider_set.count("ironsource");
  }
  // The desktop's audio has no session mix mode to set.
  if (apply) LOG("audio fix: no audio-session properties here");
}

// ---- the ad loading screen ----

namespace {
// A black screen over everything between an ad request and the ad; it takes every touch,
// can be closed by a touch after 500 ms and closes itself after 2000 ms or when the ad ends.
class AdLoadingScreen : public engine::display::Group {
 public:
  ~AdLoadingScreen() override { close(); }
  void open(engine::Runtime& rt, std::function<void()> on_closed) {
    rt_ = &rt;
    on_closed_ = std::move(on_closed);
    const auto& screen = rt.screen();
    auto back = std::make_shared<engine::display::Rect>(screen.actual_content_width(), screen.actual_content_height());
    back->name = "ad_loading_screen_back";
    back->fill = {0, 0, 0, 1};
    x = screen.content_width() / 2;
    y = screen.content_height() / 2;
    std::weak_ptr<int> alive = alive_;
    back->add_touch_listener([this, alive](const engine::TouchEvent& e) {
      if (!alive.expired() && can_close && e.phase == engine::TouchPhase::began) close();
      return true;
    });
    insert(back);
    add_touch_ = rt.timers().after(500, [this, alive](const engine::TimerEvent&) {
      if (!alive.expired()) can_close = true;
    });
    auto_close_ = rt.timers().after(2000, [this, alive](const engine::TimerEvent&) {
      if (!alive.expired()) close();
    });
    l1_ = rt.bus().add("interstitialClose", [this, alive](Json&) {
      if (!alive.expired()) close();
    });
    l2_ = rt.bus().add("rewarded_video_event", [this, alive](Json& e) {
      if (!alive.expired() && e.value("action", "") == "playback_ended") close();
    });
  }
  // rt_ doubles as the mark of an open screen. It is cleared first, so a further call, from the
  // destructor for instance, returns at once instead of cancelling and reporting a second time.
  void close() {
    if (!rt_) return;
    auto* rt = rt_;
    rt_ = nullptr;
    rt->timers().cancel(add_touch_);
    rt->timers().cancel(auto_close_);
    rt->bus().remove(l1_);
    rt->bus().remove(l2_);
    *alive_ = 1;
    alive_ = std::make_shared<int>(0);
    remove_self();
    // Moved into a local because the callback drops the facade's reference, which may be the last
    // one to this screen.
    if (auto fn = std::move(on_closed_)) fn();
  }
  bool can_close = false;

 private:
  engine::Runtime* rt_ = nullptr;
  engine::TimerId add_touch_ = 0, auto_close_ = 0;
  engine::ListenerId l1_ = 0, l2_ = 0;
  std::function<void()> on_closed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
}  // namespace

void Facade::show_ad_loading_screen(bool on, bool force) {
  if (!setting_on("show_ad_loading_screen") && !force) return;
  // A screen already up is closed first, even when a new one is wanted, so two do not stand at
  // once. Without the setting or force the function has returned before this, and a screen that is
  // up stays.
  if (auto current = std::dynamic_pointer_cast<AdLoadingScreen>(ad_loading_screen)) current->close();
  ad_loading_screen.reset();
  auto& g = game::globals();
  if (!on || !g.stage || !rt_) return;
  auto screen = std::make_shared<AdLoadingScreen>();
  screen->name = "ad_loading_screen";
  g.stage->insert(screen);
  ad_loading_screen = screen;
  std::weak_ptr<int> alive = alive_;
  screen->open(*rt_, [this, alive] {
    if (!alive.expired()) ad_loading_screen.reset();
  });
}

// ---- the banner border ----

void Facade::show_banner_border(bool on, const Json& hook, bool remove) {
  if (!banner_border_enabled || banners_disabled) return;
  auto& g = game::globals();
  // A request to show that fails one of these tests falls through to the hiding below, so
  // keep_banner_hidden also takes away a border that is already up.
  if (on && ad_unit_enabled("banner") && !keep_banner_hidden && g.stage && rt_) {
    if (!banner_bg) {
      auto made = lib_object::add_image(Json{{"image", "lib_ads/lib_ads_banner.png"}, {"width", 570}, {"height", 60}});
      if (!made.object) return;
      banner_bg = made.object;
      banner_bg->name = "banner_border";
      banner_bg->anchor_y = 0;
      banner_bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
      g.stage->insert(banner_bg);
    }
    // A band that comes, goes or changes later (a banner loading late, a resized window)
    // takes the border with it.
    border_hook_ = hook;
    // Registered once, as each resize calls this method again. It works with border_hook_, since
    // the hook passed in belongs to the caller.
    if (!listeners_.count("window_resized")) {
      std::weak_ptr<int> alive = alive_;
      listeners_["window_resized"] = rt_->bus().add("window_resized", [this, alive](Json&) {
        if (!alive.expired() && banner_bg && banner_bg->is_visible) show_banner_border(true, border_hook_);
      });
    }
    const bool bottom = hook.is_object() && hook.value("yAlign", "") == "bottom";
    // The picture is placed by one edge; half a turn at the bottom makes it reach up into the
    // screen instead of down. With the landscape offset of -8 that edge lies 8 units outside, at
    // top - 8 or bottom + 8.
    banner_bg->rotation = bottom ? 180 : 0;
    banner_bg->x = rt_->screen().content_width() / 2;
    // Its outer edge on the window's edge of the band the banner stands in, else on the
    // visible screen's edge.
    const auto band = lib_overlay::band();
    if (band.shown) {
      if (auto* layer = lib_overlay::band_layer(); layer && banner_bg->parent() != layer) {
        banner_bg->remove_self();
        layer->insert(0, banner_bg);
      }
      banner_bg->y = band.top ? band.y_top + banner_border_offset : band.y_bottom - banner_border_offset;
    } else {
      const auto v = lib_overlay::visible_area();
      banner_bg->y = bottom ? v.bottom - banner_border_offset : v.top + banner_border_offset;
    }
    banner_bg->is_visible = true;
    return;
  }
  if (!banner_bg) return;
  banner_bg->is_visible = false;
  // Hiding keeps the object for the next showing; with remove it is dropped and would be built
  // again.
  if (remove) {
    banner_bg->remove_self();
    banner_bg.reset();
  }
}

#if TOLVY_DEVTOOLS
void Facade::set_debug_params(const Json& p) {
  if (!setting_on("debug") || !p.is_object()) return;
  if (p.contains("download_settings_url") && p["download_settings_url"].is_string())
    download_settings_url = p["download_settings_url"];
  if (p.contains("get_remote_settings_disabled")) get_remote_settings_disabled = p["get_remote_settings_disabled"] == true;
  if (p.contains("skip_simulator_check")) skip_simulator_check = p["skip_simulator_check"] == true;
  // A value that is no number leaves the target as it was.
  auto set_num = [&](const char* key, double& target) {
    if (auto it = p.find(key); it != p.end())
      if (auto n = number_of(*it)) target = *n;
  };
  set_num("interstitial_preload_after_time", PRELOAD_AFTER_TIME["interstitial"]);
  set_num("video_preload_after_time", PRELOAD_AFTER_TIME["video"]);
  set_num("min_time_between_ads", MIN_TIME_BETWEEN_ADS);
  set_num("change_scene_max_counter", change_scene_max_counter);
  set_num("interstitial_preload_delay", preload_delay["interstitial"]);
  set_num("video_preload_delay", preload_delay["video"]);
  // on_settings_updated works out the waits from the base values, so without this copy the next
  // document applied would undo the two debug waits.
  base_preload_after_time_["interstitial"] = PRELOAD_AFTER_TIME["interstitial"];
  base_preload_after_time_["video"] = PRELOAD_AFTER_TIME["video"];
}
#endif

}  // namespace game::lib_ads_v2
