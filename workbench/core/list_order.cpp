// The lists' order: drops, the natural order a sort remembers, sorting by
// a column.
#include "list_order.h"

#include <algorithm>
#include <unordered_map>

#include "ascii_text.h"
#include "model_helpers.h"
#include "tesmira/distributions.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "utilities.h"

namespace tesmira::wb {

namespace {

std::string LinkedFileBareName(int kind, int row) {
  if (IsLinkedTSMObject(row + 1, kind) <= 0) return "";
  char name[1024] = {};
  GetLinkedFile(row + 1, kind, name);
  return ExtractFileName(name);
}

// Moves entry from to position to, the entries between shifting by one.
template <typename T>
void MoveEntry(std::vector<T>& v, int from, int to) {
  // Rotating the half-open range moves one entry and shifts the rest by one. For example,
  // [a,b,c,d] with from 1 and to 3 gives [a,c,d,b], and from 3 to 1 gives [a,d,b,c].
  if (from < to)
    std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
  else if (from > to)
    std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

// Entry i is the identity of object i + 1, so positions line up with 0-based list rows.
std::vector<std::string> CurrentObjects(int kind) {
  std::vector<std::string> v;
  const int n = Get_TSMObjectsNumber(kind);
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) v.push_back(ObjectIdentity(kind, Get_TSMObject(i, kind)));
  return v;
}

// Puts the objects back in their remembered order; objects it does not
// remember (added since) follow in their present order.
void RestoreNaturalOrder(int kind, TListSortState& state) {
  const std::vector<std::string> current = CurrentObjects(kind);
  // Each identity's present places, the first first (nameless formulas may
  // share one).
  std::unordered_map<std::string, std::vector<int>> where;
  // Walking backwards leaves each list in descending order, so back() is the smallest place. For
  // positions 2 and 5 the list is [5,2], and the first remembered copy takes place 2.
  for (std::size_t i = current.size(); i-- > 0;) where[current[i]].push_back(static_cast<int>(i));
  std::vector<int> order;
  std::vector<char> used(current.size(), 0);
  for (const std::string& object : state.NaturalOrder) {
    auto it = where.find(object);
    // A remembered object that was deleted since, or one remembered more often than it is present,
    // is skipped.
    if (it == where.end() || it->second.empty()) continue;
    const int at = it->second.back();
    it->second.pop_back();
    used[static_cast<std::size_t>(at)] = 1;
    order.push_back(at);
  }
  for (std::size_t i = 0; i < current.size(); ++i)
    if (!used[i]) order.push_back(static_cast<int>(i));
  ApplyObjectOrder(kind, order);
  // Clearing means the next sort from the unsorted state remembers a fresh order.
  state.NaturalOrder.clear();
}

}  // namespace

// ---- ordering ------------------------------------------------------------------

std::string ObjectIdentity(int kind, const void* object) {
  if (object == nullptr) return {};
  if (kind == ObjFormula) {
    const auto* u = static_cast<const TUdf*>(object);
    // A nameless formula is identified by a leading NUL, its text, a NUL and its description,
    // never by its empty name.
    if (u->name[0] == 0)
      return std::string(1, '\0') + std::string(ShortStringView(u->text)) + '\0' +
             std::string(ShortStringView(u->description));
  }
  return common::LowerCaseAscii(ObjectName(kind, object));
}

TListSortState& ListSortState(TWorkbench& wb, int kind) {
  // Formulas use slot 1, and every other kind shares slot 0.
  return wb.ListSort[kind == ObjFormula ? 1 : 0];
}

void RenameInNaturalOrder(TWorkbench& wb, int kind, const std::string& before, const void* object) {
  // Only the first match is renamed. If before is not remembered, nothing changes.
  for (std::string& remembered : ListSortState(wb, kind).NaturalOrder)
    if (remembered == before) {
      remembered = ObjectIdentity(kind, object);
      return;
    }
}

void DragReorder(std::vector<int>& order, std::vector<char>& selected, int target) {
  const int n = static_cast<int>(order.size());
  if (n == 0) return;
  // Any out-of-range target means the last row.
  if (target < 0 || target >= n) target = n - 1;
  int to = target;
  bool moved = false;
  // Take order [0,1,2,3,4], selected {0,2} and target 3. Moving 2 to 3 gives [0,1,3,2,4], then
  // moving 0 to 2 gives [1,3,0,2,4]. The earlier picks now follow the target's entry in their old
  // order.
  for (int i = target - 1; i >= 0; --i) {
    if (!selected[static_cast<std::size_t>(i)]) continue;
    MoveEntry(order, i, to);
    MoveEntry(selected, i, to);
    --to;
    moved = true;
  }
  // When nothing moved, later picks take the target's own place, in front of its entry.
  int insert = moved ? target + 1 : target;
  // Moving entry i to insert (insert ≤ i) shifts the entries in between, so i + 1 is still the
  // next unchecked entry.
  for (int i = target + 1; i < n; ++i) {
    if (!selected[static_cast<std::size_t>(i)]) continue;
    MoveEntry(order, i, insert);
    MoveEntry(selected, i, insert);
    ++insert;
  }
}

// The precondition is that order is a permutation of 0..n-1 over the kind's current objects. at[p]
// is the original object now at p, and where[o] is where original object o is now. With order
// [2,0,1], the 1-based swaps are (1,3) and then (2,3), for 2 exchanges.
int ApplyObjectOrder(int kind, const std::vector<int>& order) {
  const int n = static_cast<int>(order.size());
  std::vector<int> at(static_cast<std::size_t>(n)), where(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) at[i] = where[i] = i;
  int swaps = 0;
  for (int p = 0; p < n; ++p) {
    const int q = where[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])];
    if (q == p) continue;
    Swap_TSMObjects(p + 1, q + 1, kind);
    std::swap(at[p], at[q]);
    where[at[p]] = p;
    where[at[q]] = q;
    ++swaps;
  }
  return swaps;
}

int CompareText(const std::string& a, const std::string& b) {
  return common::UpperCaseAscii(a).compare(common::UpperCaseAscii(b));
}

std::vector<char> DropOnList(TWorkbench& wb, int kind, std::vector<char> selected, int target,
                             bool sorted) {
  const int n = Get_TSMObjectsNumber(kind);
  // The marks are padded with 0 or cut to the object count.
  selected.resize(static_cast<std::size_t>(n), 0);
  // A drop on a sorted list leaves the modified flag alone.
  if (!sorted) SetModified(wb, true);
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  DragReorder(order, selected, target);
  ApplyObjectOrder(kind, order);
  return selected;
}

std::string SortKey(int kind, int row, int column) {
  const void* object = Get_TSMObject(row + 1, kind);
  if (object == nullptr) return "";
  switch (column) {
    case 1: return ObjectName(kind, object);
    case 2:
      // For variables, column 2 falls into the block that reads the distribution's title.
      if (kind == ObjFormula)
        return std::string(ShortStringView(static_cast<const TUdf*>(object)->text));
      {
        char title[256] = {};
        Get_DistrTitle(static_cast<const TExtendedRandomVariable*>(object)->distribution.distType,
                       title);
        return title;
      }
    case 3:
      return kind == ObjFormula
                 ? std::string(ShortStringView(static_cast<const TUdf*>(object)->description))
                 : std::string(ShortStringView(
                       static_cast<const TExtendedRandomVariable*>(object)->description));
    // Column 4 is empty for an object with no link.
    case 4: return LinkedFileBareName(kind, row);
    default: return "";
  }
}

void SortList(int kind, TListSortState& state, int column) {
  // Column -1 means not sorted. The natural order is restored only when some column was sorted.
  if (column <= 0) {
    if (state.Column >= 1) RestoreNaturalOrder(kind, state);
    state.Column = -1;
    return;
  }
  // The order is remembered only on leaving the unsorted state, so switching columns keeps the
  // first order.
  if (state.Column < 1) state.NaturalOrder = CurrentObjects(kind);
  // A click on the same column flips the direction, and a new column keeps the current direction.
  if (column == state.Column)
    state.Ascending = !state.Ascending;
  else
    state.Column = column;
  const int n = Get_TSMObjectsNumber(kind);
  std::vector<std::string> keys(static_cast<std::size_t>(n));
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Keys are uppercased once, so the byte comparison below is case-insensitive, as in
    // CompareText.
    keys[i] = common::UpperCaseAscii(SortKey(kind, i, column));
    order[i] = i;
  }
  // The exchange sort itself, in memory: its comparisons decide where equal
  // keys end up.
  for (int p = 0; p + 1 < n; ++p)
    for (int q = p + 1; q < n; ++q) {
      const int c = keys[p].compare(keys[q]);
      // Equal keys are never swapped with each other, but a third key can still reorder them.
      // Ascending [B1,B2,A] becomes [A,B2,B1].
      if (state.Ascending ? c > 0 : c < 0) {
        std::swap(keys[p], keys[q]);
        std::swap(order[p], order[q]);
      }
    }
  // order[p] is the original row that lands at p, as ApplyObjectOrder expects.
  ApplyObjectOrder(kind, order);
}

void SortListBy(int kind, TListSortState& state, int column, bool ascending) {
  if (column <= 0) {
    SortList(kind, state, -1);
    return;
  }
  // The click flips the direction on the current column and keeps it on another.
  state.Ascending = column == state.Column ? !ascending : ascending;
  SortList(kind, state, column);
}

std::string SortedCaption(const std::string& caption, int column, const TListSortState& state) {
  // Only the sorted column gets a mark, and the not-sorted values never get one.
  if (column != state.Column || column < 1) return caption;
  return caption + (state.Ascending ? " <" : " >");
}
}  // namespace tesmira::wb
