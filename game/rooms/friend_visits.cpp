/*
 * Makes up a random home for a visited friend, lets the friend's pet walk in through a door, and
 * runs the scene passed through between homes. ensure_friend_data stores what generate_home_data
 * draws (furniture, looks, game values and hidden prizes) in the shared state, once per friend. In
 * a room, friend_walk_in hides the pet and brings it in on a timer, noting where it stands so it
 * does not enter twice. VisitFriendScene removes the room just left, goes on to the next friend or
 * home, and then removes itself.
 */
#include "game/rooms/friend_visits.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/rooms/door.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/prizes.hpp"
#include "game/rooms/room.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {
namespace {

bool coin() { return rnd(0, 1) == 1; }
// The fraction is cut off, not rounded: 2.9 counts as 2.
int count_of(const char* name, int fallback) { return static_cast<int>(constants::num(name, fallback)); }

// A random position in a wardrobe list (from 1), or 0 for an empty one.
int random_index(const char* category) {
  const auto n = static_cast<long long>(items_def_wardrobe::list(category).size());
  // An empty list must not reach rnd, whose range would then run from 1 down to 0.
  return n > 0 ? static_cast<int>(rnd(1, n)) : 0;
}

// The wardrobe list as catalogue rows, for the variant picker.
Json wardrobe_rows(const char* category) {
  Json rows = Json::array();
  // A row that is no object becomes an empty one and is not dropped, since dropping it would shift
  // the positions of all rows after it.
  for (const auto& item : items_def_wardrobe::list(category)) rows.push_back(item.row.is_object() ? item.row : Json::object());
  return rows;
}

// Up to `count` ids drawn without repeats from `pool`.
Json draw_ids(std::vector<int> pool, int count) {
  Json out = Json::array();
  // The pool is a copy, so erasing drawn ids leaves the caller's list alone. It may run dry first:
  // asking for 3 from a pool of 2 gives 2, and a count of 0 or less gives an empty array.
  for (int i = 0; i < count && !pool.empty(); ++i) {
    // The upper bound is one less than the size because rnd can return it.
    const auto at = static_cast<std::size_t>(rnd(0, static_cast<long long>(pool.size()) - 1));
    out.push_back(pool[at]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

// Every offered food in id order, then the friend's potions.
Json prize_list() {
  std::vector<int> potions;
  Json list = Json::array();
  for (const auto& row : items_def_food::all()) {
    // Disabled foods and those without a type are never offered. Potions are set aside, so that
    // just a few drawn ones join the list and not all of them.
    if (row.disabled || !row.type) continue;
    if (row.is_potion) potions.push_back(row.id);
    else list.push_back(row.id);
  }
  for (const Json& id : draw_ids(potions, count_of("friend_potions_cnt", 1))) list.push_back(id);
  return list;
}

Json hidden_prizes(int lo, int hi, const std::optional<int>& forced) {
  // A forced count replaces both ends of the range, so exactly that many are asked for, but it is
  // ignored outside debug mode.
  if (forced && shared().debug) lo = hi = *forced;
  return Json{{"prize_locations", pick_prize_locations(lo, hi)}, {"prizes", prize_list()}, {"found_prizes", Json::object()}};
}

// The looks every friend pet has: wardrobe positions from 1, 0 for nothing.
Json random_looks() {
  Json c = Json::object();
  const int skins = static_cast<int>(items_def_wardrobe::list("skins").size());
  const int eyes = static_cast<int>(items_def_wardrobe::list("eyes").size());
  // Skin and eyes are never 0, even with an empty list, because 0 means "nothing worn" and a pet
  // cannot go without them.
  c["color"] = skins > 0 ? rnd(1, skins) : 1;
  c["eyes_color"] = eyes > 0 ? rnd(1, eyes) : 1;
  // One toss decides whether the piece is worn at all, so 0 comes up at least half the time.
  // Clothes and hats then go through the variant picker, while the pieces below are drawn evenly
  // from their lists.
  c["clothes"] = coin() ? pick_def_id(wardrobe_rows("clothes"), 0) : 0;
  c["hat"] = coin() ? pick_def_id(wardrobe_rows("hats"), 0) : 0;
  // Each key is both the wardrobe category and the field it is stored under, so its spelling has
  // to match on both sides.
  for (const char* key : {"neck", "glasses", "shoes", "bottoms", "earings", "eyelashes"}) c[key] = coin() ? random_index(key) : 0;
  return c;
}

}  // namespace

// Pairs of an item's key in the room and the definition list its variant is drawn from. Several
// keys may share a list, as the three upper drawers do. An unknown room gives an empty list, and
// the references stay valid because the tables are static. The right door is left out on purpose
// of the draw: generate_home_data copies it from the left one.
const std::vector<std::pair<std::string, std::string>>& friend_room_items(const std::string& room) {
  using Items = std::vector<std::pair<std::string, std::string>>;
  static const std::map<std::string, Items> table = {
      {"bathroom",
       {{"floor", "bathroom_floor"}, {"wall", "bathroom_wall"}, {"toilet", "bathroom_toilet"}, {"sink", "bathroom_sink"},
        {"mirror", "bathroom_mirror"}, {"med_cabinet", "bathroom_med_cabinet"}, {"bath", "bathroom_bath"}, {"door_left", "doors"}}},
      {"kitchen",
       {{"floor", "kitchen_floor"}, {"wall", "kitchen_wall"}, {"tiles", "kitchen_tiles"}, {"oven", "kitchen_oven"},
        {"sink", "kitchen_sink"}, {"drawer_right", "kitchen_drawer"}, {"fridge", "kitchen_fridge"},
        {"upper_drawer_1", "kitchen_upper_drawer"}, {"upper_drawer_2", "kitchen_upper_drawer"},
        {"upper_drawer_3", "kitchen_upper_drawer"}, {"clock", "kitchen_clock"}, {"table", "kitchen_table"}, {"door_left", "doors"}}},
      {"livingroom",
       {{"floor", "livingroom_floor"}, {"wall", "livingroom_wall"}, {"carpet", "carpet"}, {"fireplace", "livingroom_fireplace"},
        {"bookshelf", "livingroom_bookshelf"}, {"birdstand", "livingroom_birdstand"},
        {"rocking_chair", "livingroom_rocking_chair"}, {"hifi", "livingroom_hifi"}, {"bird", "livingroom_bird"},
        {"door_left", "doors"}}},
      {"bedroom",
       {{"floor", "bedroom_floor"}, {"wall", "bedroom_wall"}, {"wardrobe", "bedroom_wardrobe"}, {"window", "window"},
        {"curtain", "curtain"}, {"shelf", "bedroom_shelf"}, {"bed", "bedroom_bed"}, {"blanket", "bedroom_blanket"},
        {"desk", "bedroom_desk"}, {"toy", "bedroom_toy"}, {"lamp", "bedroom_lamp"}, {"clock", "bedroom_clock"},
        {"door_left", "doors"}}},
  };
  static const Items none;
  auto it = table.find(room);
  return it == table.end() ? none : it->second;
}

Json generate_home_data(const HomeDataOptions& o) {
  // The player's own home gets new hidden prizes and nothing else, so a caller must not expect
  // rooms, character or stats in this result.
  if (o.my_home)
    return Json{{"game", hidden_prizes(count_of("hidden_items_cnt_min", 1), count_of("hidden_items_cnt_max", 1), o.forced_prizes_cnt)}};
  Json rooms = Json::object();
  for (const char* room : {"bathroom", "kitchen", "livingroom", "bedroom"}) {
    // r refers to the entry just assigned, so filling it writes straight into rooms.
    Json& r = rooms[room] = Json::object();
    // Each key gets a draw of its own, so two upper drawers may well differ.
    for (const auto& [key, list] : friend_room_items(room)) r[key] = pick_def_id(def_list(list));
    // Both doors of a room match. This has to follow the loop, which sets door_left.
    r["door_right"] = r["door_left"];
  }
  // The time of day is taken over from the present game data and not drawn; without a value it is
  // 0.
  const Json* night = lib_stats::get_game_data("night", true);
  Json game = {{"night", night ? *night : Json(0)},
               {"bathroom_toilet_opened", rnd(0, 1)},
               {"bathroom_lamp_on", 1},
               {"bedroom_window_cover", rnd(-10, 54)},
               {"bedroom_lamp_on", rnd(0, 1)},
               {"bedroom_toy_in_bed", rnd(0, 1)},
               {"livingroom_lamp_on", 1},
               {"kitchen_lamp_on", 1},
               {"tmp_food_cnt", rnd(0, 27)},
               {"livingroom_fire", rnd(0, 1)}};
  // Adds the prize keys beside the values above. Without tuning values a friend's home hides 1 to
  // 3 prizes, the player's own just 1.
  game.update(hidden_prizes(count_of("friend_prizes_cnt_min", 1), count_of("friend_prizes_cnt_max", 3), o.forced_prizes_cnt));
  return Json{{"rooms", rooms},
              {"character", random_looks()},
              {"game", game},
              {"stats", {{"fun", 100}, {"health", 100}, {"food", 100}, {"sleep", 100}, {"wc", 0}, {"level", 1}}}};
}

Json generate_friends_looks() {
  // Takes the common looks and adds a phone, which is always there, and a necklace on a coin toss.
  Json looks = random_looks();
  looks["phone"] = 1;
  looks["necklace"] = coin() ? random_index("necklace") : 0;
  return looks;
}

void ensure_friend_data() {
  auto& st = lib_stats::state();
  // Data that is already an object is kept, so calling this again does not refurnish the home in
  // the middle of a visit. For another friend friend_data has to be cleared first.
  if (st.friend_mode && !st.friend_data.is_object()) st.friend_data = generate_home_data();
}

// ---- the friend's walk-in ----

void Room::friend_walk_in() {
  auto pet = character();
  if (!lib_stats::state().friend_mode || !pet) return;
  // A walk-in still waiting from an earlier call is dropped, or two timers would bring the pet in.
  pet->cancel_any_timer("walk_in");
  pet->walk_to(std::nullopt, false, true, true);
  const std::string here = "home_" + room_name;
  const Json* standing = lib_stats::get_game_data("friends_room", true);
  // The pet has already entered this room, so it stays visible where it is and no door opens.
  if (standing && standing->is_string() && standing->get<std::string>() == here) return;

  const bool from_left = home_lib_interface::fields().scene_direction == 1;
  const std::string door_key = from_left ? "door_left" : "door_right";
  auto found = items.find(door_key);
  // A missing item and one that is no Door both end as null and lead to the screen-edge start
  // below.
  auto door = found == items.end() ? nullptr : std::dynamic_pointer_cast<Door>(found->second);
  double start = 0, unused = 0;
  if (door && door->parent() && pet->parent()) {
    double cx = 0, cy = 0;
    // The pet starts 50 units to the inner side of the door: to the right of a left door, to the
    // left of a right one. Door and pet may have different parents, so the point goes through
    // content coordinates.
    door->parent()->local_to_content(door->x + (from_left ? 50 : -50), door->y, cx, cy);
    pet->parent()->content_to_local(cx, cy, start, unused);
  } else {
    const Shared& sh = shared();
    // Without a usable door the pet starts 100 units beyond the visible edge. A pet that has no
    // parent takes that value unconverted.
    const double edge = from_left ? sh.screen_left - 100 : sh.screen_right + 100;
    if (pet->parent()) pet->parent()->content_to_local(edge, 0, start, unused);
    else start = edge;
  }
  pet->x = start;
  // Hidden from now on; it waits at its starting place until the timer below shows it.
  pet->is_visible = false;
  // The timer can outlast the room, the door or the pet, so it holds weak pointers and checks each
  // before use.
  std::weak_ptr<Node> wr = weak_from_this();
  std::weak_ptr<Door> wd = door;
  std::weak_ptr<Node> wp = pet;
  // Fires after 3 to 5 seconds. It is stored under "walk_in", the name the cancel above looks for.
  pet->timers.set("walk_in", lib_object::timers().after(static_cast<double>(rnd(3000, 5000)), [wr, wd, wp, here](const engine::TimerEvent&) {
    auto room = std::static_pointer_cast<Room>(wr.lock());
    // The fired timer's entry goes first, even when the room is gone, so no stale handle stays
    // with the pet.
    if (auto p = wp.lock()) std::static_pointer_cast<RoomCharacter>(p)->timers.erase("walk_in");
    if (!room || room->destroyed()) return;
    if (auto d = wd.lock(); d && !d->destroyed()) d->open(true, 1500);
    // The character is asked for again and not taken from wp, so the one the room has now is the
    // one that walks in.
    if (auto p = room->character()) {
      p->is_visible = true;
      p->walk_to(rt().screen().content_width() / 2, false, false, true);
    }
    // Noted here and not at the start: if the room is left before the timer fires, the next entry
    // still plays the walk-in.
    lib_stats::set_game_data("friends_room", here, true);
  }));
}

}  // namespace game::home_lib_inventory

// ---- the transit scene ----

namespace game::rooms {

void VisitFriendScene::create(const engine::scene::SceneEvent& e) {
  next_friend = e.params.is_object() && utils::is_true(e.params, "next_friend");
}

void VisitFriendScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  // The friend's room the visit ended in is removed only once this change is over, and the way
  // on (the next friend's home, or home) may lead to a room of the same name at once: that room
  // is made anew, not shown again with the furniture and the pet of the friend who has gone.
  if (auto* composer = globals().composer) {
    const std::string left = composer->previous_name();
    // An empty name means there was no scene before, and this scene must not remove itself while
    // it is being shown.
    if (!left.empty() && left != name()) composer->remove_scene(left);
  }
  auto& hud = home_lib_interface::main_interface();
  // Going on returns early, so the count of friends in a row is neither logged nor cleared until
  // the way leads home. Without a HUD the visit ends here even if a next friend was asked for.
  if (next_friend && hud) {
    hud->_button_handler(Json{{"name", "button_friend"}, {"mode", "next_friend"}});
    return;
  }
  auto& scratch = lib_stats::state().scratch;
  if (scratch.contains("friends_in_a_row") && scratch["friends_in_a_row"].is_number()) {
    const long long n = scratch["friends_in_a_row"].get<long long>();
    // The count is logged as text: 1 gives "1 visit", 3 gives "3 visits".
    utils::logEvent("visit_friend", Json{{"visit_count", std::to_string(n) + (n == 1 ? " visit" : " visits")}});
  }
  scratch.erase("friends_in_a_row");
  // Only a number equal to 1 counts; a missing value or a boolean true does not.
  auto is_one = [](const char* key) {
    const Json* v = lib_stats::get_game_data(key, true);
    return v && v->is_number() && v->get<double>() == 1;
  };
  const Json* saved = lib_stats::get_game_data("room", true);
  std::string target = saved && saved->is_string() && !saved->get<std::string>().empty() ? saved->get<std::string>() : "home_livingroom";
  // A sleeping pet overrides the saved room: it wakes where it lies, in the land for the hammock
  // or the dog house, otherwise in the bedroom.
  if (is_one("char_sleeping")) target = is_one("hammock_sleep") || is_one("dog_house_sleep") ? "home_tolvyland" : "home_bedroom";
  // Set before the scene change, so that it is already there when the target scene is created.
  scratch["return_from_visit"] = true;
  auto* composer = globals().composer;
  // A saved room from an old save that names no place leads to the living room.
  if (composer && !composer->has_scene(target)) target = "home_livingroom";
  engine::scene::GotoOptions o;
  o.effect = "crossFade";
  o.time = 50;
  // The fallback may not be registered either, so the target is checked once more. On failure this
  // scene stays current and a line is logged.
  if (!composer || !composer->has_scene(target) || !composer->goto_scene(target, o))
    home_lib_inventory::log("ERROR - the way home to " + target + " cannot be opened");
}

void VisitFriendScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did || !globals().composer) return;
  auto* composer = globals().composer;
  const std::string me = name();
  // The removal is posted and not done here, as the scene would otherwise be removed from within
  // its own hide. The name is copied because the scene may be gone by then, and the check spares
  // it when it has become current again in the meantime.
  globals().rt->post_to_main([composer, me] {
    if (composer->current_name() != me) composer->remove_scene(me);
  });
}

void register_visit_friend_scene(engine::scene::SceneManager& composer) {
  // A second call changes nothing. The factory makes a new scene each time, which the scene needs
  // because it is removed after each visit.
  if (!composer.has_scene("home_visit_friend"))
    composer.register_scene("home_visit_friend", [] { return std::make_shared<VisitFriendScene>(); });
}

}  // namespace game::rooms
