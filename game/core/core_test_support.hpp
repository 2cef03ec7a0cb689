#pragma once
// A fresh game record for each test, on the engine's harness: a runtime on a manual clock, a
// device clock that moves only when a test moves it, a temporary documents folder, the
// shipped assets as the resource folder, and the log lines captured instead of printed.
// Frames run at 60 per second.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/testing/harness.hpp"
#include "game/core/globals.hpp"

namespace game::testing {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::testing::HarnessOptions o;
    o.seed = 7;
    o.device_clock_follows = false;
    h_ = std::make_unique<engine::testing::Harness>(o);
    clock_ = &h_->clock();
    device_clock_ = &h_->device_clock();
    rt_ = &h_->rt();
    std::random_device rd;
    docs_ = std::filesystem::temp_directory_path() / ("tolvy_core_test_" + std::to_string(rd()));
    std::filesystem::create_directories(docs_);
    g_.rt = rt_;
    g_.documents_dir = docs_;
    g_.resource_dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
    g_.zerilo_settings = {{"targetPlatform", "play"}, {"session_data_file", "session.dat"}, {"item_packs", Json::object()}};
    set_globals(&g_);
  }
  void TearDown() override {
    set_globals(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(docs_, ec);
  }
  // Frames of 1000/60 ms: one, n, or enough for about `ms` of game time.
  void frame() { h_->frame(); }
  void frames(int n) { h_->frames(n); }
  void run_for(double ms) { h_->advance(ms); }
  // Lines logged so far that contain the text.
  int lines_with(const std::string& text) const { return log_.count(text); }
  void write(const std::string& name, const std::string& text) const;

  engine::testing::LogCapture log_;
  std::vector<std::string>& lines_ = log_.lines;
  std::unique_ptr<engine::testing::Harness> h_;
  engine::ManualClock* clock_ = nullptr;
  engine::testing::FollowingDeviceClock* device_clock_ = nullptr;
  engine::Runtime* rt_ = nullptr;
  std::filesystem::path docs_;
  Globals g_;
};

inline void CoreTest::write(const std::string& name, const std::string& text) const {
  FILE* f = std::fopen((docs_ / name).string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace game::testing
