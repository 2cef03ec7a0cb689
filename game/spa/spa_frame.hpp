#pragma once
// What every spa scene shares: the one scene object of an activity scene and its lifetime, the
// home button with its exit question, the back key, the HUD, the music and ambient rules, the
// analytics and the debug lines. The reception is a room scene (spa_reception.hpp) and uses
// the helpers here; the pool and the sauna are activity scenes built on SpaScene.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/widgets/button.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_object.hpp"

namespace game::spa {

using Json = nlohmann::json;

// Every spa scene name begins so, and no other scene name contains it.
inline constexpr const char* kPrefix = "spa_";
inline constexpr const char* kReception = "spa_reception";

bool is_spa_scene(const std::string& name);
// The scene being left while `me` is built (the scene manager still names it current during a
// change), or the one before it once `me` is current; empty when there is none.
std::string previous_scene(const std::string& me);
// A plain scene change, without a transition. False when the scene manager refused it.
bool go_to(const std::string& scene);
// The scenes in which the radio plays again once the reception is gone.
bool radio_scene(const std::string& name);
// The reception's music rule: its music starts unless the player comes from a spa scene other
// than the mandala table.
bool reception_starts_music(const std::string& previous);

// One row of the per-scene table (assets/data/spa/frame.json).
struct SceneRow {
  std::string name, breadcrumb, visited, ambient, debug_tag;
};
// The row of that scene; a row with only the name for a scene the table lacks.
SceneRow scene_row(const std::string& name);
// The frame's numbers (home button, bounce, timings) from the same file.
const Json& frame_data();
double frame_number(const char* section, const char* key, double fallback);
// Adds to obj, in order, the layers that the table's array field key names, each named after itself.
void add_named_layers(lib_object::LibObject& obj, const Json& table, const char* key = "layers");

// The home button of an activity scene object: "ui_button_home.png", 35 by 35, named
// "home_button". is_pressed guards it from its press until the exit question is declined.
struct HomeButton {
  std::shared_ptr<engine::widgets::Button> button;
  bool is_pressed = false;
};

class SpaScene : public GameScene {
 public:
  explicit SpaScene(std::string scene_name);
  ~SpaScene() override;

  const std::string scene_id;
  // True from show "did" until hide "will"; the back key is ignored while false.
  bool is_loaded = false;
  // The slot: the one live scene object.
  lib_object::ObjectPtr scene_object;
  std::optional<HomeButton> home;

  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

  // Destroys the object the slot holds and empties it.
  void reset_slot();
  // Makes the home button at (x, y) in `layer` of the scene object.
  void add_home_button(double x, double y, const engine::display::GroupPtr& layer);
  // The home button's release action: the bounce, then the exit question.
  void home_release();
  // The back key of the pool, the sauna and the other activity scenes.
  void back_pressed();
  // The frame's finished path (the nose-care room): after 250 ms, while the home button exists
  // and is not pressed, the breadcrumb, "spa_minigame_finished" and the game-finished dialog,
  // whose callback goes to the reception with the 250 ms fade.
  void finished_path(const std::string& breadcrumb, const std::string& icon);
  // The scene's print_debug line with its tag.
  void print(const std::string& text) const;

 protected:
  // Makes the scene object and its whole content.
  virtual lib_object::ObjectPtr construct() = 0;
  // What a confirmed exit does before it goes to the reception.
  virtual void confirm_extras() {}

 private:
  SceneRow row_;
  engine::TimerId finished_timer_ = 0;
};

// The default placement of the home button: 25 below the top of the visible area, 15 plus the
// inset right of its left edge.
double home_button_x();
double home_button_y();

}  // namespace game::spa
