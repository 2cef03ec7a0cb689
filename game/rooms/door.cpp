/*
 * Builds a door from two layers, one for the shut image and one for the open leaf, each with its
 * own invisible touch shape. The open layer can be moved to a second group, while the door still
 * positions it and takes it back on destruction. Touches, timers and variant changes all go
 * through open(), which keeps visibility, touch shapes, timer and the opened flag in step.
 * new_door must finish the construction with create(), because the layers and listeners are not
 * made in the constructor.
 */
#include "game/rooms/door.hpp"

#include "engine/display/shapes.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

namespace {
// The shut door's outline for a right door, from its origin at the foot of the frame; a left
// door is the mirror image.
constexpr double kClosedHit[] = {-25, -40, -25, -245, 55, -255, 55, 0};
// The open touch area: with the offset of -6 set in create(), it spans y from -241 to -6.
constexpr double kOpenedW = 108, kOpenedH = 235;
}  // namespace

Door::Door(Json p, engine::display::Group* group, engine::display::Group* group_opened,
           std::function<void(bool opened)> cb)
    : Prop(std::move(p), group, {}), callback(std::move(cb)), group_opened_(group_opened) {
  if (def_name.empty()) def_name = "doors";
  if (kind.empty()) kind = "left";
  side = kind == "left" ? 1 : -1;
}

// Needs the door to be owned by a shared_ptr already, since weak_from_this would give an empty
// pointer otherwise. The order matters: set() at the end opens and shuts through layers and touch
// shapes that must exist by then.
void Door::create() {
  auto closed = add_layer("closed");
  closed->name = "closed";
  auto opened_layer = add_layer("opened");
  opened_layer->name = "opened";
  resolve_def();
  place_and_insert();
  if (group_opened_) {
    group_opened_->insert(opened_layer);
    // In another group the layer no longer inherits the door's position, so it gets the same
    // coordinates itself.
    opened_layer->x = x;
    opened_layer->y = y;
  }
  // The polygon is centred on its box: place it at the box's middle.
  std::vector<double> v(std::begin(kClosedHit), std::end(kClosedHit));
  double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
  for (std::size_t i = 0; i < v.size(); i += 2) {
    // The outline is drawn for a right door, where side is -1 and the factor is 1. A left door
    // gets the mirrored x values: -25..55 becomes -55..25, centred at -15.
    v[i] = -side * v[i];
    lo_x = std::min(lo_x, v[i]);
    hi_x = std::max(hi_x, v[i]);
    lo_y = std::min(lo_y, v[i + 1]);
    hi_y = std::max(hi_y, v[i + 1]);
  }
  auto hit_closed = std::make_shared<engine::display::Polygon>(v);
  hit_closed->x = (lo_x + hi_x) / 2;
  hit_closed->y = (lo_y + hi_y) / 2;
  hit_closed->is_visible = false;
  hit_closed->is_hit_testable = true;
  hit_closed->name = "touch_closed";
  closed->insert(hit_closed);
  items["touch_closed"] = hit_closed;
  auto hit_opened = std::make_shared<engine::display::Rect>(kOpenedW, kOpenedH);
  hit_opened->x = 6 * side;
  hit_opened->y = -6 - kOpenedH / 2;
  hit_opened->is_visible = false;
  hit_opened->is_hit_testable = true;
  hit_opened->name = "touch_opened";
  opened_layer->insert(hit_opened);
  items["touch_opened"] = hit_opened;
  std::weak_ptr<Node> w = weak_from_this();
  for (const NodePtr& hit : {NodePtr(hit_closed), NodePtr(hit_opened)})
    hit->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Door>(w.lock());
      return s && !s->destroyed() && s->touch(e);
    });
  set(id);
}

// Swaps both images for those of the wanted variant and leaves the door shut, silent and enabled,
// even if it was disabled before. No id changes nothing; a variant without a spec for a layer
// leaves that layer without an image.
void Door::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  id = *wanted;
  for (const char* key : {"closed", "opened"}) {
    if (auto it = items.find(key); it != items.end()) {
      it->second->remove_self();
      items.erase(it);
    }
    const Json& row = row_for(id);
    const Json spec = row.is_object() ? row.value(key, Json()) : Json();
    if (!spec.is_object()) continue;
    auto made = lib_object::add_image(spec, layers[key].get());
    if (!made.object) continue;
    // Images are drawn for a left door, the opposite of the touch outline, so here the factor is
    // side and not -side.
    made.object->x_scale *= side;
    made.object->x *= side;
    made.object->name = std::string(key) + "_" + kind;
    items[key] = made.object;
  }
  // The new images were inserted after the touch shapes, so the shapes are moved back to the
  // front.
  for (const char* hit : {"touch_closed", "touch_opened"})
    if (auto it = items.find(hit); it != items.end() && it->second->parent()) it->second->parent()->to_front(it->second.get());
  open(false, std::nullopt, true);
  enabled = true;
}

void Door::open(bool on, std::optional<double> delay, bool silent) {
  // close() here handles just the timer. Shutting cancels a pending self-shut, so the door does
  // not shut and sound a second time; a delay given with a shut is ignored.
  if (on) close(delay);
  else close();
  layers["opened"]->is_visible = on;
  items["touch_closed"]->is_hit_testable = !on;
  items["touch_opened"]->is_hit_testable = on;
  opened = on;
  if (!silent) rooms::play(on ? "door_open" : "door_close");
}

void Door::close(std::optional<double> delay) {
  // A self-shut plays its sound but does not reach callback, which is called from touch() alone.
  schedule_auto_close(*this, delay, [this] { open(false); });
}

bool Door::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) {
    open(!opened);
    if (callback) callback(opened);
  }
  // An enabled door consumes every phase, though only the began phase toggles it.
  return true;
}

void Door::destroy() {
  if (destroyed()) return;
  // The leaf may draw in another group: take it back so it goes with the door.
  if (auto it = layers.find("opened"); it != layers.end() && it->second->parent() != this) insert(it->second);
  Prop::destroy();
}

DoorPtr new_door(Json params, engine::display::Group* group, engine::display::Group* group_opened,
                 std::function<void(bool opened)> callback) {
  auto d = std::make_shared<Door>(std::move(params), group, group_opened, std::move(callback));
  d->create();
  return d;
}

}  // namespace game::home_lib_inventory
