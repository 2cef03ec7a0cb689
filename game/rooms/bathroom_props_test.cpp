// The bathroom's props on their own: the toilet's flush, lid, smell and brush; the shower
// head and puddle; the shampoo bottles; the sponge; the laundry bundle's lift.
#include "game/rooms/home_bathroom_props.hpp"

#include "engine/audio/audio.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/sound/sounds.hpp"

namespace game::rooms::testing {
namespace {

using engine::TouchPhase;
using engine::display::NodePtr;

// The same point fills both coordinate pairs, so a moved event built here says nothing about where
// the press began; a prop under test has to remember its own grab offset.
engine::TouchEvent touch(TouchPhase phase, double x, double y) { return {0, phase, x, y, x, y, 0}; }

class BathroomProps : public RoomsTest {
 protected:
  // The test must keep the returned pointer to its end, because the props are handed the raw
  // g.get().
  engine::display::GroupPtr stage_group() {
    return std::make_shared<engine::display::Group>();
  }
};

// A flush lasts 300 ms of delay plus a 1000 ms fade. The clock is read at 600, 1250 and 1350 ms,
// so the callback is pinned between the last two.
TEST_F(BathroomProps, AFlushEndsOnce1300MsAfterThePressAndTakesNoPressMeanwhile) {
  int flushed = 0, pressed = 0;
  inv::ToiletCallbacks cb;
  cb.callback = [&] { ++pressed; };
  cb.flushed_callback = [&] { ++flushed; };
  auto t = inv::new_bathroom_toilet(Json{{"id", 1}}, nullptr, cb);
  EXPECT_TRUE(t->touch(touch(TouchPhase::began, 0, 0)));
  EXPECT_EQ(pressed, 1);
  h->advance(600);
  // The refused press returns before the press callback, which is why pressed is still 1 at the
  // end.
  EXPECT_FALSE(t->touch(touch(TouchPhase::began, 0, 0)));  // not taken while it flushes
  h->advance(650);
  EXPECT_EQ(flushed, 0);
  h->advance(100);
  EXPECT_EQ(flushed, 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(t->is_flushing);
}

// The smell state is empty until the first call, so even smell(false) gets past the early return
// and creates the emitter, leaving it stopped.
TEST_F(BathroomProps, TheFirstSmellOffMakesTheEmitterStoppedAndOnStartsIt) {
  auto t = inv::new_bathroom_toilet(Json{{"id", 1}}, nullptr, {});
  auto& kit = lib_particles::particles();
  t->smell(false);
  ASSERT_TRUE(kit.has_emitter("BTH_E_SMELL"));
  EXPECT_FALSE(kit.is_running("BTH_E_SMELL"));
  t->smell(true);
  EXPECT_TRUE(kit.is_running("BTH_E_SMELL"));
  // The emitter lives in the particle kit under its name, not in the toilet, so destroying the
  // toilet has to take it out explicitly.
  t->destroy();
  EXPECT_FALSE(kit.has_emitter("BTH_E_SMELL"));
}

// Row 3 has no cover and no lights_closed, so this exercises the null checks in open and flush.
TEST_F(BathroomProps, VariantsWithoutTheOptionalImagesOpenAndCloseAndABadIdShowsVariantOne) {
  auto t = inv::new_bathroom_toilet(Json{{"id", 3}}, nullptr, {});
  EXPECT_FALSE(t->item("cover"));
  EXPECT_FALSE(t->item("lights_closed"));
  t->open(true);
  t->flush(nullptr);
  EXPECT_TRUE(t->is_opened);
  EXPECT_FALSE(t->item("cover_closed")->is_visible);
  // Each value fails a different way: -2 and 0 are below 1, 1.5 is not whole and "x" is not a
  // number.
  for (const Json& bad : {Json(-2), Json(1.5), Json("x"), Json(0)}) {
    auto b = inv::new_bathroom_toilet(Json{{"id", bad}}, nullptr, {});
    EXPECT_EQ(b->id, 1) << bad.dump();
    EXPECT_TRUE(b->item("cover")) << bad.dump();
  }
}

// The brush goes into the bowl only through its opening while the lid is open; lifting it
// out stops the scrubbing channel 31 and leaves the pet's voice on channel 32.
TEST_F(BathroomProps, TheBrushScrubsOnlyInAnOpenBowlAndLiftingItOutStopsChannel31Alone) {
  // The channel checks further down depend on the sounds being loaded, so the test stops here if
  // they are not.
  ASSERT_TRUE(sounds::load());
  auto t = inv::new_bathroom_toilet(Json{{"id", 1}}, nullptr, {});
  auto brush = t->item("brush");
  const double bh = t->item("toilet")->height();
  // Pressing exactly on the brush makes the grab offset zero, so the later points are brush
  // positions. The first move lifts it 2 above the rim at -bh; the second comes down through the
  // rim, which is the crossing that inserts it.
  auto drag_in = [&] {
    t->brush_touch(touch(TouchPhase::began, brush->x, brush->y));
    t->brush_touch(touch(TouchPhase::moved, 0, -bh - 2));
    t->brush_touch(touch(TouchPhase::moved, 0, -bh + 10));
  };
  drag_in();
  EXPECT_FALSE(t->brush_inserted);  // the lid is closed
  t->brush_touch(touch(TouchPhase::ended, 0, -bh + 10));
  // A brush outside the bowl needs 250 ms of flight and 50 ms of drop, so 600 ms covers its way
  // home.
  h->advance(600);
  EXPECT_FALSE(t->is_parking);
  t->open(true, true);
  drag_in();
  ASSERT_TRUE(t->brush_inserted);
  // The move that inserts the brush plays nothing; this next one starts the scrubbing that the
  // channel check below looks for.
  t->brush_touch(touch(TouchPhase::moved, 0, -bh + 100));
  EXPECT_DOUBLE_EQ(brush->y, -bh + 40);  // held inside the bowl
  auto* audio = sounds::audio();
  ASSERT_TRUE(audio);
  EXPECT_TRUE(audio->is_active(31));
  sounds::play_sound("wc_pee_1", std::nullopt, -1, 32);
  ASSERT_TRUE(audio->is_active(32));
  // Going up from -bh + 40 to -bh + 10 passes the exit height of -bh + 15.
  t->brush_touch(touch(TouchPhase::moved, 0, -bh + 10));
  EXPECT_FALSE(t->brush_inserted);
  EXPECT_FALSE(audio->is_active(31));
  EXPECT_TRUE(audio->is_active(32));
  // Let go inside the bowl: it rises, flies and drops back, and only then takes a touch.
  t->brush_touch(touch(TouchPhase::moved, 0, -bh + 30));
  // The brush went back in on the previous move, since -bh + 10 counts as near the rim and -bh +
  // 30 is lower. This move keeps it inside, so the release starts from within the bowl.
  t->brush_touch(touch(TouchPhase::moved, 0, -bh + 35));
  t->brush_touch(touch(TouchPhase::ended, 0, -bh + 35));
  // From inside, parking takes 100 ms up, 250 ms across and 50 ms down, 400 in all: 340 falls in
  // the flight and 460 after the drop.
  h->advance(340);
  EXPECT_TRUE(t->is_parking);
  EXPECT_FALSE(t->brush_touch(touch(TouchPhase::began, 0, 0)));
  h->advance(120);
  EXPECT_FALSE(t->is_parking);
  EXPECT_DOUBLE_EQ(brush->x, t->x0);
  EXPECT_DOUBLE_EQ(brush->y, t->y0);
}

TEST_F(BathroomProps, NoBrushWhileThePetSits) {
  auto t = inv::new_bathroom_toilet(Json{{"id", 1}}, nullptr, {});
  auto seated = std::make_shared<engine::display::Group>();
  // Setting char_ref is what makes the toilet count as occupied; the press is then refused even at
  // the brush's resting place.
  t->char_ref = seated;
  EXPECT_FALSE(t->brush_touch(touch(TouchPhase::began, t->x0, t->y0)));
}

TEST_F(BathroomProps, TheShowerHeadStaysInItsBoxAndAQuickLetGoLeavesThePuddleTiny) {
  auto g = stage_group();
  auto b = inv::new_bathroom_bath(Json{{"id", 1}, {"x", 200}, {"y", 280}}, g.get(), {});
  double cx = 0, cy = 0;
  // Touches carry stage coordinates while the shower head's x and y are local to its parent, so
  // the grab point is converted first.
  b->shower->parent()->local_to_content(b->shower->x, b->shower->y, cx, cy);
  b->touch(touch(TouchPhase::began, cx, cy));
  // Dragging 500 too far both ways reveals the whole box: x from -32 to 20 and y from -25 to 30.
  b->touch(touch(TouchPhase::moved, cx + 500, cy - 500));
  EXPECT_DOUBLE_EQ(b->shower->x, 20);
  EXPECT_DOUBLE_EQ(b->shower->y, -25);
  b->touch(touch(TouchPhase::moved, cx - 500, cy + 500));
  EXPECT_DOUBLE_EQ(b->shower->x, -32);
  EXPECT_DOUBLE_EQ(b->shower->y, 30);
  h->advance(200);  // inside the puddle's 300 ms start
  b->touch(touch(TouchPhase::ended, cx, cy));
  EXPECT_FALSE(b->active);
  h->advance(100);
  EXPECT_NEAR(b->puddle->x_scale, 0.01, 1e-9);
  h->advance(200);
  EXPECT_FALSE(b->puddle->is_visible);
  EXPECT_TRUE(b->puddle->effect.name.empty());
  // From full it waits 300 ms, then dries over 5000 ms.
  b->activate(true);
  h->advance(5400);
  EXPECT_NEAR(b->puddle->x_scale, 1, 1e-9);
  b->activate(false);
  // 250 ms is still inside the 300 ms wait, so the scale has not moved; the next step reaches 5450
  // ms, past the 5300 ms of wait and drying.
  h->advance(250);
  EXPECT_NEAR(b->puddle->x_scale, 1, 1e-9);
  h->advance(5200);
  EXPECT_FALSE(b->puddle->is_visible);
}

TEST_F(BathroomProps, AWobblingBottleTakesNoTapAndADisabledShelfNone) {
  std::vector<std::string> colours;
  auto s = inv::new_bathroom_shelf(Json{{"id", 2}}, nullptr, [&](const engine::TouchEvent&, const NodePtr& b) {
    colours.push_back(b->props.value("color", ""));
  });
  auto green = s->items.at("item_1"), pink = s->items.at("item_3");
  s->shampoo_touch(touch(TouchPhase::began, 0, 0), green);
  // At 200 ms green still wobbles and its second tap is dropped, while pink answers: the block is
  // per bottle.
  h->advance(200);
  s->shampoo_touch(touch(TouchPhase::began, 0, 0), green);
  s->shampoo_touch(touch(TouchPhase::began, 0, 0), pink);
  EXPECT_EQ(colours, (std::vector<std::string>{"green", "pink"}));
  // Lets the wobble finish, so that the next refused tap can be put down to the disabled shelf
  // alone.
  h->advance(400);
  s->enable(false);
  s->shampoo_touch(touch(TouchPhase::began, 0, 0), green);
  EXPECT_EQ(colours.size(), 2u);
  s->enable(true);
  s->shampoo_touch(touch(TouchPhase::began, 0, 0), green);
  EXPECT_EQ(colours.size(), 3u);
  EXPECT_EQ(s->id, 2);
  EXPECT_TRUE(s->items.count("shelf_3"));
}

TEST_F(BathroomProps, TheSpongeGrowsWhileHeldNeverRisesAboveItsLimitAndFliesHome) {
  auto g = stage_group();
  auto nosing = record("nosing");
  auto s = inv::new_bathroom_sponge(Json{{"x", 100}, {"y", 200}, {"limit_top", 150}}, g.get());
  EXPECT_DOUBLE_EQ(s->image->x_scale, 0.75);
  s->touch(touch(TouchPhase::began, 110, 190));
  EXPECT_EQ(nosing->size(), 1u);
  EXPECT_DOUBLE_EQ(s->y, 190);  // jumps to the finger vertically
  h->advance(200);
  EXPECT_DOUBLE_EQ(s->image->x_scale, 1);
  s->touch(touch(TouchPhase::moved, 130, 100));
  // The press at 110 took hold 10 to the right of the sponge, so a finger at 130 gives 120.
  EXPECT_DOUBLE_EQ(s->x, 120);
  // The finger's 100 lies above limit_top 150, and the sponge keeps its last height of 190 instead
  // of sliding up to 150.
  EXPECT_DOUBLE_EQ(s->y, 190);
  s->touch(touch(TouchPhase::ended, 130, 100));
  s->park();
  h->advance(300);
  EXPECT_DOUBLE_EQ(s->x, 100);
  EXPECT_DOUBLE_EQ(s->y, 200);
  EXPECT_DOUBLE_EQ(s->image->x_scale, 0.75);
}

TEST_F(BathroomProps, ABundleLiftedUnder20StaysBehindTheFrontAndAboveLeavesTheBasket) {
  auto g = stage_group();
  auto basket = inv::new_laundry_basket(Json{{"x", 200}, {"y", 300}}, g.get(), nullptr);
  auto b = basket->bundle();
  ASSERT_TRUE(b);
  // The basket stands at y 300 and the bundle rests at -40 inside it, so 260 presses right on it.
  basket->touch(touch(TouchPhase::began, 200, 260));
  basket->touch(touch(TouchPhase::moved, 240, 245));  // 15 up
  EXPECT_DOUBLE_EQ(b->x, 0);
  EXPECT_EQ(b->parent(), basket->layers["back"].get());
  // 25 up passes the threshold of 20, after which the bundle changes layer and catches up sideways
  // to 240 - 200 = 40.
  basket->touch(touch(TouchPhase::moved, 240, 235));
  basket->touch(touch(TouchPhase::moved, 240, 230));
  EXPECT_EQ(b->parent(), basket->layers["front"].get());
  h->advance(150);
  EXPECT_NEAR(b->x, 40, 1e-6);
  basket->touch(touch(TouchPhase::ended, 240, 230));
  basket->park();
  h->advance(400);
  EXPECT_EQ(b->parent(), basket->layers["back"].get());
  EXPECT_DOUBLE_EQ(b->y, -40);
}

// The rows the bathroom reads name only what exists: a shelf variant for every bath, a lamp
// row for every washer; every bathroom list starts at variant 1 and counts up.
TEST_F(BathroomProps, TheBathroomRowsNameOnlyWhatExists) {
  const Json& shelves = inv::def_list("bathroom_shelf");
  const Json& timers = inv::def_list("timers");
  for (const char* list : {"bathroom_toilet", "bathroom_bath", "bathroom_shelf", "bathroom_sink", "bathroom_mirror",
                           "bathroom_med_cabinet", "bathroom_washer", "bathroom_table", "bathroom_wall", "bathroom_floor"}) {
    const Json& rows = inv::def_list(list);
    ASSERT_TRUE(rows.is_array() && !rows.empty()) << list;
    // A row without sort_index reads as 0 and fails too, since the first row must hold 1.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].value("sort_index", 0), int(i + 1)) << list;
  }
  for (const Json& bath : inv::def_list("bathroom_bath")) {
    // A bath that names no shelf counts as naming shelf 1, so that row has to exist as well.
    const Json id = bath.value("shelf_id", Json(1));
    ASSERT_TRUE(id.is_number_integer()) << bath.dump();
    EXPECT_TRUE(inv::variant_row(shelves, id.get<int>()).is_object()) << id;
  }
  for (const Json& washer : inv::def_list("bathroom_washer")) {
    const Json id = washer["controls"].value("timer_id", Json(1));
    ASSERT_TRUE(id.is_number_integer()) << washer.dump();
    EXPECT_TRUE(inv::variant_row(timers, id.get<int>()).is_object()) << id;
  }
  // Adding or removing a sink row means changing this count.
  EXPECT_EQ(inv::def_list("bathroom_sink").size(), 10u);
}

}  // namespace
}  // namespace game::rooms::testing
