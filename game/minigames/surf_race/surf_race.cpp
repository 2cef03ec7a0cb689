/*
 * Runs one surf race from set-up to teardown. The surfer stays near a fixed line at the bottom
 * while frame() moves the course towards it by one step, which also drives the distance, the shore
 * countdown and the record markers. Touches give a target across the field, and the surfer steers
 * there through its body's velocity. Contacts decide between a pick-up, a side touch, passing
 * through and a crash; a crash stops the run, and after a wait it either ends or goes on with a
 * blinking surfer. The running flag gates both frame() and touch(), and the touch area's hit-test
 * flag tells a resume whether the run may go on.
 */
#include "game/minigames/surf_race/surf_race.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_surf_race {

namespace d = engine::display;
namespace ph = engine::physics;
using minigame_scene::tween;

namespace {
constexpr const char* kScene = "minigame_surf_race";
constexpr const char* kPrefix = "MINIGAME SURF RACE";
constexpr const char* kTopView = "character_top_top_view.png";

using minigame_scene::world;
constexpr minigame_scene::Kit mini{kPrefix, ""};

// Gives null when there is no scene manager, when the current scene is of another type, or when it
// holds a different game object.
minigame_scene::MinigameScene* own_scene(const lib_object::LibObject* game) {
  auto* composer = globals().composer;
  auto* s = composer ? dynamic_cast<minigame_scene::MinigameScene*>(composer->current()) : nullptr;
  return s && s->game().object.get() == game ? s : nullptr;
}

std::shared_ptr<d::Image> picture(const std::string& file, double w, double h, const std::string& name) {
  auto i = std::make_shared<d::Image>(file, w, h);
  i->name = name;
  return i;
}

// A forever tween in continuous-loop easing, held in the owner's slot.
void loop_tween(lib_object::LibObject& owner, const std::string& slot, const d::NodePtr& n, engine::tween::Props props,
                double ms) {
  engine::tween::Params p(ms, "continuousLoop");
  p.iterations = 0;
  // The old tween is cancelled before its handle is overwritten; otherwise it would run on with
  // nothing left to stop it.
  owner.cancel_transition(slot);
  owner.transitions.set(slot, lib_object::tweens().to(n, std::move(props), p));
}
}  // namespace

// With the default table, speed 3 gives 5 points, speed 4 gives 7 (7.5 rounded down) and speed 5
// gives 10.
int star_points(const Tables& t, double speed) {
  return static_cast<int>(std::floor(t.star_base + (speed - 3) * t.star_per_speed));
}

// The limit is tested before the rise is added, so the speed can end a fraction above the top and
// then stays there. With the defaults, going from 3 to 5 takes about 6,700 frames at factor 1,
// close to two minutes.
double rise_speed(const Tables& t, double speed, double f) { return speed < t.top_speed ? speed + t.speed_rise * f : speed; }

// The velocity grows with the distance left, up to 20, and with the game speed. At dx 20 and speed
// 3, d is 40 and v is 1600 / 140 + 13 = 24.4, giving about 183. Within 2.5 of the target v drops
// to a tenth: dx 1 gives about 9.8. A dx of 0 gives 0 through the sign.
double steer_velocity(double dx, double speed) {
  const double d = 2 * std::clamp(std::abs(dx), 0.5, 20.0);
  double v = d * d / (d + 100) + 13;
  if (d < 5) v *= 0.1;
  const double sign = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  return 1.5 * v * sign * (2 + speed);
}

double steer_target(double field_x, double screen_width) {
  // Keeps the surfer's centre 15 inside both edges, so on a width of 360 the target lies between
  // 15 and 345. The width must be at least 30 for the bounds to stay in order.
  return std::clamp(field_x, 15.0, screen_width - 15);
}

// ---- the surfer ----

ph::BodyPtr Surfer::body() const {
  // Callers have to expect null: there is no body without a runtime or while the world is not
  // running.
  if (!globals().rt || !world().running()) return nullptr;
  return world().body_of(this);
}

// Compares identity, not kind: another stone is not passed just because one is.
bool Surfer::passing(const Piece* p) const {
  return std::any_of(collided.begin(), collided.end(), [&](const PiecePtr& c) { return c.get() == p; });
}

void Surfer::wobble(const std::string& which, bool on) {
  // The slots are filled by create(); an unknown or empty one is ignored.
  const auto id = transitions.get("wobble_" + which);
  if (!id) return;
  on ? lib_object::tweens().resume(id) : lib_object::tweens().pause(id);
}

// The order matters. The wobbles and middle() look the boards up in items, so the boards come
// first, and the game pointer must already be set because the collision callback copies it.
void Surfer::create() {
  const Tables& t = tables();
  // 1. The wake, the boards and the pet.
  auto track = picture(t.images + "surf_track.png", 20, 32, "track");
  track->anchor_y = 0;
  track->y = 32;
  track->alpha = 0.5;
  insert(track);
  items["track"] = track;
  loop_tween(*this, "track", track, {{"alpha", 1}, {"xScale", 1.1}, {"yScale", 0.7}}, 750);
  const char* files[] = {"surf_left.png", "surf_middle.png", "surf_right.png"};
  const char* keys[] = {"surf_l", "surf_m", "surf_r"};
  for (int i = 0; i < 3; ++i) {
    auto b = picture(t.images + files[i], 31, 87, keys[i]);
    insert(b);
    items[keys[i]] = b;
  }
  int colour = 1;
  if (const Json* c = lib_stats::get_character_data("color"); c && c->is_number_integer()) colour = c->get<int>();
  Json sets = sprite_sheets_def::getSurfSequencesData();
  // Bad or empty data becomes one colour with an empty list, so the lookup by colour - 1 below
  // always has an element.
  if (!sets.is_array() || sets.empty()) sets = Json::array({Json::array()});
  if (colour < 1 || colour > static_cast<int>(sets.size())) colour = 1;
  // A colour without its list of poses takes colour 1's.
  const Json& poses = sets[static_cast<std::size_t>(colour - 1)];
  if (!poses.is_array() || poses.empty()) colour = 1;
  auto sheet = d::ImageSheet::make(t.images + kTopView, sprite_sheets_def::getTopViewData());
  dog = std::make_shared<d::Sprite>(sheet, sets[static_cast<std::size_t>(colour - 1)]);
  dog->name = "dog";
  // One of ten poses is drawn for the game. Steering then only picks the frame within it: 1 for
  // left, 2 for the middle, 3 for right.
  dog->set_sequence(std::to_string(rnd(1, 10)));
  dog->x = 1;
  dog->props["ignore_pause"] = true;
  insert(dog);
  items["dog"] = dog;
  // 2. The body.
  if (world().running()) {
    ph::BodyDef def;
    // Contacts must not turn the surfer, and a body at rest has to stay in the simulation while
    // the course moves past it.
    def.is_fixed_rotation = true;
    def.is_sleeping_allowed = false;
    auto b = world().add_body(std::static_pointer_cast<d::Node>(shared_from_this()), def,
                              {ph::FixtureDef::polygon(t.outlines.at("player")).with(0, 0, 0)});
    // The callback holds the game weakly, so the body does not keep it alive, and contacts that
    // arrive after the game is destroyed are dropped.
    std::weak_ptr<MinigameSurfRace> wg = game;
    if (b)
      b->collision = [wg](const ph::CollisionEvent& e) {
        if (auto g = wg.lock(); g && !g->destroyed()) g->collision(e);
      };
  }
  collided.clear();
  // 3. The wobbles: the front corners move in and back.
  for (const char* k : {"surf_l", "surf_m", "surf_r"}) {
    // Cuts off the five characters of "surf_", which leaves the l, m or r that wobble() expects.
    const std::string w = std::string(k).substr(5);
    loop_tween(*this, "wobble_" + w, items[k], {{"path.x1", 1}, {"path.y1", 4}, {"path.x4", -1}, {"path.y4", 4}}, 1000);
  }
  // The pet moves half as far as the boards in the same time, and its wobble is not paused by
  // steering.
  loop_tween(*this, "wobble_dog", dog, {{"path.x1", 0.5}, {"path.y1", 2}, {"path.x4", -0.5}, {"path.y4", 2}}, 1000);
  // 4.
  middle();
}

// Turning happens in stages. The wobble changes at once, the picture follows 50 ms later, and a
// repeating timer adjusts the velocity until the target is reached.
void Surfer::steer(const std::string& way, double target) {
  const bool to_left = way == "left";
  if (side != way) {
    side = way;
    wobble("m", false);
    wobble(to_left ? "r" : "l", false);
    wobble(to_left ? "l" : "r", true);
  }
  const std::string look = to_left ? "left" : "right";
  // Corrections of 10 or less keep the present picture, and a change already waiting is not
  // started again by each new touch event.
  if (image != look && !timers.contains("change_image") && std::abs(x - target) > 10) {
    std::weak_ptr<Surfer> w = std::static_pointer_cast<Surfer>(shared_from_this());
    // The timer is stored in the surfer itself, so a strong pointer in its callback would keep the
    // surfer alive through its own timer.
    timers.set("change_image", lib_object::timers().after(50, guard([w, to_left, look](const engine::TimerEvent&) {
                                                            auto s = w.lock();
                                                            if (!s) return;
                                                            s->timers.erase("change_image");
                                                            if (auto g = s->game.lock()) g->sound(tables().move);
                                                            s->items["surf_l"]->is_visible = to_left;
                                                            s->items["surf_m"]->is_visible = false;
                                                            s->items["surf_r"]->is_visible = !to_left;
                                                            if (s->dog) s->dog->set_frame(to_left ? 1 : 3);
                                                            s->image = look;
                                                          })));
  }
  next_x = target;
  set_speed();
  // Each new target replaces the old timer. Two of them would fight over the velocity, and the
  // older could stop the surfer at a target no longer wanted.
  cancel_timer("set_velocity");
  std::weak_ptr<Surfer> w = std::static_pointer_cast<Surfer>(shared_from_this());
  timers.set("set_velocity", lib_object::timers().after(globals().frame_time, guard([w, to_left, target](const engine::TimerEvent&) {
                                                          auto s = w.lock();
                                                          if (!s) return;
                                                          s->set_speed();
                                                          // A step rarely lands exactly on the target, so
                                                          // arrival means having reached or passed it.
                                                          // Steering left to 100, a surfer at 99.2 is stopped
                                                          // and set back to 100.
                                                          if (to_left ? s->x <= target : s->x >= target) {
                                                            s->middle();
                                                            s->x = target;
                                                          }
                                                        }),
                                                        0));
}

void Surfer::left(double target) { steer("left", target); }
void Surfer::right(double target) { steer("right", target); }

void Surfer::middle() {
  // The early return makes repeated calls cheap, but it also skips the reset. A caller that needs
  // the full reset, such as continue_callback(), clears side first.
  if (side == "middle") return;
  side = "middle";
  items["surf_l"]->is_visible = false;
  items["surf_m"]->is_visible = true;
  items["surf_r"]->is_visible = false;
  if (dog) dog->set_frame(2);
  image = "center";
  // Both timers have to go: one would set the surfer moving again on its next tick, the other
  // would bring back a side picture.
  cancel_timer("set_velocity");
  cancel_timer("change_image");
  if (auto b = body()) b->set_linear_velocity(0, 0);
  wobble("l", false);
  wobble("r", false);
  wobble("m", true);
}

void Surfer::set_speed() {
  auto g = game.lock();
  auto b = body();
  if (!g || !b) return;
  // Worked out anew from the distance left, so the surfer slows as it closes in. The velocity
  // along the field stays 0, since frame() handles that axis by moving y itself.
  b->set_linear_velocity(steer_velocity(next_x - x, g->speed), 0);
}

// ---- the game ----

MinigameSurfRace::MinigameSurfRace() { name = kScene; }

// The factor is 1 for a sixtieth of a second and 2 for a thirtieth. The clock branch measures from
// the previous call, so each call uses up the time that has passed.
double MinigameSurfRace::frame_factor() {
  if (auto* s = own_scene(this)) return s->frame_factor();
  const double now = rt().clock().now_ms();
  const double f = (now - clock_stamp_) / (1000.0 / 60);
  clock_stamp_ = now;
  return f;
}

// Needs an object already owned by a shared pointer, because the surfer and the touch listener
// take weak pointers to it.
void MinigameSurfRace::create() {
  const Tables& t = tables();
  const auto b = minigame_scene::view_bounds(true);
  left = b.left;
  right = b.right;
  top = b.top;
  bottom = b.bottom;
  cx = b.cx;
  cy = b.cy;
  W = b.W;
  H = b.H;
  clock_stamp_ = rt().clock().now_ms();
  record = minigame_record::read(t.record_file);
  // A record shorter than one screen counts as none. Its marker would be due in the very first
  // frame, since the marker test adds H to the distance.
  if (record.best < H) record.best = 0;
  if (record.last < H) record.last = 0;
  lives = t.lives;
  speed = t.start_speed;

  // 1. The layers and the groups.
  for (const char* l : {"back", "animals", "sea", "over_sea", "on_shore", "over_land", "recycle", "front", "stars"})
    add_layer(l)->name = l;
  for (const char* g : {"waves", "shore", "land"}) add_group(g, std::string("over_sea"))->name = g;
  for (const char* g : {"on_shore_pier", "on_shore_towel", "on_shore_parasol", "on_shore_palm"})
    add_group(g, std::string("on_shore"))->name = g;
  // Pieces parked in this layer are not drawn.
  layers["recycle"]->is_visible = false;
  // 2. The sounds, read now rather than at their first play mid-ride; then the ambience.
  for (const auto& name : sound_names()) sounds::load_sound(name);
  sounds::PlayExtras fade;
  fade.fade_in_ms = t.ambience_fade;
  ambience_channel = sounds::play_sound(t.ambience, std::nullopt, -1, 0, fade);
  // 3. The world.
  if (const auto* row = minigame_scene::scene_row(kScene)) physics_running = minigame_scene::start_game_physics(*row);
  // 4. The side walls.
  for (const char* side : {"left", "right"}) {
    auto wall = std::make_shared<d::Rect>(100, H);
    wall->name = side;
    wall->is_visible = false;
    // A wall 100 wide centred at -50 covers -100 to 0, so its inner face lies exactly on the
    // field's edge; the right one starts at W.
    wall->x = std::string(side) == "left" ? -50 : W + 50;
    wall->y = cy;
    layers["front"]->insert(wall);
    items[side] = wall;
    if (world().running()) {
      ph::BodyDef def;
      def.type = ph::BodyType::static_body;
      ph::Filter f;
      f.group_index = -1;
      world().add_body(wall, def, {ph::FixtureDef::box(50, H / 2).with(0, 0, 0).with_filter(f)});
    }
  }
  // 5. The sea.
  for (const char* key : {"sea_back", "sea_front"}) {
    auto sea = picture(t.images + "sea_bg.png", 360, H, key);
    sea->x = cx;
    sea->y = cy;
    const bool front = std::string(key) == "sea_front";
    // The faint second copy goes into the sea layer, added after the animals layer, to lie over
    // what swims there.
    if (front) sea->alpha = 0.2;
    layers[front ? "sea" : "back"]->insert(sea);
    items[key] = sea;
  }
  // 6. The course's start-up.
  start_course();
  // 7. The surfer.
  player = std::make_shared<Surfer>();
  player->name = "player";
  // The game pointer and the position are set before create(), which hands the pointer to the
  // collision callback and attaches the body to this node.
  player->game = std::static_pointer_cast<MinigameSurfRace>(shared_from_this());
  player->x = cx;
  // The surfer starts 50 below its line and frame() brings it up by 1 each frame, which takes
  // about 49 frames because it stops within 1 of the line.
  player->y = bottom - t.surfer_line + 50;
  layers["front"]->insert(player);
  items["player"] = player;
  player->create();
  // 8. The crash splash.
  {
    const auto& sd = t.sheets.at("splash");
    auto poof = std::make_shared<d::Sprite>(sheet("splash"), sd.sequence);
    poof->name = "poof";
    poof->alpha = 0;
    layers["front"]->insert(poof);
    items["poof"] = poof;
  }
  // 9. The touch area.
  auto area = std::make_shared<d::Rect>(W, H);
  area->name = "touch";
  area->is_visible = false;
  // An undrawn area normally gets no touches, so hit testing is forced on. lose_life() switches it
  // off again, and pause_callback() reads it to decide whether to resume.
  area->is_hit_testable = true;
  area->x = cx;
  area->y = cy;
  layers["front"]->insert(area);
  items["touch"] = area;
  std::weak_ptr<d::Node> self = weak_from_this();
  // The listener uses this directly, so it first locks the weak pointer; a touch that comes too
  // late is swallowed.
  touch_listener_ = area->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return true;
    return touch(e);
  });
  mini.debug("created");
}

bool MinigameSurfRace::touch(const engine::TouchEvent& e) {
  auto area = items["touch"];
  if (!running || !player || !area) return true;
  // The target is compared with a margin of 1 on either side. With the surfer at 199.5, a touch at
  // 200 counts as reached and puts it in the middle position instead of trembling between left and
  // right.
  const double target = steer_target(minigame_portrait::touch_to_game(true, e.x, e.y).u, W);
  if (target + 1 < player->x)
    player->left(target);
  else if (target - 1 > player->x)
    player->right(target);
  else
    player->middle();
  if (e.phase == engine::TouchPhase::began) {
    // Focus keeps this finger's later events coming here, and the stored id makes sure that only
    // its own release stops the surfer.
    area->set_focus(e.id);
    touch_focus = e.id;
  } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && touch_focus == e.id) {
    area->release_focus(e.id);
    touch_focus = -1;
    player->middle();
  }
  return true;
}

void MinigameSurfRace::frame() {
  const Tables& t = tables();
  // 1, 2.
  const double f = frame_factor();
  // The course moves at least 1 a frame, even when a negative bonus outweighs the speed: 3 - 2.5
  // would give 0.5 and becomes 1.
  const double step = std::max(1.0, (speed + speed_bonus) * f);
  if (!running || !player) return;
  // 3. The bonus fades.
  if (speed_bonus > 0) speed_bonus = std::max(0.0, speed_bonus - t.bonus_decay * f);
  // The bonus fades to 0 from either side, and the clamp keeps it from crossing over. With the
  // default decay a bonus of 3 lasts 600 frames at factor 1, about ten seconds.
  if (speed_bonus < 0) speed_bonus = std::min(0.0, speed_bonus + t.bonus_decay * f);
  // 4. Back to the surfer line.
  const double line = bottom - t.surfer_line;
  // The margin of 1 stops the surfer from hopping up and down around the line.
  if (player->y > line + 1) player->y -= 1;
  if (player->y < line - 1) player->y += 1;
  // 5. The distance points.
  if (std::fmod(distance, t.distance_every) < speed)
    if (auto u = ui.lock()) {
      score += static_cast<int>(t.distance_points);
      u->set_score_text(score);
    }
  // 6 to 8.
  course.shore_countdown -= step;
  // Countdown, distance, scrolling and upkeep share the same step, so what is laid ahead stays in
  // line with what has moved.
  distance += step;
  scroll(step);
  upkeep(step);
  // 9.
  speed = rise_speed(t, speed, f);
  // 10.
  record_markers();
  record_messages();
}

void MinigameSurfRace::record_markers() {
  const Tables& t = tables();
  // A marker is laid once, when its record comes within one screen of the distance. With H 480 and
  // a best of 2000 that is at 1520. Its entry in items is what prevents a second one.
  auto place = [&](minigame_record::Marker kind, const Marker& m, const std::string& key) {
    auto g = minigame_record::place_marker(*layers["stars"], kind, top + m.line_y, top + m.label_y, m.inset, m.colour,
                                           minigame_record::Span{0, W});
    items[key + "_marker"] = g;
    for (const auto& c : g->children()) items[c->name] = c;
  };
  if (record.best > 0 && distance + H >= record.best && !items.count("best_marker"))
    place(minigame_record::Marker::best, t.best, "best");
  if (record.last > 0 && distance + H >= record.last && !items.count("last_marker"))
    place(minigame_record::Marker::last, t.last, "last");
}

void MinigameSurfRace::record_messages() {
  // Without a best there is nothing to beat, so neither notice shows.
  if (record.best <= 0) return;
  // The new record is tested first and its flag also blocks the lesser notice. With best 2000 and
  // last 1500 both appear in turn; with both at 1500 only the new record does.
  if (distance >= record.best && !props.value("new_record_shown", false)) {
    props["new_record_shown"] = true;
    minigame_record::show_notice(*this, minigame_record::Notice::new_record);
  } else if (distance >= record.last && record.last > 0 && !props.value("new_record_shown", false) &&
             !props.value("better_than_last_shown", false)) {
    props["better_than_last_shown"] = true;
    minigame_record::show_notice(*this, minigame_record::Notice::better_than_last);
  }
}

void MinigameSurfRace::collision(const ph::CollisionEvent& e) {
  auto other = std::dynamic_pointer_cast<Piece>(e.other_node);
  // Nodes that are not course pieces, such as the side walls, are ignored here and act through
  // physics alone.
  if (!other || other->type.empty() || !player) return;
  if (e.phase == ph::Phase::ended) {
    // Once contact ends the piece is no longer being passed. The blink waits for this list to be
    // empty.
    auto& c = player->collided;
    c.erase(std::remove(c.begin(), c.end(), other), c.end());
    return;
  }
  const Tables& t = tables();
  // The contact point in the surfer's own frame: lx across the field, ly along it.
  const double wx = e.world_points.empty() ? other->x : e.world_points[0].x;
  const double wy = e.world_points.empty() ? other->y : e.world_points[0].y;
  // A negative lx lies to the surfer's left and a negative ly ahead of it. When the event has no
  // contact point, the piece's own position stands in.
  const double lx = wx - player->x, ly = wy - player->y;
  const double a = std::abs(lx);
  const std::size_t n = player->collided.size();
  const bool blink = timers.contains("surf_blink");
  const bool shore = other->type.rfind("shore", 0) == 0;
  // Turning the piece into a sensor lets the surfer slide through while the end of contact is
  // still reported. The check keeps a piece from being listed twice.
  auto pass = [&] {
    if (!player->passing(other.get())) player->collided.push_back(other);
    if (auto b = other->body()) b->set_sensor(true);
  };
  // Pick-ups come before all other cases, so they neither stop the steering nor cost a life, and
  // they work during the blink.
  if (other->type == "star" || other->type == "speed_1") {
    other->pickup();
    return;
  }
  // While blinking or already inside something, the surfer passes further pieces. The shore is the
  // exception: it lets the surfer through only when met within 10 of the centre.
  if ((blink || n > 0) && (!shore || a < 10)) {
    pass();
    return;
  }
  if (auto b = player->body()) b->set_linear_velocity(0, 0);
  // A contact at lx 15 is a side touch, heard once while touched is set. One at lx 4 with ly -40
  // is head-on and goes to the crash branch. At lx 11, outside a blink and with nothing being
  // passed, neither applies and the surfer just stops.
  if (a > 13 && !other->touched) {
    other->touched = true;
    sound(t.touch);
    // The buoy swings 2 away from the surfer and back. The slot is checked first, since a second
    // swing would start from a shifted x.
    if (other->type == "buoy" && !other->transitions.get("transition")) {
      engine::tween::Params p(400, "continuousLoop");
      std::weak_ptr<Piece> w = other;
      p.on_complete = [w] {
        if (auto q = w.lock()) q->transitions.erase("transition");
      };
      other->transitions.set("transition", lib_object::tweens().to(other, {{"x", other->x + 2 * (lx > 0 ? 1 : lx < 0 ? -1 : 0)}}, p));
    }
  } else if ((a < 10 && ly < 0) || n > 0 || blink) {
    pass();
    // Only a fully visible surfer outside the blink loses a life, so one obstacle can't cost two.
    // Passing comes first so the surfer is not held by the piece it hit.
    if (player->dog && player->dog->alpha >= 1 && !blink) crash(wx, wy);
  }
  player->middle();
}

void MinigameSurfRace::crash(double x, double y) {
  const Tables& t = tables();
  // The draw counts from 1, so 1 is taken off for the index. The list of crash sounds must not be
  // empty.
  sound(t.crash[static_cast<std::size_t>(rnd(1, static_cast<long long>(t.crash.size())) - 1)]);
  if (auto poof = std::dynamic_pointer_cast<d::Sprite>(items["poof"])) {
    poof->x = x;
    poof->y = y;
    poof->alpha = 1;
    // Going back to the first frame makes a repeated splash play from its start.
    poof->set_frame(1);
    poof->play();
    // A fade left over from the previous crash would hide the new splash too early.
    cancel_transition("poof");
    transitions.set("poof", tween(poof, {{"alpha", 0}}, 50, "", {}, 550));
  }
  lose_life();
  player->middle();
  // Must follow middle(), which may have just started this wobble; the board lies still until the
  // run continues.
  player->wobble("m", false);
  mini.debug("crash, lives " + std::to_string(lives));
}

// Stops the run and the touches at once and decides after the wait. With two lives left, one
// remains and the run continues; with one left, none remains and the game ends.
void MinigameSurfRace::lose_life() {
  const Tables& t = tables();
  auto area = items["touch"];
  if (area) {
    if (touch_focus >= 0) area->release_focus(touch_focus);
    area->is_hit_testable = false;
  }
  touch_focus = -1;
  // The display is given the count before it is lowered.
  if (auto u = ui.lock()) u->decrease_lives(lives);
  --lives;
  running = false;
  cancel_timer("lose_life");
  timers.set("lose_life", lib_object::timers().after(t.life_loss_wait, guard([this](const engine::TimerEvent&) {
                                                       timers.erase("lose_life");
                                                       if (lives < 1)
                                                         death_callback();
                                                       else
                                                         continue_callback();
                                                     })));
}

void MinigameSurfRace::death_callback() {
  cancel_timer("show_over");
  minigame_scene::end_after(*this, "show_over", tables().game_over_wait, true, [this] {
    // With the area closed, unpausing cannot set the run going again.
    if (auto a = items["touch"]) a->is_hit_testable = false;
  });
}

void MinigameSurfRace::continue_callback() {
  const Tables& t = tables();
  // Continuing after the last life grants one, so the next crash ends the game again.
  if (lives < 1) lives = 1;
  // Has to come before running is set. Unpausing derives running from the touch area, which is
  // still closed here, and would turn it off.
  if (paused) pause_callback();
  if (physics_running) world().start(true);
  running = true;
  if (auto a = items["touch"]) a->is_hit_testable = true;
  sound(t.restart);
  cancel_timer("surf_blink");
  const int min_ticks = t.blink_ticks;
  // While this timer exists collision() treats the surfer as blinking, so its presence in the
  // table is the protection itself.
  timers.set("surf_blink", lib_object::timers().after(t.blink_tick, guard([this, min_ticks](const engine::TimerEvent& e) {
                                                        if (!player || !player->dog) return;
                                                        player->dog->alpha = e.count % 2 ? 1 : 0.3;
                                                        // With the defaults the blink lasts at least 12
                                                        // ticks of 250 ms, 3 seconds. It goes on while the
                                                        // surfer is still inside a piece, so it does not
                                                        // turn vulnerable in the middle of one.
                                                        if (e.count >= min_ticks && player->collided.empty()) {
                                                          player->dog->alpha = 1;
                                                          cancel_timer("surf_blink");
                                                        }
                                                      }),
                                                      0));
  if (player) {
    // Clearing side gets past the early return in middle(), so the wobble that the crash paused
    // starts again.
    player->side.clear();
    player->middle();
  }
  mini.debug("continued with " + std::to_string(lives) + " lives");
}

void MinigameSurfRace::pause_callback() {
  running = false;
  if (!paused) {
    paused = true;
    pause(true);
    if (physics_running) world().pause();
  } else {
    paused = false;
    pause(false);
    if (physics_running) world().start(true);
    // The result is thrown away on purpose: the call uses up the paused time so the next step is
    // not too long.
    frame_factor();
    auto a = items["touch"];
    // During the wait after a lost life the area is closed, so a resume leaves the run stopped and
    // continue_callback() starts it.
    running = a && a->is_hit_testable;
  }
  mini.debug(paused ? "paused" : "resumed");
}

// create() loads this list up front, so a sound newly added to the table must be listed here to be
// loaded with the rest.
std::vector<std::string> MinigameSurfRace::sound_names() {
  const Tables& t = tables();
  std::vector<std::string> names{t.ambience, t.move, t.touch, t.restart, t.star, t.speed};
  names.insert(names.end(), t.crash.begin(), t.crash.end());
  return names;
}

void MinigameSurfRace::sound(const std::string& name) {
  sounds_played.push_back(name);
  sounds::play_sound(name);
}

void MinigameSurfRace::add_star_points(double x, double y) {
  const int points = star_points(tables(), speed);
  // The score counts even when the interface is gone; only the display depends on it.
  score += points;
  if (auto u = ui.lock()) {
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = points;
    n.group = layers["front"];
    n.x = x;
    n.y = y;
    n.size = 15;
    n.fade = 100;
    n.distance = -100;
    u->set_score_text(score, n);
  }
}

// A second call returns at once, so the record is written a single time. The world is reset and
// the listeners are removed before the base class takes the nodes down.
void MinigameSurfRace::destroy() {
  if (destroyed()) return;
  const Tables& t = tables();
  // 1. The ambience.
  if (ambience_channel > 0 && sounds::audio()) sounds::audio()->stop(ambience_channel);
  ambience_channel = 0;
  // 2. The world.
  if (physics_running) minigame_scene::reset_game_physics();
  physics_running = false;
  // 3. The record.
  record = minigame_record::write(t.record_file, record, distance);
  // 4. The frame listener.
  minigame_scene::stop_frame(frame_listener);
  if (touch_listener_ && items["touch"]) items["touch"]->remove_touch_listener(touch_listener_);
  touch_listener_ = 0;
  // The ripple functions and decoration lists are dropped before the course is emptied, so nothing
  // they hold can keep pieces alive.
  for (auto& [kind, pool] : course.pools)
    for (auto& p : pool) p->ripple.reset();
  for (auto& [key, item] : items)
    if (auto p = std::dynamic_pointer_cast<Piece>(item)) {
      p->ripple.reset();
      p->decorations.clear();
    }
  course = Course{};
  player.reset();
  LibObject::destroy();
}

// Building takes two steps because create() needs the shared pointer, which does not exist yet
// inside the constructor.
MinigameSurfRacePtr new_minigame_surf_race() {
  auto g = std::make_shared<MinigameSurfRace>();
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  // The row turns the view and holds the frame upright; the game object runs its own world.
  composer.register_scene(kScene, [] {
    // The game is built only when the scene asks for it. The next function reports the table's
    // load error, which is empty when the table is good.
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameSurfRace>>(
        "surf_bg_music", [] { return new_minigame_surf_race(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_surf_race
