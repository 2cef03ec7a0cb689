/*
 * Runs the video box from closed to open, through a tap, to the reward. build() makes the images,
 * then start(true) connects the bus and touch listeners and open(true) tries to open at once.
 * Opening plays the box sequence, lifts the food and sets it floating, and only when the lift is
 * done does is_enabled let touch() act. Bus events about videos call open() again with the current
 * state, which may close the box. A tap leads through the dialog to on_video_chosen(), and a
 * watched video ends in the owning table's give_reward().
 */
#include "game/rooms/kitchen_rv_item.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/kitchen_table.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"

namespace game::home_lib_inventory {

namespace {
const std::string kBox = std::string(kHomeImages) + "kitchen/ad_box/";
// Together these give the lift's delay, 40 * 12 = 480 ms. A timer and not the sprite decides when
// the food comes out, so both must match the "open" sequence.
constexpr double kOpenFrameMs = 40;  // one frame of the box's "open" sequence
constexpr int kOpenFrames = 12;
std::string hook() { return constants::text("rv_name_shop_food", "shop_food_video"); }
// Both are needed: the session must allow videos and one must be ready for this hook.
bool video_allowed() { return utils::is_true(globals().session, "show_video") && check_is_video_ready(hook()); }
}  // namespace

RvItem::RvItem(std::optional<int> id) : rewarded_item_id(id) { name = "rv_item"; }

void RvItem::build() {
  // The order matters: the food's layer lies between the box and its front panel, so the panel can
  // cover the food as it rises.
  for (const char* l : {"back", "box", "item", "front"}) add_layer(l)->name = l;
  if (auto m = add_image(Json{{"image", kBox + "ad_box_shadow.png"}, {"width", 82}, {"height", 30}, {"x", 9}, {"y", 18}},
                         layers["back"].get());
      m.object)
    items["shadow"] = m.object;
  if (auto m = add_image(Json{{"image", kBox + "ad_box_empty.png"}, {"sprite_data", "sprites.ad_box_empty"}, {"no_autoplay", true},
                              {"width", 89}, {"height", 69}, {"y", -7}},
                         layers["box"].get());
      m.object) {
    m.object->name = "box";
    items["box"] = m.object;
  }
  if (auto m = add_image(Json{{"image", kBox + "ad_box_front_no_line.png"}, {"width", 89}, {"height", 69}, {"y", -7}, {"visible", false}},
                         layers["front"].get());
      m.object) {
    m.object->is_visible = false;
    items["front"] = m.object;
  }
  add_rewarded_item();
  start(true);
  open(true);
}

// Removes the old food first, so a repeated call leaves no second one. With no id, or an id that
// has no definition, the box stays without food.
void RvItem::add_rewarded_item() {
  destroy_item("item");
  const items_def_food::FoodDef* d = rewarded_item_id ? items_def_food::get(*rewarded_item_id) : nullptr;
  if (!d) return;
  // The food is drawn at 0.8 of its defined size, so the default 48 becomes 38.4. With anchor_y at
  // 1, y is its bottom edge and it grows upwards from there.
  auto m = add_image(Json{{"image", utils::text_field(d->raw, "image")},
                          {"width", 0.8 * utils::number_field(d->raw, "width", 48)},
                          {"height", 0.8 * utils::number_field(d->raw, "height", 48)},
                          {"x", 8},
                          {"y", 20},
                          {"anchor_y", 1}},
                     layers["item"].get());
  if (!m.object) return;
  m.object->name = "item";
  m.object->is_visible = false;
  items["item"] = m.object;
}

void RvItem::open(bool on) {
  // Without an offered food or an allowed video, a request to open counts as a request to close,
  // so open(true) can shut an open box.
  if (on && !(rewarded_item_id && video_allowed())) on = false;
  // Repeated video events with the same outcome end here and don't restart the animation.
  if (on == opened) return;
  opened = on;
  // A box opened at 0 ms, closed at 200 and opened again at 300 would otherwise have its food
  // lifted at 480 by the first timer, in the middle of the new sequence.
  cancel_timer("sequence");
  if (on) {
    play_box_sequence("open");
    // The "open" sequence: the food comes out when its 12th frame shows.
    timers.set("sequence", lib_object::timers().after(kOpenFrameMs * kOpenFrames, guard([this](const engine::TimerEvent&) {
      timers.erase("sequence");
      on_frame_reached();
    })));
  } else {
    // Taps stop at once, before the food has sunk; the "close" sequence waits until it is back
    // inside.
    is_enabled = false;
    show_item(false, guard([this] { play_box_sequence("close"); }));
  }
}

// Does nothing when the box image is missing, is not a sprite or has no such sequence; the timer
// in open() runs all the same.
void RvItem::play_box_sequence(const std::string& name) {
  auto it = items.find("box");
  auto box = it == items.end() ? nullptr : std::dynamic_pointer_cast<engine::display::Sprite>(it->second);
  if (!box || !box->set_sequence(name)) return;
  box->play();
}

void RvItem::on_frame_reached() {
  if (!opened) return;
  // Taps count only after the lift, about 480 + 350 = 830 ms after opening began.
  show_item(true, guard([this] { is_enabled = true; }));
}

void RvItem::show_item(bool on, std::function<void()> callback) {
  auto item = items.count("item") ? items["item"] : nullptr;
  auto front = items.count("front") ? items["front"] : nullptr;
  cancel_transition("float");
  cancel_transition("item");
  // With no food to move, the callback still runs at once, so an empty box can still become
  // touchable or play its closing.
  if (!item) {
    if (callback) callback();
    return;
  }
  if (front) front->is_visible = true;
  if (on) {
    item->y = 20;
    item->x_scale = item->y_scale = 0.5;
    item->is_visible = true;
    engine::tween::Params p(350, "outSine");
    p.on_complete = guard([this, callback] {
      transitions.erase("item");
      // Nodes are looked up again when the tween ends, since they may have been replaced or
      // removed while it ran.
      if (auto f = items.count("front") ? items["front"] : nullptr) f->is_visible = false;
      float_item(true);
      if (callback) callback();
    });
    transitions.set("item", lib_object::tweens().to(item, {{"y", 6}, {"xScale", 1}, {"yScale", 1}}, p));
  } else {
    engine::tween::Params p(150, "inSine");
    p.on_complete = guard([this, callback] {
      transitions.erase("item");
      if (auto i = items.count("item") ? items["item"] : nullptr) i->is_visible = false;
      if (auto f = items.count("front") ? items["front"] : nullptr) f->is_visible = false;
      if (callback) callback();
    });
    transitions.set("item", lib_object::tweens().to(item, {{"y", 20}, {"xScale", 0.5}, {"yScale", 0.5}}, p));
  }
}

void RvItem::float_item(bool on) {
  cancel_transition("float");
  auto item = items.count("item") ? items["item"] : nullptr;
  if (!on || !item) return;
  engine::tween::Params p(2000, "inOutSine");
  p.on_complete = guard([this] {
    transitions.erase("float");
    float_item(true);
  });
  // The lift ends at y 6, which is below 8, so the first move goes to 10, the next back to 6, and
  // so on, 2 seconds each way.
  transitions.set("float", lib_object::tweens().to(item, {{"y", item->y >= 8 ? 6.0 : 10.0}}, p));
}

void RvItem::rewarded_video_event(const Json& event) {
  const std::string action = utils::text_field(event, "action");
  if (action != "preload" && action != "playback_ended") return;
  open(video_allowed());
}

void RvItem::start(bool on) {
  // Old listeners go first, so calling start(true) twice doesn't handle an event twice. An id of 0
  // means none is held.
  if (bus_listener_) rt().bus().remove(bus_listener_);
  bus_listener_ = 0;
  auto box = items.count("box") ? items["box"] : nullptr;
  if (box && touch_listener_) box->remove_touch_listener(touch_listener_);
  touch_listener_ = 0;
  if (!on) return;
  // The listeners hold the box weakly: this object owns the image that keeps the touch listener,
  // so a strong pointer there would form a cycle and keep both alive.
  std::weak_ptr<Node> w = weak_from_this();
  bus_listener_ = rt().bus().add("rewarded_video_event", [w](Json& e) {
    auto s = std::static_pointer_cast<RvItem>(w.lock());
    if (s && !s->destroyed()) s->rewarded_video_event(e);
  });
  if (box)
    touch_listener_ = box->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<RvItem>(w.lock());
      return s && !s->destroyed() && s->touch(e);
    });
}

bool RvItem::touch(const engine::TouchEvent& e) {
  if (!is_enabled) return true;
  auto box = items["box"];
  if (e.phase == engine::TouchPhase::began) {
    box->set_focus(e.id);
    touching_ = true;
    return true;
  }
  if (e.phase != engine::TouchPhase::ended && e.phase != engine::TouchPhase::cancelled) return true;
  box->release_focus(e.id);
  // A release counts only after a "began" that was accepted while the box was enabled.
  if (!touching_) return true;
  touching_ = false;
  if (e.phase != engine::TouchPhase::ended || !home_lib_interface::is_within_bounds(box, Json{{"x", e.x}, {"y", e.y}})) return true;
  rooms::play("button_sound");
  if (auto ui = home_lib_interface::main_interface()) {
    std::weak_ptr<Node> w = weak_from_this();
    Json params = {{"dialog_type", "rewarded_food"}, {"item_id", rewarded_item_id ? Json(*rewarded_item_id) : Json()}};
    ui->show_reward_for_video_dialog(true, [w](const Json&) {
      // The dialog is closed before the box is checked, so it goes away even if the box was
      // destroyed while it was open.
      if (auto u = home_lib_interface::main_interface()) u->show_reward_for_video_dialog(false);
      auto s = std::static_pointer_cast<RvItem>(w.lock());
      if (s && !s->destroyed()) s->on_video_chosen();
    }, params);
  }
  return true;
}

void RvItem::on_video_chosen() {
  // The HUD keeps the one pending video answer; destroyed first, the box leaves the marker that
  // swallows it. No video ready: the watch-video dialog in its error state, the box touchable.
  std::weak_ptr<Node> w = weak_from_this();
  const bool asked = home_lib_interface::offer_rewarded_video(hook(), [w] {
    auto s = std::static_pointer_cast<RvItem>(w.lock());
    if (s && !s->destroyed()) s->video_watched();
  }, std::static_pointer_cast<RvItem>(shared_from_this()));
  if (!asked) return;
  rt().bus().post("rewarded_video_event", Json{{"action", "preload"}});
  // Blocks a second tap while the video is pending; a later opening turns taps on again once its
  // lift ends.
  is_enabled = false;
}

void RvItem::video_watched() {
  // The table is held weakly, so if it is gone the reward is dropped. index and table must be the
  // ones the table set for this slot.
  if (auto t = owner.lock()) t->give_reward(index, table);
}

void RvItem::destroy() {
  if (destroyed()) return;
  // Must come before the base class's destroy(), because start(false) finds the box image in items
  // to remove its touch listener.
  start(false);
  LibObject::destroy();
}

RvItemPtr new_rv_item(std::optional<int> rewarded_item_id, const std::shared_ptr<KitchenTable>& owner) {
  auto box = std::make_shared<RvItem>(rewarded_item_id);
  box->owner = owner;
  // build() can't move into the constructor: start() uses weak_from_this(), which is empty until a
  // shared_ptr owns the object.
  box->build();
  return box;
}

}  // namespace game::home_lib_inventory
