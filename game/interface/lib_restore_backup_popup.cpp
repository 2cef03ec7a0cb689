// The restore popup: the question, the new game and the restored one side by side with their
// level, coins and diamonds and the pet in its fur colour, and a button under each.
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/interface/lib_restore_backup.hpp"

namespace game::lib_restore_backup {
namespace {

using Json = nlohmann::json;
using engine::display::NodePtr;
namespace display = engine::display;

// Panel centres stand at -95 and 95 and each panel is 170 wide, so they span 10 to 180 on either
// side: 20 units between them and 25 to the frame's edge at 205. A wider panel needs a new
// kPanelApart too.
constexpr double kFrameWidth = 410, kFrameHeight = 265;
constexpr double kPanelApart = 190, kPanelWidth = 170, kPanelHeight = 190;

// With a null parent the image stays unattached; panel() makes its icons this way and value_pill()
// inserts them later.
NodePtr image(const std::string& file, double w, double h, display::Group* parent, double x = 0, double y = 0) {
  return home_lib_interface::new_image({{"image", file}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, parent);
}

// A text in the popup's font, shrunk to fit the limit.
std::shared_ptr<display::Text> text_of(const std::string& s, double size, display::Group* parent, double limit) {
  auto t = std::make_shared<display::Text>(s, state().font_name, size);
  parent->insert(t);
  // Fitting changes the node's scale and not its font size, which is why the constructor can later
  // compare the two button labels by x_scale.
  home_lib_interface::fit_width(t, limit);
  return t;
}

// A bar of one middle piece between two end caps (the left one mirrored), centred on its origin.
void bar(display::Group& parent, const std::string& middle, const std::string& end, double mw, double ew, double h) {
  // The caps touch the middle piece because their centres lie half of each width away: with 70 and
  // 15 the middle ends at 35, the cap is centred at 42.5 and the whole bar is 100 wide.
  image(middle, mw, h, &parent);
  auto left = image(end, ew, h, &parent, -mw / 2 - ew / 2);
  left->x_scale = -1;
  image(end, ew, h, &parent, mw / 2 + ew / 2);
}

// The pet figure's parts, read once from the data file.
struct FigurePart {
  std::string part, image;
  double width = 0, height = 0, x = 0, y = 0, rotation = 0;
};
struct Figure {
  bool loaded = false;
  std::string folder;
  int colours = 0;
  double scale = 1;
  std::vector<FigurePart> parts;
};

const Figure& figure_table() {
  Figure& f = game::globals().module<Figure>();
  if (f.loaded) return f;
  // Set before the read, so a missing or empty data file is tried once; the parts then stay empty
  // and new_pet_figure() returns null on each call.
  f.loaded = true;
  const Json d = read_data_table("data/lib_restore_backup_figure.json", "LIB_RESTORE_BACKUP");
  if (d.empty()) return f;
  f.folder = utils::text_field(d, "folder");
  f.colours = int(utils::number_field(d, "colours", 0));
  f.scale = utils::number_field(d, "scale", 1);
  for (const Json& r : d.value("parts", Json::array()))
    if (r.is_object())
      f.parts.push_back({utils::text_field(r, "part"), utils::text_field(r, "image"), utils::number_field(r, "width"),
                         utils::number_field(r, "height"), utils::number_field(r, "x"), utils::number_field(r, "y"),
                         utils::number_field(r, "rotation")});
  return f;
}

// Fills in the first "{n}" only, so "leg_{n}.png" with 11 becomes "leg_11.png"; a name without the
// mark is returned unchanged and serves every colour.
std::string with_colour(std::string file, int n) {
  const auto at = file.find("{n}");
  if (at != std::string::npos) file.replace(at, 3, std::to_string(n));
  return file;
}

// Anything that is neither a number nor a string, such as the null panel() passes for an absent
// key, reads "0", so a pill is never left blank for lack of a value.
std::string figure_text(const Json& v) {
  if (v.is_number()) return utils::number_text(v.get<double>());
  if (v.is_string()) return v.get<std::string>();
  return "0";
}
}  // namespace

NodePtr new_pet_figure(const Json& colour) {
  const Figure& f = figure_table();
  // Only whole numbers name a colour: 3.0 passes, while 2.5 fails because its integer part is 2.
  // The null of a game without a colour ends here as well.
  if (!colour.is_number() || colour.get<double>() != double(int(colour.get<double>()))) return nullptr;
  const int n = int(colour.get<double>());
  if (n < 1 || n > f.colours || f.parts.empty()) return nullptr;
  auto g = std::make_shared<display::Group>();
  g->name = "pet_figure";
  for (const FigurePart& p : f.parts) {
    // Folder and file name are joined without a separator, so the data file has to supply it.
    // Parts are inserted in the order of the table.
    auto img = home_lib_interface::new_image({{"image", f.folder + with_colour(p.image, n)},
                                              {"width", p.width},
                                              {"height", p.height},
                                              {"x", p.x},
                                              {"y", p.y},
                                              {"rotation", p.rotation}},
                                             g.get());
    img->name = p.part;
  }
  // The scale sits on the group, so the parts' offsets shrink along with their images and the data
  // file can keep both at full size.
  g->x_scale = g->y_scale = f.scale;
  return g;
}

// Builds the whole popup but leaves `accepting` false; presses choose nothing until start() has
// run its grow-in. The layers come first because panel() inserts into "front", and the label
// scaling comes last because it needs the labels that button() puts in `items`.
RestorePopup::RestorePopup(const Json& table, const Json& new_game, const Json& stored_game, std::function<void(bool)> fn)
    : choose(std::move(fn)) {
  name = "restore_popup";
  auto back = add_layer("back");
  back->name = "back";
  // The dim has no listener: a touch on it goes on to whatever lies below. It covers what the
  // player sees, and the box stands at its middle, at any shape the window takes.
  auto dim = home_lib_interface::new_image(
      {{"image", "images/minigames/ui_minigames/ui_mg_bg.png"}, {"width", 1}, {"height", 1}, {"alpha", 0.5}}, back.get());
  dim->name = "dim";
  items["dim"] = dim;
  window_edges::cover_view(dim);
  auto front = add_layer("front");
  front->name = "front";
  // The callable is also handed to window_edges::follow, so it holds the layer weakly and does not
  // keep the box alive by itself.
  auto centre = [w = std::weak_ptr<display::Group>(front)] {
    const auto v = lib_overlay::visible_area();
    if (auto f = w.lock()) f->x = (v.left + v.right) / 2, f->y = (v.top + v.bottom) / 2;
  };
  centre();
  window_edges::follow(front, centre);
  auto frame = home_lib_interface::new_ui_bg_box({{"def_id", "round"}, {"width", kFrameWidth}, {"height", kFrameHeight}});
  frame->name = "frame";
  front->insert(frame);
  items["frame"] = frame;
  auto title = text_of(text_field(table, "gs_load_game_want", ""), 20, front.get(), kFrameWidth - 50);
  title->name = "title";
  title->color = {0x32 / 255.0f, 0x20 / 255.0f, 0x18 / 255.0f, 1};  // the ink of the outlines
  title->y = -kFrameHeight / 2 + 30;
  items["title"] = title;
  // Has to be set before the panel() calls, which put it in front of each level. An empty text
  // gets no space, so the pill then shows the bare number.
  level_label_ = text_field(table, "mng_level", "");
  if (!level_label_.empty()) level_label_ += " ";  // "Level 3", not "Level3"
  panel("new_game_panel", -kPanelApart / 2, new_game, text_field(table, "gs_new_game", "NEW GAME"), true);
  panel("stored_game_panel", kPanelApart / 2, stored_game, text_field(table, "gs_keep_game", "LOAD GAME"), false);
  // Both labels at one size: the smaller of their fitted scales.
  label_scale = 1;
  // Starting from 1, the minimum can only shrink: fitted scales of 1 and 0.6 give 0.6 for both
  // labels.
  for (const char* key : {"new_game_label", "keep_game_label"})
    if (auto it = items.find(key); it != items.end()) label_scale = std::min(label_scale, it->second->x_scale);
  for (const char* key : {"new_game_label", "keep_game_label"})
    if (auto it = items.find(key); it != items.end()) it->second->x_scale = it->second->y_scale = label_scale;
}

std::string RestorePopup::text_field(const Json& table, const char* key, const std::string& fallback) {
  // A language entry is its text, or a record holding it.
  auto it = table.find(key);
  // On a table that is not an object, find() also returns end(), so a null table gives the
  // fallback for every key.
  if (it == table.end()) return fallback;
  const Json* v = &*it;
  if (v->is_object() && v->contains("text")) v = &(*v)["text"];
  if (!v->is_string()) return fallback;
  std::string s = v->get<std::string>();
  const char* ws = " \t\r\n";
  // "  NEW " becomes "NEW". For a text of blanks alone find_first_not_of gives npos, the erase
  // empties the string, and the result is an empty text and not the fallback.
  s.erase(0, s.find_first_not_of(ws));
  const auto last = s.find_last_not_of(ws);
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

// Places one game's side of the box, with positions counted from the panel's top at -95: pills at
// -65, -30 and 5, the button at 55. `game` must be a JSON object, since value() throws on other
// types; absent keys are fine and show "0".
void RestorePopup::panel(const std::string& key, double px, const Json& game, const std::string& label, bool new_game) {
  auto p = std::make_shared<display::Group>();
  p->name = key;
  p->x = px;
  p->y = 25;
  layers.at("front")->insert(p);
  items[key] = p;
  auto box = home_lib_interface::new_ui_bg_box({{"def_id", "round_no_edge"}, {"width", kPanelWidth}, {"height", kPanelHeight}});
  box->name = "panel_box";
  p->insert(box);
  // Both panels register their nodes in the one `items` map, so the prefix keeps "new_coins" and
  // "stored_coins" from replacing each other.
  const std::string side = new_game ? "new_" : "stored_";
  auto coin = image("images/interface/videos/coin.png", 26, 26, nullptr);
  auto diamond = image("images/interface/videos/diamond_outlined.png", 27, 27, nullptr);
  const double top = -kPanelHeight / 2;
  value_pill(*p, side + "level", new_pet_figure(game.value("color", Json())),
             level_label_ + figure_text(game.value("level", Json())), top + 30);
  value_pill(*p, side + "coins", coin, figure_text(game.value("coins", Json())), top + 65);
  value_pill(*p, side + "diamonds", diamond, figure_text(game.value("diamonds", Json())), top + 100);
  auto b = button(new_game ? "new_game" : "keep_game", label);
  b->y = top + 150;
  p->insert(b);
}

void RestorePopup::value_pill(display::Group& parent, const std::string& key, const NodePtr& icon,
                              const std::string& value, double py) {
  auto pill = std::make_shared<display::Group>();
  pill->name = key;
  pill->y = py;
  parent.insert(pill);
  items[key] = pill;
  bar(*pill, "images/interface/ui_point_bar_middle.png", "images/interface/ui_point_bar_right.png", 70, 15, 20);
  if (icon) {
    // The icon is centred on the left cap at -42.5, and the value ends at 42.5 and is at most 55
    // wide, so it starts no further left than -12.5, clear of a 27 wide icon that ends at -29.
    icon->x = -35 - 7.5;
    icon->name = icon->name.empty() ? "icon" : icon->name;
    pill->insert(icon);
  }
  auto t = text_of(value, 11, pill.get(), 55);
  t->name = "value";
  t->anchor_x = 1;
  t->x = 35 + 7.5;
  t->y = -1;
}

NodePtr RestorePopup::button(const std::string& key, const std::string& label) {
  auto b = std::make_shared<display::Group>();
  b->name = key;
  bar(*b, "images/interface/ui_point_bar_active_middle_xl.png", "images/interface/ui_point_bar_active_right_xl.png", 100,
      22, 29);
  auto t = text_of(label, 14, b.get(), 100);
  t->name = "label";
  t->y = -1;
  items[key] = b;
  items[key + "_label"] = t;
  // The key decides what a press means: "new_game" passes true to `choose`, any other key passes
  // false. Renaming the key in panel() alone would swap the choice.
  const bool new_game = key == "new_game";
  // The button owns this listener, so a strong pointer to itself would be a cycle that never frees
  // it. The popup is captured as a plain `this` and has to outlive its buttons' touches.
  std::weak_ptr<display::Group> weak = b;
  b->add_touch_listener([this, weak, new_game](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self ? button_touch(self, new_game, e) : false;
  });
  return b;
}

bool RestorePopup::button_touch(const NodePtr& b, bool new_game, const engine::TouchEvent& e) {
  using engine::TouchPhase;
  const bool inside = home_lib_interface::is_within_bounds(b, {{"x", e.x}, {"y", e.y}});
  if (e.phase == TouchPhase::began) {
    // A press before the popup has grown in is taken and goes nowhere.
    if (!accepting) return true;
    // Focus keeps the later phases of this touch coming here when the finger slides off, so the
    // button can grow back and the press can end.
    b->set_focus(e.id);
    b->props["focused"] = true;
    b->x_scale = b->y_scale = 0.9;
    return true;
  }
  // A press taken during the grow-in never set "focused", so lifting that finger after the popup
  // has started accepting still chooses nothing.
  if (!b->props.value("focused", false)) return true;
  if (e.phase == TouchPhase::moved) {
    b->x_scale = b->y_scale = inside ? 0.9 : 1;
    return true;
  }
  b->props["focused"] = false;
  b->release_focus(e.id);
  // `accepting` is checked again at the lift: with a finger on each button, the first one lifted
  // makes the choice and the second only restores its button's size.
  if (e.phase != TouchPhase::ended || !inside || !accepting) {
    b->x_scale = b->y_scale = 1;
    return true;
  }
  accepting = false;
  engine::tween::Params spring(500, "outElastic");
  transitions.set("button_" + b->name, lib_object::tweens().to(b, {{"xScale", 1}, {"yScale", 1}}, spring));
  // Called last, with `accepting` already down, so whatever the callback does finds the choice
  // made and cannot trigger a second one.
  if (choose) choose(new_game);
  return true;
}

// Grows the box from a quarter of its size in 150 ms and only then accepts presses. The dim is in
// the other layer and stands at full size from the start.
void RestorePopup::start() {
  auto& front = layers.at("front");
  front->x_scale = front->y_scale = 0.25;
  engine::tween::Params grow(150, "outSine");
  grow.on_complete = guard([this] { accepting = true; });
  transitions.set("show", lib_object::tweens().to(front, {{"xScale", 1}, {"yScale", 1}}, grow));
}

void test() {
  State& s = state();
  auto& stage = game::globals().stage;
  // The button kept in the state blocks a second one, and without a stage there is nothing to
  // insert into.
  if (s.button_create_test_file || !stage) return;
  auto b = std::make_shared<display::Group>();
  b->name = "button_create_test_file";
  auto look = std::make_shared<display::Rect>(50, 30);
  look->fill = {0.35f, 0.76f, 0.43f, 1};
  b->insert(look);
  auto t = std::make_shared<display::Text>("Create", state().font_name, 12);
  b->insert(t);
  auto& screen = game::globals().rt->screen();
  b->x = screen.screen_origin_x() + screen.actual_content_width() / 2;
  b->y = screen.screen_origin_y() + screen.actual_content_height() / 2;
  std::weak_ptr<display::Group> weak = b;
  b->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return false;
    if (e.phase == engine::TouchPhase::began) {
      self->set_focus(e.id);
      return true;
    }
    if (e.phase == engine::TouchPhase::moved) return true;
    self->release_focus(e.id);
    // A cancelled touch or a lift outside the button releases the focus and writes nothing.
    if (e.phase == engine::TouchPhase::ended && home_lib_interface::is_within_bounds(self, {{"x", e.x}, {"y", e.y}}))
      create_first_run_file();
    return true;
  });
  stage->insert(b);
  s.button_create_test_file = b;
}

}  // namespace game::lib_restore_backup
