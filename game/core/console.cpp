/*
 * Keeps a stack of text objects in one display group, with its state in a module record reached
 * through the globals. Starting applies the options, throws away an earlier group and puts a new
 * one on the stage. Each printed line goes below the last, then the whole group shifts so that the
 * newest line ends at the bottom edge, and lines that have risen past the height limit are
 * dropped.
 */
#include "game/core/console.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/native/system_info.hpp"
#include "game/core/build_info.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"

namespace game::console {

namespace {
struct Visible {
  double left, top, width, height;
  double bottom() const { return top + height; }
};
Visible visible() {
  const auto& s = globals().rt->screen();
  return {s.screen_origin_x(), s.screen_origin_y(), s.actual_content_width(), s.actual_content_height()};
}
}  // namespace

State& state() { return globals().module<State>(); }

void start(const StartOptions& o) {
  auto& s = state();
  // An option left out keeps the value already in the state, so a restart needs no settings.
  if (o.height) s.console_height = *o.height;
  if (o.font_color) s.font_color = *o.font_color;
  if (o.font_size) s.font_size = *o.font_size;
  if (o.terminal) s.terminal = *o.terminal;
  stop();
  s.group = std::make_shared<engine::display::Group>();
  s.group->name = "console";
  if (auto& stage = globals().stage) stage->insert(s.group);
  s.lines.clear();
  s.enabled = true;
}

void stop() {
  auto& s = state();
  s.enabled = false;
  for (auto& l : s.lines) l->remove_self();
  s.lines.clear();
  if (s.group) s.group->remove_self();
  s.group.reset();
}

void print(const std::string& text, std::optional<std::array<double, 3>> colour) {
  auto& s = state();
  // Tested before the terminal copy, so a stopped console sends nothing to the log either.
  if (!s.enabled || !s.group) return;
  if (s.terminal) {
    const double secs = std::floor(globals().rt->device_clock().seconds());
    engine::log::always("> (" + utils::number_text(secs) + ")", text);
  }
  const Visible v = visible();
  auto line = std::make_shared<engine::display::Text>("> " + text, "native.systemFontBold", s.font_size);
  line->wrap_width = v.width;
  const auto c = colour.value_or(s.font_color);
  line->color = {float(c[0]), float(c[1]), float(c[2]), 1};
  line->anchor_x = line->anchor_y = 0;
  line->x = v.left;
  line->y = s.lines.empty() ? v.top : s.lines.back()->y + s.lines.back()->height();
  s.group->insert(line);
  s.lines.push_back(line);
  // Objects added to the parent since the last print would otherwise cover the console.
  if (auto* parent = s.group->parent()) parent->to_front(s.group.get());
  s.group->y = v.bottom() - (line->y + line->height());
  const double limit = v.bottom() - s.console_height.value_or(v.height);
  // A height of 100 above a bottom edge of 480 puts the limit at 380, and a line whose top is
  // above that goes. Each must leave both the group and the list.
  std::erase_if(s.lines, [&](const std::shared_ptr<engine::display::Text>& l) {
    if (l->y + s.group->y >= limit) return false;
    l->remove_self();
    return true;
  });
}

void info() {
  if (!state().enabled) return;
  print("-- SYS INFO ---------------------------------------------");
  const auto facts = engine::native::make_system_info({}, app_identity()).to_json();
  for (auto& [name, value] : facts.items()) print(name + ": " + utils::to_text(value));
  print("---------------------------------------------------------");
}

}  // namespace game::console
