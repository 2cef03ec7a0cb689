#pragma once
// The game's one sound and music player. Effects are played by name from the sound table
// (assets/data/sounds_def.json), each name's file loaded on first use and then kept. One
// music track plays at a time on a recorded channel; the living-room radio chooses among
// seven tracks or silence. Animated figures play random members of event-sound groups. The
// player's switches and volumes come from the session once, when the module loads; from
// then on the module works from its copies, writes them back and announces each change
// with the bus event "sound_settings".
//
// Channels are 1..32; 0 stands for "no channel" in arguments and results.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/timers.hpp"

namespace game::sounds {

// One row of the sound table.
struct SoundRecord {
  std::string filename;  // relative to the resource folder: "sfx/" folder stem extension
  double volume = 1;     // the name's own loudness, used when a caller gives none
};

// The channels the module owns.
struct Channels {
  int bgMusic = 0;    // the music that was last started
  int radio_sfx = 0;  // the last radio snippet
};

// The pet's voice channel: each new event sound cuts off the one before.
inline constexpr int event_channel = 32;

// Fades of the music and the radio snippet, in ms.
inline constexpr double music_fade_out_ms = 750;
inline constexpr double music_fade_in_ms = 1000;
inline constexpr double snippet_fade_in_ms = 500;
inline constexpr double snippet_length_ms = 10000;
inline constexpr double snippet_fade_out_ms = 1500;
inline constexpr double snippet_cut_ms = 200;
inline constexpr double holder_fade_out_ms = 100;

// Extra play options of play_sound, laid over the module's own.
struct PlayExtras {
  std::optional<double> fade_in_ms;
  // Runs when the sound ends or is stopped.
  std::function<void(const engine::audio::SoundEnd&)> on_complete;
};

// A caller's fields that keep the channels of its holder-bound sounds, by key. Callbacks
// hold it weakly, so a holder that goes away is simply not written to.
struct SoundHolder {
  std::map<std::string, int> fields;
  int field(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? 0 : it->second;
  }
};

// The module's state, kept in the globals record for the life of the app.
struct State {
  std::shared_ptr<engine::audio::Audio> audio;

  std::unordered_map<std::string, SoundRecord> sounds_def;
  std::unordered_map<std::string, std::vector<std::string>> event_sound_groups;
  std::vector<std::optional<std::string>> radio_stations;  // positions 1..8; 8 is silence

  std::unordered_map<std::string, engine::audio::Sound> sounds;  // loaded sounds by name
  Channels channels;

  bool sound = true;
  bool music = true;
  double sound_volume = 1;
  double music_volume = 0.5;
  int music_index = 1;

  engine::TimerId snippet_timer = 0;
  // The plays the module started on its channels: a recorded channel that has since been
  // taken by another sound is left alone.
  std::uint64_t music_play_id = 0;
  std::uint64_t snippet_play_id = 0;
  std::string music_name;  // the track on channels.bgMusic, released when it is replaced
};

// Loads the module into globals().sounds: copies the session's switches, volumes and radio
// position, reads the sound table, loads the button sound and sets the master volume to 1.
// Without an audio facility one is made on the globals' runtime. False (and logged) when
// the table cannot be read; the module then plays nothing.
bool load(std::shared_ptr<engine::audio::Audio> audio = nullptr);
// The loaded module, or null before load.
State* state();

const std::unordered_map<std::string, SoundRecord>& sounds_def();
// The row of a name, or null for a name without one.
const SoundRecord* find_def(const std::string& name);
// The loaded sounds by name (the button sound among them).
std::unordered_map<std::string, engine::audio::Sound>& sounds();
Channels& channels();
engine::audio::Audio* audio();

void load_sound(const std::string& name);

std::optional<std::string> getCurrentStation();
std::optional<std::string> setNextRadioStation();
void startRadioMusic(bool silent = false);
void radioSoundEffect(const std::optional<std::string>& name, bool play);
int bgMusic(const std::optional<std::string>& name, double fade_in = music_fade_in_ms);
int buttonSound();

// loops: repeats after the first play, -1 until stopped. channel 0 takes a free channel.
int play_sound(const std::string& name, std::optional<double> volume = std::nullopt, int loops = 0, int channel = 0,
               const PlayExtras& options = {});
int stop_play_sound(const std::shared_ptr<SoundHolder>& holder, const std::string& name,
                    const std::string& key = "stop_sound_channel", double volume = 1);
int play_full_sound(const std::shared_ptr<SoundHolder>& holder, const std::string& name,
                    const std::string& key = "full_sound_channel");
// channel 0 means the event channel.
int play_event_sound(const std::string& group, bool keep = false, int channel = 0,
                     std::optional<double> volume = std::nullopt);

bool toggleSound(bool state);
bool toggleMusic(bool state);
// kind "music" or "sound", value 0..1. Does not save the session.
void setVolumes(const std::string& kind, double value);
void stop(int from = 1, bool keep_music = false);
void destroy();

}  // namespace game::sounds
