/*
 * A streambuf gathers output in a 64 KiB buffer and writes it to a descriptor, keeping the first
 * failed write's errno. It sits under the ostream of TReplacingFile, whose TBesideFile supplies
 * that descriptor and, on Finish, decides whether the temporary takes the target's place. Commit
 * drains the buffer before calling Finish, and ReplaceFileContent chains opening, writing and
 * Commit for one whole string.
 */
#include "replacing_file.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace common {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

TDescriptorBuffer::TDescriptorBuffer(int fd) : fd_(fd) {
  buffer_.resize(kBufferSize);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool TDescriptorBuffer::WriteOut(const char* data, std::size_t size) {
  // A descriptor below zero, from a file that did not open, counts as failed with no errno.
  if (fd_ < 0) failed_ = true;
  // Once failed_ is set, later writes are skipped, so the file never gets a gap followed by later
  // bytes.
  while (size > 0 && !failed_) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      error_ = errno;
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return !failed_;
}

bool TDescriptorBuffer::Drain() {
  const bool ok = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The put area is reset even after a failure, so bytes that could not be written are dropped
  // rather than tried again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

TDescriptorBuffer::int_type TDescriptorBuffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  // Called with eof only to flush, so it drains and reports success with not_eof.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int TDescriptorBuffer::sync() { return Drain() ? 0 : -1; }

std::streamsize TDescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  const auto size = static_cast<std::size_t>(n);
  // A piece that fits is only copied: 100 bytes with 200 free go into the buffer with no write.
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
    : file_(target), buffer_(file_.Fd()), out_(&buffer_) {
  if (!file_.IsOpen()) {
    out_.setstate(std::ios::badbit);
    // Sets errno so a caller such as ReplaceFileContent can report why opening failed.
    errno = file_.Error();
  }
}

bool TReplacingFile::Commit(std::string& error) {
  error.clear();
  if (!file_.IsOpen()) return false;
  // A stream that already went bad counts as not written even if this drain succeeds, and Finish
  // is then told to drop the temporary.
  const bool written = out_.good() && buffer_.Drain();
  if (file_.Finish(written)) return true;
  // A failed write's errno comes first, because that failure is why Finish was told to drop the
  // file.
  const int cause = !written && buffer_.Error() != 0 ? buffer_.Error() : file_.Error();
  if (cause != 0) error = std::error_code(cause, std::generic_category()).message();
  return false;
}

std::string TReplacingFile::WriteError() const {
  const int cause = buffer_.Error();
  return cause != 0 ? std::error_code(cause, std::generic_category()).message() : std::string();
}

bool ReplaceFileContent(const std::string& target, std::string_view content, std::string& error) {
  TReplacingFile file(target);
  if (!file.IsOpen()) {
    error = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  file.Stream().write(content.data(), static_cast<std::streamsize>(content.size()));
  return file.Commit(error);
}

}  // namespace common
