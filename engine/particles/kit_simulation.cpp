// The kit's simulation: emission cycles, the per-frame pass and death notices.
#include "engine/particles/kit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/particles/kit_records.hpp"

namespace engine::particles {

// ---------------------------------------------------------------- running

void Kit::begin_cycle(Emitter& e, double at) {
  // Takes in every attachment, also one attached while the last cycle ran. What each is owed stays
  // as it is, so a fraction left by one cycle counts in the next; only start() resets it.
  e.cycle_start = at;
  for (auto& a : e.attachments) {
    a.in_cycle = true;
    a.done = false;
  }
}

// Outside a death notice nothing is emitted here: the cycle begins at the present clock and the
// next pass that reaches the emitter covers it from there. The pass run inside a notice has no
// length, so it gives out only one-shots without a delay; a timed schedule still has no time to
// its credit.
bool Kit::start(const std::string& emitter, bool one_shot) {
  Emitter* e = find_emitter(emitter, "start");
  if (!e) return false;
  e->running = true;
  e->one_shot = one_shot;
  // Drops the fraction carried by an earlier run. In a one-shot the half rounds the rate, which is
  // a count there: 2.5 + 0.5 gives 3 particles, 5 + 0.5 gives 5.
  for (auto& a : e->attachments) a.owed = 0.5;
  begin_cycle(*e, now_ms_);
  // Inside a death notice the pass has already visited this emitter: emit what is due now, so
  // two notices that move and start the same emitter give two bursts, each at its own place.
  if (delivering_ > 0) advance(*e, now_ms_, now_ms_);
  return true;
}

// Ends emission only; particles already born live on. With in_cycle cleared, an attachment counts
// again once start() begins a cycle.
bool Kit::stop(const std::string& emitter) {
  Emitter* e = find_emitter(emitter, "stop");
  if (!e) return false;
  e->running = false;
  for (auto& a : e->attachments) a.in_cycle = false;
  return true;
}

// Removes the emitter's live particles without death notices and leaves its schedule running.
// Particles are matched by the emitter object, not by its name.
bool Kit::clear(const std::string& emitter) {
  Emitter* e = find_emitter(emitter, "clear");
  if (!e) return false;
  std::vector<std::uint32_t> gone;
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].live && slots_[i].emitter.lock().get() == e) gone.push_back(i);
  // take_out needs each particle's pool and index, which release clears, so the whole list is
  // taken out before the first release.
  take_out(gone);
  for (auto i : gone) release(i);
  prune_batches();
  return true;
}

// A pass of no length: the clock stands still, but targets are followed and one-shots that are due
// come out. While the kit is frozen it does nothing.
void Kit::emit_now() { update(0); }

// Particles go first, while their pools and batch records still exist; emitters, types, batches
// and pools follow. No death notices are sent.
void Kit::wipe() {
  std::vector<std::uint32_t> all;
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].live) all.push_back(i);
  take_out(all);
  for (auto i : all) release(i);  // slots stay, so no old particle id names a new particle
  for (auto& e : emitters_) {
    // A pass or an emit loop under way may still hold this emitter through its own pointer; the
    // flag makes it stop there.
    e->deleted = true;
    e->running = false;
    e->node->remove_self();
  }
  emitters_.clear();
  types_.clear();
  for (auto& r : batches_)
    if (auto b = r.node.lock()) {
      // The node may outlive this call if something else holds it, and the pools it draws from are
      // destroyed below.
      b->fields = nullptr;
      b->remove_self();
    }
  batches_.clear();
  // A type may be held elsewhere too, so its pointer is cleared before the pool goes; pool_of
  // would otherwise hand out a destroyed pool.
  for (auto& pool : pools_) pool->type->pool = nullptr;
  pools_.clear();
}

// The schedule of one emitter over the pass from t0 to t1.
void Kit::advance(Emitter& e, double t0, double t1) {
  // One turn of the loop handles one cycle, so a long pass can hold several. Repeating, 20/s for
  // 100 ms, pass from 0 to 250: the turns see 100, 100 and 50 ms and owe 2.5, 2.5 and 1.5, which
  // emits 2, 2 and 1. The guard bounds the turns when cycles are very short against the pass.
  double from = t0;
  for (int guard = 0; guard < 10000 && e.running; ++guard) {
    bool active = false;
    // Size and running are read again each turn, and the attachment is not touched after emit(),
    // because a birth sound can change the list or stop the emitter.
    for (std::size_t i = 0; i < e.attachments.size() && e.running; ++i) {
      Attachment& a = e.attachments[i];
      if (!a.in_cycle || a.done) continue;
      const double begin = e.cycle_start + a.delay;
      if (e.one_shot) {
        // One-shots ignore duration: the whole rate falls due at once when the delay is over. kEps
        // keeps rounding in the clock from putting that off by a pass.
        if (t1 + kEps < begin) {
          active = true;
          continue;
        }
        a.owed += a.rate;
        a.done = true;
      } else {
        const double end = begin + a.duration;
        // The part of this attachment's window that lies between from and t1. It is negative while
        // the delay still runs, and then nothing is added.
        const double overlap = std::min(t1, end) - std::max(from, begin);
        if (overlap > 0) a.owed += overlap * a.rate / 1000.0;
        if (t1 + kEps >= end) a.done = true;
        else active = true;
      }
      // kEps lets a sum such as 0.9999999999 count as one whole particle. The remainder could then
      // fall just below zero, hence the max below.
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
    // The cycle lasts until its latest attachment ends: delays of 0 and 200 with durations of 300
    // and 50 give 300. One-shots count by their delay alone, so without delays the length is 0.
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

// Following ends for good once the target is gone; the emitter stays where it was last put.
void Kit::apply_follow(Emitter& e) {
  if (!e.following) return;
  auto target = e.target.lock();
  if (!target || target->removed()) {
    e.following = false;
    return;
  }
  // The offset is added in the coordinates of the target's group, then the point goes through
  // content coordinates into those of the emitter's group. Where either has no group, that step is
  // left out.
  double cx = target->x + e.offset_x, cy = target->y + e.offset_y;
  if (const display::Group* p = target->parent()) p->local_to_content(cx, cy, cx, cy);
  if (const display::Group* g = e.node->parent()) g->content_to_local(cx, cy, cx, cy);
  e.node->x = cx;
  e.node->y = cy;
  if (e.follow_rotation) e.node->rotation = target->rotation + e.rotation_offset;
}

// The type is held by value for the whole burst, and deleted is tested before each particle, since
// a birth sound may remove the emitter halfway.
void Kit::emit(Emitter& e, std::shared_ptr<Type> type, int count) {
  for (int i = 0; i < count && !e.deleted; ++i) emit_one(e, type);
}

// Gives a point relative to the emitter; the path must not be empty. Corner k is where segment k
// starts, the sum of the segments before it, so corner 0 is the emitter itself and the end of the
// last segment is no corner. Segment angles count from the x axis, unlike heading(), where 0 is
// up.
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
    // Any point along the path, each equally likely, so long segments get more. Segments (0°, 100)
    // and (90°, 50) total 150; a draw of 0.8 gives u = 120, which leaves 20 on the second: f = 0.4
    // and the point is (100, 20). A negative length weighs by its size but still runs backwards.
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
    // There is always a tie to draw from: with n > 1 only one corner is skipped. Uses {3, 1, 1, 2}
    // with corner 1 last leave corner 2 as the sole choice.
    k = ties[std::size_t(rnd(0, (long long)ties.size() - 1))];
  } else if (n > 1) {
    k = int(rnd(0, n - 1));
  }
  e.corner_uses[std::size_t(k)]++;
  e.last_corner = k;
  corner(k, px, py);
}

// Returns an index, not a reference, because batches_ may grow. Records are reset and used again
// rather than erased, so the indexes that particles store stay valid until wipe().
std::uint32_t Kit::batch_for(display::Group& target, Type& t, Pool& pool) {
  std::uint32_t free = kNoBatch;
  for (std::uint32_t k = 0; k < batches_.size(); ++k) {
    BatchRecord& r = batches_[k];
    if (!r.in_use) {
      if (free == kNoBatch) free = k;
      continue;
    }
    if (r.retired || r.group != &target || r.serial != t.serial) continue;
    auto b = r.node.lock();
    // The stored group is only an address, which a later group could share; the live batch's own
    // parent settles whether the record still fits.
    if (b && b->parent() == &target) return k;
    r.retired = true;  // gone or moved: its particles keep it until they go
  }
  auto b = std::make_shared<Batch>();
  b->name = "particles " + t.name;
  b->fields = &pool;
  target.insert(b);
  if (free == kNoBatch) {
    free = std::uint32_t(batches_.size());
    batches_.emplace_back();
  }
  BatchRecord& r = batches_[free];
  r = BatchRecord{};
  r.group = &target;
  r.serial = t.serial;
  r.node = b;
  r.pool = &pool;
  r.in_use = true;
  return free;
}

// Makes the image on first request and returns the same one afterwards. From then on the pass
// starts from the image's position and rotation, so changes made to them from outside carry on.
display::Image& Kit::image_of(Particle& p) {
  Pool& pool = *p.pool;
  const std::uint32_t i = p.index;
  if (pool.image[i]) return *pool.image[i];
  const Look& look = pool.looks[pool.look[i]];
  auto image = std::make_shared<display::Image>(look.file, look.asked_width, look.asked_height);
  // The renderer draws this rectangle of the sheet.
  if (look.framed) image->props["sheet_frame"] = {look.frame_x, look.frame_y, look.frame_w, look.frame_h};
  image->x = pool.x[i];
  image->y = pool.y[i];
  image->rotation = pool.rotation[i];
  // Only the image gets the clamped value. The pool keeps the real one, which may exceed 1 where
  // the cap allows, so a fade takes its full time.
  image->alpha = std::clamp(pool.alpha[i], 0.0, 1.0);
  image->x_scale = image->y_scale = pool.scale[i] * pool.emitter_scale[i];
  image->tint = pool.tint[i];
  image->blend = look.blend;
  if (pool.batch[i] != kNoBatch)
    if (auto b = batches_[pool.batch[i]].node.lock()) {
      b->insert(image);
      b->owned.insert(image.get());
    }
  // A bare pointer for the pass; the particle's shared pointer, set below, is what keeps the image
  // alive. The flag and the count must change with it, as they choose which loop the pass runs.
  pool.image[i] = image.get();
  pool.flags[i] |= Pool::kOwnImage;
  ++pool.images;
  p.image = std::move(image);
  return *pool.image[i];
}

// Takes a particle out of its batch while it stays live in its pool. The member count drops even
// when the batch node is gone, since prune_batches frees a record only at zero members.
void Kit::unlist(Particle& p) {
  Pool& pool = *p.pool;
  const std::uint32_t i = p.index;
  const std::uint32_t k = pool.batch[i];
  if (k == kNoBatch) return;
  BatchRecord& r = batches_[k];
  if (auto b = r.node.lock()) {
    mark_gone(r, *b, pool.place[i]);
    if (pool.image[i]) b->owned.erase(pool.image[i]);
    close_up(r, *b);
  }
  --r.members;
  pool.batch[i] = kNoBatch;
}

void Kit::mark_gone(BatchRecord& r, Batch& b, std::uint32_t place) {
  // The entry is overwritten, not erased, so the places of all other particles in the order stay
  // right.
  b.order[place] = Batch::kGone;
  ++r.marks;
}

void Kit::close_up(BatchRecord& r, Batch& b) {
  // Closed up once a quarter is marks, so a pass's few deaths do not move the whole order.
  auto& order = b.order;
  // With 40 entries, 9 marks are left alone (36 < 40) and 10 close the order up to 30.
  if (r.marks == 0 || r.marks * 4 < order.size()) return;
  Pool& pool = *r.pool;
  std::size_t w = 0;
  for (std::size_t j = 0; j < order.size(); ++j) {
    const std::uint32_t at = order[j];
    if (at == Batch::kGone) continue;
    // Entries slide down in place, as w never passes j, and keep their drawing order. Each moved
    // particle's place must follow, or a later mark_gone would mark another particle.
    if (w != j) {
      order[w] = at;
      pool.place[at] = std::uint32_t(w);
    }
    ++w;
  }
  order.resize(w);
  r.marks = 0;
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
      // y grows downward, so a positive angle turns clockwise: at 90 degrees a path point 10 to
      // the right lands 10 below.
      const double c = std::cos(dir * kDeg), sn = std::sin(dir * kDeg);
      const double rx = cx * c - cy * sn, ry = cx * sn + cy * c;
      cx = rx;
      cy = ry;
    }
    px += cx;
    py += cy;
  }
  // Unit vectors along the emitter's direction and at right angles to it. Direction 0 gives
  // forward (0, -1) and across (1, 0), so a line lies across the direction and a rect's height
  // runs along it.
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
      // The distance is drawn evenly, not the area, so births are denser near the centre.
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

  // The spread is the full width: 30 gives up to 15 degrees to either side.
  double flight = dir + (rnd() - 0.5) * s.direction_spread;
  // Flying away from the emitter replaces direction and spread. A particle born on the emitter
  // itself has no such direction and keeps the drawn one.
  if (s.faces_away && std::hypot(px - ex, py - ey) > kEps) flight = heading(px - ex, py - ey);
  const double speed = (s.speed + rnd() * s.speed_spread) * es;
  double vx = std::sin(flight * kDeg) * speed, vy = -std::cos(flight * kDeg) * speed;
  // The random part is in whole degrees: a spread of 10.7 adds 0 to 10.
  double rotation = s.rotation + double(rnd(0, (long long)std::floor(s.rotation_spread)));
  if (s.turns_with_emitter) rotation += dir;
  if (s.faces_away || (s.faces_motion && speed > 0)) rotation = flight;

  // Into the type's draw group, or the emitter's group; positions move over through the screen.
  auto draw_group = t.draw_group.lock();
  display::Group* target = draw_group ? draw_group.get() : from_group;
  if (target != from_group) {
    // From the emitter's group to the screen and on into the target group; an emitter without a
    // group is taken to be in screen coordinates. The target cannot be null here, since without a
    // draw group it equals from_group.
    display::Affine m = target->content_transform().inverse();
    if (from_group) m = m * from_group->content_transform();
    m.apply(px, py, px, py);
    const double len = std::hypot(vx, vy);
    double nvx = m.a * vx + m.c * vy, nvy = m.b * vx + m.d * vy;
    const double nlen = std::hypot(nvx, nvy);
    // Only the direction is carried over; the speed keeps its figure in the new group's units.
    // Into a group scaled by 2, (0, -100) becomes (0, -50) and is stretched back to (0, -100). A
    // particle at rest has no length to divide by.
    if (nlen > kEps) {
      nvx *= len / nlen;
      nvy *= len / nlen;
    }
    vx = nvx;
    vy = nvy;
    rotation += std::atan2(m.b, m.a) / kDeg;
  }

  static const std::string kNoFile;
  const std::string* file = &kNoFile;
  const SheetFrame* frame = nullptr;
  if (!s.sheet.empty()) {
    file = &s.sheet;
    // Frame numbers count from 1. One outside the sheet's list leaves frame null, and the look is
    // then stored without a frame.
    int number = 0;
    if (!s.frames.empty()) number = s.frames[std::size_t(rnd(0, (long long)s.frames.size() - 1))];
    else if (!s.sheet_frames.empty()) number = int(rnd(1, (long long)s.sheet_frames.size()));
    if (number >= 1 && std::size_t(number) <= s.sheet_frames.size()) frame = &s.sheet_frames[std::size_t(number - 1)];
  } else if (!s.images.empty()) {
    file = &s.images[std::size_t(rnd(0, (long long)s.images.size() - 1))];
  }

  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  // This reference is taken after slots_ has grown and holds only until it grows again. The pool
  // has its own allocation, so its address does not depend on pools_ growing.
  Particle& p = slots_[slot];
  Pool& pool = pool_of(type);
  // Every field of the new place starts zeroed, so age, flags, image and forced speed need no
  // setting below.
  const std::uint32_t at = pool.add(slot);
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
  // Still below kVanish, so unless the type grows, the next pass removes the particle.
  if (sc <= 0) sc = 0.0001;
  if (s.scale_cap > 0) sc = std::min(sc, s.scale_cap);
  pool.scale[at] = sc;
  pool.emitter_scale[at] = es;
  pool.life[at] = s.lifetime + rnd() * s.lifetime_spread;
  p.birth_ms = now_ms_;
  p.notify = bool(e.listener);

  pool.x[at] = px;
  pool.y[at] = py;
  pool.rotation[at] = rotation;
  pool.tint[at] = s.tint;
  pool.look[at] = pool.look_of(*file, s.width, s.height, s.blend, frame);
  ++live_count_;
  // Without a group the particle still lives, moves and ages, but belongs to no batch.
  if (target) {
    const std::uint32_t k = batch_for(*target, t, pool);
    auto& order = batches_[k].node.lock()->order;
    pool.batch[at] = k;
    pool.place[at] = std::uint32_t(order.size());
    order.push_back(at);
    ++batches_[k].members;
  }
  // A touchable type's particles are images from birth, so touches find them in the tree.
  if (t.touch) {
    display::Image& image = image_of(p);
    // Generation in the high half, slot in the low: generation 1 in slot 5 gives 4294967301. A
    // reused slot has a higher generation, so the ids differ.
    const std::uint64_t id = (std::uint64_t(p.gen) << 32) | slot;
    // A strong pointer would let a kept image hold the type, and prune_pools, which counts the
    // type's owners, would then never free its pool.
    std::weak_ptr<Type> weak = p.type;
    image.add_touch_listener([weak, id](const engine::TouchEvent& ev) {
      auto type = weak.lock();
      return type && type->touch ? type->touch(id, ev) : false;
    });
  }

  // Comes last because the callback may change the kit; by now the particle is complete and
  // nothing here is read after the call.
  if (!s.sounds.empty() && play_sound_) play_sound_(s.sounds[std::size_t(rnd(0, (long long)s.sounds.size() - 1))]);
}

// ---------------------------------------------------------------- the pass

void Kit::update(double elapsed_ms) {
  // The clock stands still too, so schedules and ages go on where they stopped.
  if (frozen_) return;
  const double dt_ms = elapsed_ms > 0 ? elapsed_ms : 0;
  const double dt = dt_ms / 1000.0;
  const double t0 = now_ms_, t1 = now_ms_ + dt_ms;
  now_ms_ = t1;

  // 1. The particles alive at the start of the pass move, fade and scale, type by type. Most
  // live in their pool's arrays alone; one with an image of its own reads and writes it too.
  std::vector<std::uint32_t>& dying = dying_;
  // Dying particles send a notice; dropped ones, whose image or batch was taken away from outside,
  // go silently.
  std::vector<std::uint32_t>& dropped = dropped_;
  dying.clear();
  dropped.clear();
  bool any_gone = false;
  for (auto& r : batches_) {
    r.alive = r.in_use ? r.node.lock().get() : nullptr;  // the tree holds them
    any_gone = any_gone || (r.in_use && !r.alive);
  }
  const Area screen_area{0, 0, rt_.screen().content_width(), rt_.screen().content_height()};
  const display::Group* cached_group = nullptr;
  display::Affine to_screen;
  bool cached = false;
  for (const auto& owned : pools_) {
    Pool& pool = *owned;
    // The settings into locals and the fields through plain pointers: the stores into the
    // arrays can then not be taken to change them, and the loop keeps them in registers.
    const Settings& s = pool.type->s;
    // The change is a share of the speed per second: -0.5 over 16 ms gives 0.992. Without the
    // floor at 0, a long pass would turn the particle round: -2 over 1000 ms gives -1.
    double f = 1 + dt_ms * s.speed_change / 1000.0;
    if (f < 0) f = 0;
    const double fall = s.weight * kGravity * dt;
    const bool checks_area = s.remove_outside || s.bounce_x || s.bounce_y;
    const Area a = s.area ? *s.area : screen_area;
    const bool bounce_x = s.bounce_x, bounce_y = s.bounce_y, remove_outside = s.remove_outside;
    const double bounciness = s.bounciness;
    const bool faces_motion = s.faces_motion;
    const bool fades_out = s.fade_out != 0, shrinks = s.shrink != 0;
    const double fade_in = s.fade_in, fade_out = s.fade_out, fade_out_delay = s.fade_out_delay;
    const double alpha_cap = s.alpha_cap, scale_cap = s.scale_cap;
    const double grow = s.grow, shrink = s.shrink, shrink_delay = s.shrink_delay;
    const std::optional<display::Color> tint_end = s.tint_end;
    const display::Color tint = s.tint;
    const std::size_t count = pool.size();
    // Without images in the pool the loop is built with no image code at all.
    auto run = [&](auto with_images) {
      // These pointers hold only while the pool neither grows nor shrinks, so the loop just notes
      // slots for removal and step 3 takes them out.
      display::Image* const* const image = pool.image.data();
      const std::uint32_t* const batch = pool.batch.data();
      const std::uint32_t* const slot = pool.slot.data();
      double* __restrict const px = pool.x.data();
      double* __restrict const py = pool.y.data();
      double* __restrict const prot = pool.rotation.data();
      double* __restrict const pvx = pool.vx.data();
      double* __restrict const pvy = pool.vy.data();
      double* __restrict const palpha = pool.alpha.data();
      double* __restrict const pscale = pool.scale.data();
      double* __restrict const page = pool.age.data();
      const double* __restrict const life = pool.life.data();
      const double* __restrict const spin = pool.spin.data();
      const double* __restrict const es = pool.emitter_scale.data();
      const double* __restrict const forced_speed = pool.forced_speed.data();
      const std::uint8_t* __restrict const flags = pool.flags.data();
      for (std::size_t i = 0; i < count; ++i) {
        // The pointer is read only where it matters: a byte of flags tells.
        display::Image* img = nullptr;
        if constexpr (decltype(with_images)::value) img = flags[i] & Pool::kOwnImage ? image[i] : nullptr;
        // Its image left the tree, or its batch went with its group.
        if (img ? img->removed() && !img->parent() : any_gone && batch[i] != kNoBatch && !batches_[batch[i]].alive) {
          dropped.push_back(slot[i]);
          continue;
        }
        // A particle at the end of its life dies before it moves, so its notice carries the place
        // it was last drawn at.
        const double age = page[i] += dt_ms;
        if (age >= life[i]) {
          dying.push_back(slot[i]);
          continue;
        }
        const double x0 = img ? img->x : px[i], y0 = img ? img->y : py[i];
        // The velocity changes first and the step uses the new one. Weight 1 over 20 ms adds 19.6
        // units/s downward at emitter scale 1.
        double vx = pvx[i] * f, vy = pvy[i] * f;
        vy += fall * es[i];
        double nx = x0 + vx * dt, ny = y0 + vy * dt;

        bool outside = false;
        if (checks_area) {
          const display::Group* g = img ? img->parent() : batch[i] != kNoBatch ? batches_[batch[i]].alive : nullptr;
          // The transform is worked out again only when the group changes, as neighbours in a pool
          // mostly share one. A null group is a valid entry, hence the separate flag.
          if (!cached || g != cached_group) {
            to_screen = g ? g->content_transform() : display::Affine{};
            cached_group = g;
            cached = true;
          }
          double sx, sy;
          to_screen.apply(nx, ny, sx, sy);
          const bool out_x = sx < a.left || sx > a.right, out_y = sy < a.top || sy > a.bottom;
          // A bounce takes back this axis's step and reverses its speed, scaled by bounciness; the
          // other axis moves on.
          if (out_x && bounce_x) {
            vx = -vx * bounciness;
            nx = x0;
          }
          if (out_y && bounce_y) {
            vy = -vy * bounciness;
            ny = y0;
          }
          // An axis that bounces never removes: with only bounce_x set, a particle leaving
          // sideways returns and one leaving below goes.
          outside = remove_outside && ((out_x && !bounce_x) || (out_y && !bounce_y));
        }
        pvx[i] = vx;
        pvy[i] = vy;
        // Written before the outside test, so the notice gives the place beyond the edge.
        px[i] = nx;
        py[i] = ny;
        if (img) {
          img->x = nx;
          img->y = ny;
        }
        if (outside) {
          dying.push_back(slot[i]);
          continue;
        }

        double rotation = img ? img->rotation : prot[i];
        if (faces_motion) {
          // At rest there is no heading, so the last rotation stays.
          if (vx != 0 || vy != 0) rotation = heading(vx, vy);
        } else {
          rotation += spin[i] * dt;
        }
        prot[i] = rotation;

        const bool forced = (flags[i] & Pool::kForcedFade) != 0;
        const bool fading_out = forced || (fades_out && age >= fade_out_delay);
        // A forced fade wins over the type's own, and fade_in applies until fade_out takes over.
        const double alpha_speed = forced ? forced_speed[i] : fading_out ? fade_out : fade_in;
        const double alpha = palpha[i] = std::min(palpha[i] + alpha_speed * dt, alpha_cap);
        const bool shrinking = shrinks && age >= shrink_delay;
        const double scale_speed = shrinking ? shrink : grow;
        double scale = pscale[i] + scale_speed * dt;
        if (scale_cap > 0) scale = std::min(scale, scale_cap);
        pscale[i] = scale;
        if (img) img->rotation = rotation;
        // Only a value that is not rising removes a particle. One that starts at alpha 0 and fades
        // in at 2 per second has 0.008 after 4 ms, below kVanish, yet lives on.
        if ((alpha < kVanish && alpha_speed <= 0) || (scale < kVanish && scale_speed <= 0)) {
          dying.push_back(slot[i]);
          continue;
        }
        // Age and life are in milliseconds; the floor of 1 keeps a life near zero from dividing by
        // almost nothing.
        if (tint_end) pool.tint[i] = mix(tint, *tint_end, std::min(1.0, age / std::max(life[i], 1.0)));
        if (img) {
          img->alpha = std::clamp(alpha, 0.0, 1.0);
          img->x_scale = img->y_scale = scale * es[i];
          if (tint_end) img->tint = pool.tint[i];
        }
      }
    };
    if (pool.images > 0) run(std::true_type{});
    else run(std::false_type{});
  }
  // Deaths go out in slot order, whatever the order of the pools.
  std::sort(dying.begin(), dying.end());
  std::sort(dropped.begin(), dropped.end());

  // 2. Emitters follow their targets and emit; the newborn wait for the next pass to move.
  auto emitters = emitters_;
  // The loop runs over a copy, since a birth sound may add or remove emitters. Ones added now wait
  // for the next pass. Following comes before emission, so births happen at the target's new
  // place.
  for (auto& e : emitters) {
    if (e->deleted) continue;
    apply_follow(*e);
    if (e->running) advance(*e, t0, t1);
  }

  // 3. The dead leave the tree together; then their notices go out. The lists are copied out
  // of the kit's scratch first: a notice may start a pass of its own.
  std::vector<Pending> pending;
  // Notices are filled in now, because release gives the particle's place in the pool to another
  // one.
  for (auto i : dying)
    if (slots_[i].notify) pending.push_back(notice_of(slots_[i]));
  std::vector<std::uint32_t> gone;
  gone.swap(dying);
  gone.insert(gone.end(), dropped.begin(), dropped.end());
  dropped.clear();
  take_out(gone);
  for (auto i : gone) release(i);
  gone.clear();
  if (dying_.capacity() < gone.capacity()) dying_.swap(gone);  // keep the room for the next pass
  // Pruning waits until the notices are out: a listener may start an emitter that uses these same
  // batches and pools again.
  deliver(pending);
  prune_batches();
  prune_pools();
}

// Pool and type point at each other. The pool's shared pointer keeps the type alive for its
// particles, even after its other owners let go.
Kit::Pool& Kit::pool_of(const std::shared_ptr<Type>& type) {
  if (!type->pool) {
    pools_.push_back(std::make_unique<Pool>());
    pools_.back()->type = type;
    type->pool = pools_.back().get();
  }
  return *type->pool;
}

void Kit::prune_pools() {
  std::erase_if(pools_, [this](const std::unique_ptr<Pool>& pool) {
    // A count of 1 is the pool's own hold on the type. An empty pool stays while anything else
    // holds the type, ready for its next particle.
    if (pool->size() > 0 || pool->type.use_count() > 1) return false;  // in use, or its type is
    pool->type->pool = nullptr;
    for (auto& r : batches_)
      if (r.pool == pool.get()) {
        if (auto b = r.node.lock()) b->fields = nullptr;
        r.pool = nullptr;
      }
    return true;
  });
}

// Must run before release, while the particle still has its pool and names. Names are copied, so
// the notice does not depend on the particle's records.
Kit::Pending Kit::notice_of(const Particle& p) const {
  const Pool& pool = *p.pool;
  const std::uint32_t i = p.index;
  Pending out;
  out.emitter = p.emitter;
  DeathNotice& n = out.notice;
  const display::Image* img = pool.image[i];
  n.x = img ? img->x : pool.x[i];
  n.y = img ? img->y : pool.y[i];
  n.rotation = img ? img->rotation : pool.rotation[i];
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
  // A count rather than a flag, as a listener may run a pass that delivers notices of its own.
  ++delivering_;
  for (const auto& item : pending) {
    auto e = item.emitter.lock();
    // Tested for each notice, since an earlier listener may have deleted this emitter or dropped
    // its listener.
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

// Takes particles out of batches and images out of the tree, but leaves them in their pools; each
// needs release afterwards.
void Kit::take_out(std::vector<std::uint32_t>& slots) {
  // Out of their batches' orders: marked, then each batch closed up when it is due.
  dirty_.clear();
  std::vector<std::pair<display::Group*, const display::Node*>> out;
  for (auto s : slots) {
    Particle& p = slots_[s];
    if (!p.live) continue;
    Pool& pool = *p.pool;
    const std::uint32_t i = p.index;
    display::Image* img = pool.image[i];
    if (img && img->parent()) out.emplace_back(img->parent(), img);
    const std::uint32_t k = pool.batch[i];
    if (k == kNoBatch) continue;
    BatchRecord& r = batches_[k];
    if (auto b = r.node.lock()) {
      mark_gone(r, *b, pool.place[i]);
      if (img) b->owned.erase(img);
      // Each batch is listed once and closed up after all its marks are set, so its order moves at
      // most once per call.
      if (std::find(dirty_.begin(), dirty_.end(), k) == dirty_.end()) dirty_.push_back(k);
    }
    --r.members;
    pool.batch[i] = kNoBatch;
  }
  for (auto k : dirty_)
    if (auto b = batches_[k].node.lock()) close_up(batches_[k], *b);

  // The images leave the tree: one pass over each group. A child is tested by its address
  // alone, first against a small table of marks, so the children that stay are not read.
  if (out.empty()) return;
  // Brings the children of one group together, as the loop below needs, and puts them in address
  // order for the binary search.
  std::sort(out.begin(), out.end());
  constexpr std::size_t kMarks = 4096;
  auto mark_of = [](const display::Node* n) {
    // The shift by 52 leaves the top 12 of 64 bits, 0 to 4095, which matches kMarks; the two must
    // change together.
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
      // A clear bit proves the child stays. A set bit may come from another address with the same
      // mark, so the search decides.
      if (!(marks[m / 64] >> (m % 64) & 1)) return false;
      auto it = std::lower_bound(first, last, std::make_pair(g, &n));
      return it != last && it->second == &n;
    });
    b = e;
  }
}

// Expects take_out to have run, so that no batch order still names this place. A slot that is
// already free is skipped.
void Kit::release(std::uint32_t i) {
  Particle& p = slots_[i];
  if (!p.live) return;
  p.live = false;
  Pool& pool = *p.pool;
  const std::uint32_t at = p.index;
  // The pool's last particle moves into the gap, and its batch must learn of it. Releasing place 1
  // of 5 moves the particle at 4 to 1, so its order entry changes from 4 to 1. If the last one
  // itself goes, nothing moves.
  pool.remove(at, slots_);
  // The particle moved into its place is found there by its batch.
  if (at < pool.size() && pool.batch[at] != kNoBatch)
    if (auto b = batches_[pool.batch[at]].node.lock()) b->order[pool.place[at]] = at;
  p.pool = nullptr;
  p.image.reset();
  p.type.reset();
  p.emitter.reset();
  p.emitter_name.reset();
  // Ids made for the old particle no longer match the slot once it is used again.
  ++p.gen;
  free_.push_back(i);
  --live_count_;
}

void Kit::prune_batches() {
  for (auto& r : batches_) {
    if (!r.in_use) continue;
    auto b = r.node.lock();
    // A batch moved to another group or out of the tree takes no new particles, but its record
    // stays while live particles name it.
    if (b && b->parent() != r.group) r.retired = true;
    if (r.members > 0) continue;
    if (b && !r.retired) {
      if (b->num_children() > 0) continue;  // images handed out stay in it
      b->remove_self();
    }
    // The node may be held elsewhere, and its pool may be freed next. A retired batch is left
    // wherever it was moved to.
    if (b) b->fields = nullptr;
    r = BatchRecord{};
  }
}

}  // namespace engine::particles
