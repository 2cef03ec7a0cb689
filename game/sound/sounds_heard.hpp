#pragma once
// What a script hears: the sounds the sound module started, by name, with their channel and the
// game time, kept until they are taken (the latest few hundred).
#include <string>
#include <vector>

namespace game::sounds {

struct StartedSound {
  std::string name;
  int channel = 0;
  double time_ms = 0;  // game time
};

// The sounds started since the last call, oldest first; the list starts again empty.
std::vector<StartedSound> take_started();

}  // namespace game::sounds
