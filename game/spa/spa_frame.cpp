/*
 * Carries an activity scene from entry to exit: create empties the slot, lets the subclass
 * construct its scene object and hides the HUD, show "did" opens the back key, and hide drops the
 * object and posts the scene's removal. The home button and the back key meet in home_release,
 * which bounces the button, asks the exit question and, on yes, runs confirm_extras and goes to
 * the reception. Delayed callbacks hold the scene object weakly and stop once it is gone. Sizes
 * and delays come from the frame's JSON table, with fallbacks in the code.
 */
#include "game/spa/spa_frame.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/constants.hpp"

namespace game::spa {


// Searching backwards from position 0 can match at the very start only, so "my_spa_x" is not a spa
// scene.
bool is_spa_scene(const std::string& name) { return name.rfind(kPrefix, 0) == 0; }

std::string previous_scene(const std::string& me) {
  auto* c = globals().composer;
  if (!c) return "";
  return c->current_name() != me ? c->current_name() : c->previous_name();
}

bool go_to(const std::string& scene) {
  auto* c = globals().composer;
  return c && c->goto_scene(scene);
}

bool radio_scene(const std::string& name) {
  for (const Json& s : frame_data().value("radio_scenes", Json::array()))
    if (s.is_string() && s.get<std::string>() == name) return true;
  return false;
}

bool reception_starts_music(const std::string& previous) {
  return !is_spa_scene(previous) || previous == "spa_mandala";
}

const Json& frame_data() { return data_table("data/spa/frame.json", "SPA"); }

double frame_number(const char* section, const char* key, double fallback) {
  const Json& s = frame_data().value(section, Json::object());
  return utils::number_field(s, key, fallback);
}

// The loop does not stop at a match, so of two rows with the same name the later one wins.
SceneRow scene_row(const std::string& name) {
  SceneRow r;
  r.name = name;
  for (const Json& row : frame_data().value("scenes", Json::array())) {
    if (utils::text_field(row, "name") != name) continue;
    r.breadcrumb = utils::text_field(row, "breadcrumb");
    r.visited = utils::text_field(row, "spa_visited");
    r.ambient = utils::text_field(row, "ambient");
    r.debug_tag = utils::text_field(row, "debug_tag");
  }
  return r;
}

double home_button_x() {
  const double safe = utils::get_safe_offset();
  // With a safe offset of 44 on a view 600 wide the button stands 15 + 44 = 59 from the left edge;
  // with an offset of 8, or a view of 480 or less, it stands 15 + 10 = 25 from it.
  const double inset = safe > 10 && lib_dimensions::W() > 480 ? safe : 10;
  return lib_dimensions::min_x() + frame_number("home_button", "x", 15) + inset;
}

double home_button_y() { return lib_dimensions::min_y() + frame_number("home_button", "y", 25); }

// ---- the activity scene ----

SpaScene::SpaScene(std::string scene_name) : scene_id(std::move(scene_name)), row_(scene_row(scene_id)) {
  onBackButtonPressed = [this] { back_pressed(); };
}

SpaScene::~SpaScene() {
  // The timer's callback captures this, so it must not fire after the scene is gone.
  if (finished_timer_) lib_object::timers().cancel(finished_timer_);
}

void SpaScene::print(const std::string& text) const {
  if (!row_.debug_tag.empty()) utils::print_debug(row_.debug_tag, {text});
}

// Emptying home matters as much as dropping the object: the bounce, dialog and timer callbacks
// test home before they act.
void SpaScene::reset_slot() {
  if (scene_object) scene_object->destroy();
  scene_object.reset();
  home.reset();
}

void SpaScene::create(const engine::scene::SceneEvent&) {
  if (!row_.breadcrumb.empty()) utils::log_error_data({row_.breadcrumb});
  if (!row_.visited.empty()) utils::logEvent("spa_visited", Json{{"spa_room", row_.visited}});
  // The slot is emptied before construct runs, because construct may fill scene_object itself, as
  // the mandala scene does for its home button.
  reset_slot();
  scene_object = construct();
  if (scene_object) view()->insert(scene_object);
  if (auto& hud = home_lib_interface::main_interface()) hud->is_visible = false;
}

void SpaScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  is_loaded = true;
  if (auto& hud = home_lib_interface::main_interface()) hud->enable(true);
  utils::logScreen(scene_id);
}

void SpaScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    is_loaded = false;
    return;
  }
  reset_slot();
  auto* composer = globals().composer;
  const std::string me = scene_id;
  // Removed once the change is over, never from inside its own hide.
  rt().post_to_main([composer, me] {
    if (composer && composer->current_name() != me) composer->remove_scene(me);
  });
}

void SpaScene::destroy(const engine::scene::SceneEvent&) { reset_slot(); }

void SpaScene::add_home_button(double x, double y, const engine::display::GroupPtr& layer) {
  if (!layer) return;
  engine::widgets::ButtonOptions o;
  o.id = "home_button";
  o.width = frame_number("home_button", "width", 35);
  o.height = frame_number("home_button", "height", 35);
  o.default_look = std::make_shared<engine::display::Image>("images/interface/ui_button_home.png", o.width, o.height);
  o.on_release = [this](const engine::widgets::ButtonEvent&) { home_release(); };
  auto b = engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
  b->name = "home_button";
  b->x = x;
  b->y = y;
  layer->insert(b);
  // Needs scene_object to be set already; otherwise the button is missing from its items and the
  // edge rule below is tied to the button alone.
  if (scene_object) scene_object->items["home_button"] = b;
  home = HomeButton{b, false};
  window_edges::keep(scene_object ? std::static_pointer_cast<engine::display::Node>(scene_object) : b, window_edges::Objects({b}));
}

void SpaScene::home_release() {
  if (!home || home->is_pressed) return;
  // Set before the bounce, so a second tap or a back key during the animation or the question does
  // nothing. It is cleared when the question is declined or there is no HUD to ask it.
  home->is_pressed = true;
  rooms::play("button_sound");
  ui_effects::BounceParams p;
  p.name = "bounce";
  const Json& b = frame_data().value("home_bounce", Json::object());
  p.scales = b.value("scales", std::vector<double>{0.9, 1.05, 1});
  p.times = b.value("times", std::vector<double>{80, 100, 80});
  std::weak_ptr<engine::display::Node> owner = scene_object;
  p.callback = [this, owner] {
    if (!owner.lock() || !home) return;
    auto& hud = home_lib_interface::main_interface();
    if (!hud) {
      home->is_pressed = false;
      return;
    }
    hud->show_want_to_exit_dialog(true, [this, owner](bool yes) {
      if (!owner.lock() || !home) return;
      if (!yes) {
        home->is_pressed = false;
        return;
      }
      confirm_extras();
      go_to(kReception);
    });
  };
  ui_effects::bounce(home->button, p);
}

// The interface gets the key first, then the home button with its exit question; a scene without a
// home button leaves at once.
void SpaScene::back_pressed() {
  if (!is_loaded) return;
  if (home_lib_interface::onBackButtonPressed(true)) {
    print("Interface handled back button");
    home_lib_interface::enable_interface(true);
    return;
  }
  if (home) {
    home_release();
    return;
  }
  // Further presses of the key are ignored while the scene change is under way.
  is_loaded = false;
  go_to(kReception);
}

void SpaScene::finished_path(const std::string& breadcrumb, const std::string& icon) {
  // A second call replaces the pending one, so the finish is reported once.
  if (finished_timer_) lib_object::timers().cancel(finished_timer_);
  std::weak_ptr<engine::display::Node> owner = scene_object;
  auto fire = [this, owner, breadcrumb, icon](const engine::TimerEvent&) {
    // The timer has fired, so its id is forgotten; otherwise the destructor or the next call would
    // cancel a timer that is over.
    finished_timer_ = 0;
    if (!owner.lock() || !home || home->is_pressed) return;
    utils::log_error_data({breadcrumb});
    utils::logEvent("spa_minigame_finished", Json{{"scene_name", scene_id}});
    engine::scene::GotoOptions fade;
    fade.effect = constants::text("hospital_effect_next", "fade");
    fade.time = constants::num("hospital_effect_time", 250);
    auto& hud = home_lib_interface::main_interface();
    if (!hud) {
      if (globals().composer) globals().composer->goto_scene(kReception, fade);
      return;
    }
    const double size = frame_number("finished", "icon_size", 75);
    hud->show_game_finished_dialog(
        true,
        [fade] {
          if (globals().composer) globals().composer->goto_scene(kReception, fade);
        },
        false, Json{{"img", icon}, {"w", size}, {"h", size}});
  };
  finished_timer_ = lib_object::timers().after(frame_number("finished", "delay_ms", 250), fire);
}

void add_named_layers(lib_object::LibObject& obj, const Json& table, const char* key) {
  if (!table.is_object()) return;
  auto it = table.find(key);
  if (it == table.end() || !it->is_array()) return;
  // Entries that are not strings are skipped, and the order of the array is the order in which the
  // layers are added.
  for (const Json& l : *it)
    if (l.is_string()) obj.add_layer(l.get<std::string>())->name = l.get<std::string>();
}

}  // namespace game::spa
