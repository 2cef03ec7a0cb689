#pragma once
// The OpenGL 3.3 renderer of the display tree. It draws a root group into the window's
// letterboxed content area, batching draws that share texture, program and
// effect values (a draw joins an earlier batch of its state when nothing drawn since
// overlaps it); images up to half an atlas page share pages, missing ones become placeholders; containers
// clip with the scissor (or the stencil when turned), masks and fill effects are shader
// programs, snapshots are render targets.
//
//   engine::render::Renderer renderer(window);
//   renderer.attach(runtime, stage);   // draws and swaps in the runtime's draw stage
//   renderer.save_png("shot.png");     // the last frame drawn
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/screen.hpp"
#include "engine/core/window.hpp"
#include "engine/display/assets.hpp"
#include "engine/display/containers.hpp"
#include "engine/fwd.hpp"

namespace engine::render {

struct RenderStats {
  int draw_calls = 0;  // glDraw* calls of the last frame
  int objects = 0;     // display objects drawn
  int vertices = 0;
  // Window pixels inside the drawn pieces' bounds: the software GL's setup and binning on the
  // drawing thread grow with it.
  long covered_px = 0;
  int cache_redraws = 0;  // cached groups drawn again into their pictures
  int image_reads = 0;    // image files read by the drawing thread itself
  int text_rasters = 0;   // texts rasterised (drawn or readied ahead)
  // Cached groups drawn plainly: their look changed since the frame before, or they hold
  // what a picture cannot show (a layer that does so every frame gains nothing by its cache).
  int cache_plain = 0;
};

// A subtree's look as a cached group weighs it: a digest of every value below and at `n`
// that can change its pixels, whether a picture can show it at all (false under particles,
// effects that run with the clock, a snapshot waiting to be drawn) and whether it blends
// (a picture shows that only over a surface holding nothing but pictures). Two frames of the
// same digest draw the same pixels; comparing the children's looks from frame to frame finds
// what keeps a cached layer from its picture.
struct Look {
  std::uint64_t digest = 0;
  bool cacheable = true;
  bool blends = false;
};
Look look_of(const display::Node& n);

class Renderer {
 public:
  // Uses the window's GL context, which must be current.
  explicit Renderer(Window& window);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  bool ok() const;

  // Registers a draw of the stage (then a buffer swap) in the runtime's draw stage, with the
  // runtime's screen and game time.
  void attach(Runtime& rt, display::Stage& stage);
  void detach();
  // Off: the draw stage draws nothing, and the host draws (with draw) only the frames it shows
  // or saves; a headless run steps its clock through the rest. On by default.
  void set_every_frame(bool on) { every_frame_ = on; }
  // On: the draw stage draws and swaps only a frame that differs from the one last shown (or
  // after the window was uncovered or resized); an idle picture costs no drawing. Off by default.
  void set_only_changed(bool on) { only_changed_ = on; }
  // The picture a draw stage that draws only changed frames showed last, top row first;
  // empty before its first frame.
  display::Pixels shown_pixels() const;
  // Frames the draw stage drew, and those it left out as unchanged.
  std::uint64_t frames_drawn() const { return frames_drawn_; }
  std::uint64_t frames_unchanged() const { return frames_unchanged_; }

  // Draws a frame: clears the window, draws the tree in content coordinates. time_ms feeds
  // the effects' running time.
  void draw(const display::Group& root, const Screen& screen, double time_ms = 0);
  const RenderStats& stats() const;
  // Walks the tree and builds the frame's batches without drawing them (snapshots are not
  // redrawn): the traversal and batching cost alone, for measurements.
  const RenderStats& batch_only(const display::Group& root, const Screen& screen);

  // The last frame drawn (before the swap), top row first, straight alpha.
  display::Pixels read_pixels() const;
  bool save_png(const std::string& path) const;
  // A snapshot's pixels at its render target's resolution; empty before its first draw.
  display::Pixels read_snapshot(const display::Snapshot& s) const;
  bool save_snapshot_png(const display::Snapshot& s, const std::string& path) const;
  // Carries out the snapshot's pending redraw and paint now, outside a frame, and reads it.
  display::Pixels capture(display::Snapshot& s);

  display::AssetPaths& assets();
  void set_clear_color(const display::Color& c);
  // Frees textures of images no longer drawn (all image textures are rebuilt on demand).
  void clear_texture_cache();
  // The image textures' bytes on the GPU.
  std::size_t texture_bytes() const;
  // Keeps the image textures within `budget` bytes: over it the cache is let go whole and
  // every image read again at its next draw. Called as a place is left, so what only that
  // place drew goes with it. True when it let go.
  bool trim_texture_cache(std::size_t budget);
  // Called as the game moves to another place: lets go of the atlas pages and textures that
  // nothing was drawn from since the call before (see TextureCache::let_go_unused). The bytes
  // let go.
  std::size_t let_go_unused_textures();
  // Called as a place closes (no longer drawn as itself, or an overlay hidden): once the
  // next frame is drawn, the atlas pages it drew nothing from go, with the images on them (see
  // TextureCache::place_closed), and `then` is told the bytes let go.
  void let_go_after_next_frame(std::function<void(std::size_t)> then = nullptr);
  // The atlas pages the image textures are packed into.
  std::size_t atlas_pages() const;
  // Reads an image file again on its next use (a picture the game has just rewritten).
  void forget_image(const std::string& file);

 private:
  struct Impl;
  // Lets go of what the frame just drawn did not draw from, when a place closed before it.
  void after_frame();
  std::unique_ptr<Impl> impl_;
  std::function<void(std::size_t)> after_closed_;
  bool closed_ = false;  // a place closed: what the next frame drawn leaves goes
  bool every_frame_ = true;
  bool only_changed_ = false;
  std::uint64_t frames_drawn_ = 0, frames_unchanged_ = 0;
};

}  // namespace engine::render
