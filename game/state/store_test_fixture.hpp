#pragma once
// The game-state tests' fixture: a fresh game on a manual clock with its own documents
// folder, and helpers to read the database behind the store's back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/harness.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"

// A fresh game on a manual clock with its own documents folder.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    docs = std::filesystem::temp_directory_path() / ("tolvy-store-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    start();
  }
  void TearDown() override {
    stop();
    std::filesystem::remove_all(docs);
  }
  void start() {
    h = std::make_unique<engine::testing::Harness>();
    g = std::make_unique<game::Globals>();
    g->rt = &h->rt();
    g->documents_dir = docs;
    g->resource_dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
    game::set_globals(g.get());
  }
  void stop() {
    if (g) game::lib_stats::close_database();
    game::set_globals(nullptr);
    g.reset();
    h.reset();
  }
  // A restart of the program: everything in memory is gone, the files stay.
  void restart() {
    stop();
    start();
  }

  std::vector<std::pair<long long, std::string>> rows(const std::filesystem::path& db) { return game::state_db::rows(db); }
  nlohmann::json decode(const std::string& b64) { return game::state_db::decode(b64); }

  std::filesystem::path docs;
  std::unique_ptr<engine::testing::Harness> h;
  std::unique_ptr<game::Globals> g;
};

