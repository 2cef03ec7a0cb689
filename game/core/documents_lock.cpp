/*
 * Takes a non-blocking flock on a file in the documents folder and holds it through the open
 * descriptor until the object is destroyed.
 */
#include "game/core/documents_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace game {

DocumentsLock::Result DocumentsLock::take(const std::filesystem::path& folder) {
  // A repeated call answers held without looking at the folder again.
  if (fd_ >= 0) return Result::held;
  const std::filesystem::path file = folder / "tolvy.lock";
  // O_CLOEXEC keeps programs started by the game from inheriting the descriptor, and the lock with
  // it.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    // O_NOFOLLOW answers ELOOP for a link at the name.
    why_ = errno == ELOOP ? std::string("a link stands at its name") : std::string(std::strerror(errno));
    return Result::unavailable;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool busy = errno == EWOULDBLOCK;
    // Read before the close, which may change errno.
    why_ = std::strerror(errno);
    ::close(fd);
    return busy ? Result::in_use : Result::unavailable;
  }
  fd_ = fd;
  return Result::held;
}

DocumentsLock::~DocumentsLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace game
