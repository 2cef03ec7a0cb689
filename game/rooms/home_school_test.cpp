// The school: the posters and what they teach, the blackboard hint and its sponge, the
// decorations' hops and the flower.
#include "game/rooms/home_school.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/runtime.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/character/character_test_support.hpp"
#include "game/app/app_test_support.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/kitchen_props.hpp"
#include "game/rooms/house_props.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

using game::Json;
using game::rooms::HomeSchool;
namespace ls = game::lib_stats;
using engine::TouchEvent;
using engine::TouchPhase;

// Each test gets a freshly launched game standing in the school, with every stats_update event
// kept in actions and the record of played sounds emptied first. Tests make a touch and then read
// those two lists.
class SchoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start("school-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The tutorial is switched off in the stored data and in the live state before the room is
    // entered, so the room is built without it.
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    // The listener is in place before the room opens and stores whole events, so a test can check
    // fields beyond the action name, such as to_setup.
    game_.harness->rt().bus().add("stats_update", [this](Json& e) { actions.push_back(e); });
    // Emptied before goto_scene and not after it, so sounds made while the room is built still
    // count. The flower test needs this to show that the first flower is silent.
    game::rooms::clear_played();
    EXPECT_TRUE(game_.app->composer().goto_scene("home_school"));
    game_.harness->advance(600);
    // A plain pointer to a scene the composer holds. It is good only until that scene is removed
    // or the game stops.
    school = dynamic_cast<HomeSchool*>(game_.app->composer().get_scene("home_school"));
    ASSERT_NE(school, nullptr);
  }
  void TearDown() override { game_.stop(); }
  int played(const std::string& name) const {
    int n = 0;
    for (const auto& s : game::rooms::played()) n += s == name;
    return n;
  }
  int count(const std::string& action) const {
    int n = 0;
    // An event without an action field reads as an empty name and so matches no real action.
    for (const auto& e : actions) n += e.value("action", "") == action;
    return n;
  }

  game::testing::LaunchedGame game_;
  HomeSchool* school = nullptr;
  std::vector<Json> actions;
};

TEST_F(SchoolTest, EachPosterTeachesItsCommandAndDrawsItsNumber) {
  // Poster n teaches the command at index n - 1, so poster 1 teaches 2 and poster 3 teaches 4. The
  // lesson tests below see the same numbers come back: poster 1 ends in school_2 and poster 3 in
  // school_4.
  const std::vector<int> expected = {2, 1, 4, 3, 7, 6, 5, 8, 9};
  EXPECT_EQ(HomeSchool::poster_commands(), expected);
  for (int i = 1; i <= 9; ++i) {
    auto poster = school->room->items.at("command_" + std::to_string(i));
    // A poster without a command_id reads as 0, which is in no place of the list, so a missing id
    // fails too.
    EXPECT_EQ(poster->props.value("command_id", 0), expected[i - 1]) << i;
  }
  TouchEvent e;
  school->touch(school->room->items["command_1"], e);
  school->touch(school->room->items["command_3"], e);  // the last poster touched wins
  game_.harness->advance(300);
  auto hint = std::dynamic_pointer_cast<game::lib_object::LibObject>(school->room->items.at("hint"));
  ASSERT_TRUE(hint);
  for (const char* part : {"tap_hint", "bark_hint", "sketch", "number"}) EXPECT_TRUE(hint->items.count(part)) << part;
  // A number without a row changes nothing.
  school->show_command_hint(12);
  // Comparing the pointers shows that the hint was left alone, not wiped and drawn again with the
  // same content.
  EXPECT_EQ(school->room->items.at("hint"), hint);
}

TEST_F(SchoolTest, APosterPreparesTheLessonTheDoubleTapStartsIt) {
  auto pet = school->room->character();
  ASSERT_TRUE(pet);
  TouchEvent e;
  school->touch(school->room->items["command_1"], e);
  school->touch(school->room->items["command_2"], e);
  game_.harness->advance(300);
  ASSERT_TRUE(pet->command_callback);
  auto hint = std::dynamic_pointer_cast<game::lib_object::LibObject>(school->room->items.at("hint"));
  ASSERT_TRUE(hint);
  // Poster 2 was touched last, so its number is the one stored with the hint, though poster 1 was
  // touched just before.
  EXPECT_EQ(hint->params.value("data", Json::object()).value("poster", 0), 2);
  // The pet's double tap spends the stored lesson: it listens for the poster's trick.
  auto lesson = pet->command_callback;
  // The callback is copied and cleared before it is called, so the pet holds no stored lesson
  // while this one starts.
  pet->command_callback = nullptr;
  lesson(Json());
  EXPECT_EQ(pet->current_state, "listening_to_command");
  EXPECT_TRUE(pet->items.count("swiper"));
  // A quick tap on another poster while it listens prepares that poster's lesson.
  auto poster = school->find_poster([&] {
    TouchEvent t;
    double x = 0, y = 0;
    school->room->items["command_5"]->local_to_content(0, 0, x, y);
    t.x = x, t.y = y;
    return t;
  }());
  EXPECT_EQ(poster, school->room->items["command_5"]);
}

TEST_F(SchoolTest, InAFriendsHomeAPosterShowsItsHintButPreparesNoLesson) {
  // Both the visiting flag and the friend's data have to be set before the school is built again,
  // since the test expects the new room to be in friend mode.
  ls::visit_friend(true);
  ls::state().friend_data = ls::state().data;  // a friend with a school like ours
  auto& scenes = game_.app->composer();
  ASSERT_TRUE(scenes.goto_scene("home_bedroom"));
  game_.harness->advance(600);
  // SetUp's school was built for the player's own home. It is removed while the bedroom is
  // showing, so that the next goto_scene has to build a new one. From here on the fixture's school
  // pointer is stale and only visited may be used.
  scenes.remove_scene("home_school");
  ASSERT_TRUE(scenes.goto_scene("home_school"));
  game_.harness->advance(600);
  auto* visited = dynamic_cast<HomeSchool*>(scenes.get_scene("home_school"));
  ASSERT_NE(visited, nullptr);
  ASSERT_TRUE(visited->room->friend_mode);
  auto pet = visited->room->character();
  ASSERT_TRUE(pet);
  TouchEvent e;
  visited->touch(visited->room->items["command_2"], e);
  game_.harness->advance(300);
  EXPECT_TRUE(visited->room->items.count("hint")) << "the poster still draws its hint";
  EXPECT_FALSE(pet->command_callback) << "no lesson waits for the double tap";
  // Ends the visit, so that the flag does not stay set after this test.
  ls::visit_friend(false);
}

TEST_F(SchoolTest, TheSpongeRemovesTheHintAtThe80thMoveInsideIt) {
  school->show_command_hint(1);
  auto hint = school->room->items.at("hint");
  // The bounds are taken once and used for every move, as the hint stays in its place while it is
  // being wiped.
  const auto b = hint->content_bounds();
  school->sponge_moved(b.x_max + 50, b.y_min - 50);  // outside: not counted
  EXPECT_DOUBLE_EQ(hint->alpha, 1);
  // The loop makes 79 moves, i running from 1 to 79, and the hint must still be there. The single
  // move after it is the 80th. Had the move outside been counted, the hint would already have gone
  // inside the loop.
  for (int i = 1; i < 80; ++i) school->sponge_moved((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  EXPECT_TRUE(school->room->items.count("hint"));
  school->sponge_moved((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  EXPECT_FALSE(school->room->items.count("hint"));
}

TEST_F(SchoolTest, ADecorationHopsOnceAndThePetReactsOnlyFromTheFloor) {
  auto books = school->room->items.at("bs_books_top_l");
  TouchEvent e;
  school->touch(books, e);
  // The second touch comes with no time passed, so the hop of the first is still running and both
  // the sound and the action stay at one.
  school->touch(books, e);  // while it hops: nothing
  EXPECT_EQ(played("school_book_touch"), 1);
  EXPECT_EQ(count("school_touch_book"), 1);
  // Long enough for the hop to end, after which the books can hop again.
  game_.harness->advance(500);
  // With the pet off the floor the books still hop and sound, so played goes to 2, but no action
  // is sent for the pet and count stays at 1.
  school->room->character()->current_state = "air";
  school->touch(books, e);
  EXPECT_EQ(played("school_book_touch"), 2);
  EXPECT_EQ(count("school_touch_book"), 1);
  // The hanging poster has no action and does not hop.
  school->animate(school->room->items.at("poster"));
  EXPECT_FALSE(school->room->items.at("poster")->props.value("in_animation", false));
}

TEST_F(SchoolTest, TheFlowerMadeWithTheRoomBloomsSilentlyALaterOneWithItsSound) {
  EXPECT_TRUE(school->room->items.count("flower_back"));
  EXPECT_EQ(played("clinic_sunflower_new"), 0);
  school->pluck_flower();
  EXPECT_EQ(played("clinic_sunflower_gone"), 1);
  // Plucking makes the next flower after a delay, so its sound and its item are checked only once
  // that time has gone by.
  game_.harness->advance(1300);
  EXPECT_EQ(played("clinic_sunflower_new"), 1);
  EXPECT_TRUE(school->room->items.count("flower_back"));
}

TEST_F(SchoolTest, TheDraggedSpongeRisesWipesInsideTheScreenAndGlidesHome) {
  auto sponge = std::dynamic_pointer_cast<game::home_lib_inventory::DraggableItem>(school->room->items.at("sponge"));
  ASSERT_TRUE(sponge);
  auto* h = game_.harness.get();
  // The resting place is noted before the drag, because the glide at the end has to come back to
  // exactly these values.
  const double home_x = sponge->x, home_y = sponge->y;
  const auto b = sponge->content_bounds();
  const double cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2;
  sponge->touch({0, TouchPhase::began, cx, cy});
  h->advance(100);
  EXPECT_EQ(sponge->parent(), school->room->layers.at("sponge").get());  // above the pet
  // Values of y grow downward, so 30 less means that the sponge has risen by 30 under the finger.
  EXPECT_NEAR(sponge->y, home_y - 30, 1e-6);
  // Dragged far up and left, it stays 50 below the top and 10 inside the left edge.
  sponge->touch({0, TouchPhase::moved, -200, -200});
  h->advance(20);
  const auto at = sponge->content_bounds();
  const auto& sh = game::home_lib_inventory::shared();
  // The small allowance covers rounding, as a sponge held at the limit lies exactly on it.
  EXPECT_GE(at.y_min, sh.screen_top + 50 - 1e-6);
  EXPECT_GE(at.x_min, sh.screen_left + 10 - 1e-6);
  sponge->touch({0, TouchPhase::ended, -200, -200});
  h->advance(20);
  EXPECT_EQ(sponge->parent(), school->room->layers.at("middle").get());
  // Letting go moves the sponge back to its layer at once, while the way home takes time.
  // is_parking is true during that glide and false when it has ended.
  EXPECT_TRUE(sponge->is_parking);
  h->advance(300);
  EXPECT_FALSE(sponge->is_parking);
  EXPECT_DOUBLE_EQ(sponge->x, home_x);
  EXPECT_DOUBLE_EQ(sponge->y, home_y);
}

TEST_F(SchoolTest, ThePetHearsNoPhoneCallsInTheSchool) {
  // A room without a pet would have no listener either, so the pet is required first to give the
  // zero its meaning.
  ASSERT_TRUE(school->room->character());
  EXPECT_EQ(game_.harness->rt().bus().listener_count("phone_call"), 0u);
}


// ---- lessons with real touches: the poster, the pet's double tap, then the gesture ----

class SchoolLesson : public SchoolTest {
 protected:
  // Adds to the base set-up what real touches need: nothing lying over the room, and the pet at
  // hand to aim at.
  void SetUp() override {
    SchoolTest::SetUp();
    h = game_.harness.get();
    // Today's gift taken, so no dialog comes over the room.
    ls::get_daily_reward_subscription_date();
    ls::set_daily_reward_subscription_date(ls::now());
    h->advance(100);
    // A popup that opened before the gift was marked as taken would catch the taps meant for the
    // pet.
    if (auto& hud = game::home_lib_interface::main_interface()) hud->destroy_popup();
    pet = school->room->character();
    ASSERT_TRUE(pet);
  }
  // The middle of an item's on-screen bounds, as a point for the harness to touch. An unknown name
  // throws from at() and fails the test.
  std::pair<double, double> centre(const std::string& item) {
    const auto b = school->room->items.at(item)->content_bounds();
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
  }
  std::pair<double, double> head() { return game::testing::head_point(*pet); }
  void touch_poster(int i) {
    TouchEvent e;
    // The touch is handed straight to the room, not sent through the screen, so it reaches the
    // poster even when the pet stands in front of it.
    school->touch(school->room->items.at("command_" + std::to_string(i)), e);
    h->advance(300);  // the bounce
  }
  // The poster's lesson up to the listening, the pet then turned to `facing` (-1 left, 1 right).
  void listen_for(int poster, double facing = -1) {
    touch_poster(poster);
    auto [x, y] = head();
    // Two short taps on the head, 50 ms apart, make the double tap that spends the lesson prepared
    // by the poster.
    h->tap(x, y);
    h->advance(50);
    h->tap(x, y);
    h->advance(100);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(pet->current_state, "listening_to_command") << "poster " << poster;
    // Only the sign is replaced and the size is kept: a scale of 0.5 with facing -1 becomes -0.5.
    pet->x_scale = facing * std::abs(pet->x_scale);
    // Cleared last, so that trick() sees only what the gesture brings and nothing from the poster
    // or the double tap.
    actions.clear();
  }
  // A stroke from above the pet's head.
  void stroke(double dx, double dy, double ms = 200) {
    // The stroke starts 70 above the head point. With dy 60 it ends 10 above that point, and with
    // dy -60 it ends 130 above it.
    auto [x, y] = head();
    h->drag(x, y - 70, x + dx, y - 70 + dy, ms);
    h->advance(100);
  }
  // Gives the first action that tells how the lesson ended: a trick, a refusal or a return to
  // idle. Others are passed over, and an empty text means that none came. The prefix also fits
  // decorations, such as school_touch_book, so none may be touched between listen_for and this
  // call.
  std::string trick() const {
    for (const auto& e : actions) {
      const std::string a = e.value("action", "");
      if (a.rfind("school_", 0) == 0 || a == "deny_action" || a == "idle") return a;
    }
    return "";
  }
  // The number of the poster whose hint is on the blackboard. With no hint the cast gives null and
  // the answer is 0, which is no poster's number.
  int hint_poster() {
    auto hint = std::dynamic_pointer_cast<game::lib_object::LibObject>(school->room->items["hint"]);
    return hint ? hint->params.value("data", Json::object()).value("poster", 0) : 0;
  }
  engine::testing::Harness* h = nullptr;
  std::shared_ptr<game::lib_character::Character> pet;
};

// Gestures are read in the pet's frame: facing right, the sideways part of each swipe is the
// mirror of the blackboard's hand.
TEST_F(SchoolLesson, TheGestureOfThePosterTeachesItsTrickInThePetsOwnFrame) {
  // One stroke and the action it must bring. The sideways part seen by the pet is dx times facing:
  // for poster 5, -60 facing left and 60 facing right both give 60, forward. A stroke of -60
  // facing right gives -60, backward, and is refused.
  struct Case {
    int poster;
    double facing, dx, dy;
    const char* result;
  };
  // The diagonal strokes of 45 by 45 are about 64 long, close to the 60 of the straight ones, so
  // these cases differ in direction and hardly in length.
  const Case cases[] = {
      {1, -1, 0, 60, "school_2"},     {1, 1, 0, 60, "school_2"},        // lay: down either way
      {4, 1, 0, -60, "school_3"},                                        // jump: up
      {5, -1, -60, 0, "school_7"},    {5, 1, 60, 0, "school_7"},        // roll: forward
      {5, 1, -60, 0, "deny_action"},                                     // the blackboard's hand, facing right
      {2, -1, 45, 45, "school_1"},    {2, 1, -45, 45, "school_1"},      // sit: down and backward
      {6, 1, 45, 45, "school_6"},                                        // play dead: down and forward
      {9, 1, -60, 0, "school_9"},                                        // moonwalk: backward
      {1, -1, 0, 20, "idle"},                                            // too short to read
      {1, -1, 0, 60, "idle"},                                            // too slow to read
  };
  int n = 0;
  for (const Case& c : cases) {
    // The slow case is known by its place: the last row repeats the first row's stroke but takes
    // 700 ms, not 200. New cases have to go before it.
    const bool slow = ++n == int(std::size(cases));
    listen_for(c.poster, c.facing);
    stroke(c.dx, c.dy, slow ? 700 : 200);
    EXPECT_EQ(trick(), c.result) << "poster " << c.poster << " facing " << c.facing << " (" << c.dx << ", " << c.dy << ")";
    // The lesson is over after any one stroke, whether it was the right trick, a wrong one or not
    // readable.
    EXPECT_FALSE(pet->items.count("swiper"));
    // Some tricks leave the pet holding a pose, so it is put back on the floor and given time
    // before the next case.
    pet->current_state = "floor";
    h->advance(3000);
  }
}

TEST_F(SchoolLesson, ATapOnThePetBarksOnlyInTheBarkLesson) {
  // The same tap is made in two lessons. Poster 3 teaches command 4 and so ends in school_4, while
  // poster 1 waits for a stroke and refuses the tap.
  for (auto [poster, result] : {std::pair{3, "school_4"}, {1, "deny_action"}}) {
    // In front of the blackboard, clear of the posters: a quick tap on a poster the pet covers
    // would prepare that poster's lesson instead.
    pet->x = 390;
    listen_for(poster);
    auto [x, y] = head();
    h->tap(x, y);
    h->advance(100);
    EXPECT_EQ(trick(), result) << poster;
    pet->current_state = "floor";
    h->advance(3000);
  }
}

// While the pet listens, a quick tap on another poster starts over with that poster; a long
// press or a short stroke on it is a gesture for the lesson under way.
TEST_F(SchoolLesson, AQuickTapOnAnotherPosterPreparesItAndALongerTouchIsAGesture) {
  listen_for(1);
  auto [px, py] = centre("command_5");
  h->tap(px, py);
  h->advance(300);
  EXPECT_FALSE(pet->items.count("swiper"));
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_TRUE(pet->command_callback);
  EXPECT_EQ(hint_poster(), 5);
  // Changing the poster is no attempt at the first lesson, so neither a trick nor a refusal may be
  // reported for it.
  EXPECT_EQ(trick(), "");

  h->advance(3000);
  listen_for(1);
  // Held for 300 ms at the same point, the touch is no longer a quick tap. It is judged as a tap
  // in the lay lesson and refused, and the hint stays on poster 1.
  h->touch(0, TouchPhase::began, px, py);
  h->advance(300);
  h->touch(0, TouchPhase::ended, px, py);
  h->advance(100);
  EXPECT_EQ(trick(), "deny_action");  // a tap is no lay
  EXPECT_EQ(hint_poster(), 1);

  h->advance(3000);
  listen_for(1);
  // This touch is brief enough for a quick tap but moves by 12, so it counts as a stroke. Like the
  // stroke of 20 in the table above, it is too short to read and the pet goes idle.
  h->drag(px, py, px, py + 12, 100);
  h->advance(100);
  EXPECT_EQ(trick(), "idle");
  EXPECT_EQ(hint_poster(), 1);
}

TEST_F(SchoolLesson, APosterTouchedWhileThePetHoldsAPoseEndsThePoseFirst) {
  listen_for(1);
  stroke(0, 60);
  ASSERT_EQ(trick(), "school_2");
  h->advance(3000);
  EXPECT_EQ(pet->current_state, "following_command");  // lay keeps its pose
  // The events of the trick itself are dropped, so that the first one left is what the new poster
  // causes.
  actions.clear();
  touch_poster(4);
  ASSERT_FALSE(actions.empty());
  // The order matters here: the pose is ended by an idle marked to_setup, and it has to come
  // before anything else the new lesson sends.
  EXPECT_EQ(actions.front().value("action", ""), "idle");
  EXPECT_TRUE(actions.front().value("to_setup", false));
  EXPECT_EQ(pet->current_state, "floor");
  EXPECT_TRUE(pet->command_callback);
}

TEST_F(SchoolLesson, AfterAShopTheWallClockStandsStill) {
  auto clock = std::dynamic_pointer_cast<game::home_lib_inventory::KitchenClock>(school->room->items.at("clock"));
  ASSERT_TRUE(clock);
  auto seconds = [&] { return clock->items.at("pointer_s")->rotation; };
  const double before = seconds();
  h->advance(3000);
  // Shows that the hand does move before the shop, without which the check at the end would prove
  // nothing.
  EXPECT_NE(seconds(), before);
  auto& hud = game::home_lib_interface::main_interface();
  ASSERT_TRUE(hud);
  // The shop is opened and closed through the interface's button handler. The school's
  // on_end_shop_mode has an empty body, so it sets nothing going again on the way back.
  hud->_button_handler({{"name", "button_buy"}, {"which", "coins"}});
  h->advance(500);
  hud->_button_handler({{"name", "button_close"}});
  h->advance(500);
  const double stopped = seconds();
  h->advance(5000);
  EXPECT_EQ(seconds(), stopped);
}

// On arrival, at 16:9 and at 4:3: the blackboard and its sponge are on the screen, the sponge on
// the board, every poster's hint stays on the board clear of the posters, and the posters hang
// on the wall above the floor line, clear of the board.
TEST(SchoolLayout, TheBoardItsSpongeAndThePostersFitTheScreenOnArrival) {
  using Bounds = engine::display::Node::Bounds;
  // Half a unit of slack on every side lets edges that lie on each other pass in spite of
  // rounding.
  auto inside = [](const Bounds& in, const Bounds& out) {
    return in.x_min >= out.x_min - 0.5 && in.x_max <= out.x_max + 0.5 && in.y_min >= out.y_min - 0.5 && in.y_max <= out.y_max + 0.5;
  };
  // The comparisons are strict, so two boxes that only share an edge do not overlap.
  auto overlap = [](const Bounds& a, const Bounds& b) {
    return a.x_min < b.x_max && b.x_min < a.x_max && a.y_min < b.y_max && b.y_min < a.y_max;
  };
  auto text = [](const Bounds& b) {
    return std::to_string(b.x_min) + ".." + std::to_string(b.x_max) + " x " + std::to_string(b.y_min) + ".." + std::to_string(b.y_max);
  };
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // The process number keeps test runs going on at the same time apart. Both window sizes use
    // the same folder, which is why it is emptied before and after each one.
    const auto docs = std::filesystem::temp_directory_path() / ("tolvy-school-layout-" + std::to_string(::getpid()));
    std::filesystem::remove_all(docs);
    std::filesystem::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window_width = w;
    ho.window_height = h;
    auto harness = std::make_unique<engine::testing::Harness>(ho);
    game::AppOptions o;
    o.documents = docs;
    // A fixed seed makes the random choices the same in every run.
    o.seed = 3;
    auto app = std::make_unique<game::App>(harness->rt(), nullptr, o);
    app->launch();
    harness->advance(1000);
    ls::set_game_data("tutorial_mode", false, true);
    ls::state().tutorial_mode = false;
    ASSERT_TRUE(app->composer().goto_scene("home_school"));
    harness->advance(1500);
    auto* school = dynamic_cast<HomeSchool*>(app->composer().get_scene("home_school"));
    ASSERT_NE(school, nullptr);
    const auto& s = harness->rt().screen();
    // The view is taken as at most 570 by 360 around the middle of the content. With a content
    // width of 480 and an actual width of 640, for example, it runs from 240 - 285 = -45 to 525.
    const double vw = std::min(s.actual_content_width(), 570.0), vh = std::min(s.actual_content_height(), 360.0);
    const Bounds screen{s.content_width() / 2 - vw / 2, s.content_height() / 2 - vh / 2, s.content_width() / 2 + vw / 2,
                        s.content_height() / 2 + vh / 2};
    auto& items = school->room->items;
    const Bounds board = items.at("blackboard")->content_bounds();
    EXPECT_TRUE(inside(board, screen)) << "the blackboard " << text(board) << " on the screen " << text(screen);
    const Bounds sponge = items.at("sponge")->content_bounds();
    EXPECT_TRUE(inside(sponge, board)) << "the sponge " << text(sponge) << " on the board " << text(board);
    // The top edge of the floor is the line the posters must stay above, and as y grows downward
    // their y_max may not exceed it.
    const double floor_line = items.at("floor")->content_bounds().y_min;
    std::vector<Bounds> posters;
    for (int i = 1; i <= 9; ++i) {
      const Bounds p = items.at("command_" + std::to_string(i))->content_bounds();
      EXPECT_TRUE(inside(p, screen)) << "poster " << i << " " << text(p);
      EXPECT_LE(p.y_max, floor_line + 0.5) << "poster " << i << " hangs below the floor line";
      EXPECT_FALSE(overlap(p, board)) << "poster " << i << " on the board";
      posters.push_back(p);
    }
    for (int i = 1; i <= 9; ++i) {
      school->show_command_hint(i);
      // The hint is looked up again on every pass, since each poster draws its own. It is then
      // compared with all nine posters, not just the one it belongs to.
      const Bounds hint = items.at("hint")->content_bounds();
      EXPECT_TRUE(inside(hint, board)) << "hint " << i << " " << text(hint) << " off the board " << text(board);
      for (int k = 1; k <= 9; ++k) EXPECT_FALSE(overlap(hint, posters[k - 1])) << "hint " << i << " covers poster " << k;
    }
    // The app was built on the harness's runtime, so it has to go first.
    app.reset();
    harness.reset();
    std::filesystem::remove_all(docs);
  }
}

}  // namespace
