/*
 * Keeps a phone's notification state on the desktop: a list of scheduled entries and a badge
 * number. Each method that changes it records the call through the base class first, then edits
 * state() and saves.
 */
#include "engine/native/notifications_stand_in.hpp"

#include "engine/core/runtime.hpp"

namespace engine::native {

NotificationsStandIn::NotificationsStandIn(Runtime& rt, const Paths& paths)
    : PluginStandIn(rt, paths, "notifications") {
  check_state({{"next_id", Json::value_t::number_float, 1, 1e9},
               {"badge", Json::value_t::number_float, 0, 1e6},
               {"scheduled", Json::value_t::array, -1e15, 1e15, Json::value_t::object}});
  // A fresh state has no list yet, and scheduled() reads the key through a const state, where
  // operator[] needs it to exist.
  if (!state()["scheduled"].is_array()) state()["scheduled"] = Json::array();
}

int NotificationsStandIn::schedule_notification(const Json& options) {
  record("schedule_notification", options);
  // Ids run from 1 and start again from 1 past a billion.
  const int id = state().value("next_id", 1);
  state()["next_id"] = id >= 1000000000 ? 1 : id + 1;
  state()["scheduled"].push_back({{"id", id},
                                  {"text", options.value("text", "")},
                                  {"delay", options.value("delay", 0.0)},
                                  {"group", options.value("group", "")},
                                  {"tag", options.value("tag", "")},
                                  {"scheduled_at", runtime().device_clock().seconds()}});
  // record() has already written the file, but without the new entry, so it is saved once more.
  save_state();
  return id;
}

void NotificationsStandIn::cancel_all() {
  record("cancel_all");
  state()["scheduled"] = Json::array();
  save_state();
}

void NotificationsStandIn::clear_notifications(const Json& arg) {
  record("clear_notifications", {{"arg", arg}});
  // The list of scheduled entries stays as it is; arg is only recorded.
  state()["badge"] = 0;
  save_state();
}

void NotificationsStandIn::set_badge(int n) {
  record("set_badge", {{"badge", n}});
  state()["badge"] = n;
  save_state();
}

}  // namespace engine::native
