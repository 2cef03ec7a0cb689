#include "engine/render/renderer.hpp"

#include "engine/render/renderer_impl.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine::render {
static log::Logger LOG{"RENDER"};

Renderer::Renderer(Window& window) : impl_(std::make_unique<Impl>(window)) {
#ifdef __GLIBC__
  // The software GL driver takes its binning memory from the heap for every frame and frees
  // it after. With the allocator's default trim threshold the freed top of the heap went back
  // to the kernel each time, and the next frame faulted every page of it in again (some
  // thousands of faults a frame with 10,000 sprites). The heap now keeps up to 64 MB free,
  // and blocks below 16 MB come from it rather than from a mapping of their own.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
  if (!window.is_open() || !impl_->init()) LOG.always("renderer not available");
}

Renderer::~Renderer() { detach(); }

bool Renderer::ok() const { return impl_->base.id != 0; }

void Renderer::attach(Runtime& rt, display::Stage& stage) {
  detach();
  impl_->rt = &rt;
  impl_->stage_id = rt.on_stage(engine::Stage::draw, [this, &rt, &stage](const FrameInfo& fi) {
    draw(stage, rt.screen(), fi.time_ms);
    impl_->window.swap();
  });
}

void Renderer::detach() {
  if (impl_->rt) impl_->rt->remove_stage(impl_->stage_id);
  impl_->rt = nullptr;
}

void Renderer::draw(const display::Group& root, const Screen& screen, double time_ms) {
  if (!ok()) return;
  impl_->draw(root, screen, time_ms);
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

const RenderStats& Renderer::batch_only(const display::Group& root, const Screen& screen) {
  if (ok()) impl_->draw(root, screen, 0, true);
  return impl_->stats;
}

display::Pixels Renderer::read_pixels() const {
  if (!ok()) return {};
  return impl_->read(0, impl_->window.drawable_width(), impl_->window.drawable_height(), true);
}

bool Renderer::save_png(const std::string& path) const { return display::save_pixels_png(read_pixels(), path); }

display::Pixels Renderer::read_snapshot(const display::Snapshot& s) const {
  auto* rt = static_cast<RenderTarget*>(s.target.get());
  if (!ok() || !rt) return {};
  return impl_->read(rt->fbo, rt->w, rt->h, false);
}

bool Renderer::save_snapshot_png(const display::Snapshot& s, const std::string& path) const {
  return display::save_pixels_png(read_snapshot(s), path);
}

display::AssetPaths& Renderer::assets() { return impl_->assets; }
void Renderer::set_clear_color(const display::Color& c) { impl_->clear = c; }
void Renderer::forget_image(const std::string& file) {
  impl_->flush();
  impl_->textures.forget(file);
}

void Renderer::clear_texture_cache() {
  impl_->flush();
  impl_->textures.clear();
}

}  // namespace engine::render
