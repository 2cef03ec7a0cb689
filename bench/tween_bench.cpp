// Cost of one frame of tweens: 500 display objects, each with x, y and alpha moving under an
// easing curve, against a bare loop that computes the same curve values and sets the fields.
#include <memory>
#include <vector>

#include "bench/summary.hpp"
#include "engine/core/runtime.hpp"
#include "engine/tween/tween.hpp"

namespace {

constexpr int objects = 500;

void BM_TweenFrame(benchmark::State& state) {
  auto clock = std::make_unique<engine::ManualClock>();
  engine::ManualClock* c = clock.get();
  engine::Runtime rt(engine::RuntimeOptions{std::move(clock), nullptr, 1, 60});
  engine::tween::Tweens tw(rt);
  std::vector<engine::display::NodePtr> nodes;
  for (int i = 0; i < objects; ++i) {
    auto n = std::make_shared<engine::display::Rect>(10, 10);
    nodes.push_back(n);
    engine::tween::Params p(1e12, "inOutQuad");
    tw.to(n, {{"x", 300}, {"y", 400}, {"alpha", 0}}, p);
  }
  for (auto _ : state) {
    c->advance(1000.0 / 60);
    tw.update(rt.time_ms());
  }
}
BENCHMARK(BM_TweenFrame);

void BM_BareEasingLoop(benchmark::State& state) {
  engine::tween::EasingTable table;
  auto ease = table.get("inOutQuad");
  std::vector<engine::display::NodePtr> nodes;
  for (int i = 0; i < objects; ++i) nodes.push_back(std::make_shared<engine::display::Rect>(10, 10));
  double t = 0;
  for (auto _ : state) {
    t += 1000.0 / 60;
    for (auto& n : nodes) {
      n->x = ease(t, 1e12, 0, 300);
      n->y = ease(t, 1e12, 0, 400);
      n->alpha = ease(t, 1e12, 1, -1);
    }
    benchmark::DoNotOptimize(nodes.data());
  }
}
BENCHMARK(BM_BareEasingLoop);

}  // namespace

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {{"tween_frame_500_objects", "BM_TweenFrame", "us", 250, "", "", ""},
                     {"tween_frame_vs_bare_loop", "BM_TweenFrame", "us", 0, "bare_easing_loop", "BM_BareEasingLoop", ""}}, 5);
}
