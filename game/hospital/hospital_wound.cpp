/*
 * Runs the treatment of a wound as a chain of steps: shave the fur, spray, spread balm, open the
 * tool box, stick on a plaster. The current step decides which tool has an effect; the others can
 * still be picked up, but then the needed tool bounces as a hint. Dragging a tool raises its count
 * over the wound, and reaching its goal moves the step on. build sets up the scene from the wound
 * section of the treatment data, with fallbacks in the code. The plaster that lands on the wound
 * hands its colour number to the frame and starts the frame's ending.
 */
#include "game/hospital/hospital_wound.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace {

const auto image = detail::row_image;

const Json& wd() { return sec(treatment_data(), "wound"); }
const Json& part(const char* key) { return sec(wd(), key); }
double now() { return rt().clock().now_ms(); }
double cx() { return lib_dimensions::center_x(); }
double cy() { return lib_dimensions::center_y(); }

// Turns a table colour of 0 to 255 into the 0 to 1 the display uses: 51 becomes 0.2. A missing or
// non-numeric entry counts as 1, so an empty list gives white.
engine::display::Color rgb(const Json& list, double alpha = 1) {
  auto at = [&](std::size_t i) { return list.is_array() && list.size() > i && list[i].is_number() ? list[i].get<double>() / 255 : 1.0; };
  return {float(at(0)), float(at(1)), float(at(2)), float(alpha)};
}

// The particle kit is shared and keeps its types by name. One left from an earlier opening is
// deleted first, so none of its settings, such as the tint, carry over.
void make_particles(const Json& row) {
  auto& kit = lib_particles::particles();
  const std::string type = utils::text_field(row, "type");
  if (kit.has_type(type)) kit.delete_type(type);
  kit.create_type(type);
  for (const auto& [k, v] : sec(row, "settings").items()) kit.set(type, k, v);
}

// Replaces an emitter of the same name, as make_particles does for types. The particle type has to
// exist before this, since the emitter is attached to it by name. With a group the emitter is
// placed in that group's coordinates and goes along with the tool.
void make_emitter(const Json& row, const GroupPtr& group, double x, double y) {
  auto& kit = lib_particles::particles();
  const std::string name = utils::text_field(row, "emitter");
  if (kit.has_emitter(name)) kit.delete_emitter(name);
  kit.create_emitter(name, x, y, num(row, "direction", 0), false, row.value("repeating", false));
  if (group) kit.set_group(name, group);
  kit.attach(name, utils::text_field(row, "type"), num(row, "rate", 10), num(row, "duration", 100), 0);
}

const Json& particle_row(const char* key) { return sec(part("particles"), key); }

// A plaster of colour n: its base tinted, its shine added, its shade multiplied.
PlasterPtr make_plaster(int n, const std::string& prefix) {
  const Json& pl = part("plaster");
  auto p = std::make_shared<Plaster>();
  p->id = n;
  p->name = prefix + std::to_string(n);
  const auto c = WoundGame::plaster_color(n);
  const double w = num(pl, "width", 188), h = num(pl, "height", 149);
  auto base = std::make_shared<Image>(utils::text_field(pl, "base"), w, h);
  // Only the base takes the colour, so the same three pictures serve all plasters. The two blended
  // layers work on what is drawn below them, so the base has to go in first.
  base->tint = {float(c[0]), float(c[1]), float(c[2]), 1};
  auto add = std::make_shared<Image>(utils::text_field(pl, "add"), w, h);
  add->set_blend("add");
  add->alpha = num(pl, "add_alpha", 0.5);
  auto mul = std::make_shared<Image>(utils::text_field(pl, "multiply"), w, h);
  mul->set_blend("multiply");
  for (const auto& i : {base, add, mul}) p->insert(i);
  return p;
}

}  // namespace

// A tool on its way back is still held, and a pumping spray has its tween in this slot. The hints
// leave a moving tool alone, because a bounce would fight with that motion.
bool WoundTool::moving() const { return held || lib_object::tween_slot(*this, "transition") != 0; }

// ---------------------------------------------------------------- tables

Json WoundGame::fur_row(const Json* color) {
  const Json& rows = wd().value("fur_backdrop_colors", Json::array());
  // No colour, or one that isn't a whole number, counts as fur 1. When no row matches, the table's
  // first row is used, and an empty table gives the plain row built in below.
  const int n = color && color->is_number_integer() ? color->get<int>() : 1;
  const Json* first = nullptr;
  for (const Json& r : rows) {
    if (!first) first = &r;
    if (r.value("fur", 0) == n) return r;
  }
  return first ? *first : Json{{"fur", 1}, {"base", {255, 244, 221}}};
}

// Plasters count from 1. A number outside the list falls back to the first colour, so 11 in a list
// of ten gives colour 1, and an empty list gives white.
std::array<double, 3> WoundGame::plaster_color(int n) {
  const Json& list = wd().value("plaster_colors", Json::array());
  if (n < 1 || std::size_t(n) > list.size()) n = 1;
  const auto c = rgb(list.empty() ? Json::array() : list[std::size_t(n) - 1]);
  return {c.r, c.g, c.b};
}

// ---------------------------------------------------------------- build

void WoundGame::init_particles() {
  // Has to run before build: the emitters are attached to these types, and add_wound sets the
  // fur's tint on its type, which making the types again would lose.
  for (const char* k : {"fur", "spray", "cream"}) make_particles(particle_row(k));
  // The hairs and the mist are drawn over the whole overlay; the cream inside the wound.
  auto& kit = lib_particles::particles();
  kit.set_draw_group(utils::text_field(particle_row("fur"), "type"), frame->layers[frame->ui_layer()]);
  kit.set_draw_group(utils::text_field(particle_row("spray"), "type"), frame->layers[frame->ui_layer()]);
}

void WoundGame::build() {
  auto& f = *frame;
  // Comes before the tools because add_balm_tool puts its emitter into the wound, which must exist
  // by then.
  add_wound();
  const Json& ms = part("magnifier_shadow");
  auto shadow = std::make_shared<engine::display::Circle>(num(ms, "radius", 167));
  shadow->name = "magnifier_shadow";
  shadow->fill = {0, 0, 0, 1};
  shadow->alpha = num(ms, "alpha", 0.1);
  shadow->x = cx();
  shadow->y = cy() + num(ms, "dy", 2);
  f.layers["back"]->insert(shadow);
  f.items["magnifier_shadow"] = shadow;
  auto mag = image(part("magnifier"), "magnifier");
  mag->x = cx();
  mag->y = cy();
  f.layers["front"]->insert(mag);
  f.items["magnifier"] = mag;

  const Json& pl = part("plaster");
  // These are the plasters that get dragged. Each has a twin of the same number in the shelf's
  // list, and stays invisible here until its twin hands it a touch. Number n sits at index n - 1
  // in both arrays.
  for (int n = 1; n <= 10; ++n) {
    auto p = make_plaster(n, "plaster_");
    p->alpha = 0;
    p->x_scale = p->y_scale = num(pl, "list_scale", 0.35);
    // The plaster owns its listener, so a shared pointer in there would keep it alive for good. A
    // touch that comes after the plaster or the frame has gone is reported as handled.
    std::weak_ptr<Plaster> w = p;
    p->add_touch_listener([this, w](const engine::TouchEvent& e) {
      auto s = w.lock();
      return !s || !frame || plaster_touch(*s, e);
    });
    f.layers["tools"]->insert(p);
    f.items[p->name] = p;
    plasters[std::size_t(n) - 1] = p;
  }
  const Json& sh = part("shaver");
  const Json& sp = part("spray");
  const Json& bm = part("balm");
  const Json& tb = part("tool_box");
  add_shaver_tool(list_at(sh, "rest", 0, 36), list_at(sh, "rest", 1, 100));
  add_spray_tool(list_at(sp, "rest", 0, 40), list_at(sp, "rest", 1, 255));
  add_balm_tool(list_at(bm, "rest", 0, 463), list_at(bm, "rest", 1, 103));
  add_tool_box(list_at(tb, "rest", 0, 455), list_at(tb, "rest", 1, 283));
  add_shelf();
  // The tools stand at their rest points, pushed in only as far as it takes to stand whole in
  // a narrow view, now and after each change of the window's shape.
  lay_out_tools();
  window_edges::follow(frame->shared_from_this(), [this] {
    if (frame) lay_out_tools();
  });
  // The wound under the magnifier stays at the view's middle.
  window_edges::keep_at_middle(frame->shared_from_this(), {shadow, mag, wound});
}

void WoundGame::lay_out_tools() {
  for (auto* tp : {&shaver, &spray, &balm, &tool_box}) {
    auto& t = *tp;
    if (!t) continue;
    // The rest point it was made at, kept for the next shape.
    if (!t->props.contains("rest_point")) t->props["rest_point"] = Json::array({t->x, t->y});
    // Each layout starts from the point the tool was made at, not from the last adjusted one.
    // Otherwise a tool pushed in by a narrow view would stay there when the view grows wide again.
    double x = t->props["rest_point"][0].get<double>(), y = t->props["rest_point"][1].get<double>();
    window_edges::stand_whole(*t, x, y);
    // Tells pick_up_tool that the rest point is known, so it doesn't take the place where the tool
    // is grabbed for it.
    t->rest_known = true;
    t->rest_x = x;
    t->rest_y = y;
    // A tool in the finger stays there; one on its way back turns to its new place.
    if (t->touch_id >= 0 || t->active) continue;
    // held lasts until the flight home has ended, so held without a finger means the tool is in
    // the air. Its flight is started again towards the new point.
    if (t->held) put_back_tool(*t);
    else t->x = x, t->y = y;
  }
}

void WoundGame::start() {
  current_step = "shaver";
  // Naming the current step starts the repeating hint without a bounce; the empty name after it
  // makes the shaver bounce at once.
  show_hint("shaver");
  show_hint("");
}

// Both channels play endless loops, which would go on after the overlay is gone.
void WoundGame::on_destroy() {
  stop_loop(tool_channel);
  stop_loop(cut_channel);
}

void WoundGame::add_wound() {
  auto& f = *frame;
  const Json& w = part("wound");
  const Json row = fur_row(lib_stats::get_character_data("color"));
  wound = std::make_shared<lib_object::LibObject>();
  wound->name = "wound";
  wound->x = cx();
  wound->y = cy();
  auto circle = std::make_shared<engine::display::Circle>(num(w, "back_circle_radius", 155));
  circle->name = "back_circle";
  circle->fill = rgb(row.value("base", Json::array()));
  wound->insert(circle);
  wound->items["back_circle"] = circle;
  // Only some fur colours have a gradient; the others show the plain circle.
  if (row.contains("gradient")) {
    auto g = image(sec(w, "gradient"), "back_gradient");
    g->tint = rgb(row["gradient"]);
    if (row.value("upside_down", false)) g->y_scale = -1;
    g->alpha = num(row, "alpha", 1);
    wound->insert(g);
    wound->items["back_gradient"] = g;
  }
  auto skin = image(sec(w, "skin"), "wound_skin");
  // The healthy skin lies ready but unseen. shaver_move raises it with its count and then fades it
  // in fully.
  skin->alpha = 0;
  wound->insert(skin);
  wound->items["wound_skin"] = skin;
  // The pictures of the wound share one group so that balm_move can fade them together through its
  // alpha.
  auto group = wound->add_group("wound");
  group->name = "wound_group";
  int n = 0;
  for (const Json& r : w.value("group", Json::array())) {
    auto img = image(r, "wound_image_" + std::to_string(++n));
    img->set_blend(utils::text_field(r, "blend", "normal"));
    img->alpha = num(r, "alpha", 1);
    group->insert(img);
  }
  const Json& gl = sec(w, "glow");
  auto glow = image(gl, "wound_glow");
  glow->tint = {float(list_at(gl, "tint", 0, 0.7)), float(list_at(gl, "tint", 1, 0)), float(list_at(gl, "tint", 2, 0)), 1};
  glow->rotation = num(gl, "rotation", 30);
  glow->alpha = num(gl, "alpha", 0.4);
  wound->insert(glow);
  wound->items["wound_glow"] = glow;
  engine::tween::Params p(num(gl, "pulse_ms", 1750), "continuousLoop");
  p.iterations = 0;
  // The pulse is endless. It is kept under the name glow so that the finished spray can cancel it
  // before it fades the same picture out.
  wound->transitions.set("glow", lib_object::tweens().to(glow, {{"xScale", num(gl, "pulse_scale", 1.02)},
                                                                {"yScale", num(gl, "pulse_scale", 1.02)},
                                                                {"alpha", num(gl, "pulse_alpha", 0.5)}},
                                                         p));
  f.layers["middle"]->insert(wound);
  f.items["wound"] = wound;
  // The hairs take the fur's colour.
  const auto base = rgb(row.value("base", Json::array()));
  // The flying hairs share the base colour of the backdrop, so they match the character's fur.
  lib_particles::particles().set(utils::text_field(particle_row("fur"), "type"), "tint", Json::array({base.r, base.g, base.b, 1}));
}

namespace {
// The type has to be the name of the step the tool serves, because show_hint compares the two.
WoundToolPtr new_tool(const std::string& type, double x, double y) {
  auto t = std::make_shared<WoundTool>();
  t->type = type;
  t->name = type + "_tool";
  t->x = x;
  t->y = y;
  return t;
}
}  // namespace

WoundToolPtr WoundGame::add_shaver_tool(double x, double y) {
  const Json& s = part("shaver");
  shaver = new_tool("shaver", x, y);
  // The pictures sit in a layer of their own so that the shake can move them without touching the
  // tool's position, which the finger sets.
  auto items = shaver->add_layer("items");
  items->name = "shaver_items";
  shaver->shadow = image(sec(s, "shadow"), "shaver_shadow");
  // Half the body's height less 4 puts the shadow just under the lower edge: 94 / 2 - 4 = 43.
  shaver->shadow->y = num(sec(s, "body"), "height", 94) / 2 - 4;
  items->insert(shaver->shadow);
  const Json& b = sec(s, "blades");
  auto sheet = engine::display::ImageSheet::make(utils::text_field(b, "image"), b);
  blades = std::make_shared<engine::display::Sprite>(sheet, b.value("sequence", Json::object()));
  blades->name = "tool_working";
  blades->x = num(b, "x", 8.5);
  blades->y = num(b, "y", -46);
  // The blades stand still until the shaver is picked up in its own step.
  blades->pause();
  items->insert(blades);
  items->insert(image(sec(s, "body"), "shaver_body"));
  make_emitter(particle_row("fur"), shaver, list_at(particle_row("fur"), "at", 0, 13), list_at(particle_row("fur"), "at", 1, -60));
  shaver->goal = int(num(s, "goal", 250));
  std::weak_ptr<WoundTool> w = shaver;
  shaver->add_touch_listener([this, w](const engine::TouchEvent& e) {
    auto t = w.lock();
    return !t || !frame || tool_touch(*t, e);
  });
  frame->layers["tools"]->insert(shaver);
  frame->items["shaver_tool"] = shaver;
  return shaver;
}

WoundToolPtr WoundGame::add_spray_tool(double x, double y) {
  const Json& s = part("spray");
  spray = new_tool("spray", x, y);
  spray->shadow = image(sec(s, "shadow"), "spray_shadow");
  spray->shadow->y = num(sec(s, "can"), "height", 106) / 2 - 4;
  spray->insert(spray->shadow);
  spray->insert(image(sec(s, "can"), "spray_can"));
  make_emitter(particle_row("spray"), spray, list_at(particle_row("spray"), "at", 0, -3), list_at(particle_row("spray"), "at", 1, -46));
  spray->goal = int(num(s, "goal", 150));
  std::weak_ptr<WoundTool> w = spray;
  spray->add_touch_listener([this, w](const engine::TouchEvent& e) {
    auto t = w.lock();
    return !t || !frame || tool_touch(*t, e);
  });
  frame->layers["tools"]->insert(spray);
  frame->items["spray_tool"] = spray;
  return spray;
}

WoundToolPtr WoundGame::add_balm_tool(double x, double y) {
  const Json& s = part("balm");
  balm = new_tool("balm", x, y);
  auto layer = balm->add_layer("balm");
  layer->name = "balm_layer";
  balm->shadow = image(sec(s, "shadow"), "balm_shadow");
  balm->shadow->y = num(sec(s, "body"), "height", 99) / 2 - 4;
  layer->insert(balm->shadow);
  // The jar has three extra pictures, of which the closed one shows at rest. tool_touch switches
  // them by these item names.
  for (const char* k : {"closed", "opened", "lid"}) {
    auto img = image(sec(s, k), std::string("balm_") + k);
    img->is_visible = std::string(k) == "closed";
    layer->insert(img);
    balm->items[img->name] = img;
  }
  layer->insert(image(sec(s, "body"), "balm_body"));
  balm->goal = int(num(s, "goal", 250));
  std::weak_ptr<WoundTool> w = balm;
  balm->add_touch_listener([this, w](const engine::TouchEvent& e) {
    auto t = w.lock();
    return !t || !frame || tool_touch(*t, e);
  });
  frame->layers["tools"]->insert(balm);
  frame->items["balm_tool"] = balm;
  const Json& cr = particle_row("cream");
  // The cream is left on the wound, not on the jar, so its emitter belongs to the wound and
  // balm_move places it in the wound's coordinates.
  make_emitter(cr, wound, 0, 0);
  return balm;
}

WoundToolPtr WoundGame::add_tool_box(double x, double y) {
  const Json& s = part("tool_box");
  tool_box = new_tool("tool_box", x, y);
  tool_box->shadow = image(sec(s, "shadow"), "tool_box_shadow");
  tool_box->shadow->y = num(sec(s, "base"), "height", 54) / 2 - 4;
  tool_box->insert(tool_box->shadow);
  tool_box->insert(image(sec(s, "base"), "tool_box_base"));
  for (const char* k : {"closed", "opened"}) {
    auto img = image(sec(s, k), std::string("tool_box_") + k);
    // The lid pictures are centred on the upper edge of the base: with a height of 54 that is 27
    // above its middle.
    img->y = -num(sec(s, "base"), "height", 54) / 2;
    img->is_visible = std::string(k) == "closed";
    tool_box->insert(img);
    tool_box->items[img->name] = img;
  }
  // The box isn't dragged and box_touch works on the member, so no pointer to the tool is needed
  // here.
  tool_box->add_touch_listener([this](const engine::TouchEvent& e) { return !frame || box_touch(e); });
  frame->layers["tools"]->insert(tool_box);
  frame->items["tool_box_tool"] = tool_box;
  return tool_box;
}

namespace {

// Where the shelf stands across: its list hidden beyond the view's left edge, or slid in.
double shelf_x(const Json& s, bool inside) {
  const double left = lib_dimensions::min_x();
  // The shelf moves further left only when the view reaches beyond -64. At a left edge of 0 or -64
  // it stands at 40; at -100 the shift is -56 / 2 + 10 = -18, which gives 22.
  if (inside) return num(s, "inside_x", 40) + std::min((left + 44) / 2 + 10, 0.0);
  // The shelf is placed by its centre, so half its width beyond the edge hides it exactly.
  return left - num(s, "list_width", 100) / 2;
}

// The shelf on the view's left edge, as tall as the view, for the window's shape now. A slide
// under way ends at the new place.
void lay_out_shelf(PlasterShelf& shelf, const Json& s) {
  const auto view = lib_overlay::visible_area();
  const double H = view.height();
  // The slide aims at a place for the old shape, so it has to stop before x is written. inside
  // changes when a slide begins, so it already names the side the shelf was heading for.
  shelf.cancel_transition("slide");
  shelf.x = shelf_x(s, shelf.inside);
  shelf.y = (view.top + view.bottom) / 2;
  if (auto it = shelf.items.find("shelf_board"); it != shelf.items.end()) it->second->set_height(H);
  if (shelf.list) {
    shelf.list->set_height(H);
    // The list is placed by its top left corner while the shelf is placed by its middle, hence
    // half the height up and, in add_shelf, half the width to the left.
    shelf.list->y = -H / 2;
  }
}

}  // namespace

std::shared_ptr<PlasterShelf> WoundGame::add_shelf() {
  const Json& s = part("shelf");
  // As tall as the view, by its left edge.
  const auto view = lib_overlay::visible_area();
  const double H = view.height();
  shelf = std::make_shared<PlasterShelf>();
  shelf->name = "shelf";
  const double width = num(s, "list_width", 100);
  shelf->x = shelf_x(s, false);
  shelf->y = (view.top + view.bottom) / 2;
  auto board = std::make_shared<Image>(utils::text_field(sec(s, "board"), "image"), num(sec(s, "board"), "width", 100), H);
  board->name = "shelf_board";
  shelf->insert(board);
  shelf->items["shelf_board"] = board;
  engine::widgets::ScrollViewOptions o;
  o.id = "plasters_menu";
  o.width = width;
  o.height = H;
  o.scroll_height = num(s, "content_height", 640);
  o.hide_background = true;
  o.horizontal_scroll_disabled = true;
  o.is_bounce_enabled = true;
  shelf->list = engine::widgets::ScrollView::make(lib_items::widget_context(), o);
  shelf->list->name = "plasters_menu";
  shelf->list->x = -width / 2;
  shelf->list->y = -H / 2;
  const Json& pl = part("plaster");
  for (int n = 1; n <= 10; ++n) {
    auto p = make_plaster(n, "list_plaster_");
    p->x = num(s, "list_x", 50);
    // Places plaster 1 at 5 + 60 = 65 and plaster 10 at 605, inside the 640 of the list's content.
    p->y = num(s, "first_y", 5) + num(s, "step_y", 60) * n;
    p->x_scale = p->y_scale = num(pl, "list_scale", 0.35);
    std::weak_ptr<Plaster> w = p;
    p->add_touch_listener([this, w](const engine::TouchEvent& e) {
      auto s = w.lock();
      return !s || !frame || list_plaster_touch(*s, e);
    });
    shelf->list->insert(p);
    shelf->list_plasters[std::size_t(n) - 1] = p;
  }
  shelf->insert(shelf->list);
  // Nothing behind the shelf can be touched through it.
  shelf->add_touch_listener([](const engine::TouchEvent&) { return true; });
  frame->layers["tools"]->insert(shelf);
  frame->items["shelf"] = shelf;
  // The callback holds the shelf weakly so that it doesn't keep it alive, and its own copy of the
  // measures.
  window_edges::follow(shelf, [w = std::weak_ptr<PlasterShelf>(shelf), s] {
    if (auto sh = w.lock()) lay_out_shelf(*sh, s);
  });
  return shelf;
}

// ---------------------------------------------------------------- steps and hints

WoundToolPtr WoundGame::step_tool() const {
  if (current_step == "shaver") return shaver;
  if (current_step == "spray") return spray;
  if (current_step == "balm") return balm;
  if (current_step == "tool_box") return tool_box;
  // The plaster and finished steps have no tool, so hints do nothing there.
  return nullptr;
}

// Only the name changes: the tool of the old step may still be under the finger. That is why the
// move handlers test the step themselves.
void WoundGame::set_step(const std::string& step) {
  current_step = step;
  debug_line(frame->pair, "step " + step);
  utils::log_error_data({frame->pair.trail_overlay + "step " + step});
}

void WoundGame::bounce_tool(WoundTool& t) {
  const Json& h = part("hint");
  ui_effects::BounceParams p;
  p.name = "transition";
  p.times = h.value("times", std::vector<double>{100, 80, 100, 80});
  p.scales = h.value("scales", std::vector<double>{1.05, 1, 1.05, 1});
  ui_effects::bounce(t.shared_from_this(), p);
  // show_hint and schedule_hint both read this moment, so a hint asked for by a touch and the
  // repeating one don't come right after each other.
  t.last_bounce = now();
}

// Called with the name of what the player has just touched. If that is the right tool, no bounce
// is needed; the first time, the repeating hint is started. Any other name, the empty one
// included, bounces the tool the step is waiting for, unless that tool is moving or bounced within
// the last 500 ms.
void WoundGame::show_hint(const std::string& type) {
  const Json& h = part("hint");
  if (type == current_step) {
    if (!hint_made_) {
      hint_made_ = true;
      schedule_hint(num(h, "every_ms", 3000));
    }
    return;
  }
  auto t = step_tool();
  if (!t || t->moving()) return;
  if (t->last_bounce && now() - *t->last_bounce <= num(h, "guard_ms", 500)) return;
  bounce_tool(*t);
}

void WoundGame::schedule_hint(double delay) {
  // The timer renews itself, so the old one is cancelled first; there is one hint timer at a time.
  frame->cancel_timer("hint");
  frame->timers.set("hint", lib_object::timers().after(std::max(0.0, delay), frame->guard([this](const engine::TimerEvent&) {
                                                         frame->timers.erase("hint");
                                                         const Json& h = part("hint");
                                                         const double every = num(h, "every_ms", 3000);
                                                         auto t = step_tool();
                                                         if (t && !t->moving()) {
                                                           const double last = t->last_bounce.value_or(0);
                                                           if (now() - last < num(h, "recent_ms", 2000)) {
                                                             // Keeps a full pause after a bounce that came from
                                                             // elsewhere. If the last was 1000 ms ago and the
                                                             // pause is 3000, the next look comes in 2000 ms.
                                                             schedule_hint(last + every - now());
                                                             return;
                                                           }
                                                           bounce_tool(*t);
                                                         }
                                                         // The timer also goes on when the tool is moving or
                                                         // the step has none, so hints return by themselves
                                                         // once there is something to show.
                                                         schedule_hint(every);
                                                       })));
}

// ---------------------------------------------------------------- hand tools

void WoundGame::pick_up_tool(WoundTool& t, const engine::TouchEvent& e) {
  const Json& l = part("tool_lift");
  t.set_focus(e.id);
  t.touch_id = e.id;
  // Inserting it again puts the tool last in its layer, which draws it above the others.
  if (auto* p = t.parent()) p->insert(t.shared_from_this());
  if (!t.rest_known) {
    t.rest_known = true;
    t.rest_x = t.x;
    t.rest_y = t.y;
  }
  // Keeps the distance between finger and centre, so the tool doesn't jump to the finger on the
  // first move.
  t.grab_dx = e.x - t.x;
  t.grab_dy = e.y - t.y;
  t.cancel_transition();
  // A bounce or flight has just been cut off and may have left the tool at a scale in between.
  t.x_scale = t.y_scale = 1;
  if (t.shadow) {
    t.cancel_transition("shadow");
    t.transitions.set("shadow", move(t.shadow, {{"alpha", 0}}, num(l, "shadow_out_ms", 150), "outSine"));
  }
  t.held = true;
  show_hint(t.type);
}

// Lets go of the finger and flies the tool to its rest point. It can be caught again on the way,
// since touch_id is free at once and pick_up_tool cancels the flight.
void WoundGame::put_back_tool(WoundTool& t) {
  const Json& l = part("tool_lift");
  if (t.shadow) {
    t.cancel_transition("shadow");
    t.transitions.set("shadow", move(t.shadow, {{"alpha", 1}}, num(l, "shadow_back_ms", 250), "inSine"));
  }
  // lay_out_tools also calls this for a tool already in the air, which has no finger to release.
  if (t.touch_id >= 0) t.release_focus(t.touch_id);
  t.touch_id = -1;
  t.cancel_transition();
  std::weak_ptr<WoundTool> w = std::static_pointer_cast<WoundTool>(t.shared_from_this());
  lib_object::set_tween_slot(t, "transition", move(t.shared_from_this(), {{"x", t.rest_x}, {"y", t.rest_y}}, num(l, "fly_ms", 250), "",
                                                   frame->guard([this, w] {
                                                     auto s = w.lock();
                                                     if (!s) return;
                                                     // A finished tween left in the slot would make
                                                     // moving() answer true from then on, and the tool
                                                     // would get no more hints.
                                                     lib_object::clear_tween_slot(*s, "transition");
                                                     s->held = false;
                                                     if (s == shaver) {
                                                       // The shaver keeps shaking and its blades keep
                                                       // turning during the flight. The layer is then set
                                                       // straight, because the cancelled shake can stop
                                                       // anywhere in its swing.
                                                       s->cancel_transition("shake");
                                                       if (auto it = s->layers.find("items"); it != s->layers.end()) {
                                                         it->second->rotation = 0;
                                                         it->second->x = 0;
                                                       }
                                                       if (blades) blades->pause();
                                                     }
                                                     rooms::play("on_table");
                                                   })));
}

// Takes the channel by reference and sets it to 0, which stands for no loop. The places that start
// a loop test for that, so a running one isn't started twice, and stopping twice does nothing
// more.
void WoundGame::stop_loop(int& channel) {
  if (channel > 0) rooms::stop_channel(channel);
  channel = 0;
}

void WoundGame::bar_for(WoundTool& t) {
  // A bar that is already there is left alone, so its fill isn't set back.
  if (!frame->bar_state) {
    frame->set_progress(0.0001);
    frame->show_progress_bar(true);
  }
  (void)t;
}

// Handles the touches of the three hand tools; the box has its own handler. A tool's count is
// unset until it is first picked up in its own step, and the move handlers do nothing without it.
// A spray picked up during the shaving therefore stays without effect until it is put down and
// taken again.
bool WoundGame::tool_touch(WoundTool& t, const engine::TouchEvent& e) {
  if (e.phase == TouchPhase::began) {
    // A tool follows one finger; a second one is swallowed, so it can't also reach what lies
    // below.
    if (t.touch_id >= 0) return true;
    pick_up_tool(t, e);
    if (&t == shaver.get() && current_step == "shaver") {
      if (blades) blades->play();
      const Json& sk = sec(part("shaver"), "shake");
      auto items = t.layers["items"];
      t.cancel_transition("shake");
      items->rotation = 0;
      items->x = 0;
      engine::tween::Params p(num(sk, "ms", 150), "continuousLoop");
      p.iterations = 0;
      t.transitions.set("shake", lib_object::tweens().to(items, {{"rotation", num(sk, "rotation", 2)}, {"x", num(sk, "dx", 1)}}, p));
      if (tool_channel <= 0) tool_channel = rooms::play("nose_shaver_run", -1);
      // Asks whether the count was ever set, not whether it is 0. Work done before the shaver was
      // put down is kept when it is taken up again.
      if (!t.count) {
        t.count = 0;
        bar_for(t);
      }
    } else if (&t == spray.get() && current_step == "spray" && !t.count) {
      t.count = 0;
      bar_for(t);
    } else if (&t == balm.get()) {
      if (current_step == "balm" && !t.count) {
        t.count = 0;
        bar_for(t);
      }
      // The jar opens in any step, although the balm counts only in its own.
      t.items["balm_closed"]->is_visible = false;
      t.items["balm_opened"]->is_visible = true;
      t.items["balm_lid"]->is_visible = true;
    }
    return true;
  }
  if (e.id != t.touch_id) return true;
  if (e.phase == TouchPhase::moved) {
    t.x = e.x - t.grab_dx;
    t.y = e.y - t.grab_dy;
    if (&t == shaver.get()) shaver_move(t);
    else if (&t == spray.get()) spray_move(t);
    else if (&t == balm.get()) balm_move(t);
    return true;
  }
  if (&t == shaver.get()) {
    stop_loop(tool_channel);
  } else if (&t == spray.get()) {
    // Has to come before put_back_tool. The pump and the flight home use the same transition slot,
    // so stopping the spray afterwards would cancel the flight and leave the tool held in the air.
    stop_spray();
  } else if (&t == balm.get()) {
    t.items["balm_closed"]->is_visible = true;
    t.items["balm_opened"]->is_visible = false;
    t.items["balm_lid"]->is_visible = false;
    stop_balm();
  }
  put_back_tool(t);
  return true;
}

void WoundGame::shaver_move(WoundTool& t) {
  if (current_step != "shaver" || !t.count) return;
  const Json& s = part("shaver");
  // Looked at before adding, so the count that fills the bar and the change of step fall on
  // separate moves. With a goal of 250 the next move after the 250th counted one ends the step,
  // wherever the shaver is.
  if (*t.count >= t.goal) {
    frame->show_progress_bar(false);
    if (auto sk = wound->items["wound_skin"]) wound->transitions.set("skin", move(sk, {{"alpha", 1}}, num(s, "skin_show_ms", 250)));
    set_step("spray");
    show_hint("");
    frame->cancel_timer("stop_sound");
    stop_loop(cut_channel);
    return;
  }
  // What counts is the cutting head, 9 right of and 46 above the tool's centre. It must be within
  // 40 across and 70 up or down of the view's middle, both limits excluded.
  const double hx = t.x + list_at(s, "head", 0, 9), hy = t.y + list_at(s, "head", 1, -46);
  if (std::abs(hx - cx()) >= list_at(s, "box", 0, 40) || std::abs(hy - cy()) >= list_at(s, "box", 1, 70)) return;
  // Adds one for each move event, not by time: a shaver held still makes no progress.
  t.count = *t.count + 1;
  frame->set_progress(double(*t.count) / t.goal);
  // At the goal of 250 the skin is at 250 / 600, about 0.42; the step's end fades in the rest.
  if (auto sk = wound->items["wound_skin"]) sk->alpha = *t.count / num(s, "skin_divisor", 600);
  lib_particles::particles().start(utils::text_field(particle_row("fur"), "emitter"));
  if (cut_channel <= 0) cut_channel = rooms::play("nose_shaver_cut", -1);
  // Each counted move starts the wait anew, so the cutting sound stops half a second after the
  // last one.
  frame->cancel_timer("stop_sound");
  frame->timers.set("stop_sound", lib_object::timers().after(num(s, "cut_stop_ms", 500), frame->guard([this](const engine::TimerEvent&) {
                                                               frame->timers.erase("stop_sound");
                                                               stop_loop(cut_channel);
                                                             })));
}

void WoundGame::spray_move(WoundTool& t) {
  if (current_step != "spray" || t.is_done || !t.count) return;
  const Json& s = part("spray");
  const double nx = t.x + list_at(s, "nozzle", 0, -1), ny = t.y + list_at(s, "nozzle", 1, -46);
  // Measured from the nozzle to a point 35 right of the view's middle.
  const double d = std::hypot(nx - (cx() + list_at(s, "target", 0, 35)), ny - (cy() + list_at(s, "target", 1, 0)));
  const double reach = num(s, "reach", 95);
  if (d < reach && !t.active) {
    // Marks that spraying is under way, so the moves that follow within reach don't start the pump
    // and the timer again. A distance of exactly 95 already counts as out of reach.
    t.active = true;
    lib_particles::particles().start(utils::text_field(particle_row("spray"), "emitter"));
    t.cancel_transition();
    t.cancel_transition("pump_back");
    const Json& pump = sec(s, "pump");
    engine::tween::Params p(num(pump, "ms", 1000), "continuousLoop");
    p.iterations = 0;
    lib_object::set_tween_slot(t, "transition", lib_object::tweens().to(t.shared_from_this(), {{"yScale", num(pump, "scale_y", 0.9)}}, p));
    if (tool_channel <= 0) tool_channel = rooms::play("wound_spray", -1);
    t.cancel_timer("progress");
    // Unlike the other tools the spray counts by time, even while the finger rests. 150 ticks of 5
    // ms make at least 750 ms, and leaving the reach pauses the count without losing it.
    t.timers.set("progress", lib_object::timers().after(num(s, "tick_ms", 5), frame->guard([this](const engine::TimerEvent&) {
                                                          auto& sp = *spray;
                                                          if (!sp.count || sp.is_done) return;
                                                          sp.count = *sp.count + 1;
                                                          frame->set_progress(double(*sp.count) / sp.goal);
                                                          if (*sp.count < sp.goal) return;
                                                          // Stops the timer this callback runs on, the mist
                                                          // and the sound before is_done is set. From then on
                                                          // spray_move returns at once, so nothing there would
                                                          // stop them.
                                                          stop_spray();
                                                          sp.is_done = true;
                                                          frame->show_progress_bar(false);
                                                          set_step("balm");
                                                          // The endless pulse also drives the glow's alpha and
                                                          // would work against the fade. The hint for the balm
                                                          // waits until the glow is gone.
                                                          wound->cancel_transition("glow");
                                                          if (auto g = wound->items["wound_glow"])
                                                            wound->transitions.set("glow", move(g, {{"alpha", 0}}, num(part("spray"), "glow_out_ms", 1000), "",
                                                                                                frame->guard([this] { show_hint(""); })));
                                                        }),
                                                        0));
  } else if (d >= reach && t.active) {
    stop_spray();
  }
}

// Also runs when the can is let go without having sprayed. It doesn't touch the count, so spraying
// can go on later from where it stopped.
void WoundGame::stop_spray() {
  if (!spray) return;
  auto& t = *spray;
  t.active = false;
  lib_particles::particles().stop(utils::text_field(particle_row("spray"), "emitter"));
  t.cancel_transition();
  t.cancel_transition("pump_back");
  // Under a name of its own, so the can gets its full height back while it flies home in the other
  // slot.
  t.transitions.set("pump_back", move(t.shared_from_this(), {{"yScale", 1}}, num(part("spray"), "pump_back_ms", 250)));
  stop_loop(tool_channel);
  t.cancel_timer("progress");
}

void WoundGame::balm_move(WoundTool& t) {
  if (current_step != "balm" || !t.count) return;
  const Json& s = part("balm");
  // Asks before it looks up, since the brackets alone would add an empty entry.
  auto group = wound->groups.count("wound") ? wound->groups["wound"] : nullptr;
  if (*t.count >= t.goal) {
    frame->show_progress_bar(false);
    if (group) wound->transitions.set("wound_out", move(group, {{"alpha", 0}}, num(s, "wound_out_ms", 250)));
    set_step("tool_box");
    show_hint("");
    t.cancel_timer("sound_delay");
    return;
  }
  const double mx = t.x + list_at(s, "mouth", 0, -28), my = t.y + list_at(s, "mouth", 1, -60);
  if (std::hypot(mx - cx(), my - cy()) >= num(s, "reach", 75)) return;
  t.count = *t.count + 1;
  frame->set_progress(double(*t.count) / t.goal);
  // The wound fades as the balm is spread: at the goal of 250 it is at 1 - 250 / 600, about 0.58,
  // and the step's end takes it to 0.
  if (group) group->alpha = 1 - *t.count / num(s, "wound_divisor", 600);
  double lx = 0, ly = 0;
  // The emitter lives in the wound's coordinates. With the wound at the view's middle, a mouth 10
  // to the right of it gives 10, not the place on the screen.
  wound->content_to_local(mx, my, lx, ly);
  auto& kit = lib_particles::particles();
  const std::string em = utils::text_field(particle_row("cream"), "emitter");
  kit.set_position(em, lx, ly);
  kit.start(em);
  // The timer is a pause between sounds: while it runs, further moves stay silent, so the sound
  // comes once in 400 to 600 ms. Putting the jar down cancels it, and the next stroke is heard at
  // once.
  if (!t.timers.contains("sound_delay")) {
    rooms::play("leg_creme");
    const double ms = rt().random()(int(list_at(s, "sound_delay", 0, 400)), int(list_at(s, "sound_delay", 1, 600)));
    std::weak_ptr<WoundTool> w = std::static_pointer_cast<WoundTool>(t.shared_from_this());
    t.timers.set("sound_delay", lib_object::timers().after(ms, [w](const engine::TimerEvent&) {
      if (auto s = w.lock()) s->timers.erase("sound_delay");
    }));
  }
}

void WoundGame::stop_balm() {
  if (!balm) return;
  lib_particles::particles().stop(utils::text_field(particle_row("cream"), "emitter"));
  balm->cancel_timer("sound_delay");
}

// ---------------------------------------------------------------- the tool box and the shelf

bool WoundGame::box_touch(const engine::TouchEvent& e) {
  // Touching the box too early bounces the tool that is needed now. It opens on release, and
  // box_open keeps that to one time.
  if (e.phase == TouchPhase::began) {
    show_hint("tool_box");
    return true;
  }
  if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && current_step == "tool_box" && !box_open) {
    box_open = true;
    rooms::play("wound_box");
    tool_box->items["tool_box_opened"]->is_visible = true;
    tool_box->items["tool_box_closed"]->is_visible = false;
    come_in();
    set_step("plaster");
    show_hint("");
  }
  return true;
}

void WoundGame::come_in() {
  if (!shelf || shelf->inside) return;
  const Json& s = part("shelf");
  shelf->inside = true;
  // Brings the shelf above the tools in the same layer.
  if (auto* p = shelf->parent()) p->insert(shelf);
  // The list starts 300 further down and rolls back to its top once the shelf is in, which shows
  // that there is more to scroll to. The slide takes 250 ms, the roll begins at 300 and the sound
  // follows at 800.
  shelf->list->scroll_to_position(std::nullopt, -num(s, "jump", 300), 0);
  std::weak_ptr<PlasterShelf> w = shelf;
  shelf->cancel_timer("delay_scroll");
  shelf->timers.set("delay_scroll", lib_object::timers().after(num(s, "scroll_delay", 300), [w, s](const engine::TimerEvent&) {
    auto sh = w.lock();
    if (!sh || sh->destroyed()) return;
    sh->timers.erase("delay_scroll");
    sh->list->scroll_to_position(std::nullopt, 0, num(s, "scroll_ms", 1000));
    sh->timers.set("plat_sound", lib_object::timers().after(num(s, "sound_after", 500), [w](const engine::TimerEvent&) {
      auto sh2 = w.lock();
      if (!sh2 || sh2->destroyed()) return;
      sh2->timers.erase("plat_sound");
      rooms::play("wound_patch_show");
    }));
  }));
  shelf->cancel_transition("slide");
  shelf->transitions.set("slide", move(shelf, {{"x", shelf_x(s, true)}}, num(s, "slide_ms", 250)));
}

void WoundGame::get_out() {
  if (!shelf || !shelf->inside) return;
  const Json& s = part("shelf");
  shelf->inside = false;
  shelf->cancel_transition("slide");
  shelf->transitions.set("slide", move(shelf, {{"x", shelf_x(s, false)}}, num(s, "slide_ms", 250)));
}

// Decides what a touch in the list means. More than 10 sideways pulls the plaster out, more than
// 20 up or down gives the touch to the list for scrolling. Sideways is asked first, so 11 across
// and 30 down still takes the plaster.
bool WoundGame::list_plaster_touch(Plaster& p, const engine::TouchEvent& e) {
  const Json& s = part("shelf");
  if (e.phase == TouchPhase::began) {
    p.set_focus(e.id);
    p.touch_id = e.id;
    return true;
  }
  if (e.id != p.touch_id) return true;
  if (e.phase == TouchPhase::moved) {
    if (std::abs(e.x - e.x_start) > num(s, "sideways", 10)) {
      auto& twin = plasters[std::size_t(p.id) - 1];
      // The twin may still be flying home from an earlier try; until it has landed it can't be
      // taken again.
      if (!twin || twin->state != Plaster::State::waiting) return true;
      p.release_focus(e.id);
      p.touch_id = -1;
      p.is_visible = false;
      // The twin has not seen this touch begin, so it gets a made-up start at the finger's present
      // place. It appears there and takes over the focus just released, under the same touch id.
      engine::TouchEvent began = e;
      began.phase = TouchPhase::began;
      plaster_touch(*twin, began);
    } else if (std::abs(e.y - e.y_start) > num(s, "upright", 20)) {
      p.touch_id = -1;
      shelf->list->take_focus(e);
    }
    return true;
  }
  p.release_focus(e.id);
  p.touch_id = -1;
  return true;
}

// A plaster goes from waiting to held, and on release either to applied, which is final, or to
// flying and back to waiting. A touch can begin only while it waits, so one in the air or on the
// wound can't be grabbed.
bool WoundGame::plaster_touch(Plaster& p, const engine::TouchEvent& e) {
  const Json& pl = part("plaster");
  auto self = std::static_pointer_cast<Plaster>(p.shared_from_this());
  if (e.phase == TouchPhase::began) {
    if (p.state != Plaster::State::waiting) return true;
    p.state = Plaster::State::held;
    // Drawn above the shelf it was pulled from, as both are in the same layer.
    if (auto* parent = p.parent()) parent->insert(self);
    p.alpha = 1;
    p.x = e.x;
    p.y = e.y;
    p.set_focus(e.id);
    p.touch_id = e.id;
    p.cancel_transition("pick");
    p.transitions.set("pick", move(self, {{"xScale", num(pl, "held_scale", 1.1)}, {"yScale", num(pl, "held_scale", 1.1)},
                                          {"rotation", num(pl, "held_rotation", -35)}},
                                   num(pl, "pick_ms", 250)));
    rooms::play("wound_patch_scale");
    return true;
  }
  if (e.id != p.touch_id || p.state != Plaster::State::held) return true;
  if (e.phase == TouchPhase::moved) {
    p.x = e.x;
    p.y = e.y;
    return true;
  }
  p.release_focus(e.id);
  p.touch_id = -1;
  p.cancel_transition("pick");
  const double ms = num(pl, "fly_ms", 250);
  // A release less than 50 from the view's middle sticks the plaster on; at exactly 50 it flies
  // back.
  if (std::hypot(p.x - cx(), p.y - cy()) < num(pl, "snap", 50)) {
    p.state = Plaster::State::applied;
    get_out();
    lib_object::set_tween_slot(p, "transition",
                               move(self, {{"x", cx() + num(pl, "on_wound_dx", 5)}, {"y", cy()}, {"xScale", 1}, {"yScale", 1}}, ms, "",
                                    frame->guard([this, self, pl] {
                                      // Moves the plaster from the tools layer into the wound, so
                                      // it stays with the wound when the view changes. Its
                                      // position now counts from the wound's centre: 5 and 0 is
                                      // the same spot as the flight's end.
                                      wound->insert(self);
                                      self->x = num(pl, "on_wound_dx", 5);
                                      self->y = 0;
                                      rooms::play("wound_patch_snap");
                                      set_step("finished");
                                      show_hint("");
                                      chosen_plaster = self->id;
                                      // The choice is handed over before the ending begins.
                                      frame->hand_back(Json{{"plaster_color", chosen_plaster}});
                                      frame->begin_tail(num(frame->overlay_row(), "tail_after_ms", 450));
                                    })));
    return true;
  }
  p.state = Plaster::State::flying;
  auto& twin = shelf->list_plasters[std::size_t(p.id) - 1];
  // Without a twin in the list the plaster shrinks and vanishes where it was let go.
  double tx = p.x, ty = p.y;
  if (twin && twin->parent()) {
    double gx = 0, gy = 0;
    // The twin lies in the scrolling list and the plaster in another group, so the target goes
    // through screen coordinates. It is worked out at release, which takes the list's present
    // scroll into account.
    twin->parent()->local_to_content(twin->x, twin->y, gx, gy);
    p.parent()->content_to_local(gx, gy, tx, ty);
  }
  std::weak_ptr<Plaster> wt = twin;
  lib_object::set_tween_slot(p, "transition",
                             move(self, {{"x", tx}, {"y", ty}, {"xScale", num(pl, "list_scale", 0.35)}, {"yScale", num(pl, "list_scale", 0.35)},
                                         {"rotation", 0}},
                                  ms, "", frame->guard([self, wt] {
                                    rooms::play("wound_patch_shelf");
                                    lib_object::clear_tween_slot(*self, "transition");
                                    // The dragged plaster disappears in the same step as its twin
                                    // returns to the list, so one of the two is seen. Back in
                                    // waiting, it can be pulled out again.
                                    self->alpha = 0;
                                    self->state = Plaster::State::waiting;
                                    if (auto t = wt.lock()) t->is_visible = true;
                                  })));
  return true;
}

}  // namespace game::hospital
