#pragma once
// The food shop, the overlay "shop_food": shelves of food for coins (and one food per shelf for
// a video), locked food unlocked for diamonds, and the bag the bought food flies into.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/scroll_view.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/interface/shop_shelves.hpp"

namespace game::home_lib_interface {

// Whether the shelves offer a food for a video (the setting, ads or forced videos, the player's switch).
bool food_video_offers_on();
// Every food definition with its array_index, sorted by sort_index.
std::vector<Json> food_shop_list();
// The row's video offer: the stored one while it is younger than rv_food_reload_time, else one
// drawn anew (from the locked foods when at least three qualify) and stored in shop_food_rv.
std::optional<Json> choose_food_video_offer(const std::vector<Json>& list, int row, int level);

class FoodShop : public ShelfShop {
 public:
  struct ShopItem {
    std::string key, mark_idx;
    Json def;
    int def_index = 0;
    double price = 0;
    bool is_locked = false, is_video = false, is_enabled = false;
    NodePtr picture, lock, video_icon, mark;
    std::shared_ptr<Price> price_tag;
  };
  FoodShop();
  void build() override;
  void start() override;
  int level = 1;
  bool taps_on = false, bag_draggable = false, video_on = false;
  int in_bag = 0, flying = 0;
  std::map<std::string, ShopItem> shop_items;
  std::shared_ptr<engine::widgets::ScrollView> shelves;
  lib_object::GroupPtr bag, bag_foods;
  // Puts one unit of the item's food into the bag (bought, unlocked or won by video).
  void add_item_to_bag(const std::string& key, bool from_video);
  void rewarded_video_event(const Json& e, std::optional<bool> forced = std::nullopt) override;
  // A completed tap on an item: the video offer, a purchase, or the unlock.
  void press(ShopItem& item, bool on_lock = false);

 private:
  std::vector<Json> list;
  double content_width = 0;
  std::uint64_t video_offers_made_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::function<bool(const engine::TouchEvent&)> guard_touch(std::function<bool(const engine::TouchEvent&)> fn);
  void lay_out_row(int row);
  void add_item(const std::string& key, const Json& def, bool video, double x, double baseline);
  bool tap_item(const std::string& key, const NodePtr& part, bool is_tag, const engine::TouchEvent& e);
  void video_button(const std::string& key, const Json& event);
  bool bag_held(const engine::TouchEvent& e) const override;
};

// Registers the overlay scene "shop_food" that the HUD's router opens.
void register_food_shop(engine::scene::SceneManager& composer);

}  // namespace game::home_lib_interface
