#pragma once
// The scenes of the developer's scenes: the language test, the canvas samples and the two stands, registered with the scene manager in one call.
#include "engine/fwd.hpp"

namespace game::devtools {

void register_devtools_scenes(engine::scene::SceneManager& composer);

}  // namespace game::devtools
