// The particle kit's update pass with ten thousand live particles of three types (weight, fades,
// a bouncing area), births and deaths going on; the figure is the time of one 60 Hz pass, which
// includes keeping each type's particles together in its own sub-group for batched drawing.
#include <memory>

#include "bench/summary.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"

namespace {

using engine::particles::Kit;
using engine::particles::Settings;

struct Scene {
  Scene() : rt(make_options()) {
    stage = std::make_shared<engine::display::Group>();
    Kit& kit = Kit::global(rt);
    kit.set_stage(stage);
    const char* names[3] = {"bubbles", "sparks", "foam"};
    for (int i = 0; i < 3; ++i) {
      Settings s;
      s.images = {std::string("images/particles/") + names[i] + ".png"};
      s.lifetime = 2000;
      s.speed = 80;
      s.speed_spread = 60;
      s.direction_spread = 360;
      s.weight = i == 2 ? -0.05 : 0.3;
      s.shape = engine::particles::Shape::disc;
      s.radius = 40;
      s.alpha = 0.3;
      s.fade_in = 1;
      s.fade_out = -0.5;
      s.fade_out_delay = 1000;
      s.scale = 0.5;
      s.scale_spread = 0.5;
      s.grow = 0.25;
      s.scale_cap = 1;
      s.spin = 30;
      s.area = engine::particles::Area{0, 0, 320, 480};
      s.bounce_x = s.bounce_y = true;
      s.bounciness = 0.5;
      if (i == 1) s.blend = engine::display::BlendMode::add;
      kit.create_type(names[i], s);
      const std::string emitter = std::string("E_") + names[i];
      kit.create_emitter(emitter, 80.0 + 80 * i, 240, 0, false, true);
      // 10,000 alive at once: 1,667 a second per type for a 2 s lifetime.
      kit.attach(emitter, names[i], 10000.0 / 3 / 2, 1000);
      kit.start(emitter);
    }
    for (int i = 0; i < 150; ++i) kit.update(1000.0 / 60);  // to the steady state
  }
  static engine::RuntimeOptions make_options() {
    engine::RuntimeOptions o;
    o.clock = std::make_unique<engine::ManualClock>();
    return o;
  }
  engine::Runtime rt;
  engine::display::GroupPtr stage;
};

void BM_ParticleUpdate10k(benchmark::State& state) {
  Scene scene;
  Kit& kit = Kit::global(scene.rt);
  for (auto _ : state) kit.update(1000.0 / 60);
  state.counters["live"] = double(kit.particle_count());
  state.counters["batches"] = double(scene.stage->num_children() - 3);  // less the three emitters
}
BENCHMARK(BM_ParticleUpdate10k)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run(argc, argv,
                    {{"particles_update_10k", "BM_ParticleUpdate10k", "ms", 0.2, "", "", ""},
                     bench::floor("particles_live", "BM_ParticleUpdate10k", "particles", 9000, "live"),
                     {"particles_batches", "BM_ParticleUpdate10k", "groups", 3, "", "", "batches"}}, 5);
}
