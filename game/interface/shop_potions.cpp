// The potion shop: two shelves of potions in one sideways scroll view, a video potion per
// shelf kept for rv_potions_reload_time, and the bag bought potions fly into. Built anew on
// every opening; the player's own balance pays, also in a friend's home.
#include "game/interface/shop_potions.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/shop_food.hpp"
#include "game/interface/shop_overlay.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {
namespace {
const char* const POTIONS = "images/shop/potions/";
const char* const UI = "images/shop/ui/";

std::string placement() { return constants::text("rv_name_shop_potions", "shop_potions_video"); }

const Json& table() { return store_defs::kept_data("shop_potions", Json::object()); }
const Json& section(const char* key, const Json& none) {
  auto it = table().find(key);
  return it != table().end() && it->type() == none.type() ? *it : none;
}
double lay(const char* key, double fallback) {
  static const Json none = Json::object();
  return field_number(section("layout", none), key, fallback);
}
double lay_at(const char* key, int shelf, double fallback) {
  static const Json none = Json::object();
  const Json& l = section("layout", none);
  auto it = l.find(key);
  if (it == l.end() || !it->is_array() || int(it->size()) < shelf || !(*it)[std::size_t(shelf - 1)].is_number()) return fallback;
  return (*it)[std::size_t(shelf - 1)].get<double>();
}
// The shelf's row of the table (shelf 1 or 2).
const Json& shelf_row(int shelf) {
  static const Json none = Json::object(), rows = Json::array();
  for (const Json& r : section("shelves", rows))
    if (r.value("shelf", 0) == shelf) return r;
  return none;
}
std::vector<std::string> strings(const Json& list) {
  std::vector<std::string> out;
  for (const Json& v : list.is_array() ? list : Json::array())
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}
bool one_of(const std::string& t, const std::vector<std::string>& types) {
  return std::find(types.begin(), types.end(), t) != types.end();
}
std::vector<std::string> video_types(int shelf) { return strings(shelf_row(shelf).value("video_types", Json::array())); }
bool never_video(int id) {
  static const Json rows = Json::array();
  for (const Json& v : section("never_video", rows))
    if (v.is_number_integer() && v.get<int>() == id) return true;
  return false;
}
void debug_line(const std::string& text) {
  if (settings::flag(game::globals().zerilo_settings, "debug"))
    engine::log::always("SHOP-POTIONS", "SHOP-POTIONS (" + utils::number_text(std::floor(lib_stats::now())) + "): " + text);
}
// Ids of the offers the potion and exchange shops hand to the HUD, apart from other owners' ids.
std::uint64_t next_video_offer_id() {
  static std::uint64_t last = std::uint64_t(1) << 40;
  return ++last;
}
long long random_int(long long lo, long long hi) {
  auto* rt = game::globals().rt;
  return rt ? rt->random()(lo, hi) : lo;
}
}  // namespace

bool potion_video_offers_on() { return shelf_video_offers_on("rv_potions_enabled"); }

std::vector<std::string> potion_shelf_types(int shelf) { return strings(shelf_row(shelf).value("types", Json::array())); }

std::optional<Json> choose_potion_video(const std::vector<Json>& list, int shelf) {
  const Json* kept = lib_stats::get_stats_data("shop_potions_rv", true);
  Json record = kept && kept->is_object() ? *kept : Json::object();  // anything else counts as empty
  const std::string time_key = "time_" + std::to_string(shelf), row_key = "row_" + std::to_string(shelf);
  const double now = lib_stats::now();
  const double reload = constants::num("rv_potions_reload_time", 0);
  const Json& t = record.value(time_key, Json());
  const double chosen_at = t.is_number() ? t.get<double>() : now - reload;
  const Json stored = record.value(row_key, Json());
  const bool has_row = stored.is_number_integer();
  if (chosen_at + reload > now && has_row)
    for (const Json& e : list)
      if (e.value("array_index", -1) == stored.get<int>()) return e;
  std::vector<const Json*> candidates;
  for (const Json& e : list) {
    const int id = e.value("array_index", 0);
    if (!one_of(utils::text_field(e, "type"), video_types(shelf)) || never_video(id)) continue;
    if (has_row && id == stored.get<int>()) continue;
    candidates.push_back(&e);
  }
  if (candidates.empty()) return std::nullopt;
  const Json& pick = *candidates[std::size_t(random_int(1, (long long)candidates.size()) - 1)];
  record[time_key] = now;
  record[row_key] = pick.value("array_index", 0);
  lib_stats::set_stats_data("shop_potions_rv", record, true);
  debug_line("shelf " + std::to_string(shelf) + " video potion " + std::to_string(pick.value("array_index", 0)));
  return pick;
}

std::string potion_effect_label(double v) {
  const std::string sign = v == 100 ? "" : v < 0 ? "-" : "+";
  return sign + utils::number_text(std::abs(v)) + "%";
}

// ---- the shop object ----

PotionShop::PotionShop() { name = "shop_potions"; }

void PotionShop::build() {
  window_edges::Objects edges;
  // The wall pattern: tiles of 128 x 128 added over the background at half opacity.
  build_wall({std::string(POTIONS) + "shop_potion_bg.png", std::string(POTIONS) + "shop_potion_shelf.png",
              std::string(POTIONS) + "shop_potion_pattern.png", 128, {}, engine::display::BlendMode::add, 0.5},
             edges);
  shopping_bag = build_bag("shopping_bag");
  std::vector<Json> list = food_shop_list();
  video_on = potion_video_offers_on();
  init_potions_scroll(1, list);
  init_potions_scroll(2, list);
  keep_in_view(std::move(edges));
}

void PotionShop::start() {
  roll_in(0, [this] { shelves_live = true; });
}

void PotionShop::init_potions_scroll(int shelf, std::vector<Json>& list) {
  const ShopScreen s = shop_screen();
  if (video_on) offer_first(list, choose_potion_video(list, shelf));
  if (!scroll_menu) {
    engine::widgets::ScrollViewOptions o;
    o.id = "scroll_menu";
    o.width = s.width;
    o.height = lay("scroll_height", 195);
    o.vertical_scroll_disabled = true;
    o.hide_background = true;
    o.friction = lay("friction", 0.925);
    o.left_padding = lay("left_margin", 0);
    o.right_padding = lay("right_margin", 25);
    const double mid = (lay_at("shelf_dy", 1, -27) + lay_at("shelf_dy", 2, 78)) / 2;
    scroll_menu = make_shelves(o, s.cy + mid - lay("scroll_above_midpoint", 15) - o.height / 2);
  }
  const double baseline = lay_at("baselines", shelf, shelf == 1 ? 38.75 : 144.25);
  const double step = lay("step_x", 94);
  double x = lay("first_x", 60);
  for (const Json& e : list) {
    const int id = e.value("array_index", 0);
    if (!one_of(utils::text_field(e, "type"), potion_shelf_types(shelf)) || utils::is_true(e, "disabled") ||
        lib_stats::is_potion_locked(id))
      continue;
    const bool video = utils::text_field(e, "currency") == "video";
    std::string key = utils::text_field(e, "type") + "_" + std::to_string(id) + (video ? "_video" : "");
    add_potion(shelf, key, e, video, x, baseline);
    x += step;
  }
  content_width_ = std::max(content_width_, x - step + lay("first_x", 60));
  scroll_menu->set_scroll_width(content_width_);
  if (video_on && shelf == 2) listen_videos();
}

void PotionShop::add_potion(int shelf, const std::string& key, const Json& def, bool video, double x, double baseline) {
  Shown item;
  item.key = key;
  item.def = def;
  item.def_index = def.value("array_index", 0);
  item.is_video = video;
  const double w = field_number(def, "width", 48), h = field_number(def, "height", 48);
  const double cy = baseline - lay("picture_above_baseline", 3);
  const Json& sh = def.value("shadow", Json::object());
  auto shadow = new_image({{"image", "images/shop/food/shadow_food.png"},
                           {"width", w * field_number(sh, "s_x", 1)},
                           {"height", lay("shadow_height", 15) * field_number(sh, "s_y", 1)},
                           {"x", x + field_number(sh, "x")},
                           {"y", cy + lay("shadow_below_centre", 27) + field_number(sh, "y")},
                           {"alpha", field_number(sh, "a", 1)}});
  shadow->name = key + "_shadow";
  shadow->blend = engine::display::BlendMode::multiply;
  scroll_menu->insert(shadow);
  item.picture = new_image({{"image", utils::text_field(def, "image")}, {"width", w}, {"height", h}, {"x", x}, {"y", cy}});
  item.picture->name = key;
  item.picture->props["def_index"] = item.def_index;
  scroll_menu->insert(item.picture);
  scroll_menu->hand_off(item.picture, 5, engine::widgets::Axis::horizontal);
  add_tag(shelf, def, x + lay("tag_x", 32) + (shelf == 2 ? lay("tag_shelf2_dx", -4) : 0),
          cy + lay("tag_y", -32) + (shelf == 2 ? lay("tag_shelf2_dy", 3) : 0));
  if (video) {
    item.video_icon = new_image({{"image", "images/interface/video_icon.png"}, {"width", 25}, {"height", 20}, {"x", x}, {"y", baseline + lay("video_icon_below_baseline", 39)}});
    item.video_icon->name = key + "_icon";
    item.video_icon->props["is_video"] = item.video_icon->props["is_video_icon"] = true;
    scroll_menu->insert(item.video_icon);
    scroll_menu->hand_off(item.video_icon, 5, engine::widgets::Axis::horizontal);
    item.picture->props["is_video"] = true;
  } else {
    auto label = new_price([this, key, life = weak_from_this()](const TapEvent&) {
      if (!life.expired() && !destroyed() && shelves_live) press(key);
    });
    label->set_value({{"price", field_number(def, "price")}, {"currency", utils::text_field(def, "currency", "coins")}});
    const auto b = label->content_bounds();
    label->x = x + (label->x - (b.x_min + b.x_max) / 2);
    label->y = baseline + lay("price_below_baseline", 38);
    label->name = key + "_price";
    mark_spending(*label, Spender::potion_price);
    scroll_menu->insert(label);
    item.price_label = label;
  }
  for (const NodePtr& part : {item.picture, item.video_icon}) {
    if (!part) continue;
    part->add_touch_listener([this, key, part = std::weak_ptr<Node>(part), life = weak_from_this()](const engine::TouchEvent& e) {
      if (life.expired() || destroyed()) return true;
      return tap(key, part.lock(), e);
    });
  }
  shown[key] = item;
  items[key] = item.picture;
}

void PotionShop::add_tag(int shelf, const Json& def, double x, double y) {
  // The tag shows what a potion does: the needs it fills with their percentages, or the icon
  // of the one thing it serves (the toilet, a wash, experience, dirt, an illness). A potion
  // with none of these gets no tag rather than an empty one.
  static const std::set<std::string> icon_only = {"wc", "clean", "xp", "dirty", "belly", "fleas", "virus", "wound", "leg"};
  const Json& listed = def.value("effects", Json::array());
  const bool any_shown = listed.is_array() && std::any_of(listed.begin(), listed.end(), [](const Json& fx) {
    const std::string n = utils::text_field(fx, "name");
    return n == "all" || n == "random" || n == "food" || n == "health" || n == "fun" || n == "sleep" || icon_only.count(n);
  });
  if (!any_shown) return;
  const int lines = int(field_number(def, "cloud_size", 1));
  static const Json none = Json::array();
  Json size = {{"w", 49}, {"h", 17}, {"pictures", Json::array()}};
  for (const Json& t : section("tags", none))
    if (t.value("cloud_size", 0) == lines) size = t;
  const std::vector<std::string> pictures = strings(size.value("pictures", Json::array()));
  auto tag = std::make_shared<engine::display::Group>();
  tag->name = "effect_tag";
  tag->x = x;
  tag->y = y;
  if (int(pictures.size()) >= shelf)
    new_image({{"image", std::string(UI) + pictures[std::size_t(shelf - 1)] + ".png"}, {"width", field_number(size, "w", 49)},
               {"height", field_number(size, "h", 17)}, {"anchor_y", 0}},
              tag.get());
  const Json& rgb = shelf_row(shelf).value("tag_color", Json::array({255, 255, 255}));
  const engine::display::Color colour{rgb.is_array() && rgb.size() == 3 ? rgb[0].get<float>() / 255.f : 1,
                                      rgb.is_array() && rgb.size() == 3 ? rgb[1].get<float>() / 255.f : 1,
                                      rgb.is_array() && rgb.size() == 3 ? rgb[2].get<float>() / 255.f : 1, 1};
  const bool red_icons = utils::is_true(shelf_row(shelf), "red_icons");
  // One need on line n: its icon (red on shelf 2 unless plain) and the signed percentage.
  static const Json no_icons = Json::object();
  const Json& icons = section("need_icons", no_icons);
  auto line = [&](int n, const std::string& need, double v, bool plain) {
    const double ly = lay("first_line_y", 8) + lay("line_gap", 10) * (n - 1), is = lay("icon_size", 11);
    new_image({{"image", std::string(UI) + utils::text_field(icons, need, "p_mini_icon_" + need) + (red_icons && !plain ? "_red" : "") + ".png"},
               {"width", is}, {"height", is}, {"x", lay("icon_x", -10.5)}, {"y", ly}},
              tag.get());
    auto label = new_text(potion_effect_label(v), lay("label_size", 8.5), tag.get());
    label->anchor_x = 0;
    label->x = lay("label_x", -2.5);
    label->y = ly;
    label->color = colour;
  };
  const Json& effects = def.value("effects", Json::array());
  int i = 0;
  for (const Json& fx : effects.is_array() ? effects : Json::array()) {
    ++i;
    const std::string n = utils::text_field(fx, "name");
    const double v = field_number(fx, "value");
    if (n == "all") {
      int k = 0;
      for (const char* need : {"food", "health", "fun", "sleep"}) line(++k, need, v, true);
    } else if (n == "random") {
      new_image({{"image", std::string(UI) + "p_mini_icon_surprise.png"}, {"width", 20}, {"height", 15}, {"x", 3}, {"y", 13}}, tag.get());
    } else if (n == "food" || n == "health" || n == "fun" || n == "sleep") {
      line(i, n, v, false);
    } else if (icon_only.count(n)) {
      const double is = lay("single_icon_size", 15);
      new_image({{"image", std::string(UI) + "p_mini_icon_" + n + (red_icons ? "_red" : "") + ".png"},
                 {"width", is}, {"height", is}, {"x", lay("single_icon_x", 1)}, {"y", field_number(size, "h", 17) / 2}},
                tag.get())
          ->name = "effect_icon_" + n;
    }
  }
  scroll_menu->insert(tag);
}

bool PotionShop::tap(const std::string& key, const NodePtr& part, const engine::TouchEvent& e) {
  if (!shelves_live || !part) return true;
  // The picture holds the touch, so its release is read wherever the finger ends; a sideways
  // move hands it to the shelves first.
  // A potion with a price is bought as its price is: once the touches have rested.
  auto it = shown.find(key);
  const NodePtr price = it == shown.end() ? nullptr : NodePtr(it->second.price_label);
  const bool rested = !price || spend_allowed(*price, e);
  if (e.phase == engine::TouchPhase::began && rested) part->set_focus(e.id);
  if (e.phase == engine::TouchPhase::moved) return false;  // the shelves' hand-off reads it
  if (e.phase != engine::TouchPhase::ended) return true;
  part->release_focus(e.id);
  if (!rested) return true;
  double ax = part->x, ay = part->y;
  if (part->parent()) part->parent()->local_to_content(ax, ay, ax, ay);
  if (std::hypot(e.x - ax, e.y - ay) >= lay("tap_radius", 30)) return true;
  press(key);
  return true;
}

void PotionShop::press(const std::string& key) {
  auto it = shown.find(key);
  if (it == shown.end()) return;
  Shown& item = it->second;
  auto h = main_interface();
  if (item.is_video) {
    if (!item.is_enabled || !h) return;
    h->show_reward_for_video_dialog(true, guard([this, key](const Json& e) { video_dialog_answer(key, e); }),
                                    {{"dialog_type", "rewarded_potions"}, {"item_id", item.def_index}});
    return;
  }
  const std::string currency = utils::text_field(item.def, "currency", "coins");
  const double price = field_number(item.def, "price");
  if (lib_stats::stat(currency, true) >= price) {
    sounds::play_sound("shop_coins");
    const std::string potion = utils::text_field(item.def, "name");
    // The price and the potion are stored together, or neither is.
    lib_stats::Change change;
    lib_stats::inc_stats_data(currency, -price, true, false, potion);
    lib_stats::inc_food_qty(item.def_index, 1);
    if (!change.commit()) return;
    add_item_to_bag(key);
    utils::logEvent("shopping", {{"location", "potions"}, {"item", potion}});
    debug_line("bought " + potion);
  } else {
    sounds::play_sound("button_sound");
    if (h) h->show_buy_more_dialog(true, currency);
  }
}

void PotionShop::video_dialog_answer(const std::string& key, const Json& event) {
  answer_video(event, placement(), next_video_offer_id, [this, key] {
    auto it = shown.find(key);
    if (it == shown.end()) return;
    lib_stats::Change change;
    lib_stats::inc_food_qty(it->second.def_index, 1);
    if (!change.commit()) return;
    add_item_to_bag(key);
    utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Shop potions"},
                                       {"rewarded_potion_reward", utils::text_field(it->second.def, "name")}});
  });
}

void PotionShop::rewarded_video_event(const Json& e, std::optional<bool> forced) {
  if (utils::text_field(e, "action") != "preload") return;
  auto& g = game::globals();
  const bool ready = forced.value_or(utils::is_true(g.session, "show_video") && g.lib_ads && g.lib_ads->check_is_video_ready(placement()));
  for (auto& [k, item] : shown) {
    if (!item.is_video) continue;
    item.is_enabled = ready;
    item.picture->props["is_enabled"] = ready;
    if (item.video_icon) {
      item.video_icon->props["is_enabled"] = ready;
      set_greyscale(item.video_icon, !ready);
    }
  }
}

void PotionShop::add_item_to_bag(const std::string& key) {
  auto it = shown.find(key);
  if (it == shown.end()) return;
  const Shown& item = it->second;
  double sx = item.picture->x, sy = item.picture->y;
  if (item.picture->parent()) item.picture->parent()->local_to_content(sx, sy, sx, sy);
  double lx = 0, ly = 0;
  shopping_bag->content_to_local(sx, sy, lx, ly);
  ++bag_counter;
  const double w = field_number(item.def, "width", 48), h = field_number(item.def, "height", 48);
  auto copy = new_image({{"image", utils::text_field(item.def, "image")}, {"width", w}, {"height", h}, {"x", lx}, {"y", ly}});
  copy->name = "bag_item_" + std::to_string(bag_counter);
  // Just under the bag's front, above the potions that came before.
  shopping_bag->insert(shopping_bag->children().size() - 1, copy);
  last_in_bag_ = copy;
  const double dx = std::abs(lx), dy = -ly;
  const double rise = std::max(40.0, dx / 5);
  const double t_up = 200 + 2 * rise;
  const double t_down = 150 + t_up * dy / 175;
  bag_free = false;
  const double to_x = double(random_int(-15, 25)), to_y = double(random_int(-35, -15));
  transitions.set(copy->name + "_x", lib_object::tweens().to(copy, {{"x", to_x}}, engine::tween::Params(t_up + t_down)));
  engine::tween::Params up(t_up, "outQuad");
  std::weak_ptr<Node> flying = copy;
  up.on_complete = guard([this, flying, to_y, t_down] {
    auto c = flying.lock();
    if (!c) return;
    engine::tween::Params down(std::max(1.0, t_down), "inQuad");
    down.on_complete = guard([this, flying] {
      if (flying.lock() == last_in_bag_) bag_free = true;
    });
    transitions.set(c->name + "_y", lib_object::tweens().to(c, {{"y", to_y}}, down));
  });
  transitions.set(copy->name + "_y", lib_object::tweens().to(copy, {{"y", ly - rise}}, up));
}

bool PotionShop::bag_held(const engine::TouchEvent&) const { return !shelves_live || (!bag_free && !dragging_bag()); }

void register_potion_shop(engine::scene::SceneManager& composer) {
  register_shelf_shop(composer, "shop_potions", "create shop potions", [] { return std::make_shared<PotionShop>(); });
}

}  // namespace game::home_lib_interface
