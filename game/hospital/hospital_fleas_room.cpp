/*
 * Takes the pet through the flea treatment, from a magnifier dragged onto it to a bath and a leap
 * out of the water. Touch handlers start each stage: the magnifier's snap opens the overlay,
 * holding the shower fills the bath, and the full bath brings in the table and shampoo. The
 * bottle's snap then starts a chain of glides and timers that ends in the cure and the end clip.
 * Latches such as bath_started, bottle_done and jumped keep a stage from starting twice. Glides
 * and timers are filed under names, so a later step can cancel an earlier one by its name.
 */
#include "game/hospital/hospital_fleas_room.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/hospital_fleas.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/hospital_props.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/structure.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace inv = home_lib_inventory;
namespace tw = engine::tween;

namespace {

const engine::log::Logger& log() {
  static const engine::log::Logger l{"HOSPITAL_FLEAS_ROOM"};
  return l;
}

// The room's layout, times and scales are read from this section; the number passed along with
// each key is the fallback for a missing one.
const Json& room_data() { return sec(treatment_data(), "fleas_room"); }
double pair_at(const Json& j, const char* key, std::size_t i, double fallback) { return detail::list_at(j, key, i, fallback); }

// Builds one picture from its data row. The anchors are written only when the row names them, so a
// plain row keeps the image's own anchor, and a mirrored row is flipped by a negative x scale.
std::shared_ptr<Image> image(const Json& row, const std::string& name) {
  auto img = std::make_shared<Image>(utils::text_field(row, "image"), num(row, "width", 10), num(row, "height", 10));
  img->name = name;
  img->x = num(row, "x", 0);
  img->y = num(row, "y", 0);
  if (row.contains("anchor_x")) img->anchor_x = num(row, "anchor_x", 0.5);
  if (row.contains("anchor_y")) img->anchor_y = num(row, "anchor_y", 0.5);
  if (row.value("mirrored", false)) img->x_scale = -1;
  return img;
}

// One row serves twice: whole as the options of the sheet, and through its "sequence" entry as the
// animation. A row without a sequence hands over an empty object.
std::shared_ptr<engine::display::Sprite> sheet_sprite(const Json& row, const std::string& name) {
  auto sheet = engine::display::ImageSheet::make(utils::text_field(row, "image"), row);
  auto s = std::make_shared<engine::display::Sprite>(sheet, row.value("sequence", Json::object()));
  s->name = name;
  return s;
}

// Moves a node into another group, keeping its place on screen.
void reparent(const NodePtr& node, const GroupPtr& to) {
  if (!node || !to) return;
  // For a node without a parent, x and y already count as content coordinates. Otherwise they go
  // up through the old parent here and down into the new one below, both before the insert changes
  // the parent.
  double cx = node->x, cy = node->y;
  if (auto* p = node->parent()) p->local_to_content(node->x, node->y, cx, cy);
  double lx = 0, ly = 0;
  to->content_to_local(cx, cy, lx, ly);
  to->insert(node);
  node->x = lx;
  node->y = ly;
}

double dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

// ---------------------------------------------------------------- the room

FleasRoom::FleasRoom() : TreatmentRoom(pair_params("fleas")) {}

void FleasRoom::build() {
  TreatmentRoom::build();
  const Json& d = room_data();
  // The room stands on its floor, in the content's units.
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  // The touch listener holds the room weakly, because the room owns the magnifier that owns the
  // listener; a strong pointer would close a ring and keep the room alive.
  std::weak_ptr<engine::display::Node> self = weak_from_this();
  build_structure(d, num(sec(d, "floor"), "width", 670));
  for (const Json& row : d.value("images", Json::array())) {
    auto img = image(row, utils::text_field(row, "key"));
    layers["back"]->insert(img);
    items[img->name] = img;
  }

  const Json& pp = sec(d, "pet");
  add_pet(cx + num(pp, "dx", -25), num(pp, "character_y", 305) + num(pp, "dy", -15));
  add_interface();

  // The bath.
  const Json& b = sec(d, "bath");
  bath = std::make_shared<FleasBath>();
  bath->name = "bath";
  bath->room = std::static_pointer_cast<FleasRoom>(shared_from_this());
  bath->x = cx + num(b, "dx", -167);
  bath->y = cy + num(b, "dy", 40);
  auto back = bath->add_layer("back");
  back->name = "bath_layer_back";
  auto front = bath->add_layer("front");
  front->name = "bath_layer_front";
  auto bb = image(sec(b, "back"), "bath_back");
  // Insertion order is drawing order: the water lies over the bath's back wall, and the front
  // layer with the shower and the bath's front wall covers both. The pet is put into the back
  // layer later, by char_to_bath().
  back->insert(bb);
  bath->items["bath_back"] = bb;
  const Json& wr = sec(b, "water");
  auto water = image(wr, "bath_water");
  back->insert(water);
  bath->items["bath_water"] = water;
  bath->water_surface = water;
  bath->end_y = num(wr, "end_y", -32);
  bath->shower_group = std::make_shared<Group>();
  bath->shower_group->name = "shower_group";
  bath->shower_group->x = pair_at(b, "rest", 0, 0);
  bath->shower_group->y = pair_at(b, "rest", 1, -135);
  auto pipe = image(sec(b, "pipe"), "shower");
  pipe->anchor_y = 1;
  const Json& sw = sec(b, "shower_water");
  bath->water = sheet_sprite(sw, "water");
  bath->water->anchor_y = 0;
  // The jet waits hidden and almost without size; FleasBath::activate() shows it and grows it to
  // its data scale.
  bath->water->x_scale = bath->water->y_scale = 0.01;
  bath->water->is_visible = false;
  bath->shower_group->insert(bath->water);
  bath->shower_group->insert(pipe);
  front->insert(bath->shower_group);
  bath->items["shower_group"] = bath->shower_group;
  auto bf = image(sec(b, "front"), "bath_front");
  front->insert(bf);
  bath->items["bath_front"] = bf;
  std::weak_ptr<engine::display::Node> wb = bath;
  bath->shower_group->add_touch_listener([wb](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<FleasBath>(wb.lock());
    return s && !s->destroyed() && s->shower_touch(e);
  });
  layers["back"]->insert(bath);
  items["bath"] = bath;

  // The magnifier, turned, at its rest place.
  const Json& m = sec(d, "magnifier");
  auto mag = std::make_shared<Group>();
  detail::dress_magnifier(*mag, m);
  layers["front"]->insert(mag);
  items["magnifier"] = mag;
  // It rests by the view's lower right corner at any shape the window takes.
  window_edges::keep(shared_from_this(), window_edges::Objects({mag}));
  mag->add_touch_listener([self](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<FleasRoom>(self.lock());
    return !s || s->destroyed() || s->magnifier_touch(e);
  });
}

// Worked out afresh from the pet at each call, so the target follows a pet that has moved. With
// the pet at (100, 290) the fallbacks give (110, 215); without a pet the offsets count from (0,
// 0).
void FleasRoom::tool_target(double& x, double& y) const {
  const Json& m = sec(room_data(), "magnifier");
  auto p = pet();
  x = (p ? p->x : 0) + num(m, "target_dx", 10);
  y = (p ? p->y : 0) + num(m, "target_dy", -75);
}

// One finger owns the magnifier at a time: tool_touch_ holds its id, or a negative number when the
// magnifier is free. After the snap the handler answers true and does nothing more, so the glide
// to the pet can't be disturbed.
bool FleasRoom::magnifier_touch(const engine::TouchEvent& e) {
  if (magnifier_snapped) return true;
  auto mag = items["magnifier"];
  const Json& m = sec(room_data(), "magnifier");
  const double glide = num(m, "glide_ms", 250);
  if (e.phase == TouchPhase::began) {
    if (tool_touch_ >= 0) return true;
    mag->set_focus(e.id);
    tool_touch_ = e.id;
    // A glide home may still be running from the last drop; left alone it would pull the magnifier
    // away from the finger.
    cancel_transition("magnifier");
    // Its rest place, in its fields so that it moves with the magnifier when the window takes
    // another shape.
    if (!mag->props.contains("home_x")) mag->props["home_x"] = mag->x, mag->props["home_y"] = mag->y;
    // Keeps the grabbed point under the finger. With the magnifier at x 400 and the touch at 390
    // the offset is 10, so a move to 300 puts the magnifier at 310 without a jump.
    grab_dx_ = mag->x - e.x;
    grab_dy_ = mag->y - e.y;
    rooms::play("hand_lens_pickup");
    return true;
  }
  if (e.id != tool_touch_) return true;
  if (e.phase == TouchPhase::moved) {
    mag->x = e.x + grab_dx_;
    mag->y = e.y + grab_dy_;
    double tx = 0, ty = 0;
    tool_target(tx, ty);
    // The distance must be strictly below the limit: with the fallback of 50, an offset of (30,
    // 40) from the target is exactly 50 and does not snap, while (30, 39) does.
    if (dist(mag->x, mag->y, tx, ty) < num(m, "snap", 50)) {
      mag->release_focus(e.id);
      tool_touch_ = -1;
      magnifier_snapped = true;
      // The overlay opens only when the glide has ended, at the target as it was at the moment of
      // the snap.
      transitions.set("magnifier", move(mag, {{"x", tx}, {"y", ty}}, glide, "", guard([this, tx, ty] {
                                          transitions.erase("magnifier");
                                          open_overlay(tx, ty);
                                        })));
    }
    return true;
  }
  // Any phase other than began and moved counts as letting go: the finger is freed and the
  // magnifier glides to the rest place noted at the first grab.
  mag->release_focus(e.id);
  tool_touch_ = -1;
  transitions.set("magnifier", move(mag, {{"x", mag->props.value("home_x", mag->x)}, {"y", mag->props.value("home_y", mag->y)}}, glide));
  if (auto p = pet()) p->set_eyes_target(nullptr);
  rooms::play("hand_lens_drop");
  return true;
}

void FleasRoom::hand_over() {
  // Looked up with find, since the [] operator would add an empty entry for a missing magnifier.
  // It is only hidden and stays in items.
  if (auto it = items.find("magnifier"); it != items.end()) it->second->is_visible = false;
}

void FleasRoom::after_care() { char_to_bath(); }

// Asks for the clip through a bus event instead of calling the pet, so the pet is addressed by its
// event id; with no pet the id falls back to "main_character".
void FleasRoom::pet_clip(const std::string& action, int id) {
  auto p = pet();
  rt().bus().post("stats_update", Json{{"action", action},
                                       {"animation", {{"anim_name", action}, {"id", id}, {"to_setup", true}}},
                                       {"event_id", p ? p->event_id : "main_character"}});
}

void FleasRoom::play_loop(const std::string& name) {
  // A request made while a loop is sounding is dropped, even for another sound. To change from one
  // loop to another, stop_loop() must come first.
  if (loop_playing()) return;
  loop_channel = rooms::play(name, -1);
}

// Channel 0 stands for no loop, so a second call in a row does nothing.
void FleasRoom::stop_loop() {
  if (loop_channel > 0) rooms::stop_channel(loop_channel);
  loop_channel = 0;
}

// ---------------------------------------------------------------- into the bath

void FleasRoom::char_to_bath() {
  if (bath_started || !bath) return;
  // This also unlocks the shower: FleasBath::shower_touch() ignores fingers until the flag is set.
  bath_started = true;
  const Json& b = sec(room_data(), "bath");
  const Json& bp = sec(b, "pet");
  if (auto p = pet()) {
    bath->layers["back"]->insert(p);
    // From here on the pet's position is in the bath's own units, no longer the room's.
    p->x = num(bp, "x", 0);
    p->y = num(bp, "y", 5);
    // Only the size changes and the sign is kept, so a pet that faced the other way at -1 becomes
    // -0.7 and does not turn round.
    p->x_scale = p->x_scale < 0 ? -num(bp, "scale", 0.7) : num(bp, "scale", 0.7);
    p->y_scale = num(bp, "scale", 0.7);
    // The water's back stays behind the pet, the water surface in front of it.
    bath->layers["back"]->insert(bath->water_surface);
  }
  const Json& h = sec(b, "hint");
  auto bob = [this, h] {
    auto g = bath ? bath->shower_group : nullptr;
    if (!g) return;
    cancel_transition("shower_hint");
    // The steps are offsets from this starting height and do not add up: steps of -10 and then 0
    // lift the shower by 10 and bring it back to where it began.
    const double y0 = g->y;
    const Json& steps = h.value("steps", Json::array());
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    // The function reaches itself through a weak pointer, since a strong one inside its own
    // capture would keep it from being freed. Each glide's callback carries a strong one on to the
    // next step.
    std::weak_ptr<std::function<void(std::size_t)>> ws = step;
    *step = [this, g, y0, steps, ws](std::size_t i) {
      auto self_step = ws.lock();
      // Running past the last step ends the bob, and an empty list ends it at once.
      if (!self_step || i >= steps.size()) return;
      const double dy = steps[i].at(0).get<double>(), ms = steps[i].at(1).get<double>();
      transitions.set("shower_hint", move(g, {{"y", y0 + dy}}, ms, "", guard([self_step, i] { (*self_step)(i + 1); })));
    };
    hint_step_ = step;
    (*step)(0);
  };
  // The first bob comes after a short wait, and then a repeating timer takes over the same name. A
  // grab of the shower can therefore cancel the hint by that one name, whichever timer is pending.
  timers.set("shower_hint", lib_object::timers().after(num(h, "first_ms", 500), guard([this, bob, h](const engine::TimerEvent&) {
                                                         bob();
                                                         timers.set("shower_hint",
                                                                    lib_object::timers().after(num(h, "every_ms", 1500),
                                                                                               guard([bob](const engine::TimerEvent&) { bob(); }), 0));
                                                       })));
  pet_clip(utils::text_field(sec(room_data(), "clips"), "bath_idle", "dr_flea_bath_idle"));
}

// ---------------------------------------------------------------- the shower

bool FleasBath::full() const { return !water_surface || water_surface->y <= end_y + 1e-9; }

bool FleasBath::shower_touch(const engine::TouchEvent& e) {
  auto r = room.lock();
  // The shower answers only between the pet's arrival and the end of the pouring, and not while it
  // glides back to rest.
  if (!r || is_parking || parked_for_good || !r->bath_started) return true;
  const Json& b = sec(room_data(), "bath");
  if (e.phase == TouchPhase::began) {
    if (touch_id_ >= 0) return true;
    shower_group->set_focus(e.id);
    touch_id_ = e.id;
    r->cancel_timer("shower_hint");
    r->cancel_transition("shower_hint");
    double lx = 0, ly = 0;
    // The shower group lives in the front layer, so the touch is converted into that layer's units
    // before the grab offset is taken; offset and later moves then agree even if the bath is
    // shifted or scaled.
    layers["front"]->content_to_local(e.x, e.y, lx, ly);
    grab_dx_ = shower_group->x - lx;
    grab_dy_ = shower_group->y - ly;
    activate(true);
    return true;
  }
  if (e.id != touch_id_) return true;
  if (e.phase == TouchPhase::moved) {
    double lx = 0, ly = 0;
    layers["front"]->content_to_local(e.x, e.y, lx, ly);
    // The shower follows the finger only inside a small box. With the fallbacks, a finger that
    // asks for x 60 gets 45.
    shower_group->x = std::clamp(lx + grab_dx_, num(b, "min_x", -45), num(b, "max_x", 45));
    shower_group->y = std::clamp(ly + grab_dy_, num(b, "min_y", -135), num(b, "max_y", -100));
    return true;
  }
  shower_group->release_focus(e.id);
  touch_id_ = -1;
  park();
  activate(false);
  if (auto p = r->pet()) p->set_eyes_target(nullptr);
  return true;
}

// Sends the shower back to its rest place. is_parking stays set until the glide ends and makes
// shower_touch() ignore a new grab meanwhile.
void FleasBath::park() {
  const Json& b = sec(room_data(), "bath");
  is_parking = true;
  cancel_transition("park");
  transitions.set("park", move(shower_group, {{"x", pair_at(b, "rest", 0, 0)}, {"y", pair_at(b, "rest", 1, -135)}},
                               num(b, "park_ms", 250), "outSine", guard([this] {
                                 transitions.erase("park");
                                 is_parking = false;
                               })));
}

// Has three uses: true starts the water, false stops it, and no value only makes sure that the
// drops emitter exists. The emitter is made on the first call and reused afterwards.
void FleasBath::activate(std::optional<bool> on) {
  auto r = room.lock();
  if (!r) return;
  const Json& b = sec(room_data(), "bath");
  auto& kit = lib_particles::particles();
  const std::string drops = "BTH_E_WATERDROPS";
  if (!kit.has_emitter(drops)) {
    const Json& a = b.value("drops_area", Json::array({-70, -150, 70, -25}));
    Json area = Json::array();
    // Even entries are x values and odd ones y values, each shifted by the bath's position. For a
    // bath at (100, 200) the fallback area becomes 30, 50, 170, 175.
    for (std::size_t i = 0; i < 4 && i < a.size(); ++i) area.push_back(a[i].get<double>() + (i % 2 == 0 ? x : y));
    inv::init_waterdrops_particles(Json{{"area", area}}, layers["back"]);
    if (kit.has_emitter(drops)) {
      kit.set_group(drops, layers["back"]);
      kit.follow(drops, shower_group);
    }
  }
  if (!on) return;
  auto p = r->pet();
  if (*on) {
    // active stays false on this path, so the release that follows also finds nothing to stop.
    if (full()) return;  // nothing runs once the bath is full
    if (p) p->play_any_particles("DropsEmitter");
    r->pet_clip(utils::text_field(sec(room_data(), "clips"), "shower_start", "dr_flea_shower_start"));
    water->is_visible = true;
    cancel_transition("water");
    transitions.set("water", move(water, {{"xScale", num(sec(b, "shower_water"), "scale_x", 1)},
                                          {"yScale", num(sec(b, "shower_water"), "scale_y", 0.65)}},
                                  num(sec(b, "shower_water"), "grow_ms", 100)));
    water->play();
    // y grows downwards, so the water rises as its y falls towards end_y. The time follows the
    // distance left, which keeps one speed across several holds: from -12 to -32 is 20 units, or
    // 3000 ms at 150 per unit, and from -22 only 1500 ms.
    const double left = water_surface->y - end_y;
    cancel_transition("rise");
    // Reaching the end of this glide is what brings in the table and the bottle. A hold that is
    // cut short cancels it, and the next hold starts a new one from the height reached.
    transitions.set("rise", move(water_surface, {{"y", end_y}}, std::max(0.0, left) * num(b, "ms_per_unit", 150), "",
                                 guard([this] {
                                   transitions.erase("rise");
                                   activate();
                                   if (auto rr = room.lock()) {
                                     rr->add_table(num(sec(room_data(), "table"), "x", 310), num(sec(room_data(), "table"), "y", 274));
                                     rr->add_shampoo(num(sec(room_data(), "shampoo"), "x", 275), num(sec(room_data(), "shampoo"), "y", 235));
                                     rooms::play("fleas_table");
                                   }
                                 })));
    if (kit.has_emitter(drops) && !kit.is_running(drops)) kit.start(drops);
    r->play_loop("shower");
    active = true;
    return;
  }
  // A release without running water, as after a grab in a full bath, must not play the shut-off
  // sound or change the clip.
  if (!active) return;
  cancel_transition("water");
  transitions.set("water", move(water, {{"xScale", 0.01}, {"yScale", 0.01}}, 100, "", guard([this] {
                                  transitions.erase("water");
                                  if (auto rr = room.lock())
                                    rr->pet_clip(utils::text_field(sec(room_data(), "clips"), "bath_idle", "dr_flea_bath_idle"));
                                  // The rise is cancelled only once the jet has shrunk away, so
                                  // the surface climbs on for those 100 ms and can still reach the
                                  // top in that time.
                                  cancel_transition("rise");
                                  water->pause();
                                  water->is_visible = false;
                                })));
  if (kit.has_emitter(drops) && kit.is_running(drops)) kit.stop(drops);
  // The drops on the pet run on for a while after the water is off, two seconds by the fallback.
  // An earlier countdown is dropped so that the time counts from the latest release.
  cancel_timer("dry_up");
  timers.set("dry_up", lib_object::timers().after(num(b, "dry_up_ms", 2000), guard([](const engine::TimerEvent&) {
                                                   auto& k = lib_particles::particles();
                                                   if (k.is_running("DropsEmitter")) k.stop("DropsEmitter");
                                                 })));
  r->stop_loop();
  rooms::play("shower_off");
  active = false;
}

// ---------------------------------------------------------------- table and bottle

void FleasRoom::add_table(double tx, double ty) {
  // The entry remains in items after hide_table(), so the table comes in only once per room.
  if (items.count("table")) return;
  const Json& t = sec(room_data(), "table");
  auto table = std::make_shared<Group>();
  table->name = "table";
  table->x = tx;
  table->y = num(t, "from_y", ty + 80);
  int i = 0;
  for (const Json& part : t.value("parts", Json::array())) table->insert(image(part, "table_part_" + std::to_string(++i)));
  layers["front"]->insert(table);
  items["table"] = table;
  transitions.set("table", move(table, {{"y", ty}}, num(t, "slide_ms", 250)));
}

// Slides the table down by exactly its own drawn height, taken from its bounds at this moment.
void FleasRoom::hide_table() {
  auto it = items.find("table");
  if (it == items.end()) return;
  auto b = it->second->content_bounds();
  cancel_transition("table");
  transitions.set("table", move(it->second, {{"y", it->second->y + (b.y_max - b.y_min)}}, num(sec(room_data(), "table"), "slide_ms", 250), "outSine"));
}

// The bottle is an object with its own items, because pour() finds the cap and the stream there by
// name. The stream goes in first, so the bottle's body and cap are drawn over it.
void FleasRoom::add_shampoo(double sx, double sy) {
  if (items.count("shampoo")) return;
  const Json& s = sec(room_data(), "shampoo");
  auto bottle = lib_object::new_object();
  bottle->name = "shampoo";
  bottle->x = sx;
  bottle->y = num(s, "from_y", sy + 80);
  shampoo_rest_x_ = sx;
  shampoo_rest_y_ = sy;
  const Json& st = sec(s, "stream");
  auto stream = sheet_sprite(st, "shampoo_stream");
  stream->anchor_x = num(st, "anchor_x", 0.7);
  stream->anchor_y = num(st, "anchor_y", 0.1);
  stream->rotation = num(st, "rotation", 85);
  stream->x_scale = num(st, "scale_x", 0.3);
  stream->y_scale = num(st, "scale_y", 0.00001);
  stream->x = num(st, "x", -1);
  stream->y = num(st, "y", -39);
  stream->is_visible = false;
  bottle->insert(stream);
  bottle->items["shampoo"] = stream;
  auto body = image(sec(s, "bottle"), "tool_shampoo");
  bottle->insert(body);
  bottle->items["tool_shampoo"] = body;
  auto cap = image(sec(s, "cap"), "shampoo_top");
  bottle->insert(cap);
  bottle->items["shampoo_top"] = cap;
  auto p = pet();
  // The pouring place is fixed once, from the pet's position inside the bath: a pet at (0, 5)
  // gives (153, 100) with the fallbacks. shampoo_touch() later reads the pair as a content
  // position, so the two offsets must also cover the way from the bath's units to the content's.
  work_x_ = (p ? p->x : 0) + num(s, "work_dx", 153);
  work_y_ = (p ? p->y : 0) + num(s, "work_dy", 95);
  layers["front"]->insert(bottle);
  items["shampoo"] = bottle;
  transitions.set("shampoo_in", move(bottle, {{"y", sy}}, num(s, "slide_ms", 250)));
  std::weak_ptr<engine::display::Node> self = weak_from_this();
  bottle->add_touch_listener([self](const engine::TouchEvent& e) {
    auto r = std::static_pointer_cast<FleasRoom>(self.lock());
    return !r || r->destroyed() || r->shampoo_touch(e);
  });
}

bool FleasRoom::bottle_at_pet() const {
  auto it = items.find("shampoo");
  if (it == items.end()) return false;
  const Json& s = sec(room_data(), "shampoo");
  // Measures from a point beside the bottle's origin. With the fallbacks a bottle at (168, 125)
  // has that point at (153, 100), which is distance 0 from a pouring place there.
  return dist(it->second->x + num(s, "point_dx", -15), it->second->y + num(s, "point_dy", -25), work_x_, work_y_) <
         num(s, "reach", 50);
}

bool FleasRoom::shampoo_touch(const engine::TouchEvent& e) {
  if (bottle_done) return true;
  auto bottle = items["shampoo"];
  if (e.phase == TouchPhase::began) {
    if (bottle_touch_ >= 0) return true;
    bottle->set_focus(e.id);
    bottle_touch_ = e.id;
    grab_dx_ = bottle->x - e.x;
    grab_dy_ = bottle->y - e.y;
    cancel_transition("tool_move");
    // The bottle can be caught while it still slides in; without this the slide would go on
    // pulling at its y.
    cancel_transition("shampoo_in");
    rooms::play("button_sound");
    return true;
  }
  if (e.id != bottle_touch_) return true;
  if (e.phase == TouchPhase::moved) {
    bottle->x = e.x + grab_dx_;
    bottle->y = e.y + grab_dy_;
    if (!bottle_at_pet()) return true;
    bottle_done = true;  // the focus stays on the bottle until it has flown off
    // The bottle changes parent first, because the glide below runs in the units of the bath's
    // front layer; the pouring place is converted into the same units.
    reparent(bottle, bath->layers["front"]);
    double px = 0, py = 0;
    bath->layers["front"]->content_to_local(work_x_, work_y_, px, py);
    hide_table();
    const Json& pr = sec(room_data(), "pour");
    transitions.set("tool_move", move(bottle, {{"x", px}, {"y", py}, {"xScale", num(pr, "bottle_scale", 0.8)},
                                               {"yScale", num(pr, "bottle_scale", 0.8)}},
                                      num(pr, "bottle_ms", 250), "", guard([this] { pour(); })));
    return true;
  }
  // Let go away from the pet, the bottle returns to the rest place noted by add_shampoo() and can
  // be picked up again.
  bottle->release_focus(e.id);
  bottle_touch_ = -1;
  transitions.set("tool_move", move(bottle, {{"x", shampoo_rest_x_}, {"y", shampoo_rest_y_}, {"rotation", 0}}, 250));
  if (auto p = pet()) p->set_eyes_target(nullptr);
  return true;
}

void FleasRoom::pour() {
  auto bottle = std::static_pointer_cast<lib_object::LibObject>(items["shampoo"]);
  if (!bottle || !bath) return;
  const Json& pr = sec(room_data(), "pour");
  // Now the bath's front wall covers the bottle. Its x and y are not converted, so the bath's two
  // layers must share origin and scale.
  bath->layers["back"]->insert(bottle);
  auto cap = bottle->items["shampoo_top"];
  // The steps of the pouring start together and are spaced by delays. By the fallbacks the cap
  // flies from 0 to 250 ms and then fades, the bottle tilts from 100 to 450, and the stream grows
  // from 400 to 750.
  move(cap, {{"x", pair_at(pr, "cap_to", 0, 10)}, {"y", pair_at(pr, "cap_to", 1, -70)}, {"rotation", num(pr, "cap_rotation", 40)}},
       num(pr, "cap_ms", 250));
  move(cap, {{"alpha", 0}}, num(pr, "cap_fade_ms", 10), "", nullptr, num(pr, "cap_fade_delay", 250));
  const double s = num(pr, "bottle_scale", 0.8);
  move(bottle, {{"rotation", num(pr, "tilt", -75)}, {"xScale", s}, {"yScale", s}}, num(pr, "tilt_ms", 350), "", nullptr,
       num(pr, "tilt_delay", 100));
  auto stream = std::static_pointer_cast<engine::display::Sprite>(bottle->items["shampoo"]);
  tw::Params sp(num(pr, "stream_ms", 350));
  sp.delay = num(pr, "stream_delay", 400);
  sp.on_start = [stream] {
    stream->is_visible = true;
    stream->play();
  };
  sp.on_complete = guard([this] {
    auto p = pet();
    if (p) p->clean_dirt();
    // The pet is stored as no longer dirty when the stream is fully grown, well before cure() runs
    // in jump_out().
    lib_stats::set_game_data("is_dirty", false);
    const Json& foam = sec(sec(room_data(), "pour"), "foam");
    lib_particles::Options o;
    o.stop = true;
    o.play = true;
    o.x = num(foam, "x", 0);
    o.y = num(foam, "y", -20);
    o.group = bath->layers["back"];
    o.color = utils::text_field(foam, "color", "purple");
    lib_particles::shower_foam(o);
    pet_clip(utils::text_field(sec(room_data(), "clips"), "shower", "dr_flea_shower"));
    play_loop("fleas_shampoo");
    if (p) p->set_eyes_target(nullptr);
  });
  const double grow = num(pr, "stream_scale", 1.3);
  lib_object::tweens().to(stream, {{"xScale", grow}, {"yScale", grow}}, sp);
  // Counts from the start of the pouring, not from the stream's: with the fallbacks the full
  // stream flows from about 750 to 5000 ms.
  timers.set("pour_stop", lib_object::timers().after(num(pr, "stop_ms", 5000), guard([this, stream](const engine::TimerEvent&) {
    timers.erase("pour_stop");
    const Json& pr2 = sec(room_data(), "pour");
    move(stream, {{"xScale", pair_at(pr2, "shrink_to", 0, 0.0001)}, {"yScale", pair_at(pr2, "shrink_to", 1, 0.3)}},
         num(pr2, "shrink_ms", 250), "", guard([this, stream] {
           stop_loop();
           stream->is_visible = false;
           stream->pause();
           auto b = items["shampoo"];
           // The flight to the left ends at a content coordinate, so the bottle must leave the
           // bath and its units first.
           reparent(b, layers["front"]);
           const Json& pr3 = sec(room_data(), "pour");
           move(b, {{"x", lib_dimensions::min_x() - num(pr3, "fly_left", 50)}, {"rotation", 0}, {"xScale", 1}, {"yScale", 1}},
                num(pr3, "fly_ms", 250), "", guard([this, b] {
                  // The finger's lift was swallowed by the bottle_done check in shampoo_touch(),
                  // so the focus and the touch id are cleared here.
                  if (bottle_touch_ >= 0) b->release_focus(bottle_touch_);
                  bottle_touch_ = -1;
                  bath->parked_for_good = true;
                  bath->is_parking = true;
                  // Behind the pet from now on.
                  bath->layers["back"]->insert(bath->shower_group);
                  // The insert alone would leave the shower in front of the pet; this sends it
                  // behind everything in the layer.
                  bath->layers["back"]->to_back(bath->shower_group.get());
                }));
           // The pet shakes off the foam a while later and jumps out on its clip's event.
           timers.set("jump_out", lib_object::timers().after(num(pr3, "jump_out_ms", 6000), guard([this](const engine::TimerEvent&) {
             timers.erase("jump_out");
             const Json& hd = sec(sec(room_data(), "pour"), "heavy_drops");
             auto p = pet();
             if (p) p->play_any_particles("DropsEmitter");
             auto& kit = lib_particles::particles();
             // Heavier drops for the shaking; jump_out() puts the light values back when the pet
             // lands.
             kit.set_rate("DropsEmitter", "Drops", num(hd, "rate", 20));
             kit.set("Drops", "speed_spread", num(hd, "speedVariation", 50));
             kit.set("Drops", "lifetime", num(hd, "lifeTime", 2000));
             // The listener is added before the clip is asked for, so an early event isn't missed.
             // An id of 0 means that none is set, which keeps it to one.
             if (p && !event_listener_)
               event_listener_ = p->add_animation_event_listener(guard([this](const Json&) { jump_out(); }));
             const std::string jump = utils::text_field(sec(room_data(), "clips"), "jump", "dr_flea_jump");
             pet_clip(jump);
             // Without the clip's event the pet still jumps, once the clip had its time.
             timers.set("jump_event", lib_object::timers().after(clip_bound_ms(p, jump), guard([this](const engine::TimerEvent&) {
               timers.erase("jump_event");
               if (jumped) return;
               log().always("the jump clip gave no event in time: the pet jumps out");
               jump_out();
             })));
           })));
         }));
  })));
}

// ---------------------------------------------------------------- the jump-out

void FleasRoom::jump_out() {
  // The clip's event and the fallback timer can both lead here; the first one wins and the flag
  // turns the other away.
  if (jumped) return;
  jumped = true;
  cancel_timer("jump_event");
  auto p = pet();
  if (p && event_listener_) p->remove_animation_event_listener(event_listener_);
  event_listener_ = 0;
  cure();  // at the start of the jump
  // Without a pet there is nothing to move, but the end clip must still run.
  if (!p) {
    play_end_clip();
    return;
  }
  const Json& j = sec(room_data(), "jump");
  // Brings the pet before the water surface and the foam, though still behind the bath's front
  // wall until the hop is over.
  p->parent()->to_front(p.get());
  const double sign = p->x_scale < 0 ? -1 : 1;
  transitions.set("jump_x", move(p, {{"x", p->x + num(j, "hop_dx", 20)}, {"xScale", sign * num(j, "hop_scale", 0.8)},
                                     {"yScale", num(j, "hop_scale", 0.8)}},
                                 num(j, "hop_ms", 150)));
  // Height and sideways motion are separate glides, so that the rise can slow down and the fall
  // speed up. In an unscaled bath the fallbacks add up to 70 right and 70 down: 20 and -50 for the
  // hop, then 50 and 120 for the fall.
  transitions.set("jump_y", move(p, {{"y", p->y + num(j, "hop_dy", -50)}}, num(j, "hop_ms", 150), "outSine", guard([this, sign] {
    auto pp = pet();
    if (!pp) return;
    const Json& jj = sec(room_data(), "jump");
    // The sideways glide lasts as long as this one and aims at a place in the bath's units; it
    // must be stopped before the pet changes parent.
    cancel_transition("jump_x");
    // Out of the bath: drawn over the room at its place on screen, at the room's own scale.
    double cx = 0, cy = 0;
    pp->parent()->local_to_content(pp->x, pp->y, cx, cy);
    double lx = 0, ly = 0;
    layers["front"]->content_to_local(cx, cy, lx, ly);
    layers["front"]->insert(pp);
    pp->x = lx;
    pp->y = ly;
    // The bath's scale no longer acts on the pet, so it is multiplied in here: a pet at 0.8 in a
    // bath scaled to 0.5 continues at 0.4, with the sign of its facing.
    pp->x_scale = sign * pp->y_scale * (bath ? bath->x_scale : 1);
    transitions.set("jump_x", move(pp, {{"x", pp->x + num(jj, "fall_dx", 50)}, {"xScale", sign * num(jj, "fall_scale", 0.9)},
                                        {"yScale", num(jj, "fall_scale", 0.9)}},
                                   num(jj, "fall_ms", 250)));
    transitions.set("jump_y", move(pp, {{"y", pp->y + num(jj, "fall_dy", 120)}}, num(jj, "fall_ms", 250), "inSine", guard([this] {
      const Json& dd = sec(sec(room_data(), "pour"), "drops");
      auto& kit = lib_particles::particles();
      if (kit.is_running("DropsEmitter")) {
        kit.stop("DropsEmitter");
        kit.set_rate("DropsEmitter", "Drops", num(dd, "rate", 3));
        kit.set("Drops", "speed_spread", num(dd, "speedVariation", 20));
        kit.set("Drops", "lifetime", num(dd, "lifeTime", 2650));
      }
      play_end_clip();
    })));
  })));
}

void FleasRoom::destroy() {
  // The listener is taken off before the base class tears the room down, while the pet can still
  // be reached.
  if (auto p = pet(); p && event_listener_) p->remove_animation_event_listener(event_listener_);
  event_listener_ = 0;
  stop_loop();
  // Callbacks of the bath that run after this find no room and leave it alone.
  if (bath) bath->room.reset();
  TreatmentRoom::destroy();
}

// ---------------------------------------------------------------- scenes

void register_fleas_scenes(engine::scene::SceneManager& composer) {
  // The scene makers below keep a reference to this entry, so it must outlive the scene manager's
  // use of them. The has_scene checks make a repeated call harmless.
  const PairParams& pair = pair_params("fleas");
  if (!composer.has_scene(pair.room_scene))
    composer.register_scene(pair.room_scene, [&pair] {
      return std::make_shared<TreatmentRoomScene>(pair, [] { return std::make_shared<FleasRoom>(); });
    });
  if (!composer.has_scene(pair.overlay_scene))
    composer.register_scene(pair.overlay_scene, [&pair] {
      return std::make_shared<TreatmentOverlayScene>(pair, [] { return std::make_shared<FleasGame>(); });
    });
}

}  // namespace game::hospital
