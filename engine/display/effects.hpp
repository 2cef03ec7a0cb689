#pragma once
// The registry of named fill effects. An effect is a GLSL kernel with named numeric
// parameters; the renderer compiles it on first use.
//
// Fragment kernel: defines `vec4 kernel(vec2 uv)` returning a premultiplied colour for the
// texture coordinate uv (0..1 across the object). It may call `vec4 tex(vec2 uv)` (the
// object's texture) and read `u_time` (running seconds), `u_texel` (one texel in uv units)
// and every parameter by its own name: a number parameter is a float, a colour parameter a
// vec3. The renderer multiplies the result by the object's tint and alpha.
// Vertex kernel (optional): defines `vec2 vertex_kernel(vec2 position)` working on content
// coordinates.
#include <array>
#include <map>
#include <string>
#include <vector>

namespace engine::display {

struct EffectParam {
  std::string name;
  int size = 1;  // 1: a number; 3: a colour (set as NAME.r, NAME.g, NAME.b)
  std::array<double, 3> value{0, 0, 0};  // default
  double min = -1e9, max = 1e9;
};

struct EffectDef {
  std::string name;  // "filter.custom.flag_shader"
  std::string fragment;
  std::string vertex;
  std::vector<EffectParam> params;
  bool time_dependent = false;
  // Parameter keys with their defaults, as an object's EffectSetting holds them.
  std::vector<std::pair<std::string, double>> defaults() const;
  // Clamps a value to its parameter's range; false for an unknown key.
  bool clamp(const std::string& key, double& value) const;
  // The parameter a key names ("NAME", or "NAME.r" of a colour), or null.
  const EffectParam* param_of(const std::string& key) const;
};

class EffectRegistry {
 public:
  // The registry of this run, with the built-in effects: "filter.grayscale",
  // "filter.sepia" (intensity), "filter.brightness" (intensity), "filter.colorChannelOffset"
  // (xTexels, yTexels) and "filter.blurGaussian" (blurSize, sigma).
  static EffectRegistry& shared();
  // Adds or replaces an effect; false (logged) when the name or kernel is empty.
  bool add(EffectDef def);
  const EffectDef* find(const std::string& name) const;
  // Every registered effect's name.
  std::vector<std::string> names() const;
  void remove(const std::string& name);
  // Bumped on every change, so the renderer knows to rebuild programs.
  unsigned version() const { return version_; }

 private:
  EffectRegistry();
  std::map<std::string, EffectDef> defs_;
  unsigned version_ = 0;
};

}  // namespace engine::display
