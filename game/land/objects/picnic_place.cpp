/*
 * Runs the picnic: a blanket that flies out of its basket and back, food laid out on it, and
 * feeding the seated pet by drag or tap. The map object owns the PicnicPlace as its behaviour,
 * while the picnic holds object and world weakly and locks them on each use. Touches come from the
 * food browser into item_move, which ends in eat or go_back. Named transitions on the object
 * double as state: `blanket_pos` blocks a second opening or closing, and `food_move` blocks
 * picking up food while a piece flies.
 */
#include "game/land/objects/picnic_place.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

using engine::tween::Params;

// The colour a day picture takes under its night copy: the night tint laid over it at the
// tint's own alpha.
engine::display::Color night_cast() {
  // Each channel is 1 - a + a * c / 255. With the defaults a is 51 / 255 = 0.2, so red 131 gives
  // about 0.90, green 89 about 0.87 and blue 255 stays 1. A missing or non-numeric entry falls
  // back to its own default.
  const Json& t = tables().night_tint;
  auto c = [&](std::size_t i, double d) { return t.is_array() && t.size() > i && t[i].is_number() ? t[i].get<double>() : d; };
  const double a = c(3, 51) / 255;
  auto mix = [&](std::size_t i, double d) { return float(1 - a + a * c(i, d) / 255); };
  return {mix(0, 131), mix(1, 89), mix(2, 255), 1};
}
namespace ls = lib_stats;

bool sick() { return ls::health_priority().is_object(); }

// Returns the tween's id, which callers store under a name in the object's transitions so that it
// can be found, replaced or cancelled.
engine::tween::TweenId tween(const NodePtr& n, engine::tween::Props to, double ms, const std::string& ease,
                             std::function<void()> then = nullptr, double delay = 0) {
  Params p(ms, ease);
  p.delay = delay;
  p.on_complete = std::move(then);
  return lib_object::tweens().to(n, std::move(to), p);
}

// Must run before a tween of `effect.intensity` or `effect.amount`, since those fade the values
// set here.
void wave(const NodePtr& n, double amount, double intensity) {
  n->set_effect("filter.custom.flag_shader");
  n->effect.set("amount", amount);
  n->effect.set("intensity", intensity);
  n->effect.set("speed", 20);
  n->effect.set("offset", 0);
}

}  // namespace

// Null for no object and for an object whose behaviour is of another type.
std::shared_ptr<PicnicPlace> picnic_of(const MapObject* object) {
  return object ? std::dynamic_pointer_cast<PicnicPlace>(object->behaviour) : nullptr;
}

// Both arguments must already be owned by shared pointers, as shared_from_this needs an owner.
PicnicPlace::PicnicPlace(World& world, MapObject& object)
    : self_(std::static_pointer_cast<MapObject>(object.shared_from_this())),
      world_(std::static_pointer_cast<World>(world.shared_from_this())) {
  auto layer = object.add_layer("food_items");
  layer->name = "food_items";
  brewing::FoodBrowserOptions o;
  o.group = layer;
  o.arrow_x_offset = 110;
  o.table_top_y = 0;
  o.items_offset = 65;
  o.items_scale = 0.65;
  o.food_items_def = brewing::FoodBrowserOptions::food_definition;
  // Reads the stock anew at each load: potions are left out, and so is food with none in store.
  o.load_food_items = [] {
    std::vector<brewing::FoodEntry> v;
    for (const auto& d : items_def_food::all())
      if (!d.is_potion)
        if (const double q = ls::get_food_qty(d.id); q > 0) v.push_back({d.id, q});
    return v;
  };
  browser = std::make_unique<brewing::FoodBrowser>(object, o);
}

// True from the start of go_back or eat until its tween ends and erases `food_move`.
bool PicnicPlace::is_flying() const {
  auto o = self_.lock();
  return o && o->transitions.get("food_move");
}

// The callback gets "began" before the blanket moves and "ended" when it has arrived. Opening
// takes 300 + 700 ms, closing 250 + 250 ms.
void PicnicPlace::open(bool on, std::function<void(bool, const std::string&)> callback) {
  auto o = self_.lock();
  if (!o) return;
  auto item = [&o](const char* n) { return o->items.count(n) ? o->items[n] : nullptr; };
  auto blanket = item("blanket"), shadow = item("shadow");
  // Without all the parts there is nothing to animate: the state is recorded and the callback is
  // not called.
  if (!blanket || !shadow || !o->groups.count("basket") || !o->layers.count("blanket") || !o->layers.count("basket")) {
    opened = on;
    o->props["is_open"] = on;
    return;
  }
  // A call made while the blanket is still moving is dropped whole, leaving state and callback
  // untouched.
  if (o->transitions.get("blanket_pos")) return;
  for (const char* s : {"blanket_pos", "blanket_effect", "shadow_pos", "shadow_effect"}) o->cancel_transition(s);
  if (callback) callback(on, "began");
  auto basket = o->groups["basket"];
  const auto b = basket->content_bounds();
  // The blanket comes out of and returns to a point a tenth of the basket's height above its
  // origin: a basket 100 high at y 0 gives -10. It is measured before the bounce below squashes
  // the basket.
  const double bx = basket->x, by = basket->y - 0.1 * (b.y_max - b.y_min);
  o->transitions.set("bounce_basket", tween(basket, {{"yScale", 0.9}}, 100, "outSine", o->guard([o] {
                       o->transitions.set("bounce_basket", tween(o->groups["basket"], {{"yScale", 1}}, 1000, "outElastic"));
                     })));
  auto show_look = [o](bool open_look) {
    if (o->items.count("basket_opened")) o->items["basket_opened"]->is_visible = open_look;
    if (o->items.count("basket_closed")) o->items["basket_closed"]->is_visible = !open_look;
  };
  std::weak_ptr<engine::display::Node> wo = o;
  auto me = std::static_pointer_cast<PicnicPlace>(o->behaviour);
  std::weak_ptr<PicnicPlace> wme = me;
  if (on) {
    sounds::play_sound("picnic_box_open");
    for (const auto& n : {blanket, shadow}) {
      // A tiny scale rather than zero, at the basket's point, from where both pieces grow.
      n->x_scale = n->y_scale = 0.01;
      n->x = bx, n->y = by;
      n->is_visible = true;
      wave(n, 0.1, 5);
    }
    rooms::move_keeping_place(blanket, *o->layers["blanket"]);
    // Set again after the change of parent, because x and y count from the parent and the tween
    // must start at the basket's point.
    blanket->x = bx, blanket->y = by;
    shadow->alpha = 0;
    show_look(true);
    // The first stage lifts the blanket to (50, -60) and the second lays it down at (0, 0). The
    // second replaces the first under the same name, so `blanket_pos` stays set and open() stays
    // blocked through both.
    o->transitions.set("blanket_pos", tween(blanket, {{"x", 50}, {"y", -60}, {"xScale", 0.9}, {"yScale", 0.75}}, 300, "outSine", o->guard([o, blanket, callback] {
                         rooms::move_keeping_place(blanket, *o->layers["basket"]);
                         blanket->x = 50, blanket->y = -60;
                         // Starts at 300 ms and waits 500, so the ripple dies out between 800 and
                         // 1000 ms, just as the blanket lands.
                         o->transitions.set("blanket_effect", tween(blanket, {{"effect.intensity", 0}, {"effect.amount", 0}}, 200, "outSine", nullptr, 500));
                         o->transitions.set("blanket_pos", tween(blanket, {{"x", 0}, {"y", 0}, {"xScale", 1}, {"yScale", 1}}, 700, "inOutSine", o->guard([o, blanket, callback] {
                                              blanket->set_effect("");
                                              // Erased before the callback, so that a callback may
                                              // close the picnic again at once.
                                              o->transitions.erase("blanket_pos");
                                              if (callback) callback(true, "ended");
                                            })));
                       })));
    // The shadow keeps the blanket's timing but flies lower, at y -5, and darkens as the blanket
    // comes down. Once the blanket lies flat it is hidden.
    o->transitions.set("shadow_pos", tween(shadow, {{"x", 50}, {"y", -5}, {"alpha", 0.5}, {"xScale", 0.9}, {"yScale", 0.75}}, 300, "outSine", o->guard([o, shadow] {
                         o->transitions.set("shadow_effect", tween(shadow, {{"effect.intensity", 0}, {"effect.amount", 0}}, 200, "outSine", nullptr, 500));
                         o->transitions.set("shadow_pos", tween(shadow, {{"x", 0}, {"y", 0}, {"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, 700, "inOutSine", o->guard([shadow] {
                                              shadow->is_visible = false;
                                              shadow->set_effect("");
                                            })));
                       })));
  } else {
    sounds::play_sound("picnic_box_close");
    wave(blanket, 0.1, 5);
    wave(shadow, 0.1, 5);
    shadow->is_visible = true;
    // The way back mirrors the opening: up to (50, -60), then shrinking into the basket. The
    // basket keeps its opened look until the blanket is inside.
    o->transitions.set("blanket_pos", tween(blanket, {{"x", 50}, {"y", -60}, {"xScale", 0.9}, {"yScale", 0.75}}, 250, "outSine", o->guard([o, blanket, bx, by, callback, show_look] {
                         rooms::move_keeping_place(blanket, *o->layers["blanket"]);
                         blanket->x = 50, blanket->y = -60;
                         o->transitions.set("blanket_pos", tween(blanket, {{"x", bx}, {"y", by}, {"xScale", 0.01}, {"yScale", 0.01}}, 250, "inOutSine", o->guard([o, blanket, callback, show_look] {
                                              blanket->is_visible = false;
                                              blanket->set_effect("");
                                              o->transitions.erase("blanket_pos");
                                              show_look(false);
                                              if (callback) callback(false, "ended");
                                            })));
                       })));
    o->transitions.set("shadow_pos", tween(shadow, {{"x", 50}, {"y", -5}, {"alpha", 0.5}, {"xScale", 0.9}, {"yScale", 0.75}}, 250, "outSine", o->guard([o, shadow, bx, by] {
                         o->transitions.set("shadow_pos", tween(shadow, {{"x", bx}, {"y", by}, {"alpha", 0}, {"xScale", 0.01}, {"yScale", 0.01}}, 250, "inOutSine", o->guard([shadow] {
                                              shadow->is_visible = false;
                                              shadow->set_effect("");
                                            })));
                       })));
  }
  // Set when the movement starts, not when it ends, so `is_open` tells where the blanket is
  // heading; "ended" tells that it got there.
  opened = on;
  o->props["is_open"] = on;
}

// Showing rebuilds the items from the current stock; hiding just turns the layer off. The callback
// runs within this call, before `shown` and the store button are brought up to date.
void PicnicPlace::show_food(bool on, std::function<void()> callback) {
  auto o = self_.lock();
  if (!o) return;
  if (on) {
    browser->init_food_items();
    browser->show_food_items();
  }
  o->layers["food_items"]->is_visible = on;
  if (callback) callback();
  shown = on;
  update_food_bag();
}

// The store button is on while the food is shown and the table is empty, so this must follow each
// change of either: show_food and eat both end up here.
void PicnicPlace::update_food_bag() {
  auto o = self_.lock();
  if (!o) return;
  const bool on = shown && browser->food_table.empty();
  home_lib_interface::show_store_button(Json{{"which", "food_out"}, {"mode", on}}, o->layers["food_items"]);
}

// One pressing need, be it illness, toilet or sleep, is enough for the needy idle; a priority that
// is not set counts as no need.
void PicnicPlace::idle() const {
  const bool need = sick() || ls::wc_priority().value_or(false) || ls::sleep_priority().value_or(false);
  ls::post_action(need ? "picnic_idle_need" : "picnic_idle");
}

bool PicnicPlace::seated() const {
  auto w = world_.lock();
  return w && w->pet_at_table();
}

// A point in the pet's own space, carried through content space into the picnic's, so it follows
// the pet's place, scale and facing. Without a pet it is (0, 0).
std::pair<double, double> PicnicPlace::mouth() const {
  auto o = self_.lock();
  auto w = world_.lock();
  auto pet = w ? w->get_character() : nullptr;
  if (!o || !pet) return {0, 0};
  double cx = 0, cy = 0, lx = 0, ly = 0;
  pet->local_to_content(-5, -100, cx, cy);
  o->content_to_local(cx, cy, lx, ly);
  return {lx, ly};
}

// Handles one touch on the food in `slot`, which counts from 1. True means the touch was taken.
bool PicnicPlace::item_move(int slot, const engine::TouchEvent& e) {
  auto o = self_.lock();
  auto w = world_.lock();
  if (!o || !w) return false;
  brewing::ShownItem& it = browser->shown[std::size_t(slot - 1)];
  if (!it.item) return false;
  auto pet = w->get_character();
  const bool at_picnic = seated();
  // Measures from half the item's height above its origin to the mouth, in the picnic's units. The
  // limit is strict: an item 30 across and 40 down is exactly 50 away and not near.
  auto near_mouth = [&] {
    double cx = 0, cy = 0, lx = 0, ly = 0;
    const auto b = it.item->content_bounds();
    it.item->parent()->local_to_content(it.item->x, it.item->y, cx, cy);
    o->content_to_local(cx, cy - (b.y_max - b.y_min) / 2, lx, ly);
    const auto [mx, my] = mouth();
    return std::hypot(lx - mx, ly - my) < 50;
  };
  // With check_only the event merely asks whether the action is allowed; without it the action is
  // requested for real.
  auto gate = [this](const char* action, bool check_only) {
    Json ev{{"action", action}, {"event_id", ls::kMainCharacter}};
    if (check_only) ev["check_only"] = true;
    return ls::dispatchEvent(ev);
  };
  if (e.phase == engine::TouchPhase::began) {
    if (is_flying()) return false;
    browser->pick_up(it, e);
    if (at_picnic && pet) {
      pet->set_eyes_target(it.item);
      pet->props["mouth_opened"] = false;
      // Decided once at pick-up and kept for the whole drag, so the pet does not change its mind
      // midway. A sick pet refuses outright; one that is not hungry refuses on a draw of 1 to 24
      // out of 100; a hungry healthy one accepts.
      const bool refuse = sick() || (!ls::food_priority().value_or(false) && rt().random()(1, 100) < 25);
      pet->props["dont_want_it"] = refuse;
    }
    return true;
  }
  // A touch that did not begin on this item is swallowed without effect.
  if (!it.focus) return true;
  const bool moved_far = browser->moved_far(e);
  if (e.phase == engine::TouchPhase::moved) {
    browser->follow(it, e);
    if (moved_far && it.shadow) it.shadow->is_visible = false;
    if (at_picnic && pet) {
      const bool near = near_mouth();
      const bool opened_mouth = pet->props.value("mouth_opened", false);
      // `mouth_opened` remembers the side of the limit the food was last on, so an action is sent
      // when it crosses and not on every move.
      if (near && !opened_mouth) {
        pet->props["mouth_opened"] = true;
        gate(pet->props.value("dont_want_it", false) ? "picnic_eat_no" : "picnic_open_mouth", false);
      } else if (!near && opened_mouth) {
        pet->props["mouth_opened"] = false;
        idle();
      }
    }
    return true;
  }
  // Reached by every phase other than began and moved, so an interrupted touch also lets go of the
  // food.
  browser->let_go(it, e);
  if (pet) {
    pet->set_eyes_target(nullptr);
    pet->reset_eyes();
  }
  it.is_moved = moved_far;
  // A tap counts as offering the food, just like a drop near the mouth.
  if (at_picnic && (near_mouth() || !it.is_moved)) {
    const bool allowed = gate("picnic_eat", true).allowed;
    const bool refuse = pet && pet->props.value("dont_want_it", false);
    if (allowed && refuse) {
      go_back(slot);
      // A dragged item already drew the refusal when it came near the mouth; a tap never did, so
      // it is sent here.
      if (!it.is_moved) gate("picnic_eat_no", false);
    } else if (allowed) {
      eat(slot);
    } else {
      go_back(slot);
    }
    return true;
  }
  go_back(slot);
  if (at_picnic) idle();
  return true;
}

// Flies the item to where it was picked up. `food_move` stays set for those 300 ms, so no other
// food can be lifted before this one is set down.
void PicnicPlace::go_back(int slot) {
  auto o = self_.lock();
  brewing::ShownItem& it = browser->shown[std::size_t(slot - 1)];
  if (!o || !it.item) return;
  o->transitions.set("food_move", tween(it.item, {{"x", it.start_x}, {"y", it.start_y}}, 300, "outSine", o->guard([this, slot] {
                       auto me = self_.lock();
                       if (!me) return;
                       me->transitions.erase("food_move");
                       sounds::play_sound("on_blanket");
                       browser->set_down(slot);
                     })));
}

void PicnicPlace::eat(int slot) {
  auto o = self_.lock();
  auto w = world_.lock();
  brewing::ShownItem& it = browser->shown[std::size_t(slot - 1)];
  if (!o || !w || !it.item) return;
  sounds::play_sound("suck_food");
  ls::post_action("picnic_open_mouth");
  if (auto pet = w->get_character()) pet->mute();
  if (it.shadow) it.shadow->is_visible = false;
  const auto [mx, my] = mouth();
  double cx = 0, cy = 0, tx = 0, ty = 0;
  // Aims 20 below the mouth point, then converts to the item's parent, whose space the tween's x
  // and y are in.
  o->local_to_content(mx, my + 20, cx, cy);
  it.item->parent()->content_to_local(cx, cy, tx, ty);
  o->transitions.set("food_move", tween(it.item, {{"x", tx}, {"y", ty}, {"xScale", 0.25}, {"yScale", 0.25}}, 250, "inSine", o->guard([this, slot] {
                       auto me = self_.lock();
                       if (!me) return;
                       me->transitions.erase("food_move");
                       brewing::ShownItem& s = browser->shown[std::size_t(slot - 1)];
                       if (s.item) s.item->is_visible = false;
                       // Works on a copy of the food's effects and adds 1 to `wc` for every meal.
                       // A value that is no array is replaced first, because push_back would throw
                       // on an object or a number.
                       Json effects = s.data.value("effects", Json::array());
                       if (!effects.is_array()) effects = Json::array();
                       effects.push_back(Json{{"name", "wc"}, {"value", 1}});
                       // Held weakly, so an eating animation still under way does not keep the
                       // picnic alive.
                       std::weak_ptr<PicnicPlace> wme = std::static_pointer_cast<PicnicPlace>(me->behaviour);
                       ls::post_action("picnic_eat", Json{{"effects", effects}, {"anim_callback", event_callbacks::add([wme](Json&) {
                                                 if (auto m = wme.lock()) m->idle();
                                               })}});
                       // One piece leaves the stock as the slot is used up. The store button is
                       // updated after that, since it depends on whether the table is now empty.
                       browser->use_up(slot, [](int id) { ls::inc_food_qty(id, -1, true); });
                       update_food_bag();
                       auto w2 = world_.lock();
                       if (auto pet = w2 ? w2->get_character() : nullptr) pet->check_get_sick("eat");
                     })));
}

void add_picnic_place_functions(World& world, MapObject& object) {
  auto p = std::make_shared<PicnicPlace>(world, object);
  object.behaviour = p;
  // The closures below are kept by the object and the browser, which own or belong to the picnic;
  // a strong pointer in them would form a cycle and nothing would be freed.
  std::weak_ptr<PicnicPlace> wp = p;
  p->browser->item_move = [wp](int slot, const engine::TouchEvent& e) {
    auto me = wp.lock();
    return me && me->item_move(slot, e);
  };
  // Opens unless told otherwise. True means that the picnic was there to ask: while the blanket
  // moves, open() drops the request and the callback does not run.
  object.calls["open"] = [wp](const Json& a, const std::function<void(const Json&)>& callback) {
    auto me = wp.lock();
    if (!me) return Json();
    me->open(a.value("open", true), [callback](bool on, const std::string& phase) {
      if (callback) callback(Json{{"open", on}, {"phase", phase}});
    });
    return Json(true);
  };
  object.calls["show_food"] = [wp](const Json& a, const std::function<void(const Json&)>& callback) {
    auto me = wp.lock();
    if (!me) return Json();
    me->show_food(a.value("show", true), [callback] {
      if (callback) callback(Json::object());
    });
    return Json(true);
  };
  // The basket and the blanket take the night's violet cast, the one the land's night looks
  // lay over their day pictures (the night tint at its alpha of 0.2).
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  // The handler set before is kept and runs after the tinting, so both take effect.
  auto before = object.on_set_darkness;
  object.on_set_darkness = [wo, before](bool night, bool instant) {
    if (auto o = std::static_pointer_cast<MapObject>(wo.lock()))
      for (const char* name : {"basket_closed", "basket_opened", "blanket"})
        if (auto it = o->items.find(name); it != o->items.end() && it->second)
          it->second->tint = night ? night_cast() : engine::display::Color{1, 1, 1, 1};
    if (before) before(night, instant);
  };
  // It has no night groups of its own, so the world would not switch it without this.
  add_darkness_functions(object);
  // Applied after the handler is in place, so a picnic built at night starts out tinted.
  object.set_darkness(world.is_night, true);
  p->show_food(false);
}

}  // namespace game::land
