/*
 * Builds touchable room props from catalogue rows and turns touches on them into state changes,
 * animations and callbacks. A factory makes the shared object, gives it what its set() will need
 * (layers, callback), and then calls create(), which leads to set() with the variant's pictures.
 * Pictures are kept by name in the object's items map, which the switching, progress and animation
 * code looks up later. Touch listeners hold their prop weakly, and timers and tween callbacks go
 * through guard(). The digital font and the bag's colour live in globals() and are shared by the
 * props that use them.
 */
#include "game/rooms/small_props.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

namespace {


double num(const Json& t, const char* key, double fallback) { return utils::number_field(t, key, fallback); }

// A missing coordinate becomes 0, and a null group leaves the object without a parent. The object
// must already be owned by a shared_ptr, because insertion goes through shared_from_this().
void place(lib_object::LibObject& o, const Json& params, engine::display::Group* group) {
  o.x = num(params, "x", 0);
  o.y = num(params, "y", 0);
  if (group) group->insert(o.shared_from_this());
}

// Fractions are cut and low numbers raised, so 2.9 gives variant 2, and 0 or -3 gives variant 1.
int variant_id(const Json& params) { return std::max(1, int(num(params, "id", 1))); }

// A value that is not an object is replaced by an empty one, since a string key cannot be set on
// an array or a number.
Json with_def(Json params, const char* def_name) {
  if (!params.is_object()) params = Json::object();
  params["def_name"] = def_name;
  return params;
}

// Wraps a member touch handler so that it does nothing once the object is gone.
template <class T, class F>
engine::display::Node::TouchListener listener(const std::shared_ptr<T>& self, F fn) {
  // The listener is stored on the object itself or on a node below it, so a shared_ptr here would
  // form a cycle and keep both alive for good.
  std::weak_ptr<T> w = self;
  return [w, fn](const engine::TouchEvent& e) {
    // The locked pointer keeps the object alive until fn returns, even if the handler drops the
    // last other owner.
    auto s = w.lock();
    return s && !s->destroyed() && fn(*s, e);
  };
}

std::string images(const char* room, const std::string& file) { return std::string(kHomeImages) + room + "/" + file; }

}  // namespace

// A null or missing record just gives null, so callers can pass optional catalogue entries
// straight in. An existing entry under the key is replaced in the map but not taken out of its
// parent, which is why the set() methods call destroy_item first. The name set here also forms the
// tween key in hop_item.
NodePtr add_named_image(lib_object::LibObject& o, const std::string& key, const Json& rec, engine::display::Group* parent) {
  if (!rec.is_object()) return nullptr;
  auto made = lib_object::add_image(rec, parent);
  if (!made.object) return nullptr;
  made.object->name = key;
  o.items[key] = made.object;
  return made.object;
}


// ---- hops ----

bool hop_item(lib_object::LibObject& owner, const NodePtr& item, double rest_y, double height, double rise_ms) {
  const std::string key = "hop_" + item->name;
  if (owner.transitions.contains(key)) return false;
  engine::tween::Params up(rise_ms, "outQuart");
  std::weak_ptr<engine::display::Node> wn = item;
  // The way down starts when the way up ends and is stored under the same key, so the key stays
  // present through both halves and is erased when the bounce ends. With rest_y -124, height 5 and
  // rise_ms 100, the item goes to -129 and is back at -124 after 350 ms. The item is held weakly,
  // so a pending hop does not keep it alive.
  up.on_complete = owner.guard([&owner, wn, key, rest_y] {
    auto n = wn.lock();
    if (!n) return;
    engine::tween::Params down(250, "outBounce");
    down.on_complete = owner.guard([&owner, key] { owner.transitions.erase(key); });
    owner.transitions.set(key, lib_object::tweens().to(n, {{"y", rest_y}}, down));
  });
  owner.transitions.set(key, lib_object::tweens().to(item, {{"y", rest_y - height}}, up));
  return true;
}

// ---- bookshelf ----

namespace {
struct Ornament {
  const char* name;
  const char* kind;
  const char* image;
  double w, h, x, y;
};
// Where the ornaments stand on the shelves (the shelf's bottom centre is 0, 0).
constexpr Ornament kOrnaments[] = {
    {"decor_1", "book", "bookshelf/living_bookshelf_books_1.png", 36, 24, -30, -80},
    {"decor_3", "book", "bookshelf/living_bookshelf_books_3.png", 46, 24, 0, -36},
    {"decor_4", "duck", "bookshelf/living_bookshelf_duck.png", 30, 21, -38, -124},
    {"camera", "camera", "bookshelf/living_camera.png", 30, 21, 32, -80},
};
}  // namespace

Bookshelf::Bookshelf(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Furniture(std::move(p), group, std::move(callbacks)) {
  def_name = "livingroom_bookshelf";
}

// Called once by the factory, after create(). The ornaments are items of their own, apart from the
// variant's pictures, so they stay when set() changes the variant.
void Bookshelf::add_ornaments() {
  auto self = std::static_pointer_cast<Bookshelf>(shared_from_this());
  for (const auto& o : kOrnaments) {
    // With anchor_y 1 the y value is the picture's bottom edge, so an ornament stands on its
    // board: the duck, 21 high at y -124, covers -145 to -124.
    Json spec = {{"image", images("livingroom", o.image)}, {"width", o.w}, {"height", o.h},
                 {"x", o.x},                               {"y", o.y},     {"anchor_y", 1}};
    auto node = add_named_image(*this, o.name, spec, layers["front"].get());
    if (!node) continue;
    node->props["kind"] = o.kind;
    node->props["name"] = o.name;
    node->props["idx"] = o.name;
    // animate() reads the resting height from this record and refuses to hop a node without it.
    node->props["data"] = spec;
    // The node owns this listener, so it is captured weakly as well; a strong pointer would make
    // the node keep itself alive.
    std::weak_ptr<Node> wn = node;
    node->add_touch_listener(listener(self, [wn](Bookshelf& s, const engine::TouchEvent& e) {
      auto n = wn.lock();
      return n && s.touch_decor(n, e);
    }));
  }
}

bool Bookshelf::animate(const NodePtr& o) {
  // Checking the hop key here, before hop_item does, keeps a refused touch from changing the
  // drawing order.
  if (transitions.contains("hop_" + o->name) || !o->props.contains("data") || !o->props["data"].is_object()) return false;
  if (auto* parent = o->parent()) parent->to_front(o.get());
  // The resting height comes from the stored record and not from the node's present y, so repeated
  // hops cannot drift away from the shelf.
  hop_item(*this, o, num(o->props["data"], "y", 0), 5, 100);
  return true;
}

bool Bookshelf::touch_decor(const NodePtr& o, const engine::TouchEvent& e) {
  if (!enabled) return false;
  // Other phases, and touches during a hop, are consumed without a report. Thus one hop gives at
  // most one `nosing` and one decor callback.
  if (e.phase != engine::TouchPhase::began || !animate(o)) return true;
  send_nosing(o, std::static_pointer_cast<Prop>(shared_from_this()), 0, 0);
  if (decor_callback) decor_callback(e);
  return true;
}

BookshelfPtr new_livingroom_bookshelf(Json params, engine::display::Group* group, PropCallbacks callbacks,
                                      std::function<void(const engine::TouchEvent&)> decor_callback) {
  if (params.is_object()) params["def_name"] = "livingroom_bookshelf";
  auto b = std::make_shared<Bookshelf>(std::move(params), group, std::move(callbacks));
  b->decor_callback = std::move(decor_callback);
  b->create();
  b->add_ornaments();
  return b;
}

FurniturePtr new_livingroom_birdstand(Json params, engine::display::Group* group, PropCallbacks callbacks) {
  if (!params.is_object()) params = Json::object();
  params["def_name"] = "livingroom_birdstand";
  return new_furniture(std::move(params), group, std::move(callbacks));
}

// ---- TV ----

void Tv::set(std::optional<int> wanted) {
  // No number means no change: the present variant and its pictures stay.
  if (!wanted) return;
  id = *wanted;
  // The two screen pictures are left alone, so they keep their on or off state through a variant
  // change.
  destroy_item("shadow");
  destroy_item("frame");
  const Json& row = row_for(id);
  add_named_image(*this, "shadow", row.value("shadow", Json()), layers["back"].get());
  add_named_image(*this, "frame", row.value("frame", Json()), layers["front"].get());
}

void Tv::switch_on(bool on) {
  switched_on = on;
  // The count() check matters because items[] would add a null entry for a missing picture and the
  // access would then go through it.
  if (items.count("screen_on")) items["screen_on"]->is_visible = on;
  if (items.count("screen_off")) items["screen_off"]->is_visible = !on;
}

bool Tv::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) {
    // Taking the focus brings the end of this touch here even when the finger has slid off the TV.
    set_focus(e.id);
  } else if (e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) {
    release_focus(e.id);
    const auto b = content_bounds();
    // The release point is compared with the TV's bounds in content coordinates, so a press that
    // slides off is dropped. The focus is already given up by the time the callback runs.
    if (e.x >= b.x_min && e.x <= b.x_max && e.y >= b.y_min && e.y <= b.y_max && callback) callback();
  }
  return true;
}

TvPtr new_livingroom_tv(Json params, engine::display::Group* group, std::function<void()> callback) {
  auto tv = std::make_shared<Tv>(with_def(std::move(params), "livingroom_tv"), group, PropCallbacks{});
  // The layers must exist before the screens are added and before create(), because set() puts the
  // shadow in the back layer and the frame in the front one, with the screens between them.
  for (const char* l : {"back", "middle", "front"}) tv->add_layer(l)->name = l;
  // Both screens have the same size and place, so switching is just a matter of which one is
  // visible.
  for (auto [key, file] : {std::pair{"screen_off", "lcd/living_lcd_screen_off.png"}, {"screen_on", "lcd/living_lcd_screen.png"}})
    add_named_image(*tv, key, Json{{"image", images("livingroom", file)}, {"width", 98}, {"height", 73}}, tv->layers["middle"].get());
  tv->callback = std::move(callback);
  tv->create();
  tv->switch_on(true);
  // Without a callback no listener is added here, so the TV does not take touches that it has no
  // use for.
  if (tv->callback) tv->add_touch_listener(listener(tv, [](Tv& s, const engine::TouchEvent& e) { return s.touch(e); }));
  tv->enable(true);
  return tv;
}

// ---- light switch ----

void LightSwitch::switch_on(bool on, bool silent) {
  if (items.count("on")) items["on"]->is_visible = on;
  if (items.count("off")) items["off"]->is_visible = !on;
  // Stored before the callback runs, so an owner that reads switched_on inside it sees the new
  // state. The callback runs on each call, even when the state stays the same, and passes `silent`
  // through without using it here.
  switched_on = on;
  if (callback) callback(silent);
}

bool LightSwitch::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) {
    // An unset state counts as off, so a first touch turns the switch on. After switch_on the
    // optional holds a value, which the next line relies on.
    switch_on(!switched_on.value_or(false));
    rooms::play(*switched_on ? "light_switch" : "light_switch_off");
  }
  return true;
}

LightSwitchPtr new_light_switch(Json params, engine::display::Group* group, std::function<void(bool)> callback) {
  auto s = std::make_shared<LightSwitch>();
  s->params = params;
  s->kind = utils::text_field(params, "kind", "center");
  const Json& kinds = def_list("light_switch");
  // An unknown kind leaves this null, which leads to the log entry and the center pictures below.
  Json pics = kinds.is_object() && kinds.contains(s->kind) ? kinds[s->kind] : Json();
  if (!pics.is_object()) {
    log("ERROR - no light switch of kind " + s->kind + ": showing the center one");
    pics = kinds.is_object() ? kinds.value("center", Json()) : Json();
  }
  add_named_image(*s, "on", pics.value("on", Json()), s.get());
  // Until the owner calls switch_on, the "on" picture shows while switched_on is still unset. The
  // factory itself does not report a state.
  if (auto off = add_named_image(*s, "off", pics.value("off", Json()), s.get())) off->is_visible = false;
  auto square = std::make_shared<engine::display::Rect>(30, 30);
  square->name = "touch";
  square->is_visible = false;
  // An invisible node normally gets no touches; this flag lets the hidden 30 by 30 square serve as
  // the switch's touch area.
  square->is_hit_testable = true;
  s->insert(square);
  s->items["touch"] = square;
  s->callback = std::move(callback);
  s->add_touch_listener(listener(s, [](LightSwitch& l, const engine::TouchEvent& e) { return l.touch(e); }));
  place(*s, params, group);
  return s;
}

// ---- bedroom lamp ----

void BedroomLamp::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
  for (const char* key : {"shadow", "image", "bulb"}) destroy_item(key);
  const Json& row = row_for(id);
  add_named_image(*this, "shadow", row.value("shadow", Json()), this);
  auto image = add_named_image(*this, "image", row.value("image", Json()), this);
  // The new bulb takes over the lamp's present state, so a lit lamp stays lit in its new variant,
  // and the callback is not called for it.
  if (auto bulb = add_named_image(*this, "bulb", row.value("bulb", Json()), this)) bulb->is_visible = switched_on;
  if (image) {
    auto self = std::static_pointer_cast<BedroomLamp>(shared_from_this());
    // The listener sits on the picture, which set() replaces, so it has to be added again for each
    // variant.
    image->add_touch_listener(listener(self, [](BedroomLamp& l, const engine::TouchEvent& e) { return l.touch(e); }));
  }
}

void BedroomLamp::switch_on(bool on, bool silent) {
  if (items.count("bulb")) items["bulb"]->is_visible = on;
  switched_on = on;
  if (callback) callback(silent);
}

bool BedroomLamp::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) {
    switch_on(!switched_on);
    rooms::play(switched_on ? "light_switch" : "light_switch_off");
  }
  return true;
}

BedroomLampPtr new_bedroom_lamp(Json params, engine::display::Group* group, std::function<void(bool)> callback) {
  auto l = std::make_shared<BedroomLamp>(with_def(std::move(params), "bedroom_lamp"), group, PropCallbacks{});
  // The factory does not call switch_on, so a new lamp starts off with its bulb hidden and its
  // owner is not notified.
  l->callback = std::move(callback);
  l->create();
  l->enable(true);
  return l;
}

// ---- bedroom clock ----

namespace {
struct DigitalFont {
  engine::display::BitmapFontManager manager;
  bool declared = false;
};
}  // namespace

engine::display::BitmapFontPtr digital_font() {
  auto& f = globals().module<DigitalFont>();
  // The flag sits beside the manager in one module record, so the two are created together and the
  // font is added once to each manager.
  if (!f.declared) {
    f.manager.add("digital", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", 18);
    f.declared = true;
  }
  return f.manager.get("digital");
}

void BedroomClock::set_time() {
  const auto t = globals().rt->device_clock().local();
  char h[8], m[8];
  // The clamps keep both numbers to two digits, which fit the buffers with their terminator; the
  // format pads 5 to "05".
  std::snprintf(h, sizeof h, "%02d", std::clamp(t.hour, 0, 23));
  std::snprintf(m, sizeof m, "%02d", std::clamp(t.min, 0, 59));
  if (hours) hours->text = h;
  if (minutes) minutes->text = m;
}

void BedroomClock::start(bool run) {
  // Cancelling first means that repeated calls never leave two timers toggling the colon against
  // each other.
  cancel_timer("update_time");
  // The labels are made on the first call and kept for later variants, which is why set() does not
  // destroy them.
  if (!hours) {
    auto font = digital_font();
    auto make = [&](const char* key, const char* text, double x) {
      auto t = std::make_shared<engine::display::BitmapText>(font, text, 9);
      t->name = key;
      t->x = x;
      t->y = -12.5;
      layers["middle"]->insert(t);
      items[key] = t;
      return t;
    };
    hours = make("hours", "00", -9);
    minutes = make("minutes", "00", 7.5);
    colon = make("colon", ":", -0.75);
  }
  // Shown at once; otherwise new labels would read 00:00 until the first tick a second later.
  set_time();
  if (!run) return;
  // The count of 0 repeats without end. The colon flips at each tick, so it is visible for one
  // second and hidden for the next, while the time is read afresh.
  timers.set("update_time", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
                                                          if (colon) colon->is_visible = !colon->is_visible;
                                                          set_time();
                                                        }),
                                                        0));
}

void BedroomClock::set_color(const Json& rgb) {
  // White is the untinted colour. Without an rgb record the labels go back to it, so the tint of
  // an earlier variant does not remain; a missing channel counts as 255.
  engine::display::Color c{1, 1, 1, 1};
  if (rgb.is_object()) {
    auto k = utils::rgb2kel(Json::array({utils::number_field(rgb, "r", 255), utils::number_field(rgb, "g", 255),
                                         utils::number_field(rgb, "b", 255)}));
    c = {float(k[0]), float(k[1]), float(k[2]), 1};
  }
  for (auto& t : {hours, minutes, colon})
    if (t) t->color = c;
}

void BedroomClock::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
  cancel_timer("update_time");
  for (const char* key : {"shadow", "image", "shine"}) destroy_item(key);
  const Json& row = row_for(id);
  // The shadow and the body lie behind the digits of the middle layer, and the shine lies over
  // them.
  add_named_image(*this, "shadow", row.value("shadow", Json()), layers["back"].get());
  add_named_image(*this, "image", row.value("image", Json()), layers["back"].get());
  add_named_image(*this, "shine", row.value("shine", Json()), layers["front"].get());
  // start() has to come before set_color(), because on the first call it creates the labels that
  // are to be tinted.
  start(true);
  set_color(row.value("rgb", Json()));
}

BedroomClockPtr new_bedroom_clock(Json params, engine::display::Group* group) {
  auto c = std::make_shared<BedroomClock>(with_def(std::move(params), "bedroom_clock"), group, PropCallbacks{});
  // start() inserts the labels into the middle layer without a null check, so the layers have to
  // be there before create() leads to set().
  for (const char* l : {"back", "middle", "front"}) c->add_layer(l)->name = l;
  c->create();
  c->enable(true);
  return c;
}

// ---- bedroom shelf ----

void BedroomShelf::set(std::optional<int> wanted) {
  if (!wanted) return;
  // Touches are refused while the pictures are being replaced; the shelf is enabled again at the
  // end.
  enable(false);
  id = *wanted;
  destroy_item("image");
  destroy_item("books_shadow");
  destroy_item("books");
  if (auto it = groups.find("books"); it != groups.end()) {
    // Erasing the map entry alone would leave the old group in its layer, so it is first taken out
    // of its parent.
    it->second->remove_self();
    groups.erase(it);
  }
  const Json& row = row_for(id);
  add_named_image(*this, "image", row.value("image", Json()), layers["back"].get());
  if (row.contains("books") && row["books"].is_object()) {
    auto group = add_group("books", "front");
    group->name = "books";
    add_named_image(*this, "books_shadow", row.value("books_shadow", Json()), group.get());
    add_named_image(*this, "books", row["books"], group.get());
    if (callback) {
      auto self = std::static_pointer_cast<BedroomShelf>(shared_from_this());
      // The listener belongs to the group that holds the books, so the rest of the shelf takes no
      // touches through it. Each rebuild makes a new group and needs a new listener.
      group->add_touch_listener(listener(self, [](BedroomShelf& s, const engine::TouchEvent& e) { return s.touch(e); }));
    }
  }
  enable(true);
}

bool BedroomShelf::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  // A missing "books" group means the variant has no books: the touch is consumed, but nothing is
  // sent.
  if (e.phase == engine::TouchPhase::began)
    if (auto it = groups.find("books"); it != groups.end()) {
      send_nosing(it->second, std::static_pointer_cast<Prop>(shared_from_this()), 0, 0);
      if (callback) callback(e);
    }
  return true;
}

BedroomShelfPtr new_bedroom_shelf(Json params, engine::display::Group* group, std::function<void(const engine::TouchEvent&)> callback) {
  auto s = std::make_shared<BedroomShelf>(with_def(std::move(params), "bedroom_shelf"), group, PropCallbacks{});
  // Must be set before create(), because set() adds the listener to the books only if it finds a
  // callback.
  s->callback = std::move(callback);
  for (const char* l : {"back", "front"}) s->add_layer(l)->name = l;
  s->create();
  return s;
}

// ---- shopping bag ----

namespace {
struct BagColour {
  // 0 means not drawn yet; none of the possible colours is 0.
  int colour = 0;
};
}  // namespace

int clothes_bag_color() {
  auto& c = globals().module<BagColour>();
  if (c.colour == 0) {
    constexpr int kColours[] = {1, 3, 5, 7};
    // The draw counts from 1, hence the subtraction: a 3 picks index 2, which is colour 5.
    c.colour = kColours[rt().random()(4) - 1];
  }
  return c.colour;
}

namespace {
// The squash: vertical scale 0.9, 1, 0.95, 1, 0.98, 1 over 615 ms.
struct SquashStep {
  double scale, ms;
};
constexpr SquashStep kSquash[] = {{0.9, 150}, {1, 125}, {0.95, 100}, {1, 90}, {0.98, 80}, {1, 70}};
}  // namespace

bool BedroomBag::touch(const engine::TouchEvent& e) {
  // `held` is set from the first touch until the squash ends, so further touches are consumed
  // without starting a second squash or logging again.
  if (e.phase != engine::TouchPhase::began || held) return true;
  held = true;
  set_focus(e.id);
  utils::logEvent("bedroom_shopping_bag",
                  Json{{"shopping_item", {{"value", std::to_string(int(num(params, "colour", 1)))}, {"kind", "string"}}}});
  squash(0, e.id);
  return true;
}

// Runs one tween per call, and its completion calls this again with the next index. After the last
// entry, or at once if there is no bag picture, it ends the touch and presses the buy button.
// Since the table ends on scale 1, the bag is back at full height by then.
void BedroomBag::squash(std::size_t step, int touch_id) {
  auto bag = items.count("bag") ? items["bag"] : nullptr;
  if (step == std::size(kSquash) || !bag) {
    // The bag is released before the button is handled, so it is ready for a new touch whatever
    // the handler does; without a main interface the squash just ends.
    held = false;
    release_focus(touch_id);
    if (auto hud = home_lib_interface::main_interface())
      hud->button_handler(Json{{"name", "button_buy"}, {"which", "clothes"}, {"no_transition", true}});
    return;
  }
  engine::tween::Params p(kSquash[step].ms);
  p.on_complete = guard([this, step, touch_id] { squash(step + 1, touch_id); });
  transitions.set("squash", lib_object::tweens().to(bag, {{"yScale", kSquash[step].scale}}, p));
}

BedroomBagPtr new_bedroom_bag(Json params, engine::display::Group* group) {
  auto b = std::make_shared<BedroomBag>();
  b->params = params.is_object() ? params : Json::object();
  const int colour = clothes_bag_color();
  b->params["colour"] = colour;
  add_named_image(*b, "shadow", Json{{"image", images("bedroom", "shopping_bag_shadow.png")}, {"width", 70}, {"height", 21}}, b.get());
  // Anchored at its bottom edge, the bag shrinks towards the floor. At 75 high and y 5 it covers
  // -70 to 5, and at scale 0.9 it covers -62.5 to 5.
  add_named_image(*b, "bag",
           Json{{"image", images("bedroom", "shopping_bag_" + std::to_string(colour) + ".png")},
                {"width", 69},
                {"height", 75},
                {"anchor_y", 1},
                {"y", 5}},
           b.get());
  // This scales the whole prop, while the squash scales the picture inside it, so the two do not
  // overwrite each other.
  b->x_scale = b->y_scale = 0.95;
  b->add_touch_listener(listener(b, [](BedroomBag& s, const engine::TouchEvent& e) { return s.touch(e); }));
  place(*b, b->params, group);
  return b;
}

// ---- oven timer ----

void OvenTimer::set_progress(int n) {
  // With 5 steps, 9 becomes 5 and -1 becomes 0. The clamp needs `steps` not to be negative, which
  // the factory sees to.
  curr_step = std::clamp(n, 0, steps);
  for (int i = 1; i <= steps; ++i)
    if (auto it = items.find("step_" + std::to_string(i)); it != items.end()) it->second->is_visible = i <= curr_step;
}

void OvenTimer::start(bool run, std::function<void()> done, std::optional<double> total_ms) {
  // The old timer and its progress are cleared even when `run` is false, so start(false) serves as
  // a reset.
  cancel_timer("start");
  set_progress(0);
  if (!run || steps <= 0) return;
  // A positive total is shared out, so 5000 ms over 5 steps gives 1000 ms each. Otherwise
  // step_time applies, or 500 ms if that is not positive.
  double interval = total_ms && *total_ms > 0 ? *total_ms / steps : (step_time > 0 ? step_time : 500);
  timers.set("start", lib_object::timers().after(interval, guard([this, done](const engine::TimerEvent&) {
                                                  set_progress(curr_step + 1);
                                                  // The timer fires `steps` times and each firing adds
                                                  // one from 0, so the count is reached at the last
                                                  // firing. With no steps the method has already
                                                  // returned and `done` is not called.
                                                  if (curr_step >= steps && done) done();
                                                }),
                                                steps));
}

OvenTimerPtr new_oven_timer(Json params, engine::display::Group* group) {
  auto t = std::make_shared<OvenTimer>();
  t->params = params;
  t->id = variant_id(params);
  t->step_time = num(params, "step_time", 500);
  for (const char* l : {"back", "front"}) t->add_layer(l)->name = l;
  const Json& list = def_list("timers");
  const Json* row = &variant_row(list, t->id);
  if (!row->is_object()) {
    log("ERROR - timers has no variant " + std::to_string(t->id) + ": showing variant 1");
    row = &variant_row(list, 1);
  }
  t->steps = std::max(0, int(num(*row, "steps", 5)));
  add_named_image(*t, "bg", row->value("bg", Json()), t->layers["back"].get());
  const Json step = row->value("step", Json());
  // Neighbouring steps are one unit more than a step's width apart, which leaves a gap of 1.
  const double spacing = num(step, "width", 0) + 1;
  for (int i = 1; i <= t->steps; ++i) {
    const std::string key = "step_" + std::to_string(i);
    // A record of its own, such as "step_3", takes precedence over the common "step" record, but
    // its x is still replaced below.
    Json spec = row->contains(key) && (*row)[key].is_object() ? (*row)[key] : step;
    if (!spec.is_object()) continue;
    // Centres the row on 0: with 5 steps and a spacing of 11, the x values are -22, -11, 0, 11 and
    // 22.
    spec["x"] = (i - 1 - (t->steps - 1) / 2.0) * spacing;
    add_named_image(*t, key, spec, t->layers["front"].get());
  }
  // Hides the steps, which were just added as visible pictures.
  t->start(false);
  place(*t, params, group);
  return t;
}

}  // namespace game::home_lib_inventory
