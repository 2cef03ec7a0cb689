#pragma once
// A simulated ad network for a desktop that has none: it offers what a network's adapter
// offers and answers through the event bus a moment later, as a network would. It fills
// every request after `delay_ms` unless the setting `ads_fake_fill` is off, and tests script
// each load ("load_banner", "load_interstitial", "load_rewarded_video") with a fill, a
// failure or a delay. Its banner is a drawn strip named "ad_banner" at the hook's edge of
// the visible screen; its interstitial and its video a drawn screen "ad_fullscreen" with a
// close control "ad_close". A video plays for `video_ms`, then reports "playback_ended".
// It keeps its calls in "stand_ins/lib_ads_<provider>.json".
#include <memory>
#include <string>

#include "engine/display/node.hpp"
#include "engine/native/paths.hpp"
#include "engine/native/plugin_stand_in.hpp"
#include "game/lib_ads/ad_provider.hpp"
#include "game/lib_ads/stand_in_ad_views.hpp"

namespace game::fake_ad_network {

using Json = nlohmann::json;

class FakeAdNetwork : public ad_provider::AdProvider, public engine::native::PluginStandIn {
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

  double delay_ms = 500;    // a load's answer comes this long after the request
  double video_ms = 3000;   // how long a video plays
  bool fills = true;        // the default answer of a load that no script decides
  bool silent_shows = false;  // a show draws nothing and reports nothing (a lost show)
  bool initialized = false;

  // The drawn banner and full-screen view, while they stand.
  std::shared_ptr<engine::display::Group> banner() const { return views_.banner; }
  std::shared_ptr<engine::display::Group> fullscreen() const { return views_.fullscreen; }
  // Taps the close control, as a player would.
  void close_fullscreen();

 private:
  void load(const std::string& method, const std::string& event, const Json& hook, bool* loaded_flag);
  void post(const std::string& event, Json payload);
  void show_fullscreen(bool video);
  void save_calls();

  std::string provider_;
  bool interstitial_loaded_ = false, video_loaded_ = false;
  bool video_playing_ = false, video_is_rewarded_ = false;
  stand_in_ad_views::Views views_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game::fake_ad_network
