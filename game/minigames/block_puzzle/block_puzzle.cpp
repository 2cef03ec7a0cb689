/*
 * Runs a puzzle in which scattered pieces are dragged on a grid until they fill a rectangle. A
 * level starts in new_level, which picks a layout for n pieces; build_board lays the pieces out
 * solved, scatters them and hands over to appear, which lets touches in once the last piece has
 * shown. From then on the occupancy grid is the shared truth: picking a piece up clears its cells,
 * dropping it marks the cells it will land on, and each drop is followed by a test for the solved
 * rectangle. Solving pays points, plays the effects and clears the board on timers. Tiles,
 * shadows, outline cells and ghosts are pooled between levels, and pieces are reused by index.
 */
#include "game/minigames/block_puzzle/block_puzzle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_block_puzzle {

namespace {

using engine::display::Group;
using engine::display::GroupPtr;
using engine::display::NodePtr;

constexpr const char* kScene = "minigame_block_puzzle";
constexpr const char* kPrefix = "MINIGAME BLOCK PUZZLE";
constexpr const char* kImages = "images/minigames/minigame_block_puzzle/";
constexpr const char* kUi = "images/minigames/ui_minigames/";

constexpr minigame_scene::Kit mini{kPrefix, kImages};
using minigame_scene::particles;

// Content position of a node's origin.
[[maybe_unused]] void content_pos(const engine::display::Node& n, double& x, double& y) {
  x = 0;
  y = 0;
  n.local_to_content(0, 0, x, y);
}

}  // namespace

// Maps a value to steps 20 wide that are centred on multiples of 20, then clamps to 1..6. For
// example 10 gives ceil(20 / 20) = 1, 11 gives ceil(1.05) = 2, and 111 would give 7 but is held at
// 6.
int difficulty_of(double v) { return std::clamp(static_cast<int>(std::ceil((v + 10) / 20)), 1, 6); }

MinigameBlockPuzzle::MinigameBlockPuzzle() { name = kScene; }

// Needs the layers before anything else, because both emitters below are put into them. It cannot
// be folded into the constructor: build_layers calls shared_from_this(), which works only once a
// shared_ptr owns the object.
void MinigameBlockPuzzle::create() {
  build_layers();
  difficulty = read_difficulty();
  memory = load_memory();
  // Hint and star particles: made once for the visit, deleted by the scene's clean-up.
  auto& k = particles();
  const std::string particle = "images/minigames/minigame_pirate_battle/r_particle.png";
  engine::particles::Settings hint;
  hint.images = {particle};
  hint.width = hint.height = 21;
  hint.lifetime = 800;
  hint.alpha = 0.9;
  hint.scale = 0.7;
  hint.scale_spread = 0.3;
  hint.spin = 180;
  hint.spin_spread = 180;
  hint.shape = engine::particles::Shape::ring;
  hint.fade_out = -1.2;
  k.create_type("Hint", hint);
  k.create_emitter("HintEmitter");
  k.set_group("HintEmitter", layers["particles"]);
  k.attach("HintEmitter", "Hint", 100, 300);
  const auto b = minigame_scene::screen_bounds();
  engine::particles::Settings stars;
  stars.images = {particle};
  stars.width = stars.height = 21;
  stars.lifetime = 2500;
  stars.alpha = 0;
  stars.fade_in = 0.8;
  stars.alpha_cap = 0.8;
  stars.fade_out = -0.8;
  stars.fade_out_delay = 1250;
  stars.scale = 0.2;
  stars.grow = 0.3;
  stars.scale_cap = 0.6;
  stars.tint = {1, 1, 0.7f, 1};
  stars.shape = engine::particles::Shape::disc;
  stars.radius = b.W / 2;
  k.create_type("Stars", stars);
  k.create_emitter("StarsEmitter", b.cx, b.cy, 0, false, true);
  k.set_group("StarsEmitter", layers["background"]);
  k.attach("StarsEmitter", "Stars", 2, 1000);
  k.start("StarsEmitter");
  // The entry itself is the lock: use_hint refuses while "hint_ready" is in timers, so hints open
  // 500 ms after creation, when the callback erases it.
  timers.set("hint_ready", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) { timers.erase("hint_ready"); })));
}

void MinigameBlockPuzzle::build_layers() {
  for (const char* l : {"background", "back", "game", "front", "hint", "glow", "particles", "no_touch", "recycled"}) add_layer(l);
  // Pooled nodes are parked in this hidden layer between uses, so give_back need not hide them one
  // by one.
  layers["recycled"]->is_visible = false;
  const auto b = minigame_scene::screen_bounds();
  auto bg = std::make_shared<engine::display::Image>(mini.img("bg"), b.W, b.H);
  bg->name = "bg";
  bg->x = b.cx;
  bg->y = b.cy;
  layers["background"]->insert(bg);
  auto stars = std::make_shared<engine::display::Image>("images/outside/stars.png", 672, 360);
  stars->name = "stars";
  stars->x = b.cx;
  stars->y = b.cy;
  layers["background"]->insert(stars);
  auto blocker = std::make_shared<engine::display::Rect>(b.W, b.H);
  blocker->name = "no_touch";
  blocker->x = b.cx;
  blocker->y = b.cy;
  blocker->is_visible = false;
  // Returning true consumes the touch, so nothing under the blocker gets it. The rectangle stays
  // invisible; set_touch_blocker turns it on and off through is_hit_testable alone.
  blocker->add_touch_listener([](const engine::TouchEvent&) { return true; });
  layers["no_touch"]->insert(blocker);
  items["no_touch"] = blocker;
  // The background and the touch blocker cover the view at any shape the window takes, and the
  // stars stand at its middle.
  window_edges::follow(shared_from_this(), [this, covers = std::vector<std::weak_ptr<engine::display::Node>>{bg, blocker},
                                            w = std::weak_ptr<engine::display::Node>(stars)] {
    // The bounds are read afresh on each call, as the values captured while building would be
    // stale after a resize. The nodes are held weakly, so this callback does not keep them alive.
    const auto v = minigame_scene::screen_bounds();
    for (const auto& c : covers)
      if (auto n = c.lock()) n->set_width(v.W), n->set_height(v.H), n->x = v.cx, n->y = v.cy;
    if (auto n = w.lock()) n->x = v.cx, n->y = v.cy;
    // create() makes this emitter only after build_layers has returned, so the check covers a call
    // that comes before it exists.
    if (auto& k = particles(); k.has_emitter("StarsEmitter")) k.set_position("StarsEmitter", v.cx, v.cy);
  });
  // The board stands in the view's band under the frame's bar: laid from the view's edges when a
  // level is built, and moved with the view's middle after each change of the window's shape (the
  // middle of that band moves as the view's does), a piece held or in flight with it.
  window_edges::Objects::List board;
  for (const char* l : {"back", "game", "front", "hint", "glow", "particles"}) board.push_back(layers[l]);
  window_edges::keep_at_middle(shared_from_this(), std::move(board));
  // The hint layer blinks for the whole visit; it only shows while it holds ghost tiles.
  auto hint = layers["hint"];
  hint->alpha = 0.65;
  engine::tween::Params pulse(1500);
  pulse.iterations = 0;
  // Down to 0.15 and back up within each pass.
  pulse.easing_fn = [](double t, double d, double b, double c) {
    // Sine squared is 0 at both ends of a pass and 1 in the middle. With b = 0.65 and c = -0.5,
    // alpha is 0.65 at 0 ms, 0.15 at 750 ms and 0.65 again at 1500 ms, so passes join without a
    // jump. A zero duration is read as the end of the pass instead of dividing by it.
    const double k = std::sin(3.141592653589793 * (d > 0 ? t / d : 1));
    return b + c * k * k;
  };
  transitions.set("hint_pulse", lib_object::tweens().to(hint, {{"alpha", 0.15}}, pulse));
  set_touch_blocker(false);
}

void MinigameBlockPuzzle::set_touch_blocker(bool on) {
  if (auto b = items["no_touch"]) b->is_hit_testable = on;
}

// Keeps the last 64 names asked for, whether or not a channel was found to play them. The pitch is
// set on the channel after the sound has started, and only for a positive channel number;
// destroy() puts the channels back to 1.
void MinigameBlockPuzzle::sound(const std::string& name, double pitch) {
  sounds_played.push_back(name);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  const int ch = sounds::play_sound(name);
  if (ch > 0 && settings::flag(globals().zerilo_settings, "allow_pitch"))
    if (auto* a = sounds::audio()) a->set_pitch(ch, pitch);
}

// Shrinks to 0.9, swells to 1.1 and settles at 1 in 80 + 70 + 60 = 210 ms, then calls done if
// there is one. The steps are set up last to first because each callback copies the parameters of
// the step after it. The key comes from the node's name, so nodes that bounce at the same time
// need different names.
void MinigameBlockPuzzle::bounce(const NodePtr& node, std::function<void()> done) {
  const std::string key = "bounce_" + node->name;
  engine::tween::Params a(80), b(70), c(60);
  c.on_complete = guard([done] {
    if (done) done();
  });
  b.on_complete = guard([this, node, c, key] { transitions.set(key, lib_object::tweens().to(node, {{"xScale", 1}, {"yScale", 1}}, c)); });
  a.on_complete = guard([this, node, b, key] { transitions.set(key, lib_object::tweens().to(node, {{"xScale", 1.1}, {"yScale", 1.1}}, b)); });
  transitions.set(key, lib_object::tweens().to(node, {{"xScale", 0.9}, {"yScale", 0.9}}, a));
}

// ---- tiles and their pools ----

NodePtr MinigameBlockPuzzle::take(const std::string& pool, const std::string& file, double w, double h, Group& into) {
  // The longest parked node is reused first, and a new one is made only when the pool is empty. A
  // reused node keeps its image file, so a pool must hold a single picture, or the caller must set
  // the file as use_hint does. Name and position are also left for the caller to set.
  auto& p = pools_[pool];
  NodePtr node;
  if (!p.empty()) {
    node = p.front();
    p.erase(p.begin());
    node->set_width(w);
    node->set_height(h);
  } else {
    node = std::make_shared<engine::display::Image>(file, w, h);
    // Only new nodes are registered. The address makes the key unique because the entry holds the
    // node, so its address cannot be handed out again meanwhile.
    items[pool + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(node.get()))] = node;
  }
  // Nodes come back from clear_level faded or from an unfinished unfolding, so what those tweens
  // change is reset here.
  node->alpha = 1;
  node->x_scale = node->y_scale = 1;
  node->is_visible = true;
  into.insert(node);
  return node;
}

// The caller must also drop the node from its own list. Otherwise the next take could hand the
// same node to a second owner while the first still moves it. Null is ignored.
void MinigameBlockPuzzle::give_back(const std::string& pool, const NodePtr& node) {
  if (!node) return;
  layers["recycled"]->insert(node);
  pools_[pool].push_back(node);
}

// ---- levels ----

void MinigameBlockPuzzle::new_level() {
  colours_ = colour_list(rt().random());
  hint_used = false;
  // level_number still holds the level just left, so the first level of a visit does not count as
  // an advance.
  if (level_number >= 1)
    if (auto u = ui.lock()) u->increase_game_level();
  hint_count = 1;
  update_powerup_button();
  ++level_number;
  const auto& all = levels(n);
  level_index = choose_level(n, level_number, static_cast<int>(all.size()), memory, rt().random());
  // level_index counts from 1, hence the - 1 below. An index outside the list, as with an empty
  // list, ends here without building a board.
  if (level_index < 1 || level_index > static_cast<int>(all.size())) {
    mini.debug("ERROR - no level for " + std::to_string(n) + " pieces");
    return;
  }
  level = all[level_index - 1];
  mini.debug("level " + std::to_string(level_number) + ": " + std::to_string(n) + " pieces, number " + std::to_string(level_index));
  build_board();
}

// Each piece is first built at its solved place, which start_x and start_y remember, and only then
// moved by the scatter. Drops and hints both measure from that solved place, so it must not be
// changed while the level runs.
void MinigameBlockPuzzle::build_board() {
  const auto b = minigame_scene::screen_bounds();
  const int h = static_cast<int>(level.size()), w = level.empty() ? 0 : static_cast<int>(level[0].size());
  // The view's edges in the board's layers, which the middle may have moved.
  double left = b.left, top = b.top;
  layers["front"]->content_to_local(b.left, b.top, left, top);
  geo = geometry(n, h, w, left, top, b.W, b.H);
  // Checked before the grid and outline are resized, so a level that does not fit the board
  // touches neither.
  if (h > geo.R || w > geo.C) {
    mini.debug("ERROR TOO BIG LEVEL");
    return;
  }
  occupancy.reset(geo.R, geo.C);
  // One flat entry per cell, row by row. Rows and columns count from 1, so cell (2, 3) on a board
  // 10 wide is entry 1 * 10 + 2 = 12.
  outline.assign(static_cast<std::size_t>(geo.R * geo.C), 0);
  const double s = geo.s;
  auto shapes = pieces_of(level, geo);
  for (auto& shape : shapes) {
    Piece& p = make_piece(shape.k);
    p.shape = shape;
    p.start_x = shape.cx;
    p.start_y = shape.cy;
    p.h_size = shape.h_size;
    p.w_size = shape.w_size;
    p.busy = false;
    p.prev_x.reset();
    p.prev_y.reset();
    p.marked.clear();
    p.tiles.clear();
    p.shadows.clear();
    // Piece numbers start at 1 and wrap round the colour list: with four colours, piece 5 takes
    // index 4 % 4 = 0, the same as piece 1. An empty list falls back to colour 3.
    const int colour = colours_.empty() ? 3 : colours_[static_cast<std::size_t>(shape.k - 1) % colours_.size()];
    for (const auto& c : shape.cells) {
      // x0 and y0 lie one cell before the centre of the first column and row, because cells count
      // from 1. The tile is then stored relative to the piece's centre, so moving the group moves
      // all its tiles.
      const double x = geo.x0 + c.c * s, y = geo.y0 + c.r * s;
      auto tile = take("block" + std::to_string(colour), mini.img("block" + std::to_string(colour)), s, s, *p.front);
      tile->name = "block";
      tile->x = x - shape.cx;
      tile->y = y - shape.cy;
      p.tiles.push_back(tile);
      // The shadow picture is larger than its tile in the ratio 41 to 27: at a cell size of 27 it
      // is 41 wide and sticks out 7 on each side.
      const double side = 41 * s / 27;
      auto shadow = take("block_shadow", mini.img("block_shadow"), side, side, *p.back);
      shadow->name = "block_shadow";
      shadow->x = x - shape.cx;
      shadow->y = y - shape.cy;
      p.shadows.push_back(shadow);
      auto cell = take("grid", mini.img("grid"), s, s, *layers["back"]);
      cell->name = "grid";
      cell->x = x;
      cell->y = y;
      outline_cells_.push_back(cell);
      outline[(c.r - 1) * geo.C + (c.c - 1)] = 1;
    }
    p.group->x = shape.cx;
    p.group->y = shape.cy;
    p.hint = false;
  }
  last_scatter = scatter(shapes, geo, rt().random());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    Piece& p = *pieces[static_cast<std::size_t>(shapes[i].k - 1)];
    const auto& place = last_scatter.places[i];
    // The scatter gives whole-cell offsets from the solved place: dc = 3 at a cell size of 27
    // moves the piece 81 to the right. The piece must be placed before it is marked, since the
    // marks are worked out from the group's position.
    place_piece(p, p.start_x + place.dc * s, p.start_y + place.dr * s);
    // Every piece counts where it lies, also one the scatter found no room for.
    p.marked = occupancy.mark(cells_at(p, p.group->x, p.group->y));
  }
  if (!last_scatter.all_placed) mini.debug("scatter found no room for every piece after " + std::to_string(last_scatter.tries) + " tries");
  appear();
}

// Returns piece k, numbered from 1, and reuses the one from an earlier level if its slot is
// filled. A reused piece only has its two groups put back in their layers; its touch listener is
// already there, and adding another would handle each touch twice. Slots above the current n may
// still hold older pieces, which is why other methods compare index with n.
Piece& MinigameBlockPuzzle::make_piece(int k) {
  if (static_cast<int>(pieces.size()) < k) pieces.resize(static_cast<std::size_t>(k));
  auto& slot = pieces[static_cast<std::size_t>(k - 1)];
  if (slot) {
    layers["front"]->insert(slot->group);
    layers["game"]->insert(slot->back);
    return *slot;
  }
  slot = std::make_shared<Piece>();
  Piece& p = *slot;
  p.index = k;
  p.group = std::make_shared<Group>();
  p.group->name = "piece_" + std::to_string(k);
  p.front = std::make_shared<Group>();
  p.front->name = "front";
  p.group->insert(p.front);
  p.back = std::make_shared<Group>();
  p.back->name = "back";
  layers["front"]->insert(p.group);
  layers["game"]->insert(p.back);
  groups[p.group->name] = p.group;
  // The piece owns the group and the group owns this listener, so a strong pointer here would form
  // a cycle that never frees the piece.
  std::weak_ptr<Piece> wp = slot;
  std::weak_ptr<Node> self = weak_from_this();
  p.group->add_touch_listener([this, wp, self](const engine::TouchEvent& e) {
    auto piece = wp.lock();
    auto alive = self.lock();
    if (!piece || !alive || destroyed()) return true;
    if (e.phase == engine::TouchPhase::began) {
      pick_up(*piece, e.id, e.x, e.y);
    } else if (piece->touch_id == e.id) {
      if (e.phase == engine::TouchPhase::moved)
        drag_to(*piece, e.x, e.y);
      else
        let_go(*piece);
    }
    return true;
  });
  return p;
}

// The tiles and the shadows sit in different layers while the piece lies on the board, so both
// groups must be given the same position.
void MinigameBlockPuzzle::place_piece(Piece& p, double x, double y) {
  p.group->x = x;
  p.group->y = y;
  p.back->x = x;
  p.back->y = y;
}

std::vector<Cell> MinigameBlockPuzzle::cells_at(const Piece& p, double px, double py) const {
  // Each tile's cell, nearest whole cell from the tile's centre.
  std::vector<Cell> out;
  for (const auto& t : p.tiles) {
    // Uses the tiles' offsets unscaled, so the slight growth of a held piece does not shift its
    // cells. With y0 = 100 and a cell size of 27, a tile centre at 181 gives 81 / 27 = row 3; at
    // 195 it gives 3.52, so row 4.
    const double x = px + t->x, y = py + t->y;
    out.push_back({static_cast<int>(nearest((y - geo.y0) / geo.s)), static_cast<int>(nearest((x - geo.x0) / geo.s))});
  }
  return out;
}

// Fades the pieces in one after another and unfolds the outline meanwhile. Play opens when the
// piece numbered n has arrived, at 150 * n + 250 ms: after 1000 ms for five pieces. Until then
// ready is false and pick_up refuses.
void MinigameBlockPuzzle::appear() {
  ready = false;
  int k = 0;
  const int count = n;
  for (auto& slot : pieces) {
    if (!slot || slot->index > n) continue;
    Piece& p = *slot;
    const int i = ++k;
    for (const GroupPtr& g : {p.group, p.back}) {
      g->alpha = 0;
      g->x_scale = g->y_scale = 1.3;
    }
    engine::tween::Params t(250);
    t.delay = 150.0 * p.index;
    const int index = p.index;
    t.on_complete = guard([this, index, count] {
      // The pitch climbs with the piece number: 1.0 for piece 1, 1.2 for piece 2, 1.8 for piece 5.
      sound("block_load_bricks", 0.8 + index / 5.0);
      if (index == count) {
        set_touch_blocker(false);
        ready = true;
      }
    });
    transitions.set("appear_" + std::to_string(i), lib_object::tweens().to(p.group, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, t));
    engine::tween::Params ts(250);
    ts.delay = 150.0 * p.index;
    transitions.set("appear_back_" + std::to_string(i), lib_object::tweens().to(p.back, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, ts));
  }
  // The outline unfolds from its centre outwards.
  const double mid_r = geo.r0 + (geo.h + 1) / 2.0, mid_c = geo.L + (geo.w + 1) / 2.0;
  int i = 0;
  for (auto& cell : outline_cells_) {
    const double r = (cell->y - geo.y0) / geo.s, c = (cell->x - geo.x0) / geo.s;
    // The distance is counted in steps along rows and columns, so the cells unfold in
    // diamond-shaped rings round the middle.
    const long long d = nearest(std::abs(r - mid_r) + std::abs(c - mid_c));
    engine::tween::Params t(d == 0 ? 110 : 220.0 - 7.0 * d);
    // The delay adds up the durations of rings 1 to d, each 7 ms shorter than the last. Ring 1
    // waits 213 ms and lasts 213; ring 2 waits 440 - 21 = 419 ms and lasts 206. So a ring starts 7
    // ms before the one inside it ends.
    t.delay = d == 0 ? 110 : 220.0 * d - 7.0 * d * (d + 1) / 2;
    // A cell opens along the axis on which it lies further from the middle; a tie opens sideways.
    const bool across = std::abs(c - mid_c) >= std::abs(r - mid_r);
    if (d == 0) {
      cell->x_scale = 0.0001;
    } else if (across) {
      cell->x_scale = 0.2;
    } else {
      cell->y_scale = 0.2;
    }
    transitions.set("wave_" + std::to_string(++i), lib_object::tweens().to(cell, {{"xScale", 1}, {"yScale", 1}}, t));
  }
}

// ---- drag and drop ----

void MinigameBlockPuzzle::pick_up(Piece& p, int touch_id, double tx, double ty) {
  // busy stays set from pick-up until the piece has landed, so neither a second finger nor a touch
  // during the slide can take it.
  if (p.busy || !ready || paused) return;
  // Several pieces can be held by different fingers, so the count, not a flag, decides in let_go
  // when the back button and pause work again.
  ++held;
  if (auto u = ui.lock()) {
    u->back_button_disabled = true;
    if (auto d = u->items["disable_pause"]) d->is_hit_testable = true;
  }
  p.group->set_focus(touch_id);
  p.touch_id = touch_id;
  cancel_timer("to_back_" + std::to_string(p.index));
  layers["front"]->insert(p.group);
  // The piece gives up its own cells first; otherwise it would block itself when dropped back on
  // or near its old place.
  occupancy.unmark(p.marked);
  p.marked.clear();
  p.busy = true;
  // The shadow joins the piece's group for the drag, so its position becomes relative to that
  // group and must be 0 to stay under the tiles.
  p.back->x = p.back->y = 0;
  p.group->insert(0, p.back);
  cancel_transition("piece_" + std::to_string(p.index));
  engine::tween::Params grow(250, "outSine");
  transitions.set("piece_" + std::to_string(p.index), lib_object::tweens().to(p.group, {{"xScale", 1.05}, {"yScale", 1.05}}, grow));
  sound("block_pick");
  // Remembered before the first move, as judge_drop returns the piece here when the drop does not
  // fit.
  p.prev_x = p.group->x;
  p.prev_y = p.group->y;
  double lx = tx, ly = ty;
  if (p.group->parent()) p.group->parent()->content_to_local(tx, ty, lx, ly);
  // Keeps the gap between finger and piece centre so that the piece does not jump. Picked up at
  // 110 with its centre at 100, the gap is -10, and a finger moved to 150 puts the centre at 140.
  p.grab_dx = p.group->x - lx;
  p.grab_dy = p.group->y - ly;
}

void MinigameBlockPuzzle::drag_to(Piece& p, double tx, double ty) {
  double lx = tx, ly = ty;
  if (p.group->parent()) p.group->parent()->content_to_local(tx, ty, lx, ly);
  p.group->x = lx + p.grab_dx;
  p.group->y = ly + p.grab_dy;
}

void MinigameBlockPuzzle::let_go(Piece& p) {
  held = std::max(0, held - 1);
  if (held == 0)
    if (auto u = ui.lock()) {
      u->back_button_disabled = false;
      if (auto d = u->items["disable_pause"]) d->is_hit_testable = false;
    }
  p.group->release_focus(p.touch_id);
  p.touch_id = -1;
  const std::string key = "to_back_" + std::to_string(p.index);
  std::weak_ptr<Group> wg = p.group;
  timers.set(key, lib_object::timers().after(50, guard([this, wg, key](const engine::TimerEvent&) {
                                               timers.erase(key);
                                               if (auto g = wg.lock()) layers["front"]->insert(0, g);
                                             })));
  // The order matters: judge_drop marks the landing cells, and solved_check reads them. The level
  // can therefore be won at once, before the 100 ms slide has ended.
  judge_drop(p);
  solved_check();
}

// Tries three places in turn: the nearest whole-cell position, the place the piece was picked up
// from, then a random free cell. The cells of the chosen place are marked now, and the piece
// slides there afterwards.
void MinigameBlockPuzzle::judge_drop(Piece& p) {
  const double s = geo.s;
  const double px = p.group->x, py = p.group->y;
  auto fits = [&](double dx, double dy, bool avoid_outline, bool* on_outline = nullptr) {
    const auto cells = moved(p.shape, nearest(dy / s), nearest(dx / s));
    bool ok = true;
    for (const auto& c : cells) {
      // Asked before the outline is read, because a cell off the board would give a wrong index.
      // An outline cell only clears ok and lets the loop run on, so a blocked cell later in the
      // piece still refuses the place.
      if (!occupancy.free(c)) return false;
      if (outline[(c.r - 1) * geo.C + (c.c - 1)] == 1) {
        if (on_outline) *on_outline = true;
        if (avoid_outline) ok = false;
      }
    }
    return ok;
  };
  // Offsets are measured from the solved place and rounded to whole cells. With start_x = 100, a
  // cell size of 27 and a drop at 165, 65 / 27 = 2.41 rounds to 2, so the piece lands at 154.
  double dx = nearest((px - p.start_x) / s) * s, dy = nearest((py - p.start_y) / s) * s;
  if (!fits(dx, dy, false)) {
    dx = p.prev_x.value_or(px) - p.start_x;
    dy = p.prev_y.value_or(py) - p.start_y;
    if (!fits(dx, dy, false)) {
      // The pick-up place was taken meanwhile: a free cell, off the outline where one is.
      auto cells = occupancy.free_cells();
      shuffle(cells, rt().random());
      std::optional<std::pair<double, double>> taken, fallback;
      for (const auto& c : cells) {
        const double cdx = nearest(((c.c - 1) * s - p.start_x) / s) * s, cdy = nearest(((c.r - 1) * s - p.start_y) / s) * s;
        bool on_outline = false;
        if (fits(cdx, cdy, true, &on_outline)) {
          taken = {cdx, cdy};
          break;
        }
        // on_outline may have been set before a later cell turned out to be taken, so the place is
        // tested again with the outline allowed.
        if (on_outline && fits(cdx, cdy, false)) fallback = {cdx, cdy};
      }
      if (!taken) taken = fallback;
      if (taken) {
        dx = taken->first;
        dy = taken->second;
      }
    }
  }
  const double to_x = p.start_x + dx, to_y = p.start_y + dy;
  // Marked for the landing place, not the present one, so that another piece dropped during the
  // slide finds these cells taken.
  p.marked = occupancy.mark(cells_at(p, to_x, to_y));
  cancel_transition("piece_" + std::to_string(p.index));
  engine::tween::Params t(100, "inSine");
  std::weak_ptr<Piece> wp = pieces[static_cast<std::size_t>(p.index - 1)];
  t.on_complete = guard([this, wp] {
    auto piece = wp.lock();
    if (!piece) return;
    piece->prev_x.reset();
    piece->prev_y.reset();
    // The shadow returns to its own layer only on landing and takes over the group's position,
    // since it stood at 0 inside the group. Clearing busy after that lets the piece be picked up
    // again.
    piece->back->x = piece->group->x;
    piece->back->y = piece->group->y;
    layers["game"]->insert(piece->back);
    piece->busy = false;
    sound("block_snap");
  });
  transitions.set("piece_" + std::to_string(p.index),
                  lib_object::tweens().to(p.group, {{"x", to_x}, {"y", to_y}, {"xScale", 1}, {"yScale", 1}}, t));
}

void MinigameBlockPuzzle::solved_check() {
  // level_finished clears ready, so letting go of another piece afterwards cannot finish the same
  // level twice.
  if (!ready || level.empty()) return;
  if (occupancy.solved(geo.h, geo.w)) level_finished();
}

// ---- the end of a level ----

void MinigameBlockPuzzle::level_finished() {
  // Runs the end of a level on timers: points at once, the bonus at 800 ms, launches from 0 to
  // 1050 ms, clearing at 2250 ms and the dialog 1000 ms after that. The touch blocker goes on here
  // and comes off in appear, when the next board is ready.
  ready = false;
  save_memory(memory);
  ++finished;
  shine();
  set_touch_blocker(true);
  const auto b = minigame_scene::screen_bounds();
  const long long P = points(n, level_number);
  total_score += P;
  // Shows total_score as it stands when called, so points must be added before the call. The bonus
  // timer keeps its own copy, as this one is gone by then. key tells a text to be looked up from
  // one shown as it is.
  auto popup = [this, b](const std::string& text, double dy, double delay, bool key) {
    auto u = ui.lock();
    if (!u) return;
    minigame_lib_ui::MinigameUi::Notice notice;
    notice.text = key ? languages::get_text(text) : text;
    notice.inc_score = 0;
    notice.x = b.cx;
    notice.y = b.cy + dy;
    notice.fade = 300;
    notice.size = 16;
    notice.distance = 15;
    notice.play_delay = delay;
    u->set_score_text(static_cast<double>(total_score), notice);
  };
  popup("mng_game_done", 0, 0, true);
  popup("+ " + std::to_string(P), 12, 200, false);
  mini.debug("level solved: " + std::to_string(P) + " points");
  // One hint on the level forfeits the bonus. The bonus joins total_score only when its timer
  // fires, not at the moment of solving.
  if (!hint_used) {
    timers.set("bonus", lib_object::timers().after(800, guard([this, popup](const engine::TimerEvent&) {
                                                     timers.erase("bonus");
                                                     const long long B = bonus(n, level_number);
                                                     total_score += B;
                                                     popup("mng_great", 5, 0, true);
                                                     popup("+ " + std::to_string(B), 17, 200, false);
                                                   })));
  }
  // Fireworks: eight launches, at most five rockets up at once.
  for (int i = 0; i < 8; ++i) {
    timers.set("firework_" + std::to_string(i), lib_object::timers().after(150.0 * i, guard([this, i, b](const engine::TimerEvent&) {
      timers.erase("firework_" + std::to_string(i));
      // A launch that finds five rockets up is dropped, not postponed. Flights last 1250 ms, so
      // the rockets launched at 0 to 600 ms are still up when the launches at 750, 900 and 1050 ms
      // come due.
      if (rockets_up_ >= 5) return;
      ++rockets_up_;
      sound("brick_fire_start_0" + std::to_string(rt().random()(1, 3)));
      auto rocket = std::make_shared<engine::display::Image>(mini.img("fireworks/rocket"), 12, 24);
      rocket->name = "rocket";
      const double from_x = static_cast<double>(rt().random()(static_cast<long long>(b.left + 150), static_cast<long long>(b.right - 150)));
      layers["glow"]->content_to_local(from_x, b.bottom, rocket->x, rocket->y);
      layers["glow"]->insert(rocket);
      const std::string key = "rocket_" + std::to_string(i);
      items[key] = rocket;
      const double speed = static_cast<double>(rt().random()(100, 200));
      engine::tween::Params fly(1250);
      fly.on_complete = guard([this, key, rocket] {
        --rockets_up_;
        auto boom = std::make_shared<engine::display::Image>(mini.img("fireworks/explosion"), 60, 60);
        boom->name = "explosion";
        boom->x = rocket->x;
        boom->y = rocket->y - 7.5;
        boom->x_scale = boom->y_scale = 0.2;
        layers["glow"]->insert(boom);
        const std::string bkey = key + "_burst";
        items[bkey] = boom;
        sound("brick_fire_bum_0" + std::to_string(rt().random()(1, 3)));
        engine::tween::Params burst(500, "outSine");
        burst.on_complete = guard([this, bkey] { destroy_item(bkey); });
        transitions.set(bkey, lib_object::tweens().to(boom, {{"xScale", 1.2}, {"yScale", 1.2}, {"alpha", 0}}, burst));
        destroy_item(key);
      });
      // The climb is speed times the 1.25 s of flight: 125 to 250 upwards for speeds of 100 to
      // 200.
      transitions.set(key, lib_object::tweens().to(rocket, {{"y", rocket->y - speed * 1.25}}, fly));
    })));
  }
  timers.set("clear", lib_object::timers().after(2250, guard([this](const engine::TimerEvent&) {
                                                   timers.erase("clear");
                                                   clear_level();
                                                   timers.set("level_done", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
                                                                                                         timers.erase("level_done");
                                                                                                         open_level_done_dialog();
                                                                                                       })));
                                                 })));
}

// A band of light sweeps once over the solved rectangle, wherever on the board it lies; the
// mask keeps it inside the rectangle.
void MinigameBlockPuzzle::shine() {
  // Scanning row by row, the first marked cell is the top left corner of the solved rectangle, and
  // the band is placed from it. An r of 0 means nothing was found, since rows count from 1.
  Cell first;
  for (int r = 1; r <= occupancy.rows() && !first.r; ++r)
    for (int c = 1; c <= occupancy.cols() && !first.r; ++c)
      if (occupancy.count({r, c}) > 0) first = {r, c};
  if (!first.r) return;
  const double x = geo.x0 + first.c * geo.s, y = geo.y0 + first.r * geo.s;
  destroy_item("shine");
  auto band = std::make_shared<engine::display::Group>();
  band->name = "shine";
  band->set_mask(mini.img("mask"));
  // x is the centre of the corner cell, so the middle of the rectangle is half of w - 1 cells
  // further: 40.5 for four cells of 27. The scale is 1 for four cells of 27 and grows with both
  // the cell count and the cell size.
  band->mask->x = x + (geo.w - 1) * geo.s / 2;
  band->mask->y = y + (geo.h - 1) * geo.s / 2;
  band->mask->x_scale = geo.w / 4.0 * geo.s / 27;
  band->mask->y_scale = geo.h / 4.0 * geo.s / 27;
  auto glow = std::make_shared<engine::display::Image>(mini.img("grid_glow"), 50, 470);
  glow->name = "grid_glow";
  glow->alpha = 0.3;
  glow->rotation = 45;
  glow->blend = engine::display::BlendMode::add;
  glow->x = x - 197;
  glow->y = y + 134;
  band->insert(glow);
  layers["glow"]->insert(0, band);
  items["shine"] = band;
  engine::tween::Params slide(2000);
  slide.on_complete = guard([this] { destroy_item("shine"); });
  transitions.set("shine", lib_object::tweens().to(glow, {{"x", glow->x + 1000}}, slide));
  engine::tween::Params swell(1000);
  std::weak_ptr<engine::display::Node> wg = glow;
  swell.on_complete = [wg] {
    if (auto g = wg.lock()) lib_object::set_tween_slot(*g, "transition", lib_object::tweens().to(g, {{"xScale", 1}, {"yScale", 1}}, engine::tween::Params(1000)));
  };
  // The swelling has its own slot on the node, apart from the slide under "shine", so both run
  // together: 1000 ms up and 1000 ms back fill the 2000 ms of the slide.
  lib_object::set_tween_slot(*glow, "transition", lib_object::tweens().to(glow, {{"xScale", 1.1}, {"yScale", 1.1}}, swell));
}

void MinigameBlockPuzzle::clear_level() {
  ready = false;
  occupancy.reset(geo.R, geo.C);
  // The more pieces, the shorter the wait between them: 90 ms for 5 pieces, 62 ms for 12. Five
  // pieces thus start fading at 0 to 360 ms and are gone at 610 ms.
  const double step = (15 - n) * 4 + 50;
  int i = 0;
  for (const auto& child : layers["front"]->children()) {
    std::shared_ptr<Piece> piece;
    for (auto& p : pieces)
      if (p && p->group == child) piece = p;
    if (!piece) continue;
    ++i;
    engine::tween::Params t(250);
    t.delay = step * (i - 1);
    std::weak_ptr<Piece> wp = piece;
    t.on_complete = guard([this, wp] {
      auto p = wp.lock();
      if (!p) return;
      for (auto& tile : p->tiles) {
        std::string pool = "block3";
        if (auto image = std::dynamic_pointer_cast<engine::display::Image>(tile)) {
          const std::string& f = image->file;
          const auto slash = f.find_last_of('/');
          // Gets the pool's name back from the picture's path by cutting the folder and a
          // four-character extension: ".../block5.png" gives "block5", the name build_board took
          // the tile from. A picture with a longer or shorter extension would end up in a pool
          // nobody takes from.
          pool = f.substr(slash + 1, f.size() - slash - 5);
        }
        give_back(pool, tile);
      }
      for (auto& sh : p->shadows) give_back("block_shadow", sh);
      p->tiles.clear();
      p->shadows.clear();
    });
    transitions.set("clear_" + std::to_string(i), lib_object::tweens().to(piece->group, {{"alpha", 0}, {"xScale", 1.3}, {"yScale", 1.3}}, t));
    engine::tween::Params tb(250);
    tb.delay = t.delay;
    transitions.set("clear_back_" + std::to_string(i), lib_object::tweens().to(piece->back, {{"alpha", 0}, {"xScale", 1.3}, {"yScale", 1.3}}, tb));
  }
  int j = 0;
  for (auto& cell : outline_cells_) {
    engine::tween::Params t(250);
    t.delay = 5.0 * j;
    t.on_complete = guard([this, cell] { give_back("grid", cell); });
    transitions.set("clear_grid_" + std::to_string(++j), lib_object::tweens().to(cell, {{"alpha", 0}}, t));
  }
  // Emptied at once although the cells are still fading: each callback holds its own pointer and
  // returns its cell to the pool when the fade ends.
  outline_cells_.clear();
  for (auto& g : ghosts_) give_back("ghost", g);
  ghosts_.clear();
}

// ---- the hint ----

void MinigameBlockPuzzle::update_powerup_button() {
  auto u = ui.lock();
  if (!u) return;
  if (auto on = u->items["hint_image_on"]) on->is_visible = hint_count > 0;
}

// Shows the solved place of one random piece that has not been hinted yet, and returns whether the
// request was accepted. The hint is spent before the button's bounce, and hint_bouncing refuses a
// second request until the bounce is over. Without a button the hint shows at once.
bool MinigameBlockPuzzle::use_hint() {
  if (n == 0 || !ready || paused || hint_count <= 0 || hint_bouncing || timers.contains("hint_ready")) return false;
  --hint_count;
  hint_bouncing = true;
  sound("block_hint");
  auto u = ui.lock();
  NodePtr button = u ? u->groups["powerup"] : nullptr;
  auto act = [this] {
    hint_bouncing = false;
    update_powerup_button();
    std::vector<Piece*> open;
    for (auto& p : pieces)
      if (p && p->index <= n && !p->hint) open.push_back(p.get());
    if (open.empty()) return;
    // The random call counts from 1 up to the size, both included, hence the - 1.
    Piece& p = *open[static_cast<std::size_t>(rt().random()(1, static_cast<long long>(open.size()))) - 1];
    hint_used = true;
    for (const auto& c : p.shape.cells) {
      std::string file = mini.img("block3");
      if (!p.tiles.empty())
        if (auto image = std::dynamic_pointer_cast<engine::display::Image>(p.tiles.front())) file = image->file;
      auto ghost = take("ghost", file, geo.s, geo.s, *layers["hint"]);
      // All colours share the ghost pool, so a reused ghost may still carry another piece's
      // picture and is given this one's.
      if (auto image = std::dynamic_pointer_cast<engine::display::Image>(ghost)) image->file = file;
      ghost->name = "ghost";
      // Ghosts are placed from the shape's solved cells, not from where the piece lies now.
      ghost->x = geo.x0 + c.c * geo.s;
      ghost->y = geo.y0 + c.r * geo.s;
      ghosts_.push_back(ghost);
    }
    p.hint = true;
    auto& k = particles();
    // The ring reaches three quarters of a cell beyond the piece's longer side: a piece 3 by 2 at
    // a cell size of 27 gets 40.5 + 20.25 = 60.75.
    if (auto* st = k.settings("Hint")) st->radius = std::max(p.h_size, p.w_size) * geo.s / 2 + 0.75 * geo.s;
    k.set_position("HintEmitter", p.start_x, p.start_y);
    k.stop("HintEmitter");
    k.start("HintEmitter");
    mini.debug("hint on piece " + std::to_string(p.index));
  };
  if (button)
    bounce(button, act);
  else
    act();
  return true;
}

// ---- pause and the end ----

void MinigameBlockPuzzle::pause_callback() {
  minigame_scene::toggle_pause(*this, paused, {.particles = true, .freeze = !game_over});
}

void MinigameBlockPuzzle::death_callback() {
  auto u = ui.lock();
  if (u) {
    u->interstitial_just_shown = last_interstitial && last_interstitial->value_or(0) == finished;
    u->death_controller();
  }
  // Must be set before pause_callback, which passes freeze as the opposite of game_over.
  game_over = true;
  pause_callback();
}

// A second call does nothing. The memory is saved here as well as after each solved level, so
// leaving in the middle of a level keeps it too. The members' own pointers are dropped before the
// base class cleans up.
void MinigameBlockPuzzle::destroy() {
  if (destroyed()) return;
  save_memory(memory);
  if (settings::flag(globals().zerilo_settings, "allow_pitch"))
    if (auto* a = sounds::audio())
      for (int ch = 1; ch <= 32; ++ch) a->set_pitch(ch, 1);
  pieces.clear();
  pools_.clear();
  outline_cells_.clear();
  ghosts_.clear();
  LibObject::destroy();
}

MinigameBlockPuzzlePtr new_minigame_block_puzzle() {
  auto g = std::make_shared<MinigameBlockPuzzle>();
  // Called only once the shared_ptr exists, because create() takes shared and weak pointers to the
  // object.
  g->create();
  return g;
}

}  // namespace game::minigame_block_puzzle
