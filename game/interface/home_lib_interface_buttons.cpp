// The HUD's layers and buttons: showing and enabling them, the one button handler, the shop,
// edit and menu modes they open and close, and buying a variant in the editor.
#include "game/interface/home_lib_interface.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_internal.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_notification.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/land_position.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {

using namespace detail;

// ---- layers, buttons and modes ----

bool Interface::is_shown(const std::string& layer) const {
  // An unknown layer name counts as hidden, so a caller may ask about a layer this HUD never
  // built.
  auto it = layers.find(layer);
  return it != layers.end() && it->second->is_visible;
}

void Interface::show_layer(const std::string& layer, bool on) {
  if (auto it = layers.find(layer); it != layers.end()) it->second->is_visible = on;
}

// Switches the whole HUD: the flag button_handler checks, the items that carry a target, the
// widgets and the touch blocker. keep_touch matters only when disabling: enable(false, true) puts
// up no blocker, while enable(true) removes it whatever keep_touch says.
void Interface::enable(bool on, bool keep_touch) {
  enabled = on;
  for (auto& [key, item] : items) {
    // The blocker sits in items as well, but only block_touch manages it.
    if (!item || key == "block_touch_rect") continue;
    if (item->props.is_object() && item->props.contains("target")) item->props["enabled"] = on;
  }
  enable_widgets(*this, on);
  // During a friend visit the currency counters stay off even in an enabled HUD. This follows the
  // loop and the widgets so that its false is the last word.
  if (lib_stats::state().friend_mode) enable_counters(false);
  if (!keep_touch || on) block_touch(on);
}

// The argument means that touches may pass: true takes the blocker away, false puts it up. A
// second false finds the rectangle already there and returns, so blockers never pile up.
void Interface::block_touch(bool on) {
  if (on) return destroy_item("block_touch_rect");
  if (items.count("block_touch_rect")) return;
  auto& screen = game::globals().rt->screen();
  auto rect = std::make_shared<engine::display::Rect>(screen.actual_content_width(), screen.actual_content_height());
  rect->name = "block_touch_rect";
  rect->anchor_x = rect->anchor_y = 0;
  // Placed from the visible screen's own origin, since the visible area need not begin at 0, 0.
  rect->x = screen.screen_origin_x();
  rect->y = screen.screen_origin_y();
  // Invisible but hit-testable: nothing is drawn, yet the listener answers true and so takes the
  // touches that reach it.
  rect->is_visible = false;
  rect->is_hit_testable = true;
  rect->add_touch_listener([](const engine::TouchEvent&) { return true; });
  insert(rect);
  items["block_touch_rect"] = rect;
}

void Interface::show_layers(std::initializer_list<const char*> names, bool on) {
  for (const char* n : names) show_layer(n, on);
}

// Takes a tap and puts its work off to a zero-delay timer, which ends in _button_handler. The
// enabled flag is the lock: the first tap disables the HUD, so a second one gets false here until
// _button_handler, or the room being entered, enables it again. A tap that falls while a popup is
// due is answered with true and dropped, without touching the lock.
bool Interface::button_handler(const Json& target, const NodePtr& button) {
  if (!enabled) return false;
  if (timers.get("popup_delay") && lib_object::timers().exists(timers.get("popup_delay"))) return true;
  if (wait_for_popup) return true;
  enable(false);
  const std::string what = utils::text_field(target, "name");
  // These three lead to another room, so the character's running animation is told to stop and the
  // rate dialog gets its chance before the change. If that dialog comes up, the notification
  // prompt is held back.
  if (what == "status_button" || what == "button_next" || what == "button_prev") {
    game::globals().rt->bus().post("stop_character_runtime");
    game::globals().utils.showRateDialog = true;
    if (utils::rateDialog()) game::globals().notifications_init_blocked = true;
  }
  // The put-off action is kept under this timer name, so whatever still waits there is dropped
  // first.
  cancel_timer("ad_timer");
  // Both pointers are weak because the timer and the bounce may outlast the HUD or the button. A
  // lost HUD drops the action; a lost button only skips the bounce.
  std::weak_ptr<Node> self = weak_from_this();
  std::weak_ptr<Node> pressed = button;
  auto run = [self, target] {
    if (auto hud = std::static_pointer_cast<Interface>(self.lock())) hud->_button_handler(target);
  };
  timers.set("ad_timer", lib_object::timers().after(0, guard([pressed, target, run](const engine::TimerEvent&) {
                                                      auto b = pressed.lock();
                                                      // Three ways to run: at once without a bounce
                                                      // (button gone, or no_bounce set), after the bounce
                                                      // has finished (callback_bounce), or, by default, at
                                                      // once while the bounce plays.
                                                      if (!b || utils::is_true(target, "no_bounce")) return run();
                                                      if (utils::is_true(target, "callback_bounce"))
                                                        return bounce_button(b, run);
                                                      bounce_button(b);
                                                      run();
                                                    })));
  return true;
}

// True means the change was accepted, and callers then leave the HUD disabled for the next room to
// enable. False means the HUD is still on the old screen.
bool Interface::change_scene(const std::string& scene, const std::string& effect, double time) {
  auto* sm = game::globals().composer;
  engine::scene::GotoOptions o;
  o.effect = effect;
  o.time = time;
  // A scene the manager refuses (not there yet, or already shown) changes nothing; the
  // router then enables the HUD again instead of leaving it blocked.
  if (sm && sm->has_scene(scene) && sm->goto_scene(scene, o)) return true;
  LOG.always("scene " + scene + " cannot be opened");
  return false;
}

// Carries out one button's action by its name. Branches that leave the room set changed and the
// ring number they lead to; the tail then either records the new room and tidies the shop and edit
// modes, or gives the HUD back to the player.
bool Interface::_button_handler(const Json& target) {
  auto& g = game::globals();
  Fields& f = fields();
  const std::string what = utils::text_field(target, "name");
  g.rt->bus().post("interface_touch", {{"step", "after_animation"}, {"button", what}});

  const auto& ring = scenes_num_def();
  const int count = static_cast<int>(scenes_def().size());
  // Ring numbers start at 1, as scenes_def()[n - 1] shows, so 0 can stand for a place outside the
  // ring. It is used that way for land, from and to.
  const int land = ring.count("home_tolvyland") ? ring.at("home_tolvyland") : 0;
  const bool visiting = lib_stats::state().friend_mode;
  auto at = ring.find(f.current_scene);
  int from = at == ring.end() ? 0 : at->second;
  // Copied before from may be zeroed below. A mini-game opened from room 3 therefore keeps to at
  // 3, and current_scene still names that room while the mini-game is on.
  int to = from;
  // The screen on show is not a ring room, so no ring number equals from: a status button can then
  // lead back even to the room last recorded in current_scene.
  if (!ring.count(current_name())) from = 0;

  // The place being left, whose store buttons go once the change has begun.
  engine::display::GroupPtr left;
  // Held by a shared pointer, since the composer's current scene may be another one by the time
  // the tail needs this view.
  if (g.composer && g.composer->current()) left = g.composer->current()->view();
  bool changed = false;
  if (what == "button_close") {
    changed = close(target, to);
  } else if (what == "button_next" || what == "button_prev") {
    const int step = what == "button_next" ? 1 : -1;
    to = from + step;
    if (step > 0) {
      // A visitor skips the home_tolvyland room. Going forward, the skip comes before the wrap:
      // with 6 rooms and that room sixth, next from 5 gives 6, then 7, then 1. Going back, the
      // wrap comes first: previous from 1 gives 0, then 6, then 5.
      if (visiting && land && to == land) ++to;
      if (to > count) to = 1;
    } else {
      if (to < 1) to = count;
      if (visiting && land && to == land) --to;
    }
    // Notes whether the editor was open, so that the mark outlives the change of room, in which
    // the edit buttons are destroyed.
    f.keep_edit_mode = f.edit_mode;
    f.scene_direction = step;
    changed = change_scene(scenes_def()[to - 1], "fade", 250);
  } else if (what == "status_button") {
    lib_stats::clear_tolvyland_position();
    const std::string scene = utils::text_field(target, "scene_name");
    auto it = ring.find(scene);
    // A scene outside the ring gives 0, and the tail then stores an empty current_scene.
    to = it == ring.end() ? 0 : it->second;
    // A tap for the room already on show changes nothing; the tail just enables the HUD again.
    if (to != from) {
      f.scene_direction = from < to ? 1 : -1;
      changed = change_scene(scene, "fade", 250);
    }
  } else if (what == "button_friend") {
    changed = start_friend_visit(target, to);
  } else if (what == "button_shop_menu") {
    // A toggle: the same button opens the shop menu over the normal rows and, when it is open,
    // puts those rows back through end_shop_menu.
    if (shop_menu_open) {
      end_shop_menu();
    } else {
      show_layers({"other", "status", "next_prev"}, false);
      show_layers({"shop", "home_menu"}, true);
      show_shop_menu(true);
    }
  } else if (what == "button_buy") {
    open_shop(target);
  } else if (what == "buy_item_button" || what == "use_switch_button") {
    buy_item(target);
  } else if (what == "button_settings") {
    show_settings(true);
  } else if (what == "button_challenge") {
    show_daily_challenge_popup();
  } else if (what == "button_crosspromo" || what == "button_games") {
    if (!visiting) {
      std::string scene = utils::text_field(target, "game_name");
      // Without a game_name the button opens a menu: the games button the choice of mini-games,
      // the other one the cross-promotion menu.
      if (scene.empty()) scene = what == "button_games" ? "minigame_choose_menu" : "minigame_crosspromo_menu";
      changed = change_scene(scene, "fade", 250);
      // The rows are hidden only once the scene has been accepted; a refused scene would otherwise
      // leave the player in the room without them.
      if (changed) show_layers({"status", "next_prev", "other", "shop", "shop_menu"}, false);
      if (what == "button_games")
        set_breadcrumbs({{"action", "remove"}, {"menu", "main_menu"}, {"button", "button_games"}, {"refresh", true}});
    }
  } else if (what == "button_world") {
    to = land;
    // Nothing happens where the ring has no such room (land is 0) or the player is already in it.
    if (land && to != from) {
      g.utils.showRateDialog = true;
      if (utils::rateDialog()) g.notifications_init_blocked = true;
      f.scene_direction = from > 2 ? 1 : -1;
      const bool now = utils::is_true(target, "no_transition");
      changed = change_scene("home_tolvyland", now ? "" : "fade", now ? 0 : 250);
    }
  } else if (what == "button_wheel") {
    // The wheel's state is asked for afresh at the tap, and the button is brought up to date
    // afterwards whether or not the wheel opened.
    if (const WheelCheck w = check_wheel_of_fortune(); w.enabled && !visiting) show_wheel_of_fortune(true, w.free);
    check_wheel_button();
  } else if (what == "button_xmas_tree") {
    // changed stays false here, so the tail enables the HUD at once and current_scene keeps the
    // room the player came from.
    if (!visiting && change_scene("christmas_tree", "zoomInOut", 300)) set_menu("christmas_tree");
  } else {
    LOG("button " + what + ": nothing to do");
  }

  if (changed) {
    // to is range-checked before it becomes an index; anything outside 1 to count leaves
    // current_scene empty.
    f.current_scene = to >= 1 && to <= count ? scenes_def()[to - 1] : std::string();
    // A plain shop closes when the room changes. In edit mode the shop stays on and only the edit
    // buttons go, since they belong to the room being left.
    if (f.shop_mode && !f.edit_mode) end_shop_mode();
    if (f.edit_mode) destroy_edit_buttons();
    hide_shop_buttons(left.get());
    check_world_button();
    // The next room's new_interface enables the HUD again.
  } else {
    enable(true);
    // enable(true) has just switched the counters on; while the currency shop is open they must
    // not respond, so they are switched off again.
    if (overlay_name() == "shop_inapps") enable_counters(false);
  }
  g.rt->bus().post("update_character", {{"reset_eyes", true}, {"id", constants::text("default_character_event_id", lib_stats::kMainCharacter)}});
  return true;
}

// Closes one thing, the topmost: first an overlay with a close of its own, then the shop, then a
// friend visit, and last the screen itself, by going back. Returns true only when a scene change
// has begun, with to holding its ring number; false makes the caller enable the HUD again.
bool Interface::close(const Json& target, int& to) {
  Fields& f = fields();
  const bool visiting = lib_stats::state().friend_mode;
  // Hidden first in each case except a visit; the branches that stay on a screen outside the ring
  // call check_home_button to bring it back.
  if (!visiting) show_layer("home_menu", false);
  const std::string overlay = overlay_name();
  if (overlay == "wheel_of_fortune") {
    // Through the wheel's own close: the HUD's layers come back and the closing is counted.
    show_wheel_of_fortune(false);
    check_show_next_level();
    return false;
  }
  if (overlay == "baking_scene") {
    // Through the baking picture's own close: the HUD it hid comes back.
    show_cooking_scene(false);
    return false;
  }
  if (overlay == "scene_settings") {
    show_settings(false);
    check_home_button(*this);
    check_show_next_level();
    return false;
  }
  if (overlay == "scene_achievements") {
    show_achievements(false);
    return false;
  }
  if (f.shop_mode) {
    // Read before end_edit_mode below, while edit_mode still tells how the shop was left. Only a
    // shop closed outside the editor leads to the exit ad. While the flag is set, end_shop_mode
    // leaves the banner alone.
    f.will_show_exit_shop_interstitial = !f.edit_mode;
    end_shop_menu();
    end_edit_mode();
    end_shop_mode();
    // Must come after end_shop_mode, which shows the normal rows: over a mini-game they have to be
    // hidden again.
    end_minigame_shop();
    set_menu(current_name());
    // Has an effect only now that end_shop_mode has cleared shop_mode; it returns early while a
    // shop is on.
    check_home_button(*this);
    if (f.will_show_exit_shop_interstitial) {
      auto& ads = game::globals().lib_ads;
      // show_exit_shop_ad is a callable that may be unset, so both the ads object and the callable
      // are checked.
      const bool exit_ad = ads && ads->show_exit_shop_ad;
      if (exit_ad) ads->show_exit_shop_ad();
      f.will_show_exit_shop_interstitial = false;
      // The exit ad gives the banner back as it closes; without one in this run the banner is
      // asked for now, as a shop that closes asks.
      if (auto& banner = game::globals().utils.check_show_banner; banner && !exit_ad) banner("shop_mode", "off");
    }
    return false;
  }
  if (visiting) return leave_friend_visit(target, to);
  const std::string here = current_name();
  std::string back;
  if (here == "christmas_tree") back = "home_livingroom";
  else if (here == "spa_reception") back = "home_tolvyland";
  else if (auto* scene = current_room_scene()) {
    const Json& r = scene->back_scene_data();
    // A room gives its way back either as a plain scene name or as an object with a name field.
    back = r.is_string() ? r.get<std::string>() : utils::text_field(r, "name");
  }
  if (back.empty()) return false;
  auto it = scenes_num_def().find(back);
  to = it == scenes_num_def().end() ? 0 : it->second;
  if (change_scene(back, "crossFade", 250)) return true;
  // The change was refused and the player stays, so the home button hidden at the top is put back.
  check_home_button(*this);
  return false;
}

// Opens a shop tab, from the room or from another tab. Three of the shops are overlays, the two
// currencies share one more, and anything else opens the furniture editor in the room itself. What
// was open before, editor or overlay, is closed first, so only one is up at a time.
void Interface::open_shop(Json target) {
  Fields& f = fields();
  std::string which = utils::text_field(target, "which");
  static const std::map<std::string, std::string> shops = {{"coins", "shop_inapps"},   {"diamonds", "shop_inapps"},
                                                           {"food", "shop_food"},      {"clothes", "shop_wardrobe"},
                                                           {"meds", "shop_potions"}};
  // The editor only in a furniture room; any other kind that is no shop means the coins shop there.
  if (!shops.count(which) && !is_furniture_room(f.current_scene)) which = "coins";
  // Lets go of touch ids 0 to 9, so that a finger still down does not keep sending its events to a
  // part of the room now covered by the shop.
  if (auto& stage = game::globals().stage)
    if (auto* st = dynamic_cast<engine::display::Stage*>(stage.get()))
      for (int id = 0; id < 10; ++id) st->release_focus(id);
  show_buy_more_dialog(false);
  f.shop_mode = true;
  show_shop_menu(true);
  show_layers({"status", "next_prev", "other", "visit_friend"}, false);
  show_layers({"shop", "home_menu"}, true);
  if (auto* scene = room_scene(f.current_scene)) scene->add_scene_char(false);
  // The roof slides in from 80 above its place only when the shop opens. Going from tab to tab
  // finds it shown and leaves it still.
  if (!is_shown("shop_bg")) {
    show_layer("shop_bg", true);
    cancel_transition("show_roof");
    auto roof = layers.at("shop_bg");
    // The start position is set after any earlier slide is cancelled, or that slide would go on
    // moving the roof.
    roof->y = -80;
    transitions.set("show_roof", lib_object::tweens().to(roof, {{"y", 0}}, engine::tween::Params(200, "outQuad")));
  }
  end_edit_mode();
  close_overlay();
  if (auto it = shops.find(which); it != shops.end()) {
    open_overlay(it->second, "fromTop", 200);
  } else {
    // The editor has no entry in the map, so the tab name is set here for set_selected below.
    which = "furniture";
    if (!f.edit_mode) {
      f.edit_mode = true;
      if (auto& banner = game::globals().utils.check_show_banner) banner("edit_mode", "on");
      hide_shop_buttons();
      if (auto* scene = current_room_scene()) scene->edit(true);
      // The arrows were hidden with the other rows above; the editor needs them back for moving
      // between rooms.
      show_layer("next_prev", true);
    }
  }
  // The open shop's tab shows its active look, takes no tap, and its "new" mark goes once
  // another tab is chosen.
  if (auto it = items.find("shop_menu"); it != items.end())
    if (auto bar = std::dynamic_pointer_cast<ShopMenu>(it->second)) bar->set_selected(which);
  if (auto* scene = room_scene(f.current_scene)) scene->on_start_shop_mode();
}

// Leaves the shop: overlay and roof go, the normal rows return and the room takes its character
// back. Calling it with no shop open does nothing. The room's on_end_shop_mode runs while
// shop_mode is still true.
void Interface::end_shop_mode() {
  Fields& f = fields();
  if (!f.shop_mode) return;
  close_overlay();
  show_layers({"shop_bg", "shop"}, false);
  show_layers({"status", "next_prev", "other"}, true);
  if (auto* scene = room_scene(f.current_scene)) {
    const Json* sleeping = lib_stats::get_game_data("char_sleeping", true);
    const Json* outside = lib_stats::get_game_data("char_sleeping_outside", true);
    bool show = true;
    // A sleeping character shows only where it sleeps: home_tolvyland when it sleeps outside,
    // home_bedroom otherwise. With char_sleeping at 1 and the outside mark unset, closing a shop
    // in any room but the bedroom passes false.
    if (sleeping && *sleeping == 1) show = current_name() == (outside && *outside == 1 ? "home_tolvyland" : "home_bedroom");
    scene->add_scene_char(show, true);
    scene->on_end_shop_mode();
  }
  f.shop_mode = false;
  check_show_next_level();
  check_show_daily_reward();
  // When close has marked an exit ad, the banner is left to close, which asks for it only if no ad
  // is shown.
  if (auto& banner = game::globals().utils.check_show_banner; banner && !f.will_show_exit_shop_interstitial)
    banner("shop_mode", "off");
}

void Interface::end_edit_mode() {
  Fields& f = fields();
  if (!f.edit_mode) return;
  // The callback is copied before the call, so it can be replaced or cleared while it runs. It
  // gets false here, where buy_item passes true for a variant that is owned.
  if (auto room = price_room_callback) room(false);
  destroy_edit_buttons();
  if (auto* scene = current_room_scene()) scene->edit(false);
}

// Folds the shop menu. With no shop open the normal rows take its place; inside a shop the shop
// layer stays up and the rows stay hidden.
void Interface::end_shop_menu() {
  show_shop_menu(false);
  if (!fields().shop_mode) {
    show_layers({"other", "status", "next_prev"}, true);
    show_layer("shop", false);
  } else {
    show_layer("shop", true);
  }
}

// Undoes the rows that leaving a shop brought back, for the mini-game menus and for a shop opened
// over a running mini-game. In the second case the whole HUD is hidden as well.
void Interface::end_minigame_shop() {
  const std::string here = current_name();
  if (here == "minigame_choose_menu" || here == "minigame_crosspromo_menu" || minigame_mode)
    show_layers({"other", "status", "next_prev", "shop", "shop_menu", "shop_bg"}, false);
  if (minigame_mode) {
    isVisible = false;
    minigame_mode = false;
    // A shop closed over a mini-game's continue offer brings the offer and its clock back.
    if (resume_minigame) resume_minigame();
  }
}

// Picks the rows for a kind of screen: "house" gets the normal ones, the reduced kinds get the
// home button with the currency, and "christmas_tree" the currency alone. Another kind changes
// nothing, so close can pass it any scene name.
void Interface::set_menu(const std::string& kind) {
  const bool reduced = kind == "spa" || kind == "hospital" || kind == "home_disco";
  if (kind != "christmas_tree" && kind != "house" && !reduced) return;
  const bool main_rows = kind == "house";
  show_layers({"next_prev", "other", "status", "shop_menu"}, main_rows);
  show_layers({"shop", "visit_friend"}, false);
  show_layer("home_menu", reduced);
  show_layer("currency", true);
}

void Interface::enable_counters(bool on) {
  for (const char* key : {"coins_display", "diamonds_display"})
    if (auto it = items.find(key); it != items.end()) {
      // The item's own flag and the widget's state are kept in step.
      it->second->props["enabled"] = on;
      if (auto bar = std::dynamic_pointer_cast<CurrencyDisplay>(it->second)) bar->enable(on);
    }
}

void Interface::show_settings(bool on) {
  if (on) {
    // A refused overlay (open_overlay logs it) leaves the HUD as it was.
    if (open_overlay("scene_settings", "", 0))
      show_layers({"other", "status", "next_prev", "shop_menu", "currency", "home_menu"}, false);
    return;
  }
  if (overlay_name() == "scene_settings") close_overlay();
  // On the way back the home button is hidden for good measure; close then calls
  // check_home_button, which shows it again on screens outside the ring.
  show_layer("home_menu", false);
  show_layers({"other", "status", "next_prev", "shop_menu", "currency"}, true);
}

void Interface::show_achievements(bool on) {
  if (on) {
    // Hides the whole HUD, not just its rows, and only if the overlay really opened; otherwise the
    // player would be left with neither.
    if (open_overlay("scene_achievements", "", 0)) isVisible = false;
    return;
  }
  if (overlay_name() == "scene_achievements") close_overlay();
  isVisible = true;
}

// The editor's price button: use an owned variant, buy one in coins, or buy one in diamonds;
// only a variant above the player's own level goes to the unlock dialog.
void Interface::buy_item(const Json& target) {
  // price_params describes the variant now chosen in the editor; with none chosen there is nothing
  // to buy.
  if (!price_params.is_object()) return;
  Json& p = price_params;
  const Json row = p.value("data", Json());
  // A missing or non-numeric field reads as 0, and a 0 in either locked or price makes the variant
  // free to use.
  const double locked = row.is_object() && row.contains("locked") && row["locked"].is_number() ? row["locked"].get<double>() : 0;
  const double price = row.is_object() && row.contains("price") && row["price"].is_number() ? row["price"].get<double>() : 0;
  std::string currency = row.is_object() ? utils::text_field(row, "currency") : "";
  if (currency.empty()) currency = "coins";
  const std::string save_name = utils::text_field(p, "save_name");
  const Json id = p.value("id", Json());
  bool owned = locked == 0 || price == 0 || lib_stats::is_item_owned("furniture", save_name, id);
  std::weak_ptr<Node> self = weak_from_this();
  // Marks the variant as the current one and tells the room. It reads price_params again through
  // the weak pointer, as the HUD holds them at that moment.
  auto use = [self](bool is_owned) {
    auto hud = std::static_pointer_cast<Interface>(self.lock());
    if (!hud || !hud->price_params.is_object()) return;
    if (is_owned) {
      hud->price_params["curr_id"] = hud->price_params.value("id", Json());
      hud->price_params["is_marked"] = false;
      hud->update_price(hud->price_params);
    }
    if (auto room = hud->price_room_callback) room(is_owned);
  };
  if (!owned) {
    const double level = lib_stats::stat("level", true);
    // The level test comes before the money test: a variant locked at 5 sends a level 4 player to
    // the unlock dialog however many coins they have, while at level 5 only the price counts.
    if (locked > level) {
      sounds::play_sound("button_sound");
      LockedParams lp;
      lp.locked_def = row;
      lp.locked_item = target;
      // Runs when the dialog unlocks the variant. The name and id were copied at the tap, so the
      // right variant is saved as owned even if price_params has changed since. No price is
      // charged here.
      lp.callback = [self, save_name, id](const Json&) {
        auto hud = std::static_pointer_cast<Interface>(self.lock());
        if (!hud) return;
        lib_stats::save_owned_item("furniture", save_name, id);
        sounds::play_sound("shop_coins");
        if (hud->price_params.is_object()) {
          hud->price_params["curr_id"] = id;
          hud->price_params["is_marked"] = false;
          hud->update_price(hud->price_params);
        }
        if (auto room = hud->price_room_callback) room(true);
      };
      show_locked_dialog(true, std::move(lp));
      return;
    }
    const std::string stat = currency == "diamonds" ? "diamonds" : "coins";
    // Having exactly the price is enough: 200 coins buy a variant at 200, while 199 open the
    // buy-more dialog.
    if (lib_stats::stat(stat, true) < price) {
      sounds::play_sound("button_sound");
      show_buy_more_dialog(true, stat);
      return;
    }
    const std::string item_name =
        lib_stats::get_item_name(utils::text_field(row, "name_array"), row.value("name_index", Json()));
    // The charge, the experience and the ownership are made under one Change. If its commit fails,
    // the method stops before the sound, the event log and the use of the variant.
    lib_stats::Change change;
    lib_stats::inc_stats_data(stat, -price, true, false, item_name);
    lib_stats::currency_to_xp(price, stat);
    lib_stats::save_owned_item("furniture", save_name, id);
    if (!change.commit()) return;
    sounds::play_sound("shop_coins");
    utils::logEvent("shopping", {{"shopping_location", "house"}, {"shopping_item", item_name}});
    owned = true;
  }
  use(owned);
}

namespace detail {

void check_home_button(Interface& hud) {
  // In a shop or on a visit the home button is shown by other rules, so this leaves it alone.
  if (fields().shop_mode || lib_stats::state().friend_mode) return;
  auto* scene = current_room_scene();
  const Json back = scene ? scene->back_scene_data() : Json();
  const std::string to = back.is_string() ? back.get<std::string>() : utils::text_field(back, "name");
  const bool ring = scenes_num_def().count(current_name()) != 0;
  // A screen outside the ring that names no way back keeps its rows as they are; a home button
  // there would lead nowhere.
  if (!ring && to.empty()) return;
  // The home button stands in the need bars' corner: where it shows, they give way.
  hud.show_layer("home_menu", !ring);
  hud.show_layer("status", ring);
}

}  // namespace detail

}  // namespace game::home_lib_interface
