#include "game/interface/home_lib_interface_popups.hpp"

#include "game/interface/home_lib_interface_widgets.hpp"

#include <cmath>
#include <ctime>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_welcome_back.hpp"

namespace game::home_lib_interface {
using engine::display::Node;
using languages::get_text;
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

std::string scene_name() {
  auto* sm = game::globals().composer;
  return sm ? sm->current_name() : std::string();
}
std::string overlay() {
  auto* sm = game::globals().composer;
  return sm ? sm->overlay_name() : std::string();
}
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

Json& session() { return game::globals().session; }
// A session flag that is exactly true; any other kind reads as absent, with one log line.
bool session_flag(const char* key) {
  const Json& s = session();
  if (!s.contains(key)) return false;
  if (!s[key].is_boolean()) {
    LOG.always(std::string("session ") + key + " is not true or false; read as absent");
    return false;
  }
  return s[key].get<bool>();
}
void set_session_flag(const char* key, bool on) {
  session()[key] = on;
  utils::saveSession();
}
// The queued achievement keys; a value of the wrong kind reads as none.
std::vector<std::string> achievements_queue() {
  std::vector<std::string> out;
  const Json& s = session();
  if (!s.contains("achievements_completed")) return out;
  const Json& list = s["achievements_completed"];
  if (!list.is_array()) {
    LOG.always("session achievements_completed is not a list; read as absent");
    return out;
  }
  for (const Json& k : list)
    if (k.is_string()) out.push_back(k.get<std::string>());
  return out;
}

std::shared_ptr<Interface> hud() { return main_interface(); }
// Above the HUD, its popups and every scene; only the native services' layer and the
// developer console stay above it.
void place_on_top(const std::shared_ptr<lib_object::LibObject>& p) {
  auto layer = popups_layer();
  auto* parent = layer ? layer->parent() : nullptr;
  if (!parent) return;
  for (std::size_t i = 0; i < parent->num_children(); ++i)
    if (parent->child(i).get() == layer.get()) {
      parent->insert(i + 1, p);
      return;
    }
}
void close_self() {
  if (auto h = hud()) h->destroy_popup();
}
}  // namespace

// ---- the popup frame ----

bool Popup::press(const std::string& button) {
  auto it = data.find("buttons");
  if (it == data.end() || !it->is_object() || !it->contains(button)) return false;
  auto fn = actions_.find(button);
  if (fn == actions_.end()) return false;
  auto action = fn->second;
  action();
  return true;
}

PopupPtr new_popup(const std::string& name, const std::string& title, double box_height, std::function<void()> on_dimmer) {
  auto p = std::make_shared<Popup>();
  p->name = name;
  p->box_height = box_height;
  auto* rt = game::globals().rt;
  double left = -45, top = -20, w = 570, h = 360, cx = 240, cy = 160;
  if (rt) {
    auto& screen = rt->screen();
    left = screen.screen_origin_x();
    top = screen.screen_origin_y();
    w = screen.actual_content_width();
    h = screen.actual_content_height();
    cx = screen.content_width() / 2;
    cy = screen.content_height() / 2;
  }
  auto dim = std::make_shared<engine::display::Rect>(w, h);
  dim->name = "full_bg";
  dim->anchor_x = dim->anchor_y = 0;
  dim->x = left;
  dim->y = top;
  dim->fill = {0, 0, 0, 0.5f};
  dim->is_hit_testable = true;
  std::weak_ptr<Node> weak = p;
  dim->add_touch_listener([weak, on_dimmer](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::ended && on_dimmer && weak.lock()) on_dimmer();
    return true;
  });
  p->insert(dim);
  p->items["full_bg"] = dim;
  auto box = std::make_shared<engine::display::Rect>(300, box_height, 12);
  box->name = "bg_rect";
  box->x = cx;
  box->y = cy;
  box->fill = {1.0f, 0.96f, 0.86f, 1};
  box->stroke = {0.36f, 0.25f, 0.2f, 1};
  box->stroke_width = 3;
  box->props["box_height"] = box_height;
  box->is_hit_testable = true;
  box->add_touch_listener([](const engine::TouchEvent&) { return true; });
  p->insert(box);
  p->items["bg_rect"] = box;
  add_popup_text(p, "title", title, -box_height / 2 + 20, 16);
  return p;
}

NodePtr add_popup_text(const PopupPtr& popup, const std::string& key, const std::string& text, double y, double size) {
  auto box = popup->items.at("bg_rect");
  auto t = std::make_shared<engine::display::Text>(text, "", size);
  t->name = key;
  t->color = {0.3f, 0.2f, 0.15f, 1};
  t->align = engine::display::TextAlign::center;
  t->wrap_width = 270;
  t->x = box->x;
  t->y = box->y + y;
  popup->insert(t);
  popup->items[key] = t;
  return t;
}

NodePtr add_popup_button(const PopupPtr& popup, const std::string& key, const std::string& label, double x, double y,
                         std::function<void()> on_press, double width) {
  auto box = popup->items.at("bg_rect");
  auto group = std::make_shared<engine::display::Group>();
  group->name = key;
  group->x = box->x + x;
  group->y = box->y + y;
  auto face = std::make_shared<engine::display::Rect>(width, 30, 10);
  face->fill = {0.55f, 0.8f, 0.35f, 1};
  face->stroke = {0.25f, 0.4f, 0.15f, 1};
  face->stroke_width = 2;
  face->is_hit_testable = true;
  group->insert(face);
  auto t = std::make_shared<engine::display::Text>(label, "", 12);
  t->align = engine::display::TextAlign::center;
  t->color = {1, 1, 1, 1};
  group->insert(t);
  std::weak_ptr<Node> weak = popup;
  popup->data["buttons"][key] = true;
  popup->actions_[key] = [weak, on_press] {
    if (!weak.lock()) return;
    sounds::play_sound("button_sound");
    if (on_press) on_press();
  };
  face->add_touch_listener([weak, key](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::ended) return true;
    if (auto p = std::static_pointer_cast<Popup>(weak.lock())) p->press(key);
    return true;
  });
  popup->insert(group);
  popup->items[key] = group;
  return group;
}

namespace {
// A close button at the box's top right and the dimmer both run `close`.
PopupPtr framed(const std::string& name, const std::string& title, double height, std::function<void()> close) {
  auto p = new_popup(name, title, height, close);
  add_popup_button(p, "button_close", "X", 128, -height / 2 + 22, close, 30);
  return p;
}

// Pays from the player's own stock; false (and the buy-more popup) when it is short.
bool pay(const std::string& currency, double price, const std::string& item_name) {
  if (lib_stats::stat(currency, true) < price) {
    if (auto h = hud()) h->show_buy_more_dialog(true, currency);
    return false;
  }
  lib_stats::inc_stats_data(currency, -price, true, false, item_name);
  return true;
}
}  // namespace

// ---- the dialogs in their least form ----

PopupPtr new_challenge_reward_popup(const std::string& kind, const Json& day_or_key, const std::string& challenge_name) {
  auto p = framed("challenge_reward_popup", get_text(kind == "achievement" ? "ach_completed" : "intf_ch_completed"), 200,
                  close_self);
  if (kind == "achievement") {
    const std::string key = day_or_key.is_string() ? day_or_key.get<std::string>() : "";
    const Json& all = game::globals().zerilo_settings.value("achievements", Json::object());
    double diamonds = 0;
    if (all.is_object() && all.contains(key) && all[key].is_object()) diamonds = all[key].value("reward", 0.0);
    add_popup_text(p, "text", key, -20);
    add_popup_text(p, "reward", utils::number_text(diamonds), 10);
    if (diamonds > 0) lib_stats::inc_stats_data("diamonds", diamonds, true);
  } else {
    const int day = day_or_key.is_number() ? day_or_key.get<int>() : 1;
    const auto& rewards = defs().challenge_day_rewards;
    double coins = 0;
    if (!rewards.empty()) coins = rewards[std::size_t(std::clamp(day, 1, int(rewards.size())) - 1)].coins;
    add_popup_text(p, "text", challenge_name, -20);
    auto amount = add_popup_text(p, "reward", utils::number_text(coins), 10);
    lib_stats::inc_stats_data("coins", coins, true);
    const std::string video = constants::text("rv_name_double_coins_challenge", "double_coins_challenge");
    if (can_show_video(video)) {
      std::weak_ptr<Popup> weak = p;
      add_popup_button(p, "double_coins_button", get_text("intf_double_coins"), 0, 60, [video] {
        if (auto g = game::globals().lib_ads) g->show_video(video);
      });
      p->double_game_coins = [weak, coins, amount](bool success) {
        auto self = weak.lock();
        if (!self || !success) return;
        lib_stats::inc_stats_data("coins", coins, true);
        if (auto* t = dynamic_cast<engine::display::Text*>(amount.get())) t->text = utils::number_text(coins * 2);
        self->last_coins = coins * 2;
        self->destroy_item("double_coins_button");
      };
    }
  }
  if (auto h = hud()) h->challenge_exclamation();
  return p;
}

PopupPtr new_buy_more_dialog(const std::string& currency, std::function<void(bool)> callback) {
  auto leave = [callback] {
    if (callback) callback(false);
    close_self();
  };
  auto p = framed("buy_more_dialog", get_text("intf_out_of") + " " + get_text("intf_" + currency), 170, leave);
  add_popup_button(p, "button_store", get_text("shop_buy_now"), -60, 40, [] {
    auto h = hud();
    const bool open = overlay() == "shop_inapps";
    close_self();
    if (h && !open) h->_button_handler({{"name", "button_buy"}, {"which", "coins"}});
  });
  add_popup_button(p, "button_play", get_text("intf_play_now"), 60, 40, leave);
  p->data["currency"] = currency;
  return p;
}

PopupPtr new_locked_dialog(const LockedParams& params) {
  auto p = framed("locked_dialog", get_text("intf_item_locked"), 190, close_self);
  const Json& def = params.locked_def;
  const double level = def.is_object() && def.contains("locked") && def["locked"].is_number() ? def["locked"].get<double>() : 0;
  const double coins = def.is_object() && def.contains("price") && def["price"].is_number() ? def["price"].get<double>() : 0;
  const double diamonds = std::ceil(coins / constants::num("coins_to_diamonds", 20));
  add_popup_text(p, "unlocks_at", get_text("intf_unlocks_at") + " " + utils::number_text(level), -20);
  p->data["price"] = diamonds;
  if (params.name != "coming_soon") {
    auto callback = params.callback;
    const Json item = params.locked_item;
    const std::string log_title = params.log_title;
    std::string item_name;
    if (def.is_object()) item_name = lib_stats::get_item_name(utils::text_field(def, "name_array"), def.value("name_index", Json()));
    add_popup_button(p, "button_buy", utils::number_text(diamonds), 0, 40, [callback, item, diamonds, item_name, log_title] {
      if (lib_stats::stat("diamonds", true) < diamonds) {
        close_self();
        if (auto h = hud()) h->show_buy_more_dialog(true, "diamonds");
        return;
      }
      lib_stats::inc_stats_data("diamonds", -diamonds, true, false, item_name);
      lib_stats::currency_to_xp(diamonds, "diamonds");
      utils::logEvent("unlock_item_diamonds", {{"shopping_location", log_title}, {"shopping_item", item_name}});
      close_self();
      if (callback) callback(item);
    });
  }
  if (params.rentable) {
    p->dont_fix_safe_y = true;
    auto rent = params.rent_callback;
    add_popup_button(p, "button_rent", get_text("intf_video_watch"), 0, 75, [rent] {
      offer_rewarded_video("rent_minigame", [rent] {
        auto& s = game::globals().session;
        s["shown_videos"] = (s.contains("shown_videos") && s["shown_videos"].is_number() ? s["shown_videos"].get<double>() : 0) + 1;
        utils::saveSession();
        if (rent) rent();
      });
    });
  }
  return p;
}

PopupPtr new_crosspromo_dialog(const std::string&) {
  utils::logEvent("selko_crosspromo_opened", Json::object());
  auto p = new_popup("crosspromo_dialog", "", 0, close_self);
  p->destroy_item("bg_rect");
  return p;
}

PopupPtr new_watch_video_dialog(std::function<void(const std::string& state, bool refresh)> callback, double amount,
                                const std::string& placement, const std::string& currency) {
  auto exit = [callback] {
    if (callback) callback("exit", false);
    close_self();
  };
  auto p = framed("watch_video_dialog", get_text("intf_video_to_win"), 190, exit);
  add_popup_text(p, "amount", utils::number_text(amount) + " " + get_text("intf_" + currency), -20);
  auto status = add_popup_text(p, "status", "", 10, 11);
  std::weak_ptr<Popup> weak = p;
  p->change_state = [weak, callback, amount, status](const std::string& state) {
    auto self = weak.lock();
    if (!self) return;
    self->state = state;
    auto* t = dynamic_cast<engine::display::Text*>(status.get());
    if (state == "wait" && t) t->text = get_text("intf_video_wait");
    if (state == "error" && t) t->text = get_text("intf_video_again");
    if (state == "thanks") {
      if (t) t->text = get_text("intf_video_thanks") + " " + utils::number_text(amount);
      if (callback) callback("give_reward", true);
    }
  };
  add_popup_button(p, "button_video", get_text("intf_video_watch"), 0, 50, [weak, placement, callback] {
    auto self = weak.lock();
    if (!self) return;
    auto ads = game::globals().lib_ads;
    if (ads) ads->show_video(placement);
    game::globals().rt->bus().post("rewarded_video_event", {{"action", "preload"}});
    if (callback) callback("error", true);
    if (self->change_state) self->change_state("wait");
  });
  p->on_close = [callback] {
    if (callback) callback("exit", false);
  };
  fields().change_video_dialog_state = p->change_state;
  auto previous = p->on_destroy;
  p->on_destroy = [previous] {
    if (previous) previous();
    fields().change_video_dialog_state = nullptr;
  };
  return p;
}

PopupPtr new_too_tired_dialog(const Json& item_def, std::function<void(const Json& target)> callback, const std::string& mode,
                              std::function<void()> on_exit) {
  auto leave = [on_exit] {
    close_self();
    if (on_exit) on_exit();
  };
  const bool heal = mode == "skip_heal" || mode == "instant_heal";
  auto p = framed("too_tired_dialog", get_text(heal ? "intf_drink_healing" : "intf_drink_potion"), 200, leave);
  add_popup_text(p, "text", get_text(heal ? "intf_cant_play_sick" : mode == "friend" ? "intf_cant_visit" : "intf_skip_sleep"), -20);
  std::string currency = utils::text_field(item_def, "currency");
  if (currency.empty()) currency = "coins";
  const double price = item_def.is_object() && item_def.contains("price") && item_def["price"].is_number() ? item_def["price"].get<double>() : 0;
  const std::string video = constants::text(heal ? "rv_name_heal" : "rv_name_sleep", heal ? "heal_potion_video" : "sleep_potion_video");
  auto choose = [callback](Json target) {
    if (callback) callback(target);
  };
  const bool video_ready = can_show_video(video);
  const bool video_only = video_ready && settings::flag(game::globals().zerilo_settings, "showAds");
  if (!video_only)
    add_popup_button(p, "button_buy", utils::number_text(price) + " " + get_text("intf_" + currency), video_ready ? -60 : 0, 50,
                     [choose, currency, video] { choose({{"currency", currency}, {"video_name", video}}); });
  if (video_ready)
    add_popup_button(p, "button_video", get_text("intf_video_watch"), video_only ? 0 : 60, 50,
                     [choose, video] { choose({{"currency", "video"}, {"video_name", video}}); });
  p->data["mode"] = mode;
  p->on_close = on_exit;
  return p;
}

PopupPtr new_reward_for_video_dialog(std::function<void(const Json&)> callback, const Json& params) {
  auto p = framed("reward_for_video_dialog", get_text("intf_video_to_win"), 180, close_self);
  add_popup_button(p, "button_video", get_text("intf_video_watch"), 0, 40, [callback, params] {
    if (callback) callback(params);
  });
  return p;
}

PopupPtr new_level_rewards_dialog(std::optional<int> level, bool, bool level_up) {
  const int shown = level ? *level : static_cast<int>(lib_stats::stat("level", true));
  auto p = framed("level_rewards_dialog", get_text("intf_reached") + " " + get_text("intf_level") + " " + std::to_string(shown), 200,
                  close_self);
  p->data["level"] = shown;
  p->data["level_up"] = level_up;
  return p;
}

PopupPtr new_tree_unlock_dialog(std::function<void()> callback) {
  auto p = framed("tree_unlock_dialog", get_text("xmas_unlock"), 180, close_self);
  add_popup_button(p, "button_buy", "40", 0, 40, [callback] {
    if (lib_stats::stat("diamonds", true) < 40) {
      close_self();
      if (auto h = hud()) h->show_buy_more_dialog(true, "diamonds");
      return;
    }
    lib_stats::inc_stats_data("diamonds", -40, true, false, "christmas_tree");
    lib_stats::save_owned_item("special", "christmas_tree", 1);
    if (callback) callback();
    close_self();
  });
  return p;
}

PopupPtr new_specials_dialog() {
  sounds::play_sound("popup_christmas");
  auto p = framed("specials_dialog", get_text("xmas_title"), 180, close_self);
  add_popup_text(p, "text", get_text("xmas_theme"), 0);
  return p;
}

PopupPtr new_grow_timer_dialog(const Json& params, std::function<void()> on_paid) {
  auto p = framed("grow_timer_dialog", get_text("intf_finish_now"), 180, close_self);
  const double price = params.is_object() && params.contains("price") && params["price"].is_number() ? params["price"].get<double>() : 1;
  add_popup_button(p, "button_buy", utils::number_text(price), 0, 40, [price, on_paid] {
    close_self();
    if (!pay("diamonds", price, "grow_speedup")) return;
    utils::logEvent("grow_speedup_diamonds", Json::object());
    if (on_paid) on_paid();
  });
  p->data["params"] = params;
  return p;
}

PopupPtr new_choose_grow_food_dialog(const Json& params, std::function<void(int)> callback) {
  auto p = framed("choose_grow_food_dialog", get_text("intf_" + utils::text_field(params, "dialog_type")), 190, close_self);
  for (int i = 1; i <= 3; ++i)
    add_popup_button(p, "button_food_" + std::to_string(i), std::to_string(i), (i - 2) * 90.0, 40, [callback, i] {
      close_self();
      if (callback) callback(i);
    }, 80);
  return p;
}

PopupPtr new_rate_dialog(std::function<void(int)> callback) {
  auto later = [callback] {
    close_self();
    if (callback) callback(2);
  };
  auto p = framed("rate_dialog", get_text("rate_title"), 170, later);
  add_popup_button(p, "button_rate", get_text("rate_thanks"), 0, 40, [callback] {
    close_self();
    if (callback) callback(1);
  });
  p->on_close = [callback] {
    if (callback) callback(2);
  };
  return p;
}

PopupPtr new_gamenetwork_error_dialog() {
  auto p = framed("gamenetwork_error_dialog", get_text("intf_failed_signin"), 160, close_self);
  return p;
}

PopupPtr new_letter_dialog(const std::string& kind) {
  auto p = framed("letter_dialog", get_text(kind == "selko_letter" ? "letter_friend_title" : "letter_lottery_title"), 180, close_self);
  p->data["kind"] = kind;
  std::weak_ptr<Popup> weak = p;
  add_popup_button(p, "button_collect", get_text("letter_lottery_collect"), 0, 40, [weak, kind] {
    auto self = weak.lock();
    if (!self || self->data.value("collected", false)) return;
    self->data["collected"] = true;
    if (kind != "selko_letter") {
      const long long coins = game::globals().rt->random()(20, 50);
      self->data["coins"] = coins;
      lib_stats::inc_stats_data("coins", double(coins), true);
    }
    self->timers.set("close", lib_object::timers().after(1800, self->guard([](const engine::TimerEvent&) { close_self(); })));
  });
  return p;
}

PopupPtr new_welcome_back_dialog(double amount) {
  auto p = framed("welcome_back_dialog", get_text("welcome_title"), 180, close_self);
  add_popup_text(p, "amount", utils::number_text(amount), 0);
  add_popup_button(p, "button_collect", get_text("welcome_collect"), 0, 45, [amount] {
    lib_stats::inc_stats_data("coins", amount, true);
    close_self();
  });
  return p;
}

PopupPtr new_want_to_exit_dialog(std::function<void(bool)> callback, bool no_ad, bool) {
  auto no = [callback] {
    close_self();
    if (callback) callback(false);
  };
  auto p = framed("want_to_exit_dialog", get_text("mng_quit_question"), 170, no);
  add_popup_button(p, "button_yes", get_text("native_yes"), -60, 40, [callback, no_ad] {
    close_self();
    if (callback) callback(true);
    if (!no_ad)
      if (auto ads = game::globals().lib_ads) ads->show_interstitial("minigame_exit", false);
  });
  add_popup_button(p, "button_no", get_text("native_no"), 60, 40, no);
  p->on_close = [callback] {
    if (callback) callback(false);
  };
  return p;
}

PopupPtr new_game_finished_dialog(std::function<void()> callback, bool, const Json&) {
  auto done = [callback] {
    close_self();
    if (callback) callback();
  };
  auto p = framed("game_finished_dialog", get_text("mng_game_completed"), 170, done);
  add_popup_button(p, "button_confirm", get_text("gs_confirm"), 0, 40, done);
  p->on_close = callback;
  return p;
}

PopupPtr new_daily_reward_dialog() {
  auto collect = [] {
    auto h = hud();
    auto p = h ? h->popup() : nullptr;
    if (!p || p->name != "daily_reward_dialog" || p->data.value("collected", false)) return;
    p->data["collected"] = true;
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    lib_stats::inc_stats_data("coins", 200, true);
    lib_stats::inc_stats_data("diamonds", 10, true);
    close_self();
  };
  auto p = framed("daily_reward_dialog", get_text("intf_daily_rewards_title"), 200, collect);
  add_popup_text(p, "reward", "200 " + get_text("intf_coins") + ", 10 " + get_text("intf_diamonds"), 0);
  add_popup_button(p, "button_collect", get_text("intf_daily_rewards_collect"), 0, 55, collect);
  game::globals().KEY_EVENT_BLOCKED_HANDELED = true;
  auto previous = p->on_destroy;
  p->on_destroy = [previous] {
    if (previous) previous();
    game::globals().KEY_EVENT_BLOCKED_HANDELED = false;
  };
  return p;
}

PopupPtr new_daily_challenge_popup() {
  auto p = framed("daily_challenge_popup", get_text("intf_challenge"), 190, close_self);
  add_popup_text(p, "task", lib_daily_challenge::get_challenge_name(), 0);
  return p;
}


// ---- the HUD's slots and its show_ operations ----

PopupPtr Interface::popup(const std::string& slot) const {
  auto it = items.find(slot);
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<Popup>(it->second);
}

void Interface::on_popup_create(PopupPtr p) {
  if (!p) p = popup();
  auto layer = popups_layer();
  if (!p || !layer) return;
  layer->insert(p);
  auto& g = game::globals();
  if (p->dont_fix_safe_y || !settings::flag(g.zerilo_settings, "showAds") || settings::flag(g.zerilo_settings, "banners_disabled") ||
      !g.lib_ads || !g.lib_ads->is_banner_shown())
    return;
  auto box = p->items.count("bg_rect") ? p->items["bg_rect"] : p->items.count("locked_rect") ? p->items["locked_rect"] : nullptr;
  const double h = box && box->props.is_object() && box->props.contains("box_height") && box->props["box_height"].is_number()
                       ? box->props["box_height"].get<double>()
                       : 0;
  if (h <= 0 || !g.rt) return;
  auto& screen = g.rt->screen();
  const double box_top = screen.content_height() / 2 - h / 2;
  const double shift = screen.screen_origin_y() + 50 + 15 - box_top;
  if (shift <= 0) return;
  p->y = shift;
  auto dim = p->items.count("full_bg") ? p->items["full_bg"] : p->items.count("bg_overlay") ? p->items["bg_overlay"] : nullptr;
  if (dim) dim->y -= shift;
}

void Interface::destroy_popup(bool call_on_close) {
  auto p = popup();
  if (!p) return;
  if (call_on_close && p->on_close) {
    auto on_close = p->on_close;
    on_close();
  }
  auto& g = game::globals();
  if (p->is_special && !fields().gpgs_already_signing_in && g.gamenetworks && utils::is_true(g.session, "gpgs"))
    g.gamenetworks->signin();
  if (popup() == p) {
    items.erase("popup_dialog");
    p->destroy();
    p->remove_self();
  }
  check_show_next_level();
  check_show_challenge();
  check_show_achievement();
  check_show_daily_reward();
}

void Interface::destroy_popup_tutorial(bool call_on_close) {
  auto p = popup("popup_dialog_tutorial");
  if (!p) return;
  if (call_on_close && p->on_close) {
    auto on_close = p->on_close;
    on_close();
  }
  items.erase("popup_dialog_tutorial");
  p->destroy();
  p->remove_self();
}

void Interface::destroy_dropdown() {
  auto p = popup("dropdown_dialog");
  if (!p) return;
  const std::string back = p->return_dialog;
  items.erase("dropdown_dialog");
  p->destroy();
  p->remove_self();
  if (back == "settings") show_settings(true);
  else if (back == "startup_dialog") show_startup_dialog(true);
}

bool Interface::open_popup(bool on, const std::string& sound, const std::function<PopupPtr()>& make) {
  destroy_popup();
  if (!on) return false;
  if (!sound.empty()) sounds::play_sound(sound);
  auto p = make();
  if (!p) return false;
  items["popup_dialog"] = p;
  on_popup_create(p);
  return true;
}

void Interface::show_challenge_reward_popup(bool on, const std::string& key) {
  open_popup(on, "", [&key] {
    if (!key.empty()) return new_challenge_reward_popup("achievement", key, "");
    const Json& c = lib_daily_challenge::get_challenge();
    auto p = new_challenge_reward_popup("challenge", c.value("current_day", 1), lib_daily_challenge::get_challenge_name());
    p->type = "challenge_reward";
    return p;
  });
}

void Interface::show_buy_more_dialog(bool on, const std::string& currency, std::function<void(bool)> callback) {
  open_popup(on, "", [&] { return new_buy_more_dialog(currency, callback); });
}

void Interface::show_locked_dialog(bool on, LockedParams params) {
  open_popup(on, "mng_locked_popup", [&] { return new_locked_dialog(params); });
}

void Interface::show_crosspromo_dialog(bool on, const std::string& show_type) {
  open_popup(on, "", [&] { return new_crosspromo_dialog(show_type); });
}

void Interface::show_watch_video_dialog(const std::string& on, std::function<void(const std::string&, bool)> callback, double amount,
                                        const std::string& placement, const std::string& currency) {
  if (on == "set_error") {
    if (auto p = popup(); p && p->change_state) p->change_state("error");
    return;
  }
  if (on == "true") video_callback.clear();
  open_popup(on == "true", "", [&] { return new_watch_video_dialog(callback, amount, placement, currency); });
}

void Interface::show_too_tired_dialog(bool on, const Json& item_def, std::function<void(const Json&)> callback, const std::string& mode,
                                      std::function<void()> on_exit) {
  open_popup(on, "mng_locked_popup", [&] { return new_too_tired_dialog(item_def, callback, mode, on_exit); });
}

void Interface::show_reward_for_video_dialog(bool on, std::function<void(const Json&)> callback, const Json& params) {
  open_popup(on, "", [&] { return new_reward_for_video_dialog(callback, params); });
}

void Interface::show_rewards_dialog(bool on, std::optional<int> level, bool animate, bool level_up) {
  open_popup(on, "", [&] {
    auto p = new_level_rewards_dialog(level, animate, level_up);
    p->type = "level_up_reward";
    return p;
  });
}

void Interface::show_tutorial_dialog(bool on, int page, bool animate) {
  destroy_popup_tutorial();
  if (!on) return;
  auto p = new_tutorial_dialog(page, animate);
  items["popup_dialog_tutorial"] = p;
  place_on_top(p);
}

void Interface::tree_unlock_dialog(bool on, std::function<void()> callback) {
  open_popup(on, "", [&] { return new_tree_unlock_dialog(callback); });
}

void Interface::show_specials_dialog(bool on, const std::string& kind) {
  open_popup(on && kind == "christmas", "", [&] {
    auto p = new_specials_dialog();
    p->dont_fix_safe_y = true;
    p->is_special = true;
    return p;
  });
  if (on && kind == "christmas")
    if (auto& banner = game::globals().utils.check_show_banner) banner("special_popup", "open");
}

void Interface::show_grow_timer_dialog(const Json& params, std::function<void()> on_paid) {
  show_grow_timer_dialog(true, params, std::move(on_paid));
}

void Interface::show_grow_timer_dialog(bool on, const Json& params, std::function<void()> on_paid) {
  open_popup(on, "mng_locked_popup", [&] { return new_grow_timer_dialog(params, on_paid); });
}

void Interface::show_choose_grow_food_dialog(bool on, const Json& params, std::function<void(int)> callback) {
  open_popup(on, "fruit_ui", [&] { return new_choose_grow_food_dialog(params, callback); });
}

void Interface::show_rate_dialog(bool on, std::function<void(int)> handler) {
  if (fields().shop_mode) return;  // not even the open popup is closed
  open_popup(on, "", [&] { return new_rate_dialog(handler); });
}

void Interface::show_gamenetwork_error_dialog(bool on) {
  open_popup(on && !popup("popup_dialog_tutorial"), "", [] { return new_gamenetwork_error_dialog(); });
}

void Interface::show_letter_dialog(bool on, const std::string& kind) {
  std::string k = kind;
  if (k.empty()) k = game::globals().rt->random()(1, 2) == 1 ? "lottery" : "selko_letter";
  open_popup(on, "", [&] { return new_letter_dialog(k); });
}

void Interface::show_welcome_back_dialog(bool on, double amount) {
  open_popup(on, "", [&] { return new_welcome_back_dialog(amount); });
}

void Interface::show_want_to_exit_dialog(bool on, std::function<void(bool)> callback, bool, bool rotated) {
  open_popup(on, "", [&] { return new_want_to_exit_dialog(callback, false, rotated); });
}

void Interface::show_game_finished_dialog(bool on, std::function<void()> callback, bool, const Json& icon) {
  open_popup(on, "", [&] { return new_game_finished_dialog(callback, false, icon); });
}

void Interface::show_daily_reward_dialog(bool on) {
  open_popup(on, "", [] { return new_daily_reward_dialog(); });
}

void Interface::show_daily_challenge_popup() {
  open_popup(true, "", [] { return new_daily_challenge_popup(); });
}

void Interface::show_dropdown_menu(bool on, const std::string& kind, const std::string& selected, const std::string& return_dialog) {
  if (return_dialog == "settings") show_settings(false);
  else if (return_dialog == "startup_dialog") destroy_item("startup_dialog");
  destroy_popup();
  destroy_dropdown();
  if (!on) return;
  sounds::play_sound("button_sound");
  auto p = new_settings_dropdown_menu(kind, selected);
  p->return_dialog = return_dialog;
  items["dropdown_dialog"] = p;
  on_popup_create(p);
}

void Interface::show_startup_dialog(bool on) {
  destroy_item("startup_dialog");
  if (!on) return;
  auto p = settings::flag(game::globals().zerilo_settings, "show_age_gate") ? new_age_gate_dialog() : new_startup_dialog();
  items["startup_dialog"] = p;
  place_on_top(p);
}

// ---- the due popups ----

bool Interface::popup_check_pending() const {
  const auto id = timers.get("popup_delay");
  return id && lib_object::timers().exists(id);
}

bool Interface::schedule_popup(double delay, std::function<void()> fire) {
  if (popup_check_pending()) return false;
  timers.set("popup_delay", lib_object::timers().after(delay, guard([this, fire](const engine::TimerEvent&) {
                                                         timers.erase("popup_delay");
                                                         fire();
                                                       })));
  return true;
}

namespace {
// The place test of the level-up and the daily gift.
bool in_a_home_place(const Interface& hud) {
  const std::string here = scene_name();
  return !fields().shop_mode && !hud.popup() && here != "home_visit_friend" && contains(here, "home_") && overlay().empty() &&
         !fields().going_to_minigame;
}
bool challenge_place(const Interface& hud) {
  const std::string here = scene_name();
  return !hud.popup() && (here == "minigame_choose_menu" || !contains(here, "minigame"));
}
}  // namespace

void Interface::check_show_next_level(bool force) {
  if (force) set_session_flag("show_new_level", true);
  if (!session_flag("show_new_level")) return;
  schedule_popup(750, [this] {
    if (!in_a_home_place(*this)) return set_session_flag("show_new_level", true);
    fade_bg_music(2500);
    sounds::play_sound("ui_levelup");
    set_session_flag("show_new_level", false);
    show_rewards_dialog(true, static_cast<int>(lib_stats::stat("level", true)), true, true);
  });
}

void Interface::check_show_challenge(bool force) {
  if (force) set_session_flag("show_challenge", true);
  if (!session_flag("show_challenge")) return;
  schedule_popup(750, [this] {
    if (!challenge_place(*this)) return set_session_flag("show_challenge", true);
    fade_bg_music(1750);
    sounds::play_sound("ui_daily_chalenge");
    set_session_flag("show_challenge", false);
    show_challenge_reward_popup(true);
  });
}

void Interface::check_show_achievement() {
  if (achievements_queue().empty()) return;
  schedule_popup(750, [this] {
    auto queue = achievements_queue();
    if (queue.empty() || !challenge_place(*this)) return;
    fade_bg_music(1750);
    sounds::play_sound("ui_daily_chalenge");
    const std::string key = queue.front();
    queue.erase(queue.begin());
    if (queue.empty()) session().erase("achievements_completed");
    else session()["achievements_completed"] = queue;
    utils::saveSession();
    show_challenge_reward_popup(true, key);
  });
}

namespace {
// Whether a daily gift was collected on today's local calendar date.
bool collected_today() {
  auto [list, start, count, made] = lib_stats::get_daily_reward_subscription_date();
  (void)start;
  (void)count;
  (void)made;
  const std::time_t now = static_cast<std::time_t>(lib_stats::now());
  std::tm today{};
  localtime_r(&now, &today);
  for (const Json& t : list) {
    if (!t.is_number()) continue;
    const std::time_t at = static_cast<std::time_t>(t.get<double>());
    std::tm day{};
    localtime_r(&at, &day);
    if (day.tm_year == today.tm_year && day.tm_yday == today.tm_yday) return true;
  }
  return false;
}
}  // namespace

void Interface::check_show_daily_reward() {
  if (lib_stats::state().tutorial_mode || collected_today()) return;
  schedule_popup(250, [this] {
    if (collected_today()) return;
    if (!in_a_home_place(*this) || scene_name() == "home_hospital_reception" || lib_stats::state().friend_mode) return;
    wait_for_popup = true;
    cancel_timer("wait_for_popup");
    timers.set("wait_for_popup", lib_object::timers().after(100, guard([this](const engine::TimerEvent&) { wait_for_popup = false; })));
    fade_bg_music(2500);
    sounds::play_sound("ui_levelup");
    show_daily_reward_dialog(true);
  });
}

bool Interface::check_show_welcome_back_dialog() {
  if (lib_stats::state().tutorial_mode || popup() || popup_check_pending()) return false;
  auto reward = lib_welcome_back::should_give_reward();
  if (!reward.due) return false;
  show_welcome_back_dialog(true, reward.amount);
  return true;
}

bool Interface::check_show_special_popup(const std::string& key) {
  if (key.empty() || lib_stats::state().tutorial_mode) return false;
  if (session_flag(key.c_str())) return false;
  show_specials_dialog(true, key.substr(0, key.find('_')));
  set_session_flag(key.c_str(), true);
  return true;
}

}  // namespace game::home_lib_interface
