#pragma once
// The disco's music, put together while the room is open: four one-beat drum loops played in
// turn, one per beat, and overlay phrases laid over the beat one bar (four beats) at a time
// from a fixed score. Every beat is announced on the bus as "beat". The player plays through
// the sound module on its own numbered channels (22..24 for the beats, 30 down to 25 for the
// overlays), which it keeps out of the free-channel search while it lives. Its loudness
// follows the player's sound switch and sound volume, not the music switch.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/event_bus.hpp"
#include "engine/core/timers.hpp"
#include "engine/fwd.hpp"

namespace game::disco_music {

inline constexpr double beat_ms = 490;
inline constexpr int beat_channels[3] = {22, 23, 24};
inline constexpr int overlay_channels[6] = {30, 29, 28, 27, 26, 25};

// The score and the sounds, from the disco's data table.
struct Score {
  std::vector<std::string> beats;     // the four loops in playing order
  std::vector<std::string> overlays;  // by score index, 1 first
  std::vector<std::vector<int>> steps;
};
const Score& score();

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // On: the music from the top (the first beat 490 ms later). Off: stopped; the overlays fade
  // over `fade` ms when one is given, the beats are always cut at once.
  void start(bool on, std::optional<double> fade = std::nullopt);
  // The nine channels at volume x the session's sound volume (0 with the sound switch off);
  // raw: the volume as given.
  void set_volume(double volume = 1, bool raw = false);
  // Stops listening and playing, gives the channels back and lets the sounds go.
  void destroy();

  // The internal steps.
  void play_beat(bool on);
  void stop_beat();
  int get_beat_channel();
  void set_over(std::optional<int> index);
  void play_over();
  int get_next_channel();
  void stop_over(std::optional<double> fade);
  void start_beat_timer(bool on);
  void beat();

  int beat_id = 0;
  std::optional<int> cnt;  // the score's counter; none while stopped
  engine::TimerId beat_timer = 0;
  int beat_channel_id = 0;  // turns within each channel group, kept across restarts
  int channel_id = 0;
  bool is_on = false;
  bool is_playing_beat = false;

 private:
  engine::audio::Sound sound(const std::string& name) const;
  std::shared_ptr<engine::audio::Audio> audio_;  // held, so a late destroy still finds it
  engine::Runtime* rt_ = nullptr;  // the runtime it was made in, which outlives it
  engine::ListenerId settings_listener_ = 0;
  std::vector<std::string> loaded_;
  double volume_ = 1;  // the channels' volume, which every start on them keeps
  bool destroyed_ = false;
};

std::unique_ptr<MusicPlayer> new_music_player();

}  // namespace game::disco_music
