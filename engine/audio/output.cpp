#include "engine/audio/output.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "engine/core/log.hpp"

namespace engine::audio::detail {
namespace {

const log::Logger kLog{"AUDIO"};

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// ALSA's library prints its own lines to stderr for every probe of a missing card; its
// handler is process-wide, so one taken here also quiets the copy OpenAL loads later.
void discard_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void quiet_driver_logs() {
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // OpenAL's own error lines, unless the user asked for them
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!lib) lib = dlopen("libasound.so.2", RTLD_LAZY);
  if (!lib) return;  // no ALSA: nothing to quiet; the handle stays open for OpenAL's use
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(discard_alsa_message);
}

}  // namespace

std::shared_ptr<Output> Output::open() {
  quiet_driver_logs();
  ALCdevice* d = alcOpenDevice(nullptr);
  if (!d) {
    kLog.always("no audio device, sounds play silently");
    return nullptr;
  }
  ALCcontext* c = alcCreateContext(d, nullptr);
  if (!c || !alcMakeContextCurrent(c)) {
    kLog.always("no audio context, sounds play silently");
    if (c) alcDestroyContext(c);
    alcCloseDevice(d);
    return nullptr;
  }
  std::shared_ptr<Output> out(new Output());
  out->device_ = d;
  out->context_ = c;
  alGetError();
  alGenSources(sources, out->source_);
  if (alGetError() != AL_NO_ERROR) {
    kLog.always("could not make 32 audio sources, sounds play silently");
    std::fill(std::begin(out->source_), std::end(out->source_), 0u);
    return nullptr;  // the destructor releases the context and device
  }
  if (alcIsExtensionPresent(d, "ALC_SOFT_pause_device")) {
    out->pause_fn_ = alcGetProcAddress(d, "alcDevicePauseSOFT");
    out->resume_fn_ = alcGetProcAddress(d, "alcDeviceResumeSOFT");
  }
  const char* name = alcGetString(d, ALC_DEVICE_SPECIFIER);
  kLog(std::string("opened device ") + (name ? name : "?"));
  return out;
}

Output::~Output() {
  if (!context_) return;
  bind();
  if (source_[0]) {
    alSourceStopv(sources, source_);
    for (unsigned s : source_) alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(sources, source_);
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx(context_));
  alcCloseDevice(dev(device_));
}

// Several Audio objects may exist one after another (tests); each call makes sure the
// context it talks to is ours.
void Output::bind() {
  if (alcGetCurrentContext() != ctx(context_)) alcMakeContextCurrent(ctx(context_));
}

unsigned Output::make_buffer(const Pcm& pcm) {
  bind();
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(b, format, pcm.samples.data(), ALsizei(pcm.samples.size() * sizeof(std::int16_t)), pcm.rate);
  if (alGetError() != AL_NO_ERROR) {
    if (b) alDeleteBuffers(1, &b);
    kLog.always("could not upload a sound buffer; it plays silently");
    return 0;
  }
  return b;
}

void Output::delete_buffer(unsigned buffer) {
  bind();
  alDeleteBuffers(1, &buffer);
}

void Output::start(int channel, unsigned buffer, bool loop, float gain, float pitch) {
  bind();
  held_[channel - 1] = false;
  const ALuint s = source_[channel - 1];
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, ALint(buffer));
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_GAIN, gain);
  alSourcef(s, AL_PITCH, pitch);
  if (buffer) alSourcePlay(s);
}

void Output::stop(int channel) {
  bind();
  held_[channel - 1] = false;
  const ALuint s = source_[channel - 1];
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 0);  // so the buffer can be freed
}

void Output::pause(int channel) {
  bind();
  held_[channel - 1] = false;  // the caller's own pause: release_sounds leaves it paused
  alSourcePause(source_[channel - 1]);
}

void Output::resume(int channel) {
  bind();
  ALint state = 0;
  alGetSourcei(source_[channel - 1], AL_SOURCE_STATE, &state);
  if (state == AL_PAUSED) alSourcePlay(source_[channel - 1]);
}

void Output::set_gain(int channel, float gain) {
  bind();
  alSourcef(source_[channel - 1], AL_GAIN, gain);
}

void Output::set_pitch(int channel, float pitch) {
  bind();
  alSourcef(source_[channel - 1], AL_PITCH, pitch);
}

void Output::set_master(float gain) {
  bind();
  alListenerf(AL_GAIN, gain);
}

// Pausing the device would do as well, but it stops the device's mixing thread and waits for
// it on the caller's thread: a device whose writer is starved (OpenAL's wave writer on a busy
// disk, a pipe nobody reads) first writes all it is behind, and held the game's loop there,
// deaf to the window's close. The device mixes silence meanwhile.
void Output::hold_sounds() {
  bind();
  for (int i = 0; i < sources; ++i) {
    ALint state = 0;
    alGetSourcei(source_[i], AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) continue;
    alSourcePause(source_[i]);
    held_[i] = true;
  }
}

void Output::release_sounds() {
  bind();
  for (int i = 0; i < sources; ++i) {
    if (!held_[i]) continue;
    held_[i] = false;
    ALint state = 0;
    alGetSourcei(source_[i], AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(source_[i]);
  }
}

void Output::pause_device() {
  if (pause_fn_) reinterpret_cast<LPALCDEVICEPAUSESOFT>(pause_fn_)(dev(device_));
}

void Output::resume_device() {
  if (resume_fn_) reinterpret_cast<LPALCDEVICERESUMESOFT>(resume_fn_)(dev(device_));
}

bool decode_file(const std::string& path, Pcm& pcm, std::string& error, double max_ms) {
  // Only a plain file is read: a pipe or a device at the name would block the open or the
  // reads. The file is opened without blocking and checked before the decoder sees it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a plain file";
    return false;
  }
  SF_INFO info{};
  SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!f) {
    error = sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(f);
    error = "no audio stream";
    return false;
  }
  // A rate no sound is made at is a damaged or made-up header: at 2 GHz a minute of samples
  // would count as 15 ms, and pass the length check below to be decoded whole.
  if (info.samplerate < kLowestRate || info.samplerate > kHighestRate) {
    sf_close(f);
    error = "its header says " + std::to_string(info.samplerate) + " samples a second, not a sound's rate";
    return false;
  }
  // A stream whose end cannot be found (a file cut short) has no length to check.
  if (info.frames == SF_COUNT_MAX) {
    sf_close(f);
    error = "damaged: its length cannot be read (the file may be cut short)";
    return false;
  }
  // A sound longer than the caller allows is refused before it is decoded, by its header's
  // length, and its decoding stops there should the header say less than the file holds.
  const double max_frames = max_ms > 0 ? max_ms / 1000.0 * info.samplerate : 0;
  auto too_long = [&](double frames) {
    if (max_frames <= 0 || frames <= max_frames) return false;
    error = "longer than the " + std::to_string(std::lround(max_ms / 1000)) + " s a sound may last";
    return true;
  };
  if (info.frames > 0 && too_long(double(info.frames))) {
    sf_close(f);
    return false;
  }
  // Decoded into a buffer of the frames the header counts: grown as it fills, a long track's
  // buffer would pass through twice its size while it is copied into the device.
  const std::size_t ch = std::size_t(info.channels);
  std::vector<std::int16_t> in;
  if (info.frames > 0) in.reserve(std::size_t(info.frames) * ch);
  std::vector<std::int16_t> chunk(std::size_t(4096) * ch);
  for (;;) {
    const sf_count_t n = sf_readf_short(f, chunk.data(), 4096);
    if (n <= 0) break;
    in.insert(in.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(std::size_t(n) * ch));
    if (too_long(double(in.size() / ch))) {
      sf_close(f);
      return false;
    }
  }
  const int err = sf_error(f);
  if (err != SF_ERR_NO_ERROR) error = sf_error_number(err);
  sf_close(f);
  if (err != SF_ERR_NO_ERROR) return false;
  if (in.empty()) {
    error = "no samples";
    return false;
  }
  pcm.rate = info.samplerate;
  if (info.channels <= 2) {
    pcm.channels = info.channels;
    pcm.samples = std::move(in);
    return true;
  }
  // More than two channels: mixed down to mono.
  pcm.channels = 1;
  const std::size_t frames = in.size() / std::size_t(info.channels);
  pcm.samples.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    int sum = 0;
    for (int c = 0; c < info.channels; ++c) sum += in[i * info.channels + c];
    pcm.samples[i] = std::int16_t(sum / info.channels);
  }
  return true;
}

Pcm tone_for(const std::string& name) {
  // FNV-1a: stable across runs and platforms, unlike std::hash.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : name) h = (h ^ ch) * 1099511628211ull;
  const double freq = 220.0 * std::pow(2.0, double(h % 25) / 12.0);  // A3 to A5 in semitones
  constexpr int rate = 24000;
  constexpr int frames = rate / 4;  // 250 ms exactly
  constexpr int ramp = rate / 100;  // 10 ms in and out, so it does not click
  Pcm p;
  p.channels = 1;
  p.rate = rate;
  p.samples.resize(frames);
  for (int i = 0; i < frames; ++i) {
    const double env = std::min({1.0, double(i) / ramp, double(frames - 1 - i) / ramp});
    p.samples[i] = std::int16_t(std::lround(9000.0 * env * std::sin(2 * std::numbers::pi * freq * i / rate)));
  }
  return p;
}

}  // namespace engine::audio::detail
