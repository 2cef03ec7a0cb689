/*
 * Builds the kitchen's fridge, upper drawer, wall clock, hanging tools and spice shelf. The fridge
 * and drawer extend the common furniture: build() creates the look, installs an on_set hook and
 * runs it once by hand, so extra pictures are dressed again when the look changes. The other three
 * assemble their own images and animate them with timers and tweens held in named slots, where
 * cancelling a slot stops its motion. Pictures are found by key in items, and most code tolerates
 * a missing key. Fridge bags are also kept in the game data, so their places survive a rebuild.
 */
#include "game/rooms/kitchen_props.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {

using engine::display::Node;

namespace {
const std::string kKitchen = std::string(kHomeImages) + "kitchen/";

// Adds a picture and registers it under key. On failure it returns null and leaves items
// untouched. An older picture under the same key is not removed from its group, so callers clear
// or check the key first.
NodePtr put_image(lib_object::LibObject& owner, const std::string& key, const Json& look, engine::display::Group* into) {
  auto made = lib_object::add_image(look, into);
  if (!made.object) return nullptr;
  made.object->name = key;
  owner.items[key] = made.object;
  return made.object;
}

// Size and place of one bag in the fridge's middle layer; y is the bottom edge, as the bags are
// anchored there.
struct BagPlace {
  double w, h, x, y;
};
// Three shelves of three, left to right. Index i belongs to picture and item bag_(i + 1), so the
// order must match the image numbers and the saved pattern.
constexpr std::array<BagPlace, 9> kBags = {{{36, 41, -22, -86}, {32, 35, 3, -85}, {33, 40, 28, -85},
                                             {33, 31, -24, -48}, {34, 36, 2, -47}, {38, 40, 30, -46},
                                             {33, 29, -25, -13}, {32, 30, 2, -13}, {32, 33, 28, -12}}};
}  // namespace

int safe_variant(const Json& value, const std::string& what) {
  if (value.is_null()) return 1;
  if (value.is_number_integer() && value.get<long long>() >= 1 && value.get<long long>() < 1000000) return value.get<int>();
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (v >= 1 && v < 1000000 && std::floor(v) == v) return static_cast<int>(v);
  }
  log("ERROR - " + what + ": variant " + value.dump() + " is not a whole number from 1: showing variant 1");
  return 1;
}

// ---- fridge ----

KitchenFridge::KitchenFridge(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Furniture(std::move(p), group, std::move(callbacks)) {
  def_name = "kitchen_fridge";
  params["def_name"] = def_name;
}

void KitchenFridge::build() {
  create();
  // Installed after create(), hence the direct call to fridge_on_set() at the end. The note must
  // be added before that call, which lifts it to the top of the front layer.
  on_set = [this] { fridge_on_set(); };
  on_open = [this](bool opened, const NodePtr& part) { fridge_on_open(opened, part); };
  put_image(*this, "note", Json{{"image", kKitchen + "fridge/fridge_sticker.png"}, {"width", 35}, {"height", 30}, {"x", 5}, {"y", -98}},
            layers["front"].get());
  fridge_on_set();
}

void KitchenFridge::fridge_on_set() {
  // Removed even when the new look has no shadow, so none is left over from the old one.
  destroy_item("shadow_perspective");
  if (row().contains("shadow_perspective") && row()["shadow_perspective"].is_object()) {
    if (auto s = put_image(*this, "shadow_perspective", row()["shadow_perspective"], layers["back"].get())) layers["back"]->to_back(s.get());
  }
  // Look 10 is drawn slightly lower than the rest, 0.96 against 0.98.
  y_scale = id == 10 ? 0.96 : 0.98;
  // Keeps the note above the front pictures of the new look.
  if (auto it = items.find("note"); it != items.end()) layers["front"]->to_front(it->second.get());
}

void KitchenFridge::fridge_on_open(bool, const NodePtr& part) {
  // The note reacts to this drawer alone: hidden while it is open, shown again once it closes.
  if (!part || part->name != "drawer_bottom") return;
  auto p = std::dynamic_pointer_cast<Part>(part);
  if (auto it = items.find("note"); it != items.end()) {
    layers["front"]->to_front(it->second.get());
    it->second->is_visible = !(p && p->opened);
  }
}

void KitchenFridge::set_freezer_box(bool on) {
  auto it = items.find("freezer_box");
  // The box is made on the first request to show it; later calls just switch its visibility, and
  // hiding a box that was never made does nothing.
  if (on && it == items.end()) {
    put_image(*this, "freezer_box",
              Json{{"image", kKitchen + "boxes/cooking_box_freezer.png"}, {"width", 52}, {"height", 35}, {"y", -150}, {"anchor_y", 1}},
              layers["middle"].get());
    // Looked up again because the old iterator still means "not found". The image may also have
    // failed, so the check below stays necessary.
    it = items.find("freezer_box");
  }
  if (it != items.end()) it->second->is_visible = on;
}

// Shows one bag per three units of food, rounded up, at random places. Places already filled are
// kept, so a change in the count adds or removes just the difference. Without a count, the stored
// food is counted.
void KitchenFridge::set_food_bag(std::optional<double> count) {
  const double units = count ? *count : lib_stats::count_food("food");
  std::array<int, 9> bags{};
  const Json* saved = lib_stats::get_game_data("fridge_bags");
  bool valid = saved && saved->is_array() && saved->size() == 9;
  if (valid)
    for (std::size_t i = 0; i < 9; ++i) {
      const Json& v = (*saved)[i];
      // One bad entry discards the whole saved pattern; fully valid data is needed to keep the old
      // places.
      if (!v.is_number() || (v.get<double>() != 0 && v.get<double>() != 1)) valid = false;
      else bags[i] = v.get<double>() == 1 ? 1 : 0;
    }
  if (!valid) {
    // A missing or null pattern is the normal first run and is not logged.
    if (saved && !saved->is_null()) log("ERROR - fridge_bags is not nine zeros and ones: starting from none");
    bags.fill(0);
  }
  // Example: 7 units give 7 / 3 = 2.33, so 3 bags. Negative counts give 0, and anything above 24
  // gives 9.
  const int wanted = static_cast<int>(std::clamp(std::ceil(std::max(0.0, units) / 3), 0.0, 9.0));
  std::vector<int> filled, empty;
  // Splits the nine indices in two lists, so a random pick always lands on a place that can
  // change.
  for (int i = 0; i < 9; ++i) (bags[i] ? filled : empty).push_back(i);
  int diff = wanted - static_cast<int>(filled.size());
  auto& random = rt().random();
  while (diff > 0 && !empty.empty()) {
    // The generator counts from 1, hence the -1 for a list index. The chosen place then leaves the
    // list and cannot be drawn twice.
    const auto k = static_cast<std::size_t>(random(static_cast<long long>(empty.size())) - 1);
    bags[empty[k]] = 1;
    empty.erase(empty.begin() + static_cast<long>(k));
    --diff;
  }
  // Runs when there are too many bags; at most one of the two loops does any work, since diff
  // moves towards 0 and stops there.
  while (diff < 0 && !filled.empty()) {
    const auto k = static_cast<std::size_t>(random(static_cast<long long>(filled.size())) - 1);
    bags[filled[k]] = 0;
    filled.erase(filled.begin() + static_cast<long>(k));
    ++diff;
  }
  lib_stats::set_game_data("fridge_bags", Json(bags));
  for (int i = 0; i < 9; ++i) {
    const std::string key = "bag_" + std::to_string(i + 1);
    const auto& place = kBags[static_cast<std::size_t>(i)];
    auto it = items.find(key);
    // A bag that is already shown keeps its picture; just newly filled places get one.
    if (bags[i]) {
      if (it == items.end())
        put_image(*this, key,
                  Json{{"image", kKitchen + "food_bags/fridge_bag_" + std::to_string(i + 1) + ".png"},
                       {"width", place.w}, {"height", place.h}, {"x", place.x}, {"y", place.y}, {"anchor_y", 1}},
                  layers["middle"].get());
    } else if (it != items.end()) {
      // A white puff where the bag stood.
      auto& kit = engine::particles::Kit::global(rt());
      const std::string emitter = preset_emitter("dust");
      init_dust_particles(Json::object(), layers["middle"]);
      kit.set_group(emitter, layers["middle"]);
      // y is the bag's bottom edge, so half the height is taken off to reach its middle: for the
      // first bag -86 - 20.5 = -106.5.
      kit.set_position(emitter, place.x, place.y - place.h / 2);
      kit.set("P_DUST", "tint", Json::array({1, 1, 1}));
      kit.start(emitter, true);
      destroy_item(key);
    }
  }
}

void KitchenFridge::destroy() {
  // A second call does nothing. The dust goes first, while the layer it was placed in still
  // exists.
  if (destroyed()) return;
  init_dust_particles(Json{{"destroy", true}});
  Furniture::destroy();
}

KitchenFridgePtr new_kitchen_fridge(Json params, engine::display::Group* group, PropCallbacks callbacks) {
  auto f = std::make_shared<KitchenFridge>(std::move(params), group, std::move(callbacks));
  f->build();
  return f;
}

// ---- upper drawer ----

KitchenUpperDrawer::KitchenUpperDrawer(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Furniture(std::move(p), group, std::move(callbacks)) {
  def_name = "kitchen_upper_drawer";
  params["def_name"] = def_name;
  // An empty food_id means a drawer without a food box: set_food_box(true) then returns without
  // showing anything.
  food_id = utils::text_field(params, "food_id");
  variation = utils::text_field(params, "variation");
  shadow_offset = utils::number_field(params, "shadow_offset", 0);
}

void KitchenUpperDrawer::build() {
  create();
  on_set = [this] { drawer_on_set(); };
  drawer_on_set();
}

void KitchenUpperDrawer::drawer_on_set() {
  // Narrows the shadow from one side. For a centred picture 60 wide and an offset of 10, the width
  // becomes 50 and x moves by 5, so the right edge stays while the left moves in by 10; a negative
  // offset mirrors this. The change is relative to the current width, so it counts on a fresh
  // shadow at each call.
  if (auto it = items.find("shadow"); it != items.end() && shadow_offset != 0) {
    it->second->set_width(it->second->width() - std::abs(shadow_offset));
    it->second->x += shadow_offset / 2;
  }
  if (auto it = items.find("food_box"); it != items.end()) {
    // The box may be in a group outside the drawer, so it is stopped and removed here; the next
    // set_food_box(true) makes a new one.
    lib_object::cancel_owned(*it->second);
    it->second->remove_self();
    items.erase(it);
  }
}

// Shows the food box at a given place, or hides it. The picture is created once and then reused,
// and the place where it was last shown is remembered as its home.
void KitchenUpperDrawer::set_food_box(bool on, std::optional<double> bx, std::optional<double> by, engine::display::Group* parent) {
  auto it = items.find("food_box");
  if (!on) {
    if (it == items.end()) return;
    // A glide still running would move the hidden box away from the home position restored below.
    lib_object::cancel_tween_slot(*it->second, "park");
    it->second->is_visible = false;
    it->second->x = it->second->props.value("orig_x", 0.0);
    it->second->y = it->second->props.value("orig_y", -10.0);
    return;
  }
  if (food_id.empty()) return;
  if (it == items.end()) {
    // The two branches yield a temporary copy, which the reference keeps alive to the end of this
    // block.
    const Json& row = cooking_boxes_def().contains(food_id) ? cooking_boxes_def()[food_id] : Json();
    if (!row.is_object()) {
      log("ERROR - no cooking box " + food_id);
      return;
    }
    auto box = put_image(*this, "food_box", row, layers["middle"].get());
    if (!box) return;
    box->props["idx"] = "food_box";
    box->props["food_id"] = food_id;
    box->props["parent_idx"] = idx;
    std::weak_ptr<Node> w = weak_from_this();
    box->add_touch_listener([w](const engine::TouchEvent& e) {
      auto d = std::static_pointer_cast<KitchenUpperDrawer>(w.lock());
      // The callback is looked up at touch time; a missing one leaves the touch unanswered.
      return d && !d->destroyed() && d->food_callback && d->food_callback(e);
    });
    it = items.find("food_box");
  }
  auto box = it->second;
  engine::display::Group* into = parent ? parent : layers["front"].get();
  // Done at each showing, not just the first, so the box changes group when the caller passes
  // another parent; without one it moves to the front layer.
  into->insert(box);
  box->x = bx.value_or(0);
  box->y = by.value_or(-10);
  // Saved after placing, for the reset when the box is hidden.
  box->props["orig_x"] = box->x;
  box->props["orig_y"] = box->y;
  box->is_visible = true;
}

KitchenUpperDrawerPtr new_kitchen_upper_drawer(Json params, engine::display::Group* group, PropCallbacks callbacks,
                                               std::function<bool(const engine::TouchEvent&)> food_callback) {
  auto d = std::make_shared<KitchenUpperDrawer>(std::move(params), group, std::move(callbacks));
  d->food_callback = std::move(food_callback);
  d->build();
  return d;
}

// ---- clock ----

std::array<double, 3> KitchenClock::hand_angles(int h, int m, int s) {
  // Degrees clockwise from twelve. 15:30:45 gives 0.5 * (3 * 60 + 30) = 105 for the hour hand, 180
  // for minutes and 270 for seconds. The hour hand creeps with the minutes, while the minute hand
  // jumps once a minute.
  return {0.5 * ((h % 12) * 60 + m), 6.0 * m, 6.0 * s};
}

void KitchenClock::set(int wanted) {
  // Stops the ticking before the hands it turns are replaced.
  start(false);
  const Json* row = &variant_row(def, wanted);
  // An unknown variant shows the first look, yet id keeps the number that was asked for.
  if (!row->is_object()) row = &variant_row(def, 1);
  id = wanted;
  for (const char* k : {"image", "shine", "pointer_h", "pointer_m", "pointer_s"}) destroy_item(k);
  if (row->is_object()) {
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"image", "back"}, {"pointer_m", "middle"}, {"pointer_h", "middle"}, {"pointer_s", "middle"}, {"shine", "front"}};
    for (const auto& [key, layer] : parts)
      if (row->contains(key) && (*row)[key].is_object()) put_image(*this, key, (*row)[key], layers[layer].get());
  }
  // Sets the new hands to the current time at once, without waiting for the first tick.
  start(true);
}

void KitchenClock::set_time() {
  // The time is read afresh at each tick instead of adding 6 degrees, so a late tick causes no
  // drift.
  const auto t = rt().device_clock().local();
  const auto a = hand_angles(t.hour, t.min, t.sec);
  const char* keys[] = {"pointer_h", "pointer_m", "pointer_s"};
  for (int i = 0; i < 3; ++i)
    if (auto it = items.find(keys[i]); it != items.end()) it->second->rotation = a[static_cast<std::size_t>(i)];
}

void KitchenClock::start(bool on) {
  // Cancelling first means repeated starts leave a single timer running.
  cancel_timer("update_time");
  set_time();
  if (!on) return;
  timers.set("update_time", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) { set_time(); }), 0));
}

KitchenClockPtr new_kitchen_clock(const Json& params, engine::display::Group* group) {
  auto c = std::make_shared<KitchenClock>();
  c->params = params.is_object() ? params : Json::object();
  c->name = "clock";
  c->def_name = utils::text_field(c->params, "def_name", "kitchen_clock");
  const Json& table = c->params.contains("def") && c->params["def"].is_object() ? c->params["def"] : Json();
  c->def = def_list(c->def_name, table);
  if (!c->def.is_array()) c->def = Json::array();
  // The layers must exist before set(), which puts its pictures in them.
  for (const char* l : {"back", "middle", "front"}) c->add_layer(l)->name = l;
  // A missing id counts as 1, and a malformed one is logged and becomes 1.
  c->set(safe_variant(c->params.value("id", Json(1)), c->def_name));
  c->x = utils::number_field(c->params, "x", 0);
  c->y = utils::number_field(c->params, "y", 0);
  if (group) group->insert(c);
  return c;
}

// ---- utensils ----

void KitchenTools::swing(bool on, double tf, double af, int direction) {
  // The order in which the tools set off, 80 ms apart. Direction 1 begins at tool 5 and flips the
  // angles, so the wave runs the other way.
  std::vector<int> order = {1, 2, 3, 4, 5};
  if (direction == 1) {
    order = {5, 4, 3, 2, 1};
    af = -af;
  }
  // The turning points of the damped swing, paired by index with the times below; tf stretches the
  // times and af the angles. At tf 1 one tool takes 3326 ms.
  const std::vector<double> angles = {30, -30, 15, -15, 5, -5, 0};
  const std::vector<double> times = {500, 1000, 750, 500, 330, 166, 80};
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::string slot = "swing_" + std::to_string(order[k]);
    // A tool may be waiting for its start or already moving, so both the timer and the tween are
    // cancelled.
    cancel_timer(slot);
    cancel_transition(slot);
    auto it = items.find("tool_" + std::to_string(order[k]));
    if (it == items.end()) continue;
    auto tool = it->second;
    if (!on) {
      tool->rotation = 0;
      continue;
    }
    // The tool that starts last also ends last, so its final step clears is_swinging for the whole
    // set.
    const bool last = k + 1 == order.size();
    // One step of the damped swing, then the next.
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    std::weak_ptr<Node> wt = tool;
    std::weak_ptr<Node> ws = weak_from_this();
    // The function refers to itself weakly; a strong reference would form a cycle and never be
    // freed.
    std::weak_ptr<std::function<void(std::size_t)>> wstep = step;
    *step = [this, wt, ws, wstep, angles, times, tf, af, slot, last](std::size_t i) {
      auto self = ws.lock();
      auto t = wt.lock();
      if (!self || !t || destroyed()) return;
      if (i >= angles.size()) {
        // Past the last angle, the tool rests at 0 and its slot is given up.
        transitions.erase(slot);
        if (last) is_swinging = false;
        return;
      }
      engine::tween::Params p(times[i] * tf, i == 0 ? "outSine" : "inOutSine");
      p.on_complete = [wstep, i] {
        if (auto s = wstep.lock()) (*s)(i + 1);
      };
      transitions.set(slot, lib_object::tweens().to(t, {{"rotation", angles[i] * af}}, p));
    };
    // Keeps the function alive after the timer has let go of its copy. Without this, on_complete
    // would find nothing to call and the swing would stop after its first angle.
    steps_[order[k]] = step;
    // The tiny extra keeps the first tool's delay above zero; the third starts at 160.001 ms.
    timers.set(slot, lib_object::timers().after(static_cast<double>(k) * 80 + 0.001, guard([step](const engine::TimerEvent&) { (*step)(0); })));
  }
  is_swinging = on;
}

bool KitchenTools::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  // A press during a swing is still consumed, but starts nothing and posts nothing. When disabled,
  // the touch is refused instead.
  if (e.phase == engine::TouchPhase::began && !is_swinging) {
    swing(true, 1, 1, static_cast<int>(rt().random()(0, 1)));
    auto self = std::static_pointer_cast<Node>(shared_from_this());
    Json ev = {{"target", "tools"}, {"item", "tools"}, {"spawn_offset_x", 0}, {"spawn_offset_y", 30}};
    rt().bus().post("nosing", ev);
    if (callback) callback();
  }
  return true;
}

KitchenToolsPtr new_kitchen_tools(const Json& params, engine::display::Group* group, std::function<void()> callback) {
  auto t = std::make_shared<KitchenTools>();
  t->params = params.is_object() ? params : Json::object();
  t->name = "tools";
  t->callback = std::move(callback);
  put_image(*t, "stick", Json{{"image", kKitchen + "accessories/kitch_tool_stick.png"}, {"width", 66}, {"height", 7}}, t.get());
  auto tools = t->add_group("tools");
  tools->name = "tools";
  // Size, anchor and x of one hanging tool. The anchor sits at 5% of the height, so a tool turns
  // about its upper end like something on a hook.
  struct Tool {
    double w, h, ax, ay, x;
  };
  const std::array<Tool, 5> list = {{{10, 39, 0.5, 0.05, -28}, {10, 38, 0.6, 0.05, -15}, {10, 38, 0.6, 0.05, 0},
                                     {18, 27, 0.4, 0.05, 14}, {10, 39, 0.5, 0.05, 28}}};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& tl = list[i];
    const std::string n = std::to_string(i + 1);
    put_image(*t, "tool_" + n,
              Json{{"image", kKitchen + "accessories/kitch_tool_" + n + ".png"}, {"width", tl.w}, {"height", tl.h},
                   {"anchor_x", tl.ax}, {"anchor_y", tl.ay}, {"x", tl.x}, {"y", 1}},
              tools.get());
  }
  t->x = utils::number_field(t->params, "x", 0);
  t->y = utils::number_field(t->params, "y", 0);
  std::weak_ptr<engine::display::Node> w = t;
  t->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<KitchenTools>(w.lock());
    return s && !s->destroyed() && s->touch(e);
  });
  if (group) group->insert(t);
  return t;
}

// ---- spice shelf ----

bool KitchenSpices::touch_jar(int jar, const engine::TouchEvent& e) {
  // Jars are numbered from 1, and is_bouncing is indexed by that number directly, so it needs a
  // slot for 3 as well as an unused slot 0.
  if (!enabled) return false;
  auto it = items.find("spice_" + std::to_string(jar));
  if (it == items.end()) return false;
  auto node = it->second;
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    node->set_focus(e.id);
    // The press is consumed while the jar still bounces, without a second sound, event or
    // callback.
    if (is_bouncing[static_cast<std::size_t>(jar)]) return true;
    is_bouncing[static_cast<std::size_t>(jar)] = true;
    ui_effects::BounceParams b;
    b.name = "squash";
    b.scales_x = {1, 1};
    // Squashes to 0.9 of the height in 150 ms, then springs back over 1500 ms. The jar takes new
    // presses once the bounce reports its end.
    b.scales_y = {0.9, 1};
    b.times = {150, 1500};
    b.easings = {"outSine", "outElastic"};
    b.callback = guard([this, jar] { is_bouncing[static_cast<std::size_t>(jar)] = false; });
    ui_effects::bounce(node, b);
    engine::tween::Params up(150, "outSine");
    // The hop waits 200 ms, rises from y 10 to 0 by 350 ms, then falls back with a bounce by 850
    // ms.
    up.delay = 200;
    std::weak_ptr<Node> wn = node;
    const std::string jar_name = node->name;
    up.on_complete = guard([this, wn, jar_name] {
      auto n = wn.lock();
      if (!n) return;
      rt().bus().post("nosing", Json{{"target", jar_name}, {"item", "spices"}, {"spawn_offset_x", 0}, {"spawn_offset_y", 0}});
      // The fall takes over the slot of the rise, so one name covers the whole hop.
      transitions.set("hop_" + jar_name, lib_object::tweens().to(n, {{"y", 10}}, engine::tween::Params(500, "outBounce")));
    });
    transitions.set("hop_" + jar_name, lib_object::tweens().to(node, {{"y", 0}}, up));
    if (callback) callback(e);
    rt().bus().post("daily_challenge", Json{{"task", "shake_pots"}, {"subtask", jar_name}});
    rooms::play("herb_pot");
    return true;
  }
  if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    node->release_focus(e.id);
    if (callback) callback(e);
  }
  return true;
}

KitchenSpicesPtr new_kitchen_spices(const Json& params, engine::display::Group* group, std::function<void(const engine::TouchEvent&)> callback) {
  auto s = std::make_shared<KitchenSpices>();
  s->params = params.is_object() ? params : Json::object();
  s->name = "spices";
  s->callback = std::move(callback);
  // The jars stand in the middle layer, between the shelf's back and front pictures, so the front
  // edge covers their feet.
  for (const char* l : {"back", "middle", "front"}) s->add_layer(l)->name = l;
  const std::string a = kKitchen + "accessories/";
  put_image(*s, "shelf_shadow", Json{{"image", a + "kitch_shadow_spices_shelf.png"}, {"width", 85}, {"height", 16}, {"x", -2.5}, {"anchor_y", 0}},
            s->layers["back"].get());
  put_image(*s, "shelf_back", Json{{"image", a + "kitch_spices_shelf_1_back.png"}, {"width", 89}, {"height", 5}, {"anchor_y", 0}},
            s->layers["back"].get());
  put_image(*s, "shelf_front", Json{{"image", a + "kitch_spices_shelf_1_front.png"}, {"width", 89}, {"height", 5}, {"anchor_y", 0}},
            s->layers["front"].get());
  struct Jar {
    const char* image;
    double w, h, x;
  };
  const std::array<Jar, 3> jars = {{{"kitch_spices_basil.png", 27, 32, -28}, {"kitch_spices_oreg.png", 23, 37, 0}, {"kitch_spices_parsley.png", 23, 35, 28}}};
  for (int i = 0; i < 3; ++i) {
    const auto& j = jars[static_cast<std::size_t>(i)];
    auto jar = put_image(*s, "spice_" + std::to_string(i + 1),
                         Json{{"image", a + j.image}, {"width", j.w}, {"height", j.h}, {"x", j.x}, {"y", 10}, {"anchor_y", 1}},
                         s->layers["middle"].get());
    // A jar whose picture failed gets no listener; the others work on without it.
    if (!jar) continue;
    std::weak_ptr<engine::display::Node> w = s;
    // The jar's number is copied into the listener, as the loop variable is gone by the time a
    // touch arrives.
    const int n = i + 1;
    jar->add_touch_listener([w, n](const engine::TouchEvent& e) {
      auto sp = std::static_pointer_cast<KitchenSpices>(w.lock());
      return sp && !sp->destroyed() && sp->touch_jar(n, e);
    });
  }
  s->x = utils::number_field(s->params, "x", 0);
  s->y = utils::number_field(s->params, "y", 0);
  if (group) group->insert(s);
  return s;
}

}  // namespace game::home_lib_inventory
