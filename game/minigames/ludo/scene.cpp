// Ludo on the screen: the landscape around the board with its drifting clouds, the top bar
// with the pause button, the build of the game object, and the scene that holds it (music,
// the back key by the game's mode, suspend pausing play).
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/minigames/ludo/ludo.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_ludo {

namespace {

constexpr const char* kScene = "minigame_ludo";
constexpr const char* kPrefix = "MINIGAME LUDO";
constexpr const char* kImages = "images/minigames/minigame_ludo/";
constexpr const char* kUi = "images/minigames/ui_minigames/";
constexpr double kPi = 3.14159265358979323846;

[[maybe_unused]] constexpr minigame_scene::Kit mini{kPrefix, kImages};

struct CloudPicture {
  const char* file;
  double w, h;
};
constexpr CloudPicture kClouds[] = {
    {"cloud1.png", 129, 70}, {"cloud2.png", 60, 35}, {"cloud3.png", 64, 31}, {"cloud4.png", 61, 39}, {"cloud5.png", 46, 34}};

// Makes one picture and files it twice: in the named layer for drawing and in `items` under its
// key for later lookup. The layer must already have been added, which is why create() adds the
// layers before it builds the landscape.
std::shared_ptr<engine::display::Image> put(lib_object::LibObject& owner, const std::string& key, const std::string& file,
                                            double w, double h, double x, double y, const std::string& layer) {
  auto img = std::make_shared<engine::display::Image>(std::string(kImages) + file, w, h);
  img->name = key;
  img->x = x;
  img->y = y;
  owner.layers[layer]->insert(img);
  owner.items[key] = img;
  return img;
}

}  // namespace

// Builds the parts in the order they depend on each other: layers, landscape, wheel, cloud group,
// clouds, top bar. The stored settings are read into `rules` before open_setup() runs.
void MinigameLudo::create() {
  for (const char* l : {"back", "figures_layer", "front", "interface"}) add_layer(l);
  // The board and its landscape are laid about the content's middle in their layers (the
  // figures' places are the content's), and the layers stand at the view's middle: beside a band
  // the view grows on one side only. They, and the wheel, move with the middle after each change
  // of the window's shape, a figure on its way with them.
  for (const char* l : {"back", "figures_layer"}) {
    layers[l]->x = lib_dimensions::center_x() - lib_dimensions::content_center_x();
    layers[l]->y = lib_dimensions::center_y() - lib_dimensions::content_center_y();
  }
  build_landscape();
  const auto b = minigame_scene::screen_bounds();
  dice = std::make_shared<Dice>(*this);
  dice->x = b.cx;
  dice->y = b.cy + 5;
  dice->build();
  layers["front"]->insert(dice);
  items["dice"] = dice;
  window_edges::keep_at_middle(shared_from_this(), {layers["back"], layers["figures_layer"], dice});
  auto clouds = std::make_shared<engine::display::Group>();
  clouds->name = "clouds_layer";
  layers["front"]->insert(clouds);
  // new_cloud() inserts into this group by its key, so it has to be registered before the first
  // cloud is made.
  groups["clouds"] = clouds;
  const int count = static_cast<int>(rt().random()(4, 5));
  // The slots start out null; new_cloud() and move_clouds() both check for that. The vector keeps
  // this size until destroy(), so a slot number stays valid while clouds are replaced.
  clouds_.resize(count);
  for (int i = 1; i <= count; ++i) new_cloud(i, true);
  listen_clouds(true);
  build_top_bar();
  rules.settings = read_settings_file();
  open_setup();
  lib_stats::state().scratch.erase("return_from_minigame");
  // The back key works through the main interface. If none exists, one is created and hidden at
  // once; an existing one keeps its visibility.
  if (!home_lib_interface::main_interface()) {
    if (auto hud = home_lib_interface::new_interface(Json{{"current_scene", "home_kitchen"}})) hud->is_visible = false;
  }
}

// Can be called repeatedly: a second call returns at the first check. The frame listener is taken
// off before the clouds are cleared, and the base class tears down the display objects last.
void MinigameLudo::destroy() {
  if (destroyed()) return;
  listen_clouds(false);
  dice.reset();
  clouds_.clear();
  LibObject::destroy();
}

void MinigameLudo::build_landscape() {
  // In the layers' units (see create).
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  auto lake = put(*this, "lake", "lake.png", 239, 141, cx - 13, cy - 110, "back");
  lake->set_effect("filter.custom.flag_shader");
  lake->effect.set("amount", 0.01);
  lake->effect.set("intensity", 3);
  lake->effect.set("speed", 1.5);
  put(*this, "river_1", "river1.png", 389, 207, cx + 142, cy + 77, "back");
  // The second river picture lies exactly over the first and starts invisible, so fading it in and
  // out makes the water shimmer while the first stays put.
  auto river = put(*this, "river_2", "river2.png", 389, 207, cx + 142, cy + 77, "back");
  river->alpha = 0;
  // The shimmer: to 0.75, to 0.25, again and again, in the image's own slot.
  auto shimmer = std::make_shared<std::function<void(bool)>>();
  // The closure refers to itself and to the river weakly. A strong reference to itself would be a
  // cycle that never frees, and the locks end the chain once the river or the function is gone.
  std::weak_ptr<engine::display::Image> wr = river;
  std::weak_ptr<std::function<void(bool)>> ws = shimmer;
  *shimmer = [wr, ws](bool up) {
    auto r = wr.lock();
    auto s = ws.lock();
    if (!r || !s) return;
    engine::tween::Params p(500);
    p.on_complete = [ws, up] {
      if (auto again = ws.lock()) (*again)(!up);
    };
    lib_object::set_tween_slot(*r, "transition", lib_object::tweens().to(r, {{"alpha", up ? 0.75 : 0.25}}, p));
  };
  river->props["shimmer"] = true;
  (*shimmer)(true);
  // The member is what keeps the function alive after this method returns. Without it the lock in
  // the completion handler would fail and the shimmer would stop after its first fade.
  shimmer_ = shimmer;
  put(*this, "game_field", "bg.png", 672, 360, cx, cy, "back");
  auto left = put(*this, "forest_left", "ludo_bg_forest.png", 122, 407, cx - 332, cy, "back");
  // Both forests use the same picture; the left one is mirrored.
  left->x_scale = -1;
  put(*this, "forest_right", "ludo_bg_forest.png", 122, 407, cx + 352, cy, "back");
}

// Fills a slot, counted from 1, with a random cloud and destroys the one that was there. With
// `pre_fly` the cloud starts some way along its path, so the opening scene already has clouds
// spread out instead of waiting at the top right corner.
void MinigameLudo::new_cloud(int slot, bool pre_fly) {
  const auto b = minigame_scene::screen_bounds();
  auto& random = rt().random();
  if (auto& old = clouds_[slot - 1]) old->destroy();
  const CloudPicture& pic = kClouds[random(1, 5) - 1];
  auto cloud = lib_object::new_object();
  cloud->name = "cloud_" + std::to_string(slot);
  auto shadow = std::make_shared<engine::display::Image>(std::string(kImages) + pic.file, pic.w, pic.h);
  shadow->name = "cloud_shadow";
  shadow->tint = {0, 0, 0, 1};
  shadow->blend = engine::display::BlendMode::multiply;
  shadow->alpha = 0.2;
  // The shadow is the same picture tinted black, shifted left and down in proportion to its size:
  // for the 129 by 70 cloud by about -45 and 21. It is inserted before the body so that it lies
  // underneath.
  shadow->x = -0.35 * pic.w;
  shadow->y = 0.3 * pic.h;
  cloud->insert(shadow);
  auto body = std::make_shared<engine::display::Image>(std::string(kImages) + pic.file, pic.w, pic.h);
  body->name = "cloud_picture";
  cloud->insert(body);
  // Since y grows downwards, top minus bottom is negative and so is the angle: a view of 480 by
  // 320 gives about -33.7 degrees. Negating both velocity parts below then sends the cloud left
  // and down, from the top right towards the bottom left.
  const double angle = std::atan2(b.top - b.bottom, b.right - b.left);  // bottom-left to top-right, on screen
  double speed = 2.5 * random(50, 100) / 1000.0;
  // The speed is a distance per frame, 0.125 to 0.25. Halving it at 60 frames keeps the same pace
  // per second as at 30.
  if (rt().fps() == 60) speed /= 2;
  const double vx = -speed * std::cos(angle), vy = -speed * std::sin(angle);
  cloud->props["velocity_x"] = vx;
  cloud->props["velocity_y"] = vy;
  cloud->props["index"] = slot;
  cloud->rotation = angle * 180 / kPi - 360;
  // Two starting zones, picked evenly: wholly beyond the right edge, or around the top right
  // corner, where the cloud may start up to 225 inside the right edge.
  if (random(1, 2) == 1) {
    cloud->x = b.right + random(100, 150);
    cloud->y = b.top + random(-100, 200);
  } else {
    cloud->x = b.right + random(-225, 100);
    cloud->y = b.top + random(-100, 150);
  }
  if (pre_fly) {
    // Skips 500 to 1500 frames of flight in one step. At a speed of 0.2, 1000 frames move the
    // cloud 200 units along its diagonal.
    const double frames = random(500, 1500);
    cloud->x += vx * frames;
    cloud->y += vy * frames;
  }
  groups["clouds"]->insert(cloud);
  clouds_[slot - 1] = cloud;
  // The name depends on the slot alone, so a replacement takes over its predecessor's entry and
  // `items` does not grow.
  items[cloud->name] = cloud;
}

// Runs once per frame and adds the velocity that new_cloud() stored in the props. The bounds are
// read afresh each time, so a resized window is respected.
void MinigameLudo::move_clouds() {
  const auto b = minigame_scene::screen_bounds();
  for (std::size_t i = 0; i < clouds_.size(); ++i) {
    auto& c = clouds_[i];
    if (!c) continue;
    c->x += c->props.value("velocity_x", 0.0);
    c->y += c->props.value("velocity_y", 0.0);
    // Clouds drift left and down, so testing the left and bottom edges is enough. The margin of
    // 100 lets the picture leave the view before its slot is refilled, this time without the head
    // start.
    if (c->x <= b.left - 100 || c->y > b.bottom + 100) new_cloud(static_cast<int>(i) + 1, false);
  }
}

// Switches the per-frame cloud movement on or off through `cloud_listener_`. A destroyed object
// cannot switch it on again.
void MinigameLudo::listen_clouds(bool on) {
  minigame_scene::listen_frame(*this, cloud_listener_, on && !destroyed(), [this](const engine::FrameInfo&) { move_clouds(); });
}

void MinigameLudo::build_top_bar() {
  const auto b = minigame_scene::screen_bounds();
  auto bar = std::make_shared<engine::display::Image>(std::string(kUi) + "ui_mg_black.png", b.W, 25);
  bar->name = "top_bar";
  bar->x = b.cx;
  bar->y = b.top + 22;
  bar->alpha = 0.35;
  bar->blend = engine::display::BlendMode::multiply;
  layers["interface"]->insert(bar);
  items["top_bar"] = bar;
  const double inset = utils::get_safe_offset();
  // A safe inset replaces the configured offset instead of adding to it. With an inset of 30 the
  // button's centre lies 55 from the right edge; with none and the default of -10 it lies 35 from
  // it.
  const double offset = inset > 0 ? -inset : constants::num("minigame_ui_right_offset", -10);
  auto pause_button = std::make_shared<engine::display::Image>(std::string(kUi) + "ui_mg_pause.png", 45, 45);
  pause_button->name = "button_pause";
  pause_button->x = b.right - 25 + offset;
  pause_button->y = b.top + 23;
  layers["interface"]->insert(pause_button);
  items["button_pause"] = pause_button;
  // The bar spans the view's top and the button stays in its corner at any shape of the window.
  window_edges::keep(shared_from_this(), window_edges::Objects({bar, pause_button}, {bar}));
  // Remembers that the touch began on this button, so an ending touch that started elsewhere does
  // nothing. It is shared because the listener outlives this method.
  auto held = std::make_shared<bool>(false);
  // The button owns its listener, so a strong pointer in there would keep the button alive for
  // good.
  std::weak_ptr<engine::display::Image> wb = pause_button;
  auto pressed = guard([this, wb](const engine::TouchEvent&) { button_handler("button_pause", false, wb.lock()); });
  pause_button->add_touch_listener([wb, held, pressed](const engine::TouchEvent& e) {
    auto button = wb.lock();
    if (!button) return true;
    if (e.phase == engine::TouchPhase::began) {
      // Focus routes the rest of this touch to the button even when the finger slides off it, so
      // `held` is cleared and the focus released.
      button->set_focus(e.id);
      *held = true;
    } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && *held) {
      *held = false;
      button->release_focus(e.id);
      pressed(e);
    }
    return true;
  });
}

// ---- the scene ----

namespace {

// Holds one game object and guards the back key with `is_loaded_`, which is true from the end of
// the show transition until the scene hides or a back press leaves the game.
class LudoScene : public GameScene {
 public:
  void create(const engine::scene::SceneEvent&) override {
    lib_particles::clean_up();
    build();
    onBackButtonPressed = [this] { back_key(); };
    onApplicationEvent = [this](const std::string& event) {
      // Pauses a running game only; in the other modes a suspend changes nothing here.
      if (event == "suspend" && game_ && game_->game_mode == "game") game_->button_handler("button_pause", true);
    };
  }
  void show(const engine::scene::SceneEvent& e) override {
    if (e.phase == engine::scene::Phase::did) is_loaded_ = true;
  }
  // The game is torn down before the transition. After it the teardown is repeated harmlessly, and
  // the scene asks to be removed.
  void hide(const engine::scene::SceneEvent& e) override {
    if (e.phase == engine::scene::Phase::will) {
      lib_particles::clean_up();
      tear_down();
      is_loaded_ = false;
      return;
    }
    tear_down();
    const std::string me = name();
    auto* composer = globals().composer;
    if (composer)
      rt().post_to_main([composer, me] {
        if (composer->current_name() != me) composer->remove_scene(me);
      });
  }
  void destroy(const engine::scene::SceneEvent&) override { tear_down(); }

  const MinigameLudoPtr& game() const { return game_; }
  bool is_loaded() const { return is_loaded_; }

 private:
  void build() {
    tear_down();
    game_ = new_minigame_ludo();
    view()->insert(game_);
    sounds::bgMusic("sol_bg_music", 1000);
  }
  // Safe to repeat, as the pointer is cleared after the destroy; build(), hide() and destroy() all
  // rely on that.
  void tear_down() {
    if (game_) game_->destroy();
    game_.reset();
  }
  // Handles the topmost thing first: an overlay, then a dialog popup, then the game by its mode.
  // `is_loaded_` is dropped on entry so that a second press during the handling is ignored, and
  // each branch that stays in the scene sets it again.
  void back_key() {
    if (!game_ || game_->back_button_disabled || !is_loaded_) return;
    is_loaded_ = false;
    auto* composer = globals().composer;
    auto hud = home_lib_interface::main_interface();
    if (composer && !composer->overlay_name().empty()) {
      composer->hide_overlay();
      if (hud) {
        hud->minigame_mode = true;
        hud->_button_handler(Json{{"name", "button_close"}});
      }
      is_loaded_ = true;
      return;
    }
    if (hud && hud->popup("popup_dialog")) {
      home_lib_interface::onBackButtonPressed();
      is_loaded_ = true;
      return;
    }
    if (game_->game_mode == "game") {
      game_->button_handler("button_pause", true);
      is_loaded_ = true;
    } else if (game_->game_mode == "pause") {
      game_->button_handler("button_resume", true);
      is_loaded_ = true;
    } else {
      // Here `is_loaded_` stays false on purpose of the flow: the press heads home, and further
      // back presses are ignored until the scene is shown again.
      game_->button_handler("button_home", true);
    }
  }
  MinigameLudoPtr game_;
  bool is_loaded_ = false;
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] { return std::make_shared<LudoScene>(); });
}

}  // namespace game::minigame_ludo
