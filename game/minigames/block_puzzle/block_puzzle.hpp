#pragma once
// Block puzzle: an outline of a rectangle at the top of a square-cell board and n coloured
// pieces around it. The player drags the pieces; dropped on the board they snap to whole cells,
// and the level is solved when they fill a rectangle of the outline's size anywhere on the
// board. Levels follow each other with points, a no-hint bonus and a dialog between them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/block_puzzle/levels.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_block_puzzle {

// A piece on the board: its group (named piece_<k>) holds its tiles; its shadows lie in the
// `game` layer while it rests.
struct Piece {
  int index = 0;
  engine::display::GroupPtr group, front, back;
  PieceShape shape;
  double start_x = 0, start_y = 0;
  int h_size = 0, w_size = 0;
  bool busy = false;
  bool hint = false;
  std::optional<double> prev_x, prev_y;
  double grab_dx = 0, grab_dy = 0;
  std::vector<Cell> marked;  // the cells this piece counts in the occupancy grid
  std::vector<engine::display::NodePtr> tiles, shadows;
  int touch_id = -1;
};

// The difficulty a slider value gives: ceil((v + 10) / 20), 1 to 6.
int difficulty_of(double slider_value);

class MinigameBlockPuzzle : public lib_object::LibObject {
 public:
  MinigameBlockPuzzle();
  void create();
  void destroy() override;

  // The frame's callbacks.
  void pause_callback();
  void death_callback();
  void continue_callback() {}

  void new_level();
  void clear_level();
  void update_powerup_button();
  // The hint button's press; true when it was taken.
  bool use_hint();
  // The dialogs' buttons: "button_play", "button_home", "button_game_over", "button_next".
  void button_handler(const std::string& name, std::optional<int> difficulty = std::nullopt, bool no_bounce = false);
  void open_setup_dialog();
  void open_level_done_dialog();
  // The dialog's home button as the back key presses it; false without a dialog.
  bool press_dialog_home();
  bool dialog_open() const;

  // The board after the pieces moved: marks, judges, solves.
  void pick_up(Piece& p, int touch_id, double tx, double ty);
  void drag_to(Piece& p, double tx, double ty);
  void let_go(Piece& p);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  engine::display::Group* scene_view = nullptr;  // where the level-done dialog goes
  bool* scene_back_disabled = nullptr;           // the scene's own back-key switch
  std::optional<int>* last_interstitial = nullptr;

  int difficulty = 1;
  int n = 0;  // pieces; 0 until Play
  int level_number = 0, finished = 0;
  long long total_score = 0;
  bool paused = false, game_over = false;
  bool ready = false, hint_used = false;
  int hint_count = 0, held = 0;
  bool hint_bouncing = false;
  Level level;
  int level_index = 0;
  Geometry geo;
  Occupancy occupancy;
  std::vector<int> outline;  // R x C, 1 on the outline
  std::vector<std::shared_ptr<Piece>> pieces;  // by number - 1; made on first use
  Memory memory;
  std::vector<std::string> sounds_played;
  Scatter last_scatter;

  Piece* piece(int k) { return k >= 1 && k <= static_cast<int>(pieces.size()) && pieces[k - 1] ? pieces[k - 1].get() : nullptr; }
  // Where the piece's tiles lie on the board now.
  std::vector<Cell> cells_at(const Piece& p, double px, double py) const;
  void place_piece(Piece& p, double x, double y);

 private:
  void build_layers();
  void build_board();
  Piece& make_piece(int k);
  engine::display::NodePtr take(const std::string& pool, const std::string& file, double w, double h,
                                engine::display::Group& into);
  void give_back(const std::string& pool, const engine::display::NodePtr& node);
  void appear();
  void judge_drop(Piece& p);
  void solved_check();
  void level_finished();
  void shine();
  void sound(const std::string& name, double pitch = 1);
  void set_touch_blocker(bool on);
  void bounce(const engine::display::NodePtr& node, std::function<void()> done);

  std::map<std::string, std::vector<engine::display::NodePtr>> pools_;
  std::vector<engine::display::NodePtr> outline_cells_, ghosts_;
  std::vector<int> colours_;
  int rockets_up_ = 0;
};

using MinigameBlockPuzzlePtr = std::shared_ptr<MinigameBlockPuzzle>;
MinigameBlockPuzzlePtr new_minigame_block_puzzle();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_block_puzzle
