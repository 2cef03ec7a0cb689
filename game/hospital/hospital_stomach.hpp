#pragma once
// The stomach game (`hospital_stomach`): a ball falls down a shaft inside the pet's stomach
// while rows of shelves with gaps rise from below; the player steers the ball through the gaps
// (tilting the device, or with a finger on the desktop). Progress grows with time; a shelf that
// carries the ball out of the top costs progress and slows the shelves. At full progress the
// shelves vanish, the bile rises and the ball drops into it with a splash: the pet is cured and
// the overlay closes. The game stands upright: its view is turned a quarter anticlockwise in
// the landscape screen. The values are assets/data/hospital/stomach.json.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/physics/physics.hpp"
#include "game/hospital/hospital_treatment.hpp"

namespace game::hospital {

// Opens the stomach game as a modal overlay over the current scene (the stomach room). When it
// closes cured, `back_from_closeup` runs once, after the overlay is gone; without one, the
// treatment room scene under it hears of the cure. False when the overlay could not open.
bool open_stomach_game(std::function<void()> back_from_closeup = nullptr);

// The portrait frame: the game's own upright area, and where it meets the landscape screen.
struct StomachFrame {
  double L = 0, R = 0, T = 0, B = 0, CX = 0, CY = 0, FW = 0, FH = 0, V = 0;
  static StomachFrame current();
  // A landscape content point in the frame's coordinates (the view's place undone).
  void to_frame(double content_x, double content_y, double& fx, double& fy) const;
};

enum class StomachState { waiting, playing, clearing, liquid_rising, final_drop };
const char* to_string(StomachState s);

// One row of shelves: its key ("obstacle<n>"), and one or two shelves.
struct ShelfRow {
  int number = 0;
  int type = 1;
  std::string key;
  std::vector<NodePtr> shelves;
  bool leaving = false;  // its removal is on its way
};

class StomachGame : public TreatmentOverlay {
 public:
  StomachGame();
  StomachFrame f;
  StomachState state = StomachState::waiting;
  double progress = 0;
  double scroll_speed = 2;
  double frame_factor = 0.5;
  int row_number = 0;
  double playfield_width = 0;
  int sound_loop = 0;
  NodePtr ball;
  engine::physics::BodyPtr ball_body;
  std::deque<ShelfRow> rows;  // oldest first

  std::vector<std::string> layer_names() const override { return {"back", "obstacles", "front", "middle", "interface"}; }
  void build() override;

  void add_walls();
  void init_end_scene();
  void init_end_particles_stomach();
  // One shelf of the given size (1..3) at (x, y) under `key`.
  NodePtr spawn_obstacle(int size, const std::string& key, double x, double y);
  // The next row: its type drawn, its shelves placed at the spawn line.
  void init_obstacle();
  // The row of the given type (exposed for the tests of the gaps).
  void spawn_row(int type);
  void hide_obstacles();
  // The bar shows the progress at once; a wiggle shakes it up and down.
  void increase_progress_now(bool wiggle);
  // One frame's work (the frame listener's body).
  void step_frame();
  void setback();
  void complete();
  void splash();
  // Steering: the ball's horizontal speed from an x gravity in g.
  void steer(double x_gravity);
  void start_play();

  void destroy() override;

 private:
  void add_touch_area();
  void add_frame_listener();
  void remove_frame_listener();
  void remove_row(const std::string& key);
  // A shelf's first contact with the ball plays its sound; walls have none.
  void touched_for_sound(const NodePtr& n);
  // The bile's surface: the i-th of the wobble steps, then the next.
  void wobble(std::size_t i);
  ShelfRow* row(int number);
  std::uint64_t frame_listener_ = 0, accel_listener_ = 0;
  NodePtr touch_area_;
  std::array<NodePtr, 2> bg_;
  std::array<NodePtr, 4> walls_;  // left 1, left 2, right 1, right 2: twins side by side
  GroupPtr end_group_;
  NodePtr water_;
  double bar_rest_y_ = 0, side_left_x_ = 0, side_right_x_ = 0;
  bool splashed_ = false, setback_running_ = false;
};

void register_stomach_scenes(engine::scene::SceneManager& composer);

}  // namespace game::hospital
