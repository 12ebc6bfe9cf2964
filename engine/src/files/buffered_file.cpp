#include "files/buffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "ascii_text.h"
#include "model/export_guard.h"
#include "model/store.h"
#include "tesmira/files.h"

namespace tesmira {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A name of its own beside a file: "." + file + "." + six random letters.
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

// A new file of a name of its own beside file, created exclusively so that
// nothing placed under that name beforehand (a symbolic link, another
// program's file) is written through; mode as for open(2), the umask
// applied by the system. -1 on failure.
int CreateTemporary(const std::string& folder, const std::string& file, mode_t mode,
                    std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(folder, file);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Links the unnamed file open on fd under a name of its own beside its
// target; empty on failure. (A link cannot replace an existing name: the
// caller renames it over the target.)
std::string LinkUnnamed(int fd, const BesideFile& f) {
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(f.folder, f.file);
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

BesideFile OpenBeside(const std::string& target) {
  BesideFile f;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {  // a device or pipe is written as it is
    f.fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    return f;
  }
  f.target = target;
  if (exists) {
    // A file that cannot be opened for writing (write-protected, or the
    // program of a running process) is not replaced either.
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return f;
    ::close(probe);
    // Through a symbolic link the file it names is replaced, not the link.
    if (char* resolved = ::realpath(target.c_str(), nullptr)) {
      f.target = resolved;
      std::free(resolved);
    }
  }
  const std::string& real = f.target;
  const std::size_t slash = real.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? real : real.substr(slash + 1);
  // A new file gets the mode open(2) gives it under the process's umask; a
  // replaced one keeps its own.
  const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  // Unnamed until complete, so that a process killed while writing leaves
  // nothing behind; a named temporary where the file system has no unnamed
  // files (or the descriptor cannot be linked by name).
  if (::access("/proc/self/fd", X_OK) == 0) {
    f.fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (f.fd >= 0) {
      f.unnamed = true;
      f.folder = folder;
      f.file = file;
      if (exists) ::fchmod(f.fd, mode);
      return f;
    }
  }
  std::string name;
  f.fd = CreateTemporary(folder, file, mode, name);
  if (f.fd < 0) return f;
  if (exists) ::fchmod(f.fd, mode);
  f.temp = name;
  return f;
}

bool FinishBeside(const BesideFile& f, bool ok) {
  // An unnamed file gets its name only when complete; closed unnamed, it
  // leaves nothing. Only a process killed between the link and the rename
  // leaves the temporary behind.
  std::string temp = f.temp;
  if (f.unnamed && ok) {
    temp = LinkUnnamed(f.fd, f);
    ok = !temp.empty();
  }
  if (f.fd >= 0 && ::close(f.fd) != 0) ok = false;
  if (temp.empty()) return ok && !f.unnamed;  // written in place, or not linked
  if (ok && std::rename(temp.c_str(), f.target.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

BufferedFile::~BufferedFile() {
  if (!beside_.temp.empty() || beside_.unnamed) failed_ = true;  // not closed: the target stays
  Close();
}

int BufferedFile::Started(int64_t size) {
  if (fd_ < 0) return errno ? errno : EIO;
  buffer_.resize(kBufferSize);
  used_ = 0;
  flushed_ = size;
  failed_ = false;
  return 0;
}

int BufferedFile::Create(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return Started(0);
}

int BufferedFile::Replace(const std::string& path) {
  Close();
  beside_ = OpenBeside(path);
  fd_ = beside_.fd;
  return Started(0);
}

int BufferedFile::Append(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  struct stat st;
  return Started(fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0);
}

bool BufferedFile::Flush() {
  if (fd_ < 0) return false;
  if (used_ > 0 && !failed_) {
    if (!WriteAll(fd_, buffer_.data(), used_)) failed_ = true;
    flushed_ += static_cast<int64_t>(used_);
  }
  used_ = 0;
  return !failed_;
}

char* BufferedFile::Reserve(std::size_t n) {
  if (buffer_.size() - used_ < n) {
    Flush();
    if (buffer_.size() < n) buffer_.resize(n);
  }
  return buffer_.data() + used_;
}

bool BufferedFile::Commit(const char* end) {
  used_ = static_cast<std::size_t>(end - buffer_.data());
  if (buffer_.size() - used_ < 4096) Flush();
  return !failed_;
}

bool BufferedFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  if (size == 0) return !failed_;
  if (size > buffer_.size() / 2) {
    Flush();
    if (!failed_ && !WriteAll(fd_, static_cast<const char*>(data), size)) failed_ = true;
    flushed_ += static_cast<int64_t>(size);
    return !failed_;
  }
  char* p = Reserve(size);
  std::memcpy(p, data, size);
  return Commit(p + size);
}

bool BufferedFile::Close() {
  if (fd_ < 0) return !failed_;
  Flush();
  if (beside_.fd == fd_) {
    if (!FinishBeside(beside_, !failed_)) failed_ = true;
  } else if (::close(fd_) != 0) {
    failed_ = true;
  }
  fd_ = -1;
  beside_ = {};
  buffer_.clear();
  buffer_.shrink_to_fit();
  return !failed_;
}

bool OverwriteFileBytes(const std::string& path, int64_t offset, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 &&
            offset + static_cast<int64_t>(bytes.size()) <= static_cast<int64_t>(st.st_size) &&
            ::pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool ReplaceFileBytes(const std::string& path, int64_t offset, std::size_t oldLength,
                      std::string_view bytes) {
  int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || offset + static_cast<int64_t>(oldLength) > st.st_size) {
    ::close(in);
    return false;
  }
  const BesideFile beside = OpenBeside(path);
  const int out = beside.fd;
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buf(1 << 20);
  bool ok = true;
  auto copy = [&](int64_t from, int64_t to) {
    while (ok && from < to) {
      std::size_t want = static_cast<std::size_t>(std::min<int64_t>(to - from, buf.size()));
      ssize_t n = ::pread(in, buf.data(), want, from);
      if (n <= 0 || !WriteAll(out, buf.data(), static_cast<std::size_t>(n))) {
        ok = false;
        break;
      }
      from += n;
    }
  };
  copy(0, offset);
  if (ok && !WriteAll(out, bytes.data(), bytes.size())) ok = false;
  copy(offset + static_cast<int64_t>(oldLength), st.st_size);
  ::close(in);
  return FinishBeside(beside, ok);
}

std::string FindFileNoCase(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return path;
  fs::path p(path);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string want = p.filename().string();
  fs::directory_iterator it(dir, ec), end;
  int guard = 0;
  for (; !ec && it != end && guard < 100000; it.increment(ec), ++guard) {
    if (common::SameNameAscii(it->path().filename().string(), want) && it->is_regular_file(ec))
      return (p.has_parent_path() ? (dir / it->path().filename()) : it->path().filename()).string();
  }
  return {};
}

}  // namespace tesmira

extern "C" {

TESMIRA_API bool FindFileNameNoCase(const char* path, char* out) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    const std::string found = tesmira::FindFileNoCase(path ? path : "");
    if (out) tesmira::CopyOut(out, std::filesystem::path(found).filename().string());
    return !found.empty();
  });
}

}  // extern "C"
