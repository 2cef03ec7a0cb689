#pragma once
// The game's own easing curves (objects that drop and land with a small rebound) and three
// wrappers that attach side effects to any curve. `load` adds the curves to the game's
// easing table, so tweens and keyframe effects can name them.
#include <functional>
#include <optional>
#include <string>

#include "engine/display/node.hpp"
#include "engine/tween/easing.hpp"

namespace game::lib_easings {

using engine::tween::Easing;

double myOutElastic(double t, double d, double b, double c, std::optional<double> amplitude = std::nullopt,
                    std::optional<double> period = std::nullopt);
double myOutBounceOnce(double t, double d, double b, double c);
double myOutBounceTwice(double t, double d, double b, double c);
double myOutBounceSandwich(double t, double d, double b, double c);
// A curve like myOutBounceOnce whose rebound is h units high, whatever the change.
Easing myOutBounceOnceFixed(double h = 1);

// A base curve: a function, or the name of a curve of the easing table; anything else
// (nothing, an unknown name) is linear.
struct BaseCurve {
  BaseCurve() = default;
  BaseCurve(Easing f) : fn(std::move(f)) {}
  BaseCurve(std::string n) : name(std::move(n)) {}
  BaseCurve(const char* n) : name(n) {}
  Easing fn;
  std::string name;
};
Easing resolve(const BaseCurve& base);

// The base curve, playing the object's drop sound (its props "drop_sound", a name or a list
// of names, or the sound given) at the first two impacts. Each tween needs its own wrapper.
Easing withSound(const engine::display::NodePtr& object, const BaseCurve& base,
                 std::optional<std::string> sound = std::nullopt);
// The base curve, calling the callback once at the first impact.
Easing withCallback(std::function<void()> callback, const BaseCurve& base);
// The base curve, handing every value it computes to the callback.
Easing withEnterFrame(std::function<void(double)> callback, const BaseCurve& base);

// Adds the curves to the game's easing table.
void load();

}  // namespace game::lib_easings
