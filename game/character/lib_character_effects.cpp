// The pet's particle effects: shed fur, sweat, water drops, teeth bubbles and the spa's soap
// and sponge bubbles with their sparkles. Made on first use from assets/data/particles_character.json.
// Fur and sweat are each pet's own (named with its tag); the others are shared by name, and
// only the pet that made a shared effect deletes it.
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/particles/kit.hpp"
#include "engine/particles/settings.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/bubble_particles.hpp"
#include "game/effects/lib_particles.hpp"

namespace game::lib_character {

namespace pk = engine::particles;

const Json& effects_table() {
  Module& m = module();
  if (!m.effects_read) {
    // Set before the read, so a table that could not be read is not tried again on every effect.
    m.effects_read = true;
    m.effects = read_data_table("data/particles_character.json", "LIB_CHARACTER", "no pet effects");
  }
  return m.effects;
}

namespace {

pk::Kit& kit() { return lib_particles::particles(); }

// One effect of the table; null when the table or the effect is missing.
const Json& effect_of(const char* key) {
  // Static because callers receive a reference, which must stay valid after the return.
  static const Json none;
  const Json& t = effects_table();
  if (!t.is_object()) return none;
  auto it = t.find(key);
  return it == t.end() ? none : *it;
}

// The name a table entry gives, with the pet's tag where it ends in "_".
std::string tagged(const Json& entry, const std::string& tag) {
  // The tag keeps two pets apart: "fur_" with tag "7" becomes "fur_7", while a name without the
  // trailing underscore stays the same for all pets.
  std::string n = entry.is_object() ? entry.value("name", "") : "";
  if (!n.empty() && n.back() == '_') n += tag;
  return n;
}

// What one call of make created. Empty types mean the call attached nothing, even when the
// emitter's name is filled in.
struct Made {
  std::string emitter;
  std::vector<std::string> types;
};

// Creates one emitter with its types from an effect's table entry.
Made make(const Json& effect, const std::string& tag, const std::optional<double>& rate = std::nullopt) {
  Made out;
  if (!effect.is_object()) return out;
  // The emitter's values may sit in a nested "emitter" object or directly in the effect.
  const Json& e = effect.contains("emitter") && effect["emitter"].is_object() ? effect["emitter"] : effect;
  out.emitter = tagged(e, tag);
  // An emitter that already exists comes back without types. Callers record ownership per type, so
  // a pet that finds a shared emitter ready does not claim it and will not delete it.
  if (out.emitter.empty() || kit().has_emitter(out.emitter)) return out;
  kit().create_emitter(out.emitter, e.value("x", 0.0), e.value("y", 0.0), e.value("dir", 0.0), false,
                       e.value("repeating", false));
  for (const Json& t : effect.value("types", Json::array())) {
    if (!t.is_object()) continue;
    const std::string type = tagged(t, tag);
    pk::Settings s;
    if (t.contains("settings") && t["settings"].is_object())
      for (auto& [k, v] : t["settings"].items())
        if (!pk::set_setting(s, k, v)) engine::log::always("LIB_CHARACTER", "unknown particle setting " + k);
    kit().create_type(type, s);
    // A rate passed by the caller replaces the table's rate for every type of the effect.
    kit().attach(out.emitter, type, rate.value_or(t.value("rate", 0.0)), t.value("duration", 0.0));
    out.types.push_back(type);
  }
  return out;
}

}  // namespace

void Character::init_fur_particles() {
  // Other pets shed fur only once they have a fur colour.
  if (!is_main_character && fur_particles_color.is_null()) return;
  auto m = make(effect_of("fur"), tag_);
  for (auto& t : m.types) own_emitters_.emplace_back(m.emitter, t);
}

void Character::init_teeth_particles() {
  if (!is_main_character) return;
  auto m = make(effect_of("teeth"), tag_);
  for (auto& t : m.types) own_emitters_.emplace_back(m.emitter, t);
}

void Character::init_drops_particles() {
  if (!is_main_character) return;
  auto m = make(effect_of("drops"), tag_);
  // No types means this call did not build the effect, so the group of an emitter made elsewhere
  // is left untouched.
  if (m.types.empty()) return;
  for (auto& t : m.types) own_emitters_.emplace_back(m.emitter, t);
  kit().set_group(m.emitter, layers["char_front"]);
}

void Character::init_sweat_particles(std::optional<double> rate) {
  // A rate is passed even when the caller gave none, so sweat takes 1 and not the rate in the
  // table.
  auto m = make(effect_of("sweat"), tag_, rate.value_or(1));
  if (m.types.empty()) return;
  for (auto& t : m.types) {
    own_emitters_.emplace_back(m.emitter, t);
    kit().set_draw_group(t, layers["sweat"]);
  }
  kit().set_group(m.emitter, layers["char_front"]);
}

namespace {

// The spa bubbles and their sparkles: every dying bubble bursts ten sparks where it died and
// plays one of the bath sounds.
Made make_spa(Character& pet, const char* key, const std::string& tag, const engine::display::GroupPtr& draw_parent,
              std::vector<std::pair<std::string, std::string>>& own) {
  const Json& effect = effect_of(key);
  auto bubbles = make(effect, tag);
  // Leaves before the sparkles and the listener are made, so an effect that is missing or already
  // exists does not get a second set.
  if (bubbles.types.empty()) return bubbles;
  auto sparkles = make(effect.contains("sparkles") ? effect["sparkles"] : Json(), tag);
  for (auto& t : bubbles.types) own.emplace_back(bubbles.emitter, t);
  for (auto& t : sparkles.types) {
    own.emplace_back(sparkles.emitter, t);
    if (draw_parent) kit().set_draw_group(t, draw_parent);
  }
  const std::string soap = bubbles.emitter, sparkle = sparkles.emitter;
  (void)pet;
  // The listener keeps names and looks the emitters up at each death, so it holds no node that may
  // have been deleted since.
  kit().set_death_listener(soap, [soap, sparkle](const pk::DeathNotice& n) {
    auto& k = kit();
    if (!k.has_emitter(sparkle)) return;
    auto holder = k.emitter_node(soap);
    engine::display::GroupPtr group;
    if (holder && holder->parent())
      group = std::static_pointer_cast<engine::display::Group>(holder->parent()->shared_from_this());
    // The sparks move into the group the bubble emitter is in now, so that the place of death is
    // read in the same coordinates.
    if (group) k.set_group(sparkle, group);
    k.set_position(sparkle, n.x, n.y);
    double width = 25;
    if (auto w = k.get(n.type, "width"); w && w->is_number() && w->get<double>() > 0) width = w->get<double>();
    // The burst grows with the bubble: scale 0.5 and width 40 give 0.5 * 40 / 20 = 1. Without a
    // usable width, 25 is taken, so scale 1 gives 1.25.
    k.set_scale(sparkle, n.scale * width / 20);
    k.start(sparkle, true);
    lib_particles::play_sound(lib_particles::random_bubble_sound());
  });
  return bubbles;
}

}  // namespace

void Character::init_spa_soap_particles() {
  if (!is_main_character) return;
  make_spa(*this, "spa_soap", tag_, draw_parent_, own_emitters_);
}

void Character::init_spa_sponge_particles() {
  if (!is_main_character) return;
  make_spa(*this, "spa_sponge", tag_, draw_parent_, own_emitters_);
}

// Starts an effect by name and creates it on first use. Group and rate count only when the effect
// is created here; a later call can move the emitter and restart it but leaves both as they were.
// Pets other than the main one may use only sweat, and fur if they have a fur colour.
void Character::play_any_particles(const std::string& effect, std::optional<double> px, std::optional<double> py,
                                   GroupPtr group, std::optional<double> rate) {
  if (!is_main_character && effect != "SweatEmitter" && !(effect == "fur_emitter" && !fur_particles_color.is_null()))
    return;
  std::string name = effect;
  // Must build the same name as tagged does for the table entry, or the emitter would not be found
  // after it was created.
  if (effect == "fur_emitter" || effect == "SweatEmitter") name = effect + "_" + tag_;
  auto& k = kit();
  if (!k.has_emitter(name)) {
    if (effect == "fur_emitter") init_fur_particles();
    else if (effect == "SweatEmitter") init_sweat_particles(rate);
    else if (effect == "TeethBubbleEmitter") init_teeth_particles();
    else if (effect == "DropsEmitter") init_drops_particles();
    else if (effect == "SpaSoapEmitter") init_spa_soap_particles();
    else if (effect == "SpaSpongeEmitter") init_spa_sponge_particles();
    else if (effect == "BubbleEmitter") {
      bubble_particles::create();
      // This effect is built and removed by bubble_particles, so it is recorded without a type and
      // serves only as a mark for destroy_particles.
      own_emitters_.emplace_back("BubbleEmitter", "");
    }
    // Reached with an unknown effect name or a missing table entry; nothing can be started then.
    if (!k.has_emitter(name)) return;
    if (group) k.set_group(name, group);
  }
  if (px || py) {
    auto node = k.emitter_node(name);
    // A coordinate left out keeps the emitter's present value: with only px = 30, an emitter at
    // (10, 20) moves to (30, 20).
    const double ex = px.value_or(node ? node->x : 0), ey = py.value_or(node ? node->y : 0);
    k.set_position(name, ex, ey);
  }
  if (!k.is_running(name)) k.start(name);
}

// Deletes what this pet recorded as its own and leaves shared effects made by another pet alone.
// The list is emptied at the end, so a second call returns at once.
void Character::destroy_particles() {
  if (own_emitters_.empty()) return;
  auto& k = kit();
  // An emitter is listed once per type. This list lets it be deleted at its first entry, before
  // any of its types, while the later entries delete only their type.
  std::vector<std::string> done;
  for (const auto& [emitter, type] : own_emitters_) {
    if (emitter == "BubbleEmitter") {
      bubble_particles::destroy();
      continue;
    }
    if (std::find(done.begin(), done.end(), emitter) == done.end() && k.has_emitter(emitter)) {
      k.stop(emitter);
      k.clear(emitter);
      k.delete_emitter(emitter);
      done.push_back(emitter);
    }
    if (!type.empty() && k.has_type(type)) k.delete_type(type);
  }
  own_emitters_.clear();
}

}  // namespace game::lib_character
