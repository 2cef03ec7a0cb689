// The living room's bird: its perches, its moods at each settle and its flights between perches.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "engine/core/runtime.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/home_livingroom.hpp"
#include "game/rooms/home_livingroom_fireplace.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;

namespace {

// Whole seconds, so the absence compared in bird_settle comes out in full seconds when the stored
// visit is one too.
double now_s() { return std::floor(rt().device_clock().seconds()); }

// Defaults here stand in for keys the data file leaves out. Places count from 1, while the vector
// counts from 0, so place 8 is points[7]. Speeds are units per second, times are milliseconds, and
// mantel is keyed by fireplace id.
struct BirdTable {
  std::vector<std::optional<std::pair<double, double>>> points;  // place 1 first, null: the bird's own
  int ads_place = 2, warm_place = 8;
  std::map<int, std::vector<std::pair<double, double>>> mantel;
  double timer_lo = 5000, timer_hi = 10000, fast = 200, slow = 150, min_ms = 1000, max_ms = 10000;
};

// Anything other than an array of exactly two numbers gives nullopt, so a null entry in the data
// is a valid way to say "no point of its own".
std::optional<std::pair<double, double>> point_of(const Json& p) {
  if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
    return std::make_pair(p[0].get<double>(), p[1].get<double>());
  return std::nullopt;
}

// A missing or malformed pair leaves lo and hi as they were, which keeps the struct's defaults.
void range_of(const Json& t, const char* key, double& lo, double& hi) {
  if (auto r = point_of(t.value(key, Json()))) std::tie(lo, hi) = *r;
}

// Reads the table once and keeps it in the globals module; later calls return the same object by
// reference.
const BirdTable& bird_table() {
  struct Kept {
    bool ready = false;
    BirdTable t;
  };
  auto& k = globals().module<Kept>();
  if (k.ready) return k.t;
  // Set before the read, so a file that gives no table is not read again on each call.
  k.ready = true;
  const Json table = read_data_table("data/livingroom_bird.json", "HOME_LIVINGROOM", "the bird stays on its stand");
  const Json* doc = &table;
  if (table.empty()) {
    // Place 1 alone: with a single perch and no mantel rows, bird_fly has nowhere to go and
    // settles instead.
    k.t.points = {std::nullopt};
    return k.t;
  }
  const Json points = doc->value("fly_points", Json::array());
  // A malformed entry still takes its slot, so the places after it keep their numbers in this
  // vector.
  for (const Json& p : points) k.t.points.push_back(point_of(p));
  if (k.t.points.empty()) k.t.points.push_back(std::nullopt);
  k.t.ads_place = doc->value("ads_place", 2);
  k.t.warm_place = doc->value("warm_place", 8);
  const Json mantel = doc->value("mantel_perches", Json::object());
  for (auto& [variant, list] : mantel.items()) {
    // The keys are fireplace ids written as text; atoi turns a key that is not a number into 0.
    const int id = std::atoi(variant.c_str());
    for (const Json& p : list)
      if (auto pt = point_of(p)) k.t.mantel[id].push_back(*pt);
  }
  range_of(*doc, "fly_timer_ms", k.t.timer_lo, k.t.timer_hi);
  range_of(*doc, "flight_ms", k.t.min_ms, k.t.max_ms);
  k.t.fast = doc->value("speed_fast", 200.0);
  k.t.slow = doc->value("speed_slow", 150.0);
  return k.t;
}

// A banner over the top of the screen: ads on, with no band of the window of its own.
bool ads_showing() {
  const Json& s = globals().zerilo_settings;
  return settings::flag(s, "showAds") && !settings::flag(s, "banners_disabled") && !lib_overlay::band().shown;
}

}  // namespace

// Builds the bird and hooks its callbacks to bird_action. The perches come last, because
// get_fly_points looks the bird up in the room's items and takes place 1 from it.
void HomeLivingroom::make_bird(inv::Room& r, double x, double y) {
  auto bird = inv::new_bird(Json{{"id", variant("bird")}, {"x", x}, {"y", y}}, r.layers["bird"].get(), r.layers["middle"],
                            [this](const engine::TouchEvent&) { on_bird_touch(); });
  bird->idx = "bird";
  r.items["bird"] = bird;
  bird->destination = 1;
  if (const Json* last = lib_stats::get_game_data("last_visit_livingroom"); last && last->is_number())
    bird->last_visit = last->get<double>();
  bird->on_must_finish_animation = [this](const std::string&, const Json&) { bird_action("change_light"); };
  // The bird holds this callback itself, so a shared pointer captured in it would keep the bird
  // alive for good.
  std::weak_ptr<inv::Bird> wb = bird;
  bird->on_edit_mode = [this, wb](bool on) {
    auto b = wb.lock();
    if (!b) return;
    // Set before the action, since a settle reads shop_mode to decide whether to schedule a
    // flight.
    b->shop_mode = on;
    bird_action(on ? "edit_mode" : "change_light");
  };
  get_fly_points();
}

// Rebuilds the list that destinations index into. The order matters: the bird's own spot, the
// table's points, then the mantel perches of the current fireplace. A place left out for ads moves
// the later ones down by one, so with place 2 gone, table place 9 becomes destination 8.
void HomeLivingroom::get_fly_points() {
  fly_points_.clear();
  auto bird = item<inv::Bird>("bird");
  if (!bird) return;
  const BirdTable& t = bird_table();
  const bool skip_ads_place = ads_showing();
  for (std::size_t i = 0; i < t.points.size(); ++i) {
    const int place = int(i) + 1;
    if (place == 1) {
      // Place 1 is the bird's position at the time of this call, whatever the table holds for it.
      fly_points_.emplace_back(bird->x, bird->y);
    } else if (!(skip_ads_place && place == t.ads_place) && t.points[i]) {
      fly_points_.push_back(*t.points[i]);
    }
  }
  if (auto fire = item<inv::Fireplace>("fireplace"))
    if (auto it = t.mantel.find(fire->id); it != t.mantel.end())
      fly_points_.insert(fly_points_.end(), it->second.begin(), it->second.end());
}

// Posts the clip request on the bus. A Json event cannot carry a function, so on_end is registered
// with event_callbacks and the event carries what add returns.
void HomeLivingroom::bird_send(const std::string& action, std::function<void()> on_end, bool force) {
  Json e = {{"action", action}};
  if (force) e["force_animation"] = true;
  if (on_end) e["anim_callback"] = event_callbacks::add([fn = std::move(on_end)](Json&) { fn(); });
  rt().bus().post("bird_animation_event", e);
}

// The entry point for all the bird's actions. Whatever the action, a pending spontaneous flight is
// cancelled first; a new one is scheduled only when the bird settles again.
void HomeLivingroom::bird_action(const std::string& action, const Json& opts) {
  auto bird = item<inv::Bird>("bird");
  if (!bird || !room) return;
  bird->cancel_timer("fly");
  if (action == "change_light") {
    bird_settle();
  } else if (action == "touch_bird") {
    // A clip that must finish is not interrupted; its end runs "change_light", which settles the
    // bird and schedules the next flight.
    if (bird->must_finish_animation) return;
    // Touches stay off until the clip's callback turns them on again, so a second tap cannot start
    // a second chain.
    bird->enable(false);
    std::string act = "touch_bird";
    const bool woken = bird->is_sleeping;
    if (woken) {
      act = "wake_up";
      bird->is_sleeping = false;
    }
    std::weak_ptr<inv::Bird> wb = bird;
    // A woken bird away from place 1 flies home, and one already there settles. A bird that was
    // awake flies or settles on a draw against 50 out of 100.
    bird_send(act, room->guard([this, wb, woken] {
      auto b = wb.lock();
      if (!b || b->destroyed()) return;
      b->enable(true);
      if (woken && b->destination != 1) bird_action("fly", Json{{"destination", 1}});
      else if (woken) bird_action("change_light");
      else if (rt().random()(1, 100) <= 50) bird_action("fly");
      else bird_action("change_light");
    }));
  } else if (action == "change_radio") {
    // Returning here still leaves the flight timer cancelled, so the radio going off sends nothing
    // and schedules nothing.
    if (bird->must_finish_animation || bird->is_flying || !utils::is_true(opts, "radio_on")) return;
    bird_send("touch_radio");
  } else if (action == "edit_mode") {
    // Both axes have to stop, or the tweens would go on moving the bird after it is put back on
    // place 1.
    bird->cancel_transition("fly_x");
    bird->cancel_transition("fly_y");
    bird->is_flying = false;
    bird->destination = 1;
    if (!fly_points_.empty()) std::tie(bird->x, bird->y) = fly_points_.front();
    else std::tie(bird->x, bird->y) = std::make_pair(bird->orig_x, bird->orig_y);
    bird->x_scale = 1;
    bird_send("shop_mode", nullptr, true);
  } else if (action == "fly") {
    bird_fly(opts);
  }
}

// Picks one mood by priority: dark, waking, friend's home, cold, long absence, else idle. Then it
// schedules the next flight unless the bird sleeps, is sad or is in edit mode.
void HomeLivingroom::bird_settle() {
  auto bird = item<inv::Bird>("bird");
  if (!bird || bird->is_flying) return;
  // A lit fire only resets the count; is_cold itself is cleared in bird_fly. Without fire, settles
  // count 1, 2, 3 and the third makes the bird cold.
  if (stored_flag("livingroom_fire", false)) {
    bird->is_cold_cnt = 0;
  } else if (++bird->is_cold_cnt >= 3) {
    bird->is_cold = true;
  }
  const bool lamp = stored_flag("livingroom_lamp_on", true);
  const double now = now_s();
  std::string mood = "idle";
  if (!lamp) mood = "sleep";
  else if (bird->is_sleeping) mood = "wake_up";
  else if (room->friend_mode) mood = "idle";
  else if (bird->is_cold) mood = "freeze";
  else if (std::abs(now - bird->last_visit.value_or(now)) > constants::num("bird_get_sad_delay", 21600)) {
    mood = "sad";
    bird->is_sad = true;
  }
  // The absence is used up by the first settle, even when another mood won.
  bird->last_visit.reset();
  bird_send(mood);
  bird->enable(true);
  // Written only after the mood is chosen, because "wake_up" depends on the old value.
  bird->is_sleeping = mood == "sleep";
  if (bird->is_sleeping || bird->shop_mode || bird->is_sad) return;
  const BirdTable& t = bird_table();
  const double delay = double(rt().random()((long long)t.timer_lo, (long long)t.timer_hi));
  bird->timers.set("fly", lib_object::timers().after(delay, bird->guard([this](const engine::TimerEvent&) {
    if (auto b = item<inv::Bird>("bird")) b->timers.erase("fly");
    bird_action("fly");
  })));
}

// Chooses a destination, then chains take-off clip, tweens and landing clip, ending in a settle. A
// valid destination in opts wins, then the warm place for a cold bird with the fire lit, then a
// random perch.
void HomeLivingroom::bird_fly(const Json& opts) {
  auto bird = item<inv::Bird>("bird");
  if (!bird || bird->must_finish_animation || bird->is_flying || bird->shop_mode || fly_points_.empty()) return;
  bird->enable(false);
  bird->cancel_transition("fly_x");
  bird->cancel_transition("fly_y");
  const int count = int(fly_points_.size());
  // A destination beyond a list that has since become shorter falls back to place 1.
  int from = bird->destination >= 1 && bird->destination <= count ? bird->destination : 1;
  std::optional<int> dest;
  if (const Json d = opts.value("destination", Json()); d.is_number_integer() && d.get<int>() >= 1 && d.get<int>() <= count)
    dest = d.get<int>();
  const int warm = bird_table().warm_place;
  if (!dest && bird->is_cold && stored_flag("livingroom_fire", false)) {
    bird->is_cold = false;
    // Already at the warm place there is nothing to fly to; settling also turns touches back on,
    // which were disabled above.
    if (from == warm) {
      bird->destination = from;
      bird_settle();
      return;
    }
    if (warm <= count) dest = warm;
  }
  if (!dest) {
    if (count < 2) {
      bird_settle();
      return;
    }
    // Draws from one place fewer and steps over the current one. With 13 perches and the bird at
    // 5, a draw of 4 stays 4 and a draw of 5 becomes 6.
    const int r = int(rt().random()(1, count - 1));
    dest = r >= from ? r + 1 : r;
  }
  bird->destination = *dest;
  const BirdTable& t = bird_table();
  const bool fast = rt().random()(2) == 1;
  const std::string pace = fast ? "fast" : "slow";
  const auto [fx, fy] = fly_points_[std::size_t(from - 1)];
  const auto [tx, ty] = fly_points_[std::size_t(*dest - 1)];
  // 600 units at 200 per second take 3000 ms; 51 units would take 255 ms and are raised to the
  // minimum.
  const double time = std::clamp(std::hypot(tx - fx, ty - fy) * 1000 / (fast ? t.fast : t.slow), t.min_ms, t.max_ms);
  std::weak_ptr<inv::Bird> wb = bird;
  bird_send("start_fly_" + pace, room->guard([this, wb, pace, time, tx = tx, ty = ty] {
    auto b = wb.lock();
    // Edit mode may have begun during the take-off clip, and then the bird has to stay on its
    // stand.
    if (!b || b->destroyed() || b->shop_mode) return;
    b->is_flying = true;
    b->x_scale = tx < b->x ? -1 : 1;
    b->transitions.set("fly_x", lib_object::tweens().to(b, {{"x", tx}}, engine::tween::Params(time)));
    // Both tweens run for the same time, so only the vertical one carries the start and completion
    // callbacks, and each step of the chain happens once.
    engine::tween::Params py(time, "inOutSine");
    py.on_start = room->guard([this, pace] { bird_send("fly_" + pace); });
    py.on_complete = room->guard([this, wb, pace] {
      auto bb = wb.lock();
      if (!bb || bb->destroyed()) return;
      bb->is_flying = false;
      bird_send("end_fly_" + pace, room->guard([this, wb] {
        if (auto l = wb.lock(); l && !l->destroyed()) {
          l->enable(true);
          bird_action("change_light");
        }
      }));
    });
    b->transitions.set("fly_y", lib_object::tweens().to(b, {{"y", ty}}, py));
  }));
}

// The pet looks at the bird for three seconds, counted from the latest touch because the earlier
// timer is cancelled.
void HomeLivingroom::on_bird_touch() {
  auto bird = item<inv::Bird>("bird");
  if (!bird || !room) return;
  if (auto pet = room->character()) {
    pet->set_eyes_target(bird);
    pet->cancel_timer("eyes_reset");
    std::weak_ptr<inv::RoomCharacter> wp = pet;
    pet->timers.set("eyes_reset", lib_object::timers().after(3000, pet->guard([wp](const engine::TimerEvent&) {
      if (auto p = wp.lock()) {
        p->timers.erase("eyes_reset");
        p->set_eyes_target(nullptr);
        p->reset_eyes();
      }
    })));
    if (pet->current_state == "floor")
      lib_stats::dispatchEvent(Json{{"action", std::string("touch_bird") + (room->friend_mode ? "_friend" : "")},
                                    {"event_id", lib_stats::kMainCharacter}});
  }
  challenge("bird_play");
  // Cleared before the action, so the settle that follows the clip may schedule flights again.
  bird->is_sad = false;
  bird_action("touch_bird");
}

}  // namespace game::rooms
