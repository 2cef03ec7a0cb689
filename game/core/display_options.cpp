/*
 * Copies a JSON options record onto a display node. apply writes the plain fields first, then
 * blend, colour and path, then the free-form params, and the filter at the end, so params win over
 * the named keys. Missing or mistyped numbers fall back to defaults, which means that applying a
 * record also resets the position, rotation, alpha and scale it does not mention.
 */
#include "game/core/display_options.hpp"

#include "engine/display/shapes.hpp"
#include "game/core/utils.hpp"

namespace game::display_options {

namespace {

using engine::display::Node;
using Json = nlohmann::json;

double num(const Json& o, const char* key, double fallback) { return utils::number_field(o, key, fallback); }

// The first of the two spellings that the record holds, or null.
const Json* either(const Json& o, const char* a, const char* b) {
  // Presence decides, not type: when the first spelling holds a wrong value, the second is not
  // tried.
  if (auto it = o.find(a); it != o.end()) return &*it;
  if (auto it = o.find(b); it != o.end()) return &*it;
  return nullptr;
}

double either_num(const Json& o, const char* a, const char* b, double fallback) {
  const Json* v = either(o, a, b);
  return v && v->is_number() ? v->get<double>() : fallback;
}

// A shape is coloured through its fill and keeps its tint, so the two do not mix.
void set_colour(Node& n, const engine::display::Color& colour) {
  if (auto* s = dynamic_cast<engine::display::Shape*>(&n))
    s->fill = colour;
  else
    n.tint = colour;
}

void apply_colour(Node& n, const Json& o) {
  // An array under tint wins, and fillColor is then not looked at.
  if (auto it = o.find("tint"); it != o.end() && it->is_array()) {
    auto c = utils::rgb2kel(*it);
    set_colour(n, {float(c[0]), float(c[1]), float(c[2]), float(c[3])});
  } else if (auto f = o.find("fillColor"); f != o.end() && f->is_array() && f->size() >= 3) {
    // A missing or non-numeric channel reads as 1, so three channels give an opaque colour.
    auto c = [&](std::size_t i) { return i < f->size() && (*f)[i].is_number() ? (*f)[i].get<float>() : 1.0f; };
    set_colour(n, {c(0), c(1), c(2), c(3)});
  }
}

void apply_fields(Node& n, const Json& fields) {
  for (auto& [key, value] : fields.items()) {
    // A name that is not a string takes the general way below. There, set_number answers false for
    // a number whose key it does not take, and the value lands in props instead.
    if (key == "name" && value.is_string()) n.name = value.get<std::string>();
    else if (!(value.is_number() && n.set_number(key, value.get<double>()))) n.props[key] = value;
  }
}

void apply_filter(Node& n, const Json& o) {
  std::string filter = utils::text_field(o, "filter");
  if (filter.empty()) return;
  n.set_effect(filter);
  auto it = o.find("filter_params");
  if (it == o.end() || !it->is_object()) return;
  for (auto& [key, value] : it->items()) {
    if (value.is_number()) {
      n.effect.set(key, value.get<double>());
    } else if (value.is_object()) {
      // Nested parameters are flattened with a dot: {"a": {"b": 3}} sets "a.b" to 3. Values that
      // are not numbers are passed over at both levels.
      for (auto& [inner, v] : value.items())
        if (v.is_number()) n.effect.set(key + "." + inner, v.get<double>());
    }
  }
}

}  // namespace

void apply(Node& n, const Json& o, Scale scale) {
  if (!o.is_object()) return;
  n.anchor_x = either_num(o, "anchor_x", "anchorX", 0.5);
  n.anchor_y = either_num(o, "anchor_y", "anchorY", 0.5);
  n.x = num(o, "x", 0);
  n.y = num(o, "y", 0);
  n.rotation = num(o, "rotation", 0);
  n.alpha = num(o, "alpha", 1);
  if (auto it = o.find("visible"); it != o.end() && it->is_boolean()) n.is_visible = it->get<bool>();
  const double s = num(o, "scale", 1);
  if (scale == Scale::falls_back) {
    // For scale_x 2 and scale 0.5 this branch gives 2 across and 0.5 down; the other gives 2 * 0.5
    // = 1 across and 1 * 0.5 = 0.5 down.
    n.x_scale = num(o, "scale_x", s);
    n.y_scale = num(o, "scale_y", s);
  } else {
    n.x_scale = num(o, "scale_x", 1) * s;
    n.y_scale = num(o, "scale_y", 1) * s;
  }
  if (const Json* blend = either(o, "blend", "blendMode"); blend && blend->is_string()) {
    // Has no value until the parse succeeds, so it may be read only then.
    engine::display::BlendMode mode;
    if (engine::display::parse_blend_mode(blend->get<std::string>(), mode)) n.blend = mode;
  }
  apply_colour(n, o);
  if (auto it = o.find("path"); it != o.end() && it->is_object()) {
    // All eight offsets are written, so a partial path sets the corners it leaves out to 0. The
    // result of field is dereferenced unchecked; a key added here must be one it knows.
    for (const char* key : {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"}) *n.path.field(key) = num(*it, key, 0);
  }
  if (const Json* fields = either(o, "params", "properties"); fields && fields->is_object()) apply_fields(n, *fields);
  apply_filter(n, o);
}

}  // namespace game::display_options
