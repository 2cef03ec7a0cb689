#include "game/core/documents_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace game {

DocumentsLock::Result DocumentsLock::take(const std::filesystem::path& folder) {
  if (fd_ >= 0) return Result::held;
  const std::filesystem::path file = folder / "tolvy.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return Result::unavailable;
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool busy = errno == EWOULDBLOCK;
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
