#pragma once
// Command-line flags of the game executable.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct LaunchOptions {
  bool headless = false;         // no window: SDL's offscreen driver
  bool headless_forced = false;  // --headless was given
  double seconds = 3;            // how long a headless run lasts (game time)
  bool seconds_given = false;
  std::string screenshot;        // written at the end of a headless run
  std::string documents;         // the saves folder
  std::string scene;             // a scene to start in
  std::string script;            // a script to play
  std::uint64_t seed = 0;
  bool seed_given = false;
  bool help = false;
  // Keys of the configuration table set with --set KEY=VALUE for this run only.
  nlohmann::json settings = nlohmann::json::object();
};

const char* usage_text();

// Parses the flags; on a bad or unknown flag returns nullopt and sets `error`.
std::optional<LaunchOptions> parse_launch_options(const std::vector<std::string>& args, std::string& error);

// The platform's user data folder for the game: $XDG_DATA_HOME/tolvy or ~/.local/share/tolvy.
std::string default_documents_folder();

}  // namespace game
