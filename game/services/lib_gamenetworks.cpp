/*
 * Passes sign-in, achievements, events and leaderboard scores to the backend that the settings
 * select, and handles the outcomes. Requests return no result of their own: outcomes arrive as
 * "gameServicesEvent", in the form report() posts, and on_event() updates progress, runs waiting
 * callbacks and forwards saved-game results as "saveLoadGameEvent". Failed operations are gathered
 * in a buffer file and replayed once a sign-in has succeeded. The local achievement count moves
 * only when a result comes back, not when the request is made. load() has to build the facade and
 * choose its backend before requests have any effect.
 */
#include "game/services/lib_gamenetworks.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/services/lib_gpgs_local.hpp"
#include "game/services/lib_gpgs_v3.hpp"
#include "game/services/lib_icloud.hpp"
#include "game/state/lib_stats.hpp"
#include "engine/core/json_file.hpp"

namespace game::lib_gamenetworks {

static engine::log::Logger LOG{"LIB_GAMENETWORKS"};

namespace {
// The facade that the free functions below work on. The pointer owns nothing: the constructor sets
// it, the destructor clears it, and the object belongs to whoever holds the pointer from load().
GameServices*& running() {
  static GameServices* f = nullptr;
  return f;
}
const Json& settings() { return globals().zerilo_settings; }
bool setting_on(const char* key) { return utils::is_true(settings(), key); }
// A debug build's notes on operations that the guards turned away.
void debug_note(const std::string& what) {
  if (setting_on("debug")) LOG(what);
}
// Covers both a null pointer, for a value that was not found, and a value of another type.
double number_or(const Json* v, double fallback) { return v && v->is_number() ? v->get<double>() : fallback; }
// A number, or a text that holds one; none for anything else.
std::optional<double> as_number(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    try {
      std::size_t used = 0;
      const double d = std::stod(v.get<std::string>(), &used);
      // stod() stops at the first character it cannot use, so "12abc" gives 12 with `used` at 2.
      // Comparing with the full length turns such a text away. An empty or out-of-range text
      // throws and ends as no number.
      if (used == v.get<std::string>().size()) return d;
    } catch (...) {
    }
  }
  return std::nullopt;
}
}  // namespace

// Posts one outcome in the shape on_event() reads: `status` as the text "true" or "false", and
// absent when unknown. Texts and numbers travel as they are, and any other value is sent as its
// JSON text. A callback of 0 means nobody waits, so the field is left out. Without a runtime
// nothing is posted.
void report(const std::string& action, std::optional<bool> status, const std::optional<std::string>& real_name,
            const Json& value, int callback) {
  Json e{{"action", action}};
  if (status) e["status"] = *status ? "true" : "false";
  if (real_name) e["real_name"] = *real_name;
  if (!value.is_null()) e["value"] = value.is_string() || value.is_number() ? value : Json(value.dump());
  if (callback) e["callback"] = callback;
  if (auto* rt = globals().rt) rt->bus().post("gameServicesEvent", e);
}

GameServices::GameServices() {
  running() = this;
  if (auto* rt = globals().rt) {
    // The listeners outlive nothing: once the facade is gone they do nothing.
    std::weak_ptr<int> alive = life_;
    // The lambda holds a bare `this`, so the token is checked before it is used; `life_` expires
    // together with the facade.
    listener_ = rt->bus().add("gameServicesEvent", [this, alive](Json& e) {
      if (!alive.expired()) on_event(e);
    });
    // Clears every earlier listener of this event, including one left by a previous facade, so
    // that a saved-game result is handled once.
    rt->bus().remove_all("saveLoadGameEvent");
    save_load_listener_ = rt->bus().add("saveLoadGameEvent", [this, alive](Json& e) {
      if (!alive.expired()) on_save_load(e);
    });
  }
}

GameServices::~GameServices() {
  // A newer facade may already have taken the slot, and destroying the older one must not clear
  // it.
  if (running() == this) running() = nullptr;
}

bool GameServices::gpgs_platform() const { return setting_on("is_gpgs_platform"); }
bool GameServices::itunes() const { return utils::text_field(settings(), "targetPlatform") == "itunes"; }
bool GameServices::local_services() const { return setting_on("local_game_services"); }

// At most one of the two members is filled: `backend_` on the gpgs platform, local or real, and
// `icloud_` on itunes. Elsewhere both stay as they were, which is why the requests below test the
// platform and the pointer first.
void GameServices::choose_backend() {
  if (gpgs_platform()) {
    if (local_services()) backend_ = std::make_unique<lib_gpgs_local::Backend>();
    else backend_ = std::make_unique<lib_gpgs_v3::Backend>();
  } else if (itunes()) {
    icloud_ = lib_icloud::make_backend();
  }
}

// Stores a function under a new number that can travel through an event, where a function cannot.
// An empty function gets 0, the value that means no callback throughout.
int GameServices::keep(std::function<void(bool)> fn) {
  if (!fn) return 0;
  callbacks_[next_callback_] = std::move(fn);
  return next_callback_++;
}

// Hands out the function for an event's number and forgets it, so a second event with the same
// number gets an empty function and the callback runs at most once. The caller must test the
// result before calling it.
std::function<void(bool)> GameServices::take(const Json& e) {
  auto it = e.find("callback");
  if (it == e.end() || !it->is_number_integer()) return nullptr;
  auto found = callbacks_.find(it->get<int>());
  if (found == callbacks_.end()) return nullptr;
  auto fn = std::move(found->second);
  callbacks_.erase(found);
  return fn;
}

// ---- sign-in ----

void GameServices::signin() {
  // `false` and 0 make this the silent sign-in: its result carries no callback, which is how
  // on_event() tells it from one the player asked for.
  if (gpgs_platform() && backend_) backend_->login(false, 0);
}

void GameServices::user_signin(std::function<void(bool)> done) {
  // keep() runs only when there is a backend to answer; otherwise nothing is stored and `done` is
  // not called.
  if (gpgs_platform() && backend_) backend_->login(true, keep(std::move(done)));
}

void GameServices::signout() {
  if (gpgs_platform() && backend_) backend_->logout(false, 0);
}

bool GameServices::is_connected() {
  if (gpgs_platform()) return backend_ && backend_->is_connected();
  if (itunes()) return utils::is_true(globals().session, "icloud_connected") && lib_icloud::state().is_connected;
  return false;
}

// ---- achievements, events, leaderboards ----

const Json* GameServices::achievement(const std::string& key, std::string* id) const {
  // Finds the record by the game's own key and requires an id for the target platform; a record
  // without one counts as absent. The result points into the settings, so it must not be held
  // across a change to them. `id` may be null when only the record is wanted.
  auto t = settings().find("achievements");
  if (t == settings().end() || !t->is_object()) return nullptr;
  auto r = t->find(key);
  if (r == t->end() || !r->is_object()) return nullptr;
  const std::string ident = utils::text_field(*r, utils::text_field(settings(), "targetPlatform"));
  if (ident.empty()) return nullptr;
  if (id) *id = ident;
  return &*r;
}

void GameServices::increment_achievement(const std::string& key, const Json& steps, bool) {
  std::string id;
  const Json* rec = achievement(key, &id);
  if (!rec) return debug_note("no achievement " + key);
  auto n = as_number(steps);
  // Steps may come as a number or as text, and anything below 1 is refused here.
  if (!n || *n < 1) return debug_note("no steps for " + key);
  const double stored = number_or(lib_stats::get_game_data(key, true), 0);
  const double max_steps = number_or(&(*rec)["max_steps"], 1);
  // Progress far beyond the maximum is no longer sent. With `max_steps` at 10 and a factor of 2,
  // for instance, a stored 20 would still go out and 21 would not.
  if (max_steps * ach_max_factor < stored) return;
  if (gpgs_platform() && backend_) backend_->increment_achievement(id, *n, key);
}

void GameServices::unlock_achievement(const std::string& key) {
  std::string id;
  if (!achievement(key, &id)) return debug_note("no achievement " + key);
  if (gpgs_platform() && backend_) backend_->unlock_achievement(id, key);
}

void GameServices::get_achievements() {
  if (gpgs_platform() && backend_) backend_->load_achievements(true);
}

// Records a finished achievement: first in the session list, which is saved, then through the HUD
// hook, which therefore finds the list up to date, and then as the lasting "_completed" mark. It
// does not test that mark itself. Both callers do so first, and without that the key would enter
// the list again.
void GameServices::complete(const std::string& key, const Json& record) {
  auto& session = globals().session;
  if (!session["achievements_completed"].is_array()) session["achievements_completed"] = Json::array();
  session["achievements_completed"].push_back(key);
  utils::saveSession();
  if (auto& f = hud_hooks::hooks().check_show_achievement) f();
  lib_stats::set_game_data(key + "_completed", true, true);
  const std::string id = utils::text_field(record, utils::text_field(settings(), "targetPlatform"));
  if (!id.empty()) utils::logEvent("unlock_achievement", Json{{"achievement_id", {{"value", id}, {"kind", "string"}}}});
}

// Takes over the remote progress, a JSON object from store id to steps. The remote number replaces
// the stored one and is not added to it. Reaching `max_steps` completes the achievement unless it
// is already marked, so fetching the same progress again announces nothing new.
void GameServices::set_local_achievement(const std::string& json_text) {
  if (!gpgs_platform()) return;
  auto t = settings().find("achievements");
  if (t == settings().end() || !t->is_object()) return;
  Json remote = engine::native::parse_json_value(json_text);
  if (!remote.is_object()) {
    LOG.always("the remote achievement progress does not decode; dropped");
    return;
  }
  const std::string store = utils::text_field(settings(), "targetPlatform");
  for (const auto& [key, rec] : t->items()) {
    if (!rec.is_object()) continue;
    const std::string id = utils::text_field(rec, store);
    auto it = remote.find(id);
    if (id.empty() || it == remote.end() || !it->is_number()) continue;
    const double steps = it->get<double>();
    lib_stats::set_game_data(key, steps, true);
    const Json* done = lib_stats::get_game_data(key + "_completed", true);
    if (steps >= number_or(&rec["max_steps"], 1) && !(done && *done == true)) complete(key, rec);
  }
}

void GameServices::show_achievements() {
  if (gpgs_platform() && backend_) backend_->show_achievements();
}

void GameServices::submit_event(const std::string& key, double count) {
  auto t = settings().find("events");
  if (t == settings().end() || !t->is_object()) return debug_note("no events table");
  auto r = t->find(key);
  const std::string id = r != t->end() ? utils::text_field(*r, utils::text_field(settings(), "targetPlatform")) : "";
  if (id.empty()) return debug_note("no event " + key);
  // Written as a negation so that a NaN is turned away along with counts below 1.
  if (!(count >= 1)) return debug_note("no count for " + key);
  if (gpgs_platform() && backend_) backend_->submit_event(id, count, key);
}

namespace {
std::string board_id(const std::string& key) {
  const auto& s = globals().zerilo_settings;
  auto t = s.find("leaderboards");
  if (t == s.end() || !t->is_object()) return {};
  auto r = t->find(key);
  return r != t->end() ? utils::text_field(*r, utils::text_field(s, "targetPlatform")) : "";
}
}  // namespace

// The result tells whether the key has a leaderboard on this platform, not whether a score was
// sent: an unknown key gives false, while a score below 1 is dropped and still gives true.
bool GameServices::submit_score_checked(const std::string& key, double score) {
  const std::string id = board_id(key);
  if (id.empty()) return false;
  if (!(score >= 1)) return true;
  if (gpgs_platform() && backend_) backend_->submit_leaderboard_score(id, score, key);
  return true;
}

void GameServices::show_leaderboard(const std::string& key) {
  const std::string id = board_id(key);
  if (id.empty()) return debug_note("no leaderboard " + key);
  if (gpgs_platform() && backend_) backend_->show_leaderboard(id);
}

// Takes the platform's own id and passes it on unchanged, unlike show_leaderboard(), which looks a
// key up first.
void GameServices::show_leaderboards(const std::string& id) {
  if (!settings().contains("leaderboards")) return;
  if (gpgs_platform() && backend_) backend_->show_leaderboard(id);
}

// ---- the offline buffer ----

void GameServices::read_buffer() {
  // Cleared first, so the file is read once even when it is missing or unreadable. A missing file
  // is normal and leaves the buffer empty without a log line.
  buffer_unread_ = false;
  buffer_ = Json::object();
  const auto path = globals().documents_dir / kBufferFile;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  auto j = engine::native::read_json(path);
  if (!j || !j->is_object()) {
    LOG.always(std::string(kBufferFile) + " does not parse; kept aside, the buffer starts empty");
    // Moved away because the next write_buffer() would otherwise replace it.
    engine::native::move_aside(path);
    return;
  }
  for (const auto& [section, entries] : j->items()) {
    if (!entries.is_object()) continue;
    for (const auto& [key, entry] : entries.items()) {
      // An entry without a text action could not be replayed. Only entries that pass both checks
      // are copied, so later code can rely on `action` being a text and on `value`, if present,
      // being a number.
      if (!entry.is_object() || !entry.contains("action") || !entry["action"].is_string()) continue;
      if (entry.contains("value") && !entry["value"].is_number()) {
        LOG.always(std::string(kBufferFile) + ": " + key + " has a value that is not a number; dropped");
        continue;
      }
      buffer_[section][key] = entry;
    }
  }
}

void GameServices::write_buffer() {
  if (!engine::native::write_json(globals().documents_dir / kBufferFile, buffer_))
    LOG.always(std::string("cannot write ") + kBufferFile);
}

// Keeps one entry per key and merges into it. Increments add up, so 3 and then 2 wait as 5; scores
// keep the best, so 80 and then 50 wait as 80. The action of the latest call replaces the earlier
// one. A value that is no number changes only the action, as with an unlock.
void GameServices::add_to_buffer(const std::string& section, const std::string& key, const std::string& action,
                           const Json& value) {
  if (local_services()) return;
  // Waiting entries must be in memory first, or the write below would replace the file without
  // them.
  if (buffer_unread_) read_buffer();
  Json& entry = buffer_[section][key];
  entry["action"] = action;
  if (auto v = as_number(value)) {
    if (!entry.contains("value") || !entry["value"].is_number()) entry["value"] = 0;
    const double old = entry["value"].get<double>();
    if (action == "increment") entry["value"] = old + *v;
    else if (action == "submit_score" && *v >= old) entry["value"] = *v;
  }
  write_buffer();
}

// Replays from a copy, with the buffer already emptied in memory and on disk. A replay that fails
// comes back through on_event() and add_to_buffer(); clearing afterwards would wipe it out again.
// The empty buffer also keeps a result that arrives during the replay from starting the same
// replay a second time.
void GameServices::flush_local_buffer() {
  if (local_services()) return;
  if (buffer_unread_) read_buffer();
  const Json entries = buffer_;
  buffer_ = Json::object();
  write_buffer();
  for (const char* section : {"achievement", "event", "leaderboard"}) {
    auto s = entries.find(section);
    if (s == entries.end()) continue;
    for (const auto& [key, entry] : s->items()) {
      const std::string action = utils::text_field(entry, "action");
      const bool has_value = entry.contains("value") && entry["value"].is_number();
      const std::string sec = section;
      if (sec == "achievement" && action == "unlock") unlock_achievement(key);
      else if (sec == "achievement" && action == "increment" && has_value) increment_achievement(key, entry["value"], true);
      else if (sec == "event" && action == "increment" && has_value) submit_event(key, entry["value"].get<double>());
      else if (sec == "leaderboard" && action == "submit_score" && has_value) submit_score(key, entry["value"].get<double>());
    }
  }
}

// ---- the result event ----

namespace {
// The open overlay's scene answers a failed sign-in, else the current scene, when it can.
void tell_signin_cancelled() {
  auto* c = globals().composer;
  if (!c) return;
  // The order matters: the overlay is asked first, and the first scene with a handler ends the
  // search, so at most one scene reacts.
  for (engine::scene::Scene* s : {c->overlay(), c->current()}) {
    if (!s) continue;
    if (auto* gs = dynamic_cast<GameScene*>(s); gs && gs->on_signin_cancelled) return gs->on_signin_cancelled();
  }
}
}  // namespace

// The order of the steps matters. Sign-in bookkeeping comes first because the later steps go by
// `initialized`, and the replay follows the results so that it includes what they buffered. Remote
// progress is fetched last, only after a sign-in without a callback and only with an empty buffer,
// because it overwrites local counts while progress still waits to be sent.
void GameServices::on_event(Json& e) {
  const std::string action = utils::text_field(e, "action");
  const std::string status = utils::text_field(e, "status");
  const bool is_signin = action == "signin" || action == "user_signin";
  const bool has_callback = e.contains("callback");
  // 1. sign-in bookkeeping
  if (action == "initialized" && status == "true") {
    // Signs in silently only when the session says the player uses the service. A failed sign-in
    // sets that mark to false below, so the next start does not try again by itself.
    if (utils::is_true(globals().session, "gpgs") && gpgs_platform() && backend_ && !backend_->is_connected()) signin();
  } else if (is_signin && status == "true") {
    initialized = true;
    if (auto cb = take(e)) cb(true);
  } else if (is_signin && status == "false") {
    initialized = false;
    globals().session["gpgs"] = false;
    utils::saveSession();
    tell_signin_cancelled();
    if (auto cb = take(e)) cb(false);
  } else if ((action == "signout" || action == "user_signout") && status == "true") {
    initialized = false;
    if (auto cb = take(e)) cb(false);
  }
  // 2. the buffer is read on the first event
  if (buffer_unread_) read_buffer();
  // 3. results
  const std::string key = utils::text_field(e, "real_name");
  const Json value = e.contains("value") ? e["value"] : Json();
  // Each failed operation also clears `initialized`. Without that, the replay at the end would at
  // once resend the entry just buffered, and a service that keeps failing would keep it going
  // round.
  if (status == "false" && action == "unlock_achievement") {
    initialized = false;
    add_to_buffer("achievement", key, "unlock", nullptr);
  } else if (status == "false" && action == "increment_achievement") {
    initialized = false;
    add_to_buffer("achievement", key, "increment", value);
  } else if (status == "false" && action == "submit_event") {
    initialized = false;
    add_to_buffer("event", key, "increment", value);
  } else if (status == "false" && action == "set_high_score") {
    initialized = false;
    add_to_buffer("leaderboard", key, "submit_score", value);
  } else if (status == "true" && action == "increment_achievement") {
    std::string id;
    if (const Json* rec = achievement(key, &id)) {
      const double max_steps = number_or(&(*rec)["max_steps"], 1);
      const double stored = number_or(lib_stats::get_game_data(key, true), 0);
      const double add = as_number(value).value_or(0);
      // Here the local count moves. A stored 8 plus 5 with a maximum of 10 becomes 10, which is
      // written and completes the achievement. A count already at the maximum is not written
      // again, but a missing completion is still made up for.
      const double nw = std::clamp(stored + add, 0.0, max_steps);
      if (stored < max_steps) lib_stats::set_game_data(key, nw, true);
      const Json* done = lib_stats::get_game_data(key + "_completed", true);
      if (nw >= max_steps && !(done && *done == true)) complete(key, *rec);
    }
  } else if (status == "true" && action == "get_achievements") {
    // For this action `real_name` holds no key but the remote progress as JSON text.
    set_local_achievement(key);
  } else if (action == "save_game" || action == "load_game" || action == "load_silent" ||
             action == "check_load_game") {
    // Starts as a failure; a load turns it to true only when the game state, carried in
    // `real_name`, and its version, in `value`, both came along. After a failed save or load,
    // `real_name` is passed on as `info`.
    Json out{{"status", false}};
    const bool ok = status == "true";
    const bool both = e.contains("real_name") && e.contains("value");
    if (action == "save_game") {
      out["task"] = "save_game";
      out["status"] = ok;
      if (!ok) out["info"] = key;
    } else if (action == "load_game") {
      out["task"] = "load_game";
      if (!ok) out["info"] = key;
      if (ok && both) out.update({{"status", true}, {"game_state", key}, {"game_version", value}});
    } else if (action == "load_silent") {
      out["task"] = "silent";
    } else {
      out["task"] = "check_load_game";
      if (ok && both) out.update({{"status", true}, {"game_state", key}, {"game_version", value}});
    }
    // The number is passed on and not taken here, so the function stays stored until the
    // saved-game side answers it.
    if (has_callback && action != "save_game" && action != "check_load_game") out["callback"] = e["callback"];
    if (auto* rt = globals().rt) rt->bus().post("saveLoadGameEvent", out);
  }
  // 4. replay what waits, once signed in
  if (!buffer_.empty() && initialized) flush_local_buffer();
  // 5. a silent sign-in fetches the remote progress
  if (is_signin && status == "true" && !has_callback && buffer_.empty() && initialized) get_achievements();
}

// ---- load ----

std::shared_ptr<GameServices> load() {
  // The constructor has already registered the listeners, so whatever a backend reports while it
  // is being made is heard. The caller has to keep the returned pointer, since dropping it ends
  // the facade.
  auto f = std::make_shared<GameServices>();
  f->choose_backend();
  LOG("game services loaded");
  return f;
}

// Null before load() and again once the facade is destroyed, so callers have to test it.
GameServices* facade() { return running(); }

// Runs `fn` after `ms` unless the owner behind `alive` has gone by then, which lets `fn` use that
// owner without holding it. Gives 0 when there is no runtime to time it.
engine::TimerId start_later(double ms, std::weak_ptr<int> alive, std::function<void()> fn, const char* name) {
  auto* rt = globals().rt;
  if (!rt) return 0;
  return rt->timers().after(ms, [alive, fn = std::move(fn)](const engine::TimerEvent&) {
    if (!alive.expired()) fn();
  }, 1, name);
}

std::string text_of(const char* key) {
  // A key missing from the current language comes back as the key itself.
  return utils::text_field(globals().curr_lang.value(key, Json::object()), "text", key);
}

void answer_callback(int callback, bool ok) {
  auto* f = running();
  if (!f || !callback) return;
  // The function leaves the store before it runs, so it may register a new callback, and a
  // repeated answer with the same number does nothing.
  if (auto fn = f->take(Json{{"callback", callback}})) fn(ok);
}

void get_achievements() {
  if (auto* f = running()) f->get_achievements();
}

}  // namespace game::lib_gamenetworks
