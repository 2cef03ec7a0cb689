// The kit's bookkeeping: emitters, types, attachments and the live particles by id.
#include "engine/particles/kit.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/display/preload.hpp"
#include "engine/particles/kit_records.hpp"

namespace engine::particles {

// Both callbacks capture `this`, so the kit has to stay at one address and outlive its
// registrations; the two ids are kept so the destructor can undo them. The elapsed time handed to
// update() is the frame's delta in ms.
Kit::Kit(Runtime& rt) : rt_(rt) {
  stage_id_ = rt_.on_stage(Stage::particles, [this](const FrameInfo& fi) { update(fi.delta_ms); });
  app_id_ = rt_.on_app_event([this](AppEvent e) {
    if (e == AppEvent::suspend) frozen_ = true;
    else if (e == AppEvent::resume) frozen_ = false;
  });
}

Kit::~Kit() {
  // The batches may outlive the kit in the tree: they stop drawing from its arrays.
  for (auto& r : batches_)
    if (auto b = r.node.lock()) {
      // A batch reads the kit's arrays through `fields`, so the pointer goes while the kit still
      // exists; the lists are emptied with it. A batch whose weak pointer no longer locks is
      // already gone and needs nothing.
      b->fields = nullptr;
      b->order.clear();
      b->owned.clear();
    }
  // Without these two removals the runtime would go on calling lambdas that hold a dangling
  // `this`.
  rt_.remove_stage(stage_id_);
  rt_.remove_app_listener(app_id_);
}

// ---------------------------------------------------------------- lookups

Kit::Emitter* Kit::find_emitter(const std::string& name, const char* what) const {
  for (const auto& e : emitters_)
    if (e->name == name) return e.get();
  if (what) kit_log.always(std::string(what) + ": no emitter \"" + name + "\"");
  return nullptr;
}

Kit::Type* Kit::find_type(const std::string& name, const char* what) const {
  auto it = types_.find(name);
  if (it != types_.end()) return it->second.get();
  if (what) kit_log.always(std::string(what) + ": no particle type \"" + name + "\"");
  return nullptr;
}

// A missing emitter and a missing attachment each log their own line, so a failed request says
// which name was wrong. The result points into the emitter's attachments vector: any attach,
// detach_all or delete_type may move or destroy what it points to.
Kit::Attachment* Kit::find_attachment(const std::string& emitter, const std::string& type, const char* what) const {
  Emitter* e = find_emitter(emitter, what);
  if (!e) return nullptr;
  for (auto& a : e->attachments)
    if (a.type->name == type) return &a;
  if (what) kit_log.always(std::string(what) + ": \"" + type + "\" is not attached to \"" + emitter + "\"");
  return nullptr;
}

// An id packs the slot index in its low 32 bits and the slot's generation in the high 32:
// 0x0000000200000005 is slot 5, generation 2. If slot 5 now holds generation 3, the old id yields
// null instead of the newer particle. The pointer is into slots_, so it lasts no longer than that
// vector's storage.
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
    kit_log.always("emitter \"" + name + "\" exists already; the new one is refused");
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
  // With no stage set, the emitter's node simply has no parent yet; set_group can give it one
  // later.
  if (stage_) stage_->insert(e->node);
  emitters_.push_back(std::move(e));
  return true;
}

bool Kit::has_emitter(const std::string& name) const { return find_emitter(name, nullptr) != nullptr; }

bool Kit::delete_emitter(const std::string& name) {
  // The loop walks iterators instead of calling find_emitter because the erase needs the position.
  for (auto it = emitters_.begin(); it != emitters_.end(); ++it) {
    if ((*it)->name != name) continue;
    Emitter& e = **it;
    // Emitters are shared, so another holder may keep this one alive past the erase. It then reads
    // as deleted and stopped and has no listener left to call.
    e.deleted = true;
    e.running = false;
    e.listener = nullptr;
    e.node->remove_self();
    emitters_.erase(it);
    return true;
  }
  kit_log.always("delete_emitter: no emitter \"" + name + "\"");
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
  // Written as a negated >= so that NaN, for which every comparison is false, is refused along
  // with negative values. Zero passes.
  if (!(s >= 0)) {
    kit_log.always("set_scale: a negative scale for \"" + name + "\" is ignored");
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
    kit_log.always("set_group: no group given for \"" + name + "\"");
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
  // A null target clears the flag, yet the rotation and offset options are stored all the same.
  // Nothing moves here; the node keeps its place until a pass applies the target.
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
  // One use counter per segment, since each segment's start is a corner: three segments give {0,
  // 0, 0}. The counters must be resized with the path, and -1 means no corner has been used yet,
  // so a new path starts with no memory of the old one.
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
    kit_log.always("particle type \"" + name + "\" exists already; the new one is refused");
    return false;
  }
  auto t = std::make_shared<Type>();
  t->name = name;
  // Serials only count up, so a type deleted and created again under the same name gets a
  // different one.
  t->serial = next_serial_++;
  t->s = settings;
  types_.emplace(name, std::move(t));
  // A type is made before its first particle: its pictures are read meanwhile, so the first
  // burst does not read them on the frame that draws it.
  if (auto& pre = rt_.single<display::ImagePreloader>(); pre.read_ahead) {
    // A copy, because the sheet's file is appended to the list and the caller's settings are
    // const.
    std::vector<std::string> files = settings.images;
    if (!settings.sheet.empty()) files.push_back(settings.sheet);
    if (!files.empty()) pre.read_ahead(files);
  }
  return true;
}

bool Kit::has_type(const std::string& name) const { return types_.count(name) != 0; }

bool Kit::delete_type(const std::string& name) {
  auto it = types_.find(name);
  if (it == types_.end()) {
    kit_log.always("delete_type: no particle type \"" + name + "\"");
    return false;
  }
  // Attachments are matched by the type's pointer, not its name. `it` is read inside the
  // predicate, so the map entry may be erased only after this loop.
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
  // find_type has logged an unknown type already; this line covers a known type with an unknown
  // setting. Both cases return nullopt.
  if (!v) kit_log.always("get: unknown particle setting \"" + setting + "\"");
  return v;
}

Settings* Kit::settings(const std::string& type) {
  Type* t = find_type(type, "settings");
  // The settings live inside the shared Type object, so adding other types does not move them.
  // Treat the pointer as good only until the type is deleted.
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
  // Looked up in the map directly, since the attachment needs the shared pointer and find_type
  // gives a raw one. The return waits until both lookups are done, so two wrong names log two
  // lines.
  auto it = types_.find(type);
  if (it == types_.end()) kit_log.always("attach: no particle type \"" + type + "\"");
  if (!e || it == types_.end()) return false;
  if (!(rate >= 0) || !(duration >= 0) || !(delay >= 0)) {
    kit_log.always("attach: negative rate, duration or delay for \"" + type + "\" refused");
    return false;
  }
  // A type may be attached to an emitter once only; find_attachment returns the first match and
  // relies on this.
  for (const auto& a : e->attachments)
    if (a.type == it->second) {
      kit_log.always("attach: \"" + type + "\" is attached to \"" + emitter + "\" already");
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

// The pointer to member picks which double of the attachment is read, so rate() and duration()
// share one lookup and one way of failing: a log line and nullopt.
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
  // The same rule as in attach: zero is accepted, negative values and NaN leave the field as it
  // was.
  if (!(value >= 0)) {
    kit_log.always(std::string(what) + ": a negative value for \"" + type + "\" is ignored");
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

// ---------------------------------------------------------------- live particles

std::vector<LiveParticle> Kit::live_particles(const std::string& emitter) const {
  const Emitter* e = nullptr;
  if (!emitter.empty() && !(e = find_emitter(emitter, "live_particles"))) return {};
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    const Particle& p = slots_[i];
    // Compared by emitter object, so particles of a deleted emitter are not credited to a new one
    // of the same name.
    if (p.live && (!e || p.emitter.lock().get() == e)) order.emplace_back(p.birth_seq, i);
  }
  std::sort(order.begin(), order.end());
  std::vector<LiveParticle> out;
  out.reserve(order.size());
  auto* self = const_cast<Kit*>(this);  // images are made on first asking
  for (auto [seq, i] : order) {
    Particle& p = self->slots_[i];
    // Must come before p.image is copied below, since this call makes the image if the particle
    // has none. Asking for the list therefore gives every listed particle an image of its own.
    display::Image& img = self->image_of(p);
    LiveParticle lp;
    lp.id = (std::uint64_t(p.gen) << 32) | i;
    lp.type = p.type->name;
    // Read through the particle's own pointer, as its emitter may be deleted by now.
    lp.emitter = *p.emitter_name;
    lp.x = img.x;
    lp.y = img.y;
    // A particle scale of 0.5 under an emitter scale of 2 gives 1, so an image 64 wide is reported
    // as 64 wide.
    lp.scale = p.pool->scale[p.index] * p.pool->emitter_scale[p.index];
    lp.width = img.width() * lp.scale;
    lp.height = img.height() * lp.scale;
    lp.alpha = p.pool->alpha[p.index];
    lp.birth_ms = p.birth_ms;
    lp.image = p.image;
    display::Group* g = img.parent();
    // Inside a group the kit's batch stands for its parent.
    if (g && Batch::is_batch(*g)) g = g->parent();
    lp.group = g;
    out.push_back(std::move(lp));
  }
  return out;
}

std::size_t Kit::particle_count(const std::string& emitter) const {
  // The total is kept as a running count; a named emitter costs a scan of all slots.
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
    kit_log.always("move_particle: no such live particle or no group");
    return false;
  }
  // The image is made first, while the particle still has its place in the batch, and only then is
  // the particle unlisted.
  display::Image& img = image_of(*p);
  unlist(*p);
  double cx = img.x, cy = img.y;
  // The old parent must be read before the insert changes it. With plain offsets, a particle at
  // (5, 5) in a group at (100, 50) is at (105, 55) in content coordinates, and at (75, 55) in a
  // group at (30, 0). An image without a parent has its x and y taken as content coordinates.
  if (const display::Group* g = img.parent()) g->local_to_content(cx, cy, cx, cy);
  group->content_to_local(cx, cy, cx, cy);
  group->insert(p->image);
  img.x = cx;
  img.y = cy;
  // The particle may have been the last one in its old batch.
  prune_batches();
  return true;
}

bool Kit::fade_out_now(std::uint64_t id) {
  Particle* p = particle(id);
  if (!p) {
    kit_log.always("fade_out_now: no such live particle");
    return false;
  }
  p->pool->flags[p->index] |= Pool::kForcedFade;
  // Only a negative fade_out counts as a speed: -0.5 is used as it is, while 0 or a positive value
  // falls back to -1.
  p->pool->forced_speed[p->index] = p->type->s.fade_out < 0 ? p->type->s.fade_out : -1.0;
  return true;
}

bool Kit::end_particle(std::uint64_t id) {
  Particle* p = particle(id);
  if (!p) {
    kit_log.always("end_particle: no such live particle");
    return false;
  }
  const auto slot = std::uint32_t(id & 0xffffffffu);
  std::vector<Pending> pending;
  // The notice is copied out while the particle still exists, because release gives its slot up.
  // Particles without `notify` end silently.
  if (p->notify) pending.push_back(notice_of(*p));
  std::vector<std::uint32_t> one{slot};
  take_out(one);
  release(slot);
  // Listeners run after the particle is gone, so one that asks the kit about this id finds it
  // dead. They may call back into the kit, so `p` must not be used from here on.
  deliver(pending);
  prune_batches();
  return true;
}

std::shared_ptr<display::Image> Kit::detach_particle(std::uint64_t id) {
  Particle* p = particle(id);
  if (!p) {
    kit_log.always("detach_particle: no such live particle");
    return nullptr;
  }
  image_of(*p);
  unlist(*p);
  // Our own reference is taken before release gives up the slot, and `p` is not touched after
  // that. No death notice is sent on this path.
  auto image = p->image;
  release(std::uint32_t(id & 0xffffffffu));
  return image;
}

bool Kit::set_particle_alpha(std::uint64_t id, double alpha) {
  Particle* p = particle(id);
  if (!p) {
    kit_log.always("set_particle_alpha: no such live particle");
    return false;
  }
  // The pool keeps the value as given, even outside 0 to 1; only the image's copy is clamped.
  // Setting 1.5 stores 1.5 and shows 1. A particle without an image needs just the pool value.
  p->pool->alpha[p->index] = alpha;
  if (p->image) p->image->alpha = std::clamp(alpha, 0.0, 1.0);
  return true;
}

std::size_t Kit::shorten_lives(double ms) {
  std::size_t n = 0;
  for (auto& p : slots_)
    if (p.live && p.pool) {
      // Only the stored life changes, and nothing dies inside this call: a life of 900 with ms 400
      // becomes 500, and with -400 becomes 1300. The value may drop below zero.
      p.pool->life[p.index] -= ms;
      ++n;
    }
  return n;
}

}  // namespace engine::particles
