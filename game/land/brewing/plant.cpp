/*
 * Builds an ingredient that the player pulls out of the ground and runs its touch from the first
 * contact to the pick. new_growing_ingredient lays out the shadow, stem and fruit and adds the
 * listener; handle_touch then bends the main layer relative to the bearing taken when the touch
 * began. The touch ends either in pick, after a pull of more than 40 units, or in reset, which
 * springs the plant upright. Once picked is set, the plant takes no more touches.
 */
#include "game/land/brewing/plant.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/land/brewing/brewing_data.hpp"
#include "game/sound/sounds.hpp"

namespace game::land::brewing {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Variations are numbered from 1; a missing list or a number outside it gives null, which callers
// take as no such picture.
Json look_at(const Json& list, int variation) {
  if (!list.is_array() || variation < 1 || std::size_t(variation) > list.size()) return Json();
  return list[std::size_t(variation - 1)];
}

// fmod keeps the sign of its input, so -30 needs the added turn to become 330; 370 becomes 10.
double wrap360(double a) {
  a = std::fmod(a, 360);
  return a < 0 ? a + 360 : a;
}

}  // namespace

// Measured from the plant's own origin, not the leaning layer, so the lean doesn't feed back into
// the angle. Screen y grows downwards: a finger straight above gives 270.
double Plant::bearing(const engine::TouchEvent& e) const {
  double ox = 0, oy = 0;
  local_to_content(0, 0, ox, oy);
  return wrap360(std::atan2(e.y - oy, e.x - ox) * 180 / kPi);
}

void Plant::reset(bool instant) {
  cancel_transition("reset");
  cancel_transition("reset_s");
  auto main = layers["main"];
  auto shadow = layers["shadow"];
  main->y = 0;
  // A left lean of 10 degrees is stored as 350. Springing to 360 turns it the short 10 degrees,
  // where a target of 0 would swing it back through 350.
  const double target = main->rotation > 320 && main->rotation <= 360 ? 360 : 0;
  if (instant) {
    main->rotation = 0;
    main->x_scale = main->y_scale = 1;
    shadow->x = 0;
    shadow->x_scale = shadow->y_scale = 1;
    return;
  }
  engine::tween::Params p(750, "outElastic");
  transitions.set("reset", lib_object::tweens().to(main, {{"xScale", 1}, {"yScale", 1}, {"rotation", target}}, p));
  transitions.set("reset_s", lib_object::tweens().to(shadow, {{"x", 0}, {"xScale", 1}, {"yScale", 1}}, p));
}

bool Plant::handle_touch(const engine::TouchEvent& e) {
  if (!enabled || picked) return false;
  auto main = layers["main"];
  auto shadow = layers["shadow"];
  using engine::TouchPhase;
  if (e.phase == TouchPhase::began) {
    // Stops a spring still running from the last touch, so the new lean starts from an upright
    // plant.
    reset(true);
    set_focus(e.id);
    is_focus = true;
    show_hint = true;
    angle = bearing(e);
    start_x_ = e.x;
    start_y_ = e.y;
    pull_channel.reset();
    return true;
  }
  if (!is_focus) return true;
  if (e.phase == TouchPhase::moved) {
    // With an offset of 20, leans of 0 to 20 and 340 to 360 are followed; beyond them the plant
    // keeps its last angle. A touch begun at bearing 270 and moved to 280 leans by 10, while 240
    // gives 330 and is ignored.
    const double lean = wrap360(bearing(e) - angle);
    const double off = std::clamp(pick_offset, 0.0, 180.0);
    if (lean < off || lean > 360 - off) {
      main->rotation = lean;
      // Leans past 180 count as negative here: 350 becomes -10 and shifts the shadow by -1.
      shadow->x = 0.1 * (lean > 180 ? lean - 360 : lean);
    }
    const double d = std::hypot(e.x - start_x_, e.y - start_y_);
    if (e.y < start_y_) {
      // The stretch grows with the pull and is full at 10 units: a pull of 5 gives 0.95 across,
      // 1.05 up and a rise of 0.25.
      main->x_scale = std::clamp(1 - 0.01 * d, 0.9, 1.0);
      main->y_scale = std::clamp(1 + 0.01 * d, 1.0, 1.1);
      main->y = -std::clamp(0.05 * d, 0.0, 0.5);
      shadow->x_scale = main->x_scale;
      shadow->y_scale = main->y_scale;
      // Moves arrive many times during one pull; the stored channel keeps a second sound from
      // starting until the first has ended.
      if (!pull_channel) {
        sounds::PlayExtras extras;
        extras.on_complete = guard([this](const engine::audio::SoundEnd&) { pull_channel.reset(); });
        const int ch = sounds::play_sound("out_pulling_ingred", std::nullopt, 0, 0, extras);
        if (ch > 0) pull_channel = ch;
      }
      if (d > 40) {
        // The focus goes back before pick, whose callback receives this same touch and may hand it
        // to another object.
        release_focus(e.id);
        is_focus = false;
        sounds::play_sound("out_pull_ingred");
        pick(e);
        return true;
      }
    } else {
      main->x_scale = main->y_scale = 1;
    }
    // Once the finger has gone over 3 units the hint stays off for this touch, even if the finger
    // returns.
    if (d > 3) show_hint = false;
    return true;
  }
  // Ended or cancelled.
  release_focus(e.id);
  is_focus = false;
  sounds::play_sound("out_release_ingred");
  reset(false);
  if (show_hint) {
    lib_particles::Options o;
    const auto b = content_bounds();
    o.x = 0;
    o.y = -0.25 * (b.y_max - b.y_min);
    o.group = std::static_pointer_cast<engine::display::Group>(shared_from_this());
    o.direction = 0;
    o.play = true;
    lib_particles::direction_hint(o);
  }
  return true;
}

void Plant::pick(const engine::TouchEvent& e) {
  if (picked) return;
  picked = true;
  if (listener_) remove_touch_listener(listener_);
  listener_ = 0;
  groups["pick"]->is_visible = false;
  groups["base"]->is_visible = true;
  // A single ingredient leaves no stem behind, so its shadow goes too.
  if (kind == "single") layers["shadow"]->is_visible = false;
  reset(false);
  // The callback may let go of the plant: keep it for the burst.
  auto keep = std::static_pointer_cast<Plant>(shared_from_this());
  if (collect_callback) collect_callback(e);
  // The callback may have destroyed the plant; `keep` holds the memory, but the burst needs a live
  // group.
  if (destroyed()) return;
  lib_particles::Options o;
  double lx = 0, ly = 0;
  content_to_local(e.x, e.y, lx, ly);
  o.x = lx;
  o.y = ly;
  o.group = keep;
  o.play = true;
  lib_particles::ingredient_collect(o);
}

PlantPtr new_growing_ingredient(const PlantParams& p) {
  const Ingredient* row = ingredient(p.id);
  if (!row) return nullptr;
  auto plant = std::make_shared<Plant>();
  plant->id = p.id;
  plant->kind = row->kind;
  plant->data = row->row;
  plant->pick_offset = row->pick_offset;
  plant->params = Json{{"id", p.id}, {"x", p.x}, {"y", p.y}};
  if (p.variation_id) plant->params["variation_id"] = *p.variation_id;
  const int count = row->variations.is_array() ? int(row->variations.size()) : 0;
  // A missing or out-of-range variation is replaced by a random one: with 3 variations, 5 gives 1
  // to 3. Without a list the only number is 1.
  plant->variation_id = p.variation_id && *p.variation_id >= 1 && *p.variation_id <= std::max(1, count)
                            ? *p.variation_id
                            : int(rt().random()(1, std::max(1, count)));
  const int v = plant->variation_id;
  auto shadow_layer = plant->add_layer("shadow");
  plant->add_layer("main");
  auto base = plant->add_group("base", std::string("main"));
  auto pick = plant->add_group("pick", std::string("main"));
  base->name = "base";
  pick->name = "pick";
  Json look = look_at(row->variations, v);
  if (look.is_null()) look = row->image.is_object() ? row->image : Json();
  look.erase("shadow");
  if (look.is_object()) {
    auto made = lib_object::add_image(look, pick.get());
    if (made.object) plant->items["pick"] = made.object;
  }
  const Json shadow = look_at(row->variations_shadow, v);
  if (shadow.is_object()) {
    auto made = lib_object::add_image(shadow, shadow_layer.get());
    if (made.object) plant->items["shadow"] = made.object;
  }
  const Json stem = look_at(row->variations_base, v);
  if (stem.is_object() && plant->kind != "single") {
    Json s = stem;
    // These two place the fruit of a combined plant on its stem and are no part of the stem's own
    // image.
    s.erase("fruit_x");
    s.erase("fruit_y");
    auto made = lib_object::add_image(s, base.get());
    if (made.object) plant->items["base"] = made.object;
    if (plant->kind == "combined" && plant->items.count("pick")) {
      plant->items["pick"]->x = stem.value("fruit_x", 0.0);
      plant->items["pick"]->y = stem.value("fruit_y", 0.0);
    }
  }
  // The stem is drawn beneath the fruit, a swapped plant's base only once it is picked.
  base->is_visible = plant->kind != "swapped";
  plant->x = p.x;
  plant->y = p.y;
  if (p.group) p.group->insert(plant);
  plant->collect_callback = p.collect_callback;
  // The plant owns its listener and its enable function, so they hold it weakly; a strong pointer
  // would keep it alive for good.
  std::weak_ptr<engine::display::Node> wp = plant;
  plant->listener_ = plant->add_touch_listener([wp](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<Plant>(wp.lock());
    return self && !self->destroyed() && self->handle_touch(e);
  });
  plant->enable = [wp](bool on) {
    if (auto self = std::static_pointer_cast<Plant>(wp.lock())) self->enabled = on;
  };
  plant->enable(true);
  // The hint and burst end first, then the hook that was there before runs; replacing it outright
  // would lose its clean-up.
  auto chained = plant->on_destroy;
  plant->on_destroy = [chained] {
    lib_particles::Options gone;
    gone.destroy = true;
    lib_particles::direction_hint(gone);
    lib_particles::ingredient_collect(gone);
    if (chained) chained();
  };
  return plant;
}

}  // namespace game::land::brewing
