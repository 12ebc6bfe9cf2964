#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace common {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// Creates ".name.XXXXXX" beside target with a fresh random suffix, never
// opening anything that is already there; fills temp and returns the
// descriptor, or -1.
int CreateBeside(const std::string& target, std::string& temp) {
  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random(std::random_device{}() ^
                                      (static_cast<uint64_t>(::getpid()) << 32));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, 'X');
    for (char& c : suffix) c = kLetters[random() % (sizeof(kLetters) - 1)];
    temp = folder + "." + name + "." + suffix;
    // The mode is that of a new file under the user's umask.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  temp.clear();
  return -1;
}

}  // namespace

TDescriptorBuffer::TDescriptorBuffer(int fd) : fd_(fd) {
  buffer_.resize(kBufferSize);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool TDescriptorBuffer::WriteOut(const char* data, std::size_t size) {
  if (fd_ < 0) failed_ = true;
  while (size > 0 && !failed_) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return !failed_;
}

bool TDescriptorBuffer::Drain() {
  const bool ok = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

TDescriptorBuffer::int_type TDescriptorBuffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int TDescriptorBuffer::sync() { return Drain() ? 0 : -1; }

std::streamsize TDescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  const auto size = static_cast<std::size_t>(n);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    traits_type::copy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  // Larger than the room left: written straight through.
  if (!Drain() || !WriteOut(s, size)) return 0;
  return n;
}

TReplacingFile::TReplacingFile(const std::string& target)
    : target_(target), fd_(CreateBeside(target, temp_)), buffer_(fd_), out_(&buffer_) {
  if (fd_ < 0) {
    out_.setstate(std::ios::badbit);
    return;
  }
  // A replaced file keeps its permissions.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
}

TReplacingFile::~TReplacingFile() {
  if (!committed_) Discard();
}

void TReplacingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool TReplacingFile::Commit(std::string& error) {
  error.clear();
  if (fd_ < 0) return false;
  const bool written = out_.good() && buffer_.Drain();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!written || !closed) {
    Discard();
    return false;
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = std::error_code(errno, std::generic_category()).message();
    Discard();
    return false;
  }
  committed_ = true;
  return true;
}

bool ReplaceFileContent(const std::string& target, std::string_view content, std::string& error) {
  TReplacingFile file(target);
  if (!file.IsOpen()) {
    error.clear();
    return false;
  }
  file.Stream().write(content.data(), static_cast<std::streamsize>(content.size()));
  return file.Commit(error);
}

}  // namespace common
