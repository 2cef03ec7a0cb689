/*
 * Drives pets frame by frame and checks what comes out: the clip on track 0, the callbacks fired,
 * the sounds and bus events, and the debug text. The usual path is to build a request, send it and
 * run frames, because a request takes effect in a frame and not at the send; some tests call the
 * pet directly instead. Sequence ends are counted through integers handed to request(), and
 * event_callbacks::pending() at zero shows that no callback handle was left behind.
 * lib_stats::state() is shared by the pets, so a test that turns friend mode on also turns it off.
 */
#include "game/character/lib_character.hpp"

#include <gtest/gtest.h>

#include <set>

#include "game/character/character_test_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::testing {
namespace {

using lib_character::Character;
using lib_character::Options;

// Short clips of the library: angry_start 0.27 s, angry_end 0.23 s, dance_a_start 0.23 s,
// dance_b_start 0.27 s, dance_c_start 0.27 s.
const std::vector<std::string> k_five = {"angry_start", "dance_a_start", "dance_b_start", "dance_c_start", "angry_end"};

class Requests : public PetTest {
 protected:
  // Runs frames, noting each clip that shows on track 0, until `done` or `ms` pass.
  std::vector<std::string> play(Character& pet, double ms, const std::function<bool()>& done = {}) {
    std::vector<std::string> seen;
    const double end = rt_->time_ms() + ms;
    // `done` is tested before each frame, so the loop stops right after the frame that made it
    // true and the caller sees the pet in that very frame.
    while (rt_->time_ms() < end && !(done && done())) {
      frame();
      // The clip is sampled once a frame, after the frame has run. A clip that starts and ends
      // between two samples leaves no entry, and a clip that repeats back to back leaves only one.
      const std::string c = pet.current_clip();
      if (!c.empty() && (seen.empty() || seen.back() != c)) seen.push_back(c);
    }
    return seen;
  }
};

// The five clips last 0.27 + 0.23 + 0.27 + 0.27 + 0.23 = 1.27 s, so 3000 ms is ample and `ended`
// stops the run early.
TEST_F(Requests, FiveClipsWithACacheOfThreePlayInOrder) {
  auto pet = make_pet();
  int ended = 0;
  send(request(k_five, "test", &ended));
  auto seen = play(*pet, 3000, [&] { return ended > 0; });
  EXPECT_EQ(ended, 1);
  // The last clip may show for less than a frame before the sequence ends.
  std::vector<std::string> want(k_five.begin(), k_five.end());
  // Only the final clip is forgiven: if another one were skipped, four clips would also be seen,
  // but they would differ from the shortened list.
  if (seen.size() == 4) want.pop_back();
  EXPECT_EQ(seen, want);
  // Queued at once: three parsed, the list emptied, then the fourth and fifth parsed.
  std::set<std::string> held;
  // The first three clips have left the list by now and still played, so emptying it does not cut
  // short clips that are already queued.
  for (auto& a : pet->skeleton_data->animations()) held.insert(a->name);
  EXPECT_EQ(held, (std::set<std::string>{"dance_c_start", "angry_end"}));
}

TEST_F(Requests, OnlyTheLastRequestOfAFramePlaysAndReplacedSequencesEndSilently) {
  auto pet = make_pet();
  int first = 0, second = 0, third = 0;
  send(request({"angry_start"}, "a", &first));
  // Sent before any frame has run, so this request takes the place of "a", whose clip never
  // starts.
  send(request({"dance_a_start", "dance_b_start"}, "b", &second));
  frame();
  EXPECT_EQ(pet->current_clip(), "dance_a_start");
  EXPECT_EQ(pet->curr_sequence, "b");
  // A new sequence in the middle of the running one: the running one's callback never fires.
  play(*pet, 100);
  // Only about 100 ms of the 230 ms dance_a_start have passed, so sequence "b" is cut off before
  // its first clip ends.
  send(request({"angry_end"}, "c", &third));
  play(*pet, 1000, [&] { return third > 0; });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, 1);
}

// A room's pet and the next room's new pet (one id) both take the new pet's first request while
// the scenes change; the old one going must not take the sequence's end from the new one, or the
// new pet stands still after it.
TEST_F(Requests, APetThatGoesLeavesASharedRequestsEndToTheOther) {
  auto leaving = make_pet();
  auto staying = make_pet();
  int ended = 0;
  send(request({"angry_start"}, "idle", &ended));
  frame();
  ASSERT_EQ(leaving->curr_sequence, "idle");
  ASSERT_EQ(staying->curr_sequence, "idle");
  // Destroyed in the middle of the 270 ms clip, while the callback that both pets share is still
  // waiting.
  leaving->destroy();
  play(*staying, 1000, [&] { return ended > 0; });
  EXPECT_EQ(ended, 1);
  // The callback has fired once and its handle is gone, so neither pet can fire it a second time.
  EXPECT_EQ(event_callbacks::pending(), 0u);
}

TEST_F(Requests, ALoopingRequestRepeatsItsFirstClip) {
  auto pet = make_pet();
  int looped = 0, next = 0;
  Json r = request({"angry_start", "dance_a_start", "dance_b_start"}, "loop", &looped);
  // With the flag set, only the first clip is used. It lasts 0.27 s, so 1500 ms hold more than
  // five rounds, and the two other clips must never show.
  r["is_loop"] = true;
  send(r);
  auto seen = play(*pet, 1500);
  EXPECT_EQ(seen, std::vector<std::string>{"angry_start"});
  send(request({"angry_end"}, "next", &next));
  play(*pet, 600, [&] { return next > 0; });
  // A loop has no end, so its callback does not fire even when another request replaces it; the
  // handle is dropped all the same, as the pending count below shows.
  EXPECT_EQ(looped, 0);
  EXPECT_EQ(next, 1);
  EXPECT_EQ(event_callbacks::pending(), 0u);
}

TEST_F(Requests, BadFieldsCountAsAbsentAndAnEmptySequenceEndsOnTheNextFrame) {
  auto pet = make_pet();
  int ended = 0;
  Json r = request({}, "odd", &ended);
  // One unknown clip name and one entry that is no string, so nothing in the sequence can play.
  // The next two fields get strings where a time and a flag belong.
  r["sequence"] = Json::array({"no_such_clip", 7});
  r["animation_start_time"] = "soon";
  r["is_loop"] = "yes";
  send(r);
  frame();  // the request starts
  // The empty sequence does not end in the frame that starts it, so the callback cannot run while
  // the request is still being taken up.
  EXPECT_EQ(ended, 0);
  frame();  // nothing could play: the sequence ends
  EXPECT_EQ(ended, 1);
  // A second request for the missing clip reads nothing again and logs nothing again.
  const int reads = lib_character::clip_files_read();
  send(request({"no_such_clip"}, "odd"));
  frame();
  EXPECT_EQ(lib_character::clip_files_read(), reads);
  EXPECT_EQ(lines_with("no clip document for \"no_such_clip\""), 1);
  // A callback that is no handle is no callback.
  Json bad = request({"angry_end"}, "bad");
  bad["anim_callback"] = "call me";
  send(bad);
  // 500 ms outlast the 230 ms clip. The end comes with no usable callback to run, and the pet is
  // left with no clip.
  play(*pet, 500);
  EXPECT_EQ(pet->current_clip(), "");
}

TEST_F(Requests, ADroppedClipIsParsedAgainFromItsKeptDocument) {
  auto pet = make_pet();
  // With room for one clip, each load of a different clip empties the list first.
  pet->set_animations_storage_size(1);
  ASSERT_TRUE(pet->load_clip("angry_start"));
  const int reads = lib_character::clip_files_read();
  // The address is kept, not a copy: comparing it at the end shows that the very same document is
  // still held, not an equal one read anew.
  const Json* doc = lib_character::clip_document("angry_start");
  ASSERT_TRUE(pet->load_clip("angry_end"));  // the list held one: emptied first
  EXPECT_FALSE(pet->skeleton_data->find_animation("angry_start"));
  ASSERT_TRUE(pet->load_clip("angry_start"));
  EXPECT_EQ(lib_character::clip_files_read(), reads + 1);  // angry_end alone was read
  EXPECT_EQ(lib_character::clip_document("angry_start"), doc);
}

// Getting ill updates sick_index on any request, but the clothes wait for to_setup, so a running
// animation does not change its looks halfway.
TEST_F(Requests, TheSkinChangesOnlyWhenTheRequestAsksForTheSetupPose) {
  auto pet = make_pet();
  auto has = [&](const std::string& s) {
    const auto& a = pet->attached_skins();
    return std::find(a.begin(), a.end(), s) != a.end();
  };
  lib_stats::set_disease("virus");
  send(request({"angry_start"}));
  frame();
  EXPECT_EQ(pet->sick_index, 3);
  EXPECT_FALSE(has("doctor_virus"));
  Json r = request({"angry_start"});
  r["to_setup"] = true;
  send(r);
  frame();
  EXPECT_TRUE(has("doctor_virus"));
}

TEST_F(Requests, AnOffScreenPetFreezesThenCatchesUp) {
  auto pet = make_pet();
  int ended = 0;
  send(request({"angry_start", "angry_end"}, "t", &ended));
  frame();
  // Far outside the screen. The two clips last 0.50 s together, so 2000 ms would have ended the
  // sequence four times over had the pet kept animating.
  pet->x = -1000;
  play(*pet, 2000);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(pet->current_clip(), "angry_start");
  pet->x = 240;
  // A single frame makes up for all the time away: it passes the end of angry_start and of
  // angry_end and fires the callback once.
  frame();
  EXPECT_EQ(ended, 1);  // both ends passed while away
}

TEST_F(Requests, SchoolTwoKeepsThePetLyingDown) {
  auto pet = make_pet();
  // The request is taken from the animation table, not built by hand, so what follows school_2 at
  // its end comes from the table's own data.
  Json r = lib_stats::find_animation(Json{{"name", "school_2"}, {"event_id", "main_character"}});
  ASSERT_TRUE(r.is_object());
  r["anim_name"] = "school_2";
  send(r);
  auto seen = play(*pet, 12000);
  std::set<std::string> clips(seen.begin(), seen.end());
  EXPECT_EQ(clips, (std::set<std::string>{"school_lie_down_01", "school_lie_down_02"}));
  int school = 0;
  for (auto& q : requests_) school += q.value("anim_name", "") == "school_2";
  EXPECT_GE(school, 2);  // the first request and at least one chained by its end
  // rfind with position 0 finds the text only at the very start, so this is a prefix test: either
  // lying clip will do.
  EXPECT_EQ(pet->current_clip().rfind("school_lie_down", 0), 0u);
}

TEST_F(Requests, OnlyAFreePetMayWalk) {
  auto pet = make_pet();
  for (auto [state, ok] : {std::pair{"floor", true}, {"following_command", true}, {"air", false}, {"busy", false},
                           {"listening_to_command", false}}) {
    pet->current_state = state;
    EXPECT_EQ(pet->check_condition("walk"), ok) << state;
  }
  // The pet is still in the last state of the loop, listening_to_command, when this is asked.
  EXPECT_FALSE(pet->check_condition("talk"));
}

TEST_F(Requests, ABusyPetOrAnotherPetsRequestIsIgnored) {
  auto pet = make_pet();
  pet->current_state = "busy";
  send(request({"angry_start"}));
  frame();
  // A pet shows no clip until its first request is accepted, so an empty name means that the
  // request was ignored.
  EXPECT_EQ(pet->current_clip(), "");
  pet->current_state = "floor";
  // The state is free again, so the id "dj" is the only reason left to ignore this one.
  send(request({"angry_start"}, "x", nullptr, "dj"));
  frame();
  EXPECT_EQ(pet->current_clip(), "");
}

class RandomWalks : public Requests {
 protected:
  // Ends a one-clip sequence with a random walk armed, then lets the walk arrive.
  double walk_after_sequence(Character& pet) {
    // Must be set before the sequence ends, because the end of the sequence is what starts the
    // walk; walk_to with a target clears it again.
    pet.can_random_walk = true;
    int ended = 0;
    send(request({"angry_end"}, "t", &ended));
    play(pet, 600, [&] { return ended > 0; });
    EXPECT_TRUE(pet.is_walking);
    // walk_to covers 65 units a second: the longest walk with borders, from 100 to 350, takes
    // about 3.8 s, well within the 10 s allowed.
    play(pet, 10000, [&] { return !pet.is_walking; });
    return pet.x;
  }
};

TEST_F(RandomWalks, LocalBordersGiveMultiplesOfTheStep) {
  std::set<double> targets;
  for (int i = 0; i < 12; ++i) {
    auto pet = make_pet({}, 100);
    // The multiples of 50 between 120 and 380 are 150, 200, 250, 300 and 350. The pet starts at
    // 100, outside the borders, and must still end on one of them.
    pet->get_random_walk_borders = [] { return lib_character::WalkBorders{true, 120, 380}; };
    targets.insert(walk_after_sequence(*pet));
    // Each round's pet goes before the next is made, since two pets with one id would both answer
    // the next request.
    pet->destroy();
  }
  for (double t : targets) EXPECT_TRUE(t == 150 || t == 200 || t == 250 || t == 300 || t == 350) << t;
  // Twelve walks that all ended at one place would mean that the target is not random.
  EXPECT_GE(targets.size(), 2u);
}

TEST_F(RandomWalks, WithoutBordersThePetWalksAwayFromTheNearEdge) {
  const double right = 480;
  for (int i = 0; i < 6; ++i) {
    auto pet = make_pet({}, right - 30);
    // Limits this wide keep the clamp in walk_to from deciding the target, so the range checked
    // below comes from the random walk itself.
    pet->set_move_limits(-1000, 1000);
    const double t = walk_after_sequence(*pet);
    EXPECT_GE(t, 0);
    // The pet starts at 450, near the right edge, so it must go left by at least 50: the target is
    // 400 or less.
    EXPECT_LE(t, right - 30 - 50);
    pet->destroy();
  }
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Clip events as the runtime reports them.
class ClipEvents : public PetTest {
 protected:
  void SetUp() override {
    PetTest::SetUp();
    // Replaces the player with a recorder: each sound a clip event asks for becomes one entry, in
    // order of arrival, and the tests look entries up by index.
    lib_character::set_event_sound_player([this](const std::string& g, bool free, int channel, std::optional<double> v) {
      sounds.push_back({g, free, channel, v});
    });
    for (const char* e : {"phone_call", "character_particles", "spit_out_trash"})
      rt_->bus().add(e, [this, e](Json& ev) { bus.emplace_back(e, ev); });
  }
  // Builds an event by hand, so a test can call on_clip_event without playing a clip that contains
  // it.
  static engine::skeleton::Event ev(const std::string& name, const std::string& text = "", int i = 0) {
    engine::skeleton::Event e;
    e.name = name;
    e.string_value = text;
    e.int_value = i;
    return e;
  }
  struct Sound {
    std::string group;
    bool free;
    int channel;
    std::optional<double> volume;
  };
  std::vector<Sound> sounds;
  std::vector<std::pair<std::string, Json>> bus;
};

TEST_F(ClipEvents, ShopWordsBecomeCallersAndOtherTextsGoToThePet) {
  auto pet = make_pet();
  std::vector<Json> heard;
  pet->add_animation_event_listener([&](const Json& e) { heard.push_back(e); });
  const std::set<std::string> callers = {"mng", "friend", "fitness", "disco", "school", "drawing", "music_room"};
  // The caller is picked at random, so the event is repeated and every pick is checked against the
  // list.
  for (int i = 0; i < 20; ++i) pet->on_clip_event(ev("ch_action", "food"));
  ASSERT_EQ(bus.size(), 20u);
  for (auto& [name, e] : bus) {
    EXPECT_EQ(name, "phone_call");
    EXPECT_TRUE(callers.count(e["caller"])) << e.dump();
    EXPECT_EQ(e["phase"], "ended");
  }
  pet->on_clip_event(ev("ch_action", "jump_clif", 2));
  // Only the jump_clif text arrived here: the twenty "food" events became phone calls and were not
  // passed on to the listener as well.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0]["action"], "jump_clif");
  EXPECT_EQ(heard[0]["index"], 2);
  pet->on_clip_event(ev("ch_particles", "wave", 3));
  pet->on_clip_event(ev("spit_out"));
  // Entries 0 to 19 are the phone calls, so the particles come at 20 and the trash at 21.
  EXPECT_EQ(bus[20].second["which"], "wave");
  EXPECT_EQ(bus[21].first, "spit_out_trash");
}

TEST_F(ClipEvents, AFriendVisitSendsNothingButPlaysTheSounds) {
  auto pet = make_pet();
  lib_stats::state().friend_mode = true;
  for (const char* e : {"ch_action", "ch_particles", "spit_out"}) pet->on_clip_event(ev(e, "food"));
  // Turned off before the checks, as the flag lives in the shared state and not in the pet.
  lib_stats::state().friend_mode = false;
  EXPECT_TRUE(bus.empty());
  EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(ClipEvents, SoundNames) {
  lib_stats::set_character_data("ringtone", 3);
  auto pet = make_pet();
  Options o;
  o.event_id = "dj";
  auto dj = make_pet(o, 100);
  pet->on_clip_event(ev("phone_ring_1"));
  dj->on_clip_event(ev("bark_12"));
  pet->on_clip_event(ev("step", "free_channel"));
  dj->events_sound_id = "b";
  dj->events_sound_channel = 5;
  dj->events_sound_volume = 0.5;
  dj->on_clip_event(ev("bark_12"));
  pet->mute_event_sounds = true;
  pet->on_clip_event(ev("bark_12"));
  ASSERT_EQ(sounds.size(), 4u);
  // Ringtone 3 replaces the number in the event's name: phone_ring_1 asks for phone_ring_3.
  EXPECT_EQ(sounds[0].group, "phone_ring_3");
  EXPECT_EQ(sounds[1].group, "dj_bark_12");
  // The dog had no channel set at that point, so its sound went to a free one; the pet's step got
  // one through the text "free_channel".
  EXPECT_TRUE(sounds[1].free);
  EXPECT_TRUE(sounds[2].free);
  // The name is put together from the event id, then events_sound_id, then the event: dj, b,
  // bark_12. Five events were sent, but the muted one left no entry.
  EXPECT_EQ(sounds[3].group, "dj_b_bark_12");
  EXPECT_EQ(sounds[3].channel, 5);
  EXPECT_EQ(sounds[3].volume, 0.5);
}

TEST_F(ClipEvents, ThePhoneCallClipRingsThenNamesACaller) {
  auto pet = make_pet();
  send(request({"phone_call_01"}));
  // Here the events come from the clip itself as time runs, not from ev(). No ringtone is set, so
  // the ring keeps number 1.
  run_for(2100);
  ASSERT_GE(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].group, "phone_ring_1");
  ASSERT_EQ(bus.size(), 1u);
  EXPECT_EQ(bus[0].first, "phone_call");
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

class Lifecycle : public PetTest {};

// The shadow stands under the hip bone, and under the hip of a skeleton put in place of the
// pet's own, whose bone list holds the hip at another place.
TEST_F(Lifecycle, TheShadowFollowsTheHipOfTheSkeletonShown) {
  auto pet = make_pet();
  frame();
  auto shadow = pet->items["shadow"];
  ASSERT_TRUE(shadow && pet->char_skeleton);
  const int hip = pet->char_skeleton->data()->find_bone("hip");
  ASSERT_GE(hip, 0);
  EXPECT_DOUBLE_EQ(shadow->x, pet->char_skeleton->bones()[std::size_t(hip)].world_x - 4);
  std::string bones = R"({"name":"root"})";
  // Adds hip + 1 filler bones after the root. With hip at 2 the list is root, other_0, other_1,
  // other_2, hip, so the hip moves to index 4 and a remembered index would point at a filler.
  for (int i = 0; i <= hip; ++i) bones += R"(,{"name":"other_)" + std::to_string(i) + R"(","parent":"root"})";
  bones += R"(,{"name":"hip","parent":"root","x":30,"y":12})";
  auto data = engine::skeleton::SkeletonData::read_text("{\"bones\":[" + bones + "]}");
  ASSERT_TRUE(data);
  pet->char_skeleton = std::make_shared<engine::skeleton::Skeleton>(data);
  pet->char_state = std::make_shared<engine::skeleton::AnimationState>(data);
  frame();
  // The new hip stands at x 30, and the shadow is placed 4 to its left: 26.
  EXPECT_DOUBLE_EQ(shadow->x, 26);
}

TEST_F(Lifecycle, StoppedPetsHearNoRequestsUntilStartedAgain) {
  auto pet = make_pet();
  // The steps share one pet and run in order, each switch-off followed by the switch-on that
  // undoes it, so their order matters.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool plays;
  } steps[] = {{"stopped", [&] { pet->stop_runtime(); }, false},
               {"started", [&] { pet->start_runtime(); }, true},
               {"paused", [&] { pet->pause(true); }, false},
               {"resumed", [&] { pet->pause(false); }, true},
               {"not listening", [&] { pet->set_listen_to_events(false); }, false},
               {"listening", [&] { pet->set_listen_to_events(true); }, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Forces angry_end first, so that a dance_a_start left over from the step before cannot pass
    // for this step's.
    pet->set_char_animation("angry_end", true, false, true);
    s.act();
    send(request({"dance_a_start"}));
    frame();
    frame();
    EXPECT_EQ(pet->current_clip() == "dance_a_start", s.plays);
  }
}

TEST_F(Lifecycle, OneClipDirectlyThenIdle) {
  auto pet = make_pet();
  int ended = 0;
  Json cb = event_callbacks::add([&](Json&) { ++ended; });
  pet->set_char_animation("angry_end", false, false, true, "", cb);
  EXPECT_EQ(pet->current_clip(), "angry_end");
  // 400 ms outlast the 230 ms clip, and the pet then goes to its idle clip without a request.
  run_for(400);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(pet->current_clip(), "idle_normal_01");
  pet->set_char_animation("angry_start", false, false, false, "wardrobe");  // from idle_normal_01: plays
  EXPECT_EQ(pet->current_clip(), "angry_start");
  // The call without force is taken from the idle clip but refused here, because angry_start is
  // still playing.
  pet->set_char_animation("dance_a_start", false, false, false);  // not forced: nothing
  EXPECT_EQ(pet->current_clip(), "angry_start");
}

TEST_F(Lifecycle, AFriendsPetOutsideTheLimitsRefusesWhileWalking) {
  auto pet = make_pet({}, 560);
  pet->set_move_limits(-1000, 1000);
  pet->walk_to(700, true);
  // The way from 560 to 700 takes 140 / 65, about 2.2 s, so after 200 ms the pet is still walking
  // when friend mode comes on.
  run_for(200);
  lib_stats::state().friend_mode = true;
  EXPECT_TRUE(pet->deny_friend_action());
  // True from walk_to means that the friend rule refused the walk; a walk that starts returns
  // false.
  EXPECT_TRUE(pet->walk_to(100));
  send(request({"angry_end"}, "walk"));
  frame();
  frame();
  EXPECT_NE(pet->current_clip(), "angry_end");
  lib_stats::state().friend_mode = false;
  EXPECT_FALSE(pet->deny_friend_action());
}

TEST_F(Lifecycle, DestroyForgetsThePetEverywhere) {
  auto pet = make_pet();
  ASSERT_TRUE(pet->items["eyes_touch_rect"]->parent());
  // Set by hand, so that there is an entry for destroy to remove.
  lib_stats::state().loading_animation["main_character"] = true;
  int ended = 0;
  send(request({"angry_start", "angry_end"}, "t", &ended));
  frame();
  // This pointer keeps the rectangle alive after the pet is gone, so its parent can still be
  // looked at.
  auto rect = pet->items["eyes_touch_rect"];
  pet->destroy();
  EXPECT_FALSE(rect->parent());
  EXPECT_FALSE(lib_stats::state().loading_animation.count("main_character"));
  EXPECT_EQ(event_callbacks::pending(), 0u);
  // Longer than the 0.5 s the two clips need, so a callback that had survived would have fired by
  // now.
  run_for(1000);
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(Lifecycle, TheDebugLineShowsTheSequenceAndFollowsTheInterface) {
  // Set before the pets are made, so both are made with debugging on and only the id tells them
  // apart.
  g_.zerilo_settings["debug"] = true;
  auto pet = make_pet();
  Options o;
  o.event_id = "dj";
  make_pet(o, 100);  // an extra dog shows none
  int lines = 0;
  std::shared_ptr<engine::display::Text> text;
  for (auto& c : stage_->children())
    if (c->name == "debug_info") ++lines, text = std::static_pointer_cast<engine::display::Text>(c);
  ASSERT_EQ(lines, 1);
  send(request({"angry_end"}, "deny"));
  frame();
  frame();
  // The parts are the sequence name, the pet's state in round brackets and the clip on show.
  EXPECT_EQ(text->text, "seq: deny (floor) [anim: angry_end]");
  EXPECT_GT(text->x, 400);
  rt_->bus().post("dbg_event", Json{{"interface_visibility", false}});
  EXPECT_FALSE(text->is_visible);
  pet->destroy();
  EXPECT_FALSE(text->parent());
}

// A pet left behind in a scene that is no longer shown keeps its line hidden under the line of
// the pet on show; the line stands inside the visible screen's corner at every window shape,
// a line longer than the screen is wide drawn smaller.
TEST_F(Lifecycle, OneDebugLineStandsInsideTheScreen) {
  g_.zerilo_settings["debug"] = true;
  auto old_pet = make_pet();
  frame();
  old_pet->is_visible = false;  // its scene stays behind, hidden
  auto pet = make_pet();
  send(request({"angry_end"}, "deny_with_a_long_name_that_does_not_fit_on_a_narrow_screen_at_all"));
  // Counts only the lines that are shown; the hidden pet's line may stay on the stage.
  const auto lines = [&] {
    std::vector<std::shared_ptr<engine::display::Text>> shown;
    for (auto& c : stage_->children())
      if (c->name == "debug_info" && c->is_visible) shown.push_back(std::static_pointer_cast<engine::display::Text>(c));
    return shown;
  };
  // One wide, one nearly square and one small window. The long request sent above is still the
  // text to be fitted in all three.
  for (const auto& [w, h] : {std::pair{1138, 640}, std::pair{960, 720}, std::pair{480, 320}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    rt_->screen().window_width = w;
    rt_->screen().window_height = h;
    frame();
    frame();
    const auto shown = lines();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0]->text.find("deny_with_a_long_name"), std::string::npos);
    const auto v = lib_overlay::visible_area();
    const auto b = shown[0]->content_bounds();
    EXPECT_GE(b.x_min, v.left);
    EXPECT_LE(b.x_max, v.right - 3);
    // Together with the check above, the right edge must lie between 5 and 3 units inside the
    // visible area, so the text is held to the corner and not merely kept on screen.
    EXPECT_NEAR(b.x_max, v.right - 4, 1);
    EXPECT_GE(b.y_min, v.top);
  }
}

}  // namespace
}  // namespace game::testing
