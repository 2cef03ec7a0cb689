#pragma once
// The HUD's controls: the stretchable text bar, the nine-part box and the switch; the price
// pill, the price row and the video button; the locked note and the rent pill; the need
// gauges and their menu; the level bar; the shop-menu bar and the currency bars.
// Every control reports a completed tap to its maker's callback as a TapEvent; the HUD
// passes its button_handler, which reads the target's fields.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/display/text.hpp"
#include "engine/input/input.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/lib_object.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::home_lib_interface {

using Json = nlohmann::json;
using engine::display::NodePtr;
using engine::display::Node;
using TextPtr = std::shared_ptr<engine::display::Text>;

// A completed tap: the touch, the control that reports it and the target's fields the
// routers read (name, which, scene_name, no_bounce, is_selected, touch_on_price, ...).
struct TapEvent {
  engine::TouchEvent touch;
  NodePtr object;
  Json target = Json::object();
};
using TapCallback = std::function<void(const TapEvent&)>;

// A text in the current language's font.
TextPtr new_text(const std::string& text, double size, engine::display::Group* parent = nullptr);
// The current language's text of the key ("" when absent).
std::string lang_text(const std::string& key);
// A layer of the object that carries its name in the display tree.
lib_object::GroupPtr named_layer(lib_object::LibObject& object, const std::string& layer);
// The press, slide and release of a control with a pressed look (`look(true)` while the finger
// is on it). `inside` on a release or cancel over the control, `outside` off it, `held` while
// the touch goes on, `refused` for a touch the control does not take.
enum class Press { refused, held, inside, outside };
Press track_press(Node& control, const engine::TouchEvent& e, bool& focused, const std::function<void(bool)>& look);
// The tap guard of a dialog that appears under the player's finger: for `ms` from now no
// control inside `shown` takes a touch, and a touch that began before this call never presses
// one (a press takes a touch that began on the control). track_press and the dialog frame ask
// it, so every button of a dialog keeps to it.
inline constexpr double kTapGuardMs = 400;
void hold_taps(Node& shown, double ms = kTapGuardMs);
// True while a hold_taps of the node or of one of its ancestors is in force, and, for a control
// that spends or holds one, until the spending guard lets it take a tap.
bool taps_held(const Node& control);
// Asks the main pet to look ahead again.
void post_reset_eyes();
// A touch event as the routers read it: {x, y, phase}.
Json touch_json(const engine::TouchEvent& e);

// ---- breadcrumbs: the "new" marks that lead to what a level-up unlocked ----

// The record {main_menu, shop_menu, skin_menu}; null while absent (not loaded, or unreadable).
const Json* breadcrumbs();
// params: action ("reset", "load", "save", "add", "remove" or none), category, items, def,
// menu, button, refresh, save. Writes "breadcrumbs.json" whole when saving.
void set_breadcrumbs(const Json& params);
// The HUD's marks on its shop and games buttons.
void refresh_hud_breadcrumbs();

// ---- what the controls ask of the HUD ----

// Marks the level-up popup due and shows it where it may.
void show_level_popup();
// Whether a popup is open over the HUD.
bool popup_open();
// Opens the level rewards list of the level in its browsing form.
void show_level_rewards(int level);
// Shows the level-up popup when one is due (after an overlay closed).
void show_level_popup_if_due();
// Moves the HUD's top-row buttons to keep their distance from the coins bar.
void correct_ui_buttons_x();

// ---- boxes and switch ----

class UiTextBox : public lib_object::LibObject {
 public:
  // Parameters: def_id or images, width, text or text_id, icon or icon_id, font_name,
  // font_size, font_color, hide_left.
  explicit UiTextBox(const Json& params);
  TextPtr text;
  NodePtr icon, left, middle, right;
  double text_offset_x = 0, icon_offset_x = 0;
  std::optional<double> icon_spacing;
  double anchor_x_ = 0.5, anchor_y_ = 0.5;
  double inner_width = 0;
  void set_text(const Json& text = nullptr, bool skip_relayout = false);
  void set_icon(const Json& icon = nullptr, bool skip_relayout = false);
  void reposition();
  void set_anchor(std::optional<double> ax = std::nullopt, std::optional<double> ay = std::nullopt);
  // The bar's outer width: the inner width and both ends.
  double total_width() const;

 private:
  double end_width_ = 0, end_height_ = 0;
};
std::shared_ptr<UiTextBox> new_ui_text_box(const Json& params);

class UiBgBox : public lib_object::LibObject {
 public:
  // Parameters: def_id or images, width, height (default: the visible screen).
  explicit UiBgBox(const Json& params);
  double box_width = 0, box_height = 0;
  // top_l, top_r, bottom_l, bottom_r, top, bottom, left, right, center
  std::map<std::string, NodePtr> parts;
  void reposition();
  void set_anchor(double ax = 0.5, double ay = 0.5);
};
std::shared_ptr<UiBgBox> new_ui_bg_box(const Json& params);

class UiSwitch : public lib_object::LibObject {
 public:
  UiSwitch(const Json& params, TapCallback callback);
  bool is_selected = false, is_enabled = true;
  NodePtr image_on, image_off;
  void set_selected(bool on);
  void enable(bool on) { is_enabled = on; }
  void set_anchor(double ax = 0.5, double ay = 0.5);
  // The touch handling, also driven by the price row.
  bool touch(const engine::TouchEvent& e);
  Json target() const;

 private:
  TapCallback callback_;
  bool toggle_ = true;
  bool focused_ = false;
};
std::shared_ptr<UiSwitch> new_ui_switch(const Json& params, TapCallback callback = nullptr);

// ---- locked note and rent pill ----

class LockedInfo : public lib_object::LibObject {
 public:
  LockedInfo();
  bool is_activated = true;
  int level = 12;
  TextPtr text;
  NodePtr left, middle, right, lock;
  void set_value(int level);
  void set_orientation(const std::string& direction);
  void activate(bool on);

 private:
  double text_y_ = -2.5;
};
std::shared_ptr<LockedInfo> new_locked_info();

class RentTimer : public lib_object::LibObject {
 public:
  explicit RentTimer(std::function<void()> on_end = nullptr);
  TextPtr text;
  NodePtr bg, lock;
  double end_time = 0;  // device seconds
  void set_value(double end_time);
  void stop_clock();
  void set_clock();

 private:
  std::function<void()> on_end_;
};
std::shared_ptr<RentTimer> new_rent_timer(std::function<void()> on_end = nullptr);
// "HH:MM:SS" of the seconds left (at least two digits each); "00:00:00" for none.
std::string clock_text(double seconds_left);

// ---- price pill, price row, video button ----

class Price : public lib_object::LibObject {
 public:
  // Options: size "small" (default), "big" or "double".
  Price(TapCallback callback, const Json& options);
  std::string currency;
  double str_width = 0;
  bool is_enabled = true, is_activated = false;
  TextPtr price;
  NodePtr currency_icon, ad_icon;
  std::string size;
  // The value: {price, currency, offset_x, min_width}.
  void set_value(const Json& value, std::optional<double> max_width = std::nullopt, bool plain = false);
  void activate(bool on);
  void enable(bool on) { is_enabled = on; }
  bool touch(const engine::TouchEvent& e);
  Json target() const;
  double end_width() const { return end_w_; }

 private:
  TapCallback callback_;
  double end_w_ = 15, end_h_ = 20;
  NodePtr normal_[3], pressed_[3];  // right end, middle, left end
  bool focused_ = false;
};
std::shared_ptr<Price> new_price(TapCallback callback, const Json& options = Json::object());

class PriceButton : public lib_object::LibObject {
 public:
  // Options: width (160), hide_text, hide_bg, toggle, video.
  PriceButton(TapCallback callback, const Json& options);
  void destroy() override;
  Json options;
  bool is_selected = false, is_enabled = true, is_marked = false;
  bool no_bounce = true;
  double row_width = 160;
  // The named parts: item_name, buy_bg, buy_item_button, locked_info, use_bg, use_switch,
  // mark_icon, video_button, video_button_ad_sticker, video_time_text, video_button_touch,
  // video_time_info, video_time_info_touch.
  TextPtr item_name;
  std::shared_ptr<UiTextBox> buy_bg, use_bg;
  std::shared_ptr<Price> buy_item_button;
  std::shared_ptr<LockedInfo> locked_info;
  std::shared_ptr<UiSwitch> use_switch;
  std::shared_ptr<RentTimer> video_time_info;
  NodePtr video_button_touch, video_time_info_touch;
  bool video_ready = false;
  void update(const Json& params = nullptr);
  void enable(bool on);
  void mark(bool on);
  void rewarded_video_event(const Json& event);
  bool touch(const engine::TouchEvent& e, const NodePtr& part);
  Json target() const;

 private:
  TapCallback callback_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // listeners check it is still there
  std::uint64_t video_listener_ = 0;
  bool focused_ = false;
  NodePtr touched_;
  std::shared_ptr<UiSwitch> make_switch();
};
std::shared_ptr<PriceButton> new_price_button(TapCallback callback, const Json& options = Json::object());

class VideoButton : public lib_object::LibObject {
 public:
  VideoButton(TapCallback callback, int text_index, const Json& options);
  void destroy() override;
  bool is_enabled = false, is_activated = false;
  NodePtr active, inactive, sticker;
  TextPtr label, shadow;
  void activate(bool on);
  void enable(bool on) { is_enabled = on; }
  void rewarded_video_event(const Json& event);
  bool touch(const engine::TouchEvent& e);

 private:
  TapCallback callback_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::uint64_t listener_ = 0;
  bool focused_ = false;
};
std::shared_ptr<VideoButton> new_video_button(TapCallback callback, int text_index = 1,
                                              const Json& options = Json::object());
// Whether a rewarded video of the placement may be offered now (show_video and the facade).
bool video_ready(const std::string& placement);
// Greys (or colours again) an object and its whole subtree.
void set_greyscale(const NodePtr& object, bool grey);

// ---- need gauges ----

class StatusButton : public lib_object::LibObject {
 public:
  StatusButton(int id, TapCallback callback);
  void destroy() override;
  int id = 1;
  std::string stat, scene_name;
  double value = 0;
  bool is_enabled = true;
  NodePtr shadow, glow, bg, fill, shine, button, critical_icon;
  lib_object::GroupPtr fill_group;
  double set_progress(std::optional<double> value, bool no_trans = false);
  void activate(const std::string& scene);
  void enable(bool on);
  bool holds() const { return holding_; }

 private:
  TapCallback callback_;
  bool holding_ = false;
  bool shown_ = false;
  void settle(bool release);
  void hold(bool on);
  void pulse();
};
std::shared_ptr<StatusButton> new_status_button(int id, TapCallback callback = nullptr);

class StatusMenu : public lib_object::LibObject {
 public:
  explicit StatusMenu(TapCallback callback);
  bool is_enabled = true;
  std::optional<double> set(const Json& params);
  std::optional<double> get(const std::string& need) const;
  void activate(const std::string& scene);
  void enable(bool on);
  std::shared_ptr<StatusButton> button(const std::string& need) const;
};
std::shared_ptr<StatusMenu> new_status_menu(TapCallback callback = nullptr);

// ---- level bar ----

struct LevelReward {
  double coins = 0, diamonds = 0;
};
// The coins and diamonds for reaching a level (at least 1).
LevelReward get_level_reward(int level);
// Pays each level the store raises once, from the store's level_changed, and marks the
// level-up popup due; registered once at start-up, before the store's first catch-up.
void listen_level_rewards();

class LevelBar : public lib_object::LibObject {
 public:
  LevelBar();
  void destroy() override;
  int level = 1;
  double progress = 0;
  bool is_touch = false;
  bool vertical = false;
  TextPtr level_text;
  NodePtr level_bg, fill, critical_icon;
  lib_object::GroupPtr fill_group;
  double set_progress(std::optional<double> value, bool no_trans = false);
  int set_level(std::optional<int> level, bool silent = false);
  int get_level() const { return level; }
  double get_progress() const { return progress; }
  void check_critical_status();
  bool touch(const engine::TouchEvent& e);
  // Where the fill stands (x of its right end, or y of its top edge).
  double fill_position() const;

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::uint64_t critical_listener_ = 0;
  bool focused_ = false;
  double target_of(double value) const;
  void place_fill(double pos);
  void move_fill(double to, double ms, const std::string& easing, std::function<void()> then);
  void sparkles(double ms);
  void wrap_check();
};
std::shared_ptr<LevelBar> new_level_bar();

// ---- shop-menu bar and currency bars ----

class ShopMenuButton : public lib_object::LibObject {
 public:
  explicit ShopMenuButton(const ShopCategory& def);
  std::string which;
  bool selected = false, is_enabled = true;
  void set_selected(const std::string& kind);
  void enable(bool on) { is_enabled = on && !selected; }
  Json target() const;
};

class ShopMenu : public lib_object::LibObject {
 public:
  explicit ShopMenu(TapCallback callback);
  void destroy() override;
  std::string selected_item;
  bool is_enabled = true;
  std::optional<double> prev_coins_x;
  std::map<std::string, std::shared_ptr<ShopMenuButton>> buttons;
  void set_selected(const std::string& kind);
  void refresh_breadcrumbs();
  void enable(bool on);
  // Places the tabs along the row from the HUD's buttons as they stand now (the window's shape
  // changed them).
  void lay_out();

 private:
  TapCallback callback_;
};
std::shared_ptr<ShopMenu> new_shop_menu(TapCallback callback = nullptr);

class CurrencyDisplay : public lib_object::LibObject {
 public:
  CurrencyDisplay(TapCallback callback, const std::string& currency);
  std::string currency = "coins";
  double value = -1;
  bool is_enabled = true;
  TextPtr number;
  NodePtr right_cap, middle, left_cap, icon;
  double middle_width = 0;
  void set_value(std::optional<double> value, bool force = false);
  // While held the bar keeps the figure it shows; the latest value set meanwhile is shown
  // when it is let go (a reward paid at once shows when it flies in).
  void hold(bool on);
  std::optional<double> held;
  void enable(bool on) { is_enabled = on; }
  Json target() const { return {{"name", "button_buy"}, {"which", "coins"}}; }
  // The number's width plus the icon's spacing.
  double needed_width() const;
  // The left end of the bar in its parent.
  double left_x() const { return x - (13 + middle_width + 15); }

 private:
  TapCallback callback_;
  bool focused_ = false;
  void lay_out(double middle);
};
std::shared_ptr<CurrencyDisplay> new_currency_display(TapCallback callback = nullptr,
                                                      const std::string& currency = "coins");

// ---- toggle button and clock timer ----

class ToggleButton : public lib_object::LibObject {
 public:
  using Target = std::function<void(const engine::TouchEvent&)>;
  // A look: an image path (sized by the parameters' width and height, 35 each), or a maker.
  struct Look {
    std::string image;
    std::function<NodePtr()> make;
  };
  // Parameters: unactive_name, active_name (image paths), width, height.
  ToggleButton(const Json& params, Look unactive, Look active, Target target);
  bool enabled = true, is_activated = false;
  NodePtr active_image, unactive_image;
  void enable(bool on) { enabled = on; }
  void activate(bool on);
  bool touch(const engine::TouchEvent& e);

 private:
  Target target_;
  bool focused_ = false;
};
std::shared_ptr<ToggleButton> new_toggle_button(const Json& params, ToggleButton::Target target);

class ClockTimer : public lib_object::LibObject {
 public:
  explicit ClockTimer(std::function<void()> on_end = nullptr);
  void destroy() override;
  double start_time = 0, end_time = 0;  // device seconds
  double rent_time_left = 0, right_time_left = 0, left_time_left = 0;  // ms
  bool ended = false;
  NodePtr left_half, right_half, hand;
  // {start_time, end_time}
  void set(const Json& times);
  void update();
  // "play" runs the clock out; anything else freezes it.
  void play_continue_clock(const std::string& mode);
  // Follows the application's resume (the maker calls it once the clock has its owner).
  void listen();

 private:
  std::function<void()> on_end_;
  std::uint64_t app_listener_ = 0;
  bool playing_ = false;
  void finish();
};
std::shared_ptr<ClockTimer> new_clock_timer(std::function<void()> on_end = nullptr);

// ---- store buttons, overlays and prizes ----

// Shows (mode true) or removes a room's store button {which, mode, offset_x, offset_y,
// no_trans}; not in a friend's home. The group holds a new button (default: the HUD's
// status layer).
void show_store_button(const Json& params, const engine::display::GroupPtr& group = nullptr);
void hud_show_store_button(Interface& hud, const Json& params, const engine::display::GroupPtr& group = nullptr);
// Removes every store button, or only those standing inside `within` when it is given.
void hide_store_buttons(Interface& hud, const engine::display::Node* within = nullptr);
void show_cooking_scene(bool on, bool success = false);
void show_wheel_of_fortune(bool on, bool free_spin = false);
struct WheelCheck {
  bool enabled = false, free = false;
};
WheelCheck check_wheel_of_fortune();
// Stores the time of a spin (device-clock seconds) as the wheel's last spin.
void note_wheel_spin(double at);
// Closings of the wheel in this run.
int& wof_closed_cnt();
// {image, width, height, item_id, kind} of a food or potion; nothing for another id.
std::optional<Json> prepare_prize_data(const Json& item_id);
// Adds the prize to the stock (keeping its lock) and flies it to the top right: {qty, x, y,
// stored: already in the stock, only shown}.
void give_prize(const Json& item_id, const Json& params = Json::object());
// The baking and wheel overlays.
void register_interface_scenes(engine::scene::SceneManager& composer);

// ---- first run: startup dialog, privacy, language dropdown, tutorial ----

// The language record at the session's language_index (the first one outside the list).
Json current_language();
// The birth-year row chosen in the last startup dialog, kept across its rebuilds.
std::optional<int>& welcome_selected_age();
// Set the first time the tutorial's last page is built in a run.
bool& tutorial_completed();
// The years from `year` down to 1910, newest first, with "------" as the 15th row.
std::vector<std::string> birth_year_rows(int year);
// The native confirmation, then the privacy page in the browser.
void show_privacy_alert();
// The game's alerts (the privacy question among them) drawn in the dialogs' style.
void install_alert_look();
// Opens the setting privacy_url when it is an https address; false (logged) otherwise.
bool open_privacy_page();

class PrivacyButton : public lib_object::LibObject {
 public:
  PrivacyButton();
  lib_object::GroupPtr bar;
  TextPtr text;
  // Turns the bar upside down to hang under a box.
  void flip();
  // At the middle of the view's lower edge, where it stands alone.
  void stand_by_lower_edge();
};
std::shared_ptr<PrivacyButton> new_privacy_button();

class StartupDialog : public Popup {
 public:
  explicit StartupDialog(bool age_gate);
  ~StartupDialog() override;
  void destroy() override;
  // The appear and the selection scan; the makers call it once the dialog has its owner.
  void start();
  bool blocked = false;  // taps wait for the pop
  std::shared_ptr<engine::display::Rect> dim;
  lib_object::GroupPtr box, language_frame;
  std::shared_ptr<PriceButton> accept;
  std::shared_ptr<PrivacyButton> privacy;
  std::shared_ptr<engine::widgets::ScrollView> list;  // the birth years
  std::optional<std::string> selected_value() const;
  std::optional<std::size_t> selected_row() const { return selected_; }
  void step(int direction);  // -1 toward newer years, +1 toward older
  void on_accept();
  void scan_selection();

 private:
  bool age_gate_ = false;
  std::vector<std::string> rows_;
  std::vector<lib_object::GroupPtr> row_nodes_;
  std::optional<std::size_t> selected_;
  void build_age_group(double y);
  void build_cookies_notice();
  void select(std::size_t row);
  bool arrow_touch(const engine::TouchEvent& e, const NodePtr& arrow, int direction);
};
// The startup dialog; the HUD's slot takes new_startup_dialog or new_age_gate_dialog.
std::shared_ptr<StartupDialog> make_startup_dialog(bool age_gate);
PopupPtr new_startup_dialog();
PopupPtr new_age_gate_dialog();

class SettingsDropdown : public Popup {
 public:
  SettingsDropdown(const std::string& kind, const std::string& selected);
  void destroy() override;
  void start();
  bool blocked = false;
  std::shared_ptr<engine::display::Rect> dim;
  lib_object::GroupPtr box;
  std::shared_ptr<engine::widgets::ScrollView> list;
  // A release on a language's row.
  void choose(const Json& index);
};
std::shared_ptr<SettingsDropdown> make_settings_dropdown(const std::string& kind, const std::string& selected);
PopupPtr new_settings_dropdown_menu(const std::string& kind, const std::string& selected);

class TutorialDialog : public Popup {
 public:
  TutorialDialog(int page, bool effect);
  int page = 1;
  TutorialPage def;  // the page record
  bool blocked = false;
  std::shared_ptr<engine::display::Rect> dim;
  lib_object::GroupPtr box, character_layer;
  std::shared_ptr<lib_character::Character> pet;
  void add_character(bool show);
  void start();

 private:
  bool effect_ = false;
  void turn(const NodePtr& arrow, int to);
  void end_with(const NodePtr& button);
};
std::shared_ptr<TutorialDialog> make_tutorial_dialog(int page, bool effect = false);
PopupPtr new_tutorial_dialog(int page, bool effect = false);
// What closing the tutorial does: tutorial mode ends, the kitchen, the sign-in step.
void tutorial_on_close();

// What these dialogs ask of the HUD's popup slots.
void open_language_dropdown(const Json& selected, const std::string& return_dialog);
// Builds the need buttons, the level bar and the counters into the HUD, and loads the marks.
void place_widgets(Interface& hud);
// Enables or disables the controls among the HUD's items.
void enable_widgets(Interface& hud, bool on);
void close_language_dropdown();
void close_startup_dialog();
void open_tutorial(int page, bool effect);
void close_tutorial(bool call_on_close);
void register_notifications_again();
void sign_in_after_tutorial();

// ---- furniture edit stick ----

// The owner's answer to the stick opening (direction 0) and to its arrows (-1, +1); the pin
// carries `item` and `new_ids` in its props.
using EditCallback = std::function<void(const NodePtr& pin, int direction)>;

class EditButton : public lib_object::LibObject {
 public:
  // Parameters: item, def_name, x, y, r, h_flip, offset_x, offset_y, force_locked.
  EditButton(const Json& params, EditCallback callback);
  ~EditButton() override;
  std::string item;
  bool expanded = false, is_enabled = true;
  double offset_x = 0, offset_y = 0;
  Json new_ids = Json::object();  // variant id (as text) -> true
  lib_object::GroupPtr pin;
  NodePtr pin_on, pin_off;
  std::shared_ptr<PriceButton> price_button;
  void expand(bool on);
  void reposition_price_button();
  void link_to_interface(bool on);
  void hide_others();
  void enable(bool on);

 private:
  friend std::shared_ptr<EditButton> new_edit_button(const Json&, EditCallback, const engine::display::GroupPtr&);
  EditCallback callback_;
  std::weak_ptr<engine::display::Group> group_;  // the parent it goes into, held weakly
  bool reversed_ = false, pin_focused_ = false;
  void start();
  bool pin_touch(const engine::TouchEvent& e);
  bool arrow_touch(const engine::TouchEvent& e, const NodePtr& arrow);
};
// Builds a stick, registers it in the HUD as "button_edit_" + item and puts it into the group
// (default: the HUD's edit_buttons layer). Nothing without a HUD.
std::shared_ptr<EditButton> new_edit_button(const Json& params, EditCallback callback = nullptr,
                                            const engine::display::GroupPtr& group = nullptr);

}  // namespace game::home_lib_interface
