#pragma once
// The ad facade. Until the ad mediation and its networks are built, the facade is a
// stand-in: it records every request and, as the game loads it, answers as a network that
// fills: every placement has a video a moment after start and again a moment after it is
// asked for once its video was watched, and a video plays as a drawn card of three seconds.
// Made bare (as tests make it), it has nothing loaded but what a test puts in.
#include <algorithm>
#include <limits>
#include <map>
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
  // Whether a rewarded video of the placement is loaded; asking records a load request,
  // and a filling network loads a watched placement again `fill_ms` later.
  bool is_video_ready(const std::string& hook) override;
  bool check_is_video_ready(const std::string& hook) override;
  // Records the placement and, unless results are held back, answers with "playback_ended"
  // and `video_success`: after the card's `card_ms`, or on the next frame without a card.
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
  // A filling network: placements load `fill_ms` after `filled_from` (the game clock) and
  // after each request for a watched one; `card_ms` 0 shows no card.
  bool fills = false;
  double fill_ms = 0, card_ms = 0, filled_from = 0;

 private:
  void show_card(const std::string& hook);
  std::map<std::string, double> ready_at_;  // a watched placement: when it is loaded again
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Loads the facade (the global `lib_ads` is set by the caller).
std::shared_ptr<Facade> load();

}  // namespace game::lib_ads_v2
