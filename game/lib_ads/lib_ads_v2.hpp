#pragma once
// The ad core: one waterfall of ad networks per ad kind ("banner", "interstitial", "video"
// for rewarded videos, "panel"), built from the ad settings document (downloaded from the
// ad server and cached, else the built-in one), with preloading, pacing and caps. The game
// reaches it through the global `lib_ads`; answers come back as the global events
// `rewarded_video_event` and `interstitialClose`.
//
// `load()` makes the core the game runs: it starts itself 1000 ms later. A facade made bare,
// as tests of the callers make it, starts nothing and answers only from the scripted lists
// below (`ready_videos`, `loaded`, ...), the way those tests drive an ad.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/native/ad_plugins.hpp"
#include "engine/native/http.hpp"
#include "game/core/globals.hpp"
#include "game/lib_ads/ad_provider.hpp"

namespace game::lib_ads_v2 {

// The ad kinds, in the order their preload timers are set.
inline const std::vector<std::string>& ad_kinds() {
  static const std::vector<std::string> k{"banner", "interstitial", "video", "panel"};
  return k;
}

struct VideoReadiness {
  bool ready = false;
  std::string reason = "unknown";
};

class Facade : public game::AdFacade {
 public:
  Facade();
  ~Facade() override;
  Facade(const Facade&) = delete;
  Facade& operator=(const Facade&) = delete;

  // ---- what the game's callers use ----
  bool is_banner_shown() const override { return banner_shown; }
  bool show_interstitial(const std::string& hook_name, bool force) override;
  bool show_interstitial(const std::string& hook_name, bool force, bool no_panel_next, bool check_only);
  bool check_will_show_interstitial(const std::string& hook_name) override;
  void set_min_time_between_ads(const game::Json& value) override;
  bool is_video_ready(const std::string& hook_name) override;
  bool check_is_video_ready(const std::string& hook_name) override;
  VideoReadiness video_readiness(const std::string& hook_name, bool check_only);
  std::string video_not_ready_reason(const std::string& hook_name) override;
  void show_video(const std::string& hook_name) override;
  bool ad_unit_enabled(const std::string& kind) const;
  // The native utilities' stand-in, made on first use.
  engine::native::NativeUtilsStandIn& native_utils();

  // ---- start-up and lifecycle ----
  // The load step: the auto-start timer (1000 ms), after which the system-event listener is
  // added and `init` runs.
  void start_autoinit();
  void init();
  void on_settings_updated();
  // Schedules the networks' starts one second apart; answers the last delay in ms.
  double init_providers();
  // Seconds; none cancels the kind's timer without arming a new one.
  void set_preload_timer(const std::string& kind, std::optional<double> seconds);
  bool preload_timer_recorded(const std::string& kind) const;
  void restart_ads();
  void shut_down() override;
  void audio_fix(bool force = false);
  void show_ad_loading_screen(bool on, bool force = false);
  void show_banner_border(bool on, const game::Json& hook = {}, bool remove = false);
#if TOLVY_DEVTOOLS
  // A developer's values laid over the core's (in builds with the setting `debug` on).
  void set_debug_params(const game::Json& params);
  // The developer's column of ad buttons at (x, y); no screen of the game opens it.
  std::shared_ptr<engine::display::Group> test(double x, double y);
#endif
  void set_xp_counted_mode(bool on) { xp_counted_mode = on; }
  bool get_xp_counted_mode() const { return xp_counted_mode; }
  void set_ads_displayed_logging(bool on) { ads_displayed_logging = on; }
  bool get_ads_displayed_logging() const { return ads_displayed_logging; }
  bool can_serve(const std::string& kind) const;
  bool provider_ready(const std::string& provider) const;

  // ---- the settings document and the data file ----
  bool load_settings();
  bool validate_settings(game::Json& document) const;
  double get_settings_version();
  bool should_update_settings();
  // The request's address, or none when no host is set.
  std::optional<std::string> settings_request_url() const;
  void get_remote_settings();
  void on_settings_downloaded(const engine::native::HttpEvent& e);
  void parse_settings();
  void reset_roadmap(const std::string& kind);
  void load_data_file();
  void save_data_file();
  void set_data(const std::string& key, const game::Json& value, const std::string& category = {});
  game::Json get_data(const std::string& key, const std::string& category = {}) const;

  // ---- banners, interstitials, videos, panels ----
  // False when refused, none otherwise.
  std::optional<bool> show_banner(bool next = false, bool keep_state = false) override;
  void hide_banner(bool destroy = false, bool keep_state = false) override;
  // From a network's banner shown until the next hide: at the edge the hook names, as high
  // as the banner reported (50 until it does), its border included.
  std::optional<BannerStrip> banner_strip() const override;
  // Whether the banner stands at the lower edge: the shown banner's hook, else the banner road
  // map's current (or first) hook, asks for "bottom".
  bool banner_edge_bottom();
  void show_admob_banner(bool on);
  bool preload_interstitial();
  bool is_interstitial_available();
  std::optional<bool> change_scene(const std::string& hook_name);
  bool preload_video();
  bool preload_panel(bool next = false);
  bool show_panel(bool hide = false, bool keep_state = false);
  void hide_panel(bool keep_state = false);

  // ---- the networks' answers ----
  void on_banner_event(const game::Json& e);
  void on_interstitial_event(const game::Json& e);
  void on_video_event(const game::Json& e);
  void on_panel_event(const game::Json& e);
  void on_system_event(engine::AppEvent e);
  void on_ios_ads_event(const game::Json& e);

  // ---- constants and tuning ----
  double MIN_TIME_BETWEEN_ADS = 60;
  std::map<std::string, double> PRELOAD_AFTER_TIME;  // seconds by kind
  std::map<std::string, double> preload_delay{{"interstitial", 1}, {"video", 0.1}};
  double suspension_limit = 3600, no_fill_pause = 60, end_of_pass_wait = 45;
  double change_scene_max_counter = 7;
  double banner_border_offset = 0;
  // A show the network never reports gives the screen back after this long (seconds).
  double lost_show_timeout = 60;
  bool xp_counted_mode = true, ads_displayed_logging = true;
  int xp_position_counter = 0;
  bool simulated_mode = false, get_remote_settings_disabled = false, skip_simulator_check = false;
  std::string download_settings_url;  // a debug address of the settings endpoint

  // ---- the facade's fields ----
  game::Json data = game::Json::object();
  game::Json settings;  // the current document (null when none)
  game::Json providers_data = game::Json::object();
  game::Json road_map = game::Json::object();
  std::set<std::string> hook_names;
  bool is_eu = false, interstitials_disabled = true;
  std::string provider_mode;
  std::map<std::string, std::string> provider_set;  // provider id -> adapter module
  bool banners_disabled = false, show_rewarded = false, banner_border_enabled = false;
  bool auto_load_video = true, keep_panel_hidden = true, initialized = false;
  std::optional<std::set<std::string>> can_serve_ads;
  std::shared_ptr<engine::display::Node> ad_loading_screen, banner_bg;
  double last_suspended = 0, global_last_ad_shown = 0;
  bool first_open_checked_banner = false, first_open_checked_interstitial = false;
  bool was_tried_before = false;
  std::optional<bool> xp_backfill_mode;
  double change_scene_counter = 0;
  bool panel_disabled_on_next_show = false;
  std::string last_video_hookname;
  double last_video_shown_time = 0;
  bool rewarded_video_success = false;
  bool fullscreen_adverisment_mode = false;
  std::string fullscreen_adverisment_type;  // "interstitial", "rewarded" or empty
  bool banner_shown = false;                 // what the banner policy last showed
  bool banner_on_screen = false;             // a network showed a banner; no hide since
  bool banner_at_bottom = false;             // that banner's hook asked for the lower edge
  // The adapters by provider id, as the provider records hold them.
  std::map<std::string, std::shared_ptr<ad_provider::AdProvider>> adapters;
  // The HTTP client of the settings request (default: the game's own).
  engine::native::Http* http = nullptr;

  // ---- scripted answers of a bare facade (tests of the callers) ----
  std::vector<std::string> ready_videos, video_loads, videos_shown;
  std::vector<std::string> loaded, requests;  // interstitial placements loaded / asked for
  std::vector<std::string> units_off;
  bool interstitials_on = true;
  bool video_success = true;
  bool hold_video_results = false;

  // True once load() (or a test) made it the running core.
  bool live = false;

  // Answers a developer tool may lay over the core's own while it runs (empty: the core's
  // own answer).
  struct Overrides {
    std::function<bool(const std::string& placement)> is_video_ready;
    std::function<bool(const std::string& kind)> ad_unit_enabled;
    std::function<void(const std::string& placement)> show_video;
  };
  Overrides overrides;

 private:
  double now() const;
  game::Json* hook_at(const std::string& kind, int position);
  game::Json* map_of(const std::string& kind);
  void cancel_all_timers();
  void add_event_listeners();
  void remove_event_listeners();
  void start_mediation();
  void apply_adid_step();
  void after_adquality();
  void start_provider(const std::string& provider);
  bool should_show(game::Json& hook, bool check_only);
  void mark_shown(game::Json& map, game::Json& hook);
  void count_milestone();
  void set_fullscreen(const std::string& type);
  void clear_fullscreen();
  void pause_audio();
  void resume_audio();
  void send_video_end(bool success);
  bool scripted_video(const std::string& hook_name) const;
  void after(double ms, std::function<void()> fn, engine::TimerId* slot = nullptr);

  engine::Runtime* rt_ = nullptr;
  std::map<std::string, engine::TimerId> preload_timers_;
  std::map<std::string, bool> preload_recorded_;
  std::map<std::string, engine::TimerId> provider_init_timers_;
  engine::TimerId autoinit_timer_ = 0, lost_show_timer_ = 0;
  std::vector<engine::TimerId> other_timers_;
  std::map<std::string, engine::ListenerId> listeners_;
  game::Json border_hook_;  // the hook the banner border was last shown for
  std::uint64_t app_listener_ = 0;
  // The settings request under way and its client, cancelled at the game's end.
  engine::native::HttpRequestId settings_request_ = 0;
  engine::native::Http* settings_client_ = nullptr;
  double stagger_s_ = 0;
  std::map<std::string, double> base_preload_after_time_;
  bool video_answered_ = true;  // the shown video has had its one "playback_ended"
  std::unique_ptr<engine::native::AdQualityStandIn> adquality_;
  std::unique_ptr<engine::native::NativeUtilsStandIn> nativeutils_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Makes the running core; it starts itself 1000 ms later.
std::shared_ptr<Facade> load();

// The built-in settings document and the provider table of the build.
game::Json default_settings_document();
game::Json provider_config();

}  // namespace game::lib_ads_v2
