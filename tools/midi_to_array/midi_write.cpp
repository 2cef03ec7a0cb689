/*
 * Turns lists of timed notes into MIDI files through libsmf, and holds the shipped songs as small
 * tables. The helpers melody and beat expand a table into notes with millisecond times; write_midi
 * then makes one track of each list, splitting every note into on and off events.
 * write_shipped_songs joins the two steps and merges the outcome of its files into one result.
 */
#include "tools/midi_to_array/midi_write.hpp"

#include <smf.h>

#include <algorithm>
#include <string>

namespace midi_to_array {

bool write_midi(const std::filesystem::path& file, const std::vector<std::vector<MidiNote>>& tracks, double track_end_ms) {
  smf_t* smf = smf_new();
  if (!smf) return false;
  for (const auto& notes : tracks) {
    smf_track_t* track = smf_track_new();
    // From here the song owns the track, so a single smf_delete frees both.
    smf_add_track(smf, track);
    struct Ev {
      double ms;
      int order;
      int a, b, c;
    };
    std::vector<Ev> evs;
    for (const MidiNote& n : notes) {
      evs.push_back({n.start_ms, 1, 0x90 | n.channel, n.pitch, n.velocity});
      if (n.length_ms >= 0)
        evs.push_back({n.start_ms + n.length_ms, 0, (n.off_as_zero_velocity ? 0x90 : 0x80) | n.channel, n.pitch, 0});
    }
    // At equal times the offs (order 0) go before the ons (order 1). When a note ends at 500 ms
    // and the same pitch starts again at 500 ms, the reverse order would silence the new note at
    // once.
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& x, const Ev& y) { return x.ms != y.ms ? x.ms < y.ms : x.order < y.order; });
    for (const Ev& e : evs)
      smf_track_add_event_seconds(track, smf_event_new_from_bytes(e.a, e.b, e.c), e.ms / 1000.0);
    if (track_end_ms > 0 && smf_track_add_eot_seconds(track, track_end_ms / 1000.0) != 0) return smf_delete(smf), false;
  }
  const bool ok = smf_save(smf, file.string().c_str()) == 0;
  smf_delete(smf);
  return ok;
}

namespace {
// A melody of (pitch, beats) at the tempo; pitch 0 is a rest.
std::vector<MidiNote> melody(const std::vector<std::pair<int, double>>& tune, double beat_ms) {
  std::vector<MidiNote> out;
  double t = 0;
  for (auto [pitch, beats] : tune) {
    // A note sounds for 90% of its beats: at 450 ms a one-beat note lasts 405 ms, and the 45 ms
    // gap keeps repeated pitches apart.
    if (pitch) out.push_back({t, beats * beat_ms * 0.9, pitch});
    t += beats * beat_ms;
  }
  return out;
}
// Each entry is one step and 0 leaves it empty. With {36, 0, 38, 0} at 450 ms, the 38 of the
// second bar starts at (1 * 4 + 2) * 450 = 2700 ms. Channel 9, counted from 0, is General MIDI's
// percussion channel.
std::vector<MidiNote> beat(const std::vector<int>& pads, int bars, double beat_ms) {
  std::vector<MidiNote> out;
  for (int b = 0; b < bars; ++b)
    for (std::size_t i = 0; i < pads.size(); ++i)
      if (pads[i]) out.push_back({(b * double(pads.size()) + double(i)) * beat_ms, beat_ms * 0.5, pads[i], 9});
  return out;
}
}  // namespace

bool write_shipped_songs(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // Twinkle, twinkle, little star (traditional), with kick and snare.
  const std::vector<std::pair<int, double>> twinkle = {{60, 1}, {60, 1}, {67, 1}, {67, 1}, {69, 1}, {69, 1}, {67, 2},
                                                       {65, 1}, {65, 1}, {64, 1}, {64, 1}, {62, 1}, {62, 1}, {60, 2}};
  // Ode to joy (Beethoven), the piano alone.
  const std::vector<std::pair<int, double>> joy = {{64, 1}, {64, 1}, {65, 1}, {67, 1}, {67, 1}, {65, 1}, {64, 1}, {62, 1},
                                                   {60, 1}, {60, 1}, {62, 1}, {64, 1}, {64, 1.5}, {62, 0.5}, {62, 2}};
  // Frère Jacques (traditional), with the hi-hat.
  const std::vector<std::pair<int, double>> jacques = {{60, 1}, {62, 1}, {64, 1}, {60, 1}, {60, 1}, {62, 1}, {64, 1}, {60, 1},
                                                       {64, 1}, {65, 1}, {67, 2}, {64, 1}, {65, 1}, {67, 2}};
  bool ok = true;
  ok &= write_midi(dir / "twinkle_star.mid", {melody(twinkle, 450), beat({36, 0, 38, 0}, 4, 450)});
  ok &= write_midi(dir / "ode_to_joy.mid", {melody(joy, 420)});
  // The second track's eight empty steps delay its fill to 2400 ms, where the first track's second
  // bar begins.
  ok &= write_midi(dir / "drum_parade.mid", {beat({36, 40, 38, 40, 36, 36, 38, 47}, 2, 300), beat({0, 0, 0, 0, 0, 0, 0, 0, 43, 45, 41, 48}, 1, 300)});
  ok &= write_midi(dir / "frere_jacques.mid", {melody(jacques, 400), beat({40, 40}, 8, 400)});
  return ok;
}

}  // namespace midi_to_array
