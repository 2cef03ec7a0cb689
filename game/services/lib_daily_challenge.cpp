#include "game/services/lib_daily_challenge.hpp"

#include <ctime>

#include "game/core/globals.hpp"
#include "game/state/lib_stats.hpp"

namespace game::lib_daily_challenge {
namespace {
struct State {
  nlohmann::json challenge = nlohmann::json::object();
};
}  // namespace

nlohmann::json& get_challenge() { return globals().module<State>().challenge; }

std::string get_challenge_name() {
  const auto& c = get_challenge();
  return c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>() : std::string();
}

namespace {
// Days since the epoch of the local calendar date of a device time.
long calendar_day(double t) {
  const std::time_t at = static_cast<std::time_t>(t);
  std::tm d{};
  localtime_r(&at, &d);
  d.tm_hour = 12;
  d.tm_min = d.tm_sec = 0;
  return static_cast<long>(timegm(&d) / 86400);
}
double number(const nlohmann::json& c, const char* key, double fallback) {
  return c.contains(key) && c[key].is_number() ? c[key].get<double>() : fallback;
}
}  // namespace

bool is_challenge_valid() {
  const auto& c = get_challenge();
  if (!c.is_object()) return false;
  if (number(c, "level", 0) > lib_stats::stat("level", true)) return false;
  if (c.contains("chosen_at") && c["chosen_at"].is_number() &&
      calendar_day(c["chosen_at"].get<double>()) < calendar_day(lib_stats::now()))
    return false;  // a clock set back keeps the day's challenge: no new one to win again
  return true;
}

void choose_new_task() {
  auto& c = get_challenge();
  if (!c.is_object()) c = nlohmann::json::object();
  const double now = lib_stats::now();
  const bool done = c.contains("is_completed") && c["is_completed"] == true;
  const bool yesterday = c.contains("chosen_at") && c["chosen_at"].is_number() &&
                         calendar_day(c["chosen_at"].get<double>()) + 1 == calendar_day(now);
  c["current_day"] = done && yesterday ? number(c, "current_day", 1) + 1 : 1;
  c["is_completed"] = false;
  c["chosen_at"] = now;
}

}  // namespace game::lib_daily_challenge
