/*
 * Keeps a list of the foods or potions in stock, shows a three-entry window of it in the slots,
 * and turns touches on those pictures into eating, cooking or a flight back. Showing the table
 * rebuilds food_table from the stock; show_food_items() then walks that list from last_index and
 * lets set_food_item() fill the slots. A touch runs through item_move(), which drags the picture
 * and ends in fly(); a flight that reaches the mouth or the oven calls take_one(), which lowers
 * the stock and redraws. In the kitchen a timer or a bus event can add one video entry, which
 * give_reward() later turns into an ordinary food. List positions and slot numbers both count from
 * 1, so the vector is read at position - 1.
 */
#include "game/rooms/kitchen_table.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "game/character/lib_character.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/kitchen_oven.hpp"
#include "game/rooms/kitchen_rv_item.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {

namespace {


constexpr double kSlotStep = 75;
// The mouth is a fixed point in the table's own coordinates. With the default table top of 90, the
// food in slot 2 rests at (0, 110), about 78 from the mouth, so it lies outside the 50 radius
// until it is dragged closer.
constexpr double kMouthX = 20, kMouthY = 35;
constexpr double kMouthRadius = 50, kOvenRadius = 30, kTapTravel = 5, kHiddenOffset = 110;

// Slots 1, 2 and 3 land at x = -75, 0 and 75, centred on the table.
double slot_x(int slot) { return -kSlotStep + kSlotStep * (slot - 1); }

// Sends an action to the stats module and returns its verdict. With check_only the event carries a
// flag, which item_move() uses to ask about eating before it commits to the flight.
lib_stats::GateResult gate(const std::string& action, bool force, bool check_only = false) {
  Json e = {{"action", action}};
  if (check_only) e["check_only"] = true;
  return lib_stats::dispatchEvent(e, force);
}

Json effects_of(const items_def_food::FoodDef& def) {
  Json out = Json::array();
  for (const auto& e : def.effects) out.push_back(Json{{"name", e.name}, {"value", e.value}});
  return out;
}

}  // namespace

// Without an ads object the answer is false, so no video entry is offered.
bool check_is_video_ready(const std::string& hook) {
  auto& ads = globals().lib_ads;
  return ads && ads->check_is_video_ready(hook);
}

// Normalises the parameters so later code needs no checks: anything but an object becomes an empty
// one, any kind other than "bathroom" becomes "kitchen", and an integer id below 1 becomes 1.
// Nothing is drawn here, because build() needs weak_from_this(), which works only once a
// shared_ptr owns the table.
KitchenTable::KitchenTable(Json p, KitchenTableCallbacks callbacks) : cb(std::move(callbacks)) {
  params = p.is_object() ? std::move(p) : Json::object();
  kind = utils::text_field(params, "kind", "kitchen") == "bathroom" ? "bathroom" : "kitchen";
  def_name = kind + "_table";
  if (params.contains("id") && params["id"].is_number_integer()) id = std::max(1, params["id"].get<int>());
  table_top_y = utils::number_field(params, "table_top_y", 90);
  items_scale = utils::number_field(params, "items_scale", 0.75);
  // All three must hold: a kitchen table, the feature flag on, and no override from the caller.
  // The bathroom therefore gets no video entry whatever the flag says.
  allow_rv_item = kind == "kitchen" && constants::flag("rv_food_enabled", true) && !utils::is_true(params, "force_disable_rv_item");
  name = "table";
}

// True from the moment fly() stores its tween until the completion callback clears the slot.
// item_move() refuses to start a new drag in that time.
bool KitchenTable::flying() const { return lib_object::tween_slot(*this, "food_move") != 0; }

// Creates the layers, the furniture, and then the arrows and badges, which stay hidden until
// show_food_items() has something to show. The layers must come first, since set() and the later
// inserts use them.
void KitchenTable::build() {
  add_layer("main")->name = "main";
  add_layer("lights")->name = "lights";
  def = def_list(def_name);
  if (!def.is_array()) {
    log("ERROR - no catalogue list " + def_name + ": the table stays bare");
    def = Json::array();
  }
  set(id);
  // The arrows and the quantity badges.
  const Json& row = variant_row(def, id);
  // Read after set(), which may have fallen back to variant 1, so the width belongs to the variant
  // really shown. At the default 200 the arrows sit at x = -86 and 86.
  const double width = row.is_object() && row.contains("image") ? utils::number_field(row["image"], "width", 200) : 200;
  auto& main = layers["main"];
  for (const std::string side : {"left", "right"}) {
    auto made = add_image(Json{{"image", std::string(kInterfaceImages) + "ui_arrow.png"}, {"width", 36}, {"height", 36}}, main.get());
    if (!made.object) continue;
    const double s = side == "left" ? -1 : 1;
    made.object->name = "arrow_" + side;
    made.object->x = s * 0.43 * width;
    made.object->y = table_top_y + 5;
    // A negative x scale mirrors the one arrow picture for the left side: -0.85 against 0.85.
    made.object->x_scale = 0.85 * s;
    made.object->y_scale = 0.85;
    made.object->is_visible = false;
    // The listener holds a weak pointer, because the table owns the arrow and a shared one would
    // form a cycle that keeps both alive.
    std::weak_ptr<Node> w = weak_from_this();
    made.object->add_touch_listener([w, side](const engine::TouchEvent& e) {
      auto t = std::static_pointer_cast<KitchenTable>(w.lock());
      return t && !t->destroyed() && t->arrow_touch(side, e);
    });
    items["arrow_" + side] = made.object;
  }
  const std::string font = globals().curr_lang.value("font_name", std::string());
  for (int n = 1; n <= 3; ++n) {
    const std::string k = std::to_string(n);
    auto group = std::make_shared<engine::display::Group>();
    group->name = "tag_group_" + k;
    group->x = slot_x(n) + 20;
    group->y = table_top_y + 17;
    group->is_visible = false;
    main->insert(group);
    auto bg = add_image(Json{{"image", std::string(kInterfaceImages) + "kit_food_circle.png"}, {"width", 16}, {"height", 16}},
                        group.get());
    if (bg.object) {
      bg.object->name = "qty_bg_" + k;
      items["qty_bg_" + k] = bg.object;
    }
    auto number = std::make_shared<engine::display::Text>("", font, 10);
    number->name = "qty_number_" + k;
    number->color = {94 / 255.f, 31 / 255.f, 31 / 255.f, 1};
    number->align = engine::display::TextAlign::center;
    group->insert(number);
    items["qty_number_" + k] = number;
    items["tag_group_" + k] = group;
  }
}

// Switches the furniture to another variant and leaves the slot contents alone. An unknown variant
// falls back to 1; if that is missing too, the old furniture is gone, id is 1 and nothing is
// placed.
void KitchenTable::set(int wanted) {
  const Json* row = &variant_row(def, wanted);
  if (!row->is_object()) {
    if (wanted != 1) log("ERROR - " + def_name + " has no variant " + std::to_string(wanted) + ": showing variant 1");
    row = &variant_row(def, 1);
    wanted = 1;
  }
  id = wanted;
  for (const char* k : {"table", "chair_1", "chair_2", "shadow", "light_1", "light_2"}) destroy_item(k);
  if (!row->is_object()) return;
  auto& main = layers["main"];
  auto& lights = layers["lights"];
  auto place = [&](const std::string& key, engine::display::Group* into, bool back) {
    if (!row->contains(key) || !(*row)[key].is_object()) return NodePtr();
    auto made = add_image((*row)[key], into);
    if (!made.object) return NodePtr();
    made.object->name = key;
    // Each call to to_back goes behind the previous one. The table top is placed before the
    // shadow, so the shadow ends up underneath it.
    if (back) into->to_back(made.object.get());
    items[key] = made.object;
    return made.object;
  };
  // The row's `image` is the table top; it swallows touches while the table is enabled.
  if (auto top = place("image", main.get(), true); top) {
    // The picture is stored under "table" instead of its row key, since that is the name the next
    // set() destroys.
    items.erase("image");
    top->name = "table";
    items["table"] = top;
    std::weak_ptr<Node> w = weak_from_this();
    top->add_touch_listener([w](const engine::TouchEvent&) {
      auto t = std::static_pointer_cast<KitchenTable>(w.lock());
      return t && !t->destroyed() && t->enabled;
    });
  }
  place("chair_1", main.get(), false);
  place("chair_2", main.get(), false);
  place("shadow", main.get(), true);
  place("light_1", lights.get(), false);
  place("light_2", lights.get(), false);
  // The slot items stay in front of the new table.
  for (int n = 1; n <= 3; ++n) {
    // Raising shadow, item and badge in this order keeps the badge above the food and the food
    // above its shadow.
    if (auto it = items.find("food_shadow_" + std::to_string(n)); it != items.end()) main->to_front(it->second.get());
    if (slots[n].node) main->to_front(slots[n].node.get());
    if (auto it = items.find("tag_group_" + std::to_string(n)); it != items.end()) main->to_front(it->second.get());
  }
}

// ---- showing ----

void KitchenTable::show(bool on, std::function<void()> callback, bool instant) {
  auto& main = layers["main"];
  auto& lights = layers["lights"];
  // A show or hide may arrive while the previous one still moves the layers; both tweens are
  // dropped so that two animations don't fight over the same y.
  lib_object::cancel_tween_slot(*main, "bouncexy");
  lib_object::cancel_tween_slot(*lights, "bouncexy");
  // Stops set_food_item() from bouncing single items while the whole table moves. It is lifted
  // once the table is fully shown and stays on while the table is hidden.
  no_food_bounce = true;
  shown = on;
  if (instant) {
    if (on) {
      init_food_items();
      main->y = 0;
      lights->y = 0;
      no_food_bounce = false;
    } else {
      // Hiding pushes the table 110 down and the lights 110 up, out of opposite sides.
      main->y = kHiddenOffset;
      lights->y = -kHiddenOffset;
    }
    is_visible = on;
    if (callback) callback();
    return;
  }
  auto done = guard([this, on, callback] {
    // The table turns invisible at the end of the slide, not at its start, or the slide out would
    // not be seen.
    if (!on) is_visible = false;
    else no_food_bounce = false;
    if (callback) callback();
  });
  ui_effects::BounceXYParams m, l;
  m.fixed = l.fixed = true;
  m.name = l.name = "bouncexy";
  if (on) {
    init_food_items();
    is_visible = true;
    // Past the halfway point (y above 55) the table counts as coming from hiding, and the food
    // hops as it arrives. Showing a table that is already up gives the small bounce without the
    // hop.
    const bool from_hidden = main->y > kHiddenOffset / 2;
    m.offsets_x = l.offsets_x = {0, 0, 0};
    m.offsets_y = {-8, 3, 0};
    l.offsets_y = {8, -3, 0};
    m.times = l.times = {150, 50, 25};
    if (from_hidden) m.step_callbacks = {guard([this] { food_jump(); })};
  } else {
    m.offsets_x = l.offsets_x = {0, 0, 0};
    m.offsets_y = {0, -10, kHiddenOffset};
    l.offsets_y = {0, 10, -kHiddenOffset};
    m.times = l.times = {100, 100, 100};
  }
  // Both layers run with the same times, so the end callback hangs on one of them; on both it
  // would run twice.
  m.callback = done;
  ui_effects::bouncexy(main, m);
  ui_effects::bouncexy(lights, l);
}

// Rebuilds the list from the stock, which also drops a video entry that was in it, rewinds the
// carousel to the first entry and restarts the wait for a video.
void KitchenTable::init_food_items() {
  food_table.clear();
  const bool potions = kind == "bathroom";
  for (const auto& d : items_def_food::all()) {
    // The bathroom takes potions and the kitchen everything else; disabled items appear in
    // neither.
    if (d.disabled || d.is_potion != potions) continue;
    const double qty = lib_stats::get_food_qty(d.id);
    if (qty > 0) food_table.push_back({d.id, static_cast<int>(qty), false});
  }
  last_index = 1;
  // No slot remembers a food any more, so every food placed next counts as new for the bounce test
  // in set_food_item().
  last_stats = {-1, -1, -1};
  show_food_items();
  rv_suppressed = false;
  start(true);
}

// Empties a slot: shadow, picture and record. The badge is left as it was, so a caller that
// doesn't refill the slot must hide it.
void KitchenTable::remove_slot(int slot) {
  const std::string k = std::to_string(slot);
  destroy_item("food_shadow_" + k);
  if (slots[slot].node) {
    auto node = slots[slot].node;
    if (auto it = items.find("food_item_" + k); it != items.end() && it->second == node) items.erase(it);
    // A box parked in tmp_rv_item is about to be placed again, so it is detached without being
    // destroyed. Other library objects are destroyed first, and plain pictures have their running
    // tweens cancelled.
    if (auto box = std::dynamic_pointer_cast<RvItem>(node); box && box == tmp_rv_item) {
      node->remove_self();
    } else if (auto obj = std::dynamic_pointer_cast<lib_object::LibObject>(node)) {
      obj->destroy();
      node->remove_self();
    } else {
      lib_object::cancel_owned(*node);
      node->remove_self();
    }
  }
  slots[slot] = SlotItem{};
}

// The count matters only when the badge is turned on. It is capped for display: 120 units show as
// 99, while the stock keeps the real number.
void KitchenTable::show_badge(int slot, bool on, int count) {
  const std::string k = std::to_string(slot);
  auto it = items.find("tag_group_" + k);
  if (it == items.end()) return;
  it->second->is_visible = on;
  if (!on) return;
  if (auto t = std::dynamic_pointer_cast<engine::display::Text>(items["qty_number_" + k])) t->text = std::to_string(std::min(count, 99));
  layers["main"]->to_front(it->second.get());
}

void KitchenTable::show_food_items() {
  // A video food box in a slot survives the rebuild.
  if (allow_rv_item) {
    // The box is parked before the loop below, because remove_slot() would otherwise destroy it
    // and set_food_item() would have to build a new one.
    for (int n = 1; n <= 3 && !tmp_rv_item; ++n)
      if (auto box = std::dynamic_pointer_cast<RvItem>(slots[n].node)) tmp_rv_item = box;
  }
  // Fills the slots from last_index and wraps at the end: with 5 entries and last_index 4 the
  // slots show entries 4, 5 and 1. With 2 entries the third slot stays empty, so nothing appears
  // twice.
  int p = last_index;
  const int size = static_cast<int>(food_table.size());
  for (int n = 1; n <= 3; ++n) {
    remove_slot(n);
    if (size < n) {
      show_badge(n, false);
      continue;
    }
    if (p >= 1 && p <= size) {
      set_food_item(n, p);
      if (food_table[p - 1].is_video) show_badge(n, false);
    }
    p = p + 1 > size ? 1 : p + 1;
  }
  if (tmp_rv_item) {
    // If the video entry has left the list or scrolled out of the window, no slot took the parked
    // box and it is destroyed here. Either way tmp_rv_item ends up empty.
    bool placed = false;
    for (int n = 1; n <= 3; ++n) placed = placed || slots[n].node == tmp_rv_item;
    if (!placed) tmp_rv_item->destroy();
    if (!placed) tmp_rv_item->remove_self();
    tmp_rv_item.reset();
  }
  // Up to three entries fit at once, so the arrows appear from the fourth on.
  for (const char* a : {"arrow_left", "arrow_right"})
    if (auto it = items.find(a); it != items.end()) it->second->is_visible = size > 3;
}

// Clears the slots but keeps food_table and last_index, so show_food_items() can bring the same
// window back. It also stops the video listener and timer, which that call does not restart.
void KitchenTable::hide_food_items() {
  start(false);
  for (int n = 1; n <= 3; ++n) {
    remove_slot(n);
    show_badge(n, false);
  }
  for (const char* a : {"arrow_left", "arrow_right"})
    if (auto it = items.find(a); it != items.end()) it->second->is_visible = false;
}

std::shared_ptr<RvItem> KitchenTable::make_rv_item() {
  auto box = new_rv_item(rewarded_item_id, std::static_pointer_cast<KitchenTable>(shared_from_this()));
  return box;
}

// Puts one list entry into one slot, replacing what was there. Out-of-range arguments change
// nothing, but an unknown food id or a failed picture leaves the slot empty, as the old content
// has already gone.
void KitchenTable::set_food_item(int slot, int position, bool bounce) {
  if (slot < 1 || slot > 3 || position < 1 || position > static_cast<int>(food_table.size())) return;
  remove_slot(slot);
  // A copy, so the values stay fixed whatever happens to the list.
  const TableEntry entry = food_table[position - 1];
  auto& main = layers["main"];
  SlotItem it;
  it.index = slot;
  it.table = position;
  it.item_id = entry.index;
  it.count = entry.count;
  it.is_video = entry.is_video;
  const items_def_food::FoodDef* d = entry.is_video ? nullptr : items_def_food::get(entry.index);
  if (entry.is_video) {
    std::shared_ptr<RvItem> box = tmp_rv_item;
    if (!box) {
      // The reward is drawn once and kept, so a box that is rebuilt after scrolling still offers
      // the same food.
      if (!rewarded_item_id) select_reward();
      box = make_rv_item();
    }
    main->insert(box);
    box->index = slot;
    box->table = position;
    it.node = box;
  } else {
    if (!d) return;
    it.is_potion = d->is_potion;
    it.data = d->raw;
    Json look = {{"image", utils::text_field(d->raw, "image")},
                 {"width", utils::number_field(d->raw, "width", 48)},
                 {"height", utils::number_field(d->raw, "height", 48)},
                 {"anchor_y", 1}};
    if (!d->raw.contains("image")) log("ERROR - food " + std::to_string(d->id) + " has no picture: showing a placeholder");
    auto made = add_image(look, main.get());
    if (!made.object) return;
    it.node = made.object;
    std::weak_ptr<Node> w = weak_from_this();
    // The listener remembers the slot number, not the food, and item_move() looks up what the slot
    // holds at that time.
    made.object->add_touch_listener([w, slot](const engine::TouchEvent& e) {
      auto t = std::static_pointer_cast<KitchenTable>(w.lock());
      return t && !t->destroyed() && t->item_move(slot, e);
    });
  }
  const double s = entry.is_video ? 0.9 : items_scale;
  auto node = it.node;
  node->name = "food_item_" + std::to_string(slot);
  node->x = slot_x(slot);
  node->y = entry.is_video ? table_top_y : table_top_y + 20;
  node->anchor_y = 1;
  node->x_scale = node->y_scale = s;
  // The resting place is stored because a drag overwrites the node's own position; fly_back() and
  // food_jump() return to it.
  it.start_x = node->x;
  it.start_y = node->y;
  it.orig_y = node->y;
  items["food_item_" + std::to_string(slot)] = node;
  // The shadow under it.
  const Json sh = it.data.is_object() && it.data.contains("shadow") ? it.data["shadow"] : Json::object();
  const double w = d ? utils::number_field(d->raw, "width", 48) : 82;
  auto shadow = add_image(Json{{"image", "images/shop/food/shadow_food.png"},
                               {"width", w * utils::number_field(sh, "s_x", 1)},
                               {"height", 15 * utils::number_field(sh, "s_y", 1)},
                               {"alpha", utils::number_field(sh, "a", 1)},
                               {"blend", "multiply"}},
                          main.get());
  if (shadow.object) {
    shadow.object->name = "food_shadow_" + std::to_string(slot);
    // The offsets are taken from the picture's centre.
    const double h = d ? utils::number_field(d->raw, "height", 48) : 0;
    shadow.object->x = node->x + utils::number_field(sh, "x", 0) * items_scale;
    // The node is anchored at its bottom edge, so half the height is taken off to reach the
    // centre. A 48 high food at scale 0.75 with no offset gets its shadow 18 above its base.
    shadow.object->y = node->y + (utils::number_field(sh, "y", 0) - h / 2) * items_scale;
    shadow.object->x_scale = shadow.object->y_scale = items_scale;
    shadow.object->is_visible = !entry.is_video;
    items["food_shadow_" + std::to_string(slot)] = shadow.object;
  }
  // The shadow was inserted after the picture and would cover it without this.
  main->to_front(node.get());
  // Stored before the bounce, since bounce_slot() reads the slot record.
  slots[slot] = it;
  // A redraw that puts the same food back into the slot stays still; a changed food bounces, as
  // does one the caller forces, unless the table itself is moving.
  if ((bounce || last_stats[slot - 1] != entry.index) && !no_food_bounce) bounce_slot(slot);
  last_stats[slot - 1] = entry.index;
  if (!entry.is_video) show_badge(slot, true, entry.count);
}

// Swells, dips and settles on the resting scale: at 0.75 it runs 0.85, 0.70, 0.75. The last step
// must equal the scale set_food_item() gave, or the item would stay resized.
void KitchenTable::bounce_slot(int slot) {
  const double s = slots[slot].is_video ? 0.9 : items_scale;
  ui_effects::BounceParams b;
  b.scales = {s + 0.1, s - 0.05, s};
  b.times = {80, 70, 70};
  if (slots[slot].node) ui_effects::bounce(slots[slot].node, b);
  if (auto it = items.find("food_shadow_" + std::to_string(slot)); it != items.end()) {
    ui_effects::BounceParams bs = b;
    bs.scales = {items_scale + 0.1, items_scale - 0.05, items_scale};
    ui_effects::bounce(it->second, bs);
  }
}

// Each food hops 20 to 25 up and back to its stored base, so repeated hops don't drift. The shadow
// shrinks and fades over the same 37.5 ms as the rise, then recovers during the fall. The video
// box stays put.
void KitchenTable::food_jump() {
  for (int n = 1; n <= 3; ++n) {
    auto node = slots[n].node;
    if (!node || slots[n].is_video) continue;
    const double rise = static_cast<double>(rt().random()(20, 25));
    const double base = slots[n].orig_y;
    ui_effects::BounceXYParams j;
    j.fixed = true;
    j.offsets_x = {node->x, node->x};
    j.offsets_y = {base - rise, base};
    j.times = {37.5, 37.5};
    j.easings = {"outSine", "inSine"};
    ui_effects::bouncexy(node, j);
    if (auto it = items.find("food_shadow_" + std::to_string(n)); it != items.end()) {
      auto sh = it->second;
      const double a = sh->alpha;
      engine::tween::Params p(37.5, "inSine");
      std::weak_ptr<Node> ws = sh;
      const double s = items_scale;
      p.on_complete = [ws, a, s] {
        if (auto x = ws.lock()) lib_object::tweens().to(x, {{"xScale", s}, {"yScale", s}, {"alpha", a}}, engine::tween::Params(37.5));
      };
      lib_object::tweens().to(sh, {{"xScale", 0.8 * s}, {"yScale", 0.8 * s}, {"alpha", 0.7 * a}}, p);
    }
  }
}

// ---- the carousel ----

bool KitchenTable::arrow_touch(const std::string& side, const engine::TouchEvent& e) {
  // A disabled table lets the touch through. An enabled one consumes every phase but acts on
  // release.
  if (!enabled) return false;
  if (e.phase != engine::TouchPhase::ended) return true;
  const int size = static_cast<int>(food_table.size());
  if (size == 0) return true;
  // Moves the window by one entry, not by a page, and wraps: with 5 entries, right from 5 leads to
  // 1 and left from 1 leads to 5.
  if (side == "right") last_index = last_index + 1 > size ? 1 : last_index + 1;
  else last_index = last_index - 1 < 1 ? size : last_index - 1;
  rooms::play("button_sound");
  auto arrow = items["arrow_" + side];
  const double f = side == "left" ? -1 : 1;
  ui_effects::BounceParams b;
  // The factor keeps the sign from build(), so the left arrow stays mirrored, and the last values
  // match its resting scale.
  b.scales_x = {0.7 * f, 0.9 * f, 0.85 * f};
  b.scales_y = {0.7, 0.9, 0.85};
  b.times = {70, 60, 50};
  if (arrow) ui_effects::bounce(arrow, b);
  show_food_items();
  return true;
}

// ---- feeding ----

bool KitchenTable::at_mouth(const Node& item) const { return std::hypot(item.x - kMouthX, item.y - kMouthY) <= kMouthRadius; }
// Meaningful only with an oven: without one the point stays at (0, 0), so callers check oven()
// first.
bool KitchenTable::at_oven(const Node& item) const { return std::hypot(item.x - oven_x, item.y - oven_y) <= kOvenRadius; }

// Moves and scales a slot's picture to a point, then calls done. An empty slot does nothing, and
// done is not called then.
void KitchenTable::fly(int slot, double tx, double ty, double scale, double ms, const std::string& easing,
                       std::function<void()> done) {
  auto node = slots[slot].node;
  if (!node) return;
  engine::tween::Params p(ms, easing);
  p.on_complete = guard([this, done] {
    // Cleared before done runs, so the work after the flight already sees flying() as false.
    lib_object::clear_tween_slot(*this, "food_move");
    if (done) done();
  });
  auto id = lib_object::tweens().to(node, {{"x", tx}, {"y", ty}, {"xScale", scale}, {"yScale", scale}}, p);
  lib_object::set_tween_slot(*this, "food_move", id);
}

// Returns a dropped food to its resting place. The shadow comes back on landing, not earlier, so
// it doesn't lie on the table without its food.
void KitchenTable::fly_back(int slot) {
  const SlotItem& it = slots[slot];
  if (!it.node) return;
  fly(slot, it.start_x, it.start_y, items_scale, 300, "outSine", [this, slot] {
    if (auto s = items.find("food_shadow_" + std::to_string(slot)); s != items.end()) s->second->is_visible = true;
    if (auto g = items.find("tag_group_" + std::to_string(slot)); g != items.end() && g->second->is_visible)
      layers["main"]->to_front(g->second.get());
  });
}

// Handles a whole drag for one slot. Returning true consumes the touch. On release the mouth is
// tested before the oven, and when neither takes the food it flies back.
bool KitchenTable::item_move(int slot, const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled) return false;
  SlotItem& it = slots[slot];
  auto node = it.node;
  if (!node) return false;
  auto dog = pet();
  const bool seated = dog && dog->current_state == "table";
  auto& main = layers["main"];
  double lx = 0, ly = 0;
  main->content_to_local(e.x, e.y, lx, ly);
  if (e.phase == TouchPhase::began) {
    // One food moves at a time: a second touch during a drag or a flight is swallowed without
    // effect.
    if (flying() || drag_.active) return true;
    node->set_focus(e.id);
    drag_ = Drag{};
    drag_.active = true;
    // Keeps the point where the finger took hold, so the food doesn't jump to centre itself under
    // the finger.
    drag_.dx = node->x - lx;
    drag_.dy = node->y - ly;
    main->to_front(node.get());
    if (seated) {
      dog->set_eyes_target(node);
      // Decided once per drag; the moves and the release below both rely on this answer.
      dog->dont_want_it = lib_stats::refuses_food(it.is_potion);
      dog->mouth_opened = false;
    }
    // Remembers whether the door was open before the drag, so that the drag closes only a door it
    // opened itself.
    if (auto o = oven()) o->was_opened = o->check_opened();
    return true;
  }
  if (!drag_.active) return true;
  // Measured from the touch's start to its current point. A shift of (3, 4) is exactly 5 and still
  // counts as a tap; more counts as a drag.
  const bool travelled = std::hypot(e.x - e.x_start, e.y - e.y_start) > kTapTravel;
  if (e.phase == TouchPhase::moved) {
    node->x = lx + drag_.dx;
    node->y = ly + drag_.dy;
    if (auto& check = globals().utils.check_object_position) check(node.get(), Json::object());
    if (travelled) {
      drag_.moved = true;
      if (auto s = items.find("food_shadow_" + std::to_string(slot)); s != items.end()) s->second->is_visible = false;
    }
    if (seated) {
      const bool near = at_mouth(*node);
      // mouth_opened makes the pet react when the food enters or leaves the mouth area, not on
      // every move inside it.
      if (near && !dog->mouth_opened) {
        dog->mouth_opened = true;
        if (dog->dont_want_it) gate("eat_no", false);
        else gate("open_mouth", it.is_potion);
      } else if (!near && dog->mouth_opened) {
        dog->mouth_opened = false;
        gate("idle", false);
      }
    }
    if (auto o = oven(); o && !o->is_cooking) {
      // While food cooks the door is left alone; otherwise it opens as the food comes near and
      // closes as it leaves.
      if (at_oven(*node)) {
        if (!o->check_opened()) o->open(true);
      } else if (o->check_opened() && !o->was_opened) {
        o->open(false);
      }
    }
    return true;
  }
  if (e.phase != TouchPhase::ended && e.phase != TouchPhase::cancelled) return true;
  node->release_focus(e.id);
  drag_.active = false;
  if (dog) {
    dog->set_follow_eyes(false);
    dog->reset_eyes();
  }
  const bool tap = !travelled;
  if (seated && (at_mouth(*node) || tap)) {
    // Asked in check-only form before anything changes; on refusal the food goes back and the
    // stock stays as it was.
    if (!gate("eat", it.is_potion, true).allowed) {
      fly_back(slot);
      return true;
    }
    if (dog->dont_want_it) {
      fly_back(slot);
      // A dragged food already triggered the refusal when it came near the mouth. A tap skipped
      // that step, so it is sent here.
      if (tap) gate("eat_no", false);
      return true;
    }
    eat(slot);
    return true;
  }
  if (auto o = oven()) {
    if (!o->is_cooking && at_oven(*node)) {
      // Copied now, because take_one() rewrites or empties the slot before the callback needs the
      // id.
      const int food = it.item_id;
      fly(slot, oven_x, oven_y + 5, 0.5, 250, "inSine", [this, slot, food] {
        // Out of the stock and into the oven in one write.
        lib_stats::Change change;
        take_one(slot);
        if (cb.oven_callback) cb.oven_callback(food);
      });
      return true;
    }
    if (o->check_opened() && !o->was_opened) o->open(false);
    fly_back(slot);
    return true;
  }
  fly_back(slot);
  if (seated) lib_stats::post_action("idle", Json::object(), false);
  return true;
}

// Starts the flight to the mouth; effects and stock change when it lands. The shadow is hidden
// here because a tap never went through the drag that hides it.
void KitchenTable::eat(int slot) {
  rooms::play("suck_food");
  lib_stats::post_action("open_mouth", Json::object(), false);
  if (auto p = pet()) p->mute();
  if (auto s = items.find("food_shadow_" + std::to_string(slot)); s != items.end()) s->second->is_visible = false;
  const int food = slots[slot].item_id;
  fly(slot, kMouthX - 7, kMouthY + 12, 0.25, 250, "inSine", [this, slot, food] {
    if (slots[slot].node) slots[slot].node->is_visible = false;
    const items_def_food::FoodDef* d = items_def_food::get(food);
    // An id without a definition still costs one unit but gives no effects and no callback.
    if (!d) {
      take_one(slot);
      return;
    }
    Json effects = effects_of(*d);
    std::string action = "eat";
    if (!d->is_potion) {
      // Ordinary food adds 1 to "wc" on top of its own effects; potions don't.
      effects.push_back(Json{{"name", "wc"}, {"value", 1}});
    } else {
      // A "potion_big" counts as good; any other type, or none, as bad.
      action = d->type.value_or("") == "potion_big" ? "eat_potion_good" : "eat_potion_bad";
      const std::string emitter = preset_emitter("potions_eat");
      auto& kit = engine::particles::Kit::global(rt());
      // The emitter is set up at the first potion and reused afterwards. The second check covers a
      // setup that produced none.
      if (!kit.has_emitter(emitter)) {
        init_potions_eat_particles(Json::object(), std::static_pointer_cast<engine::display::Group>(shared_from_this()));
        if (kit.has_emitter(emitter)) {
          kit.set_group(emitter, std::static_pointer_cast<engine::display::Group>(shared_from_this()));
          kit.set_position(emitter, 20, 15);
        }
      }
      kit.start(emitter, true);
      rooms::play("eat_potion");
      utils::logEvent("use_potion", Json{{"potion_name", d->name}});
      utils::logEvent("use_potion_bathroom", Json{{"potion_name", d->name}});
    }
    // For a disease food the effects travel with "get_sick" and the eating action goes without
    // them, so they are not sent twice.
    if (d->is_disease) {
      lib_stats::post_action(action, Json::object(), false);
      lib_stats::post_action("get_sick", Json{{"effects", effects}, {"log_event", true}}, false);
    } else {
      lib_stats::post_action(action, Json{{"effects", effects}}, false);
    }
    rt().bus().post("daily_challenge", Json{{"task", d->name + "_eat"}});
    // Comes before the callback, so the callback finds the list and the stock already lowered.
    take_one(slot);
    if (cb.eat_callback) cb.eat_callback(food);
  });
}

// Uses up one unit of the slot's food in both the list and the stock. An entry with units left is
// redrawn in place; one that runs out leaves the list and the whole window is redrawn.
void KitchenTable::take_one(int slot) {
  // A copy, since the redraw below resets the slot record.
  const SlotItem it = slots[slot];
  const int position = it.table;
  if (position < 1 || position > static_cast<int>(food_table.size())) return;
  TableEntry& entry = food_table[position - 1];
  entry.count = it.count - 1;
  lib_stats::inc_food_qty(it.item_id, -1, true);
  if (entry.count < 1) {
    food_table.erase(food_table.begin() + (position - 1));
    const int size = static_cast<int>(food_table.size());
    // Eating the last entry from slot 1 wraps the window: with 4 entries and last_index 4, entry 4
    // goes and the slots show 1, 2, 3.
    if (slot == 1 && last_index > size && last_index == position) last_index = 1;
    // If an earlier entry went instead, the start moves down with the list: entry 1 eaten from
    // slot 2 makes old entry 4 the new 3, and it stays in slot 1.
    if (last_index > size) last_index = size;
    show_food_items();
  } else {
    // The food id is unchanged, so the bounce has to be forced.
    set_food_item(slot, position, true);
  }
}

// ---- the video entry ----

void KitchenTable::start(bool on) {
  if (!allow_rv_item) return;
  // Removing the old listener and timer first makes repeated calls harmless: init_food_items()
  // runs this at each show, and listeners would pile up otherwise.
  if (rv_listener_) rt().bus().remove(rv_listener_);
  rv_listener_ = 0;
  cancel_timer("rv_item_on_show");
  if (!on) return;
  std::weak_ptr<Node> w = weak_from_this();
  rv_listener_ = rt().bus().add("rewarded_video_event", [w](Json& e) {
    auto t = std::static_pointer_cast<KitchenTable>(w.lock());
    if (t && !t->destroyed()) t->rewarded_video_event(e);
  });
  // One second after showing, the table sends itself a "preload" event, in case a video was ready
  // before the listener existed.
  timers.set("rv_item_on_show", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
    timers.erase("rv_item_on_show");
    rewarded_video_event(Json{{"action", "preload"}});
  })));
}

// Suppression doesn't stop the timer or the listener; rewarded_video_event() drops what arrives
// meanwhile. Lifting it starts a new one-second wait, so an event missed in between is made up
// for.
void KitchenTable::suppress_rv_event(bool on) {
  rv_suppressed = on;
  if (on) return;
  cancel_timer("rv_item_on_show");
  timers.set("rv_item_on_show", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
    timers.erase("rv_item_on_show");
    rewarded_video_event(Json{{"action", "preload"}});
  })));
}

// Adds the video entry on a "preload" event if the table allows it, it isn't suppressed, the
// session permits videos and one is ready now.
void KitchenTable::rewarded_video_event(const Json& event) {
  if (utils::text_field(event, "action") != "preload") return;
  if (!allow_rv_item || rv_suppressed || !utils::is_true(globals().session, "show_video")) return;
  if (!check_is_video_ready(constants::text("rv_name_shop_food", "shop_food_video"))) return;
  add_rv_item();
}

void KitchenTable::enable_rv_item() {
  for (int n = 1; n <= 3; ++n)
    if (auto box = std::dynamic_pointer_cast<RvItem>(slots[n].node)) box->enable(true);
}

void KitchenTable::add_rv_item() {
  cancel_timer("rv_item_on_show");
  // The list holds at most one video entry; if it is there already, a box on show is just enabled
  // again.
  for (const auto& e : food_table)
    if (e.is_video) {
      enable_rv_item();
      return;
    }
  // The entry goes in at slot 1's position and pushes the rest along. If slot 1 shows entry 3, the
  // video becomes entry 3 and the former food moves to slot 2 as entry 4. An empty slot 1 means
  // position 1.
  const int p = slots[1].node ? slots[1].table : 1;
  food_table.insert(food_table.begin() + std::clamp(p - 1, 0, static_cast<int>(food_table.size())), TableEntry{-1, 1, true});
  last_index = p;
  if (cb.hide_store_button) cb.hide_store_button();
  show_food_items();
}

// Draws the food a video will pay out and stores it in rewarded_item_id. Potions, outside items
// and foods priced below 5 are left out, and a missing price counts as 0. With no candidate the
// stored id is cleared.
std::optional<int> KitchenTable::select_reward() {
  const Json* lv = lib_stats::get_stats_data("level");
  const double level = lv && lv->is_number() ? lv->get<double>() : 1;
  std::vector<int> all, no_stock, locked;
  for (const auto& d : items_def_food::all()) {
    if (d.is_potion || d.is_outside) continue;
    const double price = d.raw.contains("price") && d.raw["price"].is_number() ? d.raw["price"].get<double>() : 0;
    if (price < 5) continue;
    all.push_back(d.id);
    if (lib_stats::get_food_qty(d.id) < 1) {
      no_stock.push_back(d.id);
      const double lock = d.raw.contains("locked") && d.raw["locked"].is_number() ? d.raw["locked"].get<double>() : 0;
      // Locked means not owned and above the player's level; such foods are in no_stock as well.
      if (!(lib_stats::is_food_owned(d.id) || lock <= level)) locked.push_back(d.id);
    }
  }
  // Prefers locked foods if there are at least 3, then foods out of stock, then all candidates.
  // With 2 locked among 6 out of stock, the draw is from the 6.
  const std::vector<int>& from = locked.size() >= 3 ? locked : !no_stock.empty() ? no_stock : all;
  if (from.empty()) {
    rewarded_item_id.reset();
    return std::nullopt;
  }
  // The draw counts from 1, so one is subtracted to get an index.
  rewarded_item_id = from[static_cast<std::size_t>(rt().random()(static_cast<long long>(from.size())) - 1)];
  return rewarded_item_id;
}

// Pays out the stored reward and turns the video entry into an ordinary food with one unit at the
// same position.
void KitchenTable::give_reward(int slot, int position) {
  const std::optional<int> food = rewarded_item_id;
  // Cleared before anything is paid, so a second call finds no reward, and the next video entry
  // draws a new one.
  rewarded_item_id.reset();
  const items_def_food::FoodDef* d = food ? items_def_food::get(*food) : nullptr;
  if (!d) {
    log("ERROR: no item found");
    return;
  }
  lib_stats::inc_food_qty(*food, 1, true);
  if (position >= 1 && position <= static_cast<int>(food_table.size())) food_table[position - 1] = TableEntry{*food, 1, false};
  // Replacing the slot's content also destroys the video box through remove_slot().
  set_food_item(slot, position, true);
  show_badge(slot, true, 1);
  utils::logEvent("rewarded_video", Json{{"rewarded_video_reward", "food_table"}});
  utils::logEvent("rewarded_video_food", Json{{"rewarded_video_reward", d->name}});
  auto& session = globals().session;
  session["shown_videos"] = utils::number_field(session, "shown_videos", 0) + 1;
  utils::saveSession();
}

void KitchenTable::destroy() {
  if (destroyed()) return;
  start(false);
  // start(false) returns early on a table without video entries, so the listener is checked here
  // on its own.
  if (rv_listener_) rt().bus().remove(rv_listener_);
  rv_listener_ = 0;
  init_potions_eat_particles(Json{{"destroy", true}});
  for (int n = 1; n <= 3; ++n) remove_slot(n);
  if (tmp_rv_item) tmp_rv_item->destroy();
  tmp_rv_item.reset();
  LibObject::destroy();
}

// The way to create a table: it is built, placed, tied to the oven and left hidden but enabled
// until show(true).
KitchenTablePtr new_kitchen_table(Json params, engine::display::Group* group, KitchenTableCallbacks callbacks,
                                  const std::shared_ptr<KitchenOven>& oven_ref) {
  auto t = std::make_shared<KitchenTable>(std::move(params), std::move(callbacks));
  t->build();
  t->x = utils::number_field(t->params, "x", 0);
  t->y = utils::number_field(t->params, "y", 0);
  if (group) group->insert(t);
  if (oven_ref) {
    t->oven_ref = oven_ref;
    double cx = 0, cy = 0;
    // The oven's point is taken once, 30 above its origin, and converted into table coordinates,
    // so the table must already have its position and parent.
    oven_ref->local_to_content(0, -30, cx, cy);
    t->layers["main"]->content_to_local(cx, cy, t->oven_x, t->oven_y);
  }
  // Runs after the conversion, because hiding shifts the main layer by 110 and would put the
  // oven's point off by as much.
  t->show(false, nullptr, true);
  t->enable(true);
  return t;
}

}  // namespace game::home_lib_inventory
