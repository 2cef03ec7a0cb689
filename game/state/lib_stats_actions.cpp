// The store's pet actions: the action handler with experience, the action gate and the need
// tests, the animation choice with its follow-ups, diseases and the play modes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/state/constants.hpp"
#include "game/state/def_animations.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/lib_stats_events_def.hpp"
#include "game/state/lib_stats_internal.hpp"
#include "game/state/levels_def.hpp"

namespace game::lib_stats {
namespace {

engine::log::Logger LOG{"LIB_STATS"};
// The four needs that the "random" and "all" effects change. The "wc" stat is not among them.
const char* const kNeeds[] = {"food", "health", "fun", "sleep"};
// A choice that keeps finding nothing asks for "idle" again this many times, then gives up.
constexpr int kMaxIdleRetries = 5;

long long roll(long long a, long long b) { return rt().random()(a, b); }

// A key that is absent and a key set to null read the same, so a null in an event falls back to
// the definition or the default. The pointer leads into e and must not outlive it.
const Json* field(const Json& e, const char* key) {
  if (!e.is_object()) return nullptr;
  auto it = e.find(key);
  return it == e.end() || it->is_null() ? nullptr : &*it;
}
// Only a real boolean counts; a number 1 is not true. With is_false this keeps three cases apart:
// a missing "speak" is neither true nor false, and so leaves speech on.
bool is_true(const Json& e, const char* key) {
  const Json* v = field(e, key);
  return v && v->is_boolean() && v->get<bool>();
}
bool is_false(const Json& e, const char* key) {
  const Json* v = field(e, key);
  return v && v->is_boolean() && !v->get<bool>();
}
std::string text_of(const Json& e, const char* key) {
  const Json* v = field(e, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}
double number_or(const Json* v, double fallback) { return v && v->is_number() ? v->get<double>() : fallback; }

// An event without an "event_id" is meant for the main pet.
std::string character_of(const Json& e) {
  const std::string id = text_of(e, "event_id");
  return id.empty() ? kMainCharacter : id;
}

// ---- currency bands ----

struct Band {
  // Both ends belong to the band; xp is what any amount inside it earns.
  double from, to, xp;
};
// Returns null for an unknown currency. The tables are static, so the pointer stays valid for the
// caller.
const std::vector<Band>* bands_for(const std::string& currency) {
  static const std::vector<Band> coins = {{0, 250, 1},     {251, 500, 2},     {501, 1000, 3},
                                          {1001, 5000, 4}, {5001, 10000, 5}, {10001, 1000000, 6}};
  static const std::vector<Band> diamonds = {{0, 25, 2},    {26, 50, 3},       {51, 100, 4},
                                             {101, 500, 5}, {501, 1000, 6},    {1001, 1000000, 7}};
  if (currency == "coins") return &coins;
  if (currency == "diamonds") return &diamonds;
  return nullptr;
}

// ---- effects ----

bool is_disease_effect(const std::string& n) {
  return n == "belly" || n == "fleas" || n == "virus" || n == "wound" || n == "leg";
}

// Falls back to the log when no on-screen display has been set.
void show_xp_notice(double value) {
  Json params{{"text", "+ " + game::utils::number_text(value) + " XP"},
              {"x", lib_dimensions::center_x()},
              {"y", lib_dimensions::center_y()},
              {"size", 12},
              {"color", Json::array({1, 1, 1})},
              {"fadeout_delay", 1000},
              {"fadeout_time", 500},
              {"distance", 100}};
  if (state().osd_show) state().osd_show(params);
  else LOG(params["text"].get<std::string>());
}

// With own set the change goes to the player's pet, otherwise to the friend's. Disease names, the
// cures and "random" are handled before the number test because they need no value; whatever comes
// after it is dropped without one.
void apply_effect(const Json& e, bool own, bool osd) {
  if (!e.is_object()) return;
  const std::string name = text_of(e, "name");
  if (name.empty()) return;
  const Json* v = field(e, "value");
  const bool num = v && v->is_number();
  if (is_disease_effect(name)) {
    set_disease(name);
  } else if (name == "nose" || name == "heal") {
    set_disease(Json());
  } else if (name == "random") {
    // The roll is added to each need, it does not replace it. With a limit of 25, health at 10
    // ends at 35 or more.
    const long long low = (long long)constants::num("status_critical_limit", 25);
    for (const char* n : kNeeds) inc_stats_data(n, double(roll(low, 100)), own);
  } else if (!num) {
    return;
  } else if (name == "xp") {
    // Takes no notice of own: add_experience writes to the player's stats, so "xp" reaches the
    // player during a visit too.
    add_experience(v->get<double>());
    if (osd) show_xp_notice(v->get<double>());
  } else if (name == "all") {
    for (const char* n : kNeeds) inc_stats_data(n, v->get<double>(), own);
  } else if (detail::is_stat_name(name, own)) {
    inc_stats_data(name, v->get<double>(), own);
  }
}

// ---- animation choice ----

void set_loading(const std::string& id, bool on) {
  // Set from the moment a sequence is asked for until its event_callback runs or the choice fails.
  // While it is set, follow_up of the sequence before does nothing.
  if (on) state().loading_animation[id] = true;
  else state().loading_animation.erase(id);
}
bool is_loading(const std::string& id) {
  auto& m = state().loading_animation;
  auto it = m.find(id);
  return it != m.end() && it->second;
}

void schedule_idle_retry(const std::string& id) {
  State& s = state();
  // A reference into the state, so the count lasts from one failed choice to the next; animate
  // sets it back to 0 when a choice succeeds.
  int& tries = s.idle_retries[id];
  if (++tries > kMaxIdleRetries) {
    engine::log::always("LIB_STATS", "no animation found for " + id + " after " + std::to_string(kMaxIdleRetries) +
                                         " idle requests; waiting for the next action");
    // The sixth failure in a row ends up here. Starting from 0 again gives the next action its own
    // five retries.
    tries = 0;
    return;
  }
  // Runs once, after 250 ms. The posted "idle" comes back through the action handler with check
  // off, so a need range that matches no variant cannot be what makes the retry fail.
  rt().timers().after(250, [id](const engine::TimerEvent&) {
    rt().bus().post("stats_update", Json{{"action", "idle"}, {"to_setup", true}, {"check", false}, {"event_id", id}});
  }, 1, "idle retry");
}

// Play-count pick among candidates of one sequence name.
const def_sequences::Variant* pick_by_plays(const std::string& name,
                                            const std::vector<const def_sequences::Variant*>& cands) {
  // Each variant may be chosen max_plays times, at least once, before it has to rest. With limits
  // of 2, 1 and 1, four picks use up a round. The caller must pass at least one candidate.
  auto& counts = state().statistics_data[name];
  std::vector<const def_sequences::Variant*> rested;
  for (auto* v : cands)
    if (counts[v->id] < std::max(1, v->max_plays)) rested.push_back(v);
  const def_sequences::Variant* chosen;
  if (!rested.empty()) {
    chosen = rested[std::size_t(roll(1, (long long)rested.size()) - 1)];
  } else {
    chosen = cands[std::size_t(roll(1, (long long)cands.size()) - 1)];
    // The counts are cleared before the increment below, so the pick that opens a new round is
    // already counted in it. Variants that were filtered out keep their counts.
    for (auto* v : cands) counts[v->id] = 0;
  }
  ++counts[chosen->id];
  return chosen;
}

// Tests only the needs that the request gives as numbers. For each of them the variant must have
// both bounds, so a variant without a fun range is dropped as soon as fun is tested.
bool holds_needs(const def_sequences::Variant& v, const Json& req) {
  for (int i = 0; i < 4; ++i) {
    const Json* val = field(req, def_sequences::kRangeNeeds[i]);
    if (!val || !val->is_number()) continue;
    if (!v.min[i] || !v.max[i]) return false;
    // Values outside 0 to 100 are tested at the nearest end: -20 counts as 0 and 150 as 100. Both
    // bounds are inclusive.
    const double x = std::clamp(val->get<double>(), 0.0, 100.0);
    if (x < *v.min[i] || x > *v.max[i]) return false;
  }
  return true;
}

// What the follow-up step needs of the request that chose a sequence.
struct FollowUp {
  // Held by value, because the request is gone by the time the sequence ends and the callback
  // reads this.
  std::string event_id, next_sequence;
  bool next_is_action = false;
  Json next_id, speech, add_callback, animation_start_time;
};

void follow_up(const FollowUp& f) {
  if (is_loading(f.event_id)) return;  // a newer sequence is on its way
  const std::string& next = f.next_sequence;
  // The idle names and real actions go back through the handler, so diseases and needs are looked
  // at anew before the next clip. Any other name is taken from the tables and sent straight to the
  // pet, leaving last_action and the idle count as they were.
  if (next == "idle" || next == "idle_bed" || next == "idle_boat" || f.next_is_action) {
    rt().bus().post("stats_update", Json{{"action", next}, {"to_setup", true}, {"event_id", f.event_id}});
  } else {
    // No "check" is set, so need ranges do not filter here. No next_sequence is passed on either:
    // what comes after this clip is the variant's own choice, or "idle".
    Json req{{"name", next}, {"event_id", f.event_id}};
    if (!f.next_id.is_null()) req["id"] = f.next_id;
    if (!f.speech.is_null()) req["speech"] = f.speech;
    Json r = find_animation(req);
    if (!r.is_null()) {
      r["name"] = "update_character";
      r["anim_name"] = next;
      // The speech is offered half of the time. Without a speech no number is drawn, and the field
      // is set to null.
      r["speech"] = (!f.speech.is_null() && roll(1, 100) <= 50) ? f.speech : Json();
      if (!f.animation_start_time.is_null()) r["animation_start_time"] = f.animation_start_time;
      state().last_animation = next;
      display_event(r, "anim_name");
      rt().bus().post("update_character", r);
    }
  }
  if (!f.add_callback.is_null()) event_callbacks::call(f.add_callback);
}

// The step of the action handler that chooses and sends the pet's sequence.
void animate(const Json& event, const lib_stats_events_def::ActionDef* def, const std::string& id, bool main_pet) {
  // Runs before the handler stores last_action, so s.last_action is still the action before this
  // one.
  State& s = state();
  // The event's animation replaces the definition's as a whole; the two are not merged. A value
  // that is not an object, such as false, sends no sequence at all, even if the definition has
  // one.
  const Json* rec_p = field(event, "animation");
  if (!rec_p && def && def->animation.is_object()) rec_p = &def->animation;
  if (!rec_p || !rec_p->is_object()) return;
  const Json& rec = *rec_p;
  // Must come before the choice: from here on the follow-up of the sequence still playing stays
  // silent.
  set_loading(id, true);
  const bool speak = !is_false(event, "speak");
  // This speech goes out with the sequence chosen now, while req["speech"] further down is kept
  // for its follow-up.
  Json speech = speak && field(event, "speech") ? *field(event, "speech") : Json();

  Json req = Json::object();
  req["name"] = text_of(rec, "anim_name");
  if (const Json* v = field(rec, "id")) req["id"] = *v;
  // Where both give a value, the event's beats the record's.
  if (const Json* v = field(event, "next_sequence")) req["next_sequence"] = *v;
  else if (const Json* v2 = field(rec, "next_sequence")) req["next_sequence"] = *v2;
  if (const Json* v = field(event, "next_is_action")) req["next_is_action"] = *v;
  else if (const Json* v2 = field(rec, "next_is_action")) req["next_is_action"] = *v2;
  if (const Json* v = field(rec, "next_id")) req["next_id"] = *v;
  if (const Json* v = field(event, "add_anim_callback")) req["add_callback"] = *v;
  if (const Json* v = field(event, "speech_next")) req["speech"] = *v;
  if (const Json* v = field(event, "animation_start_time")) req["animation_start_time"] = *v;
  req["is_loop"] = is_true(rec, "is_loop");
  // An action that the scene itself ends holds its last pose: no follow-up clip is chained.
  req["hold_last_pose"] = is_true(rec, "hold_last_pose");
  bool wander = false;
  bool to_setup = is_true(event, "to_setup") || is_true(rec, "to_setup");

  const double before_random = constants::num("anim_idle_cnt_before_random", 2);
  const double force_random = constants::num("anim_idle_cnt_force_random", 2);
  const double random_prob = constants::num("anim_random_probability", 100);
  // With both counts at 2, the first idle stays idle and the second turns random without a roll.
  // With 2, 4 and a probability of 50, the second and third would each have an even chance and the
  // fourth would be certain.
  auto turns_random = [&](int count, bool allow) {
    return count >= before_random && allow && (count >= force_random || roll(1, 100) <= random_prob);
  };

  // The presence of no_stats_check is enough, whatever its value. Such an idle takes the other
  // branch: no diseases or urgent needs are looked at, and the count goes back to 0.
  if (req["name"] == "idle" && !field(event, "no_stats_check")) {
    to_setup = true;
    wander = true;
    double fun = stat("fun");
    // In the hospital, in the spa and for other characters fun counts as full, so a low value
    // cannot steer the choice.
    if (s.hospital_mode || spa_mode() || !main_pet) fun = 100;
    // The same order as in the gate: disease, toilet, food, sleep. The first that applies names
    // the sequence, and the idle count is left alone.
    if (main_pet && !s.friend_mode) {
      const Json disease = health_priority();
      if (disease.is_object()) {
        req["name"] = disease.value("animation", "idle");
        // A disease speaks at once. The three needs below put their speech into the request
        // instead, so it comes with the follow-up.
        speech = speak ? Json("hospital") : Json();
      } else if (wc_priority().value_or(false)) {
        req["name"] = "wc_need";
        req["speech"] = "toilet";
      } else if (food_priority().value_or(false)) {
        req["name"] = "hungry";
        req["speech"] = "eat";
      } else if (sleep_priority().value_or(false)) {
        req["name"] = "tired";
        req["speech"] = "sleep";
      } else {
        req["fun"] = fun;
        // Fun is tested against the variants' ranges unless the event turns check off, as the idle
        // retry does.
        req["check"] = field(event, "check") ? *field(event, "check") : Json(true);
        // Counted per character. The count goes back to 0 on a random turn, so at limits of 2
        // idles run idle, random, idle, random.
        int count = s.idle_count[id] + 1;
        if (turns_random(count, !s.hospital_mode)) {
          req["name"] = "random";
          count = 0;
        }
        s.idle_count[id] = count;
        // A bored pet that still shows the plain idle asks to play in 30 of 100 cases. This
        // replaces any speech the event brought.
        if (fun <= constants::num("priority_play", 25) && req["name"] == "idle" && s.last_action != "hanging" &&
            roll(1, 100) <= 30)
          speech = speak ? Json("play") : Json();
      }
    } else {
      // Visits and other characters: toilet, food and sleep are not looked at, and a disease only
      // for the main pet.
      const Json disease = main_pet ? health_priority() : Json();
      if (disease.is_object()) {
        req["name"] = disease.value("animation", "idle");
      } else {
        int count = s.idle_count[id] + 1;
        // Other characters send neither fun nor check, so need ranges do not narrow their choice.
        if (main_pet) {
          req["fun"] = fun;
          req["check"] = true;
        }
        if (turns_random(count, true)) {
          req["name"] = "random";
          count = 0;
        }
        s.idle_count[id] = count;
      }
    }
  } else {
    // Any other animated action breaks the row of idles.
    s.idle_count[id] = 0;
    if (main_pet) {
      // Lists the needs whose ranges the variants must fit. A number in the event stands in for
      // the stored stat.
      const Json* checks = field(rec, "check_stats");
      if (checks && checks->is_array()) {
        req["check"] = true;
        for (const Json& n : *checks) {
          if (!n.is_string()) continue;
          const std::string need = n.get<std::string>();
          const Json* given = field(event, need.c_str());
          req[need] = given && given->is_number() ? given->get<double>() : stat(need);
        }
      }
    } else {
      wander = is_true(event, "random_walk");
    }
  }
  // Only "random" spreads its picks by play count; other names draw evenly.
  if (req["name"] == "random") req["check_statistics"] = true;
  req["event_id"] = id;
  // In the spa the fun tested is 100, for requests that test fun at all: a request that does
  // not (a walk tests health only) would otherwise drop every variant without a fun range.
  if (spa_mode() && req.contains("fun")) req["fun"] = 100;
  if (const Json* v = field(event, "forced_sequences")) req["forced_sequences"] = *v;

  Json r = find_animation(req);
  if (r.is_null()) {
    // find_animation returns without clearing the flag when the name is unknown. Left set, it
    // would keep this character's follow-ups silent.
    set_loading(id, false);
    schedule_idle_retry(id);
    return;
  }
  s.idle_retries[id] = 0;
  if (const Json* cb = field(event, "anim_callback")) {
    // find_animation has already registered its follow-up here. It is released before the sender's
    // callback takes the slot, and with it go the follow-up's speech and the added callback.
    event_callbacks::release(r["anim_callback"]);
    r["anim_callback"] = *cb;
  }
  r["name"] = "update_character";
  r["anim_name"] = req["name"];
  // Either side can switch a flag on; a false in the event does not undo the record's true.
  auto flag = [&](const char* k) { return is_true(event, k) || is_true(rec, k); };
  r["to_setup"] = to_setup;
  r["no_clothes"] = flag("no_clothes");
  r["is_minigame"] = flag("is_minigame");
  r["is_loop"] = flag("is_loop");
  r["update_on_load"] = flag("update_on_load");
  if (const Json* v = field(event, "animation_start_time")) r["animation_start_time"] = *v;
  r["speech"] = speech;
  r["random_walk"] = wander;
  s.last_animation = req["name"].get<std::string>();
  display_event(r, "anim_name");
  rt().bus().post("update_character", r);
}

}  // namespace

// ---- the action handler ----

void post_action(const std::string& action, Json extra, bool of_pet) {
  // extra is the function's own copy. With of_pet, an event_id already in it is overwritten.
  extra["action"] = action;
  if (of_pet) extra["event_id"] = kMainCharacter;
  rt().bus().post("stats_update", extra);
}

// Returns false only for an event that is no object or has no action name. A lost roll returns
// true, since the event was dealt with.
bool stats_update_listener(Json& event) {
  State& s = state();
  if (!event.is_object()) return false;
  const std::string action = text_of(event, "action");
  if (action.empty()) return false;
  const std::string id = character_of(event);
  const bool main_pet = id == kMainCharacter;
  // The timer's event applies effects and runs its callback, but is not displayed, moves no
  // animation and does not become last_action.
  const bool timer = action == "timer_update";
  const auto* def = lib_stats_events_def::get(action);

  const Json* p = field(event, "probability");
  std::optional<double> prob;
  if (p && p->is_number()) prob = p->get<double>();
  else if (def && def->probability) prob = def->probability;
  // Passes when the probability is at least the roll of 1 to 100: 30 passes on 30 of 100 rolls,
  // 100 passes every time and 0 never. A lost roll skips the callback as well.
  if (prob && *prob < double(roll(1, 100))) return true;

  if (!timer) display_event(event, "action");
  const Json* effects = field(event, "effects");
  if (!effects && def && def->effects.is_array()) effects = &def->effects;
  // Effects sent for another character are ignored, though its animation still plays below.
  if (effects && effects->is_array() && main_pet) {
    // Timer effects reach the player's pet even during a visit; other effects then go to the
    // friend's.
    const bool own = timer || !s.friend_mode;
    const bool osd = is_true(event, "osd_show") || (def && def->osd_show);
    double before[4];
    detail::note_needs(before);
    // Holding back the interface turns many stat changes into one refresh at the end. The earlier
    // value is put back instead of false, so a hold set by a caller survives.
    const bool held = s.interface_update_disabled;
    s.interface_update_disabled = true;
    for (const Json& e : *effects) apply_effect(e, own, osd);
    // Compares the needs with the note taken before the effects, so a rise cut off at 100 earns
    // only for the part that happened. It stays inside the hold because it changes progress too.
    grant_rise_experience(detail::own_need_sum_rise(before));
    s.interface_update_disabled = held;
    update_interface();
  }
  if (!timer) {
    animate(event, def, id, main_pet);
    s.last_action = action;
  }
  if (const Json* cb = field(event, "callback")) event_callbacks::call(*cb);
  return true;
}

void grant_rise_experience(double rise) {
  if (rise <= 0) return;
  add_experience(rise / 400.0 * 4.0 * constants::num("status_xp_value", 5));
}

// Turns experience into a share of the current level, as progress is kept in percent. At a level
// that takes 30, 3 experience adds 10.
void add_experience(double xp) {
  const Json& settings = game::globals().zerilo_settings;
  if (settings.contains("level_xp_factor") && settings["level_xp_factor"].is_number())
    xp *= settings["level_xp_factor"].get<double>();
  if (xp == 0) return;
  // Clamped as a double first, since converting one outside the range of int is undefined.
  const int level = int(std::clamp(number_or(get_stats_data("level", true), 1), 1.0, double(std::numeric_limits<int>::max())));
  const double takes = levels_def::for_level(level).xp;
  // A level that takes nothing is filled at once, which also avoids dividing by zero.
  const double share = takes == 0 ? 100 : xp / takes * 100;
  if (share == 0) return;
  inc_stats_data("progress", share, true);
}

// The amount earns its band's value: 251 coins give 2. An amount outside the bands posts nothing,
// be it negative, above 1000000 or between two bands like 250.5. The reward travels as an event,
// so the handler pays it out and shows the notice.
void currency_to_xp(double amount, const std::string& currency) {
  const auto* bands = bands_for(currency);
  if (!bands || !std::isfinite(amount)) return;
  for (const Band& b : *bands) {
    if (b.from <= amount && amount <= b.to) {
      rt().bus().post("stats_update", Json{{"action", "currency_to_xp"},
                                           {"effects", Json::array({Json{{"name", "xp"}, {"value", b.xp}}})},
                                           {"osd_show", true}});
      return;
    }
  }
}

// ---- the action gate ----

GateResult dispatchEvent(const Json& event, bool force) {
  // Lets an action through by posting it, or posts a refusal in its place. Force, a visit or
  // another character skips the tests.
  State& s = state();
  const std::string id = character_of(event);
  std::string deny = text_of(event, "deny_action");
  if (deny.empty()) deny = "deny_action";
  GateResult res;
  if (force || s.friend_mode || id != kMainCharacter) {
    res.allowed = true;
  } else {
    const auto* def = lib_stats_events_def::get(text_of(event, "action"));
    // A mark in the event replaces the definition's, so false lifts it for this one event.
    const Json* fp = field(event, "food_priority");
    const Json* sp = field(event, "sleep_priority");
    const bool food_flag = fp ? fp->is_boolean() && fp->get<bool>() : (def && def->food_priority);
    const bool sleep_flag = sp ? sp->is_boolean() && sp->get<bool>() : (def && def->sleep_priority);
    // Disease and toilet stop every action that is tested. Hunger and tiredness stop only the
    // marked ones.
    if (health_priority().is_object()) res.reason = "hospital";
    else if (wc_priority().value_or(false)) res.reason = "toilet";
    else if (food_flag && food_priority().value_or(false)) res.reason = "eat";
    else if (sleep_flag && sleep_priority().value_or(false)) res.reason = "sleep";
    res.allowed = res.reason.empty();
  }
  if (res.allowed) {
    // check_only holds back just the allowed action. A refusal is still posted unless dont_deny is
    // set.
    if (!is_true(event, "check_only")) rt().bus().post("stats_update", Json(event));
    return res;
  }
  if (!is_true(event, "dont_deny")) {
    Json refusal{{"action", deny}, {"event_id", id}};
    if (!is_false(event, "speak")) refusal["speech"] = res.reason;
    // The refusal carries the sender's callback, so it runs when the refusal is handled. The
    // deny_callback becomes the callback of the refusal's animation.
    if (const Json* cb = field(event, "callback")) refusal["callback"] = *cb;
    if (const Json* cb = field(event, "deny_callback")) refusal["anim_callback"] = *cb;
    rt().bus().post("stats_update", refusal);
  }
  return res;
}

// A sick pet takes nothing but potions and a hungry one refuses nothing. Otherwise rolls of 1 to
// 24 refuse, which is 24 of 100.
bool refuses_food(bool is_potion) {
  if (is_potion) return false;
  if (health_priority().is_object()) return true;
  return !food_priority().value_or(false) && roll(1, 100) < 25;
}

// Without a scene manager the name is empty, so none of the scene tests below holds.
std::string current_scene_name() {
  auto* sm = game::globals().composer;
  return sm ? sm->current_name() : std::string();
}
bool spa_mode() { return current_scene_name().find("spa_") != std::string::npos; }
bool is_in_hospital() { return current_scene_name().find("home_hospital_") != std::string::npos; }
bool gym_mode() { return current_scene_name() == "home_gym"; }

// Returns a copy of the disease record, or null when there is none or the scene is the spa or gym.
// Hospital mode is not looked at, so a disease still counts there.
Json health_priority(bool own) {
  if (spa_mode() || gym_mode()) return Json();
  Json* sick = get_game_data("sick", own);
  if (!sick || !sick->is_object()) return Json();
  // Reading has a side effect: a stored "nose" is removed and reported as healthy.
  if (sick->value("name", "") == "nose") {
    set_game_data("sick", Json(), own);
    return Json();
  }
  return *sick;
}

namespace {
// Empty means that the need is not judged in the gym; callers turn that into false. Limits are
// inclusive: with 90, wc is urgent at 90 but not at 89.99, and with 25, food is urgent at 25 but
// not at 25.01.
std::optional<bool> need_test(const char* need, bool at_least, const char* threshold, double fallback) {
  if (state().hospital_mode || spa_mode()) return false;
  if (gym_mode()) return std::nullopt;
  const Json* v = get_stats_data(need, true);
  if (!v || !v->is_number()) return false;
  const double limit = constants::num(threshold, fallback);
  return at_least ? v->get<double>() >= limit : v->get<double>() <= limit;
}
}  // namespace

std::optional<bool> wc_priority() { return need_test("wc", true, "priority_wc", 90); }
std::optional<bool> food_priority() { return need_test("food", false, "priority_food", 25); }
std::optional<bool> sleep_priority() { return need_test("sleep", false, "priority_sleep", 25); }
std::optional<bool> fun_priority() { return need_test("fun", false, "priority_play", 25); }

// All places to sleep are cleared together with the timer mode; visit_friend reads char_sleeping
// to choose the mode after a visit.
void wake_up_character() {
  for (const char* k : {"char_sleeping", "dog_house_sleep", "hammock_sleep", "in_bed", "char_sleeping_outside"})
    set_game_data(k, 0);
  set_update_timer_data("default");
}

// ---- the animation choice ----

Json find_animation(const Json& req) {
  // Picks a variant and builds the record for the pet, or returns null. It registers callbacks in
  // that record but posts nothing; sending is left to the caller.
  const std::string name = text_of(req, "name");
  const std::string id = character_of(req);
  std::vector<def_sequences::Variant> forced;
  const std::vector<def_sequences::Variant>* list = nullptr;
  if (const Json* f = field(req, "forced_sequences"); f && f->is_array()) {
    // chosen may point into this local list, so the list has to live until the record is built.
    int pos = 0;
    for (const Json& r : *f) forced.push_back(def_sequences::from_json(r, ++pos));
    list = &forced;
  } else {
    list = def_sequences::get(name);
  }
  if (!list) return Json();

  const def_sequences::Variant* chosen = nullptr;
  const Json* want = field(req, "id");
  if (want && want->is_number()) {
    // The id is a position counted from 1 and passes by every filter. One outside the list is
    // ignored and the normal draw takes over.
    const long long pos = want->get<long long>();
    if (pos >= 1 && pos <= (long long)list->size()) chosen = &(*list)[std::size_t(pos - 1)];
  }
  if (!chosen) {
    std::vector<const def_sequences::Variant*> cands;
    const bool check = is_true(req, "check");
    for (const auto& v : *list) {
      if (state().friend_mode && v.not_friend) continue;
      if (check && !holds_needs(v, req)) continue;
      cands.push_back(&v);
    }
    if (!cands.empty()) {
      if (is_true(req, "check_statistics")) chosen = pick_by_plays(name, cands);
      else chosen = cands[std::size_t(roll(1, (long long)cands.size()) - 1)];
    }
  }
  if (!chosen) {
    set_loading(id, false);
    return Json();
  }

  Json r = Json::object();
  r["sequence"] = get_sequence(*chosen, true);
  r["must_finish"] = chosen->must_finish;
  r["event_id"] = id;
  // Clears the loading flag when it is called, which lets this sequence's own follow-up act later.
  r["event_callback"] = event_callbacks::add([id](Json&) { set_loading(id, false); });
  // The request's name comes first, then a draw from the variant's list, then "idle".
  std::string next = text_of(req, "next_sequence");
  if (next.empty() && !chosen->next_animations.empty())
    next = chosen->next_animations[std::size_t(roll(1, (long long)chosen->next_animations.size()) - 1)];
  if (next.empty()) next = "idle";
  r["next_sequence"] = next;
  // A looping or held sequence gets no follow-up callback, though next_sequence is still filled
  // in.
  if (!is_true(req, "is_loop") && !is_true(req, "hold_last_pose")) {
    FollowUp f;
    f.event_id = id;
    f.next_sequence = next;
    f.next_is_action = is_true(req, "next_is_action");
    if (const Json* v = field(req, "next_id")) f.next_id = *v;
    if (const Json* v = field(req, "speech")) f.speech = *v;
    if (const Json* v = field(req, "add_callback")) f.add_callback = *v;
    if (const Json* v = field(req, "animation_start_time")) f.animation_start_time = *v;
    r["anim_callback"] = event_callbacks::add([f](Json&) { follow_up(f); });
  }
  return r;
}

// Joins the start, the repeated loop and the end. With names set, clips without a name are left
// out; otherwise the raw ids are listed.
Json get_sequence(const def_sequences::Variant& v, bool names) {
  Json out = Json::array();
  auto put = [&](long long clip) {
    if (!names) {
      out.push_back(clip);
    } else if (const std::string* n = def_animations::name(clip)) {
      out.push_back(*n);
    }
  };
  for (long long c : v.start) put(c);
  // A count below 1 still plays the loop once. With random_loops the count becomes the upper
  // limit: 3 gives one to three rounds.
  int loops = std::max(1, v.loops);
  if (v.random_loops) loops = int(roll(1, loops));
  for (int i = 0; i < loops; ++i)
    for (long long c : v.loop) put(c);
  for (long long c : v.end) put(c);
  return out;
}

// Strings all variants together in table order; null for an unknown name.
Json get_raw_animations(const std::string& name) {
  const auto* list = def_sequences::get(name);
  if (!list) return Json();
  Json out = Json::array();
  for (const auto& v : *list)
    for (auto& n : get_sequence(v, true)) out.push_back(n);
  return out;
}

// Forgets the loading flag and both counters, so the character starts like one never seen.
void reset_character_data(const std::string& event_id) {
  state().loading_animation.erase(event_id);
  state().idle_count.erase(event_id);
  state().idle_retries.erase(event_id);
}

void display_event(const Json& event, const std::string& fld, double delay) {
  const Json& st = game::globals().zerilo_settings;
  // Shows something only with debug on and a display set. A debug_osd of false turns it off; a
  // missing one does not.
  if (st.value("debug", false) != true || is_false(st, "debug_osd") || !state().osd_show) return;
  const Json* v = field(event, fld.c_str());
  if (!v) return;
  const bool action = fld == "action";
  state().osd_show(Json{{"text", game::utils::to_text(*v)},
                        {"x", action ? 240 : 350},
                        {"y", 160},
                        {"size", 10},
                        {"color", action ? Json::array({0, 0, 1}) : Json::array({1, 0, 0})},
                        {"delay", delay},
                        {"fadeout_delay", 3000},
                        {"distance", 160}});
}

// ---- diseases ----

Json set_disease(const Json& disease, std::optional<double> health_change) {
  // Takes a name, a list to draw from, or null for a cure. Returns the stored record, and null
  // after a cure or when the input is not usable.
  std::string name;
  if (disease.is_array()) {
    // An empty list changes nothing, unlike null, which cures.
    if (disease.empty()) return Json();
    const Json& pick = disease[std::size_t(roll(1, (long long)disease.size()) - 1)];
    if (pick.is_string()) name = pick.get<std::string>();
    else return Json();
  } else if (disease.is_string()) {
    name = disease.get<std::string>();
  } else if (!disease.is_null()) {
    return Json();
  }
  // A list may draw "nose": it is stored and cleared by the next need test.
  if (!name.empty() && (name != "nose" || disease.is_array())) {
    auto it = diseases_def().find(name);
    // An unknown name leaves the present disease in place.
    if (it == diseases_def().end()) return Json();
    const DiseaseDef& d = it->second;
    Json rec{{"disease_id", d.disease_id}, {"animation", d.animation}, {"name", d.name}, {"speak", d.speak}};
    set_game_data("sick", rec);
    if (health_change) inc_stats_data("health", *health_change, true);
    return rec;
  }
  // The cure, reached by null or a plain "nose". It also sets next_sick_time: two numbers give a
  // roll between them, one number is taken as it is, and anything else counts as 0, which means
  // now.
  set_game_data("sick", Json());
  const Json& t = constants::get("get_sick_timeout");
  double safe = 0;
  if (t.is_array() && t.size() >= 2 && t[0].is_number() && t[1].is_number())
    safe = double(roll(t[0].get<long long>(), t[1].get<long long>()));
  else if (t.is_number()) safe = t.get<double>();
  set_game_data("next_sick_time", now() + safe, true);
  return Json();
}

// ---- play modes ----

void visit_friend(bool on) {
  State& s = state();
  if (on) {
    s.friend_mode = true;
    set_update_timer_data("visit");
  } else {
    s.friend_data = Json();
    // Cleared before the mode is chosen, because during a visit the update timer stays at "visit".
    s.friend_mode = false;
    set_update_timer_data(number_or(get_game_data("char_sleeping", true), 0) == 1 ? "sleep" : "default");
  }
  // Play counts start afresh on both sides of a visit, since the friend filter changes which
  // variants take part.
  s.statistics_data.clear();
}

void set_hospital_mode(bool on) {
  // Leaving always asks for "default", even if the pet is asleep.
  state().hospital_mode = on;
  set_update_timer_data(on ? "hospital" : "default");
}

void set_rentable_minigame(std::optional<int> id) {
  // Stores an offer of 24 hours unless the constants say otherwise; a missing id is kept as null.
  const double t = now();
  set_game_data("rentable_minigame",
                Json{{"id", id ? Json(*id) : Json()}, {"start_time", t}, {"end_time", t + constants::num("minigame_rentable_duration", 24) * 3600}},
                true);
}

bool check_rentable_minigame() {
  Json* r = get_game_data("rentable_minigame", true);
  if (!r || !r->is_object()) return false;
  const Json* st = field(*r, "start_time");
  const Json* en = field(*r, "end_time");
  // A record without two usable times counts as not running and is left as it is.
  if (!st || !en || !st->is_number() || !en->is_number()) return false;
  const double t = now();
  if (t < st->get<double>()) {  // the clock was set back: the offer starts again, for a rent's length
    (*r)["start_time"] = t;
    (*r)["end_time"] = t + constants::num("minigame_rent_duration", 12) * 3600;
  }
  // The end itself no longer belongs to the offer, and an offer that is over is removed.
  if ((*r)["end_time"].get<double>() <= t) {
    set_game_data("rentable_minigame", Json(), true);
    return false;
  }
  return true;
}

Json get_rentable_minigame() {
  check_rentable_minigame();
  // Looked up again after the check, which may just have removed the record.
  Json* r = get_game_data("rentable_minigame", true);
  return r ? *r : Json();
}

}  // namespace game::lib_stats
