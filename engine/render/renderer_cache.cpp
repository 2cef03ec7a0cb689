// Cached groups: a group marked `cached` is drawn into a picture the size of the surface it is
// drawn on, and later frames show that picture, one quad, while nothing below the group has
// changed. What "changed" means is a record of every value below the group that can change
// its pixels, taken each frame and compared with the frame before's: a walk over the objects,
// without building their vertices.
#include "engine/render/renderer_impl.hpp"

namespace engine::render {

namespace {

// Words kept without being cleared first: a record is written whole before it is read.
struct Words {
  std::unique_ptr<std::uint64_t[]> data;
  std::size_t size = 0, cap = 0;
  void grow(std::size_t need) {
    const std::size_t n = std::max(cap * 2, need);
    auto more = std::make_unique_for_overwrite<std::uint64_t[]>(n);
    if (size) std::memcpy(more.get(), data.get(), size * sizeof(std::uint64_t));
    data = std::move(more);
    cap = n;
  }
  bool same(std::size_t at, const Words& o, std::size_t o_at, std::size_t n) const {
    return n == 0 || std::memcmp(data.get() + at, o.data.get() + o_at, n * sizeof(std::uint64_t)) == 0;
  }
};

// A subtree's looks as a record: every value below it that can change its pixels, laid end to
// end in words. Two frames of the same record draw the same pixels, so a child is known unchanged
// by comparing its record with the frame before's, and only one that changed is hashed again. `ok` is
// false when the subtree holds something whose pixels change by themselves (particles, effects
// that run with the clock, a snapshot waiting to be redrawn). `blends` notes blend modes other
// than normal: they mix with what lies under the group, so its picture shows them exactly only
// when nothing lies under it but the clear colour, which the picture is then drawn on.
struct Record {
  Words& out;
  bool ok = true;
  bool blends = false;
  // Words are written through a pointer into room made ahead: an object writes at most
  // kNodeWords of them besides its texts and lists, which make their own room.
  static constexpr std::size_t kNodeWords = 64;
  std::uint64_t* at;
  std::uint64_t* end;
  explicit Record(Words& words) : out(words), at(words.data.get() + words.size), end(words.data.get() + words.cap) {}
  std::size_t used() const { return std::size_t(at - out.data.get()); }
  // Ends the writing: `out` then holds exactly the words written.
  void close() { out.size = used(); }
  void room(std::size_t words) {
    if (std::size_t(end - at) >= words) return;
    out.size = used();
    out.grow(out.size + words + kNodeWords);
    at = out.data.get() + out.size;
    end = out.data.get() + out.cap;
  }
  void word(std::uint64_t v) { *at++ = v; }
  void num(double v) {
    std::memcpy(at, &v, sizeof v);
    ++at;
  }
  void color(const Color& c) {
    static_assert(sizeof(Color) == 2 * sizeof(std::uint64_t));
    std::memcpy(at, &c, sizeof c);
    at += 2;
  }
  void bytes(const void* p, std::size_t n) {
    const std::size_t words = (n + 7) / 8;
    room(words + kNodeWords);
    word(n);
    if (words) {
      at[words - 1] = 0;  // the last word's bytes past the end stay zero
      std::memcpy(at, p, n);
      at += words;
    }
  }
  void text(const std::string& s) { bytes(s.data(), s.size()); }
  void ptr(const void* p) { word(reinterpret_cast<std::uintptr_t>(p)); }
  template <class T>
  void nums(const std::vector<T>& v) {
    bytes(v.data(), v.size() * sizeof(T));
  }
};

// A digest of words, for a changed record and for the settings a picture is made under.
struct Digest {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void word(std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0x100000001b3ull;
  }
  void num(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    word(u);
  }
  void words(const std::uint64_t* p, std::size_t n) {
    word(n);
    for (std::size_t i = 0; i < n; ++i) word(p[i]);
  }
};

void record_children(const Group& g, Record& d);

void record_node(const Node& n, Record& d) {
  d.room(Record::kNodeWords);
  d.word(n.is_visible);
  if (!n.is_visible) return;
  d.num(n.alpha);
  if (n.alpha <= 0) return;
  const NodeKind kind = n.kind();
  const bool group = n.is_group();
  d.word(std::uint64_t(kind) << 1 | (group ? 1 : 0));
  if (n.use_matrix) {
    const Affine& m = n.matrix;
    d.num(m.a), d.num(m.b), d.num(m.c), d.num(m.d), d.num(m.tx), d.num(m.ty);
  } else {
    d.num(n.x), d.num(n.y), d.num(n.x_scale), d.num(n.y_scale), d.num(n.rotation);
  }
  d.num(n.anchor_x), d.num(n.anchor_y);
  d.color(n.tint);
  if (n.blend != BlendMode::normal) {
    d.blends = true;
    d.word(std::uint64_t(n.blend));
  }
  if (!n.effect.name.empty()) {
    // An effect that does not read the clock draws the same pixels for the same values.
    const display::EffectDef* def = display::EffectRegistry::shared().find(n.effect.name);
    if (!def || def->time_dependent) d.ok = false;
    d.text(n.effect.name);
    for (const auto& [key, value] : n.effect.params) {
      d.text(key);
      d.room(Record::kNodeWords);
      d.num(value);
    }
  }
  if (n.mask) {
    const MaskSetting& m = *n.mask;
    d.text(m.file);
    d.num(m.x), d.num(m.y), d.num(m.x_scale), d.num(m.y_scale), d.num(m.rotation);
  }
  const QuadPath& q = n.path;
  if (q.any()) d.num(q.x1), d.num(q.y1), d.num(q.x2), d.num(q.y2), d.num(q.x3), d.num(q.y3), d.num(q.x4), d.num(q.y4);
  switch (kind) {
    case NodeKind::group:
    case NodeKind::container: record_children(static_cast<const Group&>(n), d); break;
    case NodeKind::image: {
      auto& im = static_cast<const Image&>(n);
      d.num(im.width()), d.num(im.height());
      d.num(im.src_x), d.num(im.src_y), d.num(im.src_w), d.num(im.src_h);
      d.text(im.file);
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
      if (kind == NodeKind::rect) d.num(static_cast<const Rect&>(s).corner_radius);
      if (s.gradient) {
        d.color(s.gradient->from);
        d.color(s.gradient->to);
        d.num(s.gradient->angle);
      }
      if (s.image_fill) {
        const ImageFill& f = *s.image_fill;
        d.word(f.repeat);
        d.num(f.scale_x), d.num(f.scale_y), d.num(f.x), d.num(f.y), d.num(f.rotation);
        d.text(f.file);
      }
      if (kind == NodeKind::polygon) d.nums(static_cast<const Polygon&>(s).vertices());
      if (kind == NodeKind::line) d.nums(static_cast<const Line&>(s).points);
      break;
    }
    case NodeKind::text: {
      auto& t = static_cast<const Text&>(n);
      d.num(t.font_size);
      d.color(t.color);
      d.word(std::uint64_t(t.align));
      d.num(t.wrap_width);
      d.text(t.font);
      d.text(t.text);
      break;
    }
    case NodeKind::bitmap_text: {
      auto& t = static_cast<const BitmapText&>(n);
      d.ptr(t.font.get());
      d.num(t.font_size);
      d.num(t.letter_spacing);
      d.word(std::uint64_t(t.align));
      d.color(t.color);
      d.text(t.text);
      break;
    }
    case NodeKind::mesh: {
      auto& m = static_cast<const Mesh&>(n);
      d.color(m.fill);
      d.text(m.file);
      d.nums(m.vertices);
      d.nums(m.uvs);
      d.nums(m.indices);
      break;
    }
    case NodeKind::snapshot: {
      auto& s = static_cast<const Snapshot&>(n);
      if (s.redraw_pending || s.paint_pending) d.ok = false;
      d.ptr(s.target.get());
      // Its pixels change with each drawing into it, the object staying the same.
      if (auto* rt = static_cast<const RenderTarget*>(s.target.get())) d.word(rt->drawn);
      d.num(s.width()), d.num(s.height());
      break;
    }
    case NodeKind::node:
      if (group) d.ok = false;  // a particle batch moves every frame
      break;
    default:
      if (group) record_children(static_cast<const Group&>(n), d);
      break;
  }
}

void record_children(const Group& g, Record& d) {
  d.room(Record::kNodeWords);
  d.word(g.anchor_children);
  const bool clips = g.clips();
  d.word(clips);
  if (clips) d.num(g.width()), d.num(g.height());
  const auto& kids = g.children();
  d.word(kids.size());
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (!d.ok) return;
    if (i + kFetchAhead < kids.size()) fetch_object(kids[i + kFetchAhead].get());
    record_node(*kids[i], d);
  }
}

}  // namespace

// A run of steady children shown from one picture. A picture of a run that blends is made on
// a copy of what the surface held under the group (which was itself all clear colour and
// pictures), so it shows the blends exactly; it then covers the surface there whole.
struct RunPicture {
  std::unique_ptr<RenderTarget> target;
  std::uint64_t digest = 0;  // the look the picture shows
  bool valid = false;
  // The part of the surface the run drew on (content units); the rest of the picture is clear,
  // so only this part is shown.
  float drawn[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
  // The textures the run was drawn from: a frame that shows the picture samples them too, so
  // that the pages they are on stay while it is shown.
  std::vector<GLuint> sampled;
};

// What the renderer keeps on a cached group: each child's look of the frame before, and the
// frame's choice of segments. A child whose look changed since the frame before draws plainly
// (a child that moves every frame would otherwise be drawn twice each frame); runs of
// children that kept their looks are shown from pictures, drawn again first when of another
// look. The choice is made once a frame, so the dry pass that finds a frame's damage and the
// passes that draw it agree.
struct CachedGroup {
  std::uint64_t head = 0;  // the group's place, surface and own settings of the frame before
  std::vector<const Node*> nodes;
  std::vector<std::uint64_t> looks;
  // Each child's record of the frame before: words[at[i], at[i + 1]); the other pair is the
  // storage the next frame's records are written in.
  Words words, spare_words;
  std::vector<std::size_t> at, spare_at;
  // The frames each child's look last changed in, and the change before.
  std::vector<std::uint64_t> changed_at, changed_before;
  bool seen = false;
  std::uint64_t frame = 0;  // the frame the choice was made in
  struct Segment {
    std::size_t begin = 0, end = 0;
    int picture = -1;  // index into pictures, or -1: drawn plainly
    bool on_under = false;
    std::uint64_t digest = 0;
  };
  std::vector<Segment> segments;
  std::vector<RunPicture> pictures;
  std::uint64_t pictured_at = 0;  // the last frame that showed a picture
};

// At most this many pictures a cached group: each is as large as the surface.
constexpr int kMaxPictures = 3;
// A child that changed twice within this many frames is left out of the pictures.
constexpr std::uint64_t kLiveFrames = 30;
// The pictures outlast frames drawn wholly plainly (a child added, or one that starts to move,
// draws its group plainly for a frame or two) by this many frames: the runs that come back
// unchanged show them again rather than being drawn anew.
constexpr std::uint64_t kKeepFrames = 300;

Look look_of(const Node& n) {
  Words words;
  Record r(words);
  record_node(n, r);
  r.close();
  Digest d;
  d.words(words.data.get(), words.size);
  return Look{d.h, r.ok, r.blends};
}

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
  auto cg = std::static_pointer_cast<CachedGroup>(g.render_data);
  if (!cg) {
    cg = std::make_shared<CachedGroup>();
    g.render_data = cg;
  }
  if (cg->frame != frame_number) {
    cg->frame = frame_number;
    Digest head;
    head.num(t.a), head.num(t.b), head.num(t.c), head.num(t.d), head.num(t.tx), head.num(t.ty);
    head.num(surface.sx), head.num(surface.sy), head.num(surface.ox), head.num(surface.oy);
    head.word(std::uint64_t(surface.px_w) << 32 | std::uint32_t(surface.px_h));
    head.word(hd);
    head.word(textures.generation());
    head.word(g.anchor_children);
    head.word(g.clips());
    if (g.clips()) head.num(g.width()), head.num(g.height());
    const std::size_t n = g.num_children();
    const bool same_head = cg->seen && cg->head == head.h && cg->nodes.size() == n;
    // The frame's lists are made in the renderer's spare lists and swapped with the group's:
    // the storage goes round from group to group and frame to frame, none is allocated.
    auto& looks = cache_lists.looks;
    auto& steady = cache_lists.steady;
    auto& blends = cache_lists.blends;
    auto& changed_at = cache_lists.changed_at;
    auto& changed_before = cache_lists.changed_before;
    looks.resize(n);
    steady.resize(n);
    blends.resize(n);
    changed_at.assign(n, 0);
    changed_before.assign(n, 0);
    // A child that changes for the first time in a while draws the whole group plainly for
    // that frame, as a change that stops at once costs one picture; a child that changes again
    // within kLiveFrames is left out of the pictures, which then show the rest, until it has
    // kept still that long.
    bool split = true;
    const auto& kids = g.children();
    Words& words = cg->spare_words;
    auto& at = cg->spare_at;
    words.size = 0;
    at.resize(n + 1);
    Record r(words);
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kFetchAhead < n) fetch_object(kids[i + kFetchAhead].get());
      const Node& c = *kids[i];
      r.ok = true, r.blends = false;
      at[i] = r.used();
      record_node(c, r);
      const std::size_t len = r.used() - at[i];
      blends[i] = r.blends;
      const bool known = same_head && cg->nodes[i] == &c;
      // A record the same as the frame before's keeps its look. Only a child that kept its
      // record can be in a picture, so a changed one is hashed once it stands still (its look
      // is 0 until then): a child that moves every frame is never hashed.
      bool same = false;
      if (known) {
        const std::size_t was = cg->at[i], was_len = cg->at[i + 1] - was;
        same = was_len == len && words.same(at[i], cg->words, was, len);
      }
      looks[i] = same ? cg->looks[i] : 0;
      if (same && looks[i] == 0) {
        Digest d;
        d.words(words.data.get() + at[i], len);
        looks[i] = d.h | 1;
      }
      bool changed = !known;  // a first look has no changes before it
      if (known) {
        changed_at[i] = cg->changed_at[i], changed_before[i] = cg->changed_before[i];
        if (!same) changed = true, changed_before[i] = changed_at[i], changed_at[i] = frame_number;
      }
      const bool live = !r.ok || (changed_before[i] != 0 && frame_number - changed_before[i] <= kLiveFrames);
      steady[i] = !changed && !live;
      if (changed && !live) split = false;
    }
    r.close();
    at[n] = r.used();
    std::swap(cg->words, cg->spare_words);
    cg->at.swap(cg->spare_at);
    cg->nodes.resize(n);
    for (std::size_t i = 0; i < n; ++i) cg->nodes[i] = kids[i].get();
    if (!split) std::fill(steady.begin(), steady.end(), 0);
    cg->looks.swap(looks);
    cg->changed_at.swap(changed_at);
    cg->changed_before.swap(changed_before);
    cg->head = head.h;
    cg->seen = true;
    // Runs of steady children; a run that blends needs the surface under it steady, which
    // it is while nothing but the clear colour and pictures lies there.
    cg->segments.clear();
    bool below = under_steady && on_window() && alpha >= 1;
    std::uint64_t under = under_digest;
    int pictures = 0;
    for (std::size_t i = 0; i < n;) {
      CachedGroup::Segment seg;
      seg.begin = i;
      if (!steady[i]) {
        seg.end = ++i;
        below = false;
        cg->segments.push_back(seg);
        continue;
      }
      bool blend = false, moved = false;
      Digest run;
      run.word(head.h);
      while (i < n && steady[i]) {
        blend = blend || blends[i];
        moved = moved || cg->changed_before[i] != 0;
        run.word(cg->looks[i]);
        ++i;
      }
      seg.end = i;
      // A new picture beside the first costs a surface-sized target, several milliseconds to
      // make: a run of children that kept moving for a while and have only now stood still
      // (a bird between two of its clips) is drawn plainly rather than given one.
      const auto p = std::size_t(pictures);
      const bool has_target = p < cg->pictures.size() && cg->pictures[p].target;
      const bool fits = pictures < kMaxPictures && (!blend || below) && (pictures == 0 || has_target || !moved);
      if (fits) {
        seg.picture = pictures++;
        seg.on_under = blend;
        if (blend) run.word(under);
        seg.digest = run.h;
        under = run.h;
      } else {
        below = false;
      }
      cg->segments.push_back(seg);
    }
    if (int(cg->pictures.size()) < pictures) cg->pictures.resize(std::size_t(pictures));
    if (pictures > 0) cg->pictured_at = frame_number;
    else if (frame_number - cg->pictured_at > kKeepFrames) cg->pictures.clear();
  }
  if (g.clips()) push_clip(g, t);
  Affine inner = t;
  if (g.anchor_children) {
    double dx, dy;
    g.children_anchor_offset(dx, dy);
    inner = t * Affine{1, 0, 0, 1, dx, dy};
  }
  for (const auto& seg : cg->segments) {
    if (seg.picture < 0) {
      ++frame_stats.cache_plain;
      under_steady = false;
      for (std::size_t i = seg.begin; i < seg.end && i < g.num_children(); ++i) draw_node(*g.children()[i], inner, alpha);
      continue;
    }
    draw_run(g, seg.begin, seg.end, t, inner, cg->pictures[std::size_t(seg.picture)], seg.digest, seg.on_under, alpha);
  }
  if (g.clips()) pop_clip();
}

void Renderer::Impl::draw_run(const Group& g, std::size_t begin, std::size_t end, const Affine& t, const Affine& inner,
                              RunPicture& pic, std::uint64_t digest, bool on_under, double alpha) {
  if (!pic.target || pic.target->w != surface.px_w || pic.target->h != surface.px_h) {
    pic.target = make_target(surface.px_w, surface.px_h, true);
    pic.valid = false;
  }
  RenderTarget& rt = *pic.target;
  if (!pic.valid || pic.digest != digest) {
    if (dry) {  // drawn again in the pass that follows, which must then draw the frame whole
      snapshot_pending = true;
    } else {
      flush();
      gl_time::Span gl_bind;
      if (on_under) {  // what the surface holds so far lies under the run
        set_scissor(Scissor{});
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rt.fbo);
        glBlitFramebuffer(0, 0, rt.w, rt.h, 0, 0, rt.w, rt.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      }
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
      glClearStencil(0);
      if (on_under) {
        glClear(GL_STENCIL_BUFFER_BIT);
      } else {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      }
      gl_bind.stop();
      rendering_cache = true;
      pic.sampled.clear();
      textures.note_sampled_in(&pic.sampled);
      track_drawn = true;
      drawn_box = {1e30f, 1e30f, -1e30f, -1e30f};
      const bool steady = under_steady;
      const std::uint64_t under = under_digest;
      // The group's clip, when it has one, holds in the picture as on the surface.
      if (g.clips()) push_clip(g, t);
      for (std::size_t i = begin; i < end && i < g.num_children(); ++i) draw_node(*g.children()[i], inner, 1.0);
      if (g.clips()) pop_clip();
      flush();
      textures.note_sampled_in(nullptr);
      track_drawn = false;
      pic.drawn[0] = drawn_box.x0, pic.drawn[1] = drawn_box.y0, pic.drawn[2] = drawn_box.x1, pic.drawn[3] = drawn_box.y1;
      under_steady = steady;
      under_digest = under;
      rendering_cache = false;
      surface = std::move(saved);
      masks = std::move(saved_masks);
      gl_time::Span gl;
      glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
      glViewport(0, 0, surface.px_w, surface.px_h);
      apply_stencil();
      note_texture_write();
      pic.digest = digest;
      pic.valid = true;
      ++frame_stats.cache_redraws;
    }
  }
  // The picture lies on the surface pixel for pixel: each texel lands on its own pixel. One
  // drawn on what lay under it covers the surface whole; another only the whole pixels around
  // what its run drew (the rest of it is clear), which spares the driver the empty area.
  const double W = surface.px_w, H = surface.px_h;
  double x0 = 0, y0 = 0, x1 = W, y1 = H;
  if (!on_under) {
    const Box b{pic.drawn[0], pic.drawn[1], pic.drawn[2], pic.drawn[3]};
    if (b.x0 > b.x1 || b.y0 > b.y1) {  // the run drew nothing
      under_steady = under_steady && alpha >= 1;
      under_digest = digest;
      return;
    }
    const double ax = b.x0 * surface.sx + surface.ox, bx = b.x1 * surface.sx + surface.ox;
    const double ay = b.y0 * surface.sy + surface.oy, by = b.y1 * surface.sy + surface.oy;
    x0 = std::clamp(std::floor(std::min(ax, bx)) - 1, 0.0, W), x1 = std::clamp(std::ceil(std::max(ax, bx)) + 1, 0.0, W);
    y0 = std::clamp(std::floor(std::min(ay, by)) - 1, 0.0, H), y1 = std::clamp(std::ceil(std::max(ay, by)) + 1, 0.0, H);
    if (x0 >= x1 || y0 >= y1) {
      under_steady = under_steady && alpha >= 1;
      under_digest = digest;
      return;
    }
  }
  const double px[4] = {x0, x0, x1, x1}, py[4] = {y0, y1, y1, y0};
  Pt cp[4];
  double uv[8];
  for (int i = 0; i < 4; ++i) {
    cp[i] = {(px[i] - surface.ox) / surface.sx, (py[i] - surface.oy) / surface.sy};
    uv[2 * i] = px[i] / W;
    uv[2 * i + 1] = py[i] / H;
  }
  std::uint8_t c[4];
  color_of(Color{}, alpha, c);
  const bool steady = under_steady;
  for (GLuint t : pic.sampled) textures.drew_from(t);
  use(rt.tex, false, BlendMode::normal, nullptr);
  // A picture shown whole leaves the surface as steady as it was; one faded does not.
  under_steady = steady && alpha >= 1;
  under_digest = digest;
  piece_on_surface = true;
  quad(cp, uv, c, false);
  box_piece(extent_of(cp));
}

}  // namespace engine::render
