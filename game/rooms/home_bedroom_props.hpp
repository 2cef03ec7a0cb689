#pragma once
// The bedroom's own furniture: the bed that holds the pet, the toy and the blanket in its
// layers; the desk with its chair, computer and hopping decorations; the wardrobe with two
// sliding doors; and the toy the player carries between the shelf and the bed. Each shows a
// catalogue variant and hands its touches to the room, which decides what they mean.
#include <functional>
#include <memory>
#include <optional>

#include "engine/input/input.hpp"
#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

using TouchFn = std::function<bool(const engine::TouchEvent&)>;

// The bedroom's data table (assets/data/home_bedroom.json): layers, light pools, the desk's
// decorations and the edit layout. Empty when the file is missing or broken (logged once).
const Json& bedroom_def();

class BedroomToy;

class BedroomBed : public Prop {
 public:
  BedroomBed(Json params, engine::display::Group* group, TouchFn bed_callback);
  TouchFn bed_callback;
  void create() override;
  void set(std::optional<int> id) override;
  // Moves the toy into the bed's toy layer: at once, or in a 150 ms glide and a 50 ms drop.
  void insert_toy(const std::shared_ptr<BedroomToy>& toy, std::function<void()> done, bool instant);
};
using BedroomBedPtr = std::shared_ptr<BedroomBed>;

class BedroomDesk : public Prop {
 public:
  BedroomDesk(Json params, engine::display::Group* group);
  TouchFn callback;                            // the computer's touches
  std::function<double()> get_lightness;       // the room's darkness, 0..1
  bool computer_on = false;
  void create() override;
  void set(std::optional<int> id) override;
  void add_decor();
  void set_computer_on(bool on);
  void set_glow();
  // The hopping decorations' listener; answers touches also while the desk is disabled.
  bool touch_decor(const NodePtr& decor, const engine::TouchEvent& e);

 private:
  std::uint64_t computer_listener_ = 0;
  void glow_cycle();
};
using BedroomDeskPtr = std::shared_ptr<BedroomDesk>;

class BedroomWardrobe : public Prop {
 public:
  BedroomWardrobe(Json params, engine::display::Group* group, std::function<void(BedroomWardrobe&)> callback);
  std::function<void(BedroomWardrobe&)> callback;
  std::function<void(bool on)> on_enable;
  void create() override;
  void set(std::optional<int> id) override;
  void enable(bool on) override;
  void open(bool on, bool instant = false);
  bool touch(const engine::TouchEvent& e) override;
};
using BedroomWardrobePtr = std::shared_ptr<BedroomWardrobe>;

class BedroomToy : public Prop {
 public:
  BedroomToy(Json params, engine::display::Group* group);
  std::function<void(BedroomToy&)> began_callback, moved_callback, ended_callback;
  double bed_x = -23, bed_y = -50;
  bool is_parking = false, can_move = false;
  double x_start = 0, y_start = 0;
  void create() override;
  void set(std::optional<int> id) override;
  // Back to the parameters' x, y in its current parent: at once or in 250 ms.
  void park(std::function<void()> done, bool instant);
  void play_sound();
  bool touch(const engine::TouchEvent& e) override;

 private:
  bool focused_ = false, offset_taken_ = false;
  double finger_x_ = 0, finger_y_ = 0;
  void take_offset();
};
using BedroomToyPtr = std::shared_ptr<BedroomToy>;

BedroomBedPtr new_bedroom_bed(Json params, engine::display::Group* group, TouchFn bed_callback);
// The desk is built with the computer off; `callback` and `get_lightness` are set before it builds.
BedroomDeskPtr new_bedroom_desk(Json params, engine::display::Group* group, TouchFn callback,
                                std::function<double()> get_lightness);
BedroomWardrobePtr new_bedroom_wardrobe(Json params, engine::display::Group* group,
                                        std::function<void(BedroomWardrobe&)> callback);
BedroomToyPtr new_bedroom_toy(Json params, engine::display::Group* group);

}  // namespace game::home_lib_inventory
