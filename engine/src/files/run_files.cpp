/*
 * Holds the files of a run in one process-wide set: Begin starts a run, Finish flushes each
 * written file and holds it, and Commit deletes the paths given to RemoveAtCommit, then closes
 * every held file. A failed flush or a Fail call turns Commit into Abandon, which discards them
 * all.
 */
#include "files/run_files.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace tesmira {

RunFileSet& RunFiles() {
  static RunFileSet set;
  return set;
}

void RunFileSet::Begin() {
  // Files still held from a run that never reached Commit or Abandon are discarded first.
  Abandon();
  active_ = true;
  failed_ = false;
}

int RunFileSet::Finish(std::unique_ptr<BufferedFile> file) {
  if (!file) return EIO;
  BufferedFile& f = *file;
  const int error = Finish(f);
  // Finish(f) has just pushed this file's entry, so back() is that entry.
  if (error == 0 && active_) held_.back().owned = std::move(file);
  return error;
}

int RunFileSet::Finish(BufferedFile& file) {
  if (!active_) {
    if (file.Close()) return 0;
    // A failed Close with no recorded errno still reports EIO.
    return file.Error() != 0 ? file.Error() : EIO;
  }
  if (!file.Flush()) {
    const int error = file.Error();
    file.Discard();
    // One failed file marks the whole run, so Commit discards the others too.
    failed_ = true;
    return error != 0 ? error : EIO;
  }
  held_.push_back({&file, nullptr});
  return 0;
}

void RunFileSet::RemoveAtCommit(const std::string& path) { removals_.push_back(path); }

bool RunFileSet::Commit(std::vector<std::string>& messages) {
  if (failed_) {
    Abandon(&messages);
    return false;
  }
  // Cleared first, so a Finish after Commit closes its file at once.
  active_ = false;
  for (const std::string& path : removals_) std::remove(path.c_str());
  removals_.clear();
  // Each is complete: only putting it in place (a rename) can fail now.
  bool ok = true;
  for (Held& h : held_) {
    if (h.file->Close()) continue;
    ok = false;
    messages.push_back("Failed to write " + h.file->Path() + ": " + ErrorText(h.file->Error()));
  }
  held_.clear();
  return ok;
}

void RunFileSet::Abandon(std::vector<std::string>* messages) {
  std::string names;
  for (Held& h : held_) {
    if (!names.empty()) names += ", ";
    names += h.file->Path();
    h.file->Discard();
  }
  if (messages)
    messages->push_back(names.empty() ? "No file of the run was written, the previous files stay"
                                      : "Not written either, the previous files stay: " + names);
  held_.clear();
  removals_.clear();
  active_ = false;
}

int WriteRunFile(const std::string& path, const void* data, std::size_t size) {
  auto f = std::make_unique<BufferedFile>();
  // A file that cannot be created never reaches the set and does not mark the run failed.
  if (int error = f->Replace(path); error != 0) return error;
  f->Write(data, size);
  return RunFiles().Finish(std::move(f));
}

}  // namespace tesmira
