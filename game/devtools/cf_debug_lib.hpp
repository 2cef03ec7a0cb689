#pragma once
// The developer's cheat panel, loaded after the first scene when the setting `cf_debug` is on.
// It lives on the stage above every scene, hidden behind the right edge with only its handle
// showing, and holds a scrolling list of buttons that inspect and change the running game.
// Builds without the developer tools keep only `load` and `loaded`, and load nothing.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"
#include "game/devtools/side_panel.hpp"

namespace game::cf_debug_lib {

// Loads the panel (developer builds only; elsewhere one log line).
void load();
bool loaded();

#if TOLVY_DEVTOOLS

// One record of the panel's list (assets/data/cf_debug_entries.json).
struct Entry {
  std::string name, label, kind;  // kind: "button", "button_set" or "break"
  int ids = 0;                    // a set's count of numbered buttons
};
const std::vector<Entry>& entries();

// Where `load_menu` puts an entry: a button's left edge and top; for a set, its row's top and
// the left edge of its first numbered button. Breaks get their row's top.
struct Slot {
  double left = 0, top = 0;
};
std::vector<Slot> layout(const std::vector<Entry>& list, const std::function<double(const Entry&)>& caption_width);

using side_panel::HandleMove;
using side_panel::handle_move;

// The side panel in the green theme, as wide as the screen less 80 units.
class Panel : public side_panel::SidePanel {
 public:
  void create();
  void load_menu();
};
using PanelPtr = std::shared_ptr<Panel>;

// Builds the panel once, closed, at the vertical centre of the screen and at the front.
void init();
const PanelPtr& panel();
// Runs the action of the entry at `index` of the list, as a release of its button (value: the
// numbered button's position). Unknown or empty actions log the label.
void run(std::size_t index, int value = 0);
// The first entry of that name (index into entries()), or -1.
int index_of(const std::string& name);

// The challenge walk's counter, kept for the run.
int challenge_counter();

// Colours of the `green` theme, 0..1.
struct Theme {
  std::array<double, 4> bg, stroke, logo, handle;
};
const Theme& theme();

#endif

}  // namespace game::cf_debug_lib
