// Every scene fills the visible screen: a clip as wide as the content area or wider (a
// scene's frame, not a widget's) covers the whole visible screen, up to the design area, in a
// 16:9 and a 4:3 window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/app.hpp"
#include "game/state/lib_stats.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using Node = engine::display::Node;

// The clips under `node` that reach across the content area but leave part of `visible` out.
void short_clips(const Node& node, const Node::Bounds& visible, double content_w, std::vector<std::string>& out) {
  // A hidden node is skipped together with its whole subtree, so a clip under it is never
  // reported.
  if (!node.is_visible) return;
  auto* g = dynamic_cast<const engine::display::Group*>(&node);
  if (!g) return;
  if (g->clips()) {
    const auto b = node.content_bounds();
    // The one-unit slack keeps a frame that rounds to just under the content width from being
    // passed over as a widget's clip.
    const bool screen_wide = b.x_max - b.x_min >= content_w - 1;
    if (screen_wide && (b.x_min > visible.x_min + 0.5 || b.x_max < visible.x_max - 0.5 || b.y_min > visible.y_min + 0.5 ||
                        b.y_max < visible.y_max - 0.5))
      out.push_back(node.name + " " + std::to_string(b.x_min) + ".." + std::to_string(b.x_max) + " x " +
                    std::to_string(b.y_min) + ".." + std::to_string(b.y_max));
  }
  for (std::size_t i = 0; i < g->num_children(); ++i) short_clips(*g->child(i), visible, content_w, out);
}

// Visits each scene in both window shapes, with a fresh app per shape, and reports every short
// clip in it.
TEST(SceneFrame, TheHouseScenesClipNoStripOffTheVisibleScreen) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{1138, 640}, Shape{960, 720}}) {
    // The process id keeps runs side by side out of each other's documents, and clearing the
    // folder first drops what an aborted run left.
    const fs::path docs = fs::temp_directory_path() / ("tolvy-frame-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    engine::testing::HarnessOptions ho;
    ho.window_width = shape.w;
    ho.window_height = shape.h;
    auto h = std::make_unique<engine::testing::Harness>(ho);
    AppOptions o;
    o.documents = docs;
    o.seed = 3;
    o.scene = "home_livingroom";
    auto app = std::make_unique<App>(h->rt(), nullptr, o);
    app->launch();
    h->advance(1000);
    lib_stats::set_game_data("tutorial_mode", false, true);
    // add_scene_char reads this state flag and shows no pet while it is set, so it is cleared
    // beside the stored value before the scenes are visited.
    lib_stats::state().tutorial_mode = false;
    const auto& s = h->rt().screen();
    // The visible size is capped at 570 by 360. With content 480 wide, a width of 570 puts the
    // edges at 240 - 285 = -45 and 525.
    const double vw = std::min(s.actual_content_width(), 570.0), vh = std::min(s.actual_content_height(), 360.0);
    const Node::Bounds visible{s.content_width() / 2 - vw / 2, s.content_height() / 2 - vh / 2, s.content_width() / 2 + vw / 2,
                               s.content_height() / 2 + vh / 2};
    for (const char* scene : {"home_livingroom", "home_kitchen", "home_bathroom", "home_bedroom", "home_school",
                              "home_hospital_reception", "home_gym", "home_disco"}) {
      // A scene that is not registered is passed over without failing the test.
      if (!app->composer().has_scene(scene)) continue;
      if (app->composer().current_name() != scene) {
        ASSERT_TRUE(app->composer().goto_scene(scene)) << scene;
      }
      // The scene change gets time to finish before the clips are measured.
      h->advance(1500);
      std::vector<std::string> faults;
      short_clips(*app->composer().root(), visible, s.content_width(), faults);
      // Each fault is added without stopping, so one run lists them all.
      for (const auto& f : faults) ADD_FAILURE() << scene << " at " << shape.w << "x" << shape.h << ": " << f;
    }
    // The app was made with the harness's runtime, so it goes first, then the harness, and the
    // documents last.
    app.reset();
    h.reset();
    fs::remove_all(docs);
  }
}

}  // namespace
}  // namespace game
