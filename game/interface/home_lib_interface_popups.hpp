#pragma once
// The HUD's popups in their least form: each is a dimmer `full_bg`, a framed box `bg_rect`
// (with its `box_height`), a title and the buttons its callers need, and it closes through
// the HUD's destroy_popup. The dialogs' own looks and texts come later under the same names.
#include <functional>
#include <optional>
#include <string>

#include "game/interface/home_lib_interface.hpp"

namespace game::home_lib_interface {

class Popup : public lib_object::LibObject {
 public:
  // Run when the popup is closed by the back key (destroy_popup with true).
  std::function<void()> on_close;
  std::string type;  // "challenge_reward" or "level_up_reward" on the reward popups
  bool is_special = false;
  bool dont_fix_safe_y = false;
  double box_height = 0;
  std::string return_dialog;  // a dropdown list: "settings" or "startup_dialog"
  // Watch-video popup: its state ("", "wait", "thanks", "error") and its switch.
  std::string state;
  std::function<void(const std::string& state)> change_state;
  // Reward popups with a double-coins button: doubles the shown reward on success.
  std::function<void(bool success)> double_game_coins;
  std::optional<double> last_coins;
  // Presses a named button of the popup as a tap would; false when it has none.
  bool press(const std::string& button);
  std::map<std::string, std::function<void()>> actions_;  // the buttons' presses, by key
};

// A popup frame: dimmer, box of the height and a title; `name` is the constructor's name
// without "new_". `on_dimmer` runs on a tap on the dimmer (none: the dimmer only swallows).
PopupPtr new_popup(const std::string& name, const std::string& title, double box_height,
                   std::function<void()> on_dimmer = nullptr);
// A labelled button in the popup's box at (x, y) from the box's centre.
NodePtr add_popup_button(const PopupPtr& popup, const std::string& key, const std::string& label, double x, double y,
                         std::function<void()> on_press, double width = 110);
// A line of text in the box at y from its centre.
NodePtr add_popup_text(const PopupPtr& popup, const std::string& key, const std::string& text, double y, double size = 12);

PopupPtr new_challenge_reward_popup(const std::string& kind, const Json& day_or_key, const std::string& challenge_name);
PopupPtr new_buy_more_dialog(const std::string& currency, std::function<void(bool)> callback);
PopupPtr new_locked_dialog(const LockedParams& params);
PopupPtr new_crosspromo_dialog(const std::string& show_type);
PopupPtr new_watch_video_dialog(std::function<void(const std::string& state, bool refresh)> callback, double amount,
                                const std::string& placement, const std::string& currency);
PopupPtr new_too_tired_dialog(const Json& item_def, std::function<void(const Json& target)> callback,
                              const std::string& mode, std::function<void()> on_exit);
PopupPtr new_reward_for_video_dialog(std::function<void(const Json&)> callback, const Json& params);
PopupPtr new_level_rewards_dialog(std::optional<int> level, bool animate, bool level_up);
PopupPtr new_tree_unlock_dialog(std::function<void()> callback);
PopupPtr new_specials_dialog();
// The hen's or a food's wait: the callback gets the pressed button's fields, currency
// "diamonds" once they are paid or "video" (the caller closes the dialog and plays it).
PopupPtr new_grow_timer_dialog(const Json& params, std::function<void(const Json& target)> callback);
// What to plant in the "bush", "tree" or "garden": the callback gets the slot (1 to 3) paid for.
PopupPtr new_choose_grow_food_dialog(const Json& params, std::function<void(int)> callback);
PopupPtr new_rate_dialog(std::function<void(int)> callback);
PopupPtr new_gamenetwork_error_dialog();
PopupPtr new_letter_dialog(const std::string& kind);
PopupPtr new_welcome_back_dialog(double amount);
PopupPtr new_want_to_exit_dialog(std::function<void(bool)> callback, bool no_ad, bool rotated);
PopupPtr new_game_finished_dialog(std::function<void()> callback, bool no_ad, const Json& icon);
PopupPtr new_daily_reward_dialog();
PopupPtr new_daily_challenge_popup();

}  // namespace game::home_lib_interface
