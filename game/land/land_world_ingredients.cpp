// Potion ingredients that grow on the land: the saved plants come back, and each visit may
// let one more grow (the first visit a recipe's three) on free ground, fed by a queue that
// holds one recipe's ingredients at a time. Picking a plant adds it to the player's stock.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/land/land_world.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

constexpr double kDay = 86400;
const char* const kObstacleLayers[] = {"front_scenery_0", "front_scenery", "front_scenery_1", "ingredients"};
const char* const kObstacleIds[] = {"city_paving_right", "city_sidewalk", "city_paving_left", "crossy_road",
                                    "ludo_road", "sea_water", "river", "spa"};

// Returns a copy, or an empty array when nothing usable is stored. Changes to the copy last only
// if the caller writes them back with set_game_data.
Json list_of(const char* key) {
  const Json* v = lib_stats::get_game_data(key);
  return v && v->is_array() ? *v : Json::array();
}
// Either match is enough: everything on an obstacle layer blocks the ground, and the listed ids
// block it on whichever layer they stand.
bool is_obstacle(const Record& e) {
  for (const char* l : kObstacleLayers)
    if (e.layer == l) return true;
  for (const char* id : kObstacleIds)
    if (e.id == id) return true;
  return false;
}
// Draws and removes one element of a list.
Json take_random(Json& list) {
  // The list must not be empty, since the upper bound would then be -1; both kinds of caller check
  // or fill the list first.
  const auto i = std::size_t(rt().random()(0, static_cast<long long>(list.size()) - 1));
  Json v = list[i];
  list.erase(i);
  return v;
}

}  // namespace

IngredientTables& ingredient_tables() {
  static IngredientTables t;
  return t;
}

// Turns each obstacle into a stretch of x, merges stretches that overlap, and spreads spots about
// 100 units apart over the gaps between them. The random shift makes two calls differ.
std::vector<double> World::free_ground() const {
  struct Stretch {
    double from, to;
  };
  std::vector<Stretch> s;
  for (const Record& e : world_map) {
    if (!is_obstacle(e)) continue;
    const double x = e.x;
    double from = x, to = x;
    // Widens the stretch to take in one part of width w, anchored at fraction a and shifted by dx.
    // A plant at x 500 with width 80 and anchor 0.5 covers 460 to 540. An obstacle with no known
    // parts stays a point at its x.
    auto cover = [&](double w, double a, double dx) {
      from = std::min(from, x - w * a + dx);
      to = std::max(to, x + w * (1 - a) + dx);
    };
    if (e.id == "growing_ingredient") {
      cover(80, 0.5, 0);
    } else if (e.id == "spa") {
      // At x 500 this covers 455 to 575: 60 to each side of 515.
      cover(120, 0.5, 15);
    } else if (auto t = tables().templates.find(e.id); t != tables().templates.end()) {
      for (const Json& part : t->second)
        cover(part.value("width", 0.0) * e.scale_x.value_or(1), part.value("anchor_x", 0.5), part.value("x", 0.0));
    }
    s.push_back({from, to});
  }
  // The merge below compares a stretch only with the last merged one, which works only when they
  // come in order of their start.
  std::sort(s.begin(), s.end(), [](const Stretch& a, const Stretch& b) { return a.from < b.from; });
  std::vector<Stretch> merged;
  for (const auto& st : s) {
    // The larger end is kept because a stretch may lie wholly inside the one before: 0 to 300
    // followed by 100 to 200 stays 0 to 300. Stretches that just touch are joined too.
    if (!merged.empty() && st.from <= merged.back().to) merged.back().to = std::max(merged.back().to, st.to);
    else merged.push_back(st);
  }
  // With no obstacle at all no gap is recorded, so the method returns no spots and
  // load_ingredients_data grows nothing.
  std::vector<std::pair<double, double>> gaps;
  if (merged.size() >= 2) {
    for (std::size_t i = 0; i + 1 < merged.size(); ++i) gaps.emplace_back(merged[i].to, merged[i + 1].from);
  }
  // The ground round the wrap: after the last stretch and before the first (one stretch
  // leaves this gap too).
  if (!merged.empty()) {
    gaps.emplace_back(merged.back().to, world_size);
    gaps.emplace_back(0, merged.front().from);
  }
  std::vector<double> spots;
  for (auto [a, b] : gaps) {
    // An obstacle reaching past either end of the world turns that end's gap inside out, and it is
    // skipped.
    if (b < a) continue;
    // The spots are centred in the gap. From 0 to 250, k is 2 and the middle 125, giving 25, 125
    // and 225 before the random shift of up to 10. A gap narrower than 100 gets one spot at its
    // middle.
    const int k = int(std::floor((b - a) / 100));
    const double m = (a + b) / 2;
    for (int i = 1; i <= k + 1; ++i) spots.push_back(m - 50.0 * k + 100.0 * (i - 1) + double(rt().random()(-10, 10)));
  }
  return spots;
}

// Puts one plant both on the map and in growing_data, joined by the uuid "ingr_n". The record must
// hold an id and numeric x and y, which load_ingredients_data checks for saved ones. The counter
// restarts with each load, so a uuid is good only until the next load.
void World::add_plant_entry(const Json& rec) {
  const int n = ++plant_counter_;
  Record e;
  e.name = "growing_ingredient_" + std::to_string(n);
  e.id = "growing_ingredient";
  e.x = rec["x"].get<double>();
  e.y_offset = rec["y"].get<double>();
  e.layer = "ingredients";
  e.idx = "ingr_" + std::to_string(n);
  e.properties = Json{{"ingredient_id", rec["id"]}, {"variation", rec.value("v_id", 1)}, {"uuid", e.idx}};
  world_map.push_back(e);
  growing_data[e.idx] = rec;
}

// Restores the saved plants first, then decides whether something may grow: a place must be free,
// the global delay over and the daily count not reached. What grows comes from the stored queue,
// where it grows from free_ground.
void World::load_ingredients_data() {
  const auto& tables = ingredient_tables();
  const double now = lib_stats::now();
  const Json* saved = lib_stats::get_game_data("ing_growing");
  // A missing list marks the first visit; an empty one, left after all plants were picked, does
  // not.
  const bool first = !saved || !saved->is_array();
  Json last_times = list_of("ing_last_times");
  growing_data.clear();
  plant_counter_ = 0;
  // Times later than now (a clock set back) count as now.
  bool moved = false;
  for (auto& t : last_times)
    if (t.is_number() && t.get<double>() > now) t = now, moved = true;
  if (moved) lib_stats::set_game_data("ing_last_times", last_times);
  if (!first)
    for (const Json& r : *saved) {
      // Ids count from 1, so the table's size is itself a valid id. Records that fail these checks
      // don't enter growing_data and so vanish from storage at the next save.
      const bool known = r.is_object() && r.contains("id") && r["id"].is_number_integer() && r["id"].get<int>() >= 1 &&
                         r["id"].get<std::size_t>() <= tables.ingredients.size();
      if (!known || !r.contains("x") || !r["x"].is_number() || !r.contains("y") || !r["y"].is_number()) continue;
      add_plant_entry(r);
    }
  const double max_cnt = constants::num("ingredients_max_cnt", 10);
  int free = int(max_cnt) - int(growing_data.size());
  if (free > 0) {
    const Json* latest = lib_stats::get_game_data("ing_latest_time");
    double last = latest && latest->is_number() ? latest->get<double>() : 0;
    // A last growth in the future is pulled back to now, so the delay starts afresh instead of
    // blocking growth until the clock catches up.
    if (last > now) {
      last = now;
      lib_stats::set_game_data("ing_latest_time", now);
    }
    if (now - last < constants::num("ingredient_global_grow_delay", 3600)) {
      free = 0;
    } else {
      // The daily limit is a sliding window: times older than 24 hours are dropped, and the number
      // left, by default fewer than 5, decides whether another plant may grow.
      Json kept = Json::array();
      for (const auto& t : last_times)
        if (t.is_number() && now - t.get<double>() <= kDay) kept.push_back(t);
      last_times = kept;
      lib_stats::set_game_data("ing_last_times", last_times);
      if (double(last_times.size()) >= constants::num("ingredients_max_cnt_per_day", 5)) free = 0;
    }
  }
  if (free <= 0 || tables.recipes.empty()) return;
  Json queue = list_of("ing_grow_queue");
  // The queue is refilled only when it has run out, so one recipe's ingredients have all been
  // drawn before another recipe is chosen.
  if (queue.empty()) {
    // Recipes are drawn like cards from a pack: the numbers left over are stored, and only when
    // none remains are all recipes put back. Numbers outside the table are dropped.
    Json potions = Json::array();
    for (const auto& i : list_of("ing_potions_queue"))
      if (i.is_number_integer() && i.get<int>() >= 1 && i.get<std::size_t>() <= tables.recipes.size()) potions.push_back(i);
    if (potions.empty())
      for (std::size_t i = 1; i <= tables.recipes.size(); ++i) potions.push_back(int(i));
    const int recipe = take_random(potions).get<int>();
    lib_stats::set_game_data("ing_potions_queue", potions);
    for (int ing : tables.recipes[std::size_t(recipe - 1)]) queue.push_back(ing);
    // After the first visit the queue also gets one ingredient drawn from the whole table, so a
    // recipe of three makes a queue of four.
    if (!first && !tables.ingredients.empty()) queue.push_back(int(rt().random()(1, static_cast<long long>(tables.ingredients.size()))));
    lib_stats::set_game_data("ing_grow_queue", queue);
  }
  if (queue.empty()) return;
  std::vector<double> spots = free_ground();
  // With a limit of 10, a first visit with three queued ingredients grows three, given three
  // spots; the loop stops at whichever runs out first. Later visits grow one.
  int count = std::min(first ? int(max_cnt) : 1, free);
  const double top = rt().screen().screen_origin_y();
  for (; count > 0 && !spots.empty() && !queue.empty(); --count) {
    const int id = take_random(queue).get<int>();
    const Json& def = id >= 1 && std::size_t(id) <= tables.ingredients.size() ? tables.ingredients[std::size_t(id - 1)] : Json();
    const int variations = std::max(1, def.value("variations", 1));
    const int v_id = int(rt().random()(1, variations));
    double y = 86 - top - double(rt().random()(10, 15)) + constants::num("y_safe_offset", 0);
    const auto si = std::size_t(rt().random()(0, static_cast<long long>(spots.size()) - 1));
    const double x = spots[si];
    // A used spot is removed so that two plants of the same visit don't take the same one.
    spots.erase(spots.begin() + long(si));
    const double ground = calc_character_y(x, false, true) - tables_strip_top();
    // A y that does not exceed the ground value is moved 3 past it: with ground at 80, a drawn 74
    // becomes 83.
    if (y <= ground) y = ground + 3;
    add_plant_entry(Json{{"id", id}, {"v_id", v_id}, {"x", x}, {"y", y}});
    last_times.push_back(now);
    lib_stats::set_game_data("ing_latest_time", now);
  }
  // Plants, queue and times are written together after the loop, so the stored queue no longer
  // holds what has just grown.
  save_growing_ingredients();
  lib_stats::set_game_data("ing_grow_queue", queue);
  lib_stats::set_game_data("ing_last_times", last_times);
}

double World::tables_strip_top() const { return tables().constants.strip_top; }

// Rewrites the whole list from growing_data, which must therefore be up to date before the call.
// The uuid keys are not written; loading hands out new ones.
void World::save_growing_ingredients() {
  Json list = Json::array();
  for (const auto& [uuid, rec] : growing_data) list.push_back(rec);
  lib_stats::set_game_data("ing_growing", list);
}

void World::collect_ingredient(const std::string& uuid, int id, double x, double y) {
  const auto& tables = ingredient_tables();
  const Json& def = id >= 1 && std::size_t(id) <= tables.ingredients.size() ? tables.ingredients[std::size_t(id - 1)] : Json();
  auto pet = get_character();
  const Json ill = lib_stats::health_priority();
  // Only the pet's reaction depends on its being healthy and on the floor. The plant is collected
  // either way.
  if ((ill.is_null() || ill == false) && pet && pet->current_state == "floor") {
    spin();
    rt().bus().post("stats_update", Json{{"action", "collect_ingredient"}, {"event_id", lib_stats::kMainCharacter}});
  }
  {
    // The ingredient and the plant's going are stored as one change: a crash never gives the
    // plant twice or loses it. A write that fails gives nothing and keeps the plant's record.
    lib_stats::Change change;
    lib_stats::inc_ingredient_qty(id);
    Json record;
    // The record is moved aside so it can be put back under the same uuid if the commit fails. For
    // an unknown uuid it stays null and nothing is restored.
    if (auto it = growing_data.find(uuid); it != growing_data.end()) {
      record = std::move(it->second);
      growing_data.erase(it);
    }
    save_growing_ingredients();
    if (!change.commit() && !record.is_null()) growing_data[uuid] = std::move(record);
  }
  utils::logEvent("collect_ingredient", Json{{"ingredient", def.value("name", Json())}});
  // The counter gives each picture its own key, so several picked plants can fly at the same time
  // without replacing one another.
  const std::string key = "collect_ingredient_" + std::to_string(++tmp_item_counter);
  if (def.contains("image")) {
    // The table may give a bare image or an object with further settings; both become an object
    // that can take the position.
    Json look = def["image"].is_object() ? def["image"] : Json{{"image", def["image"]}};
    look["x"] = x;
    look["y"] = y;
    auto made = LibObject::add_image(look, layers["interface"].get());
    if (made.object) {
      made.object->name = key;
      items[key] = made.object;
      engine::tween::Params p(250, "inSine");
      std::weak_ptr<engine::display::Node> ww = weak_from_this();
      // The picture is removed through the world by its key when it arrives in the upper right
      // corner. The weak pointer lets the world go away during the 250 ms flight.
      p.on_complete = [ww, key] {
        if (auto w = std::static_pointer_cast<World>(ww.lock()); w && !w->destroyed()) w->destroy_item(key);
      };
      transitions.set(key, lib_object::tweens().to(made.object, {{"x", screen_right() - 30}, {"y", rt().screen().screen_origin_y() + 30}}, p));
    }
  }
  rt().bus().post("daily_challenge", Json{{"task", "ingredient_picked"}});
  if (globals().gamenetworks) globals().gamenetworks->increment_achievement("achievement_herb_doctor", 1);
}

}  // namespace game::land
