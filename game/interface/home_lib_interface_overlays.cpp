// The two overlays the HUD opens over a room: the baking picture and the wheel of fortune.
// Both are left through their "button_close", which the HUD's router closes.
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/interface/scene_achievements.hpp"
#include "game/interface/scene_settings.hpp"
#include "game/interface/shop_food.hpp"
#include "game/interface/shop_inapps.hpp"
#include "game/interface/shop_potions.hpp"
#include "game/interface/shop_wardrobe.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

NodePtr picture(const std::string& file, double w, double h, engine::display::Group& parent, double x, double y) {
  return new_image({{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, &parent);
}

// A dim over the whole view that swallows touches, covering it at any shape of the window.
void add_dim(engine::display::Group& view) {
  auto dim = std::make_shared<engine::display::Rect>(0, 0);
  dim->name = "dim";
  dim->fill = {0, 0, 0, 0.5f};
  dim->add_touch_listener([](const engine::TouchEvent&) { return true; });
  view.insert(dim);
  window_edges::cover_view(dim);
}

// The close button, by the top-left corner of what the player sees: the HUD's router closes the overlay;
// without a HUD it closes itself.
void add_close(engine::display::Group& view, std::function<void()> close_self) {
  const auto v = lib_overlay::visible_area();
  auto b = picture("images/interface/ui_button_home.png", 35, 35, view, v.left + 35, v.top + 25);
  b->name = "button_close";
  b->add_touch_listener([close_self](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::ended) return true;
    if (auto& hud = main_interface()) hud->button_handler({{"name", "button_close"}});
    else close_self();
    return true;
  });
  window_edges::keep(b, window_edges::Objects({b}));
}

class BakingScene : public GameScene {
 public:
  void create(const engine::scene::SceneEvent&) override {
    auto& v = *view();
    add_dim(v);
    auto oven = picture("images/interface/baking_oven.png", 200, 160, v, lib_dimensions::center_x(), lib_dimensions::center_y());
    oven->name = "oven";
    window_edges::keep_at_middle(oven, {oven});
    add_close(v, [] { show_cooking_scene(false); });
    onBackButtonPressed = [] { show_cooking_scene(false); };
  }
};

class WheelScene : public GameScene {
 public:
  bool free_spin = false;
  bool spinning = false;
  NodePtr wheel;
  void create(const engine::scene::SceneEvent& e) override {
    free_spin = utils::is_true(e.params, "free_spin");
    auto& v = *view();
    const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
    add_dim(v);
    wheel = picture("images/interface/wheel_of_fortune.png", 200, 200, v, cx, cy - 10);
    wheel->name = "wheel";
    picture("images/interface/wheel_pointer.png", 24, 30, v, cx, cy - 115)->name = "wheel_pointer";
    auto spin = new_price([this](const TapEvent&) { this->spin(); }, {{"size", "big"}});
    spin->name = "wof_spin";
    mark_spending(*spin, Spender::wheel_spin);
    spin->set_value({{"price", free_spin ? Json(lang_text("wof_free"))
                                         : Json(constants::num("wof_spin_price", 1))},
                     {"currency", "diamonds"}},
                    std::nullopt, free_spin);
    spin->x = cx + spin->str_width / 2 + spin->end_width();
    spin->y = cy + 120;
    v.insert(spin);
    // The wheel, its pointer and the spin button stay at the view's middle.
    window_edges::keep_at_middle(wheel, {wheel, v.find("wheel_pointer"), spin});
    add_close(v, [] { show_wheel_of_fortune(false); });
    hold_taps(v);  // the spin waits the wheel's opening rest, as a box's controls do
    onBackButtonPressed = [] {
      if (auto& hud = main_interface()) hud->button_handler({{"name", "button_close"}});
      else show_wheel_of_fortune(false);
    };
  }

  // A free spin costs nothing; any other spin costs wof_spin_price diamonds. One food or
  // potion is the prize. The price, the spin's time and the prize are stored together when
  // the wheel starts, and the prize is shown when it stops.
  void spin() {
    if (spinning) return;
    const double price = constants::num("wof_spin_price", 1);
    if (!free_spin && lib_stats::stat("diamonds", true) < price) {
      LOG("wheel: not enough diamonds for a spin");
      return;
    }
    std::vector<int> ids;
    for (const auto& f : items_def_food::all())
      if (!f.disabled && f.type && !f.is_disease && !f.is_outside) ids.push_back(f.id);
    auto& rt = *game::globals().rt;
    const int prize = ids.empty() ? 0 : ids[static_cast<std::size_t>(rt.random()(0, static_cast<long long>(ids.size()) - 1))];
    {
      lib_stats::Change change;
      if (!free_spin) lib_stats::inc_stats_data("diamonds", -price, true);
      note_wheel_spin(lib_stats::now());
      if (prize) lib_stats::inc_food_qty(prize, 1, true);
      if (!change.commit()) return;
    }
    free_spin = false;
    spinning = true;
    engine::tween::Params p(1500, "outQuad");
    std::weak_ptr<engine::display::Node> alive = view();
    p.on_complete = [this, alive, prize] {
      if (alive.expired()) return;
      spinning = false;
      if (prize) give_prize(prize, {{"stored", true}});
    };
    lib_object::tweens().to(wheel, {{"rotation", wheel->rotation + 720 + rt.random()(0, 359)}}, p);
  }
};
}  // namespace

// Every scene of the interface: the baking and wheel overlays, the four shops, the achievements
// and the settings.
void register_interface_scenes(engine::scene::SceneManager& composer) {
  register_hud_hooks();
  if (!composer.has_scene("baking_scene")) composer.register_scene("baking_scene", [] { return std::make_shared<BakingScene>(); });
  if (!composer.has_scene("wheel_of_fortune"))
    composer.register_scene("wheel_of_fortune", [] { return std::make_shared<WheelScene>(); });
  register_food_shop(composer);
  register_potion_shop(composer);
  register_inapp_shop(composer);
  register_wardrobe_shop(composer);
  scene_achievements::register_scene(composer);
  scene_settings::register_scene(composer);
}

}  // namespace game::home_lib_interface
