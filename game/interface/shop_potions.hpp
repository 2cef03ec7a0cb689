#pragma once
// The potion shop, the overlay "shop_potions": two shelves of potions scrolling sideways
// together, each maybe starting with a potion for a video, and the bag bought potions fly into.
#include <cstdint>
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

// Whether the shelves offer a potion for a video (the setting, ads or forced videos, the player's switch).
bool potion_video_offers_on();
// The shelf's types (1: small, big and new special potions; 2: special and bad ones).
std::vector<std::string> potion_shelf_types(int shelf);
// The shelf's video potion: the stored one while it is younger than rv_potions_reload_time and
// still in the list, else one drawn from the shelf's video types (never food 5, never the stored
// one again) and stored in the player's shop_potions_rv. None when nothing qualifies.
std::optional<Json> choose_potion_video(const std::vector<Json>& list, int shelf);
// The label of an effect value: "+20%", "-10%", "100%".
std::string potion_effect_label(double value);

class PotionShop : public ShelfShop {
 public:
  struct Shown {
    std::string key;
    Json def;
    int def_index = 0;
    bool is_video = false, is_enabled = false;
    NodePtr picture, video_icon, tag;
    std::shared_ptr<Price> price_label;
  };
  PotionShop();
  void build() override;
  void start() override;
  bool shelves_live = false, bag_free = true, video_on = false;
  int bag_counter = 0;
  std::map<std::string, Shown> shown;
  std::shared_ptr<engine::widgets::ScrollView> scroll_menu;
  lib_object::GroupPtr shopping_bag;
  void init_potions_scroll(int shelf, std::vector<Json>& list);
  void add_item_to_bag(const std::string& key);
  void rewarded_video_event(const Json& e, std::optional<bool> forced = std::nullopt) override;
  // A counted tap on a shown potion: the video offer or a purchase.
  void press(const std::string& key);

 private:
  double next_x_ = 60, content_width_ = 0;
  NodePtr last_in_bag_;
  void add_potion(int shelf, const std::string& key, const Json& def, bool video, double x, double baseline);
  void add_tag(int shelf, const Json& def, double x, double y);
  bool tap(const std::string& key, const NodePtr& part, const engine::TouchEvent& e);
  void video_dialog_answer(const std::string& key, const Json& event);
  bool bag_held(const engine::TouchEvent& e) const override;
};

// Registers the overlay scene "shop_potions" that the HUD's router opens.
void register_potion_shop(engine::scene::SceneManager& composer);

}  // namespace game::home_lib_interface
