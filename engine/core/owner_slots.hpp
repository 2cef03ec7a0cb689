#pragma once
// The named single slots of owners (a display object's address or a record's key), each
// holding the id of one timer or tween. The timer and tween sets keep one table each; an
// id leaves its slot when the set lets the timer or tween go, or when the owner is cleared.
#include <map>
#include <string>
#include <utility>

namespace engine {

template <class Id>
class OwnerSlots {
 public:
  void set(const void* owner, const std::string& name, Id id) { slots_[{owner, name}] = id; }
  Id get(const void* owner, const std::string& name) const {
    auto it = slots_.find({owner, name});
    return it == slots_.end() ? Id{} : it->second;
  }
  void clear(const void* owner, const std::string& name) { slots_.erase({owner, name}); }
  void clear_owner(const void* owner) { slots_.erase(begin(owner), end(owner)); }
  // Empties the owner's slots that hold the id.
  void forget(const void* owner, Id id) {
    for (auto it = begin(owner), stop = end(owner); it != stop;) it = it->second == id ? slots_.erase(it) : std::next(it);
  }
  std::size_t size() const { return slots_.size(); }

 private:
  using Map = std::map<std::pair<const void*, std::string>, Id>;
  typename Map::iterator begin(const void* owner) { return slots_.lower_bound({owner, std::string()}); }
  typename Map::iterator end(const void* owner) {
    auto it = begin(owner);
    while (it != slots_.end() && it->first.first == owner) ++it;
    return it;
  }
  Map slots_;
};

}  // namespace engine
