#pragma once
// What the sink scene's files share: the scene's centre, its random source, image paths of the
// table's folders, a tween with its end, and the tuning of the wash.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"

namespace game::rooms::sink_scene::detail {

constexpr double kCleanSeconds = 180;   // paws washed this recently stay clean
constexpr double kTickMs = 75;          // the washing tick while the tap runs
constexpr double kStreamRadius = 50;    // a washing point this close to (cx, cy) is under the stream
constexpr double kDirtStep = 0.025;     // dirt washed off per tick
constexpr double kSoapStep = 0.1;       // soap rinsed or brushed off per tick or move
constexpr double kStepFadeMs = 50;
constexpr double kFillMs = 7500;        // an empty basin fills in this time
constexpr double kDrainMs = 5500;       // a full basin drains in this time
constexpr double kDrainDirtShare = 0.6;  // the floating dirt fades in this share of the drain

const engine::log::Logger& log();
double cx();
double cy();
long long random(long long a, long long b);
// "sink/brush.png" -> the sink folder's "brush.png"; a name without a known folder stays.
std::string image_path(const std::string& name);
// Replaces every "{key}" in the text.
std::string fill_in(std::string text, const std::string& key, const std::string& value);
engine::tween::TweenId move(const engine::display::NodePtr& node, engine::tween::Props props, double ms,
                            const std::string& easing = "", std::function<void()> done = nullptr);
// A number of a table row; 0 when missing or not a number.
inline double number(const nlohmann::json& row, const char* key, double fallback = 0) {
  auto it = row.find(key);
  return it != row.end() && it->is_number() ? it->get<double>() : fallback;
}
void set_visit_dirty(bool dirty);
// A dirt or soap layer fades in 50 ms to its alpha less the step; the new alpha is answered (0
// once it reaches the bottom). A step taken while the last one still fades starts from where
// that one goes, so every step counts.
double step_down(const engine::display::NodePtr& layer, double step);

}  // namespace game::rooms::sink_scene::detail
