/*
 * Builds a mini-game and the frame around it when the scene is created, and takes both apart when
 * it is hidden or destroyed. The game is made first because the frame is constructed from the
 * callbacks it returns. Suspend and resume are answered from the frame's current_state together
 * with the game's own pause flag. A scene that has been left posts its own removal to the main
 * queue. The restart scene waits on a timer and then returns to the scene before it.
 */
#include "game/minigames/minigame_scene.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_scene {

namespace {
engine::log::Logger LOG{"MINIGAME_SCENE"};

// A scene removes itself once it has been left (on the next turn, when it is not current).
void remove_when_left(const std::string& me) {
  auto* composer = globals().composer;
  if (!composer || !globals().rt) return;
  // The name is copied into the task, since the scene that owns the string may be gone by the time
  // it runs.
  globals().rt->post_to_main([composer, me] {
    if (composer->current_name() != me) composer->remove_scene(me);
  });
}
}  // namespace

MinigameScene::MinigameScene(std::string music, bool rotated, std::string frame_of)
    : music_(std::move(music)), rotated_(rotated), frame_of_(std::move(frame_of)) {}

void MinigameScene::create(const engine::scene::SceneEvent&) {
  game_ = make_game(*view());
  ui_ = minigame_lib_ui::new_minigame_ui(frame_of_.empty() ? name() : frame_of_, game_.pause_callback, game_.death_callback, game_.continue_callback,
                                         rotated_);
  if (ui_) view()->insert(ui_);
  minigame_lib_ui::state().mng_bg_sound = music_;
  sounds::bgMusic(music_);
  onBackButtonPressed = [this] {
    if (ui_) ui_->on_back_button();
  };
  onApplicationEvent = [this](const std::string& event) {
    if (!ui_) return;
    const bool game_paused = game_.is_paused && game_.is_paused();
    // A game's pause callback may be a toggle, as the treasure game's is, so a suspend must skip a
    // game already paused or it would set it running again.
    if (event == "suspend" && ui_->current_state == "game" && !game_paused) {
      if (game_.pause_callback) game_.pause_callback();
      ui_->game_paused(true);
    } else if (event == "resume" && ui_->current_state == "pause") {
      engine::particles::Kit::global(*globals().rt).set_frozen(true);
    }
  };
}

void MinigameScene::tear_down() {
  // Both pointers are cleared, so a destroy event after a hide finds nothing left to take down.
  if (game_.object) game_.object->destroy();
  game_.object.reset();
  if (ui_) ui_->destroy();
  ui_.reset();
}

void MinigameScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  tear_down();
  remove_when_left(name());
}

void MinigameScene::destroy(const engine::scene::SceneEvent&) { tear_down(); }

LevelRestartScene::LevelRestartScene() {
  // The key is not handled here: nothing happens.
  onBackButtonPressed = [] {};
}

void LevelRestartScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  globals().rt->timers().after(100, [](const engine::TimerEvent&) {
    auto* c = globals().composer;
    // The player may have moved on within the 100 ms; going back then would pull them out of
    // another scene.
    if (!c || c->current_name() != "minigame_level_restart") return;
    const std::string back = c->previous_name();
    if (back.empty()) {
      LOG.always("minigame_level_restart: no scene to go back to");
      return;
    }
    engine::scene::GotoOptions o;
    o.effect = globals().effect_next;
    o.time = globals().effect_time;
    c->goto_scene(back, o);
  });
}

void LevelRestartScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::did) remove_when_left(name());
}

void register_scenes(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("minigame_level_restart"))
    composer.register_scene("minigame_level_restart", [] { return std::make_shared<LevelRestartScene>(); });
}

}  // namespace game::minigame_scene
