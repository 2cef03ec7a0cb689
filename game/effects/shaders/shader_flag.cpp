#include "game/effects/shaders/shader_flag.hpp"

namespace game::shaders::shader_flag {

// Waving cloth, mostly up and down.
ShaderDefinition definition() { return wave_effect("flag_shader", wave_steps(0.1, 0.75)); }

}  // namespace game::shaders::shader_flag
