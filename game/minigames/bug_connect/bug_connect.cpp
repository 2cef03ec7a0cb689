/*
 * Runs one game of bug chains on a board of 8 columns by 6 rows, from building the display to the
 * end of the run. A drag passes through tile_touch and began into chain, and letting go of three
 * or more tiles starts a move. From there timers carry control: pop_bugs, refill_board, settle,
 * then end_of_move, which starts the next level, ends the run, reshuffles or gives touch back. The
 * steps share board, chain, bad_count, bad_mark and moves_left, so touch stays blocked from the
 * release until the board has settled. Tiles are owned through shared pointers in board, while
 * chain, focus and bonus_list_ hold raw pointers that must be cleared before the tiles go.
 */
#include "game/minigames/bug_connect/bug_connect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/puzzle_internal.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_bug_connect {

using Json = nlohmann::json;

namespace {

using engine::display::Group;
using engine::display::NodePtr;

constexpr const char* kScene = "minigame_bug_connect";
constexpr const char* kImages = "images/minigames/minigame_bug_connect/";
const engine::log::Logger LOG{"MINIGAME BUG CONNECT"};

engine::Random& rnd() { return rt().random(); }
using minigame_scene::particles;
constexpr minigame_scene::Kit mini{"MINIGAME BUG CONNECT", kImages};
// A name that already starts with images/ is taken as a full path, so a table row can borrow art
// from another folder; other names are looked up in this game's own folder.
std::string img(const std::string& name) { return name.rfind("images/", 0) == 0 ? name : std::string(kImages) + name; }

// Accepts null, so callers can pass the result of at() straight in. Bad bugs fail the test, as do
// tiles that have popped but still sit in their cell waiting for the refill.
bool is_fruit(const Tile* t) { return t && !t->poped && t->color >= 1 && t->color <= 5; }

// The result is never null: a missing or unreadable table is logged and replaced by an empty
// object.
std::shared_ptr<Json> load_data() {
  auto doc = utils::loadTable("data/minigames/minigame_bug_connect.json", utils::Base::resource);
  if (!doc || !doc->is_object()) {
    LOG.always("data/minigames/minigame_bug_connect.json is missing or does not parse; the board is drawn plain");
    return std::make_shared<Json>(Json::object());
  }
  return std::make_shared<Json>(std::move(*doc));
}

using minigame_puzzle::tween;

// Every sound the game plays, read from disk while the scene comes in rather than at its
// first play in the middle of a move.
constexpr const char* kSounds[] = {"connect_bug_glow", "connect_explosion", "connect_ex_power", "connect_bonus",
                                   "connect_power_up", "connect_new_bug",   "connect_shuffle",  "connect_left_moves",
                                   "connect_x_bug",    "connect_new_x",     "block_hint"};

}  // namespace

// ---- level parameters and points ----

LevelRecord draw_level_record(int L, engine::Random& r) {
  // The fields are drawn in a fixed order because later ones depend on earlier ones: different
  // needs spread and colors, bugs needs different, and moves needs all three. Moving a draw also
  // changes what a given random seed produces.
  LevelRecord rec;
  auto draw = [&r](long long a, long long b) { return static_cast<int>(r(a, b)); };
  // Integer division rounded up, for positive values: ceil_div(7, 6) is 12 / 6 = 2, while
  // ceil_div(6, 6) is 11 / 6 = 1.
  const auto ceil_div = [](int a, int b) { return (a + b - 1) / b; };
  if (L <= 1)
    rec.colors = 2;
  else if (L <= 3)
    rec.colors = 3;
  else if (L <= 5)
    rec.colors = 4;
  else if (L <= 7)
    rec.colors = 5;
  else
    rec.colors = draw(3, 5);
  // Both ends rise with the level but stop at 2 and 4: level 1 gives 1 to 1, level 5 gives 1 to 2,
  // level 13 and above gives 2 to 4. The lower end never passes the upper one.
  rec.spread = draw(std::min(ceil_div(L, 6), 2), std::min(ceil_div(L, 4), 4));
  if (L <= 1)
    rec.different = 10;
  else
    rec.different = draw(std::max({rec.spread - 2, 1, 6 - L, rec.colors - 2}), 5);
  // Level 2 with spread 1 and different 4: the sum is 10 + 2 + 4 = 16, and taking off a and 2
  // leaves 13 or 12 bad bugs. The cap of 35 applies before that subtraction, so no level asks for
  // more than 32.
  const int a = draw(1, 2);
  rec.bugs = std::min(10 + (L - rec.spread) * 2 + rec.different, 35) - a - 2;
  if (L <= 1) {
    rec.moves = 8;
  } else {
    const int b = draw(1, 3), c = draw(1, ceil_div(L, 10));
    // Fewer colours and a higher different each take moves away. Level 2 with 3 colours, spread 1,
    // different 4 and c = 1 gives 12 + 2 + b - 4 + 0 - 1 + 2, that is 12 to 14 moves for b from 1
    // to 3.
    rec.moves = 12 + 2 * rec.spread + b - 2 * (5 - rec.colors) + 2 * (4 - rec.different) - c + 2;
  }
  // The lowest draw falls by one every ten levels; every level keeps at least one move.
  rec.moves = std::max(rec.moves, 1);
  return rec;
}

// Shuffles pictures 1 to 5 over the colour slots 1 to 5; slot 0 keeps 0. Levels with few colours
// use only the first slots, so pictures 1 and 3, or 4 and 5, may not both land in the first three.
std::array<int, 6> deal_pictures(engine::Random& r) {
  std::array<int, 6> p{0, 1, 2, 3, 4, 5};
  auto on_first_three = [&p](int picture) {
    for (int c = 1; c <= 3; ++c)
      if (p[c] == picture) return true;
    return false;
  };
  // Deals again until the rule holds. Of the ten possible sets for the first three slots four
  // pass: picture 2, one of 1 and 3, and one of 4 and 5. A new deal therefore succeeds often
  // enough for the loop to end quickly.
  do {
    for (int k = 5; k >= 2; --k) std::swap(p[k], p[static_cast<std::size_t>(r(1, k))]);
  } while ((on_first_three(1) && on_first_three(3)) || (on_first_three(4) && on_first_three(5)));
  return p;
}

// Level 4 gives 20 + floor(8 / 2) = 24 points, level 9 gives 20 + floor(27 / 2) = 33.
int bonus_per_move(int L) { return 20 + static_cast<int>(std::floor(std::pow(L, 1.5) / 2)); }

// On the first level n / 25 is an integer division, so the base stays 1 for chains below 25 tiles.
// Later levels keep the fraction: 6 tiles on level 2 with 3 colours give 2 + 1 + 1 + 0.6 = 4.6,
// and rounding waits until pop_bugs has added its share.
double chain_base_points(int n, int L, int C) {
  if (L <= 1) return 1 + n / 25;
  return 2 + n / 6.0 + L / 2.0 + C / 5.0;
}

// ---- building ----

MinigameBugConnect::MinigameBugConnect() { name = kScene; }

// Must run after the object is owned by a shared pointer, since it calls shared_from_this and
// weak_from_this; new_minigame_bug_connect keeps that order. The table is loaded first and the
// layers are made before anything is inserted into them.
void MinigameBugConnect::create() {
  data_ = load_data();
  for (const char* s : kSounds) sounds::load_sound(s);
  pictures = deal_pictures(rnd());
  for (const char* l : {"back", "glow", "game", "bugs", "front", "recycled"}) add_layer(l);
  layers["recycled"]->is_visible = false;
  // The board is laid about the content's middle in its layers, and the layers stand at the
  // view's middle: beside a band the view grows on one side only. They move with the middle after
  // each change of the window's shape, bugs falling and a chain being drawn with them.
  window_edges::Objects::List field;
  // The offset is the view's middle minus the content's middle. Children can then be placed about
  // the content's middle and still appear in the middle of the view.
  for (const char* l : {"back", "glow", "game", "bugs", "front"}) {
    layers[l]->x = lib_dimensions::center_x() - lib_dimensions::content_center_x();
    layers[l]->y = lib_dimensions::center_y() - lib_dimensions::content_center_y();
    field.push_back(layers[l]);
  }
  window_edges::keep_at_middle(shared_from_this(), std::move(field));
  build_backdrop();
  for (int i = 1; i <= kColumns; ++i)
    for (int j = 1; j <= kRows; ++j) new_bug(i, j);
  const auto b = minigame_scene::screen_bounds();
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  // The hidden clover over the right border.
  auto clover = std::make_shared<engine::display::Rect>(30, 25);
  clover->name = "4clover";
  clover->x = cx + 170;
  clover->y = cy - 27;
  clover->is_visible = false;
  // An invisible node has to be marked as hit testable to receive touches; take_clover switches
  // this off again once the clover is found.
  clover->is_hit_testable = true;
  // The listener belongs to a node inside the game's own layer. A shared pointer here would make
  // the game own itself through that node and never be freed, so it holds a weak one and checks it
  // at each touch.
  std::weak_ptr<Node> self = weak_from_this();
  clover->add_touch_listener([self](const engine::TouchEvent& e) {
    auto g = std::static_pointer_cast<MinigameBugConnect>(self.lock());
    if (g && !g->destroyed() && e.phase == engine::TouchPhase::began && !g->clover_found && !g->no_touch && !g->paused)
      g->take_clover();
    return true;
  });
  layers["front"]->insert(clover);
  items["4clover"] = clover;
  // The touch blocker over everything: the view's middle is the content's in the layers' units.
  auto blocker = std::make_shared<engine::display::Rect>(b.W, b.H);
  blocker->name = "no_touch";
  blocker->x = cx;
  blocker->y = cy;
  blocker->is_visible = false;
  // Answering true consumes the touch, so nothing beneath the blocker gets it. Whether the blocker
  // takes part in hit testing at all is decided by set_touch_blocker.
  blocker->add_touch_listener([](const engine::TouchEvent&) { return true; });
  layers["front"]->insert(blocker);
  items["no_touch"] = blocker;
  // The clover field and the touch blocker cover the view at any shape the window takes, the
  // field's tiles keeping their size.
  window_edges::follow(shared_from_this(), [this, w = std::weak_ptr<engine::display::Node>(blocker)] {
    const auto v = minigame_scene::screen_bounds();
    // The blocker is resized by this callback directly, the field through cover_with_field, which
    // also has to work out its tiling again.
    if (auto n = w.lock()) n->set_width(v.W), n->set_height(v.H);
    cover_with_field();
  });
  // Runs only once the blocker is in items, so that the flag and the node start out agreeing.
  set_touch_blocker(false);
  init_pickup_particles();
  timers.set("new_level", lib_object::timers().after(100, guard([this](const engine::TimerEvent&) { new_level(); })));
}

// Called once while the backdrop is built and again at each change of the window's shape. Does
// nothing once the field or the table is gone.
void MinigameBugConnect::cover_with_field() {
  auto field = field_.lock();
  if (!field || !data_) return;
  const auto b = minigame_scene::screen_bounds();
  const Json pattern = (*data_)["backdrop"].value("pattern", Json::object());
  const double tile = pattern.value("tile", 128.0);
  field->set_width(b.W);
  field->set_height(b.H);
  // At the view's middle, which is the content's in the layers' units.
  field->x = lib_dimensions::content_center_x();
  field->y = lib_dimensions::content_center_y();
  // The tile size is given as a fraction of the rectangle: a tile of 128 on a view 512 wide is
  // 0.25. Dividing by the current width and height keeps the tiles the same size on screen when
  // the view grows.
  field->image_fill = engine::display::ImageFill{img(pattern.value("image", "clover_pattern.png")), true, tile / b.W, tile / b.H};
}

void MinigameBugConnect::build_backdrop() {
  const auto b = minigame_scene::screen_bounds();
  // The board's middle, in the layers' units (see create).
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  const Json& d = (*data_)["backdrop"];
  auto& back = *layers["back"];
  const Json pattern = d.value("pattern", Json::object());
  auto field = std::make_shared<engine::display::Rect>(b.W, b.H);
  field->name = "clover_pattern";
  field->x = cx;
  field->y = cy;
  // field_ has to be set before cover_with_field, which finds the rectangle through it and returns
  // early without it.
  field_ = field;
  cover_with_field();
  back.insert(field);
  const Json board_row = d.value("board", Json::object());
  auto board_rect = std::make_shared<engine::display::Rect>(board_row.value("width", 316.0), board_row.value("height", 240.0));
  board_rect->name = "board";
  board_rect->x = cx;
  board_rect->y = cy;
  const Json colour = board_row.value("color", Json::array({166, 97, 60}));
  if (colour.size() == 3)
    board_rect->fill = {colour[0].get<float>() / 255, colour[1].get<float>() / 255, colour[2].get<float>() / 255, 1};
  back.insert(board_rect);
  const Json soil = d.value("soil", Json::object()), glow = d.value("highlight", Json::object());
  for (int i = 1; i <= kColumns; ++i)
    for (int j = 1; j <= kRows; ++j) {
      double x, y;
      cell_centre(i, j, x, y);
      std::string file = soil.value("image", "soil_patch_{n}.png");
      // Alternates two pictures like a chessboard: cell (1, 1) gives 2 % 2 + 1 = 1, its neighbour
      // (1, 2) gives 3 % 2 + 1 = 2.
      file.replace(file.find("{n}"), 3, std::to_string((i + j) % 2 + 1));
      auto patch = std::make_shared<engine::display::Image>(img(file), soil.value("width", 38.0), soil.value("height", 38.0));
      patch->name = "soil_patch";
      patch->x = x;
      patch->y = y;
      back.insert(patch);
      auto h = std::make_shared<engine::display::Image>(img(glow.value("image", "line_patch.png")), glow.value("width", 38.0),
                                                        glow.value("height", 38.0));
      // Column and row are single digits, so joining them without a separator still gives each
      // cell its own name.
      h->name = "glow_" + std::to_string(i) + std::to_string(j);
      h->set_blend(glow.value("blend", "add"));
      h->alpha = glow.value("alpha", 0.2);
      h->is_visible = false;
      h->x = x;
      h->y = y;
      back.insert(h);
      items[h->name] = h;
      // Kept by cell as well as by name, so that sweep and hide_highlights reach a highlight by
      // index. The array counts from 0, the cells from 1.
      highlights_[i - 1][j - 1] = h;
    }
  for (const auto& row : (*data_).value("borders", Json::array())) {
    auto border = std::make_shared<engine::display::Image>(img(row.value("image", "")), row.value("width", 0.0),
                                                           row.value("height", 0.0));
    border->name = row.value("name", "");
    border->x = cx + row.value("x", 0.0);
    border->y = cy + row.value("y", 0.0);
    layers["front"]->insert(border);
  }
  const Json mask = (*data_).value("mask", Json::object());
  auto& bugs = *layers["bugs"];
  // The mask belongs to the bugs layer alone. refill_board starts new tiles above the top row, so
  // the mask's place and scale must go on matching the board.
  bugs.set_mask(mask.value("image", "images/minigames/minigame_block_puzzle/mask.png"));
  if (bugs.mask) {
    bugs.mask->x = cx;
    bugs.mask->y = cy;
    bugs.mask->x_scale = mask.value("x_scale", 3.0);
    bugs.mask->y_scale = mask.value("y_scale", 2.3);
  }
}

void MinigameBugConnect::init_pickup_particles() {
  auto& k = particles();
  engine::particles::Settings stars;
  auto doc = utils::loadTable("data/particles.json", utils::Base::resource);
  const Json row = doc && doc->contains("bug_connect_clover") ? (*doc)["bug_connect_clover"] : Json::object();
  // Kept in a named variable because items() only refers to the object it walks; a temporary would
  // be gone before the loop's first step.
  const Json settings = row.value("settings", Json::object());
  // A setting the particle kit does not know is logged and passed over, and the rest still apply.
  for (const auto& [key, value] : settings.items())
    if (!engine::particles::set_setting(stars, key, value)) LOG.always("clover stars: unknown setting " + key);
  k.create_type("CloverStars", stars);
  k.create_emitter("CloverStarsEmitter");
  k.set_group("CloverStarsEmitter", layers["back"]);
  k.attach("CloverStarsEmitter", "CloverStars", row.value("rate", 200), row.value("duration", 1000));
}

// Sets two things that must agree: no_touch, which tile_touch and the clover's listener check, and
// the blocker's hit testing, which stops touches before they reach a tile.
void MinigameBugConnect::set_touch_blocker(bool on) {
  no_touch = on;
  if (auto b = items["no_touch"]) b->is_hit_testable = on;
}

// Cells count from 1, so the middle of the 8 by 6 board lies between columns 4 and 5 and rows 3
// and 4, at 4.5 and 3.5. Column 1 is 3.5 pitches left of the middle, column 8 is 3.5 right of it.
void MinigameBugConnect::cell_centre(int i, int j, double& x, double& y) const {
  // In the layers' units (see create).
  x = lib_dimensions::content_center_x() + (i - 4.5) * kPitch;
  y = lib_dimensions::content_center_y() + (j - 3.5) * kPitch;
}

// Takes positions counted from 1 and answers null outside the board, which lets the neighbour
// loops run over the edges without checks of their own.
Tile* MinigameBugConnect::at(int i, int j) const {
  if (i < 1 || i > kColumns || j < 1 || j > kRows) return nullptr;
  return board[i - 1][j - 1].get();
}

// Measures from the cell's centre, not from where the tile is drawn at the moment. A point that
// lies within 19 units of no centre gives null, so a finger passing between cells picks nothing.
Tile* MinigameBugConnect::tile_at(double x, double y) const {
  for (int i = 1; i <= kColumns; ++i)
    for (int j = 1; j <= kRows; ++j) {
      double cx, cy;
      cell_centre(i, j, cx, cy);
      if (std::hypot(x - cx, y - cy) < 19) return at(i, j);
    }
  return nullptr;
}

// ---- chains ----

bool MinigameBugConnect::tile_touch(Tile& tile, const engine::TouchEvent& e) {
  if (paused || no_touch) return true;
  double lx = e.x, ly = e.y;
  layers["bugs"]->content_to_local(e.x, e.y, lx, ly);
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    if (focus) return true;  // a second finger
    Tile* t = tile_at(lx, ly);
    // A touch that starts between the circles of tile_at falls back to the tile that received the
    // event.
    if (!t) t = &tile;
    if (t->color < 1 || t->color > 5 || t->poped) return true;
    began(*t, e);
    return true;
  }
  // Later phases count only when they come through the focused tile and from the finger that
  // started the chain.
  if (!focus || &tile != focus || e.id != focus_id_) return true;
  if (e.phase == TouchPhase::moved) {
    Tile* t = tile_at(lx, ly);
    if (!t || t == focus || t->color != focus->color || t->poped) return true;
    // Uses the tiles' current positions, so the step must be shorter than 54 units as they stand
    // on screen.
    if (std::hypot(t->x - focus->x, t->y - focus->y) >= 54) return true;
    const auto it = std::find(chain.begin(), chain.end(), t);
    // A tile already in the chain is refused, with one exception: the last but one, which means
    // the finger went back a step. With A, B, C in the chain, moving to B is allowed and moving to
    // A is not.
    const bool back_step = chain.size() >= 2 && chain[chain.size() - 2] == t;
    if (it != chain.end() && !back_step) return true;
    // The touch focus moves along with the chain. The old tile lets go before began gives the
    // focus to the next one, which then receives the following moves.
    focus->release_focus(e.id);
    focus = nullptr;
    began(*t, e);
    return true;
  }
  // Ended or cancelled.
  focus->release_focus(e.id);
  focus = nullptr;
  // Three tiles are the shortest chain that counts as a move; a shorter one is undone at no cost.
  if (chain.size() >= 3)
    release(tile);
  else
    clear_short_chain();
  return true;
}

// Serves both the first tile and each later step, forward or back. The chain is brought up to date
// first, then the power-up state, then the sound and the preview, because the last three read the
// finished chain.
void MinigameBugConnect::began(Tile& tile, const engine::TouchEvent& e) {
  tile.set_focus(e.id);
  focus = &tile;
  focus_id_ = e.id;
  tile.touch_bounce();
  if (tile.shines) {
    power_up_mode = true;
    for (Tile* t : chain) t->shine(true);
  } else if (power_up_mode) {
    tile.shine(true);
  } else {
    tile.glow();
  }
  // Going back from C to B in A, B, C drops C and its line. B is then the last tile, so the next
  // test does not add it a second time and the chain is A, B.
  if (chain.size() >= 2 && chain[chain.size() - 2] == &tile) {
    Tile* last = chain.back();
    chain.pop_back();
    if (!last->shines) last->shadow();
    recycle_line(*last);
  }
  if (chain.empty() || chain.back() != &tile) {
    if (!chain.empty()) draw_line(*chain.back(), tile);
    chain.push_back(&tile);
  }
  // Going back may have dropped the only power-up; the remaining tiles then return to the plain
  // glow.
  if (power_up_mode && std::none_of(chain.begin(), chain.end(), [](Tile* t) { return t->shines; })) {
    power_up_mode = false;
    for (Tile* t : chain) t->glow();
  }
  // The value grows with the chain after this step: 0.8 + 1 / 5 = 1.0 for the first tile, 1.6 for
  // the fourth.
  sound("connect_bug_glow", 0.8 + static_cast<double>(chain.size()) / 5.0);
  preview();
}

void MinigameBugConnect::hide_highlights() {
  for (auto& column : highlights_)
    for (auto& h : column)
      if (h) h->is_visible = false;
}

// Undoes everything a drag and its preview changed: highlights, power-up directions, lines and
// glow. The chain is cleared last because its lines are found through it.
void MinigameBugConnect::clear_short_chain() {
  hide_highlights();
  for (auto& column : board)
    for (auto& t : column)
      if (t && t->original_direction) t->direction = t->original_direction;
  for (Tile* t : chain) {
    recycle_line(*t);
    if (!t->shines) t->shadow();
  }
  // Tiles the preview lit return to rest too.
  for (auto& column : board)
    for (auto& t : column)
      if (t && !t->shines) t->shadow();
  chain.clear();
  power_up_mode = false;
}

// Turns a finished chain into a move. Touch is blocked before anything else and stays so until the
// board has settled.
void MinigameBugConnect::release(Tile&) {
  const int n = static_cast<int>(chain.size());
  base_points = chain_base_points(n, level, record ? record->colors : 2);
  set_touch_blocker(true);
  use_move();
  for (Tile* t : chain) recycle_line(*t);
  // Kept apart from the chain, because settle reads it after the refill to decide on a power-up.
  released_length = chain.size();
  chain_last = chain.back();
  pop_bugs();
}

// Traces one blast depth first: a row sweep from column 1 to 8, a column sweep from row 1 to 6;
// a power-up met for the first time fires across the sweep before it goes on.
void MinigameBugConnect::fire(Tile& firing, int dir, int order, std::map<Tile*, int>& orders, std::vector<Tile*>& reached,
                              bool mark) {
  // Direction 1 is the row, 2 the column and 3 both, the row first.
  if (dir == 1 || dir == 3) sweep(firing, 1, order, orders, reached, mark);
  if (dir == 2 || dir == 3) sweep(firing, 2, order, orders, reached, mark);
}

void MinigameBugConnect::sweep(Tile& firing, int dir, int order, std::map<Tile*, int>& orders, std::vector<Tile*>& reached,
                               bool mark) {
  const int count = dir == 1 ? kColumns : kRows;
  for (int k = 1; k <= count; ++k) {
    const int ci = dir == 1 ? k : firing.i, cj = dir == 1 ? firing.j : k;
    Tile* t = at(ci, cj);
    if (!t) continue;
    // A cell's turn is the firing tile's turn plus its distance from it. Fired from column 3 at
    // turn 4, the blast reaches column 6 at turn 4 + 3 = 7.
    const int o = order + std::abs(dir == 1 ? ci - firing.i : cj - firing.j);
    // The same line serves both uses: a preview turns on the highlights it passes, and the real
    // blast turns them off.
    if (const auto& h = highlights_[ci - 1][cj - 1]) h->is_visible = mark;
    if (!mark) {
      // Where blasts cross, or a chain tile lies in the way, the earliest turn wins: a tile listed
      // with turn 2 keeps it when a blast would reach it at 7.
      auto it = orders.find(t);
      if (it == orders.end() || o < it->second) orders[t] = o;
    }
    const bool is_reached = std::find(reached.begin(), reached.end(), t) != reached.end();
    if (t->shines && !is_reached) {
      // Entered before the nested blast fires, so each power-up fires at most once and the
      // recursion ends even when two lie in each other's path. Callers start the list with the
      // chain, whose own power-ups therefore do not fire again.
      reached.push_back(t);
      // A power-up hit by a blast fires across that blast, whatever direction it had: along its
      // column when a row sweep meets it, along its row otherwise.
      const int across = dir == 1 ? 2 : 1;
      if (mark) t->direction = across;
      fire(*t, across, o, orders, reached, mark);
    } else if (mark && std::find(chain.begin(), chain.end(), t) == chain.end() && !is_reached) {
      t->glow();
    }
  }
}

// Rebuilt from nothing at each step of the chain, so going back leaves no trace of an earlier
// blast. The chain must not be empty.
void MinigameBugConnect::preview() {
  hide_highlights();
  for (auto& column : board)
    for (auto& t : column) {
      if (!t) continue;
      // The directions go back before the power-ups are read below; the last preview may have
      // turned them, and the new blast would follow the changed value.
      if (t->original_direction) t->direction = t->original_direction;
      if (!t->shines && std::find(chain.begin(), chain.end(), t.get()) == chain.end()) t->shadow();
    }
  std::vector<Tile*> power;
  for (Tile* t : chain)
    if (t->shines) power.push_back(t);
  if (power.empty()) return;
  Tile& last = *chain.back();
  // The blast leaves from the chain's last tile, wherever the power-up sits. One power-up lends
  // its direction; two or more fire along both row and column.
  last.direction = power.size() >= 2 ? 3 : power.back()->direction;
  std::vector<Tile*> reached(chain.begin(), chain.end());
  std::map<Tile*, int> unused;
  fire(last, last.direction, static_cast<int>(chain.size()), unused, reached, true);
}

// Plans the whole move before any tile pops: chain tiles take turns 1 to n, a blast adds the cells
// it reaches, and each tile then gets its own timer. The points have to be known first, as they
// depend on the number of tiles.
void MinigameBugConnect::pop_bugs() {
  pop_order.clear();
  const int n = static_cast<int>(chain.size());
  for (int k = 1; k <= n; ++k) pop_order[chain[k - 1]] = k;
  std::vector<Tile*> power;
  for (Tile* t : chain)
    if (t->shines) power.push_back(t);
  if (!power.empty()) {
    Tile& last = *chain.back();
    const int dir = power.size() >= 2 ? 3 : power.back()->direction;
    std::vector<Tile*> reached(chain.begin(), chain.end());
    fire(last, dir, n, pop_order, reached, false);
  }
  pop_total = static_cast<int>(pop_order.size());
  // With a base of 4.6 and 6 tiles, each tile is worth floor(4.6 + 0.6) = 5 points.
  per_tile_points = static_cast<int>(std::floor(base_points + pop_total / 10.0));
  int largest = 0;
  for (const auto& [tile, order] : pop_order) {
    largest = std::max(largest, order);
    const std::string key = "pop_" + std::to_string(tile->i) + "_" + std::to_string(tile->j);
    cancel_timer(key);
    const bool in_chain = std::find(chain.begin(), chain.end(), tile) != chain.end();
    std::weak_ptr<Node> w = tile->weak_from_this();
    // One turn lasts 30 ms. The timer holds the tile weakly and looks it up again when it fires.
    timers.set(key, lib_object::timers().after(order * 30.0, guard([this, w, in_chain](const engine::TimerEvent&) {
                                                 auto t = std::static_pointer_cast<Tile>(w.lock());
                                                 if (!t) return;
                                                 pop_tile(*t);
                                                 // Only chain tiles clear the bad bugs beside them.
                                                 // Tiles popped by a blast do not, though bad bugs
                                                 // lying in the blast pop with it.
                                                 if (in_chain) destroy_bad_around(*t);
                                               })));
  }
  mini.debug("move of " + std::to_string(n) + " pops " + std::to_string(pop_total) + " cells at " +
        std::to_string(per_tile_points) + " points");
  cancel_timer("refill");
  // Waits 250 ms beyond the last pop, since the refill sorts tiles by their popped flag: a plain
  // chain of three refills after 3 * 30 + 250 = 340 ms.
  timers.set("refill", lib_object::timers().after(largest * 30.0 + 250, guard([this, largest](const engine::TimerEvent&) {
                                                    // The extra move depends on the latest turn, not on
                                                    // the number of tiles. A chain of 14 whose blast
                                                    // runs 7 cells further reaches turn 21 and earns it.
                                                    if (largest > 20) add_move();
                                                    refill_board();
                                                  })));
}

// Looks at the four cells that share a side with the tile, not at the diagonals.
void MinigameBugConnect::destroy_bad_around(Tile& tile) {
  const int di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
  for (int k = 0; k < 4; ++k) {
    Tile* n = at(tile.i + di[k], tile.j + dj[k]);
    if (!n || n->color != kBad) continue;
    sound("connect_x_bug");
    pop_tile(*n);
  }
}

void MinigameBugConnect::pop_tile(Tile& tile) {
  // A bad bug can be reached by several chain tiles and by a blast. Leaving early on the second
  // call keeps it from being counted or scored twice.
  if (tile.poped) return;
  tile.poped = true;
  tile.direction = tile.original_direction = 0;
  if (tile.color == kBad) --bad_count;
  tile.pop();
  score += per_tile_points;
  if (auto u = ui.lock()) {
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = per_tile_points;
    n.group = layers["front"];
    n.x = tile.x;
    n.y = tile.y;
    n.size = 15;
    n.fade = 175;
    n.distance = 20;
    u->set_score_text(score, n);
  }
}

// Chooses evenly among the fruits that are not power-ups yet and answers false when there is none,
// which continue_callback uses to stop early.
bool MinigameBugConnect::award_power_up(bool silent) {
  std::vector<Tile*> open;
  for (auto& column : board)
    for (auto& t : column)
      if (is_fruit(t.get()) && !t->shines) open.push_back(t.get());
  if (open.empty()) return false;
  open[static_cast<std::size_t>(rnd()(1, static_cast<long long>(open.size()))) - 1]->shine(false, silent);
  return true;
}

// ---- refill and reshuffle ----

int MinigameBugConnect::pick_color(int i, int j, int cap) {
  // Also keeps the count of colours between 1 and 5, the range the array below has room for.
  const int C = std::clamp(record ? record->colors : 2, 1, 5);
  // Counts the colours in the 3 by 3 block about the cell. The cell's present tile is included,
  // and so are popped tiles that have not been replaced.
  std::array<int, 6> count{};
  for (int a = i - 1; a <= i + 1; ++a)
    for (int b = j - 1; b <= j + 1; ++b)
      if (Tile* t = at(a, b); t && t->color >= 1 && t->color <= 5) ++count[t->color];
  int m = count[1];
  for (int c = 2; c <= C; ++c) m = std::min(m, count[c]);
  // Guarantees that the draw below ends. With counts 5 and 3 and a cap of 2 no colour would be
  // under the cap; the limit becomes max(2, 3 + 1) = 4, and the colour counted 3 times can be
  // drawn.
  const int limit = std::max(cap, m + 1);
  int c;
  do {
    c = static_cast<int>(rnd()(1, C));
  } while (count[c] >= limit);
  return c;
}

bool MinigameBugConnect::has_three_of_a_color() const {
  std::array<int, 6> count{};
  for (const auto& column : board)
    for (const auto& t : column)
      if (is_fruit(t.get())) ++count[t->color];
  return std::any_of(count.begin() + 1, count.end(), [](int n) { return n >= 3; });
}

namespace {
// The most tiles of its own colour any fruit has in its block, itself included.
int densest_block(const MinigameBugConnect& g) {
  int best = 0;
  for (int i = 1; i <= kColumns; ++i)
    for (int j = 1; j <= kRows; ++j) {
      const Tile* t = g.at(i, j);
      if (!is_fruit(t)) continue;
      int n = 0;
      for (int a = i - 1; a <= i + 1; ++a)
        for (int b = j - 1; b <= j + 1; ++b)
          if (const Tile* o = g.at(a, b); is_fruit(o) && o->color == t->color) ++n;
      best = std::max(best, n);
    }
  return best;
}
}  // namespace

// A chain of three needs a middle tile with two neighbours of its colour, which means three in the
// middle tile's block. The colour count comes first because it is cheaper and rules out boards
// where the block search cannot succeed.
bool MinigameBugConnect::is_move_possible() const { return has_three_of_a_color() && densest_block(*this) >= 3; }

bool MinigameBugConnect::is_spread_out(int limit) const { return densest_block(*this) < limit; }

// Writes only the new cell. The old one keeps its pointer, so the caller must fill each cell that
// tiles leave, and must itself hold the tiles whose cells are overwritten.
void MinigameBugConnect::move_tile(Tile& tile, int i, int j) {
  tile.i = i;
  tile.j = j;
  tile.name = "tile_" + std::to_string(i) + "_" + std::to_string(j);
  board[i - 1][j - 1] = std::static_pointer_cast<Tile>(tile.shared_from_this());
}

// Works column by column: popped tiles are listed first, then the survivors from top to bottom,
// and the list is laid onto rows 1 to 6. With rows 2 and 5 popped, rows 1 and 2 get new tiles, old
// row 1 falls to 3, 3 to 4, 4 to 5, and row 6 stays. The list also keeps tiles alive while their
// cells are overwritten.
void MinigameBugConnect::refill_board() {
  const int cap = record ? record->different : 10;
  double E = 0;
  int sounding = 0;
  for (int i = 1; i <= kColumns; ++i) {
    std::vector<TilePtr> order, kept;
    std::vector<int> old_row;
    for (int j = 1; j <= kRows; ++j)
      if (board[i - 1][j - 1]->poped) order.push_back(board[i - 1][j - 1]);
    const int m = static_cast<int>(order.size());
    for (int j = 1; j <= kRows; ++j)
      if (!board[i - 1][j - 1]->poped) order.push_back(board[i - 1][j - 1]);
    bool sound_armed = false;
    for (int k = 1; k <= kRows; ++k) {
      TilePtr t = order[k - 1];
      const int was = t->j;
      // Lower rows start first and columns follow from left to right: row 6 of column 1 waits 15
      // ms, row 1 of column 8 waits 75 + 120 = 195 ms.
      const double delay = (6 - k) * 15.0 + i * 15.0;
      double cy, cx;
      cell_centre(i, k, cx, cy);
      double landing = -1;
      if (!t->poped) {
        const int d = k - was;
        if (d > 0) {
          move_tile(*t, i, k);
          t->cancel_transition("fall");
          t->transitions.set("fall", tween(t, {{"y", cy}}, d * 50.0 + 400 + (6 - k) * 35.0, "", delay));
          // This is the delay plus the fall's duration, since 35 and 15 per row add up to 50. It
          // must change whenever either of the two does, or the sounds and settle come at the
          // wrong time.
          landing = d * 50.0 + 400 + (6 - k) * 50.0 + i * 15.0;
        } else {
          board[i - 1][k - 1] = t;
        }
      } else {
        t->name = "tile_popped";
        // Drawn before new_bug puts the fresh tile on the board, so the colour is counted against
        // what the cell and its neighbours hold now.
        const int colour = pick_color(i, k, cap);
        TilePtr fresh = new_bug(i, k);
        // Each fresh tile starts m rows above its own cell, where m is the number popped in the
        // column. All of them start above the top row and keep their spacing as they fall.
        fresh->y = cy - kPitch * m;
        fresh->new_bug(colour);
        fresh->alpha = 0;
        fresh->transitions.set("fade_in", tween(fresh, {{"alpha", 1}}, 400, ""));
        fresh->cancel_transition("fall");
        fresh->transitions.set("fall", tween(fresh, {{"y", cy}}, m * 50.0 + 400 + (6 - k) * 35.0, "", delay));
        landing = m * 50.0 + 400 + (6 - k) * 50.0 + i * 15.0;
      }
      if (landing >= 0) E = std::max(E, landing);
      // A column sounds once, timed by its first slot filled from a different row, and at most
      // four columns sound in one refill.
      if (k != was && !sound_armed) {
        sound_armed = true;
        if (sounding < 4) {
          ++sounding;
          const std::string key = "landing_sound_" + std::to_string(i);
          cancel_timer(key);
          timers.set(key, lib_object::timers().after(landing + 50, guard([this](const engine::TimerEvent&) {
                                                      sound("connect_new_bug");
                                                    })));
        }
      }
    }
  }
  cancel_timer("settle");
  // Set from the latest landing on the board, less 100 ms. When nothing moved E is 0 and settle
  // follows at once instead of getting a negative delay.
  timers.set("settle", lib_object::timers().after(std::max(0.0, E - 100), guard([this](const engine::TimerEvent&) { settle(); })));
}

// Runs after every refill, those of continue_callback included. Setting released_length to 0 keeps
// a later refill from paying out the same long chain again.
void MinigameBugConnect::settle() {
  if (released_length >= 5) award_power_up();
  released_length = 0;
  chain.clear();
  chain_last = nullptr;
  cancel_timer("end_move");
  timers.set("end_move", lib_object::timers().after(100, guard([this](const engine::TimerEvent&) { end_of_move(); })));
}

// The delay runs along the diagonals, from 25 ms at (1, 1) to 325 ms at (8, 6). The tile is looked
// up when the timer fires, because another may stand in the cell by then.
void MinigameBugConnect::bugs_up() {
  for (int i = 1; i <= kColumns; ++i)
    for (int j = 1; j <= kRows; ++j) {
      const std::string key = "updown_" + std::to_string(i) + "_" + std::to_string(j);
      cancel_timer(key);
      timers.set(key, lib_object::timers().after((i + j - 1) * 25.0, guard([this, i, j](const engine::TimerEvent&) {
                                                   if (Tile* t = at(i, j); is_fruit(t)) t->up();
                                                 })));
    }
}

void MinigameBugConnect::bugs_down(bool with_bad) {
  for (int i = 1; i <= kColumns; ++i)
    for (int j = 1; j <= kRows; ++j) {
      // The same keys as in bugs_up, so a tile sent down drops its pending move up and the two
      // cannot run out of order.
      const std::string key = "updown_" + std::to_string(i) + "_" + std::to_string(j);
      cancel_timer(key);
      timers.set(key, lib_object::timers().after((i + j - 1) * 25.0, guard([this, i, j, with_bad](const engine::TimerEvent&) {
                                                   Tile* t = at(i, j);
                                                   if (is_fruit(t) || (with_bad && t && t->color == kBad)) t->down();
                                                 })));
    }
}

// Recolours or rearranges the fruits until a chain is possible. The board changes inside a timer
// 800 ms on, when the last move up, at 325 ms, has long started.
void MinigameBugConnect::shuffle_bugs(bool regenerate, bool new_bugs) {
  // With more than 45 of the 48 cells bad at most two fruits are left, too few for a chain, so the
  // run ends without a shuffle.
  if (bad_count > 45) {
    cancel_timer("death");
    timers.set("death", lib_object::timers().after(250, guard([this](const engine::TimerEvent&) { death_callback(); })));
    return;
  }
  // Rearranging cannot help when no colour has three fruits; only new colours can.
  if (!has_three_of_a_color()) regenerate = true;
  bugs_up();
  sound("connect_shuffle");
  cancel_timer("shuffle");
  timers.set("shuffle", lib_object::timers().after(800, guard([this, regenerate, new_bugs](const engine::TimerEvent&) {
    // Bad bugs go in before the search, so that a possible move is looked for on the board as it
    // will be played.
    if (new_bugs) place_bad_bugs();
    shuffle_tries = 0;
    if (regenerate) {
      for (int tries = 0; tries < 101; ++tries) {
        ++shuffle_tries;
        if (record) {
          // Every tenth try lets colours crowd more and every thirtieth takes one colour away, so
          // chains become likelier. After 30 tries different has risen by 3 and colors dropped by
          // 1, and as both are stored in record, later refills of the level use them too.
          if (shuffle_tries % 10 == 0) ++record->different;
          if (shuffle_tries % 30 == 0) record->colors = std::max(1, record->colors - 1);
        }
        const int cap = record ? record->different : 10;
        for (int i = 1; i <= kColumns; ++i)
          for (int j = 1; j <= kRows; ++j)
            if (Tile* t = at(i, j); is_fruit(t)) t->new_bug(pick_color(i, j, cap), t->shines, true, true);
        if (is_move_possible()) break;
      }
    } else {
      std::vector<TilePtr> fruits;
      std::vector<std::pair<int, int>> cells;
      for (int i = 1; i <= kColumns; ++i)
        for (int j = 1; j <= kRows; ++j)
          if (is_fruit(at(i, j))) {
            fruits.push_back(board[i - 1][j - 1]);
            cells.emplace_back(i, j);
          }
      // Looser than the cap for new colours, as a plain shuffle can only move the colours it has.
      const int limit = 3 + (record ? record->different : 10);
      for (int tries = 0; tries < 101; ++tries) {
        ++shuffle_tries;
        for (std::size_t k = fruits.size(); k >= 2; --k)
          std::swap(fruits[k - 1], fruits[static_cast<std::size_t>(rnd()(1, static_cast<long long>(k))) - 1]);
        for (std::size_t k = 0; k < fruits.size(); ++k) {
          // The fruits are dealt back onto the very cells they were taken from, so each cell is
          // filled again and bad bugs keep their places.
          move_tile(*fruits[k], cells[k].first, cells[k].second);
          cell_centre(cells[k].first, cells[k].second, fruits[k]->x, fruits[k]->y);
        }
        if (is_move_possible() && is_spread_out(limit)) break;
      }
    }
    bugs_down(new_bugs);
    set_touch_blocker(false);
    // The search may use up its 101 tries; the last arrangement then stays, and without a possible
    // chain the run ends after 500 ms.
    if (!is_move_possible()) {
      mini.debug("no chain after " + std::to_string(shuffle_tries) + " tries");
      cancel_timer("death");
      timers.set("death", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) { death_callback(); })));
    }
  })));
}

// ---- levels, moves and bad bugs ----

void MinigameBugConnect::new_level() {
  ++level;
  // Kept before the bonus ticks start to use up the moves; it decides how long the next level
  // waits.
  const int moves_before = moves_left;
  if (level > 1 && moves_left > 0) {
    bonus_list_.clear();
    for (auto& column : board)
      for (auto& t : column)
        if (is_fruit(t.get()) && !t->shines) bonus_list_.push_back(t.get());
    cancel_timer("bonus");
    // One tick every 250 ms for each move left. With 4 moves the ticks end after 1000 ms and the
    // level starts at 4 * 275 + 100 = 1200 ms, so the bonus is paid in full before moves_left is
    // set anew.
    timers.set("bonus", lib_object::timers().after(250, guard([this](const engine::TimerEvent& e) { bonus_tick(e.count, bonus_list_); }),
                                                  moves_left));
  }
  cancel_timer("level");
  timers.set("level", lib_object::timers().after(moves_before * 275.0 + 100, guard([this](const engine::TimerEvent&) {
                                                   level_start();
                                                 })));
}

void MinigameBugConnect::bonus_tick(int tick, std::vector<Tile*>& list) {
  // Every fourth leftover move makes one more power-up. The tile leaves the list, so none is
  // chosen twice.
  if (tick % 4 == 0 && !list.empty()) {
    const auto k = static_cast<std::size_t>(rnd()(1, static_cast<long long>(list.size()))) - 1;
    Tile* t = list[k];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
    t->shine();
  }
  use_move();
  sound("connect_left_moves");
  // The level has already gone up: moves left over from level 3 are paid at level 4's rate, 24
  // points each.
  const int B = bonus_per_move(level);
  score += B;
  if (auto u = ui.lock()) {
    const auto b = minigame_scene::screen_bounds();
    minigame_lib_ui::MinigameUi::Notice n;
    n.inc_score = B;
    n.x = b.left + 84;
    n.y = b.top + 20;
    n.size = 20;
    n.fade = 250;
    n.distance = -75;
    u->set_score_text(score, n);
  }
}

// Draws the record first, then sets both move counts before the bar is refreshed, as the bar shows
// one against the other. The first level is coloured at once; later ones go through a shuffle that
// also places the bad bugs.
void MinigameBugConnect::level_start() {
  if (level >= 2)
    if (auto u = ui.lock()) u->increase_game_level();
  record = draw_level_record(level, rnd());
  moves_left = record->moves;
  moves_max = record->moves;
  set_bar();
  mini.debug("level " + std::to_string(level) + ": " + std::to_string(record->colors) + " colours, " +
        std::to_string(record->bugs) + " bad bugs, " + std::to_string(record->moves) + " moves");
  if (level == 1)
    colour_first_level();
  else
    shuffle_bugs(true, true);
}

void MinigameBugConnect::colour_first_level() {
  // Both colours are drawn freely, without the crowding limit of pick_color, until a chain exists
  // or 1000 tries are used.
  for (int tries = 0; tries < 1000; ++tries) {
    for (auto& column : board)
      for (auto& t : column) t->new_bug(static_cast<int>(rnd()(1, 2)), false, true, true);
    bad_count = 0;
    if (is_move_possible()) break;
  }
  place_bad_bugs();
  for (auto& column : board)
    for (auto& t : column) t->down();
}

void MinigameBugConnect::place_bad_bugs() {
  static constexpr int starts[] = {1, 4, 5, 8};
  const int c = starts[rnd()(1, 4) - 1];
  // Three touching cells at the bottom: column 4 gives (4, 6), (3, 6) and (5, 6). At the side
  // columns the neighbour off the board is replaced by the cell above, so column 1 gives (1, 6),
  // (1, 5) and (2, 6).
  const std::pair<int, int> cells[] = {{c, 6}, c == 1 ? std::pair{1, 5} : std::pair{c - 1, 6},
                                       c == 8 ? std::pair{8, 5} : std::pair{c + 1, 6}};
  for (const auto& [i, j] : cells) at(i, j)->new_bug(kBad, false, true, true);
  // The first three are part of the record's number; the others grow out of them. A level with 12
  // bad bugs grows 9.
  const int more = (record ? record->bugs : 16) - 3;
  for (int k = 0; k < more; ++k) spawn_bad_bug(true);
  // Recorded after placing, so that end_of_move measures the first move against the full number.
  bad_mark = bad_count;
}

// Grows the bad bugs where they are densest. Among those with a plain fruit around them it takes
// the one with the most bad bugs in its block, and turns one of its fruits. Power-ups are spared,
// and nothing happens when no bad bug has a fruit to take.
void MinigameBugConnect::spawn_bad_bug(bool silent) {
  Tile* best = nullptr;
  int best_weight = -1;
  auto open_fruits = [this](const Tile& t) {
    std::vector<Tile*> out;
    for (int a = t.i - 1; a <= t.i + 1; ++a)
      for (int b = t.j - 1; b <= t.j + 1; ++b)
        if (Tile* o = at(a, b); is_fruit(o) && !o->shines) out.push_back(o);
    return out;
  };
  for (int i = 1; i <= kColumns; ++i)
    for (int j = 1; j <= kRows; ++j) {
      Tile* t = at(i, j);
      if (!t || t->poped || t->color != kBad || open_fruits(*t).empty()) continue;
      int weight = 0;
      for (int a = i - 1; a <= i + 1; ++a)
        for (int b = j - 1; b <= j + 1; ++b)
          if (Tile* o = at(a, b); o && !o->poped && o->color == kBad) ++weight;
      // The strict comparison lets the first one found win a tie, going down each column from the
      // left.
      if (weight > best_weight) {
        best_weight = weight;
        best = t;
      }
    }
  if (!best) return;
  auto open = open_fruits(*best);
  Tile* victim = open[static_cast<std::size_t>(rnd()(1, static_cast<long long>(open.size()))) - 1];
  if (silent) {
    victim->new_bug(kBad, false, true, true);
  } else {
    sound("connect_new_x");
    victim->new_bug(kBad, false, true, false);
  }
}

// The order of the tests matters: clearing the last bad bug wins even when it took the last move,
// and only then does running out of moves end the run.
void MinigameBugConnect::end_of_move() {
  power_up_mode = false;
  if (bad_count == 0) {
    new_level();
    return;
  }
  if (moves_left <= 0) {
    death_callback();
    return;
  }
  // The bad bugs spread only after a move that removed none of them. The mark is then taken after
  // the spreading, so the new ones are not held against the next move.
  if (bad_count == bad_mark && record)
    for (int k = 0; k < record->spread; ++k) spawn_bad_bug(false);
  bad_mark = bad_count;
  // Tested after the spreading, which may have broken the last chain. On the shuffle's path touch
  // is given back by the shuffle itself.
  if (!is_move_possible())
    shuffle_bugs();
  else
    set_touch_blocker(false);
}

void MinigameBugConnect::set_bar() {
  if (auto u = ui.lock()) u->set_progress_moves(moves_max.value_or(moves_left), moves_left);
}

void MinigameBugConnect::use_move() {
  --moves_left;
  set_bar();
}

void MinigameBugConnect::add_move() {
  ++moves_left;
  // The maximum rises with the moves, so the bar is never asked to show more moves than its full
  // length.
  if (!moves_max || moves_left > *moves_max) moves_max = moves_left;
  set_bar();
}

void MinigameBugConnect::take_clover() {
  // Set before anything else, together with the end of hit testing below, so a second touch cannot
  // earn another move.
  clover_found = true;
  sound("block_hint");
  auto area = items["4clover"];
  area->is_hit_testable = false;
  auto& k = particles();
  k.follow("CloverStarsEmitter", area);
  k.start("CloverStarsEmitter");
  const auto b = minigame_scene::screen_bounds();
  // The bar's place and the view's left edge in the layer's units.
  double bar_x = 0, bar_y = 0, left = 0, top = 0;
  layers["front"]->content_to_local(b.left + 160, b.top + 22, bar_x, bar_y);
  layers["front"]->content_to_local(b.left, b.top, left, top);
  std::weak_ptr<Node> w = area;
  // The move is granted when the clover arrives at the bar, not at the touch.
  transitions.set("clover", tween(area, {{"x", bar_x}, {"y", bar_y}}, 200, "inSine", 0, guard([this, w, left] {
    add_move();
    auto a = w.lock();
    if (!a) return;
    // The stars drift along the bar: out to the edge and back twice, swinging up and down.
    const double home_x = a->x, home_y = a->y;
    engine::tween::Params px(200);
    px.iterations = 1;
    // Four steps of 200 ms sideways and eight of 100 ms up and down both take 800 ms, so the two
    // runs end together at the clover's place on the bar.
    auto x_run = std::make_shared<std::vector<double>>(std::vector<double>{left, home_x, left + 10, home_x});
    auto y_run = std::make_shared<std::vector<double>>(
        std::vector<double>{home_y - 10, home_y, home_y + 10, home_y, home_y - 10, home_y, home_y + 10, home_y});
    auto step_x = std::make_shared<std::function<void(std::size_t)>>();
    // The function refers to itself weakly, as a shared pointer stored inside it would keep it
    // alive for ever. drift_steps_ holds it for the game and each running step holds it for the
    // next.
    std::weak_ptr<std::function<void(std::size_t)>> wx = step_x;
    *step_x = [this, w, x_run, wx](std::size_t at) {
      auto node = w.lock();
      auto self = wx.lock();
      // Ends the run at the end of the list, or as soon as the clover is gone.
      if (!node || !self || at >= x_run->size()) return;
      transitions.set("clover_x", tween(node, {{"x", (*x_run)[at]}}, 200, "", 0, guard([self, at] { (*self)(at + 1); })));
    };
    auto step_y = std::make_shared<std::function<void(std::size_t)>>();
    std::weak_ptr<std::function<void(std::size_t)>> wy = step_y;
    *step_y = [this, w, y_run, wy](std::size_t at) {
      auto node = w.lock();
      auto self = wy.lock();
      if (!node || !self || at >= y_run->size()) return;
      transitions.set("clover_y", tween(node, {{"y", (*y_run)[at]}}, 100, "", 0, guard([self, at] { (*self)(at + 1); })));
    };
    drift_steps_ = {step_x, step_y};
    (*step_x)(0);
    (*step_y)(0);
  })));
}

// ---- the frame's callbacks and the end ----

void MinigameBugConnect::pause_callback() {
  minigame_scene::toggle_pause(*this, paused);
}

// Can be reached from a timer or from end_of_move. The pending end is cancelled first, so only one
// is waiting at a time.
void MinigameBugConnect::death_callback() {
  set_touch_blocker(true);
  cancel_timer("death_controller");
  minigame_scene::end_after(*this, "death_controller", 1000, false);
}

// Puts a lost run back into play without giving touch back itself: each refill sets the settle
// timer anew, and after the last one settle and end_of_move decide how play goes on.
void MinigameBugConnect::continue_callback() {
  if (moves_left < 1) {
    moves_left = 8;
    set_bar();
  }
  for (int i = 1; i <= kColumns; ++i) {
    Tile* lowest = nullptr;
    for (int j = kRows; j >= 1 && !lowest; --j)
      if (is_fruit(at(i, j))) lowest = at(i, j);
    if (!lowest) continue;
    // Clears the bad bugs beside the column's lowest fruit. The refill follows at once, so the
    // next column is judged on a board without popped tiles.
    destroy_bad_around(*lowest);
    refill_board();
  }
  // At most five power-ups, and no more than there are fruit cells: with 46 bad bugs, 48 - 46 = 2.
  // Only the first is awarded with its sound.
  const int count = std::min(48 - bad_count, 5);
  for (int k = 0; k < count; ++k)
    if (!award_power_up(k > 0)) break;
}

void MinigameBugConnect::destroy() {
  if (destroyed()) return;
  // Chain sounds are played with a changing value, so the pitch of all 32 channels is put back to
  // 1 for whatever plays next.
  if (settings::flag(globals().zerilo_settings, "allow_pitch"))
    if (auto* a = sounds::audio())
      for (int ch = 1; ch <= 32; ++ch) a->set_pitch(ch, 1);
  if (score > 0) utils::logEvent("minigame_easter_egg", {{"claimed", clover_found ? 1 : 0}});
  // The raw pointers go before the tiles they point to, and the base class is taken down last.
  chain.clear();
  focus = nullptr;
  chain_last = nullptr;
  bonus_list_.clear();
  drift_steps_.clear();
  for (auto& column : board)
    for (auto& t : column) t.reset();
  tile_pool_.clear();
  pools_.clear();
  LibObject::destroy();
}

// Creation takes two steps because create needs a shared pointer to the object, which does not
// exist yet inside the constructor.
MinigameBugConnectPtr new_minigame_bug_connect() {
  auto g = std::make_shared<MinigameBugConnect>();
  g->create();
  return g;
}

// ---- the scene ----

namespace {

// Ties the game to the common scene frame, which builds it through the given function; only the
// moves bar is added here.
class BugConnectScene : public minigame_scene::SimpleGameScene<MinigameBugConnect> {
 public:
  BugConnectScene() : SimpleGameScene("mng_bg_music", [] { return new_minigame_bug_connect(); }, nullptr, "MINIGAME BUG CONNECT") {}

 protected:
  void after_frame() override {
    SimpleGameScene::after_frame();
    auto u = ui();
    // The frame may come up without a game or without its interface, and then there is nothing to
    // attach the bar to. The bar's height, 22 below the view's top, is also where take_clover
    // sends the clover, so the two must change together.
    if (!made() || !u) return;
    // The frame's row for this game has no bar: the scene adds the moves bar.
    u->init_progress_bar(minigame_scene::screen_bounds().top + 22);
  }
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  // Registers under the same name the game object carries, with a function that makes a new scene
  // at each call.
  composer.register_scene(kScene, [] { return std::make_shared<BugConnectScene>(); });
}

}  // namespace game::minigame_bug_connect
