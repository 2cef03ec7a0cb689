#include "game/effects/shaders/shader_water.hpp"

namespace game::shaders::shader_water {

// Rippling water: two fixed ripples in each direction. The parameters are declared and ignored.
ShaderDefinition definition() {
  ShaderDefinition d;
  d.name = "water_shader";
  d.vertex_data = wave_params(0);
  d.fragment = R"(vec4 kernel(vec2 uv) {
  float t = u_time;
  float du = 0.005 * cos(-2.0 * t + 60.0 * uv.y) + 0.009 * cos(-2.3 * t + 5.0 * uv.y);
  float dv = 0.005 * sin(-3.0 * t + 30.0 * uv.x) + 0.019 * sin(-2.7 * t + 7.0 * uv.x);
  return tex(uv + vec2(du, dv));
}
)";
  return d;
}

}  // namespace game::shaders::shader_water
