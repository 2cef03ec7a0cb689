// The mini-game definitions: the three kinds, the fixed indices, a row of a wrong form, and
// the stored order applied to the menu's sort keys.
#include "game/core/minigames_def.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/harness.hpp"
#include "game/core/globals.hpp"

namespace game::minigames_def {
namespace {

using Json = nlohmann::json;

// Each test gets its own harness and globals. It starts on the shipped assets, and use_rows
// switches it to a table of its own.
class Defs : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::testing::HarnessOptions o;
    h = std::make_unique<engine::testing::Harness>(o);
    fresh(std::filesystem::path(TOLVY_SOURCE_DIR) / "assets");
  }
  // A new game record reading its tables from the folder.
  void fresh(const std::filesystem::path& resources) {
    // The parsed table is a module of the globals, so a new record makes the next lookup read the
    // file again. The session is new as well, with no order carried over.
    g = std::make_unique<Globals>();
    g->rt = &h->rt();
    g->resource_dir = resources;
    set_globals(g.get());
  }
  void TearDown() override {
    // The global pointer is cleared while the record still exists; the record itself goes later,
    // with the fixture's members.
    set_globals(nullptr);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // A resource folder whose table holds these rows.
  void use_rows(const Json& rows) {
    // The process id keeps test processes that run side by side out of each other's folder. Within
    // one test the folder is reused and the table file overwritten.
    dir = std::filesystem::temp_directory_path() / ("tolvy-defs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything can read it.
    std::ofstream(dir / "data/minigames_def.json") << Json{{"games", rows}}.dump();
    fresh(dir);
  }
  // The scene names in menu order.
  static std::vector<std::string> menu_order() {
    // Sorts pointers, leaving the table in definition order, and sorts them stably, so entries
    // with equal keys keep that order.
    std::vector<const Game*> v;
    for (const auto& d : games()) v.push_back(&d);
    std::stable_sort(v.begin(), v.end(), [](const Game* a, const Game* b) { return a->sort_index < b->sort_index; });
    std::vector<std::string> out;
    for (const auto* d : v) out.push_back(d->scene_name);
    return out;
  }
  // Declared before g and so destroyed after it, because g->rt points into the harness.
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<Globals> g;
  std::filesystem::path dir;
};

TEST_F(Defs, TheShippedTableHasItsKindsAndFixedIndices) {
  // 23 games, five doctor games and one placeholder make 29. The assertion stops the test before
  // at(23) could be null.
  ASSERT_GE(games().size(), 29u);
  EXPECT_EQ(at(1)->scene_name, "minigame_bubbles");
  EXPECT_EQ(at(6)->scene_name, "minigame_hen");
  EXPECT_TRUE(at(kHenIndex)->speedup_price);
  EXPECT_EQ(at(23)->scene_name, "minigame_piano_tiles");
  int doctors = 0, placeholders = 0;
  for (std::size_t i = 0; i < games().size(); ++i) {
    const Game& d = games()[i];
    if (i < 23) { EXPECT_EQ(d.kind, Kind::game) << i + 1; }
    doctors += d.kind == Kind::doctor;
    placeholders += d.kind == Kind::placeholder;
    if (d.kind == Kind::doctor) {
      EXPECT_EQ(d.scene_name, "hospital");
      EXPECT_FALSE(d.desease_name.empty());
      EXPECT_NE(d.potion_index, 0);
    }
  }
  EXPECT_EQ(doctors, 5);
  EXPECT_EQ(placeholders, 1);
  EXPECT_EQ(index_of("minigame_golf"), 20);
  EXPECT_EQ(index_of("nothing"), 0);
  EXPECT_EQ(find_scene("minigame_golf")->diseases, std::vector<std::string>{"leg"});
}

TEST_F(Defs, ARowOfAWrongFormKeepsTheIndicesAfterIt) {
  // Rows 2 and 3 fail in different ways, one not being a record and the other lacking a scene. The
  // last row must still be found at 4, and its ordination_index alone makes it a doctor game.
  use_rows(Json::array({{{"scene_name", "minigame_a"}, {"sort_index", 1}}, "broken", {{"name", "no scene"}},
                        {{"scene_name", "minigame_d"}, {"sort_index", 4}, {"ordination_index", 2}}}));
  ASSERT_EQ(games().size(), 4u);
  EXPECT_TRUE(at(2)->scene_name.empty());
  EXPECT_TRUE(at(3)->scene_name.empty());
  EXPECT_EQ(at(4)->scene_name, "minigame_d");
  EXPECT_EQ(at(4)->kind, Kind::doctor);
}

TEST_F(Defs, TheStoredOrderPutsTheListedGamesFirst) {
  const Json rows = Json::array({{{"scene_name", "minigame_a"}, {"sort_index", 1}},
                                 {{"scene_name", "minigame_b"}, {"sort_index", 2}},
                                 {{"scene_name", "minigame_c"}, {"sort_index", 3}},
                                 {{"scene_name", "hospital"}, {"sort_index", 4}, {"ordination_index", 2}}});
  struct Case {
    const char* what;
    Json order;
    std::vector<std::string> want;
  };
  const std::vector<std::string> plain = {"minigame_a", "minigame_b", "minigame_c", "hospital"};
  // In the mixed case minigame_x matches nothing, 0 and 9 are out of range, 4 is the hospital, 2
  // repeats minigame_b and true is neither text nor number. Only minigame_b moves up, and the rest
  // follow in their earlier order.
  for (const Case& c : {
           Case{"names", Json::array({"minigame_c", "minigame_a"}), {"minigame_c", "minigame_a", "minigame_b", "hospital"}},
           Case{"positions", Json::array({2, 3}), {"minigame_b", "minigame_c", "minigame_a", "hospital"}},
           Case{"unknown names, positions and repeats", Json::array({"minigame_x", 0, 9, 4, "minigame_b", 2, true}),
                {"minigame_b", "minigame_a", "minigame_c", "hospital"}},
           Case{"not a list", Json{{"minigame_c", 1}}, plain},
           Case{"none", Json(), plain},
       }) {
    SCOPED_TRACE(c.what);
    use_rows(rows);
    // Must come after use_rows, which replaces the session, and before menu_order, which triggers
    // the first read.
    if (!c.order.is_null()) g->session["minigames_order"] = c.order;
    // The stored order holds from the first read ...
    EXPECT_EQ(menu_order(), c.want);
    // ... and a new one is applied over the present order.
    g->session["minigames_order"] = Json::array({"minigame_b"});
    refresh_minigames_order();
    EXPECT_EQ(menu_order().front(), "minigame_b");
    // Index 2 still means minigame_b, since ordering leaves positions alone, and its raw row has
    // followed the new key.
    EXPECT_EQ(at(2)->row["sort_index"], 1);
  }
}

}  // namespace
}  // namespace game::minigames_def
