/*
 * Ends a fuzz run with one stderr line naming target and reason, then aborts.
 */
#include "engine/testing/fuzz.hpp"

#include <cstdio>
#include <cstdlib>

namespace engine::testing::fuzz {

void fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "fuzz %s: %s\n", target, what.c_str());
  std::abort();
}

}  // namespace engine::testing::fuzz
