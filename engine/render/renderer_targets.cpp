// Surfaces and clipping (scissor and stencil), masks, snapshot render targets and reading
// pixels back.
#include "engine/render/renderer_impl.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {
static log::Logger LOG{"RENDER"};

void Renderer::Impl::set_scissor(const Scissor& want) {
  if (dry) return;
  Scissor s = want;
  if (damage.on && frame_fbo && on_window()) {  // drawing again only what changed
    if (!s.on) {
      s = damage;
    } else {
      const int x0 = std::max(s.x, damage.x), y0 = std::max(s.y, damage.y);
      const int x1 = std::min(s.x + s.w, damage.x + damage.w), y1 = std::min(s.y + s.h, damage.y + damage.h);
      s = {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
  }
  if (gl_scissor_known && gl_scissor == s) return;
  gl_time::Span gl;
  if (s.on) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(s.x, s.y, s.w, s.h);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  gl_scissor = s;
  gl_scissor_known = true;
}

const Surface::Clip* Renderer::Impl::scissor_clip() const {
  for (auto it = surface.clips.rbegin(); it != surface.clips.rend(); ++it)
    if (it->scissor) return &*it;
  return nullptr;
}

namespace {
Vertex between(const Vertex& a, const Vertex& b, float t) {
  auto mix = [t](float p, float q) { return p + (q - p) * t; };
  // An even colour (the usual quad) stays as it is, without the rounding call.
  auto mix8 = [t](std::uint8_t p, std::uint8_t q) {
    return p == q ? p : std::uint8_t(std::lround(p + (float(q) - float(p)) * t));
  };
  Vertex o = a;
  o.x = mix(a.x, b.x), o.y = mix(a.y, b.y);
  o.u = mix(a.u, b.u), o.v = mix(a.v, b.v), o.q = mix(a.q, b.q);
  o.r = mix8(a.r, b.r), o.g = mix8(a.g, b.g), o.b = mix8(a.b, b.b), o.a = mix8(a.a, b.a);
  for (int i = 0; i < 4; ++i) o.m[i] = mix(a.m[i], b.m[i]);
  return o;
}
}  // namespace

void Surface::Clip::place(const Surface& s) {
  float x0 = float((x - s.ox) / s.sx), x1 = float((x + std::max(0, w) - s.ox) / s.sx);
  float y0 = float((y - s.oy) / s.sy), y1 = float((y + std::max(0, h) - s.oy) / s.sy);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
}

// Everything a vertex carries is linear across the window (u, v are stored times q), so a
// cut point takes the values in proportion.
bool Renderer::Impl::clip_piece(const Surface::Clip& c) {
  const float x0 = c.box[0], y0 = c.box[1], x1 = c.box[2], y1 = c.box[3];
  float bx0 = 1e30f, bx1 = -1e30f, by0 = 1e30f, by1 = -1e30f;
  for (std::size_t i = piece_vert; i < verts.size(); ++i) {
    bx0 = std::min(bx0, verts[i].x), bx1 = std::max(bx1, verts[i].x);
    by0 = std::min(by0, verts[i].y), by1 = std::max(by1, verts[i].y);
  }
  if (bx0 >= x0 && bx1 <= x1 && by0 >= y0 && by1 <= y1) return true;
  if (bx1 <= x0 || bx0 >= x1 || by1 <= y0 || by0 >= y1) return false;
  clip_src.assign(verts.begin() + std::ptrdiff_t(piece_vert), verts.end());
  verts.resize(piece_vert);
  clip_idx.clear();
  // Each triangle against the four edges in turn.
  Vertex poly[16], next[16];
  const float edge[4] = {x0, x1, y0, y1};
  for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
    int n = 3;
    for (int j = 0; j < 3; ++j) poly[j] = clip_src[idx[k + std::size_t(j)] - piece_vert];
    for (int e = 0; e < 4 && n > 0; ++e) {
      auto inside = [&](const Vertex& p) {
        const float v = e < 2 ? p.x : p.y;
        return (e % 2 == 0) ? v >= edge[e] : v <= edge[e];
      };
      // Wholly inside this edge: the pass below would give the same polygon back.
      bool all_in = true;
      for (int j = 0; j < n && all_in; ++j) all_in = inside(poly[j]);
      if (all_in) continue;
      int m = 0;
      for (int j = 0; j < n; ++j) {
        const Vertex &a = poly[j], &b = poly[(j + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) next[m++] = a;
        if (ia != ib) {
          const float va = e < 2 ? a.x : a.y, vb = e < 2 ? b.x : b.y;
          next[m++] = between(a, b, (edge[e] - va) / (vb - va));
        }
      }
      n = m;
      std::copy_n(next, n, poly);
    }
    if (n < 3) continue;
    const auto b = std::uint32_t(verts.size());
    verts.insert(verts.end(), poly, poly + n);
    for (int j = 1; j + 1 < n; ++j) clip_idx.insert(clip_idx.end(), {b, b + std::uint32_t(j), b + std::uint32_t(j + 1)});
  }
  idx.swap(clip_idx);
  return !idx.empty();
}

void Renderer::Impl::apply_stencil() {
  if (dry) return;
  gl_time::Span gl;
  if (surface.stencil_depth > 0) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, surface.stencil_depth, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
}

void Renderer::Impl::stencil_draw(const std::vector<Vertex>& tris, bool increment) {
  flush();
  if (dry) {
    if (recording && !tris.empty()) {
      piece_hash = 0x84222325cbf29ce4ull;
      hash_bytes(tris.data(), tris.size() * sizeof(Vertex));
      hash_bytes(&increment, sizeof increment);
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      for (const auto& v : tris) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
      record_piece(x0, y0, x1, y1);
    }
    return;
  }
  gl_time::Span gl;
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, surface.stencil_depth, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, increment ? GL_INCR : GL_DECR);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  use(textures.white().tex, false, BlendMode::normal, nullptr);
  verts = tris;
  for (std::uint32_t i = 0; i < tris.size(); ++i) idx.push_back(i);
  flush();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Renderer::Impl::push_rect_clip(double x0, double y0, double x1, double y1) {
  commit();  // the piece being added lies outside the clip
  Surface::Clip clip{true, 0, 0, 0, 0, {}};
  double px0 = std::min(x0, x1) * surface.sx + surface.ox, px1 = std::max(x0, x1) * surface.sx + surface.ox;
  double py0 = y0 * surface.sy + surface.oy, py1 = y1 * surface.sy + surface.oy;
  if (py0 > py1) std::swap(py0, py1);
  // A pixel lies in the clip when its centre does, as the rasterizer fills a shape: from the
  // lower edge (included) to the upper one (left out). Two clips that meet half way across a
  // row (the view and the band beside it) then give the row to the side whose shapes fill it,
  // and a sliver of float error at that edge changes nothing.
  auto row = [](double p) { return int(std::ceil(p - 0.5 - 1e-6)); };
  clip.x = row(px0);
  clip.y = row(py0);
  clip.w = row(px1) - clip.x;
  clip.h = row(py1) - clip.y;
  // Intersect with the enclosing scissor.
  for (auto it = surface.clips.rbegin(); it != surface.clips.rend(); ++it)
    if (it->scissor) {
      int nx0 = std::max(clip.x, it->x), ny0 = std::max(clip.y, it->y);
      int nx1 = std::min(clip.x + clip.w, it->x + it->w), ny1 = std::min(clip.y + clip.h, it->y + it->h);
      clip = {true, nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0), {}};
      break;
    }
  clip.place(surface);
  surface.clips.push_back(clip);
}

void Renderer::Impl::push_clip(const Node& n, const Affine& t) {
  const double w = n.width(), h = n.height();
  const double x0 = -n.anchor_x * w, y0 = -n.anchor_y * h;
  const bool axis = std::abs(t.b) < 1e-9 && std::abs(t.c) < 1e-9;
  if (axis) {
    double ax, ay, bx, by;
    t.apply(x0, y0, ax, ay);
    t.apply(x0 + w, y0 + h, bx, by);
    push_rect_clip(ax, ay, bx, by);
  } else {
    Surface::Clip clip{false, 0, 0, 0, 0, {}};
    flush();
    std::uint8_t c[4] = {255, 255, 255, 255};
    Pt p[4] = {{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}};
    auto v = [&](const Pt& q) {
      double cx, cy;
      t.apply(q.x, q.y, cx, cy);
      return Vertex(float(cx), float(cy), 0, 0, 1, c);
    };
    clip.stencil = {v(p[0]), v(p[1]), v(p[2]), v(p[0]), v(p[2]), v(p[3])};
    TexRef white = textures.white();
    for (auto& q : clip.stencil) q.u = white.u0, q.v = white.v0;
    stencil_draw(clip.stencil, true);
    ++surface.stencil_depth;
    surface.clips.push_back(std::move(clip));
    apply_stencil();
  }
}

void Renderer::Impl::pop_clip() {
  commit();  // the piece being added belongs inside the clip
  Surface::Clip clip = std::move(surface.clips.back());
  surface.clips.pop_back();
  if (!clip.scissor) {
    stencil_draw(clip.stencil, false);
    --surface.stencil_depth;
    apply_stencil();
  }
}

TexRef Renderer::Impl::mask_picture(const std::string& file) {
  // A handful of mask pictures at most are in use at once.
  constexpr std::size_t kKept = 16;
  const unsigned generation = textures.generation();
  for (const MaskPicture& p : mask_pictures)
    if (p.generation == generation && p.file == file) return p.tex;
  const TexRef tex = textures.image(file, 0, 0, 1, false, false);
  std::erase_if(mask_pictures, [&](const MaskPicture& p) { return p.generation != generation || p.file == file; });
  if (mask_pictures.size() >= kKept) mask_pictures.erase(mask_pictures.begin());
  mask_pictures.push_back({file, generation, tex});
  return tex;
}

bool Renderer::Impl::push_mask(const Node& n, const Affine& t) {
  const MaskSetting& m = *n.mask;
  // On an atlas page like any image: masked objects then batch with each other and with
  // the page's images whatever their masks, since every mask is sampled from one texture.
  const TexRef tex = mask_picture(m.file);
  if (tex.placeholder) {
    if (reported.insert("mask:" + m.file).second) LOG("mask " + m.file + " is not an image: ignored");
    return false;
  }
  // content -> mask image pixels -> 0..1
  Affine place = t * Affine::make(m.x, m.y, m.rotation, m.x_scale, m.y_scale);
  Affine inv = place.inverse();
  Affine to_uv = Affine{1.0 / tex.w, 0, 0, 1.0 / tex.h, 0.5, 0.5} * inv;
  MaskState s;
  MaskState::Layer& l = s.layer[0];
  l.tex = tex.tex;
  l.a[0] = float(to_uv.a), l.a[1] = float(to_uv.c), l.a[2] = float(to_uv.tx);
  l.b[0] = float(to_uv.b), l.b[1] = float(to_uv.d), l.b[2] = float(to_uv.ty);
  l.rect[0] = tex.u0, l.rect[1] = tex.v0, l.rect[2] = tex.u1, l.rect[3] = tex.v1;
  s.count = 1;
  if (!masks.empty()) {
    // Two levels are applied; a third mask outside them is dropped.
    if (masks.back().count > 1 && reported.insert("mask-depth").second) LOG("more than two nested masks: the outermost ones are ignored");
    s.layer[1] = masks.back().layer[0];
    s.count = 2;
  }
  masks.push_back(s);
  return true;
}

std::unique_ptr<RenderTarget> Renderer::Impl::make_target(int pw, int ph, bool share_depth) {
  auto made = std::make_unique<RenderTarget>();
  made->alive = alive;
  made->w = pw;
  made->h = ph;
  gl_time::Span gl;
  glGenTextures(1, &made->tex);
  glBindTexture(GL_TEXTURE_2D, made->tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  note_texture_write();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLuint depth = 0;
  if (share_depth) {
    auto shared = picture_depth.lock();
    if (!shared || shared->w != pw || shared->h != ph) {
      shared = std::make_shared<SharedDepth>();
      shared->alive = alive;
      shared->w = pw, shared->h = ph;
      glGenRenderbuffers(1, &shared->rb);
      glBindRenderbuffer(GL_RENDERBUFFER, shared->rb);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pw, ph);
      picture_depth = shared;
    }
    made->shared_depth = shared;
    depth = shared->rb;
  } else {
    glGenRenderbuffers(1, &made->rb);
    glBindRenderbuffer(GL_RENDERBUFFER, made->rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pw, ph);
    depth = made->rb;
  }
  glGenFramebuffers(1, &made->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, made->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made->tex, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) LOG.always("render target incomplete");
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
  return made;
}

RenderTarget* Renderer::Impl::target_for(Snapshot& s) {
  int pw = std::clamp(int(std::lround(std::min(s.width() * pixel_scale, 4096.0))), 1, 4096);
  int ph = std::clamp(int(std::lround(std::min(s.height() * pixel_scale, 4096.0))), 1, 4096);
  auto* rt = static_cast<RenderTarget*>(s.target.get());
  if (rt && rt->w == pw && rt->h == ph) return rt;
  std::shared_ptr<RenderTarget> made = make_target(pw, ph);
  if (rt && rt->painted_over) {
    // Drawing it again from its objects would lose what was painted and let go of (a
    // drawing's older strokes): the old pixels are scaled into the new target instead.
    set_scissor(Scissor{});
    {
      gl_time::Span gl;
      glBindFramebuffer(GL_READ_FRAMEBUFFER, rt->fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, made->fbo);
      glBlitFramebuffer(0, 0, rt->w, rt->h, 0, 0, pw, ph, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    }
    std::copy_n(rt->vis, 4, made->vis);
    made->painted_over = true;
    made->drawn = rt->drawn + 1;
    s.target = made;
    return made.get();
  }
  s.target = made;
  s.redraw_pending = true;
  return made.get();
}

void Renderer::Impl::render_snapshot(Snapshot& s) {
  RenderTarget* rt = target_for(s);
  if (!s.redraw_pending && !s.paint_pending) return;
  if (dry) {  // its picture changes in the next frame drawn
    snapshot_pending = true;
    return;
  }
  // A snapshot inside its own group shows its old picture there.
  if (std::find(rendering.begin(), rendering.end(), &s) != rendering.end()) return;
  rendering.push_back(&s);
  flush();
  Surface saved = std::move(surface);
  std::vector<MaskState> saved_masks = std::move(masks);
  masks.clear();
  surface = Surface{};
  surface.fbo = rt->fbo;
  surface.px_w = rt->w;
  surface.px_h = rt->h;
  // Snapshot coordinates have their origin at the centre; its top row is texture row 0.
  surface.sx = double(rt->w) / s.width();
  surface.sy = double(rt->h) / s.height();
  surface.ox = rt->w / 2.0;
  surface.oy = rt->h / 2.0;
  {
    gl_time::Span gl;
    glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
    glViewport(0, 0, rt->w, rt->h);
    set_scissor(Scissor{});
    glDisable(GL_STENCIL_TEST);
  }
  // What is drawn in it is tracked (inside a cached group's picture, apart from that
  // picture's own), so that the snapshot's quad covers only the part that is not clear.
  const bool tracking = std::exchange(track_drawn, true);
  const Box tracked = drawn_box;
  drawn_box = {1e30f, 1e30f, -1e30f, -1e30f};
  bool whole = false;
  if (s.redraw_pending) {
    {
      gl_time::Span gl;
      glClearColor(s.clear_color.r * s.clear_color.a, s.clear_color.g * s.clear_color.a,
                   s.clear_color.b * s.clear_color.a, s.clear_color.a);
      glClearStencil(0);
      glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    whole = s.clear_color.a > 0;
    rt->painted_over = false;
    draw_children(*s.group, Affine{}, 1.0);
    flush();
  } else {
    // Painted over what it holds: the part drawn before stays.
    const float* v = rt->vis;
    whole = v[0] <= 0 && v[1] <= 0 && v[2] >= 1 && v[3] >= 1;
    if (v[0] < v[2] && v[1] < v[3] && !whole)
      drawn_box = {float((v[0] * rt->w - surface.ox) / surface.sx), float((v[1] * rt->h - surface.oy) / surface.sy),
                   float((v[2] * rt->w - surface.ox) / surface.sx), float((v[3] * rt->h - surface.oy) / surface.sy)};
  }
  if (s.paint_pending) {
    draw_children(*s.canvas, Affine{}, 1.0);
    flush();
    auto painted = s.canvas->children();
    s.canvas->remove_all();
    if (s.canvas_mode == Snapshot::CanvasMode::append)
      for (auto& c : painted) s.group->insert(c);
    else if (!painted.empty())
      rt->painted_over = true;
  }
  const float was[4] = {rt->vis[0], rt->vis[1], rt->vis[2], rt->vis[3]};
  if (whole) {
    std::fill_n(rt->vis, 2, 0.f), std::fill_n(rt->vis + 2, 2, 1.f);
  } else if (drawn_box.x0 > drawn_box.x1 || drawn_box.y0 > drawn_box.y1) {
    std::fill_n(rt->vis, 4, 0.5f);  // nothing drawn: an empty part in the middle
  } else {
    // In texels, a texel more each way for linear filtering and smoothed edges.
    const double x0 = std::floor(drawn_box.x0 * surface.sx + surface.ox) - 1, x1 = std::ceil(drawn_box.x1 * surface.sx + surface.ox) + 1;
    const double y0 = std::floor(drawn_box.y0 * surface.sy + surface.oy) - 1, y1 = std::ceil(drawn_box.y1 * surface.sy + surface.oy) + 1;
    rt->vis[0] = float(std::clamp(x0 / rt->w, 0.0, 1.0)), rt->vis[2] = float(std::clamp(x1 / rt->w, 0.0, 1.0));
    rt->vis[1] = float(std::clamp(y0 / rt->h, 0.0, 1.0)), rt->vis[3] = float(std::clamp(y1 / rt->h, 0.0, 1.0));
  }
  if (!std::equal(was, was + 4, rt->vis)) snapshot_part_moved = true;
  track_drawn = tracking;
  drawn_box = tracked;
  s.redraw_pending = s.paint_pending = false;
  ++rt->drawn;
  rendering.pop_back();
  surface = std::move(saved);
  masks = std::move(saved_masks);
  gl_time::Span gl;
  glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
  glViewport(0, 0, surface.px_w, surface.px_h);
  apply_stencil();
}

void Renderer::Impl::capture(Snapshot& s) {
  dry = false;
  surface = Surface{};
  surface.fbo = 0;
  surface.px_w = std::max(1, window.drawable_width());
  surface.px_h = std::max(1, window.drawable_height());
  masks.clear();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_scissor_known = false;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  open_batches = 0;
  piece_open = false;
  render_snapshot(s);
  flush();
}

Pixels Renderer::Impl::read(GLuint fbo, int w, int h, bool flip) const {
  Pixels p;
  if (w <= 0 || h <= 0) return p;
  p.w = w;
  p.h = h;
  p.rgba.resize(std::size_t(w) * h * 4);
  std::vector<std::uint8_t> raw(p.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  if (fbo == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = raw.data() + std::size_t(flip ? h - 1 - y : y) * w * 4;
    std::uint8_t* dst = p.rgba.data() + std::size_t(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      unsigned a = src[4 * x + 3];
      for (int k = 0; k < 3; ++k) {
        unsigned c = src[4 * x + k];
        dst[4 * x + k] = std::uint8_t(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
      }
      dst[4 * x + 3] = std::uint8_t(a);
    }
  }
  return p;
}

}  // namespace engine::render
