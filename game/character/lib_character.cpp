/*
 * Runs the animated pet: loads its skeleton and clips, plays the sequences asked for on the event
 * bus, and tears it all down again. Documents are read once into a shared module record, while
 * each pet parses its own clips from them. new_character builds a pet through setup, create and
 * init; after that a frame listener advances the animation and an update_character listener takes
 * requests. A request waits on a timer, becomes a chain of clips on track 0, and has its callback
 * called when the last clip ends, which may also start a random walk. Callbacks may destroy the
 * pet.
 */
#include "game/character/lib_character.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/display/text.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/core/globals.hpp"
#include "game/core/hud_hooks.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_overlay.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/state/home_lib_inventory.hpp"
#include "game/sound/sounds.hpp"
#include "game/state/constants.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

namespace sk = engine::skeleton;

// ---- module data ----

Module& module() { return globals().module<Module>(); }

void log_line(const std::string& message) {
  utils::debug_print("LIB_CHARACTER", message, true);
}

// The document stays in the module record, so the raw pointer remains usable and pets share it. A
// failed read is remembered too: later calls return null without trying or logging again.
const Json* skeleton_document() {
  Module& m = module();
  if (!m.skeleton_read) {
    m.skeleton_read = true;
    auto doc = utils::loadTable("images/tolvy_spine/tolvy_skeleton.json", utils::Base::resource);
    if (doc && doc->is_object()) m.skeleton_doc = std::make_shared<const Json>(std::move(*doc));
    else engine::log::always("LIB_CHARACTER", "images/tolvy_spine/tolvy_skeleton.json is missing or does not parse");
  }
  return m.skeleton_doc.get();
}

// Looks in the loaded clips first, then among the names known to be missing, and goes to the file
// last. A missing clip therefore costs one read and one log line, then plain nulls.
const Json* clip_document(const std::string& name) {
  Module& m = module();
  auto it = m.clips.find(name);
  if (it != m.clips.end()) return it->second.get();
  if (m.missing.count(name)) return nullptr;
  const std::string file = "images/tolvy_spine/animations/anim_" + name + ".json";
  ++m.files_read;
  auto doc = utils::loadTable(file, utils::Base::resource);
  if (!doc || !doc->is_object()) {
    m.missing.insert(name);
    engine::log::always("LIB_CHARACTER", "no clip document for \"" + name + "\" (" + file + ")");
    return nullptr;
  }
  auto& slot = m.clips[name];
  slot = std::make_shared<const Json>(std::move(*doc));
  return slot.get();
}

void add_animations_to_storage(const std::vector<std::string>& names) {
  for (const auto& n : names) clip_document(n);
}

int clip_files_read() { return module().files_read; }

void set_event_sound_player(EventSoundPlayer fn) { module().event_sound = std::move(fn); }

const CharacterSkins& character_skins() {
  Module& m = module();
  if (!m.skins_read) {
    m.skins_read = true;
    auto doc = utils::loadTable("data/character_skins.json", utils::Base::resource);
    // An entry that is not text becomes an empty string instead of being dropped, so the entries
    // after it keep their positions.
    auto texts = [](const Json& d, const char* k) {
      std::vector<std::string> out;
      if (d.contains(k) && d[k].is_array())
        for (const auto& v : d[k]) out.push_back(v.is_string() ? v.get<std::string>() : "");
      return out;
    };
    if (doc && doc->is_object()) {
      m.skins.dirt = texts(*doc, "dirt_skins");
      m.skins.sickness = texts(*doc, "sickness_skins");
    } else {
      engine::log::always("LIB_CHARACTER", "data/character_skins.json is missing or does not parse; no dirt or sickness marks");
    }
  }
  return m.skins;
}

std::string dirt_skin(int fur_index) {
  const auto& d = character_skins().dirt;
  // Fur 1 reads position 0; an index below 1 or past the list gives no skin.
  return fur_index >= 1 && fur_index <= int(d.size()) ? d[std::size_t(fur_index - 1)] : "";
}

std::string sickness_skin(int disease_index) {
  const auto& s = character_skins().sickness;
  if (disease_index == 4) return "";  // the nose mark is never drawn
  return disease_index >= 1 && disease_index <= int(s.size()) ? s[std::size_t(disease_index - 1)] : "";
}

// Pets are appended as they are set up and the loop keeps the last match, so while two scenes each
// hold a main pet the newer one wins.
std::shared_ptr<Character> main_pet() {
  auto& pets = module().pets;
  std::shared_ptr<Character> found;
  for (auto& w : pets)
    if (auto p = w.lock(); p && !p->destroyed() && p->is_main_character) found = p;
  return found;
}

namespace {
// A pet on show: it and every group above it visible, on the stage's tree.
bool shown(const Character& p) {
  const engine::display::Node* n = &p;
  for (; n->parent(); n = n->parent())
    if (!n->is_visible) return false;
  return n->is_visible && n->is_stage();
}

// The developer line in the visible screen's corner as the window is now (the top right, or the
// top left for a pet made to show it), drawn smaller when it is longer than the screen is wide,
// and below the HUD's coins and diamonds when they show there.
void place_debug_line(engine::display::Text& t, bool left, std::string line) {
  if (t.text != line) t.text = std::move(line);
  const auto v = lib_overlay::visible_area();
  const double room = v.right - v.left - 8, w = t.width();
  t.x_scale = t.y_scale = w > room && w > 0 ? room / w : 1;
  t.x = left ? v.left + 4 : v.right - 4;
  t.y = std::max(v.top + 4, hud_hooks::counters_bottom().value_or(v.top) + 2);
}
}  // namespace

Json pet_report() {
  // The main pet on show.
  std::shared_ptr<Character> pet;
  for (auto& w : module().pets)
    if (auto p = w.lock(); p && !p->destroyed() && p->is_main_character && shown(*p)) pet = p;
  // No main pet on show gives a null JSON, not an empty object.
  if (!pet) return Json();
  double cx = 0, cy = 0;
  pet->local_to_content(0, 0, cx, cy);
  return Json{{"clip", pet->current_clip()}, {"sequence", pet->curr_sequence}, {"current_state", pet->current_state},
              {"x", cx}, {"y", cy}, {"skins", pet->attached_skins()}};
}


// ---- the object ----

Character::Character() { name = "character"; }

// The frame and bus listeners hold weak pointers: a pet dropped without destroy() leaves only
// listeners that do nothing.
Character::~Character() = default;

bool Character::check_condition(const std::string& kind) const {
  if (kind == "walk") return current_state == "floor" || current_state == "following_command";
  return false;
}

void Character::set_animations_storage_size(std::optional<int> n) {
  if (n) clip_cache_limit_ = *n;
}

// Called on pause. The walk is ended while both listeners are still in place, and they are removed
// after it.
void Character::stop_runtime() {
  if (is_walking) {
    // As walk_to with no target, the friend-visit denial skipped: a walking pet asks for idle.
    walk_to(std::nullopt, false, false, true);
  }
  remove_frame_listener();
  remove_update_listener();
}

void Character::start_runtime() {
  add_frame_listener();
  // Resuming switches listening on again, also for a pet that had it turned off before the pause.
  listen_events = true;
  add_update_listener();
}

void Character::set_listen_to_events(bool on) {
  listen_events = on;
  remove_update_listener();
  if (on) add_update_listener();
}

void Character::add_update_listener() {
  // Removing first keeps one listener per pet however often this is called; two would handle each
  // request twice.
  remove_update_listener();
  std::weak_ptr<Node> w = weak_from_this();
  update_listener_ = rt().bus().add("update_character", [w](Json& e) {
    if (auto s = std::static_pointer_cast<Character>(w.lock()); s && !s->destroyed()) s->on_update_character(e);
  });
}

void Character::remove_update_listener() {
  if (update_listener_) rt().bus().remove(update_listener_);
  update_listener_ = 0;
}

void Character::add_frame_listener() {
  if (frame_listener_) return;
  std::weak_ptr<Node> w = weak_from_this();
  frame_listener_ = rt().on_enter_frame([w](const engine::FrameInfo& fi) {
    if (auto s = std::static_pointer_cast<Character>(w.lock()); s && !s->destroyed()) s->update_spine_animation(fi.time_ms);
  });
}

void Character::remove_frame_listener() {
  if (frame_listener_) rt().remove_stage(frame_listener_);
  frame_listener_ = 0;
}

void Character::create() {
  // The layers come first, because the skeleton goes into char_layer and the shadow into
  // char_back.
  for (const char* l : {"char_back", "char_layer", "char_front", "sweat", "speech"}) add_layer(l)->name = l;
  refresh_skin_data();
  load_character_spine();
  if (!no_shadow) {
    Json spec{{"image", "images/tolvy_spine/shadow.png"}, {"width", 85}, {"height", 7.8}};
    auto made = add_image(spec, layers["char_back"].get());
    made.object->name = "shadow";
    items["shadow"] = made.object;
  }
  if (is_main_character) {
    if (phone_listener_) rt().bus().remove(phone_listener_);
    std::weak_ptr<Node> w = weak_from_this();
    phone_listener_ = rt().bus().add("phone_call", [w](Json& e) {
      if (auto s = std::static_pointer_cast<Character>(w.lock()); s && !s->destroyed()) s->phone_call(e);
    });
  }
}

// Fills a fresh SkinData from one of two sources and stores it whole. A custom_skin_data object
// replaces the saved look entirely: {"hat": 3} gives hat 3, colour, eyes and phone 1, and 0
// elsewhere. Otherwise the saved look is read, and custom_clothes overrides just the keys it holds
// as numbers.
void Character::refresh_skin_data() {
  auto idx = [](const Json& rec, const char* key, int fallback) {
    auto it = rec.find(key);
    if (it == rec.end() || it->is_null()) return fallback;
    if (it->is_number()) return int(it->get<double>());
    return fallback;
  };
  // character key -> field
  static const std::pair<const char*, int SkinData::*> fields[] = {
      {"color", &SkinData::fur_index},         {"eyes_color", &SkinData::eyes_index},
      {"clothes", &SkinData::clothes_index},   {"costume", &SkinData::costume_index},
      {"hat", &SkinData::hats_index},          {"neck", &SkinData::neck_index},
      {"wings", &SkinData::wings_index},       {"phone", &SkinData::phone_index},
      {"glasses", &SkinData::glasses_index},   {"necklace", &SkinData::necklace_index},
      {"shoes", &SkinData::shoes_index},       {"bottoms", &SkinData::bottoms_index},
      {"earings", &SkinData::earings_index},   {"eyelashes", &SkinData::eyelashes_index}};
  auto defaults = [](const char* key) {
    const std::string k = key;
    return (k == "color" || k == "eyes_color" || k == "phone") ? 1 : 0;
  };
  SkinData d;
  if (custom_skin_data.is_object()) {
    for (auto& [k, f] : fields) d.*f = idx(custom_skin_data, k, defaults(k));
  } else {
    Json saved = Json::object();
    if (lib_stats::state().initialized) {
      for (auto& [k, f] : fields)
        if (Json* v = lib_stats::get_character_data(k)) saved[k] = *v;
    }
    for (auto& [k, f] : fields) d.*f = idx(saved, k, defaults(k));
    if (custom_clothes.is_object())
      for (auto& [k, f] : fields)
        if (custom_clothes.contains(k) && custom_clothes[k].is_number()) d.*f = int(custom_clothes[k].get<double>());
  }
  skin_data = d;
}

std::optional<AnimationData> Character::get_animation_data(int track) const {
  if (!char_state) return std::nullopt;
  auto e = char_state->current(track);
  if (!e) return std::nullopt;
  return AnimationData{e->name(), e->end_time(), e->time()};
}

void Character::set_animation_timescale(double scale, std::optional<int> track) {
  if (!char_state) return;
  if (track) {
    if (auto e = char_state->current(*track)) e->time_scale = scale;
  } else {
    char_state->time_scale = scale;
  }
}

// A missing or unreadable skeleton leaves char_skeleton and char_state null, and the playing
// methods return early on that.
void Character::load_character_spine() {
  const Json* doc = skeleton_document();
  if (!doc) return;
  skeleton_data = sk::SkeletonData::read(*doc, 0.25);
  if (!skeleton_data) return;
  char_skeleton = std::make_shared<sk::Skeleton>(skeleton_data, "images/tolvy_spine/");
  char_skeleton->group()->name = "skeleton";
  char_skeleton->group()->x = 0;
  char_skeleton->group()->y = 0;
  layers["char_layer"]->insert(char_skeleton->group());
  char_skeleton->set_to_setup_pose();
  char_skeleton->update_world_transform();
  double hx = 0, hy = 0;
  // The hip's height in the setup pose is the rest height the shadow is measured against.
  if (char_skeleton->setup_position("hip", hx, hy)) hip_rest_y_ = hy;

  char_state = std::make_shared<sk::AnimationState>(skeleton_data);
  // The pet owns char_state, so a shared pointer captured in its functions would form a cycle and
  // keep the pet alive for good.
  std::weak_ptr<Node> w = weak_from_this();
  char_state->set_resolver([w](const std::string& n) -> sk::AnimationPtr {
    auto s = std::static_pointer_cast<Character>(w.lock());
    return s ? s->load_clip(n) : nullptr;
  });
  char_state->listener.end = [w](int track, sk::TrackEntry& e) {
    if (auto s = std::static_pointer_cast<Character>(w.lock()); s && !s->destroyed()) s->on_clip_end(track, e);
  };
  char_state->listener.event = [w](int, sk::TrackEntry&, const sk::Event& ev) {
    if (auto s = std::static_pointer_cast<Character>(w.lock()); s && !s->destroyed()) s->on_clip_event(ev);
  };
}

sk::AnimationPtr Character::load_clip(const std::string& clip) {
  if (!skeleton_data) return nullptr;
  if (auto a = skeleton_data->find_animation(clip)) return a;
  // A full cache is dropped whole: with a limit of 3 and 3 clips parsed, asking for a fourth
  // empties it and leaves one. The JSON documents stay in the module record, so parsing a clip
  // again reads no file.
  if (int(skeleton_data->animations().size()) >= clip_cache_limit_) skeleton_data->clear_animations();
  const Json* doc = clip_document(clip);
  if (!doc) return nullptr;
  return skeleton_data->read_animation(clip, *doc);
}

// ---- playing ----

void Character::update_spine_animation(double time_ms) {
  if (!char_skeleton || !char_state) return;
  // time_base_ is not moved while the pet is off screen, so the first frame back passes the whole
  // absence as one step.
  if (!skip_off_screen_check_ && is_off_screen()) return;
  // At a speed of 1000 a time of 5000 ms gives 5 seconds; at 2000 it gives 2.5, so larger values
  // play slower.
  const double t = time_ms / animation_speed_;
  const double dt = t - time_base_;
  // Stored before update runs, so a nested call from a callback at the same time gets a step of 0.
  time_base_ = t;
  char_state->update(std::max(0.0, dt));
  if (!char_skeleton) return;
  char_state->apply(*char_skeleton);
  if (!char_skeleton) return;  // an end callback destroyed the pet
  // Eyes are moved after the clip has posed the bones, which could otherwise overwrite them, and
  // before the world transform that works the change into the final pose.
  if (follow_eyes) {
    update_eye("left");
    update_eye("right");
  }
  char_skeleton->update_world_transform();
  static const std::string shadow_key = "shadow";  // looked up every frame: the key is made once
  auto it = items.find(shadow_key);
  if (it != items.end() && it->second) {
    if (hip_data_ != char_skeleton->data()) {
      hip_data_ = char_skeleton->data();
      hip_bone_ = hip_data_->find_bone("hip");
    }
    if (hip_bone_ >= 0) {
      const auto& hip = char_skeleton->bones()[std::size_t(hip_bone_)];
      const double hx = hip.world_x, hy = -hip.world_y;  // in the display group (y down)
      auto& sh = *it->second;
      sh.x = hx - 4;
      // Full size with the hip at its standing height; it shrinks and fades as the hip rises
      // or sinks away from it.
      const double h = std::ceil(hy);
      // A hip 34 units from rest gives 1 - 34 / 136 = 0.75. From 102 units on the scale holds at
      // 0.25, while alpha stops at 0.5.
      const double s = std::clamp(1 - std::abs(h - hip_rest_y_) / 136.0, 0.25, 1.25);
      sh.x_scale = s;
      sh.y_scale = s;
      sh.alpha = std::clamp(s, 0.5, 1.0);
    }
  }
  if (debug_text_) {
    // Only the line of the pet on show is drawn: a pet of a scene left behind keeps its line
    // hidden, so the lines of two pets never stand one over the other.
    const bool on_show = !debug_text_->props.contains("hidden") && shown(*this);
    debug_text_->is_visible = on_show;
    if (on_show) {
      for (auto& w : module().pets)
        if (auto p = w.lock(); p && p.get() != this && p->debug_text_) p->debug_text_->is_visible = false;
      auto a = get_animation_data(0);
      place_debug_line(*debug_text_, force_debug_info_,
                       "seq: " + curr_sequence + " (" + current_state + ") [anim: " + (a ? a->anim_name : "") + "]");
    }
  }
}

bool Character::is_off_screen() const {
  // A pet without a parent counts as off screen and is not animated, unless skip_off_screen_check_
  // is set.
  if (!parent()) return true;
  // Measuring every piece of the skeleton is the costly part, and a pose changes little from
  // one frame to the next: the pose's box in the character's own units is measured every few
  // checks, grown by half its size each way for the limbs' swing, and carried through its
  // place of the moment, so that a move on or off the screen is seen at once.
  constexpr int k_checks_per_measure = 8;
  if (pose_box_checks_ <= 0) {
    pose_box_ = bounds_under(engine::display::Affine{});
    // A box from -50 to 50 is 100 wide, grows by 50 on each side and becomes -100 to 100.
    const double gx = (pose_box_.x_max - pose_box_.x_min) / 2, gy = (pose_box_.y_max - pose_box_.y_min) / 2;
    pose_box_ = {pose_box_.x_min - gx, pose_box_.y_min - gy, pose_box_.x_max + gx, pose_box_.y_max + gy};
    // The box measured on one check serves that check and the next seven.
    pose_box_checks_ = k_checks_per_measure;
  }
  --pose_box_checks_;
  const engine::display::Affine t = content_transform();
  engine::display::Node::Bounds b{1e300, 1e300, -1e300, -1e300};
  // All four corners are carried over, since under rotation or mirroring any of them can be the
  // extreme one.
  for (double x : {pose_box_.x_min, pose_box_.x_max})
    for (double y : {pose_box_.y_min, pose_box_.y_max}) {
      double cx, cy;
      t.apply(x, y, cx, cy);
      b = {std::min(b.x_min, cx), std::min(b.y_min, cy), std::max(b.x_max, cx), std::max(b.y_max, cy)};
    }
  return lib_dimensions::is_off_screen(b.x_min, b.y_min, b.x_max, b.y_max);
}

void Character::set_animation_speed(std::optional<double> ms) {
  const double now = rt().time_ms();
  // Missing, zero or negative input falls back to 1000, which also keeps the divisor above zero.
  animation_speed_ = ms && *ms > 0 ? *ms : 1000;
  // Without this, changing 1000 to 500 at 60000 ms would move the animation time from 60 to 120
  // and skip a minute.
  time_base_ = now / animation_speed_;  // the new speed counts from now on
}

void Character::set_char_animation(const std::string& clip, bool loop, bool to_setup, bool forced,
                                   const std::string& mode, const Json& callback) {
  if (!char_state || !char_skeleton) return;
  if (to_setup) {
    char_skeleton->set_to_setup_pose();
    if (animation_file != "hospital" && animation_file != "bathroom" && current_state != "bed") set_full_skin();
  }
  if (forced) char_state->clear_track(0);
  const bool wardrobe = mode == "wardrobe" && current_clip() == "idle_normal_01";
  // Without `forced` a clip starts just in wardrobe mode over idle_normal_01; otherwise the
  // running clip goes on, though to_setup has already taken effect.
  if (!forced && !wardrobe) return;
  auto e = char_state->set_animation(0, clip, loop);
  if (!e) {
    end_sequence_later(callback);
    return;
  }
  if (event_callbacks::is_handle(callback)) end_callbacks_.emplace_back(e.get(), callback);
  // A forced single play and a wardrobe clip are followed by the looping idle, so the pet does not
  // stop on the last pose.
  if ((forced && !loop) || wardrobe) char_state->add_animation(0, "idle_normal_01", true);
}

std::string Character::current_clip() const {
  if (!char_state) return "";
  auto e = char_state->current(0);
  return e ? e->name() : "";
}

// Drops the waiting callbacks without calling them, and cancels the end that end_sequence_later
// has scheduled.
void Character::release_track_callbacks() {
  for (auto& [entry, handle] : end_callbacks_) event_callbacks::release(handle);
  end_callbacks_.clear();
  cancel_timer("sequence_end");
}

void Character::end_sequence_later(const Json& callback) {
  if (!event_callbacks::is_handle(callback)) return;
  // Nothing to play: the sequence ends on the next frame, so the store's chain goes on.
  std::weak_ptr<Node> w = weak_from_this();
  Json handle = callback;
  // The handle is held while the timer waits, and released in the timer if the pet is gone by
  // then.
  event_callbacks::hold(handle);
  start_timer("sequence_end", 0, [w, handle] {
    auto s = std::static_pointer_cast<Character>(w.lock());
    if (!s || s->destroyed()) return event_callbacks::release(handle);
    s->call_end_callback(handle, "");
    s->random_walk();
  });
}

// Replaces what plays on track 0 by the request's clips. The stages run in a fixed order: stop a
// walk, reset the pose, drop old callbacks, start and queue the clips, set the random walk
// permission, and call event_callback.
void Character::set_animation_sequence(const Json& request) {
  if (!request.is_object() || !char_state || !char_skeleton) return;
  const std::string anim_name = request.value("anim_name", Json()).is_string() ? request["anim_name"].get<std::string>() : "";
  // "walk" and names beginning "walk_" count, as do two sick_leg names; "walking" would not, and
  // so stops a walk in progress.
  const bool walk_clip = anim_name == "walk" || anim_name.rfind("walk_", 0) == 0 || anim_name == "sick_leg_walk_start" ||
                         anim_name == "sick_leg_walk";
  if (!walk_clip && is_walking) walk_to(std::nullopt, false, true, true);
  auto flag = [&](const char* k) {
    auto it = request.find(k);
    // JSON true alone counts; 1 or "true" read as false.
    return it != request.end() && it->is_boolean() && it->get<bool>();
  };
  if (flag("to_setup")) {
    char_skeleton->set_to_setup_pose();
    Json o{{"no_clothes", flag("no_clothes")}, {"is_minigame", flag("is_minigame")}};
    set_full_skin(o);
  }
  // The sequence being replaced ends silently.
  release_track_callbacks();
  auto seq_it = request.find("sequence");
  if (seq_it != request.end() && seq_it->is_array()) {
    std::vector<std::string> names;
    for (const auto& v : *seq_it)
      if (v.is_string()) names.push_back(v.get<std::string>());
    const bool is_loop = flag("is_loop");
    Json callback = request.value("anim_callback", Json());
    if (!event_callbacks::is_handle(callback)) callback = Json();
    // The old callbacks are gone by now, so an old clip ending here reports to nobody.
    char_state->clear_track(0);
    sk::TrackEntryPtr last;
    // The first clip that can be loaded starts and the rest queue behind it; unknown names are
    // passed over. For a missing clip, "sit" and "lie", sit starts, lie follows, and lie carries
    // the callback.
    for (const auto& n : names) {
      if (!last) {
        last = char_state->set_animation(0, n, is_loop);
        if (last) {
          auto st = request.find("animation_start_time");
          if (st != request.end() && st->is_number()) last->set_time(st->get<double>());
          // Poses the pet at once instead of on the next frame, after the start time is set.
          // Callbacks may run inside and destroy the pet, hence the check that char_state still
          // exists.
          update_spine_animation(rt().time_ms());
          if (!char_state) return;
          if (is_loop) break;
        }
      } else if (auto e = char_state->add_animation(0, n, false)) {
        last = e;
      }
    }
    if (last) {
      if (!callback.is_null()) {
        // Two pets of one id may take the same request (a room's pet and the next room's new
        // one, while the scenes change): each holds the callback, so the one that goes first
        // does not take it from the other.
        event_callbacks::hold(callback);
        // The entry's address is the key by which on_clip_end finds the callback again.
        end_callbacks_.emplace_back(last.get(), callback);
      }
    } else {
      end_sequence_later(callback);
    }
    curr_sequence = anim_name;
  }
  if (!in_hospital && !cant_walk) {
    auto rw = request.find("random_walk");
    if (rw != request.end() && rw->is_boolean()) {
      if (rw->get<bool>()) {
        // A pending wait or a permission already given is left alone, so repeated requests do not
        // push the walk further off.
        if (!timers.contains("random_walk") && !can_random_walk) {
          const double ms = double(rt().random()(15000, 30000));
          std::weak_ptr<Node> w = weak_from_this();
          start_timer("random_walk", ms, [w] {
            // Sets the permission alone; the walk itself starts from random_walk when a sequence
            // ends.
            if (auto s = std::static_pointer_cast<Character>(w.lock())) s->can_random_walk = true;
          });
        }
      } else {
        cancel_timer("random_walk");
        can_random_walk = false;
      }
    }
  }
  auto ec = request.find("event_callback");
  if (ec != request.end() && event_callbacks::is_handle(*ec)) event_callbacks::call(*ec);
}

void Character::on_update_character(const Json& request) {
  if (!request.is_object()) return;
  if (request.value("event_id", Json()) != Json(event_id)) return;
  // A busy pet drops the request altogether, the eye reset included.
  if (current_state == "busy") return;
  auto re = request.find("reset_eyes");
  // Done before the anim_name test, so a request can reset the eyes and carry no clip.
  if (re != request.end() && re->is_boolean() && re->get<bool>()) reset_eyes();
  auto an = request.find("anim_name");
  if (an == request.end() || an->is_null()) return;
  if (deny_friend_action()) return;
  if (is_main_character) {
    Json sick = lib_stats::health_priority();
    if (sick.is_object() && sick.contains("disease_id") && sick["disease_id"].is_number()) {
      sick_index = sick["disease_id"].get<int>();
    } else if (!lib_stats::state().hospital_mode) {
      // In hospital mode the last known disease is kept although the stats report none.
      sick_index.reset();
    }
  }
  // One slot holds the waiting request, so of several arriving before the timer fires the last one
  // plays. The request is copied, because the reference need not outlive this call.
  cancel_timer("set_sequence");
  std::weak_ptr<Node> w = weak_from_this();
  Json req = request;
  start_timer("set_sequence", 0, [w, req] {
    auto s = std::static_pointer_cast<Character>(w.lock());
    if (!s || s->destroyed()) return;
    s->timers.erase("set_sequence");
    s->set_animation_sequence(req);
  });
  auto sp = request.find("speech");
  // Speech does not wait for the timer, so it comes even when a later request replaces the clips.
  if (sp != request.end() && !sp->is_null()) speak(*sp);
}

void Character::call_end_callback(const Json& handle, const std::string& clip) {
  auto& desc = globals().utils.error_description;
  desc = "Ended animation: " + clip;
  Json arg{{"current_state", current_state}, {"idx", idx}};
  event_callbacks::call(handle, arg);
  globals().utils.error_description.clear();
}

void Character::on_clip_end(int /*track*/, sk::TrackEntry& entry) {
  Json handle;
  for (auto it = end_callbacks_.begin(); it != end_callbacks_.end(); ++it) {
    if (it->first == &entry) {
      handle = it->second;
      // Taken out before the call: the callback may start a new sequence, which changes this list
      // and would release the handle being called.
      end_callbacks_.erase(it);
      break;
    }
  }
  // Clips without a callback, such as the earlier ones of a sequence, end here and start no walk.
  if (handle.is_null()) return;
  const std::string clip = entry.name();
  // Keep the pet alive while its callback runs (the callback may destroy the scene).
  auto self = std::static_pointer_cast<Character>(shared_from_this());
  call_end_callback(handle, clip);
  if (destroyed()) return;
  random_walk();
}

void Character::random_walk() {
  // Chooses a target in one of three ways and hands it to walk_to: a grid inside given local
  // borders, a random point inside given screen borders, or a random point on the screen. Without
  // a target the permission stays, so the next sequence end tries again.
  if (!can_random_walk || current_state != "floor" || !parent()) return;
  auto& rnd = rt().random();
  double cx = 0, cy = 0;
  parent()->local_to_content(x, y, cx, cy);
  std::optional<double> target;
  bool local = false;
  if (get_random_walk_borders) {
    auto b = get_random_walk_borders();
    if (!b) return;
    if (b->local_coords) {
      const double d = b->d > 0 ? b->d : 50;
      // With min 30, max 210 and step 50, lo is 1 and hi is 4, so the target is 50, 100, 150 or
      // 200. Borders that hold no multiple of the step give none.
      const long long lo = (long long)std::ceil(b->min / d), hi = (long long)std::floor(b->max / d);
      if (lo <= hi) {
        target = double(rnd(lo, hi)) * d;
        local = true;
      }
    } else if (cx >= b->min && cx <= b->max) {
      // Goes to the side with more room and at least 50 away. Borders 0 to 480 with the pet at 300
      // leave 300 on the left and 180 on the right, so the target lies between 0 and 250.
      if (cx - b->min > b->max - cx) {
        if (cx - 50 > b->min) target = double(rnd((long long)std::ceil(b->min), (long long)std::floor(cx - 50)));
      } else if (cx + 50 < b->max) {
        target = double(rnd((long long)std::ceil(cx + 50), (long long)std::floor(b->max)));
      }
    }
  } else {
    const double left = lib_dimensions::min_x(), right = lib_dimensions::max_x();
    if (cx - left > right - cx) {
      if (cx - 50 >= left) target = double(rnd((long long)std::ceil(left), (long long)std::floor(cx - 50)));
    } else if (cx + 50 <= right) {
      target = double(rnd((long long)std::ceil(cx + 50), (long long)std::floor(right)));
    }
  }
  if (!target) return;
  if (!local && local_walk_coords) {
    // walk_to takes a parent x for this pet; the screen target is converted first.
    double lx = 0, ly = 0;
    parent()->content_to_local(*target, cy, lx, ly);
    target = lx;
  } else if (local && !local_walk_coords) {
    double px = 0, py = 0;
    parent()->local_to_content(*target, y, px, py);
    target = px;
  }
  walk_to(target);
  // One permission is good for one walk; the next needs a new request with random_walk true.
  can_random_walk = false;
}

// ---- clip events ----

void Character::on_clip_event(const sk::Event& ev) {
  // During a friend visit the event's actions are skipped, but its sound can still play.
  const bool visit = lib_stats::state().friend_mode;
  if (!visit) {
    if (ev.name == "ch_action") {
      std::string text = ev.string_value;
      static const std::set<std::string> shop = {"request_wardrobe", "clothes", "food", "furniture"};
      static const std::vector<std::string> callers = {"mng", "friend", "fitness", "disco", "school", "drawing", "music_room"};
      if (shop.count(text)) text = callers[std::size_t(rt().random()(1, (long long)callers.size()) - 1)];
      if (std::find(callers.begin(), callers.end(), text) != callers.end()) {
        rt().bus().post("phone_call", Json{{"caller", text}, {"phase", "ended"}, {"event_id", event_id}});
      } else {
        Json e{{"name", "animation_event"}, {"action", text}, {"index", ev.int_value}, {"value", ev.float_value},
               {"event_id", event_id}};
        auto listeners = animation_event_listeners_;  // a listener may remove itself
        for (auto& [id, fn] : listeners) fn(e);
      }
    } else if (ev.name == "ch_particles") {
      rt().bus().post("character_particles", Json{{"which", ev.string_value}, {"value", ev.int_value}});
    } else if (ev.name == "spit_out") {
      rt().bus().post("spit_out_trash", Json{{"action", "spit_out"}});
    }
  }
  // Tested after the posts, because a listener may have destroyed or hidden the pet.
  if (destroyed() || !is_visible || mute_event_sounds) return;
  std::string sound = ev.name;
  bool free = ev.string_value == "free_channel";
  int channel = 0;
  std::optional<double> volume;
  if (!is_main_character && !original_sound_event_id) {
    // For event_id "friend", events_sound_id "b" and event "jump" the name is "friend_b_jump";
    // with no sound id it is "friend_jump".
    sound = event_id + "_" + (events_sound_id.empty() ? "" : events_sound_id + "_") + sound;
    if (events_sound_channel) channel = *events_sound_channel;
    else free = true;
    volume = events_sound_volume;
  }
  // The main pet's ring follows the saved ringtone: 3 turns phone_ring_1 into phone_ring_3, and 1
  // is used when none is saved.
  if (sound == "phone_ring_1") {
    int ring = 1;
    if (lib_stats::state().initialized)
      if (Json* r = lib_stats::get_character_data("ringtone"); r && r->is_number()) ring = r->get<int>();
    sound = "phone_ring_" + std::to_string(ring);
  }
  auto& player = module().event_sound;
  if (player) player(sound, free, channel, volume);
  else sounds::play_event_sound(sound, free, channel, volume);
}

std::uint64_t Character::add_animation_event_listener(std::function<void(const Json&)> fn) {
  const auto id = next_animation_listener_++;
  animation_event_listeners_.emplace_back(id, std::move(fn));
  return id;
}

void Character::remove_animation_event_listener(std::uint64_t id) {
  std::erase_if(animation_event_listeners_, [id](const auto& p) { return p.first == id; });
}

// ---- friend visits ----

bool Character::deny_friend_action() const {
  // Applies while the pet walks on a friend visit: with the default limits an x of 600 is denied
  // and 565 is allowed.
  if (!lib_stats::state().friend_mode || !is_walking) return false;
  const double lo = constants::num("char_min_x", -85), hi = constants::num("char_max_x", 565);
  return x < lo || x > hi;
}

// ---- lifecycle ----

void Character::start_timer(const std::string& slot, double ms, std::function<void()> fn, int iterations) {
  cancel_timer(slot);
  std::weak_ptr<Node> w = weak_from_this();
  timers.set(slot, lib_object::timers().after(
      ms,
      [w, slot, iterations, fn = std::move(fn)](const engine::TimerEvent& e) {
        auto s = std::static_pointer_cast<Character>(w.lock());
        if (!s || s->destroyed()) return;
        // A timer's last firing frees its slot.
        if (iterations >= 1 && e.count >= iterations)
          if (s->timers.get(slot) == e.id) s->timers.erase(slot);
        // Runs after the slot is freed, so fn can start a new timer in the same slot without
        // losing it.
        fn();
      },
      iterations));
}

void Character::cancel_slot_tween(const std::string& slot) { cancel_transition(slot); }

void Character::character_on_destroy() {
  // Outside listeners go first, then effects and waiting callbacks, and the skeleton objects after
  // them; the null char_state and char_skeleton are what the playing methods test for.
  listen_to_command(false);
  remove_frame_listener();
  remove_update_listener();
  if (phone_listener_) rt().bus().remove(phone_listener_);
  phone_listener_ = 0;
  if (dbg_listener_) rt().bus().remove(dbg_listener_);
  dbg_listener_ = 0;
  animation_event_listeners_.clear();
  mute();
  destroy_particles();
  // The room presets the pet's sleep and effects made go with it.
  for (const char* preset : {"zzz", "heart", "fishsplash"}) home_lib_inventory::init_particles(preset, Json{{"destroy", true}});
  for (auto& n : demo_nodes_) n->remove_self();
  demo_nodes_.clear();
  release_track_callbacks();
  if (auto it = items.find("eyes_touch_rect"); it != items.end() && it->second) it->second->remove_self();
  char_state.reset();
  if (char_skeleton) char_skeleton->group()->remove_self();
  char_skeleton.reset();
  skeleton_data.reset();
  skin.reset();
  pickup_callback = nullptr;
  speech_group.reset();
  // The line was inserted into the stage, not into the pet, so it has to be removed by hand.
  if (debug_text_) debug_text_->remove_self();
  debug_text_.reset();
  lib_stats::reset_character_data(event_id);
}

void Character::debug_info(bool on) {
  if (!settings::flag(globals().zerilo_settings, "debug")) return;
  if (!is_main_character && !force_debug_info_) return;
  if (!on) {
    if (debug_text_) {
      debug_text_->is_visible = false;
      debug_text_->props["hidden"] = true;
    }
    return;
  }
  if (!debug_text_) {
    debug_text_ = std::make_shared<engine::display::Text>("seq: ", "", 9);
    debug_text_->name = "debug_info";
    debug_text_->color = {0.1f, 0.1f, 0.1f, 1};
    debug_text_->anchor_x = force_debug_info_ ? 0 : 1;
    debug_text_->anchor_y = 0;
    if (globals().stage) globals().stage->insert(debug_text_);
    std::weak_ptr<Node> w = weak_from_this();
    dbg_listener_ = rt().bus().add("dbg_event", [w](Json& e) {
      auto s = std::static_pointer_cast<Character>(w.lock());
      if (!s || !s->debug_text_) return;
      auto v = e.find("interface_visibility");
      if (v == e.end() || !v->is_boolean()) return;
      if (v->get<bool>()) s->debug_text_->props.erase("hidden");
      else s->debug_text_->props["hidden"] = true;
      s->debug_text_->is_visible = v->get<bool>() && shown(*s);
    });
  }
  debug_text_->props.erase("hidden");
  debug_text_->is_visible = shown(*this);
  place_debug_line(*debug_text_, force_debug_info_, debug_text_->text);
}

void Character::init() {
  init_eyes();
  reset_eyes();
  set_full_skin();
  if (!force_no_touch) {
    std::weak_ptr<Node> w = weak_from_this();
    touch_listener_ = add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = std::static_pointer_cast<Character>(w.lock());
      return s && !s->destroyed() && s->on_character_touch(e);
    });
  }
  if (!force_no_update) add_frame_listener();
  init_character_polygon();
  remove_update_listener();
  if (listen_events) add_update_listener();
  // Posted after the update listener is in place, so the pet can hear an update_character request
  // that answers it.
  if (!no_autoplay)
    rt().bus().post("stats_update", Json{{"action", "idle"}, {"to_setup", true}, {"info", "initial_animation"},
                                         {"speak", false}, {"event_id", event_id}});
}

// Needs a pet already owned by a shared pointer, because the weak pointers taken here and in
// create come from it.
void Character::setup(const Options& o) {
  const std::string main_id = constants::text("default_character_event_id", lib_stats::kMainCharacter);
  event_id = o.event_id.value_or(main_id);
  is_main_character = event_id == main_id;
  static_cast<OptionFields&>(*this) = o;
  skip_off_screen_check_ = o.skip_off_screen_check;
  draw_parent_ = o.drawParent;
  force_debug_info_ = o.force_debug_info;
  in_hospital = lib_stats::state().hospital_mode;
  listen_events = true;
  Module& m = module();
  tag_ = "pet" + std::to_string(++m.next_tag);
  m.pets.push_back(std::static_pointer_cast<Character>(shared_from_this()));
  // Each new pet clears out entries of pets that are gone, so the list does not keep growing.
  std::erase_if(m.pets, [](const auto& w) { return w.expired(); });
  min_x_ = constants::num("char_min_x", -85);
  max_x_ = constants::num("char_max_x", 565);
  drag_top_ = lib_dimensions::min_y() + 150;
  drag_bottom_ = lib_dimensions::max_y();
  time_base_ = rt().time_ms() / animation_speed_;
  on_destroy = [this] { character_on_destroy(); };
  on_pause = [this](bool paused) { paused ? stop_runtime() : start_runtime(); };

  // The rolls come before create and init, so what they change is in place when the first skin is
  // set. Wardrobe mode skips the dirt roll but not the sickness one.
  if (!wardrobe_mode && !no_rolls) check_get_dirty();
  if (!no_rolls) check_get_sick();
  create();
  init();
  debug_info(true);
  start_developer_aids();
}

// Two steps are needed: weak_from_this yields nothing inside a constructor, since make_shared has
// not taken ownership yet.
CharacterPtr new_character(const Options& opts) {
  auto pet = std::make_shared<Character>();
  pet->setup(opts);
  return pet;
}

}  // namespace game::lib_character
