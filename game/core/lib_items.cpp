/*
 * Builds interface objects from JSON definitions or fixed image names and runs their animations
 * and touch handling. The composite ones insert their parts as child nodes and also register them
 * by key in items, where later methods find them again. Animated changes start tweens whose
 * completion handlers run the caller's callback; the tweens named show and set_val are cancelled
 * before a new one of that name starts, so a replaced movement does not report completion. Widgets
 * reach the engine through widget_context(), so globals().rt has to be set first.
 */
#include "game/core/lib_items.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/widgets/button.hpp"
#include "game/core/globals.hpp"
#include "game/core/toggle.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"

namespace game::lib_items {

using engine::display::Image;
using utils::number_field;
using utils::text_field;

namespace {
constexpr const char* k_scene = "images/scene/";
constexpr const char* k_interface = "images/interface/";

std::shared_ptr<Image> image(const std::string& folder, const std::string& file, double w, double h) {
  return std::make_shared<Image>(folder + file, w, h);
}

// One of the platform's ready-made buttons: face and pressed image, events to the callback.
std::shared_ptr<engine::widgets::Button> ready_button(const Json& def, const ItemCallback& callback) {
  engine::widgets::ButtonOptions o;
  o.width = number_field(def, "width", 0);
  o.height = number_field(def, "height", 0);
  o.default_look = std::make_shared<Image>(text_field(def, "image_off"), o.width, o.height);
  o.over_look = std::make_shared<Image>(text_field(def, "image_on"), o.width, o.height);
  o.on_event = [callback](const engine::widgets::ButtonEvent& e) {
    if (callback) callback({e.phase, e.target});
  };
  return engine::widgets::Button::make(widget_context(), std::move(o));
}

// times and scales run in parallel: the node takes times[i] ms to reach scales[i]. Scales are
// absolute, so {100, 50} with {1.2, 0.01} swells to 1.2, then shrinks to almost nothing within 150
// ms.
void bounce_steps(const NodePtr& n, std::vector<double> times, std::vector<double> scales,
                  std::function<void()> done) {
  ui_effects::BounceParams p;
  p.name = "transition";
  p.times = std::move(times);
  p.scales = std::move(scales);
  p.callback = std::move(done);
  ui_effects::bounce(n, p);
}
}  // namespace

engine::widgets::Context widget_context() {
  return engine::widgets::Context(*globals().rt, lib_object::tweens());
}

// ---- panel ----

std::shared_ptr<Panel> new_interface(const Json& defs, ItemCallback callback) {
  if (!defs.is_object()) return nullptr;
  auto panel = std::make_shared<Panel>();
  for (auto& [key, def] : defs.items()) {
    NodePtr control;
    if (utils::is_true(def, "toggle")) {
      toggle::Options o;
      o.on = text_field(def, "image_on");
      o.off = text_field(def, "image_off");
      o.onWidth = o.offWidth = number_field(def, "width", 0);
      o.onHeight = o.offHeight = number_field(def, "height", 0);
      o.state = false;
      o.callback = [callback](toggle::Toggle& t) {
        if (callback) callback({"toggle", &t});
      };
      control = toggle::make(&o);
      control->props["is_toggle"] = true;
    } else {
      control = ready_button(def, callback);
    }
    control->name = key;
    if (def.contains("id")) control->props["id"] = def["id"];
    control->x = number_field(def, "x", 0);
    control->y = number_field(def, "y", 0);
    panel->insert(control);
    panel->items[key] = control;
  }
  return panel;
}

// setState does not run the callback. A key that matches no toggle spares none: with a and b on,
// keep = "a" turns off only b, keep = "x" turns off both.
void Panel::clear_toggle(const std::string& keep) {
  for (auto& [key, item] : items) {
    if (key == keep || !utils::is_true(item->props, "is_toggle")) continue;
    if (auto* t = dynamic_cast<toggle::Toggle*>(item.get())) t->setState(false);
  }
}

// ---- test scene and touch target ----

lib_object::ObjectPtr new_scene() {
  auto scene = lib_object::new_object();
  auto bg = image(k_scene, "bg_grass2.png", 360, 570);
  auto bed = image(k_scene, "bed.png", 310, 422);
  bed->x = -5;
  bed->y = 30;
  scene->insert(bg);
  scene->insert(bed);
  scene->items["bg"] = bg;
  scene->items["bed"] = bed;
  return scene;
}

std::shared_ptr<engine::display::Rect> new_eyes_target() {
  const auto& s = globals().rt->screen();
  // Sized by the actual content area but centred on the nominal one, so a larger actual area is
  // covered evenly on both sides: 480 nominal and 540 actual reach from -30 to 510.
  auto r = std::make_shared<engine::display::Rect>(s.actual_content_width(), s.actual_content_height());
  r->x = s.content_width() / 2;
  r->y = s.content_height() / 2;
  r->is_visible = false;
  r->is_hit_testable = true;
  return r;
}

// ---- step display ----

std::shared_ptr<StepsDisplay> new_steps_display(const Json& defs, ItemCallback callback) {
  if (!defs.is_array()) {
    utils::debug_print("LIB_ITEMS", "no def");
    return nullptr;
  }
  auto d = std::make_shared<StepsDisplay>();
  d->data = defs;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    auto b = ready_button(defs[i], callback);
    b->name = text_field(defs[i], "name");
    if (defs[i].contains("id")) b->props["id"] = defs[i]["id"];
    b->is_visible = false;
    d->insert(b);
    // Keys count from 1 because current_step uses 0 for no step yet: defs[0] becomes step_1, which
    // the first next() brings in.
    d->items["step_" + std::to_string(i + 1)] = b;
  }
  d->total_steps = int(defs.size());
  return d;
}

NodePtr StepsDisplay::step(int n) {
  auto it = items.find("step_" + std::to_string(n));
  return it == items.end() ? nullptr : it->second;
}

// Shrinks step n away, then hides it and runs then, which must not be empty. A missing step, such
// as step 0 before the first next(), has nothing to animate, so then runs at once.
void StepsDisplay::pop_out(int n, std::function<void()> then) {
  auto s = step(n);
  if (!s) return then();
  bounce_steps(s, {100, 50}, {1.2, 0.01}, guard([s, then] {
                 s->is_visible = false;
                 then();
               }));
}

// Brings step n in with a 350 ms bounce that ends at scale 1. With finish set, the whole display
// is hidden instead and step n stays hidden. If there is no step n, it returns without running the
// callback.
void StepsDisplay::come_in(int n, bool finish, std::function<void()> callback) {
  if (finish) {
    is_visible = false;
    if (callback) callback();
    return;
  }
  auto s = step(n);
  if (!s) return;
  s->x_scale = s->y_scale = 0.01;
  s->is_visible = true;
  bounce_steps(s, {150, 50, 50, 50, 50}, {1.2, 0.9, 1.1, 0.95, 1}, guard([callback] {
                 if (callback) callback();
               }));
}

// Past the last step this does nothing and drops the callback. A visible display shrinks the old
// step out before the new one comes in; a hidden one, or the very first step, has nothing to
// shrink, so the old step is just switched off and the new one comes in at once.
void StepsDisplay::next(std::function<void()> callback, bool finish) {
  const int n = current_step + 1;
  if (n > total_steps) return;
  current_step = n;
  if (n > 1 && is_visible) {
    pop_out(n - 1, [this, n, finish, callback] { come_in(n, finish, callback); });
  } else {
    if (n > 1)
      if (auto prev = step(n - 1)) prev->is_visible = false;
    is_visible = true;
    come_in(n, finish, callback);
  }
}

// current_step is kept, so a later show() brings the same step back.
void StepsDisplay::hide(std::function<void()> callback) {
  pop_out(current_step, guard([this, callback] {
            is_visible = false;
            if (callback) callback();
          }));
}

void StepsDisplay::show(std::function<void()> callback) {
  is_visible = true;
  come_in(current_step, false, std::move(callback));
}

// ---- side menu ----

std::shared_ptr<SideMenu> new_side_menu(SideMenuOptions o) {
  auto m = std::make_shared<SideMenu>();
  m->options = std::move(o);
  auto main = m->add_layer("main");
  auto bg = image(k_interface, "side_menu.png", 89, 286);
  bg->anchor_x = 75.0 / 89;
  main->insert(bg);
  m->items["bg"] = bg;
  engine::widgets::ScrollViewOptions so;
  so.id = "menu";
  so.width = 60;
  so.height = 240;
  so.scroll_width = 60;
  so.scroll_height = 260;
  so.hide_background = true;
  so.horizontal_scroll_disabled = true;
  // The menu owns the list, the arrows and the entries, so their handlers hold it weakly; a shared
  // pointer here would form a cycle that keeps the menu alive.
  std::weak_ptr<Node> w = m;
  so.listener = [w](const engine::widgets::ScrollEvent& e) {
    auto self = std::static_pointer_cast<SideMenu>(w.lock());
    if (self && !self->destroyed() && self->options.scroll_callback) self->options.scroll_callback(e);
  };
  m->list = engine::widgets::ScrollView::make(widget_context(), so);
  m->list->name = "menu";
  // The view's origin is its top-left corner: place its centre at (-30, -3).
  m->list->x = -30 - so.width / 2;
  m->list->y = -3 - so.height / 2;
  main->insert(m->list);
  m->items["menu"] = m->list;
  for (auto [key, y, flip] : {std::tuple{"up", -138.0, false}, std::tuple{"down", 133.0, true}}) {
    engine::widgets::ButtonOptions bo;
    bo.width = 39;
    bo.height = 35;
    bo.default_look = image(k_interface, "side_menu_up1.png", 39, 35);
    bo.over_look = image(k_interface, "side_menu_up2.png", 39, 35);
    const double sign = flip ? -1 : 1;
    bo.on_release = [w, sign](const engine::widgets::ButtonEvent&) {
      if (auto self = std::static_pointer_cast<SideMenu>(w.lock()); self && !self->destroyed()) self->scroll_by(sign);
    };
    auto arrow = engine::widgets::Button::make(widget_context(), std::move(bo));
    arrow->x = -27;
    arrow->y = y;
    if (flip) arrow->y_scale = -1;
    main->insert(arrow);
    m->items[std::string("arrow_") + key] = arrow;
  }
  // load_items needs the list made above and a menu already held by a shared_ptr, because it calls
  // weak_from_this().
  m->load_items();
  m->show(false, nullptr, true);
  return m;
}

// Rebuilds the entries and scroll limits from options.items; call it again after changing them.
// Two entries 50 high without spacing are centred at 25 and 75, so the content is 75 + 25 = 100
// high. A list 240 high then cannot scroll and bottom_limit is 0; with six entries, 300 high, it
// is -60.
void SideMenu::load_items() {
  // Loops over a copy because remove_self() changes the list of children.
  for (auto& c : std::vector<NodePtr>(list->content()->children())) c->remove_self();
  const Json& entries = options.items;
  double y = 0, prev_h = 0;
  std::weak_ptr<Node> w = weak_from_this();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Json& menu = entries[i].value("menu", Json::object());
    const double h = number_field(menu, "height", 0);
    y = i == 0 ? h / 2 : y + prev_h + options.spacing;
    prev_h = h;
    auto entry = std::make_shared<Image>(text_field(menu, "image"), number_field(menu, "width", 0), h);
    entry->x = 30;
    entry->y = y;
    entry->props["data"] = entries[i].value("out_image", Json());
    entry->props["idx"] = "menu_item_" + std::to_string(i + 1);
    entry->props["id"] = i + 1;
    std::weak_ptr<Node> we = entry;
    entry->add_touch_listener([w, we](const engine::TouchEvent& e) {
      auto self = std::static_pointer_cast<SideMenu>(w.lock());
      auto en = we.lock();
      return self && en && !self->destroyed() ? self->touch(*en, e) : false;
    });
    list->insert(entry);
  }
  const double first_h = entries.empty() ? 0 : number_field(entries[0].value("menu", Json::object()), "height", 0);
  scroll_distance = options.scroll_distance.value_or(entries.empty() ? 60 : first_h + options.spacing);
  const double content_h = entries.empty() ? 0 : y + prev_h / 2;
  top_limit = 0;
  bottom_limit = -std::max(0.0, content_h - list->height());
  list->set_scroll_height(std::max(content_h, list->height()));
}

// bottom_limit is at most 0 and top_limit is 0, so the range is valid for clamp. With a distance
// of 50 and a bottom_limit of -60, pressing down at -50 aims at -100 and stops at -60.
void SideMenu::scroll_by(double sign) {
  double target = list->content_y() + sign * scroll_distance;
  target = std::clamp(target, bottom_limit, top_limit);
  list->scroll_to_position(std::nullopt, target, 400);
  if (options.button_callback) options.button_callback();
}

// Slides the main layer between 0 (in) and 90 (out) and leaves the menu's own x alone, so its
// owner can place it freely.
void SideMenu::show(bool on, std::function<void()> callback, bool instant) {
  auto main = layers["main"];
  const double x = on ? 0 : 90;
  cancel_transition("show");
  if (instant) {
    main->x = x;
    if (callback) callback();
    return;
  }
  engine::tween::Params p(500, "outQuad");
  p.on_complete = guard([this, callback] {
    transitions.erase("show");
    if (callback) callback();
  });
  transitions.set("show", lib_object::tweens().to(main, {{"x", x}}, p));
}

// Decides what a touch on an entry becomes: over 10 units sideways is a pull-out, over 20
// vertically is handed to the list for scrolling. The sideways test comes first, so a move of (15,
// 25) is a pull-out. Anything shorter stays with the entry until ended_callback, which a cancelled
// touch triggers too.
bool SideMenu::touch(Node& entry, const engine::TouchEvent& e) {
  if (let_go_.count(e.id)) {  // a touch the entry gave up goes on to whatever lies below
    // Forgetting the id matters because a later touch with the same id would otherwise be ignored.
    if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) let_go_.erase(e.id);
    return false;
  }
  switch (e.phase) {
    case engine::TouchPhase::began:
      entry.set_focus(e.id);
      if (options.began_callback) options.began_callback(entry);
      break;
    case engine::TouchPhase::moved:
      if (std::fabs(e.x - e.x_start) > 10) {
        entry.release_focus(e.id);
        let_go_.insert(e.id);
        if (enabled && options.pullout_callback) options.pullout_callback(e);
      } else if (std::fabs(e.y - e.y_start) > 20) {
        entry.release_focus(e.id);
        let_go_.insert(e.id);
        list->take_focus(e);
      }
      break;
    default:
      entry.release_focus(e.id);
      if (options.ended_callback) options.ended_callback(entry);
  }
  return true;
}

// ---- progress bar ----

std::shared_ptr<ProgressBar> new_progress_bar() {
  auto bar = std::make_shared<ProgressBar>();
  auto layer = bar->add_layer("fill");
  bar->fill = image(k_interface, "bar_fill.png", 180, 32);
  // Anchored at its right edge, the fill has its x at the filled end of the bar, so set() and
  // stop() can treat x as the progress.
  bar->fill->anchor_x = 1;
  layer->insert(bar->fill);
  bar->items["fill"] = bar->fill;
  auto glass = image(k_interface, "bar_glass.png", 183, 33);
  glass->anchor_x = 0;
  glass->x = -90;
  bar->insert(glass);
  bar->items["glass"] = glass;
  layer->x = -90;
  const bool hd = globals().suffix == "-hd";
  layer->set_mask(std::string(k_interface) + (hd ? "bar_mask-hd.png" : "bar_mask.png"));
  if (layer->mask) {
    // Offsets the layer's x of -90, so the mask is centred on the bar's origin.
    layer->mask->x = 90;
    if (hd) layer->mask->x_scale = layer->mask->y_scale = 0.5;
  }
  bar->set(0, {true, 200, nullptr});
  bar->show(false);
  return bar;
}

// Maps percent linearly onto fill positions 7 to 174, 1.67 units each: 50 gives 7 + 83.5 = 90.5,
// and 150 is clamped to 174 with value 100. value holds the goal at once, while the fill may still
// be moving.
void ProgressBar::set(double v, SetOptions o) {
  double target = pos_min + v * (pos_max - pos_min) / 100;
  if (target < pos_min) {
    target = pos_min;
    value = 0;
  } else if (target > pos_max) {
    target = pos_max;
    value = 100;
  } else {
    value = v;
  }
  cancel_transition("set_val");
  utils::debug_print("LIB_ITEMS", "progress value = " + utils::number_text(value));
  if (o.no_transition) {
    fill->x = target;
    if (o.callback) o.callback();
    return;
  }
  engine::tween::Params p(o.time, "outSine");
  auto cb = o.callback;
  p.on_complete = guard([this, cb] {
    transitions.erase("set_val");
    if (cb) cb();
  });
  transitions.set("set_val", lib_object::tweens().to(fill, {{"x", target}}, p));
}

void ProgressBar::reset() { set(0, {true, 200, nullptr}); }

// set() has already stored the goal in value, so it is worked back from where the fill stopped: x
// = 90.5 gives 83.5 / 1.67 = 50.
void ProgressBar::stop() {
  cancel_transition("set_val");
  value = (fill->x - pos_min) / ((pos_max - pos_min) / 100);
}

void ProgressBar::show(bool on) {
  is_visible = on;
  is_active = on;
}

}  // namespace game::lib_items
