/*
 * Decides at startup whether the player must choose between a restored game and a new one, and
 * runs the caller's callback once that is settled. check() goes straight to the callback unless
 * the target platform is "play", the marker file shows a first run and the stored document carries
 * an is_autobackup_mode key. In that case the popup goes up and the callback waits for the choice.
 * The marker is written only after the choice, so a start cut short before then asks again.
 */
#include "game/interface/lib_restore_backup.hpp"

#include <cmath>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"
#include "game/state/lib_stats_defaults.hpp"
#include "engine/display/containers.hpp"

namespace game::lib_restore_backup {
namespace {

using Json = nlohmann::json;
constexpr const char* kMarker = "app_state.json";

double now() { return std::floor(game::globals().rt->device_clock().seconds()); }

void debug(const std::string& line) {
  if (game::globals().zerilo_settings.value("debug", false) != true) return;
  engine::log::always("LIB_RESTORE_BACKUP (" + game::utils::number_text(now()) + ")", line);
}

// The text table of the device's language (the session is not loaded yet).
Json device_table() {
  // The language index counts from 1, and one out of range falls back to the first entry: with 10
  // languages, both 0 and 12 read list[0]. Failures return an empty object, so callers can look up
  // fields without a null check.
  const Json& list = game::languages::list();
  int index = game::languages::get_device_language();
  if (index < 1) index = 1;
  if (!list.is_array() || list.empty()) return Json::object();
  if (index > int(list.size())) index = 1;
  const Json& entry = list[std::size_t(index - 1)];
  if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string()) return Json::object();
  auto t = game::languages::load_table(entry["file"].get<std::string>());
  return t && t->is_object() ? *t : Json::object();
}

void show_popup(std::function<void()> callback, const Json& doc) {
  const Json stats = doc.contains("stats") && doc["stats"].is_object() ? doc["stats"] : Json::object();
  // The popup compares these three figures. If one is absent or null, the game goes on without a
  // question and no marker is written, which keeps the next start a first run.
  for (const char* k : {"level", "coins", "diamonds"})
    if (!stats.contains(k) || stats[k].is_null()) {
      debug("restored game without its figures; checked again at the next start");
      callback();
      return;
    }
  const Json table = device_table();
  State& s = state();
  s.font_name = RestorePopup::text_field(table, "font_name", "OpenSans-Bold.ttf");
  auto summary_of = [](const Json& d) {
    const Json st = d.value("stats", Json::object());
    const Json ch = d.value("character", Json::object());
    return Json{{"level", st.value("level", Json())},
                {"coins", st.value("coins", Json())},
                {"diamonds", st.value("diamonds", Json())},
                {"color", ch.is_object() ? ch.value("color", Json()) : Json()}};
  };
  auto chosen = [callback](bool new_game) {
    if (new_game) {
      debug("START NEW GAME");
      // The game's own files go into one dated folder, so a new game can be undone by hand.
      const auto folder = lib_backup::set_aside_game_files([](const std::string& name, const std::string& reason) {
        debug(reason.empty() ? "WARNING: " + name + " deleted" : "WARNING: " + name + " delete failed: " + reason);
      });
      if (!folder.empty())
        engine::log::always("LIB_RESTORE_BACKUP", "new game: the restored game's files were moved to " + folder.string());
    } else {
      debug("KEEP RESTORED STATE");
    }
    // The marker is written before the callback runs, and the popup stays up until the callback
    // returns. State lets go of the popup before destroy(), while p keeps the object alive through
    // that call.
    game::globals().rt->timers().after(250, [callback](const engine::TimerEvent&) {
      create_first_run_file();
      callback();
      if (auto p = state().popup) {
        state().popup.reset();
        p->destroy();
      }
    }, 1, "restore choice");
  };
  auto popup = std::make_shared<RestorePopup>(table, summary_of(lib_stats_defaults::copy()), summary_of(doc), chosen);
  s.popup = popup;
  // Above everything of the game, below the native services' layer.
  if (auto& stage = game::globals().stage) {
    // Without a "native" child the popup is appended on top. With children game, hud, native, at
    // becomes 2 and native moves up to 3.
    std::size_t at = stage->num_children();
    for (std::size_t i = 0; i < stage->num_children(); ++i)
      if (stage->child(i)->name == "native") at = i;
    stage->insert(at, popup);
  }
  popup->start();
}

}  // namespace

State& state() { return game::globals().module<State>(); }

bool is_first_run() {
  // A marker of the wrong shape is kept aside by the reader, as one that does not parse.
  // One that is there but cannot be read is no sign of a first start: nothing is offered
  // and nothing is written over it.
  auto d = game::utils::load_document(kMarker);
  if (d.status == game::utils::Document::unreadable) return false;
  if (d.status != game::utils::Document::ok) return true;
  const Json* m = &d.value;
  auto it = m->find("first_run");
  // Absent, null or false means a first run. The number of seconds that create_first_run_file()
  // stores is neither, so it ends the first run.
  return it == m->end() || it->is_null() || (it->is_boolean() && !it->get<bool>());
}

void create_first_run_file() {
  const double t = now();
  game::utils::saveTable(Json{{"first_run", (long long)t}, {"date", lib_backup::c_date(t)}}, kMarker);
}

void system(const Json& event) { debug("system event " + game::utils::to_text(event.value("type", Json()))); }

Json read_stored_document() { return game::state_db::read_file(game::utils::path_for(game::state_db::kFileName)); }

void check(std::function<void()> callback) {
  if (!callback) callback = [] {};
  if (game::globals().zerilo_settings.value("targetPlatform", "") != "play" || !is_first_run()) {
    callback();
    return;
  }
  const Json doc = read_stored_document();
  // The key's presence counts, not its value. A document without it is taken as the player's own
  // earlier game, so the marker is written and nothing is asked.
  if (doc.is_object() && doc.contains("is_autobackup_mode")) {
    debug("WARNING: RESTORED GAME");
    show_popup(std::move(callback), doc);
    return;
  }
  debug(doc.is_object() ? "WARNING: UPDATED GAME" : "WARNING: NEW GAME");
  create_first_run_file();
  callback();
}

}  // namespace game::lib_restore_backup
