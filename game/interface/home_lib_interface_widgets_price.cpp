// What things cost and the taps on them: the price pill, the buy-or-use row with its
// rent-by-video part, the video button, the locked note and the rent pill.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::home_lib_interface {
namespace {
// Shows what an item costs and turns taps into one callback shape: the event, the tapped node and
// a JSON target describing it. PriceButton ties the parts together: its update() asks lib_stats
// about ownership, rent and level, then shows either a Price pill with a possible LockedInfo, or a
// switch with a possible RentTimer. Taps on the row run through PriceButton::touch, while the pill
// inside it has its own listener and a copy of the same callback. Rows with a video part and
// VideoButton listen on the bus for rewarded_video_event and look up the ad state again on preload
// and playback_ended.
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

// Falls back for a j that is not an object, a missing key and a value of another type, such as a
// number written as a string.
double num(const Json& j, const char* key, double fallback = 0) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

NodePtr image(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// The module's currency icon row (the pill's own `currency_icon` is its image).
const IconDef* currency_icon_def(const std::string& key) { return game::home_lib_interface::currency_icon(key); }

// An invisible rectangle that still takes touches.
NodePtr hit_area(double w, double h, engine::display::Group* parent, double x, double y) {
  auto r = std::make_shared<engine::display::Rect>(w, h);
  r->x = x;
  r->y = y;
  r->is_visible = false;
  // This flag, not is_visible, decides whether the area takes taps; PriceButton::update switches
  // it off while the rent clock is hidden.
  r->is_hit_testable = true;
  parent->insert(r);
  return r;
}

// Prices come as numbers or as ready text. Null counts as 0, and other types, such as a bool, are
// shown as their JSON dump.
std::string value_text(const Json& v) {
  if (v.is_number()) return utils::number_text(v.get<double>());
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "0";
  return v.dump();
}

// Spaces between the groups of three of the text's leading run of digits (a minus first).
std::string group_leading(const std::string& s) {
  // The sign is stepped over but stays with the digits, so "-12500 x" hands "-12500" to
  // group_digits and keeps " x" as it was. Text without leading digits, a lone minus included,
  // comes back unchanged.
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t j = i;
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
  if (j == i) return s;
  return group_digits(s.substr(0, j)) + s.substr(j);
}

// Counts characters rather than bytes: continuation bytes have the form 10xxxxxx and are skipped,
// so the two bytes of "é" count once.
std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

double device_now() { return lib_stats::now(); }

// Channels go in as 0 to 255 and are stored as 0 to 1, so 54 becomes about 0.21. A null text is
// skipped.
void set_color(const TextPtr& t, int r, int g, int b) {
  if (t) t->color = {float(r / 255.0), float(g / 255.0), float(b / 255.0), 1};
}
}  // namespace

// ---- locked note ----

LockedInfo::LockedInfo() {
  name = "locked_info";
  auto g = add_group("unlock_dialog");
  g->name = "unlock_dialog";
  left = image("images/interface/ui_levels_bar_right.png", 10, 16, g.get());
  // One piece of art serves both ends; the left one is the right one mirrored.
  left->x_scale = -1;
  middle = image("images/interface/ui_levels_bar_middle.png", 1, 16, g.get());
  right = image("images/interface/ui_levels_bar_right.png", 10, 16, g.get());
  lock = image("images/interface/ui_levels_bar_lock.png", 8, 12, g.get());
  const Json& entry = game::globals().curr_lang.value("intf_unlocks_at", Json::object());
  text = new_text("", num(entry, "size", 7), g.get());
  text->anchor_x = 0;
  text->x = 7;
  set_color(text, 255, 255, 255);
  // The text and the lock must exist by now: set_value measures the first, and both calls move the
  // second. The 12 gives the pill a size until a caller sets a real level.
  set_value(12);
  set_orientation("down");
}

// Writes the level into the language pattern, then lays the pill out around the measured text. The
// first %s, or failing that the first %d, gives way to the number; a formatted pattern with
// neither is shown as it stands, and one not flagged is_formated gets the number appended.
void LockedInfo::set_value(int lv) {
  level = lv;
  const Json& entry = game::globals().curr_lang.value("intf_unlocks_at", Json::object());
  std::string pattern = utils::text_field(entry, "text");
  const std::string n = std::to_string(lv);
  if (utils::is_true(entry, "is_formated")) {
    auto at = pattern.find("%s");
    if (at == std::string::npos) at = pattern.find("%d");
    text->text = at == std::string::npos ? pattern : pattern.substr(0, at) + n + pattern.substr(at + 2);
  } else {
    text->text = pattern + n;
  }
  // With a text 37 wide, w is 40: the middle is centred at 25 and spans 5 to 45, and the right end
  // and the lock sit at 50. The text starts at x 7, so it covers 7 to 44.
  const double w = text->width() + 3;
  middle->set_width(w);
  // The pill starts under the text: left end, middle from x 5 on, right end and lock after it.
  left->x = 0;
  middle->x = 5 + w / 2;
  right->x = 5 + w + 5;
  lock->x = right->x;
}

// abs() makes the result depend on the direction alone, so repeating a call does not flip the art
// back. Words other than "up" mean down.
void LockedInfo::set_orientation(const std::string& direction) {
  const bool up = direction == "up";
  for (auto& n : {left, middle, right}) n->y_scale = up ? -std::abs(n->y_scale) : std::abs(n->y_scale);
  text_y_ = up ? 0.5 : -2.5;
  text->y = text_y_;
  lock->y = text_y_;
}

// PriceButton::update also reads is_activated, to place the rent button below a note that shows.
void LockedInfo::activate(bool on) {
  is_activated = on;
  is_visible = on;
}

std::shared_ptr<LockedInfo> new_locked_info() { return std::make_shared<LockedInfo>(); }

// ---- rent pill ----

std::string clock_text(double seconds_left) {
  // Fractions are dropped before the split: 3725.9 becomes 3725, which is 1 hour, 2 minutes and 5
  // seconds, "01:02:05". Hours past 99 take a third digit.
  const long long left = static_cast<long long>(std::floor(seconds_left));
  if (left <= 0) return "00:00:00";
  const long long h = left / 3600, m = (left - 3600 * h) / 60, s = left % 60;
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(h) + ":" + two(m) + ":" + two(s);
}

RentTimer::RentTimer(std::function<void()> on_end) : on_end_(std::move(on_end)) {
  name = "rent_timer";
  auto g = add_group("unlock_dialog");
  g->name = "unlock_dialog";
  bg = image("images/interface/videos/ui_button_video_30.png", 85.5, 21, g.get());
  text = new_text("00:00:00", 8, g.get());
  text->name = "time_text";
  set_color(text, 255, 255, 255);
  lock = image("images/interface/ui_levels_bar_lock.png", 8.8, 13.2, g.get());
  // The lock follows the text's right edge: half the text, a gap of 6 and half of the lock's own
  // width of 8.8. set_clock repeats this because the text's width changes with its digits.
  lock->x = text->width() / 2 + 6 + 4.4;
}

// Takes the moment the rent ends on the clock of lib_stats::now(), not a duration. The old
// countdown is cancelled first so that a reused pill does not run two. An end already reached
// shows zeros, bounces and calls on_end_ within this call.
void RentTimer::set_value(double end) {
  end_time = end;
  cancel_timer("countdown_timer");
  set_clock();
  // The same limit as in set_clock, where a remainder below 1 floors to 0. A timer started now
  // would repeat the ending at its next tick.
  if (end_time - device_now() < 1) return;  // set_clock ended it
  timers.set("countdown_timer",
             lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) { set_clock(); }), 0));
}

// Stops the ticks without ending the rent: no bounce and no on_end_. PriceButton::update uses it
// before a row turns to another item.
void RentTimer::stop_clock() { cancel_timer("countdown_timer"); }

// Reads the remaining time from the clock at each tick instead of counting down, so late ticks do
// not add up to an error.
void RentTimer::set_clock() {
  const double left = std::floor(end_time - device_now());
  text->text = clock_text(left);
  lock->x = text->width() / 2 + 6 + 4.4;
  if (left > 0) return;
  cancel_timer("countdown_timer");
  ui_effects::BounceParams p;
  p.name = "transition";
  p.scales = {1, 1.1, 1, 1.1, 1};
  p.times = {250, 120, 80, 80, 80};
  ui_effects::bounce(shared_from_this(), p);
  // Comes last, with the countdown already cancelled, so this method does nothing more to the pill
  // once the callback has run.
  if (on_end_) on_end_();
}

std::shared_ptr<RentTimer> new_rent_timer(std::function<void()> on_end) {
  return std::make_shared<RentTimer>(std::move(on_end));
}

// ---- price pill ----

Price::Price(TapCallback callback, const Json& options) : callback_(std::move(callback)) {
  params = options;
  name = "price";
  size = utils::text_field(options, "size", "small");
  const auto& sizes = defs().price_bar_skins;
  // An unknown size falls back to the small skin. If that is absent too, an empty skin serves and
  // the ends default to 15 by 20.
  if (!sizes.count(size)) size = "small";
  static const PriceBarSkin none;
  const PriceBarSkin& def = sizes.count(size) ? sizes.at(size) : none;
  end_w_ = def.side_width > 0 ? def.side_width : 15;
  end_h_ = def.side_height > 0 ? def.side_height : 20;
  const double mid_h = def.middle_height > 0 ? def.middle_height : end_h_;
  auto normal = named_layer(*this, "normal");
  auto pressed = named_layer(*this, "pressed");
  auto make = [&](engine::display::Group* layer, const std::string& end, const std::string& mid, NodePtr* out) {
    // The origin is the pill's right edge and the art grows leftwards from it. out[0] is the right
    // end, fixed here; the middle and the mirrored left end get their places from set_value once
    // the width is known.
    out[0] = image(end, end_w_, end_h_, layer, -end_w_ / 2);
    out[1] = image(mid, 1, mid_h, layer);
    out[2] = image(end, end_w_, end_h_, layer);
    out[2]->x_scale = -1;
  };
  make(normal.get(), def.side, def.middle, normal_);
  make(pressed.get(), def.active_side, def.active_middle, pressed_);
  pressed->is_visible = false;
  auto front = named_layer(*this, "front");
  price = new_text("0", def.text_size, front.get());
  price->name = "price";
  price->y = -def.text_raise;
  set_color(price, 255, 255, 255);
  // Gives the pill a valid layout before a caller sets a price.
  set_value({{"price", "0"}}, std::nullopt, true);
  add_touch_listener([this](const engine::TouchEvent& e) { return touch(e); });
}

// Sets currency, text and width together. value is an object with price and optional currency,
// min_width and offset_x, or a bare number or string. With plain the text is shown as it is and
// measured; otherwise its digits are grouped and the width is estimated. A currency other than the
// three known ones leaves the pill without an icon.
void Price::set_value(const Json& value, std::optional<double> max_width, bool plain) {
  static const PriceBarSkin none;
  const auto& sizes = defs().price_bar_skins;
  const PriceBarSkin& def = sizes.count(size) ? sizes.at(size) : none;
  const std::string cur = utils::text_field(value, "currency");
  auto& front = layers.at("front");
  const bool known = cur == "coins" || cur == "diamonds" || cur == "video";
  // A pill that shows a price spends, whoever reads its taps.
  if (known && !spending_kind(*this)) mark_spending(*this);
  // Icons are rebuilt when the currency changes, or when a coin or diamond icon is missing;
  // repeated calls with the same currency keep their nodes.
  if (cur != currency || (!currency_icon && known && cur != "video")) {
    if (currency_icon) currency_icon->remove_self();
    if (ad_icon) ad_icon->remove_self();
    currency_icon.reset();
    ad_icon.reset();
    currency = cur;
    if (cur == "coins" || cur == "diamonds") {
      const IconDef* icon = currency_icon_def(def.xl_icons ? cur + "_xl" : cur);
      currency_icon = image(icon ? icon->image : "", def.icon_width, def.icon_height, front.get(), -end_w_ / 2, -def.icon_raise);
      currency_icon->name = "currency_icon";
    } else if (cur == "video") {
      const IconDef* v = currency_icon_def("video");
      currency_icon = image(v ? v->image : "", v && v->width > 0 ? v->width : 25, v && v->height > 0 ? v->height : 20, front.get());
      currency_icon->name = "currency_icon";
      const IconDef& b = defs().price_ad_badge;
      // A video pill carries two nodes, the video icon over the middle and this badge on the right
      // end. The end of this method places both, since the middle depends on the width.
      ad_icon = image(b.image, b.width > 0 ? b.width : 18.9, b.height > 0 ? b.height : 12.6, front.get(), -end_w_ / 2);
      ad_icon->rotation = b.rotation;
      ad_icon->name = "ad_icon";
    }
  }
  const std::string raw = value_text(value.is_object() ? value.value("price", Json("0")) : value);
  double w = 0;
  // A scale left by an earlier max_width would carry over to the new text, so it is cleared first.
  price->x_scale = price->y_scale = 1;
  if (plain) {
    price->text = raw;
    w = price->width();
  } else {
    const std::string grouped = group_leading(raw);
    price->text = grouped;
    const auto spaces = [](const std::string& s) { return std::count(s.begin(), s.end(), ' '); };
    // Each character counts 5 units and each space added by the grouping 2: "12500" becomes "12
    // 500" and gives 25 + 2 = 27. Spaces already in the raw text count as characters, hence the
    // subtraction.
    w = 5.0 * double(utf8_length(raw)) + 2.0 * double(spaces(grouped) - spaces(raw));
  }
  w = std::max(w, num(value, "min_width", 0));
  // The limit applies once the width passes max_width plus one end. With an end of 15 and a limit
  // of 40, a width of 50 stays; at 60 the middle is cut to 40 and a text 60 wide is scaled by
  // 55/60. Plain text shrinks in both directions, grouped text in x alone.
  if (max_width && *max_width + end_w_ < w) {
    const double sum = *max_width + end_w_;
    const double tw = price->width();
    if (plain) {
      if (tw > 0) price->x_scale = price->y_scale = sum / tw;
    } else if (tw > 0) {
      price->x_scale = sum / tw;
    }
    w = *max_width;
  }
  // Both layers get the same geometry, so a press swaps the art without a shift. With an end of 15
  // and w of 20, the middle is centred at -25 and the left end at -42.5, which makes the pill 50
  // wide.
  for (NodePtr* set : {normal_, pressed_}) {
    set[1]->set_width(w);
    set[1]->x = -end_w_ - w / 2;
    set[2]->x = -end_w_ - w - end_w_ / 2;
  }
  str_width = w;
  // A text wider than the middle (the big pill's digits are wider than five units) spills over
  // the left end only: the right end carries the currency icon.
  const bool icon_right = currency_icon && currency != "video";
  // With w 27 and a text 33 wide the spill is 6 and the centre moves 3 further left, which keeps
  // the text's right edge at the inner side of the right end.
  const double spill = icon_right ? std::max(0.0, price->width() * price->x_scale - w) : 0.0;
  price->x = -end_w_ - w / 2 - spill / 2 + num(value, "offset_x", 0);
  if (currency == "video") {
    if (currency_icon) currency_icon->x = -end_w_ - w / 2;
    if (ad_icon) ad_icon->x = -end_w_ / 2;
  }
}

void Price::activate(bool on) {
  is_activated = on;
  layers.at("normal")->is_visible = !on;
  layers.at("pressed")->is_visible = on;
}

// touch_on_price tells a tap on the pill from one on its row: both can carry the name
// buy_item_button, but PriceButton::target does not set this key.
Json Price::target() const {
  return {{"name", name}, {"no_bounce", utils::is_true(props, "no_bounce")}, {"touch_on_price", true},
          {"currency", currency}};
}

// track_press drives the pressed look through activate, and just a press it reports as inside
// reaches the callback. An enabled pill returns true for the rest as well.
bool Price::touch(const engine::TouchEvent& e) {
  if (!is_enabled) return false;
  if (track_press(*this, e, focused_, [this](bool on) { activate(on); }) != Press::inside) return true;
  if (currency == "video") sounds::play_sound("button_sound");
  if (callback_) callback_({e, shared_from_this(), target()});
  return true;
}

std::shared_ptr<Price> new_price(TapCallback callback, const Json& options) {
  // Noted before the move, after which callback can no longer be asked. A pill that takes taps is
  // thus marked as spending before it has a currency.
  const bool taps = bool(callback);
  auto p = std::make_shared<Price>(std::move(callback), options);
  if (taps) mark_spending(*p);
  return p;
}

// ---- greyscale and video readiness ----

void set_greyscale(const NodePtr& object, bool grey) {
  if (!object) return;
  if (!object->is_group()) {
    object->set_effect(grey ? "filter.grayscale" : "");
    return;
  }
  // The effect is set on the leaves, so a group passes the call down to its children at any depth.
  for (const auto& c : static_cast<engine::display::Group&>(*object).children()) set_greyscale(c, grey);
}

bool video_ready(const std::string& placement) {
  auto& g = game::globals();
  // The session must allow video, the ads library must exist and it must have a video for this
  // placement. The order matters, as g.lib_ads is tested before it is used.
  return utils::is_true(g.session, "show_video") && g.lib_ads && g.lib_ads->check_is_video_ready(placement);
}

// ---- price row ----

PriceButton::PriceButton(TapCallback callback, const Json& opts) : callback_(std::move(callback)) {
  options = opts;
  params = opts;
  name = "buy_item_button";
  row_width = num(opts, "width", 160);
  // The video layer is created first and so lies under the buy and use layers, which is why
  // update() moves it below the bar.
  auto video = named_layer(*this, "video");
  auto buy = named_layer(*this, "buy");
  auto use = named_layer(*this, "use");
  const bool bg = !utils::is_true(opts, "hide_bg");
  locked_info = new_locked_info();
  // The note hangs under the row's left part, its words wholly below the bar (35 high), so
  // the bar drawn over the note's pill never hides a letter.
  locked_info->x = 15;
  // 35 / 2 is the bar's lower edge. For a text 10 high y is 17.5 + 5 + 4 = 26.5; the down
  // orientation raises the text by 2.5, so its top lies at 19, still 1.5 below the bar.
  locked_info->y = 35.0 / 2 + locked_info->text->height() / 2 + 4;
  buy->insert(locked_info);
  if (bg) {
    buy_bg = new_ui_text_box({{"def_id", "round_blue"}, {"width", row_width}});
    buy_bg->name = "buy_bg";
    buy_bg->set_anchor(0, 0.5);
    buy->insert(buy_bg);
    use_bg = new_ui_text_box({{"def_id", "round_white"}, {"width", row_width}});
    use_bg->name = "use_bg";
    use_bg->set_anchor(0, 0.5);
    use->insert(use_bg);
  }
  // A tap on the pill itself is reported by Price::touch through this copy of the callback.
  buy_item_button = new_price(callback_, {{"size", "small"}});
  buy_item_button->name = "buy_item_button";
  buy_item_button->props["no_bounce"] = true;
  buy_item_button->x = row_width - 10;
  buy->insert(buy_item_button);
  // make_switch reads options and row_width and inserts into the use layer, so all three must be
  // set up before this.
  use_switch = make_switch();
  if (!utils::is_true(opts, "hide_text")) {
    item_name = new_text("", 9, this);
    item_name->name = "item_name";
    item_name->anchor_x = 0;
    item_name->x = 15;
    set_color(item_name, 54, 143, 153);
  }
  auto forward = [this](const NodePtr& part) {
    // The part owns this listener, so a shared pointer to the part in it would form a cycle and
    // keep the part alive for good.
    std::weak_ptr<Node> wp = part;
    part->add_touch_listener([this, wp](const engine::TouchEvent& e) { return touch(e, wp.lock()); });
  };
  if (utils::is_true(opts, "video")) {
    mark_spending(*video);
    // Scaled by 0.7, the art is 117.6 wide and its centre lies half of that from the row's end:
    // 101.2 in a row of 160, with the right edge flush at 160.
    auto vb = image("images/interface/ui_button_video.png", 168, 39, video.get(), row_width - 168 * 0.7 / 2, 0);
    vb->name = "video_button";
    vb->x_scale = vb->y_scale = 0.7;
    items["video_button"] = vb;
    auto st = image("images/interface/ui_button_video_sticker.png", 19, 19, video.get(), row_width - 10, -12);
    st->name = "video_button_ad_sticker";
    items["video_button_ad_sticker"] = st;
    // The button shows the rent time in hours, "24h" when the constant is not a number.
    const Json& hours = constants::get("clothes_rent_duration");
    auto tt = new_text((hours.is_number() ? utils::number_text(hours.get<double>()) : std::string("24")) + "h", 10, video.get());
    tt->name = "video_time_text";
    tt->x = row_width - 168 * 0.7 / 2 + 12;
    items["video_time_text"] = tt;
    video_button_touch = hit_area(70, 35, video.get(), row_width - 168 * 0.7 / 2, 0);
    video_button_touch->name = "video_button_touch";
    // touch() tells the parts apart by such props: it passes is_video or show_unlock_popup on in
    // the target.
    video_button_touch->props["is_video"] = true;
    forward(video_button_touch);
    video_time_info = new_rent_timer();
    video_time_info->name = "video_time_info";
    video_time_info->x = row_width / 4;
    video_time_info->y = 17;
    use->insert(video_time_info);
    // Taps on the rent clock land on this area, which update() switches on and off together with
    // the clock.
    video_time_info_touch = hit_area(85.5, 14, use.get(), row_width / 4, 17);
    video_time_info_touch->name = "video_time_info_touch";
    video_time_info_touch->props["show_unlock_popup"] = true;
    forward(video_time_info_touch);
    std::weak_ptr<Node> self = weak_from_this();
    // The listener holds the row by a bare this, so the weak token is checked first; an event that
    // comes after the row is gone finds it expired.
    video_listener_ = game::globals().rt->bus().add("rewarded_video_event", [this, life = std::weak_ptr<int>(life_)](Json& e) {
      if (life.lock()) rewarded_video_event(e);
    });
    // Sets the first enabled and grey state by a direct call, so no event reaches other listeners
    // on the bus.
    rewarded_video_event({{"action", "preload"}});
  }
  add_touch_listener([this](const engine::TouchEvent& e) { return touch(e, nullptr); });
}

std::shared_ptr<UiSwitch> PriceButton::make_switch() {
  auto sw = new_ui_switch({{"def_id", 1}, {"toggle", utils::is_true(options, "toggle")}}, callback_);
  sw->name = "use_switch_button";
  sw->props["no_bounce"] = true;
  sw->x = row_width - 11 - 21.5;
  layers.at("use")->insert(sw);
  return sw;
}

void PriceButton::destroy() {
  // The listener goes before the base class takes the row down, and the zeroed id makes a second
  // destroy() skip the removal.
  if (video_listener_) game::globals().rt->bus().remove(video_listener_);
  video_listener_ = 0;
  LibObject::destroy();
}

// The pill and the switch take touches of their own, so switching off the row alone would leave
// them live.
void PriceButton::enable(bool on) {
  is_enabled = on;
  buy_item_button->enable(on);
  use_switch->enable(on);
}

// The icon is made the first time it is wanted and from then on hidden rather than removed;
// mark(false) on a row that had none creates nothing.
void PriceButton::mark(bool on) {
  is_marked = on;
  auto it = items.find("mark_icon");
  if (on && it == items.end()) {
    auto m = image("images/interface/ui_exclamation.png", 15, 15, this, row_width - 4, -14);
    m->name = "mark_icon";
    items["mark_icon"] = m;
    it = items.find("mark_icon");
  }
  if (it != items.end()) it->second->is_visible = on;
}

// The event is just a signal: readiness is asked of the ads library again. Other actions are
// ignored, and so are rows built without the video option.
void PriceButton::rewarded_video_event(const Json& e) {
  const std::string action = utils::text_field(e, "action");
  if (action != "preload" && action != "playback_ended") return;
  if (!video_button_touch) return;
  // The full name is needed because the member video_ready hides the function.
  video_ready = game::home_lib_interface::video_ready(constants::text("rv_name_rent_clothes"));
  video_button_touch->props["is_enabled"] = video_ready;
  for (const char* k : {"video_button", "video_button_ad_sticker", "video_time_text"})
    if (items.count(k)) set_greyscale(items[k], !video_ready);
}

// Fits the row to one item. An empty p keeps the look and drops the params, set_on turns the
// switch on, and anything else redraws the row from ownership, rent and level. Taps are off while
// it works.
void PriceButton::update(const Json& p) {
  is_enabled = false;
  buy_item_button->enable(false);
  use_switch->enable(false);
  const double pet_level = lib_stats::stat("level", true);
  if (p.is_null() || (p.is_object() && p.empty())) {
    params = Json();
    enable(true);
    return;
  }
  // Shows the item as in use without a redraw: params still hold the earlier item, and the row
  // stays off until something enables it.
  if (utils::is_true(p, "set_on")) {
    use_switch->set_selected(true);
    is_selected = true;
    return;
  }
  params = p;
  // A reused row may still show the last item's rent parts, so they are hidden and the clock is
  // stopped before the new state is worked out.
  layers.at("video")->is_visible = false;
  if (video_time_info) {
    video_time_info->is_visible = false;
    video_time_info_touch->is_hit_testable = false;
    video_time_info->stop_clock();
  }
  // data refers into params, so the change to diamonds further down also reaches handlers through
  // target().
  Json& data = params["data"];
  if (!data.is_object()) data = Json::object();
  if (item_name) {
    item_name->x_scale = item_name->y_scale = 1;
    if (data.contains("name")) {
      std::string shown = utils::text_field(data, "name");
      const std::string list = utils::text_field(data, "name_array");
      // A localized name comes from the list that name_array names, either an array or an object
      // with the array under text. If a lookup fails, the plain name stays.
      const Json& names = game::globals().curr_lang.value(list, Json());
      const Json& idx = data.value("name_index", Json());
      const Json* arr = names.is_array() ? &names : names.is_object() && names.contains("text") ? &names["text"] : nullptr;
      if (arr && arr->is_array() && idx.is_number_integer()) {
        // name_index counts from 1: in a list of five, 3 reads element 2, while 0 and 6 keep the
        // plain name.
        const int i = idx.get<int>() - 1;
        if (i >= 0 && i < int(arr->size()) && (*arr)[i].is_string()) shown = (*arr)[i].get<std::string>();
        // The wardrobe's name lists hold {text} entries.
        if (i >= 0 && i < int(arr->size()) && (*arr)[i].is_object() && (*arr)[i].value("text", Json()).is_string())
          shown = (*arr)[i]["text"].get<std::string>();
      }
      item_name->text = shown;
      if (!utils::is_true(data, "start_button")) fit_width(item_name, 75);
    }
  }
  name = "buy_item_button";
  const double locked = num(data, "locked", 0), price = num(data, "price", 0);
  std::string currency = utils::text_field(data, "currency", "coins");
  const std::string group = utils::text_field(params, "save_group"), sub = utils::text_field(params, "save_name");
  const Json id = params.value("id", Json());
  // A zero level or a zero price is enough to make the item usable, and then the ownership lookups
  // are skipped.
  bool usable = locked == 0 || price == 0;
  bool rented = false;
  if (!usable) {
    usable = lib_stats::is_item_owned(group, sub, id);
    // Rent is asked about after ownership, so an item that is both owned and rented shows no
    // clock.
    if (!usable && lib_stats::is_item_rented(group, sub, id)) usable = rented = true;
  }
  const Json offset = params.value("offset_x", Json(0));
  if (usable || locked <= pet_level) {
    if (!usable) {
      buy_item_button->set_value({{"price", price}, {"currency", currency}, {"offset_x", offset}});
    } else {
      const Json curr = params.value("curr_id", Json());
      // With no pair of ids to compare there is nothing to switch. name then stays
      // buy_item_button, and touch() leaves the hidden switch alone.
      if (id.is_null() || curr.is_null()) {
        use_switch->is_visible = false;
      } else {
        use_switch->is_visible = true;
        is_selected = id == curr;
        use_switch->set_selected(is_selected);
        name = "use_switch_button";
      }
      if (rented && video_time_info) {
        video_time_info->is_visible = true;
        video_time_info_touch->is_hit_testable = true;
        video_time_info->set_value(lib_stats::rented_item_end_time(group, sub, id));
      }
    }
    locked_info->activate(false);
  } else {
    const double rate = constants::num("coins_to_diamonds", 20);
    // Below the needed level the price is shown in diamonds, rounded up: 250 at a rate of 20 is
    // 12.5 and becomes 13. A rate of zero or less is replaced by 20 to keep the division valid.
    buy_item_button->set_value({{"price", std::ceil(price / (rate > 0 ? rate : 20))}, {"currency", "diamonds"},
                                {"offset_x", offset}});
    locked_info->set_value(static_cast<int>(locked));
    locked_info->activate(true);
    // Tells the handler which currency was shown; the price in data stays the unconverted amount.
    data["currency"] = "diamonds";
  }
  if (utils::is_true(params, "video") && !usable && video_button_touch) {
    // The bar of the buy layer would hide the rent button: it hangs under the row's right end,
    // below the locked note's line while the note shows.
    auto& video = layers.at("video");
    if (!video->is_visible) hold_taps(*video);  // it comes with the item, under the finger that chose it
    video->is_visible = true;
    video->y = locked_info->is_activated ? locked_info->y + 26 : 33;
  }
  // A missing is_marked leaves the mark as it is, false hides it, and true shows it on an item
  // still to be bought. On a usable item true changes nothing.
  if (params.contains("is_marked") && params["is_marked"].is_boolean()) {
    if (!params["is_marked"].get<bool>()) mark(false);
    else if (!usable) mark(true);
  }
  layers.at("buy")->is_visible = !usable;
  layers.at("use")->is_visible = usable;
  enable(true);
}

Json PriceButton::target() const {
  return {{"name", name}, {"no_bounce", true}, {"is_selected", is_selected}, {"params", params}};
}

// Serves the row itself, with part null, and the two hit areas, with part set. To count, a press
// must begin here and lift inside the same part.
bool PriceButton::touch(const engine::TouchEvent& e, const NodePtr& part) {
  using engine::TouchPhase;
  if (!is_enabled) return false;
  if (e.phase == TouchPhase::began) {
    // The price and the rent video wait for the player's touches to rest, as every control
    // that spends; the row in its use state spends nothing.
    if (taps_held(part ? *part : static_cast<Node&>(*this))) return true;
    set_focus(e.id);
    focused_ = true;
    touched_ = part;
    if (part != video_button_touch) buy_item_button->activate(true);
    return true;
  }
  if (!focused_) return true;
  const NodePtr over = touched_ ? touched_ : shared_from_this();
  const bool inside = is_within_bounds(over, touch_json(e));
  if (e.phase == TouchPhase::moved) {
    if (!touched_ || touched_ != video_button_touch) buy_item_button->activate(inside);
    return true;
  }
  focused_ = false;
  release_focus(e.id);
  buy_item_button->activate(false);
  // The press state is cleared before the callback runs, so a handler that updates the row meets
  // no half-finished press. The local pointer keeps the part for the rest of the method.
  NodePtr part_now = std::move(touched_);
  touched_.reset();
  // A touch taken away (the window lost its focus) neither buys nor rents.
  if (!inside || !callback_ || e.phase == TouchPhase::cancelled) return true;
  if (!part_now) {
    if (name == "use_switch_button") {
      // The sound goes with switching on; switching off is silent here. The switch is turned
      // before target() is built, so is_selected reports the new state.
      if (!use_switch->is_selected) sounds::play_sound("button_sound");
      use_switch->set_selected(!use_switch->is_selected);
      is_selected = use_switch->is_selected;
    }
    callback_({e, shared_from_this(), target()});
    return true;
  }
  // Without a ready video the grey rent button takes the tap and reports nothing.
  if (part_now == video_button_touch && !utils::is_true(part_now->props, "is_enabled")) return true;
  Json t = target();
  for (const char* k : {"is_video", "show_unlock_popup"})
    if (part_now->props.contains(k)) t[k] = true;
  callback_({e, part_now, t});
  return true;
}

std::shared_ptr<PriceButton> new_price_button(TapCallback callback, const Json& options) {
  return std::make_shared<PriceButton>(std::move(callback), options);
}

// ---- video button ----

VideoButton::VideoButton(TapCallback callback, int index, const Json& options) : callback_(std::move(callback)) {
  params = options;
  name = "video_button";
  active = image("images/interface/ui_button_video.png", 168, 39, this);
  active->name = "video_button_active";
  inactive = image("images/interface/ui_button_video_on.png", 168, 39, this);
  inactive->name = "video_button_inactive";
  inactive->is_visible = false;
  sticker = image("images/interface/ui_button_video_sticker.png", 27, 14, this, 30, -19.5 - 3);
  sticker->name = "video_button_ad_sticker";
  const std::string key = "intf_video_button" + std::to_string(index);
  const Json& entry = game::globals().curr_lang.value(key, Json::object());
  std::string s = utils::text_field(entry, "text");
  // The filler replaces the first %s, or failing that the first %d, each two characters long; a
  // text with neither gets it appended.
  if (options.contains("append_text")) {
    const std::string fill = options["append_text"].is_string() ? options["append_text"].get<std::string>()
                                                                : value_text(options["append_text"]);
    auto at = s.find("%s");
    if (at == std::string::npos) at = s.find("%d");
    s = at == std::string::npos ? s + fill : s.substr(0, at) + fill + s.substr(at + 2);
  }
  const double size = num(entry, "size", 11);
  // Inserted before the label, the shadow lies under it, one unit lower.
  shadow = new_text(s, size, this);
  shadow->name = "video_button_text_shadow";
  shadow->alpha = 0.65;
  set_color(shadow, 0, 0, 0);
  label = new_text(s, size, this);
  label->name = "video_button_text";
  for (auto& t : {shadow, label}) {
    t->x = -20;
    fit_width(t, 110);
  }
  shadow->y = 1;
  add_touch_listener([this](const engine::TouchEvent& e) { return touch(e); });
  listener_ = game::globals().rt->bus().add("rewarded_video_event", [this, life = std::weak_ptr<int>(life_)](Json& e) {
    if (life.lock()) rewarded_video_event(e);
  });
  // Posted once the listener is in place, so this button hears it too and can set its first state;
  // other listeners on the bus get it as well.
  game::globals().rt->bus().post("rewarded_video_event", {{"action", "preload"}});
}

void VideoButton::destroy() {
  if (listener_) game::globals().rt->bus().remove(listener_);
  listener_ = 0;
  LibObject::destroy();
}

// active is the image at rest and inactive the pressed one, so a press hides the first.
void VideoButton::activate(bool on) {
  is_activated = on;
  active->is_visible = !on;
  inactive->is_visible = on;
}

void VideoButton::rewarded_video_event(const Json& e) {
  const std::string action = utils::text_field(e, "action");
  if (action != "preload" && action != "playback_ended") return;
  is_enabled = video_ready(constants::text("rv_rent_minigame", "minigame_rent_video"));
  // The pressed image needs no grey, as touch() turns down presses while is_enabled is off.
  for (const NodePtr& n : {active, sticker, NodePtr(label), NodePtr(shadow)}) set_greyscale(n, !is_enabled);
}

bool VideoButton::touch(const engine::TouchEvent& e) {
  if (!is_enabled) return false;
  if (track_press(*this, e, focused_, [this](bool on) { activate(on); }) != Press::inside) return true;
  if (callback_) callback_({e, shared_from_this(), {{"name", name}, {"is_video", true}}});
  return true;
}

std::shared_ptr<VideoButton> new_video_button(TapCallback callback, int text_index, const Json& options) {
  auto b = std::make_shared<VideoButton>(std::move(callback), text_index, options);
  // The mark is set here and not in the constructor, so a button built directly does not carry it.
  mark_spending(*b);
  return b;
}

}  // namespace game::home_lib_interface
