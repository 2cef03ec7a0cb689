// The daily gift: a closed gift box that jumps now and then, a Collect button with the VIP
// badge and a row of figures. Collecting pays at once and saves, then the box bursts open,
// the rewards fly out, float, and fly to the top-right corner; the dialog closes by itself.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/containers.hpp"
#include "engine/display/shapes.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// Builds the daily gift dialog and runs it as a chain of named timers and tweens. The rewards are
// drawn by lot while the dialog is built, and the chosen ids serve both the figures shown and the
// payout, so the two agree. The button, the two touch surfaces and the "collect" action all lead
// to one collecting step, which a flag lets through once. That step pays first; opening, floating,
// flying to the corner and closing then follow on their own, and a second flag stops the floating
// when the flight begins.
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
const char* const VIP = "images/vip/";
const char* const GIFT = "images/vip/daily_reward/";


// Returns the id so that a caller can file it under a name in transitions and cancel it later.
// Calls that drop the id can be stopped only through the node, as fly_away does with
// cancel_target.
engine::tween::TweenId tween(const NodePtr& n, engine::tween::Props props, double ms, const std::string& easing = {}, double delay = 0,
                             std::function<void()> done = nullptr) {
  engine::tween::Params p(ms, easing);
  p.delay = delay;
  p.on_complete = std::move(done);
  return lib_object::tweens().to(n, std::move(props), p);
}

// Callers count on both ends being possible results. Without a runtime the result is lo, so the
// draws become fixed instead of failing.
long long random_int(long long lo, long long hi) {
  auto* rt = game::globals().rt;
  return rt ? rt->random()(lo, hi) : lo;
}

// Fisher-Yates from the back: each step swaps the last open place with one at or before it.
// Without a runtime the draw is 1 each time, so a, b, c becomes c, b, a and then b, c, a. An empty
// or one-element list is left alone.
template <class T>
void shuffle(std::vector<T>& v) {
  for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[std::size_t(random_int(1, (long long)i)) - 1]);
}
}  // namespace

// ---- VIP badge ----

VipSticker::VipSticker() {
  name = "vip_button_sticker";
  badge = new_image({{"image", std::string(VIP) + "vip_badge.png"}, {"width", 38}, {"height", 47}}, this);
  // Offsets of the five sparkles from the badge's origin. twinkle picks by index from the list
  // filled here, so a spot can be added or removed without changing it.
  const double spots[5][2] = {{-13, 9}, {-7, -10.5}, {13, -2.5}, {11, 7.5}, {-13, -1.5}};
  for (auto& s : spots) {
    auto sp = new_image({{"image", "images/interface/videos/free_coins_blink.png"}, {"width", 9}, {"height", 10}, {"x", s[0]}, {"y", s[1]}},
                        this);
    sp->blend = engine::display::BlendMode::add;
    // Sparkles start invisible and show up only when twinkle lights them.
    sp->alpha = 0;
    sp->name = "sparkle";
    sparkles.push_back(sp);
  }
}

void VipSticker::animate(bool on) {
  // Cancelling first keeps a second animate(true) from running two chains side by side. It also
  // ends the chain when switching off, since each twinkle is scheduled by the one before.
  cancel_timer("twinkle");
  if (!on) {
    for (auto& s : sparkles) tween(s, {{"alpha", 0}, {"xScale", 0.8}, {"yScale", 0.8}}, 250);
    return;
  }
  twinkle(500);
}

// Lights one sparkle after the given delay and then schedules itself again, so one call keeps the
// badge twinkling until the "twinkle" timer is cancelled.
void VipSticker::twinkle(double after) {
  timers.set("twinkle", lib_object::timers().after(after, guard([this](const engine::TimerEvent&) {
                                                     // One sparkle, never the one lit last time.
                                                     int pick = int(random_int(1, (long long)sparkles.size())) - 1;
                                                     // A repeat moves on to the next sparkle and wraps at
                                                     // the end: with five sparkles, picking 4 twice in a
                                                     // row gives (4 + 1) % 5 = 0.
                                                     if (pick == last_sparkle) pick = (pick + 1) % int(sparkles.size());
                                                     last_sparkle = pick;
                                                     lit.push_back(pick);
                                                     auto s = sparkles[std::size_t(pick)];
                                                     s->rotation = double(random_int(1, 360));
                                                     s->x_scale = s->y_scale = 0.5;
                                                     // Fades in for 500 ms and out for 1000 ms. The inner
                                                     // step holds the sparkle itself and not the badge,
                                                     // so it needs no guard.
                                                     tween(s, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, 500, {}, 0, [s] {
                                                       tween(s, {{"alpha", 0}, {"xScale", 0.8}, {"yScale", 0.8}}, 1000);
                                                     });
                                                     // The next one comes after 600 to 1000 ms, in steps
                                                     // of 100, so it starts while this one is still
                                                     // fading out.
                                                     twinkle(double(random_int(6, 10) * 100));
                                                   })));
}

std::shared_ptr<VipSticker> new_vip_button_sticker() { return std::make_shared<VipSticker>(); }

// ---- Collect button ----

CollectButton::CollectButton(std::function<void()> callback, const Json& options) : callback_(std::move(callback)) {
  name = "collect_button";
  const double w = 140, h = 34.39;
  // Both pictures have the same size and place; activate shows one and hides the other.
  up = new_image({{"image", std::string(VIP) + "ui_button_video_31.png"}, {"width", w}, {"height", h}}, this);
  down = new_image({{"image", std::string(VIP) + "ui_button_video_32.png"}, {"width", w}, {"height", h}}, this);
  down->is_visible = false;
  // The option is only a fallback: a size that comes with the translated text wins over it.
  const double size = field_number(options, "text_size", 18);
  const DialogText dt = dialog_text("intf_daily_rewards_collect");
  shadow = new_plain_text(dt.text, dt.size.value_or(size), {1, 1, 1, 1}, this);
  shadow->alpha = 0.65;
  shadow->y = 1;
  label = new_plain_text(dt.text, dt.size.value_or(size), dialog_style().color_dark, this);
  for (auto& t : {shadow, label}) {
    // Shifted left to leave room for the badge at x = 48. Shadow and label get the same limits so
    // that they stay on top of each other.
    t->x = -12;
    fit_size(t, 80, 18);
  }
  sticker = new_vip_button_sticker();
  sticker->x_scale = sticker->y_scale = 0.6;
  sticker->rotation = 45;
  sticker->x = 48;
  insert(sticker);
  sticker->animate(true);
  add_touch_listener([this](const engine::TouchEvent& e) { return touch(e); });
}

// Changes only the look and is_activated; the callback is not run from here. The dialog also calls
// it, to show the button pressed while a finger is on the touch area.
void CollectButton::activate(bool on) {
  is_activated = on;
  up->is_visible = !on;
  down->is_visible = on;
  x_scale = y_scale = on ? 0.98 : 1;
}

bool CollectButton::touch(const engine::TouchEvent& e) {
  // A disabled button returns false and so does not claim the touch; collect_gift disables it as
  // soon as the gift is taken.
  if (!is_enabled) return false;
  // track_press follows the finger and switches the look through activate. The callback runs only
  // when it reports Press::inside.
  if (track_press(*this, e, focused_, [this](bool on) { activate(on); }) == Press::inside && callback_) callback_();
  return true;
}

std::shared_ptr<CollectButton> new_collect_button(std::function<void()> callback, const Json& options) {
  return std::make_shared<CollectButton>(std::move(callback), options);
}

// ---- the dialog ----

DailyRewardDialog::DailyRewardDialog(const Options& o) : DialogBody("daily_reward_dialog", o) {}

namespace {
// The HUD's coins and diamonds keep their figures while the rewards fly to them.
void hold_counters(bool on) {
  // Does nothing without a HUD, and skips an entry that is missing or is not a CurrencyDisplay.
  // collect_gift turns the hold on; both the "counters" timer and destroy turn it off, so the
  // release can come twice.
  auto& hud = main_interface();
  if (!hud) return;
  for (const char* key : {"coins_display", "diamonds_display"})
    if (auto it = hud->items.find(key); it != hud->items.end())
      if (auto bar = std::dynamic_pointer_cast<CurrencyDisplay>(it->second)) bar->hold(on);
}
}  // namespace

// Releases the counters here too, because the dialog may go before the "counters" timer has fired.
// The listener id is set to 0 after removal, so a second call does not remove it again.
void DailyRewardDialog::destroy() {
  if (collected) hold_counters(false);
  if (app_listener_ && game::globals().rt) game::globals().rt->remove_app_listener(app_listener_);
  app_listener_ = 0;
  DialogBody::destroy();
}

void DailyRewardDialog::draw_title() {
  // The filled title is a text with its own picture, which the renderer draws again
  // whenever it is stale; only the count of redraws is kept.
  ++title_draws;
}

void DailyRewardDialog::hint() {
  // Sets its own timer again at the end, so the box jumps every 3000 ms until collect_gift cancels
  // "hint". The first jump comes 3000 ms after the dialog is made.
  timers.set("hint", lib_object::timers().after(3000, guard([this](const engine::TimerEvent&) {
                                                  sounds::play_sound("gift_lid_jump");
                                                  const double s = 1.25;
                                                  // Squashes the box to 1.375 by 1.125 for 100 ms,
                                                  // then lets it spring back to 1.25. Both stages use
                                                  // the name "hint_gift", so one cancel stops
                                                  // whichever is running.
                                                  transitions.set("hint_gift", tween(gift, {{"xScale", s * 1.1}, {"yScale", s * 0.9}}, 100, "outSine", 0, guard([this] {
                                                                                       transitions.set("hint_gift", tween(gift, {{"xScale", 1.25}, {"yScale", 1.25}}, 1000, "outElastic"));
                                                                                     })));
                                                  // The lid rises 30 units, from -36 to -66, in 100 ms
                                                  // and falls back in 150 ms.
                                                  transitions.set("hint_lid", tween(lid, {{"y", lid_y - 30}}, 100, "outSine", 0, guard([this] {
                                                                                      auto* sm = game::globals().composer;
                                                                                      // The landing sound is left out while the dialog is
                                                                                      // hidden or another overlay is open. Without a scene
                                                                                      // manager only visibility counts.
                                                                                      if (is_visible && (!sm || sm->overlay_name().empty()))
                                                                                        sounds::play_sound("gift_box_close");
                                                                                      transitions.set("hint_lid", tween(lid, {{"y", lid_y}}, 150, "inSine"));
                                                                                    })));
                                                  hint();
                                                })));
}

void DailyRewardDialog::collect_gift() {
  // Several controls lead here, so the flag is set before anything else happens; a second tap or
  // action returns at once and pays nothing.
  if (collected) return;
  collected = true;
  button->is_enabled = false;
  button->activate(false);
  sounds::play_sound("button_sound");
  // Stops the hint and puts box and lid back at rest. A jump cut off halfway would otherwise leave
  // the box squashed or the lid in the air when the drop begins.
  cancel_timer("hint");
  cancel_transition("hint_gift");
  cancel_transition("hint_lid");
  gift->x_scale = gift->y_scale = 1.25;
  lid->y = lid_y;
  // The day, the foods and the money are stored in one write, so a kill now neither loses
  // nor repeats the gift.
  const Json& amounts = dialog_def("daily_reward");
  // Must come before the amounts change, or the HUD could show the new figures before the rewards
  // reach it.
  hold_counters(true);
  {
    // The block around this object ends before the first tween starts, so the payout does not
    // depend on the animation running to its end.
    lib_stats::Change change;
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    for (int id : food_rewards) lib_stats::inc_food_qty(id, 1, true);
    // The fallbacks 200 and 10 are repeated in lay_out_figures; change them together, or the
    // dialog shows another amount than it pays.
    lib_stats::inc_stats_data("coins", field_number(amounts, "coins", 200), true);
    lib_stats::inc_stats_data("diamonds", field_number(amounts, "diamonds", 10), true);
  }
  // The box drops, opens and lets the rewards out.
  transitions.set("gift", tween(gift, {{"y", gift->y + 45}, {"x", gift->x + 2}, {"xScale", 0.75}, {"yScale", 0.75}}, 500, "inBack", 0,
                                guard([this] { open_gift(); })));
}

// Runs when the dropped box lands. From that moment the box bounces at once, the burst starts
// after 225 ms and the flight to the corner after 2600 ms.
void DailyRewardDialog::open_gift() {
  ui_effects::BounceParams b;
  b.name = "transition";
  // Ends at 0.75, the scale the drop finished with. The three steps take 315 ms, so the burst
  // begins while the box is still bouncing.
  b.scales = {0.65, 0.85, 0.75};
  b.times = {120, 105, 90};
  ui_effects::bounce(gift, b);
  sounds::play_sound("gift_open");
  timers.set("burst", lib_object::timers().after(225, guard([this](const engine::TimerEvent&) {
    tween(shine, {{"xScale", 1}, {"yScale", 1}}, 400, "outSine");
    // Three tweens on different properties of the lid, so each has its own easing. The shrinking
    // waits 200 ms and ends at 700 ms, after the lid has finished moving.
    tween(lid, {{"y", -80}, {"rotation", 60}}, 500, "outBack");
    tween(lid, {{"x", lid->x + 60}}, 500, "outSine");
    tween(lid, {{"xScale", 0.01}, {"yScale", 0.01}}, 500, "outSine", 200);
    timers.set("fly_out_sound", lib_object::timers().after(25, guard([](const engine::TimerEvent&) { sounds::play_sound("gift_fly_out"); })));
    // Shuffles indices instead of the rewards themselves, so they leave the box in random order
    // while the list keeps its own.
    std::vector<std::size_t> order(rewards.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    shuffle(order);
    for (std::size_t k = 0; k < order.size(); ++k) {
      Reward& r = rewards[order[k]];
      // Has to be set before the timer's lambda copies r, because the floating delay is worked out
      // from that copy.
      r.order = int(k + 1);
      // One reward leaves every 25 ms. With ten coins, five diamonds, a potion and five foods
      // there are 21, so the last starts at 525 ms.
      const double delay = 25.0 * double(k + 1);
      // Coins and diamonds carry no target scale and end at the x scale they were drawn with;
      // potions and foods grow to theirs.
      const double target = r.target_scale.value_or(r.node->x_scale);
      auto n = r.node;
      timers.set("out_" + std::to_string(k), lib_object::timers().after(delay, guard([this, n, target, r](const engine::TimerEvent&) {
        ui_effects::BounceParams bp;
        bp.name = "reward_bounce";
        bp.scales = {target * 0.8, target * 1.05, target};
        bp.times = {700, 100, 50};
        ui_effects::bounce(n, bp);
        // Spreads the start of the floating in the same way, so the rewards do not bob in step.
        const double wait = 25.0 * double(r.order);
        tween(n, {{"y", r.y}, {"rotation", r.rotation}}, 700, "outBack", 0, guard([this, n, r, wait] {
          timers.set("float_" + std::to_string(r.order), lib_object::timers().after(wait, guard([this, n, r](const engine::TimerEvent&) {
            float_reward(n, r.y);
          })));
        }));
        // x and y are separate tweens: y overshoots its spot and settles while x glides, which
        // bends the path.
        tween(n, {{"x", r.x}}, 700, "outSine");
      })));
    }
  })));
  // Everything flies to the top-right corner, then the dialog closes.
  const double fly_at = 2600;
  // Leaves time for the burst to finish: with 21 rewards the last one begins to float at about 225
  // + 525 + 700 + 525 = 1975 ms. A much longer list or slower steps would need a later start.
  timers.set("fly_end", lib_object::timers().after(fly_at, guard([this](const engine::TimerEvent&) { fly_away(); })));
}

// Floats 3 units up and back every 1000 ms until the flight to the corner takes over.
void DailyRewardDialog::float_reward(const NodePtr& n, double y) {
  // The flag also catches "float" timers that fire after the flight has begun, which cancelling
  // tweens cannot stop. y stays the resting height through each round, so the reward does not
  // drift.
  if (flying) return;
  tween(n, {{"y", y - 3}}, 500, "inOutSine", 0, guard([this, n, y] {
    if (flying) return;
    tween(n, {{"y", y}}, 500, "inOutSine", 0, guard([this, n, y] { float_reward(n, y); }));
  }));
}

void DailyRewardDialog::fly_away() {
  // Set before the tweens are cancelled, so no float can start again and pull a reward back from
  // its flight.
  flying = true;
  timers.set("fly_end_sound", lib_object::timers().after(25, guard([](const engine::TimerEvent&) { sounds::play_sound("gift_fly_end"); })));
  double tx = 430, ty = 30;
  if (auto* rt = game::globals().rt) {
    auto& sc = rt->screen();
    // 50 units in from the right edge and 30 down from the top of the visible screen. With an
    // origin of 0 and a width of 480 this gives 430, 30, the same as the fallback.
    tx = sc.screen_origin_x() + sc.actual_content_width() - 50;
    ty = sc.screen_origin_y() + 30;
  }
  // The corner in the gift's coordinates.
  std::pair<double, double> here;
  // The rewards are children of this layer, and the box above it has been moved and scaled, so
  // screen coordinates would send them to the wrong place.
  rewards_layer->content_to_local(tx, ty, here.first, here.second);
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    auto n = rewards[i].node;
    // Ends the floating tweens, which would otherwise compete with the flight for y.
    lib_object::tweens().cancel_target(n.get());
    const double delay = 25.0 * double(i + 1);
    tween(n, {{"x", here.first}}, 700, "outSine", delay);
    tween(n, {{"y", here.second}}, 700, "outBack", delay);
    // Shrinks during the last 200 ms, so each reward vanishes just as it reaches the corner.
    tween(n, {{"xScale", 0.01}, {"yScale", 0.01}}, 200, {}, delay + 500);
  }
  // The counters take their new figures as the rewards reach them.
  timers.set("counters", lib_object::timers().after(25.0 * double(rewards.size()) + 700,
                                                    guard([](const engine::TimerEvent&) { hold_counters(false); })));
  // With 21 rewards the last one arrives at 525 + 700 = 1225 ms, when the counters are released,
  // and the dialog closes at 1525 ms.
  const double close_after = 25.0 * double(rewards.size()) + 1000;
  timers.set("close", lib_object::timers().after(close_after, guard([this](const engine::TimerEvent&) { close(); })));
}

// Needs a dialog already owned by a shared_ptr, because it calls shared_from_this; it therefore
// cannot run from the constructor. The order of insertion sets what lies on top.
void DailyRewardDialog::build() {
  const DialogStyle& st = dialog_style();
  const Json& def = dialog_def("daily_reward");
  // The title bar and the title, drawn with the logo fill.
  new_image({{"image", std::string(GIFT) + "purple_bar_small.png"}, {"width", 256}, {"height", 51}, {"y", top() + 25.5}}, front.get())->name =
      "title_bar";
  auto title = new_dialog_text("intf_daily_rewards_title", 22, {1, 1, 1, 1});
  title->font = dialog_font("MikadoBold");
  fit_width(title, 235);
  title->name = "title";
  title->y = top() + 24;
  title->set_effect("filter.custom.logo_text_fill");
  // The fill gets the size after fit_width, so a long title that was scaled down passes its drawn
  // width and height.
  title->effect.set("width", title->width() * title->x_scale);
  title->effect.set("height", title->height() * title->y_scale);
  front->insert(title);
  title_text = title;
  items["title"] = title;
  // The gift: back part (shadow, rim, shine, rewards) and front part (body, lid).
  gift = std::make_shared<engine::display::Group>();
  gift->name = "gift";
  gift->y = 5;
  gift->x_scale = gift->y_scale = 1.25;
  auto back_part = std::make_shared<engine::display::Group>();
  auto front_part = std::make_shared<engine::display::Group>();
  gift->insert(back_part);
  gift->insert(front_part);
  new_image({{"image", std::string(GIFT) + "gift_shadow.png"}, {"width", 60}, {"height", 20}, {"y", 28}}, back_part.get());
  shine = new_image({{"image", std::string(GIFT) + "gift_shine.png"}, {"width", 158}, {"height", 65}, {"anchor_y", 1}, {"y", -20}},
                    back_part.get());
  // Almost nothing until the burst in open_gift grows it to full size.
  shine->x_scale = shine->y_scale = 0.01;
  shine->name = "shine";
  new_image({{"image", std::string(GIFT) + "giftbox_3.png"}, {"width", 61}, {"height", 13}, {"y", -27}}, back_part.get());
  rewards_layer = std::make_shared<engine::display::Group>();
  rewards_layer->name = "rewards";
  // Belongs to the back part, so the rewards wait hidden behind the box body, which is inserted
  // later in the front part.
  back_part->insert(rewards_layer);
  new_image({{"image", std::string(GIFT) + "giftbox_2.png"}, {"width", 61}, {"height", 61}}, front_part.get())->name = "gift_body";
  lid_y = -36;
  lid = new_image({{"image", std::string(GIFT) + "giftbox_1.png"}, {"width", 60}, {"height", 29}, {"y", lid_y}}, front_part.get());
  lid->name = "gift_lid";
  front->insert(gift);
  items["gift"] = gift;
  // Needs rewards_layer, and must run before lay_out_figures, which counts the items chosen here.
  draw_rewards(def);
  // The touch area above everything but the button.
  double vw = 570, vh = 360;
  if (auto* rt = game::globals().rt) vw = rt->screen().actual_content_width(), vh = rt->screen().actual_content_height();
  auto area = std::make_shared<engine::display::Rect>(vw + 40, vh + 40);
  area->name = "touch_area";
  area->is_visible = false;
  // Makes the invisible rectangle receive touches all the same.
  area->is_hit_testable = true;
  front->insert(area);
  items["touch_area"] = area;
  std::weak_ptr<DailyRewardDialog> self = std::static_pointer_cast<DailyRewardDialog>(shared_from_this());
  // Each listener holds its own part weakly: a part holding itself would never be freed.
  auto handler = [self](const NodePtr& p, bool presses) {
    return [self, wp = std::weak_ptr<engine::display::Node>(p), presses](const engine::TouchEvent& e) {
      auto d = self.lock();
      auto part = wp.lock();
      // A touch that arrives after the dialog or the part is gone is still claimed, but does
      // nothing.
      if (!d || !part || d->destroyed()) return true;
      if (e.phase == engine::TouchPhase::began) {
        part->set_focus(e.id);
        // Only the area over the dialog shows the button pressed; the dimmed background collects
        // without that.
        if (presses && !d->collected) d->button->activate(true);
        return true;
      }
      if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
        part->release_focus(e.id);
        d->button->activate(false);
        if (!d->is_touch) d->collect_gift();
      }
      return true;
    };
  };
  dim->add_touch_listener(handler(dim, false));
  area->add_touch_listener(handler(area, true));
  // The Collect button, the rule line and the figures.
  button = new_collect_button(guard([this] { collect_gift(); }));
  button->y = 82;
  front->insert(button);
  items["collect_button"] = button;
  add_line(106);
  lay_out_figures(122, st);
  data["buttons"]["collect"] = true;
  // Another way to collect besides touch; it meets the same collected flag.
  actions_["collect"] = guard([this] { collect_gift(); });
}

void DailyRewardDialog::draw_rewards(const Json& def) {
  // The potion: the first of the shuffled potions; the foods: the last five of the others.
  std::vector<const items_def_food::FoodDef*> potions, foods;
  for (const auto& f : items_def_food::all()) {
    // Disabled entries and those without a type are left out of the draw. The rest are split so
    // that the gift has at most one potion.
    if (f.disabled || !f.type) continue;
    (f.is_potion ? potions : foods).push_back(&f);
  }
  shuffle(potions);
  shuffle(foods);
  std::vector<const items_def_food::FoodDef*> picked;
  if (!potions.empty()) picked.push_back(potions.front());
  // Capped at the number of foods, so the unsigned start index below cannot wrap. With 40 foods
  // and 5 wanted the loop takes 35 to 39; with 3 foods it takes 0 to 2.
  const std::size_t n_foods = std::min<std::size_t>(std::size_t(field_number(def, "foods", 5)), foods.size());
  for (std::size_t i = foods.size() - n_foods; i < foods.size(); ++i) picked.push_back(foods[i]);
  // Fixes the gift while the dialog is being built: collect_gift pays these ids and
  // lay_out_figures counts them.
  for (auto* f : picked) food_rewards.push_back(f->id);
  // Puts one picture at the layer's origin, inside the box; the spot's x and y are only stored as
  // the place open_gift sends it to. xs is 1 or -1, and -1 mirrors the picture.
  auto add = [&](const std::string& image, double w, double h, double rot, double xs, double scale, std::optional<double> target,
                 const Json& spot) {
    auto n = new_image({{"image", image}, {"width", w}, {"height", h}, {"rotation", rot}}, rewards_layer.get());
    n->x_scale = xs * scale;
    n->y_scale = scale;
    n->name = "reward";
    Reward r;
    r.node = n;
    r.x = field_number(spot, "x");
    r.y = field_number(spot, "y");
    // A spot without its own end rotation keeps the starting one, so the reward does not turn on
    // its way.
    r.rotation = spot.contains("rotation") ? field_number(spot, "rotation") : rot;
    r.target_scale = target;
    rewards.push_back(r);
  };
  const Json& coins = def.value("coins_images", Json::array());
  const Json& diamonds = def.value("diamonds_images", Json::array());
  for (const Json& c : coins)
    add(std::string(GIFT) + "reward2_bigger.png", field_number(c, "size", 16), field_number(c, "size", 16), field_number(c, "start_rotation"),
        utils::is_true(c, "mirrored") ? -1 : 1, 1, std::nullopt, c);
  for (const Json& c : diamonds)
    add(std::string(GIFT) + "reward1_bigger.png", field_number(c, "width", 20.9), field_number(c, "height", 22.8), field_number(c, "start_rotation"),
        utils::is_true(c, "mirrored") ? -1 : 1, 1, std::nullopt, c);
  const Json& potion_spot = def.value("potion_spot", Json::object());
  const Json& food_spots = def.value("food_spots", Json::array());
  for (std::size_t i = 0; i < picked.size(); ++i) {
    const Json& raw = picked[i]->raw;
    const bool potion = picked[i]->is_potion;
    // The potion, if there is one, takes index 0, so foods are shifted by one: i = 1 uses
    // food_spots[0]. A food beyond the last spot gets an empty object and the field defaults.
    const Json spot = potion ? potion_spot : (i - (potions.empty() ? 0 : 1) < food_spots.size() ? food_spots[i - (potions.empty() ? 0 : 1)] : Json::object());
    add(utils::text_field(raw, "image"), field_number(raw, "width", 40), field_number(raw, "height", 40), potion ? 0 : field_number(spot, "start_rotation"), 1,
        potion ? 0.5 : 0.3, potion ? 0.75 : 0.65, spot);
  }
}

void DailyRewardDialog::lay_out_figures(double y, const DialogStyle&) {
  // The figures are what collecting pays: the amounts of the same table and the items drawn.
  const Json& amounts = dialog_def("daily_reward");
  int potions = 0;
  // An id that cannot be looked up is not counted as a potion and so falls under food. One potion
  // among six ids gives the figures 1 and 5.
  for (int id : food_rewards)
    if (const auto* f = items_def_food::get(id); f && f->is_potion) ++potions;
  const double shown[4] = {field_number(amounts, "diamonds", 10), field_number(amounts, "coins", 200), double(potions),
                           double(int(food_rewards.size()) - potions)};
  auto row = std::make_shared<engine::display::Group>();
  row->name = "figures";
  row->y = y;
  double x = 0;
  // The names, the amounts in shown and the icon numbers 1 to 4 go by the same index, so they must
  // be reordered together.
  const char* keys[4] = {"diamonds", "coins", "potions", "food"};
  for (int i = 0; i < 4; ++i) {
    auto t = new_plain_text(utils::number_text(shown[i]), 11, {19 / 255.f, 116 / 255.f, 128 / 255.f, 1}, row.get());
    t->name = std::string("figure_") + keys[i];
    t->anchor_x = 0;
    t->align = engine::display::TextAlign::left;
    t->x = x;
    // x is where the next piece starts: the text's own width, a gap of 2, the 20 wide icon and a
    // gap of 3.
    x += t->width() + 2;
    new_image({{"image", std::string(VIP) + "circle_icon" + std::to_string(i + 1) + ".png"}, {"width", 20}, {"height", 20}, {"anchor_x", 0}, {"x", x}},
              row.get());
    x += 20 + 3;
  }
  // Takes off the gap after the last icon, so that x is the true width and half of it centres the
  // row. With texts 12 wide, 4 * 37 - 3 = 145 puts the row at -72.5.
  x -= 3;
  row->x = -x / 2;
  front->insert(row);
  items["figures"] = row;
}

PopupPtr new_daily_reward_dialog() {
  DialogBody::Options o;
  o.width = 266;
  o.height = 280;
  o.front_key = "dialog";
  o.route_parts = false;
  auto d = std::make_shared<DailyRewardDialog>(o);
  // Stays set for as long as the dialog lives; the on_destroy handler below clears it.
  game::globals().KEY_EVENT_BLOCKED_HANDELED = true;
  d->front->y -= 8;
  // Comes before hint, whose timer moves the gift and the lid created here.
  d->build();
  d->hint();
  d->start();
  if (auto* rt = game::globals().rt)
    d->app_listener_ = rt->on_app_event(d->guard([dw = std::weak_ptr<DailyRewardDialog>(d)](engine::AppEvent ev) {
      // The listener holds the dialog weakly, so being registered does not keep it alive. destroy
      // removes it through the stored id.
      if (auto s = dw.lock(); s && ev == engine::AppEvent::resume) s->draw_title();
    }));
  // Wraps the handler that is already there instead of replacing it, so the earlier clean-up still
  // runs, and runs first.
  auto previous = d->on_destroy;
  d->on_destroy = [previous] {
    if (previous) previous();
    game::globals().KEY_EVENT_BLOCKED_HANDELED = false;
  };
  return d;
}

}  // namespace game::home_lib_interface
