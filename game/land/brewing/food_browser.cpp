/*
 * Draws up to three entries of a list of owned items side by side and pages through the list in a
 * circle. The constructor builds only hidden arrows and tags; slots fill once init_food_items has
 * loaded the list. last_index is the shared cursor: filling the slots leaves it just past the last
 * entry drawn, and paging, redrawing and using up all count from there. Touches on an item go to
 * the owner's item_move handler, which drives a drag through pick_up, follow, let_go and set_down
 * and reports a consumed item with use_up.
 */
#include "game/land/brewing/food_browser.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"

namespace game::land::brewing {

namespace {

using engine::tween::Params;
using lib_object::LibObject;

// Brings a 1-based index into 1..n by whole turns: with n = 5, 0 becomes 5 and 6 becomes 1. An
// empty list gives 1; without that early return the loops below would add or subtract 0 for ever.
int wrap(int i, int n) {
  if (n <= 0) return 1;
  while (i < 1) i += n;
  while (i > n) i -= n;
  return i;
}

}  // namespace

// The potion flag is written into a copy of the row, because set_food_item reads it from the JSON.
// An unknown id gives null, which leaves the slot empty.
Json FoodBrowserOptions::food_definition(int id) {
  const auto* d = items_def_food::get(id);
  if (!d) return Json();
  Json j = d->raw;
  j["is_potion"] = d->is_potion;
  return j;
}

FoodBrowser::FoodBrowser(LibObject& owner, FoodBrowserOptions options)
    : owner_(owner.weak_from_this()), owner_raw_(&owner), opt_(std::move(options)) {
  // With no group given, the owner itself becomes the parent. shared_from_this needs the owner to
  // be held by a shared_ptr already, so the browser can't be made in the owner's constructor.
  if (!opt_.group) opt_.group = std::static_pointer_cast<engine::display::Group>(owner.shared_from_this());
  create_interface();
}

void FoodBrowser::create_interface() {
  auto& o = *owner_raw_;
  auto* g = opt_.group.get();
  for (bool left : {true, false}) {
    auto made = LibObject::add_image(Json{{"image", "images/interface/ui_arrow.png"}, {"width", 36}, {"height", 36}}, g);
    if (!made.object) continue;
    auto a = made.object;
    const std::string key = left ? "arrow_left" : "arrow_right";
    a->name = key;
    a->x = left ? -opt_.arrow_x_offset : opt_.arrow_x_offset;
    a->y = opt_.table_top_y - 5;
    // One picture serves both sides: the negative x scale mirrors it, so every later animation of
    // the left arrow must keep that sign.
    a->x_scale = (left ? -1 : 1) * 0.85;
    a->y_scale = 0.85;
    a->is_visible = false;
    a->props["id"] = left ? "left" : "right";
    o.items[key] = a;
    // The owner holds the arrow and the arrow holds this listener, so a strong pointer to the
    // owner here would keep all of them alive.
    std::weak_ptr<engine::display::Node> wo = owner_;
    a->add_touch_listener([this, wo, left](const engine::TouchEvent& e) {
      if (!wo.lock()) return false;
      // Paging waits for the end of the touch; a cancelled touch is taken but turns no page.
      if (e.phase == engine::TouchPhase::ended) arrow_touch(left);
      return true;
    });
  }
  for (int s = 1; s <= 3; ++s) {
    const std::string n = std::to_string(s);
    auto tag = o.add_group("tag_group_" + n);
    tag->name = "tag_group_" + n;
    g->insert(tag);
    tag->x = slot_x(s);
    tag->y = opt_.table_top_y + 4;
    auto bg = LibObject::add_image(Json{{"image", "images/interface/kit_food_circle.png"}, {"width", 16}, {"height", 16}}, tag.get());
    if (bg.object) {
      bg.object->name = "qty_bg_" + n;
      o.items["qty_bg_" + n] = bg.object;
    }
    auto text = home_lib_interface::new_text("", 10, tag.get());
    if (text) {
      text->name = "qty_number_" + n;
      o.items["qty_number_" + n] = text;
    }
    tag->is_visible = false;
  }
}

void FoodBrowser::init_food_items() {
  food_table = opt_.load_food_items ? opt_.load_food_items() : std::vector<FoodEntry>{};
  last_index = 1;
  // No entry is expected to have id -1, so set_food_item sees each slot as changed and bounces its
  // item in.
  last_stats = {-1, -1, -1};
  show_food_items();
}

// Fills the slots from the cursor on. With 5 entries and last_index 4 the slots show 4, 5 and 1,
// and the cursor ends at 2, ready for the next page.
void FoodBrowser::show_food_items() {
  auto& o = *owner_raw_;
  const int n = int(food_table.size());
  for (int s = 1; s <= 3; ++s) {
    const std::string k = std::to_string(s);
    o.destroy_item("food_item_" + k);
    o.destroy_item("food_shadow_" + k);
    shown[std::size_t(s - 1)] = ShownItem{};
    auto tag = o.groups["tag_group_" + k];
    // A list shorter than three leaves the remaining slots empty instead of repeating entries.
    if (n < s) {
      if (tag) tag->is_visible = false;
      continue;
    }
    set_food_item(s, last_index, false);
    if (tag) tag->is_visible = true;
    last_index = wrap(last_index + 1, n);
  }
  for (const char* a : {"arrow_left", "arrow_right"})
    if (o.items.count(a)) o.items[a]->is_visible = n > 3;
}

void FoodBrowser::arrow_touch(bool left) {
  auto& o = *owner_raw_;
  // The cursor stands after the three shown entries, so the previous page starts six steps back.
  // With 7 entries and 1, 2, 3 shown the cursor is 4, and six steps lead through 3, 2, 1, 7, 6 to
  // 5: the slots then show 5, 6, 7. The right arrow needs no step, as the cursor is already at its
  // page.
  if (left)
    for (int i = 0; i < 6; ++i) last_index = wrap(last_index - 1, int(food_table.size()));
  sounds::buttonSound();
  const std::string key = left ? "arrow_left" : "arrow_right";
  if (auto a = o.items.count(key) ? o.items[key] : nullptr) {
    const double m = left ? -1 : 1;
    o.cancel_transition(key);
    auto& tw = lib_object::tweens();
    std::weak_ptr<engine::display::Node> wa = a;
    // The chain is put together from its end: p1's callback copies p2, so p2 must have its own
    // callback by then. It plays as 0.7, 0.9, 0.8, with m keeping the mirror sign.
    Params p1(70), p2(60), p3(50);
    p2.on_complete = o.guard([&o, wa, key, m] {
      if (auto n = wa.lock()) o.transitions.set(key, lib_object::tweens().to(n, {{"xScale", 0.8 * m}, {"yScale", 0.8}}, Params(50)));
    });
    p1.on_complete = o.guard([&o, wa, key, m, p2] {
      if (auto n = wa.lock()) o.transitions.set(key, lib_object::tweens().to(n, {{"xScale", 0.9 * m}, {"yScale", 0.9}}, p2));
    });
    o.transitions.set(key, tw.to(a, {{"xScale", 0.7 * m}, {"yScale", 0.7}}, p1));
  }
  show_food_items();
}

void FoodBrowser::set_food_item(int slot, int list_index, bool bounce) {
  auto& o = *owner_raw_;
  const std::string k = std::to_string(slot);
  o.destroy_item("food_item_" + k);
  o.destroy_item("food_shadow_" + k);
  if (list_index < 1 || list_index > int(food_table.size())) return;
  const FoodEntry& entry = food_table[std::size_t(list_index - 1)];
  const Json def = opt_.food_items_def ? opt_.food_items_def(entry.index) : Json();
  if (!def.is_object()) return;
  // A browser with image_def_field set finds the image spec nested under that field; otherwise the
  // definition doubles as the spec. A missing size becomes 30 by 40.
  Json spec = opt_.image_def_field.empty() ? def : def.value(opt_.image_def_field, Json::object());
  if (!spec.contains("width")) spec["width"] = 30;
  if (!spec.contains("height")) spec["height"] = 40;
  const Json shadow = spec.value("shadow", Json::object());
  Json item_spec = spec;
  // The shadow settings are for the shadow drawn here, not for the item's image, so they leave the
  // spec before it is used.
  item_spec.erase("shadow");
  const double s = opt_.items_scale;
  auto* g = opt_.group.get();
  // The shadow first: behind everything else of the browser.
  Json sh{{"image", "images/shop/food/shadow_food.png"},
          {"width", spec["width"].get<double>() * shadow.value("s_x", 1.0)},
          {"height", 15 * shadow.value("s_y", 1.0)}};
  auto sm = LibObject::add_image(sh, g);
  ShownItem& it = shown[std::size_t(slot - 1)];
  it = ShownItem{};
  if (sm.object) {
    g->insert(0, sm.object);
    sm.object->name = "food_shadow_" + k;
    sm.object->x = slot_x(slot) + shadow.value("x", 0.0);
    sm.object->y = opt_.table_top_y + 10 + shadow.value("y", 0.0);
    sm.object->alpha = shadow.value("a", 1.0);
    sm.object->blend = engine::display::BlendMode::multiply;
    sm.object->x_scale = sm.object->y_scale = s;
    o.items["food_shadow_" + k] = sm.object;
    it.shadow = sm.object;
  }
  auto made = LibObject::add_image(item_spec, g);
  if (!made.object) return;
  auto item = made.object;
  item->name = "food_item_" + k;
  // The anchor at the bottom edge makes y the line the item stands on, so the scaling of the
  // bounce doesn't lift its foot off the table.
  item->anchor_y = 1;
  item->x = slot_x(slot);
  item->y = opt_.table_top_y + 10;
  item->x_scale = item->y_scale = s;
  o.items["food_item_" + k] = item;
  it.item = item;
  it.index = slot;
  it.table = list_index;
  // The resting place: a dropped item flies back to it, and food_jump lands on it.
  it.start_x = item->x;
  it.start_y = item->y;
  it.item_id = entry.index;
  it.count = entry.count;
  it.data = def;
  it.is_potion = def.value("is_potion", false);
  it.is_ingredient = opt_.is_ingredient;
  std::weak_ptr<engine::display::Node> wo = owner_;
  item->add_touch_listener([this, wo, slot](const engine::TouchEvent& e) {
    // item_move is looked up at each touch, so the owner may set it after the items are drawn.
    // Until then the touch isn't taken.
    if (!wo.lock() || !item_move) return false;
    return item_move(slot, e);
  });
  // A slot redrawn with the id it showed last stays still; a new id, or the caller's wish, makes
  // it bounce. At a scale of 1.25 the steps are 1.35, 1.2 and back to 1.25.
  if (bounce || last_stats[std::size_t(slot - 1)] != entry.index) {
    auto& tw = lib_object::tweens();
    for (auto& n : {item, sm.object}) {
      if (!n) continue;
      std::weak_ptr<engine::display::Node> wn = n;
      const double sx = n->x_scale, sy = n->y_scale;
      auto key = "bounce_" + n->name;
      Params p3(70);
      Params p2(70);
      p2.on_complete = o.guard([&o, wn, key, s, sx, sy] {
        if (auto m = wn.lock()) o.transitions.set(key, lib_object::tweens().to(m, {{"xScale", sx}, {"yScale", sy}}, Params(70)));
      });
      Params p1(80);
      p1.on_complete = o.guard([&o, wn, key, s, p2] {
        if (auto m = wn.lock()) o.transitions.set(key, lib_object::tweens().to(m, {{"xScale", s - 0.05}, {"yScale", s - 0.05}}, p2));
      });
      o.transitions.set(key, tw.to(n, {{"xScale", s + 0.1}, {"yScale", s + 0.1}}, p1));
    }
  }
  last_stats[std::size_t(slot - 1)] = entry.index;
  // The tag stops at 99, while the entry keeps the real count.
  if (auto t = o.items.count("qty_number_" + k) ? std::dynamic_pointer_cast<engine::display::Text>(o.items["qty_number_" + k]) : nullptr)
    t->text = std::to_string(static_cast<long long>(std::min(entry.count, 99.0)));
  if (auto tag = o.groups["tag_group_" + k]) {
    // The item was just added on top of the group, so the tag is put in again to lie above it.
    tag->remove_self();
    g->insert(tag);
  }
}

void FoodBrowser::pick_up(ShownItem& it, const engine::TouchEvent& e, double lift) {
  it.item->set_focus(e.id);
  it.focus = true;
  touch_start_x_ = e.x;
  touch_start_y_ = e.y;
  double lx = 0, ly = 0;
  it.item->parent()->content_to_local(e.x, e.y, lx, ly);
  // Local y grows downwards, so subtracting the lift raises the item. With the item at y -30, the
  // finger at -50 and a lift of 40 the offset is -20, and follow puts the item at -70, 40 above
  // its place.
  it.move_offset_x = it.item->x - lx;
  it.move_offset_y = it.item->y - ly - lift;
  it.item->remove_self();
  opt_.group->insert(it.item);
}

void FoodBrowser::follow(ShownItem& it, const engine::TouchEvent& e) const {
  double lx = 0, ly = 0;
  it.item->parent()->content_to_local(e.x, e.y, lx, ly);
  it.item->x = lx + it.move_offset_x;
  it.item->y = ly + it.move_offset_y;
  if (globals().utils.check_object_position) globals().utils.check_object_position(it.item.get(), Json::object());
}

void FoodBrowser::let_go(ShownItem& it, const engine::TouchEvent& e) const {
  it.item->release_focus(e.id);
  it.focus = false;
}

bool FoodBrowser::moved_far(const engine::TouchEvent& e) const {
  // A finger gone 3 across and 4 down is exactly 5 away and still counts as a tap.
  return std::hypot(e.x - touch_start_x_, e.y - touch_start_y_) > 5;
}

void FoodBrowser::set_down(int slot) {
  ShownItem& s = shown[std::size_t(slot - 1)];
  if (s.shadow) s.shadow->is_visible = true;
  auto& groups = owner_raw_->groups;
  const std::string key = "tag_group_" + std::to_string(slot);
  if (groups.count(key)) {
    auto tag = groups[key];
    tag->remove_self();
    opt_.group->insert(tag);
  }
}

// Items rise 20 to 25 units and fall back in 75 ms, while their shadows shrink and fade and then
// return to the values read here at the start.
void FoodBrowser::food_jump() {
  auto& r = rt();
  for (int s = 1; s <= 3; ++s) {
    ShownItem& it = shown[std::size_t(s - 1)];
    auto& o = *owner_raw_;
    auto& tw = lib_object::tweens();
    if (it.shadow) {
      std::weak_ptr<engine::display::Node> wn = it.shadow;
      const double sx = it.shadow->x_scale, sy = it.shadow->y_scale, a = it.shadow->alpha;
      Params p(37.5, "inSine");
      p.on_complete = o.guard([&o, wn, sx, sy, a, s] {
        if (auto n = wn.lock())
          o.transitions.set("jump_shadow_" + std::to_string(s),
                            lib_object::tweens().to(n, {{"xScale", sx}, {"yScale", sy}, {"alpha", a}}, Params(37.5, "inSine")));
      });
      o.transitions.set("jump_shadow_" + std::to_string(s), tw.to(it.shadow, {{"xScale", sx * 0.8}, {"yScale", sy * 0.8}, {"alpha", a * 0.7}}, p));
    }
    if (it.item) {
      std::weak_ptr<engine::display::Node> wn = it.item;
      const double y0 = it.start_y, up = double(r.random()(20, 25));
      Params p(37.5, "outSine");
      p.on_complete = o.guard([&o, wn, y0, s] {
        if (auto n = wn.lock())
          o.transitions.set("jump_item_" + std::to_string(s), lib_object::tweens().to(n, {{"y", y0}}, Params(37.5, "inSine")));
      });
      o.transitions.set("jump_item_" + std::to_string(s), tw.to(it.item, {{"y", y0 - up}}, p));
    }
  }
}

// The stock callback gets the id before the redraw, because both ways below overwrite the slot
// that `it` refers to.
void FoodBrowser::use_up(int slot, const std::function<void(int id)>& take_from_stock) {
  ShownItem& it = shown[std::size_t(slot - 1)];
  if (it.table < 1 || it.table > int(food_table.size())) return;
  FoodEntry& entry = food_table[std::size_t(it.table - 1)];
  entry.count = it.count - 1;
  if (take_from_stock) take_from_stock(it.item_id);
  if (entry.count < 1) {
    // `entry` refers into the vector and must not be used after this erase.
    food_table.erase(food_table.begin() + (it.table - 1));
    // Three steps back make the redraw begin where the page began. With 5 entries, 1, 2, 3 shown
    // and the second used up, the cursor goes from 4 to 1, and the slots show the former 1, 3 and
    // 4.
    for (int i = 0; i < 3; ++i) last_index = wrap(last_index - 1, int(food_table.size()));
    show_food_items();
  } else {
    set_food_item(slot, it.table, true);
  }
}

// Gives the ids in slot order; an empty slot is left out, so the result may be shorter than three.
std::vector<int> FoodBrowser::shown_ids() const {
  std::vector<int> out;
  for (const auto& s : shown)
    if (s.item) out.push_back(s.item_id);
  return out;
}

}  // namespace game::land::brewing
