#pragma once
// The scene every mini-game is: it builds the game's own object, then the frame above it,
// starts the game's music, hands the back key to the frame, pauses on suspend, and on hide
// destroys the game, then the frame, and removes itself. Also the empty restart scene
// "minigame_level_restart" that leads straight back into the game just left.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/minigames/frame/kit.hpp"
#include "game/minigames/frame/minigame_lib_ui.hpp"

namespace game::minigame_scene {

// What a game gives its scene: its object and the frame's three callbacks, and whether its
// own play stands paused.
struct GameParts {
  lib_object::ObjectPtr object;
  std::function<void()> pause_callback, death_callback, continue_callback;
  std::function<bool()> is_paused;
  // What the visit counted for the scene's achievement (eggs laid, levels finished).
  std::function<int()> visit_counter;
};

// The parts of a game object that offers `pause_callback()`, `death_callback()`, a `paused` flag
// and, when it continues at all, `continue_callback()`; every call holds the game weakly.
// `counter`, when given, reads what the visit counted for the scene's achievement.
template <class G>
GameParts game_parts(const std::shared_ptr<G>& game, int G::*counter = nullptr) {
  GameParts parts;
  parts.object = game;
  std::weak_ptr<G> w = game;
  parts.pause_callback = [w] {
    if (auto g = w.lock()) g->pause_callback();
  };
  parts.death_callback = [w] {
    if (auto g = w.lock()) g->death_callback();
  };
  if constexpr (requires(G& g) { g.continue_callback(); })
    parts.continue_callback = [w] {
      if (auto g = w.lock()) g->continue_callback();
    };
  parts.is_paused = [w] {
    auto g = w.lock();
    return g && g->paused;
  };
  if (counter)
    parts.visit_counter = [w, counter] {
      auto g = w.lock();
      return g ? (*g).*counter : 0;
    };
  return parts;
}

// A game's table read once: the document when `validate` finds no fault, else nothing and one
// log line naming the file and its first fault.
std::optional<nlohmann::json> load_checked_table(const std::string& file, const std::string& log_prefix,
                                                 const std::function<std::vector<std::string>(const nlohmann::json&)>& validate);

// A game whose tables did not load does not start: its scene goes back to the choice of games.
void back_to_menu(const std::string& scene_name);

// A game whose tables did not load does not start: the fault is logged and, once the scene
// is shown, the player is back at the mini-game menu. Answers an empty game for the frame.
GameParts refuse_start(engine::display::Group& view, const std::string& scene, const std::string& prefix,
                       const std::string& fault);

// A game's tables, turned once a run by `read` into its records from the shipped data table;
// a fault `read` reports in the tables' `error` (a missing file reads as an empty table) is
// logged once.
template <class T, class Read>
const T& cached_tables(const std::string& file, const std::string& prefix, Read read) {
  struct Cached {
    bool loaded = false;
    T t;
  };
  auto& c = globals().module<Cached>();
  if (!c.loaded) {
    c.t = read(data_table(file, prefix));
    if (!c.t.error.empty()) engine::log::always(prefix, "ERROR - " + c.t.error);
    c.loaded = true;
  }
  return c.t;
}

// A game's tables read once a run from its data table when `validate` finds no fault in it:
// `fill` turns the document into the records; else they stay as made (load_checked_table logs).
template <class T, class Fill>
const T& checked_tables(const std::string& file, const std::string& prefix,
                        const std::function<std::vector<std::string>(const nlohmann::json&)>& validate, Fill fill) {
  struct Checked {
    bool read = false;
    T t;
  };
  auto& c = globals().module<Checked>();
  if (c.read) return c.t;
  c.read = true;
  if (auto doc = load_checked_table(file, prefix, validate)) fill(c.t, *doc);
  return c.t;
}

// The row of a mini-game scene in data/minigames/minigame_scenes.json.
struct SceneRow {
  std::string debug_prefix;
  std::string music = "mng_bg_music";
  std::string achievement;  // empty: none
  bool achievement_by_game = false;  // the game object sends it from its own destroy
  bool portrait = false;
  bool refreeze_on_resume = false;
  // The physics world runs from create to destroy with this gravity (and units a metre).
  struct Physics {
    double gx = 0, gy = 0;
    std::optional<double> scale;
    // "scene": the scene runs it from create to destroy; "game": the game object starts it
    // (start_game_physics) and puts it back in its own destroy (reset_game_physics).
    std::string owner = "scene";
    bool may_sleep = true;
  };
  std::optional<Physics> physics;
  bool multitouch = false;  // every finger a touch while the scene lives
  // The frame's turned flag when it differs from the game's (absent: as the game), its bar
  // colour, and whether it stands in a holder turned back upright inside a turned game.
  std::optional<bool> frame_rotated;
  std::string bar_colour;
  bool frame_upright_holder = false;
  // A portrait game's bars beside its area.
  engine::display::Color frame_colour{0.12f, 0.16f, 0.27f, 1};
  // How the game measures its frames ("own_clock", "frame_factor" or "frame_rate") and which
  // point conversions it uses; read by the games.
  std::string frame_time;
  std::vector<std::string> point_conversion;
  // Leaving always leads here when set, whatever scene opened the game.
  std::string return_scene;
  // The music only while the player's music is on, the radio back on leaving.
  bool music_only_when_on = false;
  // The HUD hidden while the game runs, shown and enabled again on leaving.
  bool hides_hud = false;
};
// Null for a scene without a row.
const SceneRow* scene_row(const std::string& scene_name);

// The eight values a game places its objects in; a portrait scene's are its own upright area.
// The edges, the size and the middle (cx, cy) are the visible area's: a game that lays its field
// about the middle moves it with the middle after a change of the window's shape (beside a band
// the view grows on one side only, so its middle moves).
struct ScreenBounds {
  double left = 0, right = 0, top = 0, bottom = 0, cx = 0, cy = 0, W = 0, H = 0;
};
ScreenBounds screen_bounds(bool portrait = false);
// The bounds of the field the view shows, for the runner and physics games: as screen_bounds.
ScreenBounds view_bounds(bool rotated);
// What keeps a game from starting when its table did not load: the table's file, or nothing.
std::string table_fault(bool loaded, const std::string& table);
// Hands a game that lays its field from `laid_out` each change of the window's shape while
// `owner` lives: the view it was laid out for and the view now, which it is laid out for next.
void follow_view(const std::shared_ptr<engine::display::Node>& owner, const ScreenBounds& laid_out,
                 std::function<void(const ScreenBounds& was, const ScreenBounds& now)> moved);

// A game that runs its own physics world starts it with its row's values and answers true;
// the same game puts the world back (gravity (0, 9.8), 30 units a metre, stopped) only when
// it was the one that started it.
bool start_game_physics(const SceneRow& row);
void reset_game_physics();

// Leaves a game for the scene stored in `minigame_return_scene` (taken and cleared), else the
// choice of games, with the default transition; `mark_return` sets `return_from_minigame` to
// the game's scene.
void leave_to_return_scene(const std::string& scene_name, bool mark_return);
// A restart: the HUD's tiredness check first (a video reward dies with `owner`), then the empty
// restart scene that leads back into the game.
void restart_game(const std::shared_ptr<lib_object::LibObject>& owner);

// A game's debug line: prefix + "(" + whole clock seconds + "): " + message, only while the
// setting `debug` is on. Answers whether it printed.
bool debug_line(const std::string& prefix, const std::string& message);

class MinigameScene : public GameScene {
 public:
  // The scene's music (its sound-table name) and whether the game is a portrait one.
  // `frame_of` names the settings row when the scene's own name has none (a developer's stand).
  explicit MinigameScene(std::string music = "mng_bg_music", bool rotated = false, std::string frame_of = "");

  void create(const engine::scene::SceneEvent& e) override;
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
  void destroy(const engine::scene::SceneEvent& e) override;

  const minigame_lib_ui::MinigameUiPtr& ui() const { return ui_; }
  const GameParts& game() const { return game_; }
  const SceneRow& row() const { return row_; }
  bool portrait() const { return rotated_; }
  void debug(const std::string& message) const { debug_line(row_.debug_prefix, message); }
  void debug_print(const std::string& message) const { debug(message); }
  // A point of `object`'s space in content coordinates, and back. Under a portrait view the
  // content point is in the game's own units: the view's place is undone for the conversion and
  // put back at once.
  void to_content(const engine::display::Node& object, double x, double y, double& cx, double& cy) const;
  void to_local(const engine::display::Node& object, double x, double y, double& lx, double& ly) const;
  // The engine clock's time since the last call over a frame at 60 fps (called once at create
  // and dropped, so the first frame of play counts from then).
  double frame_factor();
  // Where the game and the frame lie: the view, or for a portrait game the scaled group in it
  // (the scene manager puts the view itself straight for its transitions).
  engine::display::Group& content() const { return turned_ ? *turned_ : *view(); }

 protected:
  // Builds the game's object into the view (below the frame).
  virtual GameParts make_game(engine::display::Group& view) = 0;
  // The scene's extras once the frame exists.
  virtual void after_frame() {}
  // The back key before the frame hears it; true when the scene took it.
  virtual bool back_key_first() { return false; }
  // Whether a suspend may pause the game (besides the frame's own conditions).
  virtual bool may_suspend() const { return true; }
  // Runs before the particles are deleted when the scene hides.
  virtual void before_hide() {}

 private:
  void build();
  // `clean_up`: the game's own leaving steps as well (the radio and the HUD given back).
  void tear_down(bool clean_up = false);
  void turn();
  std::string music_;
  bool rotated_ = false;
  std::string frame_of_;
  SceneRow row_;
  int visits_ = 0;
  bool multitouch_before_ = true;
  engine::display::GroupPtr turned_;
  engine::display::GroupPtr bars_;
  engine::display::GroupPtr frame_holder_;
  double frame_stamp_ = 0;
  GameParts game_;
  minigame_lib_ui::MinigameUiPtr ui_;
};

// The scene of a game made by one constructor: the game object below the frame, handed the
// frame once it exists. A game whose tables did not load (`fault`, when given, not empty) does
// not start. `counter`, when given, is what the visit counts for the scene's achievement.
template <class G>
class SimpleGameScene : public MinigameScene {
 public:
  SimpleGameScene(std::string music, std::function<std::shared_ptr<G>()> make, std::function<std::string()> fault,
                  std::string prefix, int G::*counter = nullptr)
      : MinigameScene(std::move(music)),
        make_(std::move(make)),
        fault_(std::move(fault)),
        prefix_(std::move(prefix)),
        counter_(counter) {}

 protected:
  GameParts make_game(engine::display::Group& view) override {
    if (const std::string f = fault_ ? fault_() : std::string(); !f.empty()) return refuse_start(view, name(), prefix_, f);
    game_ = make_();
    view.insert(game_);
    GameParts parts = game_parts(game_, counter_);
    counted(parts, game_);
    return parts;
  }
  void after_frame() override {
    if (game_) game_->ui = ui();
  }
  // What the visit counts for the scene's achievement when a counter field does not say it.
  virtual void counted(GameParts&, const std::shared_ptr<G>&) {}
  // The game this visit made; null when it did not start.
  const std::shared_ptr<G>& made() const { return game_; }

 private:
  std::function<std::shared_ptr<G>()> make_;
  std::function<std::string()> fault_;
  std::string prefix_;
  int G::*counter_ = nullptr;
  std::shared_ptr<G> game_;
};

// The restart scene: empty; 100 ms after it is shown it goes back to the previous scene.
class LevelRestartScene : public GameScene {
 public:
  LevelRestartScene();
  void show(const engine::scene::SceneEvent& e) override;
  void hide(const engine::scene::SceneEvent& e) override;
};

void register_scenes(engine::scene::SceneManager& composer);

}  // namespace game::minigame_scene
