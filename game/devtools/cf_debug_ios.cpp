/*
 * Builds a side panel of icon buttons and passes each press to a plug-in, if one was found. init()
 * looks the plug-in up, builds the panel on the stage and listens for the interface being hidden;
 * a button then calls set_icon, which reads the plug-in from the shared State. set_plugin_source
 * replaces where the plug-in comes from and must come before init() to count in that call.
 */
#include "game/devtools/cf_debug_ios.hpp"

#if TOLVY_DEVTOOLS
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"

namespace game::cf_debug_ios {
namespace {

using Json = nlohmann::json;

// Kept as a module of the game's globals, so it is reached through state() and not held in
// file-level variables.
struct State {
  std::shared_ptr<Panel> panel;
  std::shared_ptr<IconPlugin> plugin;
  bool plugin_looked_up = false;
  std::function<std::shared_ptr<IconPlugin>()> source;
  engine::ListenerId listener = 0;
};
State& state() { return globals().module<State>(); }

// 0..255 channels with an opacity out of 255.
std::array<double, 4> rgba(double r, double g, double b, double a = 255) { return {r / 255, g / 255, b / 255, a / 255}; }
const std::array<double, 4> kFrame = rgba(128, 0, 128, 192), kStroke = rgba(96, 0, 96), kHandle = rgba(255, 0, 255, 128);

// The setting is read at each call, so turning "debug" on or off takes effect at the next line.
void debug(const std::string& message) {
  if (!utils::is_true(globals().zerilo_settings, "debug")) return;
  const double secs = std::floor(globals().rt->device_clock().seconds());
  engine::log::always("CF_IOS (" + utils::number_text(secs) + ")", message);
}

// The plug-in is looked for once, on the enterprise build for the iPhone store only.
void look_up_plugin() {
  auto& s = state();
  if (s.plugin_looked_up) return;
  // Set before the build is checked, so a refusal is remembered as well: later calls return at
  // once until set_plugin_source clears the flag.
  s.plugin_looked_up = true;
  const auto& settings = globals().zerilo_settings;
  if (!utils::is_true(settings, "vantorEnterprise") || settings.value("targetPlatform", "") != "itunes") return;
  if (s.source) {
    s.plugin = s.source();
  } else if (auto ads = std::dynamic_pointer_cast<lib_ads_v2::Facade>(globals().lib_ads)) {
    // The native utilities' stand-in records the calls; nothing on the desktop changes an icon.
    std::weak_ptr<lib_ads_v2::Facade> weak = ads;
    // Both calls hold the ads facade weakly and do nothing after it is gone.
    s.plugin = std::make_shared<IconPlugin>();
    s.plugin->set_debug_mode = [weak](bool on) {
      if (auto a = weak.lock()) a->native_utils().set_debug_mode(on);
    };
    s.plugin->set_app_icon = [weak](const std::string& icon) {
      if (auto a = weak.lock()) a->native_utils().set_app_icon(icon);
    };
  }
  if (!s.plugin) {
    debug("WARNING: package not available: plugin.zerilo.nativeutils.1");
    return;
  }
  if (s.plugin->set_debug_mode) s.plugin->set_debug_mode(utils::is_true(settings, "debug"));
}

}  // namespace

const std::vector<MenuEntry>& menu() {
  static const std::vector<MenuEntry> m = {
      {"icon_0", "Default icon", "Default"},
      {},
      {"icon_1", "Rain icon no hat", "AppIcon_rain_no_hat"},
      {},
      {"icon_2", "Rain icon green hat", "AppIcon_rain_green_hat"},
      {},
      {"icon_3", "Yellow icon", "AppIcon_yellow"},
      {},
      {},
  };
  return m;
}

// A break starts a new row, 19 lower, and so does a fourth name in one row. Here "icon_0" stands
// at top 0, the break after it moves to 19 for "icon_1", and so on to 57 for "icon_3". Two breaks
// together leave an empty row.
std::vector<Slot> layout() {
  std::vector<Slot> out;
  int c = 0;
  double top = 0;
  for (const auto& e : menu()) {
    if (e.name.empty() || c == 3) {
      if (c > 0 || e.name.empty()) top += 19;
      c = 0;
      if (e.name.empty()) continue;
    }
    out.push_back({e.name, c * 110.0, top});
    ++c;
  }
  return out;
}

void Panel::create() {
  side_panel::Look look;
  look.frame_width = 200;
  look.frame_fill = kFrame;
  look.stroke = kStroke;
  look.glyph = kStroke;
  look.handle = kHandle;
  look.ms_per_unit = 4;
  look.handle_drop = 60;
  look.handle_to_top = true;
  build(look);

  add_menu("cf_debug_ios_menu");
  // A slot carries only a name, so its label and icon are found by that name; names in the menu
  // must be unique, or a button would be added twice.
  for (const auto& slot : layout())
    for (const auto& e : menu())
      if (e.name == slot.name) add_button(e.name, e.label, 100, slot.left, slot.top, [icon = e.icon] { set_icon(icon); });
}

void set_plugin_source(std::function<std::shared_ptr<IconPlugin>()> available) {
  auto& s = state();
  s.source = std::move(available);
  // The flag and the old plug-in go together, so the next init() asks the new source and
  // has_plugin() is false until then.
  s.plugin_looked_up = false;
  s.plugin.reset();
}

bool has_plugin() { return bool(state().plugin); }

void set_icon(const std::string& name) {
  const std::string icon = name.empty() ? "Default" : name;
  debug("Set Icon: " + icon);
  auto& p = state().plugin;
  if (p && p->set_app_icon) p->set_app_icon(icon);
  else debug("plugin not ready");
}

void init() {
  auto& s = state();
  debug("WARNING: init cf_debug_ios");
  // Comes before the stage check, so the plug-in is found even when there is no stage to hold a
  // panel.
  look_up_plugin();
  auto& stage = globals().stage;
  if (!stage) return;
  if (!s.panel) {
    s.panel = std::make_shared<Panel>();
    s.panel->name = "cf_debug_ios";
    stage->insert(s.panel);
    s.panel->create();
  }
  // Done at each call, not just the first, so a reused panel is centred on the area visible now.
  const auto v = side_panel::visible();
  s.panel->y = v.top + v.height / 2;
  stage->to_front(s.panel.get());
  auto& bus = globals().rt->bus();
  // Without this a repeated init() would leave two handlers on the event.
  if (s.listener) bus.remove(s.listener);
  s.listener = bus.add("dbg_event", [](Json& e) {
    auto it = e.find("interface_visibility");
    auto& p = state().panel;
    if (it == e.end() || !p) return;
    // A value that is not a boolean counts as shown. The panel is closed in both cases; only the
    // handle and the logo follow the value.
    const bool shown = it->is_boolean() ? it->get<bool>() : true;
    p->show(false);
    for (const char* k : {"handle", "logo"})
      if (auto i = p->items.find(k); i != p->items.end()) i->second->is_visible = shown;
  });
}

const std::shared_ptr<Panel>& panel() { return state().panel; }

}  // namespace game::cf_debug_ios
#endif
