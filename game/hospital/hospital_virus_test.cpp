// The virus game: the viruses' outline, figure and flight, where a bubble may start, how a
// growing bubble is pushed, caught and burst, the fill measure, the ending's timings, the
// laughs and a resume after a long absence.
#include "game/hospital/hospital_virus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "game/core/lib_dimensions.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/hospital/hospital_rooms_test_support.hpp"
#include "game/minigames/frame/shape_tables.hpp"
#include "game/sound/room_sounds.hpp"

namespace {

using game::Json;
using namespace game::hospital;
using engine::TouchPhase;
namespace dim = game::lib_dimensions;
constexpr double kPi = 3.14159265358979323846;

// Climbs from this source's own path: from game/hospital the first step gives game, the second the
// directory that holds assets. The tests thus read the tables and drawings of the source tree
// itself.
std::filesystem::path root() {
  auto p = std::filesystem::path(__FILE__).parent_path();
  return p.parent_path().parent_path();
}

// The false turns off the parser's exceptions, so a missing or malformed file comes back as a
// discarded value instead of a throw here.
Json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  return Json::parse(in, nullptr, false);
}

// The size an SVG drawing gives itself.
std::pair<double, double> svg_size(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The leading space keeps width from matching inside stroke-width. The 3 skips that space, the
  // equals sign and the quote, so for width the number starts 8 characters on. stod stops at the
  // first character that can't belong to a number, so a unit after it is ignored; a missing
  // attribute reads as 0.
  auto attr = [&](const std::string& name) {
    const auto at = text.find(" " + name + "=\"");
    return at == std::string::npos ? 0.0 : std::stod(text.substr(at + name.size() + 3));
  };
  return {attr("width"), attr("height")};
}

class VirusGameTest : public room_testing::RoomTest {
 protected:
  // The frame holds the game after 700 ms of the harness's clock, and the rest of the wait lets
  // the cover go. A failed ASSERT here makes googletest skip the test body, which is why the tests
  // use game() without a null check.
  void SetUp() override {
    enter("hospital_virus_room", "");
    auto* r = room<VirusRoom>();
    ASSERT_TRUE(r);
    r->cover_and_enter(0, 0, 500);
    advance(700);
    ASSERT_TRUE(game());
    advance(800);  // the cover has cleared
  }
  // Null while no frame is up or when the frame runs another game. The pointer is borrowed from
  // the frame, so it must not be kept past the overlay's end.
  VirusGame* game() { return frame() ? dynamic_cast<VirusGame*>(frame()->game.get()) : nullptr; }
  // Takes a virus out of play, standing still at (x, y).
  static void park(Virus& v, double x, double y) {
    // With its body inactive the virus is left out of the simulation, so the position written here
    // stays. It still counts for the reach and placement checks, which several tests rely on.
    if (v.body) v.body->set_active(false);
    v.x = x;
    v.y = y;
  }
  void park_all(double x, double y) {
    for (auto& v : game()->virus) park(*v, x, y);
  }
  BubblePtr blow(double x, double y) { return game()->new_bubble(touch(TouchPhase::began, x, y)); }
  // Ends the touch at the bubble's own place, so letting go doesn't also drag it. The change into
  // a ball shows after the next frame, so callers step one before they look at created.
  void lift(Bubble& b) { game()->bubble_touch(b, touch(TouchPhase::ended, b.x, b.y)); }
  static double left() { return dim::min_x(); }
  static double right() { return dim::max_x(); }
  static double top() { return dim::min_y(); }
  static double bottom() { return dim::max_y(); }
  static double H() { return dim::H(); }
  static double W() { return dim::W(); }
};

TEST_F(VirusGameTest, TheVirusTablesReadAndItsSheetsMatchTheirDrawings) {
  // The outline: two fixtures of 7 and 8 corners, spanning -15.2 to 15.8 across at 0.2.
  const Json doc = read_json(root() / "assets/images/hospital/hospital_virus/virus.json");
  EXPECT_TRUE(game::shape_tables::check_form(doc, 8).empty());
  auto shapes = game::shape_tables::physicsData("images.hospital.hospital_virus.virus", 0.2);
  ASSERT_TRUE(shapes);
  const auto fixtures = shapes->get("virus");
  ASSERT_EQ(fixtures.size(), 2u);
  double lo = 1e9, hi = -1e9;
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    // The points are a flat list of x and y in turn, so 7 corners make 14 numbers and 8 make 16.
    // That is also why the loop below steps by 2 and reads x alone.
    EXPECT_EQ(fixtures[i].points.size(), i == 0 ? 14u : 16u);
    EXPECT_DOUBLE_EQ(fixtures[i].density, 10);
    EXPECT_DOUBLE_EQ(fixtures[i].friction, 0);
    EXPECT_DOUBLE_EQ(fixtures[i].bounce, 1);
    for (std::size_t j = 0; j < fixtures[i].points.size(); j += 2) {
      lo = std::min(lo, fixtures[i].points[j]);
      hi = std::max(hi, fixtures[i].points[j]);
    }
  }
  EXPECT_NEAR(lo, -15.2, 1e-9);
  EXPECT_NEAR(hi, 15.8, 1e-9);
  EXPECT_EQ(shapes->getFixtureId("virus", 1), "");

  // The figure: both skins and both clips, every region drawn.
  const Json sk = read_json(root() / "assets/images/hospital/hospital_virus/spine_virus/virus_skeleton.json");
  for (const char* skin : {"green", "viola"}) EXPECT_TRUE(sk["skins"].contains(skin)) << skin;
  for (const char* clip : {"1", "2"}) EXPECT_TRUE(sk["animations"].contains(clip)) << clip;
  for (const auto& [skin, slots] : sk["skins"].items())
    for (const auto& [slot, atts] : slots.items())
      for (const auto& [key, att] : atts.items()) {
        // An attachment without a name of its own uses its key as the image name, which is the
        // skeleton format's rule.
        const std::string image = att.value("name", key);
        EXPECT_TRUE(std::filesystem::exists(root() / ("assets/art/images/hospital/hospital_virus/spine_virus/" + image + ".svg"))) << image;
      }
  for (const auto& v : game()->virus) {
    ASSERT_TRUE(v->skeleton);
    EXPECT_TRUE(v->skin == "green" || v->skin == "viola");
  }

  // The burst and the hint's circle: the layouts cover their drawn sheets.
  struct Sheet {
    const char* drawing;
    Json layout;
    int frames_at_least;
  };
  for (const Sheet& s : {Sheet{"images/hospital/hospital_fleas/white_splash.svg", game::sprite_sheets_def::getFleasSplashData(), 5},
                         Sheet{"images/music_room/drums/circle_hint.svg", game::sprite_sheets_def::getTouchCircleData(), 2}}) {
    SCOPED_TRACE(s.drawing);
    const auto [w, h] = svg_size(root() / "assets/art" / s.drawing);
    // Frames are cut out by the layout's numbers, so a drawing of another size would show shifted
    // or cropped frames.
    EXPECT_DOUBLE_EQ(w, s.layout.value("sheetContentWidth", 0.0));
    EXPECT_DOUBLE_EQ(h, s.layout.value("sheetContentHeight", 0.0));
    // The casts drop a part frame at the edge: a sheet 100 wide with frames 30 wide holds 3 in a
    // row. The fallback of 1 keeps a layout without the key from dividing by zero.
    const int per_row = int(w / s.layout.value("width", 1.0)), rows = int(h / s.layout.value("height", 1.0));
    EXPECT_GE(per_row * rows, s.layout.value("numFrames", 0));
    EXPECT_GE(s.layout.value("numFrames", 0), s.frames_at_least);
  }
  const Json seq = game::sprite_sheets_def::getTouchCircleSequence();
  ASSERT_TRUE(seq.is_array() && !seq.empty());
  // Frames count from 1, so the last one is start + count - 1: a start of 1 with 2 frames ends at
  // frame 2.
  EXPECT_LE(seq[0].value("start", 1) + seq[0].value("count", 0) - 1, game::sprite_sheets_def::getTouchCircleData().value("numFrames", 0));
}

TEST_F(VirusGameTest, ThreeToSixVirusesFlyUpwardsAtTheirSpeedsInsideTheWalls) {
  auto* g = game();
  ASSERT_GE(g->virus.size(), 3u);
  ASSERT_LE(g->virus.size(), 6u);
  for (std::size_t i = 0; i < g->virus.size(); ++i) {
    const auto& v = g->virus[i];
    EXPECT_EQ(v->id, int(i) + 1);
    EXPECT_EQ(frame()->items["virus_" + std::to_string(i + 1)], v);
    ASSERT_TRUE(v->body);
    EXPECT_TRUE(v->body->is_bullet());
    EXPECT_TRUE(v->body->is_fixed_rotation());
    // The world's gravity makes the balls fall; a scale of 0 exempts the viruses, so they keep the
    // flight they were launched with.
    EXPECT_DOUBLE_EQ(v->body->gravity_scale(), 0);
  }
  // The touch area leaves the top 60 alone; the walls and corners stand; the hint shows.
  auto t = g->touch;
  EXPECT_DOUBLE_EQ(t->width(), W());
  // Taking 60 off the height and moving the centre down by half of that keeps the bottom edge in
  // place. With a view 320 high the area is 260 high, its centre at 190 and its top at 60.
  EXPECT_DOUBLE_EQ(t->height(), H() - 60);
  EXPECT_DOUBLE_EQ(t->y, dim::center_y() + 30);
  EXPECT_TRUE(t->is_hit_testable);
  for (const char* k : {"left", "right", "top", "bottom", "corner1", "corner2", "corner3", "corner4"}) EXPECT_TRUE(frame()->items.count(k)) << k;
  EXPECT_TRUE(g->hint_hand && g->hint_hand->is_visible);

  // Launched up and to one side, 57 to 93.75 a second, the viruses never leave the screen.
  for (int seed = 0; seed < 20; ++seed) {
    auto& v = *g->virus[0];
    g->new_direction(v, 240);
    const auto vel = v.body->linear_velocity();
    const double speed = std::hypot(vel.x, vel.y);
    // The bounds are 0.76 and 1.25 times the speed of 75 in VirusValues. The speed is drawn anew
    // at each launch, hence the twenty rounds.
    EXPECT_GE(speed, 57 - 1e-3);
    EXPECT_LE(speed, 93.75 + 1e-3);
    // atan2 answers between -180 and 180, so 240 comes back as 240 - 360 = -120. As y grows
    // downwards, this points up and to the left.
    EXPECT_NEAR(std::atan2(vel.y, vel.x) * 180 / kPi, -120, 1e-3);
  }
  for (int i = 0; i < 20; ++i) {
    advance(500);
    for (const auto& v : g->virus) {
      EXPECT_GT(v->x, left() - 5);
      EXPECT_LT(v->x, right() + 5);
      // The top wall stands 30 below the view's edge, under the strip; less the slack of 5 used on
      // the other sides, that gives 25.
      EXPECT_GT(v->y, top() + 25);
      EXPECT_LT(v->y, bottom() + 5);
    }
  }
}

TEST_F(VirusGameTest, NoBubbleStartsNearAnEdgeOverABubbleOrNextToAVirus) {
  auto* g = game();
  const double cx = dim::center_x(), cy = dim::center_y();
  // The viruses stand well away from the points by the edges, so each case below meets one rule at
  // a time.
  park_all(cx + 100, cy);
  game::rooms::clear_played();
  struct Case {
    const char* what;
    double x, y;
    bool in_way;
  };
  for (const Case& c : std::vector<Case>{
           {"28 off the left edge", left() + 28, cy, true},
           {"29 off the left edge", left() + 29, cy, false},
           {"28 off the right edge", right() - 28, cy, true},
           {"29 off the right edge", right() - 29, cy, false},
           {"28 off the bottom", cx, bottom() - 28, true},
           {"29 off the bottom", cx, bottom() - 29, false},
           {"under the strip", cx, top() + 58, true},
           {"a virus 49.9 away", cx + 100 - 49.9, cy, true},
           {"a virus 50 away", cx + 50, cy, false},
       }) {
    SCOPED_TRACE(c.what);
    // The check moves the point it is given, so it gets copies. A new bubble has a radius of 25
    // and keeps 3 off the edge: 28 is still in the way, 29 is free, and below the strip of 30 the
    // limit is 58. A virus needs 25 + 25 = 50, where exactly 50 is already free.
    double x = c.x, y = c.y;
    EXPECT_EQ(g->collision(nullptr, x, y), c.in_way);
  }
  ASSERT_TRUE(blow(cx - 60, cy));
  // The centres are 40 apart while two fresh bubbles of radius 25 need 50.
  EXPECT_FALSE(blow(cx - 60 + 40, cy)) << "over the first bubble";
  EXPECT_FALSE(blow(left() + 10, cy));
  int blows = 0;
  for (const auto& s : game::rooms::played()) blows += s == "virus_blow";
  EXPECT_EQ(blows, 1) << "a refused touch makes no sound";
  EXPECT_EQ(g->bubble_count, 1);
}

TEST_F(VirusGameTest, AGrowingBubbleIsPushedOffTheEdgeAndLetGoWhenCaughtOnAHeldAxis) {
  auto* g = game();
  park_all(right() - 40, bottom() - 40);
  // At 40 from the edge a new bubble fits, since it needs 28. As it grows it needs more than 40,
  // and the joint's target has to move inwards.
  auto b = blow(left() + 40, dim::center_y());
  ASSERT_TRUE(b);
  advance(600);
  ASSERT_FALSE(b->created);
  ASSERT_TRUE(b->tempJoint);
  // Pushed right so that its edge keeps 3 off the wall.
  EXPECT_NEAR(b->tempJoint->target().x, left() + b->size() / 2 + 3, 1e-3);

  // A single bubble in the way pushes the point away from its centre by the overlap + 4.
  b->cancel_transition("fill");
  // The growth is stopped first so that the size stays at 60. The radii are then 30 here and 40
  // for the other bubble, which touch at 70 between centres.
  b->bubble->set_width(60);
  b->bubble->set_height(60);
  auto other = std::make_shared<Bubble>();
  other->id = 0;
  other->bubble = std::make_shared<engine::display::Image>("x.png", 80, 80);
  other->x = dim::center_x();
  other->y = dim::center_y() + 100;
  // The placement check finds bubbles through the frame's items, so this entry alone puts the
  // hand-made one, which has no body, in the way.
  frame()->items["bubble_0"] = other;
  double x = dim::center_x(), y = dim::center_y() + 100 - 60;
  EXPECT_TRUE(g->collision(b.get(), x, y));
  EXPECT_DOUBLE_EQ(x, dim::center_x());
  // The centres are 60 apart and need 70, so the point moves up by 10 + 4 = 14 and ends 74 away.
  EXPECT_DOUBLE_EQ(y, dim::center_y() + 100 - 60 - (70 - 60 + 4));
  EXPECT_TRUE(g->holding);

  // Held by the left edge and pushed back along x by a bubble: caught, let go at that size.
  other->y = dim::center_y();
  // The edge wants the centre at least 33 in, while the other bubble, 60 to the right and
  // overlapping by 10, pushes it back to the left. Both act on x, so there is no room left and the
  // bubble is let go.
  other->x = left() + 30 + 60;
  x = left() + 30;
  y = dim::center_y();
  g->collision(b.get(), x, y);
  EXPECT_FALSE(g->holding);
  game_.harness->frame();
  EXPECT_TRUE(b->created);
  EXPECT_EQ(b->type, "bubble");
  // Letting go takes 1 off the picture's size: 60 becomes 59.
  EXPECT_DOUBLE_EQ(b->size(), 59);
}

TEST_F(VirusGameTest, AVirusInReachBurstsTheGrowingBubbleWhichAddsNothing) {
  auto* g = game();
  const double cx = dim::center_x(), cy = dim::center_y();
  park_all(right() - 40, bottom() - 40);
  auto b = blow(cx, cy);
  ASSERT_TRUE(b);
  game_.harness->frame();
  // The virus comes within reach: the bubble's radius + 25.
  park(*g->virus[0], cx + b->size() / 2 + 24.5, cy);
  game::rooms::clear_played();
  game_.harness->frame();
  EXPECT_TRUE(b->poped);
  EXPECT_FALSE(g->holding);
  // poped is set at once, but created follows in a later frame, so a burst bubble passes through a
  // short state with the first set and the second not.
  game_.harness->frames(2);
  EXPECT_TRUE(b->created);
  EXPECT_FALSE(b->body) << "a burst bubble gets no ball";
  EXPECT_TRUE(b->items.count("pop"));
  EXPECT_DOUBLE_EQ(g->filled_area, 0);
  bool popped_sound = false;
  for (const auto& s : game::rooms::played()) popped_sound |= s.rfind("virus_pop_0", 0) == 0;
  EXPECT_TRUE(popped_sound);
  // Longer than both the pop of 150 ms and the burst of 200 ms in VirusValues.
  advance(300);
  EXPECT_FALSE(frame()->items.count(b->name)) << "the burst bubble is gone";

  // Dragged so that the aimed point comes near a virus, it bursts before it gets there.
  park(*g->virus[0], cx - 150, cy);
  auto c = blow(cx + 60, cy);
  ASSERT_TRUE(c);
  // The aimed point is 40 from the virus, inside the 50 a fresh bubble needs. The burst is decided
  // on that point, while the bubble itself is still right of the centre.
  g->bubble_touch(*c, touch(TouchPhase::moved, cx - 150 + 40, cy));
  EXPECT_TRUE(c->poped);
  EXPECT_GT(c->x, cx);
}

TEST_F(VirusGameTest, FullAndQuickBubblesCountTheirCircleTowardsHalfThePlayfield) {
  auto* g = game();
  park_all(right() - 30, top() + 60);
  // The strip of 30 doesn't count as playfield: 480 by 320 gives 480 * 290 = 139200, half of which
  // is 69600.
  EXPECT_DOUBLE_EQ(g->playfield_area, W() * (H() - 30));
  if (W() == 480 && H() == 320) { EXPECT_DOUBLE_EQ(g->playfield_area * 0.5, 69600); }
  // Held on: it stops at H - 30 and is let go by itself.
  auto b = blow(dim::center_x(), dim::center_y() + 10);
  ASSERT_TRUE(b);
  advance(4200);
  ASSERT_TRUE(b->created);
  EXPECT_NEAR(b->size(), H() - 31, 1e-6);
  const double ratio = g->fill_ratio();
  // At 480 by 320 the ball is 289 across, so its circle is about 65597, and over 69600 that is
  // 0.94. One full bubble therefore doesn't finish the game.
  EXPECT_NEAR(ratio, kPi * std::pow((H() - 31) / 2, 2) / (0.5 * W() * (H() - 30)), 1e-9);
  if (W() == 480 && H() == 320) { EXPECT_NEAR(ratio, 0.94, 0.005); }
  if (W() == 570 && H() == 360) { EXPECT_NEAR(ratio, 0.90, 0.005); }
  // A quick tap: the picture starts at 51 and loses 1 when let go.
  b->destroy();
  // Taken out of the items as well as destroyed, with the fill set back to 0, so that the quick
  // bubble is measured alone.
  frame()->items.erase(b->name);
  g->filled_area = 0;
  auto q = blow(dim::center_x() - 100, dim::center_y());
  ASSERT_TRUE(q);
  lift(*q);
  game_.harness->frame();
  ASSERT_TRUE(q->created);
  EXPECT_NEAR(q->size(), 50, 2);
  EXPECT_NEAR(g->filled_area, kPi * std::pow(q->size() / 2, 2), 1e-6);
  ASSERT_TRUE(q->body);
  EXPECT_EQ(q->type, "bubble");

  EXPECT_FALSE(overlay()->is_cured);
}

TEST_F(VirusGameTest, CompletionStopsTouchesThenBurstsTheVirusesAndHandsBackOnce) {
  auto* g = game();
  park_all(dim::center_x(), dim::center_y());
  // Three viruses left at completion.
  while (g->virus.size() > 3) {
    // Marked before it leaves the list, because the frame's items still hold the virus.
    g->virus.back()->poped = true;
    g->virus.pop_back();
  }
  for (int i = 0; i < 3; ++i) park(*g->virus[std::size_t(i)], dim::center_x() + 120, dim::center_y() - 60 + 40 * i);
  // The fill is 100 short of the target. A tapped bubble adds about 1963, the circle of radius 25,
  // so this one completes the game.
  g->filled_area = 0.5 * g->playfield_area - 100;
  auto b = blow(dim::center_x() - 100, dim::center_y());
  ASSERT_TRUE(b);
  lift(*b);
  game::rooms::clear_played();
  game_.harness->frame();
  ASSERT_TRUE(g->complete);
  EXPECT_TRUE(overlay()->is_cured);
  const double done = game_.harness->rt().clock().now_ms();
  EXPECT_FALSE(g->touch->dispatch_touch(touch(TouchPhase::began, dim::center_x(), dim::center_y() + 100)));
  // Takes moments counted from completion and advances by what is left, so the checks don't add up
  // their own waiting time.
  auto at = [&](double ms) { advance(done + ms - game_.harness->rt().clock().now_ms()); };
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The first virus goes after 300 + 200 ms and the others 200 ms apart: 500, 700 and 900.
    // Looking 20 ms either side pins each moment down.
    at(500 + 200 * k - 20);
    EXPECT_FALSE(g->virus[std::size_t(k)]->poped);
    at(500 + 200 * k + 20);
    EXPECT_TRUE(g->virus[std::size_t(k)]->poped);
  }
  auto success = [] {
    for (const auto& s : game::rooms::played())
      if (s == "fleas_success") return true;
    return false;
  };
  // 300 ms, three viruses at 200 ms and a tail of 300 ms make 1200.
  at(1200 - 20);
  EXPECT_FALSE(success());
  at(1200 + 20);
  EXPECT_TRUE(success()) << "the sparkles start 1200 ms after completion";
  auto* r = room<VirusRoom>();
  advance(2500);
  EXPECT_EQ(composer().overlay_name(), "");
  EXPECT_TRUE(r->is_cured) << "the room was called back";
  EXPECT_FALSE(ill());
}

TEST_F(VirusGameTest, AVirusInTheTopLeftCornerTurnsDownAndRight) {
  auto* g = game();
  park_all(right() - 40, bottom() - 40);
  auto& v = *g->virus[0];
  park(v, left() + 40, top() + 70);
  // Nothing within reach of its rays: it goes to the right.
  v.angle.reset();
  EXPECT_EQ(g->direction_search(v), 0);
  EXPECT_FALSE(v.angle);
  // A wide obstacle down and to the right meets every ray it may cast.
  auto block = std::make_shared<engine::display::Rect>(1, 1);
  block->x = left() + 200;
  block->y = top() + 200;
  frame()->layers["back"]->insert(block);
  engine::physics::BodyDef fixed;
  fixed.type = engine::physics::BodyType::static_body;
  // The body's size comes from its circle of radius 120, not from the 1 by 1 picture.
  ASSERT_TRUE(game::globals().rt->single<engine::physics::World>().add_body(block, fixed, {engine::physics::FixtureDef::circle(120)}));
  for (int i = 0; i < 30; ++i) {
    v.angle.reset();
    const double d = g->direction_search(v);
    EXPECT_GE(d, 15);
    EXPECT_LE(d, 75);
    // The 36 sectors are 10 degrees wide and answered by their middles: 5, 15, 25 and so on.
    // Sectors 0 and 8, next to the axes, are left out, so a quarter turn offers 15 to 75.
    EXPECT_EQ(int(d - 5) % 10, 0);
  }
  // The sector found last and its neighbours are left out next time.
  v.angle = 3;
  for (int i = 0; i < 30; ++i) {
    // Set again in each round, because a successful search stores its own sector here. Sector 3
    // has its middle at 35, so 25, 35 and 45 drop out.
    v.angle = 3;
    const double d = g->direction_search(v);
    EXPECT_TRUE(d == 15 || d == 55 || d == 65 || d == 75) << d;
  }
}

TEST_F(VirusGameTest, LaughsStopOnceCuredAndAResumeMovesNothingFar) {
  auto* g = game();
  auto laughs = [] {
    int n = 0;
    for (const auto& s : game::rooms::played()) n += s.rfind("virus_evil_0", 0) == 0;
    return n;
  };
  game::rooms::clear_played();
  // Laughs come 2000 to 7000 ms apart, so this span holds at least one.
  advance(7100);
  EXPECT_GE(laughs(), 1);

  std::vector<std::pair<double, double>> before;
  for (const auto& v : g->virus) before.emplace_back(v->x, v->y);
  game_.harness->suspend_for(10);
  game_.harness->frame();
  for (std::size_t i = 0; i < g->virus.size(); ++i)
    EXPECT_LT(std::hypot(g->virus[i]->x - before[i].first, g->virus[i]->y - before[i].second), 12) << i;

  overlay()->is_cured = true;
  game::rooms::clear_played();
  // More than twice the longest pause between laughs, so one that was already waiting would have
  // shown up.
  advance(15000);
  EXPECT_EQ(laughs(), 0);
}

}  // namespace
