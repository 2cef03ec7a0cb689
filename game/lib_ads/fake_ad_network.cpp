#include "game/lib_ads/fake_ad_network.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/native/ad_plugins.hpp"
#include "engine/native/async.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/settings.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"

namespace game::fake_ad_network {
namespace {
engine::log::Logger LOG{"FAKE_AD_NETWORK"};
constexpr double k_banner_width = 320, k_banner_height = 50;

const char* const k_offered[] = {"init", "load_interstitial", "show_interstitial", "load_rewarded_video",
                                 "show_rewarded_video", "is_rewarded_video_ready", "load_banner", "hide_banner",
                                 "destroy_banner", "onSystemEvent"};

// A node that takes every touch that lands on it, so the game beneath gets none.
void swallow_touches(engine::display::Node& n) {
  n.add_touch_listener([](const engine::TouchEvent&) { return true; });
}
}  // namespace

FakeAdNetwork::FakeAdNetwork(const std::string& provider)
    : engine::native::PluginStandIn(*game::globals().rt, lib_ads_utils::stand_in_paths(), "lib_ads_" + provider),
      provider_(provider) {
  const auto& s = game::globals().zerilo_settings;
  fills = !(s.contains("ads_fake_fill") && s["ads_fake_fill"] == false);
  // The banner stays above the scenes and their overlays, as a network's own view does.
  std::weak_ptr<int> alive = alive_;
  frame_hook_ = runtime().on_stage(engine::Stage::late_enter_frame, [this, alive](const engine::FrameInfo&) {
    if (!alive.expired()) keep_banner_on_top();
  });
}

FakeAdNetwork::~FakeAdNetwork() {
  runtime().remove_stage(frame_hook_);
  if (banner_) banner_->remove_self();
  if (fullscreen_) fullscreen_->remove_self();
}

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
        if (ok) draw_banner(bottom);
        post(event, {{"action", "show"}, {"success", ok}});
        return;
      }
      post(event, {{"action", "preload"}, {"success", ok}});
    });
  });
  save_calls();
}

void FakeAdNetwork::draw_banner(bool bottom) {
  auto& g = game::globals();
  if (!g.stage) return;
  const auto& screen = g.rt->screen();
  if (!banner_) {
    banner_ = std::make_shared<engine::display::Group>();
    banner_->name = "ad_banner";
    auto made = lib_object::add_image(Json{{"image", "images/lib_ads/ad_banner.png"},
                                           {"width", k_banner_width},
                                           {"height", k_banner_height}},
                                      banner_.get());
    // A press on a desktop banner opens nothing, so it reaches the game beneath.
    if (made.object) made.object->name = "ad_banner_picture";
    g.stage->insert(banner_);
  }
  banner_->x = screen.content_width() / 2;
  banner_->y = bottom ? screen.screen_origin_y() + screen.actual_content_height() - k_banner_height / 2
                      : screen.screen_origin_y() + k_banner_height / 2;
  banner_->is_visible = true;
}

void FakeAdNetwork::keep_banner_on_top() {
  auto& g = game::globals();
  if (!g.stage) return;
  const auto& kids = g.stage->children();
  if (kids.empty()) return;
  // The full-screen view stands above the banner, and both above the game.
  if (banner_ && banner_->parent() == g.stage.get() && kids.back() != banner_ && kids.back() != fullscreen_)
    g.stage->to_front(banner_.get());
  if (fullscreen_ && fullscreen_->parent() == g.stage.get() && g.stage->children().back() != fullscreen_)
    g.stage->to_front(fullscreen_.get());
}

void FakeAdNetwork::load_interstitial(const Json& hook) { load("load_interstitial", "interstitial_event", hook, &interstitial_loaded_); }
void FakeAdNetwork::load_rewarded_video(const Json& hook) { load("load_rewarded_video", "video_event", hook, &video_loaded_); }
void FakeAdNetwork::load_banner(const Json& hook) { load("load_banner", "banner_event", hook, nullptr); }

bool FakeAdNetwork::is_rewarded_video_ready(const Json&) { return video_loaded_; }

void FakeAdNetwork::hide_banner(const Json& hook) {
  record("hide_banner", hook);
  if (banner_) banner_->is_visible = false;
  save_calls();
}

void FakeAdNetwork::destroy_banner(const Json& hook) {
  record("destroy_banner", hook);
  if (banner_) banner_->remove_self();
  banner_.reset();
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
  auto& g = game::globals();
  if (fullscreen_) fullscreen_->remove_self();
  fullscreen_.reset();
  video_is_rewarded_ = video;
  video_playing_ = video;
  if (g.stage) {
    const auto& screen = g.rt->screen();
    fullscreen_ = std::make_shared<engine::display::Group>();
    fullscreen_->name = "ad_fullscreen";
    const double w = screen.actual_content_width(), h = screen.actual_content_height();
    fullscreen_->x = screen.screen_origin_x() + w / 2;
    fullscreen_->y = screen.screen_origin_y() + h / 2;
    auto back = std::make_shared<engine::display::Rect>(w, h);
    back->name = "ad_fullscreen_back";
    back->fill = {0.08, 0.1, 0.16, 1};
    swallow_touches(*back);
    fullscreen_->insert(back);
    auto made = lib_object::add_image(
        Json{{"image", "images/lib_ads/ad_fullscreen.png"}, {"width", 400}, {"height", 250}}, fullscreen_.get());
    if (made.object) made.object->name = "ad_fullscreen_picture";
    auto close = lib_object::add_image(Json{{"image", "images/lib_ads/ad_close.png"},
                                            {"width", 32},
                                            {"height", 32},
                                            {"x", w / 2 - 24},
                                            {"y", -h / 2 + 24}},
                                       fullscreen_.get());
    if (close.object) {
      close.object->name = "ad_close";
      std::weak_ptr<int> alive = alive_;
      close.object->add_touch_listener([this, alive](const engine::TouchEvent& e) {
        if (alive.expired()) return false;
        if (e.phase == engine::TouchPhase::ended) close_fullscreen();
        return true;
      });
    }
    g.stage->insert(fullscreen_);
  }
  std::weak_ptr<int> alive = alive_;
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
  if (fullscreen_) fullscreen_->remove_self();
  fullscreen_.reset();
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
