#pragma once
// The game's named particle effects. Each preset is one function called with one table of
// options; on its first call it creates its emitters and particle types in the runtime's
// particle kit, later calls reuse them, and `destroy` removes them. The presets' emitters,
// types, rates and settings are the tables assets/data/particles.json and particles_spa.json;
// this module holds the options that act on them.
//
//   lib_particles::Options o;
//   o.x = 120, o.y = 300, o.group = room, o.play = true;
//   lib_particles::dust(o);          // or lib_particles::call("dust", o)
//
// Options are applied in this order: stop, clear, x, y, the direction option, group, the
// preset's other options, then play (a normal or a one-shot start, as the preset says). play
// starts an emitter that does not run; a running one goes on, so stop + play restarts it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"

namespace game::lib_particles {

using Json = nlohmann::json;

struct Options {
  bool destroy = false;
  bool stop = false;
  std::optional<double> x, y;
  engine::display::GroupPtr group;
  bool play = false;

  bool clear = false;
  std::optional<double> r;             // the emitter's direction (or a factor of it)
  bool one_shot = false;
  Json properties;                     // setting name -> value (or a list, one table per type)
  std::optional<double> emission_rate;
  Json color;                          // a colour word ("pink") or a bath-bomb colour 1..3
  std::optional<double> direction;
  std::optional<double> scale;
  std::string emitter_id;
  std::optional<double> width, height, radius;
  std::optional<int> feather_id, particles_id, id;
  bool add_sparkles = false;
  bool no_splash = false, no_rings = false;
  engine::display::GroupPtr drawParent;
  bool loop = false;
  engine::display::NodePtr target;
  bool target_rotation = false;
  double target_rotation_offset = 0, target_offset_x = 0, target_offset_y = 0;
  double target_x = 0, target_y = 0;
};

// The emitter a call made or drove; `second` is the ring emitter of jump_water_splash. Empty
// names for the destroy path and for a part a call skipped.
struct Result {
  std::string emitter;
  std::string second;
  bool empty() const { return emitter.empty() && second.empty(); }
};

// Every preset, by name.
#define LIB_PARTICLES_PRESETS(X)                                                                          \
  X(cauldron_bubbles) X(cauldron_smoke) X(cauldron_sparkles) X(cauldron_foam) X(cauldron_collect)        \
  X(ingredient_collect) X(water_splash) X(jump_water_splash) X(ship_water_ring) X(floater_water_ring)     \
  X(ship_water_waves) X(shark_water_waves) X(character_water_waves) X(character_water_drops)             \
  X(water_splash_panic) X(dust) X(wc_dust) X(scooter_smoke) X(direction_hint) X(spa_house_bubbles)        \
  X(shower_foam) X(bird_feathers) X(disco_smoke) X(water_tank_bubbles) X(level_progress_particles)       \
  X(spa_candle_smoke_particles) X(spa_nose_candle_smoke_particles) X(spa_stick_smoke_particles)          \
  X(spa_tea_pour) X(spa_teapot_steam) X(spa_teapot_pour_steam) X(spa_pool_bubbles) X(spa_pool_foam)       \
  X(spa_pool_water_ring) X(spa_sauna_steam) X(spa_sauna_broom) X(spa_sauna_foam) X(spa_reception_aroma)  \
  X(spa_tree_particles) X(spa_whole_tree_particles) X(spa_smoothie_particles) X(spa_sprinkler_particles) \
  X(spa_flower_particles)

#define LIB_PARTICLES_DECLARE(name) Result name(const Options& p = {});
LIB_PARTICLES_PRESETS(LIB_PARTICLES_DECLARE)
#undef LIB_PARTICLES_DECLARE

// A preset by name; an unknown name logs and returns an empty result.
Result call(const std::string& preset, const Options& p = {});
std::vector<std::string> preset_names();

// The attachment's rate per second; 0 when the type is not attached (or there is no emitter).
double get_emission_rate(const std::string& emitter, const std::string& type);
// True when the type is attached to the emitter.
bool has_particle_type(const std::string& emitter, const std::string& type);

// The sound service's operations the presets use: play a sound by name (pop sounds, the dive
// sound) and load one (birth sounds). Until they are set, sounds are skipped. The particle
// kit's own birth sounds go to play as well.
struct SoundHooks {
  std::function<void(const std::string& name)> play;
  std::function<void(const std::string& name)> load;
};
void set_sound_hooks(SoundHooks hooks);

// The application-wide particle kit (of the globals' runtime).
engine::particles::Kit& particles();

// The clean-up of a scene that leaves: deletes every particle type and emitter of the kit, with
// their live particles. The kit's per-frame update keeps running for the rest of the game (the
// next room's presets, the pet's effects, the HUD's bursts); an owner that keeps an emitter by
// name finds it gone and makes it anew on its next use.
void clean_up();

// The settings of the pop-spark type: white pixel sparks flying out in a ring, drawn 1 by h.
Json spark_settings(double height);
// "bubble_bath_0" + a random whole number from 1 to 8.
std::string random_bubble_sound();
// Plays a sound through the hooks (nothing when none are set).
void play_sound(const std::string& name);

}  // namespace game::lib_particles
