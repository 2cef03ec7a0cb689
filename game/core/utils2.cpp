/*
 * Builds images and groups and starts tweens and timers on behalf of an owner object, whose tables
 * keep the results under the caller's names. Both builders make the node, file it, insert it into
 * the parent when there is one, and hand an options object to one shared step that also adds the
 * touch listener. Tweens and timers follow one pattern: end the earlier one of that name, wrap the
 * callback with the owner's guard, start, then file the new handle.
 */
#include "game/core/utils2.hpp"

#include <cmath>

#include "game/core/dev_hooks.hpp"
#include "game/core/display_options.hpp"
#include "game/core/utils.hpp"

namespace game::utils2 {

namespace {

double num(const Json& o, const char* key, double fallback) { return utils::number_field(o, key, fallback); }

// The display options, then the touch listener and the coordinate dragging.
void apply_options(const std::shared_ptr<Node>& n, const Json& o, Node::TouchListener touch) {
  display_options::apply(*n, o, display_options::Scale::multiplies);
  if (touch) n->add_touch_listener(std::move(touch));
  if (utils::is_true(o, "debug")) {
    if (auto& show = dev_hooks::hooks().show_coords) show(n);
  }
}

}  // namespace

std::shared_ptr<engine::display::Image> create_image(lib_object::LibObject& owner, const std::string& key,
                                                     Group* parent, const std::string& file, double width,
                                                     double height, const Json& options, Node::TouchListener touch) {
  auto img = std::make_shared<engine::display::Image>(file, width, height);
  if (parent) parent->insert(img);
  owner.items[key] = img;
  if (!options.is_object()) return img;
  apply_options(img, options, std::move(touch));
  return img;
}

std::shared_ptr<Group> create_group(lib_object::LibObject& owner, const std::string& key, Group* parent,
                                    const Json& options, Node::TouchListener touch) {
  auto g = std::make_shared<Group>();
  owner.groups[key] = g;
  if (parent) parent->insert(g);
  if (!options.is_object()) return g;
  // A group has no blend mode or fill colour of its own.
  Json own = options;
  for (const char* key : {"blend", "blendMode", "tint", "fillColor"}) own.erase(key);
  apply_options(g, own, std::move(touch));
  g->anchor_children = utils::is_true(options, "anchorChildren");
  return g;
}

// Goes through content coordinates, the space both nodes share, so neither has to be an ancestor
// of the other.
Point get_converted_pos(const Node& from, const Node& to, double x, double y) {
  double cx, cy;
  from.local_to_content(x, y, cx, cy);
  Point p;
  to.content_to_local(cx, cy, p.x, p.y);
  return p;
}

void convert_to_layer_with_position(const std::shared_ptr<Node>& object, Group& new_parent, const Json& options) {
  if (!object) return;
  // The target position and the old parent are both read before the insert, because the insert
  // changes the parent they depend on.
  const Point p = get_converted_pos(*object, new_parent, num(options, "x", 0), num(options, "y", 0));
  Group* old_parent = object->parent();
  new_parent.insert(object);
  object->x = p.x;
  object->y = p.y;
  if (utils::is_true(options, "convert_scale") && old_parent) {
    object->x_scale = old_parent->x_scale;
    object->y_scale = old_parent->y_scale;
  }
}

engine::tween::TweenId create_transition(lib_object::LibObject& owner, const std::string& name,
                                         const engine::display::NodePtr& target, engine::tween::Props props,
                                         engine::tween::Params params) {
  // Cancelled first, so that the older tween does not run on after its handle in the table has
  // been replaced.
  owner.cancel_transition(name);
  // An empty on_complete stays empty instead of becoming a guarded call to nothing.
  if (params.on_complete) params.on_complete = owner.guard(params.on_complete);
  auto id = lib_object::tweens().to(target, std::move(props), std::move(params));
  owner.transitions.set(name, id);
  return id;
}

engine::TimerId create_timer(lib_object::LibObject& owner, const std::string& name, double delay_ms,
                             std::function<void()> fn, int iterations) {
  owner.cancel_timer(name);
  // An empty fn is allowed: the timer then runs and does nothing.
  auto id = lib_object::timers().after(delay_ms, owner.guard([fn](const engine::TimerEvent&) { if (fn) fn(); }),
                                       iterations);
  owner.timers.set(name, id);
  return id;
}

double calculate_magnitude_between_to_points(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// Returns at the first hit, since erasing shifts the later elements down: removing 1 from [1, 2,
// 1] leaves [2, 1]. Anything but an array is left alone.
void remove_from_table(Json& list, const Json& value) {
  if (!list.is_array()) return;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) {
      list.erase(i);
      return;
    }
}

}  // namespace game::utils2
