#pragma once
// The small props of the home rooms: the living room's bookshelf, bird stand and TV, the light
// switch every room has, the bedroom's lamp, clock, shelf and shopping bag, and the oven timer
// of the kitchen's oven and the bathroom's washer. Each shows a catalogue variant where it has
// one and hands its touches to its owner, which decides what they mean for the pet and the
// room's light.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/bitmap_font.hpp"
#include "engine/input/input.hpp"
#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

// Adds the image record's picture into `parent` as the object's item `key`, named so for
// scripts; null for a missing record or image.
NodePtr add_named_image(lib_object::LibObject& o, const std::string& key, const Json& rec, engine::display::Group* parent);

// A hop of a prop's item: up by `height` in rise_ms (quartic ease-out), back to rest_y in 250 ms
// (bounce). The tween is the owner's "hop_" + the item's name; false while that runs.
bool hop_item(lib_object::LibObject& owner, const NodePtr& item, double rest_y, double height, double rise_ms);

// ---- living room ----

// A furniture object with four ornaments on its front layer that hop when touched.
class Bookshelf : public Furniture {
 public:
  Bookshelf(Json params, engine::display::Group* group, PropCallbacks callbacks);
  std::function<void(const engine::TouchEvent& e)> decor_callback;
  // The ornaments' listener: a hop, `nosing` and the decor callback, only while enabled.
  bool touch_decor(const NodePtr& ornament, const engine::TouchEvent& e);
  // Starts a hop; false while the ornament hops or when it has no data.
  bool animate(const NodePtr& ornament);
  void add_ornaments();
};
using BookshelfPtr = std::shared_ptr<Bookshelf>;
BookshelfPtr new_livingroom_bookshelf(Json params, engine::display::Group* group = nullptr, PropCallbacks callbacks = {},
                                      std::function<void(const engine::TouchEvent&)> decor_callback = nullptr);
FurniturePtr new_livingroom_birdstand(Json params, engine::display::Group* group = nullptr, PropCallbacks callbacks = {});

class Tv : public Prop {
 public:
  using Prop::Prop;
  bool switched_on = false;
  std::function<void()> callback;
  void set(std::optional<int> id) override;
  void switch_on(bool on);
  bool touch(const engine::TouchEvent& e) override;
};
using TvPtr = std::shared_ptr<Tv>;
// params: x, y, id. The TV listens to touches only when a callback is given.
TvPtr new_livingroom_tv(Json params, engine::display::Group* group = nullptr, std::function<void()> callback = nullptr);

// ---- light switch and bedroom lamp ----

class LightSwitch : public lib_object::LibObject {
 public:
  std::string kind = "center";
  std::optional<bool> switched_on;  // unset until the owner sets it
  bool enabled = true;
  std::function<void(bool silent)> callback;
  void switch_on(bool on, bool silent = false);
  void enable(bool on) { enabled = on; }
  bool touch(const engine::TouchEvent& e);
};
using LightSwitchPtr = std::shared_ptr<LightSwitch>;
// params: x, y, kind ("left", "right" or "center").
LightSwitchPtr new_light_switch(Json params, engine::display::Group* group = nullptr,
                                std::function<void(bool silent)> callback = nullptr);

class BedroomLamp : public Prop {
 public:
  using Prop::Prop;
  bool switched_on = false;
  std::function<void(bool silent)> callback;
  void set(std::optional<int> id) override;
  void switch_on(bool on, bool silent = false);
  bool touch(const engine::TouchEvent& e) override;
};
using BedroomLampPtr = std::shared_ptr<BedroomLamp>;
BedroomLampPtr new_bedroom_lamp(Json params, engine::display::Group* group = nullptr,
                                std::function<void(bool silent)> callback = nullptr);

// ---- bedroom clock, shelf and shopping bag ----

// The bitmap font "digital" (monospaced digits), declared on first use.
engine::display::BitmapFontPtr digital_font();

class BedroomClock : public Prop {
 public:
  using Prop::Prop;
  void set(std::optional<int> id) override;
  void start(bool run);
  void set_time();
  void set_color(const Json& rgb);
  std::shared_ptr<engine::display::BitmapText> hours, minutes, colon;
};
using BedroomClockPtr = std::shared_ptr<BedroomClock>;
BedroomClockPtr new_bedroom_clock(Json params, engine::display::Group* group = nullptr);

class BedroomShelf : public Prop {
 public:
  using Prop::Prop;
  std::function<void(const engine::TouchEvent& e)> callback;
  void set(std::optional<int> id) override;
  bool touch(const engine::TouchEvent& e) override;
};
using BedroomShelfPtr = std::shared_ptr<BedroomShelf>;
// The books listen to touches only when a callback is given.
BedroomShelfPtr new_bedroom_shelf(Json params, engine::display::Group* group = nullptr,
                                  std::function<void(const engine::TouchEvent&)> callback = nullptr);

// The shopping bag's colour for this run of the game: drawn once from 1, 3, 5, 7.
int clothes_bag_color();
class BedroomBag : public lib_object::LibObject {
 public:
  bool held = false;  // the squash runs and the bag holds the touch
  bool touch(const engine::TouchEvent& e);

 private:
  void squash(std::size_t step, int touch_id);
};
using BedroomBagPtr = std::shared_ptr<BedroomBag>;
BedroomBagPtr new_bedroom_bag(Json params, engine::display::Group* group = nullptr);

// ---- oven timer ----

class OvenTimer : public lib_object::LibObject {
 public:
  int id = 1;
  int steps = 5;
  int curr_step = 0;
  double step_time = 500;
  void set_progress(int n);
  // Shows one more step per interval; the last calls `done`. total_ms spreads the steps.
  void start(bool run, std::function<void()> done = nullptr, std::optional<double> total_ms = std::nullopt);
};
using OvenTimerPtr = std::shared_ptr<OvenTimer>;
// params: x, y, id (a `timers` variant), step_time (ms per step).
OvenTimerPtr new_oven_timer(Json params, engine::display::Group* group = nullptr);

}  // namespace game::home_lib_inventory
