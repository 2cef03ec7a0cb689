/*
 * Turns one variant row of JSON into the display nodes of a floor, a back wall, its two side walls
 * or a band of kitchen tiles. A maker constructs the piece and calls create, which resolves the
 * definition list and then runs set with the id. Each set removes the pieces that depend on the
 * row, reads the new row and builds what its fields ask for. A piece is recorded in items under a
 * fixed key, which is how the next set finds it for removal. The back wall also owns the side
 * walls: it passes them its own params once and afterwards hands them each new id.
 */
#include "game/rooms/structure.hpp"

#include <cmath>

#include "engine/display/node.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/state/home_lib_inventory.hpp"

namespace game::home_lib_inventory {
namespace {

using engine::display::Image;
using engine::display::ImageFill;
using engine::display::Rect;

double num(const Json& row, const char* key, double fallback) { return utils::number_field(row, key, fallback); }

// An explicit def_name wins. Otherwise kind and suffix are joined, so kind "clinic" with "_floor"
// gives "clinic_floor".
std::string default_def_name(const Json& params, const char* suffix) {
  std::string name = utils::text_field(params, "def_name");
  return name.empty() ? utils::text_field(params, "kind") + suffix : name;
}

// An image of the row's file at a size, anchored and placed.
std::shared_ptr<Image> image(const std::string& file, double w, double h, double ax, double ay, double x, double y,
                             const char* name) {
  auto im = std::make_shared<Image>(file, w, h);
  im->anchor_x = ax;
  im->anchor_y = ay;
  im->x = x;
  im->y = y;
  im->name = name;
  return im;
}

// A rectangle filled with a repeating image: one repeat covers sx of its width and sy of its height.
std::shared_ptr<Rect> repeat(const std::string& file, double w, double h, double sx, double sy, double shift_x,
                             double shift_y, double ax, double ay, double x, double y, const char* name) {
  auto r = std::make_shared<Rect>(w, h);
  ImageFill f;
  f.file = file;
  f.repeat = true;
  f.scale_x = sx;
  f.scale_y = sy;
  f.x = shift_x;
  f.y = shift_y;
  r->image_fill = f;
  r->anchor_x = ax;
  r->anchor_y = ay;
  r->x = x;
  r->y = y;
  r->name = name;
  return r;
}

// Square tiles: a tile's width is its height times the ratio.
double square_sx(double w, double h, double sy, double ratio) { return w > 0 ? (h / w) * sy * ratio : 1; }

void remove_items(lib_object::LibObject& o, std::initializer_list<const char*> keys) {
  for (const char* k : keys) o.destroy_item(k);
}

// The parent may be a layer while the items entry stays on o, so lookups by key don't depend on
// where the node hangs. The order of the calls decides the stacking of nodes in one parent.
void keep(lib_object::LibObject& o, const std::string& key, const NodePtr& n, engine::display::Group& parent) {
  parent.insert(n);
  o.items[key] = n;
}

}  // namespace

// ---- floor ----

Floor::Floor(Json p, PropCallbacks c) : Prop(std::move(p), nullptr, std::move(c)) {
  def_name = default_def_name(params, "_floor");
  W = num(params, "width", 570);
  H = num(params, "height", 100);
  P = num(params, "perspective_offset", 200);
}

void Floor::create() {
  resolve_def();
  set(id);
  if (cb.touch_callback) listen_own_touches();
}

// No id means no change: the present pieces stay. While the rebuild runs the floor is disabled,
// and it ends enabled even if it was disabled before the call.
void Floor::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  id = *wanted;
  remove_items(*this, {"floor_bg", "floor_tiles", "floor_border", "floor_border_left", "floor_border_right"});
  const Json& row = row_for(id);
  // Anchored at its bottom middle on the origin, so the floor reaches from y = -H at the far edge
  // to 0 at the near one.
  if (std::string f = utils::text_field(row, "floor"); !f.empty()) keep(*this, "floor_bg", image(f, W, H, 0.5, 1, 0, 0, "floor_bg"), *this);
  if (std::string t = utils::text_field(row, "tiles"); !t.empty()) {
    // The row counts tiles while the fill wants the share of the rectangle one tile takes, hence
    // the reciprocals: grid_x 5 gives 0.2 of the width.
    auto r = repeat(t, W, H, 1 / num(row, "grid_x", 4), 1 / num(row, "grid_y", 2), num(row, "offset_x", 0),
                    num(row, "offset_y", 0), 0.5, 1, 0, 0, "floor_tiles");
    // Corners run top left, bottom left, bottom right, top right. Moving the two bottom ones out
    // by P leaves the far edge at W, 570, and widens the near edge to W + 2P, 970 by default.
    r->path.x2 = -P;
    r->path.x3 = P;
    keep(*this, "floor_tiles", r, *this);
  }
  if (std::string b = utils::text_field(row, "border"); !b.empty()) {
    keep(*this, "floor_border", image(b, W, kBorderStrip, 0.5, 1, 0, -H + 1, "floor_border"), *this);
    // Hangs by its bottom right corner on the floor's far left corner. Dropping both outer corners
    // by H slants the strip along the floor's side: by default its lower edge runs from (-285,
    // -99) to (-485, 1).
    auto left = image(b, P, kBorderStrip, 1, 1, -W / 2, -H + 1, "floor_border_left");
    left->path.y1 = H;
    left->path.y2 = H;
    keep(*this, "floor_border_left", left, *this);
    auto right = image(b, P, kBorderStrip, 0, 1, W / 2, -H + 1, "floor_border_right");
    right->path.y3 = H;
    right->path.y4 = H;
    keep(*this, "floor_border_right", right, *this);
  }
  enabled = true;
}

// An enabled floor claims the touch even without a callback; a disabled one returns false and
// calls nothing.
bool Floor::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (cb.touch_callback) cb.touch_callback(e);
  return true;
}

// ---- side wall ----

SideWall::SideWall(Json p, std::string s) : Prop(std::move(p), nullptr, {}), side(std::move(s)) {
  // The same suffix as the back wall's, so with shared params both look for the same definition
  // list.
  def_name = default_def_name(params, "_wall");
  P = num(params, "perspective_offset", 200);
  Hw = num(params, "height", 253);
  F = num(params, "floor_height", 100);
  // Anything but "right" becomes "left", so set has just two cases to tell apart.
  if (side != "right") side = "left";
}

void SideWall::create() {
  resolve_def();
  set(id);
}

void SideWall::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  id = *wanted;
  // The shadow "wall_overlay" is left out on purpose: it doesn't depend on the row and lives
  // through each set.
  remove_items(*this, {"wall_paint", "wall_tiles", "wall_border_top", "ceiling"});
  const Json& row = row_for(id);
  const bool left = side == "left";
  const double ax = left ? 1 : 0;  // the inner edge at the origin, reaching outwards
  // Sign for horizontal pattern shifts, which makes the two walls mirror each other.
  const double dir = left ? 1 : -1;
  // Opens the outer edge: its top corner up by F and its bottom corner down by F.
  auto open_outer = [&](Node& n) {
    // The outer corners are 1 and 2 on a left wall, 4 and 3 on a right one. By default the outer
    // edge becomes 100 + 253 + 100 = 453 high against 253 at the inner edge.
    if (left) {
      n.path.y1 = -F;
      n.path.y2 = F;
    } else {
      n.path.y4 = -F;
      n.path.y3 = F;
    }
  };
  if (std::string w = utils::text_field(row, "wall"); !w.empty()) {
    auto im = image(w, P, Hw, ax, 0, 0, 0, "wall_paint");
    open_outer(*im);
    keep(*this, "wall_paint", im, *this);
  }
  if (std::string t = utils::text_field(row, "tiles"); !t.empty()) {
    const double th = num(row, "tiles_h", Hw);
    const double sy = 1 / num(row, "grid_y", 1);
    // grid_x_side fixes the tiles across; without it the width follows from the height. With P
    // 200, th 253 and 4 rows, sx is 253 / 200 * 0.25 = 0.316, a tile 63.25 wide and as high.
    const double sx = row.contains("grid_x_side") ? 1 / num(row, "grid_x_side", 1) : square_sx(P, th, sy, num(row, "ratio_x", 1));
    auto r = repeat(t, P, th, sx, sy, dir * num(row, "side_offset_x", 0), num(row, "offset_y", 0), ax, 1, 0, Hw, "wall_tiles");
    open_outer(*r);
    keep(*this, "wall_tiles", r, *this);
  }
  if (std::string b = utils::text_field(row, "border_top"); !b.empty()) {
    const double bh = num(row, "border_top_h", 32);
    const double yb = num(row, "border_top_y", 0), yt = yb - bh;
    // t is one tile's width, n the whole tiles that fit into P, and the shift is half the leftover
    // in tiles. By default t is 32, n 6, rest 8 and the shift 0.125. The checks on t keep a zero
    // height or ratio from dividing by zero.
    const double t = bh * (1 / num(row, "grid_y", 1)) * num(row, "border_ratio_x", 1);
    const double n = t > 0 ? std::floor(P / t) : 0;
    const double rest = P - n * t;
    const double shift = t > 0 ? dir * 0.5 * rest / t : 0;
    auto r = repeat(b, P, bh, 1 / num(row, "border_side_grid_x", 1), 1, shift, 0, ax, 1, 0, yb, "wall_border_top");
    // A height y at the inner edge meets the outer edge at -F + y * k, so 0 goes to -F and Hw to
    // Hw + F. Path values are offsets from the rectangle's own corners, so yb and yt are
    // subtracted again.
    const double k = (Hw + 2 * F) / Hw;
    const double db = (-F + yb * k) - yb, dt = (-F + yt * k) - yt;
    if (left) {
      r->path.y2 = db;
      r->path.y1 = dt;
    } else {
      r->path.y3 = db;
      r->path.y4 = dt;
    }
    keep(*this, "wall_border_top", r, *this);
  }
  // Made by the first set and reused from then on.
  if (!items.count("wall_overlay")) {
    auto shadow = image("images/home/wall/sidewall_shadow.png", P, Hw, ax, 1, 0, Hw, "wall_overlay");
    shadow->blend = engine::display::BlendMode::multiply;
    open_outer(*shadow);
    keep(*this, "wall_overlay", shadow, *this);
  }
  // Pieces built by this set were inserted after a reused shadow, so it has to be raised above
  // them again. The ceiling comes later and isn't covered by this step.
  to_front(items["wall_overlay"].get());
  if (row.contains("ceiling") && row["ceiling"].is_object()) {
    // A copy, because the row is shared and the fields below are overwritten to fit this wall;
    // other fields, such as image and height, stay the row's.
    Json spec = row["ceiling"];
    spec["width"] = P;
    spec["anchor_x"] = 0;
    spec["anchor_y"] = 0;
    spec["x"] = 0;
    spec["y"] = 0;
    auto made = lib_object::add_image(spec, this);
    if (made.object) {
      made.object->name = "ceiling";
      // The negative scale mirrors the image to the left of the origin. That puts its right-hand
      // corners, 3 and 4, at the outer end on either side, so the two lines below raise the outer
      // end by F for both walls.
      if (left) made.object->x_scale = -std::abs(made.object->x_scale);
      made.object->path.y3 = -F;
      made.object->path.y4 = -F;
      items["ceiling"] = made.object;
    }
  }
  enabled = true;
}

// The constructor passes no callbacks, so one must be assigned later to hear anything. It is told
// of the began phase alone, yet the other phases are claimed too while the wall is enabled.
bool SideWall::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began && cb.touch_callback) cb.touch_callback(e);
  return true;
}

// ---- back wall ----

Wall::Wall(Json p, PropCallbacks c) : Prop(std::move(p), nullptr, std::move(c)) {
  def_name = default_def_name(params, "_wall");
  W = num(params, "width", 570);
  Hw = num(params, "height", 253);
  P = num(params, "perspective_offset", 200);
  // The wall's surface goes into "back" and the side walls into "front", so rebuilding the surface
  // never changes how the side walls are stacked.
  for (const char* l : {"back", "front"}) add_layer(l)->name = l;
}

void Wall::create() {
  resolve_def();
  set(id);
  if (cb.touch_callback) listen_own_touches();
}

void Wall::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  id = *wanted;
  // The side walls are not listed, because they are kept and re-set further down.
  remove_items(*this, {"wall_paint", "wall_tiles", "wall_border_top", "ceiling_left", "ceiling_right"});
  const Json& row = row_for(id);
  auto& back = *layers["back"];
  if (std::string w = utils::text_field(row, "wall"); !w.empty()) keep(*this, "wall_paint", image(w, W, Hw, 0.5, 0, 0, 0, "wall_paint"), back);
  if (std::string t = utils::text_field(row, "tiles"); !t.empty()) {
    const double th = num(row, "tiles_h", Hw);
    const double sy = 1 / num(row, "grid_y", 4);
    // Without grid_x the tiles come out square when ratio_x is 1: 253 / 570 * 0.25 = 0.111 of the
    // width is 63.25, the same as a quarter of the height.
    const double sx = row.contains("grid_x") ? 1 / num(row, "grid_x", 1) : square_sx(W, th, sy, num(row, "ratio_x", 1));
    keep(*this, "wall_tiles",
         repeat(t, W, th, sx, sy, num(row, "offset_x", 0), num(row, "offset_y", 0), 0.5, 1, 0, Hw, "wall_tiles"), back);
  }
  if (std::string b = utils::text_field(row, "border_top"); !b.empty()) {
    keep(*this, "wall_border_top",
         repeat(b, W, num(row, "border_top_h", 32), 1 / num(row, "border_grid_x", 1), 1, 0, 0, 0.5, 1, 0,
                num(row, "border_top_y", 0), "wall_border_top"),
         back);
  }
  if (row.contains("ceiling") && row["ceiling"].is_object()) {
    // Two halves of one picture, both hung by their right edge on the middle. The left one covers
    // -W/2 to 0; the negative scale flips the other over to 0 to W/2, so they meet as mirror
    // images.
    for (const char* key : {"ceiling_left", "ceiling_right"}) {
      Json spec = row["ceiling"];
      spec["width"] = W / 2;
      spec["anchor_x"] = 1;
      spec["anchor_y"] = 0;
      spec["x"] = 0;
      spec["y"] = 0;
      auto made = lib_object::add_image(spec, &back);
      // A ceiling that gives no object leaves its key out of items.
      if (!made.object) continue;
      made.object->name = key;
      if (std::string(key) == "ceiling_right") made.object->x_scale = -std::abs(made.object->x_scale);
      items[key] = made.object;
    }
  }
  auto l = side_wall("left"), r = side_wall("right");
  // The first set builds the pair and moves their inner edges to the back wall's ends. Later sets
  // keep the same objects, so pointers to them, their places and their shadows stay valid.
  if (!l || !r) {
    l = new_side_wall(params, "left");
    r = new_side_wall(params, "right");
    l->x = -W / 2;
    r->x = W / 2;
    l->name = "side_wall_left";
    r->name = "side_wall_right";
    keep(*this, "side_wall_left", l, *layers["front"]);
    keep(*this, "side_wall_right", r, *layers["front"]);
  } else {
    l->set(id);
    r->set(id);
  }
  enabled = true;
}

// Null before the first set has built the pair and for any name other than "left" or "right".
std::shared_ptr<SideWall> Wall::side_wall(const std::string& side) const {
  auto it = items.find("side_wall_" + side);
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<SideWall>(it->second);
}

bool Wall::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (cb.touch_callback) cb.touch_callback(e);
  return true;
}

// ---- kitchen tiles ----

KitchenTiles::KitchenTiles(Json p) : Prop(std::move(p), nullptr, {}) {
  def_name = utils::text_field(params, "def_name", "kitchen_tiles");
  if (kind.empty()) kind = "kitchen";
  // The distance from the view's top down to room y 242. With the node standing at screen_top, say
  // -40, h is 282 and its foot line lands at -40 + 282 = 242.
  h = 242 - shared().screen_top;
}

void KitchenTiles::create() {
  resolve_def();
  set(id);
}

void KitchenTiles::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
  destroy_item("wall_tiles");
  const Json& row = row_for(id);
  const std::string t = utils::text_field(row, "tiles");
  // The old band is already gone here, so a row without tiles leaves the piece empty.
  if (t.empty()) return;
  const double width = num(row, "width", shared().visible_width);
  const double height = num(row, "height", 0);
  const double sy = 1 / num(row, "grid_y", 1);
  const double ratio = num(row, "ratio_x", 1);
  const double sx = row.contains("grid_x") ? 1 / num(row, "grid_x", 1) : square_sx(width, height, sy, ratio);
  // Centres the pattern so the cut tiles at both ends are equally wide.
  const double tile = height * sy * ratio;
  // With width 500 and tiles 60 wide, 8 fit and 20 are left over; the shift is 10 / 60 = 0.167 of
  // a tile. A row without a height has tile 0 and gets no shift.
  const double n = tile > 0 ? std::floor(width / tile) : 0;
  const double rest = width - n * tile;
  const double shift = tile > 0 ? 0.5 * rest / tile : 0;
  // The row's y counts upwards from the foot line at h, where the band's bottom edge stands by
  // default.
  keep(*this, "wall_tiles",
       repeat(t, width, height, sx, sy, shift, num(row, "offset_y", 0), 0.5, 1, num(row, "x", 0), h - num(row, "y", 0), "wall_tiles"),
       *this);
}

void KitchenTiles::stand_at_view_top() {
  y = shared().screen_top;
  // The weak pointer lets the callback outlive the tiles without keeping them alive. Call this on
  // an object already owned by a shared_ptr.
  window_edges::follow(shared_from_this(), [w = weak_from_this()] {
    auto t = std::static_pointer_cast<KitchenTiles>(w.lock());
    if (!t) return;
    t->y = shared().screen_top;
    // h must be renewed before set, which places the band by it. Re-setting the same id also picks
    // up the new visible width for rows that name none.
    t->h = 242 - shared().screen_top;
    t->set(t->id);
  });
}

// ---- makers ----

std::shared_ptr<Floor> new_floor(Json params, PropCallbacks callbacks) {
  // Construction and create are separate steps, here and in the other makers, because
  // shared_from_this works only once a shared_ptr owns the object.
  auto f = std::make_shared<Floor>(std::move(params), std::move(callbacks));
  f->create();
  return f;
}

std::shared_ptr<Wall> new_wall(Json params, PropCallbacks callbacks) {
  auto w = std::make_shared<Wall>(std::move(params), std::move(callbacks));
  w->create();
  return w;
}

std::shared_ptr<SideWall> new_side_wall(Json params, const std::string& side) {
  auto s = std::make_shared<SideWall>(std::move(params), side);
  s->create();
  return s;
}

std::shared_ptr<KitchenTiles> new_kitchen_tiles(Json params) {
  auto k = std::make_shared<KitchenTiles>(std::move(params));
  k->create();
  return k;
}

}  // namespace game::home_lib_inventory
