/*
 * Keeps the rating dialog's record, a choice and a date in whole seconds, in a saved file and
 * decides from it when the dialog is due. rateDialog makes sure the record exists, reads it and
 * has the hud show the dialog; the answer comes back to rate_dialog_answer, which stamps a new
 * record. Choice 1 lets the dialog come again, 2 keeps it away.
 */
#include "game/core/database.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/native.hpp"
#include "game/core/globals.hpp"
#include "game/core/load_save.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"
#include "game/interface/home_lib_interface.hpp"

namespace game::database {

namespace {
long long now() { return static_cast<long long>(std::floor(globals().rt->device_clock().seconds())); }
}  // namespace

bool new_() {
  if (!utils::fileExists(k_file)) setRateDialog(1, now());
  return true;
}

bool setRateDialog(int choice, long long date) {
  // Starting from the stored map keeps the file's other keys.
  Json map = load_save::Load(k_file).value_or(Json::object());
  if (!map.is_object()) map = Json::object();
  map["rate_dialog_choice"] = choice;
  map["rate_dialog_first_show_date"] = date;
  load_save::Save(map, k_file);
  return true;
}

std::pair<int, long long> getRateDialog() {
  Json map = load_save::Load(k_file).value_or(Json::object());
  // Numbers from the file are brought into range before the casts.
  const double choice = std::clamp(utils::number_field(map, "rate_dialog_choice", 1), -1e9, 1e9);
  const double date = std::clamp(utils::number_field(map, "rate_dialog_first_show_date", 0), -9.2e15, 9.2e15);
  return {int(choice), static_cast<long long>(date)};
}

}  // namespace game::database

namespace game::utils {

// Answer 1 opens the review page and ends the asking; answer 2 restarts the wait from now. Other
// answers leave the record as it is.
void rate_dialog_answer(int answer) {
  Globals& g = globals();
  const long long t = static_cast<long long>(std::floor(g.rt->device_clock().seconds()));
  if (answer == 1) {
    (g.native ? g.native->launcher : g.rt->single<engine::native::Launcher>()).open_url(text_field(g.zerilo_settings, "ReviewURL"));
    database::setRateDialog(2, t);
  } else if (answer == 2) {
    database::setRateDialog(1, t);
  }
}

bool rateDialog() {
  Globals& g = globals();
  // Must come before the read: without a file, getRateDialog answers date 0, and the wait would
  // count as long over.
  database::new_();
  if (!g.utils.showRateDialog || !testNetworkConnection() || !settings::flag(g.zerilo_settings, "rateDialog"))
    return false;
  auto [choice, date] = database::getRateDialog();
  const double t = std::floor(g.rt->device_clock().seconds());
  bool early = false;
  auto after_first = g.zerilo_settings.find("rate_after_first_run");
  if (after_first != g.zerilo_settings.end() && after_first->is_number() &&
      number_field(g.session, "first_day_rate", 0) != 1) {
    // A missing first_run counts as now, so no time has passed.
    const double first_run = number_field(g.session, "first_run", t);
    if (t - first_run > after_first->get<double>()) {
      early = true;
      // Saved at once, so the early showing is not granted again after a restart.
      g.session["first_day_rate"] = 1;
      saveSession();
    }
  }
  const double days = number_field(g.zerilo_settings, "rate_after_days", 0);
  // With date 1000000 and 3 days the dialog is due from 1000000 + 259200 = 1259200 on, or sooner
  // when early is set.
  if (choice == 1 && (double(date) + 86400 * days <= t || early)) {
    if (auto& hud = home_lib_interface::main_interface())
      hud->show_rate_dialog(true, [](int answer) { rate_dialog_answer(answer); });
    return true;
  }
  return false;
}

}  // namespace game::utils
