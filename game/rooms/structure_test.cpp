// Floors, walls, side walls and kitchen tiles: sizes, repeat scales, corner offsets and the
// pieces a second set keeps.
#include "game/rooms/structure.hpp"

#include "engine/display/node.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

using engine::display::Rect;

// Builds the definition table the tests hand in as "def", with the list under the def_name
// "piece".
Json rows(Json list) { return Json{{"piece", std::move(list)}}; }

class RoomStructure : public RoomsTest {
 protected:
  // A missing key throws from at, while an item that isn't a Rect gives null. It serves the
  // repeated pieces, whose image_fill holds the scales and shifts.
  static std::shared_ptr<Rect> rect(const inv::Prop& p, const std::string& key) {
    return std::dynamic_pointer_cast<Rect>(p.items.at(key));
  }
};

TEST_F(RoomStructure, FloorLooks) {
  // Only a picture: one flat W by H image, nothing distorted, no border.
  auto flat = inv::new_floor(Json{{"def_name", "piece"}, {"def", rows({{{"floor", "images/t/f.png"}}})}});
  ASSERT_TRUE(flat->items.count("floor_bg"));
  // A count of one also rules out border and tile pieces, not just a missing picture.
  EXPECT_EQ(flat->items.size(), 1u);
  EXPECT_EQ(flat->items["floor_bg"]->width(), 570);
  EXPECT_EQ(flat->items["floor_bg"]->height(), 100);
  EXPECT_FALSE(flat->items["floor_bg"]->path.any());
  // Tiles without a grid: 4 across, 2 down, on a trapezoid opened by the perspective offset.
  auto tiled = inv::new_floor(Json{{"def_name", "piece"}, {"def", rows({{{"tiles", "images/t/t.png"}, {"border", "images/t/b.png"}}})}});
  auto t = rect(*tiled, "floor_tiles");
  EXPECT_DOUBLE_EQ(t->image_fill->scale_x, 0.25);
  EXPECT_DOUBLE_EQ(t->image_fill->scale_y, 0.5);
  EXPECT_EQ(t->path.x2, -200);
  EXPECT_EQ(t->path.x3, 200);
  auto left = tiled->items["floor_border_left"];
  EXPECT_EQ(left->width(), 200);
  EXPECT_EQ(left->height(), 8);
  // Both outer corners drop by the floor's height of 100, which slants the strip without making it
  // thicker.
  EXPECT_EQ(left->path.y1, 100);
  EXPECT_EQ(left->path.y2, 100);
  // The far edge is at -100 and the strip overlaps it by 1.
  EXPECT_EQ(tiled->items["floor_border"]->y, -99);
}

TEST_F(RoomStructure, WallTilesAreSquareWithoutAGridAndSideWallsDefaultToOneRow) {
  // The ceiling names no width: the wall sets it to half its own, 570 / 2 = 285, for each side.
  Json row = {{"wall", "images/t/w.png"}, {"tiles", "images/t/t.png"}, {"grid_y", 4}, {"ceiling", {{"image", "images/t/c.png"}, {"height", 10}}}};
  auto wall = inv::new_wall(Json{{"def_name", "piece"}, {"def", rows({row})}});
  auto t = rect(*wall, "wall_tiles");
  // Scale times side length is the tile's size in units. Equal results for height and width mean a
  // square tile.
  EXPECT_NEAR(t->image_fill->scale_y * 253, 63.25, 1e-9);
  EXPECT_NEAR(t->image_fill->scale_x * 570, 63.25, 1e-9);
  EXPECT_EQ(wall->items["ceiling_left"]->width(), 285);
  EXPECT_LT(wall->items["ceiling_right"]->x_scale, 0);
  Json no_grid = {{"tiles", "images/t/t.png"}};
  auto w2 = inv::new_wall(Json{{"def_name", "piece"}, {"def", rows({no_grid})}});
  // The same row without grid_y gives the back wall 4 rows and the side walls 1, as each has its
  // own default.
  EXPECT_DOUBLE_EQ(rect(*w2, "wall_tiles")->image_fill->scale_y, 0.25);
  auto side = w2->side_wall("left");
  ASSERT_TRUE(side);
  EXPECT_DOUBLE_EQ(rect(*side, "wall_tiles")->image_fill->scale_y, 1);
  // The outer edge opens by the floor height.
  EXPECT_EQ(side->items["wall_tiles"]->path.y1, -100);
  EXPECT_EQ(side->items["wall_tiles"]->path.y2, 100);
  // The right wall opens through corner 4, where the left one used corner 1.
  EXPECT_EQ(w2->side_wall("right")->items["wall_tiles"]->path.y4, -100);
}

TEST_F(RoomStructure, ASecondSetReSetsTheSideWallsAndKeepsTheirOneShadow) {
  Json a = {{"wall", "images/t/a.png"}}, b = {{"wall", "images/t/b.png"}, {"tiles", "images/t/t.png"}};
  auto wall = inv::new_wall(Json{{"def_name", "piece"}, {"def", rows({a, b})}});
  auto left = wall->side_wall("left");
  // Holding the old shadow keeps it alive, so a newly made one could not share its address and
  // pass the comparison below by chance.
  auto shadow = left->items["wall_overlay"];
  // Picks the second row, b, which adds tiles to the paint.
  wall->set(2);
  EXPECT_EQ(wall->side_wall("left"), left);
  EXPECT_EQ(left->items["wall_overlay"], shadow);
  // The back wall passes its new id on to the side walls.
  EXPECT_EQ(left->id, 2);
  EXPECT_EQ(left->num_children(), 3u);  // paint, tiles and the shadow on top
  EXPECT_EQ(left->children().back(), shadow);
  // Still one left and one right wall: the second set inserted no further pair.
  EXPECT_EQ(wall->layers["front"]->num_children(), 2u);
  // A nil id keeps the images.
  auto paint = wall->items["wall_paint"];
  wall->set(std::nullopt);
  EXPECT_EQ(wall->items["wall_paint"], paint);
}

TEST_F(RoomStructure, SideWallStripIsCentredAndFollowsThePerspective) {
  // The strip's lower edge is at 120 and, being 20 high, its upper edge at 100. These two heights
  // are used in the corner checks.
  Json row = {{"border_top", "images/t/s.png"}, {"border_top_h", 20}, {"border_top_y", 120}, {"border_ratio_x", 1.5}};
  auto right = inv::new_side_wall(Json{{"def_name", "piece"}, {"def", rows({row})}}, "right");
  auto s = rect(*right, "wall_border_top");
  // t = 20 x 1 x 1.5 = 30; n = 6; r = 20: shift 1/3 repeat, negative on the right.
  EXPECT_NEAR(s->image_fill->x, -20.0 / 60, 1e-9);
  // The outer edge's height over the inner one's: 100 is added at the top and at the bottom, about
  // 1.79 in all.
  const double k = (253.0 + 200) / 253;
  // The lower outer corner moves by about -5.14 and the upper one by about -20.95, so the strip is
  // taller at the outer edge.
  EXPECT_NEAR(s->path.y3, (-100 + 120 * k) - 120, 1e-9);
  EXPECT_NEAR(s->path.y4, (-100 + 100 * k) - 100, 1e-9);
}

TEST_F(RoomStructure, KitchenTilesCentreTheirCutTiles) {
  // No grid is given, so one row 100 high makes tiles 100 wide.
  Json row = {{"tiles", "images/t/k.png"}, {"width", 570}, {"height", 100}, {"y", 40}};
  auto tiles = inv::new_kitchen_tiles(Json{{"def_name", "piece"}, {"def", rows({row})}});
  auto t = rect(*tiles, "wall_tiles");
  EXPECT_NEAR(t->image_fill->x, 0.35, 1e-9);  // n 5, r 70
  EXPECT_NEAR(t->image_fill->scale_x * 570, 100, 1e-9);
  // Holds for a screen top of 0, since h is 242 less that value.
  EXPECT_EQ(t->y, 242 - 40);
  // Without an id, set returns before it destroys anything, so the very same node must remain.
  tiles->set(std::nullopt);
  EXPECT_EQ(tiles->items["wall_tiles"], t);
}

TEST_F(RoomStructure, FloorAndWallPassEveryPhaseWhileEnabled) {
  // Declared before the floor, because the callback keeps a reference to it.
  std::vector<engine::TouchPhase> seen;
  inv::PropCallbacks cb;
  cb.touch_callback = [&](const engine::TouchEvent& e) { seen.push_back(e.phase); };
  auto floor = inv::new_floor(Json{{"def_name", "piece"}, {"def", rows({{{"floor", "images/t/f.png"}}})}}, cb);
  for (auto ph : {engine::TouchPhase::began, engine::TouchPhase::moved, engine::TouchPhase::ended})
    EXPECT_TRUE(floor->touch({0, ph, 0, 0}));
  floor->enable(false);
  EXPECT_FALSE(floor->touch({0, engine::TouchPhase::began, 0, 0}));
  // The touch on the disabled floor returned before the callback, so the count stays at three.
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace game::rooms::testing
