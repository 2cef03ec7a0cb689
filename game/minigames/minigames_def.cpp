/*
 * Parses the mini-game table on first use into a Table held by the globals. All three lookups go
 * through table(), so the pointers they return point into that one shared vector.
 */
#include "game/minigames/minigames_def.hpp"

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::minigames_def {
namespace {

struct Table {
  bool read = false;
  std::vector<Game> games;
};

Table& table() {
  Table& t = globals().module<Table>();
  if (t.read) return t;
  // Set before the load, so a missing or broken file is tried and logged once, not at each lookup.
  t.read = true;
  auto doc = utils::loadTable("data/minigames_def.json", utils::Base::resource);
  if (!doc || !doc->is_object() || !(*doc)["games"].is_array()) {
    engine::log::always("MINIGAMES_DEF", "data/minigames_def.json is missing or does not parse; no mini-games");
    return t;
  }
  for (const auto& r : (*doc)["games"]) {
    // A skipped row takes no index: if the second row is no object, the third becomes entry 2.
    if (!r.is_object()) continue;
    Game g;
    g.row = r;
    g.scene_name = r.value("scene_name", "");
    if (r.contains("locked") && r["locked"].is_number()) g.locked = r["locked"].get<int>();
    if (auto d = r.find("diseases"); d != r.end()) {
      if (d->is_string()) g.diseases.push_back(d->get<std::string>());
      else if (d->is_array())
        for (const auto& n : *d)
          if (n.is_string()) g.diseases.push_back(n.get<std::string>());
    }
    t.games.push_back(std::move(g));
  }
  return t;
}

}  // namespace

const std::vector<Game>& games() { return table().games; }

const Game* at(int index) {
  const auto& g = games();
  // Index 1 is element 0; 0 and size + 1 give null.
  return index >= 1 && index <= int(g.size()) ? &g[std::size_t(index - 1)] : nullptr;
}

const Game* find_scene(const std::string& scene_name) {
  for (const auto& g : games())
    if (g.scene_name == scene_name) return &g;
  return nullptr;
}

}  // namespace game::minigames_def
