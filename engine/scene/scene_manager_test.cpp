#include "engine/scene/scene_manager.hpp"

#include <gtest/gtest.h>

#include "engine/display/containers.hpp"
#include "engine/display/shapes.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/frame_driver.hpp"
#include "engine/testing/test_pictures.hpp"

using namespace engine;
using engine::scene::GotoOptions;
using engine::scene::OverlayOptions;
using engine::scene::Phase;
using engine::scene::SceneEvent;

namespace {

using Log = std::vector<std::string>;

std::string phase_text(const SceneEvent& e) {
  if (e.name == "show" || e.name == "hide") return e.name + (e.phase == Phase::will ? " will" : " did");
  return e.name;
}

// A scene that writes each phase into a shared log; it may remove itself when hidden.
struct Recorder : scene::Scene {
  Log& log;
  bool remove_on_hide = false;
  explicit Recorder(Log& l) : log(l) {}
  void note(const SceneEvent& e) {
    std::string line = name() + " " + phase_text(e);
    if (e.parent) line += " (over " + e.parent->name() + ")";
    log.push_back(line);
  }
  void create(const SceneEvent& e) override { note(e); }
  void show(const SceneEvent& e) override { note(e); }
  void hide(const SceneEvent& e) override {
    note(e);
    if (remove_on_hide && e.phase == Phase::did) manager()->remove_scene(name());
  }
  void destroy(const SceneEvent& e) override { note(e); }
  void overlay_shown(Scene& o) override { log.push_back(name() + " told: " + o.name() + " shown"); }
  void overlay_hidden(Scene& o) override { log.push_back(name() + " told: " + o.name() + " hidden"); }
};

struct SceneFixture : ::testing::Test, engine::testing::FrameDriver {
  Log log;
  scene::SceneManager sm{*rt, *tweens};
  SceneFixture() {
    for (const char* n : {"home_kitchen", "home_bedroom", "shop_food", "scene_settings"})
      sm.register_scene(n, [this] { return std::make_shared<Recorder>(log); });
  }
  Recorder& rec(const std::string& n) { return *static_cast<Recorder*>(sm.get_scene(n)); }
  bool go(const std::string& n, const std::string& effect, double time) {
    GotoOptions o;
    o.effect = effect;
    o.time = time;
    return sm.goto_scene(n, o);
  }
  Log take() {
    Log out;
    out.swap(log);
    return out;
  }
};

}  // namespace

TEST_F(SceneFixture, PhasesInOrderForGotoScene) {
  EXPECT_TRUE(sm.goto_scene("home_kitchen"));
  EXPECT_EQ(take(), (Log{"home_kitchen create", "home_kitchen show will", "home_kitchen show did"}));
  EXPECT_EQ(sm.current_name(), "home_kitchen");

  GotoOptions o;
  o.effect = "crossFade";
  o.time = 250;
  o.params = {{"from", "test"}};
  EXPECT_TRUE(sm.goto_scene("home_bedroom", o));
  EXPECT_EQ(take(), (Log{"home_bedroom create", "home_kitchen hide will", "home_bedroom show will"}));
  EXPECT_EQ(sm.current_name(), "home_bedroom");
  EXPECT_EQ(sm.previous_name(), "home_kitchen");
  EXPECT_TRUE(sm.in_transition());
  auto kitchen = sm.get_scene("home_kitchen")->view();
  auto bedroom = sm.get_scene("home_bedroom")->view();
  run_for(125);
  auto picture = sm.root()->find("fade_picture");
  ASSERT_NE(picture, nullptr);
  EXPECT_NEAR(picture->alpha, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(bedroom->alpha, 1);
  EXPECT_TRUE(log.empty());
  run_for(125);
  EXPECT_EQ(take(), (Log{"home_kitchen hide did", "home_bedroom show did"}));
  EXPECT_FALSE(sm.in_transition());
  EXPECT_FALSE(kitchen->is_visible);
  EXPECT_TRUE(bedroom->is_visible);
  EXPECT_DOUBLE_EQ(kitchen->alpha, 1);

  // Back to a loaded scene: no second create.
  sm.goto_scene("home_kitchen");
  EXPECT_EQ(take(), (Log{"home_bedroom hide will", "home_kitchen show will", "home_bedroom hide did",
                         "home_kitchen show did"}));

  // Going back by the manager's own previous name, which the change itself overwrites.
  EXPECT_TRUE(sm.goto_scene(sm.previous_name()));
  EXPECT_EQ(sm.current_name(), "home_bedroom");
  EXPECT_EQ(sm.previous_name(), "home_kitchen");
}

TEST_F(SceneFixture, BadInputChangesNothing) {
  sm.goto_scene("home_kitchen");
  take();
  EXPECT_FALSE(sm.goto_scene("no_such_scene"));
  EXPECT_FALSE(sm.goto_scene("home_kitchen"));  // already there
  EXPECT_FALSE(sm.show_overlay("no_such_scene"));
  EXPECT_FALSE(sm.hide_overlay());
  EXPECT_FALSE(sm.remove_scene("home_kitchen"));  // on show
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(sm.current_name(), "home_kitchen");

  EXPECT_TRUE(go("home_bedroom", "spinAround", 250));  // unknown: the change happens at once
  EXPECT_FALSE(sm.in_transition());
  EXPECT_EQ(log.back(), "home_bedroom show did");
}

TEST_F(SceneFixture, RemovalOnHideAndRemoveHidden) {
  sm.goto_scene("home_kitchen");
  rec("home_kitchen").remove_on_hide = true;
  go("home_bedroom", "fade", 250);
  run_for(250);
  Log l = take();
  EXPECT_EQ(std::vector<std::string>(l.end() - 3, l.end()),
            (Log{"home_kitchen hide did", "home_kitchen destroy", "home_bedroom show did"}));
  EXPECT_EQ(sm.get_scene("home_kitchen"), nullptr);
  EXPECT_EQ(sm.root()->num_children(), 1u);

  // Coming back makes it anew; the bedroom stays loaded until removeHidden.
  sm.goto_scene("home_kitchen");
  EXPECT_EQ(take().front(), "home_kitchen create");
  sm.load_scene("shop_food");
  EXPECT_EQ(sm.remove_hidden(), 2);
  EXPECT_EQ(take(), (Log{"shop_food create", "home_bedroom destroy", "shop_food destroy"}));
  EXPECT_NE(sm.get_scene("home_kitchen"), nullptr);
}

TEST_F(SceneFixture, OverlaysTellTheParentAndBlockWhenModal) {
  sm.goto_scene("home_kitchen");
  take();
  OverlayOptions o;
  o.effect = "fromTop";
  o.time = 200;
  o.is_modal = true;
  EXPECT_TRUE(sm.show_overlay("shop_food", o));
  EXPECT_EQ(sm.overlay_name(), "shop_food");
  EXPECT_EQ(sm.current_name(), "home_kitchen");
  auto view = sm.overlay()->view();
  EXPECT_DOUBLE_EQ(view->y, -320);
  run_for(100);
  EXPECT_GT(view->y, -320);
  EXPECT_LT(view->y, 0);
  run_for(100);
  EXPECT_DOUBLE_EQ(view->y, 0);
  EXPECT_EQ(take(), (Log{"shop_food create", "shop_food show will (over home_kitchen)",
                         "shop_food show did (over home_kitchen)", "home_kitchen told: shop_food shown"}));
  // The modal blocker lies right under the overlay and swallows touches.
  auto& kids = sm.root()->children();
  ASSERT_GE(kids.size(), 3u);
  EXPECT_EQ(kids.back(), view);
  auto blocker = kids[kids.size() - 2];
  EXPECT_TRUE(blocker->is_hit_testable);
  EXPECT_TRUE(blocker->dispatch_touch(TouchEvent{}));

  EXPECT_TRUE(sm.hide_overlay("fromTop", 200));
  EXPECT_EQ(sm.overlay_name(), "");
  run_for(100);
  EXPECT_LT(view->y, 0);
  run_for(100);
  EXPECT_EQ(take(), (Log{"shop_food hide will (over home_kitchen)", "shop_food hide did (over home_kitchen)",
                         "home_kitchen told: shop_food hidden", "shop_food destroy"}));
  EXPECT_EQ(sm.get_scene("shop_food"), nullptr);
  EXPECT_EQ(sm.root()->num_children(), 1u);

  // A scene change hides an open overlay first, at once.
  sm.show_overlay("scene_settings");
  take();
  sm.goto_scene("home_bedroom");
  Log l = take();
  EXPECT_EQ(l[0], "scene_settings hide will (over home_kitchen)");
  EXPECT_EQ(l[3], "scene_settings destroy");
  EXPECT_EQ(sm.overlay_name(), "");
}

TEST_F(SceneFixture, HooksSeeCreationGotoAndOverlays) {
  Log hooks;
  sm.add_hook(scene::HookKind::goto_scene, [&](const scene::HookEvent& e) { hooks.push_back("goto " + e.name); });
  sm.add_hook(scene::HookKind::scene_created, [&](const scene::HookEvent& e) {
    // As the error history does: a show listener on every new scene.
    e.scene->add_listener([&](scene::Scene&, const SceneEvent& ev) {
      if (ev.name == "show") {
        const std::string& where = sm.overlay_name().empty() ? sm.current_name() : sm.overlay_name();
        hooks.push_back(phase_text(ev) + " " + where);
      }
    });
  });
  sm.add_hook(scene::HookKind::overlay_shown, [&](const scene::HookEvent& e) {
    hooks.push_back("overlay shown " + e.name + " open=" + sm.overlay_name());
  });
  sm.add_hook(scene::HookKind::overlay_hidden, [&](const scene::HookEvent& e) {
    hooks.push_back("overlay hidden " + e.name + " open=" + sm.overlay_name());
  });
  sm.add_hook(scene::HookKind::remove_scene, [&](const scene::HookEvent& e) { hooks.push_back("remove " + e.name); });
  sm.add_hook(scene::HookKind::closed, [&](const scene::HookEvent& e) {
    hooks.push_back("closed " + e.name + " on show " + sm.current_name() + sm.overlay_name());
  });
  sm.goto_scene("home_kitchen");
  go("home_bedroom", "slideLeft", 300);
  run_for(300);
  sm.show_overlay("scene_settings");
  sm.hide_overlay();
  sm.remove_scene("home_kitchen");
  EXPECT_EQ(hooks, (Log{"goto home_kitchen", "show will home_kitchen", "show did home_kitchen",
                        "goto home_bedroom", "show will home_bedroom", "show did home_bedroom",
                        "closed home_kitchen on show home_bedroom", "show will scene_settings",
                        "show did scene_settings", "overlay shown scene_settings open=scene_settings",
                        "closed scene_settings on show home_bedroom", "overlay hidden scene_settings open=",
                        "remove home_kitchen"}));
}

TEST_F(SceneFixture, EffectsStartFromTheirSide) {
  struct Case {
    const char* effect;
    const char* prop;
    double start;  // of the incoming view right after the call
  };
  const Case cases[] = {
      {"fromTop", "y", -320},
      {"fromBottom", "y", 320},   {"fromLeft", "x", -480},     {"fromRight", "x", 480},
      {"slideLeft", "x", 480},    {"slideRight", "x", -480},   {"zoomOutIn", "xScale", 0},
      {"zoomInOut", "xScale", 2},
  };
  bool in_kitchen = false;
  for (const auto& c : cases) {
    in_kitchen = !in_kitchen;
    const char* target = in_kitchen ? "home_kitchen" : "home_bedroom";
    ASSERT_TRUE(go(target, c.effect, 300)) << c.effect;
    double v = -1;
    sm.get_scene(target)->view()->get_number(c.prop, v);
    EXPECT_DOUBLE_EQ(v, c.start) << c.effect;
    run_for(300);
    EXPECT_FALSE(sm.in_transition()) << c.effect;
    EXPECT_EQ(log.back(), std::string(target) + " show did") << c.effect;
    sm.get_scene(target)->view()->get_number(c.prop, v);
    EXPECT_DOUBLE_EQ(v, c.prop[0] == 'a' || c.prop[1] == 'S' ? 1 : 0) << c.effect;
  }
}

// A fade darkens the old scene whole under a cover, then uncovers the new one whole: neither
// view fades on its own, so no object shows through another. The step the old scene goes
// under the cover, it is told closed and the frame shows the cover alone (so what only it
// drew can go before the new scene's pictures are made); the new scene shows from the next.
TEST_F(SceneFixture, AFadeCoversTheScenesWhole) {
  ASSERT_TRUE(go("home_kitchen", "", 0));
  int closed = 0;
  sm.add_hook(scene::HookKind::closed, [&](const scene::HookEvent& e) { closed += e.name == "home_kitchen"; });
  ASSERT_TRUE(go("home_bedroom", "fade", 400));
  auto kitchen = sm.get_scene("home_kitchen")->view();
  auto bedroom = sm.get_scene("home_bedroom")->view();
  auto cover = sm.root()->find("fade_cover");
  ASSERT_NE(cover, nullptr);
  auto place = [&](const engine::display::Node* n) {
    for (std::size_t i = 0; i < sm.root()->num_children(); ++i)
      if (sm.root()->child(i).get() == n) return int(i);
    return -1;
  };
  EXPECT_GT(place(cover.get()), place(kitchen.get())) << "over both scenes";
  EXPECT_GT(place(cover.get()), place(bedroom.get())) << "over both scenes";
  struct Step {
    double at_ms, cover_alpha;
    bool kitchen_seen, bedroom_seen;
    int closed;
  } steps[] = {{100, 0.5, true, false, 0},
               {199, 1.0, true, false, 0},
               {201, 1.0, false, false, 1},
               {230, 0.85, false, true, 1},
               {300, 0.5, false, true, 1}};
  double t = 0;
  for (const auto& st : steps) {
    run_for(st.at_ms - t);
    t = st.at_ms;
    EXPECT_NEAR(cover->alpha, st.cover_alpha, 0.1) << st.at_ms;
    EXPECT_EQ(kitchen->is_visible, st.kitchen_seen) << st.at_ms;
    EXPECT_EQ(bedroom->is_visible, st.bedroom_seen) << st.at_ms;
    EXPECT_EQ(closed, st.closed) << st.at_ms;
    EXPECT_EQ(kitchen->alpha, 1.0);
    EXPECT_EQ(bedroom->alpha, 1.0);
  }
  run_for(200);
  EXPECT_FALSE(sm.in_transition());
  EXPECT_EQ(closed, 2) << "told again as the transition ends";
  EXPECT_EQ(sm.root()->find("fade_cover"), nullptr);
  EXPECT_TRUE(bedroom->is_visible);
}

// The first scene, with no old one to fade, comes out whole from under a cover that lifts
// over the whole time.
TEST_F(SceneFixture, AFirstSceneCrossFadesInFromUnderACover) {
  ASSERT_TRUE(go("home_kitchen", "crossFade", 400));
  auto kitchen = sm.get_scene("home_kitchen")->view();
  auto cover = sm.root()->find("fade_cover");
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(sm.root()->find("fade_picture"), nullptr);
  for (double cover_alpha : {0.75, 0.5, 0.25}) {
    run_for(100);
    EXPECT_NEAR(cover->alpha, cover_alpha, 0.05);
    EXPECT_TRUE(kitchen->is_visible);
    EXPECT_EQ(kitchen->alpha, 1.0);
  }
  run_for(150);
  EXPECT_FALSE(sm.in_transition());
  EXPECT_EQ(sm.root()->find("fade_cover"), nullptr);
  EXPECT_TRUE(kitchen->is_visible);
}

// A cross-fade shows the old scene as one picture over the new one and fades that picture:
// the old view is out of the scenes and in the picture's group until the end, and neither
// view's alpha changes. The new scene shows under the picture only from the fade's third
// step: at the second, the old scene (drawn into the picture by then) is told closed, and
// the picture stands whole until the new scene shows.
TEST_F(SceneFixture, ACrossFadeFadesTheOldSceneAsOnePicture) {
  ASSERT_TRUE(go("home_kitchen", "", 0));
  int closed = 0;
  sm.add_hook(scene::HookKind::closed, [&](const scene::HookEvent& e) { closed += e.name == "home_kitchen"; });
  ASSERT_TRUE(go("home_bedroom", "crossFade", 400));
  auto kitchen = sm.get_scene("home_kitchen")->view();
  auto bedroom = sm.get_scene("home_bedroom")->view();
  auto found = sm.root()->find("fade_picture");
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->kind(), engine::display::NodeKind::snapshot);
  auto picture = std::static_pointer_cast<engine::display::Snapshot>(found);
  ASSERT_NE(kitchen->parent(), nullptr);
  EXPECT_EQ(kitchen->parent()->parent(), picture->group.get());
  EXPECT_EQ(sm.root()->index_of(kitchen.get()), -1);
  EXPECT_GT(sm.root()->index_of(picture.get()), sm.root()->index_of(bedroom.get())) << "over the new scene";
  EXPECT_TRUE(kitchen->is_visible);
  const double began = rt->time_ms();
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_FALSE(bedroom->is_visible) << frame;
    EXPECT_EQ(picture->alpha, 1.0) << frame;
    EXPECT_EQ(closed, frame > 2 ? 1 : 0) << frame;
    harness.frame();
  }
  EXPECT_TRUE(bedroom->is_visible);
  EXPECT_EQ(closed, 1);
  const double steps[][2] = {{100, 0.75}, {200, 0.5}, {300, 0.25}};
  for (const auto& st : steps) {
    run_to(began + st[0]);
    EXPECT_NEAR(picture->alpha, st[1], 1e-9) << st[0];
    EXPECT_EQ(kitchen->alpha, 1.0) << st[0];
    EXPECT_EQ(bedroom->alpha, 1.0) << st[0];
  }
  run_for(100);
  EXPECT_FALSE(sm.in_transition());
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(sm.root()->find("fade_picture"), nullptr);
  EXPECT_EQ(kitchen->parent(), sm.root().get());
  EXPECT_LT(sm.root()->index_of(kitchen.get()), sm.root()->index_of(bedroom.get()));
  EXPECT_FALSE(kitchen->is_visible);
  EXPECT_TRUE(bedroom->is_visible);

  // Cut short by the next change, and from a scene that removes itself when hidden: the old
  // view is back among the scenes before its hide "did".
  rec("home_bedroom").remove_on_hide = true;
  ASSERT_TRUE(go("home_kitchen", "crossFade", 400));
  run_for(100);
  take();
  ASSERT_TRUE(go("shop_food", "", 0));
  EXPECT_EQ(take(), (Log{"home_bedroom hide did", "home_bedroom destroy", "home_kitchen show did",
                         "shop_food create", "home_kitchen hide will", "shop_food show will",
                         "home_kitchen hide did", "shop_food show did"}));
  EXPECT_EQ(sm.root()->find("fade_picture"), nullptr);
  EXPECT_EQ(bedroom->parent(), nullptr);
  EXPECT_EQ(kitchen->parent(), sm.root().get());
}

TEST_F(SceneFixture, GotoDuringATransitionCompletesItFirst) {
  sm.goto_scene("home_kitchen");
  go("home_bedroom", "fade", 500);
  run_for(100);
  take();
  sm.goto_scene("shop_food");
  EXPECT_EQ(take(), (Log{"home_kitchen hide did", "home_bedroom show did", "shop_food create",
                         "home_bedroom hide will", "shop_food show will", "home_bedroom hide did",
                         "shop_food show did"}));
  EXPECT_EQ(sm.previous_name(), "home_bedroom");
}

TEST_F(SceneFixture, VariablesAndNames) {
  EXPECT_TRUE(sm.get_variable("refresh_minigames_order").is_null());
  sm.set_variable("refresh_minigames_order", true);
  sm.set_variable("spa_smoothie_width", 42.5);
  EXPECT_EQ(sm.get_variable("refresh_minigames_order"), true);
  EXPECT_EQ(sm.get_variable("spa_smoothie_width"), 42.5);
  EXPECT_EQ(sm.scene_names(), (std::vector<std::string>{"home_bedroom", "home_kitchen", "scene_settings", "shop_food"}));
}

namespace {

// Scenes of plain rectangles, drawn in an offscreen window of 480 by 320, one pixel a unit.
struct Painted : scene::Scene {
  std::vector<std::pair<display::Color, double>> rects;  // colour, width; all centred
  void create(const SceneEvent&) override {
    for (auto& [c, w] : rects) {
      auto r = std::make_shared<display::Rect>(w, w);
      r->x = 240;
      r->y = 160;
      r->fill = c;
      view()->insert(r);
    }
  }
};

struct DrawnScenes : ::testing::Test {
  engine::testing::Harness h{engine::testing::HarnessOptions{.window = true}};
  tween::Tweens tweens{h.rt()};
  scene::SceneManager sm{h.rt(), tweens};
  std::unique_ptr<render::Renderer> renderer;
  DrawnScenes() {
    h.rt().frame();
    auto painted = [](std::vector<std::pair<display::Color, double>> rects) {
      return [rects] {
        auto s = std::make_shared<Painted>();
        s->rects = rects;
        return s;
      };
    };
    // The old scene: a red square behind a smaller blue one; the new one all green.
    sm.register_scene("home_kitchen", painted({{{1, 0, 0, 1}, 200}, {{0, 0, 1, 1}, 100}}));
    sm.register_scene("home_bedroom", painted({{{0, 1, 0, 1}, 480}}));
  }
  engine::testing::Rgba centre() {
    renderer->draw(*sm.root(), h.rt().screen());
    display::Pixels px = renderer->read_pixels();
    const std::uint8_t* p = &px.rgba[(std::size_t(px.h / 2) * px.w + px.w / 2) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

}  // namespace

// Halfway through a cross-fade, where the old scene's blue square lies over its red one, the
// pixel is blue and the new scene's green half and half: no red shows through the blue.
TEST_F(DrawnScenes, HalfwayThroughACrossFadeTheOldSceneShowsAsOnePicture) {
  ASSERT_NE(h.window(), nullptr);
  renderer = std::make_unique<render::Renderer>(*h.window());
  ASSERT_TRUE(renderer->ok());
  ASSERT_TRUE(sm.goto_scene("home_kitchen"));
  auto before = centre();
  EXPECT_EQ(before.b, 255);
  EXPECT_EQ(before.r, 0);
  GotoOptions o;
  o.effect = "crossFade";
  o.time = 400;
  ASSERT_TRUE(sm.goto_scene("home_bedroom", o));
  h.advance(200);
  auto picture = sm.root()->find("fade_picture");
  ASSERT_NE(picture, nullptr);
  const double a = picture->alpha;
  EXPECT_NEAR(a, 0.5, 0.1);
  auto mid = centre();
  EXPECT_LE(mid.r, 3) << "the back object shows through the front one";
  EXPECT_NEAR(mid.g, 255 * (1 - a), 4);
  EXPECT_NEAR(mid.b, 255 * a, 4);
  h.advance(250);
  EXPECT_FALSE(sm.in_transition());
  auto after = centre();
  EXPECT_EQ(after.g, 255);
  EXPECT_EQ(after.b, 0);
}

// An overlay fading in or out over a scene shows as one picture: where its blue square lies
// over its red one, mid-fade the pixel is blue and the green scene under it, never red. After
// the fade the overlay's view is back among the scenes, on top (over its modal blocker), or
// gone when hidden.
TEST_F(DrawnScenes, AnOverlayFadesAsOnePicture) {
  ASSERT_NE(h.window(), nullptr);
  renderer = std::make_unique<render::Renderer>(*h.window());
  ASSERT_TRUE(renderer->ok());
  sm.register_scene("shop_food", [] {
    auto s = std::make_shared<Painted>();
    s->rects = {{{1, 0, 0, 1}, 200}, {{0, 0, 1, 1}, 100}};
    return s;
  });
  ASSERT_TRUE(sm.goto_scene("home_bedroom"));
  for (const char* effect : {"fade", "crossFade"}) {
    SCOPED_TRACE(effect);
    OverlayOptions o;
    o.effect = effect;
    o.time = 400;
    o.is_modal = true;
    for (bool hiding : {false, true}) {
      SCOPED_TRACE(hiding ? "hiding" : "showing");
      if (hiding) ASSERT_TRUE(sm.hide_overlay(effect, 400));
      else ASSERT_TRUE(sm.show_overlay("shop_food", o));
      for (double at : {100.0, 200.0}) {
        h.advance(100);
        auto picture = sm.root()->find("fade_picture");
        ASSERT_NE(picture, nullptr);
        const double a = picture->alpha;
        EXPECT_NEAR(a, hiding ? 1 - at / 400 : at / 400, 0.1);
        auto mid = centre();
        EXPECT_LE(mid.r, 3) << "the overlay's back object shows through its front one at " << at;
        EXPECT_NEAR(mid.g, 255 * (1 - a), 4);
        EXPECT_NEAR(mid.b, 255 * a, 4);
      }
      h.advance(250);
      EXPECT_FALSE(sm.in_transition());
      EXPECT_EQ(sm.root()->find("fade_picture"), nullptr);
      auto after = centre();
      if (hiding) {
        EXPECT_EQ(sm.get_scene("shop_food"), nullptr);
        EXPECT_EQ(after.g, 255);
      } else {
        ASSERT_NE(sm.overlay(), nullptr);
        EXPECT_EQ(sm.root()->children().back(), sm.overlay()->view()) << "on top, over the modal blocker";
        EXPECT_EQ(after.b, 255);
      }
    }
  }
}
