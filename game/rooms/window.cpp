/*
 * Draws a window from a catalogue row and lets the player drag its blind. create() builds the
 * layers, has set() draw the frame and blind, and lays an invisible touch area over them whose
 * listener leads to touch(). Dragging moves the blind through set_cover(), which keeps it in
 * range, and get_light() derives the light from the blind's y. The images are shared through items
 * under the keys frame, cover and view, so a missing cover entry means a window without a blind.
 */
#include "game/rooms/window.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/state/lib_stats.hpp"

namespace game::home_lib_inventory {

Window::Window(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  if (def_name.empty()) def_name = "window";
  if (kind.empty()) kind = "room";
}

void Window::create() {
  auto cover_layer = add_layer("cover");
  cover_layer->name = "cover_layer";
  add_group("outside", "cover")->name = "outside";
  add_group("cover", "cover")->name = "cover_group";
  add_layer("middle")->name = "middle";
  resolve_def();
  set(id);
  auto hit = std::make_shared<engine::display::Rect>(129, 89);
  hit->is_visible = false;
  hit->is_hit_testable = true;
  hit->name = "cover_touch";
  layers["middle"]->insert(hit);
  items["cover_touch"] = hit;
  // The window holds this rectangle in items, so a strong pointer in its listener would form a
  // cycle and keep both alive.
  std::weak_ptr<Node> w = weak_from_this();
  hit->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<Window>(w.lock());
    return s && !s->destroyed() && s->touch(e);
  });
  if (params.contains("cover_y") && params["cover_y"].is_number()) set_cover(params["cover_y"].get<double>());
  place_and_insert();
  enabled = true;
}

// Without an id nothing changes. Otherwise frame and blind are drawn anew and an earlier blind
// position is lost, which is why create() applies cover_y after this call.
void Window::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
  for (const char* key : {"frame", "cover"})
    if (auto it = items.find(key); it != items.end()) {
      it->second->remove_self();
      items.erase(it);
    }
  layers["cover"]->set_mask("");
  const Json& row = row_for(id);
  if (!row.is_object()) return;
  auto draw = [&](const char* key, engine::display::Group* into) {
    if (!row.contains(key) || !row[key].is_object()) return;
    auto made = lib_object::add_image(row[key], into);
    if (!made.object) return;
    made.object->name = key;
    items[key] = made.object;
  };
  draw("frame", layers["middle"].get());
  draw("cover", groups["cover"].get());
  // A new frame lands above the touch area in the same layer, so the area is raised again. During
  // create() it does not exist yet.
  if (auto it = items.find("cover_touch"); it != items.end()) layers["middle"]->to_front(it->second.get());
  if (row.contains("mask") && row["mask"].is_string()) set_row_mask(*layers["cover"], row["mask"].get<std::string>());
}

void Window::set_view(int view) {
  // The old view goes before the lookup, so an unknown row leaves no view at all.
  if (auto it = items.find("view"); it != items.end()) {
    it->second->remove_self();
    items.erase(it);
  }
  const Json& spec = variant_row(def_list("window_outside"), view);
  if (!spec.is_object()) {
    log("ERROR - window_outside has no view " + std::to_string(view));
    return;
  }
  auto made = lib_object::add_image(spec, groups["outside"].get());
  if (!made.object) return;
  made.object->name = "view";
  items["view"] = made.object;
}

void Window::set_cover(double to, bool relative) {
  auto it = items.find("cover");
  if (it == items.end()) return;
  Node& blind = *it->second;
  const double y = std::clamp(relative ? blind.y + to : to, -kTravel, kTravel);
  if (y != blind.y) blind.y = y;
}

double Window::get_light() const {
  auto it = items.find("cover");
  // Without a blind the room stays as light as it is.
  if (it == items.end()) return 0;
  // The upper half of the travel counts as fully open: y -10 gives 0, 23.25 gives 0.5 and 46.5
  // gives 1.
  return std::max(0.0, it->second->y / kTravel);
}

bool Window::touch(const engine::TouchEvent& e) {
  using engine::TouchPhase;
  auto it = items.find("cover");
  if (!enabled || it == items.end()) return false;
  auto blind = it->second;
  auto hit = items["cover_touch"];
  if (e.phase == TouchPhase::began) {
    hit->set_focus(e.id);
    focused_ = true;
    start_y_ = e.y;
    // Stops a release bounce still running, which would otherwise pull the blind against the
    // finger.
    cancel_transition("cover");
    sounded_y_ = blind->y;
  } else if (focused_ && e.phase == TouchPhase::moved) {
    // The step since the last event, not since the start. Past the end of the travel the excess is
    // forgotten, so the blind follows at once when the finger turns back.
    const double dy = e.y - start_y_;
    if (dy != 0) {
      set_cover(dy, true);
      start_y_ = e.y;
    }
    if (moved_callback) moved_callback();
    if (std::abs(blind->y - sounded_y_) > 5) {
      rooms::play("shade_move");
      sounded_y_ = blind->y;
    }
  } else if (focused_ && (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled)) {
    hit->release_focus(e.id);
    focused_ = false;
    rooms::play("shade_release");
    const double y = blind->y;
    if (ended_callback) ended_callback(y);
    auto& tw = lib_object::tweens();
    // The blind rises 10 in 150 ms, then bounces back to y in a second. The tween bypasses
    // set_cover(), so the rise may leave the travel for a moment.
    engine::tween::Params up(150, "outSine");
    std::weak_ptr<Node> wb = blind;
    up.on_complete = guard([this, wb, y] {
      transitions.erase("cover");
      if (auto b = wb.lock())
        transitions.set("cover", lib_object::tweens().to(b, {{"y", y}}, engine::tween::Params(1000, "outBounce")));
    });
    transitions.set("cover", tw.to(blind, {{"y", y - 10}}, up));
    send_nosing(blind, std::static_pointer_cast<Prop>(shared_from_this()), 0, 0);
    if (!lib_stats::state().friend_mode) {
      // Exact comparison works for 1 because the clamp returns kTravel itself. Any position at or
      // above the middle counts as opened.
      const double light = get_light();
      if (light == 1) globals().rt->bus().post("daily_challenge", Json{{"task", "window_closed"}});
      else if (light == 0) globals().rt->bus().post("daily_challenge", Json{{"task", "window_opened"}});
    }
  }
  return true;
}

WindowPtr new_window(Json params, engine::display::Group* group) {
  auto w = std::make_shared<Window>(std::move(params), group);
  w->create();
  return w;
}

}  // namespace game::home_lib_inventory
