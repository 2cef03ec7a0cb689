#include "game/interface/lib_restore_backup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"
#include "game/state/lib_stats_defaults.hpp"
#include "game/state/store_test_fixture.hpp"

using game::lib_stats::Json;
namespace fs = std::filesystem;

namespace {

class Restore : public Store {
 protected:
  void SetUp() override {
    Store::SetUp();
    g->zerilo_settings = Json{{"targetPlatform", "play"}};
    on_stage();
  }
  void TearDown() override {
    if (g) g->stage.reset();
    stage.reset();
    Store::TearDown();
  }
  // A stage that takes touches, as the running game has before any scene.
  void on_stage() {
    stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
  }
  // A database saved by a game of this version (it carries the restore mark), then closed.
  void store_game(Json stats_patch = Json::object()) {
    game::lib_stats::init();
    for (auto& [k, v] : stats_patch.items()) {
      if (v.is_null()) game::lib_stats::state().data["stats"].erase(k);
      else game::lib_stats::set_stats_data(k, v, true);
    }
    game::lib_stats::save();
    reopen();
  }
  // The next start: the stage goes with the old runtime.
  void reopen() {
    g->stage.reset();
    stage.reset();
    restart();
    g->zerilo_settings = Json{{"targetPlatform", "play"}};
    on_stage();
  }
  void check() {
    calls = 0;
    game::lib_restore_backup::check([this] { ++calls; });
  }
  std::shared_ptr<game::lib_restore_backup::RestorePopup> popup() { return game::lib_restore_backup::state().popup; }
  engine::display::NodePtr item(const std::string& key) {
    auto p = popup();
    if (!p) return nullptr;
    auto it = p->items.find(key);
    return it == p->items.end() ? nullptr : it->second;
  }
  std::string value_of(const std::string& pill) {
    auto n = std::dynamic_pointer_cast<engine::display::Group>(item(pill));
    if (!n) return "";
    for (std::size_t i = 0; i < n->num_children(); ++i)
      if (auto t = std::dynamic_pointer_cast<engine::display::Text>(n->child(i)); t && t->name == "value") return t->text;
    return "";
  }
  bool has_figure(const std::string& pill) {
    auto n = std::dynamic_pointer_cast<engine::display::Group>(item(pill));
    for (std::size_t i = 0; n && i < n->num_children(); ++i)
      if (n->child(i)->name == "pet_figure") return true;
    return false;
  }
  // The centre of a node in content units.
  std::pair<double, double> centre(const engine::display::NodePtr& n) {
    const auto b = n->content_bounds();
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
  }
  void press(const std::string& key, bool release_inside = true) {
    auto [x, y] = centre(item(key));
    h->touch(0, engine::TouchPhase::began, x, y);
    h->frame();
    h->touch(0, engine::TouchPhase::ended, release_inside ? x : x + 200, release_inside ? y : y + 200);
    h->frame();
  }
  std::shared_ptr<engine::display::Stage> stage;
  int calls = 0;
};

}  // namespace

TEST_F(Restore, OtherBuildsGoOnAtOnce) {
  store_game();
  g->zerilo_settings["targetPlatform"] = "itunes";
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fs::exists(docs / "app_state.json"));
  EXPECT_EQ(popup(), nullptr);
}

TEST_F(Restore, NewAndUpdatedInstallationsWriteTheMarker) {
  check();  // no database at all
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(game::lib_restore_backup::is_first_run());
  reopen();
  // A database of an older version (no restore mark) counts as an update.
  fs::remove(docs / "app_state.json");
  game::lib_stats::init();
  game::lib_stats::state().data.erase("is_autobackup_mode");
  game::lib_stats::save();
  reopen();
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(game::lib_restore_backup::is_first_run());
  EXPECT_EQ(popup(), nullptr);
}

TEST_F(Restore, RestoredGameChoosesNewGame) {
  store_game(Json{{"coins", 4321}});
  game::utils::saveTable(Json{{"music", true}}, "session.dat");
  // What is not the game's stays where it is: a player's folder, a file kept aside.
  fs::create_directories(docs / "photos");
  { std::ofstream(docs / "photos" / "dog.png") << "png"; }
  { std::ofstream(docs / "session.dat.broken") << "{ kept"; }
  { std::ofstream(docs / "notes.txt") << "mine"; }
  bool marker_before_callback = false;
  calls = 0;
  game::lib_restore_backup::check([&] {
    ++calls;
    marker_before_callback = !game::lib_restore_backup::is_first_run();
  });
  EXPECT_EQ(calls, 0);
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(popup()->parent(), stage.get());
  // The stored game on the right, the new game's defaults on the left.
  EXPECT_EQ(value_of("stored_coins"), "4321");
  EXPECT_EQ(value_of("new_coins"), game::utils::number_text(game::lib_stats_defaults::copy()["stats"]["coins"].get<double>()));
  for (const char* key : {"new_game_panel", "stored_game_panel", "new_game", "keep_game", "title", "frame"})
    EXPECT_NE(item(key), nullptr) << key;
  h->advance(200);  // grown in
  press("new_game");
  h->advance(100);
  EXPECT_FALSE(fs::exists(docs / "tolvy.db"));
  EXPECT_FALSE(fs::exists(docs / "session.dat"));
  EXPECT_EQ(calls, 0);  // 250 ms after the choice
  h->advance(300);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(marker_before_callback);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_FALSE(game::lib_restore_backup::is_first_run());
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(docs)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"app_state.json", "notes.txt", "photos", "replaced", "session.dat.broken"}));
  EXPECT_TRUE(fs::exists(docs / "photos" / "dog.png"));
  // The replaced game can be put back by hand: its files are in one dated folder.
  std::vector<fs::path> folders;
  for (auto& e : fs::directory_iterator(docs / "replaced")) folders.push_back(e.path());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::exists(folders[0] / "tolvy.db"));
  EXPECT_EQ(game::state_db::read_file(folders[0] / "tolvy.db")["stats"]["coins"], 4321);
  EXPECT_TRUE(fs::exists(folders[0] / "session.dat"));
}

// A marker of the wrong shape is unreadable: kept aside, and the start counts as a first one.
TEST_F(Restore, AMarkerOfTheWrongShapeIsKeptAside) {
  { std::ofstream(docs / "app_state.json") << "[1,2,3]"; }
  EXPECT_TRUE(game::lib_restore_backup::is_first_run());
  EXPECT_TRUE(fs::exists(docs / "app_state.json.broken"));
  EXPECT_FALSE(fs::exists(docs / "app_state.json"));
}

TEST_F(Restore, RestoredGameIsKept) {
  store_game();
  check();
  ASSERT_NE(popup(), nullptr);
  h->advance(200);
  press("keep_game");
  press("new_game");  // a second press after the choice does nothing
  h->advance(400);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fs::exists(docs / "tolvy.db"));
  EXPECT_FALSE(fs::exists(docs / "replaced"));
  // From now on every start goes on at once.
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(popup(), nullptr);
}

// Presses that choose nothing: one during the grow-in, one lifted outside the button; a touch
// on the dim goes through to what lies below.
TEST_F(Restore, PressesThatChooseNothing) {
  store_game();
  int below = 0;
  auto under = std::make_shared<engine::display::Rect>(480, 320);
  under->x = 240;
  under->y = 160;
  under->add_touch_listener([&](const engine::TouchEvent& e) {
    below += e.phase == engine::TouchPhase::began;
    return true;
  });
  stage->insert(under);
  check();
  ASSERT_NE(popup(), nullptr);
  press("keep_game");  // still growing: taken and ignored
  h->advance(400);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(below, 0);
  press("keep_game", false);
  h->advance(400);
  EXPECT_EQ(calls, 0);
  EXPECT_DOUBLE_EQ(item("keep_game")->x_scale, 1);
  h->tap(5, 5);  // the dim, beside the box
  EXPECT_EQ(below, 1);
  press("keep_game");
  h->advance(400);
  EXPECT_EQ(calls, 1);
}

TEST_F(Restore, AFurColourOutsideTheElevenHasNoFigure) {
  store_game();
  game::lib_stats::init();
  game::lib_stats::state().data["character"]["color"] = 12;
  game::lib_stats::save();
  reopen();
  check();
  ASSERT_NE(popup(), nullptr);
  EXPECT_FALSE(has_figure("stored_level"));
  EXPECT_TRUE(has_figure("new_level"));
  EXPECT_EQ(game::lib_restore_backup::new_pet_figure(Json()), nullptr);
  EXPECT_EQ(game::lib_restore_backup::new_pet_figure(0), nullptr);
  auto figure = std::dynamic_pointer_cast<engine::display::Group>(game::lib_restore_backup::new_pet_figure(11));
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->num_children(), 17u);
  EXPECT_DOUBLE_EQ(figure->x_scale, 0.28);
}

TEST_F(Restore, BothButtonLabelsShowAtTheSmallerScale) {
  struct Case {
    std::string left, right;
    bool shrunk;
  };
  for (const Case& c : {Case{"NEW", "LOAD", false}, Case{"NEW", "A LABEL MUCH TOO LONG FOR ITS BUTTON", true}}) {
    auto p = std::make_shared<game::lib_restore_backup::RestorePopup>(
        Json{{"gs_new_game", "  " + c.left + " "}, {"gs_keep_game", c.right}}, Json{{"level", 1}},
        Json{{"level", 2}}, [](bool) {});
    const auto l = p->items.at("new_game_label"), r = p->items.at("keep_game_label");
    EXPECT_DOUBLE_EQ(l->x_scale, r->x_scale) << c.right;
    EXPECT_DOUBLE_EQ(l->x_scale, p->label_scale);
    EXPECT_EQ(p->label_scale < 1, c.shrunk) << c.right;
    EXPECT_EQ(std::dynamic_pointer_cast<engine::display::Text>(l)->text, c.left);  // trimmed
    if (c.shrunk) { EXPECT_NEAR(r->width() * r->x_scale, 100, 1e-6); }
    p->destroy();
  }
}

TEST_F(Restore, TheTestButtonWritesTheMarker) {
  game::lib_restore_backup::test();
  auto b = game::lib_restore_backup::state().button_create_test_file;
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(game::lib_restore_backup::is_first_run());
  auto [x, y] = centre(b);
  h->tap(x, y);
  EXPECT_FALSE(game::lib_restore_backup::is_first_run());
}

TEST_F(Restore, MissingFiguresShowNothingAndCheckAgain) {
  store_game(Json{{"diamonds", nullptr}});
  check();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_TRUE(game::lib_restore_backup::is_first_run());
  EXPECT_TRUE(game::lib_restore_backup::read_stored_document().is_object());
}
