/*
 * Builds the standard curves from a few "in" shapes on the unit interval and keeps them by name.
 * Templates mirror and join an "in" shape into its out, inOut and outIn forms, and wrap() turns
 * each into a four-argument curve. The table holds such a curve both as a callable in curves_ and
 * as a plain function in shapes_, which lets a tween evaluate it once for several values.
 * Replacing a curve drops its entry in shapes_, after which shape() answers `other`.
 */
#include "engine/tween/easing.hpp"

#include <cmath>

#include "engine/core/log.hpp"

namespace engine::tween {

namespace {

const log::Logger tween_log{"TWEEN"};

// Curves on u in [0, 1] answering 0 at 0 and 1 at 1; "in" shapes, the others are derived.
using Unit = double (*)(double);

double in_quad(double u) { return u * u; }
double in_cubic(double u) { return u * u * u; }
double in_quart(double u) { return u * u * u * u; }
double in_quint(double u) { return u * u * u * u * u; }
double in_sine(double u) { return 1 - std::cos(u * M_PI / 2); }
// At u = 0 the power alone gives 2^-10, about 0.001, so the start is answered as an exact 0.
double in_expo(double u) { return u <= 0 ? 0 : std::pow(2.0, 10 * (u - 1)); }
double in_circ(double u) { return 1 - std::sqrt(std::max(0.0, 1 - u * u)); }
constexpr double back_s = 1.70158;
// Dips below 0 before rising: at u = 0.5 it gives 0.25 * (1.35079 - 1.70158), about -0.088.
double in_back(double u) { return u * u * ((back_s + 1) * u - back_s); }
double elastic_in_p(double u, double p) {
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  const double s = p / 4;
  const double v = u - 1;
  return -(std::pow(2.0, 10 * v) * std::sin((v - s) * 2 * M_PI / p));
}
double in_elastic(double u) { return elastic_in_p(u, 0.3); }
// Four parabolas of one steepness, each moved to its own centre and raised so that neighbours meet
// at 1. For u = 0.5 the second applies: u becomes about -0.045 and the result is 0.015625 + 0.75 =
// 0.765625.
double out_bounce(double u) {
  constexpr double k = 7.5625;
  if (u < 1 / 2.75) return k * u * u;
  if (u < 2 / 2.75) {
    u -= 1.5 / 2.75;
    return k * u * u + 0.75;
  }
  if (u < 2.5 / 2.75) {
    u -= 2.25 / 2.75;
    return k * u * u + 0.9375;
  }
  u -= 2.625 / 2.75;
  return k * u * u + 0.984375;
}
double in_bounce(double u) { return 1 - out_bounce(1 - u); }

// The shape is a template argument, not a captured value, so each result is still a plain function
// that fits Unit and CurveShape::fn.
template <Unit In>
double out_of(double u) {
  return 1 - In(1 - u);
}
template <Unit In, Unit Out>
double in_out_of(double u) {
  return u < 0.5 ? In(2 * u) / 2 : 0.5 + Out(2 * u - 1) / 2;
}
template <Unit In, Unit Out>
double out_in_of(double u) {
  return u < 0.5 ? Out(2 * u) / 2 : 0.5 + In(2 * u - 1) / 2;
}

// The in-out back and elastic curves have their own constants.
double in_out_back(double u) {
  const double s = back_s * 1.525;
  double v = 2 * u;
  if (v < 1) return 0.5 * (v * v * ((s + 1) * v - s));
  v -= 2;
  return 0.5 * (v * v * ((s + 1) * v + s) + 2);
}
double in_out_elastic(double u) {
  const double p = 0.3 * 1.5;
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  return u < 0.5 ? elastic_in_p(2 * u, p) / 2 : 0.5 + (1 - elastic_in_p(2 - 2 * u, p)) / 2;
}

// Answers the ends without calling f, so rounding inside f cannot miss b or b + c; a zero or
// negative duration counts as already over.
Easing wrap(Unit f) {
  return [f](double t, double d, double b, double c) {
    if (d <= 0) return b + c;
    double u = t / d;
    if (u <= 0) return b;
    if (u >= 1) return b + c;
    return b + c * f(u);
  };
}

using Curves = std::map<std::string, Easing>;
using Shapes = std::map<std::string, CurveShape>;

void add_unit(Curves& m, Shapes& shapes, const std::string& name, Unit f) {
  m[name] = wrap(f);
  shapes[name] = CurveShape{CurveShape::unit, f};
}

template <Unit In>
void add_family(Curves& m, Shapes& shapes, const std::string& fam) {
  add_unit(m, shapes, "in" + fam, In);
  add_unit(m, shapes, "out" + fam, out_of<In>);
  add_unit(m, shapes, "inOut" + fam, in_out_of<In, out_of<In>>);
  add_unit(m, shapes, "outIn" + fam, out_in_of<In, out_of<In>>);
}

}  // namespace

namespace easing {
// Not held at the ends: t = 750 with d = 500, b = 0, c = 100 gives 150. Tweens::apply caps t at
// the duration.
double linear(double t, double d, double b, double c) {
  if (d <= 0) return b + c;
  return b + c * t / d;
}
double continuous_loop(double t, double d, double b, double c) {
  if (d <= 0) return b;
  double u = t / d;
  if (u <= 0 || u >= 1) return b;
  return u < 0.5 ? b + c * 2 * u : b + c * 2 * (1 - u);
}
}  // namespace easing

EasingTable::EasingTable() {
  curves_["linear"] = easing::linear;
  shapes_["linear"] = CurveShape{CurveShape::linear, nullptr};
  // Gets no entry in shapes_, since it ends at b while a unit shape is held at b + c; shape()
  // answers `other` for it.
  curves_["continuousLoop"] = easing::continuous_loop;
  add_family<in_quad>(curves_, shapes_, "Quad");
  add_family<in_cubic>(curves_, shapes_, "Cubic");
  add_family<in_quart>(curves_, shapes_, "Quart");
  add_family<in_quint>(curves_, shapes_, "Quint");
  add_family<in_sine>(curves_, shapes_, "Sine");
  add_family<in_expo>(curves_, shapes_, "Expo");
  add_family<in_circ>(curves_, shapes_, "Circ");
  add_family<in_back>(curves_, shapes_, "Back");
  add_family<in_elastic>(curves_, shapes_, "Elastic");
  add_family<in_bounce>(curves_, shapes_, "Bounce");
  // These must follow the families, whose generic inOutBack and inOutElastic they overwrite.
  add_unit(curves_, shapes_, "inOutBack", in_out_back);
  add_unit(curves_, shapes_, "inOutElastic", in_out_elastic);
}

CurveShape EasingTable::shape(const std::string& name) const {
  if (name.empty()) return CurveShape{CurveShape::linear, nullptr};
  auto it = shapes_.find(name);
  if (it != shapes_.end()) return it->second;
  // An unknown name is linear (get() says so in the log).
  return curves_.count(name) ? CurveShape{} : CurveShape{CurveShape::linear, nullptr};
}

void EasingTable::add(const std::string& name, Easing fn) {
  if (name.empty() || !fn) {
    tween_log("easing not added: empty name or curve");
    return;
  }
  curves_[name] = std::move(fn);
  // An entry left here would make tweens run the standard formula and never call fn.
  shapes_.erase(name);  // the game's own curve now
}

Easing EasingTable::find(const std::string& name) const {
  auto it = curves_.find(name);
  return it == curves_.end() ? Easing{} : it->second;
}

// What comes back can be called without a check, since add() refuses empty functions.
Easing EasingTable::get(const std::string& name) const {
  if (name.empty()) return easing::linear;
  auto it = curves_.find(name);
  if (it != curves_.end()) return it->second;
  tween_log.always("unknown easing \"" + name + "\", using linear");
  return easing::linear;
}

std::vector<std::string> EasingTable::names() const {
  std::vector<std::string> out;
  out.reserve(curves_.size());
  for (auto& [k, v] : curves_) out.push_back(k);
  return out;
}

}  // namespace engine::tween
