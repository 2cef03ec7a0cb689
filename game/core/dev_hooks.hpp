#pragma once
// What the core's objects ask of the developer tools. The application registers the tools'
// functions when it starts; a test or a build without them leaves a slot empty, and the core
// then does nothing for it.
#include <functional>
#include <memory>

#include "engine/display/node.hpp"

namespace game::dev_hooks {

struct Hooks {
  // Makes the object draggable, printing its coordinates (the `debug` option of an object).
  std::function<void(const std::shared_ptr<engine::display::Node>&)> show_coords;
};

// The running game's hooks (a member of its globals, so each test starts with none).
Hooks& hooks();

}  // namespace game::dev_hooks
