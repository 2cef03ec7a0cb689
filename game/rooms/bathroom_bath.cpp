// The bath with its shower: a tray behind a door, a head on a hose that the player drags, the
// water it pours, the glitter drops that bounce inside and the puddle that spreads on its floor.
// Also the sponge, a small drag tool.
#include <cmath>

#include "engine/particles/kit.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/home_bathroom_internal.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

using namespace bathroom_detail;
using engine::TouchPhase;
using engine::display::Node;

namespace {
constexpr const char* kDropsEmitter = "BTH_E_WATERDROPS";
constexpr double kInsideW = 125, kInsideH = 280;
// Limits of the drag, in the coordinates of the inside, where the shower layer sits. The rest
// height equals the upper limit, so from rest the head can only go down, by at most 55 units.
constexpr double kHeadMinX = -32, kHeadMaxX = 20, kHeadMinY = -25, kHeadMaxY = 30;
constexpr double kRestX = 0, kRestY = -25;
constexpr double kPuddleMs = 5000, kPuddleDelay = 300;
}  // namespace

Bath::Bath(Json p, BathCallbacks callbacks) : cb(std::move(callbacks)) {
  // Anything but an object becomes an empty one, because value() on the next line throws on other
  // Json types.
  params = p.is_object() ? std::move(p) : Json::object();
  id = bathroom_variant(params.value("id", Json()), "the bath");
}

NodePtr Bath::item(const std::string& key) const { return find_item(items, key); }

// Needs a bath already owned by a shared_ptr, since it takes weak and shared pointers to itself.
// The layers must exist before set fills them with images. The inside is inserted between the two
// loops, so it is drawn over the back layers and under the front and door layers.
void Bath::create(engine::display::Group* group) {
  for (const char* l : {"back", "closed_back", "shelf"}) add_layer(l)->name = l;
  lib_object::ObjectParams ip;
  ip.is_container = true;
  ip.width = kInsideW;
  ip.height = kInsideH;
  inside = lib_object::new_object(ip);
  inside->name = "inside";
  inside->x = -15;
  inside->y = -22 - kInsideH / 2;
  insert(inside);
  for (const char* l : {"front", "closed", "opened"}) add_layer(l)->name = l;

  character = inside->add_layer("character");
  character->name = "character";
  // Half the height down cancels the half height in the inside's own y, which puts the origin of
  // this layer at y -22 of the bath.
  character->y = kInsideH / 2;
  waterdrops = inside->add_layer("waterdrops");
  waterdrops->name = "waterdrops";
  shower = inside->add_layer("shower");
  shower->name = "shower";
  shower->x = kRestX;
  shower->y = kRestY;
  shower_joint = inside->add_layer("shower_joint");
  shower_joint->name = "shower_joint";
  shower_joint->y = -42;

  // The puddle on the tray's floor, at rest hidden and tiny.
  Json pl = {{"image", std::string(kBathroomImages) + "shower/go_bath_water.png"}, {"width", 95}, {"height", 24},
             {"anchor_x", 90.0 / 95}, {"anchor_y", 4.0 / 24}, {"x", 39}, {"y", -12}};
  puddle = lib_object::add_image(pl, character.get()).object;
  if (puddle) {
    puddle->name = "puddle";
    // The anchor lies 90 of 95 units from the left edge, so as the scale grows the puddle spreads
    // mostly to the left: 90 units that way and 5 to the right at full size.
    puddle->is_visible = false;
    puddle->x_scale = puddle->y_scale = 0.01;
  }
  // The water, three frames looping in 390 ms, hanging from the head.
  Json sheet = {{"frames", Json::array({Json{{"x", 2}, {"y", 2}, {"width", 61}, {"height", 175}},
                                        Json{{"x", 67}, {"y", 2}, {"width", 61}, {"height", 175}},
                                        Json{{"x", 132}, {"y", 2}, {"width", 61}, {"height", 175}}})},
                {"sheetContentWidth", 193}, {"sheetContentHeight", 177}};
  auto s = engine::display::ImageSheet::make(std::string(kBathroomImages) + "shower/water_imagesheet.png", sheet);
  water = std::make_shared<engine::display::Sprite>(s, Json{{"name", "shower_1"}, {"frames", {1, 2, 3}}, {"time", 390}});
  water->name = "water";
  // Anchored at its top edge, the water grows downwards out of the head when it is scaled up.
  water->anchor_y = 0;
  water->x = 0;
  water->y = 10;
  water->is_visible = false;
  water->x_scale = water->y_scale = 0.01;
  shower->insert(water);

  set(id);
  x = utils::number_field(params, "x", 0);
  y = utils::number_field(params, "y", 0);
  if (group) group->insert(shared_from_this());
  // Brings everything to the off state by the usual route. The puddle is at scale 0.01 here, so
  // its drying takes 5000 * 0.01 = 50 ms.
  activate(false);
  // The listener hangs on a child of the bath, so a strong pointer in it would keep the bath alive
  // through its own child.
  std::weak_ptr<Node> w = weak_from_this();
  shower->add_touch_listener([w](const engine::TouchEvent& e) {
    auto b = std::static_pointer_cast<Bath>(w.lock());
    return b && !b->destroyed() && b->touch(e);
  });
}

// Swaps the bath for another variant: drops the images of the old one, builds those its row
// describes and leaves the door closed. Touches on the head are refused until the end, so nobody
// drags a half-built shower.
void Bath::set(int wanted) {
  enabled = false;
  for (const char* key : {"image", "image_f", "shadow", "opened", "closed", "closed_s", "shower_head", "shower_joint_image",
                          "shower_rope"})
    destroy_item(key);
  const Json row = bathroom_row(def_name, wanted);
  id = wanted;
  // A field that the row lacks, or an image that cannot be made, leaves no entry in items. Later
  // code therefore has to test what item() returns.
  auto add = [&](const char* field, const char* key, engine::display::Group* layer) -> NodePtr {
    if (!row.is_object() || !row.contains(field) || !row[field].is_object()) return nullptr;
    auto made = lib_object::add_image(row[field], layer).object;
    if (!made) return nullptr;
    made->name = key;
    items[key] = made;
    return made;
  };
  add("shadow", "shadow", layers["back"].get());
  auto image = add("image", "image", layers["back"].get());
  add("image_f", "image_f", layers["front"].get());
  add("closed_s", "closed_s", layers["closed_back"].get());
  add("closed", "closed", layers["closed"].get());
  add("opened", "opened", layers["opened"].get());
  add("shower_rope", "shower_rope", shower.get());
  add("shower", "shower_head", shower.get());
  add("shower_joint", "shower_joint_image", shower_joint.get());
  // Stored before calc_shower stretches the rope, so it keeps the height the image was made with.
  if (auto rope = item("shower_rope")) rope->props["base_height"] = rope->height();
  shower_joint->is_visible = static_cast<bool>(item("shower_joint_image"));
  calc_shower();
  // Each variant makes a new image, so the listener has to be attached again every time.
  if (image) {
    std::weak_ptr<Node> w = weak_from_this();
    image->add_touch_listener([w](const engine::TouchEvent& e) {
      auto b = std::static_pointer_cast<Bath>(w.lock());
      return b && !b->destroyed() && b->cb.bath_callback && b->cb.bath_callback(e);
    });
  }
  open(false, true);
  // The callback runs while enabled is still false, with the new images in place and the door
  // closed.
  if (cb.set_callback) cb.set_callback(id);
  enabled = true;
}

void Bath::open(bool on, bool silent) {
  layers["closed"]->is_visible = !on;
  layers["closed_back"]->is_visible = !on;
  layers["opened"]->is_visible = on;
  opened = on;
  if (!silent) rooms::play(on ? "shower_boot_open" : "shower_boot_close");
}

// Keeps the joint straight above the head and makes the rope as long as the vertical gap between
// them. The gap is measured on screen and converted back to local units. At rest it is from -42 to
// -25, 17 units: at a screen scale of 2 it measures 34, one local unit measures 2, and 34 / 2
// gives 17 again. With the head at its lowest, y 30, the rope is 72 long.
void Bath::calc_shower() {
  if (!item("shower_joint_image")) return;
  shower_joint->x = shower->x;
  auto rope = item("shower_rope");
  if (!rope) return;
  double jx = 0, jy = 0, sx = 0, sy = 0;
  shower_joint->local_to_content(0, 0, jx, jy);
  shower->local_to_content(0, 0, sx, sy);
  double to_local = 1;
  double ax = 0, ay = 0, bx = 0, by = 0;
  shower->local_to_content(0, 0, ax, ay);
  shower->local_to_content(0, 1, bx, by);
  // With the height scaled to nothing one unit measures 0; the factor then stays 1 instead of
  // dividing by zero.
  if (std::abs(by - ay) > 1e-9) to_local = 1 / std::abs(by - ay);
  rope->set_height(std::max(0.0, std::abs(sy - jy) * to_local));
}

// Updates the rope every frame while a transition moves the head, as no touch event does it then.
// An earlier listener is removed first, so at most one runs; 0 means none.
void Bath::auto_calc_shower(bool on) {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (!on) return;
  std::weak_ptr<Node> w = weak_from_this();
  frame_listener_ = rt().on_enter_frame([w](const engine::FrameInfo&) {
    if (auto b = std::static_pointer_cast<Bath>(w.lock()); b && !b->destroyed()) b->calc_shower();
  });
}

void Bath::spray(bool on, bool clear) {
  auto& kit = lib_particles::particles();
  // The emitter is made at first need and found by name in the shared kit afterwards. Its area is
  // measured once, at that moment, in screen coordinates: 20 in from each side and 30 up from the
  // bottom, so an inside of 125 by 280 there gives 85 by 250.
  if (!kit.has_emitter(kDropsEmitter)) {
    auto b = inside->content_bounds();
    Json area = Json::array({b.x_min + 20, b.y_min, b.x_max - 20, b.y_max - 30});
    init_waterdrops_particles(Json{{"area", area}}, waterdrops);
    if (kit.has_emitter(kDropsEmitter)) {
      // Hung on the head at the same point as the water, so the drops start wherever the head is
      // dragged. At the back of the layer, the emitter is covered by the water and the head.
      kit.set_group(kDropsEmitter, shower);
      kit.set_position(kDropsEmitter, 0, 10);
      if (auto n = kit.emitter_node(kDropsEmitter)) shower->to_back(n.get());
    }
  }
  if (on) {
    if (!kit.is_running(kDropsEmitter)) kit.start(kDropsEmitter);
  } else {
    if (kit.is_running(kDropsEmitter)) kit.stop(kDropsEmitter);
    if (clear) kit.clear(kDropsEmitter);
  }
}

// Turns the water and the puddle on or off. Running transitions are cancelled first and the new
// ones start from the current scale, so a quick change of mind neither jumps nor lets an old
// shrink hide water that is on again.
void Bath::activate(bool on) {
  cancel_transition("water");
  if (on) {
    water->is_visible = true;
    // The head and rope are added by set after the water, so without this they would cover it.
    shower->to_front(water.get());
    transitions.set("water", move(water, {{"xScale", 1}, {"yScale", 1}}, 100));
    spray(true);
    water->play();
  } else {
    // The drops stop only once the water has shrunk away, 100 ms after the release.
    transitions.set("water", move(water, {{"xScale", 0.01}, {"yScale", 0.01}}, 100, "", guard([this] {
                                    water->pause();
                                    water->is_visible = false;
                                    spray(false);
                                  })));
  }
  cancel_transition("puddle");
  if (puddle) {
    // The puddle's scale doubles as its progress, so an interrupted run takes only its share of
    // the full time. Turned on at 0.4 it needs 5000 * 0.6 = 3000 ms, turned off there 5000 * 0.4 =
    // 2000 ms, both without delay. Only a start from fully dry or fully spread waits 300 ms first.
    const double s = puddle->x_scale;
    if (on) {
      const bool partly = s > 0.01 + 1e-9;
      const double ms = partly ? kPuddleMs * (1 - s) : kPuddleMs;
      puddle->set_effect("filter.custom.flag_shader_h");
      puddle->effect.set("amount", 0.01);
      puddle->effect.set("intensity", 10);
      puddle->effect.set("speed", 5);
      puddle->effect.set("offset", 0);
      puddle->is_visible = true;
      transitions.set("puddle", move(puddle, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, ms, "outSine", nullptr,
                                     partly ? 0 : kPuddleDelay));
    } else {
      const bool full = s >= 1 - 1e-9;
      const double ms = full ? kPuddleMs : kPuddleMs * s;
      transitions.set("puddle", move(puddle, {{"xScale", 0.01}, {"yScale", 0.01}, {"alpha", 1}}, ms, "outSine",
                                     guard([this] {
                                       puddle->is_visible = false;
                                       puddle->set_effect("");
                                     }),
                                     full ? kPuddleDelay : 0));
    }
  }
  // Changes at once, while the transitions are still running.
  active = on;
}

// Glides the head back to rest. Touches are refused until done has returned, so done itself still
// sees is_parking set.
void Bath::park(std::function<void()> done) {
  is_parking = true;
  auto_calc_shower(true);
  cancel_transition("head");
  transitions.set("head", move(shower, {{"x", kRestX}, {"y", kRestY}}, 250, "outSine", guard([this, done] {
                                 auto_calc_shower(false);
                                 // One last update with the head at its final place, since the
                                 // frame listener is already gone.
                                 calc_shower();
                                 if (done) done();
                                 is_parking = false;
                               })));
}

// Drags the head and keeps the point where it was gripped. A head at x 0 gripped at 5 gives an
// offset of -5; with the finger at 30 it would go to 25 and is held at 20.
bool Bath::touch(const engine::TouchEvent& e) {
  if (!enabled || is_parking) return false;
  double lx = 0, ly = 0;
  inside->content_to_local(e.x, e.y, lx, ly);
  if (e.phase == TouchPhase::began) {
    shower->set_focus(e.id);
    held_ = true;
    if (cb.began_callback) cb.began_callback(shower);
    // Measured after the callback, so a move of the head made there is already counted.
    dx_ = shower->x - lx;
    dy_ = shower->y - ly;
    activate(true);
    return true;
  }
  // A touch that did not begin on the head is consumed without moving it.
  if (!held_) return true;
  if (e.phase == TouchPhase::moved) {
    shower->x = std::clamp(lx + dx_, kHeadMinX, kHeadMaxX);
    shower->y = std::clamp(ly + dy_, kHeadMinY, kHeadMaxY);
    calc_shower();
    if (cb.moved_callback) cb.moved_callback(shower);
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    shower->release_focus(e.id);
    held_ = false;
    if (cb.ended_callback) cb.ended_callback(shower);
    activate(false);
  }
  return true;
}

// The frame listener is registered with the runtime and the emitter is held by the kit, so both
// are ended here before the base class takes the bath down.
void Bath::destroy() {
  auto_calc_shower(false);
  init_waterdrops_particles(Json{{"destroy", true}});
  LibObject::destroy();
}

// Building is a separate step because weak_from_this is still empty inside a constructor.
BathPtr new_bathroom_bath(Json params, engine::display::Group* group, BathCallbacks callbacks) {
  auto b = std::make_shared<Bath>(std::move(params), std::move(callbacks));
  b->create(group);
  return b;
}

// ---- sponge ----

void Sponge::activate(bool on) {
  cancel_transition("activate");
  // Without an image nothing changes, not even active.
  if (!image) return;
  // Only the picture is lifted by 30, inside the sponge; the sponge's own position, which the drag
  // and the limit use, stays at the finger.
  if (on) transitions.set("activate", move(image, {{"xScale", 1}, {"yScale", 1}, {"y", -30}}, 100));
  else transitions.set("activate", move(image, {{"xScale", 0.75}, {"yScale", 0.75}, {"y", 0}}, 250));
  active = on;
}

void Sponge::park(std::function<void()> done) {
  is_parking = true;
  cancel_transition("park");
  transitions.set("park", move(std::static_pointer_cast<Node>(shared_from_this()), {{"x", rest_x}, {"y", rest_y}}, 250,
                               "outSine", guard([this, done] {
                                 if (done) done();
                                 is_parking = false;
                               })));
}

bool Sponge::touch(const engine::TouchEvent& e) {
  if (!enabled || is_parking) return false;
  double px = e.x, py = e.y;
  // The position is set in the parent's coordinates; without a parent the screen coordinates serve
  // as they are.
  if (parent()) parent()->content_to_local(e.x, e.y, px, py);
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    held_ = true;
    if (began_callback) began_callback(self);
    // Sideways the sponge keeps the grip offset, but its height jumps to the finger.
    dx_ = x - px;
    y = py;
    activate(true);
    rt().bus().post("nosing", Json{{"target", name}, {"item", name}, {"spawn_offset_x", 0}, {"spawn_offset_y", 0}});
    return true;
  }
  if (!held_) return true;
  if (e.phase == TouchPhase::moved) {
    x = px + dx_;
    // Above the limit the height is not clamped but keeps its last value, while x goes on
    // following. With a limit of 50, a finger that jumps from 60 to 40 leaves y at 60.
    if (!limit_top || py >= *limit_top) y = py;
    // Runs before moved_callback, which therefore sees the position as this check leaves it.
    if (auto& check = globals().utils.check_object_position) check(this, Json::object());
    if (moved_callback) moved_callback(self);
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    release_focus(e.id);
    held_ = false;
    // Here active is already false when ended_callback runs; the bath does it the other way round.
    activate(false);
    if (ended_callback) ended_callback(self);
  }
  return true;
}

SpongePtr new_bathroom_sponge(Json params, engine::display::Group* group) {
  auto s = std::make_shared<Sponge>();
  s->name = "sponge";
  s->params = params;
  // The starting place is also the one park returns to.
  s->rest_x = s->x = utils::number_field(params, "x", 0);
  s->rest_y = s->y = utils::number_field(params, "y", 0);
  // Left unset when missing or not a number, which means no limit at all.
  if (params.contains("limit_top") && params["limit_top"].is_number()) s->limit_top = params["limit_top"].get<double>();
  s->image = lib_object::add_image(Json{{"image", std::string(kBathroomImages) + "sponge.png"}, {"width", 51}, {"height", 31}},
                                   s.get())
                 .object;
  if (s->image) {
    s->image->name = "sponge_image";
    // The same scale that activate(false) returns to, so the first release ends at the size the
    // sponge started with.
    s->image->x_scale = s->image->y_scale = 0.75;
  }
  std::weak_ptr<Node> w = s;
  s->add_touch_listener([w](const engine::TouchEvent& e) {
    auto p = std::static_pointer_cast<Sponge>(w.lock());
    return p && !p->destroyed() && p->touch(e);
  });
  if (group) group->insert(s);
  return s;
}

}  // namespace game::home_lib_inventory
