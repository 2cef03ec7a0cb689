#pragma once
// What a script or a test can see of the running game: the display tree with each node's
// content bounds, the scenes, and documents the game reports by name ("stats", "pet").
// The game hands the inspector its stage and scene manager and registers one reporter per
// document; the engine knows nothing of what the documents hold.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/display/node.hpp"
#include "engine/fwd.hpp"

namespace engine::testing {

using Json = nlohmann::json;

class Inspector {
 public:
  explicit Inspector(Runtime& rt) : rt_(rt) {}

  // The tree to look at (normally the stage) and the scene manager; either may be unset.
  void watch(std::weak_ptr<display::Node> root, scene::SceneManager* scenes) {
    root_ = std::move(root);
    scenes_ = scenes;
  }
  void forget() {
    watch({}, nullptr);
    reporters_.clear();
  }
  // A document reported under `key`; a reporter answering null (or none at all) reports null.
  void report(const std::string& key, std::function<Json()> fn) { reporters_[key] = std::move(fn); }

  // {"time_ms", "scene", "overlay", "scenes", "stats", "pet", "tree"} at this instant, and the
  // document of every other reporter under its key.
  Json dump() const;
  // One node and its subtree: {"name", "type", "x", "y", "w", "h", "visible", "alpha", "children"}.
  static Json node_document(const display::Node& n);
  // In a dumped tree: the first node of that name depth first, or the last one (the one drawn
  // on top); null when there is none.
  static const Json* first_in_tree(const Json& tree, const std::string& name);
  static const Json* top_in_tree(const Json& tree, const std::string& name);

  // The topmost node of that name that is shown (it and every group above it visible, not
  // transparent) with its centre on the screen; null when there is none.
  display::NodePtr find_on_screen(const std::string& name) const;
  // The centre of a node's content bounds.
  static void centre(const display::Node& n, double& x, double& y);
  // Where a finger reaches the topmost shown node of that name, as a player would tap it: its
  // centre, or else the centre of its part inside the window, when the object (or a part of
  // it) takes the touch there; else the point of that part nearest that centre where it does
  // (a neighbour or the pet may stand over its middle). An object whose part in the window
  // takes no touch is reached at its centre, as long as that is in the window. False when
  // none is reached.
  bool touch_point(const std::string& name, double& x, double& y) const;

 private:
  Runtime& rt_;
  std::weak_ptr<display::Node> root_;
  scene::SceneManager* scenes_ = nullptr;
  std::map<std::string, std::function<Json()>> reporters_;
};

}  // namespace engine::testing
