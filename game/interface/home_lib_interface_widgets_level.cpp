// The level bar (number, experience run, sparkles, badge tap) and the level reward.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/levels_def.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
constexpr double kHalf = 72;  // half the horizontal bar

NodePtr image(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", "images/interface/" + file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// The level in the store can run ahead of the number the bar shows; set_progress reads that gap as
// a level gained.
int store_level() { return std::max(1, static_cast<int>(lib_stats::stat("level", true))); }

// Remembers which runtime the reward listener was added to, so that it is added once per runtime
// and again when the runtime changes.
struct RewardState {
  std::uint64_t listener = 0;
  engine::Runtime* rt = nullptr;
};

// The horizontal bar's sparkle emitter, made again whenever something deleted it.
void ensure_progress_emitter(const std::shared_ptr<LevelBar>& bar) {
  auto& kit = engine::particles::Kit::global(*game::globals().rt);
  // Type, emitter and attachment are each tested separately, because any of them may be gone while
  // the others remain.
  if (!kit.has_type("UI_P_PROGRESS")) {
    engine::particles::Settings s;
    s.images = {"images/interface/ui_particle_blink.png"};
    s.width = s.height = 20;
    s.speed = 10;
    s.direction_spread = 360;
    s.alpha = 1;
    s.scale = 0.2;
    s.scale_spread = 0.3;
    s.grow = 0.5;
    s.scale_cap = 1;
    s.weight = 0;
    s.shape = engine::particles::Shape::disc;
    s.radius = 75;
    s.lifetime = 750;
    s.remove_outside = false;
    s.blend = engine::display::BlendMode::screen;
    kit.create_type("UI_P_PROGRESS", s);
  }
  if (!kit.has_emitter("UI_E_PROGRESS")) kit.create_emitter("UI_E_PROGRESS");
  if (!kit.has_attachment("UI_E_PROGRESS", "UI_P_PROGRESS")) kit.attach("UI_E_PROGRESS", "UI_P_PROGRESS", 30, 500, 0);
  // Repeated on every call, since an emitter that already exists may still belong to an earlier
  // bar.
  kit.set_group("UI_E_PROGRESS", bar);
  kit.set_position("UI_E_PROGRESS", 0, 0);
  if (!kit.is_running("UI_E_PROGRESS")) kit.start("UI_E_PROGRESS");
}
}  // namespace

// Levels count from 1 and rows from 0; a level below 1 is taken as 1. Past the table the last
// row's coins repeat and every tenth level adds 10 diamonds: with 50 rows, level 60 pays row 50's
// coins and 10 diamonds, level 61 the coins alone. An empty table gives an empty reward.
LevelReward get_level_reward(int level) {
  level = std::max(1, level);
  const auto& rows = levels_def::all();
  if (rows.empty()) return {};
  if (level <= static_cast<int>(rows.size())) return {rows[level - 1].coins, rows[level - 1].diamonds};
  return {rows.back().coins, level % 10 == 0 ? 10.0 : 0.0};
}

void listen_level_rewards() {
  auto& g = game::globals();
  if (!g.rt) return;
  RewardState& s = g.module<RewardState>();
  // Without this test a second call would add another listener and every level-up would be paid
  // twice.
  if (s.listener && s.rt == g.rt) return;
  s.rt = g.rt;
  s.listener = g.rt->bus().add("level_changed", [](Json& e) {
    const Json& lv = e.value("level", Json());
    // An event without a numeric level pays nothing and opens no popup.
    if (!lv.is_number()) return;
    const LevelReward r = get_level_reward(static_cast<int>(lv.get<double>()));
    // Stored with the level that earned it: the store makes the level-up one change.
    if (r.coins) lib_stats::inc_stats_data("coins", r.coins, true);
    if (r.diamonds) lib_stats::inc_stats_data("diamonds", r.diamonds, true);
    show_level_popup();
  });
}

// ---- the bar ----

LevelBar::LevelBar() {
  name = "level";
  // Read once. The layers, fill axis and listener built below depend on it, so a changed setting
  // takes effect with a new bar.
  vertical = utils::text_field(game::globals().zerilo_settings, "ui_direction") == "vertical";
  auto back = named_layer(*this, "back");
  auto bar = named_layer(*this, "progress");
  auto num = named_layer(*this, "level");
  level_bg = image("ui_level.png", 35, 35, back.get());
  level_bg->name = "level_bg";
  level_bg->add_touch_listener([this](const engine::TouchEvent& e) { return touch(e); });
  if (vertical) {
    fill_group = std::make_shared<engine::display::Group>();
    fill_group->name = "fill";
    fill_group->y = -0.9;
    back->insert(fill_group);
    fill = image("ui_status_fill_orange.png", 29, 29, fill_group.get());
    // Anchored at the top, the fill's y is the height of its surface: 13 when empty, -12 when
    // full. The mask set below cuts it to the badge.
    fill->anchor_y = 0;
    set_image_mask(fill_group, "images/interface/mask_ui_status");
    if (fill_group->mask) {
      fill_group->mask->x_scale *= 0.85;
      fill_group->mask->y_scale *= 0.85;
    }
    critical_icon = image("ui_exclamation.png", 15, 15, num.get(), 9, -10);
    critical_icon->name = "critical_icon";
    critical_icon->is_visible = false;
    critical_listener_ =
        game::globals().rt->bus().add("check_critical_status", [this, life = std::weak_ptr<int>(life_)](Json&) {
          if (life.lock()) check_critical_status();
        });
  } else {
    image("ui_status_pb_bg_shadow.png", 150, 10, bar.get());
    image("ui_status_pb_bg.png", 145, 7, bar.get());
    image("ui_status_pb_empty.png", 143, 5, bar.get());
    fill_group = std::make_shared<engine::display::Group>();
    fill_group->name = "fill";
    bar->insert(fill_group);
    fill = image("ui_status_pb_fill.png", 144, 5, fill_group.get());
    // Anchored at the right, the fill's x is its leading edge: at -72 the strip lies wholly left
    // of the bar, at 72 it covers it.
    fill->anchor_x = 1;
    set_image_mask(fill_group, "images/interface/mask_ui_status_pb");
    num->x = kHalf;
    num->y = 12;
  }
  // A dark copy one unit below and right keeps the white number readable on a pale wall, as the HUD's
  // other numbers are on their dark bars.
  auto shadow = new_text("1", 14, num.get());
  shadow->name = "level_text_shadow";
  shadow->color = {0.2f, 0.125f, 0.094f, 1};  // the art's outline brown
  shadow->alpha = 0.9;
  shadow->x = 1;
  level_text = new_text("1", 14, num.get());
  level_text->name = "level_text";
  level_text->y = -1;
  // The fill starts empty, without a tween, until set_progress gives it a value.
  place_fill(target_of(0));
  progress = 0;
}

// The early return makes a second call harmless. Particle cleanup covers both orientations, and
// the kit is asked first because a vertical bar may never have made the horizontal emitter.
void LevelBar::destroy() {
  if (destroyed()) return;
  auto& g = game::globals();
  if (critical_listener_) g.rt->bus().remove(critical_listener_);
  critical_listener_ = 0;
  lib_particles::Options o;
  o.destroy = true;
  lib_particles::level_progress_particles(o);
  auto& kit = engine::particles::Kit::global(*g.rt);
  if (kit.has_emitter("UI_E_PROGRESS")) {
    // The emitter is stopped, emptied and deleted before the type attached to it.
    kit.stop("UI_E_PROGRESS");
    kit.clear("UI_E_PROGRESS");
    kit.delete_emitter("UI_E_PROGRESS");
  }
  if (kit.has_type("UI_P_PROGRESS")) kit.delete_type("UI_P_PROGRESS");
  LibObject::destroy();
}

// Turns a percentage into a fill coordinate. Horizontally 0, 50 and 100 give -72, 0 and 72.
// Vertically 0 gives 13 and 100 gives -12, while anything below 100 is scaled by 0.97, so 99 stops
// near -11.01 and the badge does not look full early.
double LevelBar::target_of(double value) const {
  if (!vertical) return std::clamp(-kHalf + 144 * value / 100, -kHalf, kHalf);
  const double f = value / 100 * (value < 100 ? 0.97 : 1);
  return 13 - 25 * f;
}

double LevelBar::fill_position() const { return vertical ? fill->y : fill->x; }

void LevelBar::place_fill(double pos) {
  if (vertical) fill->y = pos;
  else fill->x = pos;
}

int LevelBar::set_level(std::optional<int> lv, bool /*silent*/) {
  // An absent level, or one below 1, becomes 1.
  const int v = std::max(1, lv.value_or(1));
  if (v == level && level_text->text == std::to_string(v)) return level;
  level = v;
  level_text->text = std::to_string(v);
  // The shadow has no member of its own and is found by name beside the number; both texts must
  // change together.
  if (auto shadow = std::dynamic_pointer_cast<engine::display::Text>(level_text->parent() ? level_text->parent()->find("level_text_shadow") : nullptr))
    shadow->text = level_text->text;
  return level;
}

void LevelBar::sparkles(double ms) {
  // The horizontal emitter runs on its own settings, so ms matters just for the vertical effect.
  if (!vertical) return ensure_progress_emitter(std::static_pointer_cast<LevelBar>(shared_from_this()));
  lib_particles::Options o;
  o.stop = true;
  o.x = 0;
  o.y = 0;
  o.group = std::static_pointer_cast<engine::display::Group>(shared_from_this());
  lib_particles::level_progress_particles(o);
  auto& kit = engine::particles::Kit::global(*game::globals().rt);
  // Duration is set between the preparing call and the play call, and kept within bounds: a 100 ms
  // move still sparkles for 300 ms, a very long one for at most 1000.
  kit.set_duration("E_LEVEL_PROGRESS", "P_LEVEL_PROGRESS", std::clamp(ms, 300.0, 1000.0));
  lib_particles::Options play;
  play.play = true;
  lib_particles::level_progress_particles(play);
}

void LevelBar::move_fill(double to, double ms, const std::string& easing, std::function<void()> then) {
  if (vertical) sparkles(ms);
  engine::tween::Params p(ms, easing);
  p.on_complete = guard(std::move(then));
  // Filed under "progress", the name set_progress cancels before it starts another move.
  transitions.set("progress", lib_object::tweens().to(fill, {{vertical ? "y" : "x", to}}, p));
}

// Runs when a fill move ends. A bar standing exactly at full empties at once and takes the store's
// level; anywhere else nothing happens. Exact comparison works because target_of(100) yields
// precisely 72 or -12.
void LevelBar::wrap_check() {
  const double full = vertical ? -12 : kHalf;
  if (fill_position() != full) return;
  place_fill(vertical ? 13 : -kHalf);
  set_level(store_level());
}

// An absent value counts as 100, and others are clamped to 0 to 100. progress holds the requested
// value at once, while the drawn fill may still be on its way there.
double LevelBar::set_progress(std::optional<double> v, bool no_trans) {
  const double value = std::clamp(v.value_or(100), 0.0, 100.0);
  // A repeated non-zero value leaves a running move alone and just brings the level number up to
  // date.
  if (value == progress && value != 0) {
    set_level(store_level());
    return progress;
  }
  const double target = target_of(value);
  // Cancelled before the position is read, so the next move starts from where the fill now stands.
  cancel_transition("progress");
  progress = value;
  if (no_trans) {
    place_fill(target);
    return progress;
  }
  const double pos = fill_position();
  // Progress grows to the right horizontally and upwards (smaller y) vertically.
  const double sign = vertical ? -1 : 1;
  // Milliseconds per unit: a full run takes 25 x 25 = 625 ms vertically and 144 x 5 = 720 ms
  // horizontally.
  const double per_unit = vertical ? 25 : 5;
  const double full = vertical ? -12 : kHalf, empty = vertical ? 13 : -kHalf;
  if (target != pos && !vertical) sparkles(0);
  // A target at or behind the fill together with a higher store level means a level was gained.
  // Going horizontally from 80 to 20, the fill runs from 43.2 to 72 in 144 ms, the number changes,
  // the fill jumps to -72 and runs to -43.2 in another 144 ms. Multiplying by sign lets one
  // comparison serve both axes.
  if (sign * target <= sign * pos && level < store_level()) {
    move_fill(full, std::abs(full - pos) * per_unit, "", [this, target, per_unit, empty] {
      set_level(store_level());
      place_fill(empty);
      move_fill(target, std::abs(target - empty) * per_unit, "outSine", [this] { wrap_check(); });
    });
  } else if (sign * target > sign * pos) {
    move_fill(target, std::abs(target - pos) * per_unit, "outSine", [this] { wrap_check(); });
  }
  return progress;
}

// The badge shows its warning if at least one need button shows its own. A horizontal bar has no
// such icon and returns at once.
void LevelBar::check_critical_status() {
  if (!critical_icon) return;
  bool any = false;
  if (auto& hud = main_interface()) {
    auto it = hud->items.find("status");
    if (it != hud->items.end())
      if (auto menu = std::dynamic_pointer_cast<StatusMenu>(it->second))
        for (auto& [k, item] : menu->items)
          if (auto b = std::dynamic_pointer_cast<StatusButton>(item)) any = any || b->critical_icon->is_visible;
  }
  critical_icon->is_visible = any;
}

bool LevelBar::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    // While the bounce of an earlier tap is running, a new touch is swallowed but not focused, so
    // its release does nothing.
    if (!is_touch) {
      level_bg->set_focus(e.id);
      focused_ = true;
    }
    return true;
  }
  if (e.phase == TouchPhase::moved || !focused_) return true;
  focused_ = false;
  level_bg->release_focus(e.id);
  auto& hud = main_interface();
  const bool inside = is_within_bounds(level_bg, touch_json(e));
  // The rewards open if the HUD is enabled, no popup is up and the finger is still over the badge
  // on release.
  if (hud && hud->enabled && !popup_open() && !is_touch && inside) {
    is_touch = true;
    // The interface stays disabled until the bounce ends, so no other control can be tapped in
    // between; the callback must restore both is_touch and the interface.
    enable_interface(false);
    game::globals().rt->bus().post("interface_touch", {{"step", "before_animation"}, {"button", "level"}});
    bounce_button(level_text, guard([this] {
                    show_level_rewards(level);
                    is_touch = false;
                    enable_interface(true);
                  }));
  }
  // Reached after every focused release, including one that opened nothing.
  post_reset_eyes();
  return true;
}

std::shared_ptr<LevelBar> new_level_bar() { return std::make_shared<LevelBar>(); }

}  // namespace game::home_lib_interface
