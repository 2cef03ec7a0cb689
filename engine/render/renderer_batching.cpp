// Batching and the traversal: display objects become quads and triangles in one vertex
// buffer, drawn in as few calls as the texture, program and masks allow (every blend mode
// shares one blend function).
#include "engine/render/renderer_impl.hpp"

#include "engine/display/downloaded.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace engine::render {
static log::Logger LOG{"RENDER"};

// Each program writes its colour and a second output, the factor of the destination, by
// the vertex's blend mode (normal, add, multiply, screen, erase): one blend function for all.
void set_blend_function() { glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC1_COLOR, GL_ONE, GL_ONE_MINUS_SRC1_ALPHA); }

bool Renderer::Impl::fits(const BatchState& b, const BatchState& p) {
  if (!(b.scissor == p.scissor)) return false;
  if (b.prog != p.prog) return false;
  if (p.prog && !(b.effect == p.effect)) return false;
  for (int i = 0; i < 2; ++i)
    if (b.mask_tex[i] && p.mask_tex[i] && b.mask_tex[i] != p.mask_tex[i]) return false;
  // Text on the text page samples a unit of its own, so it joins a batch of any texture; a
  // batch of such text alone takes the first texture that comes.
  if (p.text_tex) return !b.text_tex || b.text_tex == p.text_tex;
  if (!b.tex && b.text_tex) return true;
  return b.tex == p.tex && b.repeat == p.repeat;
}

bool Renderer::Impl::Batch::overlaps(const Box& b) const {
  auto meet = [](const Box& p, const Box& q) {
    // A unit of margin: pieces that only touch are kept in order too.
    return p.x0 < q.x1 + 1 && q.x0 < p.x1 + 1 && p.y0 < q.y1 + 1 && q.y0 < p.y1 + 1;
  };
  if (!meet(bounds, b)) return false;
  for (auto& q : boxes)
    if (meet(q, b)) return true;
  return false;
}

void Renderer::Impl::commit() {
  if (!piece_open) return;
  piece_open = false;
  if (idx.empty()) return;
  if (const Surface::Clip* c = scissor_clip()) {
    if (piece.prog) {
      piece.scissor = {true, c->x, c->y, std::max(0, c->w), std::max(0, c->h)};
    } else if (!piece_boxed || !(piece_box.x0 >= c->box[0] && piece_box.x1 <= c->box[2] && piece_box.y0 >= c->box[1] &&
                                 piece_box.y1 <= c->box[3])) {
      // A boxed quad wholly inside the clip (the usual case: the view's own clip around
      // everything) is kept as it is, the same test clip_piece makes of its vertices.
      piece_boxed = false;  // cut: its vertices say where it lies now
      if (!clip_piece(*c)) {
        verts.resize(piece_vert);
        idx.clear();
        return;
      }
    }
  }
  Box box{1e30f, 1e30f, -1e30f, -1e30f};
  if (piece.prog && piece.prog->moves_vertices) {
    box = {-1e30f, -1e30f, 1e30f, 1e30f};  // a vertex kernel may move it anywhere
  } else if (piece_boxed) {
    box = piece_box;  // one quad known to meet the surface
  } else {
    for (std::size_t i = piece_vert; i < verts.size(); ++i) {
      box.x0 = std::min(box.x0, verts[i].x), box.x1 = std::max(box.x1, verts[i].x);
      box.y0 = std::min(box.y0, verts[i].y), box.y1 = std::max(box.y1, verts[i].y);
    }
    // Wholly outside the surface (a shape, a mesh, a line of glyphs): nothing to draw.
    const Pt corners[4] = {{box.x0, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}, {box.x1, box.y0}};
    if (!piece_on_surface && outside_surface(corners)) {
      verts.resize(piece_vert);
      idx.clear();
      return;
    }
  }
  if (damage.on && frame_fbo && on_window() && !piece.prog) {
    // Drawing again only a damaged rectangle: a piece wholly outside it is left out, so the
    // driver neither transforms nor bins it.
    const double ax = box.x0 * surface.sx + surface.ox, bx = box.x1 * surface.sx + surface.ox;
    const double ay = box.y0 * surface.sy + surface.oy, by = box.y1 * surface.sy + surface.oy;
    if (std::max(ax, bx) + 2 < damage.x || std::min(ax, bx) - 2 > damage.x + damage.w ||
        std::max(ay, by) + 2 < damage.y || std::min(ay, by) - 2 > damage.y + damage.h) {
      verts.resize(piece_vert);
      idx.clear();
      return;
    }
  }
  if (recording) {
    piece_hash = 0xcbf29ce484222325ull;
    hash_bytes(verts.data() + piece_vert, (verts.size() - piece_vert) * sizeof(Vertex));
    std::uint64_t tri = idx.size();
    for (auto i : idx) tri = tri * 31 + (i - piece_vert);
    const double running = piece.prog && piece.prog->time_dependent ? time_s : 0.0;
    const std::uintptr_t prog = reinterpret_cast<std::uintptr_t>(piece.prog);
    const int sc[5] = {piece.scissor.on, piece.scissor.x, piece.scissor.y, piece.scissor.w, piece.scissor.h};
    const unsigned state[8] = {piece.tex, piece.repeat, piece.text_tex, unsigned(piece.blend), piece.mask_tex[0],
                               piece.mask_tex[1], piece.masked, piece.full};
    hash_bytes(&tri, sizeof tri);
    hash_bytes(sc, sizeof sc);
    hash_bytes(state, sizeof state);
    hash_bytes(&prog, sizeof prog);
    hash_bytes(&running, sizeof running);
    if (piece.prog) {
      hash_bytes(piece.effect.vals, sizeof piece.effect.vals);
      hash_bytes(piece.effect.texel, sizeof piece.effect.texel);
    }
    record_piece(box.x0, box.y0, box.x1, box.y1);
  }
  if (!piece.prog && !dry && on_window()) {
    // The part of the window the piece's bounds cover (the driver skips what lies outside).
    const double ax = box.x0 * surface.sx + surface.ox, bx = box.x1 * surface.sx + surface.ox;
    const double ay = box.y0 * surface.sy + surface.oy, by = box.y1 * surface.sy + surface.oy;
    const double w = std::min(std::max(ax, bx), double(surface.px_w)) - std::max(std::min(ax, bx), 0.0);
    const double h = std::min(std::max(ay, by), double(surface.px_h)) - std::max(std::min(ay, by), 0.0);
    if (w > 0 && h > 0) frame_stats.covered_px += long(w * h);
  }
  if (track_drawn)
    drawn_box = {std::min(drawn_box.x0, box.x0), std::min(drawn_box.y0, box.y0), std::max(drawn_box.x1, box.x1),
                 std::max(drawn_box.y1, box.y1)};
  // The latest open batch of the same state takes the piece, unless a batch drawn after
  // that one covers part of it (then the order matters and a new batch starts).
  std::size_t target = open_batches;
  for (std::size_t j = open_batches, looked = 0; j-- > 0 && looked < max_look_back; ++looked) {
    if (fits(batches[j].s, piece)) {
      target = j;
      break;
    }
    if (batches[j].overlaps(box)) break;
  }
  if (target == open_batches) {
    if (batches.size() <= open_batches) batches.emplace_back();
    Batch& nb = batches[open_batches++];
    nb.s = piece;
    nb.idx.clear();
    nb.boxes.clear();
    nb.bounds = box;
  }
  Batch& bt = batches[target];
  if (piece.text_tex) {
    bt.s.text_tex = piece.text_tex;
  } else if (!bt.s.tex) {
    bt.s.tex = piece.tex;
    bt.s.repeat = piece.repeat;
  }
  for (int i = 0; i < 2; ++i)
    if (piece.mask_tex[i]) bt.s.mask_tex[i] = piece.mask_tex[i];
  bt.s.masked = bt.s.masked || piece.masked;
  bt.s.full = bt.s.full || piece.full;
  bt.s.features |= piece.features;
  bt.idx.insert(bt.idx.end(), idx.begin(), idx.end());
  bt.boxes.push_back(box);
  bt.bounds = {std::min(bt.bounds.x0, box.x0), std::min(bt.bounds.y0, box.y0), std::max(bt.bounds.x1, box.x1),
               std::max(bt.bounds.y1, box.y1)};
  idx.clear();
}

// Writes into the bound buffer, which keeps its storage from flush to flush and only grows
// (by doubling): storage made anew for every flush costs the driver an allocation and its
// page faults each time.
void Renderer::Impl::upload(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
  if (bytes > capacity) {
    capacity = std::max({bytes, capacity * 2, std::size_t(1) << 16});
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

void Renderer::Impl::flush() {
  commit();
  if (!open_batches) {
    verts.clear();
    return;
  }
  frame_stats.draw_calls += int(open_batches);
  frame_stats.vertices += int(verts.size());
  // The pass that finds a frame's damage goes over the whole frame: what it would sample is
  // what the frame draws from, however little of it is drawn again.
  if (dry)
    for (std::size_t j = 0; j < open_batches; ++j) {
      const BatchState& st = batches[j].s;
      for (GLuint mask : st.mask_tex)
        if (mask) textures.drew_from(mask);
      textures.drew_from(st.tex);
    }
  if (!dry) {
    gl_time::Span gl;
    // The batches' indices one after the other (a lone batch's as they are).
    const std::vector<std::uint32_t>* indices = &batches[0].idx;
    if (open_batches > 1) {
      all_idx.clear();
      for (std::size_t j = 0; j < open_batches; ++j) all_idx.insert(all_idx.end(), batches[j].idx.begin(), batches[j].idx.end());
      indices = &all_idx;
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    upload(GL_ARRAY_BUFFER, vbo_capacity, verts.data(), verts.size() * sizeof(Vertex));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    upload(GL_ELEMENT_ARRAY_BUFFER, ebo_capacity, indices->data(), indices->size() * 4);
    set_blend_function();
    const float proj[4] = {float(2 * surface.sx / surface.px_w), float(2 * surface.sy / surface.px_h),
                           float(2 * surface.ox / surface.px_w - 1), float(2 * surface.oy / surface.px_h - 1)};
    std::size_t first = 0;
    for (std::size_t j = 0; j < open_batches; ++j) {
      const BatchState& st = batches[j].s;
      set_scissor(st.scissor);
      const Program* p =
          st.prog ? st.prog : &program_for(st.masked || st.full ? st.features | ProgramFeatures::full : st.features);
      glUseProgram(p->id);
      if (!std::equal(proj, proj + 4, p->last_proj)) {
        glUniform4fv(p->proj, 1, proj);
        std::copy_n(proj, 4, p->last_proj);
      }
      if (st.prog) {
        glUniform1fv(p->params, 16, st.effect.vals);
        glUniform1f(p->time, float(time_s));
        glUniform2f(p->texel, st.effect.texel[0], st.effect.texel[1]);
      }
      // An effect's program samples both mask units: one its batch leaves unmasked samples a
      // page, so that the driver meets it in the state it was warmed in.
      for (int i = 0; i < 2; ++i)
        if (st.mask_tex[i] || st.prog) {
          glActiveTexture(GLenum(GL_TEXTURE1 + i));
          glBindTexture(GL_TEXTURE_2D, st.mask_tex[i] ? st.mask_tex[i] : textures.white().tex);
          if (st.mask_tex[i]) textures.drew_from(st.mask_tex[i]);
        }
      if (st.text_tex) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, st.text_tex);
      }
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, st.tex);
      textures.drew_from(st.tex);
      textures.set_repeat(st.tex, st.repeat);
      const std::size_t n = batches[j].idx.size();
      glDrawElements(GL_TRIANGLES, GLsizei(n), GL_UNSIGNED_INT, reinterpret_cast<void*>(first * 4));
      first += n;
    }
  }
  open_batches = 0;
  verts.clear();
  idx.clear();
}

// Starts a piece of the frame in this state; an effect program's values come from the
// effect_program() call just before.
void Renderer::Impl::use(GLuint tex, bool repeat, BlendMode blend, const Program* prog) {
  commit();
  last_tex = tex;
  if (following)
    for (const auto& p : following->places)
      if (p.tex == tex) following->follow = tex;
  following = std::exchange(choosing, nullptr);
  under_steady = false;
  if (masks.empty()) obj_mask.count = 0;
  else obj_mask = masks.back();
  add_as_normal = blend == BlendMode::add && on_window() && clear.a >= 1 && !window_erased;
  if (add_as_normal) blend = BlendMode::normal;
  if (blend == BlendMode::erase && on_window()) window_erased = true;
  // Field by field: this runs for every object of every frame.
  piece.scissor = Scissor{};
  // Plain text on the text page (text under an effect has a texture of its own).
  const bool on_text_page = !prog && !repeat && tex && tex == textures.text_page();
  piece.tex = on_text_page ? 0 : tex;
  piece.text_tex = on_text_page ? tex : 0;
  piece.repeat = repeat;
  piece.blend = blend;
  piece.prog = prog;
  if (prog) piece.effect = next_effect;  // compared only between pieces with a program
  for (int i = 0; i < 2; ++i) piece.mask_tex[i] = i < obj_mask.count ? obj_mask.layer[i].tex : 0;
  piece.masked = obj_mask.count > 0;
  piece.full = false;
  piece.features = (on_text_page ? ProgramFeatures::text : ProgramFeatures::page) |
                   (obj_mask.count > 0 ? ProgramFeatures::mask1 : 0) | (obj_mask.count > 1 ? ProgramFeatures::mask2 : 0);
  piece_vert = verts.size();
  piece_open = true;
  piece_on_surface = false;
  piece_boxed = false;
}

void Renderer::Impl::color_of(const Color& c, double alpha, std::uint8_t out[4]) {
  if (alpha >= 1 && c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1) {  // the usual untinted object
    out[0] = out[1] = out[2] = out[3] = 255;
    return;
  }
  const float a = float(std::clamp(c.a * alpha, 0.0, 1.0)), k = a * 255.f;
  out[0] = std::uint8_t(std::clamp(c.r, 0.0f, 1.0f) * k + 0.5f);
  out[1] = std::uint8_t(std::clamp(c.g, 0.0f, 1.0f) * k + 0.5f);
  out[2] = std::uint8_t(std::clamp(c.b, 0.0f, 1.0f) * k + 0.5f);
  out[3] = std::uint8_t(k + 0.5f);
}

Renderer::Impl::VertexStyle Renderer::Impl::style_of(const std::uint8_t c[4]) const {
  VertexStyle s;
  s.c[0] = c[0], s.c[1] = c[1], s.c[2] = c[2];
  s.c[3] = add_as_normal ? 0 : c[3];
  // The shaders read the blend mode and the text page from it too.
  s.masks = float(obj_mask.count) + 4.f * float(static_cast<int>(piece.blend)) + (piece.text_tex ? 32.f : 0.f);
  return s;
}

// Written field by field into place: a vertex built aside and copied stalls on the copy.
// The masks are read into locals first: the stores through `out` could otherwise alias them.
void Renderer::Impl::put_vertex(Vertex& out, double x, double y, float u, float v, float q, const VertexStyle& s) const {
  const int count = obj_mask.count;
  out.x = float(x);
  out.y = float(y);
  out.u = u;
  out.v = v;
  out.q = q;
  std::memcpy(&out.r, s.c, 4);
  out.masks = s.masks;
  if (count == 0) {
    std::fill_n(out.m, 4, 0.f);
    std::fill_n(out.mr, 8, 0.f);
    return;
  }
  for (int i = 0; i < 2; ++i) {
    const MaskState::Layer l = obj_mask.layer[i];
    const bool on = i < count;
    out.m[2 * i] = on ? float(l.a[0] * x + l.a[1] * y + l.a[2]) : 0.f;
    out.m[2 * i + 1] = on ? float(l.b[0] * x + l.b[1] * y + l.b[2]) : 0.f;
    for (int k = 0; k < 4; ++k) out.mr[4 * i + k] = on ? l.rect[k] : 0.f;
  }
}

void Renderer::Impl::push_vertex(const Affine& t, double lx, double ly, double u, double v, double q,
                                 const std::uint8_t c[4]) {
  double cx, cy;
  t.apply(lx, ly, cx, cy);
  put_vertex(verts.emplace_back(), cx, cy, float(u * q), float(v * q), float(q), c);
}

void Renderer::Impl::to_content(const Affine& t, const Pt p[4], Pt cp[4]) {
  for (int i = 0; i < 4; ++i) cp[i] = {t.a * p[i].x + t.c * p[i].y + t.tx, t.b * p[i].x + t.d * p[i].y + t.ty};
}

// A textured quad with corners (in content units) 1 top-left, 2 bottom-left, 3 bottom-right,
// 4 top-right.
void Renderer::Impl::quad(const Pt cp[4], const double uv[8], const std::uint8_t c[4], bool projective) {
  double q[4] = {1, 1, 1, 1};
  if (projective) {
    quad_weights(cp, q);
    piece.full = true;
  }
  const std::uint32_t b = base_index();
  verts.resize(b + 4);
  Vertex* v = &verts[b];
  const VertexStyle s = style_of(c);
  for (int i = 0; i < 4; ++i)
    put_vertex(v[i], cp[i].x, cp[i].y, float(uv[2 * i] * q[i]), float(uv[2 * i + 1] * q[i]), float(q[i]), s);
  const std::size_t k = idx.size();
  idx.resize(k + 6);
  std::uint32_t* d = &idx[k];
  d[0] = b, d[1] = b + 1, d[2] = b + 2, d[3] = b, d[4] = b + 2, d[5] = b + 3;
}

void Renderer::Impl::box_piece(const Extent& e) {
  // The extremes in double, then rounded: the same floats as the extremes of its vertices.
  piece_box = {float(e.x0), float(e.y0), float(e.x1), float(e.y1)};
  piece_boxed = true;
}

void Renderer::Impl::box_corners(const Node& n, double w, double h, Pt p[4]) {
  const double x0 = -n.anchor_x * w, y0 = -n.anchor_y * h;
  const QuadPath& q = n.path;
  p[0] = {x0 + q.x1, y0 + q.y1};
  p[1] = {x0 + q.x2, y0 + h + q.y2};
  p[2] = {x0 + w + q.x3, y0 + h + q.y3};
  p[3] = {x0 + w + q.x4, y0 + q.y4};
}

Renderer::Impl::Extent Renderer::Impl::extent_of(const Pt cp[4]) {
  Extent e{cp[0].x, cp[0].y, cp[0].x, cp[0].y};
  for (int i = 1; i < 4; ++i) {
    e.x0 = std::min(e.x0, cp[i].x), e.x1 = std::max(e.x1, cp[i].x);
    e.y0 = std::min(e.y0, cp[i].y), e.y1 = std::max(e.y1, cp[i].y);
  }
  return e;
}

bool Renderer::Impl::outside_surface(const Pt cp[4]) const { return outside_surface(extent_of(cp)); }

bool Renderer::Impl::outside_surface(const Extent& e) const {
  // The extremes in content units, then in pixels: each axis maps monotonically, so this
  // finds the same pixel box as mapping every corner.
  double x0 = e.x0, x1 = e.x1, y0 = e.y0, y1 = e.y1;
  if (surface.sx < 0) std::swap(x0, x1);
  if (surface.sy < 0) std::swap(y0, y1);
  const double px0 = x0 * surface.sx + surface.ox, px1 = x1 * surface.sx + surface.ox;
  const double py0 = y0 * surface.sy + surface.oy, py1 = y1 * surface.sy + surface.oy;
  return px1 < 0 || py1 < 0 || px0 > surface.px_w || py0 > surface.px_h;
}

void Renderer::Impl::textured_box(const Node& n, const Affine& t, double alpha, const TexRef& tex, double u0,
                                  double v0, double u1, double v1, const Color& color, const std::uint8_t* under) {
  std::uint8_t c[4] = {255, 255, 255, 255};
  const Color k{n.tint.r * color.r, n.tint.g * color.g, n.tint.b * color.b, n.tint.a * color.a};
  if (!(alpha >= 1) || !(k == Color{})) color_of(k, alpha, c);  // else the usual untinted object
  const Program* prog = n.effect.name.empty() ? nullptr : effect_program(n, tex.tex, tex.w, tex.h);
  Pt cp[4];
  const double w = n.width(), h = n.height();
  const bool distorted = n.path.any();
  // A plain quad is cut to its image's visible part: the texels outside it are transparent,
  // the pixels they would cover stay as they are, and the driver's cost grows with the area.
  double f[4] = {0, 0, 1, 1};
  if (!prog && !distorted && !tex.all_visible() && visible_fractions(tex, u0, v0, u1, v1, f)) {
    if (f[0] >= f[2] || f[1] >= f[3]) return;  // nothing in it is visible
    const double du = u1 - u0, dv = v1 - v0;
    u1 = u0 + f[2] * du, v1 = v0 + f[3] * dv;
    u0 += f[0] * du, v0 += f[1] * dv;
  }
  if (distorted) {
    Pt p[4];
    box_corners(n, w, h, p);
    to_content(t, p, cp);
  } else {
    // The corners straight to content units, as to_content maps them, from the box's edges
    // held in registers: corners built in memory and read back whole stall on the reads.
    const double x0 = -n.anchor_x * w, y0 = -n.anchor_y * h;
    const double xl = x0 + f[0] * w, xr = x0 + f[2] * w, yt = y0 + f[1] * h, yb = y0 + f[3] * h;
    cp[0] = {t.a * xl + t.c * yt + t.tx, t.b * xl + t.d * yt + t.ty};
    cp[1] = {t.a * xl + t.c * yb + t.tx, t.b * xl + t.d * yb + t.ty};
    cp[2] = {t.a * xr + t.c * yb + t.tx, t.b * xr + t.d * yb + t.ty};
    cp[3] = {t.a * xr + t.c * yt + t.tx, t.b * xr + t.d * yt + t.ty};
  }
  // A quad wholly outside the surface is not drawn (an effect's vertex kernel may move its
  // corners, so quads under an effect are always drawn).
  const Extent e = extent_of(cp);
  if (!prog && outside_surface(e)) return;
  use(tex.tex, false, n.blend, prog);
  piece_on_surface = true;
  double uv[8] = {u0, v0, u0, v1, u1, v1, u1, v0};
  quad(cp, uv, c, distorted);
  box_piece(e);
  if (under) {
    // The copy below rides in the mask fields, which an unmasked vertex leaves free; 64 in
    // the masks field tells the base program so.
    piece.full = true;
    for (auto v = verts.end() - 4; v != verts.end(); ++v) {
      for (int i = 0; i < 4; ++i) v->m[i] = under[i] / 255.f;
      v->masks += 64.f;
    }
  }
}

bool Renderer::Impl::draw_image_pair(const Node& lower, const Node& upper, const Affine& parent, double parent_alpha) {
  if (lower.x != upper.x || lower.y != upper.y || lower.kind() != NodeKind::image || upper.kind() != NodeKind::image)
    return false;
  auto plain = [](const Node& n) {
    return n.is_visible && n.alpha > 0 && n.blend == BlendMode::normal && !n.mask && n.effect.name.empty() && !n.path.any();
  };
  if (!masks.empty() || !plain(lower) || !plain(upper)) return false;
  auto& a = static_cast<const Image&>(lower);
  auto& b = static_cast<const Image&>(upper);
  if (a.rotation != b.rotation || a.x_scale != b.x_scale || a.y_scale != b.y_scale || a.use_matrix || b.use_matrix ||
      a.width() != b.width() || a.height() != b.height() || a.anchor_x != b.anchor_x || a.anchor_y != b.anchor_y ||
      a.src_x != b.src_x || a.src_y != b.src_y || a.src_w != b.src_w || a.src_h != b.src_h || a.file != b.file)
    return false;
  std::uint8_t under[4];
  color_of(a.tint, parent_alpha * a.alpha, under);
  frame_stats.objects += 2;
  draw_image(b, compose(parent, b.local_transform()), parent_alpha * b.alpha, under);
  return true;
}

// The part of the quad's texture rectangle (fractions across and down: x0, y0, x1, y1) that
// holds the texture's visible rectangle; false when that is the whole quad. Asked only of a
// texture not wholly visible (the caller tests that first).
bool Renderer::Impl::visible_fractions(const TexRef& tex, double u0, double v0, double u1, double v1, double f[4]) {
  if (u1 == u0 || v1 == v0) return false;
  auto part = [](double lo, double hi, double a, double b, double& f0, double& f1) {
    f0 = std::clamp((lo - a) / (b - a), 0.0, 1.0);
    f1 = std::clamp((hi - a) / (b - a), 0.0, 1.0);
    if (f0 > f1) std::swap(f0, f1);
  };
  part(tex.u0 + tex.vis_x0 * (tex.u1 - tex.u0), tex.u0 + tex.vis_x1 * (tex.u1 - tex.u0), u0, u1, f[0], f[2]);
  part(tex.v0 + tex.vis_y0 * (tex.v1 - tex.v0), tex.v0 + tex.vis_y1 * (tex.v1 - tex.v0), v0, v1, f[1], f[3]);
  return f[0] > 0 || f[1] > 0 || f[2] < 1 || f[3] < 1;
}

void Renderer::Impl::draw_children(const Group& g, const Affine& t, double alpha) {
  Affine inner = t;
  if (g.anchor_children) {
    double dx, dy;
    g.children_anchor_offset(dx, dy);
    inner = t * Affine{1, 0, 0, 1, dx, dy};
  }
  const auto& kids = g.children();
  const std::size_t n = kids.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The lines of the objects ahead are asked for while this one draws (fetch_lines).
    if (i + kFetchAhead < n) fetch_object(kids[i + kFetchAhead].get());
    if (i + 1 < n) {
      // The next one's renderer's data and the file name its texture is checked against.
      const Node& next = *kids[i + 1];
      if (const void* data = next.render_data.get()) fetch_lines(data, sizeof(ImageRef));
      if (next.kind() == NodeKind::image) fetch_lines(static_cast<const Image&>(next).file.data(), 64);
      // Under an effect: its name and values, which its program is found and fed by.
      if (const EffectSetting& fx = next.effect; !fx.name.empty()) {
        fetch_lines(fx.name.data(), 1);
        if (!fx.params.empty()) fetch_lines(fx.params.data(), fx.params.size() * sizeof fx.params[0]);
      }
    }
    if (i + 1 < n && draw_image_pair(*kids[i], *kids[i + 1], inner, alpha)) {
      ++i;
      continue;
    }
    draw_node(*kids[i], inner, alpha);
  }
}

void Renderer::Impl::draw_node(const Node& n, const Affine& parent, double parent_alpha) {
  if (&n == set_apart) return;
  if (!n.is_visible) {
    if (n.is_group() && static_cast<const Group&>(n).ready_ahead) ahead_groups.push_back(&static_cast<const Group&>(n));
    return;
  }
  const double alpha = parent_alpha * n.alpha;
  if (alpha <= 0) return;
  const Affine t = compose(parent, n.local_transform());
  bool masked = n.mask && push_mask(n, t);
  ++frame_stats.objects;
  switch (n.kind()) {
    case NodeKind::group:
    case NodeKind::container: {
      auto& g = static_cast<const Group&>(n);
      if (g.cached) draw_cached(g, t, alpha);
      else draw_group(g, t, alpha);
      break;
    }
    case NodeKind::image: draw_image(static_cast<const Image&>(n), t, alpha); break;
    case NodeKind::sprite: draw_sprite(static_cast<const Sprite&>(n), t, alpha); break;
    case NodeKind::rect:
    case NodeKind::circle:
    case NodeKind::polygon:
    case NodeKind::line: draw_shape(static_cast<const Shape&>(n), t, alpha); break;
    case NodeKind::text: draw_text(static_cast<const Text&>(n), t, alpha); break;
    case NodeKind::bitmap_text: draw_bitmap_text(static_cast<const BitmapText&>(n), t, alpha); break;
    case NodeKind::mesh: draw_mesh(static_cast<const Mesh&>(n), t, alpha); break;
    case NodeKind::node: if (n.is_group()) draw_particles(n, t, alpha); break;  // a particle batch
    case NodeKind::snapshot: {
      auto& s = const_cast<Snapshot&>(static_cast<const Snapshot&>(n));
      if (s.width() <= 0 || s.height() <= 0) break;
      render_snapshot(s);
      auto* rt = static_cast<RenderTarget*>(s.target.get());
      TexRef tex{rt->tex, 0, 0, 1, 1, rt->w, rt->h, false, true, rt->vis[0], rt->vis[1], rt->vis[2], rt->vis[3]};
      textured_box(n, t, alpha, tex, 0, 0, 1, 1, Color{});
      break;
    }
    default:
      if (n.is_group()) draw_children(static_cast<const Group&>(n), t, alpha);
      break;
  }
  if (masked) {
    masks.pop_back();
  }
}

const TexRef& Renderer::Impl::image_texture(const Node& n, const std::string& file, double w, double h) {
  const bool own = !n.effect.name.empty();
  auto* ref = static_cast<ImageRef*>(n.render_data.get());
  if (ref && ref->own == own && ref->generation == textures.generation() && ref->made_for(file))
    return ref->places.empty() ? ref->tex : choose_place(ref);
  const bool downloaded = n.kind() == NodeKind::image && dynamic_cast<const display::DownloadedImage*>(&n);
  auto made = std::make_shared<ImageRef>(file, own, textures.generation(), textures.image(file, w, h, pixel_scale, hd, own, downloaded));
  if (ref && (choosing == ref || following == ref)) choosing = following = nullptr;  // about to go
  n.render_data = made;
  if (own) return made->tex;
  if (const auto* others = textures.other_places(file)) {
    made->places.push_back(made->tex);
    made->places.insert(made->places.end(), others->begin(), others->end());
    return choose_place(made.get());
  }
  return made->tex;
}

const TexRef& Renderer::Impl::choose_place(ImageRef* ref) {
  choosing = ref;
  for (GLuint want : {ref->follow, last_tex})
    if (want)
      for (const auto& p : ref->places)
        if (p.tex == want) return p;
  return ref->places.back();
}

void Renderer::Impl::draw_image(const Image& im, const Affine& t, double alpha, const std::uint8_t* under) {
  const TexRef& tex = image_texture(im, im.file, im.width(), im.height());
  double u0 = tex.u0, v0 = tex.v0, u1 = tex.u1, v1 = tex.v1;
  if (im.src_w > 0 && im.src_h > 0 && tex.w > 0 && tex.h > 0 && !tex.placeholder) {
    const double du = (tex.u1 - tex.u0) / tex.w, dv = (tex.v1 - tex.v0) / tex.h;
    u0 = tex.u0 + im.src_x * du;
    v0 = tex.v0 + im.src_y * dv;
    u1 = u0 + im.src_w * du;
    v1 = v0 + im.src_h * dv;
  }
  textured_box(im, t, alpha, tex, u0, v0, u1, v1, Color{}, under);
}

void Renderer::Impl::draw_sprite(const Sprite& sp, const Affine& t, double alpha) {
  int f = sp.sheet_frame() - 1;
  if (f < 0 || f >= sp.sheet->frame_count()) return;
  const FrameRect& r = sp.sheet->frames[std::size_t(f)];
  const TexRef& tex = image_texture(sp, sp.sheet->file, sp.sheet->sheet_w, sp.sheet->sheet_h);
  const double sw = sp.sheet->sheet_w > 0 ? sp.sheet->sheet_w : tex.w;
  const double sh = sp.sheet->sheet_h > 0 ? sp.sheet->sheet_h : tex.h;
  const double du = (tex.u1 - tex.u0) / sw, dv = (tex.v1 - tex.v0) / sh;
  textured_box(sp, t, alpha, tex, tex.u0 + r.x * du, tex.v0 + r.y * dv, tex.u0 + (r.x + r.w) * du, tex.v0 + (r.y + r.h) * dv,
               Color{});
}

void Renderer::Impl::draw_text(const Text& tx, const Affine& t, double alpha) {
  // Wholly off the surface: not even rasterised (unless an effect may move it there).
  if (tx.effect.name.empty() && !tx.path.any()) {
    Pt p[4], cp[4];
    box_corners(tx, tx.width(), tx.height(), p);
    to_content(t, p, cp);
    if (outside_surface(cp)) return;
  }
  const TextTexture* cache = text_texture(tx);
  if (!cache) return;
  const TexRef& tex = cache->ref;
  textured_box(tx, t, alpha, tex, tex.u0, tex.v0, tex.u1, tex.v1, tx.color);
}

bool Renderer::Impl::text_stale(const Text& tx) const {
  const auto* cache = static_cast<const TextTexture*>(tx.render_data.get());
  const bool own = !tx.effect.name.empty();
  return !cache || !tx.same_raster(cache->key, pixel_scale) || (own && cache->on_page) ||
         (cache->on_page && cache->page_generation != textures.text_generation());
}

TextTexture* Renderer::Impl::text_texture(const Text& tx) {
  auto* cache = static_cast<TextTexture*>(tx.render_data.get());
  const bool own = !tx.effect.name.empty();
  if (text_stale(tx)) {
    ++frame_stats.text_rasters;
    Pixels px = tx.rasterize(pixel_scale);
    if (px.empty()) return nullptr;
    auto made = std::make_shared<TextTexture>();
    made->alive = alive;
    made->key = tx.raster_key(pixel_scale);
    if (!own && textures.text_fits(px.w, px.h)) {
      if (!textures.text_room(px.w, px.h)) {
        flush();  // what is drawn so far still reads the old page
        textures.restart_text_page();
      }
      made->ref = textures.place_text(px);
      made->page_generation = textures.text_generation();
      made->on_page = made->ref.tex != 0;
    }
    if (!made->ref.tex) made->ref = TexRef{upload_texture(px), 0, 0, 1, 1, px.w, px.h, false, true};
    find_visible_part(px, made->ref);
    tx.render_data = made;
    cache = made.get();
  }
  return cache;
}

namespace {
// Texts readied ahead a frame: a panel's dozen texts are made over a few frames, each frame
// paying for no more than a few.
constexpr int kAheadTexts = 2;

// Calls `fn` on each text below `g`, shown or hidden, until it answers false.
template <class Fn>
bool each_text_below(const Group& g, Fn&& fn) {
  for (const auto& c : g.children()) {
    if (c->kind() == NodeKind::text) {
      if (!fn(static_cast<const Text&>(*c))) return false;
    } else if (c->is_group() && (c->kind() == NodeKind::group || c->kind() == NodeKind::container)) {
      if (!each_text_below(static_cast<const Group&>(*c), fn)) return false;
    }
  }
  return true;
}
}  // namespace

void Renderer::Impl::ready_texts_ahead(int budget) {
  // The list keeps its storage from frame to frame: a panel kept hidden is listed every frame.
  for (const Group* g : ahead_groups) {
    const bool more = each_text_below(*g, [&](const Text& tx) {
      if (tx.text.empty() || !text_stale(tx)) return true;
      text_texture(tx);
      return --budget > 0;
    });
    if (!more) break;
  }
  ahead_groups.clear();
}

void Renderer::Impl::draw_bitmap_text(const BitmapText& bt, const Affine& t, double alpha) {
  if (!bt.font || bt.font->atlas.empty()) return;
  auto& ft = font_textures[bt.font.get()];
  if (ft.font.lock() != bt.font) {
    if (ft.tex) glDeleteTextures(1, &ft.tex);
    ft.tex = upload_texture(bt.font->atlas);
    ft.font = bt.font;
  }
  std::uint8_t c[4];
  Color k{bt.tint.r * bt.color.r, bt.tint.g * bt.color.g, bt.tint.b * bt.color.b, bt.tint.a * bt.color.a};
  color_of(k, alpha, c);
  use(ft.tex, false, bt.blend, nullptr);
  const double ox = -bt.anchor_x * bt.width(), oy = -bt.anchor_y * bt.height();
  for (auto& g : bt.layout()) {
    Pt p[4] = {{ox + g.x, oy + g.y}, {ox + g.x, oy + g.y + g.h}, {ox + g.x + g.w, oy + g.y + g.h}, {ox + g.x + g.w, oy + g.y}};
    double uv[8] = {g.u0, g.v0, g.u0, g.v1, g.u1, g.v1, g.u1, g.v0};
    Pt cp[4];
    to_content(t, p, cp);
    quad(cp, uv, c, false);
  }
}

void Renderer::Impl::draw_mesh(const Mesh& m, const Affine& t, double alpha) {
  const TexRef& tex = image_texture(m, m.file, m.width(), m.height());
  std::uint8_t c[4];
  Color k{m.tint.r * m.fill.r, m.tint.g * m.fill.g, m.tint.b * m.fill.b, m.tint.a * m.fill.a};
  color_of(k, alpha, c);
  const Program* prog = effect_program(m, tex.tex, tex.w, tex.h);
  use(tex.tex, false, m.blend, prog);
  double dx, dy;
  m.vertex_offset(dx, dy);
  const std::size_t n = m.vertex_count();
  std::uint32_t b = base_index();
  for (std::size_t i = 0; i < n; ++i) {
    double u = tex.u0 + m.uvs[2 * i] * (tex.u1 - tex.u0), v = tex.v0 + m.uvs[2 * i + 1] * (tex.v1 - tex.v0);
    push_vertex(t, m.vertices[2 * i] + dx, m.vertices[2 * i + 1] + dy, u, v, 1, c);
  }
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    if (m.indices[i] >= n || m.indices[i + 1] >= n || m.indices[i + 2] >= n) continue;
    idx.insert(idx.end(), {b + m.indices[i], b + m.indices[i + 1], b + m.indices[i + 2]});
  }
}

void Renderer::Impl::draw_shape(const Shape& s, const Affine& t, double alpha) {
  const double w = s.width(), h = s.height();
  const double x0 = -s.anchor_x * w, y0 = -s.anchor_y * h;
  // A closed shape wholly off the surface, its stroke included, is not outlined at all.
  if (s.kind() != NodeKind::line && s.effect.name.empty() && !s.path.any()) {
    const double m = std::max(0.0, s.stroke_width);
    const Pt p[4] = {{x0 - m, y0 - m}, {x0 - m, y0 + h + m}, {x0 + w + m, y0 + h + m}, {x0 + w + m, y0 - m}};
    Pt cp[4];
    to_content(t, p, cp);
    if (outside_surface(cp)) return;
  }
  // Outline in local coordinates, in storage kept from shape to shape.
  std::vector<Pt>& outline = shape_outline;
  outline.clear();
  bool closed = true;
  const double scale = std::sqrt(std::abs(t.a * t.d - t.b * t.c)) * surface.sx;
  switch (s.kind()) {
    case NodeKind::rect: {
      auto& r = static_cast<const Rect&>(s);
      if (r.corner_radius > 0) {
        rounded_rect_outline(x0, y0, w, h, r.corner_radius, segments_for(r.corner_radius * scale) / 2 + 2, outline);
      } else {
        Pt p[4];
        box_corners(s, w, h, p);
        outline.assign(p, p + 4);
      }
      break;
    }
    case NodeKind::circle:
      ellipse_outline(x0 + w / 2, y0 + h / 2, w / 2, h / 2, segments_for(w / 2 * scale), outline);
      break;
    case NodeKind::polygon: {
      auto& v = static_cast<const Polygon&>(s).vertices();
      // Vertices are centred on their box; the anchor moves the box.
      const double dx = x0 + w / 2, dy = y0 + h / 2;
      for (std::size_t i = 0; i + 1 < v.size(); i += 2) outline.push_back({v[i] + dx, v[i + 1] + dy});
      break;
    }
    case NodeKind::line: {
      auto& p = static_cast<const Line&>(s).points;
      for (std::size_t i = 0; i + 1 < p.size(); i += 2) outline.push_back({p[i], p[i + 1]});
      closed = false;
      break;
    }
    default: break;
  }
  if (closed && outline.size() >= 3) fill_outline(s, t, alpha, outline, x0, y0, w, h);
  if (s.stroke_width > 0 && s.stroke.a > 0 && outline.size() >= 2) {
    std::uint8_t c[4];
    Color k{s.tint.r * s.stroke.r, s.tint.g * s.stroke.g, s.tint.b * s.stroke.b, s.tint.a * s.stroke.a};
    color_of(k, alpha, c);
    TexRef white = textures.white();
    use(white.tex, false, s.blend, nullptr);
    std::uint32_t b = base_index();
    std::vector<Pt>& band = shape_band;
    stroke_band(outline, s.stroke_width, closed, band);
    for (auto& p : band) push_vertex(t, p.x, p.y, white.u0, white.v0, 1, c);
    for (std::uint32_t i = 0; i < band.size(); ++i) idx.push_back(b + i);
  }
}

void Renderer::Impl::fill_outline(const Shape& s, const Affine& t, double alpha, const std::vector<Pt>& outline,
                                  double x0, double y0, double w, double h) {
  Color base{s.tint.r * s.fill.r, s.tint.g * s.fill.g, s.tint.b * s.fill.b, s.tint.a * s.fill.a};
  if (base.a <= 0 && !s.image_fill && !s.gradient) return;
  TexRef tex;
  bool repeat = false;
  // A plain repeating fill wraps within its tile's place on a page, in the shader (the
  // place rides in the vertices' first mask rectangle, so a masked fill wraps on its own
  // texture instead).
  bool tiled = false;
  const ImageFill* f = s.image_fill ? &*s.image_fill : nullptr;
  if (f) {
    repeat = f->repeat;
    if (repeat && s.effect.name.empty() && (masks.empty() || masks.back().count == 0)) {
      tex = textures.tile(f->file, w, h, pixel_scale, hd);
      tiled = !tex.own;
      repeat = !tiled;
    } else {
      tex = textures.image(f->file, w, h, pixel_scale, hd, repeat || !s.effect.name.empty());
    }
  } else {
    tex = s.effect.name.empty() ? textures.white() : textures.white_own();
  }
  const Program* prog = effect_program(s, tex.tex, tex.w, tex.h);
  use(tex.tex, repeat, s.blend, prog);
  if (tiled) piece.full = true;
  const std::size_t first_vertex = verts.size();
  // Texture coordinate of a local point: the image over the box, then the fill's
  // scale, rotation and shift.
  const double rot = f ? -f->rotation * M_PI / 180 : 0, cs = std::cos(rot), sn = std::sin(rot);
  auto uv_of = [&](const Pt& p, double& u, double& v) {
    u = w > 0 ? (p.x - x0) / w : 0;
    v = h > 0 ? (p.y - y0) / h : 0;
    if (!f) {
      u = tex.u0;
      v = tex.v0;
      return;
    }
    double cu = u - 0.5, cv = v - 0.5;
    double ru = cu * cs - cv * sn, rv = cu * sn + cv * cs;
    // Repeats start at the box's top-left corner; rotation turns about the centre.
    u = (ru + 0.5) / (f->scale_x != 0 ? f->scale_x : 1) - f->x;
    v = (rv + 0.5) / (f->scale_y != 0 ? f->scale_y : 1) - f->y;
    if (!repeat && !tiled) {
      u = tex.u0 + u * (tex.u1 - tex.u0);
      v = tex.v0 + v * (tex.v1 - tex.v0);
    }
  };
  // Gradient colour of a local point.
  std::uint8_t plain[4];
  color_of(f ? Color{s.tint.r, s.tint.g, s.tint.b, s.tint.a} : base, alpha, plain);
  double gx = 0, gy = 0, gmin = 0, gmax = 1;
  if (s.gradient) {
    gx = std::cos(s.gradient->angle * M_PI / 180);
    gy = std::sin(s.gradient->angle * M_PI / 180);
    double c1 = x0 * gx + y0 * gy, c2 = (x0 + w) * gx + y0 * gy, c3 = x0 * gx + (y0 + h) * gy, c4 = (x0 + w) * gx + (y0 + h) * gy;
    gmin = std::min({c1, c2, c3, c4});
    gmax = std::max({c1, c2, c3, c4});
  }
  if (s.gradient) piece.full = true;
  auto color_at = [&](const Pt& p, std::uint8_t c[4]) {
    if (!s.gradient) {
      std::copy_n(plain, 4, c);
      return;
    }
    double k = gmax > gmin ? std::clamp((p.x * gx + p.y * gy - gmin) / (gmax - gmin), 0.0, 1.0) : 0;
    const Color &a = s.gradient->from, &b = s.gradient->to;
    Color m{float(a.r + (b.r - a.r) * k), float(a.g + (b.g - a.g) * k), float(a.b + (b.b - a.b) * k), float(a.a + (b.a - a.a) * k)};
    color_of(Color{m.r * s.tint.r, m.g * s.tint.g, m.b * s.tint.b, m.a * s.tint.a}, alpha, c);
  };
  if (outline.size() == 4 && s.kind() == NodeKind::rect && static_cast<const Rect&>(s).corner_radius <= 0) {
    // A (possibly distorted) quad: the texture follows the undistorted box corners.
    const Pt box[4] = {{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}};
    double q[4] = {1, 1, 1, 1};
    if (s.path.any()) {
      Pt cp[4];
      for (int i = 0; i < 4; ++i) t.apply(outline[std::size_t(i)].x, outline[std::size_t(i)].y, cp[i].x, cp[i].y);
      quad_weights(cp, q);
      piece.full = true;
    }
    std::uint32_t b = base_index();
    for (int i = 0; i < 4; ++i) {
      double u, v;
      uv_of(box[i], u, v);
      std::uint8_t c[4];
      color_at(box[i], c);
      push_vertex(t, outline[std::size_t(i)].x, outline[std::size_t(i)].y, u, v, q[i], c);
    }
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  } else {
    std::vector<std::uint32_t>& tris = shape_tris;
    triangulate(outline, tris);
    std::uint32_t b = base_index();
    for (auto& p : outline) {
      double u, v;
      uv_of(p, u, v);
      std::uint8_t c[4];
      color_at(p, c);
      push_vertex(t, p.x, p.y, u, v, 1, c);
    }
    for (auto i : tris) idx.push_back(b + i);
  }
  if (tiled)
    for (std::size_t i = first_vertex; i < verts.size(); ++i) {
      Vertex& v = verts[i];
      v.masks += 128;
      v.mr[0] = tex.u0, v.mr[1] = tex.v0, v.mr[2] = tex.u1, v.mr[3] = tex.v1;
    }
}

void Renderer::Impl::hash_bytes(const void* data, std::size_t bytes) {
  const std::uint64_t h = std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), bytes));
  piece_hash = (piece_hash ^ h) * 0x100000001b3ull + bytes;
}

void Renderer::Impl::record_piece(float x0, float y0, float x1, float y1) {
  // Content units to window pixels (rows counted from the top), a pixel more each way for
  // smoothing; a piece that may go anywhere (under a vertex kernel) covers the window.
  const float w = float(surface.px_w), h = float(surface.px_h);
  DamagePiece p{piece_hash, 0, 0, w, h};
  if (x0 > -1e29f && x1 < 1e29f) {
    const float ax = float(x0 * surface.sx + surface.ox), bx = float(x1 * surface.sx + surface.ox);
    const float ay = float(h - (y0 * surface.sy + surface.oy)), by = float(h - (y1 * surface.sy + surface.oy));
    p.x0 = std::max(0.0f, std::min(ax, bx) - 2), p.x1 = std::min(w, std::max(ax, bx) + 2);
    p.y0 = std::max(0.0f, std::min(ay, by) - 2), p.y1 = std::min(h, std::max(ay, by) + 2);
  }
  pieces.push_back(p);
}

namespace {
struct Rect4 {
  float x0, y0, x1, y1;
  float area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
  Rect4 joined(const Rect4& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  bool meets(const Rect4& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// The pieces of two frames that are not in a common sequence of both, in order: every pixel
// outside them is covered by the same pieces in the same order, so it stays as it was.
std::vector<Rect4> changed_pieces(const std::vector<DamagePiece>& before,
                                  const std::vector<DamagePiece>& now) {
  constexpr std::size_t look_ahead = 48;
  std::vector<Rect4> out;
  auto mark = [&](const DamagePiece& p) {
    if (p.x1 > p.x0 && p.y1 > p.y0) out.push_back({p.x0, p.y0, p.x1, p.y1});
  };
  std::size_t i = 0, j = 0;
  while (i < before.size() && j < now.size()) {
    if (before[i].hash == now[j].hash) {
      ++i, ++j;
      continue;
    }
    std::size_t added = 0, dropped = 0;  // new pieces before the old one comes back; old ones gone
    for (std::size_t k = 1; k <= look_ahead && j + k < now.size() && !added; ++k)
      if (now[j + k].hash == before[i].hash) added = k;
    for (std::size_t k = 1; k <= look_ahead && i + k < before.size() && !dropped; ++k)
      if (before[i + k].hash == now[j].hash) dropped = k;
    if (added && (!dropped || added <= dropped)) {
      for (std::size_t k = 0; k < added; ++k) mark(now[j + k]);
      j += added;
    } else if (dropped) {
      for (std::size_t k = 0; k < dropped; ++k) mark(before[i + k]);
      i += dropped;
    } else {
      mark(before[i++]);
      mark(now[j++]);
    }
  }
  for (; i < before.size(); ++i) mark(before[i]);
  for (; j < now.size(); ++j) mark(now[j]);
  return out;
}

// A few rectangles holding all of these: ones that meet are joined, and the pair that adds
// the least area is joined while there are too many.
std::vector<Rect4> few_rects(std::vector<Rect4> r, std::size_t most) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t a = 0; a < r.size() && !joined; ++a)
      for (std::size_t b = a + 1; b < r.size() && !joined; ++b)
        if (r[a].meets(r[b])) {
          r[a] = r[a].joined(r[b]);
          r.erase(r.begin() + std::ptrdiff_t(b));
          joined = true;
        }
  }
  while (r.size() > most) {
    std::size_t ba = 0, bb = 1;
    float best = 1e30f;
    for (std::size_t a = 0; a < r.size(); ++a)
      for (std::size_t b = a + 1; b < r.size(); ++b) {
        const float extra = r[a].joined(r[b]).area() - r[a].area() - r[b].area();
        if (extra < best) best = extra, ba = a, bb = b;
      }
    r[ba] = r[ba].joined(r[bb]);
    r.erase(r.begin() + std::ptrdiff_t(bb));
  }
  return r;
}
}  // namespace

bool Renderer::Impl::draw_changed(const Group& root, const Screen& screen, double time_ms, bool uncovered) {
  ++frame_number;
  textures.frame_begun();  // what the frame samples is what its pass over the whole frame finds
  in_changed_frame = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{in_changed_frame};
  pieces.clear();
  snapshot_pending = false;
  const std::uint64_t writes = texture_writes();
  recording = true;
  draw(root, screen, time_ms, true);
  recording = false;
  const double place[10] = {surface.sx, surface.sy, surface.ox, surface.oy, double(surface.px_w), double(surface.px_h),
                            clear.r, clear.g, clear.b, clear.a};
  const int w = surface.px_w, h = surface.px_h;
  if (!frame_target || frame_target->w != w || frame_target->h != h) {
    gl_time::Span gl;
    frame_target = std::make_unique<RenderTarget>();
    frame_target->alive = alive;
    frame_target->w = w, frame_target->h = h;
    glGenFramebuffers(1, &frame_target->fbo);
    glGenTextures(1, &frame_target->tex);
    glGenRenderbuffers(1, &frame_target->rb);
    glBindTexture(GL_TEXTURE_2D, frame_target->tex);
    note_texture_write();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindRenderbuffer(GL_RENDERBUFFER, frame_target->rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_target->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame_target->tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frame_target->rb);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shown_valid = false;
  }
  const bool whole = uncovered || !shown_valid || snapshot_pending || writes != texture_writes() ||
                     writes != shown_texture_writes || !std::equal(place, place + 10, shown_place);
  std::vector<Rect4> rects;
  const float full_area = float(w) * float(h);
  if (whole) {
    rects.push_back({0, 0, float(w), float(h)});
  } else {
    rects = few_rects(changed_pieces(shown_pieces, pieces), 4);
    float area = 0;
    for (const auto& r : rects) area += r.area();
    if (rects.empty()) {
      shown_pieces.swap(pieces);
      // Texts made ahead go where nothing shown lies: the picture on screen still holds.
      ready_texts_ahead(kAheadTexts);
      shown_texture_writes = texture_writes();
      return false;
    }
    if (area > 0.6f * full_area) rects = {{0, 0, float(w), float(h)}};
  }
  frame_fbo = frame_target->fbo;
  snapshot_part_moved = false;
  for (const auto& r : rects) {
    // GL counts rows from the bottom.
    const int x0 = int(std::floor(r.x0)), x1 = int(std::ceil(r.x1));
    const int y0 = h - int(std::ceil(r.y1)), y1 = h - int(std::floor(r.y0));
    damage = {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    draw(root, screen, time_ms);
  }
  damage = Scissor{};
  frame_fbo = 0;
  gl_time::Span gl;
  set_scissor(Scissor{});
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_target->fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.stop();
  if (snapshot_part_moved) {
    // A snapshot's quad was cut to another part than the dry run saw: the pieces are listed
    // again as the frame drew them, so the next frame finds no change that is not there.
    const RenderStats drawn = stats;
    pieces.clear();
    recording = true;
    draw(root, screen, time_ms, true);
    recording = false;
    stats = drawn;
  }
  shown_pieces.swap(pieces);
  std::copy(place, place + 10, shown_place);
  ready_texts_ahead(kAheadTexts);
  shown_texture_writes = texture_writes();
  shown_valid = true;
  return true;
}

void Renderer::Impl::draw(const Group& root, const Screen& screen, double time_ms, bool dry_run) {
  if (!in_changed_frame) {
    ++frame_number;
    textures.frame_begun();  // a whole frame: what it samples is what the place draws
  }
  dry = dry_run;
  warm_up();
  frame_stats = RenderStats{};
  time_s = time_ms / 1000.0;
  pixel_scale = screen.scale();
  hd = pixel_scale >= 1.75;
  surface = Surface{};
  surface.fbo = frame_fbo;
  surface.px_w = std::max(1, window.drawable_width());
  surface.px_h = std::max(1, window.drawable_height());
  // Content to window pixels with the letterbox; GL counts rows from the bottom.
  surface.sx = screen.scale() * surface.px_w / std::max(1, screen.window_width);
  surface.sy = -screen.scale() * surface.px_h / std::max(1, screen.window_height);
  surface.ox = screen.offset_x() * surface.px_w / std::max(1, screen.window_width);
  surface.oy = surface.px_h - screen.offset_y() * surface.px_h / std::max(1, screen.window_height);
  masks.clear();
  choosing = following = nullptr;
  last_tex = 0;
  // Images read ahead are placed a few a frame, before the frame asks for them.
  textures.place_read(std::size_t(2) << 20);
  if (!dry) {
    gl_time::Span gl;
    glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
    glViewport(0, 0, surface.px_w, surface.px_h);
    gl_scissor_known = false;
    set_scissor(Scissor{});
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
  }
  open_batches = 0;
  piece_open = false;
  window_erased = false;
  under_steady = true;
  under_digest = std::uint64_t(clear.r * 255) << 24 ^ std::uint64_t(clear.g * 255) << 16 ^ std::uint64_t(clear.b * 255) << 8 ^
                 std::uint64_t(clear.a * 255);
  ahead_groups.clear();
  const auto* stage = root.is_stage() ? static_cast<const display::Stage*>(&root) : nullptr;
  auto band = stage && screen.has_band() ? stage->band_layer() : nullptr;
  if (band && band->parent() != &root) band = nullptr;
  if (stage && screen.has_band()) {
    // The game's tree is drawn in the view and the band layer in the band, neither in the
    // other's part of the window; a band with no layer (yet) keeps the clear colour.
    const double left = screen.screen_origin_x(), right = left + screen.actual_content_width();
    const double top = screen.screen_origin_y(), bottom = top + screen.actual_content_height();
    set_apart = band.get();
    push_rect_clip(left, top, right, bottom);
    draw_node(root, Affine{}, 1.0);
    pop_clip();
    set_apart = nullptr;
    if (band && root.is_visible && root.alpha > 0) {
      push_rect_clip(left, screen.band_top(), right, screen.band_bottom());
      draw_node(*band, root.local_transform(), root.alpha);
      pop_clip();
    }
  } else {
    draw_node(root, Affine{}, 1.0);
  }
  flush();
  if (!dry) {
    {
      gl_time::Span gl;
      set_scissor(Scissor{});
      glDisable(GL_STENCIL_TEST);
    }
    // A panel built ahead and kept hidden has its texts made a few a frame, after the frame
    // (a frame drawn in passes does so once, after them).
    if (!in_changed_frame) ready_texts_ahead(kAheadTexts);
  }
  frame_stats.image_reads = textures.take_reads();
  stats = frame_stats;
  dry = false;
}

}  // namespace engine::render
