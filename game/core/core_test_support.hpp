#pragma once
// A fresh game record for each test: a runtime on a manual clock, a manual device clock, a
// temporary documents folder, the shipped assets as the resource folder, and the log lines
// captured instead of printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"

namespace game::testing {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto clock = std::make_unique<engine::ManualClock>();
    clock_ = clock.get();
    auto device = std::make_unique<engine::ManualDeviceClock>(1'700'000'000.0);
    device_clock_ = device.get();
    rt_ = std::make_unique<engine::Runtime>(engine::RuntimeOptions{std::move(clock), std::move(device), 7, 60});
    std::random_device rd;
    docs_ = std::filesystem::temp_directory_path() / ("tolvy_core_test_" + std::to_string(rd()));
    std::filesystem::create_directories(docs_);
    g_.rt = rt_.get();
    g_.documents_dir = docs_;
    g_.resource_dir = std::filesystem::path(TOLVY_SOURCE_DIR) / "assets";
    g_.zerilo_settings = {{"targetPlatform", "play"}, {"session_data_file", "session.dat"}, {"item_packs", Json::object()}};
    set_globals(&g_);
    engine::log::set_sink([this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    engine::log::set_sink(nullptr);
    set_globals(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(docs_, ec);
  }
  // Lines logged so far that contain the text.
  int lines_with(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  void write(const std::string& name, const std::string& text) const;

  engine::ManualClock* clock_ = nullptr;
  engine::ManualDeviceClock* device_clock_ = nullptr;
  std::unique_ptr<engine::Runtime> rt_;
  std::filesystem::path docs_;
  Globals g_;
  std::vector<std::string> lines_;
};

inline void CoreTest::write(const std::string& name, const std::string& text) const {
  FILE* f = std::fopen((docs_ / name).string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace game::testing
