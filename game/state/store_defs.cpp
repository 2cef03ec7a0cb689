/*
 * Loads JSON tables from the resource folder, either afresh on each call or through a map held in
 * the globals that is filled on a name's first request.
 */
#include "game/state/store_defs.hpp"

#include <map>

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

const nlohmann::json& kept_data(const std::string& name, const nlohmann::json& fallback) {
  struct Kept {
    std::map<std::string, nlohmann::json> tables;
  };
  auto& tables = globals().module<Kept>().tables;
  auto it = tables.find(name);
  // After a failed first read the fallback is what stays, so fallbacks passed later are ignored.
  if (it == tables.end()) it = tables.emplace(name, load_data(name, fallback)).first;
  return it->second;
}

}  // namespace game::store_defs
