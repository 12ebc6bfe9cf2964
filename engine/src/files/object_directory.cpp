// The object directory of the open model, linked files, the loader of model
// and output files, the sample-file and legacy-model loaders, the lazy reader
// of an output file's correlation rows, and the model's start and end.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "files/buffered_file.h"
#include "files/model_container.h"
#include "files/result_files.h"
#include "files/sample_files.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "tesmira/model.h"
#include "tesmira/simulation.h"
#include "tesmira/structures.h"

namespace tesmira {
namespace {

// GetCorrData stores this value in the state's corrMarker, and ForgetModelFiles sets that field
// back to 0.
constexpr int kCorrMarker = 767676;
// SetRanvarOverflowHandler sets this handler. While it is null, Report drops its text.
TRanvarOverflowHandler g_overflowHandler = nullptr;

// Both node kinds count as nodes wherever entries are matched to the store's nodes, whichever
// design made them.
bool IsNodeKind(int kind) { return kind == ObjDependenceNode || kind == ObjDependenceNode2; }

std::string LinkMessage() {
  return "Tesmira supports only max. " + std::to_string(TsmMaxLinks) + " linked files";
}

void Report(const std::string& text) {
  if (g_overflowHandler) g_overflowHandler(text.c_str());
}

// Removes deleted entries, keeping the order of the rest.
void CompactDirectory() {
  ContainerState& f = Files();
  int to = 0;
  // Slots are 1-based up to length, and entries and objects move together so each object stays
  // paired with its entry. For example, slots 1 to 3 holding live, deleted, live end as the two
  // live entries in slots 1 and 2, with slot 3 cleared and length 2.
  for (int k = 1; k <= f.length; ++k) {
    if (f.entries[k].state == TsmDeleted) continue;
    ++to;
    f.entries[to] = f.entries[k];
    f.objects[to] = f.objects[k];
  }
  // The vacated slots are reset so nothing of the moved entries remains past the new length.
  for (int k = to + 1; k <= f.length; ++k) {
    f.entries[k] = TTsmObjectEntry{};
    f.objects[k] = nullptr;
  }
  f.length = to;
  f.header.entryCount = to;
}

// Removes empty link names, renumbering the entries' link indexes.
void CompactLinkTable() {
  ContainerState& f = Files();
  // newIndex maps an old link number to its new one, and a dropped link maps to 0. For example,
  // links "a", "", "c" give newIndex[1] = 1 and newIndex[3] = 2. Entries of link 2 become unlinked
  // and entries of link 3 become link 2.
  int newIndex[TsmMaxLinks + 1] = {};
  int to = 0;
  for (int j = 1; j <= f.linkCount; ++j) {
    if (f.links[j].empty()) continue;
    ++to;
    newIndex[j] = to;
    if (to != j) f.links[to] = f.links[j];
  }
  for (int j = to + 1; j <= TsmMaxLinks; ++j) f.links[j].clear();
  for (int k = 1; k <= f.length; ++k) {
    const int32_t link = f.entries[k].link;
    // An entry pointing past the old link count is treated as unlinked.
    if (link > 0) f.entries[k].link = link <= f.linkCount ? newIndex[link] : 0;
  }
  f.linkCount = to;
  f.header.linkCount = to;
}

// Keeps what follows the last slash, backslash or colon, so both separator styles and a drive
// prefix are stripped. For example, "C:\runs\a.tso" gives "a.tso". A name with none of these comes
// back whole.
std::string FilePartOf(std::string_view path) {
  std::size_t s = path.find_last_of("/\\:");
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

}  // namespace

// One state serves the whole process and is made on first use.
ContainerState& Files() {
  static ContainerState state;
  return state;
}

// A new model (or the end of one) forgets the directory, the links and the
// files of the previous model.
void ForgetModelFiles() {
  ContainerState& f = Files();
  // Handles close first, while modelFd and outputFd still name the open files.
  CloseHandles();
  f.extract = false;
  f.outputName.clear();
  f.modelPath.clear();
  f.corrIndex.clear();
  f.corrMarker = 0;
  // Clearing the reader stops correlation queries from going to the previous output file.
  SetCorrDataSource(nullptr);
  for (int k = 1; k <= f.length; ++k) {
    f.entries[k] = TTsmObjectEntry{};
    f.objects[k] = nullptr;
  }
  f.length = 0;
  for (auto& l : f.links) l.clear();
  f.linkCount = 0;
  InitFileHeader(&f.header);
  f.sampleHeader = TSampleFileHeader{};
  f.sampleHeader.version = 1;
  f.preview = TSampleFileHeader{};
  f.preview.version = 1;
  f.probeDescribesOutput = false;
}

// Most entry points call this first. The first call, made while entries is still empty, registers
// ForgetModelFiles for model start and release and sizes both arrays to TsmMaxEntries + 1, so
// slots 1..TsmMaxEntries are usable and slot 0 is never used.
void EnsureDirectory() {
  ContainerState& f = Files();
  if (f.entries.empty()) {
    RegisterModelInitHook(&ForgetModelFiles);
    RegisterModelReleaseHook(&ForgetModelFiles);
    f.entries.assign(TsmMaxEntries + 1, TTsmObjectEntry{});
    f.objects.assign(TsmMaxEntries + 1, nullptr);
    InitFileHeader(&f.header);
    f.sampleHeader.version = 1;
  }
}

// Deleted entries and entries of kind 0 never match, and kind 0 matches every live entry. A query
// for ObjDependenceNode also takes ObjDependenceNode2 entries when Design2() holds, so callers
// asking for plain nodes see second-design nodes too.
bool IsLiveOf(const TTsmObjectEntry& e, int kind) {
  if (e.state == TsmDeleted || e.kind == 0) return false;
  if (kind == 0 || e.kind == kind) return true;
  return kind == ObjDependenceNode && e.kind == ObjDependenceNode2 && Design2();
}

// Returns the slot of the n-th live entry of the kind, counting from 1, or 0 for n <= 0. When
// fewer exist it returns minus the number found. For example, with three matches, n = 2 gives the
// second one's slot and n = 5 gives -3. With none it gives 0, so callers test slot <= 0.
int FindEntry(int n, int kind) {
  if (n <= 0) return 0;
  ContainerState& f = Files();
  EnsureDirectory();
  int found = 0;
  for (int k = 1; k <= f.length; ++k)
    if (IsLiveOf(f.entries[k], kind) && ++found == n) return k;
  return -found;
}

// Only entries with link 0 that are selected, not duplicates and of kinds 1..16 count. Of those,
// in-memory entries count, and so do distributions and correlation data in any state.
bool IsWrittenEntry(const TTsmObjectEntry& e) {
  if (e.kind == 0 || e.kind > 16 || e.link != 0 || !e.selected || e.duplicate != 0) return false;
  return e.state == TsmInMemory || e.kind == ObjDistribution || e.kind == ObjCorrelationData;
}

// kindCounts is indexed by kind - 1, which IsWrittenEntry keeps to kinds 1..16.
void RecountKinds() {
  ContainerState& f = Files();
  std::fill(std::begin(f.header.kindCounts), std::end(f.header.kindCounts), int16_t{0});
  for (int k = 1; k <= f.length; ++k)
    if (IsWrittenEntry(f.entries[k])) ++f.header.kindCounts[f.entries[k].kind - 1];
  f.header.entryCount = f.length;
}

// When the directory is full, deleted entries are squeezed out first, and false comes back only if
// it is still full. That compaction moves slots, so slot numbers held from before a full append
// may name other entries afterwards.
bool AppendEntry(const TTsmObjectEntry& e, void* object) {
  ContainerState& f = Files();
  EnsureDirectory();
  if (f.length >= TsmMaxEntries) CompactDirectory();
  if (f.length >= TsmMaxEntries) return false;
  ++f.length;
  f.entries[f.length] = e;
  f.objects[f.length] = object;
  f.header.entryCount = f.length;
  return true;
}

namespace {

// The entries of nodes the store no longer holds go (with those that hold
// no node at all when `empty`): a node made later at a freed node's address
// would otherwise be listed by the stale entry as well as by its own.
void DropFreedNodeEntries(bool empty) {
  ContainerState& f = Files();
  std::unordered_set<const void*> held;
  // This is the set of node pointers the store holds now, and each live node entry is checked
  // against it.
  for (int i = 1; i <= NodeCount(); ++i) held.insert(NodeAt(i));
  for (int k = 1; k <= f.length; ++k) {
    TTsmObjectEntry& e = f.entries[k];
    if (!IsNodeKind(e.kind) || e.state == TsmDeleted) continue;
    // An entry with an object goes when the store lacks that object. An entry without one goes
    // only when empty is true.
    if (f.objects[k] ? held.count(f.objects[k]) == 0 : empty) {
      e.state = TsmDeleted;
      f.objects[k] = nullptr;
    }
  }
}

// A linked file's variable whose node in a structure another entry holds
// (the model's own tree took it in) goes without that node: only the
// entries of the file go with it. Read again, the file's variable finds its
// node where it was, as when the model is opened. False when the entry is
// no such variable.
bool DeleteLinkedVariableOnly(int slot, int linkIndex) {
  ContainerState& f = Files();
  TTsmObjectEntry& e = f.entries[slot];
  auto* rv = static_cast<TExtendedRandomVariable*>(f.objects[slot]);
  if (e.kind != ObjRandomVariable || !rv) return false;
  const int node = NodeIndexByName(ShortStringView(rv->distribution.name));
  // If no node has the variable's name, or the node has neither parent nor children, the entry is
  // left to ordinary deletion.
  if (node <= 0 || (ParentIndex(node) == 0 && ChildCount(node) == 0)) return false;
  const void* held = NodeAt(node);
  bool elsewhere = false;
  // Only a live node entry for the same node under a different link, the model's own link 0
  // included, lets the variable go alone.
  for (int k = 1; k <= f.length && !elsewhere; ++k)
    elsewhere = IsNodeKind(f.entries[k].kind) && f.entries[k].state != TsmDeleted &&
                f.objects[k] == held && f.entries[k].link != linkIndex;
  if (!elsewhere) return false;
  // The entry is marked and its pointer dropped before the variable is freed, so the slot never
  // points at the freed object.
  e.state = TsmDeleted;
  f.objects[slot] = nullptr;
  Delete_extended_random_variable(rv, false);
  return true;
}

}  // namespace

void DeleteEntry(int slot) {
  ContainerState& f = Files();
  TTsmObjectEntry& e = f.entries[slot];
  // Deleting marks the slot deleted and drops its pointer before freeing. An entry without an
  // object is only marked.
  e.state = TsmDeleted;
  void* object = f.objects[slot];
  f.objects[slot] = nullptr;
  if (!object) return;
  // A variable takes its node along, a node may take others (a composite
  // node left without members): their entries go with them.
  const int nodes = NodeCount();
  Delete_object(e.kind, object);
  if (NodeCount() != nodes) DropFreedNodeEntries(false);
}

void SelectNodeVariables() {
  ContainerState& f = Files();
  for (int k = 1; k <= f.length; ++k) {
    const TTsmObjectEntry& e = f.entries[k];
    // For each selected live node entry whose object the store knows, the entry of that node's
    // variable is selected as well. It is matched by pointer and kind ObjRandomVariable, with a
    // nested scan over the whole directory.
    if (!IsNodeKind(e.kind) || e.state == TsmDeleted || !e.selected || !f.objects[k]) continue;
    if (NodeIndexOf(f.objects[k]) <= 0) continue;
    const TExtendedRandomVariable* rv = VariableOfNode(f.objects[k]);
    for (int j = 1; rv && j <= f.length; ++j)
      if (f.objects[j] == rv && f.entries[j].kind == ObjRandomVariable) f.entries[j].selected = 1;
  }
}

void CloseHandles() {
  ContainerState& f = Files();
  // The output descriptor may be the model's own. It is closed separately only when it differs, so
  // a shared descriptor is closed once.
  if (f.outputFd >= 0 && f.outputFd != f.modelFd) CloseFd(f.outputFd);
  CloseFd(f.modelFd);
  f.modelFd = -1;
  f.outputFd = -1;
}

// LoadTSMFile installs this as the correlation reader. The byte count reported is the directory
// entry's size.
bool CorrRowFromOutputFile(int32_t i, float* row, int32_t* bytes) {
  const TTsmObjectEntry* e = CorrRowEntry(i);
  if (!e || !GetCorrData(row, i)) return false;
  if (bytes) *bytes = e->size;
  return true;
}

// A row is looked up first as the row-th correlation-data entry of the directory. corrIndex
// answers, indexed directly by row, only when the directory has no such entries at all. Its index
// 0 is never reached, since row must be positive.
const TTsmObjectEntry* CorrRowEntry(int32_t row) {
  ContainerState& f = Files();
  EnsureDirectory();
  if (row <= 0) return nullptr;
  int slot = FindEntry(row, ObjCorrelationData);
  if (slot > 0) return &f.entries[slot];
  if (FindEntry(1, ObjCorrelationData) == 0 && row < static_cast<int>(f.corrIndex.size()))
    return &f.corrIndex[static_cast<std::size_t>(row)];
  return nullptr;
}

}  // namespace tesmira

using namespace tesmira;

extern "C" {

// ---- directory -------------------------------------------------------------------

TESMIRA_API int32_t Create_TSMObject(int32_t kind, const void* data) {
  // Returns the new or revived slot, or 0 on failure. During Update_TSMObjects (directoryUpdate),
  // Create_object runs with the model marked loading, and the earlier loading state is put back
  // afterwards.
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    // Under the second design a request for a plain node makes a second-design node, matching what
    // IsLiveOf counts.
    if (kind == ObjDependenceNode && Design2()) kind = ObjDependenceNode2;
    void* object = nullptr;
    int32_t size = 0;
    bool wasLoading = ModelLoading();
    if (f.directoryUpdate) SetModelLoading(true, false);
    int32_t result = Create_object(kind, data, &object, &size);
    if (f.directoryUpdate) SetModelLoading(wasLoading, false);
    if (result == 0) return 0;
    // A negative result stands for an existing object. An entry already holding it is revived as
    // in memory and its slot returned. Without one, the object is listed only when it is the very
    // data passed in.
    if (result < 0) {
      for (int k = 1; k <= f.length; ++k)
        if (object && f.objects[k] == object) {
          f.entries[k].state = TsmInMemory;
          return k;
        }
      if (!object || object != data) return 0;
    }
    TTsmObjectEntry e{};
    e.kind = static_cast<uint8_t>(kind);
    e.size = size;
    // Without an object the entry is only registered.
    e.state = object ? TsmInMemory : TsmRegistered;
    e.selected = 1;
    if (!AppendEntry(e, object)) return 0;
    RecountKinds();
    return f.length;
  });
}

// Only the first slot holding the pointer is deleted. Returns false for null or for a pointer no
// slot holds.
TESMIRA_API bool Delete_TSMObject(void* object) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    ContainerState& f = Files();
    EnsureDirectory();
    if (!object) return false;
    for (int k = 1; k <= f.length; ++k)
      if (f.objects[k] == object) {
        DeleteEntry(k);
        RecountKinds();
        return true;
      }
    return false;
  });
}

// Returns the raw slot of the first entry holding the pointer, whatever its state, or 0 if none
// does.
TESMIRA_API int32_t Fetch_TSMObject(const void* object) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    if (!object) return 0;
    for (int k = 1; k <= f.length; ++k)
      if (f.objects[k] == object) return k;
    return 0;
  });
}

TESMIRA_API void* Get_TSMObject(int32_t n, int32_t kind) {
  return tesmira::Guarded<void*>(nullptr, [&]() -> void* {
    ContainerState& f = Files();
    EnsureDirectory();
    // With kind 0 and n inside 1..length, n is a slot number taken directly, so a deleted slot
    // gives its null pointer. Otherwise n is a rank among live entries of the kind.
    if (kind == 0 && n >= 1 && n <= f.length) return f.objects[n];
    int slot = FindEntry(n, kind);
    return slot > 0 ? f.objects[slot] : nullptr;
  });
}

TESMIRA_API void Get_TSMObjectName(int32_t kind, const void* object, char* out) {
  tesmira::GuardedVoid([&] {
    if (!out) return;
    char name[256] = {};
    Get_object_name(kind, object, name);
    // The name is cut to 32 characters before copying, so out receives at most 33 bytes with the
    // terminator.
    name[32] = '\0';
    std::strcpy(out, name);
  });
}

// Counts live entries under IsLiveOf, so kind 0 counts all of them, and the plain node kind
// includes second-design nodes when Design2() holds.
TESMIRA_API int32_t Get_TSMObjectsNumber(int32_t kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    int n = 0;
    for (int k = 1; k <= f.length; ++k)
      if (IsLiveOf(f.entries[k], kind)) ++n;
    return n;
  });
}

// Returns the 1-based rank of object among live entries of the kind. If it is absent, returns
// minus the number of such entries, and 0 for a null object.
TESMIRA_API int32_t Get_TSMObjectIndex(const void* object, int32_t kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    if (!object) return 0;
    int rank = 0;
    for (int k = 1; k <= f.length; ++k) {
      if (!IsLiveOf(f.entries[k], kind)) continue;
      ++rank;
      if (f.objects[k] == object) return rank;
    }
    return -rank;
  });
}

TESMIRA_API int32_t Swap_TSMObjects(int32_t i, int32_t j, int32_t kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    // Only the two slots found for ranks i and j trade places, each entry with its object. Returns
    // -1 when either rank does not exist.
    int a = FindEntry(i, kind), b = FindEntry(j, kind);
    if (a <= 0 || b <= 0) return -1;
    std::swap(f.entries[a], f.entries[b]);
    std::swap(f.objects[a], f.objects[b]);
    return 1;
  });
}

TESMIRA_API int32_t Mark_TSMObjectSelected(int32_t n, int32_t kind, bool flag) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int slot = FindEntry(n, kind);
    // Returns n on success and -1 when the rank does not exist.
    if (slot <= 0) return -1;
    Files().entries[slot].selected = flag ? 1 : 0;
    return n;
  });
}

TESMIRA_API int32_t Mark_AllTSMObjectsSelected(bool flag) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    int n = 0;
    for (int k = 1; k <= f.length; ++k)
      if (IsLiveOf(f.entries[k], 0)) {
        f.entries[k].selected = flag ? 1 : 0;
        ++n;
      }
    return n;
  });
}

TESMIRA_API int32_t IsSelectedTSMObject(int32_t n, int32_t kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int slot = FindEntry(n, kind);
    return slot > 0 ? Files().entries[slot].selected : 0;
  });
}

TESMIRA_API int32_t IsLinkedTSMObject(int32_t n, int32_t kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int slot = FindEntry(n, kind);
    // Returns the entry's link number (0 for the model's own) or -1 when the rank does not exist.
    return slot > 0 ? Files().entries[slot].link : -1;
  });
}

TESMIRA_API int32_t ScanDuplicateNames(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    int n = 0;
    for (int k = 1; k <= f.length; ++k)
      if (f.entries[k].duplicate != 0) ++n;
    return n;
  });
}

TESMIRA_API int32_t Update_TSMObjects(int32_t kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // Only node kinds are handled; any other kind returns 0. directoryUpdate stays raised through
    // the rebuild so that Create_TSMObject runs Create_object in loading mode.
    if (!IsNodeKind(kind)) return 0;
    ContainerState& f = Files();
    EnsureDirectory();
    f.directoryUpdate = true;
    int32_t changes = Update_dep_structure();
    // The store already freed those nodes: only their entries go.
    DropFreedNodeEntries(true);
    // Every node the store holds that no slot points at gets a new entry.
    for (int i = 1; i <= GetNumberOfDepNodes(true); ++i) {
      void* node = NodeAt(i);
      if (node && Fetch_TSMObject(node) == 0) Create_TSMObject(ObjDependenceNode, node);
    }
    f.directoryUpdate = false;
    RecountKinds();
    return changes;
  });
}

TESMIRA_API const TTsmObjectEntry* Get_TSMObjectEntry(int32_t slot) {
  return tesmira::Guarded<const TTsmObjectEntry*>(nullptr, [&]() -> const TTsmObjectEntry* {
    ContainerState& f = Files();
    EnsureDirectory();
    // Returns null outside 1..length. The entry behind the pointer can change after a compaction
    // or a reset.
    return slot >= 1 && slot <= f.length ? &f.entries[slot] : nullptr;
  });
}

// ---- files and links ---------------------------------------------------------------

TESMIRA_API int32_t LoadTSMFile(const char* fileName, int32_t mode) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    // Any reader left from an earlier output file is dropped before anything is read.
    SetCorrDataSource(nullptr);
    f.unread.clear();
    std::string name = fileName ? fileName : "";
    int32_t result = 0;
    switch (mode) {
      case TsmOpen:
      case TsmOpenListed:
        SetMergeMode(false);
        // An open is read as output when the probe found the file to be an output file.
        f.outputLoading = f.probeDescribesOutput;
        result = ReadTSMFile(name.c_str(), 0, 0);
        break;
      case TsmMerge:
        // The file a link reads, by whatever name the link knows it.
        for (int j = 1; j <= f.linkCount; ++j)
          if (SameLinkedFile(f.links[j], name)) {
            // Unlinking first removes the link's entries, so the file's objects come in again as
            // the model's own rather than under the link.
            UnlinkTSMFile(j);
            break;
          }
        SetMergeMode(true);
        result = ReadTSMFile(name.c_str(), 1, 0);
        SetMergeMode(false);
        break;
      case TsmLink:
        if (f.linkCount >= TsmMaxLinks) {
          // The limit is reported through the overflow handler and the read is refused.
          Report(LinkMessage());
          return TsmReadCannotOpen;
        }
        // A name the table cannot keep whole would not open again.
        if (name.size() > TsmLinkNameBytes) return TsmReadCannotOpen;
        SetMergeMode(true);
        // The file is read from the resolved path, but the link table keeps the name as given. The
        // new link number, linkCount + 1, is taken only if the read succeeds.
        if (const std::string file = ResolveModelPath(name); !file.empty())
          result = ReadTSMFile(file.c_str(), 1, f.linkCount + 1);
        else
          result = TsmReadCannotOpen;
        SetMergeMode(false);
        break;
      default: result = ReadTSMFile(name.c_str(), 1, 0); break;
    }
    if (result > 0) {
      // A merge can leave links that no entry refers to, and those are cleared.
      if (mode == TsmMerge) ScanDeadLinks();
      if (mode == TsmLink) {
        ++f.linkCount;
        f.links[f.linkCount] = name;
        f.header.linkCount = f.linkCount;
      }
      if ((mode == TsmOpen || mode == TsmOpenListed) &&
          f.header.kindCounts[ObjSampleData - 1] > 0) {
        const TSampleData* data = SampleDataBlock();
        if (data) SetModelType(data->modelType);
        f.outputFd = f.modelFd;
        f.outputName = name;
        SetMergeMode(false);
        f.outputLoading = true;
        // The run's model: the name the results recorded (cut to 8 characters
        // by old files), or the output file's own name with ".tsm".
        std::string recorded = data ? std::string(ShortStringView(data->modelName)) : std::string();
        std::string own;
        const std::string file = FilePartOf(name);
        // own is the name up to the first ".tso", with ".tsm" put there; for example, "runs/a.tso"
        // gives "runs/a.tsm". The search for ".tso" is case-sensitive.
        if (std::size_t p = name.find(".tso"); p != std::string::npos)
          own = name.substr(0, p) + ".tsm";
        std::vector<std::string> candidates;
        // If the recorded name starts the file's own name, the sibling model is tried first, then
        // the model folder's file of the recorded name, then the sibling again. For example,
        // recorded "a" and file "a.tso" give "runs/a.tsm", the folder's "a.tsm", then
        // "runs/a.tsm".
        if (!own.empty() && !recorded.empty() &&
            SameName(std::string_view(file).substr(0, recorded.size()), recorded))
          candidates.push_back(own);
        if (!recorded.empty()) candidates.push_back(ModelFolderText() + recorded + ".tsm");
        if (!own.empty()) candidates.push_back(own);
        const int ownObjects = f.length;
        for (const std::string& c : candidates) {
          std::string path = FindFileNoCase(c);
          // The first candidate found (ignoring case) that reads with success ends the search. If
          // none does, the output file stays loaded without its model.
          if (!path.empty() && ReadTSMFile(path.c_str(), 1, 0) > 0) break;
        }
        // The run's model brings again the objects the output file already
        // holds: its refused copies are no duplicates to warn about.
        for (int k = ownObjects + 1; k <= f.length; ++k) f.entries[k].duplicate = 0;
        // From here on, correlation rows come from the output file's entries.
        SetCorrDataSource(&CorrRowFromOutputFile);
      }
    }
    // outputLoading is cleared after every read.
    f.outputLoading = false;
    return result;
  });
}

TESMIRA_API int32_t UnlinkTSMFile(int32_t linkIndex) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    // Returns linkIndex, or -1 outside 1..linkCount. After compaction, every later link moves down
    // by one.
    if (linkIndex < 1 || linkIndex > f.linkCount) return -1;
    for (int k = 1; k <= f.length; ++k) {
      if (f.entries[k].link != linkIndex) continue;
      if (f.entries[k].state != TsmDeleted && !DeleteLinkedVariableOnly(k, linkIndex))
        DeleteEntry(k);
      // The objects the file's names were refused for go with the file: they
      // are no duplicates of the model any more.
      f.entries[k].duplicate = 0;
    }
    f.links[linkIndex].clear();
    CompactLinkTable();
    RecountKinds();
    return linkIndex;
  });
}

TESMIRA_API int32_t ChangeLinkFile(int32_t linkIndex, const char* fileName) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // The new file takes the next link number at the end, not the old link's place.
    if (UnlinkTSMFile(linkIndex) < 0) return -1;
    return LoadTSMFile(fileName, TsmLink);
  });
}

TESMIRA_API int32_t ScanDeadLinks(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    int cleared = 0;
    for (int j = 1; j <= f.linkCount; ++j) {
      bool used = false;
      // Entries of any state count as using a link, deleted ones included. Returns how many links
      // were cleared.
      for (int k = 1; k <= f.length && !used; ++k) used = f.entries[k].link == j;
      if (!used) {
        f.links[j].clear();
        ++cleared;
      }
    }
    CompactLinkTable();
    return cleared;
  });
}

TESMIRA_API int32_t MoveLinkedFile(int32_t from, int32_t to) {
  return tesmira::Guarded<int32_t>(-1, [&]() -> int32_t {
    ContainerState& f = Files();
    if (from < 1 || from > f.linkCount || to < 1 || to > f.linkCount) return -1;
    // place[j]: where link j goes.
    int place[TsmMaxLinks + 1] = {};
    // For example, with four links and a move from 2 to 4, place is 1, 4, 2, 3: links 3 and 4 move
    // up by one and link 2 goes last. Entries are renumbered with the same map.
    for (int j = 1; j <= f.linkCount; ++j)
      place[j] = j == from                          ? to
                 : from < to && j > from && j <= to ? j - 1
                 : to < from && j >= to && j < from ? j + 1
                                                    : j;
    std::string moved[TsmMaxLinks + 1];
    for (int j = 1; j <= f.linkCount; ++j) moved[place[j]] = f.links[j];
    for (int j = 1; j <= f.linkCount; ++j) f.links[j] = moved[j];
    for (int k = 1; k <= f.length; ++k)
      if (const int32_t link = f.entries[k].link; link > 0 && link <= f.linkCount)
        f.entries[k].link = place[link];
    return to;
  });
}

TESMIRA_API int32_t GetLinkedFilesNumber(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t { return Files().linkCount; });
}

TESMIRA_API void GetLinkedFile(int32_t n, int32_t kind, char* out) {
  tesmira::GuardedVoid([&] {
    if (!out) return;
    ContainerState& f = Files();
    EnsureDirectory();
    // With kind 0, n is a link number. Otherwise it is the rank of a live entry whose link is
    // read. An unknown link copies out an empty name.
    int link = n;
    if (kind != 0) {
      int slot = FindEntry(n, kind);
      link = slot > 0 ? f.entries[slot].link : 0;
    }
    CopyOut(out, link >= 1 && link <= f.linkCount ? std::string_view(f.links[link])
                                                  : std::string_view());
  });
}

TESMIRA_API int32_t Merge_LinkedObjects(int32_t n, int32_t kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    // Setting link 0 makes an entry the model's own, so RecountKinds can count it. The link names
    // themselves stay. n = 0 does this for every live linked entry of the kind and returns the
    // count. Otherwise one rank is merged, and -1 comes back when it is missing or not linked.
    if (n == 0) {
      int merged = 0;
      for (int k = 1; k <= f.length; ++k)
        if (IsLiveOf(f.entries[k], kind) && f.entries[k].link != 0) {
          f.entries[k].link = 0;
          ++merged;
        }
      RecountKinds();
      return merged;
    }
    int slot = FindEntry(n, kind);
    if (slot <= 0 || f.entries[slot].link == 0) return -1;
    f.entries[slot].link = 0;
    RecountKinds();
    return n;
  });
}

TESMIRA_API int32_t LoadSampleFile(const char* fileName) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ContainerState& f = Files();
    EnsureDirectory();
    std::string name = fileName ? fileName : "";
    // A header already read into preview is used instead of reading the file. preview is cleared
    // either way, so it serves a single load.
    if (f.preview.count > 0) {
      f.sampleHeader = f.preview;
    } else {
      f.sampleHeader = TSampleFileHeader{};
      f.sampleHeader.version = 1;
      f.sampleHeader.count =
          LoadSampleFileHeader(name.c_str(), &f.sampleHeader.inputs, &f.sampleHeader.outputs);
      if (f.sampleHeader.count > 0) {
        SetShortString(f.sampleHeader.sampleFile, name);
        // The probability file's name is the sample file's name with ".prb" as its extension.
        SetShortString(f.sampleHeader.probabilityFile, ReplaceExtension(name, ".prb"));
      }
    }
    f.preview = TSampleFileHeader{};
    f.preview.version = 1;
    const int32_t count = f.sampleHeader.count;
    // A count of zero or less is returned as it is, and the model is left untouched.
    if (count <= 0) return count;
    std::error_code ec;
    SetModelFileNameText(std::filesystem::absolute(name, ec).string());
    // Simulation blocks are allocated when either list is missing, and then both lists take the
    // header's.
    if (!InputSampleList() || !OutputSampleList()) AllocateSimulationBlocks();
    if (TSampleList* in = InputSampleList()) *in = f.sampleHeader.inputs;
    if (TSampleList* out = OutputSampleList()) *out = f.sampleHeader.outputs;
    return count;
  });
}

TESMIRA_API int32_t DOStoTSMObjects(const char* fileName, uint8_t* kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    EnsureDirectory();
    uint8_t code = kind ? *kind : 0;
    const bool countOnly = code == LegacyCountOnly;
    // ImportADOSFile returns the count and may change the kind code, which is handed back. Objects
    // are fetched by the negative indexes -n..-1, in that order, with one entry appended for each.
    // The count-only code appends entries that have no object.
    int32_t n = ImportADOSFile(fileName, &code);
    if (kind) *kind = code;
    for (int i = -n; i <= -1 && n > 0; ++i) {
      TTsmObjectEntry e{};
      e.kind = code;
      e.state = TsmInMemory;
      e.selected = 1;
      void* object = nullptr;
      if (!countOnly) {
        int32_t size = 0;
        object = Fetch_object(code, i, nullptr, &size);
        e.size = size;
        if (code == ObjDependenceNode && Design2()) e.kind = ObjDependenceNode2;
      }
      AppendEntry(e, object);
    }
    RecountKinds();
    return n;
  });
}

TESMIRA_API bool GetCorrData(void* buffer, int32_t row) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    ContainerState& f = Files();
    EnsureDirectory();
    if (!buffer) return false;
    if (f.corrMarker != kCorrMarker) f.corrMarker = kCorrMarker;
    // The output file is opened on demand when only its name is known.
    if (f.outputFd < 0 && !f.outputName.empty()) f.outputFd = OpenLocked(f.outputName, false);
    const TTsmObjectEntry* e = CorrRowEntry(row);
    if (!e || f.outputFd < 0) return false;
    // A row larger than the buffer, or not made of singles, is refused.
    if (e->size < 0 || e->size > CorrelationDataSize || e->size % 4 != 0) return false;
    return ReadAt(f.outputFd, buffer, e->size, e->offset);
  });
}

TESMIRA_API void SetRanvarOverflowHandler(TRanvarOverflowHandler handler) {
  tesmira::GuardedVoid([&] { g_overflowHandler = handler; });
}

TESMIRA_API int32_t RanvarOverflowMessage(bool loading) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // Reports and returns 1 once the variable count has reached MaxVariables, and 0 below it.
    // loading picks the text for a file being read.
    if (GetNumberOfRandomVariables() < MaxVariables) return 0;
    const std::string limit = std::to_string(MaxVariables);
    std::string text;
    if (loading)
      text =
          "The file that`s being loaded contains too many input variables.\n\rTesmira supports "
          "only "
          "max. " +
          limit +
          " variables,\n\rthe extraneous ones will be discarded.\n\r"
          "This might result in numerous errors in the Formula/UDF panel";
    else
      text = "Can`t create any more random variables.\n\rTesmira supports only max. " + limit +
             " variables";
    Report(text);
    return 1;
  });
}

TESMIRA_API bool Init_data(void) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    // Any current model is ended first, so the new model data and the directory start empty.
    End_data();
    return Init_Model_data() != nullptr;
  });
}

TESMIRA_API void End_data(void) {
  tesmira::GuardedVoid([&] {
    EnsureDirectory();
    End_model_data();
    ForgetModelFiles();
  });
}

}  // extern "C"
