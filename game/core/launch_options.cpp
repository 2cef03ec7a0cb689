/*
 * Turns the command line into LaunchOptions in one pass from left to right, and supplies the help
 * text and the default saves folder. The parser stops at the first bad argument with the reason in
 * `error`, so the caller gets a complete result or none. A key given to --set must also pass the
 * settings module's secret and rule checks before its value is stored.
 */
#include "game/core/launch_options.hpp"

#include <cmath>
#include <cstdlib>

#include "engine/core/json_file.hpp"
#include "game/core/settings.hpp"

namespace game {

const char* usage_text() {
  return "usage: tolvy [flags]\n"
         "  --headless          run without a window (the default when there is no display)\n"
         "  --seconds N         how long a headless run lasts, in game seconds (default 3)\n"
         "  --screenshot FILE   write a PNG of the last frame of a headless run\n"
         "                      (default: tolvy-headless.png in the documents folder)\n"
         "  --documents DIR     the folder that holds the saved game\n"
         "  --scene NAME        start in the named scene\n"
         "  --script FILE       play a script of commands against the game on its own clock\n"
         "  --seed N            seed the random source\n"
         "  --set KEY=VALUE     set one key of the configuration table for this run only (repeatable);\n"
         "                      VALUE is read as JSON (true, 3, \"text\", {...}), else as plain text\n"
         "  --help              print this text\n";
}

// The whole text must be a number: strtod stops at the "x" of "2.5x", so *end is not the
// terminator. An empty text would pass that test and is refused by itself; isfinite refuses "inf"
// and "nan".
static bool to_number(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

std::optional<LaunchOptions> parse_launch_options(const std::vector<std::string>& args, std::string& error) {
  LaunchOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value, so the loop does not read it as a flag. `a` stays bound to the
    // flag, which the messages name.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = o.headless_forced = true;
    } else if (a == "--seconds") {
      double d;
      if (!value(v)) return std::nullopt;
      if (!to_number(v, d) || d < 0) {
        error = "--seconds needs a number of seconds, not \"" + v + "\"";
        return std::nullopt;
      }
      o.seconds = d;
      o.seconds_given = true;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--documents") {
      if (!value(o.documents)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--seed") {
      double d;
      if (!value(v)) return std::nullopt;
      if (!to_number(v, d) || d < 0 || d != std::floor(d)) {
        error = "--seed needs a whole number, not \"" + v + "\"";
        return std::nullopt;
      }
      o.seed = static_cast<std::uint64_t>(d);
      o.seed_given = true;
    } else if (a == "--set") {
      if (!value(v)) return std::nullopt;
      // The first "=" splits, so sku="a=b" keeps the second one in its value. Without any "=",
      // substr takes the whole text as the key and the check below refuses it.
      const auto eq = v.find('=');
      const std::string key = v.substr(0, eq);
      if (eq == std::string::npos || key.empty()) {
        error = "--set needs KEY=VALUE, not \"" + v + "\"";
        return std::nullopt;
      }
      // Asked before the rule lookup, so a secret gets its own message.
      if (settings::is_secret(key)) {
        error = "--set: " + key + " is a secret";
        return std::nullopt;
      }
      if (!settings::rule_for(key)) {
        error = "--set: unknown key " + key;
        return std::nullopt;
      }
      const std::string text = v.substr(eq + 1);
      auto parsed = engine::native::parse_json_value(text);
      // Text that is not JSON is kept as a string: 3 becomes a number, Tolvy Dev a string. A
      // repeated key overwrites the earlier value.
      o.settings[key] = parsed.is_discarded() ? nlohmann::json(text) : parsed;
    } else {
      error = "unknown flag \"" + a + "\"";
      return std::nullopt;
    }
  }
  return o;
}

// A variable that is set but empty counts as unset. With neither variable, the folder is relative
// to the working directory.
std::string default_documents_folder() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tolvy";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tolvy";
  return "tolvy-data";
}

}  // namespace game
