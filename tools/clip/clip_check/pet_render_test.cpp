// The pet drawn the way the game draws it: the skeleton runtime poses it, its display group
// goes through the OpenGL renderer into an offscreen window, and the frames are written as
// PNG files (build/pet_pictures/renderer_*.png) for people to look at.
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/testing/harness.hpp"
#include "tools/clip/clip_check/clip_check.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kLibrary = fs::path(TOLVY_SOURCE_DIR) / "assets/images/tolvy_spine";
// The build folder when run from it (CTest runs tests there), else the working folder.
const fs::path kOut = fs::current_path() / "pet_pictures";

// 480 by 720 pixels show an upright 320 by 480 area at 1.5 pixels per unit. The pet, read at
// 0.45, stands with its feet on y 420, in the middle, so the widest clips stay in the picture.
constexpr double kScale = 0.45, kFeetX = 160, kFeetY = 420, kPixels = 1.5;
const engine::display::Color kBackground{0.86f, 0.93f, 0.86f, 1};

class PetRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(harness.window(), nullptr);
    harness.rt().screen().wide = false;  // an upright picture frames the standing dog
    ASSERT_TRUE(lib.open(kLibrary, kScale));
    renderer = std::make_unique<engine::render::Renderer>(*harness.window());
    ASSERT_TRUE(renderer->ok());
    renderer->assets() = engine::display::AssetPaths({engine::display::rendered_art_dir() + "/images/tolvy_spine"});
    renderer->set_clear_color(kBackground);
    skin = std::make_shared<clip_check::sk::Skin>("combined_skin");
    for (const char* name : {"c1", "pupil_01", "eyelashes"}) skin->add_skin(*lib.data()->find_skin(name));
    fs::create_directories(kOut);
  }

  // Poses the pet (setup pose, then the clip at the time), draws it and writes the PNG (when
  // given a file name).
  engine::display::Pixels draw(const std::string& file, const std::string& clip = "", double time = 0) {
    clip_check::sk::Skeleton pet(lib.data());
    pet.set_skin(skin);
    pet.set_to_setup_pose();
    if (!clip.empty()) {
      auto c = lib.clip(clip);
      EXPECT_TRUE(c) << clip;
      if (c) c->apply(pet, time);
    }
    pet.update_world_transform();
    engine::display::Group root;
    pet.group()->x = kFeetX;
    pet.group()->y = kFeetY;
    root.insert(pet.group());
    renderer->draw(root, harness.rt().screen());
    if (!file.empty()) {
      EXPECT_TRUE(renderer->save_png((kOut / file).string())) << file;
    }
    return renderer->read_pixels();
  }

  engine::testing::Harness harness{{.window = true, .window_width = 480, .window_height = 720}};
  clip_check::Library lib;
  std::unique_ptr<engine::render::Renderer> renderer;
  clip_check::sk::SkinPtr skin;
};

// The colour at a point of the skeleton's document frame (y up, feet at 0), 0..255.
std::array<int, 3> at(const engine::display::Pixels& p, double x, double y) {
  int px = static_cast<int>((kFeetX + x * kScale) * kPixels), py = static_cast<int>((kFeetY - y * kScale) * kPixels);
  const auto* c = &p.rgba[(static_cast<std::size_t>(py) * p.w + px) * 4];
  return {c[0], c[1], c[2]};
}

bool is_background(const std::array<int, 3>& c) {
  return std::abs(c[0] - 219) <= 2 && std::abs(c[1] - 237) <= 2 && std::abs(c[2] - 219) <= 2;
}

// True when every pixel of the picture's outermost rows and columns is the background: no
// part of the pet is cut at the picture's edge.
bool edges_clear(const engine::display::Pixels& p) {
  auto bg = [&](int x, int y) {
    const auto* c = &p.rgba[(static_cast<std::size_t>(y) * p.w + x) * 4];
    return is_background({c[0], c[1], c[2]});
  };
  for (int x = 0; x < p.w; ++x)
    if (!bg(x, 0) || !bg(x, p.h - 1)) return false;
  for (int y = 0; y < p.h; ++y)
    if (!bg(0, y) || !bg(p.w - 1, y)) return false;
  return true;
}

// Pixels that are not the background.
double covered(const engine::display::Pixels& p) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    if (!is_background({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]})) ++n;
  return static_cast<double>(n) / (static_cast<double>(p.w) * p.h);
}

TEST_F(PetRender, SetupPoseShowsTheDog) {
  auto p = draw("renderer_setup.png");
  ASSERT_EQ(p.w, 480);
  ASSERT_EQ(p.h, 720);
  // Fur colour 1 (a golden brown) on the back and on the head below the ear, the sky above the
  // ears and beside the pet.
  for (auto [x, y] : {std::pair{-60.0, 240.0}, {0.0, 390.0}}) {
    auto c = at(p, x, y);
    EXPECT_NEAR(c[0], 222, 12) << x << "," << y;
    EXPECT_NEAR(c[1], 164, 12) << x << "," << y;
    EXPECT_NEAR(c[2], 92, 12) << x << "," << y;
  }
  EXPECT_FALSE(is_background(at(p, -60, 20)));  // a foot
  EXPECT_TRUE(is_background(at(p, 0, 740)));
  EXPECT_TRUE(is_background(at(p, -250, 240)));
  EXPECT_TRUE(edges_clear(p));
  double share = covered(p);
  EXPECT_GT(share, 0.15);
  EXPECT_LT(share, 0.6);
}

// A few clips at telling moments: each draws the dog, and differently from the setup pose.
TEST_F(PetRender, ClipsPoseTheDog) {
  auto setup = draw("");
  struct Shot {
    const char* clip;
    double time;
  };
  for (auto [clip, time] : {Shot{"idle_normal_01", 1}, {"angry_04", 0.7}, {"bed_idle_happy", 1}, {"bored_07", 1},
                            {"bored_08", 1}, {"bubbles_lose_02", 0}, {"conductor_03", 0.7}, {"dance_b1", 0.5},
                            {"walk", 0.25}, {"sauna_idle_01", 0.5}, {"hammock_sleep_01", 1}}) {
    auto p = draw(std::string("renderer_") + clip + ".png", clip, time);
    EXPECT_GT(covered(p), 0.02) << clip;
    EXPECT_TRUE(edges_clear(p)) << clip << " is cut at the picture's edge";
    EXPECT_NE(p.rgba, setup.rgba) << clip;
  }
}

}  // namespace
