#include "engine/display/stage.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/core/runtime.hpp"
#include "engine/display/containers.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"

namespace engine::display {
namespace {

namespace fs = std::filesystem;

// A node that records the touches it gets and answers `take`.
struct Touchable {
  std::vector<std::string> seen;
  std::uint64_t listen(Node& n, const std::string& tag, bool take) {
    return n.add_touch_listener([this, tag, take](const engine::TouchEvent& e) {
      seen.push_back(tag + ":" + to_string(e.phase));
      return take;
    });
  }
};

engine::TouchEvent touch(double x, double y, TouchPhase p = TouchPhase::began, int id = 0) {
  engine::TouchEvent e;
  e.id = id;
  e.phase = p;
  e.x = x;
  e.y = y;
  return e;
}

std::shared_ptr<Rect> add_rect(Group& g, double x, double y, double w, double h) {
  auto r = std::make_shared<Rect>(w, h);
  r->x = x;
  r->y = y;
  g.insert(r);
  return r;
}

TEST(StageTouch, TopmostTakerThenDownTheTree) {
  auto stage = std::make_shared<Stage>();
  Touchable log;
  auto below = add_rect(*stage, 100, 100, 50, 50);
  auto group = std::make_shared<Group>();
  stage->insert(group);
  auto above = add_rect(*group, 110, 100, 50, 50);
  log.listen(*below, "below", true);
  log.listen(*group, "group", false);
  auto above_id = log.listen(*above, "above", false);
  EXPECT_TRUE(stage->dispatch(touch(120, 100)));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"above:began", "group:began", "below:began"}));
  // A point only on the upper rect: nobody takes it.
  log.seen.clear();
  EXPECT_FALSE(stage->dispatch(touch(130, 100)));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"above:began", "group:began"}));
  // Hidden objects take no touches unless asked to.
  log.seen.clear();
  above->remove_touch_listener(above_id);
  log.listen(*above, "above", true);
  above->is_visible = false;
  stage->dispatch(touch(130, 100));
  EXPECT_TRUE(log.seen.empty());
  above->is_hit_testable = true;
  stage->dispatch(touch(130, 100));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"above:began"}));
}

TEST(StageTouch, TheBandTakesItsOwnTouchesAndNoOthers) {
  Runtime rt;
  rt.screen().window_width = 640;
  rt.screen().window_height = 416;
  rt.screen().band_edge = BandEdge::top;
  rt.screen().band_height = 50;  // the band is content y -50..0
  auto stage = std::make_shared<Stage>();
  stage->attach(rt);
  Touchable log;
  // A room-wide taker under everything, reaching into the band, and a banner in the band.
  auto room = add_rect(*stage, 240, 100, 700, 400);
  log.listen(*room, "room", true);
  auto band = std::make_shared<Group>();
  stage->insert(band);
  stage->set_band_layer(band);
  auto card = add_rect(*band, 240, -25, 320, 50);
  log.listen(*card, "card", false);
  // A press on the banner reaches the banner alone, taken or not, and so do its later phases
  // wherever the finger goes.
  EXPECT_TRUE(stage->dispatch(touch(240, -25)));
  EXPECT_TRUE(stage->dispatch(touch(240, 100, TouchPhase::moved)));
  EXPECT_TRUE(stage->dispatch(touch(240, 100, TouchPhase::ended)));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"card:began"}));
  // A press in the band beside the banner reaches nothing of the game.
  log.seen.clear();
  EXPECT_TRUE(stage->dispatch(touch(20, -10)));
  EXPECT_TRUE(stage->dispatch(touch(20, -10, TouchPhase::ended)));
  EXPECT_TRUE(log.seen.empty());
  // A press in the view reaches the room, never the band's layer.
  EXPECT_TRUE(stage->dispatch(touch(240, 100)));
  EXPECT_TRUE(stage->dispatch(touch(240, 100, TouchPhase::ended)));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"room:began", "room:ended"}));
  // Without a band the layer is an ordinary child.
  log.seen.clear();
  rt.screen().band_edge = BandEdge::none;
  stage->dispatch(touch(240, -25));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"card:began", "room:began"}));
  stage->detach();
}

TEST(StageTouch, FocusKeepsATouchIdUntilItEnds) {
  auto stage = std::make_shared<Stage>();
  Touchable log;
  auto a = add_rect(*stage, 50, 50, 40, 40);
  auto b = add_rect(*stage, 200, 50, 40, 40);
  a->add_touch_listener([&](const engine::TouchEvent& e) {
    log.seen.push_back(std::string("a:") + to_string(e.phase) + ":" + std::to_string(e.id));
    if (e.phase == TouchPhase::began) a->set_focus(e.id);
    return true;
  });
  log.listen(*b, "b", true);
  stage->dispatch(touch(50, 50, TouchPhase::began, 1));
  stage->dispatch(touch(200, 50, TouchPhase::began, 2));    // another finger on b
  stage->dispatch(touch(200, 50, TouchPhase::moved, 1));    // finger 1 moved over b: still a's
  stage->dispatch(touch(200, 50, TouchPhase::ended, 1));
  stage->dispatch(touch(200, 50, TouchPhase::moved, 2));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"a:began:1", "b:began", "a:moved:1", "a:ended:1", "b:moved"}));
  EXPECT_EQ(stage->focus(1), nullptr);
  // A focused object that leaves the tree loses the focus.
  a->set_focus(3);
  a->remove_self();
  log.seen.clear();
  stage->dispatch(touch(200, 50, TouchPhase::moved, 3));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"b:moved"}));
  // Outside a stage there is no focus to take.
  Rect loose(10, 10);
  EXPECT_FALSE(loose.set_focus(0));
}

// The time the touches last rested from, anywhere: a touch counts from its beginning while it
// is down and from its lift once lifted, however long it was held; moves change nothing, and
// while a touch is dispatched the objects read the time before it.
TEST(StageTouch, TheLastTouchCountsFromItsLiftAndIsTheOneBeforeWhileATouchIsDispatched) {
  auto stage = std::make_shared<Stage>();
  auto a = add_rect(*stage, 50, 50, 40, 40);
  std::vector<double> read;
  a->add_touch_listener([&](const engine::TouchEvent&) {
    read.push_back(stage->last_touch_ms());
    return true;
  });
  EXPECT_LT(stage->last_touch_ms(), -1e300) << "before any touch";
  auto at = [](double x, TouchPhase p, double time, int id = 0) {
    auto e = touch(x, 50, p, id);
    e.time = time;
    return e;
  };
  stage->dispatch(at(50, TouchPhase::began, 100));
  stage->dispatch(at(50, TouchPhase::moved, 2000));
  stage->dispatch(at(50, TouchPhase::ended, 3100));  // a press of 3 s, lifted
  stage->dispatch(at(50, TouchPhase::began, 3400));
  stage->dispatch(at(400, TouchPhase::began, 3600, 1));  // beside everything, held
  stage->dispatch(at(50, TouchPhase::cancelled, 5000));
  EXPECT_DOUBLE_EQ(stage->last_touch_ms(), 5000);
  ASSERT_EQ(read.size(), 5u);
  EXPECT_DOUBLE_EQ(read[1], 100) << "a move is no new touch";
  EXPECT_DOUBLE_EQ(read[2], 100) << "while it is lifted, the touch before its end";
  EXPECT_DOUBLE_EQ(read[3], 3100) << "a touch held 3 s counts from its lift";
  EXPECT_DOUBLE_EQ(read[4], 3600) << "a touch still down, beside the object, counts from its beginning";
}

TEST(StageTouch, HitAreasBoundsPolygonAlpha) {
  auto stage = std::make_shared<Stage>();
  auto r = add_rect(*stage, 100, 100, 40, 40);
  r->rotation = 45;  // a diamond
  EXPECT_TRUE(stage->hits(*r, 100, 127));
  EXPECT_FALSE(stage->hits(*r, 118, 118));

  auto tri = add_rect(*stage, 0, 0, 100, 100);
  tri->anchor_x = tri->anchor_y = 0;
  tri->hit.kind = HitArea::polygon;
  tri->hit.points = {0, 0, 100, 0, 0, 100};
  EXPECT_TRUE(stage->hits(*tri, 20, 20));
  EXPECT_FALSE(stage->hits(*tri, 80, 80));

  auto c = std::make_shared<Circle>(10);
  c->x = 200;
  c->y = 200;
  stage->insert(c);
  EXPECT_TRUE(stage->hits(*c, 207, 207));
  EXPECT_FALSE(stage->hits(*c, 209, 209));

  // Alpha: an image whose left half is opaque.
  fs::path dir = fs::temp_directory_path() / ("engine_stage_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Pixels px;
  px.w = 10;
  px.h = 10;
  px.rgba.assign(400, 255);
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 10; ++x) px.rgba[std::size_t(y * 10 + x) * 4 + 3] = 0;
  ASSERT_TRUE(save_pixels_png(px, (dir / "half.png").string()));
  stage->assets = AssetPaths({dir.string()});
  auto im = std::make_shared<Image>("half.png", 100, 100);
  im->x = 300;
  im->y = 300;
  im->hit.kind = HitArea::alpha;
  stage->insert(im);
  EXPECT_TRUE(stage->hits(*im, 270, 300));
  EXPECT_FALSE(stage->hits(*im, 330, 300));
  Touchable log;
  log.listen(*im, "im", true);
  EXPECT_FALSE(stage->dispatch(touch(330, 300)));
  EXPECT_TRUE(stage->dispatch(touch(270, 300)));

  // A mask that limits touches: a rectangle takes them only where its mask is white and
  // opaque, through the mask's own place, scale and turn; without the flag the mask is only drawn.
  Pixels mk;
  mk.w = 20;
  mk.h = 10;
  mk.rgba.assign(800, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      for (int k = 0; k < 4; ++k) mk.rgba[std::size_t(y * 20 + x) * 4 + std::size_t(k)] = 255;  // left half white
  ASSERT_TRUE(save_pixels_png(mk, (dir / "mask.png").string()));
  auto masked = std::make_shared<Rect>(40, 40);
  masked->x = 100;
  masked->y = 400;
  masked->set_mask("mask.png");
  stage->insert(masked);
  struct Case {
    double scale, turn, x;
    bool by_mask, hit;
  };
  for (const Case& c : {Case{1, 0, 95, true, true}, Case{1, 0, 105, true, false}, Case{1, 0, 105, false, true},
                        Case{2, 0, 85, true, true}, Case{2, 0, 119, true, false}, Case{1, 0, 85, true, false},
                        Case{1, 180, 105, true, true}, Case{1, 180, 95, true, false}}) {
    masked->mask->x_scale = masked->mask->y_scale = c.scale;
    masked->mask->rotation = c.turn;
    masked->hit.by_mask = c.by_mask;
    EXPECT_EQ(stage->hits(*masked, c.x, 400), c.hit) << c.scale << " " << c.turn << " " << c.x << " " << c.by_mask;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(StageTouch, GroupsHitThroughTheirChildren) {
  auto stage = std::make_shared<Stage>();
  Group loose;  // not held by a shared pointer
  loose.x = 100;
  add_rect(loose, 0, 0, 10, 10);
  EXPECT_TRUE(stage->hits(loose, 102, 2));
  EXPECT_FALSE(stage->hits(loose, 120, 2));
  EXPECT_FALSE(loose.set_focus(0));
}

TEST(StageTouch, ContainersClipHits) {
  auto stage = std::make_shared<Stage>();
  auto box = std::make_shared<Container>(20, 20);
  box->x = 50;
  box->y = 50;
  stage->insert(box);
  auto big = add_rect(*box, 0, 0, 200, 200);
  Touchable log;
  log.listen(*big, "big", true);
  EXPECT_TRUE(stage->dispatch(touch(55, 55)));
  EXPECT_FALSE(stage->dispatch(touch(90, 55)));
}

// Objects that take no touch are passed by unless a taker above them uses their hit: a group
// and the stage that listen are hit through a plain leaf deep below, and every change to that
// leaf (moved, hidden, removed) or to a taker (its listener gone or new) shows at the next touch.
TEST(StageTouch, PlainObjectsHitForTheTakersAboveThem) {
  auto stage = std::make_shared<Stage>();
  auto outer = std::make_shared<Group>();
  stage->insert(outer);
  auto inner = std::make_shared<Group>();
  inner->x = 100;
  outer->insert(inner);
  auto leaf = add_rect(*inner, 0, 0, 20, 20);
  auto other = add_rect(*stage, 300, 300, 20, 20);  // a plain object elsewhere
  Touchable log;
  const auto outer_id = log.listen(*outer, "outer", false);
  const auto stage_id = log.listen(*stage, "stage", false);
  std::uint64_t leaf_id = 0;
  auto later = std::make_shared<Group>();  // a group the listening leaf moves into
  later->x = 100;
  struct Case {
    const char* what;
    std::function<void()> change;
    double x, y;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {"on the leaf", [] {}, 105, 5, {"outer:began", "stage:began"}},
      {"beside it", [] {}, 125, 5, {}},
      {"on the other", [] {}, 300, 300, {"stage:began"}},
      {"the leaf moved there", [&] { leaf->x = 20; }, 125, 5, {"outer:began", "stage:began"}},
      {"the leaf hidden", [&] { leaf->is_visible = false; }, 125, 5, {}},
      {"shown again", [&] { leaf->is_visible = true; }, 125, 5, {"outer:began", "stage:began"}},
      {"the group untouchable", [&] { outer->remove_touch_listener(outer_id); }, 125, 5, {"stage:began"}},
      {"only the leaf listens",
       [&] {
         stage->remove_touch_listener(stage_id);
         leaf_id = log.listen(*leaf, "leaf", false);
       },
       125, 5, {"leaf:began"}},
      {"the leaf removed", [&] { inner->remove(leaf.get()); }, 125, 5, {}},
      // Where a listener is known to be follows it as it and its groups move about.
      {"the leaf in a group of its own",
       [&] {
         later->insert(leaf);
         stage->insert(later);
       },
       125, 5, {"leaf:began"}},
      {"that group put below another", [&] { inner->insert(later); }, 225, 5, {"leaf:began"}},
      {"taken out with everything in it", [&] { outer->remove_all(); }, 225, 5, {}},
      {"back again", [&] { outer->insert(inner); }, 225, 5, {"leaf:began"}},
      {"its listener gone", [&] { leaf->remove_touch_listener(leaf_id); }, 225, 5, {}},
      {"a new one on the way down", [&] { log.listen(*inner, "inner", false); }, 225, 5, {"inner:began"}},
  };
  for (const auto& c : cases) {
    c.change();
    log.seen.clear();
    EXPECT_FALSE(stage->dispatch(touch(c.x, c.y)));
    EXPECT_EQ(log.seen, c.seen) << c.what;
  }
}

// The walk passes by what lies behind the last listener, and only that: takers at the back are
// still reached past plain objects in front, and a taker's own hit still finds a plain child.
TEST(StageTouch, TakersAtTheBackAreReachedPastPlainObjects) {
  auto stage = std::make_shared<Stage>();
  Touchable log;
  auto back = add_rect(*stage, 0, 0, 40, 40);
  log.listen(*back, "back", false);
  for (int i = 0; i < 3; ++i) add_rect(*stage, 300 + 50 * i, 300, 20, 20);
  auto layer = std::make_shared<Group>();
  stage->insert(layer);
  auto plain_back = add_rect(*layer, 500, 0, 20, 20);
  auto taker = add_rect(*layer, 200, 0, 20, 20);
  log.listen(*taker, "taker", false);
  for (int i = 0; i < 3; ++i) add_rect(*layer, 600 + 50 * i, 0, 20, 20);
  log.listen(*layer, "layer", false);
  struct Case {
    const char* what;
    double x, y;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {"the stage's back listener", 5, 5, {"back:began"}},
      {"a plain object in front of it", 300, 300, {}},
      {"the layer's listener", 205, 5, {"taker:began", "layer:began"}},
      {"the layer's plain back child", 505, 5, {"layer:began"}},
      {"the layer's plain front child", 705, 5, {"layer:began"}},
      {"nothing", 900, 900, {}},
  };
  for (const auto& c : cases) {
    log.seen.clear();
    EXPECT_FALSE(stage->dispatch(touch(c.x, c.y)));
    EXPECT_EQ(log.seen, c.seen) << c.what;
  }
  // A listener added behind the plain objects is found at once.
  auto later = std::make_shared<Rect>(20, 20);
  later->x = 800;
  stage->insert(0, later);
  log.listen(*later, "later", false);
  log.seen.clear();
  stage->dispatch(touch(805, 5));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"later:began"}));
}

TEST(StageTouch, RuntimeDeliversThroughTheStage) {
  engine::Runtime rt(RuntimeOptions{std::make_unique<engine::ManualClock>(), nullptr});
  auto stage = std::make_shared<Stage>();
  stage->attach(rt);
  auto r = add_rect(*stage, 10, 10, 10, 10);
  Touchable log;
  log.listen(*r, "r", true);
  rt.input().push_touch(0, TouchPhase::began, 10, 10);
  rt.frame();
  EXPECT_EQ(log.seen, (std::vector<std::string>{"r:began"}));
  stage->detach();
}

TEST(Coordinates, ThroughTurnedAndScaledGroups) {
  auto stage = std::make_shared<Stage>();
  auto outer = std::make_shared<Group>();
  outer->x = 100;
  outer->y = 50;
  outer->rotation = 90;
  stage->insert(outer);
  auto inner = std::make_shared<Group>();
  inner->x = 10;
  inner->x_scale = 2;
  inner->y_scale = 3;
  outer->insert(inner);
  auto r = add_rect(*inner, 5, 0, 4, 4);
  double cx, cy;
  r->local_to_content(1, 1, cx, cy);
  // Local (1, 1) -> inner (6, 1) -> scaled (12, 3) -> outer (22, 3) -> turned 90 (-3, 22) -> (97, 72).
  EXPECT_NEAR(cx, 97, 1e-9);
  EXPECT_NEAR(cy, 72, 1e-9);
  double lx, ly;
  r->content_to_local(cx, cy, lx, ly);
  EXPECT_NEAR(lx, 1, 1e-9);
  EXPECT_NEAR(ly, 1, 1e-9);
  auto b = r->content_bounds();
  EXPECT_NEAR(b.x_max - b.x_min, 12, 1e-9);  // 4 high, scaled 3, now across
  EXPECT_NEAR(b.y_max - b.y_min, 8, 1e-9);
}

TEST(Coordinates, AnchorChildrenCentresTheirBounds) {
  Group g;
  g.anchor_children = true;
  auto r = add_rect(g, 100, 100, 20, 10);
  r->anchor_x = r->anchor_y = 0;  // spans 100..120, 100..110
  auto b = r->content_bounds();
  EXPECT_NEAR(b.x_min, -10, 1e-9);
  EXPECT_NEAR(b.y_min, -5, 1e-9);
  g.anchor_x = 0;
  EXPECT_NEAR(r->content_bounds().x_min, 0, 1e-9);
}

TEST(Properties, ByNameIncludingMaskPathAndEffect) {
  Rect r(10, 10);
  double v = 0;
  EXPECT_FALSE(r.set_number("maskX", 3));  // no mask yet
  r.set_mask("m.png");
  EXPECT_TRUE(r.set_number("maskX", 3));
  EXPECT_EQ(r.mask->x, 3);
  EXPECT_TRUE(r.set_number("path.y3", -4));
  EXPECT_EQ(r.path.y3, -4);
  EXPECT_FALSE(r.set_number("path.z9", 1));
  EXPECT_FALSE(r.set_number("effect.intensity", 1));
  r.set_effect("filter.sepia");
  EXPECT_TRUE(r.get_number("effect.intensity", v));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(r.set_number("effect.intensity", 0.5));
  EXPECT_TRUE(r.get_number("effect.intensity", v));
  EXPECT_EQ(v, 0.5);
  r.image_fill = ImageFill{"t.png", true};
  EXPECT_TRUE(r.set_number("fill.x", 0.5));
  EXPECT_EQ(r.image_fill->x, 0.5);
  // Bad values are ignored.
  r.blend = BlendMode::add;
  EXPECT_FALSE(r.set_blend("lighten"));
  EXPECT_EQ(r.blend, BlendMode::add);
  EXPECT_TRUE(r.set_blend("erase"));
  EXPECT_EQ(r.blend, BlendMode::erase);
  r.set_width(-3);
  EXPECT_EQ(r.width(), 10);
  EXPECT_EQ(Image("a.png", -4, 5).width(), 0);
}

TEST(Sprites, SequencesEventsAndLoops) {
  auto sheet = ImageSheet::make("s.png", Json{{"width", 10}, {"height", 10}, {"numFrames", 6}, {"sheetContentWidth", 30},
                                              {"sheetContentHeight", 20}});
  ASSERT_EQ(sheet->frame_count(), 6);
  EXPECT_EQ(sheet->frames[4].x, 10);  // second row
  EXPECT_EQ(sheet->frames[4].y, 10);
  Json seqs = Json::array({{{"name", "walk"}, {"start", 1}, {"count", 3}, {"time", 300}, {"loopCount", 2}},
                           {{"name", "hop"}, {"frames", {6, 4}}, {"time", 200}, {"loopDirection", "bounce"}}});
  Sprite sp(sheet, seqs);
  std::vector<std::string> ev;
  sp.add_sprite_listener([&](const SpriteEvent& e) { ev.push_back(std::string(to_string(e.phase)) + std::to_string(e.frame)); });
  EXPECT_EQ(sp.sequence_name(), "walk");
  sp.play();
  double t = 0;
  sp.advance(t);
  for (int i = 0; i < 7; ++i) sp.advance(t += 100);
  EXPECT_EQ(ev, (std::vector<std::string>{"began1", "next2", "next3", "loop1", "next2", "next3", "ended3"}));
  EXPECT_FALSE(sp.is_playing());
  EXPECT_EQ(sp.frame(), 3);
  // Time scale doubles the speed; a paused sprite stands still.
  ASSERT_TRUE(sp.set_sequence("hop"));
  ev.clear();
  sp.time_scale = 2;
  sp.play();
  sp.advance(t);
  sp.advance(t += 50);
  EXPECT_EQ(sp.sheet_frame(), 4);
  sp.pause();
  sp.advance(t += 500);
  EXPECT_EQ(sp.sheet_frame(), 4);
  sp.play();
  sp.advance(t += 1);
  sp.advance(t += 50);
  EXPECT_EQ(sp.sheet_frame(), 6);  // bounced back, then a loop
  EXPECT_FALSE(sp.set_sequence("run"));
  SpriteSequence bad;
  EXPECT_FALSE(SpriteSequence::from_json(Json{{"name", "x"}, {"start", "one"}}, bad));
  sp.set_frame(2);
  EXPECT_EQ(sp.sheet_frame(), 4);
  EXPECT_FALSE(sp.is_playing());
}

TEST(Sprites, StageAdvancesThem) {
  auto stage = std::make_shared<Stage>();
  auto sp = std::make_shared<Sprite>(ImageSheet::grid("s.png", 10, 10, 4), Json{{"name", "a"}, {"start", 1}, {"count", 4}, {"time", 400}});
  stage->insert(sp);
  sp->play();
  stage->advance_all(0);
  stage->advance_all(250);
  EXPECT_EQ(sp->frame(), 3);
}

// The stage walks only into groups that hold a sprite somewhere below; the count follows
// every way a sprite enters or leaves a subtree.
TEST(Sprites, StageFindsThemDeepAfterMovesAndRemovals) {
  auto stage = std::make_shared<Stage>();
  auto outer = std::make_shared<Group>(), inner = std::make_shared<Group>(), other = std::make_shared<Group>();
  auto shot = std::make_shared<Snapshot>(20, 20);
  stage->insert(outer);
  outer->insert(inner);
  stage->insert(other);
  stage->insert(shot);
  auto make = [] {
    auto s = std::make_shared<Sprite>(ImageSheet::grid("s.png", 10, 10, 4), Json{{"name", "a"}, {"start", 1}, {"count", 4}, {"time", 400}});
    s->play();
    return s;
  };
  auto a = make(), b = make(), c = make();
  inner->insert(a);
  inner->insert(b);
  shot->group->insert(c);  // a snapshot's own group is stepped through the snapshot
  EXPECT_EQ(outer->advancing(), 2u);
  other->insert(b);  // moved: counted once, in its new place
  EXPECT_EQ(inner->advancing(), 1u);
  EXPECT_EQ(other->advancing(), 1u);
  double t = 0;
  stage->advance_all(t);
  stage->advance_all(t += 250);
  EXPECT_EQ(a->frame(), 3);
  EXPECT_EQ(b->frame(), 3);
  EXPECT_EQ(c->frame(), 3);
  // Gone from the tree: no longer stepped, and the groups above forget them.
  inner->remove_if([&](const Node& n) { return &n == a.get(); });
  other->remove_all();
  EXPECT_EQ(outer->advancing(), 0u);
  EXPECT_EQ(other->advancing(), 0u);
  stage->advance_all(t += 100);
  EXPECT_EQ(a->frame(), 3);
  EXPECT_EQ(b->frame(), 3);
  EXPECT_EQ(c->frame(), 4);
  // A whole group carried in brings its count along.
  other->insert(a);
  inner->insert(other);
  EXPECT_EQ(outer->advancing(), 1u);
  stage->advance_all(t += 100);
  EXPECT_NE(a->frame(), 3);
}

}  // namespace
}  // namespace engine::display
