/*
 * Offers a scene with one small button per HUD dialog, so each dialog can be opened with made-up
 * data and no play. A single table pairs names with opening functions, and the scene turns every
 * entry into a button at a place worked out from its index. The HUD itself is created only once
 * the scene has been shown, and the openers look it up when they run. Some openers write game
 * state first, because the dialog is meant to show that state.
 */
#include "game/devtools/dialog_stand.hpp"

#include "engine/display/shapes.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/core/minigames_def.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"

namespace game::dialog_stand {
namespace {
using home_lib_interface::main_interface;
using Json = nlohmann::json;

// Asks for the interface at each call, as the table below is built once and may exist before the
// HUD does. The openers use the result unchecked, so a caller must first make sure that
// main_interface() is set.
std::shared_ptr<home_lib_interface::Interface> hud() { return main_interface(); }
}  // namespace

// Built on the first call and shared from then on. The name becomes the button's node name, and
// the order decides the button's place, so a new entry in the middle shifts those after it.
const std::vector<std::pair<std::string, std::function<void()>>>& stand_dialogs() {
  static const std::vector<std::pair<std::string, std::function<void()>>> dialogs = {
      {"stand_rate", [] { hud()->show_rate_dialog(true, nullptr); }},
      {"stand_buy_more", [] { hud()->show_buy_more_dialog(true, "diamonds"); }},
      {"stand_video_reward", [] { hud()->show_reward_for_video_dialog(true, nullptr, {{"dialog_type", "rewarded_food"}, {"item_id", 20}}); }},
      {"stand_welcome_back", [] { hud()->show_welcome_back_dialog(true, 35); }},
      {"stand_quit", [] { hud()->show_want_to_exit_dialog(true, nullptr); }},
      {"stand_finished", [] {
         hud()->show_game_finished_dialog(true, nullptr, false, {{"img", "images/minigames/minigame_choose_menu/moto_racer.png"}, {"w", 75}, {"h", 75}});
       }},
      {"stand_watch_video", [] { hud()->show_watch_video_dialog("true", nullptr, 25, "shop_video", "coins"); }},
      {"stand_video_error", [] {
         // Two steps in this order: the first call opens the dialog, the second sends "set_error"
         // to the same method.
         hud()->show_watch_video_dialog("true", nullptr, 0, "", "coins");
         hud()->show_watch_video_dialog("set_error");
       }},
      {"stand_network_error", [] { hud()->show_gamenetwork_error_dialog(true); }},
      {"stand_locked", [] {
         // The lookup may give null, and the dialog then gets an empty object as its definition.
         const auto* f = items_def_food::get(20);
         home_lib_interface::LockedParams p;
         p.name = "food";
         p.locked_def = f ? f->raw : Json::object();
         hud()->show_locked_dialog(true, p);
       }},
      {"stand_locked_game", [] {
         const auto* m = minigames_def::at(3);
         home_lib_interface::LockedParams p;
         p.name = "games";
         p.locked_def = m ? m->row : Json::object();
         hud()->show_locked_dialog(true, p);
       }},
      {"stand_challenge", [] {
         // Written before the popup is opened, so there is a challenge to show; the reward entry
         // below does the same with is_completed true.
         lib_daily_challenge::get_challenge() = {{"name", "Feed your pet three times"}, {"current_day", 3}, {"is_completed", false}};
         hud()->show_daily_challenge_popup();
       }},
      {"stand_challenge_reward", [] {
         lib_daily_challenge::get_challenge() = {{"name", "Feed your pet three times"}, {"current_day", 3}, {"is_completed", true}};
         hud()->show_challenge_reward_popup(true);
       }},
      {"stand_level", [] { hud()->show_rewards_dialog(true, 8, true, false); }},
      {"stand_level_up", [] {
         // As the pet reaches level 8; the stand's pet keeps its own level for the dialogs after.
         const double level = lib_stats::stat("level", true);
         lib_stats::set_stats_data("level", 8, true);
         hud()->show_rewards_dialog(true, 8, true, true);
         lib_stats::set_stats_data("level", level, true);
       }},
      {"stand_gift", [] { hud()->show_daily_reward_dialog(true); }},
      {"stand_letter", [] { hud()->show_letter_dialog(true, "lottery"); }},
      {"stand_sibling_letter", [] { hud()->show_letter_dialog(true, "selko_letter"); }},
      {"stand_crosspromo", [] { hud()->show_crosspromo_dialog(true, "stand"); }},
      {"stand_tree", [] { hud()->tree_unlock_dialog(true, nullptr); }},
      {"stand_christmas", [] { hud()->show_specials_dialog(true, "christmas"); }},
      {"stand_potion", [] {
         const auto* f = items_def_food::get(1);
         hud()->show_too_tired_dialog(true, f ? f->raw : Json::object(), nullptr, "friend", nullptr);
       }},
      {"stand_grow_timer", [] {
         // Starts 1800 before now out of 7200, so the dialog opens a quarter of the way through
         // with 5400 left.
         hud()->show_grow_timer_dialog(true, {{"dialog_type", "grow"}, {"item_index", 24}, {"start_time", lib_stats::now() - 1800},
                                               {"time_difference", 7200}, {"can_pay_with_video", true}});
       }},
      {"stand_hen_timer", [] {
         // Here 3600 of 43200 has passed, one twelfth, and no video payment is passed.
         hud()->show_grow_timer_dialog(true, {{"dialog_type", "milk"}, {"item_index", 6}, {"start_time", lib_stats::now() - 3600},
                                               {"time_difference", 43200}});
       }},
      {"stand_planting", [] { hud()->show_choose_grow_food_dialog(true, {{"dialog_type", "tree"}}); }},
  };
  return dialogs;
}

namespace {
// The scene behind the buttons: create builds the room and the buttons, show brings in the HUD
// that they act on.
class Stand : public GameScene {
 public:
  void create(const engine::scene::SceneEvent&) override {
    onBackButtonPressed = [] { home_lib_interface::onBackButtonPressed(); };
    auto& v = *view();
    auto room = home_lib_interface::new_image({{"image", "images/home/stand_in/livingroom.png"},
                                               {"width", 570},
                                               {"height", 360},
                                               {"x", lib_dimensions::center_x()},
                                               {"y", lib_dimensions::center_y()}},
                                              &v);
    room->name = "stand_room";
    // The room and the buttons stay at the view's middle.
    window_edges::Objects::List at_middle{room};
    const auto& dialogs = stand_dialogs();
    // Rows of 17, clear of the HUD's arrows at the bottom corners.
    int i = 0;
    for (const auto& [name, open] : dialogs) {
      auto b = std::make_shared<engine::display::Rect>(18, 12, 3);
      b->name = name;
      b->fill = {0.35f, 0.76f, 0.43f, 0.8f};
      // Columns run from -8 to 8 around the centre, 22 apart, which leaves gaps of 4 between
      // buttons 18 wide. Further rows go upwards by 16. The entry with index 17 starts the second
      // row, at 176 left of the centre and 134 below it.
      b->x = lib_dimensions::center_x() + 22 * (i % 17 - 8);
      b->y = lib_dimensions::center_y() + 150 - 16 * (i / 17);
      ++i;
      auto fn = open;
      b->add_touch_listener([fn](const engine::TouchEvent& e) {
        // Acts on release, and only with a HUD present, since the buttons exist before show has
        // created it and the openers do not check. Every phase is answered with true.
        if (e.phase == engine::TouchPhase::ended && main_interface()) fn();
        return true;
      });
      v.insert(b);
      at_middle.push_back(b);
    }
    // The list is moved away here, so each object that should stay at the middle has to be added
    // before this call.
    window_edges::keep_at_middle(room, std::move(at_middle));
  }
  void show(const engine::scene::SceneEvent& e) override {
    // Waits for the did phase, so the HUD is created once per showing and not in the other phase
    // too.
    if (e.phase == engine::scene::Phase::did) home_lib_interface::new_interface({{"current_scene", "home_livingroom"}});
  }
};
}  // namespace

// Can be called again without harm, as an existing registration is kept. The factory makes a new
// Stand each time it is called.
void register_scene(engine::scene::SceneManager& composer) {
  if (!composer.has_scene("dialog_stand")) composer.register_scene("dialog_stand", [] { return std::make_shared<Stand>(); });
}

}  // namespace game::dialog_stand
