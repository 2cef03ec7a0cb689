// The bathroom as a player meets it: the first visit, the lamp and its two switches, the
// toilet's taps, carrying the pet over the shower and the toilet, the medicine cabinet, and
// the laundry from the basket through the washer.
#include "game/rooms/home_bathroom.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/testing/harness.hpp"
#include "engine/testing/inspect.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/rooms/kitchen_table.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/small_props.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace fs = std::filesystem;
namespace inv = game::home_lib_inventory;
namespace stats = game::lib_stats;
using engine::TouchPhase;
using game::Json;

class Bathroom : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start(std::string("bathroom-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                "home_kitchen");
    h = game_.harness.get();
    app = game_.app.get();
    // Past the tutorial: the pet lives in the rooms.
    stats::set_game_data("tutorial_mode", false, true);
    stats::state().tutorial_mode = false;
  }
  void TearDown() override { game_.stop(); }
  // Goes to a freshly built bathroom.
  game::rooms::HomeBathroom& enter() {
    if (app->composer().current_name() == "home_bathroom") {
      app->composer().goto_scene("home_kitchen");
      h->advance(1000);
    }
    EXPECT_TRUE(app->composer().goto_scene("home_bathroom"));
    h->advance(1000);
    // A popup that fell due (the daily gift) would take the room's touches.
    if (auto hud = game::home_lib_interface::main_interface()) hud->destroy_popup();
    auto* scene = dynamic_cast<game::rooms::HomeBathroom*>(app->composer().get_scene("home_bathroom"));
    EXPECT_TRUE(scene);
    return *scene;
  }
  std::shared_ptr<std::vector<Json>> record(const std::string& name) {
    auto out = std::make_shared<std::vector<Json>>();
    h->rt().bus().add(name, [out](Json& e) { out->push_back(e); });
    return out;
  }
  static int actions(const std::vector<Json>& events, const std::string& action) {
    int n = 0;
    for (const auto& e : events) n += e.value("action", "") == action || e.value("task", "") == action;
    return n;
  }
  static double number(const char* key) {
    const Json* v = stats::get_game_data(key);
    return v && v->is_number() ? v->get<double>() : -1;
  }
  double now() const { return std::floor(h->device_clock().seconds()); }
  static engine::TouchEvent ev(TouchPhase p, double x, double y, double x0, double y0) { return {0, p, x, y, x0, y0, 0}; }

  game::testing::LaunchedGame game_;
  engine::testing::Harness* h = nullptr;
  game::App* app = nullptr;
};

TEST_F(Bathroom, TheFirstVisitLightsTheLampClosesTheToiletAndStartsTheLaundryClock) {
  auto& b = enter();
  EXPECT_EQ(number("bathroom_lamp_on"), 1);
  EXPECT_FALSE(b.darkness->is_visible);
  EXPECT_TRUE(b.switch_left->switched_on.value_or(false));
  EXPECT_TRUE(b.switch_right->switched_on.value_or(false));
  EXPECT_FALSE(b.toilet->is_opened);
  EXPECT_FALSE(b.toilet->is_smelling.value_or(false));
  EXPECT_NEAR(number("laundry_time"), now(), 2);
  EXPECT_FALSE(b.laundry);
  Json d = h->dump();
  for (const char* name : {"toilet", "sink", "mirror", "washer", "bath", "shampoo_shelf", "toothbrush", "brush", "med_cabinet",
                           "door_left", "door_right", "switch_left", "switch_right", "bin", "darkness", "character"})
    EXPECT_TRUE(engine::testing::Inspector::first_in_tree(d["tree"], name)) << name;
}

// Either switch flips the one lamp; each switch keeps its own look.
TEST_F(Bathroom, TheSwitchesToggleTheOneLamp) {
  auto& b = enter();
  struct Case {
    std::vector<std::string> taps;
    bool lamp, left, right;
  };
  const Case cases[] = {{{"switch_left"}, false, false, true},
                        {{"switch_left", "switch_left"}, true, true, true},
                        {{"switch_left", "switch_right"}, true, false, false}};
  for (const auto& c : cases) {
    auto& s = enter();
    for (const auto& tap : c.taps) (tap == "switch_left" ? s.switch_left : s.switch_right)->touch(ev(TouchPhase::began, 0, 0, 0, 0));
    EXPECT_EQ(number("bathroom_lamp_on"), c.lamp ? 1 : 0) << c.taps.size();
    EXPECT_EQ(s.darkness->is_visible, !c.lamp);
    EXPECT_EQ(s.switch_left->switched_on.value_or(true), c.left);
    EXPECT_EQ(s.switch_right->switched_on.value_or(true), c.right);
    // Undo for the next case: both looks on, lamp on.
    stats::set_game_data("bathroom_switch_l", 1);
    stats::set_game_data("bathroom_switch_r", 1);
    stats::set_game_data("bathroom_lamp_on", 1);
  }
  (void)b;
}

TEST_F(Bathroom, ASwitchTapWithThePetInTheShowerCountsTheTaskWithoutALightAction) {
  auto& b = enter();
  auto st = record("stats_update");
  auto tasks = record("daily_challenge");
  ASSERT_TRUE(b.pet());
  b.pet()->current_state = "shower";
  b.switch_left->touch(ev(TouchPhase::began, 0, 0, 0, 0));
  EXPECT_EQ(actions(*st, "turn_light_off"), 0);
  EXPECT_EQ(number("bathroom_lamp_on"), 0);
  EXPECT_EQ(actions(*tasks, "bathroom_light"), 1);
}

TEST_F(Bathroom, LaundryIsDueTwelveHoursAfterTheLastCollection) {
  for (const auto& [age, due] : std::vector<std::pair<double, bool>>{{43199, false}, {43200, true}, {90000, true}}) {
    stats::set_game_data("laundry_time", now() - age);
    auto& b = enter();
    EXPECT_EQ(static_cast<bool>(b.laundry), due) << age;
  }
  // A time that is no number is set to now.
  stats::set_game_data("laundry_time", "soon");
  auto& b = enter();
  EXPECT_FALSE(b.laundry);
  EXPECT_NEAR(number("laundry_time"), now(), 2);
}

TEST_F(Bathroom, TheBundleDroppedBy29UnitsFromTheDoorLoadsTheWasherAnd30SendsItBack) {
  for (const auto& [dist, loads] : std::vector<std::pair<double, bool>>{{30, false}, {29, true}}) {
    stats::set_game_data("laundry_time", now() - 50000);
    stats::set_game_data("laundry", Json(), false);
    auto& b = enter();
    ASSERT_TRUE(b.laundry);
    auto st = record("stats_update");
    game::rooms::clear_played();
    double wx = 0, wy = 0, bx = 0, by = 0;
    b.washer->local_to_content(0, -45, wx, wy);
    auto bundle = b.laundry->bundle();
    bundle->parent()->local_to_content(bundle->x, bundle->y, bx, by);
    h->drag(bx, by, wx + dist, wy, 400);
    h->advance(600);
    EXPECT_EQ(b.washer->loaded, loads) << dist;
    EXPECT_EQ(b.washer->is_washing, loads) << dist;
    EXPECT_EQ(number("laundry"), loads ? 1 : -1) << dist;
    EXPECT_EQ(actions(*st, "load_laundry"), loads ? 1 : 0) << dist;
    if (!loads) {
      bool in_box = false;
      for (const auto& s : game::rooms::played()) in_box |= s == "laundry_in_box";
      EXPECT_TRUE(in_box);
    }
  }
}

TEST_F(Bathroom, TheWasherKeepsItsDoorShutWhileItWashesAndCollectsOnTheFirstOpeningAfter) {
  auto& b = enter();
  auto st = record("stats_update");
  auto tasks = record("daily_challenge");
  // Opening without laundry changes nothing.
  const Json before = *stats::get_game_data("laundry_time");
  ASSERT_TRUE(h->tap("door"));
  EXPECT_EQ(actions(*st, "collect_laundry_xp"), 0);
  EXPECT_EQ(*stats::get_game_data("laundry_time"), before);
  ASSERT_TRUE(h->tap("door"));
  b.washer->load(true);
  b.washer->wash(true);
  stats::set_game_data("laundry", 1);
  b.washer->wash(true);  // a second start changes nothing
  h->advance(3000);
  b.washer->open(true);
  EXPECT_FALSE(b.washer->check_opened());
  h->advance(8100);
  EXPECT_FALSE(b.washer->is_washing);
  b.washer->open(true);
  ASSERT_TRUE(b.washer->check_opened());
  b.washer->cb.callback(nullptr, Json());
  EXPECT_EQ(actions(*st, "collect_laundry_xp"), 1);
  EXPECT_EQ(actions(*st, "collect_laundry"), 1);
  EXPECT_EQ(actions(*tasks, "wash_clothes"), 1);
  EXPECT_EQ(number("laundry"), -1);
  EXPECT_FALSE(b.washer->loaded);
}

TEST_F(Bathroom, EditModeStopsTheWashWithTheLaundryLeftToCollect) {
  auto& b = enter();
  b.washer->load(true);
  b.washer->wash(true);
  stats::set_game_data("laundry", 1);
  b.edit(true);
  EXPECT_FALSE(b.washer->is_washing);
  EXPECT_TRUE(b.washer->loaded);
  b.edit(false);
  b.washer->open(true);
  b.washer->cb.callback(nullptr, Json());
  EXPECT_EQ(number("laundry"), -1);
}

// The toilet's taps, by the pet's need and health.
TEST_F(Bathroom, TheToiletTapTable) {
  auto& b = enter();
  auto st = record("stats_update");
  // No need: the open lid closes with a silent refusal.
  b.toilet->open(true, true);
  stats::set_stats_data("wc", 10);
  ASSERT_TRUE(h->tap("toilet"));
  EXPECT_FALSE(b.toilet->is_opened);
  ASSERT_EQ(actions(*st, "deny_action"), 1);
  EXPECT_EQ(number("bathroom_toilet_opened"), 0);
  // Need: a tap opens the lid with "flush_toilet"; the next seats the pet.
  stats::set_stats_data("wc", 95);
  ASSERT_TRUE(h->tap("toilet"));
  EXPECT_TRUE(b.toilet->is_opened);
  EXPECT_EQ(actions(*st, "flush_toilet"), 1);
  EXPECT_EQ(number("bathroom_toilet_opened"), 1);
  ASSERT_TRUE(h->tap("toilet"));
  ASSERT_TRUE(b.pet());
  EXPECT_EQ(b.pet()->current_state, "toilet");
  EXPECT_EQ(b.toilet->seated(), b.pet());
  EXPECT_EQ(actions(*st, "use_toilet_poop") + actions(*st, "use_toilet_pee"), 1);
}

TEST_F(Bathroom, FlushingClearsTheSmellAndClosingTheLidClearsItSilently) {
  struct Case {
    bool smelling;
    bool by_flush;
    int effects;
  };
  for (const Case c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
    stats::set_game_data("bathroom_toilet_smell", c.smelling ? 1 : 0);
    stats::set_game_data("bathroom_toilet_opened", 1);
    stats::set_stats_data("wc", 10);
    auto& b = enter();
    auto st = record("stats_update");
    auto tasks = record("daily_challenge");
    if (c.by_flush) {
      ASSERT_TRUE(h->tap("flusher_off"));
      h->advance(1400);
      EXPECT_EQ(actions(*tasks, "toilet_flush"), 1);
    } else {
      ASSERT_TRUE(h->tap("toilet"));
    }
    EXPECT_FALSE(b.toilet->is_smelling.value_or(false));
    EXPECT_EQ(number("bathroom_toilet_smell"), c.smelling ? 0 : 0);
    EXPECT_EQ(actions(*st, "flush_toilet_effect"), c.effects);
  }
}

// Carrying: the zones the pet is over, announced once per change, with the bath's door.
TEST_F(Bathroom, CarryingThePetOverTheZones) {
  auto& b = enter();
  auto pet = b.pet();
  ASSERT_TRUE(pet);
  auto st = record("stats_update");
  auto carry_to = [&](double x, double y) {
    pet->current_state = "air";
    pet->isFocus = true;
    b.room->layers["table"]->insert(pet);
    pet->x = x;
    pet->y = y;
    b.character_touch(ev(TouchPhase::moved, x, y, x, y));
  };
  stats::set_stats_data("wc", 10);
  carry_to(390, 250);
  EXPECT_EQ(actions(*st, "hanging_drop_start"), 1);
  EXPECT_TRUE(b.bath->opened);
  carry_to(395, 250);
  EXPECT_EQ(actions(*st, "hanging_drop_start"), 1);
  carry_to(240, 250);
  EXPECT_EQ(actions(*st, "hanging_drop_end"), 1);
  h->advance(50);
  EXPECT_FALSE(b.bath->opened);
  // An urgent need leaves no shower zone; the closed toilet still announces its own.
  stats::set_stats_data("wc", 95);
  carry_to(390, 250);
  EXPECT_EQ(actions(*st, "hanging_drop_start"), 1);
  EXPECT_FALSE(b.bath->opened);
  carry_to(60, 250);
  EXPECT_EQ(actions(*st, "hanging_drop_start"), 2);
  // Let go over the closed toilet: the pet object drops it.
  EXPECT_FALSE(b.character_touch(ev(TouchPhase::ended, 60, 250, 60, 250)));
  // Open: it is seated.
  b.toilet->open(true, true);
  carry_to(60, 250);
  EXPECT_TRUE(b.character_touch(ev(TouchPhase::ended, 60, 250, 60, 250)));
  EXPECT_EQ(pet->current_state, "toilet");
}

TEST_F(Bathroom, EachWayOutOfTheShowerLeavesThePetFacingAsItShould) {
  auto& b = enter();
  auto pet = b.pet();
  ASSERT_TRUE(pet);
  stats::set_stats_data("wc", 10);
  // A floor tap: facing -1.
  pet->x_scale = 1;
  ASSERT_TRUE(b.put_in_shower(true));
  EXPECT_EQ(pet->current_state, "shower");
  EXPECT_DOUBLE_EQ(pet->y_scale, 0.8);
  h->tap(200, 250);  // above the floor line: nothing
  EXPECT_EQ(pet->current_state, "shower");
  h->tap(200, 300);
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_DOUBLE_EQ(pet->x_scale, -1);
  // The potion table: facing 1.
  ASSERT_TRUE(b.put_in_shower(true));
  b.room->set_char_for_eating(true);
  EXPECT_DOUBLE_EQ(pet->x_scale, 1);
}

TEST_F(Bathroom, TheMedicineCabinetSeatsThePetAndClosingItPutsItDown) {
  auto& b = enter();
  auto pet = b.pet();
  ASSERT_TRUE(pet);
  stats::set_stats_data("wc", 95);
  b.toilet->open(true, true);
  ASSERT_TRUE(b.put_on_toilet(true));
  ASSERT_TRUE(h->tap("med_cabinet"));
  EXPECT_EQ(pet->current_state, "table");
  EXPECT_TRUE(b.table->shown);
  EXPECT_TRUE(b.meds_button);
  // A wall tap closes the cabinet, hides the table and releases the pet.
  h->tap(240, 60);
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_FALSE(b.med_cabinet->check_opened());
  EXPECT_FALSE(b.meds_button);
  EXPECT_FALSE(b.meds_1_button);
}

// ---- grooming, foam, the mirror and a friend's bathroom ----

// A point of the content area that the pet answers as `on` (its spine or its mouth).
template <class On>
std::optional<std::pair<double, double>> point_on(const game::rooms::CharacterPtr& pet, On on) {
  const auto b = pet->content_bounds();
  for (double y = b.y_min; y <= b.y_max; y += 2)
    for (double x = b.x_min; x <= b.x_max; x += 2)
      if (on(x, y)) return std::pair{x, y};
  return std::nullopt;
}

// Puts the tool's handle so that its working point (handle - offset) lies on the content point.
void aim(const engine::display::NodePtr& handle, std::pair<double, double> at, double ox, double oy) {
  double lx = 0, ly = 0;
  handle->parent()->content_to_local(at.first, at.second, lx, ly);
  handle->x = lx + ox;
  handle->y = ly + oy;
}

TEST_F(Bathroom, TheFurBrushStartsOnceSoundsWithPausesAndEndsHalfASecondAfterTheLastStroke) {
  auto& b = enter();
  auto p = b.pet();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->current_state, "floor");
  auto st = record("stats_update");
  auto tasks = record("daily_challenge");
  auto& brush = *b.brush;
  brush.began_callback(brush.handle());
  const auto spine = point_on(p, [&](double x, double y) { return p->touch_on_spine(x, y); });
  ASSERT_TRUE(spine);
  aim(brush.handle(), *spine, 15, 25);
  game::rooms::clear_played();
  brush.moved_callback(brush.handle());
  brush.moved_callback(brush.handle());
  EXPECT_EQ(actions(*st, "brush_fur"), 1);
  EXPECT_EQ(actions(*st, "brush_fur_effect"), 1);  // then the sound pauses 300 to 600 ms
  // Strokes every 100 ms for 700 ms: one brushing, a sound after each pause.
  for (int i = 0; i < 7; ++i) {
    h->advance(100);
    brush.moved_callback(brush.handle());
  }
  EXPECT_EQ(actions(*st, "brush_fur"), 1);
  EXPECT_GE(actions(*st, "brush_fur_effect"), 2);
  EXPECT_LE(actions(*st, "brush_fur_effect"), 3);
  int sounds = 0;
  for (const auto& s : game::rooms::played()) sounds += s.rfind("brush_fur_", 0) == 0;
  EXPECT_EQ(sounds, actions(*st, "brush_fur_effect"));
  // Half a second after the last stroke on the fur the pet stands idle again.
  h->advance(450);
  EXPECT_EQ(actions(*st, "idle"), 0);
  h->advance(100);
  EXPECT_EQ(actions(*st, "idle"), 1);
  // Strokes off the pet count nothing.
  aim(brush.handle(), {p->content_bounds().x_max + 60, p->content_bounds().y_min - 60}, 15, 25);
  brush.moved_callback(brush.handle());
  EXPECT_EQ(actions(*st, "brush_fur"), 1);
  brush.ended_callback(brush.handle());
  int began = 0, ended = 0;
  for (const auto& t : *tasks)
    if (t.value("task", "") == "brush_event") (t.value("mode", "") == "began" ? began : ended)++;
  EXPECT_EQ(began, 1);
  EXPECT_EQ(ended, 0);  // the stroke had ended before the brush was let go
}

TEST_F(Bathroom, TeethBrushingSendsItsEffectAtMostEvery750MsAndARefusedBrushingNothing) {
  auto& b = enter();
  auto p = b.pet();
  ASSERT_TRUE(p);
  auto st = record("stats_update");
  auto tasks = record("daily_challenge");
  auto& brush = *b.toothbrush;
  brush.began_callback(brush.handle());
  EXPECT_EQ(actions(*st, "brush_teeth"), 1);
  const auto mouth = point_on(p, [&](double x, double y) { return p->touch_on_mouth(x, y); });
  ASSERT_TRUE(mouth);
  aim(brush.handle(), *mouth, 60, 10);
  for (int i = 0; i < 20; ++i) {
    brush.moved_callback(brush.handle());
    h->advance(100);
  }
  EXPECT_EQ(actions(*st, "brush_teeth_effect"), 2);  // at 750 and 1500 ms of 2 s
  EXPECT_EQ(actions(*tasks, "teeth_brush"), 1);
  brush.ended_callback(brush.handle());
  EXPECT_EQ(actions(*st, "brush_teeth_end"), 1);

  // A pet that has to go refuses: no effect, no end.
  h->advance(1000);
  stats::set_stats_data("wc", 95);
  st->clear();
  brush.began_callback(brush.handle());
  EXPECT_EQ(actions(*st, "brush_teeth"), 0);
  aim(brush.handle(), *mouth, 60, 10);
  for (int i = 0; i < 10; ++i) {
    brush.moved_callback(brush.handle());
    h->advance(100);
  }
  brush.ended_callback(brush.handle());
  EXPECT_EQ(actions(*st, "brush_teeth_effect"), 0);
  EXPECT_EQ(actions(*st, "brush_teeth_end"), 0);
}

TEST_F(Bathroom, TheMirrorCabinetSaysTouchMirrorOnOpeningAndOnClosing) {
  auto& b = enter();
  auto st = record("stats_update");
  b.mirror->open(true);
  EXPECT_TRUE(b.toothbrush->is_visible && b.brush->is_visible);
  b.mirror->open(false);
  EXPECT_FALSE(b.toothbrush->is_visible);
  EXPECT_EQ(actions(*st, "touch_mirror"), 2);
}

TEST_F(Bathroom, ALaterBottleRestartsTheFoamInItsColour) {
  auto& b = enter();
  auto tasks = record("daily_challenge");
  auto& kit = game::lib_particles::particles();
  std::vector<std::string> colours;
  for (const char* item : {"item_1", "item_3"}) {
    auto bottle = b.shelf->items.at(item);
    b.shelf->shampoo_touch(engine::TouchEvent{0, TouchPhase::began, 0, 0}, bottle);
    h->advance(400);  // past the wobble
    colours.push_back(tasks->empty() ? "" : tasks->back().value("subtask", ""));
  }
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_NE(colours[0], colours[1]);
  // The foam now running is the later bottle's: its particles carry its colour's images.
  h->advance(500);
  bool later = false;
  const std::string colour = colours[1].substr(std::string("foam_").size());
  for (const auto& lp : kit.live_particles())
    if (lp.image && lp.image->file.find(colour) != std::string::npos) later = true;
  EXPECT_TRUE(later) << colour;
}

TEST_F(Bathroom, AFriendsBathroomKeepsItsStateInTheFriendsData) {
  stats::set_game_data("bathroom_lamp_on", 1);
  stats::visit_friend(true);
  auto& b = enter();
  ASSERT_TRUE(b.friend_mode());
  b.toggle_lamp(false);
  EXPECT_EQ(number("bathroom_lamp_on"), 0);  // the friend's
  const Json* own = stats::get_game_data("bathroom_lamp_on", true);
  ASSERT_TRUE(own && own->is_number());
  EXPECT_EQ(own->get<double>(), 1);
  stats::visit_friend(false);
}

TEST_F(Bathroom, APetStrainingOnTheToiletShakesItOnceASecondAfterItSatDown) {
  auto& b = enter();
  auto shakes = record("wc_shake");
  auto st = record("stats_update");
  b.toilet->open(true, true);
  // Seats the pet until it sits to poop (a pee shakes nothing).
  auto seat_pooping = [&] {
    for (int tries = 0; tries < 40; ++tries) {
      b.reset_character();
      st->clear();
      if (!b.put_on_toilet(true)) return false;
      if (actions(*st, "use_toilet_poop")) return true;
    }
    return false;
  };
  ASSERT_TRUE(seat_pooping());
  h->advance(900);
  EXPECT_TRUE(shakes->empty());
  h->advance(200);
  EXPECT_EQ(shakes->size(), 1u);
  EXPECT_TRUE(b.toilet->is_shaking);
  // Taken off the toilet first: no shake.
  ASSERT_TRUE(seat_pooping());
  b.reset_character();
  h->advance(1200);
  EXPECT_EQ(shakes->size(), 1u);
}

}  // namespace
