#pragma once
// Reading a snapshot back at once, for code that holds no renderer: the renderer that draws
// the tree fills the reader when it is attached to the runtime and clears it when detached.
// The snapshot's pending paint and redraw are carried out first, so what is read is what the
// next frame would show. Empty pixels while nothing draws.
#include <functional>
#include <string>

#include "engine/display/assets.hpp"
#include "engine/display/containers.hpp"

namespace engine::display {

struct SnapshotReader {
  template <class Runtime>
  explicit SnapshotReader(Runtime&) {}
  std::function<Pixels(Snapshot&)> read;
};

// The pixels as PNG file bytes; empty when they cannot be encoded.
std::string encode_png(const Pixels& px);

}  // namespace engine::display
