#pragma once
// The frame every HUD dialog is built on, and the one-shot double-coins button.
//
// A dialog is two layers: `back` holds the dim over the whole screen, `front` sits at the
// content centre and holds the box and everything in it. Every touchable part carries a type:
// "bg" (the dim) closes at once with the dialog's declined answer, "exit" closes after its
// press-bounce with the same answer, any other type is the dialog's own action. A part acts on
// the end of a touch that began on it; touches are ignored while the guard `is_touch` is set
// (during the bounce-in and once an action runs) and while the tap guard (hold_taps) holds.
// A dialog closes only through the HUD's destroy_popup.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/containers.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/settings.hpp"
#include "engine/input/input.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"

namespace game::home_lib_interface {

// The dialogs' text style: five colours and eight font sizes (data/home_lib_interface_dialogs.json).
struct DialogStyle {
  engine::display::Color color_dark, color_text, color_accent, color_letter, color_bonus;
  double size_title = 14, size_text = 12, size_small = 9, size_amount = 18, size_caption = 10, size_tiny = 7,
         size_list = 13, size_label = 9;
};
const DialogStyle& dialog_style();
// The dialogs' data tables (layouts, timings, amounts), read once; an object, maybe empty.
const Json& dialog_defs();
// One table of them; null when missing.
const Json& dialog_def(const std::string& key);

// A language entry as a dialog shows it: its text with the values formatted in (when the entry
// is marked is_formated) or appended, and its own size when it has one. A missing key shows the key.
struct DialogText {
  std::string text;
  std::optional<double> size;
};
DialogText dialog_text(const std::string& key, const std::vector<std::string>& values = {});
// A text object of the entry in the style's colour, at the entry's size or `size`.
TextPtr new_dialog_text(const std::string& key, double size, const engine::display::Color& color,
                        engine::display::Group* parent = nullptr, const std::vector<std::string>& values = {});
// A plain text (no language lookup) in the dialogs' font.
TextPtr new_plain_text(const std::string& text, double size, const engine::display::Color& color,
                       engine::display::Group* parent = nullptr);

// A reward line: the 20 x 20 currency picture and the amount 25 units right of its left edge,
// the group centred by moving it left by half its width. Nothing for a currency but coins or diamonds.
lib_object::GroupPtr new_reward_line(const std::string& currency, double amount, engine::display::Group* parent = nullptr);

class DialogBody : public Popup {
 public:
  struct Options {
    double width = 260, height = 180;
    std::string box_key = "bg_rect";   // or "locked_rect"
    std::string dim_key = "full_bg";   // or "bg_overlay"
    std::string front_key = "front";   // or "dialog"
    bool bounce_in = true;
    // The dim's type: "bg" closes; empty: the dim only swallows touches.
    std::string dim_type = "bg";
    // False when the body itself listens for everything in it: the dim and box get no routing.
    bool route_parts = true;
    // The first action of any type ("bg" included) sets the guard.
    bool guard_every_action = false;
    // The close button gives the declined answer before its bounce rather than after it.
    bool answer_before_bounce = false;
  };
  DialogBody(const std::string& name, const Options& options);
  Options options;
  lib_object::GroupPtr back, front;
  NodePtr dim;
  std::shared_ptr<UiBgBox> box;
  bool is_touch = false;  // the guard: touches are ignored while it is set
  // The answer given to the opener when the player declines (dim, close button); none: no answer.
  std::function<void()> declined;
  // Runs the dialog's own action for a part of another type; the part is the touched object.
  std::function<void(const std::string& type, const NodePtr& part, const engine::TouchEvent& e)> on_action;

  // The box's top edge and half size, in the front layer.
  double top() const { return -options.height / 2; }
  double half_width() const { return options.width / 2; }
  // The title 25 units below the box's top edge (or at y), in size_title and color_text.
  TextPtr add_title(const std::string& key, std::optional<double> y = std::nullopt, const std::vector<std::string>& values = {});
  // The rule line of the width at y.
  NodePtr add_line(double y, double width = 165);
  // The close button at the box's top right, `inset` units in from both edges.
  NodePtr add_exit_button(double inset = 5);
  // Registers a touchable part under its key, with its type, as a child of the front layer
  // unless it already has a parent.
  NodePtr add_part(const std::string& key, const NodePtr& part, const std::string& type);
  // Makes an existing object answer to the dialog's routing with its type.
  void listen(const NodePtr& part, const std::string& type);
  // Starts the bounce-in (the constructor's caller does it once the dialog is built); first
  // every text is fitted to its box (`fit_texts`).
  void start();
  // Each text of the front layer wider than the box shrinks to fit, or wraps to it when it is a
  // text of several words far too wide; a text level with the close button keeps clear of it.
  void fit_texts();
  // The routing of one touch on a part.
  bool touch(const NodePtr& part, const std::string& type, const engine::TouchEvent& e);
  // Runs a type's action as a completed tap on the part would, ignoring the guard.
  void act(const std::string& type, const NodePtr& part, const engine::TouchEvent& e = {});
  // Asks the HUD to close this dialog when it is the open one.
  void close();
  // Whether the HUD holds this dialog as its open popup.
  bool is_open() const;

 private:
  NodePtr marked_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
using DialogPtr = std::shared_ptr<DialogBody>;

// The coins that burst out when a reward is paid or doubled, born on a ring of the radius.
engine::particles::Settings coin_burst_settings(double radius);
// The coin sparkle burst of a collect, started once in the group at (x, y) on a ring of the
// radius; and its removal (emitter, particles and type).
void start_collect_burst(const engine::display::GroupPtr& group, double x, double y, double radius);
void remove_collect_burst();

// A record's number field; the fallback when the record, the field or its number is missing.
double field_number(const Json& record, const char* key, double fallback = 0);

// A thing's name in the current language: entry name_index (from 1, or a key) of the list
// name_array, line breaks as blanks; empty when there is none.
std::string item_display_name(const std::string& name_array, const Json& name_index);

// The text in capitals (letters beyond ASCII too).
std::string upper_text(const std::string& text);
// The diamonds that unlock a thing of the definition at once: ceil(price / coins_to_diamonds).
double locked_diamond_price(const Json& def);

// The font of a text: the dialogs' font table maps names we do not ship to ours.
std::string dialog_font(const std::string& name);

// ---- the daily gift ----

class VipSticker : public lib_object::LibObject {
 public:
  VipSticker();
  NodePtr badge;
  std::vector<NodePtr> sparkles;
  int last_sparkle = -1;
  std::vector<int> lit;  // every sparkle lit, in order
  // Starts (a sparkle every 600 to 1000 ms) or stops the twinkle.
  void animate(bool on);

 private:
  void twinkle(double after);
};
std::shared_ptr<VipSticker> new_vip_button_sticker();

class CollectButton : public lib_object::LibObject {
 public:
  // Options: text_size (18).
  CollectButton(std::function<void()> callback, const Json& options);
  bool is_enabled = true, is_activated = false;
  NodePtr up, down;
  TextPtr label, shadow;
  std::shared_ptr<VipSticker> sticker;
  void activate(bool on);
  void enable(bool on) { is_enabled = on; }
  bool touch(const engine::TouchEvent& e);

 private:
  std::function<void()> callback_;
  bool focused_ = false;
};
std::shared_ptr<CollectButton> new_collect_button(std::function<void()> callback, const Json& options = Json::object());

class DailyRewardDialog : public DialogBody {
 public:
  explicit DailyRewardDialog(const Options& o);
  void destroy() override;
  struct Reward {
    NodePtr node;
    double x = 0, y = 0, rotation = 0;
    std::optional<double> target_scale;
    int order = 0;
  };
  std::vector<int> food_rewards;  // the potion and the five foods
  std::vector<Reward> rewards;
  bool collected = false, flying = false;
  int title_draws = 0;
  std::shared_ptr<CollectButton> button;
  TextPtr title_text;
  lib_object::GroupPtr gift, rewards_layer;
  NodePtr lid, shine;
  double lid_y = 0;
  std::uint64_t app_listener_ = 0;
  void build();
  void hint();
  void collect_gift();
  // Draws the title again (after a resume).
  void draw_title();

 private:
  void draw_rewards(const Json& def);
  void lay_out_figures(double y, const DialogStyle& st);
  void open_gift();
  void float_reward(const NodePtr& n, double y);
  void fly_away();
};

// ---- the daily challenge ----

// The five days of the streak and their coins; a streak day d uses row min(d, 5).
const std::vector<DayReward>& challenge_reward_ladder();
// The coins of a streak day (0 without a ladder).
double ladder_reward(int day);

class DailyChallengePopup : public DialogBody {
 public:
  explicit DailyChallengePopup(const Options& o);
  int day = 1;  // the shown streak day, 1 to 5
  bool completed = false;
  std::string label;
  TextPtr clock;
  // Shows the time left to midnight; at 00:00:00 stops and replaces the popup 1250 ms later.
  void set_clock();
  void reset_dialog();
};

// ---- the level rewards ----

class LevelRewardsDialog : public DialogBody {
 public:
  explicit LevelRewardsDialog(const Options& o);
  int level = 1;
  bool level_up = false;
  std::shared_ptr<engine::widgets::ScrollView> list_view;
  lib_object::GroupPtr row;
  TextPtr coins_text, diamonds_text;
  NodePtr diamonds_icon;
  double row_width = 0;
  // Adds the category's box at the list height y; the height it used (0 when the level unlocks
  // nothing of it).
  double add_category_box(int index, const std::string& box_name, const std::string& table, double y);
  void open_category(const NodePtr& box);
  // Places the diamonds after the (maybe doubled) coins and centres the row.
  void lay_out_reward_row();
};

// ---- letters, promotion, progress timer ----

// Opens the sibling app's store page from the setting selko_url, only as an https address
// and only after the parental gate passes; false (and a log line for a bad address) otherwise.
bool open_sibling_app_page();
// The lottery's least and greatest prize: constants' lottery_award when it is two whole
// numbers in order, else 20 and 50.
std::pair<long long, long long> lottery_award();

class ProgressTimer : public lib_object::LibObject {
 public:
  ProgressTimer(double start_time, double time_diff);
  double start_time = 0, time_diff = 0;
  bool ended = false, is_enabled = true;
  lib_object::GroupPtr fill_group;
  NodePtr fill;
  TextPtr text;
  std::weak_ptr<Popup> owner;  // the dialog it closes at its end
  void start();
  void set_clock();
  void enable(bool on) { is_enabled = on; }
};
// {start_time, time_diff}; at its end it closes the owner dialog when that is still the open popup.
std::shared_ptr<ProgressTimer> new_progress_timer(const Json& params, const PopupPtr& owner = nullptr);

// ---- the double-coins button ----

struct DoubleCoinsParams {
  double x = 0, y = 0;
  std::weak_ptr<engine::display::Group> group;  // the button's parent, held weakly
  TextPtr coins_text, diamonds_text;  // their props `last_coins` / `last_diamonds` hold what was paid
  double emitter_x = 0, emitter_y = -60;
  std::function<void()> ui_fix_callback;
  std::string video;  // empty: the double_coins_minigame hook
  Spender spender = Spender::price;  // which of the game's double-coins buttons it is
};

class DoubleCoinsButton : public lib_object::LibObject {
 public:
  explicit DoubleCoinsButton(DoubleCoinsParams params);
  void destroy() override;
  std::string type = "double_coins";
  DoubleCoinsParams options;
  bool enabled = true;
  bool used = false;  // released once: it never listens again
  NodePtr base, label_image, video_icon, sticker;
  TextPtr label, shadow;
  void enable(bool on) { enabled = on; }
  void set_grayscale();
  // Doubles the shown amounts and credits them again, once, when success is true.
  void double_game_coins(bool success);
  void init_double_particles(bool on);
  bool touch(const engine::TouchEvent& e);

 private:
  bool focused_ = false;
  bool doubled_ = false;
};
std::shared_ptr<DoubleCoinsButton> new_double_coins_button(DoubleCoinsParams params);

// The amount a reward text shows as paid (its props' key), 0 when none.
double paid_amount(const TextPtr& text, const char* key);

}  // namespace game::home_lib_interface
