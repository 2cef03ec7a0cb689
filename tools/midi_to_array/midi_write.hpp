#pragma once
// Writing small MIDI files with libsmf: the songs we ship and the converter's test fixtures.
#include <filesystem>
#include <vector>

namespace midi_to_array {

struct MidiNote {
  double start_ms = 0, length_ms = 0;  // length below 0: the note-on only, never switched off
  int pitch = 60, channel = 0, velocity = 100;
  bool off_as_zero_velocity = false;
};

// One track per list; false when the file cannot be written.
bool write_midi(const std::filesystem::path& file, const std::vector<std::vector<MidiNote>>& tracks, double track_end_ms = 0);
// Writes the songs the music room ships into the folder.
bool write_shipped_songs(const std::filesystem::path& midi_dir);

}  // namespace midi_to_array
