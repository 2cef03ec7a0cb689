/*
 * Runs each notice through a chain of timers and tweens: show starts one timer per copy, and
 * make_notice prepares the node, waits, pops it to full size, holds it, fades it and removes it.
 * The live nodes and the timers of copies still to start are kept in the run's globals, which lets
 * destroy stop a notice at any stage. Callbacks hold their node weakly and do nothing once it is
 * gone.
 */
#include "game/core/osd.hpp"

#include <optional>
#include <vector>

#include "engine/display/text.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"

namespace game::osd {

using engine::display::Node;
using engine::display::NodePtr;
using lib_object::cancel_timer_slot;
using lib_object::cancel_tween_slot;
using lib_object::set_timer_slot;
using lib_object::set_tween_slot;

namespace {

struct State {
  // Both lists are absent until init and again after destroy, so code that may run then tests them
  // first.
  std::optional<std::vector<NodePtr>> live;
  std::optional<std::vector<engine::TimerId>> pending;
};

State& state() { return globals().module<State>(); }

// A notice's removal; with `from_list` false the live list is left alone (it is being walked).
void remove_notice(const NodePtr& n, bool from_list) {
  cancel_timer_slot(*n, "timer");
  cancel_tween_slot(*n, "transition1");
  cancel_tween_slot(*n, "transition");
  n->remove_self();
  auto& live = state().live;
  if (from_list && live) std::erase(*live, n);
}

void fade(const std::weak_ptr<Node>& w, double fadeout_time) {
  auto n = w.lock();
  if (!n) return;
  engine::tween::Params p(fadeout_time);
  p.on_complete = [w] {
    if (auto n = w.lock()) remove_notice(n, true);
  };
  set_tween_slot(*n, "transition", lib_object::tweens().to(n, {{"alpha", 0}}, p));
}

// A caller's object wins over an image, and an image over the text. Without a group, a node that
// already has a parent stays there and others go to the stage.
void make_notice(const Params& p) {
  NodePtr n = p.obj;
  if (!n && !p.image.empty()) n = std::make_shared<engine::display::Image>(p.image, p.width, p.height);
  if (!n) {
    auto t = std::make_shared<engine::display::Text>(p.text, p.font, p.size);
    t->color = {float(p.color[0]), float(p.color[1]), float(p.color[2]), float(p.color[3])};
    n = t;
  }
  n->x = p.x;
  n->y = p.y;
  if (p.group)
    p.group->insert(n);
  else if (!n->parent() && globals().stage)
    globals().stage->insert(n);
  n->x_scale = n->y_scale = 0.01;
  n->is_visible = false;
  auto& live = state().live;
  if (!live) live.emplace();
  // Listed before the delay is over, so destroy also reaches a notice that is still hidden.
  live->push_back(n);
  std::weak_ptr<Node> w = n;
  // The rise lasts the notice's whole life: with the defaults 250 + 100 + 250 = 600 ms, during
  // which y goes from 100 to 50, say.
  const double total = p.scalein_time + p.fadeout_delay + p.fadeout_time;
  const double top = p.y - p.distance;
  const bool rise = !p.fixed;
  // Copied out of the record, so changing it later does not affect a notice that is already made.
  const double scalein = p.scalein_time, hold = p.fadeout_delay, fade_time = p.fadeout_time;
  set_timer_slot(*n, "timer", lib_object::timers().after(p.delay, [=](const engine::TimerEvent&) {
    auto n = w.lock();
    if (!n) return;
    // This timer has fired, so its slot is emptied for the hold timer that follows.
    lib_object::clear_timer_slot(*n, "timer");
    n->is_visible = true;
    if (rise) set_tween_slot(*n, "transition1", lib_object::tweens().to(n, {{"y", top}}, engine::tween::Params(total)));
    engine::tween::Params pop(scalein);
    pop.on_complete = [w, hold, fade_time] {
      auto n = w.lock();
      if (!n) return;
      lib_object::clear_tween_slot(*n, "transition");
      set_timer_slot(*n, "timer",
               lib_object::timers().after(hold, [w, fade_time](const engine::TimerEvent&) { fade(w, fade_time); }));
    };
    set_tween_slot(*n, "transition", lib_object::tweens().to(n, {{"xScale", 1}, {"yScale", 1}}, pop));
  }));
}

}  // namespace

void init() {
  auto& s = state();
  if (!s.live) s.live.emplace();
  if (!s.pending) s.pending.emplace();
}

void show(const std::shared_ptr<Params>& params) {
  if (!params) return;
  init();
  if (params->obj) params->obj->is_visible = false;
  for (int i = 1; i <= params->cnt; ++i) {
    // The callback needs its own id to leave the pending list, but the id exists only once after()
    // returns, hence the shared holder. With cnt 3 and cnt_delay 200 the copies are due at 0, 200
    // and 400 ms.
    auto id = std::make_shared<engine::TimerId>(0);
    *id = lib_object::timers().after((i - 1) * params->cnt_delay, [params, id](const engine::TimerEvent&) {
      auto& pending = state().pending;
      if (pending) std::erase(*pending, *id);
      make_notice(*params);
    });
    state().pending->push_back(*id);
  }
}

void destroy() {
  auto& s = state();
  if (s.pending)
    for (auto id : *s.pending) lib_object::timers().cancel(id);
  s.pending.reset();
  // Passing false keeps remove_notice from erasing out of the list this loop is walking.
  if (s.live)
    for (auto& n : *s.live) remove_notice(n, false);
  s.live.reset();
}

std::size_t live_count() { return state().live ? state().live->size() : 0; }
std::size_t pending_count() { return state().pending ? state().pending->size() : 0; }

}  // namespace game::osd
