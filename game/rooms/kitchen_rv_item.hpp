#pragma once
// The video food box: a box in one slot of the kitchen's food table that opens while a
// rewarded video is ready, lifts the offered food out and lets it float. A tap offers the
// food for a video; a video watched to the end turns the slot into one unit of the food.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/input.hpp"
#include "game/core/lib_object.hpp"

namespace game::home_lib_inventory {

class KitchenTable;

class RvItem : public lib_object::LibObject {
 public:
  explicit RvItem(std::optional<int> rewarded_item_id);
  const bool is_video = true;
  std::optional<int> rewarded_item_id;
  bool opened = false, is_enabled = false;
  int index = 0, table = 0;  // slot and list position, set by the table
  std::weak_ptr<KitchenTable> owner;

  void build();
  void add_rewarded_item();
  void open(bool on);
  void show_item(bool on, std::function<void()> callback = nullptr);
  void float_item(bool on);
  void enable(bool on) { is_enabled = on; }
  void rewarded_video_event(const nlohmann::json& event);
  void start(bool on);
  bool touch(const engine::TouchEvent& e);
  // The choice of the reward-for-video dialog's video button: the ads are asked for the video.
  void on_video_chosen();
  // The video was watched to its end: the table turns the slot into the food.
  void video_watched();
  void destroy() override;

 private:
  std::uint64_t bus_listener_ = 0, touch_listener_ = 0;
  bool touching_ = false;
  void on_frame_reached();
  void play_box_sequence(const std::string& name);
};
using RvItemPtr = std::shared_ptr<RvItem>;

// The box, built, listening and trying to open.
RvItemPtr new_rv_item(std::optional<int> rewarded_item_id, const std::shared_ptr<KitchenTable>& owner = nullptr);

}  // namespace game::home_lib_inventory
