#pragma once
// An on-screen log: lines stacked upwards from the bottom edge of the visible screen, the
// newest at the bottom, drawn above everything else.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/text.hpp"

namespace game::console {

struct State {
  bool enabled = false;
  std::array<double, 3> font_color{0, 1, 0};
  double font_size = 8;
  bool terminal = false;  // every line also goes to the log
  std::optional<double> console_height;  // none: the visible screen's height
  std::shared_ptr<engine::display::Group> group;
  std::vector<std::shared_ptr<engine::display::Text>> lines;
};

struct StartOptions {
  std::optional<double> height;
  std::optional<std::array<double, 3>> font_color;
  std::optional<double> font_size;
  std::optional<bool> terminal;
};

State& state();
void start(const StartOptions& o = {});
void stop();
void print(const std::string& text, std::optional<std::array<double, 3>> colour = std::nullopt);
// The device facts, one line each.
void info();

}  // namespace game::console
