// Furniture edit mode: edit sticks by the room's editable items, one trial at a time, stepping
// through the variants the player may use here, and the pet's reaction once the room changed.
#include "game/rooms/edit_mode.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/bird.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/bird.hpp"
#include "game/rooms/home_livingroom_hifi.hpp"
#include "game/rooms/kitchen_props.hpp"
#include "game/rooms/kitchen_table.hpp"
#include "game/rooms/props.hpp"
#include "game/rooms/room.hpp"
#include "game/rooms/window.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {
namespace {


// A flag counts as given unless it is missing, null, false or 0. Strings, arrays and objects count
// as given whatever they contain, even an empty string.
bool given(const Json& row, const char* key) {
  if (!row.contains(key)) return false;
  const Json& v = row[key];
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return !v.is_null();
}

// Missing fields become 0, false or empty text, so a row can be as short as its item name.
EditRow read_row(const std::string& item, const Json& row) {
  EditRow r;
  r.item = item;
  r.x = utils::number_field(row, "x", 0);
  r.y = utils::number_field(row, "y", 0);
  r.fixed = given(row, "fixed");
  r.r = given(row, "r");
  r.h_flip = given(row, "h_flip");
  r.offset_x = utils::number_field(row, "offset_x", 0);
  r.offset_y = utils::number_field(row, "offset_y", 0);
  r.force_locked = utils::text_field(row, "force_locked");
  return r;
}

// The handle of one kind of piece. Pieces differ in how they hear of a variant change: the
// prop contract's callback, a window's plain one, the radio's with the new id.
template <class T>
std::optional<EditItem> adapt(const engine::display::NodePtr& node) {
  auto piece = std::dynamic_pointer_cast<T>(node);
  if (!piece) return std::nullopt;
  std::weak_ptr<T> w = piece;
  EditItem e;
  e.def_name = piece->def_name;
  if constexpr (requires { piece->def; }) e.def = piece->def;
  // A piece's own variant list comes first; without one, the shared list for its def_name is used.
  if (!e.def.is_array()) e.def = def_list(e.def_name);
  // The closures hold weak pointers, so a handle kept longer than its piece does nothing. The id
  // is written after set() whatever the piece's own set() does, and selected_id too on types that
  // have one.
  e.set = [w](int id) {
    auto p = w.lock();
    if (!p) return;
    p->set(id);
    p->id = id;
    if constexpr (requires { p->selected_id = id; }) p->selected_id = id;
  };
  // Changes the recorded variant without calling set(), so nothing is redrawn and no change is
  // reported.
  e.adopt = [w](int id) {
    auto p = w.lock();
    if (!p) return;
    p->id = id;
    if constexpr (requires { p->selected_id = id; }) p->selected_id = id;
  };
  e.enable = [w](bool on) {
    if constexpr (requires { w.lock()->enable(on); })
      if (auto p = w.lock()) p->enable(on);
  };
  // The callback form is picked at compile time from the members the type has. The first check
  // stands apart from the other two, so a type with both cb.edit_callback and its own
  // edit_callback gets both calls.
  e.changed = [w](const Json& change) {
    auto p = w.lock();
    if (!p) return;
    if constexpr (requires { p->cb.edit_callback(change); })
      if (p->cb.edit_callback) p->cb.edit_callback(change);
    if constexpr (requires { p->edit_callback(); }) {
      if (p->edit_callback) p->edit_callback();
    } else if constexpr (requires { p->edit_callback(1); }) {
      if (p->edit_callback) p->edit_callback(change.value("new_id", 1));
    }
  };
  return e;
}

}  // namespace

// Accepts two shapes: a list such as [{"item": "lamp", "x": 5}] or an object such as {"lamp":
// {"x": 5}}. A list keeps its order, and its rows without an item name are logged and skipped.
// Other data gives an empty layout.
EditLayout edit_layout_from_json(const Json& data) {
  EditLayout out;
  if (data.is_array()) {
    for (const Json& row : data) {
      const std::string item = row.is_object() ? utils::text_field(row, "item") : "";
      if (item.empty()) {
        log("edit layout row without an item: skipped");
        continue;
      }
      out.push_back(read_row(item, row));
    }
  } else if (data.is_object()) {
    for (const auto& [item, row] : data.items())
      if (row.is_object()) out.push_back(read_row(item, row));
  }
  return out;
}

std::optional<EditItem> edit_item(const engine::display::NodePtr& node) {
  if (!node) return std::nullopt;
  // The first type whose cast succeeds wins, so a type derived from another one in this list must
  // stand before it. A Door, being a Prop, is handled by adapt<Prop>, and its own set() runs.
  for (auto* try_kind : {&adapt<Window>, &adapt<Hifi>, &adapt<Prop>, &adapt<KitchenTable>, &adapt<KitchenClock>,
                         &adapt<Toilet>, &adapt<Bath>, &adapt<Bird>})
    if (auto e = try_kind(node)) return e;
  return std::nullopt;
}

// Ids count from 1, so id k is rows[k - 1]. With four rows, 4 stepped by 1 wraps to 1, and 1
// stepped by -1 wraps to 4. A start beyond the list, such as 9, also comes back into range.
int step_variant(const Json& rows, int from, int step, const std::function<bool(const Json& row, int id)>& skip) {
  const int n = rows.is_array() ? static_cast<int>(rows.size()) : 0;
  if (step == 0 || n == 0) return from;
  int at = from;
  // At most n tries, so a list where every row is skipped ends and returns the start. With steps
  // of 1 or -1 from a valid id, the last try is the start itself.
  for (int tries = 0; tries < n; ++tries) {
    at += step;
    if (at < 1) at = n;
    else if (at > n) at = step > 0 ? 1 : n;
    if (!skip || !skip(rows[static_cast<std::size_t>(at - 1)], at)) return at;
  }
  return from;
}

// ---- the room's editor ----

int Room::edit_selected(const std::string& item) const {
  // While editing, the id in edit_selected_ comes first. Without one, a Prop answers with its
  // selected_id or else its id, and any other piece gives 1.
  if (auto it = edit_selected_.find(item); it != edit_selected_.end()) return it->second;
  auto it = items.find(item);
  if (it != items.end())
    if (auto p = std::dynamic_pointer_cast<Prop>(it->second)) return p->selected_id.value_or(p->id);
  return 1;
}

// A room exclusion wins over everything, even ownership. After that, a variant without a pack is
// open to all, one whose pack is switched on in the settings is offered, and any other must be
// owned.
bool Room::edit_skips(const Json& row, const std::string& def_name, int id) const {
  if (!row.is_object()) return false;
  const Json excluded = row.value("exclude_rooms", Json());
  if (excluded.is_object() && given(excluded, room_name.c_str())) return true;
  const std::string pack = utils::text_field(row, "pack");
  if (pack.empty()) return false;
  const Json& packs = globals().zerilo_settings.value("item_packs", Json::object());
  if (packs.is_object() && utils::is_true(packs, pack)) return false;
  return !lib_stats::is_item_owned("furniture", def_name, id);
}

void Room::revert_edit_trial() {
  if (!edit_trial) return;
  // Copied because the reset below destroys the original. Resetting first also ends the trial when
  // the item is no longer in the room.
  const EditTrial trial = *edit_trial;
  edit_trial.reset();
  auto it = items.find(trial.item);
  auto e = it == items.end() ? std::nullopt : edit_item(it->second);
  if (!e) return;
  // Read before the entry is overwritten, so the change can report the trial variant as old_id.
  const int shown = edit_selected(trial.item);
  e->set(trial.id);
  edit_selected_[trial.item] = trial.id;
  e->changed(Json{{"old_id", shown}, {"new_id", trial.id}});
  // set() may leave a piece enabled, as Door::set does, but pieces must stay disabled while the
  // room is being edited.
  e->enable(false);
}

void Room::edit_step(const std::string& item, int step, const Json& new_ids) {
  auto it = items.find(item);
  auto e = it == items.end() ? std::nullopt : edit_item(it->second);
  if (!e) return;
  // The first step on an item records where it started, and later steps keep that record. Going
  // from 2 to 3 to 4 keeps 2 as the trial's id; stepping another item then puts the first one back
  // to 2 before its own trial starts.
  if (!edit_trial || edit_trial->item != item) {
    revert_edit_trial();
    edit_trial = EditTrial{item, edit_selected(item)};
  }
  int shown = edit_selected(item);
  // A step of 0 changes nothing in the room but still starts the trial and refreshes the price
  // button for the variant shown.
  if (step != 0) {
    const std::string def_name = e->def_name;
    const int next = step_variant(e->def, shown, step, [this, &def_name](const Json& row, int id) {
      return edit_skips(row, def_name, id);
    });
    e->set(next);
    e->changed(Json{{"old_id", shown}, {"new_id", next}});
    e->enable(false);
    edit_selected_[item] = next;
    shown = next;
  }
  const Json& row = variant_row(e->def, shown);
  const std::string id_key = std::to_string(shown);
  // id is the variant on trial and curr_id the one the trial began with. The marks in new_ids are
  // keyed by the id as text, hence id_key.
  Json p = {{"data", row.is_null() ? Json() : Json(row)},
            {"save_group", "furniture"},
            {"save_name", e->def_name},
            {"id", shown},
            {"curr_id", edit_trial->id},
            {"is_marked", new_ids.is_object() && utils::is_true(new_ids, id_key)},
            {"offset_x", -1},
            {"disable_create", true}};
  // The button can answer after the room is gone, so its callback must not keep or assume a live
  // room.
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  home_lib_interface::update_price_button(p, [w, item](bool used) {
    auto room = std::static_pointer_cast<Room>(w.lock());
    if (room && !room->destroyed()) room->edit_room_callback(item, used);
  });
}

// On use, the variant shown at that moment is saved for this room, and furniture_changed tells
// edit(false) that the pet should react. Otherwise the item goes back to its starting variant.
void Room::edit_room_callback(const std::string& item, bool used) {
  if (used) {
    lib_stats::set_game_data("furniture_changed", 1);
    lib_stats::set_room_data(room_name, item, edit_selected(item));
    edit_trial.reset();
    return;
  }
  revert_edit_trial();
}

void Room::edit(bool on, const EditLayout& layout) {
  show_dirt(!on);
  for (const char* l : {"trash", "goodies", "darkness"})
    if (auto it = layers.find(l); it != layers.end()) it->second->is_visible = !on;
  if (auto it = items.find("gift_box"); it != items.end() && it->second) it->second->is_visible = !on;

  if (on) {
    enable(false);
    edit_trial.reset();
    edit_selected_.clear();
    auto sticks = layers.count("edit_buttons") ? layers.at("edit_buttons") : add_layer("edit_buttons");
    sticks->name = "edit_buttons";
    for (const EditRow& row : layout) {
      auto found = items.find(row.item);
      if (found == items.end() || !found->second) continue;
      const auto& node = found->second;
      auto e = edit_item(node);
      if (!e) {
        log("edit layout item " + row.item + " has no variants to step: no stick");
        continue;
      }
      double x = row.x, y = row.y;
      // For a fixed row, x and y are the stick's place in the stick layer. Otherwise they are an
      // offset from the item: an item seen at 200 with x 10 puts the stick at 210.
      if (!row.fixed) {
        // The item's place as the stick layer sees it, whatever group the item stands in.
        double cx = node->x, cy = node->y, lx = node->x, ly = node->y;
        // Goes through content coordinates because the item and the stick layer may have different
        // parents. An item without a parent is taken to be in content coordinates already.
        if (node->parent()) node->parent()->local_to_content(node->x, node->y, cx, cy);
        sticks->content_to_local(cx, cy, lx, ly);
        x += lx;
        y += ly;
      }
      Json p = {{"item", row.item}, {"def_name", e->def_name}, {"x", x}, {"y", y}, {"r", row.r},
                {"h_flip", row.h_flip}, {"offset_x", row.offset_x}, {"offset_y", row.offset_y}};
      if (!row.force_locked.empty()) p["force_locked"] = row.force_locked;
      std::weak_ptr<engine::display::Node> w = weak_from_this();
      const std::string item = row.item;
      home_lib_interface::new_edit_button(
          p,
          [w, item](const engine::display::NodePtr& pin, int step) {
            auto room = std::static_pointer_cast<Room>(w.lock());
            if (!room || room->destroyed()) return;
            room->edit_step(item, step, pin ? pin->props.value("new_ids", Json::object()) : Json::object());
          },
          sticks);
      // The editor starts from the player's own saved variant.
      const Json* saved = lib_stats::get_room_data(room_name, row.item);
      // A missing or non-integer saved value means variant 1. The id goes both into edit_selected_
      // and into the piece, so the first step starts from the same variant in each.
      const int id = saved && saved->is_number_integer() ? saved->get<int>() : 1;
      edit_selected_[row.item] = id;
      e->adopt(id);
    }
    start_camera(true, true);
    return;
  }

  enable(true);
  edit_trial.reset();
  const Json* changed = lib_stats::get_game_data("furniture_changed");
  if (changed && changed->is_number() && changed->get<double>() == 1) {
    // Cleared before the timer is set, so one round of changes gives at most one reaction, and
    // closing the editor again without a change gives none.
    lib_stats::set_game_data("furniture_changed", 0);
    // A reaction still waiting from an earlier visit is replaced, not doubled.
    cancel_timer("back_from_shop");
    timers.set("back_from_shop", lib_object::timers().after(100, guard([this](const engine::TimerEvent&) {
                 // Done before the early return below, so a fired timer's entry is removed in that
                 // case too.
                 timers.erase("back_from_shop");
                 auto flag = [](const char* key) {
                   const Json* v = lib_stats::get_game_data(key);
                   return v && v->is_number() && v->get<double>() == 1;
                 };
                 Json e = {{"event_id", lib_stats::kMainCharacter}};
                 if (flag("in_bed")) {
                   // A sleeping pet skips the reaction for good, since the flag is already
                   // cleared.
                   if (flag("char_sleeping")) return;
                   e["action"] = "change_furniture_bed";
                   std::weak_ptr<engine::display::Node> w = weak_from_this();
                   // The room may be destroyed before the animation ends, so the callback checks
                   // it and then lets the room choose the next bed action.
                   e["anim_callback"] = event_callbacks::add([w](Json&) {
                     auto room = std::static_pointer_cast<Room>(w.lock());
                     if (room && !room->destroyed() && room->select_bed_action) room->select_bed_action();
                   });
                 } else {
                   e["action"] = "change_furniture";
                 }
                 rt().bus().post("stats_update", e);
               })));
  }
  start_camera(true, false);
}

}  // namespace game::home_lib_inventory
