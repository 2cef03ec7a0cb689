/*
 * Builds house parts out of layered images and runs an item that follows the finger. The five part
 * factories differ in definition name, layers and image-to-layer table; make_part() does the
 * shared work and ties the part's darkness switch to changes of look. The draggable item is driven
 * by touch(): a press records the grab point and may lift the item, fix_grab() turns that point
 * into an offset, and later moves apply the offset until release. new_draggable_item() has to
 * place and insert the item before it can measure the box that limits it.
 */
#include "game/rooms/house_props.hpp"

#include <algorithm>

#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/state/home_lib_inventory.hpp"

namespace game::home_lib_inventory {
namespace {

HousePartPtr make_part(Json params, engine::display::Group* group, const std::string& def, std::vector<std::string> layers,
                       LayeredProp::Items fields) {
  auto p = std::make_shared<HousePart>(std::move(params), group, def, std::move(layers), std::move(fields));
  p->record_id = true;
  // The hook is stored inside the part itself, so a shared pointer captured here would keep the
  // part alive for good.
  std::weak_ptr<HousePart> w = p;
  // A new look shows the time of day at once.
  p->after_set = [w](const Json&) {
    auto s = w.lock();
    // The owner assigns set_darkness after the factory returns, so the hook has to cope with an
    // empty function; is_night is passed on as stored, possibly unset.
    if (s && s->set_darkness) s->set_darkness(s->is_night, true);
  };
  p->create();
  return p;
}

}  // namespace

void HousePart::on_set_darkness(bool night, bool instant) {
  // Stops a running fade first, or it would go on writing alpha over the value set by an instant
  // switch.
  cancel_transition("set_darkness_day_shine");
  auto it = items.find("shine");
  // Looks without a day shine have nothing to dim.
  if (it == items.end()) return;
  const double alpha = night ? 0 : 0.5;
  if (instant) {
    it->second->alpha = alpha;
    return;
  }
  transitions.set("set_darkness_day_shine", lib_object::tweens().to(it->second, {{"alpha", alpha}},
                                                                    engine::tween::Params(1000, night ? "inQuad" : "outSine")));
}

void HousePart::light_on(bool on) {
  if (auto it = items.find("glass_night"); it != items.end())
    it->second->tint = on ? engine::display::Color{255 / 255.f, 179 / 255.f, 0, 1} : engine::display::Color{74 / 255.f, 20 / 255.f, 140 / 255.f, 1};
  // The flag is stored even when the current look has no night glass to tint.
  is_light_on = on;
}

HousePartPtr new_house_entrance(Json params, engine::display::Group* group) {
  return make_part(std::move(params), group, "house_entrances_def", {"day", "night"},
                   {{"roof", "day"}, {"tint", "day"}, {"shine", "day"}, {"shine_night", "night"}});
}
HousePartPtr new_house_window(Json params, engine::display::Group* group) {
  return make_part(std::move(params), group, "house_windows_left_def", {"day", "night", "day_1", "night_1"},
                   {{"glass", "day"}, {"glass_night", "night"}, {"shine_night", "night"}, {"frame", "day_1"}, {"frame_night", "night_1"}});
}
HousePartPtr new_house_door(Json params, engine::display::Group* group) {
  return make_part(std::move(params), group, "house_doors_def", {"day", "night"}, {{"door_day", "day"}, {"door_night", "night"}});
}
HousePartPtr new_house_decor(Json params, engine::display::Group* group) {
  return make_part(std::move(params), group, "house_decor_def", {"day", "night"}, {{"decor_day", "day"}, {"decor_night", "night"}});
}
HousePartPtr new_house_top(Json params, engine::display::Group* group) {
  return make_part(std::move(params), group, "house_top_def", {"day", "night"},
                   {{"image", "day"}, {"shine", "day"}, {"shine_night", "night"}});
}

// ---- the draggable item ----

void DraggableItem::park(std::function<void()> done, bool instant) {
  cancel_transition("park");
  if (instant) {
    x = home_x;
    y = home_y;
    if (done) done();
    return;
  }
  // touch() refuses input from here until the glide completes.
  is_parking = true;
  engine::tween::Params p(250, "outSine");
  std::weak_ptr<Node> w = weak_from_this();
  p.on_complete = [w, done] {
    auto s = std::static_pointer_cast<DraggableItem>(w.lock());
    // An item destroyed during the glide gets no done call; otherwise the flag is cleared first,
    // so done already finds the item open to touches.
    if (!s || s->destroyed()) return;
    s->is_parking = false;
    if (done) done();
  };
  transitions.set("park", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()), {{"x", home_x}, {"y", home_y}}, p));
}

void DraggableItem::fix_grab() {
  // The offset is taken once per grab. Example: pressed at y 200 and lifted to 170, dy_ is 30, so
  // a finger at 210 puts the item at 180.
  if (can_move) return;
  dx_ = grab_x_ - x;
  dy_ = grab_y_ - y;
  can_move = true;
}

bool DraggableItem::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled || is_parking) return false;
  cancel_transition("grab");
  double px = e.x, py = e.y;
  if (parent()) parent()->content_to_local(e.x, e.y, px, py);
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    focused_ = true;
    // Moves are ignored until fix_grab() runs. This comes after the old lift is cancelled, since
    // that lift's cancel hook may set can_move again.
    can_move = false;
    grab_x_ = px;
    grab_y_ = py;
    if (offset == 0) {
      fix_grab();
    } else {
      engine::tween::Params lift(50);
      std::weak_ptr<Node> w = weak_from_this();
      auto fix = [w] {
        auto s = std::static_pointer_cast<DraggableItem>(w.lock());
        if (s && !s->destroyed()) s->fix_grab();
      };
      lift.on_complete = fix;
      // A lift cut short fixes the offset at the height it reached, just as a finished one does.
      lift.on_cancel = fix;
      transitions.set("grab", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()), {{"y", y - offset}}, lift));
    }
    if (callback) callback(e);
  } else if (e.phase == TouchPhase::moved && focused_ && can_move) {
    double nx = px - dx_, ny = py - dy_;
    // The limit box is in screen units, so the wanted position goes to content space, is clamped
    // there and comes back to the parent's units.
    if (limits && parent()) {
      double cx = 0, cy = 0;
      parent()->local_to_content(nx, ny, cx, cy);
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // requires; an item wider than its room is pinned to min_x.
      cx = std::clamp(cx, min_x, std::max(min_x, max_x));
      cy = std::clamp(cy, min_y, std::max(min_y, max_y));
      parent()->content_to_local(cx, cy, nx, ny);
    }
    x = nx;
    y = ny;
    if (auto& check = globals().utils.check_object_position) check(this, Json::object());
    if (callback) callback(e);
  } else if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && focused_) {
    release_focus(e.id);
    focused_ = false;
    // A release during the lift still ends with can_move true.
    fix_grab();
    if (callback) callback(e);
  }
  return true;
}

void DraggableItem::destroy() {
  if (destroyed()) return;
  callback = nullptr;
  LibObject::destroy();
}

DraggableItemPtr new_draggable_item(const Json& def, double x, double y, engine::display::Group* group,
                                    std::function<void(const engine::TouchEvent&)> callback, double offset,
                                    std::optional<DragLimits> limits) {
  auto d = std::make_shared<DraggableItem>();
  d->callback = std::move(callback);
  d->offset = offset;
  d->limits = limits;
  if (def.is_object())
    for (auto& [key, spec] : def.items())
      if (auto made = lib_object::add_image(spec, d.get()).object) {
        made->name = key;
        d->items[key] = made;
      }
  d->x = x;
  d->y = y;
  if (group) group->insert(d);
  d->home_x = x;
  d->home_y = y;
  // Measured after insertion, because the bounds depend on the parent's place and scale. An empty
  // item counts as size 0.
  const auto b = d->content_bounds();
  const double w = b.x_max > b.x_min ? b.x_max - b.x_min : 0, h = b.y_max > b.y_min ? b.y_max - b.y_min : 0;
  const DragLimits m = limits.value_or(DragLimits{});
  const Shared& sh = shared();
  // The box limits the item's centre. With a width of 40 and a left margin of 10, x stays at least
  // 30 from the screen's left side, so the edge stays 10 away.
  d->min_x = sh.screen_left + w / 2 + m.left;
  d->max_x = sh.screen_right - w / 2 - m.right;
  d->min_y = sh.screen_top + h / 2 + m.top;
  d->max_y = sh.screen_bottom - h / 2 - m.bottom;
  std::weak_ptr<engine::display::Node> wd = d;
  d->add_touch_listener([wd](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<DraggableItem>(wd.lock());
    return s && !s->destroyed() && s->touch(e);
  });
  d->enable(true);
  return d;
}

}  // namespace game::home_lib_inventory
