#pragma once
// The building blocks every sound of the game is made of: a seeded random source, oscillators,
// filters, envelopes, a mix buffer, seamless loops, loudness and peak control, and reading and
// writing Ogg Vorbis through libsndfile (a temporary file, then renamed). Everything is
// deterministic: the same recipe gives the same samples on every build.
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace sound_gen {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// A small, fast generator (xorshift) with helpers for the ranges recipes use.
struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed = 1) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) { next_u(); }
  std::uint64_t next_u() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  double uni() { return double(next_u() >> 11) / double(1ull << 53); }  // [0, 1)
  double range(double a, double b) { return a + (b - a) * uni(); }
  double white() { return 2 * uni() - 1; }
  int pick(int n) { return int(uni() * n) % n; }
};

using Buf = std::vector<double>;

inline std::size_t frames(double seconds) { return std::size_t(std::max(0.0, seconds) * kRate); }

// Fills seconds of samples from a function of time.
inline Buf wave(double seconds, const std::function<double(double)>& f) {
  Buf v(frames(seconds));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = f(double(i) / kRate);
  return v;
}

// A fade in and out of a few milliseconds, so that no sound starts or ends in a click.
inline void fade_edges(Buf& v, double in_ms = 2, double out_ms = 8) {
  const std::size_t a = std::min(v.size(), frames(in_ms / 1000)), b = std::min(v.size(), frames(out_ms / 1000));
  for (std::size_t i = 0; i < a; ++i) v[i] *= double(i) / double(a);
  for (std::size_t i = 0; i < b; ++i) v[v.size() - 1 - i] *= double(i) / double(b);
}

// The frequency of a note given in semitones from A4 (440 Hz).
inline double note(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// ---- envelopes ----
inline double attack_decay(double t, double attack, double decay) {
  if (t < 0) return 0;
  return std::min(1.0, t / std::max(attack, 1e-4)) * std::exp(-t / std::max(decay, 1e-4));
}
// Rises over `attack`, holds, and falls over `release` before `length`.
inline double hold(double t, double length, double attack, double release) {
  if (t < 0 || t > length) return 0;
  return std::min({1.0, t / std::max(attack, 1e-4), (length - t) / std::max(release, 1e-4)});
}
// A smooth bump over [0, 1] (a raised sine), 0 outside.
inline double bump(double x) { return x <= 0 || x >= 1 ? 0 : 0.5 - 0.5 * std::cos(2 * kPi * x); }
inline double lerp(double a, double b, double x) { return a + (b - a) * x; }

// ---- filters ----
struct OnePole {  // low-pass; high-pass is the input minus it
  double z = 0;
  double lp(double x, double cutoff) {
    const double a = 1 - std::exp(-2 * kPi * std::min(cutoff, 20000.0) / kRate);
    return z += a * (x - z);
  }
  double hp(double x, double cutoff) { return x - lp(x, cutoff); }
};

// A state-variable filter (Chamberlin, twice oversampled for stability up to high frequencies).
struct Svf {
  double low = 0, band = 0;
  // Band-pass output with peak gain near 1 whatever the bandwidth.
  double bp(double x, double freq, double q) {
    const double f = 2 * std::sin(kPi * std::min(freq, 16000.0) / (2.0 * kRate));
    const double damp = 1.0 / std::max(q, 0.5);
    for (int k = 0; k < 2; ++k) {
      const double high = x - low - damp * band;
      band += f * high;
      low += f * band;
    }
    return band * damp;
  }
  double lp(double x, double freq, double q = 0.7) {
    bp(x, freq, q);
    return low;
  }
};

// ---- oscillators ----
struct Osc {
  double phase = 0;  // cycles
  double step(double freq) {
    phase += freq / kRate;
    phase -= std::floor(phase);
    return phase;
  }
  double sine(double freq) { return std::sin(2 * kPi * step(freq)); }
  double tri(double freq) {
    const double p = step(freq);
    return 4 * std::abs(p - 0.5) - 1;
  }
  // Band-limited saw and square (PolyBLEP): each jump is smoothed over a sample on either side,
  // so that the harmonics above the Nyquist frequency do not fold back as a whine.
  double saw(double freq) {
    const double dt = std::min(0.5, freq / kRate), p = step(freq);
    return 2 * p - 1 - blep(p, dt);
  }
  double square(double freq, double width = 0.5) {
    const double dt = std::min(0.5, freq / kRate), p = step(freq);
    double q = p + 1 - width;
    q -= std::floor(q);
    return (p < width ? 1.0 : -1.0) + blep(p, dt) - blep(q, dt);
  }

 private:
  static double blep(double p, double dt) {
    if (p < dt) {
      const double x = p / dt;
      return x + x - x * x - 1;
    }
    if (p > 1 - dt) {
      const double x = (p - 1) / dt;
      return x * x + x + x + 1;
    }
    return 0;
  }
};

// Karplus-Strong plucked string.
inline Buf pluck(double freq, double seconds, double damping, std::uint64_t seed) {
  Rng r(seed);
  const std::size_t period = std::max<std::size_t>(2, std::size_t(kRate / freq));
  Buf line(period);
  for (double& s : line) s = r.white();
  Buf v(frames(seconds));
  std::size_t at = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t next = (at + 1) % period;
    const double out = line[at];
    line[at] = damping * 0.5 * (line[at] + line[next]);
    at = next;
    v[i] = out * std::min(1.0, double(i) / 40.0);
  }
  fade_edges(v, 0, 10);
  return v;
}

// ---- loops ----
// Makes a loop of `length` seconds from a rendering `over` seconds longer: the overhang is
// crossfaded into the start, so the last sample leads into the first as any two neighbours do.
inline Buf close_loop(const Buf& longer, double length, double over) {
  const std::size_t n = std::min(longer.size(), frames(length)), x = std::min(frames(over), longer.size() - n);
  Buf out(longer.begin(), longer.begin() + std::ptrdiff_t(n));
  for (std::size_t i = 0; i < x; ++i) {
    const double a = double(i) / double(x);
    out[i] = a * longer[i] + (1 - a) * longer[n + i];
  }
  return out;
}

// Turns a loop that repeats whole (every part of it periodic in its length) so that it starts
// where its wave is nearest silence and moves least: any turn of such a loop is the same loop,
// and its first play then starts without a click.
inline void start_quietly(Buf& loop) {
  const std::size_t n = loop.size();
  if (n < 2) return;
  std::size_t best = 0;
  double least = 1e300;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = std::abs(loop[i]) + std::abs(loop[i] - loop[(i + n - 1) % n]);
    if (d < least) least = d, best = i;
  }
  std::rotate(loop.begin(), loop.begin() + std::ptrdiff_t(best), loop.end());
}

// ---- files ----
struct Sound {
  std::vector<float> samples;  // interleaved
  int channels = 1;
  std::size_t frames() const { return samples.size() / std::size_t(channels); }
  double seconds() const { return double(frames()) / kRate; }
};

// libsndfile gives every Ogg stream a random serial number; the same sound must be the same
// bytes, so every page gets a fixed one and its checksum again.
inline void fix_ogg_serial(std::vector<unsigned char>& d, std::uint32_t serial) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::size_t at = 0;
  while (at + 27 <= d.size() && std::memcmp(&d[at], "OggS", 4) == 0) {
    const std::size_t segments = d[at + 26];
    if (at + 27 + segments > d.size()) return;
    std::size_t body = 0;
    for (std::size_t k = 0; k < segments; ++k) body += d[at + 27 + k];
    const std::size_t len = 27 + segments + body;
    if (at + len > d.size()) return;
    for (int k = 0; k < 4; ++k) {
      d[at + 14 + std::size_t(k)] = (unsigned char)(serial >> (8 * k));
      d[at + 22 + std::size_t(k)] = 0;
    }
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < len; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ d[at + i]) & 0xff];
    for (int k = 0; k < 4; ++k) d[at + 22 + std::size_t(k)] = (unsigned char)(crc >> (8 * k));
    at += len;
  }
}

inline bool write_ogg(const std::filesystem::path& file, const Sound& s, std::string& error) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = s.channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  const std::string tmp = file.string() + ".tmp";
  SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
  if (!f) {
    error = "cannot write " + tmp + ": " + sf_strerror(nullptr);
    return false;
  }
  double quality = 0.5;  // Vorbis quality 5 of 10
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  // In blocks: the Vorbis encoder takes a long sound in one piece badly.
  bool ok = true;
  for (std::size_t at = 0; ok && at < s.frames(); at += 8192) {
    const auto n = sf_count_t(std::min<std::size_t>(8192, s.frames() - at));
    ok = sf_writef_float(f, s.samples.data() + at * std::size_t(s.channels), n) == n;
  }
  sf_close(f);
  if (ok) {
    std::ifstream in(tmp, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fix_ogg_serial(bytes, 0x70657473u);
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ok = bool(o);
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, file, ec);
  if (!ok || ec) {
    error = "cannot write " + file.string();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

inline bool read_sound(const std::filesystem::path& file, Sound& s) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
  if (!f) return false;
  s.channels = info.channels;
  s.samples.assign(std::size_t(info.frames) * std::size_t(info.channels), 0.f);
  const sf_count_t got = sf_readf_float(f, s.samples.data(), info.frames);
  sf_close(f);
  s.samples.resize(std::size_t(std::max<sf_count_t>(got, 0)) * std::size_t(info.channels));
  return info.samplerate == kRate;
}

}  // namespace sound_gen
