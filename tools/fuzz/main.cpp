// fuzz [--seconds N] [--seed N] [--out DIR] [TARGET...]
// fuzz --replay TARGET FILE
// A self-contained mutation driver for the parsers' fuzz entry points: it starts from seed
// files of the source tree, mutates them (bit and byte changes, cuts, copies, splices and
// tokens the parsers care about) and runs each target for the given time. Built with the
// sanitizer build (build/test), a fault stops the run with the sanitizer's report; the
// input is written to DIR (default: the current folder) as crash-TARGET-N.bin first, and
// an input that runs longer than 10 s is written as hang-TARGET-N.bin. tools/fuzz/run runs
// every target for a minute.
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/testing/fuzz.hpp"
#include "game/core/fuzz_targets.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;
namespace ef = engine::testing::fuzz;

namespace {

struct TargetInfo {
  const char* name;
  ef::Target run;
  std::vector<std::string> seed_paths;  // files or folders under the source tree
  std::vector<std::string> inline_seeds;
};

const std::vector<TargetInfo>& targets() {
  static const std::vector<TargetInfo> t = {
      {"script", ef::script, {"game/testdata"}, {"wait 100\ntap 10 20\ndrag 1 2 3 4 500\nkey back\nclock +60\nquit\n"}},
      {"key_value", game::fuzz::key_value, {}, {"rate_dialog_choice<=>2~rate_dialog_first_show_date<=>600~",
                                                "1:app_id<=>y~2:app_id<=>z~2:n<=>3~", "a<=>true~b<=>0.5~"}},
      {"settings", game::fuzz::settings, {"assets/config/settings.json"}, {"{}"}},
      {"backup_import", game::fuzz::backup_import, {}, {}},
      {"skeleton_read", ef::skeleton_read, {"engine/skeleton/testdata"}, {}},
      {"skeleton_pose", ef::skeleton_pose, {"engine/skeleton/testdata"}, {}},
      {"json_document", ef::json_document, {"game/state/testdata", "assets/data/constants.json"}, {"[1,{\"a\":null}]"}},
      {"documents", game::fuzz::documents, {"game/state/testdata", "assets/data/constants.json"},
       {"{\"first_run\":1700000000,\"date\":\"x\"}"}},
  };
  return t;
}

const char* const kTokens[] = {"[",      "]",     "{",       "}",   "\"",    ":",    ",",    "~",      "<=>",
                               "1e308",  "-1e308", "1e-17",  "1e17", "nan",  "inf",  "null", "true",   "-0",
                               "../",    "/",     "\n",      " ",   "\\u0000", "\xff", "9223372036854775807",
                               "wait ",  "drag ", "tap ",    "clock +", "\"time\": ", "\"duration\": ",
                               "\"curve\": [0.25, 0, 0.75, 1]", "\"animations\": {", "\"bones\": [",
                               "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["};

// The input being run, for the crash and hang handlers (which may only use plain calls).
const std::string* g_current = nullptr;
char g_crash_path[4096];
char g_hang_path[4096];

void write_current(const char* path) {
  if (!g_current) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < g_current->size()) {
    const ssize_t n = ::write(fd, g_current->data() + done, g_current->size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  ::close(fd);
  const char msg[] = "fuzz: the input was written to ";
  (void)!::write(2, msg, sizeof msg - 1);
  (void)!::write(2, path, std::strlen(path));
  (void)!::write(2, "\n", 1);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer calls this as it ends the process on a fault it found.
void on_death() { write_current(g_crash_path); }
#endif

void on_signal(int sig) {
  write_current(sig == SIGALRM ? g_hang_path : g_crash_path);
  ::signal(sig, SIG_DFL);
  ::raise(sig == SIGALRM ? SIGABRT : sig);
}

void arm_timer(int seconds) {
  itimerval t{};
  t.it_value.tv_sec = seconds;
  ::setitimer(ITIMER_REAL, &t, nullptr);
}

std::string read_whole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> seeds_of(const TargetInfo& t) {
  std::vector<std::string> out(t.inline_seeds.begin(), t.inline_seeds.end());
  const fs::path root = TOLVY_SOURCE_DIR;
  for (const auto& rel : t.seed_paths) {
    std::error_code ec;
    const fs::path p = root / rel;
    if (fs::is_directory(p, ec)) {
      for (auto& e : fs::directory_iterator(p, ec))
        if (e.is_regular_file() && e.file_size() < (1 << 20) && e.path().extension() != ".md")
          out.push_back(read_whole(e.path()));
    } else if (fs::is_regular_file(p, ec)) {
      out.push_back(read_whole(p));
    }
  }
  if (out.empty()) out.push_back("");
  return out;
}

class Mutator {
 public:
  explicit Mutator(unsigned seed) : rng_(seed) {}
  std::size_t below(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }

  std::string mutate(const std::vector<std::string>& pool) {
    std::string s = pool[below(pool.size())];
    const int steps = 1 + int(below(8));
    for (int i = 0; i < steps; ++i) step(s, pool);
    if (s.size() > (1u << 20)) s.resize(1u << 20);
    return s;
  }

 private:
  void step(std::string& s, const std::vector<std::string>& pool) {
    const std::size_t at = below(s.size() + 1);
    switch (below(9)) {
      case 0:
        if (!s.empty()) s[below(s.size())] ^= char(1u << below(8));
        break;
      case 1:
        if (!s.empty()) s[below(s.size())] = char(below(256));
        break;
      case 2: s.insert(at, 1, char(below(256))); break;
      case 3:
        if (!s.empty()) s.erase(below(s.size()), 1 + below(std::min<std::size_t>(s.size(), 64)));
        break;
      case 4: {  // copy a piece elsewhere
        if (s.empty()) break;
        const std::size_t from = below(s.size());
        const std::string piece = s.substr(from, 1 + below(std::min<std::size_t>(s.size() - from, 256)));
        s.insert(below(s.size() + 1), piece);
        break;
      }
      case 5:
      case 6: s.insert(at, kTokens[below(std::size(kTokens))]); break;
      case 7: {  // splice with another seed
        const std::string& other = pool[below(pool.size())];
        const std::size_t cut = below(other.size() + 1);
        s = s.substr(0, at) + other.substr(cut);
        break;
      }
      case 8: {  // a digit run made huge or negative
        for (std::size_t i = at; i < s.size(); ++i)
          if (s[i] >= '0' && s[i] <= '9') {
            s.insert(i, below(2) ? "-" : "99999999999999999999");
            break;
          }
        break;
      }
    }
  }
  std::mt19937 rng_;
};

int usage() {
  std::fprintf(stderr, "usage: fuzz [--seconds N] [--seed N] [--out DIR] [TARGET...]\n"
                       "       fuzz --replay TARGET FILE\ntargets:");
  for (const auto& t : targets()) std::fprintf(stderr, " %s", t.name);
  std::fprintf(stderr, "\n");
  return 2;
}

const TargetInfo* find(const std::string& name) {
  for (const auto& t : targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  unsigned seed = 1;
  fs::path out = ".";
  std::vector<const TargetInfo*> chosen;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--replay" && i + 2 < argc) {
      const TargetInfo* t = find(argv[i + 1]);
      if (!t) return usage();
      const std::string input = read_whole(argv[i + 2]);
      t->run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      std::printf("fuzz: %s ran %s without a fault\n", t->name, argv[i + 2]);
      return 0;
    } else if (const TargetInfo* t = find(a)) {
      chosen.push_back(t);
    } else {
      return usage();
    }
  }
  if (!(seconds > 0)) return usage();
  if (chosen.empty())
    for (const auto& t : targets()) chosen.push_back(&t);
  std::error_code ec;
  fs::create_directories(out, ec);
  // Complaints about bad input are expected by the thousand: they are not printed.
  engine::log::set_sink([](const std::string&) {});

#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(on_death);
#endif
  ::signal(SIGALRM, on_signal);
  ::signal(SIGSEGV, on_signal);
  ::signal(SIGABRT, on_signal);

  for (const TargetInfo* t : chosen) {
    std::vector<std::string> pool = seeds_of(*t);
    if (std::string(t->name) == "backup_import") {
      // A real backup of a fresh game is the seed.
      pool.push_back(R"({"metadata":{"timestamp":1700000000,"level":1},"stats":{"game":{},"stats":{"coins":5},)"
                     R"("character":{},"rooms":{"bathroom":{},"livingroom":{},"kitchen":{},"bedroom":{}}},)"
                     R"("lib_stats_owned.json":{"food":{}},"session.dat":{"music":true}})");
    }
    Mutator m(seed);
    std::snprintf(g_crash_path, sizeof g_crash_path, "%s/crash-%s-%u.bin", out.c_str(), t->name, seed);
    std::snprintf(g_hang_path, sizeof g_hang_path, "%s/hang-%s-%u.bin", out.c_str(), t->name, seed);
    const auto start = std::chrono::steady_clock::now();
    long runs = 0;
    auto run_one = [&](const std::string& input) {
      g_current = &input;
      arm_timer(10);
      t->run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      arm_timer(0);
      g_current = nullptr;
      ++runs;
    };
    for (const auto& s : pool) run_one(s);  // the seeds themselves first
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
      run_one(m.mutate(pool));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fuzz: %-14s %8ld inputs in %.0f s, no fault\n", t->name, runs, took);
    std::fflush(stdout);
  }
  return 0;
}
