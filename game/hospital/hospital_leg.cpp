// The leg game: the two forelegs with their bruises, swellings and blue marks, the four tools
// used in turn, the bandage guide lines, the bar shown per step and the end.
#include "game/hospital/hospital_leg.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace {

const Json& leg_table() { return sec(treatment_data(), "leg"); }
const char* kFolder = "images/hospital/hospital_leg/";

// Channels in the table run from 0 to 255, alpha included; a missing or non-numeric one becomes 1.
// So [255, 51, 0] gives 1, 0.2, 0 with full alpha.
engine::display::Color rgba(const Json& c) {
  auto at = [&](std::size_t i, double f) { return c.is_array() && i < c.size() && c[i].is_number() ? c[i].get<double>() / 255 : f; };
  return {float(at(0, 1)), float(at(1, 1)), float(at(2, 1)), float(at(3, 1))};
}

// Builds an image from a table row. A non-empty file replaces the row's own "image", which lets
// one row serve several pictures, such as the shared tool shadow or the coloured fingers. A row
// without a size gets 10 by 10.
std::shared_ptr<Image> image(const Json& row, const std::string& name, const std::string& file = "") {
  auto img = std::make_shared<Image>(file.empty() ? utils::text_field(row, "image") : file, num(row, "width", 10), num(row, "height", 10));
  img->name = name;
  img->x = num(row, "x", 0);
  img->y = num(row, "y", 0);
  if (row.contains("alpha")) img->alpha = num(row, "alpha", 1);
  if (row.value("hidden", false)) img->is_visible = false;
  return img;
}

// The name is the tween slot of the bounce: show_hint looks for "hint" on the tool to see whether
// one is still under way.
void bounce(const NodePtr& n, const Json& b, const std::string& name, std::function<void()> done = nullptr) {
  ui_effects::BounceParams p;
  p.name = name;
  p.times = b.value("times", std::vector<double>{});
  p.scales = b.value("scales", std::vector<double>{});
  p.callback = std::move(done);
  ui_effects::bounce(n, p);
}

}  // namespace

// Picks the paw colours for a pet colour. Whole numbers from 1 to 10 choose their own row; null,
// text, fractions such as 2.5 and numbers outside the range fall back to row 1. If the table has
// fewer rows than asked for, an empty object comes back, so callers must read it with fallbacks.
// It is static because the result is a reference.
const Json& leg_paw_row(const Json* color) {
  static const Json none = Json::object();
  int row = 1;
  if (color && color->is_number()) {
    const double v = color->get<double>();
    if (std::isfinite(v) && v == std::floor(v) && v >= 1 && v <= 10) row = int(v);
  }
  auto it = leg_table().find("paw_colors");
  if (it == leg_table().end() || !it->is_array() || std::size_t(row) > it->size()) return none;
  return (*it)[std::size_t(row - 1)];
}

// Even-odd test on a flat list x0, y0, x1, y1 and so on: each edge crossed to the right of the
// point flips the answer. An empty list gives false, since the loop does not run.
bool inside_polygon(const std::vector<double>& poly, double x, double y) {
  const std::size_t n = poly.size() / 2;
  bool in = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = poly[2 * i], yi = poly[2 * i + 1], xj = poly[2 * j], yj = poly[2 * j + 1];
    // The first condition needs the edge's ends on different sides of y, so a level edge is
    // skipped before the division by yj - yi.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

LegGame::LegGame() : TreatmentOverlay(pair_params("leg")) {}

std::string LegGame::background_image() const { return utils::text_field(leg_table(), "background", std::string(kFolder) + "bg.png"); }

// Null when no such tool has been built; lay_out and show_hint rely on that to skip it.
GroupPtr LegGame::tool(const std::string& name) const {
  auto it = groups.find(name + "_group");
  return it == groups.end() ? nullptr : it->second;
}

GroupPtr LegGame::paw_layer(const std::string& side) const {
  auto it = layers.find("paw_" + side);
  return it == layers.end() ? nullptr : it->second;
}

// Gives the node's position in content coordinates, which tool_moved compares directly with the
// tool's own x and y. A node without a parent yields 0, 0.
void LegGame::centre_of(const NodePtr& n, double& x, double& y) {
  x = y = 0;
  if (n && n->parent()) n->parent()->local_to_content(n->x, n->y, x, y);
}

// Runs at the end of build_game and again whenever the window changes, so it must cope with a tool
// that is at rest, in the hand or gliding home.
void LegGame::lay_out() {
  const Json& t = leg_table();
  const auto v = lib_overlay::visible_area();
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  // The paws hang from the view's top edge.
  const Json& paw = sec(t, "paw");
  for (const char* side : {"left", "right"}) {
    if (auto it = layers.find(std::string("paw_") + side); it != layers.end()) it->second->y = v.top + num(paw, "layer_dy", 25);
    if (auto it = items.find(std::string("paw_upper_") + side); it != items.end()) it->second->y = v.top + num(paw, "upper_dy", -45);
  }
  // The tools lie beside the legs, moved out by half the view's margin beside the content. A
  // view no wider than the content would cut the outer ones there, so each stays whole inside
  // the side edges, shadow included, also while its hint bounces it.
  const auto hint_scales = sec(t, "tool_hint").value("scales", std::vector<double>{});
  // The largest scale of the hint bounce, or 1 without a list; the tools are kept inside the edges
  // at that size.
  const double hint_scale = hint_scales.empty() ? 1 : *std::max_element(hint_scales.begin(), hint_scales.end());
  for (const Json& tr : t.value("tools", Json::array())) {
    const std::string name = utils::text_field(tr, "name");
    auto g = tool(name);
    if (!g) continue;
    // ox is the share of the view's left edge that is added to the tool's place. With ox 0.5 and a
    // left edge at -40 the tool stands 20 further left; a negative ox moves it right.
    double x = cx + num(tr, "dx", 0) + v.left * num(tr, "ox", 0), y = cy + num(tr, "dy", 0);
    window_edges::stand_whole(*g, x, y, hint_scale);
    // Not in the player's hand and not at home: on its way back.
    const bool returning = g->props.contains("home_x") && name != held_tool_ &&
                           (std::abs(g->x - g->props.value("home_x", x)) > 1e-6 || std::abs(g->y - g->props.value("home_y", y)) > 1e-6);
    g->props["home_x"] = x;
    g->props["home_y"] = y;
    // A tool in the player's hand stays there; one on its way back turns to its new place.
    if (name == held_tool_) continue;
    // send_home reads the target from props, which is why the new home is written first.
    if (returning) send_home(g);
    else g->x = x, g->y = y;
  }
}

// Glides a tool to the home stored by lay_out in 250 ms and plays the table sound on arrival. The
// "return_" slot lets tool_touch cancel the glide when the tool is caught on its way.
void LegGame::send_home(const GroupPtr& g) {
  const std::string name = g->props.value("tool_name", "");
  transitions.set("return_" + name, move(g, {{"x", g->props.value("home_x", g->x)}, {"y", g->props.value("home_y", g->y)}}, 250,
                                         "inOutSine", guard([this] { rooms::play(utils::text_field(sec(leg_table(), "sounds"), "on_table", "on_table")); })));
}

// Builds from back to front. The leg layers and their groups must exist before the bruises are
// placed, and the tools before lay_out gives them their positions.
void LegGame::build_game() {
  const Json& t = leg_table();
  const Json& row = leg_paw_row(lib_stats::get_character_data("color"));
  const Json& paw = sec(t, "paw");
  const double cx = lib_dimensions::center_x(), top = lib_dimensions::min_y();
  // The paw layers, then the upper paws above them.
  for (const char* side : {"left", "right"}) {
    // s mirrors the right leg: it flips the images through x_scale and turns the offsets round.
    // With the fallback numbers the left layer stands at cx - 85 + 10 = cx - 75 and the right one
    // at cx + 75.
    const double s = std::string(side) == "left" ? 1 : -1;
    auto layer = std::make_shared<Group>();
    layer->name = std::string("paw_") + side;
    layer->x = cx - s * num(paw, "upper_dx", 85) + s * num(paw, "layer_dx", 10);
    layer->y = top + num(paw, "layer_dy", 25);
    layers["middle"]->insert(layer);
    layers[layer->name] = layer;
    auto add = [&](const Json& r, const std::string& name, const std::string& file, const Json& tint) {
      auto img = image(r, name + "_" + side, file);
      img->anchor_y = 0;
      img->x_scale = s;
      // A colour row without this entry leaves the image untinted.
      if (!tint.is_null()) img->tint = rgba(tint);
      layer->insert(img);
    };
    add(sec(paw, "shadow"), "paw_shadow", "", Json());
    add(sec(paw, "line"), "paw_line", "", row.value("line", Json()));
    add(sec(paw, "bg"), "paw_bg", "", row.value("bg", Json()));
    add(sec(paw, "shade"), "paw_shade", "", row.value("shade", Json()));
    add(sec(paw, "fingers"), "paw_fingers", std::string(kFolder) + utils::text_field(row, "fingers", "fingers1.png"), Json());
    // The order is the stacking order: blue marks lie under the red glow, and the bruises on top.
    // The bandage images go into the layer later and so cover all three groups.
    for (const char* g : {"blue", "red", "mud"}) {
      auto grp = std::make_shared<Group>();
      grp->name = std::string("paw_") + g + "_" + side;
      layer->insert(grp);
      groups[grp->name] = grp;
    }
  }
  // The upper paws are inserted beside the leg layers, not into them, so they stay still while
  // leg_shake moves a layer.
  for (const char* side : {"left", "right"}) {
    const double s = std::string(side) == "left" ? 1 : -1;
    auto up = std::make_shared<Image>(std::string(kFolder) + utils::text_field(row, "paw_upper", "paw_upper1.png"), num(paw, "upper_w", 75),
                                      num(paw, "upper_h", 112));
    up->name = std::string("paw_upper_") + side;
    up->anchor_y = 0;
    up->x = cx - s * num(paw, "upper_dx", 85);
    up->y = top + num(paw, "upper_dy", -45);
    up->x_scale = s;
    layers["middle"]->insert(up);
    items[up->name] = up;
  }
  // Needs the "paw_blue_", "paw_red_" and "paw_mud_" groups made above, because the marks are
  // inserted into them without a null check.
  init_bruises();
  leg_shake("shake", "left");
  leg_shake("shake", "right");
  init_particles();
  // The tools.
  for (const Json& tr : t.value("tools", Json::array())) {
    // The table's names have to match the step names "cotton", "ice", "balm" and "bandage":
    // tool_moved compares them to decide whether a tool may act.
    const std::string name = utils::text_field(tr, "name");
    auto g = add_group(name + "_group", std::string("front"));
    g->name = name + "_group";
    g->props["tool_name"] = name;
    const Json& sh = sec(tr, "shadow");
    auto shadow = image(sh, name + "_shadow", utils::text_field(t, "tool_shadow"));
    g->insert(shadow);
    items[shadow->name] = shadow;
    GroupPtr holder = g;
    // Only the parts and the touch area go into the turned holder. The shadow stays level, and the
    // outer group's x and y remain the plain drag position.
    if (tr.contains("sub_rotation")) {
      holder = std::make_shared<Group>();
      holder->name = name + "_sub";
      holder->rotation = num(tr, "sub_rotation", 0);
      g->insert(holder);
    }
    for (const Json& part : tr.value("parts", Json::array())) {
      auto img = image(part, utils::text_field(part, "key"));
      holder->insert(img);
      items[img->name] = img;
    }
    if (tr.contains("touch_area")) {
      // An invisible rectangle that still takes touches, so the tool can be grabbed beside its
      // drawn parts.
      auto area = std::make_shared<engine::display::Rect>(list_at(tr, "touch_area", 0, 65), list_at(tr, "touch_area", 1, 100));
      area->name = name + "_touch";
      area->is_visible = false;
      area->is_hit_testable = true;
      holder->insert(area);
    }
    // The game holds the tool and the tool holds this listener, so strong pointers here would form
    // a cycle that keeps both alive. Once the game is gone or destroyed, the touch is swallowed.
    std::weak_ptr<engine::display::Node> self = weak_from_this();
    std::weak_ptr<engine::display::Node> wg = g;
    g->add_touch_listener([self, wg](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<LegGame>(self.lock());
      auto gg = std::static_pointer_cast<Group>(wg.lock());
      return !s || s->destroyed() || !gg || s->tool_touch(gg, e);
    });
  }
  // Placed from the view now, and again after each change of the window's shape.
  lay_out();
  // shared_from_this needs the game to be owned by a shared_ptr already, so this cannot be moved
  // into the constructor.
  window_edges::follow(shared_from_this(), [this] { lay_out(); });
  // The steps run cotton, ice, balm, bandage, done; step_done moves from one to the next, and the
  // last strip sets "done".
  current_tool_count = 0;
  current_tool_name = "cotton";
  show_hint(true, true);
}

// Shares 3 to 5 bruises between the legs so that both get some. A total of 3 splits into 1 and 2,
// 4 into 2 and 2, 5 into 2 and 3; the coin toss decides which leg is drawn first. The left leg is
// dressed first, which gives it the lower strip numbers that the bandage step depends on.
void LegGame::init_bruises() {
  const int total = int(rnd(3, 5));
  const int h = total / 2;
  int left = 0, right = 0;
  if (rnd(1, 2) == 1) {
    left = int(rnd(h, 2));
    right = total - left;
  } else {
    right = int(rnd(h, 2));
    left = total - right;
  }
  if (left > 0) {
    add_red_glow("left");
    add_bandages("left");
  }
  if (right > 0) {
    add_red_glow("right");
    add_bandages("right");
  }
  std::vector<int> free = {1, 2, 3, 4, 5, 6};
  // Draws a spot and removes it from the list, so no two bruises share one. Six spots are enough
  // for the largest total of 5.
  auto take = [&] {
    const std::size_t i = std::size_t(rnd(1, (long long)free.size()) - 1);
    const int spot = free[i];
    free.erase(free.begin() + long(i));
    spots_taken.push_back(spot);
    return spot;
  };
  for (int i = 0; i < left; ++i) add_bruise("left", take());
  for (int i = 0; i < right; ++i) add_bruise("right", take());
}

// Adds the swelling that the ice treats. Glows are numbered across both legs from 1, since
// tool_moved finds its targets by counting up to glow_count.
void LegGame::add_red_glow(const std::string& side) {
  const Json& g = sec(leg_table(), "glow");
  const double s = side == "left" ? 1 : -1;
  ++glow_count;
  auto img = image(g, "wound_glow_" + std::to_string(glow_count));
  img->x = s * num(g, "x", 15);
  img->y = num(g, "y", 215);
  img->tint = {1, 0, 0, float(num(g, "tint_alpha", 0.7))};
  img->alpha = num(g, "alpha", 0.4);
  img->props["heal_points"] = 0;
  img->props["is_done"] = false;
  groups["paw_red_" + side]->insert(img);
  items[img->name] = img;
  engine::tween::Params p(num(g, "pulse_ms", 2250) / 2, "inOutSine");
  p.iterations = 0;
  auto id = lib_object::tweens().to(img, {{"xScale", num(g, "pulse_scale", 1.02)}, {"yScale", num(g, "pulse_scale", 1.02)},
                                          {"alpha", num(g, "pulse_alpha", 0.5)}},
                                    p);
  // The slot name matters: tool_moved cancels "pulse_" plus the glow's name before fading it, or
  // the pulse would go on changing the same alpha.
  transitions.set("pulse_" + img->name, id);
}

// Lays one randomly chosen bandage pattern on a leg, fully transparent until the bandage step.
// Numbers run on from one leg to the next: with 3 stripes on the left and 4 on the right, the left
// has 1 to 3 and the right 4 to 7.
void LegGame::add_bandages(const std::string& side) {
  const Json& layouts = leg_table().value("bandage_layouts", Json::array());
  if (!layouts.is_array() || layouts.empty()) return;
  const Json& lay = layouts[std::size_t(rnd(1, (long long)layouts.size()) - 1)];
  const Json& b = sec(leg_table(), "bandage");
  const double s = side == "left" ? 1 : -1;
  auto layer = paw_layer(side);
  int n = 0;
  for (const Json& st : lay.value("stripes", Json::array())) {
    ++strips_count;
    ++n;
    // The guide line and the strip share number, place and angle, so the strip lands exactly where
    // its line was shown.
    for (const char* kind : {"hint", "strip"}) {
      auto img = image(sec(b, kind), std::string(kind) + "_" + std::to_string(strips_count));
      // A stripe is a list of x, y and rotation written for the left leg; at() throws if one is
      // missing. The right leg negates x and rotation.
      img->x = s * st.at(0).get<double>();
      img->y = st.at(1).get<double>();
      img->rotation = s * st.at(2).get<double>();
      img->alpha = 0;
      layer->insert(img);
      items[img->name] = img;
    }
  }
  const Json& k = lay.value("knot", Json::array());
  auto knot = image(sec(b, "knot"), "knot_" + side);
  // The four values are x, y, rotation and horizontal scale. Without them the knot keeps the
  // position of its base row.
  if (k.is_array() && k.size() == 4) {
    knot->x = s * k[0].get<double>();
    knot->y = k[1].get<double>();
    knot->rotation = s * k[2].get<double>();
    knot->x_scale = s * k[3].get<double>();
  }
  knot->alpha = 0;
  layer->insert(knot);
  items[knot->name] = knot;
  (side == "left" ? left_strip_count : right_strip_count) = n;
}

// Puts a bruise on a spot numbered from 1 and, unless the spot says otherwise, a blue mark beneath
// it. A spot outside the table adds nothing and leaves the counts alone, so the steps do not wait
// for it.
void LegGame::add_bruise(const std::string& side, int spot) {
  const Json& spots = leg_table().value("bruise_spots", Json::array());
  const Json& imgs = leg_table().value("bruise_images", Json::array());
  if (!spots.is_array() || spot < 1 || std::size_t(spot) > spots.size()) return;
  const Json& sp = spots[std::size_t(spot - 1)];
  const int ii = int(num(sp, "image", 1));
  const Json& im = imgs.is_array() && ii >= 1 && std::size_t(ii) <= imgs.size() ? imgs[std::size_t(ii - 1)] : Json::object();
  const double s = side == "left" ? 1 : -1;
  const double x = s * num(sp, "x", 0), y = num(sp, "y", 0);
  if (sp.value("blue", true)) {
    const Json& bl = sec(leg_table(), "blue");
    // The blue mark is larger than the bruise picture's base size: a width of 50 becomes 62.5 with
    // the fallback factor. The spot's own scale is applied to the bruise alone.
    const double f = num(bl, "factor", 1.25);
    ++blues_count;
    auto blue = std::make_shared<Image>(utils::text_field(bl, "image"), f * num(im, "width", 50), f * num(im, "height", 50));
    blue->name = "blue_" + std::to_string(blues_count);
    blue->x = x;
    blue->y = y;
    blue->props["side"] = side;
    blue->props["is_done"] = false;
    groups["paw_blue_" + side]->insert(blue);
    items[blue->name] = blue;
  }
  ++bruises_count;
  const double sc = num(sp, "scale", 1);
  auto b = std::make_shared<Image>(std::string(kFolder) + utils::text_field(im, "image", "dirt1.png"), sc * num(im, "width", 50),
                                   sc * num(im, "height", 50));
  b->name = "bruise_" + std::to_string(bruises_count);
  b->x = x;
  b->y = y;
  b->x_scale = num(sp, "flip", 1) * s;
  b->rotation = num(sp, "rotation", 0) * s;
  b->props["is_done"] = false;
  groups["paw_mud_" + side]->insert(b);
  items[b->name] = b;
}

// The particle kit outlives one game. A type is created and given its settings once, while an
// emitter is replaced at each build so that nothing set on an earlier one carries over.
void LegGame::init_particles() {
  auto& kit = lib_particles::particles();
  for (const auto& [key, p] : sec(leg_table(), "particles").items()) {
    const std::string type = utils::text_field(p, "type"), emitter = utils::text_field(p, "emitter");
    if (!kit.has_type(type)) {
      kit.create_type(type);
      for (const auto& [k, v] : sec(p, "settings").items()) kit.set(type, k, v);
    }
    if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
    kit.create_emitter(emitter);
    const bool burst = key == "cream";
    // Cream comes in short bursts that the balm step restarts; the other emitters get a duration
    // long enough to run until they are stopped.
    kit.attach(emitter, type, num(p, "rate", 20), burst ? num(p, "duration", 50) : 1e9);
    if (key == "ice" || key == "mist") {
      if (auto g = tool("ice")) {
        kit.set_group(emitter, layers["front"]);
        kit.follow(emitter, g, false, 0, 0, num(p, "dy", 0));
      }
    }
  }
}

// Keeps a sound from being restarted on each move event. After one plays, requests are dropped,
// not queued, for a random 400 to 600 ms by the fallback values. Cotton and balm share the one
// gate.
bool LegGame::sound_gate(const std::string& name) {
  const double now = rt().clock().now_ms();
  if (now < next_sound_at_) return false;
  const Json& st = sec(leg_table(), "steps");
  next_sound_at_ = now + double(rnd((long long)list_at(st, "sound_gap", 0, 400), (long long)list_at(st, "sound_gap", 1, 600)));
  rooms::play(name);
  return true;
}

// Any call first stops the running hint timer, so on = false is simply the stop. Without repeat
// the tool bounces at once; with it the first bounce comes after one full interval.
void LegGame::show_hint(bool on, bool repeat) {
  cancel_timer("tool_hint");
  if (!on || current_tool_name == "done") return;
  const Json& h = sec(leg_table(), "tool_hint");
  // Reads the current tool when it runs, so a repeating hint moves on to the next tool by itself
  // when the step changes. A tool still bouncing is left alone.
  auto once = [this, h] {
    auto g = tool(current_tool_name);
    if (!g || current_tool_name == "done" || lib_object::tween_slot(*g, "hint")) return;
    bounce(g, h, "hint");
  };
  if (!repeat) {
    once();
    return;
  }
  timers.set("tool_hint", lib_object::timers().after(num(h, "repeat", 3000), guard([once](const engine::TimerEvent&) { once(); }), 0));
}

// bar_state records what was asked for, not what is on screen: while hiding, the bar stays visible
// until its bounce ends. tool_touch uses the flag to tell whether a step has already opened its
// bar.
void LegGame::show_progress_bar(bool on) {
  bar_state = on;
  if (!progress_bar) return;
  if (on) {
    progress_bar->x_scale = progress_bar->y_scale = 0.0001;
    progress_bar->is_visible = true;
    bounce(progress_bar, sec(leg_table(), "bar_show"), "bounce");
    return;
  }
  const Json& hb = sec(leg_table(), "bar_hide");
  bounce(progress_bar, hb, "bounce", guard([this] { progress_bar->is_visible = false; }));
  timers.set("hint_after_bar", lib_object::timers().after(num(hb, "hint_after", 750), guard([this](const engine::TimerEvent&) {
                                                           timers.erase("hint_after_bar");
                                                           show_hint(true, false);
                                                         })));
}

// Ends a step while the finger may still hold the old tool. From here tool_moved ignores that tool
// because its name no longer matches, and the new one is hinted at once the bar is on its way out.
void LegGame::step_done(const std::string& next) {
  current_tool_count = 0;
  current_tool_name = next;
  show_progress_bar(false);
}

// Handles one finger at a time and returns true on each path, so a touch on a tool goes no
// further. Phases other than began and moved, cancelling included, put the tool down.
bool LegGame::tool_touch(const GroupPtr& g, const engine::TouchEvent& e) {
  const std::string name = g->props.value("tool_name", "");
  if (e.phase == TouchPhase::began) {
    if (touch_id_ >= 0) return true;
    g->set_focus(e.id);
    touch_id_ = e.id;
    // Tells lay_out to leave this tool in the hand if the window changes during the drag.
    held_tool_ = name;
    g->parent()->to_front(g.get());
    // Keeps the grip point: a tool at 100 taken at 90 stores 10, so a finger at 150 puts it at
    // 160.
    grab_dx_ = g->x - e.x;
    grab_dy_ = g->y - e.y;
    // Without this the glide home would keep pulling the tool away from the finger.
    cancel_transition("return_" + name);
    cancel_transition("shadow_" + name);
    if (auto sh = items[name + "_shadow"]) transitions.set("shadow_" + name, move(sh, {{"alpha", 0}}, 150, "outSine"));
    auto& kit = lib_particles::particles();
    if (name == "ice") {
      for (const char* em : {"LegIceEmitter", "LegMistEmitter"})
        if (kit.has_emitter(em)) kit.start(em);
      destroy_loop();
      sound_loop = rooms::play(utils::text_field(sec(leg_table(), "sounds"), "ice_loop", "leg_ice_loop"), -1);
    }
    if (name == "balm") {
      items["balm_closed"]->is_visible = false;
      items["balm_opened"]->is_visible = true;
      items["balm_opened_top"]->is_visible = true;
    }
    // Opens an empty bar at the first grab of a step. Putting the tool down leaves bar_state true,
    // so taking it up again keeps the progress. The bandage step has no bar.
    if (!bar_state && name == current_tool_name && name != "bandage" && name != "done") {
      if (progress_bar) progress_bar->set_progress(0);
      show_progress_bar(true);
    }
    // Taking the wrong tool bounces the right one once; taking the right one stops the hints.
    show_hint(name != current_tool_name, false);
    return true;
  }
  if (e.id != touch_id_) return true;
  if (e.phase == TouchPhase::moved) {
    g->x = e.x + grab_dx_;
    g->y = e.y + grab_dy_;
    tool_moved(name, g->x, g->y);
    return true;
  }
  g->release_focus(e.id);
  touch_id_ = -1;
  held_tool_.clear();
  show_hint(true, true);
  send_home(g);
  if (auto sh = items[name + "_shadow"]) transitions.set("shadow_" + name, move(sh, {{"alpha", 1}}, 250, "inSine"));
  if (name == "ice") {
    auto& kit = lib_particles::particles();
    for (const char* em : {"LegIceEmitter", "LegMistEmitter"})
      if (kit.has_emitter(em)) kit.stop(em);
    destroy_loop();
  }
  if (name == "balm") {
    items["balm_closed"]->is_visible = true;
    items["balm_opened"]->is_visible = false;
    items["balm_opened_top"]->is_visible = false;
  }
  return true;
}

// Runs once per move event, so treatment advances with movement and not with time: a tool held
// still does nothing. One move can treat several targets within reach.
void LegGame::tool_moved(const std::string& name, double px, double py) {
  if (name != current_tool_name) return;  // a tool out of turn changes nothing
  const Json& st = sec(leg_table(), "steps");
  auto targets = [&](const std::string& prefix, int count) {
    std::vector<NodePtr> out;
    for (int i = 1; i <= count; ++i)
      if (auto it = items.find(prefix + std::to_string(i)); it != items.end()) out.push_back(it->second);
    return out;
  };
  if (name == "cotton") {
    auto all = targets("bruise_", bruises_count);
    for (const auto& b : all) {
      if (b->props.value("is_done", false)) continue;
      double bx = 0, by = 0;
      centre_of(b, bx, by);
      if (std::hypot(px - bx, py - by) >= num(st, "cotton_reach", 20)) continue;
      // With the fallback values a bruise goes from 1 by 0.02 per move and counts as done after 43
      // moves, at about 0.14, below the limit of 0.15.
      b->alpha = std::max(0.0, b->alpha - num(st, "cotton_step", 0.02));
      if (auto stain = items["tool_cotton_dirt"]) stain->alpha = std::min(1.0, stain->alpha + num(st, "stain_step", 0.01));
      double sum = 0;
      // A finished bruise counts as 1 while it is still fading, the others by how far they have
      // faded. Of three, one done, one at alpha 0.5 and one untouched give (1 + 0.5 + 0) / 3 =
      // 0.5.
      for (const auto& o : all) sum += o->props.value("is_done", false) ? 1 : 1 - o->alpha;
      if (progress_bar) progress_bar->set_progress(sum / double(all.size()));
      sound_gate(utils::text_field(sec(leg_table(), "sounds"), "stick", "leg_stick"));
      if (b->alpha < num(st, "done_below", 0.15)) {
        b->props["is_done"] = true;
        move(b, {{"alpha", 0}}, num(st, "done_fade", 500));
        if (++current_tool_count >= bruises_count) {
          // The last bruise is finished slightly before alpha 0, so the sum stops short of 1 and
          // the bar is filled by hand.
          if (progress_bar) progress_bar->set_progress(1);
          step_done("ice");
          return;
        }
      }
    }
  } else if (name == "ice") {
    auto all = targets("wound_glow_", glow_count);
    const double full = num(st, "ice_points", 125);
    for (const auto& gl : all) {
      if (gl->props.value("is_done", false)) continue;
      double gx = 0, gy = 0;
      centre_of(gl, gx, gy);
      if (std::hypot(px - gx, py - gy) >= num(st, "ice_reach", 40)) continue;
      const int hp = gl->props.value("heal_points", 0) + 1;
      gl->props["heal_points"] = hp;
      double sum = 0;
      for (const auto& o : all) sum += o->props.value("heal_points", 0) / full;
      if (progress_bar) progress_bar->set_progress(sum / double(all.size()));
      // Strictly more than the limit: with 125 points a glow is done at the 126th move. Its points
      // are kept afterwards, so it goes on counting as full in the sum.
      if (hp > full) {
        cancel_transition("pulse_" + gl->name);
        gl->props["is_done"] = true;
        move(gl, {{"alpha", 0}}, num(st, "ice_fade", 1000));
        if (++current_tool_count >= glow_count) {
          step_done("balm");
          return;
        }
      }
    }
  } else if (name == "balm") {
    // The balm acts from the tube's nozzle, not its centre. With the fallback offset a tube at
    // (300, 400) works at (272, 340).
    const double nx = px + list_at(st, "nozzle", 0, -28), ny = py + list_at(st, "nozzle", 1, -60);
    auto all = targets("blue_", blues_count);
    for (const auto& bl : all) {
      if (bl->props.value("is_done", false)) continue;
      double bx = 0, by = 0;
      centre_of(bl, bx, by);
      if (std::hypot(nx - bx, ny - by) >= num(st, "balm_reach", 30)) continue;
      bl->alpha = std::max(0.0, bl->alpha - num(st, "balm_step", 0.01));
      auto& kit = lib_particles::particles();
      if (auto layer = paw_layer(bl->props.value("side", "left")); layer && kit.has_emitter("LegCreamEmitter")) {
        double lx = 0, ly = 0;
        layer->content_to_local(nx, ny, lx, ly);
        // The emitter moves into the treated leg's layer, so the nozzle point has to be converted
        // to that layer's coordinates first.
        kit.set_group("LegCreamEmitter", layer);
        kit.set_position("LegCreamEmitter", lx, ly);
        // Stopping before starting begins a new burst on each move.
        kit.stop("LegCreamEmitter");
        kit.start("LegCreamEmitter");
      }
      double sum = 0;
      for (const auto& o : all) sum += o->props.value("is_done", false) ? 1 : 1 - o->alpha;
      if (progress_bar) progress_bar->set_progress(sum / double(all.size()));
      sound_gate(utils::text_field(sec(leg_table(), "sounds"), "creme", "leg_creme"));
      // The tube is squeezed and released in two halves of 500 ms by the fallback. The flag holds
      // until the second ends, so moves in between do not start overlapping tweens.
      if (!squashing_) {
        squashing_ = true;
        auto tube = items["tool_balm"];
        const double ms = num(st, "squash_ms", 500);
        move(tube, {{"xScale", list_at(st, "squash", 0, 0.95)}, {"yScale", list_at(st, "squash", 1, 1.075)}}, ms, "",
             guard([this, tube, ms] { move(tube, {{"xScale", 1}, {"yScale", 1}}, ms, "", guard([this] { squashing_ = false; })); }));
      }
      if (bl->alpha < num(st, "done_below", 0.15)) {
        bl->props["is_done"] = true;
        move(bl, {{"alpha", 0}}, num(st, "done_fade", 500));
        if (++current_tool_count >= blues_count) {
          if (progress_bar) progress_bar->set_progress(1);
          step_done("bandage");
          // Opens the first guide line later than the rest: 300 + 1250 = 1550 ms with the fallback
          // values.
          show_bandage_hint(1, num(sec(leg_table(), "bandage"), "first_extra", 1250));
          return;
        }
      }
    }
  } else if (name == "bandage") {
    const double rx = px + num(sec(leg_table(), "bandage"), "point_dx", -20);
    while (current_tool_name == "bandage" && hint_polygon.size() == 8 && inside_polygon(hint_polygon, rx, py)) show_bandage_strip();
  }
}

// Makes one guide line the current target. Its band is set at once, although the line itself fades
// in only after the delay. A missing line leaves the polygon empty, which no point can hit.
void LegGame::show_bandage_hint(int index, double extra) {
  current_hint_index = index;
  auto hint = items.count("hint_" + std::to_string(index)) ? items["hint_" + std::to_string(index)] : nullptr;
  hint_polygon.clear();
  if (!hint) return;
  const Json& b = sec(leg_table(), "bandage");
  move(hint, {{"alpha", 1}}, num(b, "hint_fade", 250), "", nullptr, num(b, "hint_delay", 300) + extra);
  const double w = hint->width(), h = hint->height();
  // The band is a third taller than the line's image: a height of 30 gives 20 on either side of
  // the centre. The corners go round in order, as inside_polygon needs.
  const double corners[4][2] = {{-w / 2, h / 1.5}, {-w / 2, -h / 1.5}, {w / 2, -h / 1.5}, {w / 2, h / 1.5}};
  // The band in content coordinates, turned with the line.
  const double r = hint->rotation * M_PI / 180;
  double ox = 0, oy = 0;
  for (const auto& c : corners) {
    const double lx = hint->x + c[0] * std::cos(r) - c[1] * std::sin(r);
    const double ly = hint->y + c[0] * std::sin(r) + c[1] * std::cos(r);
    hint->parent()->local_to_content(lx, ly, ox, oy);
    hint_polygon.push_back(ox);
    hint_polygon.push_back(oy);
  }
}

// Lays the current strip, then opens the next line or ends the game. During this step
// current_tool_count is no count of targets but a flag that the left leg is finished.
void LegGame::show_bandage_strip() {
  const int i = current_hint_index;
  const Json& b = sec(leg_table(), "bandage");
  if (auto strip = items["strip_" + std::to_string(i)]) {
    const double from = num(b, "strip_from", 1.25);
    strip->x_scale = strip->y_scale = from;
    move(strip, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, num(b, "strip_ms", 250));
  }
  if (auto hint = items["hint_" + std::to_string(i)]) {
    // Its fade-in may still be waiting or running when the strip is laid.
    lib_object::tweens().cancel_target(hint.get());
    hint->is_visible = false;
  }
  const Json& snd = b.value("sounds", Json::array());
  if (snd.is_array() && !snd.empty()) rooms::play(snd[std::size_t(rnd(1, (long long)snd.size()) - 1)].get<std::string>());
  if (left_strip_count == 0) current_tool_count = 1;
  double extra = 0;
  if (current_tool_count == 0 && i == left_strip_count) {
    if (auto knot = items["knot_left"]) move(knot, {{"alpha", 1}}, num(b, "knot_ms", 300), "", nullptr, num(b, "knot_delay", 300));
    current_tool_count = 1;
    extra = num(b, "knot_extra", 500);
  }
  hint_polygon.clear();
  if (i < strips_count) {
    show_bandage_hint(i + 1, extra);
    return;
  }
  // Set before game_done so that the loop in tool_moved ends and show_hint no longer bounces a
  // tool.
  current_tool_name = "done";
  game_done();
  if (right_strip_count > 0)
    if (auto knot = items["knot_right"]) move(knot, {{"alpha", 1}}, num(b, "knot_ms", 300), "", nullptr, num(b, "knot_delay", 300));
}

// "end_shake" moves the leg at once, the two legs in opposite directions. The other kind waits a
// random time, 3 to 8 seconds by the fallback, shakes once and then schedules itself again. Both
// first cancel the leg's waiting shake.
void LegGame::leg_shake(const std::string& kind, const std::string& side) {
  auto layer = paw_layer(side);
  if (!layer) return;
  const Json& sh = sec(leg_table(), "shake");
  const std::string slot = "shake_" + side;
  cancel_timer(slot);
  ui_effects::ShakeParams p;
  p.name = "shake_" + side;
  p.time_min = list_at(sh, "ms", 0, 500);
  p.time_max = list_at(sh, "ms", 1, 600);
  p.easings = {"inSine", "", ""};
  if (kind == "end_shake") {
    p.angle = (side == "left" ? -1 : 1) * num(sh, "end_angle", 3);
    p.loops = int(num(sh, "end_loops", 2));
    ui_effects::shake(layer, p);
    return;
  }
  const double wait = double(rnd((long long)list_at(sh, "wait", 0, 3000), (long long)list_at(sh, "wait", 1, 8000)));
  timers.set(slot, lib_object::timers().after(wait, guard([this, side, layer, base = p](const engine::TimerEvent&) {
                                               ui_effects::ShakeParams p = base;
                                               // The timer has fired, so its slot is cleared before
                                               // leg_shake at the end of this callback fills it
                                               // again.
                                               timers.erase("shake_" + side);
                                               const Json& shk = sec(leg_table(), "shake");
                                               const Json& angles = shk.value("angles", Json::array({-1, 0, 1}));
                                               // The angle is drawn anew for each shake; with the
                                               // fallback list one draw in three is 0 and turns the
                                               // leg neither way.
                                               p.angle = angles[std::size_t(rnd(1, (long long)angles.size()) - 1)].get<double>();
                                               p.loops = 1;
                                               ui_effects::shake(layer, p);
                                               leg_shake("shake", side);
                                             })));
}

void LegGame::game_done() {
  leg_shake("end_shake", "left");
  leg_shake("end_shake", "right");
  show_hint(false, false);
  end_sequence("effects", true);
}

// Fades out the ice sound and forgets its channel, so a second call does nothing. It runs when the
// ice is put down, before a new loop starts and on destroy.
void LegGame::destroy_loop() {
  if (sound_loop <= 0) return;
  if (sounds::audio()) sounds::audio()->fade_out(sound_loop, 250);
  sound_loop = 0;
}

// Expects the bar to exist already, as it is used here without a null check. Clearing bar_state
// lets the first grab of the cotton show it.
void LegGame::after_build() {
  // Hidden until the first step's tool is taken up.
  progress_bar->is_visible = false;
  bar_state = false;
}

void LegGame::on_exit_confirmed() { lib_stats::set_hospital_mode(false); }

// The loop has no end of its own, so a game closed with the ice in hand must stop it here.
void LegGame::destroy() {
  destroy_loop();
  TreatmentOverlay::destroy();
}

}  // namespace game::hospital
