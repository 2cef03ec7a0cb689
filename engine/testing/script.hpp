#pragma once
// Plain-text scripts that drive a running game on its own clock, one command a line:
//   wait MS | tap X Y | drag X1 Y1 X2 Y2 MS | key back | suspend | resume
//   clock +SECONDS | screenshot FILE | quit
// Blank lines and lines starting with '#' are skipped. Coordinates are content units.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/testing/harness.hpp"

namespace engine::testing {

struct ScriptCommand {
  enum Kind { wait, tap, drag, key, suspend, resume, clock, screenshot, quit } kind;
  std::vector<double> numbers;
  std::string text;
  int line = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses a whole script; the first bad line is reported with its number.
std::optional<ScriptError> parse_script(const std::string& text, std::vector<ScriptCommand>& out);

// Runs parsed commands against a harness. `screenshot` asks the caller to draw and save.
struct ScriptHooks {
  std::function<bool(const std::string& file)> screenshot;
};
// Returns false when a command failed (a screenshot that could not be written); `quit`
// ends the run early and sets *quit.
bool run_script(Harness& h, const std::vector<ScriptCommand>& cmds, const ScriptHooks& hooks, bool* quit = nullptr,
                std::string* error = nullptr);

}  // namespace engine::testing
