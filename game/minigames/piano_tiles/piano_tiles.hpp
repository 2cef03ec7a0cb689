#pragma once
// Piano tiles: rows of four tiles lie across a river, 80 apart; in each row one tile is the
// real stepping stone and the others are water, cracked stones or lilies. The player taps the
// next row's stone as fast as they can: each step plays a note, scrolls the river by a row and
// scores 5 to 15 points by speed. The 15-second time bar starts with the first step and only
// stopwatches on some stones refill it; a wrong tile splashes and blocks touches for a moment.
// The steps of the best and of the last game are kept and drawn as lines across the river.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/piano_tiles/rows.hpp"
#include "game/minigames/frame/record.hpp"

namespace game::minigame_piano_tiles {

struct Constants {
  int lanes = 4;
  double lane_spacing = 85, row_spacing = 80;
  double time_bar = 15, stopwatch_bonus = 3, continue_bonus = 6;
  double scroll_per_step = 80;
  int notes = 9;
  double end_delay = 1000;
  double points_window = 500, points_per = 50, points_base = 5;
};
const Constants& constants();

// Points of a step `gap_ms` after the one before: floor(max((500 - gap) / 50, 0) + 5).
int step_points(double gap_ms);

// The tile types by atlas frame: 1-3 "stone", 4-6 "cracked", 7-10 "waterlily", 11 "water".
std::string tile_type(int frame);

// One row across the river, made at build and reused as the river scrolls. Positions inside it
// are relative to its centre line.
class RiverRow : public lib_object::LibObject {
 public:
  int slot = 0;
  std::array<std::shared_ptr<engine::display::Sprite>, 4> tiles;  // lanes 1..4
  int stone_lane = 0;
  Row content;  // what the generator gave it last
  engine::display::NodePtr ring, pawprint, stop_watch, touch_area;
  engine::display::GroupPtr best_marker, last_marker;

  engine::display::Sprite& stone() const { return *tiles[static_cast<std::size_t>(stone_lane - 1)]; }
  static bool stepped(const engine::display::Node& tile);
};
using RiverRowPtr = std::shared_ptr<RiverRow>;

class MinigamePianoTiles : public lib_object::LibObject {
 public:
  MinigamePianoTiles();
  void create();
  void destroy() override;

  // The frame's callbacks.
  void pause_callback();
  void death_callback();
  void continue_callback();

  // A touch that began on a tile (the touch area stands for its row's stone).
  void touch_tile(RiverRow& row, int lane);
  // One frame of play at game time `now_ms`.
  void frame(double now_ms);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  minigame_record::Record record;  // as stored when the scene was built
  std::vector<RiverRowPtr> rows;   // by slot, 1 first
  RiverRowPtr top_row;
  int score = 0, steps = 0;
  double last_step_time = 0;
  int last_stepped_slot = 0;
  double pending_scroll = 0;
  int last_note = 0;
  bool ended_by_time = false;
  bool paused = false;
  std::vector<std::string> sounds_played;  // newest last
  // The sounds the game plays: its traps', its stopwatch's and every note's.
  static std::vector<std::string> sound_names();
  std::array<double, 4> lane_x{};

  // The row the next step must be on.
  RiverRow& next_row() const;
  engine::display::NodePtr no_touch, overlay, splash;
  bool cover_on() const;

 private:
  void build_scenery();
  void make_rows();
  void reset_row(RiverRow& row);
  engine::display::Node::TouchListener on_touch(const RiverRowPtr& row, int lane);
  void step(RiverRow& row);
  void miss(RiverRow& row, int lane);
  void flash_overlay();
  void play_splash(const engine::display::Node& tile);
  void set_cover(bool on);
  void place_bush(const engine::display::NodePtr& bush, double lowest_y);
  void place_blossom(const engine::display::NodePtr& blossom, double lowest_y);
  void scroll(double move, double d);
  void sound(const std::string& name);
  static std::string note_sound(int note);
  void listen_frames(bool on);

  std::unique_ptr<RowGenerator> generator_;
  std::vector<engine::display::NodePtr> backs_, banks_left_, banks_right_, bushes_, blossoms_;
  std::array<std::shared_ptr<engine::display::Sprite>, 2> shoals_;
  double fish_timer_ = 0;
  double last_frame_ms_ = -1;
  std::uint64_t frame_listener_ = 0;
};

using MinigamePianoTilesPtr = std::shared_ptr<MinigamePianoTiles>;
MinigamePianoTilesPtr new_minigame_piano_tiles();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_piano_tiles
