#pragma once
// The song converter: MIDI files in, the music room's song list out. Notes of all tracks are
// paired (a note-on with the next note-off of its pitch and channel; velocity 0 is an off; an
// on left open lasts to its track's end), kept when their pitch falls on a pad or key, started
// on the nearest 25 ms and lasting the nearest 5 ms, and notes starting together become one
// song note whose delay is the time to the next one.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace midi_to_array {

struct Note {
  int start_ms = 0, duration_ms = 0, pitch = 0;
};

struct SongNote {
  std::vector<std::string> sounds;
  int delay = 0, duration = 0;
};

struct Song {
  std::vector<SongNote> notes;
  bool piano = false, drums = false;
  std::string name;
};

using PitchMap = std::map<int, std::string>;
using Print = std::function<void(const std::string&)>;

// The pitch map of the data file; empty when it cannot be read.
PitchMap load_pitch_map(const std::filesystem::path& file);
// Every note of every track of the file, in ms; none when it cannot be read.
std::optional<std::vector<Note>> read_notes(const std::filesystem::path& file);
// The song of those notes (flags and sound order set, name given).
Song build_song(std::vector<Note> notes, const PitchMap& map, const std::string& name, const Print& print);
// Sounds of exactly two characters first, then the others, each group in character order.
void order_sounds(std::vector<std::string>& sounds);
// The song list as text: one note a line, numbers padded to four, four spaces a level.
std::string write_songs(const std::vector<Song>& songs);
// The whole run: false (with the reason printed) when a file cannot be read or the output
// cannot be written; then nothing is written.
bool convert(const std::filesystem::path& midi_dir, const std::filesystem::path& out, const PitchMap& map, const Print& print);

}  // namespace midi_to_array
