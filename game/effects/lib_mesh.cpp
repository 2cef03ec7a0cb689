/*
 * Gathers named quads cut from one atlas, turns them into a single indexed triangle mesh and then
 * rewrites that mesh in place. Before draw(), add_image fills the vertex buffers; afterwards
 * was_drawn flips and the changing methods start to work. Setters change only the Quad record and
 * queue its name, tweens write straight into the record, and enterFrame turns both kinds of change
 * into corners. order_ is the stacking order, while a quad's point_id says which vertices it owns
 * now; the two may disagree after a deferred restack until fix_points runs.
 */
#include "game/effects/lib_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::lib_mesh {

namespace tween = engine::tween;

// A linear search by text through a table of member pointers, built once and shared by every quad.
// "scale" has no entry because it stands for two fields: set_param and get_param treat it
// themselves, while transition_to passes over it like any unknown key. id, name and point_id
// cannot be reached by key.
double* Quad::field(const std::string& key) {
  static const std::pair<const char*, double Quad::*> fields[] = {
      {"x", &Quad::x},           {"y", &Quad::y},           {"last_x", &Quad::last_x},   {"last_y", &Quad::last_y},
      {"width", &Quad::width},   {"height", &Quad::height}, {"xScale", &Quad::xScale},   {"yScale", &Quad::yScale},
      {"rotation", &Quad::rotation}, {"anchorX", &Quad::anchorX}, {"anchorY", &Quad::anchorY},
      {"x1", &Quad::x1}, {"y1", &Quad::y1}, {"x2", &Quad::x2}, {"y2", &Quad::y2},
      {"x3", &Quad::x3}, {"y3", &Quad::y3}, {"x4", &Quad::x4}, {"y4", &Quad::y4},
      {"tex_x1", &Quad::tex_x1}, {"tex_y1", &Quad::tex_y1}, {"tex_x2", &Quad::tex_x2}, {"tex_y2", &Quad::tex_y2},
      {"tex_x3", &Quad::tex_x3}, {"tex_y3", &Quad::tex_y3}, {"tex_x4", &Quad::tex_x4}, {"tex_y4", &Quad::tex_y4}};
  for (const auto& [k, member] : fields)
    if (key == k) return &(this->*member);
  return nullptr;
}

// Divides atlas pixels by the atlas size. In a 200 × 100 atlas the 20 × 10 rectangle at (40, 20)
// runs from (0.2, 0.2) to (0.3, 0.3). The corners follow the vertex order, left-top first and then
// down the left side, so they match the positions one to one.
void LibMesh::set_tex(Quad& q, double tex_x, double tex_y, double width, double height) const {
  q.tex_x1 = tex_x / atlas_w_, q.tex_y1 = tex_y / atlas_h_;
  q.tex_x2 = tex_x / atlas_w_, q.tex_y2 = (tex_y + height) / atlas_h_;
  q.tex_x3 = (tex_x + width) / atlas_w_, q.tex_y3 = (tex_y + height) / atlas_h_;
  q.tex_x4 = (tex_x + width) / atlas_w_, q.tex_y4 = tex_y / atlas_h_;
}

// An atlas size of zero or less becomes 1, so set_tex never divides by zero; the pixel values then
// pass through unscaled.
LibMesh::LibMesh(engine::Runtime& rt, tween::Tweens& tweens, std::string texture, double atlas_w, double atlas_h)
    : rt_(rt), tweens_(tweens), texture_(std::move(texture)), atlas_w_(atlas_w > 0 ? atlas_w : 1),
      atlas_h_(atlas_h > 0 ? atlas_h : 1) {}

// The frame listener holds a bare `this`, so it has to go even when the mesh is dropped without
// destroy().
LibMesh::~LibMesh() { on_destroy(); }

Quad* LibMesh::find(const std::string& name) {
  auto it = quads_.find(name);
  return it == quads_.end() ? nullptr : &it->second;
}

const Quad* LibMesh::quad(const std::string& name) const {
  auto it = quads_.find(name);
  return it == quads_.end() ? nullptr : &it->second;
}

bool LibMesh::is_pending(const std::string& name) const {
  return std::find(pending_.begin(), pending_.end(), name) != pending_.end();
}

int LibMesh::transition_count(const std::string& name) const {
  auto it = tween_counts_.find(name);
  return it == tween_counts_.end() ? 0 : it->second;
}

void LibMesh::add_image(const std::string& name, double x, double y, double tex_x, double tex_y, double width,
                        double height) {
  if (was_drawn) return;
  if (quads_.count(name)) utils::print_debug("LIB_MESH", {"WARNING: image", name, "already exists"});
  Quad q;
  // order_ has not grown yet, so the second quad gets id 8 and point_id 5.
  q.id = int(8 * order_.size());
  q.name = name;
  q.x = q.last_x = x;
  q.y = q.last_y = y;
  q.width = width;
  q.height = height;
  q.point_id = int(4 * order_.size() + 1);
  // These corners ignore anchor, scale and rotation, which still have their defaults here;
  // write_corners works out the full placement later.
  const double l = x - width / 2, r = x + width / 2, t = y - height / 2, b = y + height / 2;
  q.x1 = l, q.y1 = t, q.x2 = l, q.y2 = b, q.x3 = r, q.y3 = b, q.x4 = r, q.y4 = t;
  set_tex(q, tex_x, tex_y, width, height);
  for (double v : {q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4}) vertices_.push_back(float(v));
  for (double v : {q.tex_x1, q.tex_y1, q.tex_x2, q.tex_y2, q.tex_x3, q.tex_y3, q.tex_x4, q.tex_y4}) uvs_.push_back(float(v));
  // A repeated name is listed twice and has vertices for both entries, but only one Quad record,
  // which belongs to the latest.
  order_.push_back(name);
  quads_[name] = q;
}

void LibMesh::draw() {
  if (was_drawn) return;
  for (std::uint32_t slot = 0; slot < order_.size(); ++slot) {
    // Two triangles share the diagonal from left-top to right-bottom. Slot 1 starts at vertex 4
    // and gives 4, 5, 6 and 4, 6, 7. The indices never change later: restacking moves quad data
    // between slots instead.
    const std::uint32_t p = 4 * slot;  // vertex 4i - 3, from 0
    for (std::uint32_t i : {p, p + 1, p + 2, p, p + 2, p + 3}) indices_.push_back(i);
  }
  mesh = std::make_shared<engine::display::Mesh>(texture_, std::move(vertices_), std::move(uvs_), std::move(indices_));
  // A moved-from vector has an unspecified content, so the buffers are emptied explicitly.
  vertices_.clear();
  uvs_.clear();
  indices_.clear();
  insert(mesh);
  was_drawn = true;
  frame_listener_ = rt_.on_enter_frame([this](const engine::FrameInfo&) { enterFrame(); });
}

void LibMesh::set_param(const std::string& name, const std::string& key, double value) {
  Quad* q = was_drawn ? find(name) : nullptr;
  if (!q) return;
  if (key == "scale") {
    q->xScale = q->yScale = value;
  } else if (double* f = q->field(key)) {
    *f = value;
  } else {
    return;
  }
  // Queued once however many fields change before the next frame.
  if (!is_pending(name)) pending_.push_back(name);
}

std::optional<std::pair<double, double>> LibMesh::get_param(const std::string& name, const std::string& key) const {
  const Quad* q = was_drawn ? quad(name) : nullptr;
  if (!q) return std::nullopt;
  if (key == "scale") return std::make_pair(q->xScale, q->yScale);
  // field() is not const, hence the cast; the value is only read here.
  if (const double* f = const_cast<Quad*>(q)->field(key)) return std::make_pair(*f, 0.0);
  return std::nullopt;
}

void LibMesh::write_tex(const Quad& q) {
  // point_id counts from 1 and the mesh's vertices from 0.
  const std::size_t v = std::size_t(q.point_id - 1);
  mesh->set_uv(v, float(q.tex_x1), float(q.tex_y1));
  mesh->set_uv(v + 1, float(q.tex_x2), float(q.tex_y2));
  mesh->set_uv(v + 2, float(q.tex_x3), float(q.tex_y3));
  mesh->set_uv(v + 3, float(q.tex_x4), float(q.tex_y4));
}

void LibMesh::change_image(const std::string& name, double tex_x, double tex_y, double width, double height) {
  Quad* q = was_drawn ? find(name) : nullptr;
  if (!q) return;
  set_tex(*q, tex_x, tex_y, width, height);
  write_tex(*q);
}

void LibMesh::write_corners(Quad& q) {
  // The box of the quad's size centred on its position, scaled about its centre.
  q.last_x = q.x;
  q.last_y = q.y;
  // Half of the extra size goes to each side. With width 20 and xScale 2, kx is 10, so a quad at x
  // = 100 spans 80 to 120.
  const double kx = (q.xScale - 1) / 2 * q.width, ky = (q.yScale - 1) / 2 * q.height;
  double cx[4] = {q.x - q.width / 2 - kx, q.x - q.width / 2 - kx, q.x + q.width / 2 + kx, q.x + q.width / 2 + kx};
  double cy[4] = {q.y - q.height / 2 - ky, q.y + q.height / 2 + ky, q.y + q.height / 2 + ky, q.y - q.height / 2 - ky};
  if (q.rotation != 0) {
    // Turned about the anchor point, which ends on the box's centre (the quad's position).
    const double th = q.rotation * M_PI / 180, c = std::cos(th), s = std::sin(th);
    const double mx = (cx[0] + cx[2]) / 2, my = (cy[0] + cy[2]) / 2;
    // The anchor is a fraction of the scaled box: 0 is its left or top edge, 1 its right or bottom
    // edge.
    const double px = cx[0] + (cx[2] - cx[0]) * q.anchorX, py = cy[0] + (cy[2] - cy[0]) * q.anchorY;
    for (int i = 0; i < 4; ++i) {
      const double dx = cx[i] - px, dy = cy[i] - py;
      // Offsets are taken from the anchor but added to the centre, so the anchor lands on (x, y).
      // For a 20 × 10 quad at (100, 50) with anchor (0, 0) and 90 degrees, the right-bottom offset
      // (20, 10) becomes (-10, 20) and the corner (90, 70).
      cx[i] = mx + dx * c - dy * s;
      cy[i] = my + dy * c + dx * s;
    }
  } else {
    // The same placement as the turned case at angle 0, without the trigonometry. Anchor 1 on a
    // box 40 wide shifts it by -20, which puts its right edge on x.
    const double dx = (0.5 - q.anchorX) * (cx[2] - cx[0]), dy = (0.5 - q.anchorY) * (cy[2] - cy[0]);
    for (int i = 0; i < 4; ++i) cx[i] += dx, cy[i] += dy;
  }
  for (int i = 0; i < 4; ++i) mesh->set_vertex(std::size_t(q.point_id - 1 + i), float(cx[i]), float(cy[i]));
}

void LibMesh::correct_vertices(const std::string& name) {
  if (Quad* q = was_drawn ? find(name) : nullptr) write_corners(*q);
}

void LibMesh::correct_all_vertices() {
  if (!was_drawn) return;
  for (auto& [name, q] : quads_) write_corners(q);
  // Everything queued has just been written. Quads with running tweens stay in animated_ and are
  // written again next frame.
  pending_.clear();
}

void LibMesh::enterFrame() {
  if (!was_drawn) return;
  for (const auto& name : animated_) {
    // An animated quad is written here anyway, so its queue entry goes and it is not written twice
    // in a frame.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), name), pending_.end());
    correct_vertices(name);
  }
  for (const auto& name : pending_) correct_vertices(name);
  pending_.clear();
}

void LibMesh::transition_to(const std::string& slot, const std::string& name, tween::Props props, tween::Params params) {
  Quad* q = was_drawn ? find(name) : nullptr;
  if (!q) return;
  // Comes before the count is raised: the old tween's on_cancel lowers the count of its own quad,
  // which may be another one.
  cancel_transition(slot);
  tween::FieldTarget target;
  // The tween keeps pointers into the Quad. They stay valid because std::map does not move its
  // elements and no quad is erased.
  for (const auto& [key, value] : props)
    if (double* f = q->field(key)) target.fields.push_back(tween::Field::of(*f, value));
  target.key = q;
  target.owner = std::weak_ptr<const void>(shared_from_this());
  std::weak_ptr<Node> self = weak_from_this();
  // The id is known only once the tween is made, so the callback reads it through this shared
  // cell.
  auto id = std::make_shared<tween::TweenId>(0);
  auto done = params.on_complete, cancelled = params.on_cancel;
  // Bookkeeping comes before the caller's callback, which can therefore start a new tween in the
  // same slot. The slot is freed only if it still holds this tween. The weak reference keeps a
  // waiting tween from prolonging the mesh's life.
  params.on_complete = [self, name, slot, id, done] {
    if (auto me = std::static_pointer_cast<LibMesh>(self.lock())) {
      me->end_transition(name);
      auto it = me->transitions_.find(slot);
      if (it != me->transitions_.end() && it->second == *id) me->transitions_.erase(it);
    }
    if (done) done();
  };
  // Leaves transitions_ alone, since cancel_transition has already removed the slot's entry.
  params.on_cancel = [self, name, cancelled] {
    if (auto me = std::static_pointer_cast<LibMesh>(self.lock())) me->end_transition(name);
    if (cancelled) cancelled();
  };
  ++tween_counts_[name];
  if (std::find(animated_.begin(), animated_.end(), name) == animated_.end()) animated_.push_back(name);
  *id = tweens_.to(std::move(target), std::move(params));
  transitions_[slot] = *id;
}

void LibMesh::cancel_transition(const std::string& slot) {
  auto it = transitions_.find(slot);
  if (it == transitions_.end()) return;
  const tween::TweenId id = it->second;
  // Erased before the cancel, so an on_cancel that fills the slot again does not lose its new
  // entry. The id is copied first because erasing invalidates the iterator.
  transitions_.erase(it);
  tweens_.cancel(id);
}

void LibMesh::end_transition(const std::string& name) {
  auto it = tween_counts_.find(name);
  if (it == tween_counts_.end() || it->second <= 0) return;
  // With two tweens on one quad, the first end leaves the count at 1 and the quad animated; the
  // second takes it off the list.
  if (--it->second == 0) animated_.erase(std::remove(animated_.begin(), animated_.end(), name), animated_.end());
}

// Gives each quad from this position on the vertices that match its place in order_. The corners
// written first are those from when it was added; queueing it lets the next enterFrame put the
// current ones in.
void LibMesh::reslot(int from) {
  if (!was_drawn || from < 1) return;
  for (int i = from; i <= int(order_.size()); ++i) {
    Quad* q = find(order_[std::size_t(i - 1)]);
    if (!q) continue;
    q->point_id = 4 * i - 3;
    const std::size_t v = std::size_t(q->point_id - 1);
    mesh->set_vertex(v, float(q->x1), float(q->y1));
    mesh->set_vertex(v + 1, float(q->x2), float(q->y2));
    mesh->set_vertex(v + 2, float(q->x3), float(q->y3));
    mesh->set_vertex(v + 3, float(q->x4), float(q->y4));
    write_tex(*q);
    if (!is_pending(q->name)) pending_.push_back(q->name);
  }
}

void LibMesh::toFront(const std::string& name, bool defer) {
  if (!was_drawn || !find(name)) return;
  auto it = std::find(order_.begin(), order_.end(), name);
  const int pos = int(it - order_.begin()) + 1;
  order_.erase(it);
  // Quads before the old position keep their slots, so re-slotting starts there.
  order_.push_back(name);
  if (!defer) reslot(pos);
  else fix_points_index = std::min(fix_points_index.value_or(pos), pos);
}

void LibMesh::toBack(const std::string& name, bool defer) {
  if (!was_drawn || !find(name)) return;
  order_.erase(std::find(order_.begin(), order_.end(), name));
  // Moving to the front of the list can shift every slot before the old position, so re-slotting
  // starts at 1.
  order_.insert(order_.begin(), name);
  if (!defer) reslot(1);
  else fix_points_index = 1;
}

void LibMesh::fix_points(std::optional<int> from) {
  if (!was_drawn) return;
  // An explicit position leaves a deferred one waiting.
  if (from) return reslot(*from);
  if (!fix_points_index) return;
  const int at = *fix_points_index;
  fix_points_index.reset();
  reslot(at);
}

void LibMesh::on_destroy() {
  if (frame_listener_) rt_.remove_stage(frame_listener_);
  frame_listener_ = 0;
}

// Cancelling runs the callers' on_cancel, and the loop goes on until no slot is filled, including
// slots those callbacks fill.
void LibMesh::destroy() {
  on_destroy();
  while (!transitions_.empty()) cancel_transition(transitions_.begin()->first);
  remove_self();
}

std::shared_ptr<LibMesh> new_mesh(const std::string& texture, double atlas_w, double atlas_h, tween::Tweens* tweens) {
  engine::Runtime& rt = *globals().rt;
  return std::make_shared<LibMesh>(rt, tweens ? *tweens : rt.single<tween::Tweens>(), texture, atlas_w, atlas_h);
}

}  // namespace game::lib_mesh
