#include "game/core/lib_object.hpp"

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/sprite_sheets_def.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"

namespace game::lib_object {

using engine::display::Group;

engine::tween::Tweens& tweens() { return globals().rt->single<engine::tween::Tweens>(); }
engine::Timers& timers() { return globals().rt->timers(); }
engine::audio::Audio& audio() { return globals().rt->single<engine::audio::Audio>(); }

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
  if (it == n.props.end() || !it->is_number()) return std::nullopt;
  return it->get<std::uint64_t>();
}

void set_slot(Node& n, const std::string& name, std::uint64_t id) { n.props[name] = id; }

void clear_slot(Node& n, const std::string& name) { n.props.erase(name); }

void stop_sound_slot(Node& n) {
  if (auto ch = slot(n, "sound_channel"); ch && *ch > 0) {
    debug("stop sound on channel " + std::to_string(*ch));
    audio().stop(int(*ch));
  }
  clear_slot(n, "sound_channel");
}

// Cancels what the node owns, stops its sound, takes the mask off.
static void clear_node(Node& n) {
  cancel_owned(n);
  stop_sound_slot(n);
  if (n.mask) n.set_mask("");
}

// ---- the sound port's defaults: the engine audio, one Sound per name ----

namespace {

struct PortState {
  std::map<std::string, engine::audio::Sound> loaded;
  SoundPort port;
  bool ready = false;
};

std::string sound_path(const std::string& name) {
  return (globals().resource_dir / "sfx" / (name + utils::get_sfx_suffix())).string();
}

void install_defaults(PortState& st) {
  // The functions look the state up again: the globals record outlives none of them.
  st.port.is_loaded = [](const std::string& name) {
    auto& s = globals().module<PortState>();
    auto it = s.loaded.find(name);
    return it != s.loaded.end() && bool(it->second);
  };
  st.port.load_sound = [](const std::string& name) {
    auto& s = globals().module<PortState>();
    engine::audio::Sound snd = audio().load(sound_path(name));
    if (snd) s.loaded[name] = snd;
  };
  st.port.play = [](const std::string& name, int loops, std::function<void(const engine::audio::SoundEnd&)> on_end) {
    auto& s = globals().module<PortState>();
    auto it = s.loaded.find(name);
    if (it == s.loaded.end()) return 0;
    engine::audio::PlayOptions o;
    o.loops = loops;
    o.on_end = std::move(on_end);
    return audio().play(it->second, o);
  };
  st.port.table_volume = [](const std::string&) { return std::optional<double>{}; };
  st.port.stop_play_sound = [](const NodePtr& object, const std::string& sound, const std::string& field,
                               double volume) {
    if (!object) return;
    auto& port = sound_port();
    if (auto ch = slot(*object, field); ch && *ch > 0) audio().fade_out(int(*ch), 100);
    if (!port.is_loaded(sound)) port.load_sound(sound);
    std::weak_ptr<Node> w = object;
    auto shared_channel = std::make_shared<int>(0);
    int ch = port.play(sound, 0, [w, field, shared_channel](const engine::audio::SoundEnd&) {
      auto o = w.lock();
      if (!o) return;
      if (auto held = slot(*o, field); held && int(*held) == *shared_channel) clear_slot(*o, field);
    });
    *shared_channel = ch;
    if (ch > 0) {
      audio().set_volume(ch, volume);
      set_slot(*object, field, std::uint64_t(ch));
    } else {
      clear_slot(*object, field);
    }
  };
  st.ready = true;
}

}  // namespace

SoundPort& sound_port() {
  auto& st = globals().module<PortState>();
  if (!st.ready) install_defaults(st);
  return st.port;
}

// ---- the object ----

LibObject::LibObject(const ObjectParams& p)
    : engine::display::Container(p.width.value_or(0), p.height.value_or(0)), timers(this), transitions(this) {
  is_container_ = p.is_container && p.width && p.height;
}

LibObject::~LibObject() = default;

engine::display::NodeKind LibObject::kind() const {
  return is_container_ ? engine::display::NodeKind::container : engine::display::NodeKind::group;
}
double LibObject::width() const { return is_container_ ? Container::width() : Group::width(); }
double LibObject::height() const { return is_container_ ? Container::height() : Group::height(); }
Node::Bounds LibObject::bounds_under(const engine::display::Affine& t) const {
  return is_container_ ? Container::bounds_under(t) : Group::bounds_under(t);
}

std::optional<int> LibObject::sound_channel() const {
  if (auto ch = slot(*this, "sound_channel"); ch && *ch > 0) return int(*ch);
  return std::nullopt;
}

void LibObject::cancel_transition(const std::optional<std::string>& name) {
  if (!name) return cancel_tween_slot(*this, "transition");
  if (!transitions.contains(*name)) return;
  tweens().cancel(transitions.get(*name));
  transitions.erase(*name);
}

void LibObject::cancel_timer(const std::optional<std::string>& name) {
  if (!name) return cancel_timer_slot(*this, "timer");
  if (!timers.contains(*name)) return;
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
  items.erase(key);
}

void LibObject::destroy() {
  if (destroyed_ || tearing_down_) return;  // also a destroy called from the hook itself
  tearing_down_ = true;
  auto keep = shared_from_this();  // the hook or the parent may drop the last holder
  if (on_destroy) {
    auto hook = on_destroy;
    hook();
  }
  stop_sound_slot(*this);
  cancel_owned(*this);  // the single slots and the registries
  transitions.clear();
  timers.clear();
  if (mask) set_mask("");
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

void LibObject::pause(bool on) {
  if (destroyed_) return;
  if (on == is_paused.value_or(false)) return;
  if (on_pause) {
    auto hook = on_pause;
    hook(on);
  }
  if (auto ch = sound_channel()) {
    if (on && audio().is_active(*ch) && !audio().is_paused(*ch)) audio().pause(*ch);
    if (!on && audio().is_paused(*ch)) audio().resume(*ch);
  }
  pause_owned(*this, on);  // the single slots and the registries
  for (auto& [key, item] : items) {
    if (!item) continue;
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
  const Json& fill = look["fill"];
  auto rect = std::make_shared<engine::display::Rect>(num(look, "width", 0), num(look, "height", 0));
  engine::display::ImageFill f;
  f.file = utils::text_field(fill, "image");
  // Repeat while the fill is assigned; the renderer keeps the wrap mode with the fill.
  f.repeat = true;
  double gx = num(fill, "grid_x", 1), gy = num(fill, "grid_y", 1);
  f.scale_x = gx != 0 ? 1 / gx : 1;
  f.scale_y = gy != 0 ? 1 / gy : 1;
  f.x = num(fill, "offset_x", 0);
  f.y = num(fill, "offset_y", 0);
  rect->image_fill = f;
  return rect;
}

void apply_filter(Node& n, const Json& look) {
  std::string filter = utils::text_field(look, "filter");
  if (filter.empty()) return;
  n.set_effect(filter);
  auto it = look.find("filter_params");
  if (it == look.end() || !it->is_object()) return;
  for (auto& [key, value] : it->items()) {
    if (value.is_number()) {
      n.effect.set(key, value.get<double>());
    } else if (value.is_object()) {
      for (auto& [inner, v] : value.items())
        if (v.is_number()) n.effect.set(key + "." + inner, v.get<double>());
    }
  }
}

}  // namespace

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
  Node& n = *made.object;
  n.anchor_x = num(look, "anchor_x", 0.5);
  n.anchor_y = num(look, "anchor_y", 0.5);
  n.x = num(look, "x", 0);
  n.y = num(look, "y", 0);
  n.rotation = num(look, "rotation", 0);
  n.alpha = num(look, "alpha", 1);
  if (auto it = look.find("visible"); it != look.end() && it->is_boolean()) n.is_visible = it->get<bool>();
  const double scale = num(look, "scale", 1);
  n.x_scale = num(look, "scale_x", scale);
  n.y_scale = num(look, "scale_y", scale);
  if (std::string blend = utils::text_field(look, "blend"); !blend.empty()) {
    engine::display::BlendMode mode;
    if (engine::display::parse_blend_mode(blend, mode)) n.blend = mode;
  }
  if (auto it = look.find("tint"); it != look.end() && it->is_array()) {
    auto c = utils::rgb2kel(*it);
    engine::display::Color colour{float(c[0]), float(c[1]), float(c[2]), float(c[3])};
    if (auto* s = dynamic_cast<engine::display::Shape*>(&n))
      s->fill = colour;
    else
      n.tint = colour;
  }
  if (auto it = look.find("path"); it != look.end() && it->is_object()) {
    for (const char* key : {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"}) *n.path.field(key) = num(*it, key, 0);
  }
  if (auto it = look.find("params"); it != look.end() && it->is_object()) {
    for (auto& [key, value] : it->items()) {
      if (key == "name" && value.is_string()) n.name = value.get<std::string>();
      else if (!(value.is_number() && n.set_number(key, value.get<double>()))) n.props[key] = value;
    }
  }
  apply_filter(n, look);
  if (parent) parent->insert(made.object);
  return made;
}

// ---- sound ----

int LibObject::play_sound(const std::string& name, PlayOptions options) {
  auto& g = globals();
  if (destroyed_ || !utils::is_true(g.session, "sound")) return sound_channel().value_or(0);
  auto& port = sound_port();
  if (!port.is_loaded(name)) port.load_sound(name);
  if (!port.is_loaded(name)) return sound_channel().value_or(0);
  double volume = 1;
  if (options.volume)
    volume = *options.volume;
  else if (auto v = port.table_volume(name))
    volume = *v;
  std::weak_ptr<Node> w = weak_from_this();
  auto callback = options.callback;
  int ch = port.play(name, options.loops, [w, callback](const engine::audio::SoundEnd& end) {
    auto self = std::static_pointer_cast<LibObject>(w.lock());
    if (!self || self->destroyed_) return;
    debug("playback finished on channel " + std::to_string(end.channel));
    self->sound_fading = false;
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
    audio().set_volume(ch, volume);
  }
  return sound_channel().value_or(0);
}

void LibObject::cancel_sound() {
  auto ch = sound_channel();
  if (!ch) return;
  debug("stop sound on channel " + std::to_string(*ch));
  audio().stop(*ch);
  clear_slot(*this, "sound_channel");
  if (sound_fading) dont_nil_channel = true;
}

void LibObject::fade_sound(double time_ms) {
  auto ch = sound_channel();
  if (!ch) return;
  debug("fade sound on channel " + std::to_string(*ch));
  audio().fade_out(*ch, time_ms);
  sound_fading = true;
}

ObjectPtr new_object(const ObjectParams& params) { return std::make_shared<LibObject>(params); }

}  // namespace game::lib_object
