#include "game/effects/shaders/shader_flag_h.hpp"

namespace game::shaders::shader_flag_h {

// Waving cloth, mostly sideways.
ShaderDefinition definition() { return wave_effect("flag_shader_h", wave_steps(0.75, 0.1)); }

}  // namespace game::shaders::shader_flag_h
