/*
 * Implements the base object of the game's screens: a display node that owns named items, groups,
 * layers, tweens, timers and one sound channel, and pauses or destroys them together. The free
 * functions at the top keep tween and timer ids by owner node and name, while the sound channel
 * number lives in the node's props. LibObject adds registries for named tweens and timers on top
 * of these single slots. destroy() takes everything down in a fixed order and can be called
 * repeatedly, and pause() passes its state on to nested objects.
 */
#include "game/core/lib_object.hpp"

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/display_options.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/sound/sounds.hpp"

namespace game::lib_object {

using engine::display::Group;

// Both look the service up through the runtime on each call, so globals().rt must be set before
// any slot helper is used.
engine::tween::Tweens& tweens() { return globals().rt->single<engine::tween::Tweens>(); }
engine::Timers& timers() { return globals().rt->timers(); }

void debug(const std::string& message) { utils::debug_print("OBJECT", message, true); }

// ---- tweens and timers owned by a display object ----

void set_tween_slot(const Node& n, const std::string& name, engine::tween::TweenId id) { tweens().set_slot(&n, name, id); }
void set_timer_slot(const Node& n, const std::string& name, engine::TimerId id) { timers().set_slot(&n, name, id); }
engine::tween::TweenId tween_slot(const Node& n, const std::string& name) { return tweens().slot(&n, name); }
engine::TimerId timer_slot(const Node& n, const std::string& name) { return timers().slot(&n, name); }
void clear_tween_slot(const Node& n, const std::string& name) { tweens().clear_slot(&n, name); }
void clear_timer_slot(const Node& n, const std::string& name) { timers().clear_slot(&n, name); }
void cancel_tween_slot(const Node& n, const std::string& name) { tweens().cancel_slot(&n, name); }
void cancel_timer_slot(const Node& n, const std::string& name) { timers().cancel_slot(&n, name); }

void cancel_owned(const Node& n) {
  tweens().cancel_owner(&n);
  timers().cancel_owner(&n);
}

void pause_owned(const Node& n, bool on) {
  if (on) {
    tweens().pause_owner(&n);
    timers().pause_owner(&n);
  } else {
    tweens().resume_owner(&n);
    timers().resume_owner(&n);
  }
}

// ---- channel fields ----

std::optional<std::uint64_t> slot(const Node& n, const std::string& name) {
  auto it = n.props.find(name);
  // A prop of the same name that is not a number counts as no slot.
  if (it == n.props.end() || !it->is_number()) return std::nullopt;
  return it->get<std::uint64_t>();
}

void set_slot(Node& n, const std::string& name, std::uint64_t id) { n.props[name] = id; }

void clear_slot(Node& n, const std::string& name) { n.props.erase(name); }

void stop_sound_slot(Node& n) {
  if (auto ch = slot(n, "sound_channel"); ch && *ch > 0) {
    debug("stop sound on channel " + std::to_string(*ch));
    if (auto* audio = sounds::audio()) audio->stop(int(*ch));
  }
  clear_slot(n, "sound_channel");
}

// Cancels what the node owns, stops its sound, takes the mask off.
static void clear_node(Node& n) {
  cancel_owned(n);
  stop_sound_slot(n);
  if (n.mask) n.set_mask("");
}

// ---- the object ----

LibObject::LibObject(const ObjectParams& p)
    : engine::display::Container(p.width.value_or(0), p.height.value_or(0)), timers(this), transitions(this) {
  // A fixed-size container needs the flag and both sizes, though a given size of 0 counts.
  // Otherwise the object acts as a plain group, and the size methods below follow this flag.
  is_container_ = p.is_container && p.width && p.height;
  set_kind(is_container_ ? engine::display::NodeKind::container : engine::display::NodeKind::group);
}

// Dropping the last pointer does not call destroy(), so on_destroy runs only if someone calls
// destroy() first.
LibObject::~LibObject() = default;

double LibObject::width() const { return is_container_ ? Container::width() : Group::width(); }
double LibObject::height() const { return is_container_ ? Container::height() : Group::height(); }
Node::Bounds LibObject::bounds_under(const engine::display::Affine& t) const {
  return is_container_ ? Container::bounds_under(t) : Group::bounds_under(t);
}

std::optional<int> LibObject::sound_channel() const {
  if (auto ch = slot(*this, "sound_channel"); ch && *ch > 0) return int(*ch);
  return std::nullopt;
}

// Without a name this cancels the single slot "transition"; with one it looks only in the
// registry, so passing "transition" as a name does not reach the slot. An unknown name is ignored,
// which lets callers cancel before every start.
void LibObject::cancel_transition(const std::optional<std::string>& name) {
  if (!name) return cancel_tween_slot(*this, "transition");
  if (!transitions.contains(*name)) return;
  tweens().cancel(transitions.get(*name));
  transitions.erase(*name);
}

void LibObject::cancel_timer(const std::optional<std::string>& name) {
  if (!name) return cancel_timer_slot(*this, "timer");
  if (!timers.contains(*name)) return;
  // Inside the class, timers means the member registry, so the engine's timers need the namespace.
  lib_object::timers().cancel(timers.get(*name));
  timers.erase(*name);
}

void LibObject::destroy_item(const std::string& key) {
  auto it = items.find(key);
  if (it == items.end()) return;
  NodePtr item = it->second;
  if (item) {
    auto* nested = dynamic_cast<LibObject*>(item.get());
    // A nested object keeps its registries for its own destroy hook; only its slots go first.
    if (nested) {
      cancel_tween_slot(*item, "transition");
      cancel_timer_slot(*item, "timer");
    } else {
      cancel_owned(*item);
    }
    ui_effects::BounceParams stop;
    stop.action = "stop";
    ui_effects::bounce(item, stop);
    if (nested) {
      nested->destroy();
    } else {
      stop_sound_slot(*item);
      if (item->mask) item->set_mask("");
      item->remove_self();
    }
  }
  // Erased by key, not by the iterator found above, because a nested object's destroy hook may
  // have changed items in the meantime.
  items.erase(key);
}

// The hook runs first, while items, layers and data are still intact. Items go next, then groups
// and layers, and the object leaves its parent last, already marked as destroyed. Data and
// parameters are emptied at the end.
void LibObject::destroy() {
  if (destroyed_ || tearing_down_) return;  // also a destroy called from the hook itself
  tearing_down_ = true;
  auto keep = shared_from_this();  // the hook or the parent may drop the last holder
  if (on_destroy) {
    // Runs a copy, so the hook may reassign or clear on_destroy while it is running.
    auto hook = on_destroy;
    hook();
  }
  stop_sound_slot(*this);
  cancel_owned(*this);  // the single slots and the registries
  transitions.clear();
  timers.clear();
  if (mask) set_mask("");
  // Keys are collected first because destroy_item() erases from items, which would break a loop
  // over the map itself.
  std::vector<std::string> keys;
  for (auto& [key, item] : items) keys.push_back(key);
  for (auto& key : keys) destroy_item(key);
  items.clear();
  for (auto* registry : {&groups, &layers}) {
    for (auto& [name, g] : *registry) {
      if (!g) continue;
      clear_node(*g);
      g->remove_self();
    }
    registry->clear();
  }
  sprites.clear();
  destroyed_ = true;
  remove_self();
  data = Json::object();
  params = Json();
  channels = Json::object();
}

// An unset is_paused counts as running, so pause(false) on a new object does nothing. The hook
// runs before is_paused changes and so still sees the old state. Asking for the current state
// again has no effect, so pauses do not nest: one pause(false) undoes any number of pause(true).
void LibObject::pause(bool on) {
  if (destroyed_) return;
  if (on == is_paused.value_or(false)) return;
  if (on_pause) {
    auto hook = on_pause;
    hook(on);
  }
  if (auto ch = sound_channel(); ch && sounds::audio()) {
    auto& audio = *sounds::audio();
    if (on && audio.is_active(*ch) && !audio.is_paused(*ch)) audio.pause(*ch);
    if (!on && audio.is_paused(*ch)) audio.resume(*ch);
  }
  pause_owned(*this, on);  // the single slots and the registries
  for (auto& [key, item] : items) {
    if (!item) continue;
    // The flag keeps a sprite's frames running and leaves a nested object out entirely. Tweens and
    // timers owned by a sprite or a plain node are paused regardless.
    const bool ignore = utils::is_true(item->props, "ignore_pause");
    if (auto* sprite = dynamic_cast<engine::display::Sprite*>(item.get())) {
      if (!ignore) on ? sprite->pause() : sprite->play();
      pause_owned(*item, on);
    } else if (auto* nested = dynamic_cast<LibObject*>(item.get())) {
      if (!ignore) nested->pause(on);
    } else {
      pause_owned(*item, on);
    }
  }
  for (auto* registry : {&groups, &layers})
    for (auto& [name, g] : *registry)
      if (g) pause_owned(*g, on);
  is_paused = on;
}

void LibObject::set_scale(double s) { x_scale = y_scale = s; }

GroupPtr LibObject::add_layer(const std::string& name) {
  if (name.empty()) {
    debug("ERROR - add_layer: missing parameters");
    return nullptr;
  }
  if (auto it = layers.find(name); it != layers.end()) {
    debug("WARNING - layer already exists: " + name);
    return it->second;
  }
  auto layer = std::make_shared<Group>();
  insert(layer);
  layers[name] = layer;
  return layer;
}

// An existing name returns the old group, moved into the given layer if that layer exists. A new
// group goes into the layer, which is created when missing, or directly into the object when no
// layer is named.
GroupPtr LibObject::add_group(const std::string& name, const std::optional<std::string>& layer_name) {
  if (name.empty()) {
    debug("ERROR - add_group: missing parameters");
    return nullptr;
  }
  if (auto it = groups.find(name); it != groups.end()) {
    debug("WARNING - group already exists: " + name);
    if (layer_name) {
      if (auto l = layers.find(*layer_name); l != layers.end() && l->second) {
        l->second->insert(it->second);
        debug("WARNING - group reinserted to new parent: " + *layer_name);
      }
    }
    return it->second;
  }
  auto group = std::make_shared<Group>();
  groups[name] = group;
  if (layer_name) {
    GroupPtr layer;
    if (auto l = layers.find(*layer_name); l != layers.end()) layer = l->second;
    if (!layer) {
      debug("WARNING - creating groups parent layer: " + *layer_name);
      layer = add_layer(*layer_name);
    }
    if (layer) layer->insert(group);
  } else {
    insert(group);
  }
  return group;
}

// ---- add_image ----

namespace {

double num(const Json& look, const char* key, double fallback) { return utils::number_field(look, key, fallback); }

NodePtr make_fill(const Json& look) {
  // The caller must have checked that "fill" exists: operator[] on a const JSON object does not
  // allow a missing key.
  const Json& fill = look["fill"];
  auto rect = std::make_shared<engine::display::Rect>(num(look, "width", 0), num(look, "height", 0));
  engine::display::ImageFill f;
  f.file = utils::text_field(fill, "image");
  // Repeat while the fill is assigned; the renderer keeps the wrap mode with the fill.
  f.repeat = true;
  double gx = num(fill, "grid_x", 1), gy = num(fill, "grid_y", 1);
  // The grid gives the number of tiles along each side: grid_x = 4 scales the image to 0.25 of the
  // width. A grid of 0 falls back to 1 to avoid dividing by zero.
  f.scale_x = gx != 0 ? 1 / gx : 1;
  f.scale_y = gy != 0 ? 1 / gy : 1;
  f.x = num(fill, "offset_x", 0);
  f.y = num(fill, "offset_y", 0);
  rect->image_fill = f;
  return rect;
}

}  // namespace

// Takes the first kind that applies: sprite, filled rectangle, shape, then plain image, which also
// catches an unknown shape. The result is not added to items, so the caller must register it there
// for destroy_item() and pause() to reach it. With a null parent the caller inserts it too.
Made LibObject::add_image(const Json& look, Group* parent) {
  Made made;
  if (!look.is_object()) {
    debug("ERROR - add_image: missing parameters");
    return made;
  }
  std::string sprite_data = utils::text_field(look, "sprite_data");
  std::string shape = utils::text_field(look, "shape");
  if (!sprite_data.empty()) {
    Json module = sprite_sheets_def::sprite_module(sprite_data);
    made.sheet = engine::display::ImageSheet::make(utils::text_field(look, "image"), module.value("sheet", Json::object()));
    auto sprite = std::make_shared<engine::display::Sprite>(made.sheet, module.value("sequenceData", Json::array()));
    std::string seq = utils::text_field(look, "sequence");
    if (!seq.empty()) sprite->set_sequence(seq);
    if (!utils::is_true(look, "no_autoplay")) sprite->play();
    made.object = sprite;
  } else if (look.contains("fill") && look["fill"].is_object()) {
    made.object = make_fill(look);
  } else if (!shape.empty() && look.contains("shape_params") && engine::display::has_shape_constructor(shape)) {
    made.object = engine::display::make_shape(shape, look["shape_params"]);
  }
  if (!made.object)
    made.object = std::make_shared<engine::display::Image>(utils::text_field(look, "image"), num(look, "width", 0),
                                                          num(look, "height", 0));
  display_options::apply(*made.object, look);
  if (parent) parent->insert(made.object);
  return made;
}

// ---- sound ----

int LibObject::play_sound(const std::string& name, PlayOptions options) {
  // Returns the channel now held, or 0 for none. When the object is destroyed, sound is off or
  // loading fails, nothing starts and a channel already held is kept. Volume comes from the
  // options, else from the sound's definition, else it is 1.
  auto& g = globals();
  if (destroyed_ || !utils::is_true(g.session, "sound")) return sound_channel().value_or(0);
  if (!sounds::is_loaded(name)) sounds::load_sound(name);
  if (!sounds::is_loaded(name)) return sound_channel().value_or(0);
  double volume = 1;
  if (options.volume)
    volume = *options.volume;
  else if (const auto* def = sounds::find_def(name))
    volume = def->volume;
  std::weak_ptr<Node> w = weak_from_this();
  auto callback = options.callback;
  int ch = sounds::play_object_sound(name, volume, options.loops, [w, callback](const engine::audio::SoundEnd& end) {
    auto self = std::static_pointer_cast<LibObject>(w.lock());
    if (!self || self->destroyed_) return;
    debug("playback finished on channel " + std::to_string(end.channel));
    self->sound_fading = false;
    // Set by cancel_sound() during a fade. The slot was already cleared then and may hold a newer
    // sound's channel by now, so this end event must leave it alone and only uses up the flag.
    if (self->dont_nil_channel)
      self->dont_nil_channel = false;
    else
      clear_slot(*self, "sound_channel");
    if (callback) callback();
  });
  const std::string facts = name + ", " + std::to_string(ch) + ", " + utils::number_text(volume);
  if (ch == 0) {
    debug("COULDNT play sound " + facts);
    clear_slot(*this, "sound_channel");
  } else {
    debug("play sound " + facts);
    set_slot(*this, "sound_channel", std::uint64_t(ch));
  }
  return sound_channel().value_or(0);
}

void LibObject::cancel_sound() {
  auto ch = sound_channel();
  if (!ch) return;
  debug("stop sound on channel " + std::to_string(*ch));
  if (auto* audio = sounds::audio()) audio->stop(*ch);
  clear_slot(*this, "sound_channel");
  if (sound_fading) dont_nil_channel = true;
}

// Unlike cancel_sound(), this keeps the channel in its slot, because the sound is still audible;
// the end handler from play_sound() clears it when playback finishes.
void LibObject::fade_sound(double time_ms) {
  auto ch = sound_channel();
  if (!ch) return;
  debug("fade sound on channel " + std::to_string(*ch));
  if (auto* audio = sounds::audio()) audio->fade_out(*ch, time_ms);
  sound_fading = true;
}

ObjectPtr new_object(const ObjectParams& params) { return std::make_shared<LibObject>(params); }

}  // namespace game::lib_object
