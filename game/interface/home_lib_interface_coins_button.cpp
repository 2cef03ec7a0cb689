// The HUD's free-coins video button: its offer, its shine and sparkles, and the reward it pays.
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
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {

using namespace detail;

// ---- the free-coins video button ----

std::shared_ptr<RewardedCoinsButton> new_overlay_rewarded_coins_button() {
  // create runs after make_shared, not in a constructor, because its listener needs
  // weak_from_this, which is empty until a shared pointer owns the button.
  auto b = std::make_shared<RewardedCoinsButton>();
  b->name = "rewarded_coins";
  b->create();
  return b;
}

void RewardedCoinsButton::create() {
  const std::string dir = "images/interface/videos/";
  auto shine = new_image({{"image", dir + "free_coins_shine.png"}, {"width", 58.5}, {"height", 58.5}, {"alpha", 0.5}}, this);
  shine->name = "back_shine";
  shine->set_blend("add");
  items["back_shine"] = shine;
  auto button = new_image({{"image", dir + "free_coins_button.png"}, {"width", 46}, {"height", 41}}, this);
  button->name = "button";
  items["button"] = button;
  const double at[5][2] = {{9, 7.5}, {-5, -5.5}, {2, -10.5}, {4.5, -6}, {-7, -10.5}};
  // The five sparkles begin fully transparent; sparkle lights them one at a time, finding them by
  // the names shine_coins_1 to shine_coins_5.
  for (int i = 0; i < 5; ++i) {
    auto s = new_image({{"image", dir + "free_coins_blink.png"}, {"width", 9}, {"height", 10}, {"x", at[i][0]}, {"y", at[i][1]}, {"alpha", 0}},
                       this);
    s->name = "shine_coins_" + std::to_string(i + 1);
    s->set_blend("add");
    items[s->name] = s;
  }
  std::weak_ptr<Node> self = weak_from_this();
  add_touch_listener([self](const engine::TouchEvent& e) {
    auto b = std::static_pointer_cast<RewardedCoinsButton>(self.lock());
    if (!b) return false;
    if (e.phase == engine::TouchPhase::began) {
      // Focus keeps this finger's later events coming here even when it slides off; the bounds
      // check at the end then decides whether it counts as a press.
      b->set_focus(e.id);
    } else if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
      b->release_focus(e.id);
      if (is_within_bounds(b, {{"x", e.x}, {"y", e.y}})) b->press();
    }
    return true;
  });
  // The bus outlives the button and the callback holds a bare this, so the listener must be
  // removed in on_destroy.
  listener_ = game::globals().rt->bus().add("rewarded_video_event", guard([this](Json& e) { rewarded_video_event(e); }));
  // An earlier on_destroy handler is kept and runs first, rather than being replaced.
  auto previous = on_destroy;
  on_destroy = [this, previous] {
    if (previous) previous();
    game::globals().rt->bus().remove(listener_);
    listener_ = 0;
  };
  // Sets the first visibility: without this call the button would wait for the next video event.
  rewarded_video_event({{"action", "preload"}});
}

// The offer needs three things: no tutorial running, a scene that does not forbid it through
// disable_ui_rv, and a video ready for "shop_video".
bool RewardedCoinsButton::may_show() const {
  auto* sm = game::globals().composer;
  auto* scene = sm ? dynamic_cast<GameScene*>(sm->current()) : nullptr;
  return !lib_stats::state().tutorial_mode && !(scene && scene->disable_ui_rv) && can_show_video("shop_video", true);
}

// Brings the button in line with may_show after a video has loaded or ended; other actions are
// ignored. It pops in only when it goes from hidden to shown, so repeated events do not replay the
// entrance.
void RewardedCoinsButton::rewarded_video_event(const Json& e) {
  const std::string action = utils::text_field(e, "action");
  if (action != "preload" && action != "playback_ended") return;
  const bool may = may_show();
  if (may && !is_visible && !keep_hidden) {
    // Starts at a tenth of its size and bounces to full in 400 ms. The shine and the sparkles wait
    // for the end of that.
    x_scale = y_scale = 0.1;
    cancel_transition("pop_in");
    engine::tween::Params p(400, "outBounce");
    p.on_complete = guard([this] { animate(true); });
    transitions.set("pop_in", lib_object::tweens().to(shared_from_this(), {{"xScale", 1}, {"yScale", 1}}, p));
  } else if (!may) {
    animate(false);
  }
  // keep_hidden wins over a ready video.
  is_visible = keep_hidden ? false : may;
}

// Both loops are cancelled before a restart, or each call would add another loop on top of the
// running one.
void RewardedCoinsButton::animate(bool on) {
  cancel_transition("shine");
  cancel_timer("sparkle");
  animating_ = on;
  if (!on) return;
  // A cancelled shine stops wherever it was, so its alpha is reset before the next breath.
  items["back_shine"]->alpha = 0.5;
  shine(true);
  sparkle(500);
}

// The shine breathes for ever: to 0.9 and alpha 0.2, and back, 2500 ms each way.
void RewardedCoinsButton::shine(bool out) {
  engine::tween::Params p(2500);
  // Each end starts the opposite half. The tween always sits in the same slot, which lets animate
  // stop the loop at any point.
  p.on_complete = guard([this, out] { shine(!out); });
  const double scale = out ? 0.9 : 1, alpha = out ? 0.2 : 0.5;
  transitions.set("shine", lib_object::tweens().to(items["back_shine"], {{"xScale", scale}, {"yScale", scale}, {"alpha", alpha}}, p));
}

// One sparkle (never the last one again), then the next after 600 to 1000 ms.
void RewardedCoinsButton::sparkle(double delay) {
  // The wait sits in one named timer that renews itself, so cancelling it ends the chain. The
  // fades already started are not in that slot and play out.
  timers.set("sparkle", lib_object::timers().after(delay, guard([this](const engine::TimerEvent&) {
    last_shine_id = static_cast<int>(utils::different_random(5, last_shine_id));
    auto s = items["shine_coins_" + std::to_string(last_shine_id)];
    s->x_scale = s->y_scale = 0.5;
    engine::tween::Params grow(500);
    std::weak_ptr<Node> ws = s;
    // Growing takes 500 ms and fading 1000 ms, longer than the wait for the next sparkle, so
    // neighbouring sparkles overlap.
    grow.on_complete = [ws] {
      if (auto sp = ws.lock()) lib_object::tweens().to(sp, {{"alpha", 0}, {"xScale", 0.8}, {"yScale", 0.8}}, engine::tween::Params(1000));
    };
    lib_object::tweens().to(s, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, grow);
    sparkle(100.0 * double(game::globals().rt->random()(6, 10)));
  })));
}

// Opens the video dialog for the coins reward. If no video can be shown, the dialog still opens
// and is then switched to its error state, so the tap always gets an answer.
void RewardedCoinsButton::press() {
  bounce_button(items["button"]);
  auto hud = main_interface();
  if (!hud) return;
  std::weak_ptr<Node> self = weak_from_this();
  const double amount = constants::num("iap_shop_video_reward", 25);
  hud->show_watch_video_dialog(
      "true",
      [self](const std::string& state, bool refresh) {
        // The dialog may outlast this button, for instance after a change of room, so the callback
        // looks the button up and does nothing if it is gone.
        if (auto b = std::static_pointer_cast<RewardedCoinsButton>(self.lock())) b->popup_dialog_callback(state, refresh);
      },
      amount, "shop_video", "coins");
  if (!can_show_video("shop_video", true)) hud->show_watch_video_dialog("set_error");
}

// The dialog's answer. Coins are paid only for "give_reward"; refresh, whatever the state, checks
// again whether the button may stay.
void RewardedCoinsButton::popup_dialog_callback(const std::string& state, bool refresh) {
  if (state == "give_reward") {
    const double amount = constants::num("iap_shop_video_reward", 25);
    {
      // The inner block ends the Change before the event is logged and the session is saved.
      lib_stats::Change change;
      lib_stats::inc_stats_data("coins", amount, true);
    }
    utils::logEvent("rewarded_video", {{"rewarded_video_reward", "coins_button_" + utils::number_text(amount)}});
    auto& session = game::globals().session;
    // A session without the counter starts from 0, so the first video stores 1.
    const double shown = session.contains("shown_videos") && session["shown_videos"].is_number() ? session["shown_videos"].get<double>() : 0;
    session["shown_videos"] = shown + 1;
    utils::saveSession();
  }
  if (refresh) rewarded_video_event({{"action", "preload"}});
}

}  // namespace game::home_lib_interface
