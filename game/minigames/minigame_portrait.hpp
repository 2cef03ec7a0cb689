#pragma once
// A portrait mini-game in the landscape app: its view is turned a quarter anticlockwise, so the
// landscape screen's right edge is the game's bottom. The game lays out, moves and collides in
// its own upright coordinates (x right, y down); these convert touches and objects into them.
#include "engine/display/containers.hpp"
#include "game/minigames/minigame_scene.hpp"

namespace game::minigame_portrait {

struct GamePoint {
  double u = 0, v = 0;
};

// Turns and places a portrait game's view: rotation -90, at (-sy, H - sy).
void place_view(engine::display::Node& view);
// A touch's landscape content point as a game point (the same point in landscape).
GamePoint touch_to_game(bool portrait, double x, double y);
// Where an object lies in game coordinates. In portrait the view's turn and place are undone
// for the conversion and put back at once.
GamePoint object_to_game(const engine::display::Node& object, engine::display::Node* view, bool portrait);

}  // namespace game::minigame_portrait
