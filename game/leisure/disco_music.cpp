/*
 * Plays the disco's music as a four-beat loop with overlay sounds on top, both read from a data
 * table. A repeating timer drives it: each tick stops the last beat sound, moves the count on,
 * begins the next overlay step when the count returns to one, plays the beat and posts "beat" on
 * the bus. Beats and overlays rotate through separate channels, which are reserved for the
 * player's lifetime and share one volume. `start` resets the counters before it arms the timer,
 * and `destroy` must run before the channels can serve other sounds.
 */
#include "game/leisure/disco_music.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/sound/sounds.hpp"

namespace game::disco_music {

using Json = nlohmann::json;

namespace {

// An entry that isn't a string becomes an empty name instead of being dropped, because the score
// refers to sounds by position and a gap would shift the later ones.
std::vector<std::string> names(const Json& list) {
  std::vector<std::string> out;
  if (list.is_array())
    for (const Json& n : list) out.push_back(n.is_string() ? n.get<std::string>() : std::string());
  return out;
}

Score read_score() {
  Score s;
  const Json& t = data_table("data/leisure/disco.json", "HOME_DISCO");
  const Json music = t.is_object() ? t.value("music", Json::object()) : Json::object();
  if (!music.is_object()) return s;
  s.beats = names(music.value("beats", Json::array()));
  s.overlays = names(music.value("overlays", Json::array()));
  const Json steps = music.value("overlay_sequence", Json::array());
  if (steps.is_array())
    for (const Json& step : steps) {
      // A step is one overlay number or a list of them. Anything else leaves an empty row, which
      // still takes its turn as a bar without new overlays.
      std::vector<int> row;
      if (step.is_number_integer()) row.push_back(step.get<int>());
      else if (step.is_array())
        for (const Json& i : step)
          if (i.is_number_integer()) row.push_back(i.get<int>());
      s.steps.push_back(std::move(row));
    }
  if (s.steps.empty()) engine::log::always("DISCO", "the disco's score is missing; the player plays beats only");
  return s;
}

double session_number(const char* key, double fallback) {
  const Json& s = globals().session;
  auto it = s.is_object() ? s.find(key) : s.end();
  return it != s.end() && it->is_number() ? it->get<double>() : fallback;
}

// A missing or non-boolean setting counts as on; only an explicit false switches it off.
bool session_switch(const char* key) {
  const Json& s = globals().session;
  auto it = s.is_object() ? s.find(key) : s.end();
  return it == s.end() || !it->is_boolean() || it->get<bool>();
}

}  // namespace

const Score& score() {
  // The table is read on first use and kept, so later changes to the data aren't picked up while
  // the program runs.
  static const Score s = read_score();
  return s;
}

MusicPlayer::MusicPlayer() : rt_(&rt()) {
  if (auto* st = sounds::state()) audio_ = st->audio;
  if (audio_) {
    // Reserving comes before any playing, so that automatic channel choice leaves these channels
    // to the player.
    for (int ch : beat_channels) audio_->set_reserved(ch, true);
    for (int ch : overlay_channels) audio_->set_reserved(ch, true);
    std::vector<std::string> all = score().beats;
    all.insert(all.end(), score().overlays.begin(), score().overlays.end());
    for (const std::string& n : all) {
      if (n.empty()) continue;
      sounds::load_sound(n);
      loaded_.push_back(n);
    }
  }
  set_volume();
  settings_listener_ = rt_->bus().add("sound_settings", [this](Json& e) {
    if (e.value("mode", std::string()) != "sounds") return;
    set_volume();
    if (e.value("change", std::string()) == "state") start(true);
  });
}

MusicPlayer::~MusicPlayer() { destroy(); }

std::unique_ptr<MusicPlayer> new_music_player() { return std::make_unique<MusicPlayer>(); }

engine::audio::Sound MusicPlayer::sound(const std::string& name) const {
  return audio_ && !name.empty() ? audio_->kept(name) : engine::audio::Sound();
}

// Unless `raw` is set, the volume is scaled by the session's setting, or is zero when sound is
// off: 0.5 with a setting of 0.8 gives 0.4. The result is kept because each new sound is also
// started with it.
void MusicPlayer::set_volume(double volume, bool raw) {
  if (!audio_) return;
  volume_ = raw ? volume : (session_switch("sound") ? volume * session_number("sound_volume", 1) : 0);
  for (int ch : beat_channels) audio_->set_volume(ch, volume_);
  for (int ch : overlay_channels) audio_->set_volume(ch, volume_);
}

void MusicPlayer::start(bool on, std::optional<double> fade) {
  if (destroyed_) return;
  if (on) {
    stop_beat();
    stop_over(std::nullopt);
    set_volume();
    // Both counters start at zero and are raised before use, so the first tick plays beat 1 and
    // overlay step 1.
    beat_id = 0;
    set_over(0);
    start_beat_timer(true);
  } else {
    start_beat_timer(false);
    stop_beat();
    set_over(std::nullopt);
    stop_over(fade);
  }
  is_on = on;
}

void MusicPlayer::start_beat_timer(bool on) {
  // The previous timer is cancelled first, so repeated starts never leave two beats running side
  // by side.
  if (beat_timer) rt_->timers().cancel(beat_timer);
  beat_timer = 0;
  if (!on) return;
  beat_timer = rt_->timers().after(beat_ms, [this](const engine::TimerEvent&) { beat(); }, 0, "disco_beat");
  rt_->timers().own(beat_timer, this);
}

void MusicPlayer::beat() {
  stop_beat();
  beat_id = beat_id >= 4 ? 1 : beat_id + 1;
  // `cnt` is an optional, so this asks whether overlays are enabled, not whether the number is
  // nonzero: the initial 0 passes, and an empty value after a stop doesn't.
  if (beat_id == 1 && cnt) play_over();
  play_beat(true);
  // Posted even when there is no audio or the sound is missing, so listeners keep the rhythm in
  // silence.
  rt_->bus().post("beat");
}

void MusicPlayer::play_beat(bool on) {
  is_playing_beat = on;
  if (!on || !audio_) return;
  const std::size_t at = std::size_t(beat_id - 1);
  if (at >= score().beats.size()) return;
  if (!sound(score().beats[at])) return;
  sounds::play_object_sound(score().beats[at], volume_, 0, nullptr, get_beat_channel());
}

void MusicPlayer::stop_beat() {
  if (!audio_) return;
  for (int ch : beat_channels)
    if (audio_->is_active(ch)) audio_->stop(ch);
}

int MusicPlayer::get_beat_channel() {
  beat_channel_id = beat_channel_id >= 3 ? 1 : beat_channel_id + 1;
  return beat_channels[beat_channel_id - 1];
}

// With six channels and at most three sounds in a step, the sounds of one step never share a
// channel.
int MusicPlayer::get_next_channel() {
  channel_id = channel_id >= 6 ? 1 : channel_id + 1;
  return overlay_channels[channel_id - 1];
}

void MusicPlayer::set_over(std::optional<int> index) { cnt = index; }

void MusicPlayer::play_over() {
  stop_over(std::nullopt);
  const auto& steps = score().steps;
  if (steps.empty() || !cnt) return;
  // Steps count from 1 and wrap: with eight steps, 0 leads to 1 and 8 leads back to 1.
  cnt = *cnt >= int(steps.size()) ? 1 : *cnt + 1;
  const auto& step = steps[std::size_t(*cnt - 1)];
  for (std::size_t k = 0; k < step.size() && k < 3; ++k) {
    const int i = step[k];
    // Numbers outside the overlay list are skipped before a channel is taken, so they don't
    // advance the rotation.
    if (i < 1 || std::size_t(i) > score().overlays.size()) continue;
    const std::string& name = score().overlays[std::size_t(i - 1)];
    if (!sound(name)) continue;
    sounds::play_object_sound(name, volume_, 0, nullptr, get_next_channel());
  }
}

// Without a positive fade the active overlays are cut at once.
void MusicPlayer::stop_over(std::optional<double> fade) {
  if (!audio_) return;
  for (int ch : overlay_channels) {
    if (!audio_->is_active(ch)) continue;
    if (fade && *fade > 0) audio_->fade_out(ch, *fade);
    else audio_->stop(ch);
  }
}

void MusicPlayer::destroy() {
  if (destroyed_) return;
  // Set first, so that the destructor's second call does nothing and `start` is refused from here
  // on.
  destroyed_ = true;
  if (settings_listener_) rt_->bus().remove(settings_listener_);
  settings_listener_ = 0;
  start_beat_timer(false);
  rt_->timers().cancel_owner(this);
  cnt.reset();
  is_on = false;
  if (!audio_) return;
  for (int ch : beat_channels) audio_->stop(ch);
  for (int ch : overlay_channels) audio_->stop(ch);
  // The channels return to full volume, bypassing the session's setting, before they are released,
  // so the next user doesn't inherit this player's level.
  set_volume(1, true);
  for (int ch : beat_channels) audio_->set_reserved(ch, false);
  for (int ch : overlay_channels) audio_->set_reserved(ch, false);
  for (const std::string& n : loaded_) audio_->forget(n);
  loaded_.clear();
}

}  // namespace game::disco_music
