#include "game/rooms/trash.hpp"

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/rooms/home_lib_inventory.hpp"
#include "game/rooms/room_sounds.hpp"
#include "game/state/constants.hpp"

namespace game::home_lib_inventory {

Trash::Trash(Json p, engine::display::Group* group, PropCallbacks callbacks)
    : Prop(std::move(p), group, std::move(callbacks)) {
  def_name = "trash";
  kind = "trash";
  move_x_min = utils::number_field(params, "move_x_min", constants::num("char_min_x", -85) - 20);
  move_x_max = utils::number_field(params, "move_x_max", constants::num("char_max_x", 565) + 20);
  floor_y = utils::number_field(params, "floor_y", shared().screen_bottom - 20);
}

void Trash::create() {
  resolve_def();
  const bool known = params.contains("id") && params["id"].is_number() && variant_row(def, params["id"].get<int>()).is_object();
  if (!known && !def.empty()) id = static_cast<int>(globals().rt->random()(static_cast<long long>(def.size())));
  set(id);
  rotation = utils::number_field(params, "r", 0);
  x_scale = utils::number_field(params, "xs", 1) < 0 ? -1 : 1;
  place_and_insert();
  listen_own_touches();
}

void Trash::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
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
  drag.limit = [lo, hi, top, bottom](double& nx, double& ny) {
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

void RecycleBin::show(bool on) {
  if (!hideable) return;
  if (shown == on) return;
  shown = on;
  cancel_transition();
  engine::tween::Params p(1250, "outElastic");
  auto id = lib_object::tweens().to(shared_from_this(), {{"y", on ? base_y : base_y + 80}}, p);
  lib_object::set_slot(*this, "transition", id);
  if (on) rooms::play("trash_show");
}

RecycleBinPtr new_recycle_bin(double x, double y, bool hideable, engine::display::Group* group) {
  auto bin = std::make_shared<RecycleBin>();
  bin->name = "bin";
  bin->hideable = hideable;
  bin->base_y = y;
  bin->x = x;
  bin->y = hideable ? y + 80 : y;
  bin->shown = !hideable;
  auto back = bin->add_layer("back");
  bin->add_layer("trash")->name = "trash";
  auto front = bin->add_layer("front");
  back->name = "back";
  front->name = "front";
  Json b = {{"image", "images/home/home_recycle/bin_back.png"}, {"width", 56}, {"height", 64}, {"anchor_y", 1}};
  Json f = {{"image", "images/home/home_recycle/bin_front.png"}, {"width", 56}, {"height", 64}, {"anchor_y", 1}};
  if (auto m = lib_object::add_image(b, back.get()); m.object) bin->items["bin_back"] = m.object;
  if (auto m = lib_object::add_image(f, front.get()); m.object) bin->items["bin_front"] = m.object;
  if (group) group->insert(bin);
  return bin;
}

}  // namespace game::home_lib_inventory
