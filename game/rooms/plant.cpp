/*
 * Runs the plant as a small state machine in `mode`, moved on by touches, a timer and the ends of
 * animation clips. A touch on the idle plant creates a watering can and hands it the same finger;
 * the can measures how long it pours without a break and reports back through callbacks that lead
 * to check_watering(). Enough water plays "grow" and sets the "hunt" timer, and a touch on the
 * hunting plant plays "eat" and sets it again. Both objects need create() after construction,
 * which the new_ functions see to.
 */
#include "game/rooms/plant.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/sprite.hpp"
#include "game/character/lib_object_spine.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/props.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::home_lib_inventory {

namespace {

namespace sk = engine::skeleton;

constexpr const char* kImages = "images/interiors/hospital_reception/";
constexpr const char* kSkeleton = "images/interiors/hospital_reception/spine_plant/plant_skeleton";
constexpr const char* kParts = "images/interiors/hospital_reception/spine_plant/";

double now_ms() { return rt().clock().now_ms(); }

// A point of the content area in a group's coordinates (raw without a group).
void to_local(const engine::display::Group* g, double cx, double cy, double& lx, double& ly) {
  lx = cx;
  ly = cy;
  if (g) g->content_to_local(cx, cy, lx, ly);
}

}  // namespace

// ---- watering can ----

WateringCan::WateringCan(WateringCanParams params) : p(std::move(params)) {}

void WateringCan::create() {
  auto main = add_layer("main");
  main->name = "main";
  // Two frames of 40 by 77 with gaps between them: the first spans x 2 to 42, the second 46 to 86,
  // which is also the sheet's width.
  const Json sheet = {{"frames", Json::array({Json{{"x", 2}, {"y", 2}, {"width", 40}, {"height", 77}},
                                              Json{{"x", 46}, {"y", 2}, {"width", 40}, {"height", 77}}})},
                      {"sheetContentWidth", 86},
                      {"sheetContentHeight", 79}};
  auto s = engine::display::ImageSheet::make(std::string(kImages) + "sprite_water.png", sheet);
  auto jet = std::make_shared<engine::display::Sprite>(s, Json{{"name", "water"}, {"frames", {1, 2}}, {"time", 240}});
  jet->name = "water";
  jet->anchor_x = 1;
  jet->anchor_y = 0;
  jet->x = -7;
  jet->y = -41;
  jet->rotation = 60;
  jet->is_visible = false;
  main->insert(jet);
  items["water"] = jet;
  auto can = lib_object::add_image(Json{{"image", std::string(kImages) + "plant_water.png"}, {"width", 57}, {"height", 87}},
                                   main.get())
                 .object;
  can->name = "can";
  items["can"] = can;
  x = p.x;
  y = p.y;
  if (p.group) p.group->insert(shared_from_this());
  send_touches_to(*this, *this);
  enable(true);
}

void WateringCan::play_watering_sound(bool on) {
  if (on) {
    // Channel 0 means no sound is held, so a repeated call does not start a second one over the
    // first.
    if (sound_channel_ == 0) sound_channel_ = rooms::play("clinic_flower_water", -1);
    return;
  }
  rooms::stop_channel(sound_channel_);
  sound_channel_ = 0;
}

// The tilt, jet and start time change only when pouring starts or stops, while the lower part runs
// on each call. A start at 5000 ms followed by a drag step at 6100 gives a watering_time of 1100.
// A finger held still makes no calls, so its time is counted at the next step or at release.
void WateringCan::water(bool on) {
  const double now = now_ms();
  if (on != is_watering) {
    // Tweens from the previous change must go first: a shrink still under way would hide the jet
    // that is now to grow.
    cancel_transition("watering");
    cancel_transition("water");
    auto& tw = lib_object::tweens();
    transitions.set("watering", tw.to(layers["main"], {{"rotation", on ? -60.0 : 0.0}}, engine::tween::Params(250, "outSine")));
    auto jet = std::static_pointer_cast<engine::display::Sprite>(items["water"]);
    if (on) {
      watering_start = now;
      if (!jet->is_playing()) jet->play();
      jet->x_scale = jet->y_scale = 0.01;
      jet->is_visible = true;
      engine::tween::Params grow(150);
      grow.delay = 100;
      // The sound waits for the jet, 100 ms of delay plus 150 of growth, which is also when the
      // 250 ms tilt ends.
      grow.on_complete = guard([this] { play_watering_sound(true); });
      transitions.set("water", tw.to(jet, {{"xScale", 1}, {"yScale", 1}}, grow));
    } else {
      watering_time = watering_start ? now - *watering_start : 0;
      watering_start.reset();
      engine::tween::Params shrink(100);
      std::weak_ptr<engine::display::Sprite> wj = jet;
      shrink.on_complete = [wj] {
        if (auto j = wj.lock()) {
          j->is_visible = false;
          j->pause();
        }
      };
      transitions.set("water", tw.to(jet, {{"xScale", 0.01}, {"yScale", 0.01}}, shrink));
      play_watering_sound(false);
    }
    is_watering = on;
  }
  if (is_watering && p.watering_callback) {
    // On the call that starts pouring this gives 0, which wipes the time left from an earlier
    // pouring.
    watering_time = now - watering_start.value_or(now);
    p.watering_callback();
  }
}

bool WateringCan::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  if (!enabled) return false;
  auto keep = shared_from_this();  // the owner's callback may take the can away
  double px = 0, py = 0;
  to_local(parent(), e.x, e.y, px, py);
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    focused_ = true;
  } else if (focused_ && e.phase == TouchPhase::moved) {
    x = px;
    y = py;
    if (auto& check = globals().utils.check_object_position) check(this, Json::object());
    // Measured from the finger, not from x and y, which the position check above is given the can
    // to work on. With the default distance of 40, 39 away pours and 41 stops.
    water(std::hypot(px - p.watering_x, py - p.watering_y) <= p.watering_distance);
  } else if (focused_ && (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled)) {
    release_focus(e.id);
    focused_ = false;
    // Pouring stops before the owner is told, so watering_time is final when the callback reads
    // it.
    water(false);
  }
  if (p.callback && !destroyed()) p.callback(e);
  return true;
}

void WateringCan::destroy() {
  if (destroyed()) return;
  p.callback = nullptr;
  p.watering_callback = nullptr;
  p.watering_x = p.watering_y = 0;
  // The can may be taken away while it still pours.
  play_watering_sound(false);
  LibObject::destroy();
}

// create() calls shared_from_this(), which works only once a shared_ptr owns the object, so it
// cannot run in the constructor.
WateringCanPtr new_watering_can(WateringCanParams params) {
  auto c = std::make_shared<WateringCan>(std::move(params));
  c->create();
  return c;
}

// ---- plant ----

HospitalPlant::HospitalPlant(PlantParams params) : p(std::move(params)) {}

void HospitalPlant::create() {
  sk::SkeletonDataPtr data;
  if (auto doc = lib_object_spine::data_module(kSkeleton)) data = sk::SkeletonData::read(*doc, 0.25);
  if (data) {
    skeleton = std::make_shared<sk::Skeleton>(data, kParts);
    skeleton->group()->name = "skeleton";
    skeleton->group()->x = skeleton->group()->y = 0;
    insert(skeleton->group());
    state = std::make_shared<sk::AnimationState>(data);
    // The plant owns the state that holds this listener; a strong pointer here would be a cycle
    // that keeps the plant alive.
    std::weak_ptr<Node> w = weak_from_this();
    state->listener.end = [w](int, sk::TrackEntry& entry) {
      auto s = std::static_pointer_cast<HospitalPlant>(w.lock());
      if (s && !s->destroyed()) s->on_clip_end(entry.name());
    };
  } else {
    log("ERROR - the plant has no skeleton: it stays empty");
  }
  x = p.x;
  y = p.y;
  if (p.group) p.group->insert(shared_from_this());
  // Without a skeleton `enabled` stays false and `mode` empty, so touch() refuses everything and
  // play() does nothing.
  if (!state) return;
  if (!p.no_direct_touch) send_touches_to(*this, *this);
  start(true);
  play("idle");
  enabled = true;
}

// Finishes what play() began: "growing" and "hams" lead to "idle_grown", "opening" to "hunting".
// Other clips leave the mode alone.
void HospitalPlant::on_clip_end(const std::string& clip) {
  if (clip == "growing" || clip == "hams") mode = "idle_grown";
  else if (clip == "opening") mode = "hunting";
}

// Track 1 is replaced by each action while track 0 keeps its loop from "idle". The mode is set
// after the clips, so an end event raised by replacing a clip cannot overwrite it. Unknown names
// do nothing.
void HospitalPlant::play(const std::string& name, bool silent) {
  if (!state) return;
  auto sound = [&](const char* s) {
    if (!silent) rooms::play(s);
  };
  if (name == "idle") {
    state->set_animation(0, "idle", true);
    state->set_animation(1, "growing_start", true);
    mode = "idle";
  } else if (name == "grow") {
    sound("clinic_flower_grow");
    state->set_animation(1, "growing", false);
    mode = "growing";
  } else if (name == "hunt") {
    sound("clinic_flower_bloom");
    state->set_animation(1, "opening", false);
    // Queued behind "opening", whose end then turns the mode to "hunting".
    state->add_animation(1, "opened", true);
    mode = "opening";
  } else if (name == "eat") {
    sound("clinic_flower_chew");
    state->set_animation(1, "hams", false);
    mode = "eating";
  }
}

void HospitalPlant::enter_frame(double time_ms) {
  const double t = time_ms / 1000;
  // The first frame steps by 0, not by the whole clock; frames at 1000 and 1016 ms then give 0.016
  // s.
  const double step = last_frame_s_ ? t - *last_frame_s_ : 0;
  last_frame_s_ = t;
  if (!state || !skeleton) return;
  state->update(step);
  state->apply(*skeleton);
  skeleton->update_world_transform();
}

void HospitalPlant::start(bool on) {
  // The old listener goes first, so a second start(true) does not run the animation twice per
  // frame.
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (on)
    frame_listener_ = rt().on_stage(engine::Stage::enter_frame, guard([this](const engine::FrameInfo& f) { enter_frame(f.time_ms); }));
}

void HospitalPlant::start_hunting(double extra_ms) {
  cancel_timer("hunt");
  timers.set("hunt", lib_object::timers().after(extra_ms + static_cast<double>(rnd(3000, 5000)),
                                                guard([this](const engine::TimerEvent&) {
                                                  timers.erase("hunt");
                                                  play("hunt");
                                                })));
}

WateringCanPtr HospitalPlant::watering_can() const {
  auto it = items.find("watering_can");
  return it == items.end() ? nullptr : std::static_pointer_cast<WateringCan>(it->second);
}

void HospitalPlant::check_watering() {
  if (mode != "idle") return;
  auto can = watering_can();
  // Exactly 1000 ms is not enough, and two pourings of 900 do not add up. play("grow") leaves
  // "idle", so later drag steps of the same watering stop at the first test and do not restart the
  // growth.
  if (can && can->watering_time > 1000) {
    play("grow");
    start_hunting(2000);
  }
}

// Any can already there is removed first, so at most one exists; `on` without an event only
// removes.
void HospitalPlant::watering(bool on, const engine::TouchEvent* e) {
  destroy_item("watering_can");
  if (!on || !e) return;
  WateringCanParams cp;
  to_local(parent(), e->x, e->y, cp.x, cp.y);
  cp.group = parent();
  // For a plant at (200, 250) the can must reach (265, 150).
  cp.watering_x = x + 65;
  cp.watering_y = y - 100;
  cp.callback = guard([this](const engine::TouchEvent& ev) {
    if (ev.phase != engine::TouchPhase::ended) return;
    // Checked before the can goes, since the time is read from it.
    check_watering();
    watering(false);
  });
  cp.watering_callback = guard([this] { check_watering(); });
  auto can = new_watering_can(std::move(cp));
  can->name = "watering_can";
  items["watering_can"] = can;
  // The same finger now drags the can.
  can->touch(*e);
}

// False lets the touch pass to what lies beneath. Phases other than began are accepted without
// effect.
bool HospitalPlant::touch(const engine::TouchEvent& e) {
  if (!enabled || is_busy) return false;
  if (e.phase != engine::TouchPhase::began) return true;
  // Kept because play("eat") changes the mode: the owner is told "hunting", not "eating".
  const std::string was = mode;
  if (mode == "idle") {
    watering(true, &e);
  } else if (mode == "hunting") {
    play("eat");
    // With the 3 to 5 s that start_hunting() adds, the plant opens again 18 to 25 s after the
    // bite.
    start_hunting(static_cast<double>(rnd(15, 20)) * 1000);
  } else {
    return false;
  }
  if (p.callback) p.callback(was);
  return true;
}

void HospitalPlant::destroy() {
  if (destroyed()) return;
  // Frames stop first, so none arrives while the parts are taken down.
  start(false);
  destroy_item("watering_can");
  LibObject::destroy();
  state.reset();
  skeleton.reset();
}

HospitalPlantPtr new_hospital_plant(PlantParams params) {
  auto plant = std::make_shared<HospitalPlant>(std::move(params));
  plant->create();
  return plant;
}

}  // namespace game::home_lib_inventory
