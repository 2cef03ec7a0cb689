#pragma once
// Bush: a minesweeper-like game on a meadow. A grid of bushes hides honey and bees; a tapped
// bush opens, honey scores 5 and shakes every bee bush next to it, a bee costs a life. The
// first bush of a grid is always honey. When all the honey is found the pet pops up as a
// beekeeper, the bees left fly sleepily into its hive, and a larger grid follows.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "engine/util/bezier.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_bush {

struct LevelRow {
  int width = 3, height = 3, bees_count = 4;
};

struct Tables {
  std::vector<LevelRow> levels;
  std::string error;  // empty when the table loaded
  bool ok() const { return error.empty(); }
};
const Tables& tables();
Tables read_tables(const nlohmann::json& doc);
// The row of level n: every level above the table's last uses the last row.
const LevelRow& level_row(const Tables& t, int n);

// A grid indexed [column][row] from 0: 0 honey, 1 bee.
using Grid = std::vector<std::vector<int>>;
struct Generated {
  Grid state;
  int honey_left = 0;
};
// The grid of a level after its first tap at (tap_i, tap_j), 1-based: the bees drawn among the
// other cells, then every honey cell (but the tapped one) closed in by bees turned into a bee.
// `draw(k)` answers a whole number from 1 to k.
Generated generate_level(const LevelRow& row, int tap_i, int tap_j, const std::function<int(int)>& draw);
// Whether none of the cell's neighbours inside the grid is honey (1-based).
bool check_closed_honey(const Grid& state, int i, int j);

class MinigameBush;

// The pet as a beekeeper with its hive, resting under the meadow until a grid is done.
class Beekeeper : public lib_object::LibObject {
 public:
  void build(double cx, double cy);
  void show(bool on);
  // Moves the beekeeper and its places with the view's middle; a rise or a fall under way ends
  // at once in its new place.
  void move_by(double dx, double dy);
  // Steps the figure's clip by one frame.
  void step(double now_ms);
  engine::display::GroupPtr hive;
  lib_object::ObjectPtr figure;
  bool shown = false;
  std::string clip;  // the last clip asked for
  double rest_x = 0, rest_y = 0, show_y = 0;
};

class BushLevel : public lib_object::LibObject {
 public:
  BushLevel(MinigameBush& game, int n);
  void build();
  void destroy() override;

  bool touch(int i, int j, const engine::TouchEvent& e);
  void init_level_state(int i, int j);
  void set_touch_images(int i, int j);
  void check_all_shakes(int i, int j);
  void check_shake(int i, int j);
  void fly_to_hive(const std::shared_ptr<engine::display::Sprite>& bee);
  void continue_play();
  void disable_all_touches();
  bool is_opened(int i, int j) const;
  bool takes_taps(int i, int j) const;

  int n = 1;
  LevelRow row;
  bool has_state = false;  // `level_state` exists once the first tap came
  Grid level_state;
  int honey_left = 0;
  int last_i = 0, last_j = 0;

 private:
  std::string key(int i, int j) const { return std::to_string(i) + std::to_string(j); }
  void listen(int i, int j);
  void unlisten(int i, int j);
  void bee_found(int i, int j);
  void level_done();
  void open_bush(int i, int j);
  void wobble_step(const engine::display::NodePtr& top, const std::string& slot, int s);
  std::weak_ptr<MinigameBush> game_;
  std::map<std::string, std::uint64_t> listeners_;
};

class MinigameBush : public lib_object::LibObject {
 public:
  MinigameBush();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();
  void show_death_animation();
  void add_new_level();
  lib_object::ObjectPtr new_butterfly(int k);
  lib_object::ObjectPtr new_cloud(int index, bool initial);
  // One frame at game time `now_ms`, `frame_ms` after the last.
  void frame(double now_ms, double frame_ms);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  int score = 0;
  int lives = 3;
  bool paused = false;
  bool dead = false;
  int current_level = 0;  // levels started
  int butterfly_count = 0, cloud_count = 0;
  std::shared_ptr<BushLevel> level;
  std::shared_ptr<Beekeeper> dog;
  std::vector<std::string> sounds_played;  // newest last
  void sound(const std::string& name);
  void add_score(int points);

 private:
  void set_direction(const lib_object::ObjectPtr& butterfly);
  void shake_step(int s);
  void listen_frames(bool on);
  std::uint64_t frame_listener_ = 0;
  double play_ms_ = 0;  // game time while not paused
  engine::display::GroupPtr cloud_group_;
  engine::display::NodePtr flash_;
};

using MinigameBushPtr = std::shared_ptr<MinigameBush>;
MinigameBushPtr new_minigame_bush();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_bush
