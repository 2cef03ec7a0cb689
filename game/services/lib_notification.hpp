#pragma once
// Local reminders: a series of up to 16 notifications at fixed delays from 1 hour to 49
// days, each text drawn from the configured list, scheduled through the phone's notification
// plug-in (its desktop stand-in, "stand_ins/notifications.json"). The series is replaced at
// the start of the reminders, after a language change, when the player switches them on and
// at a resume after more than 1800 s away.
#include <array>
#include <functional>
#include <string>

#include "game/core/globals.hpp"

namespace engine::native {
class NotificationsStandIn;
}

namespace game::lib_notification {

// The delay of each position of the series, in seconds.
inline constexpr std::array<double, 16> time_def{3600,    21600,   43200,   86400,   172800,  259200,
                                                 345600,  432000,  518400,  604800,  1209600, 1814400,
                                                 2419200, 3024000, 3628800, 4233600};
// A resume after more than this many seconds away schedules the series again.
inline constexpr double kResumeAfter = 1800;

// Whether the module is loaded (the setting `push_notifications`).
bool is_loaded();
// Starts the reminders; options {dont_register, register_delay (ms)}. Answers whether the
// module is initialised.
bool init(const Json& options = Json::object());
// Cancels everything and schedules the whole series anew; false when the reminders are off
// or cannot start.
bool register_notifications();
// Cancels the spaced schedulings still waiting and every scheduled reminder.
void cancel_notifications();
bool notifications_enabled(bool needs_initialisation = false);
// A positive spacing (ms) schedules position i after i times it; anything else is refused.
void set_schedule_delay(const Json& ms);
// One extra reminder {text, delay, group, tag}; answers its id, or 0.
int set_notification(const Json& params);
void clear_notifications(const Json& arg = nullptr);
// Handed to the smart reminders when the setting `push_notifications_smart` is on and a
// smart module provided its operation.
void set_smart_notifications(const std::string& mode, const Json& arg = nullptr);
void set_smart_notifications_func(std::function<void(const std::string&, const Json&)> fn);

// The plug-in in use, when the build has one.
engine::native::NotificationsStandIn* plugin();

}  // namespace game::lib_notification
