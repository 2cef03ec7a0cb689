// School commands: after a double tap the pet listens for one gesture, turns it into one of
// the nine tricks through the direction and command tables, and plays it or refuses it.
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/character/lib_character.hpp"
#include "game/character/lib_character_internal.hpp"
#include "game/character/lib_character_speech.hpp"
#include "game/core/globals.hpp"
#include "game/core/lib_dimensions.hpp"
#include "game/core/lib_swiper.hpp"
#include "game/core/utils.hpp"
#include "game/state/event_callbacks.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_character {

namespace {

// An end callback for a store request that stops listening when the pet still lives.
Json stop_listening_callback(const std::weak_ptr<Node>& w) {
  // The callback can run long after it was registered, so it holds the pet weakly; a strong
  // pointer would keep a removed pet alive for as long as the callback stays registered.
  return event_callbacks::add([w](Json&) {
    auto s = std::static_pointer_cast<Character>(w.lock());
    if (s && !s->destroyed()) s->listen_to_command(false);
  });
}

}  // namespace

// Switches the pet between waiting for a gesture and resting on the floor. Nothing happens for a
// pet that is not the main one or in friend mode. Switching on works only from the floor,
// listening and following states, and switching off only from the last two; in any other state the
// call still removes the swiper, mutes the pet and resets the eyes.
void Character::listen_to_command(bool on, const Json& reason, const Json& allowed, const std::string& speech,
                                  std::function<NodePtr(const engine::TouchEvent&)> target_fn, bool touch_spine,
                                  bool repeat) {
  if (!is_main_character || lib_stats::state().friend_mode) return;
  // Runs for both directions of the switch, so a repeated switch-on replaces the old swiper
  // instead of stacking a second one.
  destroy_item("swiper");
  mute();
  std::weak_ptr<Node> w = weak_from_this();
  if (on) {
    if (current_state == "floor" || current_state == "listening_to_command" || current_state == "following_command") {
      Json ev{{"name", "stats_update"}, {"event_id", event_id}};
      if (repeat) {
        // A repeated wait carries no end callback, so the end of its animation does not stop the
        // listening.
        ev["action"] = "wait_for_command_repeat";
      } else {
        ev["action"] = "wait_for_command";
        ev["anim_callback"] = stop_listening_callback(w);
      }
      auto gate = lib_stats::dispatchEvent(ev);
      if (!gate.allowed) {
        // The store refused the request, so the callback registered for it is released here rather
        // than left in the registry.
        if (ev.contains("anim_callback")) event_callbacks::release(ev["anim_callback"]);
      } else {
        set_char_flip(false);
        current_state = "listening_to_command";
        lib_swiper::Options o;
        // The swiper becomes a child of the pet and is scaled with it, so the screen size is
        // divided by the pet's scale. With W() at 320 and x_scale at 0.5 the width is 300 / 0.5 =
        // 600 local units, which the pet's scale brings back to 300. A scale of zero counts as 1
        // to avoid the division.
        o.width = (lib_dimensions::W() - 20) / std::abs(x_scale == 0 ? 1 : x_scale);
        o.height = (lib_dimensions::H() - 50) / std::abs(y_scale == 0 ? 1 : y_scale);
        double lx = 0, ly = 0;
        // The swiper's position has to be in the pet's own coordinates, so the point 25 below the
        // screen centre is converted first.
        content_to_local(lib_dimensions::center_x(), lib_dimensions::center_y() + 25, lx, ly);
        o.x = lx, o.y = ly;
        o.id = 0;
        o.max_swipes = 1;
        o.localize = true;
        o.allow_touch = true;
        o.on_swipe = [w, allowed](const lib_swiper::SwipeEvent& e) {
          auto s = std::static_pointer_cast<Character>(w.lock());
          if (s && !s->destroyed()) s->on_swipe(e.direction, allowed);
        };
        o.touch_callback = [w](const engine::TouchEvent& e) {
          auto s = std::static_pointer_cast<Character>(w.lock());
          if (s && !s->destroyed()) s->on_eyes_touch(e);
        };
        // A short tap (under 10 in distance and under 250 in duration) may belong to another
        // object. The swiper is removed first, then the finished touch is replayed on the target
        // as a "began" so that it sees the start of a touch. With touch_spine set, a tap that hits
        // the pet's skeleton is not passed on.
        if (target_fn)
          o.touch_override = [w, target_fn, touch_spine](const engine::TouchEvent& e, double distance, double duration) {
            auto s = std::static_pointer_cast<Character>(w.lock());
            if (!s || s->destroyed() || distance >= 10 || duration >= 250) return false;
            if (touch_spine && s->touch_on_spine(e.x, e.y)) return false;
            NodePtr target = target_fn(e);
            if (!target) return false;
            s->destroy_item("swiper");
            engine::TouchEvent began = e;
            began.phase = engine::TouchPhase::began;
            target->dispatch_touch(began);
            return true;
          };
        auto swiper = lib_swiper::make(o);
        swiper->name = "swiper";
        insert(0, swiper);
        items["swiper"] = swiper;
        speak(speech.empty() ? "question" : speech);
        if (command_callback) command_callback(Json{{"phase", "start_listening"}});
      }
    }
  } else if (current_state == "listening_to_command" || current_state == "following_command") {
    // Three kinds of reason lead here: null returns the pet to idle, a string such as "level_5" is
    // a refusal with that speech, and a non-string such as true is a refusal without speech.
    Json ev{{"name", "stats_update"}, {"event_id", event_id}, {"action", reason.is_null() ? "idle" : "deny_action"}};
    if (reason.is_string()) ev["speech"] = reason;
    rt().bus().post("stats_update", ev);
    current_state = "floor";
    set_char_flip(true);
    if (command_callback) command_callback(Json{{"phase", "stop_listening"}});
  }
  reset_eyes();
}

// Resolves one swipe into a command or a refusal. A command must pass the level, the allowed list
// and the command callback, in that order; an empty action afterwards means refusal. A direction
// missing from the table gives index 0, and if no command is defined for an index the reason stays
// null, which listen_to_command treats as idle rather than as a denial.
void Character::on_swipe(const std::string& direction, const Json& allowed) {
  hint_command(false);
  destroy_item("swiper");
  mute();
  const auto& dirs = speech_tables().swipe_directions;
  int index = 0;
  if (auto it = dirs.find(direction); it != dirs.end()) index = it->second;
  const CommandDef* cmd = command_def(index);
  Json reason;
  std::string action;
  if (cmd) {
    // The command's locked value is the lowest level that may use it: with locked 5, level 5
    // passes and level 4 is refused with "level_5".
    if (cmd->locked <= lib_stats::stat("level")) {
      bool ok = true;
      // An array restricts the pet to the listed indices, so an empty array refuses every command;
      // any other JSON type means no restriction.
      if (allowed.is_array()) {
        ok = false;
        for (const auto& a : allowed)
          if (a.is_number() && a.get<int>() == index) ok = true;
        if (!ok) reason = true;
      }
      if (ok && command_callback) {
        Json row{{"locked", cmd->locked}, {"action", cmd->action}, {"info", cmd->info}, {"stay", cmd->stay}};
        if (cmd->offset) row["offset"] = *cmd->offset;
        Json answer = command_callback(Json{{"phase", "check_condition"}, {"data", row}});
        // Only an explicit false vetoes the command. Null or any other answer lets it through, so
        // a callback that ignores this phase blocks nothing.
        if (answer.is_boolean() && !answer.get<bool>()) ok = false, reason = "danger";
      }
      if (ok) {
        action = cmd->action;
        if (command_callback) command_callback(Json{{"phase", "command_executed"}});
      }
    } else {
      reason = "level_" + std::to_string(cmd->locked);
    }
  }
  if (!action.empty()) {
    Json ev{{"action", action}, {"event_id", event_id}};
    // A command marked stay gets no end callback, so the end of its animation does not send the
    // pet back to the floor.
    if (!cmd->stay) ev["anim_callback"] = stop_listening_callback(weak_from_this());
    rt().bus().post("stats_update", ev);
    auto& g = globals();
    if (lib_stats::current_scene_name() == "home_school" && g.gamenetworks) {
      const std::string key = "command_" + std::to_string(index);
      const Json* done = lib_stats::get_game_data(key);
      // The stored flag, for example "command_3", makes each command count towards the achievement
      // once, however often it is repeated.
      if (!done || !done->is_number() || done->get<double>() != 1) {
        lib_stats::set_game_data(key, 1);
        g.gamenetworks->increment_achievement("achievement_dog_trainer", 1);
      }
    }
    // listen_to_command(false) accepts this state, which is how the end callback brings the pet
    // back to the floor after the trick.
    current_state = "following_command";
    utils::logEvent("swipe_command", Json{{"command_name", cmd->info}});
  } else {
    listen_to_command(false, reason);
    utils::logEvent("swipe_command", Json{{"command_name", "failed"}});
  }
  reset_eyes();
}

}  // namespace game::lib_character
