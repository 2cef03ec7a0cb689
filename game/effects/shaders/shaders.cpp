/*
 * Builds the records of the game's filter effects and hands them to the display's effect registry.
 * The wave helpers write kernel source for the cloth modules, definitions() collects one record
 * from each module, and register_all() turns each record into an EffectDef. Parameter names must
 * match the identifiers in the kernel text.
 */
#include "game/effects/shaders/shaders.hpp"

#include <set>

#include "engine/display/effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/shaders/shader_flag.hpp"
#include "game/effects/shaders/shader_flag_h.hpp"
#include "game/effects/shaders/shader_logo_text_fill.hpp"
#include "game/effects/shaders/shader_pool.hpp"
#include "game/effects/shaders/shader_water.hpp"
#include "game/effects/shaders/shader_water_flag.hpp"

namespace game::shaders {

std::string wave_steps(double fu, double fv) {
  const std::string a = utils::number_text(fu), b = utils::number_text(fv);
  // The second line reads the p.x that the first has just changed, so their order shapes the wave.
  // With fu 0.1 and the default amount 0.25 the sideways shift stays within 0.025.
  return "  p.x = p.x + " + a + " * amount * sin(intensity * p.y + w);\n" +  //
         "  p.y = p.y + " + b + " * amount * cos(intensity * p.x + w);\n";
}

std::vector<ShaderParam> wave_params(double amount) {
  return {{"amount", amount, 0, 1}, {"intensity", 1, 0, 100}, {"speed", 1, 0, 100}, {"offset", 0, 0, 100}};
}

ShaderDefinition wave_effect(const std::string& name, const std::string& steps) {
  ShaderDefinition d;
  d.name = name;
  d.vertex_data = wave_params(0.25);
  d.fragment = "vec4 kernel(vec2 uv) {\n  vec2 p = uv;\n  float w = (u_time + offset) * speed;\n" + steps + "  return tex(p);\n}\n";
  return d;
}

std::vector<ShaderDefinition> definitions() {
  return {shader_flag::definition(), shader_water::definition(),     shader_flag_h::definition(),
          shader_pool::definition(), shader_water_flag::definition(), shader_logo_text_fill::definition()};
}

std::vector<std::string> register_all(bool verbose) {
  std::vector<std::string> names;
  for (const ShaderDefinition& d : definitions()) {
    engine::display::EffectDef def;
    def.name = d.full_name();
    def.fragment = d.fragment;
    def.time_dependent = d.is_time_dependent;
    // Kernels read parameters by name, so a repeated name (the unused slots) is told apart by
    // its slot number.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < d.vertex_data.size(); ++i) {
      const ShaderParam& p = d.vertex_data[i];
      // In the logo effect the second not_used sits at index 3 and becomes not_used_3.
      std::string key = seen.insert(p.name).second ? p.name : p.name + "_" + std::to_string(i);
      def.params.push_back({key, 1, {p.default_value, 0, 0}, p.min, p.max});
    }
    for (const auto& c : d.colors) def.params.push_back({c, 3, {0, 0, 0}, 0, 1});
    if (verbose) utils::debug_print("SHADERS", "register " + def.name + "\n" + def.fragment);
    // The name is taken from d because def has been moved from; an effect for which add() returns
    // false is left out of the result.
    if (engine::display::EffectRegistry::shared().add(std::move(def))) names.push_back(d.full_name());
  }
  return names;
}

}  // namespace game::shaders
