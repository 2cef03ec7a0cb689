#pragma once
// The display tree's base object. Every object has a position in its parent, scale,
// rotation in degrees, alpha, visibility, an anchor (0.5, 0.5 by default) and a free
// property bag for the fields the game keeps on it. Groups own their children.
//
// The other objects: shapes.hpp (circles, polygons, lines, shapes by constructor name),
// containers.hpp (clipping containers, snapshots), text.hpp, bitmap_font.hpp, sprite.hpp
// (image sheets, sprites), mesh.hpp; effects.hpp (the fill-effect registry); stage.hpp (the
// root: touch dispatch, focus, hit tests). engine/render/renderer.hpp draws the tree.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.hpp"

namespace engine::display {

using Json = nlohmann::json;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

enum class BlendMode : std::uint8_t { normal, add, multiply, screen, erase };
// A size given to a constructor: a negative one is logged and taken as 0.
double checked_size(double v);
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

// A named fill effect on an object, with its numeric parameters by name. The effect
// registry (engine/display/effects.hpp) knows each effect's parameters and defaults.
struct EffectSetting {
  std::string name;  // "filter.grayscale", "filter.custom.flag_shader"; empty: none
  std::vector<std::pair<std::string, double>> params;
  bool get(const std::string& key, double& out) const;
  void set(const std::string& key, double value);
};

// A bitmap mask: the luminance of an image decides where the object shows (white shows,
// black hides, outside the image hides). Position, scale and rotation are in the
// object's local coordinates. A masked object inside a masked group shows through both
// masks (two levels; a third mask further out is ignored).
struct MaskSetting {
  std::string file;
  double x = 0, y = 0, x_scale = 1, y_scale = 1, rotation = 0;
};

// Offsets of the four corners of an object's quad: 1 top-left, 2 bottom-left,
// 3 bottom-right, 4 top-right. The renderer maps the texture projectively, so a
// trapezoid shows no seam along its diagonal.
struct QuadPath {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  // Every corner tested, none skipped: the drawing asks this of every object, and eight
  // tests in a row cost less than eight branches.
  bool any() const {
    return (x1 != 0) | (y1 != 0) | (x2 != 0) | (y2 != 0) | (x3 != 0) | (y3 != 0) | (x4 != 0) | (y4 != 0);
  }
  double* field(const std::string& key);  // "x1".."y4", nullptr when unknown
};

// Which part of an object takes touches.
struct HitArea {
  enum Kind { bounds, polygon, alpha } kind = bounds;
  std::vector<double> points;     // polygon: x, y pairs in local coordinates
  double alpha_threshold = 0.5;   // alpha: an image pixel must be at least this opaque
  // With a mask set: the object takes a touch only where its mask shows it (luminance times
  // opacity at least one half), on top of the kind's own test.
  bool by_mask = false;
};

enum class NodeKind : std::uint8_t { node, group, container, snapshot, image, rect, circle, polygon, line, text, bitmap_text, sprite, mesh };

// Objects start on a cache line, so that the fields read every frame take the fewest lines.
class alignas(64) Node : public std::enable_shared_from_this<Node> {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Transform and look. What every frame's walks read (stepping, hit tests, drawing) comes
  // first and together, so that a walk touches few cache lines of each object.
  double x = 0, y = 0;
  double x_scale = 1, y_scale = 1;
  double rotation = 0;  // degrees, clockwise on screen (y grows downward)
  double alpha = 1;
  bool is_visible = true;
  bool use_matrix = false;       // `matrix` in place of x, y, rotation and scales
  bool is_hit_testable = false;  // hidden objects still take touches when set

 private:
  bool removed_ = false;

 public:
  BlendMode blend = BlendMode::normal;

 private:
  // What kind of object this is, set by its class's constructor: the walks of every frame
  // ask it of every object, and a field on this line costs no call and no further line.
  NodeKind kind_ = NodeKind::node;
  bool group_ = false;

 public:
  double anchor_x = 0.5, anchor_y = 0.5;
  Color tint;  // multiplies the object's colours
  // The renderer's own per-object data (a text's texture, ...); opaque here.
  mutable std::shared_ptr<void> render_data;

 protected:
  double width_ = 0, height_ = 0;

 private:
  mutable double trig_rotation_ = 0, trig_cos_ = 1, trig_sin_ = 0;
  std::uint32_t advancing_ = 0;
  std::uint32_t listening_ = 0;

 public:
  // A full matrix in place of x, y, rotation and scales (skeleton attachments need shear),
  // used when use_matrix is set.
  Affine matrix;
  // Corner distortion, mask and fill effect (see set_mask and set_effect).
  QuadPath path;
  std::optional<MaskSetting> mask;
  EffectSetting effect;
  std::string name;
  Json props = Json::object();  // fields the game stores on the object
  HitArea hit;  // which part of the object takes touches

  // Size of the object's own content in local units (0 for a group).
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  // A negative size is logged and ignored.
  virtual void set_width(double w);
  virtual void set_height(double h);
  // Sets the blend mode by name; an unknown name is logged and ignored (false).
  bool set_blend(const std::string& name);

  // Tree.
  Group* parent() const { return parent_; }
  void remove_self();
  bool removed() const { return removed_; }

  // Transform of this object in its parent's coordinates; the object's own content spans
  // [-anchor_x*width, (1-anchor_x)*width] around its origin.
  Affine local_transform() const {
    if (use_matrix) return matrix;
    if (rotation == 0) return Affine{x_scale, 0, 0, y_scale, x, y};
    if (rotation != trig_rotation_) {  // the sine and cosine of the last rotation are kept
      const double r = rotation * M_PI / 180.0;
      trig_cos_ = std::cos(r);
      trig_sin_ = std::sin(r);
      trig_rotation_ = rotation;
    }
    return Affine{trig_cos_ * x_scale, trig_sin_ * x_scale, -trig_sin_ * y_scale, trig_cos_ * y_scale, x, y};
  }

  // Numeric properties by name, for tweens and scripts: "x", "y", "xScale", "yScale",
  // "rotation", "alpha", "width", "height", "anchorX", "anchorY", the mask's "maskX",
  // "maskY", "maskScaleX", "maskScaleY", "maskRotation", the corners "path.x1".."path.y4"
  // and effect parameters "effect.NAME"; derived objects add their own. False when unknown.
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
  // Bounds of this object's content when its local coordinates are mapped by t.
  virtual Bounds bounds_under(const Affine& t) const;

  // Touch listeners. The tree's dispatcher gives a touch to the topmost visible object under
  // the point whose listener answers true; listeners run newest first.
  using TouchListener = std::function<bool(const engine::TouchEvent&)>;
  std::uint64_t add_touch_listener(TouchListener fn);
  void remove_touch_listener(std::uint64_t id);
  bool has_touch_listeners() const { return !touch_listeners_.empty(); }
  // How many objects here and below have touch listeners: a hit test passes by a part of
  // the tree where nothing listens.
  std::uint32_t listening() const { return listening_; }
  // Runs the listeners for one event; true when one of them took it.
  bool dispatch_touch(const engine::TouchEvent& e);

  // Sets a named effect (its parameters start at the registry's defaults); an unknown
  // name is logged and leaves the object plain. An empty name removes the effect.
  void set_effect(const std::string& name);
  // Sets an image as the mask; an empty file name takes the mask off.
  void set_mask(const std::string& file);

  // Gives the touch with this id to this object alone until released (or until it ends);
  // the stage keeps the one focus table. An earlier holder hears the hand-over as a
  // "cancelled" phase. False when the object is not in a tree whose root is a display::Stage.
  bool set_focus(int touch_id);
  void release_focus(int touch_id);

  // Per-frame step for objects that animate themselves (sprites); the stage calls it.
  virtual void advance(double /*now_ms*/) {}
  // How many objects of this subtree (this one included) step themselves in advance(); the
  // stage's per-frame walk goes only into subtrees that have some.
  std::uint32_t advancing() const { return advancing_; }

  bool is_group() const { return group_; }
  virtual bool is_stage() const { return false; }
  NodeKind kind() const { return kind_; }
  // A short type name for debugging and lookups: "group", "image", "rect", ...
  virtual const char* type_name() const { return "node"; }

 protected:
  void set_kind(NodeKind k) { kind_ = k; }
  // Marks this object as one that steps itself (its constructor calls it, before it has a parent).
  void mark_advancing() { advancing_ = 1; }

 private:
  friend class Group;
  Group* parent_ = nullptr;
  // Adds to the count of listening objects of this object and every group above it.
  void add_listening(std::int64_t n);
  std::vector<std::pair<std::uint64_t, TouchListener>> touch_listeners_;
  std::uint64_t next_listener_ = 1;
};

using NodePtr = std::shared_ptr<Node>;

class Group : public Node {
 public:
  Group() {
    set_kind(NodeKind::group);
    group_ = true;
  }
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
        add_advancing(-std::int64_t(children_[i]->advancing_));
        add_listening(-std::int64_t(children_[i]->listening_));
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
  // When set, the renderer draws the children once into a picture of their own and shows
  // that picture until something below the group changes (or the group moves on screen);
  // the group's alpha then fades the picture as one. For layers that stand still.
  bool cached = false;
  // When set, the renderer readies the texts below this group while it is hidden, a few a
  // frame, so that the frame that first shows it (a panel built ahead) rasterises none of them.
  bool ready_ahead = false;
  // True when the children are cut to this group's box (width() by height() around the
  // anchor), in drawing and in hit tests. Containers do; a derived group may.
  virtual bool clips() const { return false; }

  const char* type_name() const override { return "group"; }
  // Offset that anchor_children adds to the children, in this group's local units.
  void children_anchor_offset(double& dx, double& dy) const;
  Bounds content_bounds() const override;
  Bounds bounds_under(const Affine& t) const override;
  double width() const override;
  double height() const override;

 private:
  // Adds to the count of self-stepping objects of this group and every group above it.
  void add_advancing(std::int64_t n) {
    if (n)
      for (Group* p = this; p; p = p->parent_) p->advancing_ = std::uint32_t(std::int64_t(p->advancing_) + n);
  }
  std::vector<NodePtr> children_;
};

using GroupPtr = std::shared_ptr<Group>;

// An image of a file drawn at a given size. The renderer resolves the file; a missing
// file is drawn as a placeholder of the same size.
class Image : public Node {
 public:
  Image(std::string file, double w, double h) : file(std::move(file)) {
    set_kind(NodeKind::image);
    width_ = checked_size(w);
    height_ = checked_size(h);
  }
  std::string file;
  // Part of the file shown, in pixels of the file (empty: all of it).
  double src_x = 0, src_y = 0, src_w = 0, src_h = 0;
  const char* type_name() const override { return "image"; }
};

// A linear gradient from `from` to `to`; angle 90 runs from top to bottom, 0 from left to right.
struct Gradient {
  Color from, to;
  double angle = 90;
};

// Image fill of a shape: the image is stretched over the shape's bounds, scaled by
// scale_x/scale_y (1/4 repeats it four times when `repeat` is set), shifted by x, y
// (in repeats) and turned by rotation degrees.
struct ImageFill {
  std::string file;
  bool repeat = false;
  double scale_x = 1, scale_y = 1, x = 0, y = 0, rotation = 0;
};

// A vector shape: filled with a colour, an image or a gradient, with an optional stroke.
class Shape : public Node {
 public:
  Color fill;
  Color stroke{0, 0, 0, 0};
  double stroke_width = 0;
  std::optional<ImageFill> image_fill;
  std::optional<Gradient> gradient;
  bool get_number(const std::string& key, double& out) const override;
  bool set_number(const std::string& key, double value) override;
};

// A filled and stroked rectangle, optionally with rounded corners.
class Rect : public Shape {
 public:
  Rect(double w, double h, double corner_radius = 0) : corner_radius(corner_radius) {
    set_kind(NodeKind::rect);
    width_ = checked_size(w);
    height_ = checked_size(h);
  }
  double corner_radius = 0;
  const char* type_name() const override { return "rect"; }
};

// Shown: the node and every group above it visible.
bool shown_in_tree(const Node& n);

}  // namespace engine::display
