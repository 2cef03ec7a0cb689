#include "engine/testing/script.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace engine::testing {

static bool parse_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

std::optional<ScriptError> parse_script(const std::string& text, std::vector<ScriptCommand>& out) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty() || w[0][0] == '#') continue;
    ScriptCommand c{ScriptCommand::wait, {}, {}, n};
    auto numbers = [&](std::size_t count) -> bool {
      if (w.size() != count + 1) return false;
      for (std::size_t i = 1; i <= count; ++i) {
        double v;
        if (!parse_number(w[i], v)) return false;
        c.numbers.push_back(v);
      }
      return true;
    };
    const std::string& cmd = w[0];
    bool ok = true;
    if (cmd == "wait") {
      c.kind = ScriptCommand::wait;
      ok = numbers(1) && c.numbers[0] >= 0;
    } else if (cmd == "tap") {
      c.kind = ScriptCommand::tap;
      ok = numbers(2);
    } else if (cmd == "drag") {
      c.kind = ScriptCommand::drag;
      ok = numbers(5) && c.numbers[4] >= 0;
    } else if (cmd == "key") {
      c.kind = ScriptCommand::key;
      ok = w.size() == 2 && w[1] == "back";
      c.text = ok ? w[1] : "";
    } else if (cmd == "suspend" || cmd == "resume" || cmd == "quit") {
      c.kind = cmd == "suspend" ? ScriptCommand::suspend : cmd == "resume" ? ScriptCommand::resume : ScriptCommand::quit;
      ok = w.size() == 1;
    } else if (cmd == "clock") {
      c.kind = ScriptCommand::clock;
      double v;
      ok = w.size() == 2 && (w[1][0] == '+' || w[1][0] == '-') && parse_number(w[1], v);
      if (ok) c.numbers.push_back(v);
    } else if (cmd == "screenshot") {
      c.kind = ScriptCommand::screenshot;
      ok = w.size() == 2;
      if (ok) c.text = w[1];
    } else {
      return ScriptError{n, "unknown command \"" + cmd + "\""};
    }
    if (!ok) return ScriptError{n, "bad arguments for \"" + cmd + "\": " + line};
    out.push_back(std::move(c));
  }
  return std::nullopt;
}

bool run_script(Harness& h, const std::vector<ScriptCommand>& cmds, const ScriptHooks& hooks, bool* quit,
                std::string* error) {
  if (quit) *quit = false;
  for (const auto& c : cmds) {
    if (h.rt().exit_requested()) return true;  // the game was asked to quit: the rest is not played
    const auto& v = c.numbers;
    switch (c.kind) {
      case ScriptCommand::wait: h.advance(v[0]); break;
      case ScriptCommand::tap: h.tap(v[0], v[1]); break;
      case ScriptCommand::drag: h.drag(v[0], v[1], v[2], v[3], v[4]); break;
      case ScriptCommand::key: h.key(c.text); break;
      case ScriptCommand::suspend: h.suspend(); break;
      case ScriptCommand::resume: h.resume(); break;
      case ScriptCommand::clock: h.jump_device_clock(v[0]); break;
      case ScriptCommand::screenshot:
        if (!hooks.screenshot || !hooks.screenshot(c.text)) {
          if (error) *error = "line " + std::to_string(c.line) + ": cannot write screenshot " + c.text;
          return false;
        }
        break;
      case ScriptCommand::quit:
        if (quit) *quit = true;
        return true;
    }
  }
  return true;
}

}  // namespace engine::testing
