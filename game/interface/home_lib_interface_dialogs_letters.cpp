// The letters of the land's mailbox (a lottery win or a note from the sibling app's pet), the
// sibling app's promotion, the progress timer, and the Christmas tree unlock and popup.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/native.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/interface/room_hooks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
const char* const LETTER = "images/interface/letter/";
const char* const XMAS = "images/christmas_tree/ui/";

// The parent may be null, in which case the picture is placed later, as the promotion's play
// button is. The node is returned so that a caller can name it.
NodePtr picture(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// Pads numbers below ten and leaves larger ones as they are, so a count of 100 hours shows three
// digits. It expects no negative number; set_clock clamps before calling.
std::string two(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The repeating pulse of a play button.
void pulse(const NodePtr& n, const std::vector<double>& scales, const std::vector<double>& times) {
  ui_effects::BounceParams p;
  p.name = "pulse";
  // Each scale belongs to the time at the same index, so callers pass two lists of equal length.
  p.scales = scales;
  p.times = times;
  ui_effects::bounce(n, p);
}
}  // namespace

// True means that the parental gate was shown, not that the page was opened. An empty setting
// gives false silently; an address that is not allowed gives false and a log line.
bool open_sibling_app_page() {
  const std::string url = utils::text_field(game::globals().zerilo_settings, "selko_url");
  if (url.empty()) return false;
  if (!engine::native::web_address_allowed(url, false)) {
    LOG.always("the sibling app's page: the setting selko_url is not an https address; nothing opened");
    return false;
  }
  // A store page: a parent answers first.
  parental_gate::show_dialog({[url] {
                                // Runs only once the gate calls it, long after this function
                                // returned, which is why the address is captured by value. Without
                                // a native layer nothing is opened.
                                if (auto* native = game::globals().native) native->launcher.open_url(url);
                              },
                              nullptr});
  return true;
}

// The lowest and highest prize of the lottery letter, in that order.
std::pair<long long, long long> lottery_award() {
  const Json v = constants::get("lottery_award");
  // The type and size are tested before the entries are read. A pair such as [50, 20] or one with
  // a fraction is rejected as a whole, and the range 20 to 50 is used instead.
  if (v.is_array() && v.size() == 2 && v[0].is_number_integer() && v[1].is_number_integer() && v[0].get<long long>() <= v[1].get<long long>())
    return {v[0].get<long long>(), v[1].get<long long>()};
  return {20, 50};
}

// ---- the letter ----

namespace {
// One body for both kinds of letter. The button and the dim only play the burst and close; a
// lottery prize is credited when the dialog is destroyed, so the way it was closed does not
// matter.
class Letter : public DialogBody {
 public:
  using DialogBody::DialogBody;
  std::string kind;
  // The prize still to be credited. It stays 0 for the pet's note and goes back to 0 once paid.
  double amount = 0;
  NodePtr button_up, button_down;
  // True from the touch on the button until its release, so a release without a press of this
  // button is ignored.
  bool pressing = false;
  void add_coins() {
    if (amount > 0) {
      lib_stats::Change change;
      lib_stats::inc_stats_data("coins", amount, true);
    }
    // Cleared after paying, so a second call adds nothing.
    amount = 0;
  }
  // The delay leaves the burst time to play before the dialog goes.
  void close_later(double ms) {
    timers.set("close", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) { close(); })));
  }
  // is_touch is set first: the touch listener and the named action both test it, so a second press
  // during the 1800 ms before closing does nothing.
  void press_button() {
    is_touch = true;
    bounce_button(items["button"]);
    // The click is logged only when an address is set. Without one the note still plays its burst
    // and closes like the lottery letter.
    if (kind == "selko_letter" && !utils::text_field(game::globals().zerilo_settings, "selko_url").empty()) {
      utils::logEvent("letter_selko_clicked", {{"clicked", true}});
      open_sibling_app_page();
    }
    start_collect_burst(front, 0, 0, 40);
    sounds::play_sound("mng_end_score");
    close_later(1800);
  }
  // Tapping beside a lottery letter still collects the prize, with the same burst and delay as the
  // button. The note is logged as not clicked and closes at once.
  void tap_dim() {
    is_touch = true;
    if (kind == "lottery") {
      start_collect_burst(front, 0, 0, 40);
      close_later(1800);
    } else {
      utils::logEvent("letter_selko_not_clicked", {{"clicked", false}});
      close();
    }
  }
};
}  // namespace

PopupPtr new_letter_dialog(const std::string& kind_arg) {
  // Any kind other than "selko_letter" is treated as a lottery letter.
  const std::string kind = kind_arg == "selko_letter" ? "selko_letter" : "lottery";
  const bool lottery = kind == "lottery";
  DialogBody::Options o;
  o.width = 222;
  o.height = 213;
  o.box_key = "letter_box";  // the paper stands in for the box
  o.dim_type = "letter_dim";
  auto d = std::make_shared<Letter>("letter_dialog", o);
  d->kind = kind;
  d->data["kind"] = kind;
  d->box->is_visible = false;
  const DialogStyle& st = dialog_style();
  auto paper = picture(std::string(LETTER) + "letter_bg.png", 222, 213, d->front.get());
  paper->name = "paper";
  // The paper takes its own touches, and on_action below acts only on letter_dim, so a tap on the
  // paper neither collects nor closes.
  d->listen(paper, "");
  const std::string title_key = lottery ? "letter_lottery_title" : "letter_friend_title";
  auto title = new_dialog_text(title_key, st.size_title, st.color_letter, d->front.get());
  title->name = "title";
  title->y = -80;
  picture(std::string(LETTER) + (lottery ? "text_lottery1.png" : "text_friend1.png"), lottery ? 181 : 180, lottery ? 13 : 44, d->front.get(), 0,
          lottery ? -55 : -45);
  auto photo = picture(std::string(LETTER) + (lottery ? "photo_lottery.png" : "photo_selko.png"), 97, 93, d->front.get(), -45, 20);
  photo->name = "photo";
  picture(std::string(LETTER) + (lottery ? "text_lottery2.png" : "text_friend2.png"), lottery ? 100 : 62, lottery ? 28 : 21, d->front.get(), 50,
          5);
  picture(std::string(LETTER) + (lottery ? "sticker_lottery.png" : "sticker_friends.png"), lottery ? 128 : 61, lottery ? 27 : 25, d->front.get(),
          40, 40);
  picture(std::string(LETTER) + (lottery ? "lottery_stars.png" : "sticker_kiss.png"), lottery ? 62 : 22, lottery ? 19 : 22, d->front.get(), -70,
          -20);
  if (lottery) {
    const auto [lo, hi] = lottery_award();
    // The prize is drawn when the letter is built, so the badge, the data and the later credit
    // agree on one number. Without a runtime there is no random source and the lowest prize is
    // used.
    d->amount = double(game::globals().rt ? game::globals().rt->random()(lo, hi) : lo);
    d->data["coins"] = d->amount;
    auto badge = std::make_shared<engine::display::Group>();
    badge->name = "prize";
    // An offset from the photo's centre at (-45, 20), which puts the badge at (5, -18), by the
    // photo's upper right corner.
    badge->x = -45 + 40;
    badge->y = 20 - 38;
    picture(std::string(LETTER) + "number_bg.png", 25, 25, badge.get());
    new_plain_text("+" + utils::number_text(d->amount), 8, {1, 1, 1, 1}, badge.get());
    d->front->insert(badge);
  } else {
    auto sign = new_plain_text("Selko", st.size_text, st.color_letter, d->front.get());
    sign->name = "signature";
    sign->x = 50;
    sign->y = 21;  // under the lines, clear of the sticker
  }
  // The action button takes the touch on a press and acts on its release wherever it ends.
  auto button = std::make_shared<engine::display::Group>();
  button->name = "button";
  button->x = 45;
  button->y = 75;
  // Both looks lie on top of each other and the listener shows one at a time.
  d->button_up = picture(std::string(LETTER) + (lottery ? "button_inactive.png" : "button_inactive_ad.png"), 90, 25, button.get());
  d->button_down = picture(std::string(LETTER) + (lottery ? "button_active.png" : "button_active_ad.png"), 90, 25, button.get());
  d->button_down->is_visible = false;
  // The note has no text key of its own: it reuses the play text with an exclamation mark and
  // keeps that text's size.
  const DialogText label = lottery ? dialog_text("letter_lottery_collect") : DialogText{dialog_text("intf_play_now").text + "!", dialog_text("intf_play_now").size};
  new_plain_text(label.text, label.size.value_or(st.size_caption), {1, 1, 1, 1}, button.get());
  d->front->insert(button);
  d->items["button"] = button;
  // The button belongs to the dialog and holds this listener, so a strong pointer here would form
  // a cycle and the dialog would never be freed.
  std::weak_ptr<Letter> wd = d;
  button->add_touch_listener([wd, wb = std::weak_ptr<engine::display::Node>(button)](const engine::TouchEvent& e) {
    auto s = wd.lock();
    auto button = wb.lock();
    if (!s || !button || s->destroyed() || s->is_touch) return true;
    if (e.phase == engine::TouchPhase::began) {
      // With the focus set, the release comes here even when the finger has left the button.
      button->set_focus(e.id);
      s->pressing = true;
      s->button_down->is_visible = true;
      s->button_up->is_visible = false;
    } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && s->pressing) {
      // A cancelled touch ends up here too and counts as a press. The button's look is restored
      // before press_button starts its bounce.
      button->release_focus(e.id);
      s->pressing = false;
      s->button_down->is_visible = false;
      s->button_up->is_visible = true;
      s->press_button();
    }
    return true;
  });
  d->data["buttons"]["button"] = true;
  d->actions_["button"] = [wd] {
    // The way in for a press by name. It does not pass through the listener, so it has to test
    // is_touch itself.
    if (auto s = wd.lock(); s && !s->is_touch) s->press_button();
  };
  d->on_action = [wd](const std::string& type, const NodePtr&, const engine::TouchEvent&) {
    if (auto s = wd.lock(); s && type == "letter_dim") s->tap_dim();
  };
  // The body's own handler is kept and called first; assigning without it would drop that cleanup.
  auto previous = d->on_destroy;
  d->on_destroy = [wd, previous] {
    if (previous) previous();
    remove_collect_burst();
    // Pays the prize for every way the letter can go: button, dim, or a close from elsewhere. The
    // lock only succeeds while the dialog object is still alive, so on_destroy must run before its
    // last owner lets go.
    if (auto s = wd.lock(); s && s->kind == "lottery") s->add_coins();
  };
  d->start();
  return d;
}

// ---- the sibling app's promotion ----

PopupPtr new_crosspromo_dialog(const std::string& show_type) {
  utils::logEvent("selko_crosspromo_opened", {{"show_type", show_type}});
  DialogBody::Options o;
  o.width = 375;
  o.height = 280;
  o.box_key = "banner_box";
  auto d = std::make_shared<DialogBody>("crosspromo_dialog", o);
  d->box->is_visible = false;
  auto banner = picture("images/interface/ingame_crosspromo/banner_selko1.png", 375, 280, d->front.get());
  banner->name = "banner";
  d->listen(banner, "");
  auto play = d->add_part("play_button", picture("images/interface/ingame_crosspromo/play_for_free.png", 146, 37, nullptr, 85, 105), "play");
  // Rests at normal size for 500 ms, then swells twice in 400 ms.
  pulse(play, {1, 1.1, 1, 1.1, 1}, {500, 100, 100, 100, 100});
  std::weak_ptr<Node> wp = play;
  // The final 0 makes the timer repeat, so a short pulse follows every 3.5 seconds. The timer
  // holds the button weakly and does nothing once it is gone.
  d->timers.set("pulse", lib_object::timers().after(3500, [wp](const engine::TimerEvent&) {
                                                      if (auto p = wp.lock()) pulse(p, {1.1, 1, 1.1, 1}, {100, 100, 100, 100});
                                                    }, 0));
  d->add_exit_button();
  d->options.guard_every_action = true;
  std::weak_ptr<DialogBody> wd = d;
  d->on_action = [wd, show_type](const std::string& type, const NodePtr& part, const engine::TouchEvent&) {
    auto s = wd.lock();
    if (!s || type != "play") return;
    // The work waits for the end of the bounce, so show_type is copied into the callback and the
    // dialog is looked up again before closing.
    bounce_button(part, s->guard([wd, show_type] {
      open_sibling_app_page();
      utils::logEvent("selko_crosspromo_download", {{"show_type", show_type}});
      if (auto x = wd.lock()) x->close();
    }));
  };
  d->start();
  return d;
}

// ---- the progress timer ----

ProgressTimer::ProgressTimer(double start, double diff) : start_time(start), time_diff(diff) {
  name = "progress_timer";
  const std::string folder = "images/interface/outside/";
  picture(folder + "ui_mg_bar2_back.png", 130, 20, this)->name = "bar_back";
  fill_group = std::make_shared<engine::display::Group>();
  fill_group->name = "bar_fill_group";
  insert(fill_group);
  // Anchored at its left end, at -65, half of the 130 width. Scaling it horizontally therefore
  // empties the bar from the right while the left end stays put.
  fill = new_image({{"image", folder + "ui_mg_bar2_fill.png"}, {"width", 130}, {"height", 20}, {"anchor_x", 0}, {"x", -65}}, fill_group.get());
  fill->name = "bar_fill";
  // The mask sits on the group and not on the fill, so it keeps its full shape while the fill is
  // scaled.
  set_image_mask(fill_group, folder + "ui_mg_bar2_mask");
  picture(folder + "ui_mg_bar2_shine.png", 130, 20, this)->name = "bar_shine";
  auto icon = picture(folder + "ui_icon_timer_12.png", 14 * 0.85, 14 * 0.85, this, -30, 0);
  icon->name = "timer_icon";
  text = new_plain_text("00:00:00", 10, dialog_style().color_dark, this);
  text->name = "timer_text";
  text->x = 8;
}

// Shows the right time at once instead of zeros for the first second. Call it only on a timer held
// by a shared pointer, because the end of the countdown uses shared_from_this; the constructor
// cannot do this step.
void ProgressTimer::start() {
  set_clock();
  // A wait that is already over was finished by the call above, so no ticking is started for it.
  if (!ended)
    lib_object::set_timer_slot(*this, "countdown_timer", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) { set_clock(); }), 0));
}

void ProgressTimer::set_clock() {
  const double end = start_time + time_diff;
  // Rounded down and never negative, so the wait counts as over as soon as less than a full second
  // is left.
  const long long remaining = std::max(0LL, (long long)std::floor(end - lib_stats::now()));
  // For 3725 seconds: 1 hour, then 125 / 60 = 2 minutes, then 5 seconds, shown as 01:02:05.
  const long long h = remaining / 3600, m = (remaining - h * 3600) / 60, s = remaining - h * 3600 - m * 60;
  // The share of the wait still left: 125 of 225 seconds gives about 0.56. The lower bound keeps
  // the scale above zero, and a wait of zero length is not divided by.
  fill->x_scale = std::max(0.001, time_diff > 0 ? double(remaining) / time_diff : 0.0);
  text->text = two(h) + ":" + two(m) + ":" + two(s);
  // Everything below is the ending and runs once, even if set_clock is called again.
  if (remaining > 0 || ended) return;
  ended = true;
  lib_object::cancel_timer_slot(*this, "countdown_timer");
  // The bounce lasts 250 + 120 + 3 * 80 = 610 ms, so it has finished when the dialog closes after
  // 1000 ms.
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {1, 1.1, 1, 1.1, 1};
  p.times = {250, 120, 80, 80, 80};
  ui_effects::bounce(shared_from_this(), p);
  // Closes its own dialog, and only while that one is still the open popup.
  timers.set("close", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
                                                   auto h = main_interface();
                                                   auto mine = owner.lock();
                                                   if (h && mine && h->popup() == mine) h->destroy_popup();
                                                 })));
}

// A missing start means now, and a missing time_diff means 0, which ends the countdown at once.
// The owner is held weakly, so a timer placed inside its own dialog does not keep that dialog
// alive.
std::shared_ptr<ProgressTimer> new_progress_timer(const Json& params, const PopupPtr& owner) {
  auto t = std::make_shared<ProgressTimer>(field_number(params, "start_time", lib_stats::now()), field_number(params, "time_diff", 0));
  t->owner = owner;
  t->start();
  return t;
}

// ---- Christmas ----

PopupPtr new_tree_unlock_dialog(std::function<void()> callback) {
  DialogBody::Options o;
  o.width = 235;
  o.height = 215;
  auto d = std::make_shared<DialogBody>("tree_unlock_dialog", o);
  const DialogStyle& st = dialog_style();
  d->add_title("xmas_title");
  d->add_line(d->top() + 45);
  picture(std::string(XMAS) + "chr_tree_pack.png", 68, 75, d->front.get(), 0, -20)->name = "tree";
  auto text = new_dialog_text("xmas_unlock", st.size_text, st.color_text, d->front.get());
  text->wrap_width = 200;
  text->y = 35;
  std::weak_ptr<DialogBody> wd = d;
  // Shared by the price button and the named action. is_touch blocks a second purchase while one
  // runs; both refusals release it for another try, while success leaves it set because the dialog
  // closes.
  auto buy = [wd, callback] {
    auto s = wd.lock();
    if (!s || s->is_touch) return;
    s->is_touch = true;
    // The 40 tested here is also the amount taken, turned into experience and shown on the button;
    // these places have to change together. Exactly 40 diamonds are enough and leave none.
    if (lib_stats::stat("diamonds", true) < 40) {
      s->is_touch = false;
      sounds::play_sound("button_sound");
      if (auto h = main_interface()) h->show_buy_more_dialog(true, "diamonds");
      return;
    }
    // The price and the tree are stored together, or neither is.
    lib_stats::Change change;
    lib_stats::inc_stats_data("diamonds", -40, true, false, "christmas_tree");
    lib_stats::currency_to_xp(40, "diamonds");
    lib_stats::save_owned_item("special", "christmas_tree", 1);
    // On a failed commit the callback is not run and the dialog stays open, so the caller never
    // shows a tree that was not stored.
    if (!change.commit()) {
      s->is_touch = false;
      return;
    }
    if (callback) callback();
    sounds::play_sound("shop_coins");
    s->close();
  };
  auto price = new_price([buy](const TapEvent&) { buy(); }, {{"size", "big"}});
  price->set_value({{"price", " 40 "}, {"currency", "diamonds"}});
  price->name = "price_button";
  mark_spending(*price, Spender::tree_price);
  price->y = d->top() + 215 - 28;
  d->front->insert(price);
  const auto b = price->content_bounds();
  // Centres the price by what it really draws, since its width depends on amount and icon. This
  // needs the value set and the button inserted first. If the content's middle is at 252 and the
  // dialog at 240, the button moves 12 to the left.
  price->x -= (b.x_min + b.x_max) / 2 - d->front->x;
  d->items["price_button"] = price;
  d->data["buttons"]["price_button"] = true;
  d->actions_["price_button"] = buy;
  d->add_exit_button();
  d->start();
  return d;
}

PopupPtr new_specials_dialog() {
  sounds::play_sound("popup_christmas");
  // Stored as soon as the dialog is built; on_destroy reads it back to update a living room that
  // is on screen.
  lib_stats::set_room_data("livingroom", "bookshelf", 11);
  DialogBody::Options o;
  o.width = 258.5;
  o.height = 258.5;
  auto d = std::make_shared<DialogBody>("specials_dialog", o);
  d->front->y += 10;
  d->listen(d->box, "bg");  // the box acts as the dim
  // The banner hangs from the top edge, behind the dialog, and does not bounce.
  double top = -20, cx = 240, w = 570;
  // The values above serve when there is no runtime to ask for the real screen.
  if (auto* rt = game::globals().rt) {
    top = rt->screen().screen_origin_y();
    cx = rt->screen().content_width() / 2;
    w = rt->screen().actual_content_width();
  }
  // At least 570 wide, more on wider screens. Half its height of 46 is 23, which would put it
  // flush with the top edge; the 15 then pushes it partly off. With top at -20 its centre is at
  // -12.
  auto banner = picture(std::string(XMAS) + "chr_banner_holy_berry.png", std::max(570.0, w), 46, d->back.get(), cx, top + 23 - 15);
  banner->name = "banner";
  const DialogStyle& st = dialog_style();
  d->add_title("xmas_theme");
  d->add_line(d->top() + 45);
  picture(std::string(XMAS) + "chr_banner_illustration.png", 247, 140, d->front.get(), 0, -10)->name = "illustration";
  auto check = new_dialog_text("xmas_check_store", st.size_list, st.color_accent, d->front.get());
  check->y = 80;
  auto items_text = new_dialog_text("xmas_store_items", st.size_list, st.color_text, d->front.get());
  items_text->y = 100;
  d->add_exit_button();
  auto previous = d->on_destroy;
  d->on_destroy = [previous] {
    if (previous) previous();
    // The living room on screen puts the stored variant on its bookshelf at once.
    auto* sm = game::globals().composer;
    // Stays null in any other scene, and also when the living room scene does not offer the room
    // hooks.
    auto* living = sm && sm->current_name() == "home_livingroom" ? dynamic_cast<rooms::RoomHooks*>(sm->current()) : nullptr;
    if (living) {
      // Reads the stored value instead of repeating the number written at the start, so a change
      // made in the meantime is respected.
      const Json* stored = lib_stats::get_room_data("livingroom", "bookshelf");
      if (stored && stored->is_number()) living->show_item_variant("bookshelf", stored->get<int>());
    }
    if (auto& banner_policy = game::globals().utils.check_show_banner) banner_policy("special_popup", "close");
  };
  d->start();
  return d;
}

}  // namespace game::home_lib_interface
