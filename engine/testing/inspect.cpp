#include "engine/testing/inspect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/bitmap_font.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"

namespace engine::testing {

using display::Node;
using display::NodePtr;

Json Inspector::node_document(const Node& n) {
  const auto b = n.content_bounds();
  Json kids = Json::array();
  if (n.is_group())
    for (const auto& c : static_cast<const display::Group&>(n).children()) kids.push_back(node_document(*c));
  Json d = {{"name", n.name},
            {"type", n.type_name()},
            {"x", b.x_min},
            {"y", b.y_min},
            {"w", b.x_max - b.x_min},
            {"h", b.y_max - b.y_min},
            {"visible", n.is_visible},
            {"alpha", n.alpha},
            {"children", std::move(kids)}};
  // A text says what it draws, so a script can read the screen.
  if (n.kind() == display::NodeKind::text) d["text"] = static_cast<const display::Text&>(n).text;
  else if (n.kind() == display::NodeKind::bitmap_text) d["text"] = static_cast<const display::BitmapText&>(n).text;
  return d;
}

Json Inspector::dump() const {
  Json d = Json::object();
  d["time_ms"] = rt_.time_ms();
  d["scene"] = scenes_ && !scenes_->current_name().empty() ? Json(scenes_->current_name()) : Json();
  d["overlay"] = scenes_ && !scenes_->overlay_name().empty() ? Json(scenes_->overlay_name()) : Json();
  d["scenes"] = scenes_ ? Json(scenes_->loaded_names()) : Json::array();
  for (const char* key : {"stats", "pet"}) {
    auto it = reporters_.find(key);
    d[key] = it != reporters_.end() && it->second ? it->second() : Json();
  }
  for (const auto& [key, fn] : reporters_)
    if (!d.contains(key)) d[key] = fn ? fn() : Json();
  // The window and its parts in content units: the view the game is letterboxed in (bars
  // included) and the band beside it.
  const Screen& s = rt_.screen();
  const char* edge = !s.has_band() ? "none" : s.band_edge == BandEdge::top ? "top" : "bottom";
  d["screen"] = {{"window_width", s.window_width},
                 {"window_height", s.window_height},
                 {"content_width", s.content_width()},
                 {"content_height", s.content_height()},
                 {"origin_x", s.screen_origin_x()},
                 {"origin_y", s.screen_origin_y()},
                 {"visible_width", s.actual_content_width()},
                 {"visible_height", s.actual_content_height()},
                 {"band", {{"edge", edge}, {"top", s.band_top()}, {"bottom", s.band_bottom()}}}};
  auto root = root_.lock();
  d["tree"] = root ? node_document(*root) : Json();
  return d;
}

void Inspector::centre(const Node& n, double& x, double& y) {
  const auto b = n.content_bounds();
  x = (b.x_min + b.x_max) / 2;
  y = (b.y_min + b.y_max) / 2;
}

namespace {
// The shown nodes of that name (it and every group above it visible, not transparent), in
// drawing order.
std::vector<NodePtr> shown_named(const NodePtr& root, const std::string& name) {
  std::vector<NodePtr> shown;
  std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
    if (!n->is_visible || n->alpha <= 0) return;
    if (n->name == name) shown.push_back(n);
    if (n->is_group())
      for (const auto& c : static_cast<const display::Group&>(*n).children()) walk(c);
  };
  walk(root);
  return shown;
}
// The whole window in content units: the view and the band beside it.
void window_area(const Screen& s, double& x0, double& y0, double& x1, double& y1) {
  s.window_to_content(0, 0, x0, y0);
  s.window_to_content(s.window_width, s.window_height, x1, y1);
}
}  // namespace

NodePtr Inspector::find_on_screen(const std::string& name) const {
  auto root = root_.lock();
  if (!root || name.empty()) return nullptr;
  // Among the shown nodes of that name, the topmost whose centre is on the screen.
  const auto shown = shown_named(root, name);
  double x0, y0, x1, y1;
  window_area(rt_.screen(), x0, y0, x1, y1);
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    double cx, cy;
    centre(**it, cx, cy);
    if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) return *it;
  }
  return nullptr;
}

bool Inspector::touch_point(const std::string& name, double& x, double& y) const {
  auto root = root_.lock();
  if (!root || name.empty()) return false;
  const auto shown = shown_named(root, name);
  double x0, y0, x1, y1;
  window_area(rt_.screen(), x0, y0, x1, y1);
  auto* stage = root->is_stage() ? static_cast<display::Stage*>(root.get()) : nullptr;
  // Whether the touch at a point goes to the object: the topmost object there that takes
  // touches is the object, a part of it, or a group holding it whose hit there is the object's.
  auto takes = [&](const Node& n, double px, double py) {
    if (!stage) return false;
    auto under = stage->touchable_at(px, py);
    if (under.empty()) return false;
    const Node* top = under.front().get();
    if (top == stage) return false;
    for (const Node* p = top; p; p = p->parent())
      if (p == &n) return true;
    for (const Node* p = n.parent(); p && p != stage; p = p->parent())
      if (p == top) return stage->hits(n, px, py);
    return false;
  };
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    const Node& n = **it;
    const auto b = n.content_bounds();
    const double l = std::max(b.x_min, x0), r = std::min(b.x_max, x1), t = std::max(b.y_min, y0), d = std::min(b.y_max, y1);
    if (l >= r || t >= d) continue;
    // Its centre when in the window, the centre of its part in the window, then a grid of
    // points of that part, nearest that centre first.
    double nx, ny;
    centre(n, nx, ny);
    const bool centre_shown = nx >= x0 && nx <= x1 && ny >= y0 && ny <= y1;
    const double cx = (l + r) / 2, cy = (t + d) / 2;
    std::vector<std::pair<double, double>> points{{cx, cy}};
    if (centre_shown) points.insert(points.begin(), {nx, ny});
    constexpr int steps = 12;
    for (int i = 0; i <= steps; ++i)
      for (int j = 0; j <= steps; ++j) points.emplace_back(l + (r - l) * (i + 0.5) / (steps + 1), t + (d - t) * (j + 0.5) / (steps + 1));
    std::stable_sort(points.begin() + (centre_shown ? 2 : 1), points.end(), [&](const auto& a, const auto& c) {
      return std::hypot(a.first - cx, a.second - cy) < std::hypot(c.first - cx, c.second - cy);
    });
    for (const auto& [px, py] : points)
      if (takes(n, px, py)) {
        x = px;
        y = py;
        return true;
      }
    if (centre_shown) {
      x = nx;
      y = ny;
      return true;
    }
  }
  return false;
}

const Json* Inspector::first_in_tree(const Json& tree, const std::string& name) {
  if (tree.value("name", "") == name) return &tree;
  if (auto c = tree.find("children"); c != tree.end())
    for (const Json& child : *c)
      if (const Json* f = first_in_tree(child, name)) return f;
  return nullptr;
}

const Json* Inspector::top_in_tree(const Json& tree, const std::string& name) {
  const Json* found = tree.value("name", "") == name ? &tree : nullptr;
  if (auto c = tree.find("children"); c != tree.end())
    for (const Json& child : *c)
      if (const Json* f = top_in_tree(child, name)) found = f;
  return found;
}

}  // namespace engine::testing
