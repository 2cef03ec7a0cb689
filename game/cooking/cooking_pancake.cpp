// The pancake object: growing after the pour, browning by the 60 ms cooking tick, the tap that
// flips it, the drag to the plate and the judgement there, the toppings and the roll-up.
#include <algorithm>
#include <cmath>

#include "engine/particles/kit.hpp"
#include "game/cooking/cooking_pancakes.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"

namespace game::cooking::cooking_pancakes {

using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

namespace {

const std::string kFolder = "images/cooking/cooking_pancakes/";
const std::string kWrap = "images/cooking/cooking_pancakes/wrap/";
const std::string kToppings = "images/cooking/cooking_pancakes/toppings/";

Shade mix(const Shade& a, const Shade& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
void set_tint(const NodePtr& n, const Shade& c) {
  if (n) n->tint = {float(c[0]), float(c[1]), float(c[2]), n->tint.a};
}
engine::tween::Props corners(const std::array<double, 8>& c) {
  return {{"path.x1", c[0]}, {"path.y1", c[1]}, {"path.x2", c[2]}, {"path.y2", c[3]},
          {"path.x3", c[4]}, {"path.y3", c[5]}, {"path.x4", c[6]}, {"path.y4", c[7]}};
}

}  // namespace

Pancake::Pancake(std::weak_ptr<PancakeScene> scene) : scene_(std::move(scene)) { name = "pancake"; }

double Pancake::progress(const GroupPtr& side) { return side ? side->props.value("progress", 0.0) : 0; }
bool Pancake::finished(const GroupPtr& side) { return side && side->props.value("finished", false); }

PancakePtr new_pancake(const std::shared_ptr<PancakeScene>& scene) {
  auto p = std::make_shared<Pancake>(scene);
  p->create();
  return p;
}

// ---- 1. creation ----

void Pancake::create() {
  toppings = 0;
  last_x = last_y = pancake_width = 0;
  auto flat = add_layer("pancake");
  flat->name = "pancake_flat";
  add_layer("pancake_back")->name = "pancake_back";
  add_layer("toppings")->name = "pancake_toppings";
  add_layer("pancake_front")->name = "pancake_front";
  flat->x_scale = flat->y_scale = 0.4;
  timers.set("create_pancake", lib_object::timers().after(50, guard([this](const engine::TimerEvent&) {
                                                            auto l = layers["pancake"];
                                                            l->x_scale += 0.02;
                                                            l->y_scale += 0.02;
                                                          }),
                                                          5));
  const Json& d = def().value("pancake", Json::object());
  const double sw = d["side_size"][0].get<double>(), sh = d["side_size"][1].get<double>();
  const Shade first = browning_palette().front();
  auto side = [&](const std::string& key) {
    auto g = add_group(key, std::string("pancake"));
    g->name = key;
    int i = 1;
    for (const auto& row : d.value("side", Json::array())) {
      auto img = std::make_shared<Image>(kFolder + row.value("image", ""), sw, sh);
      img->name = key + "_" + std::to_string(i);
      if (i <= 2) set_tint(img, first);
      g->insert(img);
      items[img->name] = img;
      ++i;
    }
    g->props["progress"] = 0;
    return g;
  };
  top = side("pancake_top");
  bottom = side("pancake_bottom");
  bottom->x_scale = 0.0001;
  bottom->alpha = 0;
  const double rw = d["roll_size"][0].get<double>(), rh = d["roll_size"][1].get<double>();
  for (const char* key : {"back", "front"}) {
    auto l = layers[std::string("pancake_") + key];
    int i = 1;
    for (const auto& file : d.value(key, Json::array())) {
      auto img = std::make_shared<Image>(kWrap + file.get<std::string>(), rw, rh);
      img->name = i <= 3 ? std::string("pancake_") + key + "_" + std::to_string(i) : std::string("pancake_") + key + "_shadow";
      if (i == 4) img->blend = engine::display::BlendMode::multiply;
      if (i <= 2) set_tint(img, first);
      l->insert(img);
      items[img->name] = img;
      ++i;
    }
    l->alpha = 0;
  }
  cook(top, 40);
  cook(bottom, 40);
  add_touch_listener([w = std::weak_ptr<Node>(weak_from_this())](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<Pancake>(w.lock());
    return !self || self->destroyed() || self->touch(e);
  });
}

// ---- 2. growing ----

void Pancake::start_growing() {
  if (lib_object::timers().exists(timers.get("pancake_grow"))) return;
  if (auto s = scene()) s->init_color_progress_bar(true);
  timers.set("pancake_grow", lib_object::timers().after(2 * frame_time(), guard([this](const engine::TimerEvent&) {
                                                          auto l = layers["pancake"];
                                                          if (l->x_scale < 1.05) {
                                                            l->x_scale += 0.01;
                                                            l->y_scale += 0.01;
                                                          } else if (!lib_object::timers().exists(timers.get("stop_growing"))) {
                                                            stop_growing();
                                                          }
                                                        }),
                                                        0));
}

void Pancake::stop_growing() {
  if (lib_object::timers().exists(timers.get("pancake_cook"))) return;
  timers.set("stop_growing", lib_object::timers().after(2 * frame_time(), guard([this](const engine::TimerEvent&) {
                                                          auto s = scene();
                                                          if (!s) return;
                                                          s->stop_loop_sound();
                                                          s->step_to("pancake");
                                                          cancel_timer(std::string("pancake_grow"));
                                                          cancel_timer(std::string("stop_growing"));
                                                          start_cooking();
                                                          const auto b = layers["pancake"]->content_bounds();
                                                          pancake_width = b.x_max - b.x_min;
                                                          lib_particles::particles().set("SmokeParticles", "radius",
                                                                                         pancake_width / 2);
                                                        })));
}

// ---- 3. cooking ----

void Pancake::start_cooking() {
  if ((finished(top) && finished(bottom)) || lib_object::timers().exists(timers.get("pancake_cook"))) return;
  auto s = scene();
  if (!s) return;
  lib_particles::particles().start("SmokeEmmiter");
  if (!s->loop_channel) s->loop_channel = rooms::play("cook_fry_pan", -1);
  timers.set("pancake_cook", lib_object::timers().after(60, guard([this](const engine::TimerEvent&) {
                                                          cook(bottom, 3);
                                                          if (finished(top) && finished(bottom)) stop_cooking(false);
                                                          const double p = progress(bottom);
                                                          const double v = p < 300 ? 0.93 : 0.93 - (p - 300) / 600 * 0.8;
                                                          lib_particles::particles().set(
                                                              "SmokeParticles", "tint",
                                                              Json::array({v * (1 + 51 / 255.0), v * (1 + 28 / 255.0), v}));
                                                        }),
                                                        0));
}

void Pancake::stop_cooking(bool stop_effects) {
  cancel_timer(std::string("pancake_cook"));
  if (stop_effects || plate) {
    if (auto s = scene()) s->stop_loop_sound();
    lib_particles::particles().stop("SmokeEmmiter");
  }
}

void Pancake::tint(const GroupPtr& side) {
  const double p = progress(side);
  const auto& pal = browning_palette();
  const int n = int(std::ceil(p / 100));
  const double k = std::fmod(p - 1, 100) + 1;
  auto child = [&](std::size_t i) { return side->child(i); };
  auto shade = [&](int i) { return pal[std::size_t(std::clamp(i, 1, 7) - 1)]; };
  if (n >= 1 && n <= 6) set_tint(child(0), mix(shade(n), shade(n + 1), k / 100));
  if (n >= 5 && n <= 9) set_tint(child(1), mix(shade(n - 4), shade(n - 3), k / 100));
  if (p > 400)
    if (auto c = child(2)) c->alpha = std::clamp(1 - (p - 500) / 400 * 0.9, 0.0, 1.0);
  if (p >= 900) side->props["finished"] = true;
}

void Pancake::cook(const GroupPtr& side, double amount) {
  if (!side || finished(side)) return;
  side->props["progress"] = progress(side) + amount;
  const double p = progress(side);
  auto s = scene();
  if (auto arrow = s ? s->group("color_bar_arrow") : nullptr) {
    const double d = p - 40;
    s->tween(arrow, {{"x", -71.5 + std::min(d / 3, 143.0)}}, {50}, "move_color_arow");
    if (d < 135) {
      raw = true;
    } else if (raw) {
      raw = false;
      cancel_transition();
      if (s->current_step == "plate" && progress(top) >= 150 && progress(bottom) >= 150) s->show_hint();
      else bounce(std::static_pointer_cast<Node>(shared_from_this()), {100, 80, 100, 80}, {1.05, 1, 1.05, 1});
    }
    if (d > 300) burnt = true;
  }
  tint(side);
}

// ---- 4. touch ----

bool Pancake::touch(const engine::TouchEvent& e) {
  if (lib_object::timers().exists(timers.get("pancake_grow"))) return true;
  auto s = scene();
  if (!s) return true;
  if (e.phase == TouchPhase::began) {
    if (s->is_busy || plate) return true;
    set_focus(e.id);
    touch_id_ = e.id;
    s->is_busy = true;
    start_x = e.x;
    start_y = e.y;
    move = false;
    if (parent()) parent()->to_front(this);
    return true;
  }
  if (e.id != touch_id_) return true;
  if (e.phase == TouchPhase::moved) {
    if (s->current_step != "plate") return true;
    if (!move && std::hypot(e.x - start_x, e.y - start_y) <= 10) return true;
    double px = 0, py = 0;
    parent()->content_to_local(e.x, e.y, px, py);
    if (!move) {
      stop_cooking(true);
      move = true;
      move_offset_x = x - px;
      move_offset_y = y - py;
    }
    x = px + move_offset_x;
    y = py + move_offset_y;
    return true;
  }
  release_focus(e.id);
  touch_id_ = -1;
  if (move) {
    auto plate_group = s->group("plate");
    double cx = 0, cy = 0, gx = 0, gy = 0;
    PancakeScene::content_position(*this, cx, cy);
    PancakeScene::content_position(*plate_group, gx, gy);
    if (std::hypot(cx - gx, cy - gy) < s->plate_reach()) {
      to_plate();
    } else {
      s->tween_to(std::static_pointer_cast<Node>(shared_from_this()), {{"x", 0}, {"y", 0}},
                  {350, 0, "outSine", 1, [this] {
                     if (auto sc = scene()) sc->is_busy = false;
                     start_cooking();
                   }});
    }
  } else {
    s->is_busy = false;
    flip();
  }
  return true;
}

// ---- 5. flip ----

void Pancake::flip() {
  auto s = scene();
  if (!s) return;
  auto arrow = s->group("color_bar_arrow");
  s->tween(arrow, {{"alpha", 0}}, {150});
  stop_cooking(false);
  if (turning) return;
  turning = true;
  s->is_busy = true;
  rooms::play("cook_flip_pan");
  auto flat = layers["pancake"];
  s->tween(flat, {{"x", -50 - 30 * (1 - flat->x_scale / 2)}}, {250});
  s->tween_to(top, {{"xScale", 0.0001}, {"yScale", 1.3}}, {250, 100, "outSine", 1, [this, flat, arrow] {
                auto sc = scene();
                if (!sc) return;
                bottom->alpha = 1;
                top->alpha = 0;
                bottom->y_scale = 1.3;
                top->y_scale = 1;
                sc->tween(flat, {{"x", 0}}, {250});
                cook(top, 0);
                sc->tween(arrow, {{"alpha", 1}}, {150, 100});
                sc->tween_to(bottom, {{"xScale", 1}, {"yScale", 1}}, {250, 0, "outSine", 1, [this] {
                               auto sc2 = scene();
                               if (!sc2) return;
                               std::swap(top, bottom);
                               turning = false;
                               start_cooking();
                               sc2->is_busy = false;
                               sc2->step_to("plate");
                               sc2->cancel_timer(std::string("hint"));
                             }});
              }});
}

// ---- 6. to the plate ----

void Pancake::to_plate() {
  auto s = scene();
  if (!s) return;
  s->init_color_progress_bar(false);
  auto plate_group = s->group("plate");
  auto self = std::static_pointer_cast<Node>(shared_from_this());
  PancakeScene::reparent(self, plate_group);
  if (plate_group->parent()) plate_group->parent()->to_front(plate_group.get());
  cancel_transition();
  lib_object::cancel_tween_slot(*this, "transition");
  stop_cooking(true);
  s->tween_to(self, {{"x", 0}, {"y", 0}}, {350, 0, "outSine", 1, [this] {
                rooms::play("cook_pan_on_plate");
                plate = true;
                if (raw || burnt) reject();
                else accept();
              }});
}

void Pancake::reject() {
  auto s = scene();
  if (!s) return;
  s->step_to("mixture");
  s->is_busy = false;
  auto plate_group = s->group("plate");
  auto plate_img = s->item("plate");
  const double px = plate_group->x;
  s->tween(plate_group, {{"xScale", 1.05}, {"yScale", 1.05}, {"x", px - 5}}, {400}, "plate_left_scale");
  const std::array<double, 8> a{3, 5, 3, -5, 6, 5, 6, -5};
  s->tween(plate_img, corners(a), {400});
  for (const auto& c : top->children()) s->tween(c, corners(a), {400});
  timers.set("throw_away", lib_object::timers().after(325, guard([this, px](const engine::TimerEvent&) {
                                                        auto sc = scene();
                                                        if (!sc) return;
                                                        auto pg = sc->group("plate");
                                                        sc->tween(pg, {{"xScale", 1.1}, {"yScale", 1.1}, {"x", px + 10}}, {150},
                                                                  "plate_right_scale");
                                                        sc->tween(sc->item("plate"), corners({-5, -5, -5, 5, -10, -5, -10, 5}), {150});
                                                        for (const auto& c : top->children())
                                                          sc->tween(c, corners({-15, -15, -15, 15, -30, -15, -30, 15}), {150});
                                                        auto self = std::static_pointer_cast<Node>(shared_from_this());
                                                        sc->tween(self, {{"x", x + 260}}, {300, 75});
                                                        sc->start_timer("back_to_cooker", 375 + 200, [this, px](int) {
                                                          auto sc2 = scene();
                                                          if (!sc2) return;
                                                          sc2->tween(sc2->group("plate"), {{"xScale", 1}, {"yScale", 1}, {"x", px}},
                                                                     {300}, "plate_first_scale");
                                                          sc2->tween(sc2->item("plate"), corners({0, 0, 0, 0, 0, 0, 0, 0}), {300});
                                                          sc2->step_to("mixture");
                                                          sc2->is_busy = false;
                                                          is_visible = false;
                                                        });
                                                      })));
}

void Pancake::accept() {
  auto s = scene();
  if (!s) return;
  if (auto flour = s->group("desk_flour")) PancakeScene::reparent(flour, s->layer("toppings"), 0);
  s->step_to("topping");
  s->layer("mid")->alpha = 0;
  auto plate_group = s->group("plate");
  PancakeScene::reparent(plate_group, s->layer("front"));
  s->cancel_transition(std::string("plate_scale"));
  auto plate_img = s->item("plate");
  s->cancel_tween(plate_img);
  auto flat = layers["pancake"];
  s->cancel_tween(flat);
  s->tween(plate_group, {{"xScale", 1.2}, {"yScale", 1.2}}, {800, 0, "continuousLoop"}, "plate_scale");
  s->tween_to(plate_img, {{"xScale", 1.2}, {"yScale", 1.2}}, {450, 0, "inSine"});
  s->tween_to(flat, {{"xScale", flat->x_scale * 1.2}, {"yScale", flat->y_scale * 1.2}}, {450, 0, "inSine"});
  auto shadow = s->item("plate_shadow");
  s->tween_to(shadow, {{"alpha", 0}}, {250, 0, "outSine", 1, [s, shadow] {
                shadow->x = -shadow->x;
                shadow->x_scale *= 1.2;
                shadow->y_scale *= 1.2;
                s->tween_to(shadow, {{"alpha", 1}}, {250, 500, "inSine"});
              }});
  std::weak_ptr<PancakeScene> ws = s;
  s->tween(plate_group, {{"x", 240}, {"y", 200}}, {750, 0, "inSine", 1, [ws] {
             auto sc = ws.lock();
             if (!sc) return;
             rooms::play("cook_on_table");
             sc->layer("toppings")->alpha = 1;
             int i = 0;
             for (const char* key : {"chocolate", "nutella", "fruit", "jam", "cream"}) {
               auto g = sc->group(key);
               const bool first = i == 0;
               if (g)
                 sc->tween_to(g, {{"x", g->props.value("original_x", g->x)}, {"y", g->props.value("original_y", g->y)}},
                              {250, 50.0 * i, "inSine", 1, [ws, first] {
                                 rooms::play("cook_on_table");
                                 if (auto sc2 = ws.lock(); sc2 && first) sc2->is_busy = false;
                               }});
               ++i;
             }
           }});
  s->tween(s->layer("front"), {{"x", 0}}, {800, 0, "inSine"});
  s->tween(s->layer("cooker"), {{"x", -CookingSceneObject::visible_width()}}, {800, 0, "inSine", 1, [ws] {
             if (auto sc = ws.lock()) sc->show_hint();
           }});
}

// ---- 7. toppings ----

bool Pancake::add_topping(double px, double py, const Json* record, const NodePtr& piece) {
  auto s = scene();
  if (!s || (!record && !piece)) return false;
  double lx = 0, ly = 0;
  content_to_local(px, py, lx, ly);
  double w = 0, h = 0;
  if (record) {
    w = record->value("width", 0.0);
    h = record->value("height", 0.0);
  } else if (auto g = std::dynamic_pointer_cast<Group>(piece); g && g->num_children() > 1) {
    w = g->child(1)->width();
    h = g->child(1)->height();
  }
  const double half = std::max(w, h) / 2;
  double d = std::hypot(lx, ly);
  const double W = pancake_width;
  if (!(half < W && d < 0.72 * W - half)) return false;
  int steps = 0;
  while (d > 0.588 * W - half) {
    if (++steps > 100) return false;
    if (lx != 0) lx += lx > 0 ? -1 : 1;
    if (ly != 0) ly += ly > 0 ? -1 : 1;
    d = std::hypot(lx, ly);
  }
  auto layer = layers["toppings"];
  if (s->current_topping && record) {
    const int t = *s->current_topping;
    s->play_loop_sound(t == 5 ? "cook_cream_pot_pan" : "cook_cream_pan_0" + std::to_string(random(1, 4)));
    ++toppings;
    auto img = std::make_shared<Image>(kToppings + record->value("image", "") + ".png", w, h);
    img->name = "topping_" + std::to_string(toppings);
    img->x = lx + double(random(0, 1));
    img->y = ly + double(random(0, 1));
    img->x_scale = img->y_scale = t == 5 ? 0.3 : 0.9;
    img->rotation = double(random(1, 360));
    layer->insert(img);
    items[img->name] = img;
    // Once spread, a dab never changes again: it joins the picture of the dabs under it.
    const double side = std::ceil(W);
    s->tween(img, {{"xScale", random(95, 105) / 100.0}, {"yScale", random(95, 105) / 100.0}},
             {150, 0, "inSine", 1, [wl = std::weak_ptr<Group>(layer), w = std::weak_ptr<Image>(img), side] {
                auto l = wl.lock();
                if (auto dab = w.lock(); l && dab && dab->parent() == l.get()) settle_into_picture(*l, dab, -side, -side, side, side);
              }});
    last_x = px;
    last_y = py;
    auto next = s->item("next");
    if (next && !next->is_visible) {
      next->x_scale = next->y_scale = 0.0001;
      next->is_visible = true;
      auto bounce_next = [ws = std::weak_ptr<PancakeScene>(s)](int) {
        if (auto sc = ws.lock()) bounce(sc->item("next"), {100, 50, 50, 50, 50}, {1.2, 0.9, 1.1, 0.95, 1});
      };
      s->cancel_timer(std::string("next_button_bounce"));
      bounce_next(0);
      s->start_timer("next_button_bounce", 4000, bounce_next, 0);
    }
    return false;
  }
  s->cancel_tween(piece);
  layer->insert(piece);
  piece->x = lx;
  piece->y = ly;
  s->tween_to(piece, {{"xScale", 1}, {"yScale", 1}, {"y", ly + 2}}, {100});
  rooms::play("cook_fruit_pan");
  return true;
}

// ---- 8. wrap ----

void Pancake::wrap() {
  auto s = scene();
  if (!s) return;
  s->is_busy = true;
  auto flat = layers["pancake"];
  auto roll = [&](const char* key, double p) {
    auto l = layers[key];
    if (p <= 600) {
      cook(l, p);
    } else {
      cook(l, 600);
      cook(l, p - 600);
    }
    l->x_scale = flat->x_scale;
    l->y_scale = flat->y_scale;
    l->alpha = 1;
    l->rotation = -45;
  };
  roll("pancake_back", progress(top));
  roll("pancake_front", progress(bottom));
  auto tl = layers["toppings"];
  s->apply_mask(*tl, kWrap + "cooking_pancake_mask");
  if (tl->mask) {
    tl->mask->x_scale *= flat->x_scale;
    tl->mask->y_scale *= flat->y_scale;
    tl->mask->rotation = -45;
  }
  flat->alpha = 0;
  rooms::play("cook_roll_pan");
  cancel_transition();
  lib_object::cancel_tween_slot(*this, "transition");
  wobble_step(0);
}

void Pancake::wobble_step(int i) {
  static const double angles[] = {1, -1, 1, -1, 1};
  auto s = scene();
  if (!s || i >= 5) return;
  s->tween_to(std::static_pointer_cast<Node>(shared_from_this()), {{"rotation", angles[i]}},
              {50, 0, "", 1, [this, i] { wobble_step(i + 1); }});
}

}  // namespace game::cooking::cooking_pancakes
