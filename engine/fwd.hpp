#pragma once
// Names of the engine's types for headers that only pass them on by reference or pointer;
// a source that uses one includes its own header.

namespace engine {
class Runtime;
class Window;
struct Screen;
}  // namespace engine

namespace engine::display {
class Node;
class Group;
class Stage;
class Text;
}  // namespace engine::display

namespace engine::render {
class Renderer;
}

namespace engine::scene {
class SceneManager;
}

namespace engine::tween {
class Tweens;
}

namespace engine::particles {
class Kit;
}

namespace engine::native {
class NativeServices;
class Paths;
}  // namespace engine::native
