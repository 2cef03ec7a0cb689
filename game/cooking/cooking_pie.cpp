// The pie scene object: the dough steps (flour, milk, spoon, dough ball, presses), the filling
// bowls and their pour, and the lattice of dough strips laid by swipes.
#include "game/cooking/cooking_pie.hpp"

#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::cooking::cooking_pie {

using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;
using engine::util::Point;

namespace {

// Reads an [x, y] pair from the recipe table. A missing value, a non-array or an array shorter
// than two gives a default Point, so callers can pass an absent field straight in.
Point pair_of(const Json& j) {
  if (!j.is_array() || j.size() < 2) return {};
  return {j[0].get<double>(), j[1].get<double>()};
}

}  // namespace

const Json& def() { return table("data/cooking/cooking_pie.json"); }

// Only the key "pie" is answered from the recipe, with a fixed folder as fallback; every other key
// goes to the base scene object.
std::string PieScene::folder_of(const std::string& key) const {
  if (key == "pie") return recipe().value("folder", "images/cooking/cooking_pie/");
  return CookingSceneObject::folder_of(key);
}

// ---------------------------------------------------------------- the build

void PieScene::build_ingredients() {
  // value() returns a copy rather than a view into the table; binding it to a const reference
  // keeps that copy alive until the end of the function.
  const Json& objects = def().value("objects", Json::object());
  auto& mid = *layer("mid");
  listen(make_group("flour", objects.value("flour", Json::object()), mid), &PieScene::touch_carried);
  listen(make_group("milk", objects.value("milk", Json::object()), mid), &PieScene::touch_carried);
  {
    const Json& row = objects.value("bowl", Json::object());
    auto bowl = make_group("bowl", row, mid);
    const Json& mg = row.value("milk_group", Json::object());
    auto milk = add_named_group("bowl_milk", *bowl);
    apply_mask(*milk, mg.value("mask", ""));
    // The mask is scaled apart from the milk it cuts: it gets the group's own scale times
    // mask_factor. With a base of 1 and the default factor the mask stands at 1.197. The base is
    // kept in mask_scale.
    const double base = milk->props.value("original_scale", 1.0);
    milk->props["mask_scale"] = base;
    if (milk->mask) milk->mask->x_scale = milk->mask->y_scale = base * row_number(mg, "mask_factor", 1.197);
    add_row_image(mg.value("image", Json::object()), *milk);
    add_row_image(row.value("stream", Json::object()), *bowl);
    auto ball = item("pie_dough_1");
    // The ball holds its listener, so the listener holds the scene only weakly; a strong pointer
    // would keep scene and ball alive through each other. Once the scene is gone or destroyed the
    // listener just returns true.
    std::weak_ptr<PieScene> ws = std::static_pointer_cast<PieScene>(shared_from_this());
    ball->props["listener"] = ball->add_touch_listener([ws](const engine::TouchEvent& e) {
      auto s = ws.lock();
      return !s || s->destroyed() || s->touch_dough(e);
    });
  }
  {
    auto spoon = make_group("spoon", objects.value("spoon", Json::object()), mid);
    std::weak_ptr<PieScene> ws = std::static_pointer_cast<PieScene>(shared_from_this());
    spoon->add_touch_listener([ws](const engine::TouchEvent& e) {
      auto s = ws.lock();
      return !s || s->destroyed() || s->touch_spoon(e);
    });
  }
  {
    auto dish = make_group("model", objects.value("model", Json::object()), mid);
    // The number of the dough look that the next press brings in. Look 1 is the ball from the
    // bowl, so presses start at 2; touch_model counts up, and 4 means the dough is finished.
    dish->props["phase"] = 2;
    listen(dish, &PieScene::touch_model);
    // One hidden picture per filling, named "bowl_" plus the filling's name. pour_filling looks
    // the chosen one up by that name and grows it under the group's mask.
    auto filling = add_named_group("model_topping", *dish);
    for (const auto& f : def().value("fillings", Json::array())) {
      const std::string name = f.value("name", "");
      const Json& size = def()["filling_sizes"]["dish"];
      add_row_image({{"name", "bowl_" + name}, {"image", f.value("dish", "")}, {"width", size[0]}, {"height", size[1]},
                     {"visible", false}},
                    *filling);
    }
    apply_mask(*filling, def().value("mask", "pie/mask_pie"));
    if (filling->mask) {
      filling->mask->x_scale /= 1.5;
      filling->mask->y_scale /= 1.5;
    }
    add_row_image(def().value("front_shadow", Json::object()), *dish);
    // Left empty here. build_lattice fetches this group by name and fills it, so it has to run
    // after this block.
    add_named_group("model_lines", *dish);
  }
  build_fillings();
  build_lattice();
}

// Builds each filling bowl at its first place. The child names all start with the filling's name,
// and drop_test, pour_filling and filling_poured rebuild those names to find the parts, so a
// changed suffix must be changed there too.
void PieScene::build_fillings() {
  auto& mid = *layer("mid");
  const Json& sizes = def().value("filling_sizes", Json::object());
  const Json& images = def().value("bowl_images", Json::object());
  for (const auto& f : def().value("fillings", Json::array())) {
    const std::string name = f.value("name", "");
    const Point first = pair_of(f.value("first", Json())), second = pair_of(f.value("second", Json()));
    auto g = add_named_group(name, mid, first.x, first.y);
    g->props["type"] = "topping";
    g->props["name"] = name;
    g->props["id"] = f.value("id", 0);
    // Both places are kept on the group because the bowl travels between them: bring_in_bowls
    // slides it to the second, and filling_poured sends it back to the first.
    g->props["first_x"] = first.x;
    g->props["first_y"] = first.y;
    g->props["second_x"] = second.x;
    g->props["second_y"] = second.y;
    // Not a coordinate: this flag tells take_home whether the bowl's home has already been
    // recorded again in the filling step.
    g->props["second"] = false;
    const Json& colours = f.value("colours", Json::array({"blue"}));
    // The draw counts from 1, so one is taken off for the index: with three colours it gives 0 to
    // 2. The upright and tipped pictures share the drawn colour, so the bowl keeps it when
    // pour_filling swaps them.
    const std::string colour = colours[std::size_t(random(1, (long long)colours.size()) - 1)].get<std::string>();
    auto size = [&](const char* key, int i) { return sizes[key][std::size_t(i)]; };
    add_row_image({{"name", name + "_bowl_shadow"}, {"image", images.value("shadow", "")}, {"width", size("bowl", 0)},
                   {"height", size("bowl", 1)}, {"x", size("shadow_offset", 0)}, {"y", size("shadow_offset", 1)},
                   {"blend", "multiply"}},
                  *g);
    add_row_image({{"name", name + "_bowl"}, {"image", fill_in(images.value("upright", ""), "colour", colour)},
                   {"width", size("bowl", 0)}, {"height", size("bowl", 1)}},
                  *g);
    add_row_image({{"name", name + "_item"}, {"image", f.value("item", "")}, {"width", size("item", 0)},
                   {"height", size("item", 1)}, {"rotation", random(1, 360)}},
                  *g);
    add_row_image({{"name", name + "_bowl_on"}, {"image", fill_in(images.value("tipped", ""), "colour", colour)},
                   {"width", size("bowl_on", 0)}, {"height", size("bowl_on", 1)}, {"visible", false}},
                  *g);
    // Pour frames are numbered from 1. pour_filling alternates frames 1 and 2 by name, so each
    // filling's list needs at least two images.
    int n = 1;
    for (const auto& pour : f.value("pour", Json::array()))
      add_row_image({{"name", name + "_item_on_" + std::to_string(n++)}, {"image", pour}, {"width", size("pour", 0)},
                     {"height", size("pour", 1)}, {"x", sizes.value("pour_x", -10)}, {"alpha", 0}},
                    *g);
    listen(g, &PieScene::touch_bowl);
  }
}

// Slots count from 1 while the vector counts from 0, so slot 1 reads entry 0. A slot outside the
// built range gives an empty list.
std::vector<Point> PieScene::strip_points(int slot) const {
  if (slot < 1 || std::size_t(slot) > strip_points_.size()) return {};
  return strip_points_[std::size_t(slot - 1)];
}

// Makes three nodes for each slot, tied together by the slot number in their names: the dough
// strip, its dashed guide and the area that takes the swipe. None of them shows yet;
// show_doughlines brings up the guides and place_strip the strips. Both of those count on exactly
// six slots.
void PieScene::build_lattice() {
  auto dish = group("model");
  auto lines = group("model_lines");
  const Json& variants = def().value("strip_variants", Json::array());
  int s = 1;
  for (const auto& slot : def().value("slots", Json::array())) {
    const Json& set = slot.value("variants", Json::array({1}));
    // Picks one of the variants this slot allows. Variant numbers count from 1, hence the step
    // down on the next line, where at() throws for a number past the end of the table.
    const int v = set[std::size_t(random(1, (long long)set.size()) - 1)].get<int>();
    const Json& variant = variants.at(std::size_t(v - 1));
    const double w = row_number(variant, "width"), guide_rotation = row_number(slot, "rotation");
    // 1. The strip, turned a half turn at random along the long middle lines.
    const Point at = pair_of(slot.value("strip", Json()));
    double rotation = guide_rotation + row_number(variant, "rotation");
    if ((s == 2 || s == 5) && random(1, 2) == 2) rotation += 180;
    add_row_image({{"name", "pie_doughline_" + std::to_string(s)},
                   {"image", fill_in(def().value("strip_image", ""), "n", std::to_string(variant.value("image", 1)))},
                   {"width", w}, {"height", row_number(variant, "height")}, {"x", at.x}, {"y", at.y},
                   {"rotation", rotation}, {"alpha", 0}},
                  *lines);
    // 2. The dashed guide: the dash repeated along a thin strip.
    const Point g = pair_of(slot.value("guide", Json()));
    auto guide = std::make_shared<engine::display::Rect>(w, 1.5);
    guide->name = "pie_line_" + std::to_string(s);
    guide->x = g.x;
    guide->y = g.y;
    guide->rotation = guide_rotation;
    guide->image_fill = engine::display::ImageFill{image_path(def().value("dash_image", "")), true, 0.1, 1, 0, 0, 0};
    guide->alpha = 0;
    lines->insert(guide);
    items[guide->name] = guide;
    // 3. The strip area round the guide, 20 longer at each end and 10 wider on each side.
    const double a = guide_rotation * M_PI / 180, hx = w / 2 + 20, hy = 0.75 + 10;
    std::vector<Point> corners;
    std::vector<double> local;
    // The corners go round the rectangle in order, so its edges do not cross. Each is rotated by
    // hand: at 90 degrees (-120, -10.75) becomes (10.75, -120). The corners list adds the guide's
    // place and is in the dish's coordinates; the local list stays relative to the area's own
    // origin.
    for (const auto& [cx, cy] : std::vector<std::pair<double, double>>{{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}) {
      corners.push_back({g.x + cx * std::cos(a) - cy * std::sin(a), g.y + cx * std::sin(a) + cy * std::cos(a)});
      local.push_back(cx * std::cos(a) - cy * std::sin(a));
      local.push_back(cx * std::sin(a) + cy * std::cos(a));
    }
    // Pushed once per slot in slot order, which is what lets strip_points find the corners from
    // the slot number alone.
    strip_points_.push_back(corners);
    auto area = std::make_shared<engine::display::Polygon>(local);
    area->name = "pie_polygon_" + std::to_string(s);
    area->x = g.x;
    area->y = g.y;
    area->is_visible = false;
    // The hit shape is the rotated outline itself, since the upright box round a slanting strip
    // would also cover parts of its neighbours.
    area->hit.kind = engine::display::HitArea::polygon;
    area->hit.points = local;
    area->props["id"] = s;
    area->props["points"] = Json::array();
    for (const auto& c : corners) area->props["points"].push_back({c.x, c.y});
    dish->insert(area);
    items[area->name] = area;
    ++s;
  }
}

// ---------------------------------------------------------------- flour, milk, the filling bowls

bool PieScene::drop_test(const GroupPtr& g) {
  // An item's type doubles as the name of the step that uses it, so anything let go out of turn is
  // refused before any distance is measured.
  const std::string type = g->props.value("type", "");
  if (type != current_step) return false;
  const Json& drops = def().value("drops", Json::object());
  const double r = row_number(drops.value(type, Json::object()), "radius", 70);
  // Each kind has its own sign of being spent: the flour bag its used flag, the milk its hidden
  // closed jar, a filling bowl its hidden contents. The distance must be strictly below the
  // radius, 70 unless the table gives another.
  if (type == "flour") return !g->props.value("used", false) && distance(*g, *group("bowl")) < r;
  if (type == "milk") return item("milk_item_off")->is_visible && distance(*g, *group("bowl")) < r;
  if (type == "topping") {
    auto filling = item(g->props.value("name", "") + "_item");
    return filling && filling->is_visible && distance(*g, *group("model")) < r;
  }
  return false;
}

void PieScene::take_home(const GroupPtr& g) {
  if (g->props.value("type", "") != "topping") return DoughRecipe::take_home(g);
  // A filling bowl's home is where it is first grabbed, and again at its first grab of the
  // filling step: a bowl still sliding in keeps the place where it was caught.
  const bool topping = current_step == "topping";
  // The second condition overwrites a home recorded in an earlier step, but just once. A bowl
  // first grabbed at x = 100 in the filling step keeps 100 as its home, even if the next grab
  // catches it elsewhere.
  if (!g->props.contains("original_x") || (topping && !g->props.value("second", false))) {
    g->props["original_x"] = g->x;
    g->props["original_y"] = g->y;
    if (topping) g->props["second"] = true;
  }
}

void PieScene::drop(const GroupPtr& g) {
  const std::string type = g->props.value("type", "");
  const Json& drop = def()["drops"].value(type, Json::object());
  const Point o = pair_of(drop.value("offset", Json()));
  // The callbacks hold the carried group weakly, as it can be removed during the glide; each one
  // locks it again and gives up if it is gone.
  std::weak_ptr<Group> wg = g;
  if (type == "topping") {
    auto dish = group("model");
    tween_to(g, {{"x", dish->x + o.x}, {"y", dish->y + o.y}}, {300, 0, "outSine", 1, [this, wg] {
               if (auto gg = wg.lock()) pour_filling(gg);
             }});
    return;
  }
  auto bowl = group("bowl");
  // The bag pours from the front layer, above the bowl, and goes back to the mid layer before it
  // flies off.
  if (type == "flour") reparent(g, layer("front"));
  tween_to(g, {{"x", bowl->x + o.x}, {"y", bowl->y + o.y}}, {300, 0, "outSine", 1, [this, wg, type] {
             auto bag = wg.lock();
             if (!bag) return;
             if (type == "milk") {
               Pour p;
               p.liquid = "milk";
               p.emitter = "milkEmmiter";
               p.surface = "bowl_milk";
               p.mask_to = 1.15;
               // The step moves on to the spoon in this callback, handed over with the pour, and
               // not when the jar reaches the bowl.
               p.gone = [this] {
                 step_to("spoon");
                 show_hint();
               };
               pour_liquid(bag, p);
               return;
             }
             pour_flour(bag, 0.2, [this, wg] {
               auto b = wg.lock();
               if (!b) return;
               reparent(b, layer("mid"));
               fly_off(b, 350, 100, [this, wg] {
                 // The bag has finished flying off by now. Setting used as well as changing the
                 // step makes drop_test refuse this bag for good.
                 is_busy = false;
                 step_to("milk");
                 if (auto b2 = wg.lock()) b2->props["used"] = true;
                 kit().set("FlourParticles", "fade_out_delay", 250);
                 show_hint();
               });
             });
           }});
}

// ---------------------------------------------------------------- the spoon

void PieScene::bowl_look(int p) {
  // Shrinks and fades the milk as stirring progress p rises: p = 0 leaves scale and alpha at 1, p
  // = 100 gives a scale of about 0.535 and an alpha of 0.9. The scale would reach zero at p = 215.
  auto milk = group("bowl_milk");
  milk->x_scale = milk->y_scale = 1 - p / 215.0;
  item("bowl_milk")->alpha = 1 - p / 1000.0;
  flour_look(p);
}

void PieScene::stir_done() { dough_mixed("bowl_milk", "dough"); }

void PieScene::spoon_let_go() {
  // Letting go has two outcomes. If the step is already "dough", the spoon leaves, the bowl is
  // raised above the dish and the dish slides in beside it; otherwise the spoon glides home and
  // can be picked up to stir again.
  auto spoon = group("spoon");
  if (current_step == "dough") {
    fly_off(spoon, 250, 0, nullptr, false, -80);
    layer("mid")->to_front(group("bowl").get());
    const Point to = pair_of(def()["dish_places"].value("after_stir", Json::array({80, 210})));
    tween_to(group("model"), {{"x", to.x}, {"y", to.y}}, {250, 0, "inSine", 1, [this] { show_hint(); }});
    return;
  }
  glide_home(spoon, 250, -80);
}

// ---------------------------------------------------------------- the dough ball and the presses

bool PieScene::touch_dough(const engine::TouchEvent& e) {
  // The drag itself is shared code in touch_ball; this fills in what is particular to the pie: the
  // target, the growth of the ball in the hand, and what follows a drop on the dish.
  BallDrag d;
  d.target = "model";
  d.grow = {{"xScale", 1.05}, {"yScale", 1.05}};
  d.grow_move = {150};
  d.dropped = [this](const NodePtr& ball, const GroupPtr& dish) {
    tween_to(group("bowl"), {{"x", right() + 100}}, {250, 0, "outSine"});
    std::weak_ptr<Node> wb = ball;
    tween_to(ball, {{"x", dish->x}, {"y", dish->y}, {"xScale", 1}, {"yScale", 1}}, {300, 0, "outSine", 1, [this, wb] {
               auto b = wb.lock();
               auto d = group("model");
               rooms::play("cook_pie_dough_in");
               // From here the ball is part of the dish, where touch_model handles the presses, so
               // its own drag listener has to go.
               stop_listening(b);
               // Above the dish image, under the pressed looks, at the size it had in the bowl.
               d->insert(std::min<std::size_t>(2, d->num_children()), b);
               // The ball's position now counts from the dish's origin. It had just glided to the
               // dish's own x and y, so zero keeps it in the same spot on screen.
               b->x = b->y = 0;
               b->x_scale = b->y_scale = 1.2 / 1.5;
               const Point mid = pair_of(def()["dish_places"].value("middle", Json::array({240, 210})));
               tween_to(d, {{"x", mid.x}, {"y", mid.y}}, {500, 0, "inSine", 1, [this] {
                          // The step changes only once the dish has reached the middle, so
                          // touch_model ignores presses made while it slides.
                          is_busy = false;
                          step_to("model");
                          show_hint();
                        }});
             }});
  };
  return touch_ball(e, d);
}

bool PieScene::touch_model(const GroupPtr& dish, const engine::TouchEvent& e) {
  // Moves count as well as first touches, so a finger kept sliding on the dish can start the next
  // press as soon as the last one has ended.
  if (e.phase != TouchPhase::began && e.phase != TouchPhase::moved) return true;
  const int phase = dish->props.value("phase", 2);
  if (is_busy || current_step != "model" || phase > 3) return true;
  auto look = item("pie_dough_" + std::to_string(phase));
  if (!look || is_tweening(*look)) return true;
  rooms::play(phase == 2 ? "cook_pizza_dough" : "cook_pie_dough_grow");
  // A cross-fade over 750 ms: the new look grows from 0.7 to 1 while the previous one swells to
  // 1.25 and fades out. Phase 2 replaces look 1 with look 2, phase 3 replaces look 2 with look 3,
  // and the count then reaches 4.
  look->x_scale = look->y_scale = 0.7;
  tween_to(item("pie_dough_" + std::to_string(phase - 1)), {{"alpha", 0}, {"xScale", 1.25}, {"yScale", 1.25}},
           {750, 0, "outSine"});
  std::weak_ptr<Group> wd = dish;
  tween_to(look, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, {750, 0, "outSine", 1, [this, wd] {
             auto d = wd.lock();
             if (!d) return;
             const int next = d->props.value("phase", 2) + 1;
             d->props["phase"] = next;
             is_busy = false;
             if (next == 4) {
               step_to("topping");
               bring_in_bowls();
             }
           }});
  // Locks out further presses until the tween's callback clears the flag, so the phase rises by
  // one per press.
  is_busy = true;
  return true;
}

// ---------------------------------------------------------------- the filling

void PieScene::bring_in_bowls() {
  double delay = 0;
  for (const auto& f : def().value("fillings", Json::array())) {
    auto g = group(f.value("name", ""));
    // The hint waits for the bowl named cheesecream alone. Its row has to come last in the table,
    // or the hint would start while other bowls are still sliding: as the fourth row it starts at
    // 300 ms and lands at 550.
    const bool last = f.value("name", "") == "cheesecream";
    tween_to(g, {{"x", g->props.value("second_x", g->x)}, {"y", g->props.value("second_y", g->y)}},
             {250, delay, "inSine", 1, [this, last] {
                rooms::play("cook_on_table");
                if (!last) return;
                is_busy = false;
                show_hint();
              }});
    delay += 100;
  }
}

void PieScene::pour_filling(const GroupPtr& bowl) {
  // The bowl now stands tipped over the dish. Three things run side by side from here: the
  // alternating pour frames, the blobs, and the filling picture, whose tween ends the pour.
  const std::string name = bowl->props.value("name", "");
  rooms::play("cook_water_in");
  item(name + "_bowl")->is_visible = false;
  item(name + "_item")->is_visible = false;
  item(name + "_bowl_on")->is_visible = true;
  item(name + "_item_on_1")->alpha = 1;
  item(name + "_item_on_2")->alpha = 0;
  // The two pour frames take turns in front.
  start_timer("pour_frames", 250, [this, name](int n) {
    const int k = (n % 2) + 1;
    item(name + "_item_on_" + std::to_string(3 - k))->alpha = 1;
    auto front = item(name + "_item_on_" + std::to_string(k));
    // The incoming frame fades in over the other, which is held at full alpha behind it, so the
    // stream never thins out. The fade takes 200 ms and is over before the next turn at 250.
    front->alpha = 0;
    if (front->parent()) front->parent()->to_front(front.get());
    tween_to(front, {{"alpha", 1}}, {200});
  }, 0);
  // Eight blobs spread from the middle of the dish, 375 ms apart.
  auto dish = group("model");
  Json row = Json::object();
  for (const auto& f : def().value("fillings", Json::array()))
    if (f.value("name", "") == name) row = f;
  const Json size = def()["filling_sizes"]["blob"];
  for (int i = 1; i <= 8; ++i) {
    auto blob = add_row_image({{"name", "bowl_pour_" + std::to_string(i)}, {"image", row.value("blob", "")},
                               {"width", size[0]}, {"height", size[1]}, {"alpha", 0}},
                              *dish);
    std::weak_ptr<Node> wb = blob;
    // The first delay would be -25 and is held at 0; the second is 350 and the eighth 2600. That
    // last move to the front comes before show_doughlines runs, at about 3250 ms, so no blob rises
    // above the lattice or its touch areas.
    start_timer("bowl_pour_" + std::to_string(i), std::max(0, 375 * i - 400), [this, wb, i](int) {
      auto b = wb.lock();
      if (!b) return;
      if (b->parent()) b->parent()->to_front(b.get());
      b->alpha = 1;
      b->x_scale = b->y_scale = 0.2;
      // Later blobs live shorter: t is 925 ms for the first and 400 for the eighth, used for both
      // stages after the 700 ms growth. The eighth still fades until about 4100 ms, after the
      // filling itself is complete.
      const double t = 1000 - 75.0 * i;
      tween_to(b, {{"xScale", 1}, {"yScale", 1}}, {700, 0, "", 1, [this, wb, t] {
                 tween_to(wb.lock(), {{"xScale", 1.4}, {"yScale", 1.4}, {"alpha", 0.75}}, {t, 0, "", 1, [this, wb, t] {
                            tween_to(wb.lock(), {{"xScale", 2}, {"yScale", 2}, {"alpha", 0}}, {t});
                          }});
               }});
    });
  }
  auto filling = item("bowl_" + name);
  filling->is_visible = true;
  filling->x_scale = filling->y_scale = 0.3;
  std::weak_ptr<Group> wb = bowl;
  // This 3000 ms tween sets the length of the pour: its end, not that of the last blob, calls
  // filling_poured.
  tween_to(filling, {{"xScale", 1}, {"yScale", 1}}, {3000, 0, "", 1, [this, wb] {
             if (auto b = wb.lock()) filling_poured(b);
           }});
}

void PieScene::filling_poured(const GroupPtr& chosen) {
  const std::string name = chosen->props.value("name", "");
  // The pour frames repeat until this call, and would otherwise go on swapping behind the upright
  // bowl.
  cancel_timer(std::string("pour_frames"));
  item(name + "_bowl")->is_visible = true;
  item(name + "_bowl_on")->is_visible = false;
  item(name + "_item_on_1")->is_visible = item(name + "_item_on_2")->is_visible = false;
  auto rest = item(name + "_item");
  rest->is_visible = true;
  // Multiplies the scale the contents already have, so what is left in the bowl looks smaller than
  // before the pour, whatever size it was built at.
  rest->x_scale *= 0.75;
  rest->y_scale *= 0.75;
  rest->y = 4;
  double delay = 100;
  for (const auto& f : def().value("fillings", Json::array())) {
    auto g = group(f.value("name", ""));
    // Home becomes the first place for every bowl, the chosen one included, so a later glide home
    // does not lead back to the place beside the dish.
    g->props["original_x"] = g->props.value("first_x", g->x);
    g->props["original_y"] = g->props.value("first_y", g->y);
    if (g == chosen) continue;
    // The unused bowls leave one after another, at 100 ms, 200 ms and so on, while the chosen one
    // starts at once and lands at 250. The lattice step can therefore begin while some of them are
    // still moving.
    tween_to(g, {{"x", g->props.value("first_x", g->x)}, {"y", g->props.value("first_y", g->y)}},
             {250, delay, "inSine", 1, [] { rooms::play("cook_on_table"); }});
    delay += 100;
  }
  tween(item(name + "_bowl_shadow"), {{"alpha", 1}}, {250, 0, "inSine"});
  // It slides home at its own size, which it left when it was picked up to pour.
  tween_to(chosen, {{"x", chosen->props.value("first_x", chosen->x)}, {"y", chosen->props.value("first_y", chosen->y)},
                    {"xScale", 1}, {"yScale", 1}},
           {250, 0, "inSine", 1, [this] {
              rooms::play("cook_on_table");
              is_busy = false;
              show_hint();
              show_doughlines();
            }});
}

// ---------------------------------------------------------------- the lattice

void PieScene::show_doughlines() {
  // A second call would add another listener to each strip area, so the step name serves as the
  // guard.
  if (current_step == "lines") return;
  step_to("lines");
  auto dish = group("model");
  auto lines = group("model_lines");
  dish->to_front(lines.get());
  // The areas stay above the lattice, so their touches reach them.
  for (int s = 1; s <= 6; ++s)
    if (auto area = item("pie_polygon_" + std::to_string(s))) dish->to_front(area.get());
  std::weak_ptr<PieScene> ws = std::static_pointer_cast<PieScene>(shared_from_this());
  for (int s = 1; s <= 6; ++s) {
    auto guide = item("pie_line_" + std::to_string(s));
    lines->to_front(guide.get());
    tween_to(guide, {{"alpha", 1}}, {250, 0, "inSine"});
    auto area = item("pie_polygon_" + std::to_string(s));
    // The area stays undrawn; turning on hit testing lets its polygon take touches all the same.
    // Up to now it had no listener.
    area->is_hit_testable = true;
    // The area owns the listener, so a strong capture of the area would be a cycle that keeps it
    // alive.
    std::weak_ptr<Node> wa = area;
    area->props["listener"] = area->add_touch_listener([ws, wa](const engine::TouchEvent& e) {
      auto sc = ws.lock();
      auto a = wa.lock();
      return !sc || sc->destroyed() || !a || sc->touch_strip(a, e);
    });
  }
}

bool PieScene::touch_strip(const NodePtr& area, const engine::TouchEvent& e) {
  auto dish = group("model");
  double x = 0, y = 0;
  dish->content_to_local(e.x, e.y, x, y);
  if (e.phase == TouchPhase::began) {
    // With the focus set, moves of this finger keep coming here after it leaves the strip, which
    // is how leaving can be noticed below. The start is kept in the dish's coordinates, the same
    // ones as the strip's corners.
    area->set_focus(e.id);
    area->props["touch"] = e.id;
    swipe_start_[area.get()] = {x, y};
    return true;
  }
  // -1 stands for no finger. Moves from another finger, or from one already let go, are swallowed
  // here.
  if (area->props.value("touch", -1) != e.id) return true;
  auto let_go = [&] {
    area->release_focus(e.id);
    area->props["touch"] = -1;
  };
  if (e.phase == TouchPhase::moved) {
    const int slot = area->props.value("id", 0);
    // Leaving the strip ends the swipe, but the length test below still runs for this same move:
    // one jump that is long enough lays the strip even if it ends outside.
    if (!engine::util::point_in_polygon({x, y}, strip_points(slot))) let_go();
    const auto start = swipe_start_[area.get()];
    // Measured in a straight line from the start, so a finger going to and fro does not add up. At
    // an original scale of 1 the swipe must exceed 50 units, at 1.5 it must exceed 75.
    if (std::hypot(x - start.first, y - start.second) > 50 * dish->props.value("original_scale", 1.0)) {
      if (area->props.value("touch", -1) == e.id) let_go();
      place_strip(area);
    }
    return true;
  }
  // A touch that ends sooner leaves the strip unplaced and its listener in force, so the swipe can
  // be tried again.
  let_go();
  return true;
}

void PieScene::place_strip(const NodePtr& area) {
  // Each slot is counted once; a repeated count would bring up the next button with a strip still
  // to lay.
  if (area->props.value("placed", false)) return;
  area->props["placed"] = true;
  stop_listening(area);
  area->is_hit_testable = false;
  const std::string s = std::to_string(area->props.value("id", 0));
  tween_to(item("pie_line_" + s), {{"alpha", 0}}, {250});
  auto strip = item("pie_doughline_" + s);
  // The newest strip goes on top, so the order of the swipes decides which strip crosses over
  // which.
  if (strip->parent()) strip->parent()->to_front(strip.get());
  strip->x_scale = strip->y_scale = 1.3;
  tween_to(strip, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, {500});
  // The sixth strip completes the pie and brings up the next button. It starts at almost no size
  // and bounces through 1.2, 0.9, 1.1 and 0.95 to 1, in 300 ms altogether.
  if (++strips_placed == 6) {
    auto next = item("next");
    next->is_visible = true;
    next->x_scale = next->y_scale = 0.0001;
    bounce(next, {100, 50, 50, 50, 50}, {1.2, 0.9, 1.1, 0.95, 1});
    is_busy = true;
  }
  rooms::play("cook_pie_strip");
}

CookingSceneObjectPtr new_cooking_scene_object() {
  // build() is a separate call because build_ingredients uses shared_from_this(), which throws
  // until a shared_ptr owns the object; it could not run from the constructor.
  auto s = std::make_shared<PieScene>();
  s->build();
  return s;
}

}  // namespace game::cooking::cooking_pie
