// Writes the music room's instrument sounds: eight drums (kick, snare, hi-hat, cowbell, cymbal,
// two toms and a crash) and seventeen piano keys from C4 to E5, synthesized here and written
// as Ogg Vorbis through libsndfile.
//
//     music_sounds OUT_DIR
//
// The files are named as the sound table names them (OUT_DIR/drum_kick_02.ogg, key_w_01.ogg, ...).
// The noise comes from a fixed seed, so every build writes the same sounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/sound_gen/synth.hpp"

namespace {

using sound_gen::kPi;
using sound_gen::kRate;
using sound_gen::Noise;
using sound_gen::render;

bool write(const std::filesystem::path& file, const std::vector<float>& samples) {
  return sound_gen::write(file, samples, "music_sounds");
}

// A struck string: a few harmonics, the higher ones dying sooner, with a soft hammer attack.
std::vector<float> piano(double freq) {
  return render(1.6, [freq](double t) {
    const double attack = std::min(1.0, t / 0.004);
    double v = 0;
    const double amps[] = {1.0, 0.5, 0.28, 0.14, 0.07};
    for (int h = 1; h <= 5; ++h) v += amps[h - 1] * std::sin(2 * kPi * freq * h * t * (1 + 0.0004 * h)) * std::exp(-t * (2.2 + 1.3 * h));
    return 0.45 * attack * v;
  });
}

// A drum skin: a sine whose pitch falls from `from` to `to`, with a click of noise.
std::vector<float> skin(double from, double to, double fall, double decay, double length, double noise_amount) {
  Noise n;
  double phase = 0;
  return render(length, [=, &n, &phase](double t) mutable {
    const double f = to + (from - to) * std::exp(-t / fall);
    phase += 2 * kPi * f / kRate;
    return 0.9 * std::sin(phase) * std::exp(-t / decay) + noise_amount * n.next() * std::exp(-t / 0.02);
  });
}

// Metal: noise through a simple high-pass, with a few inharmonic partials.
std::vector<float> metal(double decay, double length, double brightness, double gain) {
  Noise n;
  double last = 0;
  return render(length, [=, &n, &last](double t) mutable {
    const double raw = n.next();
    const double high = raw - brightness * last;
    last = raw;
    double ring = 0;
    for (double f : {3140.0, 4270.0, 5690.0, 7330.0}) ring += std::sin(2 * kPi * f * t);
    return gain * (0.7 * high + 0.06 * ring) * std::exp(-t / decay);
  });
}

std::vector<float> snare() {
  Noise n;
  return render(0.35, [&n](double t) {
    return 0.5 * std::sin(2 * kPi * 185 * t) * std::exp(-t / 0.05) + 0.55 * n.next() * std::exp(-t / 0.09);
  });
}

std::vector<float> cowbell() {
  return render(0.5, [](double t) {
    auto square = [](double x) { return std::tanh(4 * std::sin(x)); };
    return 0.3 * (square(2 * kPi * 540 * t) + square(2 * kPi * 800 * t)) * std::exp(-t / 0.09);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: music_sounds OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  bool ok = true;
  auto put = [&](const std::string& name, const std::vector<float>& s) { ok = write(out / (name + ".ogg"), s) && ok; };
  put("drum_kick_02", skin(160, 48, 0.03, 0.25, 0.6, 0.2));
  put("drum_snare_01", snare());
  put("drum_hi-hat", metal(0.04, 0.25, 0.95, 0.5));
  put("drum_cowbell", cowbell());
  put("drum_cymbal_2", metal(0.45, 1.6, 0.8, 0.4));
  put("drum_crush", metal(0.8, 2.2, 0.7, 0.45));
  put("drum_tom_1_01", skin(240, 150, 0.06, 0.3, 0.7, 0.1));
  put("drum_tom_2_01", skin(170, 100, 0.07, 0.35, 0.8, 0.1));
  // C4 upwards: the white keys C D E F G A B C D E, the black keys C# D# F# G# A# C# D#.
  const int white[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16};
  const int black[] = {1, 3, 6, 8, 10, 13, 15};
  auto pitch = [](int semitones) { return 261.6256 * std::pow(2.0, semitones / 12.0); };
  for (int i = 0; i < 10; ++i) put("key_w_" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1), piano(pitch(white[i])));
  for (int i = 0; i < 7; ++i) put("key_b_0" + std::to_string(i + 1), piano(pitch(black[i])));
  return ok ? 0 : 1;
}
