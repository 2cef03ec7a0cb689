// The paw-washing scene and the sink object as a whole: its build, the touch routing of its
// items, carrying the toy and the brush, the home button and the reward.
#include "game/rooms/sink_scene.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/sprite.hpp"
#include "engine/widgets/button.hpp"
#include "game/core/data_tables.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/lib_items.hpp"
#include "game/core/ui_effects.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/rooms/sink_scene_internal.hpp"
#include "game/state/lib_stats.hpp"

namespace game::rooms::sink_scene {

using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
using engine::display::Node;

namespace {

struct Visit {
  SinkPtr sink;
  bool paws_dirty = false;
};
Visit& visit() { return globals().module<Visit>(); }

}  // namespace

// ---------------------------------------------------------------- data and rules

const Json& def() {
  return data_table("data/sink_scene.json", "SINK_SCENE");
}

int whole_from_one(const Json* value) {
  if (!value || !value->is_number()) return 1;
  const double v = value->get<double>();
  if (!std::isfinite(v) || v < 1 || v != std::floor(v) || v > 1e6) return 1;
  return int(v);
}

SinkLooks sink_looks(int s) {
  const Json& rows = def().value("sink_looks", Json::array());
  const Json* other = nullptr;
  for (const auto& row : rows) {
    const Json& sinks = row.value("sinks", Json());
    if (sinks.is_array()) {
      for (const auto& v : sinks)
        if (v.is_number() && v.get<int>() == s) return {row.value("basin", ""), row.value("metal", ""), row.value("base", 1)};
    } else {
      other = &row;
    }
  }
  if (other) return {other->value("basin", ""), other->value("metal", ""), other->value("base", 1)};
  return {"sink_white", "silver", 1};
}

const Json& fur_looks(int colour) {
  static const Json none = Json::object();
  auto it = def().find("fur_looks");
  if (it == def().end() || !it->is_array()) return none;
  const Json& rows = *it;
  const Json* first = nullptr;
  for (const auto& row : rows) {
    if (!first) first = &row;
    if (row.value("c", 0) == colour) return row;
  }
  return first ? *first : none;
}

bool paws_dirty(double now_s, const Json* last_wash) {
  const double last = last_wash && last_wash->is_number() ? last_wash->get<double>() : 0;
  return now_s - last > detail::kCleanSeconds;
}

SinkPtr current_sink() { return visit().sink; }
bool current_paws_dirty() { return visit().paws_dirty; }

namespace detail {

const engine::log::Logger& log() {
  static const engine::log::Logger l{"SINK_SCENE"};
  return l;
}
double cx() { return rt().screen().content_width() / 2; }
double cy() { return rt().screen().content_height() / 2; }
long long random(long long a, long long b) { return rt().random()(a, b); }

std::string image_path(const std::string& name) {
  const auto slash = name.find('/');
  if (slash == std::string::npos) return name;
  const Json& folders = def().value("folders", Json::object());
  const std::string key = name.substr(0, slash);
  if (!folders.contains(key) || !folders[key].is_string()) return name;
  return folders[key].get<std::string>() + name.substr(slash + 1);
}

std::string fill_in(std::string text, const std::string& key, const std::string& value) {
  const std::string token = "{" + key + "}";
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

engine::tween::TweenId move(const NodePtr& node, engine::tween::Props props, double ms, const std::string& easing,
                            std::function<void()> done) {
  engine::tween::Params p(ms, easing);
  p.on_complete = std::move(done);
  return lib_object::tweens().to(node, std::move(props), p);
}

void set_visit_dirty(bool dirty) { visit().paws_dirty = dirty; }

double step_down(const NodePtr& layer, double step) {
  const bool fading = lib_object::tween_slot(*layer, "transition") != 0;
  const double from = fading ? layer->props.value("target_alpha", layer->alpha) : layer->alpha;
  double alpha = from - step;
  if (alpha <= 1e-9) alpha = 0;  // steps of 0.025 or 0.1 from 1 meet 0 only up to rounding
  lib_object::cancel_tween_slot(*layer, "transition");
  layer->props["target_alpha"] = alpha;
  std::weak_ptr<Node> w = layer;
  lib_object::set_tween_slot(*layer, "transition", move(layer, {{"alpha", alpha}}, kStepFadeMs, "", [w] {
                               if (auto l = w.lock()) lib_object::clear_tween_slot(*l, "transition");
                             }));
  return alpha;
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- the sink object

NodePtr Sink::item(const std::string& key) const {
  auto it = items.find(key);
  return it == items.end() ? nullptr : it->second;
}

bool Sink::is_opened() const {
  auto pipe = item("pipe_base");
  return pipe && pipe->props.value("is_opened", false);
}

engine::physics::World& Sink::world() const { return rt().single<engine::physics::World>(); }

namespace {

// An image of the table at its place: (cx, cy) plus the row's offset.
NodePtr add_item(Sink& sink, const std::string& key, const std::string& file, double width, double height,
                 const Json& row) {
  auto img = std::make_shared<Image>(image_path(file), width, height);
  img->name = key;
  img->anchor_x = row.value("anchor_x", 0.5);
  img->anchor_y = row.value("anchor_y", 0.5);
  img->x = cx() + row.value("x", 0.0);
  img->y = cy() + row.value("y", 0.0);
  img->x_scale = row.value("x_scale", 1.0);
  img->rotation = row.value("rotation", 0.0);
  if (row.contains("type")) img->props["type"] = row["type"];
  if (row.contains("layer")) sink.layers[row.value("layer", "back")]->insert(img);
  sink.items[key] = img;
  return img;
}

// A sprite of one of the table's sheets.
std::shared_ptr<engine::display::Sprite> add_sprite(Sink& sink, const std::string& key, const std::string& sheet_name,
                                                    const Json& row) {
  const Json& sheet = def()["sheets"].value(sheet_name, Json::object());
  auto made = engine::display::ImageSheet::make(image_path(sheet.value("image", "")), sheet);
  auto sprite = std::make_shared<engine::display::Sprite>(made, sheet.value("sequences", Json::array()));
  sprite->name = key;
  sprite->x = cx() + row.value("x", 0.0);
  sprite->y = cy() + row.value("y", 0.0);
  sprite->rotation = row.value("rotation", 0.0);
  if (row.contains("type")) sprite->props["type"] = row["type"];
  sink.layers[row.value("layer", "back")]->insert(sprite);
  sink.items[key] = sprite;
  sink.sprites[key] = made;
  return sprite;
}

}  // namespace

void Sink::build() {
  const Json& rows = def().value("items", Json::object());
  auto row = [&](const char* key) -> const Json& {
    static const Json none = Json::object();
    auto it = rows.find(key);
    return it == rows.end() ? none : *it;
  };
  // 1. The layers.
  for (const auto& name : def().value("layers", Json::array()))
    if (name.is_string()) add_layer(name.get<std::string>())->name = name.get<std::string>();
  for (const char* name : {"back", "middle", "hands", "front", "interface"})
    if (!layers.count(name)) add_layer(name)->name = name;

  // 2. The looks of the bathroom's floor and sink; the background, the basin, the plug.
  const int f = whole_from_one(lib_stats::get_room_data("bathroom", "floor"));
  const int s = whole_from_one(lib_stats::get_room_data("bathroom", "sink"));
  const SinkLooks looks = sink_looks(s);
  auto looks_of = [&](std::string file) {
    file = fill_in(file, "f", std::to_string(f));
    file = fill_in(file, "basin", looks.basin);
    file = fill_in(file, "metal", looks.metal);
    return fill_in(file, "base", std::to_string(looks.base));
  };
  auto image_of = [&](const char* key, std::optional<double> width = std::nullopt) {
    const Json& r = row(key);
    return add_item(*this, key, looks_of(r.value("image", "")), width.value_or(number(r, "width")), number(r, "height"), r);
  };
  // The background spans the view, and takes its new width after each change of shape.
  window_edges::keep(shared_from_this(), window_edges::Objects({}, {image_of("bg", lib_dimensions::W())}));
  image_of("sink_tint_left");
  image_of("sink_tint_right");
  image_of("sink_plug_image");
  {
    const Json& r = row("sink_plug");
    auto plug = std::make_shared<engine::display::Circle>(r.value("radius", 20.0));
    plug->name = "sink_plug";
    plug->x = cx() + r.value("x", 0.0);
    plug->y = cy() + r.value("y", 0.0);
    plug->is_visible = false;
    plug->is_hit_testable = true;
    plug->props["type"] = "sink_plug";
    layers["back"]->insert(plug);
    items["sink_plug"] = plug;
  }

  // 3. The stream (hidden) and the closed tap.
  auto stream = add_sprite(*this, "water_splash", "stream", row("water_splash"));
  stream->is_visible = false;
  stream->set_sequence("water");
  stream->pause();
  image_of("pipe_base")->props["is_opened"] = false;

  // 4. The empty basin water and the floating dirt.
  auto water = image_of("water");
  water->x_scale = water->y_scale = 0;
  water->alpha = 0;
  const Json& count = def().value("dirt_count", Json::array({3, 6}));
  dirt_count = int(random(count.at(0).get<long long>(), count.at(1).get<long long>()));
  const Json& splats = def().value("dirt_splats", Json::array());
  const Json& offset = def().value("dirt_offset", Json::object());
  auto span = [&](const char* k, long long lo, long long hi) {
    const Json& r = offset.value(k, Json::array({lo, hi}));
    return random(r.at(0).get<long long>(), r.at(1).get<long long>());
  };
  for (int i = 1; i <= dirt_count && !splats.empty(); ++i) {
    const Json& splat = splats.at(std::size_t(random(1, (long long)splats.size()) - 1));
    const std::string key = "water_dirt_" + std::to_string(i);
    auto img = std::make_shared<Image>(image_path(splat.value("image", "")), splat.value("width", 0.0),
                                       splat.value("height", 0.0));
    img->name = key;
    img->x = water->x + double(span("x", -100, 100));
    img->y = water->y + double(span("y", -60, 60));
    img->rotation = double(span("rotation", 1, 360));
    img->alpha = 0;
    layers["back"]->insert(img);
    items[key] = img;
    scale_dirt(img);
  }

  // 5. The toy, dry, at its place.
  auto toy = add_sprite(*this, "toy", "toy", row("toy"));
  toy->set_sequence("toy_dry");
  // It rests moved in only as far as it takes to lie whole, turned as it lies, in a narrow view,
  // now and after each change of the window's shape.
  {
    const auto b = toy->bounds_under(engine::display::Affine::make(0, 0, toy->rotation, 1, 1));
    toy->props["reach_left"] = -b.x_min, toy->props["reach_right"] = b.x_max;
    toy->props["reach_up"] = -b.y_min, toy->props["reach_down"] = b.y_max;
  }
  rest_toy();
  window_edges::follow(shared_from_this(), [w = std::weak_ptr<Sink>(std::static_pointer_cast<Sink>(shared_from_this()))] {
    if (auto s = w.lock()) s->rest_toy();
  });

  // 6. The soap dispenser and the brush.
  {
    const Json& r = row("soap_group");
    auto group = add_group("soap_group", std::string("middle"));
    group->name = "soap_group";
    group->x = cx() + r.value("x", 0.0);
    group->y = cy() + r.value("y", 0.0);
    group->props["type"] = "soap";
    items["soap_group"] = group;
    for (const char* key : {"soap_base", "soap_neck", "soap_head_up"}) {
      const Json& part = row(key);
      auto img = std::make_shared<Image>(image_path(looks_of(part.value("image", ""))), part.value("width", 0.0),
                                         part.value("height", 0.0));
      img->name = key;
      group->insert(img);
      items[key] = img;
    }
  }
  image_of("brush");

  // 7. The paws.
  hands = new_sink_hands();
  hands->sink = std::static_pointer_cast<Sink>(shared_from_this());
  layers["hands"]->insert(hands);
  hands->add_sensors(world());

  // 8. Both paws dirty as built, neither with soap.
  is_left_cleaned = is_right_cleaned = false;
  is_left_soaped = is_right_soaped = true;

  // 9. The particle effects.
  make_particles();

  // 10. The basin's walls.
  init_toy_physics();

  // 11. The home button.
  {
    const Json& r = row("exit");
    engine::widgets::ButtonOptions o;
    o.id = "exit";
    o.width = r.value("width", 35.0);
    o.height = r.value("height", 35.0);
    o.default_look = std::make_shared<Image>(image_path(r.value("image", "")), o.width, o.height);
    o.on_release = guard([this](const engine::widgets::ButtonEvent&) {
      if (exit_pressed) return;
      exit_pressed = true;
      layers["interface"]->props["pressed"] = true;
      rooms::play("button_sound");
      ui_effects::BounceParams b;
      b.name = "transition";
      b.times = {80, 100, 80};
      b.scales = {0.9, 1.05, 1};
      b.callback = [] {
        if (auto* c = globals().composer) c->goto_scene("home_bathroom");
      };
      ui_effects::bounce(item("exit"), b);
    });
    auto button = engine::widgets::Button::make(lib_items::widget_context(), std::move(o));
    button->name = "exit";
    button->x = lib_dimensions::min_x() + r.value("x", 25.0);
    button->y = lib_dimensions::min_y() + r.value("y", 23.0);
    layers["interface"]->insert(button);
    items["exit"] = button;
    // It stays by the view's top left corner whatever shape the window takes.
    window_edges::keep(shared_from_this(), window_edges::Objects({button}));
    exit_pressed = false;
    layers["interface"]->props["pressed"] = false;
  }

  // The touch listener of the plug, the tap, the toy, the soap and the brush.
  for (const char* key : {"sink_plug", "pipe_base", "toy", "soap_group", "brush"}) {
    auto node = item(key);
    if (!node) continue;
    std::weak_ptr<Node> w = node;
    std::weak_ptr<Node> self = weak_from_this();
    node->add_touch_listener([self, w](const engine::TouchEvent& e) {
      auto sink = std::static_pointer_cast<Sink>(self.lock());
      auto n = w.lock();
      return !sink || sink->destroyed() || !n || sink->touch(n, e);
    });
  }
}

// ---- touches ----

Sink::Carry& Sink::carry_of(const NodePtr& item) { return item == this->item("toy") ? carry_toy_ : carry_brush_; }

bool Sink::touch(const NodePtr& item, const engine::TouchEvent& e) {
  const std::string type = item->props.value("type", "");
  if (e.phase == TouchPhase::began) {
    if (type == "soap") {
      soap_animation();
    } else if (type == "pipe") {
      pipe_animation();
      rooms::play("sink_tap");
    } else if (type == "sink_plug") {
      sink_plug_touch();
    } else if (type == "toy" || type == "brush") {
      // A gliding item takes the touch and does nothing; one already held keeps its finger.
      if (lib_object::tween_slot(*item, "transition") || carry_of(item).touch_id >= 0) return true;
      if (type == "toy") {
        rooms::play("sink_tolvy_touch");
        toy_look(false);
        add_toy_physics(false);
        if (!timers.contains("toy_sound_delay")) {
          rooms::play("sink_toy_touch");
          timers.set("toy_sound_delay", lib_object::timers().after(350, guard([this](const engine::TimerEvent&) {
                                                                     timers.erase("toy_sound_delay");
                                                                   })));
        }
      }
      pick_up(item, e);
    }
    return true;
  }
  if (type != "toy" && type != "brush") return true;
  Carry& c = carry_of(item);
  if (c.touch_id != e.id) return true;
  if (e.phase == TouchPhase::moved) {
    item->x = e.x + c.offset_x;
    item->y = e.y + c.offset_y;
    lib_object_position::check_object_position(item.get());
    if (type == "brush") brush_event(item);
  } else {
    release(item, e);
  }
  return true;
}

void Sink::pick_up(const NodePtr& item, const engine::TouchEvent& e) {
  Carry& c = carry_of(item);
  item->set_focus(e.id);
  c.touch_id = e.id;
  c.offset_x = item->x - e.x;
  c.offset_y = item->y - e.y;
  if (!item->props.contains("park_x")) {
    item->props["park_x"] = item->x;
    item->props["park_y"] = item->y;
  }
  layers["front"]->insert(item);
}

void Sink::release(const NodePtr& item, const engine::TouchEvent& e) {
  Carry& c = carry_of(item);
  item->release_focus(e.id);
  c.touch_id = -1;
  if (item == this->item("toy")) {
    auto water = this->item("water");
    const bool into_water = water && water->alpha > 0.85 && water->props.value("can_add_toy", false) &&
                            std::abs(item->x - cx()) < 150 && std::abs(item->y - (cy() + 20)) < 80;
    if (into_water) {
      toy_look(true);
      layers["middle"]->insert(item);  // under the paws
      add_toy_physics(true, Push{e.x, e.y, e.x_start, e.y_start});
      rooms::play("sink_tolvy_water");
      return;
    }
    rooms::play("sink_tolvy_return");
    glide_home(item, 300, false);
    return;
  }
  glide_home(item, 300, true);
}

void Sink::rest_toy() {
  auto toy = item("toy");
  if (!toy) return;
  const Json& items_def = def().value("items", Json::object());
  const Json r = items_def.contains("toy") ? items_def["toy"] : Json::object();
  double x = cx() + r.value("x", 0.0), y = cy() + r.value("y", 0.0);
  window_edges::stand_whole(*toy, x, y);
  const bool at_rest = !toy->props.contains("park_x") ||
                       (std::abs(toy->x - toy->props.value("park_x", 0.0)) < 1e-6 && std::abs(toy->y - toy->props.value("park_y", 0.0)) < 1e-6);
  // A toy in the finger, in the water or on its way back keeps going; it comes home to the new place.
  if (at_rest && carry_of(toy).touch_id < 0 && !toy_floats() && lib_object::tween_slot(*toy, "transition") == 0) toy->x = x, toy->y = y;
  if (toy->props.contains("park_x")) toy->props["park_x"] = x, toy->props["park_y"] = y;
}

void Sink::glide_home(const NodePtr& item, double ms, bool sound_on_arrival) {
  const bool is_toy = item == this->item("toy");
  if (is_toy) toy_look(false);
  const double rotation = is_toy ? std::floor(item->rotation / 360) * 360 - 30 : -30;
  const double px = item->props.value("park_x", item->x), py = item->props.value("park_y", item->y);
  std::weak_ptr<Node> w = item;
  lib_object::cancel_tween_slot(*item, "transition");
  auto id = move(item, {{"x", px}, {"y", py}, {"rotation", rotation}}, ms, "outSine", guard([this, w, sound_on_arrival] {
                   auto n = w.lock();
                   if (!n) return;
                   lib_object::clear_tween_slot(*n, "transition");
                   layers["middle"]->insert(n);
                   if (sound_on_arrival) rooms::play("sink_tap");
                 }));
  lib_object::set_tween_slot(*item, "transition", id);
}

// ---------------------------------------------------------------- making the object

SinkPtr new_sink() {
  auto sink = std::make_shared<Sink>();
  sink->name = "sink";
  sink->on_destroy = [w = std::weak_ptr<Sink>(sink)] {
    if (auto s = w.lock()) {
      s->play_water_loop(false);
      s->sink_plug_sound();
    }
  };
  sink->build();
  rooms::play("sink_tran");
  return sink;
}

// ---------------------------------------------------------------- the reward

void reward_check() {
  Visit& v = visit();
  auto sink = v.sink;
  if (!v.paws_dirty || !sink || !sink->hands || !sink->is_left_cleaned || !sink->is_right_cleaned) return;
  auto& bus = rt().bus();
  Json challenge{{"task", "hands_washed"}};
  bus.post("daily_challenge", challenge);
  lib_stats::set_game_data("sink_last_wash", lib_stats::now());
  if (globals().gamenetworks) globals().gamenetworks->increment_achievement("achievement_hygienist", 1);
  Json action{{"action", "hands_washed"}};
  bus.post("stats_update", action);
}

// ---------------------------------------------------------------- the scene

void SinkScene::create(const engine::scene::SceneEvent&) {
  auto& world = rt().single<engine::physics::World>();
  // No sleeping bodies: the paws' static sensors must still meet a toy that has come to rest.
  world.start(true);
  world.set_gravity(0, 0);
  lib_particles::particles();  // the kit and its per-frame update
  Visit& v = visit();
  if (v.sink) v.sink->destroy();
  v.sink = new_sink();
  view()->insert(v.sink);
  // The kit is cleaned up as the change away begins, before the next scene makes its own
  // effects (a smelly toilet starts its smell while the bathroom is built), so nothing of the
  // next room is swept away with the sink's bubbles and drops.
  if (auto* composer = globals().composer) {
    auto cleaned = cleaned_ = std::make_shared<bool>(false);
    const std::string me = name();
    leave_hook_ = composer->add_hook(engine::scene::HookKind::goto_scene, [composer, cleaned, me](const engine::scene::HookEvent& e) {
      if (*cleaned || e.name == me || composer->current_name() != me) return;
      *cleaned = true;
      lib_particles::clean_up();
    });
  }
  onBackButtonPressed = [this] {
    if (!is_loaded) return;
    is_loaded = false;
    if (auto* c = globals().composer) c->goto_scene("home_bathroom");
  };
}

void SinkScene::show(const engine::scene::SceneEvent& e) {
  if (e.phase != engine::scene::Phase::did) return;
  is_loaded = true;
  auto* c = globals().composer;
  utils::logScreen(c ? c->current_name() : name());
  utils::logEvent("sink_scene", Json{{"minigame_played", "sink_scene"}});
}

void SinkScene::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    is_loaded = false;
    return;
  }
  if (!cleaned_ || !*cleaned_) lib_particles::clean_up();  // left by a change the hook missed
  if (cleaned_) *cleaned_ = true;
  if (auto* composer = globals().composer) {
    const std::string me = name();
    // Removed once the change is over, never from inside its own hide.
    rt().post_to_main([composer, me] {
      if (composer->current_name() != me) composer->remove_scene(me);
    });
  }
}

void SinkScene::destroy(const engine::scene::SceneEvent&) {
  if (auto* composer = globals().composer; composer && leave_hook_) composer->remove_hook(leave_hook_);
  leave_hook_ = 0;
  auto& world = rt().single<engine::physics::World>();
  world.set_gravity(0, 9.8);
  reward_check();
  Visit& v = visit();
  if (v.sink) {
    v.sink->destroy();
    v.sink.reset();
  }
  world.stop();
}

}  // namespace game::rooms::sink_scene

namespace game::rooms {

void register_sink_scene(engine::scene::SceneManager& composer) {
  composer.register_scene("sink_scene", [] { return std::make_shared<sink_scene::SinkScene>(); });
}

}  // namespace game::rooms
