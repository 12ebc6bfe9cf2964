// Undoing the deletion of a member of a correlation matrix or vine: the
// engine takes the deleted member's cells out and keeps every other pair's
// value under the structure's new positions; undo puts every member's
// values back as they were before the deletion.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tesmira/records.h"
#include "undo.h"

namespace tesmira::wb {

class TUndoStructureValues : public TUndoItem {
 public:
  // The values of every node of the structure that node belongs to; Empty()
  // when it is no member of a matrix or vine.
  explicit TUndoStructureValues(void* node);
  bool Empty() const { return nodes_.empty(); }
  // The same nodes' values now, after the deletion, given back on redo (the
  // step's last item): redo takes the member out of the structure before
  // the engine deletes it, so the engine finds no pairs to keep.
  std::unique_ptr<TUndoStructureValues> After() const;
  std::string Caption(bool) const override { return "Delete Random Variable"; }
  // Undo writes the values back once the other items of the step have put
  // the member back in its place (it is the step's first item).
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  TUndoStructureValues() = default;
  bool onRedo_ = false;
  struct TNodeValues {
    std::string name;
    std::array<float, CorrValueSlots> values{};
    int16_t level = 0;
    double correlation = 0;
  };
  std::vector<TNodeValues> nodes_;
};

// The kind of the deleted member's node (dependence type, copula, structure
// name): undo gives it back as soon as the variable has its node again, so
// that the node rejoins its matrix or vine as a member and not as a tree
// node hung below it.
class TUndoNodeKind : public TUndoItem {
 public:
  explicit TUndoNodeKind(void* node);
  std::string Caption(bool) const override { return "Delete Random Variable"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  std::string name_;
  TDepNodeV2 record_{};
};

}  // namespace tesmira::wb
