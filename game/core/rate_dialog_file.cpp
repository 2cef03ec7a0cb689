/*
 * Keeps the dialog's choice and date as two keys of a small text file. Each call reads the file
 * afresh, so no state is held in memory.
 */
#include "game/core/rate_dialog_file.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/load_save.hpp"
#include "game/core/utils.hpp"

namespace game::rate_dialog_file {

namespace {
long long now() { return static_cast<long long>(std::floor(globals().rt->device_clock().seconds())); }
}  // namespace

bool new_() {
  if (!utils::fileExists(k_file)) setRateDialog(1, now());
  return true;
}

bool setRateDialog(int choice, long long date) {
  // Starting from the stored map keeps any other keys the file holds.
  Json map = load_save::Load(k_file).value_or(Json::object());
  // A file keyed exactly 1..n loads as a list, which cannot take text keys.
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
  // Converting a double beyond the target type's range is undefined; these limits fit a 64-bit
  // integer.
  const double date = std::clamp(utils::number_field(map, "rate_dialog_first_show_date", 0), -9.2e15, 9.2e15);
  return {int(choice), static_cast<long long>(date)};
}

}  // namespace game::rate_dialog_file
