// One window, one layout: every place the game registers, and every overlay a player opens over
// a room or the games menu, opened in a window of each shape (4:3, 600 by 700, 16:9 and one wider
// still, 800 by 400) and then given each other shape in turn, narrower and wider ones, with ads
// on. Each shown object must stand where it stands in the place opened in that shape, within half
// a unit.
//
// The runs keep the same clock: each opens the same things at the same instants, so what moves
// by itself moves alike in both. What still moves in the window that had the shape from the
// start (a creature walking, a ball in flight) is left out of the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/app/window_shapes_support.hpp"
#include "game/core/lib_overlay.hpp"

namespace {

using namespace game::testing::shapes;
using engine::display::Group;
using engine::display::Node;
using Bounds = Node::Bounds;

// The window's shapes in pixels.
const Shape k_shapes[] = {{960, 720, "4:3"}, {600, 700, "600 by 700"}, k_wide, {800, 400, "800 by 400"}};
constexpr int k_count = int(std::size(k_shapes));
// The shapes a place opened in each shape is given, in turn: each shape follows each other once.
constexpr int k_turns[k_count][k_count] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};

// Whole frames at 60 a second, so that both runs step the clock alike.
constexpr double k_open_ms = 1500;   // from opening a place to the first change of shape
constexpr double k_shape_ms = 600;   // from a change of shape to the look at it
constexpr double k_still_ms = 400;   // what moved in this time before the look moves by itself
constexpr int k_still_looks = 4;     // the looks over that time
constexpr double k_tolerance = 0.5;  // content units

// Every shown object with a name that is drawn itself (not a group), by its path of names from
// the stage, with the part of its bounds in the view: what the player sees of it. A named control
// drawn by pictures without names (a toggle's two looks) is seen as the whole of them.
using Look = std::map<std::string, Bounds>;

// The part of the view the drawn objects of `n` cover, and whether one of them has a name.
struct Seen {
  std::optional<Bounds> drawn;
  bool named = false;
};

Seen look_at(const Node& n, const std::string& path, const game::lib_overlay::VisibleArea& v, Look& out) {
  if (!n.is_visible || n.alpha <= 0) return {};
  if (!n.is_group()) {
    const Bounds b = n.content_bounds();
    const Bounds seen{std::max(b.x_min, v.left), std::max(b.y_min, v.top), std::min(b.x_max, v.right),
                      std::min(b.y_max, v.bottom)};
    if (seen.x_max <= seen.x_min || seen.y_max <= seen.y_min) return {};
    if (!n.name.empty()) out[path] = seen;
    return {seen, !n.name.empty()};
  }
  Seen all;
  std::map<std::string, int> seen;
  for (const auto& c : static_cast<const Group&>(n).children()) {
    const Seen part = look_at(*c, path + "/" + (c->name.empty() ? "." : c->name) + "#" + std::to_string(seen[c->name]++), v, out);
    all.named = all.named || part.named;
    if (!part.drawn) continue;
    const Bounds& b = *part.drawn;
    all.drawn = all.drawn ? Bounds{std::min(all.drawn->x_min, b.x_min), std::min(all.drawn->y_min, b.y_min),
                                   std::max(all.drawn->x_max, b.x_max), std::max(all.drawn->y_max, b.y_max)}
                          : b;
  }
  if (all.drawn && !all.named && !n.name.empty() && n.has_touch_listeners()) {
    out[path] = *all.drawn;
    all.named = true;
  }
  return all;
}

Look look(Game& g) {
  Look out;
  look_at(g.app->stage(), "", game::lib_overlay::visible_area(), out);
  return out;
}

bool apart(const Bounds& a, const Bounds& b) {
  return std::abs(a.x_min - b.x_min) > k_tolerance || std::abs(a.x_max - b.x_max) > k_tolerance ||
         std::abs(a.y_min - b.y_min) > k_tolerance || std::abs(a.y_max - b.y_max) > k_tolerance;
}

std::string text(const Bounds& b) {
  std::ostringstream s;
  s << "(" << b.x_min << ", " << b.y_min << ")-(" << b.x_max << ", " << b.y_max << ")";
  return s.str();
}

// Drawn by their own play as well: the ludo board's drifting clouds, the pool's firefly, the
// fleas' jumps, the hint's hand, the turning shine of the level-up list, the pet's speech bubbles
// and the shadow under a walking pet, each looked at in the middle of its move at some turn.
const char* const k_more_play[] = {"/clouds_layer#0/", "/firefly#0/", "/jump_sprite#0", "/hint_hand#0/",
                                   "/level_rewards_dialog#0/front#0/shine#", "/speech_bubble#0/", "/char_back#0/shadow#0"};

// Drawn by their own play, not by the layout: the bones of creatures (their clips), the
// glints that come and go at random over the free-coins button, the butterflies of the bush
// game, which fly at random to and fro across the view and past its edges, the clouds of
// circle pong, which drift across the view from random places beyond its edges, and the paws of
// the sink close-up, which sway at random: where one rests between two glides follows what the
// places opened before drew at random (seeding the random source alike before the close-up
// would change what the places after it draw by the shape).
bool plays_by_itself(const std::string& path) {
  for (const char* p : k_more_play)
    if (path.find(p) != std::string::npos) return true;
  return path.find("/skeleton#") != std::string::npos || path.find("/shine_coins_") != std::string::npos ||
         path.find("/minigame_bush#0/front#0/butterfly_") != std::string::npos ||
         path.find("/minigame_circle_pong#0/front#0/clouds#0/") != std::string::npos ||
         path.find("/sink_scene#0/sink#0/hands#0/hands#0/") != std::string::npos;
}

// The pet in the bedroom: the room opens with it at the view's centre, and then it stands where
// it is in the room, which the camera moves under when the window takes another shape (to keep
// the light switch clear of the HUD's column).
bool stands_in_the_room(const std::string& path) {
  return path.find("/home_bedroom#0/room_frame#0/room#0/character#0/character#0/") != std::string::npos;
}

// What differs between the place opened at the shape (`fresh`) and the place given it
// (`followed`), but for what moved in the fresh window in the looks just before (`before`), what
// plays by itself and what stands in the room.
std::vector<std::string> differences(const Look& fresh, const std::vector<Look>& before, const Look& followed) {
  auto moves = [&](const std::string& k, const Bounds& b) {
    if (plays_by_itself(k) || stands_in_the_room(k)) return true;
    for (const auto& l : before) {
      auto it = l.find(k);
      if (it == l.end() || apart(it->second, b)) return true;
    }
    return false;
  };
  std::vector<std::string> out;
  for (const auto& [k, b] : fresh) {
    if (moves(k, b)) continue;
    auto it = followed.find(k);
    if (it == followed.end()) out.push_back(k + " is not shown after the change, at " + text(b));
    else if (apart(it->second, b)) out.push_back(k + " stands at " + text(it->second) + ", not " + text(b));
  }
  for (const auto& [k, b] : followed) {
    if (fresh.count(k) || plays_by_itself(k) || stands_in_the_room(k)) continue;
    if (std::all_of(before.begin(), before.end(), [&](const Look& l) { return l.count(k) == 0; }))
      out.push_back(k + " is shown only after the change, at " + text(b));
  }
  return out;
}

constexpr int k_parts = 16;

class EveryPlace : public ::testing::TestWithParam<int> {};

TEST_P(EveryPlace, GivenAnotherShapeLooksAsWhenOpenedInIt) {
  std::vector<const Target*> mine;
  for (std::size_t i = 0; i < targets().size(); ++i)
    if (int(i % k_parts) == GetParam()) mine.push_back(&targets()[i]);
  // Each place takes the same time in every run: opened, looked at after each of the turns, and a
  // last turn back to the shape the next place opens in.
  const double per_place = k_open_ms + k_count * k_shape_ms;
  // Looks of each target at each shape, opened in it, after as long as the turn to it takes in
  // the other runs, and a little before (to see what moves).
  std::map<std::tuple<const Target*, int, int>, std::pair<Look, std::vector<Look>>> fresh;
  for (int k = 0; k < k_count; ++k) {
    Game g(k_shapes[k], std::to_string(GetParam()) + "-" + std::to_string(k));
    for (const Target* t : mine) {
      close_all(g);
      open(g, *t);
      double at = 0;
      for (int turn = 1; turn < k_count; ++turn) {
        g.harness->advance(k_open_ms + turn * k_shape_ms - k_still_ms - at);
        std::vector<Look> before;
        for (int i = 0; i < k_still_looks; ++i) {
          before.push_back(look(g));
          g.harness->advance(k_still_ms / k_still_looks);
        }
        at = k_open_ms + turn * k_shape_ms;
        fresh[{t, k, turn}] = {look(g), std::move(before)};
      }
      g.harness->advance(per_place - at);
    }
  }
  for (const auto& turns : k_turns) {
    const Shape& first = k_shapes[turns[0]];
    Game g(first, std::to_string(GetParam()) + "-from-" + std::to_string(turns[0]));
    for (const Target* t : mine) {
      SCOPED_TRACE(t->name + " opened at " + first.name);
      close_all(g);
      open(g, *t);
      g.harness->advance(k_open_ms);
      for (int turn = 1; turn < k_count; ++turn) {
        const int k = turns[turn];
        g.harness->resize_window(k_shapes[k].w, k_shapes[k].h);
        g.harness->advance(k_shape_ms);
        const auto& [want, before] = fresh[{t, k, turn}];
        const auto diff = differences(want, before, look(g));
        std::string list;
        for (std::size_t i = 0; i < diff.size() && i < 12; ++i) list += "\n  " + diff[i];
        if (diff.size() > 12) list += "\n  and " + std::to_string(diff.size() - 12) + " more";
        EXPECT_TRUE(diff.empty()) << t->name << " opened at " << first.name << ", given " << k_shapes[k].name << ":" << list;
      }
      g.harness->resize_window(first.w, first.h);
      g.harness->advance(k_shape_ms);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Share, EveryPlace, ::testing::Range(0, k_parts));

}  // namespace
