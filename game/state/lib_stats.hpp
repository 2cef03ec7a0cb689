#pragma once
// The game state store: the single owner of the saved game. It keeps the game-state
// document in memory and in "tolvy.db", the owned and rented items in their own files, and
// runs the needs tick with its offline catch-up. Everything else reads and writes the pet's
// needs, level, currencies, looks and flags through the accessors below.
//
// The own flag: during a friend visit an accessor without it works on the visited friend's
// document; with it true on the player's own.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>

#include "game/state/def_sequences.hpp"
#include "game/state/state_db.hpp"

namespace game::lib_stats {

using Json = nlohmann::json;

struct DiseaseDef {
  std::string name;
  int disease_id;
  std::string animation;
  std::string speak;
};
// belly 1, fleas 2, virus 3, nose 4, wound 5, leg 6.
const std::map<std::string, DiseaseDef>& diseases_def();

// The module's fields. None of them is saved except through `data` and the item trees.
struct State {
  Json data = Json::object();  // the game-state document
  bool initialized = false;
  bool tutorial_mode = false;
  bool friend_mode = false;
  Json friend_data;  // null while there is none
  bool interface_update_disabled = false;
  bool save_disabled = false;
  bool debug_save_disabled = false;

  // Owned and rented items (null while absent). A file that is there but cannot be read is
  // never written over this run.
  Json owned_items;
  Json rented_items;
  bool owned_unwritable = false;
  bool rented_unwritable = false;
  // Trees changed since they were last stored with the document.
  bool owned_dirty = false;
  bool rented_dirty = false;
  // The mini-games' best scores by scene (scores.dat is their published copy), kept with the
  // document so that a best and its reward are stored together.
  Json best_scores;
  bool scores_unwritable = false;
  bool scores_dirty = false;
  // The change being made (see `Change`): how deep, and the game as it was before it.
  int change_depth = 0;
  bool change_failed = false;
  Json before_data, before_owned, before_rented, before_scores;
  bool before_owned_dirty = false, before_rented_dirty = false, before_scores_dirty = false;
  std::uint64_t rent_timer = 0;

  // Needs tick.
  Json timer_data;  // need -> rate per second; null until the first mode is set
  std::string update_timer_mode;
  std::set<std::string> disabled_timed_stats;
  bool is_updating = false;
  std::uint64_t update_timer = 0;
  std::uint64_t stats_listener = 0, minigame_listener = 0, app_listener = 0;
  // Set while the HUD forwards the application events to the catch-up: the store's own
  // listener then applies no absence, so the time away counts once.
  bool app_events_forwarded = false;
  std::string last_action;

  // Actions and the animation choice (per character event id where keyed).
  bool hospital_mode = false;
  std::map<std::string, bool> loading_animation;
  std::map<std::string, int> idle_count;
  std::map<std::string, int> idle_retries;  // choices in a row that found nothing
  std::map<std::string, std::map<int, int>> statistics_data;  // sequence -> variant id -> plays
  std::string last_animation;
  // Shows a floating notice {text, x, y, size, color, fadeout_delay, fadeout_time, distance};
  // set by the notices module. Unset: the notice is only logged.
  std::function<void(const Json& params)> osd_show;

  // Scratch fields other modules keep here during one run (never saved, kept by init):
  // minigame_return_scene, return_from_minigame, return_from_visit, tolvyland_position,
  // came_home, friend_counter, friends_in_a_row, friend_disease, rentable_items, reset_music.
  Json scratch = Json::object();

  // The database connection, kept open between saves, and whether the stored game could
  // not be read yet (a locked database): then nothing is written over it. `read_only`: the
  // file can only be read, or not used at all this run; it is never written (said once).
  game::state_db::Connection conn;
  bool load_pending = false;
  bool read_only = false;
  bool read_only_logged = false;
  int busy_timeout_ms = 1000;
  bool save_failing = false;
  // Whether the player was told that the game cannot be saved, since the last good save.
  bool save_failure_told = false;
};

State& state();

// ---- lifecycle and storage ----
void init();
// Writes the document and the changed item trees in one transaction; false when it failed
// (the game then tries again at the next tick, and the player is told once).
bool save();

// One change of the saved game (a price and the item it bought, a reward, an item into the
// oven): everything changed while it lives is stored in one write when the outermost ends.
// When that write fails, the document and the items are put back as they were before the
// change began, so nothing is bought or paid that was not saved. Nested changes join the
// outer one.
class Change {
 public:
  Change();
  ~Change();
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
  // Stores the change now. False when it could not be stored and was undone (for a nested
  // change: when the change has already failed).
  bool commit();

 private:
  bool done_ = false;
};
// Loads the document; `reset` makes a fresh one from the defaults in a new row.
void load(bool reset = false);
// Closes the database connection (application exit, reset).
void close_database();
// A record whose game, stats, character and rooms are records, with the four home rooms.
bool is_valid_document(const Json& doc);

// ---- document accessors (a null value means absent) ----
Json* get_game_data(const std::string& key, bool own = false);
void set_game_data(const std::string& key, const Json& value, bool own = false);
Json* get_stats_data(const std::string& name, bool own = false);
// The stat as a number: 0 when absent or not a number.
double stat(const std::string& name, bool own = false);
void set_stats_data(const std::string& name, const Json& value, bool own = false);
void inc_stats_data(const std::string& name, double delta, bool own = false, bool no_log = false,
                    const std::string& item_name = "");
Json* get_character_data(const std::string& key);
void set_character_data(const std::string& key, const Json& value);
Json* get_room_data(const std::string& room, const std::string& item);
void set_room_data(const std::string& room, const std::string& item, const Json& value);
void update_interface();
std::string get_item_name(const std::string& category, const Json& id);
void print_data();
bool is_potion_locked(int food_id);
double clamp(const std::string& name, double value);

// ---- daily gift dates ----
void clear_and_init_daily_reward_subscription_datat();
void set_daily_reward_subscription_date(double time);
// The list, the start date, the count, and whether the fields had to be made.
std::tuple<Json, double, double, bool> get_daily_reward_subscription_date();

// ---- owned items ----
void load_owned_items();
double get_food_qty(const Json& food_id);
double count_food(const std::string& kind);
double inc_food_qty(const Json& food_id, double delta = 1, bool no_unlock = false);
double get_ingredient_qty(const Json& ingredient_id);
double inc_ingredient_qty(const Json& ingredient_id, double delta = 1, bool no_unlock = false);
bool is_food_owned(const Json& food_id);
void set_minigame_unlock(const std::string& scene_name);
bool is_minigame_owned(const std::string& scene_name);
void save_owned_item(const std::string& category, const std::string& group, const Json& id, bool unset = false);
bool is_item_owned(const std::string& category, const std::string& group, const Json& id);
void print_owned_items();

// ---- the mini-games' best scores ----
// Reads scores.dat into the store (an older save, a backup just imported): only finite numbers
// count; a file that did not parse is kept aside, one that cannot be read is never written.
void load_best_scores();
// The best score of each mini-game by scene name (an object).
const Json& best_scores();
// Records a new best; it is stored with the change it is made in (the game's reward).
void set_best_score(const std::string& scene_name, double score);

// ---- rented items ----
void load_rented_items();
void save_rented_item(const std::string& category, const std::string& group, const Json& id,
                      const std::string& duration_key = "");
bool is_item_rented(const std::string& category, const std::string& group, const Json& id,
                    const std::string& duration_key = "");
double rented_item_end_time(const std::string& category, const std::string& group, const Json& id);
// The entry itself ({start_time, end_time}), or nullptr.
Json* return_rented_item(const std::string& category, const std::string& group, const Json& id);
void end_rent_on_item(const std::string& category, const std::string& group, const Json& id);
void set_rented_event();
void print_rented_items();

// ---- needs tick and offline catch-up ----
void start_updating(bool on);
// A row name of the rate table, or a record of need rates.
void set_update_timer_data(const Json& mode);
void disable_timed_stat(const std::string& need, bool on);
void stats_update_timer();
// Applies the time since the last tick at the rates of `mode` (empty: by the sleep state).
void fix_offline_stats(const std::string& mode = "");
// "applicationSuspend" or "applicationResume"; any other name does nothing.
void fix_offline_stats_onSystemEvent(const std::string& event_type);

// ---- actions (lib_stats_actions.cpp) ----
inline constexpr const char* kMainCharacter = "main_character";
// The handler of `stats_update` events; false for an event without an action.
bool stats_update_listener(Json& event);
// Posts a `stats_update` event of `action` with the fields of `extra`; of the main character
// unless `of_pet` is false (an event without an "event_id").
void post_action(const std::string& action, Json extra = Json::object(), bool of_pet = true);
// Experience for a purchase: posts an "xp" action by the price band of the currency.
void currency_to_xp(double amount, const std::string& currency);
// Experience for the summed rises of food, health, fun and sleep.
void grant_rise_experience(double rise_sum);
// Adds the progress share of an experience value to the player's own progress.
void add_experience(double xp);

// ---- action gate, need priorities and scene modes ----
struct GateResult {
  bool allowed = false;
  std::string reason;  // "hospital", "toilet", "eat" or "sleep"; empty when allowed
};
// Posts the event, or a refusal naming the pressing need. `force` lets it through unchecked.
GateResult dispatchEvent(const Json& event, bool force = false);
// The current disease record, or null. `own`: the player's own data.
Json health_priority(bool own = false);
// True, false, or no answer (in the gym).
std::optional<bool> wc_priority();
std::optional<bool> food_priority();
std::optional<bool> sleep_priority();
std::optional<bool> fun_priority();
// Whether the pet refuses a food brought to its mouth (decided once per drag): never a
// potion; always while sick; otherwise, when it is not hungry, 24 times in 100.
bool refuses_food(bool is_potion);
std::string current_scene_name();
bool spa_mode();
bool is_in_hospital();
bool gym_mode();
void wake_up_character();

// ---- animation choice ----
// The update_character payload for a request, or null.
Json find_animation(const Json& request);
// The variant's clip ids in play order, or their names.
Json get_sequence(const def_sequences::Variant& variant, bool names);
// The clip names of every variant of a sequence, or null for an unknown name.
Json get_raw_animations(const std::string& name);
void reset_character_data(const std::string& event_id);
void display_event(const Json& event, const std::string& field, double delay = 0);

// ---- diseases ----
// A name, a list of names, or null (a cure). Answers the record given, or null.
Json set_disease(const Json& disease, std::optional<double> health_change = std::nullopt);

// ---- play modes and the rentable mini-game ----
void visit_friend(bool on);
void set_hospital_mode(bool on);
// Stores a new 24-hour offer of that game; without a game, an empty offer of the same length.
void set_rentable_minigame(std::optional<int> id);
bool check_rentable_minigame();
Json get_rentable_minigame();

// Device-clock time in whole seconds.
double now();

}  // namespace game::lib_stats
