/*
 * Carries the device clock from one run to the next through a small JSON file: remember writes the
 * seconds at which start then begins.
 */
#include "game/core/headless_clock.hpp"

#include <cmath>

#include "engine/core/json_file.hpp"

namespace game::headless_clock {

std::filesystem::path file(const std::filesystem::path& documents) { return documents / "headless_clock.json"; }

double start(const std::filesystem::path& documents, double now) {
  const auto doc = engine::native::read_json(file(documents));
  if (!doc || !doc->is_object() || !doc->contains("device_seconds")) return now;
  const auto s = engine::native::json_number((*doc)["device_seconds"]);
  // Text, zero, a negative number or a non-finite one falls back to now, just as a missing record
  // does.
  return s && std::isfinite(*s) && *s > 0 ? *s : now;
}

bool remember(const std::filesystem::path& documents, double device_seconds) {
  return engine::native::write_json(file(documents), {{"device_seconds", device_seconds}});
}

}  // namespace game::headless_clock
