/*
 * Runs a side-scrolling scooter ride on a physics world. Touches on two screen zones set a pedal
 * name, and the frame step turns that name into a motor speed for the wheel joints, drains the
 * fuel and scrolls after the scooter. Contacts of the chassis sensors decide between a landing,
 * flip points and a crash. Each end of a ride goes through death_callback to the game's UI, and
 * continue_callback puts the same scooter back on the road. The tables pointer t is set first in
 * build, because the later steps read it.
 */
#include "game/minigames/moto_racer/moto_racer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_moto_racer {

namespace {

namespace ph = engine::physics;
namespace d = engine::display;
namespace kit_ns = engine::particles;

constexpr const char* kScene = "minigame_moto_racer";
constexpr const char* kPrefix = "MINIGAME MOTO RACER";
constexpr const char* kImages = "images/minigames/minigame_moto_racer/";
constexpr double kContentW = 480;

constexpr minigame_scene::Kit mini{kPrefix, kImages};
std::string img(const std::string& f) { return std::string(kImages) + f; }
using minigame_scene::picture;
using minigame_scene::particles;

// The object types that count as road, both for a landing and for a crash on the head sensor. A
// hay_rack is not among them: it can end the ride but never counts as a landing.
bool is_ground(const std::string& type) { return type == "floor" || type == "bridge" || type == "swing"; }

// Zeroes the caller's own variable, so a second stop does nothing and cannot cut off another sound
// that has since been given the same channel number. Zero means no channel, which is also what
// sound returns when nothing plays.
void stop_channel(int& channel) {
  if (channel > 0)
    if (auto* a = sounds::audio()) a->stop(channel);
  channel = 0;
}

// The scooter body's look: the variant the land chose, or the first when the table lacks it.
struct BodyLook {
  std::string image = "scooter_body_1.png", front_image = "scooter_front_1.png";
  double width = 250, height = 150;
};
BodyLook body_look() {
  BodyLook look;
  int id = 1;
  if (const Json* v = lib_stats::get_room_data("tolvyland", "scooter_tolvy_mobile_body"); v && v->is_number_integer())
    id = v->get<int>();
  const Json& list = home_lib_inventory::def_list("scooter_body_def");
  if (!list.is_array() || list.empty()) return look;
  // Ids count from 1, so id 3 reads list[2]. With four rows, ids 0 and 5 both fall back to row 1.
  if (id < 1 || std::size_t(id) > list.size()) id = 1;
  const Json& row = list[std::size_t(id) - 1];
  // Each key falls back on its own: a row with just an image keeps the default front image and
  // size.
  look.image = row.value("image", look.image);
  look.front_image = row.value("front_image", look.front_image);
  look.width = row.value("width", look.width);
  look.height = row.value("height", look.height);
  return look;
}

}  // namespace

// ---- the scooter ----

void Car::rotate_to_zero() {
  // Sets the scooter upright and at rest at a raised point, from where it drops onto the road. The
  // chassis, shock bases and wheels are separate bodies, so each is placed by hand; moving the
  // chassis alone would leave the joints to drag the rest after it. The speeds of bases and wheels
  // are cleared later, in continue_callback.
  auto g = game.lock();
  if (!g || !chassis) return;
  const auto b = minigame_scene::view_bounds(false);
  double sx = 0, sy = 0;
  g->chassis_screen(sx, sy);
  auto p = chassis->position();
  if (sy > b.bottom) p.x += g->t->k("continue_fall_shift");
  // The middle height of the road's world, in the car's own coordinates (the road layers only
  // slide sideways): the road lies in the content's units in a window of any shape.
  const double centre_y = lib_dimensions::content_center_y();
  // Smaller y is higher, so min picks the higher point. If the lift were 100 and the centre 160, a
  // chassis at 400 would go to 160 and one at 200 to 100.
  p.y = std::min(p.y - g->t->k("continue_lift"), centre_y);
  chassis->set_position(p.x, p.y);
  chassis->set_rotation(0);
  chassis->set_angular_velocity(0);
  chassis->set_linear_velocity(0, 0);
  for (int i = 0; i < 2; ++i) {
    const double bx = p.x + g->t->base_reset[i][0], by = p.y + g->t->base_reset[i][1];
    if (base_bodies[i]) {
      base_bodies[i]->set_position(bx, by);
      base_bodies[i]->set_rotation(0);
    }
    if (wheel_bodies[i]) wheel_bodies[i]->set_position(bx, by + g->t->wheel_below);
  }
}

void Car::lights_blink() {
  auto signal = items["direction_light"], head = items["front_light"];
  // Ends a blink still under way before both lights go dark, so its leftover ticks cannot toggle
  // the lights of the new one.
  cancel(*this, "blink");
  if (signal) signal->is_visible = false;
  if (head) head->is_visible = false;
  auto g = game.lock();
  const int ticks = g ? int(g->t->k("lights_ticks")) : 6;
  // Shared between copies of the callback, so the count goes on even if the timer keeps a copy of
  // the lambda.
  auto tick = std::make_shared<int>(0);
  after(
      *this, "blink", g ? g->t->k("lights_tick") : 300,
      [signal, head, tick, ticks] {
        ++*tick;
        // With 6 ticks: tick 1 lights the signal, tick 2 swaps to the head light, 3 back to the
        // signal, 4 to the head light, 5 to the signal, and tick 6 turns both off.
        if (*tick == 1) {
          if (signal) signal->is_visible = true;
        } else if (*tick < ticks) {
          if (signal) signal->is_visible = !signal->is_visible;
          if (head) head->is_visible = !head->is_visible;
        } else {
          if (signal) signal->is_visible = false;
          if (head) head->is_visible = false;
        }
      },
      ticks);
}

void Car::jump() {
  auto g = game.lock();
  if (!g || !chassis) return;
  g->sound("jump");
  g->play_pet_clip("jump");
  const auto p = chassis->position();
  // The impulse acts at a point moved sideways from the chassis position, so it can turn the
  // scooter as well as lift it.
  chassis->apply_linear_impulse(0, g->t->k("jump_impulse"), p.x + g->t->k("jump_impulse_x_offset"), p.y);
  g->on_ground = false;
  // The landing in on_chassis_contact measures the flip from this angle, so it has to be noted at
  // the moment the wheels leave the road.
  g->takeoff_rotation = g->chassis_rotation();
}

// Takes the joints out of the world before the base class destroys the object. A joint the world
// has already removed is skipped, and reset then drops the reference in either case. A second call
// returns at once.
void Car::destroy() {
  if (destroyed()) return;
  auto& w = rt().single<ph::World>();
  for (auto* joints : {&pistons, &pivots})
    for (auto& j : *joints) {
      if (j && !j->removed()) w.remove_joint(j);
      j.reset();
    }
  LibObject::destroy();
}

// Builds picture and physics together. One group holds body, pet, front and lights and is moved by
// the chassis body; two hidden shock bases and two wheels are bodies of their own. Each base
// slides on the chassis through a prismatic joint and each wheel turns on its base through a
// motored revolute joint, which is how motor speed reaches the road.
CarPtr MinigameMotoRacer::create_car() {
  const Tables& tb = *t;
  auto& w = world();
  auto c = std::make_shared<Car>();
  c->name = "car";
  c->props["type"] = "car";
  c->game = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
  layers["hills"]->insert(c);
  items["car"] = c;

  const BodyLook look = body_look();
  // The scooter is dropped onto the road from the middle of the road's world, which lies in the
  // content's units: the ride starts alike in a window of any shape.
  const double start_x = lib_dimensions::content_center_x(), start_y = lib_dimensions::content_center_y();
  auto group = std::make_shared<d::Group>();
  group->name = "body_group";
  group->x = start_x;
  group->y = start_y;
  group->x_scale = group->y_scale = tb.k("scooter_scale");
  c->body_group = group;
  auto body = picture(img(look.image), look.width, look.height, "body");
  group->insert(body);
  c->items["body"] = body;
  if (tolvy) {
    tolvy->x = tb.seat_x;
    tolvy->y = tb.seat_y;
    group->insert(tolvy);
    // Notes the pet's place between the body and the front picture. A crash moves the pet to
    // another layer, and pet_uncrash needs this depth to seat it behind the front again.
    c->pet_depth = group->index_of(tolvy.get());
  }
  auto front = picture(img(look.front_image), tb.front_width, tb.front_height, "body_front", tb.front_x, 0);
  group->insert(front);
  c->items["body_front"] = front;
  for (const Light& l : tb.lights) {
    auto light = picture(img(l.image), l.width, l.height, l.name, l.x, l.y);
    light->is_visible = false;
    group->insert(light);
    c->items[l.name] = light;
  }
  c->insert(group);
  c->items["body_group"] = group;

  ph::FixtureDef chassis = ph::FixtureDef::polygon(tb.chassis).with(tb.chassis_density, tb.chassis_friction, tb.chassis_bounce);
  // The bases and wheels below carry the same group index, so the collision filter sees the whole
  // scooter as one group.
  chassis.filter.group_index = std::int16_t(tb.group_index);
  // Turns left, top, right, bottom into half sizes and a centre: {-10, -20, 30, 0} gives half
  // sizes 20 and 10 and the centre (10, -10). As a sensor the box reports contacts without pushing
  // anything.
  auto square = [](const double r[4]) {
    return ph::FixtureDef::box((r[2] - r[0]) / 2, (r[3] - r[1]) / 2, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2).sensor();
  };
  ph::BodyDef def;
  def.angular_damping = tb.angular_damping;
  // The order of the fixtures is a contract with on_chassis_contact, which takes fixture 1 for the
  // ground sensor and 2 for the head sensor. A fixture put in before them would shift both
  // meanings.
  c->chassis = w.add_body(group, def, {chassis, square(tb.ground_sensor), square(tb.head_sensor)});
  if (c->chassis) {
    // Weak, because the game owns the car, the car holds the body and the body holds this
    // callback: a shared pointer here would close the circle and keep all of them alive.
    std::weak_ptr<MinigameMotoRacer> self = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
    c->chassis->collision = [self](const ph::CollisionEvent& e) {
      if (auto g = self.lock(); g && !g->destroyed()) g->on_chassis_contact(e);
    };
  }

  ph::Filter parts;
  parts.group_index = std::int16_t(tb.group_index);
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    auto base = std::make_shared<d::Rect>(tb.base_width, tb.base_height);
    base->name = "shock_base_" + n;
    base->x = start_x + tb.base_offsets[i][0];
    base->y = start_y + tb.base_offsets[i][1];
    base->is_visible = false;
    // Put in at index 0, as the wheel is below, so both are drawn behind the body group.
    c->insert(0, base);
    c->items[base->name] = base;
    c->bases[i] = base;
    c->base_bodies[i] = w.add_body(base, ph::BodyDef{},
                                   {ph::FixtureDef{}.with(tb.base_density, tb.base_friction, tb.base_bounce).with_filter(parts)});
    auto wheel = picture(img(tb.wheel_image), tb.wheel_size, tb.wheel_size, "wheel_" + n, base->x, base->y + tb.wheel_below);
    c->insert(0, wheel);
    c->items[wheel->name] = wheel;
    c->wheels[i] = wheel;
    c->wheel_bodies[i] =
        w.add_body(wheel, ph::BodyDef{},
                   {ph::FixtureDef::circle(tb.wheel_radius).with(tb.wheel_density, tb.wheel_friction, tb.wheel_bounce).with_filter(parts)});
    if (c->chassis && c->base_bodies[i]) {
      // The axis (0, 1) lets the base move just up and down against the chassis, and the limits
      // end its travel; together they make the suspension.
      c->pistons[i] = w.new_prismatic(c->chassis, c->base_bodies[i], base->x, base->y + tb.piston_anchor_y, 0, 1);
      if (c->pistons[i]) c->pistons[i]->set_limits(tb.piston_lower, tb.piston_upper);
    }
    if (c->base_bodies[i] && c->wheel_bodies[i]) {
      c->pivots[i] = w.new_revolute(c->base_bodies[i], c->wheel_bodies[i], wheel->x, wheel->y);
      if (c->pivots[i]) {
        // The motor stays enabled for the whole ride. At speed 0 it brakes the wheel with up to
        // wheel_torque, and later calls change the speed alone.
        c->pivots[i]->enable_motor(true);
        c->pivots[i]->set_motor_speed(0);
        c->pivots[i]->set_max_motor_torque(tb.wheel_torque);
      }
    }
  }
  return c;
}

// ---- the handlebar ----

void PedalUi::set_state(const std::string& state, const std::string& pedal) {
  auto g = game.lock();
  if (!g) return;
  auto left = items["lever_left"], right = items["lever_right"];
  if (!left || !right) return;
  if (state == "activate") {
    if (pedal == "forward") right->rotation = g->t->lever_pressed_right;
    else left->rotation = g->t->lever_pressed_left;
  } else if (state == "deactivate") {
    // Both levers go to rest, whichever pedal was let go; the pedal argument counts for "activate"
    // alone.
    left->rotation = g->t->lever_rest_left;
    right->rotation = g->t->lever_rest_right;
  }
}

void PedalUi::set_monitor(double speed) {
  auto g = game.lock();
  if (!g || !needle) return;
  const double top = g->t->f.top_motor_speed;
  // The needle turns in proportion to the speed and stops at the top speed. If the sweep were 180
  // and the rest -90, speed 0 would give -90, half the top speed 0, and anything from the top
  // speed up 90.
  needle->rotation = g->t->monitor_sweep * std::min(speed, top) / top + g->t->monitor_rest;
}

PedalUiPtr MinigameMotoRacer::new_pedal_ui() {
  const Tables& tb = *t;
  auto p = std::make_shared<PedalUi>();
  p->name = "pedals_ui";
  p->game = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
  for (const PedalPart& part : tb.pedal_parts) {
    auto i = picture(img(part.image), part.width, part.height, part.name);
    i->anchor_x = part.anchor_x;
    if (part.mirrored) i->x_scale = -1;
    i->rotation = part.rotation;
    p->insert(i);
    p->items[part.name] = i;
  }
  lay_out_pedals(*p);
  p->needle = p->items["speed_indicator"];
  if (auto button = p->items["jump_front"]) {
    std::weak_ptr<MinigameMotoRacer> self = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
    button->add_touch_listener([self](const engine::TouchEvent& e) {
      auto g = self.lock();
      return g && !g->destroyed() ? g->jump_touch(e) : true;
    });
  }
  return p;
}

void MinigameMotoRacer::lay_out_pedals(PedalUi& p) const {
  const Tables& tb = *t;
  const auto b = minigame_scene::view_bounds(false);
  p.x = kContentW / 2;
  p.y = b.bottom - tb.pedal_above_bottom;
  // The pedals spread apart in a wider view.
  const double s = tb.spread_base + (b.W - tb.spread_from) * tb.spread_per_unit;
  for (const PedalPart& part : tb.pedal_parts) {
    auto i = p.items[part.name];
    if (!i) continue;
    double x = part.x + part.spread * s, y = part.y;
    // A part may be placed relative to another one. That other part has to stand earlier in
    // pedal_parts, because its x and y are read here as already worked out for the current view.
    if (!part.from.empty())
      if (auto base = p.items[part.from]) {
        x += base->x;
        y += base->y;
      }
    i->x = x;
    i->y = y;
  }
}

void MinigameMotoRacer::lay_out_view() {
  const auto b = minigame_scene::view_bounds(false);
  for (const char* key : {"sky_bg", "sky_mist", "bg_gradient"})
    if (auto n = items[key]) n->set_width(b.W);
  // The zones share the gap between them: with a view 480 wide and a gap of 20, each is 240 - 10 =
  // 230 wide. Zone 0, the gas, lies against the right edge and zone 1, the brake, against the
  // left. The same sum stands in build.
  const double zone_w = b.W / 2 - t->zone_gap / 2;
  for (int zone = 0; zone < 2; ++zone)
    if (auto r = items[zone == 0 ? "gas_pedal_touch" : "break_pedal_touch"]) {
      r->set_width(zone_w);
      r->set_height(b.H);
      r->x = zone == 0 ? b.right - zone_w / 2 : b.left + zone_w / 2;
      r->y = b.cy;
    }
  if (pedals_ui) lay_out_pedals(*pedals_ui);
  show_scenery_on_screen();
}

bool MinigameMotoRacer::jump_touch(const engine::TouchEvent& e) {
  if (e.phase != engine::TouchPhase::began || dead || !pedals_ui || running(*pedals_ui, "jump")) return true;
  ui_effects::BounceParams bp;
  bp.scales = t->jump_scales;
  bp.times = t->jump_times;
  ui_effects::bounce(pedals_ui->items["jump_front"], bp);
  // The timer does nothing when it ends; that it is running is the cooldown, which the check at
  // the top of this method tests. The brake and landing sounds are spaced out the same way.
  after(*pedals_ui, "jump", t->k("jump_cooldown"), [] {});
  if (car) car->jump();
  return true;
}

// ---- the game ----

MinigameMotoRacer::MinigameMotoRacer() { name = kScene; }

ph::World& MinigameMotoRacer::world() const { return rt().single<ph::World>(); }

// Looks the use up in the sound table and takes an unknown use as the sound's own name. The result
// is a channel or 0, never negative, so a caller can store it and pass it to stop_channel without
// a check.
int MinigameMotoRacer::sound(const std::string& use, std::optional<double> volume, int loops) {
  auto it = t->sounds.find(use);
  const std::string name = it == t->sounds.end() ? use : it->second;
  sounds_played.push_back(name);
  // Keeps the last 64 names. A name is noted before the lookup below, so the list also holds
  // sounds that were asked for and did not play.
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  // A name the sound table lacks plays nothing and keeps no channel.
  if (!sounds::find_def(name)) return 0;
  return std::max(0, sounds::play_sound(name, volume, loops));
}

void MinigameMotoRacer::play_pet_clip(const std::string& kind) {
  auto it = t->clips.find(kind);
  if (it == t->clips.end()) return;
  // The clip name is the table's prefix with a drawn number after it: prefix "ride_" and a draw of
  // 2 play "ride_2".
  const std::string clip = it->second.first + std::to_string(rnd(1, it->second.second));
  clips_played.push_back(clip);
  if (clips_played.size() > 64) clips_played.erase(clips_played.begin());
  if (tolvy) tolvy->play(0, clip, false);
}

// The speed steps in frame are multiplied by this, since they are applied once per frame and not
// by elapsed time. The fuel drain does not use it and works from the frame rate itself.
double MinigameMotoRacer::frame_factor() const { return rt().fps() == 60 ? t->f.frame_factor_60 : t->f.frame_factor_other; }

double MinigameMotoRacer::motor_speed() const { return car && car->pivots[0] ? car->pivots[0]->motor_speed() : 0; }

// The first wheel takes the full speed and the second its share. motor_speed reads back the first
// joint alone, so that joint is where the ride's speed is kept from one frame to the next.
void MinigameMotoRacer::set_motor_speed(double s) {
  if (!car) return;
  if (car->pivots[0]) car->pivots[0]->set_motor_speed(s);
  if (car->pivots[1]) car->pivots[1]->set_motor_speed(s * t->f.front_wheel_share);
}

void MinigameMotoRacer::set_fuel(double f) {
  fuel = f;
  // A full tank is 1, so the fuel level serves directly as the bar's horizontal scale: 0.5 draws
  // it half as long.
  if (auto u = ui.lock(); u && u->bar_fill) u->bar_fill->x_scale = f;
}

double MinigameMotoRacer::chassis_rotation() const { return car && car->chassis ? car->chassis->rotation() : 0; }

void MinigameMotoRacer::chassis_screen(double& x, double& y) const {
  x = y = 0;
  if (car && car->body_group) car->body_group->local_to_content(0, 0, x, y);
}

void MinigameMotoRacer::create() { build(); }

// The order of the steps matters. The layers come first because the later steps insert into them,
// the pet has to exist before create_car seats it, and the smoke emitters are hung on the body
// group that create_car makes.
void MinigameMotoRacer::build() {
  t = &tables();
  // The ride's sounds are read now, so that none is decoded by the frame that first plays it.
  for (const auto& [use, name] : t->sounds) sounds::load_sound(name);
  const auto b = minigame_scene::view_bounds(false);
  // 1. The layers, bottom to top.
  for (const char* l : {"back", "paralax_layer", "end_anim", "hills", "hills_front", "interface"}) add_layer(l)->name = l;
  hills_layer_ = layers["hills"];
  front_layer_ = layers["hills_front"];
  paralax_layer_ = layers["paralax_layer"];
  // 2. The sky and the first background items.
  build_background();
  // 3. The pet, waiting in the back until the scooter seats it.
  tolvy = minigame_figure::new_tolvy(kScene);
  if (tolvy) {
    tolvy->name = "tolvy";
    layers["back"]->insert(tolvy);
    items["tolvy"] = tolvy;
  }
  // 4. The pedal zones under the handlebar.
  const double zone_w = b.W / 2 - t->zone_gap / 2;
  for (int zone = 0; zone < 2; ++zone) {
    auto r = std::make_shared<d::Rect>(zone_w, b.H);
    r->name = zone == 0 ? "gas_pedal_touch" : "break_pedal_touch";
    r->x = zone == 0 ? b.right - zone_w / 2 : b.left + zone_w / 2;
    r->y = b.cy;
    // Hidden yet hit-testable: the rectangle draws nothing and still receives touches.
    r->is_visible = false;
    r->is_hit_testable = true;
    layers["interface"]->insert(r);
    items[r->name] = r;
    std::weak_ptr<MinigameMotoRacer> self = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
    r->add_touch_listener([self, zone](const engine::TouchEvent& e) {
      auto g = self.lock();
      return g && !g->destroyed() ? g->pedal_touch(zone, e) : true;
    });
  }
  pedals_ui = new_pedal_ui();
  layers["interface"]->insert(pedals_ui);
  items["pedals_ui"] = pedals_ui;
  // 5. The scooter with its smoke.
  car = create_car();
  init_car_smoke_particles();
  init_crash_smoke_particles();
  // 6. The first hills.
  lay_first_hills();
  // The sky, the pedals and their touch zones follow the window's shape; the road stays. The sky,
  // the far lands laid about the view's middle and the pet thrown off in a crash move with it.
  window_edges::follow(shared_from_this(), [this] { lay_out_view(); });
  window_edges::keep_at_middle(shared_from_this(), {layers["back"], layers["paralax_layer"], layers["end_anim"]});
  // 7. A fresh ride.
  paused = dead = false;
  score = 0;
  // 8. The hay.
  init_hay_particles();
  init_hay_smoke_particles();
  // 9. The frame step; 10. the engine idling.
  listen(true);
  idle_loop = sound("idle", std::nullopt, -1);
}

namespace {
void make_particles(MinigameMotoRacer& g, const ParticleRow& row, const d::GroupPtr& emitter_group) {
  auto& k = particles();
  kit_ns::Settings s;
  for (auto& [key, value] : row.settings.items()) kit_ns::set_setting(s, key, value);
  k.create_type(row.type, s);
  k.create_emitter(row.emitter, row.x, row.y, row.direction, false, row.repeating);
  k.attach(row.emitter, row.type, row.rate, row.duration);
  // Where an emitter sits and where its particles are drawn are set apart, so smoke can leave the
  // moving scooter and still be drawn in a layer that does not turn with it.
  if (emitter_group) k.set_group(row.emitter, emitter_group);
  if (auto draw = g.layers[row.draw_in]) k.set_draw_group(row.type, draw);
}
}  // namespace

void MinigameMotoRacer::init_car_smoke_particles() { make_particles(*this, t->particles.at("exhaust"), car ? car->body_group : nullptr); }
void MinigameMotoRacer::init_crash_smoke_particles() {
  make_particles(*this, t->particles.at("crash_smoke"), car ? car->body_group : nullptr);
}
void MinigameMotoRacer::init_hay_particles() {
  make_particles(*this, t->particles.at("hay"), layers["hills_front"]);
  const auto b = minigame_scene::view_bounds(false);
  // The emitter is made by the call above, so its position can be set just after it. The hay dust
  // follows the same order.
  particles().set_position(t->particles.at("hay").emitter, b.cx, b.cy);
}
void MinigameMotoRacer::init_hay_smoke_particles() {
  make_particles(*this, t->particles.at("hay_dust"), layers["hills_front"]);
  const auto b = minigame_scene::view_bounds(false);
  particles().set_position(t->particles.at("hay_dust").emitter, b.cx, b.cy);
}

void MinigameMotoRacer::listen(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) {
    if (!paused) frame(f);
  });
}

// One step of the ride. The speed is read from the joint, changed in a local variable by pedal,
// ground contact and death, and written back once near the end, so the branches do not see each
// other's half-done values. The scroll comes last, from a fresh reading of the chassis position.
void MinigameMotoRacer::frame(const engine::FrameInfo& f) {
  const Tables::FrameConstants& tb = t->f;
  const auto b = minigame_scene::view_bounds(false);
  const double F = frame_factor();
  double s = motor_speed();
  if (pedals_ui) pedals_ui->set_monitor(s);
  double sx = 0, sy = 0;
  chassis_screen(sx, sy);
  if (!dead) {
    const double fps = rt().fps() > 0 ? rt().fps() : 60;
    // The table gives the drain of one frame at 30 frames a second. At 60 a frame takes half of
    // that, so a second of riding costs the same at either rate.
    double u = tb.fuel_drain_30 * 30 / fps;
    const double top = tb.top_motor_speed;
    if (pedal == "forward") {
      // In the air the gas adds speed just up to the lower airborne limit. The doubled drain
      // belongs to this branch, so holding the gas at top speed costs no more fuel than coasting.
      if (s < top && (on_ground || s < tb.airborne_motor_limit)) {
        s += tb.gas_step * F;
        u *= 2;
      }
      if (!on_ground) {
        if (car && car->chassis) car->chassis->apply_angular_impulse(-tb.air_impulse);
        s = std::max(0.0, s - tb.air_gas_loss * F);
      }
    } else if (s > 0) {
      if (pedal == "backward" && on_ground) s -= tb.brake_ground * F;
      else if (pedal == "backward") {
        // Opposite in sign to the gas pedal's impulse, so the two pedals tip the scooter opposite
        // ways in the air. This branch needs a speed above 0, so the brake tips it only while the
        // motor still runs.
        if (car && car->chassis) car->chassis->apply_angular_impulse(tb.air_impulse);
        s -= tb.brake_air * F;
      } else if (on_ground) s -= tb.coast_ground * F;
      else s -= tb.coast_air * F;
      // Stops at 0, so braking never turns into reverse.
      s = std::max(0.0, s);
    }
    // death_callback sets dead, so the next frame takes the other branch and the fall sounds once.
    // If the tank runs dry in the same frame, death_callback is called twice, and its timer check
    // still leaves one report.
    if (sy > b.bottom) {
      cancel_all_loops();
      death_callback();
      sound("fall");
    }
    double level = fuel - u;
    if (level <= 0) {
      cancel_all_loops();
      death_callback();
      level = tb.fuel_empty;
    } else if (level < tb.low_fuel && !is_gas_low) {
      // The is_gas_low flag, set by this call, keeps the warning from starting afresh on each
      // later frame below the limit.
      bounce_gas_bar(true);
    }
    set_fuel(level);
  } else {
    if (s > 0) s = std::max(0.0, s - tb.dead_slow_down * F);
    if (car && car->chassis) {
      auto v = car->chassis->linear_velocity();
      const double step = tb.dead_drift;
      // Moves the sideways speed toward 0 by a fixed step: with a step of 5, 12 becomes 7, then 2,
      // then 0. Without the test against the step it would swing about 0. The vertical speed is
      // kept, so the wreck still falls.
      v.x = std::abs(v.x) <= step ? 0 : v.x - std::copysign(step, v.x);
      car->chassis->set_linear_velocity(v.x, v.y);
    }
  }
  set_motor_speed(s);
  // The camera holds the chassis at a fifth of the screen.
  chassis_screen(sx, sy);
  // With the fraction at a fifth, 480 gives 96: a chassis seen at 120 asks for a scroll of 24.
  scroll(sx - kContentW * tb.camera_x_fraction);
  if (tolvy) tolvy->step(f.time_ms);
}

// ---- the pedals ----

bool MinigameMotoRacer::pedal_touch(int zone, const engine::TouchEvent& e) {
  const std::string name = zone == 0 ? "forward" : "backward";
  auto rect = items[zone == 0 ? "gas_pedal_touch" : "break_pedal_touch"];
  if (e.phase == engine::TouchPhase::began) {
    if (dead || !rect) return true;
    // The focus keeps this finger's later events coming to the zone even when it slides off, so
    // its end is not missed and the pedal does not stick.
    rect->set_focus(e.id);
    zone_touch_[zone] = e.id;
    if (pedals_ui) pedals_ui->set_state("activate", name);
    pedal = name;
    const double s = motor_speed();
    set_motor_speed(s);
    if (zone == 1) {
      if (s > tb_speed("brake_clip_speed") && on_ground) {
        play_pet_clip("stop");
        if (!running(*this, "brake_sound")) {
          sound("brake");
          after(*this, "brake_sound", t->k("brake_sound_gap"), [] {});
        }
      }
      if (car && car->items["back_light"]) car->items["back_light"]->is_visible = true;
    } else {
      play_pet_clip("gas");
      acc_loop = sound("acc_1");
      // acc_1 covers the first moments and the endless acc_2 takes over after the delay.
      // release_pedal cancels this timer, so a short tap never starts the loop.
      after(*this, "acc_2", t->k("gas_loop_delay"), [this] {
        gas_loop = sound("acc_2", 1.0, -1);
        acc_2_playing = true;
      });
      const std::string& exhaust = t->particles.at("exhaust").emitter;
      if (on_ground && s < t->k("exhaust_speed") && !particles().is_running(exhaust)) particles().start(exhaust);
    }
    return true;
  }
  // Each zone remembers the finger that pressed it. The end of any other touch is ignored, and two
  // fingers can hold both pedals at once.
  if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && zone_touch_[zone] == e.id) {
    if (rect) rect->release_focus(e.id);
    zone_touch_[zone] = -1;
    release_pedal(zone);
  }
  return true;
}

double MinigameMotoRacer::tb_speed(const std::string& key) const { return t->k(key); }

// Works from the touches still held, so pedal_touch must clear the released zone first. With both
// pedals down, letting go of the brake returns to the gas; letting go of the gas returns to the
// brake and lights the back light again. With neither held the pedal is "non".
void MinigameMotoRacer::release_pedal(int) {
  if (pedals_ui) pedals_ui->set_state("deactivate");
  auto back_light = car ? car->items["back_light"] : nullptr;
  if (back_light) back_light->is_visible = false;
  if (zone_touch_[0] >= 0) {
    pedal = "forward";
  } else if (zone_touch_[1] >= 0) {
    pedal = "backward";
    if (back_light) back_light->is_visible = true;
  } else {
    pedal = "non";
  }
  if (pedal != "forward") {
    cancel(*this, "acc_2");
    stop_channel(acc_loop);
    if (acc_2_playing) {
      stop_channel(gas_loop);
      acc_2_playing = false;
      // Played just when the endless loop had begun; after a short tap, acc_1 is cut without it.
      sound("gas_off");
    }
  }
}

// ---- ground contact, flips and the crash ----

void MinigameMotoRacer::on_chassis_contact(const ph::CollisionEvent& e) {
  if (dead || e.phase != ph::Phase::began || !e.other_node || !car || !car->chassis) return;
  const std::string type = e.other_node->props.value("type", "");
  if (e.self_fixture == 1 && is_ground(type)) {
    const double rotation = chassis_rotation();
    // A flip or a landing sound needs a touchdown from the air. Rolling from one road piece onto
    // the next finds on_ground already set and skips this block.
    if (!on_ground) {
      // The physics engine turns in single precision: a turn of exactly the flip angle stays below it.
      if (std::abs(takeoff_rotation - rotation) > t->k("flip_angle") + 1e-3) {
        const auto b = minigame_scene::view_bounds(false);
        // The sign of the turn names the flip: taking off at 10 and landing at -350 is a turn of
        // 360, and as the takeoff angle is the larger one it is a backflip, the way the gas pedal
        // turns the scooter.
        flip_score(kContentW * t->k("camera_x_fraction"), b.cy + t->flip_popup.landing_y,
                   languages::get_text(takeoff_rotation > rotation ? "mng_backflip" : "mng_frontflip"));
      }
      if (!running(*this, "landing_sound")) {
        sound("landing");
        after(*this, "landing_sound", t->k("landing_sound_gap"), [] {});
      }
    }
    on_ground = true;
    const double noted_y = e.other_node->y;
    const double threshold = t->landing_thresholds.count(type) ? t->landing_thresholds.at(type) : 35;
    // Contacts that end are not looked at, so leaving the road is found by height instead. With
    // the default threshold of 35, a body at y 200 over a piece at 240 is 40 away when the timer
    // fires: it counts as airborne, and the flip is measured from that moment.
    after(*this, "airborne", t->k("airborne_check_delay"), [this, noted_y, threshold] {
      if (!car || !car->body_group) return;
      if (std::abs(car->body_group->y - noted_y) > threshold) {
        on_ground = false;
        takeoff_rotation = chassis_rotation();
      }
    });
  } else if (e.self_fixture == 2 && (is_ground(type) || type == "hay_rack")) {
    // Set before anything else, so that further contacts return at the top of this method and
    // cannot start a second crash.
    dead = true;
    pet_crash();
    particles().start(t->particles.at("crash_smoke").emitter);
    particles().stop(t->particles.at("exhaust").emitter);
  }
}

// Takes the pet off the scooter and chains three tweens: the flight, the star growing, the star
// shrinking. The last one calls death_callback, so the end of the ride is reported after the
// animation; without a pet it is reported at once. Each callback first checks that the game still
// exists.
void MinigameMotoRacer::pet_crash() {
  const Tables& tb = *t;
  const auto b = minigame_scene::view_bounds(false);
  cancel_all_loops();
  sound("crash");
  if (!tolvy) {
    death_callback();
    return;
  }
  tolvy->hold_clips = true;
  if (tolvy->char_skeleton) tolvy->char_skeleton->set_to_setup_pose();
  double sx = 0, sy = 0;
  // The position goes through screen coordinates into those of the new layer, so the pet does not
  // jump when its parent changes. It has to be read before the insert, while the pet still belongs
  // to the scooter.
  tolvy->local_to_content(0, 0, sx, sy);
  auto layer = layers["end_anim"];
  double lx = 0, ly = 0;
  layer->content_to_local(sx, sy, lx, ly);
  layer->insert(tolvy);
  tolvy->x = lx;
  tolvy->y = ly;
  // In the seat the pet turned with its group; in the new layer it needs the chassis angle as its
  // own.
  tolvy->rotation = chassis_rotation();
  tolvy->x_scale = tolvy->y_scale = tb.crash_scale;
  const double to_x = lx + rnd((long long)tb.crash_x_from, (long long)tb.crash_x_to);
  // About the view's middle, less the layer's own move with the middle since the game began.
  const double to_y = double(rnd((long long)(b.cy + tb.crash_y_from), (long long)(b.cy + tb.crash_y_to))) - layer->y;
  std::weak_ptr<MinigameMotoRacer> self = std::static_pointer_cast<MinigameMotoRacer>(shared_from_this());
  tolvy->transitions.set(
      "crash", minigame_scene::tween(tolvy, {{"x", to_x}, {"y", to_y}, {"rotation", tolvy->rotation + tb.crash_turn},
                                             {"xScale", tb.crash_end_scale}, {"yScale", tb.crash_end_scale}},
                                     tb.crash_flight, "", [self, to_x, to_y] {
                                       auto g = self.lock();
                                       if (!g || g->destroyed()) return;
                                       g->tolvy->is_visible = false;
                                       const Tables& tb = *g->t;
                                       auto star = picture(tb.blink.image, tb.blink.width, tb.blink.height, "blink_star", to_x, to_y);
                                       star->x_scale = star->y_scale = 0.0001;
                                       g->layers["end_anim"]->insert(star);
                                       g->items["blink_star"] = star;
                                       g->blink_star = star;
                                       std::weak_ptr<d::Node> ws = star;
                                       g->transitions.set(
                                           "blink", minigame_scene::tween(
                                                        star, {{"xScale", 1}, {"yScale", 1}, {"rotation", tb.blink_turn_1}}, tb.blink_step, "",
                                                        [self, ws] {
                                                          auto g2 = self.lock();
                                                          auto s2 = ws.lock();
                                                          if (!g2 || g2->destroyed() || !s2) return;
                                                          const Tables& t2 = *g2->t;
                                                          // Stored under the same key as the first half, so
                                                          // the one cancel in pet_uncrash stops the star in
                                                          // either half.
                                                          g2->transitions.set(
                                                              "blink",
                                                              minigame_scene::tween(s2, {{"xScale", t2.blink_end_scale}, {"yScale", t2.blink_end_scale}, {"rotation", t2.blink_turn_2}},
                                                                                    t2.blink_step, "", [self, ws] {
                                                                                      auto g3 = self.lock();
                                                                                      if (auto s3 = ws.lock()) s3->is_visible = false;
                                                                                      if (g3 && !g3->destroyed()) g3->death_callback();
                                                                                    }));
                                                        }));
                                     }));
}

// Undoes a crash at whatever point it has reached. continue_callback also calls it after a fall or
// an empty tank, when the pet never left its seat; then it just seats the pet again and stops
// smoke and loops.
void MinigameMotoRacer::pet_uncrash() {
  auto& k = particles();
  for (const char* p : {"exhaust", "crash_smoke"}) {
    k.stop(t->particles.at(p).emitter);
    k.clear(t->particles.at(p).emitter);
  }
  if (tolvy && car && car->body_group) {
    // The tweens end before the pet is seated, or they would go on moving it, now in the scooter's
    // coordinates.
    tolvy->cancel_transition(std::string("crash"));
    lib_object::tweens().cancel_target(tolvy.get());
    // Held to the present number of children, so the insert never points past the end of the
    // group.
    const int depth = std::min<int>(car->pet_depth, int(car->body_group->num_children()));
    car->body_group->insert(std::size_t(depth), tolvy);
    tolvy->x = t->seat_x;
    tolvy->y = t->seat_y;
    tolvy->rotation = 0;
    tolvy->x_scale = tolvy->y_scale = 1;
    tolvy->is_visible = true;
    if (tolvy->char_skeleton) tolvy->char_skeleton->set_to_setup_pose();
    tolvy->hold_clips = false;
    play_pet_clip("idle");
  }
  cancel_all_loops();
  cancel_transition(std::string("blink"));
  if (items.count("blink_star")) destroy_item("blink_star");
  blink_star.reset();
}

// ---- scoring and fuel ----

void MinigameMotoRacer::increase_score(double x, double y) {
  score += int(t->k("star_points"));
  auto u = ui.lock();
  if (!u) return;
  auto layer = layers["hills"];
  double lx = 0, ly = 0;
  // The star's screen position is turned into hills coordinates and the notice is put in that
  // layer, so the points move along with the road. The notices of a flip get no group and are
  // placed by screen position.
  layer->content_to_local(x, y, lx, ly);
  minigame_lib_ui::MinigameUi::Notice n;
  n.inc_score = t->k("star_points");
  n.group = layer;
  n.x = lx + t->star_popup.x;
  n.y = ly + t->star_popup.y;
  n.size = t->star_popup.size;
  n.fade = t->star_popup.fade;
  n.distance = t->star_popup.distance;
  u->set_score_text(score, n);
}

// The points count even when the UI is gone. Otherwise two notices go out: the first carries the
// new score and the points, the second has no score and shows just the name of the flip.
void MinigameMotoRacer::flip_score(double x, double y, const std::string& text) {
  score += int(t->k("flip_points"));
  const Popup& p = t->flip_popup;
  if (auto u = ui.lock()) {
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = t->k("flip_points");
    n.x = x + p.x;
    n.y = y + p.y;
    n.size = p.size;
    n.fade = p.fade;
    n.distance = p.distance;
    u->set_score_text(score, n);
    minigame_lib_ui::MinigameUi::Notice m;
    m.text = text;
    m.x = x + p.x;
    m.y = y + p.text_y;
    m.size = p.text_size;
    m.fade = p.fade;
    m.distance = p.distance;
    u->set_score_text(std::nullopt, m);
  }
  sound("flip");
}

void MinigameMotoRacer::increase_gas() {
  // Clears is_gas_low as well, so the warning can start again the next time the tank runs low.
  bounce_gas_bar(false);
  set_fuel(1);
}

// On and off both begin by stopping the timer and any bounce and setting the scale back to 1,
// since a bounce cut short would leave the bar at an in-between size. Only then does "on" sound
// the warning at once and set the timer to repeat it.
void MinigameMotoRacer::bounce_gas_bar(bool on) {
  is_gas_low = on;
  cancel(*this, "gas_bar");
  auto u = ui.lock();
  auto bar = u ? u->progress_bar : nullptr;
  if (bar) {
    ui_effects::BounceParams stop;
    stop.action = "stop";
    ui_effects::bounce(bar, stop);
    bar->x_scale = bar->y_scale = 1;
  }
  if (!on) return;
  // The bar belongs to the UI, so the timer holds it weakly and leaves out the bounce once it is
  // gone.
  std::weak_ptr<d::Node> wb = bar;
  auto once = [this, wb] {
    sound("gas_low");
    auto b = wb.lock();
    if (!b) return;
    const double s = t->k("gas_bar_scale"), ms = t->k("gas_bar_step");
    ui_effects::BounceParams bp;
    bp.scales = {s, 1, s, 1};
    bp.times = {ms, ms, ms, ms};
    ui_effects::bounce(b, bp);
  };
  once();
  after(*this, "gas_bar", t->k("gas_bar_repeat"), once, 0);
}

void MinigameMotoRacer::cancel_all_loops() {
  stop_channel(idle_loop);
  stop_channel(gas_loop);
  // Cleared along with the channel, so a later release_pedal does not play gas_off for a loop that
  // has already ended.
  acc_2_playing = false;
}

// ---- the frame's calls ----

void MinigameMotoRacer::pause_callback() {
  mini.toggle_pause(*this, paused, {.world = true, .particles = true, .listen = [this](bool on) { listen(on); }});
}

// A fall, an empty tank and the end of the crash animation all meet here, the last with dead
// already set. The UI hears of it after death_delay, and the pedals and the fuel warning are reset
// at once.
void MinigameMotoRacer::death_callback() {
  dead = true;
  if (tolvy) tolvy->hold_clips = true;
  if (pedals_ui) pedals_ui->set_state("deactivate");
  bounce_gas_bar(false);
  if (running(*this, "death")) return;  // one call of the frame for one end of the ride
  after(*this, "death", t->k("death_delay"), [this] {
    ++deaths_reported;
    if (auto u = ui.lock()) u->death_controller();
  });
}

// The order matters: the chassis is first moved along the road, then rotate_to_zero reads that
// position and brings bases and wheels to it, and the pet is seated after that.
void MinigameMotoRacer::continue_callback() {
  dead = false;
  if (auto u = ui.lock()) u->disable_pause(false);
  bounce_gas_bar(false);
  set_fuel(1);
  is_gas_low = false;
  // Back on the road: past a gap or a special stretch the crash lay on, else where it happened.
  if (car && car->body_group) {
    const auto b = minigame_scene::view_bounds(false);
    const auto bounds = car->body_group->content_bounds();
    double sx = 0, sy = 0;
    chassis_screen(sx, sy);
    const double xc = (bounds.x_min + bounds.x_max) / 2;
    const bool fell = sy > b.bottom;
    const double offset = layers["hills"]->x;
    // Goes from the newest road piece to the oldest and looks for one that overlaps the scooter
    // sideways. After a fall any such piece counts; otherwise only a "jump" or "special" one does,
    // so a crash on plain road keeps its x.
    for (auto it = hill_list.rbegin(); it != hill_list.rend(); ++it) {
      const HillPtr& h = it->second;
      const double left = h->span_left + offset, right = h->span_right + offset;
      if (!(left < bounds.x_max && bounds.x_min < right)) continue;
      if (!(fell || h->hill_type == "jump" || h->hill_type == "special")) continue;
      auto older = hill_list.find(h->index - 1);
      if (older != hill_list.end() && older->second->hill_type == "special") break;
      if (car->chassis) {
        auto p = car->chassis->position();
        // Puts the scooter's left edge at the right end of the piece: for a scooter from 400 to
        // 460 and a piece ending at 500, the shift is (500 - 430) + 30 = 100, which gives 500 to
        // 560.
        car->chassis->set_position(p.x + (right - xc) + (bounds.x_max - bounds.x_min) / 2, p.y);
      }
      break;
    }
  }
  if (car) car->rotate_to_zero();
  // A continue starts a fresh flight: the turn before the crash pays nothing.
  takeoff_rotation = 0;
  pet_uncrash();
  set_motor_speed(0);
  if (car)
    for (int i = 0; i < 2; ++i)
      for (auto& body : {car->base_bodies[i], car->wheel_bodies[i]})
        if (body) {
          // rotate_to_zero stops the chassis alone; speed left in the bases and wheels would pull
          // it off again through the joints.
          body->set_linear_velocity(0, 0);
          body->set_angular_velocity(0);
        }
}

void MinigameMotoRacer::destroy() {
  if (destroyed()) return;
  // The frame listener goes first, so no step can run on a ride that is half taken apart. The car
  // then removes its joints before the hills and the base object are destroyed.
  listen(false);
  cancel_all_loops();
  stop_channel(acc_loop);
  // The effects went with the scene's clean-up, which removes every type and emitter once.
  if (car) car->destroy();
  for (auto& [i, h] : hill_list) h->destroy();
  hill_list.clear();
  bg_items_.clear();
  newest_land_.reset();
  newest_hill_.reset();
  hills_layer_.reset();
  front_layer_.reset();
  paralax_layer_.reset();
  LibObject::destroy();
  car.reset();
}

MinigameMotoRacerPtr new_minigame_moto_racer() {
  auto g = std::make_shared<MinigameMotoRacer>();
  // Called after make_shared and not from the constructor, because build uses shared_from_this,
  // which throws while no shared pointer owns the object.
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The scene's row runs the physics world (gravity 9.8, 30 units a metre) from create to destroy,
  // turns multitouch on and sends the gas cans picked up to the achievement.
  composer.register_scene(kScene, [] {
    // The manager is given a factory, so the game is not built at registration. The shared scene
    // template gets the game's maker, the tables' error and the gas_cans member as arguments,
    // which keeps this game's details out of it.
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameMotoRacer>>(
        "hen_bg_music", [] { return new_minigame_moto_racer(); }, [] { return tables().error; }, kPrefix,
        &MinigameMotoRacer::gas_cans);
  });
}

}  // namespace game::minigame_moto_racer
