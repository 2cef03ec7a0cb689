/*
 * Makes pieces of trash that can be dragged within limits, and the bin that receives them. A piece
 * builds its image from a variant row and sets fresh drag limits with each touch event. The bin
 * keeps its pieces in a layer added between its back and front images, and hands them to its
 * parent when it is destroyed. A hideable bin moves between shown_y and hidden_y; show, the tween
 * in the slot "transition" and the window follower all work on these two heights and on is_shown,
 * so they must be changed together.
 */
#include "game/rooms/trash.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/core/window_edges.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/constants.hpp"

namespace game::home_lib_inventory {

Trash::Trash(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Prop(std::move(p), group, std::move(callbacks)) {
  def_name = "trash";
  kind = "trash";
  // The fallback limits reach 20 beyond the characters' range on either side: -85 and 565 become
  // -105 and 585.
  move_x_min = utils::number_field(params, "move_x_min", constants::num("char_min_x", -85) - 20);
  move_x_max = utils::number_field(params, "move_x_max", constants::num("char_max_x", 565) + 20);
  floor_y = utils::number_field(params, "floor_y", shared().screen_bottom - 20);
}

void Trash::create() {
  resolve_def();
  // An id counts only if it is a number and has a row. Otherwise a random one is taken, unless the
  // list is empty, which leaves id as it was.
  const bool known = params.contains("id") && params["id"].is_number() && variant_row(def, params["id"].get<int>()).is_object();
  if (!known && !def.empty()) id = static_cast<int>(globals().rt->random()(static_cast<long long>(def.size())));
  set(id);
  rotation = utils::number_field(params, "r", 0);
  // Only the sign of xs matters: -0.4 turns the piece round at full size.
  x_scale = utils::number_field(params, "xs", 1) < 0 ? -1 : 1;
  place_and_insert();
  listen_own_touches();
}

void Trash::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
  // The old image goes even if the new row yields none; the piece then has no "image" item.
  destroy_item("image");
  const Json& row = row_for(id);
  eatable = utils::is_true(row, "eatable");
  auto made = lib_object::add_image(row, this);
  if (made.object) {
    made.object->name = "image";
    items["image"] = made.object;
  }
}

bool Trash::touch(const engine::TouchEvent& e) {
  if (!enabled) return false;
  if (e.phase == engine::TouchPhase::began) rooms::play("clinic_trash_pickup");
  const double top = shared().screen_top + 20;
  const double lo = move_x_min, hi = move_x_max, bottom = floor_y;
  // Renewed for each event, so the upper limit follows the present screen top. The numbers are
  // captured by value and the closure needs no pointer to the piece.
  drag.limit = [lo, hi, top, bottom](double& nx, double& ny) {
    // Keeps x strictly inside the limits: with -105 the smallest value is -104.999. std::clamp
    // needs its lower bound to be no greater than the upper, so the two limits must lie at least
    // 0.002 apart.
    nx = std::clamp(nx, lo + 0.001, hi - 0.001);
    ny = std::clamp(ny, top, bottom);
  };
  return drag.handle(*this, std::static_pointer_cast<Prop>(shared_from_this()), shared_from_this(), e, false);
}

TrashPtr new_trash(Json params, engine::display::Group* group, PropCallbacks callbacks) {
  auto t = std::make_shared<Trash>(std::move(params), group, std::move(callbacks));
  t->create();
  return t;
}

void RecycleBin::show(bool on, bool instant) {
  // A bin that isn't hideable ignores the call, as does one already in the wanted state; neither
  // gets a callback.
  if (!hideable || on == is_shown) return;
  cancel_transition();
  cancel_timer();
  std::optional<double> hook_x;
  if (on_show) {
    // Asked for hiding as well as showing, but an x in the answer is used only when the bin is
    // shown.
    const Json answer = on_show(Json{{"mode", on}});
    if (answer.is_object() && answer.contains("x") && answer["x"].is_number()) hook_x = answer["x"].get<double>();
  }
  if (on && parent()) {
    // The hook's x comes first, then the params' x, then the screen's centre. It is in content
    // coordinates and has to be converted to the parent's.
    const double sx = hook_x.value_or(params.contains("x") && params["x"].is_number() ? params["x"].get<double>() : shared().center_x);
    double lx = 0, ly = 0;
    parent()->content_to_local(sx, 0, lx, ly);
    x = lx;
  }
  is_shown = on;
  if (instant) {
    y = on ? shown_y : hidden_y;
    is_visible = on;
    if (show_callback) show_callback(on);
    return;
  }
  if (on) {
    // Visible before it rises; when hiding, it stays visible until the tween is complete.
    is_visible = true;
    rooms::play("trash_show");
  }
  engine::tween::Params p(1250, "outElastic");
  p.on_complete = guard([this, on] {
    if (!on) is_visible = false;
    if (show_callback) show_callback(on);
  });
  auto id = lib_object::tweens().to(shared_from_this(), {{"y", on ? shown_y : hidden_y}}, p);
  // The slot is how the window follower finds out that a pop is under way.
  lib_object::set_tween_slot(*this, "transition", id);
}

void RecycleBin::destroy() {
  if (destroyed()) return;
  auto trash = layers.count("trash") ? layers["trash"] : nullptr;
  if (trash && parent()) {
    // A copy, because inserting a piece into the parent takes it out of the list being walked.
    auto pieces = trash->children();
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
      auto piece = *it;
      double cx = 0, cy = 0, lx = 0, ly = 0;
      // The position must be read while the piece still hangs in the bin. Going through content
      // coordinates keeps it at the same spot on the screen.
      trash->local_to_content(piece->x, piece->y, cx, cy);
      parent()->content_to_local(cx, cy, lx, ly);
      parent()->insert(piece);
      piece->x = lx;
      piece->y = ly;
    }
  }
  // Comes last, when the pieces already belong to the parent; without a parent they stay in the
  // bin.
  LibObject::destroy();
}

RecycleBinPtr new_recycle_bin(const Json& params, engine::display::Group* group, std::function<void(bool)> show_callback) {
  auto bin = std::make_shared<RecycleBin>();
  bin->params = params.is_object() ? params : Json::object();
  bin->name = "bin";
  bin->hideable = utils::is_true(bin->params, "hideable");
  bin->show_callback = std::move(show_callback);
  bin->shown_y = utils::number_field(bin->params, "y", 0);
  // The images are 77 high and stand on their bottom edge, so 80 lower puts the bin's top 3 below
  // its former foot: shown at 300 it covers 223 to 300, hidden 303 to 380.
  bin->hidden_y = bin->shown_y + 80;
  bin->x = utils::number_field(bin->params, "x", shared().center_x);
  bin->y = bin->shown_y;
  auto back = bin->add_layer("back");
  bin->add_layer("trash")->name = "trash";
  auto front = bin->add_layer("front");
  back->name = "back";
  front->name = "front";
  const std::string folder = std::string(kHomeImages) + "trash/bin/";
  Json b = {{"image", folder + "trash_bin_back.png"}, {"width", 46}, {"height", 77}, {"anchor_y", 1}};
  Json f = {{"image", folder + "trash_bin_front.png"}, {"width", 46}, {"height", 77}, {"anchor_y", 1}};
  if (auto m = lib_object::add_image(b, back.get()); m.object) {
    m.object->name = "bin_back";
    bin->items["bin_back"] = m.object;
  }
  if (auto m = lib_object::add_image(f, front.get()); m.object) {
    m.object->name = "bin_front";
    bin->items["bin_front"] = m.object;
  }
  if (group) group->insert(bin);
  // A fixed bin stays visible at y and doesn't follow the window.
  if (!bin->hideable) return bin;
  bin->show(false, true);
  // It pops up from the lower edge, by the left one, and moves with them when the window takes
  // another shape; a pop under way ends at once where it ends now.
  window_edges::follow(bin, [w = std::weak_ptr<RecycleBin>(bin), left = shared().screen_left, bottom = shared().screen_bottom]() mutable {
    auto b = w.lock();
    if (!b) return;
    // left and bottom hold the edges of the previous call, so these are changes since then. If the
    // bottom goes from 320 to 340, shown_y and hidden_y both move down by 20.
    const double dx = shared().screen_left - left, dy = shared().screen_bottom - bottom;
    left = shared().screen_left;
    bottom = shared().screen_bottom;
    // show reads this x again at the next pop, so it has to move as well.
    if (b->params.contains("x") && b->params["x"].is_number()) b->params["x"] = b->params["x"].get<double>() + dx;
    b->shown_y += dy;
    b->hidden_y += dy;
    // Must be read before the cancel below.
    const bool moving = lib_object::tween_slot(*b, "transition") != 0;
    b->cancel_transition();
    b->x += dx;
    b->y = b->is_shown ? b->shown_y : b->hidden_y;
    b->is_visible = b->is_shown;
    // Stands in for the on_complete of the cancelled tween, so that whoever waits for the end of
    // the pop still hears of it.
    if (moving && b->show_callback) b->show_callback(b->is_shown);
  });
  return bin;
}

}  // namespace game::home_lib_inventory
