/*
 * Builds the sauna scene and runs what happens in it: the steam over the stones, the sandglass,
 * the tipping bucket, the pet and a second dog. construct() fills the room's layers and its items
 * map, and the room's methods then find their nodes by key in that map. Touches start transitions
 * and timers kept in named slots, so a new action can cancel the one it replaces. Clips are
 * requested by posting "stats_update" events, whose end callbacks keep the idle loops going.
 * Numbers come from the sauna data table, with the defaults given in the code.
 */
#include "game/spa/spa_sauna.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/audio/audio.hpp"
#include "engine/particles/kit.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;
using engine::display::Node;
using engine::display::NodePtr;

namespace {
constexpr const char* kSauna = "images/spa/sauna/";
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double at(const Json& j, const char* k, std::size_t i, double f) { return utils::number_at(j, k, i, f); }
// Returns one section of the sauna data, or a shared empty object when the section is missing or
// not an object. A reader then falls back to its own default number instead of failing.
const Json& sec(const char* k) {
  static const Json empty = Json::object();
  const Json& d = sauna_data();
  return d.contains(k) && d[k].is_object() ? d[k] : empty;
}
// Adds the image to the layer but not to any items map. A caller that must find the picture again
// by key stores the returned node itself.
NodePtr picture(const engine::display::GroupPtr& layer, const std::string& name, const std::string& file, double w, double h, double x = 0,
                double y = 0) {
  auto img = std::make_shared<Image>(std::string(kSauna) + file, w, h);
  img->name = name;
  img->x = x;
  img->y = y;
  layer->insert(img);
  return img;
}
engine::tween::Params ease(double ms, const std::string& e = {}, double delay = 0) {
  engine::tween::Params p(ms, e);
  p.delay = delay;
  return p;
}

// The stones' glow flickers in cycles: N swings from the cycle's start to a drawn target and back.
void glow_cycle(lib_object::LibObject& stones, double from);

// Runs one upward half of the flicker and chains the rest through completion callbacks. With k = 3
// the alpha goes to the target and back three times, then once more to the target, where a new
// cycle begins. The callbacks hold a weak pointer and test destroyed(), so the endless chain ends
// with the stones instead of keeping them alive.
void glow_swing(lib_object::LibObject& stones, double from, double target, double d, int k) {
  std::weak_ptr<Node> w = stones.shared_from_this();
  engine::tween::Params up = ease(d, "outSine", d / 4);
  up.on_complete = [w, from, target, d, k] {
    auto s = std::static_pointer_cast<lib_object::LibObject>(w.lock());
    if (!s || s->destroyed()) return;
    if (k == 0) {
      // The new cycle takes the alpha reached just now as its start, so the glow does not jump
      // between cycles.
      glow_cycle(*s, s->items["stones_red"]->alpha);
      return;
    }
    engine::tween::Params back = ease(d, "inSine", d / 2);
    back.on_complete = [w, from, target, d, k] {
      auto s2 = std::static_pointer_cast<lib_object::LibObject>(w.lock());
      if (s2 && !s2->destroyed()) glow_swing(*s2, from, target, d, k - 1);
    };
    s->transitions.set("glow", lib_object::tweens().to(s->items["stones_red"], {{"alpha", from}}, back));
  };
  stones.transitions.set("glow", lib_object::tweens().to(stones.items["stones_red"], {{"alpha", target}}, up));
}

void glow_cycle(lib_object::LibObject& stones, double from) {
  auto& r = rt().random();
  double target = static_cast<double>(r(35, 55)) / 100;
  for (int i = 1; i < 11 && !(std::abs(from - target) > 0.05 && std::abs(from - target) < 0.2); ++i) target = static_cast<double>(r(35, 55)) / 100;
  // The time grows with the distance, so near and far targets change at about the same pace. From
  // 0.5 to 0.4 it is 0.1 * 7500 = 750 ms plus 1 to 100 ms.
  const double d = std::abs(from - target) * 7500 + static_cast<double>(r(1, 100));
  glow_swing(stones, from, target, d, static_cast<int>(r(3, 6)));
}

}  // namespace

const Json& sauna_data() { return data_table("data/spa/sauna.json", "SPA_SAUNA"); }

// Returns the first drawn colour that differs from the pet's, counting 1 and 11 as the same
// colour. The bound keeps a source that repeats itself from looping forever. After that the lowest
// fitting number is taken: 1 for a pet of colour 5, but 2 for a pet of colour 1 or 11.
int extra_dog_colour(int pet_colour, const std::function<int()>& draw, int bound) {
  auto fits = [pet_colour](int c) { return c != pet_colour && !((c == 1 && pet_colour == 11) || (c == 11 && pet_colour == 1)); };
  for (int i = 0; i < bound; ++i) {
    const int c = draw();
    if (fits(c)) return c;
  }
  for (int c = 1; c <= 11; ++c)
    if (fits(c)) {
      utils::print_debug("Spa sauna", {"second dog's colour drawn " + std::to_string(bound) + " times without a fit; taking " + std::to_string(c)});
      return c;
    }
  // At most two of the eleven colours are refused for a pet, so the loop above finds one before
  // this line is reached.
  return 1;
}

// Gives null before the dog has been put into items, so callers test the result.
std::shared_ptr<lib_character::Character> SaunaRoom::dog(bool extra) const {
  auto it = items.find(extra ? "extra_character" : "character");
  return it == items.end() ? nullptr : std::dynamic_pointer_cast<lib_character::Character>(it->second);
}

// Posts a clip for one dog and chooses what follows it. Idle clips get a callback that continues
// the idle loop, and most others get one that returns to idle. An empty name means idle. Without
// force, asking for the clip already noted in curr_animation posts nothing.
void SaunaRoom::set_character_animation(const std::string& name, bool force, bool extra) {
  auto d = dog(extra);
  if (!d) return;
  std::string action = name.empty() ? "sauna_idle" : name;
  const bool seated = d->props.value("on_towel", false);
  // Only the plain idle is swapped for its seated form. Callbacks can therefore ask for
  // "sauna_idle" without knowing where the dog is, while other clips must be named in their seated
  // form by the caller.
  if (seated && action == "sauna_idle") action = "sauna_sit_idle";
  std::weak_ptr<SaunaRoom> w = std::static_pointer_cast<SaunaRoom>(shared_from_this());
  Json cb;
  if (action == "sauna_idle" || action == "sauna_sit_idle") {
    const bool sit = action == "sauna_sit_idle";
    cb = event_callbacks::add([w, sit, extra](Json&) {
      auto s = w.lock();
      if (!s || s->destroyed()) return;
      ++s->idle_count;
      // With the default numbers the first idle's end brings the count to 1 and plays idle again.
      // The second brings it to 2, which plays the random clip and resets the count.
      const bool random = s->idle_count >= constants::num("anim_idle_cnt_before_random", 2) &&
                          (s->idle_count >= constants::num("anim_idle_cnt_force_random", 2) ||
                           rt().random()(1, 100) <= constants::num("anim_random_probability", 100));
      if (random) s->idle_count = 0;
      // force is needed here, because the next idle usually has the same name as the one that just
      // ended and would otherwise be dropped as already playing.
      s->set_character_animation(random ? (sit ? "sauna_sit_random" : "sauna_random") : (sit ? "sauna_sit_idle" : "sauna_idle"), true, extra);
    });
  } else if (action == "sauna_brush_start") {
    // The variant is picked before the comparison with curr_animation, so it is the numbered name
    // that is compared and stored. No return to idle is attached to it.
    action = rt().random()(1, 2) == 1 ? "sauna_brush_start_1" : "sauna_brush_start_2";
  } else if (action != "sauna_towel_start" && action != "sauna_towel" && action != "sauna_sit_pleased_start") {
    // The towel clips and "sauna_sit_pleased_start" are left out of this branch, so they do not
    // lead back to idle by themselves. Whoever starts them has to request the next clip.
    cb = event_callbacks::add([w, extra](Json&) {
      if (auto s = w.lock(); s && !s->destroyed()) s->set_character_animation("sauna_idle", false, extra);
    });
  }
  if (action == d->props.value("curr_animation", "") && !force) return;
  d->props["curr_animation"] = action;
  Json e{{"action", action}};
  if (!cb.is_null()) e["anim_callback"] = cb;
  // The event id directs the clip to the second dog. The pet's events go out without one.
  if (extra) e["event_id"] = "extra_character";
  rt().bus().post("stats_update", e);
}

// Keeps the second dog's own idle loop, with a counter apart from the pet's idle_count. Each call
// posts one seated clip whose end callback calls this method again.
void SaunaRoom::extra_idle() {
  auto d = dog(true);
  if (!d) return;
  const Json& xd = sec("extra_dog");
  std::string action = "sauna_sit_idle";
  if (!d->props.value("idle_started", false)) {
    d->props["idle_started"] = true;
    extra_idle_count = 1;
  } else {
    ++extra_idle_count;
    // With the defaults, counts 1 and 2 give the plain idle, counts 3 to 5 give the random clip
    // with a chance of 50 in 100, and count 6 forces it. The reset to 0 makes the next call count
    // as 1.
    if (extra_idle_count >= num(xd, "random_after", 3) &&
        (extra_idle_count >= num(xd, "random_force", 6) || rt().random()(1, 100) <= num(xd, "random_probability", 50))) {
      extra_idle_count = 0;
      action = "sauna_sit_random";
    }
  }
  d->props["curr_animation"] = action;
  std::weak_ptr<SaunaRoom> w = std::static_pointer_cast<SaunaRoom>(shared_from_this());
  Json cb = event_callbacks::add([w](Json&) {
    if (auto s = w.lock(); s && !s->destroyed()) s->extra_idle();
  });
  rt().bus().post("stats_update", Json{{"action", action}, {"event_id", "extra_character"}, {"anim_callback", cb}});
}

// Starts or stops the steam together with the fog. x is in content coordinates and the colour
// parts run from 0 to 255, where a missing part counts as 255, so no colour at all gives white
// steam.
void SaunaRoom::steam(bool on, double x, std::optional<double> r, std::optional<double> g, std::optional<double> b) {
  auto stones = std::dynamic_pointer_cast<lib_object::LibObject>(items["stones"]);
  if (!stones) return;
  auto& kit = lib_particles::particles();
  if (!on) {
    if (kit.has_emitter("E_SPA_SAUNA_STEAM")) kit.stop("E_SPA_SAUNA_STEAM");
    // Empty values only cancel a colour change under way. The fog keeps its present tint while it
    // fades out.
    set_fog_color(std::nullopt, std::nullopt, std::nullopt);
    show_fog(false);
    return;
  }
  const double cr = r.value_or(255) / 255, cg = g.value_or(255) / 255, cb = b.value_or(255) / 255;
  double lx = 0, ly = 0;
  // The content x is turned into the stones' own space and held within 15 units of their middle,
  // so the steam rises from the stones even when x lies far to the side.
  stones->content_to_local(x, 0, lx, ly);
  lx = std::clamp(lx, -15.0, 15.0);
  // The emitter is looked up by a name in the shared kit, so its presence does not prove that it
  // hangs on these stones. The "steaming" mark on the stones tells that, and without it the
  // emitter is set up with their middle layer as its group.
  if (!kit.has_emitter("E_SPA_SAUNA_STEAM") || !stones->props.value("steaming", false)) {
    lib_particles::Options o;
    o.x = lx;
    o.y = -30;
    o.group = stones->layers["middle"];
    o.drawParent = stones->layers["middle"];
    o.play = true;
    lib_particles::spa_sauna_steam(o);
    stones->props["steaming"] = true;
  } else {
    kit.set_position("E_SPA_SAUNA_STEAM", lx, -30);
    kit.start("E_SPA_SAUNA_STEAM");
  }
  kit.set("P_SPA_SAUNA_STEAM", "tint", Json::array({cr, cg, cb}));
  set_fog_color(cr, cg, cb);
  show_fog(true);
}

// Fades the fog's tint to the given colour, with parts from 0 to 1. If one part is missing, a
// running change is stopped and the tint stays as it is.
void SaunaRoom::set_fog_color(std::optional<double> r, std::optional<double> g, std::optional<double> b) {
  cancel_transition("fog_color");
  if (!r || !g || !b || !items.count("fog")) return;
  auto fog = items["fog"];
  std::weak_ptr<Node> wf = fog;
  // Each field reads and writes one part of the tint through a weak pointer. A tween that outlives
  // the fog then reads 0 and writes nothing.
  auto field = [wf](int i) {
    return engine::tween::Field{[wf, i] {
                                  auto f = wf.lock();
                                  return f ? static_cast<double>(i == 0 ? f->tint.r : i == 1 ? f->tint.g : f->tint.b) : 0.0;
                                },
                                [wf, i](double v) {
                                  auto f = wf.lock();
                                  if (!f) return;
                                  (i == 0 ? f->tint.r : i == 1 ? f->tint.g : f->tint.b) = static_cast<float>(v);
                                },
                                0};
  };
  engine::tween::FieldTarget t;
  for (int i = 0; i < 3; ++i) t.fields.push_back(field(i));
  t.fields[0].value = *r;
  t.fields[1].value = *g;
  t.fields[2].value = *b;
  t.key = fog.get();
  t.owner = std::weak_ptr<const void>(fog);
  transitions.set("fog_color", lib_object::tweens().to(t, ease(num(sec("fog"), "colour_ms", 1000))));
}

// Fades the fog in or out, with a duration that depends on how dense it is now, so a change of
// direction halfway takes less time.
void SaunaRoom::show_fog(bool on) {
  auto fog = items.count("fog") ? items["fog"] : nullptr;
  if (!fog) return;
  const Json& f = sec("fog");
  const char* mine = on ? "fog_rise" : "fog_fall";
  const char* other = on ? "fog_fall" : "fog_rise";
  // A repeated call in the same direction leaves the running fade alone instead of starting its
  // delay again. The opposite fade is cancelled below because both write the same alpha.
  if (transitions.contains(mine)) return;
  cancel_transition(other);
  if (on) {
    // From alpha 0 the rise takes (0.5 - 0) * 10000 = 5000 ms, and from 0.3 it takes 2000 ms.
    // Above 0.5 the product is negative, so it is raised to 0 before use.
    const double ms = (num(f, "rise_from", 0.5) - fog->alpha) * num(f, "rise_factor", 10000);
    transitions.set(mine, lib_object::tweens().to(fog, {{"alpha", num(f, "alpha", 0.6)}}, ease(std::max(ms, 0.0), "", num(f, "delay_ms", 500))));
  } else {
    // From alpha 0.6 the fall takes 12000 ms and begins after 500 + 6000 ms, so dense fog also
    // lingers longer before it thins.
    const double ms = fog->alpha * num(f, "fall_factor", 20000);
    transitions.set(mine, lib_object::tweens().to(fog, {{"alpha", 0}}, ease(ms, "", num(f, "delay_ms", 500) + ms / 2)));
  }
}

// The sandglass: three copies of it, fainter ones trailing while it turns, each with two
// sprites, one for each way up; the one that shows runs its sand down.
namespace {
std::shared_ptr<engine::display::Sprite> clock_sprite(lib_object::LibObject& clock, int group, int k) {
  auto it = clock.items.find("sand_" + std::to_string(group) + "_" + std::to_string(k));
  return it == clock.items.end() ? nullptr : std::dynamic_pointer_cast<engine::display::Sprite>(it->second);
}
}  // namespace

// Swaps which of the two sprites shows, turns the three copies by half a turn and restarts the
// sand when they arrive. is_busy refuses further turns until the last copy has landed.
void SaunaRoom::turn_clock() {
  auto clock = std::dynamic_pointer_cast<lib_object::LibObject>(items["clock"]);
  if (!clock || clock->props.value("is_busy", false)) return;
  clock->props["is_busy"] = true;
  rooms::play("sandglass_turn");
  const int old_k = static_cast<int>(clock->props.value("visible_clock", 1.0));
  // The visible number alternates between 1 and 2, since 3 - 1 = 2 and 3 - 2 = 1.
  const int new_k = 3 - old_k;
  clock->props["visible_clock"] = new_k;
  // The copies of this turn agree on one start frame through this property. A value left from the
  // last turn would be taken as already fixed, so it is removed first.
  clock->props.erase("start_frame");
  // The sand sound of the last turn may still be running. Its channel is forgotten after the fade
  // so that nothing later fades a channel that may belong to another sound.
  if (clock->props.contains("sound_channel")) {
    if (sounds::audio()) sounds::audio()->fade_out(clock->props["sound_channel"].get<int>(), 200);
    clock->props.erase("sound_channel");
  }
  const Json& c = sec("clock");
  std::weak_ptr<Node> w = clock;
  for (int i = 1; i <= 3; ++i) {
    const std::string g = "clock_" + std::to_string(i);
    for (const char* t : {"", "_new", "_old"}) clock->cancel_transition(g + t);
    auto olds = clock_sprite(*clock, i, old_k), news = clock_sprite(*clock, i, new_k);
    if (!olds || !news) continue;
    // Both sprites are stopped before the frame is read, so the sand stands still during the turn
    // and the start frame matches what was on screen.
    olds->pause();
    news->pause();
    const int shown = olds->sheet_frame();
    // Copy 3, the opaque one, starts at once, copy 2 after 30 ms and copy 1 after 60 ms by
    // default. Copy 3 is therefore normally the one that fixes the start frame, and copy 1 lands
    // last.
    const double lag = (3 - i) * num(c, "lag_ms", 30);
    engine::tween::Params turn = ease(num(c, "turn_ms", 300), "outSine", lag);
    turn.on_complete = [w, i, shown, old_k, new_k] {
      auto k = std::static_pointer_cast<lib_object::LibObject>(w.lock());
      if (!k || k->destroyed()) return;
      // The first copy to arrive fixes the start: the sand that had run down runs back.
      if (!k->props.contains("start_frame")) k->props["start_frame"] = 7 - shown;
      // If frame 6 was showing, the sand had run through and the new side starts at 1. If the
      // glass was turned early at frame 2, the new side starts at 5 and has little left to run.
      const int f = k->props["start_frame"].get<int>();
      if (auto n = clock_sprite(*k, i, new_k)) {
        n->set_sequence("forward");
        n->set_frame(f);
        n->play();
      }
      if (auto o = clock_sprite(*k, i, old_k)) {
        o->set_sequence("backward");
        o->set_frame(f);
        o->play();
      }
      // Only the last copy to land ends the busy state and starts the sound. Without this test the
      // sound would start three times.
      if (i != 1) return;
      k->props["is_busy"] = false;
      if (const int ch = rooms::play("sandglass_sand"); ch > 0) k->props["sound_channel"] = ch;
    };
    auto group = clock->items[g];
    // The angle is added to the present one, so the turns go on in the same direction. The second
    // sprite is built rotated by 180, which puts it upright after an odd number of turns.
    clock->transitions.set(g, lib_object::tweens().to(group, {{"rotation", group->rotation + 180}}, turn));
    // The new sprite begins to appear 50 ms before the old one begins to fade, so the glass does
    // not vanish in between.
    clock->transitions.set(g + "_new", lib_object::tweens().to(news, {{"alpha", 1}}, ease(100, "", 50 + lag)));
    clock->transitions.set(g + "_old", lib_object::tweens().to(olds, {{"alpha", 0}}, ease(100, "", 100 + lag)));
  }
  // Every turn is a new thing to watch, even while the last one's clip still plays.
  set_character_animation(dog(false) && dog(false)->props.value("on_towel", false) ? "sauna_sit_clock" : "sauna_clock", true);
}

// Tips the bucket to pour, or brings it back and refills it. A pour ends through its own timer or
// through an earlier tap. Both paths first clear the timer, transitions and sound of the other,
// since they drive the same nodes.
void SaunaRoom::turn_shower(bool on) {
  auto b = std::dynamic_pointer_cast<lib_object::LibObject>(items["shower_bucket"]);
  if (!b) return;
  const Json& sd = sec("shower");
  b->cancel_timer("rotate_back");
  for (const char* k : {"turn", "stream", "stream_size", "water", "water_y"}) b->cancel_transition(k);
  int ch = b->props.value("sound_channel", 0);
  if (ch && sounds::audio()) sounds::audio()->fade_out(ch, 200);
  b->props["sound_channel"] = 0;
  auto water = b->items["water"];
  auto stream = b->items.count("stream") ? b->items["stream"] : nullptr;
  // The resting height is stored once, before a refill has moved the water. Reading it on each
  // call could take a height from the middle of a refill as the resting one.
  if (!b->props.contains("water_y")) b->props["water_y"] = water->y;
  const double rest_y = b->props["water_y"].get<double>();
  b->props["is_busy"] = true;
  rooms::play("bucket_turn");
  std::weak_ptr<SaunaRoom> w = std::static_pointer_cast<SaunaRoom>(shared_from_this());
  std::weak_ptr<Node> wb = b;
  if (on) {
    if (stream) {
      stream->x_scale = 0.5;
      stream->y_scale = 0.1;
      // The end of a pour pulls these corners away from the bucket, so they are put back before
      // the stream shows again.
      stream->path.x1 = stream->path.y1 = stream->path.x4 = stream->path.y4 = 0;
      b->transitions.set("stream", lib_object::tweens().to(stream, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, ease(100, "", 200)));
    }
    b->transitions.set("water", lib_object::tweens().to(water, {{"alpha", 0}}, ease(100, "", 200)));
    engine::tween::Params p = ease(num(sd, "tip_ms", 300), "outSine");
    p.on_complete = [w, wb, sd] {
      auto s = w.lock();
      auto b2 = std::static_pointer_cast<lib_object::LibObject>(wb.lock());
      if (!s || !b2 || s->destroyed()) return;
      // The bucket accepts touches again while it pours, so a tap can end the pour before the
      // timer does.
      b2->props["is_busy"] = false;
      s->shower_water(true);
      // The flag must be set before the next call, which does nothing while the shower is off.
      s->is_shower_on = true;
      s->character_under_shower_animation();
      // The flow sound repeats, so its channel is kept on the bucket for the next call to fade
      // out.
      b2->props["sound_channel"] = rooms::play("bucket_waterflow", -1);
      b2->timers.set("rotate_back", lib_object::timers().after(num(sd, "pour_ms", 2000), [w](const engine::TimerEvent&) {
        if (auto s2 = w.lock()) s2->turn_shower(false);
      }));
    };
    b->transitions.set("turn", lib_object::tweens().to(b->layers["bucket"], {{"rotation", num(sd, "tip", -135)}}, p));
    b->props["rotated"] = true;
    return;
  }
  lib_particles::Options o;
  o.stop = true;
  lib_particles::spa_sauna_foam(o);
  // This is cleared as soon as the bucket starts back, so a pet put down under it from now on does
  // not begin the cold water clip.
  is_shower_on = false;
  // The stream's top corners fall away as it fades, so it breaks off from the bucket.
  if (stream)
    b->transitions.set("stream", lib_object::tweens().to(stream, {{"alpha", 0}, {"xScale", 0.5}, {"path.x1", -40}, {"path.y1", 100},
                                                                  {"path.x4", -40}, {"path.y4", 100}},
                                                         ease(200)));
  engine::tween::Params p = ease(num(sd, "tip_ms", 300), "outSine", 200);
  p.on_complete = [w, wb, rest_y] {
    auto s = w.lock();
    auto b2 = std::static_pointer_cast<lib_object::LibObject>(wb.lock());
    if (!s || !b2 || s->destroyed()) return;
    s->shower_water(false);
    auto wt = b2->items["water"];
    // The water starts 10 units lower and unseen, then rises to its resting height as it fades in,
    // like a bucket filling. Only then is the bucket free: by default after 200 + 300 + 250 + 500
    // = 1250 ms.
    wt->y = rest_y + 10;
    engine::tween::Params fill = ease(500, "", 250);
    fill.on_complete = [wb] {
      if (auto b3 = wb.lock()) b3->props["is_busy"] = false;
    };
    b2->transitions.set("water", lib_object::tweens().to(wt, {{"y", rest_y}, {"alpha", 1}}, fill));
  };
  b->transitions.set("turn", lib_object::tweens().to(b->layers["bucket"], {{"rotation", 0}}, p));
  b->props["rotated"] = false;
}

// Spreads the two puddles over the floor, or drains them. Alpha and size use separate slots so
// that they run side by side, and all four are cancelled first because both directions use the
// same ones.
void SaunaRoom::shower_water(bool on) {
  auto big = items.count("shower_water_1") ? items["shower_water_1"] : nullptr;
  auto small = items.count("shower_water_2") ? items["shower_water_2"] : nullptr;
  if (!big || !small) return;
  for (const char* k : {"puddle_1", "puddle_1_size", "puddle_2", "puddle_2_size"}) cancel_transition(k);
  int ch = props.value("drain_water_channel", 0);
  if (ch && sounds::audio()) sounds::audio()->fade_out(ch, 200);
  props["drain_water_channel"] = 0;
  const Json& pl = sec("places");
  // Fades a node in two steps within one slot: to a1 in t1 after a delay of d1, then to a2 in t2.
  // Cancelling the slot during the first step also prevents the second, which is only set when the
  // first completes.
  auto chain2 = [this](const std::string& slot, const NodePtr& n, double a1, double t1, double d1, double a2, double t2) {
    std::weak_ptr<Node> wn = n;
    std::weak_ptr<Node> self = shared_from_this();
    engine::tween::Params p = ease(t1, "", d1);
    p.on_complete = [wn, self, slot, a2, t2] {
      auto s = std::static_pointer_cast<lib_object::LibObject>(self.lock());
      auto nn = wn.lock();
      if (s && nn && !s->destroyed()) s->transitions.set(slot, lib_object::tweens().to(nn, {{"alpha", a2}}, ease(t2)));
    };
    transitions.set(slot, lib_object::tweens().to(n, {{"alpha", a1}}, p));
  };
  if (on) {
    // Draining moves the anchors and positions, so each new pour restores them. Otherwise the
    // puddles would creep further with every shower.
    big->anchor_x = small->anchor_x = 0.5;
    big->anchor_y = small->anchor_y = 0.5;
    big->x = at(pl, "puddle_1", 0, 380);
    big->y = at(pl, "puddle_1", 1, 272);
    small->x = at(pl, "puddle_2", 0, 410);
    small->y = at(pl, "puddle_2", 1, 256);
    chain2("puddle_1", big, 0.5, 250, 0, 1, 1000);
    transitions.set("puddle_1_size", lib_object::tweens().to(big, {{"xScale", 1}, {"yScale", 1}}, ease(2000)));
    // The small puddle waits 1000 ms, so it appears while the large one is still spreading.
    chain2("puddle_2", small, 0.5, 250, 1000, 1, 500);
    transitions.set("puddle_2_size", lib_object::tweens().to(small, {{"xScale", 1}, {"yScale", 1}}, ease(1000, "", 1000)));
    return;
  }
  props["drain_water_channel"] = rooms::play("drain_water");
  // The large puddle shrinks towards the drain, the small one down into it.
  const double bw = big->width() * big->x_scale;
  // Moving the anchor alone would make the picture jump, so the position moves by the same share
  // of the width. At full scale a puddle 90 wide shifts by (0.9 - 0.5) * 90 = 36 and stays where
  // it was seen.
  big->x += (0.9 - big->anchor_x) * bw;
  big->anchor_x = 0.9;
  const double sh = small->height() * small->y_scale;
  small->y += (1 - small->anchor_y) * sh;
  small->anchor_y = 1;
  transitions.set("puddle_1_size", lib_object::tweens().to(big, {{"xScale", 0.1}, {"yScale", 0.1}}, ease(1000)));
  chain2("puddle_1", big, 0.75, 800, 0, 0, 200);
  transitions.set("puddle_2_size", lib_object::tweens().to(small, {{"xScale", 0.2}, {"yScale", 0.2}, {"y", small->y + 9}}, ease(500)));
  chain2("puddle_2", small, 0.75, 350, 0, 0, 150);
}

// Starts the cold water clip when the water flows and the pet stands under it. It is called both
// when the water starts and when the pet arrives, so the order of the two does not matter.
void SaunaRoom::character_under_shower_animation() {
  auto pet = dog(false);
  if (!is_shower_on || !pet || !pet->props.value("under_shower", false)) return;
  set_character_animation("sauna_cold_water");
  if (auto extra = dog(true)) {
    std::weak_ptr<SaunaRoom> w = std::static_pointer_cast<SaunaRoom>(shared_from_this());
    Json cb = event_callbacks::add([w](Json&) {
      if (auto s = w.lock(); s && !s->destroyed()) s->extra_idle();
    });
    // The smile replaces the second dog's idle clip, so its end callback has to take up the idle
    // loop again.
    rt().bus().post("stats_update", Json{{"action", "sauna_sit_smile"}, {"event_id", "extra_character"}, {"anim_callback", cb}});
  }
  auto b = std::dynamic_pointer_cast<lib_object::LibObject>(items["shower_bucket"]);
  if (!b) return;
  double cx = 0, cy = 0, lx = 0, ly = 0;
  // The foam's point is given in the bucket's space and converted through content coordinates into
  // the pet's, because the emitter is attached to the pet and moves with it.
  b->local_to_content(-5, 95, cx, cy);
  pet->content_to_local(cx, cy, lx, ly);
  lib_particles::Options o;
  o.x = lx;
  o.y = ly;
  o.group = pet;
  o.drawParent = pet;
  o.play = true;
  lib_particles::spa_sauna_foam(o);
}

// Starts a dog's sweat after a delay, 2000 ms by default. Each dog has its own timer slot, and
// calling again restarts the wait.
void SaunaRoom::start_sweat(bool extra) {
  const std::string timer = extra ? "extra_character_sweat" : "character_sweat";
  cancel_timer(timer);
  std::weak_ptr<SaunaRoom> w = std::static_pointer_cast<SaunaRoom>(shared_from_this());
  timers.set(timer, lib_object::timers().after(num(sec("sweat"), "delay_ms", 2000), [w, extra, timer](const engine::TimerEvent&) {
    auto s = w.lock();
    if (!s) return;
    s->timers.erase(timer);
    auto d = s->dog(extra);
    if (!d) return;
    // The posture is read when the timer fires, not when it is set, so a pet that sat down
    // meanwhile gets the seated position.
    const bool sit = d->props.value("on_towel", false);
    const Json& sw = sec("sweat");
    d->play_any_particles("SweatEmitter", at(sw, sit ? "seated" : "standing", 0, sit ? -10 : 10), at(sw, sit ? "seated" : "standing", 1, sit ? -115 : -135),
                          nullptr, 1.0);
  }));
}

// Draws a second dog that differs in colour from the pet, seats it on one of the towels at random
// and leaves the other to the pet through empty_towel. The towels must already be in items.
void SaunaRoom::add_extra_character() {
  const Json* pc = lib_stats::get_character_data("color");
  const int pet_colour = pc && pc->is_number() ? pc->get<int>() : 1;
  Json looks;
  // Each draw replaces looks as a whole, so the eyes come from the last draw, even when the colour
  // was taken from the fallback.
  const int colour = extra_dog_colour(pet_colour, [&looks] {
    looks = home_lib_inventory::generate_friends_looks();
    return looks.value("color", 1);
  });
  lib_character::Options o;
  o.force_no_follow_eyes = true;
  o.cant_talk = true;
  o.cant_walk = true;
  o.char_touch = false;
  o.char_flip = false;
  o.custom_skin_data = Json{{"color", colour}, {"eyes_color", looks.value("eyes_color", 1)}, {"eyelashes", looks.value("eyelashes", 0)}};
  o.event_id = "extra_character";
  auto d = lib_character::new_character(o);
  d->name = "extra_character";
  d->fur_particles_color = colour;
  d->original_sound_event_id = true;
  d->events_sound_channel = static_cast<int>(num(sec("extra_dog"), "events_sound_channel", 31));
  d->events_sound_volume = num(sec("extra_dog"), "events_sound_volume", 0.9);
  d->set_char_shadow("", false);
  const bool first = rt().random()(1, 2) == 1;
  const std::string towel = first ? "towel_1" : "towel_2";
  // The drag, the seating and the towel shifts all rely on this name to know which towel is the
  // pet's.
  empty_towel = first ? "towel_2" : "towel_1";
  auto t = items[towel];
  d->x = t->x + num(sec("towels"), "seat_dx", 20);
  d->y = t->y + num(sec("towels"), "seat_dy", -5);
  d->props["on_towel"] = true;
  layers["character"]->insert(d);
  items["extra_character"] = d;
  // The dog is looked up in items by the idle loop, so it is stored there before the loop starts.
  extra_idle();
  start_sweat(true);
}

// Follows the pet's touch from press to release. A press takes the focus only when it hits the
// pet's spine, and later moves count only with that focus.
bool SaunaRoom::character_touch(const TouchEvent& e) {
  auto pet = dog(false);
  if (!pet) return false;
  if (e.phase == TouchPhase::began) {
    lib_particles::Options o;
    o.stop = true;
    lib_particles::spa_sauna_foam(o);
    // A press stops a move still under way to the towel or the shower, which would otherwise pull
    // against the finger.
    cancel_transition("snap");
    if (pet->touch_on_spine(e.x, e.y)) {
      pet->set_focus(e.id);
      pet->props["sauna_focus"] = true;
    }
    return true;
  }
  const bool focused = pet->props.value("sauna_focus", false);
  if (e.phase == TouchPhase::moved && focused) {
    if (pet->current_state == "air") {
      snap(*pet);
      return false;
    }
    const bool on_pet = pet->touch_on_spine(e.x, e.y);
    // On the floor the answer is false only when the finger is still on the pet, above its start
    // and more than 10 units away. A move from (200, 200) to (203, 188) covers about 12.4 and
    // passes, while the same move downwards does not.
    return !(on_pet && e.y < e.y_start && std::hypot(e.x - e.x_start, e.y - e.y_start) > 10);
  }
  if ((e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) && focused) {
    pet->props["sauna_focus"] = false;
    // The place was chosen during the drag by snap(). If it is empty, or the pet never left the
    // floor, the release is answered with false and neither seat() nor to_shower() runs.
    const std::string place = pet->props.value("snap_on_item", "");
    if (pet->current_state == "air" && !place.empty()) {
      pet->release_focus(e.id);
      place == "shower_plug" ? to_shower(*pet) : seat(*pet);
      return true;
    }
    return false;
  }
  return true;
}

// Chooses the drop place by the pet's x alone, in content coordinates: below 110 the free towel,
// above 350 the shower, by default. Between the two, or past the window's edges, there is none, so
// the choice is cleared first on every move.
void SaunaRoom::snap(lib_character::Character& pet) {
  pet.props["snap_on_item"] = "";
  double cx = 0, cy = 0;
  pet.parent()->local_to_content(pet.x, pet.y, cx, cy);
  const Json& pl = sec("places");
  if (cx < num(pl, "towel_x_below", 110) && cx > lib_dimensions::min_x()) {
    pet.props["snap_on_item"] = empty_towel;
    pet.set_char_flip(false);
  } else if (cx > num(pl, "shower_x_above", 350) && cx < lib_dimensions::max_x()) {
    pet.props["snap_on_item"] = "shower_plug";
  }
  const bool towel = pet.props.value("snap_on_item", "") == empty_towel && !empty_towel.empty();
  const std::string hanging = pet.props.value("hanging_animation", "");
  // hanging_animation holds the last state posted, so the many moves of a drag post an event only
  // when the pet enters or leaves the towel's range.
  if (towel && hanging != "start") {
    rt().bus().post("stats_update", Json{{"action", "hanging_drop_start"}});
    pet.props["hanging_animation"] = "start";
  } else if (!towel && hanging != "end") {
    rt().bus().post("stats_update", Json{{"action", "hanging_drop_end"}});
    pet.props["hanging_animation"] = "end";
  }
}

// Places the towels so that they fit the window. It can run again at any time, also before the
// dogs exist.
void SaunaRoom::stand_towels() {
  for (const char* k : {"towel_1", "towel_2"}) {
    auto it = items.find(k);
    if (it == items.end()) continue;
    auto& t = *it->second;
    // The start is the designed x and not the present one, so repeated calls do not add up their
    // shifts.
    double x = t.props.value("home_x", t.x), y = t.y;
    window_edges::stand_whole(t, x, y);
    const double dx = x - t.x;
    t.x = x;
    // A dog seated on the towel moves with it: the second dog on its own, the pet on the free one.
    auto seated = dog(k != empty_towel);
    if (dx != 0 && seated && seated->props.value("on_towel", false)) seated->x += dx;
  }
}

// Brings the pet onto the free towel. From below the seat it first rises to a point above it and
// then settles, and from above it goes straight down.
void SaunaRoom::seat(lib_character::Character& pet) {
  pet.current_state = "floor";
  cancel_transition("snap");
  auto towel = items.count(empty_towel) ? items[empty_towel] : nullptr;
  if (!towel) return;
  const double px = towel->x + num(sec("towels"), "seat_dx", 20), py = towel->y + num(sec("towels"), "seat_dy", -5);
  std::weak_ptr<SaunaRoom> w = std::static_pointer_cast<SaunaRoom>(shared_from_this());
  auto sit = [w, px, py] {
    auto s = w.lock();
    auto p = s ? s->dog(false) : nullptr;
    if (!p) return;
    p->props["on_towel"] = true;
    // Both dogs sit facing the same way, so a mirrored scale from the drag is made positive.
    p->x_scale = std::abs(p->x_scale);
    s->set_character_animation("sauna_sit_idle", true);
    rooms::move_keeping_place(p, *s->layers["character"]);
    auto other = s->dog(true);
    // towel_1 lies lower in the picture by default, at 238 against 162, so a pet there is drawn
    // over the second dog. On towel_2 the second dog is drawn over the pet.
    if (other) (s->empty_towel == "towel_1" ? s->layers["character"]->to_front(p.get()) : s->layers["character"]->to_front(other.get()));
    const double d = std::hypot(px - p->x, py - p->y);
    s->transitions.set("snap", lib_object::tweens().to(p, {{"x", px}, {"y", py}}, ease(d + 50)));
  };
  if (pet.y <= py + 5) {
    sit();
    return;
  }
  // With the seat at (98, 233) and the pet at (198, 300), the first leg goes to (118, 223): 80
  // percent of the way across and 10 above the seat. It is about 111 long and so takes about 161
  // ms.
  const double tx = pet.x + 0.8 * (px - pet.x), ty = py - 10;
  engine::tween::Params p = ease(std::hypot(tx - pet.x, ty - pet.y) + 50);
  p.on_complete = sit;
  transitions.set("snap", lib_object::tweens().to(pet.shared_from_this(), {{"x", tx}, {"y", ty}}, p));
}

// Moves the pet to the spot beside the plug, by default (426 - 70, 268 + 5) = (356, 273), at about
// one unit per millisecond.
void SaunaRoom::to_shower(lib_character::Character& pet) {
  pet.current_state = "floor";
  auto plug = items["shower_plug"];
  const double tx = plug->x + at(sec("places"), "shower_spot", 0, -70), ty = plug->y + at(sec("places"), "shower_spot", 1, 5);
  transitions.set("snap", lib_object::tweens().to(pet.shared_from_this(), {{"x", tx}, {"y", ty}}, ease(std::hypot(tx - pet.x, ty - pet.y) + 50)));
  pet.set_char_shadow("", true);
  // This must be set before the shower check below, which otherwise would not count the pet as
  // standing there.
  pet.props["under_shower"] = true;
  // The forced idle replaces the clip from the drag. If the water is already flowing, the next
  // call puts the cold water clip in its place.
  set_character_animation("sauna_idle", true);
  character_under_shower_animation();
  rooms::move_keeping_place(pet.shared_from_this(), *layers["character"]);
}

// Keeps the pet in the right layer and clears its place when it is lifted. Without the reset, a
// lifted pet would still count as seated or as under the shower, and would get the wrong idle clip
// or the foam.
Json SaunaRoom::pickup_callback() {
  auto pet = dog(false);
  if (pet) {
    if (pet->current_state == "air") {
      rooms::move_keeping_place(pet, *layers["moveable"]);
      pet->props["snap_on_item"] = "";
      pet->props["under_shower"] = false;
      pet->props["on_towel"] = false;
      pet->set_char_flip(true);
    } else {
      rooms::move_keeping_place(pet, *layers["character"]);
    }
  }
  return Json{{"dont_deny", true}, {"sleep_priority", false}, {"food_priority", false}};
}

SpaSauna::SpaSauna() : SpaScene("spa_sauna") {}

// Builds the room from back to front and wires the touches. The order matters: the towels come
// before the second dog, and the dogs must be in items before their clips and sweat start.
// Listeners hold the room weakly, because the room owns the nodes that own them and a strong
// pointer would form a ring.
lib_object::ObjectPtr SpaSauna::construct() {
  print("New spa sauna");
  auto room = std::make_shared<SaunaRoom>();
  room->name = "sauna_room";
  const Json& d = sauna_data();
  add_named_layers(*room, d);
  room->props["ambient_channel"] = rooms::play("sauna_bg_sound", -1);
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  const Json& bg = sec("room");
  auto back = picture(room->layers["background"], "bg", "bg_sauna.png", num(bg, "width", 570), num(bg, "height", 360), cx, cy);
  // The places that carry meaning: the towels and the shower plug.
  const Json& pl = sec("places");
  room->items["shower_plug"] = picture(room->layers["background"], "shower_plug", "shower_plug.png", 36, 12, at(pl, "plug", 0, 426), at(pl, "plug", 1, 268));
  for (int i = 0; i < 3; ++i)
    picture(room->layers["back2"], "hanger_" + std::to_string(i + 1), "hanger.png", 14, 14, at(pl, "hangers_x", i, 300 + 40.0 * i), at(pl, "hangers_y", 0, 60));
  for (int i = 1; i <= 2; ++i) {
    const std::string k = "towel_" + std::to_string(i);
    auto t = picture(room->layers["back1"], k, i == 1 ? "towel_green.png" : "towel_pink.png", 70, 20, at(pl, k.c_str(), 0, i == 1 ? 78 : 32),
                     at(pl, k.c_str(), 1, i == 1 ? 238 : 162));
    t->props["is_towel"] = true;
    // The designed x is stored before stand_towels() first shifts the towel, since later calls
    // start from it.
    t->props["home_x"] = t->x;
    room->items[k] = t;
  }
  room->stand_towels();
  // The stones with their glow.
  auto stones = std::make_shared<lib_object::LibObject>();
  stones->name = "stones";
  stones->x = at(pl, "stones", 0, 250);
  stones->y = at(pl, "stones", 1, 250);
  auto sb = stones->add_layer("back");
  auto sm = stones->add_layer("middle");
  auto sf = stones->add_layer("front");
  auto sh = picture(sb, "shadow", "stones_shadow.png", 100, 20, 0, 6);
  sh->set_blend("multiply");
  picture(sb, "basket_back", "basket_back.png", 90, 40, 0, -14);
  picture(sm, "stones_image", "stones.png", 80, 40, 0, -26);
  auto red = picture(sm, "stones_red", "stones_red_add.png", 80, 40, 0, -26);
  red->set_blend("add");
  red->alpha = 0.5;
  stones->items["stones_red"] = red;
  picture(sf, "basket_front", "basket_front.png", 96, 24, 0, -4);
  room->layers["middle"]->insert(stones);
  room->items["stones"] = stones;
  // The start value equals the alpha just given to the red picture, so the first swing begins
  // without a jump.
  glow_cycle(*stones, 0.5);
  stones->on_destroy = [] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_sauna_steam(o);
  };
  std::weak_ptr<SaunaRoom> wr = room;
  add_sauna_tools(room);
  // The puddles around the drain, and the shower bucket above the shower spot.
  for (int i = 1; i <= 2; ++i) {
    const std::string k = "shower_water_" + std::to_string(i);
    auto pd = picture(room->layers["background"], k, i == 1 ? "shower_water1.png" : "shower_water2.png", i == 1 ? 90 : 40, i == 1 ? 26 : 14,
                      at(pl, k == "shower_water_1" ? "puddle_1" : "puddle_2", 0, 380), at(pl, k == "shower_water_1" ? "puddle_1" : "puddle_2", 1, 272));
    // The puddles start unseen and at the small scales to which a drain shrinks them, so the first
    // pour grows them like any later one.
    pd->alpha = 0;
    pd->x_scale = pd->y_scale = i == 1 ? 0.1 : 0.2;
    room->items[k] = pd;
  }
  auto bucket = std::make_shared<lib_object::LibObject>();
  bucket->name = "shower_bucket";
  bucket->x = at(pl, "shower_bucket", 0, 368);
  bucket->y = at(pl, "shower_bucket", 1, 70);
  auto bback = bucket->add_layer("back");
  auto bl = bucket->add_layer("bucket");
  auto bfront = bucket->add_layer("front");
  picture(bback, "chain", "shower_bucket_chain.png", 6, 60, 0, -40);
  picture(bback, "rope_back", "shower_bucket_rope.png", 40, 10, 0, 2);
  picture(bl, "bucket_back", "shower_bucket_back.png", 44, 40, 0, 24);
  bucket->items["water"] = picture(bl, "water", "shower_bucket_water.png", 38, 10, 0, 8);
  Json look{{"image", "images/spa/sauna/sprite_splash/splash_splash.png"}, {"sprite_data", "spa_splash"}, {"x", 20}, {"y", 6},
            {"width", 24}, {"height", 80}};
  auto stream = lib_object::LibObject::add_image(look, bl.get()).object;
  if (stream) {
    stream->name = "stream";
    stream->anchor_x = 1;
    stream->anchor_y = 0;
    // The stream is turned against the bucket's default tip of -135, so it hangs straight down
    // once the bucket is tipped.
    stream->rotation = 135;
    stream->alpha = 0;
    utils::set_thumb_mask(stream.get(), "images/spa/sauna/sauna_water_mask");
    bucket->items["stream"] = stream;
  }
  picture(bl, "bucket_front", "shower_bucket_front.png", 46, 40, 0, 26);
  picture(bfront, "rope_front", "shower_bucket_rope.png", 40, 10, 0, 6);
  room->layers["shower"]->insert(bucket);
  room->items["shower_bucket"] = bucket;
  bucket->add_touch_listener([wr](const TouchEvent& e) {
    auto s = wr.lock();
    auto b = s ? std::static_pointer_cast<lib_object::LibObject>(s->items["shower_bucket"]) : nullptr;
    // While the bucket moves or refills, the touch is answered with false. Otherwise a press
    // toggles between pouring and returning.
    if (!s || !b || b->props.value("is_busy", false)) return false;
    if (e.phase == TouchPhase::began) s->turn_shower(!b->props.value("rotated", false));
    return true;
  });
  bucket->on_destroy = [] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_sauna_foam(o);
  };
  // The sandglass on the wall.
  auto clock = std::make_shared<lib_object::LibObject>();
  clock->name = "clock";
  clock->x = at(pl, "clock", 0, 400);
  clock->y = at(pl, "clock", 1, 110);
  picture(clock->add_layer("back"), "board", "clock_board.png", 44, 64);
  auto glass = clock->add_layer("clock");
  clock->props["visible_clock"] = 1;
  const double opacities[] = {0.25, 0.5, 1};
  for (int i = 1; i <= 3; ++i) {
    auto g = std::make_shared<engine::display::Group>();
    g->name = "clock_" + std::to_string(i);
    g->alpha = opacities[i - 1];
    glass->insert(g);
    clock->items[g->name] = g;
    for (int k = 1; k <= 2; ++k) {
      Json look{{"image", std::string(kSauna) + "sprite_clock/sand_clock.png"}, {"sprite_data", "spa_clock"}, {"no_autoplay", true},
                {"width", 30}, {"height", 50}};
      auto sp = std::dynamic_pointer_cast<engine::display::Sprite>(lib_object::LibObject::add_image(look, g.get()).object);
      if (!sp) continue;
      sp->name = "sand_" + std::to_string(k);
      sp->set_sequence("forward");
      // The first side shows at frame 6 with its sand run through, and the hidden one waits at
      // frame 1. The first turn thus starts the sand at 7 - 6 = 1.
      sp->set_frame(k == 1 ? 6 : 1);
      sp->alpha = k == 1 ? 1 : 0;
      sp->rotation = k == 1 ? 0 : 180;
      clock->items["sand_" + std::to_string(i) + "_" + std::to_string(k)] = sp;
      // Copy 1 also starts the sand's sound, so its sprites alone need to listen for the end.
      if (i != 1) continue;
      // The sand has run through: its sound fades.
      std::weak_ptr<lib_object::LibObject> wc = clock;
      std::weak_ptr<engine::display::Sprite> ws = sp;
      sp->add_sprite_listener([wc, ws, k](const engine::display::SpriteEvent& ev) {
        auto c = wc.lock();
        auto me = ws.lock();
        if (!c || !me || ev.phase == engine::display::SpriteEvent::began) return;
        // The hidden sprite runs too, so its events are ignored. The sound is faded only when the
        // visible side reaches frame 6, and dropping the channel prevents a second fade.
        if (static_cast<int>(c->props.value("visible_clock", 1.0)) != k || me->sheet_frame() != 6 || !c->props.contains("sound_channel")) return;
        if (sounds::audio()) sounds::audio()->fade_out(c->props["sound_channel"].get<int>(), 200);
        c->props.erase("sound_channel");
      });
    }
  }
  room->layers["back1"]->insert(clock);
  room->items["clock"] = clock;
  clock->add_touch_listener([wr](const TouchEvent& e) {
    auto s = wr.lock();
    auto k = s ? std::static_pointer_cast<lib_object::LibObject>(s->items["clock"]) : nullptr;
    if (!s || !k || k->props.value("is_busy", false)) return false;
    if (e.phase == TouchPhase::began) s->turn_clock();
    return true;
  });
  clock->on_destroy = [wc = std::weak_ptr<lib_object::LibObject>(clock)] {
    auto c = wc.lock();
    if (c && c->props.contains("sound_channel")) rooms::stop_channel(c->props["sound_channel"].get<int>());
  };
  // The fog.
  const Json& fd = sec("fog");
  auto fog = picture(room->layers["fog"], "fog", "fog.png", lib_dimensions::W() + 4, num(fd, "height", 360), cx, cy);
  fog->alpha = 0;
  fog->set_effect("flag_shader");
  fog->set_number("effect.amount", 0.05);
  fog->set_number("effect.intensity", 2);
  fog->set_number("effect.speed", 1);
  fog->set_number("effect.offset", 0);
  room->items["fog"] = fog;
  window_edges::keep_at_middle(room, {back, fog});
  window_edges::follow(room, [w = std::weak_ptr<SaunaRoom>(room)] {
    if (auto r = w.lock()) r->stand_towels();
  });
  // The pet, standing; then the second dog on a bench.
  lib_stats::wake_up_character();
  lib_character::Options o;
  o.follow_eyes = true;
  o.cant_talk = true;
  o.cant_walk = true;
  o.char_touch = true;
  o.char_flip = true;
  o.fully_naked = true;
  o.is_dirty = false;
  o.speech_group = room->layers["interface"];
  o.pickup_callback = [wr] {
    auto s = wr.lock();
    return s ? s->pickup_callback() : Json();
  };
  auto pet = lib_character::new_character(o);
  pet->name = "character";
  pet->in_hospital = true;
  // On the floor, with the towels and the shower laid out in the content's units.
  pet->x = lib_dimensions::content_center_x() + num(sec("pet"), "dx", 80);
  pet->y = lib_dimensions::content_center_y() + num(sec("pet"), "dy", 140);
  pet->current_state = "floor";
  const double safe = utils::get_safe_offset();
  // The limits keep the pet 50 units, plus the safe offset, inside each edge of the window.
  pet->set_move_limits(lib_dimensions::min_x() + 50 + safe, lib_dimensions::max_x() - 50 - safe);
  pet->touch_override = [wr](const TouchEvent& e) {
    auto s = wr.lock();
    return s ? s->character_touch(e) : false;
  };
  room->layers["character"]->insert(pet);
  room->items["character"] = pet;
  // From here on the pet is in items, which the idle clip and the sweat timer need in order to
  // find it.
  room->add_extra_character();
  room->set_character_animation("sauna_idle");
  room->start_sweat(false);
  room->on_destroy = [wr] {
    auto s = wr.lock();
    if (s && s->props.contains("ambient_channel")) rooms::stop_channel(s->props["ambient_channel"].get<int>());
  };
  scene_object = room;
  add_home_button(home_button_x(), home_button_y(), room->layers["interface"]);
  return room;
}

void register_sauna(engine::scene::SceneManager& composer) {
  // Registering again is harmless, because a scene already known under this name is left as it is.
  if (!composer.has_scene("spa_sauna")) composer.register_scene("spa_sauna", [] { return std::make_shared<SpaSauna>(); });
}

}  // namespace game::spa
