/*
 * Builds the bedroom's small props as display nodes inside a given group and returns the handles
 * the room works with. The lamp and the light switches share one two-picture builder, whose state
 * lives in a block shared by the returned functions and the touch listener, so a touch and a call
 * from the room take the same path. The shelf hands back its books separately, while the clock and
 * the bag are plain nodes.
 */
#include "game/rooms/home_bedroom_standins.hpp"

#include <memory>

#include "game/core/lib_object.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/room_sounds.hpp"

namespace game::rooms::bedroom_standins {

namespace {
using engine::TouchPhase;
using engine::display::Image;
using engine::display::Node;

const std::string kDir = "images/home/bedroom/";

// A position missing from the parameters becomes 0, and without a group the prop stays unattached.
std::shared_ptr<lib_object::LibObject> placed(const Json& p, engine::display::Group* group) {
  auto o = lib_object::new_object();
  o->x = utils::number_field(p, "x", 0);
  o->y = utils::number_field(p, "y", 0);
  if (group) group->insert(o);
  return o;
}

struct SwitchState {
  bool on = false;
  std::function<void(bool)> callback;
};

// A two-state prop: the `on` picture shown while on, a touch flips it with a click.
Switchable two_state(const Json& p, engine::display::Group* group, const std::string& on_image, const std::string& off_image,
                     double w, double h, std::function<void(bool)> callback) {
  auto o = placed(p, group);
  auto state = std::make_shared<SwitchState>();
  state->callback = std::move(callback);
  auto off = std::make_shared<Image>(kDir + off_image, w, h);
  off->name = "off";
  o->insert(off);
  auto on = std::make_shared<Image>(kDir + on_image, w, h);
  on->name = "on";
  on->is_visible = false;
  o->insert(on);
  // Held weakly, so a switch_on kept after the prop is gone skips the missing pictures.
  std::weak_ptr<Node> won = on, woff = off;
  auto switch_on = [state, won, woff](bool v, bool silent) {
    state->on = v;
    if (auto n = won.lock()) n->is_visible = v;
    if (auto n = woff.lock()) n->is_visible = !v;
    // Runs last, so a callback that asks is_on gets the new state. Its argument is the silent
    // flag, not the state.
    if (state->callback) state->callback(silent);
  };
  o->add_touch_listener([state, switch_on](const engine::TouchEvent& e) {
    // Later phases of the touch are claimed but do nothing; otherwise the release would flip the
    // prop back.
    if (e.phase != TouchPhase::began) return true;
    switch_on(!state->on, false);
    // Read after the flip, so the sound matches the new state.
    rooms::play(state->on ? "light_switch" : "light_switch_off");
    return true;
  });
  return Switchable{o, [state] { return state->on; }, switch_on};
}
}  // namespace

Switchable new_light_switch(const Json& p, engine::display::Group* group, std::function<void(bool)> callback) {
  return two_state(p, group, "switch_on.png", "switch_off.png", 14, 22, std::move(callback));
}

Switchable new_bedroom_lamp(const Json& p, engine::display::Group* group, std::function<void(bool)> callback) {
  return two_state(p, group, "bdr_lamp_on.png", "bdr_lamp.png", 30, 42, std::move(callback));
}

ShelfMade new_bedroom_shelf(const Json& p, engine::display::Group* group,
                            std::function<void(const engine::TouchEvent&)> books_callback) {
  auto o = placed(p, group);
  auto board = std::make_shared<Image>(kDir + "bdr_shelf.png", 170, 12);
  board->name = "image";
  o->insert(board);
  // The books are a group of their own, so they can move and take touches apart from the board.
  auto books = std::make_shared<engine::display::Group>();
  books->name = "books";
  books->x = 28;
  o->insert(books);
  auto pic = std::make_shared<Image>(kDir + "bdr_shelf_books.png", 34, 26);
  pic->name = "books_image";
  pic->anchor_y = 1;
  pic->y = -5;
  books->insert(pic);
  books->add_touch_listener([books_callback](const engine::TouchEvent& e) {
    if (books_callback) books_callback(e);
    return true;
  });
  return ShelfMade{o, books};
}

engine::display::NodePtr new_bedroom_clock(const Json& p, engine::display::Group* group) {
  auto o = placed(p, group);
  auto img = std::make_shared<Image>(kDir + "bdr_clock.png", 34, 22);
  img->name = "image";
  img->anchor_y = 1;
  o->insert(img);
  return o;
}

engine::display::NodePtr new_bedroom_bag(const Json& p, engine::display::Group* group) {
  auto o = placed(p, group);
  auto img = std::make_shared<Image>(kDir + "shopping_bag_1.png", 69, 75);
  img->name = "bag_image";
  img->anchor_y = 1;
  o->x_scale = o->y_scale = 0.95;
  o->insert(img);
  // Claims the touch without reacting to it.
  o->add_touch_listener([](const engine::TouchEvent&) { return true; });
  return o;
}

}  // namespace game::rooms::bedroom_standins
