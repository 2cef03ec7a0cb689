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
#include "game/core/utils.hpp"

#include "engine/native/json_file.hpp"

namespace game::utils {
namespace fs = std::filesystem;

namespace {
const engine::log::Logger k_log{"UTILS"};
}

fs::path path_for(const std::string& name, Base base) {
  const Globals& g = globals();
  return (base == Base::resource ? g.resource_dir : g.documents_dir) / name;
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool write_file_atomic(const fs::path& path, std::string_view text) {
  // The folder is never created: a save into a missing folder fails.
  std::error_code ec;
  fs::path dir = path.parent_path();
  if (!dir.empty() && !fs::is_directory(dir, ec)) return false;
  return engine::native::write_file_atomic(path, std::string(text));
}

fs::path move_aside(const fs::path& path) { return engine::native::move_aside(path).value_or(fs::path{}); }

bool fileExists(const std::string& name, Base base) {
  if (name.empty()) {
    Globals& g = globals();
    if (g.rt) g.rt->report_error("fileName is missing");
    else k_log.always("fileName is missing");
    return false;
  }
  fs::path p = path_for(name, base);
  std::error_code ec;
  if (fs::is_directory(p, ec)) return false;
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
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    // Never let a later save overwrite what could not be read: keep it aside.
    if (base == Base::documents) move_aside(p);
    return std::nullopt;
  }
  return j;
}

void saveSession() {
  Globals& g = globals();
  std::string name = text_field(g.zerilo_settings, "session_data_file");
  if (name.empty()) {
    k_log.always("no session_data_file setting; the session is not saved");
    return;
  }
  if (!saveTable(g.session, name)) debug_line("saveSession: could not write " + name);
}

Json copy_table(const Json& value) { return value; }

bool testNetworkConnection() { return true; }

}  // namespace game::utils
