#pragma once
// Objects laid out from the view's edges, kept at them when the player gives the window another
// shape: each moves with the edge it stands nearer, across and down (one on a centre line with
// the middle), one that spans the view takes its new width, and one that covers it its new size.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/fwd.hpp"
#include "game/core/lib_overlay.hpp"

namespace game::window_edges {

struct Objects {
  using List = std::vector<std::weak_ptr<engine::display::Node>>;
  Objects() = default;
  explicit Objects(List moved_by_edges, List spanning_the_view = {})
      : moved(std::move(moved_by_edges)), spanning(std::move(spanning_the_view)) {}
  List moved, spanning, covering;
  List across;  // moved with the side edges only
  // Moved across by half the change of the left or the right edge: centred between that edge
  // and a line that stays (a column beside a picture in the middle).
  List halfway_left, halfway_right;
  // A row laid out from the left edge that may reach past the middle: each moved across with
  // the left edge, and down with the nearer edge.
  List from_left;
  // At the view's middle: moved by the middle's change (beside a band the view grows on one side).
  List middle;
  // Moved down by the middle's change only: laid from a side edge across (with `across`) and
  // about the middle down.
  List down_by_middle;
  // As tall as the view and at its middle (a darkness across a room): its new height and middle.
  List down_the_view;
};

// Moves (x, y), a place in the content's units for `n`, only as far as it takes for `n` to stand
// whole inside the visible area as it is drawn at rest (unscaled, unturned). Its reach beside its
// origin is measured at the first call and kept among its fields, before a squash or a bounce
// changes it. One that a hint bounces about its origin stands whole at the bounce's largest
// scale (`largest_scale`) too.
void stand_whole(engine::display::Node& n, double& x, double& y, double largest_scale = 1);

// Sizes `n` to the visible area and centres it there (read and set in its parent's units), now
// and after each change of the window's shape while it lives: a dim or a backdrop over the view.
void cover_view(const std::shared_ptr<engine::display::Node>& n);

// Sizes `n` to the visible area and centres it there once, as `cover_view` does at each change:
// for a dim whose parent its owner moves after a change of shape.
void size_to_view(engine::display::Node& n);

// Moves the objects from the area `was` to `now`. Positions are read and set in each object's
// parent's units, through its transform to the content.
void move_with(const Objects& objects, const lib_overlay::VisibleArea& was, const lib_overlay::VisibleArea& now);

// Keeps the objects at their edges after each change of the window's shape while `owner` lives
// (and, a game object, is not destroyed); the listener goes with the owner.
void keep(const std::shared_ptr<engine::display::Node>& owner, Objects objects);

// Keeps the objects, laid out from the view's middle, at it after each change of the window's
// shape while `owner` lives: the `middle` list alone.
void keep_at_middle(const std::shared_ptr<engine::display::Node>& owner, Objects::List objects);

// Calls `lay_out` after each change of the window's shape while `owner` lives (and, a game
// object, is not destroyed), for a place that lays itself out again from the screen.
void follow(const std::shared_ptr<engine::display::Node>& owner, std::function<void()> lay_out);

}  // namespace game::window_edges
