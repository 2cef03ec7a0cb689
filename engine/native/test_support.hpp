#pragma once
// Shared by the native services' tests: the harness (a runtime on a manual clock, captured
// log lines), a display layer on a stage that dispatches touches to it, a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/display/stage.hpp"
#include "engine/testing/harness.hpp"

namespace engine::native::test_support {

class NativeFixture : public ::testing::Test {
 protected:
  NativeFixture() {
    stage->attach(*rt);
    stage->insert(layer);
    static int counter = 0;
    scratch = std::filesystem::temp_directory_path() /
              ("engine_native_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(scratch);
  }
  ~NativeFixture() override {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }

  void step(int frames = 1) { harness.frames(frames); }
  // Runs frames until the condition holds; other threads (the HTTP worker) take real time,
  // so this also waits a little between frames, up to a generous limit.
  bool step_until(const std::function<bool()>& done, double wall_limit_s = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_limit_s);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool logged(const std::string& part) const { return log.logged(part); }
  void tap(double x, double y) {
    rt->input().push_touch(0, TouchPhase::began, x, y);
    rt->input().push_touch(0, TouchPhase::ended, x, y);
  }
  static void centre_of(const display::Node& n, double& x, double& y) {
    auto b = n.content_bounds();
    x = (b.x_min + b.x_max) / 2;
    y = (b.y_min + b.y_max) / 2;
  }

  testing::LogCapture log;
  std::vector<std::string>& log_lines = log.lines;
  testing::Harness harness{testing::HarnessOptions{.seed = 7}};
  ManualClock* clock = &harness.clock();
  Runtime* rt = &harness.rt();
  display::StagePtr stage = std::make_shared<display::Stage>();
  display::GroupPtr layer = std::make_shared<display::Group>();
  std::filesystem::path scratch;
};

}  // namespace engine::native::test_support
