/*
 * Declares the builder for the mostly up-and-down cloth wave's definition record.
 */
#pragma once
#include "game/effects/shaders/shaders.hpp"

namespace game::shaders::shader_flag {
ShaderDefinition definition();
}
