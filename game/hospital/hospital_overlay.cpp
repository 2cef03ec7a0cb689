/*
 * Runs the frame around a treatment: a white cover that clears, the treatment's own pieces, the
 * progress bar and the ending. build_game() and after_build() hand control to the OverlayGame,
 * which calls back through its frame pointer to move the bar and, by begin_tail(), to end the
 * show. The cover is one item, "end_overlay", faded out by shown() and in again by tail(), so each
 * of them cancels the other's fade first. The scene's is_cured flag is shared between the bar and
 * the ending. Timings and looks come from the treatment data, with fallbacks in the code.
 */
#include "game/hospital/hospital_overlay.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/stage.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace {

const Json& frame_table() { return sec(treatment_data(), "overlay_frame"); }

}  // namespace

// The game may be null, and the later steps check for that. Its frame pointer is set here, before
// any of its methods run.
HospitalOverlay::HospitalOverlay(const PairParams& p, std::unique_ptr<OverlayGame> g) : TreatmentOverlay(p), game(std::move(g)) {
  if (game) game->frame = this;
}

const Json& HospitalOverlay::overlay_row() const { return sec(sec(treatment_data(), "overlays"), pair.key.c_str()); }

std::vector<std::string> HospitalOverlay::layer_names() const {
  // The fallback list applies when the row has no "layers". background_layer() answers
  // "background" whatever the row says, so a row with its own list needs that name in it.
  return overlay_row().value("layers", std::vector<std::string>{"background", "back", "middle", "front", "ui"});
}

std::string HospitalOverlay::ui_layer() const { return utils::text_field(overlay_row(), "ui_layer", "ui"); }

std::string HospitalOverlay::background_image() const { return utils::text_field(sec(overlay_row(), "background"), "image"); }

double HospitalOverlay::background_width() const {
  const Json& b = sec(overlay_row(), "background");
  auto it = b.find("width");
  // A width that is missing or not a number falls back to the full width from lib_dimensions.
  return it != b.end() && it->is_number() ? it->get<double>() : lib_dimensions::W();
}

void HospitalOverlay::build_cover() {
  // Opaque over everything of the overlay until the show clears it.
  auto cover = new_white_sheet(0);
  cover->alpha = 1;
  insert(cover);
  items["end_overlay"] = cover;
}

// The particle types are set up before the pieces, so build() can already count on them.
void HospitalOverlay::build_game() {
  if (!game) return;
  game->init_particles();
  game->build();
}

void HospitalOverlay::after_build() {
  // The sparkles wait for the ending alone.
  init_end_particles(num(frame_table(), "end_sparkles_delay", 0));
  if (!overlay_row().value("bar_visible", true) && progress_bar) {
    progress_bar->is_visible = false;
    bar_state = false;
  } else {
    // bar_state has to agree with what is on screen from the start, because the end of a hide in
    // show_progress_bar() reads it.
    bar_state = true;
  }
  if (const Json& ph = sec(overlay_row(), "play_physics"); !ph.empty()) {
    // The world is the runtime's single one, so these settings are not private to this overlay.
    // They are made before game->start(), which may then put bodies into a world that already runs
    // with the right gravity and scale.
    auto& w = rt().single<engine::physics::World>();
    w.start(ph.value("no_sleep", true));
    w.set_gravity(list_at(ph, "gravity", 0, 0), list_at(ph, "gravity", 1, 7));
    w.set_scale(num(ph, "scale", 60));
    w.set_time_step(num(ph, "time_step", 0));
  }
  if (game) game->start();
}

void HospitalOverlay::shown() {
  auto it = items.find("end_overlay");
  if (it == items.end()) return;
  cancel_transition("end_overlay");
  // The focus is released when the fade ends, for the touch ids 0 to 9. A finger put down on the
  // overlay during the fade loses its focus as well.
  transitions.set("end_overlay", move(it->second, {{"alpha", 0}}, num(frame_table(), "cover_out_ms", 750), "", guard([this] {
                                       transitions.erase("end_overlay");
                                       // No object keeps a touch the room had when the overlay came up.
                                       if (auto& stage = globals().stage)
                                         if (auto* st = dynamic_cast<engine::display::Stage*>(stage.get()))
                                           for (int id = 0; id < 10; ++id) st->release_focus(id);
                                     })));
}

void HospitalOverlay::on_exit_confirmed() { lib_stats::set_hospital_mode(false); }

// ---- the bar ----

void HospitalOverlay::set_progress(double fraction) {
  if (progress_bar) progress_bar->set_progress(fraction);
}

void HospitalOverlay::feed_progress(double ratio) {
  if (!progress_bar) return;
  // The test looks at the ratio asked for, not at the bar's fill: a feed of 0.99 just tweens, a
  // feed of 1 goes on to the bounce.
  progress_bar->tween_progress(ratio, guard([this, ratio] {
    if (ratio >= 1) bounce_bar_once();
  }));
}

void HospitalOverlay::bounce_bar() {
  if (progress_bar) ui_effects::bounce(progress_bar, detail::bounce_steps(sec(frame_table(), "bar_bounce"), "bounce"));
}

void HospitalOverlay::bounce_bar_once() {
  // The cured flag doubles as the "already bounced" mark, so a scene cured by tail() gets no
  // bounce here either. It also means that a full bar cures the scene before the ending begins.
  if (!scene || scene->is_cured) return;
  mark_cured();
  bounce_bar();
}

void HospitalOverlay::show_progress_bar(bool on) {
  if (!progress_bar) return;
  bar_state = on;
  if (on) {
    // The bar is shrunk before it is made visible, otherwise it could flash at full size. A scale
    // of 0 has no inverse; 0.0001 looks like nothing and has one.
    progress_bar->x_scale = progress_bar->y_scale = 0.0001;
    progress_bar->is_visible = true;
    auto p = detail::bounce_steps(sec(frame_table(), "bar_show"), "bounce");
    p.start_scale_x = p.start_scale_y = 0.0001;
    ui_effects::bounce(progress_bar, p);
    return;
  }
  auto p = detail::bounce_steps(sec(frame_table(), "bar_hide"), "bounce");
  p.end_scale_x = p.end_scale_y = 0.0001;
  // The callback holds the bar weakly, so a hide still running does not keep a removed bar alive.
  std::weak_ptr<engine::display::Node> w = progress_bar;
  p.callback = guard([this, w] {
    // A show that came meanwhile keeps the bar.
    if (auto b = w.lock(); b && !bar_state) b->is_visible = false;
  });
  ui_effects::bounce(progress_bar, p);
}

// ---- the ending ----

void HospitalOverlay::mark_cured() {
  if (scene) scene->is_cured = true;
}

void HospitalOverlay::begin_tail(double delay) {
  utils::log_error_data({pair.trail_overlay + "ending timers"});
  // A second call starts the wait again instead of adding another ending: with 500 ms asked at 0
  // and again at 300, tail() runs once, at 800.
  cancel_timer("ending");
  timers.set("ending", lib_object::timers().after(delay, guard([this](const engine::TimerEvent&) {
                                                   timers.erase("ending");
                                                   tail();
                                                 })));
}

void HospitalOverlay::tail() {
  mark_cured();
  start_end_particles();
  if (!pair.success_sound.empty()) rooms::play(pair.success_sound);
  utils::log_error_data({pair.trail_overlay + "white fade"});
  auto it = items.find("end_overlay");
  // build_cover() makes the sheet opaque, so a cover built this late is set to 0 first; without
  // that the screen would jump to white instead of fading.
  if (it == items.end()) {
    build_cover();
    it = items.find("end_overlay");
    it->second->alpha = 0;
  }
  // The cover stays above everything the treatment added since.
  insert(it->second);
  const Json& t = sec(frame_table(), "tail");
  cancel_transition("end_overlay");
  // With the fallback values the cover waits 1000 ms and fades for 1000, so the overlay hides 2000
  // ms after tail() starts, or 2500 ms after begin_tail(500).
  transitions.set("end_overlay", move(it->second, {{"alpha", 1}}, num(t, "cover_ms", 1000), "", guard([this] {
                                       transitions.erase("end_overlay");
                                       utils::log_error_data({pair.trail_overlay + "hide overlay"});
                                       // If the overlay has been left in the meantime, or another
                                       // one is up, nothing is hidden.
                                       if (auto* c = globals().composer; c && c->overlay_name() == pair.overlay_scene) c->hide_overlay("", 0);
                                     }),
                                     num(t, "cover_delay", 1000)));
}

void HospitalOverlay::hand_back(Json fields) {
  if (!scene) return;
  // The fields move into the function, so they outlast this overlay. A later call replaces the
  // earlier fields as a whole, and on the room a field overwrites a variable of the same name. A
  // "plaster_color" left this way lands in the vars that WoundRoom::plaster_color() reads.
  scene->hand_back = [fields = std::move(fields)](TreatmentRoomScene& room) {
    for (const auto& [k, v] : fields.items()) room.vars[k] = v;
  };
}

void HospitalOverlay::destroy() {
  if (game) {
    // on_destroy() runs while the frame is still whole and reachable. From the next line on the
    // game has no frame, so nothing it does later may use the pointer unchecked.
    game->on_destroy();
    game->frame = nullptr;
  }
  // The game itself stays until the overlay goes: its pieces' listeners still point at it.
  TreatmentOverlay::destroy();
}

void register_hospital_overlay(engine::scene::SceneManager& composer, const std::string& key,
                               std::function<std::unique_ptr<OverlayGame>()> make) {
  const PairParams& pair = pair_params(key);
  // Registering a pair twice leaves the first registration in place.
  if (composer.has_scene(pair.overlay_scene)) return;
  // The stored function keeps a reference to the pair, so pair_params() has to return an object
  // that outlives the composer's scenes. make() runs for each overlay built, which gives every
  // showing a fresh treatment.
  composer.register_scene(pair.overlay_scene, [&pair, make] {
    return std::make_shared<TreatmentOverlayScene>(pair, [&pair, make] { return std::make_shared<HospitalOverlay>(pair, make()); });
  });
}

}  // namespace game::hospital
