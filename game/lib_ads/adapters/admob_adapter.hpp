#pragma once
// AdMob's adapter: banners with a size, an edge, a width, a height and the top safe-area
// offset; the plug-in's banner sticker; native ads; and two back ends besides the plug-in:
// the mediation variant of the plug-in on "play" builds with `admob_mediation`, and the
// Windows module, which answers its readiness questions through callbacks.
#include <string>

#include "game/lib_ads/adapters/adapter_frame.hpp"

namespace game::lib_ads_adapters {

class AdmobAdapter : public NetworkAdapter {
 public:
  explicit AdmobAdapter(const Network& n);

  // On only on "play" builds with the setting `admob_mediation`: the mediation plug-in is
  // loaded and its start gets the flag.
  static bool mediation();

  void init(const Json& params) override;
  void show_interstitial(const Json& hook) override;
  bool is_rewarded_video_ready(const Json& hook) override;
  void destroy_banner(const Json& hook) override;
  void onSystemEvent(const std::string& type) override;

  // A native ad: loaded as the hook says, answered on `native_ad_event`, shown by the plug-in.
  void load_native_ad(const Json& hook);
  void show_native_ad();
  // Pause (true) or resume (false); only the Windows module takes them.
  void pause_admob(bool on);
  void destroy_admob();
  // Refreshes `rewarded_video_preloaded` from the back end; the Windows module answers later.
  void is_rewarded_video_ready_check_async() override;

  bool auto_banner_sticker = true;
  int banner_sticker_image = 2;

 protected:
  Json init_args(const Json& params) const override;
  void after_init(const Json& params) override;
  Json load_args(const std::string& kind, const Json& hook) const override;
  bool load_own(const std::string& kind, const Json& hook) override;
};

}  // namespace game::lib_ads_adapters
