/*
 * Builds a screen with a scrolling icon grid behind a fixed top bar, and decides where the player
 * goes on leaving it. create() lays everything out and hands the grid a touch listener; a tap
 * first bounces the touched picture, and the real action runs in the bounce's callback. Icon taps
 * and the home button share one latch, tap_in_progress, while the back key has its own in
 * is_loaded. Callbacks that may run late hold the screen weakly and do nothing once it is gone.
 * Leaving frees the screen in hide() and then posts the scene's removal.
 */
#include "game/minigames/menu/crosspromo_menu.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/lib_ads/crosspromo_menu.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/minigames/menu/choose_menu.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_crosspromo_menu {
namespace {

namespace dim = lib_dimensions;
namespace hli = home_lib_interface;
using engine::TouchEvent;
using engine::TouchPhase;
constexpr const char* kScene = "minigame_crosspromo_menu";
constexpr const char* kMenu = "minigame_choose_menu";
constexpr double kIconW = 55.25, kIconH = 76.5, kPitchX = 76, kPitchY = 88;
constexpr double kTopMargin = 90, kBottomMargin = -25, kBarY = 25, kButton = 35;

// Shrinks the node to 0.9, swells it to 1.05 and settles it at 1, the three steps adding up to
// 260. The work of a tap goes in done, so it waits for the animation.
void bounce(const lib_object::NodePtr& node, std::function<void()> done) {
  ui_effects::BounceParams p;
  p.times = {80, 100, 80};
  p.scales = {0.9, 1.05, 1};
  p.callback = std::move(done);
  ui_effects::bounce(node, p);
}

void go_back() {
  auto* c = globals().composer;
  if (!c) return;
  c->goto_scene(return_scene(), {globals().effect_next, globals().effect_time, {}});
}

lib_object::NodePtr image(engine::display::Group* parent, const std::string& file, double w, double h, double x,
                          double y) {
  return lib_object::LibObject::add_image(Json{{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent)
      .object;
}

}  // namespace

// The mini-game flag wins without a look at the saved room. Otherwise a room that is missing, not
// a string, empty or unknown to the composer falls back to "home_livingroom"; with no composer a
// saved name is taken unchecked.
std::string return_scene() {
  if (globals().crosspromo_from_minigame) return kMenu;
  const Json* room = lib_stats::get_game_data("room", true);
  std::string to = room && room->is_string() ? room->get<std::string>() : "";
  auto* c = globals().composer;
  if (to.empty() || (c && !c->has_scene(to))) to = "home_livingroom";
  return to;
}

Scene::Scene() {
  onBackButtonPressed = [this] { back_key(); };
}

void Scene::create(const engine::scene::SceneEvent&) {
  lib_stats::state().scratch.erase("minigame_return_scene");
  // Clears the latch a previous visit may have left set, since leaving by the home button never
  // resets it.
  tap_in_progress = false;
  screen = std::make_shared<lib_object::LibObject>();
  screen->name = "crosspromo_screen";
  view()->insert(screen);
  auto back = screen->add_layer("back");
  auto front = screen->add_layer("interface");

  auto bg = std::make_shared<engine::display::Rect>(dim::W(), dim::H());
  bg->name = "crosspromo_background";
  bg->fill = {12 / 255.f, 170 / 255.f, 237 / 255.f, 1};
  bg->x = dim::center_x();
  bg->y = dim::center_y();
  back->insert(bg);

  engine::widgets::ScrollViewOptions so;
  so.id = "crosspromo_scroll";
  so.width = dim::W();
  so.height = dim::H();
  so.horizontal_scroll_disabled = true;
  so.is_bounce_enabled = false;
  so.hide_background = true;
  so.top_padding = kTopMargin;
  so.bottom_padding = kBottomMargin;
  // Slightly taller than the view; the resize handler below repeats the same 10, so change both
  // together.
  so.scroll_height = dim::H() + 10;
  auto scroll = engine::widgets::ScrollView::make(engine::widgets::Context(*globals().rt, lib_object::tweens()), so);
  scroll->name = "crosspromo_scroll";
  scroll->x = dim::min_x();
  scroll->y = dim::min_y();
  back->insert(scroll);
  screen->items["scroll"] = scroll;

  crosspromo_menu::Params p;
  p.parent_group = scroll;
  p.size_x = kIconW;
  p.size_y = kIconH;
  p.offset_x = kPitchX;
  p.offset_y = kPitchY;
  // Half of five pitches left of the middle: at a width of 480 this is 240 - 190 = 50.
  p.start_x = dim::W() / 2 - 2.5 * kPitchX;
  p.start_y = 15;
  p.background = bg;
  std::weak_ptr<lib_object::LibObject> alive = screen;
  // alive is tested first because tap_in_progress is read through this. A touch on something that
  // is no icon returns before the latch is set, so it blocks nothing.
  p.listener = [this, alive](const TouchEvent& e, engine::display::Node& node) {
    if (alive.expired() || e.phase != TouchPhase::ended || tap_in_progress) return true;
    const auto* icon = crosspromo_menu::icon_of(node);
    if (!icon) return true;
    tap_in_progress = true;
    sounds::play_sound("button_sound");
    // Index and name are copied out, so the delayed callback does not need the icon to exist
    // still.
    const int index = icon->crosspromo_index;
    const std::string app = icon->app_name;
    bounce(icon->image, [this, alive, index, app] {
      if (alive.expired()) return;
      utils::logEvent("crosspromo", {{"action", "crosspromo_clicked"}, {"app", app}});
      // A store page is a hand-off out of the game: a parent answers first.
      parental_gate::Params gate;
      gate.success_callback = [index] { crosspromo_menu::openDownloadURL(index); };
      parental_gate::show_dialog(gate);
      // Released as soon as the gate has been asked for, whatever the answer, so that icons and
      // the home button respond again.
      tap_in_progress = false;
    });
    return true;
  };
  crosspromo_menu::init(p);

  auto shadow = image(front.get(), "images/minigames/minigame_choose_menu/ui_menu_shadow.png", dim::W(), 45,
                      dim::center_x(), dim::min_y() + 22.5);
  shadow->name = "crosspromo_shadow";
  shadow->alpha = 0.5;
  shadow->set_blend("multiply");

  const auto& dev = globals().device;
  const double inset = std::max(dev.inset_left, dev.inset_right);
  // The larger side inset is used only when it exceeds 10 and the view is wider than 480. An inset
  // of 44 puts the home button 59 from the left edge at width 568, but 25 at width 480.
  const double m = inset > 10 && dim::W() > 480 ? inset : 10;
  const double home_x = dim::min_x() + 15 + m, bar_y = dim::min_y() + kBarY;

  // The title pill: a cap, a middle as wide as the title less 15, and the mirrored cap.
  const Json& lang = globals().curr_lang;
  const std::string title_text =
      lang.contains("mng_menu_download") ? lang["mng_menu_download"].value("text", std::string("")) : "";
  double size = 10.5;
  if (lang.contains("mng_menu_play") && lang["mng_menu_play"].contains("size") && lang["mng_menu_play"]["size"].is_number())
    size = lang["mng_menu_play"]["size"].get<double>();
  auto title = std::make_shared<engine::display::Text>(title_text, lang.value("font_name", std::string("")), size);
  title->name = "crosspromo_title";
  title->color = {19 / 255.f, 116 / 255.f, 128 / 255.f, 1};
  // A title wider than 255 is shrunk evenly to fit: at 300 the scale is 0.85, title_w becomes 255
  // and the middle piece 240.
  if (title->width() > 255) title->x_scale = title->y_scale = 255 / title->width();
  const double title_w = title->width() * title->x_scale;
  // Kept at 1 or more, because a title narrower than 15, or an empty one, would give a negative
  // width.
  const double middle_w = std::max(1.0, title_w - 15);
  const double left = home_x + 16.5;
  auto cap_l = image(front.get(), "images/interface/ui_bar_white_end.png", 20, 35, left + 10, bar_y);
  auto middle = image(front.get(), "images/interface/ui_bar_white_middle.png", middle_w, 35, left + 20 + middle_w / 2, bar_y);
  auto cap_r = image(front.get(), "images/interface/ui_bar_white_end.png", 20, 35, left + 30 + middle_w, bar_y);
  cap_r->x_scale = -1;
  middle->name = "crosspromo_title_bar";
  title->x = left + 20 + middle_w / 2;
  title->y = bar_y;
  front->insert(title);

  auto home = image(front.get(), "images/interface/ui_button_home.png", kButton, kButton, home_x, bar_y);
  home->name = "ui_button_home";
  // Held weakly, as the listener belongs to this same node and a strong reference would keep the
  // button alive through itself.
  std::weak_ptr<engine::display::Node> wh = home;
  home->add_touch_listener([this, wh, alive](const TouchEvent& e) {
    if (alive.expired()) return true;
    if (e.phase == TouchPhase::began) {
      if (auto h = wh.lock()) h->set_focus(e.id);
      return true;
    }
    if (auto h = wh.lock()) h->release_focus(e.id);
    if (e.phase != TouchPhase::ended || tap_in_progress) return true;
    tap_in_progress = true;
    sounds::play_sound("button_sound");
    if (auto h = wh.lock()) bounce(h, [alive] {
      if (!alive.expired()) go_back();
    });
    return true;
  });

  // The top bar stays by the view's edges at any shape the window takes; the bar's shadow
  // spans the view, the background and the scrolled list take the view's box, and the grid
  // stays centred in it.
  window_edges::keep(screen, window_edges::Objects({shadow, cap_l, middle, cap_r, title, home}, {shadow}));
  std::weak_ptr<engine::display::Rect> wbg = bg;
  std::weak_ptr<engine::widgets::ScrollView> wscroll = scroll;
  // width remembers the view's width at the last call, so the grid moves by the change only: from
  // 480 to 600 it shifts 60 right. It sits behind a pointer because a lambda's copied captures are
  // read-only.
  window_edges::follow(screen, [wbg, wscroll, width = std::make_shared<double>(dim::W())] {
    if (auto b = wbg.lock()) {
      b->set_width(dim::W());
      b->set_height(dim::H());
      b->x = dim::center_x();
      b->y = dim::center_y();
    }
    auto s = wscroll.lock();
    if (!s) return;
    s->x = dim::min_x();
    s->y = dim::min_y();
    s->set_width(dim::W());
    s->set_height(dim::H());
    s->set_scroll_height(dim::H() + 10);
    for (const auto& c : s->content()->children())
      if (c->name == "crosspromo_grid") c->x += (dim::W() - *width) / 2;
    *width = dim::W();
  });

  if (auto h = hli::main_interface()) {
    h->is_visible = true;
    h->end_minigame_shop();
    h->enable(true);
    h->check_show_next_level();
  }
  sounds::bgMusic("mng_menu_bg");
}

void Scene::show(const engine::scene::SceneEvent& e) {
  // is_loaded stays false until the transition has finished, so the back key is ignored while the
  // screen is still coming in.
  if (e.phase != engine::scene::Phase::did) return;
  hli::fields().current_scene = kScene;
  is_loaded = true;
}

void Scene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    lib_particles::clean_up();
    if (screen) screen->destroy();
    screen.reset();
    sounds::startRadioMusic(true);
    is_loaded = false;
    return;
  }
  auto* composer = globals().composer;
  if (!composer || !globals().rt) return;
  const std::string me = name();
  // Removal is posted instead of done inside the scene's own event. The lambda carries the name,
  // not this, and skips the removal if the scene has become current again by then.
  globals().rt->post_to_main([composer, me] {
    if (composer->current_name() != me) composer->remove_scene(me);
  });
}

void Scene::destroy(const engine::scene::SceneEvent&) {
  crosspromo_menu::destroy();
  // Cleared here and not in hide(), since return_scene() reads the flag when the player leaves.
  globals().crosspromo_from_minigame = false;
}

void Scene::back_key() {
  if (!is_loaded) return;
  // Lowered first so that a second press does nothing while the scene is being left. It is raised
  // again when the press was used up by closing a HUD layer, as the player then stays here.
  is_loaded = false;
  if (minigame_choose_menu::close_hud_layer()) {
    is_loaded = true;
    return;
  }
  go_back();
}

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] { return std::make_shared<Scene>(); });
}

}  // namespace game::minigame_crosspromo_menu
