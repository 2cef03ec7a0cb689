#pragma once
// The running game on a runtime: the globals record, the display stage with the scene
// manager's layer and the native services' layer above it, the renderer when there is a
// window, and the start-up. The host (the executable or a test) owns the runtime and the
// window and makes one App on them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/fwd.hpp"
#include "game/core/globals.hpp"

namespace game {

struct AppOptions {
  std::filesystem::path documents;  // the saves folder (made when missing)
  std::filesystem::path resources;  // empty: the source tree's assets/
  std::optional<std::uint64_t> seed;
  std::string scene;             // start in this scene instead of the saved room
  std::string target_platform;   // empty: the configuration's own
  Json settings_overrides = Json::object();  // keys laid over the loaded configuration
  // The window is the first one the game chose (not one the player sized): it grows by the
  // ad banner's band when ads run, so that the view keeps its size, up to this height in
  // screen points (0: no limit).
  bool grow_first_window = false;
  int max_window_height = 0;
  // The image textures kept across a change of place. The heaviest places hold 208 MB (the
  // disco) and 240 MB (a friend's visit: two pets' skins); over the budget the whole cache is
  // let go and read again, so it is the heaviest place and one more page of 16 MB. Lower
  // budgets only read more: at 128 MB the long play peaked higher (650 against 500 MB).
  std::size_t texture_budget_mb = 256;
};

class App {
 public:
  App(engine::Runtime& rt, engine::Window* window, AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Loads the configuration and starts the game; the rest follows on the runtime's clock.
  void launch();
  Globals& globals() { return g_; }
  engine::display::Stage& stage() { return *stage_; }
  engine::scene::SceneManager& composer() { return *composer_; }
  // The renderer when the game runs with a window, else null.
  engine::render::Renderer* renderer() { return renderer_.get(); }
  // Draws the current picture and writes it as a PNG (false without a window).
  bool screenshot(const std::string& path);

 private:
  // Each frame: the ad band as the ads need it, the first window grown by it, and the game
  // laid out again when the window's size or its band changed.
  void follow_window();
  struct Shape {
    int width = 0, height = 0;
    int band_edge = 0;
    double band_height = 0;
    bool operator==(const Shape&) const = default;
  };
  Shape shape_;
  bool shape_seen_ = false, grown_ = false;
  int first_width_ = 0, first_height_ = 0;
  std::uint64_t window_hook_ = 0;
  engine::Runtime& rt_;
  engine::Window* window_;
  AppOptions options_;
  Globals g_;
  std::shared_ptr<engine::display::Stage> stage_;
  std::unique_ptr<engine::scene::SceneManager> composer_;
  std::unique_ptr<engine::native::NativeServices> native_;
  std::unique_ptr<engine::render::Renderer> renderer_;
};

}  // namespace game
