#pragma once
// The nightmare: the sleeping pet's bad dream as a three-lane runner. The pet runs along a night
// road away from a van that falls behind; swipes move it between the lanes to dodge obstacles
// and pick up stars. The sky turns to day as it runs, and the dream is won when the day has
// come; one obstacle hit ends it, with a net flying in to catch the pet. No lives, no continue
// and no restart; the result always leads back to the bedroom.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_nightmare {

struct LaneRow {
  double scale = 1, offset_y = 0, shadow_y = 0;
};
struct Kind {
  std::string image;
  double width = 0, height = 0;
  std::string sound;
};

// The game's table, data/minigames/minigame_nightmare.json, typed once.
struct Tables {
  double wave_points = 5;
  double star_first = 5, star_step = 5;
  int star_every = 3;
  double speed_start = 4, speed_per_wave = 0.04;
  double progress_step = 0.00013225, ground = 0.75, skyscraper_speed = 0.25;
  double moon_dx = 0, moon_dy = 0, sun_dx = 0, sun_dy = 0;
  double parallax_stars = 0.05, parallax_far = 0.1;
  double last_wave = 0.98, win = 1;
  double road_dy = 48, road_half = 132.5;
  std::array<double, 2> lane_edges{62, 150};
  std::array<LaneRow, 3> lanes;
  std::vector<Kind> obstacles, bushes;
  double skyscraper_height = 62;
  std::vector<double> skyscraper_widths;
  int skyscrapers_first = 13;
  double skyscraper_gap_min = 10, skyscraper_gap_max = 50;
  std::vector<std::array<int, 4>> run_sequences;
  int pool_each = 4, search_steps = 24;
  nlohmann::json net, star, scenery, star_pickup;
  std::string error;  // empty when the table loaded
};
const Tables& tables();
Tables read_tables(const nlohmann::json& doc);

// The pool slot to use: from `start` (0-based) step on, wrapping, up to `steps` slots, and take
// the first whose image is hidden; none hidden: the last slot looked at.
int pick_slot(const std::vector<bool>& hidden, int start, int steps);
// What star n (from 1) is worth: the first value, raised by the step at every n-th star.
double star_worth(const Tables& t, int n);

class MinigameNightmare;

// A pooled picture of the road: an obstacle, a bush or a skyscraper.
struct Piece {
  std::shared_ptr<engine::display::Image> image;
  int kind = 1;  // 1-based
  int lane = 0;
};

class MinigameNightmare : public lib_object::LibObject {
 public:
  MinigameNightmare();
  void create();
  // Every sound the game plays: the car's loop, the star's, the swipe's, the catch's and the
  // obstacles'.
  static std::vector<std::string> sound_names();
  void destroy() override;

  // The frame's only callback: toggles the pause.
  void pause_callback();
  // One frame event.
  void frame();

  void create_character();
  void create_van();
  void create_star();
  void create_net();
  void init_star_particles();
  void preload_planet_parts(bool on);
  int get_item_index(std::vector<Piece>& pool);
  void add_obstacle(int lane);
  void add_bush(int lane);
  void add_skyscrapers(bool init, int slot = -1);
  void spawn_obstacles();
  void spawn_bushes();
  void star_set_position(int lane);
  void star_pick_up();
  void death_animation(int kind);
  void win_animation();
  void catch_complete();
  // The swipe handler of `touch_rect`.
  bool swipe(const engine::TouchEvent& e);
  // Moves the pet into a lane (1..3) at once.
  void change_lane(int lane);

  // The step one frame moves things, by the engine's frame rate.
  double frame_amount(double per_frame_60) const;
  // The lane's place on the road; n from 1.
  double lane_y(int n) const { return lane_pos_y_[static_cast<std::size_t>(n - 1)]; }
  const LaneRow& lane_row(int n) const { return tables().lanes[static_cast<std::size_t>(n - 1)]; }

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  bool paused = false, run_over = false, world_moving = true;
  double score = 0, progress = 0, run_speed = 4;
  int star_count = 0;
  double star_value = 5;
  double gap = 0;
  bool double_wave = true;
  int tolvy_lane = 2, van_lane = 2, star_lane = 0;
  int waves = 0;  // obstacle waves so far
  std::vector<int> wave_lanes;  // the lanes the last wave blocked

  minigame_figure::MinigameFigurePtr tolvy;
  lib_object::ObjectPtr van, star, net;
  std::shared_ptr<engine::skeleton::Skeleton> van_skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> van_state;
  std::vector<Piece> obstacles, bushes, skyscrapers;  // the pools
  std::vector<int> obstacles_array, bushes_array, skyscrapers_array;
  int last_added_skyscraper = -1;
  int loop_sound = 0;

 private:
  void listen_frames(bool on);
  void next_run_clip();
  std::shared_ptr<engine::display::Image> scenery(const std::string& name, double w, double h, double x, double y,
                                                  double anchor_y, const std::string& folder = "");
  // Lays the lanes out on the road down to the view's lower edge `bottom`, in the road's units.
  void place_lanes(double bottom);
  // In the units of the road's layers, which move with the view's middle: the middle at the
  // start, and the view's side edges as the window is now.
  double cx_ = 0, cy_ = 0, left_ = 0, right_ = 0, road_top_ = 0;
  std::array<double, 3> lane_pos_y_{};
  std::vector<std::string> spanning_;  // the pictures as wide as the view
  std::vector<std::shared_ptr<engine::display::Image>> strips_;  // two star strips, two far strips
  std::uint64_t frame_listener_ = 0;
  int sequence_ = 0, sequence_entry_ = 0;  // the run sequence and the entry playing (0-based)
  double start_x_ = 0;                     // where the pet runs
  int touch_focus_ = -1;
  std::shared_ptr<std::function<void(int)>> shake_step_;
};
using MinigameNightmarePtr = std::shared_ptr<MinigameNightmare>;

MinigameNightmarePtr new_minigame_nightmare();
void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_nightmare
