// The effect families: what the rooms, the land and the games sound like. Each is a few
// lines over the blocks of synth.hpp, shaped by the recipe's pitch, length and seed.
#include <cmath>

#include "tools/sound_gen/families.hpp"

namespace sound_gen {

Sound mono(Buf b) {
  Sound s;
  s.samples.resize(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) s.samples[i] = float(b[i]);
  return s;
}

std::map<std::string, Family> mono_families(std::initializer_list<MonoFamily> makers) {
  std::map<std::string, Family> m;
  for (const MonoFamily& f : makers) {
    const Maker make = f.make;
    m[f.name] = Family{[make](const Recipe& r) { return render_mono(r, [&](double len, Rng& rng) { return make(r, len, rng); }); }, f.styles};
  }
  return m;
}

Sound render_mono(const Recipe& r, const std::function<Buf(double, Rng&)>& make) {
  Rng rng(r.seed);
  if (!r.loop) {
    Buf b = make(r.length, rng);
    fade_edges(b);
    return mono(std::move(b));
  }
  const double over = std::min(1.0, r.length * 0.25);
  Buf loop = close_loop(make(r.length + over, rng), r.length, over);
  // An engine's loop repeats whole (see `engine`), so it may start anywhere.
  if (r.family == "engine") start_quietly(loop);
  return mono(std::move(loop));
}

namespace {

// Noise through a band that may glide, with an envelope function of time.
Buf noise_band(double len, double f_from, double f_to, double q, Rng& r, const std::function<double(double)>& env) {
  Svf f;
  return wave(len, [&](double t) { return f.bp(r.white(), f_from * std::pow(f_to / f_from, t / len), q) * env(t); });
}

// A struck object: a few decaying partials (ratios) plus a click.
Buf strike(double len, double freq, const std::vector<double>& ratios, double decay, Rng& r, double click = 0.3) {
  std::vector<Osc> o(ratios.size());
  OnePole lp;
  return wave(len, [&](double t) {
    double v = 0;
    for (std::size_t k = 0; k < ratios.size(); ++k) v += o[k].sine(freq * ratios[k]) * std::exp(-t / (decay / (1 + 0.5 * double(k)))) / (1 + double(k));
    return 0.5 * v + click * lp.lp(r.white(), 4000) * std::exp(-t / 0.004);
  });
}

// A thud: a low body that falls in pitch, with a short knock of noise.
Buf thud(double len, double freq, Rng& r, double knock = 0.5) {
  Osc o;
  Svf f;
  return wave(len, [&](double t) {
    return 0.8 * o.sine(freq * (1 + 1.5 * std::exp(-t / 0.01))) * std::exp(-t / 0.06) + knock * f.bp(r.white(), 1800, 1.5) * std::exp(-t / 0.012);
  });
}

void add_at(Buf& out, double at, const Buf& v, double gain = 1) {
  const std::size_t from = frames(at);
  for (std::size_t i = 0; i < v.size() && from + i < out.size(); ++i) out[from + i] += gain * v[i];
}

// A bell tone: partials of a bell, bright and rising when several follow each other.
Buf bell(double len, double f, Rng& r) { return strike(len, f, {1, 2.0, 3.01, 4.2, 5.4}, 0.35, r, 0.05); }

// One family of clicks, each with a body of its own: the bright tick of the contact, and under
// it a knock of plastic, wood or metal whose size, ring and damping the seed chooses.
Buf click_once(double len, Rng& r, double pitch) {
  static const std::vector<std::vector<double>> bodies = {{1, 1.7}, {1, 2.3, 3.9}, {1, 1.5, 2.8}, {1, 2.76, 5.4}, {1, 3.1}};
  const auto& ratios = bodies[std::size_t(r.pick(int(bodies.size())))];
  const double ring = r.range(0.005, 0.022), knock_f = r.range(250, 900) * pitch, knock = r.range(0.15, 0.8);
  const double colour = r.range(2500, 9000), tick = r.range(0.5, 1.0), damp = r.range(0.006, 0.014);
  Buf out = strike(std::min(len, 0.08), 2200 * pitch * r.range(0.8, 1.25), ratios, ring, r, 0);
  OnePole lp;
  Osc o;
  add_at(out, 0, wave(std::min(len, 0.08), [&](double t) {
    return tick * lp.lp(r.white(), colour) * std::exp(-t / 0.003) + knock * o.sine(knock_f * (1 + 0.6 * std::exp(-t / 0.004))) * std::exp(-t / damp);
  }));
  return out;
}

Buf click(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  add_at(out, 0, click_once(len, r, rc.pitch));
  if (rc.style == "double") add_at(out, len * 0.45, click_once(len * 0.5, r, rc.pitch * 0.82), 0.8);
  return out;
}

Buf button(const Recipe& rc, double len, Rng& r) {
  Osc o;
  const double f = 880 * rc.pitch * (rc.style == "down" ? 1 : 1.0), glide = rc.style == "down" ? -0.3 : 0.25;
  Buf out = wave(len, [&](double t) { return 0.5 * o.tri(f * (1 + glide * t / len)) * attack_decay(t, 0.003, len * 0.3); });
  add_at(out, 0, strike(0.03, 3000 * rc.pitch, {1}, 0.005, r, 0.4), 0.6);
  return out;
}

Buf pop(const Recipe& rc, double len, Rng& r) {
  Osc o;
  const double f = r.range(350, 550) * rc.pitch;
  Buf out = wave(len, [&](double t) { return 0.8 * o.sine(f * (1 + 5 * std::min(t, 0.04) / 0.04)) * attack_decay(t, 0.001, std::min(0.05, len * 0.4)); });
  add_at(out, 0, noise_band(0.02, 3000, 1500, 1, r, [](double t) { return std::exp(-t / 0.003); }), 0.8);
  return out;
}

Buf bubbles(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const double gap = rc.style == "boil" ? 0.03 : 0.09;
  for (double at = 0; at < len - 0.06; at += r.range(gap * 0.5, gap * 1.5)) {
    Osc o;
    const double f = r.range(400, 1400) * rc.pitch, d = r.range(0.02, 0.05);
    add_at(out, at, wave(d * 2, [&](double t) { return o.sine(f * (1 + 3 * t / d)) * attack_decay(t, 0.002, d * 0.5); }), r.range(0.2, 0.5));
  }
  return out;
}

Buf whoosh(const Recipe& rc, double len, Rng& r) {
  const double lo = 400 * rc.pitch, hi = 2600 * rc.pitch;
  const double peak = r.range(0.35, 0.6);
  Svf f;
  return wave(len, [&](double t) {
    const double x = t / len;
    const double band = x < peak ? lerp(lo, hi, x / peak) : lerp(hi, lo * 1.5, (x - peak) / (1 - peak));
    const double env = x < peak ? std::pow(x / peak, 1.5) : std::pow(1 - (x - peak) / (1 - peak), 2);
    return 1.2 * f.bp(r.white(), band, 1.8) * env;
  });
}

// Running water: rushing noise with bubbles in it.
Buf pour(const Recipe& rc, double len, Rng& r) {
  Svf f;
  OnePole sw;
  Buf out = wave(len, [&](double t) {
    const double swell = 0.8 + 0.4 * sw.lp(r.white(), 3);
    return 0.6 * f.bp(r.white(), 1200 * rc.pitch * swell, 0.8) * (rc.loop ? 1.0 : hold(t, len, 0.06, len * 0.3));
  });
  Recipe b = rc;
  b.pitch *= 1.3;
  Buf bub = bubbles(b, len, r);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += 0.5 * bub[i] * (rc.loop ? 1.0 : hold(double(i) / kRate, len, 0.06, len * 0.3));
  return out;
}

Buf splash(const Recipe& rc, double len, Rng& r) {
  Buf out = noise_band(len, 2500 * rc.pitch, 700 * rc.pitch, 0.7, r, [&](double t) { return attack_decay(t, 0.004, len * 0.25); });
  add_at(out, 0, thud(std::min(len, 0.3), 90 * rc.pitch, r, 0.2), 0.8);
  Recipe d = rc;
  d.pitch *= 1.5;
  Buf drops = bubbles(d, len, r);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += 0.35 * drops[i] * std::exp(-double(i) / kRate / (len * 0.5));
  return out;
}

Buf drip(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int n = rc.style == "many" ? 3 + r.pick(3) : 1;
  for (int k = 0; k < n; ++k) {
    Osc o;
    const double f = r.range(700, 1100) * rc.pitch;
    add_at(out, k * len / n, wave(0.12, [&](double t) { return 0.8 * o.sine(f * (1 + 2.5 * std::min(t, 0.02) / 0.02)) * attack_decay(t, 0.001, 0.03); }));
  }
  return out;
}

// A flush or a drain: the water rushes in, swirls and goes down: a roar whose band sinks as
// the bowl empties, gurgles that come thicker and lower towards the end, and a last gulp.
Buf flush(const Recipe& rc, double len, Rng& r) {
  Svf f, g;
  Osc swirl;
  OnePole surge;
  Buf out = wave(len, [&](double t) {
    const double x = t / len;
    const double s = swirl.sine(2 + 5 * x);
    const double band = 2400 * std::pow(0.18, x) * (1 + 0.25 * s) * rc.pitch;
    const double rush = x < 0.12 ? x / 0.12 : std::pow(1 - (x - 0.12) / 0.88, 1.3);
    return (0.8 * f.bp(r.white(), band, 1.4) + 0.3 * g.bp(r.white(), band * 0.3, 2.5)) * rush * (0.8 + 0.4 * surge.lp(r.white(), 6));
  });
  for (double at = len * 0.15; at < len - 0.1; at += r.range(0.03, 0.14) * (1.2 - (at / len))) {
    Osc o;
    const double x = at / len;
    const double fr = r.range(180, 520) * (1.3 - 0.6 * x) * rc.pitch, d = r.range(0.03, 0.09);
    add_at(out, at, wave(d * 2, [&](double t) { return o.sine(fr * (1 + 2.5 * t / d)) * attack_decay(t, 0.003, d * 0.5); }), r.range(0.15, 0.4) * (0.5 + x));
  }
  Osc gulp;
  add_at(out, len * 0.88, wave(len * 0.12, [&](double t) { return gulp.sine(160 * rc.pitch * (1 + 3 * t / (len * 0.12))) * attack_decay(t, 0.005, len * 0.04); }), 0.5);
  return out;
}

// A shower: the spray from the head (a bright, fluttering band), the water drumming on the tub
// below it, and a patter of droplets.
Buf shower(const Recipe& rc, double len, Rng& r) {
  OnePole sw, flutter;
  Svf spray, tub;
  Buf out = wave(len, [&](double t) {
    const double env = rc.loop ? 1.0 : hold(t, len, 0.08, len * 0.3);
    const double fl = 0.75 + 0.5 * flutter.lp(r.white(), 18);
    return (0.25 * spray.bp(r.white(), 4200 * rc.pitch * (1 + 0.15 * sw.lp(r.white(), 2)), 2.2) * fl + 0.2 * tub.bp(r.white(), 650 * rc.pitch, 2.5) * fl) * env;
  });
  for (double at = 0; at < len - 0.02; at += r.range(0.004, 0.02)) {
    Osc o;
    const double fr = r.range(1500, 5500) * rc.pitch, d = r.range(0.004, 0.015);
    const double env = rc.loop ? 1.0 : hold(at, len, 0.08, len * 0.3);
    add_at(out, at, wave(d * 3, [&](double t) { return o.sine(fr * (1 + 1.5 * t / d)) * attack_decay(t, 0.0005, d * 0.4); }), r.range(0.1, 0.6) * env);
  }
  return out;
}

Buf hiss(const Recipe& rc, double len, Rng& r) {  // steam, a spray, sand
  if (rc.style == "shower") return shower(rc, len, r);
  OnePole sw;
  Svf f;
  const double c = (rc.style == "sand" ? 3000 : rc.style == "steam" ? 4500 : 6000) * rc.pitch;
  return wave(len, [&](double t) {
    const double env = rc.loop ? 1.0 : hold(t, len, rc.style == "spray" ? 0.01 : 0.08, len * 0.3);
    return 0.8 * f.bp(r.white(), c * (1 + 0.1 * sw.lp(r.white(), 2)), 0.6) * env;
  });
}

// A door: a short creak (a rubbing, rising buzz) and the knock of the frame on closing.
Buf door(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const bool closing = rc.style == "close";
  const double creak_len = len * (closing ? 0.45 : 0.7);
  Svf f;
  Osc o;
  OnePole stick;
  add_at(out, closing ? 0 : 0.02, wave(creak_len, [&](double t) {
    const double x = t / creak_len;
    const double fr = (closing ? lerp(320, 220, x) : lerp(200, 330, x)) * rc.pitch;
    const double grain = 0.5 + 0.5 * std::tanh(6 * stick.lp(r.white(), 25));
    return 0.35 * f.bp(o.saw(fr) * grain, fr * 4, 3) * hold(t, creak_len, 0.03, 0.05);
  }));
  add_at(out, closing ? creak_len : 0, thud(std::min(0.35, len * 0.6), 110 * rc.pitch, r, 0.7), closing ? 1.0 : 0.5);
  return out;
}

// A drawer or a lid: a slide of rough noise, then a knock.
Buf slide_knock(const Recipe& rc, double len, Rng& r) {
  const bool closing = rc.style == "close";
  Buf out(frames(len), 0.0);
  const double slide = len * 0.6;
  add_at(out, closing ? 0 : len * 0.25, noise_band(slide, 600 * rc.pitch, 900 * rc.pitch, 1.5, r, [&](double t) { return 0.6 * hold(t, slide, 0.03, 0.05); }));
  add_at(out, closing ? slide : 0, strike(std::min(0.25, len * 0.4), 420 * rc.pitch, {1, 2.3, 3.9}, 0.03, r, 0.6));
  return out;
}

Buf step(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  add_at(out, 0, thud(std::min(len, 0.2), 80 * rc.pitch, r, 0.3));
  add_at(out, 0.005, noise_band(std::min(len, 0.08), 2500 * rc.pitch, 1800 * rc.pitch, 1.2, r, [](double t) { return 0.5 * std::exp(-t / 0.015); }));
  return out;
}

Buf sparkle(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  for (double at = 0; at < len - 0.05; at += r.range(0.015, 0.05)) {
    Osc o;
    const double f = r.range(2500, 6000) * rc.pitch;
    const double d = std::min(0.2, len - at);
    add_at(out, at, wave(d, [&](double t) { return o.sine(f) * attack_decay(t, 0.001, 0.04); }), r.range(0.1, 0.3) * (1 - 0.6 * at / len));
  }
  return out;
}

// Coins clink: two or three small metal discs touching, short, bright and inharmonic.
Buf coins(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int n = 2 + r.pick(2);
  double at = 0;
  for (int k = 0; k < n; ++k) {
    const double f = r.range(2600, 3600) * rc.pitch;
    add_at(out, at, strike(std::min(0.25, len - at), f, {1, 1.47, 2.09, 2.56, 3.31}, r.range(0.06, 0.11), r, 0.5), k == 0 ? 0.8 : r.range(0.4, 0.7));
    at += r.range(0.035, 0.08);
    if (at > len - 0.05) break;
  }
  return out;
}

// A fanfare for the level-up: brassy notes (band-limited saws whose brightness swells with
// each note) in a "ta-ta-taaa", the last a held major chord.
Buf fanfare(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const double root = 392 * rc.pitch;  // G4
  struct Note {
    double at, dur;
    std::vector<int> keys;
  };
  const double beat = std::min(0.11, len / 7);
  const std::vector<Note> notes = {{0, beat * 0.9, {0}}, {beat, beat * 0.9, {5}}, {2 * beat, beat * 0.9, {9}}, {3 * beat, len - 3 * beat, {12, 9, 5}}};
  for (const Note& n : notes)
    for (int key : n.keys) {
      Osc o, v;
      OnePole lp, lp2;
      const double f = root * std::pow(2.0, key / 12.0) * r.range(0.998, 1.002);
      add_at(out, n.at, wave(n.dur, [&](double t) {
        const double swell = std::min(1.0, t / 0.05);
        const double bright = 900 + 3500 * swell * std::exp(-t / 0.6);
        const double vib = t > 0.15 ? 0.006 * v.sine(5.5) : 0;
        return 0.4 * lp2.lp(lp.lp(o.saw(f * (1 + vib)), bright), bright * 1.5) * hold(t, n.dur, 0.02, std::min(0.12, n.dur * 0.4));
      }), n.keys.size() > 1 ? 0.6 : 0.8);
    }
  return out;
}

// Stars chime: a glockenspiel note for each star, rising, each leaving a glitter behind.
Buf stars(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int keys[] = {0, 4, 7};
  const double gap = std::min(0.3, len / 4);
  for (int k = 0; k < 3; ++k) {
    const double at = k * gap, f = 1568 * rc.pitch * std::pow(2.0, keys[k] / 12.0);
    add_at(out, at, strike(len - at, f, {1, 2.76, 5.4, 8.93}, 0.45, r, 0.05), 0.6);
    Recipe g = rc;
    g.pitch *= 1.2;
    add_at(out, at + 0.03, sparkle(g, std::min(0.35, len - at - 0.03), r), 0.35);
  }
  return out;
}

// A medal: one heavy, long-ringing plate struck, a bright shimmer over it.
Buf medal(const Recipe& rc, double len, Rng& r) {
  Buf out = strike(len, 660 * rc.pitch, {1, 2.32, 4.25, 6.63, 9.38}, len * 0.4, r, 0.2);
  add_at(out, 0.01, strike(len * 0.8, 1320 * rc.pitch * 1.003, {1, 2.76}, len * 0.25, r, 0), 0.4);
  Recipe g = rc;
  g.pitch *= 1.1;
  add_at(out, 0.08, sparkle(g, len - 0.08, r), 0.3);
  return out;
}

// The score counting up: quick blips that rise and speed up, then a bright ding.
Buf score(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  double at = 0, gap = 0.06;
  int k = 0;
  while (at < len * 0.6) {
    Osc o;
    const double f = 880 * rc.pitch * std::pow(2.0, k / 24.0);
    add_at(out, at, wave(0.04, [&](double t) { return o.tri(f) * attack_decay(t, 0.001, 0.012); }), 0.5);
    at += gap;
    gap = std::max(0.025, gap * 0.9);
    ++k;
  }
  add_at(out, at, bell(len - at, 1760 * rc.pitch, r), 0.6);
  return out;
}

// A success: a harp's run up the scale, closing on the chord.
Buf success(const Recipe& rc, double len, Rng& r) {
  (void)r;
  Buf out(frames(len), 0.0);
  const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16};
  const double gap = std::min(0.045, len / 24);
  for (int k = 0; k < 10; ++k)
    add_at(out, k * gap, pluck(392 * rc.pitch * std::pow(2.0, scale[k] / 12.0), len - k * gap, 0.997, rc.seed + unsigned(k)), 0.35);
  for (int k : {0, 4, 7, 12})
    add_at(out, 11 * gap, pluck(784 * rc.pitch * std::pow(2.0, k / 12.0), len - 11 * gap, 0.998, rc.seed + 20 + unsigned(k)), 0.3);
  return out;
}

// Rewards: bright bell notes rising through a major chord, or the style's own sound.
Buf chime(const Recipe& rc, double len, Rng& r) {
  const std::string& st = rc.style;
  if (st == "coin") return coins(rc, len, r);
  if (st == "fanfare") return fanfare(rc, len, r);
  if (st == "stars") return stars(rc, len, r);
  if (st == "medal") return medal(rc, len, r);
  if (st == "score") return score(rc, len, r);
  if (st == "success") return success(rc, len, r);
  Buf out(frames(len), 0.0);
  const int steps[] = {0, 4, 7, 12, 16, 19, 24};
  const int n = std::clamp(int(len / 0.09), 3, 7);
  const double gap = std::min(0.08, len / (n + 3));
  const double root = 1046.5 * rc.pitch;
  for (int k = 0; k < n; ++k) add_at(out, k * gap, bell(len - k * gap, root * std::pow(2.0, steps[k] / 12.0), r), 0.5);
  return out;
}

// Engines, cars and machines as a small speaker gives them: a band-limited firing pulse and
// the exhaust's noise, puffed at each firing, through the body's resonances, with the rumble
// under 80 Hz filtered away. The style sets the speed: idling, accelerating (with a gear
// change), braking, a car or a plane passing by (its pitch falling through the Doppler shift
// and its level and brightness rising and falling with the distance), a train (rumble, the
// wheels' knocks on the rail joints and its horn), an electric motor's whine, or one spinning up;
// "full" holds the throttle open at a steady high speed.
//
// A loop repeats without a seam only when all of it repeats with the loop: its firing and its
// wobble then take whole cycles in the loop's length and its noise is one length of noise over
// and over, so the rendering past the end is the start again and the loop's crossfade joins
// the same wave to itself. (Firing that lands out of phase at the join cancels itself there:
// the level drops to almost nothing once a loop.)
Buf engine(const Recipe& rc, double len, Rng& r) {
  const std::string& st = rc.style;
  const bool motor = st == "motor" || st == "motor_up", pass = st == "pass" || st == "plane";
  const double held_rpm = st == "full" ? 2.6 : 1;
  const std::size_t period = rc.loop ? frames(rc.length) : 0;
  const auto whole = [&](double hz) {
    if (period == 0) return hz;
    const double p = double(period) / kRate;
    return std::max(1.0, std::round(hz * p)) / p;
  };
  double base = (motor ? 180 : st == "train" ? 58 : st == "plane" ? 75 : 46) * rc.pitch * r.range(0.95, 1.05);
  if (period) base = whole(base * held_rpm) / held_rpm;
  const double wob_hz = whole(0.9);
  const double speed = st == "plane" ? 45 : 20, dist = st == "plane" ? 20 : 4, t_pass = len * r.range(0.45, 0.55);
  Buf noise(period);
  for (double& v : noise) v = r.white();
  std::size_t at = 0;
  Osc o, o2, wob;
  Svf body, body2, exhaust;
  OnePole hp1, hp2, air, rough;
  Buf out = wave(len, [&](double t) {
    const double x = t / len, n = period ? noise[at++ % period] : r.white();
    double rpm = (1 + 0.04 * wob.sine(wob_hz)) * held_rpm, level = 1, doppler = 1;
    if (st == "up") rpm = x < 0.55 ? lerp(1, 2.6, std::pow(x / 0.55, 0.7)) : lerp(1.9, 3.2, std::pow((x - 0.55) / 0.45, 0.7));
    else if (st == "down") rpm = lerp(2.8, 0.9, 1 - std::pow(1 - x, 2)), level = lerp(1, 0.5, x);
    else if (st == "motor_up") rpm = lerp(0.25, 1, 1 - std::exp(-5 * x));
    if (pass) {
      const double along = speed * (t - t_pass), rr = std::sqrt(along * along + dist * dist);
      doppler = 343 / (343 + speed * along / rr);
      level = dist / rr;
      rpm *= 1.6;
    }
    const double fr = base * rpm * doppler;
    double y;
    if (motor) {
      y = 0.5 * body.bp(o.saw(fr), fr * 3, 2) + 0.3 * o2.sine(fr * 2) + 0.08 * rough.lp(n, 6000);
    } else {
      const double pulse = o.square(fr, 0.22);
      const double puff = exhaust.bp(n, 900 * rc.pitch, 1.2) * (0.6 + 0.4 * pulse);
      y = 0.45 * body.bp(pulse, std::clamp(fr * 5, 280.0, 1400.0), 2.5) + 0.3 * body2.bp(pulse, 1700 * rc.pitch, 2) + 0.3 * puff + 0.15 * pulse;
    }
    y = air.lp(y, 1200 + 9000 * level);
    y = hp2.hp(hp1.hp(y, 110), 110);
    const double env = rc.loop ? 1.0 : hold(t, len, 0.05, std::min(0.2, len * 0.3));
    return y * level * env;
  });
  if (st == "train") {
    // Two wheels over each rail joint, then the next carriage; the horn at the start.
    for (double at = r.range(0.02, 0.1); at < len - 0.1; at += 0.42) {
      add_at(out, at, strike(0.06, 900 * rc.pitch, {1, 2.3}, 0.01, r, 0.8), 0.5);
      add_at(out, at + 0.11, strike(0.06, 850 * rc.pitch, {1, 2.3}, 0.01, r, 0.8), 0.45);
    }
    for (double f : {311.1, 370.0}) {
      Osc h;
      OnePole lp;
      const double d = std::min(0.7, len * 0.45);
      add_at(out, 0.02, wave(d, [&](double t) { return 0.2 * lp.lp(h.saw(f * rc.pitch), 2500) * hold(t, d, 0.03, 0.1); }));
    }
  }
  return out;
}

// Birds: chirps that sweep quickly, in a phrase; owls and pigeons hoot low.
Buf bird(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const std::string& st = rc.style;
  if (st == "hoot" || st == "coo") {
    // A hollow "hoo": a few soft harmonics that bend up at the start and sag at the end, with
    // breath through the bird's throat.
    const int n = st == "hoot" ? 2 : 3;
    for (int k = 0; k < n; ++k) {
      Osc o;
      Svf throat;
      const double f = (st == "hoot" ? 380 : 520) * rc.pitch * r.range(0.97, 1.03), d = len / n * (k + 1 == n ? 0.85 : 0.7);
      add_at(out, k * len / n, wave(d, [&](double t) {
        const double x = t / d, bend = 1 + 0.06 * std::min(1.0, x / 0.15) - 0.12 * std::max(0.0, x - 0.6);
        const double p = o.step(f * bend);
        const double tone = std::sin(2 * kPi * p) + 0.22 * std::sin(4 * kPi * p) + 0.08 * std::sin(6 * kPi * p);
        return (0.55 * tone + 0.5 * throat.bp(r.white(), f * 2, 3)) * hold(t, d, 0.04, d * 0.5);
      }));
    }
    return out;
  }
  if (st == "caw" || st == "gull") {  // crows and gulls: harsh, nasal calls
    const int n = 1 + r.pick(3);
    for (int k = 0; k < n; ++k) {
      Osc o;
      Svf f;
      const double fr = (st == "caw" ? 450 : 900) * rc.pitch * r.range(0.9, 1.1), d = len / n * 0.8;
      add_at(out, k * len / n, wave(d, [&](double t) {
        const double g = st == "gull" ? lerp(1.3, 0.8, t / d) : 1.0;
        return 0.5 * f.bp(o.saw(fr * g), fr * 3, 2) * hold(t, d, 0.01, d * 0.4);
      }));
    }
    return out;
  }
  for (double at = 0.01; at < len - 0.06; at += r.range(0.07, 0.16)) {
    Osc o;
    const double f = r.range(2800, 4500) * rc.pitch, d = r.range(0.03, 0.08), sweep = r.range(-0.4, 0.5);
    add_at(out, at, wave(d, [&](double t) { return o.sine(f * (1 + sweep * t / d)) * bump(t / d); }), 0.5);
  }
  return out;
}

Buf buzz(const Recipe& rc, double len, Rng& r) {  // bees, flies, mosquitoes
  Osc o, w;
  Svf f;
  const double base = 220 * rc.pitch;
  return wave(len, [&](double t) {
    const double fr = base * (1 + 0.06 * w.sine(r.range(2.5, 3.5)));
    return 0.5 * f.bp(o.saw(fr), fr * 3, 1.5) * (rc.loop ? 1.0 : hold(t, len, 0.05, 0.1)) * (0.8 + 0.2 * std::sin(2 * kPi * 0.8 * t));
  });
}

// A hit in a game: a punchy thud with a crack on top.
Buf hit(const Recipe& rc, double len, Rng& r) {
  Buf out = thud(len, 120 * rc.pitch, r, 0.9);
  add_at(out, 0, noise_band(std::min(len, 0.1), 4000, 2000, 1, r, [](double t) { return std::exp(-t / 0.02); }), 0.6);
  return out;
}

// A tune of a few tones: up and bright for wins, down and slow for losses.
Buf jingle(const Recipe& rc, double len, Rng& r) {
  const bool win = rc.style != "lose" && rc.style != "miss";
  const std::vector<int> up = {0, 4, 7, 12}, down = {7, 6, 5, 0};
  const std::vector<int>& notes = rc.style == "miss" ? std::vector<int>{0, -3} : win ? up : down;
  Buf out(frames(len), 0.0);
  const double each = len / double(notes.size() + 1);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    Osc o, v;
    const double f = 523.25 * rc.pitch * std::pow(2.0, notes[k] / 12.0);
    const double d = k + 1 == notes.size() ? each * 2 : each * 1.05;
    add_at(out, double(k) * each, wave(d, [&](double t) {
      const double wob = win ? 0 : 0.01 * v.sine(6);
      return (0.5 * o.tri(f * (1 + wob)) + 0.2 * std::sin(2 * kPi * 2 * f * t)) * hold(t, d, 0.01, d * 0.5);
    }), 0.6);
  }
  (void)r;
  return out;
}

Buf glass(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int shards = rc.style == "break" ? 12 : 1;
  for (int k = 0; k < shards; ++k)
    add_at(out, k == 0 ? 0 : r.range(0, len * 0.5), strike(len * 0.6, r.range(2000, 4200) * rc.pitch, {1, 2.76, 5.4}, 0.15, r, 0.4), shards > 1 ? 0.3 : 0.8);
  return out;
}

Buf crack(const Recipe& rc, double len, Rng& r) {  // cracks, snaps, breaking things
  Buf out(frames(len), 0.0);
  for (double at = 0; at < len * 0.6; at += r.range(0.005, 0.04)) add_at(out, at, noise_band(0.03, 2500 * rc.pitch, 1200 * rc.pitch, 2, r, [](double t) { return std::exp(-t / 0.006); }), r.range(0.3, 1.0));
  return out;
}

Buf explosion(const Recipe& rc, double len, Rng& r) {
  OnePole lp, lp2;
  Buf out = wave(len, [&](double t) { return 1.4 * lp2.lp(lp.lp(r.white(), 600 * rc.pitch), 900 * rc.pitch) * attack_decay(t, 0.004, len * 0.3); });
  add_at(out, 0, thud(std::min(len, 0.5), 60 * rc.pitch, r, 0.8), 0.8);
  return out;
}

Buf tick(const Recipe& rc, double len, Rng& r) {
  Buf out(frames(len), 0.0);
  const int n = std::max(1, int(std::round(len / 0.25)));
  for (int k = 0; k < n; ++k) add_at(out, k * len / n, strike(0.05, (k % 2 ? 2600 : 3100) * rc.pitch, {1, 2.4}, 0.008, r, 0.6));
  return out;
}

Buf ring(const Recipe& rc, double len, Rng& r) {  // phones, doorbells, alarms, timers
  Buf out(frames(len), 0.0);
  if (rc.style == "doorbell") {
    add_at(out, 0, bell(len * 0.55, 660 * rc.pitch, r));
    add_at(out, len * 0.4, bell(len * 0.6, 523 * rc.pitch, r));
    return out;
  }
  Osc o, a;
  return wave(len, [&](double t) {
    const double on = std::fmod(t, 0.4) < 0.3 ? 1.0 : 0.0;
    return 0.35 * o.square(1200 * rc.pitch) * (0.5 + 0.5 * a.square(20)) * on * hold(t, len, 0.01, 0.02);
  });
}

Buf gong(const Recipe& rc, double len, Rng& r) { return strike(len, 160 * rc.pitch, {1, 1.52, 2.1, 2.73, 3.4, 4.27}, len * 0.35, r, 0.1); }

Buf rub(const Recipe& rc, double len, Rng& r) {  // brushing, scrubbing, rubbing, scraping
  OnePole stroke;
  Svf f;
  const double rate = r.range(4, 8);
  return wave(len, [&](double t) {
    const double s = std::pow(std::abs(std::sin(kPi * rate * t)), 0.7);
    return 0.7 * f.bp(r.white(), (2500 + 1500 * s) * rc.pitch, 0.9) * s * hold(t, len, 0.02, 0.05);
  });
}

Buf paper(const Recipe& rc, double len, Rng& r) {  // pages, tearing, fabric
  OnePole crinkle;
  Svf f;
  return wave(len, [&](double t) {
    const double c = std::max(0.0, crinkle.lp(r.white(), 60) * 6);
    return 0.8 * f.bp(r.white(), 3500 * rc.pitch, 0.7) * std::min(1.0, c) * hold(t, len, 0.01, 0.05);
  });
}

Buf magic(const Recipe& rc, double len, Rng& r) {  // a rising shimmer over sparkles
  Buf out = sparkle(rc, len, r);
  Osc a, b;
  add_at(out, 0, wave(len, [&](double t) {
    const double f = 500 * rc.pitch * std::pow(2.0, 2 * t / len);
    return 0.25 * (a.sine(f) + 0.5 * b.sine(f * 1.5)) * bump(t / len);
  }));
  return out;
}

Buf beep(const Recipe& rc, double len, Rng& r) {  // computers, scanners, servos: electronic
  Buf out(frames(len), 0.0);
  const bool servo = rc.style == "servo";
  if (servo) {
    Osc o;
    Svf f;
    return wave(len, [&](double t) { return 0.4 * f.bp(o.saw(180 * rc.pitch * (1 + 0.2 * t / len)), 1200, 2) * hold(t, len, 0.02, 0.04) + 0.02 * r.white(); });
  }
  const int n = std::clamp(int(len / 0.12), 1, 6);
  const bool off = rc.style == "off";
  for (int k = 0; k < n; ++k) {
    Osc o;
    const double f = 1000 * rc.pitch * std::pow(2.0, (off ? -k : k) * 4 / 12.0);
    const double d = len / n * 0.8;
    OnePole soft;
    add_at(out, k * len / n, wave(d, [&](double t) { return 0.5 * soft.lp(o.square(f), 3500) * hold(t, d, 0.003, 0.01); }));
  }
  return out;
}

Buf toggle(const Recipe& rc, double len, Rng& r) {  // light switches, candles, lighters
  Buf out(frames(len), 0.0);
  add_at(out, 0, strike(std::min(len, 0.06), 1500 * rc.pitch, {1, 2.2}, 0.006, r, 0.9));
  add_at(out, 0.025, strike(std::min(len, 0.06), 900 * rc.pitch, {1, 2.7}, 0.01, r, 0.5), 0.6);
  return out;
}

Buf boing(const Recipe& rc, double len, Rng& r) {  // bounces and jumps: a springy glide
  Osc o;
  const double f = 300 * rc.pitch;
  const bool down = rc.style == "down";
  (void)r;
  return wave(len, [&](double t) {
    const double x = t / len;
    const double g = down ? std::pow(2.0, -1.5 * x) : std::pow(2.0, 1.5 * x);
    return 0.6 * o.sine(f * g * (1 + 0.04 * std::sin(2 * kPi * 18 * t))) * attack_decay(t, 0.005, len * 0.5);
  });
}

Buf pluck_tone(const Recipe& rc, double len, Rng& r) {  // a plucked string, a kalimba-like touch
  (void)r;
  Buf out(frames(len), 0.0);
  const int chord[] = {0, 4, 7, 12};
  const int n = rc.style == "chord" ? 4 : 1;
  for (int k = 0; k < n; ++k) add_at(out, k * 0.03, pluck(330 * rc.pitch * std::pow(2.0, chord[k] / 12.0), len - k * 0.03, 0.996, rc.seed + unsigned(k)), 0.5);
  return out;
}

// A scene's background: a bed of filtered noise with things that happen in it now and then.
Buf ambience(const Recipe& rc, double len, Rng& r) {
  const std::string& st = rc.style;
  Buf out(frames(len), 0.0);
  OnePole slow, lp, lp2;
  Svf band;
  double lo = 300, q = 0.7, gain = 0.3;
  if (st == "sea" || st == "river" || st == "waterfall" || st == "pool" || st == "rain") {
    lo = st == "sea" ? 500 : st == "waterfall" ? 1400 : st == "rain" ? 3500 : 1000;
    gain = 0.8;
  } else if (st == "fire") {
    lo = 350;
    gain = 0.35;
  } else if (st == "wind" || st == "desert") {
    lo = 500;
    q = 3;
    gain = 0.6;
  } else if (st == "city") {
    lo = 200;
    gain = 0.5;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kRate;
    double swell = 1;
    if (st == "sea") swell = 0.5 + 0.5 * std::sin(2 * kPi * t / (len / std::max(1.0, std::round(len / 5.5))));
    else swell = 0.8 + 0.6 * slow.lp(r.white(), 0.8);
    const double f = st == "wind" || st == "desert" ? lo * (1 + 0.5 * swell) : lo;
    out[i] = gain * swell * band.bp(lp2.lp(lp.lp(r.white(), 8000), 8000), f, q);
  }
  // Occasional events by place.
  auto sprinkle = [&](double every, const std::function<Buf()>& make, double g) {
    for (double at = r.range(0, every); at < len - 0.3; at += r.range(every * 0.5, every * 1.5)) add_at(out, at, make(), g);
  };
  Recipe sub = rc;
  sub.loop = false;
  if (st == "fire") sprinkle(0.12, [&] { return crack(sub, 0.05, r); }, 0.5);
  if (st == "country" || st == "garden") sprinkle(1.5, [&] { return bird(sub, r.range(0.4, 0.9), r); }, 0.25);
  if (st == "night") {
    Osc cr;
    for (std::size_t i = 0; i < out.size(); ++i) {  // crickets
      const double t = double(i) / kRate;
      out[i] += 0.06 * cr.sine(4300) * (std::fmod(t, 0.9) < 0.25 ? std::pow(0.5 + 0.5 * std::sin(2 * kPi * 30 * t), 2) : 0);
    }
  }
  if (st == "kitchen") sprinkle(1.8, [&] { return strike(0.4, r.range(1500, 2600), {1, 2.7}, 0.08, r, 0.3); }, 0.1);
  if (st == "hospital" || st == "room") sprinkle(2.5, [&] { Recipe b = sub; b.pitch = 1.2; return beep(b, 0.12, r); }, 0.05);
  if (st == "city") sprinkle(2.0, [&] { Recipe e = sub; e.style = "motor"; e.pitch = r.range(0.6, 1.0); return engine(e, r.range(0.8, 1.5), r); }, 0.3);
  if (st == "pool" || st == "shampoo") sprinkle(0.3, [&] { return drip(sub, 0.12, r); }, 0.15);
  if (st == "sauna") sprinkle(3.0, [&] { Recipe h = sub; h.style = "steam"; return hiss(h, 1.0, r); }, 0.3);
  if (st == "disco") {  // a muffled beat through the wall
    for (double at = 0; at < len - 0.3; at += 0.49) add_at(out, at, thud(0.3, 60, r, 0.1), 0.5);
  }
  if (st == "rain") sprinkle(0.05, [&] { return drip(sub, 0.06, r); }, 0.1);
  return out;
}

Buf thud_family(const Recipe& rc, double len, Rng& r) { return thud(len, 95 * rc.pitch, r, 0.6); }

}  // namespace

const std::map<std::string, Family>& effect_families() {
  static const std::map<std::string, Family> m = mono_families({
      {"click", click, {"", "double"}}, {"button", button, {"", "down"}}, {"pop", pop}, {"bubbles", bubbles, {"", "boil"}},
      {"whoosh", whoosh}, {"pour", pour}, {"splash", splash}, {"drip", drip, {"", "many"}}, {"flush", flush},
      {"hiss", hiss, {"", "sand", "steam", "spray", "shower"}}, {"door", door, {"open", "close"}},
      {"drawer", slide_knock, {"open", "close"}}, {"step", step},
      {"chime", chime, {"", "coin", "fanfare", "stars", "medal", "score", "success"}}, {"sparkle", sparkle},
      {"engine", engine, {"idle", "full", "up", "down", "pass", "plane", "train", "motor", "motor_up"}},
      {"bird", bird, {"chirp", "hoot", "coo", "caw", "gull"}}, {"buzz", buzz}, {"hit", hit},
      {"jingle", jingle, {"win", "lose", "miss"}}, {"glass", glass, {"", "break"}}, {"crack", crack}, {"explosion", explosion},
      {"tick", tick}, {"ring", ring, {"", "doorbell"}}, {"gong", gong}, {"rub", rub}, {"paper", paper}, {"magic", magic},
      {"beep", beep, {"", "servo", "off"}}, {"toggle", toggle}, {"boing", boing, {"", "down"}}, {"pluck", pluck_tone, {"", "chord"}},
      {"ambience", ambience, {"sea", "river", "waterfall", "pool", "rain", "fire", "wind", "desert", "city", "country", "garden",
                              "night", "kitchen", "hospital", "room", "shampoo", "sauna", "disco"}},
      {"thud", thud_family}
  });
  return m;
}

}  // namespace sound_gen
