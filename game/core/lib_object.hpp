#pragma once
// The base display object: a group (or a clipping container) with named registries for its
// children, its running tweens, timers and sound, and the operations that pause, resume
// and tear all of that down in one call. Derived objects are classes built on it.
//
// Any display object owns its tweens and timers in the engine's sets, keyed by its address:
// its named single slots ("transition", "timer", the effects' own) and, for a base object,
// its registries. Destroying or pausing an object is one call on each set. The sound slot
// "sound_channel" (an audio channel above 0) lives in the node's `props`; a node's mask is
// its own `mask` field.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/timers.hpp"
#include "engine/display/containers.hpp"
#include "engine/display/sprite.hpp"
#include "engine/tween/tween.hpp"

namespace game::lib_object {

using Json = nlohmann::json;
using engine::display::GroupPtr;
using engine::display::ImageSheetPtr;
using engine::display::Node;
using engine::display::NodePtr;

// The game's tween set and timers (one of each per runtime). Sounds are the sound
// module's (game/sound/sounds).
engine::tween::Tweens& tweens();
engine::Timers& timers();

// ---- tweens and timers owned by any display object ----
// The object's named single slots; setting one makes the object the owner. 0 when empty.
void set_tween_slot(const Node& n, const std::string& name, engine::tween::TweenId id);
void set_timer_slot(const Node& n, const std::string& name, engine::TimerId id);
engine::tween::TweenId tween_slot(const Node& n, const std::string& name);
engine::TimerId timer_slot(const Node& n, const std::string& name);
void clear_tween_slot(const Node& n, const std::string& name);
void clear_timer_slot(const Node& n, const std::string& name);
// Cancels and clears the tween (or timer) held in the named slot.
void cancel_tween_slot(const Node& n, const std::string& name);
void cancel_timer_slot(const Node& n, const std::string& name);
// Cancels every tween, then every timer, the object owns.
void cancel_owned(const Node& n);
// Pauses or resumes every tween and timer the object owns.
void pause_owned(const Node& n, bool on);

// ---- channel fields in a node's props ----
std::optional<std::uint64_t> slot(const Node& n, const std::string& name);
void set_slot(Node& n, const std::string& name, std::uint64_t id);
void clear_slot(Node& n, const std::string& name);
// Stops and clears the "sound_channel" slot.
void stop_sound_slot(Node& n);

// An object's named timers or tweens. Every id set here belongs to the object in the engine's
// set, so the object's destroy and pause reach them together with its single slots.
template <class Set, Set& (*set_of)()>
class Registry {
 public:
  using Id = std::uint64_t;
  explicit Registry(const Node* owner) : owner_(owner) {}
  void set(const std::string& name, Id id) {
    set_of().own(id, owner_);
    ids_[name] = id;
  }
  // 0 for a name that holds nothing.
  Id get(const std::string& name) const {
    auto it = ids_.find(name);
    return it == ids_.end() ? 0 : it->second;
  }
  bool contains(const std::string& name) const { return ids_.count(name) > 0; }
  bool empty() const { return ids_.empty(); }
  std::size_t size() const { return ids_.size(); }
  // Forgets the name; the timer or tween is left running.
  void erase(const std::string& name) { ids_.erase(name); }
  void clear() { ids_.clear(); }
  auto begin() const { return ids_.begin(); }
  auto end() const { return ids_.end(); }

 private:
  const Node* owner_;
  std::map<std::string, Id> ids_;
};
using TimerRegistry = Registry<engine::Timers, timers>;
using TweenRegistry = Registry<engine::tween::Tweens, tweens>;

struct ObjectParams {
  bool is_container = false;
  std::optional<double> width, height;
};

struct PlayOptions {
  int loops = 0;
  std::optional<double> volume;
  std::function<void()> callback;
};

// What add_image made: the display object and, for a sprite, its image sheet.
struct Made {
  NodePtr object;
  ImageSheetPtr sheet;
};

class LibObject : public engine::display::Container {
 public:
  explicit LibObject(const ObjectParams& p = {});
  ~LibObject() override;

  // Registries.
  std::map<std::string, NodePtr> items;
  std::map<std::string, GroupPtr> groups;
  std::map<std::string, GroupPtr> layers;
  std::map<std::string, ImageSheetPtr> sprites;
  TimerRegistry timers;
  TweenRegistry transitions;
  Json data = Json::object();
  Json channels = Json::object();
  Json params;  // a derived object's constructor parameters

  std::optional<bool> is_paused;
  bool sound_fading = false;
  bool dont_nil_channel = false;

  // Hooks a maker may assign; an override keeps the earlier one to call it.
  std::function<void()> on_destroy;
  std::function<void(bool on)> on_pause;
  // Offered by objects that want to hear a drop tween land (strength 1, 0.5, ...).
  std::function<void(double strength)> on_drop_reached;

  void cancel_transition(const std::optional<std::string>& name = std::nullopt);
  void cancel_timer(const std::optional<std::string>& name = std::nullopt);
  void destroy_item(const std::string& key);
  virtual void destroy();
  virtual void pause(bool on);
  void set_scale(double s = 1);
  GroupPtr add_layer(const std::string& name);
  GroupPtr add_group(const std::string& name, const std::optional<std::string>& layer_name = std::nullopt);
  static Made add_image(const Json& look, engine::display::Group* parent = nullptr);

  int play_sound(const std::string& name, PlayOptions options = {});
  void cancel_sound();
  void fade_sound(double time_ms = 1000);

  std::optional<int> sound_channel() const;
  bool destroyed() const { return destroyed_; }

  // Wraps a callback so that it does nothing once this object is destroyed or gone.
  template <class F>
  auto guard(F fn) {
    std::weak_ptr<Node> w = weak_from_this();
    return [w, fn = std::move(fn)](auto&&... a) {
      auto s = std::static_pointer_cast<LibObject>(w.lock());
      if (s && !s->destroyed_) fn(std::forward<decltype(a)>(a)...);
    };
  }

  const char* type_name() const override { return is_container_ ? "container" : "group"; }
  double width() const override;
  double height() const override;
  Bounds bounds_under(const engine::display::Affine& t) const override;
  bool is_container() const { return is_container_; }
  bool clips() const override { return kind() == engine::display::NodeKind::container; }  // read on the hot line

 private:
  bool is_container_ = false;
  bool destroyed_ = false;
  bool tearing_down_ = false;
};

using ObjectPtr = std::shared_ptr<LibObject>;

ObjectPtr new_object(const ObjectParams& params = {});
// The base object's sound operations exist on every LibObject; kept for makers that call it.
inline void add_sound_functions(LibObject*) {}
inline Made add_image(const Json& look, engine::display::Group* parent = nullptr) {
  return LibObject::add_image(look, parent);
}

// The module's debug line: "OBJECT (seconds): message".
void debug(const std::string& message);

}  // namespace game::lib_object
