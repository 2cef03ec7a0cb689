/*
 * Loads skeletons and, on demand, their clips, poses them every frame, and in sequences mode turns
 * action events from the bus into chains of clips. An action goes through on_spine_action,
 * find_animation, run_sequence and, after a short delay, set_animation_sequence, which queues the
 * clips. When the last clip ends, on_sequence_end runs the order's callback, which starts what
 * follows. Two flags guard the chain: loading_animation while an order is being prepared, and
 * must_finish_animation while other actions are to be refused. Parsed tables are shared between
 * objects through Modules.
 */
#include "game/character/lib_object_spine.hpp"

#include <algorithm>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/shapes.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/osd.hpp"
#include "game/core/utils.hpp"
#include "game/core/csv_parse.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/event_callbacks.hpp"

namespace game::lib_object_spine {

namespace sk = engine::skeleton;

namespace {

SpineEvent notice(const char* phase, int track) {
  SpineEvent e;
  e.phase = phase;
  e.trackIndex = track;
  return e;
}

// Clips kept parsed in one object's skeleton data; the oldest goes first.
constexpr std::size_t kClipCacheLimit = 3;
// A variant of a sequence plays this long after its run, so a second run replaces it.
constexpr double kSetSequenceDelayMs = 50;
// A sequence with no variant asks for idle this much later.
constexpr double kFallbackDelayMs = 250;
// Fallbacks in a row that find nothing before the object stops asking.
constexpr int kMaxFailedFallbacks = 5;
// Idle counting: the least count for a random sequence, the count that forces it and the
// chance in between.
constexpr int kIdleLeast = 3, kIdleForced = 3, kIdleChance = 100;

using SequenceTable = std::map<std::string, std::vector<def_sequences::Variant>>;

// Keyed by the file name that module_file gives, so "pet" and "pet.lua" share an entry. The tables
// are const behind shared pointers: objects hold the same copy and must not change it. A file that
// failed once is remembered in missing and not tried again.
struct Modules {
  std::map<std::string, std::shared_ptr<const Json>> docs;
  std::set<std::string> missing;
  std::map<std::string, std::shared_ptr<const std::vector<std::string>>> clip_tables;
  std::map<std::string, std::shared_ptr<const SequenceTable>> sequence_tables;
};

Modules& modules() { return globals().module<Modules>(); }

void log_line(const std::string& message) { utils::debug_print("SPINE_OBJECT", message, true); }

std::string module_file(std::string name) {
  // Drops an old or new extension, and adds the data folder only to names without a path:
  // "pet.lua" becomes "data/pet.json", while "anim/pet.json" stays as it is.
  for (const char* ext : {".json", ".lua"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) name.resize(name.size() - e.size());
  }
  if (name.find('/') == std::string::npos) return "data/" + name + ".json";
  return name + ".json";
}

// Only a real boolean true counts; 1 or "true" does not.
bool is_true(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// Fractions are cut off, so 2.9 gives 2; anything but a number gives no value.
std::optional<int> int_of(const Json& v) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_number()) return int(v.get<double>());
  return std::nullopt;
}

// Positions count from 1, like the ids that pick a variant later. Anything but an array gives an
// empty list.
std::vector<def_sequences::Variant> variants_of(const Json& list) {
  std::vector<def_sequences::Variant> out;
  if (!list.is_array()) return out;
  int pos = 1;
  for (const Json& r : list) out.push_back(def_sequences::from_json(r, pos++));
  return out;
}

// A callback that travels in an action event as a handle.
SequenceCallback handle_callback(const Json& handle) {
  // An empty function for anything but a handle lets the caller keep the callback it already has.
  if (!event_callbacks::is_handle(handle)) return nullptr;
  return [handle](const std::string& current_state, const Json& idx) {
    event_callbacks::call(handle, Json{{"current_state", current_state}, {"idx", idx}});
  };
}

}  // namespace

// Loads a file at most once and returns the shared copy. A missing or broken file gives null each
// time but is logged only the first time.
std::shared_ptr<const Json> data_module(const std::string& name) {
  Modules& m = modules();
  const std::string file = module_file(name);
  if (auto it = m.docs.find(file); it != m.docs.end()) return it->second;
  if (m.missing.count(file)) return nullptr;
  auto doc = utils::loadTable(file, utils::Base::resource);
  if (!doc) {
    m.missing.insert(file);
    engine::log::always("SPINE_OBJECT", file + " is missing or does not parse");
    return nullptr;
  }
  auto kept = std::make_shared<const Json>(std::move(*doc));
  m.docs[file] = kept;
  return kept;
}

// Only anim_name is required; other fields of the wrong type are ignored. to_setup and
// next_is_action stay unset when absent, so that the caller can tell "not given" from false and
// apply its own default.
std::optional<ActionRecord> action_record(const Json& a) {
  if (!a.is_object()) return std::nullopt;
  auto n = a.find("anim_name");
  if (n == a.end() || !n->is_string()) return std::nullopt;
  ActionRecord r;
  r.anim_name = n->get<std::string>();
  if (auto it = a.find("id"); it != a.end()) r.id = int_of(*it);
  if (auto it = a.find("to_setup"); it != a.end() && it->is_boolean()) r.to_setup = it->get<bool>();
  r.is_loop = is_true(a, "is_loop");
  if (auto it = a.find("next_sequence"); it != a.end() && it->is_string()) r.next_sequence = it->get<std::string>();
  if (auto it = a.find("next_is_action"); it != a.end() && it->is_boolean()) r.next_is_action = it->get<bool>();
  if (auto it = a.find("next_id"); it != a.end()) r.next_id = *it;
  return r;
}

SpineObjectPtr new_spine_object(const Params& p) {
  auto o = std::make_shared<SpineObject>();
  init_spine_object(o, p);
  return o;
}

// The object must already be owned by a shared pointer, because the weak pointers made here and in
// create() depend on that.
void init_spine_object(const SpineObjectPtr& o, const Params& p) {
  o->params = p;
  o->animation_mode = p.animation_mode;
  std::weak_ptr<engine::display::Node> w = o;
  // Held weakly, since a shared pointer to the object inside its own member would keep it alive
  // for good.
  o->on_destroy = [w] {
    auto s = std::static_pointer_cast<SpineObject>(w.lock());
    if (!s) return;
    // The listeners go first, so no frame or action arrives while the parts below are released.
    s->start(false);
    s->state.reset();
    if (s->skeleton) s->skeleton->group()->remove_self();
    s->skeleton.reset();
    s->skeleton_data.reset();
  };
  if (p.autocreate) o->create();
}

// The frame and bus listeners hold weak pointers: an object dropped without destroy() leaves
// only listeners that do nothing.
SpineObject::~SpineObject() = default;

// ---- create ----

void SpineObject::create() {
  log_line("jsonfilename " + params.json_filename);
  if (auto doc = data_module(params.json_filename)) {
    log_line(doc->is_string() ? "load json string" : "load json table");
    // The document may hold the skeleton as a table or as one string of JSON text; both end up as
    // the same data.
    skeleton_data = doc->is_string() ? sk::SkeletonData::read_text(doc->get<std::string>(), params.spine_scale)
                                     : sk::SkeletonData::read(*doc, params.spine_scale);
    if (!skeleton_data) engine::log::always("SPINE_OBJECT", params.json_filename + " is no skeleton");
  }
  if (skeleton_data) {
    skeleton = std::make_shared<sk::Skeleton>(skeleton_data, params.images_dir, params.create_image);
    skeleton->group()->name = "skeleton";
    skeleton->group()->x = 0;
    skeleton->group()->y = 0;
    insert(skeleton->group());
    // Bones are drawn over the images only where the settings say this is a debug build.
    if (params.spine_debug && globals().zerilo_settings.value("debug", false) == true) {
      bone_lines_ = std::make_shared<engine::display::Group>();
      bone_lines_->name = "spine_debug";
      bone_lines_->is_hit_testable = false;
      for (const auto& b : skeleton->bones()) {
        auto line = std::make_shared<engine::display::Line>(std::vector<double>{0, 0, 0, 0});
        line->name = b.data->name;
        line->stroke = b.data->length > 0 ? engine::display::Color{1, 0.2f, 0.2f, 1} : engine::display::Color{0.2f, 0.4f, 1, 1};
        line->stroke_width = 1;
        line->is_hit_testable = false;
        bone_lines_->insert(line);
      }
      // Inserted after the skeleton's group and therefore drawn over it.
      insert(bone_lines_);
    }
    state = std::make_shared<sk::AnimationState>(skeleton_data);
    hook_notifications();
    std::weak_ptr<Node> w = weak_from_this();
    // Clips are read when the animation state first asks for a name, not when the object is
    // created. The pointer is weak because the object itself owns this state.
    state->set_resolver([w](const std::string& n) -> sk::AnimationPtr {
      auto s = std::static_pointer_cast<SpineObject>(w.lock());
      return s ? s->read_clip(n) : nullptr;
    });
  }
  // Called even if no skeleton was loaded, so the skin name and on_set_skin still work.
  set_skin(params.skin);
  x = params.x;
  y = params.y;
  orig_x = x;
  orig_y = y;
  if (params.group) {
    params.group->insert(shared_from_this());
    // Lets go of the parent once the object is in it, so the stored parameters do not keep that
    // group alive.
    params.group.reset();
  }
  if (params.properties.is_object()) {
    // Known keys fill members only when the value has the right type; otherwise the value lands in
    // data under the same key, like an unknown one.
    for (auto& [k, v] : params.properties.items()) {
      if (k == "current_state" && v.is_string()) current_state = v.get<std::string>();
      else if (k == "idx") idx = v;
      else if (k == "object_name" && v.is_string()) object_name = v.get<std::string>();
      else if (k == "debug_mode" && v.is_boolean()) debug_mode = v.get<bool>();
      else if (k == "name" && v.is_string()) name = v.get<std::string>();
      else data[k] = v;
    }
  }
  if (animation_mode == "sequences") load_sequences();
  // The off-screen check is lifted for one frame so that an object created outside the view is
  // posed as well. This frame also sets the time base, so the first step is 0. Afterwards the
  // check is back, unless it was already off or the parameters turn it off.
  const bool skip = skip_off_screen_;
  skip_off_screen_ = true;
  enterFrame(rt().time_ms());
  skip_off_screen_ = skip || params.skip_off_screen_check;
  if (on_create) on_create();
  if (params.autostart) start(true);
}

// Returns null for a clip that cannot be read and remembers its name, so a missing file is tried
// and logged once per object.
sk::AnimationPtr SpineObject::read_clip(const std::string& clip) {
  if (!skeleton_data) return nullptr;
  if (std::find(missing_clips_.begin(), missing_clips_.end(), clip) != missing_clips_.end()) return nullptr;
  const std::string file = params.animations_dir + clip + ".json";
  auto doc = utils::loadTable(file, utils::Base::resource);
  if (!doc || !doc->is_object()) {
    missing_clips_.push_back(clip);
    engine::log::always("SPINE_OBJECT", "no clip " + clip + " (" + file + ")");
    return nullptr;
  }
  // Makes room before reading: with three clips kept, a fourth pushes out the oldest.
  if (skeleton_data->animations().size() >= kClipCacheLimit) skeleton_data->remove_first_animation();
  return skeleton_data->read_animation(clip, *doc);
}

void SpineObject::hook_notifications() {
  std::weak_ptr<Node> w = weak_from_this();
  // Gives null once the object is gone or destroyed, which turns late notices into no-ops.
  auto self = [w]() {
    auto s = std::static_pointer_cast<SpineObject>(w.lock());
    return s && !s->destroyed() ? s : nullptr;
  };
  state->listener.start = [self](int track, sk::TrackEntry&) {
    if (auto s = self(); s && s->on_spine_event) s->on_spine_event(notice("onStart", track));
  };
  state->listener.end = [self](int track, sk::TrackEntry& e) {
    auto s = self();
    if (!s) return;
    // The sequence logic runs before the outside listener, so the listener sees flags and
    // callbacks already updated for the ended clip.
    if (s->animation_mode == "sequences") s->on_sequence_end(track, e);
    if (s->on_spine_event) s->on_spine_event(notice("onEnd", track));
  };
  state->listener.complete = [self](int track, sk::TrackEntry&, int count) {
    if (auto s = self(); s && s->on_spine_event) {
      SpineEvent e = notice("onComplete", track);
      e.loopCount = count;
      s->on_spine_event(e);
    }
  };
  state->listener.event = [self](int track, sk::TrackEntry&, const sk::Event& ev) {
    auto s = self();
    if (!s) return;
    if (s->debug_mode) s->display_event(Json{{"name", ev.name}}, "name", 0, "", 400);
    // With no condition set, the sound plays whenever the parameters ask for event sounds.
    if (s->params.play_event_sounds && (!s->play_spine_event_sound_condition || s->play_spine_event_sound_condition()))
      sounds::play_event_sound(ev.name, true);
    if (s->on_spine_event) {
      SpineEvent e = notice("onEvent", track);
      // Points at the event handed in for this call, so a listener should copy what it wants to
      // keep.
      e.raw_event = &ev;
      e.event_name = ev.name;
      e.intValue = ev.int_value;
      e.floatValue = ev.float_value;
      e.stringValue = ev.string_value;
      s->on_spine_event(e);
    }
  };
}

// ---- running ----

void SpineObject::set_offscreen_check(bool on) { skip_off_screen_ = !on; }

void SpineObject::enterFrame(double time_ms) {
  // Returning here leaves last_t_ alone, so the first frame back on screen steps over the whole
  // gap: after two seconds outside, at a speed of 1000, the animation jumps ahead by two seconds.
  if (!skip_off_screen_ && lib_dimensions::is_off_screen(*this)) return;
  if (state && skeleton) {
    // The local copies keep state and skeleton alive if a callback during the update destroys the
    // object and resets the members.
    auto st = state;
    auto sk = skeleton;
    // spine_speed is the number of milliseconds per animation second: 500 plays twice as fast as
    // 1000, and 0 or less falls back to 1000.
    const double t = time_ms / (params.spine_speed > 0 ? params.spine_speed : 1000);
    const double dt = last_t_ ? t - *last_t_ : 0;
    last_t_ = t;
    // A clock that steps back must not rewind the animation.
    st->update(std::max(0.0, dt));
    st->apply(*sk);
    sk->update_world_transform();
    if (bone_lines_) draw_bones();
  }
  if (on_enterFrame && !destroyed()) on_enterFrame(time_ms);
}

void SpineObject::start_animation_listener(bool on) {
  if (params.animations_event_name.empty()) return;
  // The old listener is removed first, so repeated calls never leave two, which would handle each
  // action twice. An id of 0 means none.
  if (action_listener_) rt().bus().remove(action_listener_);
  action_listener_ = 0;
  if (!on) return;
  std::weak_ptr<Node> w = weak_from_this();
  action_listener_ = rt().bus().add(params.animations_event_name, [w](Json& e) {
    if (auto s = std::static_pointer_cast<SpineObject>(w.lock()); s && !s->destroyed()) s->on_spine_action(e);
  });
}

// Can be called again in either state: the frame listener is replaced, not doubled. The bus is
// listened to only in sequences mode, and on_start hears of both starting and stopping.
void SpineObject::start(bool on) {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
  if (on) {
    std::weak_ptr<Node> w = weak_from_this();
    frame_listener_ = rt().on_enter_frame([w](const engine::FrameInfo& fi) {
      if (auto s = std::static_pointer_cast<SpineObject>(w.lock()); s && !s->destroyed()) s->enterFrame(fi.time_ms);
    });
  }
  if (animation_mode == "sequences") start_animation_listener(on);
  if (on_start) on_start(on);
}

// Empty when nothing was loaded or the track has no clip at the moment.
std::optional<AnimationData> SpineObject::get_animation_data(int track) const {
  if (!state) return std::nullopt;
  auto e = state->current(track);
  if (!e) return std::nullopt;
  return AnimationData{e->name(), e->end_time(), e->time()};
}

std::string SpineObject::current_clip() const {
  auto a = get_animation_data(0);
  return a ? a->anim_name : "";
}

// Without a track the scale applies to the whole state and stays; with one it is set only on the
// entry playing now, and the clips queued behind it keep their own.
void SpineObject::set_animation_timescale(double scale, std::optional<int> track) {
  if (!state) return;
  if (!track) {
    state->time_scale = scale;
  } else if (auto e = state->current(*track)) {
    e->time_scale = scale;
  }
}

// ---- skins ----

sk::SkinPtr SpineObject::attach_skin(const std::string& skin, sk::SkinPtr combined) {
  // Passing the result back in collects several skins into one. A name the skeleton does not know
  // adds nothing.
  if (!combined) combined = std::make_shared<sk::Skin>("combined_skin");
  if (skeleton_data)
    if (auto from = skeleton_data->find_skin(skin)) combined->add_skin(*from);
  return combined;
}

// An array is merged into one combined skin and a string selects a skin by name. Any other value
// only records the name "default" and leaves the skeleton untouched. The reset to the setup pose
// after a change puts the new skin's attachments into the slots.
void SpineObject::set_skin(const Json& skin) {
  if (skin.is_array()) {
    sk::SkinPtr combined;
    for (const Json& n : skin)
      if (n.is_string()) combined = attach_skin(n.get<std::string>(), combined);
    // An array without usable names still gives a skin, an empty one.
    if (!combined) combined = attach_skin("", nullptr);
    if (skeleton) {
      skeleton->set_skin(combined);
      skeleton->set_to_setup_pose();
    }
    skin_name = "combined_skin";
  } else if (skin.is_string()) {
    if (skeleton) {
      if (!skeleton->set_skin(skin.get<std::string>()))
        engine::log::always("SPINE_OBJECT", params.json_filename + " has no skin " + skin.get<std::string>());
      skeleton->set_to_setup_pose();
    }
    skin_name = skin.get<std::string>();
  } else {
    skin_name = "default";
  }
  if (on_set_skin) on_set_skin();
}

// ---- sequences mode ----

void SpineObject::load_sequences() {
  // Clip names and sequences are parsed once per file and shared, whereas the events are copied
  // into the object, as its own rows may change them.
  Modules& m = modules();
  if (!params.animations_filename.empty() && !params.sequences_filename.empty()) {
    const std::string af = module_file(params.animations_filename), sf = module_file(params.sequences_filename);
    if (auto it = m.clip_tables.find(af); it != m.clip_tables.end()) {
      clip_names_ = it->second;
    } else if (auto doc = data_module(params.animations_filename)) {
      auto names = std::make_shared<std::vector<std::string>>();
      // A row without a name is kept as an empty string: clips are addressed by position, and
      // dropping the row would shift every id after it.
      if (doc->is_array())
        for (const Json& r : *doc)
          names->push_back(r.is_object() && r.contains("name") && r["name"].is_string() ? r["name"].get<std::string>() : "");
      clip_names_ = m.clip_tables[af] = names;
    }
    if (auto it = m.sequence_tables.find(sf); it != m.sequence_tables.end()) {
      sequences_ = it->second;
    } else if (auto doc = data_module(params.sequences_filename)) {
      auto table = std::make_shared<SequenceTable>();
      if (doc->is_object())
        for (auto& [n, list] : doc->items()) (*table)[n] = variants_of(list);
      sequences_ = m.sequence_tables[sf] = table;
    }
  }
  events_.clear();
  if (!params.events_filename.empty())
    if (auto doc = data_module(params.events_filename); doc && doc->is_object())
      for (auto& [action, row] : doc->items())
        if (row.is_object() && row.contains("animation"))
          if (auto r = action_record(row["animation"])) events_[action] = *r;
  // The rows given with the object go over the shared table in this object's own copy.
  if (params.events_def.is_object())
    for (auto& [action, row] : params.events_def.items()) {
      // A row may be the record itself or may hold it under "animation".
      const Json& a = row.is_object() && row.contains("animation") ? row["animation"] : row;
      // A row that is no valid record removes the action, so an object can switch off one from the
      // shared table.
      if (auto r = action_record(a)) events_[action] = *r;
      else events_.erase(action);
    }
}

// Handles one action from the bus: finds its record, turns it into a request, has find_animation
// pick the clips, and hands the order to run_sequence. If nothing fits, it asks for idle later. An
// event refused by the checks at the top also gets no call to its "callback"; one that passes them
// gets it even when no sequence was found.
void SpineObject::on_spine_action(Json& event) {
  const bool is_table = event.is_object();
  // While a sequence must finish, only an event with force_animation set to true gets through.
  if (must_finish_animation && !(is_table && is_true(event, "force_animation"))) {
    log_line("must finish animation");
    return;
  }
  if (animation_mode != "sequences") {
    log_line("ERROR: animation_mode mismatch !!!");
    return;
  }
  if (!is_table) {
    log_line("ERROR: no event passed !!!");
    return;
  }
  auto act = event.find("action");
  if (act == event.end() || !act->is_string()) {
    log_line("ERROR: no event action passed !!!");
    return;
  }
  // Read and cleared at once, so that an action posted while this one is handled is not taken for
  // a fallback.
  const bool from_fallback = handling_fallback_;
  handling_fallback_ = false;
  const std::string action = act->get<std::string>();
  display_event(event, "action");

  std::optional<ActionRecord> record;
  // A record sent with the event takes precedence. If it is an object but not valid, the table is
  // not consulted and nothing plays.
  if (auto a = event.find("animation"); a != event.end() && a->is_object()) {
    record = action_record(*a);
  } else if (auto it = events_.find(action); it != events_.end()) {
    record = it->second;
  }
  if (record) {
    // A real action gives the object a fresh set of attempts, even after it had stopped asking.
    if (!from_fallback) {
      failed_fallbacks_ = 0;
      fallback_stopped_ = false;
    }
    // From here until the new clips are queued, the end of the old sequence does not start its
    // follower.
    loading_animation = true;
    SequenceRequest req;
    req.name = record->anim_name;
    req.id = record->id;
    // For the follower, values in the event win over those in the record.
    if (auto it = event.find("next_sequence"); it != event.end() && it->is_string()) req.next_sequence = it->get<std::string>();
    else req.next_sequence = record->next_sequence;
    if (auto it = event.find("next_is_action"); it != event.end() && it->is_boolean()) req.next_is_action = it->get<bool>();
    else req.next_is_action = record->next_is_action.value_or(false);
    req.next_id = record->next_id;
    if (Json h = event.value("add_anim_callback", Json()); event_callbacks::is_handle(h))
      req.add_callback = [h] { event_callbacks::call(h); };
    req.is_loop = record->is_loop;
    if (auto it = event.find("forced_sequences"); it != event.end() && it->is_array()) req.forced_sequences = variants_of(*it);
    if (auto it = event.find("animation_start_time"); it != event.end() && it->is_number())
      req.animation_start_time = it->get<double>();

    // With both limits at 3, the first two idles in a row play as idle and the third becomes
    // "random", after which the count restarts. Any other action with a record also resets it.
    if (record->anim_name == "idle") {
      ++idle_count;
      if (idle_count >= kIdleLeast &&
          (idle_count >= kIdleForced || rt().random()(1, 100) <= kIdleChance)) {
        req.name = "random";
        idle_count = 0;
      }
    } else {
      idle_count = 0;
    }

    if (auto order = find_animation(req)) {
      failed_fallbacks_ = 0;
      order->anim_name = req.name;
      if (auto it = event.find("to_setup"); it != event.end() && it->is_boolean()) order->to_setup = it->get<bool>();
      else order->to_setup = record->to_setup.value_or(false);
      order->is_loop = record->is_loop;
      order->animation_start_time = req.animation_start_time;
      // Takes the place of the callback built by find_animation, so the sender becomes responsible
      // for what plays next.
      if (auto cb = handle_callback(event.value("anim_callback", Json()))) order->anim_callback = cb;
      run_sequence(*order);
    } else {
      // Only failures of the fallback itself count. An unknown action leaves the count at 0, then
      // idle is tried up to five times, 250 ms apart, and the fifth failure ends it with one log
      // line.
      if (from_fallback) ++failed_fallbacks_;
      if (failed_fallbacks_ >= kMaxFailedFallbacks) {
        if (!fallback_stopped_)
          engine::log::always("SPINE_OBJECT", params.json_filename + ": no sequence for \"" + req.name +
                                                  "\" nor for idle; it stops asking until the next action");
        fallback_stopped_ = true;
      } else {
        send_fallback_idle();
      }
      // Nothing is being prepared any more; left on, the flag would stop the sequence still
      // playing from chaining.
      loading_animation = false;
    }
  }
  if (Json h = event.value("callback", Json()); event_callbacks::is_handle(h)) event_callbacks::call(h);
}

// Posts idle through the bus after a delay rather than calling the handler directly, which keeps a
// missing idle from recursing without end.
void SpineObject::send_fallback_idle() {
  std::weak_ptr<Node> w = weak_from_this();
  const auto id = lib_object::timers().after(kFallbackDelayMs, [w](const engine::TimerEvent&) {
    auto s = std::static_pointer_cast<SpineObject>(w.lock());
    if (!s || s->destroyed() || s->params.animations_event_name.empty()) return;
    // Set only around the post, which is how on_spine_action tells this idle from one asked for by
    // others.
    s->handling_fallback_ = true;
    rt().bus().post(s->params.animations_event_name, Json{{"action", "idle"}, {"to_setup", true}});
    s->handling_fallback_ = false;
  });
  lib_object::timers().own(id, this);
}

// Lists the clips as start, the loop part repeated, and end. With start 1, loop 2 3, end 4 and two
// loops the order is 1 2 3 2 3 4. Ids outside the table and clips without a name are left out.
std::vector<std::string> SpineObject::build_sequence(const def_sequences::Variant& v) const {
  std::vector<std::string> out;
  auto put = [&](long long id) {
    if (clip_names_ && id >= 1 && id <= (long long)clip_names_->size() && !(*clip_names_)[std::size_t(id - 1)].empty())
      out.push_back((*clip_names_)[std::size_t(id - 1)]);
  };
  for (long long c : v.start) put(c);
  // At least one pass is made, also for 0; with random_loops the number of passes is drawn from 1
  // up to loops.
  int loops = std::max(1, v.loops);
  if (v.random_loops) loops = int(rt().random()(1, loops));
  for (int i = 0; i < loops; ++i)
    for (long long c : v.loop) put(c);
  for (long long c : v.end) put(c);
  return out;
}

// Picks a variant and turns it into an order without playing anything. Variants sent with the
// request replace the table. An empty result means that the name is unknown, no table is loaded or
// the list is empty.
std::optional<PlayOrder> SpineObject::find_animation(const SequenceRequest& req) {
  std::vector<def_sequences::Variant> variants;
  if (req.forced_sequences) {
    variants = *req.forced_sequences;
  } else if (sequences_) {
    auto it = sequences_->find(req.name);
    if (it == sequences_->end()) return std::nullopt;
    variants = it->second;
  } else {
    return std::nullopt;
  }
  const def_sequences::Variant* v = nullptr;
  // An id outside the list is not an error: asking for 5 of three variants draws one of them at
  // random, as does giving no id.
  if (req.id && *req.id >= 1 && *req.id <= int(variants.size())) v = &variants[std::size_t(*req.id - 1)];
  else if (!variants.empty()) v = &variants[std::size_t(rt().random()((long long)variants.size()) - 1)];
  if (!v) {
    loading_animation = false;
    return std::nullopt;
  }
  PlayOrder order;
  order.sequence = build_sequence(*v);
  order.must_finish = v->must_finish;
  std::weak_ptr<Node> w = weak_from_this();
  // Called when the order's clips are put on the track, and so ends the preparing phase.
  order.event_callback = [w] {
    if (auto s = std::static_pointer_cast<SpineObject>(w.lock())) s->loading_animation = false;
  };
  // The follower is the one asked for, else one drawn from the variant's own list, else idle.
  if (req.next_sequence) order.next_sequence = *req.next_sequence;
  else if (!v->next_animations.empty())
    order.next_sequence = v->next_animations[std::size_t(rt().random()((long long)v->next_animations.size()) - 1)];
  else order.next_sequence = "idle";
  // A looping order gets no follower, since it plays until something replaces it.
  if (!req.is_loop) {
    const std::string next = order.next_sequence;
    const bool as_action = req.next_is_action;
    const std::optional<int> next_id = int_of(req.next_id);
    const auto start_time = req.animation_start_time;
    const auto add = req.add_callback;
    order.anim_callback = [w, next, as_action, next_id, start_time, add](const std::string&, const Json&) {
      auto s = std::static_pointer_cast<SpineObject>(w.lock());
      // If another action is already being prepared, it decides what comes next and this follower
      // is dropped.
      if (!s || s->destroyed() || s->loading_animation) return;
      // Idle and followers marked as actions go back over the bus and through all the checks and
      // tables there; other names are looked up directly as sequences.
      if (next == "idle" || as_action) {
        if (!s->params.animations_event_name.empty())
          rt().bus().post(s->params.animations_event_name, Json{{"action", next}, {"to_setup", true}});
      } else {
        SequenceRequest r;
        r.name = next;
        r.id = next_id;
        if (auto o = s->find_animation(r)) {
          o->anim_name = next;
          o->animation_start_time = start_time;
          s->run_sequence(*o);
        }
      }
      if (add) add();
    };
  }
  return order;
}

// Does not play at once but sets a timer, replacing one still waiting, so of several runs within
// 50 ms only the last is heard. A busy object refuses the order.
void SpineObject::run_sequence(const PlayOrder& order) {
  if (current_state == "busy") {
    log_line("CHARACTER BUSY");
    // A refused run leaves nothing being prepared, so the sequence still playing chains on.
    loading_animation = false;
    return;
  }
  if (order.anim_name.empty()) return;
  display_event(Json{{"anim_name", order.anim_name}}, "anim_name", 0, object_name);
  // Takes effect before the delay, so actions arriving in those 50 ms are already refused.
  must_finish_animation = order.must_finish;
  cancel_timer("set_sequence");
  std::weak_ptr<Node> w = weak_from_this();
  timers.set("set_sequence", lib_object::timers().after(kSetSequenceDelayMs, [w, order](const engine::TimerEvent&) {
    auto s = std::static_pointer_cast<SpineObject>(w.lock());
    if (!s || s->destroyed()) return;
    // The timer has fired, so its name is freed and a later cancel does not act on a spent id.
    s->timers.erase("set_sequence");
    s->set_animation_sequence(order);
  }));
}

void SpineObject::remember_callback(const sk::TrackEntryPtr& entry, SequenceCallback fn) {
  // Storing the entry's shared pointer keeps the entry alive, so its address cannot be reused and
  // comparing addresses stays reliable.
  if (entry && fn) entry_callbacks_.emplace_back(entry, std::move(fn));
}

// Removes the callback from the list before handing it out: it can run once at most, and it may
// queue new clips without disturbing this search.
SequenceCallback SpineObject::take_callback(const sk::TrackEntry& entry) {
  for (auto it = entry_callbacks_.begin(); it != entry_callbacks_.end(); ++it)
    if (it->first.get() == &entry) {
      SequenceCallback fn = std::move(it->second);
      entry_callbacks_.erase(it);
      return fn;
    }
  return nullptr;
}

void SpineObject::set_animation_sequence(const PlayOrder& order) {
  if (!state || !skeleton) return;
  if (order.to_setup) skeleton->set_to_setup_pose();
  // An interrupted sequence never calls back.
  if (auto cur = state->current(0)) take_callback(*cur);
  if (order.has_sequence) {
    // The current clip's callback has been taken out above, so an end notice raised by clearing
    // finds none to run.
    state->clear_track(0);
    entry_callbacks_.clear();  // the queued clips went with the track
    sk::TrackEntryPtr last;
    for (std::size_t i = 0; i < order.sequence.size(); ++i) {
      const std::string& clip = order.sequence[i];
      // The first clip that loads starts the track and the later ones queue behind it. Clips that
      // fail are skipped, so a missing first clip does not stop the rest.
      sk::TrackEntryPtr e = last ? state->add_animation(0, clip, false) : state->set_animation(0, clip, order.is_loop);
      if (!e) continue;
      // The start time moves only the first clip; the ones after it begin at their start.
      if (!last && order.animation_start_time) e->set_time(*order.animation_start_time);
      last = e;
      if (order.is_loop) break;  // a looping order plays its first clip only
    }
    // Tied to the last entry, so the callback waits for the whole sequence. If no clip loaded,
    // there is no entry and it is dropped.
    remember_callback(last, order.anim_callback);
  }
  // Outside the branch on purpose of the flag: loading_animation is cleared even when no clip
  // could be queued.
  if (order.event_callback) order.event_callback();
}

// Called for each clip that ends, but only the last of a sequence has a callback; the others
// return here.
void SpineObject::on_sequence_end(int, sk::TrackEntry& entry) {
  SequenceCallback fn = take_callback(entry);
  if (!fn) return;
  // For a sequence that had to finish, the object's own handler replaces the order's callback.
  if (must_finish_animation && on_must_finish_animation) fn = on_must_finish_animation;
  // Cleared before the call, because the callback often posts the next action, which would
  // otherwise be refused.
  must_finish_animation = false;
  fn(current_state, idx);
}

// ---- debug ----

void export_sheep_tables() { csv_parse::export_tables("_sheep"); }

void SpineObject::draw_bones() {
  // World transforms are y up; the display is y down. A bone without length shows a short
  // tick along its x axis so it can still be seen.
  const auto& bones = skeleton->bones();
  const auto& lines = bone_lines_->children();
  // create() makes one line per bone in the same order, so line i belongs to bone i.
  for (std::size_t i = 0; i < bones.size() && i < lines.size(); ++i) {
    auto* line = dynamic_cast<engine::display::Line*>(lines[i].get());
    if (!line) continue;
    const auto& b = bones[i];
    const double len = b.data->length > 0 ? b.data->length : 2;
    // (a, c) is the bone's x axis in the world. A bone at (10, 20) with a 1, c 0 and length 5
    // gives a line from (10, -20) to (15, -20).
    line->points = {b.world_x, -b.world_y, b.world_x + b.a * len, -(b.world_y + b.c * len)};
  }
}

void SpineObject::display_event(const Json& record, const std::string& key, double delay, const std::string& suffix,
                                std::optional<double> at_x) {
  // Does nothing outside debug mode or when the record lacks the key, so callers need not check
  // first.
  if (!debug_mode || !record.is_object()) return;
  auto it = record.find(key);
  if (it == record.end()) return;
  auto p = std::make_shared<osd::Params>();
  p->text = (it->is_string() ? it->get<std::string>() : it->dump()) + (suffix.empty() ? "" : " " + suffix);
  const bool anim = key == "anim_name";
  p->color = anim ? std::array<double, 4>{1, 0, 1, 1} : std::array<double, 4>{0, 0, 1, 1};
  // The kinds of text get separate columns: actions at 240, sequence names at 350, and events from
  // the clips at 400 as passed in by their caller.
  p->x = anim ? 350 : at_x.value_or(240);
  p->y = 160;
  p->size = 10;
  p->fadeout_delay = 3000;
  p->distance = 160;
  p->delay = delay;
  p->font = "native.systemFont";
  osd::show(p);
}

}  // namespace game::lib_object_spine
