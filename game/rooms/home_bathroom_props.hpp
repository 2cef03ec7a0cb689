#pragma once
// The bathroom's props: the toilet with its lid, flusher, smell and brush; the bath with its
// door, shower head, water and puddle; the shampoo shelf; the sink and the mirror cabinet;
// the toothbrush, the fur brush and the sponge; the washer and the laundry basket. Each
// reports to its room through the callbacks it is given; the room decides what a use means
// for the pet.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/sprite.hpp"
#include "engine/input/input.hpp"
#include "game/rooms/props.hpp"

namespace game::ui_effects {
class ShakeEffect;
}

namespace game::home_lib_inventory {

class OvenTimer;

// The bathroom's image folder.
inline constexpr const char* kBathroomImages = "images/home/bathroom/";

// A variant number read from room data: a whole number from 1, else 1 with a log line.
int bathroom_variant(const Json& value, const std::string& what);
// Row `id` of the catalogue list; a missing row shows row 1 (logged) and sets `id` to 1.
Json bathroom_row(const std::string& def_name, int& id);

// ---- toilet ----

struct ToiletCallbacks {
  std::function<void()> callback;          // right after a flush started
  std::function<void()> flushed_callback;  // when it ended
  std::function<bool(const engine::TouchEvent&)> toilet_callback;  // the bowl and the raised lid
  std::function<void(const NodePtr& brush)> brush_began_callback, brush_moved_callback, brush_ended_callback;
};

class Toilet : public lib_object::LibObject {
 public:
  Toilet(Json params, ToiletCallbacks callbacks);
  std::string def_name = "bathroom_toilet";
  int id = 1;
  std::string idx = "toilet";
  bool is_opened = false;
  std::optional<bool> is_smelling;  // unset until the first smell call
  bool is_flushing = false, is_shaking = false, is_parking = false, enabled = false;
  std::weak_ptr<Node> char_ref;
  ToiletCallbacks cb;
  double x0 = 0, y0 = 0;  // the brush's rest point
  bool brush_inserted = false;

  void create(engine::display::Group* group);
  void set(int id);
  void shake(bool on);
  void open(bool on, bool silent = false);
  void flush(std::function<void()> done);
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);
  void smell(bool on, bool immediate = false);
  void park();
  bool brush_touch(const engine::TouchEvent& e);
  NodePtr item(const std::string& key) const;
  std::shared_ptr<Node> seated() const { return char_ref.lock(); }
  void destroy() override;

 private:
  std::uint64_t shake_listener_ = 0;
  double dx_ = 0, dy_ = 0, prev_x_ = 0, prev_y_ = 0;
  bool held_ = false;
};
using ToiletPtr = std::shared_ptr<Toilet>;
// params: id, x, y. The toilet inserts itself into `group`.
ToiletPtr new_bathroom_toilet(Json params, engine::display::Group* group, ToiletCallbacks callbacks);

// ---- bath and shower ----

struct BathCallbacks {
  std::function<void(const NodePtr& head)> began_callback, moved_callback, ended_callback;
  std::function<bool(const engine::TouchEvent&)> bath_callback;
  std::function<void(int id)> set_callback;
};

class Bath : public lib_object::LibObject {
 public:
  Bath(Json params, BathCallbacks callbacks);
  std::string def_name = "bathroom_bath";
  int id = 1;
  std::string idx = "bath";
  bool opened = false, active = false, is_parking = false, enabled = false, is_used = false;
  BathCallbacks cb;
  std::shared_ptr<lib_object::LibObject> inside;  // the clipping region, 125 x 280
  engine::display::GroupPtr character, waterdrops, shower, shower_joint;
  std::shared_ptr<engine::display::Sprite> water;
  NodePtr puddle;

  void create(engine::display::Group* group);
  void spray(bool on, bool clear = false);
  void set(int id);
  void open(bool on, bool silent = false);
  void calc_shower();
  void auto_calc_shower(bool on);
  void activate(bool on);
  void park(std::function<void()> done = nullptr);
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);
  NodePtr item(const std::string& key) const;
  void destroy() override;

 private:
  std::uint64_t frame_listener_ = 0;
  double dx_ = 0, dy_ = 0;
  bool held_ = false;
};
using BathPtr = std::shared_ptr<Bath>;
BathPtr new_bathroom_bath(Json params, engine::display::Group* group, BathCallbacks callbacks);

// A drag tool no room places: a sponge that grows and rises while held.
class Sponge : public lib_object::LibObject {
 public:
  double rest_x = 0, rest_y = 0;
  std::optional<double> limit_top;
  bool active = false, is_parking = false, enabled = true;
  std::function<void(const NodePtr&)> began_callback, moved_callback, ended_callback;
  NodePtr image;
  void activate(bool on);
  void park(std::function<void()> done = nullptr);
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);

 private:
  double dx_ = 0;
  bool held_ = false;
};
using SpongePtr = std::shared_ptr<Sponge>;
// params: x, y (the rest point), limit_top.
SpongePtr new_bathroom_sponge(Json params, engine::display::Group* group);

// ---- shampoo shelf ----

class ShampooShelf : public lib_object::LibObject {
 public:
  std::string def_name = "bathroom_shelf";
  int id = 1;
  bool enabled = false;
  // Whether a disabled shelf (edit mode) still answers bottle taps: it does not.
  std::function<void(const engine::TouchEvent& e, const NodePtr& bottle)> callback;
  void set(int id);
  void load_items();
  bool bounce(const NodePtr& bottle);
  bool shampoo_touch(const engine::TouchEvent& e, const NodePtr& bottle);
  void enable(bool on);
};
using ShampooShelfPtr = std::shared_ptr<ShampooShelf>;
// params: id, x, y.
ShampooShelfPtr new_bathroom_shelf(Json params, engine::display::Group* group,
                                   std::function<void(const engine::TouchEvent&, const NodePtr&)> callback);

// ---- sink and mirror cabinet ----

// The sink: a furniture piece whose basin leads to the paw washing.
class Sink : public Furniture {
 public:
  using Furniture::Furniture;
  std::function<void()> sink_callback;
  bool friend_mode = false;
  bool touch_sink(const engine::TouchEvent& e);

 private:
  bool held_ = false;
};
using SinkPtr = std::shared_ptr<Sink>;
// params: the furniture parameters; friend_mode leaves the basin without its listener.
SinkPtr new_bathroom_sink(Json params, engine::display::Group* group, PropCallbacks callbacks,
                          std::function<void()> sink_callback);

// The mirror cabinet: furniture that may refuse to open or close, and tells when it did.
FurniturePtr new_bathroom_mirror(Json params, engine::display::Group* group, std::function<bool()> before_open,
                                 std::function<void(bool opened)> on_open);

// ---- grooming tools ----

class GroomingTool : public lib_object::LibObject {
 public:
  std::string tool;  // "toothbrush" or "brush"
  double rest_x = 0, rest_y = 0;
  std::optional<double> limit_top;
  bool active = false, is_parking = false, enabled = true;
  // The scene's brushing state on the toothbrush.
  bool is_used = false, is_ready = false;
  double last_effect = 0;
  std::function<void(const NodePtr&)> began_callback, moved_callback, ended_callback;
  // What is dragged: the toothbrush's group, or (none set) the fur brush itself, which must not
  // hold itself.
  NodePtr handle_part;
  NodePtr handle() { return handle_part ? handle_part : shared_from_this(); }
  void activate(bool on);
  void park(std::function<void()> done = nullptr);
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);

 private:
  bool held_ = false;
  double dx_ = 0, dy_ = 0;
};
using GroomingToolPtr = std::shared_ptr<GroomingTool>;
// params: x, y (the rest point), limit_top.
GroomingToolPtr new_bathroom_toothbrush(Json params, engine::display::Group* group);
GroomingToolPtr new_bathroom_brush(Json params, engine::display::Group* group);

// ---- washer and laundry ----

class Washer : public Furniture {
 public:
  Washer(Json params, engine::display::Group* group, PropCallbacks callbacks);
  bool loaded = false, is_washing = false;
  std::optional<int> wash_channel;
  std::shared_ptr<OvenTimer> progress;
  void shake(bool on);
  void set_lights(bool on);
  void wash(bool on);
  void load(bool on);
  void build_controls();
  void destroy() override;

 private:
  std::shared_ptr<ui_effects::ShakeEffect> shake_fx_;
  void spin(double to, std::function<void()> done);
};
using WasherPtr = std::shared_ptr<Washer>;
WasherPtr new_bathroom_washer(Json params, engine::display::Group* group, PropCallbacks callbacks);

class LaundryBasket : public lib_object::LibObject {
 public:
  bool enabled = false, is_parking = false, picked_up = false;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;  // the bundle's drag bounds, content units
  // Sets the drag bounds from the visible area's edges as they are now.
  void bound_to_view();
  std::function<void(const engine::TouchEvent&)> callback;
  NodePtr bundle() const;
  bool touch(const engine::TouchEvent& e);
  void to_washer();
  void park(std::function<void()> callback = nullptr, bool immediate = false);
  void enable(bool on) { enabled = on; }
  void destroy() override;

 private:
  bool held_ = false;
  double dx_ = 0, dy_ = 0;
};
using LaundryBasketPtr = std::shared_ptr<LaundryBasket>;
// params: x, y.
LaundryBasketPtr new_laundry_basket(Json params, engine::display::Group* group,
                                    std::function<void(const engine::TouchEvent&)> callback);

}  // namespace game::home_lib_inventory
