#pragma once
// The running game's globals, in one record reached through one accessor. Tests make a
// fresh record for each test; nothing else in the game is a mutable global.
#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
}

namespace game {

using Json = nlohmann::json;

struct Globals {
  engine::Runtime* rt = nullptr;
};

// The current record. Set by the start-up (or a test) with set_globals.
Globals& globals();
void set_globals(Globals* g);

}  // namespace game
