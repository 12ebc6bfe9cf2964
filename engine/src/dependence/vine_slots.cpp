/*
 * Keeps the last vine error text in a function-local static string, capped at 255 characters, and
 * tests slot values against the two correlation markers. It also maps the current structure's
 * nodes to where their values live. Members, vine slots and matrix cells all read the current root
 * and structure type, so these need the intended structure to be current.
 */
#include "dependence/vine_slots.h"

#include <algorithm>
#include <cmath>

#include "model/store.h"
#include "tesmira/records.h"
#include "tesmira/structures.h"

namespace tesmira {

namespace {

std::string& ErrorText() {
  static std::string text;
  return text;
}

// Position of node i for matrix cells: its place on the chain of first
// children from root (root = 1), or its table index when it is not on it.
int MatrixPosition(int root, int i) {
  // With no root, every node keeps its table index as its position.
  if (root == 0) return i;
  int x = root;
  const int count = NodeCount();
  // The walk stops when ChildAt returns 0, and the step bound of NodeCount ends it on a cyclic
  // chain. For example, with root 5 whose first child is 8, node 8 gets position 2.
  for (int step = 0; step <= count && x != 0; ++step) {
    if (x == i) return step + 1;
    x = ChildAt(x, 1);
  }
  return i;
}

}  // namespace

void ClearVineError() { ErrorText().clear(); }

void SetVineError(std::string_view text) { ErrorText().assign(text.substr(0, 255)); }

const std::string& VineError() { return ErrorText(); }

bool IsCorrNotSet(double x) { return std::fabs(x - CorrNotSet) < 1e-9; }

bool IsCorrUnavailable(double x) { return std::fabs(x - CorrUnavailable) < 1e-9; }

std::vector<int> CurrentStructureMembers() {
  std::vector<int> members;
  const int count = NodeCount();
  const int root = CurrentRootIndex();
  // A root without children counts as having no structure, so every node of the model is taken.
  const bool all = root == 0 || ChildCount(root) == 0;
  for (int i = 1; i <= count; ++i)
    if (all || InStructure(i, root)) members.push_back(i);
  return members;
}

bool CurrentIsVine() { return IsVine(nullptr); }

bool CurrentIsMatrix() { return CurrentStructureType() == DepCorrelationMatrix; }

int VineSlot(int node, int level) {
  if (!CurrentIsVine() || !NodeAt(node) || level < 1 || level > TopSlot) return 0;
  if (!Design2() && NodeParentName(node).empty()) return 0;
  // Each child takes two slots before the levels start: level 1 of a node with 3 children gives
  // slot 7. A result above TopSlot gives 0.
  const int slot = level + 2 * ChildCount(node);
  return slot <= TopSlot ? slot : 0;
}

bool MatrixCell(int a, int b, int& holder, int& slot) {
  holder = slot = 0;
  if (a == b || !NodeAt(a) || !NodeAt(b) || !CurrentIsMatrix()) return false;
  const int root = CurrentRootIndex();
  return MatrixCellAt(a, MatrixPosition(root, a), b, MatrixPosition(root, b), holder, slot);
}

}  // namespace tesmira
