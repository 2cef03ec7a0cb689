// The toggle button, the clock timer, the rooms' store buttons, the baking and wheel overlays
// and the prize that flies to the corner.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_interface {
namespace {
// Provides small widgets and HUD actions of the home interface. Store buttons and prizes are nodes
// in the HUD's items under a string key, and their tweens sit in transitions under the same key,
// so both can be found and cancelled by name. The overlays are shown through the composer while
// the HUD or its layers are hidden. Closing the wheel raises a counter that check_wheel_of_fortune
// reads together with the saved spin times, which note_wheel_spin writes.
engine::log::Logger LOG{"HOME_LIB_INTERFACE"};

NodePtr image(const std::string& file, double w, double h, engine::display::Group* parent, double x = 0, double y = 0) {
  return new_image({{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

struct WheelState {
  // Counts closings of the wheel overlay; check_wheel_of_fortune compares it with wof_max_tries
  // and sets it back to zero.
  int wof_closed_cnt = 0;
};
WheelState& wheel() { return game::globals().module<WheelState>(); }

engine::scene::SceneManager* composer() { return game::globals().composer; }
}  // namespace

// ---- toggle button ----

ToggleButton::ToggleButton(const Json& p, Look unactive, Look active, Target target) : target_(std::move(target)) {
  params = p;
  name = "toggle_button";
  const double w = p.value("width", 35.0), h = p.value("height", 35.0);
  auto on = named_layer(*this, "active");
  auto off = named_layer(*this, "unactive");
  auto make = [&](const Look& look, const char* key, engine::display::Group* layer) {
    // A look supplies a node through make, or an image name, or neither, and then the name is read
    // from the params. w and h apply to images; a made node keeps its own size and is inserted
    // separately, which image() does by itself.
    NodePtr n = look.make ? look.make() : image(look.image.empty() ? utils::text_field(p, key) : look.image, w, h, layer);
    if (look.make && n) layer->insert(n);
    return n;
  };
  active_image = make(active, "active_name", on.get());
  unactive_image = make(unactive, "unactive_name", off.get());
  activate(false);
  add_touch_listener([this](const engine::TouchEvent& e) { return touch(e); });
}

void ToggleButton::activate(bool on) {
  is_activated = on;
  layers.at("active")->is_visible = on;
  layers.at("unactive")->is_visible = !on;
}

// target_ hears the press, each move whether inside or not, and the end if it is inside, so it has
// to look at the event's phase. A touch that did not begin here is not passed on.
bool ToggleButton::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled) return false;
  // Also keeps the button alive through the callbacks, after which this method still uses its
  // members.
  auto self = shared_from_this();
  const bool inside = is_within_bounds(self, touch_json(e));
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    focused_ = true;
    if (target_) target_(e);
    activate(true);
    return true;
  }
  if (!focused_) return true;
  if (e.phase == TouchPhase::moved) {
    activate(inside);
    if (target_) target_(e);
    return true;
  }
  activate(false);
  focused_ = false;
  if (inside && target_) target_(e);
  release_focus(e.id);
  return true;
}

std::shared_ptr<ToggleButton> new_toggle_button(const Json& params, ToggleButton::Target target) {
  // Empty looks make the constructor take both image names from params.
  return std::make_shared<ToggleButton>(params, ToggleButton::Look{}, ToggleButton::Look{}, std::move(target));
}

// ---- clock timer ----

ClockTimer::ClockTimer(std::function<void()> on_end) : on_end_(std::move(on_end)) {
  name = "clock_timer";
  auto g = add_group("clock_group");
  g->name = "clock_group";
  const std::string dir = "images/minigames/ui_minigames/";
  image(dir + "ui_mg_clock_back.png", 59, 59, g.get());
  // The dial is two half discs, each 17.5 wide and set 8.75 off the centre so that they meet
  // there. update() turns the mask of each by the time left.
  left_half = image(dir + "ui_mg_clock_fill.png", 17.5, 35, g.get(), -8.75);
  right_half = image(dir + "ui_mg_clock_fill.png", 17.5, 35, g.get(), 8.75);
  set_image_mask(left_half, dir + "ui_mg_clock_mask", 9.25);
  set_image_mask(right_half, dir + "ui_mg_clock_mask", -9.25);
  hand = image(dir + "ui_mg_clock_pointer.png", 5, 18, g.get());
  // Anchored at its lower end, the hand turns around the dial's centre.
  hand->anchor_y = 1;
  hand->name = "hand";
}

// The constructor does not call this, so a clock made without new_clock_timer does not react to a
// resume. A running clock is then set again by the device time, because its tweens may have fallen
// behind while the app was away.
void ClockTimer::listen() {
  app_listener_ = game::globals().rt->on_app_event(guard([this](engine::AppEvent ev) {
    if (ev == engine::AppEvent::resume && playing_) play_continue_clock("play");
  }));
}

void ClockTimer::destroy() {
  if (app_listener_) game::globals().rt->remove_app_listener(app_listener_);
  app_listener_ = 0;
  LibObject::destroy();
}

void ClockTimer::set(const Json& times) {
  start_time = times.value("start_time", 0.0);
  end_time = times.value("end_time", 0.0);
  update();
}

// Derives the dial from the device clock. r is the share of time left, q that of the right half,
// which is used up first, and p that of the left. In a period of 100 seconds after 25, r is 0.75,
// q 0.5 and p 1: the right half has 25000 ms left, the left 50000, and the hand stands at 90
// degrees. After 80, q is 0, p 0.4 and the hand at 288.
void ClockTimer::update() {
  const double period = end_time - start_time;
  // A period of zero or less is over.
  const double r = period > 0 ? std::clamp(1 - (lib_stats::now() - start_time) / period, 0.0, 1.0) : 0.0;
  const double q = std::clamp((r - 0.5) * 2, 0.0, 1.0);
  const double p = std::clamp((r - q * 0.5) * 2, 0.0, 1.0);
  const double len = std::max(0.0, period);
  rent_time_left = len * r * 1000;
  right_time_left = len * q * 0.5 * 1000;
  left_time_left = len * p * 0.5 * 1000;
  if (right_half->mask) right_half->mask->rotation = 180 * (1 - q);
  if (left_half->mask) left_half->mask->rotation = -180 * p;
  hand->rotation = 360 * (1 - r);
}

// The hand's tween and a play after the end both come here; ended keeps on_end_ from running
// twice.
void ClockTimer::finish() {
  if (ended) return;
  ended = true;
  if (on_end_) on_end_();
}

// Modes other than play stop the clock. Play computes everything anew, so it serves for the first
// start as well as for going on later. The old tweens are cancelled first so that no two turn the
// same part.
void ClockTimer::play_continue_clock(const std::string& mode) {
  cancel_transition("clock_fill_move");
  cancel_transition("pointer_move");
  if (mode != "play") {
    playing_ = false;
    return;
  }
  playing_ = true;
  update();
  auto& tw = lib_object::tweens();
  engine::tween::Params right(right_time_left);
  right.on_complete = guard([this] {
    engine::tween::Params left(left_time_left);
    // The left half starts when the right one is done and takes over its key, so one cancel stops
    // whichever is moving.
    transitions.set("clock_fill_move", lib_object::tweens().to(left_half, {{"maskRotation", 0}}, left));
  });
  transitions.set("clock_fill_move", tw.to(right_half, {{"maskRotation", 180}}, right));
  if (rent_time_left <= 0) {
    hand->rotation = 360;
    finish();
    return;
  }
  // This tween runs for all the time left and is the one that reports the end.
  engine::tween::Params turn(rent_time_left);
  turn.on_complete = guard([this] {
    playing_ = false;
    finish();
  });
  transitions.set("pointer_move", tw.to(hand, {{"rotation", 360}}, turn));
}

std::shared_ptr<ClockTimer> new_clock_timer(std::function<void()> on_end) {
  auto clock = std::make_shared<ClockTimer>(std::move(on_end));
  clock->listen();
  return clock;
}

// ---- store buttons ----

void show_store_button(const Json& params, const engine::display::GroupPtr& group) {
  auto& hud = main_interface();
  if (!hud || lib_stats::state().friend_mode) return;
  hud_show_store_button(*hud, params, group);
}

// Shows the button for a mode of true and removes it otherwise, a missing or non-boolean mode
// included. A repeated show reuses the node: it is moved to its place but stays under its first
// parent.
void hud_show_store_button(Interface& hud, const Json& params, const engine::display::GroupPtr& parent) {
  const std::string which = utils::text_field(params, "which");
  const std::string key = "button_shop_" + which;
  const bool mode = params.contains("mode") && params["mode"].is_boolean() && params["mode"].get<bool>();
  const auto& table = defs().store_button_defs;
  auto& screen = game::globals().rt->screen();
  auto position = [&](const StoreButtonDef& def, double& x, double& y) {
    // A definition without x is centred on the visible content, and the offset from params is
    // added in both cases.
    x = (def.x ? *def.x : screen.screen_origin_x() + screen.actual_content_width() / 2) + params.value("offset_x", 0.0);
    y = def.y + params.value("offset_y", 0.0);
  };
  auto it = hud.items.find(key);
  bool was_visible = false;
  if (it != hud.items.end()) {
    was_visible = it->second->is_visible;
    if (!mode) {
      // The tween is cancelled before its node goes, so it does not keep scaling a destroyed
      // button.
      hud.cancel_transition(key);
      hud.destroy_item(key);
      return;
    }
    if (table.count(which)) position(table.at(which), it->second->x, it->second->y);
  } else {
    if (!mode) return;
    if (!table.count(which)) {
      LOG("no store button " + which);
      return;
    }
    const StoreButtonDef& def = table.at(which);
    double x, y;
    position(def, x, y);
    auto button = image(def.image, def.width, def.height, nullptr, x, y);
    button->name = key;
    // opens lets a button lead to a shop other than the one it is named for.
    button->props["target"] = {{"name", "button_buy"}, {"which", def.opens.empty() ? which : def.opens}, {"kind", "button"},
                               {"callback_bounce", true}};
    // The button holds this listener and the HUD holds the button, so strong pointers here would
    // form cycles.
    std::weak_ptr<Node> wb = button;
    std::weak_ptr<Node> wh = hud.weak_from_this();
    button->add_touch_listener([wb, wh](const engine::TouchEvent& e) {
      auto b = wb.lock();
      auto h = std::static_pointer_cast<Interface>(wh.lock());
      if (!b) return false;
      if (e.phase == engine::TouchPhase::began) {
        b->set_focus(e.id);
        // Marks a press that began on this button. The end clears it, so an end without a
        // beginning, or a second one, does nothing.
        b->props["captured"] = true;
        return true;
      }
      if (e.phase == engine::TouchPhase::moved || !b->props.value("captured", false)) return true;
      b->props["captured"] = false;
      b->release_focus(e.id);
      post_reset_eyes();
      if (e.phase == engine::TouchPhase::ended && h && !h->destroyed()) h->button_handler(b->props["target"], b);
      return true;
    });
    if (parent) parent->insert(button);
    else if (hud.layers.count("status")) hud.layers.at("status")->insert(button);
    else hud.insert(button);
    hud.items[key] = button;
    it = hud.items.find(key);
  }
  NodePtr button = it->second;
  button->is_visible = true;
  hud.cancel_transition(key);
  // A button already showing does not grow again. Its scale is set to 1 because the tween just
  // cancelled may have stopped halfway.
  if (utils::is_true(params, "no_trans") || was_visible) {
    button->x_scale = button->y_scale = 1;
    return;
  }
  button->x_scale = button->y_scale = 0.001;
  engine::tween::Params grow(1300, "outElastic");
  hud.transitions.set(key, lib_object::tweens().to(button, {{"xScale", 1}, {"yScale", 1}}, grow));
}

// With within set, the buttons somewhere under that node go; null stands for all kinds in the
// table. The loop walks the definitions, not hud.items, because the call inside it destroys items.
void hide_store_buttons(Interface& hud, const engine::display::Node* within) {
  auto inside = [within](const engine::display::Node& button) {
    for (const engine::display::Node* p = button.parent(); p; p = p->parent())
      if (p == within) return true;
    return false;
  };
  for (auto& [kind, def] : defs().store_button_defs) {
    auto it = hud.items.find("button_shop_" + kind);
    if (within && (it == hud.items.end() || !it->second || !inside(*it->second))) continue;
    hud_show_store_button(hud, {{"which", kind}, {"mode", false}});
  }
}

// ---- the two overlays ----

void show_cooking_scene(bool on, bool /*success*/) {
  auto* sm = composer();
  auto& hud = main_interface();
  if (on) {
    sounds::play_sound("bake_tran");
    if (sm && sm->has_scene("baking_scene")) {
      engine::scene::OverlayOptions o;
      o.effect = "zoomInOut";
      o.time = 300;
      o.is_modal = true;
      sm->show_overlay("baking_scene", o);
    }
    if (hud) hud->isVisible = false, hud->is_visible = false;
    return;
  }
  // Closing acts just while baking_scene is the overlay on show, so a stray call neither hides
  // another overlay nor brings the HUD back.
  if (!sm || sm->overlay_name() != "baking_scene") return;
  sm->hide_overlay();
  if (hud) {
    hud->isVisible = true;
    hud->is_visible = true;
    show_level_popup_if_due();
  }
}

void show_wheel_of_fortune(bool on, bool free_spin) {
  auto* sm = composer();
  auto& hud = main_interface();
  if (on) {
    if (sm && sm->has_scene("wheel_of_fortune")) {
      engine::scene::OverlayOptions o;
      o.is_modal = true;
      o.params = {{"free_spin", free_spin}};
      sm->show_overlay("wheel_of_fortune", o);
    }
    if (hud)
      for (const char* l : {"next_prev", "status", "other", "shop_menu", "home_menu"}) hud->show_layer(l, false);
    game::globals().rt->bus().post("stats_update", {{"action", "off_screen"}});
    return;
  }
  if (!sm || sm->overlay_name() != "wheel_of_fortune") return;
  sm->hide_overlay();
  if (hud) {
    for (const char* l : {"next_prev", "status", "other", "shop_menu"}) hud->show_layer(l, true);
    // home_menu was hidden with the other layers but stays hidden on return.
    hud->show_layer("home_menu", false);
  }
  // Counted before check_wheel_button, so a check made from there on includes this closing.
  wheel().wof_closed_cnt++;
  if (hud) hud->check_wheel_button();
  game::globals().rt->bus().post("stats_update", {{"action", "idle"}});
}

// Returns a reference, so callers can set the count as well as read it.
int& wof_closed_cnt() { return wheel().wof_closed_cnt; }

namespace {
// The device clock can be set back and put right again. "wof_last_spin" holds the clock's
// reading at the last spin; "wof_clock_back" the spin's time on the other readings the clock has
// been seen at since (a reading it was set back to, and the one it stood at before a spin made
// while it stood back); "wof_clock_seen" the clock when last seen at a spin, a set-back or a move
// from one of those readings to another. A day counts on the reading the clock stands at now,
// taken as the latest of those not past now: a clock put right finds the spin made while it
// stood back, and a clock set back counts from the set-back, with the time already waited. A
// forward move cannot be told from time passing.
constexpr const char* kClockBack = "wof_clock_back";
constexpr const char* kClockSeen = "wof_clock_seen";
// store_readings drops entries beyond this from the front, where the oldest stand.
constexpr std::size_t kReadingsKept = 4;

// An absent, non-numeric or non-finite entry counts as not saved.
std::optional<double> game_number(const char* key) {
  const Json* v = lib_stats::get_game_data(key, true);
  if (!v || !v->is_number() || !std::isfinite(v->get<double>())) return std::nullopt;
  return v->get<double>();
}

// The spin's time on the other readings, the one last stood on at the end (a save may hold a
// single number).
std::vector<double> other_readings() {
  std::vector<double> out;
  const Json* v = lib_stats::get_game_data(kClockBack, true);
  if (!v) return out;
  // A single number is wrapped to go through the same loop. The null that store_readings writes
  // for an empty list fails the number test and adds nothing.
  for (const Json& e : v->is_array() ? *v : Json::array({*v}))
    if (e.is_number() && std::isfinite(e.get<double>())) out.push_back(e.get<double>());
  return out;
}

void store_readings(std::vector<double> others) {
  if (others.size() > kReadingsKept) others.erase(others.begin(), others.end() - kReadingsKept);
  lib_stats::set_game_data(kClockBack, others.empty() ? Json() : Json(others), true);
}

// The spin's time on the reading that `at` stands on: the latest not past it.
std::optional<double> spin_on_reading(double at) {
  std::optional<double> best;
  auto take = [&](double t) {
    // Times after `at` belong to other readings; if all of them do, the result stays empty.
    if (t <= at && (!best || t > *best)) best = t;
  };
  // With no spin on record 0 stands in for it, so a clock at an ordinary date shows far more than
  // the default day as waited.
  if (auto last = game_number("wof_last_spin")) take(*last);
  else take(0);
  for (double t : other_readings()) take(t);
  return best;
}
}  // namespace

// Say the last spin is 5000, another reading 1500, and a spin is made at 2500 with the clock set
// back. from is 1500 and the shift 1000: 2500 becomes the last spin, 1500 is dropped, and 5000 is
// kept as 6000 among the others for when the clock is put right.
void note_wheel_spin(double at) {
  // The other readings move on with the one the spin is made on.
  const double from = spin_on_reading(at).value_or(at);
  std::vector<double> others;
  for (double t : other_readings())
    if (t != from) others.push_back(t + at - from);
  // The old last spin must be read before the line below overwrites it. It goes to the end of the
  // list, the place of the reading last stood on.
  if (auto last = game_number("wof_last_spin"); last && *last != from) others.push_back(*last + at - from);
  lib_stats::set_game_data("wof_last_spin", at, true);
  store_readings(others);
  // Stores the clock itself and not `at`, which can lie in the past, as in the call from
  // check_wheel_of_fortune.
  lib_stats::set_game_data(kClockSeen, lib_stats::now(), true);
}

// Sets both flags once the spin delay has passed, the first alone during the enabled time after a
// spin, and neither otherwise or in friend mode. It is more than a query: a moved clock or used-up
// tries make it write to the save.
WheelCheck check_wheel_of_fortune() {
  if (lib_stats::state().friend_mode) return {false, false};
  const double now = lib_stats::now();
  const auto seen = game_number(kClockSeen);
  std::optional<double> since = spin_on_reading(now);
  if (!since || (seen && now < *seen)) {
    // Set back since the last look, or before every reading: a new reading, on which the spin
    // was as long ago as it was at the last look.
    const double waited = seen ? std::max(0.0, *seen - spin_on_reading(*seen).value_or(*seen)) : 0;
    auto others = other_readings();
    // Seen at 10000 with the spin at 9000 and the clock now at 4000, waited is 1000 and the spin
    // is placed at 3000, so the wait goes on instead of starting over.
    const double spin = now - waited;
    // Times less than a second apart count as one, so near duplicates do not fill the few places
    // kept.
    if (std::none_of(others.begin(), others.end(), [&](double t) { return std::abs(t - spin) < 1; })) others.push_back(spin);
    store_readings(others);
    lib_stats::set_game_data(kClockSeen, now, true);
    since = spin_on_reading(now);
  } else if (!seen || spin_on_reading(*seen) != since) {
    // Moved on to another reading (put right, or forward): a later set-back counts from here.
    lib_stats::set_game_data(kClockSeen, now, true);
  }
  const double elapsed = now - since.value_or(now);
  if (wheel().wof_closed_cnt < constants::num("wof_max_tries", 2)) {
    if (elapsed >= constants::num("wof_spin_delay", 86400)) return {true, true};
    if (elapsed < constants::num("wof_enabled_time", 600)) return {true, false};
    return {false, false};
  }
  wheel().wof_closed_cnt = 0;
  // The tries are used up, so a spin is recorded, dated back by the enabled time. With the
  // defaults elapsed is then 600, no longer below the limit of 600, so the wheel is shut at once
  // and can be spun again after another 85800 seconds.
  note_wheel_spin(now - constants::num("wof_enabled_time", 600));
  return {false, false};
}

// ---- prizes ----

std::optional<Json> prepare_prize_data(const Json& item_id) {
  if (!item_id.is_number_integer()) return std::nullopt;
  const auto* def = items_def_food::get(item_id.get<int>());
  if (!def) return std::nullopt;
  // The item's name serves as the file name when its definition has no img.
  const std::string img = utils::text_field(def->raw, "img", def->name);
  if (def->is_potion)
    return Json{{"image", "images/shop/potions/" + img + ".png"}, {"width", 72}, {"height", 65}, {"item_id", item_id}, {"kind", "potion"}};
  return Json{{"image", "images/shop/food/" + img + ".png"}, {"width", 84}, {"height", 76}, {"item_id", item_id}, {"kind", "food"}};
}

void give_prize(const Json& item_id, const Json& params) {
  auto hud = main_interface();
  if (!hud) return;
  auto prize = prepare_prize_data(item_id);
  if (!prize) {
    LOG("no prize " + item_id.dump());
    return;
  }
  // The stock is raised now and not at the end of the flight, so a HUD that closes in between
  // loses just the picture. With stored set the quantity is left alone.
  if (!utils::is_true(params, "stored")) lib_stats::inc_food_qty(item_id, params.value("qty", 1.0), true);
  auto& rt = *game::globals().rt;
  // The random part keeps apart prizes given in the same millisecond, which would otherwise share
  // one entry in items.
  const std::string key = "prize_" + std::to_string(static_cast<long long>(rt.clock().now_ms())) + "_" +
                          std::to_string(rt.random()(1, 1000));
  const double x = params.value("x", lib_dimensions::center_x()), y = params.value("y", lib_dimensions::center_y() - 50);
  auto img = image(utils::text_field(*prize, "image"), (*prize)["width"], (*prize)["height"], hud.get(), x, y);
  img->name = key;
  img->x_scale = img->y_scale = 0.01;
  hud->items[key] = img;
  sounds::play_sound("present_find");
  std::weak_ptr<Interface> wh = hud;
  engine::tween::Params grow(1000, "outElastic");
  // Runs a second later, when the HUD may be gone or the prize removed, so both are looked up
  // again through the weak pointer and the key.
  grow.on_complete = [wh, key] {
    auto h = wh.lock();
    if (!h || h->destroyed() || !h->items.count(key)) return;
    NodePtr n = h->items[key];
    sounds::play_sound("present_pickup");
    auto& kit = engine::particles::Kit::global(*game::globals().rt);
    // The emitter is made on first use; if it is still absent after that, the prize flies without
    // dust.
    if (!kit.has_emitter("E_DUST")) home_lib_inventory::init_dust_particles();
    if (kit.has_emitter("E_DUST")) {
      kit.set_group("E_DUST", h);
      kit.set_position("E_DUST", n->x, n->y);
      kit.set("P_DUST", "tint", Json::array({1, 1, 1}));
      kit.start("E_DUST", true);
    }
    auto& scr = game::globals().rt->screen();
    engine::tween::Params fly(200, "inSine");
    fly.on_complete = [wh, key] {
      if (auto h2 = wh.lock(); h2 && !h2->destroyed()) h2->destroy_item(key);
    };
    // The flight takes over the key of the finished growth and heads for a point 30 left of the
    // right edge and 10 below the top, where its end removes the node.
    h->transitions.set(key, lib_object::tweens().to(n, {{"x", scr.screen_origin_x() + scr.actual_content_width() - 30},
                                                        {"y", scr.screen_origin_y() + 10},
                                                        {"xScale", 0.5},
                                                        {"yScale", 0.5}},
                                                    fly));
  };
  hud->transitions.set(key, lib_object::tweens().to(img, {{"xScale", 1}, {"yScale", 1}}, grow));
}

}  // namespace game::home_lib_interface
