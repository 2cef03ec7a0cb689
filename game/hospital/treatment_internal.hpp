#pragma once
// What the treatment sources share: reading the treatment table and moving a node with a tween.
#include <functional>
#include <string>

#include "engine/display/node.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital::detail {

// A record of the table; an empty one when missing or not a record.
inline const Json& sec(const Json& j, const char* key) {
  static const Json none = Json::object();
  auto it = j.find(key);
  return it != j.end() && it->is_object() ? *it : none;
}
inline double num(const Json& j, const char* key, double fallback) { return utils::number_field(j, key, fallback); }
// The i-th number of a list of the record; the fallback when missing.
inline double list_at(const Json& j, const char* key, std::size_t i, double fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() <= i || !(*it)[i].is_number()) return fallback;
  return (*it)[i].get<double>();
}
inline engine::tween::TweenId move(const engine::display::NodePtr& node, engine::tween::Props props, double ms,
                                   const std::string& easing = "", std::function<void()> done = nullptr, double delay = 0) {
  engine::tween::Params p(ms, easing);
  p.delay = delay;
  p.on_complete = std::move(done);
  return lib_object::tweens().to(node, std::move(props), p);
}

}  // namespace game::hospital::detail
