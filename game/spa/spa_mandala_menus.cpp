// The mandala table's two pickers: the wheel of mandala thumbnails on the left and the strip of
// 30 brushes on the right. Both are dragged up and down, wrap around without end and glide a
// chosen item to their centre; the strip coasts after a flick.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_object.hpp"
#include "game/sound/sounds.hpp"
#include "game/spa/spa_mandala.hpp"

namespace game::spa::mandala {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Group;
using engine::display::Image;
namespace tw = engine::tween;

namespace {

constexpr double kSlideGap = 55, kWheelWrap = 246, kBrushGap = 32, kStripWrap = 500;
constexpr double kDragStart = 5;

// The finger's y in the menu's coordinates.
double local_y(const Menu& m, const TouchEvent& e) {
  double lx = 0, ly = 0;
  m.content_to_local(e.x, e.y, lx, ly);
  return ly;
}

// What one touch on a slide or a brush remembers: the item's offset from the finger, where the
// touch began, the point the move sound last played at, and whether it has become a drag.
struct Grip {
  double diff = 0, start = 0, point = 0;
  bool dragging = false, held = false;
};

// A menu's own part of a touch on one of its items; the common part (stopping the glide, taking
// the touch, letting it go) is `listen`'s. fy is the finger's y in the menu's coordinates.
struct Handlers {
  std::function<bool(const Table&)> may_begin;
  std::function<void(Menu&, Slide&, Grip&, const TouchEvent&, double fy)> began, moved, released;
};

void listen(const std::shared_ptr<Menu>& m, const std::shared_ptr<Slide>& s, Handlers h) {
  std::weak_ptr<Menu> wm = m;
  std::weak_ptr<Slide> ws = s;
  auto grip = std::make_shared<Grip>();
  s->node->add_touch_listener([wm, ws, grip, h](const TouchEvent& e) {
    auto menu = wm.lock();
    auto slide = ws.lock();
    auto table = menu ? menu->table.lock() : nullptr;
    if (!slide || !table) return false;
    menu->stop_glide();
    const double fy = local_y(*menu, e);
    const bool automatic = e.id < 0;  // the selection made at build time
    if (e.phase == TouchPhase::began) {
      if (h.may_begin && !h.may_begin(*table)) return false;
      if (!automatic) slide->node->set_focus(e.id);
      *grip = Grip{slide->node->y - fy, fy, fy, false, true};
      slide->touch_index = slide->index;
      if (h.began) h.began(*menu, *slide, *grip, e, fy);
      return true;
    }
    if (!grip->held) return true;
    if (e.phase == TouchPhase::moved) {
      if (std::abs(fy - grip->start) > kDragStart) grip->dragging = true;
      h.moved(*menu, *slide, *grip, e, fy);
      return true;
    }
    grip->held = false;
    if (!automatic) slide->node->release_focus(e.id);
    h.released(*menu, *slide, *grip, e, fy);
    return true;
  });
}

// The move sound of an item, at most once a 5-unit step and never over itself.
void move_sound(Slide& s, Grip& g, double fy, const char* sound) {
  if (std::abs(fy - g.point) <= kDragStart || s.node->props.contains("full_sound_channel")) return;
  sounds::play_full_sound(s.node, sound);
  g.point = fy;
}

}  // namespace

void Menu::stop_glide() {
  if (glide_frame) rt().remove_stage(glide_frame);
  glide_frame = 0;
}

void Menu::start_glide(const std::shared_ptr<Slide>& s) {
  stop_glide();
  target = s;
  std::weak_ptr<Menu> w = std::static_pointer_cast<Menu>(shared_from_this());
  glide_frame = rt().on_enter_frame([w](const engine::FrameInfo&) {
    auto m = w.lock();
    if (!m) return;
    if (auto* mm = dynamic_cast<MandalaMenu*>(m.get())) mm->glide_step();
    else if (auto* cm = dynamic_cast<ColorsMenu*>(m.get())) cm->glide_step();
  });
}

void Menu::destroy() {
  stop_glide();
  target.reset();
  LibObject::destroy();
}

// ---- the mandala menu ----

void MandalaMenu::layout(const Slide* ref, double o) {
  const int n = static_cast<int>(slides.size());
  const int ref_index = ref ? ref->touch_index : 1;
  for (auto& s : slides) {
    s->y = o + (s->index - ref_index) * kSlideGap;
    if (s->y <= -kWheelWrap) {
      s->index += n;
      s->y = o + (s->index - ref_index) * kSlideGap;
    } else if (s->y >= kWheelWrap) {
      s->index -= n;
      s->y = o + (s->index - ref_index) * kSlideGap;
    }
    const double d = std::abs(s->y);
    const double sc = std::max(0.01, 1 - 0.8 * d / 220);
    s->node->x_scale = s->node->y_scale = sc;
    s->shown_y = s->y * std::pow(sc, 0.6);
    s->node->y = s->shown_y;
  }
  auto by_d = slides;
  std::stable_sort(by_d.begin(), by_d.end(), [](const auto& a, const auto& b) { return std::abs(a->y) > std::abs(b->y); });
  for (auto& s : by_d) to_front(s->node.get());
  std::stable_sort(slides.begin(), slides.end(), [](const auto& a, const auto& b) { return a->shown_y < b->shown_y; });
}

std::shared_ptr<Slide> MandalaMenu::slide_of(int id) const {
  for (const auto& s : slides)
    if (s->id == id) return s;
  return nullptr;
}

void MandalaMenu::glide_step() {
  if (!target) return stop_glide();
  const double o = 0.9 * target->shown_y;
  layout(target.get(), o);
  if (std::abs(o) <= 1) {
    layout(target.get(), 0);
    stop_glide();
  }
}

std::shared_ptr<MandalaMenu> add_mandala_menu(Table& t, double x, double y) {
  auto m = std::make_shared<MandalaMenu>();
  m->name = "mandalas_menu";
  m->x = x;
  m->y = y;
  m->table = std::static_pointer_cast<Table>(t.shared_from_this());
  t.layers["front"]->insert(m);
  t.mandalas_menu = m;
  t.items["mandalas_menu"] = m;
  const int n = static_cast<int>(definitions().size());
  for (int id = 1; id <= n; ++id) {
    auto s = std::make_shared<Slide>();
    s->id = s->index = s->touch_index = id;
    s->node = std::make_shared<Group>();
    s->node->name = "slide_" + std::to_string(id);
    auto thumb = t.new_mandala(id, true);
    thumb->x_scale = thumb->y_scale = 4.0 / 13.0;
    s->node->insert(thumb);
    m->items["mandala_" + std::to_string(id)] = thumb;
    m->insert(s->node);
    m->slides.push_back(s);
    Handlers h;
    h.moved = [](Menu& menu, Slide& slide, Grip& grip, const TouchEvent&, double fy) {
      if (!grip.dragging) return;
      static_cast<MandalaMenu&>(menu).layout(&slide, fy + grip.diff);
      move_sound(slide, grip, fy, "mandala_move");
    };
    h.released = [](Menu& menu, Slide& slide, Grip& grip, const TouchEvent& e, double fy) {
      auto table = menu.table.lock();
      // A tap stays within a unit of where it began; a drag is never taken for one.
      if (!grip.dragging && std::abs(fy - grip.point) < 1) {
        if (e.id >= 0) sounds::play_sound("mandala_select");
        if (table) table->load_mandala(slide.id);
        menu.start_glide(static_cast<MandalaMenu&>(menu).slide_of(slide.id));
        return;
      }
      std::shared_ptr<Slide> best;
      for (const auto& s2 : menu.slides)  // top to bottom: on a tie the upper one
        if (!best || s2->node->x_scale > best->node->x_scale) best = s2;
      if (best) {
        best->touch_index = best->index;
        menu.start_glide(best);
      }
    };
    listen(m, s, std::move(h));
  }
  m->layout(nullptr, 0);
  return m;
}

// ---- the colours menu ----

long long flick_steps(double v) {
  if (std::abs(v) <= 0.1) return 0;
  return static_cast<long long>(std::ceil(std::pow(std::abs(v), 1.3) * 5)) * (v > 0 ? 1 : -1);
}

void ColorsMenu::rescale_items(const Slide* ref, double o) {
  const int ref_index = ref ? ref->touch_index : 8;
  std::vector<std::shared_ptr<Slide>> start, middle, end;
  const auto before = slides;
  for (auto& s : before) {
    s->y = o + (s->index - ref_index) * kBrushGap;
    if (s->y < -kStripWrap) {
      s->index += kPalette;
      s->y = o + (s->index - ref_index) * kBrushGap;
      end.push_back(s);
    } else if (s->y > kStripWrap) {
      s->index -= kPalette;
      s->y = o + (s->index - ref_index) * kBrushGap;
      start.push_back(s);
    } else {
      middle.push_back(s);
    }
    s->node->y = s->shown_y = s->y;
  }
  for (auto& s : before) to_front(s->node.get());
  if (auto t = table.lock(); t && t->tool.glitter.empty())
    if (auto b = brush_of(t->tool.color)) to_front(b->node.get());
  slides = start;
  slides.insert(slides.end(), middle.begin(), middle.end());
  slides.insert(slides.end(), end.begin(), end.end());
}

std::shared_ptr<Slide> ColorsMenu::brush_of(int id) const {
  for (const auto& s : slides)
    if (s->id == id) return s;
  return nullptr;
}

void ColorsMenu::glide_step() {
  if (!target) return stop_glide();
  const double o = 0.9 * target->y;
  rescale_items(target.get(), o);
  if (std::abs(o) <= 1) stop_glide();
}

std::shared_ptr<ColorsMenu> add_colors_menu(Table& t, double x, double y) {
  auto m = std::make_shared<ColorsMenu>();
  m->name = "colors_menu";
  m->x = x;
  m->y = y;
  m->table = std::static_pointer_cast<Table>(t.shared_from_this());
  t.layers["front"]->insert(m);
  t.colors_menu = m;
  t.items["colors_menu"] = m;
  for (int id = 1; id <= kPalette; ++id) {
    auto s = std::make_shared<Slide>();
    s->id = s->index = s->touch_index = id;
    s->node = std::make_shared<Group>();
    s->node->name = "color_" + std::to_string(id);
    auto brush = std::make_shared<Group>();  // slides out to the left when its colour is chosen
    brush->name = "brush";
    const auto c = palette_color(id);
    const engine::display::Color tint{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1};
    auto img = [&](const char* file) {
      auto i = std::make_shared<Image>(std::string(kImages) + file, 149, 30);
      brush->insert(i);
      return i;
    };
    auto sh = img("brush_shadow.png");
    sh->blend = engine::display::BlendMode::multiply;
    sh->y = 3;
    img("brush_back.png");
    img("brush_tint.png")->tint = tint;
    // The shade is drawn a tenth darker than the bristles' own grey, so it needs no brightness
    // effect and batches with the rest of the strip.
    auto mul = img("brush_multiply.png");
    mul->tint = tint;
    mul->blend = engine::display::BlendMode::multiply;
    auto add = img("brush_add.png");
    add->blend = engine::display::BlendMode::add;
    add->alpha = 0.5;
    s->node->insert(brush);
    m->items["color_" + std::to_string(id)] = s->node;
    m->insert(s->node);
    m->slides.push_back(s);
    Handlers h;
    h.may_begin = [](const Table& t) { return !t.is_busy; };
    h.began = [](Menu& menu, Slide&, Grip&, const TouchEvent& e, double fy) {
      auto& cm = static_cast<ColorsMenu&>(menu);
      cm.samples.clear();
      cm.samples.emplace_back(e.time, fy);
    };
    h.moved = [](Menu& menu, Slide& slide, Grip& grip, const TouchEvent& e, double fy) {
      auto& cm = static_cast<ColorsMenu&>(menu);
      if (grip.dragging) cm.rescale_items(&slide, fy + grip.diff);
      move_sound(slide, grip, fy, "brush_move");
      cm.samples.emplace_back(e.time, fy);
    };
    h.released = [](Menu& menu, Slide& slide, Grip& grip, const TouchEvent& e, double fy) {
      auto& cm = static_cast<ColorsMenu&>(menu);
      auto table = menu.table.lock();
      // A tap stays within 5 units of where it began; a drag is never taken for one.
      if (!grip.dragging && std::abs(fy - grip.start) < kDragStart) {
        sounds::play_sound("brush_select");
        if (table) table->select_tool(Tool{slide.id, ""});
        return;
      }
      cm.samples.emplace_back(e.time, fy);
      const auto& sm = cm.samples;
      if (sm.size() < 3) return;
      const auto& before = sm[sm.size() - 3];
      const double dt = sm.back().first - before.first;
      if (dt <= 0) return;
      const long long steps = flick_steps((before.second - sm.back().second) / dt);
      if (steps == 0) return;
      std::size_t near = 0;
      for (std::size_t k = 1; k < cm.slides.size(); ++k)
        if (std::abs(cm.slides[k]->y) < std::abs(cm.slides[near]->y)) near = k;
      const long long last = static_cast<long long>(cm.slides.size()) - 1;
      auto target = cm.slides[static_cast<std::size_t>(std::clamp(static_cast<long long>(near) + steps, 0LL, last))];
      target->touch_index = target->index;
      cm.start_glide(target);
    };
    listen(m, s, std::move(h));
  }
  m->rescale_items(nullptr, 0);
  // The intro: the brushes slide down into place; the tools wait for it.
  t.is_busy = true;
  std::weak_ptr<Table> wt = std::static_pointer_cast<Table>(t.shared_from_this());
  for (auto& s : m->slides) {
    const double rest = s->node->y;
    s->node->y = rest - 300;
    tw::Params p(1000, "outSine");
    if (s->id == 1)
      p.on_complete = [wt] {
        auto tb = wt.lock();
        if (!tb) return;
        if (tb->tool.glitter.empty() && tb->colors_menu)
          if (auto b = tb->colors_menu->brush_of(tb->tool.color); b && !b->node->children().empty())
            lib_object::tweens().to(b->node->children().front(), {{"x", -20}}, tw::Params(250, "outSine"));
        tb->is_busy = false;
      };
    lib_object::tweens().to(s->node, {{"y", rest}}, p);
  }
  return m;
}

}  // namespace game::spa::mandala
