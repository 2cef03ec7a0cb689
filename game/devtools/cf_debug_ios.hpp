#pragma once
// A tester's panel for the app's home-screen icon: a purple side panel with one button per
// icon (the primary one and three alternates), each asking the native utilities to switch
// to it. Loading it shows it at once; nothing in the game loads it. Developer builds only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/devtools/side_panel.hpp"

namespace game::cf_debug_ios {

#if TOLVY_DEVTOOLS

// The native utilities' two calls that the panel makes.
struct IconPlugin {
  std::function<void(bool debug)> set_debug_mode;
  std::function<void(const std::string& icon)> set_app_icon;
};

// The menu: a button's name, label and icon, or a break (empty name).
struct MenuEntry {
  std::string name, label, icon;
};
const std::vector<MenuEntry>& menu();

// Where each button of the menu stands (left edge, top), breaks skipped.
struct Slot {
  std::string name;
  double left = 0, top = 0;
};
std::vector<Slot> layout();

class Panel : public side_panel::SidePanel {
 public:
  void create();
};

// The plug-in is found only on the enterprise build for the iPhone store; `available`
// offers it (the desktop has none unless a test or a stand-in gives one).
void set_plugin_source(std::function<std::shared_ptr<IconPlugin>()> available);
// Builds the panel once (later calls reuse it), centres it and brings it to the front, and
// listens to "dbg_event".
void init();
const std::shared_ptr<Panel>& panel();
// Asks for the icon; "Default" when empty.
void set_icon(const std::string& name);
// Whether the plug-in was found at load.
bool has_plugin();

#endif

}  // namespace game::cf_debug_ios
