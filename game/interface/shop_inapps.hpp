#pragma once
// The currency exchange shop, the overlay "shop_inapps": 1000 coins for 10 diamonds, and coins
// for a rewarded video, as tall tiles in a sideways scroll view.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/scroll_view.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"

namespace game::home_lib_interface {

// The tiles in the order they are shown (order_by, the video tile first when
// iap_shop_show_rv_first is on), with the video tile's credits filled in.
std::vector<Json> inapp_tiles();
// The video tile's amount at an opening: 50 unless the falling reward is on and its period
// still runs (then the session's video_reward_amount, a number from 10 to 50, else 50).
double inapp_video_amount();

class InappShop : public lib_object::LibObject {
 public:
  struct Tile {
    Json row;
    lib_object::GroupPtr group;
    std::shared_ptr<Price> price_label;
    TextPtr amount, amount_shadow;
    NodePtr coin_icon;
    lib_object::GroupPtr sticker;
    TextPtr sticker_text;
    bool focused = false;
  };
  InappShop();
  void destroy() override;
  void build();
  std::shared_ptr<engine::widgets::ScrollView> shop_scroll;
  std::vector<Tile> tiles;
  std::optional<int> video_tile;  // def_id of the video tile, once added
  double video_reward = 0;
  void add_inapps();
  bool add_inapp_box(const Json& row, double x, double y);
  void grayscale_box(int def_id, bool enabled);
  void buy_item(const Tile& tile);
  void dialog_callback(const std::string& result, bool recheck);
  void rewarded_video_event(const Json& e);
  // A completed press on a tile (its group or its price label).
  void press(int def_id);
  Tile* tile(int def_id);

 private:
  double margin_ = 0;
  std::uint64_t listener_ = 0;
  bool tile_touch(int def_id, const engine::TouchEvent& e);
  void set_amount(Tile& t, double amount);
};

// Registers the overlay scene "shop_inapps" that the HUD's router opens.
void register_inapp_shop(engine::scene::SceneManager& composer);

}  // namespace game::home_lib_interface
