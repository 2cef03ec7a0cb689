/*
 * Gives the buildings their night life by filling in each map object's hooks. Lights and the
 * disco's beat both run as chains that renew themselves: a timer tick sets the next timer, and a
 * finished pulse starts the next pulse. The object owns its behaviour while the behaviour and the
 * hooks point back weakly, so the chains end with the object. Showing an object or changing the
 * darkness starts or stops them, and the state they rely on is the object's is_night and
 * is_visible. The house also rebuilds its layout from the chosen parts, and the telephone line
 * passes day, night and touch to its bird over the event bus.
 */
#include "game/land/objects/buildings.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/objects/tween_steps.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/bird.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/rooms/house_props.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

namespace {

using engine::tween::Params;
namespace inv = home_lib_inventory;

std::shared_ptr<inv::HousePart> window_part(const NodePtr& n) { return std::dynamic_pointer_cast<inv::HousePart>(n); }

// Makes the object the owner of a new behaviour and gives that a weak way back. The object must
// already be held by a shared pointer. The timers and tweens below cast object.behaviour back to
// this type, so it must not be replaced by another kind.
template <class B>
std::shared_ptr<B> attach(MapObject& object) {
  auto b = std::make_shared<B>();
  object.behaviour = b;
  b->self = std::static_pointer_cast<MapObject>(object.shared_from_this());
  return b;
}

}  // namespace

// ---- lights ----

std::vector<NodePtr> Lights::windows() const {
  std::vector<NodePtr> out;
  auto o = self.lock();
  if (!o) return out;
  for (const char* name : {"window_l", "window_r", "window_rnd", "window_t"})
    if (auto w = part_of(*o, name)) out.push_back(w);
  return out;
}

// One tick of the lights: change something, then set the timer for the next tick. skip_now holds
// back the first change and delay_ms sets the first wait; the timer calls with the defaults, so
// both apply once. At nightfall with a draw of 3 nothing changes for 3000 ms, then one window
// switches, and the next follows 15 to 30 s later.
void Lights::turn_lights_on(bool skip_now, std::optional<double> delay_ms) {
  auto o = self.lock();
  if (!o) return;
  o->cancel_timer("turn_lights");
  auto& r = rt().random();
  // The skyline raises one of its three night pictures above its siblings, whatever skip_now says.
  // Drawing the same one again changes nothing.
  if (kind == Kind::skyline) {
    const std::string pick = "night_" + std::to_string(r(1, 3));
    if (auto n = part_of(*o, pick))
      if (auto p = n->parent()) p->to_front(n.get());
  } else if (!skip_now && kind == Kind::block) {
    // The draw includes both ends, hence size minus one, and an empty list has to be kept away
    // from it.
    if (!lit_windows.empty()) {
      auto& w = lit_windows[std::size_t(r(0, static_cast<long long>(lit_windows.size()) - 1))];
      w->is_visible = !w->is_visible;
    }
  } else if (!skip_now) {
    // Hidden windows are left out, such as the round one under a cube top, so that a tick is not
    // spent on a window nobody sees.
    std::vector<std::shared_ptr<inv::HousePart>> shown;
    for (const auto& w : windows())
      if (auto p = window_part(w); p && p->is_visible) shown.push_back(p);
    if (!shown.empty()) {
      auto& w = shown[std::size_t(r(0, static_cast<long long>(shown.size()) - 1))];
      w->light_on(!w->is_light_on);
    }
  }
  // The skyline ignores delay_ms and keeps to the random wait.
  const double ms = kind != Kind::skyline && delay_ms ? *delay_ms : double(r(15, 30)) * 1000;
  std::weak_ptr<Lights> wme = std::static_pointer_cast<Lights>(o->behaviour);
  o->timers.set("turn_lights", lib_object::timers().after(ms, [wme](const engine::TimerEvent&) {
    if (auto me = wme.lock()) me->turn_lights_on();
  }));
}

// With keep the ticking stops but the windows stay as they are. That is the case when the building
// leaves the screen, and on_show takes the ticking up again if it is still night.
void Lights::turn_lights_off(bool keep) {
  auto o = self.lock();
  if (!o) return;
  o->cancel_timer("turn_lights");
  if (keep || kind == Kind::skyline) return;
  if (kind == Kind::block) {
    for (auto& w : lit_windows) w->is_visible = false;
    return;
  }
  for (const auto& w : windows())
    if (auto p = window_part(w)) p->light_on(false);
}

void Lights::on_set_darkness(bool night, bool instant) {
  auto o = self.lock();
  if (!o) return;
  // The shines are set before the visibility test, so a house off screen also has the right ones
  // when it comes into view. They are at 0 by night and 0.5 by day, each with its own slot, so a
  // quick change back replaces the running fade.
  if (kind == Kind::house) {
    for (const char* name : {"shine", "fence_r_shine", "fence_l_shine"}) {
      auto s = part_of(*o, name);
      if (!s) continue;
      const std::string slot = std::string("shine_") + name;
      o->cancel_transition(slot);
      if (instant) s->alpha = night ? 0 : 0.5;
      else o->transitions.set(slot, lib_object::tweens().to(s, {{"alpha", night ? 0 : 0.5}}, Params(1000, night ? "inQuad" : "outSine")));
    }
  }
  // Off screen no timer is started; on_show does that.
  if (!o->is_visible) return;
  if (kind == Kind::skyline) {
    if (night) turn_lights_on();
    else turn_lights_off();
    return;
  }
  // An instant night switches a window at once; a gradual one waits 2 to 4 s before the first.
  if (night && instant) turn_lights_on();
  else if (night) turn_lights_on(true, double(rt().random()(2, 4)) * 1000);
  else turn_lights_off();
}

namespace {

std::shared_ptr<Lights> add_lights(MapObject& object, Lights::Kind kind) {
  auto b = attach<Lights>(object);
  b->kind = kind;
  std::weak_ptr<Lights> wb = b;
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  object.on_show = [wb, wo] {
    auto me = wb.lock();
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (me && o && o->is_night) me->turn_lights_on();
  };
  object.on_hide = [wb] {
    if (auto me = wb.lock()) me->turn_lights_off(true);
  };
  object.on_set_darkness = [wb](bool night, bool instant) {
    if (auto me = wb.lock()) me->on_set_darkness(night, instant);
  };
  return b;
}

}  // namespace

void add_city_skyline_functions(World&, MapObject& object) { add_lights(object, Lights::Kind::skyline); }

void add_block_building_functions(World&, MapObject& object) {
  auto b = add_lights(object, Lights::Kind::block);
  // The windows are collected once, so the object's items must be in place before this call.
  for (auto& [name, part] : object.items)
    if (name.find("window_night_") != std::string::npos) b->lit_windows.push_back(part);
}

void add_house_functions(World&, MapObject& object) {
  auto b = add_lights(object, Lights::Kind::house);
  // The shadow widens at its foot: a trapezoid.
  if (auto s = part_of(object, "shadow")) {
    s->path.x1 = 0.5;
    s->path.x2 = -10;
    s->path.x3 = 10;
    s->path.x4 = -0.5;
  }
  std::weak_ptr<Lights> wb = b;
  if (auto ed = std::dynamic_pointer_cast<EditableObject>(object.shared_from_this()))
    ed->on_edit = [wb](bool on) {
      auto me = wb.lock();
      auto o = me ? me->self.lock() : nullptr;
      if (!o) return;
      if (on) {
        // While the player edits the house, every window is dark.
        for (const auto& w : me->windows())
          if (auto p = window_part(w)) p->light_on(false);
        // Without this the next tick could light a window during the editing.
        o->cancel_timer("turn_lights");
      } else if (o->is_night) {
        me->turn_lights_on();
      }
    };
  // Brings the parts into line with the chosen roof and top storey. It can run again after each
  // change: parts already in place are reused, and the extra window is built just when it is
  // missing.
  object.fix_layout = [wb] {
    auto me = wb.lock();
    auto o = me ? me->self.lock() : nullptr;
    if (!o) return;
    // The porch roof takes the colour of the house roof.
    auto roof = part_of(*o, "roof");
    if (auto entrance = part_of(*o, "entrance"); entrance && roof && roof->props.contains("selected_id")) {
      const Json& row = inv::variant_row(inv::def_list("house_colors_roof_def"), roof->props.value("selected_id", 0));
      // A "roof" among the entrance's own items wins over the house's separate "entrance_roof".
      auto porch_roof = entrance->props.contains("roof") ? nullptr : part_of(*o, "entrance_roof");
      if (auto e = std::dynamic_pointer_cast<LibObject>(entrance); e && e->items.count("roof")) porch_roof = e->items["roof"];
      if (row.is_object() && row.contains("tint") && row["tint"].is_array() && porch_roof) {
        const Json& t = row["tint"];
        // Table colours run from 0 to 255. A missing or non-numeric channel counts as full: [255,
        // 51] gives 1, 0.2 and 1.
        auto c = [&](std::size_t i) { return i < t.size() && t[i].is_number() ? t[i].get<double>() / 255 : 1.0; };
        porch_roof->tint = engine::display::Color{float(c(0)), float(c(1)), float(c(2)), 1};
      }
    }
    auto top = part_of(*o, "walls_top");
    auto wr = part_of(*o, "window_r");
    const Json& row = inv::variant_row(inv::def_list("house_top_def"), top ? top->props.value("selected_id", 1) : 1);
    const bool cube = row.is_object() && row.value("is_cube", false);
    const Json windows = row.is_object() ? row.value("windows", Json::object()) : Json::object();
    // A window without a position in the table goes to 0, 0.
    auto at = [&](const char* key, double& x, double& y) {
      const Json p = windows.is_object() ? windows.value(key, Json::object()) : Json::object();
      x = p.is_object() ? p.value("x", 0.0) : 0;
      y = p.is_object() ? p.value("y", 0.0) : 0;
    };
    if (wr && row.is_object()) at("window_r", wr->x, wr->y);
    if (cube) {
      if (auto g = group_of(*o, "cube")) {
        if (top) g->insert(top);
        if (wr) g->insert(wr);
        // An existing top window is raised again, since the inserts above may have put other parts
        // over it.
        if (auto wt = part_of(*o, "window_t")) {
          g->to_front(wt.get());
        } else if (wr) {
          double x = 0, y = 0;
          at("window_t", x, y);
          // The top window copies the style chosen for the right one, but takes its place from the
          // top storey's row.
          auto made = inv::new_house_window(Json{{"id", wr->props.value("selected_id", 1)}, {"def", "house_windows_right_def"},
                                                 {"def_name", "house_windows_right_def"}, {"x", x}, {"y", y}},
                                            g.get());
          if (made) {
            add_house_part_darkness(*made);
            made->name = "window_t";
            made->rotation = 2;
            made->props["item_id"] = 0;
            made->props["idx"] = "window_t";
            // The new window takes over the right one's day or night state at once, and day if
            // that is not set. This needs the darkness switch added above.
            if (auto p = window_part(wr); p && made->set_darkness) made->set_darkness(p->is_night.value_or(false), true);
            // Once listed here it is found by the next layout, which then builds no second one,
            // and by windows(), which lets it take part in the lights.
            o->items["window_t"] = made;
          }
        }
      }
    } else {
      // The index is capped by the number of children: a group with one child gets the top storey
      // at 1, not 2.
      if (auto g = group_of(*o, "day")) {
        // Back from the cube: the top storey goes low in the day group (it stays where it is there).
        if (top && top->parent() != g.get()) g->insert(std::min<std::size_t>(2, g->num_children()), top);
        if (wr) g->insert(wr);
      }
      o->destroy_item("window_t");
    }
    for (const char* name : {"fence_r", "night_1"})
      if (auto g = group_of(*o, name)) g->is_visible = !cube;
    if (auto rnd = part_of(*o, "window_rnd")) rnd->is_visible = !cube;
  };
}

// ---- the furniture library's house parts ----

std::map<std::string, PartConstructor> inventory_part_makers() {
  using Maker = inv::HousePartPtr (*)(Json, engine::display::Group*);
  std::map<std::string, PartConstructor> out;
  for (auto [name, make] : {std::pair<const char*, Maker>{"new_house_window", inv::new_house_window},
                            {"new_house_entrance", inv::new_house_entrance},
                            {"new_house_top", inv::new_house_top}}) {
    // The maker works on a copy, so the template's own parameters stay unchanged. A missing or
    // non-numeric id becomes 1, and a failed make is passed on as null.
    out[name] = [make](const Json& params, engine::display::Group& parent) -> NodePtr {
      Json p = params;
      // The library's own table stands when the part names none.
      if (!p.contains("def_name") || !p["def_name"].is_string()) p.erase("def_name");
      if (!p.contains("id") || !p["id"].is_number()) p["id"] = 1;
      auto part = make(p, &parent);
      if (part) add_house_part_darkness(*part);
      return part;
    };
  }
  // The telephone line's bird is the living room's.
  out["new_bird"] = [](const Json& params, engine::display::Group& parent) -> NodePtr {
    Json p = params;
    if (!p.contains("id") || !p["id"].is_number()) p["id"] = 1;
    return inv::new_bird(p, &parent);
  };
  return out;
}

// ---- disco ----

void Disco::bounce_house(bool on) {
  auto o = self.lock();
  if (!o) return;
  o->cancel_transition("beat");
  // Asking for the beat by day turns it off. As every pulse comes back through here, a beat still
  // running at daybreak ends after its current pulse at the latest.
  beating = on && o->is_night;
  auto main = group_of(*o, "main");
  if (!main) return;
  if (!beating) {
    // The cancelled pulse may have left the house squashed, so it is put back to full size.
    main->x_scale = main->y_scale = 1;
    return;
  }
  std::weak_ptr<Disco> wme = std::static_pointer_cast<Disco>(o->behaviour);
  // A 50 ms squash and a 450 ms return make a pulse of 500 ms, or 120 beats a minute.
  run_steps(*o, "beat", main, {{{{"xScale", 1}, {"yScale", 0.995}}, 50, "outSine"}, {{{"yScale", 1}}, 450, "outExpo"}}, [wme] {
    if (auto me = wme.lock()) me->bounce_house(true);
  });
}

void Disco::check_sounds(std::optional<double> fade_ms) {
  auto o = self.lock();
  auto l = loop.lock();
  if (!o || !l) return;
  const bool play = o->is_visible && o->is_night;
  // The beat goes with the music, also when the game's sound is off.
  if (play && !beating) bounce_house(true);
  if (!play && beating) bounce_house(false);
  l->check(fade_ms);
}

void add_disco_functions(World& world, MapObject& object) {
  auto b = attach<Disco>(object);
  auto loop = std::make_shared<DistanceLoop>(std::static_pointer_cast<World>(world.shared_from_this()), object.idx, 600,
                                             std::vector<std::string>{"disco_ambient"});
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  loop->should_play = [wo](const std::string&) {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    return o && o->is_visible && o->is_night;
  };
  b->loop = loop;
  add_loop_hooks(object, loop);
  std::weak_ptr<Disco> wb = b;
  // The loop's hooks are read after add_loop_hooks has set them and are called from the new ones,
  // which would otherwise replace them.
  auto loop_show = object.on_show, loop_hide = object.on_hide, loop_destroy = object.on_destroy;
  object.on_show = [wb, loop_show] {
    if (loop_show) loop_show();
    if (auto me = wb.lock()) me->check_sounds(std::nullopt);
  };
  object.on_hide = [wb, loop_hide] {
    if (loop_hide) loop_hide();
    if (auto me = wb.lock()) me->bounce_house(false);
  };
  object.on_set_darkness = [wb](bool night, bool) {
    if (auto me = wb.lock()) me->check_sounds(night ? 1500 : 1000);
  };
  // The house is back at scale 1 when the touch animation begins. beating is then false, so the
  // next check_sounds starts the beat again if it is still night.
  object.on_before_touch_animate = [wb](const engine::TouchEvent&) {
    if (auto me = wb.lock()) me->bounce_house(false);
  };
  object.on_destroy = [wb, loop_destroy] {
    if (auto me = wb.lock()) me->bounce_house(false);
    if (loop_destroy) loop_destroy();
  };
}

// ---- landline ----

void add_landline_functions(World&, MapObject& object) {
  auto holder = std::make_shared<Behaviour>();
  object.behaviour = holder;
  const Json* look = lib_stats::get_room_data("livingroom", "bird");
  const int id = look && look->is_number() ? look->get<int>() : 1;
  inv::BirdPtr bird;
  if (auto b = part_of(object, "bird"); b) bird = std::dynamic_pointer_cast<inv::Bird>(b);
  if (!bird) {
    auto spot = part_of(object, "bird_spot");
    auto parent = spot && spot->parent() ? spot->parent() : static_cast<engine::display::Group*>(&object);
    bird = inv::new_bird(Json{{"id", id}, {"x", spot ? spot->x : 0.0}, {"y", spot ? spot->y : 0.0}}, parent);
    if (bird) {
      bird->name = "bird";
      object.items["bird"] = bird;
    }
  }
  // A bird that came with the template may have another look, so the saved id is set on it too.
  if (bird) bird->set(id);
  auto darkness = [](bool night, bool) {
    rt().bus().post("bird_animation_event", Json{{"action", night ? "outside_sleep" : "outside_wake_up"}});
  };
  object.on_set_darkness = darkness;
  std::weak_ptr<engine::display::Node> wo = object.weak_from_this();
  // The bird is started first and then told the present state, as the day may have changed while
  // it was off screen.
  object.on_show = [wo, darkness] {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!o) return;
    if (auto b = std::dynamic_pointer_cast<inv::Bird>(part_of(*o, "bird"))) b->start(true);
    darkness(game_flag("night"), true);
  };
  object.on_hide = [wo] {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!o) return;
    if (auto b = std::dynamic_pointer_cast<inv::Bird>(part_of(*o, "bird"))) b->start(false);
  };
  object.touch_animate = [wo](std::function<void()> done) {
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!o) {
      if (done) done();
      return;
    }
    rt().bus().post("bird_animation_event", Json{{"action", "outside_touch"}});
    // The bird ducks under a banner at the top of the screen.
    const auto& ads = globals().lib_ads;
    const auto strip = ads ? ads->banner_strip() : std::nullopt;
    // The strip is tested before it is read, as there may be none.
    const bool banner = utils::is_true(globals().zerilo_settings, "showAds") && ads && ads->is_banner_shown() && strip &&
                        !strip->at_bottom;
    if (auto b = part_of(*o, "bird"); b && banner)
      o->transitions.set("bird_down", lib_object::tweens().to(b, {{"y", b->y + 25}}, Params(300)));
    // Each pole bends down and springs back, the wires' ends sinking with it; the second 100 ms later.
    auto bend = [o](const std::string& pole, const char* right_wire, const char* left_wire, double sink, double delay,
                    std::function<void()> end) {
      if (auto p = group_of(*o, pole)) {
        std::vector<TweenStep> steps = {{{{"yScale", 0.9}}, 100, "outSine", delay}, {{{"yScale", 1}}, 1000, "outElastic"}};
        run_steps(*o, pole, p, std::move(steps), end);
      } else if (end) {
        // Without the pole the end is still reported at the moment the two steps would have
        // finished, so the touch action is not lost.
        lib_object::timers().after(delay + 1100, [end](const engine::TimerEvent&) { end(); });
      }
      for (const auto& [wire, corners] : {std::pair{right_wire, std::pair{"path.y3", "path.y4"}},
                                          std::pair{left_wire, std::pair{"path.y1", "path.y2"}}}) {
        auto w = part_of(*o, wire);
        if (!w) continue;
        std::vector<TweenStep> steps = {{{{corners.first, sink}, {corners.second, sink}}, 100, "outSine", delay},
                                        {{{corners.first, 0}, {corners.second, 0}}, 1000, "outElastic"}};
        // The slot names both pole and wire. wire_2 hangs between the poles and is moved by both,
        // pole_1 at corners y1 and y2 and pole_2 at y3 and y4, so the two bends run side by side.
        run_steps(*o, pole + "_" + wire, w, std::move(steps));
      }
    };
    bend("pole_1", "wire_1", "wire_2", 22, 0, nullptr);
    // The second pole reports the end, as it finishes last: 100 ms of delay and 1100 ms of
    // movement make 1200, against 1100 for the first.
    bend("pole_2", "wire_2", "wire_3", 10, 100, [done] {
      if (done) done();
    });
  };
}

}  // namespace game::land
