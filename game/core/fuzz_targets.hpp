#pragma once
// The game's fuzz entry points for the mutation driver (tools/fuzz), in the form of
// engine::testing::fuzz: one input each, 0 back, an abort for a fault. The game-side ones
// run against one fresh game of their own in a temporary documents folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace game::fuzz {

// The key-value format: read, and what the writer accepts reads back as written.
int key_value(const std::uint8_t* data, std::size_t size);
// The configuration table read from a settings file holding the input.
int settings(const std::uint8_t* data, std::size_t size);
// A backup document imported from the input's JSON text.
int backup_import(const std::uint8_t* data, std::size_t size);
// The saved documents' readers: a documents file, a database row's text, the game-state check.
int documents(const std::uint8_t* data, std::size_t size);

// The documents folder of the fuzz game (made on first use).
const std::filesystem::path& folder();

}  // namespace game::fuzz
