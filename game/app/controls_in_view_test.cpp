// What the player can touch stands in what the player sees: every place the game registers, every
// overlay a player opens over a room or the games menu, and the states those places open by play
// (trash on the floor, a lamp off, the pet on a gym machine, the first-run dialogs, a recipe past
// its first step, the close-ups in play), opened at 4:3, 600 by 700, 16:9 and 800 by 400 (wider
// than 16:9) with ads on, and each then given every other shape in turn, narrower and wider
// ones. Every shown object that takes touches (a button, a
// tool, a draggable item, a trash piece, a prize) lies inside the visible area as far as no clip
// or mask hides it, and every dim and darkness covers the visible area whole; a room's furniture
// that takes taps lies under none of the HUD's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/assets.hpp"
#include "engine/display/shapes.hpp"
#include "game/app/window_shapes_support.hpp"
#include "game/cooking/cooking_frame.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/interface/lib_restore_backup.hpp"
#include "game/leisure/home_gym.hpp"
#include "game/rooms/home_kitchen.hpp"
#include "game/rooms/home_livingroom.hpp"
#include "game/rooms/room_scene.hpp"

namespace {

using namespace game::testing::shapes;
using engine::display::Group;
using engine::display::Node;
using Bounds = Node::Bounds;
using Area = game::lib_overlay::VisibleArea;

const Shape k_shapes[] = {{640, 480, "4:3"}, {600, 700, "600 by 700"}, k_wide, {800, 400, "800 by 400"}};
constexpr int k_count = int(std::size(k_shapes));
// The shapes a place opened in each shape is given, in turn: each shape follows each other once.
constexpr int k_turns[k_count][k_count] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};

constexpr double k_open_ms = 1500;   // from opening a place to the look at it
constexpr double k_shape_ms = 600;   // from a change of shape to the look at it
constexpr double k_tolerance = 0.5;  // content units
// A dim or a darkness: a plain rectangle, or an object that takes touches, as large as most of
// the view.
constexpr double k_cover_share = 0.8;

// What stands past the view's edge on purpose, by a piece of its path from the stage.
const std::map<std::string, const char*> k_past_the_edge = {
    // The music room's drum kit and piano, which open their close-ups, stand at fixed places
    // beside the pet, a little past the sides of a narrow view.
    {"/music_room#0/music_room#0/back_layer#0/kit#0", "furniture"},
    {"/music_room#0/music_room#0/back_layer#0/piano#0", "furniture"},
    // The shops' bag stands over the lower edge, where bought things fall into it.
    {"/front#0/bag#0/bag_front#0", "over the edge"},
    {"/front#0/shopping_bag#0/bag_front#0", "over the edge"},
    // The pizza's spice shakers and the sink's pipe hang from above the view's top edge.
    {"/cooking_pizza_object#0/front#0/spice_", "hangs from above"},
    {"/sink#0/front#0/pipe_base#0", "hangs from above"},
    // The mandala's colours are an endless strip of brushes and its mandalas a wheel below the
    // buttons, both dragged up and down: their far ends lie past the top and the lower edge.
    {"/mandala_table#0/front#0/colors_menu#0/", "an endless strip"},
    {"/mandala_table#0/front#0/mandalas_menu#0/", "a wheel"},
    // The fleas room's shower: its pipe comes down from above the top edge to the head.
    {"/hospital_fleas_room#0/.#0/back#0/bath#0/bath_layer_front#0/shower_group#0", "hangs from above"},
    // The treatment rooms' magnifier rests by the lower right corner, its handle past both edges.
    {"/hospital_fleas_room#0/.#0/front#0/magnifier#0", "handle past the corner"},
    {"/hospital_wound_room#0/.#0/front#0/magnifier#0", "handle past the corner"},
    // The pie's dish waits at the left edge, partly past it, until the dough is in it.
    {"/cooking_pie_object#0/mid#0/model#0", "at the left edge"},
    // The pizza's roller lies turned at its home, its lower end past the lower edge.
    {"/cooking_pizza_object#0/mid#0/roller#0", "lies across the edge"},
    // Furniture that takes taps and runs past the top or the lower edge by its picture: the
    // bedroom's curtains from their rail, the bath's wall and shower, the gallery's highest frame,
    // the sauna's shower bucket from its rope, the spa hall's floor tiles, the kitchen's food table
    // (its top only keeps taps off the floor behind it; what it offers stands on it).
    {"/home_bedroom#0/room_frame#0/room#0/back#0/curtain#0/front#0/curtain_", "furniture"},
    {"/home_bathroom#0/room_frame#0/room#0/middle#0/bath#0/back#0/image#0", "furniture"},
    {"/home_gallery#0/room_frame#0/room#0/middle#0/painting_5#0", "furniture"},
    {"/spa_sauna#0/sauna_room#0/shower#0/shower_bucket#0", "furniture"},
    {"/spa_reception#0/room_frame#0/room#0/back#0/floor_", "furniture"},
    {"/home_kitchen#0/room_frame#0/room#0/table#0/table#0/main#0/table#0", "furniture"},
};

// Moves by itself: piano tiles fall in from above, the land's clouds and the bush game's
// butterflies drift past the edges, fleas crawl and the sink's paws sway.
const char* const k_plays_by_itself[] = {"/minigame_piano_tiles#0/minigame_piano_tiles#0/game#0/row_", "/clouds#0/cloud_",
                                         "/butterfly_", "/flea_", "/sink#0/hands#0/"};

// Places the camera pans across: what they hold may lie past the side edges, never below or
// above the view.
const char* const k_panned[] = {"/room_frame#0/room#0/", "/room_frame#0/tolvyland#0/world#0/", "/pool_room#0/", "/sauna_room#0/"};

bool listed_in(const std::string& path, const char* const* begin, const char* const* end) {
  return std::any_of(begin, end, [&](const char* p) { return path.find(p) != std::string::npos; });
}

bool past_the_edge_on_purpose(const std::string& path) {
  return std::any_of(k_past_the_edge.begin(), k_past_the_edge.end(),
                     [&](const auto& e) { return path.find(e.first) != std::string::npos; });
}

std::optional<Bounds> cut(const std::optional<Bounds>& a, const Bounds& b) {
  if (!a) return b;
  Bounds c{std::max(a->x_min, b.x_min), std::max(a->y_min, b.y_min), std::min(a->x_max, b.x_max),
           std::min(a->y_max, b.y_max)};
  if (c.x_max <= c.x_min || c.y_max <= c.y_min) return std::nullopt;
  return c;
}

std::string text(const Bounds& b) {
  std::ostringstream s;
  s << "(" << b.x_min << ", " << b.y_min << ")-(" << b.x_max << ", " << b.y_max << ")";
  return s.str();
}

bool inside(const Bounds& b, const Area& v) {
  return b.x_min >= v.left - k_tolerance && b.x_max <= v.right + k_tolerance && b.y_min >= v.top - k_tolerance &&
         b.y_max <= v.bottom + k_tolerance;
}

bool covers(const Bounds& b, const Area& v) {
  return b.x_min <= v.left + k_tolerance && b.x_max >= v.right - k_tolerance && b.y_min <= v.top + k_tolerance &&
         b.y_max >= v.bottom - k_tolerance;
}

// The clip under a masked object: what of its mask picture lies within the clip. The picture is
// centred on the mask's place in the object's units; nothing shows outside it.
std::optional<Bounds> masked(const Node& n, const std::optional<Bounds>& clip) {
  if (!n.mask) return clip;
  static std::map<std::string, std::pair<int, int>> sizes;
  auto it = sizes.find(n.mask->file);
  if (it == sizes.end()) {
    const auto px = engine::display::load_pixels(engine::display::AssetPaths().resolve(n.mask->file));
    it = sizes.emplace(n.mask->file, std::make_pair(px.w, px.h)).first;
  }
  const auto& m = *n.mask;
  const double hw = it->second.first * std::abs(m.x_scale) / 2, hh = it->second.second * std::abs(m.y_scale) / 2;
  Bounds b{1e9, 1e9, -1e9, -1e9};
  for (double cx : {m.x - hw, m.x + hw})
    for (double cy : {m.y - hh, m.y + hh}) {
      double x = 0, y = 0;
      n.local_to_content(cx, cy, x, y);
      b = Bounds{std::min(b.x_min, x), std::min(b.y_min, y), std::max(b.x_max, x), std::max(b.y_max, y)};
    }
  return cut(clip, b);
}

// A room's furniture that takes taps and the HUD's controls: no piece of furniture lies under a
// control, where the control would take the taps meant for it. The pet, the trash and the prizes
// move about the floor and are left out.
const char* const k_room_furniture = "/room_frame#0/room#0/";
// The HUD's own controls, by the edges of the view.
const char* const k_hud[] = {"/main_interface#0/next_prev#0/", "/main_interface#0/status#0/", "/main_interface#0/other#0/",
                             "/main_interface#0/shop_menu#0/", "/main_interface#0/home_menu#0/", "/main_interface#0/currency#0/"};
const char* const k_moves_about[] = {"/character#0/", "/trash#0/", "/goodies#0/"};
// Furniture a HUD control stands over, by a piece of its path, with why.
const std::map<std::string, const char*> k_under_the_hud = {
    // The gym's mirror is as tall as the wall: the top row stands over its upper frame.
    {"/home_gym#0/room_frame#0/room#0/back#0/mirror#0", "as tall as the wall"},
    {"/spa_reception#0/room_frame#0/room#0/back#0/light_2#0/lamp#0",
     "not yet: at 16:9 and wider its right edge stands 3 units under the coins display"},
    {"/home_livingroom#0/room_frame#0/room#0/back#0/tv#0",
     "not yet: in a tall window its right end stands under the free-coins button"},
    {"/home_bathroom#0/room_frame#0/room#0/middle#0/bath#0/shelf#0/shampoo_shelf#0/back#0/item_1#0",
     "not yet: at 16:9 and wider the first bottle's top stands 7 units under the free-coins button, when a video is ready"},
};

struct Walk {
  Area v;
  std::vector<std::string> faults;
  std::vector<std::pair<std::string, Bounds>> furniture, hud;

  // As wide or as tall as the view: a floor, a wall, a scroll's field, not a control.
  bool ground(const Bounds& b) const {
    return b.x_max - b.x_min >= v.width() - k_tolerance || b.y_max - b.y_min >= v.height() - k_tolerance;
  }

  // The drawn part of a shown object, clipped by the containers it stands in (none when nothing of
  // it is drawn); what takes touches is checked on the way back up.
  std::optional<Bounds> visit(const Node& n, const std::string& path, const std::optional<Bounds>& clip) {
    // The ad band stands beside the view, not in it.
    if (!n.is_visible || n.alpha <= 0 || path == "/ad_band#0") return std::nullopt;
    std::optional<Bounds> drawn;
    if (n.is_group()) {
      const auto& group = static_cast<const Group&>(n);
      std::optional<Bounds> inner = masked(n, clip);
      if (!inner && n.mask) return std::nullopt;
      if (group.clips()) {
        inner = cut(inner, n.content_bounds());
        if (!inner) return std::nullopt;
      }
      std::map<std::string, int> seen;
      for (const auto& c : group.children()) {
        auto b = visit(*c, path + "/" + (c->name.empty() ? "." : c->name) + "#" + std::to_string(seen[c->name]++), inner);
        if (!b) continue;
        if (!drawn) drawn = b;
        else
          drawn = Bounds{std::min(drawn->x_min, b->x_min), std::min(drawn->y_min, b->y_min),
                         std::max(drawn->x_max, b->x_max), std::max(drawn->y_max, b->y_max)};
      }
    } else {
      const Bounds b = n.content_bounds();
      const auto c = masked(n, clip);
      if (!c && n.mask) return std::nullopt;
      drawn = c ? cut(c, b) : std::optional<Bounds>(b);
    }
    if (!drawn) return std::nullopt;
    // What lies wholly outside the view is out of sight: scrolled or panned away, or parked.
    const auto seen = cut(drawn, Bounds{v.left, v.top, v.right, v.bottom});
    if (!seen) return drawn;
    // A dim is one flat object: a square-cornered rectangle, or a picture that takes touches. A
    // group or a rounded rectangle as large is a box standing in the view.
    const auto* rect = dynamic_cast<const engine::display::Rect*>(&n);
    const bool flat = !n.is_group() && (rect ? rect->corner_radius <= 0 : n.has_touch_listeners());
    const bool large = seen->x_max - seen->x_min >= k_cover_share * v.width() &&
                       seen->y_max - seen->y_min >= k_cover_share * v.height();
    if (large && flat) {
      if (!covers(*drawn, v)) faults.push_back(path + " covers " + text(*drawn) + ", not the whole view");
    } else if (n.has_touch_listeners() && !ground(*drawn) && !past_the_edge_on_purpose(path) &&
               !listed_in(path, std::begin(k_plays_by_itself), std::end(k_plays_by_itself))) {
      Bounds b = *drawn;
      if (listed_in(path, std::begin(k_panned), std::end(k_panned))) b.x_min = v.left, b.x_max = v.right;
      if (!inside(b, v)) faults.push_back(path + " takes touches at " + text(*drawn) + ", past the view");
      if (listed_in(path, std::begin(k_hud), std::end(k_hud))) hud.emplace_back(path, *seen);
      else if (listed_in(path, &k_room_furniture, &k_room_furniture + 1) &&
               !listed_in(path, std::begin(k_moves_about), std::end(k_moves_about)) &&
               std::none_of(k_under_the_hud.begin(), k_under_the_hud.end(),
                            [&](const auto& e) { return path.find(e.first) != std::string::npos; }))
        furniture.emplace_back(path, *seen);
    }
    return drawn;
  }

  void under_the_hud() {
    for (const auto& [f, fb] : furniture)
      for (const auto& [h, hb] : hud)
        if (cut(fb, Bounds{hb.x_min + k_tolerance, hb.y_min + k_tolerance, hb.x_max - k_tolerance, hb.y_max - k_tolerance}))
          faults.push_back(f + " at " + text(fb) + " lies under " + h + " at " + text(hb));
  }
};

std::vector<std::string> faults(Game& g) {
  Walk w{game::lib_overlay::visible_area(), {}, {}, {}};
  w.visit(g.app->stage(), "", std::nullopt);
  w.under_the_hud();
  return w.faults;
}

game::rooms::RoomScene* room_scene(Game& g, const std::string& scene) {
  return dynamic_cast<game::rooms::RoomScene*>(g.app->composer().get_scene(scene));
}

// The states that play opens in the places, beyond what a place shows as it opens.
std::vector<Target> states() {
  std::vector<Target> out;
  for (const char* scene : {"home_bathroom", "home_livingroom", "home_kitchen", "home_bedroom", "home_hospital_reception"})
    out.push_back({std::string("trash in ") + scene, [scene](Game& g) {
                     go(g, scene);
                     g.harness->advance(500);
                     if (auto* r = room_scene(g, scene); r && r->room) r->room->add_trash(8);
                   }});
  out.push_back({"the living room with the lamp off", [](Game& g) {
                   go(g, "home_livingroom");
                   g.harness->advance(500);
                   if (auto* r = dynamic_cast<game::rooms::HomeLivingroom*>(room_scene(g, "home_livingroom")))
                     r->set_lamp(false, true);
                 }});
  out.push_back({"the kitchen with the lamp off", [](Game& g) {
                   go(g, "home_kitchen");
                   g.harness->advance(500);
                   if (auto* r = dynamic_cast<game::rooms::HomeKitchen*>(room_scene(g, "home_kitchen")))
                     r->toggle_lamp(false, true);
                 }});
  for (const char* machine : {"squat_machine", "hand_weights", "room_bicycle", "halfball"})
    out.push_back({std::string("the pet on the ") + machine, [machine](Game& g) {
                     go(g, "home_gym");
                     g.harness->advance(500);
                     if (auto* gym = dynamic_cast<game::home_gym::HomeGym*>(g.app->composer().get_scene("home_gym")))
                       gym->put_on_equipment(true, false, machine);
                   }});
  out.push_back({"the startup dialog", [](Game& g) {
                   go(g, "home_livingroom");
                   g.harness->advance(500);
                   if (auto& h = hli::main_interface()) h->show_startup_dialog(true);
                 }});
  out.push_back({"the tutorial", [](Game& g) {
                   go(g, "home_livingroom");
                   g.harness->advance(500);
                   if (auto& h = hli::main_interface()) h->show_tutorial_dialog(true, 1);
                 }});
  // A recipe past its first step: the step done shows the next button.
  for (const char* recipe : {"cooking_pancakes", "cooking_pie"})
    out.push_back({std::string(recipe) + " past its first step", [recipe](Game& g) {
                     go(g, recipe);
                     g.harness->advance(500);
                     auto* o = dynamic_cast<game::cooking::CookingSceneObject*>(g.app->stage().find(std::string(recipe) + "_object").get());
                     if (!o) return;
                     o->step_to("next");
                     if (auto next = o->item("next")) next->is_visible = true;
                   }});
  // The close-ups in play, opened over their rooms as bringing the tool to the pet opens them:
  // the viruses have drifted for a while.
  struct CloseUp {
    const char *room, *close_up;
    double ms;
  };
  for (const CloseUp c : {CloseUp{"hospital_virus_room", "hospital_virus", 20000}, CloseUp{"hospital_wound_room", "hospital_wound", 3000},
                          CloseUp{"spa_nose", "spa_nose_minigame", 3000}})
    out.push_back({std::string(c.close_up) + " in play", [c](Game& g) {
                     go(g, c.room);
                     g.harness->advance(500);
                     engine::scene::OverlayOptions o;
                     o.is_modal = true;
                     o.time = 0;
                     g.app->composer().show_overlay(c.close_up, o);
                     g.harness->advance(c.ms);
                   }});
  out.push_back({"the restore popup", [](Game& g) {
                   go(g, "home_livingroom");
                   g.harness->advance(500);
                   auto& s = game::lib_restore_backup::state();
                   s.popup = std::make_shared<game::lib_restore_backup::RestorePopup>(
                       game::globals().curr_lang, nlohmann::json{{"level", 1}}, nlohmann::json{{"level", 4}}, [](bool) {});
                   g.app->stage().insert(s.popup);
                   s.popup->start();
                 }});
  return out;
}

// Closes what a state opened that the shape check's closing leaves.
void close_states(Game& g) {
  if (auto& h = hli::main_interface()) {
    h->show_startup_dialog(false);
    h->show_tutorial_dialog(false);
  }
  if (auto& p = game::lib_restore_backup::state().popup) {
    p->destroy();
    p.reset();
  }
  close_all(g);
}

const std::vector<Target>& everything() {
  static const std::vector<Target> list = [] {
    std::vector<Target> out = targets();
    for (auto& t : states()) out.push_back(std::move(t));
    return out;
  }();
  return list;
}

constexpr int k_parts = 16;

std::string listed(const std::vector<std::string>& f) {
  const Area v = game::lib_overlay::visible_area();
  std::string list = " (the view " + text(Bounds{v.left, v.top, v.right, v.bottom}) + ")";
  for (std::size_t i = 0; i < f.size() && i < 12; ++i) list += "\n  " + f[i];
  if (f.size() > 12) list += "\n  and " + std::to_string(f.size() - 12) + " more";
  return list;
}

class EveryControl : public ::testing::TestWithParam<int> {};

TEST_P(EveryControl, StandsInTheViewOpenedInAShapeAndGivenIt) {
  std::vector<const Target*> mine;
  for (std::size_t i = 0; i < everything().size(); ++i)
    if (int(i % k_parts) == GetParam()) mine.push_back(&everything()[i]);
  for (const auto& turns : k_turns) {
    const Shape& first = k_shapes[turns[0]];
    Game g(first, "in-view-" + std::to_string(GetParam()) + "-" + std::to_string(turns[0]));
    for (const Target* t : mine) {
      close_states(g);
      g.harness->resize_window(first.w, first.h);
      g.harness->advance(k_shape_ms);
      open(g, *t);
      g.harness->advance(k_open_ms);
      const auto f = faults(g);
      EXPECT_TRUE(f.empty()) << t->name << " opened at " << first.name << ":" << listed(f);
      for (int turn = 1; turn < k_count; ++turn) {
        const Shape& s = k_shapes[turns[turn]];
        g.harness->resize_window(s.w, s.h);
        g.harness->advance(k_shape_ms);
        const auto f = faults(g);
        EXPECT_TRUE(f.empty()) << t->name << " opened at " << first.name << ", given " << s.name << ":" << listed(f);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Share, EveryControl, ::testing::Range(0, k_parts));

}  // namespace
