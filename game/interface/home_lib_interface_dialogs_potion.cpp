// The potion offer: when the pet is too tired or too sick, a potion for coins, for one owned
// potion or for a video. The dialog only offers: both buttons hand the press to the caller.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// One row of the "potion_offer_cases" table. title and text are text keys, and hook names a
// constant that gives the video placement, with hook_default as its fallback. owned_counted says
// whether owned potions may pay in this case.
struct PotionCase {
  std::string title, text, hook, hook_default;
  bool owned_counted = false;
};

// The potion's own type "potion_special" outranks mode. An empty mode and a key that the table
// lacks both end at "none", and each absent field takes the default written here, so the result is
// usable even with no table at all.
PotionCase case_of(const Json& potion, const std::string& mode) {
  const Json& table = dialog_def("potion_offer_cases");
  std::string key = utils::text_field(potion, "type") == "potion_special" ? "potion_special" : mode.empty() ? "none" : mode;
  if (!table.is_object() || !table.contains(key)) key = "none";
  // Both arms yield a temporary, and binding it to the const reference keeps it alive until the
  // function returns.
  const Json& row = table.is_object() ? table.value(key, Json::object()) : Json::object();
  return {utils::text_field(row, "title", "intf_cant_play"), utils::text_field(row, "text", "intf_skip_sleep"),
          utils::text_field(row, "hook", "rv_name_sleep"), utils::text_field(row, "hook_default", "sleep_potion_video"),
          utils::is_true(row, "owned_counted")};
}
}  // namespace

// The caller's callback receives the target of the pressed button with "currency" filled in, plus
// "video_name" for the video. The button handlers here neither take the payment nor close the
// dialog, so both are left to the callback.
PopupPtr new_too_tired_dialog(const Json& potion, std::function<void(const Json& target)> callback, const std::string& mode,
                              std::function<void()> on_exit) {
  const DialogStyle& st = dialog_style();
  const PotionCase pc = case_of(potion, mode);
  // The price is hidden behind a ready video when ads are on; kept on the dialog, never in the
  // food definitions.
  const bool no_price_if_video = settings::flag(game::globals().zerilo_settings, "showAds");
  // Measured without a parent before the box exists, because the width has to be in the options
  // when the body is built.
  auto probe = new_dialog_text(pc.title, st.size_title, st.color_text);
  double width = 235;
  // A title 240 wide gives 235 + 60 = 295, while one of 206 or less keeps 235.
  if (probe->width() > 206) width += probe->width() / 4;
  DialogBody::Options o;
  o.width = width;
  o.height = 206;
  auto d = std::make_shared<DialogBody>("too_tired_dialog", o);
  d->data["mode"] = mode;
  d->data["no_price_if_video"] = no_price_if_video;
  const double title_y = d->top() + 25;
  d->add_title(pc.title, title_y);
  d->add_line(title_y + 20);
  // Owned potions, where the case counts them.
  double owned = 0;
  // An id that is absent or not a number leaves potion_id at 0 and rules out the owned potion,
  // since the stock is looked up only when has_id holds.
  const bool has_id = potion.is_object() && potion.contains("potion_id") && potion["potion_id"].is_number();
  const int potion_id = has_id ? potion["potion_id"].get<int>() : 0;
  if (pc.owned_counted && has_id) owned = lib_stats::get_food_qty(potion_id);
  // With "showAds" on, an owned potion is not offered even when there is stock, and the button
  // carries the normal price instead. With ads off and 3 owned, the price becomes one potion.
  const bool use_owned = owned > 0 && !no_price_if_video;
  const double w = potion.is_object() && potion.contains("width") && potion["width"].is_number() ? potion["width"].get<double>() : 48;
  const double h = potion.is_object() && potion.contains("height") && potion["height"].is_number() ? potion["height"].get<double>() : 48;
  // The picture moves up by 5 to make room for the badge at its lower corner.
  const double pic_y = title_y + 55 - (use_owned ? 5 : 0);
  const std::string image = utils::text_field(potion, "image");
  if (!image.empty()) {
    auto pic = new_image({{"image", image}, {"width", w}, {"height", h}, {"y", pic_y}}, d->front.get());
    pic->name = "potion_image";
    d->items["potion_image"] = pic;
  }
  if (use_owned) {
    auto badge = std::make_shared<engine::display::Group>();
    badge->name = "owned_badge";
    // With the default 48 by 48 picture the badge sits at x 20 and 18 below the picture's centre,
    // which is its lower right corner.
    badge->x = w / 2 - 4;
    badge->y = pic_y + h / 2 - 6;
    new_image({{"image", "images/interface/kit_food_circle.png"}, {"width", 16}, {"height", 16}}, badge.get());
    // Only the shown figure stops at 99. With 120 owned the badge reads 99 and owned keeps 120.
    auto n = new_plain_text(utils::number_text(std::min(owned, 99.0)), 10, {94 / 255.f, 31 / 255.f, 31 / 255.f, 1}, badge.get());
    n->name = "owned_count";
    d->front->insert(badge);
    d->items["owned_badge"] = badge;
    d->items["owned_count"] = n;
  }
  auto text = new_dialog_text(pc.text, st.size_text, st.color_text, d->front.get());
  text->name = "text";
  text->wrap_width = width - 30;
  text->y = title_y + 100;
  d->items["text"] = text;
  // The buttons hand their press to the caller.
  const std::string hook = constants::text(pc.hook, pc.hook_default);
  // Holds its own copy of callback, since the buttons run it long after this function has
  // returned.
  auto hand_on = [callback](const TapEvent& e) {
    if (callback) callback(e.target);
  };
  std::string currency = utils::text_field(potion, "currency", "coins");
  Json price_value;
  if (use_owned) {
    // The currency itself carries the id, so potion 7 is paid in "potion_7" and the amount is
    // fixed at one.
    currency = "potion_" + std::to_string(potion_id);
    price_value = {{"price", " 1 "}, {"currency", currency}};
  } else {
    const double price = potion.is_object() && potion.contains("price") && potion["price"].is_number() ? potion["price"].get<double>() : 0;
    price_value = {{"price", utils::number_text(price)}, {"currency", currency}};
  }
  // currency is copied into the handler here, so this must come after the branch above that may
  // have replaced it. The event is taken by value so that its target can be written to.
  auto price = new_price([hand_on, currency](TapEvent e) {
    e.target["currency"] = currency;
    hand_on(e);
  }, {{"size", "big"}});
  // The value has to be set before end_width, str_width and the bounds are read further down, as
  // those measure the filled button.
  price->set_value(price_value);
  price->name = "price_button";
  mark_spending(*price, Spender::potion_offer_price);
  const double row_y = d->top() + 206 - 30;
  price->y = row_y;
  d->front->insert(price);
  d->items["price_button"] = price;
  if (use_owned) {
    auto icon = new_image({{"image", "images/interface/potion_popup.png"}, {"width", 12.6}, {"height", 15.3}, {"x", -price->end_width() / 2}},
                          price.get());
    icon->name = "potion_icon";
  }
  // All three conditions are needed, and the pointer is tested before it is used. If no video is
  // ready the price stays visible, even with no_price_if_video set.
  const bool video = utils::is_true(game::globals().session, "show_video") && game::globals().lib_ads &&
                     game::globals().lib_ads->is_video_ready(hook);
  std::shared_ptr<Price> video_button;
  if (video) {
    video_button = new_price([hand_on, hook](TapEvent e) {
      e.target["currency"] = "video";
      e.target["video_name"] = hook;
      hand_on(e);
    }, {{"size", "big"}});
    video_button->set_value({{"price", ""}, {"currency", "video"}, {"min_width", price->str_width}});
    video_button->name = "video_button";
    mark_spending(*video_button, Spender::potion_offer_video);
    video_button->y = row_y;
    d->front->insert(video_button);
    d->items["video_button"] = video_button;
    if (no_price_if_video) price->is_visible = false;
  }
  // Centre what shows: one button in the middle, or the video button left of the price.
  auto centre = [&](const NodePtr& n, double at) {
    const auto b = n->content_bounds();
    n->x += at - ((b.x_min + b.x_max) / 2 - d->front->x);
  };
  if (video && !no_price_if_video) {
    centre(video_button, -50);
    centre(price, 50);
  } else {
    centre(video && no_price_if_video ? NodePtr(video_button) : NodePtr(price), 0);
  }
  // Gives each button an entry in actions_ that does the same as a tap but with an empty touch. A
  // missing video button is skipped, and the weak pointer turns the action into nothing once its
  // button is gone.
  for (const auto& [key, node] : std::vector<std::pair<std::string, std::shared_ptr<Price>>>{{"price_button", price}, {"video_button", video_button}}) {
    if (!node) continue;
    d->data["buttons"][key] = true;
    std::weak_ptr<Price> wp = node;
    const std::string cur = key == "video_button" ? "video" : currency;
    d->actions_[key] = [hand_on, wp, cur, hook] {
      auto p = wp.lock();
      if (!p) return;
      TapEvent e{{}, p, p->target()};
      e.target["currency"] = cur;
      if (cur == "video") e.target["video_name"] = hook;
      hand_on(e);
    };
  }
  d->add_exit_button();
  // Every way out calls on_exit once.
  auto exited = std::make_shared<bool>(false);
  auto exit_once = [on_exit, exited] {
    // The flag goes up before on_exit runs, so an on_exit that itself leads back here returns at
    // once.
    if (*exited) return;
    *exited = true;
    if (on_exit) on_exit();
  };
  std::weak_ptr<DialogBody> wd = d;
  d->on_action = [wd, exit_once](const std::string& type, const NodePtr& part, const engine::TouchEvent&) {
    auto s = wd.lock();
    if (!s) return;
    // The close button reports the exit at the press and closes only after the bounce. The dim
    // closes first and has no bounce. If that close already ran exit_once through on_close, the
    // second call does nothing.
    if (type == "close") {
      s->is_touch = true;
      exit_once();
      bounce_button(part, s->guard([wd] {
        if (auto x = wd.lock()) x->close();
      }));
    } else if (type == "dim") {
      s->close();
      exit_once();
    }
  };
  d->listen(d->items["exit_button"], "close");
  d->listen(d->dim, "dim");
  d->on_close = exit_once;
  d->start();
  return d;
}

}  // namespace game::home_lib_interface
