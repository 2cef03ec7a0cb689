#include "game/core/utils2.hpp"

#include <cmath>

#include "game/devtools/dev_aids.hpp"
#include "game/core/utils.hpp"

namespace game::utils2 {

namespace {

double num(const Json& o, const char* key, double fallback) { return utils::number_field(o, key, fallback); }

// The options both builders share, up to the multiplied scale.
void apply_common(Node& n, const Json& o) {
  n.x = num(o, "x", 0);
  n.y = num(o, "y", 0);
  n.alpha = num(o, "alpha", 1);
  n.rotation = num(o, "rotation", 0);
  n.x_scale = num(o, "scale_x", 1);
  n.y_scale = num(o, "scale_y", 1);
  n.anchor_x = num(o, "anchorX", 0.5);
  n.anchor_y = num(o, "anchorY", 0.5);
  const double s = num(o, "scale", 1);
  n.x_scale *= s;
  n.y_scale *= s;
}

void apply_tail(const std::shared_ptr<Node>& n, const Json& o, Node::TouchListener touch) {
  if (auto it = o.find("visible"); it != o.end() && it->is_boolean()) n->is_visible = it->get<bool>();
  if (auto it = o.find("fillColor"); it != o.end() && it->is_array() && it->size() >= 3) {
    auto c = [&](std::size_t i) { return i < it->size() && (*it)[i].is_number() ? (*it)[i].get<float>() : 1.0f; };
    n->tint = {c(0), c(1), c(2), c(3)};
  }
  if (touch) n->add_touch_listener(std::move(touch));
  if (auto it = o.find("properties"); it != o.end() && it->is_object()) {
    for (auto& [key, value] : it->items())
      if (!(value.is_number() && n->set_number(key, value.get<double>()))) n->props[key] = value;
  }
  if (utils::is_true(o, "debug")) dev_aids::show_coords(n);
}

}  // namespace

std::shared_ptr<engine::display::Image> create_image(lib_object::LibObject& owner, const std::string& key,
                                                     Group* parent, const std::string& file, double width,
                                                     double height, const Json& options, Node::TouchListener touch) {
  auto img = std::make_shared<engine::display::Image>(file, width, height);
  if (parent) parent->insert(img);
  owner.items[key] = img;
  if (!options.is_object()) return img;
  apply_common(*img, options);
  if (std::string blend = utils::text_field(options, "blendMode"); !blend.empty()) {
    engine::display::BlendMode mode;
    if (engine::display::parse_blend_mode(blend, mode)) img->blend = mode;
  }
  apply_tail(img, options, std::move(touch));
  return img;
}

std::shared_ptr<Group> create_group(lib_object::LibObject& owner, const std::string& key, Group* parent,
                                    const Json& options, Node::TouchListener touch) {
  auto g = std::make_shared<Group>();
  owner.groups[key] = g;
  if (parent) parent->insert(g);
  if (!options.is_object()) return g;
  apply_common(*g, options);
  g->anchor_children = utils::is_true(options, "anchorChildren");
  Json rest = options;
  rest.erase("fillColor");
  apply_tail(g, rest, std::move(touch));
  return g;
}

Point get_converted_pos(const Node& from, const Node& to, double x, double y) {
  double cx, cy;
  from.local_to_content(x, y, cx, cy);
  Point p;
  to.content_to_local(cx, cy, p.x, p.y);
  return p;
}

void convert_to_layer_with_position(const std::shared_ptr<Node>& object, Group& new_parent, const Json& options) {
  if (!object) return;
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
  owner.cancel_transition(name);
  if (params.on_complete) params.on_complete = owner.guard(params.on_complete);
  auto id = lib_object::tweens().to(target, std::move(props), std::move(params));
  owner.transitions.set(name, id);
  return id;
}

engine::TimerId create_timer(lib_object::LibObject& owner, const std::string& name, double delay_ms,
                             std::function<void()> fn, int iterations) {
  owner.cancel_timer(name);
  auto id = lib_object::timers().after(delay_ms, owner.guard([fn](const engine::TimerEvent&) { if (fn) fn(); }),
                                       iterations);
  owner.timers.set(name, id);
  return id;
}

double calculate_magnitude_between_to_points(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

void remove_from_table(Json& list, const Json& value) {
  if (!list.is_array()) return;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) {
      list.erase(i);
      return;
    }
}

}  // namespace game::utils2
