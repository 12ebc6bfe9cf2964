#include "dependence_edit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "dependence_fill.h"
#include "dependence_fixture.h"
#include "dependence_tree.h"
#include "tesmira/model.h"
#include "undo_items.h"

namespace tesmira::wb {
namespace {

using test::DependenceTest;
using DepEdit = DependenceTest;
using DepFill = DependenceTest;

TEST(DepHitFlags, GeometryGivesTheZones) {
  // A row at depth 2 with indentation 19: indent to 38, icon to 40, label to 90.
  struct Case {
    int x;
    bool row;
    unsigned flags;
  } cases[] = {{10, true, HitOnIndent},
               {38, true, HitOnItem | HitOnIcon},
               {40, true, HitOnItem | HitOnLabel},
               {89, true, HitOnItem | HitOnLabel},
               {90, true, HitOnRight},
               {5, false, HitNowhere}};
  for (const Case& c : cases) EXPECT_EQ(TreeHitFlags(c.x, c.row, 2, 19, 40, 90), c.flags) << c.x;
  // A root's label counts as its button left of left + min(height, width / 2).
  EXPECT_EQ(RootLabelHitFlags(HitOnItem | HitOnLabel, true, 55, 40, 60, 16), HitOnButton);
  EXPECT_EQ(RootLabelHitFlags(HitOnItem | HitOnLabel, true, 56, 40, 60, 16),
            HitOnItem | HitOnLabel);
  EXPECT_EQ(RootLabelHitFlags(HitOnItem | HitOnLabel, false, 41, 40, 60, 16),
            HitOnItem | HitOnLabel);
  EXPECT_EQ(RootLabelHitFlags(HitOnItem | HitOnLabel, true, 44, 40, 8, 16), HitOnItem | HitOnLabel);
}

TEST(DepHitFlags, CursorFollowsZoneSeveralAndShift) {
  struct Case {
    unsigned flags;
    bool several, shift;
    int cursor;
  } cases[] = {{HitOnItem | HitOnLabel, false, false, 5},
               {HitOnIcon, true, true, 6},
               {HitNowhere, false, false, 11},
               {HitOnIndent, true, false, 9},
               {HitOnButton, false, true, 14},
               {HitOnRight, true, false, 7},
               {HitOnRight, false, false, 15},
               {HitAbove, false, true, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(DragCursorNumber(c.flags, c.several, c.shift), c.cursor) << c.flags;
}

TEST_F(DepFill, EmptyModelFreeAndLatentNodes) {
  EXPECT_EQ(FillDependenceTree(tree, {}), 0);
  EXPECT_TRUE(tree.ListNodes().empty());

  Variables({"a", "b"});
  void* latent = AddNode("L");
  SetDependenceType(latent, DepLatentNode);
  SetDependenceType(Node("a"), DepCanonicalVine);
  EXPECT_EQ(FillDependenceTree(tree, {}), 1);
  // Free nodes are listed with their index and become tree nodes (type 0).
  EXPECT_EQ(tree.ListCaptions(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(GetDependenceType(Node("a")), DepTree);
  // The childless latent node is a root of the tree, not a list entry.
  EXPECT_EQ(Shape(), "L");
  EXPECT_EQ(tree.Current(), Item("L"));
}

TEST_F(DepFill, TreeShowsItsStructureWithCorrelations) {
  Variables({"a", "b", "c", "d"});
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "b"));
  Set_node_correlation_with_parent(Node("b"), 0.3f);
  Mark_AllTSMObjectsSelected(false);
  Mark_TSMObjectSelected(3, ObjDependenceNode, true);
  void* lastRoot = nullptr;
  TFillOptions o;
  o.ProgrammaticSelection = true;
  o.LastRoot = [&](void* n) { lastRoot = n; };
  EXPECT_EQ(FillDependenceTree(tree, o), 3);
  EXPECT_EQ(Shape(), "a(b(c))");
  EXPECT_EQ(tree.ItemText(Item("b")), "(0.30) b");
  EXPECT_EQ(tree.ItemText(Item("a")), "a");
  EXPECT_EQ(tree.ListCaptions(), (std::vector<std::string>{"4"}));
  EXPECT_EQ(lastRoot, Node("a"));
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("a"));
  // The node marked selected in the model is marked and becomes selected.
  EXPECT_TRUE(tree.IsMarked(Item("c")));
  EXPECT_EQ(tree.Current(), Item("c"));
}

TEST_F(DepFill, MatrixMembersOfAPartialMatrixAndOfNone) {
  Variables({"a", "b", "c", "d", "e"});
  EXPECT_TRUE(MatrixMembers().empty());
  // A star a(b, c) and a chain d - e, both matrices, each a part of the model.
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "a"));
  ASSERT_TRUE(Attach("e", "d"));
  SetDependenceType(Node("a"), DepCorrelationMatrix);
  SetDependenceType(Node("d"), DepCorrelationMatrix);
  SetCurrentDependenceStructureRoot(Node("a"), nullptr);
  EXPECT_EQ(MatrixMembers(), (std::vector<void*>{Node("a"), Node("b"), Node("c")}));
  SetCurrentDependenceStructureRoot(Node("d"), nullptr);
  EXPECT_EQ(MatrixMembers(), (std::vector<void*>{Node("d"), Node("e")}));
}

class DepTreeDrops : public DependenceTest {
 protected:
  // r(a(b), c) and a free node x in the list.
  void SetUp() override {
    DependenceTest::SetUp();
    Variables({"r", "a", "b", "c", "x"});
    AddRoot("r");
    AddUnder("r", "a");
    AddUnder("a", "b");
    AddUnder("r", "c");
    ListAll({"x"});
    SetCurrentDependenceStructureRoot(Node("r"), nullptr);
  }
  bool DropTree(const char* moved, const char* target, unsigned flags, bool shift = false) {
    tree.SetCurrent(Item(moved));
    TDropRequest r;
    r.Source = TDropSource::Tree;
    r.Target = target ? Item(target) : nullptr;
    r.Flags = flags;
    r.Shift = shift;
    return editor.DropIntoTree(r);
  }
  std::string Model() { return ModelShape({"r", "a", "b", "c", "x"}); }
};

TEST_F(DepTreeDrops, ListNodeOnEmptySpaceBecomesARoot) {
  SelectList({"x"});
  TDropRequest r;
  r.Flags = HitNowhere;
  ASSERT_TRUE(editor.DropIntoTree(r));
  EXPECT_EQ(Shape(), "r(a(b),c) x");
  EXPECT_TRUE(tree.ListNodes().empty());
  EXPECT_TRUE(dwb.Modified);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(Shape(), "r(a(b),c)");
  EXPECT_EQ(tree.ListNodes(), (std::vector<void*>{Node("x")}));
}

TEST_F(DepTreeDrops, LeftPartOfARootLabelMakesTheRootAChild) {
  SelectList({"x"});
  TDropRequest r;
  r.Target = Item("r");
  r.Flags = RootLabelHitFlags(HitOnItem | HitOnLabel, true, 42, 40, 60, 16);
  ASSERT_TRUE(editor.DropIntoTree(r));
  EXPECT_EQ(Shape(), "x(r(a(b),c))");
  EXPECT_EQ(ParentOf("r"), "x");
  EXPECT_EQ(tree.ItemText(Item("r")), "(0.00) r");
}

TEST_F(DepTreeDrops, ShiftMovesTheSubtreeWithoutItTheChildrenStay) {
  ASSERT_TRUE(DropTree("a", "c", HitOnItem | HitOnLabel));
  EXPECT_EQ(Shape(), "r(c(a),b)");
  EXPECT_EQ(Model(), "r< a<c b<r c<r x< ");
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(Model(), "r< a<r b<a c<r x< ");

  ASSERT_TRUE(DropTree("a", "c", HitOnItem | HitOnLabel, true));
  EXPECT_EQ(Shape(), "r(c(a(b)))");
  EXPECT_EQ(Model(), "r< a<c b<a c<r x< ");
}

TEST_F(DepTreeDrops, OntoItsOwnDescendantNothingChanges) {
  EXPECT_FALSE(DropTree("a", "b", HitOnItem | HitOnLabel, true));
  EXPECT_FALSE(DropTree("r", "b", HitOnItem | HitOnLabel));
  EXPECT_EQ(Shape(), "r(a(b),c)");
  EXPECT_EQ(Model(), "r< a<r b<a c<r x< ");
  EXPECT_FALSE(dwb.Undo.CanUndo());
  EXPECT_FALSE(dwb.Modified);
}

TEST_F(DepTreeDrops, DropZonesPlaceTheItem) {
  struct Case {
    const char* moved;
    const char* target;
    unsigned flags;
    bool ctrl;
    const char* shape;
  } cases[] = {
      {"c", "a", HitOnIndent, true, "r(c,a(b))"},    // before the target
      {"c", "a", HitOnIndent, false, "r(c(a(b)))"},  // parent of the target
      {"c", "a", HitOnRight, false, "r(a(c(b)))"},   // takes over the target's children
      {"b", "a", HitOnRight, true, "r(a,b,c)"},      // after the target
      {"b", nullptr, HitNowhere, false, "r(a,c) b"},
  };
  for (const Case& c : cases) {
    tree.SetCurrent(Item(c.moved));
    TDropRequest r;
    r.Source = TDropSource::Tree;
    r.Target = c.target ? Item(c.target) : nullptr;
    r.Flags = c.flags;
    r.Ctrl = c.ctrl;
    ASSERT_TRUE(editor.DropIntoTree(r)) << c.shape;
    EXPECT_EQ(Shape(), c.shape);
    ASSERT_TRUE(dwb.Undo.Undo());
    tree.SortMode = TreeSortDirectory;
    tree.SortTree();
    EXPECT_EQ(Model(), "r< a<r b<a c<r x< ") << c.shape;
  }
}

TEST_F(DepTreeDrops, DirectoryOrderFollowsTheSiblings) {
  // c placed before a: the directory then holds c before a.
  tree.SetCurrent(Item("c"));
  TDropRequest r;
  r.Source = TDropSource::Tree;
  r.Target = Item("a");
  r.Flags = HitOnIndent;
  r.Ctrl = true;
  ASSERT_TRUE(editor.DropIntoTree(r));
  EXPECT_EQ(Names(ObjDependenceNode), (std::vector<std::string>{"r", "c", "b", "a", "x"}));
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(Names(ObjDependenceNode), (std::vector<std::string>{"r", "a", "b", "c", "x"}));
}

TEST_F(DepTreeDrops, CommandsAddFromTheList) {
  tree.SetCurrent(Item("c"));
  ASSERT_TRUE(editor.AddFromList(1, 1));  // list item 0 as child of the selection
  EXPECT_EQ(Shape(), "r(a(b),c(x))");
  EXPECT_EQ(ParentOf("x"), "c");
  EXPECT_FALSE(editor.AddFromList(1, 5));  // no such list item
}

// The copula choice sets every member's copula, and a tree draws each arc
// with its child's: a node from the list that joins takes the structure's,
// in the same undo step, alone or several at once; nodes moved in the tree
// keep their own.
TEST_F(DepTreeDrops, AJoiningNodeTakesTheStructuresCopula) {
  for (const char* n : {"r", "a", "b", "c"}) SetBivariateType(Node(n), CopulaClayton);
  tree.SetCurrent(Item("c"));
  ASSERT_TRUE(editor.AddFromList(1, 1));
  EXPECT_EQ(Shape(), "r(a(b),c(x))");
  EXPECT_EQ(GetBivariateType(Node("x")), CopulaClayton);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(GetBivariateType(Node("x")), CopulaFrank);
  EXPECT_EQ(Shape(), "r(a(b),c)");
  ASSERT_TRUE(dwb.Undo.Redo());
  EXPECT_EQ(GetBivariateType(Node("x")), CopulaClayton);
  ASSERT_TRUE(dwb.Undo.Undo());

  // Several list items at once.
  Variables({"y"});
  ListAll({"x", "y"});
  SelectList({"x", "y"});
  TDropRequest several;
  several.Source = TDropSource::List;
  several.Target = Item("b");
  several.Flags = HitOnItem;
  ASSERT_TRUE(editor.DropIntoTree(several));
  EXPECT_EQ(GetBivariateType(Node("x")), CopulaClayton);
  EXPECT_EQ(GetBivariateType(Node("y")), CopulaClayton);
  ASSERT_TRUE(dwb.Undo.Undo());

  // Links of their own copula (a model made through the engine's calls may
  // mix them in one tree) keep it when the tree's nodes move, also out to
  // stand alone and back.
  for (const char* n : {"a", "b"}) SetBivariateType(Node(n), CopulaNormal);
  ASSERT_TRUE(DropTree("a", nullptr, HitNowhere, true));
  EXPECT_EQ(GetBivariateType(Node("a")), CopulaNormal);
  ASSERT_TRUE(DropTree("a", "c", HitOnItem, true));
  EXPECT_EQ(Shape(), "r(c(a(b)))");
  EXPECT_EQ(GetBivariateType(Node("a")), CopulaNormal);
  EXPECT_EQ(GetBivariateType(Node("b")), CopulaNormal);
}

TEST_F(DepTreeDrops, RemovingNodesSubtreesAndTheStructure) {
  // Remove Node: the children stay in the tree.
  tree.SetCurrent(Item("a"));
  ASSERT_TRUE(editor.RemoveItemClick(0));
  EXPECT_EQ(Shape(), "r(c,b)");
  EXPECT_EQ(ParentOf("a"), "");
  EXPECT_EQ(tree.ListNodes().size(), 2u);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(Model(), "r< a<r b<a c<r x< ");

  // Remove Subtree asks first; No changes nothing.
  FillDependenceTree(tree, {});
  tree.SetCurrent(Item("a"));
  f.prompt.answers = {TAnswer::No, TAnswer::Yes};
  EXPECT_FALSE(editor.RemoveItemClick(1));
  EXPECT_EQ(Shape(), "r(a(b),c)");
  ASSERT_TRUE(editor.RemoveItemClick(1));
  EXPECT_EQ(Shape(), "r(c)");
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to delete the whole subtree?");

  f.prompt.answers = {TAnswer::No, TAnswer::Yes};
  EXPECT_FALSE(editor.RemoveItemClick(2));
  EXPECT_EQ(Shape(), "r(c)");
  ASSERT_TRUE(editor.RemoveItemClick(2));
  EXPECT_EQ(f.prompt.shown.back().text,
            "Are you sure you want to delete whole dependence structure?");
  EXPECT_EQ(Shape(), "");
  EXPECT_EQ(tree.ListNodes().size(), 5u);
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), nullptr);
}

// Undo puts the nodes a command moved back in their order among their
// siblings: the root's children after Remove Node, the moved children after
// Move Children.
TEST_F(DepTreeDrops, UndoGivesBackTheChildrensOrder) {
  auto children = [](const char* parent) {
    std::string names;
    for (void* child : ChildNodes(Node(parent))) names += NodeObjectName(child);
    return names;
  };
  ASSERT_EQ(children("r"), "ac");
  tree.SetCurrent(Item("r"));
  ASSERT_TRUE(editor.RemoveItemClick(0));
  ASSERT_EQ(children("r"), "");
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(children("r"), "ac");

  FillDependenceTree(tree, {});
  {
    CurrentUndoGroup group(dwb.Undo);
    editor.MoveChildrenTo(Item("r"), Item("x"));
    group.Push();
  }
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(children("r"), "ac");
}

TEST_F(DepTreeDrops, LatentNodesAreCreatedAndDeletedWithUndo) {
  for (const char* n : {"r", "a", "b", "c"}) SetBivariateType(Node(n), CopulaGumbel);
  tree.SetCurrent(Item("c"));
  void* latent = editor.AddLatent();
  ASSERT_NE(latent, nullptr);
  EXPECT_EQ(NodeObjectName(latent), "LATENT1");
  EXPECT_EQ(GetDependenceType(latent), DepLatentNode);
  EXPECT_EQ(ParentOf("LATENT1"), "c");
  EXPECT_EQ(Shape(), "r(a(b),c(LATENT1))");
  // Its arc is drawn with the tree's copula, also after Undo and Redo.
  EXPECT_EQ(GetBivariateType(latent), CopulaGumbel);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(Node("LATENT1"), nullptr);
  ASSERT_TRUE(dwb.Undo.Redo());
  ASSERT_NE(Node("LATENT1"), nullptr);
  EXPECT_EQ(GetBivariateType(Node("LATENT1")), CopulaGumbel);

  tree.SetCurrent(Item("LATENT1"));
  ASSERT_TRUE(editor.RemoveItemClick(0));
  EXPECT_EQ(Node("LATENT1"), nullptr);
  EXPECT_EQ(tree.ListNodes().size(), 1u);  // not listed
  ASSERT_TRUE(dwb.Undo.Undo());
  ASSERT_NE(Node("LATENT1"), nullptr);
  EXPECT_EQ(ParentOf("LATENT1"), "c");
  EXPECT_EQ(ItemParent("LATENT1"), "c");
}

TEST_F(DepTreeDrops, MarksToggleRangeSubtreeAndAll) {
  tree.SetCurrent(Item("r"));
  editor.ClickWithModifiers(Item("c"), false, true);
  EXPECT_EQ(tree.MarkedItems(), (std::vector<TTreeItem>{Item("r"), Item("c")}));
  editor.ClickWithModifiers(Item("c"), false, true);
  EXPECT_EQ(tree.MarkedItems(), (std::vector<TTreeItem>{Item("r")}));
  EXPECT_FALSE(editor.HasMultipleSelection());

  tree.SetCurrent(Item("a"));
  editor.ClearExtraSelection();
  editor.ClickWithModifiers(Item("c"), true, false);
  EXPECT_EQ(tree.MarkedItems(), (std::vector<TTreeItem>{Item("a"), Item("b"), Item("c")}));
  EXPECT_TRUE(editor.HasMultipleSelection());
  editor.ClearExtraSelection();
  EXPECT_FALSE(editor.HasMultipleSelection());

  tree.SetMarked(Item("a"), true);
  editor.SelectSubtree();
  EXPECT_EQ(tree.MarkedItems(), (std::vector<TTreeItem>{Item("a"), Item("b")}));
  editor.InvertSelection();
  EXPECT_EQ(tree.MarkedItems(), (std::vector<TTreeItem>{Item("r"), Item("c")}));
  EXPECT_EQ(tree.Current(), Item("r"));
  editor.SelectAll();
  EXPECT_EQ(tree.MarkedItems().size(), 4u);
}

TEST_F(DepTreeDrops, SortsByNameOrDirectory) {
  ASSERT_TRUE(DropTree("b", "r", HitOnItem | HitOnLabel));  // r(a, c, b)
  Swap_TSMObjects(1, 4, ObjDependenceNode);                 // c first in the directory
  editor.ApplySortSetting(TDepTreeSort::Descending);
  EXPECT_EQ(Shape(), "r(c,b,a)");
  editor.ApplySortSetting(TDepTreeSort::Ascending);
  EXPECT_EQ(Shape(), "r(a,b,c)");
  // Not sorted: the children in their parent's order, as the model holds
  // them (a vine's order is that list), whatever the directory's order.
  editor.ApplySortSetting(TDepTreeSort::NotSorted);
  EXPECT_EQ(Shape(), "r(a,c,b)");
  for (TDepTreeSort setting :
       {TDepTreeSort::Ascending, TDepTreeSort::Descending, TDepTreeSort::NotSorted})
    EXPECT_EQ(TreeSortSettingOfMode(TreeSortModeOfSetting(setting)), setting);
  EXPECT_EQ(TreeSortModeOfSetting(TDepTreeSort::Ascending), TreeSortAscending);
  EXPECT_EQ(TreeSortModeOfSetting(TDepTreeSort::NotSorted), TreeSortDirectory);
}

TEST_F(DepTreeDrops, FlattenAndMoveChildren) {
  CurrentUndoGroup group(dwb.Undo);
  editor.FlattenUnderFirstNode();
  EXPECT_EQ(Shape(), "r(a,c,b)");
  EXPECT_EQ(group.Count(), 1u);
  group.Push();

  CurrentUndoGroup again(dwb.Undo);
  editor.MoveChildrenTo(Item("r"), Item("c"));
  EXPECT_EQ(Shape(), "r c(a,b)");
  EXPECT_EQ(ParentOf("a"), "c");
  EXPECT_EQ(ParentOf("c"), "");
}

class DepVineDrops : public DependenceTest {
 protected:
  void SetUp() override {
    DependenceTest::SetUp();
    Variables({"a", "b", "c", "x"});
    editor.VineMode = true;
  }
  // The list's x dropped with Ctrl onto target's item: before it.
  bool DropXBefore(const char* target) {
    ListAll({"x"});
    SelectList({"x"});
    TDropRequest r;
    r.Target = Item(target);
    r.Flags = HitOnItem;
    r.Ctrl = true;
    return editor.DropIntoTree(r);
  }
};

TEST_F(DepVineDrops, CanonicalListNodeBeforeTheRootBecomesTheRoot) {
  editor.VineType = 2;
  AddRoot("a");
  AddUnder("a", "b");
  AddUnder("a", "c");
  for (const char* n : {"a", "b", "c"}) SetDependenceType(Node(n), DepCanonicalVine);
  ASSERT_TRUE(DropXBefore("a"));
  EXPECT_EQ(Shape(), "x(a,b,c)");
  EXPECT_EQ(ModelShape({"a", "b", "c", "x"}), "a<x b<x c<x x< ");
  EXPECT_EQ(GetDependenceType(Node("x")), DepCanonicalVine);
  // The directory follows: the root's children a, b, c keep their order.
  std::vector<std::string> names = Names(ObjDependenceNode);
  EXPECT_LT(std::find(names.begin(), names.end(), "a"), std::find(names.begin(), names.end(), "b"));
  EXPECT_LT(std::find(names.begin(), names.end(), "b"), std::find(names.begin(), names.end(), "c"));
}

// A member inserted before a vine's root becomes the root, whose copula is
// the vine's: it takes the vine's copula rather than handing it its own.
TEST_F(DepVineDrops, ANewRootKeepsTheVinesCopula) {
  editor.VineType = 3;
  AddRoot("a");
  AddUnder("a", "b");
  AddUnder("b", "c");
  for (const char* n : {"a", "b", "c"}) {
    SetDependenceType(Node(n), DepDVine);
    SetBivariateType(Node(n), CopulaGumbel);
  }
  ASSERT_TRUE(DropXBefore("a"));
  EXPECT_EQ(Shape(), "x(a(b(c)))");
  EXPECT_EQ(GetBivariateType(Node("x")), CopulaGumbel);
}

TEST_F(DepVineDrops, DVineItemMovedBeforeItsParent) {
  editor.VineType = 3;
  AddRoot("a");
  AddUnder("a", "b");
  AddUnder("b", "c");
  for (const char* n : {"a", "b", "c"}) SetDependenceType(Node(n), DepDVine);
  tree.SetCurrent(Item("c"));
  TDropRequest r;
  r.Source = TDropSource::Tree;
  r.Target = Item("b");
  r.Flags = HitOnItem;
  ASSERT_TRUE(editor.DropIntoTree(r));
  EXPECT_EQ(Shape(), "a(c(b))");
  EXPECT_EQ(ModelShape({"a", "b", "c"}), "a< b<c c<a ");
}

TEST_F(DepVineDrops, ThreeListItemsOnNowhereFormAChain) {
  editor.VineType = 3;
  ListAll({"a", "b", "c"});
  SelectList({"a", "b", "c"});
  TDropRequest r;
  r.Flags = HitNowhere;
  ASSERT_TRUE(editor.DropIntoTree(r));
  EXPECT_EQ(Shape(), "a(b(c))");
  EXPECT_EQ(ModelShape({"a", "b", "c"}), "a< b<a c<b ");
  EXPECT_EQ(GetDependenceType(Node("c")), DepDVine);
  // One undo step takes them all back.
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_EQ(tree.ListNodes().size(), 3u);
  EXPECT_EQ(ParentOf("b"), "");
}

TEST_F(DepVineDrops, CanonicalSeveralItemsFormAStar) {
  editor.VineType = 2;
  ListAll({"a", "b", "c"});
  SelectList({"a", "b", "c"});
  TDropRequest r;
  r.Flags = HitNowhere;
  ASSERT_TRUE(editor.DropIntoTree(r));
  EXPECT_EQ(Shape(), "a(b,c)");
}

// The engine's table look-ups made by a fill of n nodes (a star and a chain)
// and by a drop among n siblings, counted rather than timed.
struct TLargeTreeWork {
  std::uint64_t drop = 0, star = 0, chain = 0;
};

TEST_F(DepEdit, LargeFillsAndDropsGrowNoFasterThanTheNodeCountSquared) {
  auto work = [&](int n) {
    TLargeTreeWork w;
    EXPECT_TRUE(Init_data());
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k) names.push_back(std::string("v").append(std::to_string(k)));
    for (const std::string& name : names) AddVariable(name);
    SyncNodes();
    auto link = [&](std::size_t child, std::size_t parent) {
      EXPECT_TRUE(Attach(names[child].c_str(), names[parent].c_str()));
    };
    auto unlinkAll = [&] {
      for (std::size_t k = 1; k < names.size(); ++k) {
        void* none = nullptr;
        Process_dep_node(Node(names[k].c_str()), &none, nullptr, DepNodeDetach);
      }
    };
    // n free nodes: the last root moved to the front, the directory follows.
    EXPECT_EQ(FillDependenceTree(tree, {}), 0);
    for (const std::string& name : names) {
      tree.RemoveAvailableNode(Node(name.c_str()));
      AddRoot(name.c_str());
    }
    EXPECT_EQ(tree.ChildCount(nullptr), n);
    const std::string last = names.back();
    tree.SetCurrent(Item(last.c_str()));
    TDropRequest r;
    r.Source = TDropSource::Tree;
    r.Target = Item("v0");
    r.Flags = HitOnIndent;
    r.Ctrl = true;
    std::uint64_t before = GetTableScanSteps();
    EXPECT_TRUE(editor.DropIntoTree(r));
    w.drop = GetTableScanSteps() - before;
    EXPECT_EQ(Names(ObjDependenceNode)[0], last);
    unlinkAll();

    // A star: a quarter of the nodes under the root, three under each of
    // those (the engine keeps at most 256 children per node).
    const std::size_t first = static_cast<std::size_t>(n / 4);
    for (std::size_t k = 1; k < first; ++k) link(k, 0);
    for (std::size_t k = first; k < names.size(); ++k) link(k, 1 + (k - first) / 3);
    before = GetTableScanSteps();
    EXPECT_EQ(FillDependenceTree(tree, {}), n);
    w.star = GetTableScanSteps() - before;
    unlinkAll();

    for (std::size_t k = 1; k < names.size(); ++k) link(k, k - 1);
    before = GetTableScanSteps();
    EXPECT_EQ(FillDependenceTree(tree, {}), n);
    w.chain = GetTableScanSteps() - before;
    return w;
  };
  const TLargeTreeWork small = work(250), large = work(1000);
  std::printf(
      "table look-ups, 250 -> 1000 nodes: drop %llu -> %llu, star %llu -> %llu, "
      "chain %llu -> %llu\n",
      static_cast<unsigned long long>(small.drop), static_cast<unsigned long long>(large.drop),
      static_cast<unsigned long long>(small.star), static_cast<unsigned long long>(large.star),
      static_cast<unsigned long long>(small.chain), static_cast<unsigned long long>(large.chain));
  // Four times the nodes: at most sixteen times the look-ups (each node
  // found once by a scan of the table), never a scan per pair of nodes.
  EXPECT_LE(large.drop, 17 * std::max<std::uint64_t>(small.drop, 1));
  EXPECT_LE(large.star, 17 * std::max<std::uint64_t>(small.star, 1));
  EXPECT_LE(large.chain, 17 * std::max<std::uint64_t>(small.chain, 1));
}

}  // namespace
}  // namespace tesmira::wb
