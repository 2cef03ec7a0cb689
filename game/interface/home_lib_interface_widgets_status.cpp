// The four need gauges and the menu that holds them.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// Shows four need gauges in a row or column and moves each fill to a new value from 0 to 100.
// StatusMenu builds the gauges, keys them by need and hands values, scene changes and enabling on
// to them. A value goes through StatusButton::set_progress, which freezes the need in lib_stats
// while the fill travels and calls settle() at the critical line and at the end. A tap goes the
// other way: to the callback after a bounce, or to an eye reset when the gauge's room is already
// open. At 100 ms per unit, empty to full (28 units) takes 2800 ms.
constexpr double kTravelMs = 100;  // per unit of the fill's travel

// Turns a value into the y of the fill's top edge, with y growing downwards: 0 gives 14 (empty),
// 25 gives 7, 100 gives -14 (full).
double fill_y(double value) { return std::clamp(14 - 28 * value / 100, -14.0, 14.0); }

NodePtr image(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", "images/interface/" + file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// The need bar of the table's row (from 1); an empty row past the table.
const StatusDef& status_row(int id) {
  // Static, because the function returns a reference that has to outlive the call.
  static const StatusDef none;
  const auto& rows = defs().status_defs;
  return id >= 1 && id <= int(rows.size()) ? rows[std::size_t(id) - 1] : none;
}

bool vertical_hud() { return utils::text_field(game::globals().zerilo_settings, "ui_direction") == "vertical"; }
}  // namespace

void post_reset_eyes() {
  game::globals().rt->bus().post("update_character",
                                 {{"reset_eyes", true},
                                  {"event_id", constants::text("default_character_event_id", lib_stats::kMainCharacter)}});
}

// ---- one gauge ----

StatusButton::StatusButton(int row_id, TapCallback callback) : id(row_id), callback_(std::move(callback)) {
  const StatusDef& row = status_row(row_id);
  stat = row.need;
  const int room = row.room;
  const auto& ring = scenes_def();
  // Rooms count from 1, and a room outside the table leaves scene_name untouched.
  if (room >= 1 && room <= int(ring.size())) scene_name = ring[room - 1];
  name = "status_button_" + stat;
  shadow = image("ui_status_shadow.png", 35, 35, this, 0, 1);
  shadow->name = "shadow";
  glow = image("ui_status_glow.png", 61, 61, this);
  glow->name = "glow";
  glow->blend = engine::display::BlendMode::add;
  glow->is_visible = false;
  bg = image("ui_status_bg.png", 31, 31, this);
  fill_group = add_group("fill");
  fill_group->name = "fill";
  fill = image("ui_status_fill_orange.png", 29, 29, fill_group.get());
  // Held by its top edge, so the image hangs down from y and the group's mask cuts off what lies
  // outside the gauge.
  fill->anchor_y = 0;
  fill->y = 14;
  set_image_mask(fill_group, "images/interface/mask_ui_status");
  shine = image("ui_status_shine.png", 31, 31, this);
  shine->blend = engine::display::BlendMode::add;
  button = row.image.empty() ? image("ui_status" + std::to_string(row_id) + ".png", 31, 31, this)
                             : new_image({{"image", row.image}, {"width", 31}, {"height", 31}}, this);
  button->name = "status_button";
  button->props["enabled"] = true;
  critical_icon = image("ui_exclamation.png", 15, 15, this, 9, -10);
  critical_icon->name = "critical_icon";
  critical_icon->is_visible = false;
  std::weak_ptr<Node> self = weak_from_this();
  button->add_touch_listener([this](const engine::TouchEvent& e) {
    if (!button->props.value("enabled", true)) return false;
    if (e.phase == engine::TouchPhase::began) {
      button->set_focus(e.id);
      return true;
    }
    if (e.phase == engine::TouchPhase::moved) return true;
    button->release_focus(e.id);
    if (e.phase != engine::TouchPhase::ended || !is_within_bounds(button, touch_json(e))) return true;
    if (fields().current_scene == scene_name) {
      post_reset_eyes();
      return true;
    }
    // Switched off before the bounce starts, so a second tap cannot queue the callback twice;
    // enable(true) switches it on again.
    button->props["enabled"] = false;
    TapEvent tap{e, button, {{"name", "status_button"}, {"scene_name", scene_name}, {"no_bounce", true}}};
    bounce_button(shared_from_this(), guard([this, tap] {
                    if (callback_) callback_(tap);
                  }));
    return true;
  });
  // Draws the empty gauge without a run, which also sets its critical mark and posts a first
  // check.
  set_progress(0, true);
}

void StatusButton::destroy() {
  if (holding_) hold(false);  // a need never stays frozen by a gauge that is gone
  LibObject::destroy();
}

// holding_ remembers the freeze, so that destroy() releases only a need this gauge itself holds.
void StatusButton::hold(bool on) {
  holding_ = on;
  lib_stats::disable_timed_stat(stat, on);
}

// Judges value, which set_progress has already moved to the target, not the place the fill has
// reached. That is why the mark can appear while the fill is still crossing the line. The limit
// itself counts as critical.
void StatusButton::settle(bool release) {
  critical_icon->is_visible = value <= constants::num("status_critical_limit", 25);
  if (release) hold(false);
  game::globals().rt->bus().post("check_critical_status");
}

// A missing value counts as 0. Repeating the current value returns early and leaves a run towards
// it going. The result is the new value, returned before the fill gets there.
double StatusButton::set_progress(std::optional<double> v, bool no_trans) {
  const double nv = std::clamp(v.value_or(0), 0.0, 100.0);
  if (nv == value && shown_) return value;
  shown_ = true;
  cancel_transition("progress");
  const double target = fill_y(nv);
  value = nv;
  if (no_trans) {
    fill->y = target;
    settle(true);
    return value;
  }
  hold(true);
  // Taken from the fill rather than the old value: a run cut short leaves it in between, and the
  // time must match the distance left.
  const double from = fill->y;
  const double line = fill_y(constants::num("status_critical_limit", 25));
  auto& tw = lib_object::tweens();
  auto leg = [this, &tw](double to, double ms, std::function<void()> then) {
    engine::tween::Params p(ms);
    p.on_complete = guard(std::move(then));
    transitions.set("progress", tw.to(fill, {{"y", to}}, p));
  };
  // True only when start and target lie strictly on opposite sides of the line. From 80 to 10 the
  // fill goes from -8.4 to 11.2 past the line at 7: 1540 ms, a check, then 420 ms. A start or end
  // on the line itself makes one leg.
  if ((from - line) * (target - line) < 0) {
    // leg is captured by copy, since set_progress has returned by the time this runs.
    leg(line, std::abs(line - from) * kTravelMs, [this, leg, target] {
      settle(false);
      leg(target, std::abs(target - fill->y) * kTravelMs, [this] { settle(true); });
    });
  } else {
    leg(target, std::abs(target - from) * kTravelMs, [this] { settle(true); });
  }
  return value;
}

// One round lasts 2160 ms: a second down to 0.9, a second back to 0.97 and a pause of 160 ms,
// after which it calls itself.
void StatusButton::pulse() {
  auto& tw = lib_object::tweens();
  engine::tween::Params down(1000, "outQuad");
  down.on_complete = guard([this] {
    auto& tw2 = lib_object::tweens();
    engine::tween::Params up(1000, "inQuad");
    up.on_complete = guard([this] {
      timers.set("pulse", lib_object::timers().after(160, guard([this](const engine::TimerEvent&) { pulse(); })));
    });
    transitions.set("pulse", tw2.to(glow, {{"xScale", 0.97}, {"yScale", 0.97}}, up));
  });
  transitions.set("pulse", tw.to(glow, {{"xScale", 0.9}, {"yScale", 0.9}}, down));
}

void StatusButton::activate(const std::string& scene) {
  const bool here = scene == scene_name;
  glow->is_visible = here;
  shadow->is_visible = !here;
  // The loop may be in a tween or in the pause between rounds, so both are cancelled; otherwise an
  // old loop would run beside the new one.
  cancel_transition("pulse");
  cancel_timer("pulse");
  glow->x_scale = glow->y_scale = 0.97;
  if (here) pulse();
}

void StatusButton::enable(bool on) {
  is_enabled = on;
  button->props["enabled"] = on;
}

std::shared_ptr<StatusButton> new_status_button(int id, TapCallback callback) {
  return std::make_shared<StatusButton>(id, std::move(callback));
}

// ---- the menu ----

StatusMenu::StatusMenu(TapCallback callback) {
  name = "status";
  const bool vertical = vertical_hud();
  for (int i = 1; i <= 4; ++i) {
    auto b = new_status_button(i, callback);
    // Gauges stand 33 apart: y is 32.5, 65.5, 98.5 and 131.5 in a column, x is 22, 55, 88 and 121
    // in a row.
    if (vertical) b->y = 32.5 + 33 * (i - 1);
    else b->x = 22 + 33 * (i - 1);
    insert(b);
    items[b->name] = b;
  }
}

std::shared_ptr<StatusButton> StatusMenu::button(const std::string& need) const {
  auto it = items.find("status_button_" + need);
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<StatusButton>(it->second);
}

// Gives back the clamped value, or nothing when the request is malformed or no gauge shows that
// need.
std::optional<double> StatusMenu::set(const Json& p) {
  if (!p.is_object() || !p.contains("what") || !p["what"].is_string() || !p.contains("value") || !p["value"].is_number())
    return std::nullopt;
  auto b = button(p["what"].get<std::string>());
  if (!b) return std::nullopt;
  return b->set_progress(p["value"].get<double>(), utils::is_true(p, "no_trans"));
}

// Reports the value last set, even while the fill is still on its way to it.
std::optional<double> StatusMenu::get(const std::string& need) const {
  auto b = button(need);
  if (!b) return std::nullopt;
  return b->value;
}

void StatusMenu::activate(const std::string& scene) {
  for (auto& [key, item] : items) {
    auto b = std::dynamic_pointer_cast<StatusButton>(item);
    if (!b) continue;
    b->activate(scene);
    // The lit gauge's glow is 61 wide but the gauges stand 33 apart, so it goes behind its
    // neighbours to keep them uncovered.
    if (b->scene_name == scene) to_back(b.get());
  }
}

void StatusMenu::enable(bool on) {
  is_enabled = on;
  for (auto& [key, item] : items)
    if (auto b = std::dynamic_pointer_cast<StatusButton>(item)) b->enable(on);
}

std::shared_ptr<StatusMenu> new_status_menu(TapCallback callback) {
  auto menu = std::make_shared<StatusMenu>(std::move(callback));
  menu->activate(fields().current_scene);  // the glow's pulse needs the menu's owner
  return menu;
}

}  // namespace game::home_lib_interface
