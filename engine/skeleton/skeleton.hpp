#pragma once
// A posed instance of skeleton data: local and world transforms of its bones, the slots with
// their colours and attachments, the current skin, the draw order, and a display group that
// holds one image per shown attachment, bottom first.
//
// World transforms are kept in the document's frame (y up, counter-clockwise):
//   x' = a*x + b*y + world_x,  y' = c*x + d*y + world_y.
// The display group uses the display tree's frame (y down): a point (x, y) of the skeleton
// shows at (x, -y) in the group.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace engine::skeleton {

struct Bone {
  const BoneData* data = nullptr;
  int parent = -1;
  // Local values, written by clips and by the game between applying a clip and
  // update_world_transform.
  double x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
  // World transform, valid after update_world_transform.
  double a = 1, b = 0, c = 0, d = 1, world_x = 0, world_y = 0;
  double world_rotation = 0, world_scale_x = 1, world_scale_y = 1;
  double applied_rotation = 0;  // rotation after IK
  void set_to_setup_pose();
};

struct Slot {
  const SlotData* data = nullptr;
  int index = 0;
  Color color;
  std::string attachment_name;  // the name the slot asked for (empty: none)
  AttachmentPtr attachment;     // what that name resolved to (may be null)
  // Images made for this slot's attachments, reused so the game's changes (alpha) stay.
  std::vector<std::pair<AttachmentPtr, std::shared_ptr<engine::display::Image>>> images;
  // The image drawn last and the attachment it shows (one of `images`), found again each
  // frame without a search.
  const RegionAttachment* drawn_for = nullptr;
  engine::display::Image* drawn = nullptr;
  // The placement of `drawn_for` in its bone, copied here when it became the drawn one: read
  // every frame, it stays beside the slot instead of in the attachment's own allocation.
  struct Placement {
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1, x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
    Color color;
  } placed;
};

struct IkConstraint {
  const IkData* data = nullptr;
  double mix = 1;
  int bend_direction = 1;
};

class Skeleton {
 public:
  // Makes the image of one attachment; the default draws image_prefix + name + ".png" at the
  // attachment's size.
  using ImageFactory =
      std::function<std::shared_ptr<engine::display::Image>(const Slot&, const RegionAttachment&)>;

  explicit Skeleton(SkeletonDataPtr data, std::string image_prefix = "", ImageFactory factory = {});
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  const SkeletonDataPtr& data() const { return data_; }
  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }
  std::vector<IkConstraint>& ik_constraints() { return ik_; }
  // Slot indices, bottom first.
  std::vector<int>& draw_order() { return draw_order_; }
  const std::vector<int>& draw_order() const { return draw_order_; }

  Bone* find_bone(std::string_view name);
  Slot* find_slot(std::string_view name);

  void set_to_setup_pose();
  void set_bones_to_setup_pose();
  void set_slots_to_setup_pose();

  // The skin used before the default skin. Each slot looks its current attachment name up
  // again. A name that is no skin of the data changes nothing and answers false.
  bool set_skin(std::string_view name);
  void set_skin(SkinPtr skin);
  const SkinPtr& skin() const { return skin_; }
  // Looks a name up in the current skin, then in the default skin.
  AttachmentPtr attachment(int slot, const std::string& name) const;
  // The image files of every attachment a slot can show under the current skin (its entries,
  // then the default skin's that it leaves), as the default image factory names them, each
  // once: what a clip may swap in, to be read ahead together.
  std::vector<std::string> piece_files() const;
  // Shows the named attachment in the slot (empty name: nothing).
  void set_attachment(Slot& slot, const std::string& name);

  // Bones' world transforms from their local values, IK included, then the display group.
  void update_world_transform();

  // A bone's position in the display group (y down): now, and in the setup pose.
  bool bone_position(std::string_view bone, double& x, double& y) const;
  bool setup_position(std::string_view bone, double& x, double& y) const;

  const std::shared_ptr<engine::display::Group>& group() const { return group_; }
  // The image drawn now for a slot's attachment of that name; null when it is not drawn.
  std::shared_ptr<engine::display::Image> drawn_image(int slot, const std::string& name) const;
  // Bounds of the drawn images in content coordinates.
  engine::display::Node::Bounds content_bounds() const { return group_->content_bounds(); }

 private:
  void compute_world(std::vector<Bone>& bones, const std::vector<IkConstraint>& ik) const;
  void update_display();
  std::shared_ptr<engine::display::Image> image_for(Slot& slot);

  SkeletonDataPtr data_;
  std::string image_prefix_;
  ImageFactory factory_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  std::vector<IkConstraint> ik_;
  std::vector<std::vector<int>> ik_moved_;  // per constraint: its bones and all below them
  std::vector<int> draw_order_;
  std::vector<std::pair<double, double>> setup_positions_;
  SkinPtr skin_;
  std::shared_ptr<engine::display::Group> group_;
  std::vector<engine::display::Node*> shown_;  // scratch: images in draw order
};

}  // namespace engine::skeleton
