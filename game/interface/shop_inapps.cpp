// The currency exchange shop: the exchange tile and the video tile in a sideways scroll view,
// the falling video reward, and the greyed video tile while no video is ready. The player's
// own balances pay and earn.
#include "game/interface/shop_inapps.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/settings.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/interface/shop_overlay.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {
namespace {
// Measured against lib_stats::now(): a fallen video amount holds while the difference is under
// 86400 and is back to 50 at exactly 86400.
constexpr double kPeriod = 86400;

const Json& table() { return store_defs::kept_data("shop_inapps", Json::object()); }
// Returns a reference, so the empty fallback is static and outlives the call. A missing or
// non-object "layout" then reads as an empty one, and lay() gives its fallbacks.
const Json& layout() {
  static const Json none = Json::object();
  auto it = table().find("layout");
  return it != table().end() && it->is_object() ? *it : none;
}
double lay(const char* key, double fallback) { return field_number(layout(), key, fallback); }
// Channels come as 0 to 255 and leave as 0 to 1, so 51 becomes 0.2. A missing or malformed colour
// gives white with the wanted alpha, so text stays drawable when the table lacks an entry.
engine::display::Color rgb(const Json& c, double alpha = 1) {
  if (!c.is_array() || c.size() < 3 || !c[0].is_number() || !c[1].is_number() || !c[2].is_number()) return {1, 1, 1, float(alpha)};
  return {c[0].get<float>() / 255.f, c[1].get<float>() / 255.f, c[2].get<float>() / 255.f, float(alpha)};
}
std::string placement() { return constants::text("rv_name_shop", "shop_video"); }
// Just a real boolean true turns this on; a number 1 or the string "true" leaves the reward fixed.
bool falling_reward() {
  const Json& on = constants::get("iap_shop_video_reward_decrease");
  return on.is_boolean() && on.get<bool>();
}
double video_credits() { return constants::num("iap_shop_video_reward", 25); }
// The facade's video unit; a facade that does not know units has it on.
bool video_unit_on() {
  // A null lib_ads casts to null too and so yields true. Callers have to test the pointer
  // themselves, as add_inapp_box does before it calls this.
  auto* f = dynamic_cast<lib_ads_v2::Facade*>(game::globals().lib_ads.get());
  return !f || f->ad_unit_enabled("video");
}
std::string amount_text(double v) { return group_digits(utils::number_text(v)); }
void debug_line(const std::string& text) {
  if (settings::flag(game::globals().zerilo_settings, "debug"))
    engine::log::always("SHOP-INAPPS", "SHOP-INAPPS (" + utils::number_text(std::floor(lib_stats::now())) + "): " + text);
}
}  // namespace

std::vector<Json> inapp_tiles() {
  std::vector<Json> rows;
  const Json& all = table().value("tiles", Json::array());
  for (const Json& r : all.is_array() ? all : Json::array()) {
    if (!r.is_object()) continue;
    // Works on a copy, so filling in the credits leaves the kept table as it was.
    Json row = r;
    if (utils::is_true(row, "is_video")) row["credits"] = video_credits();
    rows.push_back(row);
  }
  // The stable sort keeps rows with equal order_by in their table order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Json& a, const Json& b) { return field_number(a, "order_by") < field_number(b, "order_by"); });
  const Json& first = constants::get("iap_shop_show_rv_first");
  // Moves the video rows ahead without disturbing the sorted order inside either group: 14, 15
  // with 15 as the video tile becomes 15, 14.
  if (first.is_boolean() && first.get<bool>())
    std::stable_partition(rows.begin(), rows.end(), [](const Json& r) { return utils::is_true(r, "is_video"); });
  return rows;
}

// Read when the tile is built. While the shop stays open, dialog_callback lowers the amount and
// stores it in the session, and the next opening picks it up here.
double inapp_video_amount() {
  if (!falling_reward()) return video_credits();
  const Json& s = game::globals().session;
  const Json& last = s.value("last_video_time", Json());
  // The absolute difference also ends the period when the clock has been set back by 86400 or
  // more. A smaller step back still counts as inside the period.
  if (!last.is_number() || std::abs(lib_stats::now() - last.get<double>()) >= kPeriod) return 50;
  const Json& amount = s.value("video_reward_amount", Json());
  if (!amount.is_number() || amount.get<double>() < 10 || amount.get<double>() > 50) return 50;  // anything else counts as missing
  return amount.get<double>();
}

// ---- the shop object ----

InappShop::InappShop() { name = "shop_inapps"; }

// Takes the bus listener off before the base class tears the object down. Zero stands for no
// listener, so a second call does not remove it again.
void InappShop::destroy() {
  if (listener_ && game::globals().rt) game::globals().rt->bus().remove(listener_);
  listener_ = 0;
  LibObject::destroy();
}

// The pointer goes into the tiles vector and is good until a tile is added, which may move the
// storage. Callbacks therefore keep the def_id and look the tile up again; null means there is no
// such tile.
InappShop::Tile* InappShop::tile(int def_id) {
  for (auto& t : tiles)
    if (t.row.value("def_id", -1) == def_id) return &t;
  return nullptr;
}

// Needs the object to be owned by a shared_ptr already, since it calls shared_from_this and
// weak_from_this; that is why this work is not in the constructor. The layers come first because
// the wall and the scroll view are put into them, and add_inapps needs shop_scroll and margin_
// set.
void InappShop::build() {
  const ShopScreen s = shop_screen();
  const double scale = lay("front_scale", 0.91);
  for (const char* l : {"back", "middle", "front", "interface"}) add_layer(l)->name = l;
  auto wall = new_image({{"image", "images/shop/inapps/bg.png"}, {"width", s.width}, {"height", 360}, {"x", s.cx}, {"y", s.cy}}, layers["back"].get());
  // ShopOverlayScene::background_covers_screen looks for an image called "background" in the layer
  // "back" before it hides the scene below. Under another name the scene below would stay visible.
  wall->name = "background";
  auto& front = layers["front"];
  front->x_scale = front->y_scale = scale;
  engine::widgets::ScrollViewOptions o;
  o.id = "shop_scroll";
  // The front layer is shrunk by the scale, so the view is made wider by the same factor and
  // rounded up to leave no gap. At 0.91 a width of 480 becomes 528, which covers 480.48 once
  // scaled.
  o.width = std::ceil(s.width / scale);
  o.height = lay("scroll_height", 290);
  o.vertical_scroll_disabled = true;
  o.hide_background = true;
  shop_scroll = engine::widgets::ScrollView::make(engine::widgets::Context(*game::globals().rt, lib_object::tweens()), o);
  shop_scroll->name = "shop_scroll";
  // Divided by the scale for the same reason: the layer multiplies it back to the view's left
  // edge.
  shop_scroll->x = s.left / scale;
  shop_scroll->y = s.cy + lay("scroll_top_from_centre", -95);
  front->insert(shop_scroll);
  // With the fallbacks and no safe offset this is 20 / 0.91, about 21.98. It stands before the
  // first tile and twice in the scroll width, so add_inapps has to run after it.
  margin_ = lay("margin", 20) / scale + utils::get_safe_offset() / 2;
  add_inapps();
  // The wall spans the view and the tiles' scroll view stands from its left edge, as the
  // window's shape has them; both stand about the view's middle down.
  window_edges::Objects edges;
  edges.spanning = {wall, shop_scroll};
  edges.middle.push_back(wall);
  edges.across.push_back(shop_scroll);
  window_edges::keep(shared_from_this(), std::move(edges));
  // The tiles stand at the middle less a distance in the scaled layer's own units: they move down
  // by the middle's change in those units.
  window_edges::follow(shared_from_this(), [this, was = std::make_shared<double>(s.cy)] {
    // Applies the change since the last call, not the whole middle, so repeated calls do not add
    // up: a middle going from 160 to 180 moves the view by 20, and a second call at 180 by 0. The
    // shared double lets the callback update the remembered value, also across copies of it.
    const double now = shop_screen().cy;
    shop_scroll->y += now - *was;
    *was = now;
  });
  // The weak pointer is tested first, because destroyed() may not be called on an object that is
  // gone.
  listener_ = game::globals().rt->bus().add("rewarded_video_event", [this, life = weak_from_this()](Json& e) {
    if (!life.expired() && !destroyed()) rewarded_video_event(e);
  });
}

// Places the tiles from left to right and then sizes the scroll view to them. x moves on just when
// a tile was really added, so a video tile left out leaves no gap.
void InappShop::add_inapps() {
  const double scale = lay("front_scale", 0.91);
  double x = margin_ + lay("first_tile_x", 77.5);
  const double step = lay("tile_step", 155);
  for (const Json& row : inapp_tiles())
    if (add_inapp_box(row, x, lay("tile_y", 129))) x += step;
  double right = 0;
  // A tile's x is its centre, so half its width gives the right edge.
  for (const auto& t : tiles) right = std::max(right, t.group->x + field_number(t.row, "width", 150) / 2);
  // With the fallback layout, no safe offset and two tiles 150 wide, right is 254.48 + 75 = 329.48
  // and the scroll width 329.48 / 0.91 + 2 * 21.98 + 5, about 411.
  shop_scroll->set_scroll_width(right / scale + 2 * margin_ + 5);
  // Jumps to -100 at once, then glides to 0 over 900 ms, so the tiles slide in at the opening. The
  // order matters: the jump sets where the glide starts.
  shop_scroll->scroll_to_position(-100, std::nullopt, 0);
  shop_scroll->scroll_to_position(0, std::nullopt, 900);
}

// Returns false, with nothing inserted, when the video tile may not be shown. These conditions are
// read once here, so a later change of show_video does not add or remove the tile of an open shop.
bool InappShop::add_inapp_box(const Json& row, double x, double y) {
  auto& g = game::globals();
  const bool video = utils::is_true(row, "is_video");
  if (video && !(g.lib_ads && video_unit_on() && utils::is_true(g.session, "show_video"))) return false;
  const int id = row.value("def_id", 0);
  Tile t;
  t.row = row;
  const double w = field_number(row, "width", 150), h = field_number(row, "height", 265);
  t.group = std::make_shared<engine::display::Group>();
  t.group->name = "inapp_group_" + std::to_string(id);
  t.group->x = x;
  t.group->y = y;
  shop_scroll->insert(t.group);
  new_image({{"image", utils::text_field(row, "image")}, {"width", w}, {"height", h}}, t.group.get())->name = "inapp_box_" + std::to_string(id);
  // The amount and its coin icon, centred together under the top edge.
  const Json& style = table().value("style", Json::object()).value(utils::text_field(row, "type"), Json::object());
  // Children are placed from the tile's centre, so the top edge is at -h / 2. With a height of 265
  // and 31 below the top, the amount stands at -101.5.
  const double ty = -h / 2 + lay("amount_below_top", 31);
  // Both texts start empty; set_amount fills them and centres them with the icon at the end of
  // this method.
  t.amount_shadow = new_text("", lay("amount_size", 16), t.group.get());
  t.amount_shadow->color = rgb(style.value("shadow_color", Json()), field_number(style, "shadow_alpha", 1));
  t.amount_shadow->y = ty + 1;
  t.amount = new_text("", lay("amount_size", 16), t.group.get());
  t.amount->name = "inapp_amount_" + std::to_string(id);
  t.amount->color = rgb(layout().value("amount_color", Json()));
  t.amount->y = ty;
  const Json& coin = layout().value("coin_icon", Json::object());
  t.coin_icon = new_image({{"image", utils::text_field(coin, "image", "images/interface/ui_mg_big_coins.png")},
                           {"width", field_number(coin, "w", 15)}, {"height", field_number(coin, "h", 15)}, {"y", ty}},
                          t.group.get());
  // The price label, centred just over the bottom edge.
  auto label = new_price([this, id, life = weak_from_this()](const TapEvent&) {
    // The label's own tap goes straight to press(), beside the tile's route through tile_touch.
    if (!life.expired() && !destroyed()) press(id);
  }, {{"size", "double"}});
  label->name = "inapp_price_" + std::to_string(id);
  mark_spending(*label, video ? Spender::exchange_video : Spender::exchange_tile);
  const double max_w = lay("price_max_width", 50);
  if (video) label->set_value({{"price", lang_text("intf_free")}}, max_w, true);
  else label->set_value({{"price", " " + utils::number_text(field_number(row, "price")) + " "}, {"currency", "diamonds"}}, max_w, true);
  // Measured after set_value, since the text decides the width, and before the label joins the
  // group. Bounds from -20 to 40 shift the label by -10.
  const auto b = label->content_bounds();
  label->x += -(b.x_min + b.x_max) / 2;
  label->y = h / 2 - lay("price_above_bottom", 5);
  t.group->insert(label);
  t.price_label = label;
  if (video) {
    const Json& st = layout().value("sticker", Json::object());
    t.sticker = std::make_shared<engine::display::Group>();
    t.sticker->name = "inapp_sticker";
    t.sticker->x = -w / 2 - field_number(st, "left_of_tile", 1);
    t.sticker->y = -h / 2 + field_number(st, "below_top", 75);
    t.sticker->x_scale = t.sticker->y_scale = field_number(st, "scale", 1.2);
    std::string words = lang_text("sticker_watch_video");
    if (words.empty()) words = "WATCH\nVIDEO";
    const double sh = field_number(st, "height", 28), sw = field_number(st, "start_width", 11), ew = field_number(st, "end_width", 12);
    // A language may give this text its own size. An entry that is not an object, or has no size,
    // falls back to the layout's text size.
    const Json& entry = game::globals().curr_lang.value("sticker_watch_video", Json::object());
    const double size = field_number(entry.is_object() ? entry : Json::object(), "size", field_number(st, "text_size", 6));
    // The texts are made without a parent because the middle piece needs their width first; they
    // go into the sticker after the three pictures.
    auto text_shadow = new_text(words, size);
    auto text = new_text(words, size);
    // The middle piece stretches with the text and is at least 1 wide. With the fallbacks a text
    // 40 wide gives 33, a sticker of 11 + 33 + 12 = 56, and a text centre at 11 + 16.5 = 27.5.
    const double mw = std::max(1.0, text->width() - field_number(st, "narrower_than_text", 7));
    const std::string dir = "images/shop/inapps/";
    new_image({{"image", dir + "sticker2_start.png"}, {"width", sw}, {"height", sh}, {"x", sw / 2}}, t.sticker.get());
    new_image({{"image", dir + "sticker2_middle.png"}, {"width", mw}, {"height", sh}, {"x", sw + mw / 2}}, t.sticker.get());
    new_image({{"image", dir + "sticker2_end.png"}, {"width", ew}, {"height", sh}, {"x", sw + mw + ew / 2}}, t.sticker.get());
    text_shadow->color = {1, 1, 1, float(field_number(st, "shadow_alpha", 0.15))};
    text_shadow->blend = engine::display::BlendMode::add;
    text_shadow->x = text->x = sw + mw / 2;
    text_shadow->y = field_number(st, "shadow_drop", 0.5);
    text->color = rgb(st.value("text_color", Json()));
    t.sticker->insert(text_shadow);
    t.sticker->insert(text);
    t.sticker_text = text;
    t.group->insert(t.sticker);
    const Json& ad = layout().value("ad_badge", Json::object());
    new_image({{"image", utils::text_field(ad, "image", "images/shop/inapps/ad_square.png")}, {"width", field_number(ad, "width", 27)},
               {"height", field_number(ad, "height", 18)}, {"x", field_number(ad, "x", 48)}, {"y", field_number(ad, "y", -25)}},
              t.group.get())->name = "ad_square";
    // Set just when a video tile exists. Without it rewarded_video_event does nothing and
    // dialog_callback leaves the amount alone.
    video_tile = id;
  }
  // The group and the label carry the same properties, so code handed either node can read them.
  // "increase" is added by set_amount and "grayscale" by grayscale_box.
  for (const NodePtr& n : {NodePtr(t.group), NodePtr(label)}) {
    n->props["index"] = id;
    n->props["type"] = utils::text_field(row, "type");
    n->props["price"] = field_number(row, "price");
    if (video) n->props["is_video"] = true;
  }
  t.group->add_touch_listener([this, id, life = weak_from_this()](const engine::TouchEvent& e) {
    if (life.expired() || destroyed()) return true;
    return tile_touch(id, e);
  });
  // The vector gets a copy of t that shares its nodes. set_amount must therefore run on the stored
  // tile, or "increase" would land in the local row and be lost.
  tiles.push_back(t);
  set_amount(tiles.back(), video ? inapp_video_amount() : field_number(row, "credits"));
  return true;
}

// Keeps the paid and the shown amount together: press and buy_item read "increase" from the row,
// while the texts show it. Changing the text alone would leave the tile paying the old amount.
void InappShop::set_amount(Tile& t, double amount) {
  t.row["increase"] = amount;
  for (const NodePtr& n : {NodePtr(t.group), NodePtr(t.price_label)}) n->props["increase"] = amount;
  t.amount->text = t.amount_shadow->text = amount_text(amount);
  const double gap = field_number(layout().value("coin_icon", Json::object()), "gap", 4);
  // Widths are read after the new text is set. For a text 30 wide, a gap of 4 and an icon of 15,
  // the row is 49 wide and starts at -24.5, which puts the text's centre at -9.5 and the icon's at
  // 17.
  const double tw = t.amount->width(), iw = t.coin_icon->width();
  const double left = -(tw + gap + iw) / 2;
  t.amount->x = t.amount_shadow->x = left + tw / 2;
  t.coin_icon->x = left + tw + gap + iw / 2;
}

// Follows one touch from began to its end and decides between a press and a scroll. A grey tile
// still takes the focus, so a drag that starts on it scrolls the others, but its label does not
// light up and it is not pressed.
bool InappShop::tile_touch(int def_id, const engine::TouchEvent& e) {
  using engine::TouchPhase;
  Tile* t = tile(def_id);
  if (!t) return true;
  const bool grey = utils::is_true(t->group->props, "grayscale");
  if (e.phase == TouchPhase::began) {
    if (taps_held(*t->group)) return true;  // its price waits for the touches to rest
    t->group->set_focus(e.id);
    t->focused = true;
    if (!grey) t->price_label->activate(true);
    return true;
  }
  // Ignores the rest of a touch that was refused at its start or has already gone to the scroll
  // view.
  if (!t->focused) return true;
  const bool inside = is_within_bounds(t->group, touch_json(e));
  if (e.phase == TouchPhase::moved) {
    // Measured from where the touch began, so small steps add up; exactly 20 is still a press.
    // Clearing focused before the hand-over keeps the later release from pressing the tile.
    if (std::abs(e.x - e.x_start) > 20) {  // a sideways drag scrolls the tiles
      t->focused = false;
      t->price_label->activate(false);
      shop_scroll->take_focus(e);
      return true;
    }
    // Sliding off the tile releases the label and sliding back lights it again.
    if (!grey) t->price_label->activate(inside);
    return true;
  }
  t->group->release_focus(e.id);
  t->focused = false;
  t->price_label->activate(false);
  // Another final phase, such as a cancelled touch, gets the clean-up above but no press.
  if (e.phase == TouchPhase::ended && inside && !grey) press(def_id);
  return true;
}

// The grey check is repeated here because the label's tap does not pass through tile_touch.
void InappShop::press(int def_id) {
  Tile* t = tile(def_id);
  if (!t || utils::is_true(t->group->props, "grayscale")) return;
  auto h = main_interface();
  if (utils::is_true(t->row, "is_video")) {
    // Remembers the amount offered at the press; dialog_callback pays this value when the video
    // has been watched.
    video_reward = field_number(t->row, "increase");
    if (h) {
      h->show_watch_video_dialog("true", guard([this](const std::string& result, bool recheck) { dialog_callback(result, recheck); }),
                                 video_reward, placement(), "coins");
      auto& g = game::globals();
      // The dialog is opened first and then switched to its error state, so the player sees why no
      // video starts.
      if (!utils::is_true(g.session, "show_video") || !g.lib_ads || !g.lib_ads->is_video_ready(placement()))
        h->show_watch_video_dialog("set_error");
    }
    sounds::play_sound("button_sound");
    return;
  }
  ui_effects::BounceParams b;
  b.name = "transition";
  b.times = {80, 70, 60};
  b.scales = {0.9, 1.1, 1};
  // The exchange waits for the bounce, 80 + 70 + 60 = 210 ms, and finds the tile again by its id
  // then.
  b.callback = guard([this, def_id] {
    if (Tile* now = tile(def_id)) buy_item(*now);
  });
  ui_effects::bounce(t->group, b);
}

// The balance is checked here, after the bounce, so a change in between counts. A balance equal to
// the price is enough: 10 diamonds pay a price of 10 and leave 0, while 9 open the dialog for
// more.
void InappShop::buy_item(const Tile& t) {
  const double price = field_number(t.row, "price");
  if (lib_stats::stat("diamonds", true) >= price) {
    sounds::play_sound("shop_coins");
    // Both balances are stored together, or neither changes.
    lib_stats::Change change;
    lib_stats::inc_stats_data("coins", field_number(t.row, "increase"), true, true);
    lib_stats::inc_stats_data("diamonds", -price, true, false, "inapp_coins");
    // A failed commit ends here, so no exchange is logged that was not stored.
    if (!change.commit()) return;
    utils::logEvent("shopping", {{"location", "inapp"}, {"item", "coins_1000"}});
    debug_line("exchanged " + utils::number_text(price) + " diamonds");
  } else {
    sounds::play_sound("button_sound");
    if (auto h = main_interface()) h->show_buy_more_dialog(true, "diamonds");
  }
}

// Pays when the result is "give_reward"; with other results just the re-check can follow. A failed
// commit returns before the amount falls, the session is written or the re-check runs.
void InappShop::dialog_callback(const std::string& result, bool recheck) {
  if (result == "give_reward") {
    const double r = video_reward;
    lib_stats::Change change;
    lib_stats::inc_stats_data("coins", r, true);
    if (!change.commit()) return;
    if (falling_reward() && video_tile)
      if (Tile* t = tile(*video_tile)) {
        // Falls by 25 but not below 10: 50 gives 25, 25 gives 10, and 10 stays 10.
        const double next = std::max(field_number(t->row, "increase") - 25, 10.0);
        set_amount(*t, next);
        auto& s = game::globals().session;
        // The period starts with the reward that equals video_credits(), 25 by fallback. After the
        // first 50 the session holds 25 but no new time, so without an earlier time still running
        // a reopened shop offers 50 again. Rewards of 10 do not restart the period.
        if (r == video_credits()) s["last_video_time"] = lib_stats::now();
        s["video_reward_amount"] = next;
        utils::saveSession();
      }
    utils::logEvent("rewarded_video", {{"rewarded_video_reward", "coins_inapp_" + utils::number_text(r)}});
  }
  // Takes the same path as the bus event, so the tile turns grey when the next video is not ready
  // yet.
  if (recheck) rewarded_video_event({{"action", "preload"}});
}

void InappShop::rewarded_video_event(const Json& e) {
  if (utils::text_field(e, "action") != "preload" || !video_tile) return;
  grayscale_box(*video_tile, video_ready(placement()));
}

// enabled means in colour and pressable. The "grayscale" property set here is what tile_touch and
// press test, so the look and the behaviour change together.
void InappShop::grayscale_box(int def_id, bool enabled) {
  Tile* t = tile(def_id);
  if (!t) return;
  set_greyscale(t->group, !enabled);
  t->group->props["grayscale"] = !enabled;
  t->price_label->props["grayscale"] = !enabled;
  t->price_label->enable(enabled);
  // Just the video tile has a sticker text; for other tiles the pointer is null.
  if (t->sticker_text) {
    const Json& st = layout().value("sticker", Json::object());
    t->sticker_text->color = rgb(st.value(enabled ? "text_color" : "grey_color", Json()));
    t->sticker_text->set_effect("");  // the text keeps its own colour change
  }
}

void register_inapp_shop(engine::scene::SceneManager& composer) {
  // Looks up the runtime at the time of posting, so an event without a runtime is dropped quietly.
  auto bus_post = [](const char* name, Json payload) {
    if (auto* rt = game::globals().rt) rt->bus().post(name, std::move(payload));
  };
  // Gives the shared overlay scene its steps. It builds the shop before it posts the "preload"
  // event, so the listener added in build() is there to set the video tile's look from the start.
  register_shop_overlay(composer, {"shop_inapps", "create shop inapps",
                                   [] {
                                     // build() needs the shared owner, so the object is made first
                                     // and built second.
                                     auto shop = std::make_shared<InappShop>();
                                     shop->build();
                                     return std::static_pointer_cast<lib_object::LibObject>(shop);
                                   },
                                   [bus_post] { bus_post("rewarded_video_event", {{"action", "preload"}}); },
                                   [bus_post] { bus_post("shop_inapps_scene", {{"phase", "show"}}); },
                                   [bus_post] { bus_post("shop_inapps_scene", {{"phase", "hide"}}); }, true});
}

}  // namespace game::home_lib_interface
