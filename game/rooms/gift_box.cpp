/*
 * Builds a room's gift box from stacked images and drives it from the first touch to the reward.
 * show_new_gift_box() decides whether a box is due, creates it and files it among the room's
 * items. touch() opens a closed box; a free box then waits for another touch, while the other kind
 * asks the HUD for a video dialog that answers through on_dialog(). Both roads meet in
 * set_box_state(), where give_reward() stores the diamonds before show_reward() animates them.
 * Running tweens and timers are kept by key, so a later state can cancel them.
 */
#include "game/rooms/gift_box.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/globals.hpp"
#include "game/core/osd.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {
namespace {

double now_s() { return std::floor(rt().device_clock().seconds()); }
constexpr const char* kFolder = "images/interface/videos/";
const char* const kRooms[] = {"bathroom", "bedroom", "livingroom", "kitchen"};

bool free_box_on() { return utils::is_true(globals().zerilo_settings, "give_free_gift_box"); }
std::string video_name() { return constants::text("rv_name_gift", "gift_box_video"); }
double reward() { return constants::num("watch_video_reward", 1); }

// The ads pointer is tested before it is used, so a game without an ads object simply counts as
// having no video ready.
bool video_ready() {
  auto& ads = globals().lib_ads;
  return utils::is_true(globals().session, "show_video") && ads && ads->is_video_ready(video_name());
}

// An own game-data time, or nothing when it is absent or not a number.
std::optional<double> own_time(const char* key) {
  const Json* v = lib_stats::get_game_data(key, true);
  if (v && v->is_number() && std::isfinite(v->get<double>())) return v->get<double>();
  return std::nullopt;
}

engine::display::NodePtr image(const std::string& file, double w, double h, engine::display::Group* parent, const std::string& key) {
  auto made = lib_object::add_image(Json{{"image", kFolder + file}, {"width", w}, {"height", h}}, parent);
  if (made.object) made.object->name = key;
  return made.object;
}

}  // namespace

// Knows the same four names as kRooms, so a room drawn by give_reward() has a place here. Other
// names give nullopt.
std::optional<std::pair<double, double>> gift_box_place(const std::string& room_name) {
  if (room_name == "bathroom") return std::make_pair(110.0, 270.0);
  if (room_name == "bedroom") return std::make_pair(400.0, 270.0);
  if (room_name == "kitchen") return std::make_pair(420.0, 270.0);
  if (room_name == "livingroom") return std::make_pair(85.0, 270.0);
  return std::nullopt;
}

// Needs a box already owned by a shared_ptr: weak_from_this() below would otherwise be empty, and
// both callbacks would treat the box as gone. new_gift_box() keeps that order.
void GiftBox::create(double bx, double by) {
  name = "gift_box";
  prefix = free_box_on() ? "giftbox" : "giftbox_ad";
  auto front = add_layer("front");
  items["giftbox_empty"] = image(prefix + "_empty.png", 116, 60, front.get(), "giftbox_empty");
  if (items["giftbox_empty"]) items["giftbox_empty"]->is_visible = false;
  auto full = add_group("full_box_group", "front");
  full->name = "full_box_group";
  items["giftbox_back"] = image("giftbox_3.png", 66, 60, full.get(), "giftbox_back");
  auto diamond = add_group("diamond_group", "front");
  // Moved in after the back image and before the front one, so the diamond is drawn between them
  // and seems to rise out of the box. Hiding full_box_group hides it too.
  full->insert(diamond);
  diamond->name = "diamond_group";
  diamond->y = -7;
  diamond->is_visible = false;
  items["diamond_glow"] = image("giftbox_diamond_glow.png", 55, 55, diamond.get(), "diamond_glow");
  items["giftbox_diamond"] = image("giftbox_diamond.png", 26, 26, diamond.get(), "giftbox_diamond");
  // The sparkles burst from the diamond: the preset's emitter stands in its group, above it.
  init_box_diamond_particles();
  engine::particles::Kit::global(rt()).set_group(preset_emitter("box_diamond"), diamond);
  items["giftbox_front"] = image(prefix + "_2.png", 66, 60, full.get(), "giftbox_front");
  items["giftbox_cover"] = image("giftbox_1.png", 66, 52, full.get(), "giftbox_cover");
  if (items["giftbox_cover"]) items["giftbox_cover"]->y = -24;
  x = bx;
  y = by;
  // The callbacks are stored on the box itself. A shared pointer in them would make the box own
  // itself and keep it from being freed.
  std::weak_ptr<Node> w = weak_from_this();
  dialog_callback = [w](const std::string& result, bool) {
    auto box = std::static_pointer_cast<GiftBox>(w.lock());
    if (!box || box->destroyed()) {
      log("new_gift_box bad object: " + result);
      return;
    }
    box->on_dialog(result);
  };
  add_touch_listener([w](const engine::TouchEvent& e) {
    auto box = std::static_pointer_cast<GiftBox>(w.lock());
    return !box || box->destroyed() || box->touch(e);
  });
}

// The returned name only says that the box was alive. It comes back unchanged when give_reward()
// fails and when no branch knows the state, so it does not prove that a reward was stored.
std::optional<std::string> GiftBox::set_box_state(const std::string& state) {
  if (destroyed()) {
    log("new_gift_box bad object: " + state);
    return std::nullopt;
  }
  // The stages of opening and closing share this key, so whichever is running stops before a new
  // state begins. Sparkles and glow stop as well; only "open" starts them again.
  cancel_transition("box_open_anim");
  spawn_diamond_particle(false);
  diamond_glow_animation(false);
  auto& tw = lib_object::tweens();
  auto diamond = groups["diamond_group"];
  auto cover = items["giftbox_cover"];
  auto glow = items["diamond_glow"];
  std::weak_ptr<Node> w = weak_from_this();
  auto alive = [w]() -> GiftBox* {
    auto box = std::static_pointer_cast<GiftBox>(w.lock());
    return box && !box->destroyed() ? box.get() : nullptr;
  };
  // Runs as a chain: the cover goes from -24 to -63 in 500 ms, then the diamond from -7 to -23 in
  // another 500 ms. The box can therefore be collected, or the dialog shown, about a second after
  // the touch.
  if (state == "open") {
    // Set before the animation, so another touch during it cannot start the opening again.
    is_opened = true;
    home_lib_interface::enable_interface(false);
    engine::tween::Params up(500, "outBack");
    up.on_complete = [alive, diamond, glow] {
      GiftBox* box = alive();
      if (!box) return;
      diamond->is_visible = true;
      box->diamond_glow_animation(true);
      if (glow) glow->x_scale = glow->y_scale = glow->x_scale * 0.5;
      engine::tween::Params rise(500, "outSine");
      rise.on_complete = [alive] {
        GiftBox* b = alive();
        if (!b) return;
        engine::particles::Kit::global(rt()).start(preset_emitter("box_diamond"), true);
        b->spawn_diamond_particle(true);
        auto& hud = home_lib_interface::main_interface();
        if (free_box_on()) {
          b->is_collectable = true;
        } else if (hud) {
          hud->show_watch_video_dialog("true", b->dialog_callback, reward(), video_name(), "diamonds");
        }
        home_lib_interface::enable_interface(true);
        // Readiness is asked again because it was last checked when the box was placed. The dialog
        // has to be up before it is told of the error.
        if (!free_box_on() && hud && !video_ready()) hud->show_watch_video_dialog("set_error");
      };
      box->transitions.set("box_open_anim", lib_object::tweens().to(diamond, {{"y", -23}}, rise));
    };
    // The opening in reverse: the diamond sinks in 100 ms, then the cover falls in 250 ms.
    // is_opened is cleared only at the end, so a touch cannot reopen a box that is still closing.
    if (cover) transitions.set("box_open_anim", tw.to(cover, {{"y", -63}}, up));
  } else if (state == "reset") {
    rooms::play("gift_box_close");
    if (glow) glow->x_scale = glow->y_scale = glow->x_scale * 0.5;
    engine::tween::Params sink(100, "inSine");
    sink.on_complete = [alive, diamond, cover] {
      GiftBox* box = alive();
      if (!box) return;
      diamond->is_visible = false;
      engine::tween::Params fall(250, "inBack");
      fall.on_complete = [alive] {
        if (GiftBox* b = alive()) b->is_opened = false;
      };
      if (cover) box->transitions.set("box_open_anim", lib_object::tweens().to(cover, {{"y", -24}}, fall));
    };
    transitions.set("box_open_anim", tw.to(diamond, {{"y", -7}}, sink));
  } else if (state == "reward_error" || state == "give_reward") {
    // A reward that could not be stored leaves the box as it was, to be collected again.
    if (state == "give_reward" && !give_reward()) return state;
    if (items["giftbox_empty"]) items["giftbox_empty"]->is_visible = true;
    groups["full_box_group"]->is_visible = false;
    if (state == "give_reward") show_reward();
  }
  return state;
}

bool GiftBox::give_reward() {
  // The diamonds, the box's next room and (for the free box) the time it was collected are
  // stored as one. The diamonds are the player's at once; the flight to the counter only
  // shows them, so leaving the room during it loses nothing.
  const bool free = collecting_free_;
  // Read once and cleared, so the mark touch() leaves applies to this one attempt.
  collecting_free_ = false;
  lib_stats::Change change;
  if (free) lib_stats::set_game_data("free_gift_box_collected_time", now_s(), true);
  lib_stats::inc_stats_data("diamonds", static_cast<int>(reward()), true);
  const Json* was = lib_stats::get_game_data("last_gift_box_room", true);
  const std::string current = was && was->is_string() ? was->get<std::string>() : "";
  // Drawn again until it differs from the last room: after "kitchen" it is one of the other three.
  // With no room stored, the first draw is taken.
  std::string next = current;
  while (next == current) next = kRooms[rnd(0, 3)];
  lib_stats::set_game_data("last_gift_box_room", next, true);
  if (change.commit()) return true;
  if (free) is_collectable = true;  // the free box waits for the next touch
  return false;
}

void GiftBox::show_reward() {
  const int count = static_cast<int>(reward());
  auto front = layers["front"];
  const Shared& sh = shared();
  double tx = 0, ty = 0;
  // The flying pieces are children of the front layer, so the screen point near the top right
  // corner is converted to that layer's coordinates.
  front->content_to_local(sh.screen_right - 50, sh.screen_top + 30, tx, ty);
  for (int n = 1; n <= count; ++n) {
    const std::string key = "reward_diamond_" + std::to_string(n);
    auto d = image("giftbox_diamond.png", 26, 26, front.get(), key);
    if (!d) continue;
    d->y = groups["diamond_group"]->y - 5;
    d->is_visible = false;
    items[key] = d;
    // The random part is at most 50 ms against a step of 175 ms, so the pieces start in order. The
    // third one leaves after 350 to 400 ms.
    const double delay = static_cast<double>(rnd(0, 50)) + 175.0 * (n - 1);
    std::weak_ptr<Node> wd = d;
    timers.set(key, lib_object::timers().after(delay, guard([this, wd, key, tx, ty](const engine::TimerEvent&) {
                                                 timers.erase(key);
                                                 auto piece = wd.lock();
                                                 if (!piece) return;
                                                 piece->is_visible = true;
                                                 rooms::play("gift_box_diamond");
                                                 engine::tween::Params fly(static_cast<double>(rnd(350, 400)), "inOutSine");
                                                 fly.on_complete = [wd] {
                                                   if (auto p = wd.lock()) p->is_visible = false;
                                                 };
                                                 transitions.set(key, lib_object::tweens().to(piece, {{"x", tx}, {"y", ty}}, fly));
                                               })));
  }
  rt().bus().post("daily_challenge", Json{{"task", "gift_collected"}});
  utils::logEvent("rewarded_video", Json{{"rewarded_video_reward", "Gift"}, {"gift_location", room_name}});
}

void GiftBox::spawn_diamond_particle(bool on) {
  cancel_timer("particles_spawn");
  if (!on) return;
  timers.set("particles_spawn", lib_object::timers().after(static_cast<double>(rnd(1000, 4000)),
                                                           guard([this](const engine::TimerEvent&) {
                                                             // Erased before the next round is armed, since that
                                                             // call stores its new timer under the same key.
                                                             timers.erase("particles_spawn");
                                                             engine::particles::Kit::global(rt()).start(preset_emitter("box_diamond"), true);
                                                             spawn_diamond_particle(true);
                                                           })));
}

// Pulses until switched off: 400 ms up to 1.1, 400 ms back to 1, then it calls itself again. The
// cancel at the top keeps it to one pulse at a time.
void GiftBox::diamond_glow_animation(bool on) {
  cancel_transition("glow_anim");
  auto glow = items["diamond_glow"];
  if (!on || !glow) return;
  std::weak_ptr<Node> w = weak_from_this();
  engine::tween::Params grow(400);
  grow.on_complete = [w, glow] {
    auto box = std::static_pointer_cast<GiftBox>(w.lock());
    if (!box || box->destroyed()) return;
    engine::tween::Params shrink(400);
    shrink.on_complete = [w] {
      auto b = std::static_pointer_cast<GiftBox>(w.lock());
      if (b && !b->destroyed()) b->diamond_glow_animation(true);
    };
    box->transitions.set("glow_anim", lib_object::tweens().to(glow, {{"xScale", 1}, {"yScale", 1}}, shrink));
  };
  transitions.set("glow_anim", lib_object::tweens().to(glow, {{"xScale", 1.1}, {"yScale", 1.1}}, grow));
}

// The dialog reports in two steps: first a result such as "give_reward", which is only remembered,
// then "exit", which acts on it. The box thus changes only once the dialog is left.
void GiftBox::on_dialog(const std::string& result) {
  if (result != "exit") {
    reward_type = result;
    return;
  }
  if (reward_type == "non") set_box_state("reset");
  else if (reward_type == "give_reward") set_box_state("give_reward");
  else if (reward_type == "error") set_box_state("reward_error");
}

bool GiftBox::touch(const engine::TouchEvent& e) {
  if (e.phase != engine::TouchPhase::began) return true;
  if (!is_opened) {
    rooms::play("gift_box_open");
    set_box_state("open");
    lib_stats::set_game_data("gift_box_last_opened", now_s(), true);
  } else if (free_box_on() && is_collectable) {
    // Cleared before paying, so a quick second touch cannot collect twice. give_reward() sets it
    // again if the free reward could not be stored.
    is_collectable = false;
    collecting_free_ = true;
    set_box_state("give_reward");
  }
  return true;
}

// The early return lets a second call pass without effect. The sparkles are torn down here because
// they are set up through a named preset outside the box's own items.
void GiftBox::destroy() {
  if (destroyed()) return;
  init_box_diamond_particles(Json{{"destroy", true}});
  osd::destroy();
  LibObject::destroy();
}

GiftBoxPtr new_gift_box(double x, double y, engine::display::Group* group) {
  auto box = std::make_shared<GiftBox>();
  box->create(x, y);
  if (group) group->insert(box);
  return box;
}

// Returns false only in tutorial mode. nullopt covers the rest, whether or not a box was placed,
// so look in room.items to find out.
std::optional<bool> show_new_gift_box(Room& room, double x, double y) {
  if (lib_stats::state().tutorial_mode) return false;
  const bool shop = home_lib_interface::fields().shop_mode;
  bool free_due = false;
  if (free_box_on() && !shop && !room.friend_mode) {
    const double timeout = constants::num("free_gift_timeout", 28800);
    const double now = now_s();
    // With no stored time the wait counts as just over: now - (now - 28800) is 28800, which meets
    // the limit. Collected at 100000 s, the next free box is due at 128800 s.
    const double collected = own_time("free_gift_box_collected_time").value_or(now - timeout);
    free_due = shared().debug || now - collected >= timeout;
  }
  if (free_due || (!shop && !room.friend_mode && video_ready())) {
    // The old box has to go first: GiftBox::destroy() tears down the box_diamond particles that
    // create() sets up for the new one.
    room.destroy_item("gift_box");
    // count() is asked first because operator[] would add an empty "box" layer to the room.
    // Without that layer the box goes straight into the room.
    auto layer = room.layers.count("box") ? room.layers["box"] : nullptr;
    auto box = new_gift_box(x, y, layer ? layer.get() : &room);
    box->room_name = room.room_name;
    room.items["gift_box"] = box;
  }
  return std::nullopt;
}

}  // namespace game::home_lib_inventory
