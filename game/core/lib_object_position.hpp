#pragma once
// The banner push-down: keeps dragged objects out of the strip at the top of the screen
// that a shown ad banner covers. The strip is 50 units high until a banner reports its own
// height in device pixels.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/fwd.hpp"

namespace game::lib_object_position {

struct ObjectPositionState {
  bool loaded = false;
  double banner_drag_offset = 50;
  double screen_top = 0;     // the true top of the screen, read at load
  double content_scale = 1;  // content units per device pixel, read at load
  std::optional<std::uint64_t> banner_listener;
  bool dbg_show_drag_limit = false;
};

// Reads the screen top and scale, and installs check_object_position into the utilities.
void load();
void set_banner_offset(double height);
void listen_to_banner_changes(bool on);
// Moves the object down so that its top (plus options.offset_y) is not above the banner's
// lower edge, while ads are on and the facade shows a banner.
void check_object_position(engine::display::Node* object, const nlohmann::json& options = nlohmann::json::object());
// The handler of "banner_event".
void on_banner_event(const nlohmann::json& event);

}  // namespace game::lib_object_position
