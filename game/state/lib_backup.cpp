/*
 * Exports the game state and its side files as one JSON document, imports such a document, and
 * resets or restarts the game. Export and import share the list from backup_files(), whose names
 * are also the document's keys. An import stores the game state before it touches the side files,
 * so a failed store can still be rolled back. A reset moves the old files away, writes a new
 * session and state, and then passes through a temporary scene that initializes the state again
 * before it returns to a normal one.
 */
#include "game/state/lib_backup.hpp"
#include "engine/core/json_file.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"

namespace game::lib_backup {
namespace {

constexpr const char* kSessionFile = "session.dat";
// The reset waits this long (250 ms a try) for the new HUD before it gives up the dialog.
constexpr int kStartupDialogTries = 240;

double now() { return lib_stats::now(); }

void debug(const std::string& prefix, const std::string& line) {
  if (game::globals().zerilo_settings.value("debug", false) != true) return;
  engine::log::always(prefix + " (" + game::utils::number_text(now()) + ")", line);
}

// The document named by the params: {filename} or {data, encoded}. None when nothing loaded.
std::optional<Json> load_source(const Json& params, bool& had_source) {
  // Separates "no source was named" from "a source was named but could not be read"; get_info()
  // answers these two cases differently.
  had_source = false;
  if (!params.is_object()) return std::nullopt;
  // A filename wins over data when the params hold both.
  if (auto f = params.find("filename"); f != params.end() && f->is_string()) {
    had_source = true;
    // A file of the wrong shape is kept aside like one that does not parse.
    auto d = game::utils::load_document(f->get<std::string>());
    if (d.status != game::utils::Document::ok) return std::nullopt;
    return std::move(d.value);
  }
  auto d = params.find("data");
  if (d == params.end() || d->is_null()) return std::nullopt;
  had_source = true;
  if (params.value("encoded", false) == true && d->is_string()) {
    // Text that does not parse becomes a discarded value here, so that the next line can turn it
    // into an empty result.
    Json doc = engine::native::parse_json(d->get<std::string>()).value_or(Json(Json::value_t::discarded));
    if (doc.is_discarded()) return std::nullopt;
    return doc;
  }
  return *d;
}

// Moves a stored time by d seconds: a number, or a record's field t.
void shift_time(Json& game, const char* key, double d) {
  // Missing keys are not created, and values of other types stay as they are.
  auto it = game.find(key);
  if (it == game.end()) return;
  if (it->is_number()) *it = it->get<double>() + d;
  else if (it->is_object() && it->contains("t") && (*it)["t"].is_number()) (*it)["t"] = (*it)["t"].get<double>() + d;
}

// A pass-through scene: create() tears down the HUD and initializes the state again, show() leaves
// for the remembered scene, and hide() removes this one.
class SceneRestart : public engine::scene::Scene {
 public:
  void create(const engine::scene::SceneEvent&) override {
    back_to_ = manager()->current_name();
    // Without this fallback a restart begun from the restart scene itself would lead back to
    // itself.
    if (back_to_.empty() || back_to_ == "scene_restart") back_to_ = "home_livingroom";
    debug("SCENE_RESTART", "restart, back to " + back_to_);
    if (auto& f = game::hud_hooks::hooks().destroy) f();
    lib_stats::state().initialized = false;
    lib_stats::init();
    if (auto& f = service_hooks().get_achievements) f();
  }
  void show(const engine::scene::SceneEvent& e) override {
    // Leaves only in the did phase, so the scene change is requested once per showing.
    if (e.phase != engine::scene::Phase::did) return;
    const game::Globals& g = game::globals();
    manager()->goto_scene(back_to_, engine::scene::GotoOptions{g.effect_next, g.effect_time, {}});
  }
  void hide(const engine::scene::SceneEvent& e) override {
    if (e.phase == engine::scene::Phase::did) manager()->remove_scene("scene_restart");
  }

 private:
  std::string back_to_;
};

}  // namespace

const std::vector<std::string>& backup_files() {
  static const std::vector<std::string> files = {"breadcrumbs.json",     "lib_challenge_data.json", "lib_challenge_used.json",
                                                 "lib_stats_owned.json", kSessionFile,              "scores.dat",
                                                 "selfie.json"};
  return files;
}

std::string c_date(double seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  // strftime gives 0 when the text does not fit the buffer, whose contents are then undefined, so
  // an empty string is returned instead.
  return std::strftime(buf, sizeof buf, "%c", &tm) ? std::string(buf) : std::string();
}

// Builds the document from the state in memory and the side files. The metadata's timestamp is
// what import_data() later uses to shift stored times, and the level falls back to 1 when it is
// not a number.
Json export_data(const Json& params) {
  const double t = now();
  const Json* level = lib_stats::get_stats_data("level", true);
  Json meta{{"time", c_date(t)}, {"timestamp", (long long)t}, {"level", level && level->is_number() ? *level : Json(1)}};
  if (params.is_object() && params.contains("info")) meta["info"] = params["info"];
  Json doc{{"metadata", meta}, {"stats", lib_stats::state().data}};
  for (const std::string& f : backup_files()) {
    // The owned items as the store holds them: their file is only the published copy.
    if (f == "lib_stats_owned.json" && lib_stats::state().owned_items.is_object()) {
      doc[f] = lib_stats::state().owned_items;
      continue;
    }
    // Empty scores in memory do not count, so the file is still tried in that case.
    if (f == "scores.dat" && lib_stats::state().best_scores.is_object() && !lib_stats::state().best_scores.empty()) {
      doc[f] = lib_stats::state().best_scores;
      continue;
    }
    // A file that is absent or cannot be loaded gets no key. This matters on import, where a
    // missing key makes a complete import delete the local file of that name, the session file
    // excepted.
    if (!game::utils::fileExists(f)) continue;
    if (auto v = game::utils::loadTable(f)) doc[f] = std::move(*v);
  }
  if (params.is_object()) {
    if (auto f = params.find("filename"); f != params.end() && f->is_string()) game::utils::saveTable(doc, *f);
    // Only the returned value becomes text; a file written above holds the plain document.
    // import_data() takes this text back as data with encoded set.
    if (params.value("encoded", false) == true) return Json(doc.dump());
  }
  return doc;
}

// Checks everything that can refuse the document before changing anything, then swaps the game
// state, stores it, and writes the side files last.
bool import_data(const Json& params) {
  bool had_source = false;
  auto loaded = load_source(params, had_source);
  if (!loaded || !loaded->is_object()) {
    debug("LIB_BACKUP", had_source ? "import: the document could not be read" : "import: no source");
    return false;
  }
  Json& doc = *loaded;
  if (!doc.contains("stats") || !lib_stats::is_valid_document(doc["stats"])) {
    engine::log::always("LIB_BACKUP", "import: the document holds no valid game state; nothing was changed");
    return false;
  }
  lib_stats::State& s = lib_stats::state();
  if (s.load_pending) {
    // The stored game has not been read yet (a locked database): nothing may replace it.
    engine::log::always("LIB_BACKUP", "import: the stored game cannot be reached yet; nothing was changed");
    return false;
  }
  // Remembered for the rollback below, which is the only path here that turns updating on again.
  const bool was_updating = s.is_updating;
  lib_stats::start_updating(false);
  // Kept until the store has succeeded, so that a failed save can put the old game back.
  Json old = std::move(s.data);
  s.data = std::move(doc["stats"]);
  const double t = now();
  lib_stats::set_game_data("stats_update_timer", t, true);

  const bool debug_email = !game::globals().zerilo_settings.value("export_debug_data_email", Json()).is_null();
  const Json* meta = doc.contains("metadata") && doc["metadata"].is_object() ? &doc["metadata"] : nullptr;
  const Json* stamp = meta && meta->contains("timestamp") ? &(*meta)["timestamp"] : nullptr;
  // A document without a timestamp keeps its times as they are.
  const double d = (!debug_email && stamp && stamp->is_number()) ? t - stamp->get<double>() : 0;
  Json& game = s.data["game"];
  for (const char* k : {"last_shower", "cow_sleep", "last_visit_bedroom", "last_visit_kitchen", "last_visit_bathroom",
                        "last_visit_livingroom", "hidden_item_time"})
    shift_time(game, k, d);

  // Must come before the side files are written: up to here only memory has been replaced, and the
  // rollback does not cover files.
  lib_stats::save();
  if (s.save_failing) {
    engine::log::always("LIB_BACKUP", "import: the game state could not be stored; the old game stays");
    s.data = std::move(old);
    if (was_updating) lib_stats::start_updating(true);
    return false;
  }

  // From here on the new game state stays. A false result now means that some side file could not
  // be written, not that the import was undone.
  bool ok = true;
  std::vector<std::string> to_delete;
  for (const std::string& f : backup_files()) {
    const bool has = doc.contains(f);
    // The session is adjusted rather than replaced: it keeps its local fields, gets a new
    // welcome_time and loses its completed achievements. The document's own session fields are
    // copied over it only when the debug email setting is present, and may then overwrite
    // welcome_time too.
    if (f == kSessionFile) {
      if (!has) continue;
      Json& session = game::globals().session;
      if (!session.is_object()) session = Json::object();
      session["welcome_time"] = t;
      session.erase("achievements_completed");
      game::utils::saveSession();
      if (debug_email && doc[f].is_object()) {
        for (auto& [k, v] : doc[f].items()) session[k] = v;
        game::utils::saveSession();
      }
      continue;
    }
    if (has) {
      if (!game::utils::saveTable(doc[f], f)) {
        engine::log::always("LIB_BACKUP", "import: cannot write " + f);
        ok = false;
      }
    } else if (game::utils::fileExists(f)) {
      // Only noted for now, because a later file in the list may still fail to be written, and
      // then nothing is deleted.
      to_delete.push_back(f);
    }
  }
  if (ok) {
    // Only a complete import removes the local files the document does not carry.
    for (const std::string& f : to_delete) {
      std::error_code ec;
      std::filesystem::remove(game::utils::path_for(f), ec);
      debug("LIB_BACKUP", "import: deleted " + f + (ec ? " failed: " + ec.message() : ""));
    }
  }
  // Memory still holds the old items and scores, and export_data() prefers memory to the files, so
  // both are loaded again.
  lib_stats::load_owned_items();
  lib_stats::load_best_scores();
  return ok;
}

// Has three kinds of answer: false when no source was named, null when it could not be read or has
// no metadata, and otherwise the metadata itself.
Json get_info(const Json& params) {
  bool had_source = false;
  auto loaded = load_source(params, had_source);
  if (!had_source) return false;
  if (!loaded || !loaded->is_object()) return Json();
  auto it = loaded->find("metadata");
  if (it == loaded->end() || it->is_null()) return Json();
  return *it;
}

// Walks both trees together. Local values win, and the cloud can only fill in "unlocked" and
// "owned". With local {"hat": {"owned": false, "count": 2}} and cloud {"hat": {"owned": true,
// "count": 5}, "bed": {"owned": true, "count": 1}}, the hat becomes owned and keeps count 2, while
// the bed is added with "owned" alone.
Json merge_owned_items(Json local, const Json& cloud, const std::string& key) {
  if (local.is_object() && cloud.is_object()) {
    for (auto& [k, v] : cloud.items()) {
      // An item known only to the cloud needs an empty object to descend into; as null it would
      // end in the last return and be dropped.
      if (!local.contains(k) && v.is_object()) local[k] = Json::object();
      local[k] = merge_owned_items(local.contains(k) ? std::move(local[k]) : Json(), v, k);
      // Null marks a cloud field that was not taken over, such as the bed's count, so the key
      // created for it is removed.
      if (local[k].is_null()) local.erase(k);
    }
    return local;
  }
  if (key == "unlocked" || key == "owned") {
    // Only null and false count as unset; a local 0 or empty string is kept.
    const bool local_set = !local.is_null() && !(local.is_boolean() && !local.get<bool>());
    return local_set ? local : cloud;
  }
  return local;
}

std::vector<std::string> game_files() {
  // The -wal and -shm files belong to the SQLite database and have to move with it, since the -wal
  // file can hold committed changes that the main file lacks.
  std::vector<std::string> names = {game::state_db::kFileName, "tolvy.db-wal", "tolvy.db-shm", "lib_stats_rented.json",
                                    "app_state.json", "options.data", "data.txt", "cache_ads.json",
                                    "crosspromo_icon.json", "firebase_remote_config.json"};
  for (const std::string& f : backup_files()) names.push_back(f);
  const std::string session = game::utils::text_field(game::globals().zerilo_settings, "session_data_file");
  if (!session.empty()) names.push_back(session);
  // The session file from the settings may already be in the list. Sorting brings equal names
  // together, which unique() needs to drop them.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::filesystem::path set_aside_game_files(const std::function<void(const std::string&, const std::string&)>& report) {
  namespace fs = std::filesystem;
  // The connection has to be closed before its files are renamed, or it would go on using the
  // moved ones.
  lib_stats::close_database();
  // One dated folder per new game, so that a new game can be undone by hand.
  char stamp[32];
  const std::time_t t = std::time_t(now());
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
  fs::path folder = game::globals().documents_dir / "replaced" / stamp;
  std::error_code ec;
  // Two resets within one second would share a stamp, so the second folder gets the suffix _2, the
  // next _3, and so on.
  for (int n = 2; fs::exists(folder, ec) && n < 1000; ++n)
    folder = game::globals().documents_dir / "replaced" / (std::string(stamp) + "_" + std::to_string(n));
  bool made = false;
  for (const std::string& name : game_files()) {
    const fs::path p = game::utils::path_for(name);
    if (p.empty() || !fs::is_regular_file(fs::symlink_status(p, ec))) continue;  // never a folder or a link
    // The folder is made at the first file that is really there. With nothing to move, no empty
    // folder is left behind and the result is an empty path.
    if (!made) {
      fs::create_directories(folder, ec);
      if (ec) {
        if (report) report(name, "cannot make " + folder.string() + ": " + ec.message());
        // Nothing has been moved at this point, so giving up leaves the game files where they
        // were.
        return {};
      }
      made = true;
    }
    std::error_code mv;
    fs::rename(p, folder / name, mv);
    // An empty reason means success. A failed move is reported and the remaining files are still
    // tried.
    if (report) report(name, mv ? mv.message() : std::string());
  }
  return made ? folder : fs::path();
}

void register_scene_restart(engine::scene::SceneManager& scenes) {
  scenes.register_scene("scene_restart", [] { return std::make_shared<SceneRestart>(); });
}

void restart_game() {
  auto* sm = game::globals().composer;
  if (!sm) {
    engine::log::always("LIB_BACKUP", "restart: there is no scene manager");
    return;
  }
  // Registers the scene on demand, so a restart also works when nobody registered it beforehand.
  if (!sm->has_scene("scene_restart")) register_scene_restart(*sm);
  sm->goto_scene("scene_restart");
}

Json reset_session() {
  return Json{{"music", true},        {"sound", true},         {"music_volume", 0.5},
              {"sound_volume", 1},    {"music_index", 1},      {"show_video", true},
              {"notifications", true}, {"gpgs", false},        {"language_index", 1},
              {"first_run", now()}};
}

// The order matters: updating stops first, the old files are moved, and only then are the new
// session and state written. Otherwise the fresh files would be set aside along with the old ones.
void reset_game() {
  game::Globals& g = game::globals();
  lib_stats::start_updating(false);
  set_aside_game_files([](const std::string& name, const std::string& reason) {
    debug("LIB_BACKUP", reason.empty() ? name + " set aside" : name + " could not be set aside: " + reason);
  });
  g.session = reset_session();
  game::utils::saveSession();
  // The first-run marker went with the other files: the next start on a "play" build finds
  // the new database's restore mark and offers the choice between it and a new game.
  if (g.zerilo_settings.value("targetPlatform", "") == "itunes") {
    // Runs once, two seconds later, and records false when no hook is set.
    rt().timers().after(2000, [](const engine::TimerEvent&) {
      auto& connected = service_hooks().icloud_connected;
      game::globals().session["icloud_connected"] = connected ? connected() : false;
      game::utils::saveSession();
    }, 1, "icloud connected");
  }
  lib_stats::State& s = lib_stats::state();
  s.initialized = false;
  lib_stats::init();
  // The fresh row is written before the mark is set in memory; store it now, so the mark is
  // there even when the game ends before the next tick.
  lib_stats::save();
  s.tutorial_mode = true;
  if (auto& f = game::hud_hooks::hooks().destroy) f();
  restart_game();
  if (!s.tutorial_mode) return;
  // Polls until the HUD's hook exists and accepts the dialog, then cancels itself. With 240 tries
  // of 250 ms it gives up after about 60 seconds.
  rt().timers().after(250, [](const engine::TimerEvent& e) {
    auto& show = game::hud_hooks::hooks().show_startup_dialog;
    if (show && show(true)) {
      game::globals().rt->timers().cancel(e.id);
    } else if (e.count >= kStartupDialogTries) {
      engine::log::always("LIB_BACKUP", "reset: no HUD after " + std::to_string(kStartupDialogTries) + " tries; the startup dialog is not shown");
    }
  }, kStartupDialogTries, "startup dialog wait");
}

// Returns a reference into the globals, so hooks assigned through it are the ones the scene and
// the timer above call.
ServiceHooks& service_hooks() { return game::globals().module<ServiceHooks>(); }

}  // namespace game::lib_backup
