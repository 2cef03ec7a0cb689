// The voice model: a source of real harmonics (a glottal pulse whose spectrum falls 12 dB an
// octave, lifted 6 dB an octave by the mouth's radiation) with a pitch contour, jitter, shimmer
// and, for rough voices, sub-harmonics and a flutter; breath noise beside it; and a cascade of
// formant resonances, gliding between vowels, that shapes both. The harmonics are summed one by
// one up to the top of the voice's band, so nothing folds back from above the Nyquist frequency.
// The pet's barks, whines, sighs and words are gestures of it (syllables with a contour); the
// sheep, the hen and the people of the game are the same model with other sizes and formants.
#include <array>
#include <cmath>

#include "tools/sound_gen/families.hpp"

namespace sound_gen {
namespace {

struct Vowel {
  double f1, f2, f3;
};
// A small dog's mouth: formants well above a person's.
Vowel vowel(char v) {
  switch (v) {
    case 'a': return {1150, 1750, 3500};
    case 'o': return {820, 1300, 3200};
    case 'u': return {620, 1100, 3000};
    case 'e': return {820, 2250, 3500};
    case 'i': return {560, 2800, 3800};
    case 'm': return {380, 1300, 2700};  // mouth closed: a hum
    case 'r': return {420, 1150, 2500};  // throat: growls and snores
    default: return {950, 1600, 3300};
  }
}

struct Syl {
  double at = 0, dur = 0.2;
  double f0a = 500, f0b = 600, f0c = 400;  // start, peak, end (Hz)
  double peak_at = 0.3;                    // where the peak falls, 0 to 1
  char v1 = 'a', v2 = 'a';
  double breath = 0.1, rough = 0, amp = 1;
  double attack = 0.015, release = 0.05;
  double vibrato = 0;  // depth as a fraction of the pitch, at 6 Hz
  double decay = 0;    // above 0: the loudness falls away with this time constant (barks)
  double burst = 0;    // a noisy onset: the breath bursting out of the throat
};

struct Voice {
  double size = 1;    // formant scale: above 1 a smaller creature
  double tilt = 0.5;  // how dull the source is: 0 bright, 1 dull (a further 6 dB an octave)
};

// A resonance's gain at frequency f: 1 at 0 Hz, about freq / bandwidth at its peak.
double resonance(double f, double freq, double bw) {
  const double a = freq * freq - f * f, b = bw * f;
  return freq * freq / std::sqrt(a * a + b * b);
}

// The mouth's gain at frequency f: a cascade of the resonances, with the second and third also
// reached by a side path, so that a front vowel keeps its brightness above a high fundamental.
double formant_gain(double f, const std::array<double, 4>& fr, const std::array<double, 4>& bw) {
  double g = 1;
  for (std::size_t k = 0; k < fr.size(); ++k) g *= resonance(f, fr[k], bw[k]);
  return g + 0.5 * resonance(f, fr[1], bw[1]) + 0.3 * resonance(f, fr[2], bw[2]);
}

// One syllable through the model, added into `out`.
void speak(Buf& out, const Syl& s, const Voice& voice, Rng& rng) {
  const std::size_t from = frames(s.at), n = frames(s.dur);
  constexpr int kMaxHarmonics = 96;
  constexpr std::size_t kBlock = 32;  // the spectral envelope is updated every so many samples
  std::array<double, 2 * kMaxHarmonics + 2> amp{};
  int count = 0;
  bool with_sub = false;
  double phase = rng.uni(), flutter_phase = rng.uni();
  OnePole jitter_lp, shimmer_lp, flutter_lp;
  std::array<Svf, 3> form;  // the same resonances for the breath, as filters
  OnePole breath_hp, burst_hp, burst_lp;
  Svf air;
  const Vowel a = vowel(s.v1), b = vowel(s.v2);
  const double sz = voice.size;
  const double top = std::min(9000.0 * sz, 0.45 * kRate);
  const double sub_level = s.rough > 0.3 ? 0.9 * s.rough : 0;
  double f1 = 0, f2 = 0, f3 = 0;
  for (std::size_t i = 0; i < n && from + i < out.size(); ++i) {
    const double x = double(i) / double(std::max<std::size_t>(1, n - 1));
    const double t = double(i) / kRate;
    // Pitch: start to peak to end, eased.
    double f0 = x < s.peak_at ? lerp(s.f0a, s.f0b, std::sin(0.5 * kPi * x / std::max(s.peak_at, 1e-3)))
                              : lerp(s.f0b, s.f0c, 1 - std::cos(0.5 * kPi * (x - s.peak_at) / std::max(1 - s.peak_at, 1e-3)));
    f0 *= 1 + s.vibrato * std::sin(2 * kPi * 6 * t) + (0.012 + 0.06 * s.rough) * jitter_lp.lp(rng.white(), 60) * 4;
    f0 = std::max(f0, 20.0);
    if (i % kBlock == 0) {
      // The mouth: vowel formants, never lower than a little above the fundamental.
      const double fx = std::clamp(x, 0.0, 1.0);
      f1 = std::max(lerp(a.f1, b.f1, fx) * sz, 1.8 * f0);
      f2 = std::max(lerp(a.f2, b.f2, fx) * sz, f1 + 500 * sz);
      f3 = std::max(lerp(a.f3, b.f3, fx) * sz, f2 + 700 * sz);
      const std::array<double, 4> fr{f1, f2, f3, f3 * 1.3}, bw{80 + 0.12 * f1, 100 + 0.08 * f2, 160 + 0.06 * f3, 300 + 0.06 * f3};
      with_sub = sub_level > 0;
      const double step = with_sub ? 0.5 : 1.0;
      count = std::min(2 * kMaxHarmonics, int(top / (f0 * step)));
      double norm = 0;
      for (int m = 1; m <= count; ++m) {
        const double h = m * step;  // in harmonics of f0; the halves are the sub-harmonics
        const bool sub = with_sub && (m % 2 == 1);
        // A sub-harmonic (the folds flapping every other cycle) is as strong as its neighbours.
        const double source = std::pow(std::max(h, 1.0), -(1 + voice.tilt)) * (sub ? sub_level * 0.6 : 1.0);
        amp[std::size_t(m)] = source * formant_gain(h * f0, fr, bw);
        norm += amp[std::size_t(m)] * amp[std::size_t(m)];
      }
      norm = norm > 0 ? 0.7 / std::sqrt(norm) : 0;
      for (int m = 1; m <= count; ++m) amp[std::size_t(m)] *= norm;
    }
    phase += f0 / kRate / (with_sub ? 2 : 1);
    phase -= std::floor(phase);
    // sin(m theta) for every m by the Chebyshev recurrence.
    const double th = 2 * kPi * phase, c2 = 2 * std::cos(th);
    double s_prev = 0, s_cur = std::sin(th), voiced = 0;
    for (int m = 1; m <= count; ++m) {
      voiced += amp[std::size_t(m)] * s_cur;
      const double s_next = c2 * s_cur - s_prev;
      s_prev = s_cur;
      s_cur = s_next;
    }
    // Shimmer, and the flutter of a rough throat.
    voiced *= 1 + (0.08 + 0.3 * s.rough) * shimmer_lp.lp(rng.white(), 80) * 3;
    flutter_phase += (24 + 10 * flutter_lp.lp(rng.white(), 5)) / kRate;
    voiced *= 1 - s.rough * 0.5 * (0.5 + 0.5 * std::sin(2 * kPi * flutter_phase));
    // Breath through the same mouth, and the burst of a bark's onset.
    const double noise = breath_hp.hp(rng.white(), 400);
    const double shaped = 0.9 * form[0].bp(noise, f1, 4) + 0.7 * form[1].bp(noise, f2, 6) + 0.45 * form[2].bp(noise, f3, 6);
    const double burst = s.burst > 0 ? s.burst * burst_lp.lp(burst_hp.hp(rng.white(), 1200), 5000) * std::exp(-t / 0.012) : 0;
    double y = (1 - s.breath) * voiced + s.breath * 1.4 * shaped + burst;
    // The mouth's radiation ends well below the top of the band; a hum comes through the nose.
    y = air.lp(y, (s.v1 == 'm' && s.v2 == 'm' ? 1800 : 7500) * sz, 0.7);
    const double fall = s.decay > 0 ? std::exp(-t / s.decay) : 1.0;
    out[from + i] += s.amp * y * fall * hold(t, s.dur, s.attack, s.release);
  }
}

Buf speak_all(const std::vector<Syl>& syls, double length, const Voice& v, Rng& rng) {
  Buf out(frames(length), 0.0);
  for (const Syl& s : syls) speak(out, s, v, rng);
  return out;
}

char any_vowel(Rng& r, const char* set = "aoeiu") { return set[r.pick(int(std::char_traits<char>::length(set)))]; }

// Filtered noise with an envelope, added into `out`: breaths, sniffs, the hiss of a sneeze.
void breath(Buf& out, double at, double dur, double lo, double hi, double gain, double attack, double release, Rng& r) {
  Svf f;
  const std::size_t from = frames(at), n = frames(dur);
  for (std::size_t i = 0; i < n && from + i < out.size(); ++i) {
    const double t = double(i) / kRate, x = double(i) / double(n);
    out[from + i] += gain * f.bp(r.white(), lerp(lo, hi, x), 1.2) * hold(t, dur, attack, release);
  }
}

// A wet click (tongue, lips): a short burst of noise ringing at one frequency.
void smack(Buf& out, double at, double freq, double gain, Rng& r) {
  Svf f;
  const std::size_t from = frames(at);
  for (std::size_t i = 0; i < frames(0.05) && from + i < out.size(); ++i) {
    const double t = double(i) / kRate;
    out[from + i] += gain * f.bp(r.white() * std::exp(-t / 0.004), freq * (1 + 3 * t), 12) * 3;
  }
}

const Voice kPet{1.0, 0.1};

// A small dog's bark: a burst of breath, then a short, open "wuff" whose pitch jumps up and
// falls away, rough at the start; the angry one lower and harsher, with a growl under it; the
// hungry one turning into a whine.
Buf bark(const Recipe& rc, double len, Rng& r) {
  const std::string& st = rc.style;
  const double p = rc.pitch;
  std::vector<Syl> syls;
  const int count = st == "happy" ? std::max(2, std::min(4, int(len / 0.3))) : st == "hungry" ? 1 : std::max(1, int(std::round(len / 0.3)));
  const double slot = len / count;
  for (int k = 0; k < count; ++k) {
    Syl s;
    // Happy barks come in an uneven run that fills the whole length.
    s.at = 0.005 + k * slot + (k > 0 ? r.range(-0.15, 0.1) * slot : 0);
    s.dur = std::min({0.26, slot * 0.85, len - s.at}) * r.range(0.85, 1.0);
    const double base = (st == "angry" ? 420 : st == "happy" ? 640 : 540) * p * r.range(0.92, 1.1);
    s.f0a = base * r.range(1.0, 1.15);
    s.f0b = base * r.range(1.3, 1.5);
    s.f0c = st == "hungry" ? base * r.range(1.1, 1.4) : base * r.range(0.6, 0.75);
    s.peak_at = r.range(0.08, 0.18);
    s.v1 = 'o';
    s.v2 = st == "hungry" ? 'o' : 'a';
    s.breath = st == "angry" ? 0.3 : 0.22;
    s.rough = st == "angry" ? 0.65 : 0.2;
    s.burst = st == "angry" ? 0.9 : 0.7;
    s.attack = 0.004;
    s.release = s.dur * 0.35;
    s.decay = s.dur * 0.5;
    if (st == "hungry") {  // a bark that turns into a whine
      s.dur = std::min(len * 0.9, 0.45);
      s.decay = s.dur * 0.9;
      s.release = s.dur * 0.4;
      s.v2 = 'i';
    }
    syls.push_back(s);
  }
  Buf out = speak_all(syls, len, kPet, r);
  if (st == "angry") {  // a growl under it
    Syl g{0, len * 0.9, 130 * p, 150 * p, 120 * p, 0.5, 'r', 'r', 0.25, 0.9, 0.35, 0.03, len * 0.3};
    speak(out, g, kPet, r);
  }
  return out;
}

Buf whine(const Recipe& rc, double len, Rng& r, double hi) {
  Syl s;
  s.dur = len * 0.95;
  const double base = hi * rc.pitch * r.range(0.9, 1.12);
  s.f0a = base * r.range(0.8, 1.0);
  s.f0b = base * r.range(1.15, 1.4);
  s.f0c = base * r.range(0.6, 0.9);
  s.peak_at = r.range(0.2, 0.7);
  s.v1 = r.uni() < 0.5 ? 'i' : 'u';
  s.v2 = r.uni() < 0.5 ? 'i' : 'e';
  s.breath = 0.3;
  s.vibrato = r.range(0.005, 0.03);
  s.attack = 0.04;
  s.release = len * 0.3;
  std::vector<Syl> syls{s};
  if (len > 0.8 && r.uni() < 0.5) {  // a second, shorter whimper
    Syl t = s;
    t.at = len * 0.62;
    t.dur = len * 0.33;
    t.f0b *= 1.1;
    syls[0].dur = len * 0.58;
    syls.push_back(t);
  }
  return speak_all(syls, len, Voice{1.15, 0.4}, r);
}

Buf sigh(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  // A breath in through the nose, then a long breathy "haaa" falling, the air running on after
  // the voice has stopped.
  breath(out, 0, len * 0.3, 1400, 2200, 0.3, len * 0.2, len * 0.08, r);
  Syl s{len * 0.28, len * 0.6, 360 * rc.pitch, 330 * rc.pitch, 190 * rc.pitch, 0.2, 'a', 'o', 0.6, 0.1, 0.8, len * 0.1, len * 0.35};
  speak(out, s, kPet, r);
  breath(out, len * 0.3, len * 0.68, 1300, 700, 0.35, len * 0.1, len * 0.4, r);
  return out;
}

Buf yawn(const Recipe& rc, double len, Rng& r) {
  const double p = rc.pitch * r.range(0.9, 1.1);
  Syl s{0.02, len * 0.9, 420 * p, 720 * p, 240 * p, r.range(0.25, 0.45), 'o', 'u', 0.35, 0.1, 1, len * 0.15, len * 0.3};
  Buf out(frames(len), 0.0);
  Syl open = s;  // the mouth opens wide, then closes: two halves with their own vowels
  open.dur = len * 0.5;
  open.v1 = 'u';
  open.v2 = 'a';
  open.f0c = s.f0b;
  open.peak_at = 0.9;
  open.release = 0.02;
  Syl close = s;
  close.at = open.at + open.dur - 0.02;
  close.dur = len * 0.45;
  close.v1 = 'a';
  close.v2 = 'u';
  close.f0a = close.f0b = s.f0b;
  close.peak_at = 0.05;
  close.attack = 0.02;
  speak(out, open, kPet, r);
  speak(out, close, kPet, r);
  // The long breath in under the opening, the breath out under the closing.
  breath(out, 0, len * 0.5, 900, 1600, 0.3, len * 0.2, len * 0.1, r);
  breath(out, close.at, close.dur, 1200, 600, 0.25, 0.05, close.dur * 0.5, r);
  smack(out, len * 0.93, 1500, 0.3, r);
  return out;
}

// Snoring: a slow, rattling breath in (the soft palate flapping: a low, rough source) and a
// breath out through the nose and lips, a soft puffing "pfff" that dies away.
Buf snore(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int breaths = std::max(1, int(len / 2.2));
  const double each = len / breaths;
  for (int k = 0; k < breaths; ++k) {
    const double at = k * each;
    Syl in{at, each * 0.5, 75 * rc.pitch, 90 * rc.pitch, 70 * rc.pitch, 0.6, 'r', 'o', 0.3, 0.9, 1.2, each * 0.2, each * 0.15};
    speak(out, in, Voice{0.8, 0.4}, r);
    Syl out_breath{at + each * 0.55, each * 0.42, 140 * rc.pitch, 150 * rc.pitch, 120 * rc.pitch, 0.2, 'u', 'm', 0.92, 0.6, 0.6, each * 0.05, each * 0.3};
    speak(out, out_breath, Voice{0.8, 0.8}, r);
    const double lip = std::min(0.08, each * 0.05);
    for (double t = at + each * 0.56; t < at + each * 0.9; t += r.range(0.025, 0.05)) breath(out, t, lip, 500, 350, 0.12 * r.range(0.5, 1.0), 0.005, lip * 0.6, r);
  }
  return out;
}

Buf pant(const Recipe& rc, double len, Rng& r, bool fast) {
  Buf out(frames(len), 0.0);
  // Breaths out and in, as many halves of a breath as fill the length.
  const double period = fast ? r.range(0.2, 0.26) : std::min(r.range(0.8, 1.2), len * 1.6);
  const int halves = std::max(1, int(std::round(len / (period * 0.5))));
  const double half = (len - 0.01) / halves;
  for (int k = 0; k < halves; ++k) {
    const double at = 0.01 + k * half;
    const bool in = k % 2 == 1;
    const double d = half * (in ? 0.7 : 0.9);
    breath(out, at, d, (in ? 1800 : 1300) * rc.pitch, (in ? 2200 : 1000) * rc.pitch, in ? 0.4 : 0.6, d * 0.3, d * 0.5, r);
  }
  return out;
}

Buf sniff(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int n = 2 + r.pick(3);
  for (int k = 0; k < n; ++k) {
    const double at = k * len / n, d = std::min(0.12, len / n * 0.7);
    breath(out, at, d, 3500 * rc.pitch, 5000 * rc.pitch, 0.8, d * 0.7, d * 0.2, r);
  }
  return out;
}

Buf lick(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int n = 1 + int(len / 0.25);
  for (int k = 0; k < n; ++k) {
    const double at = k * len / n + r.range(0, 0.03);
    breath(out, at, 0.12, 2200, 1400, 0.25, 0.03, 0.06, r);  // the slurp
    smack(out, at + 0.1, r.range(900, 1600) * rc.pitch, 0.8, r);
  }
  return out;
}

// Chewing: crunches (bursts of dry noise) at an uneven rhythm.
Buf eat(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  for (double at = 0.01; at < len - 0.1; at += r.range(0.14, 0.26)) {
    const int grains = 6 + r.pick(10);
    for (int g = 0; g < grains; ++g) smack(out, at + r.range(0, 0.07), r.range(1200, 4000) * rc.pitch, r.range(0.2, 0.6), r);
    smack(out, at, 300 * rc.pitch, 0.6, r);  // the jaw
  }
  return out;
}

// Lapping or sipping: quick plops whose pitch rises.
Buf drink(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  for (double at = 0.01; at < len - 0.08; at += r.range(0.16, 0.24)) {
    Osc o;
    const double f = r.range(500, 900) * rc.pitch;
    const std::size_t from = frames(at);
    for (std::size_t i = 0; i < frames(0.06) && from + i < out.size(); ++i) {
      const double t = double(i) / kRate;
      out[from + i] += 0.5 * o.sine(f * (1 + 12 * t)) * attack_decay(t, 0.002, 0.015);
    }
    smack(out, at, 1800, 0.3, r);
  }
  return out;
}

// A growl: a low, rough throat (sub-harmonics, jitter, flutter) behind nearly closed jaws,
// swelling and easing in a breath or two.
Buf growl(const Recipe& rc, double len, Rng& r) {
  std::vector<Syl> syls;
  const int n = len > 1.2 ? 2 : 1;
  for (int k = 0; k < n; ++k) {
    const double d = len / n * (k + 1 == n ? 0.95 : 1.0);
    syls.push_back(Syl{0.01 + k * len / n, d, 100 * rc.pitch, r.range(120, 150) * rc.pitch, 95 * rc.pitch, r.range(0.3, 0.7), 'r', 'r', 0.25, 1.0, 1.2, 0.06, d * 0.3});
  }
  return speak_all(syls, len, Voice{0.95, 0.35}, r);
}

// Words: syllables with contours after the emote the name says.
Buf talk(const Recipe& rc, double len, Rng& r, const Voice& voice, double base_hz) {
  const std::string& st = rc.style;
  const double p = rc.pitch * r.range(0.93, 1.08), f = base_hz * p;
  std::vector<Syl> syls;
  auto syl = [&](double at, double dur, double a, double b, double c, char v1, char v2) {
    Syl s;
    s.at = at;
    s.dur = dur;
    s.f0a = a * f;
    s.f0b = b * f;
    s.f0c = c * f;
    s.v1 = v1;
    s.v2 = v2;
    s.breath = 0.18;
    s.attack = std::min(0.02, dur * 0.2);
    s.release = dur * 0.35;
    syls.push_back(s);
    return &syls.back();
  };
  if (st == "hello") {
    syl(0.01, len * 0.35, 1.0, 1.15, 1.2, 'e', 'e');
    syl(len * 0.38, len * 0.58, 1.3, 1.4, 0.85, 'a', 'o');
  } else if (st == "question" || st == "what") {
    const int n = st == "what" ? 1 : 2 + r.pick(2);
    for (int k = 0; k < n; ++k) syl(k * len / (n + 0.5), len / (n + 0.5) * 0.9, 1.0, 1.05, 1.0, any_vowel(r), any_vowel(r));
    syl(n * len / (n + 0.5), len / (n + 0.5) * 0.95, 1.0, 1.1, r.range(1.5, 1.8), st == "what" ? 'a' : 'e', 'i')->peak_at = 0.2;
    if (st == "what") syls[0].v1 = 'u';
  } else if (st == "wow") {
    syl(0.01, len * 0.95, 0.9, r.range(1.3, 1.6), 0.9, 'u', 'a')->peak_at = 0.45;
    syls.back().v2 = 'o';
  } else if (st == "ooo") {
    Syl* s = syl(0.01, len * 0.95, 1.0, r.range(1.2, 1.5), r.range(0.8, 1.0), 'u', 'o');
    s->peak_at = r.range(0.3, 0.6);
    s->breath = 0.3;
    s->vibrato = 0.015;
  } else if (st == "no") {
    const int n = len > 0.45 ? 2 : 1;
    for (int k = 0; k < n; ++k) {
      Syl* s = syl(k * len / n, len / n * 0.85, 1.15, 1.2, 0.8, 'm', 'o');
      s->peak_at = 0.15;
    }
  } else if (st == "argue" || st == "angry") {
    const int n = std::max(2, int(len / 0.14));
    for (int k = 0; k < n; ++k) {
      Syl* s = syl(k * len / n, len / n * 0.85, r.range(1.0, 1.3), r.range(1.3, 1.7), r.range(0.9, 1.2), any_vowel(r, "aae"), any_vowel(r, "aou"));
      s->rough = 0.5;
      s->attack = 0.005;
    }
  } else if (st == "hum") {  // hm, mhm, mmm
    const int n = 1 + r.pick(2);
    for (int k = 0; k < n; ++k) {
      Syl* s = syl(k * len / n, len / n * 0.9, 1.0, k == n - 1 ? 1.25 : 0.9, k == n - 1 ? 0.9 : 0.85, 'm', 'm');
      s->breath = 0.1;
    }
  } else if (st == "yes") {
    syl(0.01, len * 0.9, 1.0, r.range(1.4, 1.7), 1.2, 'i', 'e')->peak_at = 0.6;
  } else if (st == "cry") {
    const int n = std::max(2, int(len / 0.35));
    for (int k = 0; k < n; ++k) {
      Syl* s = syl(k * len / n, len / n * 0.9, 1.5, 1.7, 1.1, 'u', 'a');
      s->breath = 0.45;
      s->vibrato = 0.05;
    }
  } else if (st == "sing") {
    const int scale[] = {0, 2, 4, 5, 7, 9, 12};
    const int n = std::max(2, int(len / 0.3));
    for (int k = 0; k < n; ++k) {
      const double m = std::pow(2.0, scale[r.pick(7)] / 12.0);
      Syl* s = syl(k * len / n, len / n * 0.95, m, m, m, any_vowel(r, "aaoeu"), 'a');
      s->vibrato = 0.02;
    }
  } else if (st == "ouch") {  // au, uh, ih
    Syl* s = syl(0.01, len * 0.9, 1.4, 1.6, 0.9, 'a', 'u');
    s->peak_at = 0.15;
    s->rough = 0.3;
  } else if (st == "yuck") {
    syl(0.01, len * 0.3, 1.2, 1.3, 1.2, 'i', 'e');
    Syl* s = syl(len * 0.32, len * 0.6, 1.0, 1.05, 0.7, 'a', 'o');
    s->rough = 0.6;
  } else if (st == "laugh") {  // smiles and giggles: breathy "he-he-ha", never quite even
    double at = r.range(0.0, 0.03), g = r.range(1.25, 1.45);
    while (at < len - 0.08) {
      const double gap = r.range(0.1, 0.2) * (r.uni() < 0.15 ? 1.6 : 1.0);
      const double d = std::min(gap * r.range(0.55, 0.8), len - at);
      g = std::clamp(g * r.range(0.9, 1.06), 0.95, 1.6);
      Syl* s = syl(at, d, g, g * r.range(1.02, 1.15), g * r.range(0.85, 0.97), any_vowel(r, "eea"), 'a');
      s->breath = r.range(0.35, 0.6);
      s->amp = r.range(0.6, 1.0);
      s->burst = 0.3;
      s->attack = 0.006;
      at += gap;
    }
  } else if (st == "sick") {
    Syl* s = syl(0.01, len * 0.95, 0.9, 0.95, 0.65, 'o', 'u');
    s->breath = 0.5;
    s->vibrato = 0.03;
  } else if (st == "effort") {  // straining, pressing, lifting
    Syl* s = syl(0.01, len * 0.95, 0.8, 0.9, 0.85, 'm', 'r');
    s->rough = 0.6;
    s->breath = 0.3;
  } else {  // talk, small talk, bla: a few syllables of anything
    const int n = std::max(1, int(len / r.range(0.14, 0.22)));
    double g = 1.0;
    for (int k = 0; k < n; ++k) {
      g *= r.range(0.88, 1.14);
      g = std::clamp(g, 0.8, 1.35);
      syl(k * len / n, len / n * 0.85, g, g * r.range(1.0, 1.2), g * r.range(0.85, 1.0), any_vowel(r), any_vowel(r));
    }
  }
  Buf out = speak_all(syls, len, voice, r);
  // Consonants: a lip or tongue click, or a short hiss, before some syllables of words.
  const bool words = st.empty() || st == "talk" || st == "argue" || st == "angry" || st == "hello" || st == "question" || st == "what" || st == "yes" || st == "no";
  for (const Syl& s : syls) {
    if (!words || r.uni() > 0.6) continue;
    if (r.uni() < 0.6) smack(out, std::max(0.0, s.at - 0.005), r.range(1200, 3200) * voice.size, 0.35, r);
    else breath(out, std::max(0.0, s.at - 0.03), 0.04, 4500 * voice.size, 5500 * voice.size, 0.3, 0.01, 0.015, r);
  }
  return out;
}

// The cartoon noises of the body.
Buf body(const Recipe& rc, double len, Rng& r) {
  const std::string& st = rc.style;
  Buf out(frames(len), 0.0);
  if (st == "sneeze") {
    breath(out, 0, len * 0.5, 1500, 2500, 0.3, len * 0.4, 0.02, r);
    Syl a{0.01, len * 0.45, 500 * rc.pitch, 650 * rc.pitch, 700 * rc.pitch, 0.8, 'a', 'a', 0.5, 0, 0.5, len * 0.4, 0.02};
    speak(out, a, kPet, r);
    breath(out, len * 0.5, len * 0.45, 5000, 2500, 1.1, 0.003, len * 0.35, r);
  } else if (st == "burp") {
    Syl s{0.01, len * 0.9, 140 * rc.pitch, 160 * rc.pitch, 110 * rc.pitch, 0.3, 'o', 'a', 0.2, 0.9, 1.3, 0.01, len * 0.3};
    speak(out, s, Voice{0.8, 0.5}, r);
  } else if (st == "fart") {
    Syl s{0.01, len * 0.9, 90 * rc.pitch, r.range(100, 150) * rc.pitch, 70 * rc.pitch, r.range(0.1, 0.6), 'u', 'u', 0.35, 1.0, 1.3, 0.01, len * 0.2};
    speak(out, s, Voice{0.5, 0.7}, r);
  } else if (st == "kiss") {
    smack(out, 0.02, 2200 * rc.pitch, 1.0, r);
    breath(out, 0.04, std::min(0.15, len * 0.6), 2500, 2000, 0.2, 0.01, 0.08, r);
  } else if (st == "blow") {  // blowing the nose or a candle
    breath(out, 0, len * 0.95, 600 * rc.pitch, 1200 * rc.pitch, 0.9, 0.02, len * 0.4, r);
    Syl s{0.02, len * 0.6, 220 * rc.pitch, 260 * rc.pitch, 200 * rc.pitch, 0.5, 'u', 'u', 0.6, 0.8, 0.4, 0.02, len * 0.2};
    speak(out, s, Voice{0.9, 0.6}, r);
  } else if (st == "lips") {  // a lip trill
    Syl s{0.01, len * 0.95, 32 * rc.pitch, 36 * rc.pitch, 28 * rc.pitch, 0.5, 'u', 'u', 0.3, 0.5, 1.4, 0.02, len * 0.2};
    speak(out, s, Voice{1, 0.5}, r);
  } else {  // spit, swallow, suck: a gulp
    smack(out, 0.01, 400 * rc.pitch, 1.0, r);
    Osc o;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double t = double(i) / kRate;
      out[i] += 0.5 * o.sine(180 * rc.pitch * (1 + 2 * t / len)) * attack_decay(t - 0.03, 0.005, 0.06);
    }
  }
  return out;
}

Buf whistle(const Recipe& rc, double len, Rng& r) {
  Osc o;
  OnePole n;
  const double base = 1400 * rc.pitch * r.range(0.9, 1.1), glide = r.range(-0.3, 0.4);
  return wave(len, [&](double t) {
    const double x = t / len;
    const double f = base * (1 + glide * x) * (1 + 0.02 * std::sin(2 * kPi * 5.5 * t));
    return (0.6 * o.sine(f) + 0.05 * n.lp(r.white(), 3000)) * hold(t, len, 0.04, 0.08);
  });
}

// Sheep and goats: a bleating voice, wide vibrato, nasal.
Buf bleat(const Recipe& rc, double len, Rng& r) {
  Syl s{0.01, len * 0.95, 260 * rc.pitch, 300 * rc.pitch, 230 * rc.pitch, 0.3, 'e', 'a', 0.2, 0.2, 1, 0.03, len * 0.3};
  s.vibrato = 0.06;
  return speak_all({s}, len, Voice{0.85, 0.3}, r);
}

// A hen: quick short clucks.
Buf cluck(const Recipe& rc, double len, Rng& r) {
  std::vector<Syl> syls;
  const int n = std::max(1, int(len / 0.15));
  for (int k = 0; k < n; ++k) {
    const double f = r.range(600, 800) * rc.pitch;
    syls.push_back(Syl{k * len / n, 0.08, f, f * 1.3, f * 0.9, 0.3, 'a', 'o', 0.15, 0.4, 1, 0.004, 0.04});
  }
  return speak_all(syls, len, Voice{1.3, 0.2}, r);
}

Buf whine_low(const Recipe& rc, double len, Rng& r) { return whine(rc, len, r, 780); }
Buf squeal(const Recipe& rc, double len, Rng& r) { return whine(rc, len, r, 1250); }
Buf breathe(const Recipe& rc, double len, Rng& r) { return pant(rc, len, r, false); }
Buf pant_fast(const Recipe& rc, double len, Rng& r) { return pant(rc, len, r, true); }
Buf pet_talk(const Recipe& rc, double len, Rng& r) { return talk(rc, len, r, kPet, 430); }
Buf person(const Recipe& rc, double len, Rng& r) { return talk(rc, len, r, Voice{0.78, 0.45}, 190); }

}  // namespace

const std::map<std::string, Family>& voice_families() {
  const std::set<std::string> words = {"hello", "question", "what", "wow", "ooo", "no", "argue", "angry", "hum",
                                       "yes", "cry", "sing", "ouch", "yuck", "laugh", "sick", "effort", "talk"};
  static const std::map<std::string, Family> m = mono_families({
      {"bark", bark, {"plain", "happy", "angry", "hungry"}}, {"sigh", sigh}, {"yawn", yawn}, {"snore", snore},
      {"sniff", sniff}, {"lick", lick}, {"eat", eat}, {"drink", drink}, {"growl", growl},
      {"body", body, {"sneeze", "burp", "fart", "kiss", "blow", "lips", "gulp"}}, {"whistle", whistle}, {"bleat", bleat},
      {"cluck", cluck}, {"whine", whine_low}, {"squeal", squeal}, {"breath", breathe}, {"pant", pant_fast},
      {"talk", pet_talk, words}, {"person", person, words}
  });
  return m;
}

}  // namespace sound_gen
