/*
 * Turns taps on a scrolling river of tiles into steps, points and notes. A tap goes through
 * on_touch() to touch_tile(), which calls step() for the next row's stone and miss() for a wrong
 * tile. step() does not move the river: it adds to pending_scroll, which frame() spends bit by bit
 * through scroll(). Rows that leave at the bottom are put back on top by scroll() and filled
 * afresh by reset_row(), so a fixed set of rows serves a game of any length. The slot numbers and
 * top_row must stay in step with that cycle, since next_row() finds its row by slot. create() must
 * follow construction, and destroy() stores the step count.
 */
#include "game/minigames/piano_tiles/piano_tiles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_piano_tiles {

namespace {

using Json = nlohmann::json;
using engine::display::NodePtr;
using engine::display::Sprite;

constexpr const char* kScene = "minigame_piano_tiles";
constexpr const char* kPrefix = "MINIGAME PIANO TILES";
constexpr const char* kImages = "images/minigames/minigame_piano_tiles/";
constexpr const char* kFish = "images/minigames/minigame_surf_race/sprite_fish_flock/";
constexpr const char* kRecord = "piano_tiles_stats";
constexpr const char* kTable = "data/minigames/minigame_piano_tiles.json";
constexpr int kWater = 11;
// Movement is counted in units of a sixtieth of a second, so speed does not depend on the frame
// rate: a frame of 33.3 ms moves things twice as far as one of 16.7 ms.
constexpr double kFrameUnit = 1000.0 / 60;

bool coin() { return rnd(1, 2) == 1; }
constexpr minigame_scene::Kit mini{kPrefix, kImages};

std::shared_ptr<engine::display::Image> picture(const std::string& file, double w, double h, const std::string& name) {
  auto img = std::make_shared<engine::display::Image>(file, w, h);
  img->name = name;
  return img;
}

// The tile atlas, the splash sheet and the fish sheets, made once a visit.
engine::display::ImageSheetPtr sheet(const std::string& file, const Json& options) {
  return engine::display::ImageSheet::make(file, options);
}

}  // namespace

const Constants& constants() {
  struct Cached {
    bool loaded = false;
    Constants c;
  };
  auto& k = globals().module<Cached>();
  if (k.loaded) return k.c;
  // Set before the table is read, so the reading is done once and later calls return the stored
  // values.
  k.loaded = true;
  const Json& doc = data_table(kTable, "MINIGAME_PIANO_TILES", "the river plays with its defaults");
  const Json c = doc.value("constants", Json::object());
  // Overwrites a default when the key is there and holds a number; a missing key or one of another
  // type leaves the default standing.
  auto num = [&](const Json& from, const char* key, double& out) {
    if (from.contains(key) && from[key].is_number()) out = from[key].get<double>();
  };
  Constants& o = k.c;
  // num() writes doubles, so the two integer fields pass through locals. The lanes value is just
  // compared with 4 below and not stored: another number in the table is logged and the game still
  // runs with four lanes.
  double lanes = o.lanes, notes = o.notes;
  num(c, "lanes", lanes);
  num(c, "lane_spacing", o.lane_spacing);
  num(c, "row_spacing", o.row_spacing);
  num(c, "time_bar", o.time_bar);
  num(c, "stopwatch_bonus", o.stopwatch_bonus);
  num(c, "continue_bonus", o.continue_bonus);
  num(c, "scroll_per_step", o.scroll_per_step);
  num(c, "notes", notes);
  num(c, "end_delay", o.end_delay);
  const Json p = c.value("points", Json::object());
  num(p, "window", o.points_window);
  num(p, "per", o.points_per);
  num(p, "base", o.points_base);
  // The river has four lanes and at least two notes, so "never the same note twice" can hold.
  if (lanes != 4) mini.debug("ERROR - the river has four lanes, not " + std::to_string(lanes));
  // The fraction is cut off, so 9.7 gives 9 notes. With a single note the redraw loop in step()
  // would never end on the second step.
  o.notes = std::max(2, static_cast<int>(notes));
  // step_points() divides by this value, so zero or less falls back to 50.
  if (o.points_per <= 0) o.points_per = 50;
  return o;
}

int step_points(double gap_ms) {
  const auto& k = constants();
  // A frame is 1000 / 60 ms: six of them make 100 ms, not a hair more or less.
  const double gap = std::round(gap_ms * 1000) / 1000;
  // With the default values a gap of 120 ms gives 380 / 50 + 5 = 12.6, so 12 points. A gap of 0
  // gives 15, and from 500 ms on the max() holds the score at the base of 5. At exactly 100 ms the
  // sum is 13, and an unrounded hair more would drop it to 12.
  return static_cast<int>(std::floor(std::max((k.points_window - gap) / k.points_per, 0.0) + k.points_base));
}

// reset_row() stores this text in the tile's props, where touch_tile() and miss() read it. Every
// frame outside 1 to 10 counts as water.
std::string tile_type(int frame) {
  if (frame >= 1 && frame <= 3) return "stone";
  if (frame >= 4 && frame <= 6) return "cracked";
  if (frame >= 7 && frame <= 10) return "waterlily";
  return "water";
}

bool RiverRow::stepped(const engine::display::Node& tile) { return utils::is_true(tile.props, "stepped"); }

// ---- the game ----

MinigamePianoTiles::MinigamePianoTiles() {
  name = kScene;
  // Read before create(), because reset_row() hands the best and last counts to the generator for
  // the very first rows.
  record = minigame_record::read(kRecord);
}

// Kept apart from the constructor because shared_from_this() and weak_from_this() need an object
// already owned by a shared_ptr. The order inside matters too: the layers come before the scenery,
// and the generator and lane_x before make_rows(), which uses both through reset_row().
void MinigamePianoTiles::create() {
  generator_ = std::make_unique<RowGenerator>(rt().random());
  // Every sound is read now: read at its first play, a note would hold up the frame of its tap.
  for (const auto& name : sound_names()) sounds::load_sound(name);
  for (const char* l : {"back", "blossoms", "bushes", "game", "splash", "front"}) add_layer(l)->name = l;
  build_scenery();
  const auto b = minigame_scene::screen_bounds();
  // Lanes lie evenly about the middle: with a spacing of 85 they stand at -127.5, -42.5, 42.5 and
  // 127.5 from b.cx.
  for (int lane = 1; lane <= 4; ++lane) lane_x[static_cast<std::size_t>(lane - 1)] = b.cx + (lane - 2.5) * constants().lane_spacing;
  make_rows();
  listen_frames(true);
  // The rows stand on the view's lower edge and the covers over the whole view, whatever shape
  // the window takes; the river and its banks stay round the middle, and the lanes, the shoals,
  // the bushes and the blossoms on its middle line.
  minigame_scene::follow_view(shared_from_this(), b, [this](const auto& was, const auto& now) {
    const double dx = now.cx - was.cx;
    // lane_x has to move along with the pieces already placed, or reset_row() would later put a
    // recycled row's ring, paw print and touch area at the old lane positions.
    for (auto& x : lane_x) x += dx;
    for (auto& row : rows) {
      // If the lower edge goes from 480 to 520, every row goes down by 40 and keeps its distance
      // from that edge.
      row->y += now.bottom - was.bottom;
      for (const auto& piece : row->children()) piece->x += dx;
    }
    for (auto* list : {&bushes_, &blossoms_})
      for (auto& n : *list) n->x += dx;
    for (auto& fish : shoals_) fish->x += dx;
    for (const auto& cover : {no_touch, overlay}) {
      cover->set_width(now.W);
      cover->set_height(now.H);
      cover->x = now.cx;
      cover->y = now.cy;
    }
  });
  mini.debug("built with best " + std::to_string(record.best) + ", last " + std::to_string(record.last));
}

void MinigamePianoTiles::build_scenery() {
  const auto b = minigame_scene::screen_bounds();
  auto& back = *layers["back"];
  // The grass beyond the banks, under the whole view: a view wider than the banks shows it at
  // the sides.
  auto ground = std::make_shared<engine::display::Rect>(1, 1);
  ground->name = "ground";
  ground->fill = {0x74 / 255.0f, 0xb8 / 255.0f, 0x4e / 255.0f, 1};
  back.insert(ground);
  window_edges::cover_view(ground);
  // The river: two copies of the picture, one above the other, under a light cyan tint.
  for (int i = 0; i < 2; ++i) {
    auto river = picture(mini.img("parallax_3"), 410, 570, "parallax_3");
    river->x = b.cx;
    // The step of 570 is the picture's height, and the same length is given to wrap() in frame();
    // the two must agree or a gap or overlap shows.
    river->y = b.cy - 570 * i;
    back.insert(river);
    backs_.push_back(river);
  }
  auto tint = std::make_shared<engine::display::Rect>(360, 570);
  tint->name = "tint";
  tint->fill = {0.6f, 1, 1, 1};
  tint->alpha = 0.7;
  tint->blend = engine::display::BlendMode::multiply;
  tint->x = b.cx;
  tint->y = b.cy;
  back.insert(tint);
  // Collects what keep_at_middle() is to hold at the middle: the river, its tint and the banks.
  // Bushes, blossoms, shoals and rows are left out, as the view callback in create() shifts those
  // itself.
  window_edges::Objects::List river{backs_.begin(), backs_.end()};
  river.push_back(tint);
  // Two fish shoals that swim down the river now and then.
  const Json seq = sprite_sheets_def::getFishFlockSequences();
  for (int i = 0; i < 2; ++i) {
    const std::string stem = "fish_flock_" + std::to_string(i + 1);
    auto fish = std::make_shared<Sprite>(sheet(std::string(kFish) + stem + ".png", sprite_sheets_def::getFishFlockData()), seq);
    fish->name = stem;
    // The sheet's fish face up (surf race swims them up the screen); here they swim down.
    fish->y_scale = -1;
    fish->x = b.cx;
    // The shoals wait below the view until frame() sets one of them above the top edge.
    fish->y = b.bottom + 100;
    back.insert(fish);
    shoals_[static_cast<std::size_t>(i)] = fish;
  }
  // Counted in frame units, so the first shoal comes after about 4 to 8 seconds.
  fish_timer_ = static_cast<double>(rnd(250, 500));
  // The banks: two on each side, one above the other; the left ones mirrored.
  const double right_start = static_cast<double>(rnd(1, 360));
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    // Drawn once a side, not once a picture: with both copies turned the same way, the end of one
    // always meets the opposite end of the other.
    const bool upside_down = coin();
    auto& list = left ? banks_left_ : banks_right_;
    for (int i = 0; i < 2; ++i) {
      auto bank = picture(mini.img("riverside"), 185, 360, "riverside");
      bank->x = b.cx + (left ? -167 : 167);
      bank->y = b.cy - 360 * i + (left ? 0 : right_start);
      bank->x_scale = left ? -1 : 1;
      bank->y_scale = upside_down ? -1 : 1;
      back.insert(bank);
      list.push_back(bank);
      river.push_back(bank);
    }
  }
  window_edges::keep_at_middle(shared_from_this(), std::move(river));
  // Bushes on the banks and blossoms hanging in from the edges.
  for (int i = 0; i < 6; ++i) {
    auto blossom = picture(mini.img("blossom1"), 169, 180, "blossom1");
    layers["blossoms"]->insert(blossom);
    blossoms_.push_back(blossom);
  }
  // 360 lets the first blossoms stand inside the view as well as above it; scroll() later passes a
  // negative limit so that reused ones come in from above. The bushes work the same way.
  for (auto& blossom : blossoms_) place_blossom(blossom, 360);
  for (int i = 0; i < 6; ++i) {
    const bool big = i < 3;
    auto bush = picture(mini.img(big ? "riverside_bush1" : "riverside_bush2"), big ? 175 : 108, big ? 170 : 105,
                        big ? "riverside_bush1" : "riverside_bush2");
    layers["bushes"]->insert(bush);
    bushes_.push_back(bush);
  }
  for (auto& bush : bushes_) place_bush(bush, 360);
  // The splash over a wrong tile.
  Json splash_seq = {{"name", "splash"}, {"start", 1}, {"count", 13}, {"time", 800}, {"loopCount", 1}};
  auto s = std::make_shared<Sprite>(sheet(mini.img("splash_1"), sprite_sheets_def::getSplashData()), splash_seq);
  s->name = "splash";
  s->is_visible = false;
  layers["splash"]->insert(s);
  splash = s;
  items["splash"] = s;
  // The no-touch cover and the dark overlay take every touch while they are on.
  auto cover = std::make_shared<engine::display::Rect>(b.W, b.H);
  cover->name = "no_touch";
  cover->x = b.cx;
  cover->y = b.cy;
  // The cover is never shown. set_cover() switches is_hit_testable instead, and cover_on() reads
  // that same flag.
  cover->is_visible = false;
  cover->add_touch_listener([](const engine::TouchEvent&) { return true; });
  layers["front"]->insert(cover);
  no_touch = cover;
  auto dark = std::make_shared<engine::display::Rect>(b.W, b.H);
  dark->name = "overlay";
  dark->fill = {0, 0, 0.25f, 1};
  dark->alpha = 0;
  dark->x = b.cx;
  dark->y = b.cy;
  dark->add_touch_listener([](const engine::TouchEvent&) { return true; });
  layers["front"]->insert(dark);
  overlay = dark;
  items["overlay"] = dark;
}

// Gives the bush a random look, then tries up to 100 random spots on either bank, with y between
// -360 and lowest_y, and takes the first that is not crowded.
void MinigamePianoTiles::place_bush(const NodePtr& bush, double lowest_y) {
  const auto b = minigame_scene::screen_bounds();
  bush->is_visible = true;
  const double s = static_cast<double>(rnd(70, 100)) / 100;
  bush->x_scale = s * (coin() ? -1 : 1);
  bush->y_scale = s * (coin() ? -1 : 1);
  bush->rotation = static_cast<double>(rnd(0, 359));
  // The width as drawn, before rotation. s is used here rather than x_scale, which may be
  // negative.
  const double w = bush->width() * s;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const double y = static_cast<double>(rnd(-360, static_cast<long long>(std::max(-360.0, lowest_y))));
    const double x = coin() ? static_cast<double>(rnd(static_cast<long long>(b.cx - 290), static_cast<long long>(b.cx - 170 - w / 2)))
                            : static_cast<double>(rnd(static_cast<long long>(b.cx + 170 + w / 2), static_cast<long long>(b.cx + 290)));
    bool crowded = false;
    for (const auto& other : bushes_) {
      if (other == bush || !other->is_visible) continue;
      const double ow = other->width() * std::abs(other->x_scale);
      // Bushes may overlap in part: two that are 175 and 108 wide need their centres about 94
      // apart, a third of the widths added up.
      if (std::hypot(other->x - x, other->y - y) < ow / 3 + w / 3) {
        crowded = true;
        break;
      }
    }
    if (!crowded) {
      bush->x = x;
      bush->y = y;
      return;
    }
  }
  // No free spot was found, so the bush is hidden and others ignore it. Its y is unchanged: one
  // that scroll() was recycling is still below the view and gets another try at the next scroll().
  bush->is_visible = false;
}

// Works like place_bush(), but x has just two values, one for each side, so just y and the side
// are drawn by chance. The x_scale mirror follows the side.
void MinigamePianoTiles::place_blossom(const NodePtr& blossom, double lowest_y) {
  const auto b = minigame_scene::screen_bounds();
  blossom->is_visible = true;
  const double w = blossom->width();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const double y = static_cast<double>(rnd(-1080, static_cast<long long>(std::max(-1080.0, lowest_y))));
    const bool left = coin();
    const double x = left ? b.cx - 195 - w / 2 : b.cx + 195 + w / 2;
    bool crowded = false;
    for (const auto& other : blossoms_) {
      if (other == blossom || !other->is_visible) continue;
      // Blossoms crowd each other on the same side alone, where they need 180 between them, the
      // height of the picture.
      if ((other->x < b.cx) == left && std::abs(other->y - y) < 180) {
        crowded = true;
        break;
      }
    }
    if (!crowded) {
      blossom->x = x;
      blossom->y = y;
      // The drawing hangs in from the left edge; a right one is its mirror.
      blossom->x_scale = left ? 1 : -1;
      blossom->y_scale = coin() ? -1 : 1;
      return;
    }
  }
  blossom->is_visible = false;
}

// Builds rows from the bottom up, slot 1 first, then moves them all down together. With b.top at
// 0, b.H at 480 and a spacing of 80, y runs from 0 to -800, which makes 11 rows; the final shift
// of 340 puts slot 1 at 340 and slot 11 at -460.
void MinigamePianoTiles::make_rows() {
  const auto b = minigame_scene::screen_bounds();
  const auto& k = constants();
  auto atlas = sheet(mini.img("tiles"), sprite_sheets_def::getPianoTilesData());
  auto& layer = *layers["game"];
  int slot = 0;
  for (double y = b.top; y >= -810; y -= k.row_spacing) {
    auto row = std::make_shared<RiverRow>();
    row->slot = ++slot;
    row->name = "row_" + std::to_string(slot);
    row->y = y;
    auto ring = picture(mini.img("water_circle"), 99, 90, "water_circle");
    row->insert(ring);
    row->ring = ring;
    row->items["water_circle"] = ring;
    for (int lane = 1; lane <= 4; ++lane) {
      auto tile = std::make_shared<Sprite>(atlas, Json());
      tile->name = "tile_" + std::to_string(lane);
      tile->x = lane_x[static_cast<std::size_t>(lane - 1)];
      // The tiles keep their frame through a pause: a sprite would play on when resumed.
      tile->props["ignore_pause"] = true;
      tile->add_touch_listener(on_touch(row, lane));
      row->insert(tile);
      row->tiles[static_cast<std::size_t>(lane - 1)] = tile;
      row->items[tile->name] = tile;
    }
    auto paw = picture(mini.img("pawprint_1"), 30, 30, "pawprint_1");
    paw->y = -3;
    row->insert(paw);
    row->pawprint = paw;
    row->items["pawprint_1"] = paw;
    auto watch = picture(mini.img("stop_watch"), 31, 36, "stop_watch");
    watch->y = -5;
    row->insert(watch);
    row->stop_watch = watch;
    row->items["stop_watch"] = watch;
    auto area = std::make_shared<engine::display::Rect>(100, 150);
    area->name = "touch_area";
    area->fill = {1, 1, 1, 0};
    // With a height of 150 the area reaches from 100 above the row's centre to 50 below it. Rows
    // are 80 apart, so it runs into its neighbours, and touch_tile() must cope with taps meant for
    // another row.
    area->y = -25;
    area->add_touch_listener(on_touch(row, 0));
    row->insert(area);
    row->touch_area = area;
    row->items["touch_area"] = area;
    // Each new row lies behind the ones made before it.
    layer.insert(0, row);
    rows.push_back(row);
    items[row->name] = row;
    top_row = row;
    // Must be called in slot order, since each call takes the next row from the generator.
    reset_row(*row);
  }
  for (auto& row : rows) row->y += b.H - 140;
}

// Every touch on a tile or a touch area is taken; one that begins is judged (lane 0: the row's
// stone, for its touch area).
engine::display::Node::TouchListener MinigamePianoTiles::on_touch(const RiverRowPtr& row, int lane) {
  std::weak_ptr<Node> self = weak_from_this();
  // The row owns the tiles that hold this listener, so a shared_ptr here would form a cycle and
  // keep the row alive for good.
  std::weak_ptr<RiverRow> wr = row;
  return [this, self, wr, lane](const engine::TouchEvent& e) {
    auto alive = self.lock();
    auto r = wr.lock();
    // The stone's lane is looked up at the moment of the touch, because reset_row() changes it
    // whenever the row is reused.
    if (alive && r && !destroyed() && e.phase == engine::TouchPhase::began) touch_tile(*r, lane ? lane : r->stone_lane);
    return true;
  };
}

// Serves new and reused rows alike, so it has to undo everything step() and miss() may have left
// behind: tweens, frames, flags, scales, alpha and the touch area.
void MinigamePianoTiles::reset_row(RiverRow& row) {
  row.content = generator_->next(record.best, record.last);
  const Row& c = row.content;
  // The markers of the row's earlier content go before new ones are drawn.
  for (auto* m : {&row.best_marker, &row.last_marker})
    if (*m) {
      (*m)->remove_self();
      m->reset();
    }
  if (c.best_marker) row.best_marker = minigame_record::place_marker(row, minigame_record::Marker::best, -1.5, -9, 3);
  if (c.last_marker) row.last_marker = minigame_record::place_marker(row, minigame_record::Marker::last, 1.5, 7, 2);
  for (std::size_t i = 0; i < 4; ++i) {
    auto& tile = *row.tiles[i];
    // A tween left running from miss() would end by turning the tile to water, although the row by
    // then has new content.
    lib_object::cancel_tween_slot(tile, "transition");
    tile.set_frame(c.frames[i]);
    tile.props["frame"] = c.frames[i];
    tile.props["type"] = tile_type(c.frames[i]);
    tile.props["stepped"] = false;
    tile.x_scale = tile.y_scale = 1;
    tile.alpha = 1;
  }
  row.stone_lane = c.stone_lane;
  const double sx = lane_x[static_cast<std::size_t>(c.stone_lane - 1)];
  for (auto& n : {row.ring, row.pawprint, row.stop_watch}) {
    lib_object::cancel_tween_slot(*n, "transition");
    n->x = sx;
    n->alpha = 1;
  }
  row.ring->x_scale = row.ring->y_scale = 0.8;
  row.ring->is_visible = false;
  row.pawprint->x_scale = row.pawprint->y_scale = 1;
  row.pawprint->is_visible = false;
  row.stop_watch->x_scale = row.stop_watch->y_scale = 1;
  row.stop_watch->is_visible = c.stopwatch;
  // The row is now the highest one, so it goes behind the others, the same order that make_rows()
  // sets up.
  if (auto* layer = row.parent()) layer->to_back(&row);
  row.touch_area->x = sx;
  row.touch_area->is_visible = true;
}

// rows is indexed from 0 and slots count from 1, so the last stepped slot is itself the index of
// the row after it. Before the first step, 0 gives slot 1; with 11 rows, slot 11 gives 11 % 11 = 0
// and play goes round to slot 1. rows must not be empty.
RiverRow& MinigamePianoTiles::next_row() const {
  const std::size_t n = rows.size();
  return *rows[static_cast<std::size_t>(last_stepped_slot) % n];
}

bool MinigamePianoTiles::cover_on() const { return no_touch->is_hit_testable; }

// Drops what must not count, in order: calls after destroy() or with a bad lane, stones already
// stepped on, and rows above the next one, whose y is smaller. What is left is a step or a miss.
void MinigamePianoTiles::touch_tile(RiverRow& row, int lane) {
  if (destroyed() || lane < 1 || lane > 4) return;
  auto& tile = *row.tiles[static_cast<std::size_t>(lane - 1)];
  if (RiverRow::stepped(tile)) return;
  // Only the next row is judged, and the rows already passed below it.
  if (&row != &next_row() && row.y < next_row().y) return;
  const std::string type = utils::text_field(tile.props, "type");
  if (type == "stone") {
    if (&row == &next_row()) step(row);
    return;
  }
  miss(row, lane);
}

// A miss takes away no points and no steps; its cost is the time under the overlay. A water tile
// gets the splash alone, while cracked stones and lilies first shrink and then turn to water.
void MinigamePianoTiles::miss(RiverRow& row, int lane) {
  auto tile = row.tiles[static_cast<std::size_t>(lane - 1)];
  const std::string type = utils::text_field(tile->props, "type");
  flash_overlay();
  std::weak_ptr<Sprite> w = tile;
  // The tween has shrunk and faded the tile, so scale and alpha are put back with the new frame;
  // otherwise the water would show small or faint.
  auto to_water = [w] {
    auto t = w.lock();
    if (!t) return;
    t->set_frame(kWater);
    t->x_scale = t->y_scale = 1;
    t->alpha = 1;
  };
  if (type == "cracked") {
    sound("piano_stone");
    engine::tween::Params p(400, "outSine");
    p.on_complete = to_water;
    lib_object::cancel_tween_slot(*tile, "transition");
    lib_object::set_tween_slot(*tile, "transition", lib_object::tweens().to(tile, {{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 0}}, p));
  } else if (type == "waterlily") {
    engine::tween::Params p(400);
    p.on_complete = to_water;
    lib_object::cancel_tween_slot(*tile, "transition");
    lib_object::set_tween_slot(*tile, "transition", lib_object::tweens().to(tile, {{"xScale", 0.01}, {"yScale", 0.01}, {"alpha", 0.5}}, p));
  }
  play_splash(*tile);
}

void MinigamePianoTiles::flash_overlay() {
  // A second miss during a flash starts it again from the alpha reached so far, instead of leaving
  // two tweens to pull at the overlay.
  cancel_transition("overlay");
  engine::tween::Params in(250, "inSine");
  in.on_complete = guard([this] {
    engine::tween::Params out(250, "outSine");
    // The fade waits 1000 ms after the rise, so a whole flash takes 250 + 1000 + 250 = 1500 ms.
    out.delay = 750 + 250;
    transitions.set("overlay", lib_object::tweens().to(overlay, {{"alpha", 0}}, out));
  });
  transitions.set("overlay", lib_object::tweens().to(overlay, {{"alpha", 0.25}}, in));
}

void MinigamePianoTiles::play_splash(const engine::display::Node& tile) {
  auto s = std::static_pointer_cast<Sprite>(splash);
  double cx = 0, cy = 0, lx = 0, ly = 0;
  // The tile's position is relative to its row, and the splash lives in another layer, so the
  // point goes through content coordinates. scroll() does not move the splash afterwards.
  tile.local_to_content(0, 0, cx, cy);
  layers["splash"]->content_to_local(cx, cy, lx, ly);
  // The fade of an earlier splash would otherwise go on and dim the new one.
  cancel_transition("splash");
  s->x = lx;
  s->y = ly;
  s->alpha = 1;
  s->is_visible = true;
  s->set_sequence("splash");
  s->play();
  engine::tween::Params fade(200);
  // The fade starts 30 ms before the 800 ms sequence ends, so the splash is gone at 970 ms.
  fade.delay = 770;
  transitions.set("splash", lib_object::tweens().to(splash, {{"alpha", 0}}, fade));
  sound("piano_fail");
}

// Called by touch_tile() for the next row alone; it does not check this again.
void MinigamePianoTiles::step(RiverRow& row) {
  const auto& k = constants();
  auto& stone = row.stone();
  stone.props["stepped"] = true;
  auto u = ui.lock();
  if (score == 0 && u) u->set_progress_bar(k.time_bar);
  if (auto* layer = row.parent()) layer->to_back(&row);
  // A spent row's stone needs no touch area any more; reset_row() brings it back to the new stone.
  row.touch_area->x = 500;
  row.touch_area->is_visible = false;
  // The record's notices: past the best, or level with the last game.
  if (steps > 0 && steps == record.best) minigame_record::show_notice(*this, minigame_record::Notice::new_record);
  else if (steps > 0 && steps == record.last) minigame_record::show_notice(*this, minigame_record::Notice::better_than_last);
  // Raised after the checks above, which thus see the steps before this one: with a best of 20 the
  // notice comes on step 21. If best and last are equal, just the new record is announced.
  ++steps;
  // From here on next_row() gives the following row, so the rest of this method must keep to
  // `row`.
  last_stepped_slot = row.slot;
  // The ring spreads, the stone sinks a little, the paw print shows.
  auto ring = row.ring;
  ring->is_visible = true;
  ring->alpha = 0;
  ring->x_scale = ring->y_scale = 0.8;
  engine::tween::Params grow(250, "inSine");
  std::weak_ptr<engine::display::Node> wring = ring;
  // Second half of the ring's play: it grows to full size while appearing, then on to 1.5 while
  // fading. Both halves use the same tween slot, so reset_row() can stop whichever is running.
  grow.on_complete = [wring] {
    auto r = wring.lock();
    if (!r) return;
    engine::tween::Params fade(250, "outSine");
    lib_object::set_tween_slot(*r, "transition", lib_object::tweens().to(r, {{"xScale", 1.5}, {"yScale", 1.5}, {"alpha", 0}}, fade));
  };
  lib_object::set_tween_slot(*ring, "transition", lib_object::tweens().to(ring, {{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, grow));
  auto stone_ptr = row.tiles[static_cast<std::size_t>(row.stone_lane - 1)];
  lib_object::set_tween_slot(*stone_ptr, "transition", lib_object::tweens().to(stone_ptr, {{"xScale", 0.85}, {"yScale", 0.85}}, engine::tween::Params(250)));
  row.pawprint->is_visible = true;
  row.pawprint->alpha = 0;
  lib_object::set_tween_slot(*row.pawprint, "transition", lib_object::tweens().to(row.pawprint, {{"alpha", 1}}, engine::tween::Params(250)));
  // A note, never the one just played.
  int note = last_note;
  while (note == last_note) note = static_cast<int>(rnd(1, k.notes));
  // last_note starts at 0, which is not a note, so the first step may draw any of them.
  last_note = note;
  sound(note_sound(note));
  // A stopwatch adds time to the bar.
  if (row.stop_watch->is_visible && row.stop_watch->alpha > 0) {
    sound("piano_clock");
    engine::tween::Params p(500);
    lib_object::set_tween_slot(*row.stop_watch, "transition",
                               lib_object::tweens().to(row.stop_watch, {{"alpha", 0}, {"xScale", 1.2}, {"yScale", 1.2}}, p));
    if (u) u->increase_progress(k.time_bar, k.stopwatch_bonus);
  }
  // Added, not assigned: quick steps pile up, and frame() scrolls faster the more is pending.
  pending_scroll += k.scroll_per_step;
  const double now = rt().time_ms();
  // The next frame then moves the river for the time since this step, not since the frame before
  // it.
  last_frame_ms_ = now;
  // The first step has no earlier one to measure from, so it earns the base points.
  const int points = steps == 1 ? static_cast<int>(k.points_base) : step_points(now - last_step_time);
  last_step_time = now;
  score += points;
  if (u) {
    minigame_lib_ui::MinigameUi::Notice popup;
    popup.inc_score = points;
    popup.group = std::static_pointer_cast<engine::display::Group>(row.shared_from_this());
    popup.x = stone.x;
    popup.y = 0;
    popup.size = 25;
    popup.fade = 125;
    popup.distance = 10;
    u->set_score_text(score, popup);
  }
  mini.debug("step " + std::to_string(steps) + " for " + std::to_string(points));
}

void MinigamePianoTiles::listen_frames(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) { frame(f.time_ms); });
}

void MinigamePianoTiles::frame(double now_ms) {
  // The first frame has no predecessor and counts as one unit; a clock reading earlier than the
  // stored one counts as zero rather than moving things back.
  const double d = last_frame_ms_ < 0 ? 1 : std::max(0.0, now_ms - last_frame_ms_) / kFrameUnit;
  // Stored before the check for a pause, so frames during a pause do not add up to a jump
  // afterwards.
  last_frame_ms_ = now_ms;
  if (paused) return;
  const auto b = minigame_scene::screen_bounds();
  // Now and then a shoal swims down the river.
  fish_timer_ -= d;
  if (fish_timer_ <= 0) {
    fish_timer_ = static_cast<double>(rnd(300, 600));
    auto& fish = shoals_[static_cast<std::size_t>(rnd(0, 1))];
    fish->x = b.cx + static_cast<double>(rnd(-160, 160));
    fish->y = b.top - 70;
    fish->set_sequence("swim");
    fish->play();
  }
  for (auto& r : backs_) r->y += d;
  if (pending_scroll > 0) {
    // The scroll eases out: with 80 pending and d at 1 it moves 12, then 10.5 of the remaining 68,
    // and never less than 2 a unit. The last move may go too far and leave pending_scroll below
    // zero; the next step's 80 absorbs that, so no error builds up over many steps.
    const double move = (2 + pending_scroll / 8) * d;
    pending_scroll -= move;
    scroll(move, d);
  } else {
    for (auto& f : shoals_) f->y += 3 * d;
  }
  // The river and the banks wrap round.
  auto wrap = [&](std::vector<NodePtr>& pair, double length) {
    // Each list must hold exactly two pictures, as 1 - i names the partner. With b.bottom at 480
    // and a length of 570, a picture at 765 has its top edge on the lower edge of the view; its
    // partner at 195 sends it to -375. Placing it from the partner keeps the joint closed.
    for (std::size_t i = 0; i < pair.size(); ++i)
      if (pair[i]->y - length / 2 >= b.bottom) pair[i]->y = pair[1 - i]->y - length;
  };
  wrap(backs_, 570);
  wrap(banks_left_, 360);
  wrap(banks_right_, 360);
}

void MinigamePianoTiles::scroll(double move, double d) {
  const auto b = minigame_scene::screen_bounds();
  for (auto& r : backs_) r->y += move;
  // The banks move a tenth faster than the rows, 88 for a step of 80, which gives some depth.
  for (auto* list : {&banks_left_, &banks_right_})
    for (auto& bank : *list) bank->y += 1.1 * move;
  for (auto& f : shoals_) f->y += move + 3 * d;
  for (auto& bush : bushes_) {
    bush->y += move;
    if (bush->y > b.bottom + bush->height()) place_bush(bush, -bush->height());
  }
  for (auto& blossom : blossoms_) {
    blossom->y += move;
    if (blossom->y > b.bottom + blossom->height()) place_blossom(blossom, -blossom->height());
  }
  for (auto& row : rows) row->y += move;
  // A second pass, after all rows have moved: a row is placed from top_row's y, and if top_row had
  // yet to move, the gap between them would be wrong by `move`.
  for (auto& row : rows) {
    if (row->y <= b.bottom + 120) continue;
    row->y = top_row->y - constants().row_spacing;
    top_row = row;
    reset_row(*row);
  }
}

void MinigamePianoTiles::set_cover(bool on) { no_touch->is_hit_testable = on; }

// Has to list every name that step(), miss() and play_splash() can play, since create() loads just
// these in advance.
std::vector<std::string> MinigamePianoTiles::sound_names() {
  std::vector<std::string> names{"piano_stone", "piano_fail", "piano_clock"};
  for (int note = 1; note <= constants().notes; ++note) names.push_back(note_sound(note));
  return names;
}

// The zero is plain text, not padding: note 7 is "piano_07".
std::string MinigamePianoTiles::note_sound(int note) { return "piano_0" + std::to_string(note); }

void MinigamePianoTiles::sound(const std::string& name) {
  sounds_played.push_back(name);
  // Keeps the newest 64 names, so a long game does not make the list grow without end.
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

void MinigamePianoTiles::pause_callback() {
  // paused still has its old value until toggle_pause() below, so this runs on resuming and keeps
  // the time of the pause out of the next frame.
  if (paused) last_frame_ms_ = rt().time_ms();
  mini.toggle_pause(*this, paused);
}

// The cover blocks taps during end_delay, so no step can be made between the end of the time and
// the end of the game. Then ended_by_time is set for continue_callback() to read.
void MinigamePianoTiles::death_callback() {
  set_cover(true);
  minigame_scene::end_after(*this, "end", constants().end_delay, true, [this] {
    set_cover(false);
    ended_by_time = true;
  });
}

void MinigamePianoTiles::continue_callback() {
  set_cover(true);
  auto u = ui.lock();
  // Extra time is given just after an end by time, and clearing the flag keeps another continue
  // from adding it again.
  if (ended_by_time) {
    if (u) u->increase_progress(constants().time_bar, constants().continue_bonus);
    ended_by_time = false;
  }
  if (paused) pause_callback();
  last_frame_ms_ = rt().time_ms();
  set_cover(false);
  if (u) u->disable_pause(false);
}

void MinigamePianoTiles::destroy() {
  if (destroyed()) return;
  // Frames must stop before the rows are cleared, as scroll() works on rows and top_row. The check
  // above keeps a second call from writing the record twice.
  listen_frames(false);
  record = minigame_record::write(kRecord, record, steps);
  mini.debug("left after " + std::to_string(steps) + " steps");
  rows.clear();
  top_row.reset();
  LibObject::destroy();
}

// Makes the shared_ptr first and calls create() on it afterwards, the order create() depends on.
MinigamePianoTilesPtr new_minigame_piano_tiles() {
  auto p = std::make_shared<MinigamePianoTiles>();
  p->create();
  return p;
}

// ---- the scene ----

namespace {

class PianoTilesScene : public minigame_scene::SimpleGameScene<MinigamePianoTiles> {
 public:
  PianoTilesScene() : SimpleGameScene("piano_tiles_bg_music", [] { return new_minigame_piano_tiles(); }, nullptr, kPrefix) {}

 protected:
  void after_frame() override {
    SimpleGameScene::after_frame();
    auto u = ui();
    if (!made() || !u) return;
    // The bar stands full and still until the first step.
    u->current_time = constants().time_bar;
    u->has_current_time = true;
  }
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] { return std::make_shared<PianoTilesScene>(); });
}

}  // namespace game::minigame_piano_tiles
