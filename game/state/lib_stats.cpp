/*
 * Keeps the running game in memory as one JSON document (needs, purse, level, character, rooms,
 * times) beside three trees for owned items, rented items and best scores, and stores them in a
 * SQLite-style state database. At start, init() loads and range-checks the document, then the
 * trees, applies the time away, and only then starts the timer and listeners. From there a
 * periodic tick posts the needs' changes on the bus and saves. Accessors work on the player's own
 * document or, during a visit, on the friend's. Changes of items and level-ups run inside a
 * Change, which saves at its outermost commit and puts the earlier state back when that fails.
 */
#include "game/state/lib_stats.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats_internal.hpp"
#include "game/state/state_db.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats_defaults.hpp"
#include "game/state/lib_stats_owned_default.hpp"
#include "game/state/need_rates.hpp"

namespace game::lib_stats {
namespace {

constexpr const char* kDbName = "tolvy.db";
constexpr const char* kOwnedFile = "lib_stats_owned.json";
constexpr const char* kRentedFile = "lib_stats_rented.json";
constexpr const char* kScoresFile = "scores.dat";
const char* const kNeeds[] = {"food", "health", "fun", "sleep"};


std::filesystem::path db_path() { return game::globals().documents_dir / kDbName; }

// These names must hold finite numbers in a loaded document. Diamonds are checked beside them at
// load, but clamp() gives them no range of their own.
bool is_clamped_stat(const std::string& n) {
  return n == "food" || n == "health" || n == "fun" || n == "sleep" || n == "wc" || n == "progress" || n == "coins" ||
         n == "level";
}

// Null and false both mean "no value given". The setters for stats and character data ignore such
// a value, so neither of them can clear a field or store false in it.
bool absent(const Json& v) { return v.is_null() || (v.is_boolean() && !v.get<bool>()); }

// Takes a null pointer, so the result of a chain of member() calls can be passed in directly: a
// missing record, a missing field and a field of another type all give the fallback.
double number_or(const Json* v, double fallback) { return v && v->is_number() ? v->get<double>() : fallback; }

// Times read from files are kept within what 64-bit milliseconds carry, so that no later
// arithmetic on them overflows.
constexpr double kMaxTimeSeconds = 9.2e15;
constexpr double kMaxIndex = 1e9;
// A time that is not finite becomes 0, because std::clamp cannot order NaN.
double clamp_time(double t) { return std::isfinite(t) ? std::clamp(t, -kMaxTimeSeconds, kMaxTimeSeconds) : 0; }

// Counts read from a file (the purse, and a stock of food, potions or ingredients) are kept to
// what the game can show and add to; a stock counts whole items.
constexpr double kMaxCount = 1e6;
double count_in_range(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, kMaxCount) : 0; }
// Rounds down before the range is applied: 3.7 becomes 3, and -0.5 becomes -1 and then 0.
double stock_in_range(double v) { return count_in_range(std::floor(v)); }
constexpr double kMaxLevel = 999;  // what the level badge shows

// Fields of a stored file that hold the wrong type count as absent: they are dropped, with
// one log line for the file.
void say_wrong_types(int n, const char* file) {
  if (n > 0)
    engine::log::always("LIB_STATS", std::to_string(n) + " field(s) of " + file +
                                         " had the wrong type and count as absent");
}

// A whole figure is saved as a whole number (985, not 985.0); needs and rates keep their fractions.
Json figure(double v) {
  // The bound lies just under 2^53 (about 9.007e15), up to which a double holds each whole number
  // exactly, so the cast loses nothing. 72.5 fails the floor test and stays a fraction.
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9.0e15) return Json(std::int64_t(v));
  return Json(v);
}

// The owned and rented trees: quantities are numbers in 0..a million, `owned` and
// `unlocked` are true or false, rent times are numbers; every level is a record.
int check_item_tree(Json& node, int depth = 0) {
  // The root is depth 0, a category 1, a group 2 and an item 3, so an item's own fields are judged
  // in the call at depth 3. Anything nested below depth 4 is left as it stands, which also bounds
  // the recursion on a malformed file.
  if (!node.is_object() || depth > 4) return 0;
  int wrong = 0;
  // There is no step in the loop header, because erase() already answers the next position;
  // stepping again would skip a field.
  for (auto it = node.begin(); it != node.end();) {
    const std::string& k = it.key();
    Json& v = it.value();
    bool drop = false;
    if (k == "qty") {
      drop = !v.is_number() || !std::isfinite(v.get<double>());
      // A number out of range is corrected without being counted as wrong: -4 becomes 0 and 2.5
      // becomes 2. Only fields that are dropped reach the returned count.
      if (!drop) v = figure(stock_in_range(v.get<double>()));
    } else if (k == "owned" || k == "unlocked") {
      drop = !v.is_boolean();
    } else if (k == "start_time" || k == "end_time") {
      drop = !v.is_number();
    } else if (!v.is_object()) {
      // Whatever is not one of the known fields has to be a record, since it is a category, a
      // group or an item. A stray text or number in its place is removed.
      drop = true;
    } else {
      wrong += check_item_tree(v, depth + 1);
    }
    if (drop) {
      ++wrong;
      it = node.erase(it);
    } else {
      ++it;
    }
  }
  // The sum covers the levels below as well, so the caller can log one figure for the whole tree.
  return wrong;
}

// Brings every field of a loaded document into its range before anything uses it. A field of
// the wrong type, or a number JSON cannot hold (`unreadable`: NaN, Infinity, 1e400, decoded as
// null or the largest double), takes a new game's value, or goes when a new game has none; a
// number beyond its range takes the range's edge. One line names the fields so put right.
void clamp_loaded_document(Json& doc, const std::vector<std::string>& unreadable = {}) {
  // A set names a field once, even if two of the passes below touch it, and keeps the log line
  // sorted.
  std::set<std::string> fixed;  // JSON pointers
  std::optional<Json> fresh;
  // Looks up the same pointer in a new game's document. That document is copied at the first bad
  // field only, so a good save never pays for the copy. Since the key may be erased from `parent`,
  // a caller must not be iterating over `parent` at the time.
  auto to_default = [&](Json& parent, const std::string& key, const std::string& pointer) {
    fixed.insert(pointer);
    if (!fresh) fresh = lib_stats_defaults::copy();
    const Json::json_pointer at(pointer);
    if (fresh->contains(at)) parent[key] = (*fresh)[at];
    else parent.erase(key);
  };
  // Expects `v` to be a number already. A value that is in range is neither rewritten nor named in
  // the log.
  auto set = [&](Json& v, double c, const std::string& pointer) {
    if (c == v.get<double>()) return;
    v = figure(c);
    fixed.insert(pointer);
  };
  if (Json* st = doc.contains("stats") ? &doc["stats"] : nullptr; st && st->is_object()) {
    std::vector<std::string> keys;
    // The keys are gathered first because to_default() may erase from the very object being
    // walked, which would break a live iterator.
    for (auto& [k, v] : st->items()) keys.push_back(k);
    for (const std::string& k : keys) {
      Json& v = (*st)[k];
      if (!is_clamped_stat(k) && k != "diamonds") continue;
      if (!v.is_number() || !std::isfinite(v.get<double>())) {
        to_default(*st, k, "/stats/" + k);
        continue;
      }
      double c = clamp(k, v.get<double>());
      // clamp() has already lifted the level to at least 1, so flooring cannot bring it to 0: 0.4
      // loads as 1, 3.9 as 3 and 1500 as 999.
      if (k == "level") c = std::min(std::floor(c), kMaxLevel);
      // A purse never loads below empty, whatever a hand edit wrote.
      if (k == "coins" || k == "diamonds") c = count_in_range(c);
      set(v, c, "/stats/" + k);
    }
  }
  // Each number in this section is treated as a time, whether it is one or not. Values of other
  // types pass untouched, and nothing is erased, so walking the live object is fine here.
  if (Json* game = doc.contains("game") ? &doc["game"] : nullptr; game && game->is_object())
    for (auto& [k, v] : game->items())
      if (v.is_number()) set(v, clamp_time(v.get<double>()), "/game/" + k);
  // Looks and furniture are indices and variant numbers, which readers take as ints.
  auto clamp_index = [&](Json& v, const std::string& pointer) {
    if (v.is_number()) set(v, std::clamp(v.get<double>(), -kMaxIndex, kMaxIndex), pointer);
  };
  // A character field that is not a number is replaced or removed. In the rooms below, by
  // contrast, such a field is left alone.
  if (auto it = doc.find("character"); it != doc.end() && it->is_object()) {
    std::vector<std::string> keys;
    for (auto& [k, v] : it->items()) keys.push_back(k);
    for (const std::string& k : keys) {
      if ((*it)[k].is_number()) clamp_index((*it)[k], "/character/" + k);
      else to_default(*it, k, "/character/" + k);
    }
  }
  if (auto it = doc.find("rooms"); it != doc.end() && it->is_object())
    for (auto& [room, items] : it->items())
      if (items.is_object())
        for (auto& [k, v] : items.items()) clamp_index(v, "/rooms/" + room + "/" + k);
  for (const char* k : {"daily_reward_start_date", "num_of_daily_reward_given"})
    if (auto it = doc.find(k); it != doc.end()) {
      if (it->is_number()) set(*it, clamp_time(it->get<double>()), std::string("/") + k);
      else to_default(doc, k, std::string("/") + k);
    }
  if (auto it = doc.find("daily_reward_subscription_date"); it != doc.end()) {
    if (!it->is_array()) {
      to_default(doc, "daily_reward_subscription_date", "/daily_reward_subscription_date");
    } else {
      // Goes from the last entry to the first, so that an erase does not move the entries still to
      // be looked at. With [t, null, "x"], index 2 goes, then index 1, and the logged places are
      // those of the stored list.
      for (std::size_t i = it->size(); i-- > 0;)
        if (!(*it)[i].is_number()) {
          it->erase(i);
          fixed.insert("/daily_reward_subscription_date/" + std::to_string(i));
        }
    }
  }
  // Numbers JSON cannot hold in fields without a range of their own: a record's take a new
  // game's value (or go), a list's are left empty (null), last to first so that the places of
  // the ones before stay.
  for (auto p = unreadable.rbegin(); p != unreadable.rend(); ++p) {
    const Json::json_pointer at(*p);
    if (at.empty() || !doc.contains(at)) continue;
    const Json& v = doc[at];
    // A value that is no longer null or the largest double was already replaced by one of the
    // passes above, or the entry that stood here was erased, so it is left as it is.
    if (!v.is_null() && !(v.is_number() && std::abs(v.get<double>()) == std::numeric_limits<double>::max())) continue;
    Json& parent = doc[at.parent_pointer()];
    if (parent.is_object()) {
      to_default(parent, at.back(), *p);
    } else {
      // The parent is a list here, so the pointer's last part is an index written as text. Setting
      // null instead of erasing keeps the other entries in their places.
      parent[std::stoul(at.back())] = nullptr;
      fixed.insert(*p);
    }
  }
  if (fixed.empty()) return;
  std::string names;
  // Drops the leading slash; with the replacement below, "/stats/food" is logged as "stats.food".
  for (const std::string& p : fixed) names += (names.empty() ? "" : ", ") + p.substr(1);
  std::replace(names.begin(), names.end(), '/', '.');
  engine::log::always("LIB_STATS", std::to_string(fixed.size()) + " field(s) of " + kDbName +
                                       " had the wrong type or were out of range and load at a new game's value or"
                                       " their range's edge: " + names);
}

// The same for the rented items: their start and end times.
void clamp_rented_times(Json& tree) {
  // Walks category, group and item, and passes over anything that is not a record.
  // set_rented_event() relies on these bounds when it turns an end time into a timer delay.
  if (!tree.is_object()) return;
  for (auto& [cat, groups] : tree.items()) {
    if (!groups.is_object()) continue;
    for (auto& [g, ids] : groups.items()) {
      if (!ids.is_object()) continue;
      for (auto& [i, e] : ids.items()) {
        if (!e.is_object()) continue;
        for (const char* k : {"start_time", "end_time"})
          if (auto it = e.find(k); it != e.end() && it->is_number()) *it = clamp_time(it->get<double>());
      }
    }
  }
}

// The document a routed accessor works on, or nullptr (a visit without a friend's document).
Json* routed_doc(bool own) {
  // `own` decides the document only during a visit; outside one, both values lead to the player's
  // own. Callers have to allow for nullptr, since a friend's document may be absent.
  State& s = state();
  if (s.friend_mode && !own) return s.friend_data.is_object() ? &s.friend_data : nullptr;
  return &s.data;
}

// The pointer leads into the document itself, so writing through it changes the game. It must not
// be kept past an erase of that field or a replacement of the document, such as a load or the
// undoing of a Change.
Json* section(Json* doc, const char* name) {
  if (!doc || !doc->is_object()) return nullptr;
  auto it = doc->find(name);
  return it == doc->end() ? nullptr : &*it;
}

// Passing null through lets lookups be nested: the first level that is missing makes the whole
// chain null, with nothing created on the way, unlike operator[].
Json* member(Json* rec, const std::string& key) {
  if (!rec || !rec->is_object()) return nullptr;
  auto it = rec->find(key);
  return it == rec->end() ? nullptr : &*it;
}

// JSON object keys are text while callers may pass numbers, so 7 and "7" must find the same entry.
// Every lookup and every write of an item by id goes through this one form.
std::string id_text(const Json& id) {
  if (id.is_number_integer()) return std::to_string(id.get<long long>());
  if (id.is_number()) return game::utils::number_text(id.get<double>());
  if (id.is_string()) return id.get<std::string>();
  return id.dump();
}

void log_event(const std::string& name, const Json& params) { game::utils::logEvent(name, params); }

// ---- database ----

namespace fs = std::filesystem;
using game::state_db::Status;

// Keeps an open connection, so it can be called before each use. A failed try leaves the state as
// it was, and the next call tries again.
bool open_db() {
  State& s = state();
  if (s.conn.db) return true;
  auto o = game::state_db::open(db_path(), s.busy_timeout_ms, true);
  if (!o.conn.db) return false;
  s.conn = o.conn;
  return true;
}

void set_tutorial_from_document();

// The defaults in memory, with the stored game left as it is.
void play_defaults_in_memory() {
  State& s = state();
  s.data = lib_stats_defaults::copy();
  set_tutorial_from_document();
  s.data["is_autobackup_mode"] = true;
}

// `read_only` is set on each call, only the log line is held to one. From then on save() refuses
// to write, until a load with reset clears both flags.
void say_read_only_once(const std::string& line) {
  State& s = state();
  s.read_only = true;
  if (s.read_only_logged) return;
  s.read_only_logged = true;
  engine::log::always("LIB_STATS", line);
}

// Reads the stored game; a connection that cannot read is tried again read-only, and as a
// snapshot for a folder where nothing may be created.
game::state_db::Newest read_stored() {
  // The outcome is tried in three steps: the open connection, a read-only one, then a snapshot.
  // Each failed connection is closed before the next is opened. If none can read, the first try's
  // result is returned, so its reason is the one logged. Busy, broken and empty are answers in
  // themselves and end the search.
  State& s = state();
  auto n = game::state_db::read_newest(s.conn.db, is_valid_document);
  if (n.status != Status::unavailable) return n;
  close_database();
  for (bool snapshot : {false, true}) {
    auto o = snapshot ? game::state_db::open_snapshot(db_path()) : game::state_db::open_read_only(db_path(), s.busy_timeout_ms);
    if (!o.conn.db) continue;
    s.conn = o.conn;
    auto again = game::state_db::read_newest(s.conn.db, is_valid_document);
    if (again.status != Status::unavailable) return again;
    close_database();
  }
  return n;
}

void set_tutorial_from_document() {
  State& s = state();
  Json* t = member(section(&s.data, "game"), "tutorial_mode");
  // A missing flag, or one that is not true or false, means the tutorial is on.
  s.tutorial_mode = t && t->is_boolean() ? t->get<bool>() : true;
}

// Only marks the tree; the next successful save() stores it and clears the mark. Any code that
// alters the owned tree has to set it, or the alteration is not included in the save.
void write_owned() { state().owned_dirty = true; }

void write_rented() { state().rented_dirty = true; }

// The published copies of the item trees, written after the database holds them: the files
// older saves and outside readers know. A file that is there but cannot be read is left as it is.
void publish_items(bool owned, bool rented, bool scores) {
  // Does no more than copy: save() calls it once the database write has succeeded, with the trees
  // that went into that write. A file that fails to be read at load stays out through its
  // unwritable flag.
  State& s = state();
  if (owned && s.owned_items.is_object() && !s.owned_unwritable && game::state_db::step("publish owned"))
    game::utils::saveTable(s.owned_items, kOwnedFile);
  if (rented && s.rented_items.is_object() && !s.rented_unwritable && game::state_db::step("publish rented"))
    game::utils::saveTable(s.rented_items, kRentedFile);
  if (scores && s.best_scores.is_object() && !s.scores_unwritable && game::state_db::step("publish scores"))
    game::utils::saveTable(s.best_scores, kScoresFile);
}

// Keeps the finite numbers of a scores record; answers how many entries were dropped.
int check_scores(Json& scores) {
  // The result is an object whatever came in. {"a": 10, "b": "x"} keeps "a" and counts 1; a list
  // in place of the record counts 1 as a whole, and null counts none.
  int dropped = 0;
  Json out = Json::object();
  if (scores.is_object()) {
    for (auto& [k, v] : scores.items()) {
      if (v.is_number() && std::isfinite(v.get<double>())) out[k] = v;
      else ++dropped;
    }
  } else if (!scores.is_null()) {
    ++dropped;
  }
  scores = std::move(out);
  return dropped;
}

// Tells the player once, until a save works again, that the game cannot be saved.
void tell_cannot_save() {
  // save() runs at every tick, so without the flag a lasting failure would put the message up
  // again each time. A successful save lowers it, and a later failure is then told anew.
  State& s = state();
  if (s.save_failure_told) return;
  s.save_failure_told = true;
  const std::string text = game::languages::get_text("intf_cannot_save");
  engine::log::always("LIB_STATS", "the game cannot be saved; the player was told");
  if (!s.osd_show || text.empty()) return;
  s.osd_show(Json{{"text", text},
                  {"x", lib_dimensions::center_x()},
                  {"y", lib_dimensions::center_y()},
                  {"size", 14},
                  {"color", Json::array({0.78, 0.2, 0.16})},
                  {"fadeout_delay", 2500},
                  {"fadeout_time", 500},
                  {"distance", 40}});
}

// Takes the record the database holds under `name` as the tree, stored and writable; false
// when it holds none.
bool take_stored(game::state_db::Items& items, const char* name, Json& tree, bool& unwritable, bool& dirty) {
  // Moves the value out of `items`, so each name can be taken once. The tree is not dirty, as the
  // database is where it came from.
  auto it = items.values.find(name);
  if (it == items.values.end()) return false;
  tree = std::move(it->second);
  unwritable = false;
  dirty = false;
  return true;
}

// The item trees and the best scores stored beside the document, when the database holds
// them; one it does not hold yet (an older save) comes from its file.
void load_item_trees() {
  // Without an open connection `items` stays empty and the three trees come from their files. The
  // file loaders mark what they read as dirty, which carries an older save's trees into the
  // database at the next save. Rent times are clamped before the timer is set from them.
  State& s = state();
  game::state_db::Items items;
  if (s.conn.db) items = game::state_db::read_items(s.conn.db);
  if (take_stored(items, "owned", s.owned_items, s.owned_unwritable, s.owned_dirty))
    say_wrong_types(check_item_tree(s.owned_items), "the owned items");
  else
    load_owned_items();
  if (take_stored(items, "rented", s.rented_items, s.rented_unwritable, s.rented_dirty)) {
    say_wrong_types(check_item_tree(s.rented_items), "the rented items");
    clamp_rented_times(s.rented_items);
    set_rented_event();
  } else {
    load_rented_items();
  }
  if (take_stored(items, "scores", s.best_scores, s.scores_unwritable, s.scores_dirty))
    say_wrong_types(check_scores(s.best_scores), "the best scores");
  else
    load_best_scores();
}

Json empty_owned_tree() {
  return Json{{"furniture", Json::object()}, {"food", Json::object()}, {"wardrobe", Json::object()},
              {"minigames", Json::object()}, {"ingredients", Json::object()}};
}

Json empty_rented_tree() { return Json{{"wardrobe", Json::object()}, {"minigames", Json::object()}}; }

// Makes sure the category (and group) exist; writes the tree when anything was made.
Json& ensure_owned(const std::string& category, const std::string& group = "") {
  // The returned reference leads into the live tree. Creating a missing level replaces a value of
  // the wrong type there, too. A caller that works inside a Change must begin the Change first, so
  // that the kept copy is from before any record was made.
  State& s = state();
  bool made = false;
  if (!s.owned_items.is_object()) {
    s.owned_items = Json::object();
    made = true;
  }
  Json& cat = s.owned_items[category];
  if (!cat.is_object()) {
    cat = Json::object();
    made = true;
  }
  Json* target = &cat;
  if (!group.empty()) {
    Json& g = cat[group];
    if (!g.is_object()) {
      g = Json::object();
      made = true;
    }
    target = &g;
  }
  if (made) write_owned();
  return *target;
}

Json& ensure_rented(const std::string& category, const std::string& group) {
  State& s = state();
  bool made = false;
  if (!s.rented_items.is_object()) {
    s.rented_items = Json::object();
    made = true;
  }
  Json& cat = s.rented_items[category];
  if (!cat.is_object()) {
    cat = Json::object();
    made = true;
  }
  Json& g = cat[group];
  if (!g.is_object()) {
    g = Json::object();
    made = true;
  }
  if (made) write_rented();
  return g;
}

Json* owned_entry(const std::string& category, const std::string& group, const Json& id) {
  State& s = state();
  Json* g = member(member(&s.owned_items, category), group);
  return member(g, id_text(id));
}

// Food and ingredients are stored as category and id, without the group level that furniture and
// wardrobe entries have, hence a lookup apart from owned_entry().
Json* qty_entry(const char* category, const Json& id) {
  State& s = state();
  return member(member(&s.owned_items, category), id_text(id));
}

Json* rented_entry(const std::string& category, const std::string& group, const Json& id) {
  State& s = state();
  return member(member(member(&s.rented_items, category), group), id_text(id));
}

// Answers hours. An empty key, or one whose constant is not a number, falls back to the clothes'
// duration, and to 12 if that is missing as well.
double rent_hours(const std::string& duration_key) {
  if (!duration_key.empty() && constants::get(duration_key).is_number()) return constants::num(duration_key);
  return constants::num("clothes_rent_duration", 12);
}

// Merges the owned items into the cloud copy, when game services are there.
void request_cloud_sync() {
  if (auto& gn = game::globals().gamenetworks) gn->sync_owned_items(false);
}

// Adds `delta`, which may be negative, and answers the resulting stock. With 2 in stock, a delta
// of -5 gives 0, not -3, and the caller is not told that 3 were lacking. A missing entry starts
// from 0 and is created.
double inc_qty(const char* category, const Json& id, double delta, bool no_unlock, bool cloud_sync) {
  // Begun before ensure_owned(), so that undoing also removes a category or entry made below.
  Change change;
  Json& cat = ensure_owned(category);
  Json& e = cat[id_text(id)];
  if (!e.is_object()) e = Json::object();
  // A stock keeps to the range it loads within: none at least, a million at most.
  const double q = count_in_range(number_or(member(&e, "qty"), 0) + delta);
  e["qty"] = figure(q);
  bool was_unlocked = false;
  if (!no_unlock) {
    const Json* u = member(&e, "unlocked");
    // Read before the flag is raised, because the cloud is asked to sync only when this call is
    // what unlocked the item, not at each change of quantity.
    was_unlocked = u && u->is_boolean() && u->get<bool>();
    e["unlocked"] = true;
  }
  write_owned();
  // A failed commit has put the earlier tree back, so `cat` and `e` no longer refer to anything.
  // The stock is looked up afresh and the caller gets the quantity that still holds.
  if (!change.commit()) return number_or(member(qty_entry(category, id), "qty"), 0);
  if (!no_unlock && !was_unlocked && cloud_sync) request_cloud_sync();
  return q;
}

}  // namespace

namespace detail {

// Counts rises only, with no falls set against them: food from 40 to 50 and fun from 60 to 55 give
// 10, not 5. `before` must come from note_needs(), which fills it in the same order.
double own_need_sum_rise(const double before[4]) {
  double rise = 0;
  for (int i = 0; i < 4; ++i) {
    const double after = stat(kNeeds[i], true);
    if (after > before[i]) rise += after - before[i];
  }
  return rise;
}

void note_needs(double out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = stat(kNeeds[i], true);
}

// Beyond the fixed names, a name counts if the routed document already holds it in its stats, so
// the answer can differ between the player's game and a friend's.
bool is_stat_name(const std::string& n, bool own) {
  return is_clamped_stat(n) || n == "diamonds" || get_stats_data(n, own) != nullptr;
}

}  // namespace detail

namespace {
using detail::note_needs;
using detail::own_need_sum_rise;

// The needs' factor for the time since the last tick. A clock that went back (a device
// clock set back after a save made while it was ahead) is no time away: nothing is
// applied, and the stored times start again from now, with one log line.
double away_factor(double t, double last) {
  // Times are in seconds. With the default multiplier, 100 seconds give a factor of 1, so a rate
  // of -0.5 takes half a point; an hour gives 36 and takes 18.
  if (t >= last) return (t - last) * constants::num("time_multiplier", 0.01);
  engine::log::always("LIB_STATS", "the device clock is " + game::utils::number_text(last - t) +
                                       " s behind the last saved tick; no time away is counted");
  // Only stored times that lie ahead of the clock are pulled back to it. The tick's own time is
  // not set here: both callers write it after using the factor, and without that the same line
  // would be logged at each tick.
  if (number_or(get_game_data("applicationSuspend_time", true), t) > t) set_game_data("applicationSuspend_time", t, true);
  if (number_or(get_game_data("last_play_time", true), t) > t) set_game_data("last_play_time", t, true);
  return 0;
}

void on_app_event(engine::AppEvent e) {
  switch (e) {
    case engine::AppEvent::suspend:
      // When the events are forwarded, this listener leaves the suspend and resume handling out,
      // so that the time away is not worked through twice.
      if (!state().app_events_forwarded) fix_offline_stats_onSystemEvent("applicationSuspend");
      set_game_data("last_play_time", now(), true);
      save();
      break;
    case engine::AppEvent::resume:
      if (!state().app_events_forwarded) fix_offline_stats_onSystemEvent("applicationResume");
      break;
    case engine::AppEvent::exit:
      set_game_data("last_play_time", now(), true);
      // The save has to come before the close, since save() opens the database again if it finds
      // none open.
      save();
      start_updating(false);
      close_database();
      break;
    default: break;
  }
}

void on_minigame(Json& e) {
  std::string mode;
  if (e.value("start", false)) {
    mode = e.value("which", "") == "minigame_nightmare" ? "nightmare" : "minigame";
  } else {
    // When a mini-game ends, the rates go back to what the character was doing, read from the
    // stored flag and not from the mode before the game.
    mode = number_or(get_game_data("char_sleeping", true), 0) == 1 ? "sleep" : "default";
  }
  set_update_timer_data(mode);
}

}  // namespace

// ---------------------------------------------------------------------------------------

const std::map<std::string, DiseaseDef>& diseases_def() {
  static const std::map<std::string, DiseaseDef> table = {
      {"belly", {"belly", 1, "sick_belly", "disease_1"}}, {"fleas", {"fleas", 2, "sick_fleas", "disease_2"}},
      {"virus", {"virus", 3, "sick_virus", "disease_3"}}, {"nose", {"nose", 4, "sick_nose", "disease_4"}},
      {"wound", {"wound", 5, "sick_wound", "disease_5"}}, {"leg", {"leg", 6, "sick_leg", "disease_6"}},
  };
  return table;
}

State& state() { return game::globals().module<State>(); }

// Whole seconds, rounded down. Stored times use this unit, while the timers take milliseconds.
double now() { return std::floor(rt().device_clock().seconds()); }

// Handed to the database reader to tell a playable row from a bad one. It looks at the shape only;
// ranges and field types are put right afterwards by clamp_loaded_document(). contains() comes
// first each time because operator[] on a const object requires the key to exist.
bool is_valid_document(const Json& d) {
  if (!d.is_object()) return false;
  for (const char* k : {"game", "stats", "character", "rooms"})
    if (!d.contains(k) || !d[k].is_object()) return false;
  for (const char* r : {"bathroom", "livingroom", "kitchen", "bedroom"})
    if (!d["rooms"].contains(r) || !d["rooms"][r].is_object()) return false;
  return true;
}

// ---- lifecycle and storage ----

void init() {
  // The second and later calls do nothing. load() must come first, since the item trees are read
  // over the connection it leaves open.
  State& s = state();
  if (s.initialized) return;
  load();
  // A null value erases the key, so these two fields never carry over from an earlier run.
  set_game_data("prize_locations", Json(), true);
  set_game_data("hidden_item_time", Json(), true);
  load_item_trees();
  s.disabled_timed_stats.clear();
  // Raised only after the trees are in: the tree loaders save at once when they find it set, which
  // at this point would store a half-loaded state.
  s.initialized = true;
  // The time away is settled before the timer starts. Otherwise the first tick would count the
  // whole absence at the current mode's rates instead of the offline ones.
  fix_offline_stats(constants::text("offline_stats_mode", "sleep"));
  // Tests whether the field exists, not its value. The draw is taken as 1 to 4, so 1 picks
  // "bathroom" and 4 picks "kitchen".
  if (!get_game_data("last_gift_box_room", true)) {
    static const char* rooms[] = {"bathroom", "bedroom", "livingroom", "kitchen"};
    set_game_data("last_gift_box_room", rooms[rt().random()(4) - 1], true);
  }
  start_updating(true);
}

void load(bool reset) {
  // Ends in one of three ways: the stored game is in memory; a new game was started because there
  // was none, it was unusable or a reset was asked for; or the defaults are played while the
  // stored file is left alone, marked by load_pending (locked, to be retried) or read_only (not
  // retried). The item trees are not touched here.
  State& s = state();
  // save() calls load() again while the database stays locked, so the earlier value is kept to log
  // the lock only the first time.
  const bool was_pending = s.load_pending;
  s.load_pending = false;
  std::error_code ec;
  const fs::path path = db_path();
  // exists() follows links and answers false for one whose target is gone. Such a link still
  // counts as there, and so is reported as not being a file instead of having a new database
  // created through it.
  const bool there = fs::exists(path, ec) || fs::is_symlink(fs::symlink_status(path, ec));
  // A reset does not read the stored game and removes nothing: it adds a row of defaults that
  // becomes the current one.
  bool fresh = reset || !there;
  std::vector<std::string> unreadable;  // numbers of the stored game that JSON cannot hold
  if (reset) {
    s.read_only = false;
    s.read_only_logged = false;
  }
  if (!fresh) {
    game::state_db::Newest n;
    if (!fs::is_regular_file(path, ec)) {
      // A folder, a pipe or a device in its place: nothing to read, and nothing is written there.
      n.status = Status::unavailable;
      n.why = "it is not a file";
    } else if (open_db()) {
      n = read_stored();
    } else {
      n.status = Status::unavailable;
      n.why = "it cannot be opened";
    }
    // The connection is closed before the file is moved. If the move fails, the status turns into
    // unavailable, so the switch below takes the path that never writes; if it succeeds, a new
    // database is created in the freed place.
    if (n.status == Status::broken) {
      close_database();
      const fs::path kept = game::state_db::keep_aside(path);
      if (kept.empty()) {
        // Not moved: it stays as it is, and nothing is written over it.
        n.status = Status::unavailable;
        n.why = "it is damaged and could not be kept aside";
      } else {
        engine::log::always("LIB_STATS", "tolvy.db is not a database (" + n.why + "); kept aside as " +
                                             kept.filename().string() + " and a new game was started");
        fresh = true;
      }
    }
    switch (n.status) {
      case Status::ok:
        s.data = std::move(n.doc);
        unreadable = std::move(n.unreadable);
        // Rows were skipped, so the valid game is not the newest row. It is added again on top,
        // and later loads find it without going through the bad ones.
        if (n.skipped > 0) {
          engine::log::always("LIB_STATS", "the newest " + std::to_string(n.skipped) +
                                               " row(s) of tolvy.db hold no valid game; playing row " +
                                               std::to_string(n.row_id));
          // Saves go to a new newest row; the unreadable rows stay as they are.
          if (!s.conn.read_only && !game::state_db::insert_row(s.conn.db, s.data))
            engine::log::always("LIB_STATS", "cannot add a row to tolvy.db; the game is kept in memory");
        }
        if (s.conn.read_only)
          say_read_only_once("tolvy.db can only be read; playing the stored game, which will not be saved this run");
        break;
      case Status::empty:
        // No table, no row, or no row that holds a valid game: a fresh row of defaults is
        // added and becomes current; the bad rows stay.
        s.data = lib_stats_defaults::copy();
        if (n.skipped > 0)
          engine::log::always("LIB_STATS", "no row of tolvy.db holds a valid game (" + std::to_string(n.skipped) +
                                               " tried); a new game was started and the rows are kept");
        if (s.conn.read_only) {
          say_read_only_once("tolvy.db can only be read; the new game will not be saved this run");
        } else if (!game::state_db::insert_row(s.conn.db, s.data)) {
          engine::log::always("LIB_STATS", "cannot add a row to tolvy.db; the game is kept in memory");
        }
        break;
      case Status::broken: break;  // kept aside above: a fresh game follows
      case Status::busy:
        if (!was_pending)
          engine::log::always("LIB_STATS", "tolvy.db is locked; playing from the defaults until it can be read");
        // Returns before the clamping below, as the defaults need none. load_pending makes the
        // next save() read the stored game first, which then replaces what was played on the
        // defaults.
        close_database();
        play_defaults_in_memory();
        s.load_pending = true;
        return;
      case Status::unavailable:
        close_database();
        play_defaults_in_memory();
        say_read_only_once("tolvy.db cannot be used now (" + n.why +
                           "); it is left as it is, the game plays from the defaults and is not saved this run");
        return;
    }
    // For a new game the flag is set below instead: a first start always begins with the tutorial,
    // while a reset takes what the defaults say.
    if (!fresh) set_tutorial_from_document();
  }
  if (fresh) {
    s.tutorial_mode = true;
    s.data = lib_stats_defaults::copy();
    // The tests run in order, and the first failure closes the connection and leaves the game in
    // memory. save() opens the database again at a later tick.
    if (!open_db() || s.conn.read_only || !game::state_db::insert_row(s.conn.db, s.data)) {
      engine::log::always("LIB_STATS", "cannot create tolvy.db; the game is kept in memory and saved when it can be");
      close_database();
    }
    if (reset) set_tutorial_from_document();
  }
  if (!s.data.is_object()) s.data = lib_stats_defaults::copy();
  clamp_loaded_document(s.data, unreadable);
  // Anything but true, a missing field included, is turned into true, so the mode cannot be
  // switched off across a load.
  if (Json* m = member(&s.data, "is_autobackup_mode"); !m || *m != true) s.data["is_autobackup_mode"] = true;
}

bool save() {
  // Answers true when the game is stored or there is nothing to store. False means that memory is
  // ahead of the database; the dirty flags then stay up, so the next try takes the trees again.
  State& s = state();
  if (!s.data.is_object() || s.data.empty()) return true;  // nothing loaded, nothing to keep
  // Logs the first failure of a row of failures and stays quiet until a save works again. An empty
  // line is for states that load() has already reported.
  auto failed = [&](const std::string& line) {
    if (!s.save_failing && !line.empty()) engine::log::always("LIB_STATS", line);
    s.save_failing = true;
    tell_cannot_save();
    return false;
  };
  // Said once at load: the stored file is never written over this run.
  if (s.read_only) return failed("");
  if (s.load_pending) {
    // The stored game has not been read yet: read it now instead of writing over it.
    load();
    if (s.load_pending || s.read_only) return failed("");
    // While the database was locked the trees could only come from files, so they are read again
    // now. A file loader may call save() from within this call; load_pending is down by then, so
    // that inner save goes on to write and does not load again.
    load_item_trees();
  }
  if (!open_db()) return failed("cannot open tolvy.db to save; trying again at the next tick");
  // A tree whose file could not be read is not stored: the file stays the one to read.
  const bool owned = s.owned_dirty && s.owned_items.is_object() && !s.owned_unwritable;
  const bool rented = s.rented_dirty && s.rented_items.is_object() && !s.rented_unwritable;
  const bool scores = s.scores_dirty && s.best_scores.is_object() && !s.scores_unwritable;
  std::vector<std::pair<std::string, const Json*>> items;
  if (owned) items.emplace_back("owned", &s.owned_items);
  if (rented) items.emplace_back("rented", &s.rented_items);
  if (scores) items.emplace_back("scores", &s.best_scores);
  std::string why;
  // The document and the changed trees go over in one call, so that coins spent and the item
  // bought with them are written together.
  if (!game::state_db::write_state(s.conn.db, s.data, items, why)) {
    close_database();  // the next try opens afresh
    return failed("cannot save to tolvy.db (" + why + "); trying again at the next tick");
  }
  if (owned) s.owned_dirty = false;
  if (rented) s.rented_dirty = false;
  if (scores) s.scores_dirty = false;
  s.save_failing = false;
  s.save_failure_told = false;
  // Comes last on purpose: the files must never show an item that the database did not take.
  publish_items(owned, rented, scores);
  return true;
}

// Only the outermost Change takes copies; one begun inside it just raises the depth. A level-up
// whose listeners hand out food is thus undone or stored as a whole. The copies cover the player's
// document and the three trees, not a friend's document.
Change::Change() {
  State& s = state();
  if (s.change_depth++ > 0) return;
  s.change_failed = false;
  s.before_data = s.data;
  s.before_owned = s.owned_items;
  s.before_rented = s.rented_items;
  s.before_owned_dirty = s.owned_dirty;
  s.before_rented_dirty = s.rented_dirty;
  s.before_scores = s.best_scores;
  s.before_scores_dirty = s.scores_dirty;
}

// Leaving the scope commits, it does not undo. A Change without an explicit commit() is still
// stored, and one already committed is not stored twice.
Change::~Change() { commit(); }

bool Change::commit() {
  // A repeated call reports the outcome and leaves the depth alone; lowering it twice would end an
  // outer Change too early.
  if (done_) return !state().change_failed;
  done_ = true;
  State& s = state();
  // An inner commit stores nothing. Its true only says that nothing has failed so far; the
  // outermost commit may still undo the change.
  if (--s.change_depth > 0) return !s.change_failed;
  // An item that cannot be stored (its file is there but unreadable) is not given.
  bool ok = !(s.owned_dirty && s.owned_unwritable) && !(s.rented_dirty && s.rented_unwritable);
  if (!ok) {
    engine::log::always("LIB_STATS", "an item file cannot be read; the change is not made");
    tell_cannot_save();
  }
  if (ok) ok = save();
  if (!ok) {
    // Whole trees are swapped back, so pointers and references taken into them during the change
    // are dead from here on. Events posted and figures logged in the meantime are not taken back.
    s.data = std::move(s.before_data);
    s.owned_items = std::move(s.before_owned);
    s.rented_items = std::move(s.before_rented);
    s.owned_dirty = s.before_owned_dirty;
    s.rented_dirty = s.before_rented_dirty;
    s.best_scores = std::move(s.before_scores);
    s.scores_dirty = s.before_scores_dirty;
    s.change_failed = true;
    update_interface();
  }
  // Frees the copies, which would otherwise hold a second full game in memory between changes.
  s.before_data = s.before_owned = s.before_rented = s.before_scores = Json();
  return ok;
}

void close_database() { game::state_db::close(state().conn); }

// ---- document accessors ----

Json* get_game_data(const std::string& key, bool own) {
  // Null means that the key is missing or that the visited friend has no document. The pointer
  // leads to the live value, with the same limits as in section().
  if (key.empty()) return nullptr;
  return member(section(routed_doc(own), "game"), key);
}

// Null erases the key instead of storing it. The write reaches memory only and is stored with the
// next save().
void set_game_data(const std::string& key, const Json& value, bool own) {
  if (key.empty()) return;
  Json* doc = routed_doc(own);
  if (!doc) return;
  Json& game = (*doc)["game"];
  if (!game.is_object()) game = Json::object();
  if (value.is_null()) game.erase(key);
  else game[key] = value;
}

Json* get_stats_data(const std::string& name, bool own) {
  if (name.empty()) return nullptr;
  return member(section(routed_doc(own), "stats"), name);
}

double stat(const std::string& name, bool own) { return number_or(get_stats_data(name, own), 0); }

// 104 food becomes 100 and -3 coins become 0. Coins and levels have no upper edge here; theirs is
// applied when a document is loaded. Other names, diamonds among them, come back unchanged.
double clamp(const std::string& n, double v) {
  if (n == "food" || n == "health" || n == "fun" || n == "sleep" || n == "wc" || n == "progress")
    return std::clamp(v, 0.0, 100.0);
  if (n == "coins") return std::max(v, 0.0);
  if (n == "level") return std::max(v, 1.0);
  return v;
}

// Numbers are clamped, other types are stored as given, and null or false is ignored. A write to a
// friend's document does not refresh the interface.
void set_stats_data(const std::string& name, const Json& value, bool own) {
  if (name.empty() || absent(value)) return;
  State& s = state();
  const bool to_friend = s.friend_mode && !own;
  Json* doc = routed_doc(own);
  if (!doc) return;
  Json& stats = (*doc)["stats"];
  if (!stats.is_object()) stats = Json::object();
  stats[name] = value.is_number() ? figure(clamp(name, value.get<double>())) : value;
  if (!to_friend) update_interface();
}

// Adds to a stat and carries out what follows from it: levelling up, achievements, the currency
// log and the refresh. In a friend's document the value is only clamped and stored, with none of
// these.
void inc_stats_data(const std::string& name, double delta, bool own, bool no_log, const std::string& item_name) {
  if (name.empty() || !std::isfinite(delta)) return;
  State& s = state();
  if (s.friend_mode && !own) {
    Json* stats = section(s.friend_data.is_object() ? &s.friend_data : nullptr, "stats");
    if (!stats || !stats->is_object()) return;
    const double old = number_or(member(stats, name), 0);
    const double nw = clamp(name, old + delta);
    if (nw != old) (*stats)[name] = figure(nw);
    return;
  }
  const double old = stat(name, true);
  double nw = clamp(name, old + delta);
  // A level reached and what it pays (the level's listeners) are one change of the game.
  std::optional<Change> level_up;
  // Progress of 95 plus 12 is clamped to 100, raises the level and starts again at 0, so the 7
  // beyond the edge do not carry over. One call raises the level by one at most. The new level is
  // stored before the event is posted, so that listeners already read it.
  if (name == "progress" && nw >= 100) {
    // Lives until the function returns, so its commit comes after the reset progress has been
    // written below, and the save holds the level, the progress and the listeners' payments
    // together.
    level_up.emplace();
    nw = 0;
    const double level = number_or(get_stats_data("level", true), 1) + 1;
    s.data["stats"]["level"] = figure(clamp("level", level));
    rt().bus().post("level_changed", Json{{"level", level}});
    const std::string lv = game::utils::number_text(level);
    log_event("level_up", Json{{"level", level}});
    log_event("level", Json{{"level_num", level}, {"level", "level_" + lv}});
    const Json* last = get_stats_data("level_up_time", true);
    // Minutes since the last level-up: 1500 seconds give 25. The first level-up has no earlier
    // time and reports 0.
    const double diff = last && last->is_number() ? std::round((now() - last->get<double>()) / 60.0) : 0;
    log_event("level_time", Json{{"time_diff", diff}});
    set_stats_data("level_up_time", now(), true);
  } else if (nw == old && name != "progress") {
    // Adding food at 100 ends here, without a log line or a refresh.
    return;  // unchanged experience is still stored and shown
  }
  if (!s.data["stats"].is_object()) s.data["stats"] = Json::object();
  s.data["stats"][name] = figure(nw);
  // Figures below use the size of the asked change, also where the clamp cut it.
  const double size = std::abs(delta);
  if (name == "coins" && delta < 0) {
    if (auto& gn = game::globals().gamenetworks) {
      gn->increment_achievement("achievement_happy_shopper", size);
      gn->submit_event("event_spend_coins", size);
    }
  }
  // `no_log` silences these two currency events only. The level events and the coin achievement
  // above are sent regardless.
  if (!no_log && (name == "coins" || name == "diamonds")) {
    if (delta < 0) {
      log_event("spend_virtual_currency", Json{{"virtual_currency_name", name},
                                               {"value", size},
                                               {"item_name", item_name.empty() ? "missing_name_" + current_scene_name() : item_name}});
    } else {
      log_event("earn_virtual_currency", Json{{"virtual_currency_name", name}, {"value", size}});
    }
  }
  update_interface();
}

Json* get_character_data(const std::string& key) {
  // Has no `own` switch: during a visit it reads the friend's character, while
  // set_character_data() writes the player's own at all times.
  State& s = state();
  Json* doc = s.friend_mode ? (s.friend_data.is_object() ? &s.friend_data : nullptr) : &s.data;
  return member(section(doc, "character"), key);
}

void set_character_data(const std::string& key, const Json& value) {
  if (key.empty() || absent(value)) return;
  Json& c = state().data["character"];
  if (!c.is_object()) c = Json::object();
  c[key] = value;
}

// Rooms are read from and written to the player's own document, also during a visit.
Json* get_room_data(const std::string& room, const std::string& item) {
  return member(member(section(&state().data, "rooms"), room), item);
}

// Null removes the item from the room. The room's record is created even then, so that
// is_valid_document() finds an object there.
void set_room_data(const std::string& room, const std::string& item, const Json& value) {
  if (room.empty() || item.empty()) return;
  Json& rooms = state().data["rooms"];
  if (!rooms.is_object()) rooms = Json::object();
  Json& r = rooms[room];
  if (!r.is_object()) r = Json::object();
  if (value.is_null()) r.erase(item);
  else r[item] = value;
}

void update_interface() {
  // A request made while the flag is up is dropped, not kept for later. fix_offline_stats() raises
  // it so that a series of stat changes does not post an event for each.
  if (state().interface_update_disabled) return;
  rt().bus().post("update_interface");
}

// Reads the English table whatever language is played, so a name stays the same across languages.
// Anything that cannot be found gives the text "nil", not an empty one.
std::string get_item_name(const std::string& category, const Json& id) {
  if (category.empty() || id.is_null()) return "nil";
  const Json& en = game::languages::language_eng();
  auto cat = en.find(category);
  if (cat == en.end()) return "nil";
  const Json* entry = nullptr;
  if (cat->is_array()) {
    if (!id.is_number()) return "nil";
    // Ids count from 1 in a list, so id 1 is element 0 and id 0 is turned away along with those
    // past the end.
    const long long i = id.get<long long>();
    if (i < 1 || i > (long long)cat->size()) return "nil";
    entry = &(*cat)[std::size_t(i - 1)];
  } else if (cat->is_object()) {
    auto it = cat->find(id_text(id));
    if (it == cat->end()) return "nil";
    entry = &*it;
  }
  if (!entry) return "nil";
  std::string text;
  if (entry->is_object() && entry->contains("text") && (*entry)["text"].is_string()) text = (*entry)["text"];
  else if (entry->is_string()) text = entry->get<std::string>();
  else return "nil";
  // Line breaks laid out for the screen become spaces, so the name stays on one line.
  for (auto& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void print_data() {
  if (game::globals().zerilo_settings.value("debug", false)) game::utils::print_r(state().data, "LIB_STATS: ");
}

bool is_potion_locked(int food_id) {
  // An id without a definition counts as not locked.
  const auto* d = items_def_food::get(food_id);
  return d && !d->type;
}

// ---- daily gift dates ----

void clear_and_init_daily_reward_subscription_datat() {
  State& s = state();
  if (!s.data.is_object() || s.data.empty()) return;
  s.data["daily_reward_subscription_date"] = Json::array();
  s.data["daily_reward_start_date"] = now();
  s.data["num_of_daily_reward_given"] = 0;
}

void set_daily_reward_subscription_date(double time) {
  State& s = state();
  // Does nothing until the list exists; get_daily_reward_subscription_date() is what creates it.
  // The count is kept as a field of its own, beside the length of the list.
  auto it = s.data.find("daily_reward_subscription_date");
  if (it == s.data.end() || !it->is_array()) return;
  it->push_back(time);
  s.data["num_of_daily_reward_given"] = number_or(member(&s.data, "num_of_daily_reward_given"), 0) + 1;
  update_interface();
}

std::tuple<Json, double, double, bool> get_daily_reward_subscription_date() {
  State& s = state();
  bool made = false;
  // If just one of the three fields is missing, all three start over, so that the dates, the start
  // and the count belong together. The last part of the answer tells the caller that this
  // happened.
  if (!s.data.contains("daily_reward_subscription_date") || !s.data.contains("daily_reward_start_date") ||
      !s.data.contains("num_of_daily_reward_given")) {
    clear_and_init_daily_reward_subscription_datat();
    made = true;
  }
  const Json* dates = member(&s.data, "daily_reward_subscription_date");
  return {dates && dates->is_array() ? *dates : Json::array(), number_or(member(&s.data, "daily_reward_start_date"), 0),
          number_or(member(&s.data, "num_of_daily_reward_given"), 0), made};
}

// ---- owned items ----

void load_owned_items() {
  State& s = state();
  // A file that did not parse or had the wrong shape was kept aside by the reader; one that
  // is there but cannot be read stays as it is and is never written this run.
  auto d = game::utils::load_document(kOwnedFile);
  s.owned_unwritable = d.status == game::utils::Document::unreadable;
  if (d.status == game::utils::Document::ok) {
    s.owned_items = std::move(d.value);
    say_wrong_types(check_item_tree(s.owned_items), kOwnedFile);
  } else {
    // Used for a missing file as well as an unreadable one. The constant chooses between the
    // default set and empty categories, and the check below covers a default that is not a record.
    s.owned_items = constants::flag("load_default_owned_items", true) ? lib_stats_owned_default::copy() : empty_owned_tree();
    if (!s.owned_items.is_object()) s.owned_items = empty_owned_tree();
  }
  // The database takes the tree with the next save; a tree read again later (a backup
  // import) is stored at once.
  write_owned();
  if (s.initialized) save();
}

// ---- the mini-games' best scores ----

void load_best_scores() {
  State& s = state();
  auto d = game::utils::load_document(kScoresFile);
  s.scores_unwritable = d.status == game::utils::Document::unreadable;
  s.best_scores = d.status == game::utils::Document::ok ? std::move(d.value) : Json::object();
  say_wrong_types(check_scores(s.best_scores), kScoresFile);
  // The database takes what the file held with the next save; scores read again later (a
  // backup import) replace what it holds at once.
  s.scores_dirty = d.status == game::utils::Document::ok || s.initialized;
  if (s.initialized) save();
}

const Json& best_scores() {
  State& s = state();
  // Repairs the record first, so callers can iterate over the answer without a check. It is the
  // live record, not a copy.
  if (!s.best_scores.is_object()) s.best_scores = Json::object();
  return s.best_scores;
}

// Stores the score as given without comparing it to the one before; whether it is a best score is
// for the caller to decide. It only marks the record, and the next save() writes it.
void set_best_score(const std::string& scene_name, double score) {
  State& s = state();
  if (scene_name.empty() || !std::isfinite(score)) return;
  if (!s.best_scores.is_object()) s.best_scores = Json::object();
  s.best_scores[scene_name] = figure(score);
  s.scores_dirty = true;
}

double get_food_qty(const Json& id) { return number_or(member(qty_entry("food", id), "qty"), 0); }

// "potion" and "food" split the definitions between them, and any other text counts both. With 3
// meals and 2 potions in stock the answers are 2, 3 and 5. Stock whose id has no definition is not
// counted.
double count_food(const std::string& kind) {
  double sum = 0;
  for (const auto& d : items_def_food::all()) {
    if (kind == "potion" && !d.is_potion) continue;
    if (kind == "food" && d.is_potion) continue;
    sum += get_food_qty(d.id);
  }
  return sum;
}

double inc_food_qty(const Json& id, double delta, bool no_unlock) { return inc_qty("food", id, delta, no_unlock, true); }

double get_ingredient_qty(const Json& id) { return number_or(member(qty_entry("ingredients", id), "qty"), 0); }

double inc_ingredient_qty(const Json& id, double delta, bool no_unlock) {
  // Takes the same path as food, but a newly unlocked ingredient does not ask for a cloud sync.
  return inc_qty("ingredients", id, delta, no_unlock, false);
}

bool is_food_owned(const Json& id) {
  // Owned means unlocked here, not in stock: a food eaten down to 0 stays owned.
  const Json* u = member(qty_entry("food", id), "unlocked");
  return u && u->is_boolean() && u->get<bool>();
}

void set_minigame_unlock(const std::string& scene) {
  Change change;
  Json& m = ensure_owned("minigames");
  m[scene]["owned"] = true;
  write_owned();
  if (change.commit()) request_cloud_sync();
}

bool is_minigame_owned(const std::string& scene) {
  const Json* o = member(member(member(&state().owned_items, "minigames"), scene), "owned");
  return o && o->is_boolean() && o->get<bool>();
}

void save_owned_item(const std::string& category, const std::string& group, const Json& id, bool unset) {
  // Food is turned away because its entries have no group and are managed by quantity through
  // inc_food_qty().
  if (category == "food" || category.empty() || group.empty()) return;
  Change change;
  Json& g = ensure_owned(category, group);
  Json& e = g[id_text(id)];
  if (!e.is_object()) e = Json::object();
  // Taking an item back writes false and keeps the entry, so is_item_owned() answers false for it
  // just as for an item never owned.
  e["owned"] = !unset;
  write_owned();
  if (change.commit()) request_cloud_sync();
}

bool is_item_owned(const std::string& category, const std::string& group, const Json& id) {
  if (category == "food") return false;
  const Json* o = member(owned_entry(category, group, id), "owned");
  return o && o->is_boolean() && o->get<bool>();
}

void print_owned_items() {
  if (game::globals().zerilo_settings.value("debug", false)) game::utils::print_r(state().owned_items, "LIB_STATS: ");
}

// ---- rented items ----

void load_rented_items() {
  State& s = state();
  auto d = game::utils::load_document(kRentedFile);
  s.rented_unwritable = d.status == game::utils::Document::unreadable;
  if (d.status == game::utils::Document::ok) {
    s.rented_items = std::move(d.value);
    say_wrong_types(check_item_tree(s.rented_items), "the rented items");
    clamp_rented_times(s.rented_items);
    set_rented_event();
  } else {
    s.rented_items = empty_rented_tree();
  }
  write_rented();
  if (s.initialized) save();
}

void save_rented_item(const std::string& category, const std::string& group, const Json& id,
                      const std::string& duration_key) {
  if (category == "food" || category.empty() || group.empty()) return;
  Change change;
  Json& g = ensure_rented(category, group);
  const double t = now();
  // Replaces the whole entry, so renting again starts a full term from now and adds nothing to the
  // time left. A 12-hour rent ends 43200 seconds after `t`.
  g[id_text(id)] = Json{{"start_time", t}, {"end_time", t + rent_hours(duration_key) * 3600}};
  write_rented();
  change.commit();
  // Runs after the commit, so the timer follows the tree as it then stands, with or without the
  // new rent.
  set_rented_event();
}

// More than a question: it may move a rent's times or erase an ended one, so pointers from
// return_rented_item() should not be held across it. An entry that lacks either time counts as not
// rented.
bool is_item_rented(const std::string& category, const std::string& group, const Json& id,
                    const std::string& duration_key) {
  if (category == "food") return false;
  Json* e = rented_entry(category, group, id);
  if (!e || !e->is_object()) return false;
  Json* st = member(e, "start_time");
  Json* en = member(e, "end_time");
  if (!st || !en || !st->is_number() || !en->is_number()) return false;
  const double t = now();
  // For a rent from 1000 to 44200 and a clock now at 400, a 12-hour term becomes 400 to 43600.
  // Without this, setting the clock back would stretch the rent.
  if (t < st->get<double>()) {  // the clock was set back: the rent starts again
    (*e)["start_time"] = t;
    (*e)["end_time"] = t + rent_hours(duration_key) * 3600;
  }
  // The end second itself is already over, which agrees with set_rented_event(), where only later
  // ends count.
  if ((*e)["end_time"].get<double>() <= t) {
    end_rent_on_item(category, group, id);
    return false;
  }
  return true;
}

double rented_item_end_time(const std::string& category, const std::string& group, const Json& id) {
  if (category == "food") return 0;
  return number_or(member(rented_entry(category, group, id), "end_time"), 0);
}

Json* return_rented_item(const std::string& category, const std::string& group, const Json& id) {
  if (category == "food") return nullptr;
  return rented_entry(category, group, id);
}

void end_rent_on_item(const std::string& category, const std::string& group, const Json& id) {
  if (category == "food") return;
  Json* g = member(member(&state().rented_items, category), group);
  if (g && g->is_object()) g->erase(id_text(id));
}

void set_rented_event() {
  // One timer serves all rents: it is set for the earliest end still ahead and, when it fires, for
  // the next one. Ends at 3600 and 7200 seconds from now give a first delay of 3,600,000 ms. It
  // has to be called again whenever a rent is added or the tree is replaced.
  State& s = state();
  const double t = now();
  double earliest = -1;
  if (s.rented_items.is_object())
    for (auto& [cat, groups] : s.rented_items.items()) {
      if (!groups.is_object()) continue;
      for (auto& [g, ids] : groups.items()) {
        if (!ids.is_object()) continue;
        for (auto& [i, e] : ids.items()) {
          const double end = number_or(member(&e, "end_time"), -1);
          if (end > t && (earliest < 0 || end < earliest)) earliest = end;
        }
      }
    }
  // The old timer goes first, also when no rent is left; otherwise it would fire for an end time
  // that no longer applies.
  if (s.rent_timer) rt().timers().cancel(s.rent_timer);
  s.rent_timer = 0;
  if (earliest < 0) return;
  // Rents last hours or days; the end times are clamped at load, so the delay fits.
  const double delay_ms = std::min(earliest - t, kMaxTimeSeconds) * 1000;
  s.rent_timer = rt().timers().after(delay_ms, [](const engine::TimerEvent&) {
    // Cleared before the event is posted, because this timer has run: a listener that rents
    // something calls set_rented_event(), which must not cancel a spent handle.
    state().rent_timer = 0;
    rt().bus().post("rented_item_event");
    set_rented_event();
  }, 1, "rent end");
}

void print_rented_items() {
  if (game::globals().zerilo_settings.value("debug", false)) game::utils::print_r(state().rented_items, "LIB_STATS: ");
}

// ---- needs tick ----

void start_updating(bool on) {
  State& s = state();
  // Asking for the state it is already in changes nothing, so a repeated start cannot add the
  // listeners twice and apply each tick double.
  if (on == s.is_updating) return;
  s.is_updating = on;
  auto& r = rt();
  if (s.stats_listener) r.bus().remove(s.stats_listener);
  if (s.minigame_listener) r.bus().remove(s.minigame_listener);
  if (s.app_listener) r.remove_app_listener(s.app_listener);
  if (s.update_timer) r.timers().cancel(s.update_timer);
  // 0 stands for "none", which is what the tests above go by at the next switch.
  s.stats_listener = s.minigame_listener = s.app_listener = s.update_timer = 0;
  if (!on) return;
  s.stats_listener = r.bus().add("stats_update", [](Json& e) { stats_update_listener(e); });
  s.minigame_listener = r.bus().add("minigame", [](Json& e) { on_minigame(e); });
  s.app_listener = r.on_app_event(on_app_event);
  // The rates are filled in before the timer is made, so the first tick has something to apply.
  set_update_timer_data(number_or(get_game_data("char_sleeping", true), 0) == 1 ? "sleep" : "default");
  s.update_timer = r.timers().after(constants::num("timer_update_delay", 1000),
                                    [](const engine::TimerEvent&) { stats_update_timer(); }, 0, "save stats");
}

// A text names a row of rates to load; a record sets single rates and marks the mode as "custom",
// so that the next named mode is loaded whatever it is. Both merge into the present rates: a need
// that the new row does not mention keeps its old one.
void set_update_timer_data(const Json& mode) {
  State& s = state();
  if (!s.timer_data.is_object()) s.timer_data = Json::object();
  if (mode.is_null()) return;
  if (mode.is_object()) {
    for (auto& [need, rate] : mode.items()) s.timer_data[need] = rate;
    s.update_timer_mode = "custom";
    return;
  }
  if (!mode.is_string()) return;
  const std::string name = mode.get<std::string>();
  // The mode already in force is not loaded again. During a visit only "visit" gets through, so a
  // mini-game or sleep cannot change the rates meanwhile.
  if (name == s.update_timer_mode || (s.friend_mode && name != "visit")) return;
  const Json& row = need_rates::row(name);
  if (!row.is_object()) return;
  s.update_timer_mode = name;
  for (auto& [need, rate] : row.items()) s.timer_data[need] = rate;
}

// Stops the need in the tick only; fix_offline_stats() does not look at this set.
void disable_timed_stat(const std::string& need, bool on) {
  if (on) state().disabled_timed_stats.insert(need);
  else state().disabled_timed_stats.erase(need);
}

void stats_update_timer() {
  State& s = state();
  const double t = now();
  if (s.timer_data.is_object()) {
    // Without a stored time the present one is used, so the factor is 0 and the first tick changes
    // nothing.
    const double last = number_or(get_game_data("stats_update_timer", true), t);
    const double factor = away_factor(t, last);
    Json ev{{"action", "timer_update"}, {"effects", Json::array()}};
    for (auto& [need, rate] : s.timer_data.items()) {
      if (s.disabled_timed_stats.count(need) || !rate.is_number()) continue;
      // The amounts are posted, not applied here: the "stats_update" listener set up in
      // start_updating() receives them. A rate of -2 over one second at the default multiplier is
      // sent as -0.02.
      ev["effects"].push_back(Json{{"name", need}, {"value", rate.get<double>() * factor}});
    }
    rt().bus().post("stats_update", ev);
  }
  // Written after the factor is taken, so the next tick counts from here and no second is counted
  // twice or lost.
  set_game_data("stats_update_timer", t, true);
  // The save at each tick is also the retry after a failed one, and the place where a database
  // that was locked at load gets read.
  if (!s.save_disabled && !s.debug_save_disabled) save();
}

void fix_offline_stats(const std::string& mode) {
  State& s = state();
  // An unknown or empty mode has no row, so the rates follow whether the character sleeps. The
  // absence is applied as one step at one set of rates, however long it was.
  const Json* row = &need_rates::row(mode);
  if (!row->is_object())
    row = &need_rates::row(number_or(get_game_data("char_sleeping", true), 0) == 1 ? "sleep" : "default");
  double before[4];
  // Noted before any need changes, since the experience granted below is worked out from the
  // difference.
  note_needs(before);
  s.interface_update_disabled = true;
  const double t = now();
  const double last = number_or(get_game_data("stats_update_timer", true), t);
  const double factor = away_factor(t, last);
  if (row->is_object())
    for (auto& [need, rate] : row->items())
      if (rate.is_number()) inc_stats_data(need, rate.get<double>() * factor, true);
  // Needs that rose while the player was away earn experience: sleep going from 40 to 70 passes on
  // 30, and needs that fell take nothing off.
  grant_rise_experience(own_need_sum_rise(before));
  // Moves the tick's time up to now, so that the timer does not apply the same absence again.
  set_game_data("stats_update_timer", t, true);
  s.interface_update_disabled = false;
}

void fix_offline_stats_onSystemEvent(const std::string& type) {
  if (type == "applicationSuspend") {
    set_game_data("applicationSuspend_time", now(), true);
    // Saved straight away, because the process may be ended while suspended and the time would be
    // lost with it.
    save();
  } else if (type == "applicationResume") {
    std::string mode;
    const std::string offline = constants::text("offline_stats_mode", "");
    if (!offline.empty()) {
      const double t = now();
      const double away = t - number_or(get_game_data("applicationSuspend_time", true), t);
      // With a delay of 300, an absence of 120 seconds leaves the mode empty and
      // fix_offline_stats() uses the sleep or default rates; 300 or more uses the offline mode.
      // With no stored suspend time the absence is 0.
      if (away >= constants::num("offline_stats_mode_suspend_delay", 0)) mode = offline;
    }
    fix_offline_stats(mode);
  }
}

}  // namespace game::lib_stats
