#pragma once
// The pet on screen: a base display object holding the dog's skeleton, its shadow, eyes and
// particle effects. The game state store chooses what the pet plays and sends it as
// `update_character`; the pet plays the clips, loads the clip data it lacks and calls the
// request's end callback when the sequence is over. Several pets may live at once (the
// player's pet and extra dogs); they are told apart by `event_id`.
//
//   lib_character::Options o;
//   o.char_touch = true;
//   auto pet = lib_character::new_character(o);
//   pet->x = 240, pet->y = 250;
//   room->insert(pet);
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "engine/input/input.hpp"
#include "engine/skeleton/animation_state.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "game/core/lib_object.hpp"
#include "game/state/def_sequences.hpp"

namespace game::lib_character {

class Hint;
using Json = nlohmann::json;
using engine::display::GroupPtr;
using engine::display::NodePtr;

// The constructor options that become fields of the pet under the same names.
struct OptionFields {
  std::string current_state = "floor";
  bool follow_eyes = false;
  bool force_no_follow_eyes = false;  // no full-screen eye-tracking touch area
  bool char_touch = false;
  bool can_touch_through = false;  // with touch off, touches pass through instead of being swallowed
  bool char_flip = false;          // the pet may turn toward touches
  bool is_dirty = false;
  std::optional<int> sick_index;  // disease index whose sickness mark is worn
  std::string animation_file;     // the place kind ("hospital", "bathroom", "kitchen" ...)
  bool no_autoplay = false;       // init asks for no first idle
  // Called when the pet is lifted and again when it is dropped; the second answer may give
  // the drop options {drop_y, easing, easing_diff, dont_deny, sleep_priority, food_priority}.
  std::function<Json()> pickup_callback;
  // Held weakly: it is usually a layer of the room the pet stands in.
  std::weak_ptr<engine::display::Group> speech_group;
  bool cant_walk = false;
  bool cant_talk = false;
  bool no_shadow = false;
  bool hide_tail = false;  // tail attachments are left out of every skin
  Json custom_skin_data;   // a looks record used instead of the saved looks
  Json custom_clothes;     // a looks record laid over the saved looks
  bool fully_naked = false;
  bool force_no_touch = false;
  bool force_no_update = false;
  bool wardrobe_mode = false;  // the constructor skips the dirt roll
  bool no_rolls = false;       // a likeness (a mirror's reflection): no dirt or sickness roll, no game data written
};

struct Options : OptionFields {
  std::optional<std::string> event_id;  // default: the main pet's id
  bool skip_off_screen_check = false;   // the frame update runs also off-screen; kept privately
  GroupPtr drawParent;                  // where spa sparkles are drawn; kept privately
  bool force_debug_info = false;
};

// Look indices; 0 means nothing of that category is worn.
struct SkinData {
  int fur_index = 1, eyes_index = 1, clothes_index = 0, costume_index = 0, hats_index = 0, neck_index = 0,
      wings_index = 0, phone_index = 1, glasses_index = 0, necklace_index = 0, shoes_index = 0, bottoms_index = 0,
      earings_index = 0, eyelashes_index = 0;
};

// What `get_random_walk_borders` answers.
struct WalkBorders {
  bool local_coords = false;
  double min = 0, max = 0;
  double d = 50;  // the step of local targets
};

// The clip currently on a track.
struct AnimationData {
  std::string anim_name;
  double duration = 0;  // seconds
  double time = 0;      // seconds
};

class Character : public lib_object::LibObject, public OptionFields {
 public:
  Character();
  ~Character() override;

  std::string event_id;

  // ---- fields set at construction and kept ----
  bool in_hospital = false;
  bool is_main_character = false;
  bool listen_events = true;
  SkinData skin_data;
  std::string curr_sequence;
  bool can_random_walk = false;
  Json idx;  // a scene's tag for an extra dog, passed to end callbacks

  engine::skeleton::SkeletonDataPtr skeleton_data;
  std::shared_ptr<engine::skeleton::Skeleton> char_skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> char_state;
  engine::skeleton::SkinPtr skin;  // "combined_skin"

  // ---- hooks and fields scenes set ----
  // Called first on every touch; true: the scene handled it.
  std::function<bool(const engine::TouchEvent&)> touch_override;
  std::function<void()> drop_callback;
  // Called when a walk arrives; true keeps the idle request back.
  std::function<bool(Character&)> new_position_callback;
  // Bounds for random walks; none: no walk.
  std::function<std::optional<WalkBorders>()> get_random_walk_borders;
  std::function<void(Character&)> on_turn;
  // The command hook: listening calls it with {phase, data}. A double tap takes a one-shot hook
  // (set_command_callback) and calls it with null; the standing handler a room installs
  // (set_standing_command_callback) stays and the double tap starts listening with it.
  std::function<Json(const Json& info)> command_callback;
  void set_command_callback(std::function<Json(const Json&)> fn);
  void set_standing_command_callback(std::function<Json(const Json&)> fn);
  const std::function<Json(const Json&)>& standing_command_callback() const { return standing_command_; }

  bool fix_camera = false, center_camera = false;
  // Set by a scene: screen positions that replace the camera's follow margins.
  std::optional<double> extended_camera_limit_l, extended_camera_limit_r;
  bool fix_touch_offset = false;  // the room's camera moved the carried pet: take a new grip
  std::string current_room;       // "school" in the school
  // Trash at the mouth (the room's trash drag): the piece held, where the mouth is in the
  // room's layer "table", and whether the mouth is open or the pet refuses.
  std::string trash_idx;
  std::optional<std::pair<double, double>> mouth_point;
  bool mouth_opened = false, dont_want_it = false;
  double camera_offset = 0, camera_speed_factor = 1;
  std::optional<double> original_y;
  std::string drop_state, drop_action;
  double position_offset_x = 0, position_offset_y = 0;
  bool local_walk_coords = false;
  std::optional<double> char_flip_base, char_flip_offset;
  bool mute_event_sounds = false;
  bool original_sound_event_id = false;
  std::string events_sound_id;
  std::optional<int> events_sound_channel;
  std::optional<double> events_sound_volume;
  std::optional<double> enter_sea_time;
  Json fur_particles_color;
  bool in_gym = false, special_mode = false, silent = false;
  NodePtr ship_obj;
  bool remove_hint_command_on_touch = false;
  bool no_follow_eyes = false;
  std::weak_ptr<engine::display::Node> eyes_target;

  // ---- touch and walking state ----
  bool isFocus = false;
  double move_offset_x = 0, move_offset_y = 0;
  int hit_count = 0;
  std::array<double, 4> coords_body{}, coords_head{};  // x min, x max, y min, y max
  std::array<double, 2> coords_mouth{};
  bool is_walking = false;

  // ---- looks state ----
  std::optional<std::string> dirt_skin_name;
  double dirt_level = 0;

  // ---- roll counters ----
  int over_eat_counter = 0, trash_eat_counter = 0;
  std::optional<double> get_sick_halfbal_probability, get_sick_squat_probability;

  // ---- operations ----
  bool check_condition(const std::string& kind) const;
  void set_animations_storage_size(std::optional<int> n);
  void check_get_dirty();
  void check_get_sick(const std::string& reason = "", const Json& options = Json::object());
  void stop_runtime();
  void start_runtime();
  void set_listen_to_events(bool on);

  void init_fur_particles();
  void init_teeth_particles();
  void init_drops_particles();
  void init_sweat_particles(std::optional<double> rate = std::nullopt);
  void init_spa_soap_particles();
  void init_spa_sponge_particles();
  void play_any_particles(const std::string& name, std::optional<double> x = std::nullopt,
                          std::optional<double> y = std::nullopt, GroupPtr group = nullptr,
                          std::optional<double> rate = std::nullopt);

  void create();
  void refresh_skin_data();
  std::optional<AnimationData> get_animation_data(int track = 0) const;
  void set_animation_timescale(double scale = 1, std::optional<int> track = std::nullopt);
  void load_character_spine();
  // The clip store: the parsed clip of that name, reading it into the skeleton data when needed.
  engine::skeleton::AnimationPtr load_clip(const std::string& name);

  void init_eyes();
  void attach_skin(const std::string& name);
  void set_full_skin(const Json& override = Json());
  std::shared_ptr<engine::display::Image> get_spine_image_handle(const engine::skeleton::Skin& from,
                                                                  const std::string& key) const;
  void clean_dirt(bool immediate = false);
  void set_clean();
  void set_dirty();

  // The frame handler: one frame at game time `time_ms`.
  void update_spine_animation(double time_ms);
  void set_animation_speed(std::optional<double> ms);
  void set_char_animation(const std::string& name, bool loop, bool to_setup, bool forced,
                          const std::string& mode = "", const Json& callback = Json());
  void set_animation_sequence(const Json& request);
  void on_update_character(const Json& request);

  void reset_eyes();
  void set_eyes_target(const NodePtr& target);
  void set_follow_eyes(bool on);
  void set_char_flip(bool can_turn, std::optional<double> x_scale = std::nullopt);
  void update_eye(const std::string& side);
  bool on_eyes_touch(const engine::TouchEvent& e);

  void set_char_touch(bool on);
  void set_move_limits(double min_x, double max_x);
  std::pair<double, double> get_move_limits() const { return {min_x_, max_x_}; }
  void cancel_any_timer(const std::string& name);
  void init_character_polygon();
  bool touch_on_spine(double x, double y, bool head_only = false, bool is_local = false) const;
  bool touch_on_mouth(double x, double y) const;
  void set_char_shadow(const std::string& mode, bool visible);
  // Walks to x, or stops a walk when x is none. True when refused for a friend's pet.
  bool walk_to(std::optional<double> x, bool no_clamp = false, bool silent = false, bool force = false,
               const std::string& anim = "");
  bool on_character_touch(const engine::TouchEvent& e);

  bool deny_friend_action() const;

  // Speech, dreams and commands: present under their names, filled by the speech module.
  // Developer aids while the setting "animations_demo" is set: a browser that plays any clip of
  // the clip table from three buttons (once per run), and a walk through every sequence variant.
  void demo();
  void play_all_sequences();
  // Starts one of the two in debug builds, for the main pet.
  void start_developer_aids();
  // Sleep particles: on after delay ms at the head, shifted by (dx, dy); off keeps the live
  // particles with keep.
  void sleep(bool on = true, double delay = 0, double dx = 0, double dy = 0, bool keep = false);
  // Cancels a pending dream and removes the bubble with a puff of dust.
  void mute();
  // The wardrobe wish, when the pet stands free and has no pressing need.
  void request_wardrobe();
  // Shows the wish bubble of that key; callback runs after the bubble faded out by itself.
  void speak(const Json& what, const Json& params = Json::object(), std::function<void()> callback = nullptr);
  // After delay ms shows the next dream; on_touch runs when the player touches it.
  void dream(double delay = 0, std::function<void(const engine::TouchEvent&)> on_touch = nullptr);
  // The listener of "phone_call": after a call the pet wishes for a place or a mini-game.
  void phone_call(const Json& event);
  // A room where the pet has no phone-call wishes stops its listening.
  void stop_phone_calls();
  // Effects on request: {which: "hearts"} above the mouth, {which: "fishing"} at the instrument.
  void start_particles(const Json& params = Json::object());
  // Stops a running emitter of that name and clears its particles.
  void clear_particles(const std::string& name);
  // The gesture hint of a direction ("cc", "c" or a compass point), made and started.
  std::shared_ptr<Hint> new_hint(const std::string& direction, int facing);
  // Shows the hint of command 1..9 (10: the double tap) at the pet's head, in place of the one
  // shown; without an index (true or false) it only removes the shown one.
  void hint_command(int index);
  void hint_command(bool);
  // Listening for a command gesture after a double tap. reason (off): a speech key, true for a
  // refusal without speech, null for a return to idle. allowed: a list of command indices, or
  // null for all. target_fn: where a tap beside the pet goes instead of counting as "c".
  void listen_to_command(bool on, const Json& reason = Json(), const Json& allowed = Json(), const std::string& speech = "",
                         std::function<NodePtr(const engine::TouchEvent&)> target_fn = nullptr, bool touch_spine = false,
                         bool repeat = false);
  // Acts on one gesture of the command reader.
  void on_swipe(const std::string& direction, const Json& allowed = Json());

  void debug_info(bool on);
  void init();

  // The unique tag of this pet for its own emitters.
  const std::string& tag() const { return tag_; }
  // The clip on track 0 (empty when none).
  std::string current_clip() const;
  // Skins attached to the combined skin, in attach order.
  const std::vector<std::string>& attached_skins() const { return attached_; }
  // Listeners of `animation_event` on this pet.
  std::uint64_t add_animation_event_listener(std::function<void(const Json&)> fn);
  void remove_animation_event_listener(std::uint64_t id);
  // Clip events arrive here (name, whole number, fraction, text).
  void on_clip_event(const engine::skeleton::Event& ev);
  void on_clip_end(int track, engine::skeleton::TrackEntry& entry);

  // Builds the pet from its options; called once by new_character.
  void setup(const Options& o);

 private:
  friend struct CharacterAccess;
  void character_on_destroy();
  void add_update_listener();
  void remove_update_listener();
  void add_frame_listener();
  void remove_frame_listener();
  bool is_off_screen() const;
  void random_walk();
  void lift(double fx, double fy);
  void drop();
  void start_cuddle();
  void end_cuddle();
  void count_tap();
  void destroy_particles();
  void start_wash(const std::string& skin_name, const std::string& delay_prefix, const std::string& fade_prefix,
                  bool immediate, bool burned);
  void remove_skin_entry(int slot, const std::string& name);
  void end_sequence_later(const Json& callback);
  void call_end_callback(const Json& handle, const std::string& clip);
  void start_timer(const std::string& slot, double ms, std::function<void()> fn, int iterations = 1);
  void cancel_slot_tween(const std::string& slot);
  void release_track_callbacks();

  bool skip_off_screen_check_ = false;
  // The pose's box in the character's own units for the on-screen check, and the checks left
  // before it is measured again.
  mutable engine::display::Node::Bounds pose_box_;
  mutable int pose_box_checks_ = 0;
  GroupPtr draw_parent_;
  bool force_debug_info_ = false;
  int clip_cache_limit_ = 3;
  double animation_speed_ = 1000;
  double time_base_ = 0;
  std::string tag_;
  std::uint64_t frame_listener_ = 0;
  std::uint64_t update_listener_ = 0;
  std::uint64_t phone_listener_ = 0;
  std::uint64_t dbg_listener_ = 0;
  std::uint64_t touch_listener_ = 0;
  std::vector<std::pair<engine::skeleton::TrackEntry*, Json>> end_callbacks_;
  std::vector<std::pair<std::uint64_t, std::function<void(const Json&)>>> animation_event_listeners_;
  std::uint64_t next_animation_listener_ = 1;
  std::vector<std::string> attached_;
  std::function<Json(const Json&)> standing_command_;
  bool command_is_standing_ = false;

  // Eyes: the look point in char_layer coordinates, and each pupil bone's rest position.
  std::optional<std::pair<double, double>> look_point_;
  std::pair<double, double> l_rest_{0, 0}, r_rest_{0, 0};
  std::array<double, 4> l_frame_{1, 0, 0, 1}, r_frame_{1, 0, 0, 1};  // the parents' world matrices
  bool eyes_ready_ = false;
  std::set<std::string> look_logged_;  // look keys already reported as unknown

  // Touch: hold count, move limits, vertical drag band, the y at lift time.
  int hold_count_ = -1;
  double min_x_ = -85, max_x_ = 565;
  double drag_top_ = 0, drag_bottom_ = 0;
  double lift_y_ = 0;
  double hip_rest_y_ = 0;
  // The hip bone's index in the skeleton data it was found in (the shadow follows the hip
  // every frame); looked up again when the skeleton's data is another.
  engine::skeleton::SkeletonDataPtr hip_data_;
  int hip_bone_ = -1;
  bool cuddling_ = false;

  // Emitters this pet created (shared names included only when it made them).
  std::vector<std::pair<std::string, std::string>> own_emitters_;  // emitter, type
  std::vector<std::uint64_t> death_listeners_;
  std::shared_ptr<engine::display::Text> debug_text_;
  // The developer aids: the browser's clip row and buttons, the walk's list and place.
  int demo_row_ = 1;
  std::vector<NodePtr> demo_nodes_;
  std::vector<std::pair<std::string, def_sequences::Variant>> all_sequences_;
  std::size_t all_sequences_at_ = 0;
  void demo_play();
  void demo_label(const std::string& text);
  void play_next_sequence();

};

using CharacterPtr = std::shared_ptr<Character>;

CharacterPtr new_character(const Options& opts = {});

// ---- module data ----

// The skeleton document, read from disk once per run.
const Json* skeleton_document();
// A clip document, read from disk once per run and kept parsed; null when it has none.
const Json* clip_document(const std::string& name);
// Reads every piece the skeleton's skin lets its clips show ahead, as one set placed on one
// atlas page: no clip reads a picture on the frame that first shows it, and the pet draws in
// one batch.
void read_skin_ahead(const engine::skeleton::Skeleton& skeleton);
// Reads the clip documents of the names ahead of need.
void add_animations_to_storage(const std::vector<std::string>& names);
// How many clip files were read from disk this run.
int clip_files_read();
// Where clip-event sounds go: (sound group, free channel, channel, volume). Unset: the sound
// module's play_event_sound.
using EventSoundPlayer = std::function<void(const std::string& group, bool free, int channel, std::optional<double> volume)>;
void set_event_sound_player(EventSoundPlayer fn);

// Dirt skin by fur index (1..11), sickness mark by disease index (1..6; empty: none).
std::string dirt_skin(int fur_index);
std::string sickness_skin(int disease_index);

// The pet that plays the main pet's requests (the last made that lives), or none.
std::shared_ptr<Character> main_pet();
// The main pet on show as scripts see it: {clip (on track 0), sequence, state, x, y (content),
// skins}; null while none is shown.
Json pet_report();

}  // namespace game::lib_character
