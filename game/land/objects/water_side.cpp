/*
 * Gives map objects by the water their behaviour: each add function creates a behaviour, stores it
 * in the object and hooks it to the object's update, calls, touch or visibility callbacks. Those
 * callbacks hold weak pointers and lock them on use, so they do nothing once the object or
 * behaviour is gone. The largest part is the sponge drag, where one touch handler moves the sponge
 * from the rock to the world's drag layer, scrubs the pet on the way and returns the sponge on
 * release.
 */
#include "game/land/objects/water_side.hpp"

#include <algorithm>
#include <string>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"
#include "game/sound/sounds.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace {

using engine::tween::Params;
using engine::display::Node;

// Replaces whatever behaviour the object had. The object becomes the owner, so callbacks stored in
// the object or the behaviour should capture the result weakly, or they would keep each other
// alive.
template <class B>
std::shared_ptr<B> attach(MapObject& object) {
  auto b = std::make_shared<B>();
  object.behaviour = b;
  return b;
}

}  // namespace

void add_sea_functions(World&, MapObject& object) {
  auto b = attach<Sea>(object);
  for (const char* part : {"waves_1", "waves_2"})
    if (object.items.count(part)) object.items[part]->set_effect("filter.custom.water_shader");
  std::weak_ptr<Node> wo = object.weak_from_this();
  // The object owns the behaviour and the behaviour owns this function, so a strong pointer to the
  // object here would form a cycle.
  b->update = [wo](double phase) {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!o) return;
    // This runs every frame for every piece of sea: the keys are made once, and the second
    // wave, whose key sorts right after the first one's, is most often the next entry.
    static const std::string first = "waves_1", second = "waves_2", layer = "waves";
    // lower_bound finds the first wave or the place where it would stand. If the entry after it is
    // not the second wave, the plain find takes over, so a missing first wave or a name sorted
    // between them does no harm.
    auto& items = o->items;
    auto it = items.lower_bound(first);
    if (it != items.end() && it->first == first) it->second->alpha = phase, ++it;
    if (it == items.end() || it->first != second) it = items.find(second);
    // The two alphas add up to 1: phase 0.25 gives 0.25 for the first wave and 0.75 for the
    // second. The layer's height follows, from 0.98 at phase 0 to 1 at phase 1.
    if (it != items.end()) it->second->alpha = 1 - phase;
    if (auto l = o->layers.find(layer); l != o->layers.end()) l->second->y_scale = 1 - (1 - phase) * 0.02;
  };
  // An update function set earlier is kept; the wave function is then reachable only through the
  // behaviour.
  if (!object.update) object.update = b->update;
}

void add_wc_bush_functions(World&, MapObject& object) {
  auto b = attach<WcBush>(object);
  std::weak_ptr<Node> wo = object.weak_from_this();
  // Squashes the bush to 0.9 of its own scale in 100 ms, then springs back in 1000 ms. Both halves
  // share the slot "bounce", so a new call cancels whichever half is running, and the callback
  // waits for the second half.
  b->bounce = [wo](std::function<void()> callback) {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!o) return;
    o->cancel_transition("bounce");
    Params down(100, "outSine");
    down.on_complete = o->guard([wo, callback] {
      auto me = std::static_pointer_cast<MapObject>(wo.lock());
      if (!me) return;
      Params back(1000, "outElastic");
      back.on_complete = me->guard([callback] {
        if (callback) callback();
      });
      me->transitions.set("bounce", lib_object::tweens().to(me, {{"yScale", me->obj_scale}}, back));
    });
    o->transitions.set("bounce", lib_object::tweens().to(o, {{"yScale", 0.9 * o->obj_scale}}, down));
  };
  std::weak_ptr<WcBush> wb = b;
  // Returns true at once; the caller's callback gets an empty object later, when the spring back
  // is over.
  object.calls["bounce"] = [wb](const Json&, const std::function<void(const Json&)>& callback) {
    if (auto me = wb.lock())
      me->bounce([callback] {
        if (callback) callback(Json::object());
      });
    return Json(true);
  };
}

// Returns false only when rock, world or sponge is unavailable; otherwise the touch counts as
// handled, even if the sponge is not being dragged. The pet reacts only in the states "shower" and
// "floor", but the sponge can be dragged in any state.
bool ShowerRock::touch(const engine::TouchEvent& e) {
  auto o = rock.lock();
  auto w = world.lock();
  if (!o || !w || w->destroyed() || !o->items.count("sponge")) return false;
  const NodePtr sponge = o->items["sponge"];
  auto pet = w->get_character();
  const bool takes_part = pet && (pet->current_state == "shower" || pet->current_state == "floor");
  // Runs for each phase, so the short lift tween cannot pull on y while a move is setting it.
  o->cancel_transition("lift_sponge");
  auto shadow = o->items.count("sponge_shadow") ? o->items["sponge_shadow"] : nullptr;
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    // A sponge caught on its way home must stop flying, or the park tween would go on moving it
    // under the finger.
    o->cancel_transition("park_sponge");
    sponge->set_focus(e.id);
    is_focus = true;
    auto& drag = *w->layers["drag"];
    double cx = 0, cy = 0, lx = 0, ly = 0;
    // The position is taken in content units before the sponge leaves its parent, then converted
    // for the drag layer, so the change of parent causes no visible jump.
    sponge->local_to_content(0, 0, cx, cy);
    sponge->remove_self();
    drag.insert(sponge);
    drag.content_to_local(cx, cy, lx, ly);
    sponge->x = lx;
    sponge->y = ly;
    double tx = 0, ty = 0;
    drag.content_to_local(e.x, e.y, tx, ty);
    offset_x = tx - sponge->x;
    // The extra 30 makes the sponge rise above where it was picked up. With the finger at y 200
    // and the sponge at 190, offset_y is 40 and the lift goes to 160.
    offset_y = ty - sponge->y + 30;
    if (takes_part) {
      w->spin();
      pet->set_eyes_target(sponge);
    }
    o->transitions.set("lift_sponge", lib_object::tweens().to(sponge, {{"y", ty - offset_y}}, Params(50)));
    if (shadow) shadow->is_visible = false;
    return true;
  }
  // Moves and releases without a began of their own are swallowed.
  if (!is_focus) return true;
  if (e.phase == TouchPhase::moved) {
    auto* parent = sponge->parent();
    double tx = e.x, ty = e.y;
    if (parent) parent->content_to_local(e.x, e.y, tx, ty);
    const auto v = lib_overlay::visible_area();
    const double left = v.left, top = v.top, right = v.right, bottom = v.bottom;
    const double hw = sponge->width() / 2, hh = sponge->height() / 2;
    // The edges are the visible screen's, in content units; the drag layer stands at the
    // world's origin, so they are compared in content units.
    double cx = 0, cy = 0;
    if (parent) parent->local_to_content(tx - offset_x, ty - offset_y, cx, cy);
    // Each axis is tested alone, so a sponge stopped at one edge can still slide along it. The top
    // keeps 50 units more free than the other sides.
    if (cx > left + hw && cx < right - hw) sponge->x = tx - offset_x;
    if (cy > top + hh + 50 && cy < bottom - hh) sponge->y = ty - offset_y;
    if (globals().utils.check_object_position) globals().utils.check_object_position(sponge.get(), Json::object());
    if (!takes_part) return true;
    double px = 0, py = 0;
    sponge->local_to_content(0, 0, px, py);
    const bool in_lake = pet->current_state == "shower";
    // From here on the sponge's own position counts, not the finger's, and only while it touches
    // the pet.
    if (!pet->touch_on_spine(px, py, in_lake)) return true;
    if (auto shower = w->object("waterfall_shower"); shower && shower->layers.count("main")) {
      auto main = shower->layers["main"];
      double lx = 0, ly = 0;
      main->content_to_local(px, py, lx, ly);
      pet->play_any_particles("BubbleEmitter", lx, ly, main);
    }
    // One loop plays at a time. When it ends by itself the channel is cleared, so the next
    // scrubbing move starts it again; a channel of 0 or less is not kept, and the next move tries
    // anew.
    if (!shampoo_channel) {
      sounds::PlayExtras extras;
      std::weak_ptr<ShowerRock> me = std::static_pointer_cast<ShowerRock>(o->behaviour);
      extras.on_complete = [me](const engine::audio::SoundEnd&) {
        if (auto s = me.lock()) s->shampoo_channel.reset();
      };
      const int ch = sounds::play_sound("shampoo_loop", std::nullopt, 0, 0, extras);
      if (ch > 0) shampoo_channel = ch;
    }
    // The flag keeps the event from being sent on each move; it goes out again only after the flag
    // has been cleared.
    if (!pet->props.value("cleaning", false)) {
      pet->props["cleaning"] = true;
      if (in_lake) {
        lib_stats::dispatchEvent(Json{{"action", "shower_start_outside_" + pet->props.value("shower_mood", std::string("happy"))},
                                      {"event_id", lib_stats::kMainCharacter}},
                                 true);
      } else {
        lib_stats::dispatchEvent(Json{{"action", "clean"}, {"event_id", lib_stats::kMainCharacter}, {"check_only", true}});
      }
    }
    // Each scrubbing move restarts the 500 ms, so cleaning stops half a second after the last one,
    // not half a second after the first.
    w->cancel_timer("stop_cleaning");
    std::weak_ptr<engine::display::Node> ww = w;
    w->timers.set("stop_cleaning", lib_object::timers().after(500, [ww](const engine::TimerEvent&) {
      if (auto wl = std::static_pointer_cast<World>(ww.lock()); wl && !wl->destroyed()) wl->stop_cleaning();
    }));
    return true;
  }
  // Let go: the sponge flies home into the rock.
  sponge->release_focus(e.id);
  is_focus = false;
  double hx = 0, hy = 0, lx = 0, ly = 0;
  // The home is kept in the rock's coordinates and converted only now, because the rock may stand
  // elsewhere on the screen than when the drag began.
  o->local_to_content(orig_x, orig_y, hx, hy);
  if (auto* parent = sponge->parent()) parent->content_to_local(hx, hy, lx, ly);
  Params park(250, "outSine");
  std::weak_ptr<MapObject> wo = o;
  std::weak_ptr<engine::display::Node> ws = sponge;
  park.on_complete = [wo, ws] {
    auto me = wo.lock();
    auto sp = ws.lock();
    if (!me || !sp || me->destroyed()) return;
    auto b = std::static_pointer_cast<ShowerRock>(me->behaviour);
    // Back under the rock the sponge needs the rock's coordinates again, so x and y are set anew
    // after the insert. The shadow returns only at this point.
    sp->remove_self();
    me->insert(sp);
    sp->x = b ? b->orig_x : 0;
    sp->y = b ? b->orig_y : 0;
    if (me->items.count("sponge_shadow")) me->items["sponge_shadow"]->is_visible = true;
  };
  o->transitions.set("park_sponge", lib_object::tweens().to(sponge, {{"x", lx}, {"y", ly}}, park));
  if (takes_part) pet->reset_eyes();
  if (shampoo_channel) {
    if (auto* a = sounds::audio()) a->stop(*shampoo_channel);
    shampoo_channel.reset();
  }
  return true;
}

void add_shower_rock_functions(World& world, MapObject& object) {
  auto b = attach<ShowerRock>(object);
  b->rock = std::static_pointer_cast<MapObject>(object.shared_from_this());
  b->world = std::static_pointer_cast<World>(world.shared_from_this());
  auto it = object.items.find("sponge");
  // A rock without a sponge keeps its behaviour but gets no listener.
  if (it == object.items.end()) return;
  // The sponge's home, in the rock's own coordinates.
  double cx = 0, cy = 0;
  // Goes through content units, so the result is right even if the sponge sits in a nested group
  // of the rock.
  it->second->local_to_content(0, 0, cx, cy);
  object.content_to_local(cx, cy, b->orig_x, b->orig_y);
  std::weak_ptr<ShowerRock> wb = b;
  it->second->add_touch_listener([wb](const engine::TouchEvent& e) {
    auto me = wb.lock();
    return me && me->touch(e);
  });
}

void add_waterfall_functions(World& world, MapObject& object) {
  auto b = attach<Waterfall>(object);
  b->loop = std::make_unique<DistanceLoop>(std::static_pointer_cast<World>(world.shared_from_this()), object.idx, 600,
                                           std::vector<std::string>{"waterfall_loop"});
  std::weak_ptr<Node> wo = object.weak_from_this();
  b->loop->should_play = [wo](const std::string&) {
    auto o = wo.lock();
    return o && o->is_visible;
  };
  std::weak_ptr<Waterfall> wb = b;
  // Moving the waterfall reapplies the loop, as its distance has changed.
  object.on_change_position = [wb](double) {
    if (auto me = wb.lock()) me->loop->apply();
  };
  object.on_show = [wb] {
    if (auto me = wb.lock()) {
      me->loop->refresh_sound_volume();
      me->loop->listen(true);
      me->loop->check();
    }
  };
  object.on_hide = [wb] {
    if (auto me = wb.lock()) {
      me->loop->listen(false);
      me->loop->check();
    }
  };
  // The earlier on_destroy is kept and called last, after the loop has stopped listening and
  // playing.
  auto orig = object.on_destroy;
  object.on_destroy = [wb, orig] {
    if (auto me = wb.lock()) {
      me->loop->listen(false);
      me->loop->stop();
    }
    if (orig) orig();
  };
}

void add_potion_tree_functions(World&, MapObject& object) {
  auto b = attach<PotionTree>(object);
  std::weak_ptr<Node> wo = object.weak_from_this();
  std::weak_ptr<PotionTree> wb = b;
  // Sets the pictures and both copies of the state before calling back, so the callback sees the
  // new state. Asking for the state the door already has still plays the sound and calls back.
  b->open = [wo, wb](bool state, std::function<void()> callback) {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    auto me = wb.lock();
    if (!o || !me) return;
    if (o->items.count("door_opened")) o->items["door_opened"]->is_visible = state;
    if (o->items.count("door_closed")) o->items["door_closed"]->is_visible = !state;
    me->opened = state;
    o->props["opened"] = state;
    sounds::play_sound(state ? "out_tree_open" : "tree_close");
    if (callback) callback();
  };
  // The tree starts shut, set directly so that no sound plays.
  if (object.items.count("door_opened")) object.items["door_opened"]->is_visible = false;
  object.calls["open"] = [wb](const Json& args, const std::function<void(const Json&)>& callback) {
    auto me = wb.lock();
    if (!me) return Json();
    // Arguments that are no object, or lack "open", shut the door.
    const bool state = args.is_object() && args.value("open", false);
    me->open(state, [callback, state] {
      if (callback) callback(Json{{"open", state}});
    });
    return Json(true);
  };
}

}  // namespace game::land
