// The workbench's model-wide undo and redo: a ring of groups, one group per
// user action and one item per object the action touched.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesmira::wb {

class TWorkbench;
class TUndoItems;

// What the history asks of the workbench that owns it around every undo and
// redo; the history knows its owner through this alone.
class IUndoOwner {
 public:
  virtual ~IUndoOwner() = default;
  // Before a group applies (the window clears its "User Defined Quantiles" box).
  virtual void UndoStarting() = 0;
  // Applies the group to the owner's model, undoing or redoing it.
  virtual bool ApplyUndoGroup(TUndoItems& group, bool undo) = 0;
  // After a group applied, whether or not every item did.
  virtual void UndoApplied() = 0;
};

// One recorded change of one object. Apply performs it (undo or redo) and
// returns false when the object it refers to no longer exists; isLast marks
// the item applied last in its group, so that views refresh once per group.
class TUndoItem {
 public:
  virtual ~TUndoItem() = default;
  virtual std::string Caption(bool undo) const = 0;
  virtual bool Apply(TWorkbench& wb, bool undo, bool isLast) = 0;
  virtual bool Reselect(TWorkbench& wb, bool undo, bool isLast);
  // Whether applying it may free a name (a delete, a rename) that hid a
  // linked file's object: the group reads the links again when applied.
  virtual bool MayFreeName() const { return false; }
};

// One user action: its items in the order they were added.
class TUndoItems {
 public:
  virtual ~TUndoItems() = default;
  void AddItem(std::unique_ptr<TUndoItem> item);
  virtual bool ApplyGroup(TWorkbench& wb, bool undo);
  std::string GroupCaption(bool undo) const;
  std::size_t Count() const { return items_.size(); }
  const TUndoItem* Item(std::size_t i) const { return items_[i].get(); }

 private:
  std::vector<std::unique_ptr<TUndoItem>> items_;
};

class TUndo {
 public:
  static constexpr int kDefaultDepth = 13;

  // The owner is told of every undo and redo and applies the groups; without
  // one (null) Undo and Redo only move through the history.
  explicit TUndo(IUndoOwner* owner = nullptr);

  // Keeps the group as the newest action when it holds an item, the depth is
  // not 0 and recording is on; otherwise frees it.
  void Push(std::unique_ptr<TUndoItems> group);
  bool CanUndo() const;
  bool CanRedo() const;
  // The group Undo would apply, or null.
  const TUndoItems* LastUndoGroup() const;
  // The group a further edit of the same value folds into: the one Undo
  // would apply, while there is nothing to redo (an edit after an Undo is a
  // step of its own, which Redo would not follow); null otherwise.
  const TUndoItems* FoldableGroup() const { return CanRedo() ? nullptr : LastUndoGroup(); }
  std::string ActionCaption(bool undo) const;
  bool Undo();
  bool Redo();
  void ClearHistory();
  void SetDepth(int depth);
  int GetDepth() const;
  void EnableRecording() { recording_ = true; }
  void DisableRecording() { recording_ = false; }
  bool Recording() const { return recording_; }

  // Called whenever what Undo and Redo would do may have changed (a push, an
  // undo, a redo, a cleared history), so that the commands follow at once.
  std::function<void()> Changed;

 private:
  int RingStep(int position, int step) const;
  void Applied();
  void NotifyChanged() const {
    if (Changed) Changed();
  }

  IUndoOwner* owner_;
  std::vector<std::unique_ptr<TUndoItems>> slots_;
  int position_ = 0;
  bool recording_ = true;
};

// The group the operation under way is filling. Opening one makes it the
// pending group (Pending()) until it is pushed, discarded or destroyed; the
// group reaches the history or is freed exactly once, and items added after
// that are dropped.
class CurrentUndoGroup {
 public:
  explicit CurrentUndoGroup(TUndo& history);
  ~CurrentUndoGroup();
  CurrentUndoGroup(const CurrentUndoGroup&) = delete;
  CurrentUndoGroup& operator=(const CurrentUndoGroup&) = delete;

  void AddItem(std::unique_ptr<TUndoItem> item);
  void Push();
  void Discard();
  bool Open() const { return group_ != nullptr; }
  std::size_t Count() const { return group_ ? group_->Count() : 0; }

  // The innermost open group, or null.
  static CurrentUndoGroup* Pending();

 private:
  void Close();

  TUndo& history_;
  std::unique_ptr<TUndoItems> group_;
  CurrentUndoGroup* outer_;
};

}  // namespace tesmira::wb
