// The wardrobe shop object: its layout, the bar, the arrows, the mannequins and fur models,
// the choice with its preview, the price row with buying, unlocking, renting and wearing,
// the remove-all button and the eyelash switch. The player's own balance and level count.
#include "game/interface/shop_wardrobe.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/shop_overlay.hpp"
#include "game/interface/shop_wardrobe_rules.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {
namespace rules = shop_wardrobe_rules;
namespace {
// Runs the wardrobe: a preview pet beside three mannequins that page through the active category.
// `build` lays out the parts and `add_buttons` opens the first category; taps then go to
// `on_category`, `on_arrow_touch` and `on_item_touch`. The page comes from `list` and
// `current_item`, drawn by `create_wardrobe_menu`, while the chosen item lives in the `active_`
// fields, which `buy_dialog` and `on_price_touch` work from. Two numberings, both from 1, must not
// be mixed: a position in `list`, and `array_index`, the row in `merged`. Parts are found by name
// in `items`, so names are part of the logic.
const char* const DIR = "images/shop/wardrobe/";
const char* const INTF = "images/interface/";

void debug_line(const std::string& text) {
  if (settings::flag(game::globals().zerilo_settings, "debug"))
    engine::log::always("SHOP-WARDROBE", "SHOP-WARDROBE (" + utils::number_text(std::floor(lib_stats::now())) + "): " + text);
}
const Json& table() { return store_defs::kept_data("shop_wardrobe", Json::object()); }
const Json& rows_of(const char* key) {
  // The empty array is static because the function returns a reference. A missing key, or one that
  // holds no array, gives zero rows, and the loops over it do nothing.
  static const Json none = Json::array();
  auto it = table().find(key);
  return it != table().end() && it->is_array() ? *it : none;
}
double mq(const char* key, double fallback) { return field_number(table().value("mannequins", Json::object()), key, fallback); }
long long random_int(long long lo, long long hi) {
  auto* rt = game::globals().rt;
  // Without a runtime the lowest value is returned, so `play_clip` would pick the first clip of a
  // kind.
  return rt ? rt->random()(lo, hi) : lo;
}
// Looks are saved under a key that can differ from the category's name. A category the rules don't
// know is used as its own key.
std::string looks_key(const std::string& category) {
  const auto* c = rules::category(category);
  return c ? c->looks_key : category;
}
std::uint64_t next_offer_id() {
  // The counter is static, so ids go on rising from one opening of the shop to the next. The first
  // is 2^41 + 1, and 0 stays free to mean that no video is pending.
  static std::uint64_t last = std::uint64_t(1) << 41;
  return ++last;
}
}  // namespace

WardrobeShop::WardrobeShop() { name = "shop_wardrobe"; }

// Uses `find`, since `items[key]` would add an empty entry for an unknown name. Callers take null
// to mean that the part isn't on the page.
NodePtr WardrobeShop::part(const std::string& key) const {
  auto it = items.find(key);
  return it == items.end() ? nullptr : it->second;
}

void WardrobeShop::destroy() {
  if (pet) pet->stop_runtime();
  // The mark of the category still open goes when the shop closes; `on_category` removes those of
  // the categories left before. The test keeps a second `destroy` from doing it again.
  if (!destroyed()) set_breadcrumbs({{"action", "remove"}, {"menu", "skin_menu"}, {"button", "button_" + active_button}});
  // A rent video still playing has no shop to rent for any more.
  if (auto h = main_interface(); h && video_callback_id && h->video_callback.id == video_callback_id) {
    // Reached only when the pending callback carries this shop's own id, so an offer made
    // elsewhere keeps its callback.
    h->video_callback.clear();
    h->video_callback.on_destroy_nil = true;
  }
  video_callback_id = 0;
  LibObject::destroy();
}

// Filled once by `build`. A row's `array_index` minus one is its place in these vectors, which is
// why lookups test for 1 to size before they subtract.
void WardrobeShop::merge_wardrobe_array() {
  merged.clear();
  for (const auto& c : rules::categories()) merged[c.name] = rules::merged_rows(c.name);
}

void WardrobeShop::build() {
  const ShopScreen s = shop_screen();
  for (const char* l : {"back", "middle", "front", "interface"}) add_layer(l)->name = l;
  merge_wardrobe_array();
  auto& back = layers["back"];
  new_image({{"image", std::string(DIR) + "bg.png"}, {"width", 704}, {"height", 360}, {"x", s.cx}, {"y", s.cy}}, back.get())->name = "background";
  spotlight = new_image({{"image", std::string(DIR) + "lights.png"}, {"width", 175}, {"height", 250}, {"x", s.cx - 137}, {"y", s.cy + 8}, {"alpha", 0}},
                        back.get());
  spotlight->name = "spotlight";
  items["spotlight"] = spotlight;
  // The preview pet, on the spotlight's foot; its eyes follow a finger anywhere on the shop.
  lib_character::Options o;
  o.follow_eyes = true;
  o.char_flip = false;
  o.animation_file = "shop";
  o.no_autoplay = true;
  o.wardrobe_mode = true;
  pet = lib_character::new_character(o);
  pet->name = "pet";
  pet->x = s.cx - 137;
  pet->y = s.cy + 8 + 112;
  layers["middle"]->insert(pet);
  items["pet"] = pet;
  if (auto rect = pet->items.count("eyes_touch_rect") ? pet->items["eyes_touch_rect"] : nullptr) {
    // The touch area is taken off the pet and put on the shop itself, so that the eyes can follow
    // a finger outside the pet's own group.
    rect->remove_self();
    insert(rect);
  }
  play_clip("idle");
  pet_level = int(lib_stats::stat("level", true));
  // Layout of the controls under the bar: the arrows, the mannequins between them, the price row.
  arrows_x = s.cx + 100;
  // `arrows_x` and `arrows_y` are the anchor for the arrows, the mannequins, the two small buttons
  // and the price row, so they are set before any of these is made.
  arrows_y = s.cy + 20;
  button_group = add_group("button_group", "interface");
  button_group->name = "button_group";
  toggle::Options lash;
  lash.on = std::string(DIR) + "eyelases_on.png";
  lash.off = std::string(DIR) + "eyelases_off.png";
  lash.onWidth = lash.offWidth = lash.onHeight = lash.offHeight = 35;
  lash.state = false;
  lash.callback = guard([this](toggle::Toggle& t) { on_eyelash_switch(t.state); });
  gender_button = toggle::make(&lash);
  gender_button->name = "gender_button";
  gender_button->x = arrows_x - 116 - 20;
  gender_button->y = arrows_y + 70;
  gender_button->is_visible = false;
  // The switch shows the saved looks: `on_eyelash_switch` stores 1 for on and 0 for off.
  if (rules::looks("eyelashes") == 1) gender_button->setState(true, false);
  layers["interface"]->insert(gender_button);
  items["gender_button"] = gender_button;
  remove_clothes_button = new_image({{"image", std::string(INTF) + "ui_clothes_off.png"}, {"width", 35}, {"height", 35},
                                     {"x", arrows_x - 116 + 17}, {"y", arrows_y + 70}},
                                    layers["interface"].get());
  remove_clothes_button->name = "remove_clothes_button";
  items["remove_clothes_button"] = remove_clothes_button;
  // The press state is shared with the listener because it must last from one touch event to the
  // next, long after `build` has returned.
  auto pressed = std::make_shared<bool>(false);
  remove_clothes_button->add_touch_listener([this, pressed, life = weak_from_this()](const engine::TouchEvent& e) {
    if (life.expired() || destroyed()) return true;
    if (track_press(*remove_clothes_button, e, *pressed, [](bool) {}) == Press::inside) remove_all_clothes();
    return true;
  });
  show_hide_remove_clothes();
  light_animation("start");
  // `add_buttons` uses `button_group`, `gender_button` and the arrows' anchor, and may already
  // choose an item, so it follows all of them. `follow_the_middle` comes last and takes the
  // present centre as its starting point.
  add_buttons();
  follow_the_middle();
}

void WardrobeShop::follow_the_middle() {
  // The wall, the spotlight and the pet, the arrows and the controls between them, the mannequins
  // and what stands over them are laid about the view's middle: they move down with it after a
  // change of the window's shape (beside a band the view grows on one side). What is made later
  // (a price row, a skin, a lock) is laid from `arrows_y` and the mannequins, which move too.
  // The marks of new items are laid again on their buttons, which the row's keeping has moved.
  auto was = std::make_shared<double>(lib_dimensions::center_y());
  // `was` keeps the centre of the last layout, so a change adds just the difference. A centre
  // going from 180 to 200 moves the parts by 20; another call at 200 moves nothing.
  window_edges::follow(shared_from_this(), [this, was] {
    // This comes before the test of `dy`, as the row of buttons can move sideways or by its share
    // of the height while the centre stays put.
    refresh_breadcrumbs();
    const double dy = lib_dimensions::center_y() - *was;
    *was += dy;
    if (dy == 0) return;
    // The anchor moves too, or a price row made after the change would stand at the old height.
    arrows_y += dy;
    auto about_middle = [](const std::string& name) {
      // A name, or a stem ending in "_" for a numbered kind.
      for (std::string_view stem : {"spotlight", "pet", "gender_button", "remove_clothes_button", "arrow_left", "arrow_right",
                                    "price_button", "body_group_", "skin_group_", "item_lock_"})
        if (stem.back() == '_' ? name.starts_with(stem) : name == stem) return true;
      return false;
    };
    for (auto& [name, n] : items) {
      // Entries whose pointer is null are passed over, as are the category buttons and their
      // marks, which are laid out by other code.
      if (!n || !about_middle(name)) continue;
      n->y += dy;
      // `set_cats_body` puts a mannequin back to `original_y` on each redraw. If this stayed
      // behind, the next page would undo the move.
      if (auto it = n->props.find("original_y"); it != n->props.end() && it->is_number()) *it = it->get<double>() + dy;
    }
    // The wall isn't in `items`, so it is moved here. The spotlight shares this layer but has been
    // moved above, hence the test of the name.
    if (auto& back = layers["back"])
      for (const auto& c : back->children())
        if (c->name == "background") c->y += dy;
  });
}

// Turns a moment into a clip, drawing a random number where there are several: "wave" with 3 gives
// "wave_03". A moment not listed here changes nothing.
void WardrobeShop::play_clip(const std::string& moment) {
  if (!pet) return;
  auto pick = [](const char* stem, int n) {
    const long long r = random_int(1, n);
    return std::string(stem) + (r < 10 ? "0" : "") + std::to_string(r);
  };
  if (moment == "idle") pet->set_char_animation("idle_normal_01", true, true, true, "wardrobe");
  else if (moment == "wave") pet->set_char_animation(pick("wave_", 3), false, true, false, "wardrobe");
  else if (moment == "changing") pet->set_char_animation(pick("changing_", 6), false, true, true, "wardrobe");
  else if (moment == "excited") pet->set_char_animation(pick("excited_", 8), false, true, true, "wardrobe");
  else if (moment == "angry") pet->set_char_animation(pick("angry_", 9), false, true, true, "wardrobe");
  else if (moment == "angry_to_setup") {
    // An item taken off: when the sulk ends the pet stands in its setup pose again, in its
    // saved looks, before the idle takes over.
    std::weak_ptr<lib_character::Character> w = pet;
    // The callback can run after the shop has closed, so it holds the pet weakly and checks that
    // the pet and its skeleton are still there.
    Json back = event_callbacks::add([w](Json&) {
      auto p = w.lock();
      if (!p || p->destroyed() || !p->char_skeleton) return;
      p->char_skeleton->set_to_setup_pose();
      p->set_full_skin();
    });
    pet->set_char_animation(pick("angry_", 9), false, true, true, "wardrobe", back);
  }
}

// The left arrow is mirrored by a negative `x_scale`. Carrying its sign into the steps, so that
// 0.9 becomes -0.9, keeps it pointing left during the bounce.
void WardrobeShop::bounce_button(const NodePtr& object) {
  if (!object) return;
  const double flip = object->x_scale < 0 ? -1 : 1;
  ui_effects::BounceParams b;
  b.times = {80, 70, 60};
  b.scales_x = {0.9 * flip, 1.1 * flip, flip};
  b.scales_y = {0.9, 1.1, 1};
  ui_effects::bounce(object, b);
}

bool WardrobeShop::bouncing(const NodePtr& n) const {
  return n && lib_object::tween_slot(*n, "bounce") != 0;
}

// The buttons act as a radio group: those other than `keep` are switched off, and the caller sees
// to `keep` itself.
void WardrobeShop::set_inactive_buttons(const std::string& keep) {
  for (auto& [c, b] : category_buttons)
    if (c != keep) b->setState(false, false);
}

void WardrobeShop::light_animation(const std::string& kind) {
  // The opening fade is cancelled first; otherwise it and the flicker would both write the
  // spotlight's alpha.
  cancel_transition("light");
  auto& tw = lib_object::tweens();
  if (kind == "start") {
    engine::tween::Params p(1000, "inOutQuad");
    p.delay = 500;
    transitions.set("light", tw.to(spotlight, {{"alpha", 0.7}}, p));
    // The wave is a named timer so that `on_item_touch` can cancel it when an item is chosen
    // before it is due.
    timers.set("wave", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) { play_clip("wave"); })));
    return;
  }
  // "changed": a flicker 0.2, 0.6, 0.4, then back to 0.7.
  ui_effects::BounceAlphaParams f;
  f.name = "light_flicker";
  f.times = {200, 200, 200, 300};
  f.values = {0.2, 0.6, 0.4, 0.7};
  ui_effects::bounce_alpha(spotlight, f);
}

void WardrobeShop::add_buttons() {
  for (const auto& c : rules::categories()) {
    toggle::Options t;
    t.on = std::string(DIR) + "clothes_" + std::to_string(c.icon_index) + "_on.png";
    t.off = std::string(DIR) + "clothes_" + std::to_string(c.icon_index) + "_off.png";
    t.onWidth = t.offWidth = t.onHeight = t.offHeight = 36;
    t.state = false;
    // The name is copied into its own string for the callback, which outlives the loop.
    const std::string name = c.name;
    t.callback = guard([this, name](toggle::Toggle&) { on_category(name); });
    auto b = toggle::make(&t);
    b->name = "button_" + c.name;
    b->props["name"] = c.name;
    button_group->insert(b);
    items[b->name] = b;
    category_buttons[c.name] = b;
    // Each category keeps its own page position, counted from 1, though it is clamped to the list
    // when drawn.
    current_item[c.name] = 1;
  }
  // The row stands from the view's left edge, a share of the view's height down: it is laid
  // again when the window takes another shape.
  auto lay_out_row = [this] {
    const ShopScreen s = shop_screen();
    // With the left edge at 0 and no safe offset the buttons stand at 26.5, 61.5, 96.5 and so on.
    // In a view 360 high the row is 81 below the top.
    const double x0 = s.left + 26.5 + utils::get_left_safe_offset(), y = s.top + 0.225 * s.height;
    int i = 0;
    // The rules' list sets the order from left to right. `i` grows only for a button that exists,
    // so a missing one leaves no gap.
    for (const auto& c : rules::categories())
      if (auto it = category_buttons.find(c.name); it != category_buttons.end()) {
        it->second->x = x0 + 35 * i++;
        it->second->y = y;
      }
  };
  lay_out_row();
  // The function that laid the row out now also serves later changes of the window, so the two
  // can't drift apart.
  window_edges::follow(shared_from_this(), lay_out_row);
  for (bool right : {false, true}) {
    auto a = new_image({{"image", std::string(INTF) + "ui_arrow.png"}, {"width", 36}, {"height", 36}, {"x", arrows_x + (right ? 116 : -116)}, {"y", arrows_y}},
                       button_group.get());
    // One arrow picture serves both sides; the negative scale mirrors it for the left.
    a->x_scale = right ? 0.85 : -0.85;
    a->y_scale = 0.85;
    a->name = right ? "arrow_right" : "arrow_left";
    items[a->name] = a;
    a->add_touch_listener([this, right, life = weak_from_this()](const engine::TouchEvent& e) {
      if (!life.expired() && !destroyed() && e.phase == engine::TouchPhase::ended) on_arrow_touch(right);
      return true;
    });
  }
  const auto& offsets = table().value("mannequins", Json::object()).value("offsets_x", Json::array({-72, -2, 68}));
  // A list that isn't an array or has fewer than three offsets is replaced by steps of 70 from
  // -72: -72, -2 and 68, the same as the default.
  for (int k = 1; k <= 3; ++k)
    add_cat_body(k, arrows_x + (offsets.is_array() && offsets.size() >= 3 ? offsets[std::size_t(k - 1)].get<double>() : -72 + 70 * (k - 1)),
                 arrows_y - mq("above_arrows", 2));
  auto& g = game::globals();
  // A category named in the globals before the opening is opened first; an empty or unknown name
  // gives "skins". It is cleared at once, so the next opening doesn't inherit it.
  std::string first = g.active_wardrobe.empty() || !rules::category(g.active_wardrobe) ? "skins" : g.active_wardrobe;
  g.active_wardrobe.clear();
  active_button = first;
  if (category_buttons.count(first)) category_buttons[first]->setState(true, false);
  gender_button->is_visible = first == "eyes";
  list = rules::build_wardrobe_list(first);
  // The wished item is a row number in `merged`, with 0 for none, while the page needs a position
  // in `list`. Found at `p` 4, it becomes page position 5 and lands on the first mannequin.
  const int wish = g.active_wardrobe_index;
  if (wish)
    for (std::size_t p = 0; p < list.size(); ++p)
      if (list[p].value("array_index", -1) == wish) {
        current_item[first] = int(p) + 1;
        break;
      }
  // The page must exist before the wish is chosen, because `on_item_touch` reads the row from the
  // picture named `item_1`.
  create_wardrobe_menu(first, false);
  if (wish) {
    on_item_touch(1);
    g.active_wardrobe_index = 0;
  }
  refresh_breadcrumbs();
}

void WardrobeShop::refresh_breadcrumbs() {
  const Json* crumbs = breadcrumbs();
  const Json& menu = crumbs && crumbs->is_object() ? crumbs->value("skin_menu", Json::object()) : Json::object();
  for (auto& [c, b] : category_buttons) {
    // The old mark goes first, so calling this again moves or removes a mark and doesn't stack a
    // second one on it.
    destroy_item("mark_icon_" + c);
    if (!menu.is_object() || !utils::is_true(menu, "button_" + c)) continue;
    auto m = new_image({{"image", std::string(INTF) + "ui_exclamation.png"}, {"width", 15}, {"height", 15}, {"x", b->x + 10}, {"y", b->y - 10}},
                       button_group.get());
    m->name = "mark_icon_" + c;
    items[m->name] = m;
  }
}

// The callback of a category's toggle, which has changed its own state by now. The choice and its
// preview are dropped in either case, and the pet returns to its saved looks.
void WardrobeShop::on_category(const std::string& category) {
  auto it = category_buttons.find(category);
  if (it == category_buttons.end()) return;
  sounds::play_sound("button_sound");
  bounce_button(it->second);
  buy_dialog("hide");
  set_inactive_buttons(category);
  if (pet) pet->set_full_skin();
  show_hide_remove_clothes();
  active_index.reset();
  if (!it->second->state) {  // the active category again: it stays, and so does its page
    it->second->setState(true, false);
    return;
  }
  // The mark is removed from the category being left, not the one entered, so a mark stays while
  // its items are on view.
  const std::string before = active_button;
  // `dress` and `status_icon` read `active_button` and not the category handed to
  // `create_wardrobe_menu`, so it has to change before the page is drawn.
  active_button = category;
  list = rules::build_wardrobe_list(category);
  create_wardrobe_menu(category, false);
  gender_button->is_visible = category == "eyes";
  set_breadcrumbs({{"action", "remove"}, {"menu", "skin_menu"}, {"button", "button_" + before}});
  refresh_breadcrumbs();
}

void WardrobeShop::on_arrow_touch(bool right) {
  sounds::play_sound("button_sound");
  const int n = int(list.size());
  if (n > 0) {  // an empty list has nothing to page through
    int& p = current_item[active_button];
    // A page is three positions, wrapping round the list. With 10 items, right takes 1 to 4 and 9
    // to 2; left takes 1 to 8. The extra `+ n` is needed because C++ gives a negative remainder:
    // -3 % 10 is -3.
    p = right ? ((p + 2) % n) + 1 : ((((p - 4) % n) + n) % n) + 1;
    // `keep` is true, so the chosen item and its price row survive while the player pages on.
    create_wardrobe_menu(active_button, true);
  }
  bounce_button(part(right ? "arrow_right" : "arrow_left"));
}

void WardrobeShop::on_item_touch(int k) {
  auto main = part("item_" + std::to_string(k));
  if (!main) return;  // an empty page carries no item
  // A tap during a bounce is ignored. The bounce below ends at the scale it reads at its start, so
  // one begun halfway would leave the mannequin at a wrong size.
  for (const NodePtr& n : {part("body_group_" + std::to_string(k)), part("item_lock_" + std::to_string(k))})
    if (bouncing(n)) return;
  const int index = main->props.value("item_index", 0);
  // Choosing the same item again would only repeat the sound, the flicker and the clip.
  if (active_index && *active_index == index) return;
  // The level is read afresh, as it may have risen since the page was drawn.
  pet_level = int(lib_stats::stat("level", true));
  sounds::play_sound("shop_change_clothes");
  light_animation("changed");
  const auto& rows = merged[active_button];
  // Rows count from 1, so 0, the value for a picture without an index, is turned away here along
  // with numbers past the end.
  if (index < 1 || index > int(rows.size())) return;
  const Json& row = rows[std::size_t(index - 1)];
  active_index = index;
  active_price = field_number(row, "price");
  // A merged row may name another array and its index there; `buy_item` stores the purchase under
  // that pair. Without them, the category and the row's own index are used.
  array_name = utils::text_field(row, "array_name", active_button);
  real_index = row.value("real_index", index);
  active_owned = lib_stats::is_item_owned("wardrobe", active_button, index) || lib_stats::is_item_rented("wardrobe", active_button, index);
  // The test is strict: an item with `locked` 5 is open at level 5. Owning or renting it lifts the
  // lock whatever the level.
  active_locked = !active_owned && field_number(row, "locked") > pet_level;
  active_count_index = k;
  // Free items go straight to "use", as owned and rented ones do. `active_index` has to be set by
  // now, since `buy_dialog` hides the row without it.
  buy_dialog(active_price == 0 || active_owned ? "use" : "buy");
  cancel_timer("wave");
  play_clip("changing");
  // This is a preview on the pet; the saved looks don't change until the item is bought, rented or
  // switched on.
  if (pet) pet->set_full_skin(rules::preview_override(array_name, real_index));
  if (auto body = part("body_group_" + std::to_string(k))) {
    const double s0 = body->y_scale;
    ui_effects::BounceParams b;
    b.times = {80, 80, 80};
    // With a scale of 0.6 the steps are 0.65, 0.575 and 0.6, so the mannequin ends at its own
    // size.
    b.scales = {s0 + 0.05, s0 - 0.025, s0};
    ui_effects::bounce(body, b);
  }
  // Shown by force, since the saved looks may hold no clothes while the pet is trying something
  // on.
  show_hide_remove_clothes(true);
  // Only an icon flagged `is_lock` is hidden; a clock or a video icon still says something true
  // about the item.
  if (!active_locked)
    if (auto lock = part("item_lock_" + std::to_string(k)); lock && utils::is_true(lock->props, "is_lock")) lock->is_visible = false;
  debug_line("chose " + active_button + " " + std::to_string(index));
}

// ---- mannequins ----

void WardrobeShop::add_cat_body(int k, double x, double y) {
  auto g = std::make_shared<engine::display::Group>();
  g->name = "body_group_" + std::to_string(k);
  g->x = x;
  g->y = y;
  g->x_scale = g->y_scale = mq("scale", 0.6);
  g->props["index"] = k;
  // The resting height. The head view is measured from here, so redrawing doesn't add one drop to
  // another.
  g->props["original_y"] = y;
  layers["front"]->insert(g);
  items[g->name] = g;
  // The order of the parts in the table becomes their order in the group, and the insert positions
  // in `dress` count on it.
  for (const Json& p : rows_of("mannequin_parts")) {
    auto img = new_image({{"image", std::string(DIR) + utils::text_field(p, "img") + ".png"}, {"width", field_number(p, "w")},
                          {"height", field_number(p, "h")}, {"x", field_number(p, "x")}, {"y", field_number(p, "y")}},
                         g.get());
    img->name = "body_part_" + std::to_string(k) + "_" + utils::text_field(p, "name");
    img->props["body_part"] = utils::text_field(p, "kind");
    items[img->name] = img;
  }
  g->add_touch_listener([this, k, life = weak_from_this()](const engine::TouchEvent& e) {
    if (!life.expired() && !destroyed() && e.phase == engine::TouchPhase::ended) on_item_touch(k);
    return true;
  });
}

void WardrobeShop::set_cats_body(int k, const std::string& view, const Json& option, int fur) {
  auto g = part("body_group_" + std::to_string(k));
  if (!g) return;
  // Done for the first mannequin alone: when the second and third are dressed, the furs shown
  // earlier on this page must stay.
  if (k == 1) hide_skins();
  // `option` has two meanings: a boolean or a number says whether to hide the left leg, and the
  // string "skin" asks for the fur model.
  const bool hide_leg = option.is_boolean() ? option.get<bool>() : option.is_number() ? option.get<double>() != 0 : false;
  for (const Json& p : rows_of("mannequin_parts")) {
    auto n = part("body_part_" + std::to_string(k) + "_" + utils::text_field(p, "name"));
    if (!n) continue;
    const bool head = utils::text_field(p, "kind") == "head";
    // "show" gives the whole body, perhaps without `leg_l`, and "head" the head alone. Another
    // view, such as "hide", leaves no part visible.
    n->is_visible = view == "show" ? !(hide_leg && utils::text_field(p, "name") == "leg_l") : view == "head" ? head : false;
  }
  const double y0 = g->props.value("original_y", g->y);
  g->y = view == "head" ? y0 + mq("head_view_drop", 27) : y0;
  // The fur model stands at the resting height `y0` and takes the place of the hidden body.
  if (option.is_string() && option.get<std::string>() == "skin") show_cat_skin(fur, k, g->x, y0);
}

// A fur's model is built the first time it is needed and kept in `skin_groups`; later pages just
// move it and show it again.
void WardrobeShop::show_cat_skin(int fur, int k, double x, double y) {
  auto& group = skin_groups[fur];
  if (!group) {
    group = std::make_shared<engine::display::Group>();
    group->name = "skin_group_" + std::to_string(fur);
    group->x_scale = group->y_scale = mq("scale", 0.6);
    layers["front"]->insert(group);
    items[group->name] = group;
    const std::string dir = "images/tolvy_spine/c" + std::to_string(fur) + "/";
    for (const Json& p : rows_of("fur_model_parts")) {
      auto img = new_image({{"image", dir + utils::text_field(p, "file")}, {"width", field_number(p, "w")}, {"height", field_number(p, "h")},
                            {"x", field_number(p, "x")}, {"y", field_number(p, "y")}, {"rotation", field_number(p, "r")}},
                           group.get());
      img->name = "skin_part_" + std::to_string(fur) + "_" + utils::text_field(p, "name");
      items[img->name] = img;
    }
    // The listener belongs to the group, so a strong pointer in it would make the group keep
    // itself alive.
    std::weak_ptr<Node> wg = group;
    group->add_touch_listener([this, wg, life = weak_from_this()](const engine::TouchEvent& e) {
      auto g = wg.lock();
      // The mannequin's number is read at the touch, not captured, because the same model may
      // stand at another place on the next page.
      if (!life.expired() && !destroyed() && g && e.phase == engine::TouchPhase::ended) on_item_touch(g->props.value("index", 1));
      return true;
    });
  }
  group->props["index"] = k;
  group->x = x;
  group->y = y;
  group->is_visible = true;
}

void WardrobeShop::hide_skins() {
  for (auto& [f, g] : skin_groups) g->is_visible = false;
}

// `position` counts from 1: 4 puts the picture at index 3, under what was fourth until then.
// Without a position, or with one past the last child, it goes on top. The mannequin's group must
// exist.
NodePtr WardrobeShop::add_picture(int k, const std::string& key, const std::string& img, double w, double h, double x, double y,
                                  std::optional<int> position) {
  auto g = std::static_pointer_cast<engine::display::Group>(part("body_group_" + std::to_string(k)));
  // Made without a parent, because the place among the group's children is chosen below.
  auto pic = new_image({{"image", std::string(DIR) + img + ".png"}, {"width", w}, {"height", h}, {"x", x}, {"y", y}});
  pic->name = key;
  const std::size_t count = g->children().size();
  if (position && *position >= 1 && std::size_t(*position) <= count) g->insert(std::size_t(*position - 1), pic);
  else g->insert(pic);
  items[key] = pic;
  return pic;
}

void WardrobeShop::create_wardrobe_menu(const std::string& category, bool keep) {
  pet_level = int(lib_stats::stat("level", true));
  for (int k = 1; k <= 3; ++k) {
    // The old pictures go before anything is drawn. One left behind would shift the positions at
    // which `dress` inserts.
    destroy_item("item_" + std::to_string(k));
    // Extra pictures are numbered from 1 without gaps, so the first missing name ends the search.
    for (int j = 1; j <= 15 && part("item_" + std::to_string(j) + "_" + std::to_string(k)); ++j)
      destroy_item("item_" + std::to_string(j) + "_" + std::to_string(k));
    destroy_item("item_lock_" + std::to_string(k));
  }
  if (!keep) active_index.reset();
  const int n = int(list.size());
  if (n == 0) {  // every row hidden by its pack: bare mannequins, nothing to choose
    for (int k = 1; k <= 3; ++k) set_cats_body(k, category == "skins" ? "hide" : "show");
    return;
  }
  // The stored position may lie past the end after the list has been rebuilt shorter; the clamped
  // value is written back for the arrows.
  int p = std::clamp(current_item[category], 1, n);
  current_item[category] = p;
  for (int k = 1; k <= 3; ++k) {
    dress(k, list[std::size_t(p - 1)]);
    status_icon(k, list[std::size_t(p - 1)]);
    // The page wraps: with 10 items and position 9 the mannequins show 9, 10 and 1. A single item
    // appears on all three.
    p = p % n + 1;
  }
}

void WardrobeShop::dress(int k, const Json& e) {
  const std::string ks = std::to_string(k);
  const std::string c = active_button;
  const double w = field_number(e, "w"), h = field_number(e, "h");
  const double ox = field_number(e, "off_x"), oy = field_number(e, "off_y");
  // Gives an insert position only when the row holds a number; otherwise the caller's default or
  // the top applies.
  auto pos = [&](const char* key) -> std::optional<int> {
    if (e.contains(key) && e[key].is_number()) return int(e[key].get<double>());
    return std::nullopt;
  };
  // Pictures are placed relative to body parts, so the table can move a leg and its shoe follows.
  // A part that is missing counts as 0, 0.
  auto at = [&](const std::string& name) {
    auto n = part("body_part_" + ks + "_" + name);
    return n ? std::pair<double, double>{n->x, n->y} : std::pair<double, double>{0, 0};
  };
  const auto [lx, ly] = at("leg_l");
  const auto [rx, ry] = at("leg_r");
  const auto [ax, ay] = at("arm_l");
  const double head_y = at("head").second;
  int extra = 0;
  // Names the extras `item_1_2`, `item_2_2` and so on for mannequin 2. The cleaning loop in
  // `create_wardrobe_menu` finds them by exactly this pattern.
  auto more = [&](const std::string& img, double ww, double hh, double x, double y, std::optional<int> position, double scale = 1) {
    auto pic = add_picture(k, "item_" + std::to_string(++extra) + "_" + ks, img, ww, hh, x, y, position);
    pic->x_scale = pic->y_scale = scale;
    return pic;
  };
  const std::string img = utils::text_field(e, "img");
  NodePtr main;
  if (c == "clothes") {
    set_cats_body(k, "show");
    // A numeric `off_x` wins, even if it is 0. Without one, pictures 82 high are moved by -2 and
    // others stand at 0.
    const double x = e.contains("off_x") && e["off_x"].is_number() ? ox : h == 82 ? -2 : 0;
    main = add_picture(k, "item_" + ks, img, w, h, x, oy, 4);
    if (e.contains("sleeve")) more(utils::text_field(e, "sleeve"), field_number(e, "sw"), field_number(e, "sh"), ax - 1.9, ay - 8, std::nullopt, 1.03);
  } else if (c == "bottoms") {
    set_cats_body(k, "show");
    // The sign of `off_x` is turned round for this category, so a positive value moves the picture
    // left.
    main = add_picture(k, "item_" + ks, img, w, h, -ox, oy, 3);
    if (e.contains("mid")) {
      // `mid2` falls back to `mid`, so a row with the same picture on both legs names it once.
      // `bot2` does the same below.
      const std::string mid = utils::text_field(e, "mid"), mid2 = utils::text_field(e, "mid2", mid);
      auto first = more(mid, 17, 30, lx + 1.25, ly - 6, std::nullopt, 1.03);
      // The order of the inserts matters: this goes in at 3 and pushes the main picture up, and
      // `bot2` later goes in at 3 under this one.
      auto second = more(mid2, 17, 30, rx + 1.5, ry - 5.75, 3, 1.03);
      if (e.contains("bot")) {
        const std::string bot = utils::text_field(e, "bot"), bot2 = utils::text_field(e, "bot2", bot);
        more(bot, 18, 19, first->x - 2, first->y + 17, 7, 1.03);
        more(bot2, 18, 19, second->x - 2, second->y + 17, 3, 1.03);
      }
    }
  } else if (c == "shoes") {
    set_cats_body(k, "show");
    // The main picture is the left shoe and the copy the right one; the boots' upper pictures are
    // placed from these two, not from the legs.
    main = add_picture(k, "item_" + ks, img, w, h, lx + 0.25, ly + 16.5, std::nullopt);
    auto copy = more(img, w, h, rx + 0.25, ry + 16.5, std::nullopt);
    if (e.contains("boot")) {
      const std::string boot = utils::text_field(e, "boot");
      more(boot, 19, 19, main->x - 0.5, main->y - 5.5, std::nullopt);
      more(boot, 19, 19, copy->x - 0.5, copy->y - 5.5, std::nullopt);
    }
  } else if (c == "hats") {
    set_cats_body(k, "head");
    const int x2 = int(field_number(e, "extra"));
    // A hat row's off_y is its height above the head (as the wish bubble's paper doll reads
    // it): the hat sits on the head, not over the chin.
    const double hat_y = head_y - 24 - oy;
    // `extra` chooses the depth: 2 inserts at 9, 1 puts the hat behind the whole head and anything
    // else on top. For the height, a head at -30 and an `off_y` of 5 give -30 - 24 - 5 = -59, and
    // smaller is higher.
    main = add_picture(k, "item_" + ks, img, w, h, ox, hat_y, x2 == 2 ? std::optional<int>(9) : x2 == 1 ? std::optional<int>(1) : std::nullopt);
    if (e.contains("back")) more(utils::text_field(e, "back"), w, h, ox, hat_y, 1);
  } else if (c == "glasses" || c == "earings") {
    set_cats_body(k, "head");
    // Here `off_y` is added to the head's height, so a larger value moves the picture down, the
    // opposite of a hat's.
    main = add_picture(k, "item_" + ks, img, w, h, ox, head_y + oy, std::nullopt);
    main->rotation = field_number(e, "r");
    if (e.contains("img2"))
      more(utils::text_field(e, "img2"), field_number(e, "w2"), field_number(e, "h2"), field_number(e, "off_x2"),
           head_y + (e.contains("off_y2") ? field_number(e, "off_y2") : oy), std::nullopt);
  } else if (c == "neck" || c == "wings" || c == "necklace") {
    set_cats_body(k, "show");
    main = add_picture(k, "item_" + ks, img, w, h, ox, oy, pos("ins_index"));
  } else if (c == "skins") {
    // The row's `array_index` is also the number of the fur, and so of the folder its pictures
    // come from.
    set_cats_body(k, "hide", "skin", e.value("array_index", 1));
    main = add_picture(k, "item_" + ks, img, w, h, 0, 0, std::nullopt);
    // The picture is made though it isn't seen: `on_item_touch` needs an `item_` part to read the
    // row from, and without it the fur couldn't be chosen.
    main->is_visible = false;
  } else if (c == "eyes") {
    set_cats_body(k, "head");
    main = add_picture(k, "item_" + ks, img, w, h, 5, head_y + 3, std::nullopt);
    if (e.contains("img2")) more(utils::text_field(e, "img2"), field_number(e, "w2"), field_number(e, "h2"), 29, head_y + 3, std::nullopt);
  } else {  // costume
    set_cats_body(k, "show", e.value("hide_leg", Json(false)));
    // A costume without its own `ins_index` goes in at 4, as clothes do. Its further pictures are
    // added in the table's order, on top unless they give a position.
    main = add_picture(k, "item_" + ks, img, w, h, ox, oy, pos("ins_index").value_or(4));
    const Json& images = e.value("images", Json::array());
    for (const Json& im : images.is_array() ? images : Json::array()) {
      std::optional<int> at_pos;
      if (im.contains("ins_index") && im["ins_index"].is_number()) at_pos = int(im["ins_index"].get<double>());
      more(utils::text_field(im, "img"), field_number(im, "w"), field_number(im, "h"), field_number(im, "off_x"), field_number(im, "off_y"), at_pos);
    }
  }
  // These properties link the picture to its data; `on_item_touch` takes `item_index` from here
  // and not from `list`.
  main->props["item_name"] = c;
  main->props["item_index"] = e.value("array_index", 0);
  main->props["count_index"] = k;
}

void WardrobeShop::status_icon(int k, const Json& e) {
  const int index = e.value("array_index", 0);
  // An owned item carries no icon, and the first case that fits below wins. At level 5, `locked` 6
  // gives the lock, 5 the "new" icon and 4 none, but renting or a video offer comes before all
  // three.
  if (lib_stats::is_item_owned("wardrobe", active_button, index)) return;
  std::string icon;
  double w = 25, h = 25;
  bool lock = false;
  if (lib_stats::is_item_rented("wardrobe", active_button, index)) icon = "ui_clock";
  else if (utils::is_true(e, "rentable")) icon = "video_icon", h = 20;
  else if (field_number(e, "locked") > pet_level) icon = "ui_icon_locked", lock = true;
  else if (field_number(e, "locked") == pet_level) icon = "ui_icon_new";
  if (icon.empty()) return;
  auto head = part("body_part_" + std::to_string(k) + "_head");
  double hx = 0, hy = 0;
  // The icon stands in the interface layer, outside the scaled mannequin, so the head's place is
  // converted to content units. The drop of the head view is already in it, as `dress` has run.
  if (head && head->parent()) head->parent()->local_to_content(head->x, head->y, hx, hy);
  const bool high = active_button == "hats" || active_button == "glasses" || active_button == "earings";
  auto n = new_image({{"image", std::string(INTF) + icon + ".png"}, {"width", w}, {"height", h}, {"x", hx},
                      {"y", hy - (high ? mq("icon_above_head_high", 65) : mq("icon_above_head", 40))}},
                     layers["interface"].get());
  n->name = "item_lock_" + std::to_string(k);
  n->props["index"] = k;
  n->props["is_lock"] = lock;
  items[n->name] = n;
  // The icon can lie over the mannequin, so a tap on it is passed on as a tap on mannequin `k`.
  n->add_touch_listener([this, k, life = weak_from_this()](const engine::TouchEvent& ev) {
    if (!life.expired() && !destroyed() && ev.phase == engine::TouchPhase::ended) on_item_touch(k);
    return true;
  });
}

// ---- buying, renting, wearing ----

void WardrobeShop::buy_dialog(const std::string& mode) {
  // The row is built on first use and then kept, so later calls only change its contents or hide
  // it.
  if (!price_button) {
    // The row names itself by what it offers; the group around it carries the shop's name.
    auto row = std::make_shared<engine::display::Group>();
    row->name = "price_button";
    row->x = arrows_x - 116 + 36;
    row->y = arrows_y + 70;
    button_group->insert(row);
    items["price_button"] = row;
    price_button = new_price_button(guard([this](const TapEvent& e) { on_price_touch(e); }), {{"toggle", true}, {"video", true}});
    mark_spending(*price_button->buy_item_button, Spender::wardrobe_price);
    mark_spending(*price_button->layers.at("video"), Spender::wardrobe_video);
    row->insert(price_button);
  }
  if (mode == "hide" || !active_index) {
    price_button->is_visible = false;
    return;
  }
  price_button->is_visible = true;
  const auto& rows = merged[active_button];
  if (*active_index < 1 || *active_index > int(rows.size())) return;
  // A copy, so that renaming it for the price button leaves the row in `merged` as it was.
  Json data = rows[std::size_t(*active_index - 1)];
  data["name"] = "clothes";
  // Whether an item can be rented is noted in `list`, not in `merged`, so its entry is looked up
  // by `array_index`.
  bool rentable = false;
  for (const Json& e : list)
    if (e.value("array_index", -1) == *active_index) rentable = utils::is_true(e, "rentable");
  const int worn = rules::looks(looks_key(active_button));
  // `curr_id` equals `id` only in "use" mode when the saved looks hold this index: 7 worn and 7
  // chosen gives 7, and anything else gives 0.
  price_button->update({{"data", data},
                        {"id", *active_index},
                        {"curr_id", mode == "use" && worn == *active_index ? *active_index : 0},
                        {"save_group", "wardrobe"},
                        {"save_name", active_button},
                        {"video", rentable}});
}

// The cases run from the special to the plain: video, unlocking ahead of the level, the wearing
// switch, a locked item, and last an ordinary purchase. A video button on a locked item therefore
// rents it and doesn't open the locked dialog.
void WardrobeShop::on_price_touch(const TapEvent& e) {
  if (!active_index) return;
  auto h = main_interface();
  const auto& rows = merged[active_button];
  const Json row = *active_index >= 1 && *active_index <= int(rows.size()) ? rows[std::size_t(*active_index - 1)] : Json::object();
  auto locked_dialog = [&](const Json& def) {
    sounds::play_sound("button_sound");
    if (!h) return;
    LockedParams lp;
    lp.name = "no_image";
    lp.locked_def = def;
    lp.locked_item = e.target;
    // `buy_item` takes no payment itself; it records the item and puts it on.
    lp.callback = guard([this](const Json&) { buy_item(); });
    lp.log_title = "shopping_wardrobe";
    h->show_locked_dialog(true, lp);
  };
  // An item within the level is paid in the currency its price shows: coins, or diamonds for
  // the items priced so.
  const std::string currency =
      price_button && price_button->buy_item_button && price_button->buy_item_button->currency == "diamonds" ? "diamonds" : "coins";
  if (utils::is_true(e.target, "is_video")) {
    rent_video(active_button, *active_index);
  } else if (utils::is_true(e.target, "show_unlock_popup")) {
    Json def = row;
    // At level 8 an item with `locked` 3 is shown as 9, while one with 12 keeps 12. Only the copy
    // `def` is changed.
    def["locked"] = std::max(field_number(row, "locked"), double(pet_level) + 1);  // the unlock always asks for diamonds
    locked_dialog(def);
  } else if (utils::text_field(e.target, "name") == "use_switch_button" || (price_button && e.object == NodePtr(price_button->use_switch))) {
    const bool on = price_button && price_button->use_switch->is_selected;
    if (on || (active_button != "skins" && active_button != "eyes")) {
      if (!on) sounds::play_sound("button_sound");
      use_item(on);
    } else {
      // Switching off is refused for these two categories by setting the switch on again; nothing
      // is saved.
      price_button->update({{"set_on", true}});  // the pet always has a fur and an eye colour
    }
  } else if (active_locked) {
    locked_dialog(row);
  } else if (lib_stats::stat(currency, true) >= active_price) {
    const std::string english = lib_stats::get_item_name(utils::text_field(row, "name_array"), row.value("name_index", Json()));
    // The price and the item are stored together, or neither changes.
    lib_stats::Change change;
    // `change` lives to the end of this branch, so it also covers `buy_item` and the save at its
    // end.
    lib_stats::inc_stats_data(currency, -active_price, true, false, english);
    lib_stats::currency_to_xp(active_price, currency);
    buy_item();
    if (currency == "coins") utils::logEvent("shopping", {{"location", "wardwobe"}, {"item", english}});
  } else {
    sounds::play_sound("button_sound");
    if (h) h->show_buy_more_dialog(true, currency);
  }
  if (pet) pet->reset_eyes();
}

// Nothing is rented here: the callback does that once the video has ended with success. Without an
// interface or ads the tap has no effect.
void WardrobeShop::rent_video(const std::string& category, int index) {
  auto h = main_interface();
  auto& g = game::globals();
  if (!h || !g.lib_ads) return;
  h->video_callback.clear();
  // Category and index are captured by value, as the player's choice may have changed by the time
  // the video ends.
  h->video_callback.fn = guard([this, category, index](const Json& ev) {
    if (utils::text_field(ev, "action") != "playback_ended" || !utils::is_true(ev, "success")) return;
    lib_stats::save_rented_item("wardrobe", category, index);
    const std::string key = looks_key(category);
    lib_stats::set_character_data(key, index);
    rules::apply_costume_rule(key);
    if (pet) pet->refresh_skin_data();
    rules::refresh_rentable_items(category);
    // The item is rented and worn by now. If another category is open, its page and choice are
    // left alone.
    if (category != active_button) return;
    buy_dialog("use");
    list = rules::build_wardrobe_list(category);
    // This redraw clears `active_index`, so the choice is set again below before the price row is
    // brought up to date.
    create_wardrobe_menu(category, false);
    active_index = index;
    active_count_index += 1;
    buy_dialog("use");
  });
  // The id is kept on both sides so that `destroy` can tell whether the pending callback is this
  // shop's.
  h->video_callback.id = video_callback_id = next_offer_id();
  g.lib_ads->show_video(constants::text("rv_name_rent_clothes", "rent_clothes_video"));
  g.rt->bus().post("rewarded_video_event", Json{{"action", "preload"}});
}

void WardrobeShop::buy_item() {
  if (!active_index) return;
  sounds::play_sound("shop_coins");
  // Ownership is recorded under the row's source array and index, while the looks below use the
  // key of the active category.
  lib_stats::save_owned_item("wardrobe", array_name, real_index);
  const std::string key = looks_key(active_button);
  lib_stats::set_character_data(key, real_index);
  buy_dialog("use");
  // The costume rule works on saved looks, so it runs after the new item is stored and before the
  // pet reads them again.
  rules::apply_costume_rule(key);
  if (pet) pet->refresh_skin_data();
  play_clip("excited");
  if (auto icon = part("item_lock_" + std::to_string(active_count_index))) icon->is_visible = false;
  game::globals().rt->bus().post("daily_challenge", Json{{"task", array_name + "_change"}});
  // Buying the item on offer for a video makes the rules choose again and the list is rebuilt, so
  // its position has to be searched for.
  if (auto r = rules::rentable_item(active_button); r && *r == *active_index) {
    rules::refresh_rentable_items(active_button);
    list = rules::build_wardrobe_list(active_button);
    const int n = int(list.size());
    // The page starts one before the bought item, which puts it on the middle mannequin: position
    // 5 gives page 4. Position 1 is clamped to 1 and stays on the first.
    for (int q = 1; q <= n; ++q)
      if (list[std::size_t(q - 1)].value("array_index", -1) == *active_index) current_item[active_button] = std::clamp(q - 1, 1, n);
    create_wardrobe_menu(active_button, true);
  }
  if (auto& gn = game::globals().gamenetworks) gn->increment_achievement("achievement_fashion_guru", 1);
  lib_stats::save();  // the price, the looks and the owned record together
}

void WardrobeShop::use_item(bool on) {
  const std::string key = looks_key(active_button);
  if (on) {
    lib_stats::set_character_data(key, real_index);
    play_clip("excited");
    game::globals().rt->bus().post("daily_challenge", Json{{"task", array_name + "_change"}});
    rules::apply_costume_rule(key);
  } else {
    // 0 stands for nothing worn, the value `show_hide_remove_clothes` tests for.
    lib_stats::set_character_data(key, 0);
    play_clip("angry_to_setup");
  }
  if (pet) {
    // The pet first reads the saved looks again and then puts them on, which also ends the
    // preview.
    pet->refresh_skin_data();
    pet->set_full_skin();
  }
  show_hide_remove_clothes();
}

// A given `force` decides alone. Otherwise the button shows when at least one clothing key holds
// something other than 0.
void WardrobeShop::show_hide_remove_clothes(std::optional<bool> force) {
  if (!remove_clothes_button) return;
  if (force) {
    remove_clothes_button->is_visible = *force;
    return;
  }
  bool any = false;
  for (const auto& k : rules::clothing_keys()) any = any || rules::looks(k) != 0;
  remove_clothes_button->is_visible = any;
}

void WardrobeShop::remove_all_clothes() {
  sounds::play_sound("button_sound");
  bounce_button(remove_clothes_button);
  for (const auto& k : rules::clothing_keys()) lib_stats::set_character_data(k, 0);
  // The choice is dropped too, so a tap on the item just taken off counts as new and isn't ignored
  // as a repeat.
  active_index.reset();
  buy_dialog("hide");
  show_hide_remove_clothes(false);
  if (pet) {
    pet->refresh_skin_data();
    pet->set_full_skin();
  }
  play_clip("angry");
  if (pet) pet->reset_eyes();
}

void WardrobeShop::on_eyelash_switch(bool on) {
  sounds::play_sound("button_sound");
  bounce_button(gender_button);
  // Stored as a number, since `build` compares the saved value with 1 when it sets the switch.
  lib_stats::set_character_data("eyelashes", on ? 1 : 0);
  if (pet) {
    pet->refresh_skin_data();
    pet->set_full_skin();
  }
}

// Unlike the shelf shops there is no separate start: `build` itself begins the light's fade and
// the pet's wave.
void register_wardrobe_shop(engine::scene::SceneManager& composer) {
  register_shop_overlay(composer, {"shop_wardrobe", "create shop wardrobe",
                                   [] {
                                     auto shop = std::make_shared<WardrobeShop>();
                                     shop->build();
                                     return std::static_pointer_cast<lib_object::LibObject>(shop);
                                   },
                                   nullptr, nullptr, nullptr, true});
}

}  // namespace game::home_lib_interface
