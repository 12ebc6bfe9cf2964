#include "files/container_blocks.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "files/block_checks.h"
#include "files/model_container.h"
#include "files/result_files.h"
#include "files/sample_files.h"
#include "model/node_references.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "tesmira/model.h"
#include "tesmira/structures.h"

namespace tesmira {
namespace {

// The 1-based index of every variable, formula and node of the store, by address.
struct StoreIndex {
  std::unordered_map<const void*, int> variables, formulas, nodes;
  StoreIndex() {
    for (int k = 1; k <= VariableCount(); ++k) variables[VariableAt(k)] = k;
    for (int k = 1; k <= FormulaCount(); ++k) formulas[FormulaAt(k)] = k;
    for (int k = 1; k <= NodeCount(); ++k) nodes[NodeAt(k)] = k;
  }
  static int Of(const std::unordered_map<const void*, int>& map, const void* p) {
    auto it = map.find(p);
    return it == map.end() ? 0 : it->second;
  }
};

// The record a written entry stores, with its current size; nullptr when the
// object is gone.
const void* EntryData(const StoreIndex& store, int kind, void* object, int32_t& size) {
  switch (kind) {
    case ObjRandomVariable:
      size = sizeof(TExtendedRandomVariable);
      return StoreIndex::Of(store.variables, object) > 0 ? object : nullptr;
    case ObjFormula:
      size = sizeof(TUdf);
      return StoreIndex::Of(store.formulas, object) > 0 ? object : nullptr;
    case ObjDependenceNode:
    case ObjDependenceNode2:
      size = DepNodeSize();
      return StoreIndex::Of(store.nodes, object) > 0 ? object : nullptr;
    case ObjSampleData:
    case ObjUserDistribution:
    case ObjInputSample:
    case ObjOutputSample:
    case ObjSampleResults: return Fetch_object(kind, 0, nullptr, &size);
    default: return nullptr;
  }
}

// The size a block of this kind must have; 0 when any size passes the kind's
// own test (kinds 9 and 13), -1 for kinds no file stores.
int32_t FixedBlockSize(int kind) {
  switch (kind) {
    case ObjRandomVariable: return sizeof(TExtendedRandomVariable);
    case ObjFormula: return sizeof(TUdf);
    case ObjDependenceNode:
    case ObjDependenceNode2: return DepNodeSize();
    case ObjSampleData: return sizeof(TSampleData);
    case ObjUserDistribution: return sizeof(TUserQuantiles);
    case ObjInputSample:
    case ObjOutputSample: return sizeof(TSampleList);
    case ObjSampleResults: return sizeof(TSampleResults);
    case ObjDistribution:
    case ObjCorrelationData: return 0;
    default: return -1;
  }
}

bool PlausibleBlock(const TTsmObjectEntry& e, int64_t fileLength) {
  if (e.size < 0 || e.offset < 0 || e.size > fileLength - e.offset) return false;
  int32_t fixed = FixedBlockSize(e.kind);
  if (fixed < 0) return false;
  if (fixed > 0) return e.size == fixed;
  if (e.kind == ObjDistribution) {
    if (e.size % 8 != 0) return false;
    int points = e.size / 8;
    return points == 101 || points == 1001 || points == 10001;
  }
  return e.size % 4 == 0 && e.size <= CorrelationDataSize;
}

// The name that a block of the kind holds, when its length byte is in range
// and the name lies within the available bytes; empty otherwise.
std::string NameInBlock(int kind, const char* block, int64_t available) {
  std::size_t at = 0;
  switch (kind) {
    case ObjRandomVariable:
    case ObjFormula:
    case ObjDependenceNode: break;
    case ObjDependenceNode2: at = offsetof(TDepNodeV2, varName); break;
    default: return {};
  }
  if (!block || available < static_cast<int64_t>(at + MaxNameLength + 1)) return {};
  const auto* name = reinterpret_cast<const unsigned char*>(block + at);
  if (name[0] > MaxNameLength) return {};
  return std::string(ShortStringView(name, MaxNameLength));
}

// Marks the entry deleted and notes it among the objects the load could not
// read, with the name the file still shows at the block's place.
void MarkUnread(TTsmObjectEntry& e, int fd, const std::vector<char>& whole, int64_t fileLength) {
  e.state = TsmDeleted;
  const int64_t size = e.size, offset = e.offset;
  std::string name;
  const int64_t available = std::min(std::max<int64_t>(size, 0), fileLength - offset);
  if (offset >= 0 && available > 0) {
    char head[offsetof(TDepNodeV2, varName) + MaxNameLength + 1] = {};
    const int64_t take = std::min<int64_t>(available, sizeof head);
    const char* block = nullptr;
    if (!whole.empty() && offset + take <= static_cast<int64_t>(whole.size()))
      block = whole.data() + offset;
    else if (ReadAt(fd, head, take, offset))
      block = head;
    name = NameInBlock(e.kind, block, take);
  }
  Files().unread.push_back({e.kind, std::move(name)});
}

}  // namespace

std::vector<PlannedEntry> PlanEntries() {
  ContainerState& f = Files();
  std::vector<PlannedEntry> plan;
  int distributions = 0;
  DistributionSlots* outputs = DistributionSlotArray(true);
  const StoreIndex store;
  for (int k = 1; k <= f.length; ++k) {
    const TTsmObjectEntry& e = f.entries[k];
    if (!IsWrittenEntry(e)) continue;
    PlannedEntry p{k, e, nullptr, {}};
    if (e.kind == ObjDistribution) {
      ++distributions;
      if (!outputs || distributions > MaxSampleListEntries) continue;
      const std::vector<double>& table = outputs->tables[distributions - 1];
      if (table.empty()) continue;
      p.data = table.data();
      p.entry.size = static_cast<int32_t>(table.size() * sizeof(double));
    } else if (e.kind != ObjCorrelationData) {
      int32_t size = 0;
      p.data = EntryData(store, e.kind, f.objects[k], size);
      if (!p.data) continue;
      p.entry.size = size;
    }
    plan.push_back(p);
  }
  std::vector<std::size_t> nodeSlots;
  for (std::size_t i = 0; i < plan.size(); ++i)
    if (plan[i].entry.kind == ObjDependenceNode || plan[i].entry.kind == ObjDependenceNode2)
      nodeSlots.push_back(i);
  std::vector<PlannedEntry> nodes;
  for (std::size_t i : nodeSlots) nodes.push_back(plan[i]);
  std::stable_sort(
      nodes.begin(), nodes.end(), [&store](const PlannedEntry& a, const PlannedEntry& b) {
        return StoreIndex::Of(store.nodes, a.data) < StoreIndex::Of(store.nodes, b.data);
      });
  std::vector<int> written;
  for (const PlannedEntry& p : nodes) written.push_back(StoreIndex::Of(store.nodes, p.data));
  std::vector<std::vector<unsigned char>> records = NodeRecordsForBlock(written);
  for (std::size_t i = 0; i < nodeSlots.size(); ++i) {
    PlannedEntry& p = plan[nodeSlots[i]];
    p = *std::find_if(nodes.begin(), nodes.end(), [&](const PlannedEntry& n) {
      return StoreIndex::Of(store.nodes, n.data) == written[i];
    });
    p.record = std::move(records[i]);
    p.data = p.record.data();
  }
  return plan;
}

namespace {

// Where the blocks of a load are read from: the whole file in memory when it
// is small enough and could be read, else one block at a time into a buffer
// as large as the largest plausible block.
struct BlockSource {
  int fd = -1;
  int64_t fileLength = 0;
  std::vector<char> whole;
  std::unique_ptr<char[]> buffer;

  // False when the memory is not there.
  bool Open(int file, int first, int last, int64_t length) {
    fd = file;
    fileLength = length;
    constexpr int64_t kWholeFile = int64_t{256} << 20;
    if (fileLength <= kWholeFile) {
      try {
        whole.resize(static_cast<std::size_t>(fileLength));
      } catch (const std::bad_alloc&) {
        return false;
      }
      if (!ReadAt(fd, whole.data(), fileLength, 0)) whole.clear();
    }
    const ContainerState& f = Files();
    int32_t largest = 0;
    for (int k = first; k <= last && whole.empty(); ++k)
      if (PlausibleBlock(f.entries[k], fileLength))
        largest = std::max(largest, int32_t{f.entries[k].size});
    buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(largest) + 1]);
    return buffer != nullptr;
  }

  // The entry's block, or null when it is not there to read.
  const char* Block(const TTsmObjectEntry& e) const {
    if (!PlausibleBlock(e, fileLength)) return nullptr;
    if (!whole.empty() && int64_t{e.offset} + e.size <= static_cast<int64_t>(whole.size()))
      return whole.data() + e.offset;
    if (whole.empty() && ReadAt(fd, buffer.get(), e.size, e.offset)) return buffer.get();
    return nullptr;
  }
};

// What a load keeps of its blocks until they are all made.
struct BlockLoad {
  std::vector<int> reserved;  // distribution slots held for blocks that could not be read
  // The table index of each of the file's nodes, by its place among them:
  // their records name each other by those places.
  std::vector<int> nodesAt{0};
  std::vector<int> lostTypes{DepTree};       // by the same places: the type of a node refused
  std::vector<std::pair<int, int>> renamed;  // slot, the node that has its name
  std::vector<int> composites;               // slots of composite nodes that head a structure
  // The variables the model held before this file. A node of the file named
  // like one of them stands for the file's own variable of that name, which
  // the store refused (or, for a latent node, for none): it is refused too,
  // whether the model's variable has a node yet or not, so that the file's
  // correlations never reach a variable the user built elsewhere.
  std::unordered_set<const void*> earlier;
};

// An entry whose block could not be read or is not valid.
void KeepUnreadBlock(TTsmObjectEntry& e, const BlockSource& source, BlockLoad& load) {
  if (e.kind == ObjCorrelationData) {
    // Rows are found by their position among the rows: this one stays in
    // its place, as a row that has no values.
    Files().unread.push_back({e.kind, {}});
    e.size = -1;
    return;
  }
  if (e.kind == ObjDistribution) {
    // The outputs after it keep their own tables.
    std::vector<double> none(static_cast<std::size_t>(DistributionBlockSize() / 8));
    if (int slot = Create_object(ObjDistribution, none.data(), nullptr, nullptr); slot > 0)
      load.reserved.push_back(slot);
  }
  MarkUnread(e, source.fd, source.whole, source.fileLength);
}

// A composite node is named by the table index it had; in this model another
// node may have that name (a linked file's, the model's own). It takes the
// next free number after its own, which depends only on the names the model
// holds, not on how many free nodes it has: a linked file's composite node
// keeps the name it had before a Save when the model is opened again. Returns
// the block to make the node from: the renamed copy in composite, or block.
const char* RenamedComposite(int k, const char* block, TDepNodeV2& composite, BlockLoad& load) {
  std::memcpy(&composite, block, sizeof composite);
  const std::string_view given = ShortStringView(composite.varName);
  const int holder = NodeIndexByName(given);
  if (composite.depType != DepCompositeNode || holder == 0) return block;
  int number = 0;
  constexpr std::string_view kPrefix = "COMP_NODE";
  if (given.starts_with(kPrefix))
    std::from_chars(given.data() + kPrefix.size(), given.data() + given.size(), number);
  SetShortString(composite.varName,
                 FreeCompositeName(std::clamp(number, 0, static_cast<int>(MaxNodes)) + 1));
  load.renamed.emplace_back(k, holder);
  return reinterpret_cast<const char*>(&composite);
}

// Whether the entry is a node record of the second design (at the size the
// entry gives now: the file's before the object is made, the store's after).
bool SecondDesignNode(const TTsmObjectEntry& e) {
  return e.kind == ObjDependenceNode2 && Design2() && e.size == sizeof(TDepNodeV2);
}

// Makes the object of a valid block, or notes why it was refused.
void MakeFromBlock(int k, const char* block, BlockLoad& load) {
  ContainerState& f = Files();
  TTsmObjectEntry& e = f.entries[k];
  const bool node = e.kind == ObjDependenceNode || e.kind == ObjDependenceNode2;
  void* object = nullptr;
  int32_t size = 0;
  int32_t result = 0;
  const int named = node ? VariableIndexByName(NodeVariableName(block)) : 0;
  if (named > 0 && load.earlier.count(VariableAt(named)) != 0)
    result = -named;
  else
    result = Create_object(e.kind, block, &object, &size);
  if (result > 0 && object) {
    e.state = TsmInMemory;
    e.size = size;
    f.objects[k] = object;
    if (node) load.nodesAt.back() = NodeIndexOf(object);
    if (SecondDesignNode(e)) {
      const auto* made = static_cast<const TDepNodeV2*>(object);
      if (made->depType == DepCompositeNode && made->childCount > 0) load.composites.push_back(k);
    }
    return;
  }
  e.state = TsmDeleted;
  if (result < 0) e.duplicate = -result;
  if (SecondDesignNode(e)) {
    int16_t type = DepTree;
    std::memcpy(&type, block + offsetof(TDepNodeV2, depType), sizeof type);
    load.lostTypes.back() = type;
  }
  if (e.kind == ObjRandomVariable && result == 0 && !f.overflowWarned) {
    f.overflowWarned = true;
    RanvarOverflowMessage(true);
  }
  if (e.kind != ObjRandomVariable && result == 0)
    f.unread.push_back({e.kind, NameInBlock(e.kind, block, e.size)});
}

// The composite nodes that stand for nothing once every block is made.
void DropEmptyComposites(const BlockLoad& load) {
  ContainerState& f = Files();
  // A renamed composite node none of whose links were read is the model's
  // own one brought again (the model of an output file, a file merged into
  // itself): it goes, as the copies refused by name do.
  for (const auto& [k, holder] : load.renamed) {
    const int i = NodeIndexOf(f.objects[k]);
    if (i <= 0 || ChildCount(i) != 0 || ParentIndex(i) != 0) continue;
    DeleteEntry(k);
    f.entries[k].duplicate = holder;
  }
  // A composite node whose structure was refused (its head named like an
  // object the model holds) stands for nothing: it goes, wherever it hung.
  for (int k : load.composites) {
    const int i = f.objects[k] ? NodeIndexOf(f.objects[k]) : 0;
    if (i > 0 && ChildCount(i) == 0) DeleteEntry(k);
  }
}

}  // namespace

int LoadBlocks(int fd, int first, int last, int64_t fileLength) {
  ContainerState& f = Files();
  BlockSource source;
  if (!source.Open(fd, first, last, fileLength)) return TsmReadNoMemory;
  BlockLoad load;
  const int mergeOffset = ExchangeMergeOffset(0);
  for (int v = 1; v <= VariableCount(); ++v) load.earlier.insert(VariableAt(v));
  for (int k = first; k <= last; ++k) {
    TTsmObjectEntry& e = f.entries[k];
    if (e.kind == ObjDependenceNode || e.kind == ObjDependenceNode2) {
      load.nodesAt.push_back(0);
      load.lostTypes.push_back(DepTree);
    }
    const char* block = source.Block(e);
    if (!block || !ValidBlock(e.kind, block, e.size)) {
      KeepUnreadBlock(e, source, load);
      continue;
    }
    if (e.kind == ObjCorrelationData) continue;  // read when a report asks for it
    if (e.kind == ObjDistribution) SetResolution(e.size / 8 - 1);
    TDepNodeV2 composite;  // a renamed copy of the block lives here
    if (SecondDesignNode(e)) block = RenamedComposite(k, block, composite, load);
    MakeFromBlock(k, block, load);
  }
  ExchangeMergeOffset(mergeOffset);
  ResolveBlockNodeReferences(load.nodesAt, load.lostTypes);
  DropEmptyComposites(load);
  if (DistributionSlots* outputs = DistributionSlotArray(true))
    for (int slot : load.reserved) outputs->tables[slot - 1].clear();
  return 0;
}

void ForgetUnreadResults(std::size_t unreadBefore) {
  const std::vector<UnreadObject>& unread = Files().unread;
  for (std::size_t i = unreadBefore; i < unread.size(); ++i) switch (unread[i].kind) {
      case ObjSampleData:
      case ObjUserDistribution:
      case ObjInputSample:
      case ObjOutputSample:
      case ObjSampleResults: ForgetSimulationBlock(unread[i].kind); break;
      default: break;
    }
}

}  // namespace tesmira
