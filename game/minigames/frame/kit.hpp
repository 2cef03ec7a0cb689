#pragma once
// The mini-games' kit: the small helpers every game opens with, written once.
//
// A new game names its debug prefix and image folder once at the top of its source,
//
//   constexpr minigame_scene::Kit mini{"MINIGAME HEN", "images/minigames/minigame_hen/"};
//
// and then writes `mini.debug("...")` for a debug line and `mini.img("egg")` for a picture of
// its folder. `rnd(a, b)`, a whole number from the one random source, lives beside `rt()` in
// game/core/globals.hpp. The helpers that need no prefix are brought in by name where the game
// uses them (`using minigame_scene::picture;`): `picture(file, w, h, name, x, y)`, a named
// image at a place; `static_def()`, the definition of a body that never moves (a default
// `BodyDef` is a dynamic one); `world()`, the physics world; `particles()`, the particle kit.
//
// A game's frame step goes on and off with `listen_frame(*this, frame_listener_, on, step)`:
// the old listener always goes first, so a game never listens twice, and the step runs under
// the game's guard, so it does nothing once the game is destroyed; `stop_frame(id)` only takes
// it off (a game's destroy).
// A game's pause button turns its play over with `mini.toggle_pause(*this, paused, {...})`,
// naming what its pause holds besides its own timers, tweens, sprites and sound: the physics
// world, the particle kit, its frame listener. The end of a round, shown after a short wait,
// is `end_after(*this, "show_over", ms)`: the game pauses, then the frame pays the reward or
// offers to go on. A game whose pause or end holds more keeps its own steps around these.
// Every picture of the game's folder, "images/minigames/" + its scene's name, is read while
// the scene comes in (see folder_images): a new game keeps its art in that folder.
// The scene itself (frame, music, pause on suspend, leaving) is `MinigameScene` in
// frame/scene.hpp, the games' tween is in frame/tween.hpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/lib_object.hpp"

namespace game::minigame_scene {

// What a game's pause holds besides the game object's own pause.
struct PauseSet {
  bool world = false;      // the physics world stops and goes on
  bool particles = false;  // the particle kit thaws on resume and, while `freeze`, freezes on pause
  bool freeze = true;      // false: the particles keep playing at this pause (a round already lost)
  std::function<void(bool)> listen = nullptr;  // the game's frame listener: off while paused
};

// Takes the frame listener `id` off (none when it is 0) and clears it.
void stop_frame(std::uint64_t& id);
// Adds a step to the frame's `stage` and answers its listener id.
std::uint64_t on_frame(engine::Stage stage, std::function<void(const engine::FrameInfo&)> step);

// Takes the game's frame listener `id` off, then, when `on`, puts `step` on the frame's
// `stage` under the game's guard.
template <class Step>
void listen_frame(lib_object::LibObject& game, std::uint64_t& id, bool on, Step step,
                  engine::Stage stage = engine::Stage::enter_frame) {
  stop_frame(id);
  if (on) id = on_frame(stage, game.guard(std::move(step)));
}

// Turns a game's play over: `paused` flips, and the game object and what `set` names pause
// (the listener first, the game last) or go on (the game first, the listener last). Answers
// the new state.
bool toggle_pause(lib_object::LibObject& game, bool& paused, const PauseSet& set = {});

// A game's debug prefix and image folder.
struct Kit {
  const char* prefix;
  const char* images;
  // The game's debug line (see debug_line); answers whether it printed.
  bool debug(const std::string& message) const;
  // A picture of the game's folder: folder + name + ".png".
  std::string img(const std::string& name) const { return std::string(images) + name + ".png"; }
  // toggle_pause, and the debug line says "paused" or "resumed".
  bool toggle_pause(lib_object::LibObject& game, bool& paused, const PauseSet& set = {}) const;
};

// After `ms` under the game's timer `key`: the game pauses (unless it stands paused already, or
// `pause_first` is false), the frame ends the round (the reward, or the offer to go on), then
// `then` runs. The game offers `timers`, `guard`, `paused`, `pause_callback()` and its frame `ui`.
template <class G, class Then = void (*)()>
void end_after(G& game, const std::string& key, double ms, bool pause_first = true, Then then = nullptr) {
  game.timers.set(key, lib_object::timers().after(ms, game.guard([&game, key, pause_first, then](const engine::TimerEvent&) {
    game.timers.erase(key);
    if (pause_first && !game.paused) game.pause_callback();
    if (auto u = game.ui.lock()) u->death_controller();
    if constexpr (!std::is_same_v<Then, void (*)()>) then();
  })));
}

// An image of `file` at w by h, named `name`, at (x, y) in its parent.
std::shared_ptr<engine::display::Image> picture(const std::string& file, double w, double h, const std::string& name,
                                                double x = 0, double y = 0);

// The pictures an image folder holds, its subfolders' too, named as a game names them
// ("images/minigames/minigame_hen/egg.png"; the larger "-hd" copies are the renderer's
// choice). A game's scene reads them ahead with the frame's while it comes in, so that a
// picture first drawn late in play (a pop, the end panel) is not read at that frame.
std::vector<std::string> folder_images(const std::string& folder);

// The game's still layers ("back", "background": the scenery behind the play) shown from a
// picture of their own while nothing in them changes; the game's scene marks them once the
// game is built. A game keeps what moves, and its particles, out of those layers.
void cache_still_layers(lib_object::LibObject& game);

// The definition of a body that never moves.
engine::physics::BodyDef static_def();

// The physics world and the particle kit of the running game.
engine::physics::World& world();
engine::particles::Kit& particles();

}  // namespace game::minigame_scene
