#include "engine/scene/scene_manager.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/containers.hpp"
#include "engine/display/preload.hpp"

namespace engine::scene {

namespace {
const log::Logger scene_log{"SCENE"};

// Asks the renderer to read the images a scene coming in will draw, so that they are placed
// while its transition runs rather than at the frame that first draws each.
void read_images_ahead(Runtime& rt, const Scene& s) {
  auto& pre = rt.single<display::ImagePreloader>();
  if (!pre.read_ahead) return;
  std::vector<std::string> files;
  display::images_below(*s.view(), files);
  files.insert(files.end(), s.images.begin(), s.images.end());
  pre.read_ahead(files);
}

SceneEvent event(const char* name, Phase phase, const Json& params, Scene* parent = nullptr,
                 bool overlay = false) {
  SceneEvent e;
  e.name = name;
  e.phase = phase;
  e.params = params;
  e.parent = parent;
  e.is_overlay = overlay;
  return e;
}
}  // namespace

std::uint64_t Scene::add_listener(Listener fn) {
  listeners_.emplace_back(next_listener_, std::move(fn));
  return next_listener_++;
}

void Scene::remove_listener(std::uint64_t id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

SceneManager::SceneManager(Runtime& rt, tween::Tweens& tweens)
    : rt_(rt), tweens_(tweens), root_(std::make_shared<display::Group>()) {
  root_->name = "scenes";
}

SceneManager::~SceneManager() {
  transition_.active = false;
  for (auto id : transition_.tweens) tweens_.cancel(id);
}

void SceneManager::register_scene(const std::string& name, Factory factory) {
  if (name.empty() || !factory) {
    scene_log("scene not registered: empty name or factory");
    return;
  }
  factories_[name] = std::move(factory);
}

std::vector<std::string> SceneManager::scene_names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : factories_) out.push_back(k);
  return out;
}

std::vector<std::string> SceneManager::loaded_names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : loaded_) out.push_back(k);
  return out;
}

Scene* SceneManager::get_scene(const std::string& name) const {
  auto it = loaded_.find(name);
  return it == loaded_.end() ? nullptr : it->second.get();
}

Json SceneManager::get_variable(const std::string& name) const {
  auto it = variables_.find(name);
  return it == variables_.end() ? Json() : *it;
}

std::uint64_t SceneManager::add_hook(HookKind kind, std::function<void(const HookEvent&)> fn) {
  hooks_.push_back({next_hook_, kind, std::move(fn)});
  return next_hook_++;
}

void SceneManager::remove_hook(std::uint64_t id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void SceneManager::run_hooks(const HookEvent& e) {
  auto hooks = hooks_;
  for (auto& h : hooks) {
    if (h.kind != e.kind || !h.fn) continue;
    try {
      h.fn(e);
    } catch (const std::exception& ex) {
      rt_.report_error(std::string("error in scene hook: ") + ex.what());
    }
  }
}

// A handler that throws is reported; the manager's own state stays whole.
void SceneManager::send(Scene& s, const SceneEvent& e) {
  auto guarded = [&](auto&& fn) {
    try {
      fn();
    } catch (const std::exception& ex) {
      rt_.report_error("error in scene " + s.name() + " (" + e.name + "): " + ex.what());
    }
  };
  guarded([&] {
    if (e.name == "create") s.create(e);
    else if (e.name == "show") s.show(e);
    else if (e.name == "hide") s.hide(e);
    else if (e.name == "destroy") s.destroy(e);
  });
  auto listeners = s.listeners_;
  for (auto& [id, fn] : listeners)
    if (fn) guarded([&] { fn(s, e); });
}

ScenePtr SceneManager::load(const std::string& name, const Json& params) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  ScenePtr s;
  try {
    s = factories_.at(name)();
  } catch (const std::exception& ex) {
    rt_.report_error("error making scene " + name + ": " + ex.what());
  }
  if (!s) {
    scene_log.always("scene \"" + name + "\" could not be made");
    return nullptr;
  }
  s->name_ = name;
  s->manager_ = this;
  s->view_ = std::make_shared<display::Group>();
  s->view_->name = name;
  s->view_->is_visible = false;
  root_->insert(0, s->view_);
  loaded_[name] = s;
  HookEvent he{HookKind::scene_created, name, s.get(), nullptr};
  run_hooks(he);
  send(*s, event("create", Phase::did, params));
  return s;
}

bool SceneManager::load_scene(const std::string& name, const Json& params) {
  if (!has_scene(name)) {
    scene_log.always("unknown scene \"" + name + "\"");
    return false;
  }
  run_hooks({HookKind::load_scene, name, nullptr, nullptr});
  return load(name, params) != nullptr;
}

void SceneManager::reset_view(display::Node& v) {
  v.x = v.y = 0;
  v.x_scale = v.y_scale = 1;
  v.rotation = 0;
  v.alpha = 1;
}

// The blockers are invisible full-screen rectangles that swallow touches: the modal one
// lies just under the overlay, the transition one above everything.
void SceneManager::block_touches(display::NodePtr& slot, bool on) {
  if (!on) {
    if (slot) slot->remove_self();
    slot.reset();
    return;
  }
  if (!slot) {
    const Screen& sc = rt_.screen();
    auto r = std::make_shared<display::Rect>(sc.actual_content_width(), sc.actual_content_height());
    r->anchor_x = r->anchor_y = 0;
    r->x = sc.screen_origin_x();
    r->y = sc.screen_origin_y();
    r->is_visible = false;
    r->is_hit_testable = true;
    r->add_touch_listener([](const TouchEvent&) { return true; });
    slot = r;
  }
  root_->insert(slot);
  if (modal_blocker_ && modal_blocker_->parent()) root_->to_front(modal_blocker_.get());
  if (overlay_) root_->to_front(overlay_->view().get());
  if (transition_.active && transition_.overlay && transition_.to)
    root_->to_front(transition_.to->view().get());
  if (fade_picture_ && transition_.active && transition_.overlay) root_->to_front(fade_picture_.get());
  if (transition_blocker_ && transition_blocker_->parent()) root_->to_front(transition_blocker_.get());
}

bool SceneManager::goto_scene(const std::string& name_in, const GotoOptions& opts) {
  // A copy: callers may pass previous_name() itself, which this call overwrites.
  const std::string name = name_in;
  if (!has_scene(name)) {
    scene_log.always("unknown scene \"" + name + "\"");
    return false;
  }
  run_hooks({HookKind::goto_scene, name, nullptr, &opts});
  finish_transition();
  if (name == current_name_) {
    scene_log("already on scene \"" + name + "\"");
    return false;
  }
  if (overlay_) hide_overlay();
  ScenePtr next = load(name, opts.params);
  if (!next) return false;
  ScenePtr prev = current_;
  previous_name_ = current_name_;
  current_name_ = name;
  current_ = next;
  current_params_ = opts.params;
  if (prev) send(*prev, event("hide", Phase::will, opts.params));
  reset_view(*next->view());
  next->view()->is_visible = true;
  root_->to_front(next->view().get());
  send(*next, event("show", Phase::will, opts.params));
  read_images_ahead(rt_, *next);
  Transition t;
  t.from = prev;
  t.to = next;
  begin(std::move(t), opts.effect, opts.time);
  return true;
}

bool SceneManager::show_overlay(const std::string& name, const OverlayOptions& opts) {
  if (!has_scene(name)) {
    scene_log.always("unknown scene \"" + name + "\"");
    return false;
  }
  finish_transition();
  if (name == current_name_) {
    scene_log.always("scene \"" + name + "\" is on show; not shown as an overlay");
    return false;
  }
  if (overlay_) hide_overlay();
  ScenePtr ov = load(name, opts.params);
  if (!ov) return false;
  overlay_ = ov;
  overlay_name_ = name;
  reset_view(*ov->view());
  ov->view()->is_visible = true;
  root_->to_front(ov->view().get());
  if (opts.is_modal) block_touches(modal_blocker_, true);
  send(*ov, event("show", Phase::will, opts.params, current_.get(), true));
  read_images_ahead(rt_, *ov);
  Transition t;
  t.to = ov;
  t.overlay = true;
  t.overlay_name = name;
  begin(std::move(t), opts.effect, opts.time);
  run_hooks({HookKind::overlay_shown, name, ov.get(), nullptr});
  return true;
}

bool SceneManager::hide_overlay(const std::string& effect, double time) {
  if (!overlay_) return false;
  finish_transition();
  if (!overlay_) return false;  // the show that finished may have hidden it
  ScenePtr ov = overlay_;
  std::string name = overlay_name_;
  overlay_.reset();
  overlay_name_.clear();
  send(*ov, event("hide", Phase::will, Json(), current_.get(), true));
  Transition t;
  t.to = ov;
  t.overlay = true;
  t.hiding = true;
  t.overlay_name = name;
  begin(std::move(t), effect, time);
  run_hooks({HookKind::overlay_hidden, name, nullptr, nullptr});
  return true;
}

bool SceneManager::remove_scene(const std::string& name) {
  run_hooks({HookKind::remove_scene, name, nullptr, nullptr});
  auto it = loaded_.find(name);
  if (it == loaded_.end()) return false;
  if (it->second == current_ || it->second == overlay_) {
    scene_log.always("scene \"" + name + "\" is on show and was not removed");
    return false;
  }
  if (transition_.active && (transition_.from == it->second || transition_.to == it->second)) {
    finish_transition();
    it = loaded_.find(name);
    if (it == loaded_.end()) return true;
  }
  ScenePtr s = it->second;
  loaded_.erase(it);
  send(*s, event("destroy", Phase::did, Json()));
  s->view()->remove_self();
  return true;
}

int SceneManager::remove_hidden() {
  std::vector<std::string> names;
  for (auto& [k, s] : loaded_)
    if (s != current_ && s != overlay_) names.push_back(k);
  int n = 0;
  for (auto& k : names) n += remove_scene(k) ? 1 : 0;
  return n;
}

void SceneManager::begin(Transition t, const std::string& effect, double time) {
  t.active = true;
  t.serial = ++serial_;
  transition_ = std::move(t);
  if (effect.empty() || time <= 0 || !animate(effect, time)) {
    finish_transition();
    return;
  }
  block_touches(transition_blocker_, true);
}

// Sets up the tweens of an effect; false for an unknown one. For an overlay only its own
// view moves, over the whole time; hiding runs the showing moves backwards.
bool SceneManager::animate(const std::string& effect, double time) {
  const Screen& sc = rt_.screen();
  const double w = sc.actual_content_width(), h = sc.actual_content_height();
  const double cx = sc.content_width() / 2, cy = sc.content_height() / 2;
  struct Move {
    display::GroupPtr view;
    const char* prop;  // "zoom" scales about the screen centre
    double from, to;
    bool second_half;  // the incoming half of a two-part effect
  };
  std::vector<Move> moves;
  display::GroupPtr a = transition_.from ? transition_.from->view() : nullptr;
  display::GroupPtr b = transition_.to->view();
  auto out = [&](const char* prop, double to) {
    if (a) moves.push_back({a, prop, prop[0] == 'x' || prop[0] == 'y' ? 0.0 : 1.0, to, false});
  };
  if (effect == "fade" && !transition_.overlay) {
    fade_through_cover(time);
    return true;
  }
  if (effect == "crossFade" && !transition_.overlay) {
    // With no old scene (the first one) the new one comes out from under a cover.
    if (a) fade_picture(a, time, 1, 0, false);
    else fade_through_cover(time, true);
    return true;
  }
  if (effect == "fade" || effect == "crossFade") {
    // An overlay fades in or out over the scene under it as one picture, drawn again each
    // frame, so its own moves go on while it fades.
    const bool hiding = transition_.hiding;
    fade_picture(b, time, hiding ? 1 : 0, hiding ? 0 : 1, true);
    return true;
  }
  if (effect == "fromTop") {
    moves.push_back({b, "y", -h, 0, false});
  } else if (effect == "fromBottom") {
    moves.push_back({b, "y", h, 0, false});
  } else if (effect == "fromLeft") {
    moves.push_back({b, "x", -w, 0, false});
  } else if (effect == "fromRight") {
    moves.push_back({b, "x", w, 0, false});
  } else if (effect == "slideLeft") {
    out("x", -w);
    moves.push_back({b, "x", w, 0, false});
  } else if (effect == "slideRight") {
    out("x", w);
    moves.push_back({b, "x", -w, 0, false});
  } else if (effect == "zoomOutIn") {
    out("zoom", 0);
    moves.push_back({b, "zoom", 0, 1, true});
  } else if (effect == "zoomInOut") {
    out("zoom", 2);
    moves.push_back({b, "zoom", 2, 1, true});
  } else {
    scene_log.always("unknown scene effect \"" + effect + "\"; changing at once");
    return false;
  }
  const std::uint64_t serial = transition_.serial;
  auto step = [this, serial] {
    if (!transition_.active || transition_.serial != serial) return;
    if (--transition_.pending <= 0) finish_transition();
  };
  for (Move& m : moves) {
    if (transition_.overlay) {
      m.second_half = false;
      if (transition_.hiding) std::swap(m.from, m.to);
    }
    const bool halves = effect.rfind("zoom", 0) == 0;
    tween::Params p(halves && !transition_.overlay ? time / 2 : time,
                    m.prop[0] == 'a' ? "linear" : "outQuad");
    if (m.second_half) p.delay = time / 2;
    p.on_complete = step;
    p.on_cancel = step;
    tween::TweenId id;
    if (std::string(m.prop) == "zoom") {
      std::weak_ptr<display::Group> wv = m.view;
      auto set = [wv, cx, cy](double s) {
        if (auto v = wv.lock()) {
          v->x_scale = v->y_scale = s;
          v->x = cx * (1 - s);
          v->y = cy * (1 - s);
        }
      };
      set(m.from);
      tween::FieldTarget ft;
      ft.key = m.view.get();
      ft.owner = std::weak_ptr<const void>(m.view);
      ft.fields.push_back({[wv] { auto v = wv.lock(); return v ? v->x_scale : 1.0; }, set, m.to});
      id = tweens_.to(ft, p);
    } else {
      m.view->set_number(m.prop, m.from);
      id = tweens_.to(m.view, {{m.prop, m.to}}, p);
    }
    transition_.tweens.push_back(id);
    ++transition_.pending;
  }
  return true;
}

// A scene change that fades fades each scene as one picture: a cover in the clear colour
// over both views darkens the old scene whole, then the new one appears whole from under it.
// (Fading each view's alpha would fade every object on its own, and objects would show
// through each other.) One tween runs a step from 0 to 2: up to 1 the cover comes over the
// old scene, from 1 it leaves the new one. `uncover` shows the new scene under the cover from
// the start and lifts the cover over the whole time.
void SceneManager::fade_through_cover(double time, bool uncover) {
  const Screen& sc = rt_.screen();
  auto cover = std::make_shared<display::Rect>(sc.actual_content_width(), sc.actual_content_height());
  cover->name = "fade_cover";
  cover->anchor_x = cover->anchor_y = 0;
  cover->x = sc.screen_origin_x();
  cover->y = sc.screen_origin_y();
  cover->fill = {0, 0, 0, 1};
  cover->alpha = 0;
  root_->insert(cover);
  if (transition_blocker_ && transition_blocker_->parent()) root_->to_front(transition_blocker_.get());
  fade_cover_ = cover;
  std::weak_ptr<display::Group> from = transition_.from ? transition_.from->view() : nullptr;
  std::weak_ptr<display::Group> to = transition_.to->view();
  std::weak_ptr<display::Rect> wc = cover;
  auto step_to = std::make_shared<double>(0);
  const bool first = !transition_.from;  // nothing to fade out: from dark
  const std::uint64_t serial = transition_.serial;
  // Steps since the old scene went under the cover for good (-1: not yet). The step it does,
  // the frame draws only the cover, and what only the old scene drew goes after it, before the
  // new scene's pictures are made at the next step.
  auto under = std::make_shared<int>(first ? 1 : -1);
  auto set = [this, serial, from, to, wc, step_to, first, uncover, under](double s) {
    *step_to = s;
    if (s >= 1 && *under < 1 && ++*under == 0 && transition_.active && transition_.serial == serial) left_behind();
    if (auto c = wc.lock())
      c->alpha = uncover ? std::max(0.0, 1 - s / 2) : s < 1 ? (first ? 1.0 : s) : std::max(0.0, 2 - s);
    if (auto f = from.lock()) f->is_visible = s < 1;
    if (auto t = to.lock()) t->is_visible = uncover || (s >= 1 && *under >= 1);
  };
  set(0);
  tween::Params p(time, "linear");
  p.on_complete = p.on_cancel = [this, serial] {
    if (!transition_.active || transition_.serial != serial) return;
    if (--transition_.pending <= 0) finish_transition();
  };
  tween::FieldTarget ft;
  ft.key = cover.get();
  ft.owner = std::weak_ptr<const void>(cover);
  ft.fields.push_back({[step_to] { return *step_to; }, set, 2.0});
  transition_.tweens.push_back(tweens_.to(ft, p));
  ++transition_.pending;
}

// A cross-fade shows the old scene as one picture over the new one and fades that picture
// out, so the old scene's objects never show through each other. The view moves into a
// snapshot the size of the screen, which draws it at the first frame drawn (and, when
// `live`, at every frame of the fade); for a scene change the new view lies under it at
// full alpha. The picture takes the view's place among the scenes, or the top for a scene
// change.
void SceneManager::fade_picture(const display::GroupPtr& view, double time, double from, double to, bool live) {
  const Screen& sc = rt_.screen();
  const double w = sc.actual_content_width(), h = sc.actual_content_height();
  auto pic = std::make_shared<display::Snapshot>(w, h);
  pic->name = "fade_picture";
  pic->x = sc.screen_origin_x() + w / 2;
  pic->y = sc.screen_origin_y() + h / 2;
  pic->alpha = from;
  const int at = live ? root_->index_of(view.get()) : -1;
  // The snapshot draws its group's children with their origin at the picture's centre:
  // moved back by as much, the view draws where it was.
  auto holder = std::make_shared<display::Group>();
  holder->x = -pic->x;
  holder->y = -pic->y;
  holder->insert(view);
  pic->group->insert(holder);
  if (at >= 0) root_->insert(std::size_t(at), pic);
  else root_->insert(pic);
  if (transition_blocker_ && transition_blocker_->parent()) root_->to_front(transition_blocker_.get());
  fade_picture_ = pic;
  const std::uint64_t serial = transition_.serial;
  tween::Params p(time, "linear");
  p.on_complete = p.on_cancel = [this, serial] {
    if (!transition_.active || transition_.serial != serial) return;
    if (--transition_.pending <= 0) finish_transition();
  };
  std::weak_ptr<display::Snapshot> wp = pic;
  // The old scene of a scene change is drawn once, into the picture. The new scene shows
  // under it only from the fade's third step: at the second the old one is no longer drawn
  // as itself, and what only it drew goes after that frame, before the new scene's pictures
  // are made. Until then the picture stands whole.
  std::weak_ptr<display::Group> incoming;
  if (!live && transition_.to) {
    incoming = transition_.to->view();
    transition_.to->view()->is_visible = false;
  }
  auto steps = std::make_shared<int>(live ? 3 : 0);
  auto step = [this, serial, steps, incoming] {
    if (*steps >= 3 || !transition_.active || transition_.serial != serial) return;
    if (++*steps == 2) left_behind();
    if (*steps < 3) return;
    if (auto v = incoming.lock()) v->is_visible = true;
  };
  tween::FieldTarget ft;
  ft.key = pic.get();
  ft.owner = std::weak_ptr<const void>(pic);
  ft.fields.push_back({[wp] { auto s = wp.lock(); return s ? s->alpha : 0.0; },
                       [wp, live, from, step, steps](double a) {
                         step();
                         if (auto s = wp.lock()) {
                           s->alpha = *steps < 3 ? from : a;
                           if (live) s->invalidate();
                         }
                       },
                       to});
  transition_.tweens.push_back(tweens_.to(ft, p));
  ++transition_.pending;
}

// Puts the faded view back among the scenes: just under `above` (the new scene), or with
// none where the picture lay.
void SceneManager::restore_faded_view(display::Node* above) {
  if (!fade_picture_) return;
  auto pic = std::move(fade_picture_);
  fade_picture_.reset();
  const int was = root_->index_of(pic.get());
  pic->remove_self();
  auto holder = pic->group->child(0);
  if (!holder || !holder->is_group()) return;
  display::NodePtr old = static_cast<display::Group&>(*holder).child(0);
  if (!old) return;
  const int below = above ? root_->index_of(above) : was;
  if (below < 0) root_->insert(old);
  else root_->insert(std::size_t(below), old);
}

void SceneManager::tell_parent(Scene& parent, Scene& overlay, bool shown) {
  try {
    if (shown) parent.overlay_shown(overlay);
    else parent.overlay_hidden(overlay);
  } catch (const std::exception& ex) {
    rt_.report_error("error in scene " + parent.name() + " (overlay): " + ex.what());
  }
}

void SceneManager::left_behind() {
  if (transition_.from && !transition_.overlay) run_hooks({HookKind::closed, transition_.from->name(), nullptr, nullptr});
}

void SceneManager::finish_transition() {
  if (!transition_.active) return;
  Transition t = std::move(transition_);
  transition_ = Transition{};
  for (auto id : t.tweens) tweens_.cancel(id);
  block_touches(transition_blocker_, false);
  restore_faded_view(t.to && !t.overlay ? t.to->view().get() : nullptr);
  if (fade_cover_) fade_cover_->remove_self();
  fade_cover_.reset();
  if (!t.overlay) {
    t.to->view()->is_visible = true;
    if (t.from) {
      reset_view(*t.from->view());
      t.from->view()->is_visible = false;
      send(*t.from, event("hide", Phase::did, current_params_));
    }
    reset_view(*t.to->view());
    send(*t.to, event("show", Phase::did, current_params_));
    if (t.from) run_hooks({HookKind::closed, previous_name_, nullptr, nullptr});
    return;
  }
  Scene* parent = current_.get();
  if (!t.hiding) {
    reset_view(*t.to->view());
    send(*t.to, event("show", Phase::did, Json(), parent, true));
    if (parent) tell_parent(*parent, *t.to, true);
    return;
  }
  send(*t.to, event("hide", Phase::did, Json(), parent, true));
  if (parent) tell_parent(*parent, *t.to, false);
  if (!overlay_) block_touches(modal_blocker_, false);
  auto it = loaded_.find(t.overlay_name);
  if (it != loaded_.end() && it->second == t.to && t.to != overlay_) loaded_.erase(it);
  send(*t.to, event("destroy", Phase::did, Json()));
  t.to->view()->remove_self();
  run_hooks({HookKind::closed, t.overlay_name, nullptr, nullptr});
}

}  // namespace engine::scene
