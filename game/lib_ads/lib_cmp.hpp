#pragma once
// The consent manager: a thin wrapper over the consent plug-in (a stand-in on this desktop).
// It starts the plug-in once, asks whether the player falls under the consent rules, shows
// its consent screen after the start and its consent settings on request. The ad networks
// start only once it has answered (or when it is off).
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine::display {
class Group;
class Node;
}  // namespace engine::display
namespace engine::native {
class SfbxStandIn;
}

namespace game::lib_cmp {

struct ButtonDef {
  std::string icon = "gdpr/gdpr_icon.png";
  double width = 40, height = 38;
  std::optional<double> offset_x, offset_y, x, y;
  std::function<bool()> check_enabled;
  std::function<void(const nlohmann::json&)> on_began, on_ended;
  engine::display::Group* group = nullptr;
};

struct InitOptions {
  bool display_consent = false;
  // Gets the plug-in's result event ({result, is_gdpr}).
  std::function<void(const nlohmann::json& result)> callback;
  bool fullscreen = false;
  bool settings_button = false;
  ButtonDef button_def;
};
void init(const InitOptions& options);
bool is_subject_to_gdpr();
void show_gdpr_settings();
// Removes the floating consent-settings button.
void destroy();
std::shared_ptr<engine::display::Node> gdpr_settings_button();
// How many times the consent manager was started in this run.
int init_count();
// Runs `fn` once the consent manager has answered; true (and `fn` not kept) when it already
// has or never will (off, no ads, no key, no plug-in).
bool when_answered(std::function<void()> fn);
// The plug-in stand-in, when the build has one.
engine::native::SfbxStandIn* plugin();

}  // namespace game::lib_cmp
