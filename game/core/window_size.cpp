/*
 * Works out the size a window opens with and stores it between runs. `room` gives the space a
 * display leaves inside the window's frame, and `first` picks the remembered size or, failing
 * that, the one from `fitted`. `read` and `remember` share one JSON file in the documents folder.
 */
#include "game/core/window_size.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/json_file.hpp"

namespace game::window_size {

Size room(int usable_width, int usable_height, const Frame& frame) {
  return {std::max(usable_width - frame.left - frame.right, 0), std::max(usable_height - frame.top - frame.bottom, 0)};
}

Size fitted(Size room) {
  const double w = room.width * 0.9, h = room.height * 0.9;
  // The smaller ratio keeps the shape and fits both ways within nine tenths of the room.
  const double scale = std::min(w / first_width, h / first_height);
  Size s{int(std::floor(first_width * scale)), int(std::floor(first_height * scale))};
  // A display too small (or unknown) still gets a usable window.
  if (s.width < min_width || s.height < min_height) return {min_width, min_height};
  return s;
}

Size first(Size room, const std::optional<nlohmann::json>& remembered) {
  auto whole = [](const nlohmann::json& j, const char* key, int& out) {
    // A fraction or a text is refused, and `first` then falls back to `fitted`.
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    out = j[key].get<int>();
    return true;
  };
  Size s;
  if (remembered && remembered->is_object() && whole(*remembered, "width", s.width) &&
      whole(*remembered, "height", s.height) && s.width >= min_width && s.height >= min_height)
    return {std::max(std::min(s.width, room.width), min_width), std::max(std::min(s.height, room.height), min_height)};
  return fitted(room);
}

std::filesystem::path file(const std::filesystem::path& documents) { return documents / "window.json"; }

std::optional<nlohmann::json> read(const std::filesystem::path& documents) {
  return engine::native::read_json(file(documents));
}

bool remember(const std::filesystem::path& documents, Size size) {
  // Written as the game closes: a lost size only opens the next window at the first size.
  return engine::native::write_json(file(documents), {{"width", size.width}, {"height", size.height}},
                                    engine::native::Sync::cached);
}

}  // namespace game::window_size
