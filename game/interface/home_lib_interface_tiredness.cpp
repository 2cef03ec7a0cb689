// The HUD's tiredness gate before a tiring game: the potion offer and what it applies.
#include "game/interface/home_lib_interface.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/core/game_scene.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface_internal.hpp"
#include "game/interface/home_lib_interface_popups.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/lib_cmp.hpp"
#include "game/lib_ads/lib_crosspromo_icon.hpp"
#include "game/lib_ads/lib_gdpr_notice.hpp"
#include "game/services/lib_daily_challenge.hpp"
#include "game/services/lib_notification.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/items_def_food.hpp"
#include "game/state/lib_stats.hpp"
#include "game/state/store_defs.hpp"

namespace game::home_lib_interface {

using namespace detail;

// ---- the tiredness gate ----

void Interface::check_can_play_minigame(std::function<void()> go, bool force, const std::string& mode,
                                        std::shared_ptr<lib_object::LibObject> owner) {
  // The namespace in front is needed: inside this member the bare name would find the member
  // itself and call it without end.
  home_lib_interface::check_can_play_minigame(std::move(go), force, mode, std::move(owner));
}

namespace {
void log_potion(const std::string& potion) {
  utils::logEvent("use_potion", {{"potion_name", potion}});
  utils::logEvent("use_potion_dialog", {{"potion_name", potion}});
}

// Applies the potion to the player's own pet, then lets the tiring thing start.
void apply_potion(bool heal, const std::function<void()>& go) {
  // Definition 3 serves healing and 1 sleep, the same ids the gate writes into potion_id. The
  // lookup may give null, so both uses below test it.
  const auto* potion = items_def_food::get(heal ? 3 : 1);
  if (heal) {
    Json effects = Json::array();
    if (potion)
      for (const auto& e : potion->effects) effects.push_back({{"name", e.name}, {"value", e.value}});
    // Healing is posted on the bus as an eaten potion with its list of effects, while the sleep
    // branch writes the stats itself. With no definition the list goes out empty.
    game::globals().rt->bus().post("stats_update", {{"action", "eat_potion_good"}, {"effects", effects}});
    log_potion(potion ? potion->name : "potion_heal");
  } else {
    lib_stats::set_game_data("char_sleeping", 0, true);
    lib_stats::wake_up_character();
    lib_stats::inc_stats_data("sleep", 100, true);
  }
  // Runs after either branch, so the game starts once the potion's effects have been sent or
  // stored.
  if (go) go();
}
}  // namespace

// Either calls go at once or leaves it to the dialog's choice. Only the mode "skip_heal" looks at
// health; every other mode, the empty one included, looks at sleep.
void check_can_play_minigame(std::function<void()> go, bool force, const std::string& mode,
                             std::shared_ptr<lib_object::LibObject> owner) {
  const bool heal = mode == "skip_heal";
  bool pressing = false;
  if (heal) {
    pressing = !lib_stats::health_priority(true).is_null();
  } else {
    // The sleep answer has to be present and also true, whereas for health any non-null answer
    // counts as pressing.
    auto sleep = lib_stats::sleep_priority();
    pressing = sleep && *sleep;
  }
  auto hud = main_interface();
  // With force set or no HUD to show the dialog on, the need is ignored and go runs before this
  // function returns.
  if (!pressing || force || !hud) {
    if (go) go();
    return;
  }
  const auto* potion = items_def_food::get(heal ? 3 : 1);
  // Works on a copy of the raw definition, so adding potion_id leaves the shared item untouched.
  Json item = potion ? potion->raw : Json::object();
  item["potion_id"] = heal ? 3 : 1;
  // The dialog's callback holds the owner weakly and so does not keep it alive. had_owner tells an
  // owner that has since gone from a call that never had one; the latter may still watch a video.
  std::weak_ptr<lib_object::LibObject> weak_owner = owner;
  const bool had_owner = static_cast<bool>(owner);
  auto choose = [go, heal, item, weak_owner, had_owner](const Json& target) {
    // The HUD is fetched again because the choice comes later, when the one that opened the dialog
    // may no longer exist.
    auto hud = main_interface();
    if (!hud) return;
    hud->show_too_tired_dialog(false);
    const std::string currency = utils::text_field(target, "currency");
    if (currency == "video") {
      std::string video = utils::text_field(target, "video_name");
      if (video.empty()) video = constants::text(heal ? "rv_name_heal" : "rv_name_sleep", heal ? "heal_potion_video" : "sleep_potion_video");
      auto owner = weak_owner.lock();
      if (had_owner && !owner) return;  // its owner is gone: nothing to start any more
      // Nothing is applied at this point: the potion and go wait until the offer calls the reward
      // callback.
      offer_rewarded_video(
          video,
          [go, heal] {
            if (heal) utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Heal potion"}});
            else utils::logEvent("rewarded_video", {{"rewarded_video_reward", "Sleep potion"}, {"sleep_potion_location", "Dialog"}});
            apply_potion(heal, go);
          },
          owner);
      return;
    }
    // A prefix test: "potion" itself and any longer name that starts with it take this path.
    if (currency.rfind("potion", 0) == 0) {
      // One of the player's own potions (stored at once; a potion that cannot be taken
      // out of the store is not used).
      lib_stats::Change change;
      lib_stats::inc_food_qty(item.value("potion_id", heal ? 3 : 1), -1);
      if (!change.commit()) return;
      apply_potion(heal, go);
      return;
    }
    // Any other currency than "diamonds" is paid in coins.
    const std::string stat = currency == "diamonds" ? "diamonds" : "coins";
    const double price = item.contains("price") && item["price"].is_number() ? item["price"].get<double>() : 0;
    // The balance may equal the price: 50 coins buy a potion for 50. A price that is missing or
    // not a number counts as 0.
    if (lib_stats::stat(stat, true) >= price) {
      // The change is opened before the deduction and committed after it; the sound, the potion
      // and go follow only a successful commit.
      lib_stats::Change change;
      lib_stats::inc_stats_data(stat, -price, true, false, utils::text_field(item, "name"));
      if (!change.commit()) return;
      sounds::play_sound("shop_coins");
      apply_potion(heal, go);
    } else {
      sounds::play_sound("button_sound");
      // The tiredness dialog is already closed here and go is dropped, so the player has to start
      // the game again after buying more.
      hud->show_buy_more_dialog(true, stat);
    }
  };
  hud->show_too_tired_dialog(true, item, choose, mode.empty() ? std::string() : mode);
}

}  // namespace game::home_lib_interface
