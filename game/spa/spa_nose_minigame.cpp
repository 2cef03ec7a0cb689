/*
 * Runs the nose close-up as a fixed chain of steps: pump away the bubbles, shave the hairs, carry
 * the bugs to the shelf, spray, finished. The string current_step decides which tool does work;
 * tool_touch moves whichever tool the finger took and hands the drag to its handler only when the
 * step matches. The handlers measure the tool's working point against things in the nose, and
 * finishing the work sets the next step. Transitions and timers carry the slower parts, and
 * callbacks that need the game, nose or a tool hold weak pointers, because the scene can go first.
 * The finale sets is_cured, which the scene reads while hiding to tell the room.
 */
#include "game/spa/spa_nose_minigame.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/stage.hpp"
#include "engine/particles/kit.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/window_edges.hpp"
#include "game/core/utils.hpp"
#include "game/effects/lib_particles.hpp"
#include "game/sound/room_sounds.hpp"
#include "game/spa/reception_props.hpp"
#include "game/spa/spa_nose.hpp"
#include "game/state/lib_stats.hpp"

namespace game::spa {

using engine::TouchEvent;
using engine::TouchPhase;
using engine::display::Image;
namespace ph = engine::physics;

namespace {
constexpr const char* kCloseup = "images/spa/nose/closeup/";
constexpr double kPi = 3.14159265358979323846;
double num(const Json& j, const char* k, double f) { return utils::number_field(j, k, f); }
double at(const Json& j, const char* k, std::size_t i, double f) { return utils::number_at(j, k, i, f); }
// Gives a reference into the shared nose data, or to a static empty object when the section is
// missing or is not an object. The static keeps that reference valid after the return, and an
// empty section makes the number lookups use their fallbacks.
const Json& cu(const char* k = nullptr) {
  static const Json empty = Json::object();
  const Json& c = nose_data().contains("closeup") ? nose_data()["closeup"] : empty;
  if (!k) return c;
  return c.contains(k) && c[k].is_object() ? c[k] : empty;
}
const Json& tool_row(const std::string& type) {
  static const Json empty = Json::object();
  const Json& t = cu("tools");
  return t.contains(type) ? t[type] : empty;
}
const Json& nose_table() {
  static const Json empty = Json::object();
  return nose_data().contains("nose") ? nose_data()["nose"] : empty;
}
// Both ends can come up: rnd(0, 1) serves below as a coin toss and rnd(1, 3) picks one of three
// hair pictures.
long long rnd(long long lo, long long hi) { return rt().random()(lo, hi); }
ph::World& world() { return rt().single<ph::World>(); }
NodePtr pic(engine::display::Group& into, const std::string& name, const std::string& file, double w, double h, double x = 0,
            double y = 0) {
  // A bare file name is looked up in the close-up's folder, so "bg.png" becomes
  // "images/spa/nose/closeup/bg.png"; a name with a slash in it is taken as a full path.
  return spa_picture(into, name, file.find('/') == std::string::npos ? kCloseup + file : file, w, h, x, y);
}
}  // namespace

// ---- the nose's tables ----

Json skin_row(int fur) {
  // Fur numbers count from 1 while the array counts from 0. With 5 rows, fur 5 reads rows[4], and
  // 0 or 6 falls back to the first row. No rows at all gives an empty object, which add_nose copes
  // with by testing for each key.
  const Json& rows = nose_table().value("skins", Json::array());
  if (fur < 1 || fur > static_cast<int>(rows.size())) fur = 1;
  return rows.empty() ? Json::object() : rows[fur - 1];
}

// Each circle is x, y, outer radius and inner radius, written for the left nostril and mirrored in
// x for the right. The band is the union of the outer discs minus every inner disc: lying inside
// one inner disc rejects the point at once, even if another circle already counted it in. An inner
// radius of 0 cuts no hole.
bool in_rim_band(int sign, double x, double y) {
  bool rim = false;
  for (const Json& c : nose_table().value("circles", Json::array())) {
    const double ox = sign < 0 ? c[0].get<double>() : -c[0].get<double>();
    const double d = std::hypot(x - ox, y - c[1].get<double>());
    if (d < c[2].get<double>()) rim = true;
    if (c[3].get<double>() > 0 && d < c[3].get<double>()) return false;
  }
  return rim;
}

// ---- bugs ----

void NoseBug::load() {
  lib_object_spine::Params p;
  p.json_filename = std::string(kCloseup) + "spine_nose_bug/nosebug_skeleton";
  p.images_dir = std::string(kCloseup) + "spine_nose_bug/";
  p.spine_scale = 0.25;
  // The skeleton is stepped by hand from the nose's frame listener, which is what lets a bug on
  // the shelf be frozen by no longer updating it.
  p.animation_mode = "manual";
  spine = lib_object_spine::new_spine_object(p);
  spine->name = "skeleton";
  spine->create();
  insert(spine);
  // A step of zero time applies the pose straight away, so the bug is not left unposed until the
  // first frame.
  update(0);
}

void NoseBug::setAnimation(const std::string& name, bool loop) {
  if (spine && spine->state) spine->state->set_animation(0, name, loop);
}

void NoseBug::update(double dt) {
  if (!spine || !spine->state || !spine->skeleton) return;
  // The order matters: advance the clip, write its pose to the bones, then work out the bones'
  // world places from that pose. Another order would show the pose of an earlier step.
  spine->state->update(dt);
  spine->state->apply(*spine->skeleton);
  spine->skeleton->update_world_transform();
}

std::string NoseBug::clip() const { return spine ? spine->current_clip() : std::string(); }

// Loads a bug and counts it in `bugs`, the list the tweezers step measures its progress against.
// It does not put the bug on display or name it; add_nose does both before the first hop, which
// builds its transition keys from the name.
std::shared_ptr<NoseBug> MagnifiedNose::new_bug(double x, double y) {
  auto b = std::make_shared<NoseBug>();
  b->x = x;
  b->y = y;
  b->load();
  bugs.push_back(b);
  return b;
}

// One jump across the nostril that starts the next when it lands. Sideways and upward motion are
// two chains with the same wait and the same 450 and 550 ms, so they end together. For the left
// side with draws of 50 and 15 moving right, x runs from -50 over -35 to -20, while y rises from
// 45 to between -25 and -35 and returns to 45. A picked bug fails the first test, which ends the
// cycle.
void MagnifiedNose::hop(const std::shared_ptr<NoseBug>& bug) {
  if (!bug || bug->picked || destroyed()) return;
  const std::string key = bug->name;
  bug->setAnimation("animation", false);
  // A hop can be called while an earlier one still runs, as add_nose does on purpose, so the old
  // chains go before the bug is put back at its starting point.
  cancel_transition(key + "_x");
  cancel_transition(key + "_y");
  bug->x = bug->side * static_cast<double>(rnd(30, 70));
  bug->y = 45;
  const double s = rnd(0, 1) ? 1 : -1;
  const double wait = static_cast<double>(rnd(150, 500));
  const double shift = s * static_cast<double>(rnd(10, 20));
  const double top = -static_cast<double>(rnd(25, 35));
  std::weak_ptr<MagnifiedNose> w = std::static_pointer_cast<MagnifiedNose>(shared_from_this());
  std::weak_ptr<NoseBug> wb = bug;
  chain(*this, key + "_x", bug, {{{{"x", bug->x + shift}}, 450, "", wait}, {{{"x", bug->x + 2 * shift}}, 550, ""}});
  // Only the vertical chain calls the next hop; if both did, the cycles would multiply with each
  // landing. The weak pointers let a nose or bug that is gone end the cycle, since hop returns on
  // a null bug.
  chain(*this, key + "_y", bug, {{{{"y", top}}, 450, "outSine", wait}, {{{"y", 45}}, 550, "inSine"}}, [w, wb] {
    auto s = w.lock();
    if (s) s->hop(wb.lock());
  });
}

// Spreads n hairs around an oval in one nostril, then shifts each at random until its foot lies on
// the rim and it keeps clear of the hairs already placed on this side. With n = 0 the loop does
// not run, so the division by n is not reached.
void MagnifiedNose::place_hairs(int sign, int n) {
  const Json feet = nose_table().value("hair_feet", Json::array());
  const std::string side = sign < 0 ? "left" : "right";
  std::vector<NodePtr> mine;
  auto layer = layers["hair"];
  for (int i = 1; i <= n; ++i) {
    const int p = static_cast<int>(rnd(1, 3));
    auto hair = pic(*layer, "nose_hair_" + side + "_" + std::to_string(i), "nose_hair" + std::to_string(p) + ".png", 6, 28);
    hair->props["side"] = side;
    const bool mirror = rnd(0, 1) == 1;
    if (mirror) hair->x_scale = -1;
    // The picture's foot relative to its centre, given per hair picture; the fallback is 2 left of
    // the centre and 13 below it.
    const double fx = feet.size() >= static_cast<std::size_t>(p) ? feet[p - 1][0].get<double>() : -2;
    const double fy = feet.size() >= static_cast<std::size_t>(p) ? feet[p - 1][1].get<double>() : 13;
    const double th = 2 * kPi * i / n;
    // The oval is 30 by 40 about (48 * sign, -20). With n = 4, hair 1 has th = pi / 2 and starts
    // from (78, -20) in the right nostril; hair 4 has th = 2 pi and starts from (48, 20).
    const double bx = 30 * std::sin(th) + 48 * sign, by = 40 * std::cos(th) - 20;
    bool ok = false;
    for (int t = 1; t <= 10000 && !ok; ++t) {
      // The search widens slowly while staying centred. Try 1 draws from 1 to 31, an offset of
      // about -15 to 15; try 10000 draws from 1 to 131 and subtracts 16 + 50, an offset of -65 to
      // 65.
      const long long spread = static_cast<long long>(31 + t / 100.0);
      hair->x = bx + static_cast<double>(rnd(1, spread)) - 16 - t / 200.0;
      hair->y = by + static_cast<double>(rnd(1, spread)) - 16 - t / 200.0;
      hair->rotation = static_cast<double>(rnd(-20, 20));
      // The foot is turned with the hair before the rim test, and mirroring flips its x first.
      // Without rotation, a foot of (-2, 13) lands at (x - 2, y + 13), or at (x + 2, y + 13) when
      // mirrored.
      const double a = hair->rotation * kPi / 180, mx = (mirror ? -1 : 1) * fx;
      const double footx = hair->x + mx * std::cos(a) - fy * std::sin(a);
      const double footy = hair->y + mx * std::sin(a) + fy * std::cos(a);
      if (!in_rim_band(sign, footx, footy)) continue;
      ok = true;
      for (const auto& o : mine)
        if (std::abs(o->x - hair->x) + std::abs(o->y - hair->y) < 10) ok = false;
    }
    // A hair that found no place stays where the last try put it and still joins the list. The
    // shaver step needs every entry of `hairs` cut, so such a hair must be cut as well.
    if (!ok) utils::print_debug("Spa nose", {"ERROR", "hair search gave up"});
    mine.push_back(hair);
    hairs.push_back(hair);
    items[hair->name] = hair;
  }
}

void MagnifiedNose::destroy() {
  // The listener belongs to the runtime, not to this object, so it has to be taken off by hand.
  // Setting the id to 0 makes a second call skip this.
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  LibObject::destroy();
}

// Builds the whole nose on its layers and sets it moving: backdrop, bugs, hairs, bubbles and
// water. The items are stored under the names by which the tool handlers and the finale look them
// up later, so renaming one means changing those lookups too.
std::shared_ptr<MagnifiedNose> add_nose(NoseGame& game) {
  auto n = std::make_shared<MagnifiedNose>();
  n->name = "nose";
  for (const char* l : {"back", "middle", "front", "hair", "snot"}) n->add_layer(l)->name = l;
  n->x = game.nx();
  n->y = game.ny();
  int fur = 1;
  // A missing or non-numeric colour leaves fur at 1, the first row of skins.
  if (const Json* c = lib_stats::get_character_data("color"); c && c->is_number()) fur = static_cast<int>(c->get<double>());
  const Json row = skin_row(fur);
  auto rgb = [](const Json& c) {
    return engine::display::Color{static_cast<float>(c[0].get<double>() / 255), static_cast<float>(c[1].get<double>() / 255),
                                  static_cast<float>(c[2].get<double>() / 255), 1};
  };
  auto back = n->layers["back"];
  auto circle = std::make_shared<engine::display::Circle>(155);
  circle->name = "back_circle";
  circle->y = -5;
  circle->fill = row.contains("skin") ? rgb(row["skin"]) : engine::display::Color{1, 0.96f, 0.87f, 1};
  back->insert(circle);
  n->items["back_circle"] = circle;
  // Not every skin row need have a second colour, so "back_gradient" may be absent from the items;
  // finale searches for it instead of indexing.
  if (row.contains("second")) {
    auto g = pic(*back, "back_gradient", "dog_gradient.png", 310, 310, 0, -5);
    g->tint = rgb(row["second"]);
    n->items["back_gradient"] = g;
  }
  auto red = pic(*back, "nose_red", "nose_red.png", 272, 222);
  n->items["nose_red"] = red;
  engine::tween::Params pulse(2000, "continuousLoop");
  pulse.iterations = 0;
  // The looping pulse changes alpha, as the spray's last puff does when it fades the redness out.
  // It is stored under a key so that spray_once can cancel it first; otherwise two tweens would
  // write the same value.
  n->transitions.set("nose_red", lib_object::tweens().to(red, {{"xScale", 1.02}, {"yScale", 1.02}, {"alpha", 0.7}}, pulse));
  n->items["nose_back"] = pic(*back, "nose_back", "nose_back.png", 230, 191);
  auto middle = n->layers["middle"];
  middle->set_mask(std::string(kCloseup) + "nose_mask.png");
  if (middle->mask) middle->mask->y = -11;
  n->items["nose_line"] = pic(*n->layers["front"], "nose_line", "nose_line.png", 10, 86, 0, 99);
  n->items["nose_front"] = pic(*n->layers["front"], "nose_front", "nose_front.png", 230, 191);
  // The bugs, left nostril first; each starts hopping, then again out of step with the others.
  const Json& nb = nose_table();
  for (int side : {-1, 1}) {
    // With the fallbacks each nostril gets one to three bugs. The tweezers step ends when as many
    // bugs have been shelved as were made here.
    const int count = static_cast<int>(rnd(static_cast<long long>(at(nb, "bugs", 0, 1)), static_cast<long long>(at(nb, "bugs", 1, 3))));
    for (int i = 1; i <= count; ++i) {
      auto bug = n->new_bug(0, 45);
      bug->side = side;
      bug->name = std::string(side < 0 ? "bug_l_" : "bug_r_") + std::to_string(i);
      middle->insert(bug);
      n->items[bug->name] = bug;
      n->hop(bug);
      std::weak_ptr<MagnifiedNose> wn = n;
      std::weak_ptr<NoseBug> wb = bug;
      // This second start replaces the first hop after a delay that grows with the bug's number:
      // bug 1 waits 1 to 300 ms, bug 3 waits 401 to 700 ms. The key ending in "_start" is the one
      // tweezers_drag cancels when it picks the bug.
      n->timers.set(bug->name + "_start", lib_object::timers().after((i - 1) * 200.0 + static_cast<double>(rnd(1, 300)),
                                                                     [wn, wb](const engine::TimerEvent&) {
                                                                       if (auto s = wn.lock()) s->hop(wb.lock());
                                                                     }));
    }
  }
  const long long lo = static_cast<long long>(at(nb, "hairs", 0, 7)), hi = static_cast<long long>(at(nb, "hairs", 1, 15));
  n->place_hairs(-1, static_cast<int>(rnd(lo, hi)));
  n->place_hairs(1, static_cast<int>(rnd(lo, hi)));
  // The bubbles: the right one turned well away from the left one, breathing against it.
  double left_turn = 0;
  for (int side : {-1, 1}) {
    const double w = static_cast<double>(rnd(80, 100));
    // Nearly round: a width of 90 gives a height of 85 to 95. The larger the bubble, the lower its
    // centre, from -22 at width 80 to -20 at width 100.
    const double h = static_cast<double>(rnd(static_cast<long long>(w) - 5, static_cast<long long>(w) + 5));
    auto b = pic(*n->layers["snot"], side < 0 ? "snot_left" : "snot_right", "snot_bubble.png", w, h, 50.0 * side, -30 + w / 10);
    double turn = static_cast<double>(rnd(1, 360));
    if (side > 0) {
      for (;;) {
        const double d = std::abs(turn - left_turn);
        // Accepts a turn that differs from the left one by roughly a quarter or three quarters of
        // a circle. With the left at 100, a draw of 200 differs by 100 and passes; 280 differs by
        // 180 and is drawn again. About half of all draws pass, so the loop is short.
        if ((d > 45 && d < 135) || (d > 225 && d < 315)) break;
        turn = static_cast<double>(rnd(1, 360));
      }
    } else {
      left_turn = turn;
    }
    b->rotation = turn;
    n->items[b->name] = b;
    // The opposite signs make one bubble widen while the other narrows. At about 0.016 on the left
    // and -0.0097 on the right, the left first moves about 1.6 outward as its width grows by
    // roughly 1.6 percent.
    const double a = side < 0 ? 5.0 / 310 : -3.0 / 310;
    const double x0 = b->x;
    std::weak_ptr<MagnifiedNose> wn = n;
    std::weak_ptr<engine::display::Node> wbub = b;
    // The function starts itself again at the end of each breath. It holds itself only weakly,
    // since a strong pointer would keep it alive for ever; `breathing` is the owner, and without
    // that entry the bubble would stop after one breath.
    auto breathe = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> again = breathe;
    *breathe = [wn, wbub, a, x0, again] {
      auto s = wn.lock();
      auto bb = wbub.lock();
      if (!s || !bb || s->destroyed()) return;
      auto k = [] { return static_cast<double>(rnd(95, 110)) / 100; };
      chain(*s, bb->name, bb,
            {{{{"x", x0 - 100 * a}, {"xScale", 1 + a * k()}, {"yScale", 1 - a * k()}}, 1000, ""},
             {{{"x", x0}, {"xScale", 1 - a * k()}, {"yScale", 1 + a * k()}}, 1000, ""}},
            [again] {
              if (auto f = again.lock()) (*f)();
            });
    };
    n->breathing.push_back(breathe);
    (*breathe)();
  }
  auto water = pic(*middle, "water", "water_gradient.png", 160, 91, 0, 77);
  // The height at which the water has filled the nose. spray_drag divides the way from 77 to -15
  // into three equal rises of about 30.7, one for each puff.
  water->props["end_y"] = -15;
  n->items["water"] = water;
  for (int side : {-1, 1}) {
    auto wn = pic(*middle, side < 0 ? "water_left" : "water_right", "water_nose.png", 65, 91, 50.0 * side, -14);
    if (side > 0) wn->x_scale = -1;
    // Hidden until the last puff is over, when these two pictures take the place of the rising
    // water and the finale then blows them away.
    wn->is_visible = false;
    n->items[wn->name] = wn;
  }
  std::weak_ptr<MagnifiedNose> wn = n;
  n->frame_listener_ = rt().on_stage(engine::Stage::enter_frame, [wn](const engine::FrameInfo& f) {
    auto s = wn.lock();
    if (!s || s->destroyed()) return;
    // Frame times are in milliseconds and the skeletons take seconds. The first frame has no
    // earlier one to compare with, so it counts as zero time instead of one large jump.
    const double dt = s->last_frame_ < 0 ? 0 : (f.time_ms - s->last_frame_) / 1000;
    s->last_frame_ = f.time_ms;
    for (auto& b : s->bugs)
      if (!b->stopped) b->update(dt);
  });
  return n;
}

// ---- the close-up ----

std::shared_ptr<MagnifiedNose> NoseGame::nose() const {
  auto it = items.find("nose");
  return it == items.end() ? nullptr : std::static_pointer_cast<MagnifiedNose>(it->second);
}

// Returns null for a name that has no tool, which is normal at the end: the step "finished" has
// none, and bounce_tool and the hint timer both accept that.
std::shared_ptr<NoseTool> NoseGame::tool(const std::string& type) const {
  auto it = items.find(type + "_tool");
  return it == items.end() ? nullptr : std::static_pointer_cast<NoseTool>(it->second);
}

double NoseGame::nx() const { return lib_dimensions::center_x(); }
double NoseGame::ny() const { return lib_dimensions::center_y() + num(cu(), "nose_dy", 5); }

// Refuses a tool that is gone, in the hand, gliding or bouncing already, or that was hinted too
// recently. `moving` stays set for the length of the bounce and is cleared at its end.
void NoseGame::bounce_tool(const std::shared_ptr<NoseTool>& t) {
  const Json& h = cu("hint");
  const double now = rt().time_ms();
  if (!t || t->moving || now - t->last_hint <= num(h, "gap_ms", 500)) return;
  t->last_hint = now;
  t->moving = true;
  const auto sc = h.value("scales", std::vector<double>{1.05, 1, 1.05, 1});
  const auto tm = h.value("times", std::vector<double>{100, 80, 100, 80});
  std::vector<Step> steps;
  // Scales and times are paired up to the end of the shorter list, so lists of unequal length in
  // the data do not read out of bounds. The fallbacks swell the tool to 1.05 twice, 360 ms in all.
  for (std::size_t i = 0; i < sc.size() && i < tm.size(); ++i) steps.push_back({{{"xScale", sc[i]}, {"yScale", sc[i]}}, tm[i], ""});
  std::weak_ptr<NoseTool> wt = t;
  chain(*t, "bounce", t, steps, [wt] {
    if (auto s = wt.lock()) s->moving = false;
  });
}

// Called with a step other than the current one, it points to the right tool at once: taking the
// spray during the pump step bounces the pump. Called with the current step, it makes sure the
// repeating reminder is running.
void NoseGame::show_hint(const std::string& step) {
  if (step != current_step) {
    bounce_tool(tool(current_step));
    return;
  }
  // One timer is enough for the whole close-up, because each tick looks up the tool of whatever
  // step is current by then.
  if (timers.contains("hint")) return;
  const Json& h = cu("hint");
  std::weak_ptr<NoseGame> w = std::static_pointer_cast<NoseGame>(shared_from_this());
  timers.set("hint", lib_object::timers().after(num(h, "every_ms", 3000), [w, h](const engine::TimerEvent&) {
    auto s = w.lock();
    if (!s || s->destroyed()) return;
    auto t = s->tool(s->current_step);
    if (!t || t->moving) return;
    // A tool that has just been hinted, for instance because a wrong one was taken, is left alone
    // until some time has passed; with the fallbacks that is 2 seconds.
    if (rt().time_ms() - t->last_hint < num(h, "recent_ms", 2000)) return;
    s->bounce_tool(t);
  }, 0));
}

// Ends a tool's use from whatever state it is in, whether the finger let go or a finished action
// releases it. The focus must be given back here, since after an action the finger may still be on
// the glass; clearing finger_down then makes its further moves count for nothing until a new touch
// begins.
void NoseGame::put_back(const std::shared_ptr<NoseTool>& t) {
  chain(*t, "shadow", t->items["shadow"], {{{{"alpha", 1}}, 250, "inSine"}});
  if (auto& st = globals().stage)
    if (auto* s = dynamic_cast<engine::display::Stage*>(st.get())) s->release_focus(t->touch_id, t.get());
  t->snapped = false;
  t->finger_down = false;
  t->wanted.reset();
  t->cancel_timer("follow");
  glide_home(t);
}

void NoseGame::glide_home(const std::shared_ptr<NoseTool>& t) {
  if (!t->props.contains("home_x")) return;
  std::weak_ptr<NoseTool> wt = t;
  // `moving` is cleared only on arrival, so no hint bounces a tool on its way back. The target is
  // read from the home values when the glide starts, which is why lay_out_tools starts a new glide
  // when those change.
  chain(*t, "glide", t, {{{{"x", t->props.value("home_x", t->x)}, {"y", t->props.value("home_y", t->y)}}, 250, ""}}, [wt] {
    auto s = wt.lock();
    if (!s) return;
    s->moving = false;
    rooms::play("on_table");
    if (s->type == "shaver") {
      // The shaking runs on during the way home. It can be stopped in mid-swing, so the inner
      // group is also set straight by hand.
      s->cancel_transition("shake");
      if (s->groups.count("inner")) {
        s->groups["inner"]->rotation = 0;
        s->groups["inner"]->x = 0;
      }
    }
  });
}

// Lets every tool be picked up, carried and put back, but lets only the current step's tool do its
// work. It always returns true, so the touch goes no further.
bool NoseGame::tool_touch(const std::shared_ptr<NoseTool>& t, const TouchEvent& e) {
  if (destroyed()) return true;
  const bool mine = t->type == current_step;
  double lx = 0, ly = 0;
  layers["tools"]->content_to_local(e.x, e.y, lx, ly);
  // While an action drives the tool, the finger may not move it. For the pump the finger's wish is
  // only noted, so that it can catch up after the suction; a lift is noted as well, and suck's
  // ending then sends the pump home.
  if (t->snapped) {
    if (t->type == "pump") {
      if (e.phase == TouchPhase::moved) t->wanted = std::make_pair(lx - t->grab_x, ly - t->grab_y);
      if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
        t->wanted.reset();
        t->finger_down = false;
      }
    }
    return true;
  }
  if (e.phase == TouchPhase::began) {
    if (t->type == "tweezers" && current_step == "tweezers") {
      // Tweezers that already hold a bug stay as they are; opening them on a new touch would look
      // like letting the bug go.
      if (!t->picked) open_tweezers(true);
      shelf_in(true);
    }
    if (t->type == "shaver" && current_step == "shaver") {
      auto inner = t->groups["inner"];
      engine::tween::Params p(150, "continuousLoop");
      p.iterations = 0;
      t->transitions.set("shake", lib_object::tweens().to(inner, {{"rotation", 2}, {"x", 1}}, p));
      // Started with a repeat count of -1, the motor sound goes on until its channel is stopped,
      // so a second one is not begun while the first is known. Lifting the finger and destroy both
      // stop it.
      if (!run_channel) {
        const int ch = rooms::play("nose_shaver_run", -1);
        if (ch > 0) run_channel = ch;
      }
    }
    if (!t->progress && t->type != "spray") t->progress = 0;
    t->set_focus(e.id);
    t->touch_id = e.id;
    t->finger_down = true;
    layers["tools"]->insert(t);
    if (!t->props.contains("home_x")) t->props["home_x"] = t->x, t->props["home_y"] = t->y;
    // Remembers where on the tool the finger landed, so that the tool does not jump to centre
    // itself under it. A finger at (210, 150) on a tool at (200, 130) gives (10, 20); moving to
    // (260, 150) puts the tool at (250, 130).
    t->grab_x = lx - t->x;
    t->grab_y = ly - t->y;
    // A tool can be caught while gliding home or bouncing. Those chains would go on writing its
    // position and scale, so they end before the drag, and `moving` is set again after them.
    t->cancel_transition("glide");
    t->cancel_transition("bounce");
    chain(*t, "shadow", t->items["shadow"], {{{{"alpha", 0}}, 150, "outSine"}});
    t->moving = true;
    show_hint(t->type);
    return true;
  }
  // Moves and lifts count only for a touch that began on this tool and has not been ended by
  // put_back.
  if (!t->finger_down) return true;
  if (e.phase == TouchPhase::moved) {
    t->x = lx - t->grab_x;
    t->y = ly - t->grab_y;
    if (!mine) return true;
    if (t->type == "pump") pump_drag(t);
    else if (t->type == "shaver") shaver_drag(t);
    else if (t->type == "tweezers") tweezers_drag(t);
    else if (t->type == "spray") spray_drag(t);
    return true;
  }
  // Ended or cancelled.
  if (t->type == "shaver" && run_channel) {
    rooms::stop_channel(*run_channel);
    run_channel.reset();
  }
  put_back(t);
  if (t->type == "tweezers") {
    open_tweezers(true);
    // The shelf stays in view between bugs and leaves at the first release after the last bug has
    // moved the step on.
    if (current_step != "tweezers") shelf_in(false);
  }
  return true;
}

// Takes the pump out of the finger's control, brings it under the bubble and draws the bubble in.
// Both distances build on the bubble's own size: with the fallbacks, a bubble 90 high centred at y
// = 100 brings the pump to 100 + 45 + 40 = 185, then down to 196.3.
void NoseGame::suck(const std::shared_ptr<NoseTool>& t, const NodePtr& bubble) {
  const Json& p = cu("pump");
  // Set before the chains start, because the next move event would otherwise drag the pump away
  // from the bubble.
  t->snapped = true;
  t->cancel_transition("glide");
  rooms::play("nose_suck");
  auto [bx, by] = point_in(*bubble->parent(), bubble->x, bubble->y, *layers["tools"]);
  const double bh = bubble->height();
  std::weak_ptr<NoseGame> w = std::static_pointer_cast<NoseGame>(shared_from_this());
  std::weak_ptr<NoseTool> wt = t;
  std::weak_ptr<engine::display::Node> wb = bubble;
  chain(*t, "glide", t,
        {{{{"x", bx + 1}, {"y", by + bh / 2 + num(p, "dy", 40)}, {"yScale", num(p, "squeeze", 0.8)}}, num(p, "glide_ms", 400), ""},
         {{{"y", by + bh / 2 + num(p, "dy", 40) + num(p, "down", 11.3)}, {"yScale", 1}}, num(p, "suck_ms", 1000), ""}},
        [w, wt, wb] {
          auto s = w.lock();
          auto tl = wt.lock();
          auto b = wb.lock();
          if (!s || !tl || s->destroyed()) return;
          if (b) b->is_visible = false;
          // Counted when the suction ends, not when the pump snaps, so the step changes only after
          // the second bubble has gone.
          tl->progress = tl->progress.value_or(0) + 1;
          if (*tl->progress >= 2) {
            s->current_step = "shaver";
            s->show_hint();
          }
          if (!tl->finger_down) {
            s->put_back(tl);
            return;
          }
          // Follow the held finger in seven ticks, then hand the pump back to it.
          auto tick = std::make_shared<int>(0);
          tl->timers.set("follow", lib_object::timers().after(num(cu("pump"), "tick_ms", 5), [wt, tick](const engine::TimerEvent&) {
            auto q = wt.lock();
            if (!q) return;
            if (!q->finger_down) return;
            ++*tick;
            if (q->wanted) {
              // The shares 1/7, 1/6 and so on up to 1/1 split the gap into equal steps. With a
              // finger resting 70 away, the pump moves 10 on each tick and the seventh lands
              // exactly on it. A finger that moves meanwhile is still met on the last tick, which
              // clears `snapped`.
              const double f = 1.0 / (8 - *tick);
              q->x += (q->wanted->first - q->x) * f;
              q->y += (q->wanted->second - q->y) * f;
            }
            if (*tick >= 7) {
              q->snapped = false;
              q->timers.erase("follow");
            }
          }, 7));
        });
  // The bubble stops breathing and shrinks away down the pump.
  if (auto n = nose()) n->cancel_transition(bubble->name);
  // The delay equals the pump's glide and the length equals its second move, so the bubble starts
  // to shrink as the pump arrives and both end together, after 1400 ms with the fallbacks. The
  // breathing is cancelled beforehand because it writes the same scales.
  engine::tween::Params sp(num(p, "suck_ms", 1000), "outSine");
  sp.delay = num(p, "glide_ms", 400);
  if (auto n = nose())
    n->transitions.set(bubble->name, lib_object::tweens().to(bubble, {{"xScale", 0.01}, {"yScale", 0.01}, {"y", bubble->y + bh / 2}, {"x", bubble->x + 2}}, sp));
}

void NoseGame::pump_drag(const std::shared_ptr<NoseTool>& t) {
  auto n = nose();
  if (!n) return;
  const Json& row = tool_row("pump");
  // The mouth of the pump is given relative to the tool's own position, since that position is
  // what the finger moves.
  const double tx = t->x + at(row, "tip", 0, 1), ty = t->y + at(row, "tip", 1, -55);
  for (const char* key : {"snot_left", "snot_right"}) {
    auto b = n->items[key];
    if (!b || !b->is_visible) continue;
    auto [bx, by] = point_in(*b->parent(), b->x, b->y, *layers["tools"]);
    // The reach grows with the bubble: at the fallback 0.4, a bubble 90 wide snaps the pump from
    // less than 36 away. Only the first bubble in reach is taken, and the pump must come free
    // again before the next.
    if (std::hypot(tx - bx, ty - by) < num(cu("pump"), "snap", 0.4) * b->width()) {
      suck(t, b);
      return;
    }
  }
}

void NoseGame::shaver_drag(const std::shared_ptr<NoseTool>& t) {
  auto n = nose();
  if (!n) return;
  const Json& row = tool_row("shaver");
  const Json& sh = cu("shaver");
  // The blade is brought into the hair layer's coordinates once, so that each hair's own x and y
  // can be compared with it directly.
  auto [bx, by] = point_in(*layers["tools"], t->x + at(row, "blade", 0, 9), t->y + at(row, "blade", 1, -46), *n->layers["hair"]);
  std::weak_ptr<NoseGame> w = std::static_pointer_cast<NoseGame>(shared_from_this());
  for (auto& hair : n->hairs) {
    if (hair->props.value("shaved", false)) continue;
    // A wide and low box around the blade, by the fallbacks 40 to either side and 10 up or down.
    // One move can cut several hairs.
    if (std::abs(hair->x - bx) >= num(sh, "across", 40) || std::abs(hair->y - by) >= num(sh, "updown", 10)) continue;
    if (!cut_channel) {
      const int ch = rooms::play("nose_shaver_cut", -1);
      if (ch > 0) cut_channel = ch;
    }
    // Each cut starts the countdown afresh, so the cutting sound runs through a row of quick cuts
    // and stops a moment after the last one.
    cancel_timer("cut_sound");
    timers.set("cut_sound", lib_object::timers().after(num(sh, "cut_ms", 500), [w](const engine::TimerEvent&) {
      auto s = w.lock();
      if (!s) return;
      s->timers.erase("cut_sound");
      if (s->cut_channel) rooms::stop_channel(*s->cut_channel);
      s->cut_channel.reset();
    }));
    ph::BodyDef def;
    def.angular_damping = num(sh, "damping", 3);
    ph::Filter f;
    // In a Box2D world, bodies that share a negative group never collide, so the falling hairs
    // pass through one another.
    f.group_index = -1;
    // The box takes half sizes: 3 by 14 covers the hair picture of 6 by 28.
    auto body = world().add_body(hair, def, {ph::FixtureDef::box(3, 14).with(num(sh, "density", 20), 0.3, 0.2).with_filter(f)});
    if (body) {
      const double s = rnd(0, 1) ? 1 : -1;
      // y grows downward, so the negative part throws the hair up, by about 3.4 to 5, with 1.4 to
      // 2.7 to a random side. It acts 5 below the hair's centre and therefore also sets it
      // spinning; gravity does the rest.
      body->apply_linear_impulse(s * (20 + static_cast<double>(rnd(1, 20))) / 15, -(50 + static_cast<double>(rnd(1, 25))) / 15, hair->x,
                                 hair->y + 5);
    }
    // A cut hair stays in the list and is only marked. That keeps the list's length as a fixed
    // goal and stops the same hair from being counted twice as it falls past the blade.
    hair->props["shaved"] = true;
    t->progress = t->progress.value_or(0) + 1;
  }
  // The count is compared with all hairs of both nostrils. If there were none, the first drag
  // would complete the step, since picking the shaver up has set progress to 0.
  if (t->progress && *t->progress >= static_cast<int>(n->hairs.size()) && current_step == "shaver") {
    current_step = "tweezers";
    show_hint();
    cancel_timer("cut_sound");
    if (cut_channel) rooms::stop_channel(*cut_channel);
    cut_channel.reset();
  }
}

// The two arms turn 2 degrees in opposite directions to close. Closing takes 50 ms for a quick
// snap and opening 250 ms.
void NoseGame::open_tweezers(bool open) {
  auto t = tool("tweezers");
  if (!t) return;
  t->cancel_transition("rear");
  t->cancel_transition("front");
  const double ms = open ? 250 : 50;
  t->transitions.set("rear", lib_object::tweens().to(t->items["rear"], {{"rotation", open ? 0 : -2}}, engine::tween::Params(ms)));
  t->transitions.set("front", lib_object::tweens().to(t->items["front"], {{"rotation", open ? 0 : 2}}, engine::tween::Params(ms)));
}

void NoseGame::shelf_in(bool in) {
  auto shelf = items["shelf"];
  // Asking for the state it is already in does nothing, so each new touch on the tweezers can call
  // this without restarting the slide.
  if (!shelf || shelf->props.value("inside", false) == in) return;
  shelf->props["inside"] = in;
  if (in) layers["tools"]->insert(shelf);
  const double left = lib_dimensions::min_x();
  // Brought in, the shelf stands at x = 40 unless the view reaches far to the left: with the edge
  // at -44 the inner sum is 10 and is capped at 0, while at -100 it is -18 and the shelf stands at
  // 22. Put away, it stands 50 beyond the left edge.
  const double x = in ? 40 + std::min((left + 44) / 2 + 10, 0.0) : left - 50;
  cancel_transition("shelf");
  transitions.set("shelf", lib_object::tweens().to(shelf, {{"x", x}}, engine::tween::Params(250)));
}

// Has two halves: with empty tweezers it looks for a bug at the tips, and with a held one it waits
// for the tips to come over the shelf. The return after picking keeps both from happening in one
// move.
void NoseGame::tweezers_drag(const std::shared_ptr<NoseTool>& t) {
  auto n = nose();
  auto shelf = items["shelf"];
  if (!n || !shelf) return;
  const Json& row = tool_row("tweezers");
  const Json& tz = cu("tweezers");
  const double tx = t->x + at(row, "tips", 0, -55), ty = t->y + at(row, "tips", 1, 125);
  if (!t->picked) {
    for (auto& b : n->bugs) {
      // `picked` stays set after the bug is laid down, so a bug on the shelf cannot be taken
      // again.
      if (b->picked) continue;
      auto [bx, by] = point_in(*b->parent(), b->x, b->y, *layers["tools"]);
      if (std::abs(bx - tx) >= num(tz, "pick", 10) || std::abs(by - ty) >= num(tz, "pick", 10)) continue;
      rooms::play("nose_tweezers");
      rooms::play("nose_bug_" + std::to_string(rnd(1, 5)));
      // The hop chains and the delayed start would go on moving the bug in its new parent, so all
      // three are stopped before it changes hands.
      n->cancel_transition(b->name + "_x");
      n->cancel_transition(b->name + "_y");
      n->cancel_timer(b->name + "_start");
      t->groups["held"]->insert(b);
      // The held group sits at the tool's origin, so the tips' offset is also the bug's place in
      // it and the bug travels with the tool.
      b->x = at(row, "tips", 0, -55);
      b->y = at(row, "tips", 1, 125);
      open_tweezers(false);
      b->picked = true;
      b->setAnimation("dead", true);
      b->dead_time = rt().time_ms();
      t->picked = true;
      t->props["bug"] = b->name;
      chain(*b, "grow", b, {{{{"xScale", 1.1}, {"yScale", 1.1}}, num(tz, "grow_ms", 150), ""}});
      return;
    }
    return;
  }
  const double d = tx - shelf->x;
  // Only the distance across counts, so the bug can be let go at any height along the shelf.
  if (std::abs(d) >= num(tz, "drop", 20)) return;
  auto it = n->items.find(t->props.value("bug", std::string()));
  if (it == n->items.end()) return;
  auto b = std::static_pointer_cast<NoseBug>(it->second);
  open_tweezers(true);
  t->picked = false;
  auto [sx, sy] = point_in(*b->parent(), b->x, b->y, *shelf->parent());
  auto holder = std::static_pointer_cast<lib_object::LibObject>(shelf);
  // The bug's spot is worked out before it changes parent, otherwise it would jump. It is pulled a
  // little towards the shelf's middle: with d = 16 and a draw of 25 it moves by 4, and the chain
  // below adds 15 to 30 percent of d more.
  auto [hx, hy] = point_in(*shelf->parent(), sx - static_cast<double>(rnd(1, 25)) / 100 * d, sy, *holder);
  holder->insert(b);
  b->x = hx;
  b->y = hy;
  b->rotation = 0;
  const double q = static_cast<double>(rnd(15, 30)) / 100;
  chain(*b, "grow", b, {{{{"xScale", 1}, {"yScale", 1}, {"x", b->x - q * d}, {"y", b->y + 5}}, 150, ""}}, [] { rooms::play("nose_bug_release"); });
  // Counted before this bug is marked, so the first one laid down gets 0.
  int on_shelf = 0;
  for (auto& o : n->bugs) on_shelf += o->props.value("shelved", false);
  b->props["shelved"] = true;
  const double now = rt().time_ms();
  // Waits out the current whole second since the bug was picked, then a little more, so each bug
  // freezes at a chosen point of its second. Picked 2300 ms ago with a draw of 600 and two bugs
  // already there: 1000 - 300 + 600 + 40 = 1340 ms. The extra 20 ms per bug helps them stop in
  // different poses.
  const double wait = 1000 - std::fmod(now - b->dead_time, 1000.0) + static_cast<double>(rnd(500, 700)) + 20.0 * on_shelf;
  std::weak_ptr<NoseBug> wb = b;
  n->timers.set(b->name + "_freeze", lib_object::timers().after(wait, [wb](const engine::TimerEvent&) {
    if (auto s = wb.lock()) s->stopped = true;
  }));
  t->progress = t->progress.value_or(0) + 1;
  if (*t->progress >= static_cast<int>(n->bugs.size())) {
    current_step = "spray";
    show_hint();
  }
}

// One puff, numbered n from 1 to 3. The bottle's press and the mist take 950 ms, which fits in the
// fallback second between puffs, and the water's rise is over after 500 ms. The third puff also
// ends the step.
void NoseGame::spray_once(const std::shared_ptr<NoseTool>& t, int n, double step) {
  auto nz = nose();
  if (!nz) return;
  rooms::play("nose_spray");
  auto& kit = lib_particles::particles();
  const std::string water_emitter = utils::text_field(cu("particles").value("water", Json::object()), "emitter", "WaterEmmiter");
  kit.start(water_emitter);
  timers.set("water_stop", lib_object::timers().after(500, [water_emitter](const engine::TimerEvent&) {
    lib_particles::particles().stop(water_emitter);
  }));
  auto mist = t->items["mist"];
  t->y_scale = 1;
  chain(*t, "press", t, {{{{"yScale", 0.9}}, 500, ""}, {{{"yScale", 1}}, 450, ""}});
  mist->is_visible = true;
  mist->y_scale = 1;
  std::weak_ptr<engine::display::Node> wm = mist;
  chain(*t, "mist", mist, {{{{"yScale", 1.15}}, 500, ""}, {{{"yScale", 1}}, 450, ""}}, [wm] {
    if (auto m = wm.lock()) m->is_visible = false;
  });
  auto water = nz->items["water"];
  chain(*nz, "water", water, {{{{"y", water->y - step}}, 450, "", 50}});
  // The first two puffs stop here; the rest belongs to the last one.
  if (n < 3) return;
  std::weak_ptr<NoseGame> w = std::static_pointer_cast<NoseGame>(shared_from_this());
  std::weak_ptr<NoseTool> wt = t;
  // Runs once the last puff has played out. The redness finishes fading at 1500 ms, half a second
  // later, so the nostril water is already showing when finale sets it in motion.
  timers.set("spray_end", lib_object::timers().after(1000, [w, wt](const engine::TimerEvent&) {
    auto s = w.lock();
    auto tl = wt.lock();
    if (!s || s->destroyed()) return;
    auto nn = s->nose();
    if (nn) {
      nn->items["water"]->is_visible = false;
      nn->items["water_left"]->is_visible = true;
      nn->items["water_right"]->is_visible = true;
    }
    s->current_step = "finished";
    s->show_hint();
    if (tl) s->put_back(tl);
  }));
  nz->cancel_transition("nose_red");
  chain(*nz, "nose_red", nz->items["nose_red"], {{{{"alpha", 0}}, 1000, "", 500}}, [w] {
    if (auto s = w.lock(); s && !s->destroyed()) s->finale();
  });
}

// Either nostril will do: the nozzle only has to come near one of two points lying equally far
// left and right of the nose's middle. After that the tool is driven from here, and lifting the
// finger changes nothing until spray_end puts it back.
void NoseGame::spray_drag(const std::shared_ptr<NoseTool>& t) {
  const Json& row = tool_row("spray");
  const Json& sp = cu("spray");
  const double zx = t->x + at(row, "nozzle", 0, -31), zy = t->y + at(row, "nozzle", 1, -49);
  const double ox = at(sp, "nostril", 0, 40), oy = at(sp, "nostril", 1, -20);
  if (std::hypot(zx - (nx() - ox), zy - (ny() + oy)) >= num(sp, "snap", 70) &&
      std::hypot(zx - (nx() + ox), zy - (ny() + oy)) >= num(sp, "snap", 70))
    return;
  t->snapped = true;
  t->cancel_transition("glide");
  std::weak_ptr<NoseGame> w = std::static_pointer_cast<NoseGame>(shared_from_this());
  std::weak_ptr<NoseTool> wt = t;
  chain(*t, "glide", t, {{{{"x", nx() + at(sp, "work", 0, 120)}, {"y", ny() + at(sp, "work", 1, 40)}}, num(sp, "glide_ms", 350), ""}}, [w, wt] {
    auto s = w.lock();
    auto tl = wt.lock();
    if (!s || !tl || s->destroyed()) return;
    auto nz = s->nose();
    if (!nz) return;
    const Json& wrow = cu("particles").value("water", Json::object());
    lib_particles::particles().follow(utils::text_field(wrow, "emitter", "WaterEmmiter"), tl, false, 0, at(wrow, "offset", 0, -33),
                                      at(wrow, "offset", 1, -49));
    tl->items["mist"]->is_visible = false;
    auto water = nz->items["water"];
    // The rise is taken from the water's present height, so that three puffs end exactly at end_y.
    const double step = (water->y - water->props.value("end_y", -15.0)) / 3;
    // Shared, so that the direct call and the timer's copy of the function count on together.
    auto count = std::make_shared<int>(0);
    auto fire = [w, wt, step, count](const engine::TimerEvent&) {
      auto q = w.lock();
      auto tt = wt.lock();
      if (q && tt && !q->destroyed()) q->spray_once(tt, ++*count, step);
    };
    // The first puff comes at once and the timer adds two, which makes the three that the step
    // height and spray_once's ending rely on.
    fire(engine::TimerEvent{});
    s->timers.set("spray", lib_object::timers().after(num(cu("spray"), "every_ms", 1000), fire, 2));
  });
}

// The sneeze bends the nose pictures by moving their four corners out, back the other way and home
// again in 500 ms. The spit then covers the view, the sparkles follow, and the white cover closes
// the overlay.
void NoseGame::finale() {
  auto nz = nose();
  if (!nz) return;
  for (const char* k : {"nose_red", "nose_front", "back_gradient", "nose_line", "nose_back", "water_right", "water_left"}) {
    auto it = nz->items.find(k);
    if (it == nz->items.end()) continue;
    auto p = it->second;
    // The bend is measured from each picture's size, so large and small parts distort alike: at
    // 230 by 191, dx is 5.75 and dy about 4.8. The water pictures start in the opposite direction
    // across at double that, then go four times as far.
    const double dx = 0.025 * p->width(), dy = 0.025 * p->height();
    const bool water = std::string(k).rfind("water_", 0) == 0;
    const double ax = water ? -2 * dx : dx, ay = water ? 2 * dy : dy, bx = water ? 4 * dx : dx, by = water ? 4 * dy : dy;
    chain(*nz, std::string("sneeze_") + k, p,
          {{{{"path.x1", 1.2 * ax}, {"path.y1", -1.2 * ay}, {"path.x2", ax}, {"path.y2", -ay}, {"path.x3", -ax}, {"path.y3", -ay}, {"path.x4", -1.2 * ax}, {"path.y4", -1.2 * ay}}, 250, ""},
           {{{"path.x1", -bx}, {"path.y1", 0.8 * by}, {"path.x2", 0.8 * bx}, {"path.y2", by}, {"path.x3", -0.8 * bx}, {"path.y3", by}, {"path.x4", bx}, {"path.y4", 0.8 * by}}, 150, ""},
           {{{"path.x1", 0}, {"path.y1", 0}, {"path.x2", 0}, {"path.y2", 0}, {"path.x3", 0}, {"path.y3", 0}, {"path.x4", 0}, {"path.y4", 0}}, 100, ""}});
    // The water fades from 250 to 400 ms, exactly during the second bend, so it seems to be thrown
    // out by the sneeze.
    if (water) chain(*nz, std::string("fade_") + k, p, {{{{"alpha", 0}}, 150, "", 250}});
  }
  rooms::play("nose_sneeze");
  const double size = num(cu("finale"), "spit", 200);
  auto spit = pic(*layers["middle"], "spit", "spit.png", size, size, lib_dimensions::center_x(), lib_dimensions::center_y());
  items["spit"] = spit;
  // Kept hidden for the first 250 ms, the time of the first bend. The timer at the end of this
  // method shows it just as its chain begins to grow it.
  spit->is_visible = false;
  spit->x_scale = spit->y_scale = 0.01;
  spit->alpha = 0.5;
  std::weak_ptr<NoseGame> w = std::static_pointer_cast<NoseGame>(shared_from_this());
  chain(*this, "spit", spit,
        {{{{"xScale", 0.01}}, 0, "", 250},
         {{{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 250, "inSine"},
         {{{"xScale", 1.05}, {"yScale", 1.05}, {"alpha", 0.9}}, 250, "outSine"},
         {{{"xScale", 1.1}, {"yScale", 1.1}, {"alpha", 0}}, 500, "outSine"}},
        [w] {
          auto s = w.lock();
          if (!s || s->destroyed()) return;
          // Set as soon as the spit has cleared, before the sparkles and the white-out. Leaving
          // earlier by another way keeps it false, and then the room is not told of a clean nose.
          s->is_cured = true;
          lib_particles::particles().start(utils::text_field(cu("particles").value("sparkles", Json::object()), "emitter", "SparkleEmmiter"));
          rooms::play("fleas_success");
          // Stands for a second so that the sparkles can be seen, then covers everything in white
          // for another second; the overlay is hidden only when the view is fully white.
          chain(*s, "end_overlay", s->items["end_overlay"], {{{{"alpha", 1}}, 1000, "", 1000}}, [w] {
            auto q = w.lock();
            if (!q || q->destroyed()) return;
            utils::log_error_data({"nose minigame - hide minigame overlay"});
            if (q->hide_overlay) q->hide_overlay();
          });
        });
  timers.set("spit_show", lib_object::timers().after(250, [w](const engine::TimerEvent&) {
    auto s = w.lock();
    if (!s || !s->items.count("spit")) return;
    s->items["spit"]->is_visible = true;
    rooms::play("nose_wet_screen");
  }));
}

void NoseGame::lay_out_tools() {
  const auto v = lib_overlay::visible_area();
  const double cx = lib_dimensions::center_x(), mag = num(cu(), "magnifier", 330);
  // The pump and the shaver halfway between the left edge and the magnifier, the tweezers and
  // the spray between the magnifier and the right edge; each pushed in only as far as it takes
  // to stand whole in a narrow view.
  const double lmid = (v.left + cx - mag / 2) / 2, rmid = (cx + mag / 2 + v.right) / 2;
  // For a view from 0 to 480 with the magnifier 330 wide at 240, lmid is (0 + 75) / 2 = 37.5 and
  // rmid is (405 + 480) / 2 = 442.5. The pump and the tweezers follow the view's top, while the
  // shaver and the spray keep a set y.
  const struct {
    const char* type;
    double x, y;
  } places[] = {
      {"pump", lmid + num(tool_row("pump"), "x_shift", 5), v.top + num(tool_row("pump"), "y_from_top", 110)},
      {"shaver", lmid + num(tool_row("shaver"), "x_shift", 5), num(tool_row("shaver"), "y", 261)},
      {"tweezers", rmid + num(tool_row("tweezers"), "x_shift", 23), v.top + num(tool_row("tweezers"), "y_from_top", 32)},
      {"spray", rmid + num(tool_row("spray"), "x_shift", -5), num(tool_row("spray"), "y", 255)},
  };
  for (const auto& p : places) {
    auto t = tool(p.type);
    if (!t) continue;
    double x = p.x, y = p.y;
    window_edges::stand_whole(*t, x, y);
    const bool gliding = t->transitions.contains("glide");
    // The home changes even for a tool that is in use, so that put_back later sends it to the
    // place that fits the new view.
    t->props["home_x"] = x;
    t->props["home_y"] = y;
    // A tool in the finger or at work stays where it is; one on its way back turns to its new
    // place.
    if (t->finger_down || t->snapped) continue;
    if (gliding) glide_home(t);
    else t->x = x, t->y = y;
  }
}

void NoseGame::destroy() {
  // Both sounds repeat without end and would outlast the close-up if their channels were not
  // stopped here.
  if (run_channel) rooms::stop_channel(*run_channel);
  if (cut_channel) rooms::stop_channel(*cut_channel);
  run_channel.reset();
  cut_channel.reset();
  LibObject::destroy();
}

// Builds one tool from its row of data, listens for its touches and files it under type + "_tool",
// the name NoseGame::tool looks for. The position given is only a start, as lay_out_tools sets the
// real one.
static std::shared_ptr<NoseTool> add_tool(NoseGame& g, const std::string& type, double x, double y) {
  const Json& row = tool_row(type);
  auto t = std::make_shared<NoseTool>();
  t->type = type;
  t->name = type + "_tool";
  t->x = x;
  t->y = y;
  t->props["home_x"] = x;
  t->props["home_y"] = y;
  if (type == "tweezers") {
    auto sh = pic(*t, "shadow", "tool_shadow.png", 84, 19.2, at(row, "shadow", 0, -20), at(row, "shadow", 1, 140));
    t->items["shadow"] = sh;
    const double w = num(row, "w", 104), h = num(row, "h", 127);
    // Each arm turns about its pivot, which stands at its given place.
    auto arm = [&](const char* key) {
      const std::string k = key;
      auto a = pic(*t, k, utils::text_field(row, k.c_str()), w, h);
      // The anchor is a fraction of the picture. The fallback 0.9 and 0.08 puts it near the upper
      // right corner, so open_tweezers can close the arms by changing their rotation alone.
      a->anchor_x = at(row, (k + "_pivot").c_str(), 0, 0.9);
      a->anchor_y = at(row, (k + "_pivot").c_str(), 1, 0.08);
      a->x = at(row, (k + "_at").c_str(), 0, 20);
      a->y = at(row, (k + "_at").c_str(), 1, 24);
      t->items[k] = a;
    };
    arm("rear");
    // Inserted between the rear and the front arm, so a held bug appears gripped by the two.
    t->groups["held"] = std::make_shared<engine::display::Group>();
    t->insert(t->groups["held"]);
    arm("front");
  } else {
    auto sh = pic(*t, "shadow", "tool_shadow.png", type == "spray" ? 84 : 70, type == "spray" ? 19.2 : 24, 0, num(row, "shadow_dy", 50));
    t->items["shadow"] = sh;
    // The inner group holds the moving picture apart from the shadow. The shaver can shake there
    // without disturbing the tool's own position, which the drag is writing at the same time.
    auto inner = std::make_shared<engine::display::Group>();
    inner->name = "inner";
    t->insert(inner);
    t->groups["inner"] = inner;
    if (type == "spray") {
      auto mist = pic(*inner, "mist", "spray_mist.png", 53, 36, at(row, "mist", 0, -56), at(row, "mist", 1, -47.5));
      mist->is_visible = false;
      t->items["mist"] = mist;
    }
    t->items["tool"] = pic(*inner, "tool", utils::text_field(row, "image"), num(row, "w", 64), num(row, "h", 113));
    if (type == "shaver") t->items["blade"] = pic(*inner, "blade", "shaver_blade.png", 47, 28, at(row, "sprite", 0, 8.5), at(row, "sprite", 1, -46));
  }
  std::weak_ptr<NoseTool> wt = t;
  std::weak_ptr<NoseGame> wg = std::static_pointer_cast<NoseGame>(g.shared_from_this());
  // The tool owns this listener, so strong pointers to the tool and the game would keep both alive
  // after the scene is gone.
  t->add_touch_listener([wt, wg](const TouchEvent& e) {
    auto s = wt.lock();
    auto gg = wg.lock();
    return s && gg ? gg->tool_touch(s, e) : true;
  });
  g.layers["tools"]->insert(t);
  g.items[t->name] = t;
  return t;
}

// The sparkles of the finale and the spray's drops, made anew with each close-up.
static void init_particles(NoseGame& g) {
  auto& kit = lib_particles::particles();
  const Json& p = cu("particles");
  for (const char* which : {"sparkles", "water"}) {
    if (!p.contains(which)) continue;
    const Json& row = p[which];
    const std::string type = utils::text_field(row, "type"), emitter = utils::text_field(row, "emitter");
    // The particle kit is shared and outlives the close-up, so a type or emitter left from an
    // earlier visit is removed before the new one takes its name.
    if (kit.has_type(type)) kit.delete_type(type);
    kit.create_type(type);
    const Json settings = row.value("settings", Json::object());
    for (const auto& [k, v] : settings.items()) kit.set(type, k, v);
    if (kit.has_emitter(emitter)) kit.delete_emitter(emitter);
    const bool water = std::string(which) == "water";
    kit.create_emitter(emitter, lib_dimensions::center_x(), lib_dimensions::center_y(), num(row, "direction", 0), false, water);
    // The emitters draw into this close-up's own groups, which is why they cannot be kept from one
    // visit to the next.
    kit.set_group(emitter, water ? std::static_pointer_cast<engine::display::Group>(g.shared_from_this()) : g.layers["ui"]);
    kit.attach(emitter, type, num(row, "rate", 25), num(row, "duration", 300));
  }
}

// Puts the close-up together in an order that matters: the layers first, as everything is inserted
// into them, then the nose and the tools, then the layout, which finds the tools by name, and the
// white cover last.
std::shared_ptr<NoseGame> new_nose_minigame() {
  auto g = std::make_shared<NoseGame>();
  g->name = "spa_nose_minigame";
  add_named_layers(*g, cu());
  const double cx = lib_dimensions::center_x(), cy = lib_dimensions::center_y();
  auto cover = std::make_shared<engine::display::Rect>(lib_dimensions::W() + 4, lib_dimensions::H() + 4);
  cover->name = "end_overlay";
  cover->fill = {1, 1, 1, 1};
  cover->x = cx;
  cover->y = cy;
  g->items["end_overlay"] = cover;
  g->items["background"] = pic(*g->layers["background"], "background", "bg.png", lib_dimensions::W() + 2, 360, cx, cy);
  auto nose = add_nose(*g);
  g->layers["middle"]->insert(nose);
  g->items["nose"] = nose;
  const Json& ms = cu("magnifier_shadow");
  auto shade = std::make_shared<engine::display::Circle>(num(ms, "r", 167));
  shade->name = "magnifier_shadow";
  shade->fill = {0, 0, 0, static_cast<float>(num(ms, "alpha", 0.1))};
  shade->x = cx;
  shade->y = cy + num(ms, "dy", 2);
  g->layers["back"]->insert(shade);
  const double mag = num(cu(), "magnifier", 330);
  g->items["magnifier"] = pic(*g->layers["front"], "magnifier", "magnifier_big.png", mag, mag, cx, cy);
  const double left = lib_dimensions::min_x();
  add_tool(*g, "pump", 0, 0);
  add_tool(*g, "tweezers", 0, 0);
  add_tool(*g, "shaver", 0, 0);
  add_tool(*g, "spray", 0, 0);
  auto shelf = std::make_shared<lib_object::LibObject>();
  shelf->name = "shelf";
  auto board = pic(*shelf, "board", utils::text_field(cu("shelf"), "image"), num(cu("shelf"), "w", 100), lib_dimensions::H());
  shelf->x = left - 50;
  shelf->y = cy;
  // Takes the touch and does nothing with it, so that a finger on the shelf does not reach what
  // lies beneath.
  shelf->add_touch_listener([](const TouchEvent&) { return true; });
  g->layers["tools"]->insert(shelf);
  g->items["shelf"] = shelf;
  // The shelf stands by the left edge, at any shape the window takes.
  window_edges::Objects edges;
  edges.across.push_back(shelf);
  window_edges::keep(g, std::move(edges));
  // The tools stand from the view now and after each change of the window's shape, the shelf's
  // board spans the view's height and the background its width.
  g->lay_out_tools();
  // The callback holds its objects weakly, so following the window does not keep a closed game
  // alive, and each one is tested before use.
  window_edges::follow(g, [wg = std::weak_ptr<NoseGame>(g), ws = std::weak_ptr<lib_object::LibObject>(shelf),
                           wb = std::weak_ptr<engine::display::Node>(board),
                           wbg = std::weak_ptr<engine::display::Node>(g->items["background"])] {
    if (auto game = wg.lock()) game->lay_out_tools();
    if (auto s = ws.lock()) s->y = lib_dimensions::center_y();
    if (auto b = wb.lock()) b->set_height(lib_dimensions::H());
    if (auto bg = wbg.lock()) bg->set_width(lib_dimensions::W() + 2);
  });
  // The nose under the magnifier, its backdrop and the white cover stay at the view's middle.
  window_edges::keep_at_middle(g, {cover, g->items["background"], nose, shade, g->items["magnifier"]});
  init_particles(*g);
  // Added after all the layers so that it lies over them. It starts fully white, and the scene's
  // show fades it out.
  g->insert(cover);
  g->current_step = "pump";
  return g;
}

// ---- the scene ----

SpaNoseMinigame::SpaNoseMinigame() : SpaScene("spa_nose_minigame") {}

lib_object::ObjectPtr SpaNoseMinigame::construct() {
  auto g = new_nose_minigame();
  scene_object = g;
  add_home_button(home_button_x(), home_button_y(), g->layers["ui"]);
  g->hide_overlay = [] {
    // The name is checked first, so a late call cannot close some other overlay that has opened
    // meanwhile.
    if (auto* c = globals().composer; c && c->overlay_name() == "spa_nose_minigame") c->hide_overlay("", 0);
  };
  g->show_hint("pump");
  g->show_hint();
  return g;
}

void SpaNoseMinigame::create(const engine::scene::SceneEvent& e) {
  cured_ = false;
  // The cut hairs fall in the one shared physics world, so it is set up and running before the
  // scene is built. destroy stops it and sets the scale back to 30.
  world().set_gravity(0, 9.8);
  world().set_scale(50);
  world().start(true);
  SpaScene::create(e);
}

void SpaNoseMinigame::show(const engine::scene::SceneEvent& e) {
  SpaScene::show(e);
  // The fade waits for the phase after the scene has come on, so it is not spent before there is
  // anything to see.
  if (e.phase != engine::scene::Phase::did) return;
  auto g = game();
  if (!g) return;
  auto cover = g->items["end_overlay"];
  chain(*g, "end_overlay", cover, {{{{"alpha", 0}}, num(cu(), "cover_out_ms", 750), ""}}, [] {
    // The room's glass still holds the touch that brought it here.
    if (auto& stage = globals().stage)
      if (auto* st = dynamic_cast<engine::display::Stage*>(stage.get()))
        for (int id = 0; id < 10; ++id) st->release_focus(id);
  });
}

void SpaNoseMinigame::hide(const engine::scene::SceneEvent& e) {
  if (e.phase == engine::scene::Phase::will) {
    // The answer is copied in the first phase, while the game is still there; the second phase
    // reads only the copy.
    if (auto g = game()) cured_ = g->is_cured;
    // Only this scene's particles go; the kit keeps updating for the room and the HUD.
    lib_particles::clean_up();
    SpaScene::hide(e);
    return;
  }
  // The opener is looked up before the base class handles the hiding. Without a parent in the
  // event, the composer's current scene is used, and the cast below ignores one that is not the
  // nose room.
  engine::scene::Scene* opener = e.parent;
  if (!opener && globals().composer) opener = globals().composer->current();
  SpaScene::hide(e);
  if (!cured_) return;
  if (auto* room = dynamic_cast<SpaNose*>(opener)) room->back_from_closeup();
}

void SpaNoseMinigame::destroy(const engine::scene::SceneEvent& e) {
  // The scene's objects go before the world is stopped, and the scale is restored last for
  // whichever scene uses the world next.
  SpaScene::destroy(e);
  world().stop();
  world().set_scale(30);
}

void register_nose_minigame(engine::scene::SceneManager& composer) {
  // A second registration is skipped, so calling this again does no harm.
  if (!composer.has_scene("spa_nose_minigame"))
    composer.register_scene("spa_nose_minigame", [] { return std::make_shared<SpaNoseMinigame>(); });
}

}  // namespace game::spa
