// The model and output file container: header defaults and reader, the
// writer of model, extract and output files, the directory reader and the
// file-kind probe.
//
// A file is always written whole into a temporary file beside the target,
// synced and renamed over it, so a failed save leaves the previous file as it
// was. The data blocks go out in one buffered sequential stream; header, link
// table and directory follow with one positional write at offset 0.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ascii_text.h"
#include "beside_file.h"
#include "files/block_checks.h"
#include "files/buffered_file.h"
#include "files/container_blocks.h"
#include "files/model_container.h"
#include "files/result_files.h"
#include "files/sample_files.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/node_references.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "tesmira/model.h"
#include "tesmira/structures.h"

namespace tesmira {
namespace {

// Indexed by model type 0..4; TypeName gives an empty name for any other type.
constexpr std::string_view kTypeNames[5] = {"Unspecified", "FAULT TREE", "FORMULA", "ZOZIVOR",
                                            "CUSTOM"};
// An output file is recognised by this text anywhere in its header's description.
constexpr std::string_view kOutputMark = "Simulation Output file for the model ";
constexpr std::string_view kExtractMark = "Extract file for the model ";
// The data design version of files whose nodes have the old layout.
constexpr double kOldLayoutVersion = 1.0;

// Test hook: -1 means off. Otherwise each BlockStream fails with ENOSPC once this many bytes went
// out, and every WriteAt fails at once.
int64_t g_faultAfter = -1;

// Why the last WriteTSMFile failed, for RetrieveWriteErrorMessage.
std::string& ContainerWriteError() {
  // Kept between calls so RetrieveWriteErrorMessage can read the reason after WriteTSMFile
  // returned.
  static std::string text;
  return text;
}

std::string_view TypeName(int type) {
  return type >= 0 && type <= 4 ? kTypeNames[type] : std::string_view();
}

bool IsOutputHeader(const TTsmFileHeader& h) {
  return ShortStringView(h.description).find(kOutputMark) != std::string_view::npos;
}

std::string ModelBaseName() {
  TModelRecord* m = Model();
  if (!m) return {};
  return std::string(BaseNameOf(ShortStringView(m->fileName)));
}

// The header's description from a text that holds the model's file name: cut
// to its field, it keeps whole letters.
void SetDescription(TTsmFileHeader& h, const std::string& text) {
  SetShortString(h.description, std::string_view(text).substr(0, LetterCut(text, 100)));
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  // When the path cannot be made absolute it is returned unchanged. Normalising removes "." and
  // "..", so "/m/./a.tsm" and "/m/a.tsm" compare as the same name.
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return p.lexically_normal().string();
}

int64_t FileLength(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// A write-only stream into a file: one large buffer, sticky failure, and the
// test hook that fails it after a number of bytes.
class BlockStream {
 public:
  // Position counts every byte passed to Write, buffered or not, as an offset from the start of
  // the descriptor's writing.
  explicit BlockStream(int fd) : fd_(fd) { buffer_.reserve(kBuffer); }
  bool Write(const void* data, std::size_t size) {
    if (failed_) return false;
    const char* p = static_cast<const char*>(data);
    // A piece that would overflow the buffer flushes it first, so bytes reach the file in order;
    // pieces of 1 MiB or more then go straight to the file.
    if (buffer_.size() + size > kBuffer && !Flush()) return false;
    if (size >= kBuffer) return Raw(p, size);
    buffer_.insert(buffer_.end(), p, p + size);
    position_ += static_cast<int64_t>(size);
    return true;
  }
  bool Zeros(std::size_t size) {
    static const char zero[4096] = {};
    while (size > 0) {
      std::size_t n = std::min(size, sizeof zero);
      if (!Write(zero, n)) return false;
      size -= n;
    }
    return true;
  }
  bool Flush() {
    if (failed_) return false;
    std::vector<char> pending;
    pending.swap(buffer_);
    buffer_.reserve(kBuffer);
    // Position is moved back by the pending bytes because Raw adds each byte again as it goes out.
    // After a failure, Position therefore counts only the bytes actually written.
    int64_t before = position_ - static_cast<int64_t>(pending.size());
    position_ = before;
    return Raw(pending.data(), pending.size());
  }
  int64_t Position() const { return position_; }
  bool Failed() const { return failed_; }
  // The errno of the write that failed.
  int Error() const { return error_; }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;
  bool Raw(const char* p, std::size_t size) {
    while (size > 0) {
      std::size_t n = size;
      if (g_faultAfter >= 0) {
        // Writes are cut so that written_ stops exactly at the limit, and the next pass fails:
        // limit 1000, 900 written and 500 more to write gives 100 bytes, then ENOSPC.
        if (written_ >= g_faultAfter) return Fail(ENOSPC);
        n = static_cast<std::size_t>(
            std::min<int64_t>(static_cast<int64_t>(n), g_faultAfter - written_));
      }
      ssize_t w = ::write(fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      // A write that takes nothing is reported as ENOSPC, since looping on it would make no
      // progress.
      if (w <= 0) return Fail(w < 0 ? errno : ENOSPC);
      p += w;
      size -= static_cast<std::size_t>(w);
      written_ += w;
      position_ += w;
    }
    return true;
  }
  bool Fail(int error) {
    failed_ = true;
    error_ = error;
    return false;
  }
  int fd_;
  std::vector<char> buffer_;
  int64_t position_ = 0;
  int64_t written_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

// False with errno set when the bytes could not all be written.
bool WriteAt(int fd, const void* data, std::size_t size, int64_t offset) {
  if (g_faultAfter >= 0) {
    errno = ENOSPC;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t w = ::pwrite(fd, p, size, offset);
    if (w < 0 && errno == EINTR) continue;
    // A pwrite that takes nothing sets ENOSPC, so the caller's error text never reads as a
    // success.
    if (w == 0) errno = ENOSPC;
    if (w <= 0) return false;
    p += w;
    size -= static_cast<std::size_t>(w);
    offset += w;
  }
  return true;
}

// Row j of an output file that was loaded (its entry still names the block in
// the open file).
bool ReadLoadedRow(const TTsmObjectEntry& e, std::vector<char>& out) {
  ContainerState& f = Files();
  // The rows are read from the output file's handle when there is one, otherwise from the model's
  // handle.
  int fd = f.outputFd >= 0 ? f.outputFd : f.modelFd;
  // An entry that never came from a file (offset 0) has no row to read.
  if (fd < 0 || e.offset <= 0 || e.size <= 0 || e.size > CorrelationDataSize || e.size % 4 != 0)
    return false;
  out.resize(static_cast<std::size_t>(e.size));
  return ReadAt(fd, out.data(), e.size, e.offset);
}

constexpr std::string_view kTooLarge = "the model is larger than a model file can hold (2 GB)";

// Writes the container for the planned entries into fd; false on any
// failure, with why telling the reason.
bool WriteContainer(int fd, std::vector<PlannedEntry>& plan, bool outputFile,
                    const std::vector<std::string>& linkNames, std::string& why) {
  ContainerState& f = Files();
  TTsmFileHeader& h = f.header;
  // Link records on disk are limited to 0..TsmMaxLinks, whatever the link count says.
  const int links = std::clamp(f.linkCount, 0, static_cast<int>(TsmMaxLinks));
  const int64_t linkOffset = 4 + TsmHeaderLength;
  // Layout: a 4-byte header length, the header, the link records, the directory, then the data.
  // With 2 links and 10 entries, the directory starts two link records after the header, and the
  // data ten entry sizes after that.
  const int64_t directoryOffset = linkOffset + int64_t{links} * TsmLinkRecordSize;
  const int64_t firstData = directoryOffset + static_cast<int64_t>(plan.size()) * TsmEntrySize;
  // Header offsets are 32-bit, so the layout must end below 2 GB.
  if (firstData > INT32_MAX) {
    why = kTooLarge;
    return false;
  }
  BlockStream out(fd);
  // The zeros hold the place of the header, link table and directory, so each block's offset is
  // final when it is written; the real head goes over them at the end.
  out.Zeros(static_cast<std::size_t>(firstData));
  bool hasRows = std::any_of(plan.begin(), plan.end(), [](const PlannedEntry& p) {
    return p.entry.kind == ObjCorrelationData;
  });
  // Slot 0 stays empty so that correlation row j sits at index j. The index is rebuilt only when
  // the plan holds rows.
  if (hasRows) f.corrIndex.assign(1, TTsmObjectEntry{});
  int row = 0;
  std::vector<char> loaded;
  for (PlannedEntry& p : plan) {
    TTsmObjectEntry& e = p.entry;
    if (out.Position() > INT32_MAX) {
      why = kTooLarge;
      return false;
    }
    e.offset = static_cast<int32_t>(out.Position());
    if (e.kind == ObjCorrelationData) {
      ++row;
      void* data = nullptr;
      // Rows are computed (1-based) only for an output file. Otherwise the row of the file that
      // was loaded is copied; failing both, the entry keeps its offset with size 0.
      int32_t bytes = outputFile ? Compute_corr_data(row, &data) : 0;
      if (bytes > 0 && data) {
        e.size = bytes;
        out.Write(data, static_cast<std::size_t>(bytes));
      } else if (ReadLoadedRow(f.entries[p.slot], loaded)) {
        e.size = static_cast<int32_t>(loaded.size());
        out.Write(loaded.data(), loaded.size());
      } else {
        e.size = 0;
      }
      // The index records where the row now lies in the new file, as a registered entry.
      TTsmObjectEntry index = e;
      index.state = TsmRegistered;
      f.corrIndex.push_back(index);
    } else if (e.size > 0) {
      out.Write(p.data, static_cast<std::size_t>(e.size));
    }
    // Distributions and rows stay on disk and are registered; every other object counts as in
    // memory.
    e.state =
        (e.kind == ObjDistribution || e.kind == ObjCorrelationData) ? TsmRegistered : TsmInMemory;
    e.link = 0;
    e.memoryRef = 0;
    e.selected = 1;
    e.duplicate = 0;
    // After a failed write the remaining blocks are skipped, and the Flush below reports the
    // error.
    if (out.Failed()) break;
  }
  if (!out.Flush()) {
    why = ErrorText(out.Error());
    return false;
  }

  h.entrySize = TsmEntrySize;
  h.entryCount = static_cast<int32_t>(plan.size());
  h.linkCount = links;
  h.linkTableOffset = static_cast<int32_t>(linkOffset);
  h.linkRecordSize = TsmLinkRecordSize;
  h.directoryOffset = static_cast<int32_t>(directoryOffset);
  h.firstDataOffset = static_cast<int32_t>(firstData);
  std::fill(std::begin(h.kindCounts), std::end(h.kindCounts), int16_t{0});
  // Kinds are 1-based: kind k is counted at index k-1.
  for (const PlannedEntry& p : plan) ++h.kindCounts[p.entry.kind - 1];
  // Files of the old node design carry version 1.0 instead of the current one.
  h.designVersion = Design2() ? GetDataDesignVersion() : kOldLayoutVersion;

  std::vector<unsigned char> head(static_cast<std::size_t>(firstData), 0);
  int32_t length = TsmHeaderLength;
  // The leading 4 bytes hold the header length; ReadFileHeader refuses a file whose length is out
  // of range.
  std::memcpy(head.data(), &length, 4);
  std::memcpy(head.data() + 4, &h, sizeof h);
  // Link names are 1-based; index 0 of linkNames is not written.
  for (int j = 1; j <= links; ++j)
    SetShortString(head.data() + linkOffset + int64_t{j - 1} * TsmLinkRecordSize, TsmLinkNameBytes,
                   linkNames[static_cast<std::size_t>(j)]);
  for (std::size_t i = 0; i < plan.size(); ++i)
    std::memcpy(head.data() + directoryOffset + static_cast<int64_t>(i) * TsmEntrySize,
                &plan[i].entry, TsmEntrySize);
  // The whole head, zeros included, is written at offset 0 over the placeholders.
  if (WriteAt(fd, head.data(), head.size(), 0)) return true;
  why = ErrorText(errno);
  return false;
}

// Writes into a temporary file beside the target and renames it over the
// target; false (the target untouched) on any failure, with why telling
// the reason.
bool ReplaceFile(const std::string& target, std::vector<PlannedEntry>& plan, bool outputFile,
                 const std::vector<std::string>& linkNames, std::string& why) {
  common::TBesideFile beside(target);
  if (!beside.IsOpen()) {
    why = ErrorText(beside.Error());
    return false;
  }
  const bool ok = WriteContainer(beside.Fd(), plan, outputFile, linkNames, why);
  // Finish renames only when the write succeeded, and otherwise removes the beside file.
  if (beside.Finish(ok)) return true;
  // The reason of a failed write is kept; this line covers a write that succeeded but whose rename
  // failed.
  if (ok) why = ErrorText(beside.Error());
  return false;
}

// Why an existing target may not be replaced: not writable, not a file, or
// held open by another program.
std::string RefusalReason(const std::string& full) {
  // Tests run from the most specific reason down; once the file can be opened for reading, only
  // the refused lock is left to explain the refusal.
  if (::access(full.c_str(), W_OK) != 0) return ErrorText(errno);
  struct stat st {};
  if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ErrorText(EISDIR);
  if (::stat(full.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "it is not a regular file";
  const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorText(errno);
  ::close(fd);
  return "the file is in use by another program";
}

void ApplyDisplaySettings(const TTsmFileHeader& h) {
  ContainerState& f = Files();
  int sum = 0;
  for (int k = 0; k < 5; ++k) sum += h.display[k];
  // All five settings 0 resets only the first one and leaves the rest as they were.
  if (sum == 0) {
    f.display[0] = 0;
    return;
  }
  for (int k = 0; k < 5; ++k)
    if (h.display[k] != TsmDisplayNotSet) f.display[k] = h.display[k];
  f.display[1] = std::min<int16_t>(f.display[1], 2);
}

}  // namespace

void SetWriteFaultAfter(int64_t bytes) { g_faultAfter = bytes; }

const std::vector<UnreadObject>& UnreadObjects() { return Files().unread; }

std::string CurrentModelPath() {
  // Whole, where the model record cannot hold a deep folder.
  if (!Files().modelPath.empty()) return Files().modelPath;
  TModelRecord* m = Model();
  if (!m || m->fileName[0] == 0) return {};
  // Otherwise the model folder joined with the stored file name; empty when there is no model or
  // no name.
  return ModelFolderText() + std::string(ShortStringView(m->fileName));
}

int OpenLocked(const std::string& path, bool exclusive) {
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // Only regular files are taken. The lock is non-blocking, so a file locked against us fails at
  // once instead of waiting. An exclusive lock also refuses a file another program holds with a
  // shared lock.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void CloseFd(int fd) {
  if (fd >= 0) ::close(fd);
}

bool ReadAt(int fd, void* buffer, int64_t size, int64_t offset) {
  if (fd < 0 || size < 0 || offset < 0) return false;
  char* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t r = ::pread(fd, p, static_cast<std::size_t>(size), offset);
    if (r < 0 && errno == EINTR) continue;
    // A read that ends before size bytes (end of file) fails.
    if (r <= 0) return false;
    p += r;
    size -= r;
    offset += r;
  }
  return true;
}

int ReadFileHeader(const std::string& fileName, int* fd, TTsmFileHeader* header, bool apply) {
  *fd = OpenLocked(fileName, apply);
  // The bare name in the current folder serves only a name that is not
  // found: a file that is there but held by another window is not taken for
  // another folder's file of the same name.
  struct stat named {};
  // Only a name that does not exist falls back to its bare file name in the current folder.
  if (*fd < 0 && ::stat(fileName.c_str(), &named) != 0 && errno == ENOENT) {
    std::string_view bare = fileName;
    std::size_t slash = bare.find_last_of("/\\");
    if (slash != std::string_view::npos)
      *fd = OpenLocked(std::string(bare.substr(slash + 1)), apply);
  }
  // With a null header only the file is opened, and the descriptor is left to the caller.
  if (!header) return 0;
  if (*fd < 0) return TsmReadCannotOpen;
  // Defaults first, so a stored header shorter than TsmHeaderLength leaves its last fields at
  // their defaults.
  InitFileHeader(header);
  int32_t length = 0;
  if (!ReadAt(*fd, &length, 4, 0)) return TsmReadShort;
  // Accepted lengths run from 232 to 924; a longer header is read only up to TsmHeaderLength.
  if (!(length > 231 && length < 925)) return TsmReadImplausible;
  if (!ReadAt(*fd, header, std::min<int32_t>(length, TsmHeaderLength), 4)) return TsmReadShort;
  const TTsmFileHeader& h = *header;
  if (h.linkCount < 0 || h.linkCount > TsmMaxDeclaredLinks) return TsmReadImplausible;
  if (!std::isfinite(h.designVersion)) return TsmReadImplausible;
  // A file whose design version is one or more above ours is refused: against 2.3, version 3.3 is
  // refused and 3.2 read.
  if (h.designVersion - GetDataDesignVersion() >= 1.0) return TsmReadNewerVersion;
  if (h.entryCount < 0 || h.entryCount > TsmMaxFileEntries) return TsmReadImplausible;
  if (h.entryCount > 0 && (h.entrySize <= 0 || h.directoryOffset < 0)) return TsmReadImplausible;
  if (h.linkCount > 0 && (h.linkRecordSize <= 0 || h.linkTableOffset < 0))
    return TsmReadImplausible;
  if (apply) {
    // A model that already holds nodes keeps their layout: blocks of the other
    // layout are then refused by their size.
    if (NodeCount() == 0) Set_model_dep_type(h.designVersion);
    ApplyDisplaySettings(h);
    int type = GetModelType();
    // For types 1..3 the header gets the type's name; other types keep the name stored in the
    // file.
    if (type >= 1 && type <= 3) SetShortString(Files().header.modelTypeName, TypeName(type));
  }
  return 1;
}

namespace {

// The body of WriteTSMFile; why receives the reason of a failure.
int32_t WriteModelContainer(const char* fileName, std::string& why) {
  ContainerState& f = Files();
  EnsureDirectory();
  // The extract flag is reset at once, even when the write fails, so each extract needs
  // SetExtractState again.
  const bool extract = f.extract;
  f.extract = false;
  std::string target = fileName ? fileName : "";
  if (target.empty() || !Model()) {
    why = target.empty() ? "no file name was given" : "there is no model";
    return TsmWriteFailed;
  }
  const bool outputFile = IsOutputHeader(f.header);
  TShortString100 savedDescription;
  // Kept so that an extract mark or a refused write leaves the description as it was.
  std::memcpy(savedDescription, f.header.description, sizeof savedDescription);
  const std::string full = Absolute(target);
  const std::string own = CurrentModelPath();
  if (extract && !own.empty() && common::SameNameAscii(full, Absolute(own))) {
    why = "an extract is not written over its own model";
    return TsmWriteFailed;
  }
  if (extract) SetDescription(f.header, std::string(kExtractMark) + ModelBaseName());
  if (f.outputFd >= 0 && !outputFile) {
    // When the output handle is also the model's handle, both are dropped together, so it is never
    // closed twice.
    if (f.modelFd == f.outputFd) f.modelFd = -1;
    CloseFd(f.outputFd);
    f.outputFd = -1;
  }
  // The handle through which a report reads the rows of the last output
  // file is ours: it must not refuse the next run's output file. It is
  // opened again when a report next needs it.
  if (f.outputFd >= 0 && f.outputFd != f.modelFd && !f.outputName.empty() &&
      common::SameNameAscii(full, Absolute(f.outputName))) {
    CloseFd(f.outputFd);
    f.outputFd = -1;
  }
  // The existing target must be writable (the rename would replace it
  // anyway) and not held open by another program; the model's own file is
  // locked by its handle here.
  if (::access(full.c_str(), F_OK) == 0) {
    bool refused = ::access(full.c_str(), W_OK) != 0;
    // The model's own file is not probed: the handle held here keeps an exclusive lock on it,
    // which would make the probe fail.
    if (!refused &&
        !(f.modelFd >= 0 && !own.empty() && common::SameNameAscii(full, Absolute(own)))) {
      int probe = OpenLocked(full, true);
      refused = probe < 0;
      CloseFd(probe);
    }
    if (refused) {
      std::memcpy(f.header.description, savedDescription, sizeof savedDescription);
      why = RefusalReason(full);
      return TsmWriteFailed;
    }
  }

  // Entries 0..length are restored after the write, so selection and states changed for it do not
  // stay in the model.
  std::vector<TTsmObjectEntry> savedEntries(f.entries.begin(), f.entries.begin() + f.length + 1);
  f.header.entrySize = TsmEntrySize;
  bool unselected = false;
  for (int k = 1; k <= f.length; ++k)
    if (IsLiveOf(f.entries[k], 0) && !f.entries[k].selected) unselected = true;
  // Node variables are selected for an extract, and when some live entry is unselected.
  if (extract || unselected) SelectNodeVariables();
  // Display settings that are set go into the header; unset ones keep what the header held.
  for (int k = 0; k < 5; ++k)
    if (f.display[k] != TsmDisplayNotSet) f.header.display[k] = f.display[k];

  std::vector<PlannedEntry> plan = PlanEntries();
  // Each link keeps the file it reads now, wherever the model goes.
  std::vector<std::string> linkNames(static_cast<std::size_t>(f.linkCount) + 1);
  const std::string targetFolder = std::filesystem::path(full).parent_path().string() + "/";
  for (int j = 1; j <= f.linkCount; ++j)
    linkNames[static_cast<std::size_t>(j)] =
        SavedLinkName(f.links[static_cast<std::size_t>(j)], targetFolder);
  const bool ok = ReplaceFile(full, plan, outputFile, linkNames, why);
  int32_t result = ok ? static_cast<int32_t>(plan.size()) : TsmWriteFailed;
  // After a plain model save, the new file becomes the model's locked handle and name, and the
  // links keep the names they were saved with. Extracts and output files change none of this.
  if (ok && !outputFile && !extract) {
    CloseFd(f.modelFd);
    f.modelFd = OpenLocked(full, true);
    SetModelFileNameText(full);
    f.modelPath = full;
    for (int j = 1; j <= f.linkCount; ++j)
      f.links[static_cast<std::size_t>(j)] = linkNames[static_cast<std::size_t>(j)];
  }
  std::copy(savedEntries.begin(), savedEntries.end(), f.entries.begin());
  // The header's entry count is set back to the model's own count, since the write set it to the
  // plan's size.
  f.header.entryCount = f.length;
  if (extract) std::memcpy(f.header.description, savedDescription, sizeof savedDescription);
  return result;
}

}  // namespace
}  // namespace tesmira

using namespace tesmira;

extern "C" {

TESMIRA_API void InitFileHeader(TTsmFileHeader* header) {
  tesmira::GuardedVoid([&] {
    if (!header) return;
    TTsmFileHeader& h = *header;
    // Defaults come from the current model's design version and type; every display setting starts
    // unset.
    h.designVersion = GetDataDesignVersion();
    h.modelType = GetModelType();
    SetShortString(h.modelTypeName, TypeName(h.modelType));
    SetShortString(h.description, "");
    h.linkCount = 0;
    h.linkTableOffset = 0;
    h.linkRecordSize = TsmLinkRecordSize;
    h.entryCount = 0;
    h.entrySize = TsmEntrySize;
    h.directoryOffset = 0;
    std::fill(std::begin(h.kindCounts), std::end(h.kindCounts), int16_t{0});
    std::fill(std::begin(h.display), std::end(h.display), int16_t{TsmDisplayNotSet});
  });
}

TESMIRA_API TTsmFileHeader* CurrentFileHeader(void) {
  return tesmira::Guarded<TTsmFileHeader*>(nullptr, [&]() -> TTsmFileHeader* {
    ContainerState& f = Files();
    // Counts are refreshed before returning. The pointer is to the shared header, which later
    // calls change.
    f.header.entryCount = f.length;
    f.header.linkCount = f.linkCount;
    return &f.header;
  });
}

TESMIRA_API void GetDisplaySettings(int16_t settings[5]) {
  tesmira::GuardedVoid([&] {
    if (settings) std::memcpy(settings, Files().display, sizeof Files().display);
  });
}

TESMIRA_API void SetDisplaySettings(const int16_t settings[5]) {
  tesmira::GuardedVoid([&] {
    if (settings) std::memcpy(Files().display, settings, sizeof Files().display);
  });
}

TESMIRA_API int32_t SetExtractState(int32_t flag) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    Files().extract = flag != 0;
    // Returns the state now held: 1 for any nonzero flag, 0 otherwise.
    return Files().extract ? 1 : 0;
  });
}

TESMIRA_API void SetFileHeader(const TTsmFileHeader* header) {
  tesmira::GuardedVoid([&] {
    if (!header) return;
    ContainerState& f = Files();
    std::memmove(&f.header, header, sizeof f.header);
    // The type is passed through SetModelType and then read back, so the header holds
    // GetModelType's value and its matching name.
    SetModelType(f.header.modelType);
    int type = GetModelType();
    f.header.modelType = type;
    SetShortString(f.header.modelTypeName, TypeName(type));
  });
}

TESMIRA_API int32_t WriteTSMFile(const char* fileName) {
  // A model without objects writes 0 entries: failure is told apart from it.
  std::string& why = ContainerWriteError();
  why.clear();
  return tesmira::Guarded<int32_t>(TsmWriteFailed, [&]() -> int32_t {
    try {
      return WriteModelContainer(fileName, why);
    } catch (...) {
      why = ExceptionText(std::current_exception());
      throw;
    }
  });
}

TESMIRA_API void RetrieveWriteErrorMessage(char* out) {
  tesmira::GuardedVoid([&] {
    // At most 256 bytes are copied out.
    if (out) CopyOut(out, 256, ContainerWriteError());
  });
}

TESMIRA_API int32_t WriteTSOFile(const char* fileName) {
  ContainerWriteError().clear();
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    // Without both sample lists and a model there is nothing to write, and the result is 0.
    if (!InputSampleList() || !OutputSampleList() || !Model()) return 0;
    // The results of a run that did not finish are not the ones on disk:
    // the previous output file stays with the previous sample files.
    if (RunUnfinished()) {
      std::string& message = LastRunMessage();
      if (!message.empty()) message += "; ";
      message += "The output file " + std::string(fileName ? fileName : "") +
                 " was not written: the last run did not finish";
      return 0;
    }
    const TTsmFileHeader savedHeader = f.header;
    const int savedLength = f.length;
    // Header, entries and object pointers are restored afterwards, so the result entries appended
    // below exist only for this write.
    std::vector<TTsmObjectEntry> savedEntries(f.entries.begin(), f.entries.begin() + f.length + 1);
    std::vector<void*> savedObjects(f.objects.begin(), f.objects.begin() + f.length + 1);

    InitFileHeader(&f.header);
    f.header.modelType = savedHeader.modelType;
    std::memcpy(f.header.modelTypeName, savedHeader.modelTypeName, sizeof f.header.modelTypeName);
    SetDescription(f.header, std::string(kOutputMark) + ModelBaseName());
    const int inputs = std::clamp<int>(int{InputSampleList()->count}, 0, MaxSampleListEntries);
    const int outputs = std::clamp<int>(int{OutputSampleList()->count}, 0, MaxSampleListEntries);
    // One sample data, one distribution per output, user quantiles, both sample lists, one
    // correlation row per input and output, and the results: 3 inputs and 2 outputs give
    // 1+2+1+1+1+5+1 = 12 entries.
    bool registered = Create_TSMObject(ObjSampleData, nullptr) > 0;
    for (int k = 0; k < outputs; ++k)
      registered = registered && Create_TSMObject(ObjDistribution, nullptr) > 0;
    registered = registered && Create_TSMObject(ObjUserDistribution, nullptr) > 0;
    registered = registered && Create_TSMObject(ObjInputSample, nullptr) > 0;
    registered = registered && Create_TSMObject(ObjOutputSample, nullptr) > 0;
    for (int k = 0; k < inputs + outputs; ++k)
      registered = registered && Create_TSMObject(ObjCorrelationData, nullptr) > 0;
    registered = registered && Create_TSMObject(ObjSampleResults, nullptr) > 0;
    int32_t result = 0;
    // Result entries of an output file that was opened are replaced by this run's.
    for (int k = 1; k <= savedLength; ++k)
      if (f.entries[k].kind >= ObjSampleData && f.entries[k].kind <= ObjSampleResults)
        f.entries[k].state = TsmDeleted;
    if (registered) {
      // Everything is selected, so the model's objects are written along with the run's results.
      Mark_AllTSMObjectsSelected(true);
      // The output mark set above makes WriteTSMFile treat this file as an output file.
      result = WriteTSMFile(fileName);
    } else {
      // A registration that fails is reported as lack of memory.
      ContainerWriteError() = ErrorText(ENOMEM);
    }
    // Later reports read their rows from this file. The previous handle is closed, unless it is
    // also the model's, and a new one is opened when a report needs it.
    if (result > 0) {
      SetCorrDataSource(&CorrRowFromOutputFile);
      if (f.outputFd != f.modelFd) CloseFd(f.outputFd);
      f.outputFd = -1;
      f.outputName = Absolute(fileName);
    }
    f.header = savedHeader;
    f.length = savedLength;
    std::copy(savedEntries.begin(), savedEntries.end(), f.entries.begin());
    std::copy(savedObjects.begin(), savedObjects.end(), f.objects.begin());
    // Slots past the model's own entries are cleared, so the appended result entries vanish.
    for (std::size_t k = static_cast<std::size_t>(savedLength) + 1; k < f.entries.size(); ++k) {
      f.entries[k] = TTsmObjectEntry{};
      f.objects[k] = nullptr;
    }
    RecountKinds();
    // An output file always holds entries: 0 stays the one failure code.
    return std::max(result, 0);
  });
}

TESMIRA_API int32_t ReadTSMFile(const char* fileName, int32_t level, int32_t linkIndex) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    std::string name = fileName ? fileName : "";
    // Only levels 0 (the model) and 1 (a linked file) are read, so links inside linked files are
    // not followed.
    if (level >= 2 || level < 0 || name.empty() || linkIndex < 0) return 0;
    // Only the model's own file fills the shared header and applies its settings; a linked file's
    // header is read into a temporary.
    const bool top = level == 0 && linkIndex == 0;
    TTsmFileHeader temporary{};
    TTsmFileHeader& h = top ? f.header : temporary;
    const int previousFd = f.modelFd;
    int fd = -1;
    int result = ReadFileHeader(name, &fd, &h, top);
    const int32_t fileEntries = h.entryCount;
    const int64_t fileLength = fd >= 0 ? FileLength(fd) : -1;
    // Entries read from this file are appended after those already loaded, starting at this slot.
    const int firstSlot = f.length + 1;
    const bool wasLoading = ModelLoading();
    // The unread list is reset only for the top file, so failures in linked files add to it.
    if (level == 0) f.unread.clear();
    const std::size_t unreadBefore = f.unread.size();
    if (result == 1) {
      SetModelLoading(true, !top);
      f.overflowWarned = false;
      // The directory.
      const int64_t entryEnd = int64_t{h.directoryOffset} + int64_t{h.entryCount} * h.entrySize;
      // The whole directory must lie inside the file before any entry is read.
      if (h.entryCount > 0 && entryEnd > fileLength) result = TsmReadShort;
      // Once TsmMaxEntries slots are used, the remaining entries are not read and no failure is
      // reported.
      for (int i = 1; result == 1 && i <= h.entryCount && f.length < TsmMaxEntries; ++i) {
        TTsmObjectEntry e{};
        // Only up to TsmEntrySize bytes of each entry are read: longer stored entries are cut, and
        // shorter ones leave the rest zero.
        if (!ReadAt(fd, &e, std::min<int32_t>(int32_t{h.entrySize}, TsmEntrySize),
                    int64_t{h.directoryOffset} + int64_t{i - 1} * h.entrySize)) {
          result = TsmReadShort;
          break;
        }
        e.link = linkIndex;
        e.memoryRef = 0;
        // The model's own objects stay selected, so that saving an opened
        // model writes them again.
        e.selected = linkIndex == 0 ? 1 : 0;
        e.state = TsmRegistered;
        e.duplicate = 0;
        ++f.length;
        f.entries[static_cast<std::size_t>(f.length)] = e;
        f.objects[static_cast<std::size_t>(f.length)] = nullptr;
      }
      if (result == 1 && f.length >= firstSlot) {
        result = LoadBlocks(fd, firstSlot, f.length, fileLength) < 0 ? TsmReadNoMemory : 1;
        // A file none of whose objects could be read is not opened.
        const auto appended = static_cast<std::size_t>(f.length - firstSlot + 1);
        // When every appended entry ended up unread (5 entries, 5 new unread objects), the file
        // counts as implausible.
        if (result == 1 && f.unread.size() - unreadBefore == appended) result = TsmReadImplausible;
        if (result == 1) ForgetUnreadResults(unreadBefore);
      }
      if (result < 0) {
        // On failure the slots this file appended are cleared and the count is set back, leaving
        // the model as it was.
        for (int k = firstSlot; k <= f.length; ++k) {
          f.entries[static_cast<std::size_t>(k)] = TTsmObjectEntry{};
          f.objects[static_cast<std::size_t>(k)] = nullptr;
        }
        f.length = firstSlot - 1;
      }
      RecountKinds();
      SetModelLoading(wasLoading, false);
    }
    if (result == 1 && top) {
      // The model's own file: it stays open (and locked) as the model's handle.
      if (previousFd >= 0 && previousFd != fd && previousFd != f.outputFd) CloseFd(previousFd);
      f.modelFd = fd;
      fd = -1;
      const int links = std::min<int>(int{h.linkCount}, TsmMaxLinks);
      f.linkCount = 0;
      for (int j = 1; j <= links; ++j) {
        unsigned char record[TsmLinkRecordSize] = {};
        int size = std::min<int32_t>(int32_t{h.linkRecordSize}, TsmLinkRecordSize);
        if (!ReadAt(f.modelFd, record, size,
                    int64_t{h.linkTableOffset} + int64_t{j - 1} * h.linkRecordSize))
          std::memset(record, 0, sizeof record);
        f.links[static_cast<std::size_t>(j)] =
            std::string(ShortStringView(record, static_cast<std::size_t>(size - 1)));
        f.linkCount = j;
      }
      h.linkCount = f.linkCount;
      SetModelFileNameText(Absolute(name));
      f.modelPath = Absolute(name);
      for (int j = 1; j <= f.linkCount; ++j) {
        std::string linked = ResolveModelPath(f.links[static_cast<std::size_t>(j)]);
        // Each linked file is read at level 1, and its entries carry the link's index j.
        if (!linked.empty()) ReadTSMFile(linked.c_str(), level + 1, j);
      }
      SetModelType(h.modelType);
    }
    // A linked file's descriptor is not kept; the model's handle stays the one set before.
    if (!top || result != 1) CloseFd(fd);
    if (!top) f.modelFd = previousFd;
    if (result != 1) return result;
    f.header.entryCount = f.length;
    // Returns this file's own entry count, while the header counts all loaded entries.
    return fileEntries;
  });
}

TESMIRA_API int32_t GetUnreadObjectsNumber(void) {
  return tesmira::Guarded<int32_t>(
      0, [&]() -> int32_t { return static_cast<int32_t>(Files().unread.size()); });
}

TESMIRA_API int32_t GetUnreadObject(int32_t n, char* name) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    const std::vector<UnreadObject>& unread = Files().unread;
    if (name) name[0] = 0;
    // n is 1-based; out of range gives kind 0 and an empty name.
    if (n < 1 || static_cast<std::size_t>(n) > unread.size()) return 0;
    const UnreadObject& object = unread[static_cast<std::size_t>(n - 1)];
    if (name) CopyOut(name, object.name);
    return object.kind;
  });
}

// Identifies a file without changing the loaded model: a container header, a sample file, or an
// old-format model. The entries are restored before returning. Returns a TsmKind code and points
// header at f.probe or f.preview, both shared and changed by the next call.
TESMIRA_API int32_t GetFileHeader(const char* fileName, void** header) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    if (header) *header = nullptr;
    std::vector<TTsmObjectEntry> saved(f.entries.begin(), f.entries.begin() + f.length + 1);
    const int savedLength = f.length;
    InitFileHeader(&f.probe);
    f.preview = TSampleFileHeader{};
    f.preview.version = 1;
    std::string name = fileName ? fileName : "";
    TModelRecord* m = Model();
    std::string_view file = name;
    if (std::size_t s = file.find_last_of("/\\"); s != std::string_view::npos)
      file = file.substr(s + 1);
    int kind = -1;
    // The model's own file, also where its folder passes what the model
    // record holds (its lock keeps the file from being read again here).
    const bool ownPath =
        !name.empty() && !f.modelPath.empty() && common::SameNameAscii(Absolute(name), f.modelPath);
    // An empty name also counts as the model's own file. Its header is then taken from the current
    // state instead of the file.
    if (name.empty() || ownPath ||
        (m && m->fileName[0] != 0 && SameName(file, ShortStringView(m->fileName)) &&
         file.size() == ShortStringView(m->fileName).size())) {
      Mark_AllTSMObjectsSelected(true);
      RecountKinds();
      f.probe = *CurrentFileHeader();
      f.preview = f.sampleHeader;
    } else {
      int fd = -1;
      int r = ReadFileHeader(name, &fd, &f.probe, false);
      CloseFd(fd);
      if (r == TsmReadCannotOpen) kind = TsmKindUnknown;
      // A file that opens but is no container is tried as a sample file: a positive count makes it
      // one, 0 means unknown, and a negative count falls through to the old-format import.
      if (r < 1 && r != TsmReadCannotOpen) {
        int32_t count = LoadSampleFileHeader(name.c_str(), &f.preview.inputs, &f.preview.outputs);
        if (count > 0) {
          f.preview.count = count;
          SetShortString(f.preview.sampleFile, name);
          SetShortString(f.preview.probabilityFile, ReplaceExtension(name, ".prb"));
        } else if (count == 0) {
          kind = TsmKindUnknown;
        } else {
          f.preview = TSampleFileHeader{};
          uint8_t code = LegacyCountOnly;
          TTsmFileHeader savedHeader = f.header;
          // The import only counts objects of one kind (code); entries of that kind are appended
          // so the probe header counts them. The header is restored because the import may change
          // it.
          int32_t n = ImportADOSFile(name.c_str(), &code);
          if (n <= 0) {
            kind = TsmKindLegacyUnreadable;
          } else {
            for (int k = 0; k < n; ++k) {
              TTsmObjectEntry e{};
              e.kind = code;
              e.state = TsmInMemory;
              AppendEntry(e, nullptr);
            }
            Mark_AllTSMObjectsSelected(true);
            RecountKinds();
            f.probe = *CurrentFileHeader();
            kind = TsmKindLegacyModel;
          }
          f.header = savedHeader;
        }
      }
    }
    f.length = savedLength;
    std::copy(saved.begin(), saved.end(), f.entries.begin());
    for (std::size_t k = static_cast<std::size_t>(savedLength) + 1; k < f.entries.size(); ++k)
      f.entries[k] = TTsmObjectEntry{};
    RecountKinds();
    f.probeDescribesOutput = false;
    // Unknown and unreadable files leave header pointing at nothing.
    if (kind == TsmKindUnknown || kind == TsmKindLegacyUnreadable) return kind;
    if (f.preview.count > 0) {
      if (header) *header = &f.preview;
      return TsmKindSampleFile;
    }
    if (header) *header = &f.probe;
    if (kind == TsmKindLegacyModel) return kind;
    // A file holding sample data counts as an output file.
    f.probeDescribesOutput = f.probe.kindCounts[ObjSampleData - 1] > 0;
    return f.probeDescribesOutput ? TsmKindOutput : TsmKindModel;
  });
}

}  // extern "C"
