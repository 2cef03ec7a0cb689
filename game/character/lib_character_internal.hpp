#pragma once
// The pet module's shared state: the documents read once per run, the look tables, and the
// pets alive (for the script player's dump).
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/fwd.hpp"
#include "game/core/globals.hpp"

namespace game::lib_character {

class Character;

// The eye anchors in the pet's char_layer, fitted to the skeleton's pupils.
inline constexpr std::pair<double, double> kLeftEyeAnchor{32, -128};
inline constexpr std::pair<double, double> kRightEyeAnchor{10, -128};

// A touch box around a bone of the setup pose: the centre's offset from the bone and the half
// sizes, fitted so the boxes cover the drawn body and head.
struct TouchBox {
  double dx, dy, half_w, half_h;
};
inline constexpr TouchBox kBodyBox{-2, -19, 40, 33};
inline constexpr TouchBox kHeadBox{11, -37.5, 45, 32};
inline constexpr std::pair<double, double> kMouthOffset{2, 2};

struct CharacterSkins {
  std::vector<std::string> dirt;      // by fur index - 1
  std::vector<std::string> sickness;  // by disease index - 1
};

struct Module {
  bool skeleton_read = false;
  std::shared_ptr<const nlohmann::json> skeleton_doc;
  std::map<std::string, std::shared_ptr<const nlohmann::json>> clips;
  std::set<std::string> missing;
  int files_read = 0;
  bool skins_read = false;
  CharacterSkins skins;
  bool effects_read = false;
  nlohmann::json effects;  // the pet's particle effects, by effect
  std::vector<std::weak_ptr<Character>> pets;
  std::function<void(const std::string&, bool, int, std::optional<double>)> event_sound;
  int next_tag = 0;
  bool demo_mode = false;  // the clip browser was started this run
};

Module& module();
const CharacterSkins& character_skins();
// The pet's particle effects table (null when it could not be read).
const nlohmann::json& effects_table();
// A debug line "LIB_CHARACTER (seconds): message".
void log_line(const std::string& message);

}  // namespace game::lib_character
