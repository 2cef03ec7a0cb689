// Cached groups: a group marked `cached` is drawn into a picture the size of the surface it is
// drawn on, and later frames show that picture, one quad, while nothing below the group has
// changed. What "changed" means is a digest of every value below the group that can change
// its pixels, taken each frame: a walk over the objects, without building their vertices.
#include "engine/render/renderer_impl.hpp"

namespace engine::render {

namespace {

// The digest of a subtree's looks; `ok` is false when the subtree holds something whose
// pixels change by themselves (particles, effects, a snapshot waiting to be redrawn) or that
// its own picture cannot show exactly (blend modes other than normal, which mix with what
// lies under the group).
struct Digest {
  std::uint64_t h = 0xcbf29ce484222325ull;
  bool ok = true;
  void word(std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0x100000001b3ull;
  }
  void num(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    word(u);
  }
  void color(const Color& c) {
    num(c.r), num(c.g), num(c.b), num(c.a);
  }
  void text(const std::string& s) {
    word(s.size());
    word(std::hash<std::string_view>{}(s));
  }
  void ptr(const void* p) { word(reinterpret_cast<std::uintptr_t>(p)); }
  template <class T>
  void nums(const std::vector<T>& v) {
    word(v.size());
    for (const T& x : v) num(double(x));
  }
};

void digest_children(const Group& g, Digest& d);

void digest_node(const Node& n, Digest& d) {
  d.word(n.is_visible);
  if (!n.is_visible) return;
  d.num(n.alpha);
  if (n.alpha <= 0) return;
  d.word(std::uint64_t(n.kind()) << 1 | (n.is_group() ? 1 : 0));
  if (n.use_matrix) {
    const Affine& m = n.matrix;
    d.num(m.a), d.num(m.b), d.num(m.c), d.num(m.d), d.num(m.tx), d.num(m.ty);
  } else {
    d.num(n.x), d.num(n.y), d.num(n.x_scale), d.num(n.y_scale), d.num(n.rotation);
  }
  d.num(n.anchor_x), d.num(n.anchor_y);
  d.color(n.tint);
  if (n.blend != BlendMode::normal || !n.effect.name.empty()) d.ok = false;
  if (n.mask) {
    const MaskSetting& m = *n.mask;
    d.text(m.file);
    d.num(m.x), d.num(m.y), d.num(m.x_scale), d.num(m.y_scale), d.num(m.rotation);
  }
  const QuadPath& q = n.path;
  if (q.any()) d.num(q.x1), d.num(q.y1), d.num(q.x2), d.num(q.y2), d.num(q.x3), d.num(q.y3), d.num(q.x4), d.num(q.y4);
  switch (n.kind()) {
    case NodeKind::group:
    case NodeKind::container: digest_children(static_cast<const Group&>(n), d); break;
    case NodeKind::image: {
      auto& im = static_cast<const Image&>(n);
      d.text(im.file);
      d.num(im.width()), d.num(im.height());
      d.num(im.src_x), d.num(im.src_y), d.num(im.src_w), d.num(im.src_h);
      break;
    }
    case NodeKind::sprite: {
      auto& sp = static_cast<const Sprite&>(n);
      d.ptr(sp.sheet.get());
      d.word(std::uint64_t(sp.sheet_frame()));
      d.num(sp.width()), d.num(sp.height());
      break;
    }
    case NodeKind::rect:
    case NodeKind::circle:
    case NodeKind::polygon:
    case NodeKind::line: {
      auto& s = static_cast<const Shape&>(n);
      d.num(s.width()), d.num(s.height());
      d.color(s.fill);
      d.color(s.stroke);
      d.num(s.stroke_width);
      if (s.image_fill) {
        const ImageFill& f = *s.image_fill;
        d.text(f.file);
        d.word(f.repeat);
        d.num(f.scale_x), d.num(f.scale_y), d.num(f.x), d.num(f.y), d.num(f.rotation);
      }
      if (s.gradient) {
        d.color(s.gradient->from);
        d.color(s.gradient->to);
        d.num(s.gradient->angle);
      }
      if (n.kind() == NodeKind::rect) d.num(static_cast<const Rect&>(s).corner_radius);
      if (n.kind() == NodeKind::polygon) d.nums(static_cast<const Polygon&>(s).vertices());
      if (n.kind() == NodeKind::line) d.nums(static_cast<const Line&>(s).points);
      break;
    }
    case NodeKind::text: {
      auto& t = static_cast<const Text&>(n);
      d.text(t.text);
      d.text(t.font);
      d.num(t.font_size);
      d.color(t.color);
      d.word(std::uint64_t(t.align));
      d.num(t.wrap_width);
      break;
    }
    case NodeKind::bitmap_text: {
      auto& t = static_cast<const BitmapText&>(n);
      d.ptr(t.font.get());
      d.text(t.text);
      d.num(t.font_size);
      d.num(t.letter_spacing);
      d.word(std::uint64_t(t.align));
      d.color(t.color);
      break;
    }
    case NodeKind::mesh: {
      auto& m = static_cast<const Mesh&>(n);
      d.text(m.file);
      d.nums(m.vertices);
      d.nums(m.uvs);
      d.nums(m.indices);
      d.color(m.fill);
      break;
    }
    case NodeKind::snapshot: {
      auto& s = static_cast<const Snapshot&>(n);
      if (s.redraw_pending || s.paint_pending) d.ok = false;
      d.ptr(s.target.get());
      d.num(s.width()), d.num(s.height());
      break;
    }
    case NodeKind::node:
      if (n.is_group()) d.ok = false;  // a particle batch moves every frame
      break;
    default:
      if (n.is_group()) digest_children(static_cast<const Group&>(n), d);
      break;
  }
}

void digest_children(const Group& g, Digest& d) {
  d.word(g.anchor_children);
  d.word(g.clips());
  if (g.clips()) d.num(g.width()), d.num(g.height());
  d.word(g.num_children());
  for (auto& c : g.children()) {
    if (!d.ok) return;
    digest_node(*c, d);
  }
}

// What the renderer keeps on a cached group. A group whose look changed since the frame
// before draws plainly (a layer that moves every frame would otherwise be drawn twice each
// frame); one that kept its look for a frame is shown from its picture, drawn again first
// when it is of another look. The choice is made once a frame, so the dry pass that finds
// a frame's damage and the passes that draw it agree.
struct CachedPicture {
  std::unique_ptr<RenderTarget> target;
  std::uint64_t digest = 0;  // the look the picture shows
  bool valid = false;
  std::uint64_t last = 0;  // the look of the frame before
  bool seen = false;
  std::uint64_t frame = 0;  // the frame the choice was made in
  bool use_picture = false;
};

}  // namespace

void Renderer::Impl::draw_group(const Group& g, const Affine& t, double alpha) {
  if (g.clips()) push_clip(g, t);
  draw_children(g, t, alpha);
  if (g.clips()) pop_clip();
}

void Renderer::Impl::draw_cached(const Group& g, const Affine& t, double alpha) {
  if (rendering_cache) {  // inside another cached group's picture
    draw_group(g, t, alpha);
    return;
  }
  Digest d;
  d.num(t.a), d.num(t.b), d.num(t.c), d.num(t.d), d.num(t.tx), d.num(t.ty);
  d.num(surface.sx), d.num(surface.sy), d.num(surface.ox), d.num(surface.oy);
  d.word(std::uint64_t(surface.px_w) << 32 | std::uint32_t(surface.px_h));
  d.word(hd);
  d.word(textures.generation());
  digest_children(g, d);
  auto pic = std::static_pointer_cast<CachedPicture>(g.render_data);
  if (!pic) {
    pic = std::make_shared<CachedPicture>();
    g.render_data = pic;
  }
  if (pic->frame != frame_number) {
    pic->frame = frame_number;
    const bool steady = pic->seen && pic->last == d.h;
    pic->seen = true;
    pic->last = d.h;
    pic->use_picture = d.ok && steady;
  }
  if (!pic->use_picture) {
    draw_group(g, t, alpha);
    return;
  }
  if (!pic->target || pic->target->w != surface.px_w || pic->target->h != surface.px_h) {
    pic->target = make_target(surface.px_w, surface.px_h);
    pic->valid = false;
  }
  RenderTarget& rt = *pic->target;
  if (!pic->valid || pic->digest != d.h) {
    if (dry) {  // drawn again in the pass that follows, which must then draw the frame whole
      snapshot_pending = true;
    } else {
      flush();
      Surface saved = std::move(surface);
      std::vector<MaskState> saved_masks = std::move(masks);
      masks.clear();
      surface = Surface{};
      surface.fbo = rt.fbo;
      surface.px_w = rt.w, surface.px_h = rt.h;
      surface.sx = saved.sx, surface.sy = saved.sy, surface.ox = saved.ox, surface.oy = saved.oy;
      glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo);
      glViewport(0, 0, rt.w, rt.h);
      set_scissor(Scissor{});
      glDisable(GL_STENCIL_TEST);
      glClearColor(0, 0, 0, 0);
      glClearStencil(0);
      glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      rendering_cache = true;
      draw_group(g, t, 1.0);
      flush();
      rendering_cache = false;
      surface = std::move(saved);
      masks = std::move(saved_masks);
      glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
      glViewport(0, 0, surface.px_w, surface.px_h);
      apply_stencil();
      note_texture_write();
      pic->digest = d.h;
      pic->valid = true;
      ++frame_stats.cache_redraws;
    }
  }
  // The picture covers the surface pixel for pixel: each texel lands on its own pixel.
  const double W = surface.px_w, H = surface.px_h;
  const double px[4] = {0, 0, W, W}, py[4] = {0, H, H, 0};
  Pt cp[4];
  double uv[8];
  for (int i = 0; i < 4; ++i) {
    cp[i] = {(px[i] - surface.ox) / surface.sx, (py[i] - surface.oy) / surface.sy};
    uv[2 * i] = px[i] / W;
    uv[2 * i + 1] = py[i] / H;
  }
  std::uint8_t c[4];
  color_of(Color{}, alpha, c);
  use(rt.tex, false, BlendMode::normal, nullptr);
  piece_on_surface = true;
  quad(cp, uv, c, false);
}

}  // namespace engine::render
