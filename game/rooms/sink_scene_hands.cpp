// The pet's two front paws in the sink close-up: their looks in the pet's fur colour, the sway,
// the drag within each paw's range, the sensors that push the toy, and the washing tick.
#include <algorithm>
#include <cmath>

#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/sink_scene.hpp"
#include "game/rooms/sink_scene_internal.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms::sink_scene {

using namespace detail;
using engine::TouchPhase;
using engine::display::Color;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

namespace {

// Table colours run from 0 to 255 and are divided down to 0..1: [181, 93, 0] gives about 0.71,
// 0.36, 0 and alpha 1. A missing or non-number channel counts as 255, and a value that is no array
// of at least three gives white.
Color colour_of(const Json& c) {
  if (!c.is_array() || c.size() < 3) return Color{1, 1, 1, 1};
  auto at = [&](std::size_t i, double fallback) { return i < c.size() && c[i].is_number() ? c[i].get<double>() : fallback; };
  return Color{float(at(0, 255) / 255), float(at(1, 255) / 255), float(at(2, 255) / 255), float(at(3, 255) / 255)};
}

// `dirt`, `soap` and `fingers` look the images up by these same names, so a change to the pattern
// here must be made there too.
std::string item_name(const std::string& item, const std::string& side) {
  if (item == "hand_dirt" || item == "hand_soap") return side + "_" + item;  // left_hand_dirt
  return item + "_" + side;                                                  // paw_fingers_left
}

NodePtr child_named(const GroupPtr& g, const std::string& name) { return g ? g->find(name) : nullptr; }

}  // namespace

NodePtr SinkHands::dirt(const Paw& p) const { return child_named(p.group, p.side + "_hand_dirt"); }
NodePtr SinkHands::soap(const Paw& p) const { return child_named(p.group, p.side + "_hand_soap"); }
NodePtr SinkHands::fingers(const Paw& p) const { return child_named(p.group, "paw_fingers_" + p.side); }

namespace {
// The table's point is in the fingers image's own coordinates. Converting it through the node
// makes it follow the paw's drag, lean, flip and mirroring. Without a fingers image the answer is
// (0, 0).
void fingers_point(const SinkHands& h, const SinkHands::Paw& p, const char* which, double& x, double& y) {
  const Json& pt = def()["hands"].value(which, Json::array({0, -45}));
  auto f = h.fingers(p);
  x = y = 0;
  if (f) f->local_to_content(pt.at(0).get<double>(), pt.at(1).get<double>(), x, y);
}
}  // namespace

void SinkHands::washing_point(const Paw& p, double& x, double& y) const { fingers_point(*this, p, "washing_point", x, y); }
void SinkHands::brushing_point(const Paw& p, double& x, double& y) const { fingers_point(*this, p, "brushing_point", x, y); }

// Nothing is clamped here: the limit holds because callers keep x within the paw's range. For a
// range of 115 to 215 the middle is 165, so x = 215 gives 50 / 8 = 6.25 and x = 115 gives -6.25.
double SinkHands::lean(const Paw& p, double x) { return (x - (p.boundary_left + p.boundary_right) / 2) / 8; }

// One link of an endless chain: each glide arms the next when it completes. It starts from
// wherever the paw is now, so it can be called after a drag as well as at the build.
void SinkHands::arm_animator(Paw& p) {
  auto g = p.group;
  if (!g || destroyed()) return;
  double x = g->x, y = g->y, rotation = g->rotation;
  // A draw of 1 to 5 picks a new spot up to 5 units away; otherwise the targets equal the present
  // values and the glide is simply a pause of 4 to 8 seconds.
  if (random(1, 10) < 6) {
    auto between = [](double a, double b) {
      // The bounds come out reversed when the paw lies more than 5 units outside its limits, as a
      // moved window edge can leave it. With y 20 above y_max they are y_max + 15 and y_max, and
      // the swap puts them in order for the draw.
      if (a > b) std::swap(a, b);
      return double(random((long long)std::ceil(a), (long long)std::floor(b)));
    };
    x = between(std::max(p.boundary_left, g->x - 5), std::min(p.boundary_right, g->x + 5));
    y = between(std::max(y_min, g->y - 5), std::min(y_max, g->y + 5));
    rotation = lean(p, x);
  }
  const std::string side = p.side;
  engine::tween::Params glide(double(random(4000, 8000)), "inOutSine");
  // The paw is looked up again by its side, and the finished glide's slot is emptied before the
  // next one takes it.
  glide.on_complete = guard([this, side] {
    Paw& q = paw(side);
    if (q.group) lib_object::clear_tween_slot(*q.group, "transition");
    arm_animator(q);
  });
  Node* n = g.get();
  // This points into the `paws` array, so it is valid only while this object lives; the weak
  // pointer given to the target below refers to that same object.
  const double* moved = &p.edge_moved;
  using engine::tween::Field;
  // y is tweened without the edge's shift. If the edge moves by 30 in mid-glide, the follower adds
  // 30 to both y and `edge_moved`: the getter still reads the old course, and the setter writes it
  // 30 lower on the screen.
  engine::tween::FieldTarget target{{Field{[n] { return n->x; }, [n](double v) { n->x = v; }, x},
                                     Field{[n, moved] { return n->y - *moved; }, [n, moved](double v) { n->y = v + *moved; }, y - *moved},
                                     Field{[n] { return n->rotation; }, [n](double v) { n->rotation = v; }, rotation}},
                                    n, std::weak_ptr<const void>(shared_from_this())};
  lib_object::set_tween_slot(*g, "transition", lib_object::tweens().to(std::move(target), glide));
}

// Every path answers true, including the ones that ignore the event.
bool SinkHands::touch(Paw& p, const engine::TouchEvent& e) {
  auto g = p.group;
  if (!g) return true;
  if (e.phase == TouchPhase::began) {
    if (p.touch_id >= 0) return true;  // held by another finger already
    g->set_focus(e.id);
    p.touch_id = e.id;
    // The sway must stop first, or it would go on writing x, y and rotation against the finger.
    lib_object::cancel_tween_slot(*g, "transition");
    // Keeps the grabbed spot under the finger: a paw at x 165 taken at 150 has an offset of 15, so
    // a finger at 180 puts it at 195.
    p.offset_x = g->x - e.x;
    p.offset_y = g->y - e.y;
    if (auto* parent = g->parent()) parent->to_front(g.get());
    return true;
  }
  // Drops other fingers, and also moves or ends that come without a press, since `touch_id` is
  // then -1.
  if (p.touch_id != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    g->x = std::clamp(e.x + p.offset_x, p.boundary_left, p.boundary_right);
    g->y = std::clamp(e.y + p.offset_y, y_min, y_max);
    g->rotation = lean(p, g->x);
    return true;
  }
  // Any phase other than began and moved lets the paw go, so a cancelled touch does not leave it
  // held. The sway resumes from the place of release.
  g->release_focus(e.id);
  p.touch_id = -1;
  arm_animator(p);
  return true;
}

// Needs a running world and the groups already built; without a running world it does nothing and
// the paws have no bodies.
void SinkHands::add_sensors(engine::physics::World& world) {
  if (!world.running()) return;
  const Json& box = def()["hands"].value("sensor_box", Json::array());
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (const auto& pt : box) {
    const double px = pt.at(0).get<double>(), py = pt.at(1).get<double>();
    // The first point seeds both corners. Starting from 0 would stretch the box to the group's
    // origin whenever all points lie to one side of it.
    if (first) x0 = x1 = px, y0 = y1 = py, first = false;
    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
  }
  engine::physics::BodyDef d;
  d.type = engine::physics::BodyType::static_body;
  for (auto& p : paws) {
    if (!p.group) continue;
    // The box takes half sizes and a centre: x from -30 to 50 gives a half width of 40 about 10.
    auto fixture = engine::physics::FixtureDef::box((x1 - x0) / 2, (y1 - y0) / 2, (x0 + x1) / 2, (y0 + y1) / 2).sensor();
    p.body = world.add_body(p.group, d, {fixture});
    if (!p.body) continue;
    const std::string side = p.side;
    // The listener holds the paws weakly because they themselves hold the body that carries it; a
    // strong pointer would close a cycle.
    std::weak_ptr<Node> w = weak_from_this();
    p.body->collision = [w, side](const engine::physics::CollisionEvent& e) {
      auto self = std::static_pointer_cast<SinkHands>(w.lock());
      // Only the start of a contact counts, so a toy resting against the fingers is pushed once
      // and not at each step.
      if (!self || self->destroyed() || e.phase != engine::physics::Phase::began) return;
      auto sink = self->sink.lock();
      if (!sink || sink->destroyed() || !e.other_node || e.other_node != sink->item("toy")) return;
      sink->paw_touches_toy(self->paw(side));
    };
  }
}

SinkHandsPtr new_sink_hands() {
  auto h = std::make_shared<SinkHands>();
  h->name = "hands";
  const Json& hd = def().value("hands", Json::object());
  h->on_destroy = [] {};

  // 1. The dirty rule, decided at the build.
  h->dirty = paws_dirty(lib_stats::now(), lib_stats::get_game_data("sink_last_wash"));
  set_visit_dirty(h->dirty);
  // 2. The looks of the fur colour.
  const int colour = whole_from_one(lib_stats::get_character_data("color"));
  const Json& looks = fur_looks(colour);
  const int c = looks.value("c", 1);
  // Both limits are measured from the scene's centre, even for a paw placed from the lower edge.
  // With the centre at y 160 the defaults give 280 and 405.
  h->y_min = cy() + number(hd, "y_min", 120);
  h->y_max = cy() + number(hd, "y_max", 245);
  const double scale = number(hd, "scale", 0.7);

  // 3. The two groups, left then right.
  const Json& groups = hd.value("groups", Json::array());
  // A paw without a table row keeps a null group, which the sway, the drag and the sensors each
  // check for.
  for (std::size_t i = 0; i < 2 && i < groups.size(); ++i) {
    const Json& gr = groups[i];
    SinkHands::Paw& p = h->paws[i];
    p.side = gr.value("side", i == 0 ? "left" : "right");
    p.group = h->add_group(gr.value("key", ""));
    p.group->name = gr.value("key", "");
    p.group->props["id"] = gr.value("id", "");
    p.boundary_left = cx() + number(gr, "boundary_left");
    p.boundary_right = cx() + number(gr, "boundary_right");
    p.group->x = cx() + number(gr, "x");
    p.group->y = (gr.value("from", "") == "bottom" ? lib_overlay::visible_area().bottom : cy()) + number(gr, "y");

    // 4. The images in their order; the overlay and the dirt only where they apply.
    const int d = int(random(1, 2)), k = int(random(1, 3));
    NodePtr upper;
    for (const auto& row : def().value("paw_images", Json::array())) {
      const std::string only = row.value("only", "");
      if (only == "overlay" && !looks.value("overlay", false)) continue;
      // Clean paws get no dirt layer at all. `wash_dirt` then finds null and returns, so the
      // stream never marks such paws as cleaned.
      if (only == "dirty" && !h->dirty) continue;
      std::string file = row.value("image", "");
      if (file == "{upper}") file = looks.value("upper", "");
      if (file == "{fingers}") file = looks.value("fingers", "");
      // The letters are filled in after the looks' file names, so those names may hold
      // placeholders too. `d` and `k` are drawn once per paw: its images agree, while the two paws
      // may differ.
      file = fill_in(fill_in(fill_in(file, "c", std::to_string(c)), "d", std::to_string(d)), "k", std::to_string(k));
      auto img = std::make_shared<Image>(image_path(file), number(row, "width"), number(row, "height"));
      const std::string item = row.value("item", "");
      img->name = item_name(item, p.side);
      img->anchor_x = 0.5;
      img->anchor_y = 0;  // top centre
      img->x = number(row, "x");
      img->y = number(row, "y");
      // The row's `tint` is a key into the fur colour's looks, not a colour; a key missing there
      // gives white.
      if (row.contains("tint")) img->tint = colour_of(looks.value(row.value("tint", ""), Json()));
      if (row.contains("blend")) img->set_blend(row.value("blend", "normal"));
      if (row.value("hidden", false)) img->is_visible = false;
      if (item == "hand_soap") img->props["image_id"] = k;
      if (item == "paw_upper") upper = img;
      p.group->insert(img);
      h->items[img->name] = img;
    }
    // 5. The upper paw in front of its paw.
    if (upper) p.group->to_front(upper.get());
    // 6. At 0.7, upside down, the right paw mirrored.
    p.group->x_scale = p.side == "right" ? -scale : scale;
    p.group->y_scale = -scale;
    const std::string side = p.side;
    std::weak_ptr<Node> w = h;
    // The listener lives on a group that the paws own, hence the weak pointer. Once they are gone
    // the touch is still answered as taken.
    p.group->add_touch_listener([w, side](const engine::TouchEvent& e) {
      auto self = std::static_pointer_cast<SinkHands>(w.lock());
      return !self || self->destroyed() || self->touch(self->paw(side), e);
    });
  }
  // 7. The sensors come with the world (add_sensors); 8. the sway, left then right.
  for (auto& p : h->paws) h->arm_animator(p);
  // The paws that rise from the view's lower edge keep to it at any shape of the window; one
  // held by a finger stays under it.
  std::vector<std::string> from_bottom;
  for (std::size_t i = 0; i < 2 && i < groups.size(); ++i)
    if (groups[i].value("from", "") == "bottom") from_bottom.push_back(h->paws[i].side);
  // Holds the edge as last seen, so each call adds only the new difference. It is shared because
  // the callback's own captures are read-only.
  auto bottom = std::make_shared<double>(lib_overlay::visible_area().bottom);
  window_edges::follow(h, [w = std::weak_ptr<SinkHands>(h), bottom, from_bottom] {
    auto self = w.lock();
    if (!self) return;
    const double dy = lib_overlay::visible_area().bottom - *bottom;
    *bottom = lib_overlay::visible_area().bottom;
    for (const auto& side : from_bottom) {
      SinkHands::Paw& p = self->paw(side);
      // The shift is counted for a held paw as well, though its y stays put. That is harmless: its
      // next glide reads y and the shift afresh when it is armed.
      p.edge_moved += dy;
      if (p.group && p.touch_id < 0) p.group->y += dy;
    }
  });
  return h;
}

// ---------------------------------------------------------------- the washing tick

namespace {
// The comparison is strict: a washing point exactly 50 units from the centre is not under the
// stream.
bool under_stream(const SinkHands& h, const SinkHands::Paw& p) {
  double x = 0, y = 0;
  h.washing_point(p, x, y);
  return std::hypot(x - cx(), y - cy()) < kStreamRadius;
}
}  // namespace

// Dirt and soap are independent, so a soapy dirty paw loses both in the same tick. The left paw
// goes before the right, which matters for the end of the wash and for the foam.
void Sink::wash_tick() {
  if (!hands || hands->destroyed()) return;
  wash_dirt(hands->paws[0]);
  wash_dirt(hands->paws[1]);
  wash_soap(hands->paws[0]);
  wash_soap(hands->paws[1]);
}

void Sink::wash_dirt(SinkHands::Paw& p) {
  auto layer = hands->dirt(p);
  const bool left = p.side == "left";
  bool& cleaned = left ? is_left_cleaned : is_right_cleaned;
  if (!layer || cleaned || !under_stream(*hands, p)) return;
  // From full alpha, 1 / 0.025 makes about 40 ticks, or 3 s at 75 ms each, held under the stream.
  if (step_down(layer, kDirtStep) <= 0) {
    cleaned = true;
    // Asks for the other paw's flag, so only the second paw to finish sets off the ending. If both
    // finish in one tick, the left finds the right unfinished and the right then finds the left
    // done: still one ending.
    if (left ? is_right_cleaned : is_left_cleaned) {
      lib_particles::particles().start("SparkleEmmiter");
      cancel_timer("end_sound_delay");
      timers.set("end_sound_delay", lib_object::timers().after(400, guard([](const engine::TimerEvent&) {
                                                                  rooms::play("fleas_success");
                                                                })));
    }
  }
  // Each tick adds 0.025 / 3 to the splats, the last tick included. One paw's whole dirt brings
  // them to about a third, both paws' to about two thirds.
  for (int i = 1; i <= dirt_count; ++i)
    if (auto splat = item("water_dirt_" + std::to_string(i))) splat->alpha = std::min(1.0, splat->alpha + kDirtStep / 3);
}

void Sink::wash_soap(SinkHands::Paw& p) {
  auto layer = hands->soap(p);
  bool& no_soap = p.side == "left" ? is_left_soaped : is_right_soaped;
  if (!layer || no_soap || !under_stream(*hands, p)) return;
  // Full soap lasts about 10 ticks, or 750 ms. The tick that ends it returns early and leaves the
  // foam where it was.
  if (step_down(layer, kSoapStep) <= 0) {
    no_soap = true;
    return;
  }
  // The points are in the paw group's coordinates, whose y scale is negative, so a positive y lies
  // up the screen from the group's origin.
  move_foam("FoamEmmiter1", p.group, 0, 200);
  move_foam("FoamEmmiter2", p.group, 0, 130);
}

// Both paws share the two emitters. When both rinse in one tick, the right paw is handled last and
// the foam stays with it.
void Sink::move_foam(const std::string& emitter, const GroupPtr& group, double x, double y) {
  auto& kit = lib_particles::particles();
  if (!kit.has_emitter(emitter) || !group) return;
  kit.set_group(emitter, group);
  kit.set_position(emitter, x, y);
  // A running emitter is only moved, since this is called on each rinsing tick.
  if (!kit.is_running(emitter)) kit.start(emitter);
}

}  // namespace game::rooms::sink_scene
