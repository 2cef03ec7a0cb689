#pragma once
// Easing curves by name. A curve takes (t, d, b, c): the time elapsed and the duration in
// ms, the start value and the change, and answers the value at that moment; it answers b at
// t = 0 and b + c at t = d (the continuous loop comes back to b). The table holds the
// standard set and whatever the game registers by name.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine::tween {

using Easing = std::function<double(double t, double d, double b, double c)>;

// What a tween needs to know of a curve to evaluate it once per frame for all its values:
// linear (b + c * t / d), a unit shape (b + c * unit(t / d), held at the ends), or any other
// curve, called for each value.
struct CurveShape {
  enum Kind { other, linear, unit } kind = other;
  double (*fn)(double u) = nullptr;  // the unit shape
};

namespace easing {
double linear(double t, double d, double b, double c);
double continuous_loop(double t, double d, double b, double c);
}  // namespace easing

class EasingTable {
 public:
  // A table filled with the standard curves: linear; in, out, inOut and outIn of quad, cubic,
  // quart, quint, sine, expo, circ, back, elastic and bounce ("inQuad", "outInBounce", ...);
  // and "continuousLoop" (to the end value at half time, back to the start at the end).
  EasingTable();

  // Adds or replaces a curve.
  void add(const std::string& name, Easing fn);
  bool has(const std::string& name) const { return curves_.count(name) != 0; }
  // The curve of that name, or an empty function.
  Easing find(const std::string& name) const;
  // The curve of that name; an unknown name gives linear, with a log line.
  Easing get(const std::string& name) const;
  std::vector<std::string> names() const;
  // The shape of the curve of that name (as get() would answer it): a standard curve the
  // game has not replaced is linear or a unit shape, everything else `other`.
  CurveShape shape(const std::string& name) const;

 private:
  std::map<std::string, Easing> curves_;
  std::map<std::string, CurveShape> shapes_;  // the standard curves still in the table
};

}  // namespace engine::tween
