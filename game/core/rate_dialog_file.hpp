#pragma once
// The rate dialog's state, in the key-value file "options.data" of the documents folder:
// the choice (1 still to offer, 2 rated: never again) and the start of the waiting period.
// The decision when to offer the dialog is `rateDialog` of the utility table.
#include <utility>

namespace game::rate_dialog_file {

inline constexpr const char* k_file = "options.data";

// Creates the file with choice 1 and now when it does not exist. Always true.
bool new_();
// Stores both keys. True.
bool setRateDialog(int choice, long long date);
// The choice and the date; {1, 0} when the file cannot be read.
std::pair<int, long long> getRateDialog();

}  // namespace game::rate_dialog_file
