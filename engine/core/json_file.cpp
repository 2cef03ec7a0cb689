#include "engine/core/json_file.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/write_refusals.hpp"

namespace engine::native {

namespace {
const log::Logger logger{"JSON_FILE"};

// A file that cannot be written now (a full disk, a folder gone) is asked for again at each
// change: its first refusal is logged, the later ones only counted, and the count is logged
// when the file is written again or at the end of the run.
struct Refusals {
  std::mutex m;
  std::map<std::string, long> more;  // refusals after the logged one, by file
};
Refusals& refusals() {
  static Refusals r;
  return r;
}

void refused(const std::filesystem::path& path, const std::string& why) {
  {
    std::lock_guard lock(refusals().m);
    auto [it, first] = refusals().more.try_emplace(path.string(), 0);
    if (!first) {
      ++it->second;
      return;
    }
  }
  logger.always("cannot write " + path.string() + ": " + why + " (later refusals of this file are counted)");
}

void say_refused(const std::string& path, long n) {
  if (n > 0) logger.always(std::to_string(n) + " more write(s) of " + path + " were refused");
}

void written(const std::filesystem::path& path) {
  long n = 0;
  {
    std::lock_guard lock(refusals().m);
    auto it = refusals().more.find(path.string());
    if (it == refusals().more.end()) return;
    n = it->second;
    refusals().more.erase(it);
  }
  say_refused(path.string(), n);
}
DiskSync& disk_sync() {
  static DiskSync sync;
  return sync;
}
}  // namespace

void set_disk_sync(DiskSync sync) { disk_sync() = std::move(sync); }

void report_refused_writes() {
  std::map<std::string, long> more;
  {
    std::lock_guard lock(refusals().m);
    more.swap(refusals().more);
  }
  for (const auto& [path, n] : more) say_refused(path, n);
}

std::optional<Json> parse_json(std::string_view text, int max_depth) {
  // The parser takes a NUL byte for the end of the text; JSON never holds one unescaped, so
  // text with one ("123" and a NUL) is refused instead of read as what comes before it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  bool too_deep = false;
  // The callback's depth counts the containers around the one that starts; once too deep,
  // everything else is dropped unbuilt.
  Json j = Json::parse(
      text,
      [&](int depth, Json::parse_event_t event, Json&) {
        if (too_deep) return false;
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= max_depth)
          too_deep = true;
        return !too_deep;
      },
      false);
  if (too_deep || j.is_discarded()) return std::nullopt;
  return j;
}

Json parse_json_value(std::string_view text) {
  auto j = parse_json(text);
  return j ? std::move(*j) : Json(Json::value_t::discarded);
}

std::optional<Json> read_json(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;  // no pipe or device
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse_json(ss.str());
}

bool write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync) {
  // Files are written from the main thread only, so one temporary name per file is enough.
  if (path.empty() || path.filename().empty()) {
    logger.always("cannot write a file without a name");
    return false;
  }
  // Only a regular file is replaced: a pipe, a device, a folder or a link standing at the
  // name stays as it is, and the write is refused.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    refused(path, "something that is not a plain file stands there");
    return false;
  }
  // The temporary name is the writer's own: whatever stands there (a leftover, a link) is
  // removed and the file made anew, never opened through a link.
  const std::filesystem::path tmp = path.string() + ".tmp";
  ::unlink(tmp.c_str());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    refused(path, std::strerror(errno));
    return false;
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (ok && sync == Sync::durable && (disk_sync() ? disk_sync()(fd) : ::fsync(fd)) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    refused(path, std::strerror(errno));
    ::unlink(tmp.c_str());
  } else {
    written(path);
  }
  return ok;
}

bool write_json(const std::filesystem::path& path, const Json& value, Sync sync) {
  std::string text;
  try {
    text = value.dump();
  } catch (const Json::exception& e) {  // text that is not UTF-8
    logger.always("cannot encode " + path.string() + ": " + e.what());
    return false;
  }
  return write_file_atomic(path, text, sync);
}

std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path, Kept kept) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string base = path.string() + ".broken";
  fs::path target = base;
  if (kept == Kept::every) {
    // "<name>.broken", or "<name>.broken.N" when an older broken copy is already kept.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = base + "." + std::to_string(n);
  } else {
    // The rename replaces "<name>.broken"; the numbered copies of earlier runs go.
    const std::string prefix = path.filename().string() + ".broken.";
    std::vector<fs::path> older;
    for (const auto& f : fs::directory_iterator(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec)) {
      const std::string name = f.path().filename().string();
      if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
          name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
        older.push_back(f.path());
    }
    for (const auto& f : older) fs::remove(f, ec);
    ec.clear();
  }
  fs::rename(path, target, ec);
  if (ec) {
    logger.always("cannot move aside " + path.string() + ": " + ec.message());
    return std::nullopt;
  }
  logger.always("kept unreadable " + path.string() + " as " + target.filename().string());
  return target;
}

std::optional<double> json_number(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string t = value.get<std::string>();
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (t.empty() || !end || *end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace engine::native
