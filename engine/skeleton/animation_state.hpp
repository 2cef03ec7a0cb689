#pragma once
// Plays clips on numbered tracks over a skeleton. Higher tracks are applied after lower ones,
// so they win for the bones and slots they key. There is no mixing: a new clip takes over at
// once. A queued clip starts exactly when the one before it ends (a looping clip ends at the
// end of its current pass), with the surplus time carried over.
//
// update(dt) advances the clocks; apply(skeleton) poses the skeleton and fires, in order,
// every event key passed (once per pass), completions and the switches to queued clips, so
// one long step catches up with everything it skipped. Listeners may set, queue or clear
// clips from inside a callback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/skeleton.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace engine::skeleton {

class TrackEntry;

struct Listener {
  std::function<void(int track, TrackEntry& entry)> start;
  // Replaced or cleared, or done: it ran out with nothing queued, or a queued clip took over.
  std::function<void(int track, TrackEntry& entry)> end;
  // The clip reached its end; loop_count counts the passes done.
  std::function<void(int track, TrackEntry& entry, int loop_count)> complete;
  std::function<void(int track, TrackEntry& entry, const Event& event)> event;
};

class TrackEntry {
 public:
  const AnimationPtr& animation() const { return animation_; }
  const std::string& name() const { return animation_->name; }
  int track() const { return track_; }
  bool loop() const { return loop_; }
  // Clip time in seconds since the entry started (it keeps growing while looping).
  double time() const { return time_; }
  // Starts playing from `t` on: event keys before t do not fire.
  void set_time(double t);
  double end_time() const { return animation_->duration; }
  double time_scale = 1;
  // This entry's own listeners, called before the state's.
  Listener listener;

 private:
  friend class AnimationState;
  AnimationPtr animation_;
  int track_ = 0;
  bool loop_ = false;
  double time_ = 0;
  double last_ = -1;  // time within the current pass up to which keys have fired
  int pass_ = 0;
  unsigned revision_ = 0;
  bool started_ = false;
  Animation::KeyCache keys_;  // where each timeline of the clip was last
};
using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
 public:
  explicit AnimationState(SkeletonDataPtr data) : data_(std::move(data)) {}

  // Called for a name the skeleton data does not hold; may read the clip and return it.
  using Resolver = std::function<AnimationPtr(const std::string& name)>;
  void set_resolver(Resolver r) { resolver_ = std::move(r); }
  // The clip of that name: from the data, else from the resolver; null (and a log line) if none.
  AnimationPtr find(const std::string& name);

  // Null when the clip is unknown (nothing changes then).
  TrackEntryPtr set_animation(int track, const std::string& name, bool loop);
  TrackEntryPtr set_animation(int track, AnimationPtr clip, bool loop);
  // Queues behind the last clip of the track; on an empty track it starts at once.
  TrackEntryPtr add_animation(int track, const std::string& name, bool loop);
  TrackEntryPtr add_animation(int track, AnimationPtr clip, bool loop);
  void clear_track(int track);
  void clear_tracks();
  TrackEntryPtr current(int track) const;
  int track_count() const { return static_cast<int>(tracks_.size()); }

  double time_scale = 1;
  Listener listener;

  void update(double delta);
  void apply(Skeleton& skeleton);

 private:
  struct Track {
    TrackEntryPtr current;
    std::vector<TrackEntryPtr> queue;
  };
  Track& track_at(int track);
  void fire_start(int track, const TrackEntryPtr& e);
  void fire_end(int track, const TrackEntryPtr& e);
  void fire_complete(int track, const TrackEntryPtr& e, int count);
  void fire_events(int track, const TrackEntryPtr& e, double from, double to);
  void start_next(int track, const TrackEntryPtr& e, double surplus);
  bool changed(int track, const TrackEntryPtr& e, unsigned revision) const;

  SkeletonDataPtr data_;
  Resolver resolver_;
  std::vector<Track> tracks_;
  std::vector<const Event*> scratch_;
};

}  // namespace engine::skeleton
