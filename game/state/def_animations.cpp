/*
 * Looks up clip names by their one-based position in a vector kept in the globals, which is filled
 * on the first lookup unless `load` was called before.
 */
#include "game/state/def_animations.hpp"

#include "game/core/globals.hpp"
#include "game/state/store_defs.hpp"

namespace game::def_animations {
namespace {

struct Table {
  bool loaded = false;
  std::vector<std::string> names;  // index = id - 1
};

Table& table() {
  Table& t = game::globals().module<Table>();
  if (!t.loaded) load(store_defs::load_data("def_animations", nlohmann::json::array()));
  return t;
}

}  // namespace

void load(const nlohmann::json& rows) {
  Table& t = game::globals().module<Table>();
  t.loaded = true;
  t.names.clear();
  if (!rows.is_array()) return;
  // A row that is no object still takes a slot, or the ids after it would shift; `name` answers
  // nullptr for it.
  for (const auto& r : rows) t.names.push_back(r.is_object() ? r.value("name", "") : "");
}

const std::string* name(long long id) {
  Table& t = table();
  if (id < 1 || id > (long long)t.names.size() || t.names[std::size_t(id - 1)].empty()) return nullptr;
  return &t.names[std::size_t(id - 1)];
}

std::size_t size() { return table().names.size(); }

}  // namespace game::def_animations
