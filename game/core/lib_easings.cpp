/*
 * Computes how a value drops and rebounds over time, and wraps curves so that a landing plays a
 * sound or calls back. Each curve takes the time t, the duration d, the start b and the change c,
 * and returns the value. The wrappers resolve their base once, when they are built, so load must
 * have run before one is built from a name it adds, or the curve is linear. withSound and
 * withCallback also evaluate the base k_look_ahead later to notice a landing about one frame
 * early.
 */
#include "game/core/lib_easings.hpp"

#include <cmath>
#include <memory>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/sound/sounds.hpp"

namespace game::lib_easings {

namespace {
constexpr double k_bounce = 7.5625;
constexpr double k_once_floor = 0.7272727272727273;  // 8/11
constexpr double k_once_peak = 0.8636363636363636;   // 19/22
constexpr double k_look_ahead = 17;                   // ms, about one frame
}  // namespace

// Swings about b + c with a shrinking sine. With the defaults, t = 200, d = 1000, b = 0 and c =
// 100 give 100 * 0.5 * 0.5 + 100 = 125. The end is returned directly, because the sine's factor
// never shrinks to zero.
double myOutElastic(double t, double d, double b, double c, std::optional<double> amplitude,
                    std::optional<double> period) {
  if (t == 0) return b;
  const double u = t / d;
  if (u == 1) return b + c;
  const double p = period.value_or(0.3 * d);
  double a = 0, s = 0;
  // An amplitude smaller than the change is replaced by the change; otherwise c / a would leave
  // the range asin accepts.
  if (!amplitude || *amplitude < std::fabs(c)) {
    a = c;
    s = p / 2;
  } else {
    a = *amplitude;
    s = p / (2 * M_PI) * std::asin(c / a);
  }
  return a * std::pow(2, -5 * u) * std::sin((u * d - s) * M_PI / p) + c + b;
}

// Reaches b + c at 8/11 of the time, dips to 0.97890625 of the change at 19/22 and is back at b +
// c at the end.
double myOutBounceOnce(double t, double d, double b, double c) {
  const double u = t / d;
  if (u < k_once_floor) return b + c * k_bounce * u * u * 0.25;
  const double v = u - k_once_peak;
  return b + c * (k_bounce * v * v * 0.15 + 0.859375 + 0.11953125);
}

Easing myOutBounceOnceFixed(double h) {
  return [h](double t, double d, double b, double c) {
    const double u = t / d;
    if (u < k_once_floor) return b + c * k_bounce * u * u * 0.25;
    const double v = u - k_once_peak;
    const double w = 1 - k_once_peak;
    // Scales the rebound so that its dip is exactly h: for h = 1 and a change of 10 from 0, the
    // value at the peak is 9. At the end v equals w and the two terms cancel.
    const double k = h / (k_bounce * w * w * 0.859375);
    return b + c + k_bounce * v * v * 0.859375 * k - k_bounce * w * w * 0.859375 * k;
  };
}

double myOutBounceTwice(double t, double d, double b, double c) {
  const double u = t / d;
  if (u < 0.6545454545454545) return b + c * k_bounce * u * u * 0.3086419753;
  if (u < 0.8727272727272727) {
    const double v = u - 0.7636363636363637;
    return b + c * (k_bounce * v * v * 0.5 + 0.91 + 0.045);
  }
  const double v = u - 0.9363636363636364;
  return b + c * (k_bounce * v * v * 0.5 + 0.969375 + 0.0153125);
}

double myOutBounceSandwich(double t, double d, double b, double c) {
  const double u = t / d;
  if (u < k_once_floor) return b + c * k_bounce * u * u * 0.25;
  const double v = u - k_once_peak;
  return b + c * (k_bounce * v * v + 0.859375);
}

Easing resolve(const BaseCurve& base) {
  if (base.fn) return base.fn;
  if (!base.name.empty()) {
    if (Easing f = lib_object::tweens().easings().find(base.name)) return f;
  }
  return engine::tween::easing::linear;
}

Easing withSound(const engine::display::NodePtr& object, const BaseCurve& base, std::optional<std::string> sound) {
  // Held by shared_ptr, so copies of the returned function count the same impacts.
  struct State {
    bool armed = true;
    int impacts = 0;
  };
  auto st = std::make_shared<State>();
  // Weak, so the curve does not keep the object alive; once it is gone the plain values still come
  // through.
  std::weak_ptr<engine::display::Node> w = object;
  Easing f = resolve(base);
  return [st, w, f, sound](double t, double d, double b, double c) {
    const double v = f(t, d, b, c);
    auto o = w.lock();
    if (!o) return v;
    const auto drop = o->props.find("drop_sound");
    const bool has_drop = drop != o->props.end() && (drop->is_string() || (drop->is_array() && !drop->empty()));
    if (!sound && !has_drop) return v;
    const double ahead = f(t + k_look_ahead, d, b, c);
    // A rising value about to turn back is a landing, and so is the end of the tween. For a change
    // below 0 only the end counts.
    const bool impact = (c > 0 && ahead < v) || t + k_look_ahead >= d;
    if (impact) {
      if (st->armed) {
        const double strength = 1 - st->impacts / 2.0;
        if (auto* lo = dynamic_cast<lib_object::LibObject*>(o.get()); lo && lo->on_drop_reached)
          lo->on_drop_reached(strength);
        if (st->impacts < 2) {
          std::string name;
          if (sound) {
            name = *sound;
          } else if (drop->is_array()) {
            // The random pick counts from 1, hence the - 1 below.
            const auto pick = globals().rt->random()(static_cast<long long>(drop->size()));
            const auto& entry = (*drop)[std::size_t(pick - 1)];
            name = entry.is_string() ? entry.get<std::string>() : std::string{};
          } else {
            name = drop->get<std::string>();
          }
          // The first impact's sound plays on under the second.
          if (st->impacts == 1) o->props.erase("pick_drop_sound_channel");
          if (!name.empty()) sounds::stop_play_sound(o, name, "pick_drop_sound_channel", strength);
          st->armed = false;
        }
        ++st->impacts;
      }
    } else if (c > 0 && ahead > v && !utils::is_true(o->props, "drop_sound_once")) {
      // The rebound must be rising again before another landing can count; drop_sound_once keeps
      // it from being armed again.
      st->armed = true;
    }
    return v;
  };
}

Easing withCallback(std::function<void()> callback, const BaseCurve& base) {
  auto held = std::make_shared<std::function<void()>>(std::move(callback));
  Easing f = resolve(base);
  return [held, f](double t, double d, double b, double c) {
    const double v = f(t, d, b, c);
    if (*held) {
      const double ahead = f(t + k_look_ahead, d, b, c);
      if (ahead < v || t + k_look_ahead >= d) {
        // Moved out and cleared before the call, so a callback that runs the curve again cannot
        // fire twice.
        auto cb = std::move(*held);
        *held = nullptr;
        cb();
      }
    }
    return v;
  };
}

Easing withEnterFrame(std::function<void(double)> callback, const BaseCurve& base) {
  Easing f = resolve(base);
  return [callback, f](double t, double d, double b, double c) {
    const double v = f(t, d, b, c);
    if (callback) callback(v);
    return v;
  };
}

void load() {
  auto& table = lib_object::tweens().easings();
  // A lambda is needed because the table's curves take four arguments and myOutElastic has six.
  table.add("myOutElastic", [](double t, double d, double b, double c) { return myOutElastic(t, d, b, c); });
  table.add("myOutBounceOnce", myOutBounceOnce);
  table.add("myOutBounceOnceFixed", myOutBounceOnceFixed(1));
  table.add("myOutBounceTwice", myOutBounceTwice);
  table.add("myOutBounceSandwich", myOutBounceSandwich);
}

}  // namespace game::lib_easings
