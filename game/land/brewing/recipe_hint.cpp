/*
 * Draws a small parchment by the cauldron that shows one picture at a time: candidate recipes,
 * firewood, a failed mix, a running clock or the finished potion. RecipeHint::update reads the
 * cauldron's state, picks a mode and hands it to set_mode, which fades the layers, clears old
 * recipe rows and starts or stops the clock. The clock is a tween on clock_progress that switches
 * the hint to "done" when it ends. These methods look up layers and items that build creates, so
 * build has to run first, as new_recipe_hint sees to. Fading the whole parchment in is left to
 * show, which set_mode calls only to hide it.
 */
#include "game/land/brewing/recipe_hint.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/state/items_def_food.hpp"

namespace game::land::brewing {

namespace {

using lib_object::LibObject;
using engine::tween::Params;

const char* const kTree = "images/outside/potion_tree/";
const char* const kClock = "images/minigames/ui_minigames/";
// Each name is at once a mode value, a layer name and the tail of a transition name, so a new mode
// also needs its layer in build.
const char* const kModes[] = {"potions", "fire", "boom", "wait", "done"};

NodePtr image(const Json& spec, engine::display::Group* parent, const std::string& name, double x = 0, double y = 0) {
  auto made = LibObject::add_image(spec, parent);
  if (!made.object) return nullptr;
  made.object->name = name;
  made.object->x = x;
  made.object->y = y;
  return made.object;
}

Json spec(const std::string& file, double w, double h) { return Json{{"image", file}, {"width", w}, {"height", h}}; }

// The mode pictures are drawn in half sepia, like an old drawing on the parchment.
NodePtr sepia(NodePtr n) {
  if (n) {
    n->set_effect("filter.sepia");
    n->effect.set("intensity", 0.5);
  }
  return n;
}

// The fleas' splat cut from its sheet, standing on its first frame.
NodePtr splat(engine::display::Group* parent) {
  const Json layout = sprite_sheets_def::getFleasSheetData().value("splat", Json::array());
  const Json seqs = sprite_sheets_def::getFleasSequencesData().value("splat", Json::array());
  // The fourth layout is the one used, so a shorter array gives null and the caller leaves the
  // splat out. Missing sequences do not stop the sprite from being made.
  if (!layout.is_array() || layout.size() < 4) return nullptr;
  auto sheet = engine::display::ImageSheet::make("images/hospital/hospital_fleas/f4_splat_f4.png", layout[3]);
  auto sp = std::make_shared<engine::display::Sprite>(sheet, seqs.is_array() && seqs.size() >= 4 ? seqs[3] : Json());
  sp->set_frame(1);
  parent->insert(sp);
  return sp;
}

// A food's picture: its definition as an image spec.
Json potion_spec(int food_id) {
  const auto* def = items_def_food::get(food_id);
  if (!def) return Json();
  // This is a copy, so the fallback size of 30 by 40 is not written back to the food's definition.
  Json s = def->raw;
  if (!s.contains("width")) s["width"] = 30;
  if (!s.contains("height")) s["height"] = 40;
  return s;
}

// Sets the error description for the length of a scope. The destructor clears the text and does
// not bring back an earlier one, so a nested Context would also wipe the outer description.
struct Context {
  explicit Context(const std::string& text) { globals().utils.error_description = text; }
  ~Context() { globals().utils.error_description.clear(); }
};

}  // namespace

// potion_id holds a recipe index here, as new_recipe stores it. An ingredient counts as held if it
// lies in the pot at all; the number of pieces is not compared. A held one gets icon alpha 1 and
// glow 0.5, another 0.5 and 0. Nothing happens if the cauldron is gone or the index is unknown.
void RecipeRow::update(bool instant) {
  auto c = cauldron.lock();
  const Recipe* r = recipe(potion_id);
  if (!c || !r) return;
  for (std::size_t i = 0; i < r->ingredients.size(); ++i) {
    const bool held = std::count(c->whats_cooking.begin(), c->whats_cooking.end(), r->ingredients[i]) > 0;
    const std::string n = std::to_string(i + 1);
    auto icon = items.count("ingredient_" + n) ? items["ingredient_" + n] : nullptr;
    auto glow = items.count("glow_" + n) ? items["glow_" + n] : nullptr;
    if (!icon || !glow) continue;
    const double icon_a = held ? 1 : 0.5, glow_a = held ? 0.5 : 0;
    if (instant) {
      icon->alpha = icon_a;
      glow->alpha = glow_a;
      continue;
    }
    transitions.set("icon_" + n, lib_object::tweens().to(icon, {{"alpha", icon_a}}, Params(150)));
    transitions.set("glow_" + n, lib_object::tweens().to(glow, {{"alpha", glow_a}}, Params(150)));
  }
}

// The row keeps the recipe index, while r->potion_id names the food whose picture is drawn. An
// unknown index gives an empty row, which RecipeRow::update then ignores.
std::shared_ptr<RecipeRow> RecipeHint::new_recipe(int index) {
  auto row = std::make_shared<RecipeRow>();
  row->potion_id = index;
  row->cauldron = cauldron;
  const Recipe* r = recipe(index);
  if (!r) return row;
  if (auto p = image(potion_spec(r->potion_id), row.get(), "potion", 0, 0)) {
    p->x_scale = p->y_scale = 0.7;
    row->items["potion"] = p;
  }
  row->items["equal"] = image(spec(std::string(kTree) + "potion_equal.png", 12, 10), row.get(), "equal", 22, 0);
  for (std::size_t i = 0; i < r->ingredients.size(); ++i) {
    const Ingredient* ing = ingredient(r->ingredients[i]);
    const std::string n = std::to_string(i + 1);
    // Slots stand at 44, 83 and 122 for three ingredients; the plus signs sit 19.5 further on,
    // halfway to the next slot.
    const double x = 44 + 39.0 * double(i);
    // The glow is inserted before the icon so that it lies behind it, and it stays invisible until
    // the row's update finds the ingredient in the pot.
    auto glow = image(spec(std::string(kTree) + "potion_glow.png", 40, 40), row.get(), "glow_" + n, x, 0);
    if (glow) {
      glow->alpha = 0;
      glow->blend = engine::display::BlendMode::add;
      row->items["glow_" + n] = glow;
    }
    if (ing) {
      Json s = ing->image;
      s.erase("shadow");
      if (auto icon = image(s, row.get(), "ingredient_" + n, x + ing->r_offset_x, ing->r_offset_y)) {
        icon->alpha = 0.5;
        row->items["ingredient_" + n] = icon;
      }
    }
    if (i + 1 < r->ingredients.size())
      row->items["plus_" + n] = image(spec(std::string(kTree) + "potion_plus.png", 10, 10), row.get(), "plus_" + n, x + 19.5, 0);
  }
  return row;
}

std::shared_ptr<RecipeRow> RecipeHint::row(int n) const {
  auto it = items.find("recipe_" + std::to_string(n));
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<RecipeRow>(it->second);
}

// Leaves the hint in the hidden state that show(false) also produces, alpha 0 and scale 0.9, so
// the first opening has something to animate from. The "back" layer is added first to keep the
// parchment beneath the mode layers.
void RecipeHint::build() {
  name = "recipe_hint";
  for (const char* l : {"back", "potions", "fire", "boom", "wait", "done"}) add_layer(l)->name = l;
  items["parchment"] = image(spec(std::string(kTree) + "parchment_small.png", 137, 73.1), layers["back"].get(), "parchment");
  for (const char* l : kModes) layers[l]->alpha = 0;
  // The firewood, alone or with the warning over it.
  items["firewood"] = sepia(image(spec(std::string(kTree) + "firewood.png", 60, 40), layers["fire"].get(), "firewood", 0, 5));
  sepia(image(spec(std::string(kTree) + "firewood.png", 60, 40), layers["boom"].get(), "boom_wood", 0, 12));
  if (auto sp = sepia(splat(layers["boom"].get()))) {
    sp->name = "boom_splat";
    sp->y = -8;
    sp->x_scale = sp->y_scale = 50.0 / 64;
    items["boom_splat"] = sp;
  }
  for (int i = 0; i < 3; ++i) {
    auto puff = image(spec(std::string(kTree) + "smoke_puff.png", 18, 14), layers["boom"].get(), "puff_" + std::to_string(i + 1),
                      -22.0 + 22 * i, -24.0 + (i == 1 ? -6 : 0));
    if (puff) sepia(puff)->alpha = 0.6;
  }
  // The clock: a face, two halves of fill under masks, and the pointer.
  auto& w = layers["wait"];
  items["clock_back"] = sepia(image(spec(std::string(kClock) + "ui_mg_clock_back.png", 59, 59), w.get(), "clock_back"));
  const bool hd = globals().suffix == "-hd";
  const std::string mask = std::string(kClock) + "ui_mg_clock_mask" + (hd ? "-hd.png" : ".png");
  // One picture serves both halves, flipped for the left. It is 17.5 wide, so a centre at 8.75
  // from the middle puts its inner edge on the clock's centre line. The -hd mask is scaled by 0.5
  // where the plain one is used at full size.
  auto half = [&](double hx, double mask_x, const std::string& key) {
    auto img = sepia(image(spec(std::string(kClock) + "ui_mg_clock_fill.png", 17.5, 35), w.get(), key, hx, 0));
    if (!img) return;
    if (hx < 0) img->x_scale = -1;
    img->set_mask(mask);
    if (img->mask) {
      img->mask->x = mask_x;
      img->mask->x_scale = img->mask->y_scale = hd ? 0.5 : 1;
    }
    items[key] = img;
  };
  half(-8.75, 9.25, "clock_left");
  half(8.75, -9.25, "clock_right");
  if (auto p = sepia(image(spec(std::string(kClock) + "ui_mg_clock_pointer.png", 5, 18), w.get(), "clock_pointer"))) {
    p->anchor_y = 1;
    items["clock_pointer"] = p;
  }
  // The kettle: its back, the potion, its front.
  auto& d = layers["done"];
  items["kettle_back"] = sepia(image(spec(std::string(kTree) + "hint_kettle_back.png", 90, 70), d.get(), "kettle_back"));
  // Added between the kettle's back and front, so a potion put here looks as if it stood inside.
  add_group("potion_place", "done")->name = "potion_place";
  items["kettle_front"] = sepia(image(spec(std::string(kTree) + "hint_kettle_front.png", 90, 70), d.get(), "kettle_front"));
  // The halves and the pointer must be in items by now, or this would leave them unturned.
  set_clock_progress(0, true);
  alpha = 0;
  x_scale = y_scale = 0.9;
}

// If the hint is already in the wanted state, the callback runs at once, even while an earlier
// fade to that state is still under way. Otherwise it runs after the 100 ms fade, or directly when
// instant.
void RecipeHint::show(bool on, bool instant, std::function<void()> callback) {
  if (on == is_shown) {
    if (callback) callback();
    return;
  }
  is_shown = on;
  cancel_transition("show");
  const double s = on ? 1 : 0.9, a = on ? 1 : 0;
  if (instant) {
    x_scale = y_scale = s;
    alpha = a;
    if (callback) callback();
    return;
  }
  Params p(100);
  p.on_complete = guard([callback] {
    if (callback) callback();
  });
  std::shared_ptr<Node> me = shared_from_this();
  transitions.set("show", lib_object::tweens().to(me, {{"xScale", s}, {"yScale", s}, {"alpha", a}}, p));
}

void RecipeHint::set_clock_progress(double p, bool set_pointer) {
  clock_progress = std::clamp(p, 0.0, 1.0);
  auto r = items.count("clock_right") ? items["clock_right"] : nullptr;
  auto l = items.count("clock_left") ? items["clock_left"] : nullptr;
  if (r && r->mask) r->mask->rotation = -180 + 360 * std::min(clock_progress, 0.5);
  if (l && l->mask) l->mask->rotation = 360 * std::max(clock_progress - 0.5, 0.0);
  if (set_pointer && items.count("clock_pointer")) items["clock_pointer"]->rotation = 360 * clock_progress;
}

// The cauldron's cook_time is what remains and the recipe's is the whole. With 15 left of 60, the
// first run sets the clock to 0.75 and moves it to 1 in 15000 ms. A run that finds clock_inited
// set goes on from the clock_progress already held. A total of 0 or less becomes 1, which avoids
// dividing by zero.
void RecipeHint::play_continue_clock(bool on) {
  cancel_transition("clock");
  if (!on) return;
  auto c = cauldron.lock();
  const Recipe* r = c && c->recipe_id ? recipe(*c->recipe_id) : nullptr;
  if (!r) return;
  const double total = r->cook_time > 0 ? r->cook_time : 1, left = std::clamp(c->cook_time, 0.0, total);
  if (!clock_inited) {
    clock_inited = true;
    set_clock_progress(1 - left / total, true);
  }
  Params p(std::max(left, 0.0) * 1000);
  p.on_complete = guard([this] {
    set_clock_progress(1, true);
    set_mode("done");
  });
  std::weak_ptr<Node> wme = weak_from_this();
  // The tween drives clock_progress through a getter and a setter that capture a bare this, so the
  // target also carries a weak owner tied to the hint's lifetime.
  engine::tween::FieldTarget t;
  t.key = this;
  t.owner = std::weak_ptr<const void>(std::static_pointer_cast<const void>(shared_from_this()));
  t.fields.push_back(engine::tween::Field{[this] { return clock_progress; },
                                          [this](double v) { set_clock_progress(v, true); }, 1});
  transitions.set("clock", lib_object::tweens().to(t, p));
}

// Asking for the current mode does nothing, so repeated updates neither restart the clock nor
// repeat the fades. The new mode is stored before the tweens start because the potions fade
// compares against it when it finishes.
void RecipeHint::set_mode(const std::optional<std::string>& m, bool instant) {
  if (m == mode) return;
  Context ctx(instant ? "set mode no trans" : "set mode trans");
  mode = m;
  for (const char* l : kModes) {
    auto layer = layers[l];
    const double a = m && *m == l ? 1 : 0;
    cancel_transition(std::string("mode_") + l);
    if (instant) {
      layer->alpha = a;
      continue;
    }
    Params p(150);
    if (std::string(l) == "potions" && a == 0)
      p.on_complete = guard([this] {
        // The mode may have gone back to "potions" during the fade, and then the rows are still
        // wanted. Otherwise they go only now, so that they stay visible while fading, and clearing
        // potions_cnt makes the next update build new ones.
        if (mode && *mode == "potions") return;
        for (int n = 1; n <= 2; ++n) destroy_item("recipe_" + std::to_string(n));
        destroy_item("wrong");
        potions_cnt.reset();
      });
    transitions.set(std::string("mode_") + l, lib_object::tweens().to(layer, {{"alpha", a}}, p));
  }
  // Without a fade there is no completion callback to clear the rows, so it is done here.
  if (instant && !(m && *m == "potions")) {
    for (int n = 1; n <= 2; ++n) destroy_item("recipe_" + std::to_string(n));
    destroy_item("wrong");
    potions_cnt.reset();
  }
  if (!m) show(false);
  // Runs on each change of mode, so leaving "wait" also cancels the running clock.
  play_continue_clock(m && *m == "wait");
  if (m && *m == "done") {
    // Each step names the recipe and what it found, so a crash report tells where it stopped.
    auto c = cauldron.lock();
    const int index = c && c->recipe_id ? *c->recipe_id : 0;
    auto& context = globals().utils.error_description;
    context = "set mode done 1 " + std::to_string(index);
    const Recipe* r = recipe(index);
    context = "set mode done 2 " + std::to_string(index) + " " + (r ? std::to_string(r->potion_id) : std::string("none"));
    const Json look = r ? potion_spec(r->potion_id) : Json();
    const std::string file = look.is_object() ? utils::text_field(look, "image") : std::string();
    context = "set mode done 3 " + std::to_string(index) + " " + (file.empty() ? std::string("none") : file);
    if (auto place = groups["potion_place"]) {
      // Empties the place first, so the potion of an earlier brew does not stay beside the new
      // one.
      place->remove_all();
      if (auto p = look.is_object() ? sepia(image(look, place.get(), "done_potion", 0, -16)) : nullptr) {
        p->x_scale = p->y_scale = 0.6;
        p->rotation = -20;
      }
    }
  }
}

void RecipeHint::update(const std::string& result, const std::vector<int>& candidates) {
  auto c = cauldron.lock();
  if (!c) return;
  std::optional<std::string> m;
  // The order of the tests decides: cooking comes before a failed mix, that before candidates, and
  // those before a cooked potion. Candidates count only from 1 to 14. With 15 of them and an idle,
  // uncooked pot that has not failed, no mode is chosen and set_mode hides the hint.
  if (c->is_cooking)
    m = c->is_burning ? "wait" : "fire";
  else if (result == "fail" && !c->is_burning)
    m = "boom";
  else if (!candidates.empty() && candidates.size() < 15)
    m = "potions";
  else if (c->is_cooked)
    m = "done";
  if (m && *m == "potions") {
    // An unset potions_cnt means there are no rows yet. At most two are made, for the first two
    // candidates: one alone sits at y 0, a pair at -15 and 15.
    const bool first = !potions_cnt;
    if (first) {
      const int n = int(std::min<std::size_t>(candidates.size(), 2));
      for (int i = 0; i < n; ++i) {
        auto r = new_recipe(candidates[std::size_t(i)]);
        r->name = "recipe_" + std::to_string(i + 1);
        r->x = -47;
        r->y = n == 1 ? 0 : (i == 0 ? -15 : 15);
        r->x_scale = r->y_scale = 0.8;
        layers["potions"]->insert(r);
        items[r->name] = r;
      }
      potions_cnt = n;
      set_mode(m, mode != "potions");
    } else if (int(candidates.size()) < *potions_cnt) {
      // The row of the first candidate stays and moves to the middle; the other fades out.
      auto keep = row(1) && row(1)->potion_id == candidates[0] ? row(1) : row(2);
      auto drop = keep == row(1) ? row(2) : row(1);
      if (keep) {
        // Suppose the rows show recipes 4 and 9 and only 9 remains. Row 2 is kept, loses its old
        // entry, becomes recipe_1 and slides from 15 to 0. The entry must go before the name
        // changes, or the old key would no longer be known.
        items.erase(keep->name);
        keep->name = "recipe_1";
        items["recipe_1"] = keep;
        transitions.set("row_move", lib_object::tweens().to(keep, {{"y", 0}}, Params(150)));
      }
      items.erase("recipe_2");
      if (drop) {
        // A row from an earlier fade may still hold the name "wrong", so it is destroyed before
        // the name is reused.
        destroy_item("wrong");
        drop->name = "wrong";
        items["wrong"] = drop;
        Params p(150);
        p.on_complete = guard([this] { destroy_item("wrong"); });
        transitions.set("row_fade", lib_object::tweens().to(drop, {{"alpha", 0}}, p));
      }
      potions_cnt = 1;
      set_mode(m);
    } else {
      set_mode(m);
    }
    // Freshly built rows take their look at once, while rows already on view fade to it.
    for (int n = 1; n <= 2; ++n)
      if (auto r = row(n)) r->update(first);
    return;
  }
  set_mode(m);
}

std::shared_ptr<RecipeHint> new_recipe_hint(const std::shared_ptr<Cauldron>& cauldron) {
  auto h = std::make_shared<RecipeHint>();
  h->cauldron = cauldron;
  h->build();
  h->x = -4;
  h->y = -190;
  // The hint goes into the object's "front" layer if there is one, else straight into the object.
  // With no cauldron or object it is returned built but without a parent.
  if (auto o = cauldron ? cauldron->object() : nullptr) {
    auto front = o->layers.count("front") ? o->layers["front"] : nullptr;
    (front ? front.get() : static_cast<engine::display::Group*>(o.get()))->insert(h);
    o->items["recipe_hint"] = h;
  }
  return h;
}

}  // namespace game::land::brewing
