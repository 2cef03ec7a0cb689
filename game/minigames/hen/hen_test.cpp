// The hen egg game: the count-down, the push and the sinking, the egg and its flight to the
// score, the sounds' pauses, the end of play, the hen's rest, and her skeleton data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/skeleton/skeleton_data.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/minigames/hen/hen.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_hen {
namespace {

using minigame_lib_ui::testing::FrameTest;

// Each test drives a real scene: FrameTest gives the scenes, the harness clock `h` and enter(),
// while this fixture adds the hen scene, a record of the "daily_challenge" events and a stand-by
// game network whose achievements can be read. Most tests go in through play(); those about the
// count-down enter by hand.
class Hen : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    register_scene(*scenes);
    challenges = record("daily_challenge");
    gn = std::make_shared<lib_gamenetworks::Facade>();
    g->gamenetworks = gn;
  }
  void TearDown() override {
    // A test that ends inside the hen scene leaves it here, while the recorder and the game
    // network are still in place, and the 300 ms let the scene change run. The test's own hold on
    // the hen is dropped after that, before the base takes the scenes down.
    if (scenes && scenes->current_name() == "minigame_hen") {
      scenes->goto_scene("home_kitchen");
      h->advance(300);
    }
    hen.reset();
    FrameTest::TearDown();
  }
  // Enters the scene and waits out the count-down.
  void play() {
    ui = enter("minigame_hen");
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    ASSERT_TRUE(s);
    hen = std::dynamic_pointer_cast<MinigameHen>(s->game().object);
    ASSERT_TRUE(hen);
    // The count-down takes 500 ms and then three steps of 1000 ms, 3500 in all, so 3600 is just
    // past its end.
    h->advance(3600);
    ASSERT_TRUE(hen->touchable);
  }
  // A finger on the hen where she stands now.
  void tap_hen() {
    // The bounds are read again for each tap, because she rises while pushing and a point kept
    // from the first tap could miss her.
    const auto b = hen->hen->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
  }
  // Taps `n` times, `gap` ms apart; the largest progress seen.
  double taps(int n, double gap) {
    double most = 0;
    for (int i = 0; i < n; ++i) {
      tap_hen();
      // Progress is sampled right after the tap and again after the gap, since it can sink in
      // between. The tap that lays an egg puts it back to 0 at once, so that peak is not seen
      // here.
      most = std::max(most, hen->progress);
      h->advance(gap);
      most = std::max(most, hen->progress);
    }
    return most;
  }
  int heard(const std::string& name) const {
    int n = 0;
    for (const auto& s : hen->sounds_played) n += s == name;
    return n;
  }

  MinigameHenPtr hen;
  std::shared_ptr<std::vector<Json>> challenges;
  std::shared_ptr<lib_gamenetworks::Facade> gn;
};

TEST_F(Hen, EverySoundIsReadAsTheSceneComesIn) {
  ASSERT_TRUE(sounds::load());
  play();
  const auto names = MinigameHen::sound_names();
  // Four single sounds and seven clucks make 11 names.
  ASSERT_EQ(names.size(), std::size_t(4 + MinigameHen::kClucks));
  for (const auto& s : names) {
    EXPECT_TRUE(sounds::find_def(s)) << s;
    EXPECT_TRUE(sounds::is_loaded(s)) << s;
  }
  taps(12, 150);
  for (const auto& s : hen->sounds_played) EXPECT_NE(std::find(names.begin(), names.end(), s), names.end()) << s;
}

TEST_F(Hen, TheTapThatReachesTheClipsLengthLaysTheEgg) {
  play();
  const double clip = hen->clip_length;
  ASSERT_DOUBLE_EQ(clip, 1.5);
  // 1.5 / 0.075 is 20 taps. The 1e-9 keeps a quotient that rounds to a hair above 20 from becoming
  // 21.
  const int needed = static_cast<int>(std::ceil(clip / constants().push_step - 1e-9));
  // Nineteen taps reach 1.425 of 1.5. The 50 ms gaps stay under the 200 ms sink delay, so nothing
  // is lost between them.
  const double most = taps(needed - 1, 50);
  EXPECT_EQ(hen->eggs_laid, 0);
  EXPECT_LE(most, clip);
  EXPECT_LT(hen->hen->y, hen->rest_y) << "she rises while pushing";
  tap_hen();
  EXPECT_EQ(hen->eggs_laid, 1);
  EXPECT_EQ(hen->progress, 0);
  EXPECT_EQ(hen->hen_state, "idle");
  ASSERT_TRUE(hen->find("laid_egg_1"));
  const Json* cow = lib_stats::get_game_data("cow_sleep", true);
  ASSERT_TRUE(cow && cow->is_number());
  // The time of the last egg is stored in whole seconds, so the clock is floored before comparing.
  EXPECT_EQ(cow->get<double>(), std::floor(lib_stats::now()));
  ASSERT_EQ(challenges->size(), 1u);
  EXPECT_EQ((*challenges)[0].value("task", ""), "collect_egg");
  EXPECT_EQ(heard("hen_egg_done"), 1);
  // The sink delay ends and she drops back to her rest height.
  h->advance(500);
  EXPECT_DOUBLE_EQ(hen->hen->y, hen->rest_y);
}

TEST_F(Hen, SheSinksBetweenSlowTapsAndComesBackToRestWithoutThem) {
  play();
  taps(6, 50);
  const double pushed = hen->progress;
  ASSERT_NEAR(pushed, 6 * 0.075, 1e-9);
  // taps() already waited 50 ms after the last tap, so this makes 250 ms, 50 past the sink delay:
  // long enough to sink, too short to reach 0.
  h->advance(200);  // the sink delay ends: a few frames of sinking
  EXPECT_EQ(hen->hen_state, "egg_reverse");
  const double sunk = hen->progress;
  EXPECT_LT(sunk, pushed);
  EXPECT_GT(sunk, 0);
  // A tap while she sinks goes on from where she is, without starting the clip again.
  tap_hen();
  EXPECT_NEAR(hen->progress, sunk + 0.075, 1e-9);
  EXPECT_EQ(hen->hen_state, "egg_forward");
  // Taps far apart never lay an egg.
  taps(30, 400);
  EXPECT_EQ(hen->eggs_laid, 0);
  h->advance(1000);
  EXPECT_EQ(hen->hen_state, "idle");
  EXPECT_EQ(hen->progress, 0);
  EXPECT_DOUBLE_EQ(hen->hen->y, hen->rest_y);
  ASSERT_TRUE(hen->clips->current(0));
  EXPECT_EQ(hen->clips->current(0)->name(), "idle");
}

TEST_F(Hen, ThePushSoundPlaysOncePerPushAndNeverTwiceWithinTwoSeconds) {
  play();
  taps(20, 20);  // one egg: one push sound in the window
  ASSERT_EQ(hen->eggs_laid, 1);
  EXPECT_EQ(heard("hen_push"), 1);
  // Two pushes of 20 taps at 20 ms take 800 ms together, well inside the 2000 ms pause. The wait
  // of 2500 ms below outlasts it, so the third push is heard.
  taps(20, 20);  // the second push reaches the window within 2000 ms of the first sound
  EXPECT_EQ(hen->eggs_laid, 2);
  EXPECT_EQ(heard("hen_push"), 1);
  h->advance(2500);
  taps(20, 20);
  EXPECT_EQ(hen->eggs_laid, 3);
  EXPECT_EQ(heard("hen_push"), 2);
  // Clucks keep their own pause: far fewer than the taps.
  int clucks = 0;
  // The rfind from position 0 is a prefix test. The cluck pause lies between 1000 and 3000 ms, so
  // the count is checked as a range and not as one number.
  for (const auto& s : hen->sounds_played) clucks += s.rfind("hen_cluck_", 0) == 0;
  EXPECT_GE(clucks, 1);
  EXPECT_LE(clucks, 5);
}

TEST_F(Hen, TwoCloseEggsFlyOneAfterTheOtherAndThePillsCountThem) {
  play();
  taps(20, 20);
  // The second egg comes about 400 ms after the first, and 400 ms later both must have landed: 2 *
  // 50 points on the score pill and 2 eggs on the other.
  taps(20, 20);
  ASSERT_EQ(hen->eggs_laid, 2);
  h->advance(400);
  EXPECT_FALSE(hen->find("laid_egg_1"));
  EXPECT_FALSE(hen->find("laid_egg_2"));
  EXPECT_EQ(ui->score_pill.text->text, "100");
  ASSERT_TRUE(ui->coins_pill.text);
  EXPECT_EQ(ui->coins_pill.text->text, "2");
}

TEST_F(Hen, TapsDuringTheCountDownOrAfterTheTimeDoNothingAndTheEndPaysEggs) {
  ui = enter("minigame_hen");
  hen = std::dynamic_pointer_cast<MinigameHen>(
      dynamic_cast<minigame_scene::MinigameScene*>(scenes->current())->game().object);
  ASSERT_TRUE(hen);
  // The first digit comes at 500 ms, so "3" is showing at 1000; the 2600 ms further down bring the
  // total to the same 3600 that play() waits.
  h->advance(1000);
  EXPECT_TRUE(hen->find("countdown_3"));
  tap_hen();
  EXPECT_EQ(hen->hen_state, "idle");
  EXPECT_EQ(hen->progress, 0);
  h->advance(2600);
  ASSERT_TRUE(hen->touchable);
  EXPECT_FALSE(hen->find("countdown_1"));
  taps(20, 40);
  ASSERT_EQ(hen->eggs_laid, 1);
  // Read after the egg is laid but before time runs out, so the extra one found later must have
  // been paid at the end of the game.
  const double eggs_before = lib_stats::get_food_qty(56);
  h->advance(61000);  // the time bar runs out
  EXPECT_TRUE(hen->timed_out);
  tap_hen();
  EXPECT_EQ(hen->progress, 0);
  // Covers the 2000 ms end delay between the time running out and the game-over state.
  h->advance(2500);
  EXPECT_TRUE(hen->paused);
  EXPECT_EQ(ui->current_state, "game_over");
  EXPECT_EQ(lib_stats::get_food_qty(56), eggs_before + 1) << "the egg goes into the food stock";
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  ASSERT_EQ(gn->achievements.size(), 1u);
  EXPECT_EQ(gn->achievements[0], (std::pair<std::string, double>{"achievement_egg_farmer", 1}));
}

TEST_F(Hen, PauseHoldsTheFlyingEggAndTheCountDown) {
  ui = enter("minigame_hen");
  hen = std::dynamic_pointer_cast<MinigameHen>(
      dynamic_cast<minigame_scene::MinigameScene*>(scenes->current())->game().object);
  h->advance(700);
  // The same callback pauses and resumes. The 5000 ms in between would finish the count-down if it
  // still ran; afterwards 700 + 3000 ms of running time pass the 3500 it needs.
  hen->pause_callback();
  h->advance(5000);
  EXPECT_FALSE(hen->touchable) << "the count-down waits";
  hen->pause_callback();
  h->advance(3000);
  EXPECT_TRUE(hen->touchable);
}

TEST_F(Hen, TheRestIsCountedFromTheLastEggAndKeptWithinOneFullRest) {
  const double now = lib_stats::now();
  struct Case {
    const char* what;
    Json cow_sleep;
    double rest;
  };
  // A full rest is 43200 s. An egg 43199 s ago leaves 1 s; one stamped an hour ahead would give
  // 46800 and is held at 43200; a missing value or a text counts as no egg.
  for (const Case& c : {Case{"no key", Json(), 0}, Case{"now", now, 43200}, Case{"43199 s ago", now - 43199, 1},
                        Case{"43200 s ago", now - 43200, 0}, Case{"two days ago", now - 172800, 0},
                        Case{"an hour ahead", now + 3600, 43200}, Case{"a text", "soon", 0}}) {
    lib_stats::set_game_data("cow_sleep", c.cow_sleep, true);
    EXPECT_DOUBLE_EQ(rest_left(now), c.rest) << c.what;
  }
}

TEST(HenSkeleton, TheClipsAndPartsTheGameReadsAreThere) {
  const std::filesystem::path root = TOLVY_SOURCE_DIR;
  const auto file = root / "assets/images/minigames/minigame_hen/spine_hen/hen_skeleton.json";
  std::ifstream f(file);
  // With exceptions turned off, a broken file gives a discarded value, which the next check
  // catches.
  const Json doc = Json::parse(f, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  EXPECT_EQ(doc["skeleton"].value("spine", "").rfind("2.1", 0), 0u);
  auto data = engine::skeleton::SkeletonData::read(doc, 0.25);
  ASSERT_TRUE(data);
  for (const char* clip : {"idle", "sleeping", "nesting"}) EXPECT_TRUE(data->find_animation(clip)) << clip;
  // About twenty quick taps to an egg.
  EXPECT_DOUBLE_EQ(data->find_animation("nesting")->duration, 1.5);
  // Every attachment is drawn, at its own size.
  for (const auto& [slot, attachments] : doc["skins"]["default"].items())
    for (const auto& [name, a] : attachments.items()) {
      const auto svg = root / ("assets/art/images/minigames/minigame_hen/spine_hen/" + name + ".svg");
      ASSERT_TRUE(std::filesystem::exists(svg)) << name;
      std::ifstream in(svg);
      std::string head;
      // Only the first line of each drawing is read, so its width and height must stand there,
      // written as whole numbers equal to the attachment's.
      std::getline(in, head);
      EXPECT_NE(head.find("width=\"" + std::to_string(a.value("width", 0)) + "\""), std::string::npos) << name;
      EXPECT_NE(head.find("height=\"" + std::to_string(a.value("height", 0)) + "\""), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace game::minigame_hen
