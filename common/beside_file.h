// The suite's one way of replacing a file: write a temporary file beside it
// and put that in its place by a rename when complete, so that a failure
// half-way leaves the previous file as it was. The new file's bytes reach
// the disk before the rename, and the rename before Finish returns, so that
// after a power loss the target holds the previous file or the new one,
// never an empty one. Standard C++ and POSIX only: the engine writes its
// files through it as the programs do.
#pragma once

#include <string>

namespace common {

// A name of its own beside a file: folder (empty or ending in '/') + "." +
// file + "." + six random letters; the caller creates it exclusively.
std::string TemporaryName(const std::string& folder, const std::string& file);

// A new file being written in place of a target. The temporary is in the
// target's folder, unnamed where the file system allows, so that a process
// killed while writing leaves nothing behind; otherwise, and while it is put
// in place, under a name of its own (".name.XXXXXX", created exclusively), so
// that two saves at once never share one and nothing placed at such a name (a
// symbolic link) is followed.
//
// A replaced file keeps its permissions; a new one gets those open(2) gives
// under the process's umask. Through a symbolic link the file it names is
// replaced and the link stays. A target that exists but cannot be opened for
// writing (write-protected, or the program of a running process) is not
// replaced; one that is not a regular file (a device, a pipe) is written in
// place.
class TBesideFile {
 public:
  // Unnamed is the rule; Named gives the temporary its name from the start,
  // as where the file system has no unnamed files (for tests of that case).
  enum class TTemporary { Unnamed, Named };

  TBesideFile() = default;
  explicit TBesideFile(const std::string& target) { Open(target); }
  TBesideFile(const TBesideFile&) = delete;
  TBesideFile& operator=(const TBesideFile&) = delete;
  // Removes the temporary unless it was put in place.
  ~TBesideFile() { Finish(false); }

  // Opens a temporary for target (giving up one still open); false, with
  // errno and Error() telling why, when it cannot.
  bool Open(const std::string& target, TTemporary kind = TTemporary::Unnamed);
  bool IsOpen() const { return fd_ >= 0; }
  // The temporary's descriptor, open for reading too (a file written in
  // place: for writing only).
  int Fd() const { return fd_; }
  // The file replaced: the target, or through a symbolic link the file it
  // names.
  const std::string& Target() const { return target_; }
  // Closes the file and, when ok, flushes it to the disk and puts it in
  // place of its target, then flushes the folder so that the rename lasts;
  // otherwise (or when the flush, the close, the link or the rename fails)
  // removes it. True when the target now holds the new file. A file system
  // that cannot flush (EINVAL) is taken as it is; a folder that cannot be
  // flushed leaves the new file in place.
  bool Finish(bool ok);
  // The errno of the open, the flush, the naming or the rename that failed
  // last; 0 when none did (a failed write or close is the writer's to tell).
  int Error() const { return error_; }

  // The call that flushes a file or a folder to the disk (fsync(2)); tests
  // put theirs in place to see what is flushed when. Returns the one it
  // replaces.
  using TSyncCall = int (*)(int fd);
  static TSyncCall SetSyncCall(TSyncCall call);

 private:
  int fd_ = -1;
  int error_ = 0;
  bool unnamed_ = false;
  bool inPlace_ = false;
  std::string target_;
  std::string temp_;           // a named temporary
  std::string folder_, file_;  // of the target, to name the temporary
};

}  // namespace common
