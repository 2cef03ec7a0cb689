// The programs drawn once, off the picture, in every state a batch can draw them in, before
// the first frame of play. A GL driver finishes a program for the state it is drawn in (the
// blend and stencil state, the target's format, and for each texture it samples its wrapping
// and whether each side is a power of two) at its first draw in that state, and a software
// driver takes tens of milliseconds for each: left to play, that falls in some frame.
#include "engine/render/renderer_impl.hpp"

#include <chrono>

namespace engine::render {
static log::Logger LOG{"RENDER"};

namespace {

// The textures a batch samples, told apart as the driver tells them apart: an atlas page
// (both sides a power of two, clamped), a page only as high as what it holds (its width a
// power of two, its height seldom one), a picture, text or target of its own (its sides
// seldom powers of two; clamped, or wrapping as a repeating fill).
struct Kind {
  int w, h;
  bool repeat;
};
constexpr Kind kPage{4, 4, false};
constexpr Kind kOwn{3, 3, false};
constexpr Kind kOwnRepeat{3, 3, true};
constexpr Kind kOwnWide{4, 3, false};
constexpr Kind kinds[] = {kPage, kOwn, kOwnRepeat, kOwnWide};

// Which kinds of its own texture each program meets (bits of `kinds`): the plain picture
// program every kind a picture can be (pages, pictures of their own, repeating fills), the
// other programs that sample a page either shape of page or a picture or text of its own (a
// skin's page, short, is drawn by the programs of text beside pictures and of distorted
// quads too), an effect its piece's own texture, plain or wrapping.
// A program that samples only the text page meets none (a page stands in). Each compile
// costs the driver tens of milliseconds, so what the batches do not meet is left out.
constexpr unsigned pages_and_own = 1u << 0 | 1u << 1 | 1u << 3;
unsigned kinds_of(unsigned features, bool effect) {
  using namespace ProgramFeatures;
  if (effect) return 1u << 1 | 1u << 2;
  if (!(features & page)) return 1u << 0;
  if (features == page) return pages_and_own | 1u << 2;
  return pages_and_own;
}

}  // namespace

void Renderer::Impl::warm_up() {
  auto& reg = EffectRegistry::shared();
  const bool programs_due = !warmed_programs;
  const bool effects_due = warmed_effects_version != reg.version();
  if (dry || !vao || (!programs_due && !effects_due)) return;
  gl_time::Span gl;
  const auto t0 = std::chrono::steady_clock::now();
  // The programs to draw: the base and plain ones and their variants (once), and every
  // registered effect's (again whenever the registry changes).
  std::vector<std::pair<const Program*, unsigned>> programs;  // program, the kinds it meets
  using namespace ProgramFeatures;
  if (programs_due) {
    programs.emplace_back(&base, kinds_of(all_full, false));
    programs.emplace_back(&simple, kinds_of(all_plain, false));
    for (unsigned f = 0; f < count; ++f)
      if (variants[f].id) programs.emplace_back(&variants[f], kinds_of(f, false));
  }
  if (effects_due)
    for (const auto& name : reg.names())
      if (const Program& p = effect_program_named(name); p.id) programs.emplace_back(&p, kinds_of(0, true));

  // One small texture of each kind, and a render target of the targets' format.
  std::vector<GLuint> made;
  auto texture_of = [&](const Kind& k) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, k.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, k.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    const std::vector<std::uint8_t> px(std::size_t(k.w) * k.h * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, k.w, k.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    made.push_back(t);
    return t;
  };
  std::vector<GLuint> own;
  for (const Kind& k : kinds) own.push_back(texture_of(k));
  const GLuint page_tex = own[0];
  textures.white();  // the page an effect's unmasked units sample
  auto target = make_target(4, 4);

  // One triangle, inside one pixel of the surface's corner.
  const std::uint8_t c[4] = {0, 0, 0, 0};
  const Vertex tri[3] = {Vertex(-1, -1, 0, 0, 1, c), Vertex(-0.99f, -1, 1, 0, 1, c), Vertex(-1, -0.99f, 0, 1, 1, c)};
  const std::uint32_t ids[3] = {0, 1, 2};
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  upload(GL_ARRAY_BUFFER, vbo_capacity, tri, sizeof tri);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  upload(GL_ELEMENT_ARRAY_BUFFER, ebo_capacity, ids, sizeof ids);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  set_blend_function();
  const float proj[4] = {1, 1, 0, 0};
  int draws = 0;
  auto draw_with = [&](const Program& p, GLuint tex0) {
    glUseProgram(p.id);
    glUniform4fv(p.proj, 1, proj);
    std::copy_n(proj, 4, p.last_proj);
    for (int unit = 1; unit <= 3; ++unit) {
      glActiveTexture(GLenum(GL_TEXTURE0 + unit));
      glBindTexture(GL_TEXTURE_2D, page_tex);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex0);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    ++draws;
  };
  for (GLuint fbo : {GLuint(0), target->fbo}) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, 4, 4);
    // Inside a stencil clip only the plain picture program, from either shape of page or a
    // picture of its own: clips that need the stencil (turned containers) are few and hold
    // pictures.
    for (bool clipped : {false, true}) {
      if (clipped) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      } else {
        glDisable(GL_STENCIL_TEST);
      }
      for (const auto& [p, meets] : programs) {
        if (clipped && p != &program_for(page)) continue;
        for (std::size_t k = 0; k < own.size(); ++k)
          if ((clipped ? pages_and_own : meets) >> k & 1) draw_with(*p, own[k]);
      }
    }
    // A stencil clip's own drawing: its shape counted in and out of the stencil, no colour.
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (GLenum op : {GLenum(GL_INCR), GLenum(GL_DECR)}) {
      glStencilOp(GL_KEEP, GL_KEEP, op);
      draw_with(program_for(page), page_tex);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  target.reset();
  glDeleteTextures(GLsizei(made.size()), made.data());
  // The frame sets all it needs; what it takes for known is put back as the frame left it.
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
  glActiveTexture(GL_TEXTURE0);
  gl_scissor_known = false;
  warmed_programs = true;
  warmed_effects_version = reg.version();
  LOG("warmed " + std::to_string(programs.size()) + " programs in " + std::to_string(draws) + " draws, " +
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count()) + " ms");
}

}  // namespace engine::render
