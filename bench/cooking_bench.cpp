// The pancake worktop at its fullest: a pancake on the plate under 1,499 spread dabs and the 60
// loose pieces, the shelf and the buttons; and the pizza worktop floured with its 200 piles
// round the rolled dough, the herb shelf and the plate. One frame at a time on the main
// thread's CPU clock (120 frames of warm-up, then 600 measured).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/bench_game.hpp"
#include "bench/summary.hpp"
#include "game/cooking/cooking_pancakes.hpp"
#include "game/cooking/cooking_pizza.hpp"

namespace {

namespace pk = game::cooking::cooking_pancakes;

// The recipe as the worktop stands: 120 frames of warm-up, then the timed frames.
void measure(bench::Game& g, benchmark::State& state) {
  g.harness->frames(bench::warm_up_frames);
  g.measure(state);
}

void pancake_worktop(benchmark::State& state) {
  bench::Game g("cooking-bench");
  auto& harness = g.harness;
  auto& app = g.app;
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
  measure(g, state);
  s.reset();
  p.reset();
}

void pizza_worktop(benchmark::State& state) {
  bench::Game g("cooking-bench");
  g.app->composer().goto_scene("cooking_pizza");
  g.harness->frames(5);
  auto s = std::dynamic_pointer_cast<game::cooking::cooking_pizza::PizzaScene>(game::cooking::current_scene_object());
  if (!s) {
    state.SkipWithError("no pizza scene");
    return;
  }
  // The dusting step as the recipe leaves it at its limit: the rolled base and 200 piles round
  // the dough, the bowl, jar and spoon off the worktop.
  for (const char* key : {"bowl", "water", "spoon"}) s->group(key)->x = -200;
  auto base = s->item("pizza_dough_4");
  base->alpha = 1;
  base->set_number("width", 193);
  base->set_number("height", 193);
  auto desk = s->group("desk_flour");
  for (int i = 1; i <= 200; ++i) {
    auto pile = std::make_shared<engine::display::Image>("images/cooking/cooking_pizza/cooking_flour_worktop.png", 195, 195);
    pile->name = "flour_" + std::to_string(i);
    const double a = i * 2.39996, r = 110.0 * std::sqrt(i / 200.0);
    pile->x = 230 + r * std::cos(a);
    pile->y = 190 + r * std::sin(a);
    pile->rotation = (i * 37) % 360;
    pile->alpha = 0.1 + (i % 5) * 0.15;
    pile->x_scale = pile->y_scale = 0.05 + (i % 20) / 20.0;
    desk->insert(pile);
    s->items[pile->name] = pile;
  }
  s->flour_count = 200;
  // The release that ends the dusting settles the piles, as in play.
  s->settle_flour();
  state.counters["piles"] = s->flour_count;
  measure(g, state);
}

}  // namespace

BENCHMARK(pancake_worktop)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pizza_worktop)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {bench::budget("cooking/pancake_worktop_1499_dabs_60_pieces",
                                   "pancake_worktop/iterations:600/manual_time", "ms", 0.8),
                    bench::budget("cooking/pizza_worktop_200_flour_piles", "pizza_worktop/iterations:600/manual_time", "ms",
                                  0.8)});
}
