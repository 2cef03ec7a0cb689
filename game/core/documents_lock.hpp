#pragma once
// One game per documents folder: a run holds a lock on a file in its folder for as long as
// it lives, so a second game on the same folder is refused instead of writing over the
// first one's saves.
#include <filesystem>
#include <string>

namespace game {

class DocumentsLock {
 public:
  enum class Result { held, in_use, unavailable };
  // Takes the lock on "tolvy.lock" in the folder. `unavailable`: the lock file cannot be
  // opened for writing or locked (a file of another user, a link or a folder at its name, a
  // folder that cannot be written); `why` then says what stood in the way.
  Result take(const std::filesystem::path& folder);
  const std::string& why() const { return why_; }
  ~DocumentsLock();
  DocumentsLock() = default;
  DocumentsLock(const DocumentsLock&) = delete;
  DocumentsLock& operator=(const DocumentsLock&) = delete;

 private:
  int fd_ = -1;
  std::string why_;
};

}  // namespace game
