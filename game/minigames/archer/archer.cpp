/*
 * Runs one session of a throwing game. A tap sends the front dart of the queue sideways at a
 * spinning target, and the physics contact it meets first decides between sticking and losing a
 * life. The can_throw and hits_accepted flags gate the cycle: a throw closes can_throw, and the
 * outcome reopens it or, with the queue empty, completes the level, whose timer starts the next
 * one. Level rows, radii and speeds come from a JSON table that is validated and then cached in
 * Tables. create() has to lay out the scene before the first level, since a level places its darts
 * by the target, the pet and the layers made there.
 */
#include "game/minigames/archer/archer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_archer {

namespace {
namespace ph = engine::physics;
using Json = nlohmann::json;

constexpr const char* kScene = "minigame_archer";
constexpr const char* kTable = "data/minigames/minigame_archer.json";
constexpr const char* kImages = "images/minigames/minigame_archer/";
constexpr int kFlights = 15;
constexpr double kPi = 3.14159265358979323846;

// Collision bits: flying darts, the target and its stuck darts, the hit circle.
constexpr std::uint16_t kFlying = 1, kWheel = 2, kSnap = 4;

engine::Random& rnd() { return rt().random(); }
// Scales one random draw onto the span from a to b: between(-5, 15) with a draw of 0.25 gives -5 +
// 20 * 0.25 = 0.
double between(double a, double b) { return a + (b - a) * rnd()(); }

constexpr minigame_scene::Kit mini{"MINIGAME ARCHER", kImages};

// Inserts at the end of the parent, so pieces put later are drawn over earlier ones. The returned
// pointer lets the caller adjust the anchor or rotation afterwards.
std::shared_ptr<engine::display::Image> put(engine::display::Group& parent, const std::string& file, double w, double h,
                                            double x, double y, const std::string& name = "") {
  auto img = std::make_shared<engine::display::Image>(file, w, h);
  img->name = name;
  img->x = x;
  img->y = y;
  parent.insert(img);
  return img;
}

bool has_number(const Json& r, const char* k) { return r.contains(k) && r[k].is_number(); }
}  // namespace

// Collects faults instead of stopping at the first, so one run names all it can find; just a
// document that is not an object ends the check early. An empty result means the document passed.
std::vector<std::string> validate(const Json& doc) {
  std::vector<std::string> faults;
  if (!doc.is_object()) return {"not an object"};
  // A missing key yields a null Json, which then fails the is_object or is_array test below rather
  // than throwing.
  const Json& k = doc.value("constants", Json());
  for (const char* n : {"centerRadius", "wheelRadius", "ballRadius", "snapRadius", "shootBallSpeed", "speedGain"})
    if (!k.is_object() || !has_number(k, n)) faults.push_back(std::string("constants: no number ") + n);
  const Json& levels = doc.value("levels", Json());
  if (!levels.is_array()) {
    faults.push_back("levels: not a list");
  } else {
    std::vector<int> rows;
    for (const auto& r : levels) {
      // The chained ok && keeps later reads behind earlier tests: a field is not indexed unless it
      // exists, and value() is not called on a row that is not an object, which would throw.
      bool ok = r.is_object();
      for (const char* n : {"row", "numLowerBalls", "numInitialBalls", "rotationSpeedHigh", "rotationSpeedLow", "changeRotationInterval"})
        ok = ok && has_number(r, n) && r[n].get<double>() >= 0;
      // A level ends when its pile runs out after a throw, so a row without a dart to throw could
      // not be finished. The count is read as an int, so 0.5 becomes 0 and is refused as well. The
      // interval must be above zero because it becomes the period of a repeating timer.
      ok = ok && r.value("numLowerBalls", 0) >= 1 && r.value("changeRotationInterval", 0.0) > 0;
      for (const char* n : {"changeSpeed", "directionChange"}) ok = ok && r.contains(n) && r[n].is_boolean();
      if (!ok) faults.push_back("levels: a row is not seven fields with at least one dart: " + r.dump());
      else rows.push_back(r["row"].get<int>());
    }
    std::sort(rows.begin(), rows.end());
    std::vector<int> want;
    for (int i = 1; i <= 25; ++i) want.push_back(i);
    for (int i = 31; i <= 33; ++i) want.push_back(i);
    // The exact list is compared, so a duplicate, a gap or an extra row all fail. The test waits
    // until there are no other faults, because a malformed row is left out of rows and would be
    // reported a second time as missing.
    if (faults.empty() && rows != want) faults.push_back("levels: rows are not 1 to 25 and 31 to 33");
  }
  const Json& c = doc.value("clouds", Json());
  // new_cloud draws a number from 1 to 9 and uses it both for the picture's name and as the index
  // into this list, so the length has to be nine.
  if (!c.is_object() || !c.contains("sizes") || !c["sizes"].is_array() || c["sizes"].size() != 9)
    faults.push_back("clouds: not nine sizes");
  if (!c.is_object() || !c.contains("tint") || !c["tint"].is_array() || c["tint"].size() != 3) faults.push_back("clouds: no tint");
  return faults;
}

// The filling function indexes keys without testing them and so depends on validate having
// accepted the document. A field newly read here needs its check there.
const Tables& tables() {
  return minigame_scene::checked_tables<Tables>(kTable, "MINIGAME ARCHER", validate, [](Tables& t, const Json& doc) {
    const Json& k = doc["constants"];
    // Filled by position, in the order the struct declares its fields. All six are doubles, so
    // swapping two declarations would still compile and silently exchange their values; the level
    // rows below depend on field order in the same way.
    t.constants = {k["centerRadius"].get<double>(), k["wheelRadius"].get<double>(), k["ballRadius"].get<double>(),
                   k["snapRadius"].get<double>(),   k["shootBallSpeed"].get<double>(), k["speedGain"].get<double>()};
    for (const auto& r : doc["levels"])
      t.levels.push_back({r["row"].get<int>(), r["numLowerBalls"].get<int>(), r["numInitialBalls"].get<int>(),
                          r["rotationSpeedHigh"].get<double>(), r["rotationSpeedLow"].get<double>(), r["changeSpeed"].get<bool>(),
                          r["changeRotationInterval"].get<double>(), r["directionChange"].get<bool>()});
    const Json& c = doc["clouds"];
    for (const auto& s : c["sizes"]) t.cloud_sizes.emplace_back(s[0].get<double>(), s[1].get<double>());
    t.cloud_alpha = c.value("alpha", 0.75);
    // Channels are stored as 0 to 255 and used as 0 to 1, so 51 becomes 0.2.
    t.cloud_tint = {float(c["tint"][0].get<double>() / 255), float(c["tint"][1].get<double>() / 255),
                    float(c["tint"][2].get<double>() / 255), 1};
    t.ok = true;
  });
}

// Level 5 gives c = 2, hence row 2 unchanged. Level 28 gives c = 25, the last row of the first
// pass. Level 29 gives c = 26, hence row 1 with p = 1: five more darts of both kinds and one
// speedGain on both speeds. The row is a copy, so these additions do not reach the table.
LevelRow level_row(int level) {
  const Tables& t = tables();
  auto find = [&](int row) {
    for (const auto& r : t.levels)
      if (r.row == row) return r;
    // A row that is not found comes back with zero darts and zero speeds.
    return LevelRow{};
  };
  // Levels below 1 are treated as level 1 and play row 31.
  if (level <= 3) return find(30 + std::max(1, level));
  const int c = level - 3;
  LevelRow r = find(((c - 1) % 25) + 1);
  const int p = (c - 1) / 25;
  if (p > 0) {
    r.numLowerBalls += 4 + p;
    r.numInitialBalls += 4 + p;
    r.rotationSpeedHigh += p * t.constants.speedGain;
    r.rotationSpeedLow += p * t.constants.speedGain;
  }
  return r;
}

// ---- darts ----

void Dart::destroy() {
  // Makes a second call harmless, which matters because both a level change and the end of the
  // game destroy the darts in the layer.
  if (destroyed()) return;
  auto& world = rt().single<ph::World>();
  // The weld goes before the body it holds, and the removed() tests skip whatever has already left
  // the world.
  if (weld && !weld->removed()) world.remove_joint(weld);
  weld.reset();
  if (body && !body->removed()) world.remove_body(body);
  body.reset();
  LibObject::destroy();
}

// The dart's origin is its tail: the flights are centred there and the stick, anchored at its left
// end, reaches 77 units from it. Code that places a dart is therefore placing the tail, and the
// collision circle sits there too. Pieces of a "target" dart are turned by 270 so that they point
// up at rotation 0, while "floor" darts point right, the way they fly.
DartPtr MinigameArcher::new_arrow(const std::string& kind, int n) {
  auto d = std::make_shared<Dart>();
  d->kind = kind;
  d->name = kind + "_arrow_" + std::to_string(n);
  const double turn = kind == "target" ? 270 : 0;
  if (kind == "floor") {
    auto sh = put(*d, mini.img("dart_shadow"), 86, 5, 0, 3, "dart_shadow");
    sh->anchor_x = 0;
    d->items["shadow"] = sh;
  }
  auto stick = put(*d, mini.img("dart_stick"), 77, 5, 0, 0, "dart_stick");
  stick->anchor_x = 0;
  stick->rotation = turn;
  const int flights = int(rnd()(1, kFlights));
  auto fl = put(*d, mini.img("dart" + std::to_string(flights)), 27, 24, 0, 0, "dart_flights");
  fl->rotation = turn;
  d->items["stick"] = stick;
  d->items["flights"] = fl;
  return d;
}

// ---- the game ----

MinigameArcher::MinigameArcher() { name = kScene; }

ph::World& MinigameArcher::world() const { return rt().single<ph::World>(); }

// Kept apart from the constructor because the scene uses weak_from_this and shared_from_this,
// which need a shared_ptr to own the object already.
void MinigameArcher::create() {
  frame_step_ = rt().fps() >= 60 ? 0.5 : 1;
  build_scene();
  set_new_level(true);
  minigame_scene::listen_frame(*this, frame_listener_, true, [this](const engine::FrameInfo& f) {
    if (!paused) frame(f.time_ms);
  });
  collision_listener_ = world().add_collision_listener(guard([this](const ph::CollisionEvent& e) { on_collision(e); }));
  mini.debug("built");
}

void MinigameArcher::build_scene() {
  const auto b = minigame_scene::screen_bounds();
  const auto& k = tables().constants;
  auto back = add_layer("back");
  auto game = add_layer("game");
  auto front = add_layer("front");
  for (auto& [n, layer] : layers) layer->name = n;

  items["bg"] = put(*back, mini.img("bg"), b.W, 360, b.cx, b.cy, "bg");
  // The listener belongs to an image this game owns, so a strong pointer here would form a cycle
  // and keep the game alive. The lock is tested first, before anything is read through this.
  std::weak_ptr<Node> self = weak_from_this();
  items["bg"]->add_touch_listener([this, self](const engine::TouchEvent& e) {
    if (self.lock() && !destroyed() && e.phase == engine::TouchPhase::began) throw_dart();
    return true;
  });
  auto clouds_group = std::make_shared<engine::display::Group>();
  clouds_group->name = "clouds";
  back->insert(clouds_group);
  groups["clouds"] = clouds_group;
  const int count = int(rnd()(3, 5));
  // Sized before the loop, since new_cloud writes into an existing slot and does not grow the
  // list.
  clouds.resize(std::size_t(count));
  for (int i = 0; i < count; ++i) new_cloud(std::size_t(i), true);
  items["hills"] = put(*back, "images/minigames/minigame_bush/hills.png", 672, 20, b.cx, b.bottom - 78, "hills");
  static const double tree_size[7][2] = {{34, 40}, {26, 34}, {40, 46}, {22, 28}, {30, 38}, {36, 42}, {24, 30}};
  for (int i = 1; i <= 7; ++i) {
    // Puts tree i in the middle of its seventh of the view: with a width of 700 the centres are
    // 50, 150 and so on to 650, each shifted by up to 20. follow_window reads i back out of the
    // name, so the "small_tree_" prefix and the number must stay as they are.
    const double x = b.left + b.W * (i - 0.5) / 7 + between(-20, 20);
    auto t = put(*back, "images/outside/small_tree_" + std::to_string(i) + ".png", tree_size[i - 1][0], tree_size[i - 1][1], x,
                 b.bottom - 68, "small_tree_" + std::to_string(i));
    t->anchor_y = 1;
  }
  auto grass = put(*back, mini.img("grass_gradient"), b.W, 69, b.cx, b.bottom - 69 / 2.0, "grass_gradient");
  items["grass_gradient"] = grass;
  items["fog"] = put(*back, mini.img("fog"), b.W, 39, b.cx, b.bottom - 69 - 39 / 2.0 + 10, "fog");

  // The pet on its rocks.
  const double pet_x = b.cx - 185, pet_y = b.bottom - 95;
  items["rocks"] = put(*back, mini.img("rocks"), 140, 80, pet_x, pet_y + 28, "rocks");
  pet = minigame_figure::create_character(kScene);
  if (pet) {
    pet->x = pet_x;
    pet->y = pet_y;
    back->insert(pet);
  }

  // The target, its hit circle, shine and shadow.
  target_x = b.cx + 120;
  // Waiting darts take this same height, so a level throw is aimed through the target's centre.
  target_y = b.bottom - 161;
  put(*front, mini.img("target_shadow"), 157, 12, target_x, target_y + 130, "target_shadow");
  auto wheel = std::make_shared<lib_object::LibObject>();
  wheel->name = "wheel_center";
  wheel->x = target_x;
  wheel->y = target_y;
  target_image = put(*wheel, mini.img("target" + std::to_string(rnd()(1, 3))), 150, 150, 0, 0, "target");
  front->insert(wheel);
  target = wheel;
  items["wheel_center"] = wheel;
  // Placed beside the wheel rather than inside it, so the shine stays still while the target
  // turns.
  items["target_shine"] = put(*front, mini.img("target_shine"), 150, 150, target_x, target_y, "target_shine");
  auto snap = std::make_shared<engine::display::Group>();
  snap->name = "snap";
  snap->x = target_x;
  snap->y = target_y;
  snap->is_visible = false;
  front->insert(snap);
  items["snap"] = snap;

  ph::BodyDef wd;
  wd.gravity_scale = 0;
  wd.is_sleeping_allowed = false;
  target_body = world().add_body(wheel, wd,
                                 {ph::FixtureDef::circle(k.centerRadius).with(1000000, 1, 0).with_filter({kWheel, kFlying | kWheel, 0}).sensor()});
  ph::BodyDef sd;
  sd.type = ph::BodyType::static_body;
  // This circle is where a throw succeeds. With the default sizes a dart's circle of 10 meets it
  // at 124 + 10 = 134 from the centre, while stuck darts sit at 136 and can be touched from as far
  // as 156, so a dart in the way is met first. Two circles of 10 on a radius of 136 overlap when
  // less than about 8.4 degrees apart, which is roughly the gap a throw needs.
  snap_body = world().add_body(snap, sd, {ph::FixtureDef::circle(k.snapRadius).with(1, 1, 0).with_filter({kSnap, kFlying | kSnap, 0}).sensor()});
  // Recorded before following the window, because follow_window works out its shifts from this
  // layout.
  laid_out_ = b;
  window_edges::follow(shared_from_this(), [this] { follow_window(); });
}

// Moves things by the difference between the old and new view instead of placing them afresh, so
// random offsets, the spin and a dart in flight survive the change.
void MinigameArcher::follow_window() {
  const auto b = minigame_scene::screen_bounds();
  const double dy = b.bottom - laid_out_.bottom, dl = b.left - laid_out_.left, dw = b.W - laid_out_.W;
  // The sky stands at the view's middle, and the meadow's pieces stand across from it.
  const double mx = b.cx - laid_out_.cx, my = b.cy - laid_out_.cy;
  // From here on the new view is the reference; without this the next change would apply the same
  // shift again.
  laid_out_ = b;
  for (const char* key : {"bg", "grass_gradient", "fog"})
    if (auto it = items.find(key); it != items.end() && it->second) it->second->set_width(b.W);
  if (auto& sky = items["bg"]) {
    sky->x += mx;
    sky->y += my;
  }
  // Everything but the sky stands on the ground; the trees stand in seven even columns.
  for (const char* layer : {"back", "front"})
    for (const auto& n : layers[layer]->children()) {
      if (n == items["bg"] || n == groups["clouds"]) continue;
      // The text after the 11 characters of "small_tree_" is the tree's number. With the left edge
      // moved by -50 and the width grown by 100, tree 4 moves by -50 + 100 * 3.5 / 7 = 0 and tree
      // 1 by about -43, which keeps the columns even.
      if (n->name.starts_with("small_tree_")) n->x += dl + dw * (std::stod(n->name.substr(11)) - 0.5) / 7;
      // These two are moved through their bodies further down, so shifting the nodes here as well
      // would count the move twice.
      if (n == target || n == items["snap"]) continue;
      if (!n->name.starts_with("small_tree_")) n->x += mx;
      n->y += dy;
    }
  for (const auto& c : clouds)
    if (c.node) c.node->y += dy;
  // Updated before the bodies are placed, and also read later for the next waiting dart and for
  // sticking, so the fields must agree with where the target stands.
  target_x += mx;
  target_y += dy;
  // The bodies move their objects: the wheel, its snap point and every dart, thrown or waiting.
  for (const auto& body : {target_body, snap_body})
    if (body && !body->removed()) body->set_position(target_x, target_y);
  for (const auto& child : layers["game"]->children())
    if (auto d = std::dynamic_pointer_cast<Dart>(child)) {
      if (d->body && !d->body->removed()) d->body->set_position(d->x + mx, d->y + dy);
      else d->x += mx, d->y += dy;
    }
}

// Refills slot k, taking the old picture out first. At the start, slot 0 lands at 150 to 300 and
// slot 2 at 450 to 600, which spreads the clouds over the sky; later ones enter 100 to 300 beyond
// the right edge.
void MinigameArcher::new_cloud(std::size_t k, bool starting) {
  const auto b = minigame_scene::screen_bounds();
  const Tables& t = tables();
  if (clouds[k].node) clouds[k].node->remove_self();
  const int n = int(rnd()(1, 9));
  const auto [w, h] = t.cloud_sizes.empty() ? std::pair{100.0, 40.0} : t.cloud_sizes[std::size_t(n - 1)];
  auto c = std::make_shared<engine::display::Image>("images/outside/cloud_" + std::to_string(n) + ".png", w, h);
  c->name = "cloud_" + std::to_string(k + 1);
  c->anchor_y = 1;
  c->y = between(b.bottom - 120, b.bottom - 75);
  c->x = starting ? between(0, 150) + double(k + 1) * 150 : b.right + between(100, 300);
  c->alpha = t.cloud_alpha;
  c->tint = t.cloud_tint;
  if (rnd()() < 0.5) c->x_scale = -1;
  groups["clouds"]->insert(c);
  // Gives 0.09 to 0.135 units a step at 30 fps; frame() scales it by frame_step_.
  clouds[k] = {c, 0.0015 * double(rnd()(60, 90))};
}

void MinigameArcher::frame(double time_ms) {
  const auto b = minigame_scene::screen_bounds();
  for (std::size_t k = 0; k < clouds.size(); ++k) {
    // The reference stays valid across new_cloud, which replaces the slot's contents without
    // resizing the list.
    auto& c = clouds[k];
    if (!c.node) continue;
    c.node->x -= c.speed * frame_step_;
    if (c.node->x < b.left - 100) new_cloud(k, false);
  }
  if (pet) pet->step(time_ms);
}

void MinigameArcher::set_spin() {
  // speed carries no sign, so the turning sense comes from direction alone: speed 60 with
  // direction -1 spins at -60.
  if (target_body && !target_body->removed()) target_body->set_angular_velocity(direction * speed);
}

void MinigameArcher::set_new_level(bool first) {
  if (!first) {
    // The timer repeats, so one left over from the last level would go on switching speeds even on
    // a row with changeSpeed off.
    cancel_timer("switch_speed");
    if (auto img = std::dynamic_pointer_cast<engine::display::Image>(target_image))
      img->file = mini.img("target" + std::to_string(rnd()(1, 3)));
    flying_.reset();
    queue.clear();
    auto game = layers["game"];
    // Darts are destroyed one by one before the layer is emptied, because that is what takes their
    // welds and bodies out of the physics world. Missed darts that have fallen out of view are
    // cleared here too.
    for (const auto& child : game->children())
      if (auto d = std::dynamic_pointer_cast<Dart>(child)) d->destroy();
    game->remove_all();
  }
  // Starts from 0, so the first level is number 1; cycle_levels begins counting at level 4, after
  // the warm-up rows.
  ++levels_begun;
  if (levels_begun > 3) ++cycle_levels;
  level = level_row(levels_begun);
  mini.debug("level " + std::to_string(levels_begun) + ": row " + std::to_string(level.row) + ", darts " +
        std::to_string(level.numLowerBalls) + " + " + std::to_string(level.numInitialBalls) + ", speed " +
        std::to_string(int(level.rotationSpeedHigh)));

  direction = rnd()() < 0.5 ? 1 : -1;
  speed = level.rotationSpeedHigh;
  set_spin();
  if (level.changeSpeed) {
    timers.set("switch_speed", lib_object::timers().after(level.changeRotationInterval * 1000, guard([this](const engine::TimerEvent&) {
                                                             // Comparing doubles exactly works because speed is
                                                             // assigned straight from one of these two fields,
                                                             // never computed.
                                                             speed = speed == level.rotationSpeedHigh ? level.rotationSpeedLow
                                                                                                      : level.rotationSpeedHigh;
                                                             set_spin();
                                                           }),
                                                           0));
  }
  reverse = level.directionChange;

  // The starting darts, evenly spread: as if the target were turned to n x 360 / count for each
  // dart welded straight below its centre, ending where it began.
  if (target_body && !target_body->removed()) target_body->set_rotation(0);
  target->rotation = 0;
  for (int n = 1; n <= level.numInitialBalls; ++n) add_normal_ball(n, level.numInitialBalls);
  create_lower_balls(level.numLowerBalls);
  // Needs the queue filled by the line before, and the flags open last, once there is a dart ready
  // to throw.
  arrow_to_player();
  hits_accepted = true;
  can_throw = true;
}

void MinigameArcher::add_normal_ball(int n, int count) {
  const auto& k = tables().constants;
  auto d = new_arrow("target", n);
  // Screen y grows downwards, so 90 degrees is straight below the centre. With count 4, the darts
  // land at 0 (right), -90 (top), -180 (left) and -270 (below). A count of 0 does not get here, as
  // the caller's loop then has no turns.
  const double a = (90 - n * 360.0 / count) * kPi / 180;
  d->x = target_x + k.wheelRadius * std::cos(a);
  d->y = target_y + k.wheelRadius * std::sin(a);
  d->rotation = (90 - n * 360.0 / count) + 180 - 270;  // its pieces already point up
  // Marked as decided so that on_collision cannot take it for the thrown dart, and as stuck so
  // that hitting it costs a life.
  d->stuck = d->decided = true;
  layers["game"]->insert(d);
  ph::BodyDef bd;
  bd.gravity_scale = 0;
  d->body = world().add_body(d, bd, {ph::FixtureDef::circle(k.ballRadius).with(1, 1, 0).with_filter({kWheel, kFlying | kWheel, 0})});
  if (d->body && target_body) d->weld = world().new_weld(target_body, d->body, d->x, d->y);
}

// The first dart made is the first to be thrown, and since each new one is slipped underneath, it
// also lies on top of the pile. Names use next_dart_, which runs on across levels, so transition
// keys built from them do not clash.
void MinigameArcher::create_lower_balls(int count) {
  auto game = layers["game"];
  const double px = pet ? pet->x : minigame_scene::screen_bounds().cx - 185;
  const auto b = minigame_scene::screen_bounds();
  for (int n = count; n >= 1; --n) {
    auto d = new_arrow("floor", ++next_dart_);
    d->x = px + between(85, 100);
    d->y = b.bottom - between(35, 55);
    d->rotation = between(-5, 15);
    d->x_scale = d->y_scale = 0.75;
    game->insert(0, d);  // under the darts already there
    queue.push_back(d);
  }
}

void MinigameArcher::arrow_to_player() {
  if (queue.empty()) return;
  // The dart is shown to the player but stays in the queue; throw_dart takes it out. An empty
  // queue therefore means that none is waiting either.
  auto d = queue.front();
  d->x = (pet ? pet->x : 0) + 25;
  d->y = target_y;
  d->rotation = 0;
  if (auto it = d->items.find("shadow"); it != d->items.end()) it->second->is_visible = false;
  layers["game"]->insert(d);  // in front
  d->x_scale = d->y_scale = 0;
  // Three 75 ms steps follow one another through their delays: nearly nothing until 75, up to 1.25
  // at 150, back to 1 at 225.
  engine::tween::Params p1(75), p2(75), p3(75);
  p2.delay = 75;
  p3.delay = 150;
  transitions.set(d->name + "_pop1", lib_object::tweens().to(d, {{"xScale", 0.001}, {"yScale", 0.001}}, p1));
  transitions.set(d->name + "_pop2", lib_object::tweens().to(d, {{"xScale", 1.25}, {"yScale", 1.25}}, p2));
  transitions.set(d->name + "_pop3", lib_object::tweens().to(d, {{"xScale", 1}, {"yScale", 1}}, p3));
}

void MinigameArcher::throw_dart() {
  if (paused || dead || !can_throw || !hits_accepted || queue.empty()) return;
  // Allows one undecided dart at a time. add_top_ball, after_dart or continue_callback opens it
  // again.
  can_throw = false;
  auto d = queue.front();
  queue.pop_front();
  // Done before the rename below, since the keys were built from the dart's old name. A quick tap
  // can cut the pop short, so the scale is then set to full size by hand.
  for (const char* s : {"_pop1", "_pop2", "_pop3"}) cancel_transition(d->name + s);
  d->x_scale = d->y_scale = 1;
  d->name = "top_ball";
  const auto& k = tables().constants;
  ph::BodyDef bd;
  bd.gravity_scale = 0;
  bd.is_bullet = true;
  // Waiting darts have no body; it is created at the throw. As a sensor the circle reports
  // contacts without being pushed off course.
  d->body = world().add_body(d, bd,
                             {ph::FixtureDef::circle(k.ballRadius).with(1, 1, 0).with_filter({kFlying, kFlying | kWheel | kSnap, 0}).sensor()});
  if (d->body) d->body->set_linear_velocity(k.shootBallSpeed, 0);
  flying_ = d;
  if (pet) pet->play(0, "darts_shoot_01", false);
  mini.debug("throw, " + std::to_string(queue.size()) + " left");
  if (!queue.empty()) arrow_to_player();
}

// Either side of the pair may be the dart, so both are tried. Touching the wheel itself matches
// neither outcome and leaves the dart undecided, free to meet the snap circle or a stuck dart.
// Once decided is set, further contacts of that dart are ignored, so it cannot both score and cost
// a life.
void MinigameArcher::on_collision(const ph::CollisionEvent& e) {
  if (e.phase != ph::Phase::began || !hits_accepted) return;
  auto a = std::dynamic_pointer_cast<Dart>(e.self_node);
  auto b = std::dynamic_pointer_cast<Dart>(e.other_node);
  // The thrown dart of the pair; its first contact decides.
  DartPtr dart;
  engine::display::NodePtr other;
  if (a && !a->decided) {
    dart = a;
    other = e.other_node;
  } else if (b && !b->decided) {
    dart = b;
    other = e.self_node;
  }
  if (!dart || !other) return;
  if (other == items["snap"]) {
    dart->decided = true;
    add_top_ball(dart);
  } else if (auto hit = std::dynamic_pointer_cast<Dart>(other); hit && hit->stuck) {
    dart->decided = true;
    life_lost(dart);
  }
}

void MinigameArcher::add_top_ball(const DartPtr& dart) {
  if (dart->body) dart->body->set_linear_velocity(0, 0);
  // The body is replaced outside the contact: on the next frame.
  std::weak_ptr<Dart> w = dart;
  // Each thrown dart is named "top_ball", so the counter is what keeps these keys apart. The weak
  // pointer lets the dart be destroyed before the timer fires.
  timers.set(dart->name + "_stick" + std::to_string(next_dart_++), lib_object::timers().after(1, guard([this, w](const engine::TimerEvent&) {
                                                                                                  if (auto d = w.lock(); d && !d->destroyed())
                                                                                                    snap_ball_on_center(d);
                                                                                                })));
  if (!queue.empty()) can_throw = true;
  else level_complete();
  // On such rows the target turns the other way after each dart that sticks, keeping its current
  // speed.
  if (reverse) {
    direction = -direction;
    set_spin();
  }
  score += 5;
  if (auto u = ui.lock()) u->set_score_text(score);
  sound("archer_hit_" + std::to_string(rnd()(1, 4)));
  ++darts_stuck;
  games_with_darts = 1;
  flying_.reset();
  mini.debug("stuck, score " + std::to_string(score));
}

// Swaps the flying body for one in the wheel's collision group, so the next throw meets it as an
// obstacle. The tail goes wheelRadius left of the centre; with the default 136 and a stick of 77
// the tip ends 59 from the centre, 16 inside the target's 75 radius. The weld is made at whatever
// angle the target has just then, so the target needs no reset here.
void MinigameArcher::snap_ball_on_center(const DartPtr& d) {
  const auto& k = tables().constants;
  if (d->body && !d->body->removed()) world().remove_body(d->body);
  d->body.reset();
  d->x = target_x - k.wheelRadius;
  d->y = target_y;
  d->rotation = 0;
  d->name = "ball";
  d->stuck = true;
  ph::BodyDef bd;
  bd.gravity_scale = 0;
  d->body = world().add_body(d, bd, {ph::FixtureDef::circle(k.ballRadius).with(1, 1, 0).with_filter({kWheel, kFlying | kWheel, 0})});
  if (d->body && target_body && !target_body->removed()) {
    d->weld = world().new_weld(target_body, d->body, d->x, d->y);
    if (d->weld) d->weld->set_spring(0, 0);
  }
}

// The missed dart is not put back in the queue, so a level can also be completed by a miss with
// its last dart, provided a life remains.
void MinigameArcher::life_lost(const DartPtr& d) {
  // The display is handed the count from before the loss: with three lives it receives 3, and
  // lives then becomes 2.
  if (auto u = ui.lock()) u->decrease_lives(lives);
  --lives;
  sound("archer_fail");
  flying_.reset();
  mini.debug("missed, lives " + std::to_string(lives));
  if (lives > 0) {
    timers.set("after_miss", lib_object::timers().after(850, guard([this](const engine::TimerEvent&) {
                                                          timers.erase("after_miss");
                                                          after_dart();
                                                        })));
  } else {
    hits_accepted = false;
    death_callback();
  }
  d->name = "missed";
  if (d->body) d->body->set_linear_velocity(0, 0);
  const auto b = minigame_scene::screen_bounds();
  engine::tween::Params fall(750, "inBack");
  // Both tweens use the same number and the counter advances after the second, so a later miss
  // gets its own pair of keys. The "inBack" easing first moves slightly the opposite way, so the
  // dart hops up before it drops.
  transitions.set("fall_" + std::to_string(next_dart_),
                  lib_object::tweens().to(d, {{"y", b.bottom + 150}}, fall));
  engine::tween::Params drift(850);
  transitions.set("drift_" + std::to_string(next_dart_++),
                  lib_object::tweens().to(d, {{"x", d->x - between(50, 100)}, {"rotation", between(-500, -400)}}, drift));
}

void MinigameArcher::after_dart() {
  if (dead) return;
  if (!queue.empty()) can_throw = true;
  else level_complete();
}

// Both flags stay closed for the 1.5 seconds until set_new_level opens them, so taps in between do
// nothing. The bonus uses the level just finished, before the counter moves on: level 1 pays 30,
// level 10 pays 75.
void MinigameArcher::level_complete() {
  hits_accepted = false;
  can_throw = false;
  const int bonus = level_bonus(levels_begun);
  score += bonus;
  const auto b = minigame_scene::screen_bounds();
  if (auto u = ui.lock()) u->show_bonus(score, bonus, b.cx, b.cy, layers["front"]);
  if (pet) pet->play(0, "darts_win_0" + std::to_string(rnd()(1, 3)), false);
  mini.debug("level " + std::to_string(levels_begun) + " done, bonus " + std::to_string(bonus));
  timers.set("next_level", lib_object::timers().after(1500, guard([this](const engine::TimerEvent&) {
                                                         timers.erase("next_level");
                                                         sound("archer_switch");
                                                         if (auto u = ui.lock()) u->increase_game_level();
                                                         set_new_level(false);
                                                       })));
}

void MinigameArcher::sound(const std::string& name) {
  sounds_played.push_back(name);
  // Keeps the newest 64 names by dropping the oldest.
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

void MinigameArcher::pause_callback() {
  mini.toggle_pause(*this, paused, {.world = true});
  // Darts are objects with their own pause state, so the new value of paused is handed on to those
  // in the layer.
  for (const auto& child : layers["game"]->children())
    if (auto d = std::dynamic_pointer_cast<Dart>(child)) d->pause(paused);
}

void MinigameArcher::death_callback() {
  if (dead) return;  // a second death call is ignored
  dead = true;
  hits_accepted = false;
  can_throw = false;
  minigame_scene::end_after(*this, "death", 1000);
}

// Resumes with a single life. The miss that took the last life set no after_miss timer, so the
// choice between another throw and finishing the level is made here instead.
void MinigameArcher::continue_callback() {
  if (paused) pause_callback();
  dead = false;
  hits_accepted = true;
  lives = 1;
  if (!queue.empty()) can_throw = true;
  else level_complete();
}

void MinigameArcher::destroy() {
  if (destroyed()) return;
  // The frame and collision listeners are removed first, so neither calls into the game while its
  // darts and pet are being taken down.
  minigame_scene::stop_frame(frame_listener_);
  if (collision_listener_) world().remove_collision_listener(collision_listener_);
  collision_listener_ = 0;
  if (auto g = layers["game"])
    for (const auto& child : g->children())
      if (auto d = std::dynamic_pointer_cast<Dart>(child)) d->destroy();
  queue.clear();
  flying_.reset();
  if (pet) pet->destroy();
  pet.reset();
  target_body.reset();
  snap_body.reset();
  LibObject::destroy();
}

// create() runs after make_shared, once the shared ownership it relies on exists.
MinigameArcherPtr new_minigame_archer() {
  auto g = std::make_shared<MinigameArcher>();
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  // A game in which a dart stuck counts one step of the scene's achievement ("20 archer games").
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameArcher>>(
        "mng_bg_music", [] { return new_minigame_archer(); }, [] { return minigame_scene::table_fault(tables().ok, kTable); },
        "MINIGAME ARCHER", &MinigameArcher::games_with_darts);
  });
}

}  // namespace game::minigame_archer
