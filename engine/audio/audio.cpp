/*
 * Plays sounds on numbered channels and keeps their positions, fades and ends by the runtime
 * clock, so the bookkeeping runs the same with no output device. Loading yields shared sound data,
 * play() puts it on a channel, and update(), called at each late_enter_frame stage, ends what has
 * run out, settles fades and sends changed gains to the output. Channel times are stored as of the
 * last sync, so a change of pause state or pitch must bring them up to date first. Every end goes
 * through finish(), which only queues the callback; update() calls it later.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "engine/audio/output.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine::audio {
namespace {

const log::Logger kLog{"AUDIO"};

// NaN and both infinities give 0; std::clamp alone would let NaN through.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

}  // namespace

double Sound::duration_ms() const { return data_ ? data_->duration_ms : 0; }

const std::string& Sound::path() const {
  static const std::string none;
  return data_ ? data_->path : none;
}

bool Sound::is_tone() const { return data_ && data_->tone; }

// by_path holds weak pointers, so it shares a sound without keeping it alive, while by_name holds
// real handles that last until forgotten. told_missing limits the missing-file message to one per
// path.
struct Audio::Cache {
  std::map<std::string, std::weak_ptr<const detail::SoundData>> by_path;
  std::set<std::string> told_missing;
  std::map<std::string, Sound> by_name;
};

double Audio::Fade::at(double t) const {
  if (length <= 0) return to;
  const double k = std::clamp((t - start) / length, 0.0, 1.0);
  return from + (to - from) * k;
}

Audio::Audio(Runtime& rt, AudioOptions opts) : rt_(rt), cache_(std::make_unique<Cache>()) {
  if (opts.open_device) out_ = detail::Output::open();
  if (out_) out_->set_master(1.0f);
  stage_id_ = rt_.on_stage(Stage::late_enter_frame, [this](const FrameInfo& fi) { update(fi.time_ms); });
  // The game clock stands still while the app is suspended; so do the sounds under way.
  app_id_ = rt_.on_app_event([this](AppEvent e) {
    if (!out_) return;
    if (e == AppEvent::suspend) out_->hold_sounds();
    if (e == AppEvent::resume) out_->release_sounds();
  });
}

// Only the device stops; channel times still follow the game clock.
void Audio::hold_mixing() {
  if (out_) out_->pause_device();
}

void Audio::release_mixing() {
  if (out_) out_->resume_device();
}

// The stage and app callbacks capture this, so they are removed before anything is torn down.
Audio::~Audio() {
  rt_.remove_stage(stage_id_);
  rt_.remove_app_listener(app_id_);
  for (int ch = 1; ch <= channel_count; ++ch) finish(ch, false);
  pending_.clear();  // nobody is left to tell
}

bool Audio::has_device() const { return out_ != nullptr; }

double Audio::now() const { return rt_.time_ms(); }

Sound Audio::load(const std::string& path) {
  if (path.empty()) {
    kLog.always("cannot load a sound without a file name");
    return {};
  }
  // Makes "a/./b.wav" and "a/b.wav" share one entry; it works on the text alone and does not
  // resolve links.
  const std::string key = std::filesystem::path(path).lexically_normal().string();
  auto& slot = cache_->by_path[key];
  if (auto held = slot.lock()) return Sound(std::move(held));

  detail::Pcm pcm;
  bool tone = false;
  std::error_code ec;
  if (!std::filesystem::exists(key, ec)) {
    if (cache_->told_missing.insert(key).second) kLog("missing sound file " + key + ", a tone stands in");
    pcm = detail::tone_for(std::filesystem::path(key).filename().string());
    tone = true;
  } else {
    std::string error;
    if (!detail::decode_file(key, pcm, error)) {
      kLog.always("cannot load sound " + key + ": " + error);
      // This ends the life of what slot refers to, so slot must not be touched afterwards.
      cache_->by_path.erase(key);
      return {};
    }
  }
  auto data = std::make_shared<detail::SoundData>();
  data->path = key;
  data->tone = tone;
  // 22050 frames at a rate of 44100 give 500 ms. This is worked out without a device too, since
  // update() ends sounds by it.
  data->duration_ms = double(pcm.frames()) * 1000.0 / pcm.rate;
  if (out_) {
    data->buffer = out_->make_buffer(pcm);
    data->out = out_;
  }
  std::shared_ptr<const detail::SoundData> shared = std::move(data);
  slot = shared;
  return Sound(std::move(shared));
}

void Audio::release(Sound& sound) { sound.data_.reset(); }

// Expired entries are dropped here before counting, so this const call does alter the cache.
std::size_t Audio::loaded_count() const {
  std::erase_if(cache_->by_path, [](const auto& kv) { return kv.second.expired(); });
  return cache_->by_path.size();
}

// The first sound under a name wins: a later call with another path gets the earlier one. A failed
// load is not stored, so the next call tries again.
Sound Audio::keep(const std::string& name, const std::string& path) {
  if (auto it = cache_->by_name.find(name); it != cache_->by_name.end()) return it->second;
  Sound s = load(path);
  if (s) cache_->by_name.emplace(name, s);
  return s;
}

Sound Audio::kept(const std::string& name) const {
  auto it = cache_->by_name.find(name);
  return it == cache_->by_name.end() ? Sound() : it->second;
}

void Audio::forget(const std::string& name) { cache_->by_name.erase(name); }

void Audio::forget_all() { cache_->by_name.clear(); }

std::size_t Audio::kept_count() const { return cache_->by_name.size(); }

// Channels count from 1 and index the arrays directly, so public calls check here before any
// access.
bool Audio::valid(int channel, const char* what) const {
  if (channel >= 1 && channel <= channel_count) return true;
  kLog.always(std::string(what) + ": channel " + std::to_string(channel) + " is outside 1..32, ignored");
  return false;
}

// Takes the lowest free channel, or 0 for none. Reserved ones are skipped here, but play() still
// accepts them when asked by number.
int Audio::find_free_channel() const {
  for (int ch = 1; ch <= channel_count; ++ch)
    if (!reserved_[ch] && !channels_[ch].active) return ch;
  return 0;
}

void Audio::set_reserved(int channel, bool reserved) {
  if (valid(channel, "set_reserved")) reserved_[channel] = reserved;
}

bool Audio::is_reserved(int channel) const { return valid(channel, "is_reserved") && reserved_[channel]; }

int Audio::play(const Sound& sound, PlayOptions opts) {
  if (!sound) {
    kLog("play: no sound");
    return 0;
  }
  // A buffer belongs to the output that made it. With no device both sides are null and the sound
  // passes.
  if (sound.data_->out != out_) {
    kLog.always("play: " + sound.path() + " was loaded by another audio device");
    return 0;
  }
  int ch = opts.channel;
  if (ch != 0 && !valid(ch, "play")) return 0;
  if (ch == 0) ch = find_free_channel();
  if (ch == 0) {
    kLog("play: no free channel for " + sound.path());
    return 0;
  }
  // Volume and pitch are not reset: they belong to the channel and carry over to the next sound.
  Channel& c = channels_[ch];
  if (c.active) finish(ch, false);
  c.sound = sound.data_;
  c.active = true;
  c.paused = false;
  // Counts repeats after the first pass, so 2 plays the sound three times; any negative value
  // means endless.
  c.loops = opts.loops < 0 ? -1 : opts.loops;
  c.position = 0;
  c.run_time = 0;
  c.synced = now();
  c.envelope = {};
  if (opts.fade_in_ms > 0) c.envelope = Fade{0, 1, 0, opts.fade_in_ms, true};
  c.stop_after_envelope = false;
  c.id = next_id_++;
  c.on_end = std::move(opts.on_end);
  // Worked out before the start, so a sound with a fade-in begins silent rather than at full
  // volume.
  const float gain = float(c.volume * envelope_at(c, 0));
  c.pushed_gain = gain;
  // The output learns only whether to loop; update() counts the passes and stops it.
  if (out_) out_->start(ch, c.sound->buffer, c.loops != 0, gain, float(c.pitch));
  return ch;
}

// Run time advances at clock speed and drives fades; position advances by pitch and decides the
// end. At pitch 2, 100 ms add 100 to the first and 200 to the second.
void Audio::sync(Channel& c, double t) {
  if (c.active) {
    c.run_time = run_time_at(c, t);
    c.position = position_at(c, t);
  }
  c.synced = t;
}

double Audio::envelope_at(const Channel& c, double run_time) {
  return c.envelope.running ? c.envelope.at(run_time) : 1.0;
}

void Audio::finish(int channel, bool completed) {
  Channel& c = channels_[channel];
  if (!c.active) return;
  // A volume fade cut short leaves the channel at its target, not at the level reached so far.
  if (c.volume_fade.running) c.volume = c.volume_fade.to;
  c.volume_fade = {};
  if (out_) out_->stop(channel);
  // The id is copied here because it is cleared below.
  if (c.on_end) pending_.push_back({std::move(c.on_end), SoundEnd{channel, completed, c.id}});
  c.on_end = nullptr;
  c.sound.reset();
  c.active = false;
  c.paused = false;
  c.position = 0;
  c.run_time = 0;
  c.envelope = {};
  c.stop_after_envelope = false;
  c.id = 0;
}

void Audio::stop(int channel) {
  if (valid(channel, "stop")) finish(channel, false);
}

void Audio::pause(int channel) {
  if (!valid(channel, "pause")) return;
  Channel& c = channels_[channel];
  if (!c.active || c.paused) return;
  sync(c, now());
  c.paused = true;
  if (out_) out_->pause(channel);
}

void Audio::resume(int channel) {
  if (!valid(channel, "resume")) return;
  Channel& c = channels_[channel];
  if (!c.active || !c.paused) return;
  // Restarting the count from now leaves the paused span out of both times.
  c.synced = now();
  c.paused = false;
  if (out_) out_->resume(channel);
}

void Audio::fade_out(int channel, double ms) {
  if (!valid(channel, "fade_out")) return;
  Channel& c = channels_[channel];
  if (!c.active) return;
  if (!(ms > 0)) {
    finish(channel, false);
    return;
  }
  sync(c, now());
  // Starts from the envelope's present value, so a fade-out 400 ms into a 1000 ms fade-in falls
  // from 0.4 without a jump. The channel volume stays untouched for the next sound.
  c.envelope = Fade{envelope_at(c, c.run_time), 0, c.run_time, ms, true};
  c.stop_after_envelope = true;
}

// Moves the channel volume itself, apart from the fade-in and fade-out envelope. An idle channel,
// or a time that is not above 0, gets the volume at once.
void Audio::fade_to(int channel, double volume, double ms) {
  if (!valid(channel, "fade_to")) return;
  Channel& c = channels_[channel];
  volume = clamp01(volume);
  if (!c.active || !(ms > 0)) {
    set_volume(channel, volume);
    return;
  }
  sync(c, now());
  const double from = c.volume_fade.running ? c.volume_fade.at(c.run_time) : c.volume;
  c.volume_fade = Fade{from, volume, c.run_time, ms, true};
}

void Audio::set_volume(int channel, double volume) {
  if (!valid(channel, "set_volume")) return;
  Channel& c = channels_[channel];
  c.volume_fade = {};
  c.volume = clamp01(volume);
  push_gain(channel, now());
}

double Audio::volume(int channel) const {
  if (!valid(channel, "volume")) return 0;
  const Channel& c = channels_[channel];
  if (!c.volume_fade.running) return c.volume;
  return c.volume_fade.at(run_time_at(c, now()));
}

void Audio::set_pitch(int channel, double pitch) {
  if (!valid(channel, "set_pitch")) return;
  if (!(pitch > 0) || !std::isfinite(pitch)) {
    kLog.always("set_pitch: pitch " + std::to_string(pitch) + " on channel " + std::to_string(channel) +
                " ignored, it must be above 0");
    return;
  }
  Channel& c = channels_[channel];
  sync(c, now());  // the time so far counts at the old pitch
  c.pitch = pitch;
  if (out_) out_->set_pitch(channel, float(pitch));
}

double Audio::pitch(int channel) const { return valid(channel, "pitch") ? channels_[channel].pitch : 1.0; }

bool Audio::is_active(int channel) const { return valid(channel, "is_active") && channels_[channel].active; }

bool Audio::is_paused(int channel) const { return valid(channel, "is_paused") && channels_[channel].paused; }

// Counts on across loops in the sound's own time: 100 ms into the third pass of a 300 ms sound
// gives 700.
double Audio::played_ms(int channel) const {
  if (!valid(channel, "played_ms")) return 0;
  const Channel& c = channels_[channel];
  return c.active ? position_at(c, now()) : 0;
}

std::uint64_t Audio::play_id(int channel) const { return valid(channel, "play_id") ? channels_[channel].id : 0; }

void Audio::set_master_volume(double volume) {
  master_ = clamp01(volume);
  if (out_) out_->set_master(float(master_));
}

double Audio::master_volume() const { return master_; }

void Audio::stop_all() {
  for (int ch = 1; ch <= channel_count; ++ch) finish(ch, false);
}

void Audio::pause_all() {
  for (int ch = 1; ch <= channel_count; ++ch) pause(ch);
}

void Audio::resume_all() {
  for (int ch = 1; ch <= channel_count; ++ch) resume(ch);
}

double Audio::run_time_at(const Channel& c, double t) { return c.run_time + (c.paused ? 0 : t - c.synced); }

double Audio::position_at(const Channel& c, double t) { return c.position + (c.paused ? 0 : (t - c.synced) * c.pitch); }

// Channel volume times envelope; the master volume is left out, as the output applies it.
double Audio::level_at(const Channel& c, double t) {
  if (!c.active) return 0;
  const double run = run_time_at(c, t);
  const double v = c.volume_fade.running ? c.volume_fade.at(run) : c.volume;
  return v * envelope_at(c, run);
}

double Audio::level(int channel) const { return valid(channel, "level") ? level_at(channels_[channel], now()) : 0; }

void Audio::push_gain(int channel, double t) {
  Channel& c = channels_[channel];
  if (!out_ || !c.active) return;
  const float gain = float(level_at(c, t));
  // Steady channels send nothing, so the output hears only of changes.
  if (gain == c.pushed_gain) return;
  c.pushed_gain = gain;
  out_->set_gain(channel, gain);
}

void Audio::update(double t) {
  for (int ch = 1; ch <= channel_count; ++ch) {
    Channel& c = channels_[ch];
    if (!c.active || c.paused) continue;
    // Worked out from the last sync rather than stepped per frame, so no error piles up.
    const double run = run_time_at(c, t);
    const double position = position_at(c, t);
    // A 300 ms sound with 2 loops ends at 900; infinity keeps an endless one from ever getting
    // there.
    const double total =
        c.loops < 0 ? std::numeric_limits<double>::infinity() : c.sound->duration_ms * (c.loops + 1);
    // Tested before the fade-out, so a sound that reaches both ends in one frame is reported as
    // completed.
    if (position >= total) {
      finish(ch, true);
      continue;
    }
    const Fade& e = c.envelope;
    if (c.stop_after_envelope && run >= e.start + e.length) {
      finish(ch, false);
      continue;
    }
    if (c.volume_fade.running && run >= c.volume_fade.start + c.volume_fade.length) {
      c.volume = c.volume_fade.to;
      c.volume_fade = {};
    }
    push_gain(ch, t);
  }
  // Ends are told after every channel is settled; a callback may start new sounds.
  auto due = std::move(pending_);
  // Callbacks may queue further ends; those land in this emptied list and wait for the next
  // update, while the loop walks its own copy.
  pending_.clear();
  for (auto& p : due) {
    // A standard exception from one callback is reported, and the remaining ones still run.
    try {
      p.fn(p.end);
    } catch (const std::exception& ex) {
      rt_.report_error(std::string("error in sound end callback: ") + ex.what());
    }
  }
}

}  // namespace engine::audio
