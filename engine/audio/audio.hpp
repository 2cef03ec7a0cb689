#pragma once
// The audio facility: sounds loaded whole from files (ogg, wav, flac) and played on 32
// numbered channels with per-channel volume, fades, pause, resume and pitch. Nothing is
// streamed.
//
// All bookkeeping (positions, loops, fades, ends) runs on the game clock of the Runtime, on
// the main thread: the Audio registers itself on Stage::late_enter_frame and advances every
// channel there once per frame, then delivers the end callbacks that are due. OpenAL only
// renders what the bookkeeping decides. Without a device (ALSOFT_DRIVERS with no usable
// backend, a failed open, or open_device false) the same bookkeeping runs silently, so a
// sound still lasts as long as its file.
//
// Pitch scales the rate at which a sound's time passes: at pitch 2 a 1 s sound ends after
// 500 ms of game time. Fades run on game time and stand still while their channel is paused.
//
// An Audio must not outlive the Runtime it was made with; end callbacks still due when it
// goes are dropped. It owns an OpenAL context; sounds
// belong to the Audio that loaded them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fwd.hpp"

namespace engine::audio {

namespace detail {
struct SoundData;
class Output;
}  // namespace detail

// A loaded sound. Copies share one decoded buffer; it is freed when the last copy (and the
// last channel playing it) lets go.
class Sound {
 public:
  Sound() = default;
  explicit operator bool() const { return data_ != nullptr; }
  double duration_ms() const;
  const std::string& path() const;
  // True when the file was missing and a tone stands in for it.
  bool is_tone() const;

 private:
  friend class Audio;
  explicit Sound(std::shared_ptr<const detail::SoundData> d) : data_(std::move(d)) {}
  std::shared_ptr<const detail::SoundData> data_;
};

// Passed to a play's end callback, on the main loop, in the frame after the end.
struct SoundEnd {
  int channel = 0;
  bool completed = false;     // true: played out; false: stopped, faded out or replaced
  std::uint64_t play_id = 0;  // the play that ended; compare with Audio::play_id(channel)
};

struct PlayOptions {
  int channel = 0;         // 1..32; 0 takes the first free channel
  int loops = 0;           // repeats after the first play; negative repeats until stopped
  double fade_in_ms = 0;
  std::function<void(const SoundEnd&)> on_end = nullptr;
};

struct AudioOptions {
  bool open_device = true;  // false: silent bookkeeping only
};

class Audio {
 public:
  static constexpr int channel_count = 32;

  explicit Audio(Runtime& rt, AudioOptions opts = {});
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool has_device() const;
  // Halts the device's mixing thread and starts it again (as a suspend does), so that nothing
  // holds the device's locks while the process forks.
  void hold_mixing();
  void release_mixing();

  // Loads a file whole, once: loading a path that is still loaded returns the same sound.
  // A file that does not exist becomes a short tone derived from its name; a file that does
  // not decode is logged and gives an empty Sound.
  Sound load(const std::string& path);
  // Drops this handle; the buffer goes when nothing else holds it.
  void release(Sound& sound);
  // Distinct files currently held in memory.
  std::size_t loaded_count() const;

  // The sounds kept by name: the game's one name-to-sound cache. `keep` loads the file (as
  // `load`) under the name, once; a name already kept answers its sound without reading
  // anything. A file that does not decode keeps nothing and answers an empty Sound.
  Sound keep(const std::string& name, const std::string& path);
  // The sound kept under the name; empty when none.
  Sound kept(const std::string& name) const;
  // Lets the name go; its buffer goes when no channel plays it any more.
  void forget(const std::string& name);
  void forget_all();
  std::size_t kept_count() const;

  // Starts a sound; returns its channel, or 0 when nothing plays (empty sound, bad channel,
  // no free channel). A busy channel given explicitly is stopped first.
  int play(const Sound& sound, PlayOptions opts = {});
  // The first channel that is neither reserved, playing nor paused; 0 when none.
  int find_free_channel() const;
  // A reserved channel is skipped by the free-channel search but can be played on by number.
  void set_reserved(int channel, bool reserved);
  bool is_reserved(int channel) const;

  void stop(int channel);
  void pause(int channel);
  void resume(int channel);
  // Fades the play out, then stops it (its end reports completed false).
  void fade_out(int channel, double ms);
  // Moves the channel volume to `volume` over `ms`; the sound plays on.
  void fade_to(int channel, double volume, double ms);
  // Channel volume and pitch stay with the channel across plays.
  void set_volume(int channel, double volume);
  double volume(int channel) const;
  void set_pitch(int channel, double pitch);
  double pitch(int channel) const;
  // What the channel sounds at now: its volume times any fade-in or fade-out, before the
  // master volume; 0 when idle.
  double level(int channel) const;
  bool is_active(int channel) const;  // playing or paused
  bool is_paused(int channel) const;
  // How far the play has got, in the sound's own time, all loops together; 0 when idle.
  double played_ms(int channel) const;
  // Identifies the current play on a channel; 0 when idle. Never reused.
  std::uint64_t play_id(int channel) const;

  void set_master_volume(double volume);
  double master_volume() const;

  void stop_all();
  void pause_all();
  void resume_all();

 private:
  struct Fade {
    double from = 0, to = 0;
    double start = 0;  // channel's unpaused time at the start
    double length = 0;
    bool running = false;
    double at(double t) const;
  };
  struct Channel {
    std::shared_ptr<const detail::SoundData> sound;
    bool active = false;
    bool paused = false;
    int loops = 0;
    double volume = 1;
    double pitch = 1;
    double position = 0;  // sound time at `synced`
    double run_time = 0;  // unpaused game time since the start, at `synced`
    double synced = 0;    // game time of the last sync
    Fade envelope;        // fade-in and fade-out, multiplies the volume
    bool stop_after_envelope = false;
    Fade volume_fade;
    std::uint64_t id = 0;
    std::function<void(const SoundEnd&)> on_end;
    float pushed_gain = -1;
  };

  double now() const;
  bool valid(int channel, const char* what) const;
  static void sync(Channel& c, double t);
  static double envelope_at(const Channel& c, double run_time);
  static double run_time_at(const Channel& c, double t);
  static double position_at(const Channel& c, double t);
  static double level_at(const Channel& c, double t);
  void finish(int channel, bool completed);
  void push_gain(int channel, double t);
  void update(double now);

  Runtime& rt_;
  std::shared_ptr<detail::Output> out_;
  Channel channels_[channel_count + 1];  // index 0 unused
  bool reserved_[channel_count + 1] = {};
  double master_ = 1;
  std::uint64_t next_id_ = 1;
  struct Pending {
    std::function<void(const SoundEnd&)> fn;
    SoundEnd end;
  };
  std::vector<Pending> pending_;
  std::uint64_t stage_id_ = 0;
  std::uint64_t app_id_ = 0;
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace engine::audio
