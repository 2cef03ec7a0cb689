/*
 * Declares the builder for the record that chains both cloth waves.
 */
#pragma once
#include "game/effects/shaders/shaders.hpp"

namespace game::shaders::shader_water_flag {
ShaderDefinition definition();
}
