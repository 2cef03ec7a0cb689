/*
 * Plays the effects, the radio music and the station snippets on the engine's audio channels.
 * load() comes first: it builds the State shared through globals(), restores the switches and
 * volumes from the session and reads the sound table; without a State the playing functions do
 * nothing. Effects, music and snippets all end in start(), which loads a sound on first use, picks
 * the channel and records the play. Channels are reused, so music and snippet are remembered as a
 * channel with a play id, and holds() compares both before either is touched.
 */
#include "game/sound/sounds.hpp"
#include "game/sound/sounds_heard.hpp"

#include "game/state/constants.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::sounds {

int event_channel() { return int(constants::num("event_channel", 32)); }

#ifndef GENERATED_SOUNDS_DIR
#define GENERATED_SOUNDS_DIR ""
#endif

// A sound of the resource folder, or, when it has none, the one the build made under the same name.
static std::string sound_file(const std::string& filename) {
  const auto own = utils::path_for(filename, utils::Base::resource);
  const std::string generated = GENERATED_SOUNDS_DIR;
  // With an error code, exists() answers false on a file system error where it would otherwise
  // throw.
  std::error_code ec;
  if (generated.empty() || own.empty() || std::filesystem::exists(own, ec)) return own.string();
  const auto built = std::filesystem::path(generated) / filename;
  return std::filesystem::exists(built, ec) ? built.string() : own.string();
}

namespace {

using engine::audio::Audio;
using engine::audio::PlayOptions;
using engine::audio::Sound;

const engine::log::Logger k_log{"SOUNDS"};
const char* const k_table_file = "data/sounds_def.json";
const char* const k_button_sound = "button_sound";

void debug(const std::string& message) { utils::debug_print("SOUNDS", message, true); }

// Every play started, for take_started; the engine's one thread writes and reads it.
std::vector<StartedSound> g_started;

// Whether the channel still carries the play that was started on it. If music on channel 3 ended
// and an effect took the channel over, the ids differ and the effect is left alone. An id of 0
// means nothing was started.
bool holds(const State& st, int channel, std::uint64_t play_id) {
  return channel > 0 && play_id != 0 && st.audio->play_id(channel) == play_id;
}

// A channel that is paused stops at once; one that plays fades out.
void let_go(State& st, int channel, std::uint64_t play_id, double fade_ms) {
  if (!holds(st, channel, play_id)) return;
  if (st.audio->is_paused(channel))
    st.audio->stop(channel);
  else
    st.audio->fade_out(channel, fade_ms);
}

void post_settings(const std::string& mode, bool on, double volume, const std::string& change) {
  Globals& g = globals();
  if (!g.rt) return;
  g.rt->bus().post("sound_settings", Json{{"mode", mode}, {"state", on}, {"volume", volume}, {"change", change}});
}

Json& session_record() {
  Globals& g = globals();
  // Indexing a session that is, say, an array by key would throw, so anything but an object is
  // replaced by an empty one.
  if (!g.session.is_object()) g.session = Json::object();
  return g.session;
}

// Writes a switch to the session, saves it and announces the change.
void store_switch(const char* key, const char* mode, bool on, double volume) {
  session_record()[key] = on;
  utils::saveSession();
  post_settings(mode, on, volume, "state");
}

bool session_flag(const Json& s, const char* key, bool fallback) {
  auto it = s.find(key);
  return it != s.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// A stored number is brought into 0 to 1, so 1.7 reads as 1; any other type gives the fallback.
double session_number(const Json& s, const char* key, double fallback) {
  auto it = s.find(key);
  return it != s.end() && it->is_number() ? std::clamp(it->get<double>(), 0.0, 1.0) : fallback;
}

// Stations are numbered from 1 to 8. A stored 0 or 9 falls back to 1, and 2.9 is cut to 2.
int session_index(const Json& s) {
  auto it = s.find("music_index");
  if (it == s.end() || !it->is_number()) return 1;
  double v = it->get<double>();
  return v >= 1 && v <= 8 ? int(v) : 1;
}

// Reads the sound table, the groups and the stations. False when the file is missing or
// malformed; the state is then left with what was read before the fault.
bool read_table(State& st) {
  auto table = utils::loadTable(k_table_file, utils::Base::resource);
  if (!table || !table->is_object()) {
    k_log.always(std::string("cannot read the sound table ") + k_table_file);
    return false;
  }
  Globals& g = globals();
  const std::string ext = g.device.simulator ? ".caf" : utils::get_sfx_suffix();
  try {
    for (const auto& [name, row] : table->at("sounds").items()) {
      SoundRecord rec;
      // A row without a stem uses its own name: "click" with the folder "ui/" becomes
      // "sfx/ui/click" and the suffix.
      rec.filename = "sfx/" + row.value("folder", std::string()) + row.value("stem", name) + ext;
      rec.volume = row.value("volume", 1.0);
      st.sounds_def.emplace(name, std::move(rec));
    }
    for (const auto& [group, members] : table->at("event_sound_groups").items())
      st.event_sound_groups.emplace(group, members.get<std::vector<std::string>>());
    // An entry that is not a string stays as an empty slot, so the stations after it keep their
    // numbers.
    for (const auto& track : table->at("radio_stations"))
      st.radio_stations.push_back(track.is_string() ? std::optional<std::string>(track.get<std::string>())
                                                    : std::nullopt);
    const Json& button = table->at(k_button_sound);
    const std::string file =
        "sfx/" + button.value("folder", std::string()) + button.value("stem", std::string("snd_generic")) + ext;
    // Kept at once under its own key. load_sound() then finds it already there and needs no row
    // for it among the sounds.
    st.audio->keep(k_button_sound, sound_file(file));
  } catch (const Json::exception& e) {
    k_log.always(std::string("the sound table ") + k_table_file + " is malformed: " + e.what());
    return false;
  }
  return true;
}

void missing(const std::string& name) { debug("MISSING SOUND: " + name); }

// The one play sequence: loads the name, takes the channel given or a free one, sets its
// volume and plays. None when the name has no sound; 0 when no channel was free.
std::optional<int> start(State& st, const std::string& name, double volume, PlayOptions po, bool reset_pitch = false) {
  load_sound(name);
  Sound sound = st.audio->kept(name);
  if (!sound) {
    missing(name);
    return std::nullopt;
  }
  const int ch = po.channel ? po.channel : st.audio->find_free_channel();
  if (!ch) {
    debug("no free channel for " + name);
    return 0;
  }
  // Set before the play begins, or the sound would start at whatever volume the channel had last.
  st.audio->set_volume(ch, volume);
  po.channel = ch;
  const int played = st.audio->play(sound, std::move(po));
  if (played) {
    // The list holds the last 512 plays, so it stays bounded when nobody calls take_started().
    constexpr std::size_t k_kept = 512;
    if (g_started.size() >= k_kept) g_started.erase(g_started.begin());
    g_started.push_back({name, played, globals().rt ? globals().rt->time_ms() : 0.0});
  }
  // An earlier sound may have left its pitch on the reused channel.
  if (played && reset_pitch && settings::flag(globals().zerilo_settings, "allow_pitch")) st.audio->set_pitch(played, 1);
  return played;
}

int held(const engine::display::Node& holder, const std::string& key) {
  auto it = holder.props.find(key);
  return it != holder.props.end() && it->is_number() ? it->get<int>() : 0;
}

void keep_channel(engine::display::Node& holder, const std::string& key, int channel) {
  if (channel > 0)
    holder.props[key] = channel;
  else
    holder.props.erase(key);
}

}  // namespace

bool load(std::shared_ptr<engine::audio::Audio> audio) {
  Globals& g = globals();
  if (!audio) {
    if (!g.rt) {
      k_log.always("cannot load the sound player without a runtime");
      return false;
    }
    // The pointer has no owner: the player belongs to the runtime, so releasing the State does not
    // delete it, and the runtime must outlive its use here.
    audio = std::shared_ptr<Audio>(std::shared_ptr<Audio>(), &g.rt->single<Audio>());
  }
  auto st = std::make_shared<State>();
  st->audio = std::move(audio);
  g_started.clear();
  // The two branches make this a copy of the session, kept alive by the reference to the end of
  // the function.
  const Json& s = g.session.is_object() ? g.session : Json::object();
  st->sound = session_flag(s, "sound", true);
  st->music = session_flag(s, "music", true);
  st->sound_volume = session_number(s, "sound_volume", 1);
  st->music_volume = session_number(s, "music_volume", 0.5);
  st->music_index = session_index(s);
  // Installed before the table is read, so after a false answer there is still a State, with the
  // sounds read up to the fault.
  g.sounds = st;
  bool ok = read_table(*st);
  st->audio->set_master_volume(1);
  debug("loaded " + std::to_string(st->sounds_def.size()) + " sound names");
  return ok;
}

State* state() { return globals().sounds.get(); }

// Empties the list as it hands it over, so a play is reported once.
std::vector<StartedSound> take_started() { return std::exchange(g_started, {}); }

const std::unordered_map<std::string, SoundRecord>& sounds_def() {
  static const std::unordered_map<std::string, SoundRecord> none;
  State* st = state();
  return st ? st->sounds_def : none;
}

const SoundRecord* find_def(const std::string& name) {
  State* st = state();
  if (!st) return nullptr;
  auto it = st->sounds_def.find(name);
  return it == st->sounds_def.end() ? nullptr : &it->second;
}

bool is_loaded(const std::string& name) {
  State* st = state();
  return st && bool(st->audio->kept(name));
}

Channels& channels() {
  // Gives callers something to refer to before load(); what they write there does not reach a
  // later State.
  static Channels none;
  State* st = state();
  return st ? st->channels : none;
}

engine::audio::Audio* audio() {
  State* st = state();
  return st ? st->audio.get() : nullptr;
}

void load_sound(const std::string& name) {
  State* st = state();
  if (!st || st->audio->kept(name)) return;
  const SoundRecord* rec = find_def(name);
  if (!rec) return;
  st->audio->keep(name, sound_file(rec->filename));
}

std::optional<std::string> getCurrentStation() {
  State* st = state();
  if (!st) return std::nullopt;
  // The first station has number 1 and index 0. A number past the end of the list gives no
  // station.
  const std::size_t at = std::size_t(st->music_index - 1);
  return at < st->radio_stations.size() ? st->radio_stations[at] : std::nullopt;
}

std::optional<std::string> setNextRadioStation() {
  State* st = state();
  if (!st) return std::nullopt;
  // Wraps after 8 whatever the length of the table, so a step can land on a number without a
  // track, which leaves the music silent.
  st->music_index = st->music_index >= 8 ? 1 : st->music_index + 1;
  session_record()["music_index"] = st->music_index;
  utils::saveSession();
  startRadioMusic(false);
  return getCurrentStation();
}

void startRadioMusic(bool silent) {
  State* st = state();
  if (!st) return;
  const std::optional<std::string> track = getCurrentStation();
  bgMusic(track);
  // With the music off, bgMusic() leaves the new track paused, so the snippet is what the player
  // hears of the station. With the sounds off too there is neither.
  if (!silent && !st->music && st->sound) radioSoundEffect(track, true);
}

void radioSoundEffect(const std::optional<std::string>& name, bool play) {
  State* st = state();
  if (!st) return;
  if (name) load_sound(*name);
  Globals& g = globals();
  // The old timer must go before a new snippet starts: its callback looks at the current snippet
  // and would fade the new one out too early.
  if (st->snippet_timer && g.rt) g.rt->timers().cancel(st->snippet_timer);
  st->snippet_timer = 0;
  let_go(*st, st->channels.radio_sfx, st->snippet_play_id, snippet_cut_ms);
  if (!play || !name) return;
  const SoundRecord* rec = find_def(*name);
  const double volume = rec ? rec->volume : 1;
  PlayOptions po;
  po.fade_in_ms = snippet_fade_in_ms;
  // The table's volume is scaled by the player's: 0.8 at a setting of 0.5 plays at 0.4.
  const std::optional<int> ch = start(*st, *name, volume * st->sound_volume, std::move(po));
  if (!ch) return;
  st->channels.radio_sfx = *ch;
  if (!*ch) return;
  st->snippet_play_id = st->audio->play_id(*ch);
  if (!g.rt) return;
  // The timer must not keep the State alive; if load() has replaced it by then, the callback finds
  // nothing and returns.
  std::weak_ptr<State> weak = g.sounds;
  st->snippet_timer = g.rt->timers().after(snippet_length_ms, [weak](const engine::TimerEvent&) {
    auto s = weak.lock();
    if (!s) return;
    s->snippet_timer = 0;
    if (holds(*s, s->channels.radio_sfx, s->snippet_play_id))
      s->audio->fade_out(s->channels.radio_sfx, snippet_fade_out_ms);
  });
}

// Replaces the music: the old track fades out on its channel while the new one loops on another or
// stays paused. No name just ends the music. The track plays at music_volume alone, without the
// table's volume.
int bgMusic(const std::optional<std::string>& name, double fade_in) {
  State* st = state();
  if (!st) return 0;
  let_go(*st, st->channels.bgMusic, st->music_play_id, music_fade_out_ms);
  // The replaced track is let go, so memory does not grow with every track played; the
  // fading channel keeps its buffer until the fade ends.
  if (!st->music_name.empty() && (!name || *name != st->music_name)) st->audio->forget(st->music_name);
  st->music_name.clear();
  if (!name) return 0;
  PlayOptions po;
  po.loops = -1;
  po.fade_in_ms = fade_in;
  const int ch = start(*st, *name, st->music_volume, std::move(po)).value_or(0);
  if (!ch) return 0;
  st->channels.bgMusic = ch;
  st->music_play_id = st->audio->play_id(ch);
  st->music_name = *name;
  // Started and then paused, so that toggleMusic(true) has a channel to resume.
  if (!st->music) st->audio->pause(ch);
  return ch;
}

int buttonSound() { return play_sound(k_button_sound, 1.0); }

// An explicit volume goes before the table's, and 1 serves when there is neither; the player's
// volume scales the result. With the sounds off, or for a name without a sound, the answer is the
// channel passed in, which is 0 when a free one was asked for.
int play_sound(const std::string& name, std::optional<double> volume, int loops, int channel,
               const PlayExtras& options) {
  State* st = state();
  if (!st || !st->sound) return channel;
  const SoundRecord* rec = find_def(name);
  const double vol = volume ? *volume : rec ? rec->volume : 1;
  PlayOptions po;
  po.channel = channel;
  po.loops = loops;
  if (options.fade_in_ms) po.fade_in_ms = *options.fade_in_ms;
  if (options.on_complete) po.on_end = options.on_complete;
  return start(*st, name, vol * st->sound_volume, std::move(po), true).value_or(channel);
}

// Unlike play_sound() this looks neither at the sound switch nor at the player's volume; the
// volume given is used as it is, so the caller has to account for both.
int play_object_sound(const std::string& name, double volume, int loops,
                      std::function<void(const engine::audio::SoundEnd&)> on_end, int channel) {
  State* st = state();
  if (!st) return 0;
  PlayOptions po;
  po.channel = channel;
  po.loops = loops;
  po.on_end = std::move(on_end);
  return start(*st, name, volume, std::move(po), true).value_or(0);
}

int stop_play_sound(const engine::display::NodePtr& holder, const std::string& name, const std::string& key,
                    double volume) {
  State* st = state();
  if (!st || !holder || name.empty()) return 0;
  if (const int old = held(*holder, key); old > 0) st->audio->fade_out(old, holder_fade_out_ms);
  std::weak_ptr<engine::display::Node> weak = holder;
  PlayExtras extras;
  // The replaced sound may end after the new one has begun. If the old one ran on channel 5 and
  // the key now holds 7, the end of 5 must leave the key alone. The weak pointer keeps the sound
  // from holding the node in memory.
  extras.on_complete = [weak, key](const engine::audio::SoundEnd& end) {
    auto h = weak.lock();
    if (h && held(*h, key) == end.channel) h->props.erase(key);
  };
  const int ch = play_sound(name, volume, 0, 0, extras);
  keep_channel(*holder, key, ch);
  return ch;
}

int play_full_sound(const engine::display::NodePtr& holder, const std::string& name, const std::string& key) {
  State* st = state();
  // While the key is held the running sound is left to finish and the request is dropped with 0.
  if (!st || !holder || name.empty() || held(*holder, key)) return 0;
  std::weak_ptr<engine::display::Node> weak = holder;
  PlayExtras extras;
  // No channel is compared here, as a second sound cannot start under the key before the first has
  // ended. Were the key not erased, this holder could not play under it again.
  extras.on_complete = [weak, key](const engine::audio::SoundEnd&) {
    if (auto h = weak.lock()) h->props.erase(key);
  };
  const int ch = play_sound(name, std::nullopt, 0, 0, extras);
  keep_channel(*holder, key, ch);
  return ch;
}

int play_event_sound(const std::string& group, bool keep, int channel, std::optional<double> volume) {
  State* st = state();
  if (!st) return 0;
  auto it = st->event_sound_groups.find(group);
  if (it == st->event_sound_groups.end() || it->second.empty()) return 0;
  int ch = 0;
  // Without keep, the sounds of events share one channel and cut each other off. With keep, the
  // channel argument is ignored and a free one is taken, so they can overlap.
  if (!keep) {
    ch = channel ? channel : event_channel();
    st->audio->stop(ch);
  }
  const auto& members = it->second;
  Globals& g = globals();
  // The draw runs from 1 to the number of members, hence the subtraction: three members give the
  // indices 0 to 2. Without a runtime the first member is played.
  const std::size_t pick = g.rt ? std::size_t(g.rt->random()((long long)members.size()) - 1) : 0;
  return play_sound(members[pick], volume, 0, ch);
}

bool toggleSound(bool on) {
  State* st = state();
  if (!st) return on;
  // Silences what is playing except the music, which has its own switch. Turning the sounds on
  // again does not restart anything.
  if (!on) stop(1, true);
  st->sound = on;
  store_switch("sound", "sounds", on, st->sound_volume);
  return on;
}

// Pauses and resumes the track in place of stopping it, so it goes on where it was. The play id is
// checked first, since the channel may have passed to another sound.
bool toggleMusic(bool on) {
  State* st = state();
  if (!st) return on;
  const bool ours = holds(*st, st->channels.bgMusic, st->music_play_id);
  if (on) {
    if (ours) st->audio->resume(st->channels.bgMusic);
    st->music = true;
    // Ends the snippet, which stood in for the music while it was off.
    radioSoundEffect(std::nullopt, false);
  } else {
    if (ours) st->audio->pause(st->channels.bgMusic);
    st->music = false;
  }
  store_switch("music", "music", on, st->music_volume);
  return on;
}

void setVolumes(const std::string& kind, double value) {
  State* st = state();
  if (!st) return;
  if (kind == "music") {
    // Music that is playing changes at once. The "sound" volume below is applied when a sound
    // starts, so effects already running keep theirs.
    if (holds(*st, st->channels.bgMusic, st->music_play_id)) st->audio->set_volume(st->channels.bgMusic, value);
    st->music_volume = value;
    session_record()["music_volume"] = value;
    post_settings("music", st->music, value, "volume");
  } else if (kind == "sound") {
    st->sound_volume = value;
    // Goes into the session in memory; unlike the switches, a volume change does not write the
    // session file here.
    session_record()["sound_volume"] = value;
    post_settings("sounds", st->sound, value, "volume");
  }
}

void stop(int from, bool keep_music) {
  State* st = state();
  if (!st) return;
  // A start below 1 is raised to 1, the lowest channel. The music is recognised by its play id, so
  // an effect on its former channel is stopped like the rest.
  for (int c = std::max(1, from); c <= Audio::channel_count; ++c) {
    if (keep_music && holds(*st, c, st->music_play_id)) continue;
    st->audio->stop(c);
  }
}

void destroy() {
  State* st = state();
  if (!st) return;
  Globals& g = globals();
  if (st->snippet_timer && g.rt) g.rt->timers().cancel(st->snippet_timer);
  st->snippet_timer = 0;
  // The channels and ids are cleared before the players stop, so nothing here still claims a
  // channel afterwards. The State itself stays, with its table, switches and volumes.
  st->channels = {};
  st->music_play_id = st->snippet_play_id = 0;
  st->audio->stop_all();
  // The buffers are let go after every channel has stopped, so none is released in the middle of a
  // play.
  st->audio->forget_all();
  st->music_name.clear();
}

}  // namespace game::sounds
