// The game executable: parses the flags, opens the window (or an offscreen one), and runs
// the frame loop on the real clock, or on the game's own clock for headless and scripted runs.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/shutdown_deadline.hpp"
#include "engine/core/window.hpp"
#include "engine/display/stage.hpp"
#include "engine/input/touch_devices.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "engine/testing/script.hpp"
#include "game/core/build_info.hpp"
#include "game/core/documents_lock.hpp"
#include "game/app/app.hpp"
#include "game/app/desktop_window.hpp"
#include "game/core/launch_options.hpp"
#include "game/core/headless_clock.hpp"
#include "game/core/window_size.hpp"

namespace {

// SIGINT or SIGTERM seen by a run on the game's own clock (0: none). The loop reads it
// before every frame and ends the run as a quit does, so the session is saved.
volatile std::sig_atomic_t g_quit_signal = 0;
// The game was started with no display and no script: it runs headless and says so.
bool g_no_display = false;

void on_quit_signal(int sig) { g_quit_signal = sig; }

// A close ends this long after the frame that hears it. The save is whole well before; on a busy
// machine what is left (the sound device, the window, the drivers' threads joined as the process
// exits) took many seconds (freeing a sanitized game's memory, a sound device joining a mixer
// that first writes all it is behind), so a window closed by the player went on. The save has
// five seconds of its own: milliseconds on any machine, unless the disk stalls, and then the
// game ends with its last save kept whole; what is left after a save that took long still has
// half a second.
constexpr engine::ShutdownDeadline::Limits kClosingLimits{1'500, 5'000, 500};

// The bound on the end of the process, made before the window and the drivers: a static, so
// that it is destroyed only after the handlers the drivers leave for the process's exit, and
// counts while they run.
engine::ShutdownDeadline& closing_deadline() {
  static engine::ShutdownDeadline deadline(kClosingLimits);
  return deadline;
}

void catch_quit_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// Ends a run on the game's own clock that stops making progress, with a message: such a run
// has nobody to close it, and one stuck in a wait must not hang whoever started it. The main
// thread counts frames; this thread counts its own ticks, so a machine that stalls the whole
// process (a loaded host) does not count as the game being stuck.
class StuckRunGuard {
 public:
  explicit StuckRunGuard(int limit_seconds) : limit_(limit_seconds), thread_([this] { watch(); }) {}
  ~StuckRunGuard() {
    {
      std::lock_guard l(m_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  void frame_done() { frames_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void watch() {
    std::unique_lock l(m_);
    std::uint64_t seen = frames_.load();
    int still = 0;
    while (!cv_.wait_for(l, std::chrono::seconds(1), [&] { return stop_; })) {
      const std::uint64_t now = frames_.load();
      still = now == seen ? still + 1 : 0;
      seen = now;
      if (still < limit_) continue;
      std::fprintf(stderr, "MAIN: the run is stuck: no frame has finished in %d s; it stops unsaved\n", limit_);
      std::fflush(nullptr);
      std::_Exit(1);
    }
  }
  const int limit_;
  std::atomic<std::uint64_t> frames_{0};
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread thread_;
};

// A scene the player named that the game does not have: say so and list the ones it has.
bool scene_exists(game::App& app, const std::string& name) {
  if (name.empty() || app.composer().has_scene(name)) return true;
  std::string list;
  auto names = app.composer().scene_names();
  std::sort(names.begin(), names.end());
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  std::fprintf(stderr, "tolvy: there is no scene %s; the scenes are: %s\n", name.c_str(), list.c_str());
  return false;
}

// The log of a run whose documents folder cannot be used: every writer that then fails says
// so there, and the player reads one line about it (the game's own MAIN lines still show).
std::FILE* g_unsaved_log = nullptr;

void log_to_file_from_now(const std::string& why) {
  // A fresh name the system makes, created exclusively and readable by the player alone: a
  // name another user could guess would let a link planted there send the log over a file.
  std::error_code ec;
  std::string file =
      (std::filesystem::temp_directory_path(ec) / ("tolvy-unsaved-" + std::to_string(getpid()) + "-XXXXXX.log")).string();
  const int fd = ec ? -1 : ::mkostemps(file.data(), 4, O_CLOEXEC);
  g_unsaved_log = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
  if (!g_unsaved_log) {
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "MAIN: %s; the game will not be saved\n", why.c_str());
    return;
  }
  std::setvbuf(g_unsaved_log, nullptr, _IOLBF, 0);
  std::fprintf(stderr, "MAIN: %s; the game will not be saved (what fails to be written is in %s)\n", why.c_str(),
               file.c_str());
  std::fprintf(g_unsaved_log, "MAIN: %s; the game will not be saved\n", why.c_str());
  engine::log::set_sink([](const std::string& line) {
    std::fprintf(g_unsaved_log, "%s\n", line.c_str());
    if (line.rfind("MAIN: ", 0) == 0) std::fprintf(stderr, "%s\n", line.c_str());
  });
}

bool prepare_documents(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    log_to_file_from_now("cannot use the documents folder " + dir + " (" + (ec ? ec.message() : "not a folder") + ")");
    return false;
  }
  // A folder that is there but refuses files (read-only, not ours) is found now, with one line,
  // instead of by every writer later.
  const std::filesystem::path probe = std::filesystem::path(dir) / (".tolvy-write-check-" + std::to_string(getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    log_to_file_from_now("cannot write in the documents folder " + dir + " (" + std::strerror(errno) + ")");
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

game::AppOptions app_options(const game::LaunchOptions& opt) {
  game::AppOptions o;
  o.documents = opt.documents;
  if (opt.seed_given) o.seed = opt.seed;
  o.scene = opt.scene;
  o.settings_overrides = opt.settings;
  return o;
}

// A run on the game's own clock: headless (a number of seconds) or scripted.
int run_on_game_clock(const game::LaunchOptions& opt) {
  // Nobody hears a headless run: OpenAL's null device keeps the sound bookkeeping without
  // probing the machine's sound drivers. A driver the user names is kept, so that OpenAL Soft's
  // wave writer ("wave", with its file in the user's alsoft.conf) can record the game's mix.
  setenv("ALSOFT_DRIVERS", "null", 0);
  engine::testing::HarnessOptions ho;
  ho.window = true;
  // The shape a desktop window opens at (16 by 9, the design area's full width at the content's
  // height), so a script sees what a player sees. It grows by the ad banner's band when ads
  // run, and a script may resize it ("window W H") up to the size of its surface.
  ho.window_height = 360;
  ho.window_width = int(ho.window_height * game::window_size::first_width / game::window_size::first_height);
  ho.window_max_width = 1600;
  ho.window_max_height = 1200;
  ho.seed = opt.seed_given ? opt.seed : 1;
  // The device clock goes on from the last run on this documents folder: the machine's time
  // between two runs is no absence of the player's.
  ho.device_start_seconds = game::headless_clock::start(opt.documents, double(std::time(nullptr)));
  // Downloads and picture reads end between the same two frames on an idle or a busy machine.
  ho.await_real_time_work = true;
  auto& closing = closing_deadline();
  int ending = 0;  // the status of the run's end, once it ends
  engine::testing::Harness h(ho);
  closing.saving_on_exit(h.rt(), [&ending] { return ending; });
  StuckRunGuard guard(300);
  h.set_should_quit([&guard] {
    guard.frame_done();
    return g_quit_signal != 0;
  });
  catch_quit_signals();  // after the window: SDL leaves handlers it finds in place alone
  if (!h.window()) {
    std::fprintf(stderr, "MAIN: no OpenGL context could be made, even offscreen\n");
    return 1;
  }
  auto options = app_options(opt);
  options.grow_first_window = true;
  options.max_window_height = ho.window_max_height;
  game::App app(h.rt(), h.window(), options);
  if (!scene_exists(app, opt.scene)) return 2;
  app.launch();
  // Nobody watches a run on the game's own clock: it draws only the pictures it saves or
  // describes (a screenshot, a dump, the last frame) and steps its clock through the rest.
  auto* renderer = app.renderer();
  if (renderer) renderer->set_every_frame(false);
  auto draw = [&] {
    if (renderer) renderer->draw(app.stage(), h.rt().screen(), h.rt().time_ms());
  };
  // Ends the run: the exit event lets the game save; a signal gives its conventional status.
  // The quit comes through the harness, whose quitting frame waits for no work under way,
  // whatever is on screen.
  auto finish = [&](int status) {
    if (!h.rt().exit_requested()) h.set_should_quit([] { return true; });
    if (renderer) renderer->set_every_frame(true);
    ending = g_quit_signal ? 128 + int(g_quit_signal) : status;
    h.frame();
    game::headless_clock::remember(opt.documents, h.device_clock().seconds());
    closing.arm(ending);
    if (!g_quit_signal) return status;
    std::fprintf(stderr, "MAIN: %s: the run ends, the game is saved\n", g_quit_signal == SIGINT ? "interrupted" : "terminated");
    return 128 + int(g_quit_signal);
  };
  auto screenshot = [&](const std::string& file) {
    bool ok = app.screenshot(file);
    if (ok) std::printf("MAIN: screenshot %s\n", file.c_str());
    return ok;
  };
  if (!opt.script.empty()) {
    std::string text;
    if (auto why = engine::testing::read_script_file(opt.script, text)) {
      std::fprintf(stderr, "MAIN: cannot read the script %s: %s\n", opt.script.c_str(), why->c_str());
      return 2;
    }
    std::vector<engine::testing::ScriptCommand> cmds;
    if (auto err = engine::testing::parse_script(text, cmds)) {
      std::fprintf(stderr, "MAIN: %s:%d: %s\n", opt.script.c_str(), err->line, err->message.c_str());
      return 2;
    }
    bool quit = false;
    if (auto err = engine::testing::run_script(h, cmds, {screenshot, draw}, &quit)) {
      std::fprintf(stderr, "MAIN: %s:%d: %s\n", opt.script.c_str(), err->line, err->message.c_str());
      return finish(err->status);
    }
    if (g_quit_signal) return finish(0);
    if (!opt.screenshot.empty() && !screenshot(opt.screenshot)) return finish(1);
    return finish(0);
  }
  // Without --screenshot the picture goes beside the saved game, never into the working folder.
  const std::string file =
      opt.screenshot.empty() ? (std::filesystem::path(opt.documents) / "tolvy-headless.png").string() : opt.screenshot;
  if (g_no_display)
    std::printf("MAIN: no display (DISPLAY and WAYLAND_DISPLAY are not set): the game runs headless for %g game "
                "seconds and saves its last picture\n", opt.seconds);
  h.advance(opt.seconds * 1000.0);
  if (g_quit_signal) return finish(0);
  return finish(screenshot(file) ? 0 : 1);
}

int run_windowed(const game::LaunchOptions& opt) {
  auto& closing = closing_deadline();
  engine::RuntimeOptions ro;
  ro.seed = opt.seed_given ? opt.seed : std::uint64_t(std::time(nullptr));
  engine::Runtime rt(std::move(ro));
  closing.saving_on_exit(rt, [] { return 0; });
  engine::Window win;
  auto options = app_options(opt);
  if (!game::desktop_window::open(win, rt, opt.documents, options)) return 1;
  engine::detect_touch_devices(rt, opt.headless);
  {
    game::App app(rt, &win, options);
    if (!scene_exists(app, opt.scene)) return 2;
    app.launch();
    rt.start();
    // A frame that would look as the one on screen is not drawn again: an idle room costs
    // the software rasteriser nothing, and anything that moves is drawn every frame.
    auto* renderer = app.renderer();
    if (renderer) renderer->set_only_changed(true);
    engine::run_window_loop(rt, win, [renderer](bool drawn) {
      if (renderer) renderer->set_every_frame(drawn);
    });
    if (auto* r = app.renderer())
      engine::log::debug("MAIN", std::to_string(r->frames_drawn()) + " frames drawn, " +
                                     std::to_string(r->frames_unchanged()) + " left out as unchanged");
    game::window_size::Size last;
    win.size(last.width, last.height);
    if (last.width > 0 && last.height > 0) game::window_size::remember(opt.documents, last);
    closing.arm(0);  // the game saved in the loop's last frame
  }
  return 0;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer's check at exit stops every thread to scan it; with the GL driver's and the
// audio mixer's threads still winding down, its tracer now and then crashes and the run fails.
// The game itself skips that check; the test programs keep it, so a leak still fails a test.
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

int main(int argc, char** argv) {
  // Whole lines reach a pipe as they are written, so a run watched through one shows how far it got.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opt = game::parse_launch_options(args, error);
  if (!opt) {
    std::fprintf(stderr, "tolvy: %s\n%s", error.c_str(), game::usage_text());
    return 2;
  }
  if (opt->help) {
    std::printf("%s", game::usage_text());
    return 0;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!opt->headless && !(display && *display) && !(wayland && *wayland)) {
    opt->headless = true;
    g_no_display = opt->script.empty();
  }
  if (opt->documents.empty()) opt->documents = game::default_documents_folder();
  const bool documents_ok = prepare_documents(opt->documents);
  // One game per documents folder, held for the whole run.
  game::DocumentsLock lock;
  const auto locked = lock.take(opt->documents);
  // A folder the game can write but not lock could be another game's too: it is refused, as
  // a folder in use is. In a folder that cannot be written nothing is saved, so none is at risk.
  if (locked == game::DocumentsLock::Result::in_use ||
      (locked == game::DocumentsLock::Result::unavailable && documents_ok)) {
    const std::string lock_file = (std::filesystem::path(opt->documents) / "tolvy.lock").string();
    const std::string text =
        locked == game::DocumentsLock::Result::in_use
            ? "Another Tolvy is already running on the documents folder " + opt->documents +
                  ". Close it first, or give this one another folder with --documents."
            : "Tolvy cannot lock its documents folder " + opt->documents + ": the lock file " + lock_file +
                  " cannot be opened for writing (" + lock.why() +
                  "). Another game could be saving there. When no other Tolvy runs, remove " + lock_file +
                  " (or whatever stands at that name) and start again, or give this one another folder with "
                  "--documents.";
    std::fprintf(stderr, "tolvy: %s\n", text.c_str());
    if (!opt->headless && opt->script.empty())
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, game::game_name(), text.c_str(), nullptr);
    return 1;
  }

  if (opt->headless || !opt->script.empty()) return run_on_game_clock(*opt);
  if (!documents_ok) {
    std::fprintf(stderr, "MAIN: the game does not start in a window it could not save; give it a folder it can write "
                         "with --documents DIR\n");
    const std::string text = "Tolvy cannot save its game in " + opt->documents +
                             ". Give it a folder it can write with --documents.";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, game::game_name(), text.c_str(), nullptr);
    return 1;
  }
  return run_windowed(*opt);
}
