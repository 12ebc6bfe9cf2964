// The lists' private clipboard block: building, checking and pasting it.
#include "list_commands.h"

#include <cstring>
#include <memory>

#include "model_helpers.h"
#include "name_rule.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/record_checks.h"
#include "tesmira/short_string.h"
#include "undo_items.h"
#include "utilities.h"

namespace tesmira::wb {

// ---- clipboard block ----------------------------------------------------------------

std::size_t ClipboardRecordSize(int kind) {
  // A record is the raw bytes of the object's structure, so the record size depends on kind: TUdf
  // for formulas and TExtendedRandomVariable for every other kind.
  return kind == ObjFormula ? sizeof(TUdf) : sizeof(TExtendedRandomVariable);
}

std::string BuildClipboardBlock(int kind, const std::vector<int>& rows) {
  const std::size_t size = ClipboardRecordSize(kind);
  // The head is the row count as 4 little-endian bytes, followed by one record per row. For
  // example, 3 rows give 03 00 00 00 and then 3 records.
  std::string block(4, '\0');
  const auto n = static_cast<uint32_t>(rows.size());
  for (int b = 0; b < 4; ++b)
    block[static_cast<std::size_t>(b)] = static_cast<char>((n >> (8 * b)) & 0xFF);
  for (int row : rows) {
    const void* object = Get_TSMObject(row + 1, kind);
    // A row without an object empties the whole block instead of leaving a partial one.
    if (object == nullptr) return {};
    block.append(static_cast<const char*>(object), size);
  }
  return block;
}

namespace {

// The record count at the head of a clipboard block of at least 4 bytes.
uint32_t BlockCount(const std::string& block) {
  uint32_t n = 0;
  // Assembles the count from byte 3 down to byte 0, the inverse of the head written by
  // BuildClipboardBlock.
  for (int b = 3; b >= 0; --b)
    n = (n << 8) | static_cast<unsigned char>(block[static_cast<std::size_t>(b)]);
  return n;
}

}  // namespace

std::optional<std::vector<std::string>> ParseClipboardBlock(int kind, const std::string& block) {
  if (block.size() < 4) return std::nullopt;
  uint32_t n = BlockCount(block);
  const std::size_t size = ClipboardRecordSize(kind);
  // A count of 0 or above 1000 is refused before the product is formed, so 4 + n * size cannot
  // wrap. A block shorter than its count claims is refused, while trailing bytes beyond it are
  // ignored.
  if (n < 1 || n > 1000 || block.size() < 4 + n * size) return std::nullopt;
  std::vector<std::string> records;
  for (uint32_t i = 0; i < n; ++i) {
    std::string record = block.substr(4 + i * size, size);
    if (kind == ObjFormula) {
      TUdf u;
      // Each record is copied into a properly aligned structure before it is checked. One invalid
      // record refuses the whole block.
      std::memcpy(&u, record.data(), size);
      if (!ValidFormulaRecord(u)) return std::nullopt;
    } else {
      TExtendedRandomVariable rv;
      std::memcpy(&rv, record.data(), size);
      if (!ValidVariableRecord(rv)) return std::nullopt;
    }
    records.push_back(std::move(record));
  }
  return records;
}

namespace {

// The name a pasted record takes before it is made unique: blanks become
// "_" as in a typed name.
std::string PastedName(const unsigned char* shortString) {
  return BlanksToUnderscores(ShortStringView(shortString, MaxNameLength));
}

// The refusal of the first record of a block whose name no name may be; empty
// when every name passes (or the block is no block).
std::string RefusedPastedName(int kind, const std::string& block) {
  if (block.size() < 4) return {};
  uint32_t n = BlockCount(block);
  const std::size_t size = ClipboardRecordSize(kind);
  // Stops at whichever ends first, the count or the bytes. The leading bytes of each record are
  // read as its name.
  for (std::size_t at = 4; n > 0 && at + size <= block.size(); at += size, --n) {
    const auto* name = reinterpret_cast<const unsigned char*>(block.data() + at);
    // A first byte above MaxNameLength makes the scan give up without a refusal, leaving the
    // decision to ParseClipboardBlock.
    if (name[0] > MaxNameLength) return {};
    if (std::string refused = RefusedStoredNameMessage(PastedName(name)); !refused.empty())
      return refused;
  }
  return {};
}

}  // namespace

std::vector<int> PasteClipboardBlock(TWorkbench& wb, int kind, const std::string& block,
                                     int insertAt) {
  // A block holding a name that the formulas could not read is refused whole.
  if (const std::string refused = RefusedPastedName(kind, block); !refused.empty()) {
    wb.Prompt().Show(TMessageKind::Warning, refused);
    return {};
  }
  auto records = ParseClipboardBlock(kind, block);
  if (!records) return {};
  const int count = Get_TSMObjectsNumber(kind);
  // insertAt is 0-based, and a value outside 0..count appends after the last object. For example,
  // insertAt 2 among 5 pastes at 1-based position 3.
  int position = insertAt < 0 || insertAt > count ? count + 1 : insertAt + 1;
  std::vector<int> pasted;
  bool overflow = false;
  CurrentUndoGroup group(wb.Undo);
  for (const std::string& bytes : *records) {
    if (kind == ObjFormula) {
      TUdf u;
      std::memcpy(&u, bytes.data(), sizeof u);
      // Blanks become underscores before the name is compared with existing formulas.
      SetShortString(u.name, PastedName(u.name));
      if (!ShortStringView(u.name).empty() &&
          UDF_exists(std::string(ShortStringView(u.name)).c_str()) > 0)
        u.name[0] = 0;  // the directory names it
      if (Create_TSMObject(ObjFormula, &u) <= 0) continue;
      // The new formula is taken as the last one and then moved to the insertion position.
      void* created = Get_TSMObject(Get_TSMObjectsNumber(ObjFormula), ObjFormula);
      MoveToPosition(created, ObjFormula, position);
      group.AddItem(std::make_unique<TUndoUDF>(UndoPaste | UndoPresent, position,
                                               *static_cast<TUdf*>(created)));
    } else {
      TExtendedRandomVariable rv;
      std::memcpy(&rv, bytes.data(), sizeof rv);
      // A variable gets a unique name instead of a cleared one, and the created variable is
      // fetched back by that name.
      const std::string name =
          UniqueObjectName(PastedName(rv.distribution.name), ObjRandomVariable);
      SetShortString(rv.distribution.name, std::string_view(name).substr(0, MaxNameLength));
      if (Create_TSMObject(ObjRandomVariable, &rv) <= 0) {
        // A variable that cannot be created sets overflow, which gives a single message after the
        // loop. A failed formula is skipped with no message.
        overflow = true;
        continue;
      }
      TExtendedRandomVariable* created = Fetch_extended_random_variable(0, name.c_str());
      MoveToPosition(created, ObjRandomVariable, position);
      group.AddItem(std::make_unique<TUndoRanVar>(UndoPaste | UndoPresent, position, rv));
    }
    // pasted holds 0-based rows. position advances only after a success, so the next record lands
    // right after the last one pasted.
    pasted.push_back(position - 1);
    ++position;
  }
  if (overflow) RanvarOverflowMessage(false);
  // All pastes of the block go to undo as one group.
  group.Push();
  if (kind == ObjFormula) {
    wb.Ui().UpdateView(ViewFormulas);
    wb.Ui().ClearUserDefinedQuantiles();
  } else {
    wb.Ui().UpdateView(ViewVariables);
  }
  // The model is marked modified only when at least one record was pasted.
  if (!pasted.empty()) SetModified(wb, true);
  return pasted;
}
}  // namespace tesmira::wb
