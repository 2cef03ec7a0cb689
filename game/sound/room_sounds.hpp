#pragma once
// How the rooms and their props play sounds: through the sound module, with the names kept in
// a short journal (newest last) that scripted checks and tests read.
#include <deque>
#include <optional>
#include <string>

namespace game::rooms {

// Plays the named sound of the sound table on a free channel (loops: repeats, -1 forever);
// the channel, or 0 when nothing played. fade_in_ms fades the sound in.
int play(const std::string& name, int loops = 0, double fade_in_ms = 0);
// The same on the given channel (one channel only is stopped first when it is busy).
int play_on(const std::string& name, int channel, int loops = 0);
// Stops the one channel; nothing for 0.
void stop_channel(int channel);
// The last sounds asked for, oldest first (at most 64).
const std::deque<std::string>& played();
void clear_played();

}  // namespace game::rooms
