/*
 * Loads the mini-game table from JSON on first access and keeps it in the run's globals, where
 * every lookup goes through table(). Rows become entries in file order, and a bad row still takes
 * up a slot, so a definition index is always the position plus one. Ordering never moves entries;
 * it only rewrites sort_index, which menus sort by. The session's order is applied at the first
 * read and again on refresh_minigames_order().
 */
#include "game/core/minigames_def.hpp"

#include <algorithm>
#include <numeric>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::minigames_def {
namespace {

using Json = nlohmann::json;

struct Table {
  bool read = false;
  std::vector<Game> games;
};

void apply_order(std::vector<Game>& games);

void log(const std::string& line) { engine::log::always("MINIGAMES_DEF", line); }

// A number counts only when it has no fraction: 3 and 3.0 give 3, while 3.5, a text or a missing
// key give none.
std::optional<int> whole(const Json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (v != double(int(v))) return std::nullopt;
  return int(v);
}

std::string text(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Table& table() {
  Table& t = globals().module<Table>();
  if (t.read) return t;
  // Set before the file is read, so a failed load is logged once and not tried again for the same
  // globals.
  t.read = true;
  auto doc = utils::loadTable("data/minigames_def.json", utils::Base::resource);
  // The object test must come first, since indexing a list by a text key throws. A missing "games"
  // becomes a null here and fails the list test.
  if (!doc || !doc->is_object() || !(*doc)["games"].is_array()) {
    log("data/minigames_def.json is missing or does not parse; no mini-games");
    return t;
  }
  int index = 0;
  for (const auto& r : (*doc)["games"]) {
    ++index;
    Game g;
    std::string why;
    if (!parse_row(r, g, why)) {
      log("entry " + std::to_string(index) + " is left out: " + why);
      // parse_row may have filled some fields before it failed; the reset leaves a blank slot that
      // only holds the place.
      g = Game();
    }
    t.games.push_back(std::move(g));
  }
  // The stored order holds from the first read, also on a start without remote values.
  apply_order(t.games);
  return t;
}

}  // namespace

// Only scene_name is required; most other fields fall back to a default when absent or of another
// type. Pass a fresh Game, because diseases are appended and a missing sort_index leaves the old
// value.
bool parse_row(const Json& r, Game& g, std::string& why) {
  if (!r.is_object()) {
    why = "not a record";
    return false;
  }
  g.row = r;
  g.scene_name = text(r, "scene_name");
  if (g.scene_name.empty()) {
    why = "no scene_name";
    return false;
  }
  g.name = text(r, "name");
  g.name_array = text(r, "name_array");
  g.name_index = whole(r, "name_index").value_or(0);
  g.img = text(r, "img");
  g.price = whole(r, "price").value_or(0);
  g.locked = whole(r, "locked");
  if (auto it = r.find("sort_index"); it != r.end() && it->is_number()) g.sort_index = it->get<double>();
  if (auto d = r.find("diseases"); d != r.end()) {
    if (d->is_string()) g.diseases.push_back(d->get<std::string>());
    else if (d->is_array())
      for (const auto& n : *d)
        if (n.is_string()) g.diseases.push_back(n.get<std::string>());
  }
  g.is_outside = r.value("is_outside", false) == true;
  g.speedup_price = whole(r, "speedup_price");
  g.ordination_index = whole(r, "ordination_index");
  g.ordination_name = text(r, "ordination_name");
  g.desease_name = text(r, "desease_name");
  g.potion_index = whole(r, "potion_index").value_or(0);
  // The placeholder test comes first, so a coming_soon row stays a placeholder even if it has an
  // ordination_index.
  if (g.scene_name == "coming_soon") g.kind = Kind::placeholder;
  else if (g.ordination_index) g.kind = Kind::doctor;
  else g.kind = Kind::game;
  return true;
}

const std::vector<Game>& games() { return table().games; }

// The vector is not resized after the first read, so the pointer stays good as long as these
// globals live. A left-out row gives a blank entry, not null.
const Game* at(int index) {
  const auto& g = games();
  return index >= 1 && index <= int(g.size()) ? &g[std::size_t(index - 1)] : nullptr;
}

const Game* find_scene(const std::string& scene_name) {
  for (const auto& g : games())
    if (g.scene_name == scene_name) return &g;
  return nullptr;
}

int index_of(const std::string& scene_name) {
  const auto& g = games();
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i].scene_name == scene_name) return int(i + 1);
  return 0;
}

namespace {
// With a, b, c and a doctor entry keyed 1 to 4, the order ["c", "a"] takes c and a, then b and the
// doctor from the earlier order, and numbers them 1 to 4 in that sequence.
void apply_order(std::vector<Game>& games) {
  const Json& session = globals().session;
  auto it = session.find("minigames_order");
  if (it == session.end() || !it->is_array() || it->empty() || games.empty()) return;
  // The present order, the definition order among equal keys.
  std::vector<std::size_t> before(games.size());
  std::iota(before.begin(), before.end(), 0);
  std::stable_sort(before.begin(), before.end(),
                   [&](std::size_t a, std::size_t b) { return games[a].sort_index < games[b].sort_index; });
  std::vector<std::size_t> order;
  std::vector<bool> taken(games.size(), false);
  // Skipping what is already taken makes the result hold each entry exactly once, even with
  // repeats in the list.
  auto take = [&](std::size_t i) {
    if (taken[i]) return;
    taken[i] = true;
    order.push_back(i);
  };
  for (const auto& e : *it) {
    if (e.is_string()) {
      const std::string s = e.get<std::string>();
      for (std::size_t i = 0; i < games.size(); ++i)
        if (games[i].kind == Kind::game && games[i].scene_name == s) {
          take(i);
          break;
        }
    } else if (e.is_number_integer()) {
      const auto n = e.get<long long>();
      // The range is checked before the index is used. Only playable games can be moved up, so a
      // position that points at a doctor game or a blank slot is ignored.
      if (n >= 1 && n <= (long long)games.size() && games[std::size_t(n - 1)].kind == Kind::game &&
          !games[std::size_t(n - 1)].scene_name.empty())
        take(std::size_t(n - 1));
    }
  }
  for (std::size_t i : before) take(i);
  for (std::size_t k = 0; k < order.size(); ++k) {
    Game& g = games[order[k]];
    g.sort_index = double(k + 1);
    // A left-out row is null here, and writing a key into it would turn it into an object.
    if (g.row.is_object()) g.row["sort_index"] = g.sort_index;
  }
}
}  // namespace

// If this call is the one that triggers the first read, the order is applied twice, with the same
// result.
void refresh_minigames_order() { apply_order(table().games); }

}  // namespace game::minigames_def
