/*
 * Runs a game in which bugs walk in from outside the view, bite a donut and leave, while taps kill
 * them for points. A checked data table sets the kinds, the waves and the spots still open after
 * each bite. A wave goes from spawn_new_wave through a countdown and timed spawns to add_bug; each
 * bug then passes through start_move, walk, arrive and start_eat. Kills and departures both end in
 * check_new_wave, which starts the next wave when the count runs out. Once the donut is gone the
 * UI is told after a delay, and continue_callback replays the wave on a partly eaten donut.
 */
#include "game/minigames/ant_smasher/ant_smasher.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/core/globals.hpp"
#include "game/core/languages.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_ant_smasher {

namespace {
using Json = nlohmann::json;
constexpr const char* kScene = "minigame_ant_smasher";
constexpr const char* kTable = "data/minigames/minigame_ant_smasher.json";
constexpr const char* kImages = "images/minigames/minigame_ant_smasher/";
constexpr double kPi = 3.14159265358979323846;

engine::Random& rnd() { return rt().random(); }
double between(double a, double b) { return a + (b - a) * rnd()(); }
constexpr minigame_scene::Kit mini{"MINIGAME ANT SMASHER", kImages};

bool pair_of(const Json& v) { return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number(); }

std::string key(const char* prefix, int n) { return prefix + std::to_string(n); }
}  // namespace

// Returns one message for each fault found, so an empty list means that the table can be used. The
// counts and bounds tested here are rules that the game code relies on without testing them again.
std::vector<std::string> validate(const Json& doc) {
  std::vector<std::string> faults;
  if (!doc.is_object()) return {"not an object"};
  const Json kinds = doc.value("kinds", Json());
  if (!kinds.is_array() || kinds.size() != 7) faults.push_back("kinds: not seven rows");
  else
    for (const auto& k : kinds)
      if (!k.is_object() || !k.contains("sheet") || !k["sheet"].is_string() || !pair_of(k.value("speed", Json())) ||
          !pair_of(k.value("taps", Json())) || !pair_of(k.value("size", Json())) || k["taps"][0].get<int>() < 1 ||
          k["speed"][0].get<int>() < 1)
        faults.push_back("kinds: a row without sheet, speed, taps and size: " + k.dump());
  const Json donut = doc.value("donut", Json());
  if (!donut.is_object() || !donut.contains("steps") || !donut["steps"].is_array() || donut["steps"].size() != 9)
    faults.push_back("donut: not nine steps");
  const Json spots = doc.value("spots", Json());
  if (!spots.is_array() || spots.size() != 7) faults.push_back("spots: not seven");
  else
    for (const auto& s : spots)
      if (!pair_of(s)) faults.push_back("spots: not a point: " + s.dump());
  const Json eaten = doc.value("eaten", Json());
  if (!eaten.is_array() || eaten.size() != 9) faults.push_back("eaten: not nine steps");
  else
    for (const auto& e : eaten) {
      bool ok = e.is_array();
      // In a table that passes, spot 7 is never eaten, so open_spots always leaves start_move at
      // least one spot to draw from.
      for (const auto& n : e) ok = ok && n.is_number_integer() && n.get<int>() >= 1 && n.get<int>() <= 6;
      if (!ok) faults.push_back("eaten: a step eats a spot that is not 1 to 6: " + e.dump());
    }
  const Json waves = doc.value("waves", Json());
  if (!waves.is_array() || waves.size() != 50) faults.push_back("waves: not fifty rows");
  else
    for (const auto& w : waves) {
      bool ok = w.is_object() && pair_of(w.value("bugs", Json())) && w["bugs"][0].get<int>() >= 1 &&
                w["bugs"][0].get<int>() <= w["bugs"][1].get<int>();
      const Json p = w.value("bugs_percent", Json());
      int sum = 0;
      ok = ok && p.is_array() && p.size() == 7;
      if (ok)
        for (const auto& v : p) {
          // Weights are whole and not negative, and their sum must be above zero, or
          // spawn_new_wave would build an empty kind_list and no bug could come.
          ok = ok && v.is_number_integer() && v.get<int>() >= 0;
          if (ok) sum += v.get<int>();
        }
      if (!ok || sum <= 0) faults.push_back("waves: a row without bugs or weights: " + w.dump());
    }
  if (!doc.contains("crumbs") || !doc["crumbs"].is_object()) faults.push_back("crumbs: missing");
  return faults;
}

const Tables& tables() {
  return minigame_scene::checked_tables<Tables>(kTable, "MINIGAME ANT SMASHER", validate, [](Tables& t, const Json& d) {
    for (const auto& k : d["kinds"])
      t.kinds.push_back({k["sheet"].get<std::string>(), k["speed"][0].get<int>(), k["speed"][1].get<int>(), k["taps"][0].get<int>(),
                         k["taps"][1].get<int>(), k["size"][0].get<int>(), k["size"][1].get<int>()});
    for (const auto& s : d["donut"]["steps"]) t.donut_steps.push_back(s.get<std::string>());
    if (pair_of(d["donut"].value("offset", Json()))) {
      t.donut_dx = d["donut"]["offset"][0].get<double>();
      t.donut_dy = d["donut"]["offset"][1].get<double>();
    }
    if (pair_of(d["donut"].value("size", Json()))) {
      t.donut_w = d["donut"]["size"][0].get<double>();
      t.donut_h = d["donut"]["size"][1].get<double>();
    }
    for (const auto& s : d["spots"]) t.spots.emplace_back(s[0].get<double>(), s[1].get<double>());
    for (const auto& e : d["eaten"]) t.eaten.push_back(e.get<std::vector<int>>());
    for (const auto& w : d["waves"])
      t.waves.push_back({w["bugs"][0].get<int>(), w["bugs"][1].get<int>(), w["bugs_percent"].get<std::vector<int>>()});
    t.crumbs = d["crumbs"];
    t.ok = true;
  });
}

// Waves past the end of the table repeat its last row, and numbers below 1 take the first: with
// fifty rows, wave 53 reads row 50. With no rows at all the fallback is a wave of one bug of kind
// 3, as only the third weight is set.
const Wave& wave_row(int wave) {
  static const Wave none{1, 1, {0, 0, 1, 0, 0, 0, 0}};
  const auto& w = tables().waves;
  if (w.empty()) return none;
  return w[std::size_t(std::clamp(wave, 1, int(w.size())) - 1)];
}

// Spots are numbered from 1, as in the table. With seven spots and a step that has eaten 1 and 2,
// the result is 3, 4, 5, 6, 7. A step outside the table counts as nothing eaten.
std::vector<int> open_spots(int step) {
  const Tables& t = tables();
  std::vector<int> out;
  const std::vector<int> none;
  const auto& gone = step >= 0 && step < int(t.eaten.size()) ? t.eaten[std::size_t(step)] : none;
  for (int s = 1; s <= int(t.spots.size()); ++s)
    if (std::find(gone.begin(), gone.end(), s) == gone.end()) out.push_back(s);
  return out;
}

// Bounds in milliseconds for the wait of the i-th bug. Each wait counts from the same moment, not
// from the bug before, so a wave of 10 has three bugs within 100 ms, eight within 500 ms and the
// last two between 500 and 3500 ms.
std::pair<double, double> spawn_delay(int i) {
  if (i <= 3) return {1, 100};
  if (i <= 8) return {100, 500};
  if (i <= 15) return {500, 3500};
  return {3500, 7000};
}

// ---- the game ----

MinigameAntSmasher::MinigameAntSmasher() { name = kScene; }

// build_scene comes first, as the countdown that spawn_new_wave starts puts its texts into the
// effects layer.
void MinigameAntSmasher::create() {
  build_scene();
  spawn_new_wave(false);
  mini.debug("built");
}

void MinigameAntSmasher::build_scene() {
  const auto b = minigame_scene::screen_bounds();
  for (const char* l : {"back", "middle", "dead", "live", "effects"}) add_layer(l)->name = l;
  auto bg = std::make_shared<engine::display::Image>(mini.img("bg"), 704, 360);
  bg->name = "bg";
  bg->x = b.cx;
  bg->y = b.cy;
  layers["back"]->insert(bg);
  items["bg"] = bg;
  const Tables& t = tables();
  donut = std::make_shared<engine::display::Image>(mini.img(t.donut_steps.empty() ? "donut_0" : t.donut_steps[0]), t.donut_w, t.donut_h);
  donut->name = "donut";
  donut->x = b.cx + t.donut_dx;
  donut->y = b.cy + t.donut_dy;
  layers["middle"]->insert(donut);
  items["donut"] = donut;
  minigame_scene::follow_view(shared_from_this(), b, [this](const auto& was, const auto& now) { follow_window(was, now); });
}

void MinigameAntSmasher::follow_window(const minigame_scene::ScreenBounds& was, const minigame_scene::ScreenBounds& now) {
  // A point beyond an edge of the old view moves with that edge; one on the meadow, with the
  // donut at the view's middle.
  auto follow = [&](double& x, double& y) {
    // When a view grows from 0..570 to -40..610, a bug at x -75 goes to -115 and is still 75 units
    // outside, while a point at the centre, 285, stays where it is.
    if (x < was.left) x += now.left - was.left;
    else if (x > was.right) x += now.right - was.right;
    else x += now.cx - was.cx;
    if (y < was.top) y += now.top - was.top;
    else if (y > was.bottom) y += now.bottom - was.bottom;
    else y += now.cy - was.cy;
  };
  for (const char* l : {"back", "middle", "dead", "live", "effects"})
    for (const auto& n : layers[l]->children()) {
      auto bug = std::dynamic_pointer_cast<Bug>(n);
      if (!bug) {
        n->x += now.cx - was.cx;
        n->y += now.cy - was.cy;
        continue;
      }
      follow(bug->x, bug->y);
      // A walk's tween still holds the old target, so moving the bug alone is not enough: the
      // target shifts by the same rule and the walk is laid out again from the new place. Dead and
      // chewing bugs have no walk and need only the shift.
      if (bug->dead || !bug->transitions.contains("walk")) continue;
      double tx = bug->to_x, ty = bug->to_y;
      follow(tx, ty);
      walk(bug, tx, ty);
      // In a pause the walk laid out again waits for the play, as the bug's other motions do.
      if (paused) {
        lib_object::tweens().pause(bug->transitions.get("walk"));
        if (bug->sprite) bug->sprite->pause();
      }
    }
}

// Returns a list of its own that holds the bugs, so callers do not depend on the layer's child
// list while they act on them. A killed bug is absent, because kill_animation moves it to the dead
// layer.
std::vector<BugPtr> MinigameAntSmasher::live_bugs() const {
  std::vector<BugPtr> out;
  auto it = layers.find("live");
  if (it == layers.end() || !it->second) return out;
  for (const auto& c : it->second->children())
    if (auto bug = std::dynamic_pointer_cast<Bug>(c); bug && !bug->destroyed()) out.push_back(bug);
  return out;
}

void MinigameAntSmasher::spawn_new_wave(bool level_rise) {
  ++wave;
  const Wave& row = wave_row(wave);
  // Counts the bugs still to be killed or to walk off, including those not spawned yet. Each bug
  // lowers it once, through check_new_wave.
  wave_bugs_left = int(rnd()(row.bugs_min, row.bugs_max));
  kind_list.clear();
  // Each kind is repeated as often as its weight, so a plain draw from the list follows the
  // weights: 2, 1, 0, 0, 0, 0, 0 gives 1, 1, 2, and kind 1 comes two times in three.
  for (std::size_t k = 0; k < row.percent.size(); ++k)
    for (int n = 0; n < row.percent[k]; ++n) kind_list.push_back(int(k) + 1);
  mini.debug("wave " + std::to_string(wave) + ": " + std::to_string(wave_bugs_left) + " bugs");
  countdown(level_rise);
  const int count = wave_bugs_left;
  // The timer remembers the generation it was set under. continue_callback and destroy raise the
  // number, so a start left over from before finds a difference and spawns nothing.
  const int generation = ++spawn_generation_;
  timers.set("spawn_start", lib_object::timers().after(2500, guard([this, count, generation](const engine::TimerEvent&) {
                                                         timers.erase("spawn_start");
                                                         if (generation != spawn_generation_) return;
                                                         for (int i = 1; i <= count; ++i) {
                                                           const auto [lo, hi] = spawn_delay(i);
                                                           const std::string k = key("spawn_", i);
                                                           cancel_timer(k);
                                                           timers.set(k, lib_object::timers().after(between(lo, hi), guard([this, i, k](const engine::TimerEvent&) {
                                                                                                        timers.erase(k);
                                                                                                        spawn(i);
                                                                                                      })));
                                                         }
                                                         sound("ant_new_round");
                                                       })));
}

void MinigameAntSmasher::spawn(int) {
  if (donut_gone || kind_list.empty()) return;
  const int kind = kind_list[std::size_t(rnd()(1, (long long)kind_list.size()) - 1)];
  add_bug(kind);
}

void MinigameAntSmasher::countdown(bool level_rise) {
  const auto b = minigame_scene::screen_bounds();
  const std::string font = utils::text_field(globals().curr_lang, "font_name");
  // The texts are made once and used again for later waves; follow_window keeps them centred in
  // between. The title is at index 0 and each number n at index n.
  if (count_texts_.empty()) {
    auto title = std::make_shared<engine::display::Text>(languages::get_text("mng_new_round_in"), font, 30);
    title->name = "new_round_in";
    title->x = b.cx;
    title->y = b.cy - 20;
    count_texts_.push_back(title);
    for (int n = 1; n <= 3; ++n) {
      auto t = std::make_shared<engine::display::Text>(std::to_string(n), font, 40);
      t->name = "countdown_" + std::to_string(n);
      t->x = b.cx;
      t->y = b.cy + 10;
      count_texts_.push_back(t);
    }
    for (auto& t : count_texts_) {
      t->x_scale = t->y_scale = 0;
      layers["effects"]->insert(t);
    }
  }
  for (auto& t : count_texts_) {
    cancel_transition(t->name);
    t->is_visible = true;
    t->x_scale = t->y_scale = 0;
  }
  auto scale_to = [this](const std::shared_ptr<engine::display::Text>& t, double s, double ms, double delay) {
    engine::tween::Params p(ms);
    p.delay = delay;
    // The delay is part of the key, so the steps of one text are held side by side instead of
    // replacing one another, as with countdown_3_310 and countdown_3_420.
    transitions.set(t->name + "_" + std::to_string(int(delay)), lib_object::tweens().to(t, {{"xScale", s}, {"yScale", s}}, p));
  };
  auto title = count_texts_[0];
  scale_to(title, 1.25, 200, 0);
  scale_to(title, 1, 110, 200);
  // 3, 2 and 1, each 790 ms from 310 ms on.
  for (int i = 0; i < 3; ++i) {
    // The first pass takes index 3, the text "3". It starts at 310, when the title has settled
    // after 200 + 110 ms, and its last shrink ends at 310 + 680 + 110 = 1100, just as the "2"
    // begins.
    auto num = count_texts_[std::size_t(3 - i)];
    const double at = 310 + 790.0 * i;
    timers.set(key("tick_", i), lib_object::timers().after(at, guard([this, i](const engine::TimerEvent&) {
                                                              timers.erase(key("tick_", i));
                                                              sound("ant_timer");
                                                            })));
    scale_to(num, 1.1, 110, at);
    scale_to(num, 1, 110, at + 110);
    scale_to(num, 1.1, 110, at + 570);
    scale_to(num, 0.01, 110, at + 680);
  }
  const double end = 310 + 790.0 * 3;
  scale_to(title, 1.25, 110, end);
  scale_to(title, 0.01, 150, end + 110);
  timers.set("countdown_end", lib_object::timers().after(end, guard([this, level_rise](const engine::TimerEvent&) {
                                                           timers.erase("countdown_end");
                                                           if (level_rise)
                                                             if (auto u = ui.lock()) u->increase_game_level();
                                                         })));
  // The title's last step ends at end + 110 + 150, so the texts are hidden at the moment their
  // motion is over.
  timers.set("countdown_hide", lib_object::timers().after(end + 260, guard([this](const engine::TimerEvent&) {
                                                            timers.erase("countdown_hide");
                                                            for (auto& t : count_texts_) t->is_visible = false;
                                                          })));
}

// The sides are 1 left, 2 bottom, 3 right and 4 top, so a caller that passes 3 leaves out the top.
// add_bug does so for arrivals, while start_move passes 4 for departures.
std::pair<double, double> MinigameAntSmasher::outside_point(int sides) {
  const auto b = minigame_scene::screen_bounds();
  switch (int(rnd()(1, sides))) {
    case 1:
      return {b.left - 75, between(b.top + 50, b.bottom + 50)};
    case 2:
      return {between(b.left - 50, b.right + 50), b.bottom + 75};
    case 3:
      return {b.right + 75, between(b.top + 50, b.bottom + 50)};
    default:
      return {between(b.left - 50, b.right + 50), b.top - 75};
  }
}

BugPtr MinigameAntSmasher::add_bug(int kind) {
  const Tables& t = tables();
  if (kind < 1 || kind > int(t.kinds.size())) return nullptr;
  const Kind& k = t.kinds[std::size_t(kind - 1)];
  auto bug = std::make_shared<Bug>();
  bug->kind = kind;
  bug->name = "test_bug_" + std::to_string(++bugs_made);
  bug->base_scale = double(rnd()(k.size_min, k.size_max)) / 100;
  // A higher value makes a slower bug: it multiplies the walk's duration, and the animation slows
  // with it. A slowness of 2 gives a time scale of 1.4, and 10 gives 1.
  bug->slowness = double(rnd()(k.speed_min, k.speed_max));
  const int taps = int(rnd()(k.taps_min, k.taps_max));
  bug->lives = taps;
  bug->points = 2 * taps;
  auto sheet = engine::display::ImageSheet::make(mini.img(k.sheet), sprite_sheets_def::getBugsSheetData(kind));
  bug->sprite = std::make_shared<engine::display::Sprite>(sheet, sprite_sheets_def::getBugsSequences(kind));
  bug->sprite->name = "bug_sprite";
  bug->sprite->time_scale = 1 + (1 - bug->slowness / 10) / 2;
  bug->sprite->set_sequence("walk");
  bug->sprite->play();
  bug->insert(bug->sprite);
  bug->x_scale = bug->y_scale = bug->base_scale;
  const auto [x, y] = outside_point(3);
  bug->x = x;
  bug->y = y;
  // These are weak because the bug owns the listener, and a shared pointer in it could keep the
  // bug alive after its removal. The scene's own pointer is tested before destroyed() is called on
  // this.
  std::weak_ptr<Bug> w = bug;
  std::weak_ptr<Node> self = weak_from_this();
  bug->add_touch_listener([this, w, self](const engine::TouchEvent& e) {
    auto b = w.lock();
    if (!b || !self.lock() || destroyed() || e.phase != engine::TouchPhase::began) return false;
    if (!b->dead && !paused) tap(b);
    return true;
  });
  layers["live"]->insert(bug);
  start_move(bug, false);
  return bug;
}

void MinigameAntSmasher::start_move(const BugPtr& bug, bool leaving) {
  double tx = 0, ty = 0;
  // Leaving is only ever set here, not cleared, so a bug that has turned away heads outside even
  // on a later call with false.
  if (leaving) bug->leaving = true;
  if (bug->leaving) {
    std::tie(tx, ty) = outside_point(4);
  } else {
    const Tables& t = tables();
    const auto spots = open_spots(donut_step);
    bug->spot = spots[std::size_t(rnd()(1, (long long)spots.size()) - 1)];
    const auto [dx, dy] = t.spots[std::size_t(bug->spot - 1)];
    tx = donut->x + dx + between(-25, 25);
    ty = donut->y + dy + between(-25, 25);
  }
  walk(bug, tx, ty);
}

void MinigameAntSmasher::walk(const BugPtr& bug, double tx, double ty) {
  bug->to_x = tx;
  bug->to_y = ty;
  const double dx = tx - bug->x, dy = ty - bug->y;
  // Rotation 0 is a walk straight up, hence the added 90: upward motion gives -90 + 90 = 0, and a
  // walk to the right gives 0 + 90.
  bug->rotation = std::atan2(dy, dx) * 180 / kPi + 90;
  const double dist = std::hypot(dx, dy);
  bug->cancel_transition("walk");
  // Five milliseconds a unit, times the slowness: 300 units at slowness 3 take 4500 ms. The floor
  // of 1 covers a target that the bug already stands on.
  engine::tween::Params p(std::max(1.0, dist * 5 * bug->slowness));
  std::weak_ptr<Bug> w = bug;
  p.on_complete = guard([this, w] {
    if (auto b = w.lock(); b && !b->destroyed()) arrive(b);
  });
  bug->transitions.set("walk", lib_object::tweens().to(bug, {{"x", tx}, {"y", ty}}, p));
  if (bug->sprite) {
    bug->sprite->set_sequence("walk");
    bug->sprite->play();
  }
}

void MinigameAntSmasher::arrive(const BugPtr& bug) {
  // The key has to go, because follow_window and pause_bug take its presence to mean that the bug
  // is still on its way.
  bug->transitions.erase("walk");
  if (bug->sprite) bug->sprite->pause();
  if (!bug->leaving) {
    start_eat(bug);
    return;
  }
  // A dead bug was already counted in tap. One that walked off alive counts against the wave just
  // as a kill does.
  if (bug->dead) return;
  bug->destroy();
  check_new_wave();
}

void MinigameAntSmasher::start_eat(const BugPtr& bug) {
  if (donut_gone) {
    turn_around(bug, 0);
    return;
  }
  // Set before the bite falls, so that another bug's eat_donut in the meantime neither sends this
  // one to a new spot nor turns it round.
  bug->leaving = true;
  bug->chewing = true;
  play_crumbs(bug->x, bug->y);
  sound("ant_eat");
  // The chew: the picture's top shifts half a unit and back, three times, 75 ms a step.
  if (bug->sprite) {
    for (int i = 0; i < 6; ++i) {
      engine::tween::Params p(75, "inOutSine");
      p.delay = 75.0 * i;
      const double off = i % 2 == 0 ? 0.5 : 0;
      bug->transitions.set(key("chew_", i), lib_object::tweens().to(bug->sprite, {{"x", off}, {"y", off}}, p));
    }
  }
  std::weak_ptr<Bug> w = bug;
  // The bite falls after 450 ms, the length of the six chew steps of 75 ms. A bug killed in that
  // time takes nothing from the donut.
  bug->timers.set("bite", lib_object::timers().after(450, guard([this, w](const engine::TimerEvent&) {
                                                       auto b = w.lock();
                                                       if (!b || b->destroyed() || b->dead) return;
                                                       b->timers.erase("bite");
                                                       b->chewing = false;
                                                       eat_donut();
                                                       if (!b->destroyed() && !b->dead) start_move(b, true);
                                                     })));
}

void MinigameAntSmasher::turn_around(const BugPtr& bug, double delay) {
  std::weak_ptr<Bug> w = bug;
  auto go = [this, w] {
    if (auto b = w.lock(); b && !b->destroyed() && !b->dead) start_move(b, true);
  };
  if (delay <= 0) {
    go();
    return;
  }
  bug->timers.set("turn", lib_object::timers().after(delay, guard([go](const engine::TimerEvent&) { go(); })));
}

// Each bite moves the donut on by one step. With nine pictures, steps 0 to 8 show one each, and
// the bite taken at step 8 ends the game.
void MinigameAntSmasher::eat_donut() {
  if (donut_gone) return;
  ++donut_step;
  const Tables& t = tables();
  if (donut_step >= int(t.donut_steps.size())) {
    donut_gone = true;
    donut->is_visible = false;
    death_callback();
    // Bugs still on their way turn back at scattered times. The biter is marked as leaving and is
    // skipped here; its own bite timer sends it off.
    for (const auto& b : live_bugs())
      if (!b->leaving && !b->dead) turn_around(b, between(10, 5000));
    return;
  }
  donut->file = mini.img(t.donut_steps[std::size_t(donut_step)]);
  // A bug whose spot has just been eaten draws another one; the rest keep their target.
  const auto open = open_spots(donut_step);
  for (const auto& b : live_bugs())
    if (!b->leaving && !b->dead && std::find(open.begin(), open.end(), b->spot) == open.end()) start_move(b, false);
}

void MinigameAntSmasher::reset_donut(int step) {
  const Tables& t = tables();
  donut_step = std::clamp(step, 0, int(t.donut_steps.size()) - 1);
  donut_gone = false;  // a continued game plays on: bugs spawn and count again
  donut->file = mini.img(t.donut_steps[std::size_t(donut_step)]);
  donut->is_visible = true;
}

void MinigameAntSmasher::tap(const BugPtr& bug) {
  if (bug->dead || paused) return;
  --bug->lives;
  // A pop cut short by a quick second tap would leave the bug enlarged, so both halves are
  // cancelled and the scale returns to its base before a new pop starts.
  bug->cancel_transition("pop");
  bug->cancel_transition("pop_back");
  bug->x_scale = bug->y_scale = bug->base_scale;
  const double base = bug->base_scale;
  if (bug->lives > 0) {
    engine::tween::Params up(90), down(90);
    down.delay = 90;
    bug->transitions.set("pop", lib_object::tweens().to(bug, {{"xScale", base + 0.175}, {"yScale", base + 0.175}}, up));
    bug->transitions.set("pop_back", lib_object::tweens().to(bug, {{"xScale", base}, {"yScale", base}}, down));
    sound("ant_bounce");
    return;
  }
  // Killed: it takes no bite, stops and plays its death.
  bug->dead = true;
  // The two flags cover a walk end that still comes in: leaving keeps arrive from starting a meal,
  // and dead keeps it from counting the bug a second time.
  bug->leaving = true;
  bug->chewing = false;
  bug->cancel_transition();
  bug->cancel_timer();
  // It stops where it is: its walk and its chew end with it.
  bug->cancel_transition("walk");
  for (int i = 0; i < 6; ++i) bug->cancel_transition(key("chew_", i));
  bug->x_scale = bug->y_scale = base + 0.075;
  bug->transitions.set("pop", lib_object::tweens().to(bug, {{"xScale", base}, {"yScale", base}}, engine::tween::Params(150)));
  sound("ant_smack_0" + std::to_string(rnd()(1, 7)));
  score += bug->points;
  if (auto u = ui.lock()) u->set_score_text(score);
  kill_animation(bug);
  check_new_wave();
}

void MinigameAntSmasher::kill_animation(const BugPtr& bug) {
  if (bug->sprite) {
    bug->sprite->set_sequence("dead");
    bug->sprite->play();
  }
  layers["dead"]->insert(bug);
  const Json smash_seq = sprite_sheets_def::getBugSmashSequences(bug->kind);
  auto smash_sheet = engine::display::ImageSheet::make(mini.img("splat_splat"), sprite_sheets_def::getBugSmashData());
  auto smash = std::make_shared<engine::display::Sprite>(smash_sheet, smash_seq);
  smash->name = "splat";
  smash->x_scale = smash->y_scale = 1.25;
  if (smash_seq.is_array() && !smash_seq.empty()) smash->set_sequence(smash_seq[0].value("name", ""));
  smash->play();
  bug->insert(0, smash);
  const double smash_ms = smash_seq.is_array() && !smash_seq.empty() ? smash_seq[0].value("time", 300.0) : 300.0;
  std::weak_ptr<engine::display::Sprite> ws = smash;
  bug->timers.set("smash", lib_object::timers().after(smash_ms, [ws](const engine::TimerEvent&) {
                    if (auto s = ws.lock()) s->is_visible = false;
                  }));
  Json splash_seq = Json::array({{{"name", "splash"}, {"frames", {4, 2, 1, 5, 3}}, {"time", 225}, {"loopCount", 1}}});
  auto splash_sheet = engine::display::ImageSheet::make("images/hospital/hospital_fleas/white_splash.png",
                                                        sprite_sheets_def::getFleasSplashData());
  auto splash = std::make_shared<engine::display::Sprite>(splash_sheet, splash_seq);
  splash->name = "white_splash";
  // The splash lies in the effects layer and not in the bug, so it does not take on the bug's
  // scale, rotation and fade. It therefore needs its own position and a timer of the scene.
  splash->x = bug->x;
  splash->y = bug->y;
  splash->x_scale = splash->y_scale = 1.5;
  splash->blend = engine::display::BlendMode::add;
  splash->set_sequence("splash");
  splash->play();
  layers["effects"]->insert(splash);
  std::weak_ptr<engine::display::Sprite> wp = splash;
  timers.set(bug->name + "_splash", lib_object::timers().after(225, [wp](const engine::TimerEvent&) {
               if (auto s = wp.lock()) s->remove_self();
             }));
  engine::tween::Params fade(2500);
  // The body lies for 3000 ms, fades for 2500 and is destroyed after 5500 in all. The wave does
  // not wait for this, as tap counts the kill at once.
  fade.delay = 3000;
  std::weak_ptr<Bug> wb = bug;
  fade.on_complete = [wb] {
    if (auto b = wb.lock(); b && !b->destroyed()) b->destroy();
  };
  bug->transitions.set("fade", lib_object::tweens().to(bug, {{"alpha", 0}}, fade));
}

void MinigameAntSmasher::check_new_wave() {
  if (donut_gone) return;
  if (--wave_bugs_left > 0) return;
  // Read before spawn_new_wave raises the wave number, so the bonus belongs to the wave just
  // finished.
  const int bonus = wave_bonus(wave);
  score += bonus;
  const auto b = minigame_scene::screen_bounds();
  if (auto u = ui.lock()) u->show_bonus(score, bonus, b.cx, b.cy + 80);
  spawn_new_wave(true);
}

void MinigameAntSmasher::play_crumbs(double x, double y) {
  auto& kit = engine::particles::Kit::global(rt());
  const Json& c = tables().crumbs;
  const std::string emitter = c.value("emitter", "CrumbEmmiter");
  const std::string type = c.value("type", "CrumbParticles");
  // The emitter is set up once and afterwards only moved. If it is still running at the next bite,
  // the running burst shifts to the new place and is not started again.
  if (!kit.has_emitter(emitter)) {
    kit.create_emitter(emitter, x, y);
    kit.set_group(emitter, layers["middle"]);
    engine::particles::Settings s;
    const Json settings = c.value("settings", Json::object());
    for (const auto& [name, v] : settings.items()) engine::particles::set_setting(s, name, v);
    if (!kit.has_type(type)) kit.create_type(type, s);
    kit.attach(emitter, type, c.value("rate", 60.0), c.value("duration", 300.0));
  }
  kit.set_position(emitter, x, y);
  if (!kit.is_running(emitter)) kit.start(emitter);
}

void MinigameAntSmasher::sound(const std::string& name) {
  sounds_played.push_back(name);
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

void MinigameAntSmasher::pause_bug(Bug& bug, bool on) {
  bug.pause(on);
  // On resume only a walking or dead bug gets its sprite going again. A chewing one had it stopped
  // by arrive, and it stays stopped.
  if (bug.sprite) {
    if (on) bug.sprite->pause();
    else if (bug.transitions.contains("walk") || bug.dead) bug.sprite->play();
  }
}

void MinigameAntSmasher::pause_callback() {
  mini.toggle_pause(*this, paused);
  for (const char* l : {"live", "dead"})
    for (const auto& c : layers[l]->children())
      if (auto bug = std::dynamic_pointer_cast<Bug>(c)) pause_bug(*bug, paused);
}

void MinigameAntSmasher::death_callback() {
  if (dead) return;  // a second death call is ignored
  dead = true;
  timers.set("death", lib_object::timers().after(2000, guard([this](const engine::TimerEvent&) {
                                                    timers.erase("death");
                                                    if (auto u = ui.lock()) u->death_controller();
                                                    // pause_callback toggles, so it is called only while
                                                    // the game still runs; in a game already paused it
                                                    // would set things moving again.
                                                    if (!paused) pause_callback();
                                                  })));
}

void MinigameAntSmasher::continue_callback() {
  // The lost wave is gone: its bugs, living and dead, and its spawns still to come.
  ++spawn_generation_;
  cancel_timer("spawn_start");
  for (int i = 1; i <= 200; ++i) cancel_timer(key("spawn_", i));
  for (const char* l : {"live", "dead"}) {
    // The bugs are collected first because destroying one can change the child list that the loop
    // walks over.
    std::vector<BugPtr> bugs;
    for (const auto& c : layers[l]->children())
      if (auto bug = std::dynamic_pointer_cast<Bug>(c)) bugs.push_back(bug);
    for (auto& bug : bugs) bug->destroy();
  }
  if (paused) pause_callback();
  dead = false;
  // Step 4 leaves five bites before the donut is gone again, at steps 4 to 8.
  reset_donut(4);
  mini.debug("continue at donut step " + std::to_string(donut_step));
  // spawn_new_wave adds the one back, so the same wave number is played again with a fresh draw of
  // bugs, and false keeps the level from rising.
  --wave;
  spawn_new_wave(false);
}

void MinigameAntSmasher::destroy() {
  if (destroyed()) return;
  ++spawn_generation_;
  for (const char* l : {"live", "dead"}) {
    auto it = layers.find(l);
    if (it == layers.end() || !it->second) continue;
    std::vector<BugPtr> bugs;
    for (const auto& c : it->second->children())
      if (auto bug = std::dynamic_pointer_cast<Bug>(c)) bugs.push_back(bug);
    for (auto& bug : bugs) bug->destroy();
  }
  count_texts_.clear();
  donut.reset();
  mini.debug("destroyed");
  // The base class goes last, since the loop above still needs the layers.
  LibObject::destroy();
}

MinigameAntSmasherPtr new_minigame_ant_smasher() {
  // create runs only once a shared_ptr owns the object, because build_scene calls
  // shared_from_this, which a constructor could not do.
  auto g = std::make_shared<MinigameAntSmasher>();
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  // Registering builds nothing yet: the game is made and the table's state is read only when the
  // inner functions are called.
  composer.register_scene(kScene, [] {
    return std::make_shared<minigame_scene::SimpleGameScene<MinigameAntSmasher>>(
        "mng_bg_music", [] { return new_minigame_ant_smasher(); }, [] { return minigame_scene::table_fault(tables().ok, kTable); },
        "MINIGAME ANT SMASHER");
  });
}

}  // namespace game::minigame_ant_smasher
