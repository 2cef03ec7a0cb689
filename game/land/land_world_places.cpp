// The world's places for the pet: the toilet bush, the dog house, the lake and the waterfall
// shower, the hammock, the ship, the benches, the picnic place and the potion trees.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/land/land_world.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

// The extra values are taken by copy, and the action and event id are written last, so they win
// over entries of the same name.
void stats_update(const std::string& action, Json extra = Json::object()) {
  extra["action"] = action;
  extra["event_id"] = lib_stats::kMainCharacter;
  rt().bus().post("stats_update", extra);
}
void challenge(const std::string& task) { rt().bus().post("daily_challenge", Json{{"task", task}}); }
// Null and false both mean healthy; any other value counts as an illness.
bool sick() {
  const Json d = lib_stats::health_priority();
  return !d.is_null() && d != false;
}
// Only the number 1 counts. A missing value, another number or a stored true gives false.
bool key_is_one(const char* key) {
  const Json* v = lib_stats::get_game_data(key);
  return v && v->is_number() && v->get<double>() == 1;
}
double pet_scale() { return tables().constants.land_pet_scale; }
bool shown(const MapObjectPtr& o) { return o && o->is_visible; }

// Stops the land under the pet and makes it still: the start of every seating.
void seat(World& w, lib_character::Character& pet, const std::string& state) {
  // The running "posy_reset" tween is cancelled because it belongs to the pet's free stand and
  // would go on while the caller sets a new position.
  w.spin();
  lib_object::cancel_tween_slot(pet, "posy_reset");
  pet.mute();
  pet.current_state = state;
}

// The pet's screen x of a node's origin, in the pet's parent's coordinates.
std::pair<double, double> place_of(const engine::display::Node& node, const engine::display::Node& pet) {
  // Goes through screen coordinates because the two nodes may have different parents. The result
  // fits the pet's present parent only and must be asked for again once the pet has moved to
  // another group.
  double cx = 0, cy = 0, lx = 0, ly = 0;
  node.local_to_content(0, 0, cx, cy);
  if (auto parent = pet.parent()) parent->content_to_local(cx, cy, lx, ly);
  else lx = cx, ly = cy;
  return {lx, ly};
}

}  // namespace

// Chooses the camera's speed so that the target is reached in about t seconds. The factor stays
// between 1 and 10, so short ways take less time than t and very long ones more. t must be above
// zero.
void World::pan_camera_to(const engine::display::Node& target, double t, bool ignore_character) {
  double cx = 0, cy = 0, tx = 0, ty = 0;
  target.local_to_content(0, 0, cx, cy);
  content_to_local(cx, cy, tx, ty);
  const double base = tables().constants.camera_speed * rt().fps();  // units per second
  // With a base of 300 units a second, a way of 600 and t of 1, the factor is 2; t of 0.5 makes it
  // 4.
  const double factor = std::clamp(std::fabs(tx - world_zero_offset) / (t * base), 1.0, 10.0);
  center_camera(std::nullopt, tx, ignore_character, factor);
}

// ---- toilet ----

bool World::put_character_on_toilet() {
  // Refuses, with false, unless the pet is on the floor or in the air, healthy and awake, and the
  // bush is visible. Otherwise the pet is seated, and the callback given with the action later
  // brings it back to the floor.
  auto pet = get_character();
  auto bush = object("wc_bush");
  if (!pet || (pet->current_state != "floor" && pet->current_state != "air") || sick() || key_is_one("char_sleeping") ||
      !shown(bush))
    return false;
  bush->call("bounce");
  seat(*this, *pet, "toilet");
  // An unknown priority counts as no need. With a need, half the visits play the pee action with
  // one of two sounds; the others keep the poop action.
  const bool need = lib_stats::wc_priority().value_or(false);
  std::string action = "use_toilet_no_need_outside";
  if (need) {
    action = "use_toilet_poop_outside";
    if (rt().random()(1, 2) == 1) {
      action = "use_toilet_pee_outside";
      sounds::play_sound(rt().random()(1, 2) == 1 ? "wc_pee_1" : "wc_pee_2");
    }
    challenge("outside_pee");
    utils::logEvent("use_toilet_outside_has_to_go", Json{{"location", "outside"}});
  } else {
    utils::logEvent("use_toilet_outside_doesnt_have_to_go", Json{{"location", "outside"}});
  }
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  // Undoes the seating when it is called: layer, height, flip, eyes, touch, shadow and state.
  // World and pet are looked up again at that moment, and if either is gone nothing happens.
  // Whatever is switched off at the end of this method has to be switched on again here.
  stats_update(action, Json{{"anim_callback", event_callbacks::add([ww, need](Json&) {
                              auto w = std::static_pointer_cast<World>(ww.lock());
                              auto p = w && !w->destroyed() ? w->get_character() : nullptr;
                              if (!p) return;
                              rooms::move_keeping_place(p, *w->layers["character"]);
                              p->y = w->calc_character_y();
                              p->set_char_flip(true);
                              p->set_follow_eyes(true);
                              p->set_char_touch(true);
                              p->set_char_shadow("show", true);
                              p->current_state = "floor";
                              stats_update(need ? "use_toilet_end_outside" : "idle");
                            })}});
  auto [bx, by] = place_of(*bush, *pet);
  // The pet may sit up to 50 units to either side of the bush: with the bush at 200, a pet at 300
  // is brought to 250 and one at 180 stays.
  pet->x = std::clamp(pet->x, bx - 50, bx + 50);
  pet->y = by;
  rooms::move_keeping_place(pet, *layers["map_objects_back"]);
  // The bush's place is worked out again because the pet now has another parent. A pet exactly
  // over the bush gets the positive scale.
  const double left = pet->x < place_of(*bush, *pet).first ? -1 : 1;
  pet->set_char_flip(false, left * pet_scale());
  pet->set_char_touch(false);
  pet->set_follow_eyes(false);
  pet->set_char_shadow("show", false);
  center_camera();
  return true;
}

// ---- sleep choice of the dog house and the hammock ----

namespace {

// The names that differ between two sleeping places, so that sleep_choice can serve both. "key" is
// the stored flag for sleeping there, and dx and dy are handed to the pet's sleep call.
struct SleepNames {
  const char* key;
  const char* sick;
  const char* need;
  const char* sleep;
  const char* sleep_start;
  const char* wake_up;
  const char* tired;
  const char* idle;
  double dx, dy;
};
const SleepNames kDogHouse{"dog_house_sleep", "dog_house_idle_sick", "dog_house_wc_need", "dog_house_sleep",
                           "dog_house_sleep_start", "dog_house_wake_up", "dog_house_tired", "dog_house_idle", 0, 30};
const SleepNames kHammock{"hammock_sleep", "hammock_idle_sick", "hammock_wc_need", "hammock_sleep",
                          "hammock_start_sleep", "hammock_wake_up", "hammock_tired", "hammock_idle", -50, 0};

// Picks the pet's action on entering a sleeping place, or wakes it on leaving. The first matching
// case wins: illness, toilet, hunger, night, still asleep, tired, idle. A sick pet therefore
// doesn't fall asleep even at night.
void sleep_choice(World& w, const SleepNames& n, bool on, std::optional<bool> night_arg) {
  auto pet = w.get_character();
  if (!on) {
    // The place is recognised by its address, so kDogHouse itself has to be passed by reference; a
    // copy would not match.
    if (pet && &n == &kDogHouse) pet->mute();
    lib_stats::wake_up_character();
    if (pet) pet->sleep(false);
    return;
  }
  // A value from the caller goes before the stored "night" flag.
  const bool night = night_arg ? *night_arg : key_is_one("night");
  const bool asleep = key_is_one(n.key);
  std::string action, speech;
  bool falls_asleep = false;
  // At night a pet already marked as sleeping here goes straight to the sleep action, while a
  // newcomer first gets the falling-asleep one. A pet marked as asleep when it is no longer night
  // gets the wake-up action.
  if (sick()) action = n.sick, speech = "hospital";
  else if (lib_stats::wc_priority().value_or(false)) action = n.need, speech = "toilet";
  else if (lib_stats::food_priority().value_or(false)) action = n.need, speech = "eat";
  else if (night) action = asleep ? n.sleep : n.sleep_start, falls_asleep = true;
  else if (asleep) action = n.wake_up;
  else if (lib_stats::sleep_priority().value_or(false)) action = n.tired;
  else action = n.idle;
  Json extra = Json::object();
  if (!speech.empty()) extra["speech_next"] = speech;
  stats_update(action, extra);
  if (falls_asleep) {
    lib_stats::set_update_timer_data("sleep");
    // Sleep is recorded in three places: in general, for this spot, and as outdoors. The general
    // flag is also what keeps put_character_on_toilet from moving a sleeping pet.
    lib_stats::set_game_data("char_sleeping", 1);
    lib_stats::set_game_data(n.key, 1);
    lib_stats::set_game_data("char_sleeping_outside", 1);
    if (pet) pet->sleep(true, 1000, n.dx, n.dy);
  } else {
    // Every choice other than falling asleep also ends a sleep still in progress.
    lib_stats::wake_up_character();
    if (pet) pet->sleep(false);
  }
}

}  // namespace

void World::select_dog_house_action(bool on, std::optional<bool> night) { sleep_choice(*this, kDogHouse, on, night); }
void World::select_hammock_action(bool on, std::optional<bool> night) { sleep_choice(*this, kHammock, on, night); }

// ---- dog house ----

void World::_put_character_to_dog_house(const engine::TouchEvent&) {
  auto pet = get_character();
  if (!pet) return;
  if (sick()) {
    pet->speak("hospital");
    return;
  }
  if (pet->current_state == "floor") put_character_to_dog_house(true);
}

// True means that the pet was seated. Leaving also returns false, though it has been carried out.
bool World::put_character_to_dog_house(bool on, bool no_camera) {
  auto pet = get_character();
  if (!pet) return false;
  // Leaving comes before the visibility check, so the pet can get out even when the house is
  // hidden or gone.
  if (!on) {
    select_dog_house_action(false);
    pet->current_state = "floor";
    return false;
  }
  auto house = object("dog_house");
  if (!shown(house)) return false;
  // seat mutes the pet, so it comes before the choice, whose action may bring speech of its own.
  seat(*this, *pet, "dog_house");
  select_dog_house_action(true);
  auto [hx, hy] = place_of(*house, *pet);
  // Unlike the hammock and the ship, the house doesn't become the pet's parent; the offsets are
  // measured from the house's origin in the pet's present group.
  pet->x = hx - 28;
  pet->y = hy + 2;
  pet->set_char_flip(false, pet_scale());
  pet->set_follow_eyes(false);
  pet->set_char_shadow("show", false);
  if (!no_camera) center_camera();
  return true;
}

// ---- lake and waterfall shower ----

bool World::put_character_in_shower(bool on, bool direct) {
  // Handles both the lake and the waterfall: the pet's distance from the shower decides which.
  // Every path returns false, so the result doesn't tell whether anything happened.
  auto pet = get_character();
  if (!pet) return false;
  auto& kit = lib_particles::particles();
  // has_emitter is asked first so that is_running is only used on an emitter that exists.
  auto drops_running = [&kit] { return kit.has_emitter("DropsEmitter") && kit.is_running("DropsEmitter"); };
  std::weak_ptr<engine::display::Node> wp = pet;
  // Lets the drops run on for two seconds before they stop. Coming back into the water cancels
  // this timer, which keeps a late stop from cutting off a new shower.
  auto dry_later = [&] {
    start_pet_timer(*pet, "dry_up", 2000, [] {
      auto& k2 = lib_particles::particles();
      if (k2.has_emitter("DropsEmitter")) k2.stop("DropsEmitter");
    });
  };
  if (!on) {
    if (drops_running()) dry_later();
    return false;
  }
  pet->cancel_any_timer("dry_up");
  if (!direct) center_camera();
  auto shower = object("waterfall_shower");
  // The pet counts as under the shower within 40 units of a point 30 left of the origin: for an
  // origin at 500, between 430 and 510.
  const bool under = shower && std::fabs(pet->x - (place_of(*shower, *pet).first - 30)) < 40;
  // A sick pet is always angry; a healthy one is happy or angry with equal chance. The mood also
  // forms the end of the shower action's name.
  const std::string mood = sick() ? "angry" : (rt().random()(1, 2) == 1 ? "happy" : "angry");
  pet->props["shower_mood"] = mood;
  pet->props["under_shower"] = under;
  std::string action;
  if (under) {
    if (!drops_running()) pet->play_any_particles("DropsEmitter");
    const Json* dirty = lib_stats::get_game_data("is_dirty");
    const Json* burned = lib_stats::get_game_data("burned");
    // A pet is washed when is_dirty is the boolean true or when "burned" holds anything but null.
    if ((dirty && dirty->is_boolean() && dirty->get<bool>()) || (burned && !burned->is_null())) {
      pet->clean_dirt();
      lib_stats::set_game_data("is_dirty", false);
      stats_update("clean_dirt");
      utils::logEvent("use_shower_waterfall_dirty", Json{{"location", "waterfall"}});
    } else {
      stats_update("take_shower_not_dirty");
      utils::logEvent("use_shower_waterfall_not_dirty", Json{{"location", "waterfall"}});
    }
    lib_stats::set_game_data("last_shower", rt().device_clock().seconds());
    challenge("waterfall_shower");
    action = "shower_start_outside_" + mood;
  } else {
    // A pet that moves from the shower into the open lake may still be dripping, so the drops are
    // left to run out.
    if (drops_running()) dry_later();
    action = sick() ? "lake_sick" : "lake";
  }
  // Without "direct" the state and action are left on the pet as drop_state and drop_action before
  // check_water_surface runs; with it both take effect at once.
  if (!direct) {
    pet->drop_state = "shower";
    pet->drop_action = action;
    check_water_surface(true);
  } else {
    pet->current_state = "shower";
    stats_update(action);
    calc_character_y(std::nullopt, true);
  }
  return false;
}

// ---- hammock ----

bool World::put_character_on_hanging_net(bool on, bool direct) {
  // Without a pet or a visible island both getting in and getting out are refused. "direct" leaves
  // out the sound and the bounce.
  auto pet = get_character();
  auto island = object("island");
  if (!pet || !shown(island)) return false;
  const double s = pet_scale();
  if (on) {
    island->call("reset_hammock");
    seat(*this, *pet, "hanging_net");
    select_hammock_action(true);
    challenge("dog_in_hammock");
    // The pet becomes a child of the island's group, so it moves with it. The position 28, 75
    // below is measured inside that group.
    auto g = island->groups.count("character") ? island->groups["character"] : nullptr;
    if (g) {
      pet->remove_self();
      g->insert(pet);
    }
    pet->x = 28;
    pet->y = 75;
    // The pet is drawn at nine tenths of its land scale while it lies here: 0.5 becomes 0.45.
    // Getting out restores the full scale.
    pet->y_scale = s * 0.9;
    pet->set_char_flip(false, s * 0.9);
    pet->set_char_shadow("show", false);
    if (!direct) {
      sounds::play_sound("hammock_in");
      island->call("bounce_hammock");
    }
    return true;
  }
  if (!direct) island->call("bounce_hammock", Json{{"released", true}});
  // The pet changes layers before its scale is restored, and it is back on the floor before the
  // choice below wakes it.
  rooms::move_keeping_place(pet, *layers["character"]);
  pet->y_scale = s;
  pet->set_char_flip(true, s);
  pet->current_state = "floor";
  select_hammock_action(false);
  return true;
}

// ---- ship ----

bool World::put_character_on_ship(bool on) {
  // Boarding makes the pet a child of the ship and drawn at eight tenths of its land scale.
  // Leaving puts it back in the character layer where it stood on the screen.
  auto pet = get_character();
  auto ship = object("ship");
  if (!pet || !shown(ship)) return false;
  const double s = pet_scale();
  if (on) {
    sounds::play_sound("boat_in");
    sounds::play_sound("boat_in_water");
    seat(*this, *pet, "ship");
    pet->ship_obj = ship;
    stats_update("idle_ship");
    auto g = ship->groups.count("character") ? ship->groups["character"] : nullptr;
    if (g) {
      pet->remove_self();
      g->insert(pet);
    }
    pet->x = 0;
    pet->y = -20;
    pet->y_scale = s * 0.8;
    pet->set_char_flip(false, s * 0.8);
    pet->set_char_shadow("show", false);
    // The camera is sent to the ship itself and told to ignore the pet, aiming to arrive in about
    // a second.
    pan_camera_to(*ship, 1, true);
  } else {
    sounds::play_sound("boat_out_water");
    rooms::move_keeping_place(pet, *layers["character"]);
    pet->y_scale = s;
    // A mirrored ship has a negative x_scale, and the pet leaves facing the same way: a scale of
    // 0.5 is passed as -0.5.
    pet->set_char_flip(true, s * (ship->x_scale < 0 ? -1 : 1));
    pet->current_state = "floor";
  }
  // The ship is told last, after the pet has changed parents, both for boarding and for leaving.
  ship->call("on_insert_char", Json{{"on", on}});
  return true;
}

// ---- benches ----

bool World::put_character_on_bench(bool on, const std::optional<Record>& section) {
  // The bench is found by the section's idx, so the section is needed for getting off as well as
  // for sitting down.
  auto pet = get_character();
  if (!pet || !section || section->idx.empty()) return false;
  auto bench = object(section->idx);
  if (!shown(bench)) return false;
  const double s = pet_scale();
  auto layer = bench->layers.count("character") ? bench->layers["character"] : nullptr;
  if (on) {
    // The seat is kept twice, as a record in the world and as an idx among the pet's props. Both
    // are cleared together on getting off.
    current_bench = section;
    pet->props["current_bench"] = section->idx;
    sounds::play_sound("put_on_bench");
    seat(*this, *pet, "bench");
    const bool need = sick() || lib_stats::wc_priority().value_or(false) || lib_stats::sleep_priority().value_or(false) ||
                      lib_stats::food_priority().value_or(false);
    stats_update(need ? "sit_on_bench_need" : "sit_on_bench");
    if (layer) {
      pet->remove_self();
      layer->insert(pet);
      // The bench gives way a little: its layer shrinks to 0.98 in 100 ms and swings back in 750
      // ms. Starting from exactly 1 clears what an interrupted swing may have left, and both
      // halves share the slot "lyr".
      layer->y_scale = 1;
      engine::tween::Params down(100, "outSine");
      std::weak_ptr<engine::display::Node> wl = layer;
      std::weak_ptr<engine::display::Node> ww = weak_from_this();
      // Bench layer and world are both held weakly, as either may be gone when the first half
      // ends.
      down.on_complete = [wl, ww] {
        auto l = wl.lock();
        auto w = std::static_pointer_cast<World>(ww.lock());
        if (l && w && !w->destroyed()) w->transitions.set("lyr", lib_object::tweens().to(l, {{"y_scale", 1.0}}, engine::tween::Params(750, "outElastic")));
      };
      transitions.set("lyr", lib_object::tweens().to(layer, {{"y_scale", 0.98}}, down));
    }
    pet->x = -15;
    pet->y = -3;
    pet->y_scale = s * 0.9;
    pet->set_char_flip(false, -s * 0.9);
    pet->set_char_shadow("show", false);
    pan_camera_to(*bench, 0.5, true);
    // Everyone on the ground takes off; a bird of this bench first goes behind it.
    auto list = birds_out();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      auto& b = *it;
      if (b->is_flying) continue;
      // A bird linked to this bench is inserted at the bench's own index, which pushes the bench
      // in front of it.
      if (b->linked_object_id == section->idx)
        if (auto parent = bench->parent()) {
          const auto& kids = parent->children();
          for (std::size_t i = kids.size(); i-- > 0;) {
            auto lo = std::dynamic_pointer_cast<LandObject>(kids[i]);
            if (lo && lo->idx == section->idx) {
              b->remove_self();
              // If the bird was in the same parent, removing it has shortened the list, so the
              // index is held to the present length. The search ends here because the children
              // have changed.
              parent->insert(std::min(i, parent->children().size()), b);
              break;
            }
          }
        }
      if (b->fly_away) b->fly_away(rt().random()(1, 2) == 1 ? -1 : 1);
      b->current_state = "fly";
    }
  } else {
    sounds::play_sound("put_off_bench");
    const double dir = bench->x_scale < 0 ? -1 : 1;
    // The pet's x inside the bench is read before the move, which replaces it with one in the
    // character layer.
    const double inside = pet->x;
    rooms::move_keeping_place(pet, *layers["character"]);
    pet->x -= dir * inside;
    pet->y_scale = s;
    pet->set_char_flip(true, -s * dir);
    pet->current_state = "floor";
    current_bench.reset();
    pet->props.erase("current_bench");
  }
  bench->call("on_insert_char", Json{{"on", on}});
  return true;
}

// ---- picnic place ----

void World::setup_picnic_place(const Json& params) {
  // Opens or closes the picnic place and lets the callback follow in phases. On opening, the pet
  // is held still at "began" and seated at "ended"; on closing, it leaves at "began" and the place
  // can be used again at "ended".
  auto picnic = object("picnic_place");
  if (!picnic) return;
  std::weak_ptr<engine::display::Node> ww = weak_from_this();
  auto callback = [ww](const Json& r) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    if (!w || w->destroyed()) return;
    auto place = w->object("picnic_place");
    auto pet = w->get_character();
    const bool open = r.value("open", false);
    const std::string phase = r.value("phase", "");
    auto room_on = [w] {
      home_lib_interface::enable_interface(true);
      if (w->room_enable) w->room_enable(true);
    };
    if (phase == "began" && open) {
      if (pet) {
        pet->walk_to(std::nullopt);
        // Touch stays off from here until the closing begins, so the pet can't be dragged away
        // while the place opens or while it sits.
        pet->set_char_touch(false);
        pet->mute();
      }
      stats_update("picnic_start");
      if (place) w->pan_camera_to(*place, 1, false);
      home_lib_interface::enable_interface(true);
    } else if (phase == "began") {
      if (pet) {
        rooms::move_keeping_place(pet, *w->layers["character"]);
        pet->y = w->calc_character_y();
        pet->current_state = "floor";
        pet->set_char_touch(true);
        pet->props.erase("which_table");
      }
      stats_update("idle");
      room_on();
      if (place) {
        // Stays disabled until the closing has ended, where the last case switches it on again.
        place->enabled = false;
        place->call("show_food", Json{{"show", false}});
      }
    } else if (phase == "ended" && open) {
      if (pet && place) {
        auto layer = place->layers.count("character") ? place->layers["character"] : nullptr;
        if (layer) {
          pet->remove_self();
          layer->insert(pet);
        }
        // Measured inside the picnic's character layer, which has just become the pet's parent.
        pet->x = -80;
        pet->y = 0;
        pet->over_eat_counter = 0;
        pet->current_state = "table";
        pet->props["which_table"] = "picnic";
        pet->set_char_flip(false, pet_scale());
        // Hunger is left out here, unlike on the bench, so a hungry pet without another need sits
        // normally.
        const bool need = sick() || lib_stats::wc_priority().value_or(false) || lib_stats::sleep_priority().value_or(false);
        stats_update(need ? "picnic_sit_need" : "picnic_sit");
        pet->reset_eyes();
      }
      if (place) place->call("show_food", Json{{"show", true}});
      room_on();
    } else if (phase == "ended" && place) {
      place->enabled = true;
    }
  };
  // Coming back from the shop goes straight to the seated end state, without the opening phases or
  // the toggle, which would close a place that is still open.
  if (params.is_object() && params.value("back_from_shop", false)) {
    callback(Json{{"open", true}, {"phase", "ended"}});
    return;
  }
  if (!picnic->is_visible) return;
  const bool is_open = picnic->props.value("is_open", false);
  picnic->call("open", Json{{"open", !is_open}}, callback);
}

// ---- potion trees ----

namespace {

bool tree_open(const MapObjectPtr& tree) { return tree && tree->props.value("is_open", false); }
// A made-up touch on the door. It names neither the recipe nor a return from the shop, so the
// other tree's setup takes it as a plain toggle, which closes an open tree.
const Json kDoor = Json{{"target", {{"idx", "door"}}}};

// The pet stays in the character layer and is only lined up with the table's x. The x has to be
// set first because the height is worked out from it.
void seat_at_table(World& w, const MapObjectPtr& table, const std::string& which) {
  auto pet = w.get_character();
  if (!pet || !table) return;
  pet->walk_to(std::nullopt);
  rooms::move_keeping_place(pet, *w.layers["character"]);
  double cx = 0, cy = 0, tx = 0, ty = 0;
  table->local_to_content(0, 0, cx, cy);
  w.layers["character"]->content_to_local(cx, cy, tx, ty);
  pet->x = tx;
  pet->y = w.calc_character_y(w.get_character_position(pet->x));
  pet->current_state = "table";
  pet->props["which_table"] = which;
  pet->set_char_flip(false, pet_scale());
  pet->set_char_touch(false);
  pet->mute();
  w.pan_camera_to(*table, 0.225, false);
}

// No move between groups is needed, since seat_at_table kept the pet in the character layer; it
// gets up where it sits.
void leave_table(World& w) {
  auto pet = w.get_character();
  if (!pet) return;
  pet->set_char_flip(true);
  pet->set_char_touch(true);
  pet->current_state = "floor";
  pet->props.erase("which_table");
}

}  // namespace

void World::setup_potion_cooking(const Json& params) {
  // The eating tree is closed before this one opens, because its leave_table would otherwise undo
  // the new seating. The two setups call each other, but the inner call finds this tree closed and
  // goes no deeper.
  if (tree_open(object("potion_eat_tree"))) setup_potion_eating(kDoor);
  auto tree = object("potion_tree");
  if (!shown(tree)) return;
  const std::string target = params.is_object() && params.contains("target") && params["target"].is_object()
                                 ? params["target"].value("idx", "")
                                 : "";
  // A touch on the recipe only shows or hides the book; the tree stays as it was.
  if (target == "recipe") return show_potions_recipe();
  const bool open = !tree_open(tree);
  // The new state is stored by this method before the tree and table are told, so tree_open
  // already gives the new answer during those calls.
  tree->props["is_open"] = open;
  tree->call("open", Json{{"open", open}});
  auto table = object("potion_table");
  if (table) table->call("show", Json{{"show", open}});
  if (open) {
    seat_at_table(*this, table, "potion_cooking");
    stats_update("touch_potion_tree");
  } else {
    leave_table(*this);
  }
}

void World::setup_potion_eating(const Json& params) {
  if (tree_open(object("potion_tree"))) setup_potion_cooking(kDoor);
  auto tree = object("potion_eat_tree");
  if (!shown(tree)) return;
  auto table = object("potion_eat_table");
  // Seats the pet and shows the table at once, leaving is_open alone: a toggle would close the
  // tree that was open before the shop.
  if (params.is_object() && params.value("back_from_shop", false)) {
    seat_at_table(*this, table, "potion_eating");
    if (table) table->call("show", Json{{"show", true}, {"at_once", true}});
    return;
  }
  const bool open = !tree_open(tree);
  tree->props["is_open"] = open;
  tree->call("open", Json{{"open", open}});
  if (table) table->call("show", Json{{"show", open}});
  if (open) seat_at_table(*this, table, "potion_eating");
  else leave_table(*this);
}

// Given a value, shows or hides the book accordingly; given none, switches it over. A new book has
// no "shown" entry and counts as hidden, so a first call without a value shows it.
void World::show_potions_recipe(std::optional<bool> show) {
  auto book = std::dynamic_pointer_cast<MapObject>(items.count("potions_recipe") ? items["potions_recipe"] : nullptr);
  if (!book) {
    // The book is made at its first use and then kept in items. Without a factory, or when it
    // returns null, nothing is stored and the next call tries again.
    auto& make = recipe_book_factory();
    if (!make) return;
    book = make(*this);
    if (!book) return;
    book->name = "potions_recipe";
    book->x = rt().screen().content_width() / 2;
    book->y = rt().screen().content_height() / 2;
    layers["interface_1"]->insert(book);
    items["potions_recipe"] = book;
  }
  const bool now = show ? *show : !book->props.value("shown", false);
  book->props["shown"] = now;
  book->call("show", Json{{"show", now}});
}

}  // namespace game::land
