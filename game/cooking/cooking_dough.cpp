// The objects carried to a target, the pours into the large bowl and the stirring spoon that
// the pie and the pizza share.
#include "game/cooking/cooking_dough.hpp"

#include <algorithm>
#include <cmath>

#include "engine/particles/kit.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/sound/sounds.hpp"

namespace game::cooking {

using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

// Gives the id of the finger holding the node, or -1 when none does. The map is keyed by address,
// and the drags below use it to disregard moves and releases of another finger.
int DoughRecipe::touch_of(const Node& n) const {
  auto it = touches_.find(&n);
  return it == touches_.end() ? -1 : it->second;
}

// Missing numbers fall back to defaults, with a scale of 1. The props are set only when the row
// has them, because later code asks whether they exist. Children keep the row's order, and
// shadow_of() counts on the first one being the shadow.
GroupPtr DoughRecipe::make_group(const std::string& key, const Json& row, Group& parent) {
  auto g = add_named_group(key, parent, row_number(row, "x"), row_number(row, "y"));
  g->rotation = row_number(row, "rotation");
  g->x_scale = g->y_scale = row_number(row, "scale", 1);
  if (row.contains("original_scale")) g->props["original_scale"] = row["original_scale"];
  if (row.contains("type")) g->props["type"] = row["type"];
  for (const auto& c : row.value("children", Json::array())) {
    auto img = add_row_image(c, *g);
    if (c.contains("type")) img->props["type"] = c["type"];
  }
  return g;
}

// The farthest reach of any child from the group's origin, across or down. A child at x = 30, 40
// wide and scaled by 0.5 reaches 30 + 20 / 2 = 40. Missing children are skipped, and an empty
// group gives 0.
double DoughRecipe::half_contents(const Group& g, bool across) {
  double h = 0;
  for (std::size_t i = 0; i < g.num_children(); ++i) {
    auto c = g.child(i);
    if (!c) continue;
    const double size = across ? c->width() * std::abs(c->x_scale) : c->height() * std::abs(c->y_scale);
    h = std::max(h, std::abs(across ? c->x : c->y) + size / 2);
  }
  return h;
}

void DoughRecipe::fly_off(const GroupPtr& g, double ms, double delay, std::function<void()> done, bool across,
                          std::optional<double> rotation) {
  rooms::play("cook_stuff_fly");
  double gx = 0, gy = 0;
  content_position(*g, gx, gy);
  // The y is worked out so that the contents end just above the top of the view. gy - g->y is the
  // parent's offset, taken off because the tween runs in the parent's coordinates. With top 0, a
  // reach of 40 and an offset of 100, y becomes -140, which is -40 on screen.
  engine::tween::Props p{{"x", g->props.value("original_x", g->x)},
                         {"y", top() - half_contents(*g, across) - (gy - g->y)},
                         {"xScale", 1},
                         {"yScale", 1}};
  if (rotation) p.emplace_back("rotation", *rotation);
  tween_to(g, std::move(p), {ms, delay, "outSine", 1, std::move(done)});
}

// Goes back to the place noted by take_home(), or stays where it is if none was noted. The sound
// marks the landing, so it comes at the end, before done. Without a rotation the present angle is
// kept.
void DoughRecipe::glide_home(const GroupPtr& g, double ms, std::optional<double> rotation, std::function<void()> done) {
  engine::tween::Props p{{"x", g->props.value("original_x", g->x)}, {"y", g->props.value("original_y", g->y)},
                         {"xScale", 1}, {"yScale", 1}};
  if (rotation) p.emplace_back("rotation", *rotation);
  tween_to(g, std::move(p), {ms, 0, "outSine", 1, [fn = std::move(done)] {
             rooms::play("cook_on_table");
             if (fn) fn();
           }});
}

// Channel 0 stands for no loop. The channel is also asked whether it still plays, as a sound may
// have ended without loop_channel being cleared.
bool DoughRecipe::loop_playing() const {
  return loop_channel != 0 && sounds::audio() && sounds::audio()->is_active(loop_channel);
}

void DoughRecipe::loop_work_sound(const std::string& name) {
  // stir_tick() calls this on each working tick, so without the check the loops would pile up.
  if (loop_playing()) return;
  loop_channel = rooms::play(name, -1);
}

// ---------------------------------------------------------------- the common drag

void DoughRecipe::take_home(const GroupPtr& g) {
  // Noted at the first grip only. A later grip may catch the group on its way home, and that
  // halfway point must not become its home.
  if (g->props.contains("original_x")) return;
  g->props["original_x"] = g->x;
  g->props["original_y"] = g->y;
}

NodePtr DoughRecipe::shadow_of(const GroupPtr& g) const { return g->child(0); }

// The flour bag is the exception: touch_carried() passes no rotation for it, so it glides home at
// the angle it has.
bool DoughRecipe::upright_at_home(const GroupPtr& g) const { return g->props.value("type", "") != "flour"; }

// Puts the flour bag's picture back from "on" to "off". Other types have nothing to swap.
void DoughRecipe::on_let_go(const GroupPtr& g) {
  if (g->props.value("type", "") != "flour") return;
  if (auto off = item("flour_item_off")) off->is_visible = true;
  if (auto on = item("flour_item_on")) on->is_visible = false;
}

// The drag for objects carried to a target. is_busy lets one object be held at a time, and each
// path returns true, so the touch goes no further.
bool DoughRecipe::touch_carried(const GroupPtr& g, const engine::TouchEvent& e) {
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    g->set_focus(e.id);
    touches_[g.get()] = e.id;
    // Where in the group the finger took hold. Gripped at 130 with the group at 100, the offset is
    // 30, so a finger at 150 puts the group at 120 and nothing jumps.
    offsets_[g.get()] = {e.x - g->x, e.y - g->y};
    take_home(g);
    if (grows_when_held(g)) tween_to(g, {{"xScale", 1.05}, {"yScale", 1.05}}, {150});
    else cancel_tween(g);
    // The shadow fades while the object is in the air and comes back in the release branch.
    if (auto sh = shadow_of(g)) tween(sh, {{"alpha", 0}}, {150, 0, "outSine"});
    is_busy = true;
    if (g->parent()) g->parent()->to_front(g.get());
    show_hint(g->props.value("type", ""));
    return true;
  }
  // Another finger on the same object neither moves nor drops it.
  if (touch_of(*g) != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    const auto off = offsets_[g.get()];
    g->x = e.x - off.first;
    g->y = e.y - off.second;
    if (drop_test(g)) {
      // The touch is given up before drop() takes over, so the finger's further moves no longer
      // pull the object. is_busy stays true here; pour_liquid(), for one, clears it only when the
      // jar has flown off.
      g->release_focus(e.id);
      touches_.erase(g.get());
      drop(g);
    }
    return true;
  }
  g->release_focus(e.id);
  touches_.erase(g.get());
  is_busy = false;
  on_let_go(g);
  if (auto sh = shadow_of(g)) tween(sh, {{"alpha", 1}}, {250, 0, "inSine"});
  glide_home(g, 250, upright_at_home(g) ? std::optional<double>(0) : std::nullopt);
  return true;
}

// ---------------------------------------------------------------- the pours

void DoughRecipe::pour_flour(const GroupPtr& bag, double heap_scale, std::function<void()> done) {
  // The heap appears after 200 ms, takes 250 ms to fade in and 2750 ms to grow, so done comes
  // about 3.2 s after the start. The bag shakes three times for 1 s meanwhile.
  rooms::play("cook_flour_in");
  item("flour_item_on")->is_visible = true;
  item("flour_item_off")->is_visible = false;
  tween_to(bag, {{"y", bag->y - 2}, {"rotation", bag->rotation + 0.5}}, {1000, 0, "continuousLoop", 3});
  // The emitter is placed from the bag's position in content coordinates, since the bag's own x
  // and y are relative to its parent.
  double bx = 0, by = 0;
  content_position(*bag, bx, by);
  kit().set_position("FlourEmmiter", bx - 32, by + 29);
  kit().start("FlourEmmiter");
  auto heap = item("bowl_flour_4");
  heap->x_scale = heap->y_scale = heap_scale;
  heap->alpha = 0;
  std::weak_ptr<Group> wb = bag;
  tween(heap, {{"alpha", 0.9}, {"xScale", 0.23}, {"yScale", 0.23}}, {250, 200, "", 1, [this, heap, wb, done] {
          tween(heap, {{"alpha", 1}, {"xScale", 0.9}, {"yScale", 0.9}}, {2750, 0, "", 1, [this, wb, done] {
                  kit().stop("FlourEmmiter");
                  item("flour_item_off")->is_visible = true;
                  item("flour_item_on")->is_visible = false;
                  // The bag is held weakly, and done is called only if it still exists. The
                  // emitter and the pictures are put back either way.
                  if (wb.lock() && done) done();
                }});
        }});
}

void DoughRecipe::pour_liquid(const GroupPtr& jar, const Pour& p) {
  rooms::play("cook_water_in");
  auto bowl = group("bowl");
  // The emitter is put into the bowl's group first, so 0, 0 means the bowl's own origin.
  kit().set_group(p.emitter, bowl);
  kit().set_position(p.emitter, 0, 0);
  kit().start(p.emitter);
  const std::string on1 = p.liquid + "_item_on_1", on2 = p.liquid + "_item_on_2";
  item(p.liquid + "_item_off")->is_visible = false;
  item(on1)->is_visible = true;
  auto stream = item("bowl_" + p.liquid + "_pour");
  stream->alpha = 1;
  // Two shakes of 1 s last as long as the pour: the water's mask starts after 500 ms and runs for
  // 1500 ms.
  tween_to(jar, {{"x", jar->x + 2}, {"y", jar->y + 1}, {"rotation", jar->rotation + 0.5}, {"xScale", 1.045}, {"yScale", 1.045}},
           {1000, 0, "continuousLoop", 2});
  // Swaps two pictures of the jar every 80 ms and makes the stream tremble between scale 1 and
  // 0.99. It has no end of its own and runs until the water tween cancels it by name.
  start_timer(p.liquid + "_frames", 80, [this, on1, on2, liquid = p.liquid](int count) {
    item(on1)->is_visible = count % 2 == 0;
    item(on2)->is_visible = count % 2 == 1;
    auto s = item("bowl_" + liquid + "_pour");
    s->x_scale = s->y_scale = count % 2 ? 0.99 : 1;
  }, 0);
  auto surface = item(p.surface);
  auto water = group("bowl_" + p.liquid);
  // Milk reaches its final alpha, fade1_alpha, within the first 500 ms and afterwards only
  // spreads. Other liquids go on to fade2_alpha while they spread.
  if (p.liquid == "milk") {
    surface->alpha = 0.9;
    tween(surface, {{"alpha", p.fade1_alpha}, {"xScale", 0.8}, {"yScale", 0.8}}, {500}, "milk_fade_in");
    tween(surface, {{"xScale", 1}, {"yScale", 1}}, {1500, 500}, "milk_fade_in2");
  } else {
    tween(surface, {{"alpha", p.fade1_alpha}, {"xScale", 0.8}, {"yScale", 0.8}}, {500}, p.liquid + "_fade_in");
    tween(surface, {{"alpha", p.fade2_alpha}, {"xScale", 1}, {"yScale", 1}}, {1500, 500}, p.liquid + "_fade_in2");
  }
  bowl->to_front(water.get());
  // mask_to is a share of the water's own full mask scale: with mask_scale 0.5 and mask_to 0.8 the
  // mask opens to 0.4.
  const double to = water->props.value("mask_scale", 1.0) * p.mask_to;
  std::weak_ptr<Group> wj = jar;
  tween(water, {{"maskScaleX", to}, {"maskScaleY", to}}, {1500, 500, "inSine", 1, [this, wj, p, on1, on2] {
          auto j = wj.lock();
          if (!j) return;
          cancel_timer(p.liquid + "_frames");
          item("bowl_" + p.liquid + "_pour")->alpha = 0;
          item(p.liquid + "_item_empty")->is_visible = true;
          item(on1)->is_visible = item(on2)->is_visible = false;
          kit().stop(p.emitter);
          // done runs as soon as the stream stops, while is_busy still holds. The jar then waits
          // 100 ms and flies for 350 ms, and only after that can something else be picked up and
          // gone is called.
          if (p.done) p.done();
          fly_off(j, 350, 100, [this, gone = p.gone] {
            is_busy = false;
            if (gone) gone();
          });
        }});
}

// ---------------------------------------------------------------- the dough ball

void DoughRecipe::stop_listening(const NodePtr& n) {
  // The listener's id is kept in the node's props. Erasing it makes a second call do nothing, and
  // a null node is accepted.
  if (n && n->props.contains("listener")) n->remove_touch_listener(n->props.value("listener", std::uint64_t(0)));
  if (n) n->props.erase("listener");
}

// The ball is carried by its middle, without a grip offset. Once it is missing or has landed,
// false lets the touch pass on to others.
bool DoughRecipe::touch_ball(const engine::TouchEvent& e, const BallDrag& d) {
  auto ball = item(dough_ball());
  if (!ball || ball->props.value("landed", false)) return false;
  if (e.phase == TouchPhase::began) {
    if (is_busy || current_step != "dough") return true;
    ball->set_focus(e.id);
    touches_[ball.get()] = e.id;
    // dough_mixed() may still be moving the ball to the bowl's middle under this name, which would
    // pull it away from the finger.
    cancel_transition(std::string("dough_appear"));
    // The ball leaves the bowl for the layer before its position is set, as x and y count from the
    // new parent.
    reparent(ball, layer("mid"));
    ball->x = e.x;
    ball->y = e.y;
    tween_to(ball, d.grow, d.grow_move);
    is_busy = true;
    layer("mid")->to_front(ball.get());
    show_hint(std::string("dough"));
    return true;
  }
  if (touch_of(*ball) != e.id) return true;
  auto target = group(d.target);
  if (e.phase == TouchPhase::moved) {
    ball->x = e.x;
    ball->y = e.y;
    if (distance(*ball, *target) >= 50) return true;
    ball->release_focus(e.id);
    touches_.erase(ball.get());
    // Marked before dropped() is called, so no further touch can take hold of the ball. is_busy is
    // left set, as in touch_carried().
    ball->props["landed"] = true;
    d.dropped(ball, target);
    return true;
  }
  // Let go elsewhere: back into the bowl, to its middle.
  ball->release_focus(e.id);
  touches_.erase(ball.get());
  // Inside the bowl again, 0, 0 is its middle, which is where the tween below takes the ball.
  reparent(ball, group("bowl"));
  is_busy = false;
  tween_to(ball, {{"x", 0}, {"y", 0}, {"xScale", 1}, {"yScale", 1}}, {250, 0, "outSine"});
  return true;
}

// ---------------------------------------------------------------- the spoon

bool DoughRecipe::touch_spoon(const engine::TouchEvent& e) {
  // Carries the spoon and, in the step "spoon", stirs while it moves over the bowl. The stirring
  // runs on a timer of its own: moves only say that there is motion, and stir_tick() turns it into
  // progress.
  auto spoon = group("spoon");
  if (e.phase == TouchPhase::began) {
    if (is_busy) return true;
    spoon->set_focus(e.id);
    touches_[spoon.get()] = e.id;
    // Only the first grip resets the mixing. Letting go at 40 and taking the spoon again goes on
    // from 40.
    if (!spoon->props.contains("original_x")) {
      spoon->props["original_x"] = spoon->x;
      spoon->props["original_y"] = spoon->y;
      mixing_progress = 0;
      splash_count = 0;
      sectors_used.clear();
    }
    grip_start_x_ = e.x - spoon->x;
    grip_start_y_ = e.y - spoon->y;
    offsets_[spoon.get()] = {grip_start_x_, grip_start_y_};
    // Seven frames, the same time the grip takes to slide below, so the turn and the slide end
    // together.
    tween_to(spoon, {{"xScale", 1.05}, {"yScale", 1.05}, {"rotation", -45}}, {7 * frame_time()});
    tween(item("spoon_item_off"), {{"path.x1", 3}, {"path.y1", 2}, {"path.x2", 3}, {"path.y2", -2},
                                   {"path.x3", 3}, {"path.y3", 2}, {"path.x4", 3}, {"path.y4", -2}},
          {200}, "spoon_path");
    tween(item("spoon_shadow_off"), {{"alpha", 0}}, {150, 0, "outSine"});
    is_busy = true;
    if (spoon->parent()) spoon->parent()->to_front(spoon.get());
    show_hint(std::string("spoon"));
    finger_x_ = e.x;
    finger_y_ = e.y;
    // The grip slides in seven frames until the head lies 110 left of and 103 below the finger.
    start_timer("spoon_offset", frame_time(), [this](int count) {
      auto s = group("spoon");
      auto& off = offsets_[s.get()];
      // Moves evenly from where the finger took hold to the final offset. From 40 the first frame
      // gives 40 + 70 / 7 = 50 and the seventh 110. finger_x_ is kept up to date by the moves, so
      // the slide also works under a moving finger.
      off.first = grip_start_x_ + (110 - grip_start_x_) * count / 7;
      off.second = grip_start_y_ + (-103 - grip_start_y_) * count / 7;
      s->x = finger_x_ - off.first;
      s->y = finger_y_ - off.second;
    }, 7);
    return true;
  }
  if (touch_of(*spoon) != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    const double ox = spoon->x, oy = spoon->y;
    const auto off = offsets_[spoon.get()];
    finger_x_ = e.x;
    finger_y_ = e.y;
    spoon->x = e.x - off.first;
    spoon->y = e.y - off.second;
    if (current_step != "spoon") return true;
    auto bowl = group("bowl");
    // A move event that shifts nothing does not count as stirring, nor does a spoon 50 or more
    // from the bowl's middle.
    const bool stirred = std::abs(spoon->x - ox) + std::abs(spoon->y - oy) > 0;
    if (stirred && std::hypot(spoon->x - bowl->x, spoon->y - bowl->y) < 50) {
      // Stays true for 100 ms after a stirring move, longer than the 60 ms between two ticks, so
      // short gaps between moves do not interrupt the work.
      moving = true;
      start_timer("stop_moving", 100, [this](int) { moving = false; });
      if (!has_timer("stir")) {
        if (auto ball = item(dough_ball())) ball->alpha = 1;
        // The bar is made once and remembered on the spoon, as the stir timer starts anew each
        // time the spoon comes back to the bowl.
        if (!spoon->props.value("progress_bar", false)) {
          spoon->props["progress_bar"] = true;
          init_progress_bar(true);
        }
        start_timer("stir", 60, [this](int) { stir_tick(); }, 0);
      }
    } else if (has_timer("stir")) {
      // Stirring pauses here, and mixing_progress keeps its value for the next time.
      cancel_timer(std::string("stir"));
      kit().stop("MixtureEmmiter");
      stop_loop_sound();
    }
    return true;
  }
  spoon->release_focus(e.id);
  touches_.erase(spoon.get());
  // A quick release can come before the seven frames are over, and the timer would go on placing
  // the spoon by the last finger position.
  cancel_timer(std::string("spoon_offset"));
  if (has_timer("stir")) {
    cancel_timer(std::string("stir"));
    kit().stop("MixtureEmmiter");
  }
  stop_loop_sound();
  is_busy = false;
  tween(item("spoon_shadow_off"), {{"alpha", 1}}, {250, 0, "inSine"});
  tween(item("spoon_item_off"), {{"path.x1", 0}, {"path.y1", 0}, {"path.x2", 0}, {"path.y2", 0},
                                 {"path.x3", 0}, {"path.y3", 0}, {"path.x4", 0}, {"path.y4", 0}},
        {250}, "spoon_path");
  spoon_let_go();
  return true;
}

// Shrinks and turns the heap as mixing goes on. At p = 60 both pictures have the scale 0.9 - 0.2 =
// 0.7, the heap is turned by 60 and the overlay by -60, with an alpha of 0.03.
void DoughRecipe::flour_look(int p) {
  auto heap = item("bowl_flour_4");
  heap->x_scale = heap->y_scale = 0.9 - p / 300.0;
  heap->rotation = p;
  auto light = item("bowl_flour_overlay");
  light->x_scale = light->y_scale = 0.9 - p / 300.0;
  light->rotation = -p;
  light->alpha = p / 2000.0;
}

void DoughRecipe::dough_mixed(const std::string& liquid_group, const std::string& next_step) {
  tween(group(liquid_group), {{"alpha", 0}}, {250, 0, "outSine"});
  tween(item("bowl_flour_4"), {{"alpha", 0}}, {250, 0, "outSine"});
  // The name lets touch_ball() stop this tween if the ball is taken while still on its way.
  tween(item(dough_ball()), {{"x", 0}, {"y", 0}, {"xScale", 1}, {"yScale", 1}}, {250, 0, "inSine"}, "dough_appear");
  step_to(next_step);
  init_progress_bar(false);
}

// One tick of mixing, 60 ms apart. It takes 100 ticks with motion to finish, about 6 s of stirring
// at the least.
void DoughRecipe::stir_tick() {
  if (!moving) {
    if (loop_playing()) fade_loop_sound(500);
    // Forgetting the channel keeps the next idle tick from fading it again and lets
    // loop_work_sound() start a new loop when the motion returns.
    loop_channel = 0;
    return;
  }
  // Tested before the progress goes up, so splashes are due at 0, 10, 20 and so on up to 90, and
  // no more than ten are made.
  if (mixing_progress % 10 == 0 && splash_count < 10) add_splash();
  loop_work_sound("cook_pizza_mix");
  kit().start("MixtureEmmiter");
  const int p = ++mixing_progress;
  if (auto fill = item("bar_fill")) fill->x_scale = std::min(p, 100) / 100.0;
  bowl_look(p);
  if (p >= 100) {
    stop_loop_sound();
    // The timer is stopped before stir_done(), so the finish is reached once.
    cancel_timer(std::string("stir"));
    kit().stop("MixtureEmmiter");
    stir_done();
  }
}

void DoughRecipe::flour_splash(const GroupPtr& into, int r1_min, int r1_max, int r2_min, int r2_max) {
  // Only the back layer passes on a fixed index, 2. Other groups pass none.
  const std::optional<std::size_t> under = into == layer("back") ? std::optional<std::size_t>(2) : std::nullopt;
  // The next number is offered as splash_count + 1, but the count goes up only when the call
  // reports success, so a splash that was not made does not use up one of the ten in stir_tick().
  if (CookingSceneObject::flour_splash(frame_def().value("flour_splash", Json::object()), into, splash_count + 1,
                                       sectors_used, {r1_min, r1_max, r2_min, r2_max}, under))
    ++splash_count;
}

}  // namespace game::cooking
