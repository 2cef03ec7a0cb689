// Things that take time to grow: the timer of a sleeping hen or a growing food, which offers to
// finish the wait for diamonds or a video; and the choice of the food to plant in a bush, a
// tree or the garden, paid in coins (or unlocked for diamonds above the pet's level).
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/core/minigames_def.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/items_def_grow.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};
const char* const OUTSIDE = "images/interface/outside/";

NodePtr picture(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// The need icon of an effect; empty for a need without one.
std::string effect_icon(const std::string& need) {
  if (need == "food") return std::string(OUTSIDE) + "ui_status2_icon_13.png";
  if (need == "health") return std::string(OUTSIDE) + "ui_status1_icon_13.png";
  if (need == "fun") return std::string(OUTSIDE) + "ui_status3_icon_13.png";
  return "";
}

// The row of a food's effects centred on (x, y) of the parent: each need's icon and its
// "+value%", 34 units from pair to pair, or the pair's width and a gap where its text is wider,
// so that no value runs under the next icon.
lib_object::GroupPtr add_effects_row(const Json& effects, engine::display::Group* parent, double x, double y) {
  if (!effects.is_array()) return nullptr;
  std::vector<std::pair<std::string, double>> shown;
  for (const Json& e : effects) {
    const std::string need = utils::text_field(e, "name");
    const std::string icon = effect_icon(need);
    if (icon.empty()) {
      LOG("a growing food's effect on " + need + " has no icon; left out");
      continue;
    }
    shown.emplace_back(icon, field_number(e, "value"));
  }
  auto row = std::make_shared<engine::display::Group>();
  row->name = "effects";
  row->x = x;
  row->y = y;
  parent->insert(row);
  constexpr double pitch = 34, icon_left = 13.5, text_left = 1, gap = 0.5;
  std::vector<TextPtr> values;
  std::vector<double> steps;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const double v = shown[i].second;
    auto t = new_plain_text((v < 0 ? "" : "+") + utils::number_text(v) + "%", 10, dialog_style().color_dark, row.get());
    t->name = "effect_value";
    t->align = engine::display::TextAlign::left;
    t->anchor_x = 0;
    values.push_back(t);
    if (i + 1 < shown.size()) steps.push_back(std::max(pitch, icon_left - text_left + t->width() + gap));
  }
  double span = 0;
  for (double s : steps) span += s;
  double at = -span / 2;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    picture(shown[i].first, 11, 11, row.get(), at - 8, 0)->name = "effect_icon";
    values[i]->x = at - text_left;
    if (i < steps.size()) at += steps[i];
  }
  return row;
}

// Centres a control horizontally on x of its parent, whatever its own anchor.
void centre_on(const NodePtr& n, double x) {
  const auto b = n->content_bounds();
  double px = 0, py = 0;
  if (n->parent()) n->parent()->local_to_content(0, 0, px, py);
  n->x += x - ((b.x_min + b.x_max) / 2 - px);
}

// The price event a caller gets: the pressed button's fields with the currency paid.
Json price_target(const std::shared_ptr<Price>& p, const std::string& currency) {
  Json t = p ? p->target() : Json::object();
  t["currency"] = currency;
  return t;
}
}  // namespace

// ---- the grow timer ----

PopupPtr new_grow_timer_dialog(const Json& params, std::function<void(const Json& target)> callback) {
  const DialogStyle& st = dialog_style();
  const bool milk = utils::text_field(params, "dialog_type") != "grow";
  const int index = int(field_number(params, "item_index"));
  Json record;
  std::string image, title_key;
  double pic_w = 75, pic_h = 75, raise = 0;
  if (milk) {
    if (const auto* g = minigames_def::at(index)) record = g->row;
    if (record.is_object() && !utils::text_field(record, "img").empty())
      image = "images/minigames/minigame_choose_menu/" + utils::text_field(record, "img") + ".png";
    title_key = "intf_milk_cow";
  } else {
    if (const auto* f = items_def_food::get(index); f && f->raw.is_object()) record = f->raw;
    if (record.is_object() && !utils::text_field(record, "img").empty())
      image = "images/shop/food/items/" + utils::text_field(record, "img") + ".png";
    pic_w = 84;
    pic_h = 76;
    raise = field_number(record, "icon_offset");
  }
  if (!record.is_object()) LOG.always("the grow timer has no record " + std::to_string(index) + (milk ? " of the mini-games" : " of the foods"));
  const double price = field_number(record, "speedup_price", 1);
  const std::string item_name = utils::text_field(params, "item_name");

  DialogBody::Options o;
  o.width = 235;
  o.height = 235;
  auto d = std::make_shared<DialogBody>("grow_timer_dialog", o);
  d->data["params"] = params;
  d->data["price"] = price;
  // 1. the title, the rule line and the picture
  const double top = d->top();
  if (milk) {
    d->add_title(title_key, top + 25);
  } else {
    auto t = d->add_title("", top + 25);
    t->text = upper_text(item_display_name(utils::text_field(record, "name_array"), record.is_object() ? record.value("name_index", Json()) : Json()));
  }
  d->add_line(top + 45);
  const double pic_y = top + 95;
  if (!image.empty()) {
    auto pic = picture(image, pic_w, pic_h, d->front.get(), 0, pic_y - raise);
    pic->name = "item_image";
    d->items["item_image"] = pic;
  }
  // 2. the food's effects across the middle of its picture
  if (!milk && record.is_object()) add_effects_row(record.value("effects", Json::array()), d->front.get(), 0, pic_y);
  // 3. the line above the bar and the countdown, which closes the dialog at its end
  const DialogText above = dialog_text(milk ? "intf_wake_time" : "intf_complete_time");
  auto above_text = new_plain_text(above.text, above.size.value_or(st.size_title), st.color_accent, d->front.get());
  above_text->name = "time_line";
  above_text->y = top + 142;
  d->items["time_line"] = above_text;
  auto timer = new_progress_timer({{"start_time", field_number(params, "start_time", lib_stats::now())},
                                   {"time_diff", field_number(params, "time_difference")}},
                                  d);
  timer->y = top + 162;
  d->front->insert(timer);
  d->items["progress_timer"] = timer;
  // 4. the second rule line and the offer
  d->add_line(top + 178)->name = "line2";
  auto offer = new_dialog_text(milk ? "intf_play_now" : "intf_finish_now", st.size_text, st.color_text, d->front.get());
  offer->name = "offer_line";
  offer->y = top + 190;
  d->items["offer_line"] = offer;
  // 5. the diamond price; 6. the video button beside it
  std::weak_ptr<DialogBody> wd = d;
  const Json record_copy = record;
  auto pay = [wd, callback, price, item_name](const Json& target) {
    auto s = wd.lock();
    if (!s) return;
    s->is_touch = true;
    if (lib_stats::stat("diamonds", true) < price) {
      sounds::play_sound("button_sound");
      if (auto h = main_interface()) h->show_buy_more_dialog(true, "diamonds");
      return;
    }
    // The diamonds and whatever the wait's end changed are kept together, or neither is.
    {
      lib_stats::Change change;
      lib_stats::inc_stats_data("diamonds", -price, true, false, item_name);
      lib_stats::currency_to_xp(price, "diamonds");
      if (callback) callback(target);
      if (!change.commit()) {
        s->is_touch = false;
        return;
      }
    }
    sounds::play_sound("shop_coins");
    Json event = {{"speedup_price", utils::number_text(price) + (price == 1 ? " diamond" : " diamonds")}};
    if (!item_name.empty()) event["speedup_item"] = item_name;
    utils::logEvent("grow_speedup_diamonds", event);
    s->close();
  };
  auto price_button = new_price([wd, pay](const TapEvent& e) {
    auto s = wd.lock();
    if (!s || s->is_touch) return;
    Json t = e.target;
    t["currency"] = "diamonds";
    pay(t);
  }, {{"size", "big"}});
  price_button->set_value({{"price", " " + utils::number_text(price) + " "}, {"currency", "diamonds"}, {"min_width", 30}});
  price_button->name = "price_button";
  mark_spending(*price_button, Spender::grow_price);
  const double row_y = top + 212;
  price_button->y = row_y;
  d->front->insert(price_button);
  d->items["price_button"] = price_button;
  d->data["buttons"]["price_button"] = true;
  std::weak_ptr<Price> wp = price_button;
  d->actions_["price_button"] = [pay, wp] { pay(price_target(wp.lock(), "diamonds")); };
  std::shared_ptr<Price> video;
  if (utils::is_true(params, "can_pay_with_video")) {
    // The dialog only offers the video: the caller closes it and plays the video.
    auto hand_on = [wd, callback](const Json& target) {
      auto s = wd.lock();
      if (!s) return;
      s->is_touch = true;
      if (callback) callback(target);
    };
    video = new_price([wd, hand_on](const TapEvent& e) {
      auto s = wd.lock();
      if (!s || s->is_touch) return;
      Json t = e.target;
      t["currency"] = "video";
      hand_on(t);
    }, {{"size", "big"}});
    video->set_value({{"price", ""}, {"currency", "video"}, {"min_width", price_button->str_width}});
    video->name = "video_button";
    mark_spending(*video, Spender::grow_video);
    video->y = row_y;
    d->front->insert(video);
    d->items["video_button"] = video;
    d->data["buttons"]["video_button"] = true;
    std::weak_ptr<Price> wv = video;
    d->actions_["video_button"] = [hand_on, wv] { hand_on(price_target(wv.lock(), "video")); };
    // The pair centred, 8 units apart.
    const auto bv = video->content_bounds(), bp = price_button->content_bounds();
    centre_on(video, -4 - (bv.x_max - bv.x_min) / 2);
    centre_on(price_button, 4 + (bp.x_max - bp.x_min) / 2);
  } else {
    centre_on(price_button, 0);
  }
  // 7. the close button; the dim closes at once, the box swallows
  d->add_exit_button();
  d->start();
  return d;
}

// ---- the planting choice ----

namespace {
class ChooseGrowFood : public DialogBody {
 public:
  using DialogBody::DialogBody;
  struct Column {
    int slot = 0, food_id = 0;
    bool with_diamonds = false;
    double price = 0;
    Json record;
    NodePtr frame;
    std::shared_ptr<Price> price_button;
    bool pressed = false;  // a touch that began on the frame
  };
  std::vector<Column> columns;
  std::function<void(int)> callback;

  Column* column(int slot) {
    for (auto& c : columns)
      if (c.slot == slot) return &c;
    return nullptr;
  }

  // The column's price, once per dialog.
  void buy(int slot) {
    Column* c = column(slot);
    if (!c || is_touch) return;
    is_touch = true;
    auto h = main_interface();
    if (!c->with_diamonds) {
      if (lib_stats::stat("coins", true) < c->price) {
        sounds::play_sound("button_sound");
        if (h) h->show_buy_more_dialog(true, "coins");
        return;
      }
      {
        lib_stats::Change change;
        lib_stats::inc_stats_data("coins", -c->price, true, false, "grow_food_dialog");
        if (!change.commit()) {
          is_touch = false;
          return;
        }
      }
      sounds::play_sound("shop_coins");
      if (callback) callback(slot);
      close();
      return;
    }
    // Above the pet's level: the locked dialog takes the diamonds and reports the unlock.
    sounds::play_sound("button_sound");
    if (!h) return;
    LockedParams p;
    p.name = "food";
    p.locked_def = c->record;
    p.locked_item = price_target(c->price_button, "diamonds");
    p.locked_item["slot"] = slot;
    const int food_id = c->food_id;
    auto report = callback;
    p.callback = [food_id, report, slot](const Json&) {
      sounds::play_sound("shop_coins");
      auto hud = main_interface();
      auto open = hud ? hud->popup() : nullptr;
      lib_stats::inc_food_qty(food_id, 0);
      if (report) report(slot);
      // Closes the locked dialog, not whatever the report may have opened.
      if (hud && hud->popup() == open) hud->destroy_popup();
    };
    h->show_locked_dialog(true, p);
  }

  // The frame stands for its column's price button.
  bool frame_touch(int slot, const engine::TouchEvent& e) {
    Column* c = column(slot);
    if (!c || !c->frame) return true;
    bool focused = c->pressed;
    auto pb = c->price_button;
    // The food's frame buys it as its price does: once the touches have rested.
    if (pb && !spend_allowed(*pb, e)) return true;
    const Press r = track_press(*c->frame, e, focused, [pb](bool on) {
      if (pb) pb->activate(on);
    });
    c->pressed = focused;
    if (r == Press::inside && !is_touch) buy(slot);
    return true;
  }
};

std::string grow_time_text(double hours) {
  if (hours < 1) return utils::number_text(60 * hours) + " " + dialog_text("intf_minutes").text;
  return utils::number_text(hours) + " " + dialog_text("intf_hours").text;
}
}  // namespace

PopupPtr new_choose_grow_food_dialog(const Json& params, std::function<void(int)> callback) {
  const DialogStyle& st = dialog_style();
  const std::string place = utils::text_field(params, "dialog_type", "bush");
  DialogBody::Options o;
  o.width = 322.5;
  o.height = 234;
  auto d = std::make_shared<ChooseGrowFood>("choose_grow_food_dialog", o);
  d->callback = std::move(callback);
  d->data["dialog_type"] = place;
  const double top = d->top();
  // 1. the title by place, the rule line and what is planted there
  d->add_title(place == "tree" ? "intf_tree" : place == "garden" ? "intf_garden" : "intf_bush", top + 25);
  d->add_line(top + 45);
  auto subtitle = new_dialog_text(place == "garden" ? "intf_vegetable_start" : "intf_fruit_start", st.size_text, st.color_accent, d->front.get());
  subtitle->name = "subtitle";
  subtitle->y = top + 60;
  d->items["subtitle"] = subtitle;
  // 2. a column per slot
  const auto& ids = items_def_grow::foods(place);
  if (ids.size() < 3) LOG.always("items_def_grow " + place + " lists " + std::to_string(ids.size()) + " foods, fewer than three");
  const int level = int(lib_stats::stat("level", true));
  const double frame_y = top + 122;
  std::weak_ptr<ChooseGrowFood> wd = d;
  for (std::size_t i = 0; i < ids.size() && i < 3; ++i) {
    const int slot = int(i) + 1;
    const double x = 90.0 * (double(i) - 1);
    const auto* food = items_def_food::get(ids[i]);
    if (!food || !food->raw.is_object()) {
      LOG.always("items_def_grow " + place + ": food " + std::to_string(ids[i]) + " has no definition; its column is left empty");
      continue;
    }
    ChooseGrowFood::Column c;
    c.slot = slot;
    c.food_id = ids[i];
    c.record = food->raw;
    const std::string key = std::to_string(slot);
    // the frame, then the picture raised by its offset
    c.frame = picture("images/interface/ui_popup_frame.png", 77, 77, d->front.get(), x, frame_y);
    c.frame->name = "frame_" + key;
    c.frame->is_hit_testable = true;
    d->items[c.frame->name] = c.frame;
    auto pic = picture(utils::text_field(food->raw, "image"), 84, 76, d->front.get(), x, frame_y - field_number(food->raw, "icon_offset") - 4);
    pic->name = "food_" + key;
    d->items[pic->name] = pic;
    // the grow time above the frame
    auto time = std::make_shared<engine::display::Group>();
    time->name = "grow_time_" + key;
    time->x = x;
    time->y = frame_y - 38.5 - 10;
    d->front->insert(time);
    auto t = new_plain_text(grow_time_text(field_number(food->raw, "grow_time")), st.size_caption, st.color_dark, time.get());
    t->name = "grow_time_text";
    t->align = engine::display::TextAlign::left;
    t->anchor_x = 0;
    const double tw = t->width();
    picture(std::string(OUTSIDE) + "ui_icon_timer_11.png", 14, 14, time.get(), -(tw + 16) / 2 + 7, 0)->name = "timer_icon";
    t->x = -(tw + 16) / 2 + 16;
    d->items[time->name] = time;
    d->items["grow_time_text_" + key] = t;
    // the price: coins when the food is unlocked for the pet, else diamonds with the lock
    const double locked = field_number(food->raw, "locked");
    c.with_diamonds = !(lib_stats::is_food_owned(c.food_id) || locked <= level);
    c.price = c.with_diamonds ? locked_diamond_price(food->raw) : field_number(food->raw, "price");
    c.price_button = new_price([wd, slot](const TapEvent&) {
      if (auto s = wd.lock()) s->buy(slot);
    }, {{"size", "big"}});
    c.price_button->set_value({{"price", utils::number_text(c.price)}, {"currency", c.with_diamonds ? "diamonds" : "coins"}});
    c.price_button->name = "price_" + key;
    mark_spending(*c.price_button, Spender::grow_slot_price);
    c.price_button->y = frame_y + 38.5 + 13;
    d->front->insert(c.price_button);
    centre_on(c.price_button, x);
    d->items[c.price_button->name] = c.price_button;
    d->data["buttons"][c.price_button->name] = true;
    d->actions_[c.price_button->name] = [wd, slot] {
      if (auto s = wd.lock()) s->buy(slot);
    };
    if (c.with_diamonds) {
      auto lock = picture("images/interface/ui_icon_locked.png", 25, 25, d->front.get(), x + 38.5 - 6, frame_y - 38.5 + 6);
      lock->name = "lock_" + key;
      d->items[lock->name] = lock;
      auto badge = new_locked_info();
      badge->name = "level_badge_" + key;
      const int at = int(locked);
      // Placed for a two-digit level, moved right for one digit; a long wording is made
      // smaller to keep within its column.
      badge->set_value(10);
      const auto b = badge->content_bounds();
      badge->set_value(at);
      const double scale = std::min(1.0, 86 / std::max(1.0, b.x_max - b.x_min));
      badge->x_scale = badge->y_scale = scale;
      badge->x = x - scale * ((b.x_max - b.x_min) / 2 - (at < 10 ? 3 : 0));
      badge->y = -top + 6;
      d->front->insert(badge);
      d->items[badge->name] = badge;
    }
    // the effects under the price
    if (auto row = add_effects_row(food->raw.value("effects", Json::array()), d->front.get(), x, frame_y + 38.5 + 35))
      d->items["effects_" + key] = row;
    const NodePtr frame = c.frame;
    frame->add_touch_listener([wd, slot](const engine::TouchEvent& e) {
      auto s = wd.lock();
      return s && !s->destroyed() ? s->frame_touch(slot, e) : true;
    });
    d->columns.push_back(std::move(c));
  }
  d->add_exit_button();
  d->start();
  return d;
}

}  // namespace game::home_lib_interface
