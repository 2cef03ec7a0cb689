#pragma once
// The game's own achievements screen: a modal overlay with every achievement in two columns,
// each with its title, description, a bar of the steps done and its diamond reward, and the
// number completed at the top. The HUD's show_achievements opens and closes it.
#include <string>
#include <vector>

#include "engine/scene/scene_manager.hpp"
#include "game/core/globals.hpp"

namespace game::scene_achievements {

// One achievement as the screen shows it: its record, the steps done, where its box is.
struct Entry {
  std::string key;
  Json record;
  double curr_steps = 0;
  bool completed = false;
};
// The achievements in their screen order (by `name_index`).
std::vector<Entry> load_list();
// The box centre of list position i (from 0) inside a list of that width.
std::pair<double, double> box_position(std::size_t i, double list_width);
// A title on one line; a description as its first line and the rest joined on a second.
std::string one_line(const std::string& text);
std::string two_lines(const std::string& text);

void register_scene(engine::scene::SceneManager& composer);

}  // namespace game::scene_achievements
