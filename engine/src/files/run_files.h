// The files of a run are put in place together. Each is written beside its
// target (BufferedFile::Replace, a temporary that has no name until it is
// put in place, so that a process killed half way leaves nothing behind)
// and held until the run ends. Then either every one replaces its target
// (a completed run, or one stopped by its caller), or, when one could not be
// written or the run failed, none does and the previous results stay
// together.
//
//   RunFileSet& files = RunFiles();
//   files.Begin();
//   ... each writer: file.Replace(path); write; files.Finish(std::move(file));
//   ... a writer that fails: files.Fail() beside its own message
//   files.Commit(messages) or files.Abandon(messages)
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "files/buffered_file.h"

namespace tesmira {

class RunFileSet {
 public:
  // A run starts: files an earlier run left held are given up.
  void Begin();

  // A written file, complete. While a run is active it is held and put in
  // place at Commit; otherwise it is put in place now. 0, or the errno of
  // the failure when it could not be written (or put in place): the caller
  // names the file, and a run then puts none in place.
  int Finish(std::unique_ptr<BufferedFile> file);
  // The same for a file owned elsewhere that stays alive, untouched, until
  // Commit or Abandon.
  int Finish(BufferedFile& file);
  // A file to delete when the run's files are put in place.
  void RemoveAtCommit(const std::string& path);
  // A file of the run could not be written (its writer names it): none is
  // put in place.
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }

  // Puts every held file in place and deletes those to delete; after a
  // failure gives them all up instead (as Abandon). Adds a text for each
  // file not put in place; true when the files are in place.
  bool Commit(std::vector<std::string>& messages);
  // Gives up every held file: the targets keep their previous files. With
  // messages, names the files not written because of a failure.
  void Abandon(std::vector<std::string>* messages = nullptr);

 private:
  struct Held {
    BufferedFile* file;
    std::unique_ptr<BufferedFile> owned;
  };
  std::vector<Held> held_;
  std::vector<std::string> removals_;
  bool active_ = false;
  bool failed_ = false;
};

// The run's set.
RunFileSet& RunFiles();

// A whole file written at once beside path and finished through RunFiles()
// (in a run, put in place with the run's other files); 0 or the errno.
int WriteRunFile(const std::string& path, const void* data, std::size_t size);

}  // namespace tesmira
