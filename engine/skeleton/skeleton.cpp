#include "engine/skeleton/skeleton.hpp"

#include <cmath>
#include <set>

#include "engine/core/log.hpp"

namespace engine::skeleton {

namespace display = engine::display;

namespace {

constexpr double kDeg = M_PI / 180.0;

double wrap_degrees(double a) { return a >= -180.0 && a < 180.0 ? a : a - 360.0 * std::floor((a + 180.0) / 360.0); }

// Sine and cosine of an angle in degrees, for posing many bones a frame. Whole quarter turns
// come off exactly (the difference of two numbers this close is exact), so a quarter-turn pose
// gives exact 0 and 1; the rest, within 45 degrees, goes through Taylor series whose first
// dropped term is below half a unit in the last place there. Inline, so that the bones of a
// pass overlap their work.
inline void sin_cos_degrees(double deg, double& s, double& c) {
  if (!(std::abs(deg) < 1e15)) {  // huge, infinite or not a number: the library's answer
    s = std::sin(deg * kDeg);
    c = std::cos(deg * kDeg);
    return;
  }
  const double k = deg * (1.0 / 90.0);
  const long long q = static_cast<long long>(k + (k >= 0 ? 0.5 : -0.5));
  const double r = (deg - static_cast<double>(q) * 90.0) * kDeg;
  // Taylor series in z = r², summed pairwise (Estrin) so that the steps do not wait on each other.
  const double z = r * r, z2 = z * z, z4 = z2 * z2;
  const double ps = (-1.0 / 6 + z * (1.0 / 120)) + z2 * (-1.0 / 5040 + z * (1.0 / 362880)) +
                    z4 * ((-1.0 / 39916800 + z * (1.0 / 6227020800.0)) + z2 * (-1.0 / 1307674368000.0));
  const double pc = (-0.5 + z * (1.0 / 24)) + z2 * (-1.0 / 720 + z * (1.0 / 40320)) +
                    z4 * ((-1.0 / 3628800 + z * (1.0 / 479001600.0)) +
                          z2 * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0)));
  const double sn = r + r * z * ps;
  const double cs = 1 + z * pc;
  // Turned by q quarters; 0 - v, not -v, so that no negative zero comes out.
  switch (q & 3) {
    case 0: s = sn, c = cs; break;
    case 1: s = cs, c = 0 - sn; break;
    case 2: s = 0 - sn, c = 0 - cs; break;
    default: s = 0 - cs, c = sn; break;
  }
}

// A bone's world rotation and scale from its parent's (parents precede children).
void turn_of(std::vector<Bone>& bones, std::size_t i) {
  Bone& b = bones[i];
  const BoneData& d = *b.data;
  if (b.parent >= 0) {
    const Bone& p = bones[b.parent];
    b.world_scale_x = d.inherit_scale ? p.world_scale_x * b.scale_x : b.scale_x;
    b.world_scale_y = d.inherit_scale ? p.world_scale_y * b.scale_y : b.scale_y;
    b.world_rotation = d.inherit_rotation ? p.world_rotation + b.applied_rotation : b.applied_rotation;
  } else {
    b.world_scale_x = b.scale_x;
    b.world_scale_y = b.scale_y;
    b.world_rotation = b.applied_rotation;
  }
}

// A bone's matrix from its world rotation and scale.
void matrix_of(Bone& b) {
  double sn, cs;
  sin_cos_degrees(b.world_rotation, sn, cs);
  b.a = cs * b.world_scale_x;
  b.c = sn * b.world_scale_x;
  b.b = -sn * b.world_scale_y;
  b.d = cs * b.world_scale_y;
}

// A bone's world position through its parent's matrix.
void place_of(std::vector<Bone>& bones, std::size_t i) {
  Bone& b = bones[i];
  if (b.parent >= 0) {
    const Bone& p = bones[b.parent];
    b.world_x = b.x * p.a + b.y * p.b + p.world_x;
    b.world_y = b.x * p.c + b.y * p.d + p.world_y;
  } else {
    b.world_x = b.x;
    b.world_y = b.y;
  }
}

void world_of(std::vector<Bone>& bones, std::size_t i) {
  turn_of(bones, i);
  matrix_of(bones[i]);
  place_of(bones, i);
}

// World rotation a bone's local rotation is added to.
double parent_rotation(const std::vector<Bone>& bones, const Bone& b) {
  return b.parent >= 0 && b.data->inherit_rotation ? bones[b.parent].world_rotation : 0.0;
}

double mixed(double fk, double ik, double mix) { return fk + wrap_degrees(ik - fk) * mix; }

// Turns the bone's x axis toward the target.
void solve_one(std::vector<Bone>& bones, Bone& bone, double tx, double ty, double mix) {
  const double world = std::atan2(ty - bone.world_y, tx - bone.world_x) / kDeg;
  bone.applied_rotation = mixed(bone.rotation, world - parent_rotation(bones, bone), mix);
}

// Bends parent and child so the child's tip reaches the target, or points at it when out
// of reach; the bend direction picks which of the two solutions.
void solve_two(std::vector<Bone>& bones, Bone& parent, Bone& child, double tx, double ty, int bend, double mix) {
  const double px = parent.world_x, py = parent.world_y;
  const double l1 = std::hypot(child.world_x - px, child.world_y - py);
  const double l2 = std::abs(child.data->length * child.world_scale_x);
  const double dist = std::hypot(tx - px, ty - py);
  if (l1 < 1e-9 || l2 < 1e-9 || dist < 1e-9) {
    solve_one(bones, parent, tx, ty, mix);
    return;
  }
  const double offset = std::atan2(child.world_y - py, child.world_x - px) / kDeg - parent.world_rotation;
  const double cos_a = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0, 1.0);
  const double cos_b = std::clamp((l1 * l1 + l2 * l2 - dist * dist) / (2 * l1 * l2), -1.0, 1.0);
  const double aim = std::atan2(ty - py, tx - px);
  const double dir1 = aim - bend * std::acos(cos_a);
  const double dir2 = dir1 + bend * (M_PI - std::acos(cos_b));
  const double parent_world = dir1 / kDeg - offset;
  parent.applied_rotation = mixed(parent.rotation, parent_world - parent_rotation(bones, parent), mix);
  const double child_local = child.data->inherit_rotation ? dir2 / kDeg - parent_world : dir2 / kDeg;
  child.applied_rotation = mixed(child.rotation, child_local, mix);
}

// The image already made for the slot's current attachment, or null; no reference is taken,
// the slot keeps it alive.
display::Image* made_image(const Slot& slot) {
  const RegionAttachment* key = slot.attachment.get();
  for (const auto& [a, img] : slot.images)
    if (a.get() == key) return img.get();
  return nullptr;
}

display::Affine to_display(double a, double b, double c, double d, double x, double y) {
  // (a b; c d) in the y-up frame seen in the y-down frame: flip before and after.
  return display::Affine{a, -c, -b, d, x, -y};
}

}  // namespace

void Bone::set_to_setup_pose() {
  x = data->x;
  y = data->y;
  rotation = data->rotation;
  scale_x = data->scale_x;
  scale_y = data->scale_y;
}

Skeleton::Skeleton(SkeletonDataPtr data, std::string image_prefix, ImageFactory factory)
    : data_(std::move(data)), image_prefix_(std::move(image_prefix)), factory_(std::move(factory)),
      group_(std::make_shared<display::Group>()) {
  if (!data_) data_ = std::make_shared<SkeletonData>();
  bones_.resize(data_->bones.size());
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    bones_[i].data = &data_->bones[i];
    bones_[i].parent = data_->bones[i].parent;
  }
  slots_.resize(data_->slots.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].data = &data_->slots[i];
    slots_[i].index = static_cast<int>(i);
  }
  for (const auto& ik : data_->ik) {
    ik_.push_back(IkConstraint{&ik, ik.mix, ik.bend_direction});
    // Parents precede children: one pass marks everything under the constrained bones.
    std::vector<bool> moved(bones_.size(), false);
    std::vector<int> list;
    for (int b : ik.bones) moved[std::size_t(b)] = true;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
      if (!moved[i] && bones_[i].parent >= 0 && moved[std::size_t(bones_[i].parent)]) moved[i] = true;
      if (moved[i]) list.push_back(static_cast<int>(i));
    }
    ik_moved_.push_back(std::move(list));
  }
  draw_order_.resize(slots_.size());
  set_to_setup_pose();
  compute_world(bones_, ik_);
  for (const auto& b : bones_) setup_positions_.emplace_back(b.world_x, -b.world_y);
  update_display();
}

Bone* Skeleton::find_bone(std::string_view name) {
  int i = data_->find_bone(name);
  return i < 0 ? nullptr : &bones_[i];
}

Slot* Skeleton::find_slot(std::string_view name) {
  int i = data_->find_slot(name);
  return i < 0 ? nullptr : &slots_[i];
}

void Skeleton::set_to_setup_pose() {
  set_bones_to_setup_pose();
  set_slots_to_setup_pose();
}

void Skeleton::set_bones_to_setup_pose() {
  for (auto& b : bones_) b.set_to_setup_pose();
  for (auto& c : ik_) {
    c.mix = c.data->mix;
    c.bend_direction = c.data->bend_direction;
  }
}

void Skeleton::set_slots_to_setup_pose() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    s.color = s.data->color;
    s.attachment_name.clear();
    s.attachment.reset();
    set_attachment(s, s.data->attachment);
    draw_order_[i] = static_cast<int>(i);
  }
}

bool Skeleton::set_skin(std::string_view name) {
  SkinPtr skin = data_->find_skin(name);
  if (!skin) {
    engine::log::always("SKELETON", "no skin named " + std::string(name));
    return false;
  }
  set_skin(std::move(skin));
  return true;
}

void Skeleton::set_skin(SkinPtr skin) {
  skin_ = std::move(skin);
  for (auto& s : slots_) {
    std::string name = s.attachment_name;
    set_attachment(s, name);
  }
}

AttachmentPtr Skeleton::attachment(int slot, const std::string& name) const {
  if (name.empty()) return nullptr;
  if (skin_)
    if (auto a = skin_->find(slot, name)) return a;
  if (auto def = data_->default_skin()) return def->find(slot, name);
  return nullptr;
}

std::vector<std::string> Skeleton::piece_files() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  auto add = [&](const Skin& from) {
    for (const auto& e : from.entries())
      if (auto a = attachment(e.slot, e.name); a && a == e.attachment) {
        std::string file = image_prefix_ + a->image_name() + ".png";
        if (seen.insert(file).second) out.push_back(std::move(file));
      }
  };
  if (skin_) add(*skin_);
  if (auto def = data_->default_skin()) add(*def);
  return out;
}

void Skeleton::set_attachment(Slot& slot, const std::string& name) {
  slot.attachment_name = name;
  slot.attachment = attachment(slot.index, name);
}

void Skeleton::compute_world(std::vector<Bone>& bones, const std::vector<IkConstraint>& ik) const {
  // In passes over the flat array: the matrices, which cost the most, do not wait on each
  // other, so the processor overlaps them.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    bones[i].applied_rotation = bones[i].rotation;
    turn_of(bones, i);
  }
  for (Bone& b : bones) matrix_of(b);
  for (std::size_t i = 0; i < bones.size(); ++i) place_of(bones, i);
  for (std::size_t n = 0; n < ik.size(); ++n) {
    const IkConstraint& c = ik[n];
    if (c.mix <= 0) continue;
    const IkData& d = *c.data;
    const Bone& target = bones[d.target];
    const double tx = target.world_x, ty = target.world_y;
    if (d.bones.size() == 1) solve_one(bones, bones[d.bones[0]], tx, ty, c.mix);
    else solve_two(bones, bones[d.bones[0]], bones[d.bones[1]], tx, ty, c.bend_direction, c.mix);
    // Only the bones the constraint turned and those below them move.
    if (n < ik_moved_.size() && !ik_moved_[n].empty() && ik_moved_[n].front() == d.bones[0]) {
      for (int i : ik_moved_[n]) world_of(bones, std::size_t(i));
    } else {
      for (std::size_t i = static_cast<std::size_t>(d.bones[0]); i < bones.size(); ++i) world_of(bones, i);
    }
  }
}

void Skeleton::update_world_transform() {
  compute_world(bones_, ik_);
  update_display();
}

std::shared_ptr<display::Image> Skeleton::image_for(Slot& slot) {
  const RegionAttachment* key = slot.attachment.get();
  for (auto& [a, img] : slot.images)
    if (a.get() == key) return img;
  std::shared_ptr<display::Image> img;
  if (factory_) img = factory_(slot, *key);
  if (!img) img = std::make_shared<display::Image>(image_prefix_ + key->image_name() + ".png", key->width, key->height);
  img->name = key->name;
  img->props["attachment"] = key->name;
  img->props["slot"] = slot.data->name;
  slot.images.emplace_back(slot.attachment, img);
  return img;
}

void Skeleton::update_display() {
  shown_.clear();
  for (int idx : draw_order_) {
    Slot& slot = slots_[idx];
    if (!slot.attachment) continue;
    const RegionAttachment* drawn_for = slot.attachment.get();
    display::Image* img = slot.drawn_for == drawn_for ? slot.drawn : nullptr;
    if (!img) {
      img = made_image(slot);
      if (!img) img = image_for(slot).get();
      const RegionAttachment& a = *drawn_for;
      slot.placed = {a.m00, a.m01, a.m10, a.m11, a.x, a.y, a.rotation, a.scale_x, a.scale_y, a.color};
      slot.drawn_for = drawn_for;
      slot.drawn = img;
    }
    const Slot::Placement& at = slot.placed;
    const Bone& bone = bones_[slot.data->bone];
    // Attachment placement in its bone (y up), then the bone's world transform.
    const double la = at.m00, lb = at.m01, lc = at.m10, ld = at.m11;
    const double wa = bone.a * la + bone.b * lc, wb = bone.a * lb + bone.b * ld;
    const double wc = bone.c * la + bone.d * lc, wd = bone.c * lb + bone.d * ld;
    const double wx = bone.a * at.x + bone.b * at.y + bone.world_x;
    const double wy = bone.c * at.x + bone.d * at.y + bone.world_y;
    img->use_matrix = true;
    img->matrix = to_display(wa, wb, wc, wd, wx, wy);
    // The plain fields carry the same placement without shear, for readers that want them.
    const auto& m = img->matrix;
    img->x = m.tx;
    img->y = m.ty;
    if (bone.world_scale_x == bone.world_scale_y && bone.world_scale_x > 0 && at.scale_x > 0 && at.scale_y > 0) {
      // Even scales: no shear, and the turn is the bone's and the attachment's, flipped.
      img->x_scale = at.scale_x * bone.world_scale_x;
      img->y_scale = at.scale_y * bone.world_scale_x;
      img->rotation = -wrap_degrees(bone.world_rotation + at.rotation);
    } else {
      img->x_scale = std::sqrt(m.a * m.a + m.b * m.b);
      img->y_scale = img->x_scale > 0 ? (m.a * m.d - m.b * m.c) / img->x_scale : 0;
      img->rotation = std::atan2(m.b, m.a) / kDeg;
    }
    img->tint = Color{slot.color.r * at.color.r, slot.color.g * at.color.g, slot.color.b * at.color.b,
                      slot.color.a * at.color.a};
    img->blend = slot.data->blend;
    shown_.push_back(img);
  }
  // Only the images from the first one that differs are put in again: an attachment key
  // usually swaps one image, and the rest of the draw order stays in place.
  const auto& kids = group_->children();
  std::size_t first = 0;
  while (first < kids.size() && first < shown_.size() && kids[first].get() == shown_[first]) ++first;
  if (first == kids.size() && first == shown_.size()) return;
  std::size_t at = 0;
  group_->remove_if([&](const display::Node&) { return at++ >= first; });
  for (std::size_t i = first; i < shown_.size(); ++i) group_->insert(shown_[i]->shared_from_this());
}

std::shared_ptr<display::Image> Skeleton::drawn_image(int slot, const std::string& name) const {
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return nullptr;
  const Slot& s = slots_[slot];
  if (!s.attachment || s.attachment_name != name) return nullptr;
  for (const auto& [a, img] : s.images)
    if (a == s.attachment) return img->parent() == group_.get() ? img : nullptr;
  return nullptr;
}

bool Skeleton::bone_position(std::string_view bone, double& x, double& y) const {
  int i = data_->find_bone(bone);
  if (i < 0) return false;
  x = bones_[i].world_x;
  y = -bones_[i].world_y;
  return true;
}

bool Skeleton::setup_position(std::string_view bone, double& x, double& y) const {
  int i = data_->find_bone(bone);
  if (i < 0) return false;
  x = setup_positions_[i].first;
  y = setup_positions_[i].second;
  return true;
}

}  // namespace engine::skeleton
