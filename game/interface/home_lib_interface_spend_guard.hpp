#pragma once
// The spending guard: a control that spends coins or diamonds or starts a video (a price, a
// video button, the double-coins button), marked with mark_spending, takes a tap only when
// that touch began kSpendRestMs after the last touch that began anywhere on the screen (the
// player's touches have rested) and kSpendGuardMs after its box opened (hold_taps). Every
// touch before that starts the rest again, and the control is drawn faded
// (kSpendGuardAlpha) while it waits. hold_taps applies it to every marked control of what it
// holds and taps_held answers for it, so a box that opens under a tapping finger never spends.
#include "engine/display/node.hpp"

namespace game::home_lib_interface {

inline constexpr double kSpendGuardMs = 1500;
inline constexpr double kSpendRestMs = 1000;
inline constexpr double kSpendGuardAlpha = 0.45;
// How often a shown box looks whether its spending controls still wait (for their fade).
inline constexpr double kSpendLookMs = 50;
// Marks a control as one that spends or starts a video.
void mark_spending(engine::display::Node& control);

}  // namespace game::home_lib_interface
