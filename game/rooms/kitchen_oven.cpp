/*
 * Runs an oven that takes one dish, cooks it against a row of timer lamps and shows its state with
 * red and green lights. build() creates the furniture, adds the lamp row and lights, then installs
 * the hooks through which the base class reports new looks and door movement. add_food() fills or
 * empties the oven, cook() starts or stops the lamp row, and its completion turns the light green.
 * The flags is_full, is_cooking and door_free link these steps: they decide whether the door may
 * open, answers taps or lets out steam.
 */
#include "game/rooms/kitchen_oven.hpp"

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/small_props.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {

namespace {
const std::string kKitchen = std::string(kHomeImages) + "kitchen/";
}  // namespace

KitchenOven::KitchenOven(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Furniture(std::move(p), group, std::move(callbacks)) {
  def_name = "kitchen_oven";
  // The name goes into params as well as the field, replacing whatever the caller passed.
  params["def_name"] = def_name;
  food_scale = utils::number_field(params, "food_scale", 0.5);
}

int KitchenOven::timer_steps() const {
  auto it = items.find("oven_timer");
  // A missing row, or an item of another type under that name, counts as zero lamps.
  auto t = it == items.end() ? nullptr : std::dynamic_pointer_cast<OvenTimer>(it->second);
  return t ? t->steps : 0;
}
int KitchenOven::timer_progress() const {
  auto it = items.find("oven_timer");
  auto t = it == items.end() ? nullptr : std::dynamic_pointer_cast<OvenTimer>(it->second);
  return t ? t->curr_step : 0;
}

std::shared_ptr<OvenTimer> KitchenOven::lamp_row() const {
  auto it = items.find("oven_timer");
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<OvenTimer>(it->second);
}

// Needs an oven already owned by a shared pointer, and runs once, before the other methods, which
// rely on the layers and items made here.
void KitchenOven::build() {
  create();
  auto row = new_oven_timer(Json{{"id", 1}, {"x", 2.5}, {"y", -68.25}}, layers["middle"].get());
  row->name = "oven_timer";
  items["oven_timer"] = row;
  // The status lamps.
  auto lights = add_layer("lights");
  lights->name = "lights";
  lights->x = 37;
  lights->y = -68;
  const std::string base = kKitchen + "accessories/kitch_oven_1_light_";
  // The on and off pictures of a colour share one x, so set_lights() must show exactly one of each
  // pair.
  for (const auto& [key, lx] : std::vector<std::pair<std::string, double>>{{"red_off", -5}, {"red_on", -5}, {"green_off", 5}, {"green_on", 5}}) {
    auto made = lib_object::add_image(Json{{"image", base + key + ".png"}, {"width", 15}, {"height", 15}, {"x", lx}}, lights.get());
    if (!made.object) continue;
    made.object->name = key;
    items[key] = made.object;
  }
  on_set = [this] { oven_on_set(); };
  // Answers false while cooking, which keeps the door shut until the dish is done.
  on_before_open = [this](bool) { return !is_cooking; };
  on_open = [this](bool opened, const NodePtr&) { oven_on_open(opened); };
  // The hook was installed after create(), so the first look is dressed by hand.
  oven_on_set();
  set_lights(false, false);
}

// Restores the stacking after a change of look: lamp row on top of the middle layer, shadow at the
// bottom of the back layer, food above it, lights over everything.
void KitchenOven::oven_on_set() {
  if (auto it = items.find("oven_timer"); it != items.end()) layers["middle"]->to_front(it->second.get());
  for (const auto& [key, layer] : std::vector<std::pair<std::string, std::string>>{{"timer_glass", "front"}, {"shadow_perspective", "back"}}) {
    if (!row().contains(key) || !row()[key].is_object()) continue;
    // The old picture goes first, or it would stay on screen with no entry in items.
    destroy_item(key);
    auto made = lib_object::add_image(row()[key], layers[layer].get());
    if (!made.object) continue;
    made.object->name = key;
    if (layer == "back") layers[layer]->to_back(made.object.get());
    items[key] = made.object;
  }
  if (auto it = items.find("food"); it != items.end()) layers["back"]->to_front(it->second.get());
  if (layers.count("lights")) to_front(layers["lights"].get());
}

void KitchenOven::set_lights(bool red, bool green) {
  auto show = [&](const char* key, bool on) {
    if (auto it = items.find(key); it != items.end()) it->second->is_visible = on;
  };
  show("red_on", red);
  show("red_off", !red);
  show("green_on", green);
  show("green_off", !green);
}

void KitchenOven::add_food(std::optional<int> food_id, bool cooked) {
  // Whatever was inside is removed before the new id is checked, so an unknown id or a failed
  // image leaves the oven empty with is_full false.
  destroy_item("food");
  is_full = false;
  auto row = lamp_row();
  if (!food_id) {
    door_free = true;
    if (row) row->set_progress(0);
    set_lights(false, false);
    return;
  }
  const items_def_food::FoodDef* d = items_def_food::get(*food_id);
  if (!d) {
    log("ERROR - oven: food " + std::to_string(*food_id) + " has no definition: the oven stays empty");
    return;
  }
  // With anchor_y 1 the y of -24 is the dish's bottom edge. A default 48-unit picture at scale 0.5
  // shows 24 units high.
  auto made = lib_object::add_image(Json{{"image", utils::text_field(d->raw, "image")},
                                         {"width", utils::number_field(d->raw, "width", 48)},
                                         {"height", utils::number_field(d->raw, "height", 48)},
                                         {"anchor_y", 1},
                                         {"x", 0},
                                         {"y", -24}},
                                    layers["back"].get());
  if (!made.object) return;
  made.object->name = "food";
  made.object->x_scale = made.object->y_scale = food_scale;
  made.object->props["item_id"] = *food_id;
  // The listener is attached just when move_food is already set, so the handler must be given
  // before the food; it is looked up again at each touch.
  if (move_food) {
    std::weak_ptr<Node> w = weak_from_this();
    made.object->add_touch_listener([w](const engine::TouchEvent& e) {
      auto o = std::static_pointer_cast<KitchenOven>(w.lock());
      return o && !o->destroyed() && o->move_food && o->move_food(e);
    });
  }
  items["food"] = made.object;
  is_full = true;
  // A raw dish leaves lamps and lights as they were; cook() changes them.
  if (cooked) {
    if (row) row->set_progress(row->steps);
    set_lights(false, true);
  }
}

void KitchenOven::cook(bool on, std::function<void()> callback) {
  auto row = lamp_row();
  if (row)
    row->start(on, guard([this, callback] {
      is_cooking = false;
      set_lights(false, true);
      rt().bus().post("daily_challenge", Json{{"task", "food_cooked"}});
      if (callback) callback();
    }));
  if (on) {
    set_lights(true, false);
    rooms::play("owen_timer");
  } else {
    set_lights(false, false);
  }
  // Without a lamp row nothing would ever report the end, so the oven does not count as cooking
  // and the door is not blocked.
  is_cooking = on && row;
}

void KitchenOven::oven_on_open(bool opened) {
  // An empty oven's door neither steams nor gets held.
  if (!is_full) return;
  door_free = false;
  if (opened) {
    // The stored mark limits the steam to the first opening on a dish; anything but the number 1
    // counts as not yet shown.
    const Json* smoked = lib_stats::get_game_data("oven_food_smoked");
    if (!(smoked && smoked->is_number() && smoked->get<double>() == 1)) {
      lib_stats::set_game_data("oven_food_smoked", 1);
      smoke(true);
    }
  } else {
    smoke(false);
    door_free = true;
  }
}

void KitchenOven::smoke(bool on) {
  auto& kit = engine::particles::Kit::global(rt());
  const std::string emitter = preset_emitter("smoke");
  // The emitter is set up on first use and reused later. Steam starts 12 above the dish's bottom
  // edge, at -24 - 12 = -36, or at -30 with no dish.
  if (!kit.has_emitter(emitter)) {
    init_smoke_particles(Json::object(), layers["middle"]);
    if (kit.has_emitter(emitter)) {
      kit.set_group(emitter, layers["middle"]);
      auto food = items.count("food") ? items["food"] : nullptr;
      kit.set_position(emitter, 0, food ? food->y - 12 : -30);
    }
  }
  if (on) {
    rooms::play("owen_steam");
    kit.start(emitter);
  } else if (kit.has_emitter(emitter)) {
    kit.stop(emitter);
  }
  is_smoking = on;
}

bool KitchenOven::touch_part(const engine::TouchEvent& e, const NodePtr& part) {
  // With a dish inside the door is held: it answers no taps, and a touch on it goes on to what
  // lies below (the dish, dragged out of the open oven).
  if (!door_free && part && part->name == "door") return false;
  return Furniture::touch_part(e, part);
}

void KitchenOven::destroy() {
  if (destroyed()) return;
  // The particles go before the base class tears down the layer they were placed in.
  init_smoke_particles(Json{{"destroy", true}});
  Furniture::destroy();
}

KitchenOvenPtr new_kitchen_oven(Json params, engine::display::Group* group, PropCallbacks callbacks) {
  auto o = std::make_shared<KitchenOven>(std::move(params), group, std::move(callbacks));
  // Kept out of the constructor, where weak_from_this() would still be empty.
  o->build();
  return o;
}

FurniturePtr new_kitchen_sink(Json params, engine::display::Group* group, PropCallbacks callbacks) {
  params["def_name"] = "kitchen_sink";
  return new_furniture(std::move(params), group, std::move(callbacks));
}

}  // namespace game::home_lib_inventory
