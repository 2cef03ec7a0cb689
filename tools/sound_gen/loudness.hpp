#pragma once
// Loudness (EBU R 128, through libebur128) and peak of a sound, and bringing a rendering to its
// family's loudness with its peak under the ceiling. The generator and the validator measure
// with the same function.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/sound_gen/synth.hpp"

namespace sound_gen {

inline constexpr double kPeakCeilingDb = -1.0;

// Integrated loudness in LUFS. A sound shorter than the meter's 400 ms block is measured as if
// repeated to fill it, so a short click has the loudness it has while it sounds.
inline double loudness_lufs(const Sound& s) {
  const std::size_t ch = std::size_t(s.channels), n = s.frames();
  if (n == 0) return -HUGE_VAL;
  std::vector<float> data = s.samples;
  const std::size_t min_frames = frames(0.4) + 1;
  while (data.size() / ch < min_frames) data.insert(data.end(), s.samples.begin(), s.samples.end());
  ebur128_state* st = ebur128_init(unsigned(ch), kRate, EBUR128_MODE_I);
  if (!st) return -HUGE_VAL;
  ebur128_add_frames_float(st, data.data(), data.size() / ch);
  double lufs = -HUGE_VAL;
  if (ebur128_loudness_global(st, &lufs) != EBUR128_SUCCESS) lufs = -HUGE_VAL;
  ebur128_destroy(&st);
  return lufs;
}

inline double peak_db(const Sound& s) {
  float peak = 0;
  for (float v : s.samples) peak = std::max(peak, std::abs(v));
  return peak > 0 ? 20 * std::log10(double(peak)) : -HUGE_VAL;
}

inline void scale(Sound& s, double gain) {
  for (float& v : s.samples) v = float(v * gain);
}

// Gain to the target loudness; where the peaks would pass `ceiling_db`, a soft knee squeezes them
// and the loudness is matched again (a few rounds settle it).
inline void normalize(Sound& s, double target_lufs, double ceiling_db) {
  const double ceiling = std::pow(10.0, ceiling_db / 20);
  for (int round = 0; round < 4; ++round) {
    const double l = loudness_lufs(s);
    if (!std::isfinite(l)) return;
    scale(s, std::pow(10.0, (target_lufs - l) / 20));
    if (peak_db(s) <= ceiling_db) return;
    const double knee = 0.6 * ceiling;
    for (float& v : s.samples) {
      const double a = std::abs(double(v));
      if (a > knee) {
        const double over = (a - knee) / (ceiling - knee);
        v = float(std::copysign(knee + (ceiling - knee) * std::tanh(over), double(v)));
      }
    }
  }
  const double p = std::pow(10.0, peak_db(s) / 20);
  if (p > ceiling) scale(s, ceiling / p);
}

}  // namespace sound_gen
