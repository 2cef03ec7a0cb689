// One frame of a whole scene: the game started headless with its renderer on an offscreen
// window, the scene shown, 120 frames of warm-up, then 600 frames measured one by one. The
// figure is the main thread's CPU time of a frame (timers, tweens, per-frame handlers,
// physics, particles, skeletons and the draw submission); the software GPU's own threads
// and the wait for them are not counted. Of that time, the part inside the renderer's calls
// into GL (draws, uploads, state changes, the swap) is the driver's; the rest is our own
// code's, which does not move with the driver.
//
//   scene_frame NAME...      three figures per named scene: its mean frame,
//                            "scene_frame/NAME: X ms (budget 0.7, goal 0.5: ...)", its own
//                            part, "scene_frame/NAME_own: X ms (budget 0.25)" (the mean frame
//                            less its GL calls), and its worst,
//                            "scene_frame/NAME_worst: X ms (budget 4)"; counters gl_ms (the
//                            mean frame's GL part), draw_calls (batches), vertices, objects
//                            and texture_mb (the image textures it holds once drawn)
//                            (a transit scene, which goes on to another by itself, says
//                            "not measured (nothing to measure: ...)")
//   scene_frame --list       the names of every scene the game registers, one a line
//   scene_frame --frames=N   measures N frames instead of 600 (a longer run for a profiler)
//   scene_frame --plain      cached groups draw plainly: the figures without their pictures
//   scene_frame --reads      names on stderr each picture a measured frame reads at its first draw
// A home place is measured with the ad banner up (counter "banner" 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <filesystem>
#include <memory>

#include "bench/bench_game.hpp"
#include "bench/summary.hpp"
#include "engine/core/log.hpp"
#include "engine/core/window.hpp"
#include "engine/display/effects.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/render/gl_time.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/land/land_world.hpp"
#include "game/minigames/bubbles/bubbles.hpp"
#include "game/minigames/bug_connect/bug_connect.hpp"
#include "game/minigames/frame/scene.hpp"

namespace {

constexpr int warm_up_frames = bench::warm_up_frames;
int measured_frames = 600;  // --frames=N measures N frames (for profiling)
bool plain_groups = false;  // --plain: cached groups draw plainly (the figure without them)
bool name_reads = false;    // --reads: the pictures read late, named on stderr
constexpr double budget_ms = 0.7;
constexpr double goal_ms = 0.5;
constexpr double own_budget_ms = 0.25;  // the frame less its calls into GL
constexpr double worst_budget_ms = 4;  // a frame that takes longer shows as a hitch
using Game = bench::Game;
using engine::TouchPhase;

// The game object of the mini-game on screen, or null.
template <class G>
std::shared_ptr<G> minigame(Game& g) {
  auto* s = dynamic_cast<game::minigame_scene::MinigameScene*>(g.app->composer().current());
  return s ? std::dynamic_pointer_cast<G>(s->game().object) : nullptr;
}

// A tap spread over two measured frames: down ahead of frame n, up ahead of the next.
void tap_at(Game& g, int n, int every, double x, double y) {
  if (n % every == 0) g.harness->touch(0, TouchPhase::began, x, y);
  if (n % every == 1) g.harness->touch(0, TouchPhase::ended, x, y);
}
void tap_named(Game& g, int n, int every, const std::string& name) {
  double x = 0, y = 0;
  if (n % every < 2 && g.harness->position_of(name, x, y)) tap_at(g, n, every, x, y);
}

// Three neighbouring fruits of one colour on the bug-connect board, in content units.
bool find_chain(game::minigame_bug_connect::MinigameBugConnect& game, std::array<std::array<double, 2>, 3>& xy) {
  namespace bc = game::minigame_bug_connect;
  auto fruit = [&](int i, int j) -> bc::Tile* {
    bc::Tile* t = game.at(i, j);
    return t && !t->in_pool && !t->poped && t->color >= 1 && t->color <= 5 ? t : nullptr;
  };
  for (int i = 1; i <= bc::kColumns; ++i)
    for (int j = 1; j <= bc::kRows; ++j) {
      bc::Tile* a = fruit(i, j);
      if (!a) continue;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          bc::Tile* b = fruit(i + di, j + dj);
          if (!b || b == a || b->color != a->color) continue;
          for (int ei = -1; ei <= 1; ++ei)
            for (int ej = -1; ej <= 1; ++ej) {
              bc::Tile* c = fruit(i + di + ei, j + dj + ej);
              if (!c || c == a || c == b || c->color != a->color) continue;
              bc::Tile* chain[3] = {a, b, c};
              for (int k = 0; k < 3; ++k) chain[k]->local_to_content(0, 0, xy[k][0], xy[k][1]);
              return true;
            }
        }
    }
  return false;
}

// How a scene is played while it is measured: touches queued ahead of the frames (the frames
// that handle them are timed), after any set-up the scene needs. Null: the scene is measured
// as it stands.
void draw_plainly(engine::display::Node& n) {
  if (!n.is_group()) return;
  auto& g = static_cast<engine::display::Group&>(n);
  g.cached = false;
  for (auto& c : g.children()) draw_plainly(*c);
}

std::function<void(int)> player(Game& g, const std::string& scene) {
  auto& h = *g.harness;
  // Piano tiles scrolls its river: the next row's stone is stepped on every 20 frames.
  if (scene == "minigame_piano_tiles") return [&g](int n) { tap_named(g, n, 20, "touch_area"); };
  // The hen is tapped four frames apart once her countdown is over: she pushes and lays.
  if (scene == "minigame_hen") {
    h.advance(2500);
    return [&g](int n) { tap_named(g, n, 4, "hen"); };
  }
  // Block puzzle with its largest board, ten pieces laid out, one of them dragged about.
  if (scene == "minigame_block_puzzle" && h.tap("zone_6")) {
    h.advance(100);
    h.tap("button_play");
    h.frames(3 * warm_up_frames);
    return [&g, x = 0.0, y = 0.0](int n) mutable {
      const int k = n % 60;
      if (k == 0 && g.harness->position_of("piece_1", x, y)) g.harness->touch(0, TouchPhase::began, x, y);
      if (k > 0 && k < 30) g.harness->touch(0, TouchPhase::moved, x + 2.0 * k, y - 1.0 * k);
      if (k == 30) g.harness->touch(0, TouchPhase::ended, x + 60, y - 30);
    };
  }
  // Bubbles fires a shot a second, across the field, above the cannon's line.
  if (scene == "minigame_bubbles") {
    auto game = minigame<game::minigame_bubbles::MinigameBubbles>(g);
    if (!game) return nullptr;
    std::weak_ptr<game::minigame_bubbles::MinigameBubbles> w = game;
    return [&g, w](int n) {
      auto b = w.lock();
      if (!b || n % 60 > 1) return;
      static const double across[] = {-100, 40, -40, 100, 0};
      double x = 0, y = 0;
      b->local_to_content(b->grid.cx() + across[(n / 60) % 5], b->grid.cy() - 40, x, y);
      tap_at(g, n, 60, x, y);
    };
  }
  // Bug connect draws a chain of three every 90 frames, a fruit every three frames.
  if (scene == "minigame_bug_connect") {
    auto game = minigame<game::minigame_bug_connect::MinigameBugConnect>(g);
    if (!game) return nullptr;
    std::weak_ptr<game::minigame_bug_connect::MinigameBugConnect> w = game;
    return [&g, w, xy = std::array<std::array<double, 2>, 3>{}, found = false](int n) mutable {
      auto b = w.lock();
      const int k = n % 90;
      if (!b || k > 9 || k % 3) return;
      if (k == 0) found = find_chain(*b, xy);
      if (!found) return;
      const int at = std::min(k / 3, 2);
      g.harness->touch(0, k == 0 ? TouchPhase::began : k == 9 ? TouchPhase::ended : TouchPhase::moved, xy[at][0], xy[at][1]);
    };
  }
  // The moto racer rides with the gas held from the first frame, so the road scrolls, hills are
  // made and dropped and the background slides.
  if (scene == "minigame_moto_racer") {
    h.advance(1500);
    return [&g](int n) {
      if (n == 0) g.harness->touch(1, TouchPhase::began, 440, 150);
    };
  }
  // Surf race rides with the course scrolling, a held finger sweeping the surfer across the
  // field and back.
  if (scene == "minigame_surf_race") {
    h.advance(1200);
    return [&g](int n) {
      const double y = 160 + 120 * std::sin(n / 40.0);
      g.harness->touch(2, n == 0 ? TouchPhase::began : TouchPhase::moved, 240, y);
    };
  }
  return nullptr;
}

// Scenes measured in a second state as well: the name of the figure and the scene it shows.
const std::map<std::string, std::string> variants = {{"home_tolvyland_sea", "home_tolvyland"}};

void scene_frame(benchmark::State& state, const std::string& figure) {
  Game g("scene-frame");
  auto& composer = g.app->composer();
  const auto variant = variants.find(figure);
  const std::string scene = variant == variants.end() ? figure : variant->second;
  // A shop is an overlay over the room and its pets: the HUD's store button opens it.
  // So are the settings and the achievements, opened through the HUD.
  static const std::map<std::string, std::string> overlays = {
      {"shop_wardrobe", "clothes"}, {"shop_potions", "meds"}, {"shop_inapps", "coins"},
      {"scene_settings", ""}, {"scene_achievements", ""}};
  const auto shop = overlays.find(scene);
  if (shop != overlays.end()) {
    if (scene == "scene_settings") game::home_lib_interface::show_settings(true);
    else if (scene == "scene_achievements") game::home_lib_interface::show_achievements(true);
    else if (auto hud = game::home_lib_interface::main_interface()) hud->button_handler({{"name", "button_buy"}, {"which", shop->second}});
    for (int i = 0; i < 30; ++i) g.harness->frame();
    if (composer.overlay_name() != scene) {
      state.SkipWithError(("cannot open the overlay " + scene).c_str());
      return;
    }
  } else if (composer.current_name() != scene && !composer.goto_scene(scene)) {
    state.SkipWithError(("cannot show the scene " + scene).c_str());
    return;
  }
  for (int i = 0; i < warm_up_frames; ++i) g.harness->frame();
  // A transit scene hands over to another by itself, at once: it has no frame of its own.
  if (shop == overlays.end() && composer.current_name() != scene) {
    const std::string why = std::string(bench::nothing_to_measure) + ": " + scene +
                            " is a transit scene, it went on to " + composer.current_name() + " by itself";
    state.SkipWithError(why.c_str());
    return;
  }
  // The land with the pet swimming in the open sea, between the islands and the pirates.
  if (figure == "home_tolvyland_sea")
    if (auto* land = dynamic_cast<game::land::HomeTolvyland*>(composer.current()); land && land->world()) {
      land->world()->load_map(5000);
      land->world()->put_character_in_sea(true);
      // Surfaced, and any sharks the splash brings have come and circle.
      for (int i = 0; i < 8 * warm_up_frames; ++i) g.harness->frame();
    }
  // The sink close-up stands still until its tap runs: the stream, the drops and the washing.
  if (scene == "sink_scene" && g.harness->tap("pipe_base"))
    for (int i = 0; i < warm_up_frames; ++i) g.harness->frame();
  // A home place is measured with the ad banner up, once the simulated network has filled it.
  auto& shown = g.harness->inspector();
  if (scene.rfind("home_", 0) == 0)
    for (int i = 0; i < 900 && !shown.find_on_screen("ad_banner"); ++i) g.harness->frame();
  state.counters["banner"] = shown.find_on_screen("ad_banner") ? 1 : 0;
  const auto play = player(g, scene);
  if (plain_groups) draw_plainly(*composer.root());
  // The pet's test scene is measured while the pet listens for a command, with its speech
  // bubble and the gesture reader on screen: the pet's double tap asks it again (untimed)
  // whenever either has gone.
  const bool listening = scene == "test_animations";
  auto& inspector = g.harness->inspector();
  auto both_shown = [&] { return inspector.find_on_screen("swiper") && inspector.find_on_screen("speech_bubble"); };
  auto ask = [&] {
    for (int tries = 0; tries < 3 && !both_shown(); ++tries) {
      g.harness->tap("pet");
      g.harness->advance(50);
      g.harness->tap("pet");
      g.harness->advance(150);
    }
  };
  int shown_frames = 0;
  int frame_number = 0;
  double worst = 0;
  double own_total = 0, gl_total = 0;
  // What the worst frame did besides drawing: pictures read at their first draw, cached
  // groups pictured again.
  int late_reads = 0, worst_reads = 0, worst_redraws = 0;
  auto* renderer = g.app->renderer();
  if (name_reads) {
    engine::log::set_debug(true);
    engine::log::set_sink([scene](const std::string& line) {
      if (line.find("at its first draw") != std::string::npos) std::cerr << scene << ": " << line << "\n";
    });
  }
  for (auto _ : state) {
    if (listening) ask();
    if (play) play(frame_number++);
    const double gl0 = engine::render::gl_time::total;
    const double t0 = bench::thread_cpu_seconds();
    g.harness->frame();
    const double took = bench::thread_cpu_seconds() - t0;
    const double gl = engine::render::gl_time::total - gl0;
    state.SetIterationTime(took);
    gl_total += gl;
    own_total += took - gl;
    const int reads = renderer ? renderer->stats().image_reads : 0;
    late_reads += reads;
    if (took > worst) {
      worst = took;
      worst_reads = reads;
      worst_redraws = renderer ? renderer->stats().cache_redraws : 0;
    }
    if (listening && both_shown()) ++shown_frames;
  }
  if (name_reads) {
    engine::log::set_sink(nullptr);
    engine::log::set_debug(false);
  }
  state.counters["worst_ms"] = worst * 1000;
  const double frames = std::max<double>(1, double(state.iterations()));
  state.counters["own_ms"] = own_total / frames * 1000;
  state.counters["gl_ms"] = gl_total / frames * 1000;
  state.counters["late_reads"] = late_reads;
  state.counters["worst_reads"] = worst_reads;
  state.counters["worst_redraws"] = worst_redraws;
  if (listening) state.counters["listening_frames"] = shown_frames;
  if (auto* r = g.app->renderer()) {
    state.counters["draw_calls"] = r->stats().draw_calls;
    state.counters["objects"] = r->stats().objects;
    state.counters["vertices"] = r->stats().vertices;
    state.counters["covered_px"] = double(r->stats().covered_px);
    // The image textures the scene holds once drawn: what the budget kept across places must hold.
    state.counters["texture_mb"] = double(r->texture_bytes()) / (1 << 20);
  }
  if ((shop != overlays.end() ? composer.overlay_name() : composer.current_name()) != scene) state.SkipWithError(("the scene " + scene + " left itself").c_str());
}


// The reference frame: the engine alone drawing one fixed picture (a background, 240 moving
// sprites of one sheet, a masked group, twelve texts and one effect), in the same process as
// the scenes. Its figures measure the machine, so a scene's figures divided by them compare
// across machines and versions; nothing of the game is in it.
struct Reference {
  engine::Window window;
  std::unique_ptr<engine::render::Renderer> renderer;
  engine::Screen screen;
  std::shared_ptr<engine::display::Stage> stage = std::make_shared<engine::display::Stage>();
  std::vector<std::shared_ptr<engine::display::Image>> sprites;
  std::filesystem::path dir;

  static void save(const std::filesystem::path& path, int w, int h, int seed) {
    engine::display::Pixels px;
    px.w = w, px.h = h;
    px.rgba.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* c = &px.rgba[(std::size_t(y) * w + x) * 4];
        c[0] = std::uint8_t(x * 3 + seed), c[1] = std::uint8_t(y * 5 + seed), c[2] = std::uint8_t((x ^ y) + seed);
        c[3] = std::uint8_t((x / 8 + y / 8) % 3 ? 255 : 160);
      }
    engine::display::save_pixels_png(px, path.string());
  }

  Reference() {
    using namespace engine::display;
    dir = std::filesystem::temp_directory_path() / ("tolvy-reference-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::WindowOptions o;
    o.width = 960;
    o.height = 640;
    o.headless = true;
    window.open(o);
    renderer = std::make_unique<engine::render::Renderer>(window);
    screen.window_width = 960;
    screen.window_height = 640;
    save(dir / "back.png", 570, 360, 0);
    save(dir / "sheet.png", 256, 256, 40);
    save(dir / "mask.png", 128, 128, 90);
    renderer->assets() = AssetPaths({dir.string()});
    auto back = std::make_shared<Image>("back.png", 570, 360);
    back->x = 240, back->y = 160;
    stage->insert(back);
    for (int i = 0; i < 240; ++i) {
      auto im = std::make_shared<Image>("sheet.png", 32, 32);
      const int f = i % 64;
      im->src_x = (f % 8) * 32, im->src_y = (f / 8) * 32, im->src_w = im->src_h = 32;
      im->rotation = (i % 7) * 15;
      im->alpha = i % 5 ? 1.0 : 0.6;
      sprites.push_back(im);
      stage->insert(im);
    }
    auto masked = std::make_shared<Group>();
    masked->x = 360, masked->y = 160;
    masked->set_mask("mask.png");
    for (int i = 0; i < 16; ++i) {
      auto im = std::make_shared<Image>("sheet.png", 24, 24);
      im->x = (i % 4) * 26 - 39, im->y = (i / 4) * 26 - 39;
      masked->insert(im);
    }
    stage->insert(masked);
    for (int i = 0; i < 12; ++i) {
      auto t = std::make_shared<Text>("Reference text " + std::to_string(i), "", 12 + i % 3 * 4);
      t->x = 60 + (i % 3) * 140, t->y = 30 + (i / 3) * 70;
      stage->insert(t);
    }
    auto grey = std::make_shared<Image>("sheet.png", 96, 96);
    grey->x = 420, grey->y = 260;
    grey->set_effect("filter.grayscale");
    stage->insert(grey);
  }
  ~Reference() {
    renderer.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void move(int frame) {
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      auto& s = *sprites[i];
      s.x = double((int(i) * 37 + frame) % 480);
      s.y = double((int(i) * 53 + frame * 2) % 320);
    }
  }
};

void reference_frame(benchmark::State& state) {
  Reference r;
  if (!r.renderer || !r.renderer->ok()) {
    state.SkipWithError("no renderer for the reference frame");
    return;
  }
  int frame = 0;
  for (int i = 0; i < warm_up_frames; ++i) {
    r.move(++frame);
    r.renderer->draw(*r.stage, r.screen, frame * 16.0);
    r.window.swap();
  }
  double own_total = 0;
  for (auto _ : state) {
    const double gl0 = engine::render::gl_time::total;
    const double t0 = bench::thread_cpu_seconds();
    r.move(++frame);
    r.renderer->draw(*r.stage, r.screen, frame * 16.0);
    r.window.swap();
    const double took = bench::thread_cpu_seconds() - t0;
    state.SetIterationTime(took);
    own_total += took - (engine::render::gl_time::total - gl0);
  }
  state.counters["own_ms"] = own_total / std::max<double>(1, double(state.iterations())) * 1000;
  state.counters["draw_calls"] = r.renderer->stats().draw_calls;
  state.counters["objects"] = r.renderer->stats().objects;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> scenes;
  std::vector<char*> rest{argv[0]};
  bool cold = false;  // --cold: only each scene's worst frame, as "NAME_cold_worst"
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--list") {
      Game g("scene-frame");
      for (const auto& n : g.app->composer().scene_names()) std::cout << n << "\n";
      for (const auto& v : variants) std::cout << v.first << "\n";
      return 0;
    }
    if (a.rfind("--frames=", 0) == 0) measured_frames = std::max(1, std::atoi(a.c_str() + 9));
    else if (a == "--plain") plain_groups = true;
    else if (a == "--reads") name_reads = true;
    else if (a == "--cold") cold = true;
    else if (a.rfind("--", 0) == 0) rest.push_back(argv[i]);
    else scenes.push_back(a);
  }
  if (scenes.empty()) {
    std::cerr << "usage: scene_frame [--cold] NAME... | scene_frame --list\n";
    return 2;
  }
  std::vector<bench::Figure> figures;
  auto run_name = [](const std::string& name) {
    return name + "/iterations:" + std::to_string(measured_frames) + "/manual_time";
  };
  // The reference frame runs first and last; the scenes' ratios divide by the mean of both.
  const std::string reference = "scene_frame/reference";
  if (!cold)
    for (const char* when : {"", "_end"}) {
      const std::string name = reference + when;
      benchmark::RegisterBenchmark(name.c_str(), reference_frame)
          ->Iterations(measured_frames)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
      figures.push_back(bench::measured(name, run_name(name), "ms"));
      figures.push_back(bench::measured(name + "_own", run_name(name), "ms", "own_ms"));
    }
  for (const auto& s : scenes) {
    const std::string name = "scene_frame/" + s;
    benchmark::RegisterBenchmark(name.c_str(), [s](benchmark::State& st) { scene_frame(st, s); })
        ->Iterations(measured_frames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::string run = run_name(name);
    if (cold) {
      // Drawn with the driver's shader cache off: a frame that is the first draw of some GL
      // state pays its compile here.
      figures.push_back(bench::budget(name + "_cold_worst", run, "ms", worst_budget_ms, "worst_ms"));
      continue;
    }
    figures.push_back(bench::budget(name, run, "ms", budget_ms));
    figures.back().goal = goal_ms;
    figures.push_back(bench::budget(name + "_own", run, "ms", own_budget_ms, "own_ms"));
    figures.push_back(bench::budget(name + "_worst", run, "ms", worst_budget_ms, "worst_ms"));
    figures.push_back(bench::of_reference(name + "_ratio", run, "", {run_name(reference), run_name(reference + "_end")}));
    figures.push_back(
        bench::of_reference(name + "_own_ratio", run, "own_ms", {run_name(reference), run_name(reference + "_end")}));
  }
  // The frames' GL calls timed on the clock the frames are.
  engine::render::gl_time::start(bench::thread_cpu_seconds);
  int n = int(rest.size());
  return bench::run(n, rest.data(), figures);
}
