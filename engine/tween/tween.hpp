#pragma once
// Tweens: numeric properties moved from their values to targets over time with an easing
// curve. A target is a display object (any property its get_number/set_number knows, so
// derived objects' path corners and effect parameters work too) or a list of plain numeric
// fields. Tweens advance at the runtime's tween stage, on the game clock.
//
// Values are read when a tween starts (after its delay), and the property is found then, once:
// x, y, xScale, yScale, rotation, alpha, anchorX and anchorY are written straight into the
// object each frame, other names go through set_number. A tween whose display object is gone,
// or whose field owner is gone, ends quietly: no callback runs. Callbacks may start, cancel,
// pause or resume any tween, the running one included; a tween made inside a callback first
// moves on the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/owner_slots.hpp"
#include "engine/display/node.hpp"
#include "engine/fwd.hpp"
#include "engine/tween/easing.hpp"

namespace engine::tween {

using TweenId = std::uint64_t;

// Property name and value: the target of a `to`, the starting value of a `from`.
using Props = std::vector<std::pair<std::string, double>>;

struct Params {
  Params() = default;
  explicit Params(double time_ms, std::string easing_name = {}) : time(time_ms), easing(std::move(easing_name)) {}
  double time = 500;   // ms
  double delay = 0;    // ms before the tween starts
  int iterations = 1;  // 1 once, n times, 0 or negative: until cancelled
  std::string easing;  // a name of the easing table; empty = linear
  Easing easing_fn;    // a curve of its own; wins over the name
  std::string tag;
  std::function<void()> on_start;     // when the delay has passed and values are read
  std::function<void()> on_complete;  // after the last iteration
  std::function<void()> on_cancel;
  std::function<void()> on_repeat;    // at the end of each iteration but the last
};

// One plain numeric field.
struct Field {
  std::function<double()> get;
  std::function<void(double)> set;
  double value = 0;  // target of a `to`, start of a `from`
  // A field that lives in a double.
  static Field of(double& ref, double value) {
    double* p = &ref;
    return Field{[p] { return *p; }, [p](double v) { *p = v; }, value};
  }
  // A numeric member of a JSON record (a missing or non-numeric member reads as 0). The
  // record must outlive the tween: give its holder as the target's owner.
  static Field of(nlohmann::json& record, std::string key, double value) {
    nlohmann::json* r = &record;
    return Field{[r, key] {
                   auto it = r->find(key);
                   return it != r->end() && it->is_number() ? it->get<double>() : 0.0;
                 },
                 [r, key](double v) { (*r)[key] = v; }, value};
  }
};

// The fields of one record. `key` names the record for cancel/pause/resume by target;
// with an `owner`, the tween ends quietly once the owner is gone.
struct FieldTarget {
  std::vector<Field> fields;
  const void* key = nullptr;
  std::optional<std::weak_ptr<const void>> owner;
};

struct TweenInfo {
  TweenId id;
  std::string tag;
  bool paused;
  bool started;
};

class Tweens {
 public:
  // Registers with the runtime's tween stage. The easing table is the tween set's own copy of
  // the standard table; the game adds its curves to it.
  explicit Tweens(Runtime& rt);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  EasingTable& easings() { return easings_; }
  const EasingTable& easings() const { return easings_; }

  // From the current values to the given ones.
  TweenId to(const display::NodePtr& node, Props props, Params p = {});
  TweenId to(FieldTarget target, Params p = {});
  // Sets the given values at once and, after the delay, moves back to the values the target
  // had when the tween was made.
  TweenId from(const display::NodePtr& node, Props props, Params p = {});
  TweenId from(FieldTarget target, Params p = {});

  // Cancel runs on_cancel of each tween cancelled; the answers count the tweens reached.
  bool cancel(TweenId id);
  int cancel_tag(const std::string& tag);
  int cancel_target(const void* target);  // a display object's address or a record's key
  int cancel_all();
  // Pausing keeps the remaining time (and the remaining delay).
  bool pause(TweenId id);
  int pause_tag(const std::string& tag);
  int pause_target(const void* target);
  int pause_all();
  bool resume(TweenId id);
  int resume_tag(const std::string& tag);
  int resume_target(const void* target);
  int resume_all();

  // ---- owners (a display object's address or a record's key) ----
  // As the timers' owners: the owner's tweens go or pause together, and the owner has named
  // single slots that each hold one tween. A tween that is gone leaves its slot.
  bool own(TweenId id, const void* owner);
  void set_slot(const void* owner, const std::string& slot, TweenId id);
  TweenId slot(const void* owner, const std::string& slot) const;  // 0 when empty
  void clear_slot(const void* owner, const std::string& slot);
  void cancel_slot(const void* owner, const std::string& slot);
  // Cancelling also empties the owner's slots.
  int cancel_owner(const void* owner);
  int pause_owner(const void* owner);
  int resume_owner(const void* owner);

  bool exists(TweenId id) const;
  bool is_paused(TweenId id) const;
  std::size_t size() const;
  std::vector<TweenInfo> list() const;

  // Moves every tween to the given game time. The tween stage calls it each frame.
  void update(double now_ms);

 private:
  // Fields in the order each frame reads them, so one frame touches few cache lines.
  struct Channel {
    double from = 0, to = 0;
    // A plain transform field of the object, written straight in; null: through set_number.
    double display::Node::*member = nullptr;
    std::string prop;  // display property; empty for a field
    Field field;       // for a field target
  };
  struct Entry {
    bool done = false;  // finished or cancelled; erased after the pass
    bool paused = false;
    bool started = false;
    bool is_node = false;
    bool reverse = false;  // a `from`
    std::uint64_t generation = 0;
    display::Node* raw = nullptr;  // the target object, valid while `node` has not expired
    std::weak_ptr<display::Node> node;
    double cycle_start = 0;
    CurveShape shape;  // a standard curve is evaluated once a frame for all channels
    Easing ease;
    std::vector<Channel> channels;
    Params p;
    TweenId id;
    std::optional<std::weak_ptr<const void>> owner;
    const void* key = nullptr;
    double created = 0;  // game time when made
    int cycles_done = 0;
    double paused_at = 0;
    const void* owned_by = nullptr;
  };
  TweenId add(Entry e);
  TweenId node_tween(const display::NodePtr& node, Props props, Params p, bool reverse);
  TweenId field_tween(FieldTarget target, Params p, bool reverse);
  Entry* find(TweenId id);
  const Entry* find(TweenId id) const;
  bool alive(const Entry& e) const;
  bool start(Entry& e);
  void apply(Entry& e, double elapsed);
  void step(Entry& e, double now);
  void call(const std::function<void()>& fn);
  void end_cancel(Entry& e);
  template <class Pred>
  int each(Pred pred, int action);
  int select(TweenId id, const std::string* tag, const void* target, int action);
  // Marks an entry finished or cancelled; sweep erases it after the pass.
  void finish(Entry& e);
  // Drops the finished entries and empties the slots that held them.
  void sweep();

  Runtime& rt_;
  EasingTable easings_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t stage_id_ = 0;
  TweenId next_id_ = 1;
  std::uint64_t pass_ = 0;
  int updating_ = 0;
  std::size_t finished_ = 0;  // entries marked done since the last sweep
  OwnerSlots<TweenId> slots_;
};

}  // namespace engine::tween
