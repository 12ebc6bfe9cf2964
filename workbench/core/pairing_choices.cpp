/*
 * Keeps the workbench's list of pairing choices, each a level, a node and a choice, and records
 * every change as an undo item. Adding appends one record. Truncating drops the tail from the
 * first record whose level is not below the given one. TUndoUDVineUE switches between removing its
 * records from the list's end and appending them back, which relies on the list's tail matching
 * what it holds. Each apply refreshes the dependence panel and rebuilds the user vine levels.
 */
#include "pairing_choices.h"

#include <memory>
#include <string>

#include "undo.h"

namespace tesmira::wb {

namespace {

// A change of the pairing choices: present, applying removes as many choices
// from the end as it holds; absent, applying appends them.
class TUndoUDVineUE : public TUndoItem {
 public:
  // present is true while the held records sit at the list's end.
  TUndoUDVineUE(bool present, TPairingChoices choices)
      : present_(present), choices_(std::move(choices)) {}
  std::string Caption(bool) const override { return "Transcend"; }
  bool Apply(TWorkbench& wb, bool undo, bool isLast) override;

 private:
  bool present_;
  TPairingChoices choices_;
};

bool TUndoUDVineUE::Apply(TWorkbench& wb, bool, bool) {
  TPairingChoices& list = wb.PairingChoices;
  if (present_) {
    // Removing stops at an empty list instead of underflowing the size.
    list.resize(list.size() >= choices_.size() ? list.size() - choices_.size() : 0);
  } else {
    list.insert(list.end(), choices_.begin(), choices_.end());
  }
  // Flipping the flag lets the same item serve for both undo and redo.
  present_ = !present_;
  wb.Ui().ChangePanel(TPanel::Dependence);
  wb.Ui().RebuildUserVineLevels();
  return true;
}

}  // namespace

void AddPairingChoice(TWorkbench& wb, int32_t level, int32_t node, int32_t choice) {
  TPairingChoice record{level, node, choice};
  // The record is appended before the item is made present, so the first apply, an undo, removes
  // it.
  wb.PairingChoices.push_back(record);
  CurrentUndoGroup group(wb.Undo);
  group.AddItem(std::make_unique<TUndoUDVineUE>(true, TPairingChoices{record}));
  group.Push();
}

int32_t FindPairingChoice(const TWorkbench& wb, int32_t level, int32_t node) {
  // The first match wins; -1 means the pair has no choice.
  for (const TPairingChoice& c : wb.PairingChoices)
    if (c.level == level && c.node == node) return c.choice;
  return -1;
}

void TruncatePairingChoices(TWorkbench& wb, int32_t level) {
  TPairingChoices& list = wb.PairingChoices;
  std::size_t first = 0;
  while (first < list.size() && list[first].level < level) ++first;
  // When nothing would be dropped, no undo item is pushed.
  if (first == list.size()) return;
  CurrentUndoGroup group(wb.Undo);
  group.AddItem(std::make_unique<TUndoUDVineUE>(
      false, TPairingChoices(list.begin() + static_cast<std::ptrdiff_t>(first), list.end())));
  group.Push();
  // The list is cut only after the item has copied the tail it will restore.
  list.resize(first);
}

}  // namespace tesmira::wb
