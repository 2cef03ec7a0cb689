/*
 * Builds the bedroom's furniture from catalogue rows and turns touches into motion, sound and
 * callbacks to the owner. Each factory constructs a prop and then runs create(), which resolves
 * the definition, shows the current variant through set() and places the prop. Changing the
 * variant later goes through set() again, which destroys the old images and adds new ones under
 * the same item keys. Running motions are stored by name in the prop's transitions, so a new
 * motion cancels the one it replaces. Touch listeners hold weak pointers to their prop and do
 * nothing once it is gone. The toy links two props: the bed can take it into its own layer, and
 * is_parking blocks its touches on the way.
 */
#include "game/rooms/home_bedroom_props.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object_position.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/desk_toys.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

using engine::TouchPhase;
namespace tw = engine::tween;

namespace {


const std::string kBedroom = std::string(kHomeImages) + "bedroom/";

// Adds the row's image spec under `key` into `into` and registers it in the prop's items.
NodePtr add_spec(Prop& owner, const Json& row, const char* spec_key, const std::string& item, engine::display::Group* into) {
  // A row without this spec, or an image that can't be made, gives nullptr and leaves the items as
  // they were. A variant may therefore lack a piece such as its shadow, and callers must check the
  // result before using it.
  if (!row.is_object() || !row.contains(spec_key) || !row[spec_key].is_object()) return nullptr;
  auto made = lib_object::add_image(row[spec_key], into);
  if (!made.object) return nullptr;
  made.object->name = item;
  owner.items[item] = made.object;
  return made.object;
}

void drop_items(Prop& owner, std::initializer_list<const char*> keys) {
  for (const char* k : keys) owner.destroy_item(k);
}


double desk_top() { return utils::number_field(bedroom_def(), "desk_top_y", -72); }

}  // namespace

const Json& bedroom_def() {
  return data_table("data/home_bedroom.json", "HOME_BEDROOM");
}

// ---- bed ----

BedroomBed::BedroomBed(Json p, engine::display::Group* group, TouchFn cb)
    : Prop(std::move(p), group, {}), bed_callback(std::move(cb)) {
  // The base class gets no touch callback here: the bed reports touches through bed_callback,
  // which set() attaches to the back image alone.
  if (def_name.empty()) def_name = "bedroom_bed";
}

void BedroomBed::create() {
  // The layers must exist before set(), which looks them up by these names to insert the images.
  // The character and blanket layers are left empty here.
  for (const char* l : {"back", "character", "toy", "blanket", "front"}) add_layer(l)->name = l;
  resolve_def();
  set(id);
  place_and_insert();
  enabled = true;
}

void BedroomBed::set(std::optional<int> wanted) {
  // No wanted id means keep the present variant. The current id itself does rebuild the images,
  // and that is how create() makes the first set.
  if (!wanted) return;
  id = *wanted;
  // Only the variant's own images are dropped. The character, toy and blanket layers are not
  // touched, so what lies in the bed stays there when the variant changes.
  drop_items(*this, {"bed_back", "bed_front", "shadow_wall"});
  const Json& row = row_for(id);
  add_spec(*this, row, "shadow_wall", "shadow_wall", layers["back"].get());
  auto back = add_spec(*this, row, "back", "bed_back", layers["back"].get());
  add_spec(*this, row, "front", "bed_front", layers["front"].get());
  if (back) {
    // The listener belongs to the back image, so it has to be added again for each new one. It
    // holds the bed weakly because the bed owns the image, and a strong pointer would make a cycle
    // that keeps both alive.
    std::weak_ptr<Node> w = weak_from_this();
    back->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<BedroomBed>(w.lock());
      return s && !s->destroyed() && s->bed_callback && s->bed_callback(e);
    });
  }
}

void BedroomBed::insert_toy(const BedroomToyPtr& toy, std::function<void()> done, bool instant) {
  if (!toy) return;
  // While this is set, the toy's touch() refuses input, so the player can't grab it halfway. An
  // earlier park motion is cancelled next, since two tweens would both write x and y.
  toy->is_parking = true;
  toy->cancel_transition("park");
  auto& slot_layer = *layers["toy"];
  if (instant) {
    slot_layer.insert(toy);
    toy->x = toy->bed_x;
    toy->y = toy->bed_y;
    // Here, as after the glide, done runs while is_parking is still set, so the toy can't be
    // picked up until the callback has returned.
    if (done) done();
    toy->is_parking = false;
    return;
  }
  // The slot seen from the toy's current parent, 10 units higher.
  double cx = 0, cy = 0, px = toy->bed_x, py = toy->bed_y - 10;
  // The toy still hangs in another parent, so the slot is converted to content coordinates and
  // then to that parent's. With bed_y -50 the glide aims at -60 in the layer's units, and the drop
  // covers the last 10.
  slot_layer.local_to_content(toy->bed_x, toy->bed_y - 10, cx, cy);
  if (toy->parent()) toy->parent()->content_to_local(cx, cy, px, py);
  std::weak_ptr<Node> wt = toy;
  std::weak_ptr<Node> wb = weak_from_this();
  tw::Params glide(150);
  glide.on_complete = [wt, wb, done] {
    auto t = std::static_pointer_cast<BedroomToy>(wt.lock());
    auto b = std::static_pointer_cast<BedroomBed>(wb.lock());
    // If either prop is gone by the end of the glide, the sequence stops here and done is never
    // called.
    if (!t || !b || t->destroyed() || b->destroyed()) return;
    t->transitions.erase("park");
    // The parent changes between the two motions with the toy's visible place kept, so nothing
    // jumps. From here on x and y are in the toy layer's units, which is why the drop can aim at
    // bed_x and bed_y directly.
    rooms::move_keeping_place(t, *b->layers["toy"]);
    tw::Params down(50, "outSine");
    down.on_complete = [wt, done] {
      auto t2 = std::static_pointer_cast<BedroomToy>(wt.lock());
      if (!t2 || t2->destroyed()) return;
      t2->transitions.erase("park");
      if (done) done();
      t2->is_parking = false;
    };
    t->transitions.set("park", lib_object::tweens().to(t, {{"y", t->bed_y}, {"x", t->bed_x}}, down));
  };
  toy->transitions.set("park", lib_object::tweens().to(toy, {{"x", px}, {"y", py}}, glide));
}

BedroomBedPtr new_bedroom_bed(Json params, engine::display::Group* group, TouchFn bed_callback) {
  auto b = std::make_shared<BedroomBed>(std::move(params), group, std::move(bed_callback));
  // create() can't move into the constructor: set() calls weak_from_this(), which is empty until a
  // shared_ptr owns the object.
  b->create();
  return b;
}

// ---- desk ----

BedroomDesk::BedroomDesk(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  if (def_name.empty()) def_name = "bedroom_desk";
}

void BedroomDesk::create() {
  for (const char* l : {"back", "character", "front", "decor"}) add_layer(l)->name = l;
  resolve_def();
  // The decorations come before set_computer_on(), which looks up the computer, its light and its
  // glow among the items.
  add_decor();
  set(id);
  set_computer_on(false);
  place_and_insert();
  enabled = true;
}

void BedroomDesk::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
  // Only the chair, the desk and their shadows belong to the variant. The decorations and the
  // computer's state survive a change of desk.
  drop_items(*this, {"chair", "chair_shadow", "desk", "desk_shadow"});
  const Json& row = row_for(id);
  add_spec(*this, row, "chair_shadow", "chair_shadow", layers["back"].get());
  add_spec(*this, row, "shadow", "desk_shadow", layers["back"].get());
  add_spec(*this, row, "chair", "chair", layers["back"].get());
  add_spec(*this, row, "image", "desk", layers["front"].get());
}

void BedroomDesk::add_decor() {
  auto& decor = *layers["decor"];
  std::weak_ptr<Node> w = weak_from_this();
  const double top = desk_top();
  for (const Json& d : bedroom_def().value("desk_decor", Json::array())) {
    const std::string name = utils::text_field(d, "name");
    // The name is the key in items, so a row without one is skipped.
    if (name.empty()) continue;
    auto img = std::make_shared<engine::display::Image>(kBedroom + utils::text_field(d, "image"),
                                                        utils::number_field(d, "width", 10), utils::number_field(d, "height", 10));
    img->name = name;
    img->x = utils::number_field(d, "x", 0);
    // Heights in the table are relative to the desk top: with the top at -72, a dy of -5 puts the
    // image at y -77.
    img->y = top + utils::number_field(d, "dy", 0);
    img->alpha = utils::number_field(d, "alpha", 1);
    if (d.value("bottom", false)) img->anchor_y = 1;
    img->props["idx"] = name;
    img->props["orig_y"] = top;
    if (d.value("hops", false)) {
      // Only the shadow's name is stored. touch_decor() looks it up when touched, so the shadow's
      // row may come later in the table or be absent.
      img->props["shadow_idx"] = name + "_shadow";
      std::weak_ptr<Node> wi = img;
      img->add_touch_listener([w, wi](const engine::TouchEvent& e) {
        auto s = std::static_pointer_cast<BedroomDesk>(w.lock());
        auto i = wi.lock();
        return s && i && !s->destroyed() && s->touch_decor(i, e);
      });
    }
    decor.insert(img);
    items[name] = img;
  }
  // The globe at the desk's right end: its touches go to the owner, and an ended one noses.
  auto globe = new_globe(Json{{"x", 70}, {"y", top}, {"save_id", "bdr_globe"}}, &decor, [w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<BedroomDesk>(w.lock());
    if (!s || s->destroyed()) return;
    if (s->globe_callback) s->globe_callback(e);
    if (e.phase == TouchPhase::ended)
      if (auto it = s->items.find("globe"); it != s->items.end())
        send_nosing(it->second, std::static_pointer_cast<Prop>(s->shared_from_this()), 0, 0);
  });
  globe->name = "globe";
  globe->props["idx"] = "globe";
  items["globe"] = globe;
  // Without a computer among the decorations there is nothing to listen to and no glow. The later
  // code copes, because it searches for both before using them.
  if (!items.count("computer")) return;
  if (callback) {
    std::weak_ptr<Node> wd = w;
    // The listener's number is kept so that set_computer_on() can remove exactly this one.
    computer_listener_ = items["computer"]->add_touch_listener([wd](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<BedroomDesk>(wd.lock());
      return s && !s->destroyed() && s->callback && s->callback(e);
    });
  }
  // The screen's glow: above the computer, drawn under the other decorations.
  auto glow = std::make_shared<engine::display::Image>(kBedroom + "lightout/bedr_blueglow_rgb_1.png", 80, 100);
  glow->name = "computer_glow";
  glow->x = items["computer"]->x;
  glow->y = items["computer"]->y - 60;
  decor.insert(glow);
  decor.to_back(glow.get());
  items["computer_glow"] = glow;
}

void BedroomDesk::set_computer_on(bool on) {
  // Visibility is set before set_glow() runs, because set_glow() reads it to decide whether to
  // start or stop the colour cycle.
  if (auto it = items.find("computer_light"); it != items.end()) it->second->is_visible = on;
  if (auto it = items.find("computer_glow"); it != items.end()) it->second->is_visible = on;
  set_glow();
  if (auto it = items.find("computer"); it != items.end() && callback) {
    // The computer takes touches through this listener only while it is off. Removing the old one
    // first keeps repeated calls with false from stacking listeners, which would report one touch
    // several times.
    it->second->remove_touch_listener(computer_listener_);
    computer_listener_ = 0;
    if (!on) {
      std::weak_ptr<Node> w = weak_from_this();
      computer_listener_ = it->second->add_touch_listener([w](const engine::TouchEvent& e) {
        auto s = std::static_pointer_cast<BedroomDesk>(w.lock());
        return s && !s->destroyed() && s->callback && s->callback(e);
      });
    }
  }
  computer_on = on;
}

void BedroomDesk::set_glow() {
  auto it = items.find("computer_glow");
  if (it == items.end()) return;
  auto& glow = *it->second;
  // The room's darkness becomes the glow's opacity, so the screen shines more strongly in a darker
  // room. Without a source the glow is at full strength.
  const double lightness = get_lightness ? get_lightness() : 1;
  glow.alpha = lightness;
  if (glow.is_visible && lightness > 0) {
    // An effect already in place means the cycle is running. Only the opacity is updated then, so
    // frequent calls as the light changes don't restart the colours.
    if (!glow.effect.name.empty()) return;
    auto& r = rt().random();
    glow.tint = {static_cast<float>(r()), static_cast<float>(r()), static_cast<float>(r()), 1};
    glow.set_effect("filter.custom.flag_shader_h");
    glow.effect.set("amount", 0.06);
    glow.effect.set("intensity", 20);
    glow.effect.set("speed", 40);
    glow.effect.set("offset", 0);
    glow_cycle();
    return;
  }
  // Hidden or fully transparent, the glow needs neither shader nor tween. Cancelling matters
  // because glow_cycle() would otherwise keep renewing itself.
  glow.set_effect("");
  cancel_transition("computer_glow");
}

void BedroomDesk::glow_cycle() {
  // Each round fades the tint to a random colour over 500 to 3000 ms and then starts the next, so
  // the cycle runs until set_glow() cancels it.
  cancel_transition("computer_glow");
  auto glow = items["computer_glow"];
  auto& r = rt().random();
  const double time = static_cast<double>(r(500, 3000));
  std::weak_ptr<Node> wg = glow;
  // Builds the getter and setter for one colour channel: 0 is red, 1 green, 2 blue. Both hold the
  // glow weakly, so after its destruction reads give 0 and writes do nothing.
  auto channel = [wg](int c) {
    return tw::Field{[wg, c] {
                       auto g = wg.lock();
                       return g ? static_cast<double>(c == 0 ? g->tint.r : c == 1 ? g->tint.g : g->tint.b) : 0.0;
                     },
                     [wg, c](double v) {
                       auto g = wg.lock();
                       if (!g) return;
                       (c == 0 ? g->tint.r : c == 1 ? g->tint.g : g->tint.b) = static_cast<float>(v);
                     },
                     0};
  };
  tw::FieldTarget target;
  for (int c = 0; c < 3; ++c) {
    auto f = channel(c);
    f.value = r();
    target.fields.push_back(f);
  }
  target.key = glow.get();
  target.owner = std::weak_ptr<const void>(glow);
  tw::Params p(time);
  p.on_complete = guard([this] {
    // The finished tween's entry is removed before the next round stores its own under the same
    // name.
    transitions.erase("computer_glow");
    glow_cycle();
  });
  transitions.set("computer_glow", lib_object::tweens().to(target, p));
}

bool BedroomDesk::touch_decor(const NodePtr& d, const engine::TouchEvent& e) {
  // Touches other than a first press, and presses during a hop, are still answered with true, so
  // they count as handled without starting a second hop.
  if (e.phase != TouchPhase::began || d->props.value("in_animation", false)) return true;
  d->props["in_animation"] = true;
  const std::string name = d->name;
  const double orig = d->props.value("orig_y", desk_top());
  cancel_transition("jump_" + name);
  std::weak_ptr<Node> wd = d;
  tw::Params up(150, "outQuart");
  // The hop takes 150 ms up and 250 ms down: with orig_y at -72 the image rises to -92 and bounces
  // back to -72. The in_animation mark is cleared only on landing.
  up.on_complete = guard([this, wd, name, orig] {
    auto dd = wd.lock();
    if (!dd) return;
    tw::Params down(250, "outBounce");
    down.on_complete = guard([this, wd, name] {
      transitions.erase("jump_" + name);
      if (auto x = wd.lock()) x->props["in_animation"] = false;
    });
    transitions.set("jump_" + name, lib_object::tweens().to(dd, {{"y", orig}}, down));
  });
  transitions.set("jump_" + name, lib_object::tweens().to(d, {{"y", orig - 20}}, up));
  const std::string shadow_name = d->props.value("shadow_idx", "");
  // The shadow keeps the hop's timing, shrinking to half size in the same 150 ms and growing back
  // in the same 250 ms. A decoration without a shadow item skips this.
  if (auto it = items.find(shadow_name); it != items.end()) {
    auto sh = it->second;
    cancel_transition("jump_" + shadow_name);
    std::weak_ptr<Node> ws = sh;
    tw::Params shrink(150, "outQuart");
    shrink.on_complete = guard([this, ws, shadow_name] {
      auto s = ws.lock();
      if (!s) return;
      tw::Params grow(250, "outBounce");
      grow.on_complete = guard([this, shadow_name] { transitions.erase("jump_" + shadow_name); });
      transitions.set("jump_" + shadow_name, lib_object::tweens().to(s, {{"xScale", 1}, {"yScale", 1}}, grow));
    });
    transitions.set("jump_" + shadow_name, lib_object::tweens().to(sh, {{"xScale", 0.5}, {"yScale", 0.5}}, shrink));
  }
  rooms::play("school_book_touch");
  send_nosing(d, std::static_pointer_cast<Prop>(shared_from_this()), 0, 0);
  return true;
}

BedroomDeskPtr new_bedroom_desk(Json params, engine::display::Group* group, TouchFn callback,
                                std::function<double()> get_lightness) {
  auto d = std::make_shared<BedroomDesk>(std::move(params), group);
  // Both functions must be in place before create(): add_decor() attaches the computer's listener
  // only if callback is set, and set_computer_on() already asks get_lightness through set_glow().
  // The latter can thus run before the caller holds the returned desk.
  d->callback = std::move(callback);
  d->get_lightness = std::move(get_lightness);
  d->create();
  return d;
}

// ---- wardrobe ----

BedroomWardrobe::BedroomWardrobe(Json p, engine::display::Group* group, std::function<void(BedroomWardrobe&)> cb)
    : Prop(std::move(p), group, {}), callback(std::move(cb)) {
  if (def_name.empty()) def_name = "bedroom_wardrobe";
}

void BedroomWardrobe::create() {
  for (const char* l : {"back", "middle", "front"}) add_layer(l)->name = l;
  resolve_def();
  set(id);
  listen_own_touches();
  place_and_insert();
}

void BedroomWardrobe::enable(bool on) {
  enabled = on;
  // set() switches the wardrobe off and on again, so a listener here hears false and then true at
  // each change of variant. The calls made during creation pass unheard, as the factory doesn't
  // set on_enable.
  if (on_enable) on_enable(on);
}

void BedroomWardrobe::set(std::optional<int> wanted) {
  if (!wanted) return;
  enable(false);
  drop_items(*this, {"interior", "frame", "door_l", "door_r"});
  // The old variant's mask is cleared first, because a row without a mask would otherwise inherit
  // it.
  layers["middle"]->set_mask("");
  id = *wanted;
  const Json& row = row_for(id);
  add_spec(*this, row, "inside", "interior", layers["middle"].get());
  add_spec(*this, row, "frame", "frame", layers["front"].get());
  add_spec(*this, row, "door_left", "door_l", layers["middle"].get());
  add_spec(*this, row, "door_right", "door_r", layers["middle"].get());
  if (row.is_object() && row.contains("mask") && row["mask"].is_string())
    set_row_mask(*layers["middle"], row["mask"].get<std::string>(), 0, utils::number_field(row, "mask_y", 0));
  enable(true);
}

void BedroomWardrobe::open(bool on, bool instant) {
  // Cancelling both slides lets a door turn round midway from where it is, without two tweens
  // pulling at it.
  cancel_transition("door_l");
  cancel_transition("door_r");
  const Json& row = row_for(id);
  // Closed doors stand at x 0. An offset of 30 sends the left one to -30 and the right one to 30,
  // and closing brings both back to 0.
  const double offset = on ? utils::number_field(row, "door_offset", 30) : 0;
  auto l = items.count("door_l") ? items["door_l"] : nullptr;
  auto r = items.count("door_r") ? items["door_r"] : nullptr;
  if (instant) {
    if (l) l->x = -offset;
    if (r) r->x = offset;
  } else {
    if (l) transitions.set("door_l", lib_object::tweens().to(l, {{"x", -offset}}, tw::Params(500, "outBounce")));
    if (r) transitions.set("door_r", lib_object::tweens().to(r, {{"x", offset}}, tw::Params(500, "outBounce")));
    rooms::play(on ? "bedroom_cab_open" : "bedroom_cab_close");
  }
  // The state changes as soon as the slide starts, not when it ends, so a press during the slide
  // reverses it.
  opened = on;
}

bool BedroomWardrobe::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == TouchPhase::began) {
    // The door toggles on the press, before the prize and the callback, so both see the new state.
    // Prizes are tried only on opening.
    open(!opened);
    if (opened) {
      send_nosing(shared_from_this(), std::static_pointer_cast<Prop>(shared_from_this()), 0,
                  utils::number_field(row_for(id), "prize_spawn_offset_y", 0));
    }
    if (callback) callback(*this);
  }
  return true;
}

BedroomWardrobePtr new_bedroom_wardrobe(Json params, engine::display::Group* group,
                                        std::function<void(BedroomWardrobe&)> callback) {
  auto w = std::make_shared<BedroomWardrobe>(std::move(params), group, std::move(callback));
  w->create();
  return w;
}

// ---- toy ----

BedroomToy::BedroomToy(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  if (def_name.empty()) def_name = "bedroom_toy";
}

void BedroomToy::create() {
  resolve_def();
  set(id);
  listen_own_touches();
  place_and_insert();
}

void BedroomToy::set(std::optional<int> wanted) {
  if (!wanted) return;
  enabled = false;
  drop_items(*this, {"shadow", "toy"});
  const Json& row = row_for(*wanted);
  // The shadow is added before the toy's image, and both go straight into the prop, which has no
  // layers of its own, so they move with it when it is dragged or changes parent.
  add_spec(*this, row, "shadow", "shadow", this);
  add_spec(*this, row, "image", "toy", this);
  bed_x = utils::number_field(row, "bed_x", -23);
  bed_y = utils::number_field(row, "bed_y", -50);
  id = *wanted;
  enabled = true;
}

void BedroomToy::park(std::function<void()> done, bool instant) {
  cancel_transition("park");
  // The target is read in the units of the current parent, so a toy lying in the bed has to be
  // moved back to its home parent first. Without stored coordinates it stays where it is.
  const double tx = utils::number_field(params, "x", x), ty = utils::number_field(params, "y", y);
  auto show_shadow = [this] {
    if (auto it = items.find("shadow"); it != items.end()) it->second->is_visible = true;
  };
  if (instant) {
    x = tx;
    y = ty;
    show_shadow();
    if (done) done();
    return;
  }
  is_parking = true;
  tw::Params p(250, "outSine");
  p.on_complete = guard([this, done, show_shadow] {
    transitions.erase("park");
    // The shadow, hidden when the toy was picked up, returns only once the toy has landed.
    show_shadow();
    if (done) done();
    is_parking = false;
  });
  transitions.set("park", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()), {{"x", tx}, {"y", ty}}, p));
}

void BedroomToy::play_sound() {
  const Json& row = row_for(id);
  // The check for an empty list also protects the draw below, whose upper bound would be -1.
  if (!row.is_object() || !row.contains("sound_id") || !row["sound_id"].is_array() || row["sound_id"].empty()) return;
  const Json& list = row["sound_id"];
  const auto pick = rt().random()(0, static_cast<long long>(list.size()) - 1);
  if (list[pick].is_string()) rooms::play(list[pick].get<std::string>());
}

void BedroomToy::take_offset() {
  double fx = finger_x_, fy = finger_y_;
  // The finger is converted to the parent's units and the distance to the toy is kept. With the
  // toy at x 40 and the finger at 30, x_start is 10, so a finger at 50 puts the toy at 60.
  if (parent()) parent()->content_to_local(finger_x_, finger_y_, fx, fy);
  x_start = x - fx;
  y_start = y - fy;
  offset_taken_ = true;
  can_move = true;
}

bool BedroomToy::touch(const engine::TouchEvent& e) {
  if (!enabled || is_parking) return false;
  finger_x_ = e.x;
  finger_y_ = e.y;
  // A touch phase ends the lift; the grip is taken where the finger is now.
  cancel_transition("grab");
  // A move or release within the 50 ms lift arrives before the grip exists, so it is taken here
  // and dragging can begin at once.
  if (focused_ && e.phase != TouchPhase::began && !offset_taken_) take_offset();
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    focused_ = true;
    can_move = false;
    offset_taken_ = false;
    // The callback runs before the lift reads y, so if it changes the toy's parent or place, the
    // 10 unit lift starts from the new position.
    if (began_callback) began_callback(*this);
    tw::Params lift(50);
    lift.on_complete = guard([this] {
      transitions.erase("grab");
      take_offset();
    });
    transitions.set("grab", lib_object::tweens().to(std::static_pointer_cast<Node>(shared_from_this()), {{"y", y - 10}}, lift));
    play_sound();
    if (!params.value("no_nosing", false))
      send_nosing(std::static_pointer_cast<Node>(shared_from_this()), std::static_pointer_cast<Prop>(shared_from_this()), 0, 0);
    if (auto it = items.find("shadow"); it != items.end()) it->second->is_visible = false;
  } else if (focused_ && e.phase == TouchPhase::moved) {
    if (can_move) {
      double fx = e.x, fy = e.y;
      if (parent()) parent()->content_to_local(e.x, e.y, fx, fy);
      x = fx + x_start;
      y = fy + y_start;
      // The position check comes before moved_callback, so the owner sees the toy where the check
      // has left it.
      lib_object_position::check_object_position(this);
      if (moved_callback) moved_callback(*this);
    }
  } else if (focused_ && (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled)) {
    release_focus(e.id);
    focused_ = false;
    if (ended_callback) ended_callback(*this);
  }
  return true;
}

BedroomToyPtr new_bedroom_toy(Json params, engine::display::Group* group) {
  auto t = std::make_shared<BedroomToy>(std::move(params), group);
  t->create();
  return t;
}

}  // namespace game::home_lib_inventory
