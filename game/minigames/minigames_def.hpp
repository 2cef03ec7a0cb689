#pragma once
// The mini-game definitions, by definition index from 1; entries 1 to 23 are the games the
// pet's phone call names, in that order. Read once from assets/data/minigames_def.json; a
// missing or broken file leaves the table empty, with one log line.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game::minigames_def {

struct Game {
  std::string scene_name;
  std::optional<int> locked;          // the pet level that opens it
  std::vector<std::string> diseases;  // what the pet may catch after playing it
  nlohmann::json row;                 // the whole row
};

const std::vector<Game>& games();
// The entry at a definition index (from 1), or null.
const Game* at(int index);
// The first entry of that scene, or null.
const Game* find_scene(const std::string& scene_name);

}  // namespace game::minigames_def
