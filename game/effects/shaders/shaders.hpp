#pragma once
// The game's filter effects. Each effect is a small module (shader_flag, shader_water, ...)
// returning one definition record: a GLSL fragment kernel, its category, group and name, whether
// it changes with time, and its parameters. register_all() hands them to the display's effect
// registry as "filter.custom.<name>", in the order the start-up registers them.
#include <string>
#include <vector>

namespace game::shaders {

// A per-object number parameter.
struct ShaderParam {
  std::string name;
  double default_value = 0, min = 0, max = 1;
};

struct ShaderDefinition {
  std::string language = "glsl";
  std::string category = "filter";
  std::string group = "custom";
  std::string name;
  bool is_time_dependent = true;
  std::vector<ShaderParam> vertex_data;  // four number slots (index 0 to 3)
  std::vector<std::string> colors;       // named three-component colours (index 0 to 2)
  // Defines `vec4 kernel(vec2 uv)`; reads the texture through `tex(uv)`, the running time in
  // seconds as `u_time` and each parameter by its name. The renderer multiplies in the tint.
  std::string fragment;
  std::string full_name() const { return category + "." + group + "." + name; }
};

// The modules in the order of registration.
std::vector<ShaderDefinition> definitions();
// Registers the six effects, in order; verbose logs each one's kernel (the setting `debug`).
// Returns the full names registered.
std::vector<std::string> register_all(bool verbose = false);

// The two displacement steps shared by the cloth effects: u moves by fu × amount along a sine of
// v, then v by fv × amount along a cosine of the new u. Text for a kernel body working on `p`.
std::string wave_steps(double fu, double fv);
// A cloth effect: the four wave parameters (amount 0.25) and the given steps on `p`, then one
// texture read at `p`.
ShaderDefinition wave_effect(const std::string& name, const std::string& steps);
// The four wave parameters with the given default amount.
std::vector<ShaderParam> wave_params(double amount);

}  // namespace game::shaders
