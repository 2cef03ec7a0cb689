#pragma once
// How every physics world of a runtime is drawn: `normal` shows only the display objects,
// `hybrid` traces every body's outline over them, on a layer in front of the group that holds
// the world's first body, traced anew each frame after the step.
#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"

namespace engine::physics {

class World;

enum class DrawMode { normal, hybrid };
void set_draw_mode(Runtime& rt, DrawMode mode);
DrawMode draw_mode(Runtime& rt);

// The layer the hybrid mode draws the world on, while it is shown.
std::shared_ptr<display::Group> draw_mode_layer(Runtime& rt, const World& world);

// The world's frame work for the mode, and its end (the world's own calls; the end does not
// touch the runtime, which may be going).
void draw_mode_frame(Runtime& rt, const World& world);
void draw_mode_forget(Runtime& rt, const World& world);

}  // namespace engine::physics
