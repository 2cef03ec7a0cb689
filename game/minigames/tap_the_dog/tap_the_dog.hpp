#pragma once
// Tap the dog: boards of dogs in up to seven colours; two dogs of one colour tapped together
// (with two fingers at once where the device has them) go, a cleared board scores and gives
// the time bar a second back, and the boards grow through ten tiers until the time runs out.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_tap_the_dog {

using Json = nlohmann::json;

struct Tier {
  int max_levels = 1, max_colors = 2;
  std::vector<int> possible_sizes;
};
struct Pop {
  int sequence_index = 1;
  bool is_new = false;
};
struct Cell {
  double dx = 0, dy = 0;
};

struct Tables {
  std::vector<Tier> difficulty;                           // tiers 1 to 10
  std::map<int, std::vector<std::pair<int, int>>> grids;  // pairs -> {columns, rows}
  std::map<int, std::vector<std::vector<Cell>>> patterns;  // pairs -> shapes of 2p points
  std::vector<Pop> pops;                                  // by colour 1 to 7
  Json dog_sequences = Json::array();
  Json decorations = Json::array();
  std::string error;  // the first fault; empty when the tables read whole
};
// Reads the tables; a shape of the wrong size is skipped with one log line (the checker
// `check_tables` fails it).
Tables read_tables(const Json& doc);
const Tables& tables();
// Every fault of the shipped table: sizes, shapes of 2p points with no two closer than one cell
// in both directions, every dog of a shape inside the visible area below the top bar, the
// grids holding 2p dogs.
std::vector<std::string> check_tables(const Json& doc);

// The pair window in ms: 75 where the device reports a multitouch input source, else 1500;
// decided once, the first time it is asked.
double pair_window();

// Where the game stands in the difficulty table.
struct Progress {
  int tier = 1;
  int boards_in_tier = 0;
};

// A board: the colours of its dogs and their places (offsets from the screen centre).
struct Board {
  std::vector<int> colors;
  std::vector<std::pair<double, double>> places;
  bool from_shape = false;
};
// Builds the next board and moves the progress on, as the rules draw it.
Board next_board(Progress& progress, const Tables& t, engine::Random& random);

class MinigameTapTheDog : public lib_object::LibObject {
 public:
  MinigameTapTheDog();
  void create();

  // The frame's callbacks.
  void pause_callback();
  void death_callback();
  void continue_callback();

  void init_new_level();
  void play_game_hint();
  void add_destroy_sprite(const std::string& dog, int color, double x, double y);
  // A touch began on the dog.
  void tap(const std::string& dog);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  bool paused = false;
  Progress progress;
  int dogs_on_board = 0;
  double total_score = 0;
  double bar_length = 15;
  std::optional<std::string> current_target;
  std::vector<std::string> sounds_played;
  int boards_built = 0;
  std::vector<std::string> first_board;  // the dogs of the first board, for the hint
  bool hints_over = false;

 private:
  void build_background();
  void fit_background();  // the background over the view as the window is now
  std::shared_ptr<lib_object::LibObject> new_dog(double x, double y, int color, const std::string& name);
  void animate(const std::shared_ptr<lib_object::LibObject>& dog, bool first);
  void sound(const std::string& name);
  int next_dog_ = 0;
  std::vector<std::string> hint_positions_;
};

using MinigameTapTheDogPtr = std::shared_ptr<MinigameTapTheDog>;
MinigameTapTheDogPtr new_minigame_tap_the_dog();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_tap_the_dog
