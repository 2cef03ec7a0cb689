/*
 * Plays the part of an ad network: loads are answered later with a fill or a failure, and results
 * go out as banner_event, interstitial_event or video_event with the provider's name added. A
 * filled load sets a flag that the matching show uses up, so each show of an interstitial or a
 * video needs a load before it. Shows put up a drawn screen whose callbacks and close control
 * report how the ad went. The base class records the calls and draws the views.
 */
#include "game/lib_ads/fake_ad_network.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"

namespace game::fake_ad_network {
namespace {
engine::log::Logger LOG{"FAKE_AD_NETWORK"};

// Has to agree with the overridden methods: the ad core asks offers("init") before it starts an
// adapter and skips one that says no.
const char* const k_offered[] = {"init", "load_interstitial", "show_interstitial", "load_rewarded_video",
                                 "show_rewarded_video", "is_rewarded_video_ready", "load_banner", "hide_banner",
                                 "destroy_banner", "onSystemEvent"};
}  // namespace

FakeAdNetwork::FakeAdNetwork(const std::string& provider)
    : ad_stand_in::AdStandIn("lib_ads_" + provider, {{"initialized", engine::native::Json::value_t::boolean}}),
      provider_(provider) {}

FakeAdNetwork::~FakeAdNetwork() = default;

bool FakeAdNetwork::offers(const std::string& operation) const {
  for (const char* op : k_offered)
    if (operation == op) return true;
  return false;
}

void FakeAdNetwork::save() {
  state()["initialized"] = initialized;
  AdStandIn::save();
}

void FakeAdNetwork::post(const std::string& event, Json payload) {
  payload["provider"] = provider_;
  game::globals().rt->bus().post(event, payload);
}

void FakeAdNetwork::init(const Json& init_params) {
  // The consent flags and the test mode travel with the start, as a network's start takes them.
  record("init", init_params);
  initialized = true;
  save();
}

// Shared by the three loads. The flag is written when the answer comes, so a failed load also
// clears an earlier fill. Banners pass no flag: a filled banner is drawn at once and reported as
// "show", while the other two report "preload".
void FakeAdNetwork::load(const std::string& method, const std::string& event, const Json& hook, bool* loaded_flag) {
  const bool bottom = hook.value("yAlign", "") == "bottom";
  answer_later(method, hook, [this, event, loaded_flag, method, bottom](bool ok, const std::string&) {
    if (loaded_flag) *loaded_flag = ok;
    LOG(provider_ + " " + method + (ok ? ": filled" : ": no fill"));
    if (event == "banner_event") {
      if (ok) views_.draw_banner(bottom);
      post(event, {{"action", "show"}, {"success", ok}});
      return;
    }
    post(event, {{"action", "preload"}, {"success", ok}});
  });
}

void FakeAdNetwork::load_interstitial(const Json& hook) { load("load_interstitial", "interstitial_event", hook, &interstitial_loaded_); }
void FakeAdNetwork::load_rewarded_video(const Json& hook) { load("load_rewarded_video", "video_event", hook, &video_loaded_); }
void FakeAdNetwork::load_banner(const Json& hook) { load("load_banner", "banner_event", hook, nullptr); }

bool FakeAdNetwork::is_rewarded_video_ready(const Json&) { return video_loaded_; }

void FakeAdNetwork::hide_banner(const Json& hook) {
  record("hide_banner", hook);
  show_banner_view(false);
  save();
}

void FakeAdNetwork::destroy_banner(const Json& hook) {
  record("destroy_banner", hook);
  views_.remove_banner();
  save();
}

// Without a filled load the call is recorded and nothing else happens. The flag is cleared before
// silent_shows is looked at, so a lost show uses up the ad as well.
void FakeAdNetwork::show_interstitial(const Json& hook) {
  record("show_interstitial", hook);
  save();
  if (!interstitial_loaded_) return;
  interstitial_loaded_ = false;
  if (silent_shows) return;
  show_fullscreen(false);
}

void FakeAdNetwork::show_rewarded_video(const Json& hook) {
  record("show_rewarded_video", hook);
  save();
  if (!video_loaded_) return;
  video_loaded_ = false;
  if (silent_shows) return;
  show_fullscreen(true);
}

// The drawn ad: a screen over the whole window that takes every touch, with a close control.
// A video ends by itself after `video_ms`; closing it before then cancels it.
void FakeAdNetwork::show_fullscreen(bool video) {
  // Remembered for close_fullscreen, which has to choose between the video's events and the
  // interstitial's.
  video_is_rewarded_ = video;
  put_up_fullscreen(
      video, [this, video] { post(video ? "video_event" : "interstitial_event", {{"action", "displayed"}}); },
      [this] {
        LOG(provider_ + " video played to its end");
        post("video_event", {{"action", "playback_ended"}, {"success", true}});
      });
}

void FakeAdNetwork::close_fullscreen() {
  views_.remove_fullscreen();
  if (video_is_rewarded_) {
    // Closed before its end, a video reports playback_ended with success false and then closed.
    // One that has played out has already sent playback_ended with success true, so only closed
    // follows.
    if (video_playing()) {
      stop_video();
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
