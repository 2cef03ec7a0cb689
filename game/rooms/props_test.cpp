// Furniture: drawers and doors, their sounds and nosing, custom rows, variations, masks and
// the looks a bad id or def name falls back to.
#include "game/rooms/props.hpp"

#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

using inv::FurniturePtr;
using inv::Part;
using engine::display::NodePtr;

// Image spec 10 by 10 unless told otherwise; the tests compare file names and positions, so the
// size seldom matters.
Json img(const std::string& name, double w = 10, double h = 10) { return {{"image", "images/test/" + name + ".png"}, {"width", w}, {"height", h}}; }

// One room def set with the looks the tests need.
Json test_def() {
  Json drawer = {{"closed", img("closed")}, {"opened", img("opened")}};
  Json door = {{"closed", img("door")}, {"opened", {{"image", "images/test/leaf.png"}, {"width", 8}, {"height", 20}, {"x", -12}}}, {"x", 3}, {"y", 4}};
  // Row 1. drawer_top carries both prize offsets and drawer_bottom neither, while the row itself
  // gives just y 12, so the two drawers reach different steps of the offset fallback. The part
  // "big" is a variation with its own drawer set.
  Json two = {{"image", img("body")},
              {"inside", img("inside")},
              {"drawers", {{"drawer_top", {{"x", 0}, {"y", -20}, {"prize_spawn_offset_x", 4}, {"prize_spawn_offset_y", -6}}},
                           {"drawer_bottom", {{"y", -5}}}}},
              {"drawer", drawer},
              {"door", door},
              {"prize_spawn_offset_y", 12},
              {"cb_params", "two"},
              {"big", {{"drawers", {{"drawer_huge", Json::object()}}}}}};
  Json mirrored = {{"image", img("body")}, {"door", door}};
  // Row 2. The door was copied into this row by value, so setting the flag here leaves row 1's
  // door with a single leaf.
  mirrored["door"]["mirrored"] = true;
  Json other = {{"image", img("body2")}, {"drawers", {{"drawer_side", Json::object()}}}, {"drawer", drawer}};
  // Row 4. It lists a drawer on purpose: is_custom has to keep it from being built.
  Json custom = {{"is_custom", true}, {"image", img("body")}, {"drawers", {{"drawer_top", Json::object()}}}, {"drawer", drawer}};
  Json masked = {{"image", img("body")}, {"mask", {{"image", "images/test/mask.png"}, {"x", 5}, {"y", 6}}}};
  // Variant ids count from 1 in this order, so make(3) shows "other" and make(5) shows "masked".
  return {{"piece", Json::array({two, mirrored, other, custom, masked})}};
}

class RoomFurniture : public RoomsTest {
 protected:
  // Makes a piece without a group from the test list; keys in extra override or add to the common
  // parameters.
  FurniturePtr make(int id, Json extra = Json::object(), inv::PropCallbacks cb = {}) {
    Json p = {{"def_name", "piece"}, {"def", test_def()}, {"id", id}};
    // A bare {} passed as extra arrives as null, not as an empty object, and update throws on
    // anything but an object.
    if (extra.is_object()) p.update(extra);
    return inv::new_furniture(p, nullptr, cb);
  }
  // Throws when the key is absent and gives null when the item is not a Part, so a wrong key fails
  // at the lookup.
  static std::shared_ptr<Part> part(const FurniturePtr& f, const std::string& key) {
    return std::dynamic_pointer_cast<Part>(f->items.at(key));
  }
  static engine::TouchEvent began() { return {0, engine::TouchPhase::began, 0, 0}; }
};

TEST_F(RoomFurniture, ADrawerOpensWithItsSoundAndNosingAndClosesSilentlyOfNosing) {
  auto nosing = record("nosing");
  std::vector<Json> cb_params;
  inv::PropCallbacks cb;
  cb.callback = [&](const NodePtr&, const Json& p) { cb_params.push_back(p); };
  auto f = make(1, {}, cb);
  // There is no room here to fill in idx, so the test sets the key that the event must report as
  // its item.
  f->idx = "drawer_right";
  auto top = part(f, "drawer_top");
  f->touch_part(began(), top);
  EXPECT_TRUE(top->opened);
  EXPECT_TRUE(top->layers["opened"]->is_visible);
  EXPECT_FALSE(top->layers["closed"]->is_visible);
  EXPECT_TRUE(f->opened);
  ASSERT_EQ(nosing->size(), 1u);
  EXPECT_EQ((*nosing)[0]["target"], "drawer_top");
  EXPECT_EQ((*nosing)[0]["item"], "drawer_right");
  EXPECT_EQ((*nosing)[0]["spawn_offset_x"], 4);
  EXPECT_EQ((*nosing)[0]["spawn_offset_y"], -6);
  // The second touch on the same part closes it again: the furniture goes back to closed with its
  // last open part, and the count of nosing events stays at 1.
  f->touch_part(began(), top);
  EXPECT_FALSE(top->opened);
  EXPECT_FALSE(f->opened);
  EXPECT_EQ(nosing->size(), 1u);
  EXPECT_EQ(played("drawer_open"), 1);
  EXPECT_EQ(played("drawer_close"), 1);
  EXPECT_EQ(cb_params, (std::vector<Json>{"two", "two"}));  // every touch reaches the callback
  // A placement without offsets takes the row's, then 0.
  f->touch_part(began(), part(f, "drawer_bottom"));
  // Row 1 has no x offset, so x ends at 0, while y takes the row's 12.
  EXPECT_EQ(nosing->back()["spawn_offset_x"], 0);
  EXPECT_EQ(nosing->back()["spawn_offset_y"], 12);
}

TEST_F(RoomFurniture, PartsStartClosedAndSilentAndADisabledPieceTakesNoTouch) {
  auto f = make(1);
  // Building the parts sets their closed look, which must go through without a sound.
  EXPECT_TRUE(rooms::played().empty());
  for (const char* k : {"drawer_top", "drawer_bottom", "door"}) EXPECT_FALSE(part(f, k)->opened) << k;
  f->enable(false);
  // The result false lets the touch go on to whatever lies beneath.
  EXPECT_FALSE(f->touch_part(began(), part(f, "door")));
  EXPECT_FALSE(part(f, "door")->opened);
}

// Each sound falls back on its own: the given fridge_open replaces the opening sound, and the
// missing closing one becomes closet_close.
TEST_F(RoomFurniture, ADoorGivenOnlyAnOpenSoundClosesWithTheClosetSound) {
  auto f = make(1, {{"sound_open", "fridge_open"}});
  auto door = part(f, "door");
  f->touch_part(began(), door);
  f->touch_part(began(), door);
  EXPECT_EQ(played("fridge_open"), 1);
  EXPECT_EQ(played("closet_close"), 1);
  EXPECT_EQ(played("closet_open"), 0);
  // The hidden closed leaf keeps taking touches, so touching where it was closes the door.
  f->open(true, door);
  EXPECT_FALSE(door->layers["closed"]->is_visible);
  // Hidden nodes normally take no touches, so the closed leaf needs this flag to stay reachable.
  EXPECT_TRUE(door->layers["closed"]->is_hit_testable);
}

TEST_F(RoomFurniture, AMirroredDoorShowsTwoLeavesMirroredAboutItsCentre) {
  auto f = make(2);
  auto door = part(f, "door");
  ASSERT_TRUE(door->items.count("opened_right"));
  EXPECT_EQ(door->items["opened_left"]->x, -12);
  // The left leaf stands at -12 from the door's centre, so its twin stands at +12 with its x scale
  // negated.
  EXPECT_EQ(door->items["opened_right"]->x, 12);
  EXPECT_EQ(door->items["opened_right"]->x_scale, -1);
  EXPECT_FALSE(part(make(1), "door")->items.count("opened_right"));
}

TEST_F(RoomFurniture, OpenWithoutAPartOpensEveryDrawerAndTheDoor) {
  std::vector<std::string> opened;
  inv::PropCallbacks cb;
  cb.open_callback = [&](const NodePtr& p) { opened.push_back(p->name); };
  auto f = make(1, {}, cb);
  f->open(true);
  // Three parts can open in row 1: two drawers and the door. Each one reports to open_callback and
  // plays one sound.
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(rooms::played().size(), 3u);
  EXPECT_TRUE(f->opened);
  // A refusal changes nothing at all.
  f->on_before_open = [](bool) { return false; };
  // The hook refuses before any part is touched, so the callback count stays at 3 and the piece
  // remains open.
  f->open(false);
  EXPECT_TRUE(f->opened);
  EXPECT_EQ(opened.size(), 3u);
}

// A custom row leaves its pieces to the extending code, which inserts them and routes their
// touches back to the furniture.
TEST_F(RoomFurniture, ACustomRowBuildsNoPartsAndRoutesTheFocusToEndedCallback) {
  int ended = 0;
  inv::PropCallbacks cb;
  cb.ended_callback = [&](const engine::TouchEvent&) { ++ended; };
  auto f = make(4, {}, cb);
  EXPECT_FALSE(f->items.count("image"));
  EXPECT_FALSE(f->items.count("drawer_top"));
  auto piece = std::make_shared<engine::display::Rect>(10, 10);
  f->insert(piece);
  f->route_touches(piece);
  f->touch_part(began(), piece);
  f->touch_part({0, engine::TouchPhase::moved, 1, 1}, piece);
  // Neither the beginning nor the movement counts as an end; the callback waits for the release.
  EXPECT_EQ(ended, 0);
  f->touch_part({0, engine::TouchPhase::ended, 1, 1}, piece);
  EXPECT_EQ(ended, 1);
}

TEST_F(RoomFurniture, VariationsNoInsideAndTheHdMask) {
  // A variation the row lacks builds the row's own parts; one it has replaces them.
  EXPECT_TRUE(make(1, {{"variation", "missing"}})->items.count("drawer_top"));
  // The variation's drawer list takes the place of the row's list and is not merged with it, hence
  // no drawer_top.
  auto big = make(1, {{"variation", "big"}});
  EXPECT_TRUE(big->items.count("drawer_huge"));
  EXPECT_FALSE(big->items.count("drawer_top"));
  // no_inside drops the inside alone.
  auto plain = make(1, {{"no_inside", true}});
  EXPECT_FALSE(plain->items.count("inside"));
  EXPECT_TRUE(plain->items.count("drawer_top") && plain->items.count("door") && plain->items.count("image"));
  auto masked = make(5);
  ASSERT_TRUE(masked->layers["front"]->mask);
  EXPECT_EQ(masked->layers["front"]->mask->file, "images/test/mask.png");
  EXPECT_EQ(masked->layers["front"]->mask->x_scale, 1);
  // The piece above has its mask already, so a new one is made to see the suffix take effect.
  g->suffix = "-hd";
  auto hd = make(5);
  EXPECT_EQ(hd->layers["front"]->mask->file, "images/test/mask-hd.png");
  EXPECT_EQ(hd->layers["front"]->mask->x_scale, 0.5);
  // Half scale applies to the image alone; the mask's position stays at the row's 5 and 6.
  EXPECT_EQ(hd->layers["front"]->mask->x, 5);
  EXPECT_EQ(hd->layers["front"]->mask->y, 6);
}

TEST_F(RoomFurniture, ANewLookRemovesEveryDrawerOfTheOldOne) {
  auto nosing = record("nosing");
  auto f = make(1);
  // Holding the old part keeps it alive after the change, so that its missing parent can be
  // checked below.
  auto old_top = part(f, "drawer_top");
  f->set(3);
  EXPECT_FALSE(f->items.count("drawer_top"));
  EXPECT_FALSE(f->items.count("drawer_bottom"));
  EXPECT_FALSE(f->items.count("door"));
  EXPECT_TRUE(f->items.count("drawer_side"));
  EXPECT_EQ(old_top->parent(), nullptr);
  f->touch_part(began(), part(f, "drawer_side"));
  // The one event comes from the touch on the new drawer; changing the look sends none.
  EXPECT_EQ(nosing->size(), 1u);
}

TEST_F(RoomFurniture, AnIdWithoutARowShowsRowOneAndAMissingListAnEmptyPiece) {
  auto f = make(99);
  EXPECT_TRUE(f->items.count("drawer_top"));
  // The requested id is kept although row 1 is drawn.
  EXPECT_EQ(f->id, 99);
  f->set(42);
  // Both 99 and 42 lack a row, yet the piece logs the fallback once.
  EXPECT_EQ(lines_with("has no variant"), 1);
  // Without a def parameter the list is looked up in the catalogue, which has no such name either.
  auto none = inv::new_furniture(Json{{"def_name", "no_such_piece"}});
  EXPECT_TRUE(none->items.empty());
  EXPECT_EQ(lines_with("no catalogue list no_such_piece"), 1);
  none->open(true);  // nothing to open, nothing breaks
  EXPECT_FALSE(none->opened);
}

}  // namespace
}  // namespace game::rooms::testing
