/*
 * Turns the text of a script into commands and plays them on a harness, in three steps that a
 * caller joins: read the file, parse the text, run the list. Parsing settles how many numbers each
 * command holds and their ranges, and running indexes them on that promise, so a command built by
 * hand must keep the same shapes. Names of display objects are looked up only while running, since
 * what is on screen depends on the commands before. Each step answers nullopt for success and
 * otherwise the reason it stopped.
 */
#include "engine/testing/script.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace engine::testing {

// The text gathers in a local string and moves to `out` only after the last read, so a failure at
// any point leaves `out` empty.
std::optional<std::string> read_script_file(const std::string& path, std::string& out) {
  out.clear();
  // Opened without waiting, so a pipe with no writer does not hang the start; what it is comes
  // from the open file itself, so a name swapped after a look cannot slip past.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  // Closes the descriptor on every return below. The error text is built before this runs, so
  // close() cannot disturb the errno it is made from.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::string(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return std::string("it is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return std::string("it is not a regular file (a device, a pipe or a socket)");
  const std::string too_large = "it is larger than " + std::to_string(max_script_bytes >> 20) + " MiB";
  if (st.st_size > max_script_bytes) return too_large;
  // The file may grow while it is read: no more than the limit is read either way.
  std::string text;
  text.reserve(std::size_t(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::string(std::strerror(errno));
    if (n == 0) break;
    // Checked before the append, so `text` never passes the limit; a file of exactly the limit is
    // still read.
    if (text.size() + std::size_t(n) > std::size_t(max_script_bytes)) return too_large;
    text.append(buf, std::size_t(n));
  }
  out = std::move(text);
  return std::nullopt;
}

// The whole word must be a number: "12px" stops strtod at 'p' and is refused. strtod also accepts
// "nan" and "inf", which the finite check turns away. `out` may be written even when the answer is
// false.
static bool parse_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out) && std::fabs(out) <= max_script_number;
}

// Commands are appended to `out`, which is not cleared first; after an error it still holds those
// parsed before the bad line.
std::optional<ScriptError> parse_script(const std::string& text, std::vector<ScriptCommand>& out) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // The word split would skip a carriage return anyway, but the error message quotes the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty() || w[0][0] == '#') continue;
    ScriptCommand c{ScriptCommand::wait, {}, {}, n, {}};
    // Numbers from word `from` on; exactly `count` words follow the command.
    auto numbers = [&](std::size_t count, std::size_t from = 1) -> bool {
      // `count` takes in the words before `from`: "tap @a 5 6" asks for numbers(3, 2), which wants
      // four words and reads the last two.
      if (w.size() != count + 1) return false;
      for (std::size_t i = from; i <= count; ++i) {
        double v;
        if (!parse_number(w[i], v)) return false;
        c.numbers.push_back(v);
      }
      return true;
    };
    // "@NAME" as the first argument: the name, never empty.
    const bool by_name = w.size() > 1 && w[1][0] == '@';
    auto name = [&]() -> bool {
      c.text = w[1].substr(1);
      return !c.text.empty();
    };
    const std::string& cmd = w[0];
    bool ok = true;
    if (cmd == "wait") {
      c.kind = ScriptCommand::wait;
      ok = numbers(1) && c.numbers[0] >= 0;
    } else if (cmd == "tap") {
      c.kind = ScriptCommand::tap;
      ok = by_name ? (w.size() == 2 || numbers(3, 2)) && name() : numbers(2);
    } else if (cmd == "drag") {
      c.kind = ScriptCommand::drag;
      const bool to_name = by_name && w.size() > 2 && w[2][0] == '@';
      if (to_name) {
        c.target = w[2].substr(1);
        // "drag @a @b 15 -30 200 500" leaves {15, -30, 200, 500}: the offset, the duration, the
        // rest. numbers() has to come first, as its success is what makes numbers[2] exist.
        ok = numbers(6, 3) && name() && !c.target.empty() && c.numbers[2] >= 0;
      } else {
        ok = by_name ? numbers(4, 2) && name() : numbers(5);
      }
      // The last number is the rest for a drag to a name and the duration in the other forms.
      // Testing `ok` first keeps back() off an empty list.
      ok = ok && c.numbers.back() >= 0;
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
      // The sign is required because the number is a jump, not a time to set: "clock 60" is a bad
      // line.
      ok = w.size() == 2 && (w[1][0] == '+' || w[1][0] == '-') && parse_number(w[1], v);
      if (ok) c.numbers.push_back(v);
    } else if (cmd == "window") {
      c.kind = ScriptCommand::window;
      ok = numbers(2);
      for (double v : c.numbers) ok = ok && v >= 1 && v <= 4096 && v == std::floor(v);
    } else if (cmd == "screenshot" || cmd == "dump") {
      c.kind = cmd == "dump" ? ScriptCommand::dump : ScriptCommand::screenshot;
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

std::optional<ScriptError> run_script(Harness& h, const std::vector<ScriptCommand>& cmds, const ScriptHooks& hooks,
                                      bool* quit) {
  if (quit) *quit = false;
  for (const auto& c : cmds) {
    // Looked at before each command, so a quit that arrives during a long wait or drag keeps the
    // next one from starting.
    if (h.rt().exit_requested()) {  // the game was asked to quit: the rest is not played
      if (quit) *quit = true;
      return std::nullopt;
    }
    const auto& v = c.numbers;
    double x = 0, y = 0;
    // A finger goes down where the named object takes the touch; a point given beside an
    // object (a tap's offset, a drag's target) is measured from its centre.
    const bool beside = c.kind == ScriptCommand::tap && !v.empty() && !c.text.empty();
    if ((c.kind == ScriptCommand::tap || c.kind == ScriptCommand::drag) && !c.text.empty() &&
        !(beside ? h.centre_of(c.text, x, y) : h.position_of(c.text, x, y)))
      return ScriptError{c.line, "no \"" + c.text + "\" on screen"};
    double tx = 0, ty = 0;
    // Found once, before the drag starts, so the end point does not follow a target that moves
    // meanwhile.
    if (!c.target.empty() && !h.centre_of(c.target, tx, ty))
      return ScriptError{c.line, "no \"" + c.target + "\" on screen"};
    switch (c.kind) {
      case ScriptCommand::wait: h.advance(v[0]); break;
      case ScriptCommand::tap:
        if (c.text.empty()) h.tap(v[0], v[1]);
        else if (v.empty()) h.tap(x, y);
        else h.tap(x + v[0], y + v[1]);
        break;
      // With a target centred at (300, 200), an offset of 15 -30 ends the drag at (315, 170);
      // without a target the numbers are the end point itself.
      case ScriptCommand::drag:
        if (c.text.empty()) h.drag(v[0], v[1], v[2], v[3], v[4]);
        else if (c.target.empty()) h.drag(x, y, v[0], v[1], v[2]);
        else h.drag(x, y, tx + v[0], ty + v[1], v[2], 0, v[3]);
        break;
      case ScriptCommand::key: h.key(c.text); break;
      case ScriptCommand::suspend: h.suspend(); break;
      case ScriptCommand::resume: h.resume(); break;
      case ScriptCommand::clock: h.jump_device_clock(v[0]); break;
      case ScriptCommand::window:
        h.resize_window(int(v[0]), int(v[1]));
        h.frame();  // the game lays itself out for the new size
        break;
      case ScriptCommand::screenshot:
        // A hook that is not set counts as a screenshot that failed.
        if (!hooks.screenshot || !hooks.screenshot(c.text))
          return ScriptError{c.line, "cannot write the screenshot " + c.text, 1};
        break;
      case ScriptCommand::dump:
        if (hooks.draw) hooks.draw();
        if (!h.dump(c.text)) return ScriptError{c.line, "cannot write the dump " + c.text};
        break;
      case ScriptCommand::quit:
        if (quit) *quit = true;
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace engine::testing
