// The jumper's bird: its skeleton and copies at the wrapped edges, its jumps and collisions, its
// death and revival, and the power-ups it carries.
#include "game/minigames/jumper/jumper.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/input/tilt_keys.hpp"
#include "engine/native/idle_timer.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/minigames/jumper/internal.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_jumper {

using namespace detail;

// ---- the bird ----

std::vector<BirdPtr> Bird::copies() const {
  // Null sides are left out, so callers can loop without checks. A bird with neither side gets an
  // empty list, which is what ends the calls that die(), revive(), add_powerup() and the removals
  // pass on to the copies.
  std::vector<BirdPtr> v;
  if (left) v.push_back(left);
  if (right) v.push_back(right);
  return v;
}

// Builds the bird's parts once. It needs the bird to be held by a shared_ptr already, because of
// shared_from_this(), and `variant` to be set, because the skin and the pictures are chosen by it.
// The cube and balloons start hidden and are shown later by the power-ups.
void Bird::load() {
  auto data = bird_data();
  rainbow_particle = std::make_shared<d::Group>();
  rainbow_particle->name = "rainbow_particle";
  rainbow_particle->x = -4;
  rainbow_particle->y = -12;
  insert(rainbow_particle);
  groups["rainbow_particle"] = rainbow_particle;
  for (int i = 1; i <= 20; ++i) {
    // The strips start at heights 95, 90 .. 0, five apart. trail() moves them by 5 and wraps at
    // 100, so this spacing makes exactly one strip wrap per call.
    auto line = picture(mini.img("rainbow_particle"), 35, 5, "line_" + std::to_string(i), 0, 100 - 5 * i);
    line->alpha = 0;
    rainbow_particle->insert(line);
    lines[static_cast<std::size_t>(i - 1)] = line;
  }
  if (data) {
    // The bird owns the skeleton and the skeleton keeps this function, so a strong pointer here
    // would keep both alive for ever. Without skeleton data `skeleton` and `state` stay null, and
    // the methods that use them check for it.
    std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
    skeleton = std::make_shared<engine::skeleton::Skeleton>(
        data, "", [wb](const engine::skeleton::Slot&, const engine::skeleton::RegionAttachment& a) {
          auto b = wb.lock();
          return std::make_shared<d::Image>(bird_picture(a.image_name(), b ? b->variant : "1"), a.width, a.height);
        });
    if (!skeleton->set_skin(variant)) engine::log::always(kPrefix, "the bird has no skin " + variant);
    skeleton->set_to_setup_pose();
    skeleton->update_world_transform();
    skeleton->group()->name = "figure";
    insert(skeleton->group());
    state = std::make_shared<engine::skeleton::AnimationState>(data);
  }
  cube = picture(std::string(kBirdImages) + "0/ice_cube.png", 62, 56, "cube", -2, -29);
  cube->x_scale = cube->y_scale = 1.1;
  cube->is_visible = false;
  cube->alpha = 0;
  insert(cube);
  items["cube"] = cube;
  auto fly_sheet = d::ImageSheet::make(mini.img("sprite_balloons/fly_balloons"), sprite_sheets_def::getFlyBalloonsSheetData());
  fly_balloons = std::make_shared<d::Sprite>(fly_sheet, sequence("fly", run(1, 35), 2099.999023, 0));
  fly_balloons->name = "fly_balloons";
  fly_balloons->x = 1;
  fly_balloons->y = -64;
  fly_balloons->alpha = 0;
  fly_balloons->play();
  insert(fly_balloons);
  items["fly_balloons"] = fly_balloons;
  auto pop_sheet = d::ImageSheet::make(mini.img("sprite_balloons/pop_balloons"), sprite_sheets_def::getPopBalloonsSheetData());
  pop_balloons = std::make_shared<d::Sprite>(pop_sheet, sequence("pop", {4, 9, 2, 6, 11, 3, 8, 1, 7, 10, 5}, 550.000061, 1));
  pop_balloons->name = "pop_balloons";
  pop_balloons->x = 1;
  pop_balloons->y = -64;
  pop_balloons->alpha = 0;
  pop_balloons->props["ignore_pause"] = true;
  insert(pop_balloons);
  items["pop_balloons"] = pop_balloons;
}

// Starts a clip on track 0 in place of the running one. The name is noted in `clips` even when
// there is no skeleton or no such clip, and the list keeps the newest 32.
void Bird::setAnimation(const std::string& name, bool loop) {
  clips.push_back(name);
  if (clips.size() > 32) clips.erase(clips.begin());
  if (!state) return;
  if (!state->find(name)) {
    // The flag in `data` limits the log to one line per missing clip; the clip already running
    // goes on.
    if (!data.value("missing_" + name, false)) engine::log::always(kPrefix, "the bird has no clip " + name);
    data["missing_" + name] = true;
    return;
  }
  state->set_animation(0, name, loop);
}

// Queues a clip behind the current one, such as "idle" after the one-shot "collect2". A missing
// clip is passed over without a log line.
void Bird::addAnimation(const std::string& name, bool loop) {
  if (state && state->find(name)) state->add_animation(0, name, loop);
}

// Puts another attachment into a slot. The helmet uses this: "0/helmet" goes into the slot named
// "0/ice_cube". If either is missing, the figure stays as it is and the log gets one line.
void Bird::addAttachment(const std::string& slot, const std::string& attachment) {
  if (!skeleton) return;
  auto* s = skeleton->find_slot(slot);
  if (!s || !skeleton->attachment(s->index, attachment)) {
    if (!data.value("missing_" + attachment, false)) engine::log::always(kPrefix, "the bird has no " + slot + " " + attachment);
    data["missing_" + attachment] = true;
    return;
  }
  skeleton->set_attachment(*s, attachment);
  skeleton->update_world_transform();
}

// The order matters: the clip time moves on, the clips then set the bones' pose, and the world
// transforms are worked out from that pose last.
void Bird::update(double seconds) {
  if (!skeleton || !state) return;
  state->update(seconds);
  state->apply(*skeleton);
  skeleton->update_world_transform();
}

// Copies get the matching clip, while the push goes to the real bird, the one with a body. `other`
// may be null, which counts as a plain jump with factor 1.
void Bird::jump(const ThingPtr& other) {
  const bool pick = other && other->pickable;
  for (auto& c : copies()) {
    if (c->ice_cube) continue;
    c->setAnimation(pick ? "collect2" : "idle", !pick);
    if (pick) c->addAnimation("idle", true);
  }
  if (copy || !body || body->removed()) return;
  // Balloons and the drawn rainbow carry the bird themselves. The test is on `draw_rainbow`, so in
  // the last 250 ms of `rainbow` jumps work again.
  if (draw_rainbow || balloons) return;
  const double factor = other && other->force_factor ? *other->force_factor : 1;
  // Up is negative. A plain jump is 3 * -1 * 1 / 4 = -0.75, and with the ice cube -0.6375.
  double force = 3 * -1 * factor / 4;
  if (ice_cube) force *= 0.85;
  double vy = body->linear_velocity().y;
  // The fall is cancelled first, so that a jump reaches the same height however fast the bird came
  // down.
  if (vy > 0) {
    body->set_linear_velocity(0, 0);
    vy = 0;
  }
  // Weak pickups push harder the slower the bird is moving: five times at speed 0, 1.8 times at
  // -400, and unchanged from about -447 upwards.
  if (pick && factor < 1) force *= std::max(1.0, (250000 - vy * vy) / 50000);
  // A bird already rising faster than 600 gets a tenth of the push, which keeps a row of pickups
  // from adding up to a runaway speed.
  if (vy < -600) force /= 10;
  const auto at = body->position();
  body->apply_linear_impulse(0, force, at.x, at.y);
  if (!ice_cube) {
    setAnimation(pick ? "collect2" : "idle", !pick);
    if (pick) addAnimation("idle", true);
  }
}

// Sorts a new contact into pickup, enemy or platform, in that order. Contacts of a dead bird, of
// sensors and of things in the "recycled" layer are dropped.
void Bird::collision(const ph::CollisionEvent& e) {
  auto g = game.lock();
  if (!g || e.phase != ph::Phase::began || dead || !body) return;
  auto other = std::dynamic_pointer_cast<Thing>(e.other_node);
  if (!other || other->destroyed() || e.other_is_sensor || other->is_sensor()) return;
  if (other->parent() == g->layers["recycled"].get()) return;
  // A beaten enemy has no say until its sensor body is rebuilt.
  if ((other->type == "cat" || other->type == "bird") && !other->enemy) return;
  const double vy = body->linear_velocity().y;
  if (other->pickable) {
    jump(other);
    other->pickup();
    // As a sensor the thing is turned away by the check above, so it can't be collected twice.
    other->set_sensor(true);
    return;
  }
  if (other->enemy) {
    if (other->type == "bird" && !crow_overlaps(x, other->x, g->width)) return;
    auto enemy = std::dynamic_pointer_cast<Enemy>(other);
    // Rising into an enemy level with the bird or above it is a hit on the bird; any other contact
    // beats the enemy. With speed -300, bird at 160 and enemy at 100 the bird is hit; with speed
    // 200 the enemy is.
    if (vy < 0 && other->y <= y) {
      // A cube that is already fading gives no protection, so a hit during its 250 ms fade needs
      // the helmet or the rainbow. With protection the enemy is beaten as well.
      if (rainbow || helmet || (ice_cube && !cube_fading)) {
        // The rainbow costs nothing; else the cube goes first, then the helmet.
        if (!rainbow) {
          if (ice_cube && !cube_fading) remove_ice_cube();
          else remove_helmet();
        }
        if (enemy) g->beat(enemy);
      } else {
        g->sound(other->type == "cat" ? "jump_cat_touch" : "jump_crow_attack");
        g->death_callback();
      }
    } else if (enemy) {
      g->beat(enemy);
    }
    return;
  }
  // From here on it is a platform, and a rising bird goes through without a jump, a crack or a
  // cube.
  if (vy < 0) return;
  if (other->type == "cracked_brick") {
    other->crack();
    g->sound("jump_plate_crack");
  } else if (other->type == "ice_brick") {
    // The cube comes before the jump below, so this very jump is already the weaker one.
    add_powerup(1);
  }
  jump(other);
  // The field wraps, so the landing may have been made by a copy at the other edge. With width
  // 320, a platform at 20 of half width 30 and the bird at 310, the puff moves to -10 and is then
  // clamped to 0. The clamp keeps it 10 inside both ends and needs a half width of at least 10.
  double px = x;
  if (other->x + other->half_width < x) px -= g->width;
  else if (other->x - other->half_width > x) px += g->width;
  px = std::clamp(px, other->x - other->half_width + 10, other->x + other->half_width - 10);
  particles().set_position(kJumpEmitter, px, y - 10);
  particles().start(kJumpEmitter);
  g->data["last_puff_x"] = px;
  g->sound("jump_bird_land_0" + std::to_string(rnd(1, 7)));
  g->sound("jump_bird_bounce");
}

// Does nothing under the rainbow. The balloons are popped first, since their timer would go on
// lifting the dead bird.
void Bird::die() {
  if (rainbow) return;
  if (balloons) pop_balloons_now();
  setAnimation("dead", false);
  if (!copy) {
    if (body && !body->removed()) {
      const auto v = body->linear_velocity();
      // A rising bird stops and a falling one keeps its fall; sideways speed is lost either way.
      if (v.y < 0) body->set_linear_velocity(0, 0);
      else body->set_linear_velocity(0, v.y);
    }
    for (auto& c : copies()) c->die();
    // Taking the absolute value first leaves the bird upside down even if it was already flipped;
    // revive() turns it back the same way.
    y_scale = -std::abs(y_scale);
    if (auto g = game.lock()) g->sound("jump_bird_fail");
  }
  rainbow = false;
  dead = true;
  pixels_down = 15;
}

void Bird::revive() {
  if (!copy) {
    for (auto& c : copies()) c->revive();
    if (auto g = game.lock()) {
      y = -g->y;
      // The body is moved along with the node, so that the two agree on where the bird is.
      if (body && !body->removed()) body->set_position(x, y);
    }
    y_scale = std::abs(y_scale);
  }
  // This must come before the power-up, because add_powerup() refuses a dead bird.
  dead = false;
  add_powerup(4);
  setAnimation("idle", true);
}

// Gives the ice cube (1), the helmet (2), the balloons (3) or the rainbow (4) to the bird and its
// copies; other numbers do nothing. Taking a timed one again restarts its time.
void Bird::add_powerup(int kind) {
  if (dead) return;
  auto g = game.lock();
  // A second helmet turns into balloons or the rainbow. The choice is made before the copies are
  // told, so they all get the same one.
  if (kind == 2 && helmet) kind = g ? static_cast<int>(rnd(3, 4)) : 3;
  for (auto& c : copies()) c->add_powerup(kind);
  std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
  auto say = [&](const std::string& s) {
    if (!copy && g) g->sound(s);
  };
  switch (kind) {
    case 1: {
      if (!ice_cube || cube_fading) say("jump_ice_on");
      if (cube_fading) {
        transitions.erase("cube_fade");
        lib_object::tweens().cancel(transitions.get("cube_fade"));
        cube_fading = false;
        transitions.set("cube_show", tween(cube, {{"alpha", 1}}, 250, "inQuad"));
      } else if (!ice_cube) {
        cube->is_visible = true;
        transitions.set("cube_show", tween(cube, {{"alpha", 1}}, 250, "inQuad"));
        ice_cube = true;
      }
      // The time starts anew with each cube: 2750 ms and then a 250 ms fade, 3000 in all.
      lib_object::timers().cancel(timers.get("cube_fade"));
      timers.set("cube_fade", lib_object::timers().after(2750, guard([wb](const engine::TimerEvent&) {
                   if (auto b = wb.lock()) b->remove_ice_cube();
                 })));
      break;
    }
    case 2:
      addAttachment("0/ice_cube", "0/helmet");
      helmet = true;
      say("jump_helmet_on");
      break;
    case 3: {
      // A pop timer still running means the balloons are already up, so they are not started again
      // and just last longer.
      const engine::TimerId pop = timers.get("balloon_pop");
      if (!pop || !lib_object::timers().exists(pop)) {
        balloons = true;
        fly_balloons->play();
        fly_balloons->alpha = 1;
      }
      say("jump_balloon");
      lib_object::timers().cancel(pop);
      timers.set("balloon_pop", lib_object::timers().after(3000, guard([wb](const engine::TimerEvent&) {
                   if (auto b = wb.lock()) b->pop_balloons_now();
                 })));
      if (!copy) {
        lib_object::timers().cancel(timers.get("balloon_speed"));
        const double every = 2 * globals().frame_time;
        // Sets the climb to -400 every two frames, so gravity can't slow it, and leaves the
        // sideways speed alone. It repeats until pop_balloons_now() cancels it, and it gives way
        // to the rainbow while both are on.
        timers.set("balloon_speed", lib_object::timers().after(every, guard([wb](const engine::TimerEvent&) {
                     auto b = wb.lock();
                     if (!b || b->rainbow || !b->body || b->body->removed()) return;
                     b->body->set_linear_velocity(b->body->linear_velocity().x, -400);
                   }), 0));
      }
      break;
    }
    case 4: {
      const engine::TimerId draw_id = timers.get("end_rainbow_draw");
      const bool fresh = !draw_id || !lib_object::timers().exists(draw_id);
      if (!copy && body && !body->removed()) {
        // Clearing the speed makes each launch equal, whether the bird was falling or rising. The
        // push of -3.5 is more than four times a plain jump.
        body->set_linear_velocity(0, 0);
        const auto at = body->position();
        body->apply_linear_impulse(0, -3.5, at.x, at.y);
      }
      if (fresh) {
        say("jump_rainbow_start");
        if (!copy)
          timers.set("rainbow_sound", lib_object::timers().after(400, guard([wb](const engine::TimerEvent&) {
                       auto b = wb.lock();
                       auto gm = b ? b->game.lock() : nullptr;
                       // The loop starts 400 ms after the opening sound. Its channel is kept on
                       // the game, and 0 means none, so a loop that is already playing is not
                       // doubled.
                       if (gm && !gm->rainbow_channel) gm->rainbow_channel = gm->sound_on("jump_rainbow_loop", -1);
                     })));
        setAnimation("fly_rainbow", true);
      }
      rainbow = draw_rainbow = true;
      // Both end timers are cancelled. Otherwise a rainbow taken in the last 250 ms of the one
      // before would lose its protection to the older timer.
      lib_object::timers().cancel(timers.get("end_rainbow"));
      lib_object::timers().cancel(draw_id);
      timers.set("end_rainbow_draw", lib_object::timers().after(3000, guard([wb](const engine::TimerEvent&) {
                   auto b = wb.lock();
                   if (!b) return;
                   // The rainbow ends in two steps: after 3000 ms the drawing and the clip stop,
                   // while `rainbow` protects for 250 ms more. That gives the bird a moment of
                   // normal flight before it can be hurt.
                   b->draw_rainbow = false;
                   b->setAnimation("idle", true);
                   auto gm = b->game.lock();
                   if (!b->copy && gm && gm->rainbow_channel && sounds::audio()) sounds::audio()->fade_out(gm->rainbow_channel, 300);
                   b->timers.set("end_rainbow", lib_object::timers().after(250, b->guard([wb](const engine::TimerEvent&) {
                                   auto b2 = wb.lock();
                                   if (!b2) return;
                                   b2->rainbow = false;
                                   auto gm2 = b2->game.lock();
                                   if (!b2->copy && gm2 && gm2->rainbow_channel) {
                                     if (sounds::audio()) sounds::audio()->stop(gm2->rainbow_channel);
                                     gm2->rainbow_channel = 0;
                                   }
                                 })));
                 })));
      break;
    }
    default: break;
  }
}

// Runs when the balloons' time is up or when the bird dies. Both timers go first: the speed timer
// so that the climb ends, the pop timer so that a death before its time doesn't pop them twice.
void Bird::pop_balloons_now() {
  lib_object::timers().cancel(timers.get("balloon_speed"));
  lib_object::timers().cancel(timers.get("balloon_pop"));
  timers.erase("balloon_speed");
  timers.erase("balloon_pop");
  balloons = false;
  transitions.set("balloons_out", tween(fly_balloons, {{"alpha", 0}}, 50));
  std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
  transitions.set("pop_in", tween(pop_balloons, {{"alpha", 1}}, 10, "", [wb] {
                    auto b = wb.lock();
                    if (!b || b->destroyed()) return;
                    if (!b->copy)
                      if (auto g = b->game.lock()) g->sound("jump_balloon_pop");
                    // The pop starts when its sprite has become visible, so its first pictures are
                    // not lost.
                    b->pop_balloons->set_sequence("pop");
                    b->pop_balloons->play();
                    b->transitions.set("pop_out", tween(b->pop_balloons, {{"alpha", 0}, {"xScale", 1.1}, {"yScale", 1.1}}, 100,
                                                        "outQuad", nullptr, 500));
                  }));
}

void Bird::remove_helmet() {
  if (!helmet) return;
  if (skeleton) {
    // Setting the skin and the setup pose anew takes the helmet out of its slot. The running clip
    // is then applied again, or the bird would stand in the setup pose until the next update().
    skeleton->set_skin(variant);
    skeleton->set_to_setup_pose();
    if (state) state->apply(*skeleton);
    skeleton->update_world_transform();
  }
  helmet = false;
  if (!copy)
    if (auto g = game.lock()) g->sound("jump_helmet_gone");
  for (auto& c : copies()) c->remove_helmet();
}

// Called by the cube's timer or by an enemy's hit. The copies are told before the bird's own
// check, so each fades its own cube. `ice_cube` stays true until the fade ends, so jumps remain
// weak although the protection is already gone.
void Bird::remove_ice_cube() {
  lib_object::timers().cancel(timers.get("cube_fade"));
  timers.erase("cube_fade");
  for (auto& c : copies()) c->remove_ice_cube();
  if (!ice_cube) return;
  cube_fading = true;
  std::weak_ptr<Bird> wb = std::static_pointer_cast<Bird>(shared_from_this());
  transitions.set("cube_fade", tween(cube, {{"alpha", 0}}, 250, "outQuad", [wb] {
                    auto b = wb.lock();
                    // A cube taken during the fade clears `cube_fading`, and this old ending must
                    // then leave the new cube alone.
                    if (!b || !b->cube_fading) return;
                    b->cube_fading = false;
                    b->ice_cube = false;
                    b->cube->is_visible = false;
                    if (!b->dead && !b->copy)
                      if (auto g = b->game.lock()) g->sound("jump_ice_melt");
                  }));
}

// Moves the rainbow's 20 strips down by 5 per call, as a ring: the one that reaches 100 goes back
// to the top as the newest. It also has to run after the rainbow ends, so that the strips left can
// fade out.
void Bird::trail(double dx) {
  double g = rainbow_particle->x;
  for (int i = 0; i < 20; ++i) {
    auto& piece = lines[static_cast<std::size_t>(i)];
    int& hold = lower_alpha[static_cast<std::size_t>(i)];
    // A strip holds full strength for 4 calls and then loses 1/16 in each of the next 16, so it is
    // gone after 20 calls, just as it wraps.
    if (hold == 0) piece->alpha = std::max(0.0, piece->alpha - 1.0 / 16);
    else --hold;
    piece->y += 5;
    if (piece->y >= 100) {
      piece->y = 0;
      // The new strip lands at 0 in the bird's own space while the older ones shift by -dx / 2.
      // With g = -4 and dx = 6 its x is 7 and the group moves to -7, which adds up to 0.
      piece->x = -g + dx / 2;
      g -= dx / 2;
      if (draw_rainbow) piece->alpha = 1;
      hold = 4;
      const auto& before = lines[static_cast<std::size_t>(i == 0 ? 19 : i - 1)];
      const double e = piece->x - before->x;
      // Two corners are moved over to where the strip placed one call earlier stands, so that the
      // pieces join into one slanted band. Strip 0 follows strip 19.
      piece->path.x2 = -e;
      piece->path.x3 = -e;
    }
  }
  rainbow_particle->x = g;
}

// Makes the bird or one of its edge copies; a copy is named by the sign of `x`. The game, `copy`
// and `variant` are set before load(), which reads the variant. No physics body is made here.
BirdPtr new_bird(const std::shared_ptr<MinigameJumper>& game, double x, double y, bool copy) {
  auto b = std::make_shared<Bird>();
  b->name = copy ? (x < 0 ? "left" : "right") : "bird";
  b->copy = copy;
  b->game = game;
  b->x = x;
  b->y = y;
  b->last_x = game->cx;
  b->variant = bird_variant();
  if (!copy) b->type = "player";
  b->load();
  b->setAnimation("idle", true);
  return b;
}

}  // namespace game::minigame_jumper
