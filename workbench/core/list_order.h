// The order of the variable and formula lists without a window: drops on a
// list, the natural order a sorted list remembers (kept across renames,
// which the undo items replay too) and sorting by a column. Rows are 0-based
// list rows; the list's row r shows object r + 1 of its kind.
#pragma once

#include <string>
#include <vector>

#include "workbench.h"

namespace tesmira::wb {

// A drop on a list: moves the selected entries of order (with their marks in
// selected) around the target row (-1: the last row). Items before the
// target move behind it, nearest first; items after it are inserted after
// the moved ones (or in the target's place when none moved).
void DragReorder(std::vector<int>& order, std::vector<char>& selected, int target);

// Puts the directory of the kind into the given order of its current objects
// (order[p] = the current 0-based position of the object that goes to p),
// with at most n - 1 exchanges. Returns the number of exchanges.
int ApplyObjectOrder(int kind, const std::vector<int>& order);

// The drop itself on the model's objects (not undoable; marks the model
// modified unless the list is sorted). The selection marks after the drop.
std::vector<char> DropOnList(TWorkbench& wb, int kind, std::vector<char> selected, int target,
                             bool sorted);

// An object as a natural order remembers it: its name in any case (a name
// is unique within its kind), or a nameless formula's text and description.
std::string ObjectIdentity(int kind, const void* object);
// The wb's sort state of the list of the kind.
TListSortState& ListSortState(TWorkbench& wb, int kind);
// A renamed object keeps its place in the natural order: before is its
// identity before the rename.
void RenameInNaturalOrder(TWorkbench& wb, int kind, const std::string& before, const void* object);

// The key of an object for sort column (1 "Name", 2 "Distribution" or
// "Formula", 3 "Description", 4 "Link File"); row 0-based.
std::string SortKey(int kind, int row, int column);
// Case-insensitive comparison of two texts (<0, 0, >0).
int CompareText(const std::string& a, const std::string& b);

// A column header click (column 1..4, or -1 / 0 for "not sorted"): flips or
// sets the direction, sorts the model's objects by an exchange sort (same
// comparisons, same outcome for equal keys) or restores the natural order.
// Not undoable; the model is not marked modified.
void SortList(int kind, TListSortState& state, int column);
// The sort menu: by column (1..4) in the asked direction; -1 not sorted.
void SortListBy(int kind, TListSortState& state, int column, bool ascending);
// The caption of a column with the sort mark (" <" ascending, " >").
std::string SortedCaption(const std::string& caption, int column, const TListSortState& state);

}  // namespace tesmira::wb
