#pragma once
// Stand-ins for the phone plug-ins around the ads: the consent manager ("sfbx"), the
// ad-quality plug-in ("adquality") and the native utilities ("nativeutils"). Each keeps its
// state and its calls in "stand_ins/<name>.json" and answers a moment later through the loop.
#include <functional>
#include <string>

#include "engine/native/plugin_stand_in.hpp"

namespace engine::native {

// Writes the stand-in's calls into its state file as `calls` [{method, args, time_ms}].
void save_calls(PluginStandIn& s);

class SfbxStandIn : public PluginStandIn {
 public:
  SfbxStandIn(Runtime& rt, const Paths& paths) : PluginStandIn(rt, paths, "sfbx") {
    check_state({{"subject", Json::value_t::boolean}, {"consent", Json::value_t::boolean}, {"initialized", Json::value_t::boolean}});
  }
  void set_debug_mode(bool on);
  // Starts the consent manager; `listener` gets {result}: "success", or "error" on a failure.
  // The key is kept out of the recorded call.
  void init(const std::string& app_key, bool fullscreen, std::function<void(const Json&)> listener);
  // Whether the player falls under the consent rules (state `subject`, default false).
  bool is_subject_to_gdpr();
  // Shows the consent screen (or, with `settings_screen`, the consent settings); the
  // player's choice is kept as state `consent`.
  void display_consent(bool settings_screen = false);
  bool consent() const { return state().value("consent", false); }
  bool initialized() const { return state().value("initialized", false); }
};

class AdQualityStandIn : public PluginStandIn {
 public:
  AdQualityStandIn(Runtime& rt, const Paths& paths) : PluginStandIn(rt, paths, "adquality") {
    check_state({{"initialized", Json::value_t::boolean}});
  }
  void set_debug_mode(bool on);
  bool is_initialized() const { return state().value("initialized", false); }
  void init(const std::string& app_key, const std::string& log_level, std::function<void(const Json&)> listener);
};

class NativeUtilsStandIn : public PluginStandIn {
 public:
  NativeUtilsStandIn(Runtime& rt, const Paths& paths) : PluginStandIn(rt, paths, "nativeutils") {
    check_state({{"installed_packages", Json::value_t::array, -1e15, 1e15, Json::value_t::string}, {"app_icon", Json::value_t::string}});
  }
  void set_debug_mode(bool on);
  // A random version-4 UUID from OpenSSL's generator; empty when it fails.
  std::string get_random_UUID();
  // The packages installed beside the game (state `installed_packages`, default none).
  Json get_installed_packages();
  // The home-screen icon a tester asked for (state `app_icon`); nothing on the desktop changes.
  void set_app_icon(const std::string& name);
};

}  // namespace engine::native
