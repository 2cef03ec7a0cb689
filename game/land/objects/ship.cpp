/*
 * Runs the ship's motion, sails and cannon as named tweens and timers on the map object, so that a
 * later action can cancel an earlier one by name. At rest float_on keeps a roll and a bob going;
 * start swaps them for a tilt with waves, livelier flags and sound, and hands back to float_on
 * after a stop. set_sails changes the world's sail_speed, and save_data stores position, heading
 * and sails, of which post_create reads back the sails. add_ship_functions connects the hooks
 * first and calls post_create last.
 */
#include "game/land/objects/ship.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/land/land_sound.hpp"
#include "game/land/objects/tween_steps.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

using engine::TouchPhase;
using engine::tween::Params;

// The order matters: flag_effect_data and the flag_1 and flag_2 tweens use the same index.
const char* const kFlags[] = {"flag_s", "flag_t"};

}  // namespace

void Ship::wave_particles(const char* preset, bool play, bool stop, bool one_shot, bool clear) {
  auto o = self.lock();
  if (!o) return;
  lib_particles::Options p;
  p.x = -14;
  p.y = -15;
  p.group = std::static_pointer_cast<engine::display::Group>(o);
  p.play = play;
  p.stop = stop;
  p.one_shot = one_shot;
  p.clear = clear;
  lib_particles::call(preset, p);
}

void Ship::post_create() {
  auto o = self.lock();
  auto w = world.lock();
  if (!o) return;
  // Taken before set_sails multiplies it; read later, the tripled speed could become the new base.
  orig_sailing_speed = w ? w->sail_speed : tables().constants.sail_speed;
  std::weak_ptr<Ship> wme = std::static_pointer_cast<Ship>(o->behaviour);
  if (auto cannon = part_of(*o, "cannon"))
    cannon->add_touch_listener([wme](const engine::TouchEvent& e) {
      auto me = wme.lock();
      return me && me->touch(e, "cannon");
    });
  auto buttons = o->add_layer("edit_buttons_group");
  buttons->name = "edit_buttons_group";
  if (auto parent = o->parent()) parent->to_back(o.get());
  const Json* saved = lib_stats::get_room_data("tolvyland", "ship_data");
  // Anything but a stored number 1 means normal sails, including no saved data at all.
  const bool fast = saved && saved->is_object() && saved->contains("sails") && (*saved)["sails"].is_number() &&
                    (*saved)["sails"].get<double>() == 1;
  set_sails(fast, true);
}

void Ship::set_sails(bool fast, bool at_once) {
  auto o = self.lock();
  if (!o) return;
  // The tween that folds the sail hides it on completion; left running, it would hide a sail just
  // set again.
  o->cancel_transition("sails");
  fast_mode = fast;
  auto on = part_of(*o, "fast_sail_on"), off = part_of(*o, "fast_sail_off");
  if (on && off) {
    if (at_once) {
      on->is_visible = fast;
      off->is_visible = !fast;
    } else if (fast) {
      on->is_visible = true;
      off->is_visible = false;
      // Folding leaves the scale at 0.1, so it is restored before the sail springs out.
      on->y_scale = 1;
      on->path.x4 = -55;
      on->path.x3 = -50;
      o->transitions.set("sails", lib_object::tweens().to(on, {{"path.x4", 0}, {"path.x3", 0}}, Params(1500, "outElastic")));
    } else {
      Params p(100);
      std::weak_ptr<engine::display::Node> won = on, woff = off;
      p.on_complete = [won, woff] {
        if (auto n = won.lock()) n->is_visible = false;
        if (auto n = woff.lock()) n->is_visible = true;
      };
      o->transitions.set("sails", lib_object::tweens().to(on, {{"yScale", 0.1}}, p));
    }
  }
  // Runs even without sail images. It multiplies the kept base rather than the current speed, so
  // repeated calls do not add up: 4 gives 12, and 12 again.
  if (auto w = world.lock()) w->sail_speed = fast ? orig_sailing_speed * 3 : orig_sailing_speed;
}

void Ship::fix_layout() {
  auto o = self.lock();
  if (!o) return;
  // The images belong to the selected look, so the old pair goes before the new one is built. If
  // no row or group is found, the ship stays without them.
  o->destroy_item("fast_sail_off");
  o->destroy_item("fast_sail_on");
  auto sails = part_of(*o, "sails");
  const int look = sails && sails->props.contains("selected_id") && sails->props["selected_id"].is_number()
                       ? sails->props["selected_id"].get<int>()
                       : 1;
  const Json& row = home_lib_inventory::variant_row(home_lib_inventory::def_list("ship_fast_sails_def"), look);
  auto group = group_of(*o, "fast_sails");
  if (!row.is_object() || !group) return;
  std::weak_ptr<Ship> wme = std::static_pointer_cast<Ship>(o->behaviour);
  for (const auto& [name, key, x] : {std::tuple{"fast_sail_off", "off", 2.0}, std::tuple{"fast_sail_on", "on", 3.0}}) {
    Json look = row.value(key, Json::object());
    if (!look.is_object() || !look.contains("image")) continue;
    look["x"] = x;
    look["y"] = -104;
    look["anchor_y"] = 1.0 / 31;
    auto made = LibObject::add_image(look, group.get());
    if (!made.object) continue;
    made.object->name = name;
    o->items[name] = made.object;
    made.object->add_touch_listener([wme](const engine::TouchEvent& e) {
      auto me = wme.lock();
      return me && me->touch(e, "sails");
    });
  }
  // New images know nothing of the mode; this shows the right one at once, without the tween.
  set_sails(fast_mode, true);
}

bool Ship::touch(const engine::TouchEvent& e, const std::string& kind) {
  auto o = self.lock();
  if (!o || !o->enabled) return false;
  if (kind == "cannon") {
    auto g = group_of(*o, "character");
    // The cannon answers when a Character is a direct child of the character group; with nobody
    // aboard the touch is refused.
    bool aboard = false;
    if (g)
      for (const auto& c : g->children())
        if (std::dynamic_pointer_cast<lib_character::Character>(c)) aboard = true;
    if (!aboard) return false;
    if (e.phase == TouchPhase::began && !is_shooting) shoot();
    return true;
  }
  if (e.phase != TouchPhase::began) return true;
  auto w = world.lock();
  // The world's speed decides the toggle: anything other than the base counts as fast and goes
  // back to normal.
  if (w && w->sail_speed != orig_sailing_speed) {
    set_sails(false, false);
    sounds::play_sound("sail_up");
  } else {
    set_sails(true, false);
    sounds::play_sound("sail_down");
  }
  save_data();
  return true;
}

void Ship::shoot() {
  auto o = self.lock();
  auto cannon = o ? part_of(*o, "cannon") : nullptr;
  if (!cannon) return;
  // Blocks another shot until the spring-back completes: 100 for the recoil, then 75 of delay and
  // 750 of spring, 925 in all. The bang and flash come at 300, while the barrel is springing back.
  is_shooting = true;
  o->cancel_transition("cannon");
  std::weak_ptr<Ship> wme = std::static_pointer_cast<Ship>(o->behaviour);
  Params recoil(100, "outSine");
  recoil.on_complete = [wme] {
    auto me = wme.lock();
    auto o2 = me ? me->self.lock() : nullptr;
    auto c = o2 ? part_of(*o2, "cannon") : nullptr;
    if (!c) return;
    o2->timers.set("cannon", lib_object::timers().after(200, [wme](const engine::TimerEvent&) {
      auto m = wme.lock();
      auto o3 = m ? m->self.lock() : nullptr;
      auto c3 = o3 ? part_of(*o3, "cannon") : nullptr;
      if (!c3) return;
      sounds::play_sound("ship_cannon");
      double cx = 0, cy = 0, sx = 0, sy = 0;
      auto back = group_of(*o3, "back");
      // The muzzle: one width plus 3 beyond the cannon's x and 1 above its y, in the space of the
      // back group. It is then converted to the ship's space, where the flash is drawn.
      const double mx = c3->x + c3->width() + 3, my = c3->y - 1;
      if (back) back->local_to_content(mx, my, cx, cy);
      else c3->local_to_content(0, 0, cx, cy);
      o3->content_to_local(cx, cy, sx, sy);
      o3->destroy_item("explosion");
      SplashOptions so;
      so.x = sx;
      so.y = sy;
      so.scale = 0.75;
      so.group = o3.get();
      so.play = true;
      std::weak_ptr<MapObject> wo = o3;
      so.callback = [wo] {
        if (auto s = wo.lock()) s->destroy_item("explosion");
      };
      if (auto flash = new_splash_sprite(so)) {
        flash->name = "explosion";
        o3->items["explosion"] = flash;
      }
      if (auto w = m->world.lock()) w->birds_run();
    }));
    Params back(750, "outElastic");
    back.delay = 75;
    back.on_complete = [wme] {
      if (auto m = wme.lock()) m->is_shooting = false;
    };
    o2->transitions.set("cannon", lib_object::tweens().to(c, {{"xScale", 1}, {"yScale", 1}, {"rotation", 0}}, back));
    send_challenge("cannon_shot");
  };
  o->transitions.set("cannon", lib_object::tweens().to(cannon, {{"xScale", 0.7}, {"yScale", 1.3}, {"rotation", 0}}, recoil));
}

void Ship::water_ring(bool one_burst) { wave_particles("ship_water_ring", true, one_burst, one_burst, false); }

void Ship::float_on(bool on, bool soft, bool keep) {
  auto o = self.lock();
  auto main = o ? group_of(*o, "main") : nullptr;
  if (!o) return;
  o->cancel_transition("float_r");
  o->cancel_transition("float_y");
  if (!main) return;
  std::weak_ptr<Ship> wme = std::static_pointer_cast<Ship>(o->behaviour);
  if (on) {
    std::vector<TweenStep> roll;
    roll.push_back(soft ? TweenStep{{{"rotation", -5}}, 2500, "outSine"} : TweenStep{{{"rotation", -5}}, 5000, "inOutSine"});
    roll.push_back({{{"rotation", 0}}, 5000, "inOutSine"});
    // The end of the roll restarts the whole cycle. Normally roll and bob both last 10000; after a
    // soft start the roll takes 7500, so the restart cuts off the last bob step.
    run_steps(*o, "float_r", main, std::move(roll), [wme] {
      if (auto m = wme.lock()) m->float_on(true, false, false);
    });
    water_ring(false);
    std::vector<TweenStep> bob;
    const double ys[] = {5, 0, 3, 0};
    for (int i = 0; i < 4; ++i) {
      TweenStep s{{{"y", ys[i]}}, 2500, "inOutSine"};
      if (i > 0)
        s.at_start = [wme] {
          if (auto m = wme.lock()) m->water_ring(false);
        };
      bob.push_back(std::move(s));
    }
    run_steps(*o, "float_y", main, std::move(bob));
    return;
  }
  // keep stops the tweens but leaves the pose, so start can tween on from where the ship is.
  if (keep) return;
  if (soft) {
    o->transitions.set("float_y", lib_object::tweens().to(main, {{"rotation", 0}, {"y", 0}}, Params(2000, "outElastic")));
    water_ring(true);
    return;
  }
  main->rotation = 0;
  main->y = 0;
}

void Ship::on_insert_char(bool boarding) {
  auto o = self.lock();
  auto main = o ? group_of(*o, "main") : nullptr;
  if (!o) return;
  o->cancel_transition("drop_char");
  // The bob would pull on the same y as the dip. The roll is left alone, and on a resting ship its
  // end calls float_on, which brings the bob back.
  o->cancel_transition("float_y");
  water_ring(true);
  if (main) {
    std::vector<TweenStep> dip = {{{{"y", boarding ? 8.0 : -4.0}}, boarding ? 100.0 : 50.0, "outSine"},
                                  {{{"y", 0}}, 1000, "outElastic"}};
    run_steps(*o, "drop_char", main, std::move(dip));
  }
  // A ship already at rest is unaffected, as start returns when the speed is the same.
  if (!boarding) start(0, false);
}

void Ship::play_sailing_sound(bool on) {
  if (on) {
    if (sailing_channel) return;
    const int ch = sounds::play_sound("boat_float", std::nullopt, -1);
    // Zero means no sound is playing, so a failed start is stored as 0 and can be tried again.
    sailing_channel = ch > 0 ? ch : 0;
    return;
  }
  if (!sailing_channel) return;
  if (auto* a = sounds::audio()) a->stop(sailing_channel);
  sailing_channel = 0;
}

void Ship::read_flags() {
  auto o = self.lock();
  if (!o || flags_read) return;
  // Read once, before flags changes the effects; a second reading under sail would take the raised
  // values as normal.
  flags_read = true;
  for (int i = 0; i < 2; ++i) {
    auto f = part_of(*o, kFlags[i]);
    if (!f) continue;
    f->effect.get("amount", flag_effect_data[i].amount);
    f->effect.get("intensity", flag_effect_data[i].intensity);
    f->effect.get("speed", flag_effect_data[i].speed);
    f->effect.get("offset", flag_effect_data[i].offset);
  }
}

void Ship::flags(bool sailing) {
  auto o = self.lock();
  if (!o) return;
  read_flags();
  for (int i = 0; i < 2; ++i) {
    auto f = part_of(*o, kFlags[i]);
    if (!f || f->effect.name.empty()) continue;
    const Flag& n = flag_effect_data[i];
    // Speed jumps to 3 times normal while amount and intensity glide to 2 and 1.2 times. All are
    // worked out from the stored normals, so repeated starts do not build up.
    f->effect.set("speed", sailing ? n.speed * 3 : n.speed);
    Params p(sailing ? 750 : 2000, sailing ? "outSine" : "inSine");
    o->transitions.set(std::string("flag_") + std::to_string(i + 1),
                       lib_object::tweens().to(f, {{"effect.amount", sailing ? n.amount * 2 : n.amount},
                                                   {"effect.intensity", sailing ? n.intensity * 1.2 : n.intensity}},
                                               p));
  }
}

void Ship::start(double new_speed, bool no_tween) {
  auto o = self.lock();
  // A repeated speed is ignored, so a second stop neither restarts the tweens nor plays the sound
  // again.
  if (!o || !o->is_visible || new_speed == speed) return;
  auto main = group_of(*o, "main");
  if (new_speed != 0) {
    // Set just when moving, so a stopped ship keeps the heading that save_data writes as dir.
    o->x_scale = new_speed > 0 ? 1 : -1;
    float_on(false, false, true);
    if (!no_tween && main) {
      o->transitions.set("float_r", lib_object::tweens().to(main, {{"rotation", -10}}, Params(1000, "inOutSine")));
      o->transitions.set("float_y", lib_object::tweens().to(main, {{"y", 0}}, Params(1000, "inOutSine")));
    }
    wave_particles("ship_water_ring", false, true, false, true);
    wave_particles("ship_water_waves", true, false, false, false);
    flags(true);
    play_sailing_sound(true);
  } else {
    wave_particles("ship_water_waves", false, true, false, false);
    water_ring(true);
    if (!no_tween && main) {
      std::weak_ptr<Ship> wme = std::static_pointer_cast<Ship>(o->behaviour);
      Params back(1000, "outSine");
      back.on_complete = [wme] {
        if (auto m = wme.lock()) m->float_on(true, true, false);
      };
      o->transitions.set("float_r", lib_object::tweens().to(main, {{"rotation", 0}}, back));
      o->transitions.set("float_y", lib_object::tweens().to(main, {{"y", 3}}, Params(1000, "outSine")));
    }
    flags(false);
    play_sailing_sound(false);
    sounds::play_sound("boat_stop");
    speed = new_speed;
    save_data();
  }
  speed = new_speed;
}

void Ship::save_data() {
  auto o = self.lock();
  auto w = world.lock();
  if (!o || !w) return;
  auto i = w->get_world_map_index("ship");
  if (!i) return;
  const double x = w->content_to_world(o->x).value_or(0);
  // The map entry and the stored data get the same x; map indices count from 1.
  w->world_map[std::size_t(*i - 1)].x = x;
  lib_stats::set_room_data("tolvyland", "ship_data",
                           Json{{"x", x}, {"dir", o->x_scale < 0 ? -1 : 1}, {"sails", fast_mode ? 1 : 0}});
}

void Ship::on_edit(bool on) {
  auto o = self.lock();
  if (!o) return;
  // Stops without tweens, since float_on on the next line sets the motion: levelled when editing
  // begins, rolling again when it ends.
  if (speed != 0) start(0, true);
  float_on(!on, true, false);
  // Mirroring twice cancels out: on a ship facing left, -1 * -1 = 1 keeps the buttons the right
  // way round.
  if (auto g = group_of(*o, "edit_buttons_group")) g->x_scale = o->x_scale;
}

void add_ship_functions(World& world, MapObject& object) {
  auto ed = std::dynamic_pointer_cast<EditableObject>(object.shared_from_this());
  auto b = std::make_shared<Ship>();
  object.behaviour = b;
  b->self = ed;
  b->world = std::static_pointer_cast<World>(world.shared_from_this());
  // An object that is not an EditableObject keeps a behaviour without self and gets no hooks.
  if (!ed) return;
  std::weak_ptr<Ship> wb = b;
  object.fix_layout = [wb] {
    if (auto me = wb.lock()) me->fix_layout();
  };
  object.calls["on_insert_char"] = [wb](const Json& args, const std::function<void(const Json&)>&) {
    if (auto me = wb.lock()) me->on_insert_char(args.is_object() && args.value("on", false));
    return Json();
  };
  object.calls["start"] = [wb](const Json& args, const std::function<void(const Json&)>&) {
    if (auto me = wb.lock()) me->start(args.is_object() ? args.value("speed", 0.0) : 0.0, args.is_object() && args.value("no_tween", false));
    return Json();
  };
  object.on_show = [wb] {
    if (auto me = wb.lock()) me->float_on(true, false, false);
  };
  object.on_hide = [wb] {
    if (auto me = wb.lock()) me->float_on(false, false, false);
  };
  ed->on_edit = [wb](bool on) {
    if (auto me = wb.lock()) me->on_edit(on);
  };
  object.enable = [wb](bool on) {
    auto me = wb.lock();
    if (auto o = me ? me->self.lock() : nullptr) o->enabled = on;
  };
  auto orig = object.on_destroy;
  object.on_destroy = [wb, orig] {
    // The channel number lives in the behaviour, so the sound is stopped while that still exists.
    if (auto me = wb.lock()) me->play_sailing_sound(false);
    for (const char* preset : {"ship_water_ring", "ship_water_waves"}) {
      lib_particles::Options p;
      p.destroy = true;
      lib_particles::call(preset, p);
    }
    if (orig) orig();
  };
  // Needs self, world and behaviour to be set, as it reads all three.
  b->post_create();
}

}  // namespace game::land
