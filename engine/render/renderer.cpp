#include "engine/render/renderer.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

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
#include "engine/render/textures.hpp"

namespace engine::render {

using namespace engine::display;
static log::Logger LOG{"RENDER"};

namespace {

struct Vertex {
  float x, y;
  float u, v, q;
  std::uint8_t r, g, b, a;
};

// Every program starts with this line and reads the same vertex layout.
const std::string vertex_head = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec3 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec4 u_proj;
)";

const char* vertex_src = R"(
out vec3 v_uv;
out vec4 v_color;
out vec2 v_pos;
void main() {
  vec2 p = a_pos;
  VERTEX_KERNEL_CALL
  v_pos = a_pos;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(p * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// The common case, no mask, no corner distortion and one colour per quad: fewer values to
// interpolate.
const char* simple_vertex_src = R"(
out vec2 v_uv;
flat out vec4 v_color;
void main() {
  v_uv = a_uv.xy;
  v_color = a_color;
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";
const char* simple_fragment_src = R"(
in vec2 v_uv;
flat in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * v_color; }
)";

const char* fragment_head = R"(
in vec3 v_uv;
in vec4 v_color;
in vec2 v_pos;
uniform sampler2D u_tex;
uniform sampler2D u_mask;
uniform sampler2D u_mask2;
uniform int u_use_mask;
uniform vec3 u_mask_a;
uniform vec3 u_mask_b;
uniform vec3 u_mask2_a;
uniform vec3 u_mask2_b;
uniform float u_time;
uniform vec2 u_texel;
uniform float u_p[16];
out vec4 o_color;
vec4 tex(vec2 uv) { return texture(u_tex, uv); }
float mask_of(sampler2D m, vec3 a, vec3 b) {
  vec3 p = vec3(v_pos, 1.0);
  vec2 uv = vec2(dot(a, p), dot(b, p));
  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 0.0;
  return dot(texture(m, uv).rgb, vec3(0.299, 0.587, 0.114));
}
float mask_k() {
  float k = 1.0;
  if (u_use_mask > 0) k *= mask_of(u_mask, u_mask_a, u_mask_b);
  if (u_use_mask > 1) k *= mask_of(u_mask2, u_mask2_a, u_mask2_b);
  return k;
}
)";

struct Program {
  GLuint id = 0;
  GLint proj = -1, tex = -1, use_mask = -1, time = -1, texel = -1, params = -1;
  GLint mask[2] = {-1, -1}, mask_a[2] = {-1, -1}, mask_b[2] = {-1, -1};
  bool time_dependent = false;
  std::vector<std::pair<std::string, int>> slots;  // effect parameter key -> u_p index
};

GLuint compile(GLenum type, const std::string& src, const std::string& what) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    LOG.always("cannot compile " + what + ": " + buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

Program link(const std::string& vs, const std::string& fs, const std::string& what) {
  Program p;
  GLuint v = compile(GL_VERTEX_SHADER, vs, what + " (vertex)");
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, what + " (fragment)");
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return p;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
    LOG.always("cannot link " + what + ": " + buf);
    glDeleteProgram(id);
    return p;
  }
  p.id = id;
  p.proj = glGetUniformLocation(id, "u_proj");
  p.tex = glGetUniformLocation(id, "u_tex");
  p.use_mask = glGetUniformLocation(id, "u_use_mask");
  for (int i = 0; i < 2; ++i) {
    const std::string n = i ? "u_mask2" : "u_mask";
    p.mask[i] = glGetUniformLocation(id, n.c_str());
    p.mask_a[i] = glGetUniformLocation(id, (n + "_a").c_str());
    p.mask_b[i] = glGetUniformLocation(id, (n + "_b").c_str());
  }
  p.time = glGetUniformLocation(id, "u_time");
  p.texel = glGetUniformLocation(id, "u_texel");
  p.params = glGetUniformLocation(id, "u_p");
  glUseProgram(id);
  glUniform1i(p.tex, 0);
  glUniform1i(p.mask[0], 1);
  glUniform1i(p.mask[1], 2);
  return p;
}

void set_blend(BlendMode b) {
  switch (b) {
    case BlendMode::normal: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::add: glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::multiply:
      glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::screen: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
    case BlendMode::erase:
      glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

struct RenderTarget {
  GLuint fbo = 0, tex = 0, rb = 0;
  int w = 0, h = 0;
  std::shared_ptr<bool> alive;
  ~RenderTarget() {
    if (alive && *alive) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &tex);
      glDeleteRenderbuffers(1, &rb);
    }
  }
};

struct TextTexture {
  std::string key;
  GLuint tex = 0;
  int w = 0, h = 0;
  std::shared_ptr<bool> alive;
  ~TextTexture() {
    if (alive && *alive && tex) glDeleteTextures(1, &tex);
  }
};

struct FontTexture {
  std::weak_ptr<BitmapFont> font;
  GLuint tex = 0;
};

// One drawing surface: the window or a render target.
struct Surface {
  GLuint fbo = 0;
  int px_w = 0, px_h = 0;
  // content -> pixels (bottom-left origin, as GL counts)
  double sx = 1, sy = 1, ox = 0, oy = 0;  // px = cx*sx + ox, py = cy*sy + oy
  struct Clip {
    bool scissor;
    int x, y, w, h;                // scissor rectangle in pixels
    std::vector<Vertex> stencil;   // triangles of a stencil clip
  };
  std::vector<Clip> clips;
  int stencil_depth = 0;
};

// The masks in force: the innermost first, then the one around it.
struct MaskState {
  struct Layer {
    GLuint tex = 0;
    float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    bool operator==(const Layer& o) const {
      return tex == o.tex && std::equal(a, a + 3, o.a) && std::equal(b, b + 3, o.b);
    }
  };
  Layer layer[2];
  int count = 0;
  bool operator==(const MaskState& o) const {
    return count == o.count && (count < 1 || layer[0] == o.layer[0]) && (count < 2 || layer[1] == o.layer[1]);
  }
};

}  // namespace

struct Renderer::Impl {
  Window& window;
  AssetPaths assets;
  TextureCache textures{&assets};
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  Program base, simple;
  std::map<std::string, Program> effect_programs;
  unsigned effects_version = 0;
  std::set<std::string> reported;
  GLuint vao = 0, vbo = 0, ebo = 0;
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
  bool dry = false;  // build batches, issue no GL drawing

  // The batch being built.
  GLuint cur_tex = 0;
  bool cur_repeat = false;
  BlendMode cur_blend = BlendMode::normal;
  const Program* cur_prog = nullptr;
  MaskState cur_mask;
  struct EffectValues {
    float vals[16] = {0};
    float texel[2] = {0, 0};
    bool operator==(const EffectValues& o) const {
      return std::equal(vals, vals + 16, o.vals) && texel[0] == o.texel[0] && texel[1] == o.texel[1];
    }
  };
  EffectValues cur_effect, next_effect;
  bool cur_full = false;  // the batch holds distorted quads or colour gradients

  explicit Impl(Window& w) : window(w) {}

  bool init() {
    std::string vs = vertex_head + vertex_src;
    auto pos = vs.find("VERTEX_KERNEL_CALL");
    vs.replace(pos, 18, "");
    base = link(vs, std::string("#version 330 core\n") + fragment_head +
                        "void main() { o_color = texture(u_tex, v_uv.xy / v_uv.z) * v_color * mask_k(); }\n",
                "the base program");
    simple = link(vertex_head + simple_vertex_src, std::string("#version 330 core\n") + simple_fragment_src,
                  "the plain program");
    if (!base.id || !simple.id) return false;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    verts.reserve(1 << 16);
    idx.reserve(1 << 17);
    return true;
  }

  ~Impl() {
    *alive = false;
    if (!vao) return;  // never had a GL context
    textures.clear();
    for (auto& [k, f] : font_textures) glDeleteTextures(1, &f.tex);
    for (auto& [k, p] : effect_programs)
      if (p.id) glDeleteProgram(p.id);
    if (base.id) glDeleteProgram(base.id);
    if (simple.id) glDeleteProgram(simple.id);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
  }

  // ---- batching ----
  void flush() {
    if (idx.empty()) return;
    if (dry) {
      ++frame_stats.draw_calls;
      frame_stats.vertices += int(verts.size());
      verts.clear();
      idx.clear();
      return;
    }
    const Program* p = cur_prog ? cur_prog : (cur_mask.count || cur_full) ? &base : &simple;
    cur_full = false;
    glUseProgram(p->id);
    glUniform4f(p->proj, float(2 * surface.sx / surface.px_w), float(2 * surface.sy / surface.px_h),
                float(2 * surface.ox / surface.px_w - 1), float(2 * surface.oy / surface.px_h - 1));
    if (cur_prog) {
      glUniform1fv(p->params, 16, cur_effect.vals);
      glUniform1f(p->time, float(time_s));
      glUniform2f(p->texel, cur_effect.texel[0], cur_effect.texel[1]);
    }
    if (p->use_mask >= 0) glUniform1i(p->use_mask, cur_mask.count);
    for (int i = 0; i < cur_mask.count; ++i) {
      glActiveTexture(GLenum(GL_TEXTURE1 + i));
      glBindTexture(GL_TEXTURE_2D, cur_mask.layer[i].tex);
      glUniform3fv(p->mask_a[i], 1, cur_mask.layer[i].a);
      glUniform3fv(p->mask_b[i], 1, cur_mask.layer[i].b);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cur_tex);
    textures.set_repeat(cur_tex, cur_repeat);
    set_blend(cur_blend);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_INT, nullptr);
    ++frame_stats.draw_calls;
    frame_stats.vertices += int(verts.size());
    verts.clear();
    idx.clear();
  }

  // Starts a new batch when the state differs; an effect program's values come from
  // the effect_program() call just before.
  void use(GLuint tex, bool repeat, BlendMode blend, const Program* prog) {
    const MaskState& m = masks.empty() ? MaskState{} : masks.back();
    if (tex != cur_tex || repeat != cur_repeat || blend != cur_blend || prog != cur_prog || !(m == cur_mask) ||
        (prog && !(next_effect == cur_effect))) {
      flush();
      cur_tex = tex;
      cur_repeat = repeat;
      cur_blend = blend;
      cur_prog = prog;
      cur_mask = m;
      if (prog) cur_effect = next_effect;
    }
  }

  std::uint32_t base_index() const { return std::uint32_t(verts.size()); }

  // ---- effects ----
  const Program* effect_program(const Node& n, GLuint tex, int tw, int th) {
    if (n.effect.name.empty()) return nullptr;
    auto& reg = EffectRegistry::shared();
    if (reg.version() != effects_version) {
      for (auto& [k, p] : effect_programs)
        if (p.id) glDeleteProgram(p.id);
      effect_programs.clear();
      effects_version = reg.version();
    }
    auto it = effect_programs.find(n.effect.name);
    if (it == effect_programs.end()) {
      Program p;
      if (const EffectDef* d = reg.find(n.effect.name)) {
        std::string defines;
        int slot = 0;
        for (auto& prm : d->params) {
          if (slot + prm.size > 16) break;
          if (prm.size == 3) {
            defines += "#define " + prm.name + " vec3(u_p[" + std::to_string(slot) + "], u_p[" + std::to_string(slot + 1) +
                       "], u_p[" + std::to_string(slot + 2) + "])\n";
            for (int k = 0; k < 3; ++k) p.slots.emplace_back(prm.name + "." + "rgb"[k], slot + k);
          } else {
            defines += "#define " + prm.name + " u_p[" + std::to_string(slot) + "]\n";
            p.slots.emplace_back(prm.name, slot);
          }
          slot += prm.size;
        }
        std::string vs = vertex_head + vertex_src;
        auto pos = vs.find("VERTEX_KERNEL_CALL");
        if (!d->vertex.empty()) {
          vs.replace(pos, 18, "p = vertex_kernel(p);");
          vs.insert(vs.find("void main()"), "uniform float u_time;\nuniform float u_p[16];\n" + defines + d->vertex + "\n");
        } else {
          vs.replace(pos, 18, "");
        }
        std::string fs = std::string("#version 330 core\n") + fragment_head + defines + d->fragment +
                         "\nvoid main() { o_color = kernel(v_uv.xy / v_uv.z) * v_color * mask_k(); }\n";
        Program built = link(vs, fs, "effect " + d->name);
        if (built.id) LOG("compiled effect " + d->name);
        built.slots = p.slots;
        built.time_dependent = d->time_dependent;
        p = built;
      } else if (reported.insert("effect:" + n.effect.name).second) {
        LOG("unknown effect " + n.effect.name + ": drawn plain");
      }
      it = effect_programs.emplace(n.effect.name, p).first;
    }
    const Program& p = it->second;
    if (!p.id) return nullptr;
    // The object's values go with the batch: draws batch while their values agree.
    float* vals = next_effect.vals;
    std::fill(vals, vals + 16, 0.f);
    next_effect.texel[0] = tw > 0 ? 1.f / tw : 0.f;
    next_effect.texel[1] = th > 0 ? 1.f / th : 0.f;
    if (const EffectDef* d = reg.find(n.effect.name)) {
      auto defs = d->defaults();
      for (auto& [key, slot] : p.slots) {
        double v = 0;
        for (auto& [dk, dv] : defs)
          if (dk == key) v = dv;
        n.effect.get(key, v);
        d->clamp(key, v);
        vals[slot] = float(v);
      }
    }
    (void)tex;
    return &p;
  }

  // ---- geometry helpers ----
  static void color_of(const Color& c, double alpha, std::uint8_t out[4]) {
    const float a = float(std::clamp(c.a * alpha, 0.0, 1.0)), k = a * 255.f;
    out[0] = std::uint8_t(std::clamp(c.r, 0.0f, 1.0f) * k + 0.5f);
    out[1] = std::uint8_t(std::clamp(c.g, 0.0f, 1.0f) * k + 0.5f);
    out[2] = std::uint8_t(std::clamp(c.b, 0.0f, 1.0f) * k + 0.5f);
    out[3] = std::uint8_t(k + 0.5f);
  }

  void push_vertex(const Affine& t, double lx, double ly, double u, double v, double q, const std::uint8_t c[4]) {
    double cx, cy;
    t.apply(lx, ly, cx, cy);
    verts.push_back(Vertex{float(cx), float(cy), float(u * q), float(v * q), float(q), c[0], c[1], c[2], c[3]});
  }

  // A textured quad with corners 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right.
  void quad(const Affine& t, const Pt p[4], const double uv[8], const std::uint8_t c[4], bool projective) {
    double q[4] = {1, 1, 1, 1};
    Pt cp[4];
    if (projective) {
      for (int i = 0; i < 4; ++i) t.apply(p[i].x, p[i].y, cp[i].x, cp[i].y);
      quad_weights(cp, q);
      cur_full = true;
    }
    const std::uint32_t b = base_index();
    verts.resize(b + 4);
    Vertex* v = &verts[b];
    for (int i = 0; i < 4; ++i) {
      v[i] = Vertex{float(t.a * p[i].x + t.c * p[i].y + t.tx), float(t.b * p[i].x + t.d * p[i].y + t.ty), float(uv[2 * i] * q[i]),
                    float(uv[2 * i + 1] * q[i]), float(q[i]), c[0], c[1], c[2], c[3]};
    }
    const std::size_t k = idx.size();
    idx.resize(k + 6);
    std::uint32_t* d = &idx[k];
    d[0] = b, d[1] = b + 1, d[2] = b + 2, d[3] = b, d[4] = b + 2, d[5] = b + 3;
  }

  void box_corners(const Node& n, double w, double h, Pt p[4]) {
    const double x0 = -n.anchor_x * w, y0 = -n.anchor_y * h;
    const QuadPath& q = n.path;
    p[0] = {x0 + q.x1, y0 + q.y1};
    p[1] = {x0 + q.x2, y0 + h + q.y2};
    p[2] = {x0 + w + q.x3, y0 + h + q.y3};
    p[3] = {x0 + w + q.x4, y0 + q.y4};
  }

  void textured_box(const Node& n, const Affine& t, double alpha, const TexRef& tex, double u0, double v0, double u1, double v1,
                    const Color& color) {
    std::uint8_t c[4];
    Color k{n.tint.r * color.r, n.tint.g * color.g, n.tint.b * color.b, n.tint.a * color.a};
    color_of(k, alpha, c);
    const Program* prog = effect_program(n, tex.tex, tex.w, tex.h);
    use(tex.tex, false, n.blend, prog);
    Pt p[4];
    box_corners(n, n.width(), n.height(), p);
    double uv[8] = {u0, v0, u0, v1, u1, v1, u1, v0};
    quad(t, p, uv, c, n.path.any());
  }

  // ---- surfaces and clipping ----
  void apply_scissor() {
    if (dry) return;
    for (auto it = surface.clips.rbegin(); it != surface.clips.rend(); ++it)
      if (it->scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(it->x, it->y, std::max(0, it->w), std::max(0, it->h));
        return;
      }
    glDisable(GL_SCISSOR_TEST);
  }

  void apply_stencil() {
    if (dry) return;
    if (surface.stencil_depth > 0) {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_EQUAL, surface.stencil_depth, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
      glDisable(GL_STENCIL_TEST);
    }
  }

  void stencil_draw(const std::vector<Vertex>& tris, bool increment) {
    flush();
    if (dry) return;
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, surface.stencil_depth, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, increment ? GL_INCR : GL_DECR);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    verts = tris;
    for (std::uint32_t i = 0; i < tris.size(); ++i) idx.push_back(i);
    cur_tex = textures.white().tex;
    cur_prog = nullptr;
    cur_mask = MaskState{};
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  void push_clip(const Node& n, const Affine& t) {
    flush();
    const double w = n.width(), h = n.height();
    const double x0 = -n.anchor_x * w, y0 = -n.anchor_y * h;
    const bool axis = std::abs(t.b) < 1e-9 && std::abs(t.c) < 1e-9;
    Surface::Clip clip{axis, 0, 0, 0, 0, {}};
    if (axis) {
      double ax, ay, bx, by;
      t.apply(x0, y0, ax, ay);
      t.apply(x0 + w, y0 + h, bx, by);
      double px0 = std::min(ax, bx) * surface.sx + surface.ox, px1 = std::max(ax, bx) * surface.sx + surface.ox;
      double py0 = ay * surface.sy + surface.oy, py1 = by * surface.sy + surface.oy;
      if (py0 > py1) std::swap(py0, py1);
      clip.x = int(std::lround(px0));
      clip.y = int(std::lround(py0));
      clip.w = int(std::lround(px1)) - clip.x;
      clip.h = int(std::lround(py1)) - clip.y;
      // Intersect with the enclosing scissor.
      for (auto it = surface.clips.rbegin(); it != surface.clips.rend(); ++it)
        if (it->scissor) {
          int nx0 = std::max(clip.x, it->x), ny0 = std::max(clip.y, it->y);
          int nx1 = std::min(clip.x + clip.w, it->x + it->w), ny1 = std::min(clip.y + clip.h, it->y + it->h);
          clip = {true, nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0), {}};
          break;
        }
      surface.clips.push_back(clip);
      apply_scissor();
    } else {
      std::uint8_t c[4] = {255, 255, 255, 255};
      Pt p[4] = {{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}};
      auto v = [&](const Pt& q) {
        double cx, cy;
        t.apply(q.x, q.y, cx, cy);
        return Vertex{float(cx), float(cy), 0, 0, 1, c[0], c[1], c[2], c[3]};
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

  void pop_clip() {
    flush();
    Surface::Clip clip = std::move(surface.clips.back());
    surface.clips.pop_back();
    if (clip.scissor) {
      apply_scissor();
    } else {
      stencil_draw(clip.stencil, false);
      --surface.stencil_depth;
      apply_stencil();
    }
  }

  // ---- masks ----
  bool push_mask(const Node& n, const Affine& t) {
    const MaskSetting& m = *n.mask;
    TexRef tex = textures.image(m.file, 0, 0, 1, false, true);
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

  // ---- snapshots ----
  RenderTarget* target_for(Snapshot& s) {
    int pw = std::clamp(int(std::lround(std::min(s.width() * pixel_scale, 4096.0))), 1, 4096);
    int ph = std::clamp(int(std::lround(std::min(s.height() * pixel_scale, 4096.0))), 1, 4096);
    auto* rt = static_cast<RenderTarget*>(s.target.get());
    if (rt && rt->w == pw && rt->h == ph) return rt;
    auto made = std::make_shared<RenderTarget>();
    made->alive = alive;
    made->w = pw;
    made->h = ph;
    glGenTextures(1, &made->tex);
    glBindTexture(GL_TEXTURE_2D, made->tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &made->rb);
    glBindRenderbuffer(GL_RENDERBUFFER, made->rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pw, ph);
    glGenFramebuffers(1, &made->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, made->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made->tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, made->rb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) LOG.always("render target incomplete");
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    s.target = made;
    s.redraw_pending = true;
    return made.get();
  }

  void render_snapshot(Snapshot& s) {
    RenderTarget* rt = target_for(s);
    if (dry || (!s.redraw_pending && !s.paint_pending)) return;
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
    glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
    glViewport(0, 0, rt->w, rt->h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    if (s.redraw_pending) {
      glClearColor(s.clear_color.r * s.clear_color.a, s.clear_color.g * s.clear_color.a, s.clear_color.b * s.clear_color.a,
                   s.clear_color.a);
      glClearStencil(0);
      glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      draw_children(*s.group, Affine{}, 1.0);
      flush();
    }
    if (s.paint_pending) {
      draw_children(*s.canvas, Affine{}, 1.0);
      flush();
      auto painted = s.canvas->children();
      s.canvas->remove_all();
      if (s.canvas_mode == Snapshot::CanvasMode::append)
        for (auto& c : painted) s.group->insert(c);
    }
    s.redraw_pending = s.paint_pending = false;
    rendering.pop_back();
    surface = std::move(saved);
    masks = std::move(saved_masks);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    glViewport(0, 0, surface.px_w, surface.px_h);
    apply_scissor();
    apply_stencil();
  }

  // ---- traversal ----
  void draw_children(const Group& g, const Affine& t, double alpha) {
    Affine inner = t;
    if (g.anchor_children) {
      double dx, dy;
      g.children_anchor_offset(dx, dy);
      inner = t * Affine{1, 0, 0, 1, dx, dy};
    }
    for (auto& c : g.children()) draw_node(*c, inner, alpha);
  }

  void draw_node(const Node& n, const Affine& parent, double parent_alpha) {
    if (!n.is_visible) return;
    const double alpha = parent_alpha * n.alpha;
    if (alpha <= 0) return;
    const Affine t = parent * n.local_transform();
    bool masked = n.mask && push_mask(n, t);
    ++frame_stats.objects;
    switch (n.kind()) {
      case NodeKind::group:
      case NodeKind::container: {
        auto& g = static_cast<const Group&>(n);
        if (g.clips()) push_clip(n, t);
        draw_children(g, t, alpha);
        if (g.clips()) pop_clip();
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
      case NodeKind::snapshot: {
        auto& s = const_cast<Snapshot&>(static_cast<const Snapshot&>(n));
        if (s.width() <= 0 || s.height() <= 0) break;
        render_snapshot(s);
        auto* rt = static_cast<RenderTarget*>(s.target.get());
        TexRef tex{rt->tex, 0, 0, 1, 1, rt->w, rt->h, false, true};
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

  // An image's texture, remembered on the object so a frame needs no lookup by name.
  struct ImageRef {
    std::string file;
    bool own = false;
    unsigned generation = 0;
    TexRef tex;
  };
  TexRef image_texture(const Node& n, const std::string& file, double w, double h) {
    const bool own = !n.effect.name.empty();
    auto* ref = static_cast<ImageRef*>(n.render_data.get());
    if (ref && ref->file == file && ref->own == own && ref->generation == textures.generation()) return ref->tex;
    auto made = std::make_shared<ImageRef>(ImageRef{file, own, textures.generation(), textures.image(file, w, h, pixel_scale, hd, own)});
    n.render_data = made;
    return made->tex;
  }

  void draw_image(const Image& im, const Affine& t, double alpha) {
    TexRef tex = image_texture(im, im.file, im.width(), im.height());
    double u0 = tex.u0, v0 = tex.v0, u1 = tex.u1, v1 = tex.v1;
    if (im.src_w > 0 && im.src_h > 0 && tex.w > 0 && tex.h > 0 && !tex.placeholder) {
      const double du = (tex.u1 - tex.u0) / tex.w, dv = (tex.v1 - tex.v0) / tex.h;
      u0 = tex.u0 + im.src_x * du;
      v0 = tex.v0 + im.src_y * dv;
      u1 = u0 + im.src_w * du;
      v1 = v0 + im.src_h * dv;
    }
    textured_box(im, t, alpha, tex, u0, v0, u1, v1, Color{});
  }

  void draw_sprite(const Sprite& sp, const Affine& t, double alpha) {
    int f = sp.sheet_frame() - 1;
    if (f < 0 || f >= sp.sheet->frame_count()) return;
    const FrameRect& r = sp.sheet->frames[std::size_t(f)];
    TexRef tex = image_texture(sp, sp.sheet->file, sp.sheet->sheet_w, sp.sheet->sheet_h);
    const double sw = sp.sheet->sheet_w > 0 ? sp.sheet->sheet_w : tex.w;
    const double sh = sp.sheet->sheet_h > 0 ? sp.sheet->sheet_h : tex.h;
    const double du = (tex.u1 - tex.u0) / sw, dv = (tex.v1 - tex.v0) / sh;
    textured_box(sp, t, alpha, tex, tex.u0 + r.x * du, tex.v0 + r.y * dv, tex.u0 + (r.x + r.w) * du, tex.v0 + (r.y + r.h) * dv,
                 Color{});
  }

  void draw_text(const Text& tx, const Affine& t, double alpha) {
    auto* cache = static_cast<TextTexture*>(tx.render_data.get());
    std::string key = tx.raster_key(pixel_scale);
    if (!cache || cache->key != key) {
      Pixels px = tx.rasterize(pixel_scale);
      if (px.empty()) return;
      auto made = std::make_shared<TextTexture>();
      made->alive = alive;
      made->key = key;
      made->tex = upload_texture(px);
      made->w = px.w;
      made->h = px.h;
      tx.render_data = made;
      cache = made.get();
    }
    TexRef tex{cache->tex, 0, 0, 1, 1, cache->w, cache->h, false, true};
    textured_box(tx, t, alpha, tex, 0, 0, 1, 1, tx.color);
  }

  void draw_bitmap_text(const BitmapText& bt, const Affine& t, double alpha) {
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
      quad(t, p, uv, c, false);
    }
  }

  void draw_mesh(const Mesh& m, const Affine& t, double alpha) {
    TexRef tex = image_texture(m, m.file, m.width(), m.height());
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

  void draw_shape(const Shape& s, const Affine& t, double alpha) {
    const double w = s.width(), h = s.height();
    const double x0 = -s.anchor_x * w, y0 = -s.anchor_y * h;
    // Outline in local coordinates.
    std::vector<Pt> outline;
    bool closed = true;
    const double scale = std::sqrt(std::abs(t.a * t.d - t.b * t.c)) * surface.sx;
    switch (s.kind()) {
      case NodeKind::rect: {
        auto& r = static_cast<const Rect&>(s);
        if (r.corner_radius > 0) {
          outline = rounded_rect_outline(x0, y0, w, h, r.corner_radius, segments_for(r.corner_radius * scale) / 2 + 2);
        } else {
          Pt p[4];
          box_corners(s, w, h, p);
          outline = {p[0], p[1], p[2], p[3]};
        }
        break;
      }
      case NodeKind::circle:
        outline = ellipse_outline(x0 + w / 2, y0 + h / 2, w / 2, h / 2, segments_for(w / 2 * scale));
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
      auto band = stroke_band(outline, s.stroke_width, closed);
      for (auto& p : band) push_vertex(t, p.x, p.y, white.u0, white.v0, 1, c);
      for (std::uint32_t i = 0; i < band.size(); ++i) idx.push_back(b + i);
    }
  }

  void fill_outline(const Shape& s, const Affine& t, double alpha, const std::vector<Pt>& outline, double x0, double y0,
                    double w, double h) {
    Color base{s.tint.r * s.fill.r, s.tint.g * s.fill.g, s.tint.b * s.fill.b, s.tint.a * s.fill.a};
    if (base.a <= 0 && !s.image_fill && !s.gradient) return;
    TexRef tex;
    bool repeat = false;
    const ImageFill* f = s.image_fill ? &*s.image_fill : nullptr;
    if (f) {
      repeat = f->repeat;
      tex = textures.image(f->file, w, h, pixel_scale, hd, repeat || !s.effect.name.empty());
    } else {
      tex = s.effect.name.empty() ? textures.white() : textures.white_own();
    }
    const Program* prog = effect_program(s, tex.tex, tex.w, tex.h);
    use(tex.tex, repeat, s.blend, prog);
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
      if (!repeat) {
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
    if (s.gradient) cur_full = true;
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
        cur_full = true;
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
      auto tris = triangulate(outline);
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
  }

  // ---- frame ----
  void draw(const Group& root, const Screen& screen, double time_ms, bool dry_run = false) {
    dry = dry_run;
    frame_stats = RenderStats{};
    time_s = time_ms / 1000.0;
    pixel_scale = screen.scale();
    hd = pixel_scale >= 1.75;
    surface = Surface{};
    surface.fbo = 0;
    surface.px_w = std::max(1, window.drawable_width());
    surface.px_h = std::max(1, window.drawable_height());
    // Content to window pixels with the letterbox; GL counts rows from the bottom.
    surface.sx = screen.scale() * surface.px_w / std::max(1, screen.window_width);
    surface.sy = -screen.scale() * surface.px_h / std::max(1, screen.window_height);
    surface.ox = screen.offset_x() * surface.px_w / std::max(1, screen.window_width);
    surface.oy = surface.px_h - screen.offset_y() * surface.px_h / std::max(1, screen.window_height);
    masks.clear();
    if (!dry) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, surface.px_w, surface.px_h);
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_STENCIL_TEST);
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      glClearColor(clear.r, clear.g, clear.b, clear.a);
      glClearStencil(0);
      glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      glActiveTexture(GL_TEXTURE0);
    }
    cur_tex = 0;
    cur_prog = nullptr;
    cur_mask = MaskState{};
    draw_node(root, Affine{}, 1.0);
    flush();
    if (!dry) {
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_STENCIL_TEST);
    }
    stats = frame_stats;
    dry = false;
  }

  Pixels read(GLuint fbo, int w, int h, bool flip) const {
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
};

Renderer::Renderer(Window& window) : impl_(std::make_unique<Impl>(window)) {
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
