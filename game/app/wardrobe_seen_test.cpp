// Every item of every wardrobe category shows where a player looks for it: on the wardrobe's
// mannequin, on the wardrobe's preview pet and on the room's pet. Each is drawn by the game's
// renderer with and without the item, and the item must change the picture, inside the figure
// that wears it: an item drawn behind the body, or never attached, changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/assets.hpp"
#include "engine/render/renderer.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app_test_support.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/shop_wardrobe.hpp"
#include "game/interface/shop_wardrobe_rules.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

using Json = nlohmann::json;
using engine::display::NodePtr;
using engine::display::Pixels;
namespace rules = game::shop_wardrobe_rules;

struct Seen {
  int pixels = 0;                     // pixels the item changed
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;  // their bounds, content units
};

class WardrobeSeen : public ::testing::Test, public game::testing::LaunchedGame {
 protected:
  void SetUp() override {
    auto window = drawn();
    window.window_width = 569;
    window.window_height = 320;
    start("wardrobe-seen", false, "", Json::object(), window);
    past_first_run();
    lib_stats::set_stats_data("level", 40, true);
    app->composer().goto_scene("home_kitchen");
    harness->advance(600);
    ASSERT_TRUE(app->composer().goto_scene("home_livingroom"));
    harness->advance(1500);
  }
  void TearDown() override { stop(); }

  Pixels draw() {
    auto* r = app->renderer();
    r->draw(app->stage(), harness->rt().screen(), harness->rt().time_ms());
    return r->read_pixels();
  }
  // What changed from `before` to `after`, in content units.
  Seen change(const Pixels& before, const Pixels& after) {
    Seen s;
    const auto& screen = harness->rt().screen();
    for (int y = 0; y < after.h; ++y)
      for (int x = 0; x < after.w; ++x) {
        const std::size_t i = (std::size_t(y) * after.w + x) * 4;
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(before.rgba[i + c]) - int(after.rgba[i + c])));
        if (d <= 24) continue;
        ++s.pixels;
        double cx = 0, cy = 0;
        screen.window_to_content(x + 0.5, y + 0.5, cx, cy);
        s.x0 = std::min(s.x0, cx), s.x1 = std::max(s.x1, cx), s.y0 = std::min(s.y0, cy), s.y1 = std::max(s.y1, cy);
      }
    return s;
  }
  // The item changed the picture, only inside `within`.
  static void expect_seen(const Seen& s, const engine::display::Node::Bounds& within, const std::string& where) {
    EXPECT_GE(s.pixels, 6) << where << ": not seen";
    if (s.pixels == 0) return;
    EXPECT_GE(s.x0, within.x_min - 2) << where;
    EXPECT_LE(s.x1, within.x_max + 2) << where;
    EXPECT_GE(s.y0, within.y_min - 2) << where;
    EXPECT_LE(s.y1, within.y_max + 2) << where;
  }
  // The pet as it stands in its setup pose, drawn.
  Pixels pet_drawn(lib_character::Character& pet, const Json& override) {
    pet.set_full_skin(override);
    pet.char_skeleton->set_to_setup_pose();
    pet.char_skeleton->update_world_transform();
    return draw();
  }
  // The item to compare with: nothing of the category, but another colour for fur and eyes,
  // which a pet always wears.
  static int bare(const std::string& list, int index) {
    return list == "skins" || list == "eyes" ? (index == 1 ? 2 : 1) : 0;
  }
};

TEST_F(WardrobeSeen, EveryItemShowsOnTheRoomsPetTheMannequinAndThePreviewPet) {
  // The room's pet, wearing each item of the looks.
  auto* scene = dynamic_cast<rooms::RoomScene*>(app->composer().current());
  ASSERT_TRUE(scene && scene->room);
  auto room_pet = scene->room->character();
  ASSERT_TRUE(room_pet);
  for (const auto& c : rules::categories()) {
    const auto& list = items_def_wardrobe::list(c.list);
    for (int index = 1; index <= int(list.size()); ++index) {
      auto wear = [&](int i) {
        for (const auto& key : rules::clothing_keys()) lib_stats::set_character_data(key, 0);
        lib_stats::set_character_data(c.looks_key, i);
        room_pet->refresh_skin_data();
        return pet_drawn(*room_pet, Json());
      };
      const Pixels plain = wear(bare(c.list, index));
      const Pixels worn = wear(index);
      expect_seen(change(plain, worn), room_pet->content_bounds(), "room's pet, " + c.name + " " + std::to_string(index));
    }
  }
  for (const auto& key : rules::clothing_keys()) lib_stats::set_character_data(key, 0);
  lib_stats::set_character_data("color", 1);
  lib_stats::set_character_data("eyes_color", 1);
  home_lib_interface::main_interface()->button_handler({{"name", "button_buy"}, {"which", "clothes"}});
  harness->advance(3000);
  auto body = harness->inspector().find_on_screen("body_group_1");
  ASSERT_TRUE(body);
  home_lib_interface::WardrobeShop* shop = nullptr;
  for (auto* n = body->parent(); n && !shop; n = n->parent()) shop = dynamic_cast<home_lib_interface::WardrobeShop*>(n);
  ASSERT_TRUE(shop && shop->pet);
  int items = 0;
  for (const auto& c : rules::categories()) {
    auto& button = shop->category_buttons.at(c.name);
    button->setState(!button->state, false);
    shop->on_category(c.name);
    for (std::size_t p = 0; p < shop->list.size(); ++p) {
      const int index = shop->list[p].value("array_index", 0);
      const std::string where = c.name + " " + std::to_string(index);
      ++items;
      shop->current_item[c.name] = int(p) + 1;
      shop->create_wardrobe_menu(c.name, false);
      // The mannequin: its pictures of the item (the fur model for a fur colour) shown or not.
      std::vector<NodePtr> pictures;
      if (c.name == "skins") {
        pictures.push_back(shop->skin_groups.at(index));
      } else {
        for (auto& [key, n] : shop->items)
          if (key == "item_1" || (key.rfind("item_", 0) == 0 && key.rfind("item_lock", 0) != 0 && key.size() > 7 &&
                                  key.compare(key.size() - 2, 2, "_1") == 0))
            pictures.push_back(n);
      }
      ASSERT_FALSE(pictures.empty()) << where;
      auto at = pictures.front()->content_bounds();
      for (auto& n : pictures) {
        const auto b = n->content_bounds();
        at.x_min = std::min(at.x_min, b.x_min), at.x_max = std::max(at.x_max, b.x_max);
        at.y_min = std::min(at.y_min, b.y_min), at.y_max = std::max(at.y_max, b.y_max);
      }
      for (auto& n : pictures) n->is_visible = false;
      const Pixels without = draw();
      for (auto& n : pictures) n->is_visible = true;
      const Seen seen = change(without, draw());
      expect_seen(seen, at, "mannequin, " + where);
      // A picture mostly hidden behind the body shows only a corner or two.
      const double px = harness->rt().screen().scale();
      const double fraction = seen.pixels / std::max(1.0, (at.x_max - at.x_min) * (at.y_max - at.y_min) * px * px);
      EXPECT_GE(fraction, 0.1) << "mannequin, " << where << ": mostly hidden";
      // The preview pet, dressed by the choice.
      shop->on_item_touch(1);
      const Pixels plain = pet_drawn(*shop->pet, Json{{c.list, bare(c.list, index)}});
      const Pixels worn = pet_drawn(*shop->pet, Json{{c.list, index}});
      expect_seen(change(plain, worn), shop->pet->content_bounds(), "preview pet, " + where);
    }
  }
  EXPECT_GT(items, 300);
}

}  // namespace
}  // namespace game
