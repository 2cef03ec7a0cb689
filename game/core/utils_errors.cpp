// The utility table's error handler: every error that escapes a handler becomes a report
// (recent scene changes, the time, the description of the risky work, the error and the
// newest breadcrumbs), goes to analytics as an error record, and the game goes on.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/console.hpp"

#include <sstream>

namespace game::utils {
namespace {

// Scene entries kept. The starting entry counts too, so it drops out at the fifth recorded event.
constexpr std::size_t k_history_size = 5;
constexpr std::size_t k_breadcrumbs = 20;
constexpr std::size_t k_breadcrumbs_print_debug = 2000;
// The most breadcrumbs one report shows. It matters when `print_debug` raises the stored number to
// 2000; the normal 20 all fit.
constexpr std::size_t k_report_breadcrumbs = 21;

double run_time_ms() {
  const Globals& g = globals();
  return g.rt ? g.rt->clock().now_ms() : 0.0;
}

// Error lines are printed in red on the on-screen console.
void console(const std::string& line) { game::console::print(line, std::array<double, 3>{1, 0, 0}); }

// Returning early for long texts also keeps the unsigned subtraction from wrapping round to a huge
// width.
std::string pad_right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

std::string get_timestamp(std::optional<double> ms) {
  double v = ms ? *ms : run_time_ms();
  // Negative and NaN times fail the comparison and become 0. Fractions are dropped: 62345.9 ms
  // gives "01:02.345".
  long long total = v > 0 ? static_cast<long long>(std::floor(v)) : 0;
  long long hours = total / 3'600'000;
  int minutes = static_cast<int>((total / 60'000) % 60);
  int seconds = static_cast<int>((total / 1000) % 60);
  int millis = static_cast<int>(total % 1000);
  char buf[64];
  // Hours are not padded and have no upper limit: 3723004 ms gives "1:02:03.004".
  if (hours > 0) std::snprintf(buf, sizeof buf, "%lld:%02d:%02d.%03d", hours, minutes, seconds, millis);
  else std::snprintf(buf, sizeof buf, "%02d:%02d.%03d", minutes, seconds, millis);
  return buf;
}

// Calling it again throws the recorded history away and starts over with this single entry.
void enable_scene_info_in_non_fatals() {
  Globals& g = globals();
  g.utils.scene_stack = std::deque<SceneEntry>{{"main", "game_started", run_time_ms(), std::nullopt}};
}

void record_scene_event(const std::string& scene, const std::string& phase) {
  Globals& g = globals();
  // Keeps the history absent rather than empty, which lets the report leave out the scene table
  // altogether.
  if (!g.utils.scene_stack) return;
  auto& stack = *g.utils.scene_stack;
  stack.push_front({scene, phase, run_time_ms(), std::nullopt});
  while (stack.size() > k_history_size) stack.pop_back();
}

void log_error_data(std::initializer_list<Json> values) {
  Globals& g = globals();
  // Built in a stream: GCC 12 warns falsely (-Wrestrict) on short string appends.
  std::ostringstream out;
  out << '(' << get_timestamp() << "): ";
  for (const auto& v : values) out << ' ' << to_text(v);
  std::string line = out.str();
  if (!g.utils.print_stack) g.utils.print_stack.emplace();
  auto& crumbs = *g.utils.print_stack;
  crumbs.push_back(std::move(line));
  // Read at each call, so switching `print_debug` off trims the list down to 20 at the next
  // breadcrumb.
  std::size_t cap = settings::flag(g.zerilo_settings, "print_debug") ? k_breadcrumbs_print_debug : k_breadcrumbs;
  while (crumbs.size() > cap) crumbs.pop_front();
}

// Building a report changes state: it fixes the time texts of the scene entries and uses up the
// error description. Call it once per error; a second call for the same error would lack the
// description.
std::string build_error_report(const std::string& message, const std::string& stack_trace) {
  Globals& g = globals();
  std::string scenes;
  std::size_t head_width = 0;
  if (g.utils.scene_stack) {
    auto& stack = *g.utils.scene_stack;
    // A first pass finds the widest scene, phase and time, so that the second can line the columns
    // up.
    std::size_t w_scene = 0, w_phase = 0, w_time = 0;
    for (auto& e : stack) {
      if (!e.time_text) e.time_text = get_timestamp(e.time_ms);
      w_scene = std::max(w_scene, e.scene.size());
      w_phase = std::max(w_phase, e.phase.size());
      w_time = std::max(w_time, e.time_text->size());
    }
    scenes = "\n";
    // The history is stored newest first; walking it backwards prints the oldest change at the
    // top.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      scenes += pad_right(it->scene, w_scene + 2) + pad_right(it->phase, w_phase + 2) + pad_left(*it->time_text, w_time) + "\n";
    // The two text columns with their two blanks each, so the error's time starts where the time
    // column does. With "main" and "game_started" as the widest this is 4 + 12 + 4 = 20. Without a
    // history it stays 0 and adds no padding.
    head_width = w_scene + w_phase + 4;
  }
  std::string head = pad_right("Time of error: ", head_width) + get_timestamp();

  std::string description;
  if (!g.utils.error_description.empty()) {
    description = "\n" + g.utils.error_description + "\n";
    g.utils.error_description.clear();
  }

  std::string crumbs;
  if (g.utils.print_stack) {
    const auto& lines = *g.utils.print_stack;
    crumbs = "\n";
    // Skips all but the newest lines: with 2000 stored it starts at index 1979. Breadcrumbs are
    // not cleared, so later reports can show them again.
    std::size_t first = lines.size() > k_report_breadcrumbs ? lines.size() - k_report_breadcrumbs : 0;
    for (std::size_t i = first; i < lines.size(); ++i) crumbs += "\n" + lines[i];
  }
  return scenes + "\n" + head + description + "\n\n" + "Error: " + message + stack_trace + crumbs + "\n";
}

bool handle_error(const std::string& message, const std::string& stack_trace) {
  Globals& g = globals();
  // Sent before the `debug` check, so analytics gets the report whatever the answer will be.
  logEvent("errors", build_error_report(message, stack_trace));
  if (!settings::flag(g.zerilo_settings, "debug")) return true;
  console("-- RUNTIME ERROR ( " + std::to_string(g.utils.debug_allowance) + " ) " + std::string(43, '-'));
  console(message);
  console(stack_trace);
  console(std::string(63, '-'));
  // Zero still counts as allowed. Starting from 9, ten errors are answered as handled while
  // `debug` is on; the tenth leaves -1, and from then on the answer is false.
  if (g.utils.debug_allowance >= 0) {
    --g.utils.debug_allowance;
    return true;
  }
  return false;
}

// Needs the runtime and does nothing without it. The console is started on removal as well, if it
// was not running yet.
void handleErrors(bool remove) {
  Globals& g = globals();
  if (!g.rt) return;
  // The console shows only what is printed on it, so it runs in every build.
  if (!game::console::state().enabled) {
    game::console::StartOptions o;
    o.font_size = 6;
    game::console::start(o);
  }
  if (remove) {
    g.rt->set_error_handler(nullptr);
    g.utils.error_handler_installed = false;
    return;
  }
  // Captures nothing: handle_error looks the globals up anew for each error.
  g.rt->set_error_handler([](const std::string& message) {
    // Not handled: the platform's own handling, which is to print the error.
    if (!handle_error(message)) engine::log::always("RUNTIME", message);
  });
  g.utils.error_handler_installed = true;
}

}  // namespace game::utils
