// The sink's working parts: the tap with its stream and drops, the basin water and the plug,
// the floating dirt, the soap dispenser with its bubbles, the brush and its foam, and the bath
// toy floating between the basin's walls.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/sink_scene.hpp"
#include "game/rooms/sink_scene_internal.hpp"
#include "game/sound/sounds.hpp"

namespace game::rooms::sink_scene {

using namespace detail;
using engine::display::Image;
using engine::display::Node;
using engine::physics::BodyDef;
using engine::physics::BodyType;
using engine::physics::FixtureDef;

namespace {

// The table's pushes are metric values for a circle of radius 25 at density 1 (about 2.2 kg at
// 30 units a metre). Scaled once here: one push sends the toy about half across the basin before
// its damping stops it, the largest turn spins it about once a second.
constexpr double kPushScale = 1.6;
constexpr double kTurnScale = 0.3;

// Gives null for a null node as well as for a node that is not a sprite, so callers test the
// result once before they use it.
std::shared_ptr<engine::display::Sprite> sprite_of(const NodePtr& n) {
  return std::dynamic_pointer_cast<engine::display::Sprite>(n);
}

}  // namespace

// ---------------------------------------------------------------- particles

void Sink::make_particles() {
  auto& kit = lib_particles::particles();
  if (globals().stage) kit.set_stage(globals().stage);
  const Json& tables = def().value("particles", Json::object());
  // Types, emitters and attachments are made just where the kit lacks them, so building the scene
  // again does not attach a type to the same emitter twice. An entry without a type is skipped.
  for (const auto& [key, t] : tables.items()) {
    const std::string type = t.value("type", "");
    if (type.empty()) continue;
    if (!kit.has_type(type)) {
      engine::particles::Settings s;
      const Json settings = t.value("settings", Json::object());
      for (const auto& [name, value] : settings.items()) engine::particles::set_setting(s, name, value);
      kit.create_type(type, s);
    }
    // Set outside the has_type test, because a type made earlier must also be tied to the hands
    // layer this scene holds now.
    if (t.value("drawn_in", "") == "hands") kit.set_draw_group(type, layers["hands"]);
    std::vector<std::string> emitters;
    if (t.contains("emitters"))
      for (const auto& e : t["emitters"]) emitters.push_back(e.get<std::string>());
    else
      emitters.push_back(t.value("emitter", ""));
    for (const auto& e : emitters) {
      if (!kit.has_emitter(e))
        kit.create_emitter(e, cx() + number(t, "x"), cy() + number(t, "y"), number(t, "direction"), false,
                           t.value("looping", false));
      if (!kit.has_attachment(e, type))
        kit.attach(e, type, number(t, "rate"), number(t, "duration"), number(t, "delay"));
    }
  }
  // The bubbles die when touched, and the touch goes on to what lies beneath; a dying bubble
  // pops with a sound one time in two.
  const Json& bubbles = tables.value("bubbles", Json::object());
  const std::string btype = bubbles.value("type", "BTH_P_BUBBLES2");
  const std::string bemitter = bubbles.value("emitter", "BTH_E_BUBBLES2");
  kit.set_touch_listener(btype, [](std::uint64_t particle, const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::began) lib_particles::particles().end_particle(particle);
    return false;
  });
  std::vector<std::string> pops;
  for (const auto& s : bubbles.value("pop_sounds", Json::array())) pops.push_back(s.get<std::string>());
  // The listener outlives this method, so it holds its own copy of the names. The empty test comes
  // first, as random(1, 0) would have no valid index to give. With three sounds random yields 1 to
  // 3, hence the minus 1 for the index.
  kit.set_death_listener(bemitter, [pops](const engine::particles::DeathNotice&) {
    if (pops.empty() || random(1, 2) <= 1) return;
    rooms::play(pops[std::size_t(random(1, (long long)pops.size()) - 1)]);
  });
}

// ---------------------------------------------------------------- tap, water, plug

void Sink::play_water_loop(bool on) {
  // The old channel is stopped before a new one starts, so two loops never overlap and the last id
  // is not lost. A channel of 0 means that nothing plays.
  if (loop_channel) {
    rooms::stop_channel(loop_channel);
    loop_channel = 0;
  }
  if (on) loop_channel = rooms::play("sink_water", -1);
}

// The mode has three states: true cuts a running drain sound and starts it anew, false fades it
// out over 250 ms, and no value cuts it at once. In the last two cases plug_audio ends at 0.
void Sink::sink_plug_sound(std::optional<bool> mode) {
  if (plug_audio) {
    if (mode && !*mode && sounds::audio()) sounds::audio()->fade_out(plug_audio, 250);
    else rooms::stop_channel(plug_audio);
    plug_audio = 0;
  }
  if (mode && *mode) plug_audio = rooms::play("sink_drain");
}

void Sink::scale_dirt(const NodePtr& splat) {
  if (splat) pulse_dirt(splat, true);
}

// One half of a splat's pulse: shrink to 0.9 (or grow back to 1) while turning by -3 to 3
// degrees in 2 to 4 s, then the other half, without end.
void Sink::pulse_dirt(const NodePtr& splat, bool shrink) {
  // The endless pulse holds the splat weakly, so it does not keep a removed splat alive; once the
  // lock fails, the chain ends. The turn is added to the present rotation, so the angle wanders
  // over time instead of returning to a fixed one.
  std::weak_ptr<Node> w = splat;
  const double scale = shrink ? 0.9 : 1.0;
  auto id = move(splat, {{"xScale", scale}, {"yScale", scale}, {"rotation", splat->rotation + double(random(-3, 3))}},
                 double(random(2000, 4000)), "", guard([this, w, shrink] {
                   if (auto s = w.lock()) pulse_dirt(s, !shrink);
                 }));
  lib_object::set_tween_slot(*splat, "transition", id);
}

// Toggles the tap. Whatever the other state left running is cancelled first, in both directions:
// the wash timer, the fill or drain tween, the fading dirt and the drain sound. Closing the tap
// halfway through a fill thus leaves the water at the alpha it has reached.
void Sink::pipe_animation() {
  cancel_timer("water_flow");
  cancel_transition("water_fill");
  for (int i = 1; i <= dirt_count; ++i) cancel_transition("water_dirt_" + std::to_string(i));
  sink_plug_sound();
  auto pipe = item("pipe_base");
  auto stream = sprite_of(item("water_splash"));
  auto water = item("water");
  auto& kit = lib_particles::particles();
  if (!pipe) return;
  if (is_opened()) {
    pipe->props["is_opened"] = false;
    if (stream) {
      stream->is_visible = false;
      stream->pause();
    }
    if (kit.has_emitter("WaterEmmiter")) kit.stop("WaterEmmiter");
    play_water_loop(false);
    return;
  }
  pipe->props["is_opened"] = true;
  if (water) water->props["can_add_toy"] = true;
  if (stream) {
    stream->is_visible = true;
    stream->play();
  }
  timers.set("water_flow", lib_object::timers().after(kTickMs, guard([this](const engine::TimerEvent&) { wash_tick(); }), 0));
  if (kit.has_emitter("WaterEmmiter")) kit.start("WaterEmmiter");
  // add_toy_physics returns early while has_physics is set, so the flag is cleared first. The body
  // still exists and is reused; the call just gives it a fresh push along the line between the toy
  // and the basin's centre.
  if (has_physics) {
    auto toy = item("toy");
    has_physics = false;
    add_toy_physics(true, Push{toy->x, toy->y, cx(), cy()});
  }
  // The time shrinks with what is left to fill, which keeps the pace even: from alpha 0.4 the fill
  // takes 0.6 of kFillMs. Full water needs no tween.
  if (water && water->alpha < 1) {
    auto id = move(water, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, kFillMs * (1 - water->alpha), "",
                   guard([this] { transitions.erase("water_fill"); }));
    transitions.set("water_fill", id);
  }
  play_water_loop(true);
}

// Drains the basin, and does nothing while the tap runs or when the water is already gone.
// Touching the plug again during a drain restarts the tween for the remaining share, so at alpha
// 0.5 it takes half of kDrainMs, while the sound already playing goes on.
void Sink::sink_plug_touch() {
  auto water = item("water");
  if (!water || water->alpha <= 0 || is_opened()) return;
  if (!plug_audio) sink_plug_sound(true);
  water->props["can_add_toy"] = false;
  cancel_transition("water_fill");
  const double t = kDrainMs * water->alpha;
  auto id = move(water, {{"xScale", 0.15}, {"yScale", 0.15}, {"alpha", 0}}, t, "", guard([this] {
                   transitions.erase("water_fill");
                   sink_plug_sound(false);
                 }));
  transitions.set("water_fill", id);
  drain_toy();
  for (int i = 1; i <= dirt_count; ++i) {
    const std::string key = "water_dirt_" + std::to_string(i);
    auto splat = item(key);
    cancel_transition(key);
    if (!splat) continue;
    // The dirt's fade is a fixed share of the water's drain time, so both shorten together. Its
    // key is shared with pipe_animation, which cancels the fade when the tap is opened.
    transitions.set(key, move(splat, {{"alpha", 0}}, kDrainDirtShare * t, "", guard([this, key] { transitions.erase(key); })));
  }
}

// ---------------------------------------------------------------- soap and brush

void Sink::soap_animation() {
  if (transitions.contains("soap_push")) return;  // a press runs: ignored entirely
  Json task{{"task", "use_sink_soap"}};
  rt().bus().post("daily_challenge", task);
  auto head = item("soap_head_up");
  auto group = item("soap_group");
  if (!head || !group) return;
  const double nx = group->x + 8, ny = group->y + 20;  // the nozzle
  // A press has two halves of 250 ms, head down and head up, both held under "soap_push", so
  // further presses are ignored for about half a second. The blob starts its flight between the
  // halves and travels while the head rises.
  transitions.set("soap_push", move(head, {{"xScale", 0.8}, {"yScale", 0.8}}, 250, "outCubic", guard([this, head, nx, ny] {
                    transitions.erase("soap_push");
                    const std::string side = next_right ? "right" : "left";
                    // The sides take turns, and the turn passes on even when no blob can be shown
                    // for this paw.
                    next_right = !next_right;
                    SinkHands::Paw* paw = hands ? &hands->paw(side) : nullptr;
                    auto soap = paw ? hands->soap(*paw) : nullptr;
                    const std::string key = "soap_splat_" + side;
                    auto blob = item(key);
                    // One blob per side is made on first use and kept in items; later presses
                    // reset its place, scale and alpha and send it off again.
                    if (!blob && soap) {
                      const int k = soap->props.value("image_id", 1);
                      auto img = std::make_shared<Image>(image_path("sink/soap" + std::to_string(k) + ".png"), 137, 270);
                      img->name = key;
                      img->anchor_y = 0;  // as the paw's soap layer, so that it lands on it
                      layers["front"]->insert(img);
                      items[key] = img;
                      blob = img;
                    }
                    if (blob && soap) {
                      // The right blob is the left one mirrored: its x scale runs from -0.1 to
                      // -0.7 instead of 0.1 to 0.7. The negative y scale turns both upside down.
                      const double mirror = side == "right" ? -1 : 1;
                      blob->x = nx;
                      blob->y = ny;
                      blob->x_scale = 0.1 * mirror;
                      blob->y_scale = -0.1;
                      blob->alpha = 1;
                      blob->is_visible = true;
                      double tx = 0, ty = 0;
                      // The target is the origin of the paw's own soap layer in content
                      // coordinates, read once as the flight starts.
                      soap->local_to_content(0, 0, tx, ty);
                      std::weak_ptr<Node> wb = blob, ws = soap;
                      transitions.set("soap_position",
                                      move(blob, {{"x", tx}, {"y", ty}, {"xScale", 0.7 * mirror}, {"yScale", -0.7}, {"alpha", 0.3}},
                                           250, "outCubic", guard([this, wb, ws, side] {
                                             transitions.erase("soap_position");
                                             if (auto b = wb.lock()) b->is_visible = false;
                                             if (auto s = ws.lock()) {
                                               // A tween still running on the paw's soap would
                                               // overwrite the alpha set below, so it is cancelled
                                               // before the soap is shown at full strength.
                                               lib_object::cancel_tween_slot(*s, "transition");
                                               s->is_visible = true;
                                               s->alpha = 1;
                                             }
                                             (side == "right" ? is_right_soaped : is_left_soaped) = false;
                                           })));
                    }
                    transitions.set("soap_push", move(head, {{"xScale", 1}, {"yScale", 1}}, 250, "outCubic",
                                                      guard([this] { transitions.erase("soap_push"); })));
                  })));
  auto& kit = lib_particles::particles();
  if (kit.has_emitter("BTH_E_BUBBLES2")) {
    // The emitter is moved to the nozzle before it starts, so the first bubbles appear there. One
    // still running from an earlier press is moved but not restarted.
    kit.set_position("BTH_E_BUBBLES2", nx, ny);
    if (!kit.is_running("BTH_E_BUBBLES2")) kit.start("BTH_E_BUBBLES2");
  }
  rooms::play("sink_shampoo_squeze");
}

void Sink::brush_event(const NodePtr& brush) {
  if (!hands || hands->destroyed() || !brush) return;
  const double bx = brush->x - 20, by = brush->y + 30;  // the bristles
  // Each paw is tested on its own, so one stroke can work on both. The bristles must be less than
  // 30 units away across and less than 40 up or down: 29 across counts, 30 does not.
  bool under[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    double px = 0, py = 0;
    hands->brushing_point(hands->paws[i], px, py);
    under[i] = std::abs(bx - px) < 30 && std::abs(py - by) < 40;
  }
  if (!under[0] && !under[1]) return;
  SinkHands::Paw* acted = nullptr;
  double lx = 0, ly = 0;
  for (int i = 0; i < 2; ++i) {
    SinkHands::Paw& p = hands->paws[i];
    // Mind the sense of these flags: true means the paw's soap is used up. The blob's landing in
    // soap_animation sets them to false, and brushing sets them to true once step_down brings the
    // soap to 0 or below.
    bool& no_soap = i == 0 ? is_left_soaped : is_right_soaped;
    auto soap = hands->soap(p);
    if (!under[i] || no_soap || !soap) continue;
    p.group->content_to_local(bx, by, lx, ly);
    // With both paws under the brush both lose soap, but the foam goes to the later one, paws[1].
    // The local point is written in the same pass, so it belongs to the paw kept here.
    acted = &p;
    if (step_down(soap, kSoapStep) <= 0) no_soap = true;
  }
  if (acted) move_foam("FoamEmmiter1", acted->group, lx, ly);
  // Brush events can come faster than the sound should repeat, so the pending timer blocks it for
  // 50 to 150 ms. The sound needs a paw under the brush, but no soap on it.
  if (!timers.contains("brush_sound_delay")) {
    rooms::play("sink_brush");
    timers.set("brush_sound_delay", lib_object::timers().after(double(random(50, 150)), guard([this](const engine::TimerEvent&) {
                                                                 timers.erase("brush_sound_delay");
                                                               })));
  }
}

// ---------------------------------------------------------------- the toy and the walls

void Sink::toy_look(bool wet) {
  if (auto toy = sprite_of(item("toy"))) toy->set_sequence(wet ? "toy_wet" : "toy_dry");
}

void Sink::init_toy_physics() {
  auto& w = world();
  const Json& points = def().value("rim_points", Json::array());
  const Json& wall = def().value("walls", Json::object());
  const std::size_t n = points.size();
  BodyDef d;
  d.type = BodyType::static_body;
  // Adding n before taking 2 away keeps the unsigned index from wrapping below zero. With four
  // points, wall 1 gives (1 + 4 - 2) % 4 = 3, the last point, and wall 2 gives 0.
  for (std::size_t i = 1; i <= n; ++i) {
    // Wall i joins P(i-1) to P(i); wall 1 joins the last point to the first.
    const Json& a = points[(i + n - 2) % n];
    const Json& b = points[i - 1];
    const double ax = cx() + a.at(0).get<double>(), ay = cy() + a.at(1).get<double>();
    const double bx = cx() + b.at(0).get<double>(), by = cy() + b.at(1).get<double>();
    const double length = std::hypot(bx - ax, by - ay);
    // atan2 answers in radians from -pi to pi; rotation is in degrees and is kept from 0 up, so
    // -90 becomes 270.
    double angle = std::atan2(by - ay, bx - ax) * 180 / M_PI;
    if (angle < 0) angle += 360;
    const double thick = number(wall, "thickness", 10);
    auto rect = std::make_shared<engine::display::Rect>(length, thick);
    const std::string key = "bath_wall_" + std::to_string(i);
    rect->name = key;
    // The rectangle is centred on the middle of its edge and turned along it. Points (0, 0) and
    // (30, 40) give a length of 50 and a centre at (15, 20). It stays invisible and lends its
    // place and angle to the wall's body.
    rect->x = (ax + bx) / 2;
    rect->y = (ay + by) / 2;
    rect->rotation = angle;
    rect->is_visible = false;
    layers["back"]->insert(rect);
    items[key] = rect;
    if (w.running())
      w.add_body(rect, d,
                 {FixtureDef::box(length / 2, thick / 2)
                      .with(number(wall, "density", 10), number(wall, "friction", 0), number(wall, "bounce", 1))});
  }
}

// Switching on makes the body if there is none, then pushes it; switching off removes it. While
// has_physics is set, a further call to switch on does nothing, so a caller that wants another
// push clears the flag first.
void Sink::add_toy_physics(bool on, const Push& push) {
  auto toy = item("toy");
  auto& w = world();
  if (!toy) return;
  if (!on) {
    if (!has_physics) return;
    if (auto body = w.body_of(toy.get())) w.remove_body(body);
    has_physics = false;
    return;
  }
  if (has_physics) return;
  auto body = w.body_of(toy.get());
  if (!body && w.running()) {
    const Json& t = def().value("toy_body", Json::object());
    BodyDef d;
    d.type = BodyType::dynamic_body;
    d.linear_damping = number(t, "linear_damping", 0.25);
    d.angular_damping = number(t, "angular_damping", 0.25);
    body = w.add_body(toy, d,
                      {FixtureDef::circle(number(t, "radius", 25))
                           .with(number(t, "density", 1), number(t, "friction", 1), number(t, "bounce", 0.5))});
  }
  // Set even when the world is not running and no body could be made; the push is then skipped.
  has_physics = true;
  if (!body) return;
  double dx = push.x - push.x_start, dy = push.y - push.y_start;
  // An axis without a difference gets a random one, so a toy already at the target still moves
  // some way. Both draws may be 0, and the test below then avoids a division by zero.
  if (dx == 0) dx = double(random(-10, 10));
  if (dy == 0) dy = double(random(-10, 10));
  if (dx != 0 || dy != 0) {
    const double length = std::hypot(dx, dy);
    // Dividing by the length leaves just the direction, so distance does not change the strength
    // of 2 * 1.6 = 3.2. A difference of (3, 4) has length 5 and gives an impulse of (1.92, 2.56).
    body->apply_linear_impulse(dx / length * 2 * kPushScale, dy / length * 2 * kPushScale, toy->x, toy->y);
  }
  // The random turn lies between -4.5 and 4.5 and is given even when the push above was skipped
  // for want of a direction.
  body->apply_angular_impulse(double(random(-15, 15)) * kTurnScale);
}

// Pushes a floating toy along the line between it and the paw's push point, which is given in the
// paw's own coordinates and converted to content ones. As in pipe_animation, has_physics is
// cleared so that the existing body gets a new push.
void Sink::paw_touches_toy(const SinkHands::Paw& paw) {
  auto toy = item("toy");
  if (!toy || !has_physics || !paw.group) return;
  double px = 0, py = 0;
  const Json& pt = def()["hands"].value("push_point", Json::array({0, -275}));
  paw.group->local_to_content(pt.at(0).get<double>(), pt.at(1).get<double>(), px, py);
  has_physics = false;
  add_toy_physics(true, Push{toy->x, toy->y, px, py});
}

// The dry look is set even if the toy is not floating. For a floating toy the body is removed
// before the glide home, since otherwise the simulation and the glide would both move it.
void Sink::drain_toy() {
  toy_look(false);
  auto toy = item("toy");
  if (!toy || !has_physics) return;
  add_toy_physics(false);
  glide_home(toy, 400, false);
}

}  // namespace game::rooms::sink_scene
