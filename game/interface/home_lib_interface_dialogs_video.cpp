// The watch-video offer with its wait, thanks and error states, the game-services error note,
// and the locked-item dialog that unlocks for diamonds or rents a mini-game for a video.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// Builds popups on top of DialogBody and returns them already started, with the main presses also
// reachable by name through actions_. The video offer is a small state machine: the empty state is
// the offer, a press leads to "wait", and the outcome comes in through
// fields().change_video_dialog_state. The locked dialog places its parts from the top down with a
// running y, starts, and only then measures and shifts them. Both hear of videos on the shared
// "rewarded_video_event" bus, so each keeps a listener id that has to be removed when the dialog
// goes. Handlers hold their dialog weakly, since the dialog owns the nodes that own them.
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};


// Ignores a null node, so show_state can run whichever parts were built.
void show(const NodePtr& n, bool on) {
  if (n) n->is_visible = on;
}
}  // namespace

// ---- watch video ----

namespace {
// Four states drive what is visible: "" is the offer, then "wait", "thanks" and "error". Changes
// go through show_state, which alone sets the visibility of the parts together, so that no two
// states overlap on screen.
class WatchVideo : public DialogBody {
 public:
  using DialogBody::DialogBody;
  // Called with "error" at the press, "give_reward" on the first "thanks", and "exit" when the
  // dialog is left. The flag is true for the first two and false for "exit".
  std::function<void(const std::string&, bool)> callback;
  lib_object::GroupPtr watch;
  TextPtr sentence, wait_text, thanks_text, error_text;
  std::shared_ptr<VideoButton> video_button;
  // Resting height of the offer group. The thanks state is placed from this value and not from the
  // current y, so that entering it twice doesn't push the group down twice.
  double watch_y = 0;
  bool exited = false;
  bool rewarded = false;  // "give_reward" goes out once, whatever reports follow
  // Bus id of the listener that revives the offer after an error; 0 means there is none to remove.
  std::uint64_t ready_listener = 0;
  // Tells the opener "exit", once.
  void exit() {
    // Leaving can be reported by the decline, the box tap and on_close in turn; the flag lets only
    // the first of them through.
    if (exited) return;
    exited = true;
    if (callback) callback("exit", false);
  }
  // A video can report back after the dialog is gone, so a destroyed or emptied dialog logs the
  // state and changes nothing.
  void show_state(const std::string& s) {
    if (destroyed() || items.empty()) {
      LOG("new_watch_video_dialog bad object: " + s);
      return;
    }
    state = s;
    const bool thanks = s == "thanks", error = s == "error";
    // The offer group stays up for "thanks" as well, because its sentence is reused there for the
    // "you won" text above the reward line. The button goes, so the video can't be started again
    // from that state.
    show(watch, s.empty() || thanks);
    show(video_button, s.empty());
    show(wait_text, s == "wait");
    // One text object serves as the heading of both outcomes; its words are swapped below.
    show(thanks_text, thanks || error);
    show(error_text, error);
    if (thanks) {
      thanks_text->text = dialog_text("intf_video_thanks").text;
      sentence->text = dialog_text("intf_you_won").text;
      watch->y = watch_y + 22;
    }
    if (error) {
      thanks_text->text = dialog_text("intf_video_again").text;
      // The scale goes back to 1 before measuring, so an earlier shrink doesn't count in the test.
      // A text 240 wide exceeds 220 and is drawn at 0.75, which is 180.
      thanks_text->x_scale = thanks_text->y_scale = 1;
      if (thanks_text->width() > 220) thanks_text->x_scale = thanks_text->y_scale = 0.75;
    }
  }
};
}  // namespace

// The order matters here: the parts are built, the handlers and the fields() hook are set,
// on_destroy is wrapped, and start() comes last. The placement names the video to show; when it is
// empty there is no listener to bring the offer back after an error.
PopupPtr new_watch_video_dialog(std::function<void(const std::string& state, bool refresh)> callback, double amount,
                                const std::string& placement, const std::string& currency) {
  DialogBody::Options o;
  o.width = 225;
  o.height = 172.5;
  auto d = std::make_shared<WatchVideo>("watch_video_dialog", o);
  d->callback = callback;
  const DialogStyle& st = dialog_style();
  const double title_y = d->top() + 25;
  d->add_title("intf_video_watch", title_y);
  d->add_line(title_y + 20);
  // The offer: the sentence and the reward line.
  d->watch = std::make_shared<engine::display::Group>();
  d->watch->name = "watch";
  d->watch_y = title_y + 45;
  d->watch->y = d->watch_y;
  // The text key is made from the currency, so "diamonds" looks up "intf_diamonds".
  const std::string word = languages::get_text("intf_" + currency);
  d->sentence = new_dialog_text("intf_video_to_win", st.size_text, st.color_text, d->watch.get(), {word});
  // A formatted sentence takes the word through its placeholder. In a language whose entry isn't
  // marked so, the word is added at the end after a space.
  if (!utils::is_true(game::globals().curr_lang.value("intf_video_to_win", Json::object()), "is_formated"))
    d->sentence->text = dialog_text("intf_video_to_win").text + " " + word;
  d->sentence->name = "sentence";
  // An infinite or NaN amount is shown as 0. The line itself may come back null, hence the check
  // before it is moved.
  auto line = new_reward_line(currency, std::isfinite(amount) ? amount : 0, d->watch.get());
  if (line) line->y = 25;
  d->front->insert(d->watch);
  d->items["watch"] = d->watch;
  // A strong pointer in the handlers would make a cycle, dialog to button to handler to dialog,
  // and the dialog would not be freed.
  std::weak_ptr<WatchVideo> wd = d;
  d->video_button = new_video_button([wd, placement](const TapEvent&) {
    auto self = wd.lock();
    // is_touch holds back a tap while the dialog isn't taking presses.
    if (!self || self->is_touch) return;
    if (auto ads = game::globals().lib_ads) ads->show_video(placement);
    game::globals().rt->bus().post("rewarded_video_event", {{"action", "preload"}});
    // The opener hears "error" already at the press, before any outcome. "give_reward" follows
    // only if "thanks" is reported later, so an opener must not take this first call as final.
    if (self->callback) self->callback("error", true);
    self->show_state("wait");
  }, 1);
  d->video_button->y = title_y + 111;
  mark_spending(*d->video_button, Spender::watch_video);
  d->front->insert(d->video_button);
  d->items["video_button"] = d->video_button;
  d->data["buttons"]["video_button"] = true;
  // The press by name skips the is_touch guard and posts no preload event; otherwise it takes the
  // same steps as the tap.
  d->actions_["video_button"] = [wd, placement] {
    auto self = wd.lock();
    if (!self) return;
    if (auto ads = game::globals().lib_ads) ads->show_video(placement);
    if (self->callback) self->callback("error", true);
    self->show_state("wait");
  };
  // Builds a text that starts invisible and waits for show_state. It is filed in items under its
  // text key, so the key doubles as the part's name.
  auto hidden = [&](const std::string& key, double size, const engine::display::Color& c, double y) {
    auto t = new_dialog_text(key, size, c, d->front.get());
    t->y = y;
    t->wrap_width = 200;
    t->is_visible = false;
    d->items[key] = t;
    return t;
  };
  d->wait_text = hidden("intf_video_wait", st.size_text, st.color_text, 5);
  d->thanks_text = hidden("intf_video_thanks", st.size_title, st.color_accent, -20);
  // Sits 40 below the thanks text, because the error state shows the two together.
  d->error_text = hidden("intf_video_check", st.size_text, st.color_text, 20);
  d->add_exit_button();
  d->declined = [wd] {
    if (auto s = wd.lock()) s->exit();
  };
  // The box closes once the outcome is known.
  d->listen(d->box, "box");
  d->on_action = [wd](const std::string& type, const NodePtr&, const engine::TouchEvent&) {
    // A tap on the box does nothing during the offer or the wait, so a stray touch can't close the
    // dialog while a video is pending.
    auto s = wd.lock();
    if (!s || type != "box" || (s->state != "thanks" && s->state != "error")) return;
    // The opener is told first and the box closes after. The exit that on_close sends then finds
    // the flag set and does nothing.
    s->exit();
    s->close();
  };
  // Only switches the view. The reward goes out through the fields() hook below, so a "thanks" set
  // here grants nothing.
  d->change_state = [wd](const std::string& s) {
    if (auto self = wd.lock()) self->show_state(s);
  };
  d->on_close = [wd] {
    if (auto s = wd.lock()) s->exit();
  };
  // The entry point for the outcome from outside the dialog. The flag is set before the callback,
  // so a second "thanks", even one that arrives during the callback, doesn't pay again. The flag
  // isn't cleared when the offer comes back after an error, so one dialog pays at most once.
  fields().change_video_dialog_state = [wd](const std::string& s) {
    auto self = wd.lock();
    if (!self) return;
    if (s == "thanks" && !self->rewarded) {
      self->rewarded = true;
      if (self->callback) self->callback("give_reward", true);
    }
    self->show_state(s);
  };
  // After a video that ended without its reward the error state waits for the next video of
  // the placement and then offers it again.
  if (!placement.empty() && game::globals().rt)
    d->ready_listener = game::globals().rt->bus().add("rewarded_video_event", [wd, placement](Json& e) {
      auto self = wd.lock();
      // Only a preload report that comes in the error state counts. In "wait" it would bring back
      // the offer under a running video, and in "thanks" it would wipe out the result.
      if (!self || self->destroyed() || self->state != "error" || utils::text_field(e, "action") != "preload") return;
      auto ads = game::globals().lib_ads;
      if (ads && ads->check_is_video_ready(placement)) self->show_state("");
    });
  // on_destroy may already hold a handler, so it is kept and run first instead of being replaced.
  auto previous = d->on_destroy;
  std::weak_ptr<WatchVideo> wl = d;
  d->on_destroy = [previous, wl] {
    if (previous) previous();
    fields().change_video_dialog_state = nullptr;
    auto self = wl.lock();
    // The bus outlives the dialog, so the listener has to be taken off by hand. The id is then
    // zeroed, which makes a second run harmless.
    if (self && self->ready_listener && game::globals().rt) game::globals().rt->bus().remove(self->ready_listener);
    if (self) self->ready_listener = 0;
  };
  d->start();
  return d;
}

// A fixed note with no state or callback of its own: two texts hang 50 and 90 below the title,
// wrapped at 200 inside a box 225 wide, and the exit button is the one control added.
PopupPtr new_gamenetwork_error_dialog() {
  DialogBody::Options o;
  o.width = 225;
  o.height = 172.5;
  auto d = std::make_shared<DialogBody>("gamenetwork_error_dialog", o);
  const DialogStyle& st = dialog_style();
  const double title_y = d->top() + 25;
  d->add_title("intf_error", title_y);
  d->add_line(title_y + 20);
  // The language entry may bring its own size; without one the title size is used.
  auto failed = new_plain_text(upper_text(dialog_text("intf_failed_signin").text), dialog_text("intf_failed_signin").size.value_or(st.size_title),
                               st.color_accent, d->front.get());
  failed->name = "failed";
  failed->wrap_width = 200;
  failed->y = title_y + 50;
  auto check = new_plain_text(upper_text(dialog_text("intf_check_connect").text), st.size_text, st.color_text, d->front.get());
  check->name = "check";
  check->wrap_width = 200;
  check->y = title_y + 90;
  d->add_exit_button();
  d->start();
  return d;
}

// ---- locked item ----

namespace {
// Adds one thing to the plain dialog: at most one bus listener for a rented video, removed when it
// has answered, when the button is pressed again, or when the dialog is destroyed.
class LockedDialog : public DialogBody {
 public:
  using DialogBody::DialogBody;
  std::uint64_t rent_listener = 0;
  void stop_listening() {
    if (rent_listener && game::globals().rt) game::globals().rt->bus().remove(rent_listener);
    // Zeroing the id makes repeated calls harmless, which the callers rely on: a press, the answer
    // and destroy() may each stop the same listener.
    rent_listener = 0;
  }
  void destroy() override {
    stop_listening();
    DialogBody::destroy();
  }
};

struct LockedLayout {
  std::string folder;
  double image_w = 0, image_h = 0, box_w = 235, box_h = 185;
  std::string title, unlock_text;
};
// Finds the layout row by item kind. "coming_soon" borrows the "games" row, "games" turns into
// "games_rentable" when it can be rented, and an unknown kind falls back to "no_image". A row that
// leaves out the box size gets 235 by 185.
LockedLayout layout_of(const std::string& name, bool rentable) {
  const Json& table = dialog_def("locked_layouts");
  std::string key = name == "coming_soon" ? "games" : name;
  if (key == "games" && rentable) key = "games_rentable";
  // One branch names a stored row and the other makes a new value, so the result is a temporary
  // copy; binding it to the reference keeps it alive to the end of the function.
  const Json& row = table.is_object() && table.contains(key) ? table[key] : table.value("no_image", Json::object());
  LockedLayout l;
  l.folder = utils::text_field(row, "folder");
  l.image_w = field_number(row, "image_width");
  l.image_h = field_number(row, "image_height");
  l.box_w = field_number(row, "box_width", 235);
  l.box_h = field_number(row, "box_height", 185);
  l.title = utils::text_field(row, "title", "intf_item_locked");
  l.unlock_text = utils::text_field(row, "unlock_text", "intf_buy_to_use");
  return l;
}
}  // namespace

// Converts a coin price to diamonds, rounded up so that a part of a diamond costs a whole one: 250
// coins at a rate of 20 are 12.5, so the price is 13. With a rate of 0 or less there is no
// division and the coin figure is returned as it is.
double locked_diamond_price(const Json& def) {
  const double coins = field_number(def, "price");
  const double rate = constants::num("coins_to_diamonds", 20);
  return rate > 0 ? std::ceil(coins / rate) : coins;
}

PopupPtr new_locked_dialog(const LockedParams& params) {
  // Only mini-games can be rented; for another kind the flag is ignored.
  const bool rentable = params.rentable && params.name == "games";
  const LockedLayout lay = layout_of(params.name, rentable);
  DialogBody::Options o;
  o.width = lay.box_w;
  o.height = lay.box_h;
  auto d = std::make_shared<LockedDialog>("locked_dialog", o);
  const DialogStyle& st = dialog_style();
  const Json& def = params.locked_def;
  const double diamonds = locked_diamond_price(def);
  d->data["price"] = diamonds;
  // y runs down the box as parts are added. Each block places its part from y and then moves y
  // past it, so a change to one step shifts everything below it.
  double y = d->top() + 25;
  d->add_title(lay.title, y);
  y += 20;
  auto line1 = d->add_line(y);
  // The picture.
  NodePtr picture;
  if (!lay.folder.empty()) {
    std::string image = utils::text_field(def, "img");
    // "img" is a bare name that needs the layout's folder and ".png", while "image" is taken as a
    // complete path. If both are empty no picture is made, though its space below is still kept.
    image = image.empty() ? utils::text_field(def, "image") : lay.folder + image + ".png";
    if (!image.empty()) {
      picture = new_image({{"image", image}, {"width", lay.image_w}, {"height", lay.image_h}, {"y", y + 12 + lay.image_h / 2}}, d->front.get());
      picture->name = "item_image";
      d->items["item_image"] = picture;
    }
    // 12 above the picture and 6 below: with a height of 60 it spans y + 12 to y + 72, and the
    // next part starts from y + 78.
    y += 12 + lay.image_h + 6;
  }
  // The name on one line.
  const std::string item_name = item_display_name(utils::text_field(def, "name_array"), def.is_object() ? def.value("name_index", Json()) : Json());
  auto name = new_plain_text(item_name, st.size_small, st.color_text, d->front.get());
  name->name = "item_name";
  name->y = y + 6;
  // The name stays on one line, so a long one is fitted to 200 and doesn't wrap into the parts
  // below.
  fit_width(name, 200);
  d->items["item_name"] = name;
  y += 14;
  // The rent button.
  std::shared_ptr<VideoButton> rent;
  if (rentable) {
    const double hours = constants::num("minigame_rent_duration", 12);
    std::weak_ptr<LockedDialog> wd = d;
    const std::string hook = constants::text("rv_rent_minigame", "minigame_rent_video");
    auto rent_callback = params.rent_callback;
    auto press_rent = [wd, hook, rent_callback] {
      auto s = wd.lock();
      if (!s) return;
      // A second press first drops the listener of the previous one. Otherwise a single playback
      // would answer twice and grant the rent twice.
      s->stop_listening();
      // Only the playback this button asked for answers here.
      s->rent_listener = game::globals().rt->bus().add("rewarded_video_event", [wd, rent_callback](Json& e) {
        auto self = wd.lock();
        if (!self || self->destroyed() || utils::text_field(e, "action") != "playback_ended") return;
        // The listener goes before the result is looked at, so a failed video ends this request
        // too. The dialog then stays open and the button can be pressed again.
        self->stop_listening();
        if (!utils::is_true(e, "success")) return;
        // The rent is granted and the video counted before the two saves, so both are in what is
        // stored; closing comes last.
        if (rent_callback) rent_callback();
        auto& session = game::globals().session;
        session["shown_videos"] = field_number(session, "shown_videos") + 1;
        utils::saveSession();
        lib_stats::save();
        self->close();
      });
      // The listener is already in place here, so an answer that arrives during this call isn't
      // missed.
      if (auto ads = game::globals().lib_ads) ads->show_video(hook);
    };
    rent = new_video_button([press_rent](const TapEvent&) { press_rent(); }, 6, {{"append_text", hours}});
    rent->x_scale = rent->y_scale = 0.8;
    rent->y = y + 14;
    rent->name = "rent_button";
    mark_spending(*rent, Spender::locked_video);
    d->front->insert(rent);
    d->items["rent_button"] = rent;
    d->data["buttons"]["rent_button"] = true;
    d->actions_["rent_button"] = press_rent;
    d->dont_fix_safe_y = true;
    y += 34;
  }
  // The level line, the second rule line and the unlock text.
  auto level_line = [&]() -> TextPtr {
    // The placeholder's stay-tuned sentence is its unlock text, wrapped below the rule.
    if (params.name == "coming_soon") return new_plain_text("", st.size_title, st.color_accent, d->front.get());
    const Json& entry = game::globals().curr_lang.value("intf_unlocks_at", Json::object());
    const std::string level = utils::number_text(field_number(def, "locked"));
    std::string text = upper_text(utils::text_field(entry, "text", "intf_unlocks_at"));
    // The marker is looked for as %S and then as %s, since the text has been through upper_text.
    // With level 7, "LEVEL %S" becomes "LEVEL 7"; at + 2 skips the two characters of the marker. A
    // text without a marker stays as it is, and an unformatted one gets the level at its end.
    if (utils::is_true(entry, "is_formated")) {
      auto at = text.find("%S");
      if (at == std::string::npos) at = text.find("%s");
      if (at != std::string::npos) text = text.substr(0, at) + level + text.substr(at + 2);
    } else {
      text += level;
    }
    return new_plain_text(text, field_number(entry, "big_size", st.size_title), st.color_accent, d->front.get());
  }();
  level_line->name = "level_line";
  level_line->y = y + 10;
  d->items["level_line"] = level_line;
  auto line2 = new_image({{"image", "images/minigames/ui_minigames/ui_mg_line.png"}, {"width", 165}, {"height", 1}, {"y", y + 22}}, d->front.get());
  line2->name = "line2";
  d->items["line2"] = line2;
  // The placeholder has nothing to unlock: it only says that more is coming.
  std::string unlock = dialog_text(params.name == "coming_soon" ? "intf_stay_tuned" : lay.unlock_text).text;
  // The line breaks of this text are dropped so that it wraps by the box width alone.
  if (params.name == "games" && !rentable)
    for (char& c : unlock)
      if (c == '\n') c = ' ';
  auto unlock_text = new_plain_text(unlock, st.size_text, st.color_text, d->front.get());
  unlock_text->name = "unlock_text";
  unlock_text->wrap_width = lay.box_w - 30;
  unlock_text->y = y + 38 + (params.name == "coming_soon" ? 8 : 0);
  d->items["unlock_text"] = unlock_text;
  // The price button.
  std::shared_ptr<Price> price;
  if (params.name != "coming_soon") {
    std::weak_ptr<LockedDialog> wd = d;
    // The handlers run after this function has returned, so they keep copies and no references
    // into params.
    auto callback = params.callback;
    const Json locked_item = params.locked_item;
    const std::string log_title = params.log_title.empty() ? "shopping_house" : params.log_title;
    // A direct press (the test surface) skips the touch guard that a tap obeys.
    auto buy = [wd, callback, locked_item, log_title, diamonds, def](const Json& button, bool direct) {
      auto s = wd.lock();
      if (!s || (s->is_touch && !direct)) return;
      // Set before anything is spent, so a second tap during the purchase or the closing is turned
      // away and can't pay twice.
      s->is_touch = true;
      // Too few diamonds: the guard is released, this dialog closes and the HUD offers more
      // diamonds. Nothing is spent, and exactly enough is enough.
      if (lib_stats::stat("diamonds", true) < diamonds) {
        s->is_touch = false;
        sounds::play_sound("button_sound");
        s->close();
        if (auto h = main_interface()) h->show_buy_more_dialog(true, "diamonds");
        return;
      }
      // The name for the records, made one line by turning its breaks into spaces.
      std::string english = lib_stats::get_item_name(utils::text_field(def, "name_array"), def.value("name_index", Json()));
      for (char& c : english)
        if (c == '\n') c = ' ';
      utils::logEvent("unlock_item_diamonds", {{"item", english}, {"location", log_title}, {"amount", diamonds}});
      // The diamonds and the unlock are stored together, or neither is.
      lib_stats::Change change;
      lib_stats::inc_stats_data("diamonds", -diamonds, true, false, english);
      lib_stats::currency_to_xp(diamonds, "diamonds");
      // Called between the payment and the commit, so the unlock belongs to the same change.
      // Without a locked item the callback gets the pressed button's data instead.
      if (callback) callback(locked_item.is_null() ? button : locked_item);
      change.commit();
      s->close();
    };
    price = new_price([buy](const TapEvent& e) { buy(e.target, false); }, {{"size", "big"}});
    price->set_value({{"price", " " + utils::number_text(diamonds) + " "}, {"currency", "diamonds"}});
    price->name = "price_button";
    mark_spending(*price, Spender::locked_price);
    price->y = d->top() + lay.box_h - 28;
    d->front->insert(price);
    const auto b = price->content_bounds();
    // Centres the pill by what is drawn, not by its origin: bounds from 10 to 50 have their middle
    // at 30, so with the front at 0 the pill moves 30 to the left.
    price->x -= (b.x_min + b.x_max) / 2 - d->front->x;
    d->items["price_button"] = price;
    d->data["buttons"]["price_button"] = true;
    std::weak_ptr<Price> wp = price;
    d->actions_["price_button"] = [buy, wp] {
      if (auto p = wp.lock()) buy(p->target(), true);
    };
  }
  d->add_exit_button();
  d->start();
  // The compact rentable layout while videos are allowed.
  const bool compact = rentable && rent && utils::is_true(game::globals().session, "show_video");
  // Fixed places replace the ones worked out above, with the picture at -45, the rent button at
  // 20, the level at 47, the rule at 57 and the unlock text at 77. The name is hidden to make
  // room.
  if (compact) {
    auto title = d->items["title"];
    line1->y = title->y + 15;
    if (picture) picture->y = -45;
    rent->y = -45 + 65;
    name->is_visible = false;
    level_line->y = 47;
    level_line->x_scale = level_line->y_scale = 0.8;
    line2->y = 47 + 10;
    unlock_text->y = 47 + 30;
  }
  // Measured in the box's own frame: the box is still popping in.
  auto bounds = [](const NodePtr& n) { return n->bounds_under(n->local_transform()); };
  if (rentable && !compact && price) {
    // With videos off the rentable layout keeps every part at its full size, which fills its
    // box: the parts are stacked from the title down to the price pill with the spare height
    // shared evenly between them, so that none meets the next in any language.
    std::vector<NodePtr> stack;
    // Listed in their order from top to bottom, which the spacing relies on. The picture may be
    // missing, so null entries are left out.
    for (const NodePtr& n : {NodePtr(d->items["title"]), line1, picture, NodePtr(name), NodePtr(rent), NodePtr(level_line), line2,
                             NodePtr(unlock_text), NodePtr(price)})
      if (n) stack.push_back(n);
    double used = 0;
    for (const auto& n : stack) used += bounds(n).y_max - bounds(n).y_min;
    const double first = d->top() + 12, last = d->top() + lay.box_h - 4;
    // Nine parts have eight gaps. In a box 185 high, 169 lies between first and last; parts that
    // use 145 leave 24, so each gap is 3. When the parts need more than there is, the gap stays at
    // 0.
    const double gap = std::max(0.0, (last - first - used) / double(stack.size() - 1));
    double at = first;
    for (const auto& n : stack) {
      const auto b = bounds(n);
      // Moves the part's drawn top to the running position, which works wherever its origin lies.
      n->y += at - b.y_min;
      at += b.y_max - b.y_min + gap;
    }
  } else if (price) {
    // Below the unlock text where it stands in the end, when that reaches down to the button (a
    // text that wraps to two lines), though never out of the box.
    const auto b = bounds(price);
    const double text_bottom = bounds(unlock_text).y_max;
    const double box_bottom = d->top() + lay.box_h;
    // The smaller of the shift needed and the room left. With the text ending at 62, the button
    // from 60 to 84 and the box ending at 92, 6 is wanted but only 4 fits, so it moves by 4. If
    // the text ends at least 4 above the button, the shift is 0.
    const double down = std::min(std::max(0.0, text_bottom + 4 - b.y_min), std::max(0.0, box_bottom - 4 - b.y_max));
    price->y += down;
  }
  return d;
}

}  // namespace game::home_lib_interface
