#pragma once
// What the pet says and dreams: the wish bubbles, the dreams and their order, the school
// commands and the gesture directions, read once from assets/data/character_speech.json, and
// the bubble objects shown above the pet's head.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/core/lib_object.hpp"

namespace game::lib_character {

using Json = nlohmann::json;
using engine::display::Node;
using engine::display::NodePtr;
using lib_object::LibObject;
class Character;

// One wish: its picture, how it is drawn, and where touching it leads.
struct WishBubble {
  std::string key, image;
  double width = 0, height = 0;
  Json sequences, options;  // set: the picture is a sheet cut by options, played with sequences
  std::optional<std::array<double, 3>> tint;
  double xScale = 1, yScale = 1, rotation = 0;
  bool use_character_flip = false;
  std::optional<double> x, y;
  bool double_mark = false;  // the "2x" mark
  std::string goto_scene;
  bool hide_interface = false, check_minigame = false, check_hen = false;
  Json target;  // a HUD button press; null: none
  std::optional<double> close_delay;
  bool dont_close = false;
};

struct DreamDef {
  std::string name, image, sheet_data, bubble_image;
  double bubble_width = 0, bubble_height = 0;
  Json action = Json::object();
};

struct DreamEntry {
  std::string key;
  std::optional<double> sleep_below;  // possible only while the pet's sleep is below this
};

struct CommandDef {
  int locked = 1;
  std::string action, info;
  std::optional<double> offset;
  bool stay = false;
};

struct SpeechTables {
  bool loaded = false;
  std::map<std::string, WishBubble> wish_bubbles;
  std::map<std::string, DreamDef> dream_defs;
  std::vector<DreamEntry> dreams_list;
  std::vector<CommandDef> commands_def;  // command n at n - 1
  std::map<std::string, int> swipe_directions;
  std::vector<std::string> phone_minigames;  // the wish key of minigames_def row n at n - 1
  std::map<std::string, double> hint_angles;
};

const SpeechTables& speech_tables();
// The wish of that key, or null when the table has no row for it.
const WishBubble* wish_bubble(const std::string& key);
// The school command 1..9, or null.
const CommandDef* command_def(int index);

// The dreams still to come (indices into the dream list, 1-based, front first), shared by all pets.
std::vector<int>& dreams_queue();
// Refills an empty queue with the dreams possible now; with shuffle may swap the first two.
void reset_dreams_queue(bool shuffle);
// The phone-call mini-game wishes the player may play now (owned, or open at this level), in
// table order.
std::vector<std::string> build_phone_minigames();

// Empties the clip store that add_animations_to_storage fills.
void clear_animations_storage();

// The wish bubble over the pet: the bubble, the picture and the touch that takes the player
// to what the pet wants.
class SpeechBubble : public lib_object::LibObject {
 public:
  std::string say_what;
  const WishBubble* row = nullptr;
  std::weak_ptr<Character> character;
  Json params = Json::object();
  NodePtr icon;
  std::function<void(const engine::TouchEvent&)> dream_callback;  // dream bubbles
  std::string dreams_name;
  Json dreams_action = Json::object();
  bool listening = false;
  std::vector<NodePtr> fade_parts;  // dream bubbles: the pieces faded in, in order
  // Wardrobe bubbles: the item wished for, and the paper doll wearing it.
  std::string wardrobe_category;
  int wardrobe_index = 0;

  void fix_orientation();
  void play();
  void show();  // dream bubbles: the fade-ins, then listening
  // Takes touches from now on, except in tutorial mode (touches then pass through).
  void listen_for_touches();
  bool on_touch(const engine::TouchEvent& e);
  void go();  // runs the row's action
};
using SpeechBubblePtr = std::shared_ptr<SpeechBubble>;

// What the wish bubbles ask of the mini-games above the pet: how long the hen still rests, in
// seconds at device time `now`. The application registers it; while it is empty the hen needs
// no rest. The HUD's part of a wish goes through game/core/hud_hooks.
struct SpeechHooks {
  std::function<double(double now)> hen_rest_left;
};
SpeechHooks& speech_hooks();

// flipped: the pet faces left.
SpeechBubblePtr new_speech_bubble(const std::string& key, bool flipped, const std::shared_ptr<Character>& pet = nullptr);
SpeechBubblePtr new_dream_bubble(std::function<void(const engine::TouchEvent&)> callback);

// One wardrobe wish: a category of the ten that can be wished for, and its 1-based index.
struct WardrobeWish {
  std::string name;
  int index = 0;
  double time = 0;  // device-clock seconds when it was chosen
};
// The categories wished for, in the order candidates are gathered.
const std::vector<std::string>& wardrobe_wish_categories();
// The wish to show now, keeping "wardrobe_speech_time" and "wardrobe_speech_data"; none while
// the pause runs, after a bought wish, or when nothing can be wished for.
std::optional<WardrobeWish> pick_wardrobe_wish();
// The wish bubble of one wardrobe item on the paper doll; null for an item that does not exist.
SpeechBubblePtr new_wardrobe_bubble(const std::string& category, int index);

}  // namespace game::lib_character
