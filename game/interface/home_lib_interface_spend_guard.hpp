#pragma once
// The spending guard: a control that spends coins or diamonds or starts a video (a price, a
// shop's tile, a video button, the double-coins button), wherever it stands, takes a tap only
// when that touch began kSpendRestMs after the last touch anywhere on the screen was lifted
// (or began, while it is still down), however long that one was held: the player's touches
// have rested (the stage's last_touch_ms). Inside a box it waits as well kSpendGuardMs after
// the box opened (hold_taps). Every touch before that starts the rest again, and the control
// is drawn faded (kSpendGuardAlpha of its own alpha) while it waits, from its first frame on.
//
// This is the one owner: the controls that spend are marked with mark_spending, under their
// kind from the list below, and every touch handler of such a control (or of a part that
// holds one) asks taps_held or spend_allowed.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/input/input.hpp"

namespace game::home_lib_interface {

inline constexpr double kSpendGuardMs = 1500;
inline constexpr double kSpendRestMs = 1000;
inline constexpr double kSpendGuardAlpha = 0.45;

// Every spending control the game shows, by what it is and where. A control made without its
// kind is a plain `price` (still guarded); every place names its own, so that the list is
// whole and the guard's test can walk to each.
enum class Spender {
  price,               // a price pill whose place has not named it
  exchange_tile,       // the coins shop's exchange tile (diamonds for coins)
  exchange_video,      // the coins shop's video tile
  potion_price,        // the potion shop's price
  food_price,          // the food shop's price
  wardrobe_price,      // the wardrobe's buy pill
  wardrobe_video,      // the wardrobe's rent-by-video button
  furniture_price,     // the price of the furniture shown in the editor or the shop mode
  wheel_spin,          // the wheel of fortune's spin
  tree_price,          // the Christmas tree's unlock price
  reward_video,        // the reward-for-video box's video pill
  watch_video,         // the watch-video box's video button
  locked_video,        // the locked box's rent-by-video button
  locked_price,        // the locked box's unlock price
  grow_price,          // the grow timer box's price
  grow_video,          // the grow timer box's video
  grow_slot_price,     // the price of a slot in the grow food box
  potion_offer_price,  // the potion offer's price
  potion_offer_video,  // the potion offer's video
  level_double,        // the level-up box's double-coins button
  challenge_double,    // the challenge box's double-coins button
  continue_price,      // a mini-game's continue box: its price
  continue_video,      // a mini-game's continue box: its video
  game_over_double,    // a mini-game's game-over double-coins button
  ludo_double,         // ludo's game-over double-coins button
};
inline constexpr std::array<std::string_view, 25> kSpenderNames = {
    "price",          "exchange_tile",      "exchange_video",     "potion_price",
    "food_price",     "wardrobe_price",     "wardrobe_video",   "furniture_price",
    "wheel_spin",     "tree_price",      "reward_video",       "watch_video",      "locked_video",
    "locked_price",     "grow_price",         "grow_video",         "grow_slot_price",  "potion_offer_price",
    "potion_offer_video", "level_double",   "challenge_double",   "continue_price",   "continue_video",
    "game_over_double", "ludo_double"};
static_assert(kSpenderNames.size() == std::size_t(Spender::ludo_double) + 1, "a name for every spending control");
inline constexpr std::string_view spender_name(Spender s) { return kSpenderNames[std::size_t(s)]; }

// Marks a control as one that spends (under its kind; marking again renames it) and has the
// guard fade it while it waits. `on` false: it spends no longer (a price that shows nothing to
// pay).
void mark_spending(engine::display::Node& control, Spender kind = Spender::price, bool on = true);
// The kind of a marked control; null for one that does not spend.
const std::string_view* spending_kind(const engine::display::Node& control);
// Whether a touch handler takes this touch for a control that spends or holds one: asked at
// every phase, it decides when the touch begins (taps_held) and answers the same for the
// touch's later phases; a touch whose beginning it did not see is refused.
bool spend_allowed(engine::display::Node& control, const engine::TouchEvent& e);
// When the controls around and in `control` take a tap again (game-clock ms): the rest after
// the last touch and the box's opening wait; -infinity for one that spends nothing.
double spend_ready_ms(const engine::display::Node& control);
// The spending controls shown on the stage now (for checks and the debug dump).
std::vector<engine::display::NodePtr> shown_spending_controls();

}  // namespace game::home_lib_interface
