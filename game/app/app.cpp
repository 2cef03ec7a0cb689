#include "game/interface/scene_achievements.hpp"
#include "game/interface/scene_settings.hpp"
#include "game/app/app.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/window.hpp"
#include "engine/display/stage.hpp"
#include "engine/core/write_refusals.hpp"
#include "engine/native/native.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/testing/inspect.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/build_info.hpp"
#include "game/cooking/cooking_frame.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/character/test_animations.hpp"
#include "game/devtools/canvas_samples.hpp"
#include "game/devtools/language_test_scene.hpp"
#include "game/core/config.hpp"
#include "game/core/dev_hooks.hpp"
#include "game/devtools/dev_aids.hpp"
#include "game/core/languages.hpp"
#include "game/core/settings.hpp"
#include "game/app/startup.hpp"
#include "game/leisure/home_disco.hpp"
#include "game/leisure/home_gym.hpp"
#include "game/minigames/minigame_ant_smasher.hpp"
#include "game/minigames/minigame_archer.hpp"
#include "game/minigames/minigame_block_puzzle.hpp"
#include "game/minigames/minigame_bubbles.hpp"
#include "game/minigames/minigame_bug_connect.hpp"
#include "game/minigames/minigame_hen.hpp"
#include "game/minigames/minigame_bush.hpp"
#include "game/minigames/minigame_brick_breaker.hpp"
#include "game/minigames/minigame_circle_pong.hpp"
#include "game/minigames/minigame_ludo.hpp"
#include "game/minigames/minigame_solitaire.hpp"
#include "game/minigames/minigame_tap_the_dog.hpp"
#include "game/minigames/minigame_climber.hpp"
#include "game/minigames/minigame_golf.hpp"
#include "game/minigames/minigame_jumper.hpp"
#include "game/minigames/minigame_moto_racer.hpp"
#include "game/minigames/minigame_treasure_island.hpp"
#include "game/minigames/minigame_nightmare.hpp"
#include "game/minigames/minigame_crossy.hpp"
#include "game/minigames/minigame_pirate_battle.hpp"
#include "game/minigames/minigame_globe_trotters.hpp"
#include "game/minigames/minigame_planet_hop.hpp"
#include "game/minigames/minigame_surf_race.hpp"
#include "game/minigames/minigame_piano_tiles.hpp"
#include "game/minigames/minigame_scene.hpp"
#include "game/devtools/dialog_stand.hpp"
#include "game/devtools/minigame_frame_stand.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/minigames/minigame_choose_menu.hpp"
#include "game/minigames/minigame_crosspromo_menu.hpp"
#include "game/lib_ads/adapters/adapter_frame.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/rooms/friend_visits.hpp"
#include "game/rooms/home_bedroom.hpp"
#include "game/rooms/home_school.hpp"
#include "game/hospital/home_hospital_reception.hpp"
#include "game/hospital/hospital_fleas_room.hpp"
#include "game/hospital/hospital_leg.hpp"
#include "game/hospital/hospital_stomach.hpp"
#include "game/hospital/hospital_rooms.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/rooms/placeholder_room.hpp"
#include "game/leisure/home_gallery.hpp"
#include "game/leisure/music_room.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/sounds.hpp"
#include "game/spa/spa_reception.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/services/lib_icloud.hpp"

namespace game {

App::App(engine::Runtime& rt, engine::Window* window, AppOptions options)
    : rt_(rt), window_(window), options_(std::move(options)) {
  g_.rt = &rt_;
  g_.documents_dir = options_.documents;
  g_.resource_dir = options_.resources.empty() ? std::filesystem::path(TOLVY_SOURCE_DIR) / "assets" : options_.resources;
  set_globals(&g_);
  dev_hooks::hooks().show_coords = [](const std::shared_ptr<engine::display::Node>& n) { dev_aids::show_coords(n); };
  lib_backup::service_hooks().get_achievements = [] { lib_gamenetworks::get_achievements(); };
  lib_backup::service_hooks().icloud_connected = [] { return lib_icloud::state().is_connected; };
  lib_character::speech_hooks().hen_rest_left = [](double now) { return minigame_hen::rest_left(now); };
  config::apply(rt_.screen());

  stage_ = std::make_shared<engine::display::Stage>();
  stage_->attach(rt_);
  g_.stage = stage_;
  // One tween set for the whole game: the scene manager's and every object's.
  g_.tweens = &rt_.single<engine::tween::Tweens>();
  composer_ = std::make_unique<engine::scene::SceneManager>(rt_, *g_.tweens);
  g_.composer = composer_.get();
  stage_->insert(composer_->root());
  auto native_layer = std::make_shared<engine::display::Group>();
  native_layer->name = "native";
  stage_->insert(native_layer);
  engine::native::NativeSettings ns;
  ns.app = app_identity();
  ns.paths.documents = g_.documents_dir;
  ns.paths.resources = g_.resource_dir;
  native_ = std::make_unique<engine::native::NativeServices>(rt_, native_layer, ns);
  g_.native = native_.get();
  g_.utils.ask_parent = [](std::function<void()> pass) { parental_gate::show_dialog({std::move(pass), nullptr}); };
  if (window_ && window_->is_open()) {
    renderer_ = std::make_unique<engine::render::Renderer>(*window_);
    if (renderer_->ok()) {
      renderer_->attach(rt_, *stage_);
      // A place left gives back the pictures only it drew: over their budget the image
      // textures are let go as the next place opens, and read again as they are drawn.
      const std::size_t budget = options_.texture_budget_mb << 20;
      composer_->add_hook(engine::scene::HookKind::goto_scene, [this, budget](const engine::scene::HookEvent&) {
        if (renderer_) renderer_->trim_texture_cache(budget);
      });
    } else {
      renderer_.reset();
    }
  }
  // Every ad network's adapter, over its stand-in network.
  lib_ads_adapters::register_all();
  rooms::register_home_bedroom(*composer_);
  rooms::register_home_school(*composer_);
  hospital::register_scenes(*composer_);
  hospital::register_fleas_scenes(*composer_);
  hospital::register_leg_scenes(*composer_);
  hospital::register_stomach_scenes(*composer_);
  hospital::register_treatment_rooms(*composer_);
  rooms::register_home_rooms(*composer_);
  land::register_scene(*composer_);
  spa::register_scenes(*composer_);
  rooms::register_placeholder_rooms(*composer_);
  home_gallery::register_scenes(*composer_);
  home_gym::register_scenes(*composer_);
  home_disco::register_scenes(*composer_);
  music_room::register_scene(*composer_);
  cooking::register_cooking_scenes(*composer_);
  rooms::register_visit_friend_scene(*composer_);
  test_animations::register_scene(*composer_);
  language_test::register_scene(*composer_);
  canvas_samples::register_scenes(*composer_);
  minigame_crosspromo_menu::register_scene(*composer_);
  minigame_choose_menu::register_scenes(*composer_);
  home_lib_interface::register_interface_scenes(*composer_);
  scene_achievements::register_scene(*composer_);
  scene_settings::register_scene(*composer_);
  minigame_scene::register_scenes(*composer_);
  minigame_hen::register_scene(*composer_);
  minigame_block_puzzle::register_scene(*composer_);
  minigame_archer::register_scene(*composer_);
  minigame_ant_smasher::register_scene(*composer_);
  minigame_circle_pong::register_scene(*composer_);
  minigame_ludo::register_scene(*composer_);
  minigame_tap_the_dog::register_scene(*composer_);
  minigame_solitaire::register_scene(*composer_);
  minigame_bush::register_scene(*composer_);
  minigame_brick_breaker::register_scene(*composer_);
  minigame_climber::register_scene(*composer_);
  minigame_nightmare::register_scene(*composer_);
  minigame_crossy::register_scene(*composer_);
  minigame_globe_trotters::register_scene(*composer_);
  minigame_planet_hop::register_scene(*composer_);
  minigame_piano_tiles::register_scene(*composer_);
  minigame_bubbles::register_scene(*composer_);
  minigame_bug_connect::register_scene(*composer_);
  minigame_golf::register_scene(*composer_);
  minigame_jumper::register_scene(*composer_);
  minigame_moto_racer::register_scene(*composer_);
  minigame_pirate_battle::register_scene(*composer_);
  minigame_treasure_island::register_scene(*composer_);
  minigame_surf_race::register_scene(*composer_);
  minigame_frame_stand::register_scene(*composer_);
  dialog_stand::register_scene(*composer_);
  // What scripts and tests see: the whole stage, the scenes, the game-state document and the
  // main pet.
  auto& inspector = rt_.single<engine::testing::Inspector>();
  inspector.watch(stage_, composer_.get());
  inspector.report("stats", [] { return lib_stats::state().data; });
  inspector.report("pet", [] { return lib_character::pet_report(); });
}

App::~App() {
  set_globals(&g_);
  // The ads end first: their pending requests and views need the globals and the HTTP client.
  if (g_.lib_ads) g_.lib_ads->shut_down();
  g_.lib_ads.reset();
  rt_.single<engine::testing::Inspector>().forget();
  lib_stats::close_database();
  sounds::destroy();
  if (renderer_) renderer_->detach();
  stage_->detach();
  engine::native::report_refused_writes();
  set_globals(nullptr);
}

void App::launch() {
  settings::LoadOptions lo;
  lo.config_dir = g_.resource_dir / "config";
  lo.target_platform = options_.target_platform;
  g_.zerilo_settings = settings::load(lo);
  for (auto& [k, v] : options_.settings_overrides.items()) g_.zerilo_settings[k] = v;
  // Plain http only where the table allows it (a test server on this machine).
  if (native_ && settings::flag(g_.zerilo_settings, "allow_plain_http")) native_->http.options().allow_http = true;
  languages::fill_locale_from_environment(g_.device);
  auto& s = startup::state();
  s.seed_override = options_.seed;
  s.scene_override = options_.scene;
  startup::launch();
}

bool App::screenshot(const std::string& path) {
  if (!renderer_) return false;
  renderer_->draw(*stage_, rt_.screen(), rt_.time_ms());
  return renderer_->save_png(path);
}

}  // namespace game
