/*
 * Builds the frame shared by the HUD's dialogs and decides which one is open and when. A frame is
 * a dim, a box and a title; text and buttons are added to it by key. The show_ operations mostly
 * go through open_popup, which closes the dialog in the "popup_dialog" slot, makes the new one,
 * stores it and lets on_popup_create place it clear of a banner. The tutorial, dropdown and
 * startup dialogs have slots of their own. Closing the main popup asks whether a level-up,
 * challenge, achievement or daily gift is due, and these share one delay timer, so one at a time
 * is scheduled.
 */
#include "game/interface/home_lib_interface_popups.hpp"

#include "game/interface/home_lib_interface_widgets.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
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

// Without a scene manager the name is empty. An empty name fails in_a_home_place, which needs
// "home_" in it, but passes challenge_place, which only looks for "minigame".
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
  // The flag is written and saved in one step, so a due popup whose moment has not come is still
  // recorded in the session.
  session()[key] = on;
  utils::saveSession();
}
// The queued achievement keys; a value of the wrong kind reads as none.
std::vector<std::string> achievements_queue() {
  // The caller gets a copy: taking a key off the result changes nothing until the list is written
  // back to the session.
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

[[maybe_unused]] std::shared_ptr<Interface> hud() { return main_interface(); }
// Above the HUD, its popups and every scene; only the native services' layer and the
// developer console stay above it.
void place_on_top(const std::shared_ptr<lib_object::LibObject>& p) {
  // Looks for the popups layer among its parent's children and inserts right after it.
  // place_on_stage puts that layer just below "native", so the new object lands between the two.
  // Without a popups layer on a parent the object is not inserted at all.
  auto layer = popups_layer();
  auto* parent = layer ? layer->parent() : nullptr;
  if (!parent) return;
  for (std::size_t i = 0; i < parent->num_children(); ++i)
    if (parent->child(i).get() == layer.get()) {
      parent->insert(i + 1, p);
      return;
    }
}
}  // namespace

// ---- the popup frame ----

bool Popup::press(const std::string& button) {
  // A press works only while the key stands both in data["buttons"] and in actions_. Taking it out
  // of either makes the button dead, though its face still receives touches.
  auto it = data.find("buttons");
  if (it == data.end() || !it->is_object() || !it->contains(button)) return false;
  auto fn = actions_.find(button);
  if (fn == actions_.end()) return false;
  // The action is copied before it runs because it may close this popup, and the function must
  // outlive the map entry it came from.
  auto action = fn->second;
  action();
  return true;
}

// Children are inserted back to front: the dim, the box, then the title. Coordinates are those of
// the view, with the group itself at 0, so on_popup_create can later move the whole popup through
// its y. Without a runtime the middle is taken as 240, 160.
PopupPtr new_popup(const std::string& name, const std::string& title, double box_height, std::function<void()> on_dimmer) {
  auto p = std::make_shared<Popup>();
  p->name = name;
  p->box_height = box_height;
  double cx = 240, cy = 160;
  if (game::globals().rt) {
    cx = lib_dimensions::center_x();
    cy = lib_dimensions::center_y();
  }
  auto dim = std::make_shared<engine::display::Rect>(570, 360);
  dim->name = "full_bg";
  dim->anchor_x = dim->anchor_y = 0;
  dim->fill = {0, 0, 0, 0.5f};
  dim->is_hit_testable = true;
  // The dim is a child of the popup, so a strong pointer in its listener would keep the popup
  // alive for ever. With the weak one, on_dimmer runs only while the popup still exists.
  std::weak_ptr<Node> weak = p;
  dim->add_touch_listener([weak, on_dimmer](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::ended && on_dimmer && weak.lock()) on_dimmer();
    // Every phase is swallowed, also when there is no on_dimmer, so a touch beside the box does
    // not reach what lies below.
    return true;
  });
  p->insert(dim);
  p->items["full_bg"] = dim;
  window_edges::cover_view(dim);
  auto box = std::make_shared<engine::display::Rect>(300, box_height, 12);
  box->name = "bg_rect";
  box->x = cx;
  box->y = cy;
  box->fill = {1.0f, 0.96f, 0.86f, 1};
  box->stroke = {0.36f, 0.25f, 0.2f, 1};
  box->stroke_width = 3;
  // on_popup_create reads the height from here; a box without this number is never moved away from
  // a banner.
  box->props["box_height"] = box_height;
  box->is_hit_testable = true;
  // The box takes its own touches; otherwise one on its empty area would fall through to the dim
  // and count as a press beside the box.
  box->add_touch_listener([](const engine::TouchEvent&) { return true; });
  p->insert(box);
  p->items["bg_rect"] = box;
  // Text is placed from the box's middle: a box 200 high gets its title at -100 + 20 = -80, which
  // is 20 below its upper edge.
  add_popup_text(p, "title", title, -box_height / 2 + 20, 16);
  return p;
}

NodePtr add_popup_text(const PopupPtr& popup, const std::string& key, const std::string& text, double y, double size) {
  // The popup must already have its "bg_rect" item, as new_popup gives it; at() throws without
  // one. y counts from the box's middle, downwards. The wrap width of 270 leaves 15 free on each
  // side of the 300 wide box.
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
  // The button is registered under one key in three places: here and in actions_ for press(), and
  // in items for code that wants to find its node.
  popup->data["buttons"][key] = true;
  // The popup owns this function, so it holds the popup weakly to avoid a cycle. The click sound
  // comes before the callback, which may close the popup; an empty callback leaves a button that
  // only clicks.
  popup->actions_[key] = [weak, on_press] {
    if (!weak.lock()) return;
    sounds::play_sound("button_sound");
    if (on_press) on_press();
  };
  face->add_touch_listener([weak, key](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::ended) return true;
    // Touches go through press() as well, so a finger and a press made by code follow the same
    // path and the same checks.
    if (auto p = std::static_pointer_cast<Popup>(weak.lock())) p->press(key);
    return true;
  });
  popup->insert(group);
  popup->items[key] = group;
  return group;
}

// ---- the HUD's slots and its show_ operations ----

PopupPtr Interface::popup(const std::string& slot) const {
  // An empty slot and a slot holding something other than a Popup both give null.
  auto it = items.find(slot);
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<Popup>(it->second);
}

void Interface::on_popup_create(PopupPtr p) {
  if (!p) p = popup();
  auto layer = popups_layer();
  if (!p || !layer) return;
  // The popup is shown before any banner is looked at; each return below only means that it stays
  // in the middle.
  layer->insert(p);
  auto& g = game::globals();
  if (p->dont_fix_safe_y || !settings::flag(g.zerilo_settings, "showAds") || settings::flag(g.zerilo_settings, "banners_disabled") ||
      !g.lib_ads || !g.lib_ads->banner_strip())
    return;
  auto box = p->items.count("bg_rect") ? p->items["bg_rect"] : p->items.count("locked_rect") ? p->items["locked_rect"] : nullptr;
  const double h = box && box->props.is_object() && box->props.contains("box_height") && box->props["box_height"].is_number()
                       ? box->props["box_height"].get<double>()
                       : 0;
  if (h <= 0 || !g.rt) return;
  const double box_top = lib_dimensions::center_y() - h / 2;
  const auto visible = lib_overlay::visible_area();
  // The box stands 15 clear of the strip of the screen a banner covers: below one at the top,
  // above one at the lower edge, never beyond the visible area's top. A banner in the window's
  // band covers none of the screen (there is no strip) and moves no box.
  const auto strip = g.lib_ads->banner_strip();
  double shift = 0;
  if (!strip->at_bottom) {
    // For a view whose top is 0 and a middle at 160, a box 200 high starts at 60 and moves down by
    // 65 - 60 = 5. One 180 high starts at 70, already clear, and max keeps it still.
    shift = std::max(0.0, visible.top + 50 + 15 - box_top);
  } else {
    const double strip_top = strip->top;
    // The box moves up as far as the strip asks, but no higher than 5 below the visible top. With
    // the middle at 160, the top at 0 and the strip at 270, a box 260 high spans 30 to 290: the
    // strip asks for -35, the top allows -25, and it ends at 265, clear of the strip. One 280 high
    // spans 20 to 300, may move only -15 and ends at 285, so the banner has to go.
    shift = std::min(0.0, std::max(visible.top + 5 - box_top, strip_top - 15 - (box_top + h)));
    // A box too tall to stand clear of it takes the banner's place: the banner policy hides
    // the banner while the popup is open, as for the specials dialog, and decides after it.
    if (box_top + h + shift > strip_top) {
      if (auto& banner = g.utils.check_show_banner) banner("special_popup", "open");
      // The popup's earlier on_destroy is kept and runs first. Hanging the "close" call on
      // destruction pairs it with the "open" above, whichever way the popup is closed.
      auto previous = p->on_destroy;
      p->on_destroy = [previous] {
        if (previous) previous();
        if (auto& banner = game::globals().utils.check_show_banner) banner("special_popup", "close");
      };
    }
  }
  if (shift == 0) return;
  p->y = shift;
  // The dim is a child of the moved popup, so it is moved back by the same amount. With a shift of
  // 5 the group stands at 5 and the dim at -5, and the dim still covers the same part of the view.
  auto dim = p->items.count("full_bg") ? p->items["full_bg"] : p->items.count("bg_overlay") ? p->items["bg_overlay"] : nullptr;
  if (dim) dim->y -= shift;
}

void Interface::destroy_popup(bool call_on_close) {
  auto p = popup();
  if (!p) return;
  if (call_on_close && p->on_close) {
    // The callback is copied because it may close or replace the popup that owns it.
    auto on_close = p->on_close;
    on_close();
  }
  auto& g = game::globals();
  if (p->is_special && !fields().gpgs_already_signing_in && g.gamenetworks && utils::is_true(g.session, "gpgs"))
    g.gamenetworks->signin();
  // on_close may already have closed this popup or opened another. The slot is emptied only if it
  // still holds the same one, so a dialog opened by the callback survives.
  if (popup() == p) {
    items.erase("popup_dialog");
    p->destroy();
    p->remove_self();
  }
  // The order is a priority: the first check that has something due takes the "popup_delay" timer,
  // and the later ones find it taken. What they had to show stays recorded and is asked for again
  // when the next popup closes.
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
  // This slot is apart from "popup_dialog": closing the tutorial leaves an open popup alone and
  // starts none of the due checks.
  items.erase("popup_dialog_tutorial");
  p->destroy();
  p->remove_self();
}

void Interface::destroy_dropdown() {
  auto p = popup("dropdown_dialog");
  if (!p) return;
  // The name is read before the popup is destroyed, and the dialog is reopened last, when the
  // dropdown's slot is already free.
  const std::string back = p->return_dialog;
  items.erase("dropdown_dialog");
  p->destroy();
  p->remove_self();
  if (back == "settings") show_settings(true);
  else if (back == "startup_dialog") show_startup_dialog(true);
}

bool Interface::open_popup(bool on, const std::string& sound, const std::function<PopupPtr()>& make) {
  // The old popup goes first even when nothing new is opened, so every show_ call with false is a
  // way to close. The result is true only when a new popup stands in the slot. make runs before
  // this method returns, which is why callers may capture their arguments by reference.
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
    // A key means an achievement from the queue; without one the reward is that of the current
    // daily challenge.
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
  // The state is a word, not a flag: "set_error" turns the open dialog to its error state without
  // replacing it, "true" opens a new one, and any other word closes.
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
  // This one bypasses open_popup: the main popup stays open underneath, and no banner shift is
  // made.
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
  // Any kind but "christmas" opens nothing, yet still closes the open popup.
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
  // Without a video button the only way to pay is the diamonds.
  show_grow_timer_dialog(true, params, [on_paid](const Json& target) {
    if (utils::text_field(target, "currency") != "video" && on_paid) on_paid();
  });
}

void Interface::show_grow_timer_dialog(bool on, const Json& params, std::function<void(const Json& target)> callback) {
  open_popup(on, "mng_locked_popup", [&] { return new_grow_timer_dialog(params, callback); });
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
  // With an empty kind one of the two letters is drawn at even odds. The draw comes before on is
  // looked at, so the runtime must exist even for a call that only closes.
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
  // destroy_dropdown reads this to bring back the dialog that was hidden above.
  p->return_dialog = return_dialog;
  items["dropdown_dialog"] = p;
  on_popup_create(p);
}

void Interface::show_startup_dialog(bool on) {
  destroy_item("startup_dialog");
  if (!on) return;
  // Both dialogs use the "startup_dialog" slot, so the one shown replaces the other.
  auto p = settings::flag(game::globals().zerilo_settings, "show_age_gate") ? new_age_gate_dialog() : new_startup_dialog();
  items["startup_dialog"] = p;
  place_on_top(p);
}

// ---- the due popups ----

bool Interface::popup_check_pending() const {
  // An id left in the slot is not enough: the timer must still exist, so a stale id does not block
  // later popups.
  const auto id = timers.get("popup_delay");
  return id && lib_object::timers().exists(id);
}

bool Interface::schedule_popup(double delay, std::function<void()> fire) {
  if (popup_check_pending()) return false;
  timers.set("popup_delay", lib_object::timers().after(delay, guard([this, fire](const engine::TimerEvent&) {
                                                         // The id is removed before fire runs, so what fire
                                                         // does, such as opening a popup and closing it
                                                         // again, can schedule the next one.
                                                         timers.erase("popup_delay");
                                                         fire();
                                                       })));
  return true;
}

namespace {
// The place test of the level-up and the daily gift.
bool in_a_home_place(const Interface& hud) {
  const std::string here = scene_name();
  // The test is made on part of the name, so any scene with "home_" in it counts except
  // "home_visit_friend", which must be named because it matches too.
  return !fields().shop_mode && !hud.popup() && here != "home_visit_friend" && contains(here, "home_") && overlay().empty() &&
         !fields().going_to_minigame;
}
bool challenge_place(const Interface& hud) {
  const std::string here = scene_name();
  // The minigame menu has "minigame" in its name but is allowed; the games themselves are not.
  // Unlike the home test, this one lets shops and overlays pass.
  return !hud.popup() && (here == "minigame_choose_menu" || !contains(here, "minigame"));
}
}  // namespace

void Interface::check_show_next_level(bool force) {
  // The flag is stored before the timer is asked for, so a level-up is not lost when another popup
  // already holds the delay.
  if (force) set_session_flag("show_new_level", true);
  if (!session_flag("show_new_level")) return;
  schedule_popup(750, [this] {
    // The place is tested when the timer fires, because the player may have moved on in those 750
    // ms. If it does not fit, the flag stays on for a later check.
    if (!in_a_home_place(*this)) return set_session_flag("show_new_level", true);
    fade_bg_music(2500);
    sounds::play_sound("ui_levelup");
    // The flag is cleared before the dialog opens: closing the dialog runs this check again, and a
    // flag still set would show the same level twice.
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
    // The queue is read afresh, since it may have changed during the delay. One key is shown per
    // popup: with two queued, the first is shown and the second saved, and closing the first popup
    // runs the check that brings up the second.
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
// The local calendar date of a device time as a number that grows with the date.
long local_day(double t) {
  const std::time_t at = static_cast<std::time_t>(t);
  std::tm d{};
  localtime_r(&at, &d);
  // A day of the year is at most 365, so a factor of 400 keeps years apart: 31 December 2023 gives
  // 123 * 400 + 364 = 49564 and 1 January 2024 gives 49600. The numbers serve for comparing only;
  // their difference is not a count of days.
  return long(d.tm_year) * 400 + d.tm_yday;
}

// Whether today's gift is paid: a gift is due only on a local calendar day later than the
// last day one was paid, so a clock set back pays nothing until it passes that day again.
bool collected_today() {
  auto [list, start, count, made] = lib_stats::get_daily_reward_subscription_date();
  (void)start;
  (void)count;
  (void)made;
  // Calendar days are compared, not spans of 24 hours: after a gift at 23:50 the next is due at
  // 00:10.
  const long today = local_day(lib_stats::now());
  for (const Json& t : list)
    if (t.is_number() && local_day(t.get<double>()) >= today) return true;
  return false;
}
}  // namespace

void Interface::check_show_daily_reward() {
  if (lib_stats::state().tutorial_mode || collected_today()) return;
  schedule_popup(250, [this] {
    // Asked again because the gift may have been paid during the delay. No flag is kept for it: if
    // the place does not fit, the next check simply finds it still due.
    if (collected_today()) return;
    if (!in_a_home_place(*this) || scene_name() == "home_hospital_reception" || lib_stats::state().friend_mode) return;
    wait_for_popup = true;
    // An older timer is cancelled first, or it would clear wait_for_popup before the new 100 ms
    // are over.
    cancel_timer("wait_for_popup");
    timers.set("wait_for_popup", lib_object::timers().after(100, guard([this](const engine::TimerEvent&) { wait_for_popup = false; })));
    fade_bg_music(2500);
    sounds::play_sound("ui_levelup");
    show_daily_reward_dialog(true);
  });
}

bool Interface::check_show_welcome_back_dialog() {
  // This dialog opens at once, without the shared timer, so it gives way both to an open popup and
  // to one about to open.
  if (lib_stats::state().tutorial_mode || popup() || popup_check_pending()) return false;
  auto reward = lib_welcome_back::should_give_reward();
  if (!reward.due) return false;
  show_welcome_back_dialog(true, reward.amount);
  return true;
}

bool Interface::check_show_special_popup(const std::string& key) {
  if (key.empty() || lib_stats::state().tutorial_mode) return false;
  if (session_flag(key.c_str())) return false;
  // The kind is the key up to its first underscore, or the whole key without one: "christmas_a"
  // gives "christmas". The full key is the session flag, so each key passes here once until its
  // flag is cleared.
  show_specials_dialog(true, key.substr(0, key.find('_')));
  set_session_flag(key.c_str(), true);
  return true;
}

}  // namespace game::home_lib_interface
