/*
 * Buffers writes in one 1 MiB buffer and passes them to a descriptor opened either through a
 * beside file (Replace) or for appending (Append). flushed_ counts the bytes handed to the file
 * and used_ the bytes still buffered; Size is their sum, and ReplaceAt offsets count from the file
 * start. The first failure's errno is kept, and later writes report failure. Close then decides
 * whether the beside file is renamed over its target or removed. Free helpers turn errnos and
 * exceptions into message text, replace bytes inside an existing file through a beside copy, and
 * let tests fail writes by file-name suffix.
 */
#include "files/buffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "ascii_text.h"
#include "model/export_guard.h"
#include "model/store.h"
#include "tesmira/files.h"

namespace tesmira {

namespace {

// The buffer holds 1 MiB; pieces of 64 KiB or more skip the buffer and are written directly.
constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kDirectWrite = 64 << 10;

struct WriteFault {
  std::string suffix;
  int error = 0;
};

WriteFault& Fault() {
  // Created on first use and shared by every BufferedFile.
  static WriteFault fault;
  return fault;
}

bool Faulty(const std::string& path) {
  const WriteFault& f = Fault();
  // The end of the path is compared with the suffix without regard to case, so ".tps" matches
  // "/x/run.TPS".
  return !f.suffix.empty() && path.size() >= f.suffix.size() &&
         common::SameNameAscii(std::string_view(path).substr(path.size() - f.suffix.size()),
                               f.suffix);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A write interrupted by a signal is retried; partial writes continue with the rest.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // nothing taken: no progress would ever be made
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void SetFileWriteFault(const std::string& suffix, int error) { Fault() = {suffix, error}; }

// Errno 0 is reported as EIO, so a failure never reads as a success message.
std::string ErrorText(int error) { return std::strerror(error != 0 ? error : EIO); }

std::string ExceptionText(std::exception_ptr thrown) {
  try {
    // A null pointer, or a thrown value that is not a std::exception, ends in "an unknown
    // failure".
    if (thrown) std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "an unknown failure";
}

BufferedFile::~BufferedFile() {
  if (beside_.IsOpen()) failed_ = true;  // not closed: the target stays
  Close();
}

int BufferedFile::Started(int64_t size) {
  // A failed open leaves fd_ negative; errno names the cause, and EIO stands in when errno was
  // left at 0.
  if (fd_ < 0) {
    error_ = errno ? errno : EIO;
    return error_;
  }
  buffer_.resize(kBufferSize);
  used_ = 0;
  // Starting at the existing size makes Size and ReplaceAt positions count from the file's first
  // byte when appending.
  flushed_ = size;
  failed_ = false;
  error_ = 0;
  // Streaming is off after every open, so StreamToDisk must be called again for each file.
  streaming_ = false;
  return 0;
}

int BufferedFile::Replace(const std::string& path) {
  Close();
  path_ = path;
  // Cleared so that Started does not report an errno left over from an earlier call.
  errno = 0;
  beside_.Open(path);
  fd_ = beside_.Fd();
  return Started(0);
}

int BufferedFile::Append(const std::string& path) {
  Close();
  path_ = path;
  // Without O_CREAT the file must already exist; a missing file fails with ENOENT.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  struct stat st;
  return Started(fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0);
}

void BufferedFile::WriteFailed(int error) {
  // Only the first error is kept; an errno of 0 becomes EIO.
  if (!failed_) error_ = error != 0 ? error : EIO;
  failed_ = true;
}

bool BufferedFile::WriteOut(const char* data, std::size_t size, int64_t at) {
  if (Faulty(path_)) {
    WriteFailed(Fault().error);
    return false;
  }
  // At a negative offset all bytes go to the current position; otherwise a single pwrite must take
  // every byte, and a short one counts as a failure.
  const bool ok = at < 0 ? WriteAll(fd_, data, size)
                         : ::pwrite(fd_, data, size, at) == static_cast<ssize_t>(size);
  if (!ok) {
    WriteFailed(errno);
    return false;
  }
  return true;
}

void BufferedFile::Stream() {
  constexpr int64_t kStretch = int64_t{8} << 20;
  // Only stretches of 8 MiB are handed on. Flushed 20 MiB after 8 MiB already streamed hands on 12
  // MiB and moves streamedTo_ to 20 MiB.
  if (!streaming_ || failed_ || flushed_ - streamedTo_ < kStretch) return;
  // A hint: where the system cannot take it (a pipe, a device), nothing changes.
  ::sync_file_range(fd_, streamedTo_, flushed_ - streamedTo_, SYNC_FILE_RANGE_WRITE);
  streamedTo_ = flushed_;
}

bool BufferedFile::Flush() {
  if (fd_ < 0) return false;
  // After a failure the buffered bytes are dropped instead of written, since used_ is reset either
  // way.
  if (used_ > 0 && !failed_) {
    WriteOut(buffer_.data(), used_);
    flushed_ += static_cast<int64_t>(used_);
    Stream();
  }
  used_ = 0;
  return !failed_;
}

bool BufferedFile::ReplaceAt(int64_t offset, std::size_t oldLength, std::string_view bytes) {
  // Flushing first makes the file hold every byte written, so the moved range can be read back
  // from it.
  if (!Flush()) return false;
  const int64_t oldEnd = offset + static_cast<int64_t>(oldLength);
  // Only growing or equal replacements inside the flushed bytes are accepted; a negative offset is
  // refused.
  if (offset < 0 || oldEnd > flushed_ || bytes.size() < oldLength) return false;
  if (const int64_t delta = static_cast<int64_t>(bytes.size() - oldLength); delta > 0) {
    // The bytes after the old ones move back by delta, the last ones first.
    std::vector<char> chunk(kBufferSize);
    // Copying from the end backwards keeps a chunk from overwriting bytes not yet read. With 100
    // bytes, offset 10, 4 old and 6 new bytes (delta 2), bytes 14..100 move to 16..102.
    for (int64_t end = flushed_; end > oldEnd;) {
      const int64_t from = std::max(oldEnd, end - static_cast<int64_t>(chunk.size()));
      const auto n = static_cast<std::size_t>(end - from);
      errno = 0;
      // Reading back needs a descriptor open for reading, which only the beside file of Replace
      // provides.
      if (::pread(fd_, chunk.data(), n, from) != static_cast<ssize_t>(n)) {
        WriteFailed(errno);
        return false;
      }
      if (!WriteOut(chunk.data(), n, from + delta)) return false;
      end = from;
    }
    flushed_ += delta;
    // pwrite does not move the file position, so it is set to the new end; later buffered writes
    // then land after the moved bytes and not over them.
    if (::lseek(fd_, 0, SEEK_END) < 0) {
      WriteFailed(errno);
      return false;
    }
  }
  return WriteOut(bytes.data(), bytes.size(), offset);
}

char* BufferedFile::Reserve(std::size_t n) {
  // When the rest of the buffer is too small, pending bytes are flushed first. A request larger
  // than the whole buffer grows it. The pointer is valid until the next Reserve, Write or Flush.
  if (buffer_.size() - used_ < n) {
    Flush();
    if (buffer_.size() < n) buffer_.resize(n);
  }
  return buffer_.data() + used_;
}

bool BufferedFile::Commit(const char* end) {
  // end must lie inside the area Reserve gave. Flushing once less than 4 KiB is free lets the next
  // small Reserve fit without a flush.
  used_ = static_cast<std::size_t>(end - buffer_.data());
  if (buffer_.size() - used_ < 4096) Flush();
  return !failed_;
}

bool BufferedFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  // An empty write touches nothing and only reports the sticky state.
  if (size == 0) return !failed_;
  // Large pieces go to the file as they are, without a copy into the buffer.
  if (size >= kDirectWrite) {
    // Buffered bytes go out first, so the file keeps the order of the writes.
    Flush();
    if (!failed_) WriteOut(static_cast<const char*>(data), size);
    flushed_ += static_cast<int64_t>(size);
    Stream();
    return !failed_;
  }
  char* p = Reserve(size);
  std::memcpy(p, data, size);
  return Commit(p + size);
}

bool BufferedFile::Close() {
  // Closing twice is harmless: the second call only reports the failure state.
  if (fd_ < 0) return !failed_;
  Flush();
  if (beside_.IsOpen()) {  // opened by Replace
    const bool wasFailed = failed_;
    // Finish renames only when nothing failed, and otherwise removes the beside file. Its own
    // error is recorded only when there was no earlier failure, so Error keeps the first cause.
    if (!beside_.Finish(!failed_) && !wasFailed)
      WriteFailed(beside_.Error() ? beside_.Error() : errno);
  } else if (::close(fd_) != 0) {
    WriteFailed(errno);
  }
  fd_ = -1;
  // The buffer's memory is released, not only emptied.
  buffer_.clear();
  buffer_.shrink_to_fit();
  return !failed_;
}

bool ReplaceFileBytes(const std::string& path, int64_t offset, std::size_t oldLength,
                      std::string_view bytes) {
  int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // The old range must lie inside the file; an offset past the end fails before anything is
  // written.
  if (::fstat(in, &st) != 0 || offset + static_cast<int64_t>(oldLength) > st.st_size) {
    ::close(in);
    return false;
  }
  common::TBesideFile beside(path);
  const int out = beside.Fd();
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buf(1 << 20);
  bool ok = true;
  // Copies the byte range [from, to) of the original to the beside file. A read that returns 0
  // bytes early fails the copy.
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
  // Prefix, new bytes, rest: 10 bytes with offset 4, 2 old bytes and "XYZ" give 4 + 3 + 4 = 11
  // bytes. Unlike ReplaceAt, the new bytes may also be fewer.
  copy(0, offset);
  if (ok && !WriteAll(out, bytes.data(), bytes.size())) ok = false;
  copy(offset + static_cast<int64_t>(oldLength), st.st_size);
  ::close(in);
  // Finish(false) removes the copy and leaves the file as it was.
  return beside.Finish(ok);
}

}  // namespace tesmira

extern "C" {

TESMIRA_API bool FindFileNameNoCase(const char* path, char* out) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    const std::string found = tesmira::FindFileNoCase(path ? path : "");
    // Only the file-name part of the path found is copied out; when nothing is found it is empty
    // and the result is false.
    if (out) tesmira::CopyOut(out, std::filesystem::path(found).filename().string());
    return !found.empty();
  });
}

}  // extern "C"
