#include "game/core/data_tables.hpp"

#include <map>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game {

Json read_data_table(const std::string& relative, const std::string& tag, const std::string& without) {
  auto doc = utils::loadTable(relative, utils::Base::resource);
  if (doc && doc->is_object()) return std::move(*doc);
  engine::log::always(tag, "ERROR - " + relative + " is missing or does not parse" + (without.empty() ? "" : "; " + without));
  return Json::object();
}

const Json& data_table(const std::string& relative, const std::string& tag, const std::string& without) {
  struct Kept {
    std::map<std::string, Json> by_file;
  };
  auto& kept = globals().module<Kept>().by_file;
  auto it = kept.find(relative);
  if (it == kept.end()) it = kept.emplace(relative, read_data_table(relative, tag, without)).first;
  return it->second;
}

}  // namespace game
