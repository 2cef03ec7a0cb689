#pragma once
// The wardrobe, the overlay "shop_wardrobe": a preview pet under a spotlight, the bar of twelve
// categories, three mannequins between two arrows dressed in consecutive items, the price row
// (buy, unlock, rent by video, use), the remove-all button and the eyelash switch. What is
// bought, rented or switched on goes into the pet's looks; a mere choice dresses only the preview.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/character/lib_character.hpp"
#include "game/core/toggle.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"

namespace game::home_lib_interface {

class WardrobeShop : public lib_object::LibObject {
 public:
  WardrobeShop();
  void destroy() override;
  void build();

  std::string active_button = "skins";
  std::optional<int> active_index;
  double active_price = 0;
  std::string array_name;
  int real_index = 0;
  bool active_owned = false, active_locked = false;
  int active_count_index = 0;
  int pet_level = 1;

  lib_object::GroupPtr button_group;
  std::shared_ptr<lib_character::Character> pet;
  std::shared_ptr<PriceButton> price_button;
  std::shared_ptr<toggle::Toggle> gender_button;
  NodePtr remove_clothes_button, spotlight;
  std::map<std::string, std::shared_ptr<toggle::Toggle>> category_buttons;
  std::map<std::string, int> current_item;  // by category: the list position on mannequin 1
  std::map<std::string, std::vector<Json>> merged;  // by category
  std::vector<Json> list;                           // the active category's display list
  std::map<int, lib_object::GroupPtr> skin_groups;  // fur models by fur colour
  std::uint64_t video_callback_id = 0;
  double arrows_x = 0, arrows_y = 0;

  void bounce_button(const NodePtr& object);
  void set_inactive_buttons(const std::string& keep);
  void light_animation(const std::string& kind);
  void add_buttons();
  // Keeps what is laid about the view's middle at it after each change of the window's shape.
  void follow_the_middle();
  void refresh_breadcrumbs();
  void merge_wardrobe_array();
  // A touch on a category button (after the toggle flipped itself).
  void on_category(const std::string& category);
  void on_arrow_touch(bool right);
  // A choice on mannequin k (1 to 3).
  void on_item_touch(int k);
  void add_cat_body(int k, double x, double y);
  void set_cats_body(int k, const std::string& view, const Json& option = nullptr, int fur = 0);
  void show_cat_skin(int fur, int k, double x, double y);
  void hide_skins();
  void create_wardrobe_menu(const std::string& category, bool keep);
  void buy_dialog(const std::string& mode);
  void on_price_touch(const TapEvent& e);
  void buy_item();
  void use_item(bool on);
  void show_hide_remove_clothes(std::optional<bool> force = std::nullopt);
  void remove_all_clothes();
  void on_eyelash_switch(bool on);
  // The clip of a moment: "wave", "changing", "excited", "angry" or "idle".
  void play_clip(const std::string& moment);

 private:
  bool bouncing(const NodePtr& n) const;
  void dress(int k, const Json& entry);
  void status_icon(int k, const Json& entry);
  void rent_video(const std::string& category, int index);
  NodePtr part(const std::string& key) const;
  NodePtr add_picture(int k, const std::string& key, const std::string& img, double w, double h, double x, double y,
                      std::optional<int> position);
};

// Registers the overlay scene "shop_wardrobe" that the HUD's router opens.
void register_wardrobe_shop(engine::scene::SceneManager& composer);

}  // namespace game::home_lib_interface
