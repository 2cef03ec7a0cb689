#pragma once
// What every treatment room and its close-up game share. A treatment room (`hospital_<x>_room`)
// holds the pet, the door back to the reception, the top strip with its home button and a tool;
// the tool zooms the room in under a white sheet and opens the close-up game
// (`hospital_<x>`) as a modal overlay. The game fills its bar; once full it sparkles, turns
// white and closes cured, and the room's `back_from_closeup` runs the pair's after-care, cures
// the pet, plays its end clip and shows the finished dialog, whose button leads back to the
// reception. Leaving earlier, through the home button, the door or the back key, asks first
// and keeps the disease. The values are assets/data/hospital/treatment.json.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/character/lib_character.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"

namespace game::hospital {

using Json = nlohmann::json;
using lib_character::CharacterPtr;
using engine::display::GroupPtr;
using engine::display::NodePtr;

// The treatment table (assets/data/hospital/treatment.json), read once; an object always.
const Json& treatment_data();

// One pair's values: its scenes, sounds, end timings, end clip, icon and log prefixes.
struct PairParams {
  std::string key;  // "fleas", "leg", ...
  std::string room_scene, overlay_scene;
  std::string opening_sound, success_sound;
  bool physics = false;
  double gravity_x = 0, gravity_y = 9.8, units_per_metre = 30;
  double sparkles_ms = 750, fade_delay = 1750, fade_ms = 1000, close_ms = 3750;
  std::string end_action;
  int end_id_min = 1, end_id_max = 3;
  bool end_to_setup = true;
  // The back key leaves for the reception at once when the room's home button is not there.
  bool back_without_button = false;
  Json icon;
  std::string trail_room, trail_overlay, debug_prefix;
  bool door_transition = false;               // the door's way out with the hospital transition
  std::string finish_transition = "finished";  // "finished" (twice the default) or "hospital"
  bool back_without_home_transition = false;   // the back key of a room with no home button
};
// The pair of that key; an unknown key logs and answers a pair with empty names.
const PairParams& pair_params(const std::string& key);

// The pair's debug line ("HOSPITAL FLEAS(12.5): text"), printed only with the setting `debug`.
void debug_line(const PairParams& pair, const std::string& text);

// Plays a pet clip request (a `stats_update` record) and runs `done` once: from the clip's end
// callback or, when that does not come within the asked sequence's length + 1000 ms (5000 ms
// when it has no clip), from a bound in the owner's timer `slot`, with a log line.
void play_clip_bounded(lib_object::LibObject& owner, const std::string& slot, const CharacterPtr& pet, Json request,
                       std::function<void(bool bounded)> done);
// The bound alone: how long a wait on the named sequence may last once asked for, its longest
// variant + 1000 ms (5000 ms when it has no clip).
double clip_bound_ms(const CharacterPtr& pet, const std::string& sequence);

// Where a top strip lies when not along the landscape screen's top: its centre, its width and
// the home button's x (the button sits on the strip's line).
struct StripPlace {
  double x = 0, y = 0, width = 0, button_x = 0;
};
// The top strip `ui_bg` and the home button `exit` of a room or an overlay, in `layer`; the
// button's release calls `on_release`.
void add_top_strip(lib_object::LibObject& owner, const GroupPtr& layer, std::function<void()> on_release,
                   const StripPlace* place = nullptr);
// The home button's bounce, then `then`.
void bounce_home_button(lib_object::LibObject& owner, std::function<void()> then);

// The treatment bar: shadow, frame, empty track and a masked fill whose horizontal scale is
// the progress (drawn full above 1).
class ProgressBar : public lib_object::LibObject {
 public:
  NodePtr fill;
  double progress() const;
  // The fill at once (0 or less drawn as the empty scale).
  void set_progress(double ratio);
  // The fill tweened to the ratio in 150 ms; `done` when it arrives.
  void tween_progress(double ratio, std::function<void()> done);
};
std::shared_ptr<ProgressBar> new_progress_bar();

class TreatmentRoomScene;

// The room object of a treatment room: layers "back", "character", "front", "interface", the
// pet, the top strip and home button, and what a pair adds. The home button and the door's
// question share the press flag `isPressed` of the "interface" layer.
class TreatmentRoom : public lib_object::LibObject {
 public:
  explicit TreatmentRoom(const PairParams& pair);
  const PairParams& pair;
  TreatmentRoomScene* scene = nullptr;  // the scene that holds it (cleared when it goes)
  bool changing_scene = false;
  bool is_cured = false;      // the cure has run
  bool finishing = false;     // the end clip plays or the finished dialog is up

  CharacterPtr pet() const;
  bool is_pressed() const;
  void set_pressed(bool on);

  // Layers, then the pair's own build (its items in their order).
  virtual void build();
  // The pet made with the treatment options, its runtime on, in the "character" layer.
  CharacterPtr add_pet(double x, double y, bool follow_eyes = true, bool force_no_follow_eyes = false);
  // The floor, the wall, the wall tiles, the door back to the reception and the cabinets, as
  // the room's section of the table gives them; floor and wall `width` wide.
  void build_structure(const Json& room, double width);
  // The floor and the wall alone, `width` wide, in place of those there are.
  void build_floor_and_wall(const Json& room, double width);
  void add_interface();

  // The home button's release and the door's question; yes leaves for the reception.
  void home_release();
  void door_touched();
  // A confirmed exit: the trail line, "hospital_minigame_exited", default needs mode, away.
  void exit_to_reception(const std::string& trail, bool with_transition);

  // The zoom towards (tx, ty) under the white sheet; once it is opaque, the next frame hands
  // over to the overlay. `hand_over` runs just before the overlay opens.
  void open_overlay(double tx, double ty, std::optional<double> y_to = std::nullopt);
  // The white sheet (the screen plus `margin` each side) fades in over `ms` after `delay`;
  // once opaque, the next frame hands over to the overlay.
  void cover_and_enter(double margin, double delay, double ms);
  virtual void hand_over() {}
  // Called by the overlay when it closed cured: the runtime back, the sheet fades, after-care.
  virtual void back_from_closeup();
  virtual void after_care() {}

  // The cure of the pair, and the end clip that leads to the finished dialog.
  void cure();
  void play_end_clip(double dialog_delay = 0);
  void finished();

  void destroy() override;

 protected:
  void fade_white_sheet_out(double ms);
};
using TreatmentRoomPtr = std::shared_ptr<TreatmentRoom>;

// The room scene: create (trail, music, object), show "did" (loaded, HUD on), hide "will"
// (particles cleaned, object destroyed), hide "did" (scene removed), the back key.
class TreatmentRoomScene : public GameScene, public std::enable_shared_from_this<TreatmentRoomScene> {
 public:
  using Maker = std::function<TreatmentRoomPtr()>;
  TreatmentRoomScene(const PairParams& pair, Maker make);
  const PairParams& pair;
  bool is_loaded = false;
  TreatmentRoomPtr room;
  Json vars = Json::object();  // fields an overlay leaves for the room (the wound's `plaster_color`)
  std::function<void()> back_from_closeup;

  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

 private:
  Maker make_;
};

class TreatmentOverlayScene;

// The overlay object of a close-up game: layers "back", "middle", "front", "interface", the
// background, the top strip, the bar and the home button; the end sparkles and the white sheet.
class TreatmentOverlay : public lib_object::LibObject {
 public:
  explicit TreatmentOverlay(const PairParams& pair);
  const PairParams& pair;
  TreatmentOverlayScene* scene = nullptr;
  std::shared_ptr<ProgressBar> progress_bar;

  bool is_cured() const;
  // Layers, background, the game (build_game), notices, end sparkles, top strip and bar.
  virtual void build();
  // Closes the want-to-exit question this overlay opened, as a "no"; nothing when it is not up.
  void close_exit_dialog();
  virtual std::string background_image() const { return ""; }
  // The layers, bottom to top.
  virtual std::vector<std::string> layer_names() const { return {"back", "middle", "front", "interface"}; }
  // The layer of the top strip, the home button and the bar; the background's layer and width.
  virtual std::string ui_layer() const { return "interface"; }
  virtual std::string background_layer() const { return "back"; }
  virtual double background_width() const;
  // Made right after the layers (a white cover over the whole overlay, say).
  virtual void build_cover() {}
  // The show's "did" phase has come.
  virtual void shown() {}
  // A confirmed exit through the home button, before the scene changes.
  virtual void on_exit_confirmed() {}
  virtual void build_game() {}
  // Runs once the top strip and the bar are in place.
  virtual void after_build() {}

  // Moves the bar to the ratio; a full bar starts the end sequence once.
  void increase_progress(double ratio);
  void bounce_progress_bar();
  // The end: sparkles and success sound, the white sheet in `sheet_layer`, the overlay closed
  // (cured then, when `cured_on_close`), at the pair's timings.
  void end_sequence(const std::string& sheet_layer, bool cured_on_close);
  void init_end_particles(double delay_ms = 500);
  void start_end_particles();
  void home_release();

  void destroy() override;

 private:
  std::weak_ptr<engine::display::Node> exit_dialog_;
};
using TreatmentOverlayPtr = std::shared_ptr<TreatmentOverlay>;

// The overlay scene: physics from create to destroy when the pair has it, the object, the
// back key as its home button, and the room called back when it hides cured.
class TreatmentOverlayScene : public GameScene {
 public:
  using Maker = std::function<TreatmentOverlayPtr()>;
  TreatmentOverlayScene(const PairParams& pair, Maker make);
  const PairParams& pair;
  bool is_loaded = false;
  bool is_cured = false;
  TreatmentOverlayPtr object;
  // Called once when the overlay hides cured; without it, the pair's room scene is called.
  std::function<void()> on_cured;
  // Runs on the room scene just before its `back_from_closeup`, when the overlay closed cured.
  std::function<void(TreatmentRoomScene&)> hand_back;

  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

 private:
  Maker make_;
  engine::scene::Scene* parent_ = nullptr;
};

// The white sheet over everything: the visible screen plus `margin` on each side, centred.
NodePtr new_white_sheet(double margin);

}  // namespace game::hospital
