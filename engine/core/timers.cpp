/*
 * Keeps timers in one vector in creation order and fires the due ones when the frame loop calls
 * update. Cancelling only marks an entry and drops its callback; the sweep erases marked entries
 * at once outside a pass, or at the end of the pass when callbacks are running. Lookups skip
 * marked entries, so a cancelled timer is gone for callers straight away. Owners and their named
 * slots sit on top of this, letting a group of timers be cancelled, paused or resumed together.
 */
#include "engine/core/timers.hpp"

#include "engine/core/probe.hpp"

#include <algorithm>

namespace engine {

TimerId Timers::after(double delay_ms, Callback cb, int iterations, std::string name) {
  if (!(delay_ms >= 0)) delay_ms = 0;  // negative or NaN delays fire on the next frame
  Entry e;
  e.id = next_id_++;
  e.delay = delay_ms;
  e.due = now_() + delay_ms;
  e.remaining = delay_ms;
  e.iterations = iterations;
  e.generation = pass_;  // a timer made during a pass waits for the next one
  e.name = std::move(name);
  e.cb = std::move(cb);
  entries_.push_back(std::move(e));
  return entries_.back().id;
}

// The pointer is good only until entries_ grows or is swept.
Timers::Entry* Timers::find(TimerId id) {
  for (auto& e : entries_)
    if (e.id == id && !e.cancelled) return &e;
  return nullptr;
}
const Timers::Entry* Timers::find(TimerId id) const {
  for (auto& e : entries_)
    if (e.id == id && !e.cancelled) return &e;
  return nullptr;
}

bool Timers::cancel(TimerId id) {
  Entry* e = find(id);
  if (!e) return false;
  e->cancelled = true;
  e->cb = nullptr;
  // Erasing during a pass would shift the indices update has collected.
  if (!firing_) sweep();
  return true;
}

bool Timers::pause(TimerId id) {
  Entry* e = find(id);
  if (!e || e->paused) return false;
  e->paused = true;
  // An overdue timer keeps 0 rather than a negative rest, so after a resume it is due at once.
  // With due 500 and now 420 it keeps 80; resumed at 1000 it is due at 1080.
  e->remaining = std::max(0.0, e->due - now_());
  return true;
}

bool Timers::resume(TimerId id) {
  Entry* e = find(id);
  if (!e || !e->paused) return false;
  e->paused = false;
  e->due = now_() + e->remaining;
  return true;
}

bool Timers::exists(TimerId id) const { return find(id) != nullptr; }
bool Timers::is_paused(TimerId id) const {
  const Entry* e = find(id);
  return e && e->paused;
}
double Timers::remaining(TimerId id) const {
  const Entry* e = find(id);
  if (!e) return -1;
  return e->paused ? e->remaining : std::max(0.0, e->due - now_());
}

void Timers::cancel_all() {
  for (auto& e : entries_) {
    e.cancelled = true;
    e.cb = nullptr;
  }
  if (!firing_) sweep();
}

std::vector<TimerInfo> Timers::list() const {
  std::vector<TimerInfo> out;
  for (auto& e : entries_) {
    if (e.cancelled) continue;
    out.push_back({e.id, e.name, e.paused ? e.remaining : std::max(0.0, e.due - now_()),
                   e.iterations > 0 ? e.iterations : 0, e.paused});
  }
  return out;
}

std::size_t Timers::size() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.cancelled; });
}

void Timers::update() {
  if (firing_) return;
  const double now = now_();
  // Timers made between passes carry the old number and so qualify now.
  ++pass_;
  firing_ = true;
  // Collect the due timers first, in due order; ones made during this pass wait. Entries are
  // only appended or marked cancelled while firing, so the indices stay valid.
  std::vector<std::pair<double, std::size_t>> due;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (!e.cancelled && !e.paused && e.generation < pass_ && e.due <= now) due.emplace_back(e.due, i);
  }
  // Timers due at the same time fire in creation order.
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [when, index] : due) {
    Entry* e = &entries_[index];
    // A callback earlier in this pass may have cancelled or paused this one.
    if (e->cancelled || e->paused) continue;
    e->count++;
    bool last = false;
    if (e->iterations > 0) {
      e->iterations--;
      last = e->iterations == 0;
    }
    // Counted from this frame, so missed firings are not made up: with a delay of 100 and due at
    // 1000, a frame at 1250 fires once and the next is due at 1350.
    e->due = now + e->delay;
    // The callback may add timers (reallocating entries_), so it runs from copies.
    Callback cb = last ? std::move(e->cb) : e->cb;
    std::string name = e->name;
    TimerEvent ev{e->id, e->count, &name};
    if (last) {
      // Marked before the callback runs, so inside its last firing the timer no longer exists for
      // find, cancel or own.
      e->cancelled = true;
      e->cb = nullptr;
    }
    if (!cb) continue;
    if (auto* profiler = probe::of(this)) {
      const double t0 = probe::now_ms();
      cb(ev);
      profiler->call("timer", name.empty() ? std::string_view("(unnamed)") : std::string_view(name), probe::now_ms() - t0);
    } else {
      cb(ev);
    }
  }
  firing_ = false;
  sweep();
}

void Timers::sweep() {
  // Runs before the erase, which would lose the owner and id needed here.
  for (const auto& e : entries_)
    if (e.cancelled && e.owner) slots_.forget(e.owner, e.id);
  std::erase_if(entries_, [](const Entry& x) { return x.cancelled; });
}

bool Timers::own(TimerId id, const void* owner) {
  Entry* e = find(id);
  if (!e) return false;
  e->owner = owner;
  return true;
}

void Timers::set_slot(const void* owner, const std::string& slot, TimerId id) {
  if (own(id, owner)) slots_.set(owner, slot, id);
  else slots_.clear(owner, slot);  // a timer that is gone leaves the slot empty
}

TimerId Timers::slot(const void* owner, const std::string& slot) const { return slots_.get(owner, slot); }

void Timers::clear_slot(const void* owner, const std::string& slot) { slots_.clear(owner, slot); }

void Timers::cancel_slot(const void* owner, const std::string& slot) {
  // Ids start at 1, so 0 can stand for an empty slot.
  if (TimerId id = slots_.get(owner, slot)) cancel(id);
  slots_.clear(owner, slot);
}

int Timers::cancel_owner(const void* owner) {
  // Null marks an unowned timer; without this check the loop would cancel every one of those.
  if (!owner) return 0;
  int n = 0;
  for (auto& e : entries_) {
    if (e.cancelled || e.owner != owner) continue;
    e.cancelled = true;
    e.cb = nullptr;
    ++n;
  }
  slots_.clear_owner(owner);
  if (!firing_) sweep();
  return n;
}

int Timers::pause_owner(const void* owner) {
  int n = 0;
  // Adds 1 only for a timer that was running; one already paused is not counted.
  for (auto& e : entries_)
    if (owner && e.owner == owner && !e.cancelled) n += pause(e.id);
  return n;
}

int Timers::resume_owner(const void* owner) {
  int n = 0;
  for (auto& e : entries_)
    if (owner && e.owner == owner && !e.cancelled) n += resume(e.id);
  return n;
}

}  // namespace engine
