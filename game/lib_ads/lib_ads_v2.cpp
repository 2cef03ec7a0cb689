#include "game/lib_ads/lib_ads_v2.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/lib_object.hpp"

namespace game::lib_ads_v2 {

static engine::log::Logger LOG{"LIB_ADS"};

bool Facade::show_interstitial(const std::string& hook, bool force) {
  requests.push_back(force ? hook + " (forced)" : hook);
  if (!interstitials_on) return false;
  const bool ready = std::find(loaded.begin(), loaded.end(), hook) != loaded.end();
  LOG("show_interstitial " + hook + (ready ? "" : ": nothing loaded"));
  return ready;
}

void Facade::set_min_time_between_ads(const game::Json& value) {
  double v = 0;
  if (value.is_number()) v = value.get<double>();
  else if (value.is_string()) v = std::atof(value.get<std::string>().c_str());
  if (v > 0) min_time_between_ads = v;
}

namespace {

double game_now() {
  auto* rt = game::globals().rt;
  return rt ? rt->time_ms() : 0;
}

}  // namespace

bool Facade::is_video_ready(const std::string& hook) {
  video_loads.push_back(hook);
  if (fills)
    if (auto it = ready_at_.find(hook); it != ready_at_.end() && it->second == std::numeric_limits<double>::infinity())
      it->second = game_now() + fill_ms;
  return check_is_video_ready(hook);
}

bool Facade::check_is_video_ready(const std::string& hook) {
  if (std::find(ready_videos.begin(), ready_videos.end(), hook) != ready_videos.end()) return true;
  if (!fills) return false;
  auto it = ready_at_.find(hook);
  return game_now() >= (it == ready_at_.end() ? filled_from + fill_ms : it->second);
}

void Facade::show_video(const std::string& hook) {
  videos_shown.push_back(hook);
  LOG("show_video " + hook);
  // The watched video is used up; the next request loads another.
  if (fills) ready_at_[hook] = std::numeric_limits<double>::infinity();
  auto* rt = game::globals().rt;
  if (hold_video_results || !rt) return;
  if (card_ms > 0 && game::globals().stage) {
    show_card(hook);
    return;
  }
  const bool success = video_success;
  rt->timers().after(0, [success](const engine::TimerEvent&) {
    game::Json e{{"action", "playback_ended"}, {"success", success}};
    game::globals().rt->bus().post("rewarded_video_event", e);
  });
}

// The video: a card over the whole screen that takes every touch, with a bar that runs down
// over `card_ms`; then the card goes and the playback ends.
void Facade::show_card(const std::string& hook) {
  auto& stage = game::globals().stage;
  auto card = std::make_shared<engine::display::Group>();
  card->name = "video_card";
  const auto& screen = game::globals().rt->screen();
  const double cx = screen.content_width() / 2, cy = screen.content_height() / 2;
  auto shade = std::make_shared<engine::display::Rect>(570, 360);
  shade->name = "video_card_shade";
  shade->fill = {0, 0, 0, 0.8};
  shade->x = cx;
  shade->y = cy;
  shade->add_touch_listener([](const engine::TouchEvent&) { return true; });
  card->insert(shade);
  auto made = lib_object::add_image(
      Json{{"image", "images/interface/videos/video_card.png"}, {"width", 240}, {"height", 150}, {"x", cx}, {"y", cy - 12}}, card.get());
  if (made.object) made.object->name = "video_card_picture";
  auto bar = std::make_shared<engine::display::Rect>(200, 6);
  bar->name = "video_card_time";
  bar->fill = {0.96, 0.65, 0.14, 1};
  bar->anchor_x = 0;
  bar->x = cx - 100;
  bar->y = cy + 76;
  card->insert(bar);
  stage->insert(card);
  lib_object::tweens().to(bar, {{"xScale", 0.001}}, engine::tween::Params(card_ms));
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<engine::display::Node> wcard = card;
  const bool success = video_success;
  game::globals().rt->timers().after(card_ms, [alive, wcard, success, hook](const engine::TimerEvent&) {
    if (auto c = wcard.lock()) c->remove_self();
    if (alive.expired()) return;
    LOG("video " + hook + " played");
    game::globals().rt->bus().post("rewarded_video_event", game::Json{{"action", "playback_ended"}, {"success", success}});
  });
}

std::shared_ptr<Facade> load() {
  LOG("ad facade loaded");
  auto f = std::make_shared<Facade>();
  f->fills = true;
  f->fill_ms = 1000;
  f->card_ms = 3000;
  f->filled_from = game_now();
  return f;
}

}  // namespace game::lib_ads_v2
