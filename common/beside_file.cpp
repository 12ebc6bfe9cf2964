#include "beside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

namespace common {

std::string TemporaryName(const std::string& folder, const std::string& file) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> counter{0};
  std::random_device device;
  uint64_t bits = (uint64_t{device()} << 32) ^ device() ^ (counter++ * 0x9E3779B97F4A7C15ull);
  std::string suffix(6, 'a');
  for (char& c : suffix) {
    c = kLetters[bits % (sizeof kLetters - 1)];
    bits /= sizeof kLetters - 1;
  }
  return folder + "." + file + "." + suffix;
}

namespace {

std::atomic<TBesideFile::TSyncCall> g_sync{&::fsync};

// Flushes fd to the disk; true also where the file system has nothing to
// flush (EINVAL, EROFS: a pipe, a read-only or a special file system).
bool Sync(int fd) {
  if (g_sync.load()(fd) == 0) return true;
  return errno == EINVAL || errno == EROFS;
}

// Flushes the folder that holds a renamed file, so that the rename is on
// the disk; a failure leaves the file in place.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Sync(fd);
  ::close(fd);
}

// A new file of a name of its own beside file, created exclusively so that
// nothing placed under that name beforehand (a symbolic link, another
// program's file) is written through; mode as for open(2), the umask
// applied by the system. -1 on failure.
int CreateTemporary(const std::string& folder, const std::string& file, mode_t mode,
                    std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(folder, file);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Links the unnamed file open on fd under a name of its own beside file;
// empty on failure. (A link cannot replace an existing name: the caller
// renames it over the target.)
std::string LinkUnnamed(int fd, const std::string& folder, const std::string& file) {
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(folder, file);
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

TBesideFile::TSyncCall TBesideFile::SetSyncCall(TSyncCall call) {
  return g_sync.exchange(call ? call : &::fsync);
}

bool TBesideFile::Open(const std::string& target, TTemporary kind) {
  Finish(false);
  const auto failed = [this] {
    error_ = errno;
    temp_.clear();
    return false;
  };
  target_ = target;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {  // a device or pipe is written as it is
    fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    inPlace_ = fd_ >= 0;
    return inPlace_ || failed();
  }
  if (exists) {
    // A file that cannot be opened for writing (write-protected, or the
    // program of a running process) is not replaced either.
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return failed();
    ::close(probe);
    // Through a symbolic link the file it names is replaced, not the link.
    if (char* resolved = ::realpath(target.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  const std::size_t slash = target_.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  file_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // A new file gets the mode open(2) gives it under the process's umask; a
  // replaced one keeps its own.
  const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  // Unnamed until complete, so that a process killed while writing leaves
  // nothing behind; a named temporary where the file system has no unnamed
  // files (or the descriptor cannot be linked by name).
  if (kind == TTemporary::Unnamed && ::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    unnamed_ = fd_ >= 0;
  }
  if (!unnamed_) {
    fd_ = CreateTemporary(folder_, file_, mode, temp_);
    if (fd_ < 0) return failed();
  }
  // A replaced file keeps its mode. Where the file system refuses the change
  // (some mounts do), the new file is written only if it is open to no one
  // the old file was closed to.
  if (exists && ::fchmod(fd_, mode) != 0) {
    const int refused = errno;
    struct stat made {};
    if (::fstat(fd_, &made) != 0 || (made.st_mode & 07777 & ~mode) != 0) {
      Finish(false);
      errno = refused;
      return failed();
    }
  }
  return true;
}

bool TBesideFile::Finish(bool ok) {
  error_ = 0;
  if (fd_ < 0) return false;
  // An unnamed file gets its name only when complete; closed unnamed, it
  // leaves nothing. Only a process killed between the link and the rename
  // leaves the temporary behind.
  std::string temp = std::move(temp_);
  temp_.clear();
  // The bytes reach the disk before the name does: a rename that lasts over
  // a power loss while the data did not would leave an empty target.
  if (ok && !inPlace_ && !Sync(fd_)) {
    error_ = errno;
    ok = false;
  }
  if (unnamed_ && ok) {
    temp = LinkUnnamed(fd_, folder_, file_);
    if (temp.empty()) {
      error_ = errno;
      ok = false;
    }
  }
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  unnamed_ = false;
  if (std::exchange(inPlace_, false)) return ok;
  if (temp.empty()) return false;  // unnamed and not linked: nothing is left
  if (ok && std::rename(temp.c_str(), target_.c_str()) == 0) {
    SyncFolder(folder_);
    return true;
  }
  if (ok) error_ = errno;
  std::remove(temp.c_str());
  return false;
}

}  // namespace common
