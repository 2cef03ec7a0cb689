/*
 * Keeps one flower growing in a room and replaces it whenever it is plucked. A tap leads from the
 * first function to the second, which hides the flower, puffs dust and squashes the pot; the end
 * of that motion calls the first again at the same place. The room's "flower_back" item is the
 * state they share, and on_new is carried from flower to flower. Callbacks hold the room weakly
 * and check that it still lives before they touch it.
 */
#include "game/rooms/sunflower.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

namespace tw = engine::tween;

std::shared_ptr<Preloader> make_sunflower(Room& room, double x, double y, bool silent, std::function<void()> on_new) {
  // Done before the list is checked, so an empty list leaves the room without its earlier flower
  // too.
  room.destroy_item("flower_back");
  const Json& flowers = def_list("flower", def_list("hospital_reception"));
  if (!flowers.is_array() || flowers.empty()) {
    log("ERROR - the reception has no flower rows: no flower shows");
    return nullptr;
  }
  // Both bounds are inclusive, hence the size less one.
  const auto pick = globals().rt->random()(0, static_cast<long long>(flowers.size()) - 1);
  std::weak_ptr<engine::display::Node> wr = room.shared_from_this();
  auto f = new_preloader(Json{{"data", flowers[pick]}, {"x", x}, {"y", y}}, room.layers["back"].get(),
                         [wr, on_new](const engine::TouchEvent& e) {
                           if (e.phase != engine::TouchPhase::began) return;
                           auto r = std::static_pointer_cast<Room>(wr.lock());
                           if (r && !r->destroyed()) pluck_sunflower(*r, on_new);
                         });
  f->name = "flower_back";
  f->props["idx"] = "flower_back";
  // The place is stored on the flower so that the next one can grow at the same spot.
  f->props["place_x"] = x;
  f->props["place_y"] = y;
  room.items["flower_back"] = f;
  f->enable(true);
  if (auto it = f->items.find("flower"); it != f->items.end()) {
    it->second->x_scale = it->second->y_scale = 0.01;
    // Kept in the slot "bloom" so that a pluck can stop the growth halfway.
    f->transitions.set("bloom", lib_object::tweens().to(it->second, {{"xScale", 1}, {"yScale", 1}}, tw::Params(1250, "outElastic")));
  }
  // The room already lists the new flower here, but the caller doesn't have the returned pointer
  // yet.
  if (on_new) on_new();
  if (!silent) rooms::play("clinic_sunflower_new");
  return f;
}

void pluck_sunflower(Room& room, std::function<void()> on_new) {
  auto f = std::dynamic_pointer_cast<Preloader>(room.items["flower_back"]);
  if (!f || !f->enabled) return;
  // Disabling first makes further taps stop at the check above until the new flower stands.
  f->enable(false);
  f->cancel_transition("swap");
  f->cancel_transition("bloom");
  double fx = f->x, fy = f->y;
  if (auto it = f->items.find("flower"); it != f->items.end()) {
    it->second->is_visible = false;
    // The dust rises from the flower image where there is one, otherwise from the prop's own
    // position.
    fx += it->second->x;
    fy += it->second->y;
  }
  lib_particles::Options o;
  o.x = fx;
  o.y = fy - 5;
  o.group = room.layers["back"];
  o.play = true;
  o.one_shot = true;
  lib_particles::dust(o);
  rooms::play("clinic_sunflower_gone");
  // Copied out now because the regrowth destroys this flower; the lambda holds the values and not
  // the prop.
  const double x = f->props.value("place_x", f->x), y = f->props.value("place_y", f->y);
  std::weak_ptr<engine::display::Node> wr = room.shared_from_this();
  auto regrow = [wr, x, y, on_new] {
    auto r = std::static_pointer_cast<Room>(wr.lock());
    if (r && !r->destroyed()) make_sunflower(*r, x, y, false, on_new);
  };
  auto layer = f->layers.count("flower") ? f->layers["flower"] : nullptr;
  // With no layer to squash, the new flower comes at once.
  if (!layer) {
    regrow();
    return;
  }
  std::weak_ptr<engine::display::Node> wl = layer, wf = f;
  tw::Params squash(100, "outSine");
  // Squashing takes 100 ms and springing back 1000 ms, so the new flower comes after about 1.1 s.
  // If the prop is destroyed during the squash, the chain ends without a new flower.
  squash.on_complete = [wl, wf, regrow] {
    auto l = wl.lock();
    auto f2 = std::static_pointer_cast<Preloader>(wf.lock());
    if (!l || !f2 || f2->destroyed()) return;
    tw::Params spring(1000, "outElastic");
    spring.on_complete = regrow;
    f2->transitions.set("swap", lib_object::tweens().to(l, {{"yScale", 1}}, spring));
  };
  f->transitions.set("swap", lib_object::tweens().to(layer, {{"yScale", 0.9}}, squash));
}

}  // namespace game::home_lib_inventory
