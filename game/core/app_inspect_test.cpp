// What a script sees of the running game: the first scene, the game-state document and the
// named display tree with content bounds.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/testing/harness.hpp"
#include "game/core/app.hpp"

namespace fs = std::filesystem;
using game::Json;

namespace {

// The first node of that name, depth first; null when there is none.
const Json* find(const Json& node, const std::string& name) {
  if (node.value("name", "") == name) return &node;
  for (const Json& c : node["children"])
    if (const Json* f = find(c, name)) return f;
  return nullptr;
}

TEST(AppInspect, DumpShowsTheFirstSceneTheStatsAndTheNamedTree) {
  const fs::path docs = fs::temp_directory_path() / ("tolvy-inspect-" + std::to_string(::getpid()));
  fs::remove_all(docs);
  fs::create_directories(docs);
  {
    engine::testing::Harness h;
    game::AppOptions o;
    o.documents = docs;
    o.seed = 3;
    o.settings_overrides = {{"debug", false}};
    game::App app(h.rt(), nullptr, o);
    app.launch();
    h.advance(1000);
    const Json d = h.dump();
    EXPECT_EQ(d["scene"], "home_livingroom");
    EXPECT_TRUE(d["overlay"].is_null());
    EXPECT_NE(std::find(d["scenes"].begin(), d["scenes"].end(), "home_livingroom"), d["scenes"].end());
    ASSERT_TRUE(d["pet"].is_object());
    EXPECT_EQ(d["pet"]["room"], "livingroom");
    ASSERT_TRUE(d["stats"].is_object());
    EXPECT_TRUE(d["stats"]["stats"].contains("food")) << d["stats"].dump();
    EXPECT_NEAR(d["time_ms"].get<double>(), 1000, 20);
    const Json* room = find(d["tree"], "home_livingroom");
    ASSERT_TRUE(room);
    EXPECT_EQ((*room)["visible"], true);
    const Json* title = find(*room, "bookshelf");
    ASSERT_TRUE(title);
    EXPECT_EQ((*title)["type"], "group");
    EXPECT_GT((*title)["w"].get<double>(), 0);
    EXPECT_GT((*title)["h"].get<double>(), 0);
    // The title is placed on the content area.
    const double cx = (*title)["x"].get<double>() + (*title)["w"].get<double>() / 2;
    EXPECT_GT(cx, 0);
    EXPECT_LT(cx, h.rt().screen().content_width());
  }
  fs::remove_all(docs);
}

}  // namespace
