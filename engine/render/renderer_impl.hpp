#pragma once
// The renderer's insides, shared by its sources: the GL programs (renderer_programs.cpp),
// batching and the traversal of the display tree (renderer_batching.cpp), and clipping,
// masks, render targets and read-back (renderer_targets.cpp). Textures and atlases live in
// textures.cpp. Only engine/render includes this.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/bitmap_font.hpp"
#include "engine/display/effects.hpp"
#include "engine/display/mesh.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/render/geometry.hpp"
#include "engine/render/gl_time.hpp"
#include "engine/render/textures.hpp"

namespace engine::render {
using namespace engine::display;

// p * o, computed as Affine's own product does, inlined: the traversal composes a transform
// for every object of every frame.
inline Affine compose(const Affine& p, const Affine& o) {
  return Affine{p.a * o.a + p.c * o.b, p.b * o.a + p.d * o.b, p.a * o.c + p.c * o.d,
                p.b * o.c + p.d * o.d, p.a * o.tx + p.c * o.ty + p.tx, p.b * o.tx + p.d * o.ty + p.ty};
}

// Asks for the cache lines of `bytes` from `at` ahead of their use. The display objects lie
// apart in memory, each one's fields over several lines and its renderer's data in a block of
// its own: a walk over a group's children that waits for each one's lines in turn spends more
// of a frame waiting than drawing, so it asks for the lines of the objects a few places ahead.
inline void fetch_lines(const void* at, std::size_t bytes) {
  const char* p = static_cast<const char*>(at);
  for (std::size_t off = 0; off < bytes; off += 64) __builtin_prefetch(p + off);
}
// How many siblings ahead such a walk fetches an object's lines.
constexpr std::size_t kFetchAhead = 3;
// Asks for the lines of an object that drawing reads: its fields ahead of its name (the
// ones every frame reads come first) and the fields an image adds.
inline void fetch_object(const Node* n) {
  const char* at = reinterpret_cast<const char*>(n);
  fetch_lines(at, std::size_t(reinterpret_cast<const char*>(&n->name) - at));
  fetch_lines(at + sizeof(Node), sizeof(Image) - sizeof(Node));
}

// Whether n bytes at a and b agree, compared a word at a time inline: the per-object checks
// of every frame compare short names (a file, an effect, a parameter) that almost always
// agree, where a call to memcmp costs more than the comparison.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    std::uint64_t x, y;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&x, a + i, 8), std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    std::memcpy(&x, a + n - 8, 8), std::memcpy(&y, b + n - 8, 8);  // the last word, overlapping
    return x == y;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
inline bool same_string(const std::string& a, const std::string& b) {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

struct Vertex {
  float x, y;
  float u, v, q;
  std::uint8_t r, g, b, a;
  float m[4];        // the point in the inner and the outer mask image (0..1 inside)
  float mr[8];       // where the inner and the outer mask image lie in their texture (u0, v0, u1, v1)
  float masks;       // how many masks apply to it (0, 1 or 2), plus 4 x its blend mode, plus
                     // 32 when it samples the text page, plus 64 when a copy of it in the
                     // colour m lies right below, plus 128 when it is a repeating fill that
                     // wraps within its tile's place (mr's first rectangle)
  // Left unset: every vertex is written whole where it is made, and growing the frame's
  // buffer need not clear it first.
  Vertex() {}
  Vertex(float x, float y, float u, float v, float q, const std::uint8_t c[4])
      : x(x), y(y), u(u), v(v), q(q), r(c[0]), g(c[1]), b(c[2]), a(c[3]), m{0, 0, 0, 0}, mr{0, 0, 0, 0, 0, 0, 0, 0}, masks(0) {}
};

struct Program {
  GLuint id = 0;
  GLint proj = -1, tex = -1, text = -1, time = -1, texel = -1, params = -1;
  GLint mask[2] = {-1, -1};
  mutable float last_proj[4] = {0, 0, 0, 0};  // the projection last set, so an unchanged one is not sent again
  bool time_dependent = false;
  bool moves_vertices = false;  // has a vertex kernel: its pieces may land anywhere
  // An effect parameter's key, its u_p index, and its default and range, taken from the
  // effect's definition when the program is built (a changed registry builds it again).
  struct Slot {
    std::string key;
    int index = 0;
    double value = 0, lo = 0, hi = 0;
    bool ranged = false;  // the key names a parameter of the definition
  };
  std::vector<Slot> slots;
  // No two slots share a key: an object's parameters in the slots' order can be read by place.
  bool distinct_keys = true;
};

// What the pieces of a batch need of its program, bits of a program's key.
namespace ProgramFeatures {
constexpr unsigned text = 1;   // a piece of text on the text page
constexpr unsigned page = 2;   // a piece sampling the batch's own texture
constexpr unsigned full = 4;   // the full program: distorted quads, gradients, masks
constexpr unsigned mask1 = 8;  // a masked piece
constexpr unsigned mask2 = 16; // a piece under two masks
constexpr unsigned count = 32;
constexpr unsigned all_plain = text | page;
constexpr unsigned all_full = all_plain | full | mask1 | mask2;
}  // namespace ProgramFeatures

// The one blend function of every draw: the programs blend by each vertex's mode.
void set_blend_function();

// A depth and stencil buffer that several targets of one size draw with in turn.
struct SharedDepth {
  GLuint rb = 0;
  int w = 0, h = 0;
  std::shared_ptr<bool> alive;
  ~SharedDepth() {
    if (alive && *alive) glDeleteRenderbuffers(1, &rb);
  }
};

struct RenderTarget {
  GLuint fbo = 0, tex = 0, rb = 0;  // rb: its own depth and stencil, 0 when it shares one
  std::shared_ptr<SharedDepth> shared_depth;
  int w = 0, h = 0;
  // A snapshot's target: the part of it (fractions across and down, rows from the top) that
  // holds all it was drawn since it was cleared to a clear colour; the rest is clear.
  float vis[4] = {0, 0, 1, 1};
  // Times a snapshot's target was drawn or painted: a cached group's picture that holds the
  // snapshot is of its pixels then.
  std::uint64_t drawn = 0;
  // It holds pixels that no object draws again: a canvas painted and let go of. Made anew at
  // another size (the window's scale changed), the target takes them over, scaled.
  bool painted_over = false;
  std::shared_ptr<bool> alive;
  ~RenderTarget() {
    if (alive && *alive) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &tex);
      glDeleteRenderbuffers(1, &rb);
    }
  }
};

// A text's raster: a place on the text page, or (too big for it, or under an effect) a
// texture of its own.
struct TextTexture {
  Text::RasterKey key;
  TexRef ref;
  bool on_page = false;
  unsigned page_generation = 0;
  std::shared_ptr<bool> alive;
  ~TextTexture() {
    if (alive && *alive && ref.own && ref.tex) glDeleteTextures(1, &ref.tex);
  }
};

struct FontTexture {
  std::weak_ptr<BitmapFont> font;
  GLuint tex = 0;
};

// One drawing surface: the window or a render target.
struct RunPicture;  // a cached group's picture of a run of its children (renderer_cache.cpp)

struct Surface {
  GLuint fbo = 0;
  int px_w = 0, px_h = 0;
  // content -> pixels (bottom-left origin, as GL counts)
  double sx = 1, sy = 1, ox = 0, oy = 0;  // px = cx*sx + ox, py = cy*sy + oy
  struct Clip {
    bool scissor;
    int x, y, w, h;                // scissor rectangle in pixels
    std::vector<Vertex> stencil;   // triangles of a stencil clip
    // The scissor rectangle in content units (x0, y0, x1, y1), as the pieces' vertices are.
    float box[4] = {0, 0, 0, 0};
    // Finds box from the pixel rectangle and the surface's mapping.
    void place(const Surface& s);
  };
  std::vector<Clip> clips;
  int stencil_depth = 0;
};

// The masks in force: the innermost first, then the one around it.
struct MaskState {
  struct Layer {
    GLuint tex = 0;
    float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    float rect[4] = {0, 0, 1, 1};  // the mask image's part of the texture (an atlas page)
    bool operator==(const Layer& o) const {
      return tex == o.tex && std::equal(a, a + 3, o.a) && std::equal(b, b + 3, o.b) && std::equal(rect, rect + 4, o.rect);
    }
  };
  Layer layer[2];
  int count = 0;
  bool operator==(const MaskState& o) const {
    return count == o.count && (count < 1 || layer[0] == o.layer[0]) && (count < 2 || layer[1] == o.layer[1]);
  }
};

// One piece of a frame as the damage of the next frame sees it.
struct DamagePiece {
  std::uint64_t hash;
  float x0, y0, x1, y1;  // window pixels, rows from the top
};

struct Renderer::Impl {
  Window& window;
  AssetPaths assets;
  TextureCache textures{&assets};
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  Program base, simple;  // every feature: the full program and the plain one
  // The same programs with some features left out, by their features.
  std::array<Program, ProgramFeatures::count> variants;
  std::map<std::string, Program> effect_programs;
  unsigned effects_version = 0;
  // The effects drawn with lately and their programs (in effect_programs): an object's effect
  // is found by one comparison of its name, not a search of the map. Emptied with the map.
  struct EffectUse {
    std::string name;
    const Program* prog = nullptr;
  };
  std::array<EffectUse, 4> effect_uses;
  std::size_t effect_use_next = 0;
  std::set<std::string> reported;
  GLuint vao = 0, vbo = 0, ebo = 0;
  std::size_t vbo_capacity = 0, ebo_capacity = 0;  // bytes of storage the buffers have
  std::vector<Vertex> verts;
  std::vector<std::uint32_t> idx;
  RenderStats stats, frame_stats;
  Color clear{0, 0, 0, 1};
  double pixel_scale = 1;
  bool hd = false;
  double time_s = 0;
  Surface surface;
  std::vector<MaskState> masks;
  std::vector<const Snapshot*> rendering;  // snapshots being redrawn, innermost last
  std::map<const BitmapFont*, FontTexture> font_textures;
  Runtime* rt = nullptr;
  std::uint64_t stage_id = 0;
  std::uint64_t work_id = 0;  // the probe of pictures being read (RealTimeWork)
  bool dry = false;  // build batches, issue no GL drawing

  // The frame's batches. Each display object adds a piece (its vertices, in one state); a
  // piece joins the latest open batch of its state when no batch drawn after that one
  // overlaps it, so interleaved states (a shadow under each item of a shelf) still draw in
  // a few calls. All open batches are drawn, in order, at a flush.
  struct EffectValues {
    float vals[16] = {0};
    float texel[2] = {0, 0};
    bool operator==(const EffectValues& o) const {
      return std::equal(vals, vals + 16, o.vals) && texel[0] == o.texel[0] && texel[1] == o.texel[1];
    }
  };
  // A GL scissor rectangle in pixels; only pieces under an effect need one (their vertex
  // kernel may move them), the others are clipped to their containers on the CPU.
  struct Scissor {
    bool on = false;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Scissor&) const = default;
  };
  struct BatchState {
    Scissor scissor;
    GLuint tex = 0;  // 0 in a piece of text on the text page, and in a batch of such pieces alone
    bool repeat = false;
    // The text page, bound beside tex: plain pieces of text join a batch of any texture, their
    // vertices say which of the two they sample.
    GLuint text_tex = 0;
    BlendMode blend = BlendMode::normal;
    const Program* prog = nullptr;
    EffectValues effect;
    // Masked and unmasked pieces share a batch while their mask images agree: each vertex
    // carries its own mask coordinates, the batch binds the mask images.
    GLuint mask_tex[2] = {0, 0};
    bool masked = false;  // some vertex is masked
    bool full = false;    // distorted quads or colour gradients: the full program
    unsigned features = 0;  // what its pieces need of the program (ProgramFeatures)
  };
  struct Box {
    float x0, y0, x1, y1;
  };
  struct Batch {
    BatchState s;
    std::vector<std::uint32_t> idx;
    std::vector<Box> boxes;  // each piece's bounds, for the overlap test
    Box bounds{0, 0, 0, 0};
    bool overlaps(const Box& b) const;
  };
  static constexpr std::size_t max_look_back = 8;
  std::vector<Batch> batches;
  std::size_t open_batches = 0;
  std::vector<std::uint32_t> all_idx;
  Scissor gl_scissor;          // what GL has, when gl_scissor_known
  bool gl_scissor_known = false;
  // A shape's outline, triangles and stroke band: kept from shape to shape, so drawing one
  // allocates nothing.
  std::vector<Pt> shape_outline, shape_band;
  std::vector<std::uint32_t> shape_tris;
  std::vector<Vertex> clip_src;
  std::vector<std::uint32_t> clip_idx;
  BatchState piece;             // the piece being added: vertices from piece_vert, indices in idx
  std::size_t piece_vert = 0;
  bool piece_open = false;
  bool piece_on_surface = false;  // known to meet the surface (no need to test it again)
  // The piece is one quad whose bounds (content units) box_piece took from its corners, so
  // that commit need not find them from its vertices.
  bool piece_boxed = false;
  Box piece_box{0, 0, 0, 0};
  // The surface of this pass holds nothing but its clear colour and cached groups' pictures
  // (`under_digest` says which): a cached run that blends can be pictured over it.
  bool under_steady = true;
  std::uint64_t under_digest = 0;
  EffectValues next_effect;
  MaskState obj_mask;  // the masks of the piece being added
  // Additive blending on the window is drawn as normal blending with a zero alpha (the same
  // colour while the window stays opaque), so glows and shines batch with what surrounds them.
  bool add_as_normal = false;
  bool window_erased = false;  // an erase this frame left the window's alpha below one

  // Drawing only what changed, for a window that keeps its last frame. A dry run lists the
  // frame's pieces (a hash of each one's vertices, indices and state, and the pixels it can
  // touch); the pieces that differ from the last frame shown mark the damaged rectangles,
  // and only those are drawn again, into frame_target, which is then copied to the window.
  std::vector<DamagePiece> pieces, shown_pieces;
  bool recording = false;
  std::uint64_t piece_hash = 0;
  bool snapshot_pending = false;  // a dry run met a snapshot that waits to be redrawn
  bool snapshot_part_moved = false;  // a snapshot redrawn this frame holds another part (vis)
  std::uint64_t shown_texture_writes = 0;
  bool shown_valid = false;
  double shown_place[10] = {0};  // the surface's size and placement, and the clear colour
  std::unique_ptr<RenderTarget> frame_target;
  GLuint frame_fbo = 0;  // what the frame is drawn on: 0 for the window itself
  Scissor damage;         // on: drawing on the frame target stays inside it
  void hash_bytes(const void* data, std::size_t bytes);
  // Records the piece being committed (content units box) for the damage of the next frame.
  void record_piece(float x0, float y0, float x1, float y1);
  bool on_window() const { return surface.fbo == frame_fbo; }

  explicit Impl(Window& w) : window(w) {}

  std::uint32_t base_index() const { return std::uint32_t(verts.size()); }

  // An image's texture, remembered on the object so a frame needs no lookup by name. The
  // file name it was made for is kept in the same block as the texture when it is short
  // enough, so the check of every frame reads no string of its own.
  struct ImageRef {
    // What every frame reads comes first, in the block's first two lines for a name of up
    // to 36 bytes: the texture, the check of it, its places and the start of the name.
    TexRef tex;
    unsigned generation = 0;
    std::uint32_t length = 0;
    bool own = false;
    // An image on more than one set page (a piece two skins share): every place, the first
    // being tex, and the page of the piece drawn after it last time.
    std::vector<TexRef> places;
    GLuint follow = 0;
    char inline_name[112];
    std::string long_name;
    ImageRef(const std::string& file, bool own, unsigned generation, const TexRef& tex)
        : tex(tex), generation(generation), length(std::uint32_t(file.size())), own(own) {
      if (file.size() <= sizeof inline_name) std::memcpy(inline_name, file.data(), file.size());
      else long_name = file;
    }
    bool made_for(const std::string& file) const {
      return file.size() == length &&
             same_bytes(file.data(), length <= sizeof inline_name ? inline_name : long_name.data(), length);
    }
  };
  // Of an image's places, the one that batches with its neighbours: the page the next
  // piece took last time, else the page of the piece before, else its newest place.
  // Both are held by their objects, which the frame's drawing does not drop; a reference
  // replaced mid-frame is let go of first.
  const TexRef& choose_place(ImageRef* ref);
  ImageRef* choosing = nullptr;   // chose its place; its own piece comes next
  ImageRef* following = nullptr;  // learns the page of the piece that comes next
  GLuint last_tex = 0;            // the texture of the piece begun last

  // ---- programs ----
  bool init();
  ~Impl();

  // ---- batching ----
  // Draws every open batch.
  void flush();
  void upload(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes);
  // Starts a piece in this state; an effect program's values come from the
  // effect_program() call just before.
  void use(GLuint tex, bool repeat, BlendMode blend, const Program* prog);
  // Puts the piece being added into a batch.
  void commit();
  static bool fits(const BatchState& batch, const BatchState& piece);

  // The base or plain program, or one of their variants, for a batch with these features.
  const Program& program_for(unsigned features);

  // ---- effects ----
  const Program* effect_program(const Node& n, GLuint tex, int tw, int th);
  // Draws every program once in each state a batch can draw it in, off the picture, so that
  // no frame of play is the driver's first draw of one (renderer_warm.cpp). Does nothing
  // once done, until the effect registry changes.
  void warm_up();
  bool warmed_programs = false;
  unsigned warmed_effects_version = ~0u;  // no registry's version yet: the first draw warms them
  // The effect's program, compiled at its first use (a program without id when it cannot be).
  const Program& effect_program_named(const std::string& name);

  // ---- geometry helpers ----
  static void color_of(const Color& c, double alpha, std::uint8_t out[4]);
  void push_vertex(const Affine& t, double lx, double ly, double u, double v, double q, const std::uint8_t c[4]);
  // What the vertices of one piece share: the colour (alpha dropped for additive drawing) and
  // the masks field.
  struct VertexStyle {
    std::uint8_t c[4];
    float masks;
  };
  VertexStyle style_of(const std::uint8_t c[4]) const;
  // The vertex at content point x, y, with its masks.
  void put_vertex(Vertex& out, double x, double y, float u, float v, float q, const VertexStyle& s) const;
  void put_vertex(Vertex& out, double x, double y, float u, float v, float q, const std::uint8_t c[4]) const {
    put_vertex(out, x, y, u, v, q, style_of(c));
  }
  // Local corners to content units.
  static void to_content(const Affine& t, const Pt p[4], Pt cp[4]);
  // A textured quad with corners (content units) 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right.
  void quad(const Pt cp[4], const double uv[8], const std::uint8_t c[4], bool projective);
  // The extremes of four corners (content units).
  struct Extent {
    double x0, y0, x1, y1;
  };
  static Extent extent_of(const Pt cp[4]);
  // Notes the bounds of the piece's one quad, the extent of its corners.
  void box_piece(const Extent& e);
  // True when the quad with these corners (content units) lies wholly outside the surface.
  bool outside_surface(const Pt cp[4]) const;
  bool outside_surface(const Extent& e) const;
  void box_corners(const Node& n, double w, double h, Pt p[4]);
  // under: the premultiplied colour of a copy of the same quad drawn right below it (null
  // for none), which this one is composited over in the same draw.
  void textured_box(const Node& n, const Affine& t, double alpha, const TexRef& tex, double u0, double v0, double u1,
                    double v1, const Color& color, const std::uint8_t* under = nullptr);
  static bool visible_fractions(const TexRef& tex, double u0, double v0, double u1, double v1, double f[4]);

  // ---- surfaces and clipping ----
  // The innermost axis-aligned clip in force, or null.
  const Surface::Clip* scissor_clip() const;
  // Cuts the piece's triangles to the clip's rectangle; false when nothing is left.
  bool clip_piece(const Surface::Clip& c);
  void set_scissor(const Scissor& s);
  void apply_stencil();
  void stencil_draw(const std::vector<Vertex>& tris, bool increment);
  void push_clip(const Node& n, const Affine& t);
  // An axis-aligned clip of a content rectangle, inside the enclosing one.
  void push_rect_clip(double x0, double y0, double x1, double y1);
  void pop_clip();

  // ---- masks ----
  bool push_mask(const Node& n, const Affine& t);
  // The mask pictures drawn with lately and the texture generation they were found in: a
  // masked object finds its picture here each frame, not through the texture cache's maps.
  struct MaskPicture {
    std::string file;
    unsigned generation = 0;
    TexRef tex;
  };
  std::vector<MaskPicture> mask_pictures;
  TexRef mask_picture(const std::string& file);

  // ---- snapshots and cached groups ----
  // share_depth: the target draws with the depth and stencil of the other targets of its
  // size that share theirs (one is drawn into at a time, its stencil cleared first).
  std::unique_ptr<RenderTarget> make_target(int w, int h, bool share_depth = false);
  // The depth and stencil the cached groups' pictures draw with: they are drawn one at a time,
  // each cleared first, so one buffer serves all of them of a size.
  std::weak_ptr<SharedDepth> picture_depth;
  RenderTarget* target_for(Snapshot& s);
  void render_snapshot(Snapshot& s);
  // render_snapshot outside a frame, with the window's surface set up around it.
  void capture(Snapshot& s);

  // ---- traversal ----
  void draw_children(const Group& g, const Affine& t, double alpha);
  // A group's children inside its clip.
  void draw_group(const Group& g, const Affine& t, double alpha);
  // A cached group: its picture, drawn again first when something below it changed.
  void draw_cached(const Group& g, const Affine& t, double alpha);
  void draw_run(const Group& g, std::size_t begin, std::size_t end, const Affine& t, const Affine& inner, RunPicture& pic,
                std::uint64_t digest, bool on_under, double alpha);
  bool rendering_cache = false;  // drawing a cached group's picture (one inside it draws plainly)
  // Spare lists of draw_cached's choice, kept for their storage.
  struct CacheLists {
    std::vector<std::uint64_t> looks, changed_at, changed_before;
    std::vector<char> steady, blends;
  } cache_lists;
  // While a picture is drawn: the bounds (content units) of every piece put in it.
  bool track_drawn = false;
  Box drawn_box{0, 0, 0, 0};
  std::uint64_t frame_number = 0;  // counts frames: a frame drawn in several passes counts once
  bool in_changed_frame = false;   // draw_changed's passes are under way
  void draw_node(const Node& n, const Affine& parent, double parent_alpha);
  // The stage's band layer while the rest of the tree is drawn in the view: drawn apart.
  const Node* set_apart = nullptr;
  const TexRef& image_texture(const Node& n, const std::string& file, double w, double h);
  void draw_image(const Image& im, const Affine& t, double alpha, const std::uint8_t* under = nullptr);
  // Two plain images of one picture at one place, the second right over the first (a lamp
  // and its coloured copy): drawn as one quad. False, and nothing drawn, for any other pair.
  bool draw_image_pair(const Node& lower, const Node& upper, const Affine& parent, double parent_alpha);
  void draw_sprite(const Sprite& sp, const Affine& t, double alpha);
  void draw_text(const Text& tx, const Affine& t, double alpha);
  // The text's texture at this pixel scale, rasterised first when it has none or a stale one;
  // null for a text that draws nothing.
  TextTexture* text_texture(const Text& tx);
  bool text_stale(const Text& tx) const;
  // Hidden groups marked ready_ahead met in this frame's draw; their texts are readied after it.
  std::vector<const Group*> ahead_groups;
  // Rasterises up to `budget` stale texts below the hidden groups met this frame.
  void ready_texts_ahead(int budget);
  void draw_bitmap_text(const BitmapText& bt, const Affine& t, double alpha);
  void draw_mesh(const Mesh& m, const Affine& t, double alpha);
  // A particle batch (engine/particles/batch.hpp): its particles' quads, in their order.
  void draw_particles(const Node& batch, const Affine& t, double alpha);
  void draw_shape(const Shape& s, const Affine& t, double alpha);
  void fill_outline(const Shape& s, const Affine& t, double alpha, const std::vector<Pt>& outline, double x0,
                    double y0, double w, double h);

  // ---- frame ----
  // Draws what changed since the frame last shown and copies the frame to the window's back
  // buffer; false (nothing drawn, nothing to swap) when it would look the same. uncovered:
  // the window lost its picture, everything is drawn.
  bool draw_changed(const Group& root, const Screen& screen, double time_ms, bool uncovered);
  void draw(const Group& root, const Screen& screen, double time_ms, bool dry_run = false);

  // ---- read-back ----
  Pixels read(GLuint fbo, int w, int h, bool flip) const;
};

}  // namespace engine::render
