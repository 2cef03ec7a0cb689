// The wound and virus rooms and the close-up frame they share: the tools' snaps, the infection,
// the cure with its plaster, the finish, the ways out, and the frame's cover, home button,
// ending and clean-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"
#include "engine/testing/harness.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/hospital_rooms_test_support.hpp"
#include "game/hospital/hospital_wound.hpp"
#include "game/state/home_lib_inventory.hpp"

namespace {

using game::Json;
using namespace game::hospital;
namespace ls = game::lib_stats;
using engine::TouchPhase;

class WoundRoomTest : public room_testing::RoomTest {
 protected:
  void SetUp() override { enter("hospital_wound_room", "wound"); }
  WoundRoom* wound_room() { return room<WoundRoom>(); }
  // The magnifier dragged onto the pet; the overlay is up once this returns.
  void open_game() {
    auto* r = wound_room();
    ASSERT_TRUE(r);
    double tx = 0, ty = 0;
    r->target(tx, ty);
    auto m = r->magnifier;
    m->touch(touch(TouchPhase::began, m->x, m->y));
    m->touch(touch(TouchPhase::moved, tx, ty));
    for (int i = 0; i < 120 && composer().overlay_name().empty(); ++i) game_.harness->frame();
    ASSERT_EQ(composer().overlay_name(), "hospital_wound");
  }
};

// Each treatment room's end clip plays on the pet to its end, and its callback, not the
// fallback timer, goes on: every variant (some chain two clips), asked for while the heal clip
// of the cure still plays, as the rooms do; then the room's own ending brings the dialog.
class EndClipTest : public room_testing::RoomTest {
 protected:
  void plays_to_its_end(const char* room, const char* disease, const char* pair_key) {
    enter(room, disease);
    auto* s = room_scene();
    ASSERT_TRUE(s && s->room);
    auto pet = s->room->pet();
    ASSERT_TRUE(pet);
    const PairParams& p = pair_params(pair_key);
    ASSERT_LT(p.end_id_min, p.end_id_max);
    engine::testing::LogCapture log;
    for (int id = p.end_id_min; id <= p.end_id_max; ++id) {
      SCOPED_TRACE(p.end_action + " " + std::to_string(id));
      game_.harness->rt().bus().post("stats_update", Json{{"action", "heal"}});
      advance(100);
      bool ended = false, bounded = false;
      Json anim = {{"anim_name", p.end_action}, {"id", id}, {"to_setup", true}};
      play_clip_bounded(*s->room, "end_clip", pet, Json{{"action", p.end_action}, {"animation", anim}}, [&](bool b) {
        ended = true;
        bounded = b;
      });
      advance(100);
      EXPECT_EQ(pet->current_clip().rfind(p.end_action + "_0", 0), 0u) << "playing: " << pet->current_clip();
      for (int t = 0; t < 200 && !ended; ++t) advance(50);
      EXPECT_TRUE(ended);
      EXPECT_FALSE(bounded);
    }
    s->room->cure();
    s->room->play_end_clip(250);
    for (int t = 0; t < 200 && popup() != "game_finished_dialog"; ++t) advance(50);
    EXPECT_EQ(popup(), "game_finished_dialog");
    EXPECT_FALSE(log.logged("gave no end in time"));
  }
};

TEST_F(EndClipTest, Wound) { plays_to_its_end("hospital_wound_room", "wound", "wound"); }
TEST_F(EndClipTest, Virus) { plays_to_its_end("hospital_virus_room", "virus", "virus"); }
TEST_F(EndClipTest, Stomach) { plays_to_its_end("hospital_stomach_room", "belly", "stomach"); }
TEST_F(EndClipTest, Fleas) { plays_to_its_end("hospital_fleas_room", "fleas", "fleas"); }
TEST_F(EndClipTest, Leg) { plays_to_its_end("hospital_leg_room", "leg", "leg"); }

TEST_F(WoundRoomTest, TheMagnifierSnapsOnTheMoveOnlyCloserThanFiftyAndOtherwiseGlidesHome) {
  auto* r = wound_room();
  ASSERT_TRUE(r);
  auto m = r->magnifier;
  const double hx = m->x, hy = m->y;
  double tx = 0, ty = 0;
  r->target(tx, ty);
  // Exactly 50 away does not snap; the tool glides home in 250 ms and can be taken again.
  for (int i = 0; i < 2; ++i) {
    m->touch(touch(TouchPhase::began, m->x, m->y));
    m->touch(touch(TouchPhase::moved, tx + 50, ty));
    EXPECT_FALSE(m->snapped);
    m->touch(touch(TouchPhase::ended, tx + 50, ty));
    advance(260);
    EXPECT_NEAR(m->x, hx, 1e-6);
    EXPECT_NEAR(m->y, hy, 1e-6);
  }
  // Sliding through 49.9 snaps without lifting the finger.
  m->touch(touch(TouchPhase::began, m->x, m->y));
  m->touch(touch(TouchPhase::moved, tx, ty + 49.9));
  EXPECT_TRUE(m->snapped);
  m->touch(touch(TouchPhase::moved, 0, 0));
  advance(260);
  EXPECT_NEAR(m->x, tx, 1e-6) << "a snapped tool swallows the touch and lies on the pet";
  advance(1000);
  EXPECT_EQ(composer().overlay_name(), "hospital_wound");
  EXPECT_FALSE(m->is_visible);
  EXPECT_DOUBLE_EQ(r->x_scale, 1) << "the room is back at scale 1 under the overlay";
}

TEST_F(WoundRoomTest, TheOverlayComesUpWhiteClearsIn750AndCountsOneQuestionForTwoPresses) {
  open_game();
  auto* f = frame();
  ASSERT_TRUE(f);
  auto cover = f->items["end_overlay"];
  EXPECT_GT(cover->alpha, 0.9) << "white at first";
  advance(850);
  EXPECT_DOUBLE_EQ(cover->alpha, 0);
  f->home_release();
  f->home_release();
  advance(400);
  EXPECT_EQ(popup(), "want_to_exit_dialog");
  // The back key closes the question as a no; the button works again.
  game::home_lib_interface::onBackButtonPressed(true);
  advance(100);
  EXPECT_EQ(popup(), "");
  EXPECT_EQ(composer().overlay_name(), "hospital_wound");
  f->home_release();
  advance(400);
  EXPECT_EQ(popup(), "want_to_exit_dialog");
}

TEST_F(WoundRoomTest, AConfirmedQuitOfTheOverlayGoesToTheReceptionAndKeepsTheDisease) {
  open_game();
  advance(800);
  frame()->home_release();
  advance(1000);
  confirm();
  advance(600);
  EXPECT_EQ(composer().current_name(), "home_hospital_reception");
  EXPECT_TRUE(ill()) << "no back_from_closeup: the disease stays";
  // The overlay's particles went with it and the kit keeps running for the rooms that follow.
  auto& kit = game::lib_particles::particles();
  for (const char* e : {"FurEmmiter", "SprayEmmiter", "CreamEmitter_aloe", "SparkleEmmiter"}) EXPECT_FALSE(kit.has_emitter(e)) << e;
  EXPECT_FALSE(kit.frozen());
}

TEST_F(WoundRoomTest, ACuredOverlayLeavesThePlasterBeforeTheRoomCuresAndFinishes) {
  open_game();
  advance(800);
  auto* f = frame();
  f->hand_back(Json{{"plaster_color", 7}});
  f->begin_tail(450);
  advance(460);
  EXPECT_TRUE(overlay()->is_cured);
  // The ending ignores the home button.
  f->home_release();
  advance(300);
  EXPECT_EQ(popup(), "");
  advance(2000);
  EXPECT_EQ(composer().overlay_name(), "");
  EXPECT_EQ(room_scene()->vars.value("plaster_color", 0), 7);
  EXPECT_EQ(game::globals().cured_skin, "doctor_w_plaster_7");
  EXPECT_FALSE(ill());
  // The end clip (or its bound), 250 ms, then the finished dialog; the back key closes it and
  // the reception follows.
  advance(6500);
  EXPECT_EQ(popup(), "game_finished_dialog");
  game::home_lib_interface::onBackButtonPressed(true);
  advance(600);
  EXPECT_EQ(composer().current_name(), "home_hospital_reception");
}

TEST_F(WoundRoomTest, APlasterColourOutsideOneToTenIsOne) {
  auto* r = wound_room();
  struct Case {
    Json value;
    int color;
  };
  for (const Case& c : std::vector<Case>{{Json(), 1}, {1, 1}, {7, 7}, {10, 10}, {0, 1}, {11, 1}, {"3", 1}, {2.5, 1}}) {
    SCOPED_TRACE(c.value.dump());
    if (c.value.is_null()) room_scene()->vars.erase("plaster_color");
    else room_scene()->vars["plaster_color"] = c.value;
    EXPECT_EQ(r->plaster_color(), c.color);
  }
}

TEST_F(WoundRoomTest, TheDoorAsksAndAYesLeavesWithoutATransition) {
  auto* r = wound_room();
  r->door_touched();
  r->door_touched();
  advance(1000);
  EXPECT_EQ(popup(), "want_to_exit_dialog");
  confirm();
  advance(600);
  EXPECT_EQ(composer().current_name(), "home_hospital_reception");
  EXPECT_TRUE(ill());
}

class VirusRoomTest : public room_testing::RoomTest {
 protected:
  void SetUp() override { enter("hospital_virus_room", ""); }
  VirusRoom* virus_room() { return room<VirusRoom>(); }
};

TEST_F(VirusRoomTest, ThePetIsInfectedOnEveryBuildAndTheThermometerMeasuresAtItsTip) {
  EXPECT_EQ(ls::health_priority().value("name", ""), "virus");
  ls::set_disease(Json());
  ASSERT_TRUE(composer().goto_scene("home_hospital_reception"));
  advance(600);
  ASSERT_TRUE(composer().goto_scene("hospital_virus_room"));
  advance(600);
  EXPECT_EQ(ls::health_priority().value("name", ""), "virus");

  auto* r = virus_room();
  ASSERT_TRUE(r);
  auto t = r->thermometer;
  double tx = 0, ty = 0;
  r->target(tx, ty);
  // With the tip 40 away the tool itself is nearer than 40: no snap, the tip counts.
  t->touch(touch(TouchPhase::began, t->x, t->y));
  t->touch(touch(TouchPhase::moved, tx - 28 + 40, ty + 28));
  EXPECT_FALSE(t->snapped);
  t->touch(touch(TouchPhase::moved, tx - 28 + 39.9, ty + 28));
  EXPECT_TRUE(t->snapped);
  advance(300);
  EXPECT_FALSE(t->is_visible);
  advance(1100 + 600);
  EXPECT_EQ(composer().overlay_name(), "hospital_virus");
  EXPECT_FALSE(r->items["glass_table"]->is_visible);
  EXPECT_DOUBLE_EQ(t->rotation, -90);
}

TEST_F(VirusRoomTest, TheVirusFrameSetsPlayPhysicsAndPutsTheDefaultsBackWhenItCloses) {
  auto* r = virus_room();
  r->cover_and_enter(0, 0, 500);
  advance(700);
  ASSERT_EQ(composer().overlay_name(), "hospital_virus");
  auto& w = game::globals().rt->single<engine::physics::World>();
  EXPECT_TRUE(w.running());
  EXPECT_DOUBLE_EQ(w.scale(), 60);
  EXPECT_DOUBLE_EQ(w.gravity().y, 7);
  EXPECT_DOUBLE_EQ(w.time_step(), 0);
  EXPECT_TRUE(frame()->progress_bar->is_visible) << "the virus bar shows from the start";
  // The bar bounces once: the first full tween marks the cure, later ones change nothing.
  frame()->feed_progress(1.2);
  advance(200);
  EXPECT_TRUE(overlay()->is_cured);
  frame()->begin_tail(0);
  advance(2200);
  EXPECT_EQ(composer().overlay_name(), "");
  EXPECT_FALSE(w.running());
  EXPECT_DOUBLE_EQ(w.scale(), 30);
  EXPECT_DOUBLE_EQ(w.gravity().y, 9.8);
  EXPECT_FALSE(ill()) << "the room cured the pet";
}

}  // namespace

namespace {

TEST_F(WoundRoomTest, TheRoomsTableHoldsEveryRowTheRoomsAndTheWoundGameRead) {
  const Json& t = treatment_data();
  for (const char* key : {"wound", "virus", "stomach"}) {
    SCOPED_TRACE(key);
    const PairParams& p = pair_params(key);
    EXPECT_EQ(p.room_scene, std::string("hospital_") + key + "_room");
    EXPECT_EQ(p.overlay_scene, std::string("hospital_") + key);
    EXPECT_TRUE(composer().has_scene(p.room_scene));
  }
  const Json& plasters = t["wound"]["plaster_colors"];
  ASSERT_EQ(plasters.size(), 10u);
  for (const Json& c : plasters) {
    ASSERT_EQ(c.size(), 3u);
    for (const Json& v : c) EXPECT_TRUE(v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 255);
  }
  // The plaster the pet wears is drawn in the colour of the row the player picked.
  for (std::size_t i = 0; i < plasters.size(); ++i) {
    const auto file = std::string(TOLVY_SOURCE_DIR) + "/assets/art/images/tolvy_spine/doctor/plaster_" + std::to_string(i + 1) + ".svg";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", plasters[i][0].get<int>(), plasters[i][1].get<int>(), plasters[i][2].get<int>());
    EXPECT_NE(svg.find(hex), std::string::npos) << file << " is not drawn in " << hex;
  }
  std::vector<int> furs;
  for (const Json& r : t["wound"]["fur_backdrop_colors"]) furs.push_back(r.value("fur", 0));
  EXPECT_EQ(furs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The virus room borrows the reception's first water tank and clock.
  const Json& set = game::home_lib_inventory::def_list("hospital_reception");
  for (const char* list : {"water_tank", "clock"}) {
    SCOPED_TRACE(list);
    ASSERT_TRUE(set.contains(list) && set[list].is_array() && !set[list].empty());
  }
}

}  // namespace

namespace {

// Every end clip and belly hint the rooms ask for plays, and the wait's bound is longer than
// the clip, not the 5000 ms kept for a sequence without clips.
TEST_F(WoundRoomTest, EveryEndClipAndHintVariantTheRoomsAskForPlays) {
  auto* r = wound_room();
  ASSERT_TRUE(r && r->pet());
  struct Wanted {
    std::string action;
    int first, last;
  };
  std::vector<Wanted> wanted{{"dr_belly_hint", 1, 4}};
  for (const char* key : {"wound", "virus", "stomach"}) {
    const PairParams& p = pair_params(key);
    wanted.push_back({p.end_action, p.end_id_min, p.end_id_max});
  }
  EXPECT_EQ(wanted[1].last, 4);
  for (const Wanted& w : wanted)
    for (int id = w.first; id <= w.last; ++id) {
      SCOPED_TRACE(w.action + " " + std::to_string(id));
      r->pet_clip(w.action, id);
      advance(50);
      EXPECT_EQ(r->pet()->current_clip().rfind(w.action + "_0", 0), 0u) << r->pet()->current_clip();
      const auto a = r->pet()->get_animation_data(0);
      ASSERT_TRUE(a);
      EXPECT_GT(clip_bound_ms(r->pet(), w.action), a->duration * 1000 + 500);
    }
}

}  // namespace

