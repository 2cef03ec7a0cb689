// The daily challenge: the popup with today's task, the countdown to midnight and the reward
// ladder; and the reward popup of a completed challenge or achievement, paid when built.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// Messages logged here carry the HOME_LIB_INTERFACE name. There are two: one when no challenge
// task can be shown, one when an achievement has no settings entry.
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
const char* const INTF = "images/interface/";

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The turning shine behind a celebrating box.
void add_shine(DialogBody& d, double side) {
  // Two copies of the picture lie 90 degrees apart and add their light. Each goes in at index 0,
  // under the box and everything already in the front layer, so the call can come before or after
  // the texts are added.
  for (int i = 0; i < 2; ++i) {
    auto shine = new_image({{"image", "images/wheel/wf_bonus_shine.png"}, {"width", side}, {"height", side}, {"rotation", i * 90.0}, {"alpha", 0.35}});
    shine->blend = engine::display::BlendMode::add;
    shine->name = "shine";
    d.front->insert(0, shine);
    engine::tween::Params p(35000);
    p.iterations = 0;
    // Both copies turn at the same speed and so keep their 90 degrees. A whole turn ends at the
    // angle it began with, so a repeat shows no jump.
    d.transitions.set("shine_" + std::to_string(i), lib_object::tweens().to(shine, {{"rotation", i * 90.0 + 360}}, p));
  }
}

double visible_height() {
  auto* rt = game::globals().rt;
  return rt ? rt->screen().actual_content_height() : 360;
}

// The number is joined to an unformatted entry without a blank, so such an entry has to bring its
// own: "Day " gives "Day 3". The day is not limited to the ladder's five.
std::string day_text(int day) {
  const Json& entry = game::globals().curr_lang.value("intf_day", Json::object());
  const std::string n = std::to_string(day);
  std::string t = utils::is_true(entry, "is_formated") ? dialog_text("intf_day", {n}).text : dialog_text("intf_day").text + n;
  return t + " " + dialog_text("intf_ch_completed").text;
}

}  // namespace

const std::vector<DayReward>& challenge_reward_ladder() { return defs().challenge_day_rewards; }

// Days outside the ladder use its nearest end: with five rows, day 8 pays row 5 and day 0 pays row
// 1. The empty check has to come first, since clamp needs an upper bound that is not below 1.
double ladder_reward(int day) {
  const auto& rows = challenge_reward_ladder();
  if (rows.empty()) return 0;
  return rows[std::size_t(std::clamp(day, 1, int(rows.size())) - 1)].coins;
}

// ---- the daily-challenge popup ----

DailyChallengePopup::DailyChallengePopup(const Options& o) : DialogBody("daily_challenge_popup", o) {}

// Counts down to 23:59:59 local time by subtracting each clock field, so no borrowing is needed:
// at 21:15:30 it shows 02:44:29. A leap second (60) is held at 59 to keep the last field from
// going negative.
void DailyChallengePopup::set_clock() {
  const std::time_t now = static_cast<std::time_t>(lib_stats::now());
  std::tm t{};
  localtime_r(&now, &t);
  const int h = 23 - t.tm_hour, m = 59 - t.tm_min, s = 59 - std::min(t.tm_sec, 59);
  clock->text = label + " " + two(h) + ":" + two(m) + ":" + two(s);
  // Zero is reached while the last second of the day is still running. The 1250 ms wait is longer
  // than that second, so the new task is chosen after midnight and not for the day that is ending.
  if (h == 0 && m == 0 && s == 0) {
    cancel_timer("clock");
    timers.set("reset", lib_object::timers().after(1250, guard([this](const engine::TimerEvent&) { reset_dialog(); })));
  }
}

// The HUD is fetched before the dialog closes, and after close() nothing of this object is used.
// The new task must be chosen before the HUD handles button_challenge, so that the popup opened
// next shows it.
void DailyChallengePopup::reset_dialog() {
  auto hud = main_interface();
  close();
  lib_daily_challenge::choose_new_task();
  if (hud) hud->_button_handler({{"name", "button_challenge"}});
}

PopupPtr new_daily_challenge_popup() {
  // A stale task is chosen anew once per opening; one that is still not valid shows nothing.
  if (!lib_daily_challenge::is_challenge_valid()) {
    lib_daily_challenge::choose_new_task();
    if (!lib_daily_challenge::is_challenge_valid()) {
      LOG.always("the daily challenge has no task for this player today; the popup stays closed");
      return nullptr;
    }
  }
  const Json& c = lib_daily_challenge::get_challenge();
  const bool completed = c.is_object() && c.value("is_completed", false) == true;
  // A missing or non-numeric current_day counts as the first day.
  const int streak = c.is_object() && c.contains("current_day") && c["current_day"].is_number() ? c["current_day"].get<int>() : 1;
  // The clamped day only drives the ladder, while the status text keeps the real streak: a
  // completed streak of 8 is named as day 8 but lights the fifth box.
  const int day = std::clamp(streak, 1, 5);
  DialogBody::Options o;
  o.width = 315;
  o.height = 235;
  auto d = std::make_shared<DailyChallengePopup>(o);
  d->day = day;
  d->completed = completed;
  const DialogStyle& st = dialog_style();
  // The rows below are placed from the title's height. With a box 235 high the top is -117.5,
  // which puts the title at -92.5, the status at -50.5, the clock at -28.5 and the ladder at 32.5.
  const double title_y = d->top() + 25;
  d->add_title("intf_challenge", title_y);
  d->add_line(title_y + 20, 170);
  auto status = new_plain_text(completed ? day_text(streak) : lib_daily_challenge::get_challenge_name(), st.size_title, st.color_accent, d->front.get());
  status->name = "status";
  status->y = title_y + 42;
  // The wrap width must be set before the height is measured below, or a long task would count as
  // one line. 280 leaves 17.5 units free on each side of the box.
  status->wrap_width = 280;
  // A task of two lines is set smaller, so that it keeps between the rule and the clock.
  while (status->height() > 32 && status->font_size > 9) status->font_size -= 0.5;
  d->items["status"] = status;
  d->label = dialog_text(completed ? "intf_next" : "intf_time_left").text;
  d->clock = new_plain_text("", st.size_caption, st.color_text, d->front.get());
  d->clock->name = "clock";
  d->clock->y = title_y + 64;
  d->items["clock"] = d->clock;
  auto line2 = new_image({{"image", "images/minigames/ui_minigames/ui_mg_line.png"}, {"width", 170}, {"height", 1}, {"y", title_y + 78}},
                         d->front.get());
  line2->name = "line2";
  // The ladder.
  const auto& rows = challenge_reward_ladder();
  const double ladder_y = title_y + 125;
  for (std::size_t i = 0; i < rows.size() && i < 5; ++i) {
    const int n = int(i) + 1;
    auto col = std::make_shared<engine::display::Group>();
    col->name = "day_" + std::to_string(n);
    // The third column sits at the centre: the five stand at -108, -54, 0, 54 and 108. The outer
    // boxes end at 131, inside the half width of 157.5.
    col->x = (double(i) - 2) * 54;
    col->y = ladder_y;
    const bool today = n == day;
    new_image({{"image", std::string(INTF) + "daily_challenge/box_day" + std::to_string(n) + (today ? "_on" : "_off") + ".png"}, {"width", 46}, {"height", 61}},
              col.get())
        ->name = today ? "box_on" : "box_off";
    auto reward = new_plain_text(utils::number_text(rows[i].coins), st.size_small, st.color_dark, col.get());
    reward->y = -21;
    reward->x = 5;
    // The coin follows the width of the amount: its centre is 7 units left of the text's edge,
    // which leaves a gap of 2 beside its own half width of 5.
    new_image({{"image", std::string(INTF) + "ui_mg_big_coins.png"}, {"width", 10}, {"height", 10}, {"x", 5 - reward->width() / 2 - 7}, {"y", -21}}, col.get());
    // Earlier days are always ticked, today only once its task is done. On an open day 3, boxes 1
    // and 2 carry the mark.
    if (n < day || (today && completed)) {
      auto mark = new_image({{"image", std::string(INTF) + "daily_challenge/ui_check_mark.png"}, {"width", 15}, {"height", 15}, {"x", 20}, {"y", -28}}, col.get());
      mark->name = "check_mark";
    }
    // The pill label under the box.
    std::string label_text;
    if (today) {
      label_text = dialog_text("intf_today").text;
    } else {
      const Json& entry = game::globals().curr_lang.value("intf_day_small", Json::object());
      label_text = utils::is_true(entry, "is_formated") ? dialog_text("intf_day_small", {rows[i].day}).text : dialog_text("intf_day_small").text + rows[i].day;
    }
    // Light letters on the dark pill, today's in the accent colour; a long day word is made
    // smaller so that the pills keep apart.
    auto text = new_plain_text(label_text, st.size_tiny, today ? st.color_accent : engine::display::Color{1, 1, 1, 1});
    text->name = "day_label";
    fit_width(text, 34);
    // The label may have been scaled down, so its visible width is width times scale. The two
    // 15-unit ends reach 7 units under the text on each side. A label 34 wide gives a middle of 20
    // and a pill of 50, which fits the 54-unit column step; very short labels keep a middle of 1.
    const double mid = std::max(1.0, text->width() * std::abs(text->x_scale) - 14);
    auto pill = std::make_shared<engine::display::Group>();
    pill->y = 27;
    new_image({{"image", std::string(INTF) + "ui_point_bar_middle.png"}, {"width", mid}, {"height", 20}}, pill.get());
    auto left = new_image({{"image", std::string(INTF) + "ui_point_bar_right.png"}, {"width", 15}, {"height", 20}, {"x", -mid / 2 - 7.5}}, pill.get());
    // One end picture serves both sides; the left one is mirrored.
    left->x_scale = -1;
    new_image({{"image", std::string(INTF) + "ui_point_bar_right.png"}, {"width", 15}, {"height", 20}, {"x", mid / 2 + 7.5}}, pill.get());
    // The text is created without a parent because its width decides the pill's size. Inserting it
    // last puts it above the pill pictures.
    pill->insert(text);
    col->insert(pill);
    d->front->insert(col);
    d->items[col->name] = col;
  }
  d->add_exit_button();
  // The first timer tick comes a second later, so this call fills the otherwise empty clock text
  // at once.
  d->set_clock();
  // The dialog is held weakly, because the dialog itself keeps this timer and a strong pointer
  // would keep it alive. The name "clock" must match the one set_clock() cancels.
  d->timers.set("clock", lib_object::timers().after(1000, d->guard([dw = std::weak_ptr<DailyChallengePopup>(d)](const engine::TimerEvent&) {
                                                      if (auto s = dw.lock()) s->set_clock();
                                                    }), 0));
  d->start();
  return d;
}

// ---- the reward popup ----

PopupPtr new_challenge_reward_popup(const std::string& kind, const Json& day_or_key, const std::string& challenge_name) {
  const DialogStyle& st = dialog_style();
  // The content record.
  std::string title, task, completed, currency;
  double title_size = st.size_title, task_size = st.size_text, reward = 0;
  // An achievement is looked up by its key and pays diamonds. Any other kind is treated as a
  // challenge day and pays the ladder's coins, but only the exact kind "challenge" can get the
  // video offer below.
  if (kind == "achievement") {
    const std::string key = day_or_key.is_string() ? day_or_key.get<std::string>() : "";
    const Json& all = game::globals().zerilo_settings.value("achievements", Json::object());
    // The key is checked before it is read, since indexing a const object by a missing key is not
    // allowed. A null record then leads to the key as title, an empty task and a reward of 0.
    const Json& ach = all.is_object() && all.contains(key) && all[key].is_object() ? all[key] : Json();
    Json entry;
    if (ach.is_object()) {
      const Json& list = game::globals().curr_lang.value(utils::text_field(ach, "name_array"), Json());
      const int index = ach.value("name_index", 0);
      // name_index counts from 1, so 3 reads element 2. An index of 0 or past the end leaves the
      // entry null, and the title falls back to the key.
      if (list.is_array() && index >= 1 && std::size_t(index) <= list.size()) entry = list[std::size_t(index) - 1];
      else if (list.is_object()) entry = list.value(std::to_string(index), Json());
    }
    if (!ach.is_object()) LOG.always("achievement " + key + " has no entry in the settings; shown by its key, nothing paid");
    title = entry.is_object() ? utils::text_field(entry, "title", key) : key;
    if (entry.is_object() && entry.contains("title_size") && entry["title_size"].is_number()) title_size = entry["title_size"].get<double>();
    task = entry.is_object() ? upper_text(utils::text_field(entry, "text")) : "";
    if (entry.is_object() && entry.contains("size") && entry["size"].is_number()) task_size = entry["size"].get<double>();
    completed = upper_text(dialog_text("ach_completed").text);
    currency = "diamonds";
    // A missing or non-numeric reward becomes 0 and a negative one is raised to 0, so an
    // achievement can never take diamonds away.
    reward = ach.is_object() && ach.contains("reward") && ach["reward"].is_number() ? std::max(0.0, ach["reward"].get<double>()) : 0;
  } else {
    const int day = day_or_key.is_number() ? day_or_key.get<int>() : 1;
    title = dialog_text("intf_challenge").text;
    task = challenge_name;
    completed = day_text(day);
    currency = "coins";
    reward = ladder_reward(day);
  }
  const std::string hook = constants::text("rv_name_double_coins_challenge", "double_coins_challenge");
  const bool offer = kind == "challenge" && can_show_video(hook, true);
  DialogBody::Options o;
  o.width = 230;
  o.height = offer ? 250 : 200;
  auto d = std::make_shared<DialogBody>("challenge_reward_popup", o);
  add_shine(*d, visible_height() + 15);
  // y runs down the box and is moved inside the assignments themselves, so the order of these
  // blocks is the layout. With the offer it goes from -100 at the title to 26 at the reward, and
  // the button lands at 71.
  double y = d->top() + 25;
  auto t = new_plain_text(title, title_size, st.color_text, d->front.get());
  t->name = "title";
  t->y = y;
  d->items["title"] = t;
  d->add_line(y += 20);
  auto task_text = new_plain_text(task, task_size, st.color_text, d->front.get());
  task_text->name = "task";
  task_text->y = y += 20;
  fit_width(task_text, 200);
  d->items["task"] = task_text;
  auto done = new_plain_text(completed, st.size_title, st.color_accent, d->front.get());
  done->name = "completed";
  done->y = y += 22;
  d->items["completed"] = done;
  auto line2 = new_image({{"image", "images/minigames/ui_minigames/ui_mg_line.png"}, {"width", 165}, {"height", 1}, {"y", y += 18}}, d->front.get());
  line2->name = "line2";
  auto won = new_dialog_text("intf_you_won", st.size_text, st.color_text, d->front.get());
  won->y = y += 18;
  auto line = new_reward_line(currency, reward, d->front.get());
  TextPtr amount;
  if (line) {
    line->y = y += 28;
    // The cast relies on new_reward_line putting the picture first and the amount second.
    amount = std::static_pointer_cast<engine::display::Text>(line->child(1));
    amount->props["last_coins"] = reward;
    d->items["reward"] = line;
  }
  d->last_coins = reward;
  if (offer && amount) {
    DoubleCoinsParams p;
    p.group = d->front;
    p.y = y + 45;
    p.emitter_x = 0;
    p.emitter_y = y - 10;
    p.coins_text = amount;
    p.video = hook;
    // The callback is stored in a button that the dialog owns, so both objects are held weakly to
    // avoid a cycle.
    std::weak_ptr<DialogBody> wd = d;
    std::weak_ptr<engine::display::Group> wl = line;
    p.ui_fix_callback = [wd, wl] {
      auto s = wd.lock();
      auto l = wl.lock();
      if (!s) return;
      // The amount's width may have changed, so the line is centred again: a text 30 wide gives x
      // = -(25 + 30) / 2 = -27.5.
      if (l) l->x = -(25 + l->child(1)->width()) / 2;
      // With the offer shown, the box gets its closing type only in this callback; without it, the
      // box gets that type while the popup is built.
      s->listen(s->box, "bg");
    };
    p.spender = Spender::challenge_double;
    auto button = new_double_coins_button(p);
    d->items["double_coins_button"] = button;
    std::weak_ptr<DoubleCoinsButton> wb = button;
    d->double_game_coins = [wb](bool success) {
      if (auto b = wb.lock()) b->double_game_coins(success);
    };
  } else {
    d->listen(d->box, "bg");
  }
  d->add_exit_button();
  d->start();
  // Paid now and kept at once, whatever the player does next.
  if (reward > 0) {
    lib_stats::Change change;
    lib_stats::inc_stats_data(currency, reward, true);
  }
  if (auto h = main_interface()) h->challenge_exclamation();
  return d;
}

}  // namespace game::home_lib_interface
