/*
 * Drives a pet in a test stage through its wishes, dreams, school tricks, phone calls and wardrobe
 * wishes, and checks the bubble that results and where a touch on it leads. The Speech fixture
 * supplies a recording HUD, empty target scenes and touch helpers; Phone, Commands and Wardrobe
 * build on it and add their own pet. Much of the state is global (the stats, the dream queue, the
 * HUD pointer, the hooks), so the tests set each value they depend on before they act. Time passes
 * only as a test asks for it: run_for plays the animations, and the device clock is advanced for
 * waits of hours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/character/character_test_support.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/minigames/hen/hen.hpp"
#include "game/state/land_position.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing {
namespace {

using engine::TouchPhase;
namespace lc = lib_character;

// The HUD with its presses recorded.
class RecordingHud : public home_lib_interface::Interface {
 public:
  // The press is stored before the choice below, so it counts whether or not it is forwarded. With
  // forward off the answer is true, as for a press that was handled.
  bool _button_handler(const Json& target) override {
    button_presses.push_back(target);
    return forward ? Interface::_button_handler(target) : true;
  }
  std::vector<Json> button_presses;
  bool forward = true;  // false: the press is only recorded (no shop opens on an unbuilt HUD)
};

// Base fixture of every group of tests here. A subclass that overrides SetUp has to call this one
// first, since the pets and scenes it uses depend on it.
class Speech : public PetTest {
 protected:
  // The base set-up runs first because the scene registry used below comes from it. The dream
  // queue is shared by all pets and outlives a test, so it is emptied here; otherwise a refill
  // would be skipped and the order left by an earlier test would show.
  void SetUp() override {
    PetTest::SetUp();
    lc::dreams_queue().clear();
    lib_stats::state().tutorial_mode = false;  // a new game starts in the tutorial
    // Empty scenes are enough: the tests only compare the name of the current scene. The piano's
    // "music_room" is left out on purpose, as one test needs it to be absent at first.
    for (const char* s : {"home_hospital_reception", "minigame_hen", "home_kitchen"})
      scenes_->register_scene(s, [] { return std::make_shared<engine::scene::Scene>(); });
    hud_ = std::make_shared<RecordingHud>();
    home_lib_interface::main_interface() = hud_;
    // The hen's answer, as the application registers it.
    lc::speech_hooks().hen_rest_left = [](double now) { return minigame_hen::rest_left(now); };
  }
  void TearDown() override {
    // The global HUD pointer is dropped before the base fixture takes down what the HUD may still
    // refer to.
    home_lib_interface::main_interface().reset();
    PetTest::TearDown();
  }
  // Null when the pet shows nothing, and also when the item under that name is of another type.
  // The tests use it both to fetch the bubble and to prove there is none.
  lc::SpeechBubblePtr bubble(const lc::CharacterPtr& pet) {
    auto it = pet->items.find("speech_bubble");
    return it == pet->items.end() ? nullptr : std::dynamic_pointer_cast<lc::SpeechBubble>(it->second);
  }
  // Seeds the random source so that its next roll of 1..100 gives `roll`.
  void seed_for_roll(long long roll) {
    // Tries seeds 1, 2, 3 and so on with a throwaway generator until its first draw is the wanted
    // one, then gives that seed to the real generator. Call it directly before the code under
    // test, because any draw in between uses the roll up. A roll outside 1..100 would never be
    // found and the loop would not end.
    for (std::uint64_t s = 1;; ++s) {
      engine::Random r(s);
      if (r(1, 100) == roll) {
        rt_->random().seed(s);
        return;
      }
    }
  }
  // A bubble of the key on the stage at (100, 200), over a backdrop that counts the touches it gets.
  lc::SpeechBubblePtr bubble_on_stage(const std::string& key) {
    // The backdrop goes in before the bubble, so it lies behind and gets only the touches the
    // bubble lets through. Its count is not reset by a further call within the same test.
    auto back = std::make_shared<engine::display::Rect>(480, 320);
    back->x = 240, back->y = 160;
    // The comma expression counts the touch and then returns true, so the backdrop consumes what
    // reaches it.
    back->add_touch_listener([this](const engine::TouchEvent&) { return ++backdrop_touches, true; });
    stage_->insert(back);
    auto b = lc::new_speech_bubble(key, false);
    b->x = 100, b->y = 200;
    stage_->insert(b);
    frame();
    return b;
  }
  std::shared_ptr<RecordingHud> hud_;
  int backdrop_touches = 0;
};

TEST_F(Speech, TablesHoldEveryKeyTheGameAsksFor) {
  const auto& t = lc::speech_tables();
  ASSERT_EQ(t.commands_def.size(), 9u);
  // The offset is optional, and an empty optional equals no number, so this checks both that it is
  // present and its value.
  EXPECT_EQ(lc::command_def(6)->offset, -105.75);
  EXPECT_TRUE(lc::command_def(6)->stay);
  EXPECT_EQ(lc::command_def(9)->action, "school_9");
  EXPECT_EQ(lc::command_def(10), nullptr);
  EXPECT_EQ(t.swipe_directions.size(), 9u);
  EXPECT_EQ(t.swipe_directions.at("c"), 4);
  ASSERT_EQ(t.phone_minigames.size(), 23u);
  // Position 5 stands for row 6 of the mini-game definitions, since row n is kept at n - 1.
  EXPECT_EQ(t.phone_minigames[5], "hen");
  std::vector<std::string> keys{"wardrobe", "gym", "disco", "school", "drawing", "piano", "drums", "start_listening",
                                "hint_light", "hint_window", "danger", "level_1"};
  for (int i = 1; i <= 6; ++i) keys.push_back("disease_" + std::to_string(i));
  for (int i = 1; i <= 9; ++i) keys.push_back("command_" + std::to_string(i));
  for (const auto& m : t.phone_minigames) keys.push_back(m);
  for (const auto& k : keys) {
    const auto* row = lc::wish_bubble(k);
    // An assertion that stops the test, because the next line reads through the pointer.
    ASSERT_NE(row, nullptr) << k;
    EXPECT_GT(row->width * row->height, 0) << k;
  }
  EXPECT_TRUE(lc::wish_bubble("hen")->check_hen);
  EXPECT_TRUE(lc::wish_bubble("disease_3")->dont_close);
  // A delay of 0 is a set value and differs from an absent one: an empty optional would fail this
  // comparison.
  EXPECT_EQ(lc::wish_bubble("wrong_command")->close_delay, 0);
}

TEST_F(Speech, DreamQueueFollowsSleepAndTheShuffleRoll) {
  // At sleep 95 only dream 1 is possible, so even with shuffle on there is nothing to swap. At 40,
  // below, both dreams qualify.
  lib_stats::set_stats_data("sleep", 95, true);
  lc::reset_dreams_queue(true);
  EXPECT_EQ(lc::dreams_queue(), (std::vector<int>{1}));

  lib_stats::set_stats_data("sleep", 40, true);
  auto ads = std::make_shared<lib_ads_v2::Facade>();
  g_.lib_ads = ads;
  struct Case {
    long long roll;
    bool video;
    bool swapped;
  };
  // The cases sit on both sides of each limit. With the video ready, roll 74 swaps and 75 does
  // not; without it, 49 swaps and 50 does not. Roll 74 without a video shows that the limit itself
  // moves, not just the outcome of one roll.
  for (const Case& c : {Case{74, true, true}, Case{75, true, false}, Case{49, false, true}, Case{50, false, false},
                        Case{74, false, false}}) {
    g_.session["show_video"] = true;
    ads->ready_videos.clear();
    if (c.video) ads->ready_videos.push_back("sleep_potion_video");
    // Only an empty queue is refilled, so each case must clear it; the seeding then comes last
    // before the refill that uses the roll.
    lc::dreams_queue().clear();
    seed_for_roll(c.roll);
    lc::reset_dreams_queue(true);
    EXPECT_EQ(lc::dreams_queue(), c.swapped ? (std::vector<int>{2, 1}) : (std::vector<int>{1, 2}))
        << "roll " << c.roll << " video " << c.video;
  }
  // A queue that still holds a dream is left as it is, although both dreams are possible and
  // shuffle is on.
  lc::dreams_queue() = {2};
  lc::reset_dreams_queue(true);
  EXPECT_EQ(lc::dreams_queue(), (std::vector<int>{2}));
}

TEST_F(Speech, DreamBubblesTakeTheQueueInTurnAndListenAfterTheFadeIns) {
  lib_stats::set_stats_data("sleep", 40, true);
  auto pet = make_pet();
  int touched = 0;
  std::string dreamt;
  pet->dream(0, [&](const engine::TouchEvent&) { ++touched; });
  run_for(50);
  auto first = bubble(pet);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->dreams_name, "nightmare");
  EXPECT_EQ(first->dreams_action.value("minigame_scene", ""), "minigame_nightmare");
  pet->dream(0);  // a dream already shows: nothing changes
  run_for(50);
  EXPECT_EQ(bubble(pet), first);
  EXPECT_FALSE(first->listening);
  // The bubble takes touches only after its pieces have faded in: not yet at about 100 of run
  // time, but by 3200.
  run_for(3100);
  EXPECT_TRUE(first->listening);
  double cx = 0, cy = 0;
  // Turns a point inside the bubble into stage coordinates, so the tap hits it wherever the pet's
  // position has put it.
  first->local_to_content(60, -41, cx, cy);
  touch(TouchPhase::began, cx, cy);
  touch(TouchPhase::ended, cx, cy);
  // The tap sent two events, began and ended, yet the callback ran once.
  EXPECT_EQ(touched, 1);

  // Muting removes the first dream's bubble, without which the next call would change nothing. The
  // queue keeps its place, so the second dream follows.
  pet->mute();
  pet->dream(0);
  run_for(50);
  ASSERT_TRUE(bubble(pet));
  EXPECT_EQ(bubble(pet)->dreams_name, "sleep_potion");
}

TEST_F(Speech, SpeakKeepsReplacesAndFadesTheBubble) {
  auto pet = make_pet();
  int called = 0;
  pet->speak("eat", Json::object(), [&] { ++called; });
  run_for(20);
  auto b = bubble(pet);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name, "speech_bubble");
  // Repeating the wish already shown keeps the same bubble object rather than starting its growth
  // again.
  pet->speak("eat");
  EXPECT_EQ(bubble(pet), b);
  run_for(1300);  // grown, still there until close_delay and the fade pass
  EXPECT_NEAR(b->x_scale, 1, 1e-6);
  EXPECT_FALSE(b->destroyed());
  // Run time now adds up to 2320 and the bubble is still there; by 3320 it has faded and is
  // destroyed. The callback given to the first speak has run exactly once by then.
  run_for(1000);  // the fade waits close_delay after the grow
  EXPECT_FALSE(b->destroyed());
  run_for(1000);
  EXPECT_TRUE(b->destroyed());
  EXPECT_FALSE(bubble(pet));
  EXPECT_EQ(called, 1);

  pet->speak("eat");
  ASSERT_TRUE(bubble(pet));
  pet->speak("no_such_wish");  // no row: the shown bubble goes, nothing new comes
  EXPECT_FALSE(bubble(pet));
  pet->speak("eat");
  // A walking pet shows no wish: the new key has a row, but the old bubble goes and none replaces
  // it.
  pet->is_walking = true;
  pet->speak("play");
  EXPECT_FALSE(bubble(pet));
}

TEST_F(Speech, NearTheRightEdgeTheBubbleIsMirrored) {
  // At x 460 on a stage 480 wide there is no room for a bubble to the right of the pet.
  auto pet = make_pet({}, 460, 250);
  pet->speak("eat");
  run_for(1300);
  auto b = bubble(pet);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->x_scale, -1, 1e-6);
  EXPECT_LT(b->x, pet->x);
  // The icon has a negative scale of its own. Multiplied by the bubble's -1 it comes out positive,
  // so the picture is not mirrored along with the bubble.
  EXPECT_LT(b->icon->x_scale, 0);
}

TEST_F(Speech, TouchingAWishGoesWhereItLeads) {
  auto b = bubble_on_stage("eat");
  // The point is 30 to the right of the bubble's origin and 25 above it. The backdrop count stays
  // 0 because the bubble consumes the touch.
  touch(TouchPhase::began, 130, 175);
  EXPECT_EQ(backdrop_touches, 0);
  touch(TouchPhase::ended, 130, 175);
  // One press for the whole tap, not one for each phase. Since forward is on, the real handler
  // also runs, and it is what leads to the kitchen.
  ASSERT_EQ(hud_->button_presses.size(), 1u);
  EXPECT_EQ(hud_->button_presses[0].value("name", ""), "status_button");
  run_for(500);
  EXPECT_EQ(scenes_->current_name(), "home_kitchen");
}

TEST_F(Speech, AWishForASceneTheGameLacksLeavesTheRoomAndItsHud) {
  // The piano's scene is not registered here: the touch changes nothing.
  scenes_->goto_scene("home_kitchen");
  run_for(500);
  bubble_on_stage("piano");
  touch(TouchPhase::began, 130, 175);
  run_for(500);
  EXPECT_EQ(scenes_->current_name(), "home_kitchen");
  // The HUD has to stay visible as well: hiding it for a scene change that cannot happen would
  // leave the player in the room without controls.
  EXPECT_TRUE(hud_->isVisible);
  // Once the scene is there, the same wish hides the HUD and goes.
  scenes_->register_scene("music_room", [] { return std::make_shared<engine::scene::Scene>(); });
  bubble_on_stage("piano");
  touch(TouchPhase::began, 130, 175);
  run_for(500);
  EXPECT_EQ(scenes_->current_name(), "music_room");
  EXPECT_FALSE(hud_->isVisible);
}

TEST_F(Speech, AWishThatLeavesTheLandKeepsWhereItsPetStood) {
  // The land tells where its pet stands; a wish from anywhere else keeps nothing.
  scenes_->register_scene("home_tolvyland", [] { return std::make_shared<engine::scene::Scene>(); });
  // The hook gives a fixed position whichever scene is current, so only the scene the wish leaves
  // from can make the two rounds differ.
  lib_stats::land_position_now() = [] { return std::optional<double>(1234.5); };
  for (const char* from : {"home_kitchen", "home_tolvyland"}) {
    // Clears what an earlier round may have kept, so that the result below can only come from this
    // touch.
    lib_stats::clear_tolvyland_position();
    scenes_->goto_scene(from);
    run_for(500);
    bubble_on_stage("hospital");
    touch(TouchPhase::began, 130, 175);
    run_for(500);
    ASSERT_EQ(scenes_->current_name(), "home_hospital_reception") << from;
    EXPECT_EQ(lib_stats::take_tolvyland_position(),
              std::string(from) == "home_tolvyland" ? std::optional<double>(1234.5) : std::nullopt) << from;
  }
  // The hook is global and would otherwise still answer 1234.5 in later tests.
  lib_stats::land_position_now() = nullptr;
}

TEST_F(Speech, TheHospitalWishInsideTheHospitalOnlyConsumesTheTouch) {
  scenes_->goto_scene("home_hospital_reception");
  run_for(500);
  bubble_on_stage("hospital");
  touch(TouchPhase::began, 130, 175);
  // The touch leads nowhere, yet it must not fall through to what lies behind the bubble.
  EXPECT_EQ(backdrop_touches, 0);
  run_for(500);
  EXPECT_EQ(scenes_->current_name(), "home_hospital_reception");
}

TEST_F(Speech, InTutorialModeTheTouchPassesThrough) {
  lib_stats::state().tutorial_mode = true;
  bubble_on_stage("eat");
  touch(TouchPhase::began, 130, 175);
  // The same touch that is consumed in normal play now reaches the backdrop, and the HUD gets no
  // press.
  EXPECT_EQ(backdrop_touches, 1);
  EXPECT_TRUE(hud_->button_presses.empty());
}

TEST_F(Speech, TheHenWishWaitsForTheHenTimer) {
  struct Case {
    double hours_since_milking;
    bool dialog;
  };
  // One hour after milking the hen still rests, so a timer dialog opens and the scene stays. After
  // 13 hours the rest is over and the mini-game starts.
  for (const Case& c : {Case{1, true}, Case{13, false}}) {
    scenes_->goto_scene("test_room");
    run_for(500);
    // A dialog left from the case before would be mistaken for this case's answer.
    hud_->destroy_popup();
    // The start of the rest is stored in seconds, so the hours are multiplied by 3600 and taken
    // from the present time.
    lib_stats::set_game_data("cow_sleep", lib_stats::now() - c.hours_since_milking * 3600, true);
    auto b = bubble_on_stage("hen");
    touch(TouchPhase::began, 130, 175);
    run_for(500);
    EXPECT_EQ(hud_->popup() && hud_->popup()->name == "grow_timer_dialog", c.dialog) << c.hours_since_milking;
    EXPECT_EQ(scenes_->current_name(), c.dialog ? "test_room" : "minigame_hen") << c.hours_since_milking;
    b->destroy();
  }
}

TEST_F(Speech, MuteLeavesDustAndCancelsAPendingDream) {
  auto pet = make_pet();
  pet->dream(500);
  pet->mute();
  // Runs past the dream's delay of 500, so a dream that was still pending would have shown by now.
  run_for(600);
  EXPECT_FALSE(bubble(pet));
  pet->speak("eat");
  run_for(1300);
  pet->mute();
  EXPECT_FALSE(bubble(pet));
  EXPECT_TRUE(lib_particles::particles().is_running("E_DUST_CLOUD"));
}

TEST_F(Speech, SleepRunsTheZzzEmitterAboveTheHead) {
  auto pet = make_pet();
  auto& kit = lib_particles::particles();
  pet->sleep(true, 100);
  run_for(50);
  // The emitter may not exist before the delay of 100 has passed, so it is asked whether it runs
  // only if it is there. At 50 it must not run; at 150 it must.
  EXPECT_FALSE(kit.has_emitter("E_ZZZ") && kit.is_running("E_ZZZ"));
  run_for(100);
  ASSERT_TRUE(kit.has_emitter("E_ZZZ"));
  EXPECT_TRUE(kit.is_running("E_ZZZ"));
  auto node = kit.emitter_node("E_ZZZ");
  // The emitter sits 45 to the right of the pet's position and 110 above it, y growing downwards.
  EXPECT_NEAR(node->x, pet->x + 45, 1e-6);
  EXPECT_NEAR(node->y, pet->y - 110, 1e-6);
  pet->sleep(false);
  EXPECT_FALSE(kit.is_running("E_ZZZ"));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Each test creates the pet itself before its first call(), which uses the pointer without a
// check.
class Phone : public Speech {
 protected:
  // The key the pet wishes for after a call.
  std::string call(const std::string& caller, const std::string& event_id = "main_character") {
    // Muting first removes the bubble of the call before, so the key returned belongs to this
    // call. An empty string means the call brought no wish.
    pet->mute();
    pet->phone_call(Json{{"name", "phone_call"}, {"caller", caller}, {"phase", "ended"}, {"event_id", event_id}});
    auto b = bubble(pet);
    return b ? b->say_what : "";
  }
  lc::CharacterPtr pet;
};

TEST_F(Phone, MiniGameCallsDrawEachQualifyingGameOnceThenRefill) {
  pet = make_pet();
  lib_stats::set_stats_data("level", 2);  // bubble shooter, solitaire and archer are open
  // A multiset, since a game drawn twice would be hidden in a plain set.
  std::multiset<std::string> heard;
  for (int i = 0; i < 3; ++i) heard.insert(call("mng"));
  EXPECT_EQ(heard, (std::multiset<std::string>{"archer", "bubble_shooter", "solitaire"}));
  // The bag of games still to be drawn is saved with the game data. Three draws from three games
  // leave it empty; the next call refills it with three and takes one, which leaves two.
  EXPECT_EQ(*lib_stats::get_game_data("phone_minigames"), Json::array());
  EXPECT_FALSE(pet->can_random_walk);
  EXPECT_NE(call("mng"), "");
  EXPECT_EQ(lib_stats::get_game_data("phone_minigames")->size(), 2u);

  // A saved bag of the wrong form is rebuilt.
  for (const Json& bad : {Json("archer"), Json::array({"no_such_game"}), Json::array({3})}) {
    // The bad forms are a plain string, a list with an unknown game and a list with a number. Each
    // is thrown away and the bag filled anew: three games, one drawn, two left.
    lib_stats::set_game_data("phone_minigames", bad);
    EXPECT_NE(call("mng"), "") << bad.dump();
    EXPECT_EQ(lib_stats::get_game_data("phone_minigames")->size(), 2u) << bad.dump();
  }
}

TEST_F(Phone, AMissingMiniGameRowIsLeftOutOfTheBag) {
  pet = make_pet();
  // The speech tables are read once, so this loads them while the resource folder is still the
  // real one. The folder set further down gets only the mini-game definitions.
  lc::speech_tables();
  std::ifstream in(g_.resource_dir / "data/minigames_def.json");
  Json defs = Json::parse(in);
  // Rows 1 to 20 stay, while the phone table still names 23 games, so three of them have no
  // definition.
  defs["games"].erase(defs["games"].begin() + 20, defs["games"].end());  // rows 21 to 23 are gone
  std::filesystem::create_directories(docs_ / "data");
  write("data/minigames_def.json", defs.dump());
  g_.resource_dir = docs_;
  lib_stats::set_stats_data("level", 100);
  EXPECT_NE(call("mng"), "");
  EXPECT_EQ(lib_stats::get_game_data("phone_minigames")->size(), 19u) << "the twenty rows left, one drawn";
  // One log line for each of the three missing rows.
  EXPECT_EQ(lines_with("no mini-game definition"), 3);
}

TEST_F(Phone, PlaceCallsSpeakTheirPlaceAndOtherPetsCallsAreIgnored) {
  pet = make_pet();
  EXPECT_EQ(call("fitness"), "gym");
  EXPECT_EQ(call("friend"), "friend");
  std::set<std::string> music;
  // The music room picks one of two instruments at random. With even odds, twenty calls miss one
  // of them about once in 500,000 runs.
  for (int i = 0; i < 20; ++i) music.insert(call("music_room"));
  EXPECT_EQ(music, (std::set<std::string>{"drums", "piano"}));
  // The call belongs to another pet's event id. As call() has already muted the pet, no bubble
  // remains and the key is empty.
  EXPECT_EQ(call("school", "another_dog"), "");
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

class Commands : public Speech {
 protected:
  void SetUp() override {
    Speech::SetUp();
    lc::Options o;
    o.char_touch = true;
    pet = make_pet(o);
    run_for(50);
  }
  // Points into the list of recorded updates, so the result holds only until the next update is
  // posted or the list is cleared. Null when nothing was posted.
  const Json* last_update() const { return posted_.empty() ? nullptr : &posted_.back(); }
  lc::CharacterPtr pet;
};

TEST_F(Commands, GesturesBecomeTricksOrRefusals) {
  struct Case {
    std::string direction;
    Json allowed;
    bool refuse_check;
    std::string action, speech, state;
  };
  // A null allowed list sets no limit. With the list 1, 2 the gesture "n", which is command 3, is
  // refused without a word, while a refusal by the callback also shows "danger". Both refusals put
  // the pet back on the floor.
  const std::vector<Case> cases{
      {"c", Json(), false, "school_4", "", "following_command"},
      {"sw", Json(), false, "school_1", "", "following_command"},  // a stay trick keeps the pose
      {"", Json(), false, "idle", "", "floor"},                   // a stroke too long or slow
      {"e", Json(), true, "deny_action", "danger", "floor"},
      {"n", Json::array({1, 2}), false, "deny_action", "", "floor"},
  };
  for (const auto& c : cases) {
    // The round before may have left the pet following a command, so each one starts from the
    // floor pose.
    pet->current_state = "floor";
    // The callback answers only the condition check, with a boolean; for other phases it returns
    // null. It refers to this round's case and is replaced in the next round.
    pet->set_command_callback([&](const Json& info) {
      return info.value("phase", "") == "check_condition" ? Json(!c.refuse_check) : Json();
    });
    pet->listen_to_command(true);
    ASSERT_EQ(pet->current_state, "listening_to_command") << c.direction;
    ASSERT_TRUE(pet->items.count("swiper"));
    EXPECT_EQ(bubble(pet)->say_what, "question");
    // Listening may itself post updates. Clearing the list here means the last update can only
    // come from the swipe.
    posted_.clear();
    pet->on_swipe(c.direction, c.allowed);
    ASSERT_TRUE(last_update()) << c.direction;
    EXPECT_EQ(last_update()->value("action", ""), c.action) << c.direction;
    EXPECT_EQ(last_update()->value("speech", ""), c.speech) << c.direction;
    EXPECT_EQ(pet->current_state, c.state) << c.direction;
    EXPECT_FALSE(pet->items.count("swiper")) << c.direction;
  }
}

// Game services that count the achievement steps they are sent.
class CountingServices : public GameNetworks {
 public:
  void increment_achievement(const std::string& name, double amount) override { steps[name] += amount; }
  void submit_event(const std::string&, double) override {}
  void sync_owned_items(bool) override {}
  std::map<std::string, double> steps;
};

TEST_F(Commands, InTheSchoolEachTrickCountsForTheTrainerAchievementOnce) {
  auto services = std::make_shared<CountingServices>();
  g_.gamenetworks = services;
  scenes_->register_scene("home_school", [] { return std::make_shared<engine::scene::Scene>(); });
  scenes_->goto_scene("home_school");
  run_for(300);
  // The gestures stand for commands 4, 4 and 3. The repeated 4 adds nothing, so the achievement
  // gets two steps, and each learnt command is marked with 1 in the game data.
  for (const char* dir : {"c", "c", "n"}) {
    pet->current_state = "floor";
    pet->listen_to_command(true);
    pet->on_swipe(dir);
  }
  EXPECT_EQ(services->steps["achievement_dog_trainer"], 2);
  EXPECT_EQ(*lib_stats::get_game_data("command_4"), 1);
  EXPECT_EQ(*lib_stats::get_game_data("command_3"), 1);
  g_.gamenetworks.reset();
}

TEST_F(Commands, ATapBesideThePetWhileListeningGivesTheBarkTrick) {
  pet->listen_to_command(true);
  ASSERT_EQ(pet->current_state, "listening_to_command");
  posted_.clear();
  // A short tap has no direction, yet it gives command 4, the same trick as the gesture "c".
  touch(TouchPhase::began, 100, 150);
  run_for(50);
  touch(TouchPhase::ended, 100, 150);
  run_for(600);
  EXPECT_EQ(posted("school_4"), 1);
  EXPECT_EQ(pet->current_state, "following_command");
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

class Wardrobe : public Speech {
 protected:
  void SetUp() override {
    Speech::SetUp();
    pet = make_pet();
    // A high level, so that items are not ruled out for being locked unless a test lowers it.
    lib_stats::set_stats_data("level", 100);
  }
  std::optional<lc::WardrobeWish> pick() { return lc::pick_wardrobe_wish(); }
  void hours(double h) { device_clock_->advance(h * 3600); }
  // Owns every item of the wished-for categories but the listed ones.
  void own_all_but(const std::set<std::pair<std::string, int>>& keep) {
    lib_stats::Change change;  // every item stored at once, not one file write an item
    // The last argument of save_owned_item takes ownership away. The listed items are thus
    // actively set to not owned, which matters when a test calls this again with another list.
    for (const auto& cat : lc::wardrobe_wish_categories())
      for (int i = 1; i <= int(items_def_wardrobe::list(cat).size()); ++i)
        lib_stats::save_owned_item("wardrobe", cat, i, keep.count({cat, i}) > 0);
    change.commit();
  }
  lc::CharacterPtr pet;
};

TEST_F(Wardrobe, WishesComeAfterTheirPausesAndChangeAfterThreeDays) {
  EXPECT_FALSE(pick()) << "the first try only starts the 48 h wait";
  hours(48 - 0.01);
  EXPECT_FALSE(pick());
  hours(0.01);
  auto first = pick();
  // The wish is chosen at hour 48. Asking again at 53.9 gives none and does not restart the 6 h
  // pause, for at hour 54 the same wish is back with its first time.
  ASSERT_TRUE(first);
  hours(5.9);
  EXPECT_FALSE(pick()) << "no sooner than 6 h after a wish";
  hours(0.1);
  auto again = pick();
  ASSERT_TRUE(again);
  EXPECT_EQ(std::make_pair(again->name, again->index), std::make_pair(first->name, first->index));
  EXPECT_EQ(again->time, first->time);

  // Hour 54 plus 66.1 is 120.1, which is 72.1 h after the choice at hour 48. The new pick may be
  // the same item by chance, so the test compares the times and not the names.
  hours(66 + 0.1);  // more than 72 h since it was chosen: a new pick
  auto renewed = pick();
  ASSERT_TRUE(renewed);
  EXPECT_GT(renewed->time, first->time);

  lib_stats::save_owned_item("wardrobe", renewed->name, renewed->index);
  // Waits out the 6 h pause first; otherwise the missing wish would prove nothing about the
  // purchase.
  hours(6);
  EXPECT_FALSE(pick()) << "an owned wish is dropped";
  const Json* kept = lib_stats::get_game_data("wardrobe_speech_data");
  EXPECT_TRUE(!kept || kept->is_null());
  hours(23.9);
  EXPECT_FALSE(pick()) << "a bought wish gives 24 h of rest";
  hours(0.1);
  EXPECT_TRUE(pick());
}

TEST_F(Wardrobe, OnlyOpenUnownedItemsOfTheTenCategoriesAreWished) {
  lib_stats::set_game_data("wardrobe_speech_time", 0);
  struct Case {
    std::pair<std::string, int> left;  // the one item not owned
    double level;
    bool pack_on;
    bool wished;
  };
  const Case cases[] = {{{"hats", 2}, 100, false, true},
                        {{"costume", 18}, 100, false, false},  // a pack switched off
                        {{"costume", 18}, 100, true, true},
                        {{"clothes", 8}, 1, false, false},  // above the level
                        {{"skins", 2}, 100, false, false},  // fur, eyes and eyelashes never
                        {{"eyelashes", 1}, 100, false, false}};
  for (const Case& c : cases) {
    // Skins and eyelashes are not among the ten categories, so naming one of them here leaves
    // every item that can be wished for owned, and no candidate remains.
    own_all_but({c.left});
    lib_stats::set_stats_data("level", c.level);
    g_.zerilo_settings["item_packs"]["christmas"] = c.pack_on;
    // Drops the wish kept from the case before and ends its pause, so each case makes a fresh
    // pick.
    lib_stats::set_game_data("wardrobe_speech_data", Json());
    lib_stats::set_game_data("wardrobe_speech_time", 0);
    auto w = pick();
    ASSERT_EQ(bool(w), c.wished) << c.left.first << " " << c.left.second;
    if (w) { EXPECT_EQ(std::make_pair(w->name, w->index), c.left); }
  }
}

TEST_F(Wardrobe, SavedWishesOfTheWrongFormAreRebuilt) {
  // With a single candidate left, the random pick has one possible result: hat 3.
  own_all_but({{"hats", 3}});
  for (const Json& bad : {Json{{"name", "skins"}, {"index", 1}, {"time", 1}}, Json{{"name", "hats"}, {"index", 999}},
                          Json{{"name", "hats"}, {"index", 1}, {"time", "yesterday"}}, Json("hats"), Json::array()}) {
    lib_stats::set_game_data("wardrobe_speech_data", bad);
    // Each bad wish is tried twice. With a time that is no number the first wait starts and
    // nothing is shown; with time 0 the wait is over and a proper wish replaces the bad one.
    lib_stats::set_game_data("wardrobe_speech_time", "soon");
    EXPECT_FALSE(pick()) << "a time that is no number starts the first wait: " << bad.dump();
    lib_stats::set_game_data("wardrobe_speech_time", 0);
    auto w = pick();
    ASSERT_TRUE(w) << bad.dump();
    EXPECT_EQ(std::make_pair(w->name, w->index), std::make_pair(std::string("hats"), 3));
  }
  EXPECT_FALSE(lc::new_wardrobe_bubble("hats", 999));
  // Skin 1 exists in the item list but is refused for its category, whereas hat 999 is refused for
  // its index.
  EXPECT_FALSE(lc::new_wardrobe_bubble("skins", 1));
}

TEST_F(Wardrobe, TheDollWearsTheItemWhereItsCategoryPutsIt) {
  struct Case {
    std::string category;
    int index;
    double doll_scale;
    int order;  // the item's place in the doll's draw order, from 1 at the back
    int parts;  // the doll's own parts shown
  };
  // Hats and glasses show only the head, so the item comes second, in front of it. Wings come
  // first, behind all five parts, and a neck item comes sixth, in front of them.
  const Case cases[] = {{"clothes", 1, 0.5, 4, 5}, {"bottoms", 2, 0.5, 3, 5}, {"hats", 1, 0.4, 2, 1},
                        {"glasses", 1, 0.45, 2, 1}, {"wings", 1, 0.5, 1, 5}, {"costume", 3, 0.3, 4, 5},
                        {"neck", 1, 0.5, 6, 5}};
  for (const Case& c : cases) {
    auto b = lc::new_wardrobe_bubble(c.category, c.index);
    ASSERT_TRUE(b) << c.category;
    auto doll = std::dynamic_pointer_cast<engine::display::Group>(b->icon);
    ASSERT_TRUE(doll && doll->name == "doll");
    EXPECT_EQ(doll->x_scale, c.doll_scale) << c.category;
    const auto& kids = doll->children();
    int parts = 0, at = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const std::string& n = kids[i]->name;
      // Children are listed from back to front, so the position plus one is the place in the draw
      // order.
      if (n == "item") at = int(i + 1);
      if (n == "leg_r" || n == "leg_l" || n == "body" || n == "arm_l" || n == "head") ++parts;
    }
    EXPECT_EQ(at, c.order) << c.category;
    EXPECT_EQ(parts, c.parts) << c.category;
    const Json& row = items_def_wardrobe::item(c.category, c.index)->row;
    const auto& item = kids[std::size_t(at - 1)];
    double y = row["off_y"].get<double>();
    // The rows measure off_y differently by category. An off_y of 10 puts a neck item or wings at
    // -10, a hat at -70 - 24 - 10 = -104 and glasses at -80; the others use it unchanged.
    if (c.category == "neck" || c.category == "wings") y = -y;
    if (c.category == "hats") y = -70 - 24 - y;
    if (c.category == "glasses") y = -70 - y;
    EXPECT_EQ(item->y, y) << c.category;
  }
}

TEST_F(Wardrobe, BrimsBehindTheHeadTrouserFeetAndHiddenLegsFollowTheirRows) {
  // Lists the doll's children from back to front, or nothing when the item has no bubble.
  auto names = [](const std::string& category, int index) {
    std::vector<std::string> out;
    auto b = lc::new_wardrobe_bubble(category, index);
    if (!b) return out;
    for (const auto& k : std::dynamic_pointer_cast<engine::display::Group>(b->icon)->children()) out.push_back(k->name);
    return out;
  };
  // A brim's back goes behind the head; extra 2 puts the hat at place 8 (on top of so few
  // parts), extra 1 behind everything.
  EXPECT_EQ(names("hats", 4), (std::vector<std::string>{"back", "head", "item"}));
  EXPECT_EQ(names("hats", 6), (std::vector<std::string>{"item", "head"}));
  const auto trousers = names("bottoms", 3);
  for (const char* n : {"mid_leg_l", "bot_leg_l", "mid_leg_r", "bot_leg_r"})
    EXPECT_NE(std::find(trousers.begin(), trousers.end(), n), trousers.end()) << n;
  const auto shorts = names("bottoms", 2);  // a leg and no foot piece
  EXPECT_NE(std::find(shorts.begin(), shorts.end(), "mid_leg_l"), shorts.end());
  // Shorts have the middle leg piece but no foot piece, so the doll must not invent one.
  EXPECT_EQ(std::find(shorts.begin(), shorts.end(), "bot_leg_l"), shorts.end());
  const auto dress = names("costume", 12);
  // This costume hides the left leg only; the right one must still be drawn.
  EXPECT_EQ(std::find(dress.begin(), dress.end(), "leg_l"), dress.end()) << "hide_leg";
  EXPECT_NE(std::find(dress.begin(), dress.end(), "leg_r"), dress.end());
  // Fur, eyes and eyelashes have previews for the shop but are never a wish.
  for (const char* c : {"skins", "eyes", "eyelashes"}) {
    EXPECT_TRUE(items_def_wardrobe::item(c, 1)->row.contains("img")) << c;
    EXPECT_FALSE(lc::new_wardrobe_bubble(c, 1)) << c;
  }
}

TEST_F(Wardrobe, TouchingTheWishOpensTheClothesShopOnTheItem) {
  own_all_but({{"shoes", 2}});
  lib_stats::set_game_data("wardrobe_speech_time", 0);
  // The shop is not opened here; the test looks only at the press and at the item chosen for it.
  hud_->forward = false;
  pet->x = 130, pet->y = 300;
  pet->request_wardrobe();
  auto b = bubble(pet);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->say_what, "wardrobe");
  run_for(1300);
  touch(TouchPhase::began, b->x + 31, b->y - 27);
  ASSERT_EQ(hud_->button_presses.size(), 1u);
  // The press names just the clothes shop. Which item to open it on travels separately, through
  // the two active_wardrobe values checked next.
  EXPECT_EQ(hud_->button_presses[0], (Json{{"name", "button_buy"}, {"which", "clothes"}, {"no_transition", true}}));
  EXPECT_EQ(g_.active_wardrobe, "shoes");
  EXPECT_EQ(g_.active_wardrobe_index, 2);

  pet->mute();
  // The first wish started a new pause. Setting the time back to 0 ends it, so that the pet's pose
  // is the only reason left for showing no bubble.
  lib_stats::set_game_data("wardrobe_speech_time", 0);
  pet->current_state = "bed";
  pet->request_wardrobe();
  EXPECT_FALSE(bubble(pet)) << "only a pet standing on the floor wishes";
}

}  // namespace
}  // namespace game::testing
