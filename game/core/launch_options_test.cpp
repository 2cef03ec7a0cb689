/*
 * Feeds argument lists straight to the parser and checks the fields it fills, the flags it refuses
 * and the exact wording of the --set errors.
 */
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

  // In order: an unknown flag, a missing value, a negative time, a time that is no number, a
  // fractional seed, and a word that is not a flag.
  for (auto args : std::vector<std::vector<std::string>>{
           {"--fast"}, {"--seconds"}, {"--seconds", "-1"}, {"--seconds", "x"}, {"--seed", "1.5"}, {"extra"}}) {
    EXPECT_FALSE(game::parse_launch_options(args, err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}

// --set lays keys of the configuration table over this run: JSON where it parses, text where
// it does not; a later flag wins; unknown keys and secrets stop the start.
TEST(LaunchOptions, SetFlag) {
  std::string err;
  // debug comes twice, so the later true must replace false. The sku value holds a second "=",
  // which belongs to the value, and its quotes make it a JSON string, so they are gone from the
  // stored text.
  auto o = game::parse_launch_options({"--set", "cf_debug=true", "--set", "debug=false", "--set", "debug=true",
                                       "--set", "rate_after_days=3", "--set", "appName=Tolvy Dev", "--set",
                                       "item_packs={\"christmas\":true}", "--set", "sku=\"a=b\""},
                                      err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->settings["cf_debug"], true);
  EXPECT_EQ(o->settings["debug"], true);
  EXPECT_EQ(o->settings["rate_after_days"], 3);
  EXPECT_EQ(o->settings["appName"], "Tolvy Dev");
  EXPECT_EQ(o->settings["item_packs"]["christmas"], true);
  EXPECT_EQ(o->settings["sku"], "a=b");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{{{"--set", "no_such_key=1"}, "--set: unknown key no_such_key"},
                                         {{"--set", "singular_secret=x"}, "--set: singular_secret is a secret"},
                                         {{"--set", "debug"}, "--set needs KEY=VALUE, not \"debug\""},
                                         {{"--set", "=1"}, "--set needs KEY=VALUE, not \"=1\""},
                                         {{"--set"}, "--set needs a value"}}) {
    // Names the argument after --set in the message. For the last case, a list of one, 1 % 1 is 0,
    // which keeps the index in range; for two arguments it is 1.
    EXPECT_FALSE(game::parse_launch_options(c.args, err)) << c.args[1 % c.args.size()];
    EXPECT_EQ(err, c.message);
  }
}
