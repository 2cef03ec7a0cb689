/*
 * Shows the names of one list at a time as a grid of price buttons, with a bar of language and
 * list buttons below. create() builds the bar and an empty grid, then replays the saved choices
 * through press_language() and press_list(), the same calls a touch makes. A list press goes on to
 * fill_group() or fill_category(), which hide the old cells and fill them again through cell() and
 * show_entry(). Filling writes prices and locks into the game's shared catalogues, and a language
 * press replaces the global text table, so both outlast the scene.
 */
#include "game/devtools/language_test_scene.hpp"

#include "engine/scene/scene_manager.hpp"

#if TOLVY_DEVTOOLS
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "game/character/items_def_wardrobe.hpp"
#include "game/core/globals.hpp"
#include "game/devtools/side_panel.hpp"
#include "game/core/languages.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/state/home_lib_inventory.hpp"
#endif

namespace game::language_test {

#if !TOLVY_DEVTOOLS

// Without the developer tools this stays as an empty function, so callers can register the scene
// in either build.
void register_scene(engine::scene::SceneManager&) {}

#else

namespace {
using Json = nlohmann::json;
using engine::display::Color;

// The pitches are in a button's own units, before scaling: on the grid a cell takes 90 * 0.75 =
// 67.5 by 30 * 0.75 = 22.5.
constexpr double kPitchX = 90, kPitchY = 30, kScale = 0.75;
constexpr const char* kDataFile = "language_test_data";
const Color kNormal{54 / 255.f, 143 / 255.f, 153 / 255.f, 1};

void debug(const std::string& message) {
  if (utils::is_true(globals().zerilo_settings, "debug")) engine::log::always("LANGUAGE_TEST", message);
}

using side_panel::Visible;
using side_panel::visible;

std::string font() { return globals().curr_lang.value("font_name", "native.systemFont"); }

Color rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene("language_test", [] { return std::make_shared<LanguageTest>(); });
}

// A key here is also part of a button's name and the value saved as the last list. It must differ
// from every wardrobe category, because press_list() looks here first and both kinds share the
// "list_" prefix.
const std::vector<std::pair<std::string, std::vector<std::string>>>& furniture_groups() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> g = {
      {"bedroom",
       {"bedroom_floor", "bedroom_wall", "bedroom_wardrobe", "window", "curtain", "bedroom_shelf", "bedroom_bed",
        "bedroom_blanket", "bedroom_desk", "bedroom_toy", "bedroom_lamp", "bedroom_clock"}},
      {"bathroom",
       {"bathroom_floor", "bathroom_wall", "bathroom_toilet", "bathroom_sink", "bathroom_mirror", "bathroom_med_cabinet",
        "bathroom_bath", "doors"}},
      {"kitchen",
       {"kitchen_floor", "kitchen_wall", "kitchen_tiles", "kitchen_oven", "kitchen_sink", "kitchen_drawer",
        "kitchen_fridge", "kitchen_upper_drawer", "kitchen_clock", "kitchen_table"}},
      {"livingroom",
       {"livingroom_floor", "livingroom_wall", "carpet", "livingroom_fireplace", "livingroom_bookshelf",
        "livingroom_birdstand", "livingroom_rocking_chair", "livingroom_hifi", "livingroom_bird"}},
      {"tolvyland",
       {"ship_body_def", "ship_sails_def", "ship_cabins_def", "ship_flag_s_def", "ship_flag_t_def", "scooter_body_def"}},
      {"house",
       {"house_top_def", "house_colors_roof_def", "house_colors_porch_def", "house_colors_roof_border_def",
        "house_colors_fence_def", "house_entrances_def", "house_doors_def", "house_decor_def", "house_windows_left_def",
        "house_windows_right_def", "house_windows_round_def"}},
  };
  return g;
}

std::string header_text(const std::string& list_name) {
  const std::string text = list_name + ":";
  const double middle = double(text.size()) / 2;
  std::size_t best = std::string::npos;
  double best_d = 1e9;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') continue;
    // The break comes after the underscore; the first of two equally near wins.
    const double d = std::abs(double(i + 1) - middle);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  if (best == std::string::npos) return text;
  return text.substr(0, best + 1) + "\n" + text.substr(best + 1);
}

// The 40 is the height that create() leaves free under the grid, and 22.5 is the scaled row pitch.
// At height 480 that gives floor(440 / 22.5) = 19 rows, and 200 entries then need ceil(200 / 19) =
// 11 columns. At least one row keeps the division valid, and a short list still gets seven
// columns.
GridSize wardrobe_grid(int entries, double screen_height) {
  GridSize g;
  g.rows = std::max(1, int(std::floor((screen_height - 40) / 22.5)));
  g.columns = std::max(7, int(std::ceil(double(entries) / g.rows)));
  return g;
}

// Changes only the number shown; the id given to the price button stays the full index.
int entry_number(const std::string& category, int index) { return category == "hats" && index > 60 ? index - 60 : index; }

// The limits are tested from the lowest up and belong to the stronger colour: exactly 0.8 is
// orange, just above it light orange, and above 0.9 the normal colour.
std::array<float, 4> squeeze_colour(double s) {
  if (s <= 0.75) return {1, 0, 0, 1};
  if (s <= 0.8) return {1, 0.4f, 0, 1};
  if (s <= 0.9) return {1, 0.6f, 0.3f, 1};
  return {kNormal.r, kNormal.g, kNormal.b, 1};
}

void LanguageTest::create(const engine::scene::SceneEvent&) {
  // A repeated create() starts from nothing: the maps hold groups that belonged to the old
  // content, and cell() would return those instead of building new ones in the new grid.
  if (content_) content_->destroy();
  cells_.clear();
  headers_.clear();
  buttons_.clear();
  content_ = lib_object::new_object();
  content_->name = "language_test";
  view()->insert(content_);
  const Visible v = visible();

  auto bg = lib_object::add_image(Json{{"image", "images/shop/potions/shop_potion_bg.png"},
                                       {"width", v.width},
                                       {"height", v.height},
                                       {"x", v.left + v.width / 2},
                                       {"y", v.top + v.height / 2}},
                                  content_.get())
                .object;
  if (bg) bg->name = "background";

  build_buttons();

  engine::widgets::ScrollViewOptions o;
  o.id = "language_test_grid";
  o.width = v.width * 2;
  o.height = v.height - 40;
  o.vertical_scroll_disabled = true;
  o.is_bounce_enabled = false;
  o.hide_background = true;
  grid_ = engine::widgets::ScrollView::make(engine::widgets::Context(*globals().rt, lib_object::tweens()), o);
  grid_->name = "grid";
  grid_->x = v.left;
  grid_->y = v.top;
  content_->insert(grid_);
  // At another shape of the window the background covers the view again, the grid stands at its
  // top-left corner and the buttons flow again in rows up from its lower edge.
  window_edges::follow(content_, [this, bg = std::weak_ptr<engine::display::Node>(bg), grid = std::weak_ptr<engine::display::Node>(grid_)] {
    const Visible v = visible();
    flow_buttons();
    if (auto b = bg.lock()) {
      b->set_width(v.width), b->set_height(v.height);
      b->x = v.left + v.width / 2, b->y = v.top + v.height / 2;
    }
    if (auto g = grid.lock()) g->x = v.left, g->y = v.top;
  });

  const auto saved = utils::loadTable(kDataFile);
  Json data = saved && saved->is_object() ? *saved : Json::object();
  if (saved && !saved->is_object()) debug("language_test_data is not an object; starting empty");
  // The language goes first, so on a fresh scene no list is chosen yet and the cells are filled
  // just once, under the right table. That press saves without a last list, but data was read
  // before it and still has the key for the next line.
  if (data.contains("language") && data["language"].is_string()) press_language(data["language"].get<std::string>());
  if (data.contains("last_button") && data["last_button"].is_string()) press_list(data["last_button"].get<std::string>());
}

void LanguageTest::build_buttons() {
  const std::string f = font();
  auto add = [&](const std::string& name, const std::string& label, bool language, Color fill,
                 std::function<void()> press) {
    auto t = std::make_shared<engine::display::Text>(label, f, language ? 8 : 10);
    t->color = kNormal;
    // The label is measured before its frame is made, so the button fits its text in whatever font
    // the language uses. The frame goes into the group first and so lies behind the label.
    const double w = t->width() + (language ? 1 : 3), h = t->height();
    auto g = std::make_shared<engine::display::Group>();
    g->name = name;
    auto r = std::make_shared<engine::display::Rect>(w, h);
    r->fill = fill;
    r->stroke = {0.25f, 0.25f, 0.25f, 1};
    r->stroke_width = 1;
    g->insert(r);
    g->insert(t);
    // The advance runs from one button's left edge to the next one's. A list label 20 wide gives a
    // button 23 wide and an advance of 30, so 7 stay free between buttons; languages leave 2. A
    // change of kind asks for a new row 14 higher.
    flow_.push_back({g, w, t->width() + (language ? 3 : 10), flow_.empty() || language == flow_.back().language ? 0.0 : 14.0, 0.0,
                     language});
    r->add_touch_listener([press = std::move(press)](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::began) press();
      return true;
    });
    content_->insert(g);
    buttons_[name] = g;
  };
  // The buttons live in the scene's own content, which goes before the scene does.
  LanguageTest* self = this;
  for (const auto& entry : languages::list()) {
    const std::string file = entry.value("file", "");
    // The label is the last three letters of the file name. It is also the ending press_language()
    // adds to "language_" to load the table, so a file ending in "deu" gives the button lang_deu
    // and the table language_deu.
    const std::string label = file.size() >= 3 ? file.substr(file.size() - 3) : file;
    add("lang_" + label, label, true, rgb(252, 144, 133), [self, label] { self->press_language(label); });
  }
  for (const auto& c : items_def_wardrobe::categories()) {
    if (c == "eyelashes" || c == "special") continue;
    add("list_" + c, c, false, rgb(252, 244, 233), [self, c] { self->press_list(c); });
  }
  const std::size_t groups_from = flow_.size();
  for (const auto& [key, rows] : furniture_groups())
    add("list_" + key, key, false, rgb(152, 244, 133), [self, key = key] { self->press_list(key); });
  // The first furniture button stands 20 further off, which sets it apart from the wardrobe lists
  // on the same row. The test covers an empty set of groups.
  if (groups_from < flow_.size()) flow_[groups_from].gap = 20;
  flow_buttons();
}

// Starts from scratch at each call, so it can run again whenever the window changes. With a view
// from 0 to 480 the first row is at y 475, a wrapped one at 460, and the lists then begin at 446.
void LanguageTest::flow_buttons() {
  const Visible v = visible();
  const double right = v.left + v.width;
  double px = v.left + 2, py = v.top + v.height - 5;
  for (const auto& b : flow_) {
    auto g = b.button.lock();
    if (!g) continue;
    // The wardrobe's and the furniture's lists start a row of their own above the languages.
    if (b.new_row) px = v.left + 2, py -= b.new_row;
    px += b.gap;
    // Wrapping goes back to the left margin and so drops the gap just added: a button that opens a
    // row isn't indented.
    if (px + b.width > right) {
      px = v.left + 2;
      py -= 15;
    }
    g->x = px + b.width / 2;
    g->y = py;
    px += b.advance;
  }
}

// A choice not made yet is left out of the table, and create() then skips it.
void LanguageTest::save() {
  Json data = Json::object();
  if (!language_.empty()) data["language"] = language_;
  if (!last_button_.empty()) data["last_button"] = last_button_;
  utils::saveTable(data, kDataFile);
}

void LanguageTest::press_language(const std::string& label) {
  if (!buttons_.count("lang_" + label)) return;  // a saved label without a button
  language_ = label;
  save();
  // If the table can't be loaded, the game keeps its present one. The last list is then pressed
  // again, so the cells on screen are updated under the new table.
  if (auto table = languages::load_table("language_" + label)) globals().curr_lang = *table;
  if (!last_button_.empty()) press_list(last_button_);
}

void LanguageTest::press_list(const std::string& key) {
  // Also stops a saved key that no longer has a button, so fill_category() gets only categories
  // shown in the bar.
  if (!buttons_.count("list_" + key)) return;
  const auto& groups = furniture_groups();
  if (std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; })) fill_group(key);
  else fill_category(key);
}

// Builds a cell the first time its place is asked for and afterwards returns the same one, perhaps
// still hidden, for show_entry() to fill. The reference stays valid while other cells are added,
// since a std::map doesn't move its elements.
LanguageTest::Cell& LanguageTest::cell(int column, int row) {
  auto& c = cells_[{column, row}];
  if (c.group) return c;
  c.group = std::make_shared<engine::display::Group>();
  c.group->name = "cell_" + std::to_string(column) + "_" + std::to_string(row);
  c.group->x_scale = c.group->y_scale = kScale;
  auto b = home_lib_interface::new_price_button(nullptr, Json{{"width", kPitchX}});
  c.button = b;
  c.group->insert(b);
  c.index = std::make_shared<engine::display::Text>("", font(), 9);
  c.index->name = "index";
  c.index->color = {0, 0, 0, 1};
  c.index->anchor_x = 1;
  c.group->insert(c.index);
  // A touch that begins on the button drags the grid instead.
  auto cover = std::make_shared<engine::display::Rect>(kPitchX, kPitchY);
  cover->name = "cover";
  cover->anchor_x = 0;
  // Unseen but still touchable, and inserted after the button so that it lies over it and gets the
  // touch first.
  cover->is_visible = false;
  cover->is_hit_testable = true;
  std::weak_ptr<engine::widgets::ScrollView> grid = grid_;
  cover->add_touch_listener([grid](const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::began) return false;
    if (auto g = grid.lock()) g->take_focus(e);
    return true;
  });
  c.group->insert(cover);
  // Column 1 of row 2 lands at x 67.5 and y 11.25 + 45 = 56.25; the half pitch puts row 0 fully
  // below the grid's top edge.
  c.group->x = column * kPitchX * kScale;
  c.group->y = kPitchY * kScale / 2 + row * kPitchY * kScale;
  // The first column lies behind the others.
  if (column == 0) grid_->insert(0, c.group);
  else grid_->insert(c.group);
  return c;
}

// Cells are only hidden, because cell() uses them again for the next list. Headers are removed for
// good, since fill_group() makes new ones.
void LanguageTest::hide_cells() {
  for (auto& [at, c] : cells_) c.group->is_visible = false;
  for (auto& h : headers_) h->remove_self();
  headers_.clear();
}

void LanguageTest::show_entry(Cell& c, const Json& data, int number, const Json& params) {
  if (!data.is_object()) {
    c.group->is_visible = false;
    debug("Error no data");
    return;
  }
  c.group->is_visible = true;
  auto b = std::static_pointer_cast<home_lib_interface::PriceButton>(c.button);
  Json p = params;
  p["data"] = data;
  // Must come before the name's scale is read: the colour shows how far this update squeezed the
  // name.
  b->update(p);
  c.index->text = std::to_string(number);
  double name_left = 15;
  if (b->item_name) {
    name_left = b->item_name->x;
    const auto col = squeeze_colour(b->item_name->x_scale);
    b->item_name->color = {col[0], col[1], col[2], col[3]};
  }
  // The number is anchored at its right edge, so it ends 2 left of the name however many digits it
  // has, or at 13 when the button has no name.
  c.index->x = name_left - 2;
}

void LanguageTest::fill_group(const std::string& key) {
  last_button_ = key;
  save();
  hide_cells();
  const Visible v = visible();
  const auto& groups = furniture_groups();
  auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& x) { return x.first == key; });
  if (g == groups.end()) return;
  Json& catalogue = home_lib_inventory::mutable_inventory_items();
  std::size_t widest = 0;
  for (std::size_t r = 0; r < g->second.size(); ++r) {
    const std::string& list_name = g->second[r];
    auto header = std::make_shared<engine::display::Text>(header_text(list_name), font(), 9);
    header->name = "header_" + std::to_string(r);
    header->color = kNormal;
    header->anchor_x = 0;
    header->x = v.left;
    header->y = v.top + kPitchY * kScale / 2 + double(r) * kPitchY * kScale;
    content_->insert(header);
    headers_.push_back(header);
    auto it = catalogue.find(list_name);
    // A list missing from the catalogue keeps its header and leaves its row empty.
    if (it == catalogue.end() || !it->is_array()) continue;
    widest = std::max(widest, it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
      Json& entry = (*it)[i];
      if (entry.is_object()) {
        // Written into the shared catalogue itself, not a copy, so the price and lock remain after
        // the scene is left.
        entry["price"] = 1;
        entry["locked"] = 1;
      }
      // Variants start in column 1, which leaves the space of column 0 to the row header.
      show_entry(cell(int(i + 1), int(r)), entry, int(i + 1), Json{{"save_group", "furniture"}, {"save_name", list_name}, {"id", i + 1}});
    }
  }
  grid_->scroll_to_position(0, std::nullopt, 0);
  // Counts the unscaled pitch, so ten variants get 900 plus a view's width, although the last cell
  // starts at 675. The end of the longest row can thus be scrolled well into view.
  grid_->set_scroll_width(double(widest) * kPitchX + v.width);
  grid_->x = v.left + 50;
}

void LanguageTest::fill_category(const std::string& key) {
  last_button_ = key;
  save();
  hide_cells();
  const Visible v = visible();
  const int n = int(items_def_wardrobe::list(key).size());
  const GridSize size = wardrobe_grid(n, v.height);
  // Fills row by row: with seven columns, k = 8 goes to column 1 of row 1. Items count from 1,
  // hence k + 1, and a missing item leaves its place hidden.
  for (int k = 0; k < n; ++k) {
    auto* item = items_def_wardrobe::mutable_item(key, k + 1);
    if (!item) continue;
    item->price = 1;
    item->locked = 1;
    // The row is what show_entry() displays, so it gets the price and lock as well as the item's
    // own fields. These changes stay in the shared item too.
    item->row["name"] = "clothes";
    item->row["price"] = 1;
    item->row["locked"] = 1;
    show_entry(cell(k % size.columns, k / size.columns), item->row, entry_number(key, k + 1),
               Json{{"save_group", "wardrobe"}, {"save_name", key}, {"id", k + 1}});
  }
  grid_->scroll_to_position(0, std::nullopt, 0);
  grid_->set_scroll_width(double(size.columns - 1) * kPitchX + v.width);
  grid_->x = v.left;
}

void LanguageTest::show(const engine::scene::SceneEvent& e) {
  // Only the first phase counts, so the HUD is gone before the scene comes on; there may be no HUD
  // at all.
  if (e.phase != engine::scene::Phase::will) return;
  if (auto& hud = home_lib_interface::main_interface()) hud->is_visible = false;
}

void LanguageTest::hide(const engine::scene::SceneEvent& e) {
  // Leaving takes two steps. First the content goes, together with the cells, headers and grid
  // that point into it. Once the scene is off screen the HUD returns and the scene is removed, so
  // the next visit runs create() on a new object. The removal comes last, and nothing of this
  // scene is used after it.
  if (e.phase == engine::scene::Phase::will) {
    if (content_) content_->destroy();
    content_.reset();
    cells_.clear();
    headers_.clear();
    buttons_.clear();
    grid_.reset();
    return;
  }
  if (auto& hud = home_lib_interface::main_interface()) hud->is_visible = true;
  if (auto* m = manager()) m->remove_scene(name());
}

// Usually finds nothing left, since hide() has already dropped the content; it matters when the
// scene is destroyed without being hidden.
void LanguageTest::destroy(const engine::scene::SceneEvent&) {
  if (content_) content_->destroy();
  content_.reset();
}

#endif

}  // namespace game::language_test
