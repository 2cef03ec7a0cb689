#include "engine/core/probe.hpp"

#include <atomic>
#include <chrono>
#include <unordered_map>

namespace engine::probe {
namespace {
// The attached listeners by source. Kept apart from the sources themselves so that a source
// without a profiler carries nothing for it.
struct Table {
  std::unordered_map<const void*, Listener*> by_source;
  std::atomic<int> count{0};
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

void attach(const void* source, Listener* listener) {
  auto& t = table();
  t.by_source[source] = listener;
  t.count = int(t.by_source.size());
}

void detach(const void* source, const Listener* listener) {
  auto& t = table();
  auto it = t.by_source.find(source);
  if (it != t.by_source.end() && it->second == listener) t.by_source.erase(it);
  t.count = int(t.by_source.size());
}

Listener* of(const void* source) {
  auto& t = table();
  if (t.count.load(std::memory_order_relaxed) == 0) return nullptr;
  auto it = t.by_source.find(source);
  return it == t.by_source.end() ? nullptr : it->second;
}

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine::probe
