// The GL programs: the base and plain shaders (and their variants that leave out what a
// batch does not sample), and one program per fill effect, compiled from the effect
// registry's kernels when first drawn.
#include "engine/render/renderer_impl.hpp"

namespace engine::render {
static log::Logger LOG{"RENDER"};

namespace {
// Every program starts with this line and reads the same vertex layout.
const std::string vertex_head = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec3 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_mask;
layout(location = 4) in float a_masks;
layout(location = 5) in vec4 a_mask_rect;
layout(location = 6) in vec4 a_mask2_rect;
uniform vec4 u_proj;
)";

const char* vertex_src = R"(
out vec3 v_uv;
out vec4 v_color;
out vec4 v_mask;
flat out float v_masks;
flat out vec4 v_mask_rect;
flat out vec4 v_mask2_rect;
void main() {
  vec2 p = a_pos;
  VERTEX_KERNEL_CALL
  v_mask = a_mask;
  v_masks = a_masks;
  v_mask_rect = a_mask_rect;
  v_mask2_rect = a_mask2_rect;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(p * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// The common case, no mask, no corner distortion and one colour per quad: fewer values to
// interpolate. The masks field rides with the texture coordinate (one value fewer for the
// rasteriser to set up per triangle); it is the same at the three corners, so it arrives as
// it left.
const char* simple_vertex_src = R"(
out vec3 v_uvm;
flat out vec4 v_color;
void main() {
  v_uvm = vec3(a_uv.xy, a_masks);
  v_color = a_color;
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";
const char* blend_out_src = R"(
// Every blend mode through one blend function (source + destination x (1 - factor), the
// factor the second output): draws of different modes share a batch and keep their order.
layout(location = 0, index = 0) out vec4 o_color;
layout(location = 0, index = 1) out vec4 o_factor;
void put(vec4 c) {
  // The vertex's masks field carries 4 x the mode (rounded: it may come interpolated).
  float mode = floor(mod(MASKS + 0.5, 32.0) * 0.25);
  if (mode < 0.5) {                    // normal
    o_color = c;
    o_factor = vec4(c.a);
  } else if (mode < 1.5) {  // add
    o_color = c;
    o_factor = vec4(0.0, 0.0, 0.0, c.a);
  } else if (mode < 2.5) {  // multiply: the destination times (colour + 1 - alpha)
    o_color = vec4(0.0, 0.0, 0.0, c.a);
    o_factor = vec4(vec3(c.a) - c.rgb, c.a);
  } else if (mode < 3.5) {  // screen
    o_color = c;
    o_factor = c;
  } else {  // erase
    o_color = vec4(0.0);
    o_factor = vec4(c.a);
  }
}
)";

const char* simple_fragment_src = R"(
in vec3 v_uvm;
flat in vec4 v_color;
#define MASKS v_uvm.z
uniform sampler2D u_tex;
uniform sampler2D u_text;
)";
// A vertex whose masks field is 32 or more samples the text page.
const char* simple_fragment_main = R"(
void main() {
#if defined(TEXT) && defined(PAGE)
  vec4 t = v_uvm.z >= 31.5 ? texture(u_text, v_uvm.xy) : texture(u_tex, v_uvm.xy);
#elif defined(TEXT)
  vec4 t = texture(u_text, v_uvm.xy);
#else
  vec4 t = texture(u_tex, v_uvm.xy);
#endif
  put(t * v_color);
}
)";

const char* fragment_head = R"(
in vec3 v_uv;
in vec4 v_color;
in vec4 v_mask;
flat in float v_masks;
flat in vec4 v_mask_rect;
flat in vec4 v_mask2_rect;
#define MASKS v_masks
uniform sampler2D u_tex;
uniform sampler2D u_text;
uniform sampler2D u_mask;
uniform sampler2D u_mask2;
uniform float u_time;
uniform vec2 u_texel;
uniform float u_p[16];
)";
const char* fragment_tools = R"(
vec4 tex(vec2 uv) { return texture(u_tex, uv); }
// uv runs 0..1 across the mask image, which lies at rect (u0, v0, u1, v1) of its texture.
float mask_of(sampler2D m, vec2 uv, vec4 rect) {
  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 0.0;
  return dot(texture(m, mix(rect.xy, rect.zw, uv)).rgb, vec3(0.299, 0.587, 0.114));
}
float mask_k() {
  float k = 1.0;
  float count = mod(v_masks, 4.0);
#ifdef MASK1
  if (count > 0.5) k *= mask_of(u_mask, v_mask.xy, v_mask_rect);
#endif
#ifdef MASK2
  if (count > 1.5) k *= mask_of(u_mask2, v_mask.zw, v_mask2_rect);
#endif
  return k;
}
)";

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
  // Detached, the shaders go now: one still attached lives (with all the driver keeps of its
  // compile) as long as the program does.
  glDetachShader(id, v);
  glDetachShader(id, f);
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
  p.text = glGetUniformLocation(id, "u_text");
  p.mask[0] = glGetUniformLocation(id, "u_mask");
  p.mask[1] = glGetUniformLocation(id, "u_mask2");
  p.time = glGetUniformLocation(id, "u_time");
  p.texel = glGetUniformLocation(id, "u_texel");
  p.params = glGetUniformLocation(id, "u_p");
  glUseProgram(id);
  glUniform1i(p.tex, 0);
  glUniform1i(p.text, 3);
  glUniform1i(p.mask[0], 1);
  glUniform1i(p.mask[1], 2);
  return p;
}

const char* base_fragment_main =
    "void main() {\n"
    "  vec2 uv = v_uv.xy / v_uv.z;\n"
    "  // 128 and over: a repeating fill, its coordinates in repeats, wraps within its\n"
    "  // tile's place on the page (u0, v0, u1, v1).\n"
    "  if (v_masks >= 128.0) uv = mix(v_mask_rect.xy, v_mask_rect.zw, fract(uv));\n"
    "#if defined(TEXT) && defined(PAGE)\n"
    "  vec4 t = mod(v_masks, 64.0) >= 32.0 ? texture(u_text, uv) : texture(u_tex, uv);\n"
    "#elif defined(TEXT)\n"
    "  vec4 t = texture(u_text, uv);\n"
    "#else\n"
    "  vec4 t = texture(u_tex, uv);\n"
    "#endif\n"
    "  vec4 c = t * v_color;\n"
    "  // 64 to 127: a copy in the colour v_mask lies right below, and this one goes over it.\n"
    "  if (mod(v_masks, 128.0) >= 64.0) c += (1.0 - c.a) * t * v_mask;\n"
    "  put(c * mask_k());\n"
    "}\n";

// The program for a batch with these features: what no piece of the batch samples (the text
// page, the atlas page, a mask) is left out of it, as the software rasteriser would sample
// every texture a program names for every pixel. Each pixel drawn comes out as the program
// with every feature draws it.
Program build_program(unsigned features) {
  std::string defines = "#version 330 core\n";
  if (features & ProgramFeatures::text) defines += "#define TEXT\n";
  if (features & ProgramFeatures::page) defines += "#define PAGE\n";
  if (features & ProgramFeatures::mask1) defines += "#define MASK1\n";
  if (features & ProgramFeatures::mask2) defines += "#define MASK2\n";
  if (!(features & ProgramFeatures::full))
    return link(vertex_head + simple_vertex_src, defines + simple_fragment_src + blend_out_src + simple_fragment_main,
                "the plain program");
  std::string vs = vertex_head + vertex_src;
  vs.replace(vs.find("VERTEX_KERNEL_CALL"), 18, "");
  return link(vs, defines + fragment_head + blend_out_src + fragment_tools + base_fragment_main, "the base program");
}

}  // namespace

const Program& Renderer::Impl::program_for(unsigned features) {
  if (features == ProgramFeatures::all_full) return base;
  if (features == ProgramFeatures::all_plain) return simple;
  const Program& p = variants[features];
  if (p.id) return p;
  return features & ProgramFeatures::full ? base : simple;
}

bool Renderer::Impl::init() {
  base = build_program(ProgramFeatures::all_full);
  simple = build_program(ProgramFeatures::all_plain);
  if (!base.id || !simple.id) return false;
  // Every variant is made here, not in the frame that first needs it: compiling one takes
  // milliseconds. One that cannot be made leaves its batches to the program with every feature.
  using namespace ProgramFeatures;
  for (unsigned samples : {text, page, text | page}) {
    if (samples != all_plain) variants[samples] = build_program(samples);
    for (unsigned masked : {0u, mask1, mask1 | mask2})
      if ((full | samples | masked) != all_full) variants[full | samples | masked] = build_program(full | samples | masked);
  }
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
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, m)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, masks)));
  for (GLuint i = 0; i < 2; ++i) {
    glEnableVertexAttribArray(5 + i);
    glVertexAttribPointer(5 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mr) + 16 * i));
  }
  verts.reserve(1 << 16);
  idx.reserve(1 << 17);
  return true;
}

Renderer::Impl::~Impl() {
  *alive = false;
  if (!vao) return;  // never had a GL context
  textures.clear();
  for (auto& [k, f] : font_textures) glDeleteTextures(1, &f.tex);
  for (auto& [k, p] : effect_programs)
    if (p.id) glDeleteProgram(p.id);
  for (auto& p : variants)
    if (p.id) glDeleteProgram(p.id);
  if (base.id) glDeleteProgram(base.id);
  if (simple.id) glDeleteProgram(simple.id);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ebo);
  glDeleteVertexArrays(1, &vao);
}

const Program& Renderer::Impl::effect_program_named(const std::string& name) {
  auto& reg = EffectRegistry::shared();
  if (reg.version() != effects_version) {
    for (auto& [k, p] : effect_programs)
      if (p.id) glDeleteProgram(p.id);
    effect_programs.clear();
    for (auto& u : effect_uses) u = EffectUse{};
    effects_version = reg.version();
  }
  auto it = effect_programs.find(name);
  if (it == effect_programs.end()) {
    Program p;
    if (const EffectDef* d = reg.find(name)) {
      std::string defines;
      int slot = 0;
      for (auto& prm : d->params) {
        if (slot + prm.size > 16) break;
        if (prm.size == 3) {
          defines += "#define " + prm.name + " vec3(u_p[" + std::to_string(slot) + "], u_p[" + std::to_string(slot + 1) +
                     "], u_p[" + std::to_string(slot + 2) + "])\n";
          for (int k = 0; k < 3; ++k) p.slots.push_back({prm.name + "." + "rgb"[k], slot + k});
        } else {
          defines += "#define " + prm.name + " u_p[" + std::to_string(slot) + "]\n";
          p.slots.push_back({prm.name, slot});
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
      std::string fs = std::string("#version 330 core\n#define MASK1\n#define MASK2\n") + fragment_head +
                       blend_out_src + fragment_tools + defines + d->fragment +
                       "\nvoid main() { put(kernel(v_uv.xy / v_uv.z) * v_color * mask_k()); }\n";
      Program built = link(vs, fs, "effect " + d->name);
      if (built.id) LOG("compiled effect " + d->name);
      built.slots = p.slots;
      for (std::size_t i = 0; i < built.slots.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
          if (built.slots[i].key == built.slots[j].key) built.distinct_keys = false;
      const auto defaults = d->defaults();
      for (auto& sl : built.slots) {
        for (auto& [dk, dv] : defaults)
          if (dk == sl.key) sl.value = dv;
        if (const EffectParam* prm = d->param_of(sl.key)) sl.lo = prm->min, sl.hi = prm->max, sl.ranged = true;
      }
      built.time_dependent = d->time_dependent;
      built.moves_vertices = !d->vertex.empty();
      p = built;
    } else if (reported.insert("effect:" + name).second) {
      LOG("unknown effect " + name + ": drawn plain");
    }
    it = effect_programs.emplace(name, p).first;
  }
  return it->second;
}

const Program* Renderer::Impl::effect_program(const Node& n, GLuint tex, int tw, int th) {
  const std::string& name = n.effect.name;
  if (name.empty()) return nullptr;
  const Program* found = nullptr;
  if (EffectRegistry::shared().version() == effects_version)
    for (const auto& u : effect_uses)
      if (u.prog && same_string(u.name, name)) {
        found = u.prog;
        break;
      }
  if (!found) {
    found = &effect_program_named(name);  // a changed registry empties effect_uses first
    EffectUse& u = effect_uses[effect_use_next++ % effect_uses.size()];
    u.name = name;
    u.prog = found;
  }
  const Program& p = *found;
  if (!p.id) return nullptr;
  // The object's values go with the batch: draws batch while their values agree.
  float* vals = next_effect.vals;
  std::fill(vals, vals + 16, 0.f);
  next_effect.texel[0] = tw > 0 ? 1.f / tw : 0.f;
  next_effect.texel[1] = th > 0 ? 1.f / th : 0.f;
  // A program with an id was built from a definition the registry still holds. The object's
  // parameters usually stand in the slots' order (they start as the definition's defaults):
  // while they do, each is read in its place; past the first out of order, by key. The first
  // key that matches is the one that counts, as EffectSetting::get finds it.
  const auto& params = n.effect.params;
  bool in_order = p.distinct_keys;
  for (std::size_t i = 0; i < p.slots.size(); ++i) {
    const Program::Slot& sl = p.slots[i];
    double v = sl.value;
    if (in_order && i < params.size() && same_string(params[i].first, sl.key)) {
      v = params[i].second;
    } else {
      in_order = false;
      n.effect.get(sl.key, v);
    }
    if (sl.ranged) v = std::clamp(v, sl.lo, sl.hi);
    vals[sl.index] = float(v);
  }
  (void)tex;
  return &p;
}

}  // namespace engine::render
