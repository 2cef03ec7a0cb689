/*
 * Declares the builder for the mostly sideways cloth wave's definition record.
 */
#pragma once
#include "game/effects/shaders/shaders.hpp"

namespace game::shaders::shader_flag_h {
ShaderDefinition definition();
}
