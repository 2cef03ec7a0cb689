/*
 * Shifts and resizes display objects when the visible area changes. `follow` is the base: it
 * listens for `window_resized` and calls a layout function until its owner is gone. `keep` builds
 * on it by remembering the last area and handing it with the new one to `move_with`, while
 * `cover_view` uses it to run `size_to_view` again. `stand_whole` is apart from this and only
 * corrects a place that the caller is about to use.
 */
#include "game/core/window_edges.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"

namespace game::window_edges {

using engine::display::Node;

void move_with(const Objects& objects, const lib_overlay::VisibleArea& was, const lib_overlay::VisibleArea& now) {
  const double mid_x = (was.left + was.right) / 2, mid_y = (was.top + was.bottom) / 2;
  // The change of the nearer edge; one on the centre line moves with the middle (half the two
  // edges' changes).
  auto shift = [](double at, double mid, double before, double after) {
    // Within one unit of the middle counts as on it. If the left edge moves by 45 and the right by
    // -45, the mean is 0 and the object stays.
    if (std::abs(at - mid) <= 1) return (before + after) / 2;
    return at < mid ? before : after;
  };
  // Moves an object by (dx, dy) content units, read and set in its parent's units. An object
  // that returns to a place of its own after a drag (`home_x`, `home_y` among its fields) has
  // that place moved with it.
  auto move_by = [](const std::weak_ptr<Node>& w, double dx, double dy) {
    auto n = w.lock();
    if (!n) return;
    // Kept to find the move in the parent's units, which is what `home_x` and `home_y` need; in a
    // scaled parent it differs from dx and dy.
    const double x0 = n->x, y0 = n->y;
    double cx = n->x, cy = n->y;
    if (auto* p = n->parent()) p->local_to_content(n->x, n->y, cx, cy);
    if (auto* p = n->parent()) p->content_to_local(cx + dx, cy + dy, n->x, n->y);
    else n->x = cx + dx, n->y = cy + dy;
    for (const auto& [key, d] : {std::pair{"home_x", n->x - x0}, std::pair{"home_y", n->y - y0}})
      if (auto it = n->props.find(key); it != n->props.end() && it->is_number()) *it = it->get<double>() + d;
  };
  // By the nearer edge's change, across (or with the left edge, `by_left`) and (`down`) down.
  auto move = [&](const std::weak_ptr<Node>& w, bool down, bool by_left = false) {
    auto n = w.lock();
    if (!n) return;
    double cx = n->x, cy = n->y;
    // The nearer edge is found in content units, since `mid_x` and `mid_y` are in them.
    if (auto* p = n->parent()) p->local_to_content(n->x, n->y, cx, cy);
    move_by(w, by_left ? now.left - was.left : shift(cx, mid_x, now.left - was.left, now.right - was.right),
            down ? shift(cy, mid_y, now.top - was.top, now.bottom - was.bottom) : 0.0);
  };
  // The lists are applied one after another, so an object in two of them takes both moves, as one
  // in `across` and `down_by_middle` is meant to.
  for (const auto& w : objects.moved) move(w, true);
  for (const auto& w : objects.across) move(w, false);
  for (const auto& w : objects.from_left) move(w, true, true);
  for (const auto& w : objects.halfway_left) move_by(w, (now.left - was.left) / 2, 0);
  for (const auto& w : objects.halfway_right) move_by(w, (now.right - was.right) / 2, 0);
  // The change of the view's size, in the object's own units (it may stand in a scaled layer).
  const double dw = now.width() - was.width(), dh = now.height() - was.height();
  auto own_units = [](const Node& n, double& w, double& h) {
    const auto t = n.content_transform();
    // The lengths of the two axes give the scale even if the object is turned. At scale 2, a view
    // 90 wider adds 45 to the width; a scale of 0 is passed over, as it can't be divided by.
    const double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    if (sx > 0) w /= sx;
    if (sy > 0) h /= sy;
  };
  for (const auto& w : objects.spanning)
    if (auto n = w.lock()) {
      double gw = dw, gh = dh;
      own_units(*n, gw, gh);
      n->set_width(std::max(0.0, n->width() + gw));
    }
  const double d_mid_x = (now.left + now.right) / 2 - mid_x, d_mid_y = (now.top + now.bottom) / 2 - mid_y;
  for (const auto& w : objects.middle) move_by(w, d_mid_x, d_mid_y);
  for (const auto& w : objects.down_by_middle) move_by(w, 0, d_mid_y);
  for (const auto& w : objects.down_the_view)
    if (auto n = w.lock()) {
      double gw = 0, gh = dh;
      own_units(*n, gw, gh);
      n->set_height(std::max(0.0, n->height() + gh));
      move_by(w, d_mid_x, d_mid_y);
    }
  for (const auto& w : objects.covering)
    if (auto n = w.lock()) {
      double gw = dw, gh = dh;
      own_units(*n, gw, gh);
      n->set_width(std::max(0.0, n->width() + gw));
      n->set_height(std::max(0.0, n->height() + gh));
    }
}

void stand_whole(Node& n, double& x, double& y, double largest_scale) {
  if (!n.props.contains("reach_left")) {
    const auto b = n.bounds_under(engine::display::Affine{});
    // Turned into distances from the origin: bounds from -20 to 30 give a reach of 20 to the left
    // and 30 to the right.
    n.props["reach_left"] = -b.x_min;
    n.props["reach_right"] = b.x_max;
    n.props["reach_up"] = -b.y_min;
    n.props["reach_down"] = b.y_max;
  }
  const auto v = lib_overlay::visible_area();
  auto reach = [&](const char* key) { return n.props.value(key, 0.0) * std::max(1.0, largest_scale); };
  // The right edge is applied last and wins if the object is wider than the view: with 300 of
  // reach on each side in a view from 0 to 480, x becomes 180.
  x = std::min(std::max(x, v.left + reach("reach_left")), v.right - reach("reach_right"));
  y = std::min(std::max(y, v.top + reach("reach_up")), v.bottom - reach("reach_down"));
}

void size_to_view(Node& n) {
  const auto v = lib_overlay::visible_area();
  double x0 = v.left, y0 = v.top, x1 = v.right, y1 = v.bottom;
  if (auto* p = n.parent()) {
    p->content_to_local(v.left, v.top, x0, y0);
    p->content_to_local(v.right, v.bottom, x1, y1);
  }
  // The absolute value keeps the size positive in a mirrored parent, where the corners change
  // sides.
  n.set_width(std::abs(x1 - x0));
  n.set_height(std::abs(y1 - y0));
  // Centres the drawn box whatever the anchor: at 0.5 the origin is in the middle, at 0 it is on
  // the lesser edge.
  n.x = (x0 + x1) / 2 + (n.anchor_x - 0.5) * std::abs(x1 - x0);
  n.y = (y0 + y1) / 2 + (n.anchor_y - 0.5) * std::abs(y1 - y0);
}

void cover_view(const std::shared_ptr<Node>& n) {
  if (!n) return;
  // Holds the node weakly, or the listener would keep alive the very owner whose end it waits for.
  auto cover = [w = std::weak_ptr<Node>(n)] {
    if (auto node = w.lock()) size_to_view(*node);
  };
  cover();
  follow(n, cover);
}

void follow(const std::shared_ptr<Node>& owner, std::function<void()> lay_out) {
  auto* rt = globals().rt;
  if (!rt || !owner) return;
  // The id is known only after `add` returns, when the listener has already been built, so the two
  // share it through a pointer.
  auto id = std::make_shared<std::uint64_t>(0);
  *id = rt->bus().add("window_resized", [id, weak = std::weak_ptr<Node>(owner), lay_out = std::move(lay_out)](nlohmann::json&) {
    auto o = weak.lock();
    auto* object = dynamic_cast<lib_object::LibObject*>(o.get());
    if (!o || (object && object->destroyed())) {
      // The listener goes at the first resize after the owner's end; until then it and all that
      // `lay_out` holds stay in memory.
      if (auto* r = globals().rt) r->bus().remove(*id);
      return;
    }
    lay_out();
  });
}

void keep(const std::shared_ptr<Node>& owner, Objects objects) {
  auto held = std::make_shared<std::pair<Objects, lib_overlay::VisibleArea>>(std::move(objects), lib_overlay::visible_area());
  follow(owner, [held] {
    const auto now = lib_overlay::visible_area();
    move_with(held->first, held->second, now);
    // Each move is the difference to the last shape. If the left edge goes from -45 to 0 and back,
    // the objects move by 45 and then by -45; with the first area kept, the second move would be
    // 0.
    held->second = now;
  });
}

void keep_at_middle(const std::shared_ptr<Node>& owner, Objects::List objects) {
  Objects o;
  o.middle = std::move(objects);
  keep(owner, std::move(o));
}

}  // namespace game::window_edges
