// The paw-washing close-up as a player meets it: the dirty rule and the reward on the way back
// to the bathroom, the looks by variant and fur colour, washing under the stream, the paws'
// drag, the soap and the brush, the water and the plug, the floating toy, and the particle kit
// left running for the bathroom.
#include "game/rooms/sink_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/sprite.hpp"
#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"
#include "game/app/app.hpp"
#include "game/app/app_test_support.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/home_bathroom.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace {

namespace stats = game::lib_stats;
namespace ss = game::rooms::sink_scene;
using engine::TouchPhase;
using game::Json;
using Paw = ss::SinkHands::Paw;

// Game services that write what they are asked into the test's journal.
class Services : public game::GameNetworks {
 public:
  explicit Services(std::vector<std::string>* journal) : journal_(journal) {}
  void increment_achievement(const std::string& name, double) override { journal_->push_back("achievement " + name); }
  void submit_event(const std::string&, double) override {}
  void sync_owned_items(bool) override {}

 private:
  std::vector<std::string>* journal_;
};

class Sink : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.start(std::string("sink-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), false,
                "home_bathroom");
    h = game_.harness.get();
    app = game_.app.get();
    stats::set_game_data("tutorial_mode", false, true);
    stats::state().tutorial_mode = false;
    auto& bus = h->rt().bus();
    bus.add("daily_challenge", [this](Json& e) {
      const std::string task = e.value("task", "");
      journal.push_back("challenge " + task);
      if (task == "hands_washed") {
        wash_at_challenge = last_wash();
        scene_at_challenge = app->composer().current_name();
      }
    });
    bus.add("stats_update", [this](Json& e) {
      if (e.value("action", "") == "hands_washed") journal.push_back("stats hands_washed");
    });
  }
  void TearDown() override {
    game::globals().gamenetworks.reset();
    game_.stop();
  }
  ss::Sink& enter() {
    // A popup that fell due (the daily gift) would take the keys and the touches.
    if (auto hud = game::home_lib_interface::main_interface()) hud->destroy_popup();
    EXPECT_TRUE(app->composer().goto_scene("sink_scene"));
    h->advance(600);
    EXPECT_EQ(app->composer().current_name(), "sink_scene");
    auto s = ss::current_sink();
    EXPECT_TRUE(s);
    return *s;
  }
  void leave() {
    h->key("back");
    h->advance(1000);
    EXPECT_EQ(app->composer().current_name(), "home_bathroom");
  }
  double now() const { return stats::now(); }
  static double last_wash() {
    const Json* v = stats::get_game_data("sink_last_wash");
    return v && v->is_number() ? v->get<double>() : -1;
  }
  static Paw& paw(ss::Sink& s, const char* side) { return s.hands->paw(side); }
  // Holds the paw still at (x, y), leaning as a drag there would.
  static void place(Paw& p, double x, double y) {
    game::lib_object::cancel_tween_slot(*p.group, "transition");
    p.group->x = x;
    p.group->y = y;
    p.group->rotation = ss::SinkHands::lean(p, x);
  }
  static double distance_to_stream(ss::Sink& s, Paw& p) {
    double x = 0, y = 0;
    s.hands->washing_point(p, x, y);
    return std::hypot(x - 240, y - 160);
  }
  void tap(const char* name) { ASSERT_TRUE(h->tap(name)); }
  double dirt(ss::Sink& s, const char* side) {
    auto d = s.hands->dirt(paw(s, side));
    return d ? d->alpha : -1;
  }
  int played(const std::string& name) const {
    int n = 0;
    for (const auto& s : game::rooms::played()) n += s == name;
    return n;
  }
  engine::particles::Kit& kit() { return game::lib_particles::particles(); }
  engine::physics::World& world() { return h->rt().single<engine::physics::World>(); }

  game::testing::LaunchedGame game_;
  engine::testing::Harness* h = nullptr;
  game::App* app = nullptr;
  std::vector<std::string> journal;
  double wash_at_challenge = -2;
  std::string scene_at_challenge;
};

TEST_F(Sink, TheDirtyRuleAndTheRewardOnTheWayBack) {
  struct Case {
    const char* what;
    std::optional<double> since;  // seconds since the stored wash; none: never washed
    bool dirty;
  };
  const Case cases[] = {{"never washed", std::nullopt, true},
                        {"100 s after a reward", 100, false},
                        {"exactly 180 s", 180, false},
                        {"181 s", 181, true},
                        {"a clock set back", -500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.since) stats::set_game_data("sink_last_wash", now() - *c.since);
    else stats::set_game_data("sink_last_wash", Json());
    const double before = last_wash();
    auto& s = enter();
    EXPECT_EQ(ss::current_paws_dirty(), c.dirty);
    EXPECT_EQ(bool(s.hands->dirt(paw(s, "left"))), c.dirty);
    EXPECT_EQ(bool(s.hands->dirt(paw(s, "right"))), c.dirty);
    // Clean paws never count as washed, whatever the flags say; dirty ones need both.
    s.is_right_cleaned = true;
    journal.clear();
    leave();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(last_wash(), before);
  }

  // Both paws washed, left by the back key: the four steps once, in order, once the bathroom shows.
  stats::set_game_data("sink_last_wash", Json());
  game::globals().gamenetworks = std::make_shared<Services>(&journal);
  auto& s = enter();
  s.is_left_cleaned = s.is_right_cleaned = true;
  journal.clear();
  h->key("back");
  h->key("back");  // taken once only
  h->advance(1000);
  EXPECT_EQ(scene_at_challenge, "home_bathroom");  // once the change has finished
  EXPECT_EQ(journal, (std::vector<std::string>{"challenge hands_washed", "achievement achievement_hygienist",
                                               "stats hands_washed"}));
  EXPECT_EQ(wash_at_challenge, -1);  // stored after the challenge step
  EXPECT_NEAR(last_wash(), now() - 1, 1.5);

  // Without game services the other three steps happen.
  game::globals().gamenetworks.reset();
  h->jump_device_clock(200);
  auto& again = enter();
  again.is_left_cleaned = again.is_right_cleaned = true;
  journal.clear();
  leave();
  EXPECT_EQ(journal, (std::vector<std::string>{"challenge hands_washed", "stats hands_washed"}));
}

TEST_F(Sink, LooksFollowTheSinkAndFloorVariantsAndTheFurColour) {
  struct Case {
    Json sink, floor;
    const char *basin, *pipe, *base, *bg;
  };
  const Case cases[] = {{9, 2, "sink_white", "pipe_gold", "soap_base2", "bg2"},
                        {10, 1, "sink_silver", "pipe_silver", "soap_base2", "bg1"},
                        {8, 10, "sink_white", "pipe_silver", "soap_base2", "bg10"},
                        {3, 4, "sink_white", "pipe_silver", "soap_base1", "bg4"},
                        // Damaged values count as 1 and never name another file.
                        {"../x", 2.5, "sink_white", "pipe_silver", "soap_base1", "bg1"},
                        {-9, 0, "sink_white", "pipe_silver", "soap_base1", "bg1"}};
  auto file = [](ss::Sink& s, const char* key) {
    auto img = std::dynamic_pointer_cast<engine::display::Image>(s.item(key));
    return img ? img->file : std::string("none");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sink.dump());
    stats::set_room_data("bathroom", "sink", c.sink);
    stats::set_room_data("bathroom", "floor", c.floor);
    auto& s = enter();
    const std::string folder = "images/home/bathroom/bth_sink/";
    EXPECT_EQ(file(s, "sink_tint_left"), folder + c.basin + ".png");
    EXPECT_EQ(file(s, "sink_tint_right"), folder + c.basin + ".png");
    EXPECT_EQ(file(s, "pipe_base"), folder + c.pipe + ".png");
    EXPECT_EQ(file(s, "soap_base"), folder + c.base + ".png");
    EXPECT_EQ(file(s, "bg"), folder + c.bg + ".png");
    leave();
  }

  // Fur colour 7 draws its overlay and the line in 181, 93, 0; colour 2 has none; an odd colour takes row 1.
  auto line_of = [](ss::Sink& s) { return s.hands->items.count("paw_line_left") ? s.hands->items["paw_line_left"]->tint : engine::display::Color{}; };
  stats::set_character_data("color", 7);
  auto& s7 = enter();
  EXPECT_TRUE(s7.hands->items.count("paw_over_left"));
  EXPECT_TRUE(s7.hands->items.count("paw_over_right"));
  EXPECT_NEAR(line_of(s7).r * 255, 181, 0.5);
  EXPECT_NEAR(line_of(s7).g * 255, 93, 0.5);
  EXPECT_NEAR(line_of(s7).b * 255, 0, 0.5);
  leave();
  stats::set_character_data("color", 2);
  auto& s2 = enter();
  EXPECT_FALSE(s2.hands->items.count("paw_over_left"));
  leave();
  stats::set_character_data("color", 42);
  auto& s42 = enter();
  EXPECT_NEAR(line_of(s42).r * 255, 230, 0.5);
  auto fingers = std::dynamic_pointer_cast<engine::display::Image>(s42.hands->fingers(paw(s42, "left")));
  ASSERT_TRUE(fingers);
  EXPECT_EQ(fingers->file, "images/hospital/hospital_leg/fingers1.png");
}

TEST_F(Sink, PawsHeldUnderTheRunningTapLoseTheirDirtAndTheWashEndsOnce) {
  stats::set_game_data("sink_last_wash", Json());
  auto& s = enter();
  Paw& left = paw(s, "left");
  Paw& right = paw(s, "right");
  place(left, 215, 280);   // the inner edge of its range: under the stream
  place(right, 315, 405);  // far below it
  ASSERT_LT(distance_to_stream(s, left), 50);
  ASSERT_GT(distance_to_stream(s, right), 50);

  // A closed tap washes nothing.
  h->advance(1000);
  EXPECT_EQ(dirt(s, "left"), 1);
  tap("pipe_base");
  h->advance(1530);  // about 20 ticks (the tick waits for its frame)
  EXPECT_NEAR(dirt(s, "left"), 0.5, 0.08);
  tap("pipe_base");  // closed: the alpha stays
  const double reached = dirt(s, "left");
  h->advance(2000);
  EXPECT_EQ(dirt(s, "left"), reached);
  // The dirt shows in the basin, with or without water: a third of a step per step.
  EXPECT_NEAR(s.item("water_dirt_1")->alpha, (1 - reached) / 3, 1e-9);
  tap("pipe_base");
  const double ticks_left = std::round(reached / 0.025);
  double ms = 0;
  while (!s.is_left_cleaned && ms < 6000) {
    h->frame();
    ms += 1000.0 / 60;
  }
  EXPECT_TRUE(s.is_left_cleaned);  // about 40 ticks in all
  EXPECT_GT(ms, (ticks_left - 1) * 75);
  EXPECT_LT(ms, (ticks_left + 1) * 84);
  h->advance(100);
  EXPECT_EQ(dirt(s, "left"), 0);
  EXPECT_EQ(dirt(s, "right"), 1);  // never under the stream
  EXPECT_EQ(kit().particle_count("SparkleEmmiter"), 0u);

  // Just outside the 50-unit circle the right paw is never washed; inside it finishes the wash.
  place(right, 265, 280);
  right.group->y = 280;
  for (double y = 280; y < 405 && distance_to_stream(s, right) <= 50.5; y += 0.5) right.group->y = y;
  ASSERT_GT(distance_to_stream(s, right), 50);
  h->advance(6000);
  EXPECT_EQ(dirt(s, "right"), 1);
  place(right, 265, 280);
  game::rooms::clear_played();
  h->advance(3600);
  EXPECT_TRUE(s.is_right_cleaned);
  h->advance(1000);
  EXPECT_GT(kit().particle_count("SparkleEmmiter"), 0u);
  EXPECT_EQ(played("fleas_success"), 1);
  h->advance(3000);
  EXPECT_EQ(played("fleas_success"), 1);
}

TEST_F(Sink, BothPawsFinishingInOneTickSparkleOnceAndCleanPawsAreLeftAlone) {
  stats::set_game_data("sink_last_wash", Json());
  auto& s = enter();
  place(paw(s, "left"), 215, 280);
  place(paw(s, "right"), 265, 280);
  game::rooms::clear_played();
  tap("pipe_base");
  h->advance(2800);
  EXPECT_FALSE(s.is_left_cleaned || s.is_right_cleaned);
  for (int i = 0; i < 120 && !s.is_left_cleaned; ++i) {
    h->frame();
    EXPECT_EQ(s.is_left_cleaned, s.is_right_cleaned);  // the same tick cleans both
  }
  EXPECT_TRUE(s.is_left_cleaned && s.is_right_cleaned);
  h->advance(2000);
  EXPECT_EQ(played("fleas_success"), 1);
  leave();

  // Clean paws (washed just now) have no dirt; the stream changes nothing and nothing sparkles.
  auto& clean = enter();
  EXPECT_FALSE(ss::current_paws_dirty());
  place(paw(clean, "left"), 215, 280);
  game::rooms::clear_played();
  tap("pipe_base");
  h->advance(5000);
  EXPECT_FALSE(clean.is_left_cleaned);
  EXPECT_EQ(played("fleas_success"), 0);
  EXPECT_EQ(clean.item("water_dirt_1")->alpha, 0);
}

TEST_F(Sink, SoapRinsesUnderTheStreamWithFoamAtTwoPoints) {
  auto& s = enter();
  Paw& right = paw(s, "right");
  place(right, 265, 280);
  tap("soap_group");
  h->advance(600);
  auto soap = s.hands->soap(right);
  ASSERT_TRUE(soap);
  EXPECT_TRUE(soap->is_visible);
  EXPECT_EQ(soap->alpha, 1);
  EXPECT_FALSE(s.is_right_soaped);
  tap("pipe_base");
  h->advance(260);
  for (const char* e : {"FoamEmmiter1", "FoamEmmiter2"}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(kit().emitter_node(e)->parent(), right.group.get());
    EXPECT_TRUE(kit().is_running(e));
  }
  EXPECT_EQ(kit().emitter_node("FoamEmmiter1")->y, 200);
  EXPECT_EQ(kit().emitter_node("FoamEmmiter2")->y, 130);
  h->advance(700);
  EXPECT_TRUE(s.is_right_soaped);  // rinsed in about 10 ticks
  EXPECT_EQ(soap->alpha, 0);
}

// A window given another shape while one paw is held and the other sways: the held paw stays
// under the finger and follows it on, the other goes on with the same glide from the new lower
// edge.
TEST_F(Sink, AnotherShapeOfTheWindowMovesTheSwayingPawWithTheLowerEdge) {
  auto& s = enter();
  Paw& left = paw(s, "left");
  Paw& right = paw(s, "right");
  double x = 0, y = 0;
  ASSERT_TRUE(h->position_of("left_hand_group", x, y));
  h->touch(0, TouchPhase::began, x, y);
  h->frame();
  const double held_y = left.group->y, swaying_y = right.group->y, bottom = game::lib_overlay::visible_area().bottom;
  const auto glide = game::lib_object::tween_slot(*right.group, "transition");
  ASSERT_TRUE(glide);
  h->resize_window(426, 320);  // 4:3: a taller view
  h->frame();
  const double dy = game::lib_overlay::visible_area().bottom - bottom;
  ASSERT_GT(dy, 10);
  EXPECT_EQ(left.group->y, held_y);
  EXPECT_EQ(game::lib_object::tween_slot(*right.group, "transition"), glide);
  EXPECT_NEAR(right.group->y, swaying_y + dy, 0.1);
  h->touch(0, TouchPhase::moved, x, y - 10);
  h->frame();
  EXPECT_EQ(left.group->y, held_y - 10);
}

TEST_F(Sink, PawsStayInTheirRangesLeanAtMostAndSwayAgainWhenLetGo) {
  auto& s = enter();
  Paw& left = paw(s, "left");
  double x = 0, y = 0;
  ASSERT_TRUE(h->position_of("left_hand_group", x, y));
  h->touch(0, TouchPhase::began, x, y);
  h->frame();
  EXPECT_EQ(left.touch_id, 0);
  EXPECT_FALSE(game::lib_object::tween_slot(*left.group, "transition"));
  const struct {
    double x, y, ex, ey;
  } moves[] = {{x + 400, y - 400, 215, 280}, {x - 400, y + 400, 115, 405}};
  for (const auto& m : moves) {
    h->touch(0, TouchPhase::moved, m.x, m.y);
    h->frame();
    EXPECT_EQ(left.group->x, m.ex);
    EXPECT_EQ(left.group->y, m.ey);
    EXPECT_NEAR(std::abs(left.group->rotation), 6.25, 1e-9);
  }
  h->touch(0, TouchPhase::ended, x - 400, y + 400);
  h->frame();
  EXPECT_EQ(left.touch_id, -1);
  EXPECT_TRUE(game::lib_object::tween_slot(*left.group, "transition"));
  // The sway keeps the paw in its range and within the lean.
  for (int i = 0; i < 60; ++i) {
    h->advance(1000);
    for (auto& p : s.hands->paws) {
      EXPECT_GE(p.group->x, p.boundary_left);
      EXPECT_LE(p.group->x, p.boundary_right);
      EXPECT_LE(std::abs(p.group->rotation), 6.25 + 1e-9);
    }
  }
}

TEST_F(Sink, TheDispenserSoapsRightLeftRightAndIgnoresPressesWhileItRuns) {
  auto& s = enter();
  journal.clear();
  game::rooms::clear_played();
  tap("soap_group");
  h->advance(200);
  tap("soap_group");  // during the press: nothing at all
  h->advance(400);
  EXPECT_EQ(journal, std::vector<std::string>{"challenge use_sink_soap"});
  EXPECT_EQ(played("sink_shampoo_squeze"), 1);
  EXPECT_FALSE(s.is_right_soaped);
  EXPECT_TRUE(s.is_left_soaped);
  EXPECT_FALSE(s.item("soap_splat_right")->is_visible);
  tap("soap_group");
  h->advance(600);
  EXPECT_FALSE(s.is_left_soaped);
  // A soapy paw gets full soap again from the third press.
  auto soap = s.hands->soap(paw(s, "right"));
  soap->alpha = 0.3;
  tap("soap_group");
  h->advance(300);
  auto blob = s.item("soap_splat_right");
  EXPECT_TRUE(blob->is_visible);
  h->advance(300);
  EXPECT_EQ(soap->alpha, 1);
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(Sink, BrushingTakesSoapNotDirtAndABubbleDiesWithoutTakingTheTouch) {
  stats::set_game_data("sink_last_wash", Json());
  auto& s = enter();
  Paw& left = paw(s, "left");
  place(left, 165, 300);
  s.next_right = false;
  tap("soap_group");
  h->advance(600);
  ASSERT_FALSE(s.is_left_soaped);
  auto soap = s.hands->soap(left);
  double px = 0, py = 0;
  s.hands->brushing_point(left, px, py);
  auto brush = s.item("brush");
  // Carry the brush so that its bristles (20 left of and 30 below it) meet the paw.
  double bx = 0, by = 0;
  ASSERT_TRUE(h->position_of("brush", bx, by));
  h->touch(1, TouchPhase::began, bx, by);
  h->frame();
  const double ox = brush->x - bx, oy = brush->y - by;
  for (int i = 0; i < 4; ++i) {
    h->touch(1, TouchPhase::moved, px + 20 - ox + (i % 2), py - 30 - oy);
    h->advance(50);
  }
  h->advance(100);  // the last fade ends
  EXPECT_NEAR(soap->alpha, 0.6, 1e-9);
  EXPECT_EQ(dirt(s, "left"), 1);
  EXPECT_EQ(kit().emitter_node("FoamEmmiter1")->parent(), left.group.get());
  EXPECT_TRUE(kit().is_running("FoamEmmiter1"));
  h->touch(1, TouchPhase::ended, px, py);
  h->advance(400);
  EXPECT_EQ(brush->x, brush->props.value("park_x", 0.0));
  EXPECT_EQ(brush->rotation, -30);

  // A bubble over the paw: a tap ends it and the same touch picks the paw up.
  auto live = kit().live_particles("BTH_E_BUBBLES2");
  ASSERT_FALSE(live.empty());
  double wx = 0, wy = 0;
  left.group->local_to_content(0, 150, wx, wy);
  double lx = 0, ly = 0;
  live.front().group->content_to_local(wx, wy, lx, ly);
  live.front().image->x = lx;
  live.front().image->y = ly;
  h->touch(2, TouchPhase::began, wx, wy);
  h->frame();
  EXPECT_FALSE(kit().is_live(live.front().id));
  EXPECT_EQ(left.touch_id, 2);
}

TEST_F(Sink, TheBasinFillsAndDrainsOnItsClock) {
  auto& s = enter();
  auto water = s.item("water");
  tap("sink_plug_image");  // empty: nothing
  h->advance(100);
  EXPECT_EQ(played("sink_drain"), 0);
  tap("pipe_base");
  h->advance(3750);
  EXPECT_NEAR(water->alpha, 0.5, 0.01);
  tap("pipe_base");
  h->advance(1000);
  EXPECT_NEAR(water->alpha, 0.5, 0.01);
  tap("pipe_base");
  tap("sink_plug_image");  // the tap runs: nothing
  h->advance(3750 + 50);
  EXPECT_EQ(water->alpha, 1);
  EXPECT_EQ(water->x_scale, 1);
  EXPECT_EQ(played("sink_drain"), 0);

  tap("pipe_base");
  s.item("water_dirt_1")->alpha = 0.6;
  tap("sink_plug_image");
  h->advance(3300 + 50);
  EXPECT_EQ(s.item("water_dirt_1")->alpha, 0);
  EXPECT_NEAR(water->alpha, 0.4, 0.02);
  tap("sink_plug_image");  // again: starts over from the level reached, the sound goes on
  EXPECT_EQ(played("sink_drain"), 1);
  h->advance(5500 * 0.4 + 100);
  EXPECT_EQ(water->alpha, 0);
  EXPECT_NEAR(water->x_scale, 0.15, 1e-9);
  EXPECT_EQ(s.plug_audio, 0);

  // The tap during a drain stops it where it is and fills again.
  tap("pipe_base");
  h->advance(7500 + 50);
  tap("pipe_base");
  tap("sink_plug_image");
  h->advance(2750);
  tap("pipe_base");
  const double reached = water->alpha;
  EXPECT_NEAR(reached, 0.5, 0.02);
  EXPECT_EQ(s.plug_audio, 0);
  h->advance(100);
  EXPECT_GT(water->alpha, reached);
}

TEST_F(Sink, TheToyFloatsOnlyInAWellFilledBasinAndGoesHomeOnADrain) {
  auto& s = enter();
  auto toy = s.item("toy");
  auto water = s.item("water");
  const double home_x = toy->x, home_y = toy->y;
  auto drop_at = [&](double x, double y) {
    double tx = 0, ty = 0;
    ASSERT_TRUE(h->position_of("toy", tx, ty));
    h->touch(3, TouchPhase::began, tx, ty);
    h->frame();
    h->touch(3, TouchPhase::moved, x, y);
    h->frame();
    h->touch(3, TouchPhase::ended, x, y);
    h->frame();
  };
  auto goes_home = [&] {
    h->advance(400);
    return !s.toy_floats() && std::abs(toy->x - home_x) < 1e-6 && std::abs(toy->y - home_y) < 1e-6;
  };
  drop_at(240, 180);  // the tap was never opened
  EXPECT_TRUE(goes_home()) << toy->x << "," << toy->y << " home " << home_x << "," << home_y << " floats " << s.toy_floats();
  tap("pipe_base");
  h->advance(7500 * 0.8);
  tap("pipe_base");
  water->alpha = 0.85;
  drop_at(240, 180);  // alpha 0.85
  EXPECT_TRUE(goes_home());
  tap("pipe_base");
  h->advance(7500);
  tap("pipe_base");
  ASSERT_EQ(water->alpha, 1);
  for (auto [x, y] : {std::pair{240.0 + 150, 180.0}, {240.0 - 150, 180.0}, {240.0, 180.0 + 80}, {240.0, 180.0 - 80}}) {
    SCOPED_TRACE(x + y);
    drop_at(x, y);
    EXPECT_TRUE(goes_home());
  }
  tap("sink_plug_image");  // during a drain, however full the basin still is
  drop_at(240, 180);
  EXPECT_GT(water->alpha, 0.85);
  EXPECT_TRUE(goes_home());
  tap("pipe_base");  // stops the drain and fills the basin again
  h->advance(1000);
  tap("pipe_base");
  ASSERT_EQ(water->alpha, 1);
  game::rooms::clear_played();
  drop_at(240, 180);
  EXPECT_TRUE(s.toy_floats());
  EXPECT_EQ(played("sink_tolvy_water"), 1);
  auto body = world().body_of(toy.get());
  ASSERT_TRUE(body);
  h->frames(2);
  EXPECT_GT(std::hypot(body->linear_velocity().x, body->linear_velocity().y), 1);  // a push in a random direction

  // It stays within the walls, however it is pushed.
  for (int i = 0; i < 20; ++i) {
    s.add_toy_physics(false);
    s.add_toy_physics(true, ss::Push{toy->x, toy->y, 240, 180});
    body = world().body_of(toy.get());
    body->set_linear_velocity(i % 2 ? 900 : -700, i % 3 ? 600 : -800);
    h->frames(30);
    EXPECT_LT(std::abs(toy->x - 240), 176);
    EXPECT_LT(toy->y - 160, 171);
    EXPECT_GT(toy->y - 160, -91);
  }

  // Opening the tap pushes it away from the stream.
  body = world().body_of(toy.get());
  body->set_linear_velocity(0, 0);
  body->set_angular_velocity(0);
  place(paw(s, "left"), 115, 405);  // the paws out of the way
  place(paw(s, "right"), 365, 405);
  toy->x = 200;  // up and left of the stream
  toy->y = 130;
  h->frame();
  tap("pipe_base");
  h->frames(2);
  EXPECT_LT(body->linear_velocity().x, 0);
  EXPECT_LT(body->linear_velocity().y, 0);
  tap("pipe_base");

  // The plug sends it home dry in 400 ms; it cannot be picked up on its way.
  tap("sink_plug_image");
  EXPECT_FALSE(s.toy_floats());
  EXPECT_FALSE(world().body_of(toy.get()));
  auto sprite = std::dynamic_pointer_cast<engine::display::Sprite>(toy);
  EXPECT_EQ(sprite->sequence_name(), "toy_dry");
  h->advance(200);
  h->touch(3, TouchPhase::began, toy->x, toy->y);
  h->frame();
  h->touch(3, TouchPhase::ended, toy->x, toy->y);
  h->advance(250);
  EXPECT_EQ(toy->x, home_x);
  EXPECT_EQ(toy->y, home_y);
  EXPECT_EQ(std::fmod(toy->rotation + 30, 360), 0);
}

TEST_F(Sink, APawsSensorPushesTheFloatingToyOncePerContact) {
  auto& s = enter();
  auto toy = s.item("toy");
  tap("pipe_base");
  h->advance(7600);
  tap("pipe_base");
  Paw& left = paw(s, "left");
  place(left, 165, 405);
  // Float the toy still, well away from the paw.
  toy->x = 200;
  toy->y = 130;
  s.add_toy_physics(true, ss::Push{200, 130, 200, 130});
  auto body = world().body_of(toy.get());
  ASSERT_TRUE(body);
  h->frame();
  body->set_linear_velocity(0, 0);
  body->set_angular_velocity(0);
  h->frames(5);
  EXPECT_LT(std::hypot(body->linear_velocity().x, body->linear_velocity().y), 1e-3);
  // The paw's fingers reach the toy: one push away from the wrist side (up the screen).
  double fx = 0, fy = 0;
  left.group->local_to_content(0, 145, fx, fy);
  place(left, left.group->x + (toy->x - fx), left.group->y + (toy->y - fy) + 40);
  h->frames(3);
  const double vy = body->linear_velocity().y;
  EXPECT_LT(vy, -1);
  const double speed = std::hypot(body->linear_velocity().x, vy);
  h->frames(3);
  EXPECT_LE(std::hypot(body->linear_velocity().x, body->linear_velocity().y), speed);  // no second push
}

TEST_F(Sink, AfterAVisitTheBathroomsEffectsRunAndThePetsDropsAreMadeAgain) {
  auto* bathroom = dynamic_cast<game::rooms::HomeBathroom*>(app->composer().get_scene("home_bathroom"));
  ASSERT_TRUE(bathroom);
  stats::set_game_data("bathroom_toilet_smell", 1);  // the bathroom starts the smell as it is built
  enter();
  EXPECT_TRUE(kit().has_emitter("WaterEmmiter"));
  leave();
  EXPECT_TRUE(kit().has_emitter("BTH_E_SMELL"));
  EXPECT_TRUE(kit().is_running("BTH_E_SMELL"));
  for (const char* e : {"SparkleEmmiter", "WaterEmmiter", "BTH_E_BUBBLES2", "FoamEmmiter1"}) EXPECT_FALSE(kit().has_emitter(e));
  bathroom = dynamic_cast<game::rooms::HomeBathroom*>(app->composer().get_scene("home_bathroom"));
  ASSERT_TRUE(bathroom);
  const double t = kit().now_ms();
  h->advance(500);
  EXPECT_GT(kit().now_ms(), t);  // the kit's per-frame update runs on
  auto pet = bathroom->room ? bathroom->room->character() : nullptr;
  ASSERT_TRUE(pet);
  pet->play_any_particles("DropsEmitter");
  EXPECT_TRUE(kit().has_emitter("DropsEmitter"));
  h->advance(300);
  EXPECT_GT(kit().particle_count("DropsEmitter"), 0u);
}

}  // namespace
