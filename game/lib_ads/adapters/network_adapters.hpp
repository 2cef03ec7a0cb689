#pragma once
// The video and interstitial networks whose adapters add a few rules of their own to the
// frame: AdColony (its zone list and test mode), AppLovin, Vungle (its loaded-state checks),
// Unity Ads (its API debug switch), Huawei (test slots, banner refresh time, content rating),
// InMobi (its account key and banners the plug-in may lack), Mobvista and Kidoz.
#include <map>
#include <memory>
#include <string>

#include "engine/core/timers.hpp"
#include "game/lib_ads/adapters/adapter_frame.hpp"

namespace game::lib_ads_adapters {

// The adapter of one of these networks; none for any other provider id.
std::shared_ptr<NetworkAdapter> make_own_adapter(const Network& network);

class AdcolonyAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  void set_test_mode(bool on);

 protected:
  Json init_args(const Json& params) const override;
  void after_init(const Json& params) override;
};

class ApplovinAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  bool show_rewarded(const Json& hook) override;
};

// A load on iOS that hears nothing from the network is answered from the plug-in's loaded
// state when its check fires.
class VungleAdapter : public NetworkAdapter {
 public:
  explicit VungleAdapter(const Network& n);
  ~VungleAdapter() override;

  void init(const Json& params) override;
  void onSystemEvent(const std::string& type) override;
  // Starts (start true, with a placement) or cancels the check of a kind ("interstitial",
  // "rewardedVideo"); no kind and start false cancels every check.
  void set_loaded_check_timer(bool start, const std::string& kind, const std::string& placement);
  bool check_pending(const std::string& kind) const { return checks_.count(kind) > 0; }
  double check_delay_ms() const { return delay_ms_; }
  // The SDK's own logging, switched from the test panel; returns the new state.
  bool toggle_logging();
  bool logging_enabled = false;

 protected:
  Json init_args(const Json& params) const override;
  bool load_own(const std::string& kind, const Json& hook) override;
  bool before_dispatch(const StatusRow& row, Json& record) override;

 private:
  double delay_ms_;
  std::map<std::string, engine::TimerId> checks_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class UnityAdsAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  void init(const Json& params) override;
  // The plug-in's API debug switch (off at first), passed with the `debug` setting.
  void set_api_debug(bool on);
  bool api_debug = false;

 protected:
  Json init_args(const Json& params) const override;
  void unmatched(const Json& event) override;
};

class HuaweiAdapter : public NetworkAdapter {
 public:
  explicit HuaweiAdapter(const Network& n);
  void show_interstitial(const Json& hook) override;
  bool show_rewarded(const Json& hook) override;
  void show_banner(const Json& hook) override;
  void hide_banner(const Json& hook) override;
  void destroy_banner(const Json& hook) override;
  // The rating of the ads' content ("W", "PI", "J", "A"); empty clears it.
  void set_content_rating(const std::string& code);

  int test_pid_index = 0;  // 1 or 2: the interstitial test slot used last; 0 before any
  bool banners_enabled = true;

 protected:
  void after_init(const Json& params) override;
  Json load_args(const std::string& kind, const Json& hook) const override;
  bool load_own(const std::string& kind, const Json& hook) override;

 private:
  bool banner_op(const char* op);
  std::string test_slot_;  // the test slot of the load under way, in test mode
};

class InmobiAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  void show_banner(const Json& hook) override;
  void hide_banner(const Json& hook) override;

 protected:
  Json init_args(const Json& params) const override;
  bool load_own(const std::string& kind, const Json& hook) override;
};

class MobvistaAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  // True whenever the plug-in is there: it decides itself whether a video shows.
  bool show_skippable(const Json& hook) override;

 protected:
  Json init_args(const Json& params) const override;
};

// Kidoz starts only with both ids and then alone logs its start; it reports banners and
// panel views of its own accord.
class KidozAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;
  void init(const Json& params) override;
  // True whenever the plug-in is there, shown or not.
  bool show_rewarded(const Json& hook) override;

 protected:
  bool before_dispatch(const StatusRow& row, Json& record) override;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game::lib_ads_adapters
