#pragma once
// Reading images ahead of their first draw, for code that holds no renderer (the scene
// manager, a game that knows its end panel): the renderer that draws the tree fills it when
// it is attached to the runtime and clears it when detached. Files are read on a worker
// thread and placed on the atlas pages at a later frame; one drawn before it is placed
// waits for its read. Nothing happens while nothing draws.
#include <functional>
#include <string>
#include <vector>

namespace engine::display {

class Node;

struct ImagePreloader {
  template <class Runtime>
  explicit ImagePreloader(Runtime&) {}
  std::function<void(const std::vector<std::string>&)> read_ahead;
  // Files that draw together (a skeleton's pieces): read ahead as one set and placed on one
  // atlas page, so that what draws them is one batch.
  std::function<void(const std::vector<std::string>&)> read_together;
};

// The image files a subtree shows (images, sprite sheets, meshes, image fills, masks; hidden objects
// and pictures downloaded from the network left out), each once, in the order met.
void images_below(const Node& n, std::vector<std::string>& out);

}  // namespace engine::display
