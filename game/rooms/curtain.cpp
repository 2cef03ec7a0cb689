/*
 * Builds a curtain from a catalogue row and lets its cloths wave when touched. create makes the
 * layers and has set fill them; set gives each cloth a listener that leads through touch_part to
 * animate, which chains two tweens on the shader's amount. The effect's name doubles as the waving
 * flag: touch_part ignores a touched cloth that has one, and the end of the second tween clears
 * it.
 */
#include "game/rooms/curtain.hpp"

#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"

namespace game::home_lib_inventory {

namespace {
// The cloth parts: the row's key and the item it becomes.
constexpr std::pair<const char*, const char*> kCloths[] = {
    {"curtain_l", "curtain_left"}, {"curtain_r", "curtain_right"}, {"curtain", "curtain"}};
}  // namespace

Curtain::Curtain(Json p, engine::display::Group* group) : Prop(std::move(p), group, {}) {
  def_name = "curtain";
  params.erase("def");
}

void Curtain::create() {
  // The layers must exist before set runs, since it looks them up by these names.
  for (const char* l : {"back", "rails", "front"}) add_layer(l)->name = l;
  resolve_def();
  set(id);
  place_and_insert();
  enable(true);
}

// No value leaves the curtain as it is. Otherwise the old parts go first, so an id without a
// usable row leaves the curtain empty.
void Curtain::set(std::optional<int> wanted) {
  if (!wanted) return;
  id = *wanted;
  for (const char* key : {"rails", "curtain_left", "curtain_right", "curtain"}) {
    if (auto it = items.find(key); it != items.end()) {
      // Stops a wave still running on the old cloth before the cloth is removed.
      lib_object::tweens().cancel(lib_object::tween_slot(*it->second, "wave"));
      it->second->remove_self();
      items.erase(it);
    }
  }
  const Json& row = row_for(id);
  if (!row.is_object()) return;
  if (row.contains("rails") && row["rails"].is_object())
    if (auto made = lib_object::add_image(row["rails"], layers["rails"].get()); made.object) {
      made.object->name = "rails";
      items["rails"] = made.object;
    }
  // The curtain holds its cloths and they hold their listeners, so a strong pointer in the
  // listener would form a cycle and keep the curtain alive.
  std::weak_ptr<Node> w = weak_from_this();
  for (const auto& [row_key, item] : kCloths) {
    if (!row.contains(row_key) || !row[row_key].is_object()) continue;
    const Json& spec = row[row_key];
    std::string layer = utils::text_field(spec, "layer", "back");
    // An unknown layer name falls back to "back" instead of creating an empty entry in the map.
    if (!layers.count(layer)) layer = "back";
    auto made = lib_object::add_image(spec, layers[layer].get());
    if (!made.object) continue;
    NodePtr part = made.object;
    part->name = item;
    part->props["kind"] = utils::text_field(spec, "effect_kind", std::string(row_key) == "curtain" ? "top" : "");
    if (spec.contains("connected") && spec["connected"].is_string()) part->props["connected"] = spec["connected"];
    std::weak_ptr<Node> wp = part;
    part->add_touch_listener([w, wp](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Curtain>(w.lock());
      auto p = wp.lock();
      return s && p && !s->destroyed() && s->touch_part(p, e);
    });
    items[item] = part;
  }
}

void Curtain::animate(const NodePtr& part) {
  const bool top = part->props.value("kind", "") == "top";
  const double amount = top ? 0.0075 : 0.02;
  part->set_effect(top ? "filter.custom.flag_shader" : "filter.custom.flag_shader_h");
  part->effect.set("intensity", top ? 12 : 8);
  part->effect.set("speed", 7);
  part->effect.set("offset", 0);
  part->effect.set("amount", 0);
  auto& tw = lib_object::tweens();
  // Without this, the earlier wave's closing tween would cut a restarted one short.
  tw.cancel(lib_object::tween_slot(*part, "wave"));
  engine::tween::Params in(500, "inSine");
  std::weak_ptr<Node> wp = part;
  // Runs at 500 ms; the outward tween waits until 1500 and ends at 2000 ms, when the effect is
  // removed.
  in.on_complete = [wp] {
    auto p = wp.lock();
    if (!p) return;
    engine::tween::Params out(500, "outSine");
    out.delay = 1000;
    out.on_complete = [wp] {
      if (auto q = wp.lock()) {
        lib_object::clear_tween_slot(*q, "wave");
        q->set_effect("");
      }
    };
    lib_object::set_tween_slot(*p, "wave", lib_object::tweens().to(p, {{"effect.amount", 0}}, out));
  };
  lib_object::set_tween_slot(*part, "wave", tw.to(part, {{"effect.amount", amount}}, in));
}

bool Curtain::touch_part(const NodePtr& part, const engine::TouchEvent& e) {
  if (!enabled || e.phase != engine::TouchPhase::began || !part->effect.name.empty()) return false;
  animate(part);
  const std::string other = part->props.value("connected", "");
  // The partner is animated without the waving test, so one already moving starts afresh.
  if (!other.empty())
    if (auto it = items.find(other); it != items.end()) animate(it->second);
  return false;
}

CurtainPtr new_curtain(Json params, engine::display::Group* group) {
  auto c = std::make_shared<Curtain>(std::move(params), group);
  // create cannot run in the constructor: weak_from_this in set only works once a shared_ptr owns
  // the curtain.
  c->create();
  return c;
}

}  // namespace game::home_lib_inventory
