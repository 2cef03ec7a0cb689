#pragma once
// Plain-text scripts that drive a running game on its own clock, one command a line:
//   wait MS | tap X Y | tap @NAME | tap @NAME DX DY | drag X1 Y1 X2 Y2 MS | drag @NAME X2 Y2 MS
//   drag @NAME @TARGET DX DY MS HOLD | key back | suspend | resume | clock +SECONDS
//   screenshot FILE | dump FILE | window W H | quit
// Blank lines and lines starting with '#' are skipped. Coordinates are content units; "@NAME"
// is the topmost shown display object of that name, where a finger reaches it in the window
// (its centre, unless something else takes the touch there). A number beyond a day of
// milliseconds in size is a bad line. "window W H" resizes the window to W by H pixels (whole
// numbers from 1 to 4096), as a player does. "tap @NAME DX DY" taps the point (DX, DY) from
// NAME's centre. "drag @NAME @TARGET DX DY MS HOLD" drags from
// NAME to the point (DX, DY) from TARGET's centre, found when the finger goes down,
// and rests there HOLD ms before it lifts.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/testing/harness.hpp"

namespace engine::testing {

struct ScriptCommand {
  enum Kind { wait, tap, drag, key, suspend, resume, clock, screenshot, dump, window, quit } kind;
  std::vector<double> numbers;
  std::string text;  // the key, the file, or for tap and drag by name the object's name
  int line = 0;
  std::string target;  // for a drag to a named object, its name
};

struct ScriptError {
  int line = 0;
  std::string message;
  int status = 2;  // the exit status a script player gives for it
};

// The largest number a script may give (a day in milliseconds).
constexpr double max_script_number = 86'400'000.0;

// The largest script file read (16 MiB): a script is typed or written by a tool, and a path that
// names an endless source (a device, a pipe) or a huge file must not fill the memory.
constexpr long long max_script_bytes = 16ll << 20;

// Reads a script file whole into `out`. Only a regular file of at most max_script_bytes is
// read; anything else is refused with the reason (a folder, a device or pipe, too large, or
// the system's own error), and nothing is read from it.
std::optional<std::string> read_script_file(const std::string& path, std::string& out);

// Parses a whole script; the first bad line is reported with its number.
std::optional<ScriptError> parse_script(const std::string& text, std::vector<ScriptCommand>& out);

// Runs parsed commands against a harness. `screenshot` asks the caller to draw and save;
// `draw`, when set, draws the picture a dump describes (a run that skips unseen frames).
struct ScriptHooks {
  std::function<bool(const std::string& file)> screenshot;
  std::function<void()> draw = nullptr;
};
// Runs until the end or `quit` (which sets *quit). A command that cannot be done stops the
// run and answers its error: a name not on screen or a dump that cannot be written (status 2),
// a screenshot that cannot be written (status 1).
std::optional<ScriptError> run_script(Harness& h, const std::vector<ScriptCommand>& cmds, const ScriptHooks& hooks,
                                      bool* quit = nullptr);

}  // namespace engine::testing
