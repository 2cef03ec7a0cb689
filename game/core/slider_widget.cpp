/*
 * Describes five frames of one image sheet and finds a frame's index by name. Both functions walk
 * k_frames, so its order fixes the indices: reordering it changes what getFrameIndex answers.
 */
#include "game/core/slider_widget.hpp"

namespace game::slider_widget {

namespace {
struct Frame {
  const char* name;
  int x, y, w, h;
};
constexpr Frame k_frames[] = {{"button_slider", 3, 3, 37, 37},
                              {"slider_fill", 44, 30, 5, 5},
                              {"slider_left_frame", 44, 21, 5, 5},
                              {"slider_middle_frame", 44, 12, 5, 5},
                              {"slider_right_frame", 44, 3, 5, 5}};
}  // namespace

nlohmann::json getSheet() {
  nlohmann::json frames = nlohmann::json::array();
  for (const auto& f : k_frames) frames.push_back({{"x", f.x}, {"y", f.y}, {"width", f.w}, {"height", f.h}});
  // The size leaves a margin of 3 past the outermost frames: 44 + 5 + 3 = 52 and 3 + 37 + 3 = 43.
  return {{"frames", frames}, {"sheetContentWidth", 52}, {"sheetContentHeight", 43}};
}

std::optional<int> getFrameIndex(const std::string& name) {
  // Indices start at 1, so "slider_fill" at i = 1 answers 2.
  for (std::size_t i = 0; i < std::size(k_frames); ++i)
    if (name == k_frames[i].name) return int(i + 1);
  return std::nullopt;
}

}  // namespace game::slider_widget
