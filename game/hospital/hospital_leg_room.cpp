// The leg room: the x-ray machine with its handle, monitor and tube, the scan, the tap on the
// broken leg and the immediate after-care with the cast.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/hospital/hospital_leg.hpp"
#include "game/hospital/treatment_internal.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/hospital_props.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/structure.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::hospital {

namespace inv = home_lib_inventory;

namespace {

// The callbacks in this class call this again when they run instead of capturing a row from build.
const Json& room_data() { return sec(treatment_data(), "leg_room"); }

// Builds one picture from a data row without attaching it; the caller inserts it, and x and y then
// count from that parent's origin. A row without a size gives a 10 by 10 picture, one without a
// position sits at the origin.
std::shared_ptr<Image> image(const Json& row, const std::string& name) {
  auto img = std::make_shared<Image>(utils::text_field(row, "image"), num(row, "width", 10), num(row, "height", 10));
  img->name = name;
  img->x = num(row, "x", 0);
  img->y = num(row, "y", 0);
  img->rotation = num(row, "rotation", 0);
  if (row.value("mirrored", false)) img->x_scale = -1;
  if (row.contains("blend")) img->set_blend(utils::text_field(row, "blend"));
  return img;
}

// A looping bounce that waits first: `wait` ms at 1, then the scales at `ms` each.
void hint_bounce(const NodePtr& n, const Json& h, const std::string& name) {
  // Times and scales are parallel lists, so each push on one needs a push on the other. With the
  // default wait and ms, scales of 1.1 and 1 give times 2500, 100, 100 against scales 1, 1.1, 1,
  // and the loop then waits again.
  ui_effects::BounceParams p;
  p.name = name;
  p.loop = true;
  p.times.push_back(num(h, "wait", 2500));
  p.scales.push_back(1);
  for (const Json& s : h.value("scales", Json::array())) {
    p.times.push_back(num(h, "ms", 100));
    p.scales.push_back(s.get<double>());
  }
  ui_effects::bounce(n, p);
}
// The name must be the one the bounce was started under; the handle and the leg both use "hint",
// each on its own node.
void stop_bounce(const NodePtr& n, const std::string& name) {
  ui_effects::BounceParams p;
  p.name = name;
  p.action = "stop";
  ui_effects::bounce(n, p);
}

}  // namespace

LegRoom::LegRoom() : TreatmentRoom(pair_params("leg")) {}

void LegRoom::build() {
  TreatmentRoom::build();
  const Json& d = room_data();
  // The room stands on its floor, in the content's units.
  const double cx = lib_dimensions::content_center_x(), cy = lib_dimensions::content_center_y();
  // The touch listeners below hold the room weakly: the room owns the nodes and the nodes own the
  // listeners, so a strong pointer there would keep the room alive in a cycle.
  std::weak_ptr<engine::display::Node> self = weak_from_this();
  build_structure(d, lib_dimensions::W());
  // The posters are raised by a quarter of what the view is taller than the content.
  auto lift = [] { return (lib_overlay::visible_area().height() - 320) / 4; };
  for (const Json& row : d.value("posters", Json::array())) {
    auto img = image(row, utils::text_field(row, "key"));
    // The y axis runs downwards, so subtracting raises. A view 400 high gives (400 - 320) / 4 = 20
    // units up, and one of 320 leaves the poster at its data position.
    img->y -= lift();
    layers["back"]->insert(img);
    items[img->name] = img;
  }
  // A window of another shape: the floor and the wall as wide as the view again, the posters
  // raised for its height.
  window_edges::follow(shared_from_this(), [this, lift, was = std::make_shared<double>(lift())] {
    build_floor_and_wall(room_data(), lib_dimensions::W());
    const double now = lift();
    // Only the change of lift is applied, because the posters already carry the earlier one. From
    // a height of 400 to 360 the lift goes from 20 to 10, so y grows by 10 and the poster comes
    // down. The last lift sits behind a shared pointer since the lambda's own captures are const.
    for (const Json& row : room_data().value("posters", Json::array()))
      if (auto it = items.find(utils::text_field(row, "key")); it != items.end()) it->second->y -= now - *was;
    *was = now;
  });
  for (const Json& row : d.value("props", Json::array())) {
    auto img = image(row, utils::text_field(row, "key"));
    layers["back"]->insert(img);
    items[img->name] = img;
  }

  const Json& pp = sec(d, "pet");
  auto p = add_pet(cx + num(pp, "dx", 27), num(pp, "character_y", 305) + num(pp, "dy", -15));
  // Taking the absolute value first makes the result negative whatever sign the scale had, so the
  // pet is turned rather than flipped back.
  if (pp.value("mirrored", true)) p->x_scale = -std::abs(p->x_scale);
  add_interface();

  // The machine: the stand with its handle, and the monitor above it.
  const Json& m = sec(d, "machine");
  machine = std::make_shared<Group>();
  machine->name = "machine";
  machine->x = cx + num(m, "dx", -165);
  machine->y = cy + num(m, "dy", 115);
  auto mlayer = std::make_shared<Group>();
  mlayer->name = "machine_layer";
  machine->insert(mlayer);
  mlayer->insert(image(sec(m, "neck"), "machine_neck"));
  auto handle = image(sec(m, "handle"), "handle");
  // The pivot goes to the picture's lower edge, so the later rotation swings the handle about its
  // foot instead of spinning it round its middle.
  handle->anchor_y = 1;
  auto handle_on = image(sec(m, "handle_on"), "machine_on");
  handle_on->anchor_y = 1;
  // The switched-on handle waits hidden in the same layer; handle_pressed swaps the two once the
  // turn has ended, and hand_over swaps them back.
  handle_on->is_visible = false;
  mlayer->insert(image(sec(m, "stand"), "machine_stand"));
  mlayer->insert(image(sec(m, "cable"), "machine_cable"));
  mlayer->insert(handle);
  mlayer->insert(handle_on);
  auto slayer = std::make_shared<Group>();
  slayer->name = "screen_layer";
  // The whole monitor is mirrored, so a positive x in the rows of its parts points to the left on
  // screen.
  slayer->x_scale = -1;
  slayer->y = num(m, "screen_y", -157);
  machine->insert(slayer);
  slayer->insert(image(sec(m, "screen_bg"), "machine_screen_bg"));
  slayer->insert(image(sec(m, "screen_dark"), "machine_screen_dark"));
  auto screen = std::make_shared<Group>();
  screen->name = "screen";
  // The monitor and the leg inside it have separate opacities: the handle fades in this group, and
  // the scan later fades in the leg. The leg is visible only when both are above zero.
  screen->alpha = 0;
  slayer->insert(screen);
  screen->insert(image(sec(m, "screen_on"), "screen_on"));
  auto leg = image(sec(m, "leg"), "leg");
  leg->alpha = 0;
  screen->insert(leg);
  screen->insert(image(sec(m, "shine"), "screen_shine"));
  items["handle"] = handle;
  items["machine_on"] = handle_on;
  items["screen"] = screen;
  items["leg"] = leg;
  layers["front"]->insert(machine);
  items["machine"] = machine;
  // Each phase is taken, also after the first press, so touches on the handle do not reach what
  // lies behind it.
  handle->add_touch_listener([self](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<LegRoom>(self.lock());
    if (s && !s->destroyed() && e.phase == engine::TouchPhase::began) s->handle_pressed();
    return true;
  });
  leg->add_touch_listener([self](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<LegRoom>(self.lock());
    if (!s || s->destroyed() || !s->leg_shown) return false;  // a dark screen lets the touch through
    if (e.phase == engine::TouchPhase::began) s->leg_tapped();
    return true;
  });
  // The leg starts at opacity 0 and still has to take part in hit testing; the leg_shown flag in
  // its listener, not its opacity, decides whether a touch is taken.
  leg->is_hit_testable = true;
  hint_bounce(handle, sec(m, "handle_hint"), "hint");

  // The tube: its rings wait outside their places.
  const Json& x = sec(d, "xray");
  xray = std::make_shared<Group>();
  xray->name = "xray";
  // The tube shares the pet's x, so the rings close around the pet wherever the data has placed
  // it.
  xray->x = p->x;
  xray->y = cy + num(x, "dy", 116);
  auto back = std::make_shared<Group>();
  back->name = "xray_bottom_back";
  back->x = xray->x;
  // The rear half of the lower ring cannot be a child of the tube, because the pet must be drawn
  // between the two halves. It therefore repeats the tube's position in its own coordinates, and
  // its offset must stay equal to that of the front half below or the ring comes apart.
  back->y = xray->y + num(x, "bottom_from", 100);
  back->insert(image(sec(x, "shadow"), "xray_shadow"));
  back->insert(image(sec(x, "bottom_rear"), "xray_bottom_rear"));
  // Behind the pet: the back layer's top, under the pet's own layer.
  layers["back"]->insert(back);
  auto front = image(sec(x, "bottom_front"), "xray_bottom_front");
  front->y = num(x, "bottom_from", 100);
  auto flash = std::make_shared<Group>();
  flash->name = "flash_group";
  auto top = std::make_shared<Group>();
  top->name = "xray_top";
  top->y = num(x, "top_from", -325);
  top->insert(image(sec(x, "bottom_rear"), "xray_top_rear"));
  top->insert(image(sec(x, "upper"), "xray_upper"));
  top->insert(image(sec(x, "bottom_front"), "xray_top_front"));
  auto cable_l = image(sec(x, "cable"), "xray_cable_l");
  // Both cables come from one row; the left one takes the negated x, so 60 would become -60.
  cable_l->x = -cable_l->x;
  top->insert(cable_l);
  top->insert(image(sec(x, "cable"), "xray_cable_r"));
  // Insertion order is drawing order: the flashes go in first and stay behind the front ring and
  // the upper part.
  xray->insert(flash);
  xray->insert(front);
  xray->insert(top);
  layers["front"]->insert(xray);
  items["xray"] = xray;
  items["xray_bottom_back"] = back;
  items["xray_bottom_front"] = front;
  items["xray_top"] = top;
  items["flash_group"] = flash;
}

void LegRoom::handle_pressed() {
  if (handle_active) return;
  // Set before the bounce starts, so that a second touch during the bounce cannot start another
  // turn and another scan.
  handle_active = true;
  auto handle = items["handle"];
  const Json& m = sec(room_data(), "machine");
  const Json& press = sec(m, "press");
  ui_effects::BounceParams b;
  b.name = "hint";  // replaces the looping hint
  b.times = {num(press, "in", 100), num(press, "back", 80)};
  b.scales = {num(press, "to", 1.05), 1};
  b.callback = guard([this] {
    const Json& mm = sec(room_data(), "machine");
    auto p = pet();
    rt().bus().post("stats_update", Json{{"action", "dr_leg_start"},
                                         {"animation", {{"anim_name", "dr_leg_start"}, {"id", 1}, {"to_setup", true}}},
                                         {"event_id", p ? p->event_id : "main_character"}});
    auto h = items["handle"];
    // With the default times the turn ends at 500 ms and starts the scan, whose flash comes 1000
    // ms later, at 1500. The monitor, lit from 300 to 1300 ms, is then fully on before the leg
    // begins to appear. Changing one of these times in the data can upset that order.
    transitions.set("handle", move(h, {{"rotation", 20}}, num(mm, "turn_ms", 500), "inOutSine", guard([this] {
                                     items["handle"]->is_visible = false;
                                     items["machine_on"]->is_visible = true;
                                     start_scan();
                                   })));
    move(items["screen"], {{"alpha", 1}}, num(mm, "screen_ms", 1000), "outElastic", nullptr, num(mm, "screen_delay", 300));
    rooms::play("leg_switch_on");
  });
  ui_effects::bounce(handle, b);
}

void LegRoom::start_scan() {
  const Json& x = sec(room_data(), "xray");
  // The rear half moves to the tube's y and the front half to 0 inside the tube, which is the same
  // height on screen; both use one duration and one easing so that they rise as one ring. Looking
  // up a missing name in items yields an empty pointer, hence the tests.
  if (auto b = items["xray_bottom_back"]) move(b, {{"y", xray->y}}, num(x, "rise_ms", 400), "outSine");
  if (auto f = items["xray_bottom_front"]) move(f, {{"y", 0}}, num(x, "rise_ms", 400), "outSine");
  if (auto t = items["xray_top"]) move(t, {{"y", num(x, "top_y", -150)}}, num(x, "drop_ms", 850), "outBack");
  // The default 1000 ms lies after the end of both ring moves, 400 and 850 ms. The timer is kept
  // under a name so that hand_over can cancel a scan that has not flashed yet.
  timers.set("scan", lib_object::timers().after(num(x, "flash_at", 1000), guard([this](const engine::TimerEvent&) {
    timers.erase("scan");
    const Json& xx = sec(room_data(), "xray");
    auto flash = std::static_pointer_cast<Group>(items["flash_group"]);
    for (int i = 1; i <= 2; ++i) {
      const Json& row = sec(xx, i == 1 ? "flash_1" : "flash_2");
      auto img = image(row, "flash_" + std::to_string(i));
      img->anchor_y = 1;
      img->alpha = 0;
      // The number of pulses lives on the picture itself; flash_animation raises it at each call.
      img->props["count"] = 0;
      flash->insert(img);
      items[img->name] = img;
    }
    for (int i = 1; i <= 2; ++i) {
      const Json& row = sec(xx, i == 1 ? "flash_1" : "flash_2");
      flash_animation(i, num(row, "time", 400), num(row, "peak", 0.4), num(row, "delay", 0));
    }
    add_broken_leg();
    // Ends a hum that may still be held, since sound_loop remembers a single channel and
    // overwriting it would leave the old one with nobody to stop it.
    stop_hum(0);
    sound_loop = rooms::play(utils::text_field(xx, "hum", "leg_rtg_loop"), -1);
  })));
}

// Each call plays one pulse, up to the peak and down to 0.1 below it, and the end of the pulse
// calls the method again. The given delay applies to both halves of the first pulse; later ones
// pass 0.
void LegRoom::flash_animation(int layer, double time, double peak, double delay) {
  auto img = items["flash_" + std::to_string(layer)];
  if (!img) return;
  const int count = img->props.value("count", 0) + 1;
  img->props["count"] = count;
  const std::string slot = "flash_" + std::to_string(layer);
  // The fourth call ends the flashing, so a layer pulses at most three times. Whichever layer gets
  // there first stops both, cancelling either half of the other's pulse, and fades the two out
  // together.
  if (count >= 4) {
    for (int i = 1; i <= 2; ++i) {
      cancel_transition("flash_" + std::to_string(i));
      cancel_transition("flash_" + std::to_string(i) + "_b");
      if (auto f = items["flash_" + std::to_string(i)])
        move(f, {{"alpha", 0}}, num(sec(room_data(), "xray"), "flash_end_ms", 500));
    }
    return;
  }
  // A time of 400 gives each half a random length between 200 and 400 ms, which keeps the two
  // layers out of step. The time in the data has to stay above 200 for the length to be positive.
  const double up = double(rnd((long long)(time - 200), (long long)time));
  const double down = double(rnd((long long)(time - 200), (long long)time));
  transitions.set(slot, move(img, {{"alpha", peak}}, up, "", guard([this, img, slot, layer, time, peak, delay, down] {
                                transitions.set(slot + "_b", move(img, {{"alpha", peak - 0.1}}, down, "",
                                                                  guard([this, layer, time, peak] { flash_animation(layer, time, peak, 0); }),
                                                                  delay));
                              }),
                              delay));
}

void LegRoom::add_broken_leg() {
  auto leg = items["leg"];
  const Json& m = sec(room_data(), "machine");
  // The hint starts while the leg is still invisible, but its default wait of 2500 ms outlasts the
  // 300 ms delay and 1250 ms fade, so the first bounce shows on a leg that already answers.
  hint_bounce(leg, sec(m, "leg_hint"), "hint");
  move(leg, {{"alpha", 1}}, num(m, "leg_ms", 1250), "outElastic", guard([this] {
         leg_shown = true;
         // The flicker: to a random opacity and back, without end.
         auto flicker = std::make_shared<std::function<void()>>();
         // The function refers to itself weakly, as a strong reference would be a cycle that never
         // frees it. Between steps it is held by flicker_ and by the callback of the running
         // transition.
         std::weak_ptr<std::function<void()>> wf = flicker;
         *flicker = [this, wf] {
           auto self_fn = wf.lock();
           auto l = items.count("leg") ? items["leg"] : nullptr;
           if (!self_fn || !l) return;
           const Json& fl = sec(sec(room_data(), "machine"), "flicker");
           // The random draw works on whole numbers, so the opacity is drawn in hundredths: 0.8 to
           // 1.0 becomes 80 to 100, and 87 gives 0.87.
           const double to = double(rnd(long(num(fl, "min", 0.8) * 100), long(num(fl, "max", 1.0) * 100))) / 100;
           const long lo = long(list_at(fl, "ms", 0, 300)), hi = long(list_at(fl, "ms", 1, 500));
           transitions.set("leg_flicker", move(l, {{"alpha", to}}, double(rnd(lo, hi)), "", guard([this, self_fn, lo, hi] {
                                                 transitions.set("leg_flicker", move(items["leg"], {{"alpha", 1}}, double(rnd(lo, hi)), "",
                                                                                     guard([self_fn] { (*self_fn)(); })));
                                               })));
         };
         flicker_ = flicker;
         (*flicker)();
       }),
       num(m, "leg_delay", 300));
}

void LegRoom::leg_tapped() {
  if (went_to_minigame || !leg_shown) return;
  went_to_minigame = true;
  auto leg = items["leg"];
  const Json& m = sec(room_data(), "machine");
  // The looping hint works on the leg's scale just as the squash does, so it has to end first.
  stop_bounce(leg, "hint");
  ui_effects::BounceParams sq;
  sq.name = "squash";
  const Json& ts = sec(m, "tap_squash");
  for (const Json& s : ts.value("scales", Json::array())) {
    sq.times.push_back(num(ts, "ms", 60));
    sq.scales.push_back(s.get<double>());
  }
  ui_effects::bounce(leg, sq);
  rooms::play("leg_leg_heal");
  auto p = pet();
  rt().bus().post("stats_update", Json{{"action", "dr_leg_tap"},
                                       {"animation", {{"anim_name", "dr_leg_tap"}, {"id", rnd(1, 2)}, {"to_setup", true}}},
                                       {"event_id", p ? p->event_id : "main_character"}});
  // One burst of heal sparkles at the leg's centre.
  const Json& sp = sec(room_data(), "sparkles");
  auto& kit = lib_particles::particles();
  const std::string type = utils::text_field(sp, "type", "LegHealSparkle"), emitter = utils::text_field(sp, "emitter", "LegHealSparkleEmitter");
  // The particle kit is shared and can know the type and the emitter from an earlier visit; they
  // are created only when absent, and the settings are then not applied again.
  if (!kit.has_type(type)) {
    kit.create_type(type);
    for (const auto& [k, v] : sec(sp, "settings").items()) kit.set(type, k, v);
  }
  if (!kit.has_emitter(emitter)) {
    kit.create_emitter(emitter);
    kit.attach(emitter, type, num(sp, "rate", 10), num(sp, "duration", 500));
  }
  double lx = 0, ly = 0;
  // The leg lies in nested groups, one of them mirrored, while the sparkles are drawn in the front
  // layer. Its centre therefore goes through content coordinates into that layer's own.
  leg->local_to_content(0, 0, lx, ly);
  double fx = 0, fy = 0;
  layers["front"]->content_to_local(lx, ly, fx, fy);
  kit.set_group(emitter, layers["front"]);
  kit.set_position(emitter, fx, fy);
  kit.start(emitter);
  // The wait lets the squash and the sparkles be seen before the game covers the room. The pet is
  // looked up again when the time is over, and without one the game opens from the centre.
  timers.set("tap", lib_object::timers().after(num(m, "tap_wait", 1500), guard([this](const engine::TimerEvent&) {
                                               timers.erase("tap");
                                               auto pp = pet();
                                               open_overlay(pp ? pp->x : lib_dimensions::center_x(), 0, -lib_dimensions::center_y());
                                             })));
}

// A channel of 0 or less means that nothing is playing. Clearing it at the end makes a second call
// do nothing, as when destroy follows hand_over. A fade needs the audio object; otherwise the
// channel is stopped at once.
void LegRoom::stop_hum(double ms) {
  if (sound_loop <= 0) return;
  if (ms > 0 && sounds::audio()) sounds::audio()->fade_out(sound_loop, ms);
  else rooms::stop_channel(sound_loop);
  sound_loop = 0;
}

void LegRoom::hand_over() {
  stop_hum(250);
  cancel_timer("scan");
  for (const char* k : {"xray_bottom_back", "xray"}) destroy_item(k);
  // These are parts of the tube destroyed above, so their names are dropped too. A flash pulse
  // that still ends later finds no picture under its name and stops there.
  items.erase("xray_bottom_front");
  items.erase("xray_top");
  items.erase("flash_group");
  items.erase("flash_1");
  items.erase("flash_2");
  flicker_.reset();
  // Releasing flicker_ alone would not end the flicker, because the running transition's callback
  // also holds the function and would start the next round.
  cancel_transition("leg_flicker");
  if (auto l = items["leg"]) {
    stop_bounce(l, "hint");
    l->is_visible = false;
  }
  if (auto s = items["screen"]) s->is_visible = false;
  if (auto h = items["handle"]) {
    h->is_visible = true;
    // Undoes the turn made by handle_pressed, so the machine looks switched off again.
    h->rotation = -20;
  }
  if (auto h = items["machine_on"]) h->is_visible = false;
}

void LegRoom::back_from_closeup() {
  auto p = pet();
  if (p) {
    p->start_runtime();
    p->set_eyes_target(nullptr);
    p->clean_dirt(true);
  }
  fade_white_sheet_out(500);
  cure();
  const std::string skin = utils::text_field(room_data(), "cast_skin", "doctor_leg_f");
  if (p) p->attach_skin(skin);
  // The skin's name is also recorded globally, and this happens even when there is no pet to wear
  // it.
  globals().cured_skin = skin;
  play_end_clip(num(room_data(), "end_wait", 250));
}

void LegRoom::destroy() {
  flicker_.reset();
  // The hum plays on a sound channel, not on a node, so it is ended here explicitly; this matters
  // when the room closes without hand_over having run.
  stop_hum(250);
  TreatmentRoom::destroy();
}

void register_leg_scenes(engine::scene::SceneManager& composer) {
  const PairParams& pair = pair_params("leg");
  // The checks make a repeated call harmless. The factories capture the pair by reference, so it
  // has to live as long as the scenes stay registered; each run of the inner factory makes a new
  // room or game with its flags at their starting values.
  if (!composer.has_scene(pair.room_scene))
    composer.register_scene(pair.room_scene, [&pair] {
      return std::make_shared<TreatmentRoomScene>(pair, [] { return std::make_shared<LegRoom>(); });
    });
  if (!composer.has_scene(pair.overlay_scene))
    composer.register_scene(pair.overlay_scene, [&pair] {
      return std::make_shared<TreatmentOverlayScene>(pair, [] { return std::make_shared<LegGame>(); });
    });
}

}  // namespace game::hospital
