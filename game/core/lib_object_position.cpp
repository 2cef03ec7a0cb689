/*
 * Keeps the height of the top strip a banner covers and pushes objects out from under it. load
 * reads the screen's top and scale and hands the check to g.utils; from then on a banner event
 * changes the height through set_banner_offset. That height is held twice, in object_position for
 * the debug line and in utils for check_object_position, so both copies have to change together.
 */
#include "game/core/lib_object_position.hpp"

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::lib_object_position {
namespace {
constexpr double k_default_strip = 50;

bool drag_limit_wanted() {
  const Globals& g = globals();
  return g.object_position.dbg_show_drag_limit && settings::flag(g.zerilo_settings, "debug") && g.stage && g.rt;
}

// A thin red line across the screen at the limit, replacing the previous one.
void show_drag_limit() {
  Globals& g = globals();
  if (auto old = g.stage->find("dbg_drag_limit")) old->remove_self();
  auto line = std::make_shared<engine::display::Rect>(g.rt->screen().actual_content_width(), 1);
  line->name = "dbg_drag_limit";
  line->fill = {1, 0, 0, 1};
  line->x = g.rt->screen().content_width() / 2;
  line->y = g.object_position.screen_top + g.object_position.banner_drag_offset;
  g.stage->insert(line);
}
}  // namespace

void load() {
  Globals& g = globals();
  auto& st = g.object_position;
  // Without a runtime the top stays 0 and the scale 1, and the state is still marked loaded.
  if (g.rt) {
    st.screen_top = g.rt->screen().screen_origin_y();
    st.content_scale = g.rt->screen().image_scale_factor();
  }
  st.loaded = true;
  g.utils.banner_drag_offset = st.banner_drag_offset;
  g.utils.check_object_position = [](engine::display::Node* object, const nlohmann::json& options) {
    check_object_position(object, options);
  };
}

void set_banner_offset(double height) {
  Globals& g = globals();
  g.object_position.banner_drag_offset = height;
  g.utils.banner_drag_offset = height;
}

void listen_to_banner_changes(bool on) {
  Globals& g = globals();
  auto& st = g.object_position;
  if (!g.rt) return;
  // The earlier listener is removed first, so calling this twice with on leaves one handler, not
  // two.
  if (st.banner_listener) {
    g.rt->bus().remove(*st.banner_listener);
    st.banner_listener.reset();
  }
  if (on) st.banner_listener = g.rt->bus().add("banner_event", [](nlohmann::json& e) { on_banner_event(e); });
}

void on_banner_event(const nlohmann::json& event) {
  Globals& g = globals();
  // Only a successful "show" with a numeric pixel_height replaces the default; any other event
  // puts the strip back to 50. At a scale of 0.5, 120 reported pixels become 60 units.
  double height = k_default_strip;
  if (utils::text_field(event, "action") == "show" && utils::is_true(event, "success")) {
    auto ev = event.find("_event");
    if (ev != event.end() && ev->is_object()) {
      auto px = ev->find("pixel_height");
      if (px != ev->end() && px->is_number()) height = px->get<double>() * g.object_position.content_scale;
    }
  }
  set_banner_offset(height);
  if (drag_limit_wanted()) show_drag_limit();
}

void check_object_position(engine::display::Node* object, const nlohmann::json& options) {
  Globals& g = globals();
  double height = 0;
  // The strip is the top edge's, where a banner covers the screen; a banner at the lower edge,
  // or in the window's band beside the view, leaves the top free.
  if (settings::flag(g.zerilo_settings, "showAds") && g.lib_ads && g.lib_ads->is_banner_shown()) {
    const auto strip = g.lib_ads->banner_strip();
    if (strip && !strip->at_bottom) height = g.utils.banner_drag_offset;
  }
  if (height == 0 || !object) return;
  double limit = g.object_position.screen_top + height;
  double offset = utils::number_field(options, "offset_y");
  double top = object->content_bounds().y_min + offset;
  // With the screen top at -20 and a strip of 50 the limit is 30, so a top of 10 moves the object
  // down by 20. An object already lower is left alone.
  if (top < limit) object->y += limit - top;
}

}  // namespace game::lib_object_position
