#pragma once
// Bubbles: a bubble shooter in a tree, played in portrait. Coloured bubbles hang in the grid;
// the cannon at the bottom fires the loaded bubble along the aimed line, bouncing off the
// trunks; a group of three or more of one colour pops and whatever no longer hangs from the
// top row falls. One bubble holds a trapped bird: when it falls the bird is freed and the
// next level begins. A bubble that settles in the last row without popping ends the game.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/bubbles/grid.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::lib_object_spine {
class SpineObject;
}

namespace game::minigame_bubbles {

// The image of a bird attachment for a bird colour: legs and open eyes are shared, any
// "?/body" is the colour's body, another name with a folder is taken as it is, and the rest
// come from the colour's folder.
std::string bird_attachment(const std::string& name, const std::string& colour);

// The trapped (and then freed) bird: the living room's bird skeleton with its clips.
class Bird : public lib_object::LibObject {
 public:
  std::shared_ptr<lib_object_spine::SpineObject> spine;
  std::string animation_state;
  int color = 1;
  double clock = 0;  // the previous frame's time value of its clips
  void animate(const std::string& mode);
  // While it flies to the centre and collects.
  bool busy() const;
  std::weak_ptr<lib_object::LibObject> game;
};

class MinigameBubbles : public lib_object::LibObject {
 public:
  MinigameBubbles();
  void create();
  void destroy() override;

  // The frame's callbacks.
  void pause_callback();
  void death_callback();
  void continue_callback();

  void start_game();
  void create_bird();
  void new_cloud(int index, bool at_start);
  void init_cannon_cloud_particles();

  // ---- the grid's pictures ----
  engine::display::NodePtr new_bubble(const std::string& item, int colour, double x, double y,
                                      engine::display::Group& parent);
  void destroy_sprite(const engine::display::NodePtr& bubble);
  void removal_step();

  // ---- cannon, aiming and the shot ----
  void show_new_bubble(int colour);
  void set_anim_dots();
  void show_aim_dots(bool on);
  bool aim_touch(const engine::TouchEvent& e);
  bool swap_touch(const engine::display::NodePtr& area, const engine::TouchEvent& e);
  void fire();
  void shot_step();
  void land();
  void hit_effect(double x, double y);
  bool can_fire() const;
  // While the loaded bubble grows into the cannon.
  bool loading() const;

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;

  Grid grid;
  int level = 0;
  double score = 0;
  int birds_freed = 0;
  bool paused = false;
  bool board_ready = true;
  bool in_flight = false;
  bool aim_mode = false;
  bool shot_freed_bird = false;
  std::optional<int> next_color, loaded_color;
  int current_aim_color = 0;
  double rotation = 0;
  double vx = 0, vy = 0;
  bool game_lost = false;
  std::vector<std::string> sounds_played;  // a short journal, newest last
  std::vector<std::string> actions_sent;   // the pet's stats_update actions
  std::shared_ptr<Bird> bird;

  // The pet's reaction through the game state store.
  void send_action(const std::string& action);

 private:
  void sound(const std::string& name);
  void enter_frame(double time_ms);
  void listen(bool on);
  void level_won();
  engine::display::GroupPtr cannon_group_, cannon_inner_, bowl_group_;
  engine::display::NodePtr hint_line_;
  std::vector<engine::display::NodePtr> dots_;
  std::vector<std::shared_ptr<engine::display::Node>> clouds_;
  std::vector<double> cloud_speed_;
  std::shared_ptr<nlohmann::json> data_;
  std::uint64_t frame_listener_ = 0;
  int sprite_count_ = 0;
  int swap_touch_ = -1;
};

using MinigameBubblesPtr = std::shared_ptr<MinigameBubbles>;
MinigameBubblesPtr new_minigame_bubbles();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_bubbles
