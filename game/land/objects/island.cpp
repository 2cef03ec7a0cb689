/*
 * Runs the hammock and the coconuts of the island. Touches on the hammock go through
 * touch_hammock, which poses the cloth, pet and shadow by hand during a pull and on release hands
 * over to bounce_hammock, swing or catapult_character. These animations share four transition
 * slots, so each starts with reset_hammock to stop the one before. A coconut touch goes from a
 * stretch on the tree to plucking, dragging and then feeding or dropping, with its progress kept
 * in the coconut's props and the watching pet in touch_pet.
 */
#include "game/land/objects/island.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/land/objects/tween_steps.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {

using engine::TouchPhase;
using engine::tween::Params;


// The pet lies in the hammock when the `character` group holds it.
bool hammock_taken(MapObject& o) {
  auto g = group_of(o, "character");
  if (!g) return false;
  // The group can exist without a pet, so its children are checked by type.
  for (const auto& c : g->children())
    if (std::dynamic_pointer_cast<lib_character::Character>(c)) return true;
  return false;
}

// The action's animation callback: the pet goes back to its hammock clip.
Json back_to_hammock(const std::weak_ptr<World>& ww) {
  // The world is held weakly, as it may be destroyed before the clip ends.
  return event_callbacks::add([ww](Json&) {
    if (auto w = ww.lock(); w && !w->destroyed()) w->select_hammock_action(true);
  });
}

double visible_bottom() {
  return lib_overlay::visible_area().bottom;
}

}  // namespace

// Stops the tweens in all four slots. With keep the parts stay as they stand, so a released pull
// can spring back from where the finger left it; without it they return to rest, the shadow to the
// place saved when the functions were added.
void Island::reset_hammock(bool keep) {
  auto o = self.lock();
  if (!o) return;
  for (const char* slot : {"hammock_b", "hammock_f", "hammock_c", "hammock_s"}) o->cancel_transition(slot);
  if (keep) return;
  for (const char* cloth : {"hammock_front", "hammock_back"})
    if (auto g = group_of(*o, cloth)) g->y_scale = 1;
  if (auto g = group_of(*o, "character")) {
    g->x_scale = g->y_scale = 1;
    g->x = g->y = 0;
  }
  if (auto s = part_of(*o, "hammock_shadow")) {
    s->x_scale = s->y_scale = 1;
    s->x = orig_x;
    s->y = orig_y;
    s->alpha = orig_a;
  }
  is_swinging = false;
}

// A released hammock springs back from its present pose. Otherwise it is first pressed down in 150
// ms and then springs back, as if something had landed in it. The throw needs both flags.
void Island::bounce_hammock(bool released, bool catapult) {
  auto o = self.lock();
  if (!o) return;
  reset_hammock(released);
  auto front = group_of(*o, "hammock_front"), back = group_of(*o, "hammock_back");
  auto pet_group = group_of(*o, "character");
  auto shadow = part_of(*o, "hammock_shadow");
  struct Leg {
    const char* slot;
    NodePtr node;
    const char* field;
    double squashed, rest;
  };
  // The squashed values are the pose that touch_hammock gives at a stretch of 15: cloth 1 + 15 /
  // 100 = 1.15, pet 15 * 10 / 15 = 10 down, shadow 1 - 15 * 0.5 / 15 = 0.5 wide.
  const Leg legs[] = {{"hammock_b", front, "yScale", 1.15, 1},
                      {"hammock_f", back, "yScale", 1.15, 1},
                      {"hammock_c", pet_group, "y", 10, 0},
                      {"hammock_s", shadow, "xScale", 0.5, 1}};
  for (const auto& leg : legs) {
    if (!leg.node) continue;
    std::vector<TweenStep> steps;
    if (!released) steps.push_back({{{leg.field, leg.squashed}}, 150, "outSine"});
    steps.push_back({{{leg.field, leg.rest}}, 1250, "outElastic"});
    run_steps(*o, leg.slot, leg.node, std::move(steps));
  }
  if (released && catapult) catapult_character();
}

// One round is four steps of 500 ms and ends at the resting pose, so the reset at the start of the
// next round makes no jump. is_swinging is set after the reset because the reset clears it.
void Island::swing() {
  auto o = self.lock();
  if (!o) return;
  reset_hammock(false);
  is_swinging = true;
  const double k = std::clamp(swing_factor, 0.0, 1.0);
  const char* eases[] = {"outSine", "inSine", "outSine", "inSine"};
  auto cloth_steps = [&] {
    std::vector<TweenStep> s;
    // At full strength the cloth goes 0.9, 1, 1.05, 1; at a factor of 0.25 it goes 0.975, 1,
    // 1.0125, 1. The shadow and the pet follow the same beat.
    const double v[] = {1 - 0.1 * k, 1, 1 + 0.05 * k, 1};
    for (int i = 0; i < 4; ++i) s.push_back({{{"yScale", v[i]}}, 500, eases[i]});
    return s;
  };
  run_steps(*o, "hammock_b", group_of(*o, "hammock_front"), cloth_steps());
  run_steps(*o, "hammock_f", group_of(*o, "hammock_back"), cloth_steps());
  if (auto shadow = part_of(*o, "hammock_shadow")) {
    std::vector<TweenStep> s;
    const double sx[] = {1 - 0.1 * k, 1, 1 + 0.05 * k, 1};
    const double sy[] = {orig_y - 3 * k, orig_y, orig_y + 2 * k, orig_y};
    for (int i = 0; i < 4; ++i) s.push_back({{{"xScale", sx[i]}, {"y", sy[i]}}, 500, eases[i]});
    run_steps(*o, "hammock_s", shadow, std::move(s));
  }
  std::vector<TweenStep> s;
  const double ps[] = {1 - 0.05 * k, 1, 1 + 0.025 * k, 1};
  const double py[] = {-2 * k, 0, 0, 0};
  for (int i = 0; i < 4; ++i) s.push_back({{{"xScale", ps[i]}, {"yScale", ps[i]}, {"x", 0}, {"y", py[i]}}, 500, eases[i]});
  std::weak_ptr<Island> wme = std::static_pointer_cast<Island>(o->behaviour);
  // The end of the pet group's steps starts the next round for all the parts. The factor is halved
  // from 1 to 0.5 to 0.25 and then stays, so the hammock keeps rocking gently until something
  // resets it.
  run_steps(*o, "hammock_c", group_of(*o, "character"), std::move(s), [wme] {
    auto me = wme.lock();
    if (!me) return;
    if (me->swing_factor > 0.25) me->swing_factor /= 2;
    me->swing();
  });
}

// The throw is a chain of tweens, each started by the end of the one before: a 75 ms hop out of
// the cloth, a 500 ms rise and a 500 ms fall into the sea. Every step looks up the world and the
// pet again, since either may be gone by then. All of them use the pet's catapult_y slot, so
// cancelling that slot breaks the chain.
void Island::catapult_character() {
  auto w = world.lock();
  auto o = self.lock();
  auto pet = w ? w->get_character() : nullptr;
  if (!w || !o || !pet) return;
  auto& r = rt().random();
  pet->cancel_transition("catapult_y");
  // While this state is set, touch_hammock swallows touches and a dragged coconut does not make
  // the pet beg.
  pet->current_state = "catapult";
  const int d = r(1, 2) == 1 ? 1 : -1;
  const double centre = rt().screen().content_width() / 2;
  // The side is a coin toss, and the spot lies 400 to 500 units from the middle of the screen.
  const double landing_x = centre + d * double(r(400, 500));
  std::weak_ptr<World> ww = w;
  std::weak_ptr<lib_character::Character> wp = pet;
  o->timers.set("play_woosh", lib_object::timers().after(100, [ww, wp](const engine::TimerEvent&) {
    auto w2 = ww.lock();
    if (w2 && !w2->destroyed() && wp.lock()) sounds::play_sound("hammock_whoosh");
  }));
  // Keeps the way the pet faces while it shrinks to 0.8; a plain 0.8 would turn a mirrored pet
  // round.
  const double sign = pet->x_scale < 0 ? -1 : 1;
  Params pop(75, "inSine");
  pop.on_complete = [ww, wp, d, landing_x, centre] {
    auto w2 = ww.lock();
    auto p = wp.lock();
    if (!w2 || w2->destroyed() || !p) return;
    // The pet has to leave the hammock before it changes layers. The state is then written again,
    // so that it reads as a throw whatever leaving the net did to it.
    w2->put_character_on_hanging_net(false, true);
    p->current_state = "catapult";
    rooms::move_keeping_place(p, *w2->layers["front_scenery"]);
    p->set_char_flip(false, 0.8 * d);
    send_action("catapult");
    double lx = 0, top = 150;
    // The peak is 150 in screen coordinates, turned into the layer's own because the tween moves
    // the pet within that layer.
    w2->layers["front_scenery"]->content_to_local(0, 150, lx, top);
    const double per_second = tables().constants.camera_speed * rt().fps();
    // The last argument is distance over speed, in seconds: at 600 units per second a landing spot
    // 450 away takes 0.75.
    w2->center_camera(std::nullopt, landing_x, true, std::fabs(landing_x - centre) / per_second);
    Params rise(500, "outSine");
    rise.on_complete = [ww, wp, d] {
      auto w3 = ww.lock();
      auto p3 = wp.lock();
      if (!w3 || w3->destroyed() || !p3) return;
      // Moved to the sea layer at the peak, so the fall is drawn there, with the place on screen
      // kept.
      rooms::move_keeping_place(p3, *w3->layers["character_sea"]);
      Params fall(500, "inSine");
      fall.on_complete = [ww, wp, d] {
        auto w4 = ww.lock();
        auto p4 = wp.lock();
        if (!w4 || w4->destroyed() || !p4) return;
        // The room left before the walking limit on the side of the throw. With the limit at 565,
        // a pet at 480 has 85 and shifts the full 75; at 520 it has 45 and shifts a random 0 to
        // 45; past the limit it does not shift.
        const double room = d > 0 ? constants::num("char_max_x_outside", 565) - p4->x
                                  : p4->x - constants::num("char_min_x_outside", -85);
        double shift = 0;
        if (room >= 75) shift = 75;
        else if (room >= 0) shift = double(rt().random()(0, static_cast<long long>(room)));
        w4->put_character_in_sea(true, shift * d);
      };
      p3->transitions.set("catapult_y", lib_object::tweens().to(p3, {{"y", w3->calc_character_y()}}, fall));
    };
    p->transitions.set("catapult_y", lib_object::tweens().to(p, {{"y", top}}, rise));
  };
  pet->transitions.set("catapult_y",
                       lib_object::tweens().to(pet, {{"y", pet->y - 40}, {"xScale", 0.8 * sign}, {"yScale", 0.8}}, pop));
  send_challenge("hammoc_jump");
}

// Returning false leaves the touch to others, as when the hammock is empty or the object disabled.
// A pet that is there but not in the hanging_net state takes the touch without any effect.
bool Island::touch_hammock(const engine::TouchEvent& e) {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !o->enabled || !hammock_taken(*o)) return false;
  auto pet = w ? w->get_character() : nullptr;
  if (pet && pet->current_state != "hanging_net") return true;
  auto area = part_of(*o, "touch_area");
  if (e.phase == TouchPhase::began) {
    if (area) area->set_focus(e.id);
    o->props["hammock_focus"] = true;
    do_bounce = do_catapult = elastic_played = false;
    return true;
  }
  // Moves and releases count only if the touch began here.
  if (!o->props.value("hammock_focus", false)) return true;
  if (e.phase == TouchPhase::moved) {
    // Only a downward pull stretches the cloth. Going back above the start clears do_bounce, so
    // letting go there counts as a tap.
    const double p = e.y - e.y_start;
    if (p <= 0) {
      do_bounce = false;
      return true;
    }
    // Stops a running swing or bounce, which would otherwise fight the pose set by hand below.
    reset_hammock(false);
    double s = 0;
    if (p > 40) {
      // The stretch follows the finger up to 15, holds there until the pull passes 40, then grows
      // again up to 20: a pull of 10 gives 10, 30 gives 15, 42 gives 17 and 60 gives 20. The step
      // past 15 arms the throw, and the pull sound plays once for each crossing of 40.
      s = std::clamp(p - 25, 15.0, 20.0);
      if (!elastic_played) sounds::play_sound("hammock_pull");
      elastic_played = true;
    } else {
      s = std::clamp(p, 0.0, 15.0);
      elastic_played = false;
    }
    do_catapult = s > 15;
    for (const char* cloth : {"hammock_front", "hammock_back"})
      if (auto g = group_of(*o, cloth)) g->y_scale = 1 + s / 100;
    if (auto g = group_of(*o, "character")) g->y = s * 10 / 15;
    if (auto sh = part_of(*o, "hammock_shadow")) sh->x_scale = 1 - s * 0.5 / 15;
    do_bounce = true;
    return true;
  }
  // A cancelled touch is handled as a release, so an armed throw still happens.
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    if (area) area->release_focus(e.id);
    o->props["hammock_focus"] = false;
    if (do_bounce) {
      bounce_hammock(true, do_catapult);
    } else {
      // A tap during a swing does not restart it: the round under way ends, halves the factor to
      // 0.5 and goes on from there.
      swing_factor = 1;
      if (!is_swinging) swing();
    }
    if (pet) pet->reset_eyes();
  }
  return true;
}

void Island::reset_coconut(const NodePtr& c, bool at_once) {
  auto o = self.lock();
  if (!o || !c) return;
  o->cancel_transition("reset");
  // Turns the shorter way to upright: from 300 it goes on 60 to 360 instead of back through 300.
  const double target = c->rotation > 180 ? 360 : 0;
  if (at_once) {
    c->rotation = 0;
    c->x_scale = c->y_scale = 1;
    return;
  }
  o->transitions.set("reset", lib_object::tweens().to(c, {{"xScale", 1}, {"yScale", 1}, {"rotation", target}},
                                                      Params(1000, "outElastic")));
}

// From here on touch_coconut moves the coconut with the finger. The drag layer takes it out of the
// island's own drawing order, and the reset lets the stretch spring back on the way.
void Island::grab_coconut(const NodePtr& c) {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !w || !c) return;
  c->props["pulled_out"] = true;
  reset_coconut(c, false);
  rooms::move_keeping_place(c, *w->layers["drag"]);
  sounds::play_sound("coco_pick");
}

void Island::drop_coconut(const NodePtr& c) {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !w || !c) return;
  if (auto p = touch_pet.lock()) p->set_eyes_target(nullptr);
  auto parent = c->parent();
  if (!parent) return;
  double lx = 0, ly = 0;
  // The target is just below the visible area: with a height of 40 and an anchor of 0.5 it is 20
  // past the bottom edge, so the whole coconut is out of sight. It is converted to the parent's
  // coordinates, in which the tween runs.
  parent->content_to_local(0, visible_bottom() + c->height() * c->anchor_y, lx, ly);
  std::weak_ptr<engine::display::Node> wc = c;
  std::weak_ptr<MapObject> wo = o;
  Params fall(500, "inSine");
  fall.on_complete = [wc, wo] {
    auto coconut = wc.lock();
    auto island = wo.lock();
    if (!coconut || !island || island->destroyed() || !coconut->parent()) return;
    double cx = 0, cy = 0, ix = 0, iy = 0;
    coconut->local_to_content(0, 0, cx, cy);
    // The splash belongs to the island's group, so the point where the coconut left the screen is
    // turned into island coordinates.
    island->content_to_local(cx, visible_bottom(), ix, iy);
    lib_particles::Options p;
    p.stop = true;
    p.play = true;
    p.x = ix;
    p.y = iy;
    p.group = std::static_pointer_cast<engine::display::Group>(island);
    lib_particles::water_splash(p);
    sounds::play_sound("cocco_splash");
    coconut->remove_self();
    // Searched by node, as the key is not at hand. The erase ends the loop because it invalidates
    // the iterator.
    for (auto it = island->items.begin(); it != island->items.end(); ++it)
      if (it->second == coconut) {
        island->items.erase(it);
        break;
      }
  };
  // A slot for each idx lets several coconuts fall at the same time.
  o->transitions.set("drop_" + c->props.value("idx", std::string()), lib_object::tweens().to(c, {{"y", ly}}, fall));
}

// One touch runs through began, moved and a release. Up to 40 units of pull the coconut stays on
// the tree and stretches; beyond that it is plucked and follows the finger. The pet is remembered
// at the start unless it sleeps, and it reacts once per touch.
bool Island::touch_coconut(const NodePtr& c, const engine::TouchEvent& e) {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !o->enabled || !c) return false;
  const bool asleep = game_flag("char_sleeping");
  if (e.phase == TouchPhase::began) {
    if (w) w->spin();
    reset_coconut(c, true);
    c->set_focus(e.id);
    c->props["grab_time"] = e.time;
    c->props["pulled_out"] = false;
    c->props["touching"] = true;
    touch_pet.reset();
    if (!asleep && w) {
      if (auto pet = w->get_character()) {
        touch_pet = pet;
        pet->set_eyes_target(c);
        is_begging = false;
      }
    }
    return true;
  }
  if (!c->props.value("touching", false)) return true;
  const bool plucked = c->props.value("pulled_out", false);
  if (e.phase == TouchPhase::moved) {
    if (!plucked) {
      const double dx = e.x - e.x_start, dy = e.y - e.y_start;
      const double dist = std::hypot(dx, dy);
      if (dist > 10) {
        double ox = 0, oy = 0;
        c->local_to_content(0, 0, ox, oy);
        // The angle from the coconut to the finger, turned so that a pull straight down means no
        // rotation: 90 + 270 = 360, which becomes 0. A pull to the right gives 270.
        double theta = std::atan2(e.y - oy, e.x - ox) * 180 / M_PI;
        if (theta < 0) theta += 360;
        // Past 10 units both clamps are already at their limits, so the coconut is drawn at 0.9 by
        // 1.1 as soon as it reacts.
        c->x_scale = std::clamp(1 - dist / 100, 0.9, 1.0);
        c->y_scale = std::clamp(1 + dist / 100, 1.0, 1.1);
        c->rotation = std::fmod(theta + 270, 360);
        if (dist > 40) grab_coconut(c);
      } else {
        c->x_scale = c->y_scale = 1;
      }
      return true;
    }
    if (auto parent = c->parent()) parent->content_to_local(e.x, e.y, c->x, c->y);
    if (globals().utils.check_object_position) globals().utils.check_object_position(c.get(), Json::object());
    auto pet = touch_pet.lock();
    if (!asleep && pet && !is_begging && (pet->current_state == "hanging_net" || pet->current_state == "floor")) {
      // Set before the action is sent, so further moves do not send it again. A sick pet refuses
      // instead of begging, but the flag is set for it too.
      is_begging = true;
      const bool in_hammock = pet->current_state == "hanging_net";
      const bool sick = pet_is_sick();
      if (in_hammock && sick) send_action("hammock_deny", Json{{"anim_callback", back_to_hammock(world)}});
      else if (in_hammock) send_action("coconut_beg");
      else send_action(sick ? "deny_action" : "coconut_beg_floor");
    }
    return true;
  }
  if (e.phase != TouchPhase::ended && e.phase != TouchPhase::cancelled) return true;
  c->release_focus(e.id);
  c->props["touching"] = false;
  // A quick tap has hardly stretched the coconut, so it is given the full stretch here for the
  // reset to spring back from.
  if (e.time - c->props.value("grab_time", 0.0) < 250) {
    c->x_scale = 0.9;
    c->y_scale = 1.1;
  }
  auto pet = touch_pet.lock();
  if (pet) {
    pet->set_eyes_target(nullptr);
    pet->reset_eyes();
  }
  if (!plucked) {
    reset_coconut(c, false);
  } else if (is_begging && pet) {
    is_begging = false;
    const std::string state = pet->current_state;
    // The state is read again, as the pet may have moved since it began to beg. If it is elsewhere
    // or sick, the coconut falls.
    if ((state == "hanging_net" || state == "floor") && !pet_is_sick()) {
      const bool in_hammock = state == "hanging_net";
      double mx = 0, my = 0;
      // The mouth is at (-20, -100) in the pet's own coordinates. A release 30 across and 30 down
      // from it is about 42 away and feeds the pet; 40 and 40 is about 57 and drops the coconut.
      pet->local_to_content(-20, -100, mx, my);
      if (std::hypot(e.x - mx, e.y - my) < 50) {
        if (in_hammock) send_action("coconut_take", Json{{"anim_callback", back_to_hammock(world)}});
        else send_action("coconut_take_floor");
        c->remove_self();
        // Taken out of the items as well, or the object would keep the eaten coconut alive.
        for (auto it = o->items.begin(); it != o->items.end(); ++it)
          if (it->second == c) {
            o->items.erase(it);
            break;
          }
        send_challenge("coconut_give");
      } else {
        if (in_hammock) send_action("coconut_drop", Json{{"anim_callback", back_to_hammock(world)}});
        else send_action("coconut_drop_floor");
        drop_coconut(c);
      }
    } else {
      drop_coconut(c);
    }
  } else {
    drop_coconut(c);
  }
  touch_pet.reset();
  return true;
}

void add_island_functions(World& world, MapObject& object) {
  auto b = std::make_shared<Island>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  b->world = std::static_pointer_cast<World>(world.shared_from_this());
  // Read before any animation has moved the shadow; reset_hammock returns to these values.
  if (auto s = part_of(object, "hammock_shadow")) {
    b->orig_x = s->x;
    b->orig_y = s->y;
    b->orig_a = s->alpha;
  }
  std::weak_ptr<Island> wb = b;
  object.calls["reset_hammock"] = [wb](const Json& args, const std::function<void(const Json&)>&) {
    if (auto me = wb.lock()) me->reset_hammock(args.is_object() && args.value("keep", false));
    return Json();
  };
  object.calls["bounce_hammock"] = [wb](const Json& args, const std::function<void(const Json&)>&) {
    const bool released = args.is_object() && args.value("released", false);
    const bool catapult = args.is_object() && args.value("catapult", false);
    if (auto me = wb.lock()) me->bounce_hammock(released, catapult);
    return Json();
  };
  auto orig = object.on_destroy;
  // Clears the water splash particles along with the island, then runs the handler that was there
  // before.
  object.on_destroy = [orig] {
    lib_particles::Options p;
    p.destroy = true;
    lib_particles::water_splash(p);
    if (orig) orig();
  };
  // The touch area: an invisible outline in the front cloth that still takes touches.
  if (auto front = group_of(object, "hammock_front")) {
    auto area = std::make_shared<engine::display::Polygon>(
        std::vector<double>{-83, 0, -40, 13, 0, 18, 40, 15, 83, 6, 40, 50, 0, 65, -50, 50});
    area->name = "touch_area";
    area->x = 0;
    area->y = 21;
    area->anchor_y = 0;
    area->is_visible = false;
    area->is_hit_testable = true;
    front->insert(area);
    object.items["touch_area"] = area;
    area->add_touch_listener([wb](const engine::TouchEvent& e) {
      auto me = wb.lock();
      return me && me->touch_hammock(e);
    });
  }
  for (auto& [key, part] : object.items) {
    if (part->props.value("tag", std::string()) != "coconut") continue;
    // Weak, because the listener is stored on the coconut itself and a shared pointer would keep
    // it alive.
    std::weak_ptr<engine::display::Node> wc = part;
    part->add_touch_listener([wb, wc](const engine::TouchEvent& e) {
      auto me = wb.lock();
      auto c = wc.lock();
      return me && c && me->touch_coconut(c, e);
    });
  }
}

}  // namespace game::land
