/*
 * Puts two measuring aids straight into the display tree. The ruler is a group whose own y is the
 * height it shows: a drag on its touch strip changes y, and update() then rewrites the label from
 * it. Code that moves the ruler in another way has to call update() itself. The bounds outline is
 * a snapshot that doesn't follow its object afterwards.
 */
#include "game/devtools/lib_debug_helper.hpp"

#if TOLVY_DEVTOOLS

#include <algorithm>
#include <cstdio>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "game/core/globals.hpp"
#include "game/devtools/side_panel.hpp"
#include "game/core/utils.hpp"

namespace game::lib_debug_helper {
namespace {

using engine::display::Color;
Color color(const std::array<float, 4>& c) { return {c[0], c[1], c[2], c[3]}; }

using side_panel::Visible;
using side_panel::visible;

std::string height_text(double y) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", y);
  return buf;
}

}  // namespace

void Ruler::update() {
  const Visible v = visible();
  const std::string t = height_text(y);
  info->text = t;
  info_s->text = t;
  // The label ends at the right edge less the safe inset; it slides from 10 below the line at
  // the top edge to 10 above it at the bottom edge, so it never leaves the screen.
  const double right = v.left + v.width - utils::get_safe_offset();
  const double cy = v.top + v.height / 2;
  // The label is a child of the ruler, so the ruler's own x is taken off the screen position.
  info_group->x = right - x;
  // With a view 320 high from top 0, y = 80 gives (80 - 160) * -20 / 320 = 5, so the label stands
  // 5 below the line.
  info_group->y = (y - cy) * -20 / v.height;
}

bool Ruler::touch(const engine::TouchEvent& e) {
  switch (e.phase) {
    case engine::TouchPhase::began: strip->set_focus(e.id); break;
    case engine::TouchPhase::moved: {
      const Visible v = visible();
      y = std::clamp(e.y, v.top, v.top + v.height);
      update();
      break;
    }
    case engine::TouchPhase::ended:
    case engine::TouchPhase::cancelled: strip->release_focus(e.id); break;
  }
  return true;
}

std::shared_ptr<Ruler> new_ruller(const RulerParams& params) {
  const Visible v = visible();
  const auto& screen = globals().rt->screen();
  auto r = std::make_shared<Ruler>();
  r->name = "ruler";
  r->x = params.x.value_or(screen.content_width() / 2);
  r->y = params.y.value_or(screen.content_height() / 2);

  auto strip = std::make_shared<engine::display::Rect>(v.width, 10);
  strip->name = "touch";
  // The strip isn't drawn but still takes touches, which makes the thin line easier to grab.
  strip->is_visible = false;
  strip->is_hit_testable = true;
  r->strip = strip;
  r->insert(strip);

  auto line = std::make_shared<engine::display::Line>(std::vector<double>{-v.width / 2, 0, v.width / 2, 0});
  line->name = "line";
  line->stroke = color(params.color);
  r->insert(line);

  r->info_group = std::make_shared<engine::display::Group>();
  r->info_group->name = "info";
  auto text = [&](const char* name, const std::array<float, 4>& c, double dx) {
    auto t = std::make_shared<engine::display::Text>("", "native.systemFontBold", 10);
    t->name = name;
    t->color = color(c);
    t->align = engine::display::TextAlign::right;
    t->anchor_x = 1;
    t->x = dx;
    t->y = dx;
    r->info_group->insert(t);
    return t;
  };
  // The shadow goes in before the main text so that it lies beneath it, shifted by 1 both ways.
  r->info_s = text("info_s", params.color_shadow, 1);
  r->info = text("info", params.color_info, 0);
  r->insert(r->info_group);

  // The ruler owns the strip and the strip owns this listener, so a strong pointer here would keep
  // the ruler alive for good.
  std::weak_ptr<Ruler> weak = r;
  strip->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto me = weak.lock();
    return me ? me->touch(e) : false;
  });
  if (auto& stage = globals().stage) stage->insert(r);
  r->update();
  return r;
}

std::shared_ptr<engine::display::Node> display_bounds(const engine::display::Node* object, bool in_parent) {
  if (!object) return nullptr;
  auto b = object->content_bounds();
  // Without a parent the outline falls back to the stage and keeps content coordinates, even when
  // in_parent is set.
  auto* parent = in_parent ? object->parent() : nullptr;
  if (parent) {
    parent->content_to_local(b.x_min, b.y_min, b.x_min, b.y_min);
    parent->content_to_local(b.x_max, b.y_max, b.x_max, b.y_max);
  }
  auto r = std::make_shared<engine::display::Rect>(std::abs(b.x_max - b.x_min), std::abs(b.y_max - b.y_min));
  r->name = "bounds";
  r->fill = {1, 0, 0, 0.25f};
  r->stroke = {1, 0, 0, 1};
  r->stroke_width = 1;
  // The outline is placed by its centre. A box spanning 90 to 130 in content, under a parent at x
  // = 100 with scale 2, becomes -5 to 15 locally: width 20, centre 5.
  r->x = (b.x_min + b.x_max) / 2;
  r->y = (b.y_min + b.y_max) / 2;
  if (parent) parent->insert(r);
  else if (auto& stage = globals().stage) stage->insert(r);
  return r;
}

}  // namespace game::lib_debug_helper
#endif
