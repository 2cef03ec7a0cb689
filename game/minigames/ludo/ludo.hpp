#pragma once
// The ludo game: up to four players (persons or the computer) race their dogs around the
// board on rolls of a spinning wheel. The game carries its own small frame: a set-up dialog
// before play, a pause dialog, the game over that pays coins by the ranking, and the way back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/ludo/rules.hpp"
#include "game/minigames/ludo/wheel.hpp"

namespace game::minigame_ludo {

class MinigameLudo;
using engine::display::NodePtr;

// The wheel die in the middle of the board.
class Dice : public lib_object::LibObject {
 public:
  explicit Dice(MinigameLudo& game);
  void build();
  void destroy() override;
  // The computer's spin.
  void roll_dice();
  void set_dice_color(int seat);
  void show_prize(bool on, int face = 0);
  void shine(bool on);
  // One frame of the turning.
  void spin_wheel();

  Wheel model;
  Gesture gesture;
  bool can_roll = true;
  bool prize_shown = false;
  int last_active = 0;
  NodePtr wheel, middle_shine, middle_number;
  std::vector<NodePtr> pointer;  // by seat - 1

 private:
  bool on_touch(const engine::TouchEvent& e);
  double finger_angle(const engine::TouchEvent& e) const;
  MinigameLudo* game_;
  std::uint64_t frame_listener_ = 0;
  bool focused_ = false;
};

// The set-up before play: who plays each seat and how many figures each player races with.
class SetupDialog : public lib_object::LibObject {
 public:
  void set_players(int seat = 0);
  void set_difficulty(int number);
  void update();
  Settings settings;
  bool enabled = true;
  bool play_enabled = false;  // the play button's `is_enabled`
  bool slider_enabled = true;
  std::function<void(const std::string& button, const Settings& copy)> callback;
  engine::display::NodePtr slider;  // the slider widget
  std::function<void(double)> slider_value;  // moves the handle
  std::function<void(const std::string&)> press;  // a button let go with the focus held
};

// The pause dialog and the two game-over layouts.
class LudoDialog : public lib_object::LibObject {
 public:
  void destroy() override;
  void show_game_over_buttons(bool on);
  bool enabled = true;
  bool game_over = false;
  std::function<void(const std::string& button, const NodePtr& target)> callback;
  std::shared_ptr<lib_object::LibObject> double_coins;
  std::uint64_t video_listener = 0, close_listener = 0;
  std::function<void(bool)> block_back;
};

class MinigameLudo : public lib_object::LibObject {
 public:
  MinigameLudo();
  void create();
  void destroy() override;

  // The rules' steps on screen.
  void start();
  void game_logic(const std::string& what);
  void on_figure_touch(int seat, int number);
  void add_can_move(bool on, int number = 0);
  void bounce_figure(const NodePtr& figure, double ms);
  void check_for_eat(const std::vector<Figure*>& captured);
  void ai_logic(const std::string& what, const std::vector<int>& movable = {});
  // The one entry of every button: the set-up's, the dialogs', the pause button's, and the
  // scene's made-up presses for the back key and suspend (`no_bounce`).
  void button_handler(const std::string& name, bool no_bounce = false, const NodePtr& button = nullptr,
                      const std::optional<Settings>& chosen = std::nullopt);
  void show_game_over();
  void pause_callback(bool on);
  // A board point in content units.
  static Point get_coordinates(double x, double y) { return {x / 4, y / 4}; }

  Rules rules;
  std::string game_mode = "options";
  bool paused = false;  // the game's pause flag: the wheel stands still while it is set
  bool back_button_disabled = false;
  int coins = 0;
  std::shared_ptr<Dice> dice;
  std::vector<std::string> sounds_played;  // newest last
  std::function<void()> on_leave;  // the scene is left (home)

  std::shared_ptr<lib_object::LibObject> figure_object(int seat, int number) const;
  void sound(const std::string& name);

 private:
  void build_landscape();
  void build_top_bar();
  void open_setup();
  void open_pause_dialog();
  void open_game_over_dialog();
  void act(const std::string& name, const std::optional<Settings>& chosen);
  void make_figures();
  void walk_step(int seat, int number, std::vector<int> steps, std::size_t i);
  void landed(int seat, int number, int position);
  void new_cloud(int slot, bool pre_fly);
  void move_clouds();
  void listen_clouds(bool on);
  void write_settings(const Settings& s);
  std::vector<std::shared_ptr<lib_object::LibObject>> clouds_;
  std::uint64_t cloud_listener_ = 0;
  std::shared_ptr<std::function<void(bool)>> shimmer_;
  bool walking_ = false;
  bool can_touch_figures_ = false;
};

using MinigameLudoPtr = std::shared_ptr<MinigameLudo>;
MinigameLudoPtr new_minigame_ludo();

// The settings file's record: read (and repaired or written at once when it must be).
Settings read_settings_file();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_ludo
