/*
 * Builds the book as a map object and dims each recipe's pictures by what the stock and the
 * cauldron can supply. new_recipe_book makes a hidden shell with a backdrop, a parchment and the
 * hooks that show or enable it. The scrolling list exists only between show(true) and show(false):
 * opening makes it, fills it through load_recipes and then runs refresh_ingredients. That last
 * step finds the pictures in items by names made of the recipe index and a slot number counted
 * from 1, so the two functions must keep to the same naming.
 */
#include "game/land/brewing/recipe_book.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/brewing/brewing_data.hpp"
#include "game/land/brewing/cauldron.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land::brewing {

namespace {

const std::string kDir = "images/outside/potion_tree/";

NodePtr put(const Json& spec, engine::display::Group* into, const std::string& name, double x, double y, double scale = 1) {
  auto made = lib_object::LibObject::add_image(spec, into);
  if (!made.object) return nullptr;
  made.object->name = name;
  made.object->x = x;
  made.object->y = y;
  made.object->x_scale = made.object->y_scale = scale;
  return made.object;
}

Json art(const std::string& file, double w, double h) { return Json{{"image", kDir + file}, {"width", w}, {"height", h}}; }

// A quantity may be stored as a number or as text. std::stod reads the leading number, so "2"
// gives 2; text without one throws and counts as 0, as do a missing qty and other types. A
// negative number is passed on, and the caller's test for more than 0 treats it as none.
double qty_of(const Json& record) {
  if (!record.is_object() || !record.contains("qty")) return 0;
  const Json& q = record["qty"];
  if (q.is_number()) return q.get<double>();
  if (q.is_string()) {
    try {
      return std::stod(q.get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

// The closures kept by the book and its backdrop hold a weak pointer, because a shared one would
// make the book keep itself alive.
std::shared_ptr<RecipeBook> new_recipe_book(RecipeBookParams params) {
  auto book = std::make_shared<RecipeBook>();
  book->params = params;
  book->name = "potions_recipe";
  book->x = params.x;
  book->y = params.y;
  // The origin is subtracted twice, once for each side: content 570 wide with an origin of -40
  // gives a backdrop 650 wide.
  const auto& sc = rt().screen();
  // The whole visible screen, and never less than the design area, whatever the window's shape.
  auto bg = std::make_shared<engine::display::Rect>(std::max(570.0, sc.content_width() - 2 * sc.screen_origin_x()),
                                                    std::max(360.0, sc.content_height() - 2 * sc.screen_origin_y()));
  bg->name = "bg";
  bg->fill = {0, 0, 0, 0.25};
  book->insert(bg);
  book->items["bg"] = bg;
  std::weak_ptr<engine::display::Node> wb = book;
  bg->add_touch_listener([wb](const engine::TouchEvent& e) {
    auto b = std::static_pointer_cast<RecipeBook>(wb.lock());
    return b && b->backdrop_touch(e);
  });
  auto parchment = book->add_layer("parchment");
  parchment->y = params.offset_y;
  put(art("parchment.png", 208, 225), parchment.get(), "parchment", 0, 0);
  put(art("parchment_shade.png", 208, 225), parchment.get(), "parchment_shade", 0, 0);
  book->enabled = true;
  book->enable = [wb](bool on) {
    if (auto b = std::static_pointer_cast<RecipeBook>(wb.lock())) b->enabled = on;
  };
  book->is_visible = false;
  book->calls["show"] = [wb](const Json& a, const auto&) {
    if (auto b = std::static_pointer_cast<RecipeBook>(wb.lock())) b->show(a.value("show", true));
    return Json();
  };
  if (params.group) params.group->insert(book);
  return book;
}

// Call only while list is null, since the pointer is overwritten without removing an old view. The
// view's offsets are half its size, -105 for 210 and -112.5 for 225, which centres it on the
// parchment's origin.
void RecipeBook::make_list() {
  auto parchment = layers["parchment"];
  engine::widgets::ScrollViewOptions so;
  so.id = "recipes_list";
  so.width = 210;
  so.height = 225;
  so.hide_background = true;
  so.horizontal_scroll_disabled = true;
  so.top_padding = 40;
  so.bottom_padding = 20;
  so.mask_to_bounds = true;
  list = engine::widgets::ScrollView::make(engine::widgets::Context(rt(), lib_object::tweens()), so);
  list->name = "recipes_list";
  list->x = -105;
  list->y = -112.5;
  // Under the parchment's shade, its last picture.
  parchment->insert(parchment->num_children() - 1, list);
  groups["recipes_list"] = list;
  // A finger on the list during the opening move takes hold of the list at once.
  std::weak_ptr<engine::display::Node> wb = weak_from_this();
  list->add_touch_listener([wb](const engine::TouchEvent& e) {
    auto b = std::static_pointer_cast<RecipeBook>(wb.lock());
    if (b && b->list && e.phase == engine::TouchPhase::began && b->transitions.get("scroll_view")) {
      b->cancel_transition("scroll_view");
      b->list->set_is_locked(false, engine::widgets::Axis::vertical);
    }
    // The touch is not consumed, so the finger that stopped the opening move can go on to scroll
    // the list.
    return false;
  });
  load_recipes();
}

// Entries in items outlive the list they belonged to, so those of the last opening are dropped
// before new ones take the same names; "bg" matches no pattern and stays. The cursor runs down the
// list: the first chapter's head lies at 10, its first row at 35 and the next row at 80. Later
// chapters leave 20 before their head instead of 10.
void RecipeBook::load_recipes() {
  auto content = list->content();
  for (auto it = items.begin(); it != items.end();) {
    if (it->first.rfind("row_", 0) == 0 || it->first.rfind("chapter_", 0) == 0 || it->first.find("_bg_") != std::string::npos ||
        it->first.rfind("potion_", 0) == 0 || it->first.rfind("ingredient_", 0) == 0) {
      it->second->remove_self();
      it = items.erase(it);
    } else {
      ++it;
    }
  }
  double cursor = 0;
  bool first_chapter = true;
  for (const auto& r : potion_recipes()) {
    const std::string n = std::to_string(r.index);
    if (!r.separator.empty()) {
      cursor += first_chapter ? 10 : 20;
      first_chapter = false;
      if (auto h = put(art("potion_chapter_" + r.separator + ".png", 167, 41), content.get(), "chapter_" + r.separator, 105, cursor))
        items["chapter_" + r.separator] = h;
      cursor += 25;
    }
    auto row = std::make_shared<engine::display::Group>();
    row->name = "row_" + n;
    row->x = 45;
    row->y = cursor;
    content->insert(row);
    items["row_" + n] = row;
    items["potion_bg_" + n] = put(art("recipe_bg.png", 34, 34), row.get(), "potion_bg_" + n, 0, 17);
    if (const auto* def = items_def_food::get(r.potion_id)) {
      Json s = def->raw;
      if (auto p = put(s, row.get(), "potion_" + n, 0, 14, 0.75)) items["potion_" + n] = p;
    }
    put(art("potion_equal.png", 8, 8), row.get(), "equal", 25, 17);
    for (std::size_t k = 0; k < r.ingredients.size(); ++k) {
      // Slots stand 40 apart, at 44, 84 and 124 for three ingredients, with a plus sign halfway
      // between neighbours and none after the last.
      const double x = 44 + 40 * double(k);
      const std::string slot = n + "_" + std::to_string(k + 1);
      items["ingredient_bg_" + slot] = put(art("recipe_bg.png", 23, 23), row.get(), "ingredient_bg_" + slot, x, 17);
      if (const auto* ing = ingredient(r.ingredients[k]))
        if (auto icon = put(ing->image, row.get(), "ingredient_" + slot, x + ing->r_offset_x, 17 + ing->r_offset_y))
          items["ingredient_" + slot] = icon;
      if (k + 1 < r.ingredients.size()) put(art("potion_plus.png", 8, 8), row.get(), "plus", x + 20, 17);
    }
    cursor += 45;
  }
}

// Each recipe is judged alone, on a fresh copy of the pot and the stock counts, so one owned
// ingredient can light several recipes. Within a recipe a slot uses up one piece, from the pot
// first, then from the stock. For 11, 15 and 14, with only 15 in the pot and one 11 owned, the
// first two slots get alpha 1, the third 0.25 and the potion 0.5.
void RecipeBook::refresh_ingredients() {
  std::vector<int> in_pot;
  bool pot_busy = false;
  if (auto w = params.world.lock())
    if (auto c = cauldron_of(w->object("cauldron").get())) {
      in_pot = c->whats_cooking;
      pot_busy = c->is_cooking || c->is_cooked;
    }
  const Json& owned = lib_stats::state().owned_items;
  const Json stock = owned.is_object() && owned.contains("ingredients") && owned["ingredients"].is_object() ? owned["ingredients"] : Json::object();
  // Checks before indexing, as items[key] on an absent name would insert an empty pointer.
  auto find = [this](const std::string& key) { return items.count(key) ? items[key] : nullptr; };
  for (const auto& r : potion_recipes()) {
    const std::string n = std::to_string(r.index);
    std::vector<int> pot = in_pot;
    std::map<int, double> have;
    for (int id : r.ingredients) have[id] = stock.contains(std::to_string(id)) ? qty_of(stock[std::to_string(id)]) : 0;
    bool complete = true;
    for (std::size_t k = 0; k < r.ingredients.size(); ++k) {
      const int id = r.ingredients[k];
      const std::string slot = n + "_" + std::to_string(k + 1);
      auto it = std::find(pot.rbegin(), pot.rend(), id);
      const bool in_cauldron = it != pot.rend();
      // A reverse iterator's base() lies one element past its own, so stepping on first gives the
      // match itself. Only that piece goes; a second slot with the same id needs another.
      if (in_cauldron) pot.erase(std::next(it).base());
      auto bg = find("ingredient_bg_" + slot);
      if (bg) bg->tint = in_cauldron && !pot_busy ? engine::display::Color{0, 1, 0, 1} : engine::display::Color{1, 1, 1, 1};
      bool at_hand = in_cauldron;
      if (!at_hand && have[id] > 0) {
        at_hand = true;
        have[id] = std::max(0.0, have[id] - 1);
      }
      const double a = at_hand ? 1 : 0.25;
      if (bg) bg->alpha = a;
      if (auto icon = find("ingredient_" + slot)) icon->alpha = a;
      complete = complete && at_hand;
    }
    // Pieces left over fit no slot of this recipe, so it cannot come out of this pot even if its
    // ingredients are all owned.
    if (!pot.empty()) complete = false;
    if (auto p = find("potion_" + n)) p->alpha = complete ? 1 : 0.5;
    if (auto bg = find("potion_bg_" + n)) bg->alpha = complete ? 1 : 0.25;
  }
}

void RecipeBook::stop_opening_move() { cancel_transition("scroll_view"); }

void RecipeBook::show(bool on) {
  is_visible = on;
  // The list runs on the runtime's frames, so it lives only while the book is open; it comes
  // back where the player left it.
  if (!on && list) {
    list_y_ = list->content_y();
    // The opening move must be cancelled before list is let go, because its completion callback
    // uses list without testing it.
    cancel_transition("scroll_view");
    list->remove_self();
    groups.erase("recipes_list");
    list.reset();
  }
  if (on && !list) {
    make_list();
    if (list_y_) list->scroll_to_position(std::nullopt, *list_y_, 0);
  }
  if (on) {
    refresh_ingredients();
    if (!shown_before) {
      shown_before = true;
      sounds::play_sound("potion_recipe_load");
      // On the first opening the list is locked at 200 and glides to 40 in two seconds. The end of
      // the move unlocks it, or a finger on the list does so earlier.
      list->set_is_locked(true);
      list->scroll_to_position(std::nullopt, 200, 0);
      stop_opening_move();
      list->scroll_to_position(std::nullopt, 200, 0);
      std::weak_ptr<engine::display::Node> wb = weak_from_this();
      engine::tween::Params p(2000, "outElastic");
      p.on_complete = [wb] {
        if (auto b = std::static_pointer_cast<RecipeBook>(wb.lock())) b->list->set_is_locked(false, engine::widgets::Axis::vertical);
      };
      transitions.set("scroll_view", lib_object::tweens().to(list->content(), {{"y", 40}}, p));
    } else {
      sounds::play_sound("potion_recipe_show");
    }
  }
  shown = on;
  props["shown"] = on;
}

// The touch that took the focus on the backdrop must be the one that ends or is cancelled, so a
// finger that went down elsewhere and lifts here closes nothing. While enabled, the backdrop
// consumes every touch it gets, even one that closes nothing.
bool RecipeBook::backdrop_touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) {
    if (items["bg"]->set_focus(e.id)) focus_ = e.id;
  } else if ((e.phase == engine::TouchPhase::ended || e.phase == engine::TouchPhase::cancelled) && focus_ && *focus_ == e.id) {
    items["bg"]->release_focus(e.id);
    focus_.reset();
    show(false);
  }
  return true;
}

}  // namespace game::land::brewing
