/*
 * Turns the JSON song list into typed songs and sound names into key and pad numbers. songs()
 * loads the table on its first call and keeps the result; parse() does the reading and leaves out
 * what it can't use, logging skipped songs but not skipped notes.
 */
#include "game/leisure/midi_songs_def.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::midi_songs_def {

namespace {
engine::log::Logger LOG{"MUSIC_ROOM"};

// Accepts one to three digits, a length at which std::stoi can't overflow.
bool whole(const std::string& s, int& out) {
  if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), ::isdigit)) return false;
  out = std::stoi(s);
  return true;
}
}  // namespace

int key_of(const std::string& sound) {
  int n = 0;
  if (sound.size() < 2 || !whole(sound.substr(1), n)) return 0;
  // White keys keep their number and black keys follow them, so "w3" gives 3 and "b3" gives 13.
  if (sound[0] == 'w') return n >= 1 && n <= 10 ? n : 0;
  return n >= 1 && n <= 7 ? 10 + n : 0;
}

int pad_of(const std::string& sound) {
  if (sound.size() != 1) return 0;
  const int v = static_cast<unsigned char>(sound[0]) - '0';
  // Wraps onto 1..8: '9' gives 1, and '0' gives 8 because adding 8 lifts the negative remainder.
  return ((v - 1) % 8 + 8) % 8 + 1;
}

std::vector<Song> parse(const nlohmann::json& doc, double frame_ms) {
  std::vector<Song> out;
  if (!doc.is_array()) {
    LOG.always("the song list is not a list; the music room has no songs");
    return out;
  }
  for (const auto& s : doc) {
    if (!s.is_object() || !s.contains("notes") || !s["notes"].is_array()) {
      LOG.always("a song that is not a record of notes is skipped");
      continue;
    }
    Song song;
    song.name = s.value("name", std::string());
    for (const auto& n : s["notes"]) {
      if (!n.is_object() || !n.contains("delay") || !n["delay"].is_number() || !n.contains("sounds") || !n["sounds"].is_array()) continue;
      Note note;
      note.delay = std::max(n["delay"].get<double>(), frame_ms);
      note.duration = n.contains("duration") && n["duration"].is_number() ? n["duration"].get<double>() : 0;
      for (const auto& snd : n["sounds"]) {
        if (!snd.is_string()) continue;
        const std::string t = snd.get<std::string>();
        // A sound that names no key is dropped but its note stays, so the note still takes up its
        // time.
        if (t.size() == 1) note.pads.push_back(pad_of(t));
        else if (int k = key_of(t)) note.keys.push_back(k);
      }
      song.notes.push_back(std::move(note));
    }
    if (song.notes.empty()) {
      LOG.always("the song " + song.name + " has no notes and is skipped");
      continue;
    }
    out.push_back(std::move(song));
  }
  return out;
}

const std::vector<Song>& songs() {
  // The list is a JSON array, so it is read as a document of its own rather than a keyed table.
  static const std::vector<Song> list = [] {
    // A table that fails to load becomes null JSON, for which parse gives an empty list.
    auto doc = utils::loadTable("data/midi_songs_def.json", utils::Base::resource);
    return parse(doc ? *doc : nlohmann::json(), globals().frame_time);
  }();
  return list;
}

}  // namespace game::midi_songs_def
