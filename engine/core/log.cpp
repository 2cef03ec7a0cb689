/*
 * Debug and always lines meet in emit, which joins prefix and message and hands the line to the
 * sink, or to stderr while none is set.
 */
#include "engine/core/log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine::log {
namespace {
std::atomic<bool> g_debug{false};
std::mutex g_mutex;
Sink& sink() {
  static Sink s;
  return s;
}
void emit(std::string_view prefix, std::string_view message) {
  std::string line;
  line.reserve(prefix.size() + message.size() + 2);
  line.append(prefix).append(": ").append(message);
  // Held through the sink's call, so lines arrive one at a time; the mutex is not recursive, so a
  // sink must not log or call set_sink.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (sink()) {
    sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}
}  // namespace

void set_debug(bool on) { g_debug = on; }
bool debug_enabled() { return g_debug; }
void debug(std::string_view prefix, std::string_view message) {
  if (g_debug) emit(prefix, message);
}
void always(std::string_view prefix, std::string_view message) { emit(prefix, message); }
void set_sink(Sink s) {
  std::lock_guard<std::mutex> lock(g_mutex);
  sink() = std::move(s);
}

}  // namespace engine::log
