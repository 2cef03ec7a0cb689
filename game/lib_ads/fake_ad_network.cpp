#include "game/lib_ads/fake_ad_network.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/ad_plugins.hpp"
#include "engine/native/async.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"

namespace game::fake_ad_network {
namespace {
engine::log::Logger LOG{"FAKE_AD_NETWORK"};

const char* const k_offered[] = {"init", "load_interstitial", "show_interstitial", "load_rewarded_video",
                                 "show_rewarded_video", "is_rewarded_video_ready", "load_banner", "hide_banner",
                                 "destroy_banner", "onSystemEvent"};
}  // namespace

FakeAdNetwork::FakeAdNetwork(const std::string& provider)
    : engine::native::PluginStandIn(*game::globals().rt, lib_ads_utils::stand_in_paths(), "lib_ads_" + provider),
      provider_(provider) {
  check_state({{"initialized", engine::native::Json::value_t::boolean}});
  fills = stand_in_ad_views::fills();
}

FakeAdNetwork::~FakeAdNetwork() = default;

bool FakeAdNetwork::offers(const std::string& operation) const {
  for (const char* op : k_offered)
    if (operation == op) return true;
  return false;
}

void FakeAdNetwork::save_calls() {
  state()["initialized"] = initialized;
  engine::native::save_calls(*this);
}

void FakeAdNetwork::post(const std::string& event, Json payload) {
  payload["provider"] = provider_;
  game::globals().rt->bus().post(event, payload);
}

void FakeAdNetwork::init(const Json& init_params) {
  // The consent flags and the test mode travel with the start, as a network's start takes them.
  record("init", init_params);
  initialized = true;
  save_calls();
}

void FakeAdNetwork::load(const std::string& method, const std::string& event, const Json& hook, bool* loaded_flag) {
  std::weak_ptr<int> alive = alive_;
  const bool bottom = hook.value("yAlign", "") == "bottom";
  const double wait = delay_ms;
  call(method, hook, Json{{"fill", fills}}, [this, alive, event, loaded_flag, method, bottom, wait](const engine::native::StandInAnswer& a) {
    if (alive.expired()) return;
    engine::native::post_after(runtime(), wait, [this, alive, event, loaded_flag, method, bottom, a] {
      if (alive.expired()) return;
      const bool ok = a.ok && a.value.value("fill", true);
      if (loaded_flag) *loaded_flag = ok;
      LOG(provider_ + " " + method + (ok ? ": filled" : ": no fill"));
      if (event == "banner_event") {
        if (ok) views_.draw_banner(bottom);
        post(event, {{"action", "show"}, {"success", ok}});
        return;
      }
      post(event, {{"action", "preload"}, {"success", ok}});
    });
  });
  save_calls();
}

void FakeAdNetwork::load_interstitial(const Json& hook) { load("load_interstitial", "interstitial_event", hook, &interstitial_loaded_); }
void FakeAdNetwork::load_rewarded_video(const Json& hook) { load("load_rewarded_video", "video_event", hook, &video_loaded_); }
void FakeAdNetwork::load_banner(const Json& hook) { load("load_banner", "banner_event", hook, nullptr); }

bool FakeAdNetwork::is_rewarded_video_ready(const Json&) { return video_loaded_; }

void FakeAdNetwork::hide_banner(const Json& hook) {
  record("hide_banner", hook);
  if (views_.banner) views_.banner->is_visible = false;
  save_calls();
}

void FakeAdNetwork::destroy_banner(const Json& hook) {
  record("destroy_banner", hook);
  views_.remove_banner();
  save_calls();
}

void FakeAdNetwork::show_interstitial(const Json& hook) {
  record("show_interstitial", hook);
  save_calls();
  if (!interstitial_loaded_) return;
  interstitial_loaded_ = false;
  if (silent_shows) return;
  show_fullscreen(false);
}

void FakeAdNetwork::show_rewarded_video(const Json& hook) {
  record("show_rewarded_video", hook);
  save_calls();
  if (!video_loaded_) return;
  video_loaded_ = false;
  if (silent_shows) return;
  show_fullscreen(true);
}

// The drawn ad: a screen over the whole window that takes every touch, with a close control.
// A video ends by itself after `video_ms`; closing it before then cancels it.
void FakeAdNetwork::show_fullscreen(bool video) {
  video_is_rewarded_ = video;
  video_playing_ = video;
  std::weak_ptr<int> alive = alive_;
  views_.draw_fullscreen([this, alive] {
    if (!alive.expired()) close_fullscreen();
  });
  engine::native::post_next_frame(runtime(), [this, alive, video] {
    if (!alive.expired()) post(video ? "video_event" : "interstitial_event", {{"action", "displayed"}});
  });
  if (!video) return;
  engine::native::post_after(runtime(), video_ms, [this, alive] {
    if (alive.expired() || !video_playing_) return;
    video_playing_ = false;
    LOG(provider_ + " video played to its end");
    post("video_event", {{"action", "playback_ended"}, {"success", true}});
  });
}

void FakeAdNetwork::close_fullscreen() {
  views_.remove_fullscreen();
  if (video_is_rewarded_) {
    if (video_playing_) {
      video_playing_ = false;
      post("video_event", {{"action", "playback_ended"}, {"success", false}});
    }
    post("video_event", {{"action", "closed"}});
  } else {
    post("interstitial_event", {{"action", "closed"}});
  }
  video_is_rewarded_ = false;
}

void FakeAdNetwork::onSystemEvent(const std::string& type) { record("onSystemEvent", Json{{"type", type}}); }

}  // namespace game::fake_ad_network
