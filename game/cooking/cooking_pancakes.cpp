// The pancake scene object: the batter objects and their drags (flour bag, eggs, milk jar,
// whisk), the cooker view (switch, pan, plate) with the pour, and the toppings shelf with its
// pieces, spoons and cream can.
#include "game/cooking/cooking_pancakes.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::cooking::cooking_pancakes {

using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

namespace {

// A missing key and a value of another type, such as text, both give the fallback, so table rows
// may leave out coordinates and get 0.
double num(const Json& row, const char* key, double fallback = 0) {
  auto it = row.find(key);
  return it != row.end() && it->is_number() ? it->get<double>() : fallback;
}
// Half the height the node covers on screen, children included. whisk_down adds it to the top edge
// so that an object clears the view completely.
double half_height(const Node& n) {
  const auto b = n.content_bounds();
  return (b.y_max - b.y_min) / 2;
}
// Replaces the first "{colour}" mark, 8 characters long; a name without the mark comes back as it
// was.
std::string fill_colour(std::string s, const std::string& colour) {
  const auto at = s.find("{colour}");
  if (at != std::string::npos) s.replace(at, 8, colour);
  return s;
}
std::string fill_n(std::string s, int n) {
  const auto at = s.find("{n}");
  if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
  return s;
}

}  // namespace

// ---------------------------------------------------------------- tables

const Json& def() { return table("data/cooking/cooking_pancakes.json"); }

// The palette is converted from 0..255 to 0..1 at the first call and then kept in the globals, so
// later calls return the same vector. A row {255, 51, 0} becomes {1, 0.2, 0}. Rows with fewer than
// three entries are skipped, and white fills the list up to 7 shades, so callers may index 0 to 6
// whatever the table holds.
const std::vector<Shade>& browning_palette() {
  struct Data {
    std::vector<Shade> shades;
  };
  auto& d = globals().module<Data>();
  if (d.shades.empty()) {
    for (const auto& row : def().value("browning_palette", Json::array()))
      if (row.is_array() && row.size() >= 3)
        d.shades.push_back({row[0].get<double>() / 255, row[1].get<double>() / 255, row[2].get<double>() / 255});
    while (d.shades.size() < 7) d.shades.push_back({1, 1, 1});
  }
  return d.shades;
}

// The index counts from 1, as the ids in the table do. An index out of range gives a shared empty
// object; it is static so that the returned reference stays valid, and callers then find no
// "images" and stop.
const Json& topping_table(int index) {
  static const Json none = Json::object();
  auto it = def().find("topping_tables");
  if (it == def().end() || !it->is_array() || index < 1 || std::size_t(index) > it->size()) return none;
  return (*it)[std::size_t(index - 1)];
}

// ---------------------------------------------------------------- helpers

void PancakeScene::content_position(const Node& n, double& x, double& y) { cooking::content_position(n, x, y); }

void PancakeScene::reparent(const NodePtr& node, const GroupPtr& into, std::optional<std::size_t> index) {
  cooking::reparent(node, into, index);
}

// "pancakes" is the base folder itself and three keys name folders below it; other keys go to the
// base class. With the default base, "wrap" gives "images/cooking/cooking_pancakes/wrap/".
std::string PancakeScene::folder_of(const std::string& key) const {
  const std::string base = recipe().value("folder", "images/cooking/cooking_pancakes/");
  if (key == "pancakes") return base;
  if (key == "mixture" || key == "toppings" || key == "wrap") return base + key + "/";
  return CookingSceneObject::folder_of(key);
}

// The pancake is held in its own member, not under a fixed item name, so its step needs this case.
// The result is null until pour_batter has made one.
NodePtr PancakeScene::hint_target(const std::string& step) const {
  if (step == "pancake") return pancake;
  return CookingSceneObject::hint_target(step);
}

// Gives the id of the touch that holds the node, or -1 if none does. The drag handlers compare it
// with the event's id, so a second finger, or a late event after the object was let go, does
// nothing.
int PancakeScene::touch_of_(const NodePtr& n) const {
  auto it = touches_.find(n.get());
  return it == touches_.end() ? -1 : it->second;
}

void PancakeScene::before_finish() {
  if (pancake) pancake->wrap();
}

// ---------------------------------------------------------------- the batter

void PancakeScene::build_ingredients() {
  const Json& b = def().value("batter", Json::object());
  auto& mid = *layer("mid");
  auto self = std::static_pointer_cast<PancakeScene>(shared_from_this());
  std::weak_ptr<PancakeScene> ws = self;
  // Builds a group from its table row. The order of the children matters: the drag code fades
  // child 0 as the shadow, so the shadow has to come first in the row.
  auto make_group = [&](const char* key) {
    const Json& row = b.value(key, Json::object());
    auto g = add_named_group(key, mid, num(row, "x"), num(row, "y"));
    g->rotation = num(row, "rotation");
    if (row.contains("type")) g->props["type"] = row["type"];
    for (const auto& c : row.value("children", Json::array())) add_row_image(c, *g);
    return g;
  };
  // Ties a handler to a group through weak pointers, so the listener keeps neither the scene nor
  // the group alive. Once one of them is gone the event is answered with true and nothing runs.
  // The returned handle is needed to remove the listener later.
  auto listen = [&](const GroupPtr& g, bool (PancakeScene::*handler)(const GroupPtr&, const engine::TouchEvent&)) {
    std::weak_ptr<Group> wg = g;
    return g->add_touch_listener([ws, wg, handler](const engine::TouchEvent& e) {
      auto s = ws.lock();
      auto gg = wg.lock();
      return !s || s->destroyed() || !gg || ((*s).*handler)(gg, e);
    });
  };
  // The flour bag, the milk jar.
  listen(make_group("flour"), &PancakeScene::touch_flour_bag);
  listen(make_group("milk"), &PancakeScene::touch_milk_jar);
  // The mixing bowl with its contents.
  {
    // In here "bowl_milk" names both a group and an image; group() and item() tell them apart. The
    // group carries the mask and the image inside it is what pour_milk scales.
    auto bowl = make_group("bowl");
    const Json& row = b["bowl"];
    const Json& mg = row.value("milk_group", Json::object());
    auto milk = add_named_group("bowl_milk", *bowl);
    apply_mask(*milk, mg.value("mask", ""));
    const double base = milk->props.value("original_scale", 1.0);
    // Keeps the mask's unscaled size. The mask starts at mask_factor times this base, and
    // pour_milk later takes it to 1.15 times the same base, so both ends stay in step if the mask
    // image has another scale.
    milk->props["mask_scale"] = base;
    if (milk->mask) milk->mask->x_scale = milk->mask->y_scale = base * num(mg, "mask_factor", 1.197);
    add_row_image(mg.value("image", Json::object()), *milk);
    add_row_image(row.value("splash", Json::object()), *bowl);
    bowl->add_touch_listener([ws](const engine::TouchEvent& e) {
      auto s = ws.lock();
      return !s || s->destroyed() || s->touch_mixture_bowl(e);
    });
  }
  // The yolks wait in the middle layer until an egg cracks.
  for (const auto& y : b.value("yolks", Json::array())) {
    auto img = add_row_image(y, mid);
    img->alpha = 0;
    // This height is in the bowl's coordinates, not the middle layer's: crack_egg uses it after
    // the yolk has moved into the bowl.
    img->props["original_y"] = num(y, "original_y");
  }
  // The whisk.
  {
    auto whisk = make_group("whisk");
    whisk->add_touch_listener([ws](const engine::TouchEvent& e) {
      auto s = ws.lock();
      return !s || s->destroyed() || s->touch_whisk(e);
    });
  }
  // The egg bowl with its two eggs.
  {
    const Json& row = b.value("eggs", Json::object());
    auto eggs = add_named_group("eggs", mid, num(row, "x"), num(row, "y"));
    add_row_image(row.value("shadow", Json::object()), *eggs);
    const Json& colours = row.value("bowl_colors", Json::array({"blue"}));
    // A copy, since the image name is filled in with a colour drawn at random. random gives 1 to
    // the number of colours, hence the minus 1 for the index.
    Json bowl_row = row.value("bowl", Json::object());
    bowl_row["image"] = fill_colour(bowl_row.value("image", ""),
                                    colours[std::size_t(random(1, (long long)colours.size()) - 1)].get<std::string>());
    add_row_image(bowl_row, *eggs);
    int n = 1;
    for (const auto& place : row.value("egg_places", Json::array())) {
      const std::string key = "egg_" + std::to_string(n);
      // Each egg is laid up to 1 unit off its place in x and y, so the two do not look the same in
      // each game.
      auto egg = add_named_group(key, *eggs, place[0].get<double>() + double(random(0, 1)),
                                 place[1].get<double>() + double(random(0, 1)));
      egg->props["type"] = "eggs";
      for (const auto& c : row.value("egg", Json::array())) {
        Json cr = c;
        cr["name"] = fill_n(c.value("name", ""), n);
        auto img = add_row_image(cr, *egg);
        // Stores the name of this egg's own image under its role, for example "field_off", so that
        // the touch and crack code can find the right picture without knowing the egg's number.
        if (c.contains("field")) egg->props["field_" + c.value("field", "")] = img->name;
      }
      // crack_egg takes this handle to remove the listener once the egg is used.
      egg->props["listener"] = listen(egg, &PancakeScene::touch_egg);
      ++n;
    }
  }
}

// One drag for flour, eggs and milk. is_busy is set when the object is picked up, which keeps the
// other objects still. It is cleared at once if the object is let go away from the bowl, but only
// at the end of the pour or crack if it was dropped in.
bool PancakeScene::touch_ingredient(const GroupPtr& g, const engine::TouchEvent& e) {
  const std::string type = g->props.value("type", "");
  const bool egg = type == "eggs";
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    g->set_focus(e.id);
    touches_[g.get()] = e.id;
    // Recorded at the first touch only, so picking the object up again while it still glides home
    // does not make a halfway point its home. For an egg this must come before the reparent below,
    // because its home is in the egg bowl's coordinates.
    if (!g->props.contains("original_x")) {
      g->props["original_x"] = g->x;
      g->props["original_y"] = g->y;
    }
    if (egg) {
      // The egg leaves its bowl before the offset is taken, since its x and y change with the
      // parent.
      reparent(g, layer("mid"));
      auto gw = std::weak_ptr<Group>(g);
      offsets_[g.get()] = {g->x - e.x, g->y - e.y};
      // Seven ticks of 5 units lift the egg 35 units so that the finger does not hide it. The
      // offset is lowered by the same amount; without that the next move would pull the egg back
      // down.
      start_timer("rise_" + g->name, frame_time(), [this, gw](int) {
        auto gg = gw.lock();
        if (!gg) return;
        offsets_[gg.get()].second -= 5;
        gg->y -= 5;
      }, 7);
    } else {
      offsets_[g.get()] = {g->x - e.x, g->y - e.y};
    }
    tween_to(g, {{"xScale", 1.05}, {"yScale", 1.05}}, {150});
    if (auto sh = g->child(0)) tween(sh, {{"alpha", 0}}, {250, 0, "outSine"});
    is_busy = true;
    if (g->parent()) g->parent()->to_front(g.get());
    show_hint(type);
    return true;
  }
  // Moves and releases count only from the finger that picked the object up.
  if (touch_of_(g) != e.id) return true;
  const auto off = offsets_[g.get()];
  if (e.phase == TouchPhase::moved) {
    g->x = e.x + off.first;
    g->y = e.y + off.second;
    auto bowl = group("bowl");
    // Whether the ingredient was already given is read from a different sign for each type: the
    // bag's "used" flag, the milk jar's hidden full picture, and the egg's faded whole picture.
    // Code that changes those pictures changes what may be dropped.
    bool spent = g->props.value("used", false);
    if (type == "milk") spent = !item("milk_item_off")->is_visible;
    if (egg) {
      auto offn = item(g->props.value("field_off", ""));
      spent = !offn || offn->alpha < 1;
    }
    // The drop needs the matching step and less than 70 units to the bowl: 40 across and 50 down
    // is 64 and drops, 50 and 50 is about 71 and does not. Focus and touch entry go first, so
    // later events of this finger no longer move the object while it pours.
    if (bowl && type == current_step && !spent && std::hypot(g->x - bowl->x, g->y - bowl->y) < 70) {
      g->release_focus(e.id);
      touches_.erase(g.get());
      drop_ingredient(g);
    }
    return true;
  }
  // Let go away from the bowl: home again.
  g->release_focus(e.id);
  touches_.erase(g.get());
  // Cleared before the glide ends, so another object can be picked up while this one travels home.
  is_busy = false;
  if (auto sh = g->child(0)) tween(sh, {{"alpha", 1}}, {250, 0, "inSine"});
  if (egg) {
    // A lift still running would push the egg up against the tween home. The egg then returns to
    // its bowl before the glide, because its stored home is in the bowl's coordinates.
    cancel_timer("rise_" + g->name);
    reparent(g, group("eggs"));
  }
  std::weak_ptr<Group> gw = g;
  glide_home(g, 250, type != "flour", [this, gw, egg] {
    auto gg = gw.lock();
    if (!gg) return;
    if (egg) {
      rooms::play("cook_egg_back");
      if (auto off = item(gg->props.value("field_off", ""))) off->alpha = 1;
    } else {
      rooms::play("cook_on_table");
    }
  });
  return true;
}

// Tweens to the stored home at normal scale and then runs done. An object that was never touched
// has no stored home and stays where it is. The flour bag passes false for the rotation, as it
// keeps its own tilt.
void PancakeScene::glide_home(const GroupPtr& g, double ms, bool to_rotation_zero, std::function<void()> done) {
  engine::tween::Props p{{"x", g->props.value("original_x", g->x)}, {"y", g->props.value("original_y", g->y)},
                         {"xScale", 1}, {"yScale", 1}};
  if (to_rotation_zero) p.emplace_back("rotation", 0);
  tween_to(g, std::move(p), {ms, 0, "outSine", 1, std::move(done)});
}

// Takes the object to its pouring place beside the bowl in 300 ms and then starts the pour that
// fits its type. A type other than "flour" or "eggs" is handled as milk. The bag goes to the front
// layer first, and pour_flour brings it back.
void PancakeScene::drop_ingredient(const GroupPtr& g) {
  const std::string type = g->props.value("type", "");
  const Json& drop = def()["batter"]["drops"].value(type, Json::object());
  auto bowl = group("bowl");
  const Json& o = drop.value("offset", Json::array({0, 0}));
  if (type == "flour") reparent(g, layer("front"));
  std::weak_ptr<Group> gw = g;
  tween_to(g, {{"x", bowl->x + o[0].get<double>()}, {"y", bowl->y + o[1].get<double>()}},
           {300, 0, "outSine", 1, [this, gw, type] {
              auto gg = gw.lock();
              if (!gg) return;
              if (type == "flour") pour_flour(gg);
              else if (type == "eggs") crack_egg(gg);
              else pour_milk(gg);
            }});
}

// The pour lasts 3200 ms: a 200 ms wait, 250 ms for the heap to appear and 2750 ms for it to grow.
// The nested callbacks keep the order: the flour stops, the bag glides home, and then the step
// moves on.
void PancakeScene::pour_flour(const GroupPtr& g) {
  rooms::play("cook_flour_in");
  item("flour_item_on")->is_visible = true;
  item("flour_item_off")->is_visible = false;
  tween_to(g, {{"y", g->y - 2}, {"rotation", g->rotation + 0.5}}, {1000, 0, "continuousLoop", 3});
  const Json& from = def()["batter"]["drops"]["flour"].value("pour_from", Json::array({-32, 29}));
  kit().set_position("FlourEmmiter", g->x + from[0].get<double>(), g->y + from[1].get<double>());
  kit().start("FlourEmmiter");
  auto heap = item("bowl_flour_4");
  heap->x_scale = heap->y_scale = 0.2;
  heap->alpha = 0;
  std::weak_ptr<Group> gw = g;
  tween(heap, {{"alpha", 0.9}, {"xScale", 0.23}, {"yScale", 0.23}}, {250, 200, "", 1, [this, heap, gw] {
          tween(heap, {{"alpha", 1}, {"xScale", 0.9}, {"yScale", 0.9}}, {2750, 0, "", 1, [this, gw] {
                  auto gg = gw.lock();
                  if (!gg) return;
                  kit().stop("FlourEmmiter");
                  item("flour_item_off")->is_visible = true;
                  item("flour_item_on")->is_visible = false;
                  reparent(gg, layer("mid"));
                  if (auto sh = gg->child(0)) tween(sh, {{"alpha", 1}}, {250, 0, "inSine"});
                  kit().set("FlourParticles", "fade_out_delay", 250);
                  // Heaps 1 to 3 become opaque once heap 4 has grown to its full size. bowl_look
                  // later fades them one by one, so they have to be there before stirring starts.
                  for (int i = 1; i <= 3; ++i) item("bowl_flour_" + std::to_string(i))->alpha = 1;
                  glide_home(gg, 250, false, [this, gw] {
                    rooms::play("cook_on_table");
                    // is_busy is released here and not sooner, so no egg can be picked up while
                    // the bag is still on its way. The "used" flag keeps the bag from being poured
                    // a second time.
                    is_busy = false;
                    step_to("eggs");
                    if (auto g2 = gw.lock()) g2->props["used"] = true;
                    show_hint();
                  });
                }});
        }});
}

// Swaps the egg's pictures, drops a yolk into the bowl and sends the shell home. It expects the
// egg to be in the middle layer, where touch_ingredient has put it.
void PancakeScene::crack_egg(const GroupPtr& g) {
  auto off = item(g->props.value("field_off", "")), on = item(g->props.value("field_on", "")),
       used = item(g->props.value("field_used", ""));
  if (on) on->alpha = 1;
  if (off) off->alpha = 0;
  rooms::play("cook_egg_crack_pan");
  auto yolk = item("bowl_egg_1");
  // A visible first yolk means this is the second egg: the other yolk is used and the step goes on
  // to the milk. is_busy still holds at this point, so the jar cannot be taken before the shell is
  // back.
  if (yolk->alpha > 0) {
    yolk = item("bowl_egg_2");
    step_to("milk");
  }
  yolk->alpha = 1;
  // The yolk takes the egg's position while both are in the middle layer and share coordinates;
  // only after that does it move into the bowl.
  yolk->x = g->x;
  yolk->y = g->y;
  reparent(yolk, group("bowl"));
  yolk->x_scale = yolk->y_scale = 0.3;
  tween(yolk, {{"xScale", 1}, {"yScale", 1}, {"y", yolk->props.value("original_y", 0.0)}}, {200, 0, "inSine"});
  // An egg whose place is above the centre of the egg bowl lies behind the other one. Index 2 puts
  // it right after the shadow and the bowl picture; the other egg is added on top. The reparent
  // comes before the tween home, whose target is in the egg group's coordinates.
  const bool under = g->props.value("original_y", 0.0) < 0;
  reparent(g, group("eggs"), under ? std::optional<std::size_t>(2) : std::nullopt);
  cancel_timer("rise_" + g->name);
  std::weak_ptr<Node> won = on, wused = used;
  // Shows the cracking picture for 150 ms and then the used shell. The weak pointers let the
  // pictures go away before the timer fires.
  start_timer("egg_end_" + g->name, 150, [won, wused](int) {
    if (auto n = won.lock()) n->alpha = 0;
    if (auto n = wused.lock()) n->alpha = 1;
  });
  if (auto sh = g->child(0)) tween(sh, {{"alpha", 1}}, {250, 200, "inSine"});
  std::weak_ptr<Group> gw = g;
  engine::tween::Props p{{"x", g->props.value("original_x", g->x)}, {"y", g->props.value("original_y", g->y)},
                         {"xScale", 1}, {"yScale", 1}, {"rotation", 0}};
  tween_to(g, std::move(p), {350, 100, "outSine", 1, [this, gw] {
             rooms::play("cook_egg_back");
             if (auto gg = gw.lock()) {
               // A cracked egg is spent: it answers no touch any more.
               if (gg->props.contains("listener")) gg->remove_touch_listener(gg->props.value("listener", std::uint64_t(0)));
               gg->props["spent"] = true;
             }
             is_busy = false;
             show_hint();
           }});
}

// The pour takes 2000 ms: the milk picture grows to 0.8 in the first 500 ms and to full size in
// the next 1500, while the mask waits 500 ms and then moves for 1500. The end of the mask tween
// stops the flicker, the splash and the particles together.
void PancakeScene::pour_milk(const GroupPtr& g) {
  rooms::play("cook_water_in");
  auto bowl = group("bowl");
  kit().set_group("milkEmmiter", bowl);
  kit().set_position("milkEmmiter", 0, 0);
  kit().start("milkEmmiter");
  // This picture stays hidden after the pour too, and touch_ingredient reads that as the jar being
  // spent. Showing it again would allow a second pour.
  item("milk_item_off")->is_visible = false;
  item("milk_item_on_1")->is_visible = true;
  auto splash = item("bowl_milk_pour");
  splash->alpha = 1;
  tween_to(g, {{"x", g->x + 2}, {"y", g->y + 1}, {"rotation", g->rotation + 0.5}, {"xScale", 1.045}, {"yScale", 1.045}},
           {1000, 0, "continuousLoop", 2});
  // Two pictures take turns every 70 ms to make the stream move, and the splash shrinks to 0.99 on
  // odd counts. Repeat count 0 runs until the timer is cancelled at the end of the pour.
  start_timer("milk_pour", 70, [this](int count) {
    item("milk_item_on_1")->is_visible = count % 2 == 0;
    item("milk_item_on_2")->is_visible = count % 2 == 1;
    auto sp = item("bowl_milk_pour");
    sp->x_scale = sp->y_scale = count % 2 ? 0.99 : 1;
  }, 0);
  auto milk_img = item("bowl_milk");
  auto milk_group = group("bowl_milk");
  milk_img->alpha = 0.9;
  tween(milk_img, {{"alpha", 1}, {"xScale", 0.8}, {"yScale", 0.8}}, {500}, "milk_fade_in");
  tween(milk_img, {{"xScale", 1}, {"yScale", 1}}, {1500, 500}, "milk_fade_in2");
  // The milk must cover the flour and the yolks, so its group goes above them in the bowl.
  bowl->to_front(milk_group.get());
  const double ms = milk_group->props.value("mask_scale", 1.0) * 1.15;
  std::weak_ptr<Group> gw = g;
  tween(milk_group, {{"maskScaleX", ms}, {"maskScaleY", ms}}, {1500, 500, "inSine", 1, [this, gw] {
          auto gg = gw.lock();
          if (!gg) return;
          cancel_timer(std::string("milk_pour"));
          item("bowl_milk_pour")->alpha = 0;
          item("milk_item_empty")->is_visible = true;
          item("milk_item_on_1")->is_visible = item("milk_item_on_2")->is_visible = false;
          kit().stop("milkEmmiter");
          if (auto sh = gg->child(0)) tween(sh, {{"alpha", 1}}, {250, 0, "inSine"});
          glide_home(gg, 250, true, [this] {
            rooms::play("cook_on_table");
            is_busy = false;
            step_to("whisk");
            show_hint();
          });
        }});
}

// ---- the whisk ----

bool PancakeScene::touch_whisk(const engine::TouchEvent& e) {
  auto whisk = group("whisk");
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    whisk->set_focus(e.id);
    touches_[whisk.get()] = e.id;
    reparent(whisk, layer("front"));
    // The first touch also resets the mixing. The home is recorded after the move to the front
    // layer, unlike the ingredients' home, so the way back has to run in the front layer before
    // the whisk is put into the middle one.
    if (!whisk->props.contains("original_x")) {
      mixing_progress = 0;
      flour_count = 0;
      sectors_used.clear();
      whisk->props["original_x"] = whisk->x;
      whisk->props["original_y"] = whisk->y;
    }
    // The sign is the other way round from the ingredient drags: here the offset is finger minus
    // object, and it is subtracted in the moves.
    offsets_[whisk.get()] = {e.x - whisk->x, e.y - whisk->y};
    whisk_offset_start_x_ = e.x - whisk->x;
    whisk_offset_start_y_ = e.y - whisk->y;
    whisk_finger_x_ = e.x;
    whisk_finger_y_ = e.y;
    tween_to(whisk, {{"xScale", 1.05}, {"yScale", 1.05}, {"rotation", -35}}, {7 * frame_time()});
    tween(item("whisk_item"), {{"path.x1", 3}, {"path.y1", 2}, {"path.x2", 3}, {"path.y2", -2},
                               {"path.x3", 3}, {"path.y3", 2}, {"path.x4", 3}, {"path.y4", -2}},
          {200}, "spoon_path");
    tween(item("whisk_shadow"), {{"alpha", 0}}, {150, 0, "outSine"});
    is_busy = true;
    layer("front")->to_front(whisk.get());
    show_hint(std::string("whisk"));
    // Over 7 ticks the offset slides from where the whisk was grabbed to (140, -122), so the
    // handle ends up under the finger. A grab at x offset 70 gives 80 after the first tick and 140
    // after the last. The stored finger position lets the whisk follow this even when the finger
    // rests.
    start_timer("whisk_offset", frame_time(), [this](int count) {
      auto w = group("whisk");
      auto& off = offsets_[w.get()];
      off.first = whisk_offset_start_x_ + (140 - whisk_offset_start_x_) * count / 7;
      off.second = whisk_offset_start_y_ + (-122 - whisk_offset_start_y_) * count / 7;
      w->x = whisk_finger_x_ - off.first;
      w->y = whisk_finger_y_ - off.second;
    }, 7);
    return true;
  }
  if (touch_of_(whisk) != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    const auto off = offsets_[whisk.get()];
    const double ox = whisk->x, oy = whisk->y;
    whisk_finger_x_ = e.x;
    whisk_finger_y_ = e.y;
    whisk->x = e.x - off.first;
    whisk->y = e.y - off.second;
    if (current_step != "whisk") return true;
    auto bowl = group("bowl");
    const bool moved = whisk->x != ox || whisk->y != oy;
    // Stirring needs the whisk less than 50 units from the bowl's centre and a real change of
    // position. If either is missing, the branch below ends the stirring.
    if (std::hypot(whisk->x - bowl->x, whisk->y - bowl->y) < 50 && moved) {
      whisk_moving = true;
      // A finger that stops sends no moves, so this timer clears the flag after 100 ms; stir_tick
      // then adds no progress until the whisk moves again.
      start_timer("stop_moving", 100, [this](int) { whisk_moving = false; });
      if (!has_timer("stir")) {
        // The bar and the mixture are set up once, at the first stir. Later stirs go on with the
        // same bar.
        if (!whisk->props.value("progress_bar", false)) {
          whisk->props["progress_bar"] = true;
          init_progress_bar(true);
          bowl->to_front(item("bowl_mixture").get());
          item("bowl_milk_back")->alpha = 1;
        }
        start_timer("stir", 2 * frame_time(), [this](int) { stir_tick(); }, 0);
      }
    } else if (has_timer("stir")) {
      cancel_timer(std::string("stir"));
      kit().stop("MixtureEmmiter");
    }
    return true;
  }
  whisk->release_focus(e.id);
  touches_.erase(whisk.get());
  cancel_timer(std::string("whisk_offset"));
  // The particles are stopped before the timer is cancelled, because the test asks whether that
  // timer still runs.
  if (has_timer("stir")) kit().stop("MixtureEmmiter");
  cancel_timer(std::string("stir"));
  cancel_tween(whisk);
  tween(item("whisk_item"), {{"path.x1", 0}, {"path.y1", 0}, {"path.x2", 0}, {"path.y2", 0},
                             {"path.x3", 0}, {"path.y3", 0}, {"path.x4", 0}, {"path.y4", 0}},
        {250}, "spoon_path");
  // finish_batter has already moved the step on while the whisk was still in the hand. is_busy
  // stays set here, and whisk_down releases it when the cooker view has arrived.
  if (current_step == "cooker") {
    whisk_down();
    return true;
  }
  tween(item("whisk_shadow"), {{"alpha", 1}}, {250, 0, "inSine"});
  tween_to(whisk, {{"x", whisk->props.value("original_x", whisk->x)}, {"y", whisk->props.value("original_y", whisk->y)},
                   {"rotation", -70}, {"xScale", 1}, {"yScale", 1}},
           {250, 0, "outSine", 1, [this] {
              // Back to the middle layer only after the tween, whose target was in the front
              // layer's coordinates. Unlike the ingredients, the whisk holds is_busy until it is
              // home.
              reparent(group("whisk"), layer("mid"));
              rooms::play("cook_on_table");
              is_busy = false;
            }});
  return true;
}

// One step of stirring, every second frame while the whisk moves. 100 steps finish the batter, so
// 37 steps fill the bar to 0.37. The flour spots are tried at progress 0, 10 and so on up to 90,
// ten times in all, since the test comes before the increment.
void PancakeScene::stir_tick() {
  if (!whisk_moving) return;
  play_loop_sound("cook_stir_pan");
  if (mixing_progress % 10 == 0 && flour_count < 10) flour_spot();
  kit().start("MixtureEmmiter", true);
  const int m = ++mixing_progress;
  if (auto fill = item("bar_fill")) fill->x_scale = std::min(m, 100) / 100.0;
  bowl_look(m);
  if (m >= 100) finish_batter();
}

// The count goes up only if a spot was really placed, so a failed try leaves its number to the
// next one. sectors_used is kept between calls until the mixing is reset.
void PancakeScene::flour_spot() {
  if (flour_splash(def()["batter"].value("flour_spot", Json::object()), group("desk_flour"), flour_count + 1, sectors_used,
                   {60, 90, 60, 90}))
    ++flour_count;
}

// Fades the heaps from 4 down to 1, each over 33 steps, while the mixture grows denser. At m = 49,
// f is 17/33 = 0.52 and L is 3: heap 3 has alpha 0.48 and scale 0.90, and the mixture alpha 0.38.
// At m = 32, f reaches 1 and heap 4 is gone before heap 3 starts. The divisions of m by 33 must
// stay whole-number ones.
void PancakeScene::bowl_look(int m) {
  const double f = double((m % 33) + 1) / 33;
  const int L = std::clamp(4 - m / 33, 1, 4);
  // Heaps lower in the pile shrink more: 0.1 at the end of heap 4's fade, 0.2 for heap 3, 0.3 for
  // heap 2.
  const double s = 1 - f * (0.1 + (4 - L) * 0.1);
  item("bowl_mixture")->alpha = std::min(1.0, m / 130.0);
  auto heap = item("bowl_flour_" + std::to_string(L));
  heap->alpha = 1 - f;
  heap->x_scale = heap->y_scale = s;
  for (int i = 1; i <= 4; ++i) item("bowl_flour_" + std::to_string(i))->rotation = m;
  for (const char* y : {"bowl_egg_1", "bowl_egg_2"}) {
    auto yolk = item(y);
    // The yolks disappear together with heap 4, in the first 33 steps.
    if (m < 33) {
      yolk->alpha = 1 - f;
      yolk->x_scale = yolk->y_scale = s;
    } else {
      yolk->alpha = 0;
    }
  }
}

// Runs from the stir timer while the whisk is still held. bowl_look leaves the mixture at 100/130
// = 0.77 and heap 1 barely faded, so this brings the mixture to full alpha and hides the rest. The
// step "cooker" is what sends the whisk's release to whisk_down.
void PancakeScene::finish_batter() {
  tween(item("bowl_mixture"), {{"alpha", 1}}, {250, 0, "inSine"}, "mixture_finish");
  item("bowl_flour_1")->alpha = item("bowl_flour_2")->alpha = 0;
  item("bowl_milk")->alpha = 0;
  step_to("cooker");
  init_progress_bar(false);
  cancel_timer(std::string("stir"));
  kit().stop("MixtureEmmiter");
}

// Clears the desk and brings in the cooker view. Milk, eggs and flour leave upwards 50 ms apart,
// the whisk follows, and when it is out the bowl changes layers and the views slide.
void PancakeScene::whisk_down() {
  rooms::play("cook_stuff_fly");
  int i = 1;
  for (const char* key : {"milk", "eggs", "flour"}) {
    auto g = group(key);
    double gx = 0, gy = 0;
    content_position(*g, gx, gy);
    // gy - g->y is the shift between the object's own y and its y on screen. With the top at 0, a
    // half height of 60, gy 300 and y 280, the target is -80, which is -60 on screen: just above
    // the view.
    tween_to(g, {{"y", top() - half_height(*g) - (gy - g->y)}, {"xScale", 1}, {"yScale", 1}}, {250, 50.0 * i, "outSine"});
    ++i;
  }
  auto whisk = group("whisk");
  tween_to(whisk, {{"x", whisk->props.value("original_x", whisk->x)}, {"y", top() - half_height(*whisk)}, {"rotation", -70}},
           {350, 0, "outSine", 1, [this] {
              auto bowl = group("bowl");
              // The bowl must leave the middle layer before that layer slides off to the right, or
              // it would go with it. From here its position is in the cooker layer's coordinates,
              // and so is bowl_place.
              reparent(bowl, layer("cooker"));
              auto shadow = item("bowl_shadow");
              tween(shadow, {{"alpha", 0}}, {250, 0, "outSine", 1, [this, shadow] {
                      // The shadow changes sides while it is invisible, so the jump is not seen.
                      shadow->x = -shadow->x;
                      tween(shadow, {{"alpha", 1}}, {250, 250, "inSine"});
                    }});
              tween(bowl, {{"xScale", 1.2}, {"yScale", 1.2}}, {800, 0, "continuousLoop"}, "bowl_scale");
              const Json& place = def()["cooker"].value("bowl_place", Json::array({337, 93}));
              tween(bowl, {{"x", place[0].get<double>()}, {"y", place[1].get<double>()}},
                    {750, 0, "inSine", 1, [] { rooms::play("cook_on_table"); }});
              tween(layer("mid"), {{"x", right() + 50}}, {800});
              tween(layer("front"), {{"x", right() + 50}}, {800});
              tween(layer("cooker"), {{"x", 0}}, {800, 0, "", 1, [this] {
                      // The objects can be touched again only when the cooker layer has reached x
                      // = 0.
                      is_busy = false;
                      show_hint();
                    }});
            }});
}

// ---------------------------------------------------------------- the cooker view

void PancakeScene::build_cooker() {
  auto cooker = layer("cooker");
  if (!cooker) return;
  // The cooker's view waits left of the view, a view's width away, until the batter comes to it;
  // waiting, it keeps that distance after each change of the window's shape.
  cooker->x = -visible_width();
  window_edges::follow(shared_from_this(), [w = std::weak_ptr<Group>(cooker)] {
    // A view that has arrived stands at 0 and is left alone by the test.
    if (auto c = w.lock(); c && c->x < 0) c->x = -visible_width();
  });
  const Json& c = def().value("cooker", Json::object());
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  {
    const auto col = furniture_color(lib_stats::get_room_data("kitchen", "oven"));
    cover_view("cooker_screen", col, *cooker);
  }
  {
    // A copy of the row, so that the picture can be put at the view's centre without changing the
    // table.
    Json row = c.value("cooker", Json::object());
    row["x"] = cx;
    row["y"] = cy;
    add_row_image(row, *cooker);
  }
  std::weak_ptr<PancakeScene> ws = std::static_pointer_cast<PancakeScene>(shared_from_this());
  // The object's name and its table key can differ: the "on_off" group is built from "switch".
  // Positions in these rows count from the centre of the view.
  auto make = [&](const char* key, const char* data_key) {
    const Json& row = c.value(data_key, Json::object());
    auto g = add_named_group(key, *cooker, cx + num(row, "x"), cy + num(row, "y"));
    for (const auto& ch : row.value("children", Json::array())) add_row_image(ch, *g);
    return g;
  };
  auto on_off = make("on_off", "switch");
  on_off->props["on"] = false;
  on_off->props["type"] = "cooker";
  on_off->add_touch_listener([ws](const engine::TouchEvent& e) {
    auto s = ws.lock();
    return !s || s->destroyed() || s->touch_cooker_switch(e);
  });
  auto plate = make("plate", "plate");
  plate->add_touch_listener([ws](const engine::TouchEvent& e) {
    auto s = ws.lock();
    return !s || s->destroyed() || s->touch_plate(e);
  });
  auto pan = make("pan", "pan");
  pan->props["type"] = "pan";
}

// The switch goes on once and stays on. It moves the step to "mixture", and without that the bowl
// cannot be picked up.
bool PancakeScene::touch_cooker_switch(const engine::TouchEvent& e) {
  auto sw = group("on_off");
  if (e.phase != TouchPhase::began || sw->props.value("on", false)) return true;
  if (current_step != "cooker" && current_step != "mixture") return true;
  item("cooker_on")->alpha = 1;
  item("cooker_off")->is_visible = false;
  sw->props["on"] = true;
  step_to("mixture");
  tween(item("pan_hot"), {{"alpha", 1}}, {2000, 0, "inSine"}, "pan_hot");
  show_hint();
  return true;
}

bool PancakeScene::touch_mixture_bowl(const engine::TouchEvent& e) {
  auto bowl = group("bowl");
  // Only an idle bowl in another step is turned away here with a hint. During its own drag is_busy
  // is set, so moves and the release pass on to the code below.
  if (!is_busy && current_step != "mixture") {
    show_hint(std::string("mixture"));
    return true;
  }
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    bowl->set_focus(e.id);
    touches_[bowl.get()] = e.id;
    offsets_[bowl.get()] = {bowl->x - e.x, bowl->y - e.y};
    // The first touch comes after the bowl has reached its place by the cooker, so this is the
    // place it returns to after each pour, in the cooker layer's coordinates.
    if (!bowl->props.contains("original_x")) {
      bowl->props["original_x"] = bowl->x;
      bowl->props["original_y"] = bowl->y;
    }
    tween_to(bowl, {{"xScale", 1.05}, {"yScale", 1.05}}, {150});
    tween(item("bowl_shadow"), {{"alpha", 0}}, {250, 0, "outSine"});
    is_busy = true;
    layer("cooker")->to_front(bowl.get());
    show_hint(std::string("mixture"));
    return true;
  }
  if (touch_of_(bowl) != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    const auto off = offsets_[bowl.get()];
    double lx = 0, ly = 0;
    layer("cooker")->content_to_local(e.x, e.y, lx, ly);
    bowl->x = lx + off.first;
    bowl->y = ly + off.second;
    auto pan = group("pan");
    // A hidden bowl picture means a pour is running, so it cannot start another. Once within 70
    // units of the pan the finger loses the bowl, which goes to its pouring place in 300 ms;
    // is_busy stays set until the pour is over.
    if (item("bowl_item")->is_visible && std::hypot(bowl->x - pan->x, bowl->y - pan->y) < 70) {
      bowl->release_focus(e.id);
      touches_.erase(bowl.get());
      tween_to(bowl, {{"x", pan->x + 73}, {"y", pan->y - 5}}, {300, 0, "outSine", 1, [this] { pour_batter(); }});
    }
    return true;
  }
  bowl->release_focus(e.id);
  touches_.erase(bowl.get());
  is_busy = false;
  tween(item("bowl_shadow"), {{"alpha", 1}}, {250, 0, "inSine"});
  tween_to(bowl, {{"x", bowl->props.value("original_x", bowl->x)}, {"y", bowl->props.value("original_y", bowl->y)},
                  {"rotation", 0}, {"xScale", 1}, {"yScale", 1}},
           {250, 0, "outSine", 1, [] { rooms::play("cook_on_table"); }});
  return true;
}

// Pours one pancake. The pour runs 2300 ms, then the bowl goes home in 350 ms, and only then does
// the step become "pancake" and the scene accept touches again.
void PancakeScene::pour_batter() {
  rooms::play("cook_water_in");
  auto pan = group("pan");
  auto bowl = group("bowl");
  kit().set_group("milkEmmiter", pan);
  kit().set_position("milkEmmiter", 0, 0);
  kit().start("milkEmmiter");
  item("bowl_item")->is_visible = item("bowl_mixture")->is_visible = item("bowl_milk_back")->is_visible = false;
  item("bowl_item_on_1")->is_visible = true;
  const Json& blob = def()["cooker"].value("pour_blob", Json::object());
  for (int i = 1; i <= 4; ++i) {
    const std::string key = "bowl_pour_" + std::to_string(i);
    // The names are used again for each pancake, so the last pour's blob goes before a new one
    // takes its key.
    destroy_item(key);
    auto img = add_row_image(blob, *pan, key);
    img->is_visible = false;
    // The blobs start at 1, 350, 725 and 1100 ms; the formula gives -25 for the first, hence the
    // lower limit of 1. Later blobs spread faster: t is 900, 800, 700 and 600 ms.
    start_timer(key, std::max(1.0, 375.0 * i - 400), [this, key, i](int) {
      auto b = item(key);
      auto p = group("pan");
      if (!b || !p) return;
      p->to_front(b.get());
      b->is_visible = true;
      b->x_scale = b->y_scale = 0.2;
      const double t = 1000 - 100.0 * i;
      tween(b, {{"xScale", 1}, {"yScale", 1}}, {700, 0, "", 1, [this, b, t] {
              tween(b, {{"xScale", 1.4}, {"yScale", 1.4}, {"alpha", 0.75}}, {t, 0, "", 1, [this, b, t] {
                      tween(b, {{"xScale", 2}, {"yScale", 2}, {"alpha", 0}}, {t});
                    }});
            }});
    });
  }
  tween_to(bowl, {{"x", bowl->x + 2}, {"rotation", bowl->rotation + 0.5}}, {1150, 0, "continuousLoop", 2});
  start_timer("bowl_pour", 80, [this](int count) {
    item("bowl_item_on_1")->is_visible = count % 2 == 0;
    item("bowl_item_on_2")->is_visible = count % 2 == 1;
  }, 0);
  // The new pancake lies in the pan above the pan image and its glow.
  auto self = std::static_pointer_cast<PancakeScene>(shared_from_this());
  pancake = new_pancake(self);
  // Each pancake gets its own number as a key, so the earlier ones stay registered while the
  // pancake member points to the newest.
  items["pancake_" + std::to_string(++pancakes_made)] = pancake;
  // The index is limited to the number of children, so a pan with fewer than two still takes the
  // pancake.
  pan->insert(std::min<std::size_t>(2, pan->num_children()), pancake);
  pancake->x = pancake->y = 0;
  pancake->start_growing();
  start_timer("stop_mixture_pour", 2300, [this](int) {
    cancel_timer(std::string("bowl_pour"));
    item("bowl_item")->is_visible = item("bowl_mixture")->is_visible = true;
    item("bowl_item_on_1")->is_visible = item("bowl_item_on_2")->is_visible = false;
    kit().stop("milkEmmiter");
    rooms::play("cook_stuff_fly");
    auto b = group("bowl");
    tween(item("bowl_shadow"), {{"alpha", 1}}, {250, 0, "inSine"});
    tween_to(b, {{"x", b->props.value("original_x", b->x)}, {"y", b->props.value("original_y", b->y)}, {"xScale", 1},
                 {"yScale", 1}, {"rotation", 0}},
             {350, 0, "outSine", 1, [this] {
                is_busy = false;
                // Puts the pan above the bowl again, which was brought to the front when it was
                // picked up.
                layer("cooker")->to_front(group("pan").get());
                step_to("pancake");
              }});
  });
}

// A reach of 0.6 times the common width of plate and shadow, times the group's scale. With the
// plate from -100 to 100 and the shadow from -90 to 120, the width is 220 and the reach 132 at
// scale 1. Without a plate it is 0.
double PancakeScene::plate_reach() const {
  auto plate_group = group("plate");
  auto img = item("plate");
  if (!plate_group || !img) return 0;
  // The plate and its shadow only: pancakes thrown away before stay hidden in the group.
  auto sh = item("plate_shadow");
  const auto b1 = img->bounds_under(img->local_transform());
  const auto b2 = sh ? sh->bounds_under(sh->local_transform()) : b1;
  return 0.6 * (std::max(b1.x_max, b2.x_max) - std::min(b1.x_min, b2.x_min)) * plate_group->x_scale;
}

bool PancakeScene::touch_plate(const engine::TouchEvent& e) {
  if (e.phase != TouchPhase::began || current_step != "plate" || is_busy || !pancake) return true;
  show_hint(std::string("plate"));
  // Set before the pancake starts to move and not cleared in this method, so a second tap during
  // the move is turned away.
  is_busy = true;
  pancake->to_plate();
  return true;
}

// ---------------------------------------------------------------- the toppings shelf

void PancakeScene::build_toppings() {
  auto shelf_layer = layer("toppings");
  if (!shelf_layer) return;
  shelf_layer->alpha = 0;
  const Json& shelf = def().value("shelf", Json::object());
  const Json& colours = shelf.value("bowl_colors", Json::array({"blue"}));
  std::weak_ptr<PancakeScene> ws = std::static_pointer_cast<PancakeScene>(shared_from_this());
  auto listen_tool = [ws](const GroupPtr& tool) {
    std::weak_ptr<Group> wt = tool;
    tool->add_touch_listener([ws, wt](const engine::TouchEvent& e) {
      auto s = ws.lock();
      auto t = wt.lock();
      return !s || s->destroyed() || !t || s->touch_topping_tool(t, e);
    });
  };
  for (const auto& row : shelf.value("groups", Json::array())) {
    const std::string key = row.value("name", "");
    // The group is made at its "start" place, while its place on the shelf is kept in original_x
    // and original_y for later.
    auto g = add_named_group(key, *shelf_layer, row["start"][0].get<double>(), row["start"][1].get<double>());
    g->props["type"] = "topping";
    g->props["id"] = row.value("id", 0);
    g->props["original_x"] = row["shelf"][0];
    g->props["original_y"] = row["shelf"][1];
    if (key == "cream") {
      const Json& can = shelf.value("can", Json::object());
      auto shadow = add_row_image(can.value("shadow", Json::object()), *g, "cream_shadow");
      auto off = add_row_image(can.value("off", Json::object()), *g, "cream_off");
      auto on = add_row_image(can.value("on", Json::object()), *g, "cream_on");
      g->props["tool"] = true;
      g->props["can"] = true;
      // The can's home is set here from the table because the group still stands at its start
      // place. Spoons have no home yet; touch_topping_tool records theirs at the first touch.
      g->props["home_x"] = row["shelf"][0];
      g->props["home_y"] = row["shelf"][1];
      listen_tool(g);
      (void)shadow, (void)off, (void)on;
      continue;
    }
    add_row_image(shelf.value("bowl_shadow", Json::object()), *g, key + "_bowl_shadow");
    std::size_t count = colours.size();
    // Leaves the last colour of the list out of the draw, but keeps at least one. With four
    // colours the draw covers the first three, so the order in bowl_colors matters.
    if (row.value("no_pink", false)) count = std::max<std::size_t>(1, count - 1);
    Json bowl_row = shelf.value("bowl", Json::object());
    bowl_row["image"] = fill_colour(bowl_row.value("image", ""), colours[std::size_t(random(1, (long long)count) - 1)].get<std::string>());
    add_row_image(bowl_row, *g, key + "_bowl");
    // A bowl with contents gets a spoon as its tool; one without is filled with loose pieces to be
    // dragged one at a time.
    if (row.contains("contents")) {
      add_row_image(row["contents"], *g);
      const Json& sp = shelf.value("spoon", Json::object());
      const Json& srow = row.value("spoon", Json::object());
      auto spoon = add_named_group(srow.value("name", ""), *g, num(sp, "x"), num(sp, "y"));
      spoon->rotation = num(srow, "rotation");
      // The shadow is added first, since the drag code fades child 0. The "_load" name is looked
      // up again in tool_tick when the bowl runs out.
      add_row_image(sp.value("shadow", Json::object()), *spoon, spoon->name + "_shadow");
      add_row_image(sp.value("spoon", Json::object()), *spoon, spoon->name + "_image");
      Json load = sp.value("load", Json::object());
      load["image"] = srow.value("load", "");
      add_row_image(load, *spoon, spoon->name + "_load");
      spoon->props["type"] = "topping";
      spoon->props["id"] = row.value("id", 0);
      spoon->props["tool"] = true;
      spoon->props["contents"] = row["contents"].value("name", "");
      listen_tool(spoon);
    } else {
      scatter_pieces(g, row.value("id", 1), key + "_item_");
    }
  }
}

// Lays 30 pieces of random shape and turn in a bowl, spread out by trying several places for each.
// The shape's index also picks its shadow image and shadow offset, so the three lists must keep
// the same order.
void PancakeScene::scatter_pieces(const GroupPtr& bowl, int table, const std::string& prefix) {
  const Json& shapes = topping_table(table).value("images", Json::array());
  if (shapes.empty()) return;
  const std::string kind = table == 1 ? "chocolate" : "fruit";
  const Json& offsets = def()["shelf"]["piece_shadow_offsets"].value(kind, Json::array());
  std::vector<std::pair<double, double>> placed;
  std::weak_ptr<PancakeScene> ws = std::static_pointer_cast<PancakeScene>(shared_from_this());
  for (int i = 1; i <= 30; ++i) {
    const int k = int(random(1, (long long)shapes.size()));
    const Json& shape = shapes[std::size_t(k - 1)];
    const double w = num(shape, "width"), h = num(shape, "height");
    auto piece = add_named_group(prefix + std::to_string(i), *bowl);
    piece->rotation = double(random(1, 360));
    piece->props["type"] = "topping";
    // The best of five candidates: the one farthest from the pieces laid before (at most 100).
    const double r = 40 + 10 * std::floor(i / 10.0);
    double best_x = 0, best_y = 0, best = 0;
    for (int c = 0; c < 5; ++c) {
      double u = 0, v = 0;
      // Draws again until the piece lies inside the bowl: a piece of 20 by 20 must be within 40 -
      // 10 = 30 of the centre. After 51 draws the last place is taken as it is, so the loop ends
      // even for a piece too large to fit.
      for (int draw = 0; draw < 51; ++draw) {
        u = double(random(1, (long long)r)) - r / 2;
        v = double(random(1, (long long)r)) - r / 2;
        if (std::hypot(u, v) < 40 - (w + h) / 4) break;
      }
      // The score is the distance to the nearest piece already laid. The first piece has none and
      // scores 100. If no candidate scores above 0, the piece goes to the centre.
      double score = 100;
      for (const auto& p : placed) score = std::min(score, std::hypot(u - p.first, v - p.second));
      if (score > best) {
        best = score;
        best_x = u;
        best_y = v;
      }
    }
    piece->x = best_x;
    piece->y = best_y;
    placed.emplace_back(best_x, best_y);
    // The shadow lies 2 units down and to the right on the screen, whatever the piece's turn.
    const double a = (45 - piece->rotation) * M_PI / 180;
    const Json& o = std::size_t(k - 1) < offsets.size() ? offsets[std::size_t(k - 1)] : Json::array({0, 0});
    const std::string base = shape.value("image", "");
    const std::string shadow_name = "cooking_shadow_" + kind + "_" + std::to_string(k) + ".png";
    add_row_image({{"image", "toppings/" + shadow_name}, {"width", w}, {"height", h},
                   {"x", 2 * std::cos(a) + o[0].get<double>()}, {"y", 2 * std::sin(a) + o[1].get<double>()},
                   {"rotation", -8}, {"blend", "multiply"}},
                  *piece, piece->name + "_shadow");
    add_row_image({{"image", "toppings/" + base + ".png"}, {"width", w}, {"height", h}}, *piece, piece->name + "_image");
    std::weak_ptr<Group> wp = piece;
    piece->props["listener"] = piece->add_touch_listener([ws, wp](const engine::TouchEvent& e) {
      auto s = ws.lock();
      auto p = wp.lock();
      return !s || s->destroyed() || !p || s->touch_topping_piece(p, e);
    });
  }
}

// Drags one loose piece. If the pancake takes it, the piece can no longer be touched; otherwise it
// glides back to its bowl.
bool PancakeScene::touch_topping_piece(const GroupPtr& piece, const engine::TouchEvent& e) {
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    // Loose pieces carry no topping id, so the id left by a spoon or the can is cleared.
    current_topping.reset();
    piece->set_focus(e.id);
    touches_[piece.get()] = e.id;
    tween_to(piece, {{"xScale", 1.05}, {"yScale", 1.05}}, {150});
    if (auto sh = piece->child(0)) tween(sh, {{"alpha", 0}}, {250, 0, "outSine"});
    // The name of the bowl is kept from the first touch only: a piece caught on its way home is
    // still in the front layer, and its parent would then be the wrong one.
    if (!piece->props.contains("group")) piece->props["group"] = piece->parent() ? piece->parent()->name : "";
    reparent(piece, layer("front"));
    if (!piece->props.contains("original_x")) {
      // Recorded after the reparent, so it is in the front layer's coordinates. The way home
      // therefore runs there, and the piece joins its bowl at the end.
      piece->props["original_x"] = piece->x;
      piece->props["original_y"] = piece->y;
    }
    offsets_[piece.get()] = {piece->x - e.x, piece->y - e.y};
    is_busy = true;
    layer("front")->to_front(piece.get());
    show_hint(std::string("topping"));
    std::weak_ptr<Group> wp = piece;
    // The same 35 unit lift as for the eggs. One name serves for all pieces, since is_busy allows
    // one drag at a time.
    start_timer("rise_piece", frame_time(), [this, wp](int) {
      auto p = wp.lock();
      if (!p) return;
      offsets_[p.get()].second -= 5;
      p->y -= 5;
    }, 7);
    return true;
  }
  if (touch_of_(piece) != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    const auto off = offsets_[piece.get()];
    double lx = 0, ly = 0;
    piece->parent()->content_to_local(e.x + off.first, e.y + off.second, lx, ly);
    piece->x = lx;
    piece->y = ly;
    return true;
  }
  piece->release_focus(e.id);
  touches_.erase(piece.get());
  cancel_timer(std::string("rise_piece"));
  if (auto sh = piece->child(0)) tween(sh, {{"alpha", 1}}, {150, 0, "inSine"});
  if (current_step == "topping" && pancake) {
    double px = 0, py = 0;
    content_position(*piece, px, py);
    // The pancake decides whether the piece landed on it. On true the piece is not sent home and
    // its listener goes; on false the code below takes it back.
    if (pancake->add_topping(px, py, nullptr, piece)) {
      piece->remove_touch_listener(piece->props.value("listener", std::uint64_t(0)));
      is_busy = false;
      return true;
    }
  }
  is_busy = false;
  std::weak_ptr<Group> wp = piece;
  tween_to(piece, {{"x", piece->props.value("original_x", piece->x)}, {"y", piece->props.value("original_y", piece->y)},
                   {"xScale", 1}, {"yScale", 1}},
           {250, 0, "outSine", 1, [this, wp] {
              auto p = wp.lock();
              if (!p) return;
              if (auto g = group(p->props.value("group", ""))) reparent(p, g);
            }});
  return true;
}

// Drags a spoon or the can. A spoon leaves a dab at moves, while the can also sprays on its own
// every 60 ms, so it works with the finger held still.
bool PancakeScene::touch_topping_tool(const GroupPtr& tool, const engine::TouchEvent& e) {
  const bool can = tool->props.value("can", false);
  if (e.phase == TouchPhase::began) {
    // is_busy is cleared while a tool still glides home, so the tool's own tween is checked too;
    // otherwise it could be caught halfway.
    if (is_busy || is_tweening(*tool) || touch_of_(tool) >= 0) return true;
    tool->set_focus(e.id);
    touches_[tool.get()] = e.id;
    if (!tool->props.contains("group")) tool->props["group"] = tool->parent() ? tool->parent()->name : "";
    if (!tool->props.contains("home_x")) {
      double hx = 0, hy = 0;
      content_position(*tool, hx, hy);
      tool->props["home_x"] = hx;
      tool->props["home_y"] = hy;
    }
    reparent(tool, layer("front"));
    offsets_[tool.get()] = {tool->x - e.x, tool->y - e.y};
    tween_to(tool, {{"xScale", 1.05}, {"yScale", 1.05}}, {150});
    if (auto sh = tool->child(0)) {
      if (can) sh->alpha = 0;
      else tween(sh, {{"alpha", 0}}, {150, 0, "outSine"});
    }
    if (can) {
      item("cream_off")->is_visible = false;
      auto on = item("cream_on");
      on->alpha = 1;
      on->is_visible = true;
      // The picture goes 50 to the right and the group 50 to the left, so the can seems to stay in
      // place. The group's origin, where tool_tick puts the cream, now lies 50 units left of it.
      // The offset changes as well, or the next move would undo the shift.
      on->x = 50;
      tool->x -= 50;
      offsets_[tool.get()].first -= 50;
    }
    is_busy = true;
    layer("front")->to_front(tool.get());
    show_hint(std::string("topping"));
    if (!tool->props.contains("count")) tool->props["count"] = 0;
    return true;
  }
  if (touch_of_(tool) != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    const auto off = offsets_[tool.get()];
    tool->x = e.x + off.first;
    tool->y = e.y + off.second;
    if (current_step != "topping" || !pancake) return true;
    current_topping = tool->props.value("id", 3);
    if (can) {
      std::weak_ptr<Group> wt = tool;
      auto tick = [this, wt](int) {
        if (auto t = wt.lock()) tool_tick(t);
      };
      // Each move sprays at once and starts the 60 ms wait anew. The old timer goes first, and
      // after 500 counts no new one is started.
      cancel_timer(std::string("can"));
      tick(0);
      if (tool->props.value("count", 0) < 500) start_timer("can", 60, tick, 0);
      return true;
    }
    tool_tick(tool);
    return true;
  }
  tool->release_focus(e.id);
  touches_.erase(tool.get());
  cancel_timer(std::string("can"));
  if (loop_channel) fade_loop_sound(500);
  is_busy = false;
  tool_home(tool);
  return true;
}

// One dab of a spoon at a move, or one blob of the can at its 60 ms tick.
void PancakeScene::tool_tick(const GroupPtr& tool) {
  if (!pancake || current_step != "topping") return;
  const bool can = tool->props.value("can", false);
  const int id = tool->props.value("id", 3);
  const Json& images = topping_table(id).value("images", Json::array());
  if (images.empty()) return;
  const Json& record = images[0];
  // The larger side of the topping sets both the margin at the pancake's edge and the distance
  // between dabs.
  const double s = std::max(num(record, "width"), num(record, "height"));
  const double W = pancake->pancake_width;
  double lx = 0, ly = 0;
  pancake->content_to_local(tool->x, tool->y, lx, ly);
  // The tool must be inside 0.72 of the pancake's width less the topping's size. With a width of
  // 200 and s = 24 the limit is 120 units from the pancake's centre, in the pancake's own
  // coordinates.
  const bool in_zone = std::hypot(lx, ly) < 0.72 * W - s;
  int count = tool->props.value("count", 0);
  if (can) {
    if (!in_zone) return;
    // The count goes up before the test, so the can gives 499 blobs; count 500 just stops the
    // timer. A spoon's 500th dab is still placed.
    tool->props["count"] = ++count;
    if (count < 500) {
      pancake->add_topping(tool->x, tool->y, &record, nullptr);
    } else {
      cancel_timer(std::string("can"));
    }
    return;
  }
  double dx = 0, dy = 0;
  pancake->local_to_content(0, 0, dx, dy);
  // Dabs need more than half a topping between them, so a slow finger does not pile them up: for s
  // = 24 the spoon must be more than 12 units from the last place.
  const bool spaced = std::hypot(tool->x - pancake->last_x, tool->y - pancake->last_y) > s / 2;
  if (!spaced || !in_zone || count >= 500) return;
  tool->props["count"] = ++count;
  auto contents = item(tool->props.value("contents", ""));
  // The contents shrink with use: to 0.75 after 250 dabs and to 0.5 after 500, where they fade out
  // together with the load on the spoon. The "fading" flag lets that happen once.
  if (contents) contents->x_scale = contents->y_scale = 1 - count / 1000.0;
  pancake->add_topping(tool->x, tool->y, &record, nullptr);
  if (count == 500 && contents && !contents->props.value("fading", false)) {
    contents->props["fading"] = true;
    tween(contents, {{"alpha", 0}}, {250, 0, "outSine"});
    tween(item(tool->name + "_load"), {{"alpha", 0}}, {250, 0, "outSine"});
  }
}

void PancakeScene::tool_home(const GroupPtr& tool) {
  const bool can = tool->props.value("can", false);
  const double hx = tool->props.value("home_x", tool->x), hy = tool->props.value("home_y", tool->y);
  // The time is 1 ms per unit of distance plus 50, so a tool 300 units away takes 350 ms. The 50
  // taken from hx matches the shift the can got when it was picked up.
  const double T = std::hypot(tool->x - (hx - 50), tool->y - hy) + 50;
  // The can's picture goes back to 0 in the same time and easing as the group goes to its home, so
  // the two shifts cancel out evenly on the way.
  if (can) tween(item("cream_on"), {{"x", 0}}, {T, 0, "outSine"});
  if (auto sh = tool->child(0)) tween(sh, {{"alpha", 1}}, {250, 0, "inSine"});
  std::weak_ptr<Group> wt = tool;
  tween_to(tool, {{"x", hx}, {"y", hy}, {"xScale", 1}, {"yScale", 1}}, {T, 0, "outSine", 1, [this, wt, can] {
             auto t = wt.lock();
             if (!t) return;
             if (can) {
               rooms::play("cook_on_table");
               item("cream_off")->is_visible = true;
               item("cream_on")->alpha = 0;
             } else {
               rooms::play("cook_spoon");
             }
             const std::string home = t->props.value("group", "");
             // A spoon's home is its bowl, a group, while the can came straight from a layer, so
             // both kinds of name are tried.
             if (auto g = group(home) ? group(home) : layer(home)) reparent(t, g);
           }});
}

// ---------------------------------------------------------------- making the object

CookingSceneObjectPtr new_cooking_scene_object() {
  auto s = std::make_shared<PancakeScene>();
  // Building is a step of its own after make_shared, because the builders call shared_from_this,
  // which works only once a shared pointer owns the scene.
  s->build();
  return s;
}

}  // namespace game::cooking::cooking_pancakes
