#include "engine/particles/kit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine::particles {
namespace {

const log::Logger logger{"PARTICLES"};
constexpr double kDeg = M_PI / 180.0;
constexpr double kEps = 1e-9;
constexpr double kGravity = 980.0;  // units/s² per unit of weight
constexpr double kVanish = 0.01;    // alpha or scale below this removes a particle

// Degrees of a direction vector, 0 up and clockwise (y grows downward).
double heading(double dx, double dy) { return std::atan2(dx, -dy) / kDeg; }

display::Color mix(const display::Color& a, const display::Color& b, double t) {
  const float f = float(t);
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

}  // namespace

struct Kit::Type {
  std::string name;
  std::uint64_t serial = 0;
  Settings s;
  std::weak_ptr<display::Group> draw_group;
  ParticleTouch touch;
};

struct Kit::Attachment {
  std::shared_ptr<Type> type;
  double rate = 0, duration = 0, delay = 0;
  // Particles owed, the fraction carried from pass to pass. A schedule starts half a particle in,
  // so a start puts out rate × duration rounded (3/s for 300 ms gives one).
  double owed = 0.5;
  bool in_cycle = false;  // part of the running cycle (a type attached meanwhile waits)
  bool done = false;      // its share of the cycle has ended
};

struct Kit::Emitter {
  std::weak_ptr<Emitter> self;
  std::string name;
  std::shared_ptr<const std::string> shared_name;  // kept by its particles
  display::GroupPtr node;
  std::shared_ptr<display::Rect> marker;
  double scale = 1;
  bool repeating = false, running = false, one_shot = false, deleted = false;
  double cycle_start = 0;
  std::vector<Attachment> attachments;
  DeathListener listener;
  std::weak_ptr<display::Node> target;
  bool following = false, follow_rotation = false;
  double rotation_offset = 0, offset_x = 0, offset_y = 0;
  std::vector<Segment> path;
  PathOptions path_options;
  std::vector<int> corner_uses;
  int last_corner = -1;
};

struct Kit::Particle {
  bool live = false;
  std::uint32_t gen = 1;
  std::uint64_t birth_seq = 0;
  std::shared_ptr<display::Image> image;
  std::shared_ptr<Type> type;
  std::weak_ptr<Emitter> emitter;
  std::shared_ptr<const std::string> emitter_name;
  double vx = 0, vy = 0, spin = 0, alpha = 1, scale = 1, emitter_scale = 1;
  double age = 0, life = 0, birth_ms = 0;
  bool notify = false;
  bool forced_fade = false;
  double forced_speed = 0;
};

Kit::Kit(Runtime& rt) : rt_(rt) {
  stage_id_ = rt_.on_stage(Stage::particles, [this](const FrameInfo& fi) { update(fi.delta_ms); });
  app_id_ = rt_.on_app_event([this](AppEvent e) {
    if (e == AppEvent::suspend) frozen_ = true;
    else if (e == AppEvent::resume) frozen_ = false;
  });
}

Kit::~Kit() {
  rt_.remove_stage(stage_id_);
  rt_.remove_app_listener(app_id_);
}

// ---------------------------------------------------------------- lookups

Kit::Emitter* Kit::find_emitter(const std::string& name, const char* what) const {
  for (const auto& e : emitters_)
    if (e->name == name) return e.get();
  if (what) logger.always(std::string(what) + ": no emitter \"" + name + "\"");
  return nullptr;
}

Kit::Type* Kit::find_type(const std::string& name, const char* what) const {
  auto it = types_.find(name);
  if (it != types_.end()) return it->second.get();
  if (what) logger.always(std::string(what) + ": no particle type \"" + name + "\"");
  return nullptr;
}

Kit::Attachment* Kit::find_attachment(const std::string& emitter, const std::string& type, const char* what) const {
  Emitter* e = find_emitter(emitter, what);
  if (!e) return nullptr;
  for (auto& a : e->attachments)
    if (a.type->name == type) return &a;
  if (what) logger.always(std::string(what) + ": \"" + type + "\" is not attached to \"" + emitter + "\"");
  return nullptr;
}

Kit::Particle* Kit::particle(std::uint64_t id) const {
  const auto slot = std::uint32_t(id & 0xffffffffu);
  const auto gen = std::uint32_t(id >> 32);
  if (slot >= slots_.size()) return nullptr;
  auto& p = const_cast<Particle&>(slots_[slot]);
  return p.live && p.gen == gen ? &p : nullptr;
}

// ---------------------------------------------------------------- emitters

bool Kit::create_emitter(const std::string& name, double x, double y, double direction, bool marker, bool repeating) {
  if (find_emitter(name, nullptr)) {
    logger.always("emitter \"" + name + "\" exists already; the new one is refused");
    return false;
  }
  auto e = std::make_shared<Emitter>();
  e->self = e;
  e->name = name;
  e->shared_name = std::make_shared<const std::string>(name);
  e->node = std::make_shared<display::Group>();
  e->node->name = name;
  e->node->x = x;
  e->node->y = y;
  e->node->rotation = direction;
  // The direction marker: a thin bar pointing the way particles leave.
  e->marker = std::make_shared<display::Rect>(2, 12);
  e->marker->anchor_y = 1;
  e->marker->fill = {1, 0, 0, 1};
  e->marker->is_visible = marker;
  e->node->insert(e->marker);
  e->repeating = repeating;
  if (stage_) stage_->insert(e->node);
  emitters_.push_back(std::move(e));
  return true;
}

bool Kit::has_emitter(const std::string& name) const { return find_emitter(name, nullptr) != nullptr; }

bool Kit::delete_emitter(const std::string& name) {
  for (auto it = emitters_.begin(); it != emitters_.end(); ++it) {
    if ((*it)->name != name) continue;
    Emitter& e = **it;
    e.deleted = true;
    e.running = false;
    e.listener = nullptr;
    e.node->remove_self();
    emitters_.erase(it);
    return true;
  }
  logger.always("delete_emitter: no emitter \"" + name + "\"");
  return false;
}

display::GroupPtr Kit::emitter_node(const std::string& name) const {
  Emitter* e = find_emitter(name, "emitter_node");
  return e ? e->node : nullptr;
}

bool Kit::is_running(const std::string& name) const {
  Emitter* e = find_emitter(name, nullptr);
  return e && e->running;
}

bool Kit::set_position(const std::string& name, double x, double y) {
  Emitter* e = find_emitter(name, "set_position");
  if (!e) return false;
  e->node->x = x;
  e->node->y = y;
  return true;
}

bool Kit::set_direction(const std::string& name, double degrees) {
  Emitter* e = find_emitter(name, "set_direction");
  if (!e) return false;
  e->node->rotation = degrees;
  return true;
}

bool Kit::set_scale(const std::string& name, double s) {
  Emitter* e = find_emitter(name, "set_scale");
  if (!e) return false;
  if (!(s >= 0)) {
    logger.always("set_scale: a negative scale for \"" + name + "\" is ignored");
    return false;
  }
  e->scale = s;
  return true;
}

std::optional<double> Kit::scale(const std::string& name) const {
  Emitter* e = find_emitter(name, "scale");
  if (!e) return std::nullopt;
  return e->scale;
}

bool Kit::set_repeating(const std::string& name, bool repeating) {
  Emitter* e = find_emitter(name, "set_repeating");
  if (!e) return false;
  e->repeating = repeating;
  return true;
}

bool Kit::set_marker(const std::string& name, bool visible) {
  Emitter* e = find_emitter(name, "set_marker");
  if (!e) return false;
  e->marker->is_visible = visible;
  return true;
}

bool Kit::set_group(const std::string& name, const display::GroupPtr& group) {
  Emitter* e = find_emitter(name, "set_group");
  if (!e) return false;
  if (!group) {
    logger.always("set_group: no group given for \"" + name + "\"");
    return false;
  }
  group->insert(e->node);
  return true;
}

bool Kit::follow(const std::string& name, const display::NodePtr& target, bool follow_rotation,
                 double rotation_offset, double offset_x, double offset_y) {
  Emitter* e = find_emitter(name, "follow");
  if (!e) return false;
  e->target = target;
  e->following = target != nullptr;
  e->follow_rotation = follow_rotation;
  e->rotation_offset = rotation_offset;
  e->offset_x = offset_x;
  e->offset_y = offset_y;
  return true;
}

bool Kit::set_path(const std::string& name, std::vector<Segment> segments, PathOptions options) {
  Emitter* e = find_emitter(name, "set_path");
  if (!e) return false;
  e->path = std::move(segments);
  e->path_options = options;
  e->corner_uses.assign(e->path.size(), 0);
  e->last_corner = -1;
  return true;
}

bool Kit::set_death_listener(const std::string& name, DeathListener fn) {
  Emitter* e = find_emitter(name, "set_death_listener");
  if (!e) return false;
  e->listener = std::move(fn);
  return true;
}

// ---------------------------------------------------------------- types

bool Kit::create_type(const std::string& name, const Settings& settings) {
  if (types_.count(name)) {
    logger.always("particle type \"" + name + "\" exists already; the new one is refused");
    return false;
  }
  auto t = std::make_shared<Type>();
  t->name = name;
  t->serial = next_serial_++;
  t->s = settings;
  types_.emplace(name, std::move(t));
  return true;
}

bool Kit::has_type(const std::string& name) const { return types_.count(name) != 0; }

bool Kit::delete_type(const std::string& name) {
  auto it = types_.find(name);
  if (it == types_.end()) {
    logger.always("delete_type: no particle type \"" + name + "\"");
    return false;
  }
  for (auto& e : emitters_)
    std::erase_if(e->attachments, [&](const Attachment& a) { return a.type == it->second; });
  types_.erase(it);
  return true;
}

bool Kit::set(const std::string& type, const std::string& setting, const Json& value) {
  Type* t = find_type(type, "set");
  return t && set_setting(t->s, setting, value);
}

std::optional<Json> Kit::get(const std::string& type, const std::string& setting) const {
  Type* t = find_type(type, "get");
  if (!t) return std::nullopt;
  auto v = get_setting(t->s, setting);
  if (!v) logger.always("get: unknown particle setting \"" + setting + "\"");
  return v;
}

Settings* Kit::settings(const std::string& type) {
  Type* t = find_type(type, "settings");
  return t ? &t->s : nullptr;
}

bool Kit::set_draw_group(const std::string& type, const display::GroupPtr& group) {
  Type* t = find_type(type, "set_draw_group");
  if (!t) return false;
  t->draw_group = group;
  return true;
}

bool Kit::set_touch_listener(const std::string& type, ParticleTouch fn) {
  Type* t = find_type(type, "set_touch_listener");
  if (!t) return false;
  t->touch = std::move(fn);
  return true;
}

// ---------------------------------------------------------------- attachments

bool Kit::attach(const std::string& emitter, const std::string& type, double rate, double duration, double delay) {
  Emitter* e = find_emitter(emitter, "attach");
  auto it = types_.find(type);
  if (it == types_.end()) logger.always("attach: no particle type \"" + type + "\"");
  if (!e || it == types_.end()) return false;
  if (!(rate >= 0) || !(duration >= 0) || !(delay >= 0)) {
    logger.always("attach: negative rate, duration or delay for \"" + type + "\" refused");
    return false;
  }
  for (const auto& a : e->attachments)
    if (a.type == it->second) {
      logger.always("attach: \"" + type + "\" is attached to \"" + emitter + "\" already");
      return false;
    }
  Attachment a;
  a.type = it->second;
  a.rate = rate;
  a.duration = duration;
  a.delay = delay;
  e->attachments.push_back(std::move(a));
  return true;
}

bool Kit::detach_all(const std::string& emitter) {
  Emitter* e = find_emitter(emitter, "detach_all");
  if (!e) return false;
  e->attachments.clear();
  e->running = false;
  return true;
}

std::vector<std::string> Kit::attached(const std::string& emitter) const {
  std::vector<std::string> out;
  if (Emitter* e = find_emitter(emitter, "attached"))
    for (const auto& a : e->attachments) out.push_back(a.type->name);
  return out;
}

bool Kit::has_attachment(const std::string& emitter, const std::string& type) const {
  return find_attachment(emitter, type, nullptr) != nullptr;
}

std::optional<double> Kit::read_attachment(const std::string& emitter, const std::string& type,
                                           double Attachment::*field, const char* what) const {
  Attachment* a = find_attachment(emitter, type, what);
  if (!a) return std::nullopt;
  return a->*field;
}

bool Kit::write_attachment(const std::string& emitter, const std::string& type, double Attachment::*field,
                           double value, const char* what) {
  Attachment* a = find_attachment(emitter, type, what);
  if (!a) return false;
  if (!(value >= 0)) {
    logger.always(std::string(what) + ": a negative value for \"" + type + "\" is ignored");
    return false;
  }
  a->*field = value;
  return true;
}

std::optional<double> Kit::rate(const std::string& emitter, const std::string& type) const {
  return read_attachment(emitter, type, &Attachment::rate, "rate");
}

bool Kit::set_rate(const std::string& emitter, const std::string& type, double rate) {
  return write_attachment(emitter, type, &Attachment::rate, rate, "set_rate");
}

std::optional<double> Kit::duration(const std::string& emitter, const std::string& type) const {
  return read_attachment(emitter, type, &Attachment::duration, "duration");
}

bool Kit::set_duration(const std::string& emitter, const std::string& type, double duration) {
  return write_attachment(emitter, type, &Attachment::duration, duration, "set_duration");
}

// ---------------------------------------------------------------- running

void Kit::begin_cycle(Emitter& e, double at) {
  e.cycle_start = at;
  for (auto& a : e.attachments) {
    a.in_cycle = true;
    a.done = false;
  }
}

bool Kit::start(const std::string& emitter, bool one_shot) {
  Emitter* e = find_emitter(emitter, "start");
  if (!e) return false;
  e->running = true;
  e->one_shot = one_shot;
  for (auto& a : e->attachments) a.owed = 0.5;
  begin_cycle(*e, now_ms_);
  // Inside a death notice the pass has already visited this emitter: emit what is due now, so
  // two notices that move and start the same emitter give two bursts, each at its own place.
  if (delivering_ > 0) advance(*e, now_ms_, now_ms_);
  return true;
}

bool Kit::stop(const std::string& emitter) {
  Emitter* e = find_emitter(emitter, "stop");
  if (!e) return false;
  e->running = false;
  for (auto& a : e->attachments) a.in_cycle = false;
  return true;
}

bool Kit::clear(const std::string& emitter) {
  Emitter* e = find_emitter(emitter, "clear");
  if (!e) return false;
  std::vector<std::uint32_t> gone;
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].live && slots_[i].emitter.lock().get() == e) gone.push_back(i);
  remove_images(gone);
  for (auto i : gone) release(i);
  prune_batches();
  return true;
}

void Kit::emit_now() { update(0); }

void Kit::wipe() {
  std::vector<std::uint32_t> all;
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].live) all.push_back(i);
  remove_images(all);
  for (auto i : all) release(i);  // slots stay, so no old particle id names a new particle
  for (auto& e : emitters_) {
    e->deleted = true;
    e->running = false;
    e->node->remove_self();
  }
  emitters_.clear();
  types_.clear();
  for (auto& [key, weak] : batches_)
    if (auto b = weak.lock()) b->remove_self();
  batches_.clear();
}

// The schedule of one emitter over the pass from t0 to t1.
void Kit::advance(Emitter& e, double t0, double t1) {
  double from = t0;
  for (int guard = 0; guard < 10000 && e.running; ++guard) {
    bool active = false;
    for (std::size_t i = 0; i < e.attachments.size() && e.running; ++i) {
      Attachment& a = e.attachments[i];
      if (!a.in_cycle || a.done) continue;
      const double begin = e.cycle_start + a.delay;
      if (e.one_shot) {
        if (t1 + kEps < begin) {
          active = true;
          continue;
        }
        a.owed += a.rate;
        a.done = true;
      } else {
        const double end = begin + a.duration;
        const double overlap = std::min(t1, end) - std::max(from, begin);
        if (overlap > 0) a.owed += overlap * a.rate / 1000.0;
        if (t1 + kEps >= end) a.done = true;
        else active = true;
      }
      const double whole = std::floor(a.owed + kEps);
      if (whole >= 1) {
        a.owed = std::max(0.0, a.owed - whole);
        emit(e, a.type, int(whole));  // by value: a birth sound may change the attachments
      }
    }
    if (active || !e.running) return;
    if (!e.repeating) {
      e.running = false;
      return;
    }
    double length = 0;
    for (const auto& a : e.attachments)
      if (a.in_cycle) length = std::max(length, a.delay + (e.one_shot ? 0.0 : a.duration));
    if (length <= 0) {  // a cycle of no length restarts once a pass
      begin_cycle(e, t1);
      return;
    }
    // Restart where the cycle ended, so the rest of this pass counts for the next one.
    from = e.cycle_start + length;
    begin_cycle(e, from);
  }
}

void Kit::apply_follow(Emitter& e) {
  if (!e.following) return;
  auto target = e.target.lock();
  if (!target || target->removed()) {
    e.following = false;
    return;
  }
  double cx = target->x + e.offset_x, cy = target->y + e.offset_y;
  if (const display::Group* p = target->parent()) p->local_to_content(cx, cy, cx, cy);
  if (const display::Group* g = e.node->parent()) g->content_to_local(cx, cy, cx, cy);
  e.node->x = cx;
  e.node->y = cy;
  if (e.follow_rotation) e.node->rotation = target->rotation + e.rotation_offset;
}

void Kit::emit(Emitter& e, std::shared_ptr<Type> type, int count) {
  for (int i = 0; i < count && !e.deleted; ++i) emit_one(e, type);
}

void Kit::corner_point(Emitter& e, double& px, double& py) {
  const auto& path = e.path;
  const int n = int(path.size());
  auto corner = [&](int k, double& x, double& y) {
    x = y = 0;
    for (int i = 0; i < k; ++i) {
      x += std::cos(path[std::size_t(i)].angle * kDeg) * path[std::size_t(i)].length;
      y += std::sin(path[std::size_t(i)].angle * kDeg) * path[std::size_t(i)].length;
    }
  };
  Random& rnd = rt_.random();
  if (!e.path_options.corners_only) {
    double total = 0;
    for (const auto& s : path) total += std::abs(s.length);
    double u = rnd() * total;
    int k = 0;
    while (k < n - 1 && u > std::abs(path[std::size_t(k)].length)) u -= std::abs(path[std::size_t(k++)].length);
    corner(k, px, py);
    const double f = path[std::size_t(k)].length != 0 ? u / std::abs(path[std::size_t(k)].length) : 0;
    px += std::cos(path[std::size_t(k)].angle * kDeg) * path[std::size_t(k)].length * f;
    py += std::sin(path[std::size_t(k)].angle * kDeg) * path[std::size_t(k)].length * f;
    return;
  }
  int k = 0;
  if (e.path_options.least_used && n > 1) {
    // The corner used least so far, never the one used last; ties drawn at random.
    int best = -1;
    std::vector<int> ties;
    for (int i = 0; i < n; ++i) {
      if (i == e.last_corner) continue;
      const int u = e.corner_uses[std::size_t(i)];
      if (best < 0 || u < best) {
        best = u;
        ties.assign(1, i);
      } else if (u == best) {
        ties.push_back(i);
      }
    }
    k = ties[std::size_t(rnd(0, (long long)ties.size() - 1))];
  } else if (n > 1) {
    k = int(rnd(0, n - 1));
  }
  e.corner_uses[std::size_t(k)]++;
  e.last_corner = k;
  corner(k, px, py);
}

display::Group* Kit::batch_for(display::Group& target, Type& t) {
  auto key = std::make_pair(static_cast<const display::Group*>(&target), t.serial);
  auto it = batches_.find(key);
  if (it != batches_.end()) {
    auto b = it->second.lock();
    if (b && b->parent() == &target) return b.get();
  }
  auto b = std::make_shared<display::Group>();
  b->name = "particles " + t.name;
  target.insert(b);
  batches_[key] = b;
  return b.get();
}

void Kit::emit_one(Emitter& e, const std::shared_ptr<Type>& type) {
  Type& t = *type;
  const Settings& s = t.s;
  Random& rnd = rt_.random();
  display::Group* from_group = e.node->parent();
  const double dir = e.node->rotation;
  const double es = e.scale;
  const double ex = e.node->x, ey = e.node->y;

  // Emission point in the emitter's group: the emitter or a point of its path, then the shape.
  double px = ex, py = ey;
  if (!e.path.empty()) {
    double cx, cy;
    corner_point(e, cx, cy);
    if (e.path_options.turns_with_emitter) {
      const double c = std::cos(dir * kDeg), sn = std::sin(dir * kDeg);
      const double rx = cx * c - cy * sn, ry = cx * sn + cy * c;
      cx = rx;
      cy = ry;
    }
    px += cx;
    py += cy;
  }
  const double fwd_x = std::sin(dir * kDeg), fwd_y = -std::cos(dir * kDeg);
  const double across_x = -fwd_y, across_y = fwd_x;
  const double r = s.radius * es;
  switch (s.shape) {
    case Shape::point: break;
    case Shape::line: {
      const double u = (rnd() * 2 - 1) * r;
      px += across_x * u;
      py += across_y * u;
      break;
    }
    case Shape::rect: {
      const double u = (rnd() - 0.5) * s.emission_width * es, v = (rnd() - 0.5) * s.emission_height * es;
      px += across_x * u + fwd_x * v;
      py += across_y * u + fwd_y * v;
      break;
    }
    case Shape::disc: {
      const double a = rnd() * 2 * M_PI, d = rnd() * r;
      px += std::cos(a) * d;
      py += std::sin(a) * d;
      break;
    }
    case Shape::ring: {
      const double a = rnd() * 2 * M_PI;
      px += std::cos(a) * r;
      py += std::sin(a) * r;
      break;
    }
  }

  double flight = dir + (rnd() - 0.5) * s.direction_spread;
  if (s.faces_away && std::hypot(px - ex, py - ey) > kEps) flight = heading(px - ex, py - ey);
  const double speed = (s.speed + rnd() * s.speed_spread) * es;
  double vx = std::sin(flight * kDeg) * speed, vy = -std::cos(flight * kDeg) * speed;
  double rotation = s.rotation + double(rnd(0, (long long)std::floor(s.rotation_spread)));
  if (s.turns_with_emitter) rotation += dir;
  if (s.faces_away || (s.faces_motion && speed > 0)) rotation = flight;

  // Into the type's draw group, or the emitter's group; positions move over through the screen.
  auto draw_group = t.draw_group.lock();
  display::Group* target = draw_group ? draw_group.get() : from_group;
  if (target != from_group) {
    display::Affine m = target->content_transform().inverse();
    if (from_group) m = m * from_group->content_transform();
    m.apply(px, py, px, py);
    const double len = std::hypot(vx, vy);
    double nvx = m.a * vx + m.c * vy, nvy = m.b * vx + m.d * vy;
    const double nlen = std::hypot(nvx, nvy);
    if (nlen > kEps) {
      nvx *= len / nlen;
      nvy *= len / nlen;
    }
    vx = nvx;
    vy = nvy;
    rotation += std::atan2(m.b, m.a) / kDeg;
  }

  std::string file;
  const SheetFrame* frame = nullptr;
  if (!s.sheet.empty()) {
    file = s.sheet;
    int number = 0;
    if (!s.frames.empty()) number = s.frames[std::size_t(rnd(0, (long long)s.frames.size() - 1))];
    else if (!s.sheet_frames.empty()) number = int(rnd(1, (long long)s.sheet_frames.size()));
    if (number >= 1 && std::size_t(number) <= s.sheet_frames.size()) frame = &s.sheet_frames[std::size_t(number - 1)];
  } else if (!s.images.empty()) {
    file = s.images[std::size_t(rnd(0, (long long)s.images.size() - 1))];
  }
  auto image = std::make_shared<display::Image>(std::move(file), s.width, s.height);
  // The renderer draws this rectangle of the sheet.
  if (frame) image->props["sheet_frame"] = {frame->x, frame->y, frame->w, frame->h};

  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Particle& p = slots_[slot];
  p.live = true;
  p.birth_seq = next_birth_++;
  p.type = type;
  p.emitter = e.self;
  p.emitter_name = e.shared_name;
  p.vx = vx;
  p.vy = vy;
  p.spin = s.spin + rnd() * s.spin_spread;
  p.alpha = std::min(s.alpha + rnd() * s.alpha_spread, s.alpha_cap);
  double sc = s.scale + rnd() * s.scale_spread;
  if (sc <= 0) sc = 0.0001;
  if (s.scale_cap > 0) sc = std::min(sc, s.scale_cap);
  p.scale = sc;
  p.emitter_scale = es;
  p.age = 0;
  p.life = s.lifetime + rnd() * s.lifetime_spread;
  p.birth_ms = now_ms_;
  p.notify = bool(e.listener);
  p.forced_fade = false;
  p.forced_speed = 0;

  image->x = px;
  image->y = py;
  image->rotation = rotation;
  image->alpha = std::clamp(p.alpha, 0.0, 1.0);
  image->x_scale = image->y_scale = sc * es;
  image->tint = s.tint;
  image->blend = s.blend;
  const std::uint64_t id = (std::uint64_t(p.gen) << 32) | slot;
  if (t.touch) {
    std::weak_ptr<Type> weak = p.type;
    image->add_touch_listener([weak, id](const engine::TouchEvent& ev) {
      auto type = weak.lock();
      return type && type->touch ? type->touch(id, ev) : false;
    });
  }
  p.image = image;
  ++live_count_;
  if (target) batch_for(*target, t)->insert(std::move(image));

  if (!s.sounds.empty() && play_sound_) play_sound_(s.sounds[std::size_t(rnd(0, (long long)s.sounds.size() - 1))]);
}

// ---------------------------------------------------------------- the pass

void Kit::update(double elapsed_ms) {
  if (frozen_) return;
  const double dt_ms = elapsed_ms > 0 ? elapsed_ms : 0;
  const double dt = dt_ms / 1000.0;
  const double t0 = now_ms_, t1 = now_ms_ + dt_ms;
  now_ms_ = t1;

  // 1. The particles alive at the start of the pass move, fade and scale.
  std::vector<std::uint32_t> dying, dropped;
  const Area screen_area{0, 0, rt_.screen().content_width(), rt_.screen().content_height()};
  const display::Group* cached_group = nullptr;
  display::Affine to_screen, from_screen;
  bool cached = false;
  const std::uint32_t count = std::uint32_t(slots_.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    // The images lie scattered on the heap: fetch a few ahead while this one is worked on.
    if (i + 8 < count && slots_[i + 8].live) {
      const char* ahead = reinterpret_cast<const char*>(slots_[i + 8].image.get());
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
      __builtin_prefetch(ahead + 192);
    }
    Particle& p = slots_[i];
    if (!p.live) continue;
    display::Image& img = *p.image;
    if (img.removed() && !img.parent()) {  // its group left the display tree
      dropped.push_back(i);
      continue;
    }
    const Settings& s = p.type->s;
    p.age += dt_ms;
    if (p.age >= p.life) {
      dying.push_back(i);
      continue;
    }
    double f = 1 + dt_ms * s.speed_change / 1000.0;
    if (f < 0) f = 0;
    p.vx *= f;
    p.vy *= f;
    p.vy += s.weight * kGravity * p.emitter_scale * dt;
    double nx = img.x + p.vx * dt, ny = img.y + p.vy * dt;

    bool outside = false;
    if (s.remove_outside || s.bounce_x || s.bounce_y) {
      const display::Group* g = img.parent();
      if (!cached || g != cached_group) {
        to_screen = g ? g->content_transform() : display::Affine{};
        cached_group = g;
        cached = true;
      }
      const Area& a = s.area ? *s.area : screen_area;
      double sx, sy;
      to_screen.apply(nx, ny, sx, sy);
      const bool out_x = sx < a.left || sx > a.right, out_y = sy < a.top || sy > a.bottom;
      if (out_x && s.bounce_x) {
        p.vx = -p.vx * s.bounciness;
        nx = img.x;
      }
      if (out_y && s.bounce_y) {
        p.vy = -p.vy * s.bounciness;
        ny = img.y;
      }
      outside = s.remove_outside && ((out_x && !s.bounce_x) || (out_y && !s.bounce_y));
    }
    img.x = nx;
    img.y = ny;
    if (outside) {
      dying.push_back(i);
      continue;
    }

    if (s.faces_motion) {
      if (p.vx != 0 || p.vy != 0) img.rotation = heading(p.vx, p.vy);
    } else {
      img.rotation += p.spin * dt;
    }

    const bool fading_out = p.forced_fade || (s.fade_out != 0 && p.age >= s.fade_out_delay);
    const double alpha_speed = p.forced_fade ? p.forced_speed : fading_out ? s.fade_out : s.fade_in;
    p.alpha = std::min(p.alpha + alpha_speed * dt, s.alpha_cap);
    const bool shrinking = s.shrink != 0 && p.age >= s.shrink_delay;
    const double scale_speed = shrinking ? s.shrink : s.grow;
    p.scale += scale_speed * dt;
    if (s.scale_cap > 0) p.scale = std::min(p.scale, s.scale_cap);
    if ((p.alpha < kVanish && alpha_speed <= 0) || (p.scale < kVanish && scale_speed <= 0)) {
      dying.push_back(i);
      continue;
    }
    img.alpha = std::clamp(p.alpha, 0.0, 1.0);
    img.x_scale = img.y_scale = p.scale * p.emitter_scale;
    if (s.tint_end) img.tint = mix(s.tint, *s.tint_end, std::min(1.0, p.age / std::max(p.life, 1.0)));
  }

  // 2. Emitters follow their targets and emit; the newborn wait for the next pass to move.
  auto emitters = emitters_;
  for (auto& e : emitters) {
    if (e->deleted) continue;
    apply_follow(*e);
    if (e->running) advance(*e, t0, t1);
  }

  // 3. The dead leave the tree together; then their notices go out.
  std::vector<Pending> pending;
  for (auto i : dying)
    if (slots_[i].notify) pending.push_back(notice_of(slots_[i]));
  dying.insert(dying.end(), dropped.begin(), dropped.end());
  remove_images(dying);
  for (auto i : dying) release(i);
  deliver(pending);
  prune_batches();
}

Kit::Pending Kit::notice_of(const Particle& p) const {
  Pending out;
  out.emitter = p.emitter;
  DeathNotice& n = out.notice;
  n.x = p.image->x;
  n.y = p.image->y;
  n.rotation = p.image->rotation;
  n.alpha = p.alpha;
  n.scale = p.scale * p.emitter_scale;
  n.vx = p.vx;
  n.vy = p.vy;
  n.type = p.type->name;
  n.emitter = *p.emitter_name;
  return out;
}

void Kit::deliver(std::vector<Pending>& pending) {
  if (pending.empty()) return;
  ++delivering_;
  for (const auto& item : pending) {
    auto e = item.emitter.lock();
    if (!e || e->deleted || !e->listener) continue;
    auto fn = e->listener;  // the listener may replace itself
    try {
      fn(item.notice);
    } catch (const std::exception& ex) {
      rt_.report_error(std::string("error in a particle death listener: ") + ex.what());
    }
  }
  --delivering_;
}

void Kit::remove_images(std::vector<std::uint32_t>& slots) {
  std::vector<std::pair<display::Group*, const display::Node*>> out;
  out.reserve(slots.size());
  // A going image is marked with a NaN alpha, so the one pass over each group tests a number
  // before it searches the list.
  for (auto i : slots) {
    const auto& img = slots_[i].image;
    if (img && img->parent()) {
      out.emplace_back(img->parent(), img.get());
      img->alpha = std::nan("");
    }
  }
  std::sort(out.begin(), out.end());
  for (std::size_t b = 0; b < out.size();) {
    std::size_t e = b;
    while (e < out.size() && out[e].first == out[b].first) ++e;
    display::Group* g = out[b].first;
    const auto first = out.begin() + std::ptrdiff_t(b), last = out.begin() + std::ptrdiff_t(e);
    g->remove_if([&](const display::Node& n) {
      if (!std::isnan(n.alpha)) return false;
      auto it = std::lower_bound(first, last, std::make_pair(g, &n));
      return it != last && it->second == &n;
    });
    b = e;
  }
  for (auto& [g, n] : out) const_cast<display::Node*>(n)->alpha = 0;
}

void Kit::release(std::uint32_t i) {
  Particle& p = slots_[i];
  if (!p.live) return;
  p.live = false;
  p.image.reset();
  p.type.reset();
  p.emitter.reset();
  p.emitter_name.reset();
  ++p.gen;
  free_.push_back(i);
  --live_count_;
}

void Kit::prune_batches() {
  for (auto it = batches_.begin(); it != batches_.end();) {
    auto b = it->second.lock();
    if (!b || b->parent() != it->first.first) {
      it = batches_.erase(it);
    } else if (b->num_children() == 0) {
      b->remove_self();
      it = batches_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------- live particles

std::vector<LiveParticle> Kit::live_particles(const std::string& emitter) const {
  const Emitter* e = nullptr;
  if (!emitter.empty() && !(e = find_emitter(emitter, "live_particles"))) return {};
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    const Particle& p = slots_[i];
    if (p.live && (!e || p.emitter.lock().get() == e)) order.emplace_back(p.birth_seq, i);
  }
  std::sort(order.begin(), order.end());
  std::vector<LiveParticle> out;
  out.reserve(order.size());
  for (auto [seq, i] : order) {
    const Particle& p = slots_[i];
    LiveParticle lp;
    lp.id = (std::uint64_t(p.gen) << 32) | i;
    lp.type = p.type->name;
    lp.emitter = *p.emitter_name;
    lp.x = p.image->x;
    lp.y = p.image->y;
    lp.scale = p.scale * p.emitter_scale;
    lp.width = p.image->width() * lp.scale;
    lp.height = p.image->height() * lp.scale;
    lp.alpha = p.alpha;
    lp.birth_ms = p.birth_ms;
    lp.image = p.image;
    display::Group* g = p.image->parent();
    // Inside a group the kit's batch sub-group stands for its parent.
    for (const auto& [key, weak] : batches_)
      if (weak.lock().get() == g) {
        g = g->parent();
        break;
      }
    lp.group = g;
    out.push_back(std::move(lp));
  }
  return out;
}

std::size_t Kit::particle_count(const std::string& emitter) const {
  if (emitter.empty()) return live_count_;
  const Emitter* e = find_emitter(emitter, "particle_count");
  if (!e) return 0;
  std::size_t n = 0;
  for (const auto& p : slots_)
    if (p.live && p.emitter.lock().get() == e) ++n;
  return n;
}

bool Kit::is_live(std::uint64_t id) const { return particle(id) != nullptr; }

bool Kit::move_particle(std::uint64_t id, const display::GroupPtr& group) {
  Particle* p = particle(id);
  if (!p || !group) {
    logger.always("move_particle: no such live particle or no group");
    return false;
  }
  display::Image& img = *p->image;
  double cx = img.x, cy = img.y;
  if (const display::Group* g = img.parent()) g->local_to_content(cx, cy, cx, cy);
  group->content_to_local(cx, cy, cx, cy);
  group->insert(p->image);
  img.x = cx;
  img.y = cy;
  prune_batches();
  return true;
}

bool Kit::fade_out_now(std::uint64_t id) {
  Particle* p = particle(id);
  if (!p) {
    logger.always("fade_out_now: no such live particle");
    return false;
  }
  p->forced_fade = true;
  p->forced_speed = p->type->s.fade_out < 0 ? p->type->s.fade_out : -1.0;
  return true;
}

bool Kit::end_particle(std::uint64_t id) {
  Particle* p = particle(id);
  if (!p) {
    logger.always("end_particle: no such live particle");
    return false;
  }
  const auto slot = std::uint32_t(id & 0xffffffffu);
  std::vector<Pending> pending;
  if (p->notify) pending.push_back(notice_of(*p));
  std::vector<std::uint32_t> one{slot};
  remove_images(one);
  release(slot);
  deliver(pending);
  prune_batches();
  return true;
}

std::shared_ptr<display::Image> Kit::detach_particle(std::uint64_t id) {
  Particle* p = particle(id);
  if (!p) {
    logger.always("detach_particle: no such live particle");
    return nullptr;
  }
  auto image = p->image;
  release(std::uint32_t(id & 0xffffffffu));
  return image;
}

bool Kit::set_particle_alpha(std::uint64_t id, double alpha) {
  Particle* p = particle(id);
  if (!p) {
    logger.always("set_particle_alpha: no such live particle");
    return false;
  }
  p->alpha = alpha;
  p->image->alpha = std::clamp(alpha, 0.0, 1.0);
  return true;
}

}  // namespace engine::particles
