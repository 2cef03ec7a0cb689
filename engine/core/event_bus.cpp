/*
 * Keeps the listeners of each event name in the order they were added and calls them inside post.
 * A second map from id to name lets remove find the right list from the id alone. While a post
 * runs, removal only marks entries, and the outermost post sweeps them out once depth_ is back to
 * zero.
 */
#include "engine/core/event_bus.hpp"

#include "engine/core/probe.hpp"

#include <algorithm>

namespace engine {

ListenerId EventBus::add(const std::string& name, Listener fn) {
  ListenerId id = next_++;
  listeners_[name].push_back({id, std::move(fn)});
  names_[id] = name;
  return id;
}

bool EventBus::remove(ListenerId id) {
  auto it = names_.find(id);
  if (it == names_.end()) return false;
  auto& vec = listeners_[it->second];
  for (auto& e : vec)
    if (e.id == id) e.removed = true;
  names_.erase(it);
  if (depth_ == 0) {
    std::erase_if(vec, [](const Entry& e) { return e.removed; });
  } else {
    // Erasing now would shift the entries under the index loop in post, which could then skip a
    // live listener.
    dirty_ = true;
  }
  return true;
}

void EventBus::remove_all(const std::string& name) {
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  for (auto& e : it->second) {
    if (!e.removed) names_.erase(e.id);
    e.removed = true;
  }
  if (depth_ == 0) it->second.clear(); else dirty_ = true;
}

bool EventBus::has_listeners(const std::string& name) const { return listener_count(name) > 0; }

std::size_t EventBus::listener_count(const std::string& name) const {
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return 0;
  return std::count_if(it->second.begin(), it->second.end(), [](const Entry& e) { return !e.removed; });
}

std::vector<std::pair<std::string, std::size_t>> EventBus::listener_table() const {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const auto& [name, list] : listeners_)
    if (const std::size_t n = listener_count(name)) out.emplace_back(name, n);
  std::sort(out.begin(), out.end());
  return out;
}

void EventBus::post(const std::string& name, Json& event) {
  // An array or a number would throw on the string key below, so a payload that is not an object
  // is replaced and its value lost.
  if (!event.is_object()) event = Json::object();
  event["name"] = name;
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  ++depth_;
  // Only the listeners present at the start of the post are called; indices stay valid
  // because entries are only appended or marked removed while a dispatch runs.
  const std::size_t n = it->second.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Looked up afresh each turn, as an add by the previous listener can rehash the map and
    // invalidate the iterator.
    auto& vec = listeners_[name];
    if (i >= vec.size() || vec[i].removed) continue;
    Listener fn = vec[i].fn;  // a copy: the listener may remove itself
    if (auto* profiler = probe::of(this)) {
      const double t0 = probe::now_ms();
      fn(event);
      profiler->call("event", name, probe::now_ms() - t0);
    } else {
      fn(event);
    }
  }
  --depth_;
  if (depth_ == 0 && dirty_) {
    dirty_ = false;
    // Each name is swept, since listeners may have removed entries of events other than this one.
    for (auto& [k, vec] : listeners_) std::erase_if(vec, [](const Entry& e) { return e.removed; });
  }
}

void EventBus::post(const std::string& name, Json&& event) {
  Json e = std::move(event);
  post(name, e);
}

}  // namespace engine
