// Music and instruments: pieces composed here as MIDI notes (written out as MIDI files with the
// project's MIDI writer) and rendered through FluidSynth with the General MIDI soundfont. The
// synthesizer is driven note by note at exact sample positions, with one core and no audio
// driver, so a rendering is the same on every build.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "tools/midi_to_array/midi_write.hpp"
#include "tools/sound_gen/families.hpp"

namespace sound_gen {

std::string soundfont_path();
const std::filesystem::path& midi_out_dir();

namespace {

struct Ev {
  double at;  // seconds
  int kind;   // 0 note off, 1 note on, 2 program, 3 control
  int ch, a, b;
};

struct Score {
  std::vector<Ev> ev;
  void prog(int ch, int program) { ev.push_back({0, 2, ch, program, 0}); }
  void cc(int ch, int c, int v) { ev.push_back({0, 3, ch, c, v}); }
  void note(double at, double len, int ch, int key, int vel) {
    if (key < 0 || key > 127) return;
    ev.push_back({at, 1, ch, key, std::clamp(vel, 1, 127)});
    ev.push_back({at + len, 0, ch, key, 0});
  }
};

// The synthesizer, with the soundfont loaded once per process.
struct Gm {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  Gm() {
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setnum(settings, "synth.gain", 0.4);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    synth = new_fluid_synth(settings);
    const std::string sf = soundfont_path();
    if (!synth || fluid_synth_sfload(synth, sf.c_str(), 1) == FLUID_FAILED)
      throw std::runtime_error("cannot load the soundfont " + sf + " (install the Debian package fluid-soundfont-gm)");
  }
  ~Gm() {
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
  // Renders the score from a fresh state: `seconds` long plus `tail` of what still rings.
  std::pair<Buf, Buf> render(Score s, double seconds, double tail) {
    fluid_synth_system_reset(synth);
    fluid_synth_set_reverb_group_roomsize(synth, -1, 0.5);
    fluid_synth_set_reverb_group_level(synth, -1, 0.35);
    std::stable_sort(s.ev.begin(), s.ev.end(), [](const Ev& a, const Ev& b) { return a.at < b.at || (a.at == b.at && a.kind > b.kind); });
    const std::size_t n = frames(seconds + tail);
    Buf l(n, 0.0), r(n, 0.0);
    std::vector<float> bl(n), br(n);
    std::size_t at = 0;
    auto run_to = [&](std::size_t until) {
      until = std::min(until, n);
      while (at < until) {
        const int chunk = int(std::min<std::size_t>(until - at, 4096));
        fluid_synth_write_float(synth, chunk, bl.data() + at, 0, 1, br.data() + at, 0, 1);
        at += std::size_t(chunk);
      }
    };
    for (const Ev& e : s.ev) {
      run_to(frames(e.at));
      if (e.kind == 1) fluid_synth_noteon(synth, e.ch, e.a, e.b);
      else if (e.kind == 0) fluid_synth_noteoff(synth, e.ch, e.a);
      else if (e.kind == 2) fluid_synth_program_change(synth, e.ch, e.a);
      else fluid_synth_cc(synth, e.ch, e.a, e.b);
    }
    fluid_synth_all_notes_off(synth, -1);
    run_to(n);
    for (std::size_t i = 0; i < n; ++i) {
      l[i] = bl[i];
      r[i] = br[i];
    }
    return {l, r};
  }
};

// A fresh synthesizer for every rendering, so that no state of one piece (reverb, voices) reaches
// the next and a file is the same whatever was rendered before it. One synthesizer is kept for
// the process, so that FluidSynth's sample cache holds the soundfont and the fresh ones load fast.
std::unique_ptr<Gm> fresh_gm() {
  static Gm keeper;
  (void)keeper;
  return std::make_unique<Gm>();
}

// The score as a MIDI file beside the build's sounds, so a piece can be opened in any sequencer.
void keep_midi(const std::string& key, const Score& s) {
  if (midi_out_dir().empty()) return;
  std::vector<std::vector<midi_to_array::MidiNote>> tracks(16);
  for (std::size_t i = 0; i < s.ev.size(); ++i) {
    const Ev& e = s.ev[i];
    if (e.kind != 1) continue;
    double off = e.at;
    for (std::size_t j = i + 1; j < s.ev.size(); ++j)
      if (s.ev[j].kind == 0 && s.ev[j].ch == e.ch && s.ev[j].a == e.a && s.ev[j].at >= e.at) {
        off = s.ev[j].at;
        break;
      }
    tracks[std::size_t(e.ch)].push_back({e.at * 1000, std::max(1.0, (off - e.at) * 1000), e.a, e.ch, e.b, false});
  }
  std::erase_if(tracks, [](const auto& t) { return t.empty(); });
  std::filesystem::path file = midi_out_dir() / (key + ".mid");
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  midi_to_array::write_midi(file, tracks);
}

Sound stereo(const Buf& l, const Buf& r) {
  Sound s;
  s.channels = 2;
  s.samples.resize(l.size() * 2);
  for (std::size_t i = 0; i < l.size(); ++i) {
    s.samples[2 * i] = float(l[i]);
    s.samples[2 * i + 1] = float(r[i]);
  }
  return s;
}

// A loop: the notes that ring past the end are folded onto the start, where the next round is.
Sound render_loop(const Recipe& rc, const Score& s, double length) {
  keep_midi(rc.key, s);
  auto [l, r] = fresh_gm()->render(s, length, 4);
  const std::size_t n = frames(length);
  for (std::size_t i = n; i < l.size(); ++i) {
    l[i - n] += l[i];
    r[i - n] += r[i];
  }
  l.resize(n);
  r.resize(n);
  return stereo(l, r);
}

Sound render_once(const Recipe& rc, const Score& s, double length, bool mono_out) {
  keep_midi(rc.key, s);
  auto [l, r] = fresh_gm()->render(s, length, 0);
  fade_edges(l, 0, 10);
  fade_edges(r, 0, 10);
  if (!mono_out) return stereo(l, r);
  for (std::size_t i = 0; i < l.size(); ++i) l[i] = 0.5 * (l[i] + r[i]);
  return mono(std::move(l));
}

// ---- pieces ----
constexpr int kDrums = 9;
enum Drum { kKick = 36, kSnare = 38, kClap = 39, kHatClosed = 42, kHatOpen = 46, kRide = 51, kCrash = 49, kTomLow = 45, kTomHigh = 48, kCowbell = 56, kShaker = 70, kRim = 37 };

struct Style {
  double bpm = 110;
  int root = 60;        // the key's tonic
  bool minor = false;
  std::vector<int> progression = {0, 5, 3, 4};  // scale degrees of the chords, one a bar
  int lead = 0, chords = 0, bass = 33, pad = -1;  // GM programs (-1 none)
  std::string chord_play = "block";  // block, stabs, arp, strum, offbeat, power
  std::string drums = "pop";         // pop, four, rock, hiphop, reggae, none, march, shuffle, brush
  double swing = 0;
  double lead_density = 0.5;  // chance of a note on each eighth
  int lead_octave = 12;
  int beats = 4;  // per bar
  bool lead_forward = false;
};

// The radio's and the scenes' styles: tempo, key, chords, instruments, how the chords are
// played and the drums' groove.
const std::map<std::string, Style>& styles() {
  static const std::map<std::string, Style> m = {
      {"pop", {108, 60, false, {0, 4, 5, 3}, 73, 0, 33, 48, "block", "pop", 0, 0.45, 12, 4}},
      {"four", {124, 57, true, {0, 5, 2, 6}, 81, 90, 38, -1, "stabs", "four", 0, 0.5, 12, 4}},
      {"sunshine", {96, 62, false, {0, 3, 4, 3}, 114, 24, 33, -1, "offbeat", "reggae", 0, 0.4, 12, 4}},
      {"voice", {78, 55, false, {0, 5, 3, 4}, 53, 52, 32, 89, "block", "brush", 0, 0.3, 12, 4}},
      {"rock", {128, 52, true, {0, 5, 6, 4}, 29, 30, 34, -1, "power", "rock", 0, 0.45, 24, 4, true}},
      {"hiphop", {88, 58, true, {0, 3, 5, 4}, 4, 4, 38, 49, "stabs", "hiphop", 0.18, 0.35, 12, 4}},
      {"movie", {72, 50, true, {0, 5, 3, 4}, 60, 48, 43, 49, "block", "march", 0, 0.35, 12, 4}},
      {"clinic", {100, 65, false, {0, 3, 4, 0}, 12, 11, 32, 88, "arp", "brush", 0, 0.45, 12, 4}},
      {"cook", {126, 60, false, {0, 3, 4, 4}, 21, 45, 32, -1, "offbeat", "pop", 0.12, 0.5, 12, 4}},
      {"spa", {70, 62, false, {0, 3, 5, 4}, 46, 46, 32, 89, "arp", "none", 0, 0.3, 12, 4}},
      {"calm_piano", {80, 60, false, {0, 5, 3, 4}, 0, 0, 0, -1, "arp", "none", 0, 0.4, 12, 4}},
      {"arcade", {140, 60, false, {0, 5, 3, 4}, 80, 81, 38, -1, "arp", "four", 0, 0.6, 12, 4}},
      {"menu", {112, 65, false, {0, 3, 4, 3}, 11, 8, 33, 89, "arp", "pop", 0, 0.45, 12, 4}},
      {"country", {118, 55, false, {0, 3, 4, 0}, 105, 25, 32, -1, "strum", "shuffle", 0.15, 0.5, 12, 4}},
      {"nightmare", {66, 50, true, {0, 1, 5, 4}, 44, 49, 43, 91, "block", "march", 0, 0.25, 12, 4}},
      {"pirate", {132, 62, true, {0, 6, 5, 4}, 21, 110, 32, -1, "offbeat", "march", 0, 0.55, 12, 3}},
      {"space", {104, 57, true, {0, 5, 3, 6}, 98, 81, 39, 91, "arp", "four", 0, 0.35, 12, 4}},
      {"pastoral", {98, 67, false, {0, 4, 3, 4}, 73, 25, 32, 48, "strum", "brush", 0, 0.45, 12, 4}},
      {"jazz", {104, 60, false, {1, 4, 0, 5}, 66, 0, 32, -1, "block", "brush", 0.2, 0.45, 12, 4}},
      {"surf", {152, 64, true, {0, 3, 5, 4}, 27, 27, 34, -1, "strum", "rock", 0, 0.55, 0, 4}},
  };
  return m;
}

int degree(const Style& s, int d) {
  static const int major[] = {0, 2, 4, 5, 7, 9, 11}, minor[] = {0, 2, 3, 5, 7, 8, 10};
  const int oct = d >= 0 ? d / 7 : (d - 6) / 7;
  const int k = d - oct * 7;
  return s.root + 12 * oct + (s.minor ? minor : major)[k];
}

// The parts of a piece: its first and second themes, and the break where the band thins out.
enum class Section { a, b, brk };

// One bar of the groove. The second theme rides a cymbal where the first ticks the hats; the
// break keeps a heartbeat of kick and hat; a fill rolls over the snare and toms in the bar's
// second half into the next section, which opens with a crash.
void drums(Score& sc, const Style& st, double bar_at, double beat, int bar, Rng& r, Section sec, bool fill, bool crash) {
  const int steps = st.beats * 4;
  const int kHat = sec == Section::b && st.drums != "reggae" ? kRide : kHatClosed;
  auto at = [&](int i) { return bar_at + (i % 2 == 1 ? (0.25 + st.swing * 0.25) : 0.25) * 0 + beat * 0.25 * i + (i % 2 == 1 ? st.swing * beat * 0.25 : 0); };
  for (int i = 0; i < steps; ++i) {
    const double t = at(i);
    const bool beat_start = i % 4 == 0;
    const int b = i / 4;
    const std::string& d = st.drums;
    if (d == "none") return;
    if (sec == Section::brk) {
      if (i == 0) sc.note(t, 0.1, kDrums, kKick, 90);
      if (beat_start) sc.note(t, 0.05, kDrums, kHatClosed, 45);
      continue;
    }
    if (fill && i >= steps / 2) {
      static const int kit[] = {kSnare, kSnare, kTomHigh, kTomLow};
      sc.note(t, 0.08, kDrums, kit[(i - steps / 2) / 2 % 4], 70 + 40 * (i - steps / 2) / (steps / 2));
      continue;
    }
    if (d == "four") {
      if (beat_start) sc.note(t, 0.1, kDrums, kKick, 110);
      if (i % 4 == 2) sc.note(t, 0.1, kDrums, kHatOpen, 70);
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kClap, 90);
      if (i % 2 == 1) sc.note(t, 0.05, kDrums, kHat, 45);
    } else if (d == "rock") {
      if (i % 8 == 0 || i == 10) sc.note(t, 0.1, kDrums, kKick, 115);
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kSnare, 110);
      if (i % 2 == 0) sc.note(t, 0.05, kDrums, kHat, 80);
    } else if (d == "hiphop") {
      if (i == 0 || i == 7 || i == 10) sc.note(t, 0.1, kDrums, kKick, 118);
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kSnare, 112);
      if (i % 2 == 0) sc.note(t, 0.05, kDrums, kHat, i % 4 == 0 ? 80 : 55);
    } else if (d == "reggae") {
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kKick, 105), sc.note(t, 0.1, kDrums, kRim, 95);
      if (i % 2 == 0) sc.note(t, 0.05, kDrums, kHatClosed, 60);
    } else if (d == "march") {
      if (beat_start && b % 2 == 0) sc.note(t, 0.1, kDrums, kTomLow, 95);
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kSnare, 70);
      if (i % 16 == 14 && bar % 4 == 3) sc.note(t, 0.1, kDrums, kSnare, 85);
    } else if (d == "shuffle") {
      if (beat_start && b % 2 == 0) sc.note(t, 0.1, kDrums, kKick, 100);
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kSnare, 95);
      if (i % 2 == 0) sc.note(t, 0.05, kDrums, kShaker, 60);
    } else if (d == "brush") {
      if (beat_start) sc.note(t, 0.1, kDrums, kRide, b % 2 ? 55 : 65);
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kRim, 45);
      if (beat_start && b == 0) sc.note(t, 0.1, kDrums, kKick, 70);
    } else {  // pop
      if (i == 0 || i == 8 || i == 11) sc.note(t, 0.1, kDrums, kKick, 100);
      if (i % 8 == 4) sc.note(t, 0.1, kDrums, kSnare, 95);
      if (i % 2 == 0) sc.note(t, 0.05, kDrums, kHat, 60 + r.pick(15));
    }
  }
  (void)bar;
  if (crash && st.drums != "none" && st.drums != "brush") sc.note(bar_at, 0.5, kDrums, kCrash, 80);
}

// A melody of two four-bar phrases: a walk over the scale that leans to the chord tones, each
// note (a degree, or -99 for a rest) with its length in eighths.
using Phrase = std::vector<std::pair<int, int>>;
std::vector<Phrase> melody(const Style& st, Rng& r, double density, int lowest, int highest) {
  std::vector<Phrase> phrase(2);
  const int eighths = st.beats * 2 * 4;
  for (auto& p : phrase) {
    int d = lowest + 2 + r.pick(4);
    for (int i = 0; i < eighths;) {
      int len = 1 + (r.uni() < 0.35 ? 1 : 0) + (r.uni() < 0.15 ? 2 : 0);
      len = std::min(len, eighths - i);
      if (r.uni() < density || i % (st.beats * 2) == 0) {
        d = std::clamp(d + r.pick(5) - 2, lowest, highest);
        p.push_back({d, len});
      } else {
        p.push_back({-99, len});
      }
      i += len;
    }
  }
  return phrase;
}

// The order of a piece's four-bar phrases: the first theme twice, the second twice, a break, and
// both again, cut to the piece's length (a short piece still has both themes and its break).
std::vector<Section> form(int phrases) {
  static const Section order[] = {Section::a, Section::a, Section::b, Section::b, Section::brk, Section::a, Section::b, Section::a};
  std::vector<Section> f;
  if (phrases <= 3) f = {Section::a, Section::b, Section::brk};
  for (int k = int(f.size()); k < phrases; ++k) f.push_back(order[k % 8]);
  f.resize(std::size_t(phrases));
  return f;
}

Score compose(const Style& st, int bars, Rng& r) {
  Score sc;
  const double beat = 60.0 / st.bpm, bar_len = beat * st.beats;
  sc.prog(0, st.lead);
  sc.prog(1, st.chords);
  sc.prog(2, st.bass);
  if (st.pad >= 0) sc.prog(3, st.pad);
  const int pans[] = {64, 40, 64, 88};
  for (int c = 0; c < 4; ++c) sc.cc(c, 10, pans[c]);
  // A lead that must cut through the band (the rock station's guitar) stands louder over
  // quieter chords.
  sc.cc(0, 7, st.lead_forward ? 120 : 100);
  sc.cc(1, 7, st.lead_forward ? 66 : 82);
  sc.cc(2, 7, 100);
  sc.cc(3, 7, 60);
  // The second theme: its own chords, and a tune set higher and busier.
  const std::vector<int> b_prog = st.minor ? std::vector<int>{5, 6, 3, 4} : std::vector<int>{3, 4, 5, 4};
  const auto a_tune = melody(st, r, st.lead_density, -2, 7), b_tune = melody(st, r, std::min(0.85, st.lead_density + 0.15), 1, 10);
  const std::vector<Section> sections = form(std::max(1, bars / 4));
  for (int bar = 0; bar < bars; ++bar) {
    const double at = bar * bar_len;
    const std::size_t phrase_no = std::size_t(bar / 4);
    const Section sec = sections[std::min(phrase_no, sections.size() - 1)];
    const Section next = sections[(phrase_no + 1) % sections.size()];
    const bool last_of_phrase = bar % 4 == 3, first_of_phrase = bar % 4 == 0;
    const Section prev = sections[(phrase_no + sections.size() - 1) % sections.size()];
    const std::vector<int>& prog = sec == Section::b ? b_prog : st.progression;
    const int chord_deg = prog[std::size_t(bar) % prog.size()];
    const int root = degree(st, chord_deg) - 12;
    const int third = degree(st, chord_deg + 2) - 12, fifth = degree(st, chord_deg + 4) - 12;
    const std::vector<int> chord = st.chord_play == "power" ? std::vector<int>{root - 12, fifth - 12, root} : std::vector<int>{root, third, fifth};
    const std::string& cp = st.chord_play;
    if (sec == Section::brk) {  // the break: the chords held long and soft
      for (int k : chord) sc.note(at, bar_len * 0.98, 1, k + 12, 55);
    } else if (cp == "block" || cp == "power") {
      for (int b = 0; b < st.beats; b += (cp == "power" ? 1 : st.beats))
        for (int k : chord) sc.note(at + b * beat, (cp == "power" ? beat * 0.9 : bar_len * 0.98), 1, k, cp == "power" ? 95 : 70);
    } else if (cp == "stabs") {
      for (int e : {0, 3, 6, 10, 12})
        if (e < st.beats * 4)
          for (int k : chord) sc.note(at + e * beat / 4, beat * 0.3, 1, k + 12, 78);
    } else if (cp == "arp") {
      for (int e = 0; e < st.beats * 2; ++e) sc.note(at + e * beat / 2, beat * 0.9, 1, chord[std::size_t(e % 3)] + (e % 6 >= 3 ? 12 : 0), 65);
    } else if (cp == "strum") {
      for (int b = 0; b < st.beats; ++b)
        for (std::size_t k = 0; k < chord.size(); ++k) sc.note(at + b * beat + 0.015 * double(k), beat * 0.8, 1, chord[k] + 12, b % 2 ? 60 : 80);
    } else {  // offbeat
      for (int b = 0; b < st.beats; ++b)
        for (int k : chord) sc.note(at + (b + 0.5) * beat, beat * 0.35, 1, k + 12, 72);
    }
    if (st.pad >= 0 && sec != Section::a)
      for (int k : {root, third, fifth}) sc.note(at, bar_len, 3, k + 12, 55);
    // The bass: the root on the beats, the fifth between, a passing note at the bar's end; in
    // the break only the bar's first beat.
    for (int b = 0; b < st.beats; ++b) {
      if (sec == Section::brk && b > 0) break;
      const int key = (b == st.beats - 1 && st.drums != "none") ? fifth - 12 : root - 12;
      const double d = st.drums == "none" || sec == Section::brk ? beat * 1.9 : beat * 0.7;
      if (st.drums == "none" && b % 2) continue;
      sc.note(at + b * beat, d, 2, key, b == 0 ? 100 : 85);
      if (st.drums == "hiphop" && b == 1) sc.note(at + (b + 0.75) * beat, beat * 0.2, 2, key, 80);
    }
    // The lead plays its theme's tune; it rests in the break. The second pass of a phrase
    // closes a step higher, so the repeat is not a copy.
    if (sec != Section::brk) {
      const auto& tune = sec == Section::b ? b_tune : a_tune;
      const auto& p = tune[phrase_no % 2];
      double t = 0;
      const double eighth = beat / 2;
      const int in_phrase = bar % 4;
      int pos = 0;
      for (const auto& [d, len] : p) {
        const int bar_of = pos / (st.beats * 2);
        if (bar_of == in_phrase && d != -99) {
          const int dd = phrase_no % 2 && bar_of == 3 ? d + 1 : d;
          sc.note(at + t - in_phrase * bar_len, eighth * len * 0.92, 0, degree(st, dd) + st.lead_octave - 12, 88 + r.pick(20));
        }
        t += eighth * len;
        pos += len;
      }
    }
    drums(sc, st, at, beat, bar, r, sec, last_of_phrase && next != sec, first_of_phrase && prev != sec);
  }
  return sc;
}

Sound music(const Recipe& rc) {
  const Style st = styles().at(rc.style);
  Rng r(rc.seed);
  const double bar_len = 60.0 / st.bpm * st.beats;
  int bars = std::max(4, int(std::round(rc.length / bar_len / 4)) * 4);
  const double length = bars * bar_len;
  return render_loop(rc, compose(st, bars, r), length);
}

// One note of an instrument: the music room's piano keys and drums. The pitch is the MIDI key.
Sound instrument(const Recipe& rc) {
  Score sc;
  const bool drum = rc.style == "drums";
  const int ch = drum ? kDrums : 0;
  if (!drum) sc.prog(0, rc.style == "piano" || rc.style.empty() ? 0 : std::atoi(rc.style.c_str()));
  sc.note(0.0, drum ? 0.1 : rc.length * 0.7, ch, int(rc.pitch), 105);
  return render_once(rc, sc, rc.length, true);
}

// The disco's phrases at its beat (490 ms): drum loops of one beat and overlays of one bar.
constexpr double kBeat = 0.49, kBar = 4 * kBeat, k8 = kBeat / 2, k16 = kBeat / 4;
const std::vector<int> kAm = {57, 60, 64, 69}, kF = {53, 57, 60, 65}, kG = {55, 59, 62, 67}, kC = {60, 64, 67, 72}, kEm = {64, 67, 71, 76}, kAm7 = {57, 60, 64, 67};

Sound disco(const Recipe& rc) {
  const std::string& s = rc.style;
  Score sc;
  double len = kBar;
  auto strum_at = [&](double at, const std::vector<int>& c, int vel, bool up) {
    for (std::size_t k = 0; k < c.size(); ++k) sc.note(at + 0.012 * double(k), 0.4, 0, up ? c[c.size() - 1 - k] : c[k], vel);
  };
  if (s.rfind("beat", 0) == 0) {  // beat2 .. beat5: kick, snare, hats
    len = kBeat;
    const int v = s.back() - '0';
    sc.note(0, 0.1, kDrums, kKick, 115);
    if (v == 3 || v == 5) sc.note(0, 0.1, kDrums, kSnare, 95);
    sc.note(k8, 0.1, kDrums, v >= 4 ? kHatOpen : kHatClosed, 80);
    if (v == 3 || v == 5) sc.note(3 * k16, 0.05, kDrums, kHatClosed, 60);
  } else if (s.rfind("uku", 0) == 0) {
    sc.prog(0, 24);
    const std::vector<int>* chords[] = {&kAm, &kAm, &kAm, &kF, &kG, &kC, &kEm, &kAm7, &kAm};
    const auto& c = *chords[s.back() - '0'];
    if (s == "uku8") {
      const int order[] = {0, 1, 2, 3, 2, 1, 0, 1, 0, 1, 2, 3, 3, 2, 1, 2};
      for (int i = 0; i < 16; ++i) sc.note(i * k16, 0.3, 0, c[std::size_t(order[i])] + 12, 80);
    } else {
      const double times[] = {0, 1.5 * k8, 2 * k8, 4 * k8, 5 * k8, 6 * k8, 7 * k8};
      for (std::size_t i = 0; i < std::size(times); ++i) strum_at(times[i], {c[0] + 12, c[1] + 12, c[2] + 12, c[3] + 12}, i % 2 ? 70 : 90, i % 2 == 1);
    }
  } else if (s.rfind("bass", 0) == 0) {
    sc.prog(0, 38);
    const int root = s == "bass1" ? 33 : s == "bass2" ? 29 : 31;
    const int line[] = {0, 0, 12, 0, 0, 7, 12, 10};
    for (int i = 0; i < 8; ++i) sc.note(i * k8, k8 * 0.9, 0, root + line[i], 100);
  } else if (s == "horn1" || s == "horn2") {
    sc.prog(0, 61);
    const auto& c = s == "horn1" ? kC : kEm;
    const std::vector<double> times = s == "horn1" ? std::vector<double>{k8, 3 * k8, 5 * k8 + k16} : std::vector<double>{0, 3 * k8, 6 * k8};
    for (double at : times)
      for (int k : c) sc.note(at, k8 * 1.2, 0, k, 95);
  } else if (s == "horn3") {
    sc.prog(0, 61);
    const int line[] = {69, 72, 76, 74};
    for (int i = 0; i < 4; ++i) sc.note(i * kBeat, kBeat * 0.9, 0, line[i], 95);
  } else if (s == "guit2") {
    sc.prog(0, 29);
    const int riff[] = {45, -1, 48, 50, 52, -1, 50, 48};
    for (int i = 0; i < 8; ++i) sc.note(i * k8, k8 * 1.6, 0, riff[i], 100);
  } else if (s.rfind("guit", 0) == 0) {
    sc.prog(0, 28);
    const auto& c = s == "guit1" ? kAm : s == "guit3" ? kF : kG;
    for (int i = 0; i < 16; ++i)
      if (i % 4)
        for (std::size_t k = 1; k < 4; ++k) sc.note(i * k16 + 0.004 * double(k), 0.08, 0, c[k], 90);
  } else if (s == "clap" || s == "drclap") {
    for (int b : {1, 3}) sc.note(b * kBeat, 0.1, kDrums, kClap, 110);
    if (s == "drclap") {
      for (int b : {0, 2}) sc.note(b * kBeat, 0.1, kDrums, kClap, 80);
      for (int i = 0; i < 4; ++i) sc.note(3 * kBeat + i * k16, 0.05, kDrums, kSnare, 60 + 15 * i);
    }
  } else if (s == "desc" || s == "bbeat" || s == "bsynth") {
    sc.prog(0, s == "bbeat" ? 38 : s == "desc" ? 81 : 90);
    const std::vector<int> line = s == "desc" ? std::vector<int>{76, 74, 72, 71, 69, 67, 65, 64}
                                  : s == "bbeat" ? std::vector<int>{33, 33, 45, 33, 33, 33, 45, 40}
                                                 : std::vector<int>{57, 60, 64, 60};
    const double each = kBar / double(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) sc.note(double(i) * each, each * 0.95, 0, line[i], 95);
  } else if (s == "scratch") {  // GM's kit has no scratch: a guitar's fret noise up and down
    sc.prog(0, 120);
    for (double at : {0.0, 2 * kBeat, 2 * kBeat + k16, 3 * kBeat}) sc.note(at, k16, 0, 60 + int(at * 10) % 12, 110);
  }
  keep_midi(rc.key, sc);
  auto [l, r] = fresh_gm()->render(sc, len, 0);
  for (std::size_t i = 0; i < l.size(); ++i) l[i] = 0.5 * (l[i] + r[i]);
  // A beat loop is silent well before its end, so a cut at the next beat is clean.
  fade_edges(l, 0, s.rfind("beat", 0) == 0 ? 30 : 12);
  return mono(std::move(l));
}

}  // namespace

const std::map<std::string, Family>& music_families() {
  static const std::map<std::string, Family> m = [] {
    std::set<std::string> pieces;
    for (const auto& [name, st] : styles()) pieces.insert(name);
    return std::map<std::string, Family>{
        {"music", {music, pieces}},
        {"instrument", {instrument, {"piano", "drums"}}},
        {"disco", {disco, {"beat2", "beat3", "beat4", "beat5", "uku1", "uku2", "uku3", "uku4", "uku5", "uku6", "uku7", "uku8",
                           "bass1", "bass2", "bass3", "horn1", "horn2", "horn3", "guit1", "guit2", "guit3", "guit4", "clap",
                           "drclap", "desc", "bbeat", "bsynth", "scratch"}}},
    };
  }();
  return m;
}

}  // namespace sound_gen
