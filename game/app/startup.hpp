#pragma once
// The start of the game (the module `main`): the globals, the subsystems in their fixed
// order with two timed pauses, the first scene, and for the rest of the run the routing of
// the device back key and of suspend and resume to the current scene.
//
//   launch            configuration, frame time, utilities, banner tracking, system bars;
//   +500 ms           deferred start: scene manager, design-area bars, easings, banner line,
//                     particles, error handler, random seed, restored-database check;
//   session step      session, remote configuration, language, attribution;
//   start the game    analytics, banner policy, store, ads, sounds, remote values, image
//                     suffix, transition, key and system listeners, effects, game services;
//   +250 ms           the first scene (and the debug panel).
#include <cstdint>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/input/input.hpp"

namespace engine {
enum class AppEvent;
}

namespace game::startup {

using Json = nlohmann::json;

struct StartupState {
  bool launched = false, deferred = false, session_done = false, game_started = false;
  std::string first_scene;  // the scene the start went to
  std::uint64_t key_listener = 0, app_listener = 0, remote_listener = 0;
  // A scene given on the command line, shown in place of the saved room.
  std::string scene_override;
  // A seed given on the command line replaces the clock's, so a run can be repeated.
  std::optional<std::uint64_t> seed_override;
  // Replaces the restored-database check of "play" builds (tests); it calls its argument
  // once, when the player has chosen (or at once).
  std::function<void(std::function<void()> then)> restore_check;
  // Registers the custom filter effects with the display tree, in their fixed order.
  std::function<void()> register_effects;
};

StartupState& state();

// Where the platform facilities come from: the host (the game executable or a test) makes
// the runtime, stage, scene manager and native services and puts them in the globals first.
void launch();
void deferred_start();
void session_step();
void start_game();

// The scene the game starts in: the saved room, or where the pet sleeps.
std::string first_scene_name();
void goto_first_scene();

// The device key listener: true when the key counts as handled.
bool on_key_event(const engine::KeyEvent& e);
void on_application_event(engine::AppEvent e);
void on_remote_config_event(Json& e);
void load_remote_values();
// The ad facade's own operation: one cross-promotion or interstitial turn of the cycle. True
// when the turn opened a view.
bool show_exit_shop_ad();

// The one console line printed at every start.
std::string build_banner();

}  // namespace game::startup
