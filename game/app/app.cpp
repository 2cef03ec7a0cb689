#include "game/app/app.hpp"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#include "game/core/config.hpp"
#include "game/core/dev_hooks.hpp"
#include "game/devtools/dev_aids.hpp"
#include "game/core/languages.hpp"
#include "game/core/settings.hpp"
#include "game/app/desktop_window.hpp"
#include "game/app/startup.hpp"
#include "game/minigames/hen/hen.hpp"
#include "game/interface/home_lib_interface_widgets.hpp"
#include "game/lib_ads/ad_band.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/lib_ads/adapters/adapter_frame.hpp"
#include "game/lib_ads/parental_gate.hpp"
#include "game/character/character_scenes.hpp"
#include "game/devtools/devtools_scenes.hpp"
#include "game/hospital/hospital_scenes.hpp"
#include "game/leisure/leisure_scenes.hpp"
#include "game/minigames/minigames_scenes.hpp"
#include "game/rooms/rooms_scenes.hpp"
#include "game/land/home_tolvyland.hpp"
#include "game/sound/sounds.hpp"
#include "game/sound/sounds_heard.hpp"
#include "game/spa/spa_reception.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/state/lib_backup.hpp"
#include "game/state/lib_stats.hpp"
#include "game/services/lib_gamenetworks.hpp"
#include "game/services/lib_icloud.hpp"

namespace game {

namespace {

// Hands the memory the allocator holds free back to the system: the pictures a place let go
// leave holes among what stays, which the allocator would otherwise keep.
void give_back_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Large blocks (atlas pages in a software GL, decoded pictures, sounds) are mapped apiece and
// go back to the system as they are freed. Left to itself the allocator raises this bound to
// the largest block freed, after which pages of 16 and 32 MB came from its heap and their
// holes stayed held between the calls above: 50 MB more at a shop's peak.
void map_large_blocks_apart() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace

App::App(engine::Runtime& rt, engine::Window* window, AppOptions options)
    : rt_(rt), window_(window), options_(std::move(options)) {
  map_large_blocks_apart();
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
  if (window_) window_->size(first_width_, first_height_);
  window_hook_ = rt_.on_stage(engine::Stage::late_enter_frame, [this](const engine::FrameInfo&) { follow_window(); });
  if (window_ && window_->is_open()) {
    renderer_ = std::make_unique<engine::render::Renderer>(*window_);
    if (renderer_->ok()) {
      renderer_->attach(rt_, *stage_);
      // A place left gives back the pictures only it drew, as the next place opens: the atlas
      // pages and textures nothing was drawn from in that place. Over their budget all the
      // image textures are let go. What is let go is read again as it is drawn.
      const std::size_t budget = options_.texture_budget_mb << 20;
      composer_->add_hook(engine::scene::HookKind::goto_scene, [this, budget](const engine::scene::HookEvent&) {
        if (!renderer_) return;
        const bool let_go = renderer_->let_go_unused_textures() > 0;
        if (renderer_->trim_texture_cache(budget) || let_go) give_back_free_memory();
      });
      // A place closed (left, or an overlay hidden) gives back the pages only it drew once the
      // place on show has drawn a frame alone, rather than at the next change of place.
      composer_->add_hook(engine::scene::HookKind::closed, [this](const engine::scene::HookEvent&) {
        if (!renderer_) return;
        renderer_->let_go_after_next_frame([](std::size_t freed) {
          if (freed) give_back_free_memory();
        });
      });
    } else {
      renderer_.reset();
    }
  }
  // Every ad network's adapter, over its stand-in network.
  lib_ads_adapters::register_all();
  // Each folder registers its own scenes. The rooms come after the land: their stand-ins
  // only take the names nothing else registered.
  hospital::register_hospital_scenes(*composer_);
  land::register_scene(*composer_);
  spa::register_scenes(*composer_);
  leisure::register_leisure_scenes(*composer_);
  cooking::register_cooking_scenes(*composer_);
  rooms::register_rooms_scenes(*composer_);
  lib_character::register_character_scenes(*composer_);
  devtools::register_devtools_scenes(*composer_);
  minigames::register_minigames_scenes(*composer_);
  home_lib_interface::register_interface_scenes(*composer_);
  // What scripts and tests see: the whole stage, the scenes, the game-state document and the
  // main pet.
  auto& inspector = rt_.single<engine::testing::Inspector>();
  inspector.watch(stage_, composer_.get());
  inspector.report("stats", [] { return lib_stats::state().data; });
  inspector.report("pet", [] { return lib_character::pet_report(); });
  inspector.report("sounds", [] {
    Json list = Json::array();
    for (const auto& s : sounds::take_started()) list.push_back({{"name", s.name}, {"channel", s.channel}, {"time_ms", s.time_ms}});
    return list;
  });
}

App::~App() {
  rt_.remove_stage(window_hook_);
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

void App::follow_window() {
  ad_band::follow();
  engine::Screen& sc = rt_.screen();
  if (sc.has_band() && !grown_ && window_ && window_->is_open()) {
    grown_ = true;
    int w = 0, h = 0;
    window_->size(w, h);
    if (options_.grow_first_window && w == first_width_ && h == first_height_ && sc.window_width > 0) {
      // The view keeps the scale it had without the band: the band's pixels are added below it.
      engine::Screen plain = sc;
      plain.band_edge = engine::BandEdge::none;
      const double points_per_pixel = double(w) / sc.window_width;
      int grown = h + int(std::lround(sc.band_height * plain.scale() * points_per_pixel));
      if (options_.max_window_height > 0) grown = std::min(grown, std::max(h, options_.max_window_height));
      window_->set_size(w, grown);
      // Grown, it still lies on the screen: moved up onto it, or as tall as the screen allows
      // (the view then a little smaller).
      desktop_window::keep_on_display(*window_);
      sc.window_width = window_->drawable_width();
      sc.window_height = window_->drawable_height();
    }
  }
  // Beside the band a window narrower than 16:9 shows the design area's margin above the
  // content, as it does without one, so the HUD's row stands there rather than over the rooms'
  // props. The rule reads the window and the band alone: the same window gets the same view
  // whatever shapes it had before (the first window, grown by the band to 16:9 beside it, has
  // no margin to show).
  sc.band_margin_top = sc.has_band() ? std::max(0.0, -lib_overlay::design_area(g_.zerilo_settings, sc).y0) : 0;
  sc.band_margin_widest = sc.content_height() * 16 / 9;
  const Shape now{sc.window_width, sc.window_height, int(sc.band_edge), sc.has_band() ? sc.band_height : 0};
  if (shape_seen_ && now != shape_) {
    shape_ = now;
    lib_overlay::follow_window();
    home_lib_inventory::refresh_shared();
    rt_.bus().post("window_resized");
  }
  shape_ = now;
  shape_seen_ = true;
}

bool App::screenshot(const std::string& path) {
  if (!renderer_) return false;
  renderer_->draw(*stage_, rt_.screen(), rt_.time_ms());
  return renderer_->save_png(path);
}

}  // namespace game
