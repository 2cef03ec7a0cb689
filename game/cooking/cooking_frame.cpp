// The recipe scenes' shared frame: the scene module, the cooking scene object's build, its
// presets, hint bouncer, progress bars, small tween, sound and mask utilities, and the buttons.
#include "game/cooking/cooking_frame.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "engine/widgets/button.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::cooking {

using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

namespace {


const engine::log::Logger& log() {
  static const engine::log::Logger l{"COOKING"};
  return l;
}

// Holds the scene object weakly, so this global record does not prolong its life:
// current_scene_object() returns null once the scene and the view have let go of it.
struct Visit {
  std::weak_ptr<CookingSceneObject> object;
};
Visit& visit() { return globals().module<Visit>(); }

// A key that is absent, or that holds something other than a number (a quoted "12", say), gives
// the fallback, so a table row may leave out whatever it does not need.
double num(const Json& row, const char* key, double fallback = 0) {
  auto it = row.find(key);
  return it != row.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace

// ---------------------------------------------------------------- tables and small rules

const Json& table(const std::string& file) {
  struct Data {
    std::map<std::string, Json> tables;
  };
  // Tables are cached by file name for the life of the globals. The reference handed out stays
  // valid while further tables load, because a std::map does not move its entries when it grows.
  auto& tables = globals().module<Data>().tables;
  auto it = tables.find(file);
  if (it != tables.end()) return it->second;
  auto loaded = utils::loadTable(file, utils::Base::resource);
  if (!loaded || !loaded->is_object()) {
    log().always(file + " is missing or does not parse");
    // A failed load is cached as an empty object. Callers can go on using value() with their
    // fallbacks, and the message is logged once per file rather than at each lookup.
    loaded = Json::object();
  }
  return tables.emplace(file, std::move(*loaded)).first->second;
}

const Json& frame_def() { return table("data/cooking/cooking_frame.json"); }

// The variant is a row number counted from 1. With five rows, 3 reads rows[2], while 0, 2.5, 9 or
// a null pointer fall back to row 1. If the chosen row is absent or has fewer than three entries,
// a built-in colour is returned. Results are 0 to 1 where the table holds 0 to 255.
std::array<double, 3> furniture_color(const Json* variant) {
  // value() returns a copy; binding it to a const reference keeps that temporary alive until the
  // function ends.
  const Json& rows = frame_def().value("furniture_colors", Json::array());
  std::size_t row = 1;
  if (variant && variant->is_number()) {
    const double v = variant->get<double>();
    // The range is checked before the cast, since converting a NaN or an out-of-range double to an
    // integer is undefined.
    if (std::isfinite(v) && v >= 1 && v == std::floor(v) && v <= double(rows.size())) row = std::size_t(v);
  }
  if (rows.size() < row || !rows[row - 1].is_array() || rows[row - 1].size() < 3) return {1, 112 / 255.0, 67 / 255.0};
  const Json& c = rows[row - 1];
  return {c[0].get<double>() / 255, c[1].get<double>() / 255, c[2].get<double>() / 255};
}

double now_ms() { return rt().clock().now_ms(); }
long long random(long long a, long long b) { return rt().random()(a, b); }
// Looks at the node's own "transition" slot, which tween_to() fills. A move begun with tween() is
// recorded on the scene object instead, so it does not count here.
bool is_tweening(const Node& n) { return lib_object::tween_slot(n, "transition") != 0; }
double row_number(const Json& row, const char* key, double fallback) { return num(row, key, fallback); }
double frame_time() { return globals().frame_time; }
engine::particles::Kit& kit() { return lib_particles::particles(); }

// Both origins are taken to content coordinates first, so nodes in different groups can be
// compared, such as a carried object and its target.
double distance(const Node& a, const Node& b) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  content_position(a, ax, ay);
  content_position(b, bx, by);
  return std::hypot(ax - bx, ay - by);
}

// Replaces the first {key} and no later ones; the 2 accounts for the braces. "flour_{n}" with key
// "n" and value "3" becomes "flour_3", and a text without the key comes back unchanged.
std::string fill_in(std::string text, const std::string& key, const std::string& value) {
  const auto at = text.find("{" + key + "}");
  if (at != std::string::npos) text.replace(at, key.size() + 2, value);
  return text;
}

// x and y are in the parent's coordinates, so it is the parent's transform that applies, not the
// node's own. A node without a parent is taken to be in content coordinates already.
void content_position(const Node& n, double& x, double& y) {
  if (auto* p = n.parent()) p->local_to_content(n.x, n.y, x, y);
  else x = n.x, y = n.y;
}

// Moves a node to another group without shifting its origin on screen. The content position must
// be read before the insert, while the old parent still applies. Scale and rotation are left
// alone, so the node changes its look if the two groups are scaled or turned differently. An index
// past the end is cut to the end.
void reparent(const NodePtr& node, const GroupPtr& into, std::optional<std::size_t> index) {
  if (!node || !into) return;
  double cx = 0, cy = 0, lx = 0, ly = 0;
  content_position(*node, cx, cy);
  into->content_to_local(cx, cy, lx, ly);
  if (index) into->insert(std::min(*index, into->num_children()), node);
  else into->insert(node);
  node->x = lx;
  node->y = ly;
}

SettledPicture::SettledPicture(double w, double h) : Snapshot(w, h) {
  name = "settled_picture";
  hit.kind = engine::display::HitArea::polygon;  // no points: never hit; the hidden objects are
}

// Reports the bounds of the first object settled into the picture instead of the picture's own
// box, so the padding of the box does not enlarge the group's bounds. This holds while that object
// is still in the same parent; otherwise the result shrinks to the single point of the picture's
// origin.
Node::Bounds SettledPicture::bounds_under(const engine::display::Affine& t) const {
  // t carries the picture's own offset (it is never scaled or turned): take it off again.
  const engine::display::Affine inner = t * engine::display::Affine{1, 0, 0, 1, -x, -y};
  if (auto f = first.lock(); f && f->parent() == parent()) return f->bounds_under(inner * f->local_transform());
  Bounds b;
  t.apply(0, 0, b.x_min, b.y_min);
  b.x_max = b.x_min;
  b.y_max = b.y_min;
  return b;
}

namespace {

// The bounds must be in the coordinates of the box's parent. The box is taken as centred on its x
// and y, unscaled and unturned.
bool inside(const Node::Bounds& b, const Node& box) {
  return b.x_min >= box.x - box.width() / 2 && b.x_max <= box.x + box.width() / 2 && b.y_min >= box.y - box.height() / 2 &&
         b.y_max <= box.y + box.height() / 2;
}

// A picture covering the box x0..x1, y0..y1 of the group. When the group is drawn unscaled and
// unturned, its texels are made to fall exactly on the window's pixels, so that the picture
// shows what the objects drew themselves, not a resampling of it.
std::shared_ptr<SettledPicture> make_picture(const Group& group, double x0, double y0, double x1, double y1) {
  const engine::display::Affine t = group.content_transform();
  auto* r = globals().rt;
  // Window pixels per content unit; without a runtime one unit counts as one pixel.
  const double s = r ? r->screen().scale() : 1;
  double w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // A scaled or turned group cannot be lined up with the pixels by a shift alone, so there the box
  // is used just as given.
  if (t.a == 1 && t.d == 1 && t.b == 0 && t.c == 0 && s > 0) {
    // The size is rounded up to an even number of pixels, plus one pixel of margin on either side.
    // A width of 100 at scale 1.5 is 150 pixels, which gives 2 * 75 + 2 = 152. Being even, it puts
    // the centre on a whole pixel too. The margin also makes up for left and top being rounded
    // down.
    const double pw = 2 * std::ceil(w * s / 2) + 2, ph = 2 * std::ceil(h * s / 2) + 2;
    const double left = std::floor(r ? r->screen().offset_x() + s * (t.tx + x0) : x0) - 1;
    const double top = std::floor(r ? r->screen().offset_y() + s * (t.ty + y0) : y0) - 1;
    w = pw / s;
    h = ph / s;
    // The way back from window pixels to the group: take off the screen offset, divide by the
    // scale, take off the group's own shift, then add half the size because x and y name the
    // centre.
    cx = (left - (r ? r->screen().offset_x() : 0)) / s - t.tx + w / 2;
    cy = (top - (r ? r->screen().offset_y() : 0)) / s - t.ty + h / 2;
  }
  auto p = std::make_shared<SettledPicture>(w, h);
  p->x = cx;
  p->y = cy;
  return p;
}

}  // namespace

// Draws a copy of the image into a picture just below it and hides the original, so many resting
// images become one. With children [A, B], settling A gives [A, picture, B]; settling B then finds
// the picture right below it, reuses it and gives [A, B, picture]. Returns false and changes
// nothing if the object cannot be taken over: it is no Image, is hidden, is not in this group, or
// has a mask, path, effect, matrix or blend that the plain copy would lose.
bool settle_into_picture(Group& group, const NodePtr& object, double x0, double y0, double x1, double y1) {
  auto* img = dynamic_cast<Image*>(object.get());
  if (!img || object->parent() != &group || !object->is_visible || object->use_matrix || object->mask ||
      object->path.any() || !object->effect.name.empty() || object->blend != engine::display::BlendMode::normal ||
      object->alpha <= 0 || x1 - x0 < 1 || y1 - y0 < 1)
    return false;
  const Node::Bounds b = object->bounds_under(object->local_transform());
  const int at = group.index_of(object.get());
  auto below = at > 0 ? std::dynamic_pointer_cast<SettledPicture>(group.child(std::size_t(at - 1))) : nullptr;
  // A picture that does not contain the whole object would cut it off, so a new one is started
  // above it.
  if (below && !inside(b, *below)) below.reset();
  if (!below) {
    below = make_picture(group, x0, y0, x1, y1);
    // Checked before the insert, so an object reaching outside the given box leaves the group as
    // it was.
    if (!inside(b, *below)) return false;
    // bounds_under() answers with this object's bounds from now on.
    below->first = object;
    group.insert(std::size_t(at), below);
  }
  // The copy sits where the object sits, relative to the picture's centre.
  auto copy = std::make_shared<Image>(img->file, img->width(), img->height());
  copy->name = img->name;
  copy->src_x = img->src_x, copy->src_y = img->src_y, copy->src_w = img->src_w, copy->src_h = img->src_h;
  copy->x = img->x - below->x;
  copy->y = img->y - below->y;
  copy->x_scale = img->x_scale;
  copy->y_scale = img->y_scale;
  copy->rotation = img->rotation;
  copy->alpha = img->alpha;
  copy->anchor_x = img->anchor_x;
  copy->anchor_y = img->anchor_y;
  copy->tint = img->tint;
  below->canvas->insert(copy);
  // The canvas has gained a child, so the snapshot has to be drawn again to show it.
  below->invalidate_canvas();
  // The copy does the drawing now, while the hidden original stays hit-testable and goes on
  // receiving touches.
  object->is_visible = false;
  object->is_hit_testable = true;
  // Puts the original under the picture. This leaves the picture directly below the next sibling,
  // which is where the next call looks for one to reuse.
  group.insert(std::size_t(group.index_of(below.get())), object);
  return true;
}

// times and scales go together, one scale reached per time in ms. With a null object nothing
// happens and the callback does not run, so nothing that must happen should depend on it alone.
void bounce(const NodePtr& object, std::vector<double> times, std::vector<double> scales, std::function<void()> callback) {
  if (!object) return;
  ui_effects::BounceParams b;
  b.name = "transition";
  b.times = std::move(times);
  b.scales = std::move(scales);
  b.callback = std::move(callback);
  ui_effects::bounce(object, b);
}

// ---------------------------------------------------------------- the scene object

CookingSceneObject::CookingSceneObject(std::string scene)
    : scene_name(std::move(scene)), recipe_(frame_def().value("recipes", Json::object()).value(scene_name, Json::object())) {
  name = scene_name + "_object";
}

// show_hint() and hint_tick() read current_step each time they run, so a running idle hint turns
// to the new step's object without being restarted.
void CookingSceneObject::step_to(const std::string& step) {
  current_step = step;
  utils::log_error_data({scene_name, "step", step});
  cooking_log("step " + step);
}

// The flag lives on the interface layer. build() clears it and press_home() or press_next() sets
// it; neither clears it again, so one press of either button shuts out both for the rest of the
// visit.
bool CookingSceneObject::is_pressed() const {
  auto l = layer("interface");
  return l && l->props.value("isPressed", false);
}

// Looks up with find() rather than [], so asking for an unknown name gives null and leaves no
// empty entry in the map.
NodePtr CookingSceneObject::item(const std::string& key) const {
  auto it = items.find(key);
  return it == items.end() ? nullptr : it->second;
}
GroupPtr CookingSceneObject::group(const std::string& key) const {
  auto it = groups.find(key);
  return it == groups.end() ? nullptr : it->second;
}
GroupPtr CookingSceneObject::layer(const std::string& key) const {
  auto it = layers.find(key);
  return it == layers.end() ? nullptr : it->second;
}

double CookingSceneObject::left() { return lib_dimensions::min_x(); }
double CookingSceneObject::top() { return lib_dimensions::min_y(); }
double CookingSceneObject::right() { return lib_dimensions::max_x(); }
double CookingSceneObject::bottom() { return lib_dimensions::max_y(); }
double CookingSceneObject::visible_width() { return lib_dimensions::W(); }

// The shared table comes first; "recipe" falls back to the recipe's own folder if the table has no
// entry for it. An unknown key gives an empty string, which image_path() takes as "leave the name
// alone".
std::string CookingSceneObject::folder_of(const std::string& key) const {
  const Json& folders = frame_def().value("folders", Json::object());
  if (folders.contains(key) && folders[key].is_string()) return folders[key].get<std::string>();
  if (key == "recipe") return recipe_.value("folder", "");
  return "";
}

// The part before the first slash is a folder key: "recipe/cooking_pg_fill.png" becomes the
// recipe's folder followed by "cooking_pg_fill.png". The two are joined as they are, so a folder
// in the table has to end in a slash. Names without a slash, names under "images/" and unknown
// keys pass unchanged.
std::string CookingSceneObject::image_path(const std::string& name) const {
  const auto slash = name.find('/');
  if (slash == std::string::npos || name.rfind("images/", 0) == 0) return name;
  const std::string folder = folder_of(name.substr(0, slash));
  return folder.empty() ? name : folder + name.substr(slash + 1);
}

// Fields missing from the row take neutral values: scale 1, alpha 1, centred anchor, visible.
// name_in goes before the row's own name. A name used a second time replaces the entry in `items`,
// though the earlier image stays in its parent; an image without a name is not recorded.
NodePtr CookingSceneObject::add_row_image(const Json& row, Group& parent, const std::string& name_in) {
  auto img = std::make_shared<Image>(image_path(row.value("image", "")), num(row, "width"), num(row, "height"));
  img->name = name_in.empty() ? row.value("name", "") : name_in;
  img->x = num(row, "x");
  img->y = num(row, "y");
  img->x_scale = img->y_scale = num(row, "scale", 1);
  img->rotation = num(row, "rotation");
  img->alpha = num(row, "alpha", 1);
  img->anchor_x = num(row, "anchor_x", 0.5);
  img->anchor_y = num(row, "anchor_y", 0.5);
  img->is_visible = row.value("visible", true);
  if (row.contains("blend")) img->set_blend(row.value("blend", "normal"));
  parent.insert(img);
  if (!img->name.empty()) items[img->name] = img;
  return img;
}

std::shared_ptr<engine::display::Rect> CookingSceneObject::cover_view(const std::string& name, const std::array<double, 3>& colour,
                                                                       engine::display::Group& parent) {
  auto rect = std::make_shared<engine::display::Rect>(0, 0);
  rect->name = name;
  rect->fill = {float(colour[0]), float(colour[1]), float(colour[2]), 1};
  parent.insert(rect);
  items[name] = rect;
  // Sizes the rectangle from the view as it is at the moment of the call, which is why it can
  // start at 0 by 0. The weak pointer keeps this function from holding on to a rectangle that is
  // gone.
  auto lay_out = [w = std::weak_ptr<engine::display::Rect>(rect)] {
    auto r = w.lock();
    if (!r) return;
    r->set_width(visible_width()), r->set_height(lib_dimensions::H());
    r->x = lib_dimensions::center_x(), r->y = lib_dimensions::center_y();
  };
  lay_out();
  window_edges::follow(shared_from_this(), lay_out);
  return rect;
}

// The group can be found with group(key) from here on; a key used again points to the newer group.
GroupPtr CookingSceneObject::add_named_group(const std::string& key, Group& parent, double x, double y) {
  auto g = std::make_shared<Group>();
  g->name = key;
  g->x = x;
  g->y = y;
  parent.insert(g);
  groups[key] = g;
  return g;
}

// Builds the whole scene in a fixed order. Layers come first because everything else goes into
// them, and ingredients, cooker and toppings come before the presets, which look up the bowl, pan
// and pizza groups. The object must already be held by a shared_ptr, since shared_from_this() is
// used on the way; calling this from a constructor would throw.
void CookingSceneObject::build() {
  // Leaving deletes the presets, so the next visit makes them anew, and stops the work sound.
  on_destroy = [this] {
    for (const auto& p : recipe_.value("presets", Json::array()))
      if (p.is_string()) init_preset(p.get<std::string>(), true);
    stop_loop_sound();
  };
  window_edges::Objects edges;  // what is laid out from the view's edges, kept at them
  // 1. The layers.
  for (const auto& l : recipe_.value("layers", Json::array()))
    if (l.is_string()) add_layer(l.get<std::string>())->name = l.get<std::string>();
  // Guarantees these four layers even if the recipe lists none, so the code below can dereference
  // "back" and "interface" without a check. Those added here come after the recipe's own.
  for (const char* l : {"back", "mid", "front", "interface"})
    if (!layers.count(l)) add_layer(l)->name = l;
  auto& back = *layer("back");

  // 2. The music (the pie starts it with its scene).
  if (!recipe_.value("music_in_scene", false)) sounds::bgMusic("cook_bg_music", 1000);

  // 3. The worktop in the colour of the kitchen's right-hand drawer unit, and its glow.
  {
    const auto c = furniture_color(lib_stats::get_room_data("kitchen", "drawer_right"));
    cover_view("worktop", c, back);
    const double glow_w = num(recipe_, "glow_width") > 0 ? num(recipe_, "glow_width") : visible_width();
    auto glow = add_row_image({{"name", "worktop_glow"}, {"image", "shared/cooking_worktop_glow.png"}, {"width", glow_w}, {"height", 360},
                   {"x", 240}, {"y", 160}},
                  back);
    // The glow spans the view unless the recipe sizes it, at any shape the window takes.
    if (!(num(recipe_, "glow_width") > 0)) edges.spanning.push_back(glow);
  }
  // 4. The pan holder.
  if (recipe_.contains("panholder") && recipe_["panholder"].is_array()) {
    auto holder = add_named_group("panholder", back, recipe_["panholder"][0].get<double>(), recipe_["panholder"][1].get<double>());
    add_row_image({{"name", "panholder_shadow"}, {"image", "shared/cooking_shadow_panholder.png"}, {"width", 179}, {"height", 157},
                   {"blend", "multiply"}},
                  *holder);
    add_row_image({{"name", "panholder_image"}, {"image", "shared/cooking_panholder.png"}, {"width", 179}, {"height", 157}}, *holder);
  }
  // 5. The flour spilled on the worktop.
  if (const std::string in = recipe_.value("desk_flour", ""); !in.empty() && layer(in))
    add_named_group("desk_flour", *layer(in));

  // 6 to 8. The recipe's ingredients, cooker view and toppings.
  build_ingredients();
  build_cooker();
  build_toppings();

  // 9. The presets, once per visit.
  for (const auto& p : recipe_.value("presets", Json::array()))
    if (p.is_string()) init_preset(p.get<std::string>());

  // 10. The top strip.
  {
    auto strip = add_row_image({{"name", "ui_bg"}, {"image", "minigames/ui_mg_black.png"}, {"width", visible_width()},
                                {"height", 25}, {"x", lib_dimensions::center_x()}, {"y", top() + 22}, {"alpha", 0.35},
                                {"blend", "multiply"}},
                               *layer("interface"));
    // In both lists, because both its width and its position come from the view.
    edges.spanning.push_back(strip);
    edges.moved.push_back(strip);
  }
  // 11. No press yet; the HUD hides.
  layer("interface")->props["isPressed"] = false;
  if (auto hud = home_lib_interface::main_interface()) hud->is_visible = false;
  // 12. The buttons.
  add_buttons();
  // The buttons are found by the ids add_buttons() stores them under, so this has to follow it.
  // keep() comes after that, as it takes the lists away by move.
  edges.moved.push_back(item("exit"));
  edges.moved.push_back(item("next"));
  window_edges::keep(shared_from_this(), std::move(edges));
  // 13. The first step, its idle hint and a bounce at once.
  step_to("flour");
  // Naming the current step starts the 3-second idle timer; the call below, without a name,
  // bounces the flour straight away.
  show_hint(std::string("flour"));
  show_hint();
}

void CookingSceneObject::add_buttons() {
  const double safe = utils::get_safe_offset();
  // The safe offset counts when it is over 10 and the view is wider than 480; otherwise the margin
  // is 10. An offset of 30 in a 568 wide view puts the home button at left + 45 and the arrow at
  // right - 45, against 25 from the edges in the plain case.
  const double m = safe > 10 && visible_width() > 480 ? safe : 10;
  auto make = [&](const std::string& id, const std::string& image, double size, double x, double y,
                  std::function<void()> on_release) {
    engine::widgets::ButtonOptions o;
    o.id = id;
    o.width = o.height = size;
    o.default_look = std::make_shared<Image>(folder_of("interface") + image, size, size);
    o.on_release = [fn = std::move(on_release)](const engine::widgets::ButtonEvent&) { fn(); };
    auto b = engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
    b->name = id;
    b->x = x;
    b->y = y;
    layer("interface")->insert(b);
    items[id] = b;
    return b;
  };
  make("exit", "ui_button_home.png", 35, left() + 15 + m, top() + 23, guard([this] { press_home(); }));
  auto next = make("next", "ui_arrow.png", 36, right() - 15 - m, bottom() - 30, guard([this] { press_next(); }));
  // Hidden until the recipe has something to finish. hint_tick() reads this visibility to decide
  // whether to bounce the arrow instead of the step's object.
  next->is_visible = false;
}

void CookingSceneObject::leave() {
  if (auto* c = globals().composer) c->goto_scene("home_kitchen");
}

// The flag is set before the animation starts, so a second tap during its 260 ms is ignored.
// Logging the event and leaving wait for the end of the bounce.
void CookingSceneObject::press_home() {
  if (is_pressed()) return;
  layer("interface")->props["isPressed"] = true;
  rooms::play("button_sound");
  if (scene_name == "cooking_pizza") {
    cancel_timer(std::string("hint"));
    if (auto next = item("next")) {
      ui_effects::BounceParams b;
      b.name = "transition";
      b.action = "stop";
      ui_effects::bounce(next, b);
    }
  }
  const std::string event = recipe_.value("exit_event", "");
  bounce(item("exit"), {80, 100, 80}, {0.9, 1.05, 1}, guard([this, event] {
           if (!event.empty()) utils::logEvent(event, Json::object());
           leave();
         }));
}

// The dish, the daily challenge and the achievement are recorded at once, while the finish event
// and the change of scene wait for the end of the bounce. before_finish() runs first, with the
// press already marked.
void CookingSceneObject::press_next() {
  if (is_pressed()) return;
  layer("interface")->props["isPressed"] = true;
  before_finish();
  rooms::play("button_sound");
  cancel_timer(std::string("hint"));
  cancel_timer(std::string("next_button_bounce"));
  auto next = item("next");
  // A hint bounce may still be running on the arrow under the same name; it is stopped before the
  // press bounce starts.
  if (next) {
    ui_effects::BounceParams b;
    b.name = "transition";
    b.action = "stop";
    ui_effects::bounce(next, b);
  }
  lib_stats::set_game_data("cooking_mng", recipe_.value("dish", ""));
  const std::string event = recipe_.value("finish_event", "");
  bounce(next, {80, 100, 80}, {0.9, 1.05, 1}, guard([this, event] {
           if (!event.empty()) utils::logEvent(event, Json::object());
           leave();
         }));
  rt().bus().post("daily_challenge", Json{{"task", "food_made"}});
  if (globals().gamenetworks) globals().gamenetworks->increment_achievement("achievement_master_chef", 1);
}

// ---- the hint bouncer ----

NodePtr CookingSceneObject::hint_target(const std::string& step) const {
  // A group named after the step wins. Otherwise the recipe's hint_targets gives another key,
  // tried as a group and then as an item. Null means the step has nothing to bounce.
  if (auto g = group(step)) return g;
  const Json& extra = recipe_.value("hint_targets", Json::object());
  if (!extra.contains(step) || !extra[step].is_string()) return nullptr;
  const std::string key = extra[step].get<std::string>();
  if (auto g = group(key)) return g;
  return item(key);
}

void CookingSceneObject::bounce_target(const NodePtr& target) {
  target->props["last_bounce_time"] = now_ms();
  double s = 1;
  if (recipe_.value("hint_scaled", false)) s = target->props.value("original_scale", 1.0);
  bounce(target, {100, 80, 100, 80}, {1.05 * s, 1 * s, 1.05 * s, 1 * s});
}

// Works in two ways. Given the current step's name, it starts the idle timer unless that is
// already running. Given no name, or the name of another step, it bounces the current step's
// object now, unless that is moving or was bounced within the last 500 ms.
void CookingSceneObject::show_hint(const std::optional<std::string>& type) {
  if (!type || *type != current_step) {
    auto target = hint_target(current_step);
    if (!target || is_tweening(*target)) return;
    if (target->props.contains("last_bounce_time") && now_ms() - target->props.value("last_bounce_time", 0.0) <= 500) return;
    bounce_target(target);
    return;
  }
  if (has_timer("hint")) return;
  start_timer("hint", 3000, [this](int) { hint_tick(); });
}

// One round of the idle hint. Every way out starts the timer again, even with no target or during
// a move, so the rounds go on until the "hint" timer is cancelled.
void CookingSceneObject::hint_tick() {
  double next_delay = 3000;
  auto schedule = [this](double ms) { start_timer("hint", ms, [this](int) { hint_tick(); }); };
  auto target = hint_target(current_step);
  if (!target || is_tweening(*target)) return schedule(next_delay);
  const double last = target->props.value("last_bounce_time", 0.0);
  // Once the arrow is showing, it gets the hint in place of the step's object.
  auto next = item("next");
  if (next && next->is_visible) {
    bounce(next, {100, 80, 100, 80}, {1.15, 0.95, 1.1, 1});
    return schedule(next_delay);
  }
  const double since = now_ms() - last;
  // Counts the pause from the last bounce, whoever started it. If that was 1200 ms ago, the next
  // round comes in 1800 ms, which is 3000 after the bounce; if it was 2500 ms ago, the object
  // bounces now.
  if (since < 2000) return schedule(3000 - since);
  // While the scene is busy the bounce is left out but the timer carries on.
  if (!is_busy) bounce_target(target);
  schedule(next_delay);
}

// ---- timers and tweens ----

void CookingSceneObject::start_timer(const std::string& key, double ms, std::function<void(int)> fn, int iterations) {
  // There is one timer to a key: starting a second replaces the first.
  cancel_timer(key);
  // The id is compared before the key is erased, so that a timer started later under the same key
  // does not lose its entry to an older one.
  auto id = lib_object::timers().after(
      ms, guard([this, key, fn = std::move(fn), iterations](const engine::TimerEvent& e) {
        // A one-shot timer leaves its name before it runs, so it may start itself again.
        if (iterations == 1 && timers.get(key) == e.id) timers.erase(key);
        fn(e.count);
      }),
      iterations);
  timers.set(key, id);
}

// The key alone proves nothing: a timer with several iterations keeps its key after the last one,
// so the timer service is asked as well.
bool CookingSceneObject::has_timer(const std::string& key) const {
  return timers.contains(key) && lib_object::timers().exists(timers.get(key));
}

engine::tween::TweenId CookingSceneObject::tween(const NodePtr& object, engine::tween::Props props, Move m,
                                                 const std::string& slot) {
  // Returns 0 for a null object, and then `done` does not run either.
  if (!object) return 0;
  engine::tween::Params p(m.time, m.easing);
  p.delay = m.delay;
  p.iterations = m.iterations;
  if (m.done) p.on_complete = guard(std::move(m.done));
  // With a slot, the new move replaces the one before it in that slot. Without one, the tween is
  // owned by this scene object and may run beside others.
  if (!slot.empty()) cancel_transition(slot);
  auto id = lib_object::tweens().to(object, std::move(props), p);
  if (slot.empty()) lib_object::tweens().own(id, this);
  else transitions.set(slot, id);
  return id;
}

// Like tween(), but the move is kept in the object's own "transition" slot, so a new one replaces
// the last. is_tweening() sees it there, and the hints leave the object alone while it moves.
void CookingSceneObject::tween_to(const NodePtr& object, engine::tween::Props props, Move m) {
  if (!object) return;
  lib_object::cancel_tween_slot(*object, "transition");
  engine::tween::Params p(m.time, m.easing);
  p.delay = m.delay;
  p.iterations = m.iterations;
  if (m.done) p.on_complete = guard(std::move(m.done));
  lib_object::set_tween_slot(*object, "transition", lib_object::tweens().to(object, std::move(props), p));
}

void CookingSceneObject::cancel_tween(const NodePtr& object) {
  if (object) lib_object::cancel_tween_slot(*object, "transition");
}

// ---- sound ----

void CookingSceneObject::play_loop_sound(const std::string& sound) {
  // Touch handlers can call this over and over: while the remembered channel still plays, nothing
  // is started. Channel 0 stands for none.
  if (loop_channel && sounds::audio() && sounds::audio()->is_active(loop_channel)) return;
  loop_channel = rooms::play(sound);
}

void CookingSceneObject::stop_loop_sound() {
  rooms::stop_channel(loop_channel);
  loop_channel = 0;
}

// The channel is forgotten at once, not when the fade ends. The next play_loop_sound() therefore
// starts a fresh channel, and stop_loop_sound() no longer reaches the one fading out.
void CookingSceneObject::fade_loop_sound(double ms) {
  if (loop_channel && sounds::audio()) sounds::audio()->fade_out(loop_channel, ms);
  loop_channel = 0;
}

void CookingSceneObject::cooking_log(const std::string& text) const {
  if (!settings::flag(globals().zerilo_settings, "debug")) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", now_ms() / 1000);
  log().always(scene_name + " (" + seconds + "): " + text);
}

// ---- the stir's flour ----

NodePtr CookingSceneObject::flour_splash(const Json& row, const GroupPtr& into, int n, std::vector<int>& sectors,
                                         std::array<int, 4> radii, std::optional<std::size_t> index) {
  // There are eleven sector numbers and a splash uses up one. The limit is needed because the loop
  // below draws until it finds an unused number, and would not end once all eleven were taken.
  if (!into || sectors.size() >= 11) return nullptr;
  auto spot = std::make_shared<Image>(row.value("image", "images/cooking/cooking_pizza/cooking_flour_worktop.png"),
                                      num(row, "width", 195), num(row, "height", 195));
  spot->name = "mix_flour_" + std::to_string(n);
  spot->rotation = double(random(1, 360));
  spot->alpha = 0;
  spot->x_scale = spot->y_scale = random(25, 50) / 100.0;
  int k = 0;
  do {
    k = int(random(1, 11));
  } while (std::find(sectors.begin(), sectors.end(), k) != sectors.end());
  sectors.push_back(k);
  // Sector k covers the angles from 30k to 40k degrees: 30 to 40 for k = 1, 90 to 120 for k = 3.
  const double a = double(random(30 * k, 40 * k)) * M_PI / 180;
  double bx = 0, by = 0;
  if (auto bowl = group("bowl")) content_position(*bowl, bx, by);
  // radii holds the least and greatest distance along x, then the same along y, so the splashes
  // lie on an ellipse round the bowl. The max() keeps a reversed pair from giving a range that
  // ends before it starts. At 90 degrees the splash is offset by r2 along y alone.
  const double r1 = double(random(radii[0], std::max(radii[0], radii[1])));
  const double r2 = double(random(radii[2], std::max(radii[2], radii[3])));
  double lx = 0, ly = 0;
  into->content_to_local(bx + std::cos(a) * r1, by + std::sin(a) * r2, lx, ly);
  spot->x = lx;
  spot->y = ly;
  // Without an index the splash goes on top; one past the end is cut to the end.
  into->insert(std::min(index.value_or(into->num_children()), into->num_children()), spot);
  items[spot->name] = spot;
  tween(spot, {{"alpha", random(20, 30) / 100.0}}, {250});
  return spot;
}

// ---- the mask ----

void CookingSceneObject::apply_mask(Node& object, const std::string& path, std::optional<double> offset_x) {
  // The path comes without an extension. On "-hd" the double-size file is loaded and shown at 0.5,
  // so the mask covers the same area either way. The old mask is removed first.
  object.set_mask("");
  const bool hd = utils::getSuffix().suffix == "-hd";
  object.set_mask(image_path(path) + (hd ? "-hd.png" : ".png"));
  const double s = hd ? 0.5 : 1;
  if (object.mask) {
    object.mask->x_scale = object.mask->y_scale = s;
    if (offset_x) object.mask->x = *offset_x;
  }
  // Recorded even if no mask was loaded; bounce_target() reads it for recipes with hint_scaled.
  object.props["original_scale"] = s;
}

// ---- the presets ----

void CookingSceneObject::init_mixture_particles(bool destroy) {
  init_preset(scene_name == "cooking_pizza" ? "mixture_pizza" : "mixture", destroy);
}

// Creates a preset's particle type and emitter, or deletes them with `destroy`. A preset that is
// unknown, or lacks a type or emitter name, is ignored.
void CookingSceneObject::init_preset(const std::string& preset, bool destroy) {
  const Json& row = frame_def().value("presets", Json::object()).value(preset, Json::object());
  const std::string type = row.value("type", ""), emitter = row.value("emitter", "");
  if (type.empty() || emitter.empty()) return;
  auto& kit = lib_particles::particles();
  if (destroy) {
    // Without its emitter the preset counts as deleted, so destroying it twice does nothing the
    // second time.
    if (!kit.has_emitter(emitter)) return;
    kit.stop(emitter);
    kit.clear(emitter);
    kit.delete_emitter(emitter);
    kit.delete_type(type);
    return;
  }
  if (globals().stage) kit.set_stage(globals().stage);
  engine::particles::Settings s;
  const Json settings = row.value("settings", Json::object());
  for (const auto& [k, v] : settings.items()) engine::particles::set_setting(s, k, v);
  // A type or emitter of the same name left in the kit is removed first, so the settings are those
  // of the table and not of an earlier setup.
  if (kit.has_type(type)) kit.delete_type(type);
  kit.create_type(type, s);
  if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
  kit.create_emitter(emitter, 0, 0, num(row, "direction"), false, row.value("looping", false));
  kit.attach(emitter, type, num(row, "rate"), num(row, "duration"), num(row, "delay"));
  GroupPtr in;
  if (row.value("in_bowl", false)) in = group("bowl");
  // With both flags set, the pan wins if it exists. The groups must have been built by now, or the
  // emitter stays on the stage.
  if (row.value("in_pan", false)) in = group("pan");
  if (in) kit.set_group(emitter, in);  // the others stay on the stage, in no group of the scene object
  if (preset == "desk_flour")
    if (auto pizza = group("pizza")) kit.set_position(emitter, pizza->x, pizza->y);
}

// ---- the progress bars ----

void CookingSceneObject::init_progress_bar(bool show) {
  // The bar is built on the first call and merely shown or hidden after that. Its presence in
  // `items` is the mark.
  if (!item("progress_bar")) {
    auto bar = lib_object::new_object();
    bar->name = "progress_bar";
    auto scale = std::make_shared<Group>();
    scale->name = "bar_scale_group";
    // This stretch applies to everything inside: the 143 by 5 fill is drawn 178.75 by 12.5.
    scale->x_scale = 1.25;
    scale->y_scale = 2.5;
    bar->insert(scale);
    bar->groups["bar_scale_group"] = scale;
    add_row_image({{"image", "interface/ui_status_pb_bg_shadow.png"}, {"width", 149}, {"height", 10}}, *scale, "bar_shadow");
    add_row_image({{"image", "interface/ui_status_pb_bg.png"}, {"width", 144}, {"height", 5.5}}, *scale, "bar_bg");
    add_row_image({{"image", "interface/ui_status_pb_empty.png"}, {"width", 143}, {"height", 5}}, *scale, "bar_empty");
    auto fill_group = std::make_shared<Group>();
    fill_group->name = "fill_group";
    scale->insert(fill_group);
    apply_mask(*fill_group, "interface/mask_ui_status_pb");
    // Must follow apply_mask(), which sets both scales. The height factor goes from 0.5 to 1 on
    // hd, otherwise from 1 to 2.
    if (fill_group->mask) fill_group->mask->y_scale *= 2;
    // Anchored at its left end, at minus half of 143, so that x_scale alone is the progress: 0.5
    // fills from -71.5 to 0.
    auto fill = add_row_image({{"image", "interface/ui_status_pb_fill.png"}, {"width", 143}, {"height", 5}, {"x", -71.5},
                               {"anchor_x", 0}},
                              *fill_group, "bar_fill");
    fill->x_scale = 0.0001;
    bar->is_visible = false;
    bar->props["state"] = false;
    bar->x = lib_dimensions::center_x();
    bar->y = top() + 22;
    layer("interface")->insert(bar);
    items["progress_bar"] = bar;
    groups["fill_group"] = fill_group;
    groups["bar_scale_group"] = scale;
  }
  show_progress_bar(show);
}

void CookingSceneObject::init_color_progress_bar(bool show) {
  // The arrow group marks whether the coloured parts exist. They are added once, on top of the
  // plain bar.
  const bool first = !group("color_bar_arrow");  // the plain bar may be there from the whisk already
  init_progress_bar(show);
  if (first) {
    auto fill_group = group("fill_group");
    // Has to stay in the first-time branch: it multiplies, so repeating it would widen the mask
    // with each call.
    if (fill_group->mask) fill_group->mask->x_scale *= 1.006;
    auto strip = add_row_image({{"image", "recipe/cooking_pg_fill.png"}, {"width", 143}, {"height", 5}, {"x", -71.5},
                                {"anchor_x", 0}},
                               *fill_group, "color_bar_fill");
    (void)strip;
    auto arrow = add_named_group("color_bar_arrow", *group("bar_scale_group"), -71.5, 0);
    // Undoes part of the bar's stretch: 2.5 * 0.5 = 1.25 matches the horizontal 1.25, so the index
    // keeps its proportions.
    arrow->y_scale = 0.5;
    add_row_image({{"image", "recipe/cooking_pg_index.png"}, {"width", 1}, {"height", 10}}, *arrow, "color_bar_index");
  }
  // Showing the bar again puts the arrow back at the left end.
  if (show)
    if (auto arrow = group("color_bar_arrow")) arrow->x = -71.5;
}

// Showing grows the bar from almost nothing in 280 ms; hiding pulses twice and shrinks it within
// 520 ms, and only then makes it invisible and empties the fill.
void CookingSceneObject::show_progress_bar(bool show) {
  auto bar = item("progress_bar");
  if (!bar) return;
  if (show) {
    bar->x_scale = bar->y_scale = 0.0001;
    bar->is_visible = true;
    bounce(bar, {120, 80, 80}, {1.15, 0.95, 1});
  } else {
    std::weak_ptr<Node> w = bar;
    bounce(bar, {100, 100, 100, 100, 120}, {1.15, 1, 1.15, 1, 0.0001}, guard([this, w] {
             auto b = w.lock();
             if (!b || b->props.value("state", false)) return;  // shown again meanwhile
             b->is_visible = false;
             if (auto fill = item("bar_fill")) fill->x_scale = 0.0001;
           }));
  }
  // The hide callback reads this when its bounce ends. If the bar was shown again in the meantime
  // it finds true and leaves the bar visible.
  bar->props["state"] = show;
}

// ---------------------------------------------------------------- the scene

CookingSceneObjectPtr current_scene_object() { return visit().object.lock(); }

// The old object goes first. Its on_destroy deletes the particle presets by name, and run later it
// would take away those of the new object, which have the same names.
void CookingScene::rebuild_scene_object() {
  if (object_) object_->destroy();
  object_ = make_ ? make_() : nullptr;
  visit().object = object_;
  if (object_) view()->insert(object_);
}

void CookingScene::create(const engine::scene::SceneEvent&) {
  const Json& recipe = frame_def().value("recipes", Json::object()).value(name(), Json::object());
  // Recipes with this flag get their music before the object is built; build() skips it for them.
  if (recipe.value("music_in_scene", false)) sounds::bgMusic("cook_bg_music", 1000);
  rebuild_scene_object();
  onBackButtonPressed = [this] {
    // Back is ignored until the scene has fully appeared, and clearing the flag makes a second
    // press do nothing.
    if (!is_loaded) return;
    is_loaded = false;
    // Read anew, because the reference in create() no longer exists when the handler runs.
    const Json& r = frame_def().value("recipes", Json::object()).value(name(), Json::object());
    if (const std::string ev = r.value("exit_event", ""); !ev.empty()) utils::logEvent(ev, Json::object());
    if (auto* c = globals().composer) c->goto_scene("home_kitchen");
  };
}

void CookingScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  is_loaded = true;
  utils::logScreen(name());
}

// Before the change, the back button is switched off; after it, the scene's removal is queued.
void CookingScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    is_loaded = false;
    return;
  }
  auto* composer = globals().composer;
  if (!composer) return;
  const std::string me = name();
  // Removed once the change is over, never from inside its own hide.
  rt().post_to_main([composer, me] {
    // If the player has come back to this scene before the queued task runs, it is the current one
    // again and is kept.
    if (composer->current_name() != me) composer->remove_scene(me);
  });
}

// Runs the object's own clean-up before letting go of it, then gives the music back to the radio.
void CookingScene::destroy(const engine::scene::SceneEvent&) {
  if (object_) {
    object_->destroy();
    object_.reset();
  }
  sounds::startRadioMusic(true);
}

}  // namespace game::cooking
