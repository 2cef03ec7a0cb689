/*
 * Works out the documents, resources and temporary folders and turns file names into paths inside
 * them. Options read from the arguments go to the constructor, which gives each empty one its
 * default but creates nothing; the ensure methods make a folder when asked. path_for and
 * delete_document both rely on join_checked to refuse names that leave their folder.
 */
#include "engine/native/paths.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine::native {

namespace {

const log::Logger logger{"PATHS"};

// An empty variable counts as unset. With only HOME=/home/u set and app "pet_app", the answer is
// /home/u/.local/share/pet_app. The last resort does not carry the application's name.
fs::path default_documents(const std::string& app) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / app;
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share" / app;
  return fs::current_path() / "documents";
}

fs::path default_temporary(const std::string& app) {
  std::error_code ec;
  fs::path t = fs::temp_directory_path(ec);
  if (ec) t = "/tmp";
  return t / app;
}

bool make_folder(const fs::path& dir, const char* what) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    logger.always(std::string("cannot create the ") + what + " folder " + dir.string() + ": " +
                  (ec ? ec.message() : "not a folder"));
    return false;
  }
  return true;
}

}  // namespace

PathOptions path_options_from_args(const std::vector<std::string>& args, PathOptions o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The ++i steps over the value just used, so that it is not read as a flag itself. For
    // "--temp=/t" the value starts at 6 + 1 = 7, which gives "/t". A flag that comes last without
    // a value matches neither form and is passed over.
    auto take = [&](const std::string& flag, fs::path& out) {
      if (a == flag && i + 1 < args.size()) {
        out = args[++i];
        return true;
      }
      if (a.rfind(flag + "=", 0) == 0) {
        out = a.substr(flag.size() + 1);
        return true;
      }
      return false;
    };
    if (take("--documents", o.documents) || take("--resources", o.resources) || take("--temp", o.temporary)) continue;
  }
  return o;
}

Paths::Paths(PathOptions o, const AppIdentity& app)
    : documents_(o.documents.empty() ? default_documents(app.folder) : o.documents),
      resources_(o.resources.empty() ? fs::path(SOURCE_ROOT_DIR) / "assets" : o.resources),
      temporary_(o.temporary.empty() ? default_temporary(app.folder) : o.temporary) {}

const fs::path& Paths::folder(BaseFolder b) const {
  switch (b) {
    case BaseFolder::resources: return resources_;
    case BaseFolder::temporary: return temporary_;
    case BaseFolder::documents: break;
  }
  return documents_;
}

std::optional<fs::path> join_checked(const fs::path& folder, const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  fs::path rel(name);
  // Joining a rooted name with "/" would replace the folder instead of extending it.
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  // Normalising first lets "a/../b.json" pass, as it becomes "b.json", while "a/../../x" becomes
  // "../x" and is refused. The joined path keeps the name as it was given.
  for (const auto& part : rel.lexically_normal())
    if (part == "..") return std::nullopt;
  return folder / rel;
}

std::optional<fs::path> Paths::path_for(const std::string& name, BaseFolder base) const {
  return join_checked(folder(base), name);
}

bool Paths::ensure_documents() const { return make_folder(documents_, "documents"); }
bool Paths::ensure_temporary() const { return make_folder(temporary_, "temporary"); }

std::vector<std::string> Paths::list_documents() const {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(documents_, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(documents_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), documents_, ec).generic_string());
  }
  // Directory iteration has no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

bool Paths::delete_document(const std::string& name) const {
  auto p = path_for(name);
  if (!p) {
    logger("refused to delete " + name);
    return false;
  }
  std::error_code ec;
  // fs::remove would also take an empty folder, so anything but a regular file stops here.
  if (!fs::is_regular_file(*p, ec)) return false;
  return fs::remove(*p, ec) && !ec;
}

int Paths::delete_all_documents() const {
  int files = 0;
  std::error_code ec;
  if (!fs::is_directory(documents_, ec)) return 0;
  for (const auto& name : list_documents())
    if (delete_document(name)) ++files;
  std::vector<fs::path> folders;  // collected first: removing while iterating is undefined
  for (auto it = fs::directory_iterator(documents_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind)) folders.push_back(it->path());
  }
  // Sub-folders go after the files have been counted and add nothing to the answer.
  for (const auto& f : folders) fs::remove_all(f, ec);
  return files;
}

}  // namespace engine::native
