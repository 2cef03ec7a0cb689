/*
 * Checks the converter mostly from end to end: a test writes small MIDI files with write_midi into
 * its own temporary folder, then reads them back through song_of or convert and compares the
 * songs. The sound order and text layout tests call their functions directly and touch no files.
 * Expected sound names such as "w1" come from the pitch map in the source tree, so a change to
 * that data file can break these tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/midi_to_array/converter.hpp"
#include "tools/midi_to_array/midi_write.hpp"

namespace midi_to_array {
namespace {

// The folder is named after the running test, so tests do not share files. Construct it inside a
// test body, since current_test_info() is null when no test runs.
struct Folder {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tolvy-midi-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  Folder() {
    // Clears what an interrupted earlier run may have left, such as an out.json that would upset
    // the check that nothing was written.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "midi");
  }
  ~Folder() { std::filesystem::remove_all(dir); }
};

const PitchMap& map() {
  // Loaded once, on first use. If the file cannot be read the map is empty and every note counts
  // as out of range.
  static const PitchMap m = load_pitch_map(std::filesystem::path(TOLVY_SOURCE_DIR) / "assets/data/leisure/midi_pitch_map.json");
  return m;
}

Song song_of(const Folder& f, const std::vector<std::vector<MidiNote>>& tracks, std::vector<std::string>* printed = nullptr) {
  const auto file = f.dir / "midi" / "t.mid";
  // EXPECT is used because ASSERT needs a function returning void; after a failed read the song is
  // built from no notes. Each call overwrites the same t.mid.
  EXPECT_TRUE(write_midi(file, tracks, 3000));
  auto notes = read_notes(file);
  EXPECT_TRUE(notes.has_value());
  return build_song(notes ? *notes : std::vector<Note>{}, map(), "t.mid", [printed](const std::string& l) {
    if (printed) printed->push_back(l);
  });
}

TEST(MidiToArray, StartsQuantiseMergeAndDelaysFollow) {
  Folder f;
  struct Case {
    std::vector<MidiNote> notes;
    std::vector<std::pair<int, int>> delay_duration;
    std::vector<std::size_t> sizes;
  };
  for (const Case& c : {
           // The lead before the first note is dropped; the last note keeps the gap before it.
           Case{{{1000, 200, 60}, {1500, 100, 62}}, {{500, 200}, {500, 100}}, {1, 1}},
           // 115 and 130 ms both land on 125 ms and become one note.
           Case{{{0, 100, 60}, {115, 100, 62}, {130, 100, 64}}, {{125, 100}, {125, 100}}, {1, 2}},
           // 110 and 115 ms land on 100 and 125 ms and stay apart.
           Case{{{0, 100, 60}, {110, 100, 62}, {115, 100, 64}}, {{100, 100}, {25, 100}, {25, 100}}, {1, 1, 1}},
           // A single note keeps its start as its delay.
           Case{{{400, 300, 60}}, {{400, 300}}, {1}},
       }) {
    const Song s = song_of(f, {c.notes});
    // Stops here on a wrong count, as the loop below indexes the expected lists by the song's
    // notes.
    ASSERT_EQ(s.notes.size(), c.delay_duration.size());
    for (std::size_t i = 0; i < s.notes.size(); ++i) {
      EXPECT_EQ(s.notes[i].delay, c.delay_duration[i].first) << i;
      EXPECT_EQ(s.notes[i].duration, c.delay_duration[i].second) << i;
      EXPECT_EQ(s.notes[i].sounds.size(), c.sizes[i]) << i;
    }
  }
}

TEST(MidiToArray, ChordWithAKickIsOneNoteOfFourSounds) {
  Folder f;
  // The kick (first in the sort, on its own track) sets the duration; a longer piano note
  // lengthens it, a shorter one does not.
  const Song s = song_of(f, {{{0, 100, 36, 9}}, {{0, 150, 60}, {0, 300, 64}, {0, 50, 67}}, {{500, 100, 62}}});
  ASSERT_EQ(s.notes.size(), 2u);
  // The kick's "2" was added first but has one character, so it goes behind the two-character
  // names.
  EXPECT_EQ(s.notes[0].sounds, (std::vector<std::string>{"w1", "w3", "w5", "2"}));
  // The duration starts at the kick's 100, grows to 150 and then 300, and the 50 leaves it alone.
  EXPECT_EQ(s.notes[0].duration, 300);
  EXPECT_TRUE(s.piano);
  EXPECT_TRUE(s.drums);
}

TEST(MidiToArray, PairingOffsAndOpenNotes) {
  Folder f;
  // Velocity 0 ends a note; a note never switched off lasts to the track's end (3000 ms).
  const Song s = song_of(f, {{{0, 200, 60, 0, 100, true}, {1000, -1, 62}}});
  ASSERT_EQ(s.notes.size(), 2u);
  EXPECT_EQ(s.notes[0].duration, 200);
  // The open note starts at 1000 and the track ends at 3000, which leaves 2000.
  EXPECT_EQ(s.notes[1].duration, 2000);
}

TEST(MidiToArray, OutOfRangeNotesArePrintedAndSkipped) {
  Folder f;
  std::vector<std::string> printed;
  const Song s = song_of(f, {{{0, 100, 59}, {100, 100, 60}}}, &printed);
  EXPECT_NE(std::find(printed.begin(), printed.end(), "Note out of range: 59"), printed.end());
  ASSERT_EQ(s.notes.size(), 1u);
  // The skipped note at 0 does not count as a start, so the delay is the kept note's own start.
  EXPECT_EQ(s.notes[0].delay, 100);
}

TEST(MidiToArray, SoundOrder) {
  std::vector<std::string> v = {"w10", "b2", "4", "w3"};
  order_sounds(v);
  // "w10" has three characters, so it shares the second group with "4", and a digit sorts before a
  // letter.
  EXPECT_EQ(v, (std::vector<std::string>{"b2", "w3", "4", "w10"}));
}

TEST(MidiToArray, ConvertTakesLowerCaseMidOnlyEscapesNamesAndLeavesOutEmptySongs) {
  Folder f;
  ASSERT_TRUE(write_midi(f.dir / "midi" / "a \"quoted\".mid", {{{0, 100, 60}}}));
  // The content is valid MIDI, so only the upper-case ending keeps this file out.
  ASSERT_TRUE(write_midi(f.dir / "midi" / "LOUD.MID", {{{0, 100, 60}}}));
  // Pitch 20 has no sound in the map, so this song ends up empty.
  ASSERT_TRUE(write_midi(f.dir / "midi" / "silent.mid", {{{0, 100, 20}}}));
  std::vector<std::string> printed;
  ASSERT_TRUE(convert(f.dir / "midi", f.dir / "out.json", map(), [&](const std::string& l) { printed.push_back(l); }));
  std::ifstream in(f.dir / "out.json");
  const auto doc = nlohmann::json::parse(in);
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["name"], "a \"quoted\".mid");
  EXPECT_EQ(doc[0]["notes"][0]["delay"], 0);
  EXPECT_EQ(printed.front(), "START MIDI TO ARRAY CONVERSION");
  EXPECT_EQ(printed.back(), "MIDI TO ARRAY CONVERSION DONE");
}

TEST(MidiToArray, AnUnreadableFileStopsAndWritesNothing) {
  Folder f;
  // The temporary stream closes at the end of the statement, so the text is on disk before convert
  // runs.
  std::ofstream(f.dir / "midi" / "broken.mid") << "not a midi file";
  EXPECT_FALSE(convert(f.dir / "midi", f.dir / "out.json", map(), [](const std::string&) {}));
  EXPECT_FALSE(std::filesystem::exists(f.dir / "out.json"));
  // A folder that cannot be listed ends the run before the output path is used.
  EXPECT_FALSE(convert(f.dir / "none", f.dir / "no_folder" / "out.json", map(), [](const std::string&) {}));
}

TEST(MidiToArray, LayoutPadsNumbersToFour) {
  Song s;
  s.name = "x.mid";
  s.notes = {{{"w1", "2"}, 100, 12345}};
  s.piano = s.drums = true;
  const std::string text = write_songs({s});
  // 100 is padded to four places, hence two spaces after the colon; 12345 is wider and stays
  // whole.
  EXPECT_NE(text.find("            {\"delay\":  100, \"duration\": 12345, \"sounds\": [\"w1\", \"2\"]}\n"), std::string::npos) << text;
  // With exceptions off, bad JSON gives a discarded value, which is not an array, so the check
  // fails without a throw.
  EXPECT_TRUE(nlohmann::json::parse(text, nullptr, false).is_array());
}

}  // namespace
}  // namespace midi_to_array
