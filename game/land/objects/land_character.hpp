#pragma once
// The land's other dog: a second pet object with a fixed named look, its own sound channel
// and voice pitch. Placeholders lend it a spot and a stretch of ground to stroll on, and it
// greets the player's pet once when the pet comes near.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/character/lib_character.hpp"

namespace game::land {

// A named look: wardrobe indices by look field, the clips it plays and its voice.
struct CharacterLook {
  std::string name;
  nlohmann::json skin;
  std::vector<std::string> animations;
  std::string voice;  // "male" or "female"
  std::optional<double> volume, pitch;
};
// The look of that name, or null.
const CharacterLook* character_look(const std::string& name);
// Every named look, in the table's order.
const std::vector<CharacterLook>& character_looks();

// The channel whose sounds the land's other dog makes.
inline constexpr int kExtraCharacterChannel = 29;

class LandCharacter : public lib_character::Character {
 public:
  // Puts on the named look (a random one for an unknown name), with its volume and pitch.
  void set_character_skin(const std::string& look);
  // Asks the store for one of the look's clips ("idle" without a look), strolls allowed.
  void start_animation(const std::string& look);
  // The pitch of the dog's channel; nothing while pitch changes are not allowed.
  void set_pitch(double pitch = 1);
  // Stops a stroll, turns to the direction when one is given and waves; the look's clips
  // follow.
  void say_hello(const std::string& look, std::optional<int> direction = std::nullopt);
};
using LandCharacterPtr = std::shared_ptr<LandCharacter>;

// The dog with its event id `name` (else one made from the clock), in a random look until a
// placeholder gives it its own.
LandCharacterPtr new_character(const nlohmann::json& params);

}  // namespace game::land
