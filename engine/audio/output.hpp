#pragma once
// Internal to engine/audio: the OpenAL side (one device, one context, one source per
// channel) and the decoded sound data. Audio decides what sounds when; Output only renders it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio::detail {

// 16-bit samples, interleaved when stereo.
struct Pcm {
  std::vector<std::int16_t> samples;
  int channels = 0;  // 1 or 2
  int rate = 0;
  std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
};

class Output {
 public:
  static constexpr int sources = 32;
  // Opens the default device; nullptr when none can be opened (the reason is logged).
  static std::shared_ptr<Output> open();
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // 0 when the buffer could not be made.
  unsigned make_buffer(const Pcm& pcm);
  void delete_buffer(unsigned buffer);

  // Channels are 1..sources.
  void start(int channel, unsigned buffer, bool loop, float gain, float pitch);
  void stop(int channel);
  void pause(int channel);
  void resume(int channel);
  void set_gain(int channel, float gain);
  void set_pitch(int channel, float pitch);
  void set_master(float gain);
  // Holds every sound under way and plays them on again, for the application being suspended
  // and resumed; a channel paused, started or stopped in between stays as it was then left.
  void hold_sounds();
  void release_sounds();
  // Halts the device's mixing thread and starts it again (waiting for the thread to end).
  void pause_device();
  void resume_device();

 private:
  Output() = default;
  void bind();
  void* device_ = nullptr;
  void* context_ = nullptr;
  unsigned source_[sources] = {};
  void* pause_fn_ = nullptr;  // ALC_SOFT_pause_device, when the device has it
  void* resume_fn_ = nullptr;
  bool held_[sources] = {};  // held by hold_sounds, to be played again by release_sounds
};

struct SoundData {
  std::string path;
  double duration_ms = 0;
  bool tone = false;
  unsigned buffer = 0;
  std::shared_ptr<Output> out;  // keeps the context alive as long as the buffer
  ~SoundData() {
    if (out && buffer) out->delete_buffer(buffer);
  }
};

// The longest a sound file may play: the game's longest music runs two minutes. A longer
// file is refused before it is decoded (a file is decoded whole, on the main thread, so an
// hour of music would take seconds and a gigabyte).
inline constexpr double kLongestSoundMs = 4 * 60'000.0;
// The sample rates sounds are made at, in samples a second: telephone to studio.
inline constexpr int kLowestRate = 8000, kHighestRate = 192000;

// Decodes a whole plain file; false (with `error` set) when it is not a plain file (a pipe, a
// device), does not decode, holds no samples, has a rate outside the sounds' rates or a length
// that cannot be read, or lasts longer than `max_ms` (0: no limit).
bool decode_file(const std::string& path, Pcm& pcm, std::string& error, double max_ms = kLongestSoundMs);
// A short tone whose pitch follows a hash of `name`: the same name always sounds the same.
Pcm tone_for(const std::string& name);

}  // namespace engine::audio::detail
