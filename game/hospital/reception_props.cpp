// The hall's play: the plant that swallows a pet dropped into its open mouth and spits it
// out again, the desk's computer and jumping items, and the sunflower that can be plucked.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/hospital/home_hospital_reception.hpp"
#include "game/hospital/reception_internal.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/plant.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/sunflower.hpp"

namespace game::hospital {

namespace inv = home_lib_inventory;
using engine::TouchPhase;
using engine::display::NodePtr;
namespace tw = engine::tween;

using detail::post_stats;

namespace {
// Tuning numbers come from the hall's "plant" section, so the literal at each call counts only
// when that key is missing.
double pnum(const char* k, double fallback) { return detail::value("plant", k, fallback); }
// Zero counts as positive, so a scale multiplied by the result never collapses to 0.
double sign_of(double v) { return v < 0 ? -1 : 1; }
}  // namespace

// Looked up anew on each call, and null without a room, without the item or when the item has
// another type, so every caller tests the result.
std::shared_ptr<inv::HospitalPlant> HospitalReception::plant() const {
  if (!room) return nullptr;
  auto it = room->items.find("plant");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<inv::HospitalPlant>(it->second);
}

std::shared_ptr<inv::Preloader> HospitalReception::desk() const {
  if (!room) return nullptr;
  auto it = room->items.find("desk");
  return it == room->items.end() ? nullptr : std::dynamic_pointer_cast<inv::Preloader>(it->second);
}

// ---- the pet over the plant ----

std::optional<bool> HospitalReception::character_touch(const engine::TouchEvent& e) {
  auto p = pet();
  if (!p || !room) return false;
  // This test precedes the cancel below, so a busy pet's touches leave a pending recheck alone.
  if (p->current_state == "busy") return true;
  if (changing_scene || trying_to_enter) return std::nullopt;
  // Every event that gets this far drops the pending recheck, so no more than one is waiting at a
  // time.
  room->cancel_timer("check_move_event");
  if (p->current_state != "air" && p->current_state != "floor") return false;
  if (e.phase == TouchPhase::began) {
    // A new touch forgets the last drag's verdict; otherwise a release without a move could still
    // feed the pet to the plant.
    p->props["can_drop_on_flower"] = false;
    p->props["can_drop"] = false;
    return false;
  }
  // Began has already returned. A pet without focus, and a phase other than moved or ended, falls
  // through to the final true.
  if (p->isFocus) {
    if (e.phase == TouchPhase::moved) {
      if (p->current_state == "air") {
        check_drop_zone();
        std::weak_ptr<HospitalReception> self = weak_from_this();
        // The plant may open or close its mouth while the finger rests, and no event would tell.
        // The last event is therefore replayed as a move every 250 ms by default, and each replay
        // sets the next one until the pet is no longer held in the air.
        room->timers.set("check_move_event",
                         lib_object::timers().after(pnum("recheck_ms", 250), [self, e](const engine::TimerEvent&) {
                           auto s = self.lock();
                           if (!s || !s->room || s->room->destroyed()) return;
                           // The fired timer leaves its slot first, because the replay cancels and
                           // refills that same slot.
                           s->room->timers.erase("check_move_event");
                           engine::TouchEvent again = e;
                           again.phase = TouchPhase::moved;
                           s->character_touch(again);
                         }));
      }
      return false;
    }
    if (e.phase == TouchPhase::ended) {
      if (p->current_state == "air" && p->props.value("can_drop_on_flower", false)) {
        // Focus is given up only once the plant has taken the pet; a refusal returns false with
        // the focus untouched.
        if (!eat_character(true)) return false;
        p->release_focus(e.id);
        p->isFocus = false;
        return true;
      }
      return false;
    }
  }
  return true;
}

// Only a hunting plant can take the pet. The zone is a narrow column open at the top: for a plant
// at (500, 600) that is 200 wide and 300 high, the default shares accept x between 470 and 530 and
// y below 390, which is higher on the screen.
void HospitalReception::check_drop_zone() {
  auto p = pet();
  auto pl = plant();
  if (!p) return;
  bool over = false;
  if (pl && pl->mode == "hunting") {
    const auto b = pl->content_bounds();
    const double w = b.x_max - b.x_min, h = b.y_max - b.y_min;
    double px = 0, py = 0, fx = 0, fy = 0;
    // The pet and the plant may have different parents, so both points are brought to content
    // coordinates before they are compared.
    p->parent()->local_to_content(p->x, p->y, px, py);
    pl->parent()->local_to_content(pl->x, pl->y, fx, fy);
    over = px > fx - pnum("zone_x", 0.15) * w && px < fx + pnum("zone_x", 0.15) * w && py < fy - pnum("zone_y", 0.7) * h;
  }
  p->props["can_drop_on_flower"] = over;
  // can_drop_on_flower is what the release reads, while can_drop remembers the state last
  // reported, so the stats hear of a change once and not on every move or recheck.
  if (over != p->props.value("can_drop", false)) {
    post_stats(Json{{"action", over ? "hanging_drop_start" : "hanging_drop_end"}, {"event_id", p->event_id}});
    p->props["can_drop"] = over;
  }
}

// More than a question: when the pet is no longer "eaten", the plant is set free and sent hunting
// again with a value from 10000 to 15000. The steps of the swallow and the spit call it before
// they touch the pet, so a pet taken away midway does not leave the plant busy.
bool HospitalReception::still_inside() {
  auto p = pet();
  if (p && p->current_state == "eaten") return true;
  if (auto pl = plant()) {
    pl->is_busy = false;
    pl->start_hunting(static_cast<double>(rt().random()(10, 15)) * 1000);
  }
  return false;
}

bool HospitalReception::eat_character(bool swallow) {
  auto p = pet();
  auto pl = plant();
  if (!p || !pl || !room) return false;
  if (!swallow) {
    if (!still_inside()) return false;
    spit_out();
    return true;
  }
  // The state is set before any tween starts, since still_inside judges every later step by it.
  p->current_state = "eaten";
  room->layers["character"]->insert(p);
  room->cancel_transition("eat");
  p->cancel_transition("eat_me");
  double mx = 0, my = 0, lx = 0, ly = 0;
  // The mouth is an offset from the plant's own position. It goes through content space into the
  // character layer, the pet's new parent, because the tween moves the pet in that layer's
  // coordinates.
  pl->parent()->local_to_content(pl->x + pnum("mouth_dx", 5), pl->y + pnum("mouth_dy", -130), mx, my);
  room->layers["character"]->content_to_local(mx, my, lx, ly);
  std::weak_ptr<HospitalReception> self = weak_from_this();
  tw::Params t(200, "inSine");
  t.on_complete = [self] {
    auto s = self.lock();
    if (!s || !s->room || s->room->destroyed()) return;
    auto pet = s->pet();
    auto plant = s->plant();
    if (!plant) return;
    // Only hiding and stopping the pet depend on this; the plant finishes its gulp even if the pet
    // has got away.
    if (s->still_inside() && pet) {
      pet->is_visible = false;
      pet->stop_runtime();
    }
    rooms::play("clinic_flower_swallow");
    std::weak_ptr<engine::display::Node> wp = plant;
    tw::Params squash(100, "outSine");
    squash.on_complete = [self, wp] {
      auto s2 = self.lock();
      auto pl2 = std::static_pointer_cast<inv::HospitalPlant>(wp.lock());
      if (!s2 || !s2->room || s2->room->destroyed() || !pl2) return;
      pl2->play("eat");
      tw::Params spring(1250, "outElastic");
      spring.on_complete = [self] {
        auto s3 = self.lock();
        if (!s3 || !s3->room || s3->room->destroyed() || !s3->still_inside()) return;
        auto pet3 = s3->pet();
        // No null test is needed here, as still_inside is true only when there is a pet.
        pet3->cancel_timer("spit_me_out");
        pet3->timers.set("spit_me_out", lib_object::timers().after(2000, [self](const engine::TimerEvent&) {
          if (auto s4 = self.lock(); s4 && s4->room && !s4->room->destroyed()) s4->eat_character(false);
        }));
      };
      s2->room->transitions.set("eat", lib_object::tweens().to(pl2, {{"xScale", 1}, {"yScale", 1}}, spring));
    };
    s->room->transitions.set("eat", lib_object::tweens().to(plant, {{"xScale", 1.2}, {"yScale", 0.8}}, squash));
  };
  // The sign of the horizontal scale is the side the pet faces; keeping it lets the pet shrink
  // without turning round.
  const double f = sign_of(p->x_scale);
  p->transitions.set("eat_me", lib_object::tweens().to(p, {{"x", lx}, {"y", ly}, {"xScale", 0.4 * f}, {"yScale", 0.4}}, t));
  return true;
}

// The steps share the slot "spit", each starting the next: heave 500 ms, second heave 100 + 500,
// burst 50 + 500, spring back 1250. The pet flies from 1650 ms and lands after 1150 more, at 2800,
// just before the plant is freed at 2900.
void HospitalReception::spit_out() {
  auto pl = plant();
  if (!pl || !room) return;
  pl->is_busy = true;
  room->cancel_transition("spit");
  std::weak_ptr<HospitalReception> self = weak_from_this();
  std::weak_ptr<engine::display::Node> wpl = pl;
  // The callbacks hold weak references and look everything up again, so a running animation never
  // keeps a closed hall or its plant alive.
  auto plant_of = [wpl] { return std::static_pointer_cast<inv::HospitalPlant>(wpl.lock()); };
  auto alive = [self]() -> std::shared_ptr<HospitalReception> {
    auto s = self.lock();
    return s && s->room && !s->room->destroyed() ? s : nullptr;
  };
  // The pet's flight: up out of sight, then down 150..200 units to the side it faces.
  auto fly = [self, alive, plant_of] {
    auto s = alive();
    auto pl2 = plant_of();
    if (!s || !pl2) return;
    pl2->play("eat", true);
    rooms::play("clinic_flower_spit");
    auto p = s->pet();
    // The plant's animation and sound come before this test, so they play even when there is no
    // pet left to throw.
    if (!p || !s->still_inside()) return;
    p->cancel_transition("spit_me_out");
    p->cancel_transition("spit_me_out_x");
    double mx = 0, my = 0, lx = 0, ly = 0, tx = 0, ty = 0;
    pl2->parent()->local_to_content(pl2->x + pnum("mouth_dx", 5), pl2->y + pnum("mouth_dy", -130), mx, my);
    auto& layer = *s->room->layers["character"];
    layer.content_to_local(mx, my, lx, ly);
    layer.content_to_local(mx, -20, tx, ty);
    const double f = sign_of(p->x_scale);
    // Undoes the stop_runtime of the swallow; the pet is placed in the mouth at quarter size
    // before it is shown, so it does not flash at its old place.
    p->start_runtime();
    p->x_scale = 0.25 * f;
    p->y_scale = 0.25;
    p->x = lx;
    p->y = ly;
    p->is_visible = true;
    post_stats(Json{{"action", "chair_fall"}});
    // The random 15 to 20 is scaled by ten: a pet facing left from x 300 with a draw of 17 lands
    // at 130.
    const double land_x = lx + f * 10.0 * static_cast<double>(rt().random()(15, 20));
    // The sideways move has a slot of its own, because the rise and the fall replace each other in
    // "spit_me_out" while it runs on.
    p->transitions.set("spit_me_out_x", lib_object::tweens().to(p, {{"x", land_x}}, tw::Params(1100, "inOutSine")));
    tw::Params up(500, "outSine");
    up.delay = 50;
    up.on_complete = [self, alive, f] {
      auto s2 = alive();
      if (!s2) return;
      post_stats(Json{{"action", "idle"}});
      auto pet = s2->pet();
      if (!pet || !s2->still_inside()) return;
      tw::Params down(600, "outBounce");
      down.on_complete = [self, alive] {
        auto s3 = alive();
        if (!s3) return;
        auto pet3 = s3->pet();
        if (!pet3 || !s3->still_inside()) return;
        // The pet stays "eaten" for the whole flight, which is what lets each step go on; the
        // reset comes last and gets the landing x.
        s3->reset_character(Json{{"x", pet3->x}});
      };
      pet->transitions.set("spit_me_out", lib_object::tweens().to(pet, {{"y", pet->original_y.value_or(295)}, {"xScale", f}, {"yScale", 1}}, down));
    };
    p->transitions.set("spit_me_out", lib_object::tweens().to(p, {{"y", ty}, {"xScale", 0.7 * f}, {"yScale", 0.7}}, up));
  };
  // The plant heaves, opens and then springs back while the pet flies.
  auto open_up = [self, alive, plant_of, fly] {
    auto s = alive();
    auto pl2 = plant_of();
    if (!s || !pl2) return;
    pl2->play("hunt", true);
    tw::Params burst(500, "outSine");
    burst.delay = 50;
    burst.on_complete = [self, alive, plant_of, fly] {
      auto s2 = alive();
      auto pl3 = plant_of();
      if (!s2 || !pl3) return;
      tw::Params back(1250, "outElastic");
      back.on_complete = [alive, plant_of] {
        auto s3 = alive();
        auto pl4 = plant_of();
        if (!s3 || !pl4) return;
        pl4->is_busy = false;
        pl4->start_hunting(static_cast<double>(rt().random()(10, 15)) * 1000);
      };
      // The spring back and the pet's flight start together, the plant in its slot and the pet in
      // its own two.
      s2->room->transitions.set("spit", lib_object::tweens().to(pl3, {{"xScale", 1}, {"yScale", 1}}, back));
      fly();
    };
    s->room->transitions.set("spit", lib_object::tweens().to(pl2, {{"xScale", 1.2}, {"yScale", 0.8}}, burst));
  };
  tw::Params heave(500, "outSine");
  heave.on_complete = [alive, plant_of, open_up] {
    auto s = alive();
    auto pl2 = plant_of();
    if (!s || !pl2) return;
    tw::Params second(500, "inOutSine");
    second.delay = 100;
    second.on_complete = open_up;
    s->room->transitions.set("spit", lib_object::tweens().to(pl2, {{"xScale", 0.98}, {"yScale", 1.05}}, second));
  };
  room->transitions.set("spit", lib_object::tweens().to(pl, {{"xScale", 1.02}, {"yScale", 0.98}}, heave));
}

// ---- the desk ----

void HospitalReception::build_desk(inv::Room& r) {
  // Only the first desk row is used. Without one the hall stays without a desk, and the desk
  // methods then do nothing.
  const Json& desks = inv::def_list("desk", inv::def_list("hospital_reception"));
  if (!desks.is_array() || desks.empty()) {
    inv::log("ERROR - the reception has no desk row");
    return;
  }
  const auto [x, y] = detail::prop_place("desk", 460, 340);
  auto d = inv::new_preloader(Json{{"data", desks[0]}, {"x", x}, {"y", y}}, r.layers["table"].get());
  d->name = "desk";
  d->props["idx"] = "desk";
  // desk() finds the desk under this key.
  r.items["desk"] = d;
  std::weak_ptr<HospitalReception> self = weak_from_this();
  // The computer and the desk items answer the reception itself, whatever the hall's switch.
  if (auto it = d->items.find("computer"); it != d->items.end())
    it->second->add_touch_listener([self](const engine::TouchEvent& e) {
      auto s = self.lock();
      if (!s) return false;
      if (e.phase == TouchPhase::began) {
        const bool nurse = s->room && s->room->items.count("nurse");
        // A tap toggles the screen. With a nurse in the room it keeps pulsing until switched off;
        // without one it pulses once and goes dark by itself.
        s->computer_on(!s->is_computer_on, !nurse);
        rooms::play("clinic_comp_on");
      }
      return true;
    });
  for (const Json& item : reception_data()["desk_items"]) {
    const std::string name = utils::text_field(item, "name");
    auto it = d->items.find(name);
    if (it == d->items.end()) continue;
    // The resting height is noted while the item is still, so a jump returns to it and not to
    // wherever a tween has left the item.
    it->second->props["rest_y"] = it->second->y;
    it->second->props["shadow"] = utils::text_field(item, "shadow");
    it->second->props["sound"] = utils::text_field(item, "sound");
    it->second->props["in_animation"] = false;
    it->second->add_touch_listener([self, name](const engine::TouchEvent& e) {
      if (e.phase == TouchPhase::began)
        if (auto s = self.lock()) s->desk_item_touch(name);
      return true;
    });
  }
}

// One pulse takes 250 ms up to full alpha and 1500 ms back to 0.75, then the method calls itself:
// with `once` that call switches the screen off after 1750 ms, otherwise it starts the next pulse.
void HospitalReception::computer_on(bool on, bool once) {
  auto d = desk();
  if (!d) return;
  // Stopping the old pulse first keeps its callback from lighting a screen that was just switched
  // off.
  d->cancel_transition("blink");
  auto it = d->items.find("computer_on");
  // Set before the screen is looked for, so the toggle keeps its state on a desk without that
  // item.
  is_computer_on = on;
  if (it == d->items.end()) return;
  auto screen = it->second;
  if (!on) {
    screen->is_visible = false;
    return;
  }
  screen->is_visible = true;
  screen->alpha = 0.75;
  std::weak_ptr<HospitalReception> self = weak_from_this();
  std::weak_ptr<engine::display::Node> ws = screen;
  tw::Params up(250, "outSine");
  up.on_complete = [self, ws, once] {
    auto s = self.lock();
    auto sc = ws.lock();
    auto dk = s ? s->desk() : nullptr;
    if (!dk || !sc || dk->destroyed()) return;
    tw::Params down(1500, "inSine");
    down.on_complete = [self, once] {
      if (auto s2 = self.lock(); s2 && s2->desk() && !s2->desk()->destroyed()) s2->computer_on(!once, once);
    };
    dk->transitions.set("blink", lib_object::tweens().to(sc, {{"alpha", 0.75}}, down));
  };
  d->transitions.set("blink", lib_object::tweens().to(screen, {{"alpha", 1}}, up));
}

void HospitalReception::desk_item_touch(const std::string& name) {
  auto d = desk();
  if (!d) return;
  auto it = d->items.find(name);
  if (it == d->items.end()) return;
  auto item = it->second;
  // Taps during the 400 ms jump are ignored; the flag is cleared by the end of the item's own
  // fall.
  if (item->props.value("in_animation", false)) return;
  item->props["in_animation"] = true;
  const std::string sound = item->props.value("sound", "");
  if (!sound.empty()) rooms::play(sound);
  const double rest = item->props.value("rest_y", item->y);
  std::weak_ptr<engine::display::Node> wi = item, wd = d;
  // The helper borrows the locals by reference, which holds because it is called only within this
  // method; the callbacks that outlive it copy what they need.
  auto jump = [&](const NodePtr& n, const std::string& slot, Json up_to, Json back_to, bool clears) {
    std::weak_ptr<engine::display::Node> wn = n;
    tw::Params up(150, "outQuart");
    up.on_complete = [wn, wd, slot, back_to, clears] {
      auto n2 = wn.lock();
      auto d2 = std::static_pointer_cast<inv::Preloader>(wd.lock());
      if (!n2 || !d2 || d2->destroyed()) return;
      tw::Params down(250, "outBounce");
      if (clears)
        down.on_complete = [wn] {
          if (auto n3 = wn.lock()) n3->props["in_animation"] = false;
        };
      engine::tween::Props to;
      for (auto& [k, v] : back_to.items()) to.emplace_back(k, v.get<double>());
      d2->transitions.set(slot, lib_object::tweens().to(n2, to, down));
    };
    engine::tween::Props to;
    for (auto& [k, v] : up_to.items()) to.emplace_back(k, v.get<double>());
    d->transitions.set(slot, lib_object::tweens().to(n, to, up));
  };
  // Up is a smaller y: an item resting at 340 rises to 320 and bounces back to 340.
  jump(item, "jump_" + name, Json{{"y", rest - 20}}, Json{{"y", rest}}, true);
  const std::string shadow = item->props.value("shadow", "");
  // The shadow halves while the item is up and has the same timing, so only the item's jump clears
  // the flag. An item without a shadow just jumps.
  if (auto sh = d->items.find(shadow); !shadow.empty() && sh != d->items.end())
    jump(sh->second, "jump_" + shadow, Json{{"xScale", 0.5}, {"yScale", 0.5}}, Json{{"xScale", 1}, {"yScale", 1}}, false);
}

// ---- the sunflower ----

void HospitalReception::make_flower(bool silent) {
  if (!room) return;
  // The place comes from the "flower_back" row of the props table, or is (795, 205) without one.
  const auto [x, y] = detail::prop_place("flower_back", 795, 205);
  inv::make_sunflower(*room, x, y, silent);
}

void HospitalReception::pluck_flower() {
  if (room) inv::pluck_sunflower(*room);
}

}  // namespace game::hospital
