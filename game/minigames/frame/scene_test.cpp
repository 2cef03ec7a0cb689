// The mini-game scene: suspend and resume by the frame's state and the scene's row, the visit's
// achievement on leaving, the portrait turn, a restart from initial values, the debug line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/minigames/frame/kit.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/minigames/frame/test_support.hpp"
#include "game/services/lib_gamenetworks.hpp"

namespace game::minigame_scene {
namespace {

using minigame_lib_ui::testing::FrameTest;

// A game that counts what its visit achieved.
struct Counted {
  // What `visit_counter` reads when the scene leaves. The tests write it by hand after the game is
  // built.
  int count = 0;
  bool paused = false;
  int pauses = 0;
};

// Shares its record with the fixture through a shared pointer, so a test can still read the counts
// after the scene and its game are gone.
class CountingScene : public MinigameScene {
 public:
  explicit CountingScene(std::shared_ptr<Counted> c) : c_(std::move(c)) {}

 protected:
  // Fills the parts by hand instead of through `game_parts`. `continue_callback` stays unset, as
  // for a game that cannot continue.
  GameParts make_game(engine::display::Group& view) override {
    *c_ = Counted{};  // every build starts from nothing
    GameParts parts;
    parts.object = lib_object::new_object();
    parts.object->name = "counted_game";
    view.insert(parts.object);
    // The callbacks capture this copy and not `this`, so they stay valid even if the frame calls
    // them after the scene is destroyed.
    auto c = c_;
    // One callback both pauses and resumes, by flipping the flag. A suspend that reached a game
    // already paused would therefore set it running again; `pauses` counts such a call.
    parts.pause_callback = [c] {
      ++c->pauses;
      c->paused = !c->paused;
    };
    parts.death_callback = [] {};
    parts.is_paused = [c] { return c->paused; };
    parts.visit_counter = [c] { return c->count; };
    return parts;
  }

 private:
  std::shared_ptr<Counted> c_;
};

// Puts the counting game behind four real scene names, so that the settings rows under test are
// the shipped ones while the play itself is reduced to counters.
class Shell : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Each name brings a different row: the hen has its own music and an achievement, the block
    // puzzle refreezes on resume, the bubbles are portrait, and golf has no achievement.
    for (const char* n : {"minigame_hen", "minigame_block_puzzle", "minigame_bubbles", "minigame_golf"})
      scenes->register_scene(n, [this] { return std::make_shared<CountingScene>(counted); });
    gn = std::make_shared<lib_gamenetworks::Facade>();
    // The fixture keeps its own reference in `gn`, so the achievements sent so far can still be
    // read after a test resets `g->gamenetworks`.
    g->gamenetworks = gn;
  }
  // Null while the current scene is not a mini-game, as with the kitchen or the restart scene.
  MinigameScene* scene() { return dynamic_cast<MinigameScene*>(scenes->current()); }
  bool frozen() { return engine::particles::Kit::global(h->rt()).frozen(); }
  void set_frozen(bool on) { engine::particles::Kit::global(h->rt()).set_frozen(on); }

  std::shared_ptr<Counted> counted = std::make_shared<Counted>();
  std::shared_ptr<lib_gamenetworks::Facade> gn;
};

TEST_F(Shell, SuspendPausesOnlyARunningGame) {
  struct Case {
    const char* state;
    bool paused_before;
    bool pauses;
  };
  // Only a game in state "game" with its flag down may be paused. The second case has the right
  // state but is already paused, and the last two have the flag down but the wrong state, so each
  // condition is tried by itself.
  for (const Case& c : {Case{"game", false, true}, Case{"game", true, false}, Case{"pause", true, false},
                        Case{"continue", false, false}, Case{"game_over", false, false}}) {
    ui = enter("minigame_golf");
    ASSERT_TRUE(ui) << c.state;
    // Must follow `enter`: building the scene resets the whole record, so a value set earlier
    // would be lost.
    counted->paused = c.paused_before;
    ui->current_state = c.state;
    scene()->onApplicationEvent("suspend");
    // The expected count is 0 or 1 in every round, not a running total, because each `enter`
    // builds the game anew and clears `pauses`.
    EXPECT_EQ(counted->pauses, c.pauses ? 1 : 0) << c.state << " paused " << c.paused_before;
    if (c.pauses) { EXPECT_EQ(ui->current_state, "pause"); }
    // The resume after it lets nothing go on: the player leaves the pause panel himself.
    scene()->onApplicationEvent("resume");
    if (c.pauses) { EXPECT_EQ(ui->current_state, "pause"); }
    scenes->goto_scene("home_kitchen");
    h->advance(300);
    // Lets go of the frame of the scene just left, so that the test does not keep it alive into
    // the next round.
    ui.reset();
  }
}

TEST_F(Shell, SuspendWithTheObjectsGoneDoesNothing) {
  ui = enter("minigame_golf");
  ASSERT_TRUE(ui);
  ui->current_state = "game";  // a running game, which a suspend would pause
  auto* s = scene();
  // On its way out the scene has torn its game down, and stays loaded while the fade runs.
  engine::scene::GotoOptions o;
  // The fade lasts 400 ms and the test looks 50 ms into it, when the parts are already torn down
  // but the scene object is still loaded.
  o.effect = "fade";
  o.time = 400;
  scenes->goto_scene("home_kitchen", o);
  h->advance(50);
  // Also guards the calls below: `s` is a plain pointer and may be used only while the manager
  // still holds the scene.
  ASSERT_EQ(scenes->get_scene("minigame_golf"), s);
  s->onApplicationEvent("suspend");
  s->onApplicationEvent("resume");
  s->onBackButtonPressed();
  EXPECT_EQ(counted->pauses, 0);
  // With the 50 ms before, 650 ms have passed, which is beyond the 400 ms fade.
  h->advance(600);
  EXPECT_EQ(scenes->current_name(), "home_kitchen");
  ui.reset();
}

TEST_F(Shell, ResumeFreezesTheParticlesAgainOnlyWhereTheRowSaysSo) {
  for (const auto& [name, refreezes] : std::vector<std::pair<std::string, bool>>{{"minigame_block_puzzle", true},
                                                                                  {"minigame_golf", false},
                                                                                  {"minigame_hen", false}}) {
    ui = enter(name);
    ASSERT_TRUE(ui) << name;
    scene()->onApplicationEvent("suspend");
    ASSERT_EQ(ui->current_state, "pause") << name;
    // Thawed by hand after the suspend, so that particles found frozen below can only have been
    // frozen by the resume.
    set_frozen(false);
    scene()->onApplicationEvent("resume");
    EXPECT_EQ(frozen(), refreezes) << name;
    // The frozen flag belongs to the runtime's particle kit and not to the scene, so it is cleared
    // before the next scene is tried.
    set_frozen(false);
    scenes->goto_scene("home_kitchen");
    h->advance(300);
    ui.reset();
  }
}

TEST_F(Shell, LeavingSendsTheVisitsCountOnlyWhenAboveNothing) {
  ui = enter("minigame_hen");
  EXPECT_EQ(minigame_lib_ui::state().mng_bg_sound, "hen_bg_music");
  counted->count = 3;
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  ASSERT_EQ(gn->achievements.size(), 1u);
  EXPECT_EQ(gn->achievements[0], (std::pair<std::string, double>{"achievement_egg_farmer", 3}));
  // The second visit starts with a count of 0, because the new build cleared the 3. The list of
  // sent achievements must stay at one entry.
  ui = enter("minigame_hen");
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  EXPECT_EQ(gn->achievements.size(), 1u) << "no egg, nothing sent";
  // Without game services nothing is sent, and nothing breaks.
  g->gamenetworks.reset();
  ui = enter("minigame_hen");
  counted->count = 2;
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  EXPECT_EQ(gn->achievements.size(), 1u);
  ui.reset();
}

TEST_F(Shell, ARestartBuildsTheSceneAnewAndRestartsItsMusic) {
  ui = enter("minigame_block_puzzle");
  // Holding the old object keeps its address from being reused, so the comparison below is
  // reliable, and `destroyed()` can still be asked after the scene is gone.
  auto first = scene()->game().object;
  counted->count = 2;
  // A wrong name put in on purpose: finding the row's music afterwards proves that the restart set
  // it again and did not just leave it alone.
  minigame_lib_ui::state().mng_bg_sound = "something_else";
  scenes->goto_scene("minigame_level_restart");
  // Covers the restart scene's own 100 ms wait as well as the scene changes on both sides of it.
  h->advance(600);
  ASSERT_EQ(scenes->current_name(), "minigame_block_puzzle");
  EXPECT_TRUE(first->destroyed());
  EXPECT_NE(scene()->game().object, first);
  EXPECT_EQ(counted->count, 0);
  EXPECT_EQ(minigame_lib_ui::state().mng_bg_sound, "mng_bg_music");
  // Going to the restart scene counts as leaving, so the 2 counted before it is sent once.
  ASSERT_EQ(gn->achievements.size(), 1u);
  EXPECT_EQ(gn->achievements[0].first, "achievement_smart_dog");
  // The frame taken at the start belonged to the destroyed scene; the new scene has its own.
  ui = scene()->ui();
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  ui.reset();
}

TEST_F(Shell, APortraitSceneIsPlacedBeforeItsFirstFrame) {
  // The place is read when the scene's view is first drawn: at the end of the frame that shows it.
  std::vector<double> scales;
  // Records the scale at every draw in which the scene is current. The first entry matters: a
  // scene placed one frame late would show a different scale there.
  const auto id = h->rt().on_stage(engine::Stage::draw, [&](const engine::FrameInfo&) {
    if (auto* s = scene(); s && s->name() == "minigame_bubbles") scales.push_back(s->content().x_scale);
  });
  scenes->goto_scene("minigame_bubbles");
  h->advance(50);
  // The listener holds a reference to the local `scales`, so it must be gone before the test ends.
  h->rt().remove_stage(id);
  auto* s = scene();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->portrait());
  ASSERT_FALSE(scales.empty());
  const auto a = minigame_portrait::area();
  EXPECT_DOUBLE_EQ(scales.front(), a.scale);
  EXPECT_EQ(s->content().rotation, 0);
  EXPECT_DOUBLE_EQ(s->content().x, a.x);
  EXPECT_DOUBLE_EQ(s->content().y, a.y);
  EXPECT_TRUE(s->content().find("counted_game"));
  ui = s->ui();
  ASSERT_TRUE(ui);
  // The frame's flag says that the game is portrait, although the group holding the game is only
  // scaled and moved, with a rotation of 0.
  EXPECT_TRUE(ui->is_rotated);
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  ui.reset();
}

// The upright area fills what the player sees across or down, never under the design area's
// bars of a tall window, and the scene fits it again each time the window takes another shape.
TEST_F(Shell, APortraitSceneFitsWhatThePlayerSeesInEveryShapeOfWindow) {
  lib_overlay::load();
  scenes->goto_scene("minigame_bubbles");
  h->advance(50);
  auto* s = scene();
  ASSERT_TRUE(s && s->portrait());
  ui = s->ui();
  // Width over height is about 0.86, 1.33, 1.78 and 1.5, so the area is fitted to one window
  // taller than wide and to three wider ones.
  for (const auto& [w, ht] : {std::pair{600, 700}, std::pair{960, 720}, std::pair{1138, 640}, std::pair{480, 320}}) {
    SCOPED_TRACE(std::to_string(w) + " by " + std::to_string(ht));
    h->resize_window(w, ht);
    h->rt().bus().post("window_resized");
    h->frame();
    const auto v = lib_overlay::visible_area();
    const auto& c = s->content();
    double l = 0, t = 0, r = 0, b = 0;
    // The two opposite corners of the area, in content coordinates, give the rectangle it really
    // covers.
    c.local_to_content(0, 0, l, t);
    c.local_to_content(minigame_portrait::kWidth, minigame_portrait::kHeight, r, b);
    EXPECT_GE(l, v.left - 1e-9);
    EXPECT_GE(t, v.top - 1e-9);
    EXPECT_LE(r, v.right + 1e-9);
    EXPECT_LE(b, v.bottom + 1e-9);
    // The scale is the same both ways, so in general only one side can fill the visible area;
    // either the height or the width must match it.
    EXPECT_TRUE(std::abs(b - t - v.height()) < 1e-9 || std::abs(r - l - v.width()) < 1e-9);
    EXPECT_NEAR((l + r) / 2, (v.left + v.right) / 2, 1e-9);
  }
  scenes->goto_scene("home_kitchen");
  h->advance(300);
  ui.reset();
}

TEST_F(Shell, ScreenBoundsOfALandscapeGameAreTheVisibleScreen) {
  const auto l = screen_bounds(false);
  const auto& s = h->rt().screen();
  // A window showing more than the content has a negative origin, so subtracting it twice adds the
  // margins of both sides.
  EXPECT_DOUBLE_EQ(l.W, s.content_width() - 2 * s.screen_origin_x());
  EXPECT_DOUBLE_EQ(l.left, s.screen_origin_x());
}

TEST_F(Shell, TheDebugLineCarriesThePrefixAndTheClockOnlyWhileDebugIsOn) {
  g->zerilo_settings["debug"] = false;
  EXPECT_FALSE(debug_line("MINIGAME HEN", "quiet"));
  g->zerilo_settings["debug"] = true;
  h->advance(2500);
  // The cast drops the fraction, as the debug line prints whole seconds. The clock does not move
  // between this reading and the print.
  const long long secs = static_cast<long long>(h->rt().clock().now_ms() / 1000);
  EXPECT_TRUE(debug_line("MINIGAME HEN", "egg 1"));
  EXPECT_EQ(lines_with("MINIGAME HEN(" + std::to_string(secs) + "): egg 1"), 1);
  EXPECT_EQ(lines_with("quiet"), 0);
}

// A game that listens again keeps one step a frame; its pause takes the step off and its
// resume puts it back; once destroyed the step does nothing, and stopping clears the id.
TEST_F(Shell, AGameFrameStepRunsOnceAFrameAndOnlyWhileTheGamePlays) {
  auto game = lib_object::new_object();
  int steps = 0;
  std::uint64_t id = 0;
  bool paused = false;
  // `id` is shared by every call: it holds the running step's id, and 0 means that none is
  // running.
  auto listen = [&](bool on) { listen_frame(*game, id, on, [&steps](const engine::FrameInfo&) { ++steps; }); };
  const std::size_t before = h->rt().stage_count(engine::Stage::enter_frame);
  listen(true);
  // Listening twice must not add a second step, or the game would run at double speed.
  listen(true);
  EXPECT_EQ(h->rt().stage_count(engine::Stage::enter_frame), before + 1);
  h->advance(h->rt().frame_ms());
  EXPECT_EQ(steps, 1);
  toggle_pause(*game, paused, {.listen = listen});
  // Five frames pass in the pause and the count stays at 1.
  h->advance(5 * h->rt().frame_ms());
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(id, 0u);
  toggle_pause(*game, paused, {.listen = listen});
  h->advance(h->rt().frame_ms());
  EXPECT_EQ(steps, 2);
  // Destroyed while still listening, so `id` is not 0 yet; the step must stay silent without
  // `stop_frame` having been called.
  game->destroy();
  h->advance(h->rt().frame_ms());
  EXPECT_EQ(steps, 2);
  stop_frame(id);
  EXPECT_EQ(id, 0u);
  // Back at the starting number: no step is left behind in the runtime.
  EXPECT_EQ(h->rt().stage_count(engine::Stage::enter_frame), before);
}

TEST_F(Shell, EveryGameSceneHasItsRow) {
  struct Case {
    const char* scene;
    const char* music;
    bool portrait, refreeze;
  };
  for (const Case& c : {Case{"minigame_block_puzzle", "mng_bg_music", false, true},
                        Case{"minigame_bubbles", "mng_bg_music", true, true},
                        Case{"minigame_jumper", "mng_bg_music", true, true},
                        Case{"minigame_ludo", "sol_bg_music", false, false},
                        Case{"minigame_piano_tiles", "piano_tiles_bg_music", false, false},
                        Case{"minigame_hen", "hen_bg_music", false, false}}) {
    const SceneRow* r = scene_row(c.scene);
    ASSERT_TRUE(r) << c.scene;
    EXPECT_EQ(r->music, c.music) << c.scene;
    EXPECT_EQ(r->portrait, c.portrait) << c.scene;
    EXPECT_EQ(r->refreeze_on_resume, c.refreeze) << c.scene;
  }
  EXPECT_EQ(scene_row("minigame_bubbles")->achievement, "achievement_bird_lover");
  EXPECT_TRUE(scene_row("minigame_golf")->achievement.empty());
  EXPECT_EQ(scene_row("nothing_here"), nullptr);
}

// A window wider than the design area: a game lays itself out inside the area, not under its bars.
TEST_F(Shell, AWideWindowLaysTheGameOutInsideTheDesignArea) {
  auto& screen = h->rt().screen();
  screen.window_width = 2340;
  // 2340 / 1080 * 320 gives the 693.3.
  screen.window_height = 1080;  // visible area 693.3 by 320
  lib_overlay::load();
  const ScreenBounds b = screen_bounds();
  // The field stops at 45 units beyond each side of the 480 wide content: -45 to 525 is 570, and
  // the middle stays at 240.
  EXPECT_EQ(b.left, -45);
  EXPECT_EQ(b.right, 525);
  EXPECT_EQ(b.W, 570);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.H, 320);
  EXPECT_EQ(b.cx, 240);
}

}  // namespace
}  // namespace game::minigame_scene
