// Writes the disco's music: four drum loops of one beat each (490 ms: kick, snare and hats,
// fading out before their end, so that cutting one at the next beat never clicks) and the
// overlay phrases of one bar each (1960 ms) that the score lays over them: ukulele strums,
// bass lines, horn stabs, guitar chops, claps, a scratch, two barks and a synth line, all in
// A minor at the beat's tempo. Also the panel's whistle.
//
//     disco_sounds OUT_DIR
//
// The files are named as the sound table names them (OUT_DIR/loop_120_bpm_2b.ogg, ...).
// The noise comes from a fixed seed, so every build writes the same sounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/sound_gen/synth.hpp"

namespace {

using sound_gen::kPi;
using sound_gen::kRate;
using sound_gen::note;
using sound_gen::Noise;

// All phrase timing derives from this one value, in seconds: a bar is 1.96, an eighth 0.245 and a
// sixteenth 0.1225.
constexpr double kBeat = 0.49;
constexpr double kBar = 4 * kBeat;
constexpr double k8 = kBeat / 2;
constexpr double k16 = kBeat / 4;

// A mix of one phrase: voices are added at their start times, then the whole is softly limited.
struct Mix {
  std::vector<double> buf;
  explicit Mix(double seconds) : buf(std::size_t(seconds * kRate), 0.0) {}
  // Overlapping voices sum without a limit here; done() tames the total. A start below 0 counts as
  // 0, and whatever runs past the buffer is dropped: a 0.6 s string struck at 7 * k8 = 1.715 s is
  // heard for only 0.245 s.
  void add(double at, const std::vector<double>& v, double gain = 1) {
    const std::size_t from = std::size_t(std::max(0.0, at) * kRate);
    for (std::size_t i = 0; i < v.size() && from + i < buf.size(); ++i) buf[from + i] += gain * v[i];
  }
  // tanh holds the result within 0.85 either way, however many voices pile up. Quiet signals are
  // scaled by 0.85 * drive, so the default 1.2 leaves them almost unchanged, while a higher drive
  // pushes loud ones into saturation.
  std::vector<float> done(double drive = 1.2) const {
    std::vector<float> out(buf.size());
    for (std::size_t i = 0; i < buf.size(); ++i) out[i] = float(0.85 * std::tanh(drive * buf[i]));
    sound_gen::fade_tail(out, 12);
    return out;
  }
};

// Calls f once per sample in rising time order. The voices depend on that, since their lambdas
// carry phase, filter and noise state from call to call. f is not kept after the return, so it may
// refer to the caller's locals.
std::vector<double> wave(double seconds, const std::function<double(double)>& f) {
  std::vector<double> v(std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = f(double(i) / kRate);
  // A short fade at the voice's end.
  const std::size_t tail = std::min<std::size_t>(v.size(), kRate / 100);
  // Works backwards from the last sample, which becomes exactly 0. The fade takes 10 ms, or the
  // whole voice if that is shorter.
  for (std::size_t i = 0; i < tail; ++i) v[v.size() - 1 - i] *= double(i) / double(tail);
  return v;
}

// A plucked string (Karplus-Strong): bright and short for the ukulele, longer for the guitar.
std::vector<double> pluck(double freq, double seconds, double damping, unsigned seed) {
  Noise n;
  n.state = seed;
  // The delay line's length sets the pitch, so it is rounded to whole samples. The minimum of 2
  // gives the averaging below a real neighbour to read.
  const std::size_t period = std::max<std::size_t>(2, std::size_t(kRate / freq));
  std::vector<double> line(period);
  for (double& s : line) s = n.next();
  std::vector<double> v(std::size_t(seconds * kRate));
  std::size_t at = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t next = (at + 1) % period;
    const double out = line[at];
    // Averaging with the neighbour dulls the high partials first, and damping sets the loss per
    // trip round the line, so it must stay below 1 for the string to die away. After 20 trips 0.96
    // alone leaves about 44%, 0.996 about 92%.
    line[at] = damping * 0.5 * (line[at] + line[next]);
    at = next;
    // The line starts as full-level noise, so the first 40 samples are ramped up to avoid a click.
    v[i] = out * std::min(1.0, double(i) / 40.0);
  }
  const std::size_t tail = std::min<std::size_t>(v.size(), kRate / 100);
  for (std::size_t i = 0; i < tail; ++i) v[v.size() - 1 - i] *= double(i) / double(tail);
  return v;
}

// A low-passed sawtooth.
std::vector<double> saw_voice(double freq, double seconds, double cutoff, double attack, double decay, double vibrato = 0) {
  double phase = 0, low = 0;
  // Coefficient of the one-pole low-pass for this cutoff in Hz; a higher cutoff brings it nearer 1
  // and lets more of the saw through.
  const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
  return wave(seconds, [=, &phase, &low](double t) mutable {
    // The vibrato runs at 5.5 Hz and reaches full depth only after 0.15 s, so a note starts on
    // pitch. A depth of 0.006 bends it by about 10 cents each way.
    const double f = freq * (1 + vibrato * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.15));
    // Phase is accumulated instead of computed from freq * t, so a changing frequency bends the
    // wave without jumps.
    phase += f / kRate;
    phase -= std::floor(phase);
    low += a * ((2 * phase - 1) - low);
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    return low * env;
  });
}

// The pitch drops from 158 Hz towards 48 Hz, passing about 88 Hz after 25 ms; that fast fall makes
// the thump.
std::vector<double> kick() {
  double phase = 0;
  return wave(0.3, [&phase](double t) {
    const double f = 48 + 110 * std::exp(-t / 0.025);
    phase += 2 * kPi * f / kRate;
    return 0.95 * std::sin(phase) * std::exp(-t / 0.11);
  });
}

// The 190 Hz body fades faster (0.04 s) than the noise (0.06 s), which leaves a rattle at the end.
// The same seed gives the same hit.
std::vector<double> snare(unsigned seed) {
  Noise n;
  n.state = seed;
  return wave(0.22, [&n](double t) {
    return 0.4 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.04) + 0.5 * n.next() * std::exp(-t / 0.06);
  });
}

std::vector<double> hat(double decay, unsigned seed) {
  Noise n;
  n.state = seed;
  double last = 0;
  // Five decay times, capped at 0.2 s: a decay of 0.02 lasts 0.1 s, while 0.05 is cut from 0.25 to
  // 0.2 s. In beat_loop an open hat therefore ends at 0.445 s, inside the 0.49 s beat.
  return wave(std::min(0.2, decay * 5), [&n, &last, decay](double t) {
    const double raw = n.next();
    // Subtracting most of the previous raw sample removes the lows and leaves the hiss.
    const double high = raw - 0.97 * last;
    last = raw;
    return 0.35 * high * std::exp(-t / decay);
  });
}

std::vector<double> clap(unsigned seed) {
  Noise n;
  n.state = seed;
  double band = 0, last = 0;
  return wave(0.25, [&](double t) {
    const double raw = n.next();
    // The difference of neighbouring samples cuts the lows and the smoothing cuts the highs,
    // leaving a band in between.
    band = 0.7 * band + 0.3 * (raw - last);
    last = raw;
    // Three quick slaps, then the room's tail.
    double env = std::exp(-t / 0.07);
    // Slaps start at 0, 11 and 22 ms and fall to nothing in 10 ms. Taking the maximum lets them
    // stand out of the tail without adding to its level.
    for (double at : {0.0, 0.011, 0.022})
      if (t >= at && t < at + 0.01) env = std::max(env, 1.0 - (t - at) / 0.01);
    return 0.9 * band * env;
  });
}

// A bark: a buzzing voice whose pitch falls, shaped by two formants of noise and tone.
std::vector<double> bark(double pitch, double length, unsigned seed) {
  Noise n;
  n.state = seed;
  double phase = 0, low = 0;
  return wave(length, [&, pitch, length](double t) {
    // The pitch slides from 1.15 to 0.70 times the given one: 520 Hz runs from 598 down to 364 Hz.
    const double f = pitch * (1.15 - 0.45 * t / length);
    phase += f / kRate;
    phase -= std::floor(phase);
    const double buzz = std::tanh(3 * std::sin(2 * kPi * phase)) + 0.25 * n.next();
    low += 0.25 * (buzz - low);
    const double env = std::min(1.0, t / 0.01) * std::exp(-t / (length * 0.4));
    return 0.7 * (low + 0.3 * std::sin(2 * kPi * 3 * f * t)) * env;
  });
}

// A record scratched back and forth: noise and a tone whose speed swings.
std::vector<double> scratch(double length, unsigned seed) {
  Noise n;
  n.state = seed;
  double phase = 0, low = 0;
  return wave(length, [&, length](double t) {
    // One full sine over the length is a push and a pull. Its size drives both the tone, from 300
    // to 1200 Hz, and the level, so the sound falls silent at the turn in the middle.
    const double speed = std::sin(kPi * t / length * 2);
    phase += (300 + 900 * std::abs(speed)) / kRate;
    low += 0.3 * (n.next() - low);
    return 0.5 * (0.6 * std::sin(2 * kPi * phase) + low) * std::abs(speed);
  });
}

// Semitones from A4 of the chords in use.
const std::vector<int> kAm = {-12, -9, -5, 0};
// Keep four notes in every chord, lowest first: uku_arpeggio and guitar_chops index up to entry 3
// without a check.
const std::vector<int> kF = {-16, -12, -9, -4};
const std::vector<int> kG = {-14, -10, -7, -2};
const std::vector<int> kC = {-9, -5, -2, 3};
const std::vector<int> kEm = {-5, -2, 2, 7};
const std::vector<int> kAm7 = {-12, -9, -5, -2};

// Strings start 12 ms apart, so the fourth sounds 36 ms after the first; up reverses their order.
// The wide seed step keeps a string from reusing the noise of a neighbouring strum, whose seed is
// only 1 higher.
void strum(Mix& m, double at, const std::vector<int>& chord, double gain, unsigned seed, bool up = false) {
  for (std::size_t k = 0; k < chord.size(); ++k) {
    const int n = up ? chord[chord.size() - 1 - k] : chord[k];
    m.add(at + 0.012 * double(k), pluck(note(n + 12), 0.6, 0.993, seed + unsigned(k) * 7919u), gain);
  }
}

std::vector<float> uku(const std::vector<int>& chord, unsigned seed) {
  Mix m(kBar);
  const double times[] = {0, 1.5 * k8, 2 * k8, 4 * k8, 5 * k8, 6 * k8, 7 * k8};
  // Odd entries of times are the softer upstrokes. The direction follows the index, not the place
  // in the bar, so inserting a time flips all the later strokes.
  for (std::size_t i = 0; i < std::size(times); ++i) strum(m, times[i], chord, i % 2 ? 0.22 : 0.3, seed + unsigned(i), i % 2 == 1);
  return m.done();
}

std::vector<float> uku_arpeggio(const std::vector<int>& chord, unsigned seed) {
  Mix m(kBar);
  const int order[] = {0, 1, 2, 3, 2, 1, 0, 1, 0, 1, 2, 3, 3, 2, 1, 2};
  // Each string rings for 0.4 s against a step of 0.1225 s, so the notes overlap.
  for (int i = 0; i < 16; ++i) m.add(i * k16, pluck(note(chord[std::size_t(order[i])] + 12), 0.4, 0.992, seed + unsigned(i)), 0.35);
  return m.done();
}

std::vector<float> bass(int root) {
  Mix m(kBar);
  // Semitones above the root: 12 is the octave, 7 the fifth and 10 the minor seventh, which suits
  // any root.
  const int line[] = {0, 0, 12, 0, 0, 7, 12, 10};
  for (int i = 0; i < 8; ++i) m.add(i * k8, saw_voice(note(root + line[i]), k8 * 0.9, 700, 0.004, 0.18), 0.55);
  return m.done();
}

std::vector<float> horn_stabs(const std::vector<int>& chord, const std::vector<double>& times) {
  Mix m(kBar);
  for (double at : times)
    for (int n : chord) m.add(at, saw_voice(note(n + 12), k8 * 1.3, 2200, 0.02, 0.25, 0.006), 0.16);
  return m.done();
}

std::vector<float> horn_line(const std::vector<int>& notes) {
  Mix m(kBar);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // The notes share the bar evenly, so four of them get one beat each and sound for 90% of it.
    const double at = double(i) * kBar / double(notes.size());
    m.add(at, saw_voice(note(notes[i] + 12), kBar / double(notes.size()) * 0.9, 1800, 0.03, 0.6, 0.008), 0.3);
  }
  return m.done();
}

std::vector<float> guitar_chops(const std::vector<int>& chord, unsigned seed) {
  Mix m(kBar);
  for (int i = 0; i < 16; ++i) {
    if (i % 4 == 0) continue;  // leave the beat itself to the drums
    // Skips the chord's lowest note and plays the upper three. The strong damping and 0.09 s
    // length end each chop before the next sixteenth; i * 3 + k gives each string its own seed.
    for (std::size_t k = 0; k < 3; ++k) m.add(i * k16 + 0.004 * double(k), pluck(note(chord[k + 1]), 0.09, 0.96, seed + unsigned(i * 3) + unsigned(k)), 0.22);
  }
  return m.done();
}

std::vector<float> guitar_riff(const std::vector<int>& notes, unsigned seed) {
  Mix m(kBar);
  // A value of -100 or lower is a rest that still takes its eighth. Notes ring for 1.8 eighths,
  // into the following one.
  for (std::size_t i = 0; i < notes.size(); ++i)
    if (notes[i] > -100) m.add(double(i) * k8, pluck(note(notes[i]), k8 * 1.8, 0.996, seed + unsigned(i)), 0.5);
  return m.done(1.8);
}

std::vector<float> synth_line(const std::vector<int>& notes, double cutoff, double gain) {
  Mix m(kBar);
  // The list's length sets the rhythm: eight notes make eighths, four make quarters.
  const double len = kBar / double(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) m.add(double(i) * len, saw_voice(note(notes[i]), len * 0.95, cutoff, 0.01, 0.5), gain);
  return m.done();
}

std::vector<float> beat_loop(bool snare_hit, bool open_hat, bool extra_hat, unsigned seed) {
  Mix m(kBeat);
  m.add(0, kick(), 0.9);
  if (snare_hit) m.add(0, snare(seed), 0.7);
  m.add(k8, hat(open_hat ? 0.05 : 0.02, seed + 1), 1.0);
  if (extra_hat) m.add(3 * k16, hat(0.015, seed + 2), 0.7);
  std::vector<float> out = m.done(1.0);
  // The loop is quiet well before its end, so a cut at 490 ms is clean.
  sound_gen::fade_tail(out, 30);
  return out;
}

std::vector<float> claps(bool drum_roll) {
  Mix m(kBar);
  // Beats count from 0, so these are the second and fourth of the bar.
  for (int b : {1, 3}) m.add(b * kBeat, clap(unsigned(100 + b)), 0.8);
  if (drum_roll) {
    for (int b : {0, 2}) m.add(b * kBeat, clap(unsigned(200 + b)), 0.5);
    // Four snares on the last beat's sixteenths swell from 0.35 to 0.65. The last starts at 1.8375
    // s, and the bar's end cuts its tail.
    for (int i = 0; i < 4; ++i) m.add(3 * kBeat + i * k16, snare(unsigned(300 + i)), 0.35 + 0.1 * i);
  }
  return m.done();
}

std::vector<float> whistle() {
  return sound_gen::render(0.45, [](double t) {
    const double f = 2600 + 250 * std::sin(2 * kPi * 28 * t);
    // Rises in 20 ms, holds until 0.38 s and reaches 0 at 0.45 s, exactly the rendered length;
    // change these together.
    return 0.5 * std::sin(2 * kPi * f * t) * std::min(1.0, t / 0.02) * (t < 0.38 ? 1.0 : std::max(0.0, 1 - (t - 0.38) / 0.07));
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: disco_sounds OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  // The error code is not examined: a folder that cannot be made shows up as failed writes below.
  std::filesystem::create_directories(out, ec);
  bool ok = true;
  auto put = [&](const std::string& name, const std::vector<float>& s) {
    // The write stands before && ok so that it still runs after an earlier failure; one bad file
    // does not stop the rest, but the exit code becomes 1.
    ok = sound_gen::write(out / (name + ".ogg"), s, "disco_sounds") && ok;
  };
  put("loop_120_bpm_2b", beat_loop(false, false, false, 11));
  put("loop_120_bpm_3b", beat_loop(true, false, true, 21));
  put("loop_120_bpm_4b", beat_loop(false, true, false, 31));
  put("loop_120_bpm_5b", beat_loop(true, true, true, 41));
  // Two octaves down from the chord roots for the bass.
  put("theme_desc", synth_line({7, 5, 3, 2, 0, -2, -4, -5}, 2600, 0.3));
  put("theme_bbeat", synth_line({-24, -24, -12, -24, -24, -24, -12, -17}, 400, 0.6));
  put("theme_bsynth", synth_line({-12, -9, -5, -9}, 900, 0.3));
  put("theme_uku_1", uku(kAm, 1000));
  put("theme_uku_3", uku(kF, 2000));
  put("theme_uku_4", uku(kG, 3000));
  put("theme_uku_5", uku(kC, 4000));
  put("theme_uku_6", uku(kEm, 5000));
  put("theme_uku_7", uku(kAm7, 6000));
  put("theme_uku_8", uku_arpeggio(kAm, 7000));
  // The roots are A, F and G, matching kAm, kF and kG, so each bass line fits the strums on that
  // chord.
  put("theme_bass_1", bass(-24));
  put("theme_bass_2", bass(-28));
  put("theme_bass_3", bass(-26));
  {
    Mix m(kBar);
    m.add(k8, bark(520, 0.16, 71), 0.9);
    m.add(2 * kBeat + k8, bark(480, 0.2, 72), 0.9);
    put("theme_dog_1", m.done());
  }
  {
    Mix m(kBar);
    m.add(0, bark(610, 0.12, 81), 0.9);
    m.add(k8 + 0.03, bark(640, 0.12, 82), 0.8);
    put("theme_dog_2", m.done());
  }
  {
    Mix m(kBar);
    m.add(0, scratch(k8, 91), 1.0);
    // Two sixteenth scratches run back to back; the last one fills the fourth beat up to the bar's
    // end.
    m.add(2 * kBeat, scratch(k16, 92), 1.0);
    m.add(2 * kBeat + k16, scratch(k16, 93), 1.0);
    m.add(3 * kBeat, scratch(kBeat, 94), 1.0);
    put("theme_scratch", m.done());
  }
  // Start times are in seconds from the bar's start, built from the note lengths: 5 * k8 + k16 is
  // 1.3475 s.
  put("theme_horn_1", horn_stabs(kC, {k8, 3 * k8, 5 * k8 + k16}));
  put("theme_horn_2", horn_stabs(kEm, {0, 3 * k8, 6 * k8}));
  put("theme_horn_3", horn_line({0, 3, 7, 5}));
  put("theme_guit_1", guitar_chops(kAm, 500));
  put("theme_guit_2", guitar_riff({-12, -100, -9, -7, -5, -100, -7, -9}, 600));
  put("theme_guit_3", guitar_chops(kF, 700));
  put("theme_guit_4", guitar_chops(kG, 800));
  put("theme_clap", claps(false));
  put("theme_dr_clap", claps(true));
  put("disco_whistle_button", whistle());
  return ok ? 0 : 1;
}
