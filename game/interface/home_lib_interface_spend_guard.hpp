#pragma once
// The spending guard: a control that spends coins or diamonds or starts a video (a price, a
// video button, the double-coins button), marked with mark_spending, waits longer than the
// tap guard of hold_taps before it takes a tap, kSpendGuardMs, and is drawn faded
// (kSpendGuardAlpha) until then. hold_taps applies it to every marked control of what it holds,
// and taps_held answers for it, so a dialog that opens under a tapping finger never spends.
#include "engine/display/node.hpp"

namespace game::home_lib_interface {

inline constexpr double kSpendGuardMs = 1500;
inline constexpr double kSpendGuardAlpha = 0.45;
// Marks a control as one that spends or starts a video.
void mark_spending(engine::display::Node& control);

}  // namespace game::home_lib_interface
