#pragma once
// What the ad core asks of one ad network: the operations a network's adapter may offer.
// Every operation is optional; the core asks `offers` before it calls one, and passes the
// hook record of the ad settings (one network's ad unit) as the only argument. Answers come
// back on the event bus: `interstitial_event`, `video_event`, `banner_event` and
// `panel_event`, each {provider, action, success}.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace game::ad_provider {

using Json = nlohmann::json;

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  // The provider id its events carry.
  virtual const std::string& provider_id() const = 0;
  // Whether the adapter has the named operation ("init", "load_banner", ...).
  virtual bool offers(const std::string& operation) const = 0;

  virtual void init(const Json& /*init_params*/) {}
  virtual void load_interstitial(const Json& /*hook*/) {}
  virtual void show_interstitial(const Json& /*hook*/) {}
  // A skippable video that stands in for an interstitial; answered as interstitial events.
  virtual void load_video(const Json& /*hook*/) {}
  virtual void show_video(const Json& /*hook*/) {}
  virtual void load_rewarded_video(const Json& /*hook*/) {}
  virtual void show_rewarded_video(const Json& /*hook*/) {}
  virtual bool is_rewarded_video_ready(const Json& /*hook*/) { return false; }
  virtual void load_banner(const Json& /*hook*/) {}
  virtual void hide_banner(const Json& /*hook*/) {}
  virtual void destroy_banner(const Json& /*hook*/) {}
  virtual void load_panel(const Json& /*hook*/) {}
  virtual void show_panel(const Json& /*hook*/) {}
  virtual void hide_panel(const Json& /*hook*/) {}
  // "applicationStart", "applicationSuspend", "applicationResume" or "applicationExit".
  virtual void onSystemEvent(const std::string& /*type*/) {}
};

using AdapterFactory = std::function<std::shared_ptr<AdProvider>(const std::string& provider)>;

// The adapter of a provider id: one registered for that id, else the desktop's simulated
// network (every network of this build is simulated until its adapter is registered).
std::shared_ptr<AdProvider> make_adapter(const std::string& provider);
// Registers the adapter of a provider id for the running game (its globals record).
void register_adapter(const std::string& provider, AdapterFactory factory);

}  // namespace game::ad_provider
