#pragma once
// One game per documents folder: a run holds a lock on a file in its folder for as long as
// it lives, so a second game on the same folder is refused instead of writing over the
// first one's saves.
#include <filesystem>

namespace game {

class DocumentsLock {
 public:
  enum class Result { held, in_use, unavailable };
  // Takes the lock on "tolvy.lock" in the folder. `unavailable`: the lock file cannot be
  // made (a folder that cannot be written, where nothing is saved anyway).
  Result take(const std::filesystem::path& folder);
  ~DocumentsLock();
  DocumentsLock() = default;
  DocumentsLock(const DocumentsLock&) = delete;
  DocumentsLock& operator=(const DocumentsLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace game
