#pragma once
// The named event bus. Dispatch is synchronous inside post(): when post() returns, every
// listener has run. Listeners may add or remove listeners while a dispatch runs; one that is
// removed is not called again, one that is added waits for the next post.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

using Json = nlohmann::json;
using ListenerId = std::uint64_t;

class EventBus {
 public:
  using Listener = std::function<void(Json& event)>;

  ListenerId add(const std::string& name, Listener fn);
  bool remove(ListenerId id);
  void remove_all(const std::string& name);
  bool has_listeners(const std::string& name) const;
  std::size_t listener_count(const std::string& name) const;
  // Every event name with live listeners and how many, sorted by name (for debug dumps).
  std::vector<std::pair<std::string, std::size_t>> listener_table() const;

  // The payload gets a "name" field with the event name. Listeners may write into it.
  void post(const std::string& name, Json& event);
  void post(const std::string& name, Json&& event = Json::object());

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool removed = false;
  };
  std::unordered_map<std::string, std::vector<Entry>> listeners_;
  std::unordered_map<ListenerId, std::string> names_;
  ListenerId next_ = 1;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
