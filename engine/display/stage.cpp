#include "engine/display/stage.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/containers.hpp"
#include "engine/display/mesh.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"

namespace engine::display {

static log::Logger LOG{"DISPLAY"};

Stage::~Stage() { detach(); }

void Stage::attach(Runtime& rt) {
  detach();
  rt_ = &rt;
  rt.input().set_touch_dispatcher([this](const engine::TouchEvent& e) { return dispatch(e); });
  stage_id_ = rt.on_stage(engine::Stage::late_enter_frame, [this](const FrameInfo& fi) { advance_all(fi.time_ms); });
}

void Stage::detach() {
  if (!rt_) return;
  rt_->input().set_touch_dispatcher(nullptr);
  rt_->remove_stage(stage_id_);
  rt_ = nullptr;
}

namespace {
Stage* root_stage(Node* n) {
  while (n->parent()) n = n->parent();
  return n->is_stage() ? static_cast<Stage*>(n) : nullptr;
}
}  // namespace

Stage* stage_of(const Node& n) { return root_stage(const_cast<Node*>(&n)); }

namespace {

void advance_tree(Node& n, double now) {
  if (!n.advancing()) return;  // nothing below steps itself
  n.advance(now);
  if (n.kind() == NodeKind::snapshot) {
    auto& s = static_cast<Snapshot&>(n);
    advance_tree(*s.group, now);
  }
  if (!n.is_group()) return;
  // Only the children that step themselves, each held while it steps (advancing may change
  // the tree); most groups here have one, which needs no list.
  // The group's count is its children's together (and its own, if it steps itself): once the
  // children found so far make it up, none further steps.
  const auto& kids = static_cast<Group&>(n).children();
  NodePtr first;
  std::vector<NodePtr> more;
  std::uint64_t left = n.advancing();
  for (const auto& c : kids) {
    if (!left) break;
    const std::uint32_t k = c->advancing();
    if (!k) continue;
    left -= std::min<std::uint64_t>(left, k);
    if (!first) first = c;
    else more.push_back(c);
  }
  if (!first) return;
  advance_tree(*first, now);
  for (auto& c : more) advance_tree(*c, now);
}

bool inside_polygon(const std::vector<double>& p, double x, double y) {
  bool in = false;
  const std::size_t n = p.size() / 2;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return n >= 3 && in;
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
  double t = l > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l, 0.0, 1.0) : 0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}
}  // namespace

bool Node::set_focus(int touch_id) {
  Stage* s = root_stage(this);
  NodePtr self = weak_from_this().lock();
  if (!s || !self) return false;
  s->set_focus(touch_id, self);
  return true;
}

void Node::release_focus(int touch_id) {
  if (Stage* s = root_stage(this)) s->release_focus(touch_id, this);
}

void Stage::set_focus(int id, const NodePtr& n) {
  NodePtr old = focus(id);
  engine::TouchEvent last;
  last.id = id;
  if (auto it = latest_.find(id); it != latest_.end()) last = it->second;
  if (n) focus_[id] = n;
  else focus_.erase(id);
  if (old && old != n) {
    last.phase = TouchPhase::cancelled;
    old->dispatch_touch(last);
  }
}

void Stage::release_focus(int id, const Node* only) {
  auto it = focus_.find(id);
  if (it == focus_.end()) return;
  if (only && it->second.lock().get() != only) return;
  focus_.erase(it);
}

NodePtr Stage::focus(int id) const {
  auto it = focus_.find(id);
  return it == focus_.end() ? nullptr : it->second.lock();
}

void Stage::advance_all(double now) { advance_tree(*this, now); }

const Pixels& Stage::pixels_for(const std::string& file, double w, double h) {
  auto it = pixels_.find(file);
  if (it != pixels_.end()) return it->second;
  Pixels p;
  std::string path = assets.resolve(file);
  if (!path.empty()) p = load_pixels(path);
  if (p.empty()) p = make_placeholder(file, std::max(1, int(w)), std::max(1, int(h)));
  return pixels_[file] = std::move(p);
}

bool Stage::mask_shows(const Node& n, const Affine& t, double x, double y) {
  const MaskSetting& m = *n.mask;
  const Pixels& px = pixels_for(m.file, 1, 1);
  if (px.empty() || px.placeholder) return false;
  double mx, my;
  (t * Affine::make(m.x, m.y, m.rotation, m.x_scale, m.y_scale)).inverse().apply(x, y, mx, my);
  const double u = mx / px.w + 0.5, v = my / px.h + 0.5;
  if (u < 0 || v < 0 || u > 1 || v > 1) return false;
  const int ix = std::min(px.w - 1, int(u * px.w)), iy = std::min(px.h - 1, int(v * px.h));
  const std::uint8_t* p = &px.rgba[(std::size_t(iy) * std::size_t(px.w) + std::size_t(ix)) * 4];
  const double lum = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
  return lum * p[3] / 255.0 >= 0.5;
}

bool Stage::leaf_hits(const Node& n, const Affine& t, double x, double y) {
  if (n.hit.by_mask && n.mask && !mask_shows(n, t, x, y)) return false;
  double lx, ly;
  t.inverse().apply(x, y, lx, ly);
  if (n.kind() == NodeKind::line) {
    auto& l = static_cast<const Line&>(n);
    for (std::size_t i = 0; i + 3 < l.points.size(); i += 2)
      if (segment_distance(lx, ly, l.points[i], l.points[i + 1], l.points[i + 2], l.points[i + 3]) <=
          std::max(l.stroke_width / 2, 1.0))
        return true;
    return false;
  }
  const double w = n.width(), h = n.height();
  const double x0 = -n.anchor_x * w, y0 = -n.anchor_y * h;
  switch (n.hit.kind) {
    case HitArea::polygon: return inside_polygon(n.hit.points, lx, ly);
    case HitArea::alpha: {
      if (w <= 0 || h <= 0) return false;
      double u = (lx - x0) / w, v = (ly - y0) / h;
      if (u < 0 || v < 0 || u > 1 || v > 1) return false;
      std::string file;
      double sx = 0, sy = 0, sw = 0, sh = 0;
      if (n.kind() == NodeKind::image) {
        auto& im = static_cast<const Image&>(n);
        file = im.file;
        sx = im.src_x, sy = im.src_y, sw = im.src_w, sh = im.src_h;
      } else if (n.kind() == NodeKind::sprite) {
        auto& sp = static_cast<const Sprite&>(n);
        file = sp.sheet->file;
        int f = sp.sheet_frame() - 1;
        if (f >= 0 && f < sp.sheet->frame_count()) {
          auto& r = sp.sheet->frames[std::size_t(f)];
          sx = r.x, sy = r.y, sw = r.w, sh = r.h;
        }
      } else {
        return true;  // no image: the box
      }
      const Pixels& px = pixels_for(file, w, h);
      if (px.empty()) return false;
      if (sw > 0 && sh > 0) {
        // Frame rectangles are in the sheet's content size, which may differ from the file's.
        double fw = px.w, fh = px.h;
        if (n.kind() == NodeKind::sprite) {
          auto& sp = static_cast<const Sprite&>(n);
          if (sp.sheet->sheet_w > 0) fw = sp.sheet->sheet_w;
          if (sp.sheet->sheet_h > 0) fh = sp.sheet->sheet_h;
        }
        u = (sx + u * sw) / fw;
        v = (sy + v * sh) / fh;
      }
      return px.alpha_at(u, v) >= n.hit.alpha_threshold;
    }
    case HitArea::bounds:
    default:
      if (n.kind() == NodeKind::circle) {
        double r = w / 2, cx = x0 + r, cy = y0 + r;
        return std::hypot(lx - cx, ly - cy) <= r;
      }
      return lx >= x0 && lx <= x0 + w && ly >= y0 && ly <= y0 + h;
  }
}

// `need`: whether the caller uses this object's own hit (`any`); a group with listeners uses
// its children's until one is hit. An object that takes no touch and whose hit nobody uses is
// passed by without its transform or its hit test; a group's children are still visited for
// the takers among them.
void Stage::collect(const NodePtr& n, const Affine& parent, double x, double y, std::vector<NodePtr>& out, bool& any,
                    bool need) {
  if (!n->is_visible && !n->is_hit_testable) return;
  if (n->alpha <= 0 && !n->is_hit_testable) return;
  // Nothing here can take the touch when nothing here or below listens.
  if (!need && n->listening() == 0) return;
  const bool takes = n->has_touch_listeners();
  const bool group = n->is_group();
  if (!group && !takes && !need) return;
  Affine t = parent * n->local_transform();
  if (group) {
    auto& g = static_cast<Group&>(*n);
    bool boxed = g.clips();
    if (boxed && !leaf_hits(*n, t, x, y)) return;  // a container clips its children's hits too
    Affine inner = t;
    if (g.anchor_children) {
      double dx, dy;
      g.children_anchor_offset(dx, dy);
      inner = t * Affine{1, 0, 0, 1, dx, dy};
    }
    // Collecting reads the tree and changes nothing in it: the children are walked in place.
    const bool wants = (need || takes) && !boxed;
    bool child_hit = false;
    const auto& kids = g.children();
    // Objects below that listen and are not yet passed: once none is left and no hit is
    // wanted, the children further back are not looked at.
    std::uint32_t below = n->listening() - (takes ? 1 : 0);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      const bool child_need = wants && !child_hit;
      if (below == 0 && !child_need) break;
      below -= std::min(below, (*it)->listening());
      collect(*it, inner, x, y, out, child_hit, child_need);
    }
    if (!need && !takes) return;
    bool hit = child_hit || boxed || (n->hit.kind == HitArea::polygon && leaf_hits(*n, t, x, y));
    if (hit) {
      any = true;
      if (takes) out.push_back(n);
    }
    return;
  }
  if (leaf_hits(*n, t, x, y)) {
    any = true;
    if (takes) out.push_back(n);
  }
}

std::vector<NodePtr> Stage::touchable_at(double x, double y) {
  return touchable_in(x, y, rt_ && rt_->screen().in_band(x, y));
}

std::vector<NodePtr> Stage::touchable_in(double x, double y, bool band) {
  std::vector<NodePtr> out;
  bool any = false;
  const GroupPtr layer = band_layer_.lock();
  if (band) {
    // Nothing of the game takes a touch in the band, the stage itself neither.
    if (layer && layer->parent() == this) collect(layer, local_transform(), x, y, out, any, false);
    return out;
  }
  // While there is a band, its layer takes no touch of the view's.
  const bool set_apart = layer && rt_ && rt_->screen().has_band();
  const bool takes = has_touch_listeners();
  const auto& kids = children();
  std::uint32_t below = listening() - (takes ? 1 : 0);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    const bool need = takes && !any;
    if (below == 0 && !need) break;
    below -= std::min(below, (*it)->listening());
    if (!set_apart || *it != layer) collect(*it, local_transform(), x, y, out, any, need);
  }
  if (any && has_touch_listeners()) out.push_back(std::static_pointer_cast<Node>(shared_from_this()));
  return out;
}

bool Stage::hits(const Node& n, double x, double y) {
  Affine parent = n.parent() ? n.parent()->content_transform() : Affine{};
  if (n.parent() && n.parent()->anchor_children) {
    double dx, dy;
    n.parent()->children_anchor_offset(dx, dy);
    parent = parent * Affine{1, 0, 0, 1, dx, dy};
  }
  if (!n.is_group()) return leaf_hits(n, parent * n.local_transform(), x, y);
  std::vector<NodePtr> out;
  bool any = false;
  // collect() takes a pointer; one that does not own is enough here.
  NodePtr self(NodePtr(), const_cast<Node*>(&n));
  collect(self, parent, x, y, out, any, true);
  return any;
}

bool Stage::dispatch(const engine::TouchEvent& e) {
  const bool ending = e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled;
  latest_[e.id] = e;
  // A touch keeps the side of the band's edge it began on, wherever it moves.
  if (e.phase == TouchPhase::began) {
    if (rt_ && rt_->screen().in_band(e.x, e.y)) band_touches_.insert(e.id);
    else band_touches_.erase(e.id);
  }
  const bool band = band_touches_.count(e.id) > 0;
  bool taken = false;
  if (auto it = focus_.find(e.id); it != focus_.end()) {
    NodePtr f = it->second.lock();
    if (f && !f->removed()) {
      f->dispatch_touch(e);
      if (ending) release_focus(e.id, f.get());
      taken = true;
    } else {
      focus_.erase(it);
    }
  }
  if (!taken)
    for (auto& n : touchable_in(e.x, e.y, band))
      if (n->dispatch_touch(e)) {
        taken = true;
        break;
      }
  if (ending) {
    latest_.erase(e.id);
    band_touches_.erase(e.id);
  }
  // Recorded after the objects saw it: while it is dispatched, the latest is the one before.
  // A touch counts from its beginning while it is down and from its end once it is lifted.
  if (e.phase != TouchPhase::moved) last_touch_ms_ = std::max(last_touch_ms_, e.time);
  // A touch in the band is the band's, taken or not.
  return taken || band;
}

}  // namespace engine::display
