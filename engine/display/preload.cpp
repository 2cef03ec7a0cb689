#include "engine/display/preload.hpp"

#include <algorithm>

#include "engine/display/containers.hpp"
#include "engine/display/downloaded.hpp"
#include "engine/display/mesh.hpp"
#include "engine/display/sprite.hpp"

namespace engine::display {

namespace {
void add(const std::string& file, std::vector<std::string>& out) {
  if (!file.empty() && std::find(out.begin(), out.end(), file) == out.end()) out.push_back(file);
}
}  // namespace

void images_below(const Node& n, std::vector<std::string>& out) {
  if (!n.is_visible) return;
  if (n.mask) add(n.mask->file, out);
  switch (n.kind()) {
    case NodeKind::image:
      // A picture from the network is decoded only at its size as drawn, within the budget
      // such pictures share: never read whole ahead of its draw.
      if (!dynamic_cast<const DownloadedImage*>(&n)) add(static_cast<const Image&>(n).file, out);
      break;
    case NodeKind::sprite: {
      auto& sp = static_cast<const Sprite&>(n);
      if (sp.sheet) add(sp.sheet->file, out);
      break;
    }
    case NodeKind::mesh: add(static_cast<const Mesh&>(n).file, out); break;
    case NodeKind::rect:
    case NodeKind::circle:
    case NodeKind::polygon: {
      auto& s = static_cast<const Shape&>(n);
      if (s.image_fill) add(s.image_fill->file, out);
      break;
    }
    case NodeKind::snapshot: images_below(*static_cast<const Snapshot&>(n).group, out); break;
    default: break;
  }
  if (n.is_group())
    for (auto& c : static_cast<const Group&>(n).children()) images_below(*c, out);
}

}  // namespace engine::display
