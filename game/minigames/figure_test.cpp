// The mini-game pet figure: its combined skin, the looks it reads, its clip list of three, its
// clock and divisor, clips without a document, hidden figures and each game's row.
#include "game/minigames/frame/figure.hpp"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/character_test_support.hpp"
#include "game/app/app_test_support.hpp"
#include "game/minigames/moto_racer/moto_racer.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/utils.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_figure {
namespace {

using Json = nlohmann::json;
namespace sk = engine::skeleton;

class Figure : public testing::PetTest {
 protected:
  MinigameFigurePtr make(Options o, Looks looks = {}) {
    auto f = std::make_shared<MinigameFigure>(std::move(o));
    f->build(looks);
    EXPECT_TRUE(f->char_skeleton);
    figures_.push_back(f);
    return f;
  }
  // A clip of one second that keys the root bone, given to the figure's own data.
  static void add_one_second_clip(MinigameFigure& f, const std::string& name) {
    const Json clip = Json::parse(R"({"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}})");
    ASSERT_TRUE(f.skeleton_data->read_animation(name, clip));
  }
  void TearDown() override {
    for (auto& f : figures_) f->destroy();
    figures_.clear();
    PetTest::TearDown();
  }
  std::vector<MinigameFigurePtr> figures_;
};

TEST(FigureSkins, LooksThenCostumeInOrder) {
  struct Case {
    Looks looks;
    std::vector<std::string> expected;
  } cases[] = {
      {{1, 1, 0}, {"c1", "pupil_01", "costume_16"}},
      {{3, 12, 0}, {"c3", "pupil_12", "costume_16"}},
      {{1, 1, 1}, {"c1", "pupil_01", "eyelashes", "costume_16"}},
      {{1, 1, 2}, {"c1", "pupil_01", "eyelashes", "costume_16"}},
  };
  for (const auto& c : cases) EXPECT_EQ(skin_names(c.looks, {"costume_16"}), c.expected);
  EXPECT_EQ(skin_names({}, {"a", "b", "c"}).back(), "c");  // several costume skins keep their order
}

TEST_F(Figure, SavedLooksOutsideTheWardrobeFallBack) {
  struct Case {
    Json color, eyes, lashes;
    Looks expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, {1, 1, 0}},
      {4, 7, 1, {4, 7, 1}},
      {0, 0, 0, {1, 1, 0}},
      {12, 10, 2, {1, 1, 2}},  // the wardrobe holds 11 furs and 9 eyes; any eyelashes style counts
      {2.5, "3", -1, {1, 1, 0}},
      {Json::array(), true, 1.5, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    auto& ch = lib_stats::state().data["character"];
    ch = Json::object();
    if (!c.color.is_null()) ch["color"] = c.color;
    if (!c.eyes.is_null()) ch["eyes_color"] = c.eyes;
    if (!c.lashes.is_null()) ch["eyelashes"] = c.lashes;
    const Looks l = read_looks();
    EXPECT_EQ(l.color, c.expected.color) << c.color;
    EXPECT_EQ(l.eyes_color, c.expected.eyes_color) << c.eyes;
    EXPECT_EQ(l.eyelashes, c.expected.eyelashes) << c.lashes;
  }
}

TEST_F(Figure, ALaterSkinWinsASharedSlotAndMissingSkinsAddNothing) {
  // Fur 2 worn as the costume over fur 1: every fur attachment is fur 2's.
  Options o;
  o.costume = {"c2", "costume_99"};
  auto f = make(o, {1, 12, 0});
  EXPECT_EQ(f->worn(), (std::vector<std::string>{"c1", "c2"}));  // no pupil_12, no costume_99
  auto c2 = f->skeleton_data->find_skin("c2");
  ASSERT_TRUE(c2 && c2->size() > 0);
  for (const auto& e : c2->entries()) EXPECT_EQ(f->char_skeleton->skin()->find(e.slot, e.name), e.attachment);
}

TEST_F(Figure, KeepsAtMostThreeParsedClips) {
  auto f = make({});
  f->play(0, "darts_01", true);
  f->play(0, "darts_01", true);
  EXPECT_EQ(f->clips_parsed(), 1);  // asked twice, read once
  f->play(0, "darts_shoot_01", false);
  f->play(0, "darts_win_01", false);
  EXPECT_EQ(f->skeleton_data->animations().size(), 3u);
  f->play(0, "darts_win_02", false);
  ASSERT_EQ(f->skeleton_data->animations().size(), 1u);
  EXPECT_EQ(f->skeleton_data->animations().front()->name, "darts_win_02");
  EXPECT_EQ(f->char_state->current(0)->name(), "darts_win_02");
  f->play(0, "darts_01", true);
  EXPECT_EQ(f->clips_parsed(), 5);  // dropped, so read again
  // Clip files themselves are read from disk once a run, whichever figure asks.
  const int files = lib_character::clip_files_read();
  make({})->play(0, "darts_shoot_01", false);
  EXPECT_EQ(lib_character::clip_files_read(), files);
}

TEST_F(Figure, TheDivisorSetsTheClipSpeedAndTheFirstFrameStepsNothing) {
  for (double divisor : {500.0, 1000.0, 2000.0}) {
    Options o;
    o.divisor = divisor;
    auto f = make(o);
    add_one_second_clip(*f, "one_second");
    int done = 0;
    f->on_complete = [&](int, int) { ++done; };
    f->play(0, "one_second", false);
    f->step(5000);
    EXPECT_EQ(f->last_step(), 0);
    const double end = 5000 + divisor;  // 1 s of clip time
    for (double t = 5000 + 50; t < end - 1; t += 50) f->step(t);
    EXPECT_EQ(done, 0) << divisor;
    f->step(end + 1);  // past the sum of the steps' rounding
    EXPECT_EQ(done, 1) << divisor;
  }
}

TEST_F(Figure, AHiddenFigureSkipsItsStepButItsClockMoves) {
  Options o;
  o.step_hidden = false;
  auto f = make(o);
  add_one_second_clip(*f, "one_second");
  f->play(0, "one_second", false);
  f->step(0);
  f->is_visible = false;
  f->step(400);
  EXPECT_EQ(f->char_state->current(0)->time(), 0);
  f->is_visible = true;
  f->step(433);
  EXPECT_NEAR(f->char_state->current(0)->time(), 0.033, 1e-9);  // one frame, not 433 ms
}

TEST_F(Figure, AClipWithoutADocumentCompletesOnTheNextStep) {
  auto f = make({});
  std::vector<int> tracks;
  f->on_complete = [&](int track, int) { tracks.push_back(track); };
  f->play(0, "no_such_clip", false);
  EXPECT_TRUE(tracks.empty());
  f->step(0);
  EXPECT_EQ(tracks, std::vector<int>{0});
  f->step(33);
  EXPECT_EQ(tracks.size(), 1u);
}

TEST_F(Figure, EachGameBuildsItsRow) {
  auto archer = create_character("minigame_archer");
  auto climber = create_character("minigame_climber");
  auto bush = new_tolvy("minigame_bush");
  auto bricks = new_tolvy("minigame_brick_breaker");
  for (auto& f : {archer, climber, bush, bricks}) {
    ASSERT_TRUE(f);
    figures_.push_back(f);
    EXPECT_EQ(f->name, "character");
  }
  EXPECT_EQ(archer->worn().back(), "costume_16");
  EXPECT_EQ(bush->char_skeleton->group()->y, 30);
  ASSERT_TRUE(archer->items.count("tolvy_shadow"));
  EXPECT_EQ(archer->items["tolvy_shadow"]->width(), 68);
  EXPECT_NEAR(bush->items["tolvy_shadow"]->alpha, 0.5, 1e-12);
  EXPECT_FALSE(bricks->items.count("tolvy_shadow"));
  EXPECT_FALSE(bricks->char_state->current(0));
  EXPECT_EQ(climber->char_state->current(0)->name(), "timber_idle1");
  EXPECT_FALSE(climber->char_state->current(0)->loop());

  // The archer's pet goes back to its idle loop after any clip.
  archer->step(0);
  archer->play(0, "darts_shoot_01", false);
  const double len = archer->char_state->current(0)->end_time();
  for (double t = 0; t <= len * 500 + 50; t += 16) archer->step(t);
  EXPECT_EQ(archer->char_state->current(0)->name(), "darts_01");
  EXPECT_TRUE(archer->char_state->current(0)->loop());

  // Destroying drops the skeleton and its state.
  archer->destroy();
  EXPECT_FALSE(archer->char_state);
  EXPECT_FALSE(archer->char_skeleton);
  EXPECT_FALSE(new_minigame_figure("minigame_no_such_game"));
}

TEST_F(Figure, TheOptionsTableIsSoundAndFaultsAreNamed) {
  auto doc = utils::loadTable("data/minigames/minigame_figure.json", utils::Base::resource);
  ASSERT_TRUE(doc) << "data/minigames/minigame_figure.json";
  EXPECT_EQ(validate_options(*doc), std::vector<std::string>{});
  Json bad = *doc;
  bad["minigame_archer"]["divisor"] = 0;
  bad["minigame_bush"]["costume"] = "costume_28";
  bad["minigame_climber"]["on_complete"] = "again";
  const auto faults = validate_options(bad);
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_NE(faults[0].find("minigame_archer"), std::string::npos);
}

}  // namespace
}  // namespace game::minigame_figure

namespace game::minigame_figure {
namespace {

TEST_F(Figure, TheRunnerRowsDrawTheirFirstClipsAndKeepTheirItems) {
  auto moto = new_tolvy("minigame_moto_racer");
  auto pirate = create_character("minigame_pirate_battle");
  auto dream = create_character("minigame_nightmare");
  for (auto& f : {moto, pirate, dream}) {
    ASSERT_TRUE(f);
    figures_.push_back(f);
  }
  EXPECT_EQ(moto->opts().item, "tolvy");
  EXPECT_EQ(pirate->opts().item, "dog");
  EXPECT_EQ(moto->char_state->current(0)->name().rfind("moto_idle_", 0), 0u);
  EXPECT_FALSE(moto->char_state->current(0)->loop());
  EXPECT_EQ(pirate->char_state->current(0)->name().rfind("idle_normal_0", 0), 0u);
  EXPECT_TRUE(pirate->char_state->current(0)->loop());
  // The nightmare's game starts its own run; its pet has the long flat shadow.
  EXPECT_FALSE(dream->char_state->current(0));
  ASSERT_TRUE(dream->items.count("tolvy_shadow"));
  EXPECT_NEAR(dream->items["tolvy_shadow"]->width(), 95.2, 1e-9);
  EXPECT_NEAR(dream->items["tolvy_shadow"]->height(), 7.28, 1e-9);

  // A finished moto clip draws another moto idle, unless the ride holds the clips.
  moto->step(0);
  const double len = moto->char_state->current(0)->end_time();
  moto->step(len * 2000 + 20);
  ASSERT_TRUE(moto->char_state->current(0));
  EXPECT_EQ(moto->char_state->current(0)->name().rfind("moto_idle_", 0), 0u);
  EXPECT_LT(moto->char_state->current(0)->time(), len);
  moto->hold_clips = true;
  const auto held = moto->char_state->current(0);
  moto->step(len * 2000 * 3);
  EXPECT_TRUE(!moto->char_state->current(0) || moto->char_state->current(0) == held) << "no clip drawn after the ride";

  // A missing clip leaves the current one playing.
  const std::string playing = pirate->char_state->current(0)->name();
  pirate->play_clip(0, "no_such_clip");
  EXPECT_EQ(pirate->char_state->current(0)->name(), playing);
}

TEST_F(Figure, AQueuedClipFollowsAndAPauseIsCaughtUpInOneStep) {
  auto f = make({});
  add_one_second_clip(*f, "one_second");
  add_one_second_clip(*f, "next_second");
  f->play_clip(0, "one_second");
  f->queue_clip(0, "next_second");
  f->step(0);
  EXPECT_EQ(f->last_step(), 0);
  f->step(500);
  EXPECT_EQ(f->char_state->current(0)->name(), "one_second");
  // Five seconds without a step (a paused game) are one step of five seconds.
  f->step(5500);
  EXPECT_DOUBLE_EQ(f->last_step(), 5);
  EXPECT_FALSE(f->char_state->current(0) && f->char_state->current(0)->name() == "one_second");
}

TEST_F(Figure, TheNightmareHatFollowsTheWardrobeRule) {
  struct Case {
    int hat;
    std::string skin;
  } cases[] = {{0, ""}, {1, ""}, {2, "shower_cap"}, {5, "hats_05"}, {999, ""}};
  for (const auto& c : cases) EXPECT_EQ(own_hat_skin(c.hat), c.skin) << c.hat;
  lib_stats::set_character_data("hat", 5);
  EXPECT_EQ(read_hat(), 5);
  lib_stats::set_character_data("hat", "5");
  EXPECT_EQ(read_hat(), 0) << "a hat of the wrong kind is none";
}

}  // namespace
}  // namespace game::minigame_figure

namespace game::minigame_figure {
namespace {

// Every skin and clip the three physics games' figures ask for is in the pet's library.
TEST_F(Figure, ThePhysicsGamesNameOnlySkinsAndClipsThatExist) {
  const std::map<std::string, std::vector<std::string>> clips{
      {"minigame_moto_racer", {"moto_gas_1", "moto_gas_2", "moto_gas_3", "moto_stop_1", "moto_stop_2", "moto_jump_1", "moto_jump_2", "moto_jump_3"}},
      {"minigame_pirate_battle", {"excited_06", "excited_05", "excited_03", "random_46"}},
      {"minigame_treasure_island", {}}};
  const Json* skeleton = lib_character::skeleton_document();
  ASSERT_TRUE(skeleton);
  auto data = sk::SkeletonData::read(*skeleton, 0.2);
  ASSERT_TRUE(data);
  for (const auto& [game, extra] : clips) {
    SCOPED_TRACE(game);
    const Options* o = options(game);
    ASSERT_TRUE(o);
    for (const auto& s : o->costume) EXPECT_TRUE(data->find_skin(s)) << s;
    std::vector<std::string> names = extra;
    names.insert(names.end(), o->first_clips.begin(), o->first_clips.end());
    if (game == "minigame_treasure_island") {
      // The treasure island's own clip lists: idle, the bomb's hit and the excitement.
      auto doc = utils::loadTable("data/minigames/minigame_treasure_island.json", utils::Base::resource);
      ASSERT_TRUE(doc);
      for (const char* list : {"idle", "hit", "excited"})
        for (const auto& c : (*doc)["pet"][list]) names.push_back(c.get<std::string>());
      EXPECT_GE(names.size(), 12u);
    }
    for (const auto& c : names) EXPECT_TRUE(lib_character::clip_document(c)) << c;
  }
}

// Every piece the pet's clips can swap in is read ahead with its skin: the moto ride's stop
// shows eyes and a mouth the ride's other clips do not, and the frames that first draw them
// read no picture.
TEST(FigurePieces, APieceAClipSwapsInIsDrawnWithoutARead) {
  // Started in the ride: no pet of another scene has read the skin before.
  testing::LaunchedGame g;
  g.start("figure-pieces", false, "minigame_moto_racer", Json::object(), testing::LaunchedGame::drawn());
  ASSERT_NE(g.app->renderer(), nullptr);
  g.harness->advance(2000);
  auto* s = dynamic_cast<minigame_scene::MinigameScene*>(g.app->composer().current());
  ASSERT_NE(s, nullptr);
  auto moto = std::dynamic_pointer_cast<minigame_moto_racer::MinigameMotoRacer>(s->game().object);
  ASSERT_TRUE(moto && moto->tolvy && moto->tolvy->char_skeleton);
  auto& skeleton = *moto->tolvy->char_skeleton;
  const auto* head = skeleton.find_slot("head");
  ASSERT_NE(head, nullptr);
  ASSERT_NE(head->attachment_name, "e7") << "the ride shows the stop's eyes already";
  engine::testing::LogCapture log;
  engine::log::set_debug(true);
  moto->tolvy->hold_clips = false;
  moto->tolvy->play(0, "moto_stop_2", false);
  int reads = 0;
  bool shown = false;
  for (int i = 0; i < 30; ++i) {
    g.harness->frame();
    reads += g.app->renderer()->stats().image_reads;
    shown = shown || skeleton.drawn_image(head->index, "e7") != nullptr;
  }
  std::string late;
  for (const auto& l : log.lines)
    if (l.find("at its first draw") != std::string::npos) late += l + "\n";
  engine::log::set_debug(false);
  EXPECT_TRUE(shown);
  EXPECT_EQ(reads, 0) << late;
  g.stop();
}

}  // namespace
}  // namespace game::minigame_figure
