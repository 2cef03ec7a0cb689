// The small dialogs: the video reward offer, out of coins or diamonds, the rate request, the
// welcome back, and the quit and finished questions of an activity.
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
const char* const UI_MG = "images/minigames/ui_minigames/";
const char* const INTF = "images/interface/";

std::string overlay_name() {
  auto* sm = game::globals().composer;
  return sm ? sm->overlay_name() : std::string();
}

// Moves a part so that its bounds are centred on x 0 of the front layer.
void centre_x(const DialogBody& d, const NodePtr& part) {
  const auto b = part->content_bounds();
  const double mid = (b.x_min + b.x_max) / 2 - d.front->x;
  part->x -= mid;
}

// A toggle button of one look that reports to the dialog's routing with its type.
std::shared_ptr<ToggleButton> toggle(const DialogPtr& d, const std::string& key, const std::string& image, double w, double h, double x,
                                     double y, const std::string& type) {
  std::weak_ptr<DialogBody> wd = d;
  // The press handler needs the button, which does not exist until the constructor returns, so it
  // reads this holder, filled right after. The pointer inside is weak, otherwise the button would
  // own itself through its own handler.
  auto holder = std::make_shared<std::weak_ptr<Node>>();
  auto b = new_toggle_button({{"unactive_name", image}, {"active_name", image}, {"width", w}, {"height", h}},
                             [wd, holder, type](const engine::TouchEvent& e) {
                               auto self = wd.lock();
                               auto part = holder->lock();
                               if (self && part) self->touch(part, type, e);
                             });
  *holder = b;
  b->x = x;
  b->y = y;
  b->name = key;
  d->front->insert(b);
  d->items[key] = b;
  d->data["buttons"][key] = true;
  d->actions_[key] = [wd, holder, type] {
    auto self = wd.lock();
    auto part = holder->lock();
    if (self && part) self->act(type, part);
  };
  return b;
}

// Flattens a tap into one event object: the touch fields on top, and under "target" a copy of the
// button's target with button_name added.
Json price_event(const TapEvent& e, const std::string& button_name) {
  Json ev = touch_json(e.touch);
  Json target = e.target;
  target["button_name"] = button_name;
  ev["target"] = target;
  ev["touch_on_price"] = true;
  return ev;
}

// The coin sparkle burst of a collect (welcome back, letter), in the group at (x, y).
void collect_burst(const engine::display::GroupPtr& group, double x, double y, double radius) {
  if (!game::globals().rt) return;
  auto& kit = lib_particles::particles();
  const std::string emitter = "CollectCoinsEmmiter", type = "CollectCoinsParticles";
  if (!kit.has_emitter(emitter)) kit.create_emitter(emitter, x, y, 0, false, false);
  if (!kit.has_type(type)) {
    kit.create_type(type, coin_burst_settings(radius));
    // Attaching happens only together with creating the type, so emitter and type should be
    // deleted as a pair, as remove_collect_burst does.
    kit.attach(emitter, type, 25, 400, 120);
  }
  // Set on every start, since a reused emitter still points at the group and place of the previous
  // burst.
  kit.set_group(emitter, group);
  kit.set_position(emitter, x, y);
  kit.start(emitter, true);
}
}  // namespace

// Each deletion is preceded by a has check, so a call without a burst, or a second call, changes
// nothing. The emitter is stopped and cleared before it is deleted.
void remove_collect_burst() {
  if (!game::globals().rt) return;
  auto& kit = lib_particles::particles();
  if (kit.has_emitter("CollectCoinsEmmiter")) {
    kit.stop("CollectCoinsEmmiter");
    kit.clear("CollectCoinsEmmiter");
    kit.delete_emitter("CollectCoinsEmmiter");
  }
  if (kit.has_type("CollectCoinsParticles")) kit.delete_type("CollectCoinsParticles");
}

void start_collect_burst(const engine::display::GroupPtr& group, double x, double y, double radius) {
  collect_burst(group, x, y, radius);
}

namespace {
// Whether the facade would show the placement's interstitial now; the stand-in facade knows
// its loaded placements, any other answers no.
bool will_show_interstitial(const std::string& hook) {
  // The cast of a null pointer gives null, so having no ads library also answers false.
  auto* f = dynamic_cast<lib_ads_v2::Facade*>(game::globals().lib_ads.get());
  return f && f->check_will_show_interstitial(hook);
}
}  // namespace

// ---- video reward ----

PopupPtr new_reward_for_video_dialog(std::function<void(const Json&)> callback, const Json& params) {
  const std::string kind = utils::text_field(params, "dialog_type");
  const items_def_food::FoodDef* food = nullptr;
  if ((kind == "rewarded_food" || kind == "rewarded_potions") && params.is_object() && params.contains("item_id") &&
      params["item_id"].is_number_integer())
    food = items_def_food::get(params["item_id"].get<int>());
  const bool with_name = food && kind == "rewarded_food";
  const DialogStyle& st = dialog_style();
  // The title decides the width: a quarter of a title wider than the box is added.
  auto probe = new_dialog_text("intf_video_watch", st.size_title, st.color_text);
  double width = 235;
  // A title 240 wide makes the box 235 + 60 = 295, and one of exactly 235 adds nothing.
  if (probe->width() > 235) width += probe->width() / 4;
  DialogBody::Options o;
  o.width = width;
  o.height = with_name ? 220 : 210;
  o.box_key = "locked_rect";
  o.dim_key = "bg_overlay";
  o.front_key = "dialog";
  auto d = std::make_shared<DialogBody>("reward_for_video_dialog", o);
  // The running y of the layout. Counted from top(), a food has its line at 47, picture at 87,
  // name at 132, info at 157 and button at 192 in a box of 220. A potion has its info at 139 and
  // button at 179 in a box of 210. Without an item they move up to 57 and 97.
  double cursor = d->top() + 24;
  d->add_title("intf_video_watch", cursor);
  cursor += 23;
  d->add_line(cursor);
  if (food) {
    cursor += 40;
    const Json& raw = food->raw;
    const double w = raw.value("width", 40.0), h = raw.value("height", 40.0);
    // Food is drawn at three quarters of its defined size, so the default 40 becomes 30, and it
    // sits 2 higher to leave room for the name.
    const double f = kind == "rewarded_food" ? 0.75 : 1;
    auto pic = new_image({{"image", utils::text_field(raw, "image")}, {"width", w * f}, {"height", h * f},
                          {"y", cursor - (kind == "rewarded_food" ? 2 : 0)}},
                         d->front.get());
    pic->name = "item_image";
    d->items["item_image"] = pic;
    cursor += 42;
  }
  if (with_name) {
    cursor += 3;
    const std::string n = item_display_name(utils::text_field(food->raw, "name_array"), food->raw.value("name_index", Json()));
    auto t = new_plain_text(n, st.size_small, st.color_text, d->front.get());
    t->name = "item_name";
    t->y = cursor;
    fit_width(t, 200);
    d->items["item_name"] = t;
    cursor += 25;
  } else {
    cursor += 10;
  }
  auto info = new_dialog_text("intf_video_button1", st.size_text, st.color_text, d->front.get());
  info->name = "info";
  info->wrap_width = width - 40;
  info->y = cursor;
  d->items["info"] = info;
  cursor += with_name ? 35 : 40;
  auto pill = new_price([callback](const TapEvent& e) {
    if (callback) callback(price_event(e, "start_video"));
  }, {{"size", "big"}});
  pill->set_value({{"price", ""}, {"currency", "video"}, {"min_width", 40}});
  pill->name = "start_video";
  mark_spending(*pill, Spender::reward_video);
  pill->y = cursor;
  d->front->insert(pill);
  d->items["start_video"] = pill;
  // Must follow set_value, because the content decides the bounds that are centred.
  centre_x(*d, pill);
  d->add_exit_button(4);
  d->start();
  return d;
}

// ---- out of coins or diamonds ----

PopupPtr new_buy_more_dialog(const std::string& currency, std::function<void(bool)> callback) {
  DialogBody::Options o;
  o.width = 235;
  o.height = 145;
  auto d = std::make_shared<DialogBody>("buy_more_dialog", o);
  d->data["currency"] = currency;
  const Json& entry = game::globals().curr_lang.value("intf_out_of", Json::object());
  const std::string currency_name = languages::get_text("intf_" + currency);
  std::string title;
  // A formatted text places the currency name and the "!" itself. Otherwise they are appended,
  // with a space added only if the text does not end in one: "Out of" and "coins" give "Out of
  // coins!", and an empty text gives "coins!".
  if (utils::is_true(entry, "is_formated")) title = dialog_text("intf_out_of", {currency_name, "!"}).text;
  else {
    title = dialog_text("intf_out_of").text;
    if (!title.empty() && title.back() != ' ') title += ' ';
    title += currency_name + "!";
  }
  const DialogStyle& st = dialog_style();
  auto t = new_plain_text(title, dialog_text("intf_out_of").size.value_or(st.size_title), st.color_text, d->front.get());
  t->name = "title";
  t->y = -46;
  d->items["title"] = t;
  d->add_line(-46 + 23, 155);
  // Comes to 19, with the line at -23 and the title at -46.
  const double row = -46 + 23 + 42;
  d->add_part("store_button",
              new_image({{"image", std::string(INTF) + "pop_" + currency + ".png"}, {"width", 55}, {"height", 55}, {"x", -37}, {"y", row}}),
              "store");
  d->add_part("play_button",
              new_image({{"image", std::string(INTF) + "pop_play.png"}, {"width", 55}, {"height", 55}, {"x", 37}, {"y", row}}), "exit");
  d->add_exit_button(5);
  d->declined = [callback] {
    if (callback) callback(false);
  };
  std::weak_ptr<DialogBody> wd = d;
  d->on_action = [wd](const std::string& type, const NodePtr& part, const engine::TouchEvent&) {
    auto self = wd.lock();
    // Only "store" is handled here, so the "exit" of the play button passes through without effect
    // in this handler.
    if (!self || type != "store") return;
    self->is_touch = true;
    bounce_button(part, self->guard([wd] {
      auto s = wd.lock();
      if (!s) return;
      auto h = main_interface();
      // Looked up after the bounce, not when the dialog was built, because the overlay and the
      // interface can change in between. With the shop already on screen, or no main interface,
      // closing is all that is left to do.
      if (overlay_name() == "shop_inapps" || !h) {
        s->close();
        return;
      }
      // The shop is opened by running the main interface's own buy button handler, and the dialog
      // closes only after that.
      h->_button_handler({{"name", "button_buy"}, {"which", "coins"}});
      h->is_visible = true;
      s->close();
    }));
  };
  d->start();
  d->dim->alpha = 0.5;  // no fade-in here
  return d;
}

// ---- rate ----

PopupPtr new_rate_dialog(std::function<void(int)> callback) {
  DialogBody::Options o;
  o.width = 230;
  o.height = 160;
  o.answer_before_bounce = true;
  auto d = std::make_shared<DialogBody>("rate_dialog", o);
  const DialogStyle& st = dialog_style();
  const double title_y = d->top() + 25;
  auto title = d->add_title("rate_title", title_y);
  // Title, thanks and button all report "rate", so a tap on the words counts too. Whichever was
  // hit, the button is the one that bounces.
  d->listen(title, "rate");
  const double line_y = title_y + 22;
  d->add_line(line_y);
  auto thanks = new_dialog_text("rate_thanks", st.size_text, st.color_text, d->front.get());
  thanks->name = "thanks";
  thanks->y = line_y + 27;
  d->items["thanks"] = thanks;
  d->listen(thanks, "rate");
  auto button = d->add_part(
      "rate_button", new_image({{"image", std::string(INTF) + "ui_mg_button_rate.png"}, {"width", 45}, {"height", 45}, {"y", line_y + 75}}),
      "rate");
  d->add_exit_button(5);
  std::weak_ptr<DialogBody> wd = d;
  // The close button and the dim answer "not now" before anything else.
  d->declined = [callback] {
    if (callback) callback(2);
  };
  d->on_action = [wd, callback, button](const std::string& type, const NodePtr&, const engine::TouchEvent&) {
    auto self = wd.lock();
    if (!self || type != "rate") return;
    self->is_touch = true;
    bounce_button(button, self->guard([wd, callback] {
      // The answer goes out even if the dialog can no longer be locked, and before close() so that
      // it comes first.
      if (callback) callback(1);
      if (auto s = wd.lock()) s->close();
    }));
  };
  d->start();
  return d;
}

// ---- welcome back ----

namespace {
// amount is the reward still owed. Collecting and destroying both call pay(), and since it sets
// amount to zero the coins are added once, whichever comes first.
class WelcomeBack : public DialogBody {
 public:
  using DialogBody::DialogBody;
  double amount = 0;
  std::shared_ptr<Price> pill;
  lib_object::GroupPtr coins;
  // True between a touch that began on this dialog and its end, so an end without such a beginning
  // collects nothing.
  bool focused = false;
  void pay() {
    if (amount > 0) {
      lib_stats::Change change;
      lib_stats::inc_stats_data("coins", amount, true);
    }
    amount = 0;
  }
};
}  // namespace

PopupPtr new_welcome_back_dialog(double amount) {
  DialogBody::Options o;
  o.width = 235;
  o.height = 206;
  o.box_key = "frame";
  o.dim_key = "bg_overlay";
  o.front_key = "dialog";
  o.route_parts = false;
  auto d = std::make_shared<WelcomeBack>("welcome_back_dialog", o);
  // NaN, infinity, zero and negative amounts all become 0. The dialog then shows "+ 0" and pay()
  // adds nothing to the stats.
  d->amount = std::isfinite(amount) && amount > 0 ? amount : 0;
  const DialogStyle& st = dialog_style();
  const double title_y = d->top() + 25;
  d->add_title("welcome_title", title_y);
  d->add_line(title_y + 23);
  auto text = new_dialog_text("welcome_description", st.size_text, st.color_text, d->front.get());
  text->name = "description";
  text->y = title_y + 23 + 16;
  text->wrap_width = 205;
  d->items["description"] = text;
  d->coins = std::make_shared<engine::display::Group>();
  d->coins->name = "coins";
  d->coins->y = text->y + 55;
  new_image({{"image", std::string(INTF) + "coins_reward_illustration.png"}, {"width", 102}, {"height", 63}}, d->coins.get());
  // Beside the pile, in the dark figure colour: white letters over gold coins cannot be read.
  auto plus = new_plain_text("+ " + utils::number_text(d->amount), st.size_title, st.color_dark, d->coins.get());
  plus->name = "amount";
  plus->anchor_x = 0;
  plus->x = 55;
  plus->y = 4;
  d->front->insert(d->coins);
  d->items["coins"] = d->coins;
  // The pill has no handler and is disabled below, because the body's touch listener does the
  // collecting and a press anywhere counts.
  d->pill = new_price(nullptr, {{"size", "big"}});
  d->pill->set_value({{"price", " " + dialog_text("welcome_collect").text + " "}, {"currency", ""}}, std::nullopt, true);
  d->pill->name = "collect";
  d->pill->y = d->coins->y + 55;
  d->pill->enable(false);
  d->front->insert(d->pill);
  d->items["collect"] = d->pill;
  centre_x(*d, d->pill);
  // The whole body is one touch listener, the dim included.
  std::weak_ptr<WelcomeBack> wd = d;
  // Shared by the touch listener and the "collect" action. is_touch lets it through once, so
  // repeated taps neither restart the burst nor set a second close timer.
  auto collect = [wd] {
    auto self = wd.lock();
    if (!self || self->is_touch) return;
    self->is_touch = true;
    bounce_button(self->coins);
    // Paid at the press, not at the close, so the coins are in the stats while the burst plays.
    // The dialog stays another 1800 ms for it.
    self->pay();
    start_collect_burst(self->front, self->coins->x, self->coins->y - 10, 40);
    sounds::play_sound("mng_end_score");
    self->timers.set("close", lib_object::timers().after(1800, self->guard([wd](const engine::TimerEvent&) {
                                                           if (auto s = wd.lock()) s->close();
                                                         })));
  };
  // Every path returns true, so the listener claims each touch it gets. Focus ties the release to
  // the dialog even if the finger moves. A cancelled touch gives the focus back without
  // collecting.
  d->add_touch_listener([wd, collect](const engine::TouchEvent& e) {
    auto self = wd.lock();
    if (!self) return true;
    if (e.phase == engine::TouchPhase::began) {
      if (self->is_touch) return true;
      self->set_focus(e.id);
      self->focused = true;
      self->pill->activate(true);
      return true;
    }
    if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && self->focused) {
      self->focused = false;
      self->release_focus(e.id);
      if (e.phase == engine::TouchPhase::ended) collect();
    }
    return true;
  });
  d->data["buttons"]["collect"] = true;
  d->actions_["collect"] = collect;
  // The handler already in place is kept and runs first, since assigning on_destroy would
  // otherwise drop it.
  auto previous = d->on_destroy;
  d->on_destroy = [wd, previous] {
    if (previous) previous();
    // Pays a reward that was never collected, for a dialog that goes away untouched. After a
    // collect the amount is 0 and this adds nothing.
    if (auto s = wd.lock()) s->pay();
    remove_collect_burst();
  };
  d->start();
  return d;
}

// ---- quit and finished ----

PopupPtr new_want_to_exit_dialog(std::function<void(bool)> callback, bool no_ad, bool rotated) {
  DialogBody::Options o;
  o.width = 230;
  o.height = 120;
  auto d = std::make_shared<DialogBody>("want_to_exit_dialog", o);
  const double title_y = d->top() + 25;
  auto title = d->add_title("mng_quit_question", title_y);
  utils::set_max_width(*title, 200);
  d->add_line(title_y + 22);
  toggle(d, "cancel_button", std::string(INTF) + "button_x_45_unactive.png", 45, 45, -35, title_y + 55, "cancel");
  toggle(d, "confirm_button", std::string(INTF) + "button_tick_45_unactive.png", 45, 45, 35, title_y + 55, "confirm");
  // 13.5 is half the button's side of 27, which leaves a gap of 5 to the top and right edges. It
  // shares the type "cancel" with the larger cross, so both take the same path.
  toggle(d, "exit_button", std::string(UI_MG) + "ui_mg_cancel.png", 27, 27, d->half_width() - 5 - 13.5, d->top() + 5 + 13.5, "cancel");
  if (rotated) d->front->rotation = 270;
  d->declined = [callback] {
    if (callback) callback(false);
  };
  std::weak_ptr<DialogBody> wd = d;
  d->on_action = [wd, callback, no_ad](const std::string& type, const NodePtr& part, const engine::TouchEvent&) {
    auto self = wd.lock();
    if (!self || (type != "cancel" && type != "confirm")) return;
    self->is_touch = true;
    const bool yes = type == "confirm";
    bounce_button(part, self->guard([wd, callback, yes, no_ad] {
      // The order is answer, close, then ad. The caller has thus handled the exit before an
      // interstitial is asked for, and only a confirmed exit asks for one.
      if (callback) callback(yes);
      if (auto s = wd.lock()) s->close();
      if (yes && !no_ad)
        if (auto ads = game::globals().lib_ads) ads->show_interstitial("minigame_exit", false);
    }));
  };
  d->on_close = [callback] {
    if (callback) callback(false);
  };
  d->start();
  return d;
}

namespace {
// Adds a home button that can stay hidden while an interstitial is due. listener is the id of the
// bus subscription, with 0 meaning there is none.
class GameFinished : public DialogBody {
 public:
  using DialogBody::DialogBody;
  std::uint64_t listener = 0;
  std::shared_ptr<ToggleButton> home;
  void show_buttons() {
    // Both the ad's close event and the fallback timer lead here. Dropping the timer keeps it from
    // replaying the bounce after the event has already shown the button.
    cancel_timer("show_buttons");
    home->is_visible = true;
    // Starts almost at zero, the same value given to the bounce as its start scale, then grows to
    // 1.1, dips to 0.95 and settles at 1 within 200 ms.
    home->x_scale = home->y_scale = 0.0001;
    ui_effects::BounceParams p;
    p.name = "transition";
    p.scales = {1.1, 0.95, 1};
    p.times = {100, 50, 50};
    p.start_scale_x = p.start_scale_y = 0.0001;
    ui_effects::bounce(home, p);
  }
};
}  // namespace

// icon is optional: an object with the path in "img" and a size in "w" and "h", 75 each if absent.
// Without a usable "img" the picture is left out but its space remains, as the home button is
// placed from pic_y either way: from top() the line is at 46, the picture at 91 and the button at
// 155 in a box of 190.
PopupPtr new_game_finished_dialog(std::function<void()> callback, bool no_ad, const Json& icon) {
  DialogBody::Options o;
  o.width = 230;
  o.height = 190;
  o.dim_type = "";  // the dim does nothing here
  auto d = std::make_shared<GameFinished>("game_finished_dialog", o);
  const double title_y = d->top() + 25;
  auto title = d->add_title("mng_game_completed", title_y);
  utils::set_max_width(*title, 200);
  const double line_y = title_y + 21;
  d->add_line(line_y);
  const double pic_y = line_y + 45;
  if (icon.is_object() && icon.contains("img") && icon["img"].is_string()) {
    auto pic = new_image({{"image", icon["img"]}, {"width", icon.value("w", 75.0)}, {"height", icon.value("h", 75.0)}, {"y", pic_y}},
                         d->front.get());
    pic->name = "icon";
    d->items["icon"] = pic;
  }
  d->home = toggle(d, "home_button", std::string(UI_MG) + "ui_mg_button_home.png", 45, 45, 0, pic_y + 64, "confirm");
  std::weak_ptr<GameFinished> wd = d;
  d->on_action = [wd, callback](const std::string& type, const NodePtr& part, const engine::TouchEvent&) {
    auto self = wd.lock();
    if (!self || type != "confirm") return;
    self->is_touch = true;
    bounce_button(part, self->guard([wd, callback] {
      if (callback) callback();
      if (auto s = wd.lock()) s->close();
    }));
  };
  d->on_close = callback;
  d->start();
  auto& g = game::globals();
  // The home button is hidden only if an interstitial is expected. Otherwise it is there from the
  // start and no listener or timer is set.
  if (!no_ad && will_show_interstitial("minigame_finished")) {
    d->home->is_visible = false;
    // The bus can outlive the dialog, so the handler holds it weakly and also checks that it has
    // not been destroyed. The id is kept for the removal in on_destroy.
    d->listener = g.rt->bus().add("interstitialClose", [wd](Json&) {
      if (auto s = wd.lock(); s && !s->destroyed()) s->show_buttons();
    });
    // The finished dialog stands for one second before the ad is asked for.
    d->timers.set("interstitial", lib_object::timers().after(1000, d->guard([](const engine::TimerEvent&) {
                                                               if (auto ads = game::globals().lib_ads)
                                                                 ads->show_interstitial("minigame_finished", false);
                                                             })));
    // The way out if no close event arrives: 6000 ms after the start, so 5000 ms after the ad was
    // requested, the button appears anyway.
    d->timers.set("show_buttons", lib_object::timers().after(6000, d->guard([wd](const engine::TimerEvent&) {
                                                               if (auto s = wd.lock()) s->show_buttons();
                                                             })));
    auto previous = d->on_destroy;
    // Runs the earlier handler first, then takes the listener off the bus. The runtime is checked
    // because it may already be gone, and the id returns to 0 so that it is not removed twice.
    d->on_destroy = [wd, previous] {
      if (previous) previous();
      auto s = wd.lock();
      if (s && s->listener && game::globals().rt) game::globals().rt->bus().remove(s->listener);
      if (s) s->listener = 0;
    };
  }
  return d;
}

}  // namespace game::home_lib_interface
