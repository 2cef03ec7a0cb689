#pragma once
// The mini-game definitions, by definition index from 1: everything the mini-game menu lists.
// Entries 1 to 23 are the games the pet's phone call names, in that order (entry 6 is the
// hen); the doctor games and the coming-soon placeholders come after them. Read once from
// assets/data/minigames_def.json, with the session's stored mini-game order applied; a
// missing or broken file leaves the table empty, with one log line.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::minigames_def {

// What an entry is: a playable game (its own scene), a doctor game (a treatment room of the
// hospital, "hospital" as its scene) or a placeholder ("coming_soon", locked -1).
enum class Kind { game, doctor, placeholder };

inline constexpr int kHenIndex = 6;

struct Game {
  Kind kind = Kind::game;
  std::string scene_name;
  std::string name;        // the label under the menu's button
  std::string name_array;  // the language list of the localised name ...
  int name_index = 0;      // ... and its place there (from 1)
  std::string img;         // the icon's base name in images/minigames/minigame_choose_menu/
  int price = 0;           // the unlock price in coins
  std::optional<int> locked;          // the pet level that opens it; -1 for a placeholder
  double sort_index = 0;              // the menu's order, ascending
  std::vector<std::string> diseases;  // what the pet may catch after playing it
  bool is_outside = false;            // the land hosts the game
  std::optional<int> speedup_price;   // the hen's wake-up price in diamonds
  // Doctor games: the disease id cured, the treatment room, the disease key and the potion
  // that gives the pet that disease.
  std::optional<int> ordination_index;
  std::string ordination_name, desease_name;
  int potion_index = 0;
  nlohmann::json row;  // the whole row, sort_index kept current
};

const std::vector<Game>& games();
// The entry at a definition index (from 1), or null.
const Game* at(int index);
// The first entry of that scene, or null.
const Game* find_scene(const std::string& scene_name);
// The definition index (from 1) of the first entry of that scene; 0 when there is none.
int index_of(const std::string& scene_name);

// Applies the session's `minigames_order` (a list of scene names, or of definition indices
// from 1) to the entries' sort_index: the listed entries first, in list order, then every
// other entry in its earlier order. Unknown names and positions and repeats are ignored; a
// missing or empty order changes nothing.
void refresh_minigames_order();

// Reads a row; false (with `why`) for a row of a wrong form. The table keeps such a row in
// its place, with an empty scene_name, so the indices after it hold; nobody lists it.
bool parse_row(const nlohmann::json& row, Game& out, std::string& why);

}  // namespace game::minigames_def
