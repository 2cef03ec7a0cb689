#include "engine/display/assets.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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


// A picture that cannot be written whole is reported as not written, and leaves no file:
// the file size limit makes the disk "full" part way through.
TEST(PngWriter, AWriteThatRunsOutOfRoomIsAFailure) {
  const fs::path dir = fs::temp_directory_path() / ("tolvy-png-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Pixels px;
  px.w = px.h = 64;
  px.rgba.resize(std::size_t(px.w * px.h * 4));
  std::uint32_t r = 12345;
  for (auto& b : px.rgba) b = std::uint8_t((r = r * 1103515245u + 12345u) >> 24);  // noise does not compress
  ASSERT_TRUE(save_pixels_png(px, (dir / "whole.png").string()));
  EXPECT_GT(fs::file_size(dir / "whole.png"), 4096u);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    const bool said_ok = save_pixels_png(px, (dir / "cut.png").string());
    ::_exit(said_ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a cut-off picture was reported as written";
  EXPECT_FALSE(fs::exists(dir / "cut.png"));
  EXPECT_FALSE(save_pixels_png(px, (dir / "no_such_folder" / "x.png").string()));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::display
