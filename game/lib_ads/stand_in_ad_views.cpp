#include "game/lib_ads/stand_in_ad_views.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"

namespace game::stand_in_ad_views {
namespace {
constexpr double k_banner_width = 320, k_banner_height = 50;

// A picture inside a group, by the name the scripts find it under.
engine::display::NodePtr add_picture(engine::display::Group& group, const char* image, double w, double h, const char* name,
                                     double x = 0, double y = 0) {
  auto made = lib_object::add_image(Json{{"image", image}, {"width", w}, {"height", h}, {"x", x}, {"y", y}}, &group);
  if (made.object) made.object->name = name;
  return made.object;
}
}  // namespace

Views::Views() : rt_(game::rt()) {
  std::weak_ptr<int> alive = alive_;
  frame_hook_ = rt_.on_stage(engine::Stage::late_enter_frame, [this, alive](const engine::FrameInfo&) {
    if (!alive.expired()) keep_on_top();
  });
}

Views::~Views() {
  rt_.remove_stage(frame_hook_);
  if (banner) banner->remove_self();
  if (fullscreen) fullscreen->remove_self();
}

void Views::draw_banner(bool bottom) {
  auto& g = game::globals();
  if (!g.stage) return;
  const auto& screen = g.rt->screen();
  if (!banner) {
    banner = std::make_shared<engine::display::Group>();
    banner->name = "ad_banner";
    // A press on a desktop banner opens nothing, so it reaches the game beneath.
    add_picture(*banner, "images/lib_ads/ad_banner.png", k_banner_width, k_banner_height, "ad_banner_picture");
    g.stage->insert(banner);
  }
  banner->x = screen.content_width() / 2;
  banner->y = bottom ? screen.screen_origin_y() + screen.actual_content_height() - k_banner_height / 2
                     : screen.screen_origin_y() + k_banner_height / 2;
  banner->is_visible = true;
}

void Views::draw_fullscreen(std::function<void()> on_close) {
  remove_fullscreen();
  auto& g = game::globals();
  if (!g.stage) return;
  const auto& screen = g.rt->screen();
  const double w = screen.actual_content_width(), h = screen.actual_content_height();
  fullscreen = std::make_shared<engine::display::Group>();
  fullscreen->name = "ad_fullscreen";
  fullscreen->x = screen.screen_origin_x() + w / 2;
  fullscreen->y = screen.screen_origin_y() + h / 2;
  auto back = std::make_shared<engine::display::Rect>(w, h);
  back->name = "ad_fullscreen_back";
  back->fill = {0.08f, 0.1f, 0.16f, 1};
  // The ad takes every touch, so the game beneath gets none.
  back->add_touch_listener([](const engine::TouchEvent&) { return true; });
  fullscreen->insert(back);
  add_picture(*fullscreen, "images/lib_ads/ad_fullscreen.png", 400, 250, "ad_fullscreen_picture");
  if (auto close = add_picture(*fullscreen, "images/lib_ads/ad_close.png", 32, 32, "ad_close", w / 2 - 24, -h / 2 + 24)) {
    std::weak_ptr<int> alive = alive_;
    close->add_touch_listener([alive, on_close = std::move(on_close)](const engine::TouchEvent& e) {
      if (alive.expired()) return false;
      if (e.phase == engine::TouchPhase::ended && on_close) on_close();
      return true;
    });
  }
  g.stage->insert(fullscreen);
}

void Views::remove_banner() {
  if (banner) banner->remove_self();
  banner.reset();
}

void Views::remove_fullscreen() {
  if (fullscreen) fullscreen->remove_self();
  fullscreen.reset();
}

void Views::keep_on_top() {
  auto& g = game::globals();
  if (!g.stage || g.stage->children().empty()) return;
  // The full-screen view stands above the banner, and both above the game.
  if (banner && banner->parent() == g.stage.get() && g.stage->children().back() != banner &&
      g.stage->children().back() != fullscreen)
    g.stage->to_front(banner.get());
  if (fullscreen && fullscreen->parent() == g.stage.get() && g.stage->children().back() != fullscreen)
    g.stage->to_front(fullscreen.get());
}

bool fills() {
  const auto& s = game::globals().zerilo_settings;
  return !(s.contains("ads_fake_fill") && s["ads_fake_fill"] == false);
}

}  // namespace game::stand_in_ad_views
