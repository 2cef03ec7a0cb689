#pragma once
// The ant smasher: a donut lies in the middle of the meadow and waves of bugs walk in from the
// edges to feed on it. The player taps them to death before they bite; each bite takes a piece
// of the donut, and the last piece gone ends the play. A cleared wave pays a bonus and raises
// the level. Several bugs can be tapped at once.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_ant_smasher {

struct Kind {
  std::string sheet;
  int speed_min = 1, speed_max = 1, taps_min = 1, taps_max = 1, size_min = 100, size_max = 100;
};
struct Wave {
  int bugs_min = 1, bugs_max = 1;
  std::vector<int> percent;  // a weight per kind
};
struct Tables {
  std::vector<Kind> kinds;
  std::vector<std::string> donut_steps;
  double donut_dx = 0, donut_dy = -55, donut_w = 188, donut_h = 191;
  std::vector<std::pair<double, double>> spots;
  std::vector<std::vector<int>> eaten;  // by donut step
  std::vector<Wave> waves;
  nlohmann::json crumbs;
  bool ok = false;
};
const Tables& tables();
std::vector<std::string> validate(const nlohmann::json& doc);

// The wave's row (clamped to the last) and its bonus.
const Wave& wave_row(int wave);
inline int wave_bonus(int wave) { return 100 + 4 * wave; }
// The spots a bug may walk to at a donut step (spot numbers from 1).
std::vector<int> open_spots(int step);
// When bug i (from 1) of a wave appears, as a range of ms after spawning starts.
std::pair<double, double> spawn_delay(int i);

class Bug : public lib_object::LibObject {
 public:
  int kind = 1;
  double base_scale = 1, slowness = 1;
  int lives = 1, points = 2;
  int spot = 0;
  bool leaving = false, dead = false, chewing = false;
  double to_x = 0, to_y = 0;  // where the bug walks
  std::shared_ptr<engine::display::Sprite> sprite;
};
using BugPtr = std::shared_ptr<Bug>;

class MinigameAntSmasher : public lib_object::LibObject {
 public:
  MinigameAntSmasher();
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();

  void spawn_new_wave(bool level_rise);
  BugPtr add_bug(int kind);
  void tap(const BugPtr& bug);
  void eat_donut();
  void reset_donut(int step);
  // A bug at its spot chews and then bites.
  void start_eat(const BugPtr& bug);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  int score = 0;
  bool paused = false, donut_gone = false, dead = false;
  int wave = 0, wave_bugs_left = 0, bugs_made = 0;
  int donut_step = 0;
  std::vector<int> kind_list;
  std::vector<std::string> sounds_played;  // newest last
  std::vector<BugPtr> live_bugs() const;
  std::shared_ptr<engine::display::Image> donut;

 private:
  void build_scene();
  void countdown(bool level_rise);
  void spawn(int i);
  void start_move(const BugPtr& bug, bool leaving);
  void walk(const BugPtr& bug, double tx, double ty);
  // The meadow, the donut and the count-down stand at the view's middle and move with it when
  // the window takes another shape, and so does a bug on the meadow and where it walks to; a bug
  // still outside the view, coming in or gone out, stays outside: it walks on from beyond the
  // new edge.
  void follow_window(const minigame_scene::ScreenBounds& was, const minigame_scene::ScreenBounds& now);
  void arrive(const BugPtr& bug);
  void turn_around(const BugPtr& bug, double delay);
  void kill_animation(const BugPtr& bug);
  void check_new_wave();
  void play_crumbs(double x, double y);
  void sound(const std::string& name);
  void pause_bug(Bug& bug, bool on);
  std::pair<double, double> outside_point(int sides);

  std::vector<std::shared_ptr<engine::display::Text>> count_texts_;  // title, "1", "2", "3"
  int spawn_generation_ = 0;
};
using MinigameAntSmasherPtr = std::shared_ptr<MinigameAntSmasher>;
MinigameAntSmasherPtr new_minigame_ant_smasher();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_ant_smasher
