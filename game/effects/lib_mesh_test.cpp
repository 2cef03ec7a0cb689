/*
 * Checks the mesh by reading its raw vertex, index and texture buffers as well as the quad
 * records. The fixture makes an undrawn mesh over a 200 × 100 atlas; each test adds its quads,
 * draws, and steps frames where the queued corner rewrite has to happen. Corners are looked up
 * through a quad's current point_id, so the same helper works after restacking.
 */
#include "game/effects/lib_mesh.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "game/core/core_test_support.hpp"

namespace game {
namespace {

using lib_mesh::LibMesh;
namespace tween = engine::tween;

struct Point {
  double x, y;
};

class Mesh : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    mesh = lib_mesh::new_mesh("atlas.png", 200, 100);
  }
  // The mesh's corner k (0 to 3) of the quad whose first vertex is point_id.
  Point corner(int point_id, int k) const {
    // The buffer exists only after draw(). It holds x and y in turn, so point_id 5 with k = 2
    // reads elements 12 and 13.
    const auto& v = mesh->mesh->vertices;
    const std::size_t i = std::size_t(point_id - 1 + k) * 2;
    return {v[i], v[i + 1]};
  }
  Point corner_of(const std::string& name, int k) const { return corner(mesh->quad(name)->point_id, k); }
  // Expected corners come in vertex order: left-top, left-bottom, right-bottom, right-top, as
  // named before any rotation. The tolerance allows for the mesh storing floats.
  void expect_corners(const std::string& name, std::initializer_list<Point> want) const {
    int k = 0;
    for (Point p : want) {
      Point got = corner_of(name, k);
      EXPECT_NEAR(got.x, p.x, 1e-4) << name << " corner " << k + 1;
      EXPECT_NEAR(got.y, p.y, 1e-4) << name << " corner " << k + 1;
      ++k;
    }
  }
  std::shared_ptr<LibMesh> mesh;
};

TEST_F(Mesh, BuildsOneIndexedMeshAndOnlyThen) {
  mesh->add_image("a", 100, 50, 0, 0, 20, 10);
  mesh->set_param("a", "x", 5);  // before the draw: nothing
  mesh->add_image("b", 10, 10, 40, 20, 20, 10);
  mesh->draw();
  mesh->add_image("c", 0, 0, 0, 0, 5, 5);  // after the draw: nothing
  mesh->draw();
  ASSERT_TRUE(mesh->mesh);
  // Still 100, so the early set_param left no trace, not even a queued change for later.
  EXPECT_EQ(mesh->quad("a")->x, 100);
  EXPECT_EQ(mesh->quad("c"), nullptr);
  EXPECT_EQ(mesh->quad("b")->id, 8);
  EXPECT_EQ(mesh->quad("b")->point_id, 5);
  EXPECT_EQ(mesh->mesh->vertex_count(), 8u);
  // Two quads only: neither the late add_image nor the second draw() added triangles.
  EXPECT_EQ(mesh->mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(mesh->mesh->parent(), mesh.get());
  // Texture coordinates of the atlas rectangle at (40, 20), 20 × 10, of a 200 × 100 atlas.
  const auto& uv = mesh->mesh->uvs;
  // Quad "a" takes the first eight floats, so "b" starts at 8 with 40 / 200 and 20 / 100. Element
  // 12 is its right-bottom corner, (40 + 20) / 200.
  EXPECT_FLOAT_EQ(uv[8], 0.2f);
  EXPECT_FLOAT_EQ(uv[9], 0.2f);
  EXPECT_FLOAT_EQ(uv[12], 0.3f);
  EXPECT_FLOAT_EQ(uv[13], 0.3f);
  expect_corners("a", {{90, 45}, {90, 55}, {110, 55}, {110, 45}});
}

// The quads share position and size and differ only in anchor, scale and rotation, so each
// expected box shows the effect of those alone. With anchor (1, 1) and xScale 2 the right-bottom
// corner sits on (100, 50) and the box reaches 40 to the left.
TEST_F(Mesh, AnchorScaleAndRotationPlaceTheCorners) {
  struct Case {
    double ax, ay, sx, sy, rot;
    std::vector<Point> want;
  };
  const Case cases[] = {
      {0, 0, 1, 1, 0, {{100, 50}, {100, 60}, {120, 60}, {120, 50}}},
      {0.5, 0.5, 1, 1, 0, {{90, 45}, {90, 55}, {110, 55}, {110, 45}}},
      {1, 1, 2, 1, 0, {{60, 40}, {60, 50}, {100, 50}, {100, 40}}},
      // Twice as wide, turned a quarter clockwise: 40 units along y, centred on (100, 50).
      {0.5, 0.5, 2, 1, 90, {{105, 30}, {95, 30}, {95, 70}, {105, 70}}},
      // Turned about its left-top corner, which stays on (100, 50).
      {0, 0, 1, 1, 90, {{100, 50}, {90, 50}, {90, 70}, {100, 70}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) mesh->add_image(std::to_string(i), 100, 50, 0, 0, 20, 10);
  mesh->draw();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string n = std::to_string(i);
    mesh->set_param(n, "anchorX", c.ax);
    mesh->set_param(n, "anchorY", c.ay);
    mesh->set_param(n, "xScale", c.sx);
    mesh->set_param(n, "yScale", c.sy);
    mesh->set_param(n, "rotation", c.rot);
    // Setters only queue the quad; its corners move in the frame below, which also empties the
    // queue.
    EXPECT_TRUE(mesh->is_pending(n));
  }
  frames(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& w = cases[i].want;
    expect_corners(std::to_string(i), {w[0], w[1], w[2], w[3]});
    EXPECT_FALSE(mesh->is_pending(std::to_string(i)));
  }
  // Moved along x only, then scaled only: it stays at its new x.
  mesh->set_param("1", "x", 140);
  frames(1);
  mesh->set_param("1", "scale", 2);
  // The record answers at once, before the frame that rewrites the corners.
  EXPECT_EQ(mesh->get_param("1", "scale"), std::make_pair(2.0, 2.0));
  frames(1);
  // Around the new centre (140, 50), the doubled 20 × 10 box reaches 20 sideways and 10 up and
  // down.
  expect_corners("1", {{120, 40}, {120, 60}, {160, 60}, {160, 40}});
  EXPECT_FALSE(mesh->get_param("1", "no_such_field"));
}

TEST_F(Mesh, ChangeImageKeepsTheQuadsSize) {
  mesh->add_image("a", 100, 50, 0, 0, 20, 10);
  mesh->draw();
  // No frame is stepped after this, since texture coordinates are written immediately. The
  // rectangle's far corner is (150 / 200, 100 / 100), while the quad on screen stays 20 × 10.
  mesh->change_image("a", 100, 50, 50, 50);
  const auto& uv = mesh->mesh->uvs;
  EXPECT_FLOAT_EQ(uv[0], 0.5f);
  EXPECT_FLOAT_EQ(uv[1], 0.5f);
  EXPECT_FLOAT_EQ(uv[4], 0.75f);
  EXPECT_FLOAT_EQ(uv[5], 1.0f);
  EXPECT_EQ(mesh->quad("a")->width, 20);
  expect_corners("a", {{90, 45}, {90, 55}, {110, 55}, {110, 45}});
}

// Follows the per-quad tween count through each way a tween can end: completion, cancelling,
// replacement in its slot, and destroy().
TEST_F(Mesh, TweensKeepAQuadAnimatedUntilEachEnds) {
  mesh->add_image("a", 0, 0, 0, 0, 10, 10);
  mesh->draw();
  int completed = 0, cancelled = 0;
  tween::Params move(100);
  move.on_complete = [&] { ++completed; };
  tween::Params grow(300);
  grow.on_cancel = [&] { ++cancelled; };
  mesh->transition_to("move", "a", {{"x", 50}}, move);
  mesh->transition_to("grow", "a", {{"xScale", 3}}, grow);
  EXPECT_EQ(mesh->transition_count("a"), 2);
  // Long enough for the 100 ms tween to finish, but not the 300 ms one.
  frames(9);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(mesh->has_transition("move"));
  EXPECT_EQ(mesh->animated(), std::vector<std::string>{"a"});  // the scale tween still runs
  // The left and right corners average to x whatever the scale is, so this holds while xScale is
  // still changing.
  EXPECT_NEAR(corner_of("a", 0).x + corner_of("a", 3).x, 100, 1e-3);  // centred on the new x
  mesh->cancel_transition("grow");
  // on_cancel has run by the time cancel_transition returns.
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(mesh->transition_count("a"), 0);
  EXPECT_TRUE(mesh->animated().empty());
  // A second tween in a busy slot cancels the first, which ends its transition too.
  mesh->transition_to("move", "a", {{"y", 10}}, tween::Params(500));
  mesh->transition_to("move", "a", {{"y", 20}}, tween::Params(500));
  // One and not two: the replaced tween gave its count back before the new one was added.
  EXPECT_EQ(mesh->transition_count("a"), 1);
  mesh->destroy();
  // The fixture still owns the mesh, so its counts can be read after it has left the tree.
  EXPECT_EQ(mesh->transition_count("a"), 0);
}

TEST_F(Mesh, DeferredRestackingWaitsForFixPoints) {
  for (const char* n : {"a", "b", "c"}) mesh->add_image(n, 0, 0, 0, 0, 10, 10);
  mesh->draw();
  mesh->set_param("a", "x", 100);
  frames(1);
  // A copy, not a reference, so that it can be compared with the buffer after the restack.
  const std::vector<float> before = mesh->mesh->vertices;
  mesh->toBack("c", true);
  EXPECT_EQ(mesh->draw_order(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(mesh->fix_points_index, 1);
  frames(1);
  EXPECT_EQ(mesh->mesh->vertices, before);  // nothing on screen changes
  // The draw order already puts "a" second, but it keeps its old vertices until fix_points().
  EXPECT_EQ(mesh->quad("a")->point_id, 1);
  mesh->fix_points();
  EXPECT_FALSE(mesh->fix_points_index);
  EXPECT_EQ(mesh->quad("c")->point_id, 1);
  EXPECT_EQ(mesh->quad("a")->point_id, 5);
  EXPECT_EQ(mesh->quad("b")->point_id, 9);
  frames(1);  // every slot is rewritten with its true corners
  // "a" shows its moved position, not the corners from when it was added, which re-slotting writes
  // for the moment.
  expect_corners("a", {{95, -5}, {95, 5}, {105, 5}, {105, -5}});
  expect_corners("c", {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}});
  // toFront at once re-slots from the moved quad's old place on.
  mesh->toFront("c");
  EXPECT_EQ(mesh->draw_order(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(mesh->quad("a")->point_id, 1);
  EXPECT_EQ(mesh->quad("c")->point_id, 9);
  mesh->toFront("a", true);
  mesh->toFront("b", true);
  // "a" leaves position 1, which brings "b" there before it moves too, so both calls ask for 1.
  EXPECT_EQ(mesh->fix_points_index, 1);
}

}  // namespace
}  // namespace game
