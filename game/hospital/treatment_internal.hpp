#pragma once
// What the treatment sources share: reading the treatment table, moving a node with a tween,
// the physics world, and the names each source opens with.
#include <functional>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital::detail {

// A record of the table; an empty one when missing or not a record.
inline const Json& sec(const Json& j, const char* key) {
  static const Json none = Json::object();
  auto it = j.find(key);
  return it != j.end() && it->is_object() ? *it : none;
}
inline double num(const Json& j, const char* key, double fallback) { return utils::number_field(j, key, fallback); }
// The i-th number of a list of the record; the fallback when missing.
inline double list_at(const Json& j, const char* key, std::size_t i, double fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() <= i || !(*it)[i].is_number()) return fallback;
  return (*it)[i].get<double>();
}
inline engine::tween::TweenId move(const engine::display::NodePtr& node, engine::tween::Props props, double ms,
                                   const std::string& easing = "", std::function<void()> done = nullptr, double delay = 0) {
  engine::tween::Params p(ms, easing);
  p.delay = delay;
  p.on_complete = std::move(done);
  return lib_object::tweens().to(node, std::move(props), p);
}

// An image of a table row: image, width, height, x, y, and where given anchor_x, anchor_y,
// alpha, blend and mirrored.
inline std::shared_ptr<engine::display::Image> row_image(const Json& row, const std::string& name) {
  auto img = std::make_shared<engine::display::Image>(utils::text_field(row, "image"), num(row, "width", 10), num(row, "height", 10));
  img->name = name;
  img->x = num(row, "x", 0);
  img->y = num(row, "y", 0);
  if (row.contains("anchor_x")) img->anchor_x = num(row, "anchor_x", 0.5);
  if (row.contains("anchor_y")) img->anchor_y = num(row, "anchor_y", 0.5);
  if (row.contains("alpha")) img->alpha = num(row, "alpha", 1);
  if (row.contains("blend")) img->set_blend(utils::text_field(row, "blend", "normal"));
  if (row.value("mirrored", false)) img->x_scale = -1;
  return img;
}
// The magnifier of a treatment room at its rest place, turned, from its row: its place from the
// view's lower right corner, and its hold and glass inside.
inline void dress_magnifier(engine::display::Group& mag, const Json& m) {
  const auto view = lib_overlay::visible_area();
  mag.name = "magnifier";
  mag.x = view.right - num(m, "right", 100);
  mag.y = view.bottom - num(m, "bottom", 100);
  mag.rotation = num(m, "rotation", -40);
  mag.insert(row_image(sec(m, "hold"), "magnifier_hold"));
  mag.insert(row_image(sec(m, "glass"), "magnifier_glass"));
}
// A bounce of the row's `times` and `scales`, kept in the slot `name`.
inline ui_effects::BounceParams bounce_steps(const Json& row, const char* name = "bounce") {
  ui_effects::BounceParams p;
  p.name = name;
  p.times = row.value("times", std::vector<double>{});
  p.scales = row.value("scales", std::vector<double>{});
  return p;
}

// The treatments' physics world.
inline engine::physics::World& world() { return rt().single<engine::physics::World>(); }

}  // namespace game::hospital::detail

namespace game::hospital {

// The names every treatment source opens with.
using detail::list_at;
using detail::move;
using detail::num;
using detail::sec;
using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

}  // namespace game::hospital
