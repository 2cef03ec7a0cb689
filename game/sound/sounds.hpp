#pragma once
// The game's one sound and music player. Effects are played by name from the sound table
// (assets/data/sounds_def.json), each name's file loaded on first use and then kept in the
// engine audio's name cache. Every play (effects, music, the radio snippet and the base
// objects' own sounds) starts through one sequence: load, find a channel, set its volume,
// play. One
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
#include "engine/display/node.hpp"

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
// The channel of the pet's event sounds, the tuning table's `event_channel` (32).
int event_channel();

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

// The module's state, kept in the globals record for the life of the app.
struct State {
  std::shared_ptr<engine::audio::Audio> audio;

  std::unordered_map<std::string, SoundRecord> sounds_def;
  std::unordered_map<std::string, std::vector<std::string>> event_sound_groups;
  std::vector<std::optional<std::string>> radio_stations;  // positions 1..8; 8 is silence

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
// Without an audio facility it plays on the runtime's own. False (and logged) when the
// table cannot be read; the module then plays nothing.
bool load(std::shared_ptr<engine::audio::Audio> audio = nullptr);
// The loaded module, or null before load.
State* state();

const std::unordered_map<std::string, SoundRecord>& sounds_def();
// The row of a name, or null for a name without one.
const SoundRecord* find_def(const std::string& name);
// Whether the name's sound is loaded (the button sound is from the start).
bool is_loaded(const std::string& name);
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
// The holder (a display object) keeps the channel in its field `key` of `props` until the
// sound ends; callbacks hold it weakly, so a holder that goes away is not written to.
int stop_play_sound(const engine::display::NodePtr& holder, const std::string& name,
                    const std::string& key = "stop_sound_channel", double volume = 1);
int play_full_sound(const engine::display::NodePtr& holder, const std::string& name,
                    const std::string& key = "full_sound_channel");
// A base object's own sound: a loaded name on a free channel (or on `channel` when one is
// given) at the channel volume given (the player's sound volume is not applied). The channel,
// or 0 when none was free or the name has no sound.
int play_object_sound(const std::string& name, double volume, int loops,
                      std::function<void(const engine::audio::SoundEnd&)> on_end, int channel = 0);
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
