#pragma once
// Names of the game's types for headers that only pass them on by reference or pointer;
// a source that uses one includes its own header.

namespace game {
struct Globals;
struct DeviceInfo;
class AnalyticsRecorder;
}  // namespace game

namespace game::sounds {
struct State;
}
