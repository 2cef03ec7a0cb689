#pragma once
// A tester's scene for the shop names: the localised name of every wardrobe item, furniture
// variant and house part, laid out in a scrolling grid of real price buttons priced 1, each
// name coloured by how much its button had to squeeze it. The last language and list chosen
// are kept in "language_test_data". Developer builds only; the cheat panel opens it.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/fwd.hpp"
#include "game/core/game_scene.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/lib_object.hpp"

namespace game::language_test {

void register_scene(engine::scene::SceneManager& composer);

#if TOLVY_DEVTOOLS

// The furniture groups, each with the catalogue lists that form its rows, in order.
const std::vector<std::pair<std::string, std::vector<std::string>>>& furniture_groups();
// A row header: the list's name and ":", broken after the underscore nearest its middle.
std::string header_text(const std::string& list_name);
// The wardrobe grid for n entries on a screen this high.
struct GridSize {
  int columns = 0, rows = 0;
};
GridSize wardrobe_grid(int entries, double screen_height);
// The number shown for entry i (from 1) of a category: hats count from 1 again after 60.
int entry_number(const std::string& category, int index);
// The colour of a name squeezed to scale s (0..1 channels).
std::array<float, 4> squeeze_colour(double s);

class LanguageTest : public GameScene {
 public:
  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

  // The buttons of the bar, by label or key, as a touch on them would press them.
  void press_language(const std::string& label);
  void press_list(const std::string& key);

  struct Cell {
    std::shared_ptr<engine::display::Group> group;
    std::shared_ptr<lib_object::LibObject> button;  // the price button
    std::shared_ptr<engine::display::Text> index;
  };
  const std::map<std::pair<int, int>, Cell>& cells() const { return cells_; }
  const lib_object::ObjectPtr& content() const { return content_; }
  const std::string& last_button() const { return last_button_; }

 private:
  void build_buttons();
  // Lays the buttons out in rows from the view's lower left corner, in the order they were made.
  void flow_buttons();
  Cell& cell(int column, int row);
  void hide_cells();
  void show_entry(Cell& c, const nlohmann::json& data, int number, const nlohmann::json& params);
  void fill_group(const std::string& key);
  void fill_category(const std::string& key);
  void save();

  lib_object::ObjectPtr content_;
  std::shared_ptr<engine::widgets::ScrollView> grid_;
  std::vector<std::shared_ptr<engine::display::Node>> headers_;
  std::map<std::pair<int, int>, Cell> cells_;
  std::map<std::string, std::shared_ptr<engine::display::Group>> buttons_;
  struct Flowed {
    std::weak_ptr<engine::display::Group> button;
    double width, advance;
    double new_row;  // how far above the last row a new row starts before it, or 0
    double gap;      // added before it on its row
    bool language;
  };
  std::vector<Flowed> flow_;
  std::string language_, last_button_;
};

#endif

}  // namespace game::language_test
