#include "game/core/launch_options.hpp"

#include <gtest/gtest.h>

TEST(LaunchOptions, FlagsAndBadInput) {
  std::string err;
  auto o = game::parse_launch_options({"--headless", "--seconds", "2.5", "--screenshot", "a.png", "--documents", "/tmp/d",
                                       "--scene", "home_kitchen", "--script", "s.txt", "--seed", "7"},
                                      err);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_DOUBLE_EQ(o->seconds, 2.5);
  EXPECT_EQ(o->screenshot, "a.png");
  EXPECT_EQ(o->documents, "/tmp/d");
  EXPECT_EQ(o->scene, "home_kitchen");
  EXPECT_EQ(o->script, "s.txt");
  EXPECT_EQ(o->seed, 7u);

  for (auto args : std::vector<std::vector<std::string>>{
           {"--fast"}, {"--seconds"}, {"--seconds", "-1"}, {"--seconds", "x"}, {"--seed", "1.5"}, {"extra"}}) {
    EXPECT_FALSE(game::parse_launch_options(args, err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}
