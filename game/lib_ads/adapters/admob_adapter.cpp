/*
 * Drives AdMob ads over either a plug-in or the Windows module, with `windows_` choosing the path.
 * On the plug-in path the overrides mostly add arguments and capability checks around
 * NetworkAdapter's own work; on the Windows path they replace it, because that module has no start
 * call and answers readiness by callback. The two paths share `rewarded_video_preloaded`, which a
 * refresh fills and a Windows rewarded load clears. The settings are read when the adapter is made
 * and again at init and at loads, so they have to be in place before the adapter is constructed.
 */
#include "game/lib_ads/adapters/admob_adapter.hpp"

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
std::string orientation() {
  const std::string o = settings::text(cfg(), "orientation");
  return o.empty() ? "portrait" : o;
}
const char* yes_no(bool on) { return on ? "true" : "false"; }
}  // namespace

// The mediation choice is made here, while the base is being built, which works because
// mediation() is static and reads only the settings. init_args() reads them again, so a change
// between construction and init would send a flag that disagrees with the chosen plug-in.
AdmobAdapter::AdmobAdapter(const Network& n) : NetworkAdapter(n, mediation() ? "admob_mediation" : "") {
  // A missing `banner_sticker` counts as image 2 and leaves the sticker on; an explicit 0 turns it
  // off.
  banner_sticker_image = static_cast<int>(utils::number_field(cfg(), "banner_sticker", 2));
  auto_banner_sticker = banner_sticker_image != 0;
}

bool AdmobAdapter::mediation() {
  return settings::text(cfg(), "targetPlatform") == "play" && setting("admob_mediation");
}

void AdmobAdapter::init(const Json& params) {
  if (!windows_) return NetworkAdapter::init(params);
  // The Windows module needs no start: only the listener.
  debug("init");
  // A repeated init stops here, so the listener is not attached twice.
  if (initialized) return;
  log("init");
  initialized = true;
  listen();
}

Json AdmobAdapter::init_args(const Json& params) const {
  Json a = NetworkAdapter::init_args(params);
  a["mediation"] = mediation();
  return a;
}

void AdmobAdapter::after_init(const Json&) {
  if (!plugin_ || windows_) return;
  // Each optional command is sent only if the plug-in has it, so a plug-in lacking one still
  // starts.
  if (plugin_->has("set_test_devices"))
    if (auto devices = lib_ads_utils::get_test_devices()) plugin_->command("set_test_devices", *devices);
  if (plugin_->has("set_test_mode")) plugin_->command("set_test_mode", Json{{"on", setting("ads_test_mode")}});
  if (plugin_->has("set_auto_banner_sticker")) {
    plugin_->command("set_auto_banner_sticker", Json{{"on", auto_banner_sticker}, {"image", banner_sticker_image}});
    debug(std::string("auto_banner_sticker: ") + yes_no(auto_banner_sticker));
  }
}

Json AdmobAdapter::load_args(const std::string& kind, const Json& hook) const {
  Json a = NetworkAdapter::load_args(kind, hook);
  if (windows_) {
    // The Windows module takes words in fixed places: the mode, the child word (a banner
    // says "no" where the other loads leave it empty) and the families word.
    a["mode"] = setting("ads_test_mode") ? "test" : "production";
    a["child"] = lib_ads_utils::child_directed() ? "child_directed" : kind == "banner" ? "no" : "";
    a["families"] = setting("dff") ? "dff" : "";
    if (kind != "banner") a.erase("yAlign");
    return a;
  }
  // Full-screen kinds go out with the base arguments alone.
  if (kind != "banner" && kind != "native") return a;
  a["test_mode"] = setting("ads_test_mode");
  a["child_directed"] = lib_ads_utils::child_directed();
  a["dff"] = setting("dff");
  a["yAlign"] = utils::text_field(hook, "yAlign", "top");
  a["orientation"] = orientation();
  if (kind == "native") return a;
  auto& g = game::globals();
  const auto& screen = g.rt->screen();
  a["size"] = banner_size(hook);
  // A negative screen origin widens the banner past the content area: with a content width of 320
  // and an origin of -20, the default is 320 + 40 = 360. The hook's `banner_width` takes
  // precedence.
  a["width"] = hook_number(hook, "banner_width", screen.content_width() - 2 * screen.screen_origin_x());
  a["height"] = hook_number(hook, "banner_height", 50);
  a["safe_area"] = safe_area_offset(settings::text(cfg(), "targetPlatform"), g.device.inset_top, screen.image_scale_factor());
  return a;
}

bool AdmobAdapter::load_own(const std::string& kind, const Json&) {
  // A Windows rewarded load forgets the last answer; the module's report sets it again.
  if (windows_ && kind == "rewarded") rewarded_video_preloaded = false;
  // False lets the normal load go on.
  return false;
}

void AdmobAdapter::show_interstitial(const Json& hook) {
  if (!windows_) return NetworkAdapter::show_interstitial(hook);
  debug("show_interstitial");
  log("interstitial_show");
  if (!plugin_) return;
  // The answer may come after the adapter is gone, so the callback tests a weak pointer before
  // touching `this`. The adapter must be owned by a shared_ptr; otherwise the pointer is empty
  // from the start and every answer is dropped.
  std::weak_ptr<NetworkAdapter> self = weak_from_this();
  plugin_->ask_loaded("isLoaded", "interstitial", [this, self](bool loaded) {
    if (self.expired()) return;
    debug(std::string("is loaded: ") + yes_no(loaded));
    if (loaded) plugin_->show("interstitial");
  });
}

bool AdmobAdapter::is_rewarded_video_ready(const Json& hook) {
  // The Windows module answers readiness through a callback the flag keeps.
  if (!windows_) return NetworkAdapter::is_rewarded_video_ready(hook);
  debug(std::string("is_rewarded_video_ready: ") + yes_no(rewarded_video_preloaded));
  return rewarded_video_preloaded;
}

void AdmobAdapter::destroy_banner(const Json& hook) {
  if (windows_) return debug("destroy_banner");  // the Windows module has no such command
  if (plugin_ && !plugin_->has("destroy_banner")) return debug("admob.destroy_banner not implemented");
  NetworkAdapter::destroy_banner(hook);
}

void AdmobAdapter::load_native_ad(const Json& hook) {
  debug("load_native_ad");
  if (!hook_has(hook, "pid")) {
    debug("load_native_ad: the hook has no pid");
    // A missing unit is answered with a failed preload event at once, whereas a back end without
    // native ads, below, leaves only a debug line and no event.
    dispatch("native_ad_event", Json{{"provider", net_.id}, {"action", "preload"}, {"success", false}, {"info", "missing_id"}});
    return;
  }
  log("native_ad_load");
  if (!plugin_ || windows_ || !plugin_->has("load_native_ad")) {
    debug("load_native_ad: no native ads implementation");
    return;
  }
  plugin_->load("native", request_args("native", hook));
}

void AdmobAdapter::show_native_ad() {
  if (!plugin_ || windows_ || !plugin_->has("show_native_ad")) {
    debug("show_native_ad: no native ads implementation");
    return;
  }
  plugin_->show("native");
}

void AdmobAdapter::pause_admob(bool on) {
  debug(std::string("pause_admob ") + yes_no(on));
  if (windows_ && plugin_) plugin_->command(on ? "on_pause" : "on_resume");
}

void AdmobAdapter::destroy_admob() {
  debug("destroy_admob");
  if (windows_ && plugin_) plugin_->command("on_destroy");
}

void AdmobAdapter::is_rewarded_video_ready_check_async() {
  debug("is_rewarded_video_ready_check_async");
  if (!plugin_) return;
  if (!windows_) {
    rewarded_video_preloaded = plugin_->is_loaded("rewarded");
    return;
  }
  // Until the module answers, the flag keeps its old value.
  std::weak_ptr<NetworkAdapter> self = weak_from_this();
  plugin_->ask_loaded("isVideoLoaded", "rewarded", [this, self](bool loaded) {
    if (self.expired()) return;
    debug(std::string("is_rewarded_video_ready_check_native: ") + yes_no(loaded));
    rewarded_video_preloaded = loaded;
  });
}

void AdmobAdapter::onSystemEvent(const std::string& type) {
  NetworkAdapter::onSystemEvent(type);
  if (type == "applicationSuspend") pause_admob(true);
  if (type == "applicationExit") destroy_admob();
  if (type == "applicationResume") {
    // The module is resumed before it is asked about the rewarded video, since an ad may have been
    // lost or loaded while the app was suspended.
    pause_admob(false);
    is_rewarded_video_ready_check_async();
  }
}

}  // namespace game::lib_ads_adapters
