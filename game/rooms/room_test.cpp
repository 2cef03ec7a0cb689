// The room object: camera, doors, the pet's arrival and seat, and the trash on the floor.
#include "game/rooms/room.hpp"

#include <cmath>

#include "engine/core/clock.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/rooms/rooms_test_support.hpp"

namespace game::rooms::testing {
namespace {

// The pet object without its skeleton: the fields and operations the room uses.
using TestPet = lib_character::Character;
double facing(const TestPet& pet) { return pet.x_scale < 0 ? -1 : 1; }

// Builds rooms without a scene, so the steps a scene would run are done by hand. The pet joins
// after on_create, and a test that needs its arrival calls on_add_scene_char itself.
class RoomObject : public RoomsTest {
 protected:
  // A home room in its frame, as the scene places it, with a pet standing at its start.
  inv::RoomPtr make(const std::string& name, double width = 970, std::optional<double> walk_min = std::nullopt) {
    // The frame at (240, 160) and the room at (-240, -160) cancel out, so a pet's x equals its
    // content x until the camera moves.
    frame = std::make_shared<engine::display::Group>();
    frame->x = 240;
    frame->y = 160;
    inv::RoomParams p{name, width, walk_min, std::nullopt};
    auto room = inv::new_room(p);
    // Every item gets variant 1 whatever is stored, and on_create has to follow, as it does in the
    // scene.
    build_home_room(*room, [](const std::string&) { return 1; });
    room->on_create();
    room->x = -240;
    room->y = -160;
    frame->insert(room);
    pet = std::make_shared<TestPet>();
    pet->set_move_limits(room->char_min_x, room->char_max_x);
    // There is no skeleton to give a mouth position, so a fixed one is set for the feeding tests.
    pet->coords_mouth = {24, -52};
    pet->x = 250;
    pet->y = 295;
    room->layers["character"]->insert(pet);
    // The room looks the pet up in `items`, so being in the layer alone is not enough. A second
    // make replaces `frame` and `pet`, which then belong to the newest room.
    room->items["character"] = pet;
    return room;
  }
  // Goes through the parent because the camera moves the room, not the pet: x stays the same while
  // the place on screen changes.
  double content_x(const engine::display::Node& n) {
    double x = 0, y = 0;
    n.parent()->local_to_content(n.x, n.y, x, y);
    return x;
  }
  // Backdates the visit on the device clock, in whole seconds like the room's own record. It has
  // to be called before make, because building the room records a new visit.
  void away(const std::string& room, double seconds) {
    lib_stats::set_game_data("last_visit_" + room, std::floor(h->device_clock().seconds()) - seconds);
  }
  int pieces(const inv::Room& r) { return static_cast<int>(r.layers.at("trash")->num_children()); }
  // Without stored trash this gives null JSON, whose size is 0, so it can be compared with an
  // empty floor.
  Json stored(const std::string& room) {
    const Json* t = lib_stats::get_game_data(room + "_trash", true);
    return t ? *t : Json();
  }
  // The pet's mouth in content units.
  std::pair<double, double> mouth() {
    double x = 0, y = 0;
    // With the mouth at (24, -52) the point aimed at is (16, -49) in the pet's own units, which
    // also follows its facing and place. Tests therefore ask for it after the piece is picked up,
    // when the pet may have reacted.
    pet->local_to_content(pet->coords_mouth[0] - 8, pet->coords_mouth[1] + 3, x, y);
    return {x, y};
  }
  // Drags a piece from where it lies to (x, y), in content units.
  void drag(const inv::TrashPtr& piece, double x, double y) {
    // The touch starts exactly where the piece lies. Both coordinates are read before the first
    // event, since picking the piece up may move it to another layer.
    const double sx = content_x(*piece);
    double sy = 0, ignored = 0;
    piece->parent()->local_to_content(piece->x, piece->y, ignored, sy);
    piece->touch({0, engine::TouchPhase::began, sx, sy});
    piece->touch({0, engine::TouchPhase::moved, x, y});
    piece->touch({0, engine::TouchPhase::ended, x, y});
  }
  std::shared_ptr<engine::display::Group> frame;
  std::shared_ptr<TestPet> pet;
  inv::RoomPtr room_;
};

// ---- camera ----

TEST_F(RoomObject, TheCameraScrollsToTheRoomsEndsOnEveryScreen) {
  auto room = make("kitchen");
  // The room is 970 wide and the content 480, so the camera may go (970 - 480) / 2 = 245 to each
  // side of -240.
  EXPECT_EQ(room->camera_min(), -240 - 245);
  EXPECT_EQ(room->camera_max(), -240 + 245);
  h->rt().screen().window_width = 570;  // 90 units wider than the content: L = -45
  // The room reads shared screen figures, so a changed window counts only after this refresh. The
  // 45 extra units on each side cut the range from 245 to 200.
  inv::refresh_shared();
  EXPECT_EQ(room->camera_min(), -240 - 200);
  EXPECT_EQ(room->camera_max(), -240 + 200);
  // A target far out of range is held at the limit, -240 + 200 = -40, and a call without a target
  // keeps it there.
  room->position_camera(1000);
  EXPECT_EQ(room->x, -40);
  room->position_camera(std::nullopt);
  EXPECT_EQ(room->x, -40);
}

TEST_F(RoomObject, ADroppedPetIsFollowedAtThreeHundredUnitsASecond) {
  // At 2000 units the camera can move (2000 - 480) / 2 = 760 each way, so the 300 asked for never
  // meets a limit.
  auto room = make("kitchen", 2000);
  room->start_camera(true);
  pet->x = 320 + 300;  // 300 beyond the right margin
  pet->fix_camera = true;
  pet->camera_speed_factor = 1;
  // At 60 frames a second, 300 units a second is 5 a frame: 59 frames cover 295, and the sixtieth
  // reaches the margin and clears the request.
  for (int i = 0; i < 59; ++i) h->frame();
  EXPECT_TRUE(pet->fix_camera);
  EXPECT_NEAR(room->x, -240 - 295, 1e-9);
  h->frame();
  EXPECT_NEAR(content_x(*pet), 320, 1e-9);
  EXPECT_FALSE(pet->fix_camera);
  EXPECT_EQ(pet->camera_speed_factor, 1);
  // Without the request the camera jumps to keep the pet inside the margins.
  pet->x += 100;
  h->frame();
  EXPECT_NEAR(content_x(*pet), 320, 1e-9);
}

TEST_F(RoomObject, ACarriedPetInTheLeftZoneScrollsToTheLimitAndStaysOneStepInside) {
  // The pet ends at content x 45 with the room moved by 245, which makes its own x -200. The usual
  // walking limit of -85 would stop it long before that.
  auto room = make("kitchen", 970, -300);  // walking limits that reach the room's end
  room->start_camera(true);
  pet->current_state = "air";
  pet->x = 30;
  for (int i = 0; i < 10; ++i) h->frame();
  // Ten frames of 5 units move the room by 50. The pet is held at content x 50 meanwhile, so its
  // own x drops from 30 to 0.
  EXPECT_NEAR(room->x, -240 + 50, 1e-9);
  EXPECT_NEAR(content_x(*pet), 50, 1e-9);
  EXPECT_TRUE(pet->fix_touch_offset);
  for (int i = 0; i < 100; ++i) h->frame();
  // 245 units at 5 a frame take 49 frames, so the room has long stopped. The pet then rests at 45,
  // one step further left than while scrolling.
  EXPECT_EQ(room->x, room->camera_max());
  EXPECT_NEAR(content_x(*pet), 45, 1e-9);
}

TEST_F(RoomObject, InFriendModeAWalkDoesNotMoveTheCameraButADragDoes) {
  // Friend mode is set before the room is made and cleared at the end, because the state is shared
  // with whatever runs next.
  lib_stats::state().friend_mode = true;
  auto room = make("kitchen");
  room->on_scene_show();
  // At 460 the pet is 140 past the right margin of 320, which would move the camera in the
  // player's own room.
  pet->x = 460;
  for (int i = 0; i < 10; ++i) h->frame();
  EXPECT_EQ(room->x, -240);
  room->touch({0, engine::TouchPhase::began, 100, 100});
  room->touch({0, engine::TouchPhase::moved, 60, 100});
  room->touch({0, engine::TouchPhase::ended, 60, 100});
  // The finger goes from 100 to 60, and the room follows it by the same 40 units.
  EXPECT_EQ(room->x, -280);
  lib_stats::state().friend_mode = false;
}

TEST_F(RoomObject, TheCameraMovesAsFastAtThirtyFramesASecond) {
  auto moved_in_a_second = [&](int fps) {
    // A second runtime with its own frame rate stands in for the harness's. The room is stepped by
    // calling enterFrame directly, so the harness's own frames play no part.
    engine::Runtime rt30(engine::RuntimeOptions{std::make_unique<engine::ManualClock>(),
                                                std::make_unique<engine::ManualDeviceClock>(1'700'000'000.0), 1, fps});
    rt30.screen().window_width = 480;
    rt30.screen().window_height = 320;
    g->rt = &rt30;
    inv::refresh_shared();
    // 400 units past the margin is more than one second covers, so the camera is still moving when
    // it is measured: 30 steps of 10 or 60 steps of 5.
    pet->x = 320 + 400;
    pet->fix_camera = true;
    room_->x = -240;
    for (int i = 0; i < fps; ++i) room_->enterFrame();
    const double moved = -240 - room_->x;
    // The global pointer must go back before the local runtime ends with this call, and the shared
    // figures are refreshed to match the harness's screen again.
    g->rt = &h->rt();
    inv::refresh_shared();
    return moved;
  };
  room_ = make("kitchen", 2000);
  EXPECT_NEAR(moved_in_a_second(30), 300, 1e-9);
  EXPECT_NEAR(moved_in_a_second(60), 300, 1e-9);
}

// ---- doors, arrival and the seat ----

TEST_F(RoomObject, TheLeftDoorPressesPreviousAfterAHundredMillisecondsWithEverythingDisabled) {
  auto room = make("kitchen");
  home_lib_interface::new_interface();
  // Everything is enabled first, so the checks below show that opening the door is what disables
  // it.
  room->enable(true);
  std::vector<Json> pressed;
  // The press is caught here, so the test sees which button is pressed without a scene change.
  room->press_button = [&](const Json& t) { pressed.push_back(t); };
  room->on_open_door("left", true);
  EXPECT_FALSE(room->enabled);
  EXPECT_FALSE(home_lib_interface::main_interface()->enabled);
  EXPECT_FALSE(std::static_pointer_cast<inv::Prop>(room->items["sink"])->enabled);
  // The change is still pending at 80 ms and goes out at 100.
  h->advance(80);
  EXPECT_TRUE(pressed.empty());
  h->advance(20);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0]["name"], "button_prev");
  room->on_open_door("right", true);
  room->on_open_door("right", false);  // a closing door cancels the pending change
  // Twice the delay passes, so a change that had not been cancelled would show up as a second
  // press.
  h->advance(200);
  EXPECT_EQ(pressed.size(), 1u);
  home_lib_interface::destroy_interface();
}

TEST_F(RoomObject, CameHomeGoesOutOncePerRunAndNeverForAPetAsleep) {
  auto stats = record("stats_update");
  lib_stats::set_game_data("char_sleeping", 1);
  make("bedroom")->on_add_scene_char(true);
  lib_stats::set_game_data("char_sleeping", 0);
  make("kitchen")->on_add_scene_char(true);
  // Still 0 although the pet is awake now: the sleeping arrival has already used up this run's
  // flag. Erasing the flag below starts the run over, and then two arrivals give one report.
  EXPECT_EQ(count_action(*stats, "came_home"), 0);
  lib_stats::state().scratch.erase("came_home");
  make("kitchen")->on_add_scene_char(true);
  make("bathroom")->on_add_scene_char(true);
  EXPECT_EQ(count_action(*stats, "came_home"), 1);
}

TEST_F(RoomObject, ASickPetSaysHospitalHalfASecondAfterItArrives) {
  // The homecoming is marked as done, so that it does not mix with the sick pet's line.
  lib_stats::state().scratch["came_home"] = true;
  lib_stats::set_game_data("sick", Json{{"name", "belly"}, {"disease_id", 1}});
  auto room = make("kitchen");
  room->on_add_scene_char(true);
  // The two steps end at 480 and 520 ms, on either side of the half second, so the check does not
  // depend on the exact frame.
  h->advance(480);
  EXPECT_TRUE(room->timers.contains("character_speak"));
  h->advance(40);
  EXPECT_FALSE(room->timers.contains("character_speak"));  // spoken (the speech bubble is the pet's)
  EXPECT_NEAR(content_x(*pet), 240, 1e-9);  // a pet on the floor stands under the screen's middle
}

TEST_F(RoomObject, TheCommandHandlerChecksTheLimitsAndCountsTricksInTheSchool) {
  auto room = make("kitchen");
  room->on_add_scene_char(true);
  ASSERT_TRUE(pet->command_callback);
  struct Case {
    double x;
    bool ok;
  };
  // Walking limits -85 and 565, widened by 30: the pet's x + 227.5 must lie in [-115, 595].
  for (const Case& c : {Case{-115 - 227.5, true}, Case{-115.1 - 227.5, false}, Case{595 - 227.5, true}, Case{595.1 - 227.5, false}}) {
    pet->x = c.x;
    EXPECT_EQ(pet->command_callback(Json{{"phase", "check_condition"}, {"data", {{"offset", 227.5}}}}), c.ok) << c.x;
  }
  // A check without an offset has nothing to measure and is allowed.
  EXPECT_EQ(pet->command_callback(Json{{"phase", "check_condition"}}), true);
  auto challenges = record("daily_challenge");
  pet->command_callback(Json{{"phase", "command_executed"}});
  // The same command in the kitchen posts nothing; the pet's `current_room` decides whether it
  // counts as a trick.
  EXPECT_TRUE(challenges->empty());
  pet->current_room = "school";
  pet->command_callback(Json{{"phase", "command_executed"}});
  ASSERT_EQ(challenges->size(), 1u);
  EXPECT_EQ((*challenges)[0]["task"], "trick_performed");
}

TEST_F(RoomObject, SeatingThePetToEat) {
  struct Case {
    bool keep_x, keep_facing;
    double facing, x_after, facing_after;
    bool camera;
  };
  // Without keep_x the pet goes to 240, faces right and asks for the camera. With it the pet stays
  // at 300, where it is turned to face left unless keep_facing holds its old direction.
  for (const Case& c : {Case{false, false, -1, 240, 1, true}, Case{true, false, 1, 300, -1, false},
                        Case{true, true, -1, 300, -1, false}, Case{true, true, 1, 300, 1, false}}) {
    auto room = make("kitchen");
    std::vector<Json> resets;
    room->reset_character = [&](const Json& e) { resets.push_back(e); };
    pet->x = 300;
    pet->x_scale = c.facing;
    room->set_char_for_eating(true, c.keep_x, c.keep_facing);
    EXPECT_EQ(pet->x, c.x_after);
    EXPECT_EQ(facing(*pet), c.facing_after);
    EXPECT_EQ(pet->fix_camera, c.camera);
    EXPECT_EQ(pet->current_state, "table");
    EXPECT_FALSE(pet->char_touch);
    ASSERT_EQ(resets.size(), 1u);
    // The reset event carries an x just when the pet's own place is kept.
    EXPECT_EQ(resets[0].contains("x"), c.keep_x);
    room->set_char_for_eating(false);
    EXPECT_EQ(pet->current_state, "floor");
    EXPECT_TRUE(pet->char_touch);
  }
}

TEST_F(RoomObject, OnCreateRecordsTheVisitAndABadRoomsEntryCountsAsEmpty) {
  // Stored before make, since the room reads its entry while it is being made. Text in place of an
  // object has to leave `room_data` empty.
  lib_stats::state().data["rooms"]["kitchen"] = "junk";
  lib_stats::set_game_data("night", 1);
  auto room = make("kitchen");
  EXPECT_TRUE(room->room_data.empty());
  EXPECT_EQ(std::static_pointer_cast<inv::Prop>(room->items["fridge"])->id, 1);
  EXPECT_EQ(*lib_stats::get_game_data("room"), "home_kitchen");
  // The `night` value of 1 set above shows up as daytime 2, the value for which build_home_room
  // picks the window's second view.
  EXPECT_EQ(*lib_stats::get_game_data("daytime"), 2);
  EXPECT_EQ(lib_stats::get_game_data("last_visit_kitchen")->get<double>(), std::floor(h->device_clock().seconds()));
  EXPECT_EQ(played("amb_kitchen"), 1);
  EXPECT_EQ(room->items["sink"]->props.value("idx", ""), "");  // props keep their own key
  EXPECT_EQ(std::static_pointer_cast<inv::Prop>(room->items["sink"])->idx, "sink");
  // The gym is no home room: the saved room stays.
  make("gym");
  EXPECT_EQ(*lib_stats::get_game_data("room"), "home_kitchen");
}

// ---- trash ----

TEST_F(RoomObject, NeglectBringsTrashByTheHoursAway) {
  struct Case {
    double hours;
    int lo, hi;
  };
  for (const Case& c : {Case{11, 0, 0}, Case{13, 1, 3}, Case{37, 3, 6}}) {
    // The count is random within its range, so each case runs four times.
    for (int run = 0; run < 4; ++run) {
      // The last run's pieces are stored, and without clearing them they would be loaded and
      // counted again.
      lib_stats::set_game_data("kitchen_trash", Json(), true);
      away("kitchen", c.hours * 3600);
      auto room = make("kitchen");
      EXPECT_GE(pieces(*room), c.lo) << c.hours;
      EXPECT_LE(pieces(*room), c.hi) << c.hours;
      EXPECT_EQ(static_cast<int>(stored("kitchen").size()), pieces(*room));
    }
  }
  auto room = make("kitchen");
  // The floor holds ten pieces: asking for 15 stops at 10, and a further call adds none and
  // returns no key.
  room->add_trash(15);
  EXPECT_EQ(pieces(*room), 10);
  EXPECT_FALSE(room->add_trash(1).has_value());
  // A last visit that is not a number counts as now.
  lib_stats::set_game_data("bathroom_trash", Json(), true);
  lib_stats::set_game_data("last_visit_bathroom", "yesterday");
  EXPECT_EQ(pieces(*make("bathroom")), 0);
}

TEST_F(RoomObject, LoadedTrashIsNumberedAfreshAndTheCounterGoesOn) {
  // The three pieces cover a sound row, an id of 99 that the list may not hold, and an x that is
  // text.
  lib_stats::set_game_data("kitchen_trash",
                           Json{{"trash_5", {{"x", 100}, {"y", 300}, {"r", 3}, {"xs", 1}, {"id", 2}, {"pos", 5}}},
                                {"trash_9", {{"x", 200}, {"y", 299}, {"r", -2}, {"xs", -1}, {"id", 99}, {"pos", 9}}},
                                {"trash_7", {{"x", "left"}, {"y", 300}, {"r", 0}, {"xs", 1}, {"id", 1}, {"pos", 7}}}},
                           true);
  auto room = make("kitchen");
  Json t = stored("kitchen");
  ASSERT_EQ(t.size(), 2u);  // the piece without a position is left out
  EXPECT_EQ(t["trash_1"]["x"], 200);  // higher on the screen comes first
  EXPECT_EQ(t["trash_2"]["x"], 100);
  const int id = t["trash_1"]["id"];
  EXPECT_TRUE(id >= 1 && id <= static_cast<int>(inv::def_list("trash").size()));  // a row that exists
  EXPECT_EQ(room->trash_cnt, 2);
  // The counter goes on from the new numbering, so the next piece is trash_3 and not trash_10.
  EXPECT_EQ(room->add_trash(1), "trash_3");
  EXPECT_EQ(stored("kitchen").size(), 3u);
}

TEST_F(RoomObject, TrashIsOrderedByHeightThenByPlacement) {
  auto room = make("kitchen");
  // The smaller y comes first, so c leads with 3. The tie at 5 goes by `pos`, which puts b (1)
  // before a (2).
  Json list = room->order_trash(Json{{"a", {{"y", 5}, {"pos", 2}}}, {"b", {{"y", 5}, {"pos", 1}}}, {"c", {{"y", 3}, {"pos", 9}}}}, false);
  std::vector<std::string> keys;
  for (const auto& e : list) keys.push_back(e["key"]);
  EXPECT_EQ(keys, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(RoomObject, APieceDroppedAboveTheBinGoesInAndOneJustAboveTheBaseFalls) {
  struct Case {
    double above;
    bool binned;
  };
  // Heights are measured from the bin's base at 304. A drop at 254 goes in, while one at 299 is
  // too low and the piece stays in the room and in the stored list.
  for (const Case& c : {Case{50, true}, Case{5, false}}) {
    lib_stats::set_game_data("kitchen_trash", Json(), true);
    auto room = make("kitchen");
    auto daily = record("daily_challenge");
    const std::string key = *room->add_trash(1);
    auto piece = std::dynamic_pointer_cast<inv::Trash>(room->items[key]);
    auto bin = room->bin();
    const double bx = content_x(*bin);
    drag(piece, bx - 5, 304 - c.above);
    // Leaves time for the fall to end, whether into the bin or to the floor.
    h->advance(2000);
    EXPECT_EQ(room->items.count(key) == 0, c.binned) << c.above;
    EXPECT_EQ(stored("kitchen").contains(key), !c.binned) << c.above;
    EXPECT_EQ(played("trash_in_box"), c.binned ? 1 : 0);
    EXPECT_EQ(daily->size(), c.binned ? 1u : 0u);
    // Sounds are counted across both cases, so the first case's sound must not reach the second.
    rooms::clear_played();
  }
}

TEST_F(RoomObject, ASickPetRefusesTrashAndItFallsToTheFloor) {
  lib_stats::set_game_data("sick", Json{{"name", "belly"}, {"disease_id", 1}});
  auto room = make("kitchen");
  auto stats = record("stats_update");
  const std::string key = *room->add_trash(1);
  auto piece = std::dynamic_pointer_cast<inv::Trash>(room->items[key]);
  auto [mx, my] = std::pair<double, double>{0, 0};
  piece->touch({0, engine::TouchPhase::began, content_x(*piece), 300});
  // The refusal starts when the piece is picked up, so the mouth is measured after that touch.
  std::tie(mx, my) = mouth();
  EXPECT_TRUE(pet->dont_want_it);
  EXPECT_EQ(pet->current_state, "waiting_for_trash");
  piece->touch({0, engine::TouchPhase::moved, mx, my});
  piece->touch({0, engine::TouchPhase::ended, mx, my});
  EXPECT_GE(count_action(*stats, "deny_action"), 1);
  EXPECT_EQ(count_action(*stats, "eat_trash_bad") + count_action(*stats, "eat_trash"), 0);
  EXPECT_EQ(pet->current_state, "floor");
  // The refused piece has to be back in the trash layer at floor height once the fall is over.
  h->advance(1500);
  EXPECT_TRUE(room->items.count(key));
  EXPECT_GE(piece->y, room->trash_min_y);
  EXPECT_EQ(piece->parent(), room->layers["trash"].get());
}

TEST_F(RoomObject, EdibleTrashIsGoneForGoodAndInedibleComesBackAtSpitOut) {
  auto room = make("kitchen");
  const Json& rows = inv::def_list("trash");
  int edible = 0, inedible = 0;
  // Ids count from 1, so row i is id i + 1, and 0 means that no such row was found. The last row
  // of each kind wins.
  for (std::size_t i = 0; i < rows.size(); ++i) (rows[i].value("eatable", false) ? edible : inedible) = static_cast<int>(i + 1);
  ASSERT_TRUE(edible && inedible);
  auto place = [&](int id) {
    Json t = stored("kitchen");
    const std::string key = *room->add_trash(1);
    auto piece = std::dynamic_pointer_cast<inv::Trash>(room->items[key]);
    // add_trash picks a random kind, so the piece is then set to the wanted one.
    piece->set(id);
    return std::make_pair(key, piece);
  };
  auto stats = record("stats_update");
  auto [k1, p1] = place(edible);
  std::pair<double, double> m;
  p1->touch({0, engine::TouchPhase::began, content_x(*p1), 300});
  m = mouth();
  p1->touch({0, engine::TouchPhase::moved, m.first, m.second});
  p1->touch({0, engine::TouchPhase::ended, m.first, m.second});
  h->advance(400);
  EXPECT_EQ(count_action(*stats, "eat_trash_good"), 1);
  EXPECT_FALSE(room->items.count(k1));
  EXPECT_FALSE(stored("kitchen").contains(k1));
  // The pet is taken out of its eating pose, so the second piece meets it standing on the floor.
  room->set_char_for_eating(false);

  auto [k2, p2] = place(inedible);
  p2->touch({0, engine::TouchPhase::began, content_x(*p2), 300});
  m = mouth();
  p2->touch({0, engine::TouchPhase::moved, m.first, m.second});
  p2->touch({0, engine::TouchPhase::ended, m.first, m.second});
  h->advance(400);
  EXPECT_EQ(count_action(*stats, "eat_trash"), 1);
  // An inedible piece is only hidden, and the pet remembers its key until the spit-out message
  // brings it back.
  EXPECT_EQ(pet->trash_idx, k2);
  EXPECT_FALSE(p2->is_visible);
  h->rt().bus().post("spit_out_trash", Json{{"action", "spit_out"}});
  h->advance(800);
  EXPECT_TRUE(p2->is_visible);
  EXPECT_TRUE(pet->trash_idx.empty());
  EXPECT_TRUE(stored("kitchen").contains(k2));
  EXPECT_GE(p2->y, room->trash_min_y);
  EXPECT_EQ(played("trash_floor"), 1);
  // The listener went with the first spit.
  h->rt().bus().post("spit_out_trash", Json{{"action", "spit_out"}});
  EXPECT_EQ(played("trash_floor"), 1);
}

}  // namespace
}  // namespace game::rooms::testing
