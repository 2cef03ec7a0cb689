// The land's editable objects: edit sticks over chosen parts, stepping through a part's look
// variants, the HUD's price button, and the confirmed looks saved as room data.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/land/land_objects.hpp"
#include "game/rooms/edit_mode.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/props.hpp"
#include "game/state/lib_stats.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::land {

namespace inv = home_lib_inventory;

namespace {

const char* const kRoom = "tolvyland";

std::string def_name_of(const NodePtr& node) {
  return node && node->props.contains("def_name") && node->props["def_name"].is_string() ? node->props["def_name"].get<std::string>() : "";
}

void enable_items(EditableObject& o, bool on) {
  for (auto& [k, item] : o.items)
    if (auto land = std::dynamic_pointer_cast<LandObject>(item); land && land->enable) land->enable(on);
}

// Used after a look change, because the change may have put a new node under this name that missed
// the earlier enable_items(false).
void disable_part(EditableObject& o, const std::string& part) {
  auto it = o.items.find(part);
  if (it == o.items.end()) return;
  if (auto land = std::dynamic_pointer_cast<LandObject>(it->second); land && land->enable) land->enable(false);
}

// exclude_rooms comes in two shapes. In an object the room's key excludes it unless its value is
// false, so {"tolvyland": false} leaves the variant available; in an array the room's name is
// enough.
bool excluded_here(const Json& row) {
  const Json ex = row.is_object() ? row.value("exclude_rooms", Json()) : Json();
  if (ex.is_object()) return ex.contains(kRoom) && ex[kRoom] != false;
  if (ex.is_array())
    for (const auto& r : ex)
      if (r == kRoom) return true;
  return false;
}

}  // namespace

std::string EditableObject::look_key(const std::string& part) const { return name + "_" + part; }

// Returns 1 for an unknown part and for a selected_id that is missing or not a number.
int EditableObject::look_of(const std::string& part) const {
  auto it = items.find(part);
  if (it == items.end()) return 1;
  const Json& sel = it->second->props.value("selected_id", Json(1));
  return sel.is_number() ? sel.get<int>() : 1;
}

// Tries the ways of changing a look in turn: a nested editable object, a furniture prop, a new
// tint, and last a full rebuild from the template row. After a tint or a rebuild, selected_id is
// left to the caller; stick and reset_item write it for the main part.
void EditableObject::set(int look, const std::string& part) {
  auto it = items.find(part);
  if (it == items.end() || !it->second->props.contains("item_id")) return;
  NodePtr node = it->second;
  if (auto own = std::dynamic_pointer_cast<EditableObject>(node)) {
    own->set(look, part);
    return;
  }
  // A furniture-library part (a house window, the entrance) changes its own look.
  if (auto prop = std::dynamic_pointer_cast<inv::Prop>(node)) {
    prop->set(look);
    return;
  }
  auto rit = part_rows.find(part);
  if (rit == part_rows.end()) return;
  // Works on a copy, so the stored template row stays intact for the next look.
  Json row = rit->second;
  if (row.contains("tint_def")) {
    const Json& v = inv::variant_row(inv::def_list(row["tint_def"].get<std::string>()), look);
    if (v.is_object() && v.contains("tint") && v["tint"].is_array() && v["tint"].size() >= 3) {
      // The table holds channels from 0 to 255 and the node takes 0 to 1, so 131 becomes about
      // 0.51.
      const Json& c = v["tint"];
      node->tint = engine::display::Color{c[0].get<float>() / 255, c[1].get<float>() / 255, c[2].get<float>() / 255, 1};
    }
    return;
  }
  row["def_id"] = look;
  row.erase("properties");  // the template's properties are not laid on a rebuilt part again
  // Read before the node goes, so the rebuilt part keeps its place number.
  const int place = node->props.value("item_id", 0);
  node->remove_self();
  // Erased before the rebuild, so that if build_part returns null no removed node stays in items.
  items.erase(part);
  if (auto made = build_part(*this, row, place, part)) made->props.erase("selected_id");
}

// Puts the part back to the look it had when its stick was first used: with pending id 2 and look
// 4 showing, it sets 2 again. Linked parts get the same id as the main part. pending itself stays
// set, and the caller clears or replaces it.
void EditableObject::reset_item() {
  if (!pending) return;
  // Copied, so the steps below do not depend on pending staying set while edit_callback runs.
  const Pending p = *pending;
  const int shown = look_of(p.idx);
  if (shown == p.id) return;
  set(p.id, p.idx);
  for (const auto& l : p.linked) set(p.id, l);
  if (auto it = items.find(p.idx); it != items.end()) it->second->props["selected_id"] = p.id;
  if (edit_callback) edit_callback(Json{{"old_id", shown}, {"new_id", p.id}, {"idx", p.idx}});
  disable_part(*this, p.idx);
}

// Handles one press of an edit stick. A direction of -1 or 1 steps to the neighbouring variant and
// shows it at once; any other value only refreshes the price button for the current look. Nothing
// is saved until the button's callback reports the look as used.
void EditableObject::stick(const std::string& part, int direction, const std::vector<std::string>& linked,
                           const std::function<void(const std::string&)>& reset_others, const Json& new_ids) {
  if (reset_others) reset_others(idx);
  // Moving to another part first reverts the unconfirmed look of the previous one. The new part's
  // look is recorded before any stepping, so later presses on the same part still revert to that
  // first look.
  if (!pending || pending->idx != part) {
    reset_item();
    pending = Pending{part, look_of(part), {}};
  }
  auto it = items.find(part);
  if (it == items.end()) return;
  const std::string def_name = def_name_of(it->second);
  const Json& rows = inv::def_list(def_name);
  int shown = look_of(part);
  if (direction == -1 || direction == 1) {
    const int before = shown;
    shown = inv::step_variant(rows, before, direction, [](const Json& row, int) { return excluded_here(row); });
    set(shown, part);
    for (const auto& l : linked) set(shown, l);
    pending->linked = linked;
    // Looked up again because set() may have erased the entry that `it` points to and stored a new
    // node.
    if (auto again = items.find(part); again != items.end()) again->second->props["selected_id"] = shown;
    if (edit_callback) edit_callback(Json{{"old_id", before}, {"new_id", shown}, {"idx", part}});
    disable_part(*this, part);
  }
  const Json& variant = inv::variant_row(rows, shown);
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  const std::vector<std::string> keys_of = linked;
  home_lib_interface::update_price_button(
      Json{{"data", variant.is_null() ? Json::object() : variant},
           {"save_group", "furniture"},
           {"save_name", def_name},
           {"id", shown},
           {"curr_id", pending->id},
           {"is_marked", new_ids.is_object() && new_ids.contains(std::to_string(shown))},
           {"offset_x", -1}},
      [w, part, keys_of](bool used) {
        // The button can outlive this object, so the callback holds a weak pointer and does
        // nothing once the object is gone.
        auto self = std::static_pointer_cast<EditableObject>(w.lock());
        if (!self || self->destroyed()) return;
        if (used) {
          // Read at the moment of confirming, so what is saved is the look showing then. The
          // linked parts are saved under their own keys with the same number.
          const int look = self->look_of(part);
          lib_stats::set_game_data("furniture_changed", 1);
          lib_stats::set_room_data(kRoom, self->look_key(part), look);
          for (const auto& l : keys_of) lib_stats::set_room_data(kRoom, self->look_key(l), look);
        } else {
          self->reset_item();
        }
        // Cleared last, since reset_item needs it to know which look to restore.
        self->pending.reset();
      });
}

// Entering edit mode switches the items off and places one stick for each layout entry whose part
// exists. Leaving switches the items on again and, if a look was confirmed, schedules the pet's
// reaction.
void EditableObject::edit(bool on, const Json& layout, std::function<void(const std::string& idx)> reset_others) {
  if (on) {
    pending.reset();
    if (on_edit) on_edit(true);
    enable_items(*this, false);
    if (!layout.is_object()) return;
    // A mirrored object mirrors its stick offsets too: an x of 30 becomes -30 when x_scale is
    // negative.
    const double facing = x_scale < 0 ? -1 : 1;
    auto sticks = items.count("edit_buttons_group") ? std::dynamic_pointer_cast<engine::display::Group>(items["edit_buttons_group"]) : nullptr;
    for (auto& [part, entry] : layout.items()) {
      auto it = items.find(part);
      if (it == items.end() || !entry.is_object()) continue;
      // A fixed entry gives its position in content coordinates; otherwise x and y are offsets
      // from the part's own origin.
      const bool fixed = entry.value("fixed", false);
      double cx = 0, cy = 0;
      if (!fixed) it->second->local_to_content(0, 0, cx, cy);
      double sx = cx + entry.value("x", 0.0) * facing, sy = cy + entry.value("y", 0.0);
      // A stick stays on the visible screen, below the HUD's bar and above the bottom edge.
      const auto v = lib_overlay::visible_area();
      sx = std::clamp(sx, v.left + 20, v.right - 20);
      sy = std::clamp(sy, v.top + 80, v.bottom - 60);
      // Has to follow the clamping, which works in content coordinates, whereas the stick is
      // placed in the group's local ones.
      if (sticks) sticks->content_to_local(sx, sy, sx, sy);
      std::vector<std::string> linked;
      for (const auto& l : entry.value("linked", Json::array()))
        if (l.is_string()) linked.push_back(l.get<std::string>());
      std::weak_ptr<engine::display::Node> w = weak_from_this();
      home_lib_interface::new_edit_button(
          Json{{"item", part}, {"def_name", def_name_of(it->second)}, {"x", sx}, {"y", sy}, {"r", entry.value("r", false)},
               {"h_flip", facing < 0}},
          [w, part, linked, reset_others](const NodePtr& pin, int direction) {
            auto self = std::static_pointer_cast<EditableObject>(w.lock());
            if (!self || self->destroyed()) return;
            self->stick(part, direction, linked, reset_others, pin ? pin->props.value("new_ids", Json::object()) : Json::object());
          },
          sticks);
    }
    return;
  }
  enable_items(*this, true);
  const Json* changed = lib_stats::get_game_data("furniture_changed");
  if (changed && changed->is_number() && changed->get<double>() == 1) {
    // The flag is used up here, so one confirmed change causes one reaction however often edit
    // mode is left afterwards.
    lib_stats::set_game_data("furniture_changed", 0);
    cancel_timer("back_from_shop");
    // The pet's state is checked when the timer fires, not when edit mode ends, so a pet that is
    // off the floor by then gets no event.
    timers.set("back_from_shop", lib_object::timers().after(100, guard([this](const engine::TimerEvent&) {
                 timers.erase("back_from_shop");
                 auto pet = lib_character::main_pet();
                 if (pet && pet->current_state == "floor")
                   rt().bus().post("stats_update", Json{{"action", "change_furniture"}, {"event_id", lib_stats::kMainCharacter}});
               })));
  }
  if (on_edit) on_edit(false);
}

}  // namespace game::land
