/*
 * Builds the land's birds and runs their behaviour from the choice of kind to the flight away.
 * new_pigeon makes the skeleton and installs the hooks, then set_up picks a kind, dresses the bird
 * and usually starts it. From there each finished clip draws the next one, with current_state
 * deciding between the flying and the idle list. A touch on a seated bird and a change between day
 * and night both lead to fly_off, which leaves a signed speed and a climbing callback on the bird
 * for whoever moves it.
 */
#include "game/land/objects/pigeon.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/land/objects/placeholders.hpp"
#include "game/sound/sounds.hpp"

namespace game::land {

namespace {

// The table is a constant local static, so the pointers bird_kind hands out, and Pigeon::data with
// them, stay valid for the rest of the program.
const std::vector<BirdKind>& kinds() {
  static const std::vector<BirdKind> k = {
      {1, "pigeon", "1", 0.8, 1, 0.5, {"pigeon_01", "pigeon_02"}},
      {2, "sparrow", "2", 0.6, 1, 0.5, {"sparrow_01", "sparrow_02", "sparrow_03"}},
      {3, "tit", "3", 0.6, 1, 0.5, {"tit_01", "tit_02"}},
      {4, "seagull", "4", 1, 2, 0, {"seagull_01", "seagull_02", "seagull_03"}},
      {5, "crow", "5", 0.9, 2, 0.5, {"crow_01", "crow_02", "crow_03"}},
      {6, "bat", "6", 0.6, 2, 0.5, {"bat_01", "bat_02", "bat_03"}},
  };
  return k;
}

double fps() { return double(rt().fps()); }

constexpr const char* kFolder = "images/outside/pigeon/";

}  // namespace

const BirdKind* bird_kind(int id) {
  for (const auto& k : kinds())
    if (k.id == id) return &k;
  return nullptr;
}

// An unknown habitat gives the same empty list as one without birds at that hour. Desert, for
// example, has none by day and kind 6 at night.
std::vector<int> habitat_kinds(const std::string& habitat, bool night) {
  struct Row {
    const char* habitat;
    std::vector<int> day, night;
  };
  static const std::vector<Row> rows = {
      {"country", {2, 3}, {6}}, {"sea", {4}, {}},        {"desert", {}, {6}},  {"woods", {2, 3}, {6}},
      {"suburbs", {1, 2, 3}, {6}}, {"city", {1, 2}, {6}}, {"field", {5}, {}},
  };
  for (const auto& r : rows)
    if (habitat == r.habitat) return night ? r.night : r.day;
  return {};
}

// Pigeon, sparrow and tit share the default lists, as would a name not handled here. No list is
// empty, which next_animation relies on when it draws an index.
const std::vector<std::string>& bird_clips(const std::string& kind, bool flying) {
  static const std::vector<std::string> fly_default{"fly"},
      idle_default{"idle1", "idle2", "idle3", "idle_long1", "idle_long2", "idle_long3"}, fly_crow{"crow_fly"},
      idle_crow{"crow_idle1", "crow_idle2", "crow_idle3"}, fly_gull{"seagull_fly4"},
      idle_gull{"seagull_idle1", "seagull_idle2", "seagull_idle3"}, fly_bat{"bat_fly1", "bat_fly2", "bat_fly3"}, idle_bat{"bat_idle"};
  if (kind == "crow") return flying ? fly_crow : idle_crow;
  if (kind == "seagull") return flying ? fly_gull : idle_gull;
  if (kind == "bat") return flying ? fly_bat : idle_bat;
  return flying ? fly_default : idle_default;
}

// Also serves to dress an existing bird again through the set and setup hooks. A known bird_id
// wins; an unknown one falls back to a draw from the habitat. When neither gives a kind it returns
// before changing anything, so the bird keeps its former look and state.
bool Pigeon::set_up(const Json& o) {
  const BirdKind* k = nullptr;
  if (o.contains("bird_id") && o["bird_id"].is_number_integer()) k = bird_kind(o["bird_id"].get<int>());
  if (!k) {
    const auto list = habitat_kinds(o.value("habitat", Json()).is_string() ? o["habitat"].get<std::string>() : "", night_now());
    if (!list.empty()) k = bird_kind(list[std::size_t(rt().random()(0, (long long)list.size() - 1))]);
  }
  if (!k) return false;
  data = k;
  kind = k->name;
  // Remembered so that day_night can tell a real change from a repeated call.
  is_night = night_now();
  if (spine) {
    spine->set_skin(k->skin);
    // Posed once, so the new kind shows before its first frame.
    if (spine->skeleton) spine->skeleton->update_world_transform();
    // The mirroring is done on the skeleton, a crow getting -0.9 by 0.9, so the bird's own x_scale
    // stays free to show its direction.
    spine->x_scale = -k->scale;
    spine->y_scale = k->scale;
  }
  x = o.value("x", 0.0);
  y = o.value("y", 0.0);
  // Has to come after data is set, because the shadow takes its size and offset from the kind.
  set_shadow(o.value("shadow", Json()).is_boolean() && o["shadow"].get<bool>());
  disabled = false;
  enabled = true;
  if (!o.value("dont_start", false) && !o.value("no_autostart", false) && start) start(true);
  return true;
}

// The old shadow goes first in every case, so a change of kind never leaves two or one of the
// wrong size. A scale of 0.6 gives an image 18 by 3.6.
void Pigeon::set_shadow(bool on) {
  if (shadow) {
    shadow->remove_self();
    shadow.reset();
    items.erase("shadow");
  }
  if (!on || !data) return;
  auto made = LibObject::add_image(Json{{"image", "images/outside/bush_shadow.png"}, {"width", 30 * data->scale}, {"height", 6 * data->scale}}, nullptr);
  if (!made.object) return;
  shadow = made.object;
  shadow->name = "shadow";
  shadow->x = data->shadow_x;
  shadow->y = data->shadow_y;
  shadow->alpha = 0.4;
  insert(0, shadow);
  items["shadow"] = shadow;
}

void Pigeon::next_animation(const std::string& state) {
  const auto& list = bird_clips(kind, state == "fly");
  clip = list[std::size_t(rt().random()(0, (long long)list.size() - 1))];
  // Set before the clip starts, because the completion handler reads it to choose the next list.
  current_state = state;
  if (spine && spine->state) spine->state->set_animation(0, clip, false);
}

// Does nothing when the bird is already in the wanted state, so a running clip is not cut short.
void Pigeon::fly(bool on) {
  if (on && current_state != "fly") next_animation("fly");
  else if (!on && current_state == "fly") next_animation();
}

// Speeds are steps per frame tuned for 30 frames a second. At 60 a draw of 4 becomes 2, which
// covers the same distance in a second.
double Pigeon::own_speed(bool fast) const {
  const int v = fast ? int(rt().random()(3, 5)) : int(rt().random()(2, 4));
  return v * 30.0 / fps();
}

double Pigeon::get_fly_height() const { return rt().screen().screen_origin_y() + double(rt().random()(100, 150)); }

void Pigeon::play_bird_sound() const {
  // Without this check an empty list would be drawn from with an upper bound of -1.
  if (!data || data->sounds.empty()) return;
  sounds::play_sound(data->sounds[std::size_t(rt().random()(0, (long long)data->sounds.size() - 1))]);
}

void Pigeon::fly_off(std::optional<int> dir, std::optional<double> s) {
  // Just the sign of dir counts, and zero means right; without it the bird keeps the way it faces.
  // A bird already in the air takes the new speed and direction but neither climbs nor calls
  // again.
  const int d = dir ? (*dir < 0 ? -1 : 1) : (x_scale < 0 ? -1 : 1);
  speed = d * std::abs(s ? *s : own_speed(true));
  x_scale = std::abs(x_scale) * d;
  if (current_state != "fly") {
    const double target = get_fly_height(), from = y;
    fly(true);
    is_flying = true;
    set_shadow(false);
    // The climb lasts as many steps as its height divided by the speed: from 260 to 120 at speed 4
    // is 35 steps. At least one step keeps the division by n valid.
    const int n = std::max(1, int(std::abs((target - from) / speed)));
    auto k = std::make_shared<int>(0);
    std::weak_ptr<engine::display::Node> wme = weak_from_this();
    // The bird owns this callback, so it holds the bird weakly; a strong pointer would keep the
    // bird alive through itself.
    speed_callback = [wme, k, n, from, target] {
      auto me = std::static_pointer_cast<Pigeon>(wme.lock());
      if (!me) return;
      ++*k;
      const double t = double(*k) / n;
      // A quarter sine rises fast and levels out at the top. Halfway through a climb from 260 to
      // 120 the bird is already at about 161.
      me->y = from + (target - from) * std::sin(t * M_PI / 2);
      if (*k >= n) me->speed_callback = nullptr;
    };
    play_bird_sound();
  }
}

bool Pigeon::touch(const engine::TouchEvent& e) {
  if (!enabled || disabled || killed || !listening) return false;
  if (e.phase != engine::TouchPhase::began) return true;
  if (current_state == "fly") {
    play_bird_sound();
    ++touch_cnt;
    if (touch_cnt <= 3) {
      // Three touches turn the bird round, each a quarter faster: 4, -5, 6.25, about -7.8. The
      // fourth still makes it call, then it stops listening.
      speed = -speed * 1.25;
      x_scale = -x_scale;
    } else {
      listening = false;
    }
  } else if (current_state == "idle") {
    fly_off();
  }
  return true;
}

void Pigeon::day_night(bool night) {
  if (current_state == "preload" || is_night == night) return;
  // Set before the flight so that touches can no longer turn the leaving bird back; set_up clears
  // it.
  disabled = true;
  double cx = 0, cy = 0;
  local_to_content(0, 0, cx, cy);
  fly_off(cx > 240 ? 1 : -1, double(rt().random()(4, 5)) * 30.0 / fps());
}

std::shared_ptr<Pigeon> new_pigeon(const Json& options) {
  auto b = std::make_shared<Pigeon>();
  std::weak_ptr<engine::display::Node> wb = b;
  lib_object_spine::Params p;
  p.json_filename = std::string(kFolder) + "pigeon_skeleton";
  p.images_dir = kFolder;
  p.animation_mode = "manual";
  p.play_event_sounds = true;
  b->spine = lib_object_spine::new_spine_object(p);
  b->spine->name = "skeleton";
  b->spine->object_name = "outside_bird";
  b->spine->play_spine_event_sound_condition = [wb] {
    auto me = wb.lock();
    return me && engine::display::shown_in_tree(*me);
  };
  b->spine->on_spine_event = [wb](const lib_object_spine::SpineEvent& e) {
    auto me = std::static_pointer_cast<Pigeon>(wb.lock());
    if (!me || e.phase != "onComplete" || e.trackIndex != 0) return;
    // Keeps the chain going in the present state; completions on other tracks are ignored above so
    // they cannot cut in.
    me->next_animation(me->current_state == "fly" ? "fly" : "idle");
  };
  b->spine->create();
  b->insert(b->spine);
  b->drawing = b->spine;
  b->start = [wb](bool on) {
    auto me = std::static_pointer_cast<Pigeon>(wb.lock());
    if (!me) return;
    me->listening = on;
    if (me->spine) me->spine->start(on);
    if (on) me->next_animation(me->is_flying ? "fly" : "idle");
  };
  b->set = [wb](const Json& o) {
    if (auto me = std::static_pointer_cast<Pigeon>(wb.lock())) me->set_up(o);
  };
  b->setup = [wb](const Json& o) {
    auto me = std::static_pointer_cast<Pigeon>(wb.lock());
    return me && me->set_up(o);
  };
  b->fly_away = [wb](int dir) {
    if (auto me = std::static_pointer_cast<Pigeon>(wb.lock())) me->fly_off(dir);
  };
  b->random_speed = [wb] {
    auto me = std::static_pointer_cast<Pigeon>(wb.lock());
    return me ? me->own_speed(false) : 2.0;
  };
  b->set_darkness = [wb](bool night, bool) {
    if (auto me = std::static_pointer_cast<Pigeon>(wb.lock())) me->day_night(night);
  };
  b->add_touch_listener([wb](const engine::TouchEvent& e) {
    auto me = std::static_pointer_cast<Pigeon>(wb.lock());
    return me && me->touch(e);
  });
  // Comes last because set_up needs the skeleton and calls the start hook. If no kind fits, the
  // bird is dropped here.
  if (!b->set_up(options)) return nullptr;
  return b;
}

}  // namespace game::land
