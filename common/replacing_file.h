// The programs' way of saving a file as a stream: written beside its target
// through a TBesideFile and put in its place when complete, so that a failure
// half-way leaves the previous file as it was.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "beside_file.h"

namespace common {

// An output buffer over a file descriptor; a failed write sets the stream's
// bad bit through the usual streambuf protocol.
class TDescriptorBuffer : public std::streambuf {
 public:
  explicit TDescriptorBuffer(int fd);
  // Writes what is buffered; false when a write failed now or before.
  bool Drain();
  // The errno of the write that failed; 0 when none did.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool WriteOut(const char* data, std::size_t size);
  int fd_;
  bool failed_ = false;
  int error_ = 0;
  std::vector<char> buffer_;
};

class TReplacingFile {
 public:
  // Opens a new temporary file beside target (check IsOpen; errno tells why
  // it is not).
  explicit TReplacingFile(const std::string& target);
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  bool IsOpen() const { return file_.IsOpen(); }
  std::ostream& Stream() { return out_; }
  // The file that Commit replaces: the target, or through a symbolic link the
  // file it names.
  const std::string& Target() const { return file_.Target(); }
  // Closes the temporary file and puts it in place of the target. False when
  // a write, the close or the rename failed (error holds the reason when one
  // is known: a full disk's "No space left on device"); the target is then
  // untouched. Destroyed without a
  // Commit, the temporary file is removed.
  bool Commit(std::string& error);
  // Why a write to the stream failed (a full disk's "No space left on
  // device"); empty while none has.
  std::string WriteError() const;

 private:
  TBesideFile file_;
  TDescriptorBuffer buffer_;
  std::ostream out_;
};

// Saves content as the whole of target through a TReplacingFile. False when
// the file could not be written; error holds the reason when one is known.
bool ReplaceFileContent(const std::string& target, std::string_view content, std::string& error);

}  // namespace common
