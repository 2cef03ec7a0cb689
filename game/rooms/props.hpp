#pragma once
// Props: the pieces a room is furnished with. Every prop is made from one parameter table,
// shows one variant row of its catalogue list, and offers create, set(id), enable(on),
// touch(event) and on_destroy. The furniture object builds a piece from its row: shadow,
// body, inside, drawers, a hinged door, an overlay and a mask.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory {

using Json = nlohmann::json;
using engine::display::NodePtr;

// The callbacks of the common parameters (functions cannot live in the parameter table).
struct PropCallbacks {
  std::function<void(const NodePtr& part, const Json& cb_params)> callback;
  std::function<void(const engine::TouchEvent& e)> began_callback, moved_callback, ended_callback;
  std::function<void(int id)> set_callback;
  std::function<void(const NodePtr& part)> open_callback;
  std::function<void(const Json& change)> edit_callback;  // {old_id, new_id}
  std::function<void(const engine::TouchEvent& e)> touch_callback;  // floors and walls
};

class Prop : public lib_object::LibObject {
 public:
  // params: the common parameters (x, y, id, def_name, def, kind, variation, no_inside,
  // sound_open, sound_close, ...); `group` is where the prop inserts itself once made.
  Prop(Json params, engine::display::Group* group, PropCallbacks callbacks);

  std::string def_name;
  Json def;  // the variant list
  int id = 1;
  std::optional<int> selected_id;
  bool enabled = false;
  std::string idx;  // the prop's key in its room
  bool opened = false;
  std::string kind;
  PropCallbacks cb;

  // Builds the prop; the constructors call it once.
  virtual void create();
  // Shows variant `id`; nullopt keeps the current look.
  virtual void set(std::optional<int> id) = 0;
  virtual void enable(bool on);
  // The prop's own touch handling; false while disabled, so the touch goes on beneath.
  virtual bool touch(const engine::TouchEvent& e);

  // The row `id` of the list. A variant id without a row shows row 1 (logged once per prop);
  // null when the list has no rows at all.
  const Json& row_for(int id);
  // The list named def_name in the parameter def (a room def set), else in the catalogue.
  void resolve_def();

 protected:
  engine::display::Group* insert_group_;
  bool warned_missing_row_ = false;
  // Places the prop at the parameters x, y and inserts it into its group, then forgets the group.
  void place_and_insert();
  // Makes the prop's own touch() the listener of touches on it.
  void listen_own_touches();
};
using PropPtr = std::shared_ptr<Prop>;

// Cuts the layer by the mask file of a variant row: the "-hd" twin at half scale when the game
// draws its hd images.
void set_row_mask(engine::display::Group& layer, std::string file, double x = 0, double y = 0);

// Sends the touches on `receiver` to owner.touch(); nothing once the owner is gone or destroyed.
template <class P>
std::uint64_t send_touches_to(P& owner, engine::display::Node& receiver) {
  std::weak_ptr<engine::display::Node> w = owner.weak_from_this();
  return receiver.add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<P>(w.lock());
    return s && !s->destroyed() && s->touch(e);
  });
}

// The self-shutting timer "auto_close" of doors: cancels a pending one and, with ms (0 too),
// calls shut after that time.
void schedule_auto_close(lib_object::LibObject& owner, std::optional<double> ms, std::function<void()> shut);

// Sends `nosing` for a part opened (or touched) on a prop: the room looks for a hidden prize
// behind it. The event carries the part's name and the prop's key; the objects themselves are
// kept for the handler in last_nosing().
void send_nosing(const NodePtr& target, const std::shared_ptr<Prop>& item, double spawn_offset_x, double spawn_offset_y);
struct NosingObjects {
  std::weak_ptr<engine::display::Node> target;
  std::weak_ptr<Prop> item;
};
const NosingObjects& last_nosing();

// The drag pattern of movable props: focus and began_callback (with `nosing` unless
// no_nosing), then moved with limit_top and the banner push, then release and ended_callback.
// The part follows the finger by the offset it was grabbed at.
class Drag {
 public:
  bool handle(Prop& owner, const std::shared_ptr<Prop>& self, const NodePtr& part, const engine::TouchEvent& e,
              bool send_nose);
  bool active() const { return active_; }
  std::function<void(double& x, double& y)> limit;  // clamps the part's new position (parent units)

 private:
  bool active_ = false;
  double dx_ = 0, dy_ = 0;
};

// ---- drawer and door parts ----
class Part : public lib_object::LibObject {
 public:
  std::string kind;
  Json data;
  bool opened = false;
  std::string sound_open, sound_close;
  std::optional<double> prize_spawn_offset_x, prize_spawn_offset_y;
  // Shows the opened (on) or closed look, and plays its sound unless silent.
  void open(bool on, bool silent = false);
};
using PartPtr = std::shared_ptr<Part>;

struct PartSounds {
  std::string sound_open, sound_close;  // empty: the part's default
};
// Layers closed (closed, closed_1) and opened (opened, front, opened_1, front_1).
PartPtr new_drawer_part(const Json& data, const PartSounds& sounds);
// Layer closed (closed; still hit-testable while hidden) and opened (opened_left, and for a
// mirrored door opened_right, mirrored about the door's centre).
PartPtr new_door_part(const Json& data, const PartSounds& sounds);

// ---- furniture ----
class Furniture : public Prop {
 public:
  Furniture(Json params, engine::display::Group* group, PropCallbacks callbacks);

  // Hooks of extending props.
  std::function<void()> on_set;
  std::function<bool(bool opened)> on_before_open;
  std::function<void(bool opened, const NodePtr& part)> on_open;
  std::function<void(bool on)> on_enable;
  std::function<void()> post_create;

  void set(std::optional<int> id) override;
  void enable(bool on) override;
  bool check_opened() const;
  // Opens or closes the part, or every part when `part` is null (or has nothing to open).
  void open(bool on, const NodePtr& part = nullptr);
  // The touch on one of the object's parts.
  virtual bool touch_part(const engine::TouchEvent& e, const NodePtr& part);
  // Makes `part` send its touches to the object (extensions route their own pieces so).
  void route_touches(const NodePtr& part);

  const Json& row() const { return row_; }
  // The drawer parts built from the current row, by key.
  std::vector<std::string> drawer_keys() const { return drawer_keys_; }

 private:
  Json row_;
  std::vector<std::string> drawer_keys_;
  std::weak_ptr<engine::display::Node> focused_;
  void build_image(const std::string& key, const Json& spec, const std::string& default_layer);
};
using FurniturePtr = std::shared_ptr<Furniture>;

// Makes, creates and returns the furniture object.
FurniturePtr new_furniture(Json params, engine::display::Group* group = nullptr, PropCallbacks callbacks = {});

}  // namespace game::home_lib_inventory
