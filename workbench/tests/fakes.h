// Scripted services for the workbench core's tests: prompts answer from a
// queue and record every text; the chooser returns prepared names; the main
// window records what it was asked and keeps a small tree of items.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services.h"
#include "workbench.h"

namespace tesmira::wb::test {

struct FakePrompt : IPrompt {
  struct Shown {
    TMessageKind kind;
    std::string text;
    unsigned buttons;
  };
  std::deque<TAnswer> answers;  // empty: Ok for an OK box, else Yes
  std::vector<Shown> shown;
  std::vector<std::string> titles;  // captions given with AskTitled, in order
  // Called as each message would show, to look at the windows at that moment.
  std::function<void()> asking;

  // Only the caption is recorded here before handing over to Ask, so both entry points share shown
  // and answers.
  TAnswer AskTitled(TMessageKind kind, const std::string& title, const std::string& text,
                    unsigned buttons) override {
    titles.push_back(title);
    return Ask(kind, text, buttons);
  }

  TAnswer Ask(TMessageKind kind, const std::string& text, unsigned buttons) override {
    shown.push_back({kind, text, buttons});
    // The hook runs after the message is recorded, so it already sees it in shown.
    if (asking) asking();
    // With no queued answer, a box offering Yes gets Yes and any other box gets Ok, so unscripted
    // questions go ahead.
    if (answers.empty()) return (buttons & BtnYes) ? TAnswer::Yes : TAnswer::Ok;
    TAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Gives the message texts alone, in the order shown, so whole lists can be compared.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const Shown& s : shown) t.push_back(s.text);
    return t;
  }
};

struct FakeChooser : IFileChooser {
  std::deque<std::vector<std::string>> openAnswers;  // an empty entry cancels
  std::deque<std::string> saveAnswers;               // an empty entry cancels
  int openCalls = 0, saveCalls = 0;
  TFileDialogOptions lastOptions;
  // Called as each dialog would open, to look at the windows at that moment.
  std::function<void()> opening;

  // The call is counted and its options kept before the hook runs. An exhausted queue also
  // cancels.
  bool ChooseOpen(const TFileDialogOptions& o, std::vector<std::string>& names) override {
    ++openCalls;
    lastOptions = o;
    if (opening) opening();
    if (openAnswers.empty()) return false;
    // names is overwritten even by an empty entry, which then reports a cancel.
    names = openAnswers.front();
    openAnswers.pop_front();
    return !names.empty();
  }
  bool ChooseSave(const TFileDialogOptions& o, std::string& name) override {
    ++saveCalls;
    lastOptions = o;
    if (opening) opening();
    if (saveAnswers.empty()) return false;
    name = saveAnswers.front();
    saveAnswers.pop_front();
    return !name.empty();
  }
};

// A tree of items, each with a text, a node and a parent, kept in flat order.
struct FakeTree : IDependenceTree {
  struct Item {
    std::string text;
    void* node = nullptr;
    Item* parent = nullptr;
  };
  // Owns the items. Each subtree is kept contiguous, with an item before its descendants: appends,
  // inserts right after a parent, and inserts at a subtree's end all preserve this.
  std::vector<std::unique_ptr<Item>> items;  // flat order
  struct Available {
    std::string caption, name;
    void* node;
  };
  std::vector<Available> available;
  // Cleared in RemoveItem when its item or an ancestor is removed, so it never points at a
  // destroyed item.
  Item* selected = nullptr;
  // Only sort requests are counted here, and the items are never reordered.
  int sorts = 0;

  // Valid only for handles this tree created.
  static Item* I(TTreeItem t) { return static_cast<Item*>(t); }
  // Returns items.size() when the item is absent, so IndexOf(x) + 1 past the end stays in range
  // for insert.
  std::size_t IndexOf(Item* it) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].get() == it) return i;
    return items.size();
  }
  // Walks the parent links upward, so an item is not under itself.
  bool IsUnder(Item* it, Item* ancestor) const {
    for (Item* p = it->parent; p; p = p->parent)
      if (p == ancestor) return true;
    return false;
  }
  // Takes an item and its descendants out of the flat order.
  std::vector<std::unique_ptr<Item>> Extract(Item* it) {
    std::vector<std::unique_ptr<Item>> out;
    // The index advances only when nothing is erased, because erase moves the next item into
    // position i.
    for (std::size_t i = 0; i < items.size();) {
      // Flat order puts the item before its descendants, so the result holds the item first and
      // then its descendants in their order.
      if (items[i].get() == it || IsUnder(items[i].get(), it)) {
        out.push_back(std::move(items[i]));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    return out;
  }
  std::size_t EndOfSubtree(Item* it) const {
    std::size_t i = IndexOf(it) + 1;
    while (i < items.size() && IsUnder(items[i].get(), it)) ++i;
    return i;
  }

  std::vector<TTreeItem> Items() override {
    std::vector<TTreeItem> v;
    for (auto& i : items) v.push_back(i.get());
    return v;
  }
  void* ItemNode(TTreeItem t) override { return I(t)->node; }
  TTreeItem ParentItem(TTreeItem t) override { return I(t)->parent; }
  TTreeItem AddTopLevelItem(const std::string& text, void* node) override {
    items.push_back(std::make_unique<Item>(Item{text, node, nullptr}));
    return items.back().get();
  }
  // The new item goes directly after the sibling's parent, ahead of its existing children, or at
  // index 0 for a top-level sibling.
  TTreeItem InsertFirstSibling(TTreeItem sibling, const std::string& text, void* node) override {
    Item* parent = I(sibling)->parent;
    std::size_t at = 0;
    if (parent) at = IndexOf(parent) + 1;
    auto it = std::make_unique<Item>(Item{text, node, parent});
    Item* raw = it.get();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    return raw;
  }
  void MoveToTopLevel(TTreeItem t) override {
    auto moved = Extract(I(t));
    // front() is the moved item itself. Only its parent link changes, and the descendants keep
    // theirs.
    moved.front()->parent = nullptr;
    for (auto& m : moved) items.push_back(std::move(m));
  }
  void MoveUnder(TTreeItem t, TTreeItem parent) override {
    auto moved = Extract(I(t));
    moved.front()->parent = I(parent);
    // The end is found after extraction, so indices match the shortened list. The subtree becomes
    // the parent's last child.
    std::size_t at = EndOfSubtree(I(parent));
    for (auto& m : moved)
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(at++), std::move(m));
  }
  void RemoveItem(TTreeItem t) override {
    // The selection is cleared before the extracted items are destroyed with the returned vector.
    if (selected == t || (selected && IsUnder(selected, I(t)))) selected = nullptr;
    Extract(I(t));
  }
  void SelectItem(TTreeItem t) override { selected = I(t); }
  void SetItemText(TTreeItem t, const std::string& text) override { I(t)->text = text; }
  void SortAlphabetically() override { ++sorts; }
  void RemoveAvailableNode(void* node) override {
    // Removes every entry for the node, duplicates included.
    std::erase_if(available, [&](const Available& a) { return a.node == node; });
  }
  void AddAvailableNode(const std::string& caption, const std::string& name, void* node) override {
    available.push_back({caption, name, node});
  }
  void SortAvailableNodes() override {}

  // Looks the node up through FindItem and returns the result as this fake's Item.
  Item* ItemOf(void* node) { return I(FindItem(node)); }
};

struct FakeUi : IWorkbenchUi {
  std::vector<unsigned> views;
  std::vector<TPanel> panels;
  std::vector<std::pair<TObjectList, int>> selections;
  std::vector<TObjectList> clicks;
  int saveButtonUpdates = 0, quantileClears = 0, gridRepaints = 0, vineRepaints = 0,
      vineRebuilds = 0, variableReloads = 0, formulaReloads = 0;
  int variableCount = 0, formulaCount = 0;     // list lengths the window reports
  std::function<int(TObjectList)> countLists;  // when set, the lengths come from here
  bool treeButtonDown = false;
  FakeTree tree;
  std::vector<void*> matrixNodes;

  void UpdateView(unsigned mask) override { views.push_back(mask); }
  void UpdateSaveButton() override { ++saveButtonUpdates; }
  // The visible panel is the last one changed to, or None before any change.
  TPanel VisiblePanel() const override { return panels.empty() ? TPanel::None : panels.back(); }
  void ChangePanel(TPanel p) override { panels.push_back(p); }
  int ListItemCount(TObjectList l) override {
    if (countLists) return countLists(l);
    // Any list other than Variables reports formulaCount.
    return l == TObjectList::Variables ? variableCount : formulaCount;
  }
  void SelectListItem(TObjectList l, int index) override { selections.emplace_back(l, index); }
  void ListClick(TObjectList l) override { clicks.push_back(l); }
  void ReloadVariableFrame(TFrameReload) override { ++variableReloads; }
  void ReloadFormulaFrame(TFrameReload) override { ++formulaReloads; }
  void ClearUserDefinedQuantiles() override { ++quantileClears; }
  bool DependenceTreeButtonDown() override { return treeButtonDown; }
  void RepaintDependenceGrid() override { ++gridRepaints; }
  void RepaintVineView() override { ++vineRepaints; }
  void RebuildUserVineLevels() override { ++vineRebuilds; }
  IDependenceTree& DependenceTree() override { return tree; }
  std::vector<void*> MatrixNodes() override { return matrixNodes; }
};

// A workbench over the three fakes.
struct FakeWorkbench {
  FakePrompt prompt;
  FakeChooser chooser;
  FakeUi ui;
  // wb is declared after the three fakes, so they are built before it takes references to them.
  TWorkbench wb{prompt, chooser, ui};
};

}  // namespace tesmira::wb::test
