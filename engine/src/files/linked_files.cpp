// Which file a link's name means, and in what state that file is: the one
// answer Open, the link commands, the writer and the workbench's readers of a
// link take (GetLinkedFileState), and whether a model's file is held by
// another window (ModelFileInUse).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "files/model_container.h"
#include "find_file.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/store.h"
#include "tesmira/model_files.h"

namespace tesmira {
namespace {

namespace fs = std::filesystem;

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::string LinkFileNameOf(std::string_view path) {
  std::size_t s = path.find_last_of("/\\:");
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

// A name stored on another system: "C:\Proj\beta.tsm", "..\beta.tsm".
bool IsRelative(std::string_view slashed) {
  if (slashed.empty() || slashed.front() == '/') return false;
  return !(slashed.size() >= 2 && slashed[1] == ':');
}

int64_t LengthOf(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Whether a model file's header, directory and at least one of its blocks
// lie inside the file, as reading it needs (a file none of whose objects can
// be read is not read at all).
bool ReadableModelFile(const std::string& path) {
  int fd = -1;
  TTsmFileHeader h{};
  const bool header = ReadFileHeader(path, &fd, &h, false) == 1;
  bool readable = header;
  const int64_t length = fd >= 0 ? LengthOf(fd) : -1;
  if (readable && h.entryCount > 0) {
    const int64_t end = int64_t{h.directoryOffset} + int64_t{h.entryCount} * h.entrySize;
    readable = end <= length;
    bool block = false;
    for (int i = 0; readable && !block && i < h.entryCount; ++i) {
      TTsmObjectEntry e{};
      if (!ReadAt(fd, &e, std::min<int32_t>(int32_t{h.entrySize}, TsmEntrySize),
                  int64_t{h.directoryOffset} + int64_t{i} * h.entrySize))
        readable = false;
      else
        block = e.size > 0 && e.offset > 0 && int64_t{e.offset} + e.size <= length;
    }
    readable = readable && block;
  }
  CloseFd(fd);
  return readable;
}

// Whether two paths name one file.
bool SameFileOnDisk(const std::string& a, const std::string& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string ResolveLinkName(std::string_view name, const std::string& modelFolder) {
  if (name.empty()) return {};
  std::string given(name);
  std::string slashed = given;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string found;
  // A relative name is the model's neighbour first, not the program's.
  if (IsRelative(slashed) && !modelFolder.empty())
    found = common::FindFileNoCase(modelFolder + slashed);
  if (!IsRegularFile(found)) found = IsRegularFile(given) ? given : slashed;
  if (!IsRegularFile(found) && !modelFolder.empty())
    found = common::FindFileNoCase(modelFolder + LinkFileNameOf(given));
  if (!IsRegularFile(found)) return {};
  // Absolute, so that the answer holds whatever the current folder.
  std::error_code ec;
  const fs::path whole = fs::absolute(found, ec);
  return ec ? found : whole.lexically_normal().string();
}

std::string ResolveModelPath(std::string_view name) {
  const std::string& model = Files().modelPath;
  const std::string folder =
      model.empty() ? ModelFolderText() : fs::path(model).parent_path().string() + "/";
  return ResolveLinkName(name, folder);
}

TLinkedFile LinkedFileOfName(std::string_view name) {
  TLinkedFile file;
  file.path = ResolveModelPath(name);
  if (file.path.empty())
    file.state = TsmLinkMissing;
  else
    file.state = ReadableModelFile(file.path) ? TsmLinkPresent : TsmLinkUnreadable;
  return file;
}

std::string SavedLinkName(const std::string& stored, const std::string& targetFolder) {
  const std::string file = ResolveModelPath(stored);
  // A name that is gone stays as it is: the link is kept for when its file
  // comes back.
  if (file.empty() || SameFileOnDisk(ResolveLinkName(stored, targetFolder), file)) return stored;
  if (file.size() <= TsmLinkNameBytes) return file;
  // Too long for the table: a name relative to the saved model's folder
  // (looked for there first), or its name alone beside it, finds it too.
  std::string folder = targetFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string relative = fs::path(file).lexically_relative(folder).string();
  for (const std::string& name : {relative, LinkFileNameOf(file)})
    if (!name.empty() && name.size() <= TsmLinkNameBytes &&
        SameFileOnDisk(ResolveLinkName(name, targetFolder), file))
      return name;
  // None fits: the stored name stays, and the saved model may not find the
  // file (the window names such links after the save).
  return stored;
}

bool SameLinkedFile(std::string_view stored, const std::string& file) {
  return SameFileOnDisk(ResolveModelPath(stored), file);
}

bool HeldByOther(const std::string& path) {
  if (!IsRegularFile(path)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The open model's own file (by whatever name it goes now) is ours.
  struct stat file {
  }, own{};
  const int modelFd = Files().modelFd;
  const bool ours = modelFd >= 0 && fstat(fd, &file) == 0 && fstat(modelFd, &own) == 0 &&
                    file.st_dev == own.st_dev && file.st_ino == own.st_ino;
  const bool held = !ours && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace tesmira

using namespace tesmira;

extern "C" {

TESMIRA_API int32_t GetLinkedFileState(int32_t n, int32_t kind, char* path, int32_t size) {
  return tesmira::Guarded<int32_t>(-1, [&]() -> int32_t {
    if (path && size > 0) path[0] = '\0';
    ContainerState& f = Files();
    EnsureDirectory();
    int link = n;
    if (kind != 0) {
      const int slot = FindEntry(n, kind);
      link = slot > 0 ? f.entries[static_cast<std::size_t>(slot)].link : 0;
    }
    if (link < 1 || link > f.linkCount) return -1;
    const TLinkedFile file = LinkedFileOfName(f.links[static_cast<std::size_t>(link)]);
    CopyOut(path, size, file.path);
    return file.state;
  });
}

TESMIRA_API int32_t ModelFileInUse(const char* fileName) {
  return tesmira::Guarded<int32_t>(
      0, [&]() -> int32_t { return fileName && HeldByOther(fileName) ? 1 : 0; });
}

}  // extern "C"
