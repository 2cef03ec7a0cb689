// The washer: furniture with a control panel whose lamps count the wash down, a light that
// shines while it washes, and laundry that spins behind the door in two phases while the
// machine rocks. The door stays shut while it washes.
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/home_bathroom_internal.hpp"
#include "game/rooms/home_bathroom_props.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/small_props.hpp"

namespace game::home_lib_inventory {

using namespace bathroom_detail;
using engine::display::Node;

namespace {
// A wash is one phase of kTurns turns, a pause, and the same phase in reverse. The lamps, the
// rocking and the spinning all take their times from these values, so they stay in step when one
// of them changes.
constexpr int kTurns = 20;
constexpr double kTurnMs = 250;
constexpr double kPhaseMs = kTurns * kTurnMs;  // 5000
constexpr double kPauseMs = 1000;
constexpr double kWashMs = 2 * kPhaseMs + kPauseMs;  // 11000
}  // namespace

Washer::Washer(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Furniture(std::move(p), group, std::move(callbacks)) {
  // The panel's layer sits over the furniture's own three.
  add_layer("controls")->name = "controls";
}

void Washer::build_controls() {
  auto it = layers.find("controls");
  if (it == layers.end() || !it->second) return;
  auto& layer = it->second;
  // The panel is built anew each time a variant is set, so the old pieces go first. The timer is
  // held in `progress` and not in `items`, and so needs its own destroy.
  if (progress) progress->destroy();
  progress.reset();
  for (const char* key : {"button", "light_on", "light_off", "button_1", "button_2"}) destroy_item(key);
  const Json controls = row().value("controls", Json::object());
  // A row without `controls` still gets its lamps, asked for with timer_id 1; the pictures are
  // simply skipped.
  const int timer_id = bathroom_variant(controls.value("timer_id", Json(1)), "the washer's lamps");
  progress = new_oven_timer(Json{{"id", timer_id}, {"x", 0}, {"y", 0}}, layer.get());
  if (progress) progress->name = "progress";
  for (const char* key : {"button", "light_on", "light_off", "button_1", "button_2"}) {
    if (!controls.contains(key) || !controls[key].is_object()) continue;
    auto made = lib_object::add_image(controls[key], layer.get()).object;
    if (!made) continue;
    made->name = key;
    items[key] = made;
  }
  set_lights(false);
  layer->y = -80 + utils::number_field(controls, "y", 0);
}

void Washer::shake(bool on) {
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  // The effect is made once and then reused. Its loop count covers one phase: 5000 / 50 = 100.
  if (!shake_fx_) {
    ui_effects::AddShakeParams p;
    p.angle = 0;
    p.time_min = 50;
    p.loops = static_cast<int>(kPhaseMs / 50);
    shake_fx_ = ui_effects::add_shake_effect(self, p);
  }
  cancel_transition("shake_angle");
  auto fx = shake_fx_;
  if (!fx) return;
  if (on) {
    fx->shake_params.angle = 0;
    fx->start_shake();
    std::weak_ptr<ui_effects::ShakeEffect> wfx = fx;
    // The tween writes the angle while the shake runs. "continuousLoop" goes to the target and
    // back within one duration, so the rocking grows from 0 to 0.15 at 2500 ms and fades out by
    // 5000. The weak pointers keep the tween from holding the effect alive.
    engine::tween::Field f{[wfx] { auto e = wfx.lock(); return e ? e->shake_params.angle : 0.0; },
                           [wfx](double v) { if (auto e = wfx.lock()) e->shake_params.angle = v; }, 0.15};
    engine::tween::FieldTarget t{{f}, fx.get(), std::weak_ptr<const void>(fx)};
    engine::tween::Params p(kPhaseMs, "continuousLoop");
    transitions.set("shake_angle", lib_object::tweens().to(t, p));
  } else {
    fx->stop_shake();
  }
}

void Washer::set_lights(bool on) {
  if (auto l = find_item(items, "light_on")) l->is_visible = on;
  if (auto l = find_item(items, "light_off")) l->is_visible = !on;
}

void Washer::spin(double to, std::function<void()> done) {
  auto clothes = find_item(items, "dirty_clothes");
  // With no clothes `done` is not called, so a wash needs load(true) before it.
  if (!clothes) return;
  cancel_transition("spin");
  transitions.set("spin", move(clothes, {{"rotation", to}}, kPhaseMs, "inOutQuad", std::move(done)));
}

void Washer::wash(bool on) {
  if (on) {
    if (is_washing) return;
    is_washing = true;
    cancel_transition("spin");
    set_lights(true);
    auto clothes = find_item(items, "dirty_clothes");
    if (!clothes) return;
    clothes->rotation = 0;
    shake(true);
    if (progress) progress->start(true, nullptr, kWashMs);
    wash_channel = rooms::play("wash_machine");
    // Forward until 5000 ms, pause until 6000, backward until 11000. Each stage starts the next
    // one when it finishes, so cancelling the one that is running ends the chain. A phase turns
    // 7200 degrees, exactly 20 turns, so putting the rotation back to 0 does not show.
    spin(360.0 * kTurns, guard([this] {
           if (auto c = find_item(items, "dirty_clothes")) c->rotation = 0;
           shake(false);
           cancel_timer("pause");
           timers.set("pause", lib_object::timers().after(kPauseMs, guard([this](const engine::TimerEvent&) {
                                                            shake(true);
                                                            wash_channel = rooms::play("wash_machine");
                                                            spin(-360.0 * kTurns, guard([this] {
                                                                   if (auto c = find_item(items, "dirty_clothes")) c->rotation = 0;
                                                                   is_washing = false;
                                                                   set_lights(false);
                                                                   shake(false);
                                                                 }));
                                                          })));
         }));
    return;
  }
  // Stops the wash at any stage. Both "spin" and "pause" are cancelled because either may be the
  // one pending; a pause left running would start the second phase later. Clearing is_washing lets
  // the door open again.
  shake(false);
  if (progress) progress->start(false);
  set_lights(false);
  cancel_transition("spin");
  cancel_timer("pause");
  is_washing = false;
  if (wash_channel && *wash_channel > 0) rooms::stop_channel(*wash_channel);
  wash_channel.reset();
}

void Washer::load(bool on) {
  auto clothes = find_item(items, "dirty_clothes");
  // The picture is made on the first load and later only shown or hidden, so wash() and spin()
  // keep finding it under the same key.
  if (on && !clothes) {
    clothes = lib_object::add_image(Json{{"image", std::string(kBathroomImages) + "washer/bath_washer_wash_1.png"},
                                        {"width", 38},
                                        {"height", 38},
                                        {"x", 0},
                                        {"y", -42}},
                                   layers["middle"].get())
                  .object;
    if (clothes) {
      clothes->name = "dirty_clothes";
      items["dirty_clothes"] = clothes;
    }
  }
  if (clothes) clothes->is_visible = on;
  loaded = on;
}

void Washer::destroy() {
  // The sound plays on a channel of its own, so it is stopped here and does not outlast the
  // washer.
  if (wash_channel && *wash_channel > 0) rooms::stop_channel(*wash_channel);
  wash_channel.reset();
  shake_fx_.reset();
  Furniture::destroy();
}

WasherPtr new_bathroom_washer(Json params, engine::display::Group* group, PropCallbacks callbacks) {
  auto w = std::make_shared<Washer>(std::move(params), group, std::move(callbacks));
  std::weak_ptr<Node> wk = w;
  // Refuses to open the door while a wash runs. Both hooks are assigned before create(), so they
  // are in place when it runs.
  w->on_before_open = [wk](bool) {
    auto s = std::static_pointer_cast<Washer>(wk.lock());
    return !(s && s->is_washing);
  };
  w->on_set = [wk] {
    if (auto s = std::static_pointer_cast<Washer>(wk.lock())) s->build_controls();
  };
  w->create();
  return w;
}

}  // namespace game::home_lib_inventory
