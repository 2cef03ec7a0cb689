#pragma once
// JSON files read whole and written whole. A write goes to a temporary file beside the
// target and is renamed over it, so a crash leaves the old or the new content, never a mix.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine::native {

using Json = nlohmann::json;

// The decoded file, or none when it is missing, unreadable or not JSON (an empty file too).
std::optional<Json> read_json(const std::filesystem::path& path);
// False (logged) when the file cannot be written; the old content is then untouched.
bool write_json(const std::filesystem::path& path, const Json& value);
// Writes bytes the same way (temporary file, then rename).
bool write_file_atomic(const std::filesystem::path& path, const std::string& bytes);
// Moves a file that does not parse aside to "<name>.broken" ("<name>.broken.N" when an
// older one is kept), so it is never overwritten in place. Answers the new path, or none.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path);

}  // namespace engine::native
