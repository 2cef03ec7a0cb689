/*
 * Passes the rooms' sounds on to the sound module and journals their names. The name is noted
 * before the module is looked for, so the journal shows what was asked for even when nothing could
 * be heard.
 */
#include "game/sound/room_sounds.hpp"

#include "game/core/globals.hpp"
#include "engine/audio/audio.hpp"
#include "game/sound/sounds.hpp"

namespace game::rooms {
namespace {
struct Journal {
  std::deque<std::string> names;
};
Journal& journal() { return globals().module<Journal>(); }
// Keeps the name among the last 64 asked for.
void note(const std::string& name) {
  auto& j = journal().names;
  j.push_back(name);
  if (j.size() > 64) j.pop_front();
}
}  // namespace

int play(const std::string& name, int loops, double fade_in_ms) {
  note(name);
  if (!sounds::state()) return 0;
  sounds::PlayExtras extras;
  // Left unset for zero or less, so the sound module applies no fade of its own accord.
  if (fade_in_ms > 0) extras.fade_in_ms = fade_in_ms;
  return sounds::play_sound(name, std::nullopt, loops, 0, extras);
}

int play_on(const std::string& name, int channel, int loops) {
  note(name);
  if (!sounds::state()) return 0;
  return sounds::play_sound(name, std::nullopt, loops, channel);
}

void stop_channel(int channel) {
  // play() answers 0 when nothing played, so its result can be passed here unchecked.
  if (channel <= 0 || !sounds::audio()) return;
  sounds::audio()->stop(channel);
}

const std::deque<std::string>& played() { return journal().names; }
void clear_played() { journal().names.clear(); }

}  // namespace game::rooms
