/*
 * Builds the touchable props of the room from the "props" data and places them in the room's
 * middle layer. A factory assembles each prop from pictures that stand on their base line, stores
 * them by key in the prop's items, and adds a touch listener that holds the prop weakly. Touches
 * then toggle pictures, start named transition chains or move the prop, with flags guarding
 * against a second start where a motion must finish first. The pot and the tissue box also keep a
 * weak link to the room, since a carried pot and a torn sheet go to its front layer.
 */
#include "game/spa/spa_nose_props.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "game/core/globals.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/rooms/room_scene.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/spa/reception_props.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;

namespace {
constexpr const char* kNose = "images/spa/nose/";
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double at(const Json& j, const char* k, std::size_t i, double f) { return utils::number_at(j, k, i, f); }
// The fallback object is static because a reference is returned. A missing or non-object entry
// therefore reads as an empty object, and the numeric lookups made on it yield the defaults given
// by the callers.
const Json& prop(const char* k) {
  static const Json empty = Json::object();
  const Json& d = nose_data();
  if (!d.contains("props") || !d["props"].contains(k) || !d["props"][k].is_object()) return empty;
  return d["props"][k];
}
// A picture standing on its base (its origin is its bottom centre) in `into`.
NodePtr stand(lib_object::LibObject& owner, engine::display::Group& into, const std::string& key, const std::string& file, double w,
              double h, double x = 0, double y = 0) {
  // A bare file name is looked up in the nose folder, while a name containing a slash is taken as
  // a complete path, which lets props borrow pictures from other rooms.
  auto img = std::make_shared<Image>(file.find('/') == std::string::npos ? kNose + file : file, w, h);
  img->name = key;
  img->anchor_y = 1;
  img->x = x;
  img->y = y;
  into.insert(img);
  // The picture is registered with the owner even when it is inserted into another group, so
  // listeners and chains can find it by key.
  owner.items[key] = img;
  return img;
}
// The height is a quarter of the width, and the base is lowered by half that height, which centres
// the shadow on the prop's base line. A width of 40 gives a height of 10 with its base at y 5, so
// it spans -5 to 5.
NodePtr shadow(lib_object::LibObject& owner, double w) {
  auto s = stand(owner, owner, "shadow", "images/spa/reception/shadow.png", w, w * 0.25, 0, w * 0.125);
  s->set_blend("multiply");
  s->alpha = 0.4;
  return s;
}
engine::display::GroupPtr as_group(lib_object::LibObject& o) { return std::static_pointer_cast<engine::display::Group>(o.shared_from_this()); }
// Runs fn only when a touch begins, yet returns true for the other phases too.
void on_began(const NodePtr& n, std::function<void()> fn) {
  n->add_touch_listener([fn](const TouchEvent& e) {
    if (e.phase == TouchPhase::began) fn();
    return true;
  });
}
}  // namespace

// ---- candle ----

void NoseCandle::glow(int index, bool on, bool instant) {
  const Json& c = prop("candle");
  auto fire = groups["fire_" + std::to_string(index)];
  if (!fire) return;
  const std::string slot = "switch_" + std::to_string(index);
  // A switch in the other direction may still be waiting or running in this slot. Without the
  // cancel, an old fade-in could finish after an instant switch-off and leave the flame lit.
  cancel_transition(slot);
  const double a = on ? 1 : 0, s = on ? 1 : 0.1;
  if (instant) {
    fire->alpha = a;
    fire->x_scale = fire->y_scale = s;
  } else {
    engine::tween::Params p(num(c, "ms", 250), "outSine");
    // Flames light from first to last and go out from last to first. With the default delays,
    // lighting waits 0, 75 and 150 ms for flames 1, 2 and 3, and putting out waits 100, 50 and 0
    // ms.
    p.delay = on ? (index - 1) * num(c, "on_delay", 75) : (3 - index) * num(c, "off_delay", 50);
    transitions.set(slot, lib_object::tweens().to(fire, {{"alpha", a}, {"xScale", s}, {"yScale", s}}, p));
  }
  // The flicker effect is set or removed at once, not after the tween's delay. The speed is drawn
  // separately for each picture, so glow and flame need not flicker in step.
  for (auto& part : fire->children()) {
    if (on) {
      const bool is_glow = part->name == "glow";
      part->set_effect("flag_shader_h");
      part->set_number("effect.amount", is_glow ? 0.025 : 0.005);
      part->set_number("effect.intensity", 4);
      part->set_number("effect.speed", 10 + static_cast<double>(rt().random()(-1, 1)));
      part->set_number("effect.offset", is_glow ? 0 : 1);
    } else {
      part->set_effect("");
    }
  }
  // An instant switch ends here, without smoke or sound, which is what the factory relies on when
  // it sets the starting state.
  if (instant) return;
  if (!on) {
    lib_particles::Options o;
    o.group = as_group(*this);
    o.x = fire->x;
    o.y = fire->y;
    o.stop = true;
    o.play = true;
    o.one_shot = true;
    lib_particles::spa_nose_candle_smoke_particles(o);
  }
  rooms::play(on ? "candle_on" : "candle_off");
}

void NoseCandle::turn(bool on, bool instant) {
  // The flag holds the requested state, not the visible one, so a tap during the tweens reverses
  // the direction straight away.
  is_on = on;
  for (int i = 1; i <= 3; ++i) glow(i, on, instant);
}

static std::shared_ptr<NoseCandle> new_candle() {
  const Json& c = prop("candle");
  auto k = std::make_shared<NoseCandle>();
  k->name = "candle";
  stand(*k, *k, "candle_body", "nose_candle.png", num(c, "w", 44), num(c, "h", 40));
  const Json flames = c.value("flame", Json::array());
  for (int i = 1; i <= 3; ++i) {
    auto fire = k->add_group("fire_" + std::to_string(i));
    fire->name = "fire_" + std::to_string(i);
    // A flame without an entry in the data falls back to 0, -40. With two entries listed, flames 1
    // and 2 use them and flame 3 takes the fallback.
    const Json f = flames.size() >= static_cast<std::size_t>(i) ? flames[i - 1] : Json::array({0, -40});
    fire->x = f[0].get<double>();
    fire->y = f[1].get<double>();
    auto glow = std::make_shared<Image>("images/spa/pool/candle_glow_overlay.png", num(c, "glow_w", 26), num(c, "glow_h", 26));
    glow->name = "glow";
    glow->alpha = 0.5;
    glow->anchor_y = 0.75;
    glow->set_blend("add");
    fire->insert(glow);
    auto flame = std::make_shared<Image>("images/spa/pool/candle_fire.png", num(c, "flame_w", 12), num(c, "flame_h", 18));
    flame->name = "flame";
    flame->anchor_y = 1;
    fire->insert(flame);
  }
  // The candle owns its listener, so capturing a shared pointer here would make the candle keep
  // itself alive.
  std::weak_ptr<NoseCandle> w = k;
  on_began(k, [w] {
    if (auto s = w.lock()) s->turn(!s->is_on, false);
  });
  // Must come after the loop, because glow looks up the fire groups and skips those it does not
  // find. It leaves the flames at alpha 0 and a tenth of their size.
  k->turn(false, true);
  k->on_destroy = [] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_nose_candle_smoke_particles(o);
  };
  return k;
}

// ---- incense and computer ----

static std::shared_ptr<lib_object::LibObject> new_aroma() {
  const Json& a = prop("aroma");
  auto k = std::make_shared<lib_object::LibObject>();
  k->name = "aroma";
  stand(*k, *k, "off", "nose_incense_off.png", num(a, "w", 24), num(a, "h", 70));
  // The visibility of this picture is the only record of whether the incense is lit; the listener
  // reads it and flips both pictures together.
  stand(*k, *k, "on", "nose_incense_on.png", num(a, "w", 24), num(a, "h", 70))->is_visible = false;
  std::weak_ptr<lib_object::LibObject> w = k;
  on_began(k, [w, a] {
    auto s = w.lock();
    if (!s) return;
    const bool now_on = !s->items["on"]->is_visible;
    s->items["on"]->is_visible = now_on;
    s->items["off"]->is_visible = !now_on;
    rooms::play(now_on ? "incense_lit" : "incense_off");
    lib_particles::Options o;
    // Stop is requested in both directions; the group, position and play request are added only
    // when the incense is lit.
    o.stop = true;
    if (now_on) {
      o.group = std::static_pointer_cast<engine::display::Group>(s);
      o.x = at(a, "smoke", 0, 13);
      o.y = at(a, "smoke", 1, -57);
      o.play = true;
    }
    lib_particles::spa_stick_smoke_particles(o);
  });
  k->on_destroy = [] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_stick_smoke_particles(o);
  };
  return k;
}

static std::shared_ptr<lib_object::LibObject> new_computer() {
  const Json& c = prop("computer");
  auto k = std::make_shared<lib_object::LibObject>();
  k->name = "computer";
  stand(*k, *k, "mouse_shadow", "images/spa/reception/shadow.png", 16, 4, at(c, "mouse", 0, -40), 1)->alpha = 0.4;
  // The data gives the middle of the mouse's height, while the picture is placed by its base,
  // hence the extra 4, half of its height of 8. The default -4 puts the base at 0.
  stand(*k, *k, "mouse", "images/spa/reception/computer_mouse.png", 12, 8, at(c, "mouse", 0, -40), at(c, "mouse", 1, -4) + 4);
  stand(*k, *k, "off", "nose_computer_off.png", num(c, "w", 60), num(c, "h", 48));
  stand(*k, *k, "on", "nose_computer_on.png", num(c, "w", 60), num(c, "h", 48))->is_visible = false;
  std::weak_ptr<lib_object::LibObject> w = k;
  on_began(k, [w] {
    auto s = w.lock();
    if (!s) return;
    const bool now_on = !s->items["on"]->is_visible;
    s->items["on"]->is_visible = now_on;
    s->items["off"]->is_visible = !now_on;
    rooms::play(now_on ? "computer_on" : "computer_off");
  });
  return k;
}

// ---- flowers and pen cup ----

void NoseRose::bounce() {
  // Taps are ignored until the last step of the second flower chain clears the flag, 1350 ms after
  // the start.
  if (is_bouncing) return;
  const Json& r = prop(index == 1 ? "rose_1" : "rose_2");
  rooms::play(utils::text_field(r, "sound", index == 1 ? "big_flower_touch" : "small_flower_touch"));
  is_bouncing = true;
  auto flower = items["flower"];
  std::weak_ptr<NoseRose> w = std::static_pointer_cast<NoseRose>(shared_from_this());
  const double h = num(r, "h", 48);
  // Petals start once the squash is done, from 70 % of the squashed height.
  chain(*this, "bounce_rose", flower, {{{{"xScale", 1.2}, {"yScale", 0.8}}, 200, "outSine"}}, [w, h] {
    auto s = w.lock();
    // The flower may have been destroyed while the squash ran, so this is checked before particles
    // and a new chain are attached to it.
    if (!s || s->destroyed()) return;
    lib_particles::Options o;
    o.group = std::static_pointer_cast<engine::display::Group>(s);
    o.x = 0;
    // The scale is read after the squash, when it is 0.8. A height of 50 gives -0.7 * 50 * 0.8 =
    // -28, that is 28 above the base.
    o.y = -0.7 * h * s->items["flower"]->y_scale;
    o.play = true;
    lib_particles::spa_flower_particles(o);
    // Reuses the slot of the squash, which has ended by now. The flower stretches and rises 15,
    // lands squashed, then springs back to its normal scale; y is already 0 before that last step.
    chain(*s, "bounce_rose", s->items["flower"],
          {{{{"xScale", 0.9}, {"yScale", 1.1}, {"y", -15}}, 200, "outSine"},
           {{{"xScale", 1.2}, {"yScale", 0.8}, {"y", 0}}, 200, "inSine"},
           {{{"xScale", 1}, {"yScale", 1}}, 750, "outElastic"}},
          [w] {
            if (auto q = w.lock()) q->is_bouncing = false;
          });
  });
  // Runs beside the two flower chains in a slot of its own. Its steps of 200, 200, 200 and 750 ms
  // match theirs, so the shadow is smallest and faintest when the flower is highest; change the
  // durations together.
  chain(*this, "bounce_shadow", items["shadow"],
        {{{{"xScale", 1.1}, {"yScale", 1.1}}, 200, "outSine"},
         {{{"xScale", 0.3}, {"yScale", 0.3}, {"alpha", 0.2}}, 200, "outSine"},
         {{{"xScale", 1.2}, {"yScale", 1.2}, {"alpha", 0.4}}, 200, "inSine"},
         {{{"xScale", 1}, {"yScale", 1}}, 750, "outElastic"}});
}

static std::shared_ptr<NoseRose> new_rose(int index) {
  const Json& r = prop(index == 1 ? "rose_1" : "rose_2");
  auto k = std::make_shared<NoseRose>();
  k->index = index;
  k->name = "rose_" + std::to_string(index);
  shadow(*k, num(r, "shadow_w", 40));
  stand(*k, *k, "flower", utils::text_field(r, "image", "nose_flower1.png"), num(r, "w", 40), num(r, "h", 60));
  std::weak_ptr<NoseRose> w = k;
  on_began(k, [w] {
    if (auto s = w.lock()) s->bounce();
  });
  k->on_destroy = [] {
    lib_particles::Options o;
    o.destroy = true;
    lib_particles::spa_flower_particles(o);
  };
  return k;
}

static std::shared_ptr<lib_object::LibObject> new_pens() {
  const Json& c = prop("pens");
  auto k = std::make_shared<lib_object::LibObject>();
  k->name = "pens";
  const double w = num(c, "w", 30), h = num(c, "h", 34);
  shadow(*k, w + 6);
  // The pens are added between the back and the front of the cup, so that they appear to stand
  // inside it.
  stand(*k, *k, "back", "nose_pens_back.png", w, h);
  stand(*k, *k, "pen_1", "nose_pens1.png", w, h);
  stand(*k, *k, "pen_2", "nose_pens2.png", w, h);
  stand(*k, *k, "front", "nose_pens_front.png", w, h);
  std::weak_ptr<lib_object::LibObject> wk = k;
  on_began(k, [wk] {
    auto s = wk.lock();
    if (!s || s->props.value("is_busy", false)) return;
    s->props["is_busy"] = true;
    rooms::play("brush_glass_touch");
    // Handed to both pen chains. They take 150 + 350 and 180 + 320 ms, 500 each, so it does not
    // matter which one clears the flag first.
    auto done = [wk] {
      if (auto q = wk.lock()) q->props["is_busy"] = false;
    };
    chain(*s, "jump_back", s->items["back"], {{{{"y", -30}}, 150, "outSine"}, {{{"y", 0}}, 350, "myOutBounceOnce"}});
    chain(*s, "jump_front", s->items["front"], {{{{"y", -30}}, 150, "outSine"}, {{{"y", 0}}, 350, "myOutBounceOnce"}});
    // The pens rise 46 and 40 while the cup rises 30, so they slide 16 and 10 out of it at the top
    // of the hop.
    chain(*s, "jump_pen_2", s->items["pen_2"], {{{{"y", -46}}, 150, "outSine"}, {{{"y", 0}}, 350, "myOutBounceOnce"}}, done);
    chain(*s, "jump_pen_1", s->items["pen_1"], {{{{"y", -40}}, 180, "outSine"}, {{{"y", 0}}, 320, "myOutBounceOnce"}}, done);
    chain(*s, "scale_shadow", s->items["shadow"],
          {{{{"alpha", 0.15}, {"xScale", 0.6}, {"yScale", 0.6}}, 150, "outSine"},
           {{{"alpha", 0.4}, {"xScale", 1}, {"yScale", 1}}, 350, "myOutBounceOnce"}});
  });
  return k;
}

// ---- neti pot ----

static std::shared_ptr<lib_object::LibObject> new_pot(const std::shared_ptr<NoseRoom>& room) {
  const Json& c = prop("pot");
  auto k = std::make_shared<lib_object::LibObject>();
  k->name = "pot";
  const double w = num(c, "w", 44), h = num(c, "h", 30);
  stand(*k, *k, "shadow", "neti_pot_shadow.png", w + 6, 8, 0, 4);
  stand(*k, *k, "pot", "neti_pot.png", w, h);
  std::weak_ptr<lib_object::LibObject> wk = k;
  std::weak_ptr<NoseRoom> wr = room;
  k->add_touch_listener([wk, wr](const TouchEvent& e) {
    auto s = wk.lock();
    auto r = wr.lock();
    if (!s || !r) return true;
    Json& p = s->props;
    if (e.phase == TouchPhase::began) {
      s->set_focus(e.id);
      rooms::play("can_pickup");
      // Home is recorded on the first grab only. A later grab can catch the pot on its way back,
      // where its position is not its home.
      if (!p.contains("home_x")) {
        p["home_x"] = s->x;
        p["home_y"] = s->y;
      }
      // The flight home ends by moving the pot to the middle layer, which must not happen while it
      // is held again.
      s->cancel_transition("home");
      rooms::move_keeping_place(s, *r->layers["front"]);
      // The grip offset is measured after the change of layer, in the coordinates of the new
      // parent. With the finger at 110 and the pot at 100, dx is 10, so a finger moved to 130 puts
      // the pot at 120.
      double lx = 0, ly = 0;
      s->parent()->content_to_local(e.x, e.y, lx, ly);
      p["dx"] = lx - s->x;
      p["dy"] = ly - s->y;
      p["start_x"] = e.x;
      p["start_y"] = e.y;
      p["held"] = true;
      if (auto pet = r->pet()) pet->set_eyes_target(s);
      return true;
    }
    if (!p.value("held", false)) return true;
    if (e.phase == TouchPhase::moved) {
      double lx = 0, ly = 0;
      s->parent()->content_to_local(e.x, e.y, lx, ly);
      s->x = lx - p.value("dx", 0.0);
      s->y = ly - p.value("dy", 0.0);
      // The shadow fades once per carry, and only after the finger has travelled more than 1 from
      // where it began, so a plain tap leaves it alone.
      if (!p.value("shadow_hiden", false) &&
          std::hypot(e.x - p.value("start_x", 0.0), e.y - p.value("start_y", 0.0)) > 1) {
        p["shadow_hiden"] = true;
        chain(*s, "shadow", s->items["shadow"], {{{{"alpha", 0}, {"xScale", 0.5}, {"yScale", 0.5}}, 100, "outSine"}});
      }
      return true;
    }
    // Reached for any phase other than began and moved while the pot is held.
    s->release_focus(e.id);
    p["held"] = false;
    rooms::play("can_drop");
    if (p.value("shadow_hiden", false)) {
      p["shadow_hiden"] = false;
      chain(*s, "shadow", s->items["shadow"], {{{{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, 150, "inSine", 150}});
    }
    // Home in room coordinates: the front and middle layers share the room's origin.
    chain(*s, "home", s, {{{{"x", p.value("home_x", 0.0)}, {"y", p.value("home_y", 0.0)}}, 250, ""}}, [wk, wr] {
      // The pot returns to the middle layer only on arrival, so it stays in the front layer
      // throughout the flight.
      auto q = wk.lock();
      auto rr = wr.lock();
      if (q && rr && !rr->destroyed()) rooms::move_keeping_place(q, *rr->layers["middle"]);
    });
    r->free_eyes();
    return true;
  });
  return k;
}

// ---- tissue box ----

bool PaperBox::touch(const TouchEvent& e) {
  // Closed from the moment a sheet is torn off until the next one has fully risen.
  if (!can_touch) return false;
  auto sheet = items["paper"];
  auto sheet_shadow = items["paper_shadow"];
  const Json& c = prop("paper_box");
  const double rest = num(c, "sheet_y", -24);
  if (e.phase == TouchPhase::began) {
    set_focus(e.id);
    held = true;
    cancel_transition("paper");
    cancel_transition("paper_shadow");
    return false;
  }
  if (!held) return false;
  if (e.phase == TouchPhase::moved) {
    // The upper edge of the resting sheet is measured once, in content coordinates, and then kept.
    // It is computed from the rest height rather than the current y, so a sheet caught while
    // sliding back gives the same edge.
    if (!has_end_y) {
      double cx = 0, cy = 0;
      local_to_content(sheet->x, rest - sheet->height(), cx, cy);
      towel_end_y = cy;
      has_end_y = true;
    }
    // Negative when the finger is above the resting edge. With rest at -24 and the default tear of
    // 17, a d of -10 lifts the sheet to -34, a d of -18 tears it, and a positive d leaves it at
    // rest.
    const double d = e.y - towel_end_y;
    sheet->y = rest + std::min(0.0, d);
    sheet_shadow->is_visible = true;
    sheet_shadow->y = sheet->y + num(c, "shadow_dy", -15);
    if (d < -num(c, "tear", 17)) {
      // The order matters: new_paper reads the position of the pulled sheet, which check_paper
      // then resets for the next one.
      new_paper(e);
      check_paper();
    }
    return false;
  }
  release_focus(e.id);
  held = false;
  chain(*this, "paper", sheet, {{{{"y", rest}}, 250, ""}});
  chain(*this, "paper_shadow", sheet_shadow, {{{{"y", rest + num(c, "shadow_dy", -15)}}, 250, ""}});
  return false;
}

void PaperBox::new_paper(const TouchEvent& e) {
  // The box lets go of the touch before the same event is handed to the room with the torn sheet.
  release_focus(e.id);
  held = false;
  can_touch = false;
  auto r = room.lock();
  // Without a room no sheet is torn off, but the caller still runs check_paper, which opens the
  // box again.
  if (!r) return;
  double cx = 0, cy = 0;
  // The base of the sheet goes from box to content to front layer coordinates, so the torn sheet
  // appears exactly where the pulled one was.
  local_to_content(items["paper"]->x, items["paper"]->y, cx, cy);
  double lx = 0, ly = 0;
  r->layers["front"]->content_to_local(cx, cy, lx, ly);
  r->tear_sheet(lx, ly, e);
}

void PaperBox::check_paper() {
  const Json& c = prop("paper_box");
  const double rest = num(c, "sheet_y", -24), sd = num(c, "shadow_dy", -15);
  auto sheet = items["paper"];
  auto sh = items["paper_shadow"];
  // The same picture serves as the next sheet. It starts 3 lower at half height and grows upward
  // from its base: with the default sizes its top goes from -34 to -50 in 250 ms.
  sheet->y = rest + 3;
  sheet->y_scale = 0.5;
  sh->y = rest + 3 + sd;
  sh->y_scale = 0.5;
  sheet->is_visible = sh->is_visible = true;
  std::weak_ptr<PaperBox> w = std::static_pointer_cast<PaperBox>(shared_from_this());
  chain(*this, "paper", sheet, {{{{"y", rest}, {"yScale", 1}}, 250, ""}}, [w] {
    if (auto s = w.lock()) s->can_touch = true;
  });
  chain(*this, "paper_shadow", sh, {{{{"y", rest + sd}, {"yScale", 1}}, 250, ""}});
}

static std::shared_ptr<PaperBox> new_paper_box(const std::shared_ptr<NoseRoom>& room) {
  const Json& c = prop("paper_box");
  auto k = std::make_shared<PaperBox>();
  k->name = "paper_box";
  // Kept weakly, because the room holds the box in its items.
  k->room = room;
  const double w = num(c, "w", 52), h = num(c, "h", 30);
  auto sh = stand(*k, *k, "box_shadow", "nose_tissues_shadow.png", w + 8, 8, 0, 4);
  sh->set_blend("multiply");
  sh->alpha = 0.9;
  stand(*k, *k, "bg", "paper_box_bg.png", w, h);
  const double rest = num(c, "sheet_y", -24);
  auto ps = stand(*k, *k, "paper_shadow", "paper_shadow.png", num(c, "sheet_w", 26), num(c, "sheet_h", 26), 0, rest + num(c, "shadow_dy", -15));
  ps->alpha = 0.75;
  // Hidden until the first pull; touch and check_paper show it and nothing here hides it again.
  ps->is_visible = false;
  stand(*k, *k, "paper", "paper.png", num(c, "sheet_w", 26), num(c, "sheet_h", 26), 0, rest);
  // Added after the sheet so that the front of the box covers the sheet's lower part.
  stand(*k, *k, "fg", "paper_box_fg.png", w, h);
  std::weak_ptr<PaperBox> wk = k;
  k->add_touch_listener([wk](const TouchEvent& e) {
    auto s = wk.lock();
    return s ? s->touch(e) : false;
  });
  return k;
}

void add_nose_props(const std::shared_ptr<NoseRoom>& room) {
  const Json& pos = nose_data()["room"].value("props", Json::object());
  auto place = [&](const std::shared_ptr<lib_object::LibObject>& p) {
    // The prop's name is both the key of its position in the data and its key in the room's items,
    // so a renamed prop loses its place and falls back to 0, 0.
    p->x = at(pos, p->name.c_str(), 0, 0);
    p->y = at(pos, p->name.c_str(), 1, 0);
    room->layers["middle"]->insert(p);
    room->items[p->name] = p;
  };
  place(new_computer());
  place(new_candle());
  place(new_aroma());
  place(new_rose(1));
  place(new_rose(2));
  place(new_pot(room));
  place(new_paper_box(room));
  place(new_pens());
}

}  // namespace game::spa
