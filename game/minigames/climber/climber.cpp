/*
 * Runs a climbing game in which a tap on the left or right half of the window takes the pet one
 * row up a shaft. The pet keeps its height while the layers scroll down by layer_y, and screens of
 * twelve rows are built above and removed below as they pass. Each tap is judged at once against
 * the row addressed by current_tree and current_branch; hops, clips and timers then play the
 * result out. A failed jump reaches death_callback when its clip ends, and a continue puts the pet
 * on the row it missed. Layers, goat and pet must exist before the first screen is built.
 */
#include "game/minigames/climber/climber.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "engine/skeleton/skeleton_data.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/minigames/frame/figure.hpp"
#include "game/minigames/frame/scene.hpp"
#include "game/minigames/frame/tween.hpp"
#include "game/sound/sounds.hpp"

namespace game::minigame_climber {

namespace {

using Json = nlohmann::json;
using engine::display::Image;
using engine::display::NodePtr;
namespace sk = engine::skeleton;

constexpr const char* kScene = "minigame_climber";
constexpr const char* kPrefix = "MINIGAME CLIMBER";
constexpr const char* kTable = "data/minigames/minigame_climber.json";
constexpr const char* kImages = "images/minigames/minigame_climber/";
constexpr const char* kGoat = "images/minigames/minigame_climber/spine_goat/goat_skeleton";
constexpr const char* kGoatParts = "images/minigames/minigame_climber/spine_goat/";
constexpr const char* kRecord = "climber_stats";

// Also the distance the layers scroll for one tap, so the row aimed at ends at the height the pet
// keeps.
constexpr double kRow = 60;         // one step
constexpr double kSide = 60;        // the pet's distance from the centre line
constexpr double kAbove = 18;       // the pet above its branch
constexpr double kJump = 250;       // ms
constexpr double kTimeBar = 10;     // s
constexpr double kClockBonus = 2;   // s
constexpr int kLevelEvery = 25;
// read_tables demands exactly this many difficulty rows, which lets tap index the table by level
// without a further check.
constexpr int kMaxLevel = 7;
constexpr double kDeathDelay = 300;  // ms
// Has to stay kRows * kRow, 12 * 60 = 720. Screens are stacked at this spacing, and any other
// value would leave a gap or an overlap between row 12 of one screen and row 1 of the next.
constexpr double kScreen = 720;
constexpr int kRows = 12;
constexpr double kPi = 3.14159265358979323846;

constexpr minigame_scene::Kit mini{kPrefix, kImages};
// Callers count on both ends being reachable. The whole number comes back as a double, so rnd(70,
// 120) / 100 gives steps between 0.7 and 1.2 and is not cut down to 0 or 1.
double rnd(long long a, long long b) { return static_cast<double>(rt().random()(a, b)); }

using minigame_scene::tween;

// Wants exactly count triples with channels from 0 to 255. On false, out may already hold the
// colours before the bad one; the caller turns false into an error.
bool colour_list(const Json& v, std::size_t count, std::vector<std::array<double, 3>>& out) {
  if (!v.is_array() || v.size() != count) return false;
  for (const auto& c : v) {
    if (!c.is_array() || c.size() != 3) return false;
    std::array<double, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
      if (!c[i].is_number() || c[i].get<double>() < 0 || c[i].get<double>() > 255) return false;
      rgb[i] = c[i].get<double>();
    }
    out.push_back(rgb);
  }
  return true;
}

engine::display::Color colour(const std::array<double, 3>& c) {
  return {static_cast<float>(c[0] / 255), static_cast<float>(c[1] / 255), static_cast<float>(c[2] / 255), 1};
}

}  // namespace

Tables read_tables(const Json& doc) {
  Tables t;
  auto fail = [&](const std::string& what) {
    // Reading goes on after a fault, but the first message is kept, so the text names the earliest
    // problem in the document.
    if (t.error.empty()) t.error = std::string(kTable) + ": " + what;
  };
  if (!doc.is_object()) {
    fail("not a table");
    return t;
  }
  // A missing key falls back to null, which fails the array test and so is reported like a value
  // of the wrong type.
  const Json d = doc.value("difficulty", Json());
  if (!d.is_array() || d.size() != kMaxLevel) fail("the difficulty table needs seven rows");
  else
    for (const auto& r : d) {
      Difficulty row;
      // The two arrays run in parallel: entry i of names fills the member that entry i of fields
      // points to, so both must change together.
      int* fields[] = {&row.clock_offset, &row.broken_delay, &row.broken_possibility, &row.goat_possibility};
      const char* names[] = {"clock_offset", "broken_delay", "broken_possibility", "goat_possibility"};
      for (int i = 0; i < 4; ++i) {
        if (!r.is_object() || !r.contains(names[i]) || !r[names[i]].is_number_integer() || r[names[i]].get<int>() < 0)
          fail(std::string("a difficulty row lacks a whole ") + names[i]);
        else *fields[i] = r[names[i]].get<int>();
      }
      // A row with a bad field is still added, with the defaults of Difficulty in that place. The
      // error is already set by then.
      t.difficulty.push_back(row);
    }
  if (!colour_list(doc.value("sky_colours", Json()), kRows, t.sky_colours)) fail("sky_colours needs twelve colours");
  if (!colour_list(doc.value("glow_tints", Json()), 2, t.glow_tints)) fail("glow_tints needs two colours");
  const Json clouds = doc.value("clouds", Json());
  if (!clouds.is_array() || clouds.empty()) fail("no clouds");
  else
    for (const auto& c : clouds) {
      if (!c.is_object() || !c.value("image", Json()).is_string() || !c.value("width", Json()).is_number() ||
          !c.value("height", Json()).is_number()) {
        fail("a cloud lacks its image or size");
        continue;
      }
      t.clouds.push_back({c["image"].get<std::string>(), c["width"].get<double>(), c["height"].get<double>()});
    }
  t.particles = doc.value("particles", Json::object());
  // contains is false for anything but an object, so a particles entry of the wrong type ends in
  // this fault too.
  for (const char* p : {"GoatParticles", "FallParticles"})
    if (!t.particles.contains(p) || !t.particles[p].is_object()) fail(std::string("no particle type ") + p);
  return t;
}

const Tables& tables() { return minigame_scene::cached_tables<Tables>(kTable, kPrefix, read_tables); }

// Moves each cloud left by its own speed once per call, which means once per frame; load_cloud
// allows for the frame rate when it picks the speed. A cloud without a speed stays where it is.
void WallScreen::bg_items_controller() {
  for (auto& c : clouds) c->x -= c->data.value("speed", 0.0);
}

// ---- the game ----

MinigameClimber::MinigameClimber(minigame_record::Record r) : record(r) { name = kScene; }

void MinigameClimber::sound(const std::string& name, std::optional<double> volume) {
  sounds_played.push_back(name);
  // Drops the oldest name so that the list stays at 64 entries in a long game.
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name, volume);
}

void MinigameClimber::create() {
  const auto b = minigame_scene::screen_bounds();
  // 1. The seven layers.
  for (const char* l : {"back", "stars_layer", "wood_layer", "lines_layer", "player_layer", "clouds_layer", "effects"}) add_layer(l)->name = l;
  // 2. The goat, hidden until a screen takes it.
  create_goat();
  // 3. The pet.
  create_character();
  // 4. The star sky, which is the tap area too.
  auto stars = std::make_shared<Image>("images/outside/stars.png", 672, 360);
  stars->name = "stars";
  stars->x = b.cx;
  stars->y = b.cy;
  stars->alpha = 0;
  // The sky starts at alpha 0 and fades in much later, yet it is the tap area from the first
  // moment, so it must take touches while it can't be seen.
  stars->is_hit_testable = true;
  layers["stars_layer"]->insert(stars);
  items["stars"] = stars;
  window_edges::keep_at_middle(shared_from_this(), {stars});
  // The listener sits on a node that the game itself owns. A strong pointer in it would make the
  // two keep each other alive, so it locks a weak one for each touch.
  std::weak_ptr<Node> self = weak_from_this();
  stars->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return false;
    if (e.phase == engine::TouchPhase::began && can_touch) tap(e.x);
    return true;
  });
  // 5. The building state.
  current_level = 1;
  // An empty table gives default values here instead of an index out of range.
  current_level_def = tables().difficulty.empty() ? Difficulty{} : tables().difficulty[0];
  clock_count = 0;
  add_goat = true;
  layer_y = 0;
  screen_count = 0;
  // Holds the lowest screen still standing, not one already gone: the loops over live screens run
  // from here to screen_count.
  last_removed = 1;
  // 6. Screen 1, with the pet on its first branch.
  ground_y = b.bottom;
  // Together with ground_y this remembers the window edges that the scenery was laid out for.
  // follow_window measures later changes against them.
  middle_x = b.cx;
  // Building screen 1 sets the place of the pet and may take the goat, so both have to exist by
  // now.
  add_new_bg_screen();
  window_edges::follow(shared_from_this(), [this] { follow_window(); });
  // 7 and 8.
  current_tree = current_branch = 1;
  // Matches row 1 of screen 1, whose branch is fixed to the left.
  player_position = "left";
  can_touch = true;
  listen_frames(true);
  score = 0;
  points_per_step = 1;
  paused = dead = false;
}

// Shifts everything by the change since the last call and does not lay it out anew, so rows and
// running play are kept. If the bottom edge goes from 500 to 530, dy is 30 and the shaft, the
// markers and the pet all move down by 30.
void MinigameClimber::follow_window() {
  const auto b = minigame_scene::screen_bounds();
  const double dy = b.bottom - ground_y, dx = b.cx - middle_x;
  ground_y = b.bottom;
  middle_x = b.cx;
  // The screens carry their walls, rows, clocks and the goat down with the edge and across with
  // the middle line the shaft stands on; their glows belong to the sky and stay at its height.
  for (const auto& child : layers["wood_layer"]->children())
    if (auto s = std::dynamic_pointer_cast<WallScreen>(child)) {
      s->x += dx;
      s->y += dy;
      // The glow is a child of the screen and has just been carried along by dy; taking dy off
      // again cancels that.
      if (auto it = s->items.find("glow_1"); it != s->items.end() && it->second) it->second->y -= dy;
    }
  for (const auto& marker : layers["lines_layer"]->children()) marker->y += dy;
  for (const auto& child : layers["back"]->children())
    if (child->name == "bg_gradient") {
      child->set_width(b.W);
      child->x += dx;
    }
  // Hops end at rest_y, so it has to move with the shaft, or the next landing would put the pet
  // back at the old height.
  rest_y += dy;
  if (character) {
    character->x += dx;
    character->y += dy;
  }
}

void MinigameClimber::create_character() {
  const auto b = minigame_scene::screen_bounds();
  // The pet figure in its climbing costume; its first clip ends into the climber's sequence. One
  // that has no skeleton to draw stands empty, its clips ending on the next step, so a fall still
  // leads to the end of the life.
  character = minigame_figure::create_character(kScene);
  if (!character) {
    const minigame_figure::Options* o = minigame_figure::options(kScene);
    character = std::make_shared<minigame_figure::MinigameFigure>(o ? *o : minigame_figure::Options{});
  }
  // Has to be set before the first clip is played, because the end of each clip is what starts the
  // next one.
  character->on_complete = guard([this](int, int) { on_clip_end(); });
  character->name = "character";
  character->x = b.cx;
  character->y = b.cy;
  layers["player_layer"]->insert(character);
  items["character"] = character;
  play_clip("timber_idle1", "stand");
  animation_count = 1;
}

// The state is kept apart from the clip because on_clip_end decides by the state alone. The idle
// clip played as "jump_fail", as after a goat's blow, therefore ends the life and does not lead to
// another idle.
void MinigameClimber::play_clip(const std::string& clip, const std::string& state) {
  animation_state = state;
  clips_played.push_back(clip);
  if (clips_played.size() > 64) clips_played.erase(clips_played.begin());
  if (character) character->play(0, clip, false);
}

// Moves the pet from one state to the next as clips end. The state "jump" has no case here: its
// pose stays until hop plays the landing or the failure.
void MinigameClimber::on_clip_end() {
  if (animation_state == "jump_start") {
    play_clip(rnd(1, 2) == 1 ? "timber_jump_pose1" : "timber_jump_pose2", "jump");
  } else if (animation_state == "jump_land") {
    play_clip("timber_idle1", "stand");
    animation_count = 1;
  } else if (animation_state == "stand") {
    ++animation_count;
    // The second idle needs at least three ended clips and then a draw of 8, 9 or 10, which is 3
    // in 10. Resetting the count to 0 keeps two of them from following each other.
    if (animation_count > 2 && rnd(1, 10) > 7) {
      play_clip("timber_idle2", "stand");
      animation_count = 0;
    } else {
      play_clip("timber_idle1", "stand");
    }
  } else if (animation_state == "jump_fail") {
    death_callback();
  }
}

void MinigameClimber::create_goat() {
  const auto b = minigame_scene::screen_bounds();
  goat = lib_object::new_object();
  goat->name = "goat";
  goat->x = b.cx;
  goat->y = b.cy;
  goat->is_visible = false;
  layers["back"]->insert(goat);
  items["goat"] = goat;
  sk::SkeletonDataPtr data;
  if (auto doc = lib_object_spine::data_module(kGoat)) data = sk::SkeletonData::read(*doc, 0.25);
  // Without a skeleton the goat stays an empty object that screens can still place and move. frame
  // checks goat_state and goat_skeleton before it uses them.
  if (!data) {
    mini.debug("ERROR - the goat has no skeleton");
    return;
  }
  goat_skeleton = std::make_shared<sk::Skeleton>(data, kGoatParts);
  goat_skeleton->group()->name = "goat_skeleton";
  goat->insert(goat_skeleton->group());
  goat_state = std::make_shared<sk::AnimationState>(data);
  goat_state->set_animation(0, "all", true);
  goat_state->listener.event = [this](int, sk::TrackEntry&, const sk::Event& e) {
    if (e.name != "goat_blow") return;
    double gx = 0, gy = 0, px = 0, py = 0;
    goat->local_to_content(0, 0, gx, gy);
    character->local_to_content(0, 0, px, py);
    // The volume falls with the vertical distance between goat and pet: at 75 units it is 0.75,
    // and from 300 on nothing is played.
    const double d = std::abs(gy - py);
    if (d < 300) sound("goat_blow", 1 - d / 300);
  };
  // An update by 0 followed by apply and the world transform puts the skeleton into its first
  // pose, so it is not shown unposed before the first frame.
  goat_state->update(0);
  goat_state->apply(*goat_skeleton);
  goat_skeleton->update_world_transform();
  init_goat_particles();
}

void MinigameClimber::init_goat_particles() {
  auto& kit = lib_particles::particles();
  const Json& spec = tables().particles.value("GoatParticles", Json::object());
  const std::string emitter = spec.value("emitter", "GoatEmmiter");
  // The kit is shared and keeps emitters and types by name, so any left from an earlier round are
  // removed before the same names are created again.
  if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
  engine::particles::Settings s;
  const Json settings = spec.value("settings", Json::object());
  for (const auto& [name, v] : settings.items()) engine::particles::set_setting(s, name, v);
  if (kit.has_type("GoatParticles")) kit.delete_type("GoatParticles");
  kit.create_type("GoatParticles", s);
  kit.create_emitter(emitter, 0, 10, spec.value("emitter_direction", 180.0));
  // With the goat as its group, the dust goes wherever a screen places the goat.
  kit.set_group(emitter, goat);
  kit.attach(emitter, "GoatParticles", spec.value("rate", 5.0), spec.value("duration", 500.0), 0);
  goat_dust();
}

// A one-shot timer that sets itself again after each run, with a new wait of 0.5 to 3 seconds.
// While the goat is hidden it emits nothing but keeps running, so the dust returns with the next
// goat.
void MinigameClimber::goat_dust() {
  timers.set("goat_dust", lib_object::timers().after(rnd(500, 3000), guard([this](const engine::TimerEvent&) {
                                                       auto& kit = lib_particles::particles();
                                                       const std::string emitter =
                                                           tables().particles.value("GoatParticles", Json::object()).value("emitter", "GoatEmmiter");
                                                       if (goat->is_visible) kit.start(emitter);
                                                       goat_dust();
                                                     })));
}

// Called for every shelf that breaks. The one emitter is thrown away and built anew in the given
// group, because the last one may still belong to another screen.
void MinigameClimber::init_fall_particles(engine::display::Group& group, double x, double y) {
  auto& kit = lib_particles::particles();
  const Json& spec = tables().particles.value("FallParticles", Json::object());
  const std::string emitter = spec.value("emitter", "FallEmmiter");
  if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
  if (kit.has_type("FallParticles")) kit.delete_type("FallParticles");
  engine::particles::Settings s;
  const Json settings = spec.value("settings", Json::object());
  for (const auto& [name, v] : settings.items()) engine::particles::set_setting(s, name, v);
  kit.create_type("FallParticles", s);
  kit.create_emitter(emitter, x, y, spec.value("emitter_direction", 0.0));
  kit.set_group(emitter, std::static_pointer_cast<engine::display::Group>(group.shared_from_this()));
  kit.attach(emitter, "FallParticles", spec.value("rate", 25.0), spec.value("duration", 250.0), 0);
  kit.start(emitter);
}

// Gives null for a screen that is not built yet or already removed, so callers have to test the
// result.
std::shared_ptr<WallScreen> MinigameClimber::screen(int n) const {
  auto it = items.find("bg_screen" + std::to_string(n));
  return it == items.end() ? nullptr : std::static_pointer_cast<WallScreen>(it->second);
}

const Row* MinigameClimber::row_of(int tree, int branch) const {
  auto s = screen(tree);
  // Rows are addressed from 1 to 12 and slot 0 of the array is not used. The pointer returned
  // leads into the screen and is good only as long as that screen stands.
  if (!s || branch < 1 || branch > kRows) return nullptr;
  return &s->rows[static_cast<std::size_t>(branch)];
}

void MinigameClimber::place_pet(const std::string& side, bool animate) {
  const auto b = minigame_scene::screen_bounds();
  auto pet = character;
  const double x = side == "left" ? b.cx - kSide : b.cx + kSide;
  pet->x_scale = side == "left" ? -1 : 1;
  // Set at once, even when the move is animated, so a quick next tap compares with the side the
  // pet is heading for.
  player_position = side;
  if (!animate) {
    pet->x = x;
    return;
  }
  // Sideways movement has a slot of its own, so it runs beside the "hop" tween that moves the pet
  // up and down.
  pet->transitions.set("side", tween(pet, {{"x", x}}, kJump, "outSine"));
}

// Settles the outcome at the moment of the tap: the score, the level, the clock and the next state
// are fixed here, while scrolling and hop only show them. Touches are closed on entry and opened
// again on the last line, so after a miss they stay closed until a continue.
void MinigameClimber::tap(double x) {
  const auto b = minigame_scene::screen_bounds();
  // 1.
  can_touch = false;
  sound("climb_slide");
  // Stops the scrolls still running. The new ones start from where the layers stand and aim at the
  // absolute layer_y, so rows are not lost when taps overlap.
  for (const char* t : {"wood_move", "back_move", "clouds_move", "lines_move", "stars_move"}) cancel_transition(t);
  character->cancel_transition("hop");
  // 2 and 3.
  const std::string side = x > b.cx ? "right" : "left";
  // Read before the address moves on, since both the goat on the row being left and the branch
  // being pushed off are needed below.
  const Row* current = row_of(current_tree, current_branch);
  const bool goat_here = current && current->goat_shelf;
  const NodePtr left_branch = current ? current->branch : nullptr;
  if (++current_branch > kRows) {
    current_branch = 1;
    ++current_tree;
  }
  // 4. Taps quicker than the scroll may reach past the screens built so far: the shaft is
  // built up to the row aimed at, so such a tap is judged on a real branch.
  while (current_tree > screen_count) add_new_bg_screen();
  const Row* next = row_of(current_tree, current_branch);
  const bool miss = !next || side != next->side;
  // Kept for continue_callback, which sets the pet down on this branch after a miss.
  next_branch_obj = next ? next->branch : nullptr;
  // 5.
  if (side != player_position || score == 0) place_pet(side, true);
  // 6.
  const bool goat_next = next && next->goat_shelf;
  // A miss is blocked when there is something to hit: a broken shelf or the goat on the new row,
  // or the goat on the row just left. These stand opposite the proper branch, on the side a miss
  // goes to. Any other miss is a plain fall.
  const bool blocked = miss && ((next && next->broken) || goat_next || goat_here);
  if (blocked)
    if (auto u = ui.lock()) u->set_progress_bar(std::nullopt);
  // 7.
  if (goat_next) ++goats_met;
  // 8 and 9.
  if (!miss || blocked) {
    hop(!miss, blocked, goat_next || goat_here, next);
  } else {
    if (auto u = ui.lock()) u->set_progress_bar(std::nullopt);
    // The end of this clip, in the state "jump_fail", is what calls death_callback.
    play_clip("timber_fail", "jump_fail");
    fall_sound();
  }
  // 10.
  if (left_branch) animate_branch(left_branch, "jump_start");
  // Two quick taps take the target to 60 and then 120, wherever the layers have got to in between.
  layer_y += kRow;
  // 11: the tests see the layers where they stand before this tap's scroll.
  screen_tests();
  // All four layers travel the same distance in the same 250 ms, which keeps walls, clouds,
  // markers and sky in line with each other.
  for (auto [layer, slot] : {std::pair{"lines_layer", "lines_move"}, std::pair{"clouds_layer", "clouds_move"},
                             std::pair{"wood_layer", "wood_move"}, std::pair{"back", "back_move"}})
    transitions.set(slot, tween(layers[layer], {{"y", layer_y}}, kJump, "inOutSine"));
  // 12.
  auto stars = items["stars"];
  // The stars begin to show once a fourth screen exists. Each tap adds 0.025 to the alpha, so at
  // least 40 taps lead from nothing to full.
  if (screen_count > 3 && stars->alpha < 1)
    transitions.set("stars_move", tween(stars, {{"alpha", std::min(1.0, stars->alpha + 0.025)}}, 500));
  if (miss) return;
  // 13.
  auto u = ui.lock();
  // The time bar does not run until the first good jump. Later the score before this tap's point
  // decides the level: a good tap made at 25 points starts level 2. The new values shape screens
  // built from then on, not those already standing.
  if (score == 0) {
    if (u) u->set_progress_bar(kTimeBar);
  } else if (score % kLevelEvery == 0 && current_level < kMaxLevel) {
    ++current_level;
    current_level_def = tables().difficulty[static_cast<std::size_t>(current_level - 1)];
    mini.debug("level " + std::to_string(current_level));
  }
  if (next && next->clock) {
    auto clock = next->clock;
    clock->data["picked"] = true;
    // 250 ms is the length of the jump, so the watch vanishes as the pet arrives at it.
    clock->timers.set("pick_up", lib_object::timers().after(250, clock->guard([this, clock](const engine::TimerEvent&) {
                                                               clock->timers.erase("pick_up");
                                                               sound("climb_clock");
                                                               if (auto it = clock->items.find("watch"); it != clock->items.end())
                                                                 it->second->is_visible = false;
                                                             })));
    if (u) {
      u->increase_progress(kTimeBar, kClockBonus);
      double sx = 0, sy = 0, lx = 0, ly = 0;
      clock->local_to_content(0, 0, sx, sy);
      // The clock and the notice live in different layers, so the place goes through content
      // coordinates. The text stands 35 units further out on the clock's side of the shaft.
      layers["player_layer"]->content_to_local(sx + (sx > b.cx ? 35 : -35), sy + 15, lx, ly);
      minigame_lib_ui::MinigameUi::Notice n;
      n.text = utils::text_field(globals().curr_lang.value("mng_time_add", Json::object()), "text", "+2");
      n.size = 12;
      n.fade = 150;
      n.distance = 25;
      n.group = layers["player_layer"];
      n.x = lx;
      n.y = ly;
      u->set_score_text(std::nullopt, n);
    }
  }
  play_clip("timber_jump", "jump_start");
  // The point counts at the tap and not at the landing, and touches open again straight after, so
  // the next tap may come while the pet is still in the air.
  score += points_per_step;
  if (u) u->set_score_text(score);
  check_record_text();
  can_touch = true;
}

// Plays the jump as a rise and a drop and carries out the outcome at the bottom. There the goat
// throws the pet off, a broken shelf gives way, or a good landing makes the branch dip.
void MinigameClimber::hop(bool success, bool blocked, bool goat_fall, const Row* next) {
  auto pet = character;
  // The nodes are held by the callbacks and the Row is not, because the row belongs to a screen
  // that might be gone when they run.
  const NodePtr landed = next ? next->branch : nullptr;
  const NodePtr broken = next ? next->broken : nullptr;
  // 187.5 ms up and 62.5 ms down make 250 ms, so the landing falls together with the end of the
  // scroll.
  engine::tween::Params up(187.5, "outSine");
  up.on_complete = guard([this, pet, success, blocked, goat_fall, landed, broken] {
    engine::tween::Params down(62.5, "inSine");
    down.on_complete = guard([this, success, blocked, goat_fall, landed, broken] {
      character->transitions.erase("hop");
      if (blocked && goat_fall) {
        animate_branch(character, "branch_goat");
        play_clip("timber_idle1", "jump_fail");
        sound("climb_hit");
        fall_sound();
      } else if (blocked) {
        if (broken) animate_branch(broken, "branch_fall");
        play_clip("timber_fail", "jump_fail");
        sound("climb_jump_0" + std::to_string(static_cast<int>(rnd(1, 7))));
        fall_sound();
      } else if (success) {
        if (landed) animate_branch(landed, "jump_end");
        play_clip("timber_land", "jump_land");
        sound("climb_jump_0" + std::to_string(static_cast<int>(rnd(1, 7))));
      }
    });
    character->transitions.set("hop", lib_object::tweens().to(pet, {{"y", rest_y}}, down));
  });
  pet->transitions.set("hop", lib_object::tweens().to(pet, {{"y", rest_y - 20}}, up));
}

void MinigameClimber::fall_sound() {
  // A fall sound still waiting is dropped, so two quick failures give one sound and not two.
  cancel_timer("fall_sound");
  timers.set("fall_sound", lib_object::timers().after(250, guard([this](const engine::TimerEvent&) {
                                                        timers.erase("fall_sound");
                                                        sound("climb_fall_0" + std::to_string(static_cast<int>(rnd(1, 3))));
                                                      })));
}

// Moves a branch, or the pet itself, by the named mode. Tweens still running on the object are
// cancelled first, so an old dip can't work against the new movement.
void MinigameClimber::animate_branch(const NodePtr& object, const std::string& mode) {
  if (!object) return;
  lib_object::tweens().cancel_target(object.get());
  auto chain = [this, object](std::vector<std::pair<double, std::pair<double, const char*>>> steps, double base) {
    // Dips of the branch: each step moves to base + offset over its time.
    auto run = std::make_shared<std::function<void(std::size_t)>>();
    std::weak_ptr<std::function<void(std::size_t)>> weak = run;
    *run = [object, steps, base, weak](std::size_t i) {
      if (i >= steps.size()) return;
      engine::tween::Params p(steps[i].second.first, steps[i].second.second);
      // The function knows itself only weakly, and the step under way holds the strong pointer. It
      // lives from step to step and is freed after the last one, where a strong pointer inside
      // itself would keep it for good.
      auto keep = weak.lock();
      p.on_complete = [keep, i] {
        if (keep) (*keep)(i + 1);
      };
      lib_object::tweens().to(object, {{"y", base + steps[i].first}}, p);
    };
    (*run)(0);
  };
  // The resting height is stored on first use. A branch caught in the middle of a dip thus goes
  // back to its true height and does not sink a little with each interrupted one.
  const double base = object->props.value("base_y", object->y);
  object->props["base_y"] = base;
  if (mode == "jump_start") {
    chain({{0.5, {50, ""}}, {0, {50, ""}}}, base);
  } else if (mode == "jump_end") {
    // Dips by 0.75, comes back, dips by 0.25 and comes back again, at 125 ms a step, half a second
    // in all.
    chain({{0.75, {125, "inSine"}}, {0, {125, "outSine"}}, {0.25, {125, "inSine"}}, {0, {125, "outSine"}}}, base);
  } else if (mode == "branch_fall") {
    // Left-hand branches are mirrored by a scale of -1, so the sign tells the wall it hangs on.
    // Dust and fall are both turned towards the middle of the shaft.
    const bool right = object->x_scale > 0;
    auto s = screen(current_tree);
    if (s) init_fall_particles(*s, right ? object->x - 90 : object->x + 90, object->y);
    timers.set("crack", lib_object::timers().after(150, guard([this](const engine::TimerEvent&) {
                                                     timers.erase("crack");
                                                     sound("climb_crack");
                                                   })));
    tween(object, {{"rotation", right ? 60.0 : -60.0}, {"x", object->x + (right ? -50 : 50)}, {"y", object->y + 230}}, 725, "outSine");
  } else if (mode == "branch_goat") {
    const bool from_right = object->x_scale > 0;
    const double y0 = object->y;
    // An arc made of two tweens: 100 units up in 326.25 ms, then 275 down in 398.75 ms, ending 175
    // below the start. The two times add up to the 725 ms of the sideways throw.
    tween(object, {{"y", y0 - 100}}, 326.25, "outSine",
          [object, y0] { lib_object::tweens().to(object, {{"y", y0 - 100 + 275}}, engine::tween::Params(398.75, "inSine")); });
    tween(object, {{"x", object->x + (from_right ? -225 : 225)}, {"rotation", from_right ? -250.0 : 250.0}}, 725, "outSine");
  }
}

void MinigameClimber::check_record_text() {
  using minigame_record::Notice;
  if (score <= 1) return;
  // The test is for equality, so the notice appears on the one point that passes the record: with
  // a best of 40 it comes at 41. If best and last are the same, the new record goes first.
  if (record.best > 0 && score == record.best + 1) minigame_record::show_notice(*this, Notice::new_record);
  else if (record.last > 0 && score == record.last + 1) minigame_record::show_notice(*this, Notice::better_than_last);
}

void MinigameClimber::listen_frames(bool on) {
  minigame_scene::listen_frame(*this, frame_listener_, on, [this](const engine::FrameInfo& f) {
    if (!paused) frame(f.time_ms, f.delta_ms);
  });
}

void MinigameClimber::frame(double, double frame_ms) {
  // The figure's clock counts play only: a clip stands still while the game is paused.
  play_ms_ += frame_ms;
  if (character) character->step(play_ms_);
  for (int n = last_removed; n <= screen_count; ++n)
    if (auto s = screen(n)) s->bg_items_controller();
  show_labels_below_the_bar();
  if (goat && goat->is_visible && goat_state && goat_skeleton) {
    // The frame time is in milliseconds and the skeleton's clock takes seconds.
    goat_state->update(frame_ms / 1000);
    goat_state->apply(*goat_skeleton);
    goat_skeleton->update_world_transform();
  }
}

void MinigameClimber::pause_callback() {
  // One call pauses and the next resumes. continue_callback depends on this and therefore calls it
  // only while paused is set.
  mini.toggle_pause(*this, paused, {.particles = true, .freeze = !dead, .listen = [this](bool on) { listen_frames(on); }});
}

void MinigameClimber::death_callback() {
  // The end of the time and the end of a failed jump can both lead here; the second call is
  // dropped, so a life ends once.
  if (dead) return;
  dead = true;
  // Remembers why the life ended. continue_callback has to know a run-out clock from a fall,
  // because only after a fall must the pet be put back.
  if (auto u = ui.lock()) current_state = u->current_state;
  // From the moment the time runs out no tap climbs: the continue takes them again.
  if (current_state == "timer_end") can_touch = false;
  minigame_scene::end_after(*this, "death", kDeathDelay);
}

void MinigameClimber::continue_callback() {
  dead = false;
  auto u = ui.lock();
  if (u) {
    u->disable_pause(false);
    u->set_progress_bar(kTimeBar);
  }
  // After a run-out clock the pet still stands on its branch, so a full bar and open touches are
  // enough. After a fall it is set on the branch it missed and gets that row's point; the row
  // address already moved there with the tap.
  if (current_state != "timer_end") {
    if (next_branch_obj) animate_branch(next_branch_obj, "jump_end");
    play_clip("timber_land", "jump_land");
    auto pet = character;
    // Has to come before the pet is placed, or a throw by the goat still under way would carry it
    // off again.
    lib_object::tweens().cancel_target(pet.get());
    pet->transitions.clear();
    // A miss always leaves player_position on the wrong side, so the opposite side is the one with
    // the branch.
    const std::string side = player_position == "left" ? "right" : "left";
    place_pet(side, false);
    pet->y = rest_y;
    // Undoes the turn that a goat's throw gave the pet.
    pet->rotation = 0;
    score += points_per_step;
    if (u) u->set_score_text(score);
    check_record_text();
  }
  can_touch = true;
  if (paused) pause_callback();
}

void MinigameClimber::destroy() {
  if (destroyed()) return;
  // Frames are stopped first, since frame uses the pet and the goat's skeleton that are released
  // below.
  listen_frames(false);
  minigame_record::write(kRecord, record, score);
  goat_state.reset();
  goat_skeleton.reset();
  character.reset();
  next_branch_obj.reset();
  LibObject::destroy();
}

MinigameClimberPtr new_minigame_climber(minigame_record::Record record) {
  auto g = std::make_shared<MinigameClimber>(record);
  // create needs shared_from_this, which does not work inside a constructor, so it is called here
  // once the shared pointer exists.
  g->create();
  return g;
}

// ---- the wall screens ----

void MinigameClimber::add_new_bg_screen() {
  const int n = screen_count + 1;
  // Screen 1 stands at 0, screen 2 at -720 and screen 3 at -1440, each one above the last. The
  // scroll of the wood layer brings them down.
  auto s = add_game_screen(n, -kScreen * (n - 1));
  layers["wood_layer"]->insert(s);
  // The screen must be listed before place_markers runs, because that looks it up by number.
  items[s->name] = s;
  screen_count = n;
  place_markers(n);
}

void MinigameClimber::place_markers(int n) {
  const auto b = minigame_scene::screen_bounds();
  auto s = screen(n);
  const double top_row = kRows * n;
  struct Mark {
    // A reference to the game's own member, so setting it here marks the record as dealt with for
    // the later screens too.
    bool& flag;
    double stored;
    minigame_record::Marker kind;
    double line, label;
  };
  for (Mark m : {Mark{best, record.best, minigame_record::Marker::best, -1, -9}, Mark{last, record.last, minigame_record::Marker::last, 1, 8}}) {
    if (m.flag) continue;
    if (m.stored <= 0) {
      m.flag = true;
      continue;
    }
    // The record lies above this screen. The flag stays unset and the next screen tries again.
    if (m.stored >= top_row) continue;
    // The pet stands on row 1 with a score of 0, so a score sits one row higher. A record of 30 on
    // screen 3 gives 30 - 24 + 1 = row 7, and a record of 12 belongs to row 1 of screen 2.
    const int i = static_cast<int>(m.stored) - kRows * (n - 1) + 1;
    const Row& row = s->rows[static_cast<std::size_t>(i)];
    double cx = 0, cy = 0, lx = 0, ly = 0;
    s->local_to_content(b.cx, row.y, cx, cy);
    layers["lines_layer"]->content_to_local(cx, cy, lx, ly);
    const double base = ly - 10;
    auto marker = minigame_record::place_marker(*layers["lines_layer"], m.kind, base + m.line, base + m.label, 3);
    // The marker and its children are listed with the screen, which is how
    // show_labels_below_the_bar finds the texts.
    for (const auto& child : marker->children()) s->items[child->name] = child;
    s->items[marker->name] = marker;
    m.flag = true;
  }
}

void MinigameClimber::show_labels_below_the_bar() {
  auto u = ui.lock();
  if (!u || !u->pause_button) return;
  // The pause button is the lowest of the bar's controls, and the labels sit at its side.
  const double clear = u->pause_button->content_bounds().y_max;
  for (int n = last_removed; n <= screen_count; ++n) {
    auto s = screen(n);
    if (!s) continue;
    for (const char* name : {"best_text", "last_text"}) {
      auto it = s->items.find(name);
      if (it == s->items.end() || !it->second->parent()) continue;
      auto& label = *it->second;
      double cx = 0, cy = 0;
      // Takes the top edge of the label and not its anchor: with a height of 20 and an anchor of
      // 0.5 that is 10 above its y. Content y grows downwards, so the label is shown once this
      // edge is level with or below the button.
      label.parent()->local_to_content(label.x, label.y - label.height() * label.anchor_y, cx, cy);
      label.is_visible = cy >= clear;
    }
  }
}

std::shared_ptr<WallScreen> MinigameClimber::add_game_screen(int n, double offset) {
  const auto b = minigame_scene::screen_bounds();
  const Tables& t = tables();
  const Difficulty def = current_level_def;
  auto s = std::make_shared<WallScreen>();
  s->id = n;
  s->name = "bg_screen" + std::to_string(n);
  s->y = offset;
  s->add_layer("back");
  s->add_layer("front");
  // 1. The sky band, behind the walls in the game's back layer.
  auto sky = std::make_shared<engine::display::Rect>(b.W, kScreen);
  sky->name = "bg_gradient";
  sky->x = b.cx;
  sky->y = 340 - kScreen * (n - 1) - kScreen / 2;
  // Screen n runs from colour n to colour n + 1, so the next screen starts with the colour this
  // one ends in. From screen 12 on the last colour fills the whole band.
  const std::size_t k = static_cast<std::size_t>(std::min(n, kRows) - 1);
  if (n < kRows && k + 1 < t.sky_colours.size()) sky->gradient = engine::display::Gradient{colour(t.sky_colours[k + 1]), colour(t.sky_colours[k]), 90};
  else if (k < t.sky_colours.size()) sky->fill = colour(t.sky_colours[k]);
  layers["back"]->insert(0, sky);
  s->items["bg_gradient"] = sky;
  // 2 and 3.
  load_glow(*s, offset);
  s->clouds_count = static_cast<int>(rnd(4, 8));
  for (int i = 0; i < s->clouds_count; ++i) load_cloud(*s, offset);
  // 4. The goat row.
  int goat_row = 0;
  // After a screen with a goat the next one gets none and only sets the flag again. Otherwise a
  // draw from 1 to 10 must beat goat_possibility: 7 means 3 in 10, and 10 or more means no goat.
  if (!add_goat) add_goat = true;
  else if (rnd(1, 10) > def.goat_possibility) {
    goat_row = static_cast<int>(rnd(1, 9));
    add_goat = false;
  }
  // 5. The walls.
  for (int side = 0; side < 2; ++side)
    for (int i = 1; i <= 2; ++i) {
      auto wall = std::make_shared<Image>(mini.img(rnd(1, 2) == 1 ? "wall1" : "wall2"), 246, 360);
      wall->name = std::string(side ? "wall_right_" : "wall_left_") + std::to_string(i);
      wall->x = side ? b.cx + 230 : b.cx - 230;
      if (!side) wall->x_scale = -1;
      // Two pieces of 360 with their middles at 180 and 540 cover the full 720 of a screen.
      wall->y = b.bottom - (i == 1 ? 180 : 540);
      s->layers["front"]->insert(wall);
      s->items[wall->name] = wall;
    }
  // 6. The rows.
  auto branch_at = [&](const std::string& key, const std::string& file, const std::string& side, double y) {
    auto img = std::make_shared<Image>(mini.img(file), 165, 49);
    img->name = key;
    // The branch is fixed at its wall end, so the scale of -1 mirrors it about the wall. On the
    // right it reaches from 175 down to 10 units off the middle line, and on the left the same the
    // other way.
    img->anchor_x = 1;
    img->x = side == "right" ? b.cx + 175 : b.cx - 175;
    if (side == "left") img->x_scale = -1;
    img->y = y;
    img->props["side"] = side;
    s->layers["back"]->insert(img);
    s->items[key] = img;
    return img;
  };
  // Counted afresh for each screen: with a broken_delay of 3, rows 1 to 3 can't have a broken
  // shelf and row 4 is the first that may.
  int since_broken = 0;
  std::string forced;
  for (int i = 1; i <= kRows; ++i) {
    Row& row = s->rows[static_cast<std::size_t>(i)];
    row.y = b.bottom - kRow * i;
    const std::string suffix = "_" + std::to_string(i);
    if (n == 1 && i == 1) {
      // Puts the pet on the first branch and sets rest_y, 78 above the bottom edge, the height at
      // which every later hop ends.
      character->x = b.cx - kSide;
      character->x_scale = -1;
      character->y = rest_y = b.bottom - kRow - kAbove;
    }
    std::string side = forced;
    if (side.empty()) side = n == 1 && i == 1 ? "left" : (rnd(1, 2) == 1 ? "right" : "left");
    // A forced side holds for one row and then the draw is free again.
    forced.clear();
    const std::string other = side == "left" ? "right" : "left";
    row.side = side;
    row.branch = branch_at("branch" + suffix, "shelf" + std::to_string(static_cast<int>(rnd(1, 3))), side, row.y);
    ++since_broken;
    if (i == goat_row) {
      row.goat_shelf = branch_at("branch_goat" + suffix, "shelf" + std::to_string(static_cast<int>(rnd(1, 3))), other, row.y);
      goat->is_visible = true;
      // Tells screen_tests which screen holds the one goat, so that it is taken out before that
      // screen is destroyed.
      goat_index = n;
      goat->x = other == "right" ? b.cx + 65 : b.cx - 65;
      goat->x_scale = other == "left" ? -1 : 1;
      goat->y = row.y - 20;
      s->layers["front"]->insert(goat);
      // The row after the goat has its branch on the same side, so the right way past does not
      // cross the goat. The goat row is 9 at most, so this is used up within the same screen.
      forced = side;
    } else if (since_broken > def.broken_delay && rnd(1, 10) > def.broken_possibility) {
      // Two pictures share one place: the stub stays on the wall, and the other part is the one
      // that falls.
      row.broken_stub = branch_at("branch_broken2" + suffix, "shelf_broken_part1", other, row.y);
      row.broken = branch_at("branch_broken" + suffix, "shelf_broken_part2", other, row.y);
      since_broken = 0;
    }
    const int count = clock_count + 1;
    // A clock comes on every row after clock_offset rows without one: with an offset of 10 that is
    // each 11th row. The count is a member and runs on from screen to screen.
    if (count > def.clock_offset) {
      auto clock = add_clock();
      clock->name = "branch_clock" + suffix;
      clock->x = side == "right" ? b.cx + 65 : b.cx - 65;
      clock->y = row.y - 40;
      s->insert(clock);
      s->items[clock->name] = clock;
      row.clock = clock;
      clock_count = 0;
    } else {
      clock_count = count;
    }
  }
  // The fall emitter outlives the screen it was made in.
  s->on_destroy = [this, self = std::weak_ptr<WallScreen>(s)] {
    auto me = self.lock();
    if (!me) return;
    auto& kit = lib_particles::particles();
    const std::string emitter = tables().particles.value("FallParticles", Json::object()).value("emitter", "FallEmmiter");
    if (kit.has_emitter(emitter)) {
      kit.set_group(emitter, std::static_pointer_cast<engine::display::Group>(shared_from_this()));
      kit.stop(emitter);
    }
  };
  return s;
}

void MinigameClimber::screen_tests() {
  const auto b = minigame_scene::screen_bounds();
  auto ref_y = [&](int n) {
    double x = 0, y = 0;
    if (auto s = screen(n)) s->local_to_content(0, 0, x, y);
    return y;
  };
  // The next screen is built when the origin of the top one has passed the middle of the window,
  // while its rows are still out of sight above.
  if (ref_y(screen_count) > b.H / 2) add_new_bg_screen();
  // The lowest screen goes once its origin is more than two and a half window heights down, which
  // is 1200 for a height of 480. The first condition keeps at least one screen standing.
  if (last_removed < screen_count && ref_y(last_removed) > 2.5 * b.H) {
    // There is one goat for the whole game. It has to go back to the game's layer before the
    // screen goes, or it would be destroyed along with it.
    if (goat_index == last_removed) {
      goat->is_visible = false;
      layers["back"]->insert(goat);
    }
    auto s = screen(last_removed);
    if (s) {
      // The sky band and the clouds stand in the game's layers and not inside the screen, so
      // destroying the screen would leave them behind.
      if (auto sky = s->items["bg_gradient"]) sky->remove_self();
      for (const auto& c : s->clouds) c->destroy();
      s->destroy();
    }
    items.erase("bg_screen" + std::to_string(last_removed));
    ++last_removed;
  }
}

void MinigameClimber::load_glow(WallScreen& s, double) {
  const auto b = minigame_scene::screen_bounds();
  const Tables& t = tables();
  auto glow = lib_object::new_object();
  glow->name = "glow_1";
  auto img = std::make_shared<Image>(mini.img("radial_glow"), 450, 450);
  img->name = "radial_glow";
  glow->insert(img);
  glow->items["radial_glow"] = img;
  glow->x = rnd(1, 2) == 1 ? rnd(static_cast<long long>(b.left), static_cast<long long>(b.cx - 75))
                           : rnd(static_cast<long long>(b.cx + 75), static_cast<long long>(b.right));
  glow->y = rnd(-325, 265);
  glow->alpha = 0.7;
  if (!t.glow_tints.empty()) img->tint = colour(t.glow_tints[static_cast<std::size_t>(rnd(1, static_cast<long long>(t.glow_tints.size())) - 1)]);
  const double scale = rnd(70, 120) / 100;
  glow->x_scale = glow->y_scale = scale;
  s.layers["back"]->insert(glow);
  s.items["glow_1"] = glow;
  // Each pulse draws its own time and amounts.
  auto pulse = std::make_shared<std::function<void()>>();
  // The pulse holds itself and the glow weakly. The strong pointer is in the glow's on_destroy, so
  // the pulse goes on as long as the glow stands and is let go with it.
  std::weak_ptr<std::function<void()>> weak = pulse;
  std::weak_ptr<lib_object::LibObject> wg = glow;
  *pulse = [wg, weak, scale] {
    auto g = wg.lock();
    auto again = weak.lock();
    if (!g || !again) return;
    const double d = rnd(2000, 4000), a = rnd(10, 30) / 100, bb = rnd(10, 30) / 100, c = rnd(15, 30) / 100;
    // Shrinks the glow, then brings it back to full size while it dims, and the end of the second
    // half starts a new pulse with new amounts.
    g->transitions.set("pulse", tween(g, {{"xScale", scale - a}, {"yScale", scale - bb}, {"alpha", 0.7}}, d, {}, [wg, again, scale, d, c] {
                         if (auto g2 = wg.lock())
                           g2->transitions.set("pulse", tween(g2, {{"xScale", scale}, {"yScale", scale}, {"alpha", 0.7 - c}}, d, {}, [again] { (*again)(); }));
                       }));
  };
  glow->data["pulsing"] = true;
  glow->on_destroy = [pulse]() mutable { pulse.reset(); };
  (*pulse)();
}

void MinigameClimber::load_cloud(WallScreen& s, double offset) {
  const auto b = minigame_scene::screen_bounds();
  const Tables& t = tables();
  if (t.clouds.empty()) return;
  const auto& look = t.clouds[static_cast<std::size_t>(rnd(1, static_cast<long long>(t.clouds.size())) - 1)];
  auto cloud = lib_object::new_object();
  cloud->name = "cloud_" + std::to_string(s.clouds.size() + 1);
  auto img = std::make_shared<Image>("images/outside/" + look.image + ".png", look.w, look.h);
  img->name = look.image;
  cloud->insert(img);
  cloud->x = rnd(static_cast<long long>(b.left + 100), static_cast<long long>(b.right + 300));
  // Clouds stand in the game's cloud layer and not in the screen, so the screen's offset is added
  // by hand.
  cloud->y = offset + rnd(-325, 265);
  cloud->alpha = 0.75;
  if (rnd(1, 2) == 1) cloud->x_scale = -1;
  double speed = rnd(200, 250) / 1000;
  // Clouds move by a fixed amount per frame, so the amount is halved at 60 frames a second: 0.2 at
  // 30 and 0.1 at 60 are both 6 units a second.
  if (rt().fps() >= 60) speed /= 2;
  cloud->data["speed"] = speed;
  layers["clouds_layer"]->insert(cloud);
  s.items[cloud->name] = cloud;
  s.clouds.push_back(cloud);
}

lib_object::ObjectPtr MinigameClimber::add_clock() {
  auto clock = lib_object::new_object();
  auto watch = std::make_shared<Image>("images/minigames/minigame_piano_tiles/stop_watch.png", 23.25, 27);
  watch->name = "watch";
  watch->y = -4;
  clock->insert(watch);
  clock->items["watch"] = watch;
  engine::tween::Params bob(1350, "inOutSine");
  bob.iterations = 0;
  // Down and back up, for ever.
  std::weak_ptr<Node> w = watch;
  auto swing = std::make_shared<std::function<void(bool)>>();
  std::weak_ptr<std::function<void(bool)>> weak = swing;
  *swing = [clock_w = std::weak_ptr<lib_object::LibObject>(clock), w, weak](bool down) {
    auto c = clock_w.lock();
    auto img = w.lock();
    auto again = weak.lock();
    if (!c || !img || !again) return;
    c->transitions.set("bob", tween(img, {{"y", down ? 2.0 : -4.0}}, 1350, "inOutSine", [again, down] { (*again)(!down); }));
  };
  // Holds the only lasting pointer to the swing function and drops it with the clock. The function
  // itself locks weak pointers on every turn and stops when the clock or its picture is gone.
  clock->on_destroy = [swing]() mutable { swing.reset(); };
  (*swing)(true);
  return clock;
}

// ---- the scene ----

namespace {

// The climber counts the goats met for `achievement_mountain_climber`.
class ClimberScene : public minigame_scene::SimpleGameScene<MinigameClimber> {
 public:
  ClimberScene()
      : SimpleGameScene("brick_bg_music", [] { return new_minigame_climber(minigame_record::read(kRecord)); },
                        [] { return tables().error; }, kPrefix) {}

 protected:
  // The count covers each tap aimed at a goat's row, whether the pet got past or was hit. The weak
  // pointer yields 0 once the game is gone and does not keep it alive for the scene.
  void counted(minigame_scene::GameParts& parts, const MinigameClimberPtr& game) override {
    parts.visit_counter = [g = std::weak_ptr<MinigameClimber>(game)] {
      auto p = g.lock();
      return p ? p->goats_met : 0;
    };
  }
};

}  // namespace

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] { return std::make_shared<ClimberScene>(); });
}

}  // namespace game::minigame_climber
