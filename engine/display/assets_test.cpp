#include "engine/display/assets.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/testing/harness.hpp"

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

// A picture whose header claims more than the game draws is refused before it is decoded,
// with one line naming the file; so is what is not a plain picture file. Pictures up to the
// limit decode as before.
TEST(PictureReader, RefusesHeadersLargerThanTheGameDrawsBeforeDecoding) {
  const fs::path dir = fs::temp_directory_path() / ("tolvy-pictures-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  // A few bytes that say 20000 by 20000: the signature and the start of the header chunk.
  const std::string png_head = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  const std::string huge_png = write("huge.png", png_head + std::string("\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 13));
  // A JPEG's start and its frame header: 20000 high, 20000 wide.
  const std::string huge_jpeg =
      write("huge.jpg", std::string("\xff\xd8\xff\xe0\0\x04" "ab\xff\xc0\0\x11\x08\x4e\x20\x4e\x20\x03", 18));
  constexpr int kLargestPicture = 4096;  // the largest picture the game draws
  Pixels wide;
  wide.w = kLargestPicture + 1;
  wide.h = 1;
  wide.rgba.assign(std::size_t(wide.w) * 4, 200);
  ASSERT_TRUE(save_pixels_png(wide, (dir / "wide.png").string()));
  Pixels widest = wide;
  widest.w = kLargestPicture;
  widest.rgba.resize(std::size_t(widest.w) * 4);
  ASSERT_TRUE(save_pixels_png(widest, (dir / "widest.png").string()));
  const std::string fifo = (dir / "pipe.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = write("text.png", "not a picture at all");

  engine::testing::LogCapture log;
  const struct {
    std::string path;
    const char* line;
  } refused[] = {{huge_png, "its header says 20000 by 20000"},
                 {huge_jpeg, "its header says 20000 by 20000"},
                 {(dir / "wide.png").string(), "its header says 4097 by 1"},
                 {fifo, "not a plain file"},
                 {text, "not a PNG, JPEG or BMP file"}};
  for (const auto& c : refused) {
    EXPECT_TRUE(load_pixels(c.path).empty()) << c.path;
    EXPECT_EQ(log.count(c.path + ": " + c.line), 1) << c.path;
  }
  const Pixels ok = load_pixels((dir / "widest.png").string());
  EXPECT_EQ(ok.w, kLargestPicture);
  EXPECT_EQ(ok.h, 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::display
