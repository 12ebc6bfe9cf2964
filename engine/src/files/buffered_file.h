// A write-only file with one large buffer (no per-line flushing), which can
// replace a file through common::TBesideFile: a temporary file beside it,
// renamed over it when complete, so that a failure half-way leaves the
// previous file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "beside_file.h"
#include "find_file.h"

namespace tesmira {

class BufferedFile {
 public:
  BufferedFile() = default;
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Writes a temporary file beside path that Close renames over path (when
  // every write succeeded); destroyed without Close, the temporary file is
  // removed and path is untouched. 0 or the errno (EACCES for a
  // write-protected path, which the rename would otherwise replace).
  int Replace(const std::string& path);
  // Opens an existing file for appending; 0 or the errno.
  int Append(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // False once any write failed (the error is sticky).
  bool Write(const void* data, std::size_t size);
  // Room for n bytes at the end of the buffer; Commit(end) takes the bytes
  // written up to end.
  char* Reserve(std::size_t n);
  bool Commit(const char* end);
  bool Flush();
  // Flushes and closes (and renames after Replace); false when any write, the
  // close or the rename failed.
  bool Close();
  // Closes without keeping anything: after Replace the target stays as it was.
  void Discard() {
    failed_ = true;
    Close();
  }
  bool Failed() const { return failed_; }
  // The errno of the first failure (of the open, a write, the close or the
  // rename); 0 when none failed.
  int Error() const { return error_; }
  // The name given to Replace or Append.
  const std::string& Path() const { return path_; }
  // The descriptor written (after Replace the temporary's, open for reading
  // too); -1 when closed.
  int Fd() const { return fd_; }
  // Replaces the oldLength bytes written at offset with at least as many
  // other bytes, moving the later bytes back (buffered bytes are written
  // first; after Replace only, whose temporary can be read); false when the
  // old bytes do not lie inside the file or a read or write fails.
  bool ReplaceAt(int64_t offset, std::size_t oldLength, std::string_view bytes);
  // Bytes written so far (buffered ones included).
  int64_t Size() const { return flushed_ + static_cast<int64_t>(used_); }
  // For a long stream written at its end (the sample files): each stretch
  // of a few megabytes is handed to the disk as soon as it is written
  // instead of when the system gets round to it, so that the flush at Close
  // finds little left to write. Until the file is opened again.
  void StreamToDisk() {
    streaming_ = true;
    streamedTo_ = flushed_;
  }

 private:
  // Readies the buffer once fd_ is open at the given size; 0 or the errno.
  int Started(int64_t size);
  // Writes through to the file, at its end or (at >= 0) at that offset;
  // false (the failure kept) when it fails.
  bool WriteOut(const char* data, std::size_t size, int64_t at = -1);
  // Starts the disk writing what was written since the last stretch.
  void Stream();
  void WriteFailed(int error);

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  int64_t flushed_ = 0;
  bool failed_ = false;
  int error_ = 0;
  bool streaming_ = false;
  int64_t streamedTo_ = 0;  // written up to here when last handed to the disk
  std::string path_;
  common::TBesideFile beside_;  // after Replace: the temporary file and its target
};

// Test hook: every write to a file whose name ends in `suffix` (compared
// without regard to case) fails with the errno `error`, as on a full disk;
// an empty suffix ends it.
void SetFileWriteFault(const std::string& suffix, int error);

// "reason" of an errno for a message: the system's text ("No space left on
// device").
std::string ErrorText(int error);
// The reason of a failure thrown: "not enough memory" for std::bad_alloc,
// the text of another exception.
std::string ExceptionText(std::exception_ptr thrown);

// Replaces the oldLength bytes at offset with other bytes by writing a
// temporary copy beside the file and renaming it over the file; the file
// stays unchanged on failure.
bool ReplaceFileBytes(const std::string& path, int64_t offset, std::size_t oldLength,
                      std::string_view bytes);

// The suite's one way of finding a file without regard to the case of its
// name (common/find_file.h).
using common::FindFileNoCase;

}  // namespace tesmira
