#pragma once
// Small helpers the bathroom's props share: a tween with its easing and end, and a display
// object looked up in a registry.
#include <functional>
#include <string>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory::bathroom_detail {


// Moves the node's properties in `ms` with the named easing; `done` runs at the end.
inline engine::tween::TweenId move(const engine::display::NodePtr& node, engine::tween::Props props, double ms,
                                   const std::string& easing = "", std::function<void()> done = nullptr,
                                   double delay = 0) {
  engine::tween::Params p(ms, easing);
  p.delay = delay;
  p.on_complete = std::move(done);
  return lib_object::tweens().to(node, std::move(props), p);
}

inline engine::display::NodePtr find_item(const std::map<std::string, engine::display::NodePtr>& items,
                                          const std::string& key) {
  auto it = items.find(key);
  return it == items.end() ? nullptr : it->second;
}

}  // namespace game::home_lib_inventory::bathroom_detail
