#pragma once
// JSON files read whole and written whole. A write goes to a temporary file beside the
// target and is renamed over it, so a crash leaves the old or the new content, never a mix.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine::native {

using Json = nlohmann::json;

// Deepest nesting of lists and records a stored document may have. Deeper text is refused
// as unreadable: writing or printing such a value would recurse past the stack.
inline constexpr int kMaxJsonDepth = 64;

// Parses JSON text; none when it does not parse or nests deeper than `max_depth`.
std::optional<Json> parse_json(std::string_view text, int max_depth = kMaxJsonDepth);
// The same as a value: a discarded value when the text does not parse or nests too deep.
Json parse_json_value(std::string_view text);
// A number of a document: a JSON number, or a text that reads whole as one ("2.5").
std::optional<double> json_number(const Json& value);

// The decoded file, or none when it is missing, unreadable, not JSON (an empty file too) or
// nested too deep.
std::optional<Json> read_json(const std::filesystem::path& path);
// Whether a write waits for the disk. `durable` files (the game's own: a save, a painting, the
// session) reach the disk before they replace the old one, so that a power cut too leaves the
// old or the new content. A `cached` file (a stand-in's record, the window's size) is left to
// the system to write: a frame never waits on a busy disk for it, and a power cut may lose its
// last write, which harms nothing. A crash of the game leaves the old or the new content either way.
enum class Sync { durable, cached };
// False (logged) when the file cannot be written; the old content is then untouched.
bool write_json(const std::filesystem::path& path, const Json& value, Sync sync = Sync::durable);
// Writes bytes the same way (temporary file, then rename).
bool write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync = Sync::durable);
// What a durable write calls to wait for the disk (0: done, else -1 with errno set): fsync
// unless a test gives a disk of its own (one that stalls); empty gives fsync back. Main thread only.
using DiskSync = std::function<int(int fd)>;
void set_disk_sync(DiskSync sync);
// How many copies of a name are kept aside: the newest alone (what a source that stays broken
// writes again at every start would otherwise pile up), or every one (the game's own save, of
// which each broken version may hold what the player made).
enum class Kept { newest, every };
// Moves a file that does not parse aside to "<name>.broken", so it is never overwritten in
// place. Kept::newest replaces an older copy there (and the numbered ones of earlier runs);
// Kept::every keeps it as "<name>.broken.N" beside them. Answers the new path, or none.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path, Kept kept = Kept::newest);

}  // namespace engine::native
