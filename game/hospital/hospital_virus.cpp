/*
 * Runs a game in which a held touch blows a bubble that must stay clear of flying viruses. build()
 * lays the touch area and launches the viruses; start() then adds the walls, the view follower,
 * the laughs and the hint. A touch goes through new_bubble() and bubble_touch() to a sensor body
 * pulled by a mouse joint, while collision() corrects its place each frame. let_go() turns it into
 * a rolling ball and adds its area to filled_area; a bubble that came too near a virus bursts and
 * adds nothing. When the area reaches its goal, finish() pops the viruses one after another. The
 * flag holding and the bubble_ entries in frame->items tie these steps together.
 */
#include "game/hospital/hospital_virus.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/minigames/frame/shape_tables.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::hospital {

namespace ph = engine::physics;
namespace sk = engine::skeleton;

namespace {

using detail::world;

constexpr const char* kTag = "HOSPITAL VIRUS";
constexpr double kPi = 3.14159265358979323846;

// The viruses fly, and the bubbles are blown, in what the player sees of the screen.
double left() { return lib_overlay::visible_area().left; }
double right() { return lib_overlay::visible_area().right; }
double top() { return lib_overlay::visible_area().top; }
double bottom() { return lib_overlay::visible_area().bottom; }
double W() { return lib_overlay::visible_area().width(); }
double H() { return lib_overlay::visible_area().height(); }
double cx() { return (left() + right()) / 2; }
double cy() { return (top() + bottom()) / 2; }
double rad(double deg) { return deg * kPi / 180; }
// Callers count on both ends being possible results: pick() draws 1 to size and takes one off to
// get an index.
int rnd(int a, int b) { return int(rt().random()(a, b)); }
[[maybe_unused]] double now() { return rt().clock().now_ms(); }

// The result refers into the list, or to a static empty string when the list is empty, so the list
// must outlive the use of it.
const std::string& pick(const std::vector<std::string>& list) {
  static const std::string none;
  return list.empty() ? none : list[std::size_t(rnd(1, int(list.size())) - 1)];
}

// A missing node gives an empty type, which virus_contact() then handles like anything that is
// neither a wall nor a virus.
std::string type_of(const engine::display::NodePtr& n) { return n ? utils::text_field(n->props, "type") : ""; }

// The fallback also sets the length required. Entries that are not numbers are dropped, and a list
// left with another count is ignored whole: [4] against {3, 6} gives {3, 6}. Callers can therefore
// index the result without checking it.
std::vector<double> numbers(const Json& j, const char* key, std::vector<double> fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return fallback;
  std::vector<double> out;
  for (const Json& v : *it)
    if (v.is_number()) out.push_back(v.get<double>());
  return out.size() == fallback.size() ? out : fallback;
}

// The game's shape table and skeleton, read once a run.
struct Assets {
  // Set before loading starts, so a shape or skeleton that fails to load is not tried and logged
  // again for each virus.
  bool read = false;
  std::optional<shape_tables::ShapeObject> shapes;
  sk::SkeletonDataPtr skeleton;
};

const Json& hint_table() { return sec(data_table("data/hospital/virus.json", kTag), "hint"); }

}  // namespace

// ---------------------------------------------------------------- values

const VirusValues& VirusValues::get() {
  // The optional tells the first call, which reads the table, from later ones, which return the
  // stored values. It is filled once and not reassigned, so the many references to it stay good.
  struct Held {
    std::optional<VirusValues> v;
  };
  auto& held = globals().module<Held>();
  if (held.v) return *held.v;
  const Json& t = data_table("data/hospital/virus.json", kTag, "the virus game keeps its built-in values");
  VirusValues v;
  v.start_size = num(t, "bubble_start_size", 50);
  v.top_strip = num(t, "top_strip", 30);
  v.fill_target = num(t, "fill_target", 0.5);
  v.max_less = num(t, "max_size_from_height", 30);
  v.reach = num(t, "virus_reach", 25);
  v.touch_gap = num(sec(t, "touch_area"), "top_gap", 60);
  const Json& vi = sec(t, "viruses");
  const auto count = numbers(vi, "count", {3, 6});
  v.count_min = int(count[0]);
  v.count_max = int(count[1]);
  v.x_left = num(vi, "x_from_left", 50);
  v.x_right = num(vi, "x_from_right", 80);
  v.y_top = num(vi, "y_from_top", 80);
  v.y_bottom = num(vi, "y_from_bottom", 80);
  v.skeleton = utils::text_field(vi, "skeleton", "images/hospital/hospital_virus/spine_virus/virus_skeleton");
  v.parts = utils::text_field(vi, "parts", "images/hospital/hospital_virus/spine_virus/");
  v.shapes = utils::text_field(vi, "shapes", "images.hospital.hospital_virus.virus");
  v.skeleton_scale = num(vi, "skeleton_scale", 0.25);
  v.shape_scale = num(vi, "shape_scale", 0.2);
  v.skins = vi.value("skins", v.skins);
  v.animations = vi.value("animations", v.animations);
  // Each row is a range of launch angles in degrees, from which new_virus() draws one. Rows that
  // are not two numbers are skipped, and if none remain the list already in v.launch is kept,
  // since new_virus() indexes it without a test for empty.
  if (auto it = vi.find("launch"); it != vi.end() && it->is_array()) {
    std::vector<std::pair<int, int>> l;
    for (const Json& r : *it)
      if (r.is_array() && r.size() == 2 && r[0].is_number() && r[1].is_number()) l.emplace_back(r[0].get<int>(), r[1].get<int>());
    if (!l.empty()) v.launch = l;
  }
  v.speed = num(vi, "speed", 75);
  v.wall_kick = num(vi, "wall_kick", 10);
  v.kick = num(vi, "kick", 0.2);
  const Json& s = sec(t, "search");
  // At least one sector, because direction_search() takes remainders by this count and draws from
  // 0 to count - 1. It also treats a sector as 10 degrees wide and names sectors by fixed numbers,
  // which fits a circle of 36.
  v.sectors = std::max(1, int(num(s, "sectors", 36)));
  v.axis_sectors = s.value("axis_sectors", v.axis_sectors);
  v.near_left = num(s, "near_left", 70);
  v.near_right = num(s, "near_right", 70);
  v.near_bottom = num(s, "near_bottom", 70);
  v.near_top = num(s, "near_top", 100);
  v.tries = int(num(s, "tries", 34));
  v.draws = int(num(s, "draws", 100));
  v.min_hit = num(s, "min_hit", 5);
  const Json& b = sec(t, "bubble");
  v.bubble_image = utils::text_field(b, "image", "images/hospital/hospital_virus/bubble.png");
  v.medicine_image = utils::text_field(b, "medicine", "images/hospital/hospital_virus/medicine.png");
  v.bubble_alpha = num(b, "alpha", 0.5);
  v.grow_ms = num(b, "grow_ms", 4000);
  v.medicine_grow = num(b, "medicine_grow", 0.5);
  v.pulse_ms = num(b, "pulse_ms", 1000);
  const auto turn = numbers(b, "turn_ms", {8000, 10000});
  v.turn_min = int(turn[0]);
  v.turn_max = int(turn[1]);
  v.edge_margin = num(b, "edge_margin", 3);
  v.overlap_less = num(b, "overlap_less", 2);
  v.push_more = num(b, "push_more", 4);
  v.guard_more = num(b, "guard_more", 4);
  const Json& ball = sec(b, "ball");
  v.ball_density = num(ball, "density", 100);
  v.ball_bounce = num(ball, "bounce", 0.2);
  v.ball_friction = num(ball, "friction", 50);
  v.ball_linear_damping = num(ball, "linear_damping", 3);
  v.ball_angular_damping = num(ball, "angular_damping", 1.5);
  v.ball_radius_less = num(ball, "radius_less", 0.25);
  v.ball_alpha_ms = num(b, "ball_alpha_ms", 250);
  v.pop_ms = num(b, "pop_ms", 150);
  v.pop_scale = num(b, "pop_scale", 1.5);
  const Json& bu = sec(t, "burst");
  v.burst_sheet = utils::text_field(bu, "sheet", "images/hospital/hospital_fleas/white_splash.png");
  v.burst_ms = num(bu, "ms", 200);
  v.virus_scale = num(bu, "virus_scale", 1.5);
  v.swell = num(bu, "virus_swell", 1.1);
  v.swell_ms = num(bu, "virus_swell_ms", 150);
  v.fade = num(bu, "virus_fade", 1.2);
  v.fade_ms = num(bu, "virus_fade_ms", 100);
  const Json& e = sec(t, "ending");
  v.first_pop_ms = num(e, "first_ms", 300);
  v.each_pop_ms = num(e, "each_ms", 200);
  v.tail_more_ms = num(e, "tail_more_ms", 300);
  const auto laughs = numbers(sec(t, "laughs"), "delay", {2000, 7000});
  v.laugh_min = int(laughs[0]);
  v.laugh_max = int(laughs[1]);
  const Json& so = sec(t, "sounds");
  v.blow_sound = utils::text_field(so, "blow", "virus_blow");
  v.pop_sounds = so.value("pops", std::vector<std::string>{});
  v.laugh_sounds = so.value("laughs", std::vector<std::string>{});
  held.v = std::move(v);
  return *held.v;
}

namespace {

// Loads on the first call and hands out the same shapes and skeleton to every virus. Either part
// may be absent: new_virus() then leaves out the figure or falls back to a box body.
Assets& assets() {
  auto& a = globals().module<Assets>();
  if (a.read) return a;
  a.read = true;
  const auto& k = VirusValues::get();
  a.shapes = shape_tables::physicsData(k.shapes, k.shape_scale);
  if (auto doc = lib_object_spine::data_module(k.skeleton)) a.skeleton = sk::SkeletonData::read(*doc, k.skeleton_scale);
  if (!a.skeleton) engine::log::always(kTag, "the virus skeleton " + k.skeleton + " does not read; the viruses are drawn without a figure");
  return a;
}

// A burst of the white splash, at alpha 0 and additive, playing once.
std::shared_ptr<engine::display::Sprite> new_burst() {
  // The caller inserts the sprite, calls play() and tweens alpha to 1; until that tween starts the
  // burst cannot be seen.
  const Json& bu = sec(data_table("data/hospital/virus.json", kTag), "burst");
  auto sheet = engine::display::ImageSheet::make(VirusValues::get().burst_sheet, sprite_sheets_def::getFleasSplashData());
  auto s = std::make_shared<engine::display::Sprite>(
      sheet, Json{{"name", "1"}, {"frames", bu.value("frames", Json::array({4, 2, 1, 5, 3}))}, {"time", num(bu, "time", 325)}, {"loopCount", 1}});
  s->name = "pop";
  s->set_blend("add");
  s->alpha = 0;
  return s;
}

// The frame width of the burst's sheet (its pictures' size at scale 1).
double burst_frame_width(const engine::display::Sprite& s) {
  // Both pop methods divide by this width to turn a wanted size into a scale, so a missing sheet
  // or a zero width gives 128 instead.
  return s.sheet && !s.sheet->frames.empty() && s.sheet->frames[0].w > 0 ? s.sheet->frames[0].w : 128;
}

}  // namespace

// ---------------------------------------------------------------- pieces

void Virus::set_animation(const std::string& name, bool loop) {
  // Without a skeleton there is no state, and the animation calls do nothing, so callers need not
  // test for a figure.
  if (state) state->set_animation(0, name, loop);
}

void Virus::add_animation(const std::string& name, bool loop) {
  if (state) state->add_animation(0, name, loop);
}

// The order matters: the animation time moves on first, then the pose is written to the bones, and
// only then are the world transforms worked out from those bones. A zero step poses the figure
// without advancing it.
void Virus::update(double seconds) {
  if (!state || !skeleton) return;
  state->update(seconds);
  state->apply(*skeleton);
  skeleton->update_world_transform();
}

// The picture's width serves as the diameter throughout. It changes while the fill tween runs, so
// two calls a frame apart can differ.
double Bubble::size() const { return bubble ? bubble->width() : VirusValues::get().start_size; }

// ---------------------------------------------------------------- build

void VirusGame::build() {
  // Needs frame and its layers in place. The viruses get their velocity here, but the walls that
  // turn them back come with start(), which has to follow.
  auto& f = *frame;
  const auto& k = VirusValues::get();
  filled_area = 0;
  touch = std::make_shared<engine::display::Rect>(W(), H() - k.touch_gap);
  touch->name = "touch";
  // Invisible but still hit-testable: it is there to catch touches, not to be drawn.
  touch->is_visible = false;
  touch->is_hit_testable = true;
  // The listener holds the frame weakly and tests it before touching this, as the touch node could
  // still deliver an event while the frame goes away.
  std::weak_ptr<engine::display::Node> wf = f.weak_from_this();
  touch->add_touch_listener([this, wf](const engine::TouchEvent& e) {
    // Once the treatment is complete the area takes no more touches.
    if (wf.expired() || !frame || complete) return false;
    if (e.phase == TouchPhase::began) new_bubble(e);
    return true;
  });
  f.layers["front"]->insert(touch);
  f.items["touch"] = touch;
  lay_out();

  virus.clear();
  const int n = rnd(k.count_min, k.count_max);
  for (int i = 0; i < n; ++i)
    new_virus(rnd(int(left() + k.x_left), int(right() - k.x_right)), rnd(int(top() + k.y_top), int(bottom() - k.y_bottom)));

  // A negative value means no frame has been seen yet. The first step is then 0 seconds, not the
  // whole clock reading, which would throw the animations far ahead.
  last_frame_ms_ = -1;
  // A virus that is popping is no longer animated: its figure stays in its last pose while the
  // swell and fade tweens run.
  frame_listener_ = rt().on_stage(engine::Stage::enter_frame, f.guard([this](const engine::FrameInfo& fi) {
    const double dt = last_frame_ms_ < 0 ? 0 : (fi.time_ms - last_frame_ms_) / 1000;
    last_frame_ms_ = fi.time_ms;
    for (const auto& v : virus)
      if (!v->poped) v->update(dt);
  }));
  // Any contact in the world triggers the check, since a contact may mean that something has come
  // between the blown bubble and the point it is pulled to.
  contact_listener_ = world().add_collision_listener(f.guard([this](const ph::CollisionEvent&) { drag_guard(); }));
}

void VirusGame::lay_out() {
  const auto& k = VirusValues::get();
  // The base of the fill goal. A view of 1024 by 768 with a strip of 30 gives 1024 * 738 = 755712,
  // so a target of 0.5 asks for 377856. A new window shape changes the goal, while the area
  // already filled is kept.
  playfield_area = W() * (H() - k.top_strip);
  // The touch area leaves the top strip and the home button alone.
  if (touch) {
    touch->set_width(W());
    touch->set_height(H() - k.touch_gap);
    touch->x = cx();
    // With a gap of 60 the height is H - 60 and the centre lies 30 below the middle, so the top
    // edge sits at top() + 60 and the lower edge exactly at bottom().
    touch->y = cy() + k.touch_gap / 2;
  }
}

// Walls are laid again before anything is brought in, so that the pieces are placed inside the
// edges already in force.
void VirusGame::follow_view() {
  if (!frame) return;
  lay_out();
  add_walls();
  // What the new edges left outside comes back in, just inside the walls: the viruses keep
  // their flight, and a bubble being blown stays under the finger's pull.
  const auto& k = VirusValues::get();
  // The upper limit is never let below the lower one, which std::clamp requires. In a view 100
  // wide with half = 60 both limits become left() + 60. A live body is moved through the physics
  // world; only a piece without one has its node set directly.
  auto bring_in = [&](engine::display::Node& n, const ph::BodyPtr& body, double half) {
    const double x = std::clamp(n.x, left() + half, std::max(left() + half, right() - half));
    const double y = std::clamp(n.y, top() + k.top_strip + half, std::max(top() + k.top_strip + half, bottom() - half));
    if (x == n.x && y == n.y) return;
    if (body && !body->removed()) body->set_position(x, y);
    else n.x = x, n.y = y;
  };
  for (const auto& v : virus)
    if (!v->poped && !v->destroyed()) bring_in(*v, v->body, k.reach);
  // Bubbles still being blown are left out: bubble_frame() runs collision() on them each frame,
  // which holds them inside the edges.
  for (const auto& b : bubbles())
    if (b->created) bring_in(*b, b->body, b->size() / 2);
}

// Call once build() has made the viruses and layers. The walls come first because the viruses are
// already in flight.
void VirusGame::start() {
  const auto& k = VirusValues::get();
  add_walls();
  window_edges::follow(frame->shared_from_this(), [this] { follow_view(); });
  laugh(rnd(k.laugh_min, k.laugh_max));
  add_hint();
}

// The stage and the world hold these listeners, so they must be taken out here or they would go on
// calling into this object. Setting the ids to 0 makes a second call harmless, and a blow sound
// still looping is stopped.
void VirusGame::on_destroy() {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (contact_listener_) world().remove_collision_listener(contact_listener_);
  contact_listener_ = 0;
  stop_blowing();
}

// Builds the walls from the table's rows, and replaces those of the same key when called again by
// follow_view(). Rows without four entries for the place or at least two for the size are skipped.
void VirusGame::add_walls() {
  auto& f = *frame;
  const Json& t = data_table("data/hospital/virus.json", kTag);
  const Json& m = sec(t, "wall_material");
  // A place or a size is a screen term plus units: ["left", -25] or [50, "H", 100].
  auto term = [](const Json& v) {
    // A number stands for itself and a known word for the current screen measure; anything else
    // counts as 0.
    if (v.is_number()) return v.get<double>();
    const std::string s = v.is_string() ? v.get<std::string>() : "";
    if (s == "left") return left();
    if (s == "right") return right();
    if (s == "top") return top();
    if (s == "bottom") return bottom();
    if (s == "cx") return cx();
    if (s == "cy") return cy();
    if (s == "W") return W();
    if (s == "H") return H();
    return 0.0;
  };
  // Adds up to count terms starting at from, stopping at the end of the list: ["left", -25]
  // becomes left() - 25.
  auto sum = [&](const Json& list, std::size_t from, std::size_t count) {
    double out = 0;
    for (std::size_t i = from; i < from + count && i < list.size(); ++i) out += term(list[i]);
    return out;
  };
  for (const Json& row : t.value("walls", Json::array())) {
    // The first two entries add up to x and the last two to y, so ["left", -25, "cy", 0] puts the
    // centre 25 units outside the left edge at mid-height.
    const Json at = row.value("at", Json::array());
    const Json size = row.value("size", Json::array());
    if (at.size() != 4 || size.size() < 2) continue;
    // A size of three entries is one sum and a plain number, in the order the row gives them.
    double w = 0, h = 0;
    // A leading word means the width is the sum: ["H", 100, 50] is H + 100 wide and 50 high. A
    // leading number means the height is: [50, "H", 100] is 50 wide and H + 100 high.
    if (size.size() == 3 && size[0].is_string()) {
      w = sum(size, 0, 2);
      h = term(size[2]);
    } else if (size.size() == 3) {
      w = term(size[0]);
      h = sum(size, 1, 2);
    } else {
      w = term(size[0]);
      h = term(size[1]);
    }
    // Laid out again for a window of another shape: the old wall goes first.
    if (auto it = f.items.find(utils::text_field(row, "key")); it != f.items.end()) {
      // The body is looked up by its node, so it has to be removed while the node is still at
      // hand; otherwise the old, unseen wall would go on turning viruses back.
      if (auto body = world().body_of(it->second.get())) world().remove_body(body);
      it->second->remove_self();
      f.items.erase(it);
    }
    auto wall = std::make_shared<engine::display::Rect>(w, h);
    wall->name = utils::text_field(row, "key");
    wall->props["type"] = utils::text_field(row, "type");
    wall->x = sum(at, 0, 2);
    wall->y = sum(at, 2, 2);
    wall->rotation = num(row, "rotation", 0);
    wall->is_visible = false;
    f.layers["back"]->insert(wall);
    f.items[wall->name] = wall;
    ph::BodyDef def;
    def.type = ph::BodyType::static_body;
    // The box takes half-extents, hence the halves. Without table values the wall has no friction
    // and full bounce, so contact with it does not slow a virus by itself.
    world().add_body(wall, def,
                     {ph::FixtureDef::box(w / 2, h / 2).with(num(m, "density", 100), num(m, "friction", 0), num(m, "bounce", 1))});
  }
}

// ---------------------------------------------------------------- viruses

VirusPtr VirusGame::new_virus(double x, double y) {
  // The new virus is held twice: in frame->items under its name, and in the virus list that the
  // game loops over.
  auto& f = *frame;
  const auto& k = VirusValues::get();
  auto& a = assets();
  auto v = std::make_shared<Virus>();
  v->x = x;
  v->y = y;
  v->id = ++virus_count;
  v->name = "virus_" + std::to_string(v->id);
  v->props["type"] = "virus";
  if (a.skeleton) {
    v->skeleton = std::make_shared<sk::Skeleton>(a.skeleton, k.parts);
    v->skeleton->group()->name = "virus_figure";
    v->insert(v->skeleton->group());
    // The skin is set on the setup pose, and the slots are then reset so that they take their
    // attachments from that skin. The zero-length updates pose the figure before it is first
    // drawn, the second one with the chosen animation.
    v->skeleton->set_to_setup_pose();
    v->skin = pick(k.skins);
    v->skeleton->set_skin(v->skin);
    v->skeleton->set_slots_to_setup_pose();
    v->state = std::make_shared<sk::AnimationState>(a.skeleton);
    v->update(0);
    v->set_animation(pick(k.animations), true);
    v->update(0);
  }
  // Its body: made at the scale in force now, before the play settings change it.
  f.layers["middle"]->insert(v);
  ph::BodyDef def;
  // No gravity lets the virus keep its course, the bullet flag keeps it from passing through thin
  // bodies between two steps, and fixed rotation keeps the figure upright after a knock.
  def.gravity_scale = 0;
  def.is_bullet = true;
  def.is_fixed_rotation = true;
  // When the shape table did not load, a null pointer is passed and the body falls back to a box
  // made from 31 and 40.
  v->body = world().add_body(v, def, shape_tables::fixtures_or_box(a.shapes ? &*a.shapes : nullptr, "virus", 31, 40));
  // A range is drawn first and then an angle within it, so each range is equally likely however
  // wide it is.
  const auto& side = k.launch[std::size_t(rnd(1, int(k.launch.size())) - 1)];
  new_direction(*v, rnd(side.first, side.second));
  if (v->body) {
    // The virus owns its body and the body owns this callback, so a strong pointer here would keep
    // the virus alive for good.
    std::weak_ptr<Virus> w = v;
    v->body->collision = f.guard([this, w](const ph::CollisionEvent& e) {
      if (auto s = w.lock()) virus_contact(*s, e);
    });
  }
  f.items[v->name] = v;
  virus.push_back(v);
  return v;
}

// The angle is in degrees, with y growing downwards, so 90 is straight down. The speed varies
// about the set value by a factor from 1 + (1 - 25) / 100 = 0.76 to 1.25: a speed of 75 gives 57
// to 93.75. The old velocity is replaced, not added to.
void VirusGame::new_direction(Virus& v, double angle) {
  const auto& k = VirusValues::get();
  const double speed = k.speed * (1 + (rnd(1, 50) - 25) / 100.0);
  if (v.body && !v.body->removed() && v.body->is_active())
    v.body->set_linear_velocity(speed * std::cos(rad(angle)), speed * std::sin(rad(angle)));
}

// Works in two stages: a push when the contact begins, and a fresh heading in the phase after it.
void VirusGame::virus_contact(Virus& v, const ph::CollisionEvent& e) {
  if (!v.body || v.body->removed()) return;
  const auto& k = VirusValues::get();
  const std::string other = type_of(e.other_node);
  const auto vel = v.body->linear_velocity();
  const auto at = v.body->position();
  // At a wall the impulse points into that wall, (-10, 0) on the left with the default kick.
  // Against anything else it lies along the present flight with length kick; a virus at rest has
  // no direction to follow and gets none.
  if (e.phase == ph::Phase::began) {
    double ix = 0, iy = 0;
    if (other == "left_frame") ix = -k.wall_kick;
    else if (other == "right_frame") ix = k.wall_kick;
    else if (other == "top_frame") iy = -k.wall_kick;
    else if (other == "bottom_frame") iy = k.wall_kick;
    else if (const double sp = std::hypot(vel.x, vel.y); sp > 0) {
      ix = k.kick * vel.x / sp;
      iy = k.kick * vel.y / sp;
    }
    if (ix != 0 || iy != 0) v.body->apply_linear_impulse(ix, iy, at.x, at.y);
    return;
  }
  // Two viruses that met keep the course the collision gave them and only draw a new speed. After
  // any other contact a new heading is searched for.
  if (other == "virus") new_direction(v, std::atan2(vel.y, vel.x) * 180 / kPi);
  else new_direction(v, direction_search(v));
}

// Picks a heading with a long free run. Sectors of 10 degrees are struck out by rule, the
// remaining ones are tried at random with a ray, and the one whose nearest hit lies farthest away
// wins. The result is an angle in degrees.
double VirusGame::direction_search(Virus& v) {
  const auto& k = VirusValues::get();
  const int n = k.sectors;
  std::vector<char> out(std::size_t(n), 0);
  // Both ends are included, and numbers outside the circle are ignored, so a table entry cannot
  // write past the flags.
  auto exclude = [&](int from, int to) {
    for (int s = from; s <= to; ++s)
      if (s >= 0 && s < n) out[std::size_t(s)] = 1;
  };
  for (int s : k.axis_sectors) exclude(s, s);
  // v.angle holds the number of the sector chosen last, not degrees. That sector and its
  // neighbours are barred so the virus does not fly the same way twice running; the remainder
  // wraps the ends, so after sector 0 the barred ones are 35, 0 and 1.
  if (v.angle) {
    const int a = *v.angle;
    for (int s : {a - 1, a, a + 1}) exclude((s + n) % n, (s + n) % n);
  }
  const double x = v.x, y = v.y;
  // Near an edge the headings towards it are struck out. Sectors 9 to 27 have their middles at 95
  // to 275 degrees, which is leftwards; 1 to 18 point down and 18 to 35 up. The bans add up in a
  // corner: at the bottom left only sectors 0 and 28 to 35 can remain.
  if (x < left() + k.near_left) exclude(9, 27);
  if (x > right() - k.near_right) {
    exclude(1, 9);
    exclude(27, 35);
  }
  if (y > bottom() - k.near_bottom) exclude(1, 18);
  if (y < top() + k.near_top) exclude(18, 35);
  double best = -1;
  int best_sector = 0;
  for (int t = 0; t < k.tries; ++t) {
    int s = -1;
    // Drawing blindly until a free sector turns up is bounded by draws, so the search still ends
    // when every sector is barred.
    for (int d = 0; d < k.draws; ++d) {
      const int c = rnd(0, n - 1);
      if (!out[std::size_t(c)]) {
        s = c;
        break;
      }
    }
    if (s < 0) continue;  // a try that found no free sector is skipped
    // A sector that has been tried is barred as well, so no later try casts the same ray again.
    out[std::size_t(s)] = 1;
    // The ray goes through the middle of the sector: sector 7 gives 75 degrees.
    const double dir = rad(10.0 * s + 5);
    // The closest hit that is not the virus's own outline around its centre.
    double closest = -1;
    for (const auto& hit : world().ray_cast(x, y, x + std::cos(dir) * W() / 2, y + std::sin(dir) * H() / 2, ph::RayMode::all)) {
      const double d = std::hypot(hit.x - x, hit.y - y);
      if (d > k.min_hit && (closest < 0 || d < closest)) closest = d;
    }
    // A ray without a usable hit scores -1 and cannot beat the starting value, so a sector is
    // chosen only if something was met in it. On equal distances the earlier try stays.
    if (closest > best) {
      best = closest;
      best_sector = s;
    }
  }
  // With no sector found the heading is 0, straight to the right, and the sector remembered from
  // last time is left as it was.
  if (best < 0) return 0;
  v.angle = best_sector;
  return 10.0 * best_sector + 5;
}

// Runs in stages: the splash and a swell start at once, the sound plays and the body goes when the
// swell ends, and the node is destroyed after a fade. The poped flag is set first so that a second
// call cannot start the chain again.
void VirusGame::pop_virus(Virus& v) {
  if (v.poped) return;
  v.poped = true;
  const auto& k = VirusValues::get();
  auto burst = new_burst();
  // The splash is sized to the virus's figure, then swells.
  const double base = 40 / burst_frame_width(*burst);
  burst->x_scale = burst->y_scale = base;
  v.insert(burst);
  v.items["pop"] = burst;
  burst->play();
  v.cancel_transition();
  move(burst, {{"xScale", base * k.virus_scale}, {"yScale", base * k.virus_scale}, {"alpha", 1}}, k.burst_ms);
  auto self = std::static_pointer_cast<Virus>(v.shared_from_this());
  // The tween belongs to the virus, so its callback holds it weakly and checks on waking whether
  // it still exists.
  std::weak_ptr<Virus> w = self;
  lib_object::set_tween_slot(v, "transition", move(self, {{"xScale", k.swell}, {"yScale", k.swell}}, k.swell_ms, "", frame->guard([this, w] {
    auto s = w.lock();
    if (!s || s->destroyed()) return;
    const auto& kk = VirusValues::get();
    rooms::play(pick(kk.pop_sounds));
    if (s->body) {
      // The callback is dropped before the body is removed, so the removal cannot lead back into
      // virus_contact() for a virus that is going away.
      s->body->collision = nullptr;
      world().remove_body(s->body);
      s->body.reset();
    }
    lib_object::set_tween_slot(*s, "transition", move(s, {{"xScale", kk.fade}, {"yScale", kk.fade}, {"alpha", 0}}, kk.fade_ms, "",
                                                       frame->guard([this, w] {
                                                         auto g = w.lock();
                                                         if (!g || g->destroyed()) return;
                                                         // The key is copied before destroy() so that the
                                                         // erase does not rely on a destroyed node. The entry
                                                         // in the virus list stays, so loops over that list
                                                         // have to test destroyed().
                                                         const std::string key = g->name;
                                                         g->destroy();
                                                         if (frame) frame->items.erase(key);
                                                       })));
  })));
}

// ---------------------------------------------------------------- bubbles

std::vector<BubblePtr> VirusGame::bubbles() const {
  // Collects the bubbles from the frame's items, including the one being blown and any that are
  // bursting but not yet destroyed.
  std::vector<BubblePtr> out;
  if (!frame) return out;
  for (const auto& [key, node] : frame->items)
    if (key.rfind("bubble_", 0) == 0)
      if (auto b = std::dynamic_pointer_cast<Bubble>(node)) out.push_back(b);
  // Sorted by number, since as text bubble_10 would come before bubble_2. newest_bubble() relies
  // on the last entry having the highest id.
  std::sort(out.begin(), out.end(), [](const BubblePtr& a, const BubblePtr& b) { return a->id < b->id; });
  return out;
}

BubblePtr VirusGame::newest_bubble() const {
  auto all = bubbles();
  return all.empty() ? nullptr : all.back();
}

double VirusGame::fill_ratio() const {
  // A goal of zero, as before the first layout, gives 0 instead of a division by zero. The ratio
  // can pass 1, because the last ball may overshoot the goal.
  const double goal = VirusValues::get().fill_target * playfield_area;
  return goal > 0 ? filled_area / goal : 0;
}

// Returns null when the touch is too near an edge, another bubble or a virus; otherwise the bubble
// is already held by the finger and growing when it is returned.
BubblePtr VirusGame::new_bubble(const engine::TouchEvent& e) {
  auto& f = *frame;
  const auto& k = VirusValues::get();
  double x = e.x, y = e.y;
  // With no bubble given, collision() only tests a circle of the start size. With a size of 50 and
  // a margin of 3, a touch within 28 units of the left edge starts nothing. When it returns false
  // it has not moved x and y.
  if (collision(nullptr, x, y)) return nullptr;
  // The flag makes the hint fade only for the first bubble that really starts; a refused touch
  // leaves it showing.
  if (!hint_told_to_go && hint_hand) {
    hint_told_to_go = true;
    std::weak_ptr<engine::display::Node> h = hint_hand;
    lib_object::set_tween_slot(*hint_hand, "fade", move(hint_hand, {{"alpha", 0}}, num(hint_table(), "gone_ms", 250), "", [h] {
                                 if (auto s = h.lock()) s->is_visible = false;
                               }));
  }
  auto b = std::make_shared<Bubble>();
  b->id = ++bubble_count;
  b->name = "bubble_" + std::to_string(b->id);
  b->props["type"] = "new_bubble";
  // The bubble_ prefix of the key is what bubbles() looks for, so the name must keep it.
  f.items[b->name] = b;
  f.layers["middle"]->insert(b);
  b->x = x;
  b->y = y;
  b->alpha = k.bubble_alpha;
  b->rotation = 0;
  b->bubble = std::make_shared<Image>(k.bubble_image, k.start_size, k.start_size);
  b->bubble->name = "bubble";
  b->insert(b->bubble);
  b->items["bubble"] = b->bubble;
  b->medicine = std::make_shared<Image>(k.medicine_image, k.start_size / 2, k.start_size / 2);
  b->medicine->name = "medicine";
  b->medicine->rotation = rnd(1, 360);
  // Starts slightly wide, and the pulse below tweens it to slightly tall, 0.99 by 1.01. The turn
  // is a full 360 degrees either way, so a repeat begins at the angle where the last one ended.
  b->medicine->x_scale = 1.01;
  b->medicine->y_scale = 0.99;
  b->insert(b->medicine);
  b->items["medicine"] = b->medicine;
  {
    engine::tween::Params turn(rnd(k.turn_min, k.turn_max));
    turn.iterations = 0;
    const double r = b->medicine->rotation;
    b->transitions.set("rotate_medicine",
                       lib_object::tweens().to(b->medicine, {{"rotation", r + (rnd(1, 2) == 1 ? 360 : -360)}}, turn));
    engine::tween::Params pulse(k.pulse_ms, "continuousLoop");
    pulse.iterations = 0;
    b->transitions.set("scale_medicine", lib_object::tweens().to(b->medicine, {{"xScale", 0.99}, {"yScale", 1.01}}, pulse));
  }
  std::weak_ptr<Bubble> w = b;
  std::weak_ptr<engine::display::Node> wf = f.weak_from_this();
  // The listener's id is kept in props so that let_go() can take it off once the bubble becomes a
  // ball.
  b->props["touch_listener"] = b->add_touch_listener([this, w, wf](const engine::TouchEvent& te) {
    if (wf.expired()) return true;
    if (auto s = w.lock(); s && !s->destroyed() && frame) bubble_touch(*s, te);
    return true;
  });
  // Covers a bubble destroyed at any stage: its frame listener would otherwise stay on the stage,
  // and a focus still held would keep the finger tied to a node that is gone.
  b->on_destroy = [w] {
    auto s = w.lock();
    if (!s) return;
    if (s->frame_listener) rt().remove_stage(s->frame_listener);
    s->frame_listener = 0;
    if (s->isFocus) s->release_focus(s->touch_id);
    s->isFocus = false;
  };
  // The touch landed on the touch area, not on the bubble, so its start is passed on by hand. This
  // gives the bubble the focus, its body and its joint, and sets the start size from which the
  // tweens below grow.
  engine::TouchEvent began = e;
  began.phase = TouchPhase::began;
  bubble_touch(*b, began);
  // One looping sound serves the game; a channel that is still running is used again, not doubled.
  if (!blow_channel) blow_channel = rooms::play(k.blow_sound, -1);
  // In a view 768 high with max_size_from_height at 30 the bubble grows towards 738. That is also
  // the size at which bubble_frame() lets it go, finger down or not.
  const double full = H() - k.max_less;
  b->transitions.set("fill", move(b->bubble, {{"width", full}, {"height", full}}, k.grow_ms, "outSine"));
  b->transitions.set("medicine", move(b->medicine, {{"width", H() * k.medicine_grow}, {"height", H() * k.medicine_grow}}, k.grow_ms, "outSine"));
  return b;
}

void VirusGame::bubble_touch(Bubble& b, const engine::TouchEvent& e) {
  const auto& k = VirusValues::get();
  // Once let go the bubble is a free ball, and late events from the finger must not reach it.
  if (b.created) return;
  if (e.phase == TouchPhase::began) {
    if (b.isFocus) return;
    b.set_focus(e.id);
    b.isFocus = true;
    b.touch_id = e.id;
    // A sensor the size of the start, pulled about by the finger while the picture grows.
    b.body = world().add_body(std::static_pointer_cast<Bubble>(b.shared_from_this()), ph::BodyDef{},
                              {ph::FixtureDef::circle(k.start_size / 2).with(0, 0, 0).sensor()});
    if (b.body) b.tempJoint = world().new_mouse(b.body, e.x, e.y);
    b.type = "new_bubble";
    b.props["type"] = b.type;
    if (b.bubble) {
      // One unit is added here and one is taken off again in let_go() before the ball's size is
      // measured.
      b.bubble->set_width(k.start_size + 1);
      b.bubble->set_height(k.start_size + 1);
    }
    holding = true;
    std::weak_ptr<Bubble> w = std::static_pointer_cast<Bubble>(b.shared_from_this());
    if (!b.frame_listener)
      b.frame_listener = rt().on_stage(engine::Stage::enter_frame, frame->guard([this, w](const engine::FrameInfo&) {
        if (auto s = w.lock(); s && !s->destroyed() && frame) bubble_frame(*s);
      }));
    return;
  }
  // Only the finger that started the bubble may steer it, and a bubble at full size takes no more
  // orders. Lifting the finger just clears holding; the letting go itself happens in the next
  // bubble_frame().
  if (!b.isFocus || e.id != b.touch_id || b.size() >= H() - k.max_less) return;
  if (e.phase == TouchPhase::moved) aim(b, e.x, e.y);
  else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) holding = false;
}

// Turns the finger's position into a centre for the bubble that does not pass through what lies
// between, then leaves the last corrections and the joint to collision().
void VirusGame::aim(Bubble& b, double fx, double fy) {
  const auto& k = VirusValues::get();
  const double x = b.x, y = b.y;
  const double w = b.bubble ? b.bubble->width() : k.start_size, h = b.bubble ? b.bubble->height() : k.start_size;
  const double phi = std::atan2(fy - y, fx - x);
  // The offset from centre to rim in the finger's direction. For a bubble 80 wide at x = 100 and a
  // finger at x = 300 on the same height, the ray runs on to 340; a hit at 290 gives a centre of
  // 250, so the rim touches at 290.
  const double ox = w / 2 * std::cos(phi), oy = h / 2 * std::sin(phi);
  ph::RayFilter skip;
  // The ray starts inside the bubble's own body, which would otherwise be in the way at once.
  skip.skip_body = b.body.get();
  double tx = fx, ty = fy;
  // The centre at which the bubble's edge, placed at the finger, just meets what lies there.
  if (auto hits = world().ray_cast(x, y, fx + ox, fy + oy, ph::RayMode::closest, skip); !hits.empty()) {
    tx = hits[0].x - ox;
    ty = hits[0].y - oy;
  }
  // The std::max keeps the upper limit from falling below the lower one, as std::clamp demands,
  // when the bubble is wider than the view.
  tx = std::clamp(tx, left() + w / 2, std::max(left() + w / 2, right() - w / 2));
  ty = std::clamp(ty, top() + k.top_strip + h / 2, std::max(top() + k.top_strip + h / 2, bottom() - h / 2));
  collision(&b, tx, ty);
}

// Corrects x and y in place, first against the edges, then the other bubbles, then the viruses,
// and returns whether anything was in the way. Given a bubble, it also steers or pops it; given
// null, it changes nothing but the two coordinates.
bool VirusGame::collision(Bubble* b, double& x, double& y) {
  const auto& k = VirusValues::get();
  const double w = b ? b->size() : k.start_size;
  const double m = k.edge_margin;
  // Distances to the other bubbles are taken from the place asked for, while the pushes add up in
  // x and y, so one push does not alter the next measurement.
  const double x0 = x, y0 = y;
  bool moved_x = false, moved_y = false, in_way = false;
  if (x - w / 2 <= left() + m) {
    x = left() + w / 2 + m;
    moved_x = in_way = true;
  } else if (x + w / 2 >= right() - m) {
    x = right() - w / 2 - m;
    moved_x = in_way = true;
  }
  if (y - w / 2 <= top() + k.top_strip + m) {
    y = top() + w / 2 + k.top_strip + m;
    moved_y = in_way = true;
  } else if (y + w / 2 >= bottom() - m) {
    y = bottom() - w / 2 - m;
    moved_y = in_way = true;
  }
  for (const auto& j : bubbles()) {
    if (j.get() == b) continue;
    const double wj = j->size();
    const double d = std::hypot(x0 - j->x, y0 - j->y);
    // A small overlap is let pass: with widths 100 and 60 the half sum is 80, and with
    // overlap_less at 2 nothing happens until the centres are closer than 78.
    if (d >= (w + wj) / 2 - k.overlap_less) continue;
    in_way = true;
    // Pushed away from the other bubble's centre along the line joining them (to the right
    // when the centres meet).
    const double push = (w + wj) / 2 - d + k.push_more;
    const double ux = d > 0 ? (x0 - j->x) / d : 1, uy = d > 0 ? (y0 - j->y) / d : 0;
    const double nx = x + push * ux, ny = y + push * uy;
    // Held on an axis already and pushed back along it: the bubble is caught and let go.
    if (nx != x) {
      // An axis can be moved once per call, by an edge or by a bubble. A second push on it means
      // there is no room, so blowing ends and the remaining bubbles are not looked at.
      if (moved_x) {
        if (b) holding = false;
        break;
      }
      x = nx;
      moved_x = true;
    }
    if (ny != y) {
      if (moved_y) {
        if (b) holding = false;
        break;
      }
      y = ny;
      moved_y = true;
    }
  }
  for (const auto& v : virus) {
    if (v->poped || v->destroyed()) continue;
    // Measured from the corrected place. A bubble 100 wide with a reach of 25 meets a virus whose
    // centre is less than 75 away. A bubble being blown bursts; a touch that would start one is
    // merely refused.
    if (std::hypot(v->x - x, v->y - y) < w / 2 + k.reach) {
      in_way = true;
      if (b) {
        pop_bubble(*b);
        holding = false;
      }
      break;
    }
  }
  if (b) {
    // A bubble on a joint is moved by giving the joint a new target, so the physics carries it
    // there. The node is set directly only when there is no live joint.
    if (b->tempJoint && !b->tempJoint->removed()) b->tempJoint->set_target(x, y);
    else if (!b->created) {
      b->x = x;
      b->y = y;
    }
  }
  return in_way;
}

// Runs each frame because a growing bubble can meet something even while the finger rests. It
// starts from the bubble's present place, so the joint's target is set there too, apart from any
// push.
void VirusGame::bubble_frame(Bubble& b) {
  const auto& k = VirusValues::get();
  if (!b.created) {
    if (holding && b.size() < H() - k.max_less) {
      double x = b.x, y = b.y;
      collision(&b, x, y);
      return;
    }
    // Reached when the finger lifted, the bubble was caught or burst, or it is full-grown.
    // let_go() sets created, so this branch is taken once per bubble.
    let_go(b);
    return;
  }
  // The ball rolls; its highlight stays upright.
  if (b.bubble) b.bubble->rotation = -b.rotation;
}

// Ends the blowing in a fixed order: input and growth stop first, the drag velocity is read, then
// joint and sensor body go, and last comes the ball with its own body.
void VirusGame::let_go(Bubble& b) {
  const auto& k = VirusValues::get();
  b.created = true;
  if (b.isFocus) b.release_focus(b.touch_id);
  b.isFocus = false;
  // The growth has to stop before the size is read, or the picture would outgrow the body made for
  // it below.
  b.cancel_transition("fill");
  b.cancel_transition("medicine");
  if (auto it = b.props.find("touch_listener"); it != b.props.end() && it->is_number_unsigned())
    b.remove_touch_listener(it->get<std::uint64_t>());
  double vx = 0, vy = 0;
  if (b.tempJoint) {
    // The velocity must be read before the body is removed, as the ball's new body starts from it.
    if (b.body && !b.body->removed()) {
      const auto v = b.body->linear_velocity();
      vx = v.x;
      vy = v.y;
    }
    world().remove_joint(b.tempJoint);
    b.tempJoint.reset();
  }
  if (b.body) {
    world().remove_body(b.body);
    b.body.reset();
  }
  // A bubble that burst while being blown skips this part: it gets no ball and its area does not
  // count.
  if (!b.poped && b.bubble) {
    b.bubble->set_width(b.bubble->width() - 1);
    b.bubble->set_height(b.bubble->height() - 1);
    const double d = b.bubble->height();
    ph::BodyDef def;
    def.linear_damping = k.ball_linear_damping;
    def.angular_damping = k.ball_angular_damping;
    def.is_bullet = true;
    // A new body is needed because the sensor had kept the start size. The radius is slightly less
    // than the picture's: a diameter of 100 with radius_less at 0.25 gives 49.75.
    b.body = world().add_body(std::static_pointer_cast<Bubble>(b.shared_from_this()), def,
                              {ph::FixtureDef::circle(d / 2 - k.ball_radius_less).with(k.ball_density, k.ball_friction, k.ball_bounce)});
    b.type = "bubble";
    b.props["type"] = b.type;
    // The ball keeps a tenth of the speed it was dragged with.
    if (b.body) b.body->set_linear_velocity(vx / 10 + 0.1, vy / 10);
    auto self = std::static_pointer_cast<Bubble>(b.shared_from_this());
    b.transitions.set("alpha", move(self, {{"alpha", 1}}, k.ball_alpha_ms));
    const Json& wob = sec(sec(data_table("data/hospital/virus.json", kTag), "bubble"), "wobble");
    ui_effects::BounceParams p;
    p.name = "wobble";
    // One entry per swing in each list. numbers() holds all three to six entries, so a table row
    // of another length cannot put them out of step.
    p.times = numbers(wob, "times", {400, 350, 300, 250, 200, 150});
    p.scales_x = numbers(wob, "scales_x", {1.03, 0.98, 1.02, 0.99, 1.01, 1});
    p.scales_y = numbers(wob, "scales_y", {0.97, 1.02, 0.98, 1.01, 0.99, 1});
    ui_effects::bounce(b.bubble, p);
    // A ball of diameter 100 adds about 7854. The progress bar and the end of the game both read
    // this sum, so it is raised before they are fed.
    filled_area += kPi * (d / 2) * (d / 2);
    if (frame) frame->feed_progress(fill_ratio());
    if (filled_area >= k.fill_target * playfield_area) finish();
  }
  stop_blowing();
}

// Only marks the bubble and sets a timer, because it is called from inside collision(), which
// still uses the bubble afterwards. The caller clears holding, so let_go() follows and removes the
// joint and the sensor body.
void VirusGame::pop_bubble(Bubble& b) {
  if (b.poped) return;
  b.poped = true;
  stop_blowing();
  std::weak_ptr<Bubble> w = std::static_pointer_cast<Bubble>(b.shared_from_this());
  // The burst is drawn on the next frame.
  b.timers.set("pop", lib_object::timers().after(0, frame->guard([this, w](const engine::TimerEvent&) {
    auto s = w.lock();
    if (!s || s->destroyed() || !frame) return;
    s->timers.erase("pop");
    const auto& k = VirusValues::get();
    const double size = s->size();
    auto burst = new_burst();
    s->insert(burst);
    s->items["pop"] = burst;
    burst->play();
    if (s->bubble) {
      // The growth tween works on the same width and height as the burst's tween, so it has to be
      // cancelled first.
      s->cancel_transition("fill");
      move(s->bubble, {{"width", size * k.pop_scale}, {"height", size * k.pop_scale}, {"alpha", 0}}, k.pop_ms);
    }
    if (s->medicine) {
      s->cancel_transition("medicine");
      move(s->medicine, {{"alpha", 0}}, k.pop_ms);
    }
    rooms::play(pick(k.pop_sounds));
    // Sizes the splash to the bubble: 200 units over a frame of 128 gives a scale of 1.5625.
    const double scale = size / burst_frame_width(*burst);
    move(burst, {{"xScale", scale}, {"yScale", scale}, {"alpha", 1}}, k.burst_ms, "", frame->guard([this, w] {
      auto g = w.lock();
      if (!g || g->destroyed()) return;
      // Until this erase the burst bubble is still among bubbles() and so still counts as an
      // obstacle.
      const std::string key = g->name;
      g->destroy();
      if (frame) frame->items.erase(key);
    }));
  })));
}

// When something lies between the blown bubble and its joint's target, the target is pulled back
// to this side of it. Nothing happens if the newest bubble has no live joint, that is, if it has
// already been let go.
void VirusGame::drag_guard() {
  auto b = newest_bubble();
  if (!b || !b->tempJoint || b->tempJoint->removed() || !b->body) return;
  const auto& k = VirusValues::get();
  const auto t = b->tempJoint->target();
  const double x = b->x, y = b->y;
  ph::RayFilter skip;
  skip.skip_body = b->body.get();
  auto hits = world().ray_cast(x, y, t.x, t.y, ph::RayMode::closest, skip);
  if (hits.empty()) return;
  const double len = std::hypot(t.x - x, t.y - y);
  // A bubble already at its target gives no direction, and the divisions below would be by zero.
  if (len <= 0) return;
  // For a bubble 80 wide and guard_more at 4 this is 44: with a hit at x = 300 straight to the
  // right, the target becomes 256 and the rim stops 4 short.
  const double back = b->size() / 2 + k.guard_more;
  b->tempJoint->set_target(hits[0].x - (t.x - x) / len * back, hits[0].y - (t.y - y) / len * back);
}

// A channel of 0 means that nothing is playing, which lets new_bubble() start the sound again and
// makes repeated calls harmless.
void VirusGame::stop_blowing() {
  if (blow_channel) rooms::stop_channel(blow_channel);
  blow_channel = 0;
}

// ---------------------------------------------------------------- the ending

void VirusGame::finish() {
  // Later balls could reach the goal again, so the ending starts once. The same flag makes the
  // touch area refuse further touches.
  if (complete || !frame) return;
  complete = true;
  const auto& k = VirusValues::get();
  frame->bounce_bar_once();
  frame->timers.set("finish_scene", lib_object::timers().after(k.first_pop_ms, frame->guard([this](const engine::TimerEvent&) {
    frame->timers.erase("finish_scene");
    const auto& kk = VirusValues::get();
    int n = 0;
    for (const auto& v : virus) {
      if (v->poped || v->destroyed()) continue;
      ++n;
      std::weak_ptr<Virus> w = v;
      // Each virus needs a slot name of its own, or its timer would take the place of the one
      // before. With each_ms at 200, four viruses pop at 200, 400, 600 and 800 ms after this
      // callback, and with tail_more_ms at 300 the tail is 1100 ms.
      const std::string slot = "pop_virus_" + std::to_string(n);
      frame->timers.set(slot, lib_object::timers().after(n * kk.each_pop_ms, frame->guard([this, w, slot](const engine::TimerEvent&) {
        frame->timers.erase(slot);
        if (auto s = w.lock()) pop_virus(*s);
      })));
    }
    frame->begin_tail(n * kk.each_pop_ms + kk.tail_more_ms);
  })));
}

// Each laugh books the next with a new random delay, so the chain ends as soon as one firing finds
// the frame cured.
void VirusGame::laugh(double delay) {
  frame->timers.set("evil_sounds", lib_object::timers().after(delay, frame->guard([this](const engine::TimerEvent&) {
    // Erased before laugh() is called below, which stores the next timer under the same key;
    // erasing afterwards would remove that one.
    frame->timers.erase("evil_sounds");
    if (frame->is_cured()) return;
    const auto& k = VirusValues::get();
    rooms::play(pick(k.laugh_sounds));
    laugh(rnd(k.laugh_min, k.laugh_max));
  })));
}

// ---------------------------------------------------------------- the hint

void VirusGame::add_hint() {
  // Only builds the parts, with bubble, circle and hand at alpha 0; animate_hint() finds them
  // again by the names stored here and brings them into view.
  auto& f = *frame;
  const auto& k = VirusValues::get();
  const Json& t = hint_table();
  auto h = std::make_shared<lib_object::LibObject>();
  h->name = "hint_hand";
  h->x = cx();
  h->y = cy() + num(t, "dy", 14.5);
  auto group = h->add_group("bubble");
  group->name = "hint_bubble";
  group->alpha = 0;
  auto bub = std::make_shared<Image>(k.bubble_image, k.start_size, k.start_size);
  bub->name = "hint_bubble_image";
  group->insert(bub);
  h->items["bubble_image"] = bub;
  auto med = std::make_shared<Image>(k.medicine_image, k.start_size / 2, k.start_size / 2);
  med->name = "hint_medicine";
  med->rotation = rnd(1, 360);
  med->x_scale = 1.01;
  med->y_scale = 0.99;
  group->insert(med);
  h->items["medicine"] = med;
  Json seqs = sprite_sheets_def::getTouchCircleSequence();
  // The ring plays through once for each round, as animate_hint() restarts it from its first frame
  // every time.
  if (seqs.is_array() && !seqs.empty() && seqs[0].is_object()) seqs[0]["loopCount"] = 1;
  auto circle = std::make_shared<engine::display::Sprite>(
      engine::display::ImageSheet::make(utils::text_field(t, "circle_sheet", "images/music_room/drums/circle_hint.png"),
                                        sprite_sheets_def::getTouchCircleData()),
      seqs);
  circle->name = "circle";
  circle->alpha = 0;
  h->insert(circle);
  h->items["circle"] = circle;
  const Json& hd = sec(t, "hand");
  auto hand = detail::row_image(hd, "hand");
  hand->rotation = num(hd, "rotation", -45);
  hand->alpha = 0;
  h->insert(hand);
  h->items["hand"] = hand;
  f.layers["front"]->insert(h);
  f.items["hint_hand"] = h;
  hint_hand = h;
  animate_hint();
}

// Plays one round as a chain in which each finished step starts the next, and the last step calls
// this method again. With the default times a round takes 300 ms to fade in, 200 to press, 100 for
// the circle, 1000 of waiting and 450 to go back, 2050 ms in all.
void VirusGame::animate_hint() {
  auto h = hint_hand;
  if (!h || h->destroyed()) return;
  const auto& k = VirusValues::get();
  const Json& t = hint_table();
  auto hand = h->items["hand"];
  auto group = h->groups["bubble"];
  auto bub = h->items["bubble_image"];
  auto med = h->items["medicine"];
  auto circle = std::dynamic_pointer_cast<engine::display::Sprite>(h->items["circle"]);
  if (!hand || !group || !bub || !med || !circle) return;
  const double rest = num(sec(t, "hand"), "rotation", -45);
  std::weak_ptr<lib_object::LibObject> wh = h;
  // Wraps a step so that it runs only while the hint still exists; destroying the hint is thus
  // enough to end the endless round.
  auto g = [wh](auto fn) {
    return [wh, fn] {
      if (auto s = wh.lock(); s && !s->destroyed()) fn(*s);
    };
  };
  // 1. The hand comes in; 2. it presses.
  move(hand, {{"alpha", 1}}, num(t, "fade_in_ms", 200), "inSine", g([=, this](lib_object::LibObject& s) {
         move(hand, {{"rotation", num(t, "press_rotation", -50)}, {"y", num(t, "press_y", 2)}}, num(t, "press_ms", 200), "outSine",
              g([=, this](lib_object::LibObject& s2) {
                // 3. The bubble comes and grows, the circle rings out.
                move(group, {{"alpha", num(t, "bubble_alpha", 0.75)}}, num(t, "bubble_in_ms", 200));
                move(bub, {{"width", H() - k.max_less}, {"height", H() - k.max_less}}, num(t, "grow_ms", 1000), "", nullptr,
                     num(t, "grow_delay", 150));
                move(med, {{"width", H() * k.medicine_grow}, {"height", H() * k.medicine_grow}}, num(t, "grow_ms", 1000), "", nullptr,
                     num(t, "grow_delay", 150));
                circle->set_frame(1);
                circle->play();
                move(circle, {{"alpha", 1}}, num(t, "circle_in_ms", 100), "", g([=, this](lib_object::LibObject& s3) {
                       move(circle, {{"alpha", 0}}, num(t, "circle_out_ms", 100), "", nullptr, num(t, "circle_hold_ms", 750));
                       // 4. The bubble fades and the hand lifts; 5. then all over again.
                       s3.timers.set("hide", lib_object::timers().after(num(t, "hide_after_ms", 1000), [=, this](const engine::TimerEvent&) {
                         auto s4 = wh.lock();
                         if (!s4 || s4->destroyed()) return;
                         s4->timers.erase("hide");
                         move(group, {{"alpha", 0}}, num(t, "bubble_out_ms", 100), "", nullptr, num(t, "bubble_out_delay", 250));
                         move(hand, {{"rotation", rest}, {"y", 0}}, num(t, "back_ms", 250), "outQuart", g([=, this](lib_object::LibObject&) {
                                // The sizes jump back unseen: by default the bubble has faded out
                                // 350 ms after the hide step began, and the hand arrives at 450. A
                                // hand that came back sooner than the fade would make the jump
                                // visible.
                                bub->set_width(k.start_size);
                                bub->set_height(k.start_size);
                                med->set_width(k.start_size / 2);
                                med->set_height(k.start_size / 2);
                                animate_hint();
                              }),
                              num(t, "back_delay", 200));
                       }));
                     }));
                (void)s2;
              }));
         (void)s;
       }),
       num(t, "fade_in_delay", 100));
}

}  // namespace game::hospital
