// The utility table's file layer: JSON files in the documents and resource folders, the
// session save, deep copies and the network test.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "game/core/globals.hpp"
#include "game/core/network_check.hpp"
#include "game/core/utils.hpp"

#include "engine/core/json_file.hpp"
#include "game/core/document_fields.hpp"
#include "engine/native/paths.hpp"

namespace game::utils {
namespace fs = std::filesystem;

namespace {
const engine::log::Logger k_log{"UTILS"};
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;
}

fs::path path_for(const std::string& name, Base base) {
  const Globals& g = globals();
  auto p = engine::native::join_checked(base == Base::resource ? g.resource_dir : g.documents_dir, name);
  if (!p) {
    k_log.always("refused the file name \"" + name + "\": it must stay inside the game's folder");
    return {};
  }
  return *p;
}

FileText read_file_text(const fs::path& path) {
  FileText out;
  if (path.empty()) return out;
  std::error_code ec;
  const auto st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    // A dangling link still names something that is there.
    std::error_code lec;
    out.status = fs::is_symlink(fs::symlink_status(path, lec)) ? FileText::unreadable : FileText::missing;
    return out;
  }
  if (st.type() == fs::file_type::none) {  // the folder cannot be looked into
    out.status = FileText::unreadable;
    return out;
  }
  // Only a regular file is read: a folder, a pipe or a device (which could block or never
  // end) is something there that cannot be read as a document.
  if (!fs::is_regular_file(st)) {
    out.status = FileText::unreadable;
    return out;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    out.status = errno == ENOENT ? FileText::missing : FileText::unreadable;
    return out;
  }
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.status = FileText::unreadable;
      out.text.clear();
      return out;
    }
    if (n == 0) break;
    out.text.append(buf, std::size_t(n));
    if (out.text.size() > kMaxFileBytes) {  // no saved file of the game comes near this
      ::close(fd);
      out.status = FileText::unreadable;
      out.text.clear();
      return out;
    }
  }
  ::close(fd);
  out.status = FileText::ok;
  return out;
}

std::optional<std::string> read_file(const fs::path& path) {
  FileText t = read_file_text(path);
  if (t.status != FileText::ok) return std::nullopt;
  return std::move(t.text);
}

bool write_file_atomic(const fs::path& path, std::string_view text) {
  if (path.empty()) return false;  // a refused name, already logged
  // The folder is never created: a save into a missing folder fails.
  std::error_code ec;
  fs::path dir = path.parent_path();
  if (!dir.empty() && !fs::is_directory(dir, ec)) return false;
  return engine::native::write_file_atomic(path, std::string(text));
}

fs::path move_aside(const fs::path& path) {
  if (path.empty()) return {};
  return engine::native::move_aside(path).value_or(fs::path{});
}

bool fileExists(const std::string& name, Base base) {
  if (name.empty()) {
    Globals& g = globals();
    if (g.rt) g.rt->report_error("fileName is missing");
    else k_log.always("fileName is missing");
    return false;
  }
  fs::path p = path_for(name, base);
  if (p.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;  // opening a pipe would block
  std::ifstream in(p, std::ios::binary);
  return static_cast<bool>(in);
}

namespace {
bool save_to(const Json& value, const fs::path& path) {
  return write_file_atomic(path, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
}  // namespace

bool saveTable(const Json& value, const std::string& name) { return save_to(value, path_for(name, Base::documents)); }

bool saveTable_to_resource(const Json& value, const std::string& name) {
  return save_to(value, path_for(name, Base::resource));
}

std::optional<Json> loadTable(const std::string& name, Base base) {
  fs::path p = path_for(name, base);
  auto text = read_file(p);
  if (!text) return std::nullopt;
  auto j = engine::native::parse_json(*text);
  if (!j) {
    // Never let a later save overwrite what could not be read: keep it aside.
    if (base == Base::documents) move_aside(p);
    return std::nullopt;
  }
  return j;
}

namespace {
Document read_document(const std::string& name, bool record, const std::vector<engine::native::StateField>& fields,
                       const std::vector<std::string>& required) {
  Document d;
  const fs::path p = path_for(name);
  if (p.empty()) return d;
  FileText t = read_file_text(p);
  if (t.status == FileText::missing) return d;
  if (t.status == FileText::unreadable) {
    d.status = Document::unreadable;
    k_log.always(name + " cannot be read; it is left as it is and not written this run");
    return d;
  }
  auto j = engine::native::parse_json(t.text);
  const bool typed = j && (!record || j->is_object()) &&
                     ((fields.empty() && required.empty()) || engine::native::fields_fit(*j, fields, required));
  if (typed) {
    d.status = Document::ok;
    d.value = std::move(*j);
    return d;
  }
  d.kept = engine::native::move_aside(p, engine::native::Kept::every).value_or(fs::path{});
  if (d.kept.empty()) {
    // It could not be moved: keeping it where it is is the only way not to lose it.
    d.status = Document::unreadable;
    k_log.always(name + (j ? " is not a record of the right types" : " does not parse") +
                 "; it could not be kept aside, so it is left as it is and not written this run");
    return d;
  }
  d.status = Document::broken;  // the move aside logged its one line
  return d;
}
}  // namespace

Document load_document(const std::string& name, bool record) { return read_document(name, record, {}, {}); }

Document load_document(const std::string& name, const std::vector<engine::native::StateField>& fields,
                       const std::vector<std::string>& required) {
  return read_document(name, true, fields, required);
}

void saveSession() {
  Globals& g = globals();
  std::string name = text_field(g.zerilo_settings, "session_data_file");
  if (name.empty()) {
    k_log.always("no session_data_file setting; the session is not saved");
    return;
  }
  if (g.utils.session_unwritable) return;  // the file there could not be read: it is kept
  if (!saveTable(g.session, name)) debug_line("saveSession: could not write " + name);
}

Json copy_table(const Json& value) { return value; }

bool testNetworkConnection() { return globals().module<network_check::State>().connected; }

}  // namespace game::utils
