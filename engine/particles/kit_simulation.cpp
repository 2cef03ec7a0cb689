// The kit's simulation: emission cycles, the per-frame pass and death notices.
#include "engine/particles/kit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/particles/kit_records.hpp"

namespace engine::particles {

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
  for (auto& pool : pools_) pool->type->pool = nullptr;
  pools_.clear();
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
  Pool& pool = pool_of(type);
  const std::uint32_t at = pool.add(slot, image.get());
  p.live = true;
  p.birth_seq = next_birth_++;
  p.type = type;
  p.emitter = e.self;
  p.emitter_name = e.shared_name;
  p.pool = &pool;
  p.index = at;
  pool.vx[at] = vx;
  pool.vy[at] = vy;
  pool.spin[at] = s.spin + rnd() * s.spin_spread;
  const double alpha = std::min(s.alpha + rnd() * s.alpha_spread, s.alpha_cap);
  pool.alpha[at] = alpha;
  double sc = s.scale + rnd() * s.scale_spread;
  if (sc <= 0) sc = 0.0001;
  if (s.scale_cap > 0) sc = std::min(sc, s.scale_cap);
  pool.scale[at] = sc;
  pool.emitter_scale[at] = es;
  pool.life[at] = s.lifetime + rnd() * s.lifetime_spread;
  p.birth_ms = now_ms_;
  p.notify = bool(e.listener);

  image->x = px;
  image->y = py;
  image->rotation = rotation;
  image->alpha = std::clamp(alpha, 0.0, 1.0);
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

  // 1. The particles alive at the start of the pass move, fade and scale, type by type.
  std::vector<std::uint32_t>& dying = dying_;
  std::vector<std::uint32_t>& dropped = dropped_;
  dying.clear();
  dropped.clear();
  const Area screen_area{0, 0, rt_.screen().content_width(), rt_.screen().content_height()};
  const display::Group* cached_group = nullptr;
  display::Affine to_screen;
  bool cached = false;
  for (const auto& owned : pools_) {
    Pool& pool = *owned;
    const Settings& s = pool.type->s;
    double f = 1 + dt_ms * s.speed_change / 1000.0;
    if (f < 0) f = 0;
    const double fall = s.weight * kGravity * dt;
    const bool checks_area = s.remove_outside || s.bounce_x || s.bounce_y;
    const Area& a = s.area ? *s.area : screen_area;
    const bool fades_out = s.fade_out != 0, shrinks = s.shrink != 0;
    const std::size_t count = pool.size();
    constexpr std::size_t kAhead = 12;
    for (std::size_t i = 0; i < count; ++i) {
      // The images lie scattered on the heap: fetch a few ahead while this one is worked on,
      // the lines of the transform and look at the start and of the tree links near the end.
      if (i + kAhead < count) {
        const char* ahead = reinterpret_cast<const char*>(pool.image[i + kAhead]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
        __builtin_prefetch(ahead + sizeof(display::Node) - 80);
      }
      display::Image& img = *pool.image[i];
      if (img.removed() && !img.parent()) {  // its group left the display tree
        dropped.push_back(pool.slot[i]);
        continue;
      }
      const double age = pool.age[i] += dt_ms;
      if (age >= pool.life[i]) {
        dying.push_back(pool.slot[i]);
        continue;
      }
      double vx = pool.vx[i] * f, vy = pool.vy[i] * f;
      vy += fall * pool.emitter_scale[i];
      double nx = img.x + vx * dt, ny = img.y + vy * dt;

      bool outside = false;
      if (checks_area) {
        const display::Group* g = img.parent();
        if (!cached || g != cached_group) {
          to_screen = g ? g->content_transform() : display::Affine{};
          cached_group = g;
          cached = true;
        }
        double sx, sy;
        to_screen.apply(nx, ny, sx, sy);
        const bool out_x = sx < a.left || sx > a.right, out_y = sy < a.top || sy > a.bottom;
        if (out_x && s.bounce_x) {
          vx = -vx * s.bounciness;
          nx = img.x;
        }
        if (out_y && s.bounce_y) {
          vy = -vy * s.bounciness;
          ny = img.y;
        }
        outside = s.remove_outside && ((out_x && !s.bounce_x) || (out_y && !s.bounce_y));
      }
      pool.vx[i] = vx;
      pool.vy[i] = vy;
      img.x = nx;
      img.y = ny;
      if (outside) {
        dying.push_back(pool.slot[i]);
        continue;
      }

      if (s.faces_motion) {
        if (vx != 0 || vy != 0) img.rotation = heading(vx, vy);
      } else {
        img.rotation += pool.spin[i] * dt;
      }

      const bool forced = pool.forced_fade[i] != 0;
      const bool fading_out = forced || (fades_out && age >= s.fade_out_delay);
      const double alpha_speed = forced ? pool.forced_speed[i] : fading_out ? s.fade_out : s.fade_in;
      const double alpha = pool.alpha[i] = std::min(pool.alpha[i] + alpha_speed * dt, s.alpha_cap);
      const bool shrinking = shrinks && age >= s.shrink_delay;
      const double scale_speed = shrinking ? s.shrink : s.grow;
      double scale = pool.scale[i] + scale_speed * dt;
      if (s.scale_cap > 0) scale = std::min(scale, s.scale_cap);
      pool.scale[i] = scale;
      if ((alpha < kVanish && alpha_speed <= 0) || (scale < kVanish && scale_speed <= 0)) {
        dying.push_back(pool.slot[i]);
        continue;
      }
      img.alpha = std::clamp(alpha, 0.0, 1.0);
      img.x_scale = img.y_scale = scale * pool.emitter_scale[i];
      if (s.tint_end) img.tint = mix(s.tint, *s.tint_end, std::min(1.0, age / std::max(pool.life[i], 1.0)));
    }
  }
  // Deaths go out in slot order, whatever the order of the pools.
  std::sort(dying.begin(), dying.end());
  std::sort(dropped.begin(), dropped.end());

  // 2. Emitters follow their targets and emit; the newborn wait for the next pass to move.
  auto emitters = emitters_;
  for (auto& e : emitters) {
    if (e->deleted) continue;
    apply_follow(*e);
    if (e->running) advance(*e, t0, t1);
  }

  // 3. The dead leave the tree together; then their notices go out. The lists are copied out
  // of the kit's scratch first: a notice may start a pass of its own.
  std::vector<Pending> pending;
  for (auto i : dying)
    if (slots_[i].notify) pending.push_back(notice_of(slots_[i]));
  std::vector<std::uint32_t> gone;
  gone.swap(dying);
  gone.insert(gone.end(), dropped.begin(), dropped.end());
  dropped.clear();
  remove_images(gone);
  for (auto i : gone) release(i);
  gone.clear();
  if (dying_.capacity() < gone.capacity()) dying_.swap(gone);  // keep the room for the next pass
  deliver(pending);
  prune_batches();
  prune_pools();
}

Kit::Pool& Kit::pool_of(const std::shared_ptr<Type>& type) {
  if (!type->pool) {
    pools_.push_back(std::make_unique<Pool>());
    pools_.back()->type = type;
    type->pool = pools_.back().get();
  }
  return *type->pool;
}

void Kit::prune_pools() {
  std::erase_if(pools_, [](const std::unique_ptr<Pool>& pool) {
    if (pool->size() > 0 || pool->type.use_count() > 1) return false;  // in use, or its type is
    pool->type->pool = nullptr;
    return true;
  });
}

Kit::Pending Kit::notice_of(const Particle& p) const {
  const Pool& pool = *p.pool;
  const std::uint32_t i = p.index;
  Pending out;
  out.emitter = p.emitter;
  DeathNotice& n = out.notice;
  n.x = p.image->x;
  n.y = p.image->y;
  n.rotation = p.image->rotation;
  n.alpha = pool.alpha[i];
  n.scale = pool.scale[i] * pool.emitter_scale[i];
  n.vx = pool.vx[i];
  n.vy = pool.vy[i];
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
  for (auto i : slots) {
    const auto& img = slots_[i].image;
    if (img && img->parent()) out.emplace_back(img->parent(), img.get());
  }
  std::sort(out.begin(), out.end());
  // One pass over each group. A child is tested by its address alone, first against a small
  // table of marks, so the images that stay are not read at all.
  constexpr std::size_t kMarks = 4096;
  auto mark_of = [](const display::Node* n) {
    return std::size_t((std::uintptr_t(n) >> 4) * 0x9E3779B97F4A7C15ull >> 52) & (kMarks - 1);
  };
  std::vector<std::uint64_t> marks(kMarks / 64);
  for (std::size_t b = 0; b < out.size();) {
    std::size_t e = b;
    while (e < out.size() && out[e].first == out[b].first) ++e;
    display::Group* g = out[b].first;
    const auto first = out.begin() + std::ptrdiff_t(b), last = out.begin() + std::ptrdiff_t(e);
    std::fill(marks.begin(), marks.end(), 0);
    for (auto it = first; it != last; ++it) {
      const std::size_t m = mark_of(it->second);
      marks[m / 64] |= std::uint64_t(1) << (m % 64);
    }
    g->remove_if([&](const display::Node& n) {
      const std::size_t m = mark_of(&n);
      if (!(marks[m / 64] >> (m % 64) & 1)) return false;
      auto it = std::lower_bound(first, last, std::make_pair(g, &n));
      return it != last && it->second == &n;
    });
    b = e;
  }
}

void Kit::release(std::uint32_t i) {
  Particle& p = slots_[i];
  if (!p.live) return;
  p.live = false;
  p.pool->remove(p.index, slots_);
  p.pool = nullptr;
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

}  // namespace engine::particles
