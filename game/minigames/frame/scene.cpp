/*
 * Runs a mini-game as a scene, from its row in a JSON table to handing back what it borrowed from
 * the rest of the program. create() takes the row, sets up physics and touch and calls build(),
 * which makes the game first and then the frame around it, since the frame is given the game's
 * callbacks. Leaving goes through tear_down() in hide() and again in destroy(), which also reports
 * the visits and puts the physics world and multitouch back. The free functions serve the games
 * themselves: view bounds, checked tables, physics a game starts on its own, and the ways out to
 * another scene or a restart.
 */
#include "game/minigames/frame/scene.hpp"

#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/lib_stats.hpp"
#include "game/minigames/frame/minigame_lib_ui_internal.hpp"
#include "game/minigames/frame/portrait.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_scene {

namespace {
engine::log::Logger LOG{"MINIGAME_SCENE"};

// A scene removes itself once it has been left (on the next turn, when it is not current).
void remove_when_left(const std::string& me) {
  auto* composer = globals().composer;
  if (!composer || !globals().rt) return;
  globals().rt->post_to_main([composer, me] {
    // The name is compared when the posted call runs, not when it is posted, so a scene that has
    // become current again by then is kept.
    if (composer->current_name() != me) composer->remove_scene(me);
  });
}

// The pictures a game borrows from other games' folders (its row's "read_ahead").
std::vector<std::string> borrowed_images(const std::string& scene) {
  // Read once, at the first call, and kept for the life of the process. Scenes without a usable
  // list get no entry, and the lookup below answers an empty list for them.
  static const std::map<std::string, std::vector<std::string>> rows = [] {
    std::map<std::string, std::vector<std::string>> out;
    auto doc = utils::loadTable("data/minigames/minigame_scenes.json", utils::Base::resource);
    if (!doc || !doc->is_object()) return out;
    for (const auto& [name, v] : doc->items()) {
      if (!v.is_object() || !v.contains("read_ahead") || !v["read_ahead"].is_array()) continue;
      for (const auto& f : v["read_ahead"])
        if (f.is_string()) out[name].push_back(f.get<std::string>());
    }
    return out;
  }();
  auto it = rows.find(scene);
  return it == rows.end() ? std::vector<std::string>{} : it->second;
}

std::map<std::string, SceneRow> read_rows() {
  std::map<std::string, SceneRow> rows;
  auto doc = utils::loadTable("data/minigames/minigame_scenes.json", utils::Base::resource);
  if (!doc || !doc->is_object()) {
    LOG.always("data/minigames/minigame_scenes.json is missing or does not parse; the scenes take the defaults");
    return rows;
  }
  for (const auto& [name, v] : doc->items()) {
    // A row that is not an object is left out altogether, so create() falls back to the
    // constructor's values for that scene.
    if (!v.is_object()) continue;
    SceneRow r;
    r.debug_prefix = utils::text_field(v, "debug_prefix");
    r.music = v.value("music", r.music);
    if (v.contains("achievement") && v["achievement"].is_string()) r.achievement = v["achievement"].get<std::string>();
    // When the game counts its own achievement, destroy() must not add the visits a second time.
    r.achievement_by_game = utils::text_field(v, "achievement_by") == "game";
    r.portrait = utils::is_true(v, "portrait");
    r.refreeze_on_resume = utils::is_true(v, "refreeze_on_resume");
    r.multitouch = utils::is_true(v, "multitouch");
    if (v.contains("physics") && v["physics"].is_object()) {
      const auto& p = v["physics"];
      SceneRow::Physics ph;
      // Gravity is taken only as a whole pair of numbers; otherwise both defaults stay, never one
      // of each.
      if (p.contains("gravity") && p["gravity"].is_array() && p["gravity"].size() == 2 && p["gravity"][0].is_number() &&
          p["gravity"][1].is_number()) {
        ph.gx = p["gravity"][0].get<double>();
        ph.gy = p["gravity"][1].get<double>();
      }
      if (p.contains("scale") && p["scale"].is_number()) ph.scale = p["scale"].get<double>();
      // The owner decides who starts and stops the world: create() and destroy() for "scene",
      // start_game_physics() and reset_game_physics() for "game".
      if (utils::text_field(p, "owner") == "game") ph.owner = "game";
      if (p.contains("may_sleep") && p["may_sleep"].is_boolean()) ph.may_sleep = p["may_sleep"].get<bool>();
      r.physics = ph;
    }
    // Left unset when the row says nothing, which is not the same as false: build() then turns the
    // frame along with a portrait view.
    if (v.contains("frame_rotated") && v["frame_rotated"].is_boolean()) r.frame_rotated = v["frame_rotated"].get<bool>();
    r.bar_colour = utils::text_field(v, "bar_colour");
    r.frame_upright_holder = utils::is_true(v, "frame_upright_holder");
    if (v.contains("frame_colour") && v["frame_colour"].is_array() && v["frame_colour"].size() == 3) {
      const auto& c = v["frame_colour"];
      if (c[0].is_number() && c[1].is_number() && c[2].is_number())
        r.frame_colour = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1};
    }
    r.frame_time = utils::text_field(v, "frame_time");
    if (v.contains("point_conversion") && v["point_conversion"].is_array())
      for (const auto& c : v["point_conversion"])
        if (c.is_string()) r.point_conversion.push_back(c.get<std::string>());
    r.return_scene = utils::text_field(v, "return_scene");
    r.music_only_when_on = utils::is_true(v, "music_only_when_on");
    r.hides_hud = utils::is_true(v, "hides_hud");
    rows[name] = r;
  }
  return rows;
}
}  // namespace

// Answers null for a scene without a row. The pointer leads into a map that is filled once and not
// changed afterwards, so it can be held while the module state lives.
const SceneRow* scene_row(const std::string& scene_name) {
  struct Rows {
    bool loaded = false;
    std::map<std::string, SceneRow> rows;
  };
  auto& t = globals().module<Rows>();
  if (!t.loaded) {
    t.rows = read_rows();
    // Set even when the table could not be read, so the failure is logged once and the file is not
    // tried again at each lookup.
    t.loaded = true;
  }
  auto it = t.rows.find(scene_name);
  return it == t.rows.end() ? nullptr : &it->second;
}

// A portrait field has its own upright bounds. Otherwise the edges follow the visible window while
// the centre comes from the dimensions: a 1024 x 768 window gives top -20, bottom 340 and height
// 360, with the centre at 160.
ScreenBounds screen_bounds(bool portrait) {
  if (portrait) return minigame_portrait::bounds();
  const auto v = lib_overlay::visible_area();
  namespace dim = lib_dimensions;
  return {v.left, v.right, v.top, v.bottom, dim::center_x(), dim::center_y(), v.width(), v.height()};
}

// An empty answer means no fault, so faults of several tables can be told apart from success by
// empty() alone.
std::string table_fault(bool loaded, const std::string& table) { return loaded ? std::string() : table + " did not load"; }

void follow_view(const std::shared_ptr<engine::display::Node>& owner, const ScreenBounds& laid_out,
                 std::function<void(const ScreenBounds& was, const ScreenBounds& now)> moved) {
  // Held through a shared pointer so that the callback can update it from one call to the next.
  // Each change is then measured from the bounds last handed to `moved`, not from those of the
  // first layout: after 0 to -20, a return to 0 arrives as -20 to 0.
  auto was = std::make_shared<ScreenBounds>(laid_out);
  window_edges::follow(owner, [was, moved = std::move(moved)] {
    const ScreenBounds now = screen_bounds();
    moved(*was, now);
    *was = now;
  });
}

ScreenBounds view_bounds(bool rotated) { return screen_bounds(rotated); }

namespace {
// Remembers that a game started the world, so that reset_game_physics() leaves a world alone which
// a game did not start.
struct GamePhysicsRecord {
  bool started = false;
};
}  // namespace

bool start_game_physics(const SceneRow& row) {
  // False tells the game that nothing was started: the row has no physics, the scene owns the
  // world, or there is no runtime.
  if (!row.physics || row.physics->owner != "game" || !globals().rt) return false;
  auto& world = globals().rt->single<engine::physics::World>();
  world.start(!row.physics->may_sleep);
  world.set_gravity(row.physics->gx, row.physics->gy);
  // Without a scale in the row the world keeps the one it has.
  if (row.physics->scale) world.set_scale(*row.physics->scale);
  globals().module<GamePhysicsRecord>().started = true;
  return true;
}

void reset_game_physics() {
  auto& rec = globals().module<GamePhysicsRecord>();
  if (!rec.started || !globals().rt) return;
  // Cleared before the world is touched, so a second call does nothing.
  rec.started = false;
  auto& world = globals().rt->single<engine::physics::World>();
  // The same resting values that destroy() puts back for a scene's own physics; the next user of
  // the shared world starts from them.
  world.set_gravity(0, 9.8);
  world.set_scale(30);
  world.stop();
}

std::optional<nlohmann::json> load_checked_table(const std::string& file, const std::string& log_prefix,
                                                 const std::function<std::vector<std::string>(const nlohmann::json&)>& validate) {
  auto doc = utils::loadTable(file, utils::Base::resource);
  // `validate` answers a list of faults, empty for a good table, and is called only with a
  // document that parsed. Of several faults just the first is logged, and the caller gets nullopt
  // for any of them.
  const auto faults = doc ? validate(*doc) : std::vector<std::string>{"missing or does not parse"};
  if (faults.empty()) return doc;
  engine::log::always(log_prefix, file + ": " + faults.front());
  return std::nullopt;
}

void leave_to_return_scene(const std::string& scene_name, bool mark_return) {
  Json& scratch = lib_stats::state().scratch;
  std::string to;
  if (scratch.contains("minigame_return_scene") && scratch["minigame_return_scene"].is_string())
    to = scratch["minigame_return_scene"].get<std::string>();
  // Erased after the name has been copied out, so this return scene can't carry over to the next
  // game. An empty name or one that is not text leads to the choice of games.
  scratch.erase("minigame_return_scene");
  if (mark_return) scratch["return_from_minigame"] = scene_name;
  if (to.empty()) to = "minigame_choose_menu";
  if (auto* c = globals().composer) {
    engine::scene::GotoOptions o;
    o.effect = globals().effect_next;
    o.time = globals().effect_time;
    c->goto_scene(to, o);
  }
}

void restart_game(const std::shared_ptr<lib_object::LibObject>& owner) {
  // The HUD is put in mini-game mode before the check below, which may not let the player start
  // again; the scene changes only in the callback.
  if (auto hud = home_lib_interface::main_interface()) hud->minigame_mode = true;
  home_lib_interface::check_can_play_minigame(
      [] {
        // The change of scene waits for a timer of 0 ms, so it does not run inside the check's own
        // callback.
        lib_object::timers().after(0, [](const engine::TimerEvent&) {
          if (auto* c = globals().composer) {
            engine::scene::GotoOptions o;
            o.effect = globals().effect_next;
            o.time = globals().effect_time;
            // The restart goes by way of an in-between scene: the game's scene is left and removes
            // itself, then LevelRestartScene goes back to it and it is created afresh.
            c->goto_scene("minigame_level_restart", o);
          }
        });
      },
      false, "", owner);
}

void back_to_menu(const std::string& scene_name) {
  LOG.always(scene_name + ": its tables did not load; back to the choice of games");
  if (!globals().rt) return;
  // Posted because refuse_start() calls this while the game is still being put together. By the
  // time it runs the player may have gone elsewhere, hence the check of the current scene.
  globals().rt->post_to_main([scene_name] {
    if (auto* c = globals().composer; c && c->current_name() == scene_name) c->goto_scene("minigame_choose_menu");
  });
}

bool debug_line(const std::string& prefix, const std::string& message) {
  if (!settings::flag(globals().zerilo_settings, "debug")) return false;
  // Whole seconds of the runtime's clock, rounded down: 12 345 ms is written as "(12)".
  const long long secs = globals().rt ? static_cast<long long>(std::floor(globals().rt->clock().now_ms() / 1000)) : 0;
  engine::log::always(prefix + "(" + std::to_string(secs) + ")", message);
  return true;
}

GameParts refuse_start(engine::display::Group& view, const std::string& scene, const std::string& prefix,
                       const std::string& fault) {
  engine::log::always(prefix, "ERROR - " + fault);
  // Only the object is filled in, so the scene has something to hold and destroy. The callbacks
  // stay empty, which is why they are tested before the scene calls them.
  GameParts parts;
  parts.object = lib_object::new_object();
  view.insert(parts.object);
  back_to_menu(scene);
  return parts;
}

MinigameScene::MinigameScene(std::string music, bool rotated, std::string frame_of)
    : music_(std::move(music)), rotated_(rotated), frame_of_(std::move(frame_of)) {}

void MinigameScene::create(const engine::scene::SceneEvent&) {
  // The table wins over the constructor: its music and portrait setting replace the values passed
  // in, which count only for a scene without a row.
  if (const SceneRow* r = scene_row(name())) {
    row_ = *r;
    music_ = r->music;
    rotated_ = r->portrait;
  } else {
    row_ = SceneRow{};
    row_.music = music_;
    row_.portrait = rotated_;
  }
  // A game that always leads back to one room says so before anything else.
  if (!row_.return_scene.empty()) lib_stats::state().scratch["minigame_return_scene"] = row_.return_scene;
  // Called for its side effect: it sets the time stamp, so the game's first factor is counted from
  // here.
  frame_factor();
  // The world runs, with its gravity and scale set, before build() makes the game that uses it.
  if (row_.physics && row_.physics->owner == "scene") {
    auto& world = globals().rt->single<engine::physics::World>();
    world.start(!row_.physics->may_sleep);
    world.set_gravity(row_.physics->gx, row_.physics->gy);
    if (row_.physics->scale) world.set_scale(*row_.physics->scale);
  }
  if (row_.multitouch) {
    // The setting found here is kept and put back in destroy(), so a game with multitouch does not
    // leave it on for the scenes after it.
    multitouch_before_ = globals().rt->input().multitouch();
    globals().rt->input().set_multitouch(true);
  }
  build();
  // The game's pictures and the frame's are read while the scene comes in.
  images = folder_images("images/minigames/" + name() + "/");
  for (auto& f : folder_images(minigame_lib_ui::detail::k_ui)) images.push_back(std::move(f));
  const auto late = minigame_lib_ui::detail::late_images();
  images.insert(images.end(), late.begin(), late.end());
  const auto borrowed = borrowed_images(name());
  images.insert(images.end(), borrowed.begin(), borrowed.end());
  onBackButtonPressed = [this] {
    if (!ui_) return;
    // A true answer means the key has been used up and the frame does not see it.
    if (back_key_first()) return;
    ui_->on_back_button();
  };
  onApplicationEvent = [this](const std::string& event) {
    if (!ui_ || !game_.object) return;
    const bool game_paused = game_.is_paused && game_.is_paused();
    if (event == "suspend") {
      // Only a game in play is paused here. With the frame in another state, or the game already
      // paused, a second pause would be laid over the first.
      if (ui_->current_state != "game" || game_paused || !may_suspend()) return;
      // The game stops first, then the frame is told.
      if (game_.pause_callback) game_.pause_callback();
      ui_->game_paused(true);
    } else if (event == "resume") {
      // Particles stay still behind the pause panel only where the game's pause froze them.
      if (row_.refreeze_on_resume && game_paused && ui_->current_state == "pause")
        engine::particles::Kit::global(*globals().rt).set_frozen(true);
    }
  };
}

namespace {
bool music_on() {
  // Music counts as on unless the session holds an explicit false; an absent entry or one that is
  // no boolean means on.
  const auto& s = globals().session;
  return !(s.is_object() && s.contains("music") && s["music"].is_boolean() && !s["music"].get<bool>());
}
}  // namespace

void MinigameScene::build() {
  // Clears whatever an earlier build left, so the parts below start empty. The portrait group is
  // not among them: it is made once and used again.
  tear_down(true);
  if (rotated_ && !turned_) {
    turned_ = std::make_shared<engine::display::Group>();
    turned_->name = "portrait_view";
    view()->insert(turned_);
    turn();
    // The upright area is fitted again to the visible window after each change of its shape;
    // what the game lays out in its own units moves and scales with it.
    window_edges::follow(turned_, [w = std::weak_ptr<engine::display::Group>(turned_)] {
      if (auto t = w.lock()) minigame_portrait::place_view(*t);
    });
  }
  game_ = make_game(content());
  if (auto* g = dynamic_cast<lib_object::LibObject*>(game_.object.get())) cache_still_layers(*g);
  // Added after the game and before the frame, so the bars cover what sticks out of the field
  // without covering the frame.
  if (turned_) {
    bars_ = minigame_portrait::new_bars(row_.frame_colour);
    content().insert(bars_);
  }
  // The row's own word goes before the view's: surf race has a portrait view but an unturned
  // frame, while a portrait row that says nothing gets a turned one.
  const bool frame_turned = row_.frame_rotated.value_or(rotated_);
  ui_ = minigame_lib_ui::new_minigame_ui(frame_of_.empty() ? name() : frame_of_, game_.pause_callback, game_.death_callback, game_.continue_callback,
                                         frame_turned, row_.bar_colour);
  if (ui_) {
    if (row_.frame_upright_holder && turned_) {
      // Above the portrait view, so the frame lies in plain content points over the whole window.
      frame_holder_ = std::make_shared<engine::display::Group>();
      frame_holder_->name = "frame_holder";
      view()->insert(frame_holder_);
      frame_holder_->insert(ui_);
    } else {
      content().insert(ui_);
    }
    // Its dim covers the view in the units of the place the frame now stands in.
    if (ui_->full_bg) window_edges::size_to_view(*ui_->full_bg);
  }
  // Runs once the frame stands in its place, and also when no frame was made, so ui_ may be null
  // here.
  after_frame();
  // With music off, a game of this kind leaves mng_bg_sound as it was, so the earlier track's name
  // stays in place.
  if (!row_.music_only_when_on || music_on()) {
    minigame_lib_ui::state().mng_bg_sound = music_;
    sounds::bgMusic(music_, 1000);
  }
  if (row_.hides_hud)
    if (auto& hud = home_lib_interface::main_interface()) hud->is_visible = false;
}

namespace {
// Runs a conversion with a portrait view's place undone, and puts it back.
template <class F>
void with_view_straight(engine::display::Group* turned, F convert) {
  // A game thinks in its own upright units, but the engine's conversions include the view's place
  // and scale. With the view at (120, -20) and scale 0.75, point (5, 6) of a piece at (100, 40)
  // would come out as (198.75, 14.5); with the view straight it is (105, 46). Without a portrait
  // view the conversion runs as it is.
  if (!turned) {
    convert();
    return;
  }
  const double tx = turned->x, ty = turned->y, sx = turned->x_scale, sy = turned->y_scale;
  turned->x = turned->y = 0;
  turned->x_scale = turned->y_scale = 1;
  convert();
  turned->x = tx;
  turned->y = ty;
  turned->x_scale = sx;
  turned->y_scale = sy;
}
}  // namespace

void MinigameScene::to_content(const engine::display::Node& object, double x, double y, double& cx, double& cy) const {
  with_view_straight(turned_.get(), [&] { object.local_to_content(x, y, cx, cy); });
}

// The way back from to_content(): in the same example (105, 46) gives (5, 6) again. Both must
// straighten the view, or a round trip would not end where it began.
void MinigameScene::to_local(const engine::display::Node& object, double x, double y, double& lx, double& ly) const {
  with_view_straight(turned_.get(), [&] { object.content_to_local(x, y, lx, ly); });
}

// Time since the last call in frames of 1/60 second: about 33.3 ms gives 2. Each call moves the
// stamp, so it is meant for one call a frame; another at the same clock time gives 0. After a
// pause of 5000 ms the first factor is 300, so a game drops that one before it moves anything by
// it.
double MinigameScene::frame_factor() {
  const double now = globals().rt ? globals().rt->clock().now_ms() : 0;
  const double f = (now - frame_stamp_) / (1000.0 / 60);
  frame_stamp_ = now;
  return f;
}

void MinigameScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will && turned_) turn();
}

// A portrait game's view is placed on the window's portrait area before it is seen.
void MinigameScene::turn() { minigame_portrait::place_view(*turned_); }

void MinigameScene::tear_down(bool clean_up) {
  // Read while the game still exists, because the object is destroyed next. The larger value is
  // kept rather than a sum, so clearing twice does not count the same visits twice.
  if (game_.visit_counter) visits_ = std::max(visits_, game_.visit_counter());
  if (game_.object) game_.object->destroy();
  if (ui_) ui_->destroy();
  if (frame_holder_) frame_holder_->remove_self();
  frame_holder_.reset();
  if (bars_) bars_->remove_self();
  bars_.reset();
  // Emptied so that a later call finds no object, frame or counter and passes over them.
  game_ = GameParts{};
  ui_.reset();
  // Radio and HUD are handed back only on request, apart from the clearing above, which can be
  // repeated freely.
  if (!clean_up) return;
  // A game that took the room's radio and HUD away gives them back.
  if (row_.music_only_when_on && music_on()) sounds::startRadioMusic();
  if (row_.hides_hud)
    if (auto& hud = home_lib_interface::main_interface()) {
      // Both are needed: the HUD may have been disabled as well as hidden during the game.
      hud->is_visible = true;
      hud->enable(true);
    }
}

void MinigameScene::hide(const engine::scene::SceneEvent& e) {
  // As the scene starts to go, before_hide() still finds the game and its frame alive; the
  // particles and then the game are cleared after it. Once it is gone, only the scene itself is
  // left to remove.
  if (e.phase == engine::scene::Phase::will) {
    before_hide();
    lib_particles::clean_up();
    tear_down(true);
    return;
  }
  tear_down();
  remove_when_left(name());
}

void MinigameScene::destroy(const engine::scene::SceneEvent&) {
  // Comes first, since it brings visits_ up to date for the achievement and takes the game down
  // before its world is stopped.
  tear_down();
  auto& nets = globals().gamenetworks;
  if (nets && visits_ > 0 && !row_.achievement.empty() && !row_.achievement_by_game) nets->increment_achievement(row_.achievement, visits_);
  // Zeroed once reported, so the same visits are not added again.
  visits_ = 0;
  // Mirrors create(). A world owned by the game is not touched here; reset_game_physics() is what
  // puts that one back.
  if (row_.physics && row_.physics->owner == "scene") {
    auto& world = globals().rt->single<engine::physics::World>();
    world.set_gravity(0, 9.8);
    world.set_scale(30);
    world.stop();
  }
  if (row_.multitouch) globals().rt->input().set_multitouch(multitouch_before_);
}

LevelRestartScene::LevelRestartScene() {
  // The key is not handled here: nothing happens.
  onBackButtonPressed = [] {};
}

void LevelRestartScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  // The way back starts 100 ms after this scene is fully shown. The name is checked again then,
  // because the player may have been taken elsewhere in the meantime.
  globals().rt->timers().after(100, [](const engine::TimerEvent&) {
    auto* c = globals().composer;
    if (!c || c->current_name() != "minigame_level_restart") return;
    // The scene before this one is the game being restarted. If there is none, this scene stays up
    // and only a log line tells of it.
    const std::string back = c->previous_name();
    if (back.empty()) {
      LOG.always("minigame_level_restart: no scene to go back to");
      return;
    }
    engine::scene::GotoOptions o;
    o.effect = globals().effect_next;
    o.time = globals().effect_time;
    c->goto_scene(back, o);
  });
}

void LevelRestartScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::did) remove_when_left(name());
}

void register_scenes(engine::scene::SceneManager& composer) {
  // A scene already registered under this name is kept, so calling this more than once is
  // harmless.
  if (!composer.has_scene("minigame_level_restart"))
    composer.register_scene("minigame_level_restart", [] { return std::make_shared<LevelRestartScene>(); });
}

}  // namespace game::minigame_scene
