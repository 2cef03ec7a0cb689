#include "engine/core/timers.hpp"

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
  // During a pass this is the running pass, so the new timer waits; between passes it is the
  // last one, so the next pass may fire it (before the first pass too, when pass_ is 0).
  e.generation = pass_;
  e.name = std::move(name);
  e.cb = std::move(cb);
  entries_.push_back(std::move(e));
  return entries_.back().id;
}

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
  if (!firing_) std::erase_if(entries_, [](const Entry& x) { return x.cancelled; });
  return true;
}

bool Timers::pause(TimerId id) {
  Entry* e = find(id);
  if (!e || e->paused) return false;
  e->paused = true;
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
  if (!firing_) entries_.clear();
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
  ++pass_;
  firing_ = true;
  // Collect the due timers first, in due order; ones made during this pass wait.
  std::vector<std::pair<double, TimerId>> due;
  for (auto& e : entries_)
    if (!e.cancelled && !e.paused && e.generation < pass_ && e.due <= now) due.emplace_back(e.due, e.id);
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [when, id] : due) {
    Entry* e = find(id);
    if (!e || e->paused) continue;
    e->count++;
    bool last = false;
    if (e->iterations > 0) {
      e->iterations--;
      last = e->iterations == 0;
    }
    e->due = now + e->delay;
    TimerEvent ev{e->id, e->count, nullptr};
    // The callback may add timers (reallocating entries_), so it runs from a copy.
    Callback cb = e->cb;
    std::string name = e->name;
    ev.name = &name;
    if (last) {
      e->cancelled = true;
      e->cb = nullptr;
    }
    if (cb) cb(ev);
  }
  firing_ = false;
  std::erase_if(entries_, [](const Entry& x) { return x.cancelled; });
}

}  // namespace engine
