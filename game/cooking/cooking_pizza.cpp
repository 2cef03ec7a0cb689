// The pizza scene object: the dough steps (flour, water, spoon, flouring the worktop, the
// dough ball, the roller), the sauce jar, and the toppings taken from the cheese bowl, the
// spice pots and the plate.
#include "game/cooking/cooking_pizza.hpp"

#include <algorithm>
#include <cmath>

#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::cooking::cooking_pizza {

using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

namespace {

// Measured from the bounds in content units, after every scale on the way up, so the result can be
// compared with distances between content positions.
double width_of(const Node& n) {
  const auto b = n.content_bounds();
  return b.x_max - b.x_min;
}

// Reads one number of a table's array. A value that is no array, is too short or holds something
// else at that index gives the fallback: index 1 of [25] gives 0.
double at(const Json& pair, std::size_t i, double fallback = 0) {
  return pair.is_array() && pair.size() > i && pair[i].is_number() ? pair[i].get<double>() : fallback;
}

}  // namespace

const Json& def() { return table("data/cooking/cooking_pizza.json"); }

// Only two keys are settled here; every other key falls through to the base class, so a new group
// with pictures of its own needs a case here only when the shared folders don't hold them.
std::string PizzaScene::folder_of(const std::string& key) const {
  if (key == "pizza") return recipe().value("folder", "images/cooking/cooking_pizza/");
  if (key == "spices") return "images/cooking/cooking/spices/";
  return CookingSceneObject::folder_of(key);
}

std::shared_ptr<engine::display::Sprite> PizzaScene::roller_sprite() const {
  return std::dynamic_pointer_cast<engine::display::Sprite>(item("roller_item"));
}

// ---------------------------------------------------------------- the build

GroupPtr PizzaScene::build_group(const std::string& key) {
  const Json& objects = def().value("objects", Json::object());
  auto& mid = *layer("mid");
  if (key == "sauce" || key == "cheese") {
    // A copy, not a reference: the cheese branch writes the chosen colour into the children's
    // image names, and the shared table must keep its placeholders for the next build.
    Json row = def().value(key, Json::object());
    if (key == "cheese") {
      const Json& colours = row.value("colours", Json::array({"blue"}));
      // The draw counts from 1 to the number of colours and is then taken down by one to index the
      // array: of three colours, a draw of 3 picks index 2.
      const std::string colour = colours[std::size_t(random(1, (long long)colours.size()) - 1)].get<std::string>();
      for (auto& c : row["children"]) c["image"] = fill_in(c.value("image", ""), "colour", colour);
    }
    auto g = make_group(key, row, mid);
    g->props["original_x"] = g->x;
    g->props["original_y"] = g->y;
    return g;
  }
  if (key == "plate") {
    auto g = make_group(key, def().value("plate", Json::object()), mid);
    build_plate(g);
    // The plate stands at its place, moved in only as far as it takes to stand whole in a narrow
    // view, now and after each change of the window's shape; the pieces on it go with it.
    auto place = [w = std::weak_ptr<Group>(g), x0 = g->x, y0 = g->y] {
      auto plate = w.lock();
      if (!plate) return;
      // Each run starts again from the table's place and not from where the plate stands now. A
      // plate moved in by a narrow view therefore goes back out when the view widens, and repeated
      // changes don't add up.
      double x = x0, y = y0;
      window_edges::stand_whole(*plate, x, y);
      plate->x = x, plate->y = y;
    };
    place();
    window_edges::follow(g, place);
    return g;
  }
  auto g = make_group(key, objects.value(key, Json::object()), mid);
  if (key == "bowl") {
    const Json& row = objects["bowl"];
    const Json& wg = row.value("water_group", Json::object());
    auto water = add_named_group("bowl_water", *g);
    apply_mask(*water, wg.value("mask", ""));
    const double base = water->props.value("original_scale", 1.0);
    water->props["mask_scale"] = base;
    // The mask is scaled apart from the water it cuts. With a base scale of 1 and no factor in the
    // table it stands at 1.197.
    if (water->mask) water->mask->x_scale = water->mask->y_scale = base * row_number(wg, "mask_factor", 1.197);
    for (const auto& img : wg.value("images", Json::array())) add_row_image(img, *water);
    // The stream goes into the bowl group itself, outside the masked water group, so the water's
    // mask doesn't cut it off.
    add_row_image(row.value("stream", Json::object()), *g);
  }
  if (key == "roller") build_roller(g);
  return g;
}

// Adds the turning picture to a roller group that already exists. The frames share x, width and
// height and differ only in their top edge, so the table lists just the tops, in the order in
// which touch_roller steps through them.
void PizzaScene::build_roller(const GroupPtr& g) {
  const Json& sheet = def().value("roller_sheet", Json::object());
  Json options{{"sheetContentWidth", sheet.value("sheetContentWidth", 209)},
               {"sheetContentHeight", sheet.value("sheetContentHeight", 461)},
               {"frames", Json::array()}};
  for (const auto& top : sheet.value("tops", Json::array()))
    options["frames"].push_back({{"x", sheet.value("x", 2)}, {"y", top}, {"width", sheet.value("frame_width", 207)},
                                 {"height", sheet.value("frame_height", 34)}});
  auto s = engine::display::ImageSheet::make(image_path(sheet.value("image", "")), options);
  // The sequence below asks for at least one frame, even when the table lists no tops.
  const int n = s->frame_count();
  auto sprite = std::make_shared<engine::display::Sprite>(
      s, Json{{"name", sheet.value("sequence", "roller")}, {"start", 1}, {"count", std::max(1, n)}});
  sprite->name = "roller_item";
  sprite->set_frame(1);
  g->insert(sprite);
  items["roller_item"] = sprite;
}

// Builds the groups in the table's order and gives each one that can be taken its handler. The
// plate gets none, because build_plate makes each piece listen for itself. The listeners hold the
// scene weakly: they sit on nodes the scene owns, and a strong pointer would form a ring that
// keeps the scene alive.
void PizzaScene::build_ingredients() {
  std::weak_ptr<PizzaScene> ws = std::static_pointer_cast<PizzaScene>(shared_from_this());
  for (const auto& key : def().value("mid_order", Json::array())) {
    const std::string k = key.get<std::string>();
    auto g = build_group(k);
    if (k == "flour") listen(g, &PizzaScene::touch_flour);
    else if (k == "water" || k == "sauce") listen(g, &PizzaScene::touch_carried);
    else if (k == "roller") listen(g, &PizzaScene::touch_roller);
    else if (k == "cheese") listen(g, &PizzaScene::touch_cheese_bowl);
    else if (k == "spoon")
      g->add_touch_listener([ws](const engine::TouchEvent& e) {
        auto s = ws.lock();
        return !s || s->destroyed() || s->touch_spoon(e);
      });
  }
  // The ball exists only once the loop above has built the groups. Its listener's handle is kept
  // in props, because the ball stops listening when it has landed on the pizza (see touch_dough).
  auto ball = item("pizza_dough_1");
  ball->props["listener"] = ball->add_touch_listener([ws](const engine::TouchEvent& e) {
    auto s = ws.lock();
    return !s || s->destroyed() || s->touch_dough(e);
  });
  build_shelf();
}

void PizzaScene::build_shelf() {
  auto& front = *layer("front");
  const Json& shelf = def().value("shelf", Json::object());
  // The shelf and its shadow span the view, and take its new width after each change of shape.
  window_edges::Objects spanning;
  // The shadow is added first so that the shelf is drawn over it. With the vertical anchor at 0,
  // the table's top value is the y of the upper edge.
  for (const char* part : {"shadow", "shelf"}) {
    const Json& row = shelf.value(part, Json::object());
    Json r{{"name", std::string("spices_") + part}, {"image", row.value("image", "")}, {"width", visible_width()},
           {"height", row_number(row, "height")}, {"x", 240}, {"y", row_number(row, "top")}, {"anchor_y", 0}};
    if (std::string(part) == "shadow") r["blend"] = "multiply";
    spanning.spanning.push_back(add_row_image(r, front));
  }
  window_edges::keep(shared_from_this(), std::move(spanning));
  const Json& pot = def().value("pot", Json::object());
  for (const auto& p : def().value("pots", Json::array())) {
    const int id = p.value("id", 1);
    const std::string key = "spice_" + std::to_string(id);
    auto g = add_named_group(key, front, row_number(p, "x"), row_number(p, "y"));
    g->props["id"] = id;
    add_row_image(pot.value("shadow", Json::object()), *g, key + "_pot_shadow");
    add_row_image(pot.value("pot", Json::object()), *g, key + "_pot");
    const Json& bunches = p.value("bunches", Json::array());
    // Only the order of insertion may turn round; the names still follow the table's index. With
    // two bunches and first_below_second false, bunch 2 goes in first and bunch 1 lies over it,
    // while touch_spice_pot still finds both by number.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < bunches.size(); ++i) order.push_back(i);
    if (!p.value("first_below_second", true)) std::reverse(order.begin(), order.end());
    for (std::size_t i : order) {
      const Json& b = bunches[i];
      const std::string name = key + "_bunch_" + std::to_string(i + 1);
      if (b.contains("shadow")) {
        // The shadow starts as a copy of its bunch and then takes over the keys its own row gives,
        // so the table needs to state only what differs, such as the image or a shifted place.
        Json sh = b;
        sh.erase("shadow");
        for (const auto& [k, v] : b["shadow"].items()) sh[k] = v;
        sh["blend"] = "multiply";
        add_row_image(sh, *g, name + "_shadow")->props["rest"] = row_number(sh, "rotation");
      }
      Json img = b;
      img.erase("shadow");
      // The resting angle is stored because wiggle swings round it and ends on it; reading the
      // current rotation in mid-swing would let the bunch drift.
      add_row_image(img, *g, name)->props["rest"] = row_number(b, "rotation");
    }
    listen(g, &PizzaScene::touch_spice_pot);
  }
}

// Fills the plate with mushrooms, olives and ham. Each piece is a group whose first child is a
// shadow, and touch_topping counts on that order when it fades child 0 of a lifted mushroom or
// olive.
void PizzaScene::build_plate(const GroupPtr& plate) {
  const Json& d = def()["plate"];
  std::weak_ptr<PizzaScene> ws = std::static_pointer_cast<PizzaScene>(shared_from_this());
  // The piece is held weakly as well as the scene, since the listener belongs to the piece: a
  // strong pointer would make the piece own itself.
  auto listen_piece = [ws](const NodePtr& n) {
    std::weak_ptr<Node> wn = n;
    n->props["listener"] = n->add_touch_listener([ws, wn](const engine::TouchEvent& e) {
      auto s = ws.lock();
      auto p = wn.lock();
      return !s || s->destroyed() || !p || s->touch_topping(p, e);
    });
  };
  // Mushrooms and olives each go where they lie farthest from the others of their kind, of
  // five candidate points in their quarter of the plate.
  auto scatter = [&](const char* kind, const Json& row) {
    const int count = int(random(at(row["count"], 0), at(row["count"], 1)));
    std::vector<std::pair<double, double>> placed;
    const double within = row_number(row, "within", 50);
    for (int i = 1; i <= count; ++i) {
      // Best starts below any distance, so the first candidate is taken. For the first piece every
      // candidate scores the full 100, and since only a greater score replaces the best, the first
      // one stays.
      double bx = 0, by = 0, best = -1;
      for (int c = 0; c < 5; ++c) {
        double x = 0, y = 0;
        // Draws from the rectangle until the point falls within the radius. After 51 draws the
        // last point is used even if it lies outside, so the loop ends whatever the table holds.
        for (int draw = 0; draw < 51; ++draw) {
          const double sx = std::string(kind) == "mushroom" ? -1 : 1;
          // The sign in the table is dropped and the kind decides the side: a range of -50 to -10
          // is drawn as 10 to 50, then made negative for mushrooms and left positive for olives.
          x = sx * double(random(std::min(std::abs(at(row["x"], 0)), std::abs(at(row["x"], 1))),
                                 std::max(std::abs(at(row["x"], 0)), std::abs(at(row["x"], 1)))));
          y = double(random(at(row["y"], 0), at(row["y"], 1)));
          if (std::hypot(x, y) < within) break;
        }
        double nearest = 100;
        for (const auto& [px, py] : placed) nearest = std::min(nearest, std::hypot(x - px, y - py));
        if (nearest > best) best = nearest, bx = x, by = y;
      }
      placed.emplace_back(bx, by);
      const std::string key = std::string(kind) + "_" + std::to_string(i);
      auto g = add_named_group(key, *plate, bx, by);
      g->rotation = double(random(1, 360));
      g->props["type"] = "topping";
      // The group's own turn is taken out of the shadow's angle, so the shadow falls 2 units to
      // the lower right on screen however the piece is turned. At a rotation of 45 the local
      // offset is (2, 0), which the group turns to about (1.4, 1.4).
      const double a = (45 - g->rotation) * M_PI / 180;
      Json sh = row["shadow"];
      sh["x"] = 2 * std::cos(a);
      sh["y"] = 2 * std::sin(a);
      sh["blend"] = "multiply";
      add_row_image(sh, *g, key + "_shadow");
      Json img;
      if (row.contains("images")) {
        const Json& imgs = row["images"];
        // Pieces up to the number in "first" take the first picture and the rest the second: with
        // 4, pieces 1 to 4 and then 5 onwards. The key only steers this choice, so it is erased
        // before the row becomes an image.
        img = i <= imgs[0].value("first", 4) ? imgs[0] : imgs[1];
      } else {
        img = row["image"];
      }
      img.erase("first");
      add_row_image(img, *g, key + "_image");
      listen_piece(g);
    }
  };
  scatter("mushroom", d["mushrooms"]);
  scatter("olive", d["olives"]);
  // Ham: a fan of slices over the upper part of the plate, in one of three looks.
  const Json& ham = d["ham"];
  const int n = int(random(at(ham["count"], 0), at(ham["count"], 1)));
  // Shifts the fan by the number of slices. Eight slices start from -40 and lie at x -30 to 40;
  // five start from -19 and lie at -9 to 31.
  const double b = -40 + (8 - n) * 7;
  const int look = int(random(1, 3));
  for (int i = 1; i <= n; ++i) {
    const std::string id = std::to_string(i);
    auto g = add_named_group("ham_" + id, *plate, 10 * i + b, i - 40);
    g->rotation = 25;
    g->props["type"] = "topping";
    g->props["ham"] = true;
    g->props["id"] = i;
    // Look 1 has only the first slice spread out, look 2 has all of them spread out, and look 3
    // has all folded. Both pictures and both shadows are built for each slice, and only their
    // visibility tells the looks apart.
    const bool full = look == 2 || (look == 1 && i == 1);
    g->props["full"] = full;
    // Marks the single spread slice of look 1, which return_topping has to put back at a low place
    // in the plate's order instead of on top.
    g->props["only"] = look == 1 && i == 1;
    Json fs = ham["full_shadow"], ds = ham["folded_shadow"];
    fs["blend"] = ds["blend"] = "multiply";
    add_row_image(fs, *g, "ham_full_shadow_" + id)->is_visible = full;
    add_row_image(ds, *g, "ham_shadow_" + id)->is_visible = !full;
    add_row_image(ham["folded"], *g, "ham_" + id)->is_visible = !full;
    add_row_image(ham["full"], *g, "ham_full_" + id)->is_visible = full;
    listen_piece(g);
  }
}

// ---------------------------------------------------------------- flour and water into the bowl

bool PizzaScene::drop_test(const GroupPtr& g) {
  const std::string type = g->props.value("type", "");
  if (type != current_step) return false;
  if (type == "flour") return !g->props.value("used", false) && distance(*g, *group("bowl")) < 70;
  if (type == "water") return item("water_item_off")->is_visible && distance(*g, *group("bowl")) < 70;
  if (type == "sauce") return distance(*g, *group("pizza")) < 70;
  return false;
}

// Runs a pour as a chain: the object glides over its target, pours, goes away, and only then does
// the step change. Each link holds the object weakly and looks it up again, since it may be gone
// by the time the callback runs.
void PizzaScene::drop(const GroupPtr& g) {
  const std::string type = g->props.value("type", "");
  std::weak_ptr<Group> wg = g;
  if (type == "sauce") return pour_sauce(g);
  auto bowl = group("bowl");
  const Json& o = def()["drops"][type].value("offset", Json::array({0, 0}));
  tween_to(g, {{"x", bowl->x + at(o, 0)}, {"y", bowl->y + at(o, 1)}}, {300, 0, "outSine", 1, [this, wg, type] {
             auto jar = wg.lock();
             if (!jar) return;
             if (type == "water") {
               Pour p;
               p.liquid = "water";
               p.emitter = "WaterEmmiter";
               p.surface = "bowl_water";
               p.mask_to = 1.05;
               p.fade1_alpha = 0.5;
               p.fade2_alpha = 0.7;
               p.gone = [this] {
                 step_to("spoon");
                 show_hint();
               };
               return pour_liquid(jar, p);
             }
             pour_flour(jar, 0.18, [this, wg] {
               auto bag = wg.lock();
               if (auto sh = bag->child(0)) tween(sh, {{"alpha", 1}}, {250, 100, "inSine"});
               tween_to(bag, {{"x", bag->props.value("original_x", bag->x)}, {"y", bag->props.value("original_y", bag->y)},
                              {"xScale", 1}, {"yScale", 1}},
                        {350, 100, "outSine", 1, [this, wg] {
                           // The step moves on only once the bag is back home. "used" then
                           // switches touch_flour from pouring to dusting, and the count starts at
                           // 0 because from here on it numbers the piles on the worktop.
                           is_busy = false;
                           step_to("water");
                           if (auto b2 = wg.lock()) b2->props["used"] = true;
                           flour_count = 0;
                           kit().set("FlourParticles", "fade_out_delay", 250);
                           show_hint();
                           rooms::play("cook_on_table");
                         }});
             });
           }});
}

// ---------------------------------------------------------------- the spoon

void PizzaScene::bowl_look(int p) {
  auto water = group("bowl_water");
  water->x_scale = water->y_scale = 1 - p / 215.0;
  item("bowl_milk")->alpha = std::min(p / 15.0, 0.9);
  item("bowl_water")->alpha = 0.7 - p / 400.0;
  flour_look(p);
}

void PizzaScene::add_splash() {
  // Round the bowl with its shadow: half its size less 10, up to 90.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // The first part found sets the box outright. Without the flag the starting zeros would count as
  // a corner and stretch the box to the origin.
  bool any = false;
  for (const char* part : {"bowl_shadow", "bowl_item"}) {
    auto n = item(part);
    if (!n) continue;
    const double l = n->x - n->width() / 2, r = n->x + n->width() / 2, t = n->y - n->height() / 2, btm = n->y + n->height() / 2;
    x0 = any ? std::min(x0, l) : l, x1 = any ? std::max(x1, r) : r;
    y0 = any ? std::min(y0, t) : t, y1 = any ? std::max(y1, btm) : btm;
    any = true;
  }
  flour_splash(group("desk_flour"), int((x1 - x0) / 2 - 10), 90, int((y1 - y0) / 2 - 10), 90);
}

// Goes back to the "flour" step, which this time means dusting the worktop, because the bag is
// already marked as used.
void PizzaScene::stir_done() { dough_mixed("bowl_water", "flour"); }

void PizzaScene::spoon_let_go() {
  auto spoon = group("spoon");
  auto bag = group("flour");
  // The step's name alone isn't enough, since it is also "flour" before anything has been poured;
  // the used bag shows that the dough is mixed. Then the spoon leaves and the bowl moves aside. In
  // every other case the spoon just goes home, and stirring can go on later.
  if (current_step == "flour" && bag->props.value("used", false)) {
    fly_off(spoon, 250, 0, nullptr, false, -80);
    const Json& second = def()["objects"]["bowl"].value("second", Json::array({80, 250}));
    tween_to(group("bowl"), {{"x", at(second, 0)}, {"y", at(second, 1)}}, {250, 0, "outSine", 1, [this] { show_hint(); }});
    return;
  }
  glide_home(spoon, 250, -80);
}

// ---------------------------------------------------------------- flouring the worktop

double PizzaScene::sprinkle_reach() const { return def()["sprinkle"].value("reach", 0.6) * width_of(*group("pizza")); }

// The point under the bag where flour lands. The reach test in touch_flour and the piles in
// sprinkle_tick both use it, so a pile lands exactly where the test was made. With the default
// offset, a bag at (240, 100) dusts (220, 140).
void PizzaScene::sprinkle_point(double& x, double& y) const {
  auto bag = group("flour");
  content_position(*bag, x, y);
  const Json& p = def()["sprinkle"].value("point", Json::array({-20, 40}));
  x += at(p, 0);
  y += at(p, 1);
}

// The bag has two lives. Until its flour is in the bowl it is carried and poured like the water;
// afterwards this method follows the finger itself and switches the sprinkling on and off as the
// landing point enters and leaves the worktop.
bool PizzaScene::touch_flour(const GroupPtr& bag, const engine::TouchEvent& e) {
  const bool dusting = bag->props.value("used", false);
  if (!dusting) return touch_carried(bag, e);
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    // The shared carrying code still handles the start of the drag, and the moves below rely on
    // the touch and offset stored for the bag. Sprinkling starts at once in the flour step; the
    // next move stops it if the point is out of reach.
    touch_carried(bag, e);
    if (current_step == "flour") start_sprinkle();
    return true;
  }
  if (touch_of(*bag) != e.id) return true;
  // Past the most piles a worktop takes, the next event of the drag lets the bag go.
  if (e.phase != TouchPhase::moved || flour_count > def()["sprinkle"].value("most", 200)) {
    let_go_of_bag(bag, e.id);
    return true;
  }
  const auto off = offsets_[bag.get()];
  bag->x = e.x - off.first;
  bag->y = e.y - off.second;
  // In later or earlier steps a used bag can still be carried about, but it drops nothing.
  if (current_step != "flour") return true;
  double px = 0, py = 0, cx = 0, cy = 0;
  sprinkle_point(px, py);
  content_position(*group("pizza"), cx, cy);
  if (std::hypot(px - cx, py - cy) < sprinkle_reach()) start_sprinkle();
  else stop_sprinkle();
  return true;
}

void PizzaScene::start_sprinkle() {
  // Called on every move within reach, so a running timer is left alone; starting it anew each
  // time could keep putting off the tick.
  if (has_timer("sprinkle")) return;
  start_timer("sprinkle", frame_time(), [this](int) { sprinkle_tick(); }, 0);
}

void PizzaScene::stop_sprinkle() {
  cancel_timer(std::string("sprinkle"));
  kit().stop("FlourEmmiter");
}

void PizzaScene::sprinkle_tick() {
  auto bag = group("flour");
  const Json& sp = def()["sprinkle"];
  // A finger resting on the bag sends no events: the tick itself ends the drag past the limit.
  if (flour_count > sp.value("most", 200)) {
    if (const int t = touch_of(*bag); t >= 0) let_go_of_bag(bag, t);
    else stop_sprinkle();
    return;
  }
  play_loop_sound("cook_flour_desk");
  item("flour_item_on")->is_visible = true;
  item("flour_item_off")->is_visible = false;
  double bx = 0, by = 0;
  content_position(*bag, bx, by);
  const Json& desk = sp.value("desk_flour_from", Json::array({-48, 45}));
  const Json& pour = sp.value("flour_from", Json::array({-33, 30}));
  kit().set_group("DeskFlourEmmiter", layer("back"));
  kit().set_position("DeskFlourEmmiter", bx + at(desk, 0), by + at(desk, 1));
  kit().start("DeskFlourEmmiter");
  kit().set_position("FlourEmmiter", bx + at(pour, 0), by + at(pour, 1));
  kit().start("FlourEmmiter");
  double px = 0, py = 0;
  sprinkle_point(px, py);
  auto desk_flour = group("desk_flour");
  const double reach = sp.value("pile_reach", 97.5);
  // Each tick changes one pile at most. The first pile near the landing point that is still below
  // its own limit gets stronger and ends the tick; only when there is none is a new pile made. A
  // limit of 0.55 takes a pile from 0.1 through 0.3 and 0.5 to 0.7, where it stays.
  for (int i = 1; i <= flour_count; ++i) {
    auto pile = item("flour_" + std::to_string(i));
    if (!pile) continue;
    double x = 0, y = 0;
    content_position(*pile, x, y);
    if (pile->alpha < pile->props.value("max_alpha", 1.0) && std::hypot(x - px, y - py) < reach) {
      pile->alpha = std::min(1.0, pile->alpha + 0.2);
      return;
    }
  }
  const Json& row = sp.value("pile", Json::object());
  // The count is also the pile's number, and the loop above finds piles by running from 1 to the
  // count, so it must go up by exactly one for each pile.
  const int n = ++flour_count;
  auto pile = std::make_shared<Image>(image_path(row.value("image", "")), row_number(row, "width", 195),
                                      row_number(row, "height", 195));
  pile->name = "flour_" + std::to_string(n);
  double lx = 0, ly = 0;
  // The landing point is in content units, while the pile's place is in those of the desk flour
  // group, so it is converted before being set.
  desk_flour->content_to_local(px, py, lx, ly);
  pile->x = lx;
  pile->y = ly;
  pile->rotation = double(random(1, 360));
  pile->alpha = 0.1;
  pile->props["max_alpha"] = random(1, 100) / 100.0;
  pile->x_scale = pile->y_scale = random(1, 100) / 100.0;
  desk_flour->insert(pile);
  items[pile->name] = pile;
}

void PizzaScene::settle_flour() {
  auto desk = group("desk_flour");
  if (!desk || desk->num_children() == 0) return;
  // The box starts inside out, so the first pile replaces all four sides. Bounds are taken under
  // each pile's own transform, which puts them in the desk group's units.
  Node::Bounds b{1e300, 1e300, -1e300, -1e300};
  for (const auto& c : desk->children()) {
    const Node::Bounds cb = c->bounds_under(c->local_transform());
    b.x_min = std::min(b.x_min, cb.x_min), b.y_min = std::min(b.y_min, cb.y_min);
    b.x_max = std::max(b.x_max, cb.x_max), b.y_max = std::max(b.y_max, cb.y_max);
  }
  // The whole box must be known before the first pile is settled, hence two passes. The list is
  // copied so that the loop stays valid if settling a pile changes the group's children.
  const auto piles = desk->children();
  for (const auto& c : piles) settle_into_picture(*desk, c, b.x_min, b.y_min, b.x_max, b.y_max);
}

// Ends a dusting drag, whether the finger lifted or the limit was passed. With more than 10 piles
// by default, so from the eleventh, the bag flies off and the dough step begins, and the scene
// stays busy until it has gone. With fewer it goes home and the count is kept, so several short
// drags add up.
void PizzaScene::let_go_of_bag(const GroupPtr& bag, int touch) {
  bag->release_focus(touch);
  touches_.erase(bag.get());
  item("flour_item_off")->is_visible = true;
  item("flour_item_on")->is_visible = false;
  stop_sprinkle();
  stop_loop_sound();
  if (current_step == "flour" && flour_count > def()["sprinkle"].value("to_finish", 10)) {
    settle_flour();
    std::weak_ptr<Group> wb = bag;
    fly_off(bag, 250, 0, [this] {
      is_busy = false;
      step_to("dough");
      show_hint();
    });
    return;
  }
  is_busy = false;
  if (auto sh = bag->child(0)) tween(sh, {{"alpha", 1}}, {250, 0, "inSine"});
  glide_home(bag, 250, std::nullopt);
}

// ---------------------------------------------------------------- the dough onto the worktop

bool PizzaScene::touch_dough(const engine::TouchEvent& e) {
  BallDrag d;
  d.target = "pizza";
  d.grow = {{"xScale", 1.1}, {"yScale", 1.1}};
  d.grow_move = {250, 0, "inSine"};
  d.dropped = [this](const NodePtr& ball, const GroupPtr& pizza) {
    rooms::play("cook_stuff_fly");
    tween_to(group("bowl"), {{"x", left() - 100}}, {250, 0, "outSine"});
    // The flat dough grows in under the ball.
    auto flat = item("pizza_dough_2");
    // The full width is read before it is changed. With 100, the flat dough starts at 50 and grows
    // to 80.
    const double w = flat->width();
    flat->set_number("width", w / 2);
    flat->set_number("height", w / 2);
    tween_to(flat, {{"width", 0.8 * w}, {"height", 0.8 * w}, {"alpha", 1}}, {250, 200, "outSine", 1, [this] {
               step_to("roller");
               show_hint();
             }});
    std::weak_ptr<Node> wb = ball;
    tween_to(ball, {{"x", pizza->x}, {"y", pizza->y}, {"xScale", 0.85}, {"yScale", 0.85}}, {300, 0, "outSine", 1, [this, wb] {
               auto b = wb.lock();
               rooms::play("cook_pie_dough_in");
               // The ball stops listening before it joins the pizza, so it can't be dragged off
               // again. It goes in at the very back, beneath the flat dough, and its place becomes
               // 0, 0 because it now counts from the pizza's centre.
               stop_listening(b);
               group("pizza")->insert(0, b);
               b->x = b->y = 0;
               is_busy = false;
             }});
  };
  return touch_ball(e, d);
}

// ---------------------------------------------------------------- the roller

bool PizzaScene::touch_roller(const GroupPtr& roller, const engine::TouchEvent& e) {
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    roller->set_focus(e.id);
    touches_[roller.get()] = e.id;
    offsets_[roller.get()] = {e.x - roller->x, e.y - roller->y};
    // Home is noted at the first touch only. A roller caught while gliding back would otherwise
    // take that spot as its home.
    if (!roller->props.contains("original_x")) {
      roller->props["original_x"] = roller->x;
      roller->props["original_y"] = roller->y;
      roller->props["last_x"] = roller->x;
      roller->props["last_y"] = roller->y;
    }
    cancel_tween(roller);
    tween(item("roller_shadow"), {{"alpha", 0}}, {150, 0, "outSine"});
    is_busy = true;
    layer("mid")->to_front(roller.get());
    show_hint(std::string("roller"));
    return true;
  }
  if (touch_of(*roller) != e.id) return true;
  if (e.phase != TouchPhase::moved) {
    let_go_of_roller(roller, e.id);
    return true;
  }
  const double ox = roller->x, oy = roller->y;
  const auto off = offsets_[roller.get()];
  roller->x = e.x - off.first;
  roller->y = e.y - off.second;
  const bool inside = distance(*roller, *group("pizza")) < roll_reach();
  // In the roller step being over the pizza is enough. In the sauce step the roller still turns
  // when moved by more than 1 unit in all, but the return further down keeps the dough and the
  // progress as they are.
  const bool rolling = current_step == "roller";
  if (!inside || !(rolling || (current_step == "sauce" && std::abs(roller->x - ox) + std::abs(roller->y - oy) > 1)))
    return true;
  // One frame for each more than 3 units across: backwards to the right, forwards to the left.
  const double d = roller->x - roller->props.value("last_x", roller->x);
  int frame = roll_frame;
  if (d > 3) frame = roll_frame == 1 ? 12 : roll_frame - 1;
  else if (d < -3) frame = roll_frame == 12 ? 1 : roll_frame + 1;
  if (frame != roll_frame) {
    roll_frame = frame;
    roller->props["last_x"] = roller->x;
    roller->props["last_y"] = roller->y;
    if (auto s = roller_sprite()) s->set_frame(frame);
  }
  if (!rolling) return true;
  // A move counts as rolling for half a second; roll_tick reads this flag, so a roller held still
  // stops making progress.
  roll_moving = true;
  start_timer("stop_moving", 500, [this](int) { roll_moving = false; });
  if (!has_timer("roll")) {
    // Letting go cancels the "roll" timer, so this branch runs again after each new grip. The flag
    // keeps the bar and the phase from being set up a second time.
    if (!roller->props.value("progress_bar", false)) {
      roller->props["progress_bar"] = true;
      roll_phase = 1;
      init_progress_bar(true);
    }
    start_timer("roll", 250, [this](int) { roll_tick(); }, 0);
  }
  return true;
}

// Adds 5 for each quarter second of movement, so the dough is done after 24 ticks, about six
// seconds of rolling. While the roller rests the timer keeps running but only fades the sound, and
// the progress stays.
void PizzaScene::roll_tick() {
  if (!roll_moving) {
    if (loop_playing()) fade_loop_sound(500);
    loop_channel = 0;
    return;
  }
  loop_work_sound("cook_pizza_mix");
  const int p = roll_progress = std::min(120, roll_progress + 5);
  // The size tweens still under way are cancelled first, so an old one can't pull the dough back
  // towards a smaller size.
  for (const char* slot : {"pizza_1", "pizza_2", "pizza_3", "progress_fill"}) cancel_transition(std::string(slot));
  tween(item("bar_fill"), {{"xScale", p / 120.0}}, {250}, "progress_fill");
  grow_dough(p);
  if (p >= 120) {
    stop_loop_sound();
    step_to("sauce");
    start_timer("hide_progress_bar", 250, [this](int) { init_progress_bar(false); });
    cancel_timer(std::string("roll"));
  }
}

// The dough's size is 73 plus the progress: 78 after the first tick and 193 at the end. The first
// stage that fits is used and ends the search, so the order of the table matters where stages
// overlap.
void PizzaScene::grow_dough(int p) {
  const double s = 73 + p;
  auto grow = [&](const std::string& name, const std::string& slot) {
    tween(item(name), {{"width", s}, {"height", s}}, {225}, slot);
  };
  for (const auto& stage : def().value("dough_stages", Json::array())) {
    const std::string name = stage.value("grows", ""), slot = stage.value("slot", "");
    // The change happens only on an exact match. As the progress goes up in steps of 5, a stage's
    // "at" must be a multiple of 5 to be reached.
    if (stage.contains("at") && stage.value("at", 0) == p) {
      // The old look grows once more, shrinks and fades; the next one comes in under it.
      auto old = item(stage.value("out", ""));
      tween(old, {{"width", s}, {"height", s}}, {225}, stage.value("out", "") == "pizza_dough_2" ? "pizza_1" : "pizza_2");
      tween(old, {{"xScale", 0.95}, {"yScale", 0.95}}, {125, 100}, "test");
      tween(old, {{"alpha", 0}}, {200, 125});
      auto next = item(name);
      // Five less than the new size is the size of the previous tick, so the next look comes in at
      // the size the old one had and grows along with it.
      next->set_number("width", s - 5);
      next->set_number("height", s - 5);
      tween(next, {{"alpha", 1}}, {500}, stage.value("fade_slot", ""));
      grow(name, slot);
      roll_phase = stage.value("phase", roll_phase);
      return;
    }
    if (stage.contains("from") && p >= stage.value("from", 0) && p <= stage.value("to", 0)) {
      grow(name, slot);
      roll_phase = stage.value("phase", roll_phase);
      return;
    }
  }
}

void PizzaScene::let_go_of_roller(const GroupPtr& roller, int touch) {
  roller->release_focus(touch);
  touches_.erase(roller.get());
  cancel_timer(std::string("roll"));
  stop_loop_sound();
  is_busy = false;
  tween(item("roller_shadow"), {{"alpha", 1}}, {250, 0, "inSine"});
  // The progress outlives the grip: an unfinished roller goes home and the next grip carries on
  // from the same value. Once it is at 120 the roller leaves for good.
  if (roll_progress >= 120) fly_off(roller, 250, 0, nullptr, true);
  else glide_home(roller, 250, std::nullopt);
}

// ---------------------------------------------------------------- the sauce

void PizzaScene::pour_sauce(const GroupPtr& jar) {
  auto pizza = group("pizza");
  const Json& sauce = def().value("sauce", Json::object());
  const Json& o = sauce.value("pour_offset", Json::array({25, -65}));
  std::weak_ptr<Group> wj = jar;
  tween_to(jar, {{"x", pizza->x + at(o, 0)}, {"y", pizza->y + at(o, 1)}}, {300, 0, "outSine", 1, [this, wj, sauce] {
             auto j = wj.lock();
             if (!j) return;
             rooms::play("cook_ketchup");
             item("sauce_item_off")->is_visible = false;
             item("sauce_item_on")->is_visible = true;
             item("sauce_pour_1")->is_visible = true;
             start_timer("sauce_streams", 150, [this](int count) {
               item("sauce_pour_1")->is_visible = count % 2 == 0;
               item("sauce_pour_2")->is_visible = count % 2 == 1;
             }, 0);
             // Two rounds of 1000 ms, as long as the sauce layer takes to grow.
             tween_to(j, {{"y", j->y - 1}, {"rotation", j->rotation + 0.5}}, {1000, 0, "continuousLoop", 2});
             auto p = group("pizza");
             const Json& blob = sauce.value("blob", Json::object());
             for (int i = 1; i <= 4; ++i) {
               auto b = add_row_image({{"image", blob.value("image", "")}, {"width", row_number(blob, "width", 49)},
                                       {"height", row_number(blob, "height", 46)}, {"visible", false}},
                                      *p, "sauce_blob_" + std::to_string(i));
               std::weak_ptr<Node> wb = b;
               // The blobs start after 1, 500, 1000 and 1500 ms, and later ones fade faster. The
               // first takes 500, 500 and 700 ms for its three stages, the fourth 500, 200 and
               // 400, so the fourth ends at 2600, a little after the layer is full.
               start_timer("sauce_blob_" + std::to_string(i), std::max(1, 500 * (i - 1)), [this, wb, i](int) {
                 auto bb = wb.lock();
                 if (!bb) return;
                 // The sauce layer has been brought to the front by the time the timer fires, so
                 // each blob has to be raised again to be seen above it.
                 if (bb->parent()) bb->parent()->to_front(bb.get());
                 bb->is_visible = true;
                 bb->alpha = 1;
                 bb->x_scale = bb->y_scale = 0.1;
                 tween_to(bb, {{"xScale", 0.8}, {"yScale", 0.8}}, {500, 0, "", 1, [this, wb, i] {
                            tween_to(wb.lock(), {{"xScale", 1.1}, {"yScale", 1.1}, {"alpha", 0.75}},
                                     {600.0 - 100 * i, 0, "", 1, [this, wb, i] {
                                        tween_to(wb.lock(), {{"xScale", 1.6}, {"yScale", 1.6}, {"alpha", 0}}, {800.0 - 100 * i});
                                      }});
                          }});
               });
             }
             auto layer_of_sauce = item("pizza_sauce_3");
             layer_of_sauce->x_scale = layer_of_sauce->y_scale = 0.01;
             layer_of_sauce->alpha = 0.8;
             p->to_front(layer_of_sauce.get());
             tween_to(layer_of_sauce, {{"xScale", 1}, {"yScale", 1}, {"alpha", 0.9}}, {2000, 0, "outSine", 1, [this, wj] {
                        auto jj = wj.lock();
                        if (!jj) return;
                        cancel_timer(std::string("sauce_streams"));
                        item("sauce_item_off")->is_visible = true;
                        item("sauce_item_on")->is_visible = false;
                        item("sauce_pour_1")->is_visible = item("sauce_pour_2")->is_visible = false;
                        bounce(jj, {100, 80, 100, 80}, {1.05, 1, 1.05, 1}, guard([this, wj] {
                                 auto j3 = wj.lock();
                                 if (!j3) return;
                                 // The bar returns, nearly empty, to count the cheese;
                                 // place_topping fills it. The scene stays busy until the jar has
                                 // gone, so no topping can be picked up during the pour.
                                 init_progress_bar(true);
                                 if (auto fill = item("bar_fill")) fill->x_scale = 0.0001;
                                 fly_off(j3, 350, 0, [this] {
                                   is_busy = false;
                                   step_to("topping");
                                   start_timer("hint_cheese", 500, [this](int) { show_hint(); });
                                 });
                               }));
                      }});
           }});
}

// ---------------------------------------------------------------- the toppings

NodePtr PizzaScene::new_piece(const std::string& name, const Json& row, double x, double y) {
  auto piece = add_row_image(row, *layer("front"), name);
  piece->x = x;
  piece->y = y;
  piece->rotation = double(random(1, 360));
  piece->props["type"] = "topping";
  piece->props["name"] = name;
  std::weak_ptr<PizzaScene> ws = std::static_pointer_cast<PizzaScene>(shared_from_this());
  std::weak_ptr<Node> wp = piece;
  piece->props["listener"] = piece->add_touch_listener([ws, wp](const engine::TouchEvent& e) {
    auto s = ws.lock();
    auto p = wp.lock();
    return !s || s->destroyed() || !p || s->touch_topping(p, e);
  });
  return piece;
}

// Passes the touch that began on a bowl or pot on to the piece just made. touch_topping takes the
// focus for that finger, so the same touch drags the piece without a second press.
void PizzaScene::hand_touch(const NodePtr& piece, const engine::TouchEvent& e) { touch_topping(piece, e); }

bool PizzaScene::touch_cheese_bowl(const GroupPtr& bowl, const engine::TouchEvent& e) {
  if (e.phase != TouchPhase::began || is_busy) return true;
  const Json& limits = def().value("limits", Json::object());
  // Both limits must be reached before the bowl refuses. After 200 pieces with only three on the
  // pizza it still gives cheese, so the recipe can always be finished.
  if (cheese_count >= limits.value("cheese", 200) && cheese_placed >= limits.value("cheese_placed", 5)) return true;
  ++cheese_count;
  const Json& pieces = def().value("cheese_pieces", Json::array());
  if (pieces.empty()) return true;
  const Json& row = pieces[std::size_t(random(1, (long long)pieces.size()) - 1)];
  auto piece = new_piece("cheese_spot_" + std::to_string(cheese_count), row, bowl->x, bowl->y);
  // These props must be set before the touch is handed on: touch_topping would otherwise take the
  // piece for one from the plate, and would note the piece's own place as its home.
  piece->props["cheese"] = true;
  piece->props["original_x"] = bowl->x;
  piece->props["original_y"] = bowl->y;
  hand_touch(piece, e);
  return true;
}

// Swings through three angles relative to the resting one and expects exactly that many turns; the
// last is 0 so that the swing ends at rest. The rotation is reset first, so a new touch in
// mid-swing starts clean.
void PizzaScene::wiggle(const NodePtr& n, double rest, std::vector<double> turns) {
  if (!n) return;
  n->rotation = rest;
  std::weak_ptr<Node> wn = n;
  const double t0 = turns[0], t1 = turns[1], t2 = turns[2];
  tween_to(n, {{"rotation", rest + t0}}, {100, 0, "outSine", 1, [this, wn, rest, t1, t2] {
             tween_to(wn.lock(), {{"rotation", rest + t1}}, {200, 0, "inSine", 1, [this, wn, rest, t2] {
                        tween_to(wn.lock(), {{"rotation", rest + t2}}, {100, 0, "outSine"});
                      }});
           }});
}

bool PizzaScene::touch_spice_pot(const GroupPtr& pot, const engine::TouchEvent& e) {
  if (e.phase != TouchPhase::began || is_busy) return true;
  if (spice_count >= def()["limits"].value("spice", 400)) return true;
  const int id = pot->props.value("id", 1);
  Json leaves = Json::array();
  for (const auto& p : def().value("pots", Json::array()))
    if (p.value("id", 0) == id) leaves = p.value("leaves", Json::array());
  if (leaves.empty()) return true;
  ++spice_count;
  auto leaf = new_piece("spice_leaf_" + std::to_string(spice_count),
                        leaves[std::size_t(random(1, (long long)leaves.size()) - 1)], e.x, e.y);
  leaf->props["spice"] = true;
  rooms::play("cook_herb_cut");
  const std::string key = "spice_" + std::to_string(id);
  for (int b = 1; b <= 2; ++b) {
    // The two bunches swing opposite ways, each together with its shadow. A bunch or shadow the
    // pot doesn't have is simply skipped.
    const std::vector<double> turns = b == 1 ? std::vector<double>{1, -0.75, 0} : std::vector<double>{-1, 0.75, 0};
    for (const std::string suffix : {"", "_shadow"}) {
      auto n = item(key + "_bunch_" + std::to_string(b) + suffix);
      if (n) wiggle(n, n->props.value("rest", 0.0), turns);
    }
  }
  hand_touch(leaf, e);
  return true;
}

// One handler for all toppings. Plate pieces are groups with a shadow and move to the front layer
// while held; cheese and spice are single images that are there already. The stored offset runs
// from finger to piece, the opposite of the one the roller uses.
bool PizzaScene::touch_topping(const NodePtr& piece, const engine::TouchEvent& e) {
  const bool ham = piece->props.value("ham", false);
  const bool on_plate = !piece->props.value("cheese", false) && !piece->props.value("spice", false);
  auto g = std::dynamic_pointer_cast<Group>(piece);
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    piece->set_focus(e.id);
    touches_[piece.get()] = e.id;
    cancel_tween(piece);
    if (ham) piece->rotation = double(random(1, 50));
    tween_to(piece, {{"xScale", 1.1}, {"yScale", 1.1}}, {150});
    // Noted before the piece changes parent, so a plate piece's home is in the plate's units. It
    // is noted only once, so a piece caught on its way back keeps its real home.
    if (!piece->props.contains("original_x")) {
      piece->props["original_x"] = piece->x;
      piece->props["original_y"] = piece->y;
    }
    if (on_plate) reparent(piece, layer("front"));
    const std::string id = std::to_string(piece->props.value("id", 0));
    if (ham) {
      tween(item("ham_full_shadow_" + id), {{"alpha", 0}}, {250, 0, "outSine"});
      tween(item("ham_shadow_" + id), {{"alpha", 0}}, {250, 0, "outSine"});
      item("ham_" + id)->is_visible = false;
      item("ham_shadow_" + id)->is_visible = false;
      item("ham_full_" + id)->is_visible = true;
      item("ham_full_shadow_" + id)->is_visible = true;
    } else if (on_plate && g) {
      tween(g->child(0), {{"alpha", 0}}, {250, 0, "outSine"});
    }
    // Taken after the change of parent, when the piece's place is in the front layer's units.
    offsets_[piece.get()] = {piece->x - e.x, piece->y - e.y};
    last_y_[piece.get()] = e.y;
    is_busy = true;
    layer("front")->to_front(piece.get());
    show_hint(std::string("topping"));
    // The piece rises 35 units above the finger over seven frames.
    std::weak_ptr<Node> wp = piece;
    start_timer("lift", frame_time(), [this, wp](int) {
      auto p = wp.lock();
      if (!p) return;
      // The lift goes into the stored offset, so moves that arrive between the frames keep it. The
      // last y of the finger is used because a finger at rest sends no events.
      offsets_[p.get()].second -= 5;
      p->y = last_y_[p.get()] + offsets_[p.get()].second;
    }, 7);
    return true;
  }
  if (touch_of(*piece) != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    const auto off = offsets_[piece.get()];
    piece->x = e.x + off.first;
    piece->y = e.y + off.second;
    last_y_[piece.get()] = e.y;
    return true;
  }
  piece->release_focus(e.id);
  touches_.erase(piece.get());
  if (on_plate && !ham && g) tween(g->child(0), {{"alpha", 1}}, {150, 0, "inSine"});
  const auto b = piece->content_bounds();
  // Half the longer side of the piece as it lies now, turned and enlarged. With a pizza 200 wide
  // and a radius of 15, the piece is taken when let go nearer than 105 to the centre.
  const double r = std::max(b.x_max - b.x_min, b.y_max - b.y_min) / 2;
  const double w = width_of(*group("pizza"));
  // Herbs may also be strewn during the sauce step; everything else waits for the topping step.
  const bool step_ok = current_step == "topping" || (piece->props.value("spice", false) && current_step == "sauce");
  if (step_ok && distance(*piece, *group("pizza")) < 0.6 * w - r) place_topping(piece);
  else return_topping(piece);
  return true;
}

void PizzaScene::place_topping(const NodePtr& piece) {
  const std::string id = std::to_string(piece->props.value("id", 0));
  if (piece->props.value("ham", false)) tween(item("ham_full_shadow_" + id), {{"alpha", 1}}, {250, 0, "outSine"});
  cancel_timer(std::string("lift"));
  // Near the rim the piece is pulled in, one unit on each axis at a time.
  auto pizza = group("pizza");
  const double w = width_of(*pizza);
  const auto b = piece->content_bounds();
  const double r = std::max(b.x_max - b.x_min, b.y_max - b.y_min) / 2;
  double px = 0, py = 0, cx = 0, cy = 0;
  content_position(*piece, px, py);
  content_position(*pizza, cx, cy);
  // The piece has to end up inside the crust: for a pizza 200 wide and a radius of 15, within 81
  // of the centre, though it is accepted up to 105.
  const double inner = 0.48 * w - r;
  if (std::hypot(px - cx, py - cy) > inner) {
    // The directions are chosen once, and a difference of zero counts as positive. A piece 100
    // straight to the right is moved left and up by 23 units to (77, -23), which is 80.4 from the
    // centre. The loop ends after 101 steps even if the piece is too large to fit.
    const double sx = (px - cx + 0.01) < 0 ? -1 : 1, sy = (py - cy + 0.01) < 0 ? -1 : 1;
    for (int i = 0; i < 101 && std::hypot(px - cx, py - cy) > inner; ++i) {
      px -= sx;
      py -= sy;
    }
    double lx = 0, ly = 0;
    if (auto* parent = piece->parent()) parent->content_to_local(px, py, lx, ly);
    piece->x = lx;
    piece->y = ly;
  }
  // A placed piece can't be picked up again, so a piece of cheese is never counted twice.
  stop_listening(piece);
  piece->props["placed"] = true;
  auto next = item("next");
  // Cheese counts only until the next button shows. Further pieces can still be laid on, but they
  // change neither the bar nor the button.
  if (piece->props.value("cheese", false) && next && !next->is_visible) {
    ++cheese_placed;
    if (auto bar = item("bar_fill")) {
      bar->props["progress"] = cheese_placed;
      tween(bar, {{"xScale", cheese_placed / 5.0}}, {250, 0, "inSine"});
    }
    if (cheese_placed == def()["limits"].value("cheese_placed", 5)) {
      start_timer("hide_progress", 350, [this](int) { init_progress_bar(false); });
      next->is_visible = true;
      next->x_scale = next->y_scale = 0.0001;
      bounce(next, {100, 50, 50, 50, 50}, {1.2, 0.9, 1.1, 0.95, 1});
    }
  }
  reparent(piece, pizza);
  // Here y is already in the pizza's units, because the piece has just changed parent; the 2 units
  // let it sink a little as it shrinks back to full size.
  tween_to(piece, {{"xScale", 1}, {"yScale", 1}, {"y", piece->y + 2}}, {100});
  is_busy = false;
  rooms::play("cook_ingred_on_0" + std::to_string(random(1, 4)));
}

// Spice spins and fades where it was dropped, cheese flies to its bowl and then fades, and plate
// pieces go back to their place. The scene is free at once, so a flying piece can be caught again;
// touch_topping then cancels its flight.
void PizzaScene::return_topping(const NodePtr& piece) {
  const bool ham = piece->props.value("ham", false);
  const std::string id = std::to_string(piece->props.value("id", 0));
  if (ham) {
    const bool full = piece->props.value("full", false);
    tween(item(full ? "ham_full_shadow_" + id : "ham_shadow_" + id), {{"alpha", 1}}, {250, 0, "outSine"});
  }
  cancel_timer(std::string("lift"));
  is_busy = false;
  cancel_tween(piece);
  if (piece->props.value("spice", false)) {
    const std::string key = piece->props.value("name", "");
    tween_to(piece, {{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 0}, {"rotation", piece->rotation + 400}},
             {500, 0, "outSine", 1, [this, key] { destroy_item(key); }});
    return;
  }
  const bool cheese = piece->props.value("cheese", false);
  auto plate = group("plate");
  // The noted home is in the plate's units, so a plate piece must be back under the plate before
  // it is read. Cheese stays in the front layer, where its home was noted from the bowl.
  if (!cheese) reparent(piece, plate);
  const double hx = piece->props.value("original_x", piece->x), hy = piece->props.value("original_y", piece->y);
  // The flight lasts longer from further away: 200 across and 100 down give 300 * 0.35 + 100 = 205
  // ms.
  const double ms = (std::abs(piece->x - hx) + std::abs(piece->y - hy)) * 0.35 + 100;
  engine::tween::Props p{{"x", hx}, {"y", hy}, {"xScale", 1}, {"yScale", 1}};
  if (ham) p.emplace_back("rotation", 25);
  std::weak_ptr<Node> wp = piece;
  tween_to(piece, std::move(p), {ms, 0, "outSine", 1, [this, wp, ham, cheese, id] {
             auto pc = wp.lock();
             if (!pc) return;
             // The slice flies back spread out and is folded only on landing, when touch_topping's
             // change of pictures is undone.
             if (ham && !pc->props.value("full", false)) {
               item("ham_full_" + id)->is_visible = false;
               item("ham_full_shadow_" + id)->is_visible = false;
               item("ham_" + id)->is_visible = true;
               item("ham_shadow_" + id)->is_visible = true;
             }
             // Going back to the plate would leave this slice above the others, so it is put in
             // again at index 2, or at the end if the plate has fewer children.
             if (ham && pc->props.value("only", false)) {
               auto plate_group = group("plate");
               plate_group->insert(std::min<std::size_t>(2, plate_group->num_children()), pc);
             }
             if (cheese) {
               // Stops listening before the fade, so the cheese can't be caught while it is about
               // to be destroyed.
               stop_listening(pc);
               const std::string key = pc->props.value("name", "");
               tween_to(pc, {{"alpha", 0}, {"xScale", 0.8}, {"yScale", 0.8}}, {250, 0, "outSine", 1,
                                                                              [this, key] { destroy_item(key); }});
             }
           }});
}

CookingSceneObjectPtr new_cooking_scene_object() {
  auto s = std::make_shared<PizzaScene>();
  // Building comes after the scene is owned by a shared pointer and not in the constructor,
  // because the build steps call shared_from_this.
  s->build();
  return s;
}

}  // namespace game::cooking::cooking_pizza
