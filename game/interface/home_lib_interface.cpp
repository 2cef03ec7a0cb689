/*
 * Keeps one shared heads-up display for the home scenes, held in state().hud, and routes the rest
 * of the game to it through free functions and hooks that mostly do nothing while no display
 * exists. new_interface builds the display on its first call and wires up the application, refresh
 * and video listeners; later calls reuse it and adjust it to the new scene. Saved stats flow from
 * lib_stats through update into the need bars, counters and level bar. Rewarded videos go out
 * through offer_rewarded_video and come back as a bus event to on_rewarded_video, which hands the
 * result to a single receiver. destroy_interface takes down the listeners, the display and the
 * popup layer, after which new_interface can build again.
 */
#include "game/interface/home_lib_interface.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "engine/display/stage.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/store_defs.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_internal.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/services/lib_notification.hpp"
#include "game/services/lib_daily_challenge.hpp"

namespace game::home_lib_interface {
using namespace detail;

// ---- module state ----

void register_hud_hooks() {
  auto& h = hud_hooks::hooks();
  // A filled shop_mode hook marks the whole set as installed, so a rebuilt HUD does not install it
  // twice. This works because the lambdas capture nothing and look up main_interface() on every
  // call.
  if (h.shop_mode) return;
  h.shop_mode = [] { return shop_mode(); };
  // keep_edit_mode counts as editing too: it carries the mode across a room change, until
  // new_interface reopens the furniture editor and clears it.
  h.edit_mode = [] { return fields().edit_mode || fields().keep_edit_mode; };
  h.present = [] { return main_interface() != nullptr; };
  h.challenge_exclamation = [] {
    if (auto& hud = main_interface()) hud->challenge_exclamation();
  };
  h.check_show_challenge = [](bool forced) {
    if (auto& hud = main_interface()) hud->check_show_challenge(forced);
  };
  h.check_show_achievement = [] {
    if (auto& hud = main_interface()) hud->check_show_achievement();
  };
  h.show_achievements = [](bool on) { show_achievements(on); };
  h.destroy = [] { destroy_interface(); };
  h.show_startup_dialog = [](bool on) {
    // Copied, not taken by reference, so the HUD stays alive for the whole call even if the dialog
    // code clears the shared slot.
    auto hud = main_interface();
    if (!hud) return false;
    hud->show_startup_dialog(on);
    return true;
  };
  h.press = [](const Json& target) {
    if (auto& hud = main_interface()) hud->_button_handler(target);
  };
  h.hide = [] {
    if (auto& hud = main_interface()) hud->isVisible = false;
  };
  h.show_grow_timer_dialog = [](const Json& params, std::function<void()> paid) {
    if (auto& hud = main_interface()) hud->show_grow_timer_dialog(params, std::move(paid));
  };
  h.check_can_play_minigame = [](std::function<void()> go, std::shared_ptr<lib_object::LibObject> owner) {
    if (auto& hud = main_interface()) hud->check_can_play_minigame(std::move(go), false, "", std::move(owner));
  };
  // Gives the lower edge of the lower counter, as y grows downwards: edges at 40 and 44 give 44. A
  // counter that is missing or not shown is skipped, and with neither shown the result is empty,
  // not zero.
  h.counters_bottom = []() -> std::optional<double> {
    auto& hud = main_interface();
    if (!hud) return std::nullopt;
    std::optional<double> bottom;
    for (const char* key : {"coins_display", "diamonds_display"}) {
      auto it = hud->items.find(key);
      if (it == hud->items.end() || !it->second || !engine::display::shown_in_tree(*it->second)) continue;
      const double y = it->second->content_bounds().y_max;
      bottom = bottom ? std::max(*bottom, y) : y;
    }
    return bottom;
  };
}

// Hands out the slot itself, which is null before new_interface and after destroy_interface, so
// callers test it each time and copy the pointer if they need the HUD to outlive a call.
std::shared_ptr<Interface>& main_interface() { return state().hud; }
Fields& fields() { return state().fields; }
bool& shop_mode() { return state().fields.shop_mode; }

const std::vector<std::string>& scenes_def() {
  // The list is dereferenced below without a test, so build_ring has to run first on every read.
  build_ring(state());
  return *state().scenes_def;
}
const std::map<std::string, int>& scenes_num_def() {
  build_ring(state());
  return state().scenes_num_def;
}
// References obtained earlier from scenes_def() must not be kept across this call, since the list
// behind them is dropped here.
void reset_scenes_def() {
  state().scenes_def.reset();
  state().defs.reset();
}

// ---- entry points ----

namespace {
// The HUD's answer to the system's application events: the offline catch-up first, then a
// refresh after a resume.
void on_app_event(engine::AppEvent e) {
  const char* name = e == engine::AppEvent::suspend  ? "applicationSuspend"
                     : e == engine::AppEvent::resume ? "applicationResume"
                     : e == engine::AppEvent::start  ? "applicationStart"
                                                     : "applicationExit";
  lib_stats::fix_offline_stats_onSystemEvent(name);
  // update reads the stats that the catch-up above has just changed; in the other order the bars
  // would show the values from before the pause. It passes true so the bars jump to the new values
  // without animation.
  if (e == engine::AppEvent::resume && state().hud) update(true);
}

// Whether the place routes a watch-video dialog's own video result to it.
bool routes_video_dialog() {
  // Three ways lead to yes: the current place is in this list, the in-app shop lies open as an
  // overlay over some other place, or the current scene allows the gift box.
  static const char* const places[] = {"home_tolvyland", "home_bedroom", "home_kitchen", "home_livingroom",
                                       "home_bathroom",  "shop_inapps"};
  const std::string here = current_name();
  for (const char* p : places)
    if (here == p) return true;
  if (overlay_name() == "shop_inapps") return true;
  auto* sm = game::globals().composer;
  auto* scene = sm ? dynamic_cast<GameScene*>(sm->current()) : nullptr;
  return scene && scene->allow_gift_box;
}

// Offers a finished video to its possible receivers in a fixed order and stops at the first: the
// callback of offer_rewarded_video, then a reward popup that can double its coins, then an open
// watch-video dialog. Other actions, such as preload, are ignored here.
void on_rewarded_video(const Json& e) {
  if (utils::text_field(e, "action") != "playback_ended") return;
  State& s = state();
  if (!s.hud) return;
  if (s.hud->video_callback.is_set()) {
    // The callback is moved out and the slot cleared before the call, so a reward that offers
    // another video can register a new callback without losing it here, and a second event cannot
    // pay the same offer twice. The event counts as used even if the stored function is empty.
    auto fn = std::move(s.hud->video_callback.fn);
    s.hud->video_callback.clear();
    if (fn) fn(e);
    return;
  }
  // A missing or non-boolean success field is read as a failed video.
  const bool success = e.contains("success") && e["success"].is_boolean() && e["success"].get<bool>();
  if (auto popup = s.hud->popup();
      popup && (popup->type == "challenge_reward" || popup->type == "level_up_reward") && popup->double_game_coins) {
    // The popup is told about failure as well, so it gets exactly one answer for the video either
    // way.
    popup->double_game_coins(success);
    if (popup->last_coins) {
      utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Double challenge reward"}});
      utils::logEvent("rewarded_video_challenge",
                      {{"challenge_coins_doubled", utils::number_text(*popup->last_coins) + " coins"}});
    }
    return;
  }
  if (s.fields.change_video_dialog_state && routes_video_dialog()) {
    // Called through a copy, because the dialog's own reaction may replace or clear the field
    // while the function is still running.
    auto change = s.fields.change_video_dialog_state;
    change(success ? "thanks" : "error");
  }
}

void apply_shop_button_kind(Interface& hud) {
  // Without the flag the button keeps the furniture target that create() gave it.
  if (!constants::flag("use_room_speciffic_shop", false)) return;
  auto it = hud.items.find("button_shop");
  if (it == hud.items.end()) return;
  const std::string here = fields().current_scene;
  const char* which = here == "home_kitchen" ? "food" : here == "home_bathroom" ? "meds" : here == "home_bedroom" ? "clothes" : "furniture";
  // Changing the stored target is enough, since the touch listener from add_button reads it at the
  // moment of the tap. In home_kitchen the next tap therefore asks for food, and in a room not
  // named above for furniture.
  it->second->props["target"]["which"] = which;
}
}  // namespace

// Enters a scene with the HUD. The first branch builds it, the second wakes the existing one; the
// checks after them run in both cases because their answers depend on the scene or on progress
// made since the last visit.
std::shared_ptr<Interface> new_interface(const Json& params) {
  State& s = state();
  auto& g = game::globals();
  const std::string scene = utils::text_field(params, "current_scene");
  if (!s.hud) {
    register_hud_hooks();
    // Set before create(), which already reads the scene when check_world_button picks between the
    // world and home buttons.
    s.fields.current_scene = scene;
    s.hud = std::make_shared<Interface>();
    // Kept apart from the constructor because create() and add_button take weak pointers to the
    // HUD, which exist only once a shared_ptr owns it. The slot is filled first as well, so code
    // reached from create() can find the HUD.
    s.hud->create();
    install_alert_look();
    if (!settings::flag(g.zerilo_settings, "hide_gdpr_notice")) lib_gdpr_notice::start();
    place_on_stage(s.hud);
    // Has to come before update(true) below, so that the first values on the bars already include
    // the time away.
    lib_stats::fix_offline_stats();
    g.utils.show_rate_dialog = [](std::function<void(int)> handler) {
      if (state().hud) state().hud->show_rate_dialog(true, std::move(handler));
    };
    update(true);
    auto& rt = *g.rt;
    // Any earlier listeners go first; two live copies would run the catch-up and the video result
    // twice.
    rt.remove_app_listener(s.app_listener);
    rt.bus().remove(s.update_listener);
    rt.bus().remove(s.video_listener);
    s.app_listener = rt.on_app_event(on_app_event);
    // Tells lib_stats that on_app_event passes it the application events while this HUD lives.
    // destroy_interface takes the flag back together with the listener.
    lib_stats::state().app_events_forwarded = true;
    s.update_listener = rt.bus().add("update_interface", [](Json&) { update(false); });
    s.video_listener = rt.bus().add("rewarded_video_event", [](Json& e) { on_rewarded_video(e); });
    const bool tutorial = lib_stats::state().tutorial_mode;
    if (g.gamenetworks && !tutorial && utils::is_true(g.session, "gpgs") && !s.fields.gpgs_already_signing_in)
      g.gamenetworks->signin();
    if (tutorial) {
      // A new game: the HUD waits hidden and the startup dialog opens within 250 ms.
      s.hud->isVisible = false;
      // The timer holds the HUD weakly and checks everything again when it fires: within the 250
      // ms the HUD may be gone, the tutorial over or the dialog already open.
      std::weak_ptr<Interface> weak = s.hud;
      s.hud->timers.set("startup_dialog", lib_object::timers().after(250, [weak](const engine::TimerEvent&) {
        auto hud = weak.lock();
        if (hud && !hud->destroyed() && lib_stats::state().tutorial_mode && !hud->popup("startup_dialog"))
          hud->show_startup_dialog(true);
      }));
    }
  } else {
    // The scene changes before the checks further down, since the shop button's kind, the world
    // button and the coins button all depend on it.
    s.fields.current_scene = scene;
    s.hud->enable(true);
    s.hud->isVisible = true;
    // Replays a press of the furniture button to reopen the editor in the new room. The flag is
    // cleared afterwards, so one request carries over a single room change.
    if (s.fields.keep_edit_mode) s.hud->_button_handler({{"name", "button_buy"}, {"which", "furniture"}});
    s.fields.keep_edit_mode = false;
  }
  // An own reference, so the HUD survives until the return even if one of the checks clears the
  // shared slot.
  auto hud = s.hud;
  hud->check_world_button();
  hud->check_wheel_button();
  apply_shop_button_kind(*hud);
  // The vertical layout creates no such button, so finding none is normal.
  if (auto it = hud->items.find("rewarded_coins"); it != hud->items.end()) {
    static const char* const hidden_in[] = {"home_hospital_reception", "home_disco", "home_gym", "home_school",
                                            "home_gallery"};
    bool hide = false;
    for (const char* h : hidden_in) hide = hide || s.fields.current_scene == h;
    if (auto* button = dynamic_cast<RewardedCoinsButton*>(it->second.get())) {
      // keep_hidden is stored in both cases, so leaving one of the listed rooms lifts the ban.
      // Only then does the button get a hand-made preload event, to work out its state again.
      button->keep_hidden = hide;
      if (hide) button->is_visible = false;
      else button->rewarded_video_event({{"action", "preload"}, {"success", false}});
    }
  }
  hud->check_show_next_level();
  hud->check_show_challenge();
  hud->check_show_achievement();
  hud->check_show_daily_reward();
  if (lib_notification::is_loaded()) lib_notification::init();
  init_cmp();
  hud->check_visit_friend_mode();
  check_home_button(*hud);
  return hud;
}

void init_cmp() {
  Fields& f = fields();
  if (f.cmp_initialized) return;
  // Set before the call, so a nested call returns at once. The flag lives in the fields and not in
  // the HUD, so destroying and rebuilding the HUD does not start the consent step again.
  f.cmp_initialized = true;
  lib_cmp::InitOptions cmp;
  cmp.display_consent = true;
  lib_cmp::init(cmp);
}

// Undoes new_interface in an order that matters: the listeners and the rating hook go first, so no
// event can reach a HUD that is half torn down. A second call returns at once.
void destroy_interface() {
  State& s = state();
  if (!s.hud) return;
  lib_stats::start_updating(false);
  auto& rt = *game::globals().rt;
  rt.remove_app_listener(s.app_listener);
  rt.bus().remove(s.update_listener);
  rt.bus().remove(s.video_listener);
  s.app_listener = s.update_listener = s.video_listener = 0;
  lib_stats::state().app_events_forwarded = false;
  game::globals().utils.show_rate_dialog = nullptr;
  // The slot is emptied before destroy() runs, so callbacks fired by the teardown, such as an
  // owner's on_destroy from offer_rewarded_video, see that there is no HUD. The local pointer
  // keeps the object alive until its last step.
  auto hud = std::move(s.hud);
  s.hud.reset();
  hud->destroy();
  hud->remove_self();
  // The popup layer is held in the state and not in the HUD, so it needs its own removal.
  if (s.popups_layer) s.popups_layer->remove_self();
  s.popups_layer.reset();
}

engine::display::GroupPtr popups_layer() { return state().popups_layer; }

// Closes the topmost thing first and returns true when the press has been used up. False means the
// caller must act itself: there is no HUD, or leave_to_scene is set and nothing above the scene
// wanted the press.
bool onBackButtonPressed(bool leave_to_scene) {
  auto hud = state().hud;
  if (!hud) return false;
  if (hud->popup("dropdown_dialog")) {
    hud->destroy_dropdown();
    return true;
  }
  if (hud->popup("popup_dialog")) {
    hud->destroy_popup(true);
    return true;
  }
  if (hud->popup("popup_dialog_tutorial")) {
    hud->destroy_popup_tutorial(true);
    return true;
  }
  // A disabled HUD swallows the press. The popups are tested earlier, so they can still be closed
  // while the buttons behind them are off.
  if (!hud->enabled) return true;
  const std::string overlay = overlay_name();
  auto press_close = [&] { hud->button_handler({{"name", "button_close"}}); };
  // Tests for a prefix: rfind from position 0 matches only at the start of the name. A hospital
  // overlay without a handler of its own falls through to the ordinary rules.
  if (overlay.rfind("hospital_", 0) == 0) {
    auto* sm = game::globals().composer;
    if (auto* scene = dynamic_cast<GameScene*>(sm->overlay()); scene && scene->onBackButtonPressed) {
      scene->onBackButtonPressed();
      return true;
    }
  }
  if (overlay == "wheel_of_fortune" || overlay == "scene_settings") {
    press_close();
    return true;
  }
  if (leave_to_scene) return false;
  press_close();
  return true;
}

void enable_interface(bool on) {
  if (auto& hud = state().hud) hud->enable(on);
}

// ---- bars, counters and level ----

std::optional<double> set_status(const std::string& need, double value, bool no_trans) {
  auto& hud = state().hud;
  if (!hud) return std::nullopt;
  // The value returned comes from the status menu, or is the given one when no menu exists; only a
  // missing HUD gives an empty result.
  return hud->set_need(need, value, no_trans);
}

void set_coins(double amount) {
  if (auto& hud = state().hud) hud->set_currency("coins_display", amount);
}

void set_diamonds(double amount) {
  if (auto& hud = state().hud) hud->set_currency("diamonds_display", amount);
}

void set_level(std::optional<double> level, std::optional<double> progress, bool no_trans) {
  if (auto& hud = state().hud) hud->set_level_bar(level, progress, no_trans);
}

// Copies the saved stats to the widgets. With no HUD or no stats table yet it changes nothing, so
// it may be called early.
void update(bool no_trans) {
  if (!state().hud) return;
  const Json& data = lib_stats::state().data;
  if (!data.is_object() || !data.contains("stats") || !data["stats"].is_object()) return;
  const Json& stats = data["stats"];
  // Without animation set_level_bar adopts the level outright; an animated update would only move
  // the progress and leave the old level number standing for the friend's home.
  if (lib_stats::state().friend_mode) no_trans = true;
  // A missing or non-numeric stat gives no value, and its widget then keeps what it shows instead
  // of dropping to zero.
  auto number = [&](const char* key) -> std::optional<double> {
    if (stats.contains(key) && stats[key].is_number()) return stats[key].get<double>();
    return std::nullopt;
  };
  for (const char* need : {"food", "health", "sleep", "fun"})
    if (auto v = number(need)) set_status(need, *v, no_trans);
  if (auto v = number("coins")) set_coins(*v);
  if (auto v = number("diamonds")) set_diamonds(*v);
  auto level = number("level"), progress = number("progress");
  if (level || progress) set_level(level, progress, no_trans);
}

void update_price_button(const Json& params, std::function<void(bool used)> room_callback) {
  auto& hud = state().hud;
  if (!hud) return;
  // The button must exist before update_price, which otherwise only stores the parameters and
  // draws nothing.
  hud->show_price_button();
  // An update without a callback keeps the earlier one, so price changes can be sent alone.
  // destroy_edit_buttons is what clears it.
  if (room_callback) hud->price_room_callback = std::move(room_callback);
  hud->update_price(params);
}

void show_settings(bool on) {
  if (auto& hud = state().hud) hud->show_settings(on);
}

void show_achievements(bool on) {
  if (auto& hud = state().hud) hud->show_achievements(on);
}

// ---- the rewarded-video protocol ----

bool can_show_video(const std::string& placement, bool check_only) {
  auto& g = game::globals();
  if (!utils::is_true(g.session, "show_video") || !g.lib_ads) return false;
  // Both the session switch and the ad service must be there before either readiness question is
  // put; check_only chooses which of the two is asked.
  return check_only ? g.lib_ads->check_is_video_ready(placement) : g.lib_ads->is_video_ready(placement);
}

// True means that the video was started, not that it was watched. The reward runs later, and only
// for a playback_ended event with success set to true.
bool offer_rewarded_video(const std::string& placement, std::function<void()> reward,
                          const std::shared_ptr<lib_object::LibObject>& owner) {
  State& s = state();
  if (!s.hud) return false;
  if (!can_show_video(placement)) {
    // Two calls on purpose: the first opens the dialog, the second switches it to its error state,
    // so the player sees why nothing plays.
    s.hud->show_watch_video_dialog("true", nullptr, 0, "", "coins");
    s.hud->show_watch_video_dialog("set_error");
    return false;
  }
  // Each offer has its own number, so an old owner cannot cancel a newer offer. If owner A made
  // offer 1 and offer 2 has since replaced it, the destruction of A finds id 2 and leaves it
  // alone.
  const std::uint64_t id = ++s.video_offers;
  s.hud->video_callback.clear();
  s.hud->video_callback.id = id;
  s.hud->video_callback.fn = [reward](const Json& e) {
    if (utils::text_field(e, "action") == "playback_ended" && e.contains("success") && e["success"] == true && reward)
      reward();
  };
  if (owner) {
    owner->data["interface_video_callback"] = id;
    // The owner's existing handler is kept and called first, so several offers by one owner form a
    // chain.
    auto previous = owner->on_destroy;
    // Held weakly because the handler is stored inside the owner; a shared pointer here would keep
    // the owner alive through itself.
    std::weak_ptr<lib_object::LibObject> weak = owner;
    owner->on_destroy = [previous, weak, id] {
      if (previous) previous();
      auto& hud = state().hud;
      // Only a callback that is still waiting and still belongs to this offer is dropped, so a
      // reward cannot run for an object that no longer exists.
      if (hud && hud->video_callback.id == id && hud->video_callback.fn) {
        hud->video_callback.clear();
        hud->video_callback.on_destroy_nil = true;
      }
      if (auto o = weak.lock()) o->data.erase("interface_video_callback");
    };
  }
  // Last on purpose: the callback is already in place should the result arrive before show_video
  // returns.
  game::globals().lib_ads->show_video(placement);
  return true;
}

// ---- the HUD object ----

namespace {
// Every layer name that create() and the other methods look up with layers.at must appear here,
// because at() throws on an unknown key.
const char* const k_layers[] = {"shop_bg", "edit_buttons", "next_prev", "status",       "other",
                                "shop",    "shop_menu",    "home_menu", "visit_friend", "currency"};
}  // namespace

Interface::Interface() { name = "main_interface"; }

namespace {
// The layers of the HUD's top row, which moves down under a banner at the top of the screen
// (the room arrows and the furniture sticks stay where they are).
const char* const k_top_row_layers[] = {"shop_bg", "status", "other", "shop", "shop_menu", "home_menu", "visit_friend", "currency"};

// How far the top row must stand lower for the banner now on screen, its top (where it stands
// without a banner, `applied` units higher than now) 2 units below the banner's lower edge;
// 0 without a banner at the top.
double banner_clearance(Interface& hud, double applied) {
  auto& g = game::globals();
  if (!g.lib_ads) return 0;
  const auto strip = g.lib_ads->banner_strip();
  if (!strip || strip->at_bottom) return 0;
  // Starting from the visible top means that the row always clears the banner measured from the
  // screen edge, even if its highest widget stands a little lower.
  double rest_top = lib_overlay::visible_area().top;
  for (const char* l : k_top_row_layers) {
    auto it = hud.layers.find(l);
    if (it == hud.layers.end() || !it->second->is_visible) continue;
    const auto b = it->second->content_bounds();
    // An empty layer has no height and would otherwise distort the minimum. Subtracting the
    // applied shift gives the resting place: with a banner edge at 50 and a resting top of 0 the
    // answer is 52, and on the next check a row now at 52 less 52 gives 0 and again 52, so the row
    // does not creep.
    if (b.y_max > b.y_min) rest_top = std::min(rest_top, b.y_min - applied);
  }
  return std::max(0.0, strip->bottom + 2 - rest_top);
}

// Keeps the top row clear of the banner, checked ten times a second.
void follow_banner(Interface& hud) {
  std::weak_ptr<Node> weak = hud.weak_from_this();
  auto move = [weak](const engine::TimerEvent&) {
    auto hud = std::static_pointer_cast<Interface>(weak.lock());
    if (!hud || hud->destroyed()) return;
    // The shift now in force is kept in the HUD's data. It must always match what was added to the
    // layers, because the next move is computed from it.
    const double now = hud->data.value("banner_clearance", 0.0);
    // Nothing to weigh while no banner stands at the top and the row is in its place.
    const auto& ads = game::globals().lib_ads;
    const auto strip = ads ? ads->banner_strip() : std::optional<game::AdFacade::BannerStrip>();
    if (now == 0 && (!strip || strip->at_bottom)) return;
    const double want = banner_clearance(*hud, now);
    if (want == now) return;
    // Moves by the difference only: from 0 to 52 adds 52, and when the banner goes away 0 less 52
    // brings the row back. Hidden layers move too, so they are in place when shown.
    for (const char* l : k_top_row_layers)
      if (auto it = hud->layers.find(l); it != hud->layers.end()) it->second->y += want - now;
    hud->data["banner_clearance"] = want;
  };
  // Run once straight away, so the row does not stand under a banner for the first tenth of a
  // second.
  move(engine::TimerEvent{});
  hud.timers.set("banner_clearance", lib_object::timers().after(100, move, 0));
}
}  // namespace

// Creates a picture button, files it under its key and sends its taps to button_handler with the
// target. The HUD must already be owned by a shared_ptr and the layer must exist.
NodePtr Interface::add_button(const std::string& key, const std::string& layer, const std::string& image, double w,
                              double h, double bx, double by, Json target) {
  auto button = new_image({{"image", "images/interface/" + image}, {"width", w}, {"height", h}, {"x", bx}, {"y", by}},
                          layers.at(layer).get());
  button->name = key;
  target["callback_bounce"] = true;
  button->props["target"] = target;
  // Both are weak: the button owns the listener, so a shared pointer to itself would never be
  // released, and the HUD may go before the button does.
  std::weak_ptr<Node> weak = button, self = weak_from_this();
  button->add_touch_listener([weak, self](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::ended) return true;
    auto b = weak.lock();
    auto hud = std::static_pointer_cast<Interface>(self.lock());
    // The target is read at tap time and not captured, so show_shop_menu and
    // apply_shop_button_kind can change what the button does by editing props.
    if (b && hud && !hud->destroyed()) hud->button_handler(b->props["target"], b);
    return true;
  });
  items[key] = button;
  return button;
}

// The one place that fixes where a room arrow stands; create() derives the buttons from it. With a
// visible area from 0 to 320 in height, left edge 0 and no inset, the left arrow is centred at 25,
// 295 and its box spans 7 to 43 by 277 to 313.
engine::display::Node::Bounds room_arrow_box(bool left) {
  const auto v = lib_overlay::visible_area();
  const double inset = std::max(game::globals().device.inset_left, game::globals().device.inset_right);
  // The larger of the two side insets counts for both sides, keeping the layout symmetrical, and
  // only when the view is wider than 480; otherwise the margin is 10.
  const double margin = inset > 10 && v.width() > 480 ? inset : 10;
  constexpr double size = 36;
  const double x = left ? v.left + 15 + margin : v.right - 15 - margin, y = v.bottom - 25;
  return {x - size / 2, y - size / 2, x + size / 2, y + size / 2};
}

// Builds the layers first, then the buttons, then the widgets, and last the checks and timers that
// need them all. It is meant to run once for each HUD.
void Interface::create() {
  for (const char* l : k_layers) add_layer(l)->name = l;
  for (const char* hidden : {"shop_bg", "shop", "home_menu", "visit_friend"}) show_layer(hidden, false);
  // The HUD keeps to the edges of what the player sees, whatever the window's shape.
  const auto visible = lib_overlay::visible_area();
  const double left = visible.left;
  const double top = visible.top;
  const double width = visible.width();
  const double right = visible.right;
  const double inset = std::max(game::globals().device.inset_left, game::globals().device.inset_right);
  const double margin = inset > 10 && width > 480 ? inset : 10;
  const double row_y = top + 25;

  for (const bool at_left : {false, true}) {
    const auto box = room_arrow_box(at_left);
    const char* key = at_left ? "button_prev" : "button_next";
    add_button(key, "next_prev", "ui_arrow.png", box.x_max - box.x_min, box.y_max - box.y_min, (box.x_min + box.x_max) / 2,
               (box.y_min + box.y_max) / 2, {{"name", key}});
  }
  auto prev = items.at("button_prev");
  // The same arrow picture mirrored; bounce_button looks at the sign of this scale so that the
  // arrow does not flip round while it bounces.
  prev->x_scale = -1;

  auto strip = new_image({{"image", "images/interface/ui_status_bg_main.png"}, {"width", width}, {"height", 55},
                          {"x", left + width / 2}, {"y", top + 27.5}},
                         layers.at("status").get());
  strip->name = "status_bg";
  strip->set_blend("multiply");
  items["status_bg"] = strip;

  add_button("button_close", "home_menu", "ui_button_home.png", 35, 35, left + 15 + margin, row_y,
             {{"name", "button_close"}});

  // The menu buttons: in the horizontal layout the top row from the right, 33 apart; in the
  // vertical one a column at the right edge, with the games button beside the level badge.
  struct Slot {
    const char *key, *image;
    Json target;
  };
  const std::vector<Slot> row = {{"button_shop", "ui_shop.png", {{"name", "button_buy"}, {"which", "furniture"}}},
                                 {"button_settings", "ui_r_settings.png", {{"name", "button_settings"}}},
                                 {"button_challenge", "ui_r_mail.png", {{"name", "button_challenge"}}},
                                 {"button_friend", "ui_r_friend.png", {{"name", "button_friend"}}},
                                 {"button_world", "ui_r_world.png", {{"name", "button_world"}}},
                                 {"button_games", "ui_r_games.png", {{"name", "button_games"}}},
                                 {"button_wheel", "ui_r_wheel.png", {{"name", "button_wheel"}}}};
  const Json& settings_table = game::globals().zerilo_settings;
  const bool crosspromo = settings::flag(settings_table, "show_crosspromo_button");
  const bool vertical = utils::text_field(settings_table, "ui_direction") == "vertical";
  // Below 510 units the cross-promotion button does not fit beside the full row, so the friend
  // button is left out.
  const bool narrow = crosspromo && width < 510;
  std::map<std::string, std::pair<double, double>> at;  // button key -> its place
  if (vertical) {
    double by = row_y + 36;
    // Places exist only for the buttons named here, and the loop below skips the rest, so the
    // vertical layout has no challenge or friend button.
    for (const char* key : {"button_shop", "button_settings", "button_world", "button_crosspromo", "button_wheel"}) {
      at[key] = {right - 15 - margin, by};
      by += 33;
    }
  } else {
    // Worked through for a 480 wide view with cross-promotion on: shop 390, settings 357,
    // challenge 324, no friend, world 291, games 258, wheel 225, and cross-promotion at 192 less
    // 11, which is 181.
    double bx = right - 90;
    for (const Slot& slot : row) {
      const std::string key = slot.key;
      if (key == "button_friend" && narrow) continue;  // the others take its slot
      at[key] = {bx, row_y};
      bx -= 33;
    }
    at["button_crosspromo"] = {bx - 11, row_y};  // 11 further left than the row's step
  }
  for (const Slot& slot : row) {
    const std::string key = slot.key;
    if (vertical && key == "button_games") continue;  // placed beside the level badge below
    auto it = at.find(key);
    if (it == at.end()) continue;
    const auto [bx, by] = it->second;
    add_button(key, key == "button_shop" && !vertical ? "shop_menu" : "other", slot.image, 30, 30, bx, by, slot.target);
    if (key == "button_world") {
      // Shares its spot with the world button. check_world_button shows one of the two, so it
      // starts hidden here.
      auto home = add_button("button_world_home", "other", "ui_button_home.png", 30, 30, bx, by,
                             {{"name", "status_button"}, {"scene_name", "home_kitchen"}});
      home->is_visible = false;
    }
  }
  const auto& cp_settings = settings_table;
  // Only an explicit false turns the icon off; a missing key leaves it on. The place worked out
  // above stays reserved either way.
  if (crosspromo && !(cp_settings.contains("show_crosspromo_icon") && cp_settings["show_crosspromo_icon"] == false)) {
    auto promo = lib_crosspromo_icon::new_crosspromo_button();
    promo->x = at["button_crosspromo"].first;
    promo->y = at["button_crosspromo"].second;
    layers.at("other")->insert(promo);
    items["button_crosspromo"] = promo;
  }

  auto roof = new_image({{"image", "images/interface/shop_menu/new_ui_store_bg.png"}, {"width", 704}, {"height", 54},
                         {"x", left + width / 2}, {"y", top + 27}},
                        layers.at("shop_bg").get());
  roof->name = "bg_roof";
  items["bg_roof"] = roof;
  // Must come before the vertical branch, which reads the level badge's position to place the
  // games button.
  place_widgets(*this);
  if (vertical) {
    // The games button stands 33 to the right of the level badge.
    const auto level = items.find("level");
    const double lx = level == items.end() ? left + margin + 15 : level->second->x;
    const double ly = level == items.end() ? row_y : level->second->y;
    add_button("button_games", "other", "ui_r_games.png", 30, 30, lx + 33, ly, {{"name", "button_games"}});
  }

  if (game::globals().rt && !vertical) {
    // 35 in from the right edge, just under the coins counter: 115 below the row, at the
    // widths a desktop window has, it stood over the bathroom's shampoo bottles.
    auto coins = new_overlay_rewarded_coins_button();
    coins->x = right - 35;
    coins->y = row_y + 45;
    layers.at("other")->insert(coins);
    items["rewarded_coins"] = coins;
  }
  // The wheel of fortune's button, looked at again every second: the free spin comes due, the
  // time for a second spin runs out.
  check_wheel_button();
  std::weak_ptr<Interface> self_wheel = std::static_pointer_cast<Interface>(shared_from_this());
  timers.set("wheel_button", lib_object::timers().after(1000, [self_wheel](const engine::TimerEvent&) {
    if (auto hud = self_wheel.lock(); hud && !hud->destroyed()) hud->check_wheel_button();
  }, 0));
  enable(true);
  challenge_exclamation();
  check_world_button();
  follow_banner(*this);
  follow_window_sizes();
}

// Brings the mark in line with the challenge and may be called as often as needed: an open
// challenge gets one mark, a completed or absent one removes it. Nothing happens in a layout
// without the challenge button.
void Interface::challenge_exclamation() {
  auto button = items.find("button_challenge");
  if (button == items.end()) return;
  const Json& c = lib_daily_challenge::get_challenge();
  const bool open = c.contains("is_completed") && c["is_completed"] == false;
  if (!open) return destroy_item("challenge_exclamation");
  if (items.count("challenge_exclamation")) return;
  // The mark sits 10 right of and 10 above the button's centre, so a button at 324, 25 gets it at
  // 334, 15.
  auto mark = new_image({{"image", "images/interface/ui_exclamation.png"}, {"width", 15}, {"height", 15},
                         {"x", button->second->x + 10}, {"y", button->second->y - 10}},
                        layers.at("other").get());
  mark->name = "challenge_exclamation";
  items["challenge_exclamation"] = mark;
}

void Interface::show_shop_menu(bool on) {
  shop_menu_open = on;
  auto shop = items.find("button_shop");
  // The shop button becomes the menu's closing button while it is open, so a second tap on it
  // closes the menu.
  if (shop != items.end()) shop->second->props["target"]["name"] = on ? "button_close" : "button_buy";
  if (!on) return destroy_item("shop_menu");
  if (!items.count("shop_menu")) {
    std::weak_ptr<Interface> self = std::static_pointer_cast<Interface>(shared_from_this());
    auto bar = new_shop_menu([self](const TapEvent& e) {
      if (auto hud = self.lock(); hud && !hud->destroyed()) hud->button_handler(e.target, e.object);
    });
    bar->y = shop != items.end() ? shop->second->y : lib_overlay::visible_area().top + 25;
    // Put at index 0, ahead of the shop button that shares this layer in the horizontal layout.
    layers.at("shop_menu")->insert(0, bar);
    items["shop_menu"] = bar;
  }
  set_breadcrumbs({{"action", "remove"}, {"menu", "main_menu"}, {"button", "button_shop"}, {"refresh", true}});
}

void Interface::hide_shop_buttons(const engine::display::Node* within) {
  shop_buttons_hidden = true;
  hide_store_buttons(*this, within);
}

void Interface::check_wheel_button() {
  auto button = items.find("button_wheel");
  if (button == items.end() || !button->second) return;
  // The tutorial is tested first, so the wheel is not even asked about while it runs.
  button->second->is_visible = !lib_stats::state().tutorial_mode && check_wheel_of_fortune().enabled;
}

void Interface::check_world_button() {
  auto home = items.find("button_world_home");
  if (home == items.end()) return;
  const bool land = fields().current_scene == "home_tolvyland";
  home->second->is_visible = land;
  if (auto world = items.find("button_world"); world != items.end()) world->second->is_visible = !land;
}

void Interface::destroy_edit_buttons(bool keep_mode) {
  // Keys are gathered first and destroyed afterwards, because destroying an item inside the loop
  // would change the map being walked.
  std::vector<std::string> sticks;
  for (auto& [key, item] : items)
    if (item && (item->name == "button_edit" ||
                 (item->props.is_object() && utils::text_field(item->props.value("target", Json()), "name") == "button_edit")))
      sticks.push_back(key);
  for (const auto& key : sticks) destroy_item(key);
  destroy_item("price_button");
  price_params = Json();
  price_room_callback = nullptr;
  // With keep_mode only the sticks and the price go, and the player stays in edit mode.
  if (keep_mode) return;
  Fields& f = fields();
  f.edit_mode = false;
  auto& banner = game::globals().utils.check_show_banner;
  // The banner check for leaving edit mode is skipped when a full-screen ad is about to be shown
  // on the way out of the shop.
  if (!f.will_show_exit_shop_interstitial && banner) banner("edit_mode", "off");
}

void Interface::show_price_button() {
  if (items.count("price_button")) return;
  auto close = items.find("button_close");
  // Stands 34 to the right of the close button's centre, so 59 for a button at 25. The fixed 60
  // and 25 serve only when there is no close button.
  const double bx = close == items.end() ? 60 : close->second->x + 16.5 + 17.5;
  const double by = close == items.end() ? 25 : close->second->y;
  std::weak_ptr<Interface> self = std::static_pointer_cast<Interface>(shared_from_this());
  auto row = new_price_button([self](const TapEvent& e) {
    if (auto hud = self.lock(); hud && !hud->destroyed()) hud->button_handler(e.target, e.object);
  });
  row->name = "price_button";
  mark_spending(*row->buy_item_button, Spender::furniture_price);
  row->x = bx;
  row->y = by;
  layers.at("shop")->insert(row);
  items["price_button"] = row;
}

// The update lands on the shown price button: the editor's, or the open edit stick's.
void Interface::update_price(const Json& params) {
  // Stored even when no price button is on screen, so the parameters are known regardless of what
  // is drawn.
  price_params = params;
  auto it = items.find("price_button");
  if (it == items.end()) return;
  auto row = std::dynamic_pointer_cast<PriceButton>(it->second);
  if (!row) return;
  row->update(params);
  // The row marks a variant above the level as a diamond unlock; the router reads that.
  if (row->params.is_object()) price_params = row->params;
}

// Records the value under "shown" before looking for the menu, so the record is right even when no
// status menu exists.
std::optional<double> Interface::set_need(const std::string& need, double value, bool no_trans) {
  data["shown"][need] = value;
  auto it = items.find("status");
  auto menu = it == items.end() ? nullptr : std::dynamic_pointer_cast<StatusMenu>(it->second);
  if (!menu) return value;
  return menu->set({{"what", need}, {"value", value}, {"no_trans", no_trans}});
}

void Interface::set_currency(const std::string& key, double amount) {
  data["shown"][key] = amount;
  auto it = items.find(key);
  if (it == items.end()) return;
  if (auto bar = std::dynamic_pointer_cast<CurrencyDisplay>(it->second)) bar->set_value(amount);
}

// Without animation the level is adopted silently; animated updates only run the progress
// (the store's level change pays the reward, once).
void Interface::set_level_bar(std::optional<double> level, std::optional<double> progress, bool no_trans) {
  // An animated update does not record a level, because the displayed number has not changed yet
  // at that point.
  if (level && no_trans) data["shown"]["level"] = *level;
  if (progress) data["shown"]["progress"] = *progress;
  auto it = items.find("level");
  auto bar = it == items.end() ? nullptr : std::dynamic_pointer_cast<LevelBar>(it->second);
  if (!bar) return;
  if (no_trans) {
    if (level) bar->set_level(static_cast<int>(*level), true);
    bar->set_progress(progress, true);
  } else {
    bar->set_progress(progress);
  }
}

// Silences the running music within 100 ms and brings it back after delay_ms over 750 ms. It does
// nothing if music is off or no music channel is playing, so it never starts a track.
void Interface::fade_bg_music(double delay_ms) {
  auto& g = game::globals();
  if (!utils::is_true(g.session, "music") || !g.sounds || !sounds::audio()) return;
  const int channel = g.sounds->channels.bgMusic;
  if (channel <= 0 || !sounds::audio()->is_active(channel)) return;
  sounds::audio()->fade_to(channel, 0, 100);
  // A repeated call drops the pending return, so the silence lasts for the latest delay and the
  // music does not come back halfway.
  cancel_timer("fade_bg_music_timer");
  timers.set("fade_bg_music_timer", lib_object::timers().after(delay_ms, guard([channel](const engine::TimerEvent&) {
                                                                // The volume is read when the timer fires, so a
                                                                // change made during the silence is respected.
                                                                // Without a usable number it returns to 0.5.
                                                                const Json& s = game::globals().session;
                                                                double v = 0.5;
                                                                if (s.contains("music_volume") && s["music_volume"].is_number())
                                                                  v = s["music_volume"].get<double>();
                                                                else if (s.contains("music_volume"))
                                                                  LOG.always("session music_volume is not a number; read as absent");
                                                                if (auto* a = sounds::audio()) a->fade_to(channel, v, 750);
                                                              })));
}

// ---- helpers ----

NodePtr new_image(const Json& definition, engine::display::Group* parent) {
  return lib_object::add_image(definition, parent).object;
}

void set_image_mask(const NodePtr& object, const std::string& path, std::optional<double> mask_x) {
  if (!object) return;
  // The old mask is cleared first, so the new one does not inherit its scale or position.
  object->set_mask("");
  const bool hd = game::globals().suffix == "-hd";
  object->set_mask(path + (hd ? "-hd.png" : ".png"));
  // The -hd file is drawn at half scale to cover the same area as the plain one. The factor is
  // also stored in props as original_scale, even if no mask was set.
  const double scale = hd ? 0.5 : 1;
  if (object->mask) {
    object->mask->x_scale = object->mask->y_scale = scale;
    if (mask_x) object->mask->x = *mask_x;
  }
  object->props["original_scale"] = scale;
}

// Groups by threes counted from the right: "-1234567" becomes "-1 234 567". The sign is set aside
// first so it does not count as a digit, and an empty text stays empty.
std::string group_digits(const std::string& digits) {
  std::string sign, body = digits;
  if (!body.empty() && body[0] == '-') {
    sign = "-";
    body.erase(0, 1);
  }
  std::string out;
  const std::size_t n = body.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ' ';
    out += body[i];
  }
  return sign + out;
}

// Shrinks and never enlarges, judged by the width at the present scale: 200 wide at scale 1 with a
// limit of 100 ends at 0.5, while the same object at 0.4 is left alone. Height follows to keep the
// proportions.
void fit_width(const NodePtr& object, double max_width) {
  if (!object) return;
  const double w = object->width() * std::abs(object->x_scale);
  if (w > max_width && w > 0) object->x_scale = object->y_scale = max_width / object->width();
}

// Takes the tighter of the two limits: 200 by 50 into 100 by 20 gives 0.5 and 0.4, so 0.4. It
// measures the unscaled size, and an object that already fits keeps whatever scale it has.
void fit_size(const NodePtr& object, double max_width, std::optional<double> max_height) {
  if (!object) return;
  double s = 1;
  if (object->width() > 0) s = std::min(s, max_width / object->width());
  if (max_height && object->height() > 0) s = std::min(s, *max_height / object->height());
  if (s != 1) object->x_scale = object->y_scale = s;
}

void bounce_button(const NodePtr& object, std::function<void()> callback) {
  // Without an object there is no bounce, and the callback is not called either.
  if (!object) return;
  sounds::play_sound("button_sound");
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {0.9, 1.1, 1};
  p.times = {80, 70, 60};
  // Carries a mirrored button's sign into the animation, as for the previous-room arrow, whose
  // x_scale is -1.
  p.flipped = object->x_scale < 0 ? -1 : 1;
  p.callback = std::move(callback);
  ui_effects::bounce(object, p);
}

}  // namespace game::home_lib_interface
