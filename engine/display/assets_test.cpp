#include "engine/display/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine::display {
namespace {

namespace fs = std::filesystem;

// The default lookup finds a drawing's rendered picture (and its "-hd" one) before anything
// under assets/, and a picture under assets/ that nobody drew.
TEST(AssetLookup, RenderedDrawingsComeFirstThenTheAssetsFolder) {
  const AssetPaths paths;
  const std::string art = rendered_art_dir();
  ASSERT_FALSE(art.empty());
  EXPECT_EQ(paths.roots().front(), art + "/");
  const std::string room = "images/home/stand_in/kitchen.png";
  ASSERT_TRUE(fs::exists(art + "/" + room)) << "the build renders the drawings";
  EXPECT_EQ(paths.resolve(room), art + "/" + room);
  EXPECT_EQ(paths.resolve(room, true), art + "/images/home/stand_in/kitchen-hd.png");
  EXPECT_EQ(paths.resolve("images/nobody/drew_this.png"), "");
  // Data files still come from assets/.
  EXPECT_EQ(paths.resolve("data/constants.json"), std::string(SOURCE_ROOT_DIR) + "/assets/data/constants.json");
}

}  // namespace
}  // namespace engine::display
