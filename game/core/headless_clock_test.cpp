#include "game/core/headless_clock.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace game::headless_clock {
namespace {

// A folder's first run starts at the real time; the next starts where the last one ended,
// however long the machine took in between; a record that cannot be read counts as none.
TEST(HeadlessClock, ARunGoesOnFromTheLastRunOnItsFolder) {
  const auto docs = std::filesystem::temp_directory_path() / ("tolvy-headless-clock-" + std::to_string(::getpid()));
  std::filesystem::remove_all(docs);
  std::filesystem::create_directories(docs);
  EXPECT_DOUBLE_EQ(start(docs, 1'800'000'000), 1'800'000'000);
  ASSERT_TRUE(remember(docs, 1'700'000'123.5));
  EXPECT_DOUBLE_EQ(start(docs, 1'800'000'000), 1'700'000'123.5);
  for (const char* text : {"", "not json", "{\"device_seconds\": \"soon\"}", "{\"device_seconds\": -5}", "[1]"}) {
    std::ofstream(file(docs)) << text;
    EXPECT_DOUBLE_EQ(start(docs, 1'800'000'000), 1'800'000'000) << text;
  }
  std::filesystem::remove_all(docs);
}

}  // namespace
}  // namespace game::headless_clock
