// The kitchen as a player meets it: its named props, a drawer that opens and closes, trash
// after a long absence, and a piece dragged into the bin.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/testing/harness.hpp"
#include "engine/testing/inspect.hpp"
#include "game/core/app.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/state/lib_stats.hpp"
#include "game/interface/home_lib_interface.hpp"

namespace {

namespace fs = std::filesystem;
using game::Json;

const auto& find = engine::testing::Inspector::first_in_tree;

const auto& find_top = engine::testing::Inspector::top_in_tree;

int count_prefix(const Json& node, const std::string& prefix) {
  int n = node.value("name", "").rfind(prefix, 0) == 0 && node.value("visible", false);
  for (const Json& c : node["children"]) n += count_prefix(c, prefix);
  return n;
}

TEST(HomeKitchen, NamedPropsADrawerTrashAfterAnAbsenceAndTheBin) {
  const fs::path docs = fs::temp_directory_path() / ("tolvy-kitchen-" + std::to_string(::getpid()));
  fs::remove_all(docs);
  fs::create_directories(docs);
  {
    engine::testing::HarnessOptions ho;
    ho.window_width = 480;
    ho.window_height = 320;
    engine::testing::Harness h(ho);
    game::AppOptions o;
    o.documents = docs;
    o.seed = 5;
    o.scene = "home_bathroom";
    o.settings_overrides = {{"debug", false}};
    game::App app(h.rt(), nullptr, o);
    app.launch();
    h.advance(1000);
    // A game past the first run with today's daily gift taken: no dialog covers the rooms.
    game::lib_stats::state().tutorial_mode = false;
    game::lib_stats::get_daily_reward_subscription_date();
    game::lib_stats::set_daily_reward_subscription_date(std::floor(h.device_clock().seconds()));
    if (auto hud = game::home_lib_interface::main_interface()) {
      hud->show_startup_dialog(false);
      hud->destroy_popup();
    }
    // The kitchen was last seen 37 hours ago.
    game::lib_stats::set_game_data("last_visit_kitchen", std::floor(h.device_clock().seconds()) - 37 * 3600);
    game::lib_stats::set_game_data("kitchen_trash", Json(), true);
    ASSERT_TRUE(app.composer().goto_scene("home_kitchen"));
    h.advance(1000);
    Json d = h.dump();
    ASSERT_EQ(d["scene"], "home_kitchen");
    for (const char* name : {"floor", "wall", "tiles", "sink", "drawer_right", "upper_drawer_1", "bin", "character"})
      EXPECT_TRUE(find(d["tree"], name)) << name;
    ASSERT_TRUE(d["pet"].is_object());
    EXPECT_EQ(d["pet"]["current_state"], "floor");
    EXPECT_NEAR(d["pet"]["x"].get<double>(), 240, 1e-6);  // stands under the screen's middle
    // Trash by neglect: 3 to 6 pieces, all of them stored.
    const int pieces = count_prefix(d["tree"], "trash_");
    EXPECT_GE(pieces, 3);
    EXPECT_LE(pieces, 6);
    const Json& stored = d["stats"]["game"]["kitchen_trash"];
    EXPECT_EQ(static_cast<int>(stored.size()), pieces);
    // A drawer opens on a tap and closes on the next.
    ASSERT_TRUE(h.tap("drawer_top"));
    d = h.dump();
    const Json* drawer = find_top(d["tree"], "drawer_top");
    ASSERT_TRUE(drawer);
    EXPECT_TRUE((*find(*drawer, "opened"))["visible"].get<bool>());
    ASSERT_TRUE(h.tap("drawer_top"));
    d = h.dump();
    EXPECT_FALSE((*find(*find_top(d["tree"], "drawer_top"), "opened"))["visible"].get<bool>());
    // A piece dragged onto the bin leaves the floor and the saved trash.
    double bx = 0, by = 0;
    ASSERT_TRUE(h.position_of("bin", bx, by));
    const Json* bin = find(d["tree"], "bin");
    const double base = (*bin)["y"].get<double>() + (*bin)["h"].get<double>();
    ASSERT_TRUE(h.drag("trash_1", bx, base - 50, 300));
    h.advance(2500);
    d = h.dump();
    EXPECT_FALSE(d["stats"]["game"]["kitchen_trash"].contains("trash_1"));
    EXPECT_FALSE(find(d["tree"], "trash_1"));
  }
  fs::remove_all(docs);
}

}  // namespace
