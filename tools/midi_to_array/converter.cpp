/*
 * Turns a folder of MIDI files into one JSON song list. For each file that convert finds,
 * read_notes pairs on and off events into notes in milliseconds, and build_song rounds, sorts and
 * merges them under the sound names of the PitchMap. The finished songs wait in memory until
 * write_songs has made the whole text for a single write, so a file that fails to read leaves the
 * output untouched.
 */
#include "tools/midi_to_array/converter.hpp"

#include <smf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/json_file.hpp"

namespace midi_to_array {

PitchMap load_pitch_map(const std::filesystem::path& file) {
  PitchMap map;
  auto doc = engine::native::read_json(file);
  if (!doc || !doc->is_object()) return map;
  for (auto& [k, v] : doc->items()) {
    // Entries whose key is not all digits, or whose value is not a string, are passed over without
    // a message.
    if (!v.is_string() || k.empty() || !std::all_of(k.begin(), k.end(), ::isdigit)) continue;
    map[std::stoi(k)] = v.get<std::string>();
  }
  return map;
}

namespace {
// A file that does not start as a MIDI file is turned away before libsmf reads it: libsmf
// keeps the record it made for such a file when it gives up.
bool starts_as_midi(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char signature[4] = {};
  // A file shorter than four bytes fails the read and so counts as not MIDI.
  return in.read(signature, sizeof signature) && std::memcmp(signature, "MThd", sizeof signature) == 0;
}
}  // namespace

std::optional<std::vector<Note>> read_notes(const std::filesystem::path& file) {
  if (!starts_as_midi(file)) return std::nullopt;
  smf_t* smf = smf_load(file.string().c_str());
  if (!smf) return std::nullopt;
  std::vector<Note> notes;
  // libsmf numbers tracks from 1.
  for (int t = 1; t <= smf->number_of_tracks; ++t) {
    smf_track_t* track = smf_get_track_by_number(smf, t);
    if (!track) continue;
    // The map is made anew for each track, so an off in one track cannot end a note begun in
    // another.
    std::map<int, std::deque<int>> open;  // channel * 128 + pitch -> start times
    int last_ms = 0;
    smf_event_t* e;
    while ((e = smf_track_get_next_event(track)) != nullptr) {
      const int ms = int(std::lround(e->time_seconds * 1000));
      // Taken before the filters below, so events that are not notes also move the track's end
      // forward.
      last_ms = std::max(last_ms, ms);
      // Note messages have three bytes; this also guards the reads of bytes 1 and 2.
      if (e->midi_buffer_length < 3) continue;
      const int status = e->midi_buffer[0] & 0xF0, channel = e->midi_buffer[0] & 0x0F;
      const int pitch = e->midi_buffer[1], velocity = e->midi_buffer[2];
      const int key = channel * 128 + pitch;
      if (status == 0x90 && velocity > 0) {
        open[key].push_back(ms);
      } else if (status == 0x80 || (status == 0x90 && velocity == 0)) {
        auto it = open.find(key);
        if (it == open.end() || it->second.empty()) continue;
        // The oldest start goes first: ons at 0 and 100 with offs at 200 and 300 give two notes of
        // 200 ms.
        const int start = it->second.front();
        it->second.pop_front();
        notes.push_back({start, ms - start, pitch});
      }
    }
    // Only starts without an off are left here. The remainder of the key gives the pitch back:
    // channel 9, pitch 36 is key 1188, and 1188 % 128 is 36.
    for (auto& [key, starts] : open)
      for (int start : starts) notes.push_back({start, last_ms - start, key % 128});
  }
  smf_delete(smf);
  return notes;
}

void order_sounds(std::vector<std::string>& sounds) {
  std::stable_sort(sounds.begin(), sounds.end(), [](const std::string& a, const std::string& b) {
    const bool a2 = a.size() == 2, b2 = b.size() == 2;
    if (a2 != b2) return a2;
    return a < b;
  });
}

Song build_song(std::vector<Note> notes, const PitchMap& map, const std::string& name, const Print& print) {
  for (Note& n : notes) {
    // Rounding comes before the sort and the merge, because notes merge only when their rounded
    // starts are equal: 115 becomes 125, 110 becomes 100. A duration of 1 or 2 ms becomes 0.
    n.start_ms = int(std::lround(n.start_ms / 25.0)) * 25;
    n.duration_ms = int(std::lround(n.duration_ms / 5.0)) * 5;
  }
  // read_notes gives notes in the order they end, track by track. The stable sort keeps that order
  // among equal starts, and it decides which note opens a chord.
  std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start_ms < b.start_ms; });
  Song song;
  song.name = name;
  int last_start = 0;
  for (const Note& n : notes) {
    auto it = map.find(n.pitch);
    if (it == map.end()) {
      print("Note out of range: " + std::to_string(n.pitch));
      // last_start stays as it was, so the next gap also spans the skipped note.
      continue;
    }
    const int gap = n.start_ms - last_start;
    // A first note at 0 ms has gap 0 too, but there is no song note to join yet.
    if (gap == 0 && !song.notes.empty()) {
      SongNote& s = song.notes.back();
      s.sounds.push_back(it->second);
      // The note that opened the chord gives its duration whatever its pitch; later ones can only
      // lengthen it, and only from pitch 60 up.
      if (n.pitch >= 60 && n.duration_ms > s.duration) s.duration = n.duration_ms;
    } else {
      song.notes.push_back(SongNote{{it->second}, gap, n.duration_ms});
      last_start = n.start_ms;
    }
    // A new note holds the gap before it until its successor arrives and replaces that with the
    // gap after it. Starts 1000 and 1500 first store 1000 and 500, then the first becomes 500.
    if (gap > 0 && song.notes.size() >= 2) song.notes[song.notes.size() - 2].delay = gap;
  }
  for (SongNote& s : song.notes) {
    order_sounds(s.sounds);
    // A name of one character marks drums, a longer one piano.
    for (const auto& snd : s.sounds) (snd.size() > 1 ? song.piano : song.drums) = true;
  }
  return song;
}

namespace {
std::string padded(int v) {
  std::string s = std::to_string(v);
  return s.size() < 4 ? std::string(4 - s.size(), ' ') + s : s;
}
// With the replace handler, bytes that are not valid UTF-8 become a replacement character, where
// the default handler would throw.
std::string quoted(const std::string& s) { return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
}  // namespace

std::string write_songs(const std::vector<Song>& songs) {
  const std::string i1(4, ' '), i2(8, ' '), i3(12, ' ');
  std::string out = "[\n";
  for (std::size_t k = 0; k < songs.size(); ++k) {
    const Song& s = songs[k];
    out += i1 + "{\n" + i2 + "\"notes\": [\n";
    for (std::size_t j = 0; j < s.notes.size(); ++j) {
      const SongNote& n = s.notes[j];
      out += i3 + "{\"delay\": " + padded(n.delay) + ", \"duration\": " + padded(n.duration) + ", \"sounds\": [";
      for (std::size_t m = 0; m < n.sounds.size(); ++m) out += (m ? ", " : "") + quoted(n.sounds[m]);
      out += "]}" + std::string(j + 1 < s.notes.size() ? "," : "") + "\n";
    }
    out += i2 + "],\n";
    out += i2 + "\"piano\": " + (s.piano ? "true" : "false") + ",\n";
    out += i2 + "\"drums\": " + (s.drums ? "true" : "false") + ",\n";
    out += i2 + "\"name\": " + quoted(s.name) + "\n";
    out += i1 + "}" + (k + 1 < songs.size() ? "," : "") + "\n";
  }
  out += "]\n";
  return out;
}

bool convert(const std::filesystem::path& midi_dir, const std::filesystem::path& out, const PitchMap& map, const Print& print) {
  print("START MIDI TO ARRAY CONVERSION");
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(midi_dir, ec)) {
    const std::string name = entry.path().filename().string();
    // Skips names too short to have anything before the ending, and keeps the substr below in
    // range.
    if (name.size() <= 4) continue;
    print(name.substr(name.size() - 4));
    if (name.substr(name.size() - 4) == ".mid") {
      print("Found file: " + name);
      found.push_back(name);
    }
  }
  // A folder that cannot be opened gives an empty loop, so the error shows only here.
  if (ec) {
    print("cannot list " + midi_dir.string() + ": " + ec.message());
    return false;
  }
  std::vector<Song> songs;
  for (const auto& name : found) {
    print("Reading song: " + name);
    auto notes = read_notes(midi_dir / name);
    if (!notes) {
      print("cannot read the MIDI file " + name + "; nothing written");
      return false;
    }
    print("Building array for song: " + name);
    Song s = build_song(std::move(*notes), map, name, print);
    if (s.notes.empty()) {
      print("no playable note in " + name + "; it is left out");
      continue;
    }
    songs.push_back(std::move(s));
  }
  print("Opening file");
  print("Making file");
  for (const auto& s : songs) print("Writing song: " + s.name);
  if (!engine::native::write_file_atomic(out, write_songs(songs))) {
    print("cannot write " + out.string());
    return false;
  }
  print("MIDI TO ARRAY CONVERSION DONE");
  return true;
}

}  // namespace midi_to_array
