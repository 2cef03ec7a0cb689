/*
 * Runs the pirate battle from start to end: it builds the scene, drives each frame, and handles
 * power-ups, the loss of lives, the continue, pausing and teardown. build() sets up layers first,
 * then physics shapes, ship, touch area and particles, and spawns the first wave before the frame
 * handler starts. Two flags steer on_frame: play_running gates the battle and planes_running gates
 * the planes, so planes can fly while the battle stands still. Losing the last life runs through
 * two timers to the end screen, and continue_callback brings the flags back. destroy() removes
 * what lives outside the game object, such as emitters and the physics setup.
 */
#include "game/minigames/pirate_battle/pirate_battle.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/minigames/frame/kit.hpp"
#include "game/minigames/pirate_battle/internal.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::minigame_pirate_battle {

using namespace detail;

// Fills the text notice for a score gain at a point in the scene; fields not set here keep their
// defaults.
minigame_lib_ui::MinigameUi::Notice MinigamePirateBattle::notice(double points, double x, double y) {
  minigame_lib_ui::MinigameUi::Notice n;
  n.inc_score = points;
  n.group = layer("score");
  n.x = x;
  n.y = y;
  n.size = 15;
  n.fade = 125;
  n.distance = 10;
  return n;
}

MinigamePirateBattle::MinigamePirateBattle() { name = kScene; }

// The world belongs to the runtime, not to this object, so a change to it lasts until destroy()
// resets it.
ph::World& MinigamePirateBattle::world() const { return rt().single<ph::World>(); }

void MinigamePirateBattle::sound(const std::string& name) {
  sounds_played.push_back(name);
  // The log keeps the latest 64 names and drops the oldest.
  if (sounds_played.size() > 64) sounds_played.erase(sounds_played.begin());
  sounds::play_sound(name);
}

// Kept apart from the constructor because build() calls weak_from_this and shared_from_this, which
// work only once a shared_ptr owns the object.
void MinigamePirateBattle::create() {
  paused = false;
  build();
}

void MinigamePirateBattle::build() {
  const Tables& t = tables();
  const Json& st = doc()["state"];
  lives = st.value("lives", 8);
  impulse_factor = st.value("impulse_factor", 2.0);
  // Counted in frames at 60 fps: 2100 is 35 seconds.
  plane_countdown = t.first_plane_countdown;
  speed_divisor_ = doc()["waves"].value("speed_divisor", 200.0);
  cloud_margin_ = doc()["clouds"].value("margin", 150.0);

  // 1. The layers, back to front; the pooled pieces wait in the hidden one.
  for (const auto& l : t.layers) add_layer(l)->name = l;
  layer("recycle")->is_visible = false;
  // Indexed by the line's own number, 1 to 24, so slot 0 is not filled here.
  for (int l = 1; l <= 24; ++l) line_layers_[static_cast<std::size_t>(l)] = layer("line" + std::to_string(l));
  // The pools take the hidden layer, so it has to exist by now.
  pools = std::make_unique<minigame_pool::Pools>(*this, layer("recycle"), kPrefix);

  // 2. The clouds.
  build_clouds();

  // 3. The physics world of this game.
  if (const auto* row = minigame_scene::scene_row(kScene); row && row->physics) started_physics_ = minigame_scene::start_game_physics(*row);
  // Without a scene row that starts physics, the world is set up by hand. The flag is set on this
  // path too, so that destroy() resets the world either way.
  if (!started_physics_) {
    auto& w = world();
    w.set_gravity(0, 8);
    w.set_scale(100);
    w.start(true);
    started_physics_ = true;
  }
  // Every moving piece is a sensor or moved by position: only contacts are reported.
  const Json& bodies = doc()["bodies"];
  // The shapes are loaded before any ship is built. Enemy shapes are kept by reading, at reading /
  // 200: 85 loads scale 0.425. A reading without a shape is left out of the map.
  player_shape_ = shape_tables::physicsData(bodies["player_ship"].value("table", ""), bodies["player_ship"].value("scale", 0.25));
  zeppelin_shape_ = shape_tables::physicsData(bodies["zeppelin"].value("table", ""), bodies["zeppelin"].value("scale", 0.35));
  for (const auto& n : doc()["enemy"]["shape_readings"])
    if (auto s = shape_tables::physicsData(bodies["enemy_ship"].value("table", ""), n.get<double>() / 200))
      ship_shapes_.emplace(n.get<int>(), *s);

  // 4. The backdrop; 5. the rescue plane; 6. the player's ship.
  build_backdrop();
  build_rescue_plane();
  build_ship();

  // 7. The touch area around the cannon.
  const Json& ta = doc()["ship"]["touch_area"];
  auto area = std::make_shared<d::Circle>(ta.value("radius", 75.0));
  area->name = "touch_area";
  // Placed from the ship's position, so build_ship has to come first.
  area->x = my_ship->x + ta.value("dx", -25.0);
  area->y = my_ship->y + ta.value("dy", 10.0);
  area->is_visible = false;
  // An invisible node still receives touches with this set.
  area->is_hit_testable = true;
  layer("touch")->insert(area);
  items["touch_area"] = area;
  touch_area = area;
  // The listener holds the game weakly; a strong pointer would form a ring from game to area to
  // listener and keep the game from being freed.
  std::weak_ptr<d::Node> self = weak_from_this();
  touch_listener_ = area->add_touch_listener([this, self](const engine::TouchEvent& e) {
    auto alive = self.lock();
    if (!alive || destroyed()) return false;
    return touch(Touch{e.phase, e.x, e.y, e.id});
  });

  // 8. The water and explosion particles; 9. the first wave; 10. the trail and smoke types.
  build_particles();
  spawn_new_wave();

  // 11. Three-way fire off; 12. the per-frame handler; 13. the aiming hint.
  my_ship->shot_three = false;
  // Comes after the first wave is spawned, because on_frame reads the wave row, the ship and the
  // enemy lists.
  minigame_scene::listen_frame(*this, frame_listener_, true, [this](const engine::FrameInfo& f) { on_frame(f.delta_ms); });
  add_hint();
  // The sky keeps to the view's top, the sea and all on it to its bottom, the ship to its lower
  // left corner and the countdown between waves to its middle, whatever shape the window takes.
  minigame_scene::follow_view(shared_from_this(), minigame_scene::screen_bounds(),
                              [this](const minigame_scene::ScreenBounds& was, const minigame_scene::ScreenBounds&) { fit_view(was); });
}

// ---- the aiming hint ----

void MinigamePirateBattle::add_hint() {
  const Json& hd = doc()["hint"];
  hint_ = lib_object::new_object();
  hint_->name = "hint";
  hint_->x = my_ship->x + hd.value("dx", 20.0);
  hint_->y = my_ship->y + hd.value("dy", -5.0);
  layer("touch")->insert(hint_);
  items["hint"] = hint_;
  const Json data = sprite_sheets_def::getTouchCircleData();
  // The hint works without its circle: when the sheet data is absent only the hand is shown, and
  // hint_loop tests for that.
  if (data.is_object()) {
    auto circle = std::make_shared<d::Sprite>(d::ImageSheet::make(hd.value("circle", ""), data), sprite_sheets_def::getTouchCircleSequence());
    circle->name = "circle";
    circle->alpha = 0;
    hint_->insert(circle);
    hint_->items["circle"] = circle;
  }
  auto hand = picture(hd.value("hand", ""), hd.value("hand_width", 36.0), hd.value("hand_height", 46.0), "hand");
  hand->rotation = hd.value("hand_rotation", -45.0);
  hand->anchor_x = hd["hand_anchor"][0].get<double>();
  hand->anchor_y = hd["hand_anchor"][1].get<double>();
  // Hand and circle start transparent; hint_loop fades them in.
  hand->alpha = 0;
  hint_->insert(hand);
  hint_->items["hand"] = hand;
  hint_loop();
}

// One round of the hint: the hand shows, presses, drags back and lets go; then again.
void MinigamePirateBattle::hint_loop() {
  // Ends the loop: once hint_gone_ is set, no new round starts.
  if (!hint_ || hint_gone_) return;
  auto h = hint_;
  auto hand = h->items["hand"];
  auto circle = std::dynamic_pointer_cast<d::Sprite>(h->items.count("circle") ? h->items["circle"] : nullptr);
  std::weak_ptr<d::Node> self = weak_from_this();
  // The steps are nested so that each starts when the one before it ends. After a 100 ms wait the
  // hand fades in for 200, waits 100, drags for 500 and fades out for 350, which makes 1250 ms a
  // round. The callbacks use a bare this, so each tests self before it reads a member.
  h->transitions.set("hand_in", tween(hand, {{"alpha", 1}}, 200, "inSine", [this, self, h, hand, circle] {
                       if (self.expired() || hint_gone_) return;
                       h->transitions.set("hand_press", tween(hand, {{"rotation", -50}, {"y", 2}}, 200, "outSine"));
                       if (circle) {
                         circle->set_frame(1);
                         circle->play();
                         h->transitions.set("circle_in", tween(circle, {{"alpha", 1}}, 100, "inSine"));
                         // Waits 750 ms, so the circle stays through the drag, which ends 600 ms
                         // after the press.
                         h->transitions.set("circle_out", tween(circle, {{"alpha", 0}}, 100, "outSine", nullptr, 750));
                       }
                       h->transitions.set("hand_move", tween(hand, {{"x", -50}, {"y", 40}}, 500, {}, [this, self, h, hand] {
                                                               if (self.expired() || hint_gone_) return;
                                                               h->transitions.set("hand_out", tween(hand, {{"alpha", 0}, {"rotation", -45}, {"y", 38}}, 350, "outQuart", [this, self, hand] {
                                                                                                      if (self.expired()) return;
                                                                                                      // Brings the hand back from the end of the drag;
                                                                                                      // without this the next round would start from
                                                                                                      // there.
                                                                                                      hand->x = hand->y = 0;
                                                                                                      hint_loop();
                                                                                                    }));
                                                             }, 100));
                     }, 100));
}

// ---- the per-frame handler ----

void MinigamePirateBattle::on_frame(double frame_ms) {
  // Uses the real frame time rather than the capped one below, and goes on while play is stopped,
  // except in a pause.
  if (!paused && my_ship && my_ship->dog) my_ship->dog->step(frame_ms);
  // Every frame is one fixed world step here: the balls leave as the dots show from the start.
  if (impulse_factor == 2) impulse_factor = 1;
  // Time passed in 60 fps frames: 16.7 ms is 1. A stall of 100 ms would be 6 and is cut to 4, so
  // nothing leaps too far.
  const double F = std::clamp(frame_ms / kFrameMs, 0.0, 4.0);
  // At speed 120 and a divisor of 200 this is 0.6 units for a normal frame. It must be set before
  // the movers below.
  step_ = row.speed / speed_divisor_ * F;
  // These two checks run on each frame, even while play_running is off.
  plane_check();
  spawn_check();
  if (play_running) {
    // The wait for the next plane stands still while play is stopped.
    plane_countdown -= F;
    scroll += step_ / 2;
    move_ships();
    move_zeppelins();
    wave_check();
    drift_clouds();
    sweep_projectiles();
    splash_check();
    crates_check();
  }
  // Has its own flag so that planes fly on between the last hit and the end screen, and at once
  // after a continue, before the battle resumes.
  if (planes_running) move_planes();
}

// ---- power-ups ----

void MinigamePirateBattle::apply_powerup(int kind) {
  if (!my_ship) return;
  const double ms = doc()["constants"].value("powerup_ms", 5000.0);
  if (kind == 1) {
    // Set before the touch is replayed, so that touch() already sees fast fire.
    my_ship->fast_shoot = true;
    if (focused && last_point_) {
      hide_dots();
      // A finger already aiming gets a new began at its last point, so the player need not lift it
      // to start fast fire.
      touch(Touch{TouchPhase::began, (*last_point_)[0], (*last_point_)[1], touch_id_});
    }
    show_golden_cannon(true);
    // A second pick-up restarts the full time; otherwise the first timer would cut it short.
    cancel_timer("stop_fast_shoot");
    timers.set("stop_fast_shoot", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) {
                                                              show_golden_cannon(false);
                                                              my_ship->fast_shoot = false;
                                                              // A finger still down goes back to normal aiming:
                                                              // the dots return and a moved is replayed at its
                                                              // last fast-fire point, after the flag is cleared.
                                                              if (focused && fast_point_) {
                                                                show_dots();
                                                                last_phase_ = "moved";
                                                                touch(Touch{TouchPhase::moved, (*fast_point_)[0], (*fast_point_)[1], touch_id_});
                                                              }
                                                            })));
  } else if (kind == 2) {
    my_ship->shot_three = true;
    // The extra dots appear only in a normal aim under way, since fast fire shows none.
    if (focused && !my_ship->fast_shoot && drag_active_) show_dots(true);
    cancel_timer("stop_shot_three");
    timers.set("stop_shot_three", lib_object::timers().after(ms, guard([this](const engine::TimerEvent&) {
                                                              my_ship->shot_three = false;
                                                              // The side dots are hidden only if they were shown.
                                                              if (my_ship->three_dots) hide_dots(true);
                                                            })));
  } else if (kind == 3) {
    heal();
  }
}

// ---- lives, the end and the continue ----

void MinigamePirateBattle::lose_life() {
  // Lives stop at 0: a hit after the last one changes nothing, the end is already under way.
  if (lives <= 0) return;
  --lives;
  if (auto u = ui.lock()) u->set_progress_life(tables().max_lives, lives);
  if (lives >= 1) return;
  // Everything from here on belongs to the last life. The aim is let go and touch is closed first,
  // so no new shot starts while the ship goes down.
  release_focus();
  touch_enabled = false;
  cancel_timer("fast_shooting");
  // Both power-ups are ended by hand below, so their timers go too.
  cancel_timer("stop_fast_shoot");
  cancel_timer("stop_shot_three");
  hide_dots();
  show_golden_cannon(false);
  my_ship->fast_shoot = false;
  my_ship->shot_three = false;
  pause_enemies(true);
  // Walks a copy, because retire() may change the list. Visible projectiles of side -2 blow up
  // where they are, except zeppelin bombs.
  for (const auto& p : std::vector<ProjectilePtr>(projectiles))
    if (p->is_visible && p->side == -2 && !p->zeppelin_bomb) {
      new_explosion(p->x, p->y, p->line);
      retire(p);
    }
  play_running = false;
  cancel_timer("lose_life");
  // Starts the chain to the end screen: 500 ms to death_callback, which sinks the ship, then
  // another 500 ms until the planes stop and the death controller opens. Both times are defaults
  // the table may replace.
  timers.set("lose_life", lib_object::timers().after(doc()["constants"].value("lose_life_ms", 500.0), guard([this](const engine::TimerEvent&) { death_callback(); })));
}

void MinigamePirateBattle::pause_enemies(bool on) {
  for (auto& s : enemy_ships) s->pause(on);
  for (auto& z : zeppelins) z->pause(on);
}

void MinigamePirateBattle::death_callback() {
  sink();
  cancel_timer("show_over");
  timers.set("show_over", lib_object::timers().after(doc()["constants"].value("show_over_ms", 500.0), guard([this](const engine::TimerEvent&) {
                                                       planes_running = false;
                                                       if (auto u = ui.lock()) u->death_controller();
                                                     })));
}

void MinigamePirateBattle::continue_callback() {
  for (int i = 0; i < 4; ++i) heal();
  // A continue always gives four lives.
  lives = tables().continue_lives;
  if (auto u = ui.lock()) u->set_progress_life(tables().max_lives, lives);
  engine::particles::Kit::global(rt()).set_frozen(false);
  airplane();
  unsink();
  // Planes move at once, while the battle waits for the timer below.
  planes_running = true;
  world().resume();
  cancel_timer("continue_game");
  // Enemies, play and touch come back together after a second, so the enemies do not act before
  // the player can.
  timers.set("continue_game", lib_object::timers().after(doc()["constants"].value("continue_game_ms", 1000.0), guard([this](const engine::TimerEvent&) {
                                                           pause_enemies(false);
                                                           play_running = true;
                                                           touch_enabled = true;
                                                         })));
}

// ---- pause and destroy ----

void MinigamePirateBattle::pause_callback() {
  // Both flags go down first and come back only at the end, and only when the game leaves the
  // pause.
  play_running = false;
  planes_running = false;
  // paused still holds the old state here, so the aim is dropped on entering a pause and not on
  // leaving it.
  if (!paused) release_focus();
  // Flips paused; the code below reads the new state.
  minigame_scene::toggle_pause(*this, paused, {.world = true, .particles = true});
  // An amount of 0 holds the flags' wave still during the pause.
  const double amount = paused ? 0.0 : doc()["ship"]["flag_effect"].value("amount", 0.07);
  for (const auto& f : {my_ship->flag_square, my_ship->flag_triangle})
    if (f) f->effect.set("amount", amount);
  // Touch is closed from the last hit until the continue's timer runs, so leaving a pause in that
  // time does not restart the battle.
  if (paused)
    hide_dots();
  else if (touch_enabled)
    play_running = planes_running = true;
}

// Runs once; a second call returns at the top. The frame handler stops first, so that no frame
// runs on a game half taken down.
void MinigamePirateBattle::destroy() {
  if (destroyed()) return;
  minigame_scene::stop_frame(frame_listener_);
  if (touch_listener_ && touch_area) touch_area->remove_touch_listener(touch_listener_);
  // The particle kit is global and outlives the game, so emitters and types have to be deleted by
  // name, or they would stay behind for the next game.
  auto& kit = engine::particles::Kit::global(rt());
  for (const auto& em : doc()["particles"]["emitters"]) kit.delete_emitter(em.value("name", ""));
  for (auto& z : zeppelins)
    for (auto& s : z->smoke) kit.delete_emitter(s);
  // Zeppelins and crates may also be held in items, so their smoke and trails are deleted there
  // too, before LibObject::destroy takes the object down.
  for (const auto& [key, item] : items)
    if (auto z = std::dynamic_pointer_cast<Zeppelin>(item))
      for (auto& s : z->smoke) kit.delete_emitter(s);
    else if (auto c = std::dynamic_pointer_cast<Crate>(item))
      kit.delete_emitter(c->trail);
  for (const auto& [name, settings] : tables().particle_types) kit.delete_type(name);
  // The ships sunk are reported in one sum at the end; with none sunk, nothing is sent.
  if (auto& nets = globals().gamenetworks; nets && sunk_count > 0) nets->increment_achievement("achievement_pirate_captain", sunk_count);
  LibObject::destroy();
  // The world is reset only after the game's own objects are destroyed, and the pools go last.
  if (started_physics_) minigame_scene::reset_game_physics();
  started_physics_ = false;
  pools.reset();
}

// Use this rather than the constructor alone: create() needs the shared_ptr made here.
MinigamePirateBattlePtr new_minigame_pirate_battle() {
  auto g = std::make_shared<MinigamePirateBattle>();
  g->create();
  return g;
}

void register_scene(engine::scene::SceneManager& composer) {
  composer.register_scene(kScene, [] {
    // The scene gets functions, not values: the game is built when the scene asks for it, and the
    // table's error text, empty when all is well, is looked up in the same way.
    return std::make_shared<minigame_scene::SimpleGameScene<MinigamePirateBattle>>(
        "pirate_bg_music", [] { return new_minigame_pirate_battle(); }, [] { return tables().error; }, kPrefix);
  });
}

}  // namespace game::minigame_pirate_battle
