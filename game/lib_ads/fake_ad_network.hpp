#pragma once
// A simulated ad network for a desktop that has none: it offers what a network's adapter
// offers and answers through the event bus a moment later, as a network would. It fills
// every request after `delay_ms` unless the setting `ads_fake_fill` is off, and tests script
// each load ("load_banner", "load_interstitial", "load_rewarded_video") with a fill, a
// failure or a delay. Its banner is a drawn strip named "ad_banner" at the hook's edge of
// the visible screen; its interstitial and its video a drawn screen "ad_fullscreen" with a
// close control "ad_close". A video plays for `video_ms`, then reports "playback_ended".
// It keeps its calls in "stand_ins/lib_ads_<provider>.json". It is the one ad stand-in
// (ad_stand_in) answering in the ad core's own events.
#include <memory>
#include <string>

#include "game/lib_ads/ad_provider.hpp"
#include "game/lib_ads/ad_stand_in.hpp"

namespace game::fake_ad_network {

using Json = nlohmann::json;

class FakeAdNetwork : public ad_provider::AdProvider, public ad_stand_in::AdStandIn {
 public:
  explicit FakeAdNetwork(const std::string& provider);
  ~FakeAdNetwork() override;

  const std::string& provider_id() const override { return provider_; }
  bool offers(const std::string& operation) const override;

  void init(const Json& init_params) override;
  void load_interstitial(const Json& hook) override;
  void show_interstitial(const Json& hook) override;
  void load_rewarded_video(const Json& hook) override;
  void show_rewarded_video(const Json& hook) override;
  bool is_rewarded_video_ready(const Json& hook) override;
  void load_banner(const Json& hook) override;
  void hide_banner(const Json& hook) override;
  void destroy_banner(const Json& hook) override;
  void onSystemEvent(const std::string& type) override;

  bool silent_shows = false;  // a show draws nothing and reports nothing (a lost show)
  bool initialized = false;

  void close_fullscreen() override;

 private:
  void load(const std::string& method, const std::string& event, const Json& hook, bool* loaded_flag);
  void post(const std::string& event, Json payload);
  void show_fullscreen(bool video);
  void save() override;

  std::string provider_;
  bool interstitial_loaded_ = false, video_loaded_ = false;
  bool video_is_rewarded_ = false;
};

}  // namespace game::fake_ad_network
