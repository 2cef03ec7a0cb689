// The doctor's answer to a tapped door, the sick-potion and heal-potion offers and their
// payment.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/hospital/home_hospital_reception.hpp"
#include "game/hospital/hospital_treatment.hpp"
#include "game/hospital/reception_internal.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/hospital_props.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace inv = home_lib_inventory;
using engine::TouchPhase;
namespace tw = engine::tween;

using detail::post_stats;

namespace {
// Reads number k from the "doctor_visit" section of the reception data; the number at each call
// site is only the fallback for an absent entry.
double vnum(const char* k, double fallback) { return detail::value("doctor_visit", k, fallback); }

// Doors are found by their index field, not by table position. Callbacks keep the plain index and
// look the row up again when they run, so a null result has to be handled at every call.
const DoorRow* door_by_index(int index) {
  for (const DoorRow& d : doors_table())
    if (d.index == index) return &d;
  return nullptr;
}

// The potion row marked with its own id, or null when the food table lacks it.
Json potion_row(int id) {
  // A null Json tells callers that no offer or payment can be made with this id.
  const auto* def = items_def_food::get(id);
  if (!def) {
    inv::log("ERROR - hospital reception: no potion " + std::to_string(id));
    return Json();
  }
  // Starts from a copy of the raw table row and fills name, price and currency only where the raw
  // row lacks them, so raw values win over the parsed ones. potion_id is always overwritten with
  // the id asked for.
  Json row = def->raw.is_object() ? def->raw : Json::object();
  row["potion_id"] = id;
  if (!row.contains("name")) row["name"] = def->name;
  if (!row.contains("price")) row["price"] = def->price;
  if (!row.contains("currency")) row["currency"] = def->currency;
  return row;
}

// Turns the potion's effects into an array of name and value pairs for the eat actions. An unknown
// id gives an empty array, not null.
Json effects_of(int id) {
  Json out = Json::array();
  if (const auto* def = items_def_food::get(id))
    for (const auto& e : def->effects) out.push_back({{"name", e.name}, {"value", e.value}});
  return out;
}

void log_potion(const std::string& name) {
  utils::logEvent("use_potion", {{"potion_name", name}});
  utils::logEvent("use_potion_hospital", {{"potion_name", name}});
}

// The disease the pet has now: its id, or 0 when healthy.
int disease_now() {
  // Anything but an object from health_priority counts as healthy, as does an object without a
  // disease_id.
  const Json h = lib_stats::health_priority();
  return h.is_object() ? static_cast<int>(utils::number_field(h, "disease_id", 0)) : 0;
}
}  // namespace

// Starts or ends a visit. The doctor's running slide and timer are cancelled first, so neither can
// finish against the new state.
void HospitalReception::door_tapped(inv::HospitalDoor& door, const engine::TouchEvent&) {
  if (changing_scene || !room) return;
  const int index = door.props.value("ordination_id", 0);
  const DoorRow* row = door_by_index(index);
  if (!row) return;
  trying_to_enter = true;
  door.close();  // an opened door stays open for the whole visit
  room->cancel_transition("doctor");
  room->cancel_timer("doctor");
  // door.opened is read after the call above: false ends the visit here, true goes on to
  // doctor_visit. Ending it hides the doctor, stops its runtime and moves it from the door's group
  // back to the room.
  if (!door.opened) {
    if (auto doc = doctor()) {
      doc->is_visible = false;
      doc->stop_runtime();
      room->insert(doc);
    }
    trying_to_enter = false;
    visit_state = "away";
    visit_door = 0;
    return;
  }
  // At most one door is in use, so each other open door is shut before the doctor is moved to this
  // one.
  for (const DoorRow& d : doors_table())
    if (auto other = door_object(d); other && other.get() != &door && other->opened) other->open(false, std::nullopt, true);
  doctor_visit(*row);
}

// Puts the staff member behind the door, slides it in and then branches: a pet with this door's
// disease goes to the room, and any other result plays the deny clip and ends in deny_done.
void HospitalReception::doctor_visit(const DoorRow& door) {
  auto doc = doctor();
  auto d = door_object(door);
  if (!doc || !d || !room) return;
  // Each visit takes a new number. Callbacks carry the number they were made with and return when
  // it no longer matches, so a late one from an earlier visit can't steer this one.
  const std::uint64_t id = ++visit_id_;
  visit_door = door.index;
  visit_state = "walking_in";
  // The look: a nurse on half the visits, drawn a little smaller.
  const bool nurse = rt().random()(1, 100) <= 50;
  // Door indexes start at 1 and the array at 0, so door 1 reads looks[0]. An index outside the
  // array gives an empty look instead of a bad read.
  const Json& looks = reception_data()["staff_looks"];
  const Json row = door.index >= 1 && door.index <= static_cast<int>(looks.size()) ? looks[door.index - 1] : Json::object();
  doc->custom_skin_data = row.value(nurse ? "nurse" : "doctor", Json::object());
  doc->events_sound_id = utils::text_field(reception_data().value("staff_sound_ids", Json::object()), nurse ? "nurse" : "doctor",
                                           nurse ? "female" : "male");
  doc->refresh_skin_data();
  doc->set_full_skin();
  // Kept for the whole visit because doctor_leave scales by it again. With the fallbacks a nurse
  // is drawn at 0.7 * 0.95 = 0.665 and a doctor at 0.7.
  visit_size_ = nurse ? utils::number_field(reception_data(), "staff_nurse_size", 0.95) : 1;
  const double s = vnum("scale", 0.7) * visit_size_;
  if (d->groups.count("character")) d->groups["character"]->insert(doc);
  // With the fallback values the slide runs from (150, -10) to (30, -3) in 1500 ms. The negative x
  // scale mirrors the figure; doctor_leave flips it for the way out.
  doc->x = vnum("start_x", 150);
  doc->y = vnum("start_y", -10);
  doc->x_scale = -s;
  doc->y_scale = s;
  doc->is_visible = true;
  doc->start_runtime();
  // Decided now, before the walk: -1 no pet (or inside the plant), 0 healthy, else the disease.
  auto p = pet();
  int verdict = -1;
  if (p && p->current_state != "eaten") verdict = disease_now();
  // Only the disease treated behind this door admits: disease 2 passes at the door whose
  // disease_id is 2 and is turned away at the others. The test for more than 0 keeps -1 and 0 out
  // whatever the table holds.
  const bool admitted = verdict > 0 && verdict == door.disease_id;
  if (p) p->walk_to(std::nullopt);
  // The hall stays disabled through the walk and the deny clip; on the turned-away path deny_done
  // enables it again.
  enable_hall(false);
  // The callbacks hold the reception weakly, so a pending slide, clip or timer doesn't keep it
  // alive after the scene is gone.
  std::weak_ptr<HospitalReception> self = weak_from_this();
  const int index = door.index;
  tw::Params t(vnum("in_ms", 1500));
  t.on_start = [] { post_stats(Json{{"action", "walk"}, {"event_id", "doctor"}}); };
  t.on_complete = [self, index, admitted, verdict, id] {
    auto s = self.lock();
    const DoorRow* row = door_by_index(index);
    if (!s || !s->room || s->room->destroyed() || !row || s->visit_id_ != id) return;
    s->room->transitions.erase("doctor");
    if (admitted) {
      s->visit_state = "admitted";
      post_stats(Json{{"action", "doctor_accept"}, {"event_id", "doctor"}});
      s->go_to_room(*row);
      return;
    }
    s->visit_state = "turned_away";
    // The deny clip's end goes on with the visit; when no end comes, a bound does.
    auto once = std::make_shared<bool>(false);
    // Runs from the clip's end or from the timer, whichever comes first. The shared flag makes the
    // second call do nothing, so deny_done runs once per visit; cancelling the timer drops the
    // bound once the clip has ended.
    auto go_on = [self, index, verdict, id, once](bool bounded) {
      auto s2 = self.lock();
      const DoorRow* r = door_by_index(index);
      if (*once || !s2 || !s2->room || s2->room->destroyed() || !r || s2->visit_id_ != id) return;
      *once = true;
      s2->room->cancel_timer("doctor");
      if (bounded) inv::log("hospital reception - the doctor's deny clip gave no end: going on");
      s2->deny_done(*r, verdict);
    };
    post_stats(Json{{"action", "doctor_deny"}, {"event_id", "doctor"},
                    {"anim_callback", event_callbacks::add([go_on](Json&) { go_on(false); })}});
    // Bounded by the deny sequence itself: the clip playing now is the one it replaces.
    const double wait = clip_bound_ms(s->doctor(), "doctor_deny");
    s->room->timers.set("doctor", lib_object::timers().after(wait, [go_on](const engine::TimerEvent&) { go_on(true); }));
  };
  room->transitions.set("doctor", lib_object::tweens().to(doc, {{"x", vnum("in_x", 30)}, {"y", vnum("in_y", -3)}}, t));
}

// Only a healthy pet (verdict 0) is offered the sick potion, and not while the player is leaving
// the hall. With no pet (-1) or another door's disease the doctor walks out.
void HospitalReception::deny_done(const DoorRow& door, int verdict) {
  if (verdict == 0 && !exiting) {
    offer_sick_potion(door);
    post_stats(Json{{"action", "idle"}, {"event_id", "doctor"}});
  } else {
    doctor_leave(door);
    trying_to_enter = false;
  }
  enable_hall(true);
  reset_eyes();
}

void HospitalReception::doctor_leave(const DoorRow& door) {
  auto doc = doctor();
  if (!doc || !room) return;
  room->cancel_transition("doctor");
  visit_state = "walking_out";
  // Takes the current visit number without raising it: the walk out belongs to the same visit, and
  // a new visit begun meanwhile makes its completion return early.
  const std::uint64_t id = visit_id_;
  // Turns the figure round before the walk. The tween's target scale takes its sign from this new
  // value, so the figure doesn't flip back on the way: -0.7 becomes 0.7 and stays there.
  doc->x_scale = -doc->x_scale;
  post_stats(Json{{"action", "walk"}, {"event_id", "doctor"}});
  const double s = vnum("scale", 0.7) * visit_size_;
  std::weak_ptr<HospitalReception> self = weak_from_this();
  const int index = door.index;
  tw::Params t(vnum("out_ms", 1000));
  t.on_complete = [self, index, id] {
    auto s2 = self.lock();
    const DoorRow* r = door_by_index(index);
    if (!s2 || !s2->room || s2->room->destroyed() || !r || s2->visit_id_ != id) return;
    s2->room->transitions.erase("doctor");
    // The door shuts and the doctor goes back to the room only when the slide has ended, so the
    // figure remains in the doorway until then.
    if (auto d = s2->door_object(*r)) d->open(false);
    if (auto doc2 = s2->doctor()) {
      doc2->is_visible = false;
      doc2->stop_runtime();
      s2->room->insert(doc2);
    }
    s2->visit_state = "away";
    s2->visit_door = 0;
  };
  room->transitions.set("doctor", lib_object::tweens().to(doc, {{"x", vnum("out_x", 99)}, {"y", vnum("out_y", -10)},
                                                               {"xScale", (doc->x_scale < 0 ? -1 : 1) * s}, {"yScale", s}},
                                                          t));
}

// ---- the offers ----

void HospitalReception::offer_sick_potion(const DoorRow& door) {
  auto& hud = home_lib_interface::main_interface();
  const Json row = potion_row(door.potion_id);
  // Without an interface or a potion row there is nothing to offer, so the doctor leaves at once
  // rather than waiting in the doorway for an answer.
  if (!hud || row.is_null()) {
    doctor_leave(door);
    trying_to_enter = false;
    return;
  }
  // Must be set before the dialog opens: the close callback below acts only in this state. pay
  // changes it to "waiting" before hiding the dialog, so paying isn't taken for a refusal.
  visit_state = "offering";
  std::weak_ptr<HospitalReception> self = weak_from_this();
  const int index = door.index;
  hud->show_too_tired_dialog(
      true, row,
      [self, index](const Json& target) {
        auto s = self.lock();
        if (const DoorRow* r = door_by_index(index); s && s->room && !s->room->destroyed() && r) s->pay(target, r);
      },
      "",
      [self, index] {
        auto s = self.lock();
        const DoorRow* r = door_by_index(index);
        if (!s || !s->room || s->room->destroyed() || !r || s->visit_state != "offering") return;
        s->doctor_leave(*r);
        s->trying_to_enter = false;
      });
}

void HospitalReception::offer_heal_potion() {
  // This offer belongs to no door. pay gets a null door, and closing the dialog needs no callback
  // because no doctor is waiting.
  auto& hud = home_lib_interface::main_interface();
  const int id = static_cast<int>(utils::number_field(reception_data(), "heal_potion_id", 3));
  const Json row = potion_row(id);
  if (!hud || row.is_null()) return;
  std::weak_ptr<HospitalReception> self = weak_from_this();
  hud->show_too_tired_dialog(true, row, [self](const Json& target) {
    auto s = self.lock();
    if (s && s->room && !s->room->destroyed()) s->pay(target, nullptr);
  }, "instant_heal");
}

bool HospitalReception::shelf_touch(const engine::TouchEvent& e) {
  // On the way out of the hall the shelf is no longer live: a dialog opened now would ride
  // over the scene change.
  if (changing_scene || exiting || !room) return false;
  // Later phases of a touch are taken too, but only the first one can open the offer.
  if (e.phase != TouchPhase::began) return true;
  auto p = pet();
  if (p && p->current_state == "eaten") return false;
  // A healthy pet, or none, takes the touch without an offer, since there is nothing to heal.
  if (!p || disease_now() == 0) return true;
  offer_heal_potion();
  return true;
}

// Settles either offer by the currency of the chosen target: a video, an owned potion, or a
// balance such as coins. A null door means the heal potion. The potion is drunk only after the
// chosen payment has gone through.
void HospitalReception::pay(const Json& target, const DoorRow* door) {
  auto& hud = home_lib_interface::main_interface();
  if (!hud) return;
  const int door_index = door ? door->index : 0;
  const int potion_id = door ? door->potion_id : static_cast<int>(utils::number_field(reception_data(), "heal_potion_id", 3));
  const Json row = potion_row(potion_id);
  if (row.is_null()) return;
  // The offer is answered: leaving the dialog now is no cancel.
  if (door) visit_state = "waiting";
  hud->show_too_tired_dialog(false);
  std::weak_ptr<HospitalReception> self = weak_from_this();
  // Shared by all the ways to pay. It keeps the door's index, with 0 for the heal potion, because
  // a video may end long after this call returns.
  auto drink = [self, door_index] {
    auto s = self.lock();
    if (!s || !s->room || s->room->destroyed()) return;
    if (door_index == 0) {
      s->drink_heal_potion();
    } else if (const DoorRow* r = door_by_index(door_index)) {
      s->drink_sick_potion(*r);
    }
  };
  const std::string currency = utils::text_field(target, "currency");
  if (currency == "video") {
    std::string placement = utils::text_field(target, "video_name");
    if (placement.empty())
      placement = door ? constants::text("rv_name_sick_potion", "sick_potion_video") : constants::text("rv_name_heal", "heal_potion_video");
    if (home_lib_interface::can_show_video(placement)) {
      const std::string reward = door ? "Sick potion" : "Heal potion";
      home_lib_interface::offer_rewarded_video(
          placement,
          [drink, reward] {
            utils::logEvent("rewarded_video", {{"rewarded_video_reward", reward}});
            drink();
          },
          room);
      return;
    }
    // No video: the error dialog, and the same offer again once it is closed.
    hud->show_watch_video_dialog("true", [self, door_index](const std::string& state, bool) {
      if (state != "exit") return;
      auto s = self.lock();
      if (!s || !s->room || s->room->destroyed()) return;
      // The new offer waits for a timer of 0 ms, so it opens after this dialog's own callback has
      // returned. A repeated exit replaces the pending timer, and the checks inside drop the offer
      // when the hall is being left or the visit has moved to another door.
      s->room->cancel_timer("offer_again");
      s->room->timers.set("offer_again", lib_object::timers().after(0, [self, door_index](const engine::TimerEvent&) {
        auto s2 = self.lock();
        if (!s2 || !s2->room || s2->room->destroyed() || s2->changing_scene || s2->exiting) return;
        s2->room->timers.erase("offer_again");
        if (door_index == 0) {
          s2->offer_heal_potion();
        } else if (const DoorRow* r = door_by_index(door_index); r && s2->visit_door == door_index) {
          s2->offer_sick_potion(*r);
        }
      }));
    }, 0, "", "coins");
    hud->show_watch_video_dialog("set_error");
    return;
  }
  // rfind from position 0 is a prefix test: any currency that begins with "potion" pays with one
  // potion the player already owns.
  if (currency.rfind("potion", 0) == 0) {
    sounds::play_sound("button_sound");
    lib_stats::Change change;
    lib_stats::inc_food_qty(potion_id, -1);
    // A failed commit ends the payment before the drink, so no potion is given for a change that
    // wasn't stored.
    if (!change.commit()) return;
    drink();
    return;
  }
  // The dialog's currency wins; without one the potion's own is used, and coins after that.
  const std::string stat = currency.empty() ? utils::text_field(row, "currency", "coins") : currency;
  const double price = utils::number_field(row, "price", 0);
  // A balance equal to the price is enough: 50 pays for a price of 50 and leaves 0.
  if (lib_stats::stat(stat, true) >= price) {
    lib_stats::Change change;
    lib_stats::inc_stats_data(stat, -price, true, false, utils::text_field(row, "name"));
    if (!change.commit()) return;
    sounds::play_sound("shop_coins");
    drink();
    return;
  }
  sounds::play_sound("button_sound");
  hud->show_buy_more_dialog(true, stat);
  // When the balance is too small a door's visit ends with the doctor walking out; the heal potion
  // has no visit to end.
  if (door) {
    doctor_leave(*door);
    trying_to_enter = false;
  }
}

// Gives the pet the potion's effects and then admits it through this door without asking for its
// disease again; the doctor accepts because the potion was drunk.
void HospitalReception::drink_sick_potion(const DoorRow& door) {
  const Json row = potion_row(door.potion_id);
  post_stats(Json{{"action", "eat_potion_bad"}, {"effects", effects_of(door.potion_id)}});
  log_potion(utils::text_field(row, "name"));
  post_stats(Json{{"action", "doctor_accept"}, {"event_id", "doctor"}});
  visit_state = "admitted";
  go_to_room(door);
}

void HospitalReception::drink_heal_potion() {
  const int id = static_cast<int>(utils::number_field(reception_data(), "heal_potion_id", 3));
  const Json row = potion_row(id);
  post_stats(Json{{"action", "eat_potion_good"}, {"effects", effects_of(id)}});
  auto p = pet();
  // Washing is optional, and only a row with a true "clean" field does it.
  if (p && utils::is_true(row, "clean")) p->set_clean();
  if (p) p->mute();
  log_potion(utils::text_field(row, "name"));
}

}  // namespace game::hospital
