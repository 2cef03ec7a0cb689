#include "game/lib_ads/lib_ads_v2.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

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

std::shared_ptr<Facade> load() {
  LOG("ad facade loaded");
  return std::make_shared<Facade>();
}

}  // namespace game::lib_ads_v2
