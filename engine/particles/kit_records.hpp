#pragma once
// The particle kit's records and the figures its sources share. Not part of the kit's
// interface: only the kit's own sources include this.
#include <cmath>
#include <vector>

#include "engine/core/log.hpp"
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
  std::shared_ptr<display::Image> image;
  std::shared_ptr<Type> type;
  std::weak_ptr<Emitter> emitter;
  std::shared_ptr<const std::string> emitter_name;
  double birth_ms = 0;
  Pool* pool = nullptr;
  std::uint32_t index = 0;  // its place in the pool
};

// The live particles of one type, field by field, so the pass reads each field as one run of
// memory; a particle that goes is replaced by the pool's last.
struct Kit::Pool {
  std::shared_ptr<Type> type;
  std::vector<display::Image*> image;
  std::vector<std::uint32_t> slot;  // the particle's slot in the kit
  std::vector<double> vx, vy, spin, alpha, scale, emitter_scale, age, life, forced_speed;
  std::vector<std::uint8_t> forced_fade;

  std::size_t size() const { return slot.size(); }
  std::uint32_t add(std::uint32_t s, display::Image* img) {
    const auto i = std::uint32_t(slot.size());
    slot.push_back(s);
    image.push_back(img);
    for (auto* v : {&vx, &vy, &spin, &alpha, &scale, &emitter_scale, &age, &life, &forced_speed}) v->push_back(0);
    forced_fade.push_back(0);
    return i;
  }
  // Fills place i with the last particle; slots gets the moved particle's new place.
  void remove(std::uint32_t i, std::vector<Particle>& slots) {
    const std::size_t last = slot.size() - 1;
    if (i != last) {
      slot[i] = slot[last];
      image[i] = image[last];
      for (auto* v : {&vx, &vy, &spin, &alpha, &scale, &emitter_scale, &age, &life, &forced_speed}) (*v)[i] = (*v)[last];
      forced_fade[i] = forced_fade[last];
      slots[slot[i]].index = i;
    }
    slot.pop_back();
    image.pop_back();
    for (auto* v : {&vx, &vy, &spin, &alpha, &scale, &emitter_scale, &age, &life, &forced_speed}) v->pop_back();
    forced_fade.pop_back();
  }
};

}  // namespace engine::particles
