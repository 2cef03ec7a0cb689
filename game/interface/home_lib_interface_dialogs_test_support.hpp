#pragma once
// A HUD on a stage over a plain room, for the dialog tests: scenes by name, the ad stand-in
// (no video ready until a test says so) and a game past its first run.
#include "engine/display/stage.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween.hpp"
#include "game/interface/home_lib_interface.hpp"
#include "game/interface/home_lib_interface_dialogs.hpp"
#include "game/lib_ads/lib_ads_v2.hpp"
#include "game/rooms/rooms_test_support.hpp"
#include "game/state/lib_stats.hpp"
#include "game/interface/home_lib_interface_spend_guard.hpp"

namespace game::home_lib_interface::testing {

class DialogsTest : public rooms::testing::RoomsTest {
 protected:
  class Plain : public engine::scene::Scene {};
  void SetUp() override {
    RoomsTest::SetUp();
    scenes = std::make_unique<engine::scene::SceneManager>(h->rt(), h->rt().single<engine::tween::Tweens>());
    for (const char* n : {"home_bathroom", "home_kitchen", "home_livingroom", "shop_inapps"})
      scenes->register_scene(n, [] { return std::make_shared<Plain>(); });
    stage = show_scenes(*scenes);
    ads = std::make_shared<lib_ads_v2::Facade>();
    g->lib_ads = ads;
    lib_stats::state().tutorial_mode = false;
    lib_stats::get_daily_reward_subscription_date();
    lib_stats::set_daily_reward_subscription_date(lib_stats::now());
    g->session["show_video"] = true;
    scenes->goto_scene("home_livingroom");
    h->advance(20);
    hud = new_interface({{"current_scene", "home_livingroom"}});
  }
  void TearDown() override {
    hud.reset();
    destroy_interface();
    g->composer = nullptr;
    g->stage.reset();
    stage.reset();
    scenes.reset();
    RoomsTest::TearDown();
  }
  // The open dialog as its frame, or null.
  DialogPtr open() const { return std::dynamic_pointer_cast<DialogBody>(hud->popup()); }
  std::string open_name() const {
    auto p = hud->popup();
    return p ? p->name : "";
  }
  // Puts a built dialog into the HUD's slot as a show_ wrapper does.
  void show(const PopupPtr& p) {
    hud->destroy_popup();
    hud->items["popup_dialog"] = p;
    hud->on_popup_create(p);
  }
  // A tap at the centre of a dialog part; false when it is not on screen.
  bool tap_part(const std::string& key) {
    if (key == "full_bg" || key == "bg_overlay") return tap_dim(), true;
    auto d = hud->popup();
    if (!d || !d->items.count(key)) return false;
    auto b = d->items[key]->content_bounds();
    h->tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    return true;
  }
  // Past a dialog's bounce-in and its tap guards: its buttons, the paid ones too, take taps
  // from now on.
  void settle() { h->advance(kSpendGuardMs + 10); }
  // A tap on the dim, away from any box.
  void tap_dim() { h->tap(6, 6); }
  void post_video(bool success) {
    h->rt().bus().post("rewarded_video_event", {{"action", "playback_ended"}, {"success", success}});
  }
  std::unique_ptr<engine::scene::SceneManager> scenes;
  std::shared_ptr<engine::display::Stage> stage;
  std::shared_ptr<lib_ads_v2::Facade> ads;
  std::shared_ptr<Interface> hud;
};

}  // namespace game::home_lib_interface::testing
