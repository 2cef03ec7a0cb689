#pragma once
// The particle kit's records and the figures its sources share. Not part of the kit's
// interface: only the kit's own sources include this.
#include <cmath>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/particles/batch.hpp"
#include "engine/particles/kit.hpp"

namespace engine::particles {

inline const log::Logger kit_log{"PARTICLES"};
inline constexpr double kDeg = M_PI / 180.0;
inline constexpr double kEps = 1e-9;
inline constexpr double kGravity = 980.0;  // units/s² per unit of weight
inline constexpr double kVanish = 0.01;    // alpha or scale below this removes a particle

// Degrees of a direction vector, 0 up and clockwise (y grows downward).
inline double heading(double dx, double dy) { return std::atan2(dx, -dy) / kDeg; }

inline display::Color mix(const display::Color& a, const display::Color& b, double t) {
  const float f = float(t);
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

struct Kit::Type {
  std::string name;
  std::uint64_t serial = 0;
  Settings s;
  std::weak_ptr<display::Group> draw_group;
  ParticleTouch touch;
  Pool* pool = nullptr;  // its live particles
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

// A particle's identity and what the pass does not read; its moving values live in its pool.
struct Kit::Particle {
  bool live = false;
  bool notify = false;
  std::uint32_t gen = 1;
  std::uint64_t birth_seq = 0;
  std::shared_ptr<display::Image> image;  // only once one was handed out or made touchable
  std::shared_ptr<Type> type;
  std::weak_ptr<Emitter> emitter;
  std::shared_ptr<const std::string> emitter_name;
  double birth_ms = 0;
  Pool* pool = nullptr;
  std::uint32_t index = 0;  // its place in the pool
};

inline constexpr std::uint32_t kNoBatch = ~std::uint32_t(0);

// The live particles of one type, field by field, so the pass reads each field as one run of
// memory; a particle that goes is replaced by the pool's last. The drawn fields are the ones
// the type's batches draw from.
struct Kit::Pool : Fields {
  std::shared_ptr<Type> type;
  std::vector<std::uint32_t> slot;   // the particle's slot in the kit
  std::vector<std::uint32_t> batch;  // its batch record, or kNoBatch when not drawn in one
  std::vector<std::uint32_t> place;  // its place in that batch's order
  std::vector<double> vx, vy, spin, age, life, forced_speed;
  // kOwnImage: image[i] is set; kForcedFade: fading out at forced_speed.
  static constexpr std::uint8_t kOwnImage = 1, kForcedFade = 2;
  std::vector<std::uint8_t> flags;
  std::size_t images = 0;  // how many have kOwnImage

  template <class F>
  void each(F&& f) {
    f(x), f(y), f(rotation), f(alpha), f(scale), f(emitter_scale), f(tint), f(look), f(image);
    f(slot), f(batch), f(place), f(vx), f(vy), f(spin), f(age), f(life), f(forced_speed), f(flags);
  }
  std::size_t size() const { return slot.size(); }
  std::uint32_t add(std::uint32_t s) {
    const auto i = std::uint32_t(slot.size());
    each([](auto& v) { v.emplace_back(); });
    slot[i] = s;
    batch[i] = kNoBatch;
    return i;
  }
  // Fills place i with the last particle; slots gets the moved particle's new place.
  void remove(std::uint32_t i, std::vector<Particle>& slots) {
    const std::size_t last = slot.size() - 1;
    if (flags[i] & kOwnImage) --images;
    if (i != last) {
      each([&](auto& v) { v[i] = v[last]; });
      slots[slot[i]].index = i;
    }
    each([](auto& v) { v.pop_back(); });
  }
  // The look of these values, added when new.
  std::uint32_t look_of(const std::string& file, double w, double h, display::BlendMode blend, const SheetFrame* frame) {
    for (std::size_t k = looks.size(); k-- > 0;) {
      const Look& l = looks[k];
      if (l.asked_width != w || l.asked_height != h || l.blend != blend || l.framed != (frame != nullptr)) continue;
      if (frame && (l.frame_x != frame->x || l.frame_y != frame->y || l.frame_w != frame->w || l.frame_h != frame->h))
        continue;
      if (l.file == file) return std::uint32_t(k);
    }
    Look l{file, display::checked_size(w), display::checked_size(h), blend};
    if (frame) l = Look{file, l.width, l.height, blend, true, frame->x, frame->y, frame->w, frame->h};
    l.asked_width = w;
    l.asked_height = h;
    looks.push_back(std::move(l));
    return std::uint32_t(looks.size() - 1);
  }
};

// A batch the kit made: the group it sits in, the type (by serial) and how many live particles
// name it. A record whose batch left its group takes no new particles.
struct Kit::BatchRecord {
  const display::Group* group = nullptr;
  std::uint64_t serial = 0;
  std::weak_ptr<Batch> node;
  Pool* pool = nullptr;
  std::size_t members = 0;
  std::size_t marks = 0;  // places marked gone in the batch's order
  bool in_use = false, retired = false;
  Batch* alive = nullptr;  // set by the pass: the batch, or null when it is gone
};

}  // namespace engine::particles
