#pragma once
// A sound recipe and the families that render one: the pet's voice (and the other voices of the
// game), the effects, and the music through FluidSynth.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "tools/sound_gen/synth.hpp"

namespace sound_gen {

struct Recipe {
  std::string key;     // the file: folder and stem, "animations/bark_10_01"
  std::string family;  // "bark", "door", "music", ...
  std::string style;   // a family's variant ("hungry", "rock", ...); may be empty
  double pitch = 1;    // a factor on the family's own pitch
  double length = 0.5; // seconds
  std::uint64_t seed = 1;
  bool loop = false;
};

struct Family {
  std::function<Sound(const Recipe&)> make;
  std::set<std::string> styles;  // the styles it takes; "" among them when it has a default
};

// Every family by name; each knows the styles it takes.
const std::map<std::string, Family>& voice_families();
const std::map<std::string, Family>& effect_families();
const std::map<std::string, Family>& music_families();

// A mono rendering as a sound; loops are closed by crossfading the overhang of a longer rendering.
Sound mono(Buf b);
Sound render_mono(const Recipe& r, const std::function<Buf(double seconds, Rng& rng)>& make);

// A family of mono sounds from its maker (recipe, length, randomness), with its styles.
using Maker = Buf (*)(const Recipe&, double, Rng&);
struct MonoFamily {
  const char* name;
  Maker make;
  std::set<std::string> styles = {""};
};
std::map<std::string, Family> mono_families(std::initializer_list<MonoFamily> makers);

}  // namespace sound_gen
