// Undoing the deletion of a member of a correlation matrix or vine: the
// engine takes the deleted member out, links the others again and keeps
// every other pair's value. Undo puts the whole structure back as it was
// before the deletion: every node's links, child order, kind and values.
#pragma once

#include <string>
#include <vector>

#include "tesmira/records.h"
#include "undo.h"

namespace tesmira::wb {

// The structure a member of a matrix or vine belongs to, with everything
// linked to it (a tree above a composite node), as it was before the member
// went. Undo (the item is the first of its step, so it applies last, once
// the variable and its node are back) writes it back; redo leaves the
// deletion to the variable's own item, which deletes as the command did.
class TUndoStructure : public TUndoItem {
 public:
  // Empty() when node is no member of a matrix or vine.
  explicit TUndoStructure(void* node);
  bool Empty() const { return nodes_.empty(); }
  std::string Caption(bool) const override { return "Delete Random Variable"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  struct TNode {
    std::string name;
    std::string parent;
    std::vector<std::string> children;
    TDepNodeV2 record;
  };
  // A matrix's cells are addressed by the members' places in the node
  // table, which a node made again does not get back: they are kept by pair.
  struct TCell {
    std::string head, a, b;
    double value;
  };
  std::vector<TNode> nodes_;
  std::vector<TCell> cells_;
  std::vector<std::string> order_;      // the node table's names in order
  std::vector<std::string> listOrder_;  // the object list's, in order
};

// A composite node that joins nothing any more (its vine or the tree node
// it hung from returned to the list) leaves the model with its join. Undo
// (recorded after the items of the nodes that left it, so applied before
// them) makes it again as it was: its record, its places in the node table
// and the object list, its parent and the children it kept, each with its
// correlation; redo takes it out again.
class TUndoCompositeNode : public TUndoItem {
 public:
  explicit TUndoCompositeNode(void* composite);
  std::string Caption(bool) const override { return "Delete Nodes from Tree"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  std::string name_;
  std::string parent_;
  int place_ = 0;  // among the parent's children, 1-based
  int index_;      // in the node table, 1-based
  int position_;   // in the object list, 1-based
  std::vector<std::string> children_;
  TDepNodeV2 record_{};
};

// Whether a composite node joins nothing: it has no children, or no parent
// and no more than one child (the vine it stood for, standing alone).
bool CompositeJoinsNothing(void* node);
// Takes such a composite node out of the model, its one child (if any)
// left as a structure of its own, recorded in group. False when the node
// is no composite node or still joins something.
bool DropUnjoinedComposite(void* node, CurrentUndoGroup& group);

// The current structure of a step that takes it away (the whole structure
// returned to the list). Undo (the item is the first of its step, so it
// applies last, once the nodes are linked again) makes it current again;
// redo leaves none current, as the command did.
class TUndoCurrentStructure : public TUndoItem {
 public:
  TUndoCurrentStructure();
  // A structure that went on under another root: undo makes `before`
  // current again, redo `after`.
  TUndoCurrentStructure(std::string before, std::string after);
  void SetRedoRoot(std::string after) { after_ = std::move(after); }
  std::string Caption(bool) const override { return "Remove Dependence Structure"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  std::string root_;
  std::string after_;
};

}  // namespace tesmira::wb
