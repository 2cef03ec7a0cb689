// Paintings tilt about their nail and spring back; the selfie photo keeps the pet's pose in
// "selfie.json" and shows only what the pet's skeleton could have drawn.
#include "game/rooms/painting.hpp"

#include <fstream>
#include <set>

#include "game/character/lib_character.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::home_lib_inventory {
namespace {

using rooms::testing::RoomsTest;
namespace fs = std::filesystem;

class Paintings : public RoomsTest {
 protected:
  void touch(Painting& p, engine::TouchPhase phase, double x, double y) { p.touch(engine::TouchEvent{0, phase, x, y}); }
  std::string read(const fs::path& f) {
    std::ifstream in(f);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& text) { std::ofstream(docs / "selfie.json") << text; }
  std::shared_ptr<lib_object::LibObject> photo_of(const SelfiePhoto& s) {
    auto it = s.items.find("photo");
    return it == s.items.end() ? nullptr : std::static_pointer_cast<lib_object::LibObject>(it->second);
  }
};

TEST_F(Paintings, ATiltStopsAt15DegreesEitherWayAndSpringsBackTheShorterWay) {
  auto wall = std::make_shared<engine::display::Group>();
  std::vector<double> rests;
  auto p = new_painting(Json{{"x", 100}, {"y", 100}}, wall.get(), [&](double r) { rests.push_back(r); });
  auto nosing = record("nosing");
  // Held below the nail and swung round to the left: clamped at 15.
  touch(*p, engine::TouchPhase::began, 100, 200);
  touch(*p, engine::TouchPhase::moved, 0, 100);
  EXPECT_DOUBLE_EQ(p->rotation, 15);
  touch(*p, engine::TouchPhase::moved, 100, 200);
  EXPECT_NEAR(p->rotation, 345, 1e-9);  // -75 from 15, clamped the other way
  touch(*p, engine::TouchPhase::ended, 100, 200);
  EXPECT_EQ(played("picture_move"), 1);
  EXPECT_EQ(played("picture_release"), 1);
  EXPECT_EQ(rests, std::vector<double>{360});
  EXPECT_EQ(nosing->size(), 1u);
  h->advance(2600);
  EXPECT_NEAR(p->rotation, 360, 1e-6);
  // Touched and let go without moving: no sound, no nosing, it stays at rest.
  touch(*p, engine::TouchPhase::began, 100, 200);
  touch(*p, engine::TouchPhase::ended, 100, 200);
  EXPECT_EQ(played("picture_move"), 1);
  EXPECT_EQ(nosing->size(), 1u);
  EXPECT_EQ(rests.back(), 360);
  // The hanging point lies y_offset above the picture.
  auto hung = new_painting(Json{{"y", 50}, {"def", {{"painting", {{{"y_offset", 20}, {"image", {{"image", "images/t/p.png"}, {"width", 4}, {"height", 4}}}}}}}}},
                           wall.get());
  EXPECT_DOUBLE_EQ(hung->y, 30);
  EXPECT_DOUBLE_EQ(hung->items["painting"]->y, 20);
}

TEST_F(Paintings, TheSelfieShowsTheSamePoseAfterARestart) {
  lib_character::Options o;
  o.no_autoplay = true;
  auto pet = lib_character::new_character(o);
  ASSERT_TRUE(pet->char_skeleton);
  auto photo = new_selfie_photo(Json{{"image", {{"image", "images/t/frame.png"}, {"width", 96}, {"height", 112}}}});
  EXPECT_FALSE(photo_of(*photo));  // no file yet: bg, vignette and frame only
  photo->load_selfie(true, pet);
  const Json parts = Json::parse(read(docs / "selfie.json"));
  ASSERT_GT(parts.size(), 10u);
  EXPECT_EQ(selfie_parts_fault(parts), "");
  auto again = new_selfie_photo(Json::object());
  auto portrait = photo_of(*again);
  ASSERT_TRUE(portrait);
  ASSERT_EQ(portrait->items.size(), parts.size());
  const auto& first = portrait->items["img_1"];
  EXPECT_NEAR(first->width(), parts[0]["width"].get<double>() * 0.45, 1e-6);
  EXPECT_NEAR(first->x, parts[0]["x"].get<double>() * 0.45, 1e-6);
  EXPECT_EQ(first->effect.name, "filter.sepia");
  pet->destroy();
}

TEST_F(Paintings, ASelfieFileThatNamesAnythingButThePetShowsAnEmptyPhotoAndIsKept) {
  const Json part = {{"name", "c1/body"}, {"width", 10}, {"height", 10}, {"x", 0}, {"y", 0}, {"rotation", 0}, {"xScale", 1}, {"yScale", 1}};
  auto with = [&](const char* k, const Json& v) {
    Json p = part;
    p[k] = v;
    return p;
  };
  ASSERT_EQ(selfie_parts_fault(Json::array({part})), "") << "the pet has a body";
  struct Case {
    const char* what;
    std::string text;
    bool empty_photo;
  } cases[] = {
      {"an empty list", "[]", true},
      {"not json", "{ broken", false},
      {"not a list", Json{{"name", "c1/body"}}.dump(), false},
      {"a path out of the folder", Json::array({with("name", "../../../etc/passwd")}).dump(), false},
      {"a name of no image", Json::array({with("name", "spaceship")}).dump(), false},
      {"one slot twice", Json::array({part, part}).dump(), false},
      {"a number as text", Json::array({with("x", "5")}).dump(), false},
  };
  for (const Case& c : cases) {
    write(c.text);
    auto photo = new_selfie_photo(Json::object());
    auto portrait = photo_of(*photo);
    EXPECT_EQ(portrait != nullptr, c.empty_photo) << c.what;
    if (portrait) { EXPECT_TRUE(portrait->items.empty()) << c.what; }
    EXPECT_EQ(read(docs / "selfie.json"), c.text) << c.what;  // kept as it is
  }
  // Each broken file is named once, however often the photo is built.
  new_selfie_photo(Json::object());
  EXPECT_EQ(lines_with("selfie.json is not a selfie"), 1);
}

TEST_F(Paintings, AFailedSelfieWriteKeepsTheOldFileAndStillShowsTheNewPhoto) {
  lib_character::Options o;
  o.no_autoplay = true;
  auto pet = lib_character::new_character(o);
  // The file's place is taken by a folder that cannot be replaced.
  fs::create_directories(docs / "selfie.json" / "keep");
  auto photo = new_selfie_photo(Json::object());
  photo->load_selfie(true, pet);
  EXPECT_EQ(lines_with("the selfie could not be saved to " + (docs / "selfie.json").string()), 1);
  ASSERT_TRUE(photo_of(*photo));
  EXPECT_FALSE(photo_of(*photo)->items.empty());
  EXPECT_TRUE(fs::is_directory(docs / "selfie.json" / "keep"));
  // Without a pet nothing is written and the photo stays.
  auto shown = photo_of(*photo);
  photo->load_selfie(true, nullptr);
  EXPECT_EQ(photo_of(*photo), shown);
  pet->destroy();
}

TEST_F(Paintings, TheOlderPortraitDrawsTheFixedPartsInSepiaWithTheChosenEyes) {
  auto brown = new_character_selfie_old(Json{{"color", 1}, {"eyes_color", 1}});
  auto blue = new_character_selfie_old(Json{{"color", 1}, {"eyes_color", 3}});
  ASSERT_GE(brown->items.size(), 8u);
  std::set<std::string> brown_files, blue_files;
  for (auto& [key, img] : brown->items) {
    EXPECT_EQ(key.rfind("img_", 0), 0u);
    EXPECT_EQ(img->effect.name, "filter.sepia") << key;
    brown_files.insert(std::static_pointer_cast<engine::display::Image>(img)->file);
  }
  for (auto& [key, img] : blue->items) blue_files.insert(std::static_pointer_cast<engine::display::Image>(img)->file);
  EXPECT_NE(brown_files, blue_files);  // the pupils follow the eye colour
  // A quarter of the pose: the portrait is about a quarter of the pet's skeleton size.
  const auto b = brown->content_bounds();
  EXPECT_LT(b.x_max - b.x_min, 150);
  brown->destroy();
  blue->destroy();
}

}  // namespace
}  // namespace game::home_lib_inventory
