#include "game/state/lib_stats_owned_default.hpp"

#include <optional>

#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::lib_stats_owned_default {
namespace {
struct Table {
  std::optional<nlohmann::json> doc;
};
}  // namespace

nlohmann::json copy() {
  Table& t = globals().module<Table>();
  if (!t.doc) t.doc = store_defs::load_data("lib_stats_owned_default", nlohmann::json::object());
  return *t.doc;
}

}  // namespace game::lib_stats_owned_default
