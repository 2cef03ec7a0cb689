#include "game/lib_ads/adapters/networks.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_utils.hpp"
#include "game/lib_ads/lib_singular.hpp"
#include "game/lib_ads/adapters/admob_adapter.hpp"
#include "game/lib_ads/adapters/network_adapters.hpp"

namespace game::lib_ads_adapters {
namespace {
const Json& cfg() { return game::globals().zerilo_settings; }
bool setting(const char* key) { return settings::flag(cfg(), key); }
// A setting that is on unless it is set to false.
bool setting_unless_false(const char* key) { return !(cfg().contains(key) && cfg()[key] == false); }

class Ironsource : public NetworkAdapter {
 public:
  explicit Ironsource(const Network& n) : NetworkAdapter(n) {
    mediation_ = setting("ironsource_mediation");
    demand_only_ = !mediation_ && setting_unless_false("ironsource_demandOnly");
    banners_ = mediation_ && !setting("banners_disabled");
  }
  ~Ironsource() override {
    if (impressions_ && rt_) rt_->bus().remove(impressions_);
  }

 protected:
  void before_init(const Json&) override {
    if (cfg().contains("ironsource_rv_manual_mode")) plugin_->command("set_rv_manual_mode", cfg()["ironsource_rv_manual_mode"]);
    plugin_->command("set_banners_enabled", Json{{"on", banners_}});
  }
  Json init_args(const Json& params) const override {
    Json a = NetworkAdapter::init_args(params);
    a["mediation"] = mediation_;
    a["demand_only"] = demand_only_;
    a["disable_dff"] = setting("ironsource_disable_dff");
    return a;
  }
  void after_init(const Json&) override {
    if (plugin_) plugin_->command("enable_impression_listener", Json{{"on", true}});
    if (!rt_) return;
    if (impressions_) rt_->bus().remove(impressions_);
    impressions_ = rt_->bus().add("IronsourceImpressionEvent", [](Json& e) { on_impression(e); });
  }
  bool load_own(const std::string& kind, const Json&) override {
    if (kind != "banner" || banners_) return false;
    debug("banners disabled");
    return true;
  }

 private:
  static void on_impression(const Json& e) {
    const Json rec = Json::parse(utils::text_field(e, "impressionData"), nullptr, false);
    if (!rec.is_object()) return;
    if (setting("ironsource_impressions_log_singular") && setting("singular_enabled"))
      lib_singular::log_impression("ironsource", rec);
    if (!setting("ironsource_impressions_log_firebase")) return;
    auto typed = [](const Json& v, const char* kind) { return Json{{"value", v}, {"kind", kind}}; };
    utils::logEvent("ad_impression", Json{{"ad_platform", typed("ironSource", "string")},
                                          {"ad_source", typed(rec.value("adNetwork", Json("")), "string")},
                                          {"ad_format", typed(rec.value("adUnit", Json("")), "string")},
                                          {"ad_unit_name", typed(rec.value("instanceName", Json("")), "string")},
                                          {"currency", typed("USD", "string")},
                                          {"value", typed(rec.value("revenue", Json(0)), "double")}});
  }
  bool mediation_ = false, demand_only_ = true, banners_ = false;
  std::uint64_t impressions_ = 0;
};

class Superawesome : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;

 protected:
  void after_init(const Json&) override {
    if (plugin_ && setting("parental_gate")) plugin_->command("set_parental_gate_mode", Json{{"on", true}});
  }
};

// Appodeal picks ads by kind and caches them by itself: a load answers at once from the
// plug-in's cache, and the plug-in reports to the listener handed to it at its start.
class Appodeal : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;

  void init(const Json& params) override {
    debug("init");
    if (initialized) return;
    initialized = true;
    if (!hook_has(params, "pid")) return;
    log("init");
    Json kinds = Json::array();
    if (params.value("banner", false)) kinds.push_back("banner");
    if (params.value("interstitial", false)) kinds.push_back("interstitial");
    if (params.value("rewarded_video", false)) kinds.push_back("rewardedVideo");
    utils::print_r(kinds, "supported ad types:");
    if (!plugin_) return;
    Json options{{"app_key", params["pid"]}, {"test_mode", setting("ads_test_mode")}, {"auto_cache", true}};
    if (!kinds.empty()) options["ad_types"] = kinds;
    std::weak_ptr<int> alive = alive_;
    plugin_->start_with_listener(options, [this, alive](const Json& e) {
      if (!alive.expired()) on_adsRequest(e);
    }, true);
  }
  void load_interstitial(const Json&) override { answer("interstitial", "load_interstitial", "interstitial_load"); }
  void load_rewarded_video(const Json&) override { answer("rewarded", "load_rewarded_video", "rewarded_load"); }
  void load_banner(const Json& hook) override {
    debug("load_banner");
    log("banner_load");
    const bool cached = cached_query("banner");
    if (cached) show_banner(hook);
    else debug("banner not available - load");
    dispatch("banner_event", Json{{"provider", net_.id}, {"action", "show"}, {"success", cached}});
  }
  void show_banner(const Json&) override {
    debug("show_banner");
    if (cached_query("banner")) plugin_->show("banner");
    else debug("banner not available - show");
  }
  void show_interstitial(const Json&) override {
    debug("show_interstitial");
    log("interstitial_show");
    if (cached_query("interstitial")) plugin_->show("interstitial");
    else debug("interstitial not available");
  }
  void show_rewarded_video(const Json&) override {
    debug("show_rewarded_video");
    log("rewarded_show");
    if (cached_query("rewarded")) plugin_->show("rewarded");
    else debug("rewardedVideo not available");
  }
  bool is_rewarded_video_ready(const Json&) override {
    const bool ready = cached_query("rewarded");
    debug(std::string("is_rewarded_video_ready: ") + (ready ? "true" : "false"));
    return ready;
  }

 private:
  bool cached_query(const std::string& kind) const { return plugin_ && plugin_->is_loaded(kind); }
  // Answered before the call returns, from what the plug-in holds now.
  void answer(const std::string& kind, const std::string& op, const std::string& action) {
    debug(op);
    log(action);
    dispatch(kind == "rewarded" ? "video_event" : "interstitial_event",
             Json{{"provider", net_.id}, {"action", "preload"}, {"success", cached_query(kind)}});
  }
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <class T>
std::shared_ptr<NetworkAdapter> made(const Network& n) {
  return std::make_shared<T>(n);
}
}  // namespace

// A number of the hook, also when it is written as text; the fallback otherwise.
double hook_number(const Json& hook, const char* key, double fallback) {
  auto it = hook.find(key);
  if (it == hook.end()) return fallback;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    const std::string t = *it;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (!t.empty() && end && *end == '\0') return v;
  }
  return fallback;
}

// The hook's banner size name, else the setting's, else "BANNER".
std::string banner_size(const Json& hook) {
  std::string size = utils::text_field(hook, "banner_size");
  if (size.empty()) size = settings::text(game::globals().zerilo_settings, "banner_size");
  return size.empty() ? "BANNER" : size;
}

int safe_area_offset(const std::string& target, double inset_top, double content_scale_y) {
  if (target == "itunes" || content_scale_y <= 0) return 0;
  return static_cast<int>(std::ceil(inset_top / content_scale_y - 1e-9));
}

std::shared_ptr<NetworkAdapter> make_network_adapter(const Network& n) {
  using Maker = std::shared_ptr<NetworkAdapter> (*)(const Network&);
  if (n.id == "admob") return std::make_shared<AdmobAdapter>(n);
  if (auto a = make_own_adapter(n)) return a;
  static const std::map<std::string, Maker> own = {
      {"ironsource", made<Ironsource>}, {"superawesome", made<Superawesome>}, {"appodeal", made<Appodeal>}};
  auto it = own.find(n.id);
  return it == own.end() ? std::make_shared<NetworkAdapter>(n) : it->second(n);
}

}  // namespace game::lib_ads_adapters
