// The fruit tree and its watering can, the smoothie bar and the front desk of the reception.
#include <cmath>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_easings.hpp"
#include "game/core/lib_items.hpp"
#include "engine/audio/audio.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/room.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/spa/spa_reception.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;
namespace lp = lib_particles;

namespace {
// The returned reference points into the data reception_data() holds, so it is bound to a const
// reference here and copied wherever a callback needs the values later.
const Json& sec(const char* name) { return reception_data()[name]; }
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
// Reads entry i of the array j[k]. A missing key, a value that is no array, a short array or an
// entry that is no number all give the fallback f, so the layout data may leave out trailing
// entries.
double idx(const Json& j, const char* k, std::size_t i, double f) {
  if (j.contains(k) && j[k].is_array() && j[k].size() > i && j[k][i].is_number()) return j[k][i].get<double>();
  return f;
}
std::pair<double, double> at(const Json& j, const char* k, double fx = 0, double fy = 0) {
  return {idx(j, k, 0, fx), idx(j, k, 1, fy)};
}
void post(Json e) { rt().bus().post("stats_update", e); }
lp::Options burst(double x, double y, const engine::display::GroupPtr& g) {
  lp::Options o;
  o.x = x;
  o.y = y;
  o.group = g;
  o.play = true;
  return o;
}
// Sets exactly one of the two flags: true asks for the particles to be destroyed, false for them
// to be stopped.
lp::Options only(bool destroy) {
  lp::Options o;
  o.destroy = destroy;
  o.stop = !destroy;
  return o;
}
}  // namespace

// ---- the tree ----

void Tree::change_fruit(int kind, int slot) {
  // Slots count from 1. The old fruit goes first, so when no row matches the kind, or the row has
  // no pictures, the slot stays empty and items has no usable picture for it; tap checks for that.
  const std::string key = "fruit_" + std::to_string(slot);
  destroy_item(key);
  // The search runs to the end without a break, so with duplicate fruit_id values the last row
  // wins.
  const Json* row = nullptr;
  for (const Json& r : sec("fruits"))
    if (r.value("fruit_id", 0) == kind) row = &r;
  if (!row || !(*row)["pictures"].is_array() || (*row)["pictures"].empty()) return;
  auto& rnd = rt().random();
  const Json& pics = (*row)["pictures"];
  const Json& pic = pics[static_cast<std::size_t>(rnd(0, static_cast<long long>(pics.size()) - 1))];
  const Json& t = sec("tree");
  // The size is drawn in whole hundredths: with the fallbacks 0.8 and 1 the draw is between 80 and
  // 100, and 87 gives 0.87, which makes a 24 wide picture 20.88 wide. Width and height share the
  // factor, so the proportions hold.
  const double f = static_cast<double>(rnd(std::llround(num(t, "scale_min", 0.8) * 100), std::llround(num(t, "scale_max", 1) * 100))) / 100.0;
  const Json& spots = (*row)["spots"];
  // Each spot is a bare [x, y] array, while idx reads an array under a key, hence the wrapping in
  // an object with the key "p". If the row has fewer spots than the slot number, the fruit falls
  // back to (0, -90).
  const double sx = spots.size() >= static_cast<std::size_t>(slot) ? idx(spots[static_cast<std::size_t>(slot - 1)].is_array() ? Json{{"p", spots[static_cast<std::size_t>(slot - 1)]}} : Json::object(), "p", 0, 0) : 0;
  const double sy = spots.size() >= static_cast<std::size_t>(slot) ? idx(Json{{"p", spots[static_cast<std::size_t>(slot - 1)]}}, "p", 1, -90) : -90;
  auto img = picture(*this, layers["front"], key, utils::text_field(pic, "image"), num(pic, "w", 24) * f, num(pic, "h", 24) * f, sx, sy);
  const long long turn = std::llround(num(t, "turn", 10));
  img->rotation = static_cast<double>(rnd(-turn, turn));
}

// Swaps all four fruits for the next kind. Each slot swells, shrinks to almost nothing, has its
// picture replaced while tiny, then grows again. Further taps are ignored through is_busy until
// the last slot has grown.
void Tree::tap() {
  if (is_busy) return;
  is_busy = true;
  rooms::play("fruit_tree_touch");
  // Cycles through the kinds 1, 2, 3 and back to 1: from 3, 3 % 3 + 1 is 1.
  fruit_id = fruit_id % 3 + 1;
  const Json& t = sec("tree");
  const Json pop = t.value("pop", Json::object());
  std::weak_ptr<Tree> w = std::static_pointer_cast<Tree>(shared_from_this());
  for (int i = 1; i <= 4; ++i) {
    const std::string key = "fruit_" + std::to_string(i);
    const double swell = num(pop, "swell", 1.1);
    // Copied per tap, since the callbacks run later and must all plant the kind chosen now.
    const int kind = fruit_id;
    // The delay grows with the slot, 100, 200, 300 and 400 ms by default, so the fruits change one
    // after another rather than together.
    chain(*this, key, items[key],
          {{{{"xScale", swell}, {"yScale", swell}}, num(pop, "swell_ms", 100), "inSine", i * num(t, "slot_delay_ms", 100)},
           {{{"xScale", 0.01}, {"yScale", 0.01}}, num(pop, "shrink_ms", 250), "inSine"}},
          [w, i, key, kind, pop] {
            // The callbacks hold the tree weakly: they neither keep it alive nor touch it once it
            // is gone.
            auto s = w.lock();
            if (!s) return;
            // This destroys the node that was just shrunk and stores a new one under the same key,
            // so the item has to be looked up again before the growing starts.
            s->change_fruit(kind, i);
            auto nf = s->items[key];
            if (!nf) return;
            // Starts at the scale the old fruit shrank to, so the swap is not seen.
            nf->x_scale = nf->y_scale = 0.01;
            std::weak_ptr<engine::display::Node> wf = nf;
            // The timer name carries the slot number because the slots overlap in time; a shared
            // name would make one slot's puff take the place of another's.
            s->timers.set("puff_" + std::to_string(i),
                          lib_object::timers().after(num(pop, "puff_ms", 100), [w, wf](const engine::TimerEvent&) {
                            auto s2 = w.lock();
                            auto f2 = wf.lock();
                            if (s2 && f2) lp::spa_tree_particles(burst(f2->x, f2->y, s2->layers["front"]));
                          }));
            std::vector<Step> grow;
            // Four growth steps; an entry missing from the data falls back to full scale and 100
            // ms.
            for (std::size_t k = 0; k < 4; ++k) {
              const double sc = idx(pop, "grow", k, 1);
              grow.push_back({{{"xScale", sc}, {"yScale", sc}}, idx(pop, "grow_ms", k, 100), "inSine"});
            }
            // Slot 4 started with the longest delay and runs the same durations as the others, so
            // its end is the end of the whole change.
            chain(*s, key, nf, grow, [w, i] {
              if (auto s2 = w.lock(); s2 && i == 4) s2->is_busy = false;
            });
          });
  }
}

// Two flags work together: shaking is what the caller wants, swaying says that a sway cycle is
// running. A call during a cycle just records the wish, and the end of the cycle acts on it. The
// can may therefore call this on every touch move without restarting the animation.
void Tree::shake(bool on) {
  shaking = on;
  if (!on || swaying) return;
  swaying = true;
  // Runs once per cycle, not once per watering, so a long watering reports repeatedly.
  if (on_sway) on_sway();
  const Json& tr = sec("tree");
  const Json sw = tr.value("sway", Json::object());
  lp::spa_whole_tree_particles(burst(0, num(tr, "crown_y", -95), layers["front"]));
  auto crown = layers["front"];
  // From rest the crown goes from 1 to 0.985, half the way it has in a following cycle, from 1.015
  // to 0.985. Half the time, 250 instead of 500 ms, keeps the speed even. A first cycle thus lasts
  // 750 ms and each directly following one 1000 ms by default.
  const double first = crown->x_scale == 1 ? num(sw, "first_ms", 250) : num(sw, "ms", 500);
  std::weak_ptr<Tree> w = std::static_pointer_cast<Tree>(shared_from_this());
  chain(*this, "sway", crown,
        {{{{"xScale", idx(sw, "a", 0, 0.985)}, {"yScale", idx(sw, "a", 1, 1.015)}}, first, ""},
         {{{"xScale", idx(sw, "b", 0, 1.015)}, {"yScale", idx(sw, "b", 1, 0.985)}}, num(sw, "ms", 500), ""}},
        [w, sw] {
          auto s = w.lock();
          if (!s) return;
          // Must be cleared before shake(true) is called again, or that call would return early
          // and the sway would end after one cycle.
          s->swaying = false;
          if (s->shaking) return s->shake(true);
          lp::spa_whole_tree_particles(only(false));
          // The settling runs with swaying already false, so water that hits now can start a new
          // cycle under the same transition name.
          chain(*s, "sway", s->layers["front"], {{{{"xScale", 1}, {"yScale", 1}}, num(sw, "settle_ms", 250), ""}});
        });
}

std::shared_ptr<Tree> new_tree(const Hall& hall) {
  auto t = std::make_shared<Tree>();
  auto back = t->add_layer("back");
  // The fruits and the crown picture share this layer, and the sway scales the layer, so they move
  // as one while the stem in the back layer stands still.
  auto front = t->add_layer("front");
  front->name = "crown";
  floor_shadow(*t, back, "shadow", 60, 12, 0, 0);
  picture(*t, back, "stem", "tree_stem.png", 24, 70, 0, -35);
  picture(*t, front, "crown", "tree_crown.png", 110, 96, 0, num(sec("tree"), "crown_y", -95));
  for (int i = 1; i <= 4; ++i) t->change_fruit(1, i);
  // The function is copied out of the hall, since the callbacks outlive the reference passed in.
  auto send = hall.send;
  t->on_sway = [send] {
    if (send) send("touch_watering_can");
  };
  std::weak_ptr<Tree> w = t;
  t->add_touch_listener([w, send](const TouchEvent& e) {
    auto s = w.lock();
    // A tap during a running change returns before the event is sent, so reception_fruit is
    // reported once per real change.
    if (e.phase != TouchPhase::began || !s || s->is_busy) return true;
    s->tap();
    if (send) send("reception_fruit");
    return true;
  });
  // The particles are managed by lib_particles, apart from the tree's own items, and so are
  // destroyed here explicitly.
  t->on_destroy = [] {
    lp::spa_tree_particles(only(true));
    lp::spa_whole_tree_particles(only(true));
  };
  return t;
}

// ---- the watering can ----

std::shared_ptr<WateringCan> new_watering_can(const Hall& hall) {
  auto c = std::make_shared<WateringCan>();
  // The can keeps its own copy of the hall and asks it for the room and the pet on each touch,
  // instead of holding pointers to them.
  c->hall = hall;
  const Json& wc = sec("watering_can");
  Json look{{"image", std::string(kImages) + "water_water.png"}, {"sprite_data", "spa_water_can"}, {"x", num(wc, "stream_x", -30)},
            {"y", num(wc, "stream_y", -8)}, {"width", 48}, {"height", 48}};
  auto made = LibObject::add_image(look, c.get());
  if (made.object) {
    made.object->name = "stream";
    made.object->rotation = 45;
    // With the anchor at the right end and the top, the scaling in touch makes the stream grow out
    // of that corner rather than out of its middle. It starts at scale 0.1 and alpha 0, the same
    // values it returns to on release.
    made.object->anchor_x = 1;
    made.object->anchor_y = 0;
    made.object->x_scale = made.object->y_scale = 0.1;
    made.object->alpha = 0;
    c->items["stream"] = made.object;
  }
  picture(*c, nullptr, "can", "bucket.png", 44, 36, 0, -18);
  std::weak_ptr<WateringCan> w = c;
  c->add_touch_listener([w](const TouchEvent& e) {
    auto s = w.lock();
    return s ? s->touch(e) : true;
  });
  return c;
}

// One touch goes through pick-up, dragging and release. Pick-up lifts the can to the room's front
// layer and starts the stream, dragging waters the tree while the stream lands on its foot, and
// release undoes it all and flies the can back. Ended and cancelled touches are handled alike.
bool WateringCan::touch(const TouchEvent& e) {
  auto* room = hall.room ? hall.room() : nullptr;
  if (!room) return true;
  const Json& wc = sec("watering_can");
  auto self = std::static_pointer_cast<WateringCan>(shared_from_this());
  std::weak_ptr<WateringCan> w = self;
  // The count check comes first because operator[] on the map would add an empty entry for a
  // missing key.
  auto shadow = room->items.count("watering_can_shadow") ? room->items["watering_can_shadow"] : nullptr;
  auto tree = room->items.count("tree") ? std::dynamic_pointer_cast<Tree>(room->items["tree"]) : nullptr;
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    held = true;
    // Comes before rest and the grab offset are taken, because both are in the coordinates of the
    // parent, which changes here.
    rooms::move_keeping_place(self, *room->layers["front"]);
    if (auto p = hall.pet ? hall.pet() : nullptr) p->set_eyes_target(self);
    // Stored on the first pick-up alone. Grabbing the can while it still flies back would
    // otherwise make a point in mid-air its resting place.
    if (!rest) rest = {x, y};
    double lx = 0, ly = 0;
    parent()->content_to_local(e.x, e.y, lx, ly);
    // The distance between finger and can is kept, so the can does not jump to the finger. Grabbed
    // 5 to the right of its x, it stays 5 to the left of the finger.
    offset_x = lx - x;
    offset_y = ly - y;
    // Stops what an earlier release left running; a "back" flight still under way would pull the
    // can from the finger and put it into the middle layer.
    for (const char* s : {"tilt", "stream", "back"}) cancel_transition(s);
    chain(*this, "tilt", items["can"], {{{{"rotation", num(wc, "tilt", -45)}}, num(wc, "tilt_ms", 250), ""}});
    // With a 100 ms delay and 250 ms of growing, watering begins about 350 ms after the pick-up by
    // default. Moves before that drag the can but do not reach the tree.
    chain(*this, "stream", items["stream"],
          {{{{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, num(wc, "stream_ms", 250), "", num(wc, "stream_delay_ms", 100)}}, [w] {
            auto s = w.lock();
            if (!s) return;
            // A channel still held means the sound is already playing, so no second one is
            // started; 0 stands for none.
            if (!s->flow_channel) s->flow_channel = rooms::play("watering_can_flow", -1);
            s->is_watering = true;
          });
    rooms::play("watering_can_pickup");
    if (shadow) chain(*room, "watering_can_shadow", shadow, {{{{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 0}}, 100, "outSine"}});
    return true;
  }
  // Moves and ends without a pick-up before them are swallowed here.
  if (!held) return true;
  if (e.phase == TouchPhase::moved) {
    double lx = 0, ly = 0;
    parent()->content_to_local(e.x, e.y, lx, ly);
    x = lx - offset_x;
    y = ly - offset_y;
    // The water lands at an offset from the can, by default (-48, 30), and must fall within 20
    // either side of the tree's x and less than 20 above its foot. With the tree at (200, 300) the
    // foot is at y 270; a can at (240, 230) lands at (192, 260), a hit, while one at (240, 215)
    // lands 25 above the foot and misses. Can and tree positions are compared directly, so their
    // layers need the same origin and scale.
    if (is_watering && tree) {
      const double wx = x + num(wc, "landing_dx", -48), wy = y + num(wc, "landing_dy", 30);
      const double fy = tree->y + num(wc, "foot_dy", -30);
      const bool hit = std::abs(wx - tree->x) < num(wc, "hit_x", 20) && fy - wy > 0 && fy - wy < num(wc, "hit_y", 20);
      if (hit) {
        // A hit within the waiting time revokes the pending stop, so brief slips off the foot do
        // not interrupt the sway.
        cancel_timer("stop");
        tree->shake(true);
      } else if (!timers.get("stop")) {
        std::weak_ptr<Tree> wt = tree;
        // Just one stop timer runs at a time: further misses do not push it back, so the shaking
        // is called off 150 ms after the first miss by default. The callback removes its own
        // entry, or the next miss would believe a timer was still pending.
        timers.set("stop", lib_object::timers().after(num(wc, "stop_ms", 150), [w, wt](const engine::TimerEvent&) {
          if (auto s = w.lock()) s->timers.erase("stop");
          if (auto t = wt.lock()) t->shake(false);
        }));
      }
    }
    return true;
  }
  // Ended or cancelled.
  release_focus(e.id);
  held = false;
  is_watering = false;
  // The pending stop is dropped because the tree is told at once in the next step; the tree still
  // completes the sway cycle it is in.
  cancel_timer("stop");
  if (tree) tree->shake(false);
  if (auto p = hall.pet ? hall.pet() : nullptr) {
    p->set_eyes_target(nullptr);
    p->reset_eyes();
  }
  // Also prevents the stream's end callback from setting is_watering after a quick tap, when the
  // finger lifts before the stream has grown.
  for (const char* s : {"tilt", "stream", "back"}) cancel_transition(s);
  chain(*this, "tilt", items["can"], {{{{"rotation", 0}}, num(wc, "tilt_ms", 250), ""}});
  chain(*this, "stream", items["stream"], {{{{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, num(wc, "stream_out_ms", 150), ""}});
  if (flow_channel && sounds::audio()) sounds::audio()->fade_out(flow_channel, num(wc, "fade_ms", 200));
  // Cleared even if there was nothing to fade, so the next pick-up can start the sound again.
  flow_channel = 0;
  if (rest) {
    // The can stays in the front layer during the flight and returns to the middle layer on
    // landing. The room is asked for anew, as it may be gone by then.
    chain(*this, "back", self, {{{{"x", rest->first}, {"y", rest->second}}, num(wc, "back_ms", 250), ""}}, [w] {
      auto s = w.lock();
      auto* r = s && s->hall.room ? s->hall.room() : nullptr;
      if (!s || !r) return;
      rooms::play("watering_can_drop");
      r->layers["middle"]->insert(s);
    });
  }
  // Waits 100 ms and fades in over 150, so with the default flight of 250 ms the shadow is
  // complete just as the can lands.
  if (shadow)
    chain(*room, "watering_can_shadow", shadow,
          {{{{"xScale", 1}, {"yScale", 1}, {"alpha", num(wc, "shadow_back_alpha", 0.4)}}, 150, "inSine", 100}});
  return true;
}

// ---- the smoothie bar ----

bool smoothie_file_name_ok(const std::string& name) {
  // Accepts the prefix, then digits with at most one point, then the suffix.
  // "spa_smoothie_1712.5.png" passes; "spa_smoothie_.png" fails on its length,
  // "spa_smoothie_..png" for having no digit and "spa_smoothie_../1.png" at its second point's
  // slash. As no slash or backslash gets through, an accepted name stays directly within the
  // folder it is joined to.
  const std::string head = "spa_smoothie_", tail = ".png";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string mid = name.substr(head.size(), name.size() - head.size() - tail.size());
  int points = 0, digits = 0;
  for (char ch : mid) {
    if (ch == '.') ++points;
    else if (ch >= '0' && ch <= '9') ++digits;
    else return false;
  }
  return digits > 0 && points <= 1;
}

void reset_smoothie_hand_off() {
  // Only a smoothie picture of the documents folder is ever deleted.
  Json& session = globals().session;
  if (session.contains("last_smoothie_image")) {
    // A copy, because the entry is erased below while the value is still used for the name and the
    // log.
    const Json v = session["last_smoothie_image"];
    const std::string name = v.is_string() ? v.get<std::string>() : "";
    if (smoothie_file_name_ok(name)) {
      // With the error code the removal does not throw when the file cannot be deleted; the result
      // is ignored and the entry is cleared all the same.
      std::error_code ec;
      std::filesystem::remove(globals().documents_dir / name, ec);
    } else if (!name.empty() || !v.is_null()) {
      // A null entry is cleared silently; any other value that is no smoothie name, an empty
      // string included, is logged first.
      engine::log::always("SPA_RECEPTION", "last_smoothie_image is no smoothie picture, cleared: " + v.dump());
    }
    session.erase("last_smoothie_image");
    utils::saveSession();
  }
  // false is neither a string nor a number, so new_smoothie_desk finds no smoothie the next time
  // it builds the bar.
  if (auto* c = globals().composer)
    for (const char* k2 : {"spa_smoothie", "spa_smoothie_width", "spa_smoothie_height", "spa_smoothie_x_offset"}) c->set_variable(k2, false);
}

void SmoothieDesk::new_smoothie(const std::string& file, double width, double height, double x_offset) {
  const Json& sm = sec("smoothie");
  // Width, height and x_offset come in the picture's own units and are all scaled by k: at 0.3 a
  // 100 wide picture is shown 30 wide.
  const double k = num(sm, "scale", 0.3);
  auto s = std::make_shared<LibObject>();
  s->name = "smoothie";
  auto back = s->add_layer("back");
  auto front = s->add_layer("front");
  floor_shadow(*s, back, "shadow", width * k, 8, 0, 0);
  auto img = std::make_shared<Image>((globals().documents_dir / file).string(), width * k, height * k);
  img->name = "picture";
  img->x = x_offset * k;
  // Puts the origin 24 picture units above the lower edge by default, so the glass stands on the
  // coaster and not its margin: for a height of 200, (200 - 24) / 200 = 0.88. A height of 0 would
  // divide by zero and takes the lower edge instead.
  img->anchor_y = height > 0 ? (height - num(sm, "anchor_bottom", 24)) / height : 1;
  front->insert(img);
  s->items["picture"] = img;
  std::tie(s->x, s->y) = at(sm, "coaster", 42, -48);
  layers["front"]->insert(s);
  // The smoothie is held twice: in items, whose entry moves to the room while it is carried, and
  // in the smoothie member, which keeps it alive through that move.
  items["smoothie"] = s;
  smoothie = s;
  std::weak_ptr<SmoothieDesk> w = std::static_pointer_cast<SmoothieDesk>(shared_from_this());
  s->add_touch_listener([w](const TouchEvent& e) {
    auto d = w.lock();
    return d ? d->smoothie_touch(e) : true;
  });
}

// Drags the smoothie between the bar and the pet's mouth. Pick-up hands it from the desk to the
// room, moving opens or closes the mouth by distance, and release ends in drink or give_back.
bool SmoothieDesk::smoothie_touch(const TouchEvent& e) {
  auto* room = hall.room ? hall.room() : nullptr;
  auto s = std::dynamic_pointer_cast<LibObject>(smoothie);
  if (!room || !s) return true;
  const Json& sm = sec("smoothie");
  auto pet = hall.pet ? hall.pet() : nullptr;
  // Measured in content coordinates, since smoothie and pet have different parents. Without a pet
  // or a mouth point the result is 1e9, which is out of any sensible range.
  auto distance = [&] {
    double cx = 0, cy = 0;
    s->parent()->local_to_content(s->x, s->y, cx, cy);
    return pet && pet->mouth_point ? std::hypot(cx - pet->mouth_point->first, cy - pet->mouth_point->second) : 1e9;
  };
  const double range = num(sm, "mouth_range", 20);
  if (e.phase == TouchPhase::began) {
    s->set_focus(e.id);
    held = true;
    // Ends a flight from an earlier release, whose callback would otherwise hand the smoothie back
    // to the desk while it is being held.
    s->cancel_transition("fly");
    rooms::move_keeping_place(s, *room->layers["front"]);
    // The item entry follows the display object from the desk to the room. drink relies on this to
    // destroy it through the room, and give_back reverses it.
    items.erase("smoothie");
    room->items["smoothie"] = s;
    // Taken after the move, so it is in the coordinates of the room's front layer, and once, so a
    // grab in mid-flight does not replace it.
    if (!rest) rest = {s->x, s->y};
    double lx = 0, ly = 0;
    s->parent()->content_to_local(e.x, e.y, lx, ly);
    offset_x = lx - s->x;
    offset_y = ly - s->y;
    if (pet) {
      pet->set_eyes_target(s);
      pet->mouth_opened = false;
      // The mouth point is worked out once per pick-up and stays fixed during the drag; a pet that
      // moved meanwhile would not be followed.
      double mx = 0, my = 0;
      pet->local_to_content(pet->coords_mouth[0], pet->coords_mouth[1] + num(sm, "mouth_dy", 15), mx, my);
      pet->mouth_point = std::make_pair(mx, my);
    }
    rooms::play("smoothie_pickup");
    chain(*s, "shadow", s->items["shadow"], {{{{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 0}}, 100, "outSine"}});
    return true;
  }
  if (!held) return true;
  if (e.phase == TouchPhase::moved) {
    double lx = 0, ly = 0;
    s->parent()->content_to_local(e.x, e.y, lx, ly);
    s->x = lx - offset_x;
    s->y = ly - offset_y;
    if (pet) {
      const double d = distance();
      // The flag makes the events fire on crossing the border, not on each move: with a range of
      // 20, going from 25 to 18 opens the mouth once, 18 to 12 sends nothing, and 12 to 22 returns
      // to idle.
      if (d < range && !pet->mouth_opened) {
        pet->mouth_opened = true;
        lib_stats::dispatchEvent(Json{{"action", "open_mouth"}});
      } else if (d >= range && pet->mouth_opened) {
        pet->mouth_opened = false;
        lib_stats::dispatchEvent(Json{{"action", "idle"}});
      }
    }
    return true;
  }
  s->release_focus(e.id);
  held = false;
  if (pet) {
    pet->set_eyes_target(nullptr);
    pet->reset_eyes();
  }
  // Uses the same range as the dragging, so a smoothie released while the mouth is open is drunk.
  // No pet means it goes back.
  if (pet && distance() < range) drink();
  else give_back();
  return true;
}

// Flies the smoothie into the mouth and removes it on arrival. It expects the state smoothie_touch
// leaves: the item registered with the room and the mouth point set.
void SmoothieDesk::drink() {
  auto* room = hall.room ? hall.room() : nullptr;
  auto s = std::dynamic_pointer_cast<LibObject>(smoothie);
  auto pet = hall.pet ? hall.pet() : nullptr;
  if (!room || !s || !pet || !pet->mouth_point) return;
  const Json& sm = sec("smoothie");
  pet->mouth_opened = true;
  post(Json{{"action", "open_mouth"}});
  pet->mute();
  rooms::play("suck_food");
  // The tween works on x and y within the smoothie's parent, so the mouth point, kept in content
  // coordinates, is converted first.
  double lx = 0, ly = 0;
  s->parent()->content_to_local(pet->mouth_point->first + num(sm, "fly_dx", -4), pet->mouth_point->second + num(sm, "fly_dy", -7), lx, ly);
  const double k = num(sm, "fly_scale", 0.25);
  std::weak_ptr<SmoothieDesk> w = std::static_pointer_cast<SmoothieDesk>(shared_from_this());
  chain(*s, "fly", s, {{{{"x", lx}, {"y", ly}, {"xScale", k}, {"yScale", k}}, num(sm, "fly_ms", 500), "inSine"}}, [w] {
    auto d = w.lock();
    auto* r = d && d->hall.room ? d->hall.room() : nullptr;
    if (!d || !r) return;
    // Both holders have to let go: the room's item and the member.
    r->destroy_item("smoothie");
    d->smoothie.reset();
    post(Json{{"action", "eat"}});
    if (auto p = d->hall.pet ? d->hall.pet() : nullptr) p->mouth_opened = false;
    rooms::play("suck_food");
    // Comes last, once the smoothie is drunk: it deletes the picture file and clears the hand-off,
    // so the same smoothie does not reappear when the bar is built again.
    reset_smoothie_hand_off();
  });
}

// The flight happens in the room's front layer, where rest was measured; the smoothie becomes the
// desk's again on landing.
void SmoothieDesk::give_back() {
  auto s = std::dynamic_pointer_cast<LibObject>(smoothie);
  if (!s || !rest) return;
  const Json& sm = sec("smoothie");
  chain(*s, "shadow", s->items["shadow"], {{{{"xScale", 1}, {"yScale", 1}, {"alpha", 0.4}}, 150, "inSine", 100}});
  std::weak_ptr<SmoothieDesk> w = std::static_pointer_cast<SmoothieDesk>(shared_from_this());
  chain(*s, "fly", s, {{{{"x", rest->first}, {"y", rest->second}}, num(sm, "back_ms", 250), ""}}, [w] {
    auto d = w.lock();
    auto* r = d && d->hall.room ? d->hall.room() : nullptr;
    if (!d || !d->smoothie || !r) return;
    rooms::move_keeping_place(d->smoothie, *d->layers["front"]);
    // Erases the entry without destroying the object, unlike destroy_item in drink, because the
    // desk takes it over in the next step.
    r->items.erase("smoothie");
    d->items["smoothie"] = d->smoothie;
    rooms::play("smoothie_drop");
  });
}

namespace {
// A basket fruit or a decoration: a tap prop of the smoothie bar.
void add_tap_prop(LibObject& holder, const std::string& key, const std::string& file, double w, double h, double x, double y,
                  bool fruit, const Hall& hall) {
  // The holder needs a "front" layer, and the key must be unique among its items. Fruits get no
  // shadow; the decoration branch of the listener uses the one made here.
  auto p = std::make_shared<LibObject>();
  p->name = key;
  p->x = x;
  p->y = y;
  auto back = p->add_layer("back");
  auto front = p->add_layer("front");
  if (!fruit) floor_shadow(*p, back, "shadow", w, 6, 0, 0);
  auto img = picture(*p, front, "picture", file, w, h, 0, -h / 2);
  holder.layers["front"]->insert(p);
  holder.items[key] = p;
  std::weak_ptr<LibObject> wp = p;
  auto send = hall.send;
  p->add_touch_listener([wp, send, fruit](const TouchEvent& e) {
    auto s = wp.lock();
    if (e.phase != TouchPhase::began || !s || s->props.value("is_busy", false)) return true;
    s->props["is_busy"] = true;
    auto pic = s->items["picture"];
    auto done = [wp] {
      if (auto s2 = wp.lock()) s2->props["is_busy"] = false;
    };
    if (fruit) {
      rooms::play("fruit_touch");
      const Json& f = sec("fruit");
      // The resting height is remembered on the first tap, so each later hop returns to the same
      // height and no drift can build up.
      const double r = pic->props.contains("rest_y") ? pic->props["rest_y"].get<double>() : pic->y;
      pic->props["rest_y"] = r;
      std::vector<Step> wobble;
      for (std::size_t k = 0; k < 4; ++k) wobble.push_back({{{"rotation", idx(f, "angles", k, 0)}}, idx(f, "times", k, 100), ""});
      // After the rise the fall and the wobble run side by side on y and rotation. The wobble
      // frees the prop; at the fallback times it takes 4 x 100 ms, longer than the 300 ms fall.
      chain(*s, "hop", pic, {{{{"y", r - num(f, "rise", 30)}}, num(f, "rise_ms", 150), "outSine"}}, [wp, r, f, wobble, done] {
        auto s2 = wp.lock();
        if (!s2) return;
        engine::tween::Params fall(num(f, "fall_ms", 300));
        // This bounce is a function, while the steps of chain take an easing name, so the fall is
        // started directly and stored among the transitions itself.
        fall.easing_fn = lib_easings::myOutBounceOnceFixed(1);
        s2->transitions.set("fall", lib_object::tweens().to(s2->items["picture"], {{"y", r}}, fall));
        chain(*s2, "wobble", s2->items["picture"], wobble, done);
      });
    } else {
      rooms::play("candy_shaker");
      const Json& d = sec("decoration");
      // The hop moves the layer and the squash scales the picture inside it, so the two do not
      // fight over one node. The first squash step waits for the rise.
      hop(*s, "hop", s->layers["front"], s->items["shadow"], num(sec("hop"), "fall_ms", 300));
      std::vector<Step> squash;
      for (std::size_t k = 0; k < 4; ++k)
        squash.push_back({{{"xScale", idx(d, "scales_x", k, 1)}, {"yScale", idx(d, "scales_y", k, 1)}}, idx(d, "times", k, 100), "",
                          k == 0 ? num(sec("hop"), "rise_ms", 150) : 0});
      chain(*s, "squash", pic, squash, done);
    }
    if (send) send("touch_food_table");
    return true;
  });
}
}  // namespace

std::shared_ptr<SmoothieDesk> new_smoothie_desk(const Hall& hall) {
  auto d = std::make_shared<SmoothieDesk>();
  d->hall = hall;
  for (const char* l : {"back", "front", "interface"}) d->add_layer(l)->name = l;
  const Json& sd = sec("smoothie_desk");
  picture(*d, d->layers["back"], "desk", "smoothie_desk.png", idx(sd, "desk", 2, 150), idx(sd, "desk", 3, 62), idx(sd, "desk", 0, 0),
          idx(sd, "desk", 1, -30));
  // The basket with its four fruits.
  const auto bp = at(sd, "basket", -48, -74);
  auto basket = std::make_shared<LibObject>();
  basket->name = "basket";
  basket->x = bp.first;
  basket->y = bp.second;
  basket->add_layer("back");
  basket->add_layer("front");
  floor_shadow(*d, d->layers["front"], "basket_shadow", 40, 8, bp.first, bp.second + 2);
  picture(*basket, basket->layers["back"], "basket_back", "smoothie_basket_back.png", 40, 16, 0, -6);
  const char* fruits[] = {"smoothie_orange.png", "smoothie_pear.png", "smoothie_apple_red.png", "smoothie_apple_green.png"};
  // The fruits stand 8 apart at x -12, -4, 4 and 12, with y alternating between -8 and -12 for a
  // staggered row.
  for (int i = 0; i < 4; ++i)
    add_tap_prop(*basket, "fruit_" + std::to_string(i + 1), fruits[i], 16, 18, -12.0 + i * 8, -8.0 - (i % 2) * 4, true, hall);
  // Added to the basket after its two layers, so it covers the lower part of the fruits.
  picture(*basket, nullptr, "basket_front", "smoothie_basket_front.png", 42, 14, 0, -4);
  d->layers["front"]->insert(basket);
  d->items["basket"] = basket;
  // The blender leads to the smoothie maker, as the button does.
  floor_shadow(*d, d->layers["front"], "blender_shadow", 30, 6, idx(sd, "blender", 0, -6), idx(sd, "blender", 1, -86) + 30);
  auto blender = picture(*d, d->layers["front"], "blender", "smoothie_maker.png", idx(sd, "blender", 2, 34), idx(sd, "blender", 3, 62),
                         idx(sd, "blender", 0, -6), idx(sd, "blender", 1, -86));
  std::weak_ptr<SmoothieDesk> w = d;
  // Shared by blender and button. The button is made further down, which works because s->button
  // is read when the tap comes, not when this is created. The weak pointer keeps the desk from
  // owning itself through its own listeners.
  auto go = [w] {
    auto s = w.lock();
    if (!s) return;
    sounds::buttonSound();
    if (s->hall.go_to_minigame) s->hall.go_to_minigame("spa_smoothie", s->button);
  };
  // The blender reacts as the finger goes down, the button on release.
  blender->add_touch_listener([go](const TouchEvent& e) {
    if (e.phase == TouchPhase::began) go();
    return true;
  });
  floor_shadow(*d, d->layers["front"], "coaster_shadow", 30, 6, idx(sd, "coaster", 0, 42), idx(sd, "coaster", 1, -64) + 4);
  picture(*d, d->layers["front"], "coaster", "smoothie_coaster.png", idx(sd, "coaster", 2, 34), idx(sd, "coaster", 3, 8),
          idx(sd, "coaster", 0, 42), idx(sd, "coaster", 1, -64));
  add_tap_prop(*d, "decoration_2", "smoothie_decor2.png", 14, 28, idx(sd, "decoration_2", 0, 16), idx(sd, "decoration_2", 1, -72), false, hall);
  add_tap_prop(*d, "decoration_1", "smoothie_decor1.png", 14, 28, idx(sd, "decoration_1", 0, 64), idx(sd, "decoration_1", 1, -72), false, hall);
  // The smoothie made in the bar, when the hand-off names a picture that is there.
  if (auto* c = globals().composer) {
    // The three required values are checked by type before the file is looked up, so a cleared
    // hand-off skips the smoothie. A missing offset counts as 0.
    const Json file = c->get_variable("spa_smoothie"), width = c->get_variable("spa_smoothie_width"),
               height = c->get_variable("spa_smoothie_height"), offset = c->get_variable("spa_smoothie_x_offset");
    if (file.is_string() && width.is_number() && height.is_number() &&
        std::filesystem::is_regular_file(globals().documents_dir / file.get<std::string>()))
      d->new_smoothie(file.get<std::string>(), width.get<double>(), height.get<double>(), offset.is_number() ? offset.get<double>() : 0);
  }
  const Json& sm = sec("smoothie");
  d->button = [&] {
    engine::widgets::ButtonOptions o;
    o.id = "button";
    o.width = o.height = num(sm, "button_size", 40);
    o.default_look = std::make_shared<Image>(std::string(kImages) + "button_smoothie_off.png", o.width, o.height);
    o.over_look = std::make_shared<Image>(std::string(kImages) + "button_smoothie_on.png", o.width, o.height);
    o.on_release = [go](const engine::widgets::ButtonEvent&) { go(); };
    return engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
  }();
  d->button->name = "smoothie_button";
  std::tie(d->button->x, d->button->y) = at(sm, "button", -10, 30);
  d->layers["interface"]->insert(d->button);
  d->items["button"] = d->button;
  return d;
}

// ---- the front desk ----

void FrontDesk::receptionist_loop() {
  // Each run posts one receptionist action with a callback that calls this method again, which
  // keeps her animated without a timer. The chain ends when the desk or the receptionist is gone.
  if (!receptionist || receptionist->destroyed()) return;
  std::weak_ptr<FrontDesk> w = std::static_pointer_cast<FrontDesk>(shared_from_this());
  post(Json{{"action", "receptionist"}, {"event_id", "nurse"}, {"anim_callback", event_callbacks::add([w](Json&) {
                                                                  if (auto s = w.lock(); s && !s->destroyed()) s->receptionist_loop();
                                                                })}});
}

void FrontDesk::add_reception_character() {
  const Json& fd = sec("front_desk");
  lib_character::Options o;
  // Has to match the event_id in receptionist_loop, which addresses her by it.
  o.event_id = "nurse";
  o.custom_skin_data = fd.value("receptionist_looks", Json{{"color", 5}, {"eyes_color", 5}, {"eyelashes", 1}, {"costume", 33}});
  o.force_no_follow_eyes = true;
  o.cant_talk = true;
  o.cant_walk = true;
  o.char_touch = false;
  o.can_touch_through = true;
  o.char_flip = false;
  o.is_dirty = false;
  receptionist = lib_character::new_character(o);
  receptionist->name = "reception_character";
  std::tie(receptionist->x, receptionist->y) = at(fd, "receptionist", 6, -40);
  receptionist->events_sound_channel = static_cast<int>(num(fd, "events_sound_channel", 31));
  receptionist->events_sound_volume = num(fd, "events_sound_volume", 0.9);
  // The middle layer puts her in front of the chair and behind the counter, whatever the order of
  // building.
  layers["middle"]->insert(receptionist);
  items["reception_character"] = receptionist;
  // Started last, when the character is complete and in place.
  receptionist_loop();
}

std::shared_ptr<FrontDesk> new_front_desk(const Hall& hall) {
  auto d = std::make_shared<FrontDesk>();
  for (const char* l : {"back", "middle", "front"}) d->add_layer(l)->name = l;
  const Json& fd = sec("front_desk");
  auto front = d->layers["front"];
  picture(*d, d->layers["back"], "chair", "chair.png", idx(fd, "chair", 2, 60), idx(fd, "chair", 3, 70), idx(fd, "chair", 0, 0),
          idx(fd, "chair", 1, -74));
  picture(*d, front, "counter", "reception_desk.png", idx(fd, "counter", 2, 170), idx(fd, "counter", 3, 72), idx(fd, "counter", 0, 0),
          idx(fd, "counter", 1, -34));
  // Builds a prop from parts given as name and size. The name serves as item key and, with ".png",
  // as file name; the order of the list is the drawing order, which sets the plant between the
  // back and front of its pot.
  const auto hopper = [&](const std::string& key, const std::vector<std::pair<std::string, std::pair<double, double>>>& parts,
                          std::pair<double, double> where) {
    auto p = std::make_shared<LibObject>();
    p->name = key;
    std::tie(p->x, p->y) = where;
    floor_shadow(*p, nullptr, "shadow", 28, 6, 0, 0);
    for (const auto& part : parts) picture(*p, nullptr, part.first, part.first + ".png", part.second.first, part.second.second, 0, -part.second.second / 2);
    front->insert(p);
    d->items[key] = p;
    return p;
  };
  // The bamboo hops; its plant rises higher and squashes.
  auto bamboo = hopper("bamboo", {{"bamboo_pot_back", {26, 20}}, {"bamboo_plant", {26, 56}}, {"bamboo_pot_front", {26, 18}}}, at(fd, "bamboo", -64, -74));
  std::weak_ptr<LibObject> wb = bamboo;
  bamboo->add_touch_listener([wb](const TouchEvent& e) {
    auto b = wb.lock();
    if (e.phase != TouchPhase::began || !b || b->props.value("is_busy", false)) return true;
    b->props["is_busy"] = true;
    rooms::play("vase_jump");
    const Json& bt = sec("bamboo");
    const double fall = num(bt, "fall_ms", 300);
    hop(*b, "back", b->items["bamboo_pot_back"], nullptr, fall);
    hop(*b, "front", b->items["bamboo_pot_front"], b->items["shadow"], fall);
    // The plant's own rise, 33 over 165 ms by default, sets it apart from the pot, and the end of
    // its hop is what frees the bamboo for the next tap.
    hop(*b, "plant", b->items["bamboo_plant"], nullptr, fall, [wb] {
      if (auto b2 = wb.lock()) b2->props["is_busy"] = false;
    }, num(bt, "rise", 33), num(bt, "rise_ms", 165));
    return true;
  });
  // The salt lamp: off at build; each touch switches it and squashes it.
  auto lamp = std::make_shared<LibObject>();
  lamp->name = "salt_lamp";
  std::tie(lamp->x, lamp->y) = at(fd, "salt_lamp", 58, -80);
  floor_shadow(*lamp, nullptr, "shadow", 22, 6, 0, 0);
  picture(*lamp, nullptr, "lamp", "salt_lamp.png", 20, 26, 0, -13);
  auto glow = picture(*lamp, nullptr, "glow", "salt_lamp_add.png", 50, 50, 0, -14);
  glow->set_blend("add");
  glow->alpha = num(sec("salt_lamp"), "glow_alpha", 0.25);
  glow->is_visible = false;
  lamp->props["is_on"] = false;
  front->insert(lamp);
  d->items["salt_lamp"] = lamp;
  std::weak_ptr<LibObject> wl = lamp;
  auto send = hall.send;
  // The listener sits on the lamp picture, not on the whole prop, so the 50 x 50 glow does not
  // widen the area that reacts.
  lamp->items["lamp"]->add_touch_listener([wl, send](const TouchEvent& e) {
    auto l = wl.lock();
    if (e.phase != TouchPhase::began || !l || l->props.value("is_busy", false)) return true;
    l->props["is_busy"] = true;
    const bool on = !l->props.value("is_on", false);
    l->props["is_on"] = on;
    l->items["glow"]->is_visible = on;
    rooms::play(on ? "desk_light_on" : "desk_light_off");
    const Json& st = sec("salt_lamp");
    // Lamp and shadow run the same four steps under separate names, so neither replaces the other.
    // Their callbacks come at about the same time, and the lamp's alone clears is_busy. The glow
    // is not squashed.
    for (const char* part : {"lamp", "shadow"}) {
      std::vector<Step> steps;
      for (std::size_t k = 0; k < 4; ++k)
        steps.push_back({{{"xScale", idx(st, "scales_x", k, 1)}, {"yScale", idx(st, "scales_y", k, 1)}}, idx(st, "times", k, 100), ""});
      chain(*l, part, l->items[part], steps, [wl, part] {
        if (auto l2 = wl.lock(); l2 && std::string(part) == "lamp") l2->props["is_busy"] = false;
      });
    }
    if (send) send(on ? "turn_light_on" : "turn_light_off");
    return true;
  });
  const auto mouse = at(fd, "mouse", -16, -72);
  floor_shadow(*d, front, "mouse_shadow", 12, 4, mouse.first, mouse.second);
  picture(*d, front, "computer_mouse", "computer_mouse.png", 10, 6, mouse.first, mouse.second - 3);
  const auto comp = at(fd, "computer", 16, -92);
  floor_shadow(*d, front, "computer_shadow", 36, 6, comp.first, comp.second + 20);
  picture(*d, front, "computer_add", "computer_add.png", 34, 26, comp.first, comp.second);
  picture(*d, front, "computer", "computer.png", 38, 40, comp.first, comp.second);
  // The statue jumps and rocks; the desk's own touch handler serves it.
  const auto st = at(fd, "statue", 38, -84);
  auto statue_shadow = floor_shadow(*d, front, "statue_shadow", 18, 5, st.first, st.second + 12);
  auto statue = picture(*d, front, "statue", "statue.png", 18, 26, st.first, st.second);
  std::weak_ptr<engine::display::Node> wst = statue, wss = statue_shadow;
  std::weak_ptr<FrontDesk> wd = d;
  statue->add_touch_listener([wd, wst, wss](const TouchEvent& e) {
    auto desk = wd.lock();
    auto s = wst.lock();
    if (e.phase != TouchPhase::began || !desk || !s || s->props.value("is_busy", false)) return true;
    s->props["is_busy"] = true;
    rooms::play("statue_jump");
    const Json& t = sec("statue");
    // As with the basket fruits, the height of the first tap is kept and reused for all later
    // jumps.
    const double r = s->props.contains("rest_y") ? s->props["rest_y"].get<double>() : s->y;
    s->props["rest_y"] = r;
    chain(*desk, "statue", s, {{{{"y", r - num(t, "rise", 30)}}, num(t, "rise_ms", 150), "outSine"}, {{{"y", r}}, num(t, "fall_ms", 200), "inSine"}});
    // The rocking waits 150 + 100 ms by default, so it begins 100 ms into the 200 ms fall. Its
    // seven 50 ms steps then end at 600 ms, after the landing at 350, which is why it and not the
    // jump clears is_busy.
    std::vector<Step> rock;
    for (std::size_t k = 0; k < 7; ++k)
      rock.push_back({{{"rotation", idx(t, "angles", k, 0)}}, idx(t, "times", k, 50), "", k == 0 ? num(t, "rise_ms", 150) + num(t, "rock_delay_ms", 100) : 0});
    chain(*desk, "statue_rock", s, rock, [wst] {
      if (auto s2 = wst.lock()) s2->props["is_busy"] = false;
    });
    // The shadow shrinks and fades with the rise and returns with the fall, using the same
    // durations as the jump.
    if (auto sh = wss.lock())
      chain(*desk, "statue_shadow", sh,
            {{{{"xScale", 0.6}, {"yScale", 0.6}, {"alpha", 0.15}}, num(t, "rise_ms", 150), "outSine"},
             {{{"xScale", 1}, {"yScale", 1}, {"alpha", 0.4}}, num(t, "fall_ms", 200), "inSine"}});
    return true;
  });
  // Needs the finished shared pointer, because receptionist_loop calls shared_from_this, so it
  // could not run from a constructor.
  d->add_reception_character();
  return d;
}

}  // namespace game::spa
