/*
 * Builds two touchable desk toys around one animated sprite each and drives them from touch and
 * sprite events. A drag steps the globe by hand. A quick release hands it over to sprite playback,
 * which on_advance slows at each frame advance until it stops. The globe has two sequences that
 * number the same views in opposite order, so forward_frame converts to one numbering before a
 * frame is saved or a drag begins. The newton balls switch between playing and resting on frame 1,
 * with clacks tied to frames. Listeners hold weak pointers, so a late event on a toy that is gone
 * does nothing.
 */
#include "game/rooms/desk_toys.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {

namespace {


// Needs a toy already owned by a shared_ptr, because shared_from_this fails otherwise; the
// factories call it last. With a null group the toy is positioned but has no parent, and the
// caller's pointer keeps it alive.
void place(lib_object::LibObject& o, const Json& params, engine::display::Group* group) {
  o.x = utils::number_field(params, "x", 0);
  o.y = utils::number_field(params, "y", 0);
  if (group) group->insert(o.shared_from_this());
}

// Returns null when the made object is not a sprite, and then registers nothing under the key. The
// toys' methods check their sprite pointer for that case.
std::shared_ptr<engine::display::Sprite> add_sprite(lib_object::LibObject& o, const std::string& key, const Json& spec) {
  auto made = lib_object::add_image(spec, &o);
  auto sprite = std::dynamic_pointer_cast<engine::display::Sprite>(made.object);
  if (!sprite) return nullptr;
  sprite->name = key;
  o.items[key] = sprite;
  o.sprites[key] = made.sheet;
  return sprite;
}

}  // namespace

// ---- globe ----

int Globe::frames() const {
  const auto* q = globe ? globe->sequence() : nullptr;
  return q ? int(q->frames.size()) : 1;
}

// Frame k of "backward" is frame n + 1 - k of "forward": with 12 frames, backward 3 is forward 10.
// Without a sprite the answer is 1.
int Globe::forward_frame() const {
  if (!globe) return 1;
  return curr_seq == "backward" ? frames() + 1 - globe->frame() : globe->frame();
}

// The sequence is set before the frame, so the clamp uses the new sequence's length. An
// out-of-range frame ends up at the nearest end, and curr_seq must change here too, since
// forward_frame relies on it.
void Globe::show(const std::string& seq, int frame) {
  if (!globe) return;
  if (globe->sequence_name() != seq) globe->set_sequence(seq);
  curr_seq = seq;
  globe->set_frame(std::clamp(frame, 1, frames()));
}

// Stores the forward number whichever sequence is showing, because new_globe shows the saved
// number in "forward". Without a save_id nothing is stored.
void Globe::save_frame() {
  const std::string key = utils::text_field(params, "save_id");
  if (!key.empty()) lib_stats::set_game_data(key, forward_frame());
}

bool Globe::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled || !globe) return false;
  // The owner hears of the touch before the globe reacts, so on a touch that stops a spin it can
  // still see spinning() as true.
  if (callback) callback(e);
  const double now = rt().time_ms();
  const int n = frames();
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    focused_ = true;
    last_x = e.x;
    last_time = now;
    if (spinning()) globe->pause();
    // Converts a globe stopped in mid "backward" to the same view in "forward", so the drag steps
    // below can count in one numbering.
    show("forward", forward_frame());
  } else if (e.phase == TouchPhase::moved && focused_) {
    // One move event steps one frame however far it went. last_x changes only on a step, so small
    // moves add up: 100, 103, 106 steps once, at 106.
    if (std::abs(e.x - last_x) >= 5) {
      int f = globe->frame() + (e.x > last_x ? 1 : -1);
      if (f > n) f = 1;
      if (f < 1) f = n;
      globe->set_frame(f);
      last_x = e.x;
      last_frame = f;
      last_time = now;
    }
  } else if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && focused_) {
    release_focus(e.id);
    focused_ = false;
    // Positive means the finger ended left of where it began. A flick needs a net shift and a
    // frame step, or the touch's start, less than 250 ms ago; other releases save the resting
    // frame at once.
    const double d = e.x_start - e.x;
    if (d != 0 && now - last_time < 250) {
      int f = last_frame.value_or(1);
      const std::string seq = d > 0 ? "backward" : "forward";
      // Keeps the view when the direction changes: with 12 frames, forward 3 starts the backward
      // spin at 10.
      if (curr_seq != seq) f = n + 1 - f;
      show(seq, f);
      globe->time_scale = 2;
      globe->play();
      rt().bus().post("daily_challenge", Json{{"task", "globe_spin"}});
    } else {
      save_frame();
    }
  }
  return true;
}

// Each advance multiplies the speed by 0.96. From 2, the 24th gives about 0.751 and goes on, the
// 25th about 0.721 and stops. Loop events are ignored, so a wrap costs no speed.
void Globe::on_advance(const engine::display::SpriteEvent& ev) {
  if (ev.phase != engine::display::SpriteEvent::next || !globe) return;
  const double speed = globe->time_scale * 0.96;
  if (speed < 0.75) {
    globe->pause();
    // A stopped globe rests in "forward" on the same view, ready for the next drag and for saving.
    if (curr_seq == "backward") show("forward", forward_frame());
    save_frame();
  } else {
    globe->time_scale = speed;
  }
  last_frame = globe->frame();
}

GlobePtr new_globe(Json params, engine::display::Group* group, std::function<void(const engine::TouchEvent&)> callback) {
  auto g = std::make_shared<Globe>();
  g->params = params.is_object() ? params : Json::object();
  g->callback = std::move(callback);
  const std::string folder = std::string(kHomeImages) + "bedroom/desk/";
  if (!utils::is_true(g->params, "no_shadow")) {
    auto made = lib_object::add_image(
        Json{{"image", folder + "bedr_shadow_desk_decor.png"}, {"width", 22}, {"height", 3}, {"x", -1}, {"alpha", 0.5}}, g.get());
    made.object->name = "shadow";
    g->items["shadow"] = made.object;
  }
  g->globe = add_sprite(*g, "globe",
                        Json{{"image", folder + "globe_sprite.png"},
                             {"sprite_data", "sprites.sprite_globe"},
                             {"sequence", "forward"},
                             {"no_autoplay", true},
                             {"width", 24},
                             {"height", 30},
                             {"anchor_y", 1}});
  if (g->globe) {
    int frame = 1;
    const std::string key = utils::text_field(g->params, "save_id");
    if (const Json* saved = key.empty() ? nullptr : lib_stats::get_game_data(key)) {
      // A saved frame that is not a whole number within the sheet shows frame 1.
      if (saved->is_number() && std::floor(saved->get<double>()) == saved->get<double>()) {
        const double v = saved->get<double>();
        if (v >= 1 && v <= g->frames()) frame = int(v);
      }
    }
    g->show("forward", frame);
    std::weak_ptr<Globe> w = g;
    g->globe->add_sprite_listener([w](const engine::display::SpriteEvent& ev) {
      if (auto s = w.lock(); s && !s->destroyed()) s->on_advance(ev);
    });
  }
  // Clearing the callback at destruction releases whatever the owner captured in it. The raw
  // pointer avoids a toy that owns itself through its own on_destroy.
  g->on_destroy = [raw = g.get()] { raw->callback = nullptr; };
  std::weak_ptr<Globe> w = g;
  g->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = w.lock();
    return s && !s->destroyed() && s->touch(e);
  });
  place(*g, g->params, group);
  return g;
}

// ---- newton balls ----

void NewtonBalls::start(bool on) {
  if (!balls) return;
  if (on && !balls->is_playing()) {
    balls->play();
    // The start from frame 1 is the first clack (a shown frame reports no start of its own).
    if (balls->frame() == 1) rooms::play("newton_ball");
  } else if (!on && balls->is_playing()) {
    // Stopping rewinds to frame 1, so the next start begins there and makes its first clack.
    balls->pause();
    balls->set_frame(1);
  }
}

// Later phases are consumed without effect, so one tap toggles once. The callback runs after the
// toggle and gets the new state.
bool NewtonBalls::touch(const engine::TouchEvent& e) {
  if (e.phase != engine::TouchPhase::began) return true;
  start(!playing());
  if (callback) callback(e, playing());
  return true;
}

NewtonBallsPtr new_newton_balls(Json params, engine::display::Group* group,
                                std::function<void(const engine::TouchEvent&, bool)> callback) {
  auto b = std::make_shared<NewtonBalls>();
  b->params = params.is_object() ? params : Json::object();
  b->callback = std::move(callback);
  b->balls = add_sprite(*b, "balls",
                        Json{{"image", "images/interiors/school/newton_balls.png"},
                             {"sprite_data", "sprites.sprite_newton_balls"},
                             {"no_autoplay", true},
                             {"width", 30},
                             {"height", 18},
                             {"anchor_y", 1}});
  if (b->balls) {
    b->balls->set_frame(1);
    std::weak_ptr<NewtonBalls> w = b;
    b->balls->add_sprite_listener([w](const engine::display::SpriteEvent& ev) {
      auto s = w.lock();
      if (!s || s->destroyed() || !s->balls) return;
      const int f = s->balls->frame();
      // The began phase is left out because start() already plays the sound for a start from frame
      // 1; counting it here could double that clack.
      if (ev.phase != engine::display::SpriteEvent::began && (f == 1 || f == 5)) rooms::play("newton_ball");
    });
  }
  b->on_destroy = [raw = b.get()] { raw->callback = nullptr; };
  std::weak_ptr<NewtonBalls> w = b;
  b->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = w.lock();
    return s && !s->destroyed() && s->touch(e);
  });
  place(*b, b->params, group);
  return b;
}

}  // namespace game::home_lib_inventory
