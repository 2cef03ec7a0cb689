// The shop-menu bar with its five category tabs, and the coins and diamonds bars.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"

namespace game::home_lib_interface {
namespace {
NodePtr image(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", "images/interface/" + file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// Null stands for both a missing HUD and a missing key, so callers must test the result; lay_out
// falls back to fixed positions when one of its three lookups fails.
NodePtr hud_item(const std::string& key) {
  auto& hud = main_interface();
  if (!hud) return nullptr;
  auto it = hud->items.find(key);
  return it == hud->items.end() ? nullptr : it->second;
}

bool vertical_hud() { return utils::text_field(game::globals().zerilo_settings, "ui_direction") == "vertical"; }
}  // namespace

// ---- shop-menu tabs ----

ShopMenuButton::ShopMenuButton(const ShopCategory& def) {
  which = def.kind;
  name = "shop_button_" + which;
  const double w = def.width, h = def.height;
  // Both looks are built in full here, and selecting a tab later flips the visibility of the two
  // layers without loading images again.
  auto off = named_layer(*this, "off");
  auto on = named_layer(*this, "on");
  image("shop_menu/new_ui_store_shadow.png", 73, 50, off.get());
  image("shop_menu/new_ui_store.png", 53, 31, off.get());
  new_image({{"image", def.icon}, {"width", w}, {"height", h}}, off.get());
  image("shop_menu/new_ui_store_glow.png", 75, 53, on.get());
  image("shop_menu/new_ui_store_active.png", 53, 31, on.get());
  new_image({{"image", def.icon_active}, {"width", w}, {"height", h}}, on.get());
  on->is_visible = false;
  props["kind"] = "button";
}

// The selected tab disables itself, so the began check in the bar's touch listener turns down a
// tap on the tab already open.
void ShopMenuButton::set_selected(const std::string& kind) {
  selected = kind == which;
  layers.at("on")->is_visible = selected;
  layers.at("off")->is_visible = !selected;
  is_enabled = !selected;
}

// The tabs share the name button_buy in the target passed to the callback; "which" carries the
// category and tells them apart.
Json ShopMenuButton::target() const {
  return {{"name", "button_buy"}, {"which", which}, {"callback_bounce", true}, {"kind", "button"}};
}

// ---- shop-menu bar ----

ShopMenu::ShopMenu(TapCallback callback) : callback_(std::move(callback)) {
  name = "shop_menu";
  for (const ShopCategory& def : defs().shop_categories) {
    auto b = std::make_shared<ShopMenuButton>(def);
    insert(b);
    // Each tab is registered twice: in items by its full name, such as shop_button_x, and in
    // buttons by the bare kind x. Lookups in the two maps need different keys.
    items[b->name] = b;
    buttons[b->which] = b;
    // The button stores this listener, so capturing it by shared pointer would make a cycle and
    // the button would never be freed.
    std::weak_ptr<ShopMenuButton> wb = b;
    b->add_touch_listener([this, wb](const engine::TouchEvent& e) {
      auto button = wb.lock();
      if (!button) return false;
      if (e.phase == engine::TouchPhase::began) {
        // Returning false before focus is taken leaves the touch unclaimed when the tab is
        // disabled.
        if (!button->is_enabled) return false;
        button->set_focus(e.id);
        button->props["focused"] = true;
        return true;
      }
      if (e.phase == engine::TouchPhase::moved) return true;
      // A release counts when this tab saw the matching began. A stray one is swallowed without a
      // callback.
      if (!button->props.value("focused", false)) return true;
      button->props["focused"] = false;
      button->release_focus(e.id);
      // A cancelled touch gets this far too: focus is given back, but the callback stays silent.
      if (e.phase != engine::TouchPhase::ended) return true;
      button->cancel_transition();
      if (callback_) callback_({e, button, button->target()});
      return true;
    });
  }
  lay_out();
}

void ShopMenu::lay_out() {
  // The tabs share the row between the close button and the shop button (the coins counter in
  // a vertical HUD) evenly.
  auto& screen = game::globals().rt->screen();
  // These defaults hold while one of the three HUD items is missing: the first tab 50 from the
  // left screen edge, then one every 70.
  double first = screen.screen_origin_x() + 50, pitch = 70;
  auto close = hud_item("button_close"), shop = hud_item("button_shop"), coins = hud_item("coins_display");
  if (close && shop && coins) {
    const auto cb = close->content_bounds();
    double end = shop->content_bounds().x_min;
    if (vertical_hud()) {
      end = coins->content_bounds().x_min;
      // Kept so that correct_ui_buttons_x can tell how far the coins edge has moved since this
      // layout.
      prev_coins_x = end;
    }
    // The 30 leaves 15 free at each end, and tabs are placed by their centres. With the close
    // button ending at 60 and the limit at 440, pitch is (440 - 60 - 30) / 5 = 70 and first is 60
    // + 35 + 15 = 110, so five tabs stand at 110 to 390 and the last slot ends at 425.
    pitch = (end - cb.x_max - 30) / 5;
    first = cb.x_max + pitch / 2 + 15;
  }
  // In content units: the bar itself may stand anywhere across.
  first -= x;
  int i = 0;
  for (const ShopCategory& def : defs().shop_categories)
    if (auto it = buttons.find(def.kind); it != buttons.end()) it->second->x = first + pitch * i++;
  // Marks take their place from each tab's x, so this has to follow the loop above.
  refresh_breadcrumbs();
}

// Closing the bar also drops the mark of the tab that was open. The destroyed() test keeps a
// second call from sending the removal again.
void ShopMenu::destroy() {
  if (!destroyed() && !selected_item.empty())
    set_breadcrumbs({{"action", "remove"}, {"menu", "shop_menu"}, {"button", "shop_button_" + selected_item}});
  LibObject::destroy();
}

// A tab loses its mark when the player leaves it, not on arrival: going from a to b removes the
// mark of shop_button_a. The first selection, or choosing the same tab again, removes nothing.
void ShopMenu::set_selected(const std::string& kind) {
  if (!selected_item.empty() && selected_item != kind)
    set_breadcrumbs({{"action", "remove"}, {"menu", "shop_menu"}, {"button", "shop_button_" + selected_item}, {"refresh", true}});
  for (auto& [k, b] : buttons) {
    b->set_selected(kind);
    // The call above enables every unselected tab, which would reopen a bar that enable(false) has
    // shut.
    if (!is_enabled) b->is_enabled = false;
  }
  // Updated last, because the removal above needs the previous kind.
  selected_item = kind;
}

// Marks are rebuilt from the record on each call: the old icon goes first, so repeated calls never
// stack two on a tab. With no shop_menu entry the marks are just cleared.
void ShopMenu::refresh_breadcrumbs() {
  const Json* record = breadcrumbs();
  const Json marks = record && record->contains("shop_menu") ? (*record)["shop_menu"] : Json::object();
  for (auto& [kind, b] : buttons) {
    const std::string key = "mark_icon_" + kind;
    destroy_item(key);
    if (marks.is_object() && marks.value(b->name, false)) {
      // The mark is a child of the bar, not of the tab, so moving a tab's x leaves it behind until
      // the next refresh.
      auto m = image("ui_exclamation.png", 15, 15, this, b->x + 20, b->y - 12);
      m->name = key;
      items[key] = m;
    }
  }
}

void ShopMenu::enable(bool on) {
  // Remembered on the bar because set_selected consults it later.
  is_enabled = on;
  for (auto& [k, b] : buttons) b->enable(on);
}

std::shared_ptr<ShopMenu> new_shop_menu(TapCallback callback) { return std::make_shared<ShopMenu>(std::move(callback)); }

// ---- currency bars ----

CurrencyDisplay::CurrencyDisplay(TapCallback callback, const std::string& cur) : callback_(std::move(callback)) {
  // Anything other than "diamonds" becomes the coins counter.
  currency = cur == "diamonds" ? "diamonds" : "coins";
  name = currency + "_display";
  // The three bar pieces are mirrored by a negative x_scale, which is why the file named left
  // serves as the right cap and the one named right as the left cap.
  right_cap = image("ui_point_bar_left.png", 13, 20, this);
  right_cap->x_scale = -1;
  middle = image("ui_point_bar_middle.png", 5, 20, this);
  middle->x_scale = -1;
  left_cap = image("ui_point_bar_right.png", 15, 20, this);
  left_cap->x_scale = -1;
  const IconDef* icon_def = currency_icon(currency);
  // With no icon definition, or a size that is not positive, the icon measures 15 by 20.
  icon = new_image({{"image", icon_def ? icon_def->image : ""},
                    {"width", icon_def && icon_def->width > 0 ? icon_def->width : 15.0},
                    {"height", icon_def && icon_def->height > 0 ? icon_def->height : 20.0}},
                   this);
  icon->name = "icon";
  number = new_text("0", 9, this);
  number->name = "value";
  // Anchored at its right edge, the number grows leftwards as digits are added.
  number->anchor_x = 1;
  number->color = {1, 1, 1, 1};
  add_touch_listener([this](const engine::TouchEvent& e) {
    if (!is_enabled) return false;
    if (e.phase == engine::TouchPhase::began) {
      focused_ = true;
      set_focus(e.id);
      return true;
    }
    if (e.phase == engine::TouchPhase::moved || !focused_) return true;
    focused_ = false;
    release_focus(e.id);
    if (e.phase == engine::TouchPhase::ended && callback_) callback_({e, shared_from_this(), target()});
    return true;
  });
  // Forced so that the text and layout are set up even if the value already equals 0.
  set_value(0, true);
}

double CurrencyDisplay::needed_width() const {
  const IconDef* icon_def = currency_icon(currency);
  return number->width() + (icon_def ? icon_def->spacing : 3.0);
}

// The counter's x is its right edge and everything extends left from it. For mid 40 the right cap
// is centred at -6.5, the middle at -33 and the left cap at -60.5, so the bar covers -68 to 0,
// with the number ending at -16.
void CurrencyDisplay::lay_out(double mid) {
  middle_width = mid;
  right_cap->x = -13.0 / 2;
  middle->set_width(mid);
  middle->x = -13 - mid / 2;
  left_cap->x = -13 - mid - 15.0 / 2;
  icon->x = left_cap->x;
  number->x = -13 - 3;
}

// While held, the display keeps its old number and set_value merely records the newest amount.
// Showing 100, then hold(true), set_value(150), set_value(130) and hold(false) goes straight from
// 100 to 130. A second hold(true) keeps the recorded amount.
void CurrencyDisplay::hold(bool on) {
  if (on) {
    if (!held) held = value;
    return;
  }
  if (!held) return;
  const double latest = *held;
  // Must come before set_value, which would otherwise store the amount in held again instead of
  // showing it.
  held.reset();
  set_value(latest);
}

void CurrencyDisplay::set_value(std::optional<double> v, bool force) {
  if (held && !force) {
    held = std::max(0.0, v.value_or(0));
    return;
  }
  // An absent or negative amount shows as 0.
  double shown = std::max(0.0, v.value_or(0));
  if (shown == value && !force) return;
  value = shown;
  // The fraction stays in value and just the text is rounded down: 12.7 reads 12.
  number->text = group_digits(utils::number_text(std::floor(value)));
  double mid = needed_width();
  std::shared_ptr<CurrencyDisplay> other;
  if (auto& hud = main_interface()) {
    auto c = hud->items.find("coins_display"), d = hud->items.find("diamonds_display");
    if (c != hud->items.end() && d != hud->items.end()) {
      // Neither entry matches while this counter is being constructed or if it is not one of the
      // HUD's two; it then keeps its own width.
      auto mine = c->second.get() == this ? c : d->second.get() == this ? d : hud->items.end();
      if (mine != hud->items.end()) {
        other = std::dynamic_pointer_cast<CurrencyDisplay>((mine == c ? d : c)->second);
        // Both counters take the wider of the two needs so their left ends line up: needs of 30
        // and 42 give 42 for both.
        if (other) mid = std::max(mid, other->needed_width());
      }
    }
  }
  lay_out(mid);
  // The forced call lays the other counter out at the shared width and, being forced, does not
  // call back here, which ends the recursion. Passing its own value keeps a held counter on its
  // frozen number.
  if (other && !force) other->set_value(other->value, true);
  // A new width moves the coins counter's left edge, which the top row is aligned to.
  correct_ui_buttons_x();
}

std::shared_ptr<CurrencyDisplay> new_currency_display(TapCallback callback, const std::string& currency) {
  return std::make_shared<CurrencyDisplay>(std::move(callback), currency);
}

}  // namespace game::home_lib_interface
