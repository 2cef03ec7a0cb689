/*
 * Builds the record of the pool effect, whose kernel runs as one chain: it wobbles the
 * coordinates, takes two four-octave sums as an offset, feeds that to two six-octave sums, and
 * lets the result steer the colour mix.
 */
#include "game/effects/shaders/shader_pool.hpp"

namespace game::shaders::shader_pool {

// Slowly drifting marbled colour: domain warping of fractal sums of a sine pattern, blended
// between three colours and multiplied with the texture.
ShaderDefinition definition() {
  ShaderDefinition d;
  d.name = "pool_shader";
  // Registration gives these a default of 0, 0, 0, so an object that sets none of them is drawn
  // black.
  d.colors = {"color1", "color2", "color3"};
  // pool_fbm4 divides by 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375, which keeps its sum within -1 to 1
  // and so the later 0.5 + 0.5 * sum within 0 to 1.
  d.fragment = R"(float pool_n(vec2 p) { return sin(p.x) * sin(p.y); }
vec2 pool_m(vec2 p) { return vec2(0.8 * p.x - 0.6 * p.y, 0.6 * p.x + 0.8 * p.y); }
float pool_fbm4(vec2 p) {
  float f = 0.5 * pool_n(p);
  p = 2.02 * pool_m(p); f += 0.25 * pool_n(p);
  p = 2.03 * pool_m(p); f += 0.125 * pool_n(p);
  p = 2.01 * pool_m(p); f += 0.0625 * pool_n(p);
  return f / 0.9375;
}
float pool_fbm6(vec2 p) {
  float f = 0.5 * (0.5 + 0.5 * pool_n(p));
  p = 2.02 * pool_m(p); f += 0.25 * (0.5 + 0.5 * pool_n(p));
  p = 2.03 * pool_m(p); f += 0.125 * (0.5 + 0.5 * pool_n(p));
  p = 2.01 * pool_m(p); f += 0.0625 * (0.5 + 0.5 * pool_n(p));
  p = 2.04 * pool_m(p); f += 0.03125 * (0.5 + 0.5 * pool_n(p));
  p = 2.01 * pool_m(p); f += 0.015625 * (0.5 + 0.5 * pool_n(p));
  return f / 0.96875;
}
vec4 kernel(vec2 uv) {
  float t = u_time;
  vec2 q = 2.0 * uv - vec2(1.0);
  q += 0.05 * sin(vec2(0.27, 0.23) * 3.0 * t + length(q) * vec2(4.1, 4.3));
  vec2 o = vec2(pool_fbm4(0.9 * q), pool_fbm4(0.9 * q + vec2(7.8)));
  o += 0.04 * sin(vec2(0.12, 0.14) * 5.0 * t + length(o));
  vec2 n = vec2(pool_fbm6(3.0 * o + vec2(16.8)), pool_fbm6(3.0 * o + vec2(11.5)));
  float f = 0.5 + 0.5 * pool_fbm4(1.8 * q + 6.0 * n);
  f = mix(f, 3.5 * f * f * f, f * abs(n.x));
  vec3 col = mix(color1, color2, f);
  col = mix(col, color3, 0.1 * dot(n, n));
  return vec4(col, 1.0) * tex(uv);
}
)";
  return d;
}

}  // namespace game::shaders::shader_pool
