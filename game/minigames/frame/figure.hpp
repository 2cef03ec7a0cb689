#pragma once
// The pet as a mini-game shows it: a light skeletal figure in the player's fur, eyes and
// eyelashes with the game's costume on top, playing the clips the game asks for and stepped by
// the game's own frame listener. No touch, eyes, speech, dirt or walking. Each game's options
// (scale, offset, costume, clip speed, first clip, shadow, ...) are its row of
// data/minigames/minigame_figure.json.
//
//   auto pet = minigame_figure::create_character("minigame_archer");
//   layer->insert(pet);
//   ... each frame: pet->step(frame.time_ms);
//   pet->play(0, "darts_shoot_01", false);
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"

namespace game::minigame_figure {

struct Options {
  double scale = 0.25;
  double offset_x = 0, offset_y = 0;
  std::vector<std::string> costume;  // skins worn over the looks, later ones winning
  double divisor = 1000;             // ms of frame time per second of clip time
  std::string first_clip;            // empty: none
  std::vector<std::string> first_clips;  // more than one: the first clip is drawn among them
  bool first_loop = false;
  // random_first: a clip drawn among the first clips again, unless the game holds the clips.
  enum class OnComplete { nothing, loop_first, random_first, game } on_complete = OnComplete::nothing;
  // The pet's own hat on top (the wardrobe's rule for a pet without clothes).
  bool own_hat = false;
  // A clip the content lacks leaves the current clip playing (else the track is cleared and
  // the clip reported done on the next step).
  bool keep_clip_when_missing = false;
  std::string item = "tolvy";  // the game object's item key for the figure
  bool event_sounds = false;
  struct Shadow {
    double width = 0, height = 0, x = 0, y = 0, alpha = 1;
  };
  std::optional<Shadow> shadow;
  bool step_hidden = true;  // false: a hidden figure is not stepped (its clock still moves)
};
// A game's row; null (and a log line) for a game without one or when the table does not load.
const Options* options(const std::string& game);
// Every fault of the options table, one message each (empty: fine).
std::vector<std::string> validate_options(const nlohmann::json& table);

// The pet's looks as the figure wears them, read from the game-state document: a value that is
// not a whole number in the wardrobe's range gives fur 1, eyes 1 or no eyelashes (logged once).
struct Looks {
  int color = 1, eyes_color = 1, eyelashes = 0;
};
Looks read_looks();
// The skins of the combined skin, in the order they are added.
std::vector<std::string> skin_names(const Looks& looks, const std::vector<std::string>& costume);
// The hat skin of wardrobe hat `index` (1-based) for a pet without clothes: the row's skin when
// it is always on, else its shower hair, else none (also for 0 or an index without a row).
std::string own_hat_skin(int index);
// The saved `hat` as a wardrobe index, 0 when there is none or it is not a whole number.
int read_hat();

class MinigameFigure : public lib_object::LibObject {
 public:
  explicit MinigameFigure(Options o);
  // Builds the skeleton in the given looks (read from the game state when none are given).
  void build(const std::optional<Looks>& looks = std::nullopt);
  void destroy() override;

  // Plays a clip on a track at once, reading it first when the figure has not parsed it. A clip
  // with no document is reported as completed on the next step.
  void play(int track, const std::string& name, bool loop);
  // The same lookup, the clip then queued behind the track's last clip.
  void queue(int track, const std::string& name, bool loop);
  // The names the games use.
  void play_clip(int track, const std::string& name, bool loop = false) { play(track, name, loop); }
  void queue_clip(int track, const std::string& name, bool loop = false) { queue(track, name, loop); }
  // The divisor read at the next step (a game whose clip speed follows its run speed).
  void set_divisor(double d) {
    if (d > 0) opts_.divisor = d;
  }
  // While set, a row that draws its clip again on completion leaves the clip at its end.
  bool hold_clips = false;
  // One frame of the game's listener at game time `time_ms`.
  void step(double time_ms);

  // The game's own completion and event callbacks.
  std::function<void(int track, int loop_count)> on_complete;
  std::function<void(int track, const engine::skeleton::Event& ev)> on_event;

  std::shared_ptr<engine::skeleton::Skeleton> char_skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> char_state;
  engine::skeleton::SkeletonDataPtr skeleton_data;
  const Options& opts() const { return opts_; }
  // The skins put into the combined skin that the skeleton holds.
  const std::vector<std::string>& worn() const { return worn_; }
  // Clips the figure parsed into its skeleton data over its life.
  int clips_parsed() const { return clips_parsed_; }
  // The last step given to the runtime, in seconds.
  double last_step() const { return last_step_; }

 private:
  engine::skeleton::AnimationPtr load_clip(const std::string& name);
  void completed(int track, int loop_count);
  std::string draw_first() const;
  void event(int track, const engine::skeleton::Event& ev);

  Options opts_;
  std::vector<std::string> worn_;
  std::optional<double> previous_;
  std::vector<std::pair<int, std::string>> missing_;  // track, clip: reported complete on the next step
  int clips_parsed_ = 0;
  double last_step_ = 0;
};
using MinigameFigurePtr = std::shared_ptr<MinigameFigure>;

// The figure of a game (its row of the options table), built; null without a row or a skeleton.
MinigameFigurePtr new_minigame_figure(const std::string& game, const std::optional<Looks>& looks = std::nullopt);
// The games' own names for it.
inline MinigameFigurePtr create_character(const std::string& game) { return new_minigame_figure(game); }
inline MinigameFigurePtr new_tolvy(const std::string& game) { return new_minigame_figure(game); }

}  // namespace game::minigame_figure
