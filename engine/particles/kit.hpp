#pragma once
// The particle kit: named particle types and emitters, attachments of types to emitters at a rate
// for a time, one update pass per frame, death notices and the live particles. One kit serves a
// runtime (Kit::global); it updates itself on the runtime's particle stage by the frame's elapsed
// time and stands still while the game is suspended.
//
// An emitter is an invisible display group (with an optional direction marker) at a position and
// direction (0 up, clockwise) in the group holding it. Its particles are drawn in that group, or in
// the type's draw group; inside it, the particles of one type sit together in a sub-group without a
// transform (a particles::Batch), so they draw as one batch and their coordinates are the group's.
// A particle is an Image of its own only once one is handed out (live_particles, detach_particle,
// move_particle) or its type takes touches; the batch draws the others from the kit's arrays.
// Moving, stopping or deleting an emitter leaves its live particles alone.
//
// A request naming an unknown emitter, type or particle, and every refused request, logs a line
// and changes nothing; queries (has_emitter, is_running, has_attachment) answer quietly.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/display/node.hpp"
#include "engine/particles/settings.hpp"

namespace engine::particles {

class Batch;

// What the listeners of an emitter learn of each particle's death. x and y are in the coordinates
// of the group the particle was drawn in; scale is as displayed (emitter scale × particle scale).
struct DeathNotice {
  double x = 0, y = 0, rotation = 0, alpha = 0, scale = 0;
  double vx = 0, vy = 0;  // units per second
  std::string type, emitter;
};
using DeathListener = std::function<void(const DeathNotice&)>;

// A touch on a live particle's image: the particle's id and the event; true takes the touch.
using ParticleTouch = std::function<bool(std::uint64_t particle, const engine::TouchEvent&)>;

// One segment of an emission path: a length and an angle clockwise from the emitter's own
// horizontal axis. Segments follow one another; their start points are the path's corners.
struct Segment {
  double length = 0, angle = 0;
};
struct PathOptions {
  bool corners_only = true;        // born at a corner, else anywhere along the segments
  bool turns_with_emitter = true;  // the path turns with the emitter's direction
  bool least_used = false;         // the corner used least so far, never the same twice in a row
};

// A live particle as the walk reports it.
struct LiveParticle {
  std::uint64_t id = 0;
  std::string type, emitter;
  double x = 0, y = 0;           // in the coordinates of its group
  double width = 0, height = 0;  // drawn size (size × displayed scale)
  double scale = 0;              // displayed scale
  double alpha = 0;              // the alpha the kit fades
  double birth_ms = 0;           // kit time of birth (Kit::now_ms)
  std::shared_ptr<display::Image> image;
  display::Group* group = nullptr;  // the group it is drawn in (null when not in the tree)
};

class Kit {
 public:
  explicit Kit(Runtime& rt);
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  // The runtime's kit, made on first use.
  static Kit& global(Runtime& rt) { return rt.single<Kit>(); }

  // The group new emitters go into (the stage); none: emitters start outside the tree.
  void set_stage(display::GroupPtr stage) { stage_ = stage; }
  // Plays a birth sound on any free channel; without one, birth sounds are skipped.
  void set_sound_player(std::function<void(const std::string& sound)> fn) { play_sound_ = std::move(fn); }
  // Kit time in ms: the sum of the elapsed times of its update passes.
  double now_ms() const { return now_ms_; }

  // ---- Emitters ----
  bool create_emitter(const std::string& name, double x = 0, double y = 0, double direction = 0,
                      bool marker = false, bool repeating = false);
  bool has_emitter(const std::string& name) const;
  // Deletes the emitter with its listener, path and follow target; its particles live on.
  bool delete_emitter(const std::string& name);
  // The emitter's display object: x, y, rotation (its direction) and the group holding it.
  display::GroupPtr emitter_node(const std::string& name) const;
  bool is_running(const std::string& name) const;
  bool set_position(const std::string& name, double x, double y);
  bool set_direction(const std::string& name, double degrees);
  // Multiplies the size, travel and emission radius of the particles born from now on.
  bool set_scale(const std::string& name, double scale);
  std::optional<double> scale(const std::string& name) const;
  bool set_repeating(const std::string& name, bool repeating);
  bool set_marker(const std::string& name, bool visible);
  // Puts the emitter into a group, on top of its children; its particles are drawn there from now.
  bool set_group(const std::string& name, const display::GroupPtr& group);
  // Each pass moves the emitter to the target's position plus the offsets (in the target's
  // parent's coordinates, converted into the emitter's group) and, with follow_rotation, turns
  // it to the target's rotation plus the offset. A null target ends following.
  bool follow(const std::string& name, const display::NodePtr& target, bool follow_rotation = false,
              double rotation_offset = 0, double offset_x = 0, double offset_y = 0);
  // An emission path; an empty list removes it.
  bool set_path(const std::string& name, std::vector<Segment> segments, PathOptions options = {});
  // The listener told of each death of a particle born while it was set; null clears it.
  bool set_death_listener(const std::string& name, DeathListener fn);

  // ---- Particle types ----
  bool create_type(const std::string& name, const Settings& settings = {});
  bool has_type(const std::string& name) const;
  // Deletes the type and detaches it from every emitter; its live particles live on.
  bool delete_type(const std::string& name);
  bool set(const std::string& type, const std::string& setting, const Json& value);
  std::optional<Json> get(const std::string& type, const std::string& setting) const;
  // Direct access to a type's settings; null for an unknown type. Changes to the motion, fade,
  // scale and area settings reach live particles too; the others apply to new ones.
  Settings* settings(const std::string& type);
  // The group that receives the type's particles in place of the emitter's group; null clears.
  bool set_draw_group(const std::string& type, const display::GroupPtr& group);
  // A touch listener put on every particle of the type born from now on.
  bool set_touch_listener(const std::string& type, ParticleTouch fn);

  // ---- Attachments ----
  // A type joins a running emitter at its next restart. Negative values are refused.
  bool attach(const std::string& emitter, const std::string& type, double rate_per_s, double duration_ms,
              double delay_ms = 0);
  // Detaches every type; the emitter stops.
  bool detach_all(const std::string& emitter);
  std::vector<std::string> attached(const std::string& emitter) const;
  bool has_attachment(const std::string& emitter, const std::string& type) const;
  std::optional<double> rate(const std::string& emitter, const std::string& type) const;
  bool set_rate(const std::string& emitter, const std::string& type, double rate_per_s);
  std::optional<double> duration(const std::string& emitter, const std::string& type) const;
  bool set_duration(const std::string& emitter, const std::string& type, double duration_ms);

  // ---- Running ----
  // A normal start emits each attachment at its rate from delay to delay + duration; a one-shot
  // start puts out each attachment's rate at once on the first pass after its delay. A start made
  // inside a death notice emits what is due at once, where the emitter is at that moment.
  bool start(const std::string& emitter, bool one_shot = false);
  // Ends the attachments; live particles go on to the end of their lives.
  bool stop(const std::string& emitter);
  // Removes the emitter's live particles at once, without death notices.
  bool clear(const std::string& emitter);
  // Runs one update pass as if no time had passed, so a start of this frame shows in it.
  void emit_now();
  // Removes every emitter, type and particle, without death notices.
  void wipe();
  // One update pass by the elapsed time (the runtime calls it every frame).
  void update(double elapsed_ms);
  bool frozen() const { return frozen_; }
  // Holds every particle still (or lets them go on) until the next suspend or resume.
  void set_frozen(bool on) { frozen_ = on; }

  // ---- Live particles ----
  // The live particles of one emitter, or of all when the name is empty, oldest first.
  std::vector<LiveParticle> live_particles(const std::string& emitter = "") const;
  std::size_t particle_count(const std::string& emitter = "") const;
  bool is_live(std::uint64_t particle) const;
  // Moves a particle into another group, keeping its place on the screen.
  bool move_particle(std::uint64_t particle, const display::GroupPtr& group);
  // The particle starts its fade-out now (at the type's fade-out speed, or −1 per second).
  bool fade_out_now(std::uint64_t particle);
  // Ends the particle at once, with its death notice.
  bool end_particle(std::uint64_t particle);
  // Takes the particle out of the kit's care; its image stays where it is and is the caller's.
  std::shared_ptr<display::Image> detach_particle(std::uint64_t particle);
  bool set_particle_alpha(std::uint64_t particle, double alpha);
  // Brings every live particle's end of life `ms` nearer (later with a negative value); one whose
  // new end has passed dies at the next update, with its death notice. Answers how many.
  std::size_t shorten_lives(double ms);

 private:
  struct Type;
  struct Emitter;
  struct Particle;
  struct Pool;
  struct Attachment;
  struct BatchRecord;

  Emitter* find_emitter(const std::string& name, const char* what) const;
  Type* find_type(const std::string& name, const char* what) const;
  Attachment* find_attachment(const std::string& emitter, const std::string& type, const char* what) const;
  std::optional<double> read_attachment(const std::string& emitter, const std::string& type,
                                        double Attachment::*field, const char* what) const;
  bool write_attachment(const std::string& emitter, const std::string& type, double Attachment::*field,
                        double value, const char* what);
  void begin_cycle(Emitter& e, double at);
  void advance(Emitter& e, double t0, double t1);
  void apply_follow(Emitter& e);
  void emit(Emitter& e, std::shared_ptr<Type> type, int count);
  void emit_one(Emitter& e, const std::shared_ptr<Type>& type);
  void corner_point(Emitter& e, double& px, double& py);
  // The record of the batch of the type's particles in the group, made when there is none.
  std::uint32_t batch_for(display::Group& target, Type& t, Pool& pool);
  Particle* particle(std::uint64_t id) const;
  // The particle's own image, made (and put in its batch's place) on first asking.
  display::Image& image_of(Particle& p);
  // Takes the particle out of its batch's order; its image, if any, stays where it is.
  void unlist(Particle& p);
  void mark_gone(BatchRecord& r, Batch& b, std::uint32_t place);
  // Drops the marks from the batch's order once they are many.
  void close_up(BatchRecord& r, Batch& b);
  void release(std::uint32_t slot);
  // Takes the particles out of the tree and out of their batches, in one pass per group.
  void take_out(std::vector<std::uint32_t>& slots);
  struct Pending {
    std::weak_ptr<Emitter> emitter;
    DeathNotice notice;
  };
  Pending notice_of(const Particle& p) const;
  void deliver(std::vector<Pending>& pending);
  void prune_batches();
  Pool& pool_of(const std::shared_ptr<Type>& type);
  // Pools of deleted types that have emptied go.
  void prune_pools();

  Runtime& rt_;
  std::uint64_t stage_id_ = 0;
  std::uint64_t app_id_ = 0;
  display::GroupPtr stage_;
  std::function<void(const std::string&)> play_sound_;
  double now_ms_ = 0;
  bool frozen_ = false;
  int delivering_ = 0;  // > 0 while death notices are being delivered

  std::vector<std::shared_ptr<Emitter>> emitters_;  // in creation order
  std::unordered_map<std::string, std::shared_ptr<Type>> types_;
  std::uint64_t next_serial_ = 1;

  std::vector<Particle> slots_;
  std::vector<std::unique_ptr<Pool>> pools_;  // one per type with live particles or a deleted type's
  std::vector<std::uint32_t> dying_, dropped_, dirty_;  // scratch of the pass
  std::vector<std::uint32_t> free_;
  std::size_t live_count_ = 0;
  std::uint64_t next_birth_ = 1;
  // The sub-group of each (group, type) pair the particles of that type are drawn in; a free
  // record is reused.
  std::vector<BatchRecord> batches_;
};

}  // namespace engine::particles
