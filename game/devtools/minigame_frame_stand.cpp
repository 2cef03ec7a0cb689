/*
 * Fills the shared mini-game frame with a dummy game, so that its score, lives, pause and continue
 * handling can be driven by hand. The scene hands the frame a play field and a set of callbacks,
 * and the two buttons on the field report back through the frame's ui(). Score, lives and the
 * pause flag live in the scene itself, and the callbacks and buttons change them there.
 */
#include "game/devtools/minigame_frame_stand.hpp"

#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_frame_stand {

namespace {

class Stand : public minigame_scene::MinigameScene {
 public:
  Stand() : MinigameScene("mng_bg_music", false, "minigame_golf") {}

 protected:
  // The callbacks and button handlers hold the scene by plain pointer, so they must not be called
  // once it is gone.
  minigame_scene::GameParts make_game(engine::display::Group& view) override {
    minigame_scene::GameParts parts;
    parts.object = lib_object::new_object();
    parts.object->name = "stand_game";
    view.insert(parts.object);
    // Everything in it is laid out from the view's middle.
    window_edges::keep_at_middle(parts.object, {parts.object});
    auto field = std::make_shared<engine::display::Rect>(570, 360);
    field->fill = {0.66f, 0.86f, 0.75f, 1};
    field->x = lib_dimensions::center_x();
    field->y = lib_dimensions::center_y();
    parts.object->insert(field);
    // Two plain buttons: one adds 25 to the score, one loses a life (the third ends the game).
    auto button = [&](const std::string& name, double x, std::function<void()> fn) {
      auto b = std::make_shared<engine::display::Rect>(90, 34, 8);
      b->name = name;
      b->fill = {0.35f, 0.76f, 0.43f, 1};
      b->x = x;
      b->y = lib_dimensions::center_y() + 60;
      // The handler is copied into the listener because the parameter is gone when the helper
      // returns. It acts on the release alone; a cancelled touch does nothing.
      b->add_touch_listener([fn](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::ended) fn();
        return true;
      });
      parts.object->insert(b);
    };
    button("stand_score", lib_dimensions::center_x() - 60, [this] {
      // Presses count only while the frame is in its "game" state, so the score can't change under
      // a popup or after the end.
      if (!ui() || ui()->current_state != "game") return;
      score_ += 25;
      ui()->set_score_text(score_, minigame_lib_ui::MinigameUi::Notice{});
    });
    button("stand_lose", lib_dimensions::center_x() + 60, [this] {
      if (!ui() || ui()->current_state != "game") return;
      // The frame is told the count before the loss: three presses pass 3, 2 and 1, and the last
      // one leaves 0 and ends the game.
      ui()->decrease_lives(lives_);
      if (--lives_ == 0) ui()->death_controller();
    });
    parts.pause_callback = [this] { paused_ = !paused_; };
    // A continued game has one life, so the next loss ends it again.
    parts.continue_callback = [this] { lives_ = 1; };
    parts.is_paused = [this] { return paused_; };
    return parts;
  }

 private:
  double score_ = 0;
  int lives_ = 3;
  bool paused_ = false;
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  // The check makes repeated registration harmless. The factory builds a new Stand on each call,
  // with score 0 and three lives.
  if (!composer.has_scene("minigame_frame_stand"))
    composer.register_scene("minigame_frame_stand", [] { return std::make_shared<Stand>(); });
}

}  // namespace game::minigame_frame_stand
