#include "game/lib_ads/lib_ads_v2.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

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

void Facade::show_video(const std::string& hook) {
  videos_shown.push_back(hook);
  LOG("show_video " + hook);
  auto* rt = game::globals().rt;
  if (hold_video_results || !rt) return;
  const bool success = video_success;
  rt->timers().after(0, [success](const engine::TimerEvent&) {
    game::Json e{{"action", "playback_ended"}, {"success", success}};
    game::globals().rt->bus().post("rewarded_video_event", e);
  });
}

std::shared_ptr<Facade> load() {
  LOG("ad facade loaded");
  return std::make_shared<Facade>();
}

}  // namespace game::lib_ads_v2
