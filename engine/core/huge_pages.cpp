#include "engine/core/huge_pages.hpp"

#include <gnu/libc-version.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine::huge_pages {

namespace {
constexpr const char* kTunable = "glibc.malloc.hugetlb";
}

std::optional<std::string> tunables_with_huge_pages(const char* now) {
  const std::string have = now ? now : "";
  std::size_t at = 0;
  while (at <= have.size()) {
    const std::size_t end = std::min(have.find(':', at), have.size());
    const std::string item = have.substr(at, end - at);
    if (item.rfind(std::string(kTunable) + "=", 0) == 0) return std::nullopt;
    at = end + 1;
  }
  const std::string add = std::string(kTunable) + "=1";
  return have.empty() ? add : have + ":" + add;
}

bool kernel_offers(const std::string& enabled) {
  return enabled.find("[always]") != std::string::npos || enabled.find("[madvise]") != std::string::npos;
}

bool library_offers(const std::string& version) {
  int major = 0, minor = 0;
  if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) return false;
  return major > 2 || (major == 2 && minor >= 35);
}

void restart_with_huge_pages(char** argv) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's own allocator serves the heap: the tunable would change nothing.
  (void)argv;
#else
  // A program started with raised rights has the variable taken away from it, and would start
  // itself over and over.
  if (!argv || !argv[0] || getauxval(AT_SECURE)) return;
  const char* now = std::getenv("GLIBC_TUNABLES");
  const auto wanted = tunables_with_huge_pages(now);
  if (!wanted || !library_offers(gnu_get_libc_version())) return;
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  std::stringstream text;
  text << file.rdbuf();
  if (!kernel_offers(text.str())) return;
  // By the program file's own path, which also names the process (ps, top) as before.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  self[n] = 0;
  const std::string before = now ? now : "";
  setenv("GLIBC_TUNABLES", wanted->c_str(), 1);
  std::fflush(nullptr);
  execv(self, argv);
  // Not restarted: the variable goes back to what it was, for the programs this one starts.
  if (now) setenv("GLIBC_TUNABLES", before.c_str(), 1);
  else unsetenv("GLIBC_TUNABLES");
#endif
}

}  // namespace engine::huge_pages
