// A particle batch: each particle is drawn as the Image it would be, through one stand-in
// image per look whose place, turn, scale, alpha and tint are set from the kit's arrays, so
// the quads are the ones the particle's own image would give.
#include "engine/particles/batch.hpp"
#include "engine/render/renderer_impl.hpp"

namespace engine::render {
namespace {

// The stand-ins of one batch, one per look of its fields.
struct StandIns {
  const particles::Fields* fields = nullptr;
  std::vector<std::shared_ptr<Image>> looks;
};

}  // namespace

void Renderer::Impl::draw_particles(const Node& n, const Affine& t, double alpha) {
  const auto& batch = static_cast<const particles::Batch&>(n);
  if (const particles::Fields* f = batch.fields) {
    auto stand = std::static_pointer_cast<StandIns>(batch.render_data);
    if (!stand || stand->fields != f) {
      stand = std::make_shared<StandIns>();
      stand->fields = f;
      batch.render_data = stand;
    }
    while (stand->looks.size() < f->looks.size()) {
      const particles::Look& look = f->looks[stand->looks.size()];
      auto im = std::make_shared<Image>(look.file, look.width, look.height);
      im->blend = look.blend;
      stand->looks.push_back(std::move(im));
    }
    for (const std::uint32_t k : batch.order) {
      if (k == particles::Batch::kGone) continue;
      if (const Image* own = f->image[k]) {
        if (own->parent() == &batch) draw_node(*own, t, alpha);
        continue;
      }
      Image& im = *stand->looks[f->look[k]];
      im.x = f->x[k];
      im.y = f->y[k];
      im.rotation = f->rotation[k];
      im.x_scale = im.y_scale = f->scale[k] * f->emitter_scale[k];
      im.alpha = std::clamp(f->alpha[k], 0.0, 1.0);
      im.tint = f->tint[k];
      draw_node(im, t, alpha);
    }
  }
  // Anything else put in the batch (images handed back by the kit) comes on top.
  if (batch.num_children() > 0)
    for (const auto& c : batch.children())
      if (!batch.owned.count(c.get())) draw_node(*c, t, alpha);
}

}  // namespace engine::render
