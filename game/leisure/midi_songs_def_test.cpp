/*
 * Checks how sound names map to keys and pads, what parse skips or clamps, and that the shipped
 * song list survives parsing whole.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/leisure/midi_songs_def.hpp"

namespace game {
namespace {

using nlohmann::json;

TEST(MidiSongsDef, SoundsNameKeysAndPads) {
  struct Case {
    const char* sound;
    int key, pad;
  };
  // A 0 means that the name is no key, or no pad. "w1" is too long for a pad and "2" too short for
  // a key, while "9" wraps round to pad 1.
  for (const Case& c : {Case{"w1", 1, 0}, Case{"w10", 10, 0}, Case{"w11", 0, 0}, Case{"b1", 11, 0}, Case{"b7", 17, 0},
                        Case{"b8", 0, 0}, Case{"2", 0, 2}, Case{"9", 0, 1}, Case{"8", 0, 8}}) {
    EXPECT_EQ(midi_songs_def::key_of(c.sound), c.key) << c.sound;
    EXPECT_EQ(midi_songs_def::pad_of(c.sound), c.pad) << c.sound;
  }
}

// A song without notes would divide by its note count, and a 0 ms delay would fire the song
// timer without end: the first is skipped, the second runs at one frame.
TEST(MidiSongsDef, EmptySongsAreSkippedAndDelaysRunAtLeastAFrame) {
  const json doc = json::parse(R"([
    {"notes": [], "name": "empty.mid"},
    {"notes": [{"delay": 0, "duration": 0, "sounds": ["w1", "zz", "4"]}], "name": "one.mid"},
    "not a song"
  ])");
  // Of the three sounds "zz" names no key and is dropped, which leaves key 1 and pad 4.
  const auto songs = midi_songs_def::parse(doc, 15.67);
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0].name, "one.mid");
  EXPECT_DOUBLE_EQ(songs[0].notes[0].delay, 15.67);
  EXPECT_EQ(songs[0].notes[0].keys, std::vector<int>{1});
  EXPECT_EQ(songs[0].notes[0].pads, std::vector<int>{4});
  EXPECT_TRUE(midi_songs_def::parse(json::object(), 15.67).empty());
}

TEST(MidiSongsDef, TheShippedListHasSongsOfEachKind) {
  std::ifstream in(std::string(TOLVY_SOURCE_DIR) + "/assets/data/midi_songs_def.json");
  const json doc = json::parse(in);
  const auto songs = midi_songs_def::parse(doc, 15.67);
  // Equal counts show that parse skipped no shipped song. The kinds are read from the document
  // because Song doesn't keep them.
  EXPECT_EQ(songs.size(), doc.size());
  bool both = false, piano = false, drums = false;
  for (const auto& s : doc) {
    both = both || (s["piano"] && s["drums"]);
    piano = piano || (s["piano"] && !s["drums"]);
    drums = drums || (!s["piano"] && s["drums"]);
  }
  EXPECT_TRUE(both && piano && drums);
}

}  // namespace
}  // namespace game
