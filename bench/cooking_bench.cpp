// The pancake worktop at its fullest: a pancake on the plate under 1,499 spread dabs and the 60
// loose pieces, the shelf and the buttons, one frame at a time on the main thread's CPU clock
// (120 frames of warm-up, then 600 measured).
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "bench/summary.hpp"
#include "engine/testing/harness.hpp"
#include "game/cooking/cooking_pancakes.hpp"
#include "game/core/app.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace fs = std::filesystem;
namespace pk = game::cooking::cooking_pancakes;

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

void pancake_worktop(benchmark::State& state) {
  const fs::path docs = fs::temp_directory_path() / ("tolvy-cooking-bench-" + std::to_string(::getpid()));
  fs::remove_all(docs);
  fs::create_directories(docs);
  engine::testing::HarnessOptions ho;
  ho.window = true;
  ho.window_width = 960;
  ho.window_height = 640;
  auto harness = std::make_unique<engine::testing::Harness>(ho);
  game::AppOptions o;
  o.documents = docs;
  o.seed = 1;
  auto app = std::make_unique<game::App>(harness->rt(), harness->window(), o);
  app->launch();
  harness->advance(1500);
  game::lib_stats::state().tutorial_mode = false;
  if (auto hud = game::home_lib_interface::main_interface()) {
    hud->show_startup_dialog(false);
    hud->destroy_popup();
  }
  app->composer().goto_scene("cooking_pancakes");
  harness->frames(5);
  auto s = std::dynamic_pointer_cast<pk::PancakeScene>(game::cooking::current_scene_object());
  if (!s) {
    state.SkipWithError("no pancake scene");
    return;
  }
  // The toppings step as the recipe leaves it: the plate on the worktop, the shelf shown.
  s->layer("mid")->alpha = 0;
  s->layer("cooker")->x = -game::cooking::CookingSceneObject::visible_width();
  s->layer("toppings")->alpha = 1;
  for (const char* key : {"chocolate", "nutella", "fruit", "jam", "cream"}) {
    auto g = s->group(key);
    g->x = g->props.value("original_x", g->x);
    g->y = g->props.value("original_y", g->y);
  }
  auto plate = s->group("plate");
  s->layer("front")->insert(plate);
  plate->x = 240;
  plate->y = 200;
  auto p = pk::new_pancake(s);
  s->items["pancake_bench"] = p;
  plate->insert(p);
  s->pancake = p;
  harness->frames(30);
  p->pancake_width = 125;
  s->current_step = "topping";
  const game::Json jam{{"image", "cooking_jam_pancake_1"}, {"width", 37}, {"height", 37}};
  for (int i = 0; i < 1499; ++i) {
    s->current_topping = 3 + i % 3;
    const double a = i * 2.39996, r = 45.0 * std::sqrt((i % 500) / 500.0);
    p->add_topping(240 + r * std::cos(a), 200 + r * std::sin(a), &jam, nullptr);
  }
  s->current_topping.reset();
  int placed = 0;
  for (const char* bowl : {"chocolate", "fruit"})
    for (int i = 1; i <= 30; ++i) {
      auto piece = s->group(std::string(bowl) + "_item_" + std::to_string(i));
      const double a = placed * 2.39996, r = 40.0 * std::sqrt(placed / 60.0);
      if (piece && p->add_topping(240 + r * std::cos(a), 200 + r * std::sin(a), nullptr, piece)) ++placed;
    }
  state.counters["dabs"] = p->toppings;
  state.counters["pieces"] = placed;
  for (int i = 0; i < 120; ++i) harness->frame();
  for (auto _ : state) {
    const double t0 = thread_cpu_seconds();
    harness->frame();
    state.SetIterationTime(thread_cpu_seconds() - t0);
  }
  s.reset();
  p.reset();
  app.reset();
  harness.reset();
  fs::remove_all(docs);
}

}  // namespace

BENCHMARK(pancake_worktop)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {bench::budget("cooking/pancake_worktop_1499_dabs_60_pieces",
                                   "pancake_worktop/iterations:600/manual_time", "ms", 0.8)});
}
