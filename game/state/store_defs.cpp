#include "game/state/store_defs.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::store_defs {

nlohmann::json load_data(const std::string& name, const nlohmann::json& fallback) {
  auto v = game::utils::loadTable("data/" + name + ".json", game::utils::Base::resource);
  if (!v) {
    engine::log::always("LIB_STATS", "cannot read data/" + name + ".json");
    return fallback;
  }
  return *v;
}

}  // namespace game::store_defs
