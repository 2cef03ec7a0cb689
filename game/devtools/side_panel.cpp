/*
 * Runs a drawer that slides in from the right edge and is pulled by a handle on its left side. The
 * panel's x is the frame's left edge, and show() moves it between an open and a closed position
 * worked out afresh from the current view. Handle touches and window changes both end in show().
 * Call build() first, then add_menu(), then add_button(), since each needs what the one before
 * made.
 */
#include "game/devtools/side_panel.hpp"

#if TOLVY_DEVTOOLS
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/window_edges.hpp"

namespace game::side_panel {
namespace {
engine::display::Color color(const std::array<double, 4>& c) { return {float(c[0]), float(c[1]), float(c[2]), float(c[3])}; }
}  // namespace

Visible visible() {
  const auto v = lib_overlay::visible_area();
  return {v.left, v.top, v.width(), v.height()};
}

// Turns the sideways travel of a finished drag into an action; leftward is negative and opens. A
// travel of 2 or less either way is a tap, -60 opens, 60 closes, and -30 is too short and sends
// the panel back.
HandleMove handle_move(double dx) {
  if (std::abs(dx) <= 2) return HandleMove::toggle;
  if (dx <= -50) return HandleMove::open;
  if (dx >= 50) return HandleMove::close;
  return HandleMove::back;
}

// Closed, the frame lies past the window's right edge, beyond the bar beside a view narrower than
// the window too, so only the handle shows.
double SidePanel::closed_x() const {
  const Visible v = visible();
  const auto& s = globals().rt->screen();
  // A view ending at 480 inside a window ending at 520 gives 520.
  return std::max(v.left + v.width, s.screen_origin_x() + s.actual_content_width());
}
// Open, the frame's right edge stands its overhang past the view's right edge.
double SidePanel::open_x() const {
  const Visible v = visible();
  // A view ending at 480, a frame 300 wide and an overhang of 10 give 190, so the frame ends at
  // 490.
  return v.left + v.width - look_.frame_width + look_.open_overhang;
}
// With the panel centred on the view, this leaves 20 free above and below.
double SidePanel::frame_height() const { return visible().height - 40; }

double SidePanel::handle_y(bool open) const {
  // For a frame 280 high this is -115. The handle is 50 high, so its top meets the frame's top at
  // -140.
  if (open && look_.handle_to_top) return -frame_height() / 2 + 25;
  return look_.handle_drop;
}

// The panel must already be held by a shared_ptr, because shared_from_this() is used below; a
// constructor can't call this.
void SidePanel::build(const Look& look) {
  look_ = look;
  auto bg = add_layer("bg");
  add_layer("menu");
  auto frame = std::make_shared<engine::display::Rect>(look.frame_width, frame_height(), 10);
  frame->name = "frame";
  frame->fill = color(look.frame_fill);
  frame->stroke = color(look.stroke);
  frame->stroke_width = 3;
  frame->anchor_x = 0;
  // The open frame takes every touch between its buttons, so nothing below gets it.
  frame->add_touch_listener([](const engine::TouchEvent&) { return true; });
  bg->insert(frame);
  items["frame"] = frame;

  auto grip = std::make_shared<engine::display::Group>();
  grip->name = "handle_group";
  grip->x = -2;
  grip->y = handle_y(false);
  auto handle = std::make_shared<engine::display::Rect>(15, 50, 7.5);
  handle->name = "handle";
  handle->fill = color(look.handle);
  handle->stroke = color(look.stroke);
  handle->stroke_width = 3;
  // With the group at -2, the 15 wide handle spans -17 to -2, just left of the frame, and so stays
  // in sight when the panel is closed.
  handle->x = -7.5;
  handle->is_hit_testable = true;
  std::weak_ptr<engine::display::Node> self = weak_from_this();
  handle->add_touch_listener([self](const engine::TouchEvent& e) {
    auto p = std::static_pointer_cast<SidePanel>(self.lock());
    return p ? p->touch_handle(e) : false;
  });
  grip->insert(handle);
  auto logo = std::make_shared<engine::display::Text>("<°)))>{", "native.systemFontBold", 8);
  logo->name = "logo";
  logo->color = color(look.glyph);
  logo->rotation = 270;
  logo->x = handle->x;
  grip->insert(logo);
  bg->insert(grip);
  groups["handle_group"] = grip;
  items["handle"] = handle;
  items["logo"] = logo;
  show(false, true);
  // The window callback uses a plain this, so it first checks that the panel still exists.
  std::weak_ptr<engine::display::Node> alive = weak_from_this();
  window_edges::follow(std::static_pointer_cast<engine::display::Node>(shared_from_this()), [this, alive] {
    if (!alive.expired()) lay_out_again();
  });
}

void SidePanel::lay_out_again() {
  // The new width has to be in place before the sizes and show() below, which are worked out from
  // it.
  if (frame_width_now) look_.frame_width = frame_width_now();
  if (auto& frame = items["frame"]) {
    frame->set_width(look_.frame_width);
    frame->set_height(frame_height());
  }
  if (auto it = groups.find("menu"); it != groups.end() && it->second) {
    it->second->set_width(look_.frame_width - 40);
    it->second->set_height(frame_height() - 40);
    it->second->y = -frame_height() / 2 + 10;
  }
  const Visible v = visible();
  y = v.top + v.height / 2;
  // Places the panel for the new edges at once, replacing any slide that was heading for the old
  // ones.
  show(shown, true);
}

void SidePanel::show(bool open, bool instant) {
  // A slide still running would go on changing x against the new target, so it is cancelled first,
  // also for an instant move.
  lib_object::cancel_tween_slot(*this, "show");
  auto& grip = groups["handle_group"];
  if (grip) lib_object::cancel_tween_slot(*grip, "show");
  // Set at once rather than when the slide ends, so a tap during the slide turns the panel round.
  shown = open;
  const double target = open ? open_x() : closed_x();
  if (auto& stage = globals().stage; stage && parent() == stage.get()) stage->to_front(this);
  if (instant) {
    x = target;
    if (grip) grip->y = handle_y(open);
    return;
  }
  // The time grows with the distance left, which keeps the pace even: 300 units at 2 ms each take
  // 600 ms, and a panel dragged halfway needs half of that.
  const double time = std::abs(x - target) * look_.ms_per_unit;
  auto me = std::static_pointer_cast<Node>(shared_from_this());
  lib_object::set_tween_slot(*this, "show", lib_object::tweens().to(me, {{"x", target}}, engine::tween::Params(time, "outBounce")));
  // Without handle_to_top the handle has the same height open and closed, so only the panel moves.
  // Otherwise both run for the same time and arrive together.
  if (grip && look_.handle_to_top)
    lib_object::set_tween_slot(*grip, "show",
                               lib_object::tweens().to(grip, {{"y", handle_y(open)}}, engine::tween::Params(time, "outBounce")));
}

std::shared_ptr<engine::widgets::ScrollView> SidePanel::add_menu(const std::string& id) {
  engine::widgets::ScrollViewOptions o;
  o.id = id;
  o.width = look_.frame_width - 40;
  o.height = frame_height() - 40;
  o.scroll_width = 600;
  o.scroll_height = 800;
  o.horizontal_scroll_disabled = true;
  o.hide_background = true;
  auto view = engine::widgets::ScrollView::make(engine::widgets::Context(*globals().rt, lib_object::tweens()), o);
  view->name = "menu";
  view->x = 10;
  view->y = -frame_height() / 2 + 10;
  layers["menu"]->insert(view);
  // This entry is how lay_out_again() finds the menu to resize and add_button() finds where to
  // insert.
  groups["menu"] = view;
  return view;
}

std::shared_ptr<engine::widgets::Button> SidePanel::add_button(const std::string& name, const std::string& label, double w,
                                                               double left, double top, std::function<void()> on_release) {
  // Pressed and unpressed looks are the same shape with fill and border colours swapped.
  auto look = [w](const std::array<double, 4>& fill, const std::array<double, 4>& border) {
    auto r = std::make_shared<engine::display::Rect>(w, 14, 7);
    r->fill = color(fill);
    r->stroke = color(border);
    r->stroke_width = 2;
    return r;
  };
  const auto fill = look_.handle, ink = look_.glyph;
  engine::widgets::ButtonOptions o;
  o.id = name;
  o.width = w;
  o.height = 14;
  o.default_look = look(fill, ink);
  o.over_look = look(ink, fill);
  auto text = std::make_shared<engine::display::Text>(label, "native.systemFontBold", 10);
  text->color = color(ink);
  // A label longer than its button is narrowed to fit inside the border.
  if (const double tw = text->width(); tw > w - 6) text->x_scale = (w - 6) / tw;
  o.label = text;
  std::weak_ptr<engine::display::Text> weak = text;
  o.on_event = [weak, fill, ink](const engine::widgets::ButtonEvent& e) {
    auto t = weak.lock();
    if (!t) return;
    // The pressed look is filled with the label's normal colour, so the label takes the other one
    // while held, or it would vanish. The end phases count as up whatever pressed() says.
    const bool down = e.target && e.target->pressed() && e.phase != "ended" && e.phase != "cancelled";
    t->color = color(down ? fill : ink);
  };
  // The action is called without a check, so callers must pass a non-empty function.
  o.on_release = [fn = std::move(on_release)](const engine::widgets::ButtonEvent&) { fn(); };
  auto b = engine::widgets::Button::make(engine::widgets::Context(*globals().rt, lib_object::tweens()), std::move(o));
  b->name = name;
  // Buttons are placed by their centre: left 10, top 20 and width 60 put it at (40, 27).
  b->x = left + w / 2;
  b->y = top + 7;
  // The cast is unchecked, so the "menu" entry must hold nothing but a ScrollView. Without a menu
  // the button is made and returned but has no parent.
  auto menu = std::static_pointer_cast<engine::widgets::ScrollView>(groups["menu"]);
  if (menu) {
    menu->insert(b);
    menu->hand_off(b, 5, engine::widgets::Axis::vertical);
  }
  // Reusing a name replaces this entry, while the earlier button stays in the menu.
  items[name] = b;
  return b;
}

bool SidePanel::touch_handle(const engine::TouchEvent& e) {
  auto& handle = items["handle"];
  switch (e.phase) {
    case engine::TouchPhase::began:
      // Stops a slide in progress so that it doesn't pull against the finger; the drag then starts
      // from wherever the panel was caught.
      lib_object::cancel_tween_slot(*this, "show");
      drag_from_ = x;
      if (handle) handle->set_focus(e.id);
      break;
    // The panel follows the finger's travel since the touch began. The clamp needs open_x() to be
    // no greater than closed_x(), which holds while the frame is at least as wide as its overhang.
    case engine::TouchPhase::moved: x = std::clamp(drag_from_ + (e.x - e.x_start), open_x(), closed_x()); break;
    case engine::TouchPhase::ended:
    case engine::TouchPhase::cancelled: {
      if (handle) handle->release_focus(e.id);
      // The finger's travel decides, not where the panel stands, and a cancelled touch is settled
      // the same way so the panel isn't left halfway.
      switch (handle_move(e.x - e.x_start)) {
        case HandleMove::toggle: show(!shown); break;
        case HandleMove::open: show(true); break;
        case HandleMove::close: show(false); break;
        case HandleMove::back: show(shown); break;
      }
      break;
    }
  }
  return true;
}

}  // namespace game::side_panel
#endif
