#pragma once
// The frame's tests: a game with a scene manager, a stage, the English texts, the ad and
// game-services stand-ins, and a small test game that counts the frame's calls.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/sprite.hpp"
#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/lib_easings.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_lib_ui::testing {

// The sheet frames a set-up slider shows: its track's left end, middle and right end, then
// its knob; empty when the slider is not built that way.
inline std::vector<int> slider_frames(const engine::display::NodePtr& node) {
  auto slider = std::dynamic_pointer_cast<engine::display::Group>(node);
  if (!slider || slider->children().size() != 2) return {};
  auto track = std::dynamic_pointer_cast<engine::display::Group>(slider->children()[0]);
  if (!track || track->children().size() != 3) return {};
  std::vector<int> frames;
  for (const auto& part : {track->children()[0], track->children()[1], track->children()[2], slider->children()[1]}) {
    auto sprite = std::dynamic_pointer_cast<engine::display::Sprite>(part);
    if (!sprite) return {};
    frames.push_back(sprite->sheet_frame());
  }
  return frames;
}

// The game under the frame: it only counts what the frame asks of it.
struct TestGame {
  int pauses = 0, deaths = 0, continues = 0;
  bool paused = false;
  std::function<void()> pause() {
    return [this] {
      ++pauses;
      paused = !paused;
    };
  }
  std::function<void()> death() {
    return [this] { ++deaths; };
  }
  std::function<void()> resume_after_loss() {
    return [this] { ++continues; };
  }
};

class TestGameScene : public minigame_scene::MinigameScene {
 public:
  explicit TestGameScene(std::shared_ptr<TestGame> game) : game_(std::move(game)) {}

 protected:
  minigame_scene::GameParts make_game(engine::display::Group& view) override {
    minigame_scene::GameParts parts;
    parts.object = lib_object::new_object();
    parts.object->name = "test_game";
    view.insert(parts.object);
    parts.pause_callback = game_->pause();
    parts.death_callback = game_->death();
    parts.continue_callback = game_->resume_after_loss();
    auto g = game_;
    parts.is_paused = [g] { return g->paused; };
    return parts;
  }

 private:
  std::shared_ptr<TestGame> game_;
};

class Plain : public GameScene {};

class FrameTest : public rooms::testing::RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    lib_easings::load();
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), h->rt().single<engine::tween::Tweens>());
    for (const char* n : {"home_livingroom", "minigame_choose_menu", "home_kitchen"})
      scenes->register_scene(n, [] { return std::make_shared<Plain>(); });
    minigame_scene::register_scenes(*scenes);
    for (const auto& scene : settings_scenes())
      scenes->register_scene(scene, [this] { return std::make_shared<TestGameScene>(game); });
    stage = show_scenes(*scenes);
    ads = std::make_shared<lib_ads_v2::Facade>();
    ads->hold_video_results = true;
    g->lib_ads = ads;
    std::ifstream f(std::string(TOLVY_SOURCE_DIR) + "/assets/languages/language_eng.json");
    g->curr_lang = Json::parse(f, nullptr, false);
    g->session["show_video"] = true;
    // A game past the first run: the HUD opens no start-up or daily popup over the frame.
    lib_stats::state().tutorial_mode = false;
    lib_stats::get_daily_reward_subscription_date();
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
  }
  void TearDown() override {
    if (ui) ui->destroy();
    ui.reset();
    home_lib_interface::destroy_interface();
    g->composer = nullptr;
    g->stage.reset();
    stage.reset();
    scenes.reset();
    RoomsTest::TearDown();
  }
  // A frame for the scene on the stage, as its scene would make it.
  MinigameUiPtr make(const std::string& scene) {
    if (ui) ui->destroy();
    ui = new_minigame_ui(scene, game->pause(), game->death(), game->resume_after_loss());
    if (ui) stage->insert(ui);
    h->frame();
    return ui;
  }
  // The scene run as the player reaches it.
  MinigameUiPtr enter(const std::string& scene) {
    scenes->goto_scene(scene);
    h->advance(50);
    auto* s = dynamic_cast<minigame_scene::MinigameScene*>(scenes->current());
    return s ? s->ui() : nullptr;
  }
  void video_ready(bool on, const std::string& placement) {
    auto& r = ads->ready_videos;
    r.erase(std::remove(r.begin(), r.end(), placement), r.end());
    if (on) r.push_back(placement);
  }
  void set_diamonds(double n) { lib_stats::set_stats_data("diamonds", n, true); }
  double stat(const std::string& name) { return lib_stats::stat(name, true); }
  // Presses a frame button as a finger would, and waits for its answer.
  void press(const NodePtr& button, double wait = 400) {
    ASSERT_TRUE(button);
    const auto b = button->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    h->advance(wait);
  }
  NodePtr find(const std::string& name) { return ui ? ui->find(name) : nullptr; }
  std::shared_ptr<engine::display::Text> text(const std::string& name) {
    return std::dynamic_pointer_cast<engine::display::Text>(find(name));
  }
  int sounds(const std::string& name) const {
    int n = 0;
    for (const auto& s : state().sounds_played) n += s == name;
    return n;
  }
  std::vector<Json> analytics(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& e : *events)
      if (e.value("log_name", "") == name) out.push_back(e.value("log_params", Json::object()));
    return out;
  }
  void record_analytics() { events = record("analytics_event"); }

  std::shared_ptr<TestGame> game = std::make_shared<TestGame>();
  std::unique_ptr<engine::scene::SceneManager> scenes;
  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<lib_ads_v2::Facade> ads;
  MinigameUiPtr ui;
  std::shared_ptr<std::vector<Json>> events = std::make_shared<std::vector<Json>>();
};

}  // namespace game::minigame_lib_ui::testing
