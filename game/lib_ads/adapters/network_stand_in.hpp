#pragma once
// The stand-in for one ad network's phone plug-in. No ad network exists on this desktop, so
// each adapter drives one of these: it answers loads a moment later (500 ms of game time) in
// that network's own words, read backwards from the network's status table, as the event
// the network's plug-in raises (`AdmobEvent` {provider, type, status, info}). Its banner is a
// drawn card "ad_banner" at the asked edge of the visible screen; its interstitials and
// videos a drawn screen "ad_fullscreen" with a close control "ad_close". A rewarded video
// plays for `video_ms`, then reports its end and closes by itself; closed earlier it reports
// the video left early.
// Tests script each load ("load_interstitial", "load_video", "load_rewarded_video",
// "load_banner") with a fill, a failure (its text is the report's `info`) or a delay; the
// setting `ads_fake_fill` off makes every load fail. Calls and state are kept in
// "stand_ins/ad_network_<plug-in>.json" (the plug-in is the provider id, or a variant of the
// network's plug-in such as "admob_mediation"). A list "lacks" in that file (or `lacks`)
// names the plug-in functions this plug-in does not have, as older plug-ins lack some.
// It is the one ad stand-in (ad_stand_in) answering in the network's own words.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>

#include "game/lib_ads/ad_stand_in.hpp"
#include "game/lib_ads/adapters/network_table.hpp"

namespace game::lib_ads_adapters {

class NetworkStandIn : public ad_stand_in::AdStandIn {
 public:
  using Listener = std::function<void(const Json&)>;
  // plugin_name: the plug-in's own name where it is not the provider id.
  explicit NetworkStandIn(const Network& network, const std::string& plugin_name = {});
  ~NetworkStandIn() override;

  void SetDebugMode(bool on, std::optional<bool> api_debug = std::nullopt);
  // The plug-in's start with the network's arguments (secrets already masked by the caller).
  void init(const Json& args);
  void set_test_mode(bool on);
  // A plug-in function that answers nothing (test devices, sticker, pause, ...): recorded.
  void command(const std::string& method, const Json& args = Json::object());
  // Whether the plug-in has a function that not every version of it has; tests take one
  // away through `lacks`.
  bool has(const std::string& function) const { return !lacks.count(function); }
  std::set<std::string> lacks;
  // A plug-in getter ("get_gdpr_status"): what the matching setter last stored, else null.
  Json answer(const std::string& getter);
  // A plug-in that reports to a listener handed to it rather than on the bus; with
  // `auto_cache` it fetches one ad of each kind by itself after the start.
  void start_with_listener(const Json& args, Listener listener, bool auto_cache);

  const std::string& plugin_name() const { return plugin_name_; }

  // A question the plug-in answers later through a callback (the Windows module's "isLoaded",
  // "isVideoLoaded"): the loaded state of the kind at the time of the answer.
  void ask_loaded(const std::string& method, const std::string& kind, std::function<void(bool)> answer);

  // kind: "interstitial", "video" (skippable), "rewarded", "banner" or "native".
  void load(const std::string& kind, const Json& args);
  bool is_loaded(const std::string& kind) const;
  // Shows the loaded ad of the kind; nothing when none is loaded. A banner's options may name
  // its edge (`yAlign` "top" or "bottom").
  bool show(const std::string& kind, const Json& options = Json::object());
  void show_banner();
  void hide_banner();
  void destroy_banner();

  void close_fullscreen() override;

  // Reports an outcome in the network's words (event, action, success from its table);
  // nothing when the network has no word for it.
  void report(const std::string& kind, const std::string& action, std::optional<bool> success,
              const std::string& info = {});

 private:
  void answer_load(const std::string& kind, bool ok, const std::string& why, const Json& args);
  void raise(const Json& event);
  void save() override;

  const Network& net_;
  std::string plugin_name_;
  std::map<std::string, bool> loaded_;
  std::string showing_;   // the kind on screen, empty when none
  Listener listener_;
  bool auto_cache_ = false;
  bool holds_keys_ = false;  // a hold on the game's back key while the full-screen ad is up
};

}  // namespace game::lib_ads_adapters
