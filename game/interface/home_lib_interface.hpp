#pragma once
// The HUD module: the one HUD object that outlives scenes, the room ring, the shop and editor
// flags the rooms read, and the small helpers the HUD's controls share. Every HUD press goes
// through the touch handler (which defers it to the next frame) into the router.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"

namespace game::home_lib_interface {

using Json = nlohmann::json;
using engine::display::NodePtr;

class Popup;
using PopupPtr = std::shared_ptr<Popup>;

// The one pending rewarded-video answer of the HUD: nothing, a function of the event, or the
// marker an owner leaves when it is destroyed first, which swallows one late answer.
struct VideoCallback {
  std::function<void(const Json& event)> fn;
  bool on_destroy_nil = false;
  std::uint64_t id = 0;  // which offer set it
  bool is_set() const { return fn || on_destroy_nil; }
  void clear() { *this = {}; }
};

// The unlock dialog's parameters: name, locked_def, locked_item, callback(locked_item), rent_callback, rentable, log_title.
struct LockedParams {
  std::string name = "no_image";
  Json locked_def;
  Json locked_item;
  std::function<void(const Json& locked_item)> callback;
  std::function<void()> rent_callback;
  bool rentable = false;
  std::string log_title = "shopping_house";
};

class Interface : public lib_object::LibObject {
 public:
  Interface();

  bool enabled = true;  // while false the touch handler drops every press
  bool shop_buttons_hidden = false;
  bool& isVisible = is_visible;  // the HUD's own visibility
  bool wait_for_popup = false;  // a popup is about to appear: presses are dropped
  bool minigame_mode = false;   // a shop or dialog is open over a running mini-game
  // What a shop closed over a mini-game brings back (its continue offer and clock); the
  // mini-game frame sets it when it is built.
  std::function<void()> resume_minigame;
  VideoCallback video_callback;
  // Enables or disables the HUD's buttons; while disabled an invisible full-screen rectangle
  // on top swallows every touch (keep_touch leaves the room touchable).
  virtual void enable(bool on, bool keep_touch = false);
  void block_touch(bool on);
  // Removes every store button; given the room or scene being left, only those standing in it
  // (the place entered may have made its own already).
  virtual void hide_shop_buttons(const engine::display::Node* within = nullptr);

  // The release handler of every HUD button. False while the HUD is disabled; otherwise the
  // press is taken (true) and, unless a popup is being scheduled, runs on the next frame:
  // `button` (when given) bounces first as the target's `no_bounce` / `callback_bounce` say.
  bool button_handler(const Json& target, const NodePtr& button = nullptr);
  // The router: runs a press {name, which, scene_name, game_name, no_transition, ...} now.
  virtual bool _button_handler(const Json& target);

  // The tiredness gate (the module's check_can_play_minigame).
  void check_can_play_minigame(std::function<void()> go, bool force = false, const std::string& mode = "",
                               std::shared_ptr<lib_object::LibObject> owner = nullptr);

  void end_shop_mode();
  void end_edit_mode();
  void end_shop_menu();
  void end_minigame_shop();
  // Switches the layers for a place: "christmas_tree", "house", "spa", "hospital", "home_disco".
  void set_menu(const std::string& kind);
  // Builds the ten layers and the buttons on the landscape screen.
  void create();
  // Lays the HUD out again for the visible area as it is now, after the window's size or
  // its band changed (home_lib_interface_layout.cpp): as when the HUD is made at that shape.
  void follow_window();
  bool is_shown(const std::string& layer) const;
  void show_layer(const std::string& layer, bool on);
  bool shop_menu_open = false;
  // Opens or closes the shop-menu bar; while it is open the shop button closes the shop.
  void show_shop_menu(bool on);
  // On the land the world-home button stands in for the world button.
  void check_world_button();
  // Shows the wheel-of-fortune button while the wheel may be spun (and not in the first run).
  void check_wheel_button();
  // The mark on the challenge button while today's challenge is open.
  void challenge_exclamation();
  // The price button of the furniture editor, made once.
  void show_price_button();
  // Removes the edit sticks and the price button; clears edit mode unless keep_mode.
  void destroy_edit_buttons(bool keep_mode = false);
  // Dips the background music under a popup's sound for delay_ms.
  void fade_bg_music(double delay_ms);
  // The shown price button's parameters (the furniture variant in the editor: data, save_name,
  // id, curr_id, is_marked) and the room's answer (true: the variant may be used).
  Json price_params;
  std::function<void(bool)> price_room_callback;
  // The widgets' setters: a need bar (its new value), a counter, the level bar, the price button.
  std::optional<double> set_need(const std::string& need, double value, bool no_trans);
  void set_currency(const std::string& key, double amount);
  void set_level_bar(std::optional<double> level, std::optional<double> progress, bool no_trans);
  void update_price(const Json& params);
  // Opens the settings and the achievements overlays (the module's show_settings, show_achievements).
  void show_settings(bool on);
  void show_achievements(bool on);

  // ---- popups (their slots are items: popup_dialog, popup_dialog_tutorial, dropdown_dialog,
  // startup_dialog) ----
  PopupPtr popup(const std::string& slot = "popup_dialog") const;
  void on_popup_create(PopupPtr popup = nullptr);
  void destroy_popup(bool call_on_close = false);
  void destroy_popup_tutorial(bool call_on_close = false);
  void destroy_dropdown();
  void check_show_next_level(bool force = false);
  void check_show_challenge(bool force = false);
  void check_show_achievement();
  void check_show_daily_reward();
  bool check_show_welcome_back_dialog();
  bool check_show_special_popup(const std::string& key);

  void show_challenge_reward_popup(bool on, const std::string& achievement_key = "");
  void show_buy_more_dialog(bool on, const std::string& currency = "coins", std::function<void(bool)> callback = nullptr);
  void show_locked_dialog(bool on, LockedParams params = LockedParams());
  void show_crosspromo_dialog(bool on, const std::string& show_type = "");
  // on: "true", "false" or "set_error" (the open watch-video popup goes to its error state).
  virtual void show_watch_video_dialog(const std::string& on, std::function<void(const std::string& state, bool refresh)> callback = nullptr,
                               double amount = 0, const std::string& placement = "", const std::string& currency = "coins");
  void show_too_tired_dialog(bool on, const Json& item_def = Json(), std::function<void(const Json& target)> callback = nullptr,
                             const std::string& mode = "", std::function<void()> on_exit = nullptr);
  void show_reward_for_video_dialog(bool on, std::function<void(const Json&)> callback = nullptr, const Json& params = Json());
  void show_rewards_dialog(bool on, std::optional<int> level = std::nullopt, bool animate = false, bool level_up = false);
  void show_tutorial_dialog(bool on, int page = 1, bool animate = false);
  void tree_unlock_dialog(bool on, std::function<void()> callback = nullptr);
  void show_specials_dialog(bool on, const std::string& kind = "");
  // The grow-timer offer; on_paid runs once the diamonds are paid.
  void show_grow_timer_dialog(const Json& params, std::function<void()> on_paid);
  // The callback gets the pressed button's fields: currency "diamonds" (paid) or "video".
  void show_grow_timer_dialog(bool on, const Json& params = Json(), std::function<void(const Json& target)> callback = nullptr);
  void show_choose_grow_food_dialog(bool on, const Json& params = Json(), std::function<void(int)> callback = nullptr);
  // Opens (on true) or closes the rate popup; the handler gets 1 (rate) or 2 (not now).
  virtual void show_rate_dialog(bool on, std::function<void(int answer)> handler);
  void show_gamenetwork_error_dialog(bool on);
  void show_letter_dialog(bool on, const std::string& kind = "");
  void show_welcome_back_dialog(bool on, double amount = 0);
  void show_want_to_exit_dialog(bool on, std::function<void(bool)> callback = nullptr, bool no_ad = false, bool rotated = false);
  void show_game_finished_dialog(bool on, std::function<void()> callback = nullptr, bool no_ad = false, const Json& icon = Json());
  void show_daily_reward_dialog(bool on);
  void show_dropdown_menu(bool on, const std::string& kind = "", const std::string& selected = "",
                          const std::string& return_dialog = "");
  // Destroys an open start-up dialog; with on true builds it again.
  virtual void show_startup_dialog(bool on);
  // The daily-challenge dialog into the popup slot (the router's "button_challenge").
  void show_daily_challenge_popup();

  // ---- friend visits (home_lib_interface_friends.cpp) ----
  // "button_friend": through the tiredness gate, counts the visit, turns friend mode on and
  // goes to a random room of the friend. True when the scene changes now; `to` is its place.
  bool start_friend_visit(const Json& target, int& to);
  // "button_close" while visiting: after 1500 ms ends the visit and goes to the transit scene.
  bool leave_friend_visit(const Json& target, int& to);
  // Lays the HUD out for a visit (the friend's title and the next-friend button) or for home.
  void check_visit_friend_mode();

 private:
  void show_layers(std::initializer_list<const char*> names, bool on);
  // Remembers the area the HUD is laid out for and follows the window from now on.
  void follow_window_sizes();
  NodePtr add_button(const std::string& key, const std::string& layer, const std::string& image, double w, double h,
                     double x, double y, Json target);
  bool change_scene(const std::string& name, const std::string& effect, double time);
  void open_shop(Json target);
  bool close(const Json& target, int& to);
  void buy_item(const Json& target);
  void enable_counters(bool on);
  // Builds a popup into its slot after closing the open one (the ordinary protocol).
  bool open_popup(bool on, const std::string& sound, const std::function<PopupPtr()>& make);
  // Starts the single popup check timer; false when one is pending already.
  bool schedule_popup(double delay, std::function<void()> fire);
  bool popup_check_pending() const;
};
using HudObject = Interface;

// The free-coins video button: a shine, the button and five sparkles; it shows itself while a
// "shop_video" can be shown and opens the watch-video popup for 25 coins.
class RewardedCoinsButton : public lib_object::LibObject {
 public:
  bool keep_hidden = false;
  int last_shine_id = 0;
  void create();
  // On "preload" or "playback_ended": pops in when it may show, stops its animation when not.
  void rewarded_video_event(const Json& e);
  void animate(bool on);
  // The watch-video popup's answer: "give_reward" pays the coins.
  void popup_dialog_callback(const std::string& state, bool refresh);
  // A press released inside the button.
  void press();
  bool animating() const { return animating_; }

 private:
  bool may_show() const;
  void shine(bool out);
  void sparkle(double delay);
  std::uint64_t listener_ = 0;
  bool animating_ = false;
};
std::shared_ptr<RewardedCoinsButton> new_overlay_rewarded_coins_button();

// The module's state. Rooms read the flags; the router writes them.
struct Fields {
  bool shop_mode = false;       // a shop or the furniture edit mode is open over the scene
  bool edit_mode = false;       // furniture edit mode is on
  bool keep_edit_mode = false;  // edit mode carried into the next room
  int scene_direction = 1;      // +1 or -1: the direction of the last room change
  std::string current_scene;    // the place the HUD serves
  bool will_show_exit_shop_interstitial = false;
  bool cmp_initialized = false;
  bool gpgs_already_signing_in = false;
  bool going_to_minigame = false;  // the land is leading into a mini-game: no due popup opens
  // The open watch-video dialog's state switch ("thanks" or "error"); empty while none is open.
  std::function<void(const std::string& state)> change_video_dialog_state;
};
Fields& fields();

// Where the room arrow by the view's left edge (`left`) or its right edge stands in the view
// now, in content units, as the HUD lays it out.
engine::display::Node::Bounds room_arrow_box(bool left);

// The HUD object while one exists; empty until the first room builds it.
std::shared_ptr<Interface>& main_interface();
// Whether a shop or the editor is open over the room (the same flag as fields().shop_mode).
bool& shop_mode();
// The HUD's answers to the layers below it (game/core/hud_hooks), registered once: by the
// registration of its scenes at start and by the first HUD made; later calls do nothing.
void register_hud_hooks();
// Makes the HUD when there is none (and applies the offline catch-up once); later calls
// enable it again and reopen a carried-over editor.
std::shared_ptr<Interface> new_interface(const Json& params = Json::object());
// Stops the needs tick and removes the HUD; safe without one.
void destroy_interface();
// The device back key. True when the HUD handled it; false without a HUD.
bool onBackButtonPressed(bool leave_to_scene = false);
// Enables or disables every HUD item when the HUD exists.
void enable_interface(bool on);
// Starts the consent manager once a run.
void init_cmp();
// The need bar's new value, or nothing without a HUD.
std::optional<double> set_status(const std::string& need, double value = 0, bool no_trans = false);
void set_coins(double amount);
void set_diamonds(double amount);
void set_level(std::optional<double> level, std::optional<double> progress, bool no_trans = false);
// Refreshes bars, counters and level from the player's own stats (at once during a visit).
void update(bool no_trans = false);
// Makes the editor's price button when missing and updates it with the parameters.
void update_price_button(const Json& params, std::function<void(bool used)> room_callback = nullptr);
// The popups layer above the HUD, while a HUD exists.
engine::display::GroupPtr popups_layer();
// Opens or closes the settings and the achievements overlays.
void show_settings(bool on);
void show_achievements(bool on);

// The tiredness gate before anything tiring: runs `go` at once, or offers the sleep potion
// (any mode but "skip_heal") or the healing potion ("skip_heal") and runs it once the potion is
// taken. `force` skips the check; `owner`, when it is destroyed first, cancels a video reward.
void check_can_play_minigame(std::function<void()> go, bool force = false, const std::string& mode = "",
                             std::shared_ptr<lib_object::LibObject> owner = nullptr);

// The one rewarded-video protocol. When a video of the placement cannot be shown the
// watch-video popup opens in its error state and false is answered. Otherwise the HUD's
// pending answer becomes `reward` (run only for a successful end), an `owner` destroyed
// first leaves the marker that swallows the answer, and the video starts.
bool offer_rewarded_video(const std::string& placement, std::function<void()> reward,
                          const std::shared_ptr<lib_object::LibObject>& owner = nullptr);
// Whether rewarded videos are allowed (session) and one of the placement is ready.
bool can_show_video(const std::string& placement, bool check_only = false);

// ---- the shared definition tables, loaded once ----
// Every table of the HUD and its controls comes from one file, data/home_lib_interface_defs.json,
// read once into these records; a table that is missing stays empty and the controls fall back.
struct IconDef {
  std::string image;
  double width = 0, height = 0, spacing = 0, offset = 0, rotation = 0;
};
struct StatusDef {
  std::string need, scene_name, image;
  int room = 0, icon = 0;
};
struct ShopCategory {
  std::string kind, icon, icon_active;
  double width = 20, height = 20;  // the tab's icon
};
struct StoreButtonDef {
  std::string opens, image;
  double width = 31.5, height = 31.5;
  std::optional<double> x;  // none: the screen's centre
  double y = 0;
  bool in_group = false;    // placed within the group it is given
};
// A price pill's pieces and, for its size, the amount text and the currency icon.
struct PriceBarSkin {
  std::string side, middle, active_side, active_middle;
  double side_width = 0, side_height = 0, middle_width = 0, middle_height = 0;
  double text_size = 9, text_raise = 1;
  double icon_width = 15, icon_height = 20, icon_raise = 0;
  bool xl_icons = false;  // the coins and diamonds icons of the "_xl" rows
};
// A nine-part box: corners and edges share one size, the sides and the centre another.
struct BoxSkin {
  std::string corner_top, corner_bottom, edge_top, edge_bottom, side, center;
  double corner_width = 0, corner_height = 0, side_width = 0, side_height = 0;
};
struct BarSkin {
  std::string end, middle;
  double width = 0, height = 0;
};
struct SwitchSkin {
  std::string on, off;
  double width = 0, height = 0;
};
struct DayReward {
  std::string day;
  double coins = 0;
};
// A text bar's preset text: a language key and how far the text sits from its place.
struct TextPreset {
  std::string text_id;
  double offset_x = 0;
};
// Where a "new" mark of one kind of item shows: the HUD's button, the shop-menu tab and the
// wardrobe's tab; `test` names how newness is judged ("wardrobe", "furniture", "food",
// "minigame") and `group` the wardrobe category.
struct BreadcrumbBox {
  std::string test, group, main_menu, shop_menu, skin_menu;
};
struct TutorialPage {
  int page = 0, room = 0;
  std::string title, text, action, speech;  // speech empty: the page's pet says nothing
};
struct EditStickDef {
  std::string pin, pin_new, pin_pressed, reversed_suffix;  // suffix goes before ".png" of a reversed pin
  double pin_width = 29, pin_height = 46;
  double anchor_x = 0.5, anchor_y = 0.5, anchor_reversed_x = 0.5, anchor_reversed_y = 0.5;
  double panel_x = 0, panel_y = 0, panel_reversed_x = 0, panel_reversed_y = 0;
  IconDef bar, cap, arrow;
};
struct Defs {
  std::vector<std::string> rooms;
  std::vector<StatusDef> status_defs;
  std::vector<ShopCategory> shop_categories;
  std::map<std::string, StoreButtonDef> store_button_defs;
  std::map<std::string, IconDef> currency_icons;
  IconDef potion_currency_icon;
  IconDef price_ad_badge;  // the ad badge of a video price
  std::map<std::string, PriceBarSkin> price_bar_skins;
  std::map<std::string, BoxSkin> box_skins;
  std::map<std::string, BarSkin> bar_skins;
  std::map<std::string, IconDef> text_box_icons;
  std::map<std::string, TextPreset> text_presets;
  std::map<std::string, SwitchSkin> switch_skins;
  std::vector<DayReward> challenge_day_rewards;
  std::map<std::string, std::string> need_icons;
  std::map<std::string, BreadcrumbBox> breadcrumb_boxes;
  std::vector<TutorialPage> tutorial_pages;
  EditStickDef edit_stick;
};
// Read on first use; what does not load stays empty.
const Defs& defs();
// The currency icon row, adding the "potion_<id>" rows on first use.
const IconDef* currency_icon(const std::string& key);

// The house rooms in arrow order (the land last, only while the land is enabled).
const std::vector<std::string>& scenes_def();
// Room scene name -> its place (from 1) in scenes_def.
const std::map<std::string, int>& scenes_num_def();
// Drops the ring and the definition tables, so the next read loads them again.
void reset_scenes_def();

// ---- helpers shared by the HUD's controls ----

// An image of the definition's image, width and height with its anchors, position, rotation,
// alpha and scales; inserted into the parent when one is given.
NodePtr new_image(const Json& definition, engine::display::Group* parent = nullptr);
// Masks the object with the path's image (its "-hd" twin at scale 0.5 under the "-hd" suffix)
// and records the scale in the object's `original_scale`.
void set_image_mask(const NodePtr& object, const std::string& path, std::optional<double> mask_x = std::nullopt);
// "1200000" -> "1 200 000", "-1000" -> "-1 000"; up to three digits unchanged.
std::string group_digits(const std::string& digits);
// Scales the object down uniformly to the width when it is wider.
void fit_width(const NodePtr& object, double max_width);
// Scales the object down uniformly to fit the width and, when given, the height.
void fit_size(const NodePtr& object, double max_width, std::optional<double> max_height = std::nullopt);
// Whether the event's x and y lie in the object's content bounds (the utility table's).
using utils::is_within_bounds;
// Plays the button sound and bounces the object (0.9, 1.1, 1 over 80, 70 and 60 ms, a mirrored
// object stays mirrored), then calls back. Without an object nothing happens at all.
void bounce_button(const NodePtr& object, std::function<void()> callback = nullptr);

}  // namespace game::home_lib_interface
