/*
 * Plays the scooter ride as a chain of tweens and undoes it later. ride() seats the pet in the
 * object's "front" group, starts the bounce, and lets each tween's completion start the next step
 * until the whole object has slid away and the caller's done runs. Only then is needs_reset
 * raised, which lets the hook installed by add_scooter_functions call reset(). Both methods share
 * the named transition slots and ride_dx, the distance that reset() has to take back.
 */
#include "game/land/objects/scooter.hpp"

#include "game/land/objects/stay_reset.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {

using engine::tween::Params;
// Each tween of the ride is kept in one of these slots, and both ride() and reset() cancel the
// whole list. A tween stored under a name missing here would keep running after a reset and
// overwrite the restored values.
const char* const kSlots[] = {"bike", "bike_r", "bike_x", "wheel_f", "wheel_b", "shadow"};

// The returned id has to be stored in a transition slot, otherwise the cancel loops cannot reach
// the tween.
engine::tween::TweenId tween(const NodePtr& n, engine::tween::Props to, double ms, const std::string& ease,
                             std::function<void()> then = nullptr) {
  Params p(ms, ease);
  p.on_complete = std::move(then);
  return lib_object::tweens().to(n, std::move(to), p);
}

}  // namespace

// Without the object, the pet or the "front" group there is nothing to animate, so done is called
// at once and the map action still goes on. Otherwise done comes about 1500 ms later: 200 for the
// dip, 300 for the back wheel's spin-up and 1000 for the slide.
void Scooter::ride(std::function<void()> done) {
  auto o = self.lock();
  auto w = world.lock();
  auto pet = w ? w->get_character() : nullptr;
  if (!o || !pet || !o->groups.count("front")) {
    if (done) done();
    return;
  }
  auto front = o->groups["front"];
  pet->current_state = "scooter";
  rooms::move_keeping_place(pet, *front);
  pet->x = 7;
  pet->y = -7;
  pet->set_char_flip(false);
  pet->set_char_shadow("show", false);
  pet->x_scale = -0.4;
  pet->y_scale = 0.4;
  o->destroy_item("front_cover");
  const Json* body = lib_stats::get_room_data("tolvyland", "scooter_tolvy_mobile_body");
  const int look = body && body->is_number_integer() ? body->get<int>() : 1;
  // The saved look counts from 1: look 3 of 5 takes covers[2]. A look out of range, such as 0 or
  // 9, falls back to the first cover, and an empty list leaves the scooter without one.
  const Json& covers = home_lib_inventory::def_list("scooter_front_def");
  Json cover = covers.is_array() && look >= 1 && std::size_t(look) <= covers.size() ? covers[std::size_t(look - 1)]
               : covers.is_array() && !covers.empty()                               ? covers[0]
                                                                                     : Json();
  if (cover.is_object()) {
    auto made = lib_object::add_image(cover, front.get());
    if (made.object) {
      made.object->name = "front_cover";
      made.object->x = -19.9;
      made.object->y = -20.85;
      made.object->x_scale = -1;
      o->items["front_cover"] = made.object;
    }
  }
  rt().bus().post("stats_update", Json{{"action", "scooter_start"}, {"event_id", lib_stats::kMainCharacter}});
  for (const char* s : kSlots) o->cancel_transition(s);
  riding = true;
  const double base_y = front->y;
  // The callbacks hold the scooter weakly and look it up again at every step; if it is gone, the
  // chain simply ends there.
  std::weak_ptr<Scooter> wme = std::static_pointer_cast<Scooter>(o->behaviour);
  auto item = [o](const char* n) { return o->items.count(n) ? o->items[n] : nullptr; };
  if (auto sh = item("shadow"))
    o->transitions.set("shadow", tween(sh, {{"yScale", 1.25}}, 200, "outSine", [wme] {
      auto me = wme.lock();
      auto so = me ? me->self.lock() : nullptr;
      if (so && so->items.count("shadow"))
        so->transitions.set("shadow", tween(so->items["shadow"], {{"yScale", 1}}, 1000, "outElastic"));
    }));
  o->transitions.set("bike", tween(front, {{"y", base_y + 2}}, 200, "outSine", [wme, base_y, done] {
    auto me = wme.lock();
    auto so = me ? me->self.lock() : nullptr;
    if (!so) return;
    double cx = 0, cy = 0;
    so->local_to_content(0, 0, cx, cy);
    auto parent = so->parent() ? std::static_pointer_cast<engine::display::Group>(so->parent()->shared_from_this()) : nullptr;
    // Offsets are in content units from the scooter's origin, converted to the parent's
    // coordinates because the particles are placed in that group and not in the moving scooter.
    auto at = [cx, cy, parent](double dx, double dy, double& lx, double& ly) {
      lx = cx + dx, ly = cy + dy;
      if (parent) parent->content_to_local(cx + dx, cy + dy, lx, ly);
    };
    lib_particles::Options smoke;
    double sx = 0, sy = 0;
    at(13, 2, sx, sy);
    smoke.x = sx, smoke.y = sy, smoke.group = parent, smoke.play = true;
    lib_particles::scooter_smoke(smoke);
    so->transitions.set("bike", tween(so->groups["front"], {{"y", base_y}}, 1000, "outElastic"));
    auto back = so->items.count("wheel_back") ? so->items["wheel_back"] : nullptr;
    auto go = [wme, done, at, parent] {
      auto me2 = wme.lock();
      auto s2 = me2 ? me2->self.lock() : nullptr;
      if (!s2) return;
      // The back wheel already stands at -720, so it makes eight more turns while the front wheel
      // makes ten from rest.
      if (s2->items.count("wheel_back")) s2->transitions.set("wheel_b", tween(s2->items["wheel_back"], {{"rotation", -3600}}, 1000, ""));
      if (s2->items.count("wheel_front")) s2->transitions.set("wheel_f", tween(s2->items["wheel_front"], {{"rotation", -3600}}, 1000, "inSine"));
      if (s2->layers.count("main")) {
        auto main = s2->layers["main"];
        s2->transitions.set("bike_r", tween(main, {{"rotation", 40}}, 300, "outSine", [wme] {
          auto me3 = wme.lock();
          auto s3 = me3 ? me3->self.lock() : nullptr;
          if (s3 && s3->layers.count("main")) s3->transitions.set("bike_r", tween(s3->layers["main"], {{"rotation", 0}}, 500, "outBounce"));
        }));
      }
      lib_particles::Options dust;
      double dx = 0, dy = 0;
      at(-2, -10, dx, dy);
      dust.x = dx, dust.y = dy, dust.group = parent, dust.play = true, dust.scale = 0.75;
      lib_particles::dust(dust);
      // A fifth more than the visible width: 480 units give a shift of 576.
      const double shift = 1.2 * lib_overlay::visible_area().width();
      me2->ride_dx = shift;
      // done runs first and may take the land down, so the scooter is looked up again before it is
      // marked for reset.
      s2->transitions.set("bike_x", tween(s2, {{"x", s2->x + shift}}, 1000, "inSine", [wme, done] {
        if (done) done();
        // Still on the land after the action: the ride is undone at the next touch or hide.
        if (auto me4 = wme.lock()) me4->needs_reset = true;
      }));
    };
    if (back) so->transitions.set("wheel_b", tween(back, {{"rotation", -720}}, 300, "inSine", go));
    else go();
  }));
}

void Scooter::reset() {
  auto o = self.lock();
  auto w = world.lock();
  needs_reset = false;
  riding = false;
  if (!o) return;
  // Running tweens are stopped before the values are restored, or they would write over them.
  for (const char* s : kSlots) o->cancel_transition(s);
  // Moving the object back also carries the pet, still a child of "front", so it gets down where
  // the scooter stands. Zeroing ride_dx keeps a second reset from shifting the scooter again.
  o->x -= ride_dx;
  ride_dx = 0;
  if (o->layers.count("main")) o->layers["main"]->rotation = 0;
  for (const char* n : {"wheel_back", "wheel_front"})
    if (o->items.count(n)) o->items[n]->rotation = 0;
  o->destroy_item("front_cover");
  auto pet = w ? w->get_character() : nullptr;
  // A pet whose state is no longer "scooter" has been taken over by something else and is left
  // alone.
  if (!pet || pet->current_state != "scooter" || !w->layers.count("character")) return;
  rooms::move_keeping_place(pet, *w->layers["character"]);
  const double s = tables().constants.land_pet_scale;
  pet->x_scale = s;
  pet->y_scale = s;
  // The height depends on the pet's x, which must already be in the character layer's coordinates,
  // hence after the move.
  pet->y = w->calc_character_y(w->get_character_position(pet->x));
  pet->current_state = "floor";
  pet->set_char_flip(true, s);
  pet->set_char_shadow("show", true);
}

void add_scooter_functions(World& world, MapObject& object) {
  auto b = std::make_shared<Scooter>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  b->world = std::static_pointer_cast<World>(world.shared_from_this());
  if (!object.groups.count("front")) object.add_group("front", std::string("main"))->name = "front";
  std::weak_ptr<Scooter> wb = b;
  object.touch_animate = [wb](std::function<void()> done) {
    if (auto me = wb.lock()) me->ride(std::move(done));
    else if (done) done();
  };
  reset_after_action(
      object, [wb] { auto me = wb.lock(); return me && me->needs_reset; },
      [wb] {
        if (auto me = wb.lock()) me->reset();
      });
  auto orig = object.on_destroy;
  // Wraps the handler set so far, so it must be installed after it; the smoke and dust are removed
  // before that handler runs.
  object.on_destroy = [orig] {
    lib_particles::Options gone;
    gone.destroy = true;
    lib_particles::scooter_smoke(gone);
    lib_particles::dust(gone);
    if (orig) orig();
  };
}

}  // namespace game::land
