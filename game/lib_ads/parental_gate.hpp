#pragma once
// The parental gate: every hand-off to a web or store page asks a parent first.
// `show_dialog` is the one way in; with the setting `parental_gate` off the success
// callback runs before it returns.
#include <functional>

namespace game::parental_gate {

struct Params {
  std::function<void()> success_callback;
  std::function<void()> fail_callback;
  bool inapp_mode = false;
};

// Opens the gate unless one is open already (then the call does nothing).
void show_dialog(const Params& params = {});

// True while a gate dialog is open.
bool is_open();

}  // namespace game::parental_gate
