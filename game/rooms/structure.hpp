#pragma once
// The structural pieces of a room seen as the inside of a box: the floor widening towards the
// viewer, the back wall, the two side walls leaning out to the screen's edges, and the
// kitchen's band of wall tiles. Each is built from one variant row and rebuilt by set(id).
// None places or inserts itself: the room does.
#include "game/rooms/props.hpp"

namespace game::home_lib_inventory {

// The floor's border strip is 8 high and overlaps the floor's far edge by 1.
inline constexpr double kBorderStrip = 8;

class Floor : public Prop {
 public:
  Floor(Json params, PropCallbacks callbacks);
  double W = 570, H = 100, P = 200;
  void create() override;
  void set(std::optional<int> id) override;
  bool touch(const engine::TouchEvent& e) override;
};

class SideWall : public Prop {
 public:
  SideWall(Json params, std::string side);
  std::string side;  // "left" or "right"
  double P = 200, Hw = 253, F = 100;
  void create() override;
  void set(std::optional<int> id) override;
  bool touch(const engine::TouchEvent& e) override;
};

class Wall : public Prop {
 public:
  Wall(Json params, PropCallbacks callbacks);
  double W = 570, Hw = 253, P = 200;
  void create() override;
  void set(std::optional<int> id) override;
  bool touch(const engine::TouchEvent& e) override;
  std::shared_ptr<SideWall> side_wall(const std::string& side) const;
};

class KitchenTiles : public Prop {
 public:
  explicit KitchenTiles(Json params);
  double h = 242;
  void create() override;
  void set(std::optional<int> id) override;
  // Stands at the top edge of the visible screen and spans the view, now and after each change
  // of the window's shape (in room units equal to the content's, as the rooms place it).
  void stand_at_view_top();
};

std::shared_ptr<Floor> new_floor(Json params, PropCallbacks callbacks = {});
std::shared_ptr<Wall> new_wall(Json params, PropCallbacks callbacks = {});
std::shared_ptr<SideWall> new_side_wall(Json params, const std::string& side = "left");
std::shared_ptr<KitchenTiles> new_kitchen_tiles(Json params);

}  // namespace game::home_lib_inventory
