/*
 * Does the work of the display tree: transforms, bounds, properties by name, touch listeners and
 * the moving of children between groups. A group owns its children through shared pointers, and a
 * child points back with a plain parent pointer that is cleared whenever it leaves. Each group
 * also carries running counts of the listening and self-stepping objects in its subtree, so
 * attaching, detaching and listener changes must update the whole chain of parents. Positions are
 * found by walking up that chain, bounds by walking down through the children.
 */
#include "engine/display/node.hpp"
#include "engine/display/live_objects.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/core/log.hpp"

namespace engine::display {

// On an unknown name out keeps its value; set_blend() relies on this, as it passes the node's own
// field.
bool parse_blend_mode(const std::string& n, BlendMode& out) {
  if (n == "normal") out = BlendMode::normal;
  else if (n == "add") out = BlendMode::add;
  else if (n == "multiply") out = BlendMode::multiply;
  else if (n == "screen") out = BlendMode::screen;
  else if (n == "erase") out = BlendMode::erase;
  else return false;
  return true;
}

// Scale is applied first, then rotation, then the shift. With 90 degrees, sx 2 and sy 1, the point
// (1, 0) lands at (x, y + 2), which is clockwise because y grows downward.
Affine Affine::make(double x, double y, double rotation_deg, double sx, double sy) {
  if (rotation_deg == 0) return Affine{sx, 0, 0, sy, x, y};
  const double r = rotation_deg * M_PI / 180.0;
  const double cs = std::cos(r), sn = std::sin(r);
  return Affine{cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}

Affine Affine::operator*(const Affine& o) const {
  return Affine{a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine Affine::inverse() const {
  double det = a * d - b * c;
  // A transform that flattens the plane, such as a scale of 0, has no inverse; the all-zero result
  // sends every point to (0, 0) instead of dividing by zero.
  if (std::abs(det) < 1e-12) return Affine{0, 0, 0, 0, 0, 0};
  double id = 1.0 / det;
  Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
  // The shift goes through the inverted linear part and is negated: scale 2 with tx 10 inverts to
  // scale 0.5 with tx -5.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

bool EffectSetting::get(const std::string& key, double& out) const {
  for (auto& [k, v] : params)
    if (k == key) {
      out = v;
      return true;
    }
  return false;
}

// A key not yet present is added at the end, so the list can grow beyond the effect's defaults.
void EffectSetting::set(const std::string& key, double value) {
  for (auto& [k, v] : params)
    if (k == key) {
      v = value;
      return;
    }
  params.emplace_back(key, value);
}

// Both characters are checked before they serve as an index: "y3" gives ys[2], while "x5" or "x12"
// gives null.
double* QuadPath::field(const std::string& k) {
  if (k.size() != 2 || (k[0] != 'x' && k[0] != 'y') || k[1] < '1' || k[1] > '4') return nullptr;
  double* xs[4] = {&x1, &x2, &x3, &x4};
  double* ys[4] = {&y1, &y2, &y3, &y4};
  return (k[0] == 'x' ? xs : ys)[k[1] - '1'];
}

// A new file starts from a fresh setting, so the old mask's position, scale and rotation do not
// carry over.
void Node::set_mask(const std::string& file) {
  if (file.empty()) mask.reset();
  else mask = MaskSetting{file};
}

static log::Logger LOG{"DISPLAY"};

double checked_size(double v) {
  // Written as v >= 0 so that NaN fails the test as well and becomes 0.
  if (v >= 0) return v;
  LOG("negative size taken as 0");
  return 0;
}

// Unlike checked_size(), a negative value leaves the old size in place.
void Node::set_width(double w) {
  if (w < 0) LOG("negative width ignored on " + std::string(type_name()));
  else width_ = w;
}

void Node::set_height(double h) {
  if (h < 0) LOG("negative height ignored on " + std::string(type_name()));
  else height_ = h;
}

bool Node::set_blend(const std::string& name) {
  if (parse_blend_mode(name, blend)) return true;
  LOG("unknown blend mode " + name + " ignored");
  return false;
}

namespace {
// Relaxed ordering is enough, since the number guards no other data.
std::atomic<std::size_t> g_live_nodes{0};
}  // namespace

Node::Node() { g_live_nodes.fetch_add(1, std::memory_order_relaxed); }
Node::~Node() { g_live_nodes.fetch_sub(1, std::memory_order_relaxed); }
std::size_t live_display_objects() { return g_live_nodes.load(std::memory_order_relaxed); }

// Only the first listener raises the count, because listening_ counts objects and not listeners.
// The returned id is what remove_touch_listener() takes, and a node does not hand out the same one
// twice.
std::uint64_t Node::add_touch_listener(TouchListener fn) {
  if (touch_listeners_.empty()) add_listening(1);
  touch_listeners_.emplace_back(next_listener_, std::move(fn));
  return next_listener_++;
}

void Node::remove_touch_listener(std::uint64_t id) {
  // Without this check, a removal on a node that had no listeners would lower the counts of all
  // its parents.
  const bool had = !touch_listeners_.empty();
  std::erase_if(touch_listeners_, [id](const auto& p) { return p.first == id; });
  if (had && touch_listeners_.empty()) add_listening(-1);
}

void Node::add_listening(std::int64_t n) {
  if (!n) return;
  // The sum is made in signed 64 bits so that a negative n can lower the unsigned count.
  listening_ = std::uint32_t(std::int64_t(listening_) + n);
  for (Group* p = parent_; p; p = p->parent_) p->listening_ = std::uint32_t(std::int64_t(p->listening_) + n);
}

bool Node::dispatch_touch(const engine::TouchEvent& e) {
  // Because the loop runs over a copy, a listener removed during the event may still be called for
  // it, and one added during it waits for the next.
  auto listeners = touch_listeners_;  // a listener may remove itself or others
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
    if (it->second && it->second(e)) return true;
  return false;
}

// Width and height go through the virtual getters, so a group reports its computed size. Mask keys
// are known only while a mask is set; without one they fall through to false.
bool Node::get_number(const std::string& k, double& out) const {
  if (k == "x") out = x;
  else if (k == "y") out = y;
  else if (k == "xScale") out = x_scale;
  else if (k == "yScale") out = y_scale;
  else if (k == "rotation") out = rotation;
  else if (k == "alpha") out = alpha;
  else if (k == "width") out = width();
  else if (k == "height") out = height();
  else if (k == "anchorX") out = anchor_x;
  else if (k == "anchorY") out = anchor_y;
  else if (mask && k == "maskX") out = mask->x;
  else if (mask && k == "maskY") out = mask->y;
  else if (mask && k == "maskScaleX") out = mask->x_scale;
  else if (mask && k == "maskScaleY") out = mask->y_scale;
  else if (mask && k == "maskRotation") out = mask->rotation;
  else if (k.starts_with("path.")) {
    // field() is not const; the pointer it gives is only read here.
    double* f = const_cast<QuadPath&>(path).field(k.substr(5));
    if (!f) return false;
    out = *f;
  } else if (k.starts_with("effect.")) return effect.get(k.substr(7), out);
  else return false;
  return true;
}

// True means the key was known, not that the value was taken: a negative width is ignored by
// set_width() and still answers true.
bool Node::set_number(const std::string& k, double v) {
  if (k == "x") x = v;
  else if (k == "y") y = v;
  else if (k == "xScale") x_scale = v;
  else if (k == "yScale") y_scale = v;
  else if (k == "rotation") rotation = v;
  else if (k == "alpha") alpha = v;
  else if (k == "width") set_width(v);
  else if (k == "height") set_height(v);
  else if (k == "anchorX") anchor_x = v;
  else if (k == "anchorY") anchor_y = v;
  else if (mask && k == "maskX") mask->x = v;
  else if (mask && k == "maskY") mask->y = v;
  else if (mask && k == "maskScaleX") mask->x_scale = v;
  else if (mask && k == "maskScaleY") mask->y_scale = v;
  else if (mask && k == "maskRotation") mask->rotation = v;
  else if (k.starts_with("path.")) {
    double* f = path.field(k.substr(5));
    if (!f) return false;
    *f = v;
  } else if (k.starts_with("effect.")) {
    // Parameters need an effect to belong to, so a node without one refuses them.
    if (effect.name.empty()) return false;
    effect.set(k.substr(7), v);
  } else return false;
  return true;
}

// The fill keys exist only while an image fill is set; otherwise they reach Node, which does not
// know them and answers false.
bool Shape::get_number(const std::string& k, double& out) const {
  if (k == "strokeWidth") out = stroke_width;
  else if (image_fill && k == "fill.x") out = image_fill->x;
  else if (image_fill && k == "fill.y") out = image_fill->y;
  else if (image_fill && k == "fill.scaleX") out = image_fill->scale_x;
  else if (image_fill && k == "fill.scaleY") out = image_fill->scale_y;
  else if (image_fill && k == "fill.rotation") out = image_fill->rotation;
  else return Node::get_number(k, out);
  return true;
}

bool Shape::set_number(const std::string& k, double v) {
  if (k == "strokeWidth") stroke_width = v < 0 ? 0 : v;
  else if (image_fill && k == "fill.x") image_fill->x = v;
  else if (image_fill && k == "fill.y") image_fill->y = v;
  else if (image_fill && k == "fill.scaleX") image_fill->scale_x = v;
  else if (image_fill && k == "fill.scaleY") image_fill->scale_y = v;
  else if (image_fill && k == "fill.rotation") image_fill->rotation = v;
  else return Node::set_number(k, v);
  return true;
}

// The parent may hold the last reference, in which case this node is destroyed before the call
// returns; touch nothing of it afterwards.
void Node::remove_self() {
  if (parent_) parent_->remove(this);
}

// Each step up puts the parent's transform on the left, so the innermost applies first. A child at
// x 10 in a root group at x 100 with scale 2 has its origin at 120.
Affine Node::content_transform() const {
  Affine t = local_transform();
  for (const Group* p = parent_; p; p = p->parent_) {
    if (p->anchor_children) {
      double dx, dy;
      p->children_anchor_offset(dx, dy);
      // The offset is in the group's own units, so it must go in before the group's scale and
      // rotation.
      t = Affine{1, 0, 0, 1, dx, dy} * t;
    }
    t = p->local_transform() * t;
  }
  return t;
}

void Node::local_to_content(double lx, double ly, double& cx, double& cy) const {
  content_transform().apply(lx, ly, cx, cy);
}

// Under a parent or own scale of 0 there is no inverse, and the answer is (0, 0).
void Node::content_to_local(double cx, double cy, double& lx, double& ly) const {
  content_transform().inverse().apply(cx, cy, lx, ly);
}

namespace {
void grow(Node::Bounds& b, double x, double y) {
  b.x_min = std::min(b.x_min, x);
  b.y_min = std::min(b.y_min, y);
  b.x_max = std::max(b.x_max, x);
  b.y_max = std::max(b.y_max, y);
}
// An inside-out box, so the first point given to grow() sets all four sides.
Node::Bounds empty_bounds() {
  return {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
          std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
}
}  // namespace

Node::Bounds Node::content_bounds() const { return bounds_under(content_transform()); }

// All four corners are mapped because rotation can make any of them the outermost. A 100 by 50 box
// turned by 90 degrees gives bounds 50 wide and 100 high.
Node::Bounds Node::bounds_under(const Affine& t) const {
  const double w = width(), h = height();
  const double x0 = -anchor_x * w, y0 = -anchor_y * h;
  const double xs[4] = {x0, x0 + w, x0 + w, x0};
  const double ys[4] = {y0, y0, y0 + h, y0 + h};
  Bounds b = empty_bounds();
  for (int i = 0; i < 4; ++i) {
    double cx, cy;
    t.apply(xs[i], ys[i], cx, cy);
    grow(b, cx, cy);
  }
  return b;
}

// Children held elsewhere live on, so their parent pointer must be cleared before this group is
// gone.
Group::~Group() {
  for (auto& c : children_) {
    c->parent_ = nullptr;
    c->removed_ = true;
  }
}

void Group::insert(NodePtr child) { insert(children_.size(), std::move(child)); }

// A null child, the group itself or one of its ancestors is ignored. The index counts positions
// after the child has left its old place: with A, B, C, inserting A at 2 gives B, C, A.
void Group::insert(std::size_t index, NodePtr child) {
  if (!child || child.get() == this) return;
  for (const Group* p = this; p; p = p->parent_)
    if (p == child.get()) return;  // a group cannot go inside its own subtree
  NodePtr keep = child;
  // Leaving the old parent first takes the child's counts off that chain before they are added to
  // this one.
  if (child->parent_) child->parent_->remove(child.get());
  child->parent_ = this;
  child->removed_ = false;
  add_advancing(child->advancing_);
  add_listening(child->listening_);
  // An index past the end means the top.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(keep));
}

bool Group::remove(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const NodePtr& c) { return c.get() == child; });
  if (it == children_.end()) return false;
  add_advancing(-std::int64_t((*it)->advancing_));
  add_listening(-std::int64_t((*it)->listening_));
  (*it)->parent_ = nullptr;
  (*it)->removed_ = true;
  // Erasing comes last, as it may destroy the child whose counts and flags were just used.
  children_.erase(it);
  return true;
}

// The counts go down child by child, and the list is cleared only once no child points here any
// more.
void Group::remove_all() {
  for (auto& c : children_) {
    add_advancing(-std::int64_t(c->advancing_));
    add_listening(-std::int64_t(c->listening_));
    c->parent_ = nullptr;
    c->removed_ = true;
  }
  children_.clear();
}

int Group::index_of(const Node* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return int(i);
  return -1;
}

// The end of the list is the top. The child stays in the same group, so its parent and the counts
// need no change.
void Group::to_front(Node* child) {
  int i = index_of(child);
  if (i < 0) return;
  // Holds the child alive between the erase and the push.
  NodePtr keep = children_[std::size_t(i)];
  children_.erase(children_.begin() + i);
  children_.push_back(std::move(keep));
}

void Group::to_back(Node* child) {
  int i = index_of(child);
  if (i < 0) return;
  NodePtr keep = children_[std::size_t(i)];
  children_.erase(children_.begin() + i);
  children_.insert(children_.begin(), std::move(keep));
}

// A child is tested before its own subtree, and that subtree before the next sibling. The group's
// own name is not tested.
NodePtr Group::find(const std::string& n) const {
  for (auto& c : children_) {
    if (c->name == n) return c;
    if (c->is_group())
      if (auto r = static_cast<Group*>(c.get())->find(n)) return r;
  }
  return nullptr;
}

Node::Bounds Group::content_bounds() const { return bounds_under(content_transform()); }

// Joins the boxes of the children, hidden ones included. A group without children gives the single
// point where its origin lands, and such a point also widens the box of the group above.
Node::Bounds Group::bounds_under(const Affine& t) const {
  Affine inner = t;
  if (anchor_children) {
    double dx, dy;
    children_anchor_offset(dx, dy);
    inner = t * Affine{1, 0, 0, 1, dx, dy};
  }
  Bounds b = empty_bounds();
  bool any = false;
  for (auto& c : children_) {
    Bounds cb = c->bounds_under(inner * c->local_transform());
    grow(b, cb.x_min, cb.y_min);
    grow(b, cb.x_max, cb.y_max);
    any = true;
  }
  if (!any) {
    double cx, cy;
    t.apply(0, 0, cx, cy);
    b = {cx, cy, cx, cy};
  }
  return b;
}

// Measures the children without any offset of this group, since the offset is what is being worked
// out. Children spanning 0 to 100 with anchor 0.5 give dx -50, which centres them on the origin.
void Group::children_anchor_offset(double& dx, double& dy) const {
  dx = dy = 0;
  if (!anchor_children || children_.empty()) return;
  Bounds b = empty_bounds();
  for (auto& c : children_) {
    Bounds cb = c->bounds_under(c->local_transform());
    grow(b, cb.x_min, cb.y_min);
    grow(b, cb.x_max, cb.y_max);
  }
  dx = -(b.x_min + anchor_x * (b.x_max - b.x_min));
  dy = -(b.y_min + anchor_y * (b.y_max - b.y_min));
}

// Measured under the identity transform, so the group's own scale and rotation do not count. Each
// call walks the subtree again, which makes it costly in loops.
double Group::width() const {
  Bounds b = bounds_under(Affine{});
  return b.x_max - b.x_min;
}
double Group::height() const {
  Bounds b = bounds_under(Affine{});
  return b.y_max - b.y_min;
}

// Looks at visibility alone: a visible node outside any tree counts as shown, and alpha plays no
// part.
bool shown_in_tree(const Node& n) {
  for (const Node* p = &n; p; p = p->parent())
    if (!p->is_visible) return false;
  return true;
}

}  // namespace engine::display
