// The bedroom's sleep cycle: when the pet in the bed falls asleep and what it does when it
// cannot, the alternation of deep sleep and dreams, the sleep potion, waking up, placing the
// pet when the room is entered, and the pet's touches in the bed, at the computer and carried.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/home_bedroom.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"

namespace game::rooms {

namespace inv = home_lib_inventory;
using engine::TouchPhase;

namespace {
// Every action this file sends the pet goes out as a stats_update event on the bus, so the order
// of these posts is the order in which its actions are asked for.
void post_stats(Json ev) { rt().bus().post("stats_update", ev); }
bool pet_ill() { return !lib_stats::health_priority().is_null(); }
bool wc_pressing() { return lib_stats::wc_priority().value_or(false); }
bool food_critical() { return lib_stats::food_priority().value_or(false); }
double sleep_need() { return lib_stats::stat("sleep"); }
// Only a stored number equal to 1 counts as night; a missing value or one of another type counts
// as day.
bool night() {
  const Json* n = lib_stats::get_game_data("night");
  return n && n->is_number() && n->get<double>() == 1;
}
bool asleep() { return bedroom_data::flag("char_sleeping", false); }
// Changes the store's update timer together with the flag, so that stats run at the sleep rate
// exactly while char_sleeping is 1. Code that starts or ends sleep goes through here; writing the
// flag alone would leave the wrong timer running.
void set_sleeping(bool on) {
  lib_stats::set_update_timer_data(on ? "sleep" : "default");
  lib_stats::set_game_data("char_sleeping", on ? 1 : 0);
}
// Being stroked is a separate state of a pet that still lies in the bed, so touch code must accept
// both names.
bool in_bed_state(const std::string& s) { return s == "bed" || s == "bed_pleased"; }

// Starts a named timer of an object's registry, cancelling the one it replaces.
void restart_timer(lib_object::LibObject& owner, const std::string& name, double ms, std::function<void()> fn,
                   int iterations = 1) {
  // Without this cancel, the old timer would still fire beside its replacement, since the registry
  // keeps one entry per name.
  owner.cancel_timer(name);
  auto guarded = owner.guard([fn = std::move(fn)] { fn(); });
  owner.timers.set(name, lib_object::timers().after(ms, [guarded](const engine::TimerEvent&) { guarded(); }, iterations));
}
}  // namespace

// The pet's x and y are relative to its present parent, which may be the bed's character layer or
// the room's, so they go through content coordinates before being compared with furniture. A pet
// without a parent gives {0, 0}.
std::pair<double, double> HomeBedroom::pet_in_room() const {
  auto p = pet();
  if (!p || !p->parent() || !room) return {0, 0};
  double cx = 0, cy = 0, rx = 0, ry = 0;
  p->parent()->local_to_content(p->x, p->y, cx, cy);
  room->content_to_local(cx, cy, rx, ry);
  return {rx, ry};
}

// All of these must hold: the pet is in the bed, light and lamp are off, it is dark enough or
// night, and the sleep stat is within its limit. With the default 0.75, a blind at 0.74 by day
// fails, while at night even an open blind passes. assume_in_bed is for add_scene_char, which asks
// while the new pet is still in state "floor".
bool HomeBedroom::ready_to_sleep(bool assume_in_bed) const {
  auto p = pet();
  if (!p || !(p->current_state == "bed" || assume_in_bed)) return false;
  if (light_on() || lamp_on()) return false;
  if (!(window_darkness() >= constants::num("sleep_darkness", 0.75) || night())) return false;
  return sleep_need() <= constants::num("max_sleep_for_sleeping", 100);
}

// Chooses what a pet in the bed does, by rank: illness, forced deep sleep, toilet, hunger,
// ordinary sleep, lying awake. deep true forces sleep past the needs and the room's light, false
// forbids falling asleep, and an empty value lets ready_to_sleep decide. skip_needs passes over
// toilet and hunger but not illness.
void HomeBedroom::select_bed_action(std::optional<bool> deep, bool skip_needs) {
  // wake_up's animation callback ends here, so this is where the next wake_up becomes possible
  // again.
  is_waking_up = false;
  hint(false);
  end_cuddle(false);
  // ready_to_sleep accepts just "bed", so a pet still marked as pleased could not fall asleep
  // below.
  if (auto p = pet(); p && p->current_state == "bed_pleased") p->current_state = "bed";
  std::string action, speech;
  bool sleeps = false, start_hint = false;
  if (pet_ill()) action = "idle_bed_sick", speech = "hospital";
  else if (deep == true) action = "deep_sleep", sleeps = true;
  else if (!skip_needs && wc_pressing()) action = "idle_bed_wc", speech = "toilet";
  else if (!skip_needs && food_critical()) action = "idle_bed_hungry", speech = "eat";
  else if (ready_to_sleep() && deep != false) action = "sleep", sleeps = true;
  else action = "idle_bed", start_hint = true;
  Json ev{{"action", action}};
  if (!speech.empty()) ev["speech_next"] = speech;
  post_stats(ev);
  if (sleeps) {
    set_sleeping(true);
    // Delay 0 marks the first switch of this sleep, and silent keeps it from posting a second
    // action right after the one just sent.
    if (pet()) set_dreaming(true, 0, true);
  } else {
    set_sleeping(false);
    if (auto p = pet()) p->sleep(false);
  }
  // hint may call back into this method when a need presses. That ends after one round, because
  // the toilet and hunger branches leave start_hint false.
  if (start_hint) hint(true);
}

// Compares the stored sleep flag with what the room now allows and acts on a difference. If the
// light goes on over a sleeper, sleeping is true and ready false, so the pet wakes; if the room
// turns dark around an awake pet in bed, it is the other way round and it falls asleep. The result
// is false where there is no pet to judge or the home is a friend's.
bool HomeBedroom::check_sleep() {
  if (friend_mode()) return false;
  auto p = pet();
  if (!p) return false;
  const bool sleeping = asleep(), ready = ready_to_sleep();
  if (sleeping != ready) {
    if (ready) select_bed_action();
    else wake_up();
  } else if (!sleeping && p->current_state == "bed") {
    // Awake and still not ready: the hint's delay starts over from this change in the room.
    hint(true);
  }
  return true;
}

// Moves the pet into the bed or out onto the floor and brings state, parent layer, stored flags
// and camera along. deep is handed on to select_bed_action, and pos matters just when leaving the
// bed, where reset_character takes it.
void HomeBedroom::put_in_bed(bool in, std::optional<bool> deep, const Json& pos) {
  auto p = pet();
  if (!p) return;
  p->mute();
  p->sleep(false);
  if (in && bed) {
    p->walk_to(std::nullopt);
    p->cancel_transition("posy_reset");
    end_cuddle(false);
    // Must come before select_bed_action below, whose check for sleep reads this state.
    p->current_state = "bed";
    bed->layers["character"]->insert(p);
    // Coordinates are now those of the bed's character layer, so the pet moves with the bed. The
    // 0.8 scale is repeated in the flip here and in add_scene_char; change them together.
    p->x = -10;
    p->y = 0;
    p->y_scale = 0.8;
    p->set_char_flip(false, 0.8);
    p->set_follow_eyes(false);
    p->set_char_shadow("show", false);
    lib_stats::set_game_data("in_bed", 1);
    select_bed_action(deep);
    p->fix_camera = true;
    p->camera_offset = 50;
    p->center_camera = true;
    return;
  }
  end_cuddle(false);
  reset_character(pos);
  p->set_follow_eyes(false);
  post_stats(Json{{"action", "idle"}, {"to_setup", true}, {"speak", false}});
  set_sleeping(false);
  // A null value removes the key, so later reads find no in_bed at all rather than 0.
  lib_stats::set_game_data("in_bed", Json());
  p->sleep(false);
  set_dreaming(false);
}

// Plays the waking animation and lets its callback choose the next bed action. With keep true,
// used for a tap on a sleeper, char_sleeping stays 1 and keep becomes skip_needs, so in a dark
// room the pet goes back to sleep even with a full bladder. With keep false the flag drops at
// once.
void HomeBedroom::wake_up(bool keep) {
  set_dreaming(false);
  auto p = pet();
  // A second call during the animation stops here, so one waking posts one wake_up and registers
  // one callback.
  if (!p || is_waking_up || p->current_state != "bed" || !asleep()) return;
  is_waking_up = true;
  end_cuddle(false);
  p->sleep(false);
  p->mute();
  if (auto* a = sounds::audio()) a->stop(static_cast<int>(constants::num("event_channel", 32)));
  if (!keep) set_sleeping(false);
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  post_stats(Json{{"action", "wake_up"}, {"anim_callback", event_callbacks::add([self, keep](Json&) {
                                               // The animation may finish after the player has
                                               // left, so the callback holds the room weakly and
                                               // also checks that its scene still stands.
                                               if (auto s = self.lock(); s && s->room && !s->room->destroyed())
                                                 s->select_bed_action(std::nullopt, keep);
                                             })}});
}

// Arms a spoken hint about what keeps the pet awake. The old timer is cancelled first in every
// case, so hint(false) simply stops the chain.
void HomeBedroom::hint(bool on) {
  auto p = pet();
  if (p) p->cancel_timer("hint");
  // With the sleep stat above its limit a darker room would not help, so there is nothing to hint
  // at.
  if (!p || p->current_state != "bed" || !on || sleep_need() > constants::num("max_sleep_for_sleeping", 100)) return;
  if (wc_pressing() || food_critical()) {
    select_bed_action();
    return;
  }
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  // Each hint waits a random 4 to 7 seconds, and the end of the speech arms the next one.
  const double ms = static_cast<double>(rt().random()(4000, 7000));
  restart_timer(*p, "hint", ms, [self] {
    auto s = self.lock();
    if (!s) return;
    auto pt = s->pet();
    if (!pt) return;
    std::vector<std::string> keys;
    // Light and window are read when the timer fires, not when it was set. With the lamp on and
    // the blind open by day both keys are listed and one is picked; with neither the chain ends.
    if (s->lamp_on() || s->light_on()) keys.push_back("hint_light");
    if (s->window_darkness() < constants::num("sleep_darkness", 0.75) && !night()) keys.push_back("hint_window");
    if (keys.empty()) return;
    const auto pick = rt().random()(0, static_cast<long long>(keys.size()) - 1);
    pt->speak(keys[pick], Json::object(), [self] {
      if (auto s2 = self.lock(); s2 && s2->room && !s2->room->destroyed()) s2->hint(true);
    });
  });
}

// Starts or stops the alternation of sleep phases. On schedules one dream_switch, after the given
// delay or a random 10 to 15 seconds; off cancels it and forgets which phase was due, so a resumed
// sleep begins with deep sleep again.
void HomeBedroom::set_dreaming(bool on, std::optional<double> delay, bool silent) {
  if (!room) return;
  room->cancel_timer("switch_dreams");
  if (!on) {
    can_dream = false;
    return;
  }
  if (!pet()) return;
  const bool first = delay && *delay == 0;
  const double ms = delay ? *delay : 1000.0 * static_cast<double>(rt().random()(10, 15));
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  restart_timer(*room, "switch_dreams", ms, [self, first, silent] {
    if (auto s = self.lock()) s->dream_switch(first, silent);
  });
}

// One step of the cycle: can_dream says whether this phase is a dream, is flipped for the next,
// and the following step is scheduled at the end.
void HomeBedroom::dream_switch(bool first, bool silent) {
  room->cancel_timer("switch_dreams");
  auto p = pet();
  // Returning without rescheduling is what ends the cycle once the pet is awake. Callers may
  // therefore start dreaming on an awake pet without effect.
  if (!p || !asleep()) return;
  if (first && !can_dream) {
    lib_character::reset_dreams_queue(true);
    const auto& q = lib_character::dreams_queue();
    // A queue with 2 at its front makes the very first phase a dream; otherwise the sleep opens
    // with deep sleep.
    if (!q.empty() && q.front() == 2) can_dream = true;
  }
  std::string action;
  if (can_dream) {
    action = "deep_nightmare";
    can_dream = false;
    p->sleep(false, 0, 0, 0, true);
    std::weak_ptr<HomeBedroom> self = weak_from_this();
    // The bubble comes 2.5 seconds into the phase, well before the next switch at 10 seconds or
    // later.
    p->dream(2500, [self](const engine::TouchEvent&) {
      if (auto s = self.lock()) s->dream_touched();
    });
  } else {
    action = "deep_sleep";
    can_dream = true;
    p->mute();
    p->sleep(true, 1250);
  }
  if (!silent) post_stats(Json{{"action", action}});
  set_dreaming(true);
}

void HomeBedroom::dream_touched() {
  auto p = pet();
  if (!p) return;
  // Starts as an empty object so that the lookups below also work when no bubble is up; value()
  // throws on a null Json.
  Json action = Json::object();
  if (auto it = p->items.find("speech_bubble"); it != p->items.end())
    if (auto b = std::dynamic_pointer_cast<lib_character::SpeechBubble>(it->second)) action = b->dreams_action;
  if (action.contains("minigame_scene") && action["minigame_scene"].is_string()) {
    if (auto& hud = home_lib_interface::main_interface())
      hud->_button_handler(Json{{"name", "button_games"}, {"game_name", action["minigame_scene"]}});
  } else if (action.value("call_function", "") == "offer_sleep_potion") {
    offer_sleep_potion();
  }
  // The action was copied out of the bubble above, so silencing the pet last cannot take it away
  // while it is being used.
  if (auto pt = pet()) pt->mute();
}

// ---- the sleep potion ----

void HomeBedroom::offer_sleep_potion() {
  // The dialog reports the player's choice as JSON, and choose_potion gets its currency and video
  // name as text. The room may be gone by then, hence the weak pointer and the destroyed check.
  auto& hud = home_lib_interface::main_interface();
  if (!hud) return;
  const auto* potion = items_def_food::get(1);
  if (!potion || !pet()) return;
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  hud->show_too_tired_dialog(true, potion->raw, [self](const Json& target) {
    if (auto s = self.lock(); s && s->room && !s->room->destroyed())
      s->choose_potion(utils::text_field(target, "currency"), utils::text_field(target, "video_name"));
  }, "instant_sleep");
}

// Three ways out: a rewarded video, payment from the player's balance, or the buy-more dialog. The
// pet wakes only through apply_potion, so a refused or unfinished choice leaves it asleep.
void HomeBedroom::choose_potion(const std::string& currency, const std::string& video) {
  const auto* potion = items_def_food::get(1);
  if (!potion || !room) return;
  auto& hud = home_lib_interface::main_interface();
  if (hud) hud->show_too_tired_dialog(false);
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  if (currency == "video") {
    const std::string name = video.empty() ? constants::text("rv_name_sleep", "sleep_potion_video") : video;
    if (home_lib_interface::can_show_video(name)) {
      home_lib_interface::offer_rewarded_video(name, [self] {
        auto s = self.lock();
        if (!s || !s->room || s->room->destroyed()) return;
        utils::logEvent("rewarded_video", Json{{"rewarded_video_reward", "Sleep potion"}, {"sleep_potion_location", "Bedroom"}});
        s->apply_potion();
      }, room);
      // Nothing is charged on this path; the potion waits for the video's callback.
      return;
    }
    // No video to show: the watch-video popup in its error state, and the offer again once it closes.
    if (!hud) return;
    hud->show_watch_video_dialog("true", [self](const std::string&, bool) {
      auto s = self.lock();
      if (!s || !s->room || s->room->destroyed()) return;
      // The new offer opens from a zero-delay timer rather than from inside the closing popup's
      // own callback.
      restart_timer(*s->room, "re_offer_potion", 0, [self] {
        if (auto s2 = self.lock()) s2->offer_sleep_potion();
      });
    }, 0, "", "coins");
    hud->show_watch_video_dialog("set_error");
    return;
  }
  const Json* have = lib_stats::get_stats_data(currency, true);
  const double amount = have && have->is_number() ? have->get<double>() : 0;
  // With a price of 2, a balance of 2 pays and drops to 0, while 1 falls through to the buy-more
  // dialog. A missing or non-numeric balance counts as 0.
  if (amount >= potion->price) {
    lib_stats::Change change;
    lib_stats::inc_stats_data(currency, -potion->price, true, false, potion->name);
    // The charge must go through before the potion takes effect; a failed commit gives no potion.
    if (!change.commit()) return;
    rooms::play("shop_coins");
    apply_potion();
    return;
  }
  rooms::play("button_sound");
  buy_more_shown = currency;
  if (hud) hud->show_buy_more_dialog(true, currency);
}

void HomeBedroom::apply_potion() {
  const auto* potion = items_def_food::get(1);
  if (!potion || !bed) return;
  // Comes first because leaving the bed posts "idle"; posted later, it would follow the potion's
  // own action. The pet lands on the floor at the bed's x.
  put_in_bed(false, std::nullopt, Json{{"x", bed->x}});
  Json effects = Json::array();
  for (const auto& e : potion->effects) effects.push_back(Json{{"name", e.name}, {"value", e.value}});
  post_stats(Json{{"action", "eat_potion_good"}, {"effects", effects}});
  auto p = pet();
  if (p && room) {
    auto& kit = lib_particles::particles();
    if (!kit.has_emitter("POTION_EAT_E")) inv::init_potions_eat_particles(Json::object(), room);
    // Asked a second time because the setup above may not have produced the emitter.
    if (kit.has_emitter("POTION_EAT_E")) {
      kit.set_group("POTION_EAT_E", room);
      kit.set_position("POTION_EAT_E", p->x, p->y - p->height() / 2);
      kit.start("POTION_EAT_E");
    }
  }
  rooms::play("eat_potion");
  if (p && potion->raw.value("clean", false)) p->set_clean();
  if (p) p->fix_camera = true;
  utils::logEvent("use_potion", Json{{"potion_name", potion->name}});
  utils::logEvent("use_potion_bedroom", Json{{"potion_name", potion->name}});
}

// ---- entering the room ----

void HomeBedroom::add_scene_char(bool show, bool) {
  // Replaces the pet on entering and removes it on leaving, restoring bed and sleep from the
  // stored flags.
  if (lib_stats::state().tutorial_mode || !room) return;
  auto old = pet();
  // A pet leaving from the computer must take its light along, so the computer goes off and the
  // light pools are worked out again.
  if (!show && old && old->current_state == "comp") {
    old->current_state = "floor";
    if (desk) desk->set_computer_on(false);
    set_lights();
  }
  set_dreaming(false);
  room->destroy_item("character");
  if (show) {
    lib_character::Options o;
    o.char_touch = true;
    o.animation_file = "bedroom";
    o.speech_group = room->layers["interface"];
    o.is_dirty = !friend_mode() && bedroom_data::flag("is_dirty", false);
    std::weak_ptr<HomeBedroom> self = weak_from_this();
    o.pickup_callback = [self]() -> Json {
      auto s = self.lock();
      return s && s->room ? carry_layer_switch(*s->room) : Json();
    };
    auto p = lib_character::new_character(o);
    p->name = "character";
    p->props["idx"] = "character";
    p->x = cw() / 2;
    // With the defaults the floor line is 305 - 10 = 295.
    p->original_y = constants::num("character_y", 305) + constants::num("y_safe_offset", -10);
    p->y = *p->original_y;
    p->current_state = "floor";
    p->set_move_limits(room->char_min_x, room->char_max_x);
    room->layers["character"]->insert(p);
    room->items["character"] = p;
    // Both flags are read before put_in_bed, which overwrites them.
    const bool was_asleep = asleep(), in_bed = bedroom_data::flag("in_bed", false);
    const bool ready = ready_to_sleep(in_bed);
    if (was_asleep) {
      // A stored sleeper goes back to bed either way. In a dark room a sleep stat of 60 continues
      // as deep sleep, while 100 leaves it lying awake.
      if (sleep_need() >= 100 || !ready) put_in_bed(true, false);
      else put_in_bed(true, true);
    } else {
      put_in_bed(in_bed);
    }
    if (!was_asleep) {
      const double d = home_lib_interface::fields().scene_direction < 0 ? -1 : 1;
      const double f = friend_mode() ? -1 : 1;
      const double s = p->current_state == "bed" ? 0.8 : 1;
      // Direction, friend's home and bed scale multiply: arriving with a negative direction in
      // one's own home, in bed, gives -1 * 1 * 0.8 = -0.8.
      p->set_char_flip(true, d * f * s);
    }
    p->touch_override = [self](const engine::TouchEvent& e) {
      auto s = self.lock();
      return s && s->character_touch(e);
    };
  }
  room->on_add_scene_char(show);
  // In a friend's home the friend's pet walks in through the door, as in the other rooms.
  if (show) room->friend_walk_in();
}

// ---- the pet's touches ----

bool HomeBedroom::over_bed_zone(const inv::RoomCharacter&) const {
  if (!bed) return false;
  const auto [x, y] = pet_in_room();
  return std::abs(x - bed->x) < 45 && y < bed->y - constants::num("drop_offset_y", -20);
}

bool HomeBedroom::over_desk_zone(const inv::RoomCharacter&) const {
  if (!desk) return false;
  // The zone is lopsided: for a desk at x 300 it runs from 255 to 320.
  const auto [x, y] = pet_in_room();
  return x > desk->x - 45 && x < desk->x + 20 && y < desk->y + 20;
}

// Restarted by each stroke, so the pleasure lasts until one second passes without a move.
void HomeBedroom::start_cuddle_timer() {
  auto p = pet();
  if (!p) return;
  std::weak_ptr<HomeBedroom> self = weak_from_this();
  restart_timer(*p, "cuddle_timer", 1000, [self] {
    if (auto s = self.lock()) s->end_cuddle(true);
  });
}

// Stops both cuddle timers in every case. Only with back_to_bed does it also return a pleased pet
// to "bed", passing deep false so that stroking does not end in sleep even in a dark room.
void HomeBedroom::end_cuddle(bool back_to_bed) {
  auto p = pet();
  if (!p) return;
  p->cancel_timer("cuddle_timer");
  p->cancel_timer("cuddle_event");
  if (!back_to_bed || p->current_state != "bed_pleased") return;
  p->current_state = "bed";
  select_bed_action(false, false);
}

// Handles the pet in the bed, at the computer and in the air. A touch stops dreaming; then a
// stroke pleases, a pull upwards lifts, a short tap wakes or annoys, and a release over bed or
// desk puts the pet there. False is returned for what it does not claim, such as a release over
// the floor.
bool HomeBedroom::character_touch(const engine::TouchEvent& e) {
  if (friend_mode() || !room) return false;
  room->cancel_timer("check_move_event");
  auto p = pet();
  if (!p) return false;
  // A copy, because the branches below change current_state and still need the state the event
  // began with.
  const std::string state = p->current_state;
  if (!(in_bed_state(state) || state == "air" || state == "comp")) return false;
  const bool on_pet = p->touch_on_spine(e.x, e.y, in_bed_state(state));
  if (e.phase == TouchPhase::began) {
    set_dreaming(false);
    p->mute();
    if (on_pet) {
      p->set_focus(e.id);
      p->isFocus = true;
      hold_count = 0;
      std::weak_ptr<HomeBedroom> self = weak_from_this();
      // Ticks at 250 and 500 ms, so hold_count tells the length of the press: 0 or 1 may still be
      // a tap, 2 is a hold.
      restart_timer(*p, "touch_timer", 250, [self] {
        if (auto s = self.lock()) ++s->hold_count;
      }, 2);
    }
    p->props["can_drop_in_bed"] = false;
    p->props["can_drop_at_comp"] = false;
    p->props["can_drop"] = false;
    lifted_from.clear();
    return true;
  }
  if (!p->isFocus) return state != "air";
  const double dist = std::hypot(e.x - e.x_start, e.y - e.y_start);
  if (e.phase == TouchPhase::moved) {
    if (state == "air") {
      bool in_bed_zone = false, at_comp = false;
      // An ill pet finds no drop zone, so it can be laid neither in the bed nor at the computer.
      if (!pet_ill()) {
        in_bed_zone = over_bed_zone(*p);
        at_comp = !in_bed_zone && over_desk_zone(*p);
      }
      // The place the pet was lifted out of takes it back only once it has been carried off
      // it: the bed's zone reaches up over the whole bed, so a lift straight up out of the bed
      // would otherwise drop it back in.
      if (lifted_from == "bed" ? in_bed_zone : lifted_from == "desk" && at_comp) in_bed_zone = at_comp = false;
      else lifted_from.clear();
      p->props["can_drop_in_bed"] = in_bed_zone;
      p->props["can_drop_at_comp"] = at_comp;
      const bool over = in_bed_zone || at_comp;
      // The hanging action is posted on a change, not on every move inside the zone.
      if (over != p->props.value("can_drop", false)) {
        post_stats(Json{{"action", over ? "hanging_drop_start" : "hanging_drop_end"}});
        p->props["can_drop"] = over;
      }
      std::weak_ptr<HomeBedroom> self = weak_from_this();
      engine::TouchEvent again = e;
      // Repeats the last event while the finger rests, so the zones keep being checked. Any newer
      // event cancels it at the top of this method.
      restart_timer(*room, "check_move_event", 250, [self, again] {
        if (auto s = self.lock()) s->character_touch(again);
      });
      return false;
    }
    if (on_pet) {
      if (state == "bed_pleased") {
        start_cuddle_timer();
      } else if (state == "bed" && !asleep() && !(e.y_start - e.y >= 20) && dist > 20 && hold_count > 1) {
        p->current_state = "bed_pleased";
        std::weak_ptr<HomeBedroom> self = weak_from_this();
        lib_stats::dispatchEvent(Json{{"action", "bed_pleased"},
                                      {"deny_action", "deny_action_bed"},
                                      {"deny_callback", event_callbacks::add([self](Json&) {
                                         if (auto s = self.lock()) s->select_bed_action();
                                       })}});
        p->cancel_timer("cuddle_event");
        if (p->current_state != "bed_pleased") return true;  // the gate refused: back in the bed
        if (!wc_pressing())
          restart_timer(*p, "cuddle_event", 1000, [] { lib_stats::dispatchEvent(Json{{"action", "cuddle"}}); }, 0);
        // Mended: the pleased pet ends its cuddling 1 s after the last move, even a first one.
        start_cuddle_timer();
      } else if (e.y < e.y_start && dist > 10) {
        p->sleep(false);
        end_cuddle(false);
        lifted_from = state == "comp" ? "desk" : "bed";
        double cx = 0, cy = 0, lx = 0, ly = 0;
        // Converted before reset_character changes the parent, so the pet leaves the bed or chair
        // at the same spot on the screen.
        p->parent()->local_to_content(p->x, p->y, cx, cy);
        room->layers["character"]->content_to_local(cx, cy, lx, ly);
        reset_character(Json{{"x", lx}, {"y", ly}});
        // The bed's clips fade the body out under the blanket; the carried pet shows whole.
        if (p->char_skeleton) p->char_skeleton->set_slots_to_setup_pose();
        // Sleep ends here without wake_up, so a lifted sleeper plays no waking animation.
        set_sleeping(false);
        lib_stats::set_game_data("in_bed", Json());
        if (desk) desk->set_computer_on(false);
        set_lights();
        return false;
      }
    }
    return true;
  }
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    if (state == "air") {
      if (p->props.value("can_drop_in_bed", false)) {
        p->release_focus(e.id);
        p->isFocus = false;
        put_in_bed(true);
      } else if (p->props.value("can_drop_at_comp", false)) {
        p->release_focus(e.id);
        p->isFocus = false;
        put_at_comp(true);
      } else {
        return false;
      }
      hold_count = -1;
      return true;
    }
    p->cancel_timer("touch_timer");
    // A tap moves less than 10 units and ends before the second tick. The -1 left after a touch
    // matches neither count.
    const bool tap = dist < 10 && (hold_count == 0 || hold_count == 1);
    if (tap && asleep() && state == "bed") {
      wake_up(true);
    } else if (tap && !asleep()) {
      std::weak_ptr<HomeBedroom> self = weak_from_this();
      post_stats(Json{{"action", "bed_hit"}, {"anim_callback", event_callbacks::add([self](Json&) {
                                                 auto s = self.lock();
                                                 if (!s) return;
                                                 if (auto pt = s->pet()) pt->reset_eyes();
                                                 s->select_bed_action(false);
                                               })}});
    } else {
      // Resumes the dreaming that the start of the touch stopped; for an awake pet dream_switch
      // gives up at its first check.
      set_dreaming(true);
    }
    p->release_focus(e.id);
    p->isFocus = false;
    hold_count = -1;
    p->set_follow_eyes(false);
    return true;
  }
  return true;
}

}  // namespace game::rooms
