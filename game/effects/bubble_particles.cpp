/*
 * Couples two emitters of the shared particle kit, so that the death of a particle from the first
 * starts the second at the same spot. create() registers emitters, listener and types, and then
 * attaches each type to its emitter; after that the work happens in on_death(), which the kit
 * calls. The pop counter lives in a State reached through the globals, shared by create(),
 * on_death() and pop_count(), and destroy() leaves it as it is.
 */
#include "game/effects/bubble_particles.hpp"

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/effects/lib_particles.hpp"

namespace game::bubble_particles {

namespace {

using engine::particles::Kit;
using engine::particles::Settings;

const char* const k_bubbles = "BubbleEmitter";
const char* const k_sparks = "SparkEmitter";
const char* const k_bubble_type = "Bubbles";
const char* const k_spark_type = "Sparks";

struct State {
  int pops = 0;
  engine::particles::DeathListener MyParticleDestroyListener;
};
State& state() { return globals().module<State>(); }

Settings bubble_settings() {
  Settings s;
  s.images = {"images/particles/bubble.png"};
  s.width = s.height = 31;
  s.lifetime = 2500;
  s.speed = 5;
  s.speed_spread = 20;
  s.direction_spread = 270;
  s.weight = 0.005;
  s.shape = engine::particles::Shape::line;
  s.radius = 10;
  s.scale = 0.3;
  s.scale_spread = 0.5;
  s.grow = 0.2;
  s.scale_cap = 0.75;
  s.alpha = 0;
  s.fade_in = 2;
  s.fade_out = 0.01;  // after the fade-in the alpha creeps on under its cap of 1
  s.fade_out_delay = 500;
  s.remove_outside = false;
  return s;
}

// Deaths of other types are ignored. If either emitter is gone, the pop is neither shown nor
// counted.
void on_death(const engine::particles::DeathNotice& n) {
  if (n.type != k_bubble_type) return;
  Kit& kit = lib_particles::particles();
  if (!kit.has_emitter(k_sparks) || !kit.has_emitter(k_bubbles)) return;
  auto node = kit.emitter_node(k_bubbles);
  // The sparks join the group that holds the bubble emitter. The parent comes as a raw pointer, so
  // shared_from_this() recovers the shared ownership set_group() is given; with no parent the
  // group is left alone.
  if (auto* g = node ? node->parent() : nullptr)
    kit.set_group(k_sparks, std::static_pointer_cast<engine::display::Group>(g->shared_from_this()));
  // Place and scale are set before the start, so the burst begins where the bubble died and at its
  // size.
  kit.set_position(k_sparks, n.x, n.y);
  kit.set_scale(k_sparks, n.scale);
  kit.start(k_sparks, true);
  State& s = state();
  // Five pops after create() count 1, 2, 3 (sound, back to 0), 1, 2.
  if (++s.pops >= 3) {
    lib_particles::play_sound(lib_particles::random_bubble_sound());
    s.pops = 0;
  }
}

}  // namespace

void create() {
  Kit& kit = lib_particles::particles();
  if (globals().stage) kit.set_stage(globals().stage);
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  kit.create_emitter(k_bubbles, cx, cy + 100, 0, false, false);
  kit.create_emitter(k_sparks, cx, cy, 0, false, false);
  State& s = state();
  s.pops = 0;
  s.MyParticleDestroyListener = on_death;
  kit.set_death_listener(k_bubbles, s.MyParticleDestroyListener);
  kit.create_type(k_bubble_type, bubble_settings());
  Settings sparks;
  // The table needs a name: items() refers to it for the whole loop, and a temporary could be gone
  // by then.
  const Json table = lib_particles::spark_settings(10);
  for (auto& [key, value] : table.items()) engine::particles::set_setting(sparks, key, value);
  kit.create_type(k_spark_type, sparks);
  kit.attach(k_bubbles, k_bubble_type, 25, 100);
  kit.attach(k_sparks, k_spark_type, 10, 0);
}

void destroy() {
  Kit& kit = lib_particles::particles();
  const std::pair<const char*, const char*> pairs[] = {{k_bubbles, k_bubble_type}, {k_sparks, k_spark_type}};
  for (const auto& [e, t] : pairs) {
    // With no emitter of that name the pair is skipped, so a call without create() does nothing.
    if (!kit.has_emitter(e)) continue;
    kit.stop(e);
    kit.clear(e);
    kit.delete_emitter(e);
    if (kit.has_type(t)) kit.delete_type(t);
  }
}

int pop_count() { return state().pops; }

}  // namespace game::bubble_particles
