#pragma once
// Simulated ad networks for developer builds: the ad core asks for them in place of the real
// adapters when the settings `debug` and `force_simulated_ads` are on, and `load_simulated_ads`
// lays them over three answers of the running ad facade. They answer loads 2000 ms later
// (interstitials fill nine times in ten), draw full-screen creatives of coloured shapes with a
// countdown and a close mark, and send the events a real adapter sends. The house ads keep
// their own adapter. Builds without the developer tools keep only the two entry points, which
// then do nothing beyond one log line.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event_bus.hpp"
#include "engine/core/timers.hpp"
#include "game/core/lib_object.hpp"
#include "game/lib_ads/ad_provider.hpp"

namespace game::simulated_ads {

using Json = nlohmann::json;

// The adapter of `data.provider`: the real one for a kept library, else a simulated one.
std::shared_ptr<ad_provider::AdProvider> get_lib_ads_simulated_plugin(const Json& data);
// Installs (on true or absent) or removes (on false) the overrides of the ad facade. Answers
// false when the setting `debug` is not on, none otherwise.
std::optional<bool> load_simulated_ads(bool force = false, std::optional<bool> on = std::nullopt);

#if TOLVY_DEVTOOLS

// Shared by every simulated provider of the running game.
struct State {
  bool is_simulator = true;  // this desktop build stands in for the simulator
  bool allow_simulated_ads = false;
  std::vector<std::string> keep_libraries{"zerilo"};
  bool loaded = false;
  bool rewarded_video_ready = false, interstitial_ready = false, interstitial_video_ready = false;
  // The facade's own answers, held while the overrides are in place.
  std::function<bool(const std::string&)> lib_ads_is_video_ready, lib_ads_ad_unit_enabled;
  std::function<void(const std::string&)> lib_ads_show_video;
};
State& state();

// Answers a load of `ad_type` after `delay_ms`: sets the type's ready flag and sends the
// type's event {action "preload", success, extra fields...}.
void preload(const std::string& ad_type, bool success, double delay_ms = 2000, const Json& extra = Json::object());

// The full-screen fake ad; it destroys itself when it finishes.
class Creative : public lib_object::LibObject {
 public:
  Creative(std::string ad_type, std::optional<std::string> provider);
  void show();
  // Ends the creative: its events, then its destruction.
  void finish(bool success);
  void destroy() override;

  std::string ad_type;
  std::optional<std::string> provider;
  bool is_video = false;
  int play_time = 3;
  int shape_cntr = 0, content_cntr = 0;

 private:
  void add_text(const std::string& key, const std::string& text, double size, double x, double y);
  void still_shapes();
  void burst();
  std::shared_ptr<engine::display::Node> new_shape(double size);
  bool holds_key_ = false, finished_ = false;
  engine::ListenerId close_listener_ = 0;
};
using CreativePtr = std::shared_ptr<Creative>;

// Opens a creative of the ad type over the whole screen (provider: the line under the title).
CreativePtr show_creative(const std::string& ad_type, const std::optional<std::string>& provider = std::nullopt);

// One simulated network, as the ad core drives an adapter.
class SimulatedProvider : public ad_provider::AdProvider {
 public:
  explicit SimulatedProvider(Json data);
  ~SimulatedProvider() override;
  const std::string& provider_id() const override { return provider; }
  bool offers(const std::string& operation) const override;

  void init(const Json& init_params) override;
  void load_interstitial(const Json& hook) override;
  void show_interstitial(const Json& hook) override;
  void load_video(const Json& hook) override;
  void show_video(const Json& hook) override;
  void load_rewarded_video(const Json& hook) override;
  void show_rewarded_video(const Json& hook) override;
  bool is_rewarded_video_ready(const Json& hook) override;
  void load_banner(const Json& hook) override;
  void show_banner();
  void hide_banner(const Json& hook) override;
  void destroy_banner(const Json& hook) override;

  Json data;
  std::string provider;
  std::shared_ptr<engine::display::Node> banner_obj;

 private:
  void banner_to_front_later();
  // Puts the banner in the band beside the view, or at the visible screen's top without one.
  void place_banner();
  engine::ListenerId resize_listener_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#endif

}  // namespace game::simulated_ads
