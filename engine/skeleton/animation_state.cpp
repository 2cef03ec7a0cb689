#include "engine/skeleton/animation_state.hpp"

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"

namespace engine::skeleton {

namespace {
// Caps the entries one track may run through in one apply (listeners that keep starting
// empty clips would otherwise never let it return).
constexpr int kMaxSwitchesPerApply = 1000;
// A looping clip shorter than a microsecond holds its pose like one of length 0: counting
// its passes one by one would never end.
constexpr double kMinLoopDuration = 1e-6;
// Passes one apply runs through one by one; beyond that (a long absence) the whole passes
// but the last are skipped at once.
constexpr double kMaxPassesPerApply = 1000;

bool loops_by_passes(bool loop, double d) { return loop && d >= kMinLoopDuration; }
}  // namespace

void TrackEntry::set_time(double t) {
  if (!std::isfinite(t)) return;  // refused: the entry keeps its time
  if (t < 0) t = 0;
  const double d = animation_->duration;
  const bool passes = loops_by_passes(loop_, d);
  // The pass count stays an int: a time beyond that many passes keeps its place in the clip.
  const double whole = passes ? std::floor(t / d) : 0;
  const double kept = std::min(whole, double(std::numeric_limits<int>::max() - 1));
  pass_ = static_cast<int>(kept);
  const double local = passes ? (whole == kept ? t - kept * d : std::fmod(t, d)) : t;
  time_ = passes ? kept * d + local : t;
  last_ = std::nextafter(local, -std::numeric_limits<double>::infinity());
  ++revision_;
}

AnimationPtr AnimationState::find(const std::string& name) {
  if (data_)
    if (auto a = data_->find_animation(name)) return a;
  if (resolver_)
    if (auto a = resolver_(name)) return a;
  engine::log::always("SKELETON", "no clip named " + name);
  return nullptr;
}

AnimationState::Track& AnimationState::track_at(int track) {
  if (track >= static_cast<int>(tracks_.size())) tracks_.resize(track + 1);
  return tracks_[track];
}

TrackEntryPtr AnimationState::current(int track) const {
  return track >= 0 && track < static_cast<int>(tracks_.size()) ? tracks_[track].current : nullptr;
}

TrackEntryPtr AnimationState::set_animation(int track, const std::string& name, bool loop) {
  return set_animation(track, find(name), loop);
}

TrackEntryPtr AnimationState::set_animation(int track, AnimationPtr clip, bool loop) {
  if (!clip || track < 0) return nullptr;
  auto e = std::make_shared<TrackEntry>();
  e->animation_ = std::move(clip);
  e->track_ = track;
  e->loop_ = loop;
  Track& t = track_at(track);
  TrackEntryPtr old = std::move(t.current);
  t.queue.clear();  // queued clips never started: they go silently
  t.current = e;
  if (old) fire_end(track, old);
  if (tracks_[track].current == e) fire_start(track, e);
  return e;
}

TrackEntryPtr AnimationState::add_animation(int track, const std::string& name, bool loop) {
  return add_animation(track, find(name), loop);
}

TrackEntryPtr AnimationState::add_animation(int track, AnimationPtr clip, bool loop) {
  if (!clip || track < 0) return nullptr;
  if (!track_at(track).current) return set_animation(track, std::move(clip), loop);
  auto e = std::make_shared<TrackEntry>();
  e->animation_ = std::move(clip);
  e->track_ = track;
  e->loop_ = loop;
  tracks_[track].queue.push_back(e);
  return e;
}

void AnimationState::clear_track(int track) {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
  TrackEntryPtr old = std::move(tracks_[track].current);
  tracks_[track].current = nullptr;
  tracks_[track].queue.clear();
  if (old) fire_end(track, old);
}

void AnimationState::clear_tracks() {
  for (int t = 0; t < static_cast<int>(tracks_.size()); ++t) clear_track(t);
}

void AnimationState::update(double delta) {
  for (auto& t : tracks_) {
    if (!t.current) continue;
    const double next = t.current->time_ + delta * time_scale * t.current->time_scale;
    if (std::isfinite(next)) t.current->time_ = next;  // a step that is not a number is refused
  }
}

void AnimationState::fire_start(int track, const TrackEntryPtr& e) {
  e->started_ = true;
  if (auto f = e->listener.start) f(track, *e);
  if (auto f = listener.start) f(track, *e);
}

void AnimationState::fire_end(int track, const TrackEntryPtr& e) {
  if (!e->started_) return;
  e->started_ = false;
  if (auto f = e->listener.end) f(track, *e);
  if (auto f = listener.end) f(track, *e);
}

void AnimationState::fire_complete(int track, const TrackEntryPtr& e, int count) {
  if (auto f = e->listener.complete) f(track, *e, count);
  if (auto f = listener.complete) f(track, *e, count);
}

bool AnimationState::changed(int track, const TrackEntryPtr& e, unsigned revision) const {
  return tracks_[track].current != e || e->revision_ != revision;
}

// Fires the keys with from < time <= to; stops when a listener replaced or moved the entry.
void AnimationState::fire_events(int track, const TrackEntryPtr& e, double from, double to) {
  scratch_.clear();
  e->animation_->collect_events(from, to, scratch_);
  if (scratch_.empty()) return;
  std::vector<const Event*> fired;
  fired.swap(scratch_);  // a listener's nested apply may use scratch_
  const unsigned rev = e->revision_;
  for (const Event* ev : fired) {
    if (auto f = e->listener.event) f(track, *e, *ev);
    if (changed(track, e, rev)) break;
    if (auto f = listener.event) f(track, *e, *ev);
    if (changed(track, e, rev)) break;
  }
  fired.clear();
  if (fired.capacity() > scratch_.capacity()) scratch_.swap(fired);  // keep the room for the next keys
}

void AnimationState::start_next(int track, const TrackEntryPtr& e, double surplus) {
  Track& t = tracks_[track];
  TrackEntryPtr next = t.queue.front();
  t.queue.erase(t.queue.begin());
  const double real = e->time_scale != 0 ? surplus / e->time_scale : 0;
  next->time_ = std::max(0.0, real * next->time_scale);
  t.current = next;
  fire_end(track, e);
  if (tracks_[track].current == next) fire_start(track, next);
}

void AnimationState::apply(Skeleton& skeleton) {
  for (int t = 0; t < static_cast<int>(tracks_.size()); ++t) {
    for (int guard = 0; guard < kMaxSwitchesPerApply; ++guard) {
      TrackEntryPtr e = tracks_[t].current;
      if (!e) break;
      const Animation& clip = *e->animation_;
      const double d = clip.duration;
      const unsigned rev = e->revision_;
      bool again = false;  // go round: the track's entry changed
      if (loops_by_passes(e->loop_, d)) {
        double local = e->time_ - e->pass_ * d;
        if (local >= d * kMaxPassesPerApply || e->pass_ >= std::numeric_limits<int>::max() - 2) {
          // Far past the clip: skip to its last pass, whose end is still announced below.
          local = std::fmod(local, d) + d;
          e->pass_ = std::min(e->pass_, std::numeric_limits<int>::max() - 2);
          e->time_ = e->pass_ * d + local;
          e->last_ = -1;
        }
        while (local >= d) {
          fire_events(t, e, e->last_, d);
          if (changed(t, e, rev)) break;
          ++e->pass_;
          e->last_ = -1;
          local -= d;
          fire_complete(t, e, e->pass_);
          if (changed(t, e, rev)) break;
          if (!tracks_[t].queue.empty()) {
            clip.apply(skeleton, d, &e->keys_);
            start_next(t, e, local);
            break;
          }
        }
        if (changed(t, e, rev)) again = true;
        else {
          fire_events(t, e, e->last_, local);
          if (changed(t, e, rev)) again = true;
          else {
            e->last_ = local;
            clip.apply(skeleton, local, &e->keys_);
          }
        }
      } else if (e->loop_) {
        // A looping clip of length 0 holds its pose; a queued clip takes over at once.
        fire_events(t, e, e->last_, 0);
        if (changed(t, e, rev)) again = true;
        else {
          e->last_ = 0;
          clip.apply(skeleton, 0, &e->keys_);
          if (!tracks_[t].queue.empty()) {
            start_next(t, e, e->time_);
            again = true;
          }
        }
      } else {
        const double now = std::min(e->time_, d);
        fire_events(t, e, e->last_, now);
        if (changed(t, e, rev)) again = true;
        else {
          e->last_ = now;
          clip.apply(skeleton, now, &e->keys_);
          if (e->time_ >= d) {
            fire_complete(t, e, 1);
            if (!changed(t, e, rev)) {
              if (!tracks_[t].queue.empty()) {
                start_next(t, e, e->time_ - d);
              } else {
                tracks_[t].current = nullptr;
                fire_end(t, e);
              }
            }
            again = true;
          }
        }
      }
      if (!again) break;
    }
  }
}

}  // namespace engine::skeleton
