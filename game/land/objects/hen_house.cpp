/*
 * Drives the hen in front of the hen house: whether she rests, shows herself, flaps or leaves for
 * the night. The cooldown is worked out from the time saved under cow_sleep, so hiding and showing
 * the object does not restart it. The end of a flap reaches on_sprite, which either runs the
 * stored touch callback or lays her down again and arms the next random flap.
 * add_hen_house_functions ties this to the map object's hooks and needs the object's items in
 * place, since it reads the hen's resting position from them.
 */
#include "game/land/objects/hen_house.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

using engine::tween::Params;

std::shared_ptr<engine::display::Sprite> sprite_of(MapObject& o) {
  return o.items.count("hen") ? std::dynamic_pointer_cast<engine::display::Sprite>(o.items["hen"]) : nullptr;
}

NodePtr hen_of(MapObject& o) { return o.items.count("hen") ? o.items["hen"] : nullptr; }

void pause_hen(MapObject& o) {
  if (auto hen = sprite_of(o)) hen->pause();
}

}  // namespace

// The rest left is the timeout minus the time since the saved start: with 43200 and a start 3600
// seconds ago, 39600 remain and the timer gets 39600 * 1000 ms. With nothing saved the start is
// taken as one full timeout ago, so 0 remains and she is awake.
bool HenHouse::check_grow_timer(bool start) {
  auto o = self.lock();
  const double timeout = constants::num("milking_timeout", 43200);
  const double now = lib_stats::now();
  const Json* slept = lib_stats::get_game_data("cow_sleep", true);
  // A rest time that is not a number counts as awake.
  const double since = slept && slept->is_number() ? slept->get<double>() : now - timeout;
  const double remaining = timeout - (now - since);
  is_sleeping = remaining > 0;
  if (o && is_sleeping && start) {
    o->cancel_timer("wake_up");
    // The cast relies on the object's behaviour being this HenHouse, as add_hen_house_functions
    // sets it.
    std::weak_ptr<HenHouse> wme = std::static_pointer_cast<HenHouse>(o->behaviour);
    o->timers.set("wake_up", lib_object::timers().after(remaining * 1000, [wme](const engine::TimerEvent&) {
      if (auto me = wme.lock()) me->wake_up();
    }));
  }
  return is_sleeping;
}

// The saved rest is cleared before the hen is looked up, so the cooldown ends even for an object
// without one. She appears 10 units beside her place and, after 50 ms, slides back to it.
void HenHouse::wake_up() {
  auto o = self.lock();
  if (!o) return;
  o->cancel_timer("wake_up");
  lib_stats::set_game_data("cow_sleep", Json(), true);
  is_sleeping = false;
  auto hen = hen_of(*o);
  if (!hen) return;
  hen->x = hen_x + 10;
  hen->is_visible = true;
  wings();
  Params p(250, "outSine");
  p.delay = 50;
  o->transitions.set("wake_up", lib_object::tweens().to(hen, {{"x", hen_x}}, p));
}

void HenHouse::play_sequence(const std::string& name) {
  auto o = self.lock();
  auto hen = o ? sprite_of(*o) : nullptr;
  // Noted even when the sequence cannot be started; on_sprite uses it to tell the end of a flap
  // from that of another sequence.
  current_animation = name;
  if (!hen || !hen->set_sequence(name)) return;
  hen->play();
}

void HenHouse::wings() { play_sequence("wings"); }

void HenHouse::on_sprite(const engine::display::SpriteEvent& e) {
  if (e.phase != engine::display::SpriteEvent::ended || current_animation != "wings") return;
  // Taken out and emptied before the call, so a callback that stores a new pending one does not
  // have it wiped afterwards.
  if (auto cb = std::move(pending)) {
    pending = nullptr;
    cb();
    return;
  }
  play_sequence("sleep");
  set_wings_timer(true);
}

// Cancelling first keeps at most one flap timer. A roll of 1 to 50 flaps, and on_sprite arms the
// timer again when the flap ends; 51 to 100 waits another 5 to 7 seconds.
void HenHouse::set_wings_timer(bool on) {
  auto o = self.lock();
  if (!o) return;
  o->cancel_timer("hen_wings");
  if (!on) return;
  std::weak_ptr<HenHouse> wme = std::static_pointer_cast<HenHouse>(o->behaviour);
  o->timers.set("hen_wings", lib_object::timers().after(double(rt().random()(5000, 7000)), [wme](const engine::TimerEvent&) {
    auto me = wme.lock();
    if (!me) return;
    if (rt().random()(1, 100) <= 50) me->wings();
    else me->set_wings_timer(true);
  }));
}

void HenHouse::show_hen(bool show, bool instant) {
  auto o = self.lock();
  auto hen = o ? hen_of(*o) : nullptr;
  if (!hen) return;
  // A departure still under way would otherwise go on moving the hen and hide her at its end.
  o->cancel_transition("hen");
  o->cancel_transition("hen_y");
  if (show) {
    hen->x_scale = 1;
    hen->is_visible = true;
    hen->y = hen_y;
    if (instant) {
      hen->x = hen_x;
      return;
    }
    wings();
    o->transitions.set("hen", lib_object::tweens().to(hen, {{"x", hen_x}}, Params(150, "outSine")));
    return;
  }
  hen->x_scale = -1;
  set_wings_timer(false);
  if (instant) {
    hen->x = hen_x + 5;
    hen->is_visible = false;
    pause_hen(*o);
    return;
  }
  // The slide waits 100 ms and takes 150, so it ends together with the 250 ms hop started below.
  Params away(150, "outSine");
  away.delay = 100;
  std::weak_ptr<MapObject> wo = o;
  away.on_complete = [wo] {
    auto so = wo.lock();
    if (auto h = so ? hen_of(*so) : nullptr) h->is_visible = false;
    if (so) pause_hen(*so);
  };
  o->transitions.set("hen", lib_object::tweens().to(hen, {{"x", hen_x + 5}}, away));
  hen->y = hen_y - 3;
  o->transitions.set("hen_y", lib_object::tweens().to(hen, {{"y", hen_y}}, Params(250, "inOutBounce")));
}

void HenHouse::on_show() {
  auto o = self.lock();
  auto hen = o ? hen_of(*o) : nullptr;
  // Worked out anew here because on_hide cancels the wake-up timer, and the test below needs
  // is_sleeping up to date.
  check_grow_timer(true);
  if (!hen) return;
  const Json* night = lib_stats::get_game_data("night");
  hen->x_scale = 1;
  if (is_sleeping || (night && night->is_number() && night->get<double>() == 1)) {
    hen->is_visible = false;
    pause_hen(*o);
    return;
  }
  hen->is_visible = true;
  hen->x = hen_x;
  play_sequence("sleep");
  set_wings_timer(true);
}

void HenHouse::on_hide() {
  auto o = self.lock();
  set_wings_timer(false);
  if (!o) return;
  o->cancel_timer("wake_up");
  pause_hen(*o);
}

void add_hen_house_functions(World&, MapObject& object) {
  auto b = std::make_shared<HenHouse>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  if (auto hen = hen_of(object)) {
    b->hen_x = hen->x;
    b->hen_y = hen->y;
  }
  std::weak_ptr<HenHouse> wb = b;
  if (auto hen = sprite_of(object))
    hen->add_sprite_listener([wb](const engine::display::SpriteEvent& e) {
      if (auto me = wb.lock()) me->on_sprite(e);
    });
  object.calls["check_grow_timer"] = [wb](const Json& args, const std::function<void(const Json&)>&) {
    auto me = wb.lock();
    return Json(me && me->check_grow_timer(args.is_object() && args.value("start", false)));
  };
  object.on_show = [wb] {
    if (auto me = wb.lock()) me->on_show();
  };
  object.on_hide = [wb] {
    if (auto me = wb.lock()) me->on_hide();
  };
  // Ignored during the cooldown, so daybreak does not bring her out early.
  object.on_set_darkness = [wb](bool night, bool instant) {
    if (auto me = wb.lock(); me && !me->is_sleeping) me->show_hen(!night, instant);
  };
  // The callback waits in pending until the flap started by show_hen ends. The flap timer is
  // stopped first so that no random flap cuts in. Without a hen the callback runs at once.
  object.touch_animate = [wb](std::function<void()> done) {
    auto me = wb.lock();
    auto o = me ? me->self.lock() : nullptr;
    if (!o || !hen_of(*o)) {
      if (done) done();
      return;
    }
    me->set_wings_timer(false);
    o->cancel_timer("wake_up");
    me->pending = std::move(done);
    me->show_hen(true, false);
  };
  auto orig = object.on_destroy;
  // A touch still waiting is dropped without its callback being run; the handler that was there
  // before runs last.
  object.on_destroy = [wb, orig] {
    if (auto me = wb.lock()) {
      me->set_wings_timer(false);
      me->pending = nullptr;
    }
    if (orig) orig();
  };
}

}  // namespace game::land
