/*
 * Builds boards of coloured dogs in pairs and clears them two at a time when two dogs of one
 * colour are tapped within a short window. The JSON table gives the difficulty tiers, grids,
 * shapes and pops; next_board draws a board from it and moves the player's progress on. Each dog's
 * touch leads to tap, which either remembers the dog as the current target or pops it together
 * with that target. An empty board pays its points and a timer builds the next one. Delayed steps
 * sit in timers under fixed keys, so a new one can replace or cancel the old, and hand hints run
 * until the first pair is found.
 */
#include "game/minigames/tap_the_dog/tap_the_dog.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/input/touch_devices.hpp"
#include "engine/display/sprite.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_tap_the_dog {

namespace {

constexpr const char* kScene = "minigame_tap_the_dog";
constexpr const char* kPrefix = "MINIGAME TAP THE DOG";
constexpr const char* kTable = "data/minigames/minigame_tap_the_dog.json";
constexpr const char* kImages = "images/minigames/minigame_tap_the_dog/";
constexpr double kCellX = 65, kCellY = 50;
constexpr int kColors = 7;

constexpr minigame_scene::Kit mini{kPrefix, kImages};

// The type is tested before the value is read, so a missing field, which arrives as null, is
// refused like a number out of range.
bool whole(const Json& v, int lo, int hi) {
  return v.is_number_integer() && v.get<int>() >= lo && v.get<int>() <= hi;
}

// One malformed point rejects the whole shape. An empty array passes as an empty shape, which the
// callers then refuse by their count of points.
std::optional<std::vector<Cell>> read_shape(const Json& s) {
  if (!s.is_array()) return std::nullopt;
  std::vector<Cell> out;
  for (const auto& p : s) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
    out.push_back({p[0].get<double>(), p[1].get<double>()});
  }
  return out;
}

}  // namespace

// Only the first failure is kept in error, but reading goes on, so the other tables are still
// filled as far as they can be. The object check comes before the first value() call, since
// value() throws on anything that is not an object.
Tables read_tables(const Json& doc) {
  Tables t;
  auto fail = [&](const std::string& why) {
    if (t.error.empty()) t.error = why;
  };
  if (!doc.is_object()) {
    fail(std::string(kTable) + " is not an object");
    return t;
  }
  const Json diff = doc.value("difficulty", Json::array());
  for (const auto& row : diff) {
    Tier tier;
    if (!row.is_object() || !whole(row.value("max_levels", Json()), 1, 1000) ||
        !whole(row.value("max_colors", Json()), 2, kColors) || !row.value("possible_sizes", Json()).is_array()) {
      fail("a difficulty row is not {max_levels, max_colors, possible_sizes}");
      continue;
    }
    tier.max_levels = row["max_levels"].get<int>();
    tier.max_colors = row["max_colors"].get<int>();
    // Pair counts outside 1 to 20 are dropped without a word; a row becomes an error only when
    // none is left.
    for (const auto& s : row["possible_sizes"])
      if (whole(s, 1, 20)) tier.possible_sizes.push_back(s.get<int>());
    if (tier.possible_sizes.empty()) fail("a difficulty row has no pair counts");
    t.difficulty.push_back(tier);
  }
  // next_board stops raising the tier at 10, so the table length and that limit have to change
  // together.
  if (t.difficulty.size() != 10) fail("the difficulty table does not have ten tiers");
  const Json grids = doc.value("grids", Json::object());
  for (const auto& [key, list] : grids.items()) {
    // The keys are pair counts written as text: "6" files its grids under 6. Malformed grids are
    // dropped here and matter only if a pair count in use ends up with none, which is checked
    // last.
    const int pairs = std::atoi(key.c_str());
    for (const auto& g : list)
      if (g.is_array() && g.size() == 2 && whole(g[0], 1, 20) && whole(g[1], 1, 20))
        t.grids[pairs].push_back({g[0].get<int>(), g[1].get<int>()});
  }
  const Json patterns = doc.value("patterns", Json::object());
  for (const auto& [key, list] : patterns.items()) {
    const int pairs = std::atoi(key.c_str());
    // Counts skipped patterns too, so the number in the log is the pattern's place in the file.
    int n = 0;
    for (const auto& s : list) {
      ++n;
      auto shape = read_shape(s);
      // Every pair needs two places, so a shape under "6" must have 12 points. A bad one is not an
      // error, because the board can be laid out by a grid instead.
      if (!shape || static_cast<int>(shape->size()) != 2 * pairs) {
        engine::log::always(kPrefix, "pattern " + std::to_string(n) + " for " + key +
                                         " pairs is not of 2 x " + key + " points; it is skipped");
        continue;
      }
      t.patterns[pairs].push_back(*shape);
    }
  }
  const Json pops = doc.value("pops", Json::array());
  for (const auto& p : pops)
    t.pops.push_back({p.value("sequence_index", 1), p.value("is_new", false)});
  // A dog's colour, 1 to 7, picks its pop by position, so a shorter table would leave some colours
  // without one.
  if (t.pops.size() != kColors) fail("the pop table does not have seven colours");
  t.dog_sequences = doc.value("dog_sequences", Json::array());
  t.decorations = doc.value("decorations", Json::array());
  // A grid is required even for pair counts that have shapes, because next_board uses a shape only
  // part of the time.
  for (const auto& tier : t.difficulty)
    for (int p : tier.possible_sizes)
      if (!t.grids.count(p)) fail("no grid for " + std::to_string(p) + " pairs");
  return t;
}

const Tables& tables() {
  return minigame_scene::cached_tables<Tables>(kTable, kPrefix, [](const Json& doc) { return read_tables(doc); });
}

// Goes further than read_tables: it collects the faults it finds in a list and also checks
// geometry. The shapes are read again from the raw document because read_tables has already left
// out the bad ones.
std::vector<std::string> check_tables(const Json& doc) {
  std::vector<std::string> faults;
  const Tables t = read_tables(doc);
  if (!t.error.empty()) faults.push_back(t.error);
  // A grid has to be filled exactly: 6 pairs are 12 dogs, so 4 x 3 passes and 4 x 4 is a fault.
  for (const auto& [pairs, grids] : t.grids)
    for (const auto& [c, r] : grids)
      if (c * r != 2 * pairs) faults.push_back("a grid for " + std::to_string(pairs) + " pairs does not hold them");
  // The visible area: the content area, below the frame's top bar (its bottom at 45), with a
  // dog's half size (65 x 0.76 / 2) to spare on every side.
  const double half = 65 * 0.76 / 2, cx = 240, cy = 160;
  const Json patterns = doc.value("patterns", Json::object());
  for (const auto& [key, list] : patterns.items()) {
    const int pairs = std::atoi(key.c_str());
    int n = 0;
    for (const auto& s : list) {
      const std::string at = key + " pairs, shape " + std::to_string(++n);
      auto shape = read_shape(s);
      if (!shape || static_cast<int>(shape->size()) != 2 * pairs) {
        faults.push_back(at + ": not 2 x " + key + " points");
        continue;
      }
      for (std::size_t i = 0; i < shape->size(); ++i) {
        // The x offset is mirrored exactly as next_board mirrors it; the two must stay alike or
        // this checks places that are never used.
        const double x = cx - kCellX * (*shape)[i].dx, y = cy + kCellY * (*shape)[i].dy;
        if (x - half < 0 || x + half > 480 || y - half < 45 - 12.5 || y + half > 320)
          faults.push_back(at + ": dog " + std::to_string(i + 1) + " lies outside the visible area");
        // Two dogs overlap only when they are less than a cell apart both ways, so points at (0,
        // 0) and (0.5, 1) are allowed.
        for (std::size_t j = i + 1; j < shape->size(); ++j)
          if (std::fabs((*shape)[i].dx - (*shape)[j].dx) < 1 && std::fabs((*shape)[i].dy - (*shape)[j].dy) < 1)
            faults.push_back(at + ": dogs " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " overlap");
      }
    }
  }
  return faults;
}

// The choice is made once and kept in the globals, so the window stays the same even if a touch
// device appears later. With several fingers the two taps have to land almost together, within 75
// ms; with a single pointer they come one after the other and get 1500 ms.
double pair_window() {
  struct Decided {
    std::optional<double> ms;
  };
  auto& d = globals().module<Decided>();
  if (!d.ms) d.ms = engine::touch_devices(rt()).has_multitouch_device() ? 75 : 1500;
  return *d.ms;
}

// Returns colours and places as two lists matched by index, places being offsets from the screen's
// middle. Progress is changed in the call, so each call counts as a board played. An empty
// difficulty table gives an empty board and leaves progress alone.
Board next_board(Progress& progress, const Tables& t, engine::Random& random) {
  Board b;
  if (t.difficulty.empty()) return b;
  ++progress.boards_in_tier;
  // Tiers count from 1 and the table from 0; the clamp keeps a tier outside the table on its first
  // or last row.
  const Tier& row = t.difficulty[std::clamp(progress.tier, 1, static_cast<int>(t.difficulty.size())) - 1];
  const int p = row.possible_sizes[random(1, static_cast<long long>(row.possible_sizes.size())) - 1];
  // This is how many colours are on offer, not how many appear. With 6 pairs and max_colors 4 it
  // is 2 to 4; the inner max keeps the range valid when there is only one pair.
  const int k = static_cast<int>(random(2, std::max(2, std::min(row.max_colors, p))));
  std::vector<int> free;
  for (int c = 1; c <= kColors; ++c) free.push_back(c);
  std::vector<int> picked;
  // A drawn colour leaves the free list, so no colour is picked twice.
  for (int i = 0; i < k; ++i) {
    const auto j = random(1, static_cast<long long>(free.size())) - 1;
    picked.push_back(free[j]);
    free.erase(free.begin() + j);
  }
  // Colours go in two at a time, so each one appears an even number of times and the board can be
  // cleared whichever equal dogs are matched first.
  for (int i = 0; i < p; ++i) {
    const int c = picked[random(1, k) - 1];
    b.colors.push_back(c);
    b.colors.push_back(c);
  }
  // A shuffle from the back: each position swaps with a random one at or before it, which gives
  // every order the same chance.
  for (int i = static_cast<int>(b.colors.size()); i >= 2; --i) {
    const auto j = random(1, i);
    std::swap(b.colors[i - 1], b.colors[j - 1]);
  }
  auto shapes = t.patterns.find(p);
  // A shape is used in 7 draws of 10, and the grid in the rest or when the pair count has no
  // shapes. The draw comes last in the condition, so it is not made when there is nothing to
  // choose.
  if (shapes != t.patterns.end() && !shapes->second.empty() && random(1, 10) > 3) {
    const auto& shape = shapes->second[random(1, static_cast<long long>(shapes->second.size())) - 1];
    for (const Cell& c : shape) b.places.push_back({-kCellX * c.dx, kCellY * c.dy});
    b.from_shape = true;
  } else if (auto g = t.grids.find(p); g != t.grids.end() && !g->second.empty()) {
    // Centres the grid on the middle: with four columns the offsets are -97.5, -32.5, 32.5 and
    // 97.5.
    const auto [cols, rows] = g->second[random(1, static_cast<long long>(g->second.size())) - 1];
    for (int a = 1; a <= cols; ++a)
      for (int r = 1; r <= rows; ++r)
        b.places.push_back({-kCellX * (cols / 2.0 - (a - 0.5)), -kCellY * (rows / 2.0 - (r - 0.5))});
  }
  // The tier moves up after the board is drawn, so with max_levels 3 the third board still belongs
  // to the old tier and the fourth is the first of the new one. The last tier goes on without end.
  if (progress.boards_in_tier >= row.max_levels && progress.tier < 10) {
    ++progress.tier;
    progress.boards_in_tier = 0;
  }
  return b;
}

// ---- the game ----

MinigameTapTheDog::MinigameTapTheDog() { name = kScene; }

// create runs after make_shared and not in the constructor, because build_background calls
// shared_from_this, which needs an owner to exist.
MinigameTapTheDogPtr new_minigame_tap_the_dog() {
  auto g = std::make_shared<MinigameTapTheDog>();
  g->create();
  return g;
}

void MinigameTapTheDog::sound(const std::string& n) {
  sounds_played.push_back(n);
  sounds::play_sound(n);
}

// The layers come first, since both the background and the first board insert into them.
void MinigameTapTheDog::create() {
  for (const char* l : {"back", "dogs", "effects"}) add_layer(l);
  build_background();
  pair_window();  // decided with the game's first load
  init_new_level();
  timers.set("hint_first", lib_object::timers().after(1000, guard([this](const engine::TimerEvent&) {
               timers.erase("hint_first");
               play_game_hint();
             })));
  // The bar waits for a timer because ui cannot be set yet: create runs before the new game is
  // handed to its caller.
  timers.set("bar_start", lib_object::timers().after(1, guard([this](const engine::TimerEvent&) {
               timers.erase("bar_start");
               if (auto u = ui.lock()) u->set_progress_bar(bar_length);
             })));
}

// The rectangle starts at 1 x 1 and gets its real size from fit_background, which finds it through
// items; it has to be stored there before that call.
void MinigameTapTheDog::build_background() {
  auto bg = std::make_shared<engine::display::Rect>(1, 1);
  bg->name = "bg";
  engine::display::ImageFill fill;
  fill.file = "images/minigames/minigame_bug_connect/clover_pattern.png";
  fill.repeat = true;
  bg->image_fill = fill;
  layers["back"]->insert(bg);
  items["bg"] = bg;
  fit_background();
  // The clover covers the view of any shape the window takes; the decorations, the dogs and
  // what plays over them stay round its middle.
  const auto b = minigame_scene::screen_bounds();
  // The area last seen is shared between calls, so each window change moves things by the step
  // since the previous one. The clover is left out of the moved objects because fit_background has
  // already placed it.
  window_edges::follow(shared_from_this(), [this, was = std::make_shared<lib_overlay::VisibleArea>(lib_overlay::visible_area())] {
    fit_background();
    const auto now = lib_overlay::visible_area();
    window_edges::Objects field;
    for (const char* l : {"back", "dogs", "effects"})
      for (const auto& n : layers[l]->children())
        if (n != items["bg"]) field.middle.push_back(n);
    window_edges::move_with(field, *was, now);
    *was = now;
  });
  int i = 0;
  for (const auto& d : tables().decorations) {
    auto img = std::make_shared<engine::display::Image>(kImages + d.value("image", std::string()),
                                                        d.value("width", 10.0), d.value("height", 10.0));
    img->name = "bg_decor_" + std::to_string(++i);
    // The table gives offsets from the screen's middle, not positions.
    img->x = b.cx + d.value("x", 0.0);
    img->y = b.cy + d.value("y", 0.0);
    layers["back"]->insert(img);
    items[img->name] = img;
  }
}

void MinigameTapTheDog::fit_background() {
  auto bg = std::dynamic_pointer_cast<engine::display::Shape>(items["bg"]);
  if (!bg) return;
  const auto b = minigame_scene::screen_bounds();
  bg->set_width(b.W);
  bg->set_height(b.H);
  bg->x = (b.left + b.right) / 2;
  bg->y = (b.top + b.bottom) / 2;
  // The pattern's tiles stay 128 units square at any size.
  if (bg->image_fill) {
    // The fill scale is relative to the shape, so it shrinks as the shape grows: at a width of 640
    // it is 0.2, which is five tiles across.
    bg->image_fill->scale_x = 128 / b.W;
    bg->image_fill->scale_y = 128 / b.H;
  }
}

// Returns a dog that already pops up, listens and idles, but is in no layer yet; init_new_level
// inserts it and stores it under the same name n that its touch reports.
std::shared_ptr<lib_object::LibObject> MinigameTapTheDog::new_dog(double x, double y, int color, const std::string& n) {
  auto dog = lib_object::new_object();
  dog->name = n;
  dog->props["color_index"] = color;
  dog->x = x;
  dog->y = y;
  auto shadow = std::make_shared<engine::display::Image>(std::string(kImages) + "bug_shadow.png", 65, 65);
  shadow->name = "bug_shadow";
  shadow->x_scale = shadow->y_scale = 0.76;
  dog->insert(shadow);
  dog->items["bug_shadow"] = shadow;
  const auto sheet = engine::display::ImageSheet::make(std::string(kImages) + "bugz_bug" + std::to_string(color) + ".png",
                                                       sprite_sheets_def::getTapBugsData());
  auto sprite = std::make_shared<engine::display::Sprite>(sheet, tables().dog_sequences);
  sprite->name = "bug_sprite";
  sprite->x_scale = sprite->y_scale = 0.75;
  sprite->set_sequence("random_1");
  sprite->set_frame(1);
  dog->insert(sprite);
  dog->items["bug_sprite"] = sprite;
  // One random amount is added to all three steps, so a pop lasts from 180 to 300 ms and the dogs
  // of a board do not appear in lockstep.
  const double r = static_cast<double>(rt().random()(0, 40));
  dog->x_scale = dog->y_scale = 0.0001;
  ui_effects::BounceParams pop;
  pop.scales = {0.8, 1.15, 1};
  pop.times = {70 + r, 60 + r, 50 + r};
  ui_effects::bounce(dog, pop);
  // Captures the dog's name and not the dog, so the listener does not keep its own dog alive; tap
  // looks the name up again.
  auto touched = guard([this, n](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::began) tap(n);
  });
  // The guarded function returns nothing, so this wrapper supplies the true that marks the touch
  // as handled in every phase.
  dog->add_touch_listener([touched](const engine::TouchEvent& e) {
    touched(e);
    return true;
  });
  animate(dog, true);
  return dog;
}

// Plays one of two idle sequences after a random delay and then books itself again, for as long as
// the dog lives. The first delay may be as short as 0 so that some dogs move early; later ones are
// 3 to 10 seconds.
void MinigameTapTheDog::animate(const std::shared_ptr<lib_object::LibObject>& dog, bool first) {
  auto& random = rt().random();
  const double delay = first ? random(0, 7000) : random(3000, 10000);
  // The timer is kept by the dog, so a strong pointer in its callback would be a cycle.
  std::weak_ptr<lib_object::LibObject> wd = dog;
  dog->timers.set("animate_delay", lib_object::timers().after(delay, dog->guard([this, wd](const engine::TimerEvent&) {
                    auto d = wd.lock();
                    if (!d) return;
                    if (auto s = std::dynamic_pointer_cast<engine::display::Sprite>(d->items["bug_sprite"])) {
                      s->set_sequence(rt().random()(1, 2) == 1 ? "random_1" : "random_2");
                      s->play();
                    }
                    animate(d, false);
                  })));
}

void MinigameTapTheDog::init_new_level() {
  const Board b = next_board(progress, tables(), rt().random());
  ++boards_built;
  const auto s = minigame_scene::screen_bounds();
  for (std::size_t i = 0; i < b.colors.size() && i < b.places.size(); ++i) {
    // The number runs on across boards, so a name left over from an earlier board can never mean a
    // new dog.
    const std::string n = "dog_" + std::to_string(++next_dog_);
    auto dog = new_dog(s.cx + b.places[i].first, s.cy + b.places[i].second, b.colors[i], n);
    layers["dogs"]->insert(dog);
    items[n] = dog;
    // Only the first board is remembered, as the hints point at its dogs.
    if (boards_built == 1) first_board.push_back(n);
  }
  dogs_on_board = static_cast<int>(b.colors.size());
  mini.debug("board " + std::to_string(boards_built) + " of " + std::to_string(dogs_on_board) + " dogs, tier " +
        std::to_string(progress.tier));
  sound("tap_new_round");
}

// Compares the tapped dog with the current target. Equal colours pop both; otherwise the tapped
// dog becomes the new target and its window starts afresh, so red, blue, blue within the window
// pops the blues.
void MinigameTapTheDog::tap(const std::string& n) {
  if (paused) return;
  auto it = items.find(n);
  if (it == items.end() || !it->second) return;
  auto dog = it->second;
  ui_effects::BounceParams b;
  b.scales = {0.95, 1.025, 1};
  b.times = {80, 70, 70};
  ui_effects::bounce(dog, b);
  cancel_timer("touch_delay");
  // The name check keeps a second tap on the same dog from counting as a pair.
  if (current_target && *current_target != n) {
    auto other = items.find(*current_target);
    if (other != items.end() && other->second &&
        other->second->props.value("color_index", 0) == dog->props.value("color_index", -1)) {
      // The first pair found ends the hints for the rest of the game.
      cancel_timer("hint_first");
      cancel_timer("hint_repeat");
      hints_over = true;
      // The list holds copies of both names, and each pop is placed from its dog's position before
      // that dog is destroyed.
      for (const auto& key : {*current_target, n}) {
        auto d = items[key];
        add_destroy_sprite(key, d->props.value("color_index", 1), d->x, d->y);
        destroy_item(key);
      }
      // The board is over once the layer is empty. The points depend on its size, so 12 dogs pay
      // 60, and the 300 ms give the last pops time to be seen before new dogs arrive.
      if (layers["dogs"]->num_children() == 0) {
        timers.set("next_board", lib_object::timers().after(300, guard([this](const engine::TimerEvent&) {
                     timers.erase("next_board");
                     init_new_level();
                   })));
        const double points = 5.0 * dogs_on_board;
        total_score += points;
        if (auto u = ui.lock()) {
          minigame_lib_ui::MinigameUi::Notice notice;
          notice.text = "+ " + std::to_string(static_cast<int>(points));
          notice.size = 24;
          notice.fade = 200;
          notice.distance = 0;
          u->set_score_text(total_score, notice);
          u->increase_progress(bar_length, 1);
        }
      }
      sound("tap_gone");
      current_target.reset();
      return;
    }
  }
  current_target = n;
  cancel_timer("touch_delay");
  // When the window runs out the target is forgotten, and the next tap starts a new pair.
  timers.set("touch_delay", lib_object::timers().after(pair_window(), guard([this](const engine::TimerEvent&) {
               timers.erase("touch_delay");
               current_target.reset();
             })));
}

// Plays the pop at the place of a dog that is about to go. The key is built from the dog's name,
// so both pops of a pair can run at once without replacing each other.
void MinigameTapTheDog::add_destroy_sprite(const std::string& dog, int color, double x, double y) {
  const std::string key = dog + "_sprite";
  cancel_timer(key);
  destroy_item(key);
  const auto& t = tables();
  if (color < 1 || color > static_cast<int>(t.pops.size())) return;
  const Pop& p = t.pops[color - 1];
  const Json sheet_data = p.is_new ? sprite_sheets_def::getBubblesSheetDataNew() : sprite_sheets_def::getBubblesSheetDataOld();
  const std::string file = p.is_new ? "images/minigames/minigame_bubbles/seed_particles_2.png"
                                    : "images/minigames/minigame_globe_trotters/seed_particles.png";
  Json seq = sprite_sheets_def::getBubblesSequences(p.sequence_index);
  if (!seq.is_object()) return;
  auto sprite = std::make_shared<engine::display::Sprite>(engine::display::ImageSheet::make(file, sheet_data), seq);
  sprite->name = key;
  sprite->x = x;
  sprite->y = y;
  sprite->play();
  layers["effects"]->insert(sprite);
  items[key] = sprite;
  // The sprite lives as long as its sequence says, or 500 ms when no time is given.
  timers.set(key, lib_object::timers().after(seq.value("time", 500.0), guard([this, key](const engine::TimerEvent&) {
               timers.erase(key);
               destroy_item(key);
             })));
}

// Shows two hands over two dogs at once, first on one couple and then on another, and comes back
// every 5 seconds. The next round is booked before the rest, so an early return below does not end
// the repeats.
void MinigameTapTheDog::play_game_hint() {
  if (hints_over) return;
  timers.set("hint_repeat", lib_object::timers().after(5000, guard([this](const engine::TimerEvent&) {
               timers.erase("hint_repeat");
               play_game_hint();
             })));
  // The hands are made and the dogs chosen on the first call only; later rounds reuse them.
  if (!items.count("hint_1")) {
    for (const char* h : {"hint_1", "hint_2"}) {
      auto hand = std::make_shared<engine::display::Image>("images/music_room/ui/hand.png", 27, 34.5);
      hand->name = h;
      hand->is_visible = false;
      layers["effects"]->insert(hand);
      items[h] = hand;
    }
    if (first_board.size() >= 4) {
      // The list is read in twos: the first dog and its partner, then the remaining two of the
      // first four. Colours 3, 5, 3, 1 give dogs 1, 3, 2, 4.
      hint_positions_ = {first_board[0]};
      auto colour_of = [this](const std::string& d) {
        auto it = items.find(d);
        return it != items.end() && it->second ? it->second->props.value("color_index", 0) : -1;
      };
      const int c1 = colour_of(first_board[0]);
      std::string partner;
      for (int i = 1; i < 4 && partner.empty(); ++i)
        if (colour_of(first_board[i]) == c1) partner = first_board[i];
      if (partner.empty()) partner = first_board[1];
      hint_positions_.push_back(partner);
      for (int i = 1; i < 4; ++i)
        if (first_board[i] != partner) hint_positions_.push_back(first_board[i]);
    }
  }
  // A round starts with both hands hidden and their running work cancelled, so a leftover from the
  // round before cannot hide a hand in the middle of this one.
  for (const char* h : {"hint_1", "hint_2"}) {
    lib_object::cancel_owned(*items[h]);
    items[h]->is_visible = false;
  }
  if (hint_positions_.size() < 4) return;
  for (int step = 0; step < 2; ++step) {
    // Step 0 shows entries 0 and 1 after 600 ms, step 1 entries 2 and 3 after 1200 ms; each bounce
    // takes 400 ms, so the hands are free again before they move on.
    cancel_timer("hint_step_" + std::to_string(step));
    timers.set("hint_step_" + std::to_string(step),
               lib_object::timers().after(600.0 * (step + 1), guard([this, step](const engine::TimerEvent&) {
                 for (int k = 0; k < 2; ++k) {
                   auto hand = items[k == 0 ? "hint_1" : "hint_2"];
                   auto it = items.find(hint_positions_[step * 2 + k]);
                   // A dog that is already gone simply gets no hand.
                   if (!hand || it == items.end() || !it->second) continue;
                   auto dog = it->second;
                   hand->x = dog->x;
                   hand->y = dog->y + 10;
                   hand->is_visible = true;
                   ui_effects::BounceParams p;
                   p.name = "transition";
                   p.scales = {0.75, 1};
                   p.times = {200, 200};
                   // The callback holds the hand weakly, so the bounce does not keep it alive
                   // after the game has dropped it.
                   std::weak_ptr<engine::display::Node> wh = hand;
                   p.callback = [wh] {
                     if (auto hh = wh.lock()) hh->is_visible = false;
                   };
                   ui_effects::bounce(hand, p);
                 }
               })));
  }
}

void MinigameTapTheDog::pause_callback() {
  minigame_scene::toggle_pause(*this, paused);
}

void MinigameTapTheDog::death_callback() {
  if (auto u = ui.lock()) u->death_controller();
}

// Refills the bar and lets the pause work again; the board, the score and the tier stay as they
// were.
void MinigameTapTheDog::continue_callback() {
  bar_length = 10;
  if (auto u = ui.lock()) {
    u->disable_pause(false);
    u->set_progress_bar(10);
  }
}

// ---- the scene ----

void register_scene(engine::scene::SceneManager& composer) {
  // The table's error is passed as a function, so registering the scene does not read the table
  // yet.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameTapTheDog>>(
        "mng_bg_music", [] { return new_minigame_tap_the_dog(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_tap_the_dog
