// The road, its pick-ups and obstacles, the scenery and the parallax background; the frame
// step's scrolling and recycling.
#include "game/minigames/moto_racer/road.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/moto_racer/moto_racer.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"

namespace game::minigame_moto_racer {

namespace {

namespace ph = engine::physics;
namespace d = engine::display;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kImages = "images/minigames/minigame_moto_racer/";
constexpr const char* kOutside = "images/outside/";

// The draw runs from 1 to 10 and must exceed p, so a larger p makes success rarer: 3 passes on 4
// to 10, seven times in ten, while 9 passes on 10 alone.
bool chance_over(int p) { return rnd(1, 10) > p; }

// Builds a named, placed picture that has no parent yet; the caller chooses the group and the
// depth to insert it at.
std::shared_ptr<d::Image> image(const std::string& file, double w, double h, const std::string& name, double x, double y) {
  auto i = std::make_shared<d::Image>(file, w, h);
  i->name = name;
  i->x = x;
  i->y = y;
  return i;
}
std::string game_image(const std::string& f) { return std::string(kImages) + f; }
std::string outside(const std::string& f) { return std::string(kOutside) + f; }

using minigame_scene::static_def;

// A flat outline scaled by s.
std::vector<double> scaled(const std::vector<double>& flat, double s) {
  std::vector<double> out(flat);
  for (double& v : out) v *= s;
  return out;
}

void set_type(d::Node& n, const std::string& type) { n.props["type"] = type; }

// A bob that runs for ever: up to rest - up, down to rest + down, eased by a sine.
void bob(const PickupPtr& p, double up, double down, double ms) {
  // The step function has to reach itself to start the next leg. It does so through a weak
  // pointer, since a closure that held its own shared pointer would never be freed.
  std::weak_ptr<Pickup> w = p;
  auto leg = std::make_shared<std::function<void(bool)>>();
  std::weak_ptr<std::function<void(bool)>> wleg = leg;
  *leg = [w, wleg, up, down, ms](bool rising) {
    auto piece = w.lock();
    auto next = wleg.lock();
    // Ends the loop quietly once the piece or its step function has gone, so a late tween end does
    // nothing.
    if (!piece || !next || piece->destroyed()) return;
    // The end of one leg starts the opposite one. With rest_y 200, up 6 and down 4, the piece runs
    // to 194, then 204, then 194 again. Both targets come from rest_y and not from the current y,
    // so the swing cannot drift.
    piece->transitions.set("bob", minigame_scene::tween(piece, {{"y", rising ? piece->rest_y - up : piece->rest_y + down}}, ms,
                                                        "inOutSine", [wleg, rising] {
                                                          if (auto n = wleg.lock()) (*n)(!rising);
                                                        }));
  };
  p->props["bobbing"] = true;
  // The loop lives as long as the piece: it holds the step function.
  p->on_destroy = [leg] {};
  (*leg)(true);
}

}  // namespace

// Starts a timer under a name on its owner; a timer already held under that name is cancelled
// first, so restarting one never doubles it. The owner must be held by a shared pointer: the
// callback reaches it through a weak one and does nothing once the owner is destroyed.
void after(lib_object::LibObject& owner, const std::string& name, double ms, std::function<void()> fn, int iterations) {
  cancel(owner, name);
  std::weak_ptr<d::Node> w = owner.weak_from_this();
  owner.timers.set(name, lib_object::timers().after(
                             ms,
                             [w, name, fn = std::move(fn), iterations](const engine::TimerEvent&) {
                               auto o = std::static_pointer_cast<lib_object::LibObject>(w.lock());
                               if (!o || o->destroyed()) return;
                               // The name is released before fn runs, so fn may start a new timer
                               // under the same name. Released afterwards, that new entry would be
                               // lost and could no longer be cancelled.
                               if (iterations == 1) o->timers.erase(name);
                               fn();
                             },
                             iterations));
}

// A stored id is not proof enough: a timer with more than one iteration leaves its name behind
// when it ends, so the timer service is asked as well.
bool running(const lib_object::LibObject& owner, const std::string& name) {
  const auto id = owner.timers.get(name);
  return id && lib_object::timers().exists(id);
}

// May be called for a name with no timer: an empty id skips the cancelling and leaves just the
// erase.
void cancel(lib_object::LibObject& owner, const std::string& name) {
  if (const auto id = owner.timers.get(name)) lib_object::timers().cancel(id);
  owner.timers.erase(name);
}

// ---- planning ----

HillPlan plan_hill(const Tables& t, int index, Road& road, const Draw& draw) {
  // One draw r decides the kind, tested in the order special, bridge, jump. A kind whose counter
  // is too low falls through to the next test, so a high r can still end as a normal hill. The
  // call changes the counters in road, so it must run once per hill, in road order.
  const Tier& T = tier_for(t, index);
  HillPlan p;
  p.index = index;
  const long long r = draw(1, 10);
  // S, B and J grow on normal hills and return to 0 when their own kind is chosen. After a special
  // hill, S > 4 therefore asks for five normal hills before the next one.
  if (r > T.special_poss && road.S > 4) {
    p.kind = "special";
    road.S = 0;
  } else if (r > T.bridge_poss && road.B > 4) {
    p.kind = "bridge";
    // The jump test below also wants B and S above 1, which puts at least two normal hills between
    // a bridge or special hill and a later jump.
    road.B = 0;
  } else if (r > T.jump_poss && road.J > 4 && road.B > 1 && road.S > 1) {
    p.kind = "jump";
    road.J = 0;
  } else {
    ++road.S;
    ++road.B;
    ++road.J;
  }
  // Unlike the other three counters, G grows on hills of any kind. A can that falls due on a
  // bridge or jump is held over to the next normal hill, because G is reset only when a can is
  // planned.
  ++road.G;
  if (road.G > T.gass_delay && p.kind == "normal") {
    p.gas_step = int(draw(3, 17));
    road.G = 0;  // the can lies on one of the hill's segments, so it is always placed
  }
  // Stars go to normal hills without a can, from the fourth hill on. The count is an upper limit:
  // start 12 leaves room for stars at 280, 320 and 360 degrees, so a count of 8 still gives three.
  if (p.gas_step == 0 && index > 3 && p.kind == "normal") {
    p.star_start = int(draw(1, 12));
    p.star_count = int(draw(3, 8));
  }
  return p;
}

// One full cosine wave spans a hill, and y grows downwards. With x0 0, y0 240, amplitude 20 and
// stretch 1, degree 0 gives (0, 240), degree 180 the crest at (180, 200) and degree 360 (360,
// 240). Both ends lie at y0 whatever the amplitude, so neighbouring hills meet without a step. A
// larger stretch makes the hill narrower: its width is 360 / stretch.
Point surface(double x0, double y0, double amplitude, double stretch, double deg) {
  return Point{x0 + deg / stretch, y0 - amplitude + amplitude * std::cos(deg * kPi / 180)};
}

int bridge_boards(double stretch) {
  // Segment bodies 4 and 14 sit at the middles of 60..80 and 260..280 degrees.
  const double span = 270 / stretch - 70 / stretch;
  // Boards are 15 units apart. At stretch 1 the span is 200, so 215 / 15 + 0.5 = 14.83 is floored
  // to 14 and gives 12 boards; at stretch 0.5 the span is 400 and gives 26.
  return int(std::floor((span + 15) / 15 + 0.5)) - 2;
}

// Leaves the gap in the road. A bridge drops steps 5 to 13, from 80 to 260 degrees, and a jump
// drops 8 to 15, from 140 to 300. Steps 1 and 18 must stay for each kind, as the hill's span and
// its end body come from them; a bridge also needs 4 and 14 to hang its boards on.
bool keeps_segment(const std::string& kind, int step) {
  if (kind == "bridge") return step <= 4 || step >= 14;
  if (kind == "jump") return step <= 7 || step >= 16;
  return true;
}

// Records the piece's horizontal extent in its parent's coordinates, so position, size, scale,
// rotation and anchor must be final before the call. Front pieces widen a separate pair of limits
// because their layer has its own transform.
void Hill::keep_scenery(const d::NodePtr& n, bool front) {
  const auto bounds = n->bounds_under(n->local_transform());
  scenery.push_back({n, bounds.x_min, bounds.x_max, front});
  double& l = front ? front_left : hill_left;
  double& r = front ? front_right : hill_right;
  l = std::min(l, bounds.x_min);
  r = std::max(r, bounds.x_max);
  // Forgets the last shown state, so the next visibility pass also reaches the piece just added.
  scenery_shown = -1;
}

// The extent is taken once, with the picture already inserted. Bobbing changes y alone, so the
// horizontal limits stay right.
void Hill::keep_pickup(const PickupPtr& p) {
  const auto bounds = p->bounds_under(p->local_transform());
  pickups.push_back({p, bounds.x_min, bounds.x_max});
}

// Joints are removed before the base class tears the hill down, and those already gone are
// skipped. The first test makes a second call harmless to the lists and joints.
void Hill::destroy() {
  if (destroyed()) return;
  scenery.clear();
  pickups.clear();
  for (auto& j : joints)
    if (j && !j->removed()) rt().single<ph::World>().remove_joint(j);
  joints.clear();
  LibObject::destroy();
}

// ---- the hill ----

HillPtr MinigameMotoRacer::create_hill(int index, std::optional<int> hill_height) {
  const Tables& tb = *t;
  const auto b = minigame_scene::view_bounds(false);
  auto& w = world();
  auto hill = std::make_shared<Hill>();
  hill->index = index;
  hill->name = "hill_" + std::to_string(index);
  // Planning comes first, as the shape, the segments and the items below depend on it. It also
  // advances the counters in road.
  hill->plan = plan_hill(tb, index, road, rnd);
  hill->hill_type = hill->plan.kind;
  const std::string kind = hill->hill_type;
  const Tier& T = tier_for(tb, index);
  auto front = layers["hills_front"];
  // The ground reaches down to the lowest edge a view of any shape shows, so that a hill looks
  // the same whatever shape the window has or takes.
  double B = b.bottom;
  if (const auto& o = globals().overlay; o.loaded) B = std::max(B, o.area.y0 + o.area.height);
  // This is 240 for each hill, the height at which one hill ends and the next begins.
  const double y0 = 320 - 320 / 4.0;

  double a = 0, k = 1;
  if (kind == "normal") {
    // A given height is used as it stands, and on normal hills only. Otherwise the tier's height
    // is an upper bound: with 60 the draw gives an amplitude from 0 to 59.
    a = hill_height ? *hill_height : T.hill_height - rnd(1, T.hill_height);
    k = 0.5 + rt().random()() * 0.7;
  } else if (kind == "jump") {
    a = double(rnd(10, 40));
    // Low jumps are squeezed and high ones drawn out, which keeps the slopes in check: amplitude
    // 15 gets a stretch of 1.5 to 2.5, amplitude 35 one of 0.5 to 1.
    if (a < 20) k = rnd(15, 25) / 10.0;
    else if (a < 30) k = rnd(75, 175) / 100.0;
    else k = rnd(5, 10) / 10.0;
  } else {
    // Bridges and special hills keep amplitude 0, so their road is flat and just the length
    // varies.
    k = tb.flat_stretches[std::size_t(rnd(1, (long long)tb.flat_stretches.size()) - 1)];
  }
  hill->amplitude = a;
  hill->stretch = k;
  hill->x0 = road.cursor;
  // Front pieces are children of the shared front layer and not of the hill, yet the hill lists
  // them in its items. The parent test avoids a second insert, as the pick-up makers have already
  // put their piece in the layer.
  auto put_front = [&](const d::NodePtr& n, const std::string& key) {
    n->name = key;  // coin_N, gas_N: found by name in a scripted run
    if (n->parent() != front.get()) front->insert(n);
    hill->items[key] = n;
  };
  // These pieces are children of the hill itself, and so lie in the hills layer, behind the front
  // one.
  auto put_hill = [&](const d::NodePtr& n, const std::string& key) {
    hill->insert(n);
    hill->items[key] = n;
  };

  const double L = tb.road_stretch.count(kind) ? tb.road_stretch.at(kind) : 1.5;
  const double blend_top = B - tb.blend_height;
  int stars_left = hill->plan.star_count, order = 0;
  for (int j = 1; j <= 18; ++j) {
    const int deg = int(tb.angle_step) * j;
    if (!keeps_segment(kind, j)) continue;
    const Point p = surface(hill->x0, y0, a, k, deg - tb.angle_step), q = surface(hill->x0, y0, a, k, deg);
    const std::string key = std::to_string(deg);
    // The segment body: a slab under the surface, placed at the start point's height.
    auto rect = std::make_shared<d::Rect>(1, 1);
    rect->name = "rect_" + key;
    rect->x = (p.x + q.x) / 2;
    rect->y = p.y;
    rect->is_visible = false;
    set_type(*rect, "floor");
    const double mid_y = (p.y + q.y) / 2;
    // The slab's own y is the height of its start point, not of the road above its middle. On a
    // slope, things that stand at the middle need this value; mid_of below reads it.
    if (kind == "normal") rect->props["mid_y"] = mid_y;
    put_hill(rect, rect->name);
    const double rx = rect->x, ry = rect->y;
    // The corners are relative to the body's position, hence the subtraction of rx and ry. The
    // upper edge runs from p to q exactly, so the physical road follows the same points as the
    // drawn one.
    w.add_body(rect, static_def(),
               {ph::FixtureDef::polygon({q.x - rx, q.y + tb.slab_depth - ry, p.x - rx, p.y + tb.slab_depth - ry, p.x - rx,
                                         p.y - ry, q.x - rx, q.y - ry})
                    .with(1, 0.5, 0)});
    // The ground fill, its colour running into the lower one over the last units above the edge.
    const double o = tb.fill_overlap;
    // The bottom corners reach o beyond the segment on either side, so neighbouring fills overlap
    // and no seam shows between them.
    auto poly = std::make_shared<d::Polygon>(std::vector<double>{p.x, p.y, q.x, q.y, q.x + o, B, p.x - o, B});
    poly->name = "poly_" + key;
    const double top = std::min(p.y, q.y);
    // The middle of the outline's bounding box, overlap included, which puts the shape back where
    // its points were computed.
    poly->x = (p.x - o + q.x + o) / 2;
    poly->y = (top + B) / 2;
    // How far the segment's top already lies inside the blend zone. With B 320 and blend_height
    // 100 the zone starts at 220: a top at 200 gives 0, the plain upper colour, and a top at 245
    // gives 0.25, so the gradient starts a quarter of the way to the lower one.
    const double f = std::clamp((top - blend_top) / tb.blend_height, 0.0, 1.0);
    auto mix = [&](int i) { return float(tb.ground_top[i] + (tb.ground_bottom[i] - tb.ground_top[i]) * f); };
    poly->gradient = d::Gradient{{mix(0), mix(1), mix(2), 1},
                                 {float(tb.ground_bottom[0]), float(tb.ground_bottom[1]), float(tb.ground_bottom[2]), 1},
                                 90};
    put_hill(poly, poly->name);
    hill->keep_scenery(poly, false);
    // The road strip, longer than its segment so the strips hide the joints.
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    auto strip = image(game_image("road.png"), len * L, tb.road_height, "top_" + key, (p.x + q.x) / 2, mid_y + 3);
    // The strip is turned to the slope of its segment; a flat one gives 0.
    strip->rotation = std::atan2(q.y - p.y, q.x - p.x) * 180 / kPi;
    put_hill(strip, strip->name);
    hill->keep_scenery(strip, false);
    if (j == 1) hill->span_left = p.x;
    if (j == 18) hill->span_right = q.x;

    // Stars every 40 degrees from the first above the start step, else the gas can.
    if (kind == "normal") {
      // With star_start 2 and a count of 3, stars fall on 80, 120 and 160 degrees. stars_left ends
      // the row, and order numbers the stars from 1 so that they can start one after another.
      if (hill->plan.star_count > 0 && deg > 20 * hill->plan.star_start && stars_left > 0 && deg % 40 == 0) {
        ++order;
        --stars_left;
        auto star = add_coin(*hill, order, rx, mid_y - tb.star_lift);
        put_front(star, "coin_" + key);
        ++hill->stars_placed;
      } else if (hill->plan.gas_step > 0 && deg == 20 * hill->plan.gas_step) {
        auto gas = add_gas_tank(*hill, hill->stars_placed, rx, mid_y - tb.gas_lift);
        put_front(gas, "gas_" + key);
        hill->has_gas = true;
      }
    }
  }
  // The next hill starts exactly where this one ends. Hills must therefore be created in road
  // order, one after another.
  road.cursor = surface(hill->x0, y0, a, k, 360).x;

  // The lookup creates an empty entry for an unknown key, so ask just for segments this hill has:
  // normal and special hills keep all 18, a bridge has 80 and 280.
  auto body_of = [&](int deg) { return hill->items["rect_" + std::to_string(deg)]; };
  auto mid_of = [&](int deg) {
    auto n = body_of(deg);
    return n->props.value("mid_y", n->y);
  };
  if (kind == "normal") {
    if (chance_over(T.rock1_poss)) {
      const int q1 = int(rnd(2, 17));
      add_rock(*hill, "rock_" + std::to_string(20 * q1), body_of(20 * q1)->x, mid_of(20 * q1));
      // A second rock is tried only when the first was placed, and it is dropped if it draws the
      // same segment. This keeps two rocks from sharing a spot and a key.
      if (chance_over(T.rock2_poss)) {
        const int q2 = int(rnd(2, 17));
        if (q2 != q1) add_rock(*hill, "rock_" + std::to_string(20 * q2), body_of(20 * q2)->x, mid_of(20 * q2));
      }
    }
    if (chance_over(9)) {
      auto body = body_of(20 * int(rnd(3, 14)));
      put_front(add_hay_pile(*hill, body->x, body->y, tb.hay_lift_normal), "hay_pile");
    }
    add_front_elements(*hill, body_of(60)->x, body_of(320)->x);
    if (chance_over(5)) {
      auto body = body_of(20 * int(rnd(3, 14)));
      add_back_tree(*hill, body->x, body->y);
    }
  } else if (kind == "bridge") {
    // The last strip before the gap and the first one after it. The banks are set from their inner
    // ends, so the river fits whatever width the stretch gives the gap.
    auto t4 = hill->items["top_80"], t14 = hill->items["top_280"];
    const double ly = t4->y + tb.bank_y;
    auto left = image(game_image(tb.river_left.image), tb.river_left.width, tb.river_left.height, "river_l",
                      t4->x + t4->width() / 2 + tb.left_bank_x, ly);
    auto right = image(game_image(tb.river_right.image), tb.river_right.width, tb.river_right.height, "river_r",
                       t14->x - t14->width() / 2 + tb.right_bank_x, ly);
    // Fills the space between the two banks. The lower bound keeps the width positive when the
    // banks come close together.
    auto water = image(game_image(tb.river_water.image), std::max(1.0, right->x - left->x - tb.water_narrower),
                       tb.river_water.height, "river_c", (left->x + right->x) / 2 + tb.water_x, ly);
    put_hill(water, "river_c");
    put_front(left, "river_l");
    put_front(right, "river_r");
    put_front(image(game_image(tb.river_rocks_left.image), tb.river_rocks_left.width, tb.river_rocks_left.height,
                    "river_rocks_l", left->x + tb.rocks_left_x, left->y + tb.rocks_left_y),
              "river_rocks_l");
    put_front(image(game_image(tb.river_rocks_right.image), tb.river_rocks_right.width, tb.river_rocks_right.height,
                    "river_rocks_r", right->x + tb.rocks_right_x, right->y + tb.rocks_right_y),
              "river_rocks_r");
    const Picture& reed = tb.reeds[std::size_t(rnd(1, (long long)tb.reeds.size()) - 1)];
    auto sedge = image(outside(reed.image), reed.width, reed.height, "sedge", right->x + tb.reed_x, right->y + tb.reed_y);
    if (rnd(1, 2) == 1) sedge->x_scale = -1;
    put_front(sedge, "sedge");
    // The boards hang as a chain from segment body 4 to segment body 14.
    auto r4 = body_of(80), r14 = body_of(280);
    // At stretch 1 the two segment bodies are 200 apart and get 12 boards, with centres 15 to 180
    // units from the left body.
    const int n = bridge_boards(k);
    ph::BodyPtr previous = w.body_of(r4.get());
    ph::BodyDef def;
    def.angular_damping = tb.board_angular_damping;
    def.linear_damping = tb.board_linear_damping;
    for (int i = 1; i <= n; ++i) {
      auto board = image(game_image(tb.board.image), tb.board.width, tb.board.height, "bridge_part_" + std::to_string(i),
                         r4->x + 15 + 15 * (i - 1), r4->y + tb.board_y);
      set_type(*board, "bridge");
      put_front(board, board->name);
      // The boards move freely under the damping above; the chain is held up by the two static
      // segment bodies at its ends.
      auto body = w.add_body(board, def, {ph::FixtureDef{}.with(tb.board_density, tb.board_friction, tb.board_bounce)});
      // Each joint sits at the new board's own centre and ties it to the one before, or to the
      // left segment body for the first board. The joints are kept on the hill because its destroy
      // removes them.
      if (body && previous) hill->joints.push_back(w.new_revolute(previous, body, board->x, board->y));
      // The last board is also tied to the right segment body, which closes the chain.
      if (body && i == n)
        if (auto end = w.body_of(r14.get())) hill->joints.push_back(w.new_revolute(body, end, board->x + 1, board->y));
      previous = body;
    }
  } else if (kind == "special") {
    // Even odds between a seesaw log on a stone and a hay rack, so one special hill never holds
    // both.
    if (rnd(1, 2) > 1) {
      auto at = body_of(140);
      auto stone = image(game_image(tb.swing_rock.image), tb.swing_rock.width, tb.swing_rock.height, "swing_rock", at->x,
                         at->y - tb.swing_rock_lift);
      put_hill(stone, "swing_rock");
      auto stone_body = w.add_body(stone, static_def(),
                                   {ph::FixtureDef::circle(tb.swing_radius)
                                        .with(tb.swing_rock_density, tb.swing_rock_friction, tb.swing_rock_bounce)});
      auto log = image(game_image(tb.swing_log.image), tb.swing_log.width, tb.swing_log.height, "swing_log", stone->x,
                       stone->y - tb.swing_log_lift);
      log->rotation = tb.swing_log_rotation;
      set_type(*log, "swing");
      put_hill(log, "swing_log");
      auto log_body = w.add_body(log, ph::BodyDef{},
                                 {ph::FixtureDef::polygon(tb.swing_polygon)
                                      .with(tb.swing_log_density, tb.swing_log_friction, tb.swing_log_bounce)});
      // The log is pinned at its own centre to the static stone, so it can tilt but not slide off.
      if (stone_body && log_body) hill->joints.push_back(w.new_revolute(stone_body, log_body, log->x, log->y));
    } else {
      if (chance_over(3)) {
        auto body = body_of(20 * int(rnd(3, 14)));
        put_front(add_hay_pile(*hill, body->x, body->y, tb.hay_lift_special), "hay_pile");
      }
      // Steps 5 to 8 put the rack between 100 and 160 degrees, in the first half of the flat.
      auto body = body_of(20 * int(rnd(5, 8)));
      add_hay_rack(*hill, body->x, body->y);
    }
    add_front_elements(*hill, body_of(60)->x, body_of(320)->x);
    if (chance_over(5)) {
      auto body = body_of(20 * int(rnd(3, 14)));
      add_back_tree(*hill, body->x, body->y);
    }
  }
  return hill;
}

// The star comes back already in the front layer, with its timer and sensor body set; create_hill
// then just names and lists it.
PickupPtr MinigameMotoRacer::add_coin(Hill& hill, int order, double x, double y) {
  const Tables& tb = *t;
  auto p = std::make_shared<Pickup>();
  p->kind = "coin";
  p->order = order;
  p->x = x;
  p->y = p->rest_y = y;
  auto sheet = d::ImageSheet::make(tb.star_sheet, sprite_sheets_def::getStarSpriteSheetData());
  auto sprite = std::make_shared<d::Sprite>(
      sheet, nlohmann::json{{"name", "star"}, {"start", 1}, {"count", int(tb.star_frames)}, {"time", tb.star_time}, {"loopCount", 0}});
  sprite->name = "star_sprite";
  sprite->set_sequence("star");
  p->insert(sprite);
  p->items["sprite"] = sprite;
  p->x_scale = p->y_scale = tb.star_scale;
  const double hw = sprite->width() / 2, hh = sprite->height() / 2;  // the frame's size, as the sheet gives it
  std::weak_ptr<Pickup> wp = p;
  std::weak_ptr<MinigameMotoRacer> self = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
  // Stars start in a wave: with a star_delay of 100, star 1 begins to spin and bob after 100 ms
  // and star 3 after 300.
  const double delay = order * tb.star_delay;
  // Comes after the sprite and the scale are set, since both go into the recorded extent.
  hill.keep_pickup(p);
  after(*p, "start", delay, [wp, self] {
    auto piece = wp.lock();
    auto game = self.lock();
    if (!piece || !game) return;
    if (auto s = std::dynamic_pointer_cast<d::Sprite>(piece->items["sprite"])) s->play();
    bob(piece, game->t->bob_up, game->t->bob_down, game->t->bob_time);
  });
  p->props["start_delay"] = delay;
  layers["hills_front"]->insert(p);
  // A sensor reports contact but does not push back, so the bike rides through the star.
  p->body = world().add_body(p, static_def(), {ph::FixtureDef::box(hw, hh).with(1, 0.1, 0).sensor()});
  if (p->body)
    p->body->collision = [wp, self](const ph::CollisionEvent& e) {
      auto piece = wp.lock();
      auto game = self.lock();
      // Only the first contact that begins counts. Later ones, from another wheel or body, stop at
      // taken, so a star scores once.
      if (!piece || !game || game->destroyed() || e.phase != ph::Phase::began || piece->taken) return;
      piece->taken = true;
      piece->is_visible = false;
      double sx = 0, sy = 0;
      // The layer scrolls, so the star's own x and y say nothing about the screen; the score is
      // given the converted point.
      piece->local_to_content(0, 0, sx, sy);
      game->increase_score(sx, sy);
      game->sound("star");
    };
  return p;
}

// A pick-up reacts to the first body that begins touching it while it shows, then hides.
void MinigameMotoRacer::on_take(const PickupPtr& p, std::function<void(MinigameMotoRacer&, Pickup&)> taken) {
  if (!p->body) return;
  std::weak_ptr<Pickup> wp = p;
  std::weak_ptr<MinigameMotoRacer> self = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
  p->body->collision = [wp, self, taken = std::move(taken)](const ph::CollisionEvent& e) {
    auto piece = wp.lock();
    auto game = self.lock();
    if (!piece || !game || game->destroyed() || e.phase != ph::Phase::began || piece->taken) return;
    // The piece is hidden, not destroyed, inside the physics callback. The flag also keeps the
    // visibility pass from showing it again while its hill lives on.
    piece->taken = true;
    piece->is_visible = false;
    taken(*game, *piece);
  };
}

PickupPtr MinigameMotoRacer::add_gas_tank(Hill& hill, int order, double x, double y) {
  const Tables& tb = *t;
  auto p = std::make_shared<Pickup>();
  p->kind = "gas";
  p->order = order;
  p->x = x;
  p->y = p->rest_y = y;
  p->insert(image(game_image(tb.gas.image), tb.gas.width, tb.gas.height, "gass", 0, 0));
  layers["hills_front"]->insert(p);
  hill.keep_pickup(p);
  std::weak_ptr<Pickup> wp = p;
  // The bob values are copied into the callback, so it needs no pointer to the game.
  after(*p, "start", order * tb.gas_delay, [wp, up = tb.bob_up, down = tb.bob_down, ms = tb.bob_time] {
    if (auto piece = wp.lock()) bob(piece, up, down, ms);
  });
  p->body = world().add_body(p, static_def(),
                             {ph::FixtureDef::box(tb.gas.width / 2, tb.gas.height / 2).with(1, 0.1, 0).sensor()});
  // Runs once per can, as on_take lets the first contact through and no other.
  on_take(p, [](MinigameMotoRacer& g, Pickup&) {
    g.increase_gas();
    if (g.car) g.car->lights_blink();
    g.sound("refill");
    ++g.gas_cans;
  });
  return p;
}

PickupPtr MinigameMotoRacer::add_hay_pile(Hill& hill, double x, double y, double lift) {
  const Tables& tb = *t;
  auto p = std::make_shared<Pickup>();
  p->kind = "hay_pile";
  p->name = "hay_pile";
  p->x = x;
  p->y = p->rest_y = y - lift;
  p->insert(image(game_image(tb.hay_pile.image), tb.hay_pile.width, tb.hay_pile.height, "pile_of_hay", 0, 0));
  layers["hills_front"]->insert(p);
  hill.keep_pickup(p);
  // Hay has no bob and no timer; its sensor is a circle, and riding through it gives sound and
  // particles but no score.
  p->body = world().add_body(p, static_def(), {ph::FixtureDef::circle(tb.hay_radius).with(1, 0, 0).sensor()});
  on_take(p, [](MinigameMotoRacer& g, Pickup& piece) {
    g.sound("hay");
    auto& kit = engine::particles::Kit::global(rt());
    for (const char* k : {"hay", "hay_dust"}) {
      const ParticleRow& row = g.t->particles.at(k);
      kit.set_position(row.emitter, piece.x, piece.y);
      kit.start(row.emitter);
    }
  });
  return p;
}

void MinigameMotoRacer::add_hay_rack(Hill& hill, double x, double y) {
  const Tables& tb = *t;
  auto back = image(game_image(tb.rack_back.image), tb.rack_back.width, tb.rack_back.height, "hay_rack_back", x, y - tb.rack_lift);
  // The back goes to the bottom of the hill, while the front and the chicken go to the front
  // layer. The car lies between them in the hills layer, so it passes through the rack.
  hill.insert(0, back);
  hill.items["hay_rack_back"] = back;
  auto front = image(game_image(tb.rack_front), tb.rack_back.width, tb.rack_back.height, "hay_rack", x,
                     y - tb.rack_lift + tb.rack_front_lift);
  set_type(*front, "hay_rack");
  layers["hills_front"]->insert(front);
  hill.items["hay_rack"] = front;
  auto chicken = image(game_image(tb.rack_chicken.image), tb.rack_chicken.width, tb.rack_chicken.height, "hay_rack_chicken",
                       back->x + tb.chicken_x, back->y + tb.chicken_y);
  layers["hills_front"]->insert(chicken);
  hill.items["hay_rack_chicken"] = chicken;
  // Unlike the pick-ups this fixture is no sensor, so the roof is solid.
  auto body = world().add_body(front, static_def(),
                               {ph::FixtureDef::polygon(tb.rack_roof).with(tb.rack_density, tb.rack_friction, tb.rack_bounce)});
  if (!body) return;
  std::weak_ptr<Hill> wh = std::static_pointer_cast<Hill>(hill.shared_from_this());
  std::weak_ptr<MinigameMotoRacer> self = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
  body->collision = [wh, self](const ph::CollisionEvent& e) {
    auto h = wh.lock();
    auto game = self.lock();
    // The running timer serves as a lock on the sound: contacts within rack_sound_gap of the last
    // one played are ignored. The timer's own function is empty because its presence on the hill
    // is what counts.
    if (!h || !game || game->destroyed() || e.phase != ph::Phase::began || running(*h, "hay_rack")) return;
    game->sound("hay_rack");
    after(*h, "hay_rack", game->t->rack_sound_gap, [] {});
  };
}

void MinigameMotoRacer::add_rock(Hill& hill, const std::string& key, double x, double y) {
  const Tables& tb = *t;
  // One factor scales both picture and outline, so the solid shape matches what is seen. A draw of
  // 8 gives 0.8.
  const double s = rnd(tb.rock_scale_from, tb.rock_scale_to) / 10.0;
  const Obstacle& o = tb.obstacles[std::size_t(rnd(1, (long long)tb.obstacles.size()) - 1)];
  auto rock = image(game_image(o.image), o.width * s, o.height * s, key, x, y);
  // Rocks carry the same type as the bridge boards, so code that tells bodies apart by type treats
  // the two alike.
  set_type(*rock, "bridge");
  hill.insert(rock);
  hill.items[key] = rock;
  hill.keep_scenery(rock, false);
  ++hill.rocks_placed;
  world().add_body(rock, static_def(),
                   {ph::FixtureDef::polygon(scaled(o.polygon, s)).with(tb.rock_density, tb.rock_friction, tb.rock_bounce)});
}

void MinigameMotoRacer::add_front_elements(Hill& hill, double x_from, double x_to) {
  const Tables& tb = *t;
  auto front = layers["hills_front"];
  int made = 0;
  auto lay = [&](const BushSet& set, bool small) {
    std::vector<double> ys;
    for (long long i = 0, n = rnd(set.count_from, set.count_to); i < n; ++i) ys.push_back(double(rnd((long long)set.y_from, (long long)set.y_to)));
    // Sorted from top to bottom: a bush lower on the screen is inserted later and drawn over those
    // behind it.
    std::sort(ys.begin(), ys.end());
    for (double y : ys) {
      // Two small bushes in ten become mushrooms, each drawn separately. Count and height still
      // come from the bush set.
      const BushSet& from = small && chance_over(8) ? tb.mushrooms : set;
      const Picture& look = from.images[std::size_t(rnd(1, (long long)from.images.size()) - 1)];
      const std::string file = outside(look.image);
      const double x = double(rnd((long long)std::min(x_from, x_to), (long long)std::max(x_from, x_to)));
      // The counter runs on through both calls of lay, so keys stay unique within the hill.
      const std::string key = "bush_" + std::to_string(++made);
      auto shadow = image(outside(from.shadow.image), look.width, from.shadow.height, key + "_shadow", x, y);
      auto bush = image(file, look.width, look.height, key, x, y);
      // The picture stands on y with its bottom edge. This must precede keep_scenery, which
      // measures the final bounds.
      bush->anchor_y = 1;
      if (rnd(1, 2) == 1) bush->x_scale = -1;
      front->insert(shadow);
      front->insert(bush);
      hill.items[shadow->name] = shadow;
      hill.items[bush->name] = bush;
      hill.keep_scenery(shadow, true);
      hill.keep_scenery(bush, true);
    }
  };
  // The small bushes are laid first, so the big ones are drawn over them.
  lay(tb.small_bushes, true);
  lay(tb.big_bushes, false);
}

void MinigameMotoRacer::add_back_tree(Hill& hill, double x, double y) {
  const Tables& tb = *t;
  const Picture& look = tb.trees[std::size_t(rnd(1, (long long)tb.trees.size()) - 1)];
  auto tree = image(outside(look.image), look.width, look.height, "tree", x, y + 5);
  tree->anchor_y = 1;
  const double sy = rnd(80, 100) / 100.0;
  tree->y_scale = sy;
  // A negative scale mirrors the tree, while the size stays the same in both directions.
  tree->x_scale = rnd(1, 2) == 1 ? -sy : sy;
  // Inserted at the bottom of the hill, so the ground and the road cover the foot of the trunk.
  hill.insert(0, tree);
  hill.items["tree"] = tree;
  hill.keep_scenery(tree, false);
}

// ---- the background ----

d::NodePtr MinigameMotoRacer::create_bg_item(const std::string& name, const std::string& kind) {
  const Tables& tb = *t;
  auto item = std::make_shared<BgItem>();
  item->name = name;
  item->kind = kind;
  item->speed = tb.bg_speeds.at(kind);
  if (rnd(1, 2) == 1) item->x_scale = -1;
  if (kind == "land") {
    const LandStrip& strip = tb.lands[std::size_t(rnd(1, (long long)tb.lands.size()) - 1)];
    auto land = image(outside(strip.image), strip.width, strip.height, "land", 0, 0);
    land->anchor_y = 1;
    item->insert(land);
    item->item_width = strip.width;
    std::vector<bool> used(strip.trees.size(), false);
    for (long long i = 0, n = rnd(0, 5); i < n; ++i) {
      const std::size_t at = std::size_t(rnd(1, (long long)strip.trees.size()) - 1);
      // A spot drawn twice is skipped and not drawn again, so a strip gets up to five trees and
      // often fewer than n.
      if (used[at]) continue;
      used[at] = true;
      const Picture& look = tb.land_trees[std::size_t(rnd(1, (long long)tb.land_trees.size()) - 1)];
      const double t1 = rnd(80, 100) / 100.0, t2 = rnd(80, 100) / 100.0;
      // The tree's size comes from two draws: with t1 0.9 and t2 0.8 it shows at 0.72 of the
      // picture's size. The spot's height is negated because it is counted upwards from the
      // strip's bottom edge.
      auto tree = image(outside(look.image), look.width * t1, look.height * t1, "land_tree_" + std::to_string(i + 1),
                        strip.trees[at].first, -strip.trees[at].second);
      tree->anchor_y = 1;
      tree->x_scale = rnd(1, 2) == 1 ? -t2 : t2;
      tree->y_scale = t2;
      item->insert(tree);
    }
  } else {
    const auto& list = kind == "hill" ? tb.bg_hills : tb.mountains;
    const Picture& look = list[std::size_t(rnd(1, (long long)list.size()) - 1)];
    auto far = image(outside(look.image), look.width * tb.far_scale, look.height * tb.far_scale, kind, 0, 0);
    far->anchor_y = 1;
    item->insert(far);
    item->item_width = look.width * tb.far_scale;
  }
  // Measured before the caller moves the item, so left and right are offsets from its x and stay
  // valid as it slides. Trees that stand out past the strip are included, which item_width leaves
  // out.
  const auto reach = item->bounds_under(item->local_transform());  // its x is still 0
  item->left = reach.x_min;
  item->right = reach.x_max;
  items[name] = item;
  bg_items_.push_back(item);
  // Scrolling looks at the newest strip and the newest hill to tell when the next is due.
  // Mountains are not tracked, as they come along with hills.
  if (kind == "land") newest_land_ = item;
  else if (kind == "hill") newest_hill_ = item;
  return item;
}

// The order of inserts sets the depth: hills and then mountains go in at 0, so from back to front
// the parallax layer holds mountains, hills, mist, gradient band and land.
void MinigameMotoRacer::build_background() {
  const Tables& tb = *t;
  const auto b = minigame_scene::view_bounds(false);
  auto back = layers["back"], par = layers["paralax_layer"];
  auto sky = image(game_image(tb.sky.image), b.W, tb.sky.height, "sky_bg", b.cx, b.cy);
  back->insert(sky);
  items["sky_bg"] = sky;
  auto mist = image(game_image(tb.mist.image), b.W, tb.mist.height, "sky_mist", b.cx, b.cy);
  par->insert(mist);
  items["sky_mist"] = mist;
  auto band = image(game_image(tb.band.image), b.W, tb.band.height, "bg_gradient", b.cx, b.cy + tb.band_y);
  par->insert(band);
  items["bg_gradient"] = band;
  land_position_y = b.cy + tb.land_y;
  auto sun = image(tb.sun.image, tb.sun.width, tb.sun.height, "sun", b.cx + tb.sun_x, b.cy + tb.sun_y);
  back->insert(sun);
  items["sun"] = sun;

  auto land = create_bg_item("bg_land_1", "land");
  land->x = b.cx;
  land->y = land_position_y;
  par->insert(land);
  auto hill = create_bg_item("bg_hill_1", "hill");
  hill->x = b.cx;
  hill->y = land_position_y;
  par->insert(0, hill);
  auto mountain = create_bg_item("bg_mountains_1", "mountains");
  mountain->x = b.cx;
  mountain->y = land_position_y;
  par->insert(0, mountain);
  // Matches the _1 names above, so the next items are numbered from 2.
  bg_lands_count = bg_hills_count = 1;
}

void MinigameMotoRacer::add_hill(const HillPtr& hill) {
  auto layer = layers["hills"];
  // A new hill goes beneath the older ones, and the car is then raised above them again.
  layer->insert(0, hill);
  items[hill->name] = hill;
  hill_list[hill->index] = hill;
  // The last segment's body marks the hill's right end. Scrolling skips a hill without it, so that
  // hill would be neither recycled nor followed by a new one.
  if (auto it = hill->items.find("rect_360"); it != hill->items.end()) hill->end = it->second;
  if (car) layer->to_front(car.get());
}

void MinigameMotoRacer::lay_first_hills() {
  // Hills are laid from -480 until the road reaches 960; with each stretch at 1 a hill is 360 long
  // and four are enough. A normal hill n gets amplitude n - 1, so the ride starts on nearly flat
  // ground.
  road.cursor = -480;
  hills_count = 0;
  while (road.cursor < 2 * 480.0) {
    ++hills_count;
    add_hill(create_hill(hills_count, hills_count - 1));
  }
}

void MinigameMotoRacer::scroll(double dx) {
  const Tables& tb = *t;
  // What comes in at the right and goes at the left is decided over the widest view the game
  // shows, so that the ride is the same in a window of any shape and goes on alike when the
  // window takes another.
  auto b = minigame_scene::view_bounds(false);
  if (const auto& o = globals().overlay; o.loaded) b.left = o.area.x0, b.right = o.area.x0 + o.area.width;
  d::Group* hl = hills_layer_.get();
  d::Group* front = front_layer_.get();
  d::Group* par = paralax_layer_.get();
  if (!hl || !front || !par) return;
  // Both layers move by the same amount; otherwise stars and bushes would slide off the hills they
  // stand on.
  hl->x -= dx;
  front->x -= dx;
  std::vector<int> gone;
  bool grow = false;
  for (auto& [index, hill] : hill_list) {
    const auto& end = hill->end;
    if (!end) continue;
    const double x360 = hl->x + end->x;
    // Old hills are only noted here, as erasing from the map would break the loop that walks it.
    if (x360 < b.left - tb.old_hill_margin) gone.push_back(index);
    else if (index == hills_count && x360 < b.right + tb.new_hill_margin) grow = true;
  }
  for (int index : gone) {
    // A copy of the pointer, which keeps the hill alive between leaving the two maps and being
    // destroyed.
    auto hill = hill_list[index];
    hill_list.erase(index);
    items.erase(hill->name);
    hill->destroy();
  }
  if (grow) {
    ++hills_count;
    add_hill(create_hill(hills_count));
  }
  // When the bike stands or rolls back, the background stays where it is and nothing is recycled.
  // Visibility is still refreshed, because the road layers may have moved.
  if (dx <= 0) {
    show_scenery_on_screen();
    return;
  }

  // Slides every background item; those past the left edge go.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bg_items_.size(); ++i) {
    // A copy, so the item outlives destroy_item. Survivors are moved down to kept, which never
    // passes i, so the list is compacted in place and keeps its order.
    auto item = bg_items_[i];
    item->x -= dx * item->speed;
    // x is the item's middle, so it goes once its right edge is a quarter of its width past the
    // view: at width 400 and left edge 0, when x drops below -300. The spare quarter leaves room
    // for trees that overhang.
    if (item->x + 0.75 * item->item_width < b.left) {
      // Without this the pointer would keep a destroyed strip as the newest; empty, it makes the
      // code below lay a fresh one.
      if (item == newest_land_) newest_land_.reset();
      if (item == newest_hill_) newest_hill_.reset();
      destroy_item(item->name);
      continue;
    }
    bg_items_[kept++] = item;
  }
  bg_items_.resize(kept);
  auto land = newest_land_;
  if (!land || land->x + land->item_width / 2 < b.right) {
    ++bg_lands_count;
    auto n = std::static_pointer_cast<BgItem>(create_bg_item("bg_land_" + std::to_string(bg_lands_count), "land"));
    // The new strip's left edge lies exactly on the view's right edge, so it slides in from
    // outside.
    n->x = b.right + n->item_width / 2;
    n->y = land_position_y;
    par->insert(n);
  }
  auto hill = newest_hill_;
  if (!hill || hill->x + hill->item_width / 2 < b.right) {
    ++bg_hills_count;
    auto n = std::static_pointer_cast<BgItem>(create_bg_item("bg_hill_" + std::to_string(bg_hills_count), "hill"));
    n->x = b.right + n->item_width / 2 + rnd(0, 100);
    n->y = land_position_y;
    par->insert(0, n);
    // Eight new hills in ten bring a mountain, set between the hill's left edge and a quarter of
    // its width right of the middle. With one mountain at most per hill, the hill's number is
    // enough for a unique name.
    if (chance_over(2)) {
      auto m = std::static_pointer_cast<BgItem>(create_bg_item("bg_mountains_" + std::to_string(bg_hills_count), "mountains"));
      m->x = n->x + rnd((long long)(-n->item_width / 2), (long long)(n->item_width / 4));
      m->y = land_position_y;
      par->insert(0, m);
    }
  }
  show_scenery_on_screen();
}

void MinigameMotoRacer::show_scenery_on_screen() {
  // A little beyond the screen's edges, for the pixels a filtered edge reaches.
  constexpr double kMargin = 2;
  const auto b = minigame_scene::view_bounds(false);
  const double lo = b.left - kMargin, hi = b.right + kMargin;
  // Where a stretch from l to r of a layer lies across the screen: 1 wholly on it, 0 wholly off,
  // -1 across an edge. A turned layer (a transition) shows everything.
  auto place = [lo, hi](const d::Affine& t, double l, double r) {
    if (t.b != 0 || t.c != 0) return 1;
    const double x0 = t.a * l + t.tx, x1 = t.a * r + t.tx;
    // A mirrored layer swaps the two ends, so they are ordered before the comparison.
    const double from = std::min(x0, x1), to = std::max(x0, x1);
    if (to < lo || from > hi) return 0;
    return from >= lo && to <= hi ? 1 : -1;
  };
  const d::Affine in_front = front_layer_ ? front_layer_->content_transform() : d::Affine{};
  for (auto& [index, hill] : hill_list) {
    const d::Affine in_hill = hill->content_transform();
    // Pick-ups are tested one by one on each call, and a taken one stays hidden wherever it is.
    for (const Hill::Held& h : hill->pickups) h.pickup->is_visible = !h.pickup->taken && place(in_front, h.left, h.right) != 0;
    // A hill wholly on or wholly off the screen shows or hides all its scenery at once, and
    // only when that changes.
    const int in_layer = hill->hill_left <= hill->hill_right ? place(in_hill, hill->hill_left, hill->hill_right) : -2;
    const int in_front_layer = hill->front_left <= hill->front_right ? place(in_front, hill->front_left, hill->front_right) : -2;
    // One answer for both layers where they agree or where just one has scenery. If the hill part
    // is wholly on screen (1) but the front part is off (0), the answer is -1 and each piece is
    // tested by itself.
    int all = in_layer == -2 ? in_front_layer : in_layer;
    if (in_layer != -2 && in_front_layer != -2 && in_front_layer != in_layer) all = -1;
    if (all == -2) continue;  // no scenery
    // The mixed state -1 is never skipped, since its pieces cross the edge at different moments.
    if (all >= 0 && all == hill->scenery_shown) continue;
    for (const Hill::Piece& p : hill->scenery)
      p.node->is_visible = all >= 0 ? all == 1 : place(p.front ? in_front : in_hill, p.left, p.right) != 0;
    hill->scenery_shown = all;
  }
  const d::Affine in_par = paralax_layer_ ? paralax_layer_->content_transform() : d::Affine{};
  // left and right are offsets, so the item's current x is added to get its place in the layer.
  for (const auto& item : bg_items_) item->is_visible = place(in_par, item->x + item->left, item->x + item->right) != 0;
}

}  // namespace game::minigame_moto_racer
