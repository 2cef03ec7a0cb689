#pragma once
// The climber: the pet climbs a shaft between two rock walls one row of branches at a time. A
// tap on the side of the next row's branch lands on it and scores a step; a tap to the other
// side drops the pet into the air, onto a broken branch or into a goat. A time bar of 10
// seconds runs from the first step, and stopwatches on branches add 2 seconds. The shaft is
// built from wall screens of twelve rows stacked upwards as the climb goes.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/record.hpp"

namespace game::minigame_climber {

struct Difficulty {
  int clock_offset = 6, broken_delay = 3, broken_possibility = 10, goat_possibility = 10;
};

struct Tables {
  std::vector<Difficulty> difficulty;                   // 7 rows
  std::vector<std::array<double, 3>> sky_colours;       // 12, 0..255
  std::vector<std::array<double, 3>> glow_tints;        // 2
  struct Cloud {
    std::string image;
    double w = 0, h = 0;
  };
  std::vector<Cloud> clouds;  // 6
  nlohmann::json particles;   // "GoatParticles", "FallParticles": the kit's settings and emission
  std::string error;
  bool ok() const { return error.empty(); }
};
const Tables& tables();
Tables read_tables(const nlohmann::json& doc);


// One row of a wall screen.
struct Row {
  std::string side;  // of the branch: "left" or "right"
  engine::display::NodePtr branch, goat_shelf, broken, broken_stub;
  lib_object::ObjectPtr clock;
  double y = 0;  // in the screen
};

class MinigameClimber;

class WallScreen : public lib_object::LibObject {
 public:
  int id = 0;
  int clouds_count = 0;
  std::array<Row, 13> rows{};  // 1..12
  std::vector<lib_object::ObjectPtr> clouds;
  // Moves the screen's clouds by one frame's drift.
  void bg_items_controller();
};

class MinigameClimber : public lib_object::LibObject {
 public:
  MinigameClimber(minigame_record::Record record);
  void create();
  void destroy() override;

  void pause_callback();
  void death_callback();
  void continue_callback();
  void check_record_text();
  void animate_branch(const engine::display::NodePtr& object, const std::string& mode);
  void fall_sound();
  void tap(double x);
  // One frame at game time `time_ms`, `frame_ms` after the last.
  void frame(double time_ms, double frame_ms);

  // The wall screens.
  void add_new_bg_screen();
  std::shared_ptr<WallScreen> add_game_screen(int n, double offset);
  void screen_tests();
  std::shared_ptr<WallScreen> screen(int n) const;
  const Row* row_of(int tree, int branch) const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  minigame_record::Record record;  // as read before the game
  bool best = false, last = false;  // marker flags
  int score = 0, points_per_step = 1;
  bool paused = false, dead = false;
  int goats_met = 0;
  int current_level = 1;
  Difficulty current_level_def;
  int clock_count = 0;
  bool add_goat = true;
  int screen_count = 0, last_removed = 1;
  double layer_y = 0;
  int current_tree = 1, current_branch = 1;
  std::string player_position = "left";
  bool can_touch = false;
  engine::display::NodePtr next_branch_obj;
  std::string current_state;
  std::string animation_state = "stand";
  int animation_count = 1;
  double rest_y = 0;
  double ground_y = 0;  // the view's lower edge the wall is laid out on
  double middle_x = 0;  // the view's middle line the shaft stands on
  std::vector<std::string> sounds_played;  // newest last
  std::vector<std::string> clips_played;   // newest last

  minigame_figure::MinigameFigurePtr character;  // the pet figure, clips on track 0
  lib_object::ObjectPtr goat;
  int goat_index = 0;  // the screen the goat stands on
  std::shared_ptr<engine::skeleton::Skeleton> goat_skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> goat_state;

 private:
  // The wall, its rows and the pet stand on the view's lower edge and its middle line, and the
  // sky spans the view, when the window takes another shape; the climb goes on where it was.
  void follow_window();
  void create_character();
  void create_goat();
  void init_goat_particles();
  void init_fall_particles(engine::display::Group& group, double x, double y);
  void play_clip(const std::string& clip, const std::string& state);
  void on_clip_end();
  void hop(bool success, bool blocked, bool goat_fall, const Row* next);
  void place_pet(const std::string& side, bool animate);
  void place_markers(int n);
  // The record labels show only once they have scrolled out from under the frame's top bar.
  void show_labels_below_the_bar();
  void load_glow(WallScreen& s, double offset);
  void load_cloud(WallScreen& s, double offset);
  lib_object::ObjectPtr add_clock();
  void goat_dust();
  void sound(const std::string& name, std::optional<double> volume = std::nullopt);
  void listen_frames(bool on);
  std::uint64_t frame_listener_ = 0;
  double play_ms_ = 0;  // game time while not paused
};

using MinigameClimberPtr = std::shared_ptr<MinigameClimber>;
MinigameClimberPtr new_minigame_climber(minigame_record::Record record);

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_climber
