/*
 * Reads the food ids for each planting place on the first lookup and answers from memory
 * afterwards. places() decides which names are read, so a further list in the document is ignored
 * until its name is added there.
 */
#include "game/state/items_def_grow.hpp"

#include <map>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::items_def_grow {
namespace {
engine::log::Logger LOG{"ITEMS_DEF_GROW"};

struct Table {
  bool loaded = false;
  std::map<std::string, std::vector<int>> lists;
};

Table& table() {
  Table& t = globals().module<Table>();
  if (t.loaded) return t;
  t.loaded = true;
  const nlohmann::json doc = store_defs::load_data("items_def_grow", nlohmann::json::object());
  for (const auto& place : places()) {
    // The entry is made before the list is checked, so a place with a missing or malformed list is
    // known but empty.
    auto& ids = t.lists[place];
    const auto it = doc.is_object() ? doc.find(place) : doc.end();
    if (it == doc.end() || !it->is_array()) {
      LOG.always("items_def_grow has no list for " + place);
      continue;
    }
    for (const auto& id : *it) {
      if (id.is_number_integer()) ids.push_back(id.get<int>());
      else LOG.always("items_def_grow " + place + ": " + id.dump() + " is not a food id; left out");
    }
  }
  return t;
}
}  // namespace

const std::vector<std::string>& places() {
  static const std::vector<std::string> all = {"bush", "tree", "garden"};
  return all;
}

const std::vector<int>& foods(const std::string& place) {
  static const std::vector<int> none;
  const Table& t = table();
  auto it = t.lists.find(place);
  // Both branches give a reference to storage that outlives the call; none is static for that
  // reason.
  return it == t.lists.end() ? none : it->second;
}

}  // namespace game::items_def_grow
