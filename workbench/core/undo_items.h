// The kinds of undo item: what one user action did to one model object.
// Items name their objects by name or by position in the model's object
// list, never by an address that may have become stale.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model_helpers.h"
#include "tesmira/records.h"
#include "undo.h"

namespace tesmira::wb {

// Action codes of the variable and formula items (bit flags).
enum TUndoAction : uint8_t {
  UndoDistType = 1,
  UndoDistParams = 2,
  UndoFormulaText = 4,
  UndoDescription = 8,
  UndoAbsent = 16,   // applying re-creates the object
  UndoPresent = 32,  // applying deletes the object
  UndoPaste = 64,
  UndoCut = 128,
  UndoDelete = UndoAbsent,
  UndoAdd = UndoPresent,
};

// Codes of the dependence-node item.
enum TUndoNodeAction : uint8_t {
  UndoNodeRemoved = 1,  // nodes removed from the tree
  UndoNodeAdded = 2,    // nodes moved into the tree
  UndoNodeMoved = 4,    // nodes moved within the tree
  UndoNodeLatent = 8,   // a latent node created or deleted
};

class TUndoRanVar : public TUndoItem {
 public:
  // position: 1-based position among the variables, -1 when the caller has none.
  TUndoRanVar(uint8_t code, int position, const TExtendedRandomVariable& record);
  std::string Caption(bool undo) const override;
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  bool MayFreeName() const override { return true; }
  bool Reselect(TWorkbench& wb, bool undo, bool isLast) override;
  // The variable's dependence node had a place in a structure, which node
  // items of the same step give back: its node must exist again at once.
  bool NodeInStructure = false;

 private:
  uint8_t code_;
  int position_;
  TExtendedRandomVariable record_;
  // The place of the variable's node in the node table, given back when the
  // node is made again (0: none to give back).
  int nodePlace_ = 0;
};

// A formula is found again by its position and name, like a variable.
class TUndoUDF : public TUndoItem {
 public:
  TUndoUDF(uint8_t code, int position, const TUdf& record);
  std::string Caption(bool undo) const override;
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  bool MayFreeName() const override { return true; }
  bool Reselect(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  TUdf* Live() const;

  uint8_t code_;
  int position_;
  TUdf record_;
};

class TUndoObjectName : public TUndoItem {
 public:
  // kind 1 variable, 6 formula, 7 dependence node; names in code page 437.
  TUndoObjectName(int kind, std::string newName, std::string oldName);
  std::string Caption(bool) const override { return "Rename"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  bool MayFreeName() const override { return true; }
  // The formula texts the rename rewrote: undo gives back the texts as they
  // were, redo the rewritten ones.
  std::vector<TFormulaTextChange> FormulaTexts;

 private:
  int kind_;
  std::string newName_;
  std::string oldName_;
};

class TUndoDepNode : public TUndoItem {
 public:
  // node gives the position (may be null); selected: whether its tree item
  // was selected.
  TUndoDepNode(uint8_t code, void* node, bool selected, std::string redoParent,
               std::string undoParent, std::string name);
  std::string Caption(bool undo) const override;
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  bool Reselect(TWorkbench& wb, bool undo, bool isLast) override;
  // A node leaving its structure lets in a linked one its name kept out.
  bool MayFreeName() const override { return true; }
  // The node's place (1-based) among its parent's children to go back to on
  // undo; 0: behind the last.
  int UndoPlace = 0;

 private:
  // node follows the node when the model's own one takes its place; plain:
  // parent becomes the node's own parent, never a composite node above it.
  bool Attach(TWorkbench& wb, void*& node, const std::string& parentName, int place, bool plain);
  // What a node keeps of its own besides its place: its copula and its
  // correlation with its parent, given back when it returns to the tree.
  void KeepValues(void* node);

  uint8_t code_;
  int position_;
  int copula_ = 0;
  float correlation_ = 0;
  // The node was a tree's node, not a latent one (one without a variable).
  bool treeNode_ = false;
  // The step linked the node below its redo parent itself, as a move within
  // a vine does, not through a composite node joining two structures. Undo
  // always links it where it hung.
  bool plainRedo_ = false;
  // Its place among the redo parent's children then (0: behind the last).
  int redoPlace_ = 0;
  bool selected_;
  std::string redoParent_;
  std::string undoParent_;
  std::string name_;
};

class TUndoDepNodeSwap : public TUndoItem {
 public:
  TUndoDepNodeSwap(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)) {}
  std::string Caption(bool) const override { return "Node Order"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  std::string a_, b_;
};

class TUndoDepNodeValue : public TUndoItem {
 public:
  // showPanel: applying shows the dependence panel (not when the value goes
  // with a change made elsewhere, such as deleting a variable).
  TUndoDepNodeValue(std::string name, double value, bool showPanel = true)
      : name_(std::move(name)), value_(value), showPanel_(showPanel) {}
  std::string Caption(bool) const override { return "Correlation With Parent"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  double value_;
  bool showPanel_;
};

class TUndoCMxValue : public TUndoItem {
 public:
  TUndoCMxValue(std::string a, double value, std::string b)
      : a_(std::move(a)), b_(std::move(b)), value_(value) {}
  std::string Caption(bool) const override { return "Correlation Matrix Value"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  const std::string& First() const { return a_; }
  const std::string& Second() const { return b_; }

 private:
  std::string a_, b_;
  double value_;
};

class TUndoVineValue : public TUndoItem {
 public:
  TUndoVineValue(std::string name, double value, int level)
      : name_(std::move(name)), level_(level), value_(value) {}
  std::string Caption(bool) const override { return "Vine Correlation Value"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  const std::string& Name() const { return name_; }
  int Level() const { return level_; }

 private:
  std::string name_;
  int level_;
  double value_;
};

// A vine member's values, levels 1 and up, written again where the member
// keeps them now: its values sit after its links, so a member that gains or
// loses its first child reads them elsewhere. A link that changes that
// count is undone and redone between two of these.
class TUndoVineLevels : public TUndoItem {
 public:
  TUndoVineLevels(std::string name, std::vector<double> values)
      : name_(std::move(name)), values_(std::move(values)) {}
  std::string Caption(bool) const override { return "Vine Correlation Value"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;
  // Writes them now (the first place the member keeps them after a link).
  bool Write() const;

 private:
  std::string name_;
  std::vector<double> values_;
};

// A structure's copula type: the nodes it was given to, each with the type
// to restore; applying exchanges them with the live types.
class TUndoCopula : public TUndoItem {
 public:
  // showPanel as for TUndoDepNodeValue.
  explicit TUndoCopula(std::vector<std::pair<std::string, int>> copulas, bool showPanel = true)
      : copulas_(std::move(copulas)), showPanel_(showPanel) {}
  std::string Caption(bool) const override { return "Copula Type"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  std::vector<std::pair<std::string, int>> copulas_;
  bool showPanel_;
};

// What a node from the list keeps of an earlier membership (its type, its
// correlation with a parent and its first tree's vine value), which joining
// a structure resets to a new member's; applying exchanges them with the
// live ones, so that the node is back in the list as it was.
class TUndoJoinedNode : public TUndoItem {
 public:
  // Keeps what the node holds now.
  explicit TUndoJoinedNode(void* node);
  std::string Caption(bool) const override { return "Move Nodes to Tree"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  std::string name_;
  int type_;
  double correlation_;
  double vineValue_;  // CorrUnavailable when the node had none
};

// 1-based position of an object among the model's objects of a kind
// (compared by address), -1 when absent or none.
int ObjectPosition(const void* record, int kind);
// Moves the object to the target position by neighbour swaps.
void MoveToPosition(const void* record, int kind, int target);
// The model's own objects among the first `index` objects of a kind (-1
// for no index): a place that holds when the links are read again, which
// moves their objects after the model's own.
int OwnRank(int kind, int index);
// The 1-based position of the own object of that rank, 0 when none has it.
int OwnIndex(int kind, int rank);
// Moves an own object to that rank among the own objects of its kind (after
// the last of them when there are fewer).
void MoveToOwnPosition(const void* record, int kind, int rank);

// An undo item for the parent of a node leaving it, when the parent is a
// tree's node without a variable (its linked file removed) that the node,
// itself without children, leaves without children: the next sync removes such a node, and undo,
// running the items backwards, makes it again before the node comes back.
// Null otherwise. Called before the node leaves; the item goes after the
// node's own.
std::unique_ptr<TUndoItem> BareParentItem(void* node);

// An undo item for the copula of a tree's root that a node, its only child
// and without children of its own, leaves alone. Alone, the root keeps its
// copula as an available node, unless it is a linked file's node, which the
// links read again give back as the file has it: undo gives the tree's root
// its copula back either way. Null otherwise. Called before the node
// leaves; the item goes before the node's own, so that undo sets the
// copula once the node is below the root again (the root may be made again
// as the model's own).
std::unique_ptr<TUndoItem> LoneRootCopulaItem(void* node);

}  // namespace tesmira::wb
