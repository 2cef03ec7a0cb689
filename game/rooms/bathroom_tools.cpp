// The bathroom's smaller props: the shampoo shelf and its bottles, the sink, the mirror
// cabinet, the toothbrush and the fur brush kept in it, and the laundry basket.
#include <cmath>

#include "game/core/utils.hpp"
#include "game/rooms/home_bathroom_internal.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

using namespace bathroom_detail;
using engine::TouchPhase;
using engine::display::Node;

namespace {
std::string accessory(const std::string& file) { return std::string(kBathroomImages) + "accessories/" + file; }
}  // namespace

// ---- shampoo shelf ----

void ShampooShelf::set(int wanted) {
  enabled = false;
  // A row that is missing or has no image still gets the old boards destroyed, so the shelf is
  // then left without boards.
  const Json row = bathroom_row(def_name, wanted);
  id = wanted;
  int n = 0;
  for (double by : {-40.0, 0.0, 40.0}) {
    const std::string key = "shelf_" + std::to_string(++n);
    destroy_item(key);
    if (!row.is_object() || !row.contains("image")) continue;
    // Each pass starts from a fresh copy of the row's image, so the offsets do not add up: a row y
    // of 5 puts the boards at -35, 5 and 45.
    Json spec = row["image"];
    spec["y"] = utils::number_field(spec, "y", 0) + by;
    auto board = lib_object::add_image(spec, layers["front"].get()).object;
    if (!board) continue;
    board->name = key;
    items[key] = board;
  }
  enabled = true;
}

// The bottles do not depend on the chosen variant, so set() can swap the boards without touching
// them. Their y values match the board offsets, and anchor_y 1 stands each bottle on that height.
// The shelf must already be owned by a shared_ptr, because the listeners rely on weak_from_this().
void ShampooShelf::load_items() {
  struct Bottle {
    const char* idx;
    const char* color;
    double w;
    double y;
  };
  static const Bottle bottles[] = {{"item_1", "green", 18, -40}, {"item_2", "orange", 19.2, 0}, {"item_3", "pink", 14.4, 40}};
  int n = 0;
  for (const auto& b : bottles) {
    ++n;
    destroy_item(b.idx);
    const std::string num = std::to_string(n);
    Json data = Json::array(
        {Json{{"name", "_control"}, {"is_shampoo", true}, {"color", b.color}, {"idx", b.idx}},
         Json{{"name", "shadow"}, {"image", accessory("bath_shadow_shanpoo_" + num + ".png")}, {"width", b.w}, {"height", 25},
              {"anchor_y", 1}, {"x", 2}},
         Json{{"name", "bottle"}, {"image", accessory("bath_shanpoo_" + num + ".png")}, {"width", b.w}, {"height", 25},
              {"anchor_y", 1}}});
    auto pre = new_preloader(Json{{"data", data}, {"x", 0}, {"y", b.y}}, layers["back"].get());
    pre->name = b.idx;
    pre->props["is_shampoo"] = true;
    pre->props["color"] = b.color;
    pre->props["idx"] = b.idx;
    pre->props["is_bouncing"] = false;
    items[b.idx] = pre;
    std::weak_ptr<Node> w = weak_from_this();
    std::weak_ptr<Node> wb = pre;
    pre->add_touch_listener([w, wb](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<ShampooShelf>(w.lock());
      auto bottle = wb.lock();
      return s && bottle && !s->destroyed() && s->shampoo_touch(e, bottle);
    });
  }
}

// Stretches the bottle for 100 ms and lets it settle for 250 ms, so it refuses another bounce for
// about 350 ms. The flag sits on the bottle's own props, so one moving bottle does not block the
// others.
bool ShampooShelf::bounce(const NodePtr& bottle) {
  if (!bottle || bottle->props.value("is_bouncing", false)) return false;
  bottle->props["is_bouncing"] = true;
  std::weak_ptr<Node> wb = bottle;
  auto id = move(bottle, {{"xScale", 0.9}, {"yScale", 1.1}}, 100, "outSine", [wb] {
    auto b = wb.lock();
    if (!b) return;
    auto back = move(b, {{"xScale", 1}, {"yScale", 1}}, 250, "outSine", [wb] {
      if (auto b2 = wb.lock()) b2->props["is_bouncing"] = false;
    });
    lib_object::set_tween_slot(*b, "bounce", back);
  });
  lib_object::set_tween_slot(*bottle, "bounce", id);
  return true;
}

bool ShampooShelf::shampoo_touch(const engine::TouchEvent& e, const NodePtr& bottle) {
  // A disabled shelf (furniture editing) leaves the bottles alone.
  if (!enabled) return false;
  // A bottle bounces even when no callback is set, and the callback runs only for a tap that
  // started a bounce. A tap in mid-bounce still counts as handled.
  if (e.phase == TouchPhase::began && bounce(bottle) && callback) callback(e, bottle);
  return true;
}

void ShampooShelf::enable(bool on) {
  for (const char* key : {"item_1", "item_2", "item_3"})
    if (auto p = std::dynamic_pointer_cast<Preloader>(find_item(items, key))) p->enable(on);
  enabled = on;
}

ShampooShelfPtr new_bathroom_shelf(Json params, engine::display::Group* group,
                                   std::function<void(const engine::TouchEvent&, const NodePtr&)> callback) {
  auto s = std::make_shared<ShampooShelf>();
  s->params = params;
  s->name = "shampoo_shelf";
  s->callback = std::move(callback);
  // Both layers must exist before set() and load_items(), which draw into them by name. "back" is
  // added first, so the boards in "front" lie over the bottles.
  s->add_layer("back")->name = "back";
  s->add_layer("front")->name = "front";
  s->set(bathroom_variant(params.value("id", Json()), "the shampoo shelf"));
  s->load_items();
  s->x = utils::number_field(params, "x", 0);
  s->y = utils::number_field(params, "y", 0);
  if (group) group->insert(s);
  return s;
}

// ---- sink and mirror cabinet ----

bool Sink::touch_sink(const engine::TouchEvent& e) {
  if (!enabled) return false;
  auto image = find_item(items, "image");
  if (e.phase == TouchPhase::began) {
    if (image) image->set_focus(e.id);
    held_ = true;
  } else if (held_ && (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled)) {
    if (image) image->release_focus(e.id);
    held_ = false;
    // A press counts only if it ends within the bounds of the whole sink, so sliding off before
    // lifting calls it off.
    const auto b = content_bounds();
    if (e.x >= b.x_min && e.x <= b.x_max && e.y >= b.y_min && e.y <= b.y_max && sink_callback) sink_callback();
  }
  return true;
}

SinkPtr new_bathroom_sink(Json params, engine::display::Group* group, PropCallbacks callbacks,
                          std::function<void()> sink_callback) {
  // Read before `params` is moved into the sink, since its contents cannot be relied on
  // afterwards.
  const bool friend_mode = utils::is_true(params, "friend_mode");
  auto s = std::make_shared<Sink>(std::move(params), group, std::move(callbacks));
  s->sink_callback = std::move(sink_callback);
  s->friend_mode = friend_mode;
  std::weak_ptr<Node> w = s;
  // Assigned before create() so that it is in place when create() runs. In friend mode the image
  // gets no listener here, so touch_sink() is not reached through it.
  s->on_set = [w] {
    auto sink = std::static_pointer_cast<Sink>(w.lock());
    if (!sink || sink->friend_mode) return;
    if (auto image = find_item(sink->items, "image")) {
      image->add_touch_listener([w](const engine::TouchEvent& e) {
        auto s2 = std::static_pointer_cast<Sink>(w.lock());
        return s2 && !s2->destroyed() && s2->touch_sink(e);
      });
    }
  };
  s->create();
  return s;
}

FurniturePtr new_bathroom_mirror(Json params, engine::display::Group* group, std::function<bool()> before_open,
                                 std::function<void(bool opened)> on_open) {
  auto m = std::make_shared<Furniture>(std::move(params), group, PropCallbacks{});
  // An empty `before_open` lets the cabinet open; otherwise its answer decides.
  m->on_before_open = [before_open](bool) { return before_open ? before_open() : true; };
  m->on_open = [on_open](bool opened, const NodePtr&) {
    if (on_open) on_open(opened);
  };
  m->create();
  return m;
}

// ---- grooming tools ----

void GroomingTool::activate(bool on) {
  active = on;
  if (tool == "brush") {
    auto act = find_item(items, "brush_active");
    if (auto rest = find_item(items, "brush_inactive")) rest->is_visible = !on;
    if (!act) return;
    act->is_visible = on;
    cancel_transition("activate");
    // The offset is cleared in both directions: switching on slides the picture 10 left and 20 up
    // from here, and switching off leaves nothing over for the next time.
    act->x = act->y = 0;
    if (on) transitions.set("activate", move(act, {{"x", -10}, {"y", -20}}, 100));
    return;
  }
  if (auto full = find_item(items, "toothbrush_glass_full")) full->is_visible = !on;
  if (auto empty = find_item(items, "toothbrush_glass_empty")) empty->is_visible = on;
  handle()->is_visible = on;
  if (on) {
    if (auto img = find_item(items, "toothbrush")) {
      cancel_transition("activate");
      // Half size, turned by 85 and at the origin is the resting pose. park() shrinks the picture
      // back to it and new_bathroom_toothbrush() starts with the same scale and rotation, so the
      // numbers have to change together.
      img->x_scale = img->y_scale = 0.5;
      img->rotation = 85;
      img->x = img->y = 0;
      transitions.set("activate", move(img, {{"xScale", 1}, {"yScale", 1}, {"rotation", 0}, {"x", -35}, {"y", -5}}, 100));
    }
  }
}

void GroomingTool::park(std::function<void()> done) {
  // Makes touch() refuse the tool until the flight ends. The flag is cleared after `done`, so
  // `done` still sees the tool as parking.
  is_parking = true;
  cancel_transition("park");
  if (tool == "brush") {
    activate(false);
    transitions.set("park", move(handle(), {{"x", rest_x}, {"y", rest_y}}, 250, "outSine", guard([this, done] {
                                   if (done) done();
                                   is_parking = false;
                                 })));
    return;
  }
  // The toothbrush flies home from wherever its group is drawn now.
  double cx = 0, cy = 0, tx = -5, ty = -23;
  // (-5, -23) is the handle's place inside the tool. It is taken through content coordinates into
  // the space of the group that holds the handle now; if that is still the tool, the result is
  // (-5, -23) again. With no parent the starting values stand.
  local_to_content(-5, -23, cx, cy);
  if (auto* p = handle()->parent()) p->content_to_local(cx, cy, tx, ty);
  if (auto img = find_item(items, "toothbrush")) {
    cancel_transition("activate");
    transitions.set("activate", move(img, {{"xScale", 0.5}, {"yScale", 0.5}, {"x", 0}, {"y", 0}, {"rotation", 85}}, 100));
  }
  transitions.set("park", move(handle(), {{"x", tx}, {"y", ty}}, 250, "outSine", guard([this, done] {
                                 // The flight's target was measured in the group that held the
                                 // handle, so once the handle is back in the tool its position is
                                 // written again in the tool's own space.
                                 activate(false);
                                 insert(handle());
                                 handle()->x = -5;
                                 handle()->y = -23;
                                 if (done) done();
                                 is_parking = false;
                               })));
}

bool GroomingTool::touch(const engine::TouchEvent& e) {
  if (!enabled || is_parking) return false;
  engine::display::Group* parent = handle()->parent();
  double px = e.x, py = e.y;
  if (parent) parent->content_to_local(e.x, e.y, px, py);
  if (e.phase == TouchPhase::began) {
    handle()->set_focus(e.id);
    held_ = true;
    // The callback may move the handle into another group, so the parent and the finger's position
    // in it are looked up again before the handle is placed.
    if (began_callback) began_callback(handle());
    activate(true);
    // The tool's origin jumps to the finger, in whatever group it is drawn now.
    parent = handle()->parent();
    if (parent) parent->content_to_local(e.x, e.y, px, py);
    handle()->x = px;
    handle()->y = py;
    rt().bus().post("nosing", Json{{"target", handle()->name}, {"item", tool}, {"spawn_offset_x", 0}, {"spawn_offset_y", 0}});
    return true;
  }
  if (!held_) return true;
  if (e.phase == TouchPhase::moved) {
    handle()->x = px;
    // The limit is in the coordinates of the handle's parent. Above it the height stays as it was
    // while x goes on following: with a limit of 100, a finger at y 80 changes only x.
    if (!limit_top || py >= *limit_top) handle()->y = py;
    if (auto& check = globals().utils.check_object_position) check(handle().get(), Json::object());
    if (moved_callback) moved_callback(handle());
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    handle()->release_focus(e.id);
    held_ = false;
    // Letting go neither sends the tool home nor resets its look. That takes a call to park().
    if (ended_callback) ended_callback(handle());
  }
  return true;
}

namespace {
GroomingToolPtr make_tool(const std::string& tool, const Json& params, engine::display::Group* group) {
  auto t = std::make_shared<GroomingTool>();
  t->tool = tool;
  t->name = tool;
  t->params = params;
  // The starting position is also kept as the place the brush flies back to. A `limit_top` that is
  // missing or not a number leaves the upward drag unlimited.
  t->rest_x = t->x = utils::number_field(params, "x", 0);
  t->rest_y = t->y = utils::number_field(params, "y", 0);
  if (params.contains("limit_top") && params["limit_top"].is_number()) t->limit_top = params["limit_top"].get<double>();
  if (group) group->insert(t);
  return t;
}
// `t` handles the events while `on` carries the listener. The tool holds that node, or is that
// node, so a strong pointer here would form a cycle and keep both alive.
void listen(const GroomingToolPtr& t, const NodePtr& on) {
  std::weak_ptr<Node> w = t;
  on->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<GroomingTool>(w.lock());
    return s && !s->destroyed() && s->touch(e);
  });
}
NodePtr add_named(GroomingTool& t, engine::display::Group* parent, const std::string& key, Json spec) {
  auto made = lib_object::add_image(spec, parent).object;
  if (!made) return nullptr;
  made->name = key;
  t.items[key] = made;
  return made;
}
}  // namespace

GroomingToolPtr new_bathroom_toothbrush(Json params, engine::display::Group* group) {
  auto t = make_tool("toothbrush", params, group);
  add_named(*t, t.get(), "toothbrush_glass_empty",
            Json{{"image", accessory("bath_toothbrush_pot_empty.png")}, {"width", 24}, {"height", 36}, {"anchor_y", 1}});
  add_named(*t, t.get(), "toothbrush_glass_full",
            Json{{"image", accessory("bath_toothbrush_pot_full.png")}, {"width", 24}, {"height", 43}, {"anchor_y", 1}});
  auto g = std::make_shared<engine::display::Group>();
  g->name = "toothbrush_handle";
  g->x = -5;
  g->y = -23;
  // activate(false) hides this group at rest, so it is marked hit-testable to go on taking the
  // press that picks the toothbrush up.
  g->is_hit_testable = true;
  t->insert(g);
  t->handle_part = g;
  auto img = add_named(*t, g.get(), "toothbrush",
                       Json{{"image", accessory("bath_toothbrush_active.png")}, {"width", 69}, {"height", 18}});
  if (img) {
    img->x_scale = img->y_scale = 0.5;
    img->rotation = 85;
  }
  // An invisible upright area to grab: the resting picture itself is only 34.5 by 9, half of 69 by
  // 18, and turned by 85.
  auto grab = std::make_shared<engine::display::Rect>(30, 50);
  grab->name = "toothbrush_grab";
  grab->alpha = 0;
  grab->is_hit_testable = true;
  g->insert(grab);
  t->items["toothbrush_grab"] = grab;
  listen(t, g);
  t->activate(false);
  return t;
}

GroomingToolPtr new_bathroom_brush(Json params, engine::display::Group* group) {
  auto t = make_tool("brush", params, group);
  add_named(*t, t.get(), "brush_inactive", Json{{"image", accessory("bath_brush.png")}, {"width", 24}, {"height", 43}});
  add_named(*t, t.get(), "brush_active", Json{{"image", accessory("bath_brush_action.png")}, {"width", 23}, {"height", 42}});
  // The brush has no separate handle part. The whole tool is dragged, so it listens on itself.
  listen(t, t);
  t->activate(false);
  return t;
}

// ---- laundry basket ----

NodePtr LaundryBasket::bundle() const { return find_item(items, "laundry"); }

bool LaundryBasket::touch(const engine::TouchEvent& e) {
  auto b = bundle();
  // Once to_washer() has removed the bundle, the basket no longer handles touches.
  if (!enabled || is_parking || !b) return false;
  if (e.phase == TouchPhase::began) {
    b->set_focus(e.id);
    held_ = true;
    double bx = 0, by = 0;
    b->parent()->local_to_content(b->x, b->y, bx, by);
    // Keeps the distance from the bundle's centre to the finger, so the bundle does not jump when
    // grabbed: picked up 10 right of its centre, it stays 10 left of the finger.
    dx_ = e.x - bx;
    dy_ = e.y - by;
    picked_up = false;
    if (callback) callback(e);
    return true;
  }
  if (!held_) return true;
  if (e.phase == TouchPhase::moved) {
    const double wx = std::clamp(e.x - dx_, min_x, max_x), wy = std::clamp(e.y - dy_, min_y, max_y);
    double lx = 0, ly = 0;
    content_to_local(wx, wy, lx, ly);
    // Until it is clear of the basket the bundle moves only up and down. The height tested comes
    // from the previous move: from rest at -40, a move to -65 only sets y, and the next one puts
    // the bundle in the front layer and slides x to the finger.
    if (picked_up) {
      b->x = lx;
    } else if (b->y < -60) {
      layers["front"]->insert(b);
      picked_up = true;
      cancel_transition("pick_up");
      transitions.set("pick_up", move(b, {{"x", lx}}, 100));
    }
    b->y = ly;
    if (auto& check = globals().utils.check_object_position) check(b.get(), Json::object());
    if (callback) callback(e);
  } else if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
    b->release_focus(e.id);
    held_ = false;
    cancel_transition("pick_up");
    if (callback) callback(e);
  }
  return true;
}

// Limits for the bundle's centre in content coordinates, keeping its 72 by 53 picture on screen
// with 10 to spare at the sides and 50 at the top. With screen_left at 0, min_x is 0 + 36 + 10 =
// 46.
void LaundryBasket::bound_to_view() {
  const auto& sh = shared();
  const double hw = 36, hh = 26.5;  // half the bundle's size
  min_x = sh.screen_left + hw + 10;
  max_x = sh.screen_right - hw - 10;
  min_y = sh.screen_top + hh + 50;
  max_y = sh.screen_bottom - hh;
}

// After this bundle() returns null, so park() returns without calling `done`.
void LaundryBasket::to_washer() { destroy_item("laundry"); }

void LaundryBasket::park(std::function<void()> done, bool immediate) {
  cancel_transition("park");
  cancel_transition("pick_up");
  auto b = bundle();
  if (!b) return;
  // The instant way also clears is_parking, because the cancel above may have cut short a flight
  // whose ending would have cleared it.
  if (immediate) {
    layers["back"]->insert(b);
    b->x = 0;
    b->y = -40;
    b->x_scale = b->y_scale = 1;
    if (done) done();
    is_parking = false;
    return;
  }
  is_parking = true;
  // The bundle first flies to 30 above its resting place and only there changes to the back layer,
  // so it drops in behind the basket's front. The flight takes 250 ms and the drop 100 ms.
  transitions.set("park", move(b, {{"x", 0}, {"y", -70}, {"xScale", 1}, {"yScale", 1}}, 250, "inSine", guard([this, done] {
                                 auto b2 = bundle();
                                 if (!b2) return;
                                 layers["back"]->insert(b2);
                                 transitions.set("park", move(b2, {{"y", -40}}, 100, "outSine", guard([this, done] {
                                                                if (done) done();
                                                                is_parking = false;
                                                              })));
                               })));
}

void LaundryBasket::destroy() {
  callback = nullptr;
  LibObject::destroy();
}

LaundryBasketPtr new_laundry_basket(Json params, engine::display::Group* group,
                                    std::function<void(const engine::TouchEvent&)> callback) {
  auto basket = std::make_shared<LaundryBasket>();
  basket->name = "laundry";
  basket->params = params;
  basket->callback = std::move(callback);
  basket->add_layer("back")->name = "back";
  basket->add_layer("front")->name = "front";
  const std::string dir = std::string(kBathroomImages) + "washer/";
  struct PartSpec {
    const char* key;
    const char* file;
    double w, h, x, y, anchor_y;
    const char* layer;
  };
  // Layers and row order decide what covers what: the bundle lies over the basket's back and under
  // its front. It is 53 high and centred at -40, so it reaches up to -66.5, which is 14.5 above
  // the 52-high basket.
  static const PartSpec parts[] = {{"back", "laundry_basket.png", 90, 52, 0, 0, 1, "back"},
                                   {"laundry", "laundry.png", 72, 53, 0, -40, 0.5, "back"},
                                   {"front", "laundry_basket_front.png", 90, 52, 0, 0, 1, "front"},
                                   {"sock", "laundry_sock.png", 13, 20, -1, -29, 0.5, "front"}};
  for (const auto& p : parts) {
    auto made = lib_object::add_image(Json{{"image", dir + p.file}, {"width", p.w}, {"height", p.h}, {"x", p.x}, {"y", p.y},
                                           {"anchor_y", p.anchor_y}},
                                      basket->layers[p.layer].get())
                    .object;
    if (!made) continue;
    made->name = std::string("basket_") + p.key;
    basket->items[p.key] = made;
  }
  if (auto b = basket->bundle()) {
    // Only the node's name changes. Its key in `items` stays "laundry", which bundle() and
    // to_washer() look up.
    b->name = "laundry_bundle";
    std::weak_ptr<Node> w = basket;
    b->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<LaundryBasket>(w.lock());
      return s && !s->destroyed() && s->touch(e);
    });
    basket->bound_to_view();
  }
  basket->x = utils::number_field(params, "x", 0);
  basket->y = utils::number_field(params, "y", 0);
  if (group) group->insert(basket);
  basket->enable(true);
  return basket;
}

}  // namespace game::home_lib_inventory
