/*
 * Parks functions in a map under growing ids and hands out JSON handles that carry the id. Calling
 * or finally releasing a handle removes its entry, and a stale handle is then simply not found,
 * because ids are not reused.
 */
#include "game/state/event_callbacks.hpp"

#include <cstdint>
#include <map>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"

namespace game::event_callbacks {
namespace {

// Enough for every character's pending sequence and every sender's callback at once.
constexpr std::size_t kMaxPending = 2048;

struct State {
  std::map<std::uint64_t, Fn> fns;  // ordered by id: the oldest first
  std::map<std::uint64_t, int> holders;  // handles held more than once: how many hold them
  std::uint64_t next = 1;
};

State& state() { return game::globals().module<State>(); }

std::uint64_t id_of(const Json& h) {
  // Ids start at 1, which leaves 0 free to mean no handle.
  if (!is_handle(h)) return 0;
  return h["fn"].get<std::uint64_t>();
}

}  // namespace

Json add(Fn fn) {
  State& s = state();
  if (s.fns.size() >= kMaxPending) {
    engine::log::always("EVENT_CALLBACKS", "too many callbacks waiting; the oldest is dropped");
    s.holders.erase(s.fns.begin()->first);
    s.fns.erase(s.fns.begin());
  }
  const std::uint64_t id = s.next++;
  s.fns.emplace(id, std::move(fn));
  return Json{{"fn", id}};
}

bool is_handle(const Json& v) { return v.is_object() && v.size() == 1 && v.contains("fn") && v["fn"].is_number_unsigned(); }

bool call(const Json& handle, Json arg) {
  const std::uint64_t id = id_of(handle);
  if (!id) return false;
  State& s = state();
  auto it = s.fns.find(id);
  if (it == s.fns.end()) return false;
  // Taken out of the map before it runs, so the callback can add or release handles itself, and a
  // nested call with its own handle returns false.
  Fn fn = std::move(it->second);
  s.fns.erase(it);
  s.holders.erase(id);
  if (fn) fn(arg);
  return true;
}

void hold(const Json& handle) {
  const std::uint64_t id = id_of(handle);
  State& s = state();
  if (id && s.fns.count(id)) ++s.holders[id];
}

void release(const Json& handle) {
  const std::uint64_t id = id_of(handle);
  if (!id) return;
  State& s = state();
  // After two holds the count is 2: the first release lowers it to 1 and returns, the second
  // reaches 0 and forgets the callback.
  if (auto h = s.holders.find(id); h != s.holders.end() && --h->second > 0) return;
  s.holders.erase(id);
  s.fns.erase(id);
}

std::size_t pending() { return state().fns.size(); }

}  // namespace game::event_callbacks
