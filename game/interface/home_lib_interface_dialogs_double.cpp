// The double-coins button: one tap asks for a rewarded video; the owner hears the video's end
// and calls double_game_coins, which doubles the shown amounts and credits them once more.
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::home_lib_interface {
namespace {
const char* const UI_MG = "images/minigames/ui_minigames/";
const char* const EMITTER = "DoubleCoinsEmmiter";
const char* const PARTICLES = "DoubleParticles";

NodePtr picture(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", std::string(UI_MG) + file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

engine::display::Color grey(int v) { return {float(v / 255.0), float(v / 255.0), float(v / 255.0), 1}; }

// Shows twice the paid amount and bounces the text.
void show_doubled(const TextPtr& t, double paid) {
  t->text = utils::number_text(paid * 2);
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {1.25, 1};
  p.times = {100, 50};
  ui_effects::bounce(t, p);
}
}  // namespace

DoubleCoinsButton::DoubleCoinsButton(DoubleCoinsParams p) : options(std::move(p)) {
  name = "double_coins_button";
  if (options.video.empty()) options.video = constants::text("rv_name_double_coins_minigame", "double_coins_minigame");
  x = options.x;
  y = options.y;
  // The sticker stands on the top edge behind the base.
  sticker = picture("double_coins_ad_selko.png", 27, 14, this, 30, -21 - 4);
  sticker->name = "double_coins_sticker";
  base = picture("double_coins_button_base.png", 135, 42, this);
  base->name = "double_coins_base";
  label_image = picture("double_coins_tx2.png", 135, 42, this);
  label_image->name = "double_coins_label";
  video_icon = picture("video.png", 30, 23, this, 36, 0);
  video_icon->name = "double_coins_video";
  std::string key = "intf_double_reward";
  if (dialog_text(key).text == key) key = "intf_double_coins";
  const DialogText dt = dialog_text(key);
  const double size = dt.size.value_or(dialog_style().size_small);
  shadow = new_plain_text(dt.text, size, dialog_style().color_bonus, this);
  shadow->name = "double_coins_text_shadow";
  shadow->alpha = 0.5;
  label = new_plain_text(dt.text, size, dialog_style().color_dark, this);
  label->name = "double_coins_text";
  // The words stand in the yellow half, right of the coins: on two lines down to size 8, on
  // three below that, and never smaller than a size that still reads.
  constexpr double left = -41, right = 7, least_size = 7;
  for (auto& t : {shadow, label}) {
    t->wrap_width = right - left;
    t->align = engine::display::TextAlign::center;
    t->x = (left + right) / 2;
    const auto lines = [&t] { return t->height() / (1.45 * t->font_size); };
    while (((lines() > 2 && t->font_size > 8) || t->width() > right - left) && t->font_size > least_size) t->font_size -= 0.5;
    fit_width(t, right - left);
  }
  label->y = -1;
  add_touch_listener([this](const engine::TouchEvent& e) { return touch(e); });
}

void DoubleCoinsButton::destroy() {
  init_double_particles(false);
  LibObject::destroy();
}

void DoubleCoinsButton::set_grayscale() {
  for (const NodePtr& n : {base, label_image, video_icon, sticker}) set_greyscale(n, true);
  label->color = grey(46);
  shadow->color = grey(188);
}

bool DoubleCoinsButton::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled || used) return false;
  if (e.phase == TouchPhase::began) {
    if (taps_held(*this)) return true;  // a tap meant for what was there before it
    set_focus(e.id);
    focused_ = true;
    return true;
  }
  if (!focused_) return false;
  if (e.phase != TouchPhase::ended && e.phase != TouchPhase::cancelled) return true;
  focused_ = false;
  release_focus(e.id);
  // A touch taken away (the window lost its focus) starts nothing; one release, wherever
  // the finger is, uses the button for good.
  if (e.phase == TouchPhase::cancelled) return true;
  used = true;
  bounce_button(shared_from_this(), guard([this] {
    set_grayscale();
    if (auto ads = game::globals().lib_ads) ads->show_video(options.video);
  }));
  return true;
}

void DoubleCoinsButton::double_game_coins(bool success) {
  if (!success || doubled_) return;
  if (!options.coins_text && !options.diamonds_text) return;
  const double coins = options.coins_text ? paid_amount(options.coins_text, "last_coins") : 0;
  const double diamonds = options.diamonds_text ? paid_amount(options.diamonds_text, "last_diamonds") : 0;
  // The doubled coins and diamonds are stored together at once; a write that fails pays
  // nothing (the player is told that the game cannot be saved).
  {
    lib_stats::Change change;
    if (options.coins_text) lib_stats::inc_stats_data("coins", coins, true);
    if (options.diamonds_text) lib_stats::inc_stats_data("diamonds", diamonds, true);
    if (!change.commit()) return;
  }
  doubled_ = true;
  if (options.coins_text) {
    show_doubled(options.coins_text, coins);
    auto& g = game::globals();
    if (g.gamenetworks) {
      g.gamenetworks->increment_achievement("achievement_millionaire", coins);
      g.gamenetworks->submit_event("event_earn_coins", coins);
    }
  }
  if (options.diamonds_text) show_doubled(options.diamonds_text, diamonds);
  init_double_particles(true);
  auto& kit = lib_particles::particles();
  kit.set_position(EMITTER, options.emitter_x, options.emitter_y);
  if (auto g = options.group.lock()) kit.set_group(EMITTER, g);
  kit.start(EMITTER, true);
  set_grayscale();
  if (options.ui_fix_callback) options.ui_fix_callback();
}

void DoubleCoinsButton::init_double_particles(bool on) {
  if (!game::globals().rt) return;
  auto& kit = lib_particles::particles();
  if (!on) {
    if (kit.has_emitter(EMITTER)) kit.delete_emitter(EMITTER);
    if (kit.has_type(PARTICLES)) kit.delete_type(PARTICLES);
    return;
  }
  if (!kit.has_emitter(EMITTER)) {
    double cx = 240, bottom = 320;
    if (auto* rt = game::globals().rt) {
      cx = rt->screen().content_width() / 2;
      bottom = rt->screen().content_height();
    }
    kit.create_emitter(EMITTER, cx, bottom + 30, 0, false, false);
  }
  if (!kit.has_type(PARTICLES)) {
    kit.create_type(PARTICLES, coin_burst_settings(30));
    kit.attach(EMITTER, PARTICLES, 25, 400, 50);
  }
}

std::shared_ptr<DoubleCoinsButton> new_double_coins_button(DoubleCoinsParams params) {
  auto group = params.group.lock();
  const Spender kind = params.spender;
  auto b = std::make_shared<DoubleCoinsButton>(std::move(params));
  mark_spending(*b, kind);
  if (group) group->insert(b);
  return b;
}

}  // namespace game::home_lib_interface
