#pragma once
// "tolvy.db", the saved game's database: its one owner. Opening (read-write, or read-only
// when that is all the file allows), reading the newest valid row, writing, and keeping a
// broken file aside all happen here; the store, the restored-database check and the tests
// call it.
//
// The table `settings` (id, value) holds the game-state document as base64 JSON text, one
// row per fresh document; the row with the highest id is the current one.
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct sqlite3;

namespace game::state_db {

using Json = nlohmann::json;

inline constexpr const char* kFileName = "tolvy.db";

// Why the database could not be used. Only `broken` means the file is not a database (or
// fails its check); `unavailable` means it cannot be used now (permissions, a read-only
// folder, an I/O error): it is never moved and never written over.
enum class Status { ok, empty, busy, unavailable, broken };
const char* status_name(Status s);

struct Connection {
  sqlite3* db = nullptr;
  bool read_only = false;
};

struct Opened {
  Status status = Status::ok;
  Connection conn;
  std::string why;  // SQLite's message when the open failed
};
// Opens an existing file (or creates it when `create`): read-write, else read-only.
Opened open(const std::filesystem::path& path, int busy_timeout_ms, bool create);
// Read-only, and read-only without locks or the "-shm" file (a folder where nothing may be
// created; recent commits still in "-wal" may be missed).
Opened open_read_only(const std::filesystem::path& path, int busy_timeout_ms);
Opened open_snapshot(const std::filesystem::path& path);
void close(Connection& c);

// What reading the rows gave. `skipped` counts newer rows that did not hold a valid
// document; `doc` is the newest that did (row `row_id`).
struct Newest {
  Status status = Status::empty;
  Json doc;
  long long row_id = 0;
  int skipped = 0;
  std::string why;
  // JSON pointers of the numbers of `doc` that JSON cannot hold (see `decode`).
  std::vector<std::string> unreadable;
};
// Tries the rows newest first. `valid` judges a decoded document; null takes any record.
Newest read_newest(sqlite3* db, const std::function<bool(const Json&)>& valid = {});

// The stored text of a document, and back: base64 of the JSON text. Decoding answers a
// discarded value for text that is not base64, not JSON or nested too deep. A number JSON
// cannot hold, as a hand edit or another program writes it (NaN, Infinity, 1e400), still
// decodes: NaN as null, the others as the largest double of their sign; `unreadable` gets
// the JSON pointer of each, for the load to put those fields right.
std::string encode(const Json& doc);
Json decode(std::string_view text, std::vector<std::string>* unreadable = nullptr);

// Adds a row holding the document (making the table when it is missing).
bool insert_row(sqlite3* db, const Json& doc);
// Writes the document over the newest row, in one transaction. `why` gets SQLite's message.
bool write_newest(sqlite3* db, const Json& doc, std::string& why);

// The records kept beside the document in the table `items` (name, value as JSON text): the
// owned and rented items. A missing table gives none; a value that does not parse is left out.
// Numbers JSON cannot hold are read as `decode` reads them.
struct Items {
  Status status = Status::ok;
  std::map<std::string, Json> values;
  std::string why;
};
Items read_items(sqlite3* db);
// Writes the document over the newest row and each named record, all in one transaction:
// either everything is stored or nothing is.
bool write_state(sqlite3* db, const Json& doc, const std::vector<std::pair<std::string, const Json*>>& items,
                 std::string& why);

// A test's hook into the saving steps ("begin", "document", "item owned", "commit", and the
// store's own "publish ..." steps): called before each with its name; answering false makes
// that step fail as a full disk would. Unset in the game.
using FaultHook = std::function<bool(const std::string& step)>;
void set_fault_hook(FaultHook hook);
// Runs the hook for a step: false when the step is to fail.
bool step(const std::string& name);

// Every row, oldest first, as stored (for checks and tests); empty when unreadable.
std::vector<std::pair<long long, std::string>> rows(const std::filesystem::path& path);

// Moves a broken database aside with its "-wal" and "-shm" files. Answers the kept path, or
// an empty path when it could not be moved (it then stays where it is, untouched).
std::filesystem::path keep_aside(const std::filesystem::path& path);

// The newest valid document of the file at `path`, read-only, or null.
Json read_file(const std::filesystem::path& path);

}  // namespace game::state_db
