#pragma once
// A fresh game for the rooms' tests: a harness on a manual clock (60 fps, landscape 480 by
// 320), the store loaded from the defaults, the shipped assets, and the log lines captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/core/globals.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/room.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms::testing {

namespace inv = home_lib_inventory;
using Json = nlohmann::json;

class RoomsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    docs = std::filesystem::temp_directory_path() /
           ("tolvy-rooms-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    engine::testing::HarnessOptions o;
    o.window_width = 480;
    o.window_height = 320;
    h = std::make_unique<engine::testing::Harness>(o);
    h->rt().screen().window_width = 480;
    h->rt().screen().window_height = 320;
    g = std::make_unique<Globals>();
    g->rt = &h->rt();
    g->documents_dir = docs;
    g->resource_dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
    g->zerilo_settings = {{"debug", true}, {"item_packs", Json::object()}};
    g->session = {{"sound", true}};
    set_globals(g.get());
    lib_stats::init();
  }
  // A stage showing `scenes`, set as the game's composer and stage and watched by the
  // harness's inspector, so taps by name reach what the scenes draw.
  std::shared_ptr<engine::display::Stage> show_scenes(engine::scene::SceneManager& scenes) {
    g->composer = &scenes;
    auto stage = std::make_shared<engine::display::Stage>();
    stage->attach(h->rt());
    g->stage = stage;
    stage->insert(scenes.root());
    h->inspector().watch(stage, &scenes);
    return stage;
  }
  void TearDown() override {
    lib_stats::close_database();
    set_globals(nullptr);
    g.reset();
    h.reset();
    std::filesystem::remove_all(docs);
  }
  int lines_with(const std::string& text) const { return log.count(text); }
  int played(const std::string& name) const {
    int n = 0;
    for (const auto& s : rooms::played()) n += s == name;
    return n;
  }
  // Every event of the name posted from now on.
  std::shared_ptr<std::vector<Json>> record(const std::string& name) {
    auto out = std::make_shared<std::vector<Json>>();
    h->rt().bus().add(name, [out](Json& e) { out->push_back(e); });
    return out;
  }
  static int count_action(const std::vector<Json>& events, const std::string& action) {
    int n = 0;
    for (const auto& e : events) n += e.value("action", "") == action;
    return n;
  }

  engine::testing::LogCapture log;
  std::vector<std::string>& lines = log.lines;
  std::filesystem::path docs;
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<Globals> g;
};

}  // namespace game::rooms::testing
