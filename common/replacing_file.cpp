#include "replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

namespace common {

namespace {

// A new, empty file beside target under a name of its own ("." + file name +
// "." + six random letters), created exclusively: two programs saving the
// same file at once each get their own, and nothing placed under the name
// beforehand (a symbolic link) is written through. The descriptor, or -1.
int CreateTemporaryBeside(const std::string& target, std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> counter{0};
  const std::size_t slash = target.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = (uint64_t{device()} << 32) ^ device() ^ (counter++ * 0x9E3779B97F4A7C15ull);
    name = target.substr(0, start) + "." + target.substr(start) + ".";
    for (int k = 0; k < 6; ++k) {
      name += kLetters[bits % (sizeof kLetters - 1)];
      bits /= sizeof kLetters - 1;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

TReplacingFile::TReplacingFile(const std::string& target) : target_(target) {
  const int fd = CreateTemporaryBeside(target_, temp_);
  if (fd < 0) {
    temp_.clear();
    return;
  }
  // The stream opens the file just created through its descriptor, so that
  // it writes that file whatever happens to the name meanwhile.
  out_.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary | std::ios::trunc);
  if (!out_.is_open()) out_.open(temp_, std::ios::binary | std::ios::trunc);
  ::close(fd);
}

TReplacingFile::~TReplacingFile() {
  if (committed_ || temp_.empty()) return;
  if (out_.is_open()) out_.close();
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

bool TReplacingFile::Commit(std::string& error) {
  out_.close();
  if (!out_ || temp_.empty()) {
    error.clear();
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) {
    error = ec.message();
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
