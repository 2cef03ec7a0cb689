#pragma once
// The frame every ad network's adapter shares: the choice of plug-in when the adapter is
// made, the one-time start, the id checks of each load, the debug line and the analytics log,
// and the translation of the plug-in's events into the core's normalised events through the
// network's status table. A network with rules of its own derives from it and overrides the
// few steps that differ (the start's arguments, a load's arguments, an extra step after a
// translated event, the system events).
//
// A load whose hook lacks the id the network needs is answered at once with "preload" (or,
// for a banner, "show") false and `info` "missing_id", so the core moves on at once instead
// of waiting out its pass for an answer that would never come.
#include <memory>
#include <string>

#include "engine/display/node.hpp"
#include "game/lib_ads/ad_provider.hpp"
#include "game/lib_ads/adapters/network_stand_in.hpp"
#include "game/lib_ads/adapters/network_table.hpp"

namespace game::lib_ads_adapters {

class NetworkAdapter : public ad_provider::AdProvider, public std::enable_shared_from_this<NetworkAdapter> {
 public:
  // plugin_name: the plug-in to load where the network has a variant of its plug-in.
  explicit NetworkAdapter(const Network& network, const std::string& plugin_name = {});
  ~NetworkAdapter() override;

  const std::string& provider_id() const override { return net_.id; }
  bool offers(const std::string& operation) const override;

  void init(const Json& params) override;
  void load_interstitial(const Json& hook) override { load("interstitial", "load_interstitial", hook); }
  void show_interstitial(const Json& hook) override { show("interstitial", "show_interstitial", hook); }
  void load_video(const Json& hook) override { load("video", "load_video", hook); }
  void show_video(const Json& hook) override { show_skippable(hook); }
  void load_rewarded_video(const Json& hook) override { load("rewarded", "load_rewarded_video", hook); }
  void show_rewarded_video(const Json& hook) override { show_rewarded(hook); }
  // The two video shows with the answer some networks give: by default whether the video
  // was started (a network's own rule may answer whether its plug-in is there).
  virtual bool show_rewarded(const Json& hook);
  virtual bool show_skippable(const Json& hook) { return show("video", "show_video", hook); }
  bool is_rewarded_video_ready(const Json& hook) override;
  // Refreshes `rewarded_video_preloaded` from the plug-in (AdMob, Avocarrot); nothing elsewhere.
  virtual void is_rewarded_video_ready_check_async() {}
  void load_banner(const Json& hook) override { load("banner", "load_banner", hook); }
  virtual void show_banner(const Json& hook);
  void hide_banner(const Json& hook) override;
  void destroy_banner(const Json& hook) override;
  void onSystemEvent(const std::string& type) override;

  // The plug-in's event, as the bus or the plug-in's listener delivers it.
  void on_adsRequest(const Json& event);

  const Network& network() const { return net_; }
  // The plug-in (or the Windows module, which answers the same way); none without one.
  NetworkStandIn* plugin() const { return plugin_.get(); }
  bool windows_path() const { return windows_; }

  bool initialized = false;
  bool rewarded_video_preloaded = false;

  // A named switch of the network's own that its test panel reads or flips (ironSource's
  // "demand_only", "banners_enabled" and "auto_banner_sticker", Chartboost's "sdk_logging");
  // none where the network has no such switch.
  virtual bool* own_switch(const std::string& /*name*/) { return nullptr; }
  // The network's test-suite button (ironSource, developer builds); none elsewhere. `fresh`
  // drops a button made before and makes a new one.
  virtual std::shared_ptr<engine::display::Group> load_test_suite(bool /*force*/, bool /*fresh*/ = false) { return nullptr; }

  // The module's debug line: "LIB_ADS_<ID> (<seconds>): message", only while `debug` is on.
  void debug(const std::string& message) const;
  // The analytics record {category "ads_<id>", action}.
  void log(const std::string& action) const;

 protected:
  // Whether the start may go on and whether the plug-in is started with these params.
  virtual bool has_init_ids(const Json& params) const;
  // The plug-in's start arguments: the ids, the two consent flags, the network's extras.
  virtual Json init_args(const Json& params) const;
  // What a load passes to the plug-in: the id it needs and, for banners, the edge and size.
  virtual Json load_args(const std::string& kind, const Json& hook) const;
  // What the plug-in's start and every load are given: the network's arguments above with
  // the child flag, which every network hears.
  Json start_args(const Json& params) const;
  Json request_args(const std::string& kind, const Json& hook) const;
  // A step of the network's own after a translated row, before it is dispatched; false
  // keeps the event from going out.
  virtual bool before_dispatch(const StatusRow& /*row*/, Json& /*record*/) { return true; }
  // Plug-in set-up that must come before the plug-in's start.
  virtual void before_init(const Json& /*params*/) {}
  // Plug-in set-up of the network's own after the first start (test devices, sticker, ...).
  virtual void after_init(const Json& /*params*/) {}
  // A plug-in report that no row of the table knows (dropped after this).
  virtual void unmatched(const Json& /*event*/) {}
  // A load the network handles in its own way; true when it did.
  virtual bool load_own(const std::string& /*kind*/, const Json& /*hook*/) { return false; }

  // The show of a loaded interstitial or skippable video; true when the plug-in showed one.
  bool show(const std::string& kind, const std::string& op, const Json& hook);
  bool hook_has(const Json& hook, const std::string& field) const;
  // The start of a network whose first start counts with or without its ids: the plug-in is
  // started only with them (and `start_plugin`), and only then is the start logged; the
  // listener is added before or after that.
  void init_marked(const Json& params, bool listen_first, bool start_plugin = true);
  // A load whose hook lacks `field`: answered at once as missing, the plug-in not called.
  void answer_missing(const std::string& kind, const std::string& op, const std::string& field);
  bool show_has_ids(const std::string& kind, const Json& hook) const;
  void listen();
  void dispatch(const std::string& name, Json record) const;

  const Network& net_;
  engine::Runtime* rt_ = nullptr;  // the loop the adapter listens on, kept for its end
  std::shared_ptr<NetworkStandIn> plugin_;
  bool windows_ = false;

 private:
  void load(const std::string& kind, const std::string& op, const Json& hook);

  std::uint64_t listener_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The adapters of every network of the table, one per provider id for the running game
// (made on first use and kept, so a restart of the core reaches the same started module).
std::shared_ptr<NetworkAdapter> adapter(const std::string& provider);
// Registers every network's adapter with the core's provider interface.
void register_all();

}  // namespace game::lib_ads_adapters
