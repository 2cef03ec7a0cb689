#pragma once
// Surf race: the pet, seen from above on a surfboard, holds a line near the bottom of a
// portrait field while the sea scrolls down past it. A held finger steers it sideways;
// islands, stones, buoys, boats, piers and the shore cost a life when met head-on, sea stars
// score and speed arrows give a short burst. The best and last distances are kept and marked.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/record.hpp"
#include "game/minigames/surf_race/course.hpp"

namespace game::minigame_surf_race {

// The surfer: its wake, three boards, the pet and a dynamic body.
class Surfer : public lib_object::LibObject {
 public:
  std::string side;           // "left", "middle", "right" or empty
  std::string image = "center";  // the board on show: "left", "center", "right"
  double next_x = 0;
  std::vector<PiecePtr> collided;  // the passing list
  std::shared_ptr<engine::display::Sprite> dog;
  std::weak_ptr<MinigameSurfRace> game;

  void create();
  void left(double target);
  void right(double target);
  void middle();
  void set_speed();
  engine::physics::BodyPtr body() const;
  bool passing(const Piece* p) const;
  // The wobble of one board ("l", "m", "r") or of the pet ("dog") paused or resumed.
  void wobble(const std::string& which, bool on);

 private:
  void steer(const std::string& way, double target);
};
using SurferPtr = std::shared_ptr<Surfer>;

// The star points at a speed: 5 at speed 3, 10 at speed 5.
int star_points(const Tables& t, double speed);
// The base speed after one frame of factor f: it rises while below the top speed.
double rise_speed(const Tables& t, double speed, double f);
// The surfer's speed towards its target: x velocity in units a second.
double steer_velocity(double dx, double speed);
// The field x a touch at field x steers to, kept 15 units inside both edges.
double steer_target(double field_x, double screen_width);

class MinigameSurfRace : public lib_object::LibObject {
 public:
  MinigameSurfRace();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();

  // One frame of the run.
  void frame();
  bool touch(const engine::TouchEvent& e);
  void collision(const engine::physics::CollisionEvent& e);
  void crash(double x, double y);
  void lose_life();
  void add_star_points(double x, double y);
  // Plays a sound of the table and notes its name.
  void sound(const std::string& name);
  // Every sound of the table, read as the scene comes in.
  static std::vector<std::string> sound_names();
  std::vector<std::string> sounds_played;

  // ---- the course ----
  PiecePtr add_boat(double x, double y, std::optional<int> colour = std::nullopt);
  PiecePtr add_island(double x, double y, std::optional<int> variant = std::nullopt);
  PiecePtr add_stone(double x, double y, std::optional<int> variant = std::nullopt);
  PiecePtr add_buoy(double x, double y, std::optional<int> variant = std::nullopt);
  PiecePtr add_star(double x, double y);
  PiecePtr add_speed(double x, double y, int kind = 1);
  PiecePtr add_shore();
  PiecePtr place_object(engine::display::GroupPtr parent, const std::string& kind, std::optional<double> x,
                        std::optional<double> y, std::optional<int> variant = std::nullopt);
  void recycle_object(const PiecePtr& p);
  void scroll(double step);
  void upkeep(double step);
  void decoration_step(double step);
  void next_section();
  void section_object_step();
  void fill_step();
  std::optional<Point> find_free_spot(double x0, double x1, double y0, double y1, double w, double h, double shift);
  bool shore_overlaps(double y, double reach) const;
  bool shore_or_pier_overlaps(double x, double y, double w, double h) const;
  bool land_overlaps_row(double y, double reach) const;
  bool land_overlaps_column(double x, double w) const;
  bool path_overlaps(double x, double y, double size, double shift) const;
  void start_course();
  double stretch() const { return 1.1 + 0.4 * (5 - speed); }
  // Pieces of a group, bottom first.
  std::vector<PiecePtr> pieces(const std::string& group) const;
  engine::display::GroupPtr group(const std::string& name) const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  bool paused = false, running = true, physics_running = false;
  int score = 0, lives = 3;
  double speed = 3, speed_bonus = 0, distance = 0;
  minigame_record::Record record;
  SurferPtr player;
  Course course;
  int shore_step = 0;
  // The bounds of the turned field.
  double left = 0, right = 0, top = 0, bottom = 0, cx = 0, cy = 0, W = 0, H = 0;
  int touch_focus = -1;
  std::uint64_t frame_listener = 0;
  int ambience_channel = 0;

 private:
  double frame_factor();
  PiecePtr make_piece(const std::string& type);
  PiecePtr take(const std::string& type, std::optional<int> colour = std::nullopt, bool random = false);
  void animate(const PiecePtr& p);
  void boat_reset(const PiecePtr& p);
  void record_markers();
  void record_messages();
  engine::display::ImageSheetPtr sheet(const std::string& name);
  std::map<std::string, engine::display::ImageSheetPtr> sheets_;
  double clock_stamp_ = 0;
  std::uint64_t touch_listener_ = 0;
};
using MinigameSurfRacePtr = std::shared_ptr<MinigameSurfRace>;

MinigameSurfRacePtr new_minigame_surf_race();
void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_surf_race
