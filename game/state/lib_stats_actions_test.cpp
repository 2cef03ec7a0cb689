/*
 * Runs pet actions through a started store, its event bus and a scene manager, and checks the
 * stats, the events posted and the records sent to the pet. Most tests post an action or call the
 * gate, then read the two recordings the fixture keeps. The pet itself is not there, so tests call
 * its callbacks by hand: first event_callback for the start of a sequence, then anim_callback for
 * its end. That order matters, because the first clears the loading flag that would silence the
 * second. Tables of cases set their needs, scene or disease again for each row, since the store
 * carries them over.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/state/constants.hpp"
#include "game/state/def_sequences.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/lib_stats_events_def.hpp"
#include "game/state/store_test_fixture.hpp"

using game::lib_stats::Json;

namespace {

// A started store with a scene manager, recording what it posts.
class Actions : public Store {
 protected:
  // The manager becomes the composer before a test runs, because the spa and gym tests read the
  // current scene's name from it. The three scenes are one plain home, one spa and the gym.
  void SetUp() override {
    Store::SetUp();
    tweens = std::make_unique<engine::tween::Tweens>(h->rt());
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), *tweens);
    for (const char* n : {"home_livingroom", "spa_reception", "home_gym"})
      scenes->register_scene(n, [] { return std::make_shared<engine::scene::Scene>(); });
    g->composer = scenes.get();
    scenes->goto_scene("home_livingroom");
    game::lib_stats::init();
    // A fixed seed repeats the same draws on each run, so the tests with bounds on counts do not
    // waver.
    h->rt().random().seed(7);
    auto& bus = h->rt().bus();
    bus.add("update_character", [this](Json& e) { shown.push_back(e); });
    bus.add("stats_update", [this](Json& e) { posted.push_back(e); });
    // No need is urgent with these values: food and sleep lie above 25 and wc lies below 90.
    set_needs(70, 90, 60, 80, 20);
  }
  // The global pointer is cleared before the manager goes, so nothing can reach it afterwards. The
  // manager was built on the tweens and therefore goes before them.
  void TearDown() override {
    g->composer = nullptr;
    scenes.reset();
    tweens.reset();
    Store::TearDown();
  }
  // Writes to the player's own pet, even while a visit is on.
  void set_needs(double food, double health, double fun, double sleep, double wc) {
    for (auto [n, v] : {std::pair{"food", food}, {"health", health}, {"fun", fun}, {"sleep", sleep}, {"wc", wc}})
      game::lib_stats::set_stats_data(n, v, true);
  }
  void post(Json e) { h->rt().bus().post("stats_update", e); }
  // Empty when nothing has been sent to the pet yet.
  std::string last_shown() { return shown.empty() ? "" : shown.back().value("anim_name", ""); }

  std::unique_ptr<engine::tween::Tweens> tweens;
  std::unique_ptr<engine::scene::SceneManager> scenes;
  // Copies of what went over the bus. posted also holds the events a test sends itself, so tests
  // clear it before they count.
  std::vector<Json> shown, posted;
};

// Builds one entry for an event's "effects" list.
Json effect(const char* n, double v) { return Json{{"name", n}, {"value", v}}; }

}  // namespace

TEST_F(Actions, NeedRisesAndExperienceBecomeProgress) {
  // food and progress are the starting values; the want fields are what must be left after one
  // event.
  struct Case {
    const char* what;
    double food, progress;
    Json effects;
    double want_progress, want_level;
  };
  const Case cases[] = {
      // food and fun rise by 30: 1.5 experience of the 30 the first level takes.
      {"eat", 50, 0, {effect("food", 20), effect("fun", 10), effect("wc", 1)}, 5, 1},
      // a clamped rise counts only as far as the need moved: 5 points, 0.25 experience
      {"clamped", 95, 0, {effect("food", 20)}, 0.25 / 30 * 100, 1},
      {"xp", 50, 0, {effect("xp", 3)}, 10, 1},
      {"level up", 50, 95, {effect("xp", 3)}, 0, 2},
      {"falls earn nothing", 50, 0, {effect("food", -20), effect("wc", 30)}, 0, 1},
  };
  int refreshes = 0;
  h->rt().bus().add("update_interface", [&](Json&) { ++refreshes; });
  // In the "level up" row 95 and 10 percent pass 100: the level rises and progress starts at 0,
  // without the surplus. In the last row wc rises by 30, yet earns nothing because it is not one
  // of the counted needs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for each row, since the "level up" row leaves the level at 2 and the others reckon with
    // the first level's 30.
    game::lib_stats::set_stats_data("level", 1, true);
    game::lib_stats::set_stats_data("fun", 50, true);
    game::lib_stats::set_stats_data("food", c.food, true);
    game::lib_stats::set_stats_data("progress", c.progress, true);
    refreshes = 0;
    post(Json{{"action", "test_effects"}, {"effects", c.effects}});
    EXPECT_EQ(refreshes, 1);  // one event, one HUD refresh
    EXPECT_NEAR(game::lib_stats::stat("progress", true), c.want_progress, 1e-9);
    EXPECT_EQ(game::lib_stats::stat("level", true), c.want_level);
  }
  // Shown experience floats up as a notice in the middle of the screen.
  std::vector<Json> notes;
  // Takes the place of the on-screen display, which the debug output uses as well; the counts
  // below therefore also need debug to be off.
  game::lib_stats::state().osd_show = [&](const Json& p) { notes.push_back(p); };
  post(Json{{"action", "test_effects"}, {"effects", {effect("xp", 3)}}});
  // Experience without the osd_show mark is paid out silently.
  EXPECT_TRUE(notes.empty());
  post(Json{{"action", "test_effects"}, {"effects", {effect("xp", 3)}}, {"osd_show", true}});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["text"], "+ 3 XP");
  EXPECT_EQ(notes[0]["x"], 240);
}

TEST_F(Actions, EffectsOfOtherCharactersAndFriendVisits) {
  set_needs(50, 50, 50, 50, 20);
  game::lib_stats::set_stats_data("progress", 0, true);
  // The doctor's effects change nothing, but its animation still plays.
  post(Json{{"action", "doctor_accept"}, {"event_id", "doctor"}, {"effects", {effect("food", 20)}}});
  EXPECT_EQ(game::lib_stats::stat("food", true), 50);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back()["event_id"], "doctor");

  // During a visit "eat" feeds the friend; only "xp" reaches the player.
  game::lib_stats::visit_friend(true);
  // Replaces the friend's data so that food starts from a known 40.
  game::lib_stats::state().friend_data = Json{{"game", Json::object()}, {"stats", {{"food", 40}, {"fun", 100}}}};
  post(Json{{"action", "eat"}, {"effects", {effect("food", 20), effect("xp", 3)}}});
  // Without the second argument stat reads the pet being visited, with true the player's own.
  EXPECT_EQ(game::lib_stats::stat("food"), 60);
  EXPECT_EQ(game::lib_stats::stat("food", true), 50);
  // The whole 10 comes from the 3 experience. The friend's rise in food earns the player nothing.
  EXPECT_NEAR(game::lib_stats::stat("progress", true), 10, 1e-9);
  game::lib_stats::visit_friend(false);
  // The pet was not asleep, so the visit ends in the default mode.
  EXPECT_EQ(game::lib_stats::state().update_timer_mode, "default");
}

TEST_F(Actions, RandomAllAndDiseaseEffects) {
  // The roll is at least 25, so food at 90 is cut off at 100 and health at 10 reaches 35 or more.
  set_needs(90, 10, 50, 50, 20);
  post(Json{{"action", "t"}, {"effects", {Json{{"name", "random"}}}}});
  EXPECT_EQ(game::lib_stats::stat("food", true), 100);
  EXPECT_GE(game::lib_stats::stat("health", true), 35);
  post(Json{{"action", "t"}, {"effects", {effect("all", -5)}}});
  // A negative value for "all" lowers the needs: 100 becomes 95.
  EXPECT_EQ(game::lib_stats::stat("food", true), 95);
  post(Json{{"action", "get_sick"}, {"effects", {Json{{"name", "fleas"}}}}, {"log_event", true}});
  EXPECT_EQ(game::lib_stats::health_priority()["name"], "fleas");
  // "heal" needs no value, like the disease names.
  post(Json{{"action", "t"}, {"effects", {Json{{"name", "heal"}}}}});
  EXPECT_TRUE(game::lib_stats::health_priority().is_null());
}

TEST_F(Actions, ProbabilityCallbackAndLastAction) {
  int called = 0;
  // A roll above the probability: nothing at all happens, not even the callback.
  h->rt().random().seed(1);
  int passed = 0;
  // About 60 of 200 events should pass at 30 percent; the bounds of 30 and 90 leave plenty of
  // room.
  for (int i = 0; i < 200; ++i) {
    const double food = game::lib_stats::stat("food", true);
    // The tiny fall shows that the effect ran, yet 200 of them take only 2 points of food, so it
    // never reaches the bottom.
    post(Json{{"action", "chance"}, {"probability", 30}, {"effects", {effect("food", -0.01)}},
              {"callback", game::event_callbacks::add([&](Json&) { ++called; })}});
    if (game::lib_stats::stat("food", true) != food) ++passed;
  }
  // Equal counts show that a single roll decides over the effect and the callback together.
  EXPECT_EQ(called, passed);
  EXPECT_GT(passed, 30);
  EXPECT_LT(passed, 90);
  // An action without any definition still counts as the last action and calls back.
  post(Json{{"action", "no_such_action"}, {"callback", game::event_callbacks::add([&](Json&) { called = -1; })}});
  EXPECT_EQ(called, -1);
  EXPECT_EQ(game::lib_stats::state().last_action, "no_such_action");
  // An event that is not an object is turned down before anything is read from it.
  Json bad = Json::array();
  EXPECT_FALSE(game::lib_stats::stats_update_listener(bad));
}

TEST_F(Actions, CurrencyToXpBands) {
  struct Case {
    double amount;
    const char* currency;
    double xp;  // 0: nothing posted
  } cases[] = {{250, "coins", 1}, {251, "coins", 2},        {0, "coins", 1},     {26, "diamonds", 3},
               {250.5, "coins", 0}, {1000001, "coins", 0}, {-1, "diamonds", 0}, {10, "stars", 0}};
  // The rows cover both sides of a band's edge, an amount between two bands, one above the last
  // band, a negative one and an unknown currency.
  for (const Case& c : cases) {
    posted.clear();
    game::lib_stats::currency_to_xp(c.amount, c.currency);
    if (c.xp == 0) {
      EXPECT_TRUE(posted.empty()) << c.amount;
      continue;
    }
    // Exactly one event, so an amount never earns from two bands.
    ASSERT_EQ(posted.size(), 1u) << c.amount;
    EXPECT_EQ(posted[0]["action"], "currency_to_xp");
    EXPECT_EQ(posted[0]["effects"][0]["value"], c.xp) << c.amount << c.currency;
    EXPECT_EQ(posted[0]["osd_show"], true);
  }
}

TEST_F(Actions, GateTable) {
  struct Case {
    // food and wc are set before the gate is asked. An empty disease means healthy, and reason is
    // empty when the action is allowed.
    const char* what;
    double food, wc;
    const char* disease;
    Json event;
    bool force;
    const char* scene;
    bool hospital;
    bool allowed;
    const char* reason;
    const char* posted;  // action posted, "" for nothing
  };
  const Json eat_gated{{"action", "play_comp"}};  // marked with food and sleep priority
  // In hospital mode an urgent need no longer blocks, but a disease still does, which is why those
  // two rows differ. The spa and the gym let even a sick pet through. check_only silences just the
  // allowed case, so a refusal needs dont_deny as well to stay quiet.
  const Case cases[] = {
      {"wc 90", 70, 90, "", eat_gated, false, "home_livingroom", false, false, "toilet", "deny_action"},
      {"wc 89.99", 70, 89.99, "", eat_gated, false, "home_livingroom", false, true, "", "play_comp"},
      {"food 25", 25, 20, "", eat_gated, false, "home_livingroom", false, false, "eat", "deny_action"},
      {"food 25.01", 25.01, 20, "", eat_gated, false, "home_livingroom", false, true, "", "play_comp"},
      {"no food mark", 10, 20, "", Json{{"action", "pleased"}}, false, "home_livingroom", false, true, "", "pleased"},
      {"event marks food", 10, 20, "", Json{{"action", "pleased"}, {"food_priority", true}}, false, "home_livingroom",
       false, false, "eat", "deny_action"},
      {"sick before toilet", 70, 95, "fleas", eat_gated, false, "home_livingroom", false, false, "hospital",
       "deny_action"},
      {"forced potion", 70, 95, "fleas", Json{{"action", "eat_potion_good"}}, true, "home_livingroom", false, true, "",
       "eat_potion_good"},
      {"spa", 10, 95, "fleas", eat_gated, false, "spa_reception", false, true, "", "play_comp"},
      {"gym", 10, 95, "fleas", eat_gated, false, "home_gym", false, true, "", "play_comp"},
      {"hospital mode", 10, 95, "", eat_gated, false, "home_livingroom", true, true, "", "play_comp"},
      {"hospital mode, sick", 10, 95, "leg", eat_gated, false, "home_livingroom", true, false, "hospital",
       "deny_action"},
      {"doctor", 10, 95, "", Json{{"action", "doctor_accept"}, {"event_id", "doctor"}}, false, "home_livingroom", false,
       true, "", "doctor_accept"},
      {"check_only allowed", 70, 20, "", Json{{"action", "play_comp"}, {"check_only", true}}, false, "home_livingroom",
       false, true, "", ""},
      {"check_only refused", 70, 95, "", Json{{"action", "play_comp"}, {"check_only", true}}, false, "home_livingroom",
       false, false, "toilet", "deny_action"},
      {"dont_deny", 70, 95, "", Json{{"action", "play_comp"}, {"check_only", true}, {"dont_deny", true}}, false,
       "home_livingroom", false, false, "toilet", ""},
      {"own deny action", 70, 95, "", Json{{"action", "read_book"}, {"deny_action", "deny_action_bed"}}, false,
       "home_livingroom", false, false, "toilet", "deny_action_bed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Health, fun and sleep stay well above their limits, so only food, wc and the disease decide.
    set_needs(c.food, 90, 60, 80, c.wc);
    // Removes the disease of the row before; a plain cure by set_disease would also move
    // next_sick_time.
    game::lib_stats::set_game_data("sick", Json());
    if (*c.disease) game::lib_stats::set_disease(c.disease);
    scenes->goto_scene(c.scene);
    game::lib_stats::set_hospital_mode(c.hospital);
    // Cleared only after the set-up, so that just the gate's own posting is counted.
    posted.clear();
    auto r = game::lib_stats::dispatchEvent(c.event, c.force);
    EXPECT_EQ(r.allowed, c.allowed);
    EXPECT_EQ(r.reason, c.reason);
    if (!*c.posted) {
      EXPECT_TRUE(posted.empty());
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["action"], c.posted);
    if (!c.allowed) {
      // The refusal speaks the same word that the gate gives as its reason.
      EXPECT_EQ(posted[0]["speech"], c.reason);
    }
  }
}

TEST_F(Actions, GateRefusalCarriesCallbacksAndSilence) {
  // wc at 95 is past the limit of 90, which forces a refusal.
  set_needs(70, 90, 60, 80, 95);
  int called = 0, ended = 0;
  game::lib_stats::dispatchEvent(Json{{"action", "cuddle"},
                                {"speak", false},
                                {"callback", game::event_callbacks::add([&](Json&) { ++called; })},
                                {"deny_callback", game::event_callbacks::add([&](Json&) { ++ended; })}});
  ASSERT_EQ(posted.size(), 1u);
  // With speak off the field is left out altogether, not set to null.
  EXPECT_FALSE(posted[0].contains("speech"));
  EXPECT_EQ(called, 1);  // the refusal's handler ran it
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back()["anim_name"], "deny");
  // The deny_callback has travelled as the anim_callback of the refusal's sequence and so runs
  // only when that sequence ends.
  game::event_callbacks::call(shown.back()["anim_callback"]);
  EXPECT_EQ(ended, 1);
  // During a visit everything passes.
  game::lib_stats::visit_friend(true);
  // wc is still at 95 here, so it is the visit alone that opens the gate.
  EXPECT_TRUE(game::lib_stats::dispatchEvent(Json{{"action", "cuddle"}}).allowed);
}

TEST_F(Actions, NoseIsClearedByTheFirstNeedTest) {
  // Written directly, because set_disease with a plain "nose" would cure instead of storing it.
  game::lib_stats::set_game_data("sick", Json{{"name", "nose"}, {"disease_id", 4}});
  EXPECT_TRUE(game::lib_stats::health_priority().is_null());
  // The test above has removed the entry, not just hidden it from its answer.
  EXPECT_EQ(game::lib_stats::get_game_data("sick"), nullptr);
  EXPECT_TRUE(game::lib_stats::dispatchEvent(Json{{"action", "cuddle"}, {"check_only", true}}).allowed);
}

TEST_F(Actions, FoodRefusal) {
  struct Case {
    // food and disease set up the pet, potion is what gets dragged to it.
    const char* what;
    double food;
    const char* disease;
    bool potion;
    int want_min, want_max;  // refusals in 1000 drags
  } cases[] = {{"not hungry", 70, "", false, 190, 290},
               {"hungry", 20, "", false, 0, 0},
               {"sick", 20, "virus", false, 1000, 1000},
               {"potion for a sick pet", 70, "virus", true, 0, 0}};
  // A pet that is neither hungry nor sick refuses 24 of 100, so about 240 of 1000 with 50 either
  // way. The other rows involve no luck and want exact counts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_needs(c.food, 90, 60, 80, 20);
    game::lib_stats::set_game_data("sick", Json());
    if (*c.disease) game::lib_stats::set_disease(c.disease);
    int refused = 0;
    // Each refusal adds 1, as true converts to 1.
    for (int i = 0; i < 1000; ++i) refused += game::lib_stats::refuses_food(c.potion);
    EXPECT_GE(refused, c.want_min);
    EXPECT_LE(refused, c.want_max);
  }
}

TEST_F(Actions, IdleTurnsRandomEverySecondRequest) {
  // Both idle limits are 2 here, so each second idle in a row is forced to random and the count
  // starts over.
  const char* want[] = {"idle", "random", "idle", "random"};
  for (const char* w : want) {
    post(Json{{"action", "idle"}});
    EXPECT_EQ(last_shown(), w);
  }
  // Any other animated action resets the count.
  post(Json{{"action", "idle"}});
  post(Json{{"action", "cuddle"}});
  post(Json{{"action", "idle"}});
  EXPECT_EQ(last_shown(), "idle");
  // These two hold for an idle whether or not the event asks for them.
  EXPECT_EQ(shown.back()["to_setup"], true);
  EXPECT_EQ(shown.back()["random_walk"], true);
  EXPECT_FALSE(shown.back()["sequence"].empty());
}

TEST_F(Actions, IdleShowsDiseaseAndNeedsFirst) {
  game::lib_stats::set_disease("fleas");
  post(Json{{"action", "idle"}});
  EXPECT_EQ(last_shown(), "sick_fleas");
  // A disease's speech comes with the sequence itself, unlike the toilet's further down.
  EXPECT_EQ(shown.back()["speech"], "hospital");
  post(Json{{"action", "idle"}, {"speak", false}});
  EXPECT_TRUE(shown.back()["speech"].is_null());

  // A null cures, so the needs can decide the next idles.
  game::lib_stats::set_disease(Json());
  set_needs(70, 90, 60, 80, 95);
  post(Json{{"action", "idle"}});
  EXPECT_EQ(last_shown(), "wc_need");
  // The word is kept for the follow-up, so the first sequence is silent.
  EXPECT_TRUE(shown.back()["speech"].is_null());
  // The follow-up sequence offers the need's speech half of the time.
  int spoken = 0;
  for (int i = 0; i < 200; ++i) {
    post(Json{{"action", "idle"}});
    // Copied before any callback runs, since the follow-up adds to shown and may move its
    // elements.
    Json cb = shown.back()["anim_callback"];
    // Without this call the character would still count as loading and the follow-up would do
    // nothing.
    game::event_callbacks::call(shown.back()["event_callback"]);  // the pet started it
    game::event_callbacks::call(cb);                               // and finished it
    EXPECT_EQ(last_shown(), "wc_need_wait");
    spoken += shown.back()["speech"] == "toilet";
  }
  // An even chance gives about 100 of 200.
  EXPECT_GT(spoken, 70);
  EXPECT_LT(spoken, 130);

  // wc goes back to 20 because the toilet comes before food; for the same reason food is back at
  // 70 before tiredness is tested.
  set_needs(20, 90, 60, 80, 20);
  post(Json{{"action", "idle"}});
  EXPECT_EQ(last_shown(), "hungry");
  set_needs(70, 90, 60, 20, 20);
  post(Json{{"action", "idle"}});
  EXPECT_EQ(last_shown(), "tired");
}

TEST_F(Actions, FollowUpsAndSendersCallbacks) {
  // A follow-up named "idle" goes back through the handler as an action.
  post(Json{{"action", "cuddle"}});
  // Nothing names a follow-up for this sequence, so it falls back to "idle".
  ASSERT_EQ(shown.back()["next_sequence"], "idle");
  Json cb = shown.back()["anim_callback"];
  game::event_callbacks::call(shown.back()["event_callback"]);
  // Cleared here so that the first entry is what the follow-up posts.
  posted.clear();
  game::event_callbacks::call(cb);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0]["action"], "idle");
  EXPECT_EQ(posted[0]["to_setup"], true);

  // While a newer sequence is loading the ending one's follow-up does nothing.
  post(Json{{"action", "cuddle"}});
  // Neither sequence has been reported as started, so the loading flag is still set when the older
  // one ends.
  Json old = shown.back()["anim_callback"];
  post(Json{{"action", "pleased"}});
  posted.clear();
  game::event_callbacks::call(old);
  EXPECT_TRUE(posted.empty());

  // A sender's own callback replaces the follow-up; the added one runs after it.
  int own = 0, added = 0;
  // With both callbacks in one event the sender's takes the slot of the follow-up.
  post(Json{{"action", "cuddle"},
            {"anim_callback", game::event_callbacks::add([&](Json&) { ++own; })},
            {"add_anim_callback", game::event_callbacks::add([&](Json&) { ++added; })}});
  game::event_callbacks::call(shown.back()["event_callback"]);
  posted.clear();
  game::event_callbacks::call(shown.back()["anim_callback"]);
  EXPECT_EQ(own, 1);
  // The added callback belongs to the follow-up, which was released, so it does not run.
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(posted.empty());

  // A follow-up sequence sent straight to the pet starts its first clip where the request asked.
  set_needs(70, 90, 60, 80, 95);
  // The start time has to pass through the request and the stored follow-up to reach the second
  // sequence.
  post(Json{{"action", "idle"}, {"animation_start_time", 0.75}});
  ASSERT_EQ(last_shown(), "wc_need");
  EXPECT_EQ(shown.back()["animation_start_time"], 0.75);
  Json next = shown.back()["anim_callback"];
  game::event_callbacks::call(shown.back()["event_callback"]);
  game::event_callbacks::call(next);
  EXPECT_EQ(last_shown(), "wc_need_wait");
  EXPECT_EQ(shown.back()["animation_start_time"], 0.75);
}

TEST_F(Actions, MissingSequencesRetryIdleABoundedNumberOfTimes) {
  // Empties the sequence tables, so every choice fails.
  game::def_sequences::load(Json::object());
  post(Json{{"action", "cuddle"}});
  EXPECT_TRUE(shown.empty());
  // A failed choice must not leave the pet marked as loading, or later follow-ups would stay
  // silent.
  EXPECT_FALSE(game::lib_stats::state().loading_animation.count("main_character"));
  posted.clear();
  // Twenty retry periods: time for all five retries and long enough to show that no sixth comes.
  h->advance(250 * 20);
  // The store's own timer posts during this time too and would spoil the count.
  std::erase_if(posted, [](const Json& e) { return e["action"] == "timer_update"; });
  ASSERT_EQ(posted.size(), 5u);
  EXPECT_EQ(posted[0]["action"], "idle");
  // The retry turns the need ranges off, so only missing sequences can make it fail.
  EXPECT_EQ(posted[0]["check"], false);
  EXPECT_EQ(posted[0]["to_setup"], true);
}

TEST_F(Actions, FindAnimationFiltersAndPlayCounts) {
  // Clip 1 is "bed_hungry_01", 2 "bed_hungry_02", 3 "bed_hungry_03", 4 "bed_idle_normal".
  game::def_sequences::load(Json{
      {"rest",
       {Json{{"id_animation_start", {1}}, {"max_plays", 2}}, Json{{"id_animation_start", {2}}},
        Json{{"id_animation_start", {3}}, {"not_friend", 1}}}},
      {"ranged",
       {Json{{"id_animation_start", {1}}, {"fun_min", 0}, {"fun_max", 30}},
        Json{{"id_animation_start", {2}}, {"fun_min", 31}, {"fun_max", 100}}, Json{{"id_animation_start", {3}}}}},
      {"loops", {Json{{"id_animation_start", {4}}, {"id_animation_loop", {1, 2}}, {"loops", 3}, {"random_loops", 1},
                      {"id_animation_end", {999999, 3}}}}}});
  // The first clip tells which variant was chosen, as the variants of one name here start with
  // different clips.
  auto clip = [](const Json& r) { return r["sequence"][0].get<std::string>(); };

  // Play counts: the first variant twice and the others once before any repeats beyond that.
  game::lib_stats::visit_friend(false);
  // The visit call above cleared the play counts. Four picks make a round of 2 + 1 + 1, and the
  // next pick finds all variants used up and opens a new round, so each group of four looks the
  // same.
  for (int round = 0; round < 3; ++round) {
    std::map<std::string, int> seen;
    for (int i = 0; i < 4; ++i)
      ++seen[clip(game::lib_stats::find_animation(Json{{"name", "rest"}, {"check_statistics", true}}))];
    EXPECT_EQ(seen["bed_hungry_01"], 2);
    EXPECT_EQ(seen["bed_hungry_02"], 1);
    EXPECT_EQ(seen["bed_hungry_03"], 1);
  }
  // During a visit a not_friend variant is never chosen, with play counts or without.
  game::lib_stats::visit_friend(true);
  // Switches between the even draw and the draw by play count, so the filter is tried with both.
  for (int i = 0; i < 40; ++i) {
    EXPECT_NE(clip(game::lib_stats::find_animation(Json{{"name", "rest"}, {"check_statistics", i % 2 == 0}})),
              "bed_hungry_03");
  }
  // A given id wins over every filter.
  EXPECT_EQ(clip(game::lib_stats::find_animation(Json{{"name", "rest"}, {"id", 3}})), "bed_hungry_03");
  // The draws below expect the normal mode again.
  game::lib_stats::visit_friend(false);

  // Need ranges are inclusive; a variant without the range is never chosen; values clamp.
  struct R {
    double fun;
    // -20 is tested as 0 and 150 as 100, so both still find a variant. The third variant has no
    // fun range and never shows up.
    const char* clip;
  } ranges[] = {{30, "bed_hungry_01"}, {31, "bed_hungry_02"}, {-20, "bed_hungry_01"}, {150, "bed_hungry_02"}};
  for (auto r : ranges)
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(clip(game::lib_stats::find_animation(Json{{"name", "ranged"}, {"check", true}, {"fun", r.fun}})), r.clip);
  // A name without a table gives null instead of an empty record.
  EXPECT_TRUE(game::lib_stats::find_animation(Json{{"name", "nothing"}}).is_null());

  // Loops: one to three repeats of the loop list; an id without a clip is left out.
  std::set<std::size_t> lengths;
  // The three lengths are equally likely, so 60 draws all but surely show each of them.
  for (int i = 0; i < 60; ++i) {
    Json seq = game::lib_stats::find_animation(Json{{"name", "loops"}})["sequence"];
    lengths.insert(seq.size());
    EXPECT_EQ(seq.front(), "bed_idle_normal");
    // The id before it, 999999, has no clip and is left out, so clip 3 still comes last.
    EXPECT_EQ(seq.back(), "bed_hungry_03");
  }
  // One start clip, one to three rounds of two clips and one end clip: 4, 6 or 8.
  EXPECT_EQ(lengths, (std::set<std::size_t>{4, 6, 8}));
}

TEST_F(Actions, ShippedTablesHoldEveryAnimationTheActionsName) {
  for (const auto& [name, def] : game::lib_stats_events_def::all()) {
    // Actions that only change stats have no animation to look for.
    if (!def.animation.is_object()) continue;
    const std::string seq = def.animation.value("anim_name", "");
    EXPECT_NE(game::def_sequences::get(seq), nullptr) << name << " -> " << seq;
  }
  for (const char* seq : {"idle", "random", "wc_need", "hungry", "tired", "sick_belly", "sick_fleas", "sick_virus",
                          "sick_nose", "sick_wound", "sick_leg"})
    EXPECT_NE(game::def_sequences::get(seq), nullptr) << seq;
  // Guards against a table that loads only in part, which the loop above would pass without
  // notice.
  EXPECT_GE(game::lib_stats_events_def::all().size(), 300u);
  // Every idle fun value finds a variant, with the friend filter too.
  for (bool visit : {false, true}) {
    game::lib_stats::visit_friend(visit);
    // A gap in the fun ranges would leave the pet without an idle at one of these steps.
    for (int fun = 0; fun <= 100; fun += 5)
      for (const char* seq : {"idle", "random"})
        EXPECT_FALSE(
            game::lib_stats::find_animation(Json{{"name", seq}, {"check", true}, {"fun", fun}, {"check_statistics", true}})
                .is_null())
            << seq << " " << fun;
  }
  // Clips are listed variant by variant, with repeats kept.
  EXPECT_EQ(game::lib_stats::get_raw_animations("school_2"),
            Json({"school_lie_down_01", "school_lie_down_01", "school_lie_down_02", "school_lie_down_01",
                  "school_lie_down_02", "school_lie_down_02", "school_lie_down_01", "school_lie_down_02",
                  "school_lie_down_01", "school_lie_down_02"}));
}

TEST_F(Actions, Diseases) {
  game::lib_stats::set_stats_data("health", 80, true);
  // A list draws one disease, and the second argument changes health along with it: 80 becomes 30.
  Json got = game::lib_stats::set_disease(Json::array({"fleas", "virus"}), -50);
  ASSERT_TRUE(got.is_object());
  EXPECT_TRUE(got["name"] == "fleas" || got["name"] == "virus");
  // The returned record is the one that was stored.
  EXPECT_EQ(*game::lib_stats::get_game_data("sick"), got);
  EXPECT_EQ(game::lib_stats::stat("health", true), 30);
  EXPECT_EQ(game::lib_stats::set_disease("leg")["animation"], "sick_leg");  // replaces the current one

  // Taken before the cure, so the timeout can be measured from here.
  const double t = game::lib_stats::now();
  EXPECT_TRUE(game::lib_stats::set_disease("nose").is_null());
  EXPECT_EQ(game::lib_stats::get_game_data("sick"), nullptr);
  // The cure rolls the time until the next illness; the shipped range is 300 to 600.
  const double safe = game::lib_stats::get_game_data("next_sick_time", true)->get<double>() - t;
  EXPECT_GE(safe, 300);
  EXPECT_LE(safe, 600);

  // Neither an empty list nor an unknown name stores anything, so the pet stays healthy after the
  // cure above.
  EXPECT_TRUE(game::lib_stats::set_disease(Json::array()).is_null());
  EXPECT_TRUE(game::lib_stats::set_disease("measles").is_null());
  EXPECT_EQ(game::lib_stats::get_game_data("sick"), nullptr);
  // A list can draw "nose": it is kept until a need test clears it.
  EXPECT_EQ(game::lib_stats::set_disease(Json::array({"nose"}))["name"], "nose");
  EXPECT_TRUE(game::lib_stats::health_priority().is_null());
  EXPECT_EQ(game::lib_stats::get_game_data("sick"), nullptr);
}

TEST_F(Actions, PlayModes) {
  // The sleeping mark decides which mode the end of the visit returns to.
  game::lib_stats::set_game_data("char_sleeping", 1, true);
  game::lib_stats::visit_friend(true);
  EXPECT_EQ(game::lib_stats::state().update_timer_mode, "visit");
  game::lib_stats::set_hospital_mode(true);  // the flag changes, the mode stays
  EXPECT_TRUE(game::lib_stats::state().hospital_mode);
  EXPECT_EQ(game::lib_stats::state().update_timer_mode, "visit");
  game::lib_stats::visit_friend(false);
  // The mark wins over the hospital flag, which is still on at this point.
  EXPECT_EQ(game::lib_stats::state().update_timer_mode, "sleep");
  game::lib_stats::set_hospital_mode(true);
  EXPECT_EQ(game::lib_stats::state().update_timer_mode, "hospital");
  game::lib_stats::set_hospital_mode(false);
  EXPECT_EQ(game::lib_stats::state().update_timer_mode, "default");  // even for a sleeping pet
}

TEST_F(Actions, RentableOfferLastsADay) {
  const double t = game::lib_stats::now();
  game::lib_stats::set_rentable_minigame(3);
  Json offer = game::lib_stats::get_rentable_minigame();
  EXPECT_EQ(offer["id"], 3);
  // 24 hours of 3600 seconds.
  EXPECT_EQ(offer["end_time"].get<double>() - offer["start_time"].get<double>(), 86400);
  // Moves the clock to one second before the end, where the offer must still run.
  h->jump_device_clock(game::lib_stats::get_game_data("rentable_minigame", true)->at("end_time").get<double>() - t - 1);
  EXPECT_TRUE(game::lib_stats::check_rentable_minigame());
  // Now the clock stands exactly at the end, and that moment no longer counts.
  h->jump_device_clock(1);
  EXPECT_FALSE(game::lib_stats::check_rentable_minigame());
  // The check that found the offer over has also removed it.
  EXPECT_EQ(game::lib_stats::get_game_data("rentable_minigame", true), nullptr);

  // The clock set back before the start: the offer runs a rent's 12 hours from now.
  game::lib_stats::set_rentable_minigame(1);
  // One jump puts the present 1000 seconds before the start.
  h->jump_device_clock(-1000);
  EXPECT_TRUE(game::lib_stats::check_rentable_minigame());
  // Copied after the check, which has moved the stored start and end.
  const Json r = *game::lib_stats::get_game_data("rentable_minigame", true);
  // 12 hours of 3600 seconds, counted from the clock as it stands now.
  EXPECT_EQ(r["end_time"].get<double>() - game::lib_stats::now(), 43200);
  // A record without its end is never running and stays.
  game::lib_stats::set_game_data("rentable_minigame", Json{{"id", 2}, {"start_time", 0}}, true);
  EXPECT_FALSE(game::lib_stats::check_rentable_minigame());
  EXPECT_NE(game::lib_stats::get_game_data("rentable_minigame", true), nullptr);
}
