/*
 * Declares the builder for the title outline, shadow and gradient record.
 */
#pragma once
#include "game/effects/shaders/shaders.hpp"

namespace game::shaders::shader_logo_text_fill {
ShaderDefinition definition();
}
