/*
 * Decides whether the player is due to be asked for a rating, and records the answer. `rateDialog`
 * reads the stored choice and date and shows the dialog while the choice is 1;
 * `rate_dialog_answer` then stores 2, which ends the asking, or 1 with the present time, which
 * starts the wait again.
 */
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/native/launcher.hpp"
#include "engine/native/native.hpp"
#include "game/core/globals.hpp"
#include "game/core/rate_dialog_file.hpp"
#include "game/core/settings.hpp"
#include "game/core/utils.hpp"

namespace game::utils {

void rate_dialog_answer(int answer) {
  Globals& g = globals();
  const long long t = static_cast<long long>(std::floor(g.rt->device_clock().seconds()));
  if (answer == 1) {
    // The store page opens only once a parent has answered.
    auto open = [] {
      // Fetched anew, since `ask_parent` may run this after the function has returned.
      Globals& now = globals();
      (now.native ? now.native->launcher : now.rt->single<engine::native::Launcher>())
          .open_url(text_field(now.zerilo_settings, "ReviewURL"));
    };
    if (g.utils.ask_parent) g.utils.ask_parent(open);
    else open();
    rate_dialog_file::setRateDialog(2, t);
  } else if (answer == 2) {
    rate_dialog_file::setRateDialog(1, t);
  }
}

bool rateDialog() {
  Globals& g = globals();
  rate_dialog_file::new_();
  if (!g.utils.showRateDialog || !testNetworkConnection() || !settings::flag(g.zerilo_settings, "rateDialog"))
    return false;
  auto [choice, date] = rate_dialog_file::getRateDialog();
  const double t = std::floor(g.rt->device_clock().seconds());
  bool early = false;
  auto after_first = g.zerilo_settings.find("rate_after_first_run");
  if (after_first != g.zerilo_settings.end() && after_first->is_number() &&
      number_field(g.session, "first_day_rate", 0) != 1) {
    // Without a stored first run the time passed is 0.
    const double first_run = number_field(g.session, "first_run", t);
    if (t - first_run > after_first->get<double>()) {
      early = true;
      // Marked and saved at once, so the early question comes up only one time.
      g.session["first_day_rate"] = 1;
      saveSession();
    }
  }
  const double days = number_field(g.zerilo_settings, "rate_after_days", 0);
  // With `rate_after_days` at 3, the dialog is due 259200 seconds after the stored date.
  if (choice == 1 && (double(date) + 86400 * days <= t || early)) {
    if (g.utils.show_rate_dialog) g.utils.show_rate_dialog([](int answer) { rate_dialog_answer(answer); });
    return true;
  }
  return false;
}

}  // namespace game::utils
