#pragma once
// The window: a frame with the view outside behind it and a blind the player drags up and
// down. How far the blind is down is the window's light value, 0 (open) to 1 (closed).
#include <functional>
#include <memory>
#include <optional>

#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

class Window : public Prop {
 public:
  // params: id, def, def_name (default "window"), kind (default "room"), x, y, cover_y.
  Window(Json params, engine::display::Group* group);
  std::function<void()> moved_callback;
  std::function<void(double cover_y)> ended_callback;
  std::function<void()> edit_callback;

  void create() override;
  void set(std::optional<int> id) override;
  // Shows row `id` of the catalogue's window_outside behind the blind.
  void set_view(int id);
  // Moves the blind to y (or by y), within its travel of ±46.5.
  void set_cover(double y, bool relative = false);
  double get_light() const;
  bool touch(const engine::TouchEvent& e) override;

  static constexpr double kTravel = 46.5;

 private:
  double start_y_ = 0, sounded_y_ = 0;
  bool focused_ = false;
};
using WindowPtr = std::shared_ptr<Window>;

WindowPtr new_window(Json params, engine::display::Group* group = nullptr);

}  // namespace game::home_lib_inventory
