/*
 * Keeps the game document as base64 of JSON text in the `settings` table of a SQLite file, where
 * the row with the highest id is the current one, and named objects as plain JSON in `items`. A
 * caller opens a Connection, reads through read_newest() and read_items(), and closes it at the
 * end. insert_row() adds a row, while write_state() updates the newest one together with the items
 * in a single transaction, so a row must exist before it. SQLite's result codes become a Status
 * through classify(), which separates a damaged file from one that is merely locked or out of
 * reach.
 */
#include "game/state/state_db.hpp"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/core/json_file.hpp"
#include "game/core/utils.hpp"

namespace game::state_db {
namespace fs = std::filesystem;
namespace {

// Owns one prepared statement and finalizes it at the end of its scope, which must come before the
// connection closes: sqlite3_close() refuses while statements are open. `rc` keeps the reason when
// preparing failed.
struct Statement {
  sqlite3_stmt* st = nullptr;
  int rc = SQLITE_OK;
  Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
  ~Statement() { sqlite3_finalize(st); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return st != nullptr; }
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Only "not a database" and damage mean broken; anything else is a reason it cannot be
// used now (permissions, a read-only folder, an I/O error, a file that cannot be opened).
Status classify(int rc) {
  // Connections report extended codes, whose low byte is the primary one: 517
  // (SQLITE_BUSY_SNAPSHOT) & 0xff = 5, SQLITE_BUSY.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Status::busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Status::broken;
    default: return Status::unavailable;
  }
}

std::string message(sqlite3* db, int rc) {
  return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
}

// A read-only URI that does not lock or touch the "-shm" file: the last way to read a
// database in a folder where nothing may be created.
std::string immutable_uri(const fs::path& path) {
  std::string uri = "file:";
  for (char c : fs::absolute(path).string()) {
    // These characters have a meaning in a URI and would cut or change the path, so `a#b` becomes
    // `a%23b`. The cast to unsigned keeps the index into `hex` from going negative.
    if (c == '?' || c == '#' || c == '%') {
      static const char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(unsigned char)c >> 4];
      uri += hex[(unsigned char)c & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

Connection try_open(const std::string& name, int flags, int busy_timeout_ms, int& rc) {
  Connection c;
  rc = sqlite3_open_v2(name.c_str(), &c.db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it has to be closed all the
    // same.
    sqlite3_close(c.db);
    c.db = nullptr;
    return c;
  }
  sqlite3_extended_result_codes(c.db, 1);
  sqlite3_busy_timeout(c.db, busy_timeout_ms);
  // SQLite may open a write-protected file read-only although writing was asked for, so the
  // connection itself is asked.
  c.read_only = sqlite3_db_readonly(c.db, "main") == 1;
  return c;
}

// Whether a number's text is too large for a double (1e400; 1e-400 is only too small, and reads as 0).
bool overflows(std::string_view number) {
  // strtod() needs a terminating zero, which a string_view does not promise. It sets errno only on
  // an error, so errno is cleared first; ERANGE also comes for too small numbers, hence the test
  // for infinity.
  const std::string text(number);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  return errno == ERANGE && std::isinf(v);
}

// Text of a stored document with the numbers JSON cannot hold rewritten, outside strings:
// NaN (any case) as null, Infinity and a number beyond a double as the largest double of its
// sign. `spots` gets the JSON pointer of each rewritten number.
std::string readable_numbers(std::string_view text, std::vector<std::string>& spots) {
  // One entry per open object or array, holding the current key or index, so that pointer() can
  // name the place. In {"a":[1,NaN]} the comma moves the index to 1, the spot is "/a/1" and the
  // text becomes {"a":[1,null]}.
  struct Level {
    bool object;
    std::string key;
    std::size_t index = 0;
  };
  std::vector<Level> levels;
  // True where the next string in an object is a key and not a value: after its opening brace and
  // after each comma.
  bool key_next = false;
  auto pointer = [&] {
    std::string p;
    for (const Level& l : levels) {
      p += '/';
      // In a JSON pointer `~` and `/` inside a key are written `~0` and `~1`.
      if (!l.object) p += std::to_string(l.index);
      else
        for (char c : l.key) p += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    return p;
  };
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      // The scan skips two characters at a backslash, so an escaped quote does not end the string,
      // and it may overshoot in a cut-off text; this brings it back to the end.
      j = std::min(j + 1, text.size());
      if (key_next && !levels.empty() && levels.back().object && j >= i + 2) levels.back().key = text.substr(i + 1, j - i - 2);
      key_next = false;
      out.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    if (word(c)) {
      // Takes the whole run of letters, digits, signs and dots, so `true` or `-Infinity` is judged
      // as one token and never in part.
      std::size_t j = i;
      while (j < text.size() && word(text[j])) ++j;
      const std::string_view token = text.substr(i, j - i);
      std::string_view body = token;
      const bool minus = body[0] == '-';
      if (minus || body[0] == '+') body.remove_prefix(1);
      std::string lower(body);
      for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      std::optional<std::string> rewritten;
      if (lower == "nan") {
        rewritten = "null";
      } else if (lower == "infinity" || lower == "inf" ||
                 (!body.empty() && std::isdigit(static_cast<unsigned char>(body[0])) && overflows(body))) {
        rewritten = (minus ? "-" : "") + Json(std::numeric_limits<double>::max()).dump();
      }
      if (rewritten) {
        spots.push_back(pointer());
        out += *rewritten;
      } else {
        out.append(token);
      }
      i = j;
      continue;
    }
    if (c == '{' || c == '[') {
      levels.push_back({c == '{', {}, 0});
      key_next = c == '{';
    } else if ((c == '}' || c == ']') && !levels.empty()) {
      levels.pop_back();
    } else if (c == ',' && !levels.empty()) {
      if (levels.back().object) key_next = true;
      else ++levels.back().index;
    }
    out += c;
    ++i;
  }
  return out;
}

// JSON text as stored: numbers JSON cannot hold read as `readable_numbers` rewrites them.
std::optional<Json> parse_stored(std::string_view text, std::vector<std::string>* unreadable) {
  // Strict parsing comes first, so ordinary text is never rewritten. If it fails and no number was
  // rewritten, the text is broken in some other way and a second try would not help.
  if (auto doc = engine::native::parse_json(text)) return doc;
  std::vector<std::string> spots;
  const std::string readable = readable_numbers(text, spots);
  if (spots.empty()) return std::nullopt;
  auto doc = engine::native::parse_json(readable);
  // The places are reported only when the rewritten text could be parsed.
  if (doc && unreadable) *unreadable = std::move(spots);
  return doc;
}

}  // namespace

const char* status_name(Status s) {
  switch (s) {
    case Status::ok: return "ok";
    case Status::empty: return "empty";
    case Status::busy: return "busy";
    case Status::unavailable: return "unavailable";
    case Status::broken: return "broken";
  }
  return "?";
}

Opened open(const fs::path& path, int busy_timeout_ms, bool create) {
  Opened o;
  int rc = SQLITE_OK;
  o.conn = try_open(path.string(), SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), busy_timeout_ms, rc);
  // A file that may not be written can still be read. `rc` then holds the result of this second
  // try, which is what the status and `why` below describe.
  if (!o.conn.db) o.conn = try_open(path.string(), SQLITE_OPEN_READONLY, busy_timeout_ms, rc);
  if (!o.conn.db) {
    o.status = classify(rc);
    if (o.status == Status::broken) o.status = Status::unavailable;  // nothing was read yet
    o.why = sqlite3_errstr(rc);
    return o;
  }
  if (!o.conn.read_only) {
    // WAL with NORMAL sync: a crash can lose at most the last commits, never corrupt the file.
    exec(o.conn.db, "PRAGMA journal_mode=WAL");
    exec(o.conn.db, "PRAGMA synchronous=NORMAL");
  }
  return o;
}

Opened open_read_only(const fs::path& path, int busy_timeout_ms) {
  Opened o;
  int rc = SQLITE_OK;
  o.conn = try_open(path.string(), SQLITE_OPEN_READONLY, busy_timeout_ms, rc);
  if (!o.conn.db) {
    o.status = Status::unavailable;
    o.why = sqlite3_errstr(rc);
  }
  o.conn.read_only = true;
  return o;
}

Opened open_snapshot(const fs::path& path) {
  Opened o;
  int rc = SQLITE_OK;
  // No waiting time is needed, as an immutable file is read without locks.
  o.conn = try_open(immutable_uri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, 0, rc);
  if (!o.conn.db) {
    o.status = Status::unavailable;
    o.why = sqlite3_errstr(rc);
  }
  o.conn.read_only = true;
  return o;
}

// Clears the handle, so closing the same Connection again does nothing. Statements on it must be
// gone by then.
void close(Connection& c) {
  if (c.db) sqlite3_close(c.db);
  c.db = nullptr;
  c.read_only = false;
}

std::string encode(const Json& doc) {
  // Invalid UTF-8 in a string is replaced; with the default handler dump() would throw and the
  // save would be lost.
  return utils::base64_encode(doc.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Gives a discarded value for text that is not base64 or not JSON, which differs from a stored
// `null`.
Json decode(std::string_view text, std::vector<std::string>* unreadable) {
  auto bytes = utils::base64_decode(text);
  if (!bytes) return Json(Json::value_t::discarded);
  auto doc = parse_stored(*bytes, unreadable);
  return doc ? std::move(*doc) : Json(Json::value_t::discarded);
}

// Checks the file, looks for the table, then walks from the newest row to older ones until a
// document is an object and passes `valid`; an empty `valid` accepts any object. `skipped` counts
// the rows passed over, and when none fits the status is empty.
Newest read_newest(sqlite3* db, const std::function<bool(const Json&)>& valid) {
  Newest out;
  auto fail = [&](int rc) {
    out.status = classify(rc);
    out.why = message(db, rc);
    return out;
  };
  {
    // The argument 1 stops the check at the first problem, as one is enough to call the file
    // broken. A file that is not a database fails here too.
    Statement check(db, "PRAGMA quick_check(1)");
    if (!check) return fail(check.rc);
    const int rc = sqlite3_step(check.st);
    if (rc != SQLITE_ROW) return fail(rc);
    const unsigned char* t = sqlite3_column_text(check.st, 0);
    if (!t || std::string_view(reinterpret_cast<const char*>(t)) != "ok") {
      out.status = Status::broken;
      out.why = t ? reinterpret_cast<const char*>(t) : "the integrity check failed";
      return out;
    }
  }
  {
    Statement q(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='settings'");
    if (!q) return fail(q.rc);
    const int rc = sqlite3_step(q.st);
    if (rc == SQLITE_DONE) return out;  // no table yet: empty
    if (rc != SQLITE_ROW) return fail(rc);
  }
  Statement r(db, "SELECT id, value FROM settings ORDER BY id DESC");
  if (!r) return fail(r.rc);
  for (;;) {
    const int rc = sqlite3_step(r.st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return fail(rc);
    const auto* txt = reinterpret_cast<const char*>(sqlite3_column_text(r.st, 1));
    // Asked after the text, so that the length is that of the UTF-8 form just fetched.
    const int n = sqlite3_column_bytes(r.st, 1);
    std::vector<std::string> unreadable;
    Json doc = txt ? decode(std::string_view(txt, std::size_t(n)), &unreadable) : Json(Json::value_t::discarded);
    if (!doc.is_discarded() && doc.is_object() && (!valid || valid(doc))) {
      out.status = Status::ok;
      out.unreadable = std::move(unreadable);
      out.doc = std::move(doc);
      out.row_id = sqlite3_column_int64(r.st, 0);
      return out;
    }
    ++out.skipped;
  }
  out.status = Status::empty;
  return out;
}

bool insert_row(sqlite3* db, const Json& doc) {
  // AUTOINCREMENT never gives an id twice, so a new row always has the highest id and becomes the
  // newest.
  if (!exec(db, "CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT)")) return false;
  Statement ins(db, "INSERT INTO settings (value) VALUES (?1)");
  if (!ins) return false;
  const std::string text = encode(doc);
  sqlite3_bind_text(ins.st, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
  return sqlite3_step(ins.st) == SQLITE_DONE;
}

bool write_newest(sqlite3* db, const Json& doc, std::string& why) { return write_state(db, doc, {}, why); }

namespace {
// A function-local static, empty until set_fault_hook() fills it. While it is empty, step() lets
// everything through.
FaultHook& fault_hook() {
  static FaultHook hook;
  return hook;
}
}  // namespace

void set_fault_hook(FaultHook hook) { fault_hook() = std::move(hook); }

bool step(const std::string& name) { return !fault_hook() || fault_hook()(name); }

bool write_state(sqlite3* db, const Json& doc, const std::vector<std::pair<std::string, const Json*>>& items,
                 std::string& why) {
  const std::string text = encode(doc);
  auto failed = [&](const char* fallback) {
    // Keeps a reason that is already there, and uses the fallback when SQLite itself reports no
    // error, as when the hook stops a step.
    if (why.empty()) why = sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : fallback;
    return false;
  };
  // IMMEDIATE takes the write lock at once, so a busy database shows up here and not halfway
  // through. Nothing has begun if this fails, so no rollback is needed.
  if (!step("begin") || !exec(db, "BEGIN IMMEDIATE")) return failed("database or disk is full");
  bool ok = step("document");
  if (ok) {
    // The block finalizes the statement before COMMIT. In an empty table MAX(id) is NULL and no
    // row matches, so the count of changes is 0 and the write fails.
    Statement up(db, "UPDATE settings SET value = ?1 WHERE id = (SELECT MAX(id) FROM settings)");
    ok = bool(up);
    if (ok) {
      // STATIC makes SQLite use `text` without a copy, which holds because `text` outlives the
      // statement.
      sqlite3_bind_text(up.st, 1, text.c_str(), int(text.size()), SQLITE_STATIC);
      ok = sqlite3_step(up.st) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }
  }
  if (ok && !items.empty())
    ok = exec(db, "CREATE TABLE IF NOT EXISTS items (name TEXT PRIMARY KEY, value TEXT)");
  for (const auto& [name, value] : items) {
    if (!ok) break;
    ok = step("item " + name);
    if (!ok) break;
    // The name is the primary key, so writing an item again replaces its row.
    Statement put(db, "INSERT OR REPLACE INTO items (name, value) VALUES (?1, ?2)");
    ok = bool(put);
    if (!ok) break;
    const std::string json = value->dump(-1, ' ', false, Json::error_handler_t::replace);
    sqlite3_bind_text(put.st, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put.st, 2, json.c_str(), int(json.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(put.st) == SQLITE_DONE;
  }
  if (ok) ok = step("commit") && exec(db, "COMMIT");
  if (ok) return true;
  // Takes the error text before ROLLBACK, which would overwrite it. The rollback undoes document
  // and items together and leaves the connection ready for the next BEGIN.
  failed("database or disk is full");
  exec(db, "ROLLBACK");
  return false;
}

Items read_items(sqlite3* db) {
  Items out;
  {
    Statement q(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='items'");
    if (!q) {
      out.status = classify(q.rc);
      out.why = message(db, q.rc);
      return out;
    }
    const int rc = sqlite3_step(q.st);
    if (rc == SQLITE_DONE) return out;
    if (rc != SQLITE_ROW) {
      out.status = classify(rc);
      out.why = message(db, rc);
      return out;
    }
  }
  Statement r(db, "SELECT name, value FROM items");
  if (!r) {
    out.status = classify(r.rc);
    out.why = message(db, r.rc);
    return out;
  }
  for (;;) {
    const int rc = sqlite3_step(r.st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      out.status = classify(rc);
      out.why = message(db, rc);
      // A read that breaks off returns no items at all, so a partial set cannot pass for the
      // whole.
      out.values.clear();
      return out;
    }
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(r.st, 0));
    const auto* txt = reinterpret_cast<const char*>(sqlite3_column_text(r.st, 1));
    if (!name || !txt) continue;
    // Items are plain JSON without base64. One that cannot be parsed or is not an object is left
    // out, and the rest are still read.
    auto v = parse_stored(std::string_view(txt, std::size_t(sqlite3_column_bytes(r.st, 1))), nullptr);
    if (v && v->is_object()) out.values[name] = std::move(*v);
  }
  return out;
}

std::vector<std::pair<long long, std::string>> rows(const fs::path& path) {
  std::vector<std::pair<long long, std::string>> out;
  sqlite3* c = nullptr;
  // The statement lives inside this block, so it is finalized before the close below. A file that
  // cannot be opened gives an empty list.
  if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    Statement st(c, "SELECT id, value FROM settings ORDER BY id");
    if (st)
      while (sqlite3_step(st.st) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.st, 1));
        out.emplace_back(sqlite3_column_int64(st.st, 0), t ? std::string(t, std::size_t(sqlite3_column_bytes(st.st, 1)))
                                                           : std::string());
      }
  }
  sqlite3_close(c);
  return out;
}

fs::path keep_aside(const fs::path& path) {
  // Every broken version is kept: each may hold what the player made.
  const fs::path kept = engine::native::move_aside(path, engine::native::Kept::every).value_or(fs::path{});
  // If the main file could not be moved, its companions stay with it.
  if (kept.empty()) return kept;
  for (const char* ext : {"-wal", "-shm"}) {
    std::error_code ec;
    // SQLite finds these files by the database's name, so they take the kept name plus the same
    // ending. Left behind, an old `-wal` could be taken for part of a new database.
    fs::path side = path;
    side += ext;
    if (!fs::exists(side, ec)) continue;
    fs::path moved = kept;
    moved += ext;
    fs::rename(side, moved, ec);
  }
  return kept;
}

Json read_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return Json();  // a pipe would block the reader
  // Opened without the create flag, so reading never makes a new database, and with no waiting
  // time for a lock.
  Opened o = open(path, 0, false);
  Newest n;
  if (o.conn.db) n = read_newest(o.conn.db);
  close(o.conn);
  if (n.status == Status::unavailable) {
    // A folder where nothing may be created: read the file as it is, without its locks.
    Opened snap = open_snapshot(path);
    if (snap.conn.db) n = read_newest(snap.conn.db);
    close(snap.conn);
  }
  return n.status == Status::ok ? std::move(n.doc) : Json();
}

}  // namespace game::state_db
