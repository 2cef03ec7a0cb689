#pragma once
// The music room's song list, read once from "data/midi_songs_def.json" into typed records.
// A song is a list of notes, each with the time to the next note, how long its keys stay down
// and the sounds it plays: "w1".."w10" the white keys, any other letter with 1..7 a black key,
// one character a drum pad.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game::midi_songs_def {

struct Note {
  double delay = 0, duration = 0;
  std::vector<int> keys;  // piano key ids 1..17
  std::vector<int> pads;  // drum pads 1..8
};

struct Song {
  std::vector<Note> notes;
  std::string name;
};

// The songs of a list document. A document that is not a list of songs gives none (one log
// line); a song without a playable note is skipped, and a delay shorter than one frame
// (`frame_ms`) plays at one frame, so a song never runs its timer at 0 ms.
std::vector<Song> parse(const nlohmann::json& doc, double frame_ms);
// The shipped list, read once.
const std::vector<Song>& songs();

// A piano sound's key id (0 when it names no key) and a pad sound's pad.
int key_of(const std::string& sound);
int pad_of(const std::string& sound);

}  // namespace game::midi_songs_def
