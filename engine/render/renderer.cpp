/*
 * Puts the public renderer over Impl, which holds the GL state, the batches and the textures, and
 * ties it to a runtime. Once attached, the runtime's draw stage draws a frame, swaps the window
 * and counts it; snapshot reads and image preloading reach the same Impl through callbacks that
 * hold this object. Textures are let go between frames, after queued batches are flushed. Without
 * a working GL setup, drawing does nothing and pixel reads come back empty.
 */
#include "engine/render/renderer.hpp"

#include <utility>

#include "engine/render/renderer_impl.hpp"

#include "engine/core/real_time_work.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/capture.hpp"
#include "engine/display/preload.hpp"

namespace engine::render {
static log::Logger LOG{"RENDER"};

// A failure is logged, not thrown: the object stays usable and ok() answers false. A closed window
// skips init altogether.
Renderer::Renderer(Window& window) : impl_(std::make_unique<Impl>(window)) {
  if (!window.is_open() || !impl_->init()) LOG.always("renderer not available");
}

// The callbacks given to the runtime capture this, so they must be gone before impl_ is.
Renderer::~Renderer() { detach(); }

bool Renderer::ok() const { return impl_->base.id != 0; }

void Renderer::attach(Runtime& rt, display::Stage& stage) {
  detach();
  impl_->rt = &rt;
  impl_->stage_id = rt.on_stage(engine::Stage::draw, [this, &rt, &stage](const FrameInfo& fi) {
    if (!every_frame_) return;
    if (only_changed_ && ok()) {
      // A false return means no piece differed: the swap is skipped, and so is after_frame, which
      // leaves a pending let-go waiting for a frame that is really drawn.
      if (!impl_->draw_changed(stage, rt.screen(), fi.time_ms, impl_->window.take_uncovered())) {
        ++frames_unchanged_;
        return;
      }
      after_frame();
    } else {
      // This path draws straight into the window, so the kept picture no longer matches the
      // screen; clearing the flag makes the next draw_changed redraw everything.
      impl_->shown_valid = false;
      draw(stage, rt.screen(), fi.time_ms);
    }
    {
      gl_time::Span gl;
      impl_->window.swap();
    }
    ++frames_drawn_;
  });
  rt.single<display::SnapshotReader>().read = [this](display::Snapshot& s) { return capture(s); };
  // Worked out at each call, so files read after a change of scale follow the new one.
  auto hd = [&rt] { return rt.screen().scale() >= 1.75; };  // the size the drawing picks
  rt.single<display::ImagePreloader>().read_ahead = [this, hd](const std::vector<std::string>& files) {
    if (!ok()) return;
    for (const auto& f : files) impl_->textures.read_ahead(f, hd());
  };
  rt.single<display::ImagePreloader>().read_together = [this, hd](const std::vector<std::string>& files) {
    if (ok()) impl_->textures.read_together(files, hd());
  };
  impl_->work_id = rt.single<RealTimeWork>().add([this] { return impl_->textures.reading_ahead(); });
  impl_->textures.set_refused_hook(
      [&rt](const std::string& path) { rt.bus().post("picture_refused", Json{{"path", path}}); });
}

void Renderer::detach() {
  // rt is set only while attached, which makes a second detach, or one before any attach, do
  // nothing.
  if (impl_->rt) {
    impl_->rt->remove_stage(impl_->stage_id);
    impl_->rt->single<display::SnapshotReader>().read = nullptr;
    impl_->rt->single<display::ImagePreloader>().read_ahead = nullptr;
    impl_->rt->single<display::ImagePreloader>().read_together = nullptr;
    impl_->rt->single<RealTimeWork>().remove(impl_->work_id);
    impl_->textures.set_refused_hook(nullptr);
  }
  impl_->rt = nullptr;
}

void Renderer::draw(const display::Group& root, const Screen& screen, double time_ms) {
  if (!ok()) return;
  impl_->draw(root, screen, time_ms);
  after_frame();
}

// A second call before the next frame replaces the first callback, which then never runs.
void Renderer::let_go_after_next_frame(std::function<void(std::size_t)> then) {
  if (!ok()) return;
  impl_->textures.place_closed();
  closed_ = true;
  after_closed_ = std::move(then);
}

void Renderer::after_frame() {
  // The flag and the callback are both taken out before the callback runs, so it may ask for
  // another let-go without that being wiped.
  if (!std::exchange(closed_, false)) return;
  impl_->flush();
  const std::size_t freed = impl_->textures.let_go_unsampled();
  if (auto then = std::exchange(after_closed_, nullptr)) then(freed);
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

// Runs at time 0 and overwrites the last frame's stats; draw_calls then counts the batches that
// would have been drawn.
const RenderStats& Renderer::batch_only(const display::Group& root, const Screen& screen) {
  if (ok()) impl_->draw(root, screen, 0, true);
  return impl_->stats;
}

display::Pixels Renderer::read_pixels() const {
  if (!ok()) return {};
  return impl_->read(0, impl_->window.drawable_width(), impl_->window.drawable_height(), true);
}

// Reads the offscreen target that draw_changed keeps, so it still works after the swap.
display::Pixels Renderer::shown_pixels() const {
  const auto& t = impl_->frame_target;
  if (!ok() || !t || !impl_->shown_valid) return {};
  return impl_->read(t->fbo, t->w, t->h, true);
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

display::Pixels Renderer::capture(display::Snapshot& s) {
  if (!ok()) return {};
  impl_->capture(s);
  return read_snapshot(s);
}

display::AssetPaths& Renderer::assets() { return impl_->assets; }
void Renderer::set_clear_color(const display::Color& c) { impl_->clear = c; }
void Renderer::forget_image(const std::string& file) {
  // Queued batches name textures by id, so they are drawn before the texture can go.
  impl_->flush();
  impl_->textures.forget(file);
}

void Renderer::clear_texture_cache() {
  impl_->flush();
  impl_->textures.clear();
}

std::size_t Renderer::texture_bytes() const { return impl_->textures.bytes(); }

std::size_t Renderer::let_go_unused_textures() { return impl_->textures.let_go_unused(); }
std::size_t Renderer::atlas_pages() const { return impl_->textures.atlas_pages(); }

bool Renderer::trim_texture_cache(std::size_t budget) {
  const std::size_t held = impl_->textures.bytes();
  if (held <= budget) return false;
  // The shift rounds down to whole MB: 64.5 MB held against a budget of 64 is logged as 64 over
  // 64.
  LOG("image textures hold " + std::to_string(held >> 20) + " MB, over their " + std::to_string(budget >> 20) +
      " MB: let go, to be read again as they are drawn");
  clear_texture_cache();
  return true;
}

}  // namespace engine::render
