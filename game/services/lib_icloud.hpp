#pragma once
// The iCloud account's state on iOS builds. The desktop has no such account, so nothing
// ever reports one and the state stays disconnected.

namespace game::lib_icloud {

// False until a back end reports the account.
struct State {
  bool is_connected = false;
};
State& state();

}  // namespace game::lib_icloud
