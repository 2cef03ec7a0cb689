#include "game/effects/shaders/shader_logo_text_fill.hpp"

namespace game::shaders::shader_logo_text_fill {

// Outline, drop shadow and a two-colour gradient for a title drawn into a snapshot. width and
// height are the snapshot's size in pixels, so one step is one texel.
ShaderDefinition definition() {
  ShaderDefinition d;
  d.name = "logo_text_fill";
  d.is_time_dependent = false;
  d.vertex_data = {{"width", 1, 1, 1000}, {"height", 1, 1, 1000}, {"not_used", 1, 0, 1}, {"not_used", 0, 0, 1}};
  d.fragment = R"(vec4 kernel(vec2 uv) {
  float hstep = 1.0 / width;
  float vstep = 1.0 / height;
  float outline = 0.0;
  float shadow = 0.0;
  for (int k = 1; k <= 32; ++k) {
    float a = float(k) * 3.14159265358979 / 16.0;
    vec2 d = vec2(cos(a) * hstep, sin(a) * vstep);
    outline = max(outline, tex(uv + d).a);
    shadow = max(shadow, tex(uv + vec2(0.0, -1.5 * vstep) + d).a);
  }
  vec4 layers = vec4(85.0, 31.0, 31.0, 255.0) / 255.0 * outline + vec4(0.0, 0.0, 0.0, 0.25) * shadow;
  vec4 grad = uv.y * vec4(245.0, 98.0, 0.0, 255.0) / 255.0 + (1.0 - uv.y) * vec4(255.0, 252.0, 64.0, 255.0) / 255.0;
  vec4 text = tex(uv) * grad;
  return mix(layers, text, text.a);
}
)";
  return d;
}

}  // namespace game::shaders::shader_logo_text_fill
