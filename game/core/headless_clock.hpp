#pragma once
// Where the device clock of a run on the game's own clock (headless or scripted) starts. Such a
// run steps its clock through frames, whatever the machine's load; its device clock must not
// read the machine's time either, or the time between two runs on one documents folder (more
// on a busy machine) would pass as the player's absence and change what the next run plays.
// So a run starts where the last run on the folder ended ("headless_clock.json" in the
// documents folder), and only a folder's first run starts at the real time. A check that wants
// an absence writes it into the saved game.
#include <filesystem>

namespace game::headless_clock {

std::filesystem::path file(const std::filesystem::path& documents);
// The device seconds the last run on the folder ended at, or `now` for a folder without a
// readable record (a first run).
double start(const std::filesystem::path& documents, double now);
// Keeps the device seconds a run ended at; false when it cannot be written.
bool remember(const std::filesystem::path& documents, double device_seconds);

}  // namespace game::headless_clock
