// The HUD's own controls in their places: the need buttons, the level bar and the two
// counters, enabled with the HUD, and the top row kept against the coins counter.
#include <algorithm>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
bool vertical_hud() { return utils::text_field(game::globals().zerilo_settings, "ui_direction") == "vertical"; }

// Null covers both an absent key and an item of another type.
template <class T>
std::shared_ptr<T> item_as(Interface& hud, const std::string& key) {
  auto it = hud.items.find(key);
  return it == hud.items.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
}

// The callback lives in widgets that the HUD owns, so a weak pointer avoids a cycle. A tap
// arriving after the HUD is gone or destroyed is dropped.
TapCallback router(Interface& hud) {
  std::weak_ptr<Interface> wh = std::static_pointer_cast<Interface>(hud.shared_from_this());
  return [wh](const TapEvent& e) {
    if (auto h = wh.lock(); h && !h->destroyed()) h->button_handler(e.target, e.object);
  };
}
}  // namespace

void place_widgets(Interface& hud) {
  const auto visible = lib_overlay::visible_area();
  const double left = visible.left, top = visible.top;
  const double width = visible.width(), right = visible.right;
  const double inset = std::max(game::globals().device.inset_left, game::globals().device.inset_right);
  // The larger side inset is applied to both sides, but just when it exceeds 10 on an area wider
  // than 480: an inset of 44 gives margin 44 at width 568 and 10 at width 400.
  const double margin = inset > 10 && width > 480 ? inset : 10;
  const double row_y = top + 25;
  auto& status = *hud.layers.at("status");
  auto menu = new_status_menu(router(hud));
  auto level = new_level_bar();
  if (vertical_hud()) {
    // In a vertical HUD the need menu and the level bar share one origin.
    menu->x = level->x = left + margin + 15;
    menu->y = level->y = row_y;
  } else {
    menu->x = left + margin - 5;
    menu->y = row_y + 10;
    // With top 0 the menu is at y 35 and the badge at 17.5, the larger of 13 and 17.5.
    level->x = menu->x + 80;
    // 22 above the need buttons, but the badge (35 high, centred) never past the top edge.
    level->y = std::max(menu->y - 22, top + 35.0 / 2);
  }
  status.insert(menu);
  status.insert(level);
  hud.items["status"] = menu;
  hud.items["level"] = level;
  auto& currency = *hud.layers.at("currency");
  auto diamonds = new_currency_display(router(hud), "diamonds");
  // The counter's x is its right edge, so both counters line up on the right whatever their
  // widths.
  diamonds->x = right - margin + 2;
  diamonds->y = row_y - 8;
  auto coins = new_currency_display(router(hud), "coins");
  coins->x = diamonds->x;
  coins->y = row_y + 10;
  currency.insert(diamonds);
  currency.insert(coins);
  // The counters find each other through these two keys to share a width; set_value on a counter
  // not yet listed sizes it alone.
  hud.items["diamonds_display"] = diamonds;
  hud.items["coins_display"] = coins;
  set_breadcrumbs({{"action", "load"}});
  refresh_hud_breadcrumbs();
}

// Dispatch is by widget type, and items of other types are left as they are. The counters also
// stay off in friend mode, even when the rest is enabled.
void enable_widgets(Interface& hud, bool on) {
  for (auto& [key, item] : hud.items) {
    if (auto m = std::dynamic_pointer_cast<StatusMenu>(item)) m->enable(on);
    else if (auto c = std::dynamic_pointer_cast<CurrencyDisplay>(item)) c->enable(on && !lib_stats::state().friend_mode);
    else if (auto s = std::dynamic_pointer_cast<ShopMenu>(item)) s->enable(on);
    else if (auto p = std::dynamic_pointer_cast<PriceButton>(item)) p->enable(on);
    else if (auto e = std::dynamic_pointer_cast<EditButton>(item)) e->enable(on);
  }
}

// Runs after each counter layout, including those in the counters' constructors, hence the early
// returns while the HUD or its items do not exist yet.
void correct_ui_buttons_x() {
  auto& hud = main_interface();
  if (!hud) return;
  auto coins = item_as<CurrencyDisplay>(*hud, "coins_display");
  auto shop = hud->items.find("button_shop");
  if (!coins || shop == hud->items.end()) return;
  auto bar = item_as<ShopMenu>(*hud, "shop_menu");
  if (vertical_hud()) {
    // prev_coins_x is empty until the shop bar has been laid out in a vertical HUD; before that
    // there is no earlier edge to measure from.
    if (bar && bar->prev_coins_x) {
      // The tabs lie between the close button, which stays, and the coins counter, so half the
      // movement keeps them centred: an edge going from 400 to 390 moves the bar by -5.
      bar->x += (coins->left_x() - *bar->prev_coins_x) / 2;
      bar->prev_coins_x = coins->left_x();
    }
    return;
  }
  const auto sb = shop->second->content_bounds();
  double shop_right = sb.x_max;
  if (auto* parent = shop->second->parent()) {  // in the HUD's own coordinates
    double lx, ly;
    parent->content_to_local(sb.x_max, 0, lx, ly);
    shop_right = lx;
  }
  // The row is placed so that the shop button ends 2 past the coins counter's left edge. With that
  // edge at 400 and the button ending at 390, shift is 12 and the button then ends at 402; a
  // repeated call finds 0 and stops.
  const double shift = coins->left_x() - shop_right + 2;
  if (shift == 0) return;
  for (const char* key : {"button_shop", "button_settings", "button_challenge", "button_friend", "button_world",
                          "button_world_home", "button_games", "button_wheel", "button_crosspromo"})
    if (auto it = hud->items.find(key); it != hud->items.end()) it->second->x += shift;
  // Half the shift again, since the close button on the other side is not among the moved keys.
  if (bar) bar->x += shift / 2;
}

}  // namespace game::home_lib_interface
