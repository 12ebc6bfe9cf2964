// The programs' one way of saving a file: write it beside its target under a
// temporary name and rename it over the target when complete, so that a
// failure half-way leaves the previous file as it was.
//
// Each save gets a temporary of its own (".name.XXXXXX" in the target's
// folder, created exclusively), so two programs saving the same file at once
// never share one, and nothing placed at that name (a symbolic link) is
// followed.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// An output buffer over a file descriptor; a failed write sets the stream's
// bad bit through the usual streambuf protocol.
class TDescriptorBuffer : public std::streambuf {
 public:
  explicit TDescriptorBuffer(int fd);
  // Writes what is buffered; false when a write failed now or before.
  bool Drain();

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool WriteOut(const char* data, std::size_t size);
  int fd_;
  bool failed_ = false;
  std::vector<char> buffer_;
};

class TReplacingFile {
 public:
  // Opens a new temporary file beside target (check IsOpen).
  explicit TReplacingFile(const std::string& target);
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~TReplacingFile();

  bool IsOpen() const { return fd_ >= 0; }
  std::ostream& Stream() { return out_; }
  // Closes the temporary file and renames it over the target. False when a
  // write or the close failed (error empty) or the rename failed (error holds
  // the reason); the target is then untouched.
  bool Commit(std::string& error);

 private:
  void Discard();
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  TDescriptorBuffer buffer_;
  std::ostream out_;
  bool committed_ = false;
};

// Saves content as the whole of target through a TReplacingFile. False when
// the file could not be written; error holds the reason when one is known.
bool ReplaceFileContent(const std::string& target, std::string_view content, std::string& error);

}  // namespace common
