// The HUD laid out again when the window's size or its ad band changes: each object keeps
// its distance to the edge of the visible area it stands by, the status strip spans the new
// width, and the friend button leaves or takes its slot of the top row as the row's room
// asks, as when the HUD is made at the new shape.
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_internal.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"

namespace game::home_lib_interface {
namespace {

Json area_record(const lib_overlay::VisibleArea& v) { return Json{v.left, v.top, v.right, v.bottom}; }

lib_overlay::VisibleArea area_of(const Json& record) {
  lib_overlay::VisibleArea v;
  if (!record.is_array() || record.size() != 4) return v;
  v.left = record[0].get<double>(), v.top = record[1].get<double>();
  v.right = record[2].get<double>(), v.bottom = record[3].get<double>();
  return v;
}

// The row's buttons left of the friend button's slot, which move into it when it goes.
const char* const k_left_of_friend[] = {"button_world", "button_world_home", "button_games", "button_wheel", "button_crosspromo"};

}  // namespace

void Interface::follow_window_sizes() {
  data["layout_area"] = area_record(lib_overlay::visible_area());
  auto& g = game::globals();
  if (!g.rt) return;
  std::weak_ptr<engine::display::Node> weak = weak_from_this();
  auto id = std::make_shared<std::uint64_t>(0);
  *id = g.rt->bus().add("window_resized", [weak, id](Json&) {
    auto hud = std::static_pointer_cast<Interface>(weak.lock());
    if (!hud || hud->destroyed()) {
      if (auto* rt = game::globals().rt) rt->bus().remove(*id);
      return;
    }
    hud->follow_window();
  });
}

void Interface::follow_window() {
  const auto was = area_of(data.value("layout_area", Json()));
  const auto now = lib_overlay::visible_area();
  if (was.width() <= 0 || now.width() <= 0) return;
  data["layout_area"] = area_record(now);
  const double was_mid_x = (was.left + was.right) / 2, was_mid_y = (was.top + was.bottom) / 2;
  const double d_left = now.left - was.left, d_right = now.right - was.right;
  const double d_mid = (now.left + now.right) / 2 - was_mid_x;
  const double d_top = now.top - was.top, d_bottom = now.bottom - was.bottom;
  // The edge each layer's objects are laid out from: the menu buttons and the counters from
  // the right, the need bars, the level and the home button from the left, the arrows and the
  // friend's title from the nearer one; the roof and the status strip span the screen. The
  // furniture sticks stand by the room's props and stay.
  const bool vertical_row = utils::text_field(game::globals().zerilo_settings, "ui_direction") == "vertical";
  ShopMenu* shop_tabs = nullptr;
  if (auto it = items.find("shop_menu"); it != items.end()) shop_tabs = dynamic_cast<ShopMenu*>(it->second.get());
  for (auto& [name, layer] : layers) {
    if (!layer || name == "edit_buttons") continue;
    for (std::size_t i = 0; i < layer->num_children(); ++i) {
      auto& c = *layer->child(i);
      const bool spans = c.name == "status_bg" || name == "shop_bg";
      const bool games_by_level = vertical_row && c.name == "button_games";
      double dx = c.x < was_mid_x ? d_left : d_right;
      if (spans) dx = d_mid;
      else if (name == "status" || name == "home_menu" || games_by_level) dx = d_left;
      else if (name == "other" || name == "shop_menu" || name == "currency") dx = d_right;
      if (&c == shop_tabs) dx = 0;  // its tabs are laid out afresh below
      c.x += dx;
      c.y += c.y < was_mid_y ? d_top : d_bottom;
    }
  }
  // The shop's tabs share the row between the buttons as they stand now.
  if (shop_tabs) shop_tabs->lay_out();
  // An open dialog stays at the view's middle; its dim, moved with it, covers the new view.
  const double d_mid_y = (now.top + now.bottom) / 2 - was_mid_y;
  for (auto& [key, item] : items)
    if (auto p = std::dynamic_pointer_cast<Popup>(item)) {
      p->x += d_mid;
      p->y += d_mid_y;
      for (const char* dim : {"full_bg", "bg_overlay"})
        if (auto it = p->items.find(dim); it != p->items.end() && it->second) window_edges::size_to_view(*it->second);
    }
  // A strip as wide as the screen stays so.
  if (auto strip = items.find("status_bg"); strip != items.end() && strip->second) {
    strip->second->set_width(now.width());
    strip->second->x = now.left + now.width() / 2;
  }
  // The friend button has a slot of the row only where the row has room for it.
  const Json& settings_table = game::globals().zerilo_settings;
  const bool vertical = utils::text_field(settings_table, "ui_direction") == "vertical";
  if (vertical) return;
  const bool narrow = settings::flag(settings_table, "show_crosspromo_button") && now.width() < 510;
  auto friend_button = items.find("button_friend");
  const bool has_slot = friend_button != items.end() && friend_button->second && !friend_button->second->props.value("no_slot", false);
  if (narrow == !has_slot) return;
  auto shift_left_ones = [this](double dx) {
    for (const char* key : k_left_of_friend)
      if (auto it = items.find(key); it != items.end() && it->second) it->second->x += dx;
  };
  if (narrow) {
    friend_button->second->is_visible = false;
    friend_button->second->props["no_slot"] = true;
    shift_left_ones(33);
    return;
  }
  auto world = items.find("button_world");
  if (world == items.end() || !world->second) return;
  const double slot_x = world->second->x, slot_y = world->second->y;
  shift_left_ones(-33);
  if (friend_button == items.end() || !friend_button->second) {
    add_button("button_friend", "other", "ui_r_friend.png", 30, 30, slot_x, slot_y, {{"name", "button_friend"}});
  } else {
    friend_button->second->props.erase("no_slot");
    friend_button->second->x = slot_x;
    friend_button->second->y = slot_y;
    friend_button->second->is_visible = true;
  }
}

}  // namespace game::home_lib_interface
