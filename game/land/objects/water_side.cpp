#include "game/land/objects/water_side.hpp"

#include "game/sound/sounds.hpp"

namespace game::land {

namespace {

using engine::tween::Params;
using engine::display::Node;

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
  b->update = [wo](double phase) {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!o) return;
    if (o->items.count("waves_1")) o->items["waves_1"]->alpha = phase;
    if (o->items.count("waves_2")) o->items["waves_2"]->alpha = 1 - phase;
    if (o->layers.count("waves")) o->layers["waves"]->y_scale = 1 - (1 - phase) * 0.02;
  };
}

void add_wc_bush_functions(World&, MapObject& object) {
  auto b = attach<WcBush>(object);
  std::weak_ptr<Node> wo = object.weak_from_this();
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
  if (object.items.count("door_opened")) object.items["door_opened"]->is_visible = false;
}

}  // namespace game::land
