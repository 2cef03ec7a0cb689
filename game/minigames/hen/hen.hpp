#pragma once
// The hen egg game: the player taps the hen on her nest quickly so that she pushes, rises and
// lays an egg, as many as possible in a minute. Each egg is one egg in the food stock (the
// frame pays them) and restarts the hen's rest, kept as the clock time of the last egg.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_hen {

// Seconds of rest the hen still needs at device time `now`: `milking_timeout` minus the time
// since the last egg, kept within 0 .. `milking_timeout`. No egg on record (or a value that is
// not a number) is no rest. Every reader of the hen's rest asks here.
double rest_left(double now);

struct Constants {
  double play_length = 60;
  std::vector<int> countdown{3, 2, 1};
  double countdown_first_delay = 500, countdown_step = 1000, countdown_text_size = 40;
  double egg_score = 50;
  double push_step = 0.075, sink_step = 0.05, sink_delay = 200, idle_clock = 1.0 / 2000;
  double push_window_from = 0.75, push_window_to = 0.85, push_sound_pause = 2000;
  double cluck_pause_min = 1000, cluck_pause_max = 3000;
  double end_delay = 2000;
};
const Constants& constants();

class MinigameHen : public lib_object::LibObject {
 public:
  MinigameHen();
  void create();
  void destroy() override;

  // The frame's callbacks.
  void pause_callback();
  void death_callback();

  // A touch that began on the hen.
  void tap();
  // One frame of play, `delta_ms` after the last one.
  void frame(double delta_ms);

  std::weak_ptr<minigame_lib_ui::MinigameUi> ui;
  int eggs_laid = 0;
  double progress = 0;  // seconds into the push clip
  std::string hen_state = "idle";
  bool push_armed = false;
  bool paused = false;
  bool touchable = false;
  bool timed_out = false;
  double clip_length = 0;  // of "nesting"
  double rest_y = 0;       // the hen's height when built
  std::vector<std::string> sounds_played;  // newest last
  // Every sound the game plays: the count-down's, the push's, the egg's and the clucks.
  static std::vector<std::string> sound_names();
  static constexpr int kClucks = 7;

  std::shared_ptr<engine::skeleton::Skeleton> skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> clips;
  engine::display::NodePtr hen;

 private:
  void build_scene();
  void start_countdown(std::size_t i);
  void start_play();
  void play_hint();
  void lay_egg();
  void lift();
  void sound(const std::string& name);
  static std::string cluck_sound(int i);
  void burst(const std::string& key, double x, double y);
  void set_clip_time(double t);
  void listen_frames(bool on);
  // The hen's whole field stands about the view's middle: it moves with the middle when the
  // window takes another shape, and so do the places kept of it (the nest, the hen at rest).
  void follow_window(const minigame_scene::ScreenBounds& was, const minigame_scene::ScreenBounds& now);

  double nest_x_ = 0, nest_y_ = 0;
  double idle_since_ = 0;  // ms of idle frames not yet given to the clip
  bool push_pause_ = false, cluck_pause_ = false;
  std::uint64_t frame_listener_ = 0;
  int flying_ = 0;  // eggs on their way to the score
};

using MinigameHenPtr = std::shared_ptr<MinigameHen>;
MinigameHenPtr new_minigame_hen();

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::minigame_hen
