// The pool's colour rings: a bath bomb's colour spreads through the water as one quad mesh of
// blots launched from where the bomb fell towards an ellipse around the pool, with bubbles and
// foam of its colour; newer colours and the faucet wash older ones away.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "engine/particles/kit.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/spa/spa_pool.hpp"

namespace game::spa {

namespace {
// Shows a bath bomb's colour as a mesh of blots that drift from the drop point to the pool's edge.
// Pool::bath_bomb builds a RingEffect, stores it in meshes under a rising number and starts two
// timers: one launches blots, the other thins out bubbles and foam through decay_step. When the
// first ring has arrived, older effects are faded by hide_bath_bomb, which ends with
// end_mesh_animation and erases the entry. Timers and tweens carry the number, not a pointer, and
// look the effect up again, as it may be gone. Emitters are named by colour, so effects of one
// colour share them.
const Json& rings() { return pool_section("rings"); }
double rn(const char* k, double f) { return pool_num(rings(), k, f); }
// One pass is 9 * 19 = 171 launch positions. The 171 and the 40 degree step (360 / 9) in the
// launch code depend on these and must change with them.
constexpr int kSlots = 9, kRings = 19;
std::string quad_name(int q) {
  std::string name(1, 'p');
  name += std::to_string(q);
  return name;
}
}  // namespace

// Uses find, because indexing would add an empty "pipe" entry while no faucet exists.
bool Pool::faucet_on() const {
  auto it = items.find("pipe");
  return it != items.end() && it->second->props.value("is_on", false);
}

// Picks splash images to match the water, judged by the newest effect; once that is gone or nearly
// faded, the plain ones are used.
Json Pool::get_water_particle() const {
  static const char* kSuffix[] = {"", "pink", "green", "orange"};
  const Json clear = Json::array({"fn_water_particle1.png", "fn_water_particle2.png"});
  auto newest = meshes.find(mesh_cnt);
  if (newest == meshes.end() || !newest->second->mesh || newest->second->mesh->alpha <= 0.2) return clear;
  int colour = newest->second->color_id;
  // In its first second a new colour has hardly spread, so the splash keeps the previous colour if
  // that mesh is still fully opaque.
  auto before = meshes.find(mesh_cnt - 1);
  if (before != meshes.end() && before->second->mesh && before->second->mesh->alpha >= 1 &&
      rt().time_ms() - newest->second->time < rn("previous_colour_ms", 1000))
    colour = before->second->color_id;
  // Keeps the index inside kSuffix and off its empty first entry; colour 2 gives
  // "spa_pool/fn_water_particle1-green.png".
  colour = std::clamp(colour, 1, 3);
  const std::string s = kSuffix[colour];
  return Json::array({"spa_pool/fn_water_particle1-" + s + ".png", "spa_pool/fn_water_particle2-" + s + ".png"});
}

void Pool::redraw() {
  if (water_surface) water_surface->invalidate();
}

// Changes the pace of a running decay but keeps its progress: after 10 of 25 steps, a switch to 50
// ms leaves 15 steps, or 750 ms. A decay_timer of 0 means finished or called off, and such a decay
// is not revived.
void Pool::set_decay(RingEffect& r, double interval) {
  if (!r.decay_timer) return;
  lib_object::timers().cancel(r.decay_timer);
  r.decay_timer = 0;
  r.decay_interval = interval;
  const int left = 25 - r.decay_runs;
  if (left <= 0) return;
  std::weak_ptr<Node> w = weak_from_this();
  const int n = r.cnt;
  r.decay_timer = lib_object::timers().after(interval, [w, n](const engine::TimerEvent&) {
    if (auto p = std::static_pointer_cast<Pool>(w.lock()); p && !p->destroyed()) p->decay_step(n);
  }, left);
  lib_object::timers().own(r.decay_timer, this);
}

// One of 25 decay steps. The rates fall to their floors by step 10 (bubbles 3 - 2 = 1, foam 7 - 5
// = 2), while sizes shrink on to step 22. Steps 23 and 24 change nothing, and 25 stops the
// emitters.
void Pool::decay_step(int n) {
  auto it = meshes.find(n);
  if (it == meshes.end()) return;
  RingEffect& r = *it->second;
  const int k = ++r.decay_runs;
  const std::string c = std::to_string(r.color_id);
  auto& kit = lib_particles::particles();
  if (k <= 22) {
    const double bubbles = std::max(1.0, 3 - 0.2 * k), foam = std::max(2.0, 7 - 0.5 * k), speed = std::max(2.0, 20 - 2.0 * k);
    kit.set_rate("E_SPA_POOL_BUBBLES_" + c, "P_SPA_POOL_BUBBLES_" + c, bubbles);
    kit.set_rate("E_SPA_POOL_FOAM_" + c, "P_SPA_POOL_FOAM_" + c, foam);
    kit.set("P_SPA_POOL_FOAM_" + c, "speed", speed);
    kit.set("P_SPA_POOL_BUBBLES_" + c, "width", 25 - 0.5 * k);
    kit.set("P_SPA_POOL_BUBBLES_" + c, "height", 25 - 0.5 * k);
    kit.set("P_SPA_POOL_FOAM_" + c, "width", 60 - 2.0 * k);
    kit.set("P_SPA_POOL_FOAM_" + c, "height", 60 - 2.0 * k);
    kit.set("P_SPA_POOL_FOAM_" + c, "alpha", 1 - 0.02 * k);
  } else if (k >= 25) {
    r.decay_timer = 0;
    // Set when a newer bomb of the same colour has taken over these emitters; stopping them would
    // cut off its bubbles.
    if (!r.dont_stop_particles) {
      kit.stop("E_SPA_POOL_BUBBLES_" + c);
      kit.stop("E_SPA_POOL_FOAM_" + c);
    }
  }
}

// Starts a new colour at x and returns its effect. Colours outside 1 to 3 are clamped.
std::shared_ptr<RingEffect> Pool::bath_bomb(int c, double x) {
  c = std::clamp(c, 1, 3);
  auto r = std::make_shared<RingEffect>();
  r->time = rt().time_ms();
  // Heights are divided by sy because the mesh is squashed by sy later: 110 / 0.7 is about 157 and
  // shows as 110 again.
  const double sy = rn("scale_y", 0.7), mw = rn("width", 290), mh = rn("height", 110) / sy;
  const double ox = mw / 2 + x - rn("surface_x", 22.5), oy = rn("drop_y", 85) / sy;
  const double cxm = mw / 2, cym = mh / 2;
  // The colour pattern: each ring starts one or two frames further than the one before.
  std::vector<int> frames{3 * c - 2, 3 * c - 1, 3 * c};
  auto& rnd = rt().random();
  // Shuffles the colour's three frames; colour 2 uses frames 4, 5 and 6.
  for (int i = 2; i > 0; --i) std::swap(frames[i], frames[rnd(0, i)]);
  std::vector<int> pattern(kSlots * kRings + 1);
  for (int ring = 1; ring <= kRings; ++ring) {
    // Turning by one or two, never by zero or three, gives each slot a different frame from the
    // ring before.
    std::rotate(frames.begin(), frames.begin() + (rnd(1, 2) == 1 ? 1 : 2), frames.end());
    for (int i = 1; i <= kSlots; ++i) {
      const int s = kSlots * (ring - 1) + i;
      pattern[s] = frames[(i - 1) % 3];
    }
  }
  const Json& table = rings().value("frames", Json::array());
  auto frame_y = [&](int f) { return f >= 1 && f <= static_cast<int>(table.size()) ? pool_num(table[f - 1], "y", 2) : 2.0; };
  const double fw = rn("frame_w", 110), fh = rn("frame_h", 95), fx = rn("frame_x", 2);
  r->mesh = lib_mesh::new_mesh("images/spa/pool/bath_bomb_sheet.png", rn("sheet_w", 112), rn("sheet_h", 889));
  for (int q = 1; q <= r->num_particles; ++q) r->mesh->add_image(quad_name(q), ox, oy, fx, frame_y(pattern[1]), fw, fh);
  // Two quads of zero size hold the mesh's extent at 100 units beyond each corner, wider than the
  // blot targets at 50.
  r->mesh->add_image("fix_1", -100, -100, fx, frame_y(pattern[1]), 0, 0);
  r->mesh->add_image("fix_2", mw + 100, mh + 100, fx, frame_y(pattern[1]), 0, 0);
  r->mesh->draw();
  for (int q = 1; q <= r->num_particles; ++q) {
    // Blots wait at a scale too small to see, queued in available_particles until launched.
    r->mesh->set_param(quad_name(q), "scale", 0.0001);
    r->available_particles.push_back(q);
  }
  r->mesh->enterFrame();
  r->mesh->x = -mw / 2;
  r->mesh->y = -cym * sy;
  r->mesh->y_scale = sy;
  // Numbers only rise, so a lower number means an older effect; the loops over older effects rely
  // on that.
  r->cnt = ++mesh_cnt;
  r->color_id = c;
  r->mesh->name = "mesh_" + std::to_string(r->cnt);
  items[r->mesh->name] = r->mesh;
  meshes[r->cnt] = r;
  if (water_surface) water_surface->group->insert(r->mesh);
  redraw();
  // The launch tick: 400 runs, slowing down.
  std::weak_ptr<Node> w = weak_from_this();
  const int n = r->cnt;
  auto pattern_p = std::make_shared<std::vector<int>>(pattern);
  auto tick = std::make_shared<std::function<void(double)>>();
  // The effect owns the function and the lambdas hold it weakly, so erasing the effect also ends
  // the launches.
  r->tick = tick;
  std::weak_ptr<std::function<void(double)>> wtick = tick;
  *tick = [w, n, wtick, ox, oy, cxm, cym, pattern_p, fx, fw, fh, table](double delay) {
    auto p = std::static_pointer_cast<Pool>(w.lock());
    if (!p || p->destroyed() || !p->meshes.count(n)) return;
    auto& re = *p->meshes[n];
    std::weak_ptr<Node> w2 = w;
    std::weak_ptr<std::function<void(double)>> wt = wtick;
    re.launch_timer = lib_object::timers().after(delay, [w2, n, wt, ox, oy, cxm, cym, pattern_p, fx, fw, fh, table](const engine::TimerEvent&) {
      auto pl = std::static_pointer_cast<Pool>(w2.lock());
      auto t = wt.lock();
      if (!pl || pl->destroyed() || !pl->meshes.count(n)) return;
      auto eff = pl->meshes[n];
      const int k = ++eff->launches;
      // This timer has fired, so its id is cleared before end_mesh_animation could cancel it.
      eff->launch_timer = 0;
      // With the growing delays, 400 launches take about 28 seconds.
      if (k >= 400) {
        pl->end_mesh_animation(*eff);
        return;
      }
      // With no blot waiting, this position is skipped, but the count and the timer go on.
      if (!eff->available_particles.empty()) {
        const int q = eff->available_particles.front();
        eff->available_particles.pop_front();
        const int s = ((k - 1) % 171) + 1;
        // Position 12 is slot 3 of ring 2, at 80 + 13.3 = 93.3 degrees. Each ring is turned a
        // third of a slot against the last.
        const int ring = (s - 1) / kSlots + 1, i = (s - 1) % kSlots + 1;
        const double th = (40.0 * (i - 1) + 40.0 * (ring - 1) / 3) * M_PI / 180;
        const double tx = cxm + (cxm + 50) * std::cos(th), ty = cym + (cym + 50) * std::sin(th);
        const double d = std::hypot(tx - ox, ty - oy);
        // Later blots are slower: about 25 ms per unit at the first launch, 49 at the hundredth.
        const double travel = d * (25 + std::pow(k, 1.1) * 0.15);
        const std::string qn = quad_name(q);
        // A reused blot must not be pulled along by tweens from its last trip.
        eff->mesh->cancel_transition("move_" + std::to_string(q));
        eff->mesh->cancel_transition("scale_" + std::to_string(q));
        const int f = (*pattern_p)[s];
        const double fy = f >= 1 && f <= static_cast<int>(table.size()) ? pool_num(table[f - 1], "y", 2) : 2.0;
        eff->mesh->change_image(qn, fx, fy, fw, fh);
        eff->mesh->set_param(qn, "x", ox);
        eff->mesh->set_param(qn, "y", oy);
        eff->mesh->set_param(qn, "scale", static_cast<double>(rt().random()(15, 30)) / 100);
        eff->mesh->set_param(qn, "rotation", 360);
        // New blots slide in beneath those already spreading.
        eff->mesh->toBack(qn);
        eff->mesh->correct_all_vertices();
        engine::tween::Params sp(travel, "outSine");
        eff->mesh->transition_to("scale_" + std::to_string(q), qn, {{"xScale", 0.9}, {"yScale", 0.9}}, sp);
        engine::tween::Params mp(travel);
        std::weak_ptr<Node> w3 = w2;
        mp.on_complete = [w3, n, q, s] {
          auto pp = std::static_pointer_cast<Pool>(w3.lock());
          if (!pp || pp->destroyed() || !pp->meshes.count(n)) return;
          auto e2 = pp->meshes[n];
          e2->available_particles.push_back(q);
          // Positions repeat after 171 launches, so arrived makes each of the nine first slots
          // count once.
          if (s <= kSlots && !e2->arrived[s]) {
            e2->arrived[s] = true;
            if (++e2->first_ring_arrived == kSlots && !e2->already_hided_previous) {
              e2->already_hided_previous = true;
              // Older colours stay until the new one has reached the edge all round, so no clear
              // water shows between them.
              for (int o = 1; o < n; ++o)
                if (pp->meshes.count(o) && !pp->meshes[o]->is_hiding) pp->hide_bath_bomb(o, false, false);
              if (!e2->is_hiding && pp->faucet_on()) pp->hide_bath_bomb(n, false, true);
            }
          }
        };
        eff->mesh->transition_to("move_" + std::to_string(q), qn, {{"x", tx}, {"y", ty}, {"rotation", 380}}, mp);
      }
      if (t) (*t)(35 + std::pow(k, 1.1) * 0.1);
    });
    lib_object::timers().own(re.launch_timer, p.get());
  };
  (*tick)(35);
  // Bubbles and foam of the colour.
  auto room_p = room.lock();
  // The emitters may still be running from an earlier bomb of this colour, so each is stopped
  // before it starts at the new place.
  for (bool foam : {false, true}) {
    lib_particles::Options o;
    o.color = c;
    o.stop = true;
    foam ? lib_particles::spa_pool_foam(o) : lib_particles::spa_pool_bubbles(o);
    lib_particles::Options s;
    s.color = c;
    s.x = x;
    s.y = rn("emitter_y", 25);
    s.group = layers[foam ? "particles_front" : "particles_back"];
    if (!foam && room_p) s.drawParent = room_p->layers["middle"];
    s.play = true;
    foam ? lib_particles::spa_pool_foam(s) : lib_particles::spa_pool_bubbles(s);
  }
  const std::string cs = std::to_string(c);
  auto& kit = lib_particles::particles();
  // Decay steps of an earlier bomb may have lowered these shared values; this restores the level
  // from which decay_step counts down.
  kit.set_rate("E_SPA_POOL_BUBBLES_" + cs, "P_SPA_POOL_BUBBLES_" + cs, 3);
  kit.set("P_SPA_POOL_BUBBLES_" + cs, "width", 25);
  kit.set("P_SPA_POOL_BUBBLES_" + cs, "height", 25);
  kit.set_rate("E_SPA_POOL_FOAM_" + cs, "P_SPA_POOL_FOAM_" + cs, 7);
  kit.set("P_SPA_POOL_FOAM_" + cs, "speed", 20);
  kit.set("P_SPA_POOL_FOAM_" + cs, "width", 60);
  kit.set("P_SPA_POOL_FOAM_" + cs, "height", 60);
  kit.set("P_SPA_POOL_FOAM_" + cs, "alpha", 1);
  // A nonzero placeholder, as set_decay returns at once when the timer is 0.
  r->decay_timer = 1;  // set_decay starts it
  set_decay(*r, rn("decay_ms", 1000));
  // Older effects give way.
  for (int o = 1; o < n; ++o) {
    auto it = meshes.find(o);
    if (it == meshes.end()) continue;
    RingEffect& old = *it->second;
    // For the same colour the new effect takes over the emitters, so the old one must neither dim
    // nor stop them. For another colour, bubbles stop now and the rest decays faster.
    if (old.color_id == c) {
      if (old.decay_timer) lib_object::timers().cancel(old.decay_timer);
      old.decay_timer = 0;
      old.dont_stop_particles = true;
    } else {
      kit.stop("E_SPA_POOL_BUBBLES_" + std::to_string(old.color_id));
      set_decay(old, rn("other_colour_decay_ms", 100));
    }
  }
  // Under running water the colour starts paler and its particles fade sooner.
  if (faucet_on()) {
    r->mesh->alpha = rn("faucet_alpha", 0.7);
    set_decay(*r, rn("faucet_decay_ms", 500));
  }
  return r;
}

// With now false it fades the mesh, then calls itself with now true to remove the effect.
void Pool::hide_bath_bomb(int n, bool now, bool slow) {
  auto it = meshes.find(n);
  if (it == meshes.end()) return;
  // This shared pointer keeps the effect alive after the erase below, so its mesh can still be
  // destroyed.
  auto r = it->second;
  r->is_hiding = true;
  const std::string slot = "fade_mesh_" + std::to_string(n);
  cancel_transition(slot);
  if (now) {
    end_mesh_animation(*r);
    meshes.erase(n);
    items.erase("mesh_" + std::to_string(n));
    if (r->mesh) r->mesh->destroy();
    redraw();
    return;
  }
  std::weak_ptr<Node> w = weak_from_this();
  engine::tween::Params p(slow ? rn("slow_hide_ms", 5000) : rn("fast_hide_ms", 250));
  p.on_complete = [w, n] {
    if (auto pl = std::static_pointer_cast<Pool>(w.lock()); pl && !pl->destroyed()) pl->hide_bath_bomb(n, true, false);
  };
  transitions.set(slot, lib_object::tweens().to(r->mesh, {{"alpha", 0}}, p));
  // At 50 ms a step the particles are gone within 1250 ms, well before the 5000 ms fade ends.
  if (slow && r->decay_timer) set_decay(*r, rn("slow_decay_ms", 50));
}

// Stops timers, emitters and blot tweens but leaves the mesh, so after the last launch the colour
// stands still in the water. The ids are zeroed, so a second call from hide_bath_bomb does no
// harm.
void Pool::end_mesh_animation(RingEffect& r) {
  if (r.launch_timer) lib_object::timers().cancel(r.launch_timer);
  if (r.decay_timer) lib_object::timers().cancel(r.decay_timer);
  r.launch_timer = r.decay_timer = 0;
  if (!r.dont_stop_particles) {
    const std::string c = std::to_string(r.color_id);
    lib_particles::particles().stop("E_SPA_POOL_BUBBLES_" + c);
    lib_particles::particles().stop("E_SPA_POOL_FOAM_" + c);
  }
  if (r.mesh)
    for (int q = 1; q <= r.num_particles; ++q) {
      r.mesh->cancel_transition("move_" + std::to_string(q));
      r.mesh->cancel_transition("scale_" + std::to_string(q));
    }
}

}  // namespace game::spa
