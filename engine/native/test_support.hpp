#pragma once
// Shared by the native services' tests: a runtime on a manual clock, a display layer, a
// scratch folder, captured log lines, and a stage that dispatches touches to the layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"

namespace engine::native::test_support {

class NativeFixture : public ::testing::Test {
 protected:
  NativeFixture() {
    auto c = std::make_unique<ManualClock>();
    clock = c.get();
    rt = std::make_unique<Runtime>(RuntimeOptions{std::move(c), nullptr, 7, 60});
    stage->attach(*rt);
    stage->insert(layer);
    static int counter = 0;
    scratch = std::filesystem::temp_directory_path() /
              ("engine_native_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(scratch);
    log::set_sink([this](const std::string& line) { log_lines.push_back(line); });
  }
  ~NativeFixture() override {
    log::set_sink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      clock->advance(1000.0 / 60);
      rt->frame();
    }
  }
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
  bool logged(const std::string& part) const {
    for (const auto& l : log_lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  void tap(double x, double y) {
    rt->input().push_touch(0, TouchPhase::began, x, y);
    rt->input().push_touch(0, TouchPhase::ended, x, y);
  }
  static void centre_of(const display::Node& n, double& x, double& y) {
    auto b = n.content_bounds();
    x = (b.x_min + b.x_max) / 2;
    y = (b.y_min + b.y_max) / 2;
  }

  ManualClock* clock = nullptr;
  std::unique_ptr<Runtime> rt;
  display::StagePtr stage = std::make_shared<display::Stage>();
  display::GroupPtr layer = std::make_shared<display::Group>();
  std::filesystem::path scratch;
  std::vector<std::string> log_lines;
};

}  // namespace engine::native::test_support
