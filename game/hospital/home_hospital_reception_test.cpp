// The reception: where the pet and the camera start, the floor, the staff, the doctor's
// answers at the doors and the potion offers, the plant, the desk and the shelf guard.
#include "game/hospital/home_hospital_reception.hpp"

#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/game_scene.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/rooms/home_bedroom_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/hospital_props.hpp"
#include "game/rooms/plant.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/state_db.hpp"

namespace {

using game::Json;
using game::hospital::HospitalReception;
namespace ls = game::lib_stats;
namespace inv = game::home_lib_inventory;
using engine::TouchEvent;
using engine::TouchPhase;

// A treatment room stand-in for the tests: an empty scene that says it was shown.
class EmptyRoom : public game::GameScene {};

// Launches a whole game for each test and keeps two shared things: `actions`, a log of the
// stats_update events, and `r`, the hall of the latest enter(). A door test runs enter(), tap(), a
// time step up to the doctor's verdict, then end_deny() if he refuses, so `r` must be set before
// door() or tap() is used.
class ReceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("reception-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    auto& c = game_.app->composer();
    for (const char* n : {"hospital_fleas_room", "hospital_leg_room", "hospital_stomach_room", "hospital_wound_room"})
      if (!c.has_scene(n)) c.register_scene(n, [] { return std::make_shared<EmptyRoom>(); });
    // The handler copies each event, so a test can count or replay it later. It captures the
    // fixture, and TearDown stops the game while the fixture still exists.
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e); });
    game::rooms::clear_played();
  }
  void TearDown() override { game_.stop(); }
  // Arrives in the hall from `from` (shown first, when given).
  HospitalReception* enter(const std::string& from = "home_tolvyland") {
    auto& c = game_.app->composer();
    // An empty `from` goes straight from the current scene to the hall, which the music test
    // needs: passing through another scene first could change the music.
    if (!from.empty()) {
      EXPECT_TRUE(c.goto_scene(from));
      game_.harness->advance(300);
    }
    EXPECT_TRUE(c.goto_scene("home_hospital_reception"));
    game_.harness->advance(600);
    // The gift of the day may have opened in the room left; it is no part of the hall.
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup(false);
    // Looked up afresh on each entry because the scene may be a new object. A failed cast gives
    // null, which the callers catch with ASSERT_TRUE.
    r = dynamic_cast<HospitalReception*>(c.get_scene("home_hospital_reception"));
    return r;
  }
  // Counts from the last actions.clear(), or from SetUp if there was none. An empty event_id
  // matches the action from whatever character or item sent it.
  int count(const std::string& action, const std::string& event_id = "") const {
    int n = 0;
    for (const auto& e : actions) n += e.value("action", "") == action && (event_id.empty() || e.value("event_id", "") == event_id);
    return n;
  }
  std::shared_ptr<inv::HospitalDoor> door(const std::string& name) const {
    return std::dynamic_pointer_cast<inv::HospitalDoor>(r->room->items.at(name));
  }
  // The door is toggled first because door_tapped expects it in its new state already. A second
  // tap on the same door therefore shuts it, which is how the waiting doctor is sent off.
  void tap(const std::string& name) {
    TouchEvent e;
    e.phase = TouchPhase::began;
    auto d = door(name);
    d->open(!d->opened);
    r->door_tapped(*d, e);
  }
  // Answers an empty string both without a HUD and with a HUD that shows no popup, so comparing
  // with "" means that nothing is open.
  std::string popup_name() const {
    auto& hud = game::home_lib_interface::main_interface();
    auto p = hud ? hud->popup() : nullptr;
    return p ? p->name : "";
  }
  std::string scene() const { return game_.app->composer().current_name(); }
  // Plays the doctor's deny clip to its end, however long the clip data makes it.
  void end_deny() {
    // Searches from the newest event backwards, since a test that taps two doors has logged two
    // denials and only the last one is still being waited for. Without a denial, or without a
    // callback in it, nothing happens.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
      if (it->value("action", "") == "doctor_deny") {
        if (it->contains("anim_callback")) game::event_callbacks::call((*it)["anim_callback"]);
        return;
      }
  }

  game::testing::LaunchedGame game_;
  HospitalReception* r = nullptr;
  std::vector<Json> actions;
};

TEST_F(ReceptionTest, ThePetAndTheCameraStartWhereTheHallWasEntered) {
  struct Case {
    std::string from;
    double x;
    std::string opened;
  };
  for (const Case& c : std::vector<Case>{{"hospital_leg_room", 880, "ordination_6"}, {"home_tolvyland", 240, "entrance"}}) {
    SCOPED_TRACE(c.from);
    ASSERT_TRUE(enter(c.from));
    auto pet = r->pet();
    ASSERT_TRUE(pet);
    EXPECT_DOUBLE_EQ(pet->x, c.x);
    // The two starts, 880 and 240, lie 640 apart in the hall, yet both must come out at 240 on the
    // screen. That holds only if the camera was moved along with the pet.
    double sx = 0, sy = 0;
    pet->parent()->local_to_content(pet->x, pet->y, sx, sy);
    EXPECT_NEAR(sx, 240, 1);  // the camera has it at the screen centre
    auto item = std::dynamic_pointer_cast<inv::Prop>(r->room->items.at(c.opened));
    EXPECT_TRUE(item->opened);
    // enter() has already let 600 ms pass, so the door is still open at that point and must have
    // shut itself by 1800 ms. The starting place is used up by then too.
    game_.harness->advance(1200);
    EXPECT_FALSE(item->opened);
    EXPECT_FALSE(r->starting_x);
  }
}

TEST_F(ReceptionTest, AFloorTapWalksOnlyFromTheFloorLineAndWalksStopAtTheLimits) {
  ASSERT_TRUE(enter());
  auto pet = r->pet();
  // The pair sits on the two sides of the floor line: 195 is still wall and 196 is floor. The walk
  // is stopped before each touch so that is_walking can only come from that touch.
  for (const auto& [y, walks] : std::vector<std::pair<double, bool>>{{195, false}, {196, true}}) {
    pet->walk_to(std::nullopt);
    TouchEvent e;
    e.phase = TouchPhase::began;
    e.x = 100;
    e.y = y;
    r->floor_touch(e);
    EXPECT_EQ(pet->is_walking, walks) << y;
  }
  pet->walk_to(-600);
  // Checked when the walk ends: an idle pet later wanders off on its own.
  for (int waited = 0; pet->is_walking && waited < 30000; waited += 100) game_.harness->advance(100);
  // The target of -600 lies beyond the left limit, so the walk must end at exactly -470. The wait
  // above is capped at 30 s so that an endless walk fails here and does not hang the test.
  EXPECT_DOUBLE_EQ(pet->x, -470);
}

TEST_F(ReceptionTest, EitherTheNurseAtTheComputerOrOneVisitorNeverBoth) {
  bool saw_nurse = false, saw_visitor = false;
  // Each round comes in from outside, so the hall is staffed anew. Six visits have to show both
  // the nurse and the visitor at least once, while each visit shows exactly one of them.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(enter(i % 2 ? "home_tolvyland" : "home_school"));
    const bool nurse = r->room->items.count("nurse") > 0;
    const bool visitor = r->room->items.count("character_1") > 0;
    EXPECT_NE(nurse, visitor);
    EXPECT_EQ(r->is_computer_on, nurse);
    EXPECT_FALSE(r->doctor()->is_visible);
    saw_nurse = saw_nurse || nurse;
    saw_visitor = saw_visitor || visitor;
  }
  EXPECT_TRUE(saw_nurse && saw_visitor);
  EXPECT_GE(count("nurse_comp", "nurse"), 1);
}

TEST_F(ReceptionTest, TrashIsGoneOnTheNextVisitAndTheTutorialHallHasNoPet) {
  ASSERT_TRUE(enter());
  // Two pieces are added so that the limit of one below can tell them from the single piece a new
  // visit may bring: had they stayed, the count would be at least two.
  r->room->add_trash(2);
  game_.harness->advance(100);
  ASSERT_TRUE(enter());
  int pieces = 0;
  for (const auto& [k, v] : r->room->items) pieces += k.rfind("trash_", 0) == 0;
  EXPECT_LE(pieces, 1);  // at most the one piece the bin may bring
  ls::state().tutorial_mode = true;
  ASSERT_TRUE(enter());
  EXPECT_FALSE(r->pet());
}

TEST_F(ReceptionTest, LeavingForATreatmentRoomKeepsTheClinicMusicLeavingForTheLandBringsTheRadio) {
  auto music = [] { return game::sounds::state() ? game::sounds::state()->music_name : std::string(); };
  ASSERT_TRUE(enter());
  EXPECT_EQ(music(), "clinic_bg_music");
  // A marker for the move: it is set just before leaving and must be empty once the treatment room
  // is shown.
  game::globals().cured_skin = "doctor_leg_f";
  r->go_to_room(*game::hospital::door_of_scene("hospital_leg_room"));
  game_.harness->advance(1400);
  EXPECT_EQ(scene(), "hospital_leg_room");
  EXPECT_EQ(music(), "clinic_bg_music");
  EXPECT_TRUE(game::globals().cured_skin.empty());  // the cast stays in the hospital
  ASSERT_TRUE(enter(""));  // back from the room: the music goes on
  EXPECT_EQ(music(), "clinic_bg_music");
  auto ent = std::dynamic_pointer_cast<inv::HospitalEntrance>(r->room->items.at("entrance"));
  ent->open(true);
  r->entrance_tapped();
  game_.harness->advance(1400);
  EXPECT_EQ(scene(), "home_tolvyland");
  EXPECT_NE(music(), "clinic_bg_music");
}

TEST_F(ReceptionTest, AShopKeepsThePetsPlaceAndEditingShutsWhatIsOpen) {
  ASSERT_TRUE(enter());
  // 500 is well away from 240, the start for someone coming from the land. A pet put back at the
  // entrance instead of its old place would miss the check below by 260.
  r->pet()->x = 500;
  r->room->x = -500;  // the camera on the pet
  auto& f = game::home_lib_interface::fields();
  f.shop_mode = true;
  r->add_scene_char(false);
  EXPECT_FALSE(r->pet());
  f.shop_mode = false;
  r->add_scene_char(true);
  ASSERT_TRUE(r->pet());
  EXPECT_NEAR(r->pet()->x, 500, 1);
  door("ordination_3")->open(true);
  auto ent = std::dynamic_pointer_cast<inv::HospitalEntrance>(r->room->items.at("entrance"));
  ent->open(true);
  r->edit(true);
  EXPECT_FALSE(door("ordination_3")->opened);
  EXPECT_FALSE(ent->opened);
  r->edit(false);
}

// ---- admission ----

TEST_F(ReceptionTest, TheDoctorAdmitsOnlyThePetOfTheDoorsDisease) {
  struct Case {
    Json disease;
    std::string door;
    std::string outcome;  // "room" (admitted), "away" (turned away), "offer" (a sick potion)
  };
  // A pet with "nose" gets the same offer as one with no disease, so the doors treat it as
  // healthy. A pet with fleas at the wrong door gets no offer, because it is already sick.
  const std::vector<Case> cases = {{"fleas", "ordination_2", "hospital_fleas_room"},
                                   {"fleas", "ordination_1", "away"},
                                   {Json(), "ordination_6", "offer"},
                                   {"nose", "ordination_1", "offer"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door + " " + c.disease.dump());
    ls::set_disease(c.disease);
    ASSERT_TRUE(enter());
    // Drops the events of the arrival and of earlier cases, so the exact counts of one below
    // belong to this tap alone.
    actions.clear();
    tap(c.door);
    EXPECT_EQ(r->visit_state, "walking_in");
    EXPECT_TRUE(r->doctor()->is_visible);
    // Long enough for the doctor's walk to finish and his verdict to be logged; the accept or deny
    // event is expected straight after this step.
    game_.harness->advance(1520);
    EXPECT_EQ(count("walk", "doctor"), 1);
    // An outcome that begins with "hospital" is also the name of the scene to arrive in, so one
    // string both picks the branch and gives the expected result.
    if (c.outcome.rfind("hospital", 0) == 0) {
      EXPECT_EQ(count("doctor_accept", "doctor"), 1);
      EXPECT_TRUE(r->changing_scene);
      game_.harness->advance(1300);
      EXPECT_EQ(scene(), c.outcome);
      EXPECT_EQ(popup_name(), "");
      continue;
    }
    EXPECT_EQ(count("doctor_deny", "doctor"), 1);
    end_deny();
    game_.harness->advance(50);
    if (c.outcome == "offer") {
      EXPECT_EQ(popup_name(), "too_tired_dialog");
      EXPECT_EQ(r->visit_state, "offering");
      EXPECT_EQ(count("idle", "doctor"), 1);
    } else {
      EXPECT_EQ(popup_name(), "");
      EXPECT_EQ(r->visit_state, "walking_out");
      // The walk out has to undo the whole visit: the door shuts, the doctor is hidden and
      // trying_to_enter drops, or the next visit would start from a half-finished one.
      game_.harness->advance(1100);
      EXPECT_FALSE(door(c.door)->opened);
      EXPECT_FALSE(r->doctor()->is_visible);
      EXPECT_FALSE(r->trying_to_enter);
    }
  }
}

TEST_F(ReceptionTest, NoAdmissionFromInsideThePlantNorDoorsDuringTheMoveIntoARoom) {
  ls::set_disease("fleas");
  ASSERT_TRUE(enter());
  // Fleas at ordination_2 would normally be admitted, as the test above shows, so the state
  // "eaten" alone must cause the refusal here.
  r->pet()->current_state = "eaten";
  tap("ordination_2");
  game_.harness->advance(1520);
  EXPECT_EQ(count("doctor_accept"), 0);
  EXPECT_EQ(r->visit_state, "turned_away");
  end_deny();
  game_.harness->advance(50);
  EXPECT_EQ(popup_name(), "");  // not healthy either: nothing offered
  // Once the move into a room has begun, doors change nothing.
  ASSERT_TRUE(enter());
  r->go_to_room(*game::hospital::door_of_scene("hospital_fleas_room"));
  tap("ordination_1");
  EXPECT_EQ(r->visit_state, "away");
  EXPECT_FALSE(r->trying_to_enter);
  game_.harness->advance(1400);
  EXPECT_EQ(scene(), "hospital_fleas_room");
}

TEST_F(ReceptionTest, ADenyClipThatNeverEndsIsWaitedForOnlySoLong) {
  ls::set_disease("fleas");
  ASSERT_TRUE(enter());
  // end_deny() is deliberately left out of this test, so only the hall's own time limit can end
  // the wait and give the touches back.
  tap("ordination_1");
  game_.harness->advance(1520);
  ASSERT_EQ(r->visit_state, "turned_away");
  game_.harness->advance(6100);  // at most the clip's length and a second, or 5 s without one
  EXPECT_NE(r->visit_state, "turned_away");
  EXPECT_TRUE(r->room->enabled);
}

TEST_F(ReceptionTest, PayingForTheSickPotionGivesTheDiseaseAndOpensTheRoom) {
  ls::set_disease(Json());
  ASSERT_TRUE(enter());
  ls::inc_stats_data("coins", 100000, true);
  tap("ordination_6");
  game_.harness->advance(1520);
  end_deny();
  game_.harness->advance(50);
  ASSERT_EQ(popup_name(), "too_tired_dialog");
  const double before = ls::stat("coins", true);
  const auto* row = game::items_def_food::get(51);
  ASSERT_TRUE(row);
  r->pay(Json{{"currency", row->currency}}, game::hospital::door_of_scene("hospital_leg_room"));
  EXPECT_DOUBLE_EQ(ls::stat(row->currency, true), before - (row->currency == "coins" ? row->price : 0));
  const Json h = ls::health_priority();
  // The potion gives the pet the disease of the door it was offered at. Disease 6 is the one the
  // leg room treats, so the pet is then taken in there without a second tap.
  ASSERT_TRUE(h.is_object());
  EXPECT_EQ(h.value("disease_id", 0), 6);
  game_.harness->advance(1300);
  EXPECT_EQ(scene(), "hospital_leg_room");
}

TEST_F(ReceptionTest, TheOfferEndsAsThePlayerAnswersIt) {
  ls::set_disease(Json());
  // `answer` acts as the player on an open offer; `popup` and `state` are what must hold 20 ms
  // later. The doctor leaves after a refusal or a lack of money, but stays when only the video is
  // missing, since the offer can come back.
  struct Case {
    std::string name;
    std::function<void(HospitalReception&)> answer;
    std::string popup;
    std::string state;
  };
  const std::vector<Case> cases = {
      {"cancel",
       [](HospitalReception&) { game::home_lib_interface::main_interface()->destroy_popup(true); }, "", "walking_out"},
      {"too few diamonds",
       [](HospitalReception& rr) {
         // Adding the negated balance brings the diamonds to exactly zero, whatever earlier cases
         // or the start of the game left there.
         ls::inc_stats_data("diamonds", -ls::stat("diamonds", true), true);
         auto row = game::hospital::door_of_scene("hospital_leg_room");
         rr.pay(Json{{"currency", "diamonds"}}, row);
       },
       "buy_more_dialog", "walking_out"},
      {"no video", [](HospitalReception& rr) { rr.pay(Json{{"currency", "video"}}, game::hospital::door_of_scene("hospital_leg_room")); },
       "watch_video_dialog", "waiting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(enter());
    tap("ordination_6");
    game_.harness->advance(1520);
    end_deny();
    game_.harness->advance(50);
    ASSERT_EQ(popup_name(), "too_tired_dialog");
    c.answer(*r);
    game_.harness->advance(20);
    EXPECT_EQ(popup_name(), c.popup);
    EXPECT_EQ(r->visit_state, c.state);
    if (c.name == "no video") {
      // Closing the error brings the same offer back; the doctor still waits.
      game::home_lib_interface::main_interface()->destroy_popup(true);
      game_.harness->advance(50);
      EXPECT_EQ(popup_name(), "too_tired_dialog");
      EXPECT_TRUE(r->doctor()->is_visible);
    }
  }
}

TEST_F(ReceptionTest, TappingDoorsWhileTheDoctorWaits) {
  ls::set_disease(Json());
  ASSERT_TRUE(enter());
  tap("ordination_6");
  game_.harness->advance(1520);
  end_deny();
  game_.harness->advance(50);
  game::home_lib_interface::main_interface()->destroy_popup(false);
  // Another door: the first shuts silently and the doctor walks into the second.
  tap("ordination_5");
  EXPECT_FALSE(door("ordination_6")->opened);
  EXPECT_TRUE(door("ordination_5")->opened);
  // The index is the door's place in the table, not the number in its name: ordination_5 is the
  // fourth row.
  EXPECT_EQ(r->visit_door, 4);
  // The doctor is a child of the door he serves while he visits, and goes back to the room itself
  // when dismissed, as the last check of this test shows.
  EXPECT_EQ(r->doctor()->parent(), door("ordination_5")->groups["character"].get());
  game_.harness->advance(1520);
  end_deny();
  game_.harness->advance(50);
  game::home_lib_interface::main_interface()->destroy_popup(false);
  // The same door again: the doctor is gone at once.
  tap("ordination_5");
  EXPECT_FALSE(r->doctor()->is_visible);
  EXPECT_FALSE(r->trying_to_enter);
  EXPECT_EQ(r->doctor()->parent(), r->room.get());
}

TEST_F(ReceptionTest, TheShelfHealsASickPetButNotOnTheWayOut) {
  TouchEvent e;
  e.phase = TouchPhase::began;
  ls::set_disease(Json());
  ASSERT_TRUE(enter());
  // True means the touch was handled, even when a healthy pet gets no dialog. False is kept for a
  // hall that is being left.
  EXPECT_TRUE(r->shelf_touch(e));
  EXPECT_EQ(popup_name(), "");  // a healthy pet gets nothing
  ls::set_disease("virus");
  EXPECT_TRUE(r->shelf_touch(e));
  EXPECT_EQ(popup_name(), "too_tired_dialog");
  game::home_lib_interface::main_interface()->destroy_popup(false);
  ls::inc_stats_data("coins", 100000, true);
  ls::inc_stats_data("diamonds", 100000, true);
  const auto* heal = game::items_def_food::get(3);
  ASSERT_TRUE(heal);
  // A null door selects the heal potion; with a door row the same call buys that door's sick
  // potion.
  r->pay(Json{{"currency", heal->currency}}, nullptr);
  EXPECT_TRUE(ls::health_priority().is_null());
  EXPECT_EQ(count("eat_potion_good"), 1);
  // One from the stock costs no currency.
  ls::set_disease("virus");
  ls::inc_food_qty(3, 2);
  const double stock = ls::get_food_qty(3), coins = ls::stat("coins", true), diamonds = ls::stat("diamonds", true);
  // "potion_3" names the stock instead of a currency: one of the two or more potions held is used
  // up and both balances stay as they were.
  r->pay(Json{{"currency", "potion_3"}}, nullptr);
  EXPECT_DOUBLE_EQ(ls::get_food_qty(3), stock - 1);
  EXPECT_DOUBLE_EQ(ls::stat("coins", true), coins);
  EXPECT_DOUBLE_EQ(ls::stat("diamonds", true), diamonds);
  EXPECT_TRUE(ls::health_priority().is_null());
  // Once the hall is being left, the shelf is no longer live.
  ls::set_disease("virus");
  // Each flag is tried alone in a freshly entered hall, so either of them must be enough to switch
  // the shelf off.
  for (bool HospitalReception::*flag : {&HospitalReception::changing_scene, &HospitalReception::exiting}) {
    ASSERT_TRUE(enter());
    r->*flag = true;
    EXPECT_FALSE(r->shelf_touch(e));
    EXPECT_EQ(popup_name(), "");
  }
}

TEST_F(ReceptionTest, TheEntranceLeadsOutAndDoorsAreDeadMeanwhile) {
  ASSERT_TRUE(enter());
  auto ent = std::dynamic_pointer_cast<inv::HospitalEntrance>(r->room->items.at("entrance"));
  ent->open(true);
  r->entrance_tapped();
  EXPECT_TRUE(r->exiting);
  EXPECT_FALSE(r->room->enabled);
  game_.harness->advance(1400);
  EXPECT_EQ(scene(), "home_tolvyland");
}

// ---- the plant and the desk ----

// The pet held up over the plant's mouth, in the plant's mode; answers where that is.
std::pair<double, double> hold_over_plant(HospitalReception& r, const std::string& mode) {
  auto pet = r.pet();
  auto plant = r.plant();
  plant->mode = mode;
  // Puts the pet in the state of a drag in progress, held by a finger, without sending the touches
  // that would lead there.
  pet->current_state = "air";
  pet->isFocus = true;
  // Aims at the middle of the plant's width, 5 units beyond its top edge. The bounds are in
  // content coordinates, so the point is converted to those of the pet's parent before it is
  // assigned.
  const auto b = plant->content_bounds();
  double lx = 0, ly = 0;
  pet->parent()->content_to_local((b.x_min + b.x_max) / 2, b.y_min - 5, lx, ly);
  pet->x = lx, pet->y = ly;
  return {lx, ly};
}

TEST_F(ReceptionTest, ThePlantSwallowsThePetAndSpitsItOutBesideIt) {
  ASSERT_TRUE(enter("hospital_wound_room"));  // the camera by the plant
  auto pet = r->pet();
  auto plant = r->plant();
  ASSERT_TRUE(pet && plant);
  // Held over the open mouth: the start once; aside: the end once.
  const auto [lx, ly] = hold_over_plant(*r, "hunting");
  TouchEvent m;
  m.phase = TouchPhase::moved;
  // Two equal moves are sent on purpose: the events mark crossing into and out of the mouth area,
  // so staying on the same side must add none.
  r->character_touch(m);
  r->character_touch(m);
  EXPECT_EQ(count("hanging_drop_start"), 1);
  pet->x = lx - 300;
  r->character_touch(m);
  r->character_touch(m);
  EXPECT_EQ(count("hanging_drop_end"), 1);
  // Held still while the re-check runs: over the mouth again within 250 ms.
  pet->x = lx;
  // No touch is sent after the pet is put back, so the second start can only come from the hall's
  // own repeating check.
  game_.harness->advance(260);
  EXPECT_EQ(count("hanging_drop_start"), 2);
  TouchEvent up;
  up.phase = TouchPhase::ended;
  // True means the plant took the pet, so the usual drop must not follow; the next test expects
  // false, which leaves the drop to run as normal.
  EXPECT_EQ(r->character_touch(up), std::optional<bool>(true));
  EXPECT_EQ(pet->current_state, "eaten");
  game_.harness->advance(250);
  EXPECT_FALSE(pet->is_visible);
  // With the 250 ms above this makes 3500 ms since the release, just short of the 3550 at which
  // the spitting starts; the next 100 ms step crosses it.
  game_.harness->advance(3250);
  EXPECT_FALSE(plant->is_busy);
  game_.harness->advance(100);  // 3550 ms after the release the spitting starts
  EXPECT_TRUE(plant->is_busy);
  const double mouth_x = pet->x;
  game_.harness->advance(4000);
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_TRUE(pet->is_visible);
  // The pet may land on either side, so only the distance counts: 150 to 200 units from the mouth,
  // with 1 unit of tolerance.
  const double d = std::abs(pet->x - mouth_x);
  EXPECT_GE(d, 150 - 1);
  EXPECT_LE(d, 200 + 1);
}

TEST_F(ReceptionTest, APlantThatIsNotOpenLetsThePetDropAsUsual) {
  for (const char* mode : {"idle", "growing", "opening"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(enter("hospital_wound_room"));
    actions.clear();
    hold_over_plant(*r, mode);
    TouchEvent m;
    m.phase = TouchPhase::moved;
    r->character_touch(m);
    TouchEvent up;
    up.phase = TouchPhase::ended;
    EXPECT_EQ(r->character_touch(up), std::optional<bool>(false));
    EXPECT_EQ(count("hanging_drop_start"), 0);
  }
}

TEST_F(ReceptionTest, ThePluckedSunflowerGrowsBackAndTheToyGoesBackToItsBench) {
  ASSERT_TRUE(enter());
  // Holding this pointer keeps the old flower alive, so the new one cannot reuse its address and
  // the later inequality really proves a replacement.
  auto first = r->room->items.at("flower_back");
  game::rooms::clear_played();
  r->pluck_flower();
  r->pluck_flower();  // a second pluck while it is gone changes nothing
  int gone = 0;
  for (const auto& s : game::rooms::played()) gone += s == "clinic_sunflower_gone";
  EXPECT_EQ(gone, 1);
  game_.harness->advance(1300);
  EXPECT_NE(r->room->items.at("flower_back"), first);
  int blooms = 0;
  for (const auto& s : game::rooms::played()) blooms += s == "clinic_sunflower_new";
  EXPECT_EQ(blooms, 1);
  // The toy lies on a bench on three visits in four; dragged off, it glides back.
  std::shared_ptr<inv::BedroomToy> toy;
  // At three visits in four, eight independent visits without a toy would come up about once in
  // 65536 runs, so a missing toy below points to a real change.
  for (int i = 0; i < 8 && !toy; ++i) {
    ASSERT_TRUE(enter());
    if (r->room->items.count("toy")) toy = std::dynamic_pointer_cast<inv::BedroomToy>(r->room->items.at("toy"));
  }
  ASSERT_TRUE(toy);
  const double x0 = toy->x, y0 = toy->y;
  toy->began_callback(*toy);
  // While held, the toy sits in the front layer so that it is drawn over the hall. It returns to
  // the middle layer only when the glide back is over.
  EXPECT_EQ(toy->parent(), r->room->layers["front"].get());
  toy->x += 80;
  game::rooms::clear_played();
  toy->ended_callback(*toy);
  game_.harness->advance(400);
  EXPECT_EQ(toy->parent(), r->room->layers["middle"].get());
  EXPECT_NEAR(toy->x, x0, 1);
  EXPECT_NEAR(toy->y, y0, 1);
  int drops = 0;
  for (const auto& s : game::rooms::played()) drops += s == "toy_drop_table";
  EXPECT_EQ(drops, 1);
}

TEST_F(ReceptionTest, TheComputerPulsesForTheNurseAndOnceWithoutHer) {
  ASSERT_TRUE(enter());
  auto screen = r->desk()->items.at("computer_on");
  // If this visit has the nurse, the screen is pulsing already. The single pulse must replace that
  // one, or the screen would still be lit after 1800 ms.
  r->computer_on(true, true);  // one pulse: 250 ms up, 1500 ms down, then dark
  game_.harness->advance(1800);
  EXPECT_FALSE(screen->is_visible);
  EXPECT_FALSE(r->is_computer_on);
  r->computer_on(true, false);  // pulsing for good
  // Three pulses of 1750 ms take 5250 ms, so at 6000 ms a fourth must be under way for the screen
  // to be lit.
  game_.harness->advance(6000);
  EXPECT_TRUE(screen->is_visible);
  EXPECT_TRUE(r->is_computer_on);
}

TEST_F(ReceptionTest, ADeskItemTappedTwiceQuicklyJumpsOnce) {
  ASSERT_TRUE(enter());
  game::rooms::clear_played();
  auto books = r->desk()->items.at("books");
  const double rest = books->y;
  r->desk_item_touch("books");
  // Puts the second touch in the middle of the jump, where it must be ignored. Starting again from
  // there could also leave the books at a height other than `rest`.
  game_.harness->advance(50);
  r->desk_item_touch("books");
  int sounds = 0;
  for (const auto& s : game::rooms::played()) sounds += s == "school_book_touch";
  EXPECT_EQ(sounds, 1);
  game_.harness->advance(500);
  EXPECT_DOUBLE_EQ(books->y, rest);
  // The default of true makes a missing flag fail as well: the jump has to write false when it
  // ends.
  EXPECT_FALSE(books->props.value("in_animation", true));
}

// The heal potion paid with coins or taken from the stock: with the store's commit failing
// the price or the potion stays and the pet stays sick; with no fault it is paid and drunk.
TEST_F(ReceptionTest, AHealPotionWhoseWriteFailsIsNeitherPaidNorDrunk) {
  ASSERT_TRUE(enter());
  const auto* heal = game::items_def_food::get(3);
  ASSERT_TRUE(heal);
  for (const std::string& currency : {heal->currency, std::string("potion_3")}) {
    for (bool fails : {true, false}) {
      ls::set_disease("virus");
      ls::set_stats_data("coins", 100000, true);
      ls::set_stats_data("diamonds", 100000, true);
      ls::inc_food_qty(3, 2);
      // Everything set up for this round is saved before the fault is armed, so the failing commit
      // can only be the one made by pay().
      ASSERT_TRUE(ls::save());
      const double coins = ls::stat("coins", true), diamonds = ls::stat("diamonds", true), stock = ls::get_food_qty(3);
      const int drunk = count("eat_potion_good");
      // The hook lets each step pass except "commit", so the failure comes at the very end of the
      // write, after the price has been worked out. It is removed right after pay() so that the
      // next round can save.
      if (fails) game::state_db::set_fault_hook([](const std::string& step) { return step != "commit"; });
      r->pay(Json{{"currency", currency}}, nullptr);
      game::state_db::set_fault_hook(nullptr);
      // Looks at both balances and the stock, as the potion's currency comes from its table row. A
      // change in any of them counts as paid, so a failed write must leave all three alone.
      const bool paid = ls::stat("coins", true) != coins || ls::stat("diamonds", true) != diamonds || ls::get_food_qty(3) != stock;
      EXPECT_EQ(paid, !fails) << currency << (fails ? ", failing" : "");
      EXPECT_EQ(count("eat_potion_good"), drunk + (fails ? 0 : 1)) << currency;
      EXPECT_EQ(ls::health_priority().is_null(), !fails) << currency;
    }
  }
}

}  // namespace
