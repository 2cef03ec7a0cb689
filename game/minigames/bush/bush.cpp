/*
 * Runs a grid of bushes in which the player opens honey and avoids hidden bees. The game object
 * owns the scenery, the beekeeper, the score and the lives, while one level object at a time owns
 * the grid and holds the game weakly. Bees are placed on the first tap, so that bush is always
 * honey. A honey tap scores and shakes neighbouring bees; a bee tap locks the grid until timers
 * take a life and either resume or end play. Clearing the honey sends the remaining bees to the
 * hive, then the game replaces the level. Grid coordinates are 1-based throughout, with 0 for
 * honey and 1 for a bee.
 */
#include "game/minigames/bush/bush.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_bush {

namespace {

using Json = nlohmann::json;
using engine::display::Image;
using engine::display::Sprite;

constexpr const char* kScene = "minigame_bush";
constexpr const char* kPrefix = "MINIGAME BUSH";
constexpr const char* kTable = "data/minigames/minigame_bush.json";
constexpr const char* kImages = "images/minigames/minigame_bush/";
constexpr double kPi = 3.14159265358979323846;

constexpr minigame_scene::Kit mini{kPrefix, kImages};
// Both ends are included. The result is a whole number held as a double, so rnd(7, 10) / 10 gives
// 0.7, 0.8, 0.9 or 1.0 without integer division.
double rnd(long long a, long long b) { return static_cast<double>(rt().random()(a, b)); }

using minigame_scene::tween;

std::shared_ptr<Sprite> make_sprite(const std::string& file, const Json& sheet, const Json& sequences) {
  return std::make_shared<Sprite>(engine::display::ImageSheet::make(file, sheet), sequences);
}

}  // namespace

// Reads the rows in order and stops at the first bad one, with error naming it. Rows accepted
// before that stay in levels, so callers have to look at error, not at whether levels is empty.
Tables read_tables(const Json& doc) {
  Tables t;
  const Json levels = doc.is_object() ? doc.value("levels", Json()) : Json();
  if (!levels.is_array() || levels.empty()) {
    t.error = std::string(kTable) + ": no levels";
    return t;
  }
  for (std::size_t r = 0; r < levels.size(); ++r) {
    const Json& row = levels[r];
    // A missing or non-integer value becomes -1, which fails the range test below, so one check
    // covers absent, mistyped and too small numbers alike.
    auto whole = [&](const char* key) {
      return row.is_object() && row.contains(key) && row[key].is_number_integer() ? row[key].get<int>() : -1;
    };
    LevelRow l{whole("width"), whole("height"), whole("bees_count")};
    // Keeping bees below width times height leaves room for at least one honey bush, which the
    // first tap needs: a 3 by 3 level may hold 8 bees but not 9.
    if (l.width < 1 || l.height < 1 || l.bees_count < 0 || l.bees_count >= l.width * l.height) {
      t.error = std::string(kTable) + ": level " + std::to_string(r + 1) +
                " needs a width and height of 1 or more and fewer bees than bushes";
      return t;
    }
    t.levels.push_back(l);
  }
  return t;
}

const Tables& tables() { return minigame_scene::cached_tables<Tables>(kTable, kPrefix, read_tables); }

// Levels past the end of the table repeat the last row: with 3 rows, level 7 is clamped to 3 and
// reads index 2. The fallback is static because a reference to it is returned.
const LevelRow& level_row(const Tables& t, int n) {
  static const LevelRow fallback;
  if (t.levels.empty()) return fallback;
  const int last = static_cast<int>(t.levels.size());
  return t.levels[static_cast<std::size_t>(std::clamp(n, 1, last) - 1)];
}

// Tells whether no neighbour of the 1-based cell (i, j) holds honey. Cells outside the grid are
// skipped, so a corner is judged by its three neighbours, and a cell with no neighbours counts as
// closed.
bool check_closed_honey(const Grid& state, int i, int j) {
  const int w = static_cast<int>(state.size());
  for (int di = -1; di <= 1; ++di)
    for (int dj = -1; dj <= 1; ++dj) {
      if (di == 0 && dj == 0) continue;
      const int a = i + di, b = j + dj;
      if (a < 1 || a > w) continue;
      const auto& col = state[static_cast<std::size_t>(a - 1)];
      if (b < 1 || b > static_cast<int>(col.size())) continue;
      if (col[static_cast<std::size_t>(b - 1)] == 0) return false;
    }
  return true;
}

// Builds the grid around the first tap. draw(k) must return a number from 1 to k; passing it in
// keeps the generator apart from the source of chance.
Generated generate_level(const LevelRow& row, int tap_i, int tap_j, const std::function<int(int)>& draw) {
  Generated g;
  g.state.assign(static_cast<std::size_t>(row.width), std::vector<int>(static_cast<std::size_t>(row.height), 0));
  g.honey_left = row.width * row.height - row.bees_count;
  std::vector<std::pair<int, int>> cells;
  // The tapped cell is left out of the list of candidates, which is what guarantees that the first
  // tap never finds a bee.
  for (int i = 1; i <= row.width; ++i)
    for (int j = 1; j <= row.height; ++j)
      if (i != tap_i || j != tap_j) cells.emplace_back(i, j);
  // A Fisher-Yates shuffle from the back: position k swaps with one drawn from 1 to k. The first
  // bees_count cells of the shuffled list then become the bees.
  for (int k = static_cast<int>(cells.size()); k >= 2; --k) std::swap(cells[static_cast<std::size_t>(k - 1)], cells[static_cast<std::size_t>(draw(k) - 1)]);
  for (int b = 0; b < row.bees_count && b < static_cast<int>(cells.size()); ++b)
    g.state[static_cast<std::size_t>(cells[static_cast<std::size_t>(b)].first - 1)][static_cast<std::size_t>(cells[static_cast<std::size_t>(b)].second - 1)] = 1;
  // Honey that no opened neighbour could ever reveal is a bee from the start.
  for (int i = 1; i <= row.width; ++i)
    for (int j = 1; j <= row.height; ++j) {
      int& cell = g.state[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      // The tapped bush stays honey even when bees surround it, so honey_left cannot fall below 1
      // here.
      if ((i == tap_i && j == tap_j) || cell != 0) continue;
      // Changing the grid during the scan is harmless: a cell turned into a bee had no honey
      // neighbour, so it cannot close off another one. For example, honey in corner (1, 1) with
      // bees at (1, 2), (2, 1) and (2, 2) becomes a bee and lowers honey_left by one.
      if (check_closed_honey(g.state, i, j)) {
        cell = 1;
        --g.honey_left;
      }
    }
  return g;
}

// ---- the beekeeper ----

void Beekeeper::build(double cx, double cy) {
  // Sets up the figure, the hive and the two positions between which show() slides. When no
  // costumed figure can be made, an empty object takes its place, so the insert and the item entry
  // still work.
  name = "dog";
  // The pet figure in its beekeeper costume, with its shadow.
  if (auto f = minigame_figure::new_tolvy("minigame_bush")) figure = f;
  else figure = lib_object::new_object();
  figure->name = "figure";
  insert(figure);
  items["figure"] = figure;

  hive = add_group("hive");
  hive->name = "hive";
  hive->x = 100;
  insert(hive);
  auto add = [&](const std::string& file, double w, double h, double x, double y) {
    auto img = std::make_shared<Image>(mini.img(file), w, h);
    img->name = file;
    img->x = x;
    img->y = y;
    hive->insert(img);
  };
  // The order shadow, back, front matters: fly_to_hive() inserts an arriving bee by index to place
  // it behind the front.
  add("bee_hive_shadow", 105, 18, -13, 35);
  add("bee_hive_back", 86, 75, 0, 0);
  add("bee_hive_front", 86, 75, 0, 0);

  // The hidden place lies 250 below the shown one. Its scales of 0.85 and 0.35 are repeated in
  // show() and move_by() and must stay the same in all three.
  rest_x = cx - 160;
  rest_y = cy + 370;
  show_y = cy + 120;
  x = rest_x;
  y = rest_y;
  x_scale = 0.85;
  y_scale = 0.35;
}

// Records the wanted state in shown before sliding, since move_by() reads it to decide where an
// interrupted slide should end. A slide already under way is cancelled, and the new one starts
// from wherever the beekeeper is.
void Beekeeper::show(bool on) {
  cancel_transition("show_transition");
  shown = on;
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  if (on) {
    clip = rt().random()(1, 2) == 1 ? "beekeeper_01" : "beekeeper_02";
    if (auto f = std::dynamic_pointer_cast<minigame_figure::MinigameFigure>(figure)) f->play(0, clip, false);
    transitions.set("show_transition", tween(self, {{"x", rest_x}, {"y", show_y}, {"xScale", 1}, {"yScale", 1}}, 500, "outBack"));
  } else {
    transitions.set("show_transition", tween(self, {{"x", rest_x}, {"y", rest_y}, {"xScale", 0.85}, {"yScale", 0.35}}, 500, "inBack"));
  }
}

// Shifts the beekeeper when the window changes. A running slide aims at fixed coordinates from
// before the shift, so it is cancelled and the beekeeper is put straight at its end; with no
// slide, moving x and y is enough.
void Beekeeper::move_by(double dx, double dy) {
  rest_x += dx;
  rest_y += dy;
  show_y += dy;
  x += dx;
  y += dy;
  if (!lib_object::tweens().exists(transitions.get("show_transition"))) return;
  cancel_transition("show_transition");
  x = rest_x;
  y = shown ? show_y : rest_y;
  x_scale = shown ? 1 : 0.85;
  y_scale = shown ? 1 : 0.35;
}

void Beekeeper::step(double now_ms) {
  if (auto f = std::dynamic_pointer_cast<minigame_figure::MinigameFigure>(figure)) f->step(now_ms);
}

// ---- a level ----

BushLevel::BushLevel(MinigameBush& game, int level_n)
    : n(level_n), row(level_row(tables(), level_n)), game_(std::static_pointer_cast<MinigameBush>(game.shared_from_this())) {
  name = "current_level";
  // A provisional count from the table. init_level_state() replaces it on the first tap, because
  // closed-in honey may have been turned into bees.
  honey_left = row.width * row.height - row.bees_count;
}

void BushLevel::build() {
  const Json leaves = sprite_sheets_def::getBushLeavesData();
  for (int i = 1; i <= row.width; ++i)
    for (int j = 1; j <= row.height; ++j) {
      const std::string k = key(i, j);
      auto cell = add_group("bush_group_" + k);
      cell->name = "bush_group_" + k;
      // Cells are 50 apart, and 22 and 23 are half of the 44 by 46 picture, so the first bush has
      // its top left corner at the level's origin. Cell (3, 2) lies at x 122, y 73.
      cell->x = 50.0 * (i - 1) + 22;
      cell->y = 50.0 * (j - 1) + 23;
      cell->props["index_i"] = i;
      cell->props["index_j"] = j;
      insert(cell);
      for (const char* part : {"bush_shadow", "bush_trunk", "bush_top"}) {
        auto img = std::make_shared<Image>(mini.img(part), 44, 46);
        img->name = std::string(part) + "_" + k;
        if (std::string(part) == "bush_top") {
          // Anchoring the top at its lower edge, 23 below the centre, makes it grow up from the
          // ground when the start bounce takes it from 0.25 to 1.
          img->anchor_y = 1;
          img->y = 23;
          img->x_scale = img->y_scale = 0.25;
        }
        cell->insert(img);
        items[img->name] = img;
      }
      auto puff = make_sprite(mini.img("puff_puff"), leaves, Json{{"name", "play"}, {"start", 1}, {"count", 7}, {"time", 500}, {"loopCount", 1}});
      // The puff waits hidden and paused in its cell; open_bush() shows it and starts it.
      puff->name = "bush_sprite_" + k;
      puff->is_visible = false;
      puff->pause();
      cell->insert(puff);
      items[puff->name] = puff;
      listen(i, j);
      const std::string slot = "start_bounce_" + k;
      transitions.set(slot, tween(items["bush_top_" + k], {{"xScale", 1}, {"yScale", 1}}, 325, "outBack"));
    }
}

// A second call returns early. Clearing has_state also makes a late check_shake() return before it
// indexes the emptied grid.
void BushLevel::destroy() {
  if (destroyed()) return;
  level_state.clear();
  has_state = false;
  LibObject::destroy();
}

// Removes any earlier listener first, so a cell has at most one and a tap is not handled twice.
// The weak pointer is tested before the level is used, since a touch may arrive after its end.
void BushLevel::listen(int i, int j) {
  unlisten(i, j);
  auto cell = groups["bush_group_" + key(i, j)];
  if (!cell) return;
  std::weak_ptr<Node> self = weak_from_this();
  listeners_[key(i, j)] = cell->add_touch_listener([this, self, i, j](const engine::TouchEvent& e) {
    auto alive = self.lock();
    return alive && !destroyed() && touch(i, j, e);
  });
}

// listeners_ doubles as the record of which cells accept taps: takes_taps() reads it, so the entry
// goes together with the listener.
void BushLevel::unlisten(int i, int j) {
  auto it = listeners_.find(key(i, j));
  if (it == listeners_.end()) return;
  if (auto cell = groups["bush_group_" + key(i, j)]) cell->remove_touch_listener(it->second);
  listeners_.erase(it);
}

bool BushLevel::takes_taps(int i, int j) const { return listeners_.count(key(i, j)) > 0; }

// Opening a bush hides its top, so that visibility is the only record of it. A cell without a top,
// such as one outside the grid, counts as opened.
bool BushLevel::is_opened(int i, int j) const {
  auto it = items.find("bush_top_" + key(i, j));
  return it == items.end() || !it->second->is_visible;
}

// Other phases are swallowed, and only lifting the finger opens the bush. The listener goes first
// so the same bush cannot be opened twice, and the grid must exist before set_touch_images() reads
// it.
bool BushLevel::touch(int i, int j, const engine::TouchEvent& e) {
  if (e.phase != engine::TouchPhase::ended) return true;
  unlisten(i, j);
  if (!has_state) init_level_state(i, j);
  last_i = i;
  last_j = j;
  set_touch_images(i, j);
  return true;
}

// Called once per level, on its first tap, with that tap as the cell to keep free of bees.
void BushLevel::init_level_state(int i, int j) {
  Generated g = generate_level(row, i, j, [](int k) { return static_cast<int>(rt().random()(1, k)); });
  level_state = std::move(g.state);
  honey_left = g.honey_left;
  has_state = true;
  mini.debug("level " + std::to_string(n) + ": " + std::to_string(honey_left) + " honey");
}

// Hides the top at once and lets the puff cover the change. The timer of 500 ms equals the length
// of the puff's sequence, so it disappears as the last frame ends.
void BushLevel::open_bush(int i, int j) {
  const std::string k = key(i, j);
  auto puff = std::static_pointer_cast<Sprite>(items["bush_sprite_" + k]);
  puff->is_visible = true;
  puff->set_sequence("play");
  puff->play();
  timers.set("puff_" + k, lib_object::timers().after(500, guard([this, k](const engine::TimerEvent&) {
                                                       timers.erase("puff_" + k);
                                                       items["bush_sprite_" + k]->is_visible = false;
                                                     })));
  items["bush_top_" + k]->is_visible = false;
}

void BushLevel::set_touch_images(int i, int j) {
  auto game = game_.lock();
  if (!game) return;
  open_bush(i, j);
  game->sound("tree_open");
  const std::string k = key(i, j);
  // Honey pays 5 points and shakes neighbouring bees before the count drops; the count reaching 0
  // ends the level. A bee leaves honey_left alone, since it was never part of that count.
  if (level_state[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] == 0) {
    auto honey = std::make_shared<Image>(mini.img("honey"), 26, 26);
    honey->name = "honey_" + k;
    groups["bush_group_" + k]->insert(honey);
    items[honey->name] = honey;
    // The honey rises, then fades. The second tween takes over the same slot, so one name covers
    // the whole motion.
    transitions.set(honey->name, tween(honey, {{"y", -15}}, 275, "outSine", guard([this, honey] {
                                         transitions.set(honey->name, tween(honey, {{"alpha", 0}}, 275, "inSine", {}, 50));
                                       })));
    game->add_score(5);
    check_all_shakes(i, j);
    if (--honey_left <= 0) level_done();
  } else {
    bee_found(i, j);
  }
}

// The rustle plays on every call, even when no neighbour holds a bee, so the sound alone does not
// tell the player whether one is near.
void BushLevel::check_all_shakes(int i, int j) {
  static constexpr int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (const auto& d : around) check_shake(i + d[0], j + d[1]);
  if (auto game = game_.lock()) game->sound(rt().random()(1, 2) == 1 ? "tree_shake_01" : "tree_shake_02");
}

// Accepts neighbours outside the grid and ignores them, which spares the caller any edge tests.
// Only cells holding a bee go on to wobble.
void BushLevel::check_shake(int i, int j) {
  if (i < 1 || i > row.width || j < 1 || j > row.height || !has_state) return;
  if (level_state[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] != 1) return;
  const std::string slot = "shake_" + key(i, j);
  cancel_transition(slot);
  auto top = items["bush_top_" + key(i, j)];
  // Cancelling a wobble midway leaves the top enlarged, so the scale is reset before a new one
  // starts.
  top->x_scale = top->y_scale = 1;
  wobble_step(top, slot, 0);
}

// One of the wobble's five 150 ms steps; the last comes back to rest.
void BushLevel::wobble_step(const engine::display::NodePtr& top, const std::string& slot, int s) {
  struct Step {
    double scale, rotation;
    const char* easing;
  };
  static constexpr Step steps[] = {{1.05, 2, "inSine"}, {1.05, -3, "inOutSine"}, {1.05, 3, "inOutSine"}, {1.05, -2, "inOutSine"}, {1, 0, "outSine"}};
  // Each tween's completion calls the next step. After step 4, at 750 ms in all, s is 5 and the
  // slot is released.
  if (s >= 5) {
    transitions.erase(slot);
    return;
  }
  const Step& st = steps[s];
  transitions.set(slot, tween(top, {{"xScale", st.scale}, {"yScale", st.scale}, {"rotation", st.rotation}}, 150, st.easing,
                              guard([this, top, slot, s] { wobble_step(top, slot, s + 1); })));
}

// Closes the grid after a bee is found or the level is won; cells without a listener are passed
// over by unlisten().
void BushLevel::disable_all_touches() {
  for (int i = 1; i <= row.width; ++i)
    for (int j = 1; j <= row.height; ++j) unlisten(i, j);
}

// Reopens play after a lost life. Only unopened bushes listen again, and angry bees are hidden but
// stay in items, because level_done() uses those entries to know which bees were already found.
void BushLevel::continue_play() {
  for (int i = 1; i <= row.width; ++i)
    for (int j = 1; j <= row.height; ++j) {
      if (!is_opened(i, j)) listen(i, j);
      if (auto it = items.find("angry_bee_" + key(i, j)); it != items.end()) {
        if (auto s = std::dynamic_pointer_cast<Sprite>(it->second)) s->pause();
        it->second->is_visible = false;
      }
    }
  // Repeats the shakes around the last opened bush, so the player gets the hint there as well. A
  // last_i of 0 means nothing has been tapped yet.
  if (last_i > 0) check_all_shakes(last_i, last_j);
}

void BushLevel::bee_found(int i, int j) {
  auto game = game_.lock();
  const std::string k = key(i, j);
  // The second sequence covers frames 9 to 20, the last 12 of the 20 in the first, so the bee goes
  // on buzzing without repeating its appearance.
  auto bee = make_sprite(mini.img("angry_angry"), sprite_sheets_def::getAngryBeeData(),
                         Json::array({Json{{"name", "play"}, {"start", 1}, {"count", 20}, {"time", 1500}, {"loopCount", 1}},
                                      Json{{"name", "play_loop"}, {"start", 9}, {"count", 12}, {"time", 900}, {"loopCount", 1}}}));
  bee->name = "angry_bee_" + k;
  bee->set_sequence("play");
  bee->play();
  groups["bush_group_" + k]->insert(bee);
  items[bee->name] = bee;
  game->sound("angry_bee");
  game->show_death_animation();
  disable_all_touches();
  // The life goes at 850 ms, before the check at 1500 ms reads lives; that order decides between
  // going on and ending. With 3 lives it reads 2 and play resumes, with 1 it reads 0 and
  // death_callback() runs. The display is handed the count from before the loss.
  game->timers.set("life_lost_delay", lib_object::timers().after(850, game->guard([g = game.get()](const engine::TimerEvent&) {
                                                                   g->timers.erase("life_lost_delay");
                                                                   if (auto u = g->ui.lock()) u->decrease_lives(g->lives);
                                                                   --g->lives;
                                                                 })));
  timers.set("bee_found", lib_object::timers().after(1500, guard([this, bee](const engine::TimerEvent&) {
                                                       timers.erase("bee_found");
                                                       bee->set_sequence("play_loop");
                                                       bee->play();
                                                       auto g = game_.lock();
                                                       if (!g) return;
                                                       if (g->lives > 0) continue_play();
                                                       else g->death_callback();
                                                     })));
}

void BushLevel::level_done() {
  auto game = game_.lock();
  disable_all_touches();
  // The bonus grows with the level: clearing level 1 pays 10 points, level 4 pays 25.
  game->add_score(5 * (game->current_level + 1));
  timers.set("bees_fly", lib_object::timers().after(500, guard([this](const engine::TimerEvent&) {
                                                      timers.erase("bees_fly");
                                                      auto g = game_.lock();
                                                      if (!g) return;
                                                      bool any = false;
                                                      for (int i = 1; i <= row.width; ++i)
                                                        for (int j = 1; j <= row.height; ++j) {
                                                          const std::string k = key(i, j);
                                                          // Bees the player already ran into have an angry bee
                                                          // entry and are skipped, so only bushes still closed
                                                          // open here and send a bee to the hive.
                                                          if (level_state[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] != 1 ||
                                                              items.count("angry_bee_" + k))
                                                            continue;
                                                          auto bee = make_sprite(mini.img("sleepy_sleepy"), sprite_sheets_def::getSleepyBeeData(),
                                                                                 Json{{"name", "play"}, {"start", 1}, {"count", 21}, {"time", 1425}});
                                                          bee->name = "sleepy_bee_" + k;
                                                          // Random starting frames from 1 to 15 keep the bees
                                                          // from beating their wings in step.
                                                          bee->set_frame(static_cast<int>(rnd(1, 15)));
                                                          bee->play();
                                                          groups["bush_group_" + k]->insert(bee);
                                                          items[bee->name] = bee;
                                                          open_bush(i, j);
                                                          any = true;
                                                          fly_to_hive(bee);
                                                        }
                                                      // The beekeeper appears only when at least one bee
                                                      // is on its way.
                                                      if (any && g->dog) g->dog->show(true);
                                                      g->sound("bees_end");
                                                    })));
  // This timer belongs to the game, not the level, because add_new_level() destroys the level that
  // would otherwise own it. The 2300 ms count from the win, so the bees leaving at 500 ms have
  // 1800 ms for their flight.
  game->timers.set("next_level", lib_object::timers().after(2300, game->guard([g = game.get()](const engine::TimerEvent&) {
                                                              g->timers.erase("next_level");
                                                              if (g->dog) g->dog->show(false);
                                                              if (auto u = g->ui.lock()) u->increase_game_level();
                                                              g->add_new_level();
                                                            })));
}

void BushLevel::fly_to_hive(const std::shared_ptr<Sprite>& bee) {
  const std::string slot = bee->name;
  // Each bee waits 450 to 650 ms of its own, so they don't set off together while the beekeeper is
  // still sliding in for 500 ms.
  timers.set(slot, lib_object::timers().after(rnd(450, 650), guard([this, bee, slot](const engine::TimerEvent&) {
    timers.erase(slot);
    auto g = game_.lock();
    if (!g || !g->dog) return;
    auto hive = g->dog->hive;
    double sx = 0, sy = 0, hx = 0, hy = 0;
    // The bee's place is converted from its own space to the screen and into the hive's space
    // before it changes parent; otherwise it would jump. In the hive's space it also follows the
    // beekeeper as he moves.
    bee->local_to_content(0, 0, sx, sy);
    hive->content_to_local(sx, sy, hx, hy);
    hive->insert(bee);
    bee->x = hx;
    bee->y = hy;
    bee->x_scale = -0.5;
    bee->y_scale = 0.5;
    auto curve = std::make_shared<engine::util::Bezier>(engine::util::Bezier::quadratic(
        {hx, hy}, {185 + rnd(-30, 30), -50 + rnd(-15, 15)}, {18, 25}));
    // Each tick covers 0.030 to 0.035 of the curve, so a flight takes 29 to 34 ticks, each two
    // frames long.
    const double dt = rnd(30, 35) / 1000;
    // The progress and the turned flag live behind shared pointers because the repeating callback
    // captures by value and is not mutable, yet must carry them from tick to tick.
    auto t = std::make_shared<double>(0);
    auto turned = std::make_shared<bool>(false);
    const std::string fly = slot + "_flight";
    timers.set(fly, lib_object::timers().after(
                        2 * globals().frame_time, guard([this, bee, hive, curve, dt, t, turned, fly](const engine::TimerEvent&) {
                          *t = std::min(1.0, *t + dt);
                          const auto p = curve->at(*t);
                          // The old position has to be read before the move, as the direction of
                          // flight is the difference between the two.
                          const double px = bee->x, py = bee->y;
                          bee->x = p.x;
                          bee->y = p.y;
                          const double shrink = 0.0075;
                          // Both scales move towards zero without crossing it, whichever sign the
                          // mirrored x scale has. After 30 ticks, 0.5 has become 0.275.
                          bee->x_scale = bee->x_scale > 0 ? std::max(0.0, bee->x_scale - shrink) : std::min(0.0, bee->x_scale + shrink);
                          bee->y_scale = std::max(0.0, bee->y_scale - shrink);
                          // The bee starts mirrored and is flipped back once, when it first heads
                          // left. From then on 180 degrees are added to keep it aligned: flying
                          // straight left gives 180 + 360 + 180 = 720, which is upright.
                          if (!*turned && bee->x_scale < 0 && p.x < px) {
                            *turned = true;
                            bee->x_scale = -bee->x_scale;
                          }
                          bee->rotation = std::atan2(p.y - py, p.x - px) * 180 / kPi + 360 + (*turned ? 180 : 0);
                          if (*t < 1) return;
                          // At the end of the curve the repeating timer is stopped before the last
                          // tween starts, since both would set the bee's position and scale. The
                          // tween takes over the same slot name and draws the bee into the hive.
                          lib_object::timers().cancel(timers.get(fly));
                          timers.erase(fly);
                          hive->insert(2, bee);  // behind the hive's front
                          transitions.set(fly, tween(bee, {{"xScale", 0.15}, {"yScale", 0.15}, {"rotation", 360}, {"x", 0}, {"y", 28}}, 150,
                                                     "outSine"));
                        }),
                        0));
  })));
}

// ---- the game ----

MinigameBush::MinigameBush() { name = kScene; }

// The log keeps the latest 64 names and drops the oldest.
void MinigameBush::sound(const std::string& name) {
  sounds_played.push_back(name);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

void MinigameBush::add_score(int points) {
  score += points;
  if (auto u = ui.lock()) u->set_score_text(score);
}

// Builds the scene from back to front. The layers must exist before anything is inserted, and the
// counters are set before add_new_level(), which raises current_level from 0 to 1.
void MinigameBush::create() {
  const auto b = minigame_scene::screen_bounds();
  // 1. The layers.
  for (const char* l : {"back", "middle", "front"}) add_layer(l)->name = l;
  // 2. The sky, the clouds, the hills and the grass.
  auto sky = std::make_shared<Image>(mini.img("bg_sky"), b.W, 65);
  sky->name = "bg_sky";
  sky->anchor_y = 0;
  sky->x = b.cx;
  sky->y = b.top;
  layers["back"]->insert(sky);
  items["bg_sky"] = sky;
  cloud_group_ = add_group("clouds", "back");
  cloud_group_->name = "clouds";
  cloud_count = static_cast<int>(rnd(3, 5));
  for (int i = 1; i <= cloud_count; ++i) new_cloud(i, true);
  auto hills = std::make_shared<Image>(mini.img("hills"), 672, 20);
  hills->name = "hills";
  hills->anchor_y = 0;
  hills->x = b.cx;
  hills->y = b.top + 55;
  layers["back"]->insert(hills);
  items["hills"] = hills;
  auto grass = std::make_shared<Image>(mini.img("bg_grass"), b.W, 295);
  grass->name = "bg_grass";
  grass->anchor_y = 0;
  grass->x = b.cx;
  grass->y = b.top + 65;
  layers["back"]->insert(grass);
  items["bg_grass"] = grass;
  // The sky, the hills and the grass keep to the view's top and span it at any shape the
  // window takes; the clouds and the beekeeper keep to its middle, as the grid does.
  window_edges::follow(shared_from_this(), [this, was = std::make_shared<minigame_scene::ScreenBounds>(b)] {
    const auto v = minigame_scene::screen_bounds();
    for (const auto& [key, dy] : {std::pair{"bg_sky", 0.0}, {"hills", 55.0}, {"bg_grass", 65.0}})
      if (auto it = items.find(key); it != items.end() && it->second) it->second->y = v.top + dy;
    for (const char* key : {"bg_sky", "bg_grass"})
      if (auto it = items.find(key); it != items.end() && it->second) it->second->set_width(v.W);
    // The shift is taken before the stored bounds are replaced; the other way round it would
    // always be zero. Top-bound pictures get absolute positions instead, so a view top of -20 puts
    // the hills at 35.
    const double dx = v.cx - was->cx, dy = v.cy - was->cy;
    *was = v;
    for (int i = 1; i <= cloud_count; ++i)
      if (auto it = items.find("cloud" + std::to_string(i)); it != items.end() && it->second) it->second->y += dy;
    if (dog) dog->move_by(dx, dy);
  });
  // 3. The beekeeper, hidden under the meadow.
  dog = std::make_shared<Beekeeper>();
  dog->build(b.cx, b.cy);
  layers["front"]->insert(dog);
  items["dog"] = dog;
  // 4. The butterflies.
  butterfly_count = static_cast<int>(rnd(1, 3));
  for (int k = 1; k <= butterfly_count; ++k) new_butterfly(k);
  // 5 to 8.
  listen_frames(true);
  score = 0;
  current_level = 0;
  lives = 3;
  add_new_level();
  paused = false;
}

// Removes the old level before building the next, so the two never share the screen or the
// "current_level" entry. The first call finds no level and only builds.
void MinigameBush::add_new_level() {
  ++current_level;
  if (level) {
    level->destroy();
    items.erase("current_level");
  }
  const auto b = minigame_scene::screen_bounds();
  level = std::make_shared<BushLevel>(*this, current_level);
  level->build();
  // The size is measured before the level is placed. Half of it is then taken off the view's
  // centre, because the level's origin lies at its top left bush and not in its middle.
  const auto bounds = level->content_bounds();
  const double w = bounds.x_max - bounds.x_min, h = bounds.y_max - bounds.y_min;
  level->x = b.cx - w / 2 + 5.5;
  level->y = b.cy - h / 2 + 35;
  layers["middle"]->insert(level);
  items["current_level"] = level;
  window_edges::keep_at_middle(level, {level});
  mini.debug("level " + std::to_string(current_level));
}

lib_object::ObjectPtr MinigameBush::new_butterfly(int k) {
  auto fly = lib_object::new_object();
  fly->name = "butterfly_" + std::to_string(k);
  static const char* colours[] = {"blue", "purple", "red"};
  const int c = static_cast<int>(rnd(1, 3));
  const double time = 780 + rnd(-50, 50);
  // The sheet holds 13 frames per colour one after another: blue starts at 1, purple at 14, red at
  // 27. The length of the wing beat varies from 730 to 830 ms, so butterflies drift out of step.
  auto sprite = make_sprite(mini.img("butterflies_flies"), sprite_sheets_def::getButterflyData(),
                            Json{{"name", colours[c - 1]}, {"start", 1 + 13 * (c - 1)}, {"count", 13}, {"time", time}});
  sprite->name = "butterfly";
  sprite->play();
  fly->insert(sprite);
  fly->items["sprite"] = sprite;
  fly->x_scale = fly->y_scale = rnd(7, 10) / 10;
  const auto b = minigame_scene::screen_bounds();
  // Start points reach 100 beyond the view on each side, so some butterflies fly in from outside.
  fly->x = rnd(static_cast<long long>(b.left - 100), static_cast<long long>(b.right + 100));
  fly->y = rnd(static_cast<long long>(b.top - 100), static_cast<long long>(b.bottom + 100));
  layers["front"]->insert(fly);
  items[fly->name] = fly;
  set_direction(fly);
  std::weak_ptr<lib_object::LibObject> w = fly;
  std::weak_ptr<Node> self = weak_from_this();
  fly->add_touch_listener([this, w, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (alive && !destroyed() && e.phase == engine::TouchPhase::began)
      if (auto f = w.lock()) set_direction(f);
    return false;  // the tap goes on to the bush beneath
  });
  return fly;
}

// Picks a new target and the number by which frame() divides the remaining way. Cancelling the
// pending redirect first keeps an older timer from replacing this target soon after.
void MinigameBush::set_direction(const lib_object::ObjectPtr& fly) {
  fly->cancel_timer("redirect_delay");
  const auto b = minigame_scene::screen_bounds();
  double tx = rnd(static_cast<long long>(b.left - 100), static_cast<long long>(b.right + 100));
  double ty = rnd(static_cast<long long>(b.top - 100), static_cast<long long>(b.bottom + 100));
  double d = std::hypot(tx - fly->x, ty - fly->y);
  // A target closer than 100 is shifted once by up to 100 each way. It may still land near, which
  // is why the time below has a floor.
  if (d < 100) {
    tx += rnd(-100, 100);
    ty += rnd(-100, 100);
    d = std::hypot(tx - fly->x, ty - fly->y);
  }
  fly->data["new_x"] = tx;
  fly->data["new_y"] = ty;
  // For a distance of 500 this gives 400 to 700. The floor of 1 keeps frame() from dividing by
  // zero when the target is the present position.
  fly->data["new_time"] = std::max(1.0, d * rnd(8, 14) / 10);
  fly->data["get_timer"] = rnd(0, 1500);
  // Only the sign changes with the direction, positive when flying left, so the size drawn at
  // creation is kept.
  fly->x_scale = std::abs(fly->x_scale) * (tx < fly->x ? 1 : -1);
}

// Replaces whatever cloud holds this index, so the number of clouds stays the same however often
// they are renewed.
lib_object::ObjectPtr MinigameBush::new_cloud(int index, bool initial) {
  struct Look {
    double w, h;
  };
  static constexpr Look looks[] = {{200, 69}, {151, 53}, {179, 81}, {92, 32}, {83, 25}, {170, 106}};
  const int n = static_cast<int>(rnd(1, 6));
  const Look& look = looks[n - 1];
  const auto b = minigame_scene::screen_bounds();
  const std::string key = "cloud" + std::to_string(index);
  destroy_item(key);
  auto cloud = lib_object::new_object();
  cloud->name = key;
  auto img = std::make_shared<Image>("images/outside/cloud_" + std::to_string(n) + ".png", look.w, look.h);
  img->name = "cloud";
  cloud->insert(img);
  cloud->items["cloud"] = img;
  cloud->y = rnd(static_cast<long long>(b.cy - 165), static_cast<long long>(b.cy - 125));
  cloud->alpha = 0.75;
  // The speed is a distance per frame, 0.09 to 0.135, because frame() subtracts it without regard
  // to time. At 60 frames a second it is halved, so the clouds don't drift faster on such a
  // device.
  double speed = 1.5 * rnd(60, 90) / 1000;
  if (rt().fps() >= 60) speed /= 2;
  cloud->data["move_speed"] = speed;
  if (rnd(1, 2) == 1) cloud->x_scale = -1;
  // At the start the clouds are spread over the sky, with cloud 2 between 300 and 450. A renewed
  // one begins 100 to 300 beyond the right edge and drifts in.
  cloud->x = initial ? rnd(0, 150) + index * 150.0 : b.right + rnd(100, 300);
  cloud->data["index"] = index;
  cloud_group_->insert(cloud);
  items[key] = cloud;
  return cloud;
}

void MinigameBush::show_death_animation() {
  const auto b = minigame_scene::screen_bounds();
  // The white cover is made at the first hit and kept for later ones; further calls only restart
  // its tween from alpha 0.
  if (!flash_) {
    auto rect = std::make_shared<engine::display::Rect>(b.W, b.H);
    rect->name = "flash";
    rect->fill = {1, 1, 1, 1};
    rect->alpha = 0;
    layers["front"]->insert(rect);
    window_edges::cover_view(rect);
    items["flash"] = rect;
    flash_ = rect;
  }
  cancel_transition("flash");
  flash_->alpha = 0;
  // Brightens to 0.85 in 65 ms, then fades over 450 ms in the same slot, so cancelling "flash"
  // stops either half.
  transitions.set("flash", tween(flash_, {{"alpha", 0.85}}, 65, "inSine", guard([this] {
                                   transitions.set("flash", tween(flash_, {{"alpha", 0}}, 450, "outSine", {}, 15));
                                 })));
  timers.set("shake_delay", lib_object::timers().after(150, guard([this](const engine::TimerEvent&) {
                                                         timers.erase("shake_delay");
                                                         shake_step(0);
                                                       })));
}

// One of the grid's eight 25 ms shake steps.
void MinigameBush::shake_step(int s) {
  // The whole middle layer moves, not the level, so the level's own placement is left alone. The
  // offsets are absolute and end at (0, 0), which brings the layer back after 200 ms.
  static constexpr double offsets[8][2] = {{-0.5, -0.25}, {1, 0}, {-1, 0.5}, {1, 0}, {-1, -0.5}, {1, 0}, {-1, 0.5}, {0, 0}};
  if (s >= 8) {
    transitions.erase("shake");
    return;
  }
  transitions.set("shake", tween(layers["middle"], {{"x", offsets[s][0]}, {"y", offsets[s][1]}}, 25, "inOutSine",
                                 guard([this, s] { shake_step(s + 1); })));
}

void MinigameBush::listen_frames(bool on) {
  // The paused test is a second stop beside removing the listener, so a frame that still arrives
  // during a pause moves nothing.
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) {
    if (!paused) frame(f.time_ms, f.delta_ms);
  });
}

void MinigameBush::frame(double now_ms, double frame_ms) {
  for (int k = 1; k <= butterfly_count; ++k) {
    auto it = items.find("butterfly_" + std::to_string(k));
    if (it == items.end()) continue;
    auto fly = std::static_pointer_cast<lib_object::LibObject>(it->second);
    // A small up and down flutter on top of the flight. The random get_timer shifts the phase for
    // each butterfly, so they don't bob together.
    fly->y += -0.15 * std::cos((now_ms + fly->data.value("get_timer", 0.0) + rnd(-75, 75)) / 280);
    const double t = std::max(1.0, fly->data.value("new_time", 1.0));
    // Only a share of the remaining way is covered each frame, so a butterfly slows as it nears
    // its target: with 500 to go and a time of 500 it moves 1, with 100 left it moves 0.2.
    const double sx = (fly->data.value("new_x", fly->x) - fly->x) / t;
    const double sy = (fly->data.value("new_y", fly->y) - fly->y) / t;
    fly->x += sx;
    fly->y += sy;
    if (sx < 0.1 && sy < 0.1 && !fly->timers.contains("redirect_delay")) {
      std::weak_ptr<lib_object::LibObject> w = fly;
      fly->timers.set("redirect_delay", lib_object::timers().after(500, guard([this, w](const engine::TimerEvent&) {
                                                                     auto f = w.lock();
                                                                     if (!f) return;
                                                                     // set_direction() cancels "redirect_delay", so the
                                                                     // 2500 ms timer has to be set after it. While that
                                                                     // entry exists the test above fails, which gives the
                                                                     // butterfly time on its new course before another
                                                                     // redirect.
                                                                     set_direction(f);
                                                                     f->timers.set("redirect_delay", lib_object::timers().after(
                                                                                                         2500, [w](const engine::TimerEvent&) {
                                                                                                           if (auto g = w.lock()) g->timers.erase("redirect_delay");
                                                                                                         }));
                                                                   })));
    }
  }
  const auto b = minigame_scene::screen_bounds();
  for (int i = 1; i <= cloud_count; ++i) {
    auto it = items.find("cloud" + std::to_string(i));
    if (it == items.end()) continue;
    auto cloud = std::static_pointer_cast<lib_object::LibObject>(it->second);
    cloud->x -= cloud->data.value("move_speed", 0.0);
    // The widest cloud measures 200, so with its centre 100 past the left edge it is out of view
    // and can be replaced unseen.
    if (cloud->x <= b.left - 100) new_cloud(i, false);
  }
  // The beekeeper's clock counts play only, so a clip stands still through a pause.
  play_ms_ += frame_ms;
  if (dog) dog->step(play_ms_);
}

// The helper gets a way to switch the frame listener on and off, so butterflies, clouds and the
// beekeeper's clip halt along with the rest.
void MinigameBush::pause_callback() {
  mini.toggle_pause(*this, paused, {.listen = [this](bool on) { listen_frames(on); }});
}

// The flag keeps the ending from being booked twice; continue_callback() clears it so a later
// death can end the game again.
void MinigameBush::death_callback() {
  if (dead) return;
  dead = true;
  minigame_scene::end_after(*this, "show_over", 750, false);
}

// Gives one life and resumes the same level with its opened bushes and bee positions intact, so
// the next bee ends the game again.
void MinigameBush::continue_callback() {
  dead = false;
  lives = 1;
  if (level) level->continue_play();
}

// Frames stop first, so frame() cannot run on half-released members. The game's own pointers are
// dropped before the base class takes down the rest, and a second call returns at once.
void MinigameBush::destroy() {
  if (destroyed()) return;
  listen_frames(false);
  level.reset();
  dog.reset();
  flash_.reset();
  LibObject::destroy();
}

MinigameBushPtr new_minigame_bush() {
  // Creation takes two steps because create() calls shared_from_this(), which does not work before
  // the shared pointer exists.
  auto g = std::make_shared<MinigameBush>();
  g->create();
  return g;
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // Registers only the recipe: the game is built when the scene asks for it, and the table's error
  // text is handed over through its own callback, apart from building the game.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameBush>>(
        "mng_bg_music", [] { return new_minigame_bush(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_bush
