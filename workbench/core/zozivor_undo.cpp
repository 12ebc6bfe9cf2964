/*
 * Undo items for the graph that find their node again by its number on every apply, and find an
 * arc by the numbers of its two ends, because element pointers do not survive a delete and
 * re-create. A move item swaps its stored position with the node's current one, so one Apply
 * serves both undo and redo. Add and delete items use Recreates to pick a direction: recreating
 * restores the saved model objects or makes new ones, then appends and selects the element.
 * Deleting first saves the element and its objects so the next apply can bring it back. ShowGraph
 * runs only for a group's last item.
 */
#include "zozivor_undo.h"

#include "tesmira/model.h"
#include "undo_items.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// Whether applying the step brings the element back.
bool Recreates(uint8_t code, bool undo) {
  // True for undoing a delete or redoing an add. For example, UndoAdd with undo false gives true.
  // Any other code value gives false and so takes the delete path.
  return (code == UndoDelete && undo) || (code == UndoAdd && !undo);
}

// Moves pass redraw false and skip Redraw, but the view is still updated and the panel switched.
void ShowGraph(TWorkbench& wb, TGraph& graph, bool redraw) {
  if (redraw) graph.Redraw();
  wb.Ui().UpdateView(ViewGraph);
  wb.Ui().ChangePanel(TPanel::ZoziVor);
}

}  // namespace

// The undo flag is ignored because the swap is its own inverse. With (10,20) stored and the node
// at (50,60), the node goes to (10,20) and (50,60) is kept for the next apply. The float
// coordinates follow so a later Relax starts from the new place. A node that can no longer be
// found gives false.
bool TUndoDualNodeMove::Apply(TWorkbench& wb, bool, bool isLast) {
  TGraphNode* node = graph_.FindNode(number_, false);
  if (node == nullptr) return false;
  std::swap(node->X, x_);
  std::swap(node->Y, y_);
  node->FloatX = node->X;
  node->FloatY = node->Y;
  if (isLast) ShowGraph(wb, graph_, false);
  return true;
}

TUndoDualNode::TUndoDualNode(TGraph& graph, uint8_t code, const TGraphNode& node,
                             const TSavedObject& saved)
    : graph_(graph), code_(code), saved_(saved) {
  // The node's fields are copied now. saved_ holds the model object noted before a deletion, and a
  // Kind of 0 counts as none.
  copy_.AssignFrom(node);
}

std::string TUndoDualNode::Caption(bool) const {
  return code_ == UndoDelete ? "Delete Zozivor Node" : "Add Zozivor Node";
}

bool TUndoDualNode::Apply(TWorkbench& wb, bool undo, bool isLast) {
  if (Recreates(code_, undo)) {
    TGraphNode* there = graph_.FindNode(copy_.Number, false);
    // An unlinked node already at this number, or a linked one with no saved object, leaves the
    // graph as it is, and the apply still returns true.
    if (there != nullptr && saved_.Kind != 0 && there->IsLinked()) {
      // A linked file's node the deleted one's name let in: the model's own
      // object comes back in front of it, where the node was.
      if (RestoreObject(saved_)) {
        there->AssignFrom(copy_);
        there->FloatX = there->X;
        there->FloatY = there->Y;
        wb.Ui().UpdateView(ViewVariables | ViewFormulas);
      }
    } else if (there == nullptr) {
      // A node of that number already there is kept as it is.
      auto node = std::make_unique<TGraphNode>();
      node->AssignFrom(copy_);
      node->FloatX = node->X;
      node->FloatY = node->Y;
      // If creation fails, the new node is dropped with its unique_ptr and nothing is appended.
      const bool created =
          saved_.Kind != 0 ? RestoreObject(saved_) : node->CreateModelObjects(graph_);
      if (created) {
        graph_.Elements.push_back(std::move(node));
        // The new node is now the last element and becomes the selection.
        graph_.SelectedIndex = static_cast<int>(graph_.Elements.size()) - 1;
        wb.Ui().UpdateView(ViewVariables | ViewFormulas);
      }
    }
  } else {
    TGraphNode* node = graph_.FindNode(copy_.Number, false);
    if (node == nullptr) return false;
    // The copy and the saved object are refreshed from the node as it is now, so a later recreate
    // brings back its latest state. saved_ changes only after the delete succeeds.
    copy_.AssignFrom(*node);
    TSavedObject saved = SaveObject(node->NodeName());
    if (!node->DeleteFromModel(graph_, nullptr)) return false;
    saved_ = saved;
  }
  if (isLast) ShowGraph(wb, graph_, true);
  return true;
}

TUndoDualArc::TUndoDualArc(TGraph& graph, uint8_t code, const TGraphEdge& arc,
                           const std::array<TSavedObject, 3>& saved)
    : graph_(graph),
      code_(code),
      first_(arc.First ? arc.First->Number : -1),
      second_(arc.Second ? arc.Second->Number : -1),
      saved_(saved) {}

std::string TUndoDualArc::Caption(bool) const {
  return code_ == UndoDelete ? "Delete Zozivor Arc" : "Add Zozivor Arc";
}

bool TUndoDualArc::Apply(TWorkbench& wb, bool undo, bool isLast) {
  TGraphNode* a = graph_.FindNode(first_, false);
  TGraphNode* b = graph_.FindNode(second_, false);
  // Both end nodes must exist, or the apply fails in either direction.
  if (a == nullptr || b == nullptr) return false;
  if (Recreates(code_, undo)) {
    if (TGraphEdge* there = graph_.FindArc(a, b); there != nullptr && there->IsLinked()) {
      // A linked file's arc the deleted one's names let in: the model's own
      // objects come back in front of it.
      for (const TSavedObject& s : saved_)
        if (s.Kind) RestoreObject(s);
      wb.Ui().UpdateView(ViewVariables | ViewFormulas);
    } else if (there == nullptr) {
      auto arc = std::make_unique<TGraphEdge>();
      arc->First = a;
      arc->Second = b;
      bool created = true;
      if (saved_[0].Kind || saved_[1].Kind || saved_[2].Kind) {
        // Their places were noted before any of them went.
        for (std::size_t i = 0; i < 3 && created; ++i)
          if (saved_[i].Kind) created = RestoreObject(saved_[i]);
        // When a restore fails, every saved object with a Kind is deleted by name, so no part of
        // the arc's objects is left behind. The arc itself is dropped.
        if (!created)
          for (const TSavedObject& s : saved_)
            if (s.Kind) DeleteObjectNamed(SavedObjectName(s));
      } else {
        created = arc->CreateModelObjects(graph_);
      }
      if (created) {
        graph_.Elements.push_back(std::move(arc));
        graph_.SelectedIndex = static_cast<int>(graph_.Elements.size()) - 1;
      }
      // The variable and formula views are updated even when creation failed.
      wb.Ui().UpdateView(ViewVariables | ViewFormulas);
    }
  } else {
    TGraphEdge* arc = graph_.FindArc(a, b);
    if (arc == nullptr) return false;
    // The objects are saved before the delete, whose result is not checked.
    const std::array<TSavedObject, 3> saved = arc->SaveObjects();
    arc->DeleteFromModel(graph_, nullptr);
    saved_ = saved;
  }
  if (isLast) ShowGraph(wb, graph_, true);
  return true;
}

}  // namespace tesmira::wb
