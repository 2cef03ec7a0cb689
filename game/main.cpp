// The game executable: parses the flags, opens the window (or an offscreen one), and runs
// the frame loop on the real clock, or on the game's own clock for headless and scripted runs.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/window.hpp"
#include "engine/input/touch_devices.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "engine/testing/script.hpp"
#include "game/core/build_info.hpp"
#include "game/core/documents_lock.hpp"
#include "game/core/app.hpp"
#include "game/core/launch_options.hpp"
#include "game/core/window_size.hpp"

namespace {

// SIGINT or SIGTERM seen by a run on the game's own clock (0: none). The loop reads it
// before every frame and ends the run as a quit does, so the session is saved.
volatile std::sig_atomic_t g_quit_signal = 0;

void on_quit_signal(int sig) { g_quit_signal = sig; }

void catch_quit_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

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

bool prepare_documents(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "MAIN: cannot use the documents folder %s (%s); the game will not be saved\n", dir.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return false;
  }
  return true;
}

// False for a folder or anything else that cannot be read whole.
bool read_file(const std::string& path, std::string& out) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

game::AppOptions app_options(const game::LaunchOptions& opt) {
  game::AppOptions o;
  o.documents = opt.documents;
  if (opt.seed_given) o.seed = opt.seed;
  o.scene = opt.scene;
  return o;
}

// A run on the game's own clock: headless (a number of seconds) or scripted.
int run_on_game_clock(const game::LaunchOptions& opt) {
  // Nobody hears a headless run: OpenAL's null device keeps the sound bookkeeping without
  // probing the machine's sound drivers.
  setenv("ALSOFT_DRIVERS", "null", 1);
  engine::testing::HarnessOptions ho;
  ho.window = true;
  ho.window_width = 570;  // the design area's shape, as a first window has it
  ho.window_height = 360;
  ho.seed = opt.seed_given ? opt.seed : 1;
  ho.device_start_seconds = double(std::time(nullptr));
  engine::testing::Harness h(ho);
  h.set_should_quit([] { return g_quit_signal != 0; });
  catch_quit_signals();  // after the window: SDL leaves handlers it finds in place alone
  if (!h.window()) {
    std::fprintf(stderr, "MAIN: no OpenGL context could be made, even offscreen\n");
    return 1;
  }
  game::App app(h.rt(), h.window(), app_options(opt));
  if (!scene_exists(app, opt.scene)) return 2;
  app.launch();
  // Ends the run: the exit event lets the game save; a signal gives its conventional status.
  auto finish = [&](int status) {
    if (!h.rt().exit_requested()) h.rt().request_exit();
    h.frame();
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
    if (!read_file(opt.script, text)) {
      std::fprintf(stderr, "MAIN: cannot read the script %s\n", opt.script.c_str());
      return 2;
    }
    std::vector<engine::testing::ScriptCommand> cmds;
    if (auto err = engine::testing::parse_script(text, cmds)) {
      std::fprintf(stderr, "MAIN: %s:%d: %s\n", opt.script.c_str(), err->line, err->message.c_str());
      return 2;
    }
    bool quit = false;
    if (auto err = engine::testing::run_script(h, cmds, {screenshot}, &quit)) {
      std::fprintf(stderr, "MAIN: %s:%d: %s\n", opt.script.c_str(), err->line, err->message.c_str());
      return finish(err->status);
    }
    if (g_quit_signal) return finish(0);
    if (!opt.screenshot.empty() && !screenshot(opt.screenshot)) return finish(1);
    return finish(0);
  }
  h.advance(opt.seconds * 1000.0);
  if (g_quit_signal) return finish(0);
  // Without --screenshot the picture goes beside the saved game, never into the working folder.
  const std::string file =
      opt.screenshot.empty() ? (std::filesystem::path(opt.documents) / "tolvy-headless.png").string() : opt.screenshot;
  return finish(screenshot(file) ? 0 : 1);
}

int run_windowed(const game::LaunchOptions& opt) {
  engine::RuntimeOptions ro;
  ro.seed = opt.seed_given ? opt.seed : std::uint64_t(std::time(nullptr));
  engine::Runtime rt(std::move(ro));
  engine::Window win;
  engine::WindowOptions wo;
  wo.title = game::game_name();
  int usable_w = 0, usable_h = 0;
  engine::Window::usable_display_area(usable_w, usable_h);
  const auto first = game::window_size::first(usable_w, usable_h, game::window_size::read(opt.documents));
  wo.width = first.width;
  wo.height = first.height;
  wo.min_width = game::window_size::min_width;
  wo.min_height = game::window_size::min_height;
  if (!win.open(wo)) return 1;
  rt.screen().window_width = win.drawable_width();
  rt.screen().window_height = win.drawable_height();
  engine::detect_touch_devices(rt, opt.headless);
  {
    game::App app(rt, &win, app_options(opt));
    if (!scene_exists(app, opt.scene)) return 2;
    app.launch();
    rt.start();
    const double frame_ms = rt.frame_ms();
    while (!rt.exit_requested()) {
      const double t0 = rt.clock().now_ms();
      win.poll(rt);
      rt.frame();  // draws and swaps
      const double spent = rt.clock().now_ms() - t0;
      if (spent < frame_ms) SDL_Delay(Uint32(frame_ms - spent));
    }
    rt.frame();  // delivers the exit event: the game saves
  }
  game::window_size::Size last;
  win.size(last.width, last.height);
  if (last.width > 0 && last.height > 0) game::window_size::remember(opt.documents, last);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
  if (!opt->headless && !(display && *display) && !(wayland && *wayland)) opt->headless = true;
  if (opt->documents.empty()) opt->documents = game::default_documents_folder();
  prepare_documents(opt->documents);
  // One game per documents folder, held for the whole run.
  game::DocumentsLock lock;
  if (lock.take(opt->documents) == game::DocumentsLock::Result::in_use) {
    const std::string text = "Another Tolvy is already running on the documents folder " + opt->documents +
                             ". Close it first, or give this one another folder with --documents.";
    std::fprintf(stderr, "tolvy: %s\n", text.c_str());
    if (!opt->headless && opt->script.empty())
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, game::game_name(), text.c_str(), nullptr);
    return 1;
  }

  if (opt->headless || !opt->script.empty()) return run_on_game_clock(*opt);
  return run_windowed(*opt);
}
