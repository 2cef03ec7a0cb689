#pragma once
// Bug connect: a board of 8 columns by 6 rows of fruits in up to five colours, with a clump of
// bad bugs. The player drags through neighbouring fruits of one colour; a chain of three or
// more pops with the bad bugs next to it and whatever its power-ups blast. The board refills
// from above, the bugs spread after a move that destroys none, and a level is won when no bad
// bug is left before the moves run out.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_bug_connect {

inline constexpr int kColumns = 8, kRows = 6;
inline constexpr int kBad = 6;  // the colour of a bad bug
inline constexpr double kPitch = 38;

// A level's parameters (a fresh record per level; `different` and `colors` may ease during
// the level when the board cannot be made playable).
struct LevelRecord {
  int colors = 2, spread = 1, different = 10, bugs = 16, moves = 8;
};
// Draws the record of level L.
LevelRecord draw_level_record(int level, engine::Random& random);

// The fruit picture (1 to 5) of each colour 1 to 5 for one game; index 0 unused.
std::array<int, 6> deal_pictures(engine::Random& random);

// The moves-left bonus of a won level, per move left: 20 + floor(L^1.5 / 2).
int bonus_per_move(int level);

// The base points of a released chain of n tiles (kept with its fraction).
double chain_base_points(int n, int level, int colors);

class MinigameBugConnect;

// One cell's tile: a fruit of colour 1 to 5 or a bad bug (6). Its display is the layer `all`
// with the items `shine`, `shadow`, `glow` and `bug`.
class Tile : public lib_object::LibObject {
 public:
  explicit Tile(MinigameBugConnect* game) : game_(game) {}
  int i = 0, j = 0;
  int color = 0;  // 0 until its first colour
  bool shines = false;
  int direction = 0, original_direction = 0;  // 0: none
  bool poped = false;
  engine::display::NodePtr line;
  std::uint64_t touch_listener = 0;
  bool in_pool = false;

  void make();
  // Gives the tile a colour and its pictures.
  void new_bug(int colour, bool shine = false, bool hidden = false, bool no_drop = false);
  // The looks: rest, chain glow, power-up.
  void shadow();
  void glow();
  void shine(bool look_only = false, bool silent = false);
  bool shine_running() const { return shine_running_; }
  void touch_bounce();
  void up();
  void down();
  void pop();
  void play_idle();
  void play_sequence(const std::string& name);

  engine::display::GroupPtr all() const { return all_; }
  engine::display::NodePtr picture() const { return bug_; }
  engine::display::NodePtr shadow_image() const { return shadow_; }
  engine::display::NodePtr glow_image() const { return glow_; }
  engine::display::NodePtr shine_image() const { return shine_; }
  double picture_scale() const;

 private:
  void stop_shine();
  void arm_idle();
  MinigameBugConnect* game_;
  engine::display::GroupPtr all_;
  engine::display::NodePtr shine_, shadow_, glow_, bug_;
  bool shine_running_ = false;
};
using TilePtr = std::shared_ptr<Tile>;

class MinigameBugConnect : public lib_object::LibObject {
 public:
  MinigameBugConnect();
  void create();
  void destroy() override;

  // The frame's callbacks.
  void pause_callback();
  void death_callback();
  void continue_callback();

  // ---- the board and the move (chains) ----
  // The tile of cell (i, j), 1-based; null off the board.
  Tile* at(int i, int j) const;
  // The tile whose centre lies less than 19 units from a point of the tiles layer.
  Tile* tile_at(double x, double y) const;
  void cell_centre(int i, int j, double& x, double& y) const;
  // The touch phases a tile hands to the game.
  bool tile_touch(Tile& tile, const engine::TouchEvent& e);
  void began(Tile& tile, const engine::TouchEvent& e);
  void preview();
  void pop_bugs();
  void destroy_bad_around(Tile& tile);
  // A tile's pop on the game's side.
  void pop_tile(Tile& tile);
  // One fruit that is not a power-up yet becomes one; the first `sounding` ones play its sound.
  bool award_power_up(bool silent = false);

  // ---- refill and reshuffle ----
  int pick_color(int i, int j, int cap = 1);
  bool has_three_of_a_color() const;
  bool is_move_possible() const;
  bool is_spread_out(int limit) const;
  void refill_board();
  void bugs_up();
  void bugs_down(bool with_bad);
  void shuffle_bugs(bool regenerate = false, bool new_bugs = false);

  // ---- levels and bad bugs ----
  void new_level();
  void place_bad_bugs();
  void spawn_bad_bug(bool silent);
  void end_of_move();
  void use_move();
  void add_move();
  void take_clover();
  void init_pickup_particles();

  // ---- tiles, pools, lines and sounds ----
  // Puts a tile object (from the pool or new) into cell (i, j).
  TilePtr new_bug(int i, int j);
  engine::display::NodePtr take_image(const std::string& pool, const std::function<engine::display::NodePtr()>& make,
                                      engine::display::Group& into);
  void give_back(const std::string& pool, const engine::display::NodePtr& node);
  void draw_line(Tile& a, Tile& b);
  void recycle_line(Tile& tile);
  void burst(Tile& tile);
  int sound(const std::string& name, double pitch = 1);
  std::string fruit_file(int colour, bool glow) const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;

  // The game state.
  std::array<std::array<TilePtr, kRows>, kColumns> board;
  std::vector<Tile*> chain;
  bool power_up_mode = false;
  int bad_count = 0, bad_mark = 0;
  int per_tile_points = 0;  // P
  double base_points = 0;   // P0
  int pop_total = 0;        // T
  std::map<Tile*, int> pop_order;
  Tile* chain_last = nullptr;  // the last tile of the released chain
  std::size_t released_length = 0;
  double score = 0;
  int level = 0;
  std::optional<LevelRecord> record;
  int moves_left = 0;
  std::optional<int> moves_max;
  bool paused = false;
  bool no_touch = false;
  bool clover_found = false;
  int shuffle_tries = 0;
  std::array<int, 6> pictures{0, 1, 2, 3, 4, 5};
  Tile* focus = nullptr;
  std::vector<std::string> sounds_played;  // a short journal, newest last
  std::vector<std::pair<std::string, double>> pitches_asked;

 private:
  friend class Tile;
  void build_backdrop();
  // The clover field over the whole view, its tiles of their own size.
  void cover_with_field();
  void set_touch_blocker(bool on);
  void hide_highlights();
  void release(Tile& tile);
  void clear_short_chain();
  void sweep(Tile& firing, int dir, int order, std::map<Tile*, int>& orders, std::vector<Tile*>& reached, bool mark);
  void fire(Tile& firing, int dir, int order, std::map<Tile*, int>& orders, std::vector<Tile*>& reached, bool mark);
  void settle();
  void colour_first_level();
  void bonus_tick(int tick, std::vector<Tile*>& list);
  void level_start();
  void set_bar();
  void move_tile(Tile& tile, int i, int j);
  void put_in_pool(const TilePtr& tile);
  // The cells' highlights of a blast's reach, by column and row.
  std::array<std::array<engine::display::NodePtr, kRows>, kColumns> highlights_;
  std::vector<TilePtr> tile_pool_;
  std::map<std::string, std::vector<engine::display::NodePtr>> pools_;
  std::vector<Tile*> bonus_list_;
  std::shared_ptr<nlohmann::json> data_;
  std::weak_ptr<engine::display::Rect> field_;
  int line_count_ = 0, burst_count_ = 0, tile_count_ = 0;
  int focus_id_ = -1;
  std::vector<std::shared_ptr<std::function<void(std::size_t)>>> drift_steps_;
};

using MinigameBugConnectPtr = std::shared_ptr<MinigameBugConnect>;
MinigameBugConnectPtr new_minigame_bug_connect();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_bug_connect
