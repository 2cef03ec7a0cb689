#pragma once
// What the food and potion shops share: the wall with its pattern and two shelves across the
// view, the sideways scroll view of the shelves, the bag bought things fly into and its drag, the
// shelves' roll and the bag's slide in at the opening, and a video offer's listener and its
// answer. Each shop keeps what differs: its items, their prices and what a video pays.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/node.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "game/core/lib_object.hpp"
#include "game/core/window_edges.hpp"

namespace game::home_lib_interface {

using Json = nlohmann::json;
using engine::display::NodePtr;

// Whether the shelves offer an item for a video: the table's switch `enabled_key` (on when
// unset), ads or forced videos, and the player's switch.
bool shelf_video_offers_on(const char* enabled_key);

class ShelfShop;
// Registers the shop's overlay scene: each opening builds a new shop and starts it.
void register_shelf_shop(engine::scene::SceneManager& composer, const std::string& scene, const std::string& words,
                         std::function<std::shared_ptr<ShelfShop>()> make);

class ShelfShop : public lib_object::LibObject {
 public:
  void destroy() override;
  virtual void build() = 0;
  virtual void start() = 0;
  // The bag's front, which drags the bag.
  NodePtr bag_front;
  // "preload": the video items are enabled (greyed when not) as the video is ready, or `forced`.
  virtual void rewarded_video_event(const Json& e, std::optional<bool> forced = std::nullopt) = 0;

 protected:
  struct Look {
    std::string wall, shelf;
    // The wall's pattern, in square tiles of `tile` units, drawn over the wall.
    std::string pattern;
    double tile = 96;
    engine::display::Color tint;
    engine::display::BlendMode blend = engine::display::BlendMode::normal;
    double alpha = 1;
  };
  // The layers, then the wall, its pattern and the two shelves spanning the view, kept by `edges`.
  void build_wall(const Look& look, window_edges::Objects& edges);
  // The bag named `name` below the middle, its back and front; what flies in goes between them.
  // Its front drags it sideways within the view, unless `bag_held` keeps it.
  lib_object::GroupPtr build_bag(const std::string& name);
  virtual bool bag_held(const engine::TouchEvent& e) const = 0;
  // The shelves' scroll view, made from `o` once, named by its id, at the view's left edge.
  std::shared_ptr<engine::widgets::ScrollView> make_shelves(const engine::widgets::ScrollViewOptions& o, double y);
  // Keeps the shelves across and the bag at the middle after a change of the window's shape.
  void keep_in_view(window_edges::Objects edges);
  // The opening: the shelves roll in to `to` with their sound, and the bag slides in from the
  // right; `standing` runs once it stands.
  void roll_in(double to, std::function<void()> standing);
  bool dragging_bag() const { return dragging_; }
  // Puts the shelf's video offer, if any, at the front of `list`, marked as paid by a video.
  static void offer_first(std::vector<Json>& list, const std::optional<Json>& offer);
  // Listens to the ads' video events while the shop lives, after preloading once.
  void listen_videos();
  // The answer of the reward-for-video dialog: "start_video" plays the video at `placement`
  // when it is ready (the offer's id from `next_id`), and `rewarded` runs when it has played
  // through; else the player is told no video is there.
  void answer_video(const Json& event, const std::string& placement, const std::function<std::uint64_t()>& next_id,
                    std::function<void()> rewarded);

 private:
  std::shared_ptr<engine::widgets::ScrollView> shelves_;
  lib_object::GroupPtr bag_;
  double drag_offset_ = 0;
  bool dragging_ = false;
  std::uint64_t listener_ = 0, video_offer_ = 0;
  bool drag_bag(const engine::TouchEvent& e);
};

}  // namespace game::home_lib_interface
