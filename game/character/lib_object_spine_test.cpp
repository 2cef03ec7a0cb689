/*
 * Runs spine objects inside the toolkit fixture against small JSON tables written to disk for each
 * test. Most tests send an action over the bus, step the clock with run_for and then check which
 * clip plays, which callbacks fired and which actions were posted in turn. Objects in "sequences"
 * mode go through the event and sequence tables, while those in "manual" mode get no tables and
 * are driven through their animation state directly. Expected times follow from the clip lengths,
 * so a changed table entry shifts the waits as well.
 */
#include "game/character/lib_object_spine.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/toolkit_test_support.hpp"
#include "game/state/event_callbacks.hpp"

namespace game::testing {
namespace {

using lib_object_spine::SpineObjectPtr;
namespace fs = std::filesystem;

// The animal of engine/skeleton/testdata/animal.json with tables of its own: clip ids 1..6 are
// idle_1, idle_2, random_1, touch_1, touch_2 and sing (1 s each, the touches 0.5 s).
const char* kClips = R"([{"id":"1","name":"idle_1"},{"id":"2","name":"idle_2"},{"id":"3","name":"random_1"},
  {"id":"4","name":"touch_1"},{"id":"5","name":"touch_2"},{"id":"6","name":"sing"}])";
// The numbers are clip ids from kClips. The sequence touch plays clip 4 and then clip 5, 0.5 s +
// 0.5 s = 1 s, which is why tests wait 1100 ms to see it end.
const char* kSequences = R"({
  "idle": [{"id":1,"name":"idle","id_animation_start":[1]}],
  "random": [{"id":1,"name":"random","id_animation_start":[3]}],
  "touch": [{"id":1,"name":"touch","id_animation_start":[4],"id_animation_end":[5]}],
  "must": [{"id":1,"name":"must","id_animation_start":[6],"must_finish":1}],
  "loop_seq": [{"id":1,"name":"loop_seq","id_animation_start":[2,1]}]
})";
// The keys are the actions sent on the bus, and anim_name picks the sequence. The two names may
// differ: loop plays loop_seq and poke plays random. The action nothing names a sequence that
// kSequences does not have, which tests the fallback.
const char* kEvents = R"({
  "idle": {"animation": {"anim_name": "idle", "to_setup": true}},
  "touch": {"animation": {"anim_name": "touch", "to_setup": true}},
  "must": {"animation": {"anim_name": "must", "to_setup": true}},
  "loop": {"animation": {"anim_name": "loop_seq", "is_loop": true}},
  "chain": {"animation": {"anim_name": "touch", "next_sequence": "poke", "next_is_action": true}},
  "poke": {"animation": {"anim_name": "random"}},
  "nothing": {"animation": {"anim_name": "nothing"}}
})";

// Holds the objects a test makes, so that they outlive the local variables and can be destroyed in
// TearDown, and records the clips started and the actions posted.
class SpineTest : public ToolkitTest {
 protected:
  // The base set-up has to come first, since rt_ and docs_ are used right after it. Pointing
  // resource_dir at docs_ makes the files written here the ones the objects load.
  void SetUp() override {
    ToolkitTest::SetUp();
    rt_->screen().window_width = 480;
    rt_->screen().window_height = 320;
    g_.resource_dir = docs_;
    fs::create_directories(docs_ / "animals" / "clips");
    fs::create_directories(docs_ / "data");
    fs::copy_file(fs::path(TOLVY_SOURCE_DIR) / "engine/skeleton/testdata/animal.json", docs_ / "animals/animal.json");
    write("animals/def_animations_animal.json", kClips);
    write("animals/def_sequences_animal.json", kSequences);
    write("data/def_events_animal.json", kEvents);
    // Records each string action posted on animal_event, both those the test sends and those an
    // object chains by itself. Events that are no object or carry no action are skipped, as one
    // test posts such an event on purpose.
    rt_->bus().add("animal_event", [this](Json& e) {
      if (e.is_object() && e.contains("action")) posted_.push_back(e["action"].get<std::string>());
    });
  }
  // Objects go before the base fixture is taken down, while what they were built on is still
  // there. The check leaves out those already destroyed.
  void TearDown() override {
    for (auto& o : made_)
      if (!o->destroyed()) o->destroy();
    ToolkitTest::TearDown();
  }
  // Only the mode "sequences" gets an event name and tables. The position 240, 200 lies inside the
  // 480 by 320 window, which matters because an object off screen does not advance its animation.
  lib_object_spine::Params params(const std::string& mode = "sequences") {
    lib_object_spine::Params p;
    p.json_filename = "animals/animal";
    p.animation_mode = mode;
    if (mode == "sequences") {
      p.animations_event_name = "animal_event";
      p.animations_filename = "animals/def_animations_animal";
      p.sequences_filename = "animals/def_sequences_animal";
      p.events_filename = "def_events_animal.json";
    }
    p.x = 240;
    p.y = 200;
    return p;
  }
  // Made, shown, created and started; records the clips as they start.
  SpineObjectPtr make(lib_object_spine::Params p) {
    auto o = lib_object_spine::new_spine_object(p);
    stage_->insert(o);
    // The handler is stored in the object itself, so a strong pointer in it would form a cycle and
    // the object would never be freed.
    std::weak_ptr<lib_object_spine::SpineObject> w = o;
    // Set before create() and start(), so that a clip started by either of them is recorded too.
    o->on_spine_event = [this, w](const lib_object_spine::SpineEvent& e) {
      if (e.phase == "onStart")
        if (auto s = w.lock()) started_.push_back(s->current_clip());
    };
    o->create();
    o->start(true);
    made_.push_back(o);
    return o;
  }
  SpineObjectPtr make() { return make(params()); }
  // The extra fields are taken by value because the action is written into them before posting.
  void send(const std::string& action, Json extra = Json::object()) {
    extra["action"] = action;
    rt_->bus().post("animal_event", extra);
  }
  std::string last_started() const { return started_.empty() ? "" : started_.back(); }
  // Registers a counting callback and returns the Json that stands for it, so it can travel inside
  // an event. The lambda keeps the bare pointer, so the counter must live until the last run_for
  // that could call it.
  Json counter(int* n) {
    return event_callbacks::add([n](Json&) { ++*n; });
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(docs_ / name) << text;
  }

  std::vector<SpineObjectPtr> made_;
  // Both lists are in order of time. After the action chain, for example, posted_ begins with
  // "chain", sent by the test, followed by "poke", posted by the object.
  std::vector<std::string> started_, posted_;
};

// The first two idles play idle_1 and the third random_1, after which the count begins anew. The
// touch in fifth place drops the one idle counted since, so two more idles play idle_1. The event
// without an action neither counts nor resets, and the next idle is the third again.
TEST_F(SpineTest, EveryThirdIdleInARowPlaysRandomAndOtherActionsRestartTheCount) {
  auto o = make();
  struct Step {
    const char* action;  // "" sends an event without an action: ignored
    const char* clip;    // the clip playing after it
  };
  const Step steps[] = {{"idle", "idle_1"}, {"idle", "idle_1"}, {"idle", "random_1"}, {"idle", "idle_1"},
                        {"touch", "touch_1"}, {"idle", "idle_1"}, {"idle", "idle_1"}, {"", "idle_1"},
                        {"idle", "random_1"}};
  for (const Step& s : steps) {
    if (*s.action) send(s.action);
    else rt_->bus().post("animal_event", Json{{"what", 1}});
    // 100 ms is past the 50 ms within which a later run replaces an earlier one, and well short of
    // the shortest clip, 0.5 s, so the sequence cannot end and chain between steps.
    run_for(100);
    EXPECT_EQ(o->current_clip(), s.clip) << "after " << s.action;
  }
}

// While a must_finish sequence plays, a plain action is dropped together with its callback. At the
// end on_must_finish_animation is called in place of the action's anim_callback, so hook is 1 and
// called stays 0.
TEST_F(SpineTest, MustFinishSequenceIgnoresPlainActionsAndEndsThroughItsHook) {
  auto o = make();
  int called = 0, hook = 0;
  o->on_must_finish_animation = [&](const std::string&, const Json&) { ++hook; };
  send("must", {{"anim_callback", counter(&called)}});
  run_for(100);
  ASSERT_EQ(o->current_clip(), "sing");
  int cb = 0;
  send("touch", {{"callback", counter(&cb)}});
  run_for(100);
  EXPECT_EQ(o->current_clip(), "sing");
  EXPECT_EQ(cb, 0) << "an ignored action's callback is not called";
  // With the two waits before it this makes 1200 ms, past the end of the 1 s clip sing.
  run_for(1000);
  EXPECT_EQ(hook, 1);
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(o->must_finish_animation);

  // The second half shows the way round the rule: with force_animation, touch replaces sing only
  // 100 ms after it was asked for.
  send("must");
  run_for(100);
  send("touch", {{"force_animation", true}});
  run_for(100);
  EXPECT_EQ(o->current_clip(), "touch_1");
}

// A sequence that ends either calls the action's anim_callback or asks for idle, not both. The
// callback receives the object's current_state and idx, so one handler can tell which object
// finished.
TEST_F(SpineTest, SequenceEndChainsToIdleUnlessTheActionBringsItsOwnCallback) {
  auto o = make();
  o->current_state = "perch";
  o->idx = "bird_1";
  Json seen;
  send("touch", {{"anim_callback", event_callbacks::add([&](Json& a) { seen = a; })}});
  run_for(1100);
  EXPECT_EQ(seen, (Json{{"current_state", "perch"}, {"idx", "bird_1"}}));
  EXPECT_TRUE(posted_ == std::vector<std::string>{"touch"}) << "nothing chained by itself";
  // With a callback the object is left without a clip, since nothing asked for the next one.
  EXPECT_EQ(o->current_clip(), "");

  send("touch");
  run_for(1100);
  EXPECT_EQ(posted_.back(), "idle");
  EXPECT_EQ(o->current_clip(), "idle_1");
}

TEST_F(SpineTest, InterruptedAndLoopingSequencesNeverCallBack) {
  auto o = make();
  int looped = 0, cut = 0;
  send("loop", {{"anim_callback", counter(&looped)}});
  // loop_seq alternates two clips of 1 s: idle_2, idle_1, then idle_2 again from about 2 s on, so
  // at 2.5 s the third clip is playing. By then the list has been through once without a callback.
  run_for(2500);
  EXPECT_EQ(o->current_clip(), "idle_2");
  send("touch", {{"anim_callback", counter(&cut)}});
  // 200 ms lies inside touch_1, which lasts 0.5 s, so the idle cuts the sequence off. The 3 s
  // after it leave ample time for a late callback to show up.
  run_for(200);
  send("idle");
  run_for(3000);
  EXPECT_EQ(looped, 0);
  EXPECT_EQ(cut, 0);
}

// No time passes between the two sends. That started_ holds sing alone proves touch_1 never began,
// which looking at the current clip would not show.
TEST_F(SpineTest, OfTwoRunsWithinFiftyMillisecondsOnlyTheSecondPlays) {
  auto o = make();
  send("touch");
  send("must");
  run_for(100);
  EXPECT_TRUE(started_ == std::vector<std::string>{"sing"});
  EXPECT_TRUE(o->must_finish_animation);
}

// With next_is_action the name in next_sequence is posted as an action and looked up in kEvents.
// There is no sequence called poke, so random_1 can only start by way of poke's row.
TEST_F(SpineTest, NextIsActionGoesThroughTheEventTable) {
  make();
  send("chain");
  run_for(1100);
  ASSERT_GE(posted_.size(), 2u);
  EXPECT_EQ(posted_[1], "poke");
  EXPECT_EQ(last_started(), "random_1") << "poke's row names the sequence random";
}

TEST_F(SpineTest, LaterSkinOfAListWinsAndNoSkinIsDefault) {
  auto p = params("manual");
  // Skins of a list are merged in order into one called combined_skin. Both red and blue have a
  // hat, and the last one put in fills the slot.
  p.skin = Json::array({"red", "blue"});
  auto o = make(p);
  EXPECT_EQ(o->skin_name, "combined_skin");
  auto* hat = o->skeleton->find_slot("hat");
  ASSERT_TRUE(hat && hat->attachment);
  EXPECT_EQ(hat->attachment->image_name(), "hat_blue");
  // A null value brings back the skin default. Setting red afterwards shows that nothing of the
  // merged skin stays behind.
  o->set_skin(Json());
  EXPECT_EQ(o->skin_name, "default");
  o->set_skin("red");
  EXPECT_EQ(o->skeleton->find_slot("hat")->attachment->image_name(), "hat_red");
}

// Clips missing from the skeleton file are read from animations_dir when first asked for, and
// three are kept at a time. The four files are copies of idle_1, as only their names matter here.
TEST_F(SpineTest, FourthClipReadDropsTheFirstParsed) {
  std::ifstream in(docs_ / "animals/animal.json");
  Json doc = Json::parse(in);
  const Json clip = doc["animations"]["idle_1"];
  doc.erase("animations");
  write("animals/bare.json", doc.dump());
  for (const char* c : {"c1", "c2", "c3", "c4"}) write(std::string("animals/clips/") + c + ".json", clip.dump());
  auto p = params("manual");
  p.json_filename = "animals/bare";
  p.animations_dir = "animals/clips/";
  auto o = make(p);
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& a : o->skeleton_data->animations()) out.push_back(a->name);
    return out;
  };
  for (const char* c : {"c1", "c2", "c3", "c4"}) ASSERT_TRUE(o->state->set_animation(0, c, false));
  EXPECT_EQ(names(), (std::vector<std::string>{"c2", "c3", "c4"}));
  // c1 was dropped when c4 was read, so queueing it reads it again and pushes out c2, by then the
  // oldest. Queueing a clip thus loads it just as setting one does.
  o->state->add_animation(0, "c1", false);
  EXPECT_EQ(names(), (std::vector<std::string>{"c3", "c4", "c1"}));
}

// At x = -2000 the object is outside the window and its track stays at 0. Back in view, a single
// frame adds the whole 5 s that were missed.
TEST_F(SpineTest, TimeOffScreenIsCaughtUpInOneUpdate) {
  auto p = params("manual");
  p.x = -2000;
  auto o = make(p);
  o->state->set_animation(0, "idle_1", true);
  run_for(5000);
  EXPECT_EQ(o->get_animation_data()->time, 0);
  o->x = 240;
  frame();
  // The track time runs on past the 1 s length of the looping clip, hence 5.0 and not 0. The
  // tolerance leaves room for the extra frame.
  EXPECT_NEAR(o->get_animation_data()->time, 5.0, 0.05);
}

TEST_F(SpineTest, ClipEventsAndLoopPassesReachTheOwner) {
  auto o = make(params("manual"));
  std::vector<lib_object_spine::SpineEvent> seen;
  // Replaces the handler that make() installed, so started_ is not filled in this test.
  o->on_spine_event = [&](const lib_object_spine::SpineEvent& e) {
    if (e.phase != "onStart") seen.push_back(e);
  };
  o->state->set_animation(0, "sing", true);
  // Two passes of 1 s each give a chirp and a completion, so seen[1] and seen[3] are the
  // completions, with loop counts 1 and 2.
  run_for(2100);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0].phase, "onEvent");
  EXPECT_EQ(seen[0].event_name, "chirp");
  EXPECT_EQ(seen[0].intValue, 2);
  EXPECT_EQ(seen[0].floatValue, 0.5);
  EXPECT_EQ(seen[0].stringValue, "high");
  EXPECT_EQ(seen[1].phase, "onComplete");
  EXPECT_EQ(seen[1].loopCount, 1);
  EXPECT_EQ(seen[3].loopCount, 2);
}

// A table without idle: the fallback stops after five idle requests that find nothing, and an
// accepted action starts the count again.
TEST_F(SpineTest, FallbackWithoutIdleStopsAfterFiveTries) {
  write("animals/def_sequences_noidle.json", R"({"touch": [{"id":1,"id_animation_start":[4]}]})");
  auto p = params();
  p.sequences_filename = "animals/def_sequences_noidle";
  make(p);
  // The test itself sends only "nothing", so each idle counted here was posted by the object.
  auto idles = [&] { return std::count(posted_.begin(), posted_.end(), "idle"); };
  send("nothing");
  run_for(5000);
  EXPECT_EQ(idles(), 5);
  EXPECT_EQ(lines_with("stops asking"), 1);
  send("nothing");
  run_for(5000);
  EXPECT_EQ(idles(), 10);
}

// A run refused while busy leaves no action pending, so the sequence still playing chains on.
TEST_F(SpineTest, RefusedBusyRunStillLetsThePlayingSequenceChain) {
  auto o = make();
  send("touch");
  run_for(100);
  // The state busy makes the object refuse must, though touch_1 goes on playing.
  o->current_state = "busy";
  send("must");
  run_for(100);
  EXPECT_FALSE(o->loading_animation);
  EXPECT_EQ(o->current_clip(), "touch_1");
  // Cleared before touch ends, or the idle it chains to would be refused as well.
  o->current_state = "";
  run_for(1000);
  EXPECT_EQ(last_started(), "idle_1");
}

// Neither a missing skeleton nor a malformed event may throw. The object exists but has no
// skeleton, and its events are still answered, so the sender's callback arrives.
TEST_F(SpineTest, BadInputGivesAnObjectThatDoesNothing) {
  auto p = params();
  p.json_filename = "animals/none";
  auto a = make(p);
  EXPECT_FALSE(a->skeleton);
  int cb = 0;
  send("touch", {{"callback", counter(&cb)}});
  run_for(500);
  EXPECT_EQ(cb, 1) << "the action is handled and plays nothing";
  make(p);
  EXPECT_EQ(lines_with("animals/none.json"), 1) << "the missing file is logged once";

  auto m = params("manual");
  // An event name of its own keeps these events away from the fixture's recorder, which reads
  // action as a string and would throw on the number 3.
  m.animations_event_name = "manual_event";
  auto manual = make(m);
  manual->start_animation_listener(true);
  int ignored = 0;
  // An ordinary action, an event that is no object, and an action that is no string. Even the
  // ordinary one is ignored in manual mode, so its callback is not called.
  for (Json e : {Json{{"action", "touch"}, {"callback", counter(&ignored)}}, Json::array({1, 2}), Json{{"action", 3}}})
    rt_->bus().post("manual_event", e);
  run_for(500);
  EXPECT_EQ(ignored, 0);
  EXPECT_EQ(manual->current_clip(), "");
}

TEST_F(SpineTest, BonesAreDrawnAsLinesThatFollowThePoseOnlyInDebugBuilds) {
  auto p = params("manual");
  p.spine_debug = true;
  // Both switches are needed: spine_debug on the object and debug in the settings. A second object
  // is made once the setting is on.
  EXPECT_FALSE(make(p)->bone_lines()) << "the setting debug is off";
  g_.zerilo_settings["debug"] = true;
  auto o = make(p);
  ASSERT_TRUE(o->bone_lines());
  const auto& lines = o->bone_lines()->children();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]->name, "body");
  auto body = std::dynamic_pointer_cast<engine::display::Line>(lines[1]);
  ASSERT_TRUE(body);
  // The body bone stands 20 units up (5 at the skeleton's scale) and is 20 long (5), pointing along x.
  EXPECT_EQ(body->points, (std::vector<double>{0, -5, 5, -5}));
  o->state->set_animation(0, "idle_1", false);
  run_for(1000);
  // points holds x and y of the start and then of the tip, so index 3 is the tip's y, and y grows
  // downwards on screen.
  EXPECT_LT(body->points[3], -5) << "turned counter-clockwise by the clip, the tip rises on screen";
}

}  // namespace
}  // namespace game::testing
