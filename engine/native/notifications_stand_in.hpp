#pragma once
// The phone's local notifications ("notifications"), stood in for on the desktop: what is
// scheduled is listed in "stand_ins/notifications.json" under "scheduled" [{id, text, delay,
// group, tag, scheduled_at}] (scheduled_at in device-clock seconds), with the "badge" number.
// Nothing is ever shown.
#include <string>

#include "engine/native/plugin_stand_in.hpp"

namespace engine::native {

class NotificationsStandIn : public PluginStandIn {
 public:
  NotificationsStandIn(Runtime& rt, const Paths& paths);

  void SetDebugMode(bool on) { record("SetDebugMode", {{"on", on}}); }
  void SetExactMode(bool on) { record("SetExactMode", {{"on", on}}); }
  // {text, delay (seconds), group, tag} → the notification's id.
  int schedule_notification(const Json& options);
  void cancel_all();
  // Removes the delivered ones from the notification centre and sets the badge to 0.
  void clear_notifications(const Json& arg = nullptr);
  void set_badge(int n);
  int badge() const { return state().value("badge", 0); }
  const Json& scheduled() const { return state()["scheduled"]; }
};

}  // namespace engine::native
