#pragma once
// The touch ripple: a filled circle and two rings that grow and fade where the player tapped.
#include <array>
#include <optional>

namespace game::touch_module {
// Plays one ripple on the stage: a filled circle and two rings that grow and fade.
void start(std::optional<double> x = {}, std::optional<double> y = {}, double size = 30,
           std::array<double, 3> colour = {1, 130.0 / 255, 1});
}  // namespace game::touch_module
