/*
 * Lets map objects act as spots where a bird or a character may appear once the spot is shown.
 * Both kinds add their work behind the object's existing on_show hook through after_hook. A bird
 * spot asks the world to seat a bird from its pool, while a character spot borrows the world's one
 * extra character. That loan is written into the character's props: on_show makes the claim, the
 * greeting and on_hide check it through holds, and on_hide ends it so that another spot can take
 * over.
 */
#include "game/land/objects/placeholders.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/objects/land_character.hpp"
#include "game/state/lib_stats.hpp"

namespace game::land {

// Night needs a stored number equal to 1; a missing value or one of another type counts as day.
bool night_now() {
  const Json* v = lib_stats::get_game_data("night");
  return v && v->is_number() && v->get<double>() == 1;
}

namespace {

// A whole number from the {min, max} pair under that key; 0 without one.
double offset(const Json& props, const char* key) {
  if (!props.contains(key) || !props[key].is_array() || props[key].size() != 2 || !props[key][0].is_number() || !props[key][1].is_number())
    return 0;
  // The pair may come in either order: {10, -5} draws from -5 to 10. Fractions are cut off before
  // the draw.
  const auto lo = props[key][0].get<long long>(), hi = props[key][1].get<long long>();
  return double(rt().random()(std::min(lo, hi), std::max(lo, hi)));
}

// Chains fn after the object's hook, run while the world and the object live.
void after_hook(World& world, MapObject& object, std::function<void()> MapObject::*hook,
                std::function<void(const WorldPtr&, const MapObjectPtr&)> fn) {
  // The hook is stored in the object itself, so it holds object and world weakly. Both must
  // already be owned by shared pointers here, or the weak pointers stay empty and fn never runs.
  std::weak_ptr<engine::display::Node> ww = world.weak_from_this(), wo = object.weak_from_this();
  auto prev = object.*hook;
  object.*hook = [ww, wo, prev, fn] {
    // The earlier hook runs first, and does so even when the world is already gone.
    if (prev) prev();
    auto w = std::static_pointer_cast<World>(ww.lock());
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (w && !w->destroyed() && o) fn(w, o);
  };
}

}  // namespace

void add_bird_placeholder_functions(World& world, MapObject& object) {
  after_hook(world, object, &MapObject::on_show, [](const WorldPtr& w, const MapObjectPtr& o) {
    std::weak_ptr<engine::display::Node> ww = w, wo = o;
    const Json& p = o->props;
    const bool night_bird = p.contains("bird_night") && p["bird_night"].is_boolean() && p["bird_night"].get<bool>();
    // A spot without the bird_night flag is a day spot, so each spot is active in just one half of
    // the day.
    if (night_now() != night_bird) return;
    // The pool holds as many birds as may be out at once.
    if (w->out_birds.size() >= w->birds().size() || rt().random()(1, 100) > 50) return;
    const std::string slot = "spawn_bird_" + o->idx;
    // The slot is named after the spot, so showing it again before the timer fires replaces the
    // pending spawn and gives one bird, not two.
    o->cancel_timer(slot);
    o->timers.set(slot, lib_object::timers().after(0, [ww, wo, slot](const engine::TimerEvent&) {
      auto w2 = std::static_pointer_cast<World>(ww.lock());
      auto o2 = std::static_pointer_cast<MapObject>(wo.lock());
      // The spawn runs from a timer after the hook has returned, so the world or the spot may have
      // gone in between.
      if (!w2 || w2->destroyed() || !o2) return;
      o2->timers.erase(slot);
      const Json& q = o2->props;
      std::string layer;
      // The parent is known just as a node, so the layer's name is found by comparing it with each
      // layer.
      for (const auto& [name, g] : w2->layers)
        if (g.get() == o2->parent()) layer = name;
      Json options{{"force_spawn", true},
                   {"start_state", "ground"},
                   {"x", o2->x + offset(q, "bird_offset_x")},
                   {"y", o2->y + offset(q, "bird_offset_y")},
                   {"group", layer},
                   {"shadow", q.value("bird_shadow", Json())}};
      // Copied when present, with the choice left to the bird's set_up, where a known bird_id wins
      // over the habitat.
      for (const char* k : {"bird_id", "habitat"})
        if (q.contains(k)) options[k] = q[k];
      if (q.contains("bird_scale") && q["bird_scale"].is_number()) options["scale"] = q["bird_scale"];
      if (auto bird = w2->spawn_bird(false, options)) {
        // Written even when the spot has no link, so a reused bird does not keep the id of an
        // earlier spot.
        bird->linked_object_id = q.contains("linked_object_id") && q["linked_object_id"].is_string() ? q["linked_object_id"].get<std::string>() : "";
        bird->speed_factor = o2->speed_factor;
      }
    }));
  });
}

}  // namespace game::land

namespace game::land {

namespace {

double number(const Json& props, const char* key, double fallback) {
  return props.contains(key) && props[key].is_number() ? props[key].get<double>() : fallback;
}

// Only a real boolean counts; a number such as 1 reads as false.
bool flag(const Json& props, const char* key) { return props.contains(key) && props[key].is_boolean() && props[key].get<bool>(); }

std::string character_name(const Json& props) {
  return props.contains("character_name") && props["character_name"].is_string() ? props["character_name"].get<std::string>() : "";
}

// Checks the id as well as the mark, because the character may be on loan to a different spot.
bool holds(const LandCharacter& c, const MapObject& placeholder) {
  return flag(c.props, "placeholding") && c.props.value("placeholder_id", Json()) == Json(placeholder.idx);
}

// The pet and the character have different parents, so their distance is measured in content
// coordinates.
double content_x(const engine::display::Node& n) {
  double cx = 0, cy = 0;
  n.local_to_content(0, 0, cx, cy);
  return cx;
}

// Each frame while it waits: greets the pet once it stands within reach.
void wait_to_greet(World& world, MapObject& object) {
  std::weak_ptr<engine::display::Node> ww = world.weak_from_this(), wo = object.weak_from_this();
  object.on_map_enterFrame = [ww, wo](double) {
    auto w = std::static_pointer_cast<World>(ww.lock());
    auto o = std::static_pointer_cast<MapObject>(wo.lock());
    if (!w || w->destroyed() || !o || flag(o->props, "no_enter_frame")) return;
    auto c = extra_character_of(*w);
    auto pet = w->get_character();
    if (!c || !holds(*c, *o) || !pet || pet->current_state != "floor") return;
    const double cx = content_x(*c), px = content_x(*pet);
    // With the pet at 250 and the character at 340 the distance is 90, so it greets towards the
    // left; at exactly 100 it still waits.
    if (std::fabs(cx - px) >= 100) return;
    // Marked before the greeting so that a frame before the hook is cleared cannot greet twice.
    // The mark stays in the props, so showing this spot again does not start another wait.
    o->props["no_enter_frame"] = true;
    c->say_hello(character_name(o->props), px < cx ? -1 : 1);
    // The hook is cleared after this call returns, not from inside it.
    const auto id = lib_object::timers().after(0, [wo](const engine::TimerEvent&) {
      if (auto self = std::static_pointer_cast<MapObject>(wo.lock())) self->on_map_enterFrame = nullptr;
    });
    lib_object::timers().own(id, o.get());
  };
}

}  // namespace

// Gives null when the holder object, its "character" item or the expected type is missing, so
// callers have to check.
std::shared_ptr<LandCharacter> extra_character_of(World& world) {
  auto holder = world.object("extra_character");
  if (!holder) return nullptr;
  auto it = holder->items.find("character");
  return it == holder->items.end() ? nullptr : std::dynamic_pointer_cast<LandCharacter>(it->second);
}

void add_char_placeholder_functions(World& world, MapObject& object) {
  // A list of names is one of them for the placeholder's life.
  if (Json& names = object.props["character_name"]; names.is_array()) {
    // An empty list becomes null, which character_name reads as having no name. With one argument
    // the draw starts at 1, hence the minus 1 for the index.
    if (names.empty()) names = Json();
    else names = Json(names[std::size_t(rt().random()((long long)names.size()) - 1)]);
  } else if (names.is_null()) {
    // Looking the key up with [] has created a null entry when there was none; it is removed
    // again.
    object.props.erase("character_name");
  }
  after_hook(world, object, &MapObject::on_show, [](const WorldPtr& w, const MapObjectPtr& o) {
    const Json& p = o->props;
    const std::string daytime = p.contains("char_daytime") && p["char_daytime"].is_string() ? p["char_daytime"].get<std::string>() : "";
    // "night" limits the spot to the night and any other text to the day; without the key it works
    // at both times.
    if (!daytime.empty() && (daytime == "night") != night_now()) return;
    auto holder = w->object("extra_character");
    auto c = extra_character_of(*w);
    // There is one character for all spots, so the first spot shown keeps it until it is hidden.
    if (!holder || !c || flag(c->props, "placeholding")) return;
    c->props["placeholding"] = true;
    c->props["placeholder_id"] = o->idx;
    // The character's own map object sits at the spot; the character strolls inside it.
    o->insert(holder);
    // The holder still carries the placing from its former parent, so it is reset to sit exactly
    // on this spot.
    holder->x = 0;
    holder->y = 0;
    holder->x_scale = holder->y_scale = 1;
    holder->is_visible = true;
    const double min_x = number(p, "min_walk_x", 0), max_x = number(p, "max_walk_x", 0);
    // Rounding inwards keeps the draw on whole numbers between the limits: -40.5 and 60.2 give -40
    // to 60, and the factor 0.75 makes that a start from -30 to 45. When no whole number lies
    // between them, lo is taken without a draw.
    const auto lo = (long long)std::ceil(std::min(min_x, max_x)), hi = (long long)std::floor(std::max(min_x, max_x));
    c->x = double(lo <= hi ? rt().random()(lo, hi) : lo) * 0.75;
    c->y = 0;
    c->original_y = 0;
    const double scale = 0.8 * number(p, "char_scale", 1);
    // The sign turns the character left or right with even chance; the height scale stays positive
    // so it is never upside down.
    c->x_scale = rt().random()(1, 2) == 1 ? -scale : scale;
    c->y_scale = scale;
    const std::string name = character_name(p);
    c->set_character_skin(name);
    c->start_runtime();
    c->start_animation(name);
    c->set_char_shadow("show", true);
    c->is_visible = true;
    c->local_walk_coords = true;
    c->cant_walk = flag(p, "cant_walk");
    c->get_random_walk_borders = [min_x, max_x]() -> std::optional<lib_character::WalkBorders> {
      lib_character::WalkBorders b;
      b.local_coords = true;
      b.min = min_x;
      b.max = max_x;
      b.d = 25;
      return b;
    };
    c->set_move_limits(min_x, max_x);
    std::weak_ptr<engine::display::Node> wc = c;
    // The name is captured by value and the character weakly, since the character itself owns this
    // callback.
    c->new_position_callback = [wc, name](lib_character::Character&) {
      if (auto self = std::static_pointer_cast<LandCharacter>(wc.lock())) self->start_animation(name);
      return true;
    };
    if (!flag(p, "no_enter_frame")) wait_to_greet(*w, *o);
  });
  after_hook(world, object, &MapObject::on_hide, [](const WorldPtr& w, const MapObjectPtr& o) {
    auto c = extra_character_of(*w);
    // A spot that did not get the character must not take it away from the one that did, so it
    // leaves here.
    if (!c || !holds(*c, *o)) return;
    c->stop_runtime();
    c->set_char_shadow("show", false);
    // Ends the loan. The holder stays inside this object, hidden, until the next spot's on_show
    // moves it.
    c->props.erase("placeholding");
    c->props.erase("placeholder_id");
    c->is_visible = false;
    o->on_map_enterFrame = nullptr;
  });
}

}  // namespace game::land
