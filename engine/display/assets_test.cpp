#include "engine/display/assets.hpp"

#include <SDL.h>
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
#include <utility>
#include <vector>

#include "engine/display/capture.hpp"
#include "engine/display/downloaded.hpp"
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
  // A header of no width: a picture without pixels, not one beyond the largest.
  const std::string empty_png = write("empty.png", png_head + std::string("\0\0\0\0\0\0\0\x0a\x08\x06\0\0\0", 13));

  engine::testing::LogCapture log;
  const struct {
    std::string path;
    const char* line;
  } refused[] = {{huge_png, "its header says 20000 by 20000"},
                 {huge_jpeg, "its header says 20000 by 20000"},
                 {(dir / "wide.png").string(), "its header says 4097 by 1"},
                 {fifo, "not a plain file"},
                 {text, "not a PNG, JPEG or BMP file"},
                 {empty_png, "its header says 0 by 10, a picture without pixels"}};
  for (const auto& c : refused) {
    const std::size_t before = log.lines.size();
    EXPECT_TRUE(load_pixels(c.path).empty()) << c.path;
    EXPECT_EQ(log.count(c.path + ": " + c.line), 1) << c.path;
    EXPECT_EQ(log.lines.size(), before + 1) << c.path << ": one line";
  }
  EXPECT_EQ(log.count("beyond the 4096 by 4096"), 3);
  const Pixels ok = load_pixels((dir / "widest.png").string());
  EXPECT_EQ(ok.w, kLargestPicture);
  EXPECT_EQ(ok.h, 1);
  fs::remove_all(dir);
}

// A damaged or cut PNG ends in a refusal with one line naming the file, however it is cut:
// the 41 bytes of a picture's signature, header and the start of a text chunk whose data never
// comes (once a loop without end), and a whole picture cut at every chunk boundary, inside its
// data, or with a byte of its data changed.
TEST(PictureReader, RefusesADamagedOrCutPngWithOneLine) {
  const fs::path dir = fs::temp_directory_path() / ("tolvy-cut-pictures-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::testing::LogCapture log;
  const std::string fixture = std::string(SOURCE_ROOT_DIR) + "/engine/display/testdata/ztxt_cut.png";
  ASSERT_EQ(fs::file_size(fixture), 41u);
  PictureFault fault = PictureFault::none;
  EXPECT_TRUE(load_pixels(fixture, {}, &fault).empty());
  EXPECT_EQ(fault, PictureFault::refused);
  EXPECT_EQ(log.count("refused picture " + fixture + ": damaged"), 1);
  EXPECT_EQ(log.count(fixture), 1);

  Pixels px;
  px.w = 40;
  px.h = 30;
  px.rgba.resize(std::size_t(px.w * px.h * 4));
  std::uint32_t r = 7;
  for (auto& b : px.rgba) b = std::uint8_t((r = r * 1103515245u + 12345u) >> 24);
  const std::string whole = encode_png(px);
  ASSERT_GT(whole.size(), 100u);
  // The ends of the signature and of each chunk (length, type, data, CRC), the last excepted.
  std::vector<std::size_t> cuts{8};
  for (std::size_t at = 8; at + 12 <= whole.size();) {
    const std::size_t len = std::size_t(std::uint8_t(whole[at])) << 24 | std::size_t(std::uint8_t(whole[at + 1])) << 16 |
                            std::size_t(std::uint8_t(whole[at + 2])) << 8 | std::uint8_t(whole[at + 3]);
    if (whole.compare(at + 4, 4, "IDAT") == 0) cuts.push_back(at + 8 + len / 2);  // inside the data
    at += 12 + len;
    if (at < whole.size()) cuts.push_back(at);
  }
  ASSERT_GE(cuts.size(), 4u);
  std::string changed = whole;
  changed[whole.find("IDAT") + 20] ^= 0x55;
  std::vector<std::pair<std::string, std::string>> cases;
  for (std::size_t c : cuts) cases.emplace_back("cut_at_" + std::to_string(c) + ".png", whole.substr(0, c));
  cases.emplace_back("changed.png", changed);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_TRUE(load_pixels(path, {}, &fault).empty());
    EXPECT_EQ(fault, PictureFault::refused);
    EXPECT_EQ(log.count("refused picture " + path + ": "), 1);
  }
  const std::string path = (dir / "whole.png").string();
  std::ofstream(path, std::ios::binary) << whole;
  const Pixels back = load_pixels(path, {}, &fault);
  EXPECT_EQ(fault, PictureFault::none);
  EXPECT_EQ(back.rgba, px.rgba);
  fs::remove_all(dir);
}

// A picture larger than its fit is decoded to the fit, each pixel the average of the pixels
// it covers weighted by their alpha, a PNG row by row as a BMP whole; a downloaded picture
// must be a PNG.
TEST(PictureReader, ScalesAPictureDownToItsFitWhenDecoding) {
  const fs::path dir = fs::temp_directory_path() / ("tolvy-fit-pictures-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // 64 by 48 in blocks of 4 by 4: each block one colour, its top-left pixel transparent green.
  Pixels px;
  px.w = 64;
  px.h = 48;
  px.rgba.resize(std::size_t(px.w * px.h * 4));
  for (int y = 0; y < px.h; ++y)
    for (int x = 0; x < px.w; ++x) {
      std::uint8_t* p = &px.rgba[std::size_t(y * px.w + x) * 4];
      const bool corner = x % 4 == 0 && y % 4 == 0;
      p[0] = corner ? 0 : std::uint8_t(x / 4 * 16);
      p[1] = corner ? 255 : std::uint8_t(y / 4 * 20);
      p[2] = 100;
      p[3] = corner ? 0 : 255;
    }
  ASSERT_TRUE(save_pixels_png(px, (dir / "blocks.png").string()));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.rgba.data(), px.w, px.h, 32, px.w * 4, SDL_PIXELFORMAT_ABGR8888);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(SDL_SaveBMP(s, (dir / "blocks.bmp").string().c_str()), 0);
  SDL_FreeSurface(s);
  DecodeOptions fit;
  fit.fit_w = 16;
  fit.fit_h = 12;
  for (const char* name : {"blocks.png", "blocks.bmp"}) {
    SCOPED_TRACE(name);
    const Pixels small = load_pixels((dir / name).string(), fit);
    ASSERT_EQ(small.w, 16);
    ASSERT_EQ(small.h, 12);
    for (int by = 0; by < 12; ++by)
      for (int bx = 0; bx < 16; ++bx) {
        const std::uint8_t* p = &small.rgba[std::size_t(by * 16 + bx) * 4];
        EXPECT_EQ(p[0], bx * 16);
        EXPECT_EQ(p[1], by * 20);  // the transparent green lends nothing
        EXPECT_EQ(p[2], 100);
        EXPECT_EQ(p[3], 239);      // 15 of 16 pixels opaque
      }
  }
  // Only what is larger shrinks; a fit of one side leaves the other as it is.
  fit.fit_w = 100;
  fit.fit_h = 6;
  const Pixels low = load_pixels((dir / "blocks.png").string(), fit);
  EXPECT_EQ(low.w, 64);
  EXPECT_EQ(low.h, 6);
  engine::testing::LogCapture log;
  DecodeOptions png_only;
  png_only.png_only = true;
  PictureFault fault = PictureFault::none;
  EXPECT_TRUE(load_pixels((dir / "blocks.bmp").string(), png_only, &fault).empty());
  EXPECT_EQ(fault, PictureFault::refused);
  EXPECT_EQ(log.count("blocks.bmp: not a PNG file"), 1);
  EXPECT_TRUE(load_pixels((dir / "none.png").string(), png_only, &fault).empty());
  EXPECT_EQ(fault, PictureFault::unreadable);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::display
