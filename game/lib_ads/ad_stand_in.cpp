#include "game/lib_ads/ad_stand_in.hpp"

#include "engine/native/ad_plugins.hpp"
#include "engine/native/async.hpp"
#include "game/core/globals.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"

namespace game::ad_stand_in {

AdStandIn::AdStandIn(const std::string& name, const std::vector<engine::native::StateField>& state)
    : engine::native::PluginStandIn(*game::globals().rt, lib_ads_utils::stand_in_paths(), name) {
  check_state(state);
  fills = stand_in_ad_views::fills();
}

AdStandIn::~AdStandIn() = default;

void AdStandIn::save() { engine::native::save_calls(*this); }

void AdStandIn::answer_later(const std::string& method, const Json& args,
                             std::function<void(bool ok, const std::string& why)> answer) {
  std::weak_ptr<int> alive = alive_;
  const double wait = delay_ms;
  // The fill setting is only the default answer, which a script may replace. A load counts as
  // filled when it is ok and its "fill" is true or absent.
  call(method, args, Json{{"fill", fills}}, [this, alive, wait, answer](const engine::native::StandInAnswer& a) {
    if (alive.expired()) return;
    engine::native::post_after(runtime(), wait, [alive, answer, a] {
      if (alive.expired()) return;
      answer(a.ok && a.value.value("fill", true), a.ok ? std::string("no fill") : a.error);
    });
  });
  save();
}

void AdStandIn::put_up_fullscreen(bool video, std::function<void()> displayed, std::function<void()> ended) {
  video_playing_ = video;
  std::weak_ptr<int> alive = alive_;
  views_.draw_fullscreen([this, alive] {
    if (!alive.expired()) close_fullscreen();
  });
  engine::native::post_next_frame(runtime(), [alive, displayed] {
    if (!alive.expired() && displayed) displayed();
  });
  if (!video) return;
  engine::native::post_after(runtime(), video_ms, [this, alive, ended] {
    // Closing the view is expected to clear the flag through stop_video, which keeps `ended` from
    // running for a video that was cut short.
    if (alive.expired() || !video_playing_) return;
    video_playing_ = false;
    if (ended) ended();
  });
}

void AdStandIn::show_banner_view(bool shown) {
  if (views_.banner) views_.banner->is_visible = shown;
}

}  // namespace game::ad_stand_in
