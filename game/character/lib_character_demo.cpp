// The pet's effects on request and its developer aids: the clip browser and the walk through
// every sequence variant.
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/kit.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/state/def_animations.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

namespace {

// The value of "animations_demo" that asks for the walk through every sequence variant.
constexpr const char* kAllSequences = "all_sequences";
// Milliseconds a label stays on the stage.
constexpr double kLabelMs = 3000;

engine::particles::Kit& kit() { return lib_particles::particles(); }

// Gives shared ownership of a node known only by raw pointer. The result is null for a null node
// and for one that is not a group.
engine::display::GroupPtr group_of(engine::display::Node* n) {
  return n ? std::dynamic_pointer_cast<engine::display::Group>(n->shared_from_this()) : nullptr;
}

}  // namespace

// ---- effects on request ----

void Character::start_particles(const Json& params) {
  // Parameters that are not an object give an empty name, which matches no effect, so the call
  // does nothing.
  const std::string which = params.is_object() ? params.value("which", "") : "";
  auto& k = kit();
  if (which == "hearts") {
    if (!k.has_emitter("E_HEARTS")) home_lib_inventory::init_heart_particles(Json::object(), group_of(parent()));
    // Checked again because the set-up call may not have produced the emitter; without one there
    // is nothing to place or start.
    if (!k.has_emitter("E_HEARTS")) return;
    // Group and position are refreshed on every request, so hearts that are already running move
    // to the pet's present mouth position instead of being started twice.
    k.set_group("E_HEARTS", layers["speech"]);
    k.set_position("E_HEARTS", coords_mouth[0], coords_mouth[1] - 50);
    if (!k.is_running("E_HEARTS")) k.start("E_HEARTS");
  } else if (which == "fishing") {
    if (!k.has_emitter("FISH_E_WATERDROPS")) home_lib_inventory::init_fishsplash_particles();
    auto group = group_of(parent());
    if (!k.has_emitter("FISH_E_WATERDROPS") || !group || !char_skeleton) return;
    double rx = 0, ry = 0, ix = 0, iy = 0;
    char_skeleton->bone_position("root", rx, ry);
    char_skeleton->bone_position("instrumenst", ix, iy);
    double cx = 0, cy = 0, gx = 0, gy = 0;
    // The bone sum is in the pet's coordinates, but the splash is drawn in the pet's parent. The
    // point therefore goes from the pet to content coordinates and from there into the parent
    // group.
    local_to_content(rx + ix - 12, ry + iy + 25, cx, cy);
    group->content_to_local(cx, cy, gx, gy);
    k.set_group("FISH_E_WATERDROPS", group);
    k.set_position("FISH_E_WATERDROPS", gx, gy);
    if (!k.is_running("FISH_E_WATERDROPS")) k.start("FISH_E_WATERDROPS");
  }
}

// Stops the emitter and removes its live particles but keeps the emitter itself, so a later
// start_particles can start it again without set-up. An emitter that is missing or not running is
// left alone.
void Character::clear_particles(const std::string& emitter) {
  auto& k = kit();
  if (k.has_emitter(emitter) && k.is_running(emitter)) {
    k.stop(emitter);
    k.clear(emitter);
  }
}

// ---- developer aids ----

void Character::demo_label(const std::string& text) {
  auto stage = globals().stage;
  if (!stage) return;
  auto label = std::make_shared<engine::display::Text>(text, "", 14);
  label->name = "demo_label";
  label->color = {0.1f, 0.1f, 0.1f, 1};
  label->x = lib_dimensions::center_x();
  label->y = lib_dimensions::min_y() + 40;
  stage->insert(label);
  // The label may already be gone when the timer fires, so the timer holds it weakly.
  std::weak_ptr<engine::display::Node> wl = label;
  const auto id = lib_object::timers().after(kLabelMs, [wl](const engine::TimerEvent&) {
    if (auto l = wl.lock()) l->remove_self();
  });
  lib_object::timers().own(id, this);
}

// Plays the clip at demo_row_, which counts from 1. A row without a clip name plays nothing and
// shows no label.
void Character::demo_play() {
  const std::string* clip = def_animations::name(demo_row_);
  if (!clip) return;
  set_char_animation(*clip, false, true, true);
  demo_label(*clip);
}

// Opens the clip browser: three buttons on the stage and the first clip. The setting may name the
// clip to begin with; another value that is neither null nor false, or an unknown name, begins at
// row 1.
void Character::demo() {
  const Json& demo_setting = globals().zerilo_settings.value("animations_demo", Json());
  if (demo_setting.is_null() || demo_setting == false) return;
  Module& m = module();
  // The flag lives in the module and not in the pet, so a pet made later in the same run does not
  // open a second browser.
  if (m.demo_mode) return;
  m.demo_mode = true;
  demo_row_ = 1;
  if (demo_setting.is_string())
    for (std::size_t i = 1; i <= def_animations::size(); ++i)
      if (const std::string* n = def_animations::name((long long)i); n && *n == demo_setting.get<std::string>()) {
        demo_row_ = int(i);
        break;
      }
  auto stage = globals().stage;
  if (!stage) return;
  struct Button {
    const char* name;
    double size, dx;
    int step;  // -1 previous, 0 replay, 1 next
  };
  const Button buttons[] = {{"demo_previous", 36, 0, -1}, {"demo_play", 51, 45, 0}, {"demo_next", 36, 95, 1}};
  std::weak_ptr<engine::display::Node> wp = weak_from_this();
  for (const Button& b : buttons) {
    Json spec{{"image", "images/interface/ui_arrow.png"}, {"width", b.size}, {"height", b.size},
              {"x", lib_dimensions::min_x() + 25 + b.dx}, {"y", lib_dimensions::min_y() + 100}};
    // The one arrow picture is mirrored to point backwards.
    if (b.step < 0) spec["scale_x"] = -1;
    auto n = lib_object::add_image(spec, stage.get()).object;
    n->name = b.name;
    std::weak_ptr<engine::display::Node> wn = n;
    const int step = b.step;
    // The listener is stored in the button, so a strong pointer to the button would form a cycle
    // that never frees it. The pet is held weakly because the button sits on the stage and not
    // inside the pet.
    n->add_touch_listener([wp, wn, step](const engine::TouchEvent& e) {
      auto self = std::static_pointer_cast<Character>(wp.lock());
      auto button = wn.lock();
      if (!self || self->destroyed() || !button) return false;
      if (e.phase == engine::TouchPhase::began) button->set_focus(e.id);
      if (e.phase == engine::TouchPhase::ended) {
        button->release_focus(e.id);
        const int rows = int(def_animations::size());
        if (rows < 1) return true;
        // Steps in zero-based numbers and wraps at both ends; the added rows keeps the remainder
        // from being negative. With 3 rows, going back from row 1 gives ((0 - 1) % 3 + 3) % 3 + 1
        // = 3, and going on from row 3 gives 3 % 3 + 1 = 1. A step of 0 keeps the row.
        self->demo_row_ = ((self->demo_row_ - 1 + step) % rows + rows) % rows + 1;
        self->demo_play();
      }
      return true;
    });
    // The buttons are children of the stage, so the pet needs its own list to reach them.
    demo_nodes_.push_back(n);
  }
  demo_play();
}

// Flattens the sequence table into one list of name and variant pairs and starts at its head. From
// there each finished sequence starts the next through play_next_sequence.
void Character::play_all_sequences() {
  all_sequences_.clear();
  for (const auto& [name, variants] : def_sequences::all())
    for (const auto& v : variants) all_sequences_.emplace_back(name, v);
  all_sequences_at_ = 0;
  play_next_sequence();
}

void Character::play_next_sequence() {
  // The walk ends after the last variant and does not loop.
  if (all_sequences_at_ >= all_sequences_.size()) return;
  // The index moves on before the sequence is requested, so the end callback finds the next entry
  // already selected.
  const auto& [name, variant] = all_sequences_[all_sequences_at_++];
  demo_label(name + " (" + std::to_string(variant.id) + ")");
  std::weak_ptr<engine::display::Node> w = weak_from_this();
  Json request{{"anim_name", name}, {"sequence", lib_stats::get_sequence(variant, true)}, {"to_setup", true}};
  request["anim_callback"] = event_callbacks::add([w](Json&) {
    auto self = std::static_pointer_cast<Character>(w.lock());
    if (!self || self->destroyed()) return;
    // The next request is made from a 10 ms timer, after this callback has returned, and not from
    // within the ending of the previous sequence. The pet is checked again there because it may be
    // destroyed in between.
    self->start_timer("all_sequences", 10, [w] {
      if (auto s = std::static_pointer_cast<Character>(w.lock()); s && !s->destroyed()) s->play_next_sequence();
    });
  });
  set_animation_sequence(request);
}

// Needs the debug setting, the main pet and a demo setting that is neither null nor false. The
// walk's keyword is tested before the browser, which would otherwise look it up as a clip name.
void Character::start_developer_aids() {
  const Json& st = globals().zerilo_settings;
  if (st.value("debug", false) != true || !is_main_character) return;
  const Json& demo_setting = st.value("animations_demo", Json());
  if (demo_setting.is_null() || demo_setting == false) return;
  if (demo_setting == kAllSequences) play_all_sequences();
  else demo();
}

}  // namespace game::lib_character
