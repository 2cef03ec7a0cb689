#pragma once
// The ad facade. Until the ad mediation and its networks are built, the facade is a
// stand-in: it knows the placements of the settings, shows nothing, records every request
// and answers as a facade with no ad loaded would.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/core/globals.hpp"

namespace game::lib_ads_v2 {

class Facade : public game::AdFacade {
 public:
  bool is_banner_shown() const override { return banner_shown; }
  bool show_interstitial(const std::string& hook, bool force) override;
  // Whether show_interstitial would show one of the placement now.
  bool check_will_show_interstitial(const std::string& hook) const {
    return interstitials_on && std::find(loaded.begin(), loaded.end(), hook) != loaded.end();
  }
  void set_min_time_between_ads(const game::Json& value) override;

  bool banner_shown = false;
  bool interstitials_on = true;
  double min_time_between_ads = 0;
  // Every interstitial asked for: "hook" or "hook (forced)".
  std::vector<std::string> requests;
  // Placements that have an interstitial loaded; tests fill it.
  std::vector<std::string> loaded;
  // Whether a rewarded video of the placement is loaded; asking records a load request.
  // Nothing loads here: tests put ready placements in ready_videos.
  bool is_video_ready(const std::string& hook) override {
    video_loads.push_back(hook);
    return check_is_video_ready(hook);
  }
  bool check_is_video_ready(const std::string& hook) override {
    return std::find(ready_videos.begin(), ready_videos.end(), hook) != ready_videos.end();
  }
  // Records the placement and, unless results are held back, answers on the next frame
  // with "playback_ended" and `video_success`.
  void show_video(const std::string& hook) override;
  // An interstitial is due for a hook while that hook is in `loaded` and interstitials are on.
  bool check_will_show_interstitial(const std::string& hook) override {
    return interstitials_on && std::find(loaded.begin(), loaded.end(), hook) != loaded.end();
  }
  // Whether an ad unit ("video", "interstitial", "banner") is on; tests switch units off.
  bool ad_unit_enabled(const std::string& unit) const {
    return std::find(units_off.begin(), units_off.end(), unit) == units_off.end();
  }
  std::vector<std::string> units_off;
  std::vector<std::string> ready_videos, video_loads, videos_shown;
  bool video_success = true;
  bool hold_video_results = false;
};

// Loads the facade (the global `lib_ads` is set by the caller).
std::shared_ptr<Facade> load();

}  // namespace game::lib_ads_v2
