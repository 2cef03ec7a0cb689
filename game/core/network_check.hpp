#pragma once
// What the network check answers. The desktop makes no check, so the answer stays "connected"
// unless a test turns it off (a module of the run's globals).
namespace game::network_check {

struct State {
  bool connected = true;
};

}  // namespace game::network_check
