/*
 * Tells a restored game from an updated or new one by two signs: the first-run marker is missing,
 * and the stored document carries the key "is_autobackup_mode". Only both together open the popup;
 * otherwise the marker is written and the start goes on. The caller's callback travels from check
 * through the popup's answer into a timer. Since the session and the store are not loaded yet, the
 * document is read straight from the database and the texts come from the device's language.
 */
#include "game/state/lib_restore_backup.hpp"

#include <cmath>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_system_ui.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"
#include "game/state/lib_stats_defaults.hpp"

namespace game::lib_restore_backup {
namespace {

using Json = nlohmann::json;
constexpr const char* kMarker = "app_state.json";

double now() { return std::floor(game::globals().rt->device_clock().seconds()); }

void debug(const std::string& line) {
  if (game::globals().zerilo_settings.value("debug", false) != true) return;
  engine::log::always("LIB_RESTORE_BACKUP (" + game::utils::number_text(now()) + ")", line);
}

// For a blank string the first erase removes everything, and the second then works on an empty
// string.
std::string trim(std::string s) {
  const char* ws = " \t\r\n";
  s.erase(0, s.find_first_not_of(ws));
  const auto last = s.find_last_not_of(ws);
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

// The text table of the device's language (the session is not loaded yet).
Json device_table() {
  // The language index counts from 1. Anything out of range falls back to the first entry: with 5
  // languages, 0 and 9 both give entry 1.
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

std::string text(const Json& table, const char* key, const std::string& fallback) {
  auto it = table.find(key);
  return it != table.end() && it->is_string() ? trim(it->get<std::string>()) : fallback;
}

std::string figure(const Json& v) { return v.is_null() ? "0" : game::utils::to_text(v); }

// With the fallback label, level 7, 4321 coins and 2 diamonds give "Level 7, 4321 coins, 2
// diamonds". A missing figure shows as 0.
std::string summary(const Json& table, const Json& stats) {
  return text(table, "mng_level", "Level ") + figure(stats.value("level", Json())) + ", " +
         figure(stats.value("coins", Json())) + " coins, " + figure(stats.value("diamonds", Json())) + " diamonds";
}

void show_popup(std::function<void()> callback, const Json& doc) {
  const Json stats = doc.contains("stats") && doc["stats"].is_object() ? doc["stats"] : Json::object();
  for (const char* k : {"level", "coins", "diamonds"})
    if (!stats.contains(k) || stats[k].is_null()) {
      // No marker is written on this path, so is_first_run stays true.
      debug("restored game without its figures; checked again at the next start");
      callback();
      return;
    }
  const Json table = device_table();
  State& s = state();
  s.font_name = text(table, "font_name", "OpenSans-Bold.ttf");
  const Json defaults = lib_stats_defaults::copy();
  const std::string new_label = text(table, "gs_new_game", "NEW GAME");
  const std::string keep_label = text(table, "gs_keep_game", "LOAD GAME");
  engine::native::AlertOptions opts;
  opts.title = text(table, "gs_load_game_want", "");
  opts.text = new_label + ": " + summary(table, defaults.value("stats", Json::object())) + "\n" + keep_label + ": " +
              summary(table, stats);
  // The order gives the answer its meaning: indexes count from 1, so 1 is the new game, and any
  // other answer keeps the restored one.
  opts.buttons = {new_label, keep_label};
  s.alerts = game::lib_system_ui::alerts();
  s.popup = game::lib_system_ui::show_alert(std::move(opts), [callback](const engine::native::AlertAnswer& a) {
    state().popup = 0;
    if (a.index == 1) {
      debug("START NEW GAME");
      const auto folder = lib_backup::set_aside_game_files([](const std::string& name, const std::string& reason) {
        debug(reason.empty() ? "WARNING: " + name + " set aside" : "WARNING: " + name + " could not be set aside: " + reason);
      });
      if (!folder.empty())
        engine::log::always("LIB_RESTORE_BACKUP", "new game: the restored game's files were moved to " + folder.string());
    } else {
      debug("KEEP RESTORED STATE");
    }
    // The marker is itself one of the game's files, so it is written after the move, or it would
    // be set aside too. If the game quits before this timer fires, the next start decides again: a
    // kept game brings the popup back, while a database already moved counts as a new game.
    game::globals().rt->timers().after(250, [callback](const engine::TimerEvent&) {
      create_first_run_file();
      callback();
    }, 1, "restore choice");
  });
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
  // A stored time such as 1700000000 means the first run is over; a missing, null or false value
  // still counts as a first one.
  return it == m->end() || it->is_null() || (it->is_boolean() && !it->get<bool>());
}

void create_first_run_file() {
  const double t = now();
  // The cast stores a whole number, where a double would be written with a decimal point.
  game::utils::saveTable(Json{{"first_run", (long long)t}, {"date", lib_backup::c_date(t)}}, kMarker);
}

void system(const Json& event) { debug("system event " + game::utils::to_text(event.value("type", Json()))); }

Json read_stored_document() { return game::state_db::read_file(game::utils::path_for(game::state_db::kFileName)); }

void check(std::function<void()> callback) {
  // Calling an empty std::function throws, so it is replaced by one that does nothing.
  if (!callback) callback = [] {};
  // On other builds the marker is not even read, as the platform is tested first.
  if (game::globals().zerilo_settings.value("targetPlatform", "") != "play" || !is_first_run()) {
    callback();
    return;
  }
  const Json doc = read_stored_document();
  // The presence of the key decides, whatever its value.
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
