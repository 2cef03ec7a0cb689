#pragma once
// The particles of one type drawn in one group: a display group the renderer draws as one quad
// per particle straight from the type's arrays, in birth order, so the kit's update pass writes
// plain arrays instead of one display object per particle. A particle gets an Image of its own
// only where the kit hands one out (touchable types, live_particles, move and detach); such an
// image is a child of the batch and is drawn in the particle's place.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/display/node.hpp"

namespace engine::particles {

// What a particle's quad shows, fixed at its birth.
struct Look {
  std::string file;
  double width = 0, height = 0;
  display::BlendMode blend = display::BlendMode::normal;
  // The rectangle of a sheet the particle shows, in the file's pixels (none: the whole file).
  bool framed = false;
  double frame_x = 0, frame_y = 0, frame_w = 0, frame_h = 0;
  double asked_width = 0, asked_height = 0;  // the size as the settings gave it
};

// The drawn values of one type's live particles, field by field (the kit's pool of the type).
struct Fields {
  std::vector<double> x, y, rotation;
  std::vector<double> alpha;                 // unclamped, as the kit fades it
  std::vector<double> scale, emitter_scale;  // displayed scale: their product
  std::vector<display::Color> tint;
  std::vector<std::uint32_t> look;           // index into looks
  std::vector<display::Image*> image;        // the particle's own image, or null
  std::vector<Look> looks;                   // only grows
};

class Batch : public display::Group {
 public:
  // A group that tells itself apart by the kind of plain objects, which draw nothing: no other
  // group reports it, so the renderer's switch on kinds finds the batch without a cast.
  Batch() { set_kind(display::NodeKind::node); }
  static bool is_batch(const display::Node& n) { return n.is_group() && n.kind() == display::NodeKind::node; }
  Bounds bounds_under(const display::Affine& t) const override;

  // Places in `fields` of the particles drawn here, bottom first; kGone marks one that went
  // since the order was last closed up. Null fields: none.
  static constexpr std::uint32_t kGone = ~std::uint32_t(0);
  std::vector<std::uint32_t> order;
  const Fields* fields = nullptr;
  // Children that are the images of particles in `order` (drawn in their places there).
  std::unordered_set<const display::Node*> owned;
};

}  // namespace engine::particles
