#pragma once
// Functions carried inside event payloads. A payload is JSON, so a callback travels as a
// handle {"fn": N}; whoever holds the payload calls it through `call`. A handle is called at
// most once: calling it forgets it. Handles that are never called (a sequence cut short by a
// newer one) are dropped oldest first once too many are waiting.
#include <functional>
#include <nlohmann/json.hpp>

namespace game::event_callbacks {

using Json = nlohmann::json;
using Fn = std::function<void(Json& arg)>;

// The handle of a new callback.
Json add(Fn fn);
// True for a value of the handle's form.
bool is_handle(const Json& value);
// Calls the callback behind a handle and forgets it; false for a value that is no live handle.
bool call(const Json& handle, Json arg = Json::object());
// One more holder of a live handle: a release then forgets it only once every holder has
// released it (a handle nobody holds goes at its first release). Calling it forgets it at once.
void hold(const Json& handle);
// Forgets a handle without calling it.
void release(const Json& handle);
// How many handles wait to be called.
std::size_t pending();

}  // namespace game::event_callbacks
