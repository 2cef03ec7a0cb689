#include "game/effects/shaders/shader_water_flag.hpp"

namespace game::shaders::shader_water_flag {

// Both cloth waves, one after the other; the texture is read once at the end.
ShaderDefinition definition() { return wave_effect("water_flag_shader", wave_steps(0.1, 0.75) + wave_steps(0.75, 0.1)); }

}  // namespace game::shaders::shader_water_flag
