// The food shop: two shelves of food by category, each maybe starting with a food for a video,
// and a shopping bag the bought food flies into. Built anew on every opening.
#include "game/interface/shop_food.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/shop_overlay.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// Builds the food shop's two shelves, takes taps on their items and sends each food gained flying
// into the bag. FoodShop::build sorts the definitions, and lay_out_row turns them into ShopItem
// records, which the touch listeners look up by key. A tap runs through tap_item to press, which
// leads to a video, the unlock dialog or a coin purchase; all three end in add_item_to_bag, which
// stores the food before anything flies. The flags taps_on and bag_draggable and the counter
// flying decide what the player may touch, and the video offers live in the stored record
// shop_food_rv, so they outlast the shop object.
engine::log::Logger LOG{"SHOP_FOOD"};
const char* const FOOD = "images/shop/food/";
const char* const INTF = "images/interface/";

using Screen = ShopScreen;
Screen screen_box() { return shop_screen(); }

// A row other than 1 gets the second set. A food whose type is in neither set stands on no shelf
// and cannot become a video offer.
const std::vector<std::string>& row_types(int row) {
  static const std::vector<std::string> one = {"breakfast", "meal", "vegetable"}, two = {"fruit", "drink", "sweet"};
  return row == 1 ? one : two;
}
bool in_row(const Json& def, int row) {
  const std::string t = utils::text_field(def, "type");
  const auto& types = row_types(row);
  return std::find(types.begin(), types.end(), t) != types.end();
}

// Both ends are included. Without a runtime the result is lo, so callers must pass a lo that is
// valid by itself.
long long random_int(long long lo, long long hi) {
  auto* rt = game::globals().rt;
  return rt ? rt->random()(lo, hi) : lo;
}
}  // namespace

bool food_video_offers_on() { return shelf_video_offers_on("rv_food_enabled"); }

// Works on copies, so the shared definitions stay unchanged. array_index holds the definition's
// id, not its place in this list; purchases and stored offers refer to foods by it.
std::vector<Json> food_shop_list() {
  std::vector<Json> list;
  const auto& all = items_def_food::all();
  for (std::size_t i = 0; i < all.size(); ++i) {
    Json e = all[i].raw.is_object() ? all[i].raw : Json::object();
    e["array_index"] = all[i].id;
    list.push_back(e);
  }
  // The stable sort leaves foods with equal sort_index in the order of the definitions, so the
  // shelves look the same on each visit.
  std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
    return field_number(a, "sort_index") < field_number(b, "sort_index");
  });
  return list;
}

// Returns a copy of the chosen food, or nothing when no food qualifies; in that case the stored
// record is left as it was. Calling it may write to the stats, so it is more than a query.
std::optional<Json> choose_food_video_offer(const std::vector<Json>& list, int row, int level) {
  const Json* kept = lib_stats::get_stats_data("shop_food_rv", true);
  Json stored = kept ? *kept : Json::object();
  if (!stored.is_object()) stored = Json::object();  // a malformed record counts as empty
  const std::string time_key = "time_" + std::to_string(row), row_key = "row_" + std::to_string(row);
  const double now = lib_stats::now();
  const double reload = constants::num("rv_food_reload_time", 28800);
  // An offer stored at 1000 with a reload time of 28800 holds while now is below 29800; at 29800
  // exactly it has run out.
  const bool valid = stored.contains(time_key) && stored[time_key].is_number() && stored[time_key].get<double>() + reload > now;
  // The previous food serves twice: while the offer is valid it is returned again, and afterwards
  // it is left out of the draw so that the next offer differs. If the stored id is no longer in
  // the list, the code goes on to a new draw even though the time has not run out.
  const Json previous = stored.value(row_key, Json());
  if (valid && previous.is_number()) {
    for (const Json& e : list)
      if (e.value("array_index", -1) == previous.get<int>()) return e;
  }
  std::vector<const Json*> all, locked;
  for (const Json& e : list) {
    // Foods cheaper than 5 are not offered for a video.
    if (!in_row(e, row) || field_number(e, "price") < 5) continue;
    if (previous.is_number() && e.value("array_index", -1) == previous.get<int>()) continue;
    all.push_back(&e);
    const int id = e.value("array_index", 0);
    if (!lib_stats::is_food_owned(id) && field_number(e, "locked") > level) locked.push_back(&e);
  }
  // With two locked foods among twelve that qualify, the draw is from all twelve; with three
  // locked, it is from those three alone.
  const auto& pool = locked.size() >= 3 ? locked : all;
  if (pool.empty()) return std::nullopt;
  // The draw is from 1 to the pool's size, and the subtraction makes it an index. The empty check
  // above must come first, since an empty pool has no element to pick.
  const Json& pick = *pool[std::size_t(random_int(1, (long long)pool.size()) - 1)];
  // Only this row's two keys change in the copied record, so writing it back whole keeps the other
  // row's offer and time.
  stored[time_key] = now;
  stored[row_key] = pick.value("array_index", 0);
  lib_stats::set_stats_data("shop_food_rv", stored, true);
  return pick;
}

// ---- the shop object ----

FoodShop::FoodShop() { name = "shop_food"; }

// The order matters: the list must be filled before the rows are laid out, and video_on gets its
// value in lay_out_row, so it can be tested only after that.
void FoodShop::build() {
  level = int(lib_stats::stat("level", true));
  window_edges::Objects edges;
  // The wall pattern repeats in tiles of 96 x 96, tinted and multiplied over the background.
  build_wall({std::string(FOOD) + "shop_food_bg.png", std::string(FOOD) + "shop_food_shelf.png", "images/music_room/wall_pattern.png", 96,
              {1, 161 / 255.f, 161 / 255.f, 1}, engine::display::BlendMode::multiply},
             edges);
  // The bag: bought food lies between its back and front.
  bag = build_bag("bag");
  bag_foods = std::make_shared<engine::display::Group>();
  bag->insert(1, bag_foods);
  list = food_shop_list();
  lay_out_row(1);
  lay_out_row(2);
  keep_in_view(std::move(edges));
  if (video_on) listen_videos();
}

// Wraps a touch handler so that it does not reach into a shop that is gone. The weak life token is
// tested first, because destroyed() may be called only while the object still exists. A late touch
// counts as handled.
std::function<bool(const engine::TouchEvent&)> FoodShop::guard_touch(std::function<bool(const engine::TouchEvent&)> fn) {
  return [this, life = std::weak_ptr<int>(life_), fn](const engine::TouchEvent& e) {
    if (life.expired() || destroyed()) return true;
    return fn(e);
  };
}

// Until roll_in calls back, both flags stay false: taps on the items do nothing and the bag cannot
// be picked up.
void FoodShop::start() {
  roll_in(10, [this] {
    bag_draggable = true;
    taps_on = true;
  });
}

// Both rows share one scroll view, created by whichever call comes first, so they scroll together.
// Each call works on its own copy of the list, so one row's video offer does not show up in the
// other's entries.
void FoodShop::lay_out_row(int row) {
  const Screen s = screen_box();
  std::vector<Json> entries = list;
  video_on = food_video_offers_on();
  if (video_on) offer_first(entries, choose_food_video_offer(list, row, level));
  if (!shelves) {
    engine::widgets::ScrollViewOptions o;
    o.id = "shop_food_shelves";
    o.width = s.width;
    o.height = 215;
    o.horizontal_scroll_disabled = false;
    o.vertical_scroll_disabled = true;
    o.hide_background = true;
    o.friction = 0.925;
    o.left_padding = o.right_padding = 20;
    shelves = make_shelves(o, s.cy + 0.5 - 215.0 / 2);
  }
  const double baseline = row == 1 ? 88.75 : 194.25;
  // Places are 95 apart: without a safe offset, row 1 has its foods at 40, 135, 230 and row 2 at
  // 80, 175, 270.
  double x = row == 1 ? 40 + utils::get_left_safe_offset() : 80;
  int place = 0;
  for (const Json& e : entries) {
    if (!in_row(e, row)) continue;
    const bool video = utils::text_field(e, "currency") == "video";
    const int id = e.value("array_index", 0);
    std::string key = utils::text_field(e, "type") + std::to_string(id);
    // The suffix keeps a video entry's key apart from the coin entry of the same food, such as
    // "fruit12_video_0" beside "fruit12". With equal keys the later entry would replace the
    // earlier one in shop_items.
    if (video) key += "_video_" + std::to_string(place);
    add_item(key, e, video, x, baseline);
    x += 95;
    ++place;
  }
  // The longer row sets the scroll width. x already stands one place past the last food, so ten
  // foods from 40 give 990 before the safe offsets are added.
  content_width = std::max(content_width, x + 2 * std::max(utils::get_left_safe_offset(), utils::get_right_safe_offset()));
  shelves->set_scroll_width(content_width);
  // Tags and marks over the pictures.
  for (auto& [k, item] : shop_items)
    for (const NodePtr& n : {NodePtr(item.price_tag), item.mark, item.lock, item.video_icon})
      if (n && n->parent()) {
        // The parent is read before remove_self takes the node out of it. Inserting the node again
        // puts it after the pictures, and the loop covers the items of both rows each time.
        auto* parent = n->parent();
        auto keep = n;
        keep->remove_self();
        parent->insert(keep);
      }
}

// Builds one food's nodes around x, with the picture's bottom edge on the baseline. A video entry
// gets an icon and has neither price tag, mark nor lock, so code that uses those must allow for
// null.
void FoodShop::add_item(const std::string& key, const Json& def, bool video, double x, double baseline) {
  ShopItem item;
  item.key = key;
  item.def = def;
  item.def_index = def.value("array_index", 0);
  item.price = field_number(def, "price");
  item.is_video = video;
  const double w = field_number(def, "width", 40), h = field_number(def, "height", 40);
  const Json& sh = def.value("shadow", Json::object());
  auto shadow = new_image({{"image", std::string(FOOD) + "shadow_food.png"},
                           {"width", w * field_number(sh, "s_x", 1)},
                           {"height", 15 * field_number(sh, "s_y", 1)},
                           {"x", x + field_number(sh, "x")},
                           {"y", baseline + field_number(sh, "y") - 2},
                           {"alpha", field_number(sh, "a", 1)}});
  shadow->blend = engine::display::BlendMode::multiply;
  shelves->insert(shadow);
  item.picture = new_image({{"image", utils::text_field(def, "image")}, {"width", w}, {"height", h}, {"x", x}, {"y", baseline}, {"anchor_y", 1}});
  item.picture->name = key;
  shelves->insert(item.picture);
  shelves->hand_off(item.picture, 5, engine::widgets::Axis::horizontal);
  if (video) {
    item.video_icon = new_image({{"image", std::string(INTF) + "video_icon.png"}, {"width", 25}, {"height", 20}, {"x", x}, {"y", baseline + 8}});
    item.video_icon->name = key + "_video_icon";
    shelves->insert(item.video_icon);
    shelves->hand_off(item.video_icon, 5, engine::widgets::Axis::horizontal);
  } else {
    auto tag = new_price(nullptr, {{"size", "small"}});
    tag->set_value({{"price", item.price}, {"currency", "coins"}});
    tag->enable(false);  // the shop reads its taps itself
    const auto b = tag->content_bounds();
    // Centres the tag on x wherever its own origin lies. If its bounds run from -10 to 30 with the
    // tag at 0, their middle is 10, and for x = 100 the tag goes to 90. The bounds must be read
    // before the tag is moved.
    tag->x = x + (tag->x - (b.x_min + b.x_max) / 2);
    tag->y = baseline + 8;
    tag->name = key + "_price";
    mark_spending(*tag, Spender::food_price);
    shelves->insert(tag);
    item.price_tag = tag;
    shelves->hand_off(tag, 5, engine::widgets::Axis::horizontal);
    const bool owned = lib_stats::is_food_owned(item.def_index);
    const double locked = field_number(def, "locked");
    // The mark needs an exact match: at level 3 an unowned food of level 3 has it, while an
    // unowned food of level 2 does not.
    if (!owned && locked == level) {
      const double tw = b.x_max - b.x_min;
      item.mark = new_image({{"image", std::string(INTF) + "ui_exclamation.png"}, {"width", 15}, {"height", 15},
                             {"x", x + tw / 2 - 0.825 * tw}, {"y", baseline + 8}});
      item.mark->name = key + "_new";
      item.mark_idx = key;
      shelves->insert(item.mark);
    }
    // Owning a food outweighs the level, which is how an unlock lasts: at level 2 a food of level
    // 3 is locked until it is owned.
    item.is_locked = !(owned || level >= locked);
    if (item.is_locked) {
      item.lock = new_image({{"image", std::string(INTF) + "ui_icon_locked.png"}, {"width", 25}, {"height", 25}, {"x", x}, {"y", baseline - 3}});
      item.lock->name = key + "_lock";
      shelves->insert(item.lock);
      shelves->hand_off(item.lock, 5, engine::widgets::Axis::horizontal);
      // The tag is hidden rather than left out, so that add_item_to_bag can show it as soon as the
      // food is unlocked.
      tag->is_visible = false;
    }
  }
  for (const NodePtr& part : {item.picture, NodePtr(item.price_tag), item.lock, item.video_icon}) {
    if (!part) continue;
    const bool is_tag = part == NodePtr(item.price_tag);
    // The part is held weakly by its own listener.
    part->add_touch_listener(guard_touch([this, key, wp = std::weak_ptr<engine::display::Node>(part), is_tag](const engine::TouchEvent& e) {
      auto p = wp.lock();
      return p ? tap_item(key, p, is_tag, e) : false;
    }));
  }
  // The map gets a copy, made after the listeners were added. That is why the listeners carry the
  // key and look the item up: changes to the local item would not reach the shop.
  shop_items[key] = item;
  items[key] = item.picture;
}

// Returns whether the touch is used up. Everything but a move is, even when it buys nothing.
bool FoodShop::tap_item(const std::string& key, const NodePtr& part, bool is_tag, const engine::TouchEvent& e) {
  // Moves go on to the shelves' hand-off (listened to before this handler), which scrolls
  // once the finger has gone 5 units sideways.
  auto it = shop_items.find(key);
  if (it == shop_items.end()) return e.phase != engine::TouchPhase::moved;
  ShopItem& item = it->second;
  // A food with a price is bought as its price is: once the touches have rested.
  const bool rested = !item.price_tag || !item.price_tag->is_visible || spend_allowed(*item.price_tag, e);
  if (e.phase == engine::TouchPhase::moved) return false;
  if (!taps_on || e.phase != engine::TouchPhase::ended || !rested) return true;
  bool counts = is_tag;
  if (!counts) {
    double ax = part->x, ay = part->y;
    if (part->parent()) part->parent()->local_to_content(ax, ay, ax, ay);
    const double w = part->width() * std::abs(part->x_scale), h = part->height() * std::abs(part->y_scale);
    // The picture's y is its bottom edge, so the window reaches from 0.25 of the height above it
    // to 0.55 below. A picture 40 high standing at 200 takes taps from 190 to 222, and across its
    // width only the middle 80 percent counts.
    counts = std::abs(e.x - ax) <= 0.4 * w && std::abs(e.y - (ay + 0.15 * h)) <= 0.4 * h;
  }
  if (!counts) return true;
  press(item, part == item.lock);
  return true;
}

// Chooses by the item's state, video first, then locked, then the coin price. The dialogs answer
// later, so their callbacks hold the shop weakly and carry the key instead of the item reference.
void FoodShop::press(ShopItem& item, bool on_lock) {
  (void)on_lock;
  const std::string key = item.key;
  if (item.is_video) {
    // A video item starts disabled and takes taps only after a "preload" event has found a video
    // ready.
    if (!item.is_enabled) return;
    auto h = main_interface();
    if (!h) return;
    std::weak_ptr<FoodShop> self = std::static_pointer_cast<FoodShop>(shared_from_this());
    h->show_reward_for_video_dialog(true, [self, key](const Json& e) { if (auto s = self.lock()) s->video_button(key, e); },
                                    {{"dialog_type", "rewarded_food"}, {"item_id", item.def_index}});
    return;
  }
  if (item.is_locked) {
    sounds::play_sound("button_sound");
    auto h = main_interface();
    if (!h) return;
    LockedParams lp;
    lp.name = "food";
    lp.locked_def = item.def;
    // The dialog gets 2.5 times the coin price and turns it into diamonds: a food for 10 coins
    // passes 25, which costs ceil(25 / 20) = 2 diamonds.
    lp.locked_def["price"] = item.price * 2.5;
    lp.locked_item = {{"key", key}};
    std::weak_ptr<FoodShop> self = std::static_pointer_cast<FoodShop>(shared_from_this());
    lp.callback = [self](const Json& locked) {
      if (auto s = self.lock(); s && !s->destroyed()) s->add_item_to_bag(utils::text_field(locked, "key"), false);
    };
    lp.log_title = "shopping_food";
    h->show_locked_dialog(true, lp);
    return;
  }
  // Having exactly the price is enough and leaves zero coins.
  if (lib_stats::stat("coins", true) >= item.price) {
    // The coins and the food are stored together, or neither changes.
    lib_stats::Change change;
    lib_stats::inc_stats_data("coins", -item.price, true, false, utils::text_field(item.def, "name"));
    add_item_to_bag(key, false);
  } else {
    sounds::play_sound("button_sound");
    if (auto h = main_interface()) h->show_buy_more_dialog(true, "coins");
  }
}

void FoodShop::video_button(const std::string& key, const Json& event) {
  // Passing true as from_video gives the unit without making the food owned, so a locked food
  // stays locked for coins.
  answer_video(event, constants::text("rv_name_shop_food", "shop_food_video"), [this] { return ++video_offers_made_; }, [this, key] {
    add_item_to_bag(key, true);
    utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Shop food"}, {"rewarded_food_reward", key}});
  });
}

// Switches all video items together, since they share one ad placement. A value in forced decides
// the outcome, but the readiness check still runs, because value_or evaluates its argument first.
void FoodShop::rewarded_video_event(const Json& e, std::optional<bool> forced) {
  if (utils::text_field(e, "action") != "preload") return;
  auto& g = game::globals();
  const bool on = forced.value_or(utils::is_true(g.session, "show_video") && g.lib_ads &&
                                  g.lib_ads->check_is_video_ready(constants::text("rv_name_shop_food", "shop_food_video")));
  for (auto& [k, item] : shop_items) {
    if (!item.is_video) continue;
    item.is_enabled = on;
    set_greyscale(item.video_icon, !on);
  }
}

// The common end of a purchase, an unlock and a video reward. Payment is the caller's part; an
// unknown key changes nothing.
void FoodShop::add_item_to_bag(const std::string& key, bool from_video) {
  auto it = shop_items.find(key);
  if (it == shop_items.end()) return;
  ShopItem& item = it->second;
  sounds::play_sound("shop_coins");
  // The coins (or diamonds) and the food are stored together: a caller's change takes this
  // food in, and a food that cannot be stored is not put in the bag.
  lib_stats::Change change;
  lib_stats::inc_food_qty(item.def_index, 1, from_video);
  // Leaving here keeps the lock, the mark and the counters as they were, so the shop shows no food
  // that was not stored.
  if (!change.commit()) return;
  if (!from_video)
    utils::logEvent("shopping", {{"location", "food"}, {"item", lib_stats::get_item_name("food_names", item.def.value("name_index", Json()))}});
  // The copy starts where the picture stands.
  double px = item.picture->x, py = item.picture->y;
  if (item.picture->parent()) item.picture->parent()->local_to_content(px, py, px, py);
  // The copy lives inside the bag, so its start must be in the bag's coordinates; it then also
  // moves along with the bag.
  double lx = 0, ly = 0;
  bag->content_to_local(px, py, lx, ly);
  const double w = field_number(item.def, "width", 40), h = field_number(item.def, "height", 40);
  auto copy = new_image({{"image", utils::text_field(item.def, "image")}, {"width", w}, {"height", h}, {"x", lx}, {"y", ly}}, bag_foods.get());
  copy->name = "bag_food";
  ++in_bag;
  // A diamond unlock shows at once in the open shop: the lock goes, the price appears, and the
  // next tap is a coin purchase.
  if (!from_video && item.lock && item.lock->is_visible) {
    item.lock->is_visible = false;
    if (item.price_tag) item.price_tag->is_visible = true;
    item.is_locked = false;
  }
  // The flight: up by the rise, then down into the bag.
  const double dx = std::abs(lx), dy = std::max(0.0, -ly);
  const double rise = std::max(40.0, dx / 5);
  const double up = 200 + 2 * rise;
  const double down = 150 + up * dy / 175;
  bag_draggable = false;
  // Counts the foods in the air, because quick purchases overlap: the bag becomes draggable again
  // when the last one lands, not the first.
  ++flying;
  const double to_x = double(random_int(-15, 12));
  // The landing point varies a little so that the foods do not stack exactly; a positive bag_off
  // makes a food come to rest higher in the bag.
  const double to_y = double(random_int(-30, -20)) - field_number(item.def, "bag_off");
  // One tween carries x through the whole flight, while y needs two in turn. The fall starts from
  // the rise's on_complete, so the two never pull on y at the same time.
  lib_object::tweens().to(copy, {{"x", to_x}}, engine::tween::Params(up + down));
  engine::tween::Params pu(up, "outQuad");
  pu.on_complete = guard([this, copy, to_y, down] {
    engine::tween::Params pd(down, "inQuad");
    pd.on_complete = guard([this] {
      if (--flying <= 0) {
        flying = 0;
        bag_draggable = true;
      }
    });
    lib_object::tweens().to(copy, {{"y", to_y}}, pd);
  });
  lib_object::tweens().to(copy, {{"y", ly - rise}}, pu);
  if (item.mark) {
    item.mark->remove_self();
    item.mark.reset();
    item.mark_idx.clear();
  }
}

// True only for a touch that begins while the bag may not be dragged. Later phases give false, so
// a drag already under way when a food takes off is not held here.
bool FoodShop::bag_held(const engine::TouchEvent& e) const { return !bag_draggable && e.phase == engine::TouchPhase::began; }

// ---- the scene ----

void register_food_shop(engine::scene::SceneManager& composer) {
  // Makes a second call harmless: the scene already registered stays in place.
  if (composer.has_scene("shop_food")) return;
  register_shelf_shop(composer, "shop_food", "create shop food", [] { return std::make_shared<FoodShop>(); });
}

}  // namespace game::home_lib_interface
