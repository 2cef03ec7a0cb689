// The pet's dirt and sickness rolls: a roll with chance P draws a whole number from 1 to 100
// and succeeds when it is at most P.
#include "engine/core/runtime.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/core/minigames_def.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

namespace {

// The comparison takes the chance as it is: at 0 no draw succeeds, and at 100 or more every draw
// does, so a chance that grows in steps needs no cap here.
bool roll(double chance) { return double(rt().random()(1, 100)) <= chance; }

// A missing, null or non-numeric value reads as 0. For a stored time that means very long ago, so
// a comparison with now treats the wait as over.
double num(const Json* v) { return v && v->is_number() ? v->get<double>() : 0; }
// A null pointer and a stored JSON null both count as unset, because a time is cleared by writing
// Json() over it.
bool set(const Json* v) { return v && !v->is_null(); }

bool flag(const Json& scratch, const char* key) {
  auto it = scratch.find(key);
  return it != scratch.end() && it->is_boolean() && it->get<bool>();
}

Json one_of(std::initializer_list<const char*> names) {
  Json l = Json::array();
  for (const char* n : names) l.push_back(n);
  return l;
}

}  // namespace

// The saved flag is looked at first, so a pet already dirty is not rolled for again. Otherwise the
// time since the last wash decides whether a roll happens at all.
void Character::check_get_dirty() {
  auto& st = lib_stats::state();
  if (!st.initialized || st.tutorial_mode || !is_main_character || st.friend_mode) return;
  if (Json* d = lib_stats::get_game_data("is_dirty"); d && d->is_boolean() && d->get<bool>()) is_dirty = true;
  if (is_dirty) return;
  const double now = lib_stats::now();
  Json* last = lib_stats::get_game_data("last_shower");
  // Without a wash time the delay starts now. The value is fetched again because the earlier
  // pointer may be null, and the elapsed time below then comes out as about 0.
  if (!set(last)) {
    lib_stats::set_game_data("last_shower", now);
    last = lib_stats::get_game_data("last_shower");
  }
  // The delay is tested before the roll, so no random number is drawn during it. With the defaults
  // nothing happens at 899, and from 900 on each check has a 30 in 100 chance.
  if (now - num(last) >= constants::num("set_dirty_delay", 900) && roll(constants::num("set_dirty_probability", 30)))
    set_dirty();
}

// An ill pet gets no roll. A healthy one is tested for a long absence, then for the protection
// time, and then goes through one chain of cases in which the first match wins, even if its roll
// fails.
void Character::check_get_sick(const std::string& reason, const Json& options) {
  auto& st = lib_stats::state();
  if (!st.initialized || st.tutorial_mode) return;
  // Only the player's pet rolls and only its check clears the visit and mini-game flags, so an
  // extra dog made first never takes away a disease caught away from home.
  if (!is_main_character) return;
  const double now = lib_stats::now();
  auto opt_true = [&](const char* k) { return options.is_object() && options.value(k, false) == true; };
  Json& scratch = st.scratch;
  const bool ill = lib_stats::health_priority().is_object();
  if (ill) {
    // Time away while ill is forgotten, so it cannot bring a second disease once the pet is cured.
    lib_stats::set_game_data("last_play_time", Json(), true);
  } else {
    if (!st.friend_mode) {
      Json* last = lib_stats::get_game_data("last_play_time", true);
      if (set(last)) {
        const double then = num(last);
        // The time is cleared before the roll, so one absence gets one roll at most. With the
        // default of 432000, five days, an absence of six days (518400) qualifies.
        lib_stats::set_game_data("last_play_time", Json(), true);
        if (now - then >= constants::num("get_sick_on_game_run_timeout", 432000) &&
            roll(constants::num("get_sick_on_game_run_probability", 100))) {
          lib_stats::set_disease(one_of({"fleas", "virus", "leg", "belly", "wound"}));
          return;  // the flags stay for the next check
        }
      }
    }
    // Passing a null disease is the way to heal, and healing starts a protection time. That is why
    // next_sick_time is read again below instead of being reused.
    if (!set(lib_stats::get_game_data("next_sick_time", true))) lib_stats::set_disease(Json());
    const double next = num(lib_stats::get_game_data("next_sick_time", true));
    // The skip_time_check option lets a case through while the protection time still runs.
    if (now >= next || opt_true("skip_time_check")) {
      if (!st.friend_mode) {
        const std::string from_game = scratch.value("return_from_minigame", Json()).is_string()
                                          ? scratch["return_from_minigame"].get<std::string>()
                                          : "";
        // A scene that is unknown or has no diseases falls through to the reason cases below.
        const auto* game = from_game.empty() ? nullptr : minigames_def::find_scene(from_game);
        if (flag(scratch, "return_from_visit")) {
          // The disease caught by the friend's pet comes from scratch, where the visit branch
          // below stored it. The -50 is taken from health, for example 90 to 40.
          if (roll(constants::num("get_sick_on_visit_probability", 100)))
            lib_stats::set_disease(scratch.value("friend_disease", Json()), -50);
        } else if (game && !game->diseases.empty()) {
          if (roll(constants::num("get_sick_on_minigame_probability", 100)))
            lib_stats::set_disease(Json(game->diseases), -50);
        } else if (reason == "rocking_chair") {
          if (roll(constants::num("get_sick_on_rocking_probability", 50))) lib_stats::set_disease(one_of({"leg", "wound"}), -50);
        } else if (reason == "shark") {
          if (roll(constants::num("get_sick_on_sharks_probability", 100))) lib_stats::set_disease("wound", -50);
        } else if (reason == "sea") {
          // The stay in the sea must have a start time and have lasted long enough, 180 by
          // default, before a number is drawn.
          if (enter_sea_time && now - *enter_sea_time >= constants::num("get_sick_on_sea_cold_timeout", 180) &&
              roll(constants::num("get_sick_on_sea_cold_probability", 100)))
            lib_stats::set_disease("wound", -50);
        } else if (reason == "eat") {
          // Meals count only while food is at least 99, and one meal below that starts the count
          // again. After a failed roll the count stays, so with the default of 3 the fourth such
          // meal rolls as well.
          if (lib_stats::stat("food") >= 99) {
            ++over_eat_counter;
            if (over_eat_counter >= constants::num("get_sick_on_over_eat_count", 3) &&
                roll(constants::num("get_sick_on_over_eat_probability", 50))) {
              lib_stats::set_disease("belly", -50);
              over_eat_counter = 0;
            }
          } else {
            over_eat_counter = 0;
          }
        } else if (reason == "eat_trash") {
          ++trash_eat_counter;
          if (trash_eat_counter >= constants::num("get_sick_on_trash_eat_count", 2) &&
              roll(constants::num("get_sick_on_trash_eat_probability", 50))) {
            lib_stats::set_disease(one_of({"belly", "virus"}), -50);
            trash_eat_counter = 0;
          }
        } else if (reason == "gym_halfball" || reason == "gym_squat_machine") {
          const bool half = reason == "gym_halfball";
          const double repeats = options.is_object() ? options.value("repeats", 0.0) : 0.0;
          if (repeats >= constants::num(half ? "get_sick_halfbal_count" : "get_sick_squat_count", 5)) {
            // Each machine keeps its own chance on the pet, filled from the constants at first
            // use. With the defaults failed rolls raise it from 20 to 40, 60, 80 and 100, so the
            // fifth roll cannot fail.
            auto& chance = half ? get_sick_halfbal_probability : get_sick_squat_probability;
            if (!chance) chance = constants::num(half ? "get_sick_halfbal_probability" : "get_sick_squat_probability", 20);
            if (roll(*chance)) lib_stats::set_disease(one_of({"leg", "wound"}), -50);
            else *chance += constants::num(half ? "get_sick_halfbal_probability_inc" : "get_sick_squat_probability_inc", 20);
          }
        } else if (Json* d = lib_stats::get_game_data("is_dirty"); d && d->is_boolean() && d->get<bool>()) {
          // The first check that gets here with a dirty pet stores the time, so the elapsed time
          // is 0 and the default wait of 300 begins.
          if (!set(lib_stats::get_game_data("got_dirty_time"))) lib_stats::set_game_data("got_dirty_time", now);
          if (now - num(lib_stats::get_game_data("got_dirty_time")) >= constants::num("get_sick_on_dirty_timeout", 300) &&
              roll(constants::num("get_sick_on_dirty_probability", 50)))
            lib_stats::set_disease(one_of({"fleas", "virus"}), -50);
        }
      } else {
        // On a visit the friend's pet may fall ill; coming home passes the disease on.
        const bool own_ill = lib_stats::health_priority(true).is_object();
        const Json fc = scratch.value("friend_counter", Json());
        // No chance is rolled here. The pet's own illness, a disease already noted for this visit
        // or a friend_counter other than 0 prevents it.
        if (!own_ill && scratch.value("friend_disease", Json()).is_null() && (!fc.is_number() || fc.get<double>() == 0)) {
          Json rec = lib_stats::set_disease(one_of({"fleas", "virus"}));
          if (rec.is_object() && rec.contains("name")) scratch["friend_disease"] = rec["name"];
        }
      }
    }
  }
  // At home the flags go even when the protection time blocked every roll, so one visit or
  // mini-game is considered once. In friend mode they stay, since the return home needs them.
  if (!st.friend_mode)
    for (const char* k : {"return_from_minigame", "return_from_visit", "friend_disease", "friend_counter"}) scratch.erase(k);
}

}  // namespace game::lib_character
