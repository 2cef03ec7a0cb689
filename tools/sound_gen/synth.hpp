#pragma once
// What the sound generators share: seeded noise, rendering a wave into mono samples at 44.1 kHz,
// and writing them as Ogg Vorbis through libsndfile (a temporary file, then renamed).
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sound_gen {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

struct Noise {
  std::uint32_t state = 0x1234567u;
  double next() {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 23) - 1.0;
  }
};

// A few milliseconds of fade at the end, so that no sound ends in a click.
inline void fade_tail(std::vector<float>& out, double ms = 5) {
  const std::size_t tail = std::min<std::size_t>(out.size(), std::size_t(kRate * ms / 1000));
  for (std::size_t i = 0; i < tail; ++i) out[out.size() - 1 - i] *= float(double(i) / double(tail));
}

inline std::vector<float> render(double seconds, const std::function<double(double)>& wave) {
  std::vector<float> out(std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = float(std::clamp(wave(double(i) / kRate), -1.0, 1.0));
  fade_tail(out);
  return out;
}

inline bool write(const std::filesystem::path& file, const std::vector<float>& samples, const char* tool) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  const std::string tmp = file.string() + ".tmp";
  SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, tmp.c_str(), sf_strerror(nullptr));
    return false;
  }
  const bool ok = sf_writef_float(f, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
  sf_close(f);
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, file, ec);
  if (!ok || ec) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, file.string().c_str());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

// The frequency of a note given in semitones from A4 (440 Hz).
inline double note(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

}  // namespace sound_gen
