// midi_to_array [RESOURCES] [--out FILE] [--write-songs]: turns the MIDI files of RESOURCES/sfx/midi/ (default:
// the checkout's assets/) into the music room's song list RESOURCES/data/midi_songs_def.json.
// --write-songs first writes the songs we ship into that folder.
#include <cstdio>
#include <string>

#include "tools/midi_to_array/converter.hpp"
#include "tools/midi_to_array/midi_write.hpp"

int main(int argc, char** argv) {
  std::filesystem::path res = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
  std::filesystem::path out;
  bool write_songs = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--write-songs") write_songs = true;
    else res = a;
  }
  if (out.empty()) out = res / "data" / "midi_songs_def.json";
  if (write_songs && !midi_to_array::write_shipped_songs(res / "sfx" / "midi")) {
    std::fprintf(stderr, "cannot write the songs\n");
    return 1;
  }
  const auto map = midi_to_array::load_pitch_map(res / "data" / "leisure" / "midi_pitch_map.json");
  if (map.empty()) {
    std::fprintf(stderr, "cannot read the pitch map\n");
    return 1;
  }
  const bool ok = midi_to_array::convert(res / "sfx" / "midi", out, map, [](const std::string& line) { std::printf("%s\n", line.c_str()); });
  return ok ? 0 : 1;
}
