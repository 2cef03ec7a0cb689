#pragma once
// The gift box: it waits in one of the four home rooms; opened, a diamond rises out of it and
// the watch-a-video dialog offers the diamond for a rewarded video (or, with the free box, a
// second touch collects it). A reward moves the box on to another room.
#include <memory>
#include <optional>
#include <string>

#include "game/core/lib_object.hpp"
#include "game/rooms/room.hpp"

namespace game::home_lib_inventory {

class GiftBox : public lib_object::LibObject {
 public:
  bool is_opened = false;
  bool is_collectable = false;  // an opened free box waits for the collecting touch
  std::string reward_type = "non";
  std::string prefix = "giftbox_ad";
  std::string room_name;  // where the box stands, for the analytics
  // The function the watch-video dialog calls back (it holds the box only weakly).
  std::function<void(const std::string& result, bool pressed)> dialog_callback;

  void create(double x, double y);
  // "open", "reset", "reward_error" or "give_reward"; the state, or nothing for a destroyed box.
  std::optional<std::string> set_box_state(const std::string& state);
  void spawn_diamond_particle(bool on);
  void diamond_glow_animation(bool on);
  bool touch(const engine::TouchEvent& e);
  void destroy() override;

 private:
  void on_dialog(const std::string& result);
  // Stores the reward; false when the write failed and nothing was given.
  bool give_reward();
  void show_reward();
  bool collecting_free_ = false;  // the touch that collects the free box is storing its time
};
using GiftBoxPtr = std::shared_ptr<GiftBox>;

// params: x, y, group (where the box goes).
GiftBoxPtr new_gift_box(double x, double y, engine::display::Group* group = nullptr);

// Makes the room's `gift_box` in its layer "box" when a free box is due or a video is ready.
// False in tutorial mode, nothing otherwise.
std::optional<bool> show_new_gift_box(Room& room, double x = 400, double y = 270);

// Where the four home rooms put their box.
std::optional<std::pair<double, double>> gift_box_place(const std::string& room_name);

}  // namespace game::home_lib_inventory
