/*
 * Keeps the process's one pointer to the current record, which it does not own, and aborts on
 * access before set_globals has given it one.
 */
#include "game/core/globals.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/runtime.hpp"

namespace game {
namespace {
Globals* g_current = nullptr;
}

Globals& globals() {
  if (!g_current) {
    std::fprintf(stderr, "MAIN: globals used before the game set them up\n");
    std::abort();
  }
  return *g_current;
}

void set_globals(Globals* g) { g_current = g; }

std::size_t Globals::next_module_id() {
  // Counts across the process, so a type's id is the same index in each record's list.
  static std::atomic<std::size_t> next{0};
  return next++;
}

engine::Runtime& rt() { return *globals().rt; }
long long rnd(long long a, long long b) { return rt().random()(a, b); }

}  // namespace game
