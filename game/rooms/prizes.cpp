/*
 * Hides food prizes behind props, hands them out when the right prop is touched, and keeps those
 * lying on the floor in saved data. Hiding fills the prize_locations table; a nosing event clears
 * a spot there and leads to friend_give_prize, which draws a food row, records it in found_prizes
 * and lets the prize jump to the floor. Collecting moves that record into the food stock, and
 * loading lays the remaining records out again. Keys of the form found_prize_N tie the room's
 * items and transitions to the saved table, so the load must set the counter before a new prize is
 * numbered.
 */
#include "game/rooms/prizes.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/core/json_file.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/props.hpp"
#include "game/rooms/room.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {
namespace {

// Whole seconds, so saved times and the timeout checks share the same rounding.
double now_s() { return std::floor(rt().device_clock().seconds()); }
// contains has to run before the lookup: on a const Json, [] with a missing key is undefined
// behaviour.
bool is_num(const Json& t, const char* k) { return t.is_object() && t.contains(k) && t[k].is_number(); }
constexpr const char* kPrefix = "found_prize_";

// Integers alone count as ids: 3 is looked up, while 3.0 or "3" gives null.
const items_def_food::FoodDef* food_row(const Json& id) {
  if (!id.is_number_integer()) return nullptr;
  return items_def_food::get(id.get<int>());
}

// A stored found prize is usable when it names a food row and a point.
bool usable_entry(const Json& e) {
  // is_object comes first because value() throws on other JSON types. friend_load_found_prizes
  // reads x and y as doubles without a check of its own and relies on this test.
  return e.is_object() && food_row(e.value("item_id", Json())) && is_num(e, "x") && is_num(e, "y") &&
         e.contains("room") && e["room"].is_string();
}

// The number behind the prefix, used to restore the order of finding: found_prize_12 gives 12. A
// foreign key, an empty or non-digit tail, or more than nine digits gives 0; the length limit
// keeps stoll from overflowing and throwing.
long long key_number(const std::string& key) {
  const std::string tail = key.rfind(kPrefix, 0) == 0 ? key.substr(std::string(kPrefix).size()) : "";
  if (tail.empty() || !std::all_of(tail.begin(), tail.end(), ::isdigit) || tail.size() > 9) return 0;
  return std::stoll(tail);
}

// Whether any spot of the table still holds a prize.
bool any_pending(const Json& locations) {
  if (!locations.is_object()) return false;
  // Handles both shapes of a spot, a bool for a whole prop and an object of bools for its parts. A
  // room left as {} holds nothing.
  for (auto& [room, items] : locations.items()) {
    if (!items.is_object()) continue;
    for (auto& [item, v] : items.items()) {
      if (v.is_boolean() && v.get<bool>()) return true;
      if (v.is_object())
        for (auto& [part, pv] : v.items())
          if (pv.is_boolean() && pv.get<bool>()) return true;
    }
  }
  return false;
}

// Potions carry their own name in the row; other food is looked up through name_index.
std::string prize_name(const Json& def) {
  if (utils::is_true(def, "is_potion")) return utils::text_field(def, "name");
  return lib_stats::get_item_name("food_names", def.value("name_index", Json()));
}

}  // namespace

const std::vector<PrizeSpot>& hidden_prize_spots() {
  struct Spots {
    bool ready = false;
    std::vector<PrizeSpot> list;
  };
  auto& s = globals().module<Spots>();
  if (!s.ready) {
    // Set before the file is read, so a failed read is not tried again and later calls get the
    // empty list.
    s.ready = true;
    auto text = utils::read_file(globals().resource_dir / "data/hidden_prizes.json");
    Json d = text ? engine::native::parse_json_value(*text) : Json();
    if (!d.is_object() || !d.contains("spots") || !d["spots"].is_array()) {
      log("ERROR - data/hidden_prizes.json is missing or broken: no prize can hide");
      return s.list;
    }
    for (const auto& row : d["spots"])
      if (row.is_object())
        s.list.push_back({utils::text_field(row, "room"), utils::text_field(row, "item"), utils::text_field(row, "part")});
  }
  return s.list;
}

Json pick_prize_locations(int lo, int hi) {
  const auto& spots = hidden_prize_spots();
  Json out = Json::object();
  if (spots.empty()) return out;
  // With 36 spots, a request for 40 becomes 36; a negative draw becomes 0.
  const long long want = std::clamp<long long>(rnd(lo, hi), 0, static_cast<long long>(spots.size()));
  std::vector<std::size_t> order(spots.size());
  std::iota(order.begin(), order.end(), 0);
  // The opening steps of a shuffle: slot i swaps with a random slot from i to the end, so a spot
  // already taken cannot come up again. From 0,1,2,3, drawing j = 2 at i = 0 gives 2,1,0,3 and
  // takes spot 2.
  for (long long i = 0; i < want; ++i) {
    const auto j = static_cast<std::size_t>(rnd(i, static_cast<long long>(order.size()) - 1));
    std::swap(order[static_cast<std::size_t>(i)], order[j]);
    const PrizeSpot& s = spots[order[static_cast<std::size_t>(i)]];
    Json& room = out[s.room];
    if (s.part.empty()) {
      room[s.item] = true;
    } else {
      // Parts of one prop are gathered in one object. A fresh entry is null and a whole-prop entry
      // is a bool, which cannot be indexed by part, so both are replaced by an object first.
      if (!room[s.item].is_object()) room[s.item] = Json::object();
      room[s.item][s.part] = true;
    }
  }
  return out;
}

Json make_prize_def(const Json& id) {
  const auto* row = food_row(id);
  if (!row) return nullptr;
  // A copy, so the fields added below do not reach the food table. They replace fields of the same
  // name in the row.
  Json d = row->raw.is_object() ? row->raw : Json::object();
  d["item_id"] = row->id;
  d["anchor_y"] = 1;
  d["kind"] = row->is_potion ? "potion" : "food";
  d["scale"] = row->is_potion ? 1.0 : 0.75;
  return d;
}

// The new prize is not collectable; the caller decides when it becomes so, at the end of the jump
// or at once after a load. Without a picture no shadow is made either, so users of shadow must
// check for null.
FoundPrizePtr new_found_prize(const Json& data, engine::display::Group* group, double x, double y) {
  auto p = std::make_shared<FoundPrize>();
  p->prize = data;
  auto back = p->add_layer("back");
  auto front = p->add_layer("front");
  auto made = lib_object::add_image(data, front.get());
  if (made.object) {
    made.object->anchor_y = utils::number_field(data, "anchor_y", 1);
    const double s = utils::number_field(data, "scale", 1);
    made.object->x_scale = made.object->y_scale = s;
    made.object->name = "picture";
    p->picture = made.object;
    const Json sh = data.value("shadow", Json::object());
    // The shadow's width follows the scaled picture, while its height starts from a fixed 15: food
    // at scale 0.75 with s_y 1 gets 11.25.
    const double w = made.object->width() * utils::number_field(sh, "s_x", 1) * made.object->x_scale;
    const double h = 15 * utils::number_field(sh, "s_y", 1) * made.object->y_scale;
    auto shadow = lib_object::add_image(Json{{"image", "images/shop/food/shadow_food.png"}, {"width", w}, {"height", h}}, back.get());
    if (shadow.object) {
      shadow.object->x = made.object->x + utils::number_field(sh, "x", 0);
      shadow.object->y = made.object->y + utils::number_field(sh, "y", 0);
      shadow.object->alpha = utils::number_field(sh, "a", 1);
      shadow.object->set_blend("multiply");
      shadow.object->name = "shadow";
      p->shadow = shadow.object;
    }
  }
  p->x = x;
  p->y = y;
  if (group) group->insert(p);
  return p;
}

// ---- the room's side of it ----

void Room::hide_item(std::optional<int> count) {
  const Json* locations = lib_stats::get_game_data("prize_locations");
  // The table covers every room, so a prize waiting in another room also blocks a new one here.
  if (locations && any_pending(*locations)) return;
  const Json* last = lib_stats::get_game_data("hidden_item_time");
  // A missing or non-numeric time counts as due, which lets the first prize hide. With a timeout
  // of 180, a prize hidden at 1000 blocks the next until 1180.
  const bool due = !last || !last->is_number() || now_s() - last->get<double>() >= constants::num("hidden_item_timeout", 180);
  if (!due || rnd(1, 100) > constants::num("hidden_item_probability", 100)) return;
  // Only the spots are kept at home: the prize is drawn when it is found.
  const Json fresh = generate_home_data({.my_home = true, .forced_prizes_cnt = count});
  lib_stats::set_game_data("prize_locations", fresh["game"]["prize_locations"]);
  // The wait runs from the hiding, not from the find: a prize found after 200 seconds can be
  // followed by another at the next call.
  lib_stats::set_game_data("hidden_item_time", now_s());
}

void Room::on_nosing(const Json& e) {
  const Json* stored = lib_stats::get_game_data("prize_locations");
  if (!stored || !stored->is_object() || !stored->contains(room_name) || !(*stored)[room_name].is_object()) return;
  // Edited as a copy and saved after a find, so a touch that finds nothing leaves the stored table
  // alone.
  Json locations = *stored;
  Json& here = locations[room_name];
  const std::string idx = utils::text_field(e, "item"), part = utils::text_field(e, "target");
  if (idx.empty() || !here.contains(idx)) return;
  Json& spot = here[idx];
  bool found = false;
  // A bool spot is found through whatever part was touched; an object spot needs the part's exact
  // name.
  if (spot.is_boolean() && spot.get<bool>()) {
    // Erasing destroys the value that spot refers to, so spot must not be read afterwards; found
    // carries the result on.
    here.erase(idx);
    found = true;
  } else if (spot.is_object() && !part.empty() && spot.contains(part) && spot[part].is_boolean() && spot[part].get<bool>()) {
    spot.erase(part);
    // The item goes with its last part. The room's own entry may stay as {}, which any_pending
    // treats as empty.
    if (spot.empty()) here.erase(idx);
    found = true;
  }
  if (!found) return;
  // Saved before the prize is given, so a repeated touch of the same spot finds nothing.
  lib_stats::set_game_data("prize_locations", locations);
  Json give = e;
  if (!friend_mode) {
    const Json* trash_at = lib_stats::get_game_data("last_trash_found");
    // Without a saved time the wait counts as just over, so the very first find can be trash.
    const double since = trash_at && trash_at->is_number() ? now_s() - trash_at->get<double>()
                                                           : constants::num("hidden_items_trash_timeout", 120);
    if (since >= constants::num("hidden_items_trash_timeout", 120) &&
        rnd(1, 100) <= constants::num("hidden_items_trash_probability", 25)) {
      give["is_trash"] = true;
      // The wait restarts when trash comes out; a failed roll leaves the next find open to trash
      // as well.
      lib_stats::set_game_data("last_trash_found", now_s());
    }
  }
  friend_give_prize(give);
  if (globals().gamenetworks) globals().gamenetworks->increment_achievement("achievement_food_seeker", 1);
}

// Gives either trash or food for the prop named in the event. An id from the prizes list goes
// first; otherwise the food table decides. It does not check the hiding spots, so the caller must
// have cleared them.
void Room::friend_give_prize(const Json& e) {
  const bool trash = utils::is_true(e, "is_trash");
  const std::string where = friend_mode ? "friend" : "home";
  Json def;
  if (!trash) {
    const Json* list = lib_stats::get_game_data("prizes");
    if (list && list->is_array() && !list->empty()) {
      Json rest = *list;
      const auto i = static_cast<std::size_t>(rnd(0, static_cast<long long>(rest.size()) - 1));
      const Json id = rest[i];
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
      // The drawn id leaves the list even when its row is missing or disabled. def then stays null
      // and the draw below takes over.
      lib_stats::set_game_data("prizes", rest);
      if (const auto* row = food_row(id); row && !row->disabled) def = make_prize_def(id);
    }
    if (def.is_null()) {
      std::vector<int> offered;
      // type is an optional, so this asks whether the row has a type, not what its value is.
      for (const auto& row : items_def_food::all())
        if (!row.disabled && row.type) offered.push_back(row.id);
      if (offered.empty()) {
        log("ERROR - no food can be given as a prize");
        return;
      }
      def = make_prize_def(offered[static_cast<std::size_t>(rnd(0, static_cast<long long>(offered.size()) - 1))]);
    }
  }
  // The start point: the named part of the prop at the event's offsets, in content units.
  const auto& objects = last_nosing();
  std::shared_ptr<Node> source;
  auto prop = objects.item.lock();
  // The prop remembered by send_nosing is used if it matches the event. Otherwise, as with an
  // event posted straight to the bus, the prop is looked up by name among the room's items.
  if (!prop || prop->idx != utils::text_field(e, "item")) {
    auto it = items.find(utils::text_field(e, "item"));
    prop = it == items.end() ? nullptr : std::dynamic_pointer_cast<Prop>(it->second);
  }
  const std::string part = utils::text_field(e, "target");
  if (prop && !part.empty() && prop->items.count(part)) source = prop->items[part];
  if (!source) source = prop;
  // The starting point when neither part nor prop is found; local_to_content overwrites it
  // otherwise.
  double cx = rt().screen().content_width() / 2, cy = 200;
  if (source) source->local_to_content(utils::number_field(e, "spawn_offset_x", 0), utils::number_field(e, "spawn_offset_y", 0), cx, cy);

  if (trash) {
    auto key = add_trash(1);
    if (!key || !items.count(*key)) return;
    auto piece = items[*key];
    // Off while it flies; the end of the fall in jump turns it on again.
    if (auto t = std::dynamic_pointer_cast<Prop>(piece)) t->enable(false);
    utils::logEvent("found_prize", Json{{"item", "trash"}, {"location", where}});
    utils::logEvent("found_prize_" + where, Json{{"item", "trash"}});
    double sx = 0, sy = 0;
    piece->parent()->content_to_local(cx, cy, sx, sy);
    // The piece's present position is its landing point. It is passed by value, before jump moves
    // the piece to the start.
    jump(piece, *key, sx, sy, piece->x, piece->y, false);
    return;
  }
  // Must pick the same layer as make_found_prize, because the start and landing points below are
  // converted into this layer's space.
  auto layer = layers.count("goodies") ? layers["goodies"] : layers.count("front") ? layers["front"] : nullptr;
  const Shared& sh = shared();
  // Keeps 75 units from both screen edges, rounding inward: edges 0 and 480 allow 75 to 405.
  const double land_cx = static_cast<double>(rnd(static_cast<long long>(std::ceil(sh.screen_left + 75)),
                                                 static_cast<long long>(std::floor(sh.screen_right - 75))));
  const double land_cy = constants::num("character_y", 305) + constants::num("y_safe_offset", -10) + 10;
  double lx = land_cx, ly = land_cy, sx = cx, sy = cy;
  if (layer) {
    layer->content_to_local(land_cx, land_cy, lx, ly);
    layer->content_to_local(cx, cy, sx, sy);
  }
  ++found_prizes_cnt;
  const std::string key = kPrefix + std::to_string(found_prizes_cnt);
  auto prize = std::static_pointer_cast<FoundPrize>(make_found_prize(key, def, sx, sy));
  // Hidden during the flight; jump shows it once the prize has landed.
  if (prize->shadow) prize->shadow->is_visible = false;
  const std::string name = prize_name(def);
  utils::logEvent("found_prize", Json{{"prize", name}, {"prize_location", where}});
  utils::logEvent("found_prize_" + where, Json{{where + "_prize", name}});
  const Json* stored = lib_stats::get_game_data("found_prizes");
  Json all = stored && stored->is_object() ? *stored : Json::object();
  // Records the landing point before the jump starts, so a prize whose flight is cut short still
  // lies there after the next load.
  all[key] = Json{{"item_id", def["item_id"]}, {"x", lx}, {"y", ly}, {"room", room_name}};
  lib_stats::set_game_data("found_prizes", all);
  jump(prize, key, sx, sy, lx, ly, true);
}

std::shared_ptr<engine::display::Node> Room::make_found_prize(const std::string& key, const Json& def, double x, double y) {
  auto layer = layers.count("goodies") ? layers["goodies"] : layers.count("front") ? layers["front"] : nullptr;
  auto prize = new_found_prize(def, layer ? layer.get() : this, x, y);
  prize->name = key;
  prize->props["idx"] = key;
  items[key] = prize;
  // The prize owns this listener, so a strong pointer to the prize in it would keep the prize
  // alive through itself.
  std::weak_ptr<Node> wr = weak_from_this();
  std::weak_ptr<FoundPrize> wp = prize;
  prize->add_touch_listener([wr, wp, key](const engine::TouchEvent& t) {
    auto r = std::static_pointer_cast<Room>(wr.lock());
    auto p = wp.lock();
    // Returning false leaves the touch unclaimed while the prize is in the air or already flying
    // off.
    if (!r || r->destroyed() || !p || !p->collectable) return false;
    if (t.phase == engine::TouchPhase::began) r->collect_prize(key);
    return true;
  });
  return prize;
}

// Runs x as one tween of 1500 ms and y as two, a rise and then a bouncing fall started by the
// rise's on_complete. The piece grows from a hundredth to full scale, and sign keeps a mirrored
// piece mirrored throughout.
void Room::jump(const NodePtr& piece, const std::string& key, double sx, double sy, double lx, double ly, bool prize) {
  rooms::play(prize ? "present_find" : "trash_find");
  const double sign = piece->x_scale < 0 ? -1 : 1;
  piece->x = sx;
  piece->y = sy;
  piece->x_scale = 0.01 * sign;
  piece->y_scale = 0.01;
  constexpr double kJump = 1500, kRise = 100;
  // The longer the way down, the shorter the rise. Starting 200 above the landing point gives
  // 150000 / 400 = 375 ms, leaving 1125 for the fall, so x and y finish together.
  const double t1 = kJump * 100 / (200 + std::abs(sy - ly));
  auto& tw = lib_object::tweens();
  transitions.set(key + "_x", tw.to(piece, {{"x", lx}}, engine::tween::Params(kJump)));
  std::weak_ptr<Node> wr = weak_from_this();
  std::weak_ptr<Node> wp = piece;
  engine::tween::Params up(t1, "outSine");
  up.on_complete = [wr, wp, key, ly, prize, t1] {
    auto r = std::static_pointer_cast<Room>(wr.lock());
    auto p = wp.lock();
    if (!r || r->destroyed() || !p) return;
    // The fall bounces; each time the piece turns upward again it sounds.
    auto falling = std::make_shared<bool>(true);
    Node* raw = p.get();
    engine::tween::Field y{[raw] { return raw->y; },
                           [raw, falling, prize](double v) {
                             // y grows downward, so a smaller v is a step up. Remembering the
                             // direction gives one sound per bounce instead of one per frame.
                             if (v < raw->y && *falling) rooms::play(prize ? "present_fall" : "trash_floor");
                             *falling = v >= raw->y;
                             raw->y = v;
                           },
                           ly};
    engine::tween::Params down(std::max(1.0, 1500 - t1), "outBounce");
    down.on_complete = [wr, wp, key, prize] {
      auto r2 = std::static_pointer_cast<Room>(wr.lock());
      auto p2 = wp.lock();
      if (!r2 || r2->destroyed() || !p2) return;
      r2->transitions.erase(key + "_y");
      if (auto fp = std::dynamic_pointer_cast<FoundPrize>(p2)) {
        if (fp->shadow) fp->shadow->is_visible = true;
        fp->collectable = true;
      } else if (auto t = std::dynamic_pointer_cast<Prop>(p2)) {
        t->enable(true);
      }
    };
    // The field works through a raw pointer, so a weak pointer to the piece goes along for the
    // tween to tell whether it still exists.
    r->transitions.set(key + "_y", lib_object::tweens().to(engine::tween::FieldTarget{{y}, raw, std::weak_ptr<const void>(p)}, down));
  };
  transitions.set(key + "_y", tw.to(piece, {{"y", sy - kRise}, {"xScale", sign}, {"yScale", 1}}, up));
}

void Room::collect_prize(const std::string& key) {
  auto it = items.find(key);
  auto prize = it == items.end() ? nullptr : std::dynamic_pointer_cast<FoundPrize>(it->second);
  if (!prize || !prize->collectable) return;
  // The item and the prize's leaving the room are stored as one; not stored, it stays to be
  // collected again.
  lib_stats::Change change;
  const Json id = prize->prize.value("item_id", Json());
  lib_stats::inc_food_qty(id, utils::number_field(prize->prize, "qty", 1), true);
  const Json* stored = lib_stats::get_game_data("found_prizes");
  Json all = stored && stored->is_object() ? *stored : Json::object();
  all.erase(key);
  lib_stats::set_game_data("found_prizes", all);
  // Sound, puff and flight come after the commit, so a failed one leaves the prize lying there,
  // still collectable.
  if (!change.commit()) return;
  // Blocks a second payout while the prize flies off for 300 ms and is still among the items.
  prize->collectable = false;
  // A white puff where it lay.
  auto front = layers.count("front") ? layers["front"] : nullptr;
  init_dust_particles(Json::object(), front);
  auto& kit = engine::particles::Kit::global(rt());
  const std::string emitter = preset_emitter("dust");
  if (front) {
    double cx = 0, cy = 0, fx = 0, fy = 0;
    // The prize may lie in the goodies layer, so its position passes through content space to
    // reach the front layer's.
    prize->parent()->local_to_content(prize->x, prize->y, cx, cy);
    front->content_to_local(cx, cy, fx, fy);
    kit.set_group(emitter, front);
    kit.set_position(emitter, fx, fy);
  }
  kit.set("P_DUST", "tint", Json::array({1, 1, 1}));
  kit.start(emitter, true);
  rooms::play("present_pick");
  const Shared& sh = shared();
  double tx = 0, ty = 0;
  prize->parent()->content_to_local(sh.screen_right - 30, sh.screen_top + 10, tx, ty);
  engine::tween::Params p(300, "inSine");
  std::weak_ptr<Node> wr = weak_from_this();
  p.on_complete = [wr, key] {
    auto r = std::static_pointer_cast<Room>(wr.lock());
    if (!r || r->destroyed()) return;
    r->transitions.erase("collect_" + key);
    r->destroy_item(key);
  };
  transitions.set("collect_" + key, lib_object::tweens().to(prize, {{"x", tx}, {"y", ty}, {"xScale", 0.5}, {"yScale", 0.5}}, p));
  rt().bus().post("daily_challenge", Json{{"task", friend_mode ? "hidden_item_friend" : "hidden_item_home"}});
}

// Rebuilds the saved table with numbers from 1 and no gaps, dropping unusable entries. Prizes of
// other rooms stay in the table but get no object here.
void Room::friend_load_found_prizes() {
  found_prizes_cnt = 0;
  const Json* stored = lib_stats::get_game_data("found_prizes");
  if (!stored) return;
  // These pointers lead into the saved table, so it must not be written until the loop below has
  // finished.
  std::vector<std::pair<long long, const Json*>> entries;
  if (stored->is_object())
    for (auto& [key, entry] : stored->items()) {
      if (!usable_entry(entry)) {
        log("skipping stored prize " + key + ": no food row or no point");
        continue;
      }
      entries.emplace_back(key_number(key), &entry);
    }
  // Sorted by number, since as text found_prize_12 would come before found_prize_7. Stable, so
  // keys that all gave 0 keep their table order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Json fresh = Json::object();
  for (const auto& [n, entry] : entries) {
    // Counts prizes of other rooms too, which keeps the keys unique across rooms and lets the next
    // find continue the numbering.
    const std::string key = kPrefix + std::to_string(++found_prizes_cnt);
    fresh[key] = *entry;
    if ((*entry)["room"] != room_name) continue;
    auto prize = std::static_pointer_cast<FoundPrize>(
        make_found_prize(key, make_prize_def((*entry)["item_id"]), (*entry)["x"].get<double>(), (*entry)["y"].get<double>()));
    // No jump follows here to do this; the prize is already on the floor.
    prize->collectable = true;
  }
  lib_stats::set_game_data("found_prizes", fresh);
}

}  // namespace game::home_lib_inventory
