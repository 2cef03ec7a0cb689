/*
 * Advances numeric values towards their targets, one pass per frame of the runtime's tween stage.
 * The to and from calls build an Entry with one channel per value; update() runs step() on each,
 * which waits out the delay, has start() read the opening values, then has apply() write the
 * current ones. An ended entry is only marked by finish(), and sweep() erases it once no pass is
 * running, so a callback may end the entry that step() is working on. Cancelling, pausing and
 * resuming share each(), which picks entries by a predicate.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine::tween {

namespace {
const log::Logger tween_log{"TWEEN"};
enum Action { do_cancel, do_pause, do_resume };

// The member a plain transform property names; null for the others.
double display::Node::*member_of(const std::string& prop) {
  using N = display::Node;
  static const std::pair<const char*, double N::*> table[] = {
      {"x", &N::x},           {"y", &N::y},         {"xScale", &N::x_scale},   {"yScale", &N::y_scale},
      {"rotation", &N::rotation}, {"alpha", &N::alpha}, {"anchorX", &N::anchor_x}, {"anchorY", &N::anchor_y}};
  for (const auto& [name, m] : table)
    if (prop == name) return m;
  return nullptr;
}

}  // namespace

// A callback that throws is reported; the other tweens go on.
void Tweens::call(const std::function<void()>& fn) {
  if (!fn) return;
  auto copy = fn;  // the callback may replace or drop the tween that holds it
  try {
    copy();
  } catch (const std::exception& ex) {
    rt_.report_error(std::string("error in tween callback: ") + ex.what());
  }
}

Tweens::Tweens(Runtime& rt) : rt_(rt) {
  stage_id_ = rt_.on_stage(Stage::tweens, [this](const FrameInfo& fi) { update(fi.time_ms); });
}

// The stage callback holds `this`, so it has to go before the object does; the runtime must
// therefore outlive the tween set.
Tweens::~Tweens() { rt_.remove_stage(stage_id_); }

TweenId Tweens::add(Entry e) {
  e.id = next_id_++;
  e.created = rt_.time_ms();
  e.generation = pass_;
  e.shape = e.p.easing_fn ? CurveShape{} : easings_.shape(e.p.easing);
  // A unit shape is all apply() reads of a standard curve: its function is not looked up.
  if (e.p.easing_fn) e.ease = e.p.easing_fn;
  else if (e.shape.kind != CurveShape::unit) e.ease = easings_.get(e.p.easing);
  if (e.p.time < 0) e.p.time = 0;
  if (e.p.delay < 0) e.p.delay = 0;
  const TweenId id = e.id;
  // Each entry has its own heap block, so an Entry& in use during a pass stays good when a
  // callback adds tweens and the vector grows.
  entries_.push_back(std::make_unique<Entry>(std::move(e)));
  return id;
}

TweenId Tweens::to(const display::NodePtr& node, Props props, Params p) {
  return node_tween(node, std::move(props), std::move(p), false);
}
TweenId Tweens::from(const display::NodePtr& node, Props props, Params p) {
  return node_tween(node, std::move(props), std::move(p), true);
}
TweenId Tweens::to(FieldTarget target, Params p) { return field_tween(std::move(target), std::move(p), false); }
TweenId Tweens::from(FieldTarget target, Params p) { return field_tween(std::move(target), std::move(p), true); }

// A `from` swaps the two ends and sets the given values at once.
TweenId Tweens::node_tween(const display::NodePtr& node, Props props, Params p, bool reverse) {
  if (!node) {
    tween_log("tween of no object");
    return 0;
  }
  Entry e;
  e.node = node;
  e.raw = node.get();
  e.is_node = true;
  e.key = node.get();
  e.reverse = reverse;
  for (auto& [k, v] : props) {
    double cur = 0;
    if (!node->get_number(k, cur)) {
      tween_log("unknown property \"" + k + "\" of " + node->type_name() + " not tweened");
      continue;
    }
    if (reverse) {
      // With x at 100, a `from` of x = 0 makes a channel from 0 to 100 and puts x at 0 now.
      e.channels.push_back({v, cur, member_of(k), k, {}});
      node->set_number(k, v);
    } else {
      // The 0 is a placeholder: start() reads the real opening value after the delay.
      e.channels.push_back({0, v, member_of(k), k, {}});
    }
  }
  e.p = std::move(p);
  return add(std::move(e));
}

TweenId Tweens::field_tween(FieldTarget target, Params p, bool reverse) {
  Entry e;
  e.key = target.key;
  e.owner = std::move(target.owner);
  e.reverse = reverse;
  // With the owner gone the field functions may point into a dead record, so neither is called;
  // step() will end the tween.
  const bool live = !e.owner || !e.owner->expired();
  for (auto& f : target.fields) {
    if (!f.get || !f.set) continue;
    // The field moves into its channel: its two functions are not copied.
    if (reverse) {
      double cur = live ? f.get() : 0;
      if (live) f.set(f.value);
      const double from = f.value;
      e.channels.push_back({from, cur, nullptr, {}, std::move(f)});
    } else {
      const double to = f.value;
      e.channels.push_back({0, to, nullptr, {}, std::move(f)});
    }
  }
  e.p = std::move(p);
  return add(std::move(e));
}

bool Tweens::alive(const Entry& e) const {
  if (e.is_node && e.node.expired()) return false;
  if (e.owner && e.owner->expired()) return false;
  return true;
}

bool Tweens::start(Entry& e) {
  e.started = true;
  // Counts from the due time, not from the frame that noticed it: a tween made at 0 with a 100 ms
  // delay and first seen at 110 opens 10 ms in.
  e.cycle_start = e.created + e.p.delay;
  if (!e.reverse) {
    auto node = e.node.lock();
    for (auto& ch : e.channels) {
      if (e.is_node) node->get_number(ch.prop, ch.from);
      else ch.from = ch.field.get();
    }
  }
  call(e.p.on_start);
  return !e.done;
}

// Called only while the target is alive (step checks it first).
void Tweens::apply(Entry& e, double elapsed) {
  display::Node* node = e.is_node ? e.raw : nullptr;
  const double d = e.p.time;
  const double t = std::min(elapsed, d);
  // A unit shape is worked out once for every channel, with the same arithmetic as its curve.
  double k = 0;
  int held = 0;  // -1 at the start, 1 at the end, 0 between
  if (e.shape.kind == CurveShape::unit && d > 0) {
    const double u = t / d;
    if (u <= 0) held = -1;
    else if (u >= 1) held = 1;
    else k = e.shape.fn(u);
  }
  for (auto& ch : e.channels) {
    const double c = ch.to - ch.from;
    double v;
    // No duration goes straight to the target, whatever the curve. For inQuad at 250 of 500 ms, k
    // is 0.25: a channel from 0 to 100 gets 25, and one from 10 to 20 reuses k and gets 12.5.
    if (d <= 0) v = ch.to;
    else if (e.shape.kind == CurveShape::linear) v = ch.from + c * t / d;
    else if (e.shape.kind == CurveShape::unit) v = held < 0 ? ch.from : held > 0 ? ch.from + c : ch.from + c * k;
    else v = e.ease(t, d, ch.from, c);
    if (!node) ch.field.set(v);
    else if (ch.member) node->*ch.member = v;
    else node->set_number(ch.prop, v);
  }
}

void Tweens::update(double now) {
  ++pass_;
  ++updating_;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Entries, their channels and their objects lie apart on the heap: fetch ahead.
    if (i + 4 < n) __builtin_prefetch(entries_[i + 4].get());
    // The entry was fetched two rounds earlier, so reading it here is cheap. `raw` may point to a
    // dead object; that is allowed because a prefetch is only a hint and does not fault.
    if (i + 2 < n) {
      const Entry& ahead = *entries_[i + 2];
      __builtin_prefetch(ahead.channels.data());
      __builtin_prefetch(ahead.raw);
    }
    Entry& e = *entries_[i];
    try {
      step(e, now);
    } catch (const std::exception& ex) {
      finish(e);  // a curve or field that throws ends its tween
      rt_.report_error(std::string("error in tween: ") + ex.what());
    }
  }
  --updating_;
  // A callback may call update() again; the erasing waits for the outermost pass, which still
  // holds a reference to its entry.
  if (updating_ == 0) sweep();
}

void Tweens::step(Entry& e, double now) {
  if (e.done || e.paused || e.generation == pass_) return;
  if (!alive(e)) {
    finish(e);  // the target is gone: end quietly
    return;
  }
  if (!e.started) {
    if (now < e.created + e.p.delay) return;
    if (!start(e) || e.paused || !alive(e)) return;
  }
  const double elapsed = now - e.cycle_start;
  if (elapsed < e.p.time) {
    apply(e, elapsed);
    return;
  }
  apply(e, e.p.time);
  ++e.cycles_done;
  const bool endless = e.p.iterations <= 0;
  if (endless || e.cycles_done < e.p.iterations) {
    // Moving the start by one duration keeps the overshoot: with 500 ms, a cycle from 0 and now =
    // 510, the next cycle begins at 500 and is drawn at 10 ms.
    e.cycle_start += e.p.time;
    // A whole cycle or more behind: at now = 1200 the new start 500 is 700 ms back, so the cycle
    // restarts at 1200. A frame thus counts at most one iteration, and the missed ones get no
    // on_repeat.
    if (now - e.cycle_start >= e.p.time || e.p.time <= 0) e.cycle_start = now;
    call(e.p.on_repeat);
    if (!e.done && !e.paused && alive(e)) apply(e, now - e.cycle_start);
  } else {
    // Marked done first, so inside on_complete the id no longer exists and cancelling it does
    // nothing.
    finish(e);
    call(e.p.on_complete);
  }
}

Tweens::Entry* Tweens::find(TweenId id) {
  for (auto& e : entries_)
    if (e->id == id && !e->done) return e.get();
  return nullptr;
}

const Tweens::Entry* Tweens::find(TweenId id) const {
  for (auto& e : entries_)
    if (e->id == id && !e->done) return e.get();
  return nullptr;
}

template <class Pred>
int Tweens::each(Pred pred, int action) {
  const double now = rt_.time_ms();
  std::vector<Entry*> hit;
  for (auto& e : entries_)
    if (!e->done && pred(*e)) hit.push_back(e.get());
  int count = 0;
  for (Entry* e : hit) {
    if (e->done) continue;  // an earlier on_cancel may have ended it
    if (action == do_cancel) {
      // Ended before its callback, so cancelling the same id inside on_cancel finds nothing and
      // the callback runs once.
      finish(*e);
      ++count;
      if (alive(*e)) call(e->p.on_cancel);
    } else if (action == do_pause) {
      // A second pause must not overwrite paused_at, or resume would count too little time away
      // and the tween would jump ahead.
      if (e->paused) continue;
      e->paused = true;
      e->paused_at = now;
      ++count;
    } else {
      if (!e->paused) continue;
      // Shifting both times hides the pause. Made at 0 with a 100 ms delay, paused at 40 and
      // resumed at 240: created becomes 200, the start falls at 300, and the remaining 60 ms are
      // kept.
      const double away = now - e->paused_at;
      e->created += away;
      e->cycle_start += away;
      e->paused = false;
      ++count;
    }
  }
  if (action == do_cancel && updating_ == 0) sweep();
  return count;
}

// The first selector given decides; with none, every live tween matches. That is why the callers
// turn away id 0 and null targets, which would otherwise reach them all.
int Tweens::select(TweenId id, const std::string* tag, const void* target, int action) {
  return each(
      [&](const Entry& e) {
        if (id) return e.id == id;
        if (tag) return e.p.tag == *tag;
        if (target) return e.key == target;
        return true;
      },
      action);
}

// By handle, tag, target or all: one selection, three actions.
bool Tweens::cancel(TweenId id) { return id && select(id, nullptr, nullptr, do_cancel) > 0; }
// The tag goes by pointer, so an empty tag is still a selector: it picks the tweens that have no
// tag.
int Tweens::cancel_tag(const std::string& tag) { return select(0, &tag, nullptr, do_cancel); }
int Tweens::cancel_target(const void* t) { return t ? select(0, nullptr, t, do_cancel) : 0; }
int Tweens::cancel_all() { return select(0, nullptr, nullptr, do_cancel); }
bool Tweens::pause(TweenId id) { return id && select(id, nullptr, nullptr, do_pause) > 0; }
int Tweens::pause_tag(const std::string& tag) { return select(0, &tag, nullptr, do_pause); }
int Tweens::pause_target(const void* t) { return t ? select(0, nullptr, t, do_pause) : 0; }
int Tweens::pause_all() { return select(0, nullptr, nullptr, do_pause); }
bool Tweens::resume(TweenId id) { return id && select(id, nullptr, nullptr, do_resume) > 0; }
int Tweens::resume_tag(const std::string& tag) { return select(0, &tag, nullptr, do_resume); }
int Tweens::resume_target(const void* t) { return t ? select(0, nullptr, t, do_resume) : 0; }
int Tweens::resume_all() { return select(0, nullptr, nullptr, do_resume); }

void Tweens::finish(Entry& e) {
  if (e.done) return;
  e.done = true;
  ++finished_;
}

void Tweens::sweep() {
  if (finished_ == 0) return;  // nothing ended: no pass over the list
  finished_ = 0;
  // Slots are emptied first, while the entries that know the owner and id still exist.
  for (const auto& e : entries_)
    if (e->done && e->owned_by) slots_.forget(e->owned_by, e->id);
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done; });
}

bool Tweens::own(TweenId id, const void* owner) {
  Entry* e = find(id);
  if (!e) return false;
  e->owned_by = owner;
  return true;
}

void Tweens::set_slot(const void* owner, const std::string& slot, TweenId id) {
  if (own(id, owner)) slots_.set(owner, slot, id);
  else slots_.clear(owner, slot);  // a tween that is gone leaves the slot empty
}

TweenId Tweens::slot(const void* owner, const std::string& slot) const { return slots_.get(owner, slot); }

void Tweens::clear_slot(const void* owner, const std::string& slot) { slots_.clear(owner, slot); }

void Tweens::cancel_slot(const void* owner, const std::string& slot) {
  if (TweenId id = slots_.get(owner, slot)) cancel(id);
  slots_.clear(owner, slot);
}

int Tweens::cancel_owner(const void* owner) {
  // Unowned tweens have a null owned_by, so a null owner would match all of them.
  if (!owner) return 0;
  const int n = each([owner](const Entry& e) { return e.owned_by == owner; }, do_cancel);
  slots_.clear_owner(owner);
  return n;
}
int Tweens::pause_owner(const void* owner) {
  return owner ? each([owner](const Entry& e) { return e.owned_by == owner; }, do_pause) : 0;
}
int Tweens::resume_owner(const void* owner) {
  return owner ? each([owner](const Entry& e) { return e.owned_by == owner; }, do_resume) : 0;
}

bool Tweens::exists(TweenId id) const { return find(id) != nullptr; }
bool Tweens::is_paused(TweenId id) const {
  auto* e = find(id);
  return e && e->paused;
}

std::size_t Tweens::size() const {
  // Entries marked done can still be in the list during a pass, so they are left out of the count.
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<Entry>& e) { return !e->done; }));
}

std::vector<TweenInfo> Tweens::list() const {
  std::vector<TweenInfo> out;
  for (auto& e : entries_)
    if (!e->done) out.push_back({e->id, e->p.tag, e->paused, e->started});
  return out;
}

}  // namespace engine::tween
