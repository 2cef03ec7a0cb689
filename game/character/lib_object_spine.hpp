#pragma once
// The animals' animation object: one skeleton in a base display object, for the bird, the
// sheep and the wild birds. In "manual" mode the owner plays clips on track 0 itself; in
// "sequences" mode the owner sends actions on a named global event, and the object looks each
// one up in its event table, picks a sequence variant from its own clip-id and sequence tables,
// plays it and, when it ends, chains to the next sequence or asks for the next action itself.
// Nothing here talks to the game state store.
//
//   lib_object_spine::Params p;
//   p.json_filename = "images/outside/shortcuts/sheep/sheep_skeleton";
//   p.animation_mode = "sequences";
//   p.animations_event_name = "sheep_animation_event";
//   p.events_filename = "def_events_sheep";
//   auto sheep = lib_object_spine::new_spine_object(p);
//   sheep->create();
//   sheep->start(true);
//   bus.post("sheep_animation_event", {{"action", "idle"}});
//
// Data files are named as modules: "a/b/c" is assets/a/b/c.json, a bare name is
// assets/data/NAME.json (a ".json" or ".lua" ending is dropped). Callbacks inside an action
// event travel as event_callbacks handles: `anim_callback` is called with {current_state, idx},
// `add_anim_callback` and `callback` with an empty record.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"
#include "game/state/def_sequences.hpp"

namespace game::lib_object_spine {

using Json = nlohmann::json;
using engine::display::GroupPtr;

struct Params {
  std::string json_filename;   // the skeleton's data module
  std::string images_dir;      // folder prefix of the attachment images
  std::string animations_dir;  // folder prefix of clip files read on demand
  double spine_scale = 0.25;
  double spine_speed = 1000;  // ms of frame time per second of clip time
  Json skin;                  // a skin name, a list of names to combine, or null
  std::string animation_mode = "manual";
  std::string animations_event_name;
  std::string animations_filename, sequences_filename;  // used only when both are given
  std::string events_filename;
  Json events_def;  // action rows written over the loaded event table
  bool skip_off_screen_check = false;
  bool play_event_sounds = false;
  engine::skeleton::Skeleton::ImageFactory create_image;  // default: images_dir + name + ".png"
  bool spine_debug = false;
  double x = 0, y = 0;
  GroupPtr group;   // inserted into at create
  Json properties;  // copied onto the object at create (current_state, idx, object_name, debug_mode)
  bool autostart = false;
  bool autocreate = false;
};

// One row of an event table (or an action's own `animation` record).
struct ActionRecord {
  std::string anim_name;
  std::optional<int> id;
  std::optional<bool> to_setup;
  bool is_loop = false;
  std::optional<std::string> next_sequence;
  std::optional<bool> next_is_action;
  Json next_id;
};
// The record of a row {animation: {...}} or of an `animation` value; none without anim_name.
std::optional<ActionRecord> action_record(const Json& animation);

// Called when a sequence ends, with the object's current_state and idx.
using SequenceCallback = std::function<void(const std::string& current_state, const Json& idx)>;

// What find_animation takes.
struct SequenceRequest {
  std::string name;
  std::optional<int> id;
  std::optional<std::vector<def_sequences::Variant>> forced_sequences;
  std::optional<std::string> next_sequence;
  bool next_is_action = false;
  Json next_id;
  bool is_loop = false;
  std::function<void()> add_callback;
  std::optional<double> animation_start_time;
};

// What find_animation answers and run_sequence plays.
struct PlayOrder {
  std::vector<std::string> sequence;
  bool has_sequence = true;
  std::string anim_name;  // an order without it is not run
  bool must_finish = false, to_setup = false, is_loop = false;
  std::optional<double> animation_start_time;
  std::string next_sequence;
  SequenceCallback anim_callback;
  std::function<void()> event_callback;
};

// The runtime's notices as the owner's on_spine_event sees them.
struct SpineEvent {
  std::string phase;  // "onStart", "onEnd", "onComplete" or "onEvent"
  int trackIndex = 0;
  int loopCount = 0;  // with "onComplete"
  const engine::skeleton::Event* raw_event = nullptr;  // with "onEvent"
  std::string event_name;
  int intValue = 0;
  double floatValue = 0;
  std::string stringValue;
};

struct AnimationData {
  std::string anim_name;
  double duration = 0, time = 0;  // seconds of clip time
};

class SpineObject : public lib_object::LibObject {
 public:
  SpineObject() = default;
  ~SpineObject() override;

  Params params;
  std::string animation_mode = "manual";
  engine::skeleton::SkeletonDataPtr skeleton_data;
  std::shared_ptr<engine::skeleton::Skeleton> skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> state;
  double orig_x = 0, orig_y = 0;
  std::string skin_name;
  bool must_finish_animation = false;
  bool loading_animation = false;
  int idle_count = 0;
  // Set by the owner.
  std::string current_state;  // "busy" refuses new sequences
  Json idx;
  std::string object_name;
  bool debug_mode = false;

  // Hooks.
  std::function<void()> on_create;
  std::function<void(bool on)> on_start;
  std::function<void(double time_ms)> on_enterFrame;
  std::function<void()> on_set_skin;
  std::function<void(const SpineEvent&)> on_spine_event;
  SequenceCallback on_must_finish_animation;
  std::function<bool()> play_spine_event_sound_condition;

  void create();
  void set_offscreen_check(bool on);
  // One frame at game time time_ms.
  void enterFrame(double time_ms);
  void load_sequences();
  void on_sequence_end(int track, engine::skeleton::TrackEntry& entry);
  void set_animation_sequence(const PlayOrder& order);
  void run_sequence(const PlayOrder& order);
  std::optional<PlayOrder> find_animation(const SequenceRequest& request);
  // The clip names of a variant: start, loop (repeated), end; ids without a clip are dropped.
  std::vector<std::string> build_sequence(const def_sequences::Variant& variant) const;
  void start_animation_listener(bool on);
  void start(bool on);
  std::optional<AnimationData> get_animation_data(int track = 0) const;
  void set_animation_timescale(double scale = 1, std::optional<int> track = std::nullopt);
  engine::skeleton::SkinPtr attach_skin(const std::string& name, engine::skeleton::SkinPtr combined = nullptr);
  void set_skin(const Json& skin);
  // A floating debug notice of record[key] while debug_mode is on.
  void display_event(const Json& record, const std::string& key, double delay = 0, const std::string& suffix = "",
                     std::optional<double> x = std::nullopt);
  // The listener of the action event.
  void on_spine_action(Json& event);

  bool is_started() const { return frame_listener_ != 0; }
  // The bone drawing of `spine_debug` (debug builds only): a line per bone, named after it,
  // from its origin along its length; null when not drawn.
  const GroupPtr& bone_lines() const { return bone_lines_; }
  // The clip on track 0, or "" when none.
  std::string current_clip() const;

 private:
  engine::skeleton::AnimationPtr read_clip(const std::string& name);
  void hook_notifications();
  void send_fallback_idle();
  void remember_callback(const engine::skeleton::TrackEntryPtr& entry, SequenceCallback fn);
  SequenceCallback take_callback(const engine::skeleton::TrackEntry& entry);

  void draw_bones();
  GroupPtr bone_lines_;
  bool skip_off_screen_ = false;
  std::optional<double> last_t_;
  std::uint64_t frame_listener_ = 0;
  std::uint64_t action_listener_ = 0;
  // The three tables of sequences mode.
  std::shared_ptr<const std::vector<std::string>> clip_names_;  // clip id n at n - 1
  std::shared_ptr<const std::map<std::string, std::vector<def_sequences::Variant>>> sequences_;
  std::map<std::string, ActionRecord> events_;
  // Sequence-end callbacks carried by track entries of track 0.
  std::vector<std::pair<engine::skeleton::TrackEntryPtr, SequenceCallback>> entry_callbacks_;
  // Idle fallbacks in a row that found nothing; the one being handled now came from us.
  int failed_fallbacks_ = 0;
  bool handling_fallback_ = false;
  bool fallback_stopped_ = false;
  std::vector<std::string> missing_clips_;
};

using SpineObjectPtr = std::shared_ptr<SpineObject>;

// The object; create runs at once only with autocreate.
SpineObjectPtr new_spine_object(const Params& params);
// The same set-up for an object of a derived class (the bird): params, mode and destroy.
void init_spine_object(const SpineObjectPtr& object, const Params& params);

// The developer routine that converts the sheep's clip-id and sequence tables from their CSV
// sheets ("def_animations_sheep.csv", "def_sequences_sheep.csv"); nothing in the game calls it.
void export_sheep_tables();

// A data module read once per game and kept parsed; null (logged once) when it is missing or
// does not parse.
std::shared_ptr<const Json> data_module(const std::string& name);

}  // namespace game::lib_object_spine
