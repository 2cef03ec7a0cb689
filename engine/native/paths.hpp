#pragma once
// The app's folders: documents (every saved file), resources (files shipped with the game,
// read only) and temporary. They come from flags or settings, with defaults.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/app_identity.hpp"

namespace engine::native {

namespace fs = std::filesystem;

enum class BaseFolder { documents, resources, temporary };

struct PathOptions {
  fs::path documents;  // empty: $XDG_DATA_HOME/<app folder>, else ~/.local/share/<app folder>
  fs::path resources;  // empty: the source tree's assets/ folder
  fs::path temporary;  // empty: the system temporary folder + /<app folder>
};

// Reads "--documents DIR", "--resources DIR" and "--temp DIR" (also "--flag=DIR") from the
// arguments into options; other arguments are left for the caller.
PathOptions path_options_from_args(const std::vector<std::string>& args, PathOptions base = {});

// The one checked join of a file name onto a folder (the name may hold a sub-folder part).
// Empty names, absolute names and names that climb out of the folder with ".." answer none.
std::optional<fs::path> join_checked(const fs::path& folder, const std::string& name);

class Paths {
 public:
  // Default folders are named after the application's folder name.
  explicit Paths(PathOptions opts = {}, const AppIdentity& app = {});

  const fs::path& documents() const { return documents_; }
  const fs::path& resources() const { return resources_; }
  const fs::path& temporary() const { return temporary_; }
  const fs::path& folder(BaseFolder b) const;

  // A file name relative to a base folder (it may hold a sub-folder part). Absolute names
  // and names that climb out of the folder with ".." answer none.
  std::optional<fs::path> path_for(const std::string& name, BaseFolder base = BaseFolder::documents) const;

  // Creates the documents folder when it is missing. A folder that cannot be made is
  // reported in one log line and answers false.
  bool ensure_documents() const;
  // Makes the temporary folder when missing; false (logged) when it cannot be made.
  bool ensure_temporary() const;

  // Every regular file under the documents folder, as names relative to it ("a/b.json"),
  // sorted. A missing folder lists nothing.
  std::vector<std::string> list_documents() const;
  // Deletes one file of the documents folder; false when it is not there or is refused.
  bool delete_document(const std::string& name) const;
  // Deletes every file and sub-folder inside the documents folder (the folder stays);
  // answers how many files were deleted.
  int delete_all_documents() const;

 private:
  fs::path documents_, resources_, temporary_;
};

}  // namespace engine::native
