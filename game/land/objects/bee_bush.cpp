/*
 * Keeps three bees moving round a hive by chaining tweens: when a flight leg ends it starts the
 * next, until the "fly" slot is cancelled or the bush is hidden. Flights and trips into or out of
 * the hive share that slot, so starting one ends the other. A bee node stands by the hive and its
 * sprite moves inside it, so sprite coordinates are offsets from the node. The object's show,
 * hide, darkness and destroy hooks drive the bees, and callbacks hold weak pointers, so a late one
 * does nothing once its bee is gone.
 */
#include "game/land/objects/bee_bush.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/land/objects/tween_steps.hpp"

namespace game::land {

namespace {

using engine::tween::Params;

constexpr double kHiveX = 30, kHiveY = 20;

}  // namespace

// In units per second, 90 to 110, drawn anew at each call, so legs of equal length differ in time.
double Bee::speed() const { return 100 + double(rt().random()(-10, 10)); }

bool Bee::bush_shown() const {
  auto b = bush.lock();
  return b && b->is_visible;
}

// Moves the bee before or behind the bush. A missing group, or the one it is already in, leaves it
// alone; otherwise x and y are put back after the insert, so the bee does not jump.
void Bee::into(bool front_group) {
  auto g = (front_group ? front : back).lock();
  if (!g || parent() == g.get()) return;
  const double px = x, py = y;
  g->insert(std::static_pointer_cast<Node>(shared_from_this()));
  x = px;
  y = py;
}

// One leg to the far side, whose completion asks for the next. From sprite x 45 with a draw of 48
// the target is -48; the 93 units take 930 ms at speed 100. A hidden bush ends the chain here, and
// bee_on_show starts it again.
void Bee::fly(bool on) {
  cancel_transition("fly");
  if (!on || !bush_shown() || !sprite) return;
  auto& r = rt().random();
  double tx = double(r(40, 50));
  if (sprite->x > 0) tx = -tx;
  const double ty = double(r(-10, 10));
  // A negative scale faces right, so the sign follows the direction of the leg.
  sprite->x_scale = tx > sprite->x ? -0.5 : 0.5;
  const double ms = 1000 * std::fabs(sprite->x - tx) / speed();
  into(r(1, 2) == 1);
  std::weak_ptr<Bee> wme = std::static_pointer_cast<Bee>(shared_from_this());
  Params p(ms, "inOutSine");
  p.on_complete = [wme] {
    if (auto me = wme.lock()) me->fly(true);
  };
  transitions.set("fly", lib_object::tweens().to(sprite, {{"x", tx}, {"y", ty}}, p));
}

// Entering takes two steps, to the entrance and then to the centre while shrinking to a quarter
// size; leaving grows the bee out of the centre and hands over to fly. The instant forms set the
// end state without a trip.
void Bee::to_hive(bool enter, bool instant) {
  cancel_transition("fly");
  if (!sprite) return;
  auto& r = rt().random();
  std::weak_ptr<Bee> wme = std::static_pointer_cast<Bee>(shared_from_this());
  if (enter) {
    sprite->x_scale = sprite->x < kHiveX ? -0.5 : 0.5;
    sprite->y_scale = 0.5;
    if (instant) {
      into(true);
      sprite->x = sprite->y = 0;
      is_visible = false;
      sprite->pause();
      return;
    }
    const double ex = kHiveX + double(r(-10, 10)), ey = kHiveY + double(r(-5, 5));
    const double s = speed();
    // The time is measured to the hive's fixed x, not to the scattered target: from x -45 at speed
    // 100 it is 750 ms.
    TweenStep to_entrance{{{"x", ex}, {"y", ey}}, 1000 * std::fabs(sprite->x - kHiveX) / s, "inOutSine"};
    TweenStep inside{{{"x", 0}, {"y", 0}, {"xScale", sprite->x_scale < 0 ? -0.125 : 0.125}, {"yScale", 0.125}},
                     1000 * std::fabs(ex) / s, "inOutSine"};
    // The bee changes group when the second step starts, not when the steps are built, so the
    // first one is still flown in its old group. The scale goes back to full size with its sign
    // kept, ready to shrink.
    inside.at_start = [wme] {
      auto me = wme.lock();
      if (!me) return;
      me->into(true);
      me->sprite->x_scale = me->sprite->x_scale < 0 ? -0.5 : 0.5;
      me->sprite->y_scale = 0.5;
    };
    run_steps(*this, "fly", sprite, {to_entrance, inside}, [wme] {
      auto me = wme.lock();
      if (!me) return;
      me->is_visible = false;
      me->sprite->pause();
    });
    return;
  }
  is_visible = true;
  into(true);
  sprite->x = sprite->y = 0;
  // Under a hidden bush the sprite stays still; bee_on_show plays it later.
  if (bush_shown()) sprite->play();
  if (instant) {
    sprite->x_scale = -0.5;
    sprite->y_scale = 0.5;
    sprite->x = double(r(-50, 50));
    sprite->y = double(r(-10, 10));
    fly(true);
    return;
  }
  sprite->x_scale = -0.125;
  sprite->y_scale = 0.125;
  const double ex = kHiveX + double(r(-10, 10)), ey = kHiveY + double(r(-5, 5));
  run_steps(*this, "fly", sprite, {{{{"x", ex}, {"y", ey}, {"xScale", -0.5}, {"yScale", 0.5}}, 500, "inOutSine"}}, [wme] {
    if (auto me = wme.lock()) me->fly(true);
  });
}

void Bee::bee_on_show() {
  if (is_visible && sprite) sprite->play();
  // The game's flag decides here, so a bee whose bush comes on screen at night is hidden without a
  // trip to the hive.
  if (game_flag("night")) {
    cancel_transition("fly");
    is_visible = false;
  } else {
    fly(true);
  }
}

void Bee::bee_on_hide() {
  if (sprite) sprite->pause();
  cancel_transition("fly");
}

void BeeBush::to_hive(bool enter, bool instant) {
  auto o = self.lock();
  if (!o) return;
  for (std::size_t i = 0; i < bees.size(); ++i) {
    const std::string timer = "to_hive_" + bees[i]->name;
    // Cancelling the bee's waiting timer first means that a quick change from night to day leaves
    // just the latest order standing. The bees then go 200, 400 and 600 ms later, one after
    // another.
    o->cancel_timer(timer);
    if (instant) {
      bees[i]->to_hive(enter, true);
      continue;
    }
    std::weak_ptr<Bee> wb = bees[i];
    o->timers.set(timer, lib_object::timers().after(double(i + 1) * 200, [wb, enter](const engine::TimerEvent&) {
      if (auto bee = wb.lock()) bee->to_hive(enter, false);
    }));
  }
}

void add_bee_bush_functions(World& world, MapObject& object) {
  auto b = std::make_shared<BeeBush>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  b->sheet = engine::display::ImageSheet::make("images/minigames/minigame_bush/sleepy_sleepy.png", sprite_sheets_def::getSleepyBeeData());
  double hx = 0, hy = 0;
  if (auto it = object.items.find("hive"); it != object.items.end()) {
    hx = it->second->x;
    hy = it->second->y;
  }
  auto front = object.groups.count("bee_group_front") ? object.groups["bee_group_front"] : nullptr;
  auto back = object.groups.count("bee_group_back") ? object.groups["bee_group_back"] : nullptr;
  auto& r = rt().random();
  for (int i = 1; i <= 3; ++i) {
    auto bee = std::make_shared<Bee>();
    bee->name = "bee_" + std::to_string(i);
    bee->bush = b->self;
    bee->front = front;
    bee->back = back;
    bee->x = hx + 6;
    bee->y = hy + 33;
    // Without the drawn group the bee goes straight into the object.
    auto group = r(1, 2) == 1 ? front : back;
    (group ? group.get() : static_cast<engine::display::Group*>(&object))->insert(bee);
    bee->sprite = std::make_shared<engine::display::Sprite>(
        b->sheet, Json{{"name", "play"}, {"start", 1}, {"count", 21}, {"time", 1425}, {"loopCount", 0}});
    bee->sprite->name = "bee";
    bee->sprite->x = double(r(-10, 10));
    bee->sprite->x_scale = bee->sprite->y_scale = 0.5;
    bee->sprite->play();
    bee->insert(bee->sprite);
    bee->items["bee"] = bee->sprite;
    object.items[bee->name] = bee;
    b->bees.push_back(bee);
  }
  auto loop = std::make_shared<DistanceLoop>(std::static_pointer_cast<World>(world.shared_from_this()), object.idx, 400,
                                             std::vector<std::string>{"bees_loop"});
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  loop->should_play = [wo](const std::string&) {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    return o && o->is_visible && !o->is_night;
  };
  b->loop = loop;
  std::weak_ptr<BeeBush> wb = b;
  // The bees come out before the buzz starts, and go in after it stops.
  object.on_show = [wb] {
    if (auto me = wb.lock())
      for (auto& bee : me->bees) bee->bee_on_show();
  };
  // Emptied first, so that no earlier hook can be carried along in loop_hide, which is read back
  // below and wrapped.
  object.on_hide = nullptr;
  add_loop_hooks(object, loop);
  auto loop_hide = object.on_hide;
  object.on_hide = [wb, loop_hide] {
    if (loop_hide) loop_hide();
    if (auto me = wb.lock())
      for (auto& bee : me->bees) bee->bee_on_hide();
  };
  object.on_set_darkness = [wb](bool night, bool instant) {
    auto me = wb.lock();
    if (!me) return;
    me->to_hive(night, instant);
    if (auto l = me->loop.lock()) l->check(night ? 1500 : 1000);
  };
  auto loop_destroy = object.on_destroy;
  object.on_destroy = [wb, loop_destroy] {
    // The loop's hook lets the loop go first; then the bees' sheet goes.
    std::shared_ptr<engine::display::ImageSheet> sheet;
    if (auto me = wb.lock()) {
      for (auto& bee : me->bees) {
        bee->cancel_transition();
        bee->front.reset();
        bee->back.reset();
      }
      // Held by the local, the bush's share of the sheet lasts until loop_destroy has returned.
      sheet = std::move(me->sheet);
    }
    if (loop_destroy) loop_destroy();
  };
}

}  // namespace game::land
