#pragma once
// The display tree's base object. Every object has a position in its parent, scale,
// rotation in degrees, alpha, visibility, an anchor (0.5, 0.5 by default) and a free
// property bag for the fields the game keeps on it. Groups own their children.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/input.hpp"

namespace engine::display {

using Json = nlohmann::json;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

enum class BlendMode { normal, add, multiply, screen, erase };
// Parses "normal", "add", "multiply", "screen", "erase"; false for an unknown name.
bool parse_blend_mode(const std::string& name, BlendMode& out);

// A 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Affine make(double x, double y, double rotation_deg, double sx, double sy);
  Affine operator*(const Affine& o) const;  // this applied after o
  void apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
  }
  Affine inverse() const;
};

class Group;

class Node : public std::enable_shared_from_this<Node> {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Transform and look.
  double x = 0, y = 0;
  double x_scale = 1, y_scale = 1;
  double rotation = 0;  // degrees, clockwise on screen (y grows downward)
  double alpha = 1;
  bool is_visible = true;
  double anchor_x = 0.5, anchor_y = 0.5;
  Color tint;  // multiplies the object's colours
  BlendMode blend = BlendMode::normal;
  bool is_hit_testable = false;  // hidden objects still take touches when set
  std::string name;
  Json props = Json::object();  // fields the game stores on the object

  // Size of the object's own content in local units (0 for a group).
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  virtual void set_width(double w) { width_ = w < 0 ? 0 : w; }
  virtual void set_height(double h) { height_ = h < 0 ? 0 : h; }

  // Tree.
  Group* parent() const { return parent_; }
  void remove_self();
  bool removed() const { return removed_; }

  // A full matrix in place of x, y, rotation and scales (skeleton attachments need shear).
  bool use_matrix = false;
  Affine matrix;

  // Transform of this object in its parent's coordinates; the object's own content spans
  // [-anchor_x*width, (1-anchor_x)*width] around its origin.
  Affine local_transform() const {
    return use_matrix ? matrix : Affine::make(x, y, rotation, x_scale, y_scale);
  }

  // Numeric properties by name, for tweens and scripts: "x", "y", "xScale", "yScale",
  // "rotation", "alpha", "width", "height", "anchorX", "anchorY"; derived objects add
  // their own (path corners, fill-effect parameters, mask position). False when unknown.
  virtual bool get_number(const std::string& key, double& out) const;
  virtual bool set_number(const std::string& key, double value);
  // Transform from this object's local coordinates to content coordinates.
  Affine content_transform() const;
  void local_to_content(double lx, double ly, double& cx, double& cy) const;
  void content_to_local(double cx, double cy, double& lx, double& ly) const;
  // Bounds in content coordinates (xMin, yMin, xMax, yMax); empty content gives a point.
  struct Bounds {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  };
  virtual Bounds content_bounds() const;

  // Touch listeners. The tree's dispatcher gives a touch to the topmost visible object under
  // the point whose listener answers true; listeners run newest first.
  using TouchListener = std::function<bool(const engine::TouchEvent&)>;
  std::uint64_t add_touch_listener(TouchListener fn);
  void remove_touch_listener(std::uint64_t id);
  bool has_touch_listeners() const { return !touch_listeners_.empty(); }
  // Runs the listeners for one event; true when one of them took it.
  bool dispatch_touch(const engine::TouchEvent& e);

  virtual bool is_group() const { return false; }
  // A short type name for debugging and lookups: "group", "image", "rect", ...
  virtual const char* type_name() const { return "node"; }

 protected:
  double width_ = 0, height_ = 0;

 private:
  friend class Group;
  Group* parent_ = nullptr;
  bool removed_ = false;
  std::vector<std::pair<std::uint64_t, TouchListener>> touch_listeners_;
  std::uint64_t next_listener_ = 1;
};

using NodePtr = std::shared_ptr<Node>;

class Group : public Node {
 public:
  Group() = default;
  // Children that outlive their group (held elsewhere) are left without a parent, never with a
  // dangling one.
  ~Group() override;
  // Inserting a child that has a parent moves it (re-parenting).
  void insert(NodePtr child);
  void insert(std::size_t index, NodePtr child);  // index 0 is the bottom
  bool remove(Node* child);
  void remove_all();
  // Removes every child for which pred(const Node&) is true in one pass, keeping the order of
  // the others (many removals at once without a search per child). Returns how many went.
  template <class Pred>
  std::size_t remove_if(Pred pred) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      if (pred(static_cast<const Node&>(*children_[i]))) {
        children_[i]->parent_ = nullptr;
        children_[i]->removed_ = true;
      } else {
        if (kept != i) children_[kept] = std::move(children_[i]);
        ++kept;
      }
    }
    const std::size_t gone = children_.size() - kept;
    children_.resize(kept);
    return gone;
  }
  std::size_t num_children() const { return children_.size(); }
  const std::vector<NodePtr>& children() const { return children_; }
  NodePtr child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  int index_of(const Node* child) const;
  void to_front(Node* child);
  void to_back(Node* child);
  // Depth-first search by name (this group's subtree).
  NodePtr find(const std::string& name) const;

  bool anchor_children = false;  // when set, the anchor applies to the children's bounds

  bool is_group() const override { return true; }
  const char* type_name() const override { return "group"; }
  Bounds content_bounds() const override;
  double width() const override;
  double height() const override;

 private:
  std::vector<NodePtr> children_;
};

using GroupPtr = std::shared_ptr<Group>;

// An image of a file drawn at a given size. The renderer resolves the file; a missing
// file is drawn as a placeholder of the same size.
class Image : public Node {
 public:
  Image(std::string file, double w, double h) : file(std::move(file)) {
    width_ = w;
    height_ = h;
  }
  std::string file;
  const char* type_name() const override { return "image"; }
};

// A filled and stroked rectangle, optionally with rounded corners.
class Rect : public Node {
 public:
  Rect(double w, double h, double corner_radius = 0) : corner_radius(corner_radius) {
    width_ = w;
    height_ = h;
  }
  Color fill;
  Color stroke{0, 0, 0, 0};
  double stroke_width = 0;
  double corner_radius = 0;
  const char* type_name() const override { return "rect"; }
};

}  // namespace engine::display
