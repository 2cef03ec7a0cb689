/*
 * Reads JSON tables from the resources and keeps each one in a map in the globals, keyed by its
 * relative path, so later calls skip the disk. Callers can then pick numbers out of a table with
 * table_number.
 */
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
  // The empty object of a failed read is kept as well, so its error is logged once. Map nodes do
  // not move, so references handed out earlier outlast later inserts.
  if (it == kept.end()) it = kept.emplace(relative, read_data_table(relative, tag, without)).first;
  return it->second;
}

double table_number(const Json& object, const char* key, double fallback, std::string& error, const std::string& place) {
  if (object.is_object()) {
    auto it = object.find(key);
    if (it != object.end() && it->is_number()) return it->get<double>();
  }
  // An error already present stays, so one string can pass through many reads.
  if (error.empty()) error = place + key + " is not a number";
  return fallback;
}

}  // namespace game
