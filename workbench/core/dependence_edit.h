// Building and changing dependence structures in the dependence view: drops
// from the list of available nodes and within the tree, returning nodes to
// the list, latent nodes, marks and sorting. Every change moves the view's
// items and the model's parent links together and is recorded in one undo
// group per user action.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dependence_tree.h"
#include "undo.h"

namespace tesmira::wb {

class TWorkbench;

// Hit flags of a point of the tree view from its geometry: rowFound false
// means below the last item. The row starts at the left edge; depth times
// indentation of indent, then the label from labelLeft to labelRight.
unsigned TreeHitFlags(int x, bool rowFound, int depth, int indentation, int labelLeft,
                      int labelRight);
// A root target hit on the item or icon left of the label's left edge plus
// the smaller of its height and half its width counts as the button.
unsigned RootLabelHitFlags(unsigned flags, bool isRoot, int x, int labelLeft, int labelWidth,
                           int labelHeight);
// The drag cursor: 5 child, 7 next sibling, 9 previous sibling, 11 root,
// 13 parent, 15 parent of the children; Shift adds 1; 0 the standard one.
int DragCursorNumber(unsigned flags, bool several, bool shift);

enum class TDropSource { List, Tree };

struct TDropRequest {
  TDropSource Source = TDropSource::List;
  TTreeItem Target = nullptr;
  unsigned Flags = 0;
  bool Ctrl = false;
  bool Shift = false;
  bool RealDrag = true;
  // A command that names one list item (0-based); -1 takes the selection.
  int ListItem = -1;
};

class TDepTreeEditor {
 public:
  TDepTreeEditor(TWorkbench& wb, TDepTreeAdapter& tree) : wb_(wb), tree_(tree) {}

  // The panel's state that the operations read.
  bool VineMode = false;
  int VineType = 2;  // the vine-type combo: 1 matrix, 2 canonical, 3 D-vine
  // The tree shows a canonical vine or a D-vine as its chain or star.
  bool VineLayout() const { return VineMode && (VineType == 2 || VineType == 3); }
  std::string StructureName;
  // Called for every node that becomes a structure root.
  std::function<void(void* node)> LastRootHook;

  // Whether this moment's structure lets a command change its members
  // (DependenceMembersEditable): every command below that does asks it.
  bool MembersEditable() const;
  // The one rule of a drop, whatever the gesture (a drag, a double-click, a
  // command): MembersEditable, or, on a transcended vine, one node from the
  // list that joins at the end of its order, where every value stays on its
  // pair and the new member's pairs are not set yet.
  bool DropAllowed(const TDropRequest& request) const;
  // The same for the command forms of AddFromList.
  bool AddFromListAllowed(int x, int y) const;

  // A drop into the tree (treeDependsDragDrop). True when something moved.
  bool DropIntoTree(const TDropRequest& request);
  // The command forms: x 0 adds as root, 1 as child of the selected item;
  // y 0 takes the list's selection, k + 1 list item k.
  bool AddFromList(int x, int y);
  // Returning nodes to the list: mode 0 nodes, -1 subtrees (asks first when
  // ask is set), -2 the whole structure.
  bool ReturnToList(int mode, bool ask);
  // "Remove Node" (0), "Remove Subtree" (1), "Remove Entire Dependence
  // Structure" (2).
  bool RemoveItemClick(int tag);
  // "Add latent variable": a new latent node under the selected (or first) item.
  void* AddLatent();
  // A latent node's label edited to typed (UTF-8, cut to 32 letters), with
  // an undo step. Refused: why goes to refused (empty when the model
  // refused the name).
  // Reread: renamed, and the name freed let a linked file's node in; the
  // views were filled again (item is gone).
  enum class TRename { Renamed, Unchanged, Refused, Reread };
  TRename RenameLatent(TTreeItem item, const std::string& typed, std::string& refused);

  // Marks.
  void ClickWithModifiers(TTreeItem item, bool shift, bool ctrl);
  void SelectAll();
  void InvertSelection();
  void SelectSubtree();
  bool HasMultipleSelection();
  void ClearExtraSelection();
  // Marks every item whose label rectangle overlaps the band (tested by the
  // caller) and selects the first marked one.
  void MarkItems(const std::vector<TTreeItem>& items);

  // Restructuring within the current undo group.
  void MoveChildrenTo(TTreeItem item, TTreeItem target);
  void FlattenUnderFirstNode();

  // The model's directory order follows the sibling order of reference's
  // children (null: the roots); each exchange is recorded when group is set.
  int SyncDirectoryOrder(TTreeItem reference, CurrentUndoGroup* group);

  void ApplySortSetting(TDepTreeSort setting);

 private:
  TDropRequest ListRequest(int x, int y) const;
  bool JoinsAtTheEnd(const TDropRequest& r) const;
  bool Reparent(TTreeItem item, TTreeItem parent, int index, uint8_t code, CurrentUndoGroup* group);
  bool StandsForStructure(TTreeItem item) const;
  void LiftChildren(TTreeItem item, CurrentUndoGroup& group);
  // kept: the node's own values before it joined from the list, which
  // the step gives back on undo.
  bool DropItem(TTreeItem item, const TDropRequest& r, uint8_t moveFlag,
                std::unique_ptr<TUndoItem> kept = nullptr);
  // A node from the list joins as a new member: its type (in vine mode the
  // vine's), its correlation and its first tree's value are a new node's.
  // What it had is returned as an undo item.
  std::unique_ptr<TUndoItem> JoinAsNewMember(void* node);
  // The copula of the structure an item joins: its root's, or -1 when the
  // item joins none.
  int JoinedCopula(TTreeItem item, TTreeItem target);
  // Gives the item and its subtree the structure's copula, as one undo step
  // with the move.
  void TakeStructureCopula(TTreeItem item, int copula, CurrentUndoGroup& group);
  bool DropSeveral(const TDropRequest& r, std::vector<void*> nodes);
  bool DropTreeMode(TTreeItem item, TTreeItem target, unsigned flags, const TDropRequest& r,
                    uint8_t moveFlag, CurrentUndoGroup& group);
  // The last member of a chain of three or more under first; none for a star.
  TTreeItem ChainEnd(TTreeItem first) const;
  void DropCanonical(TTreeItem item, TTreeItem target, bool before, const TDropRequest& r,
                     uint8_t moveFlag, CurrentUndoGroup& group);
  void DropDVine(TTreeItem item, TTreeItem target, bool before, uint8_t moveFlag,
                 CurrentUndoGroup& group);
  // The item linked into a chain after target (before it with before).
  void LinkIntoChain(TTreeItem item, TTreeItem target, bool before, uint8_t code,
                     CurrentUndoGroup& group);
  void BecomeRoot(void* node);
  void ReturnSubtree(TTreeItem item, CurrentUndoGroup& group);
  void ReturnNode(TTreeItem item, CurrentUndoGroup& group);
  void Finish(TTreeItem reference, CurrentUndoGroup& group, bool moved);
  void RefreshText(TTreeItem item);
  void NextOrderStamp(void* node);

  TWorkbench& wb_;
  TDepTreeAdapter& tree_;
};

}  // namespace tesmira::wb
