#pragma once
// A portrait mini-game in the landscape window: a desktop window cannot be turned, so the game's
// 320 by 480 units are drawn upright, scaled to fit what the player sees of the window and
// centred in it (again after each change of the window's shape), with bars beside it in the
// game's frame colour. The game lays out, moves and collides in its own
// coordinates (x right, y down, the area from 0 to 320 across and 0 to 480 down); these convert
// touches and objects into them.
#include "engine/display/containers.hpp"
#include "engine/display/node.hpp"
#include "game/minigames/frame/scene.hpp"

namespace game::minigame_portrait {

inline constexpr double kWidth = 320, kHeight = 480;

struct GamePoint {
  double u = 0, v = 0;
};

// Where the area lies in content units: its top-left corner and the content units a game unit
// spans, for the current window.
struct Area {
  double x = 0, y = 0, scale = 1;
};
Area area();

// The game's own bounds: the whole area.
minigame_scene::ScreenBounds bounds();

// Scales and places a portrait game's view on the area.
void place_view(engine::display::Node& view);
// A touch's content point as a game point (the same point when not portrait).
GamePoint touch_to_game(bool portrait, double x, double y);
// Where an object lies in game coordinates. In portrait the view's scale and place are undone
// for the conversion and put back at once.
GamePoint object_to_game(const engine::display::Node& object, engine::display::Node* view, bool portrait);

// The bars beside (or above and below) the area, in game units inside the placed view, in
// `colour`: "portrait_bars" with "portrait_bar_left", "_right", "_top" and "_bottom". They take
// no touches, so a finger beside the game still reaches it.
engine::display::GroupPtr new_bars(const engine::display::Color& colour);

}  // namespace game::minigame_portrait
