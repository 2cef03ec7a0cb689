/*
 * Runs a table of owned ingredients or potions: it rises and sinks, and decides where a dragged
 * item ends up. The table starts sunk; each showing reloads the browser's list from the stock
 * before the rise. item_move follows one drag and finishes it through eat, throw_in or go_back.
 * These set flying_ while the item travels, which blocks a new drag, and stock is taken only when
 * the item arrives. The pet, the cauldron and the potion tree are looked up in the world when
 * needed, as the table holds world and object weakly.
 */
#include "game/land/brewing/potion_table.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/land/brewing/brewing_data.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land::brewing {

namespace {

using engine::tween::Params;
namespace ls = lib_stats;


// An object from health_priority means sick; null or any other value means well.
bool sick() {
  const Json h = ls::health_priority();
  return h.is_object();
}

}  // namespace

// Gives null for a null object, for one without a behaviour and for one whose behaviour is of
// another type.
std::shared_ptr<PotionTable> potion_table_of(const MapObject* object) {
  return object ? std::dynamic_pointer_cast<PotionTable>(object->behaviour) : nullptr;
}

PotionTable::PotionTable(World& world, MapObject& object, std::string kind)
    : food_kind(std::move(kind)),
      self_(std::static_pointer_cast<MapObject>(object.shared_from_this())),
      world_(std::static_pointer_cast<World>(world.shared_from_this())) {
  auto main = object.layers.count("main") ? object.layers["main"] : object.add_layer("main");
  main->name = "main";
  // The table's first part gives the top's height and the arrows' distance from the middle.
  double w = 90, h = 40, y = 0;
  if (auto it = tables().templates.find(object.map_id); it != tables().templates.end() && !it->second.empty()) {
    const Json& first = it->second.front();
    w = first.value("width", w);
    h = first.value("height", h);
    y = first.value("y", y);
  }
  auto items = object.add_group("food_items", "main");
  items->name = "food_items";
  FoodBrowserOptions o;
  o.group = items;
  // With the default size the top lies at -40 + 5 + 0 = -35, and the arrows stand 42.75 to either
  // side.
  o.table_top_y = -h + 5 + y;
  o.arrow_x_offset = 0.475 * w;
  const bool ingredients = food_kind == "ingredients";
  o.items_scale = ingredients ? 1.25 : 1;
  o.items_offset = ingredients ? 50 : 60;
  o.is_ingredient = ingredients;
  if (ingredients) {
    o.image_def_field = "image";
    o.food_items_def = [](int id) -> Json {
      const Ingredient* i = ingredient(id);
      if (!i) return Json();
      // The definition has no "is_potion", so the browser takes every ingredient as a non-potion,
      // which decides how the pet reacts to it.
      return Json{{"image", i->image}, {"name", i->name}, {"id", id}};
    };
    o.load_food_items = [] {
      std::vector<FoodEntry> v;
      for (const Ingredient& i : potion_ingredients())
        if (const double q = ls::get_ingredient_qty(i.id); q > 0) v.push_back({i.id, q});
      return v;
    };
  } else {
    o.food_items_def = FoodBrowserOptions::food_definition;
    o.load_food_items = [] {
      std::vector<FoodEntry> v;
      // A disabled potion stays off the table even while the stock holds some.
      for (const auto& d : items_def_food::all())
        if (d.is_potion && !d.disabled)
          if (const double q = ls::get_food_qty(d.id); q > 0) v.push_back({d.id, q});
      return v;
    };
  }
  browser = std::make_unique<FoodBrowser>(object, o);
}

void PotionTable::update_food_bag() {
  if (food_kind != "potions") return;
  auto o = self_.lock();
  if (!o) return;
  // The store button shows only on a raised, empty potion table, so this has to run after each
  // change of the list or of `shown`.
  const bool on = shown && browser->food_table.empty();
  home_lib_interface::show_store_button(Json{{"which", "meds_out"}, {"mode", on}}, o->groups["food_items"]);
}

void PotionTable::show(bool on, std::function<void()> callback, bool instant) {
  auto o = self_.lock();
  if (!o) return;
  auto w = world_.lock();
  if (food_kind == "ingredients" && w) {
    if (auto c = cauldron_of(w->object("cauldron").get())) {
      // Set before the calls below, so that they find the cauldron already in its new state.
      c->is_shown = on;
      if (on)
        c->check_ingredients(nullptr, 0);
      else
        c->recipe_hint();
    }
  }
  // Rise and fall share this key; a fall still running would otherwise pull the layer against the
  // new rise.
  o->cancel_transition("table");
  auto main = o->layers["main"];
  if (instant) {
    if (on) browser->init_food_items();
    main->y = on ? 0 : 130;
    if (callback) callback();
  } else {
    if (on) browser->init_food_items();
    // Read before the layer starts moving. A fully sunk table, at 130, makes its items hop; one
    // called back up at 20 rises without it.
    const bool hop = on && main->y > 65;
    // Rise: -8, 3, 0 (the items hop after the first step when the table was more than half
    // sunk); fall: 0, -10, 130.
    const std::vector<std::pair<double, double>> steps =
        on ? std::vector<std::pair<double, double>>{{-8, 150}, {3, 50}, {0, 25}}
           : std::vector<std::pair<double, double>>{{0, 100}, {-10, 100}, {130, 100}};
    run_steps(main, steps, 0, hop, std::move(callback));
  }
  shown = on;
  if (auto o = self_.lock()) o->props["shown"] = on;
  update_food_bag();
}

// Plays one step and starts the next from its completion; the callback runs when i has passed the
// last step. If the layer is gone by then, the chain stops without calling back.
void PotionTable::run_steps(const engine::display::NodePtr& layer, std::vector<std::pair<double, double>> steps, std::size_t i,
                            bool hop, std::function<void()> callback) {
  auto o = self_.lock();
  if (!o) return;
  if (i >= steps.size()) {
    if (callback) callback();
    return;
  }
  Params p(steps[i].second);
  std::weak_ptr<engine::display::Node> wl = layer;
  p.on_complete = o->guard([this, wl, steps, i, hop, callback] {
    if (i == 0 && hop) browser->food_jump();
    if (auto l = wl.lock()) run_steps(l, steps, i + 1, hop, callback);
  });
  o->transitions.set("table", lib_object::tweens().to(layer, {{"y", steps[i].first}}, p));
}

bool PotionTable::pet_at_table() const {
  auto w = world_.lock();
  return w && w->pet_at_table();
}

// The seated pet's mouth, in content units: 10 right of the table's place, 100 above the pet's.
std::pair<double, double> PotionTable::mouth_point() const {
  // x comes from the table and y from the pet: with the table at (300, 400) and the pet at (280,
  // 420) the mouth is at (310, 320). A missing object or pet counts as 0.
  auto o = self_.lock();
  auto w = world_.lock();
  auto pet = w ? w->get_character() : nullptr;
  double tx = 0, ty = 0, px = 0, py = 0;
  if (o) o->local_to_content(0, 0, tx, ty);
  if (pet) pet->local_to_content(0, 0, px, py);
  return {tx + 10, py - 100};
}

bool PotionTable::item_move(int slot, const engine::TouchEvent& e) {
  auto o = self_.lock();
  if (!o || slot < 1 || slot > 3) return false;
  ShownItem& it = browser->shown[std::size_t(slot - 1)];
  if (!it.item) return false;
  // The lift tween and follow both set y, so the tween must stop before a move is handled. The
  // offset from pick_up already includes the same 40 units, so the item lands at its lifted height
  // either way.
  o->cancel_transition("lift");
  auto w = world_.lock();
  auto pet = w ? w->get_character() : nullptr;
  auto near_mouth = [&] {
    double cx = 0, cy = 0;
    it.item->local_to_content(0, 0, cx, cy);
    const auto [mx, my] = mouth_point();
    return std::hypot(cx - mx, cy - my) <= 50;
  };
  if (e.phase == engine::TouchPhase::began) {
    // The touch is taken but nothing is picked up; its later phases end at the focus check below.
    if (flying_) return true;
    browser->pick_up(it, e, 40);
    if (it.shadow) it.shadow->is_visible = false;
    o->transitions.set("lift", lib_object::tweens().to(it.item, {{"y", it.item->y - 40}}, Params(50)));
    if (pet_at_table()) {
      pet->set_eyes_target(it.item);
      mouth_opened_ = false;
      // Settled once for the whole drag, so the pet doesn't change its mind on the way. Potions
      // are never refused here; other items are refused when the pet is sick, or by a draw of 1 to
      // 24 out of 100 when food has no priority.
      if (it.is_potion) dont_want_it_ = false;
      else dont_want_it_ = sick() || (!ls::food_priority().value_or(false) && rt().random()(1, 100) < 25);
    }
    return true;
  }
  if (!it.focus) return true;
  if (e.phase == engine::TouchPhase::moved) {
    browser->follow(it, e);
    if (pet_at_table()) {
      const bool near = near_mouth();
      // mouth_opened_ remembers the side of the 50-unit circle the item was on, so the pet gets
      // one event per crossing and not one per move.
      if (near && !mouth_opened_) {
        mouth_opened_ = true;
        ls::dispatchEvent(Json{{"action", dont_want_it_ ? "eat_no" : "open_mouth"}, {"event_id", ls::kMainCharacter}}, it.is_potion);
      } else if (!near && mouth_opened_) {
        mouth_opened_ = false;
        ls::dispatchEvent(Json{{"action", "idle"}, {"event_id", ls::kMainCharacter}});
      }
    }
    return true;
  }
  // Let go.
  browser->let_go(it, e);
  if (pet) pet->reset_eyes();
  // Any phase other than began and moved gets here, so a cancelled touch is treated as a drop.
  it.is_moved = food_kind == "ingredients" || browser->moved_far(e);
  const bool at_table = pet_at_table();
  const bool at_mouth = at_table && near_mouth();
  // Two ways feed a pet at the table: dropping the item near the mouth, or tapping a potion
  // without moving it more than 5 units.
  if (at_table && (at_mouth || (it.is_potion && !it.is_moved))) {
    // With check_only this asks whether eating is allowed; the eating itself is posted later, when
    // the item reaches the mouth. A refused item goes back without an idle action.
    const auto gate = ls::dispatchEvent(Json{{"action", "eat"}, {"event_id", ls::kMainCharacter}, {"check_only", true}}, it.is_potion);
    if (!gate.allowed || dont_want_it_)
      go_back(slot, false);
    else
      eat(slot);
    return true;
  }
  if (food_kind == "ingredients" && w) {
    auto cobj = w->object("cauldron");
    auto c = cauldron_of(cobj.get());
    // The cauldron takes nothing while it cooks, holds a finished potion or is about to explode;
    // the ingredient then returns to the table.
    if (c && !c->is_cooking && !c->is_cooked && !c->gonna_blow) {
      double ix = 0, iy = 0, mx = 0, my = 0;
      it.item->local_to_content(0, 0, ix, iy);
      cobj->local_to_content(0, -100, mx, my);
      if (std::hypot(ix - mx, iy - my) <= 50) {
        throw_in(slot);
        return true;
      }
    }
  }
  go_back(slot, at_table);
  return true;
}

void PotionTable::go_back(int slot, bool idle) {
  auto o = self_.lock();
  ShownItem& it = browser->shown[std::size_t(slot - 1)];
  if (!o || !it.item) return;
  if (idle) ls::post_action("idle");
  // Held until the landing, because a new drag during the flight would move the item against this
  // tween.
  flying_ = true;
  Params p(300, "outSine");
  p.on_complete = o->guard([this, slot] {
    flying_ = false;
    sounds::play_sound("on_table");
    browser->set_down(slot);
  });
  o->transitions.set("item_back", lib_object::tweens().to(it.item, {{"x", it.start_x}, {"y", it.start_y}}, p));
}

void PotionTable::eat(int slot) {
  auto o = self_.lock();
  ShownItem& it = browser->shown[std::size_t(slot - 1)];
  auto w = world_.lock();
  if (!o || !it.item || !w) return;
  sounds::play_sound("suck_food");
  ls::post_action("open_mouth");
  if (auto pet = w->get_character()) pet->mute();
  flying_ = true;
  double tx = 0, ty = 0;
  const auto [cx, cy] = mouth_point();
  // The tween works in the coordinates of the item's parent, so the mouth's content position,
  // lowered by 20, is converted first.
  it.item->parent()->content_to_local(cx, cy + 20, tx, ty);
  Params p(250, "inSine");
  p.on_complete = o->guard([this, slot] {
    flying_ = false;
    ShownItem& s = browser->shown[std::size_t(slot - 1)];
    if (s.item) s.item->is_visible = false;
    Json effects = s.data.value("effects", Json::array());
    if (!effects.is_array()) effects = Json::array();
    std::string action;
    if (!s.is_potion) {
      action = "eat";
      // Whatever isn't a potion has this one fixed effect, whatever its definition lists.
      effects = Json::array({Json{{"name", "wc"}, {"value", 1}}});
    } else {
      action = s.data.value("type", "") == "potion_big" ? "eat_potion_good" : "eat_potion_bad";
      sounds::play_sound("eat_potion");
      auto w2 = world_.lock();
      auto pet = w2 ? w2->get_character() : nullptr;
      // A potion marked both clean and dirty only cleans.
      if (pet && s.data.value("clean", false)) pet->set_clean();
      else if (pet && s.data.value("dirty", false)) pet->set_dirty();
      const std::string n = s.data.value("name", "");
      utils::logEvent("use_potion", Json{{"potion_name", n}});
      utils::logEvent("use_potion_tolvyland", Json{{"potion_name", n}});
    }
    // A disease potion passes its effects on with get_sick, and the eating action goes without
    // them, so they aren't posted twice.
    if (s.is_potion && s.data.value("is_disease", false)) {
      ls::post_action(action);
      ls::post_action("get_sick", Json{{"effects", effects}, {"log_event", true}});
    } else {
      ls::post_action(action, Json{{"effects", effects}});
    }
    if (!s.is_ingredient) rt().bus().post("daily_challenge", Json{{"task", s.data.value("name", "") + "_eat"}});
    const bool ingredients = food_kind == "ingredients";
    // This stays after all reads of `s`: use_up redraws the slot, and `s` may then describe
    // another item or none.
    browser->use_up(slot, [ingredients](int id) {
      if (ingredients)
        ls::inc_ingredient_qty(id, -1, true);
      else
        ls::inc_food_qty(id, -1, true);
    });
    update_food_bag();
  });
  o->transitions.set("item_eat", lib_object::tweens().to(it.item, {{"x", tx}, {"y", ty}, {"xScale", 0.25}, {"yScale", 0.25}}, p));
}

void PotionTable::throw_in(int slot) {
  auto o = self_.lock();
  ShownItem& it = browser->shown[std::size_t(slot - 1)];
  auto w = world_.lock();
  if (!o || !it.item || !w) return;
  auto tree = w->object("potion_tree");
  // The tree stays disabled while the ingredient flies and is enabled again after the landing.
  if (tree) tree->enabled = false;
  rt().bus().post("daily_challenge", Json{{"task", "ingredient_used"}});
  sounds::play_sound("ingrediant_pot_whoosh");
  auto cobj = w->object("cauldron");
  double cx = 0, cy = 0, tx = 0, ty = 0;
  cobj->local_to_content(0, -100, cx, cy);
  it.item->parent()->content_to_local(cx, cy, tx, ty);
  flying_ = true;
  auto& tw = lib_object::tweens();
  // x runs evenly for 300 ms while y rises and falls in two halves of 150 ms, which together make
  // an arc.
  o->transitions.set("throw_x", tw.to(it.item, {{"x", tx}, {"xScale", 0.5}, {"yScale", 0.5}}, Params(300)));
  // The peak is at least 15 above the target and 25 above the start: with ty at -80 and the item
  // at -60 the choice is between -95 and -85, and -95 wins.
  const double top = std::min(ty - 15, it.item->y - 25);
  std::weak_ptr<engine::display::Node> wi = it.item;
  // Kept by value, since use_up refills the slot before the id is written to the cauldron's
  // contents.
  const int id = it.item_id;
  Params up(150, "outSine");
  up.on_complete = o->guard([this, wi, ty, slot, id] {
    auto me = self_.lock();
    auto i = wi.lock();
    if (!me || !i) return;
    Params down(150, "inSine");
    down.on_complete = me->guard([this, slot, id] {
      flying_ = false;
      sounds::play_sound("ingrediant_pot_0" + std::to_string(rt().random()(1, 5)));
      auto w2 = world_.lock();
      auto c = w2 ? cauldron_of(w2->object("cauldron").get()) : nullptr;
      if (c) {
        // Out of the stock and into the cauldron as one change: a crash never loses the
        // ingredient nor keeps it in both. A write that fails leaves it in the stock.
        ls::Change change;
        browser->use_up(slot, [](int ing) { ls::inc_ingredient_qty(ing, -1, true); });
        // The new contents are built in a copy. The cauldron's own list changes only through
        // add_ingredient, after the commit has succeeded.
        Json contents(c->whats_cooking);
        contents.push_back(id);
        ls::set_game_data("cauldron", contents, true);
        // use_up has already lowered the browser's list, so a failed commit reloads it from the
        // stock to show the ingredient again.
        if (change.commit()) c->add_ingredient(id);
        else browser->init_food_items();
      }
      update_food_bag();
      if (!w2) return;
      if (auto t = w2->object("potion_tree")) t->enabled = true;
    });
    me->transitions.set("throw_y", lib_object::tweens().to(i, {{"y", ty + 10}}, down));
  });
  o->transitions.set("throw_y", tw.to(it.item, {{"y", top}}, up));
}

void add_potion_table_functions(World& world, MapObject& object) {
  // "cooking" is a second name for an ingredients table; any other kind gives a potions table.
  const std::string kind = object.map_data.kind == "ingredients" || object.map_data.kind == "cooking" ? "ingredients" : "potions";
  auto t = std::make_shared<PotionTable>(world, object, kind);
  object.behaviour = t;
  // The table owns the browser and the browser owns this handler, so a strong pointer would keep
  // the table alive for good.
  std::weak_ptr<PotionTable> wt = t;
  t->browser->item_move = [wt](int slot, const engine::TouchEvent& e) {
    auto me = wt.lock();
    return me && me->item_move(slot, e);
  };
  // Puts the table in its sunk place at once, without loading a list, and records `shown` as
  // false.
  t->show(false, {}, true);
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  object.calls["show"] = [wt, wo](const Json& args, const std::function<void(const Json&)>& callback) {
    auto me = wt.lock();
    auto o = wo.lock();
    if (!me || !o) return Json();
    // Arguments that aren't an object, or lack "show", sink the table. The call returns true as
    // soon as the motion has begun, while the callback hears of its end; a table already gone
    // gives null.
    const bool on = args.is_object() && args.value("show", false);
    me->show(
        on,
        [callback, on] {
          if (callback) callback(Json{{"show", on}});
        },
        args.is_object() && args.value("at_once", false));
    return Json(true);
  };
}

}  // namespace game::land::brewing
